#include "widgets/flexgrid.h"
#include "widgets/grid_cell_editor.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using widgets::FlexGrid;
using widgets::GridCellEditor;
using Cell = GridCellEditor::Cell;

namespace {

// A small form: a grid, its editor box lying in the same container, and another control.
struct EditorForm : QWidget {
    FlexGrid* grid = new FlexGrid(this);
    QLineEdit* box = new QLineEdit(this);
    QLineEdit* other = new QLineEdit(this);
    GridCellEditor editor{grid, box};
    std::vector<Cell> asked;

    EditorForm() {
        grid->setGeometry(10, 40, 400, 160);
        other->setGeometry(10, 5, 100, 25);
        grid->setCols(6);
        grid->setRows(4);
        for (int r = 1; r < 4; ++r)
            for (int c = 1; c < 6; ++c)
                grid->setTextMatrix(r, c, QString("%1%2").arg(r).arg(c));
        // The host allows columns 1-3 and sends Enter in column 1 straight to column 3.
        editor.setCanEdit([](Cell cell) { return cell.col <= 3; });
        editor.setNextCell([this](int key, Cell from) -> std::optional<Cell> {
            asked.push_back(from);
            if (key == 13 && from.col == 1) return Cell{from.row, 3};
            return GridCellEditor::defaultNextCell(*grid, key, from);
        });
        resize(420, 220);
        show();
        activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(this));
        grid->setFocus();
        QApplication::processEvents();
    }
    void moveTo(int row, int col) {
        grid->setRow(row);
        grid->setCol(col);
    }
    QPoint cellCentre(int row, int col) {
        return grid->visualRect(grid->model()->index(row - 1, col - 1)).center();
    }
};

} // namespace

TEST(GridCellEditor, TypingOpensTheBoxOverTheCellWithThatCharacter) {
    EditorForm form;
    form.moveTo(2, 2);
    QTest::keyClick(form.grid, Qt::Key_7);
    ASSERT_TRUE(form.editor.isOpen());
    EXPECT_TRUE(form.box->isVisible());
    EXPECT_EQ(form.box->text(), "7");
    EXPECT_EQ(form.box->cursorPosition(), 1);
    const QRect cell = form.grid->cellRect(2, 2);
    EXPECT_EQ(form.box->geometry(), QRect(form.grid->mapTo(&form, cell.topLeft()), cell.size()));
    EXPECT_TRUE(form.box->hasFocus());
}

TEST(GridCellEditor, SpaceEnterAndDoubleClickEditTheOldText) {
    EditorForm form;
    form.moveTo(1, 2);
    QTest::keyClick(form.grid, Qt::Key_Space);
    EXPECT_EQ(form.box->text(), "12");
    EXPECT_EQ(form.box->cursorPosition(), 2);
    form.editor.commit();

    form.grid->setFocus();
    QTest::keyClick(form.grid, Qt::Key_Return);
    EXPECT_TRUE(form.editor.isOpen());
    EXPECT_EQ(form.box->text(), "12");
    form.editor.commit();

    QTest::mouseDClick(form.grid->viewport(), Qt::LeftButton, {}, form.cellCentre(3, 1));
    EXPECT_TRUE(form.editor.isOpen());
    EXPECT_EQ(form.box->text(), "31");
}

TEST(GridCellEditor, CellsTheHostRefusesOpenNothing) {
    EditorForm form;
    form.moveTo(1, 4);
    QTest::keyClick(form.grid, Qt::Key_5);
    EXPECT_FALSE(form.editor.isOpen());
    EXPECT_FALSE(form.box->isVisible());
    EXPECT_EQ(form.grid->TextMatrix(1, 4), "14");
}

TEST(GridCellEditor, EnterWritesBackAndTheHostChoosesTheNextCell) {
    EditorForm form;
    form.moveTo(2, 1);
    QTest::keyClick(form.grid, Qt::Key_9);
    QTest::keyClicks(form.box, "87");
    QSignalSpy committed(&form.editor, &GridCellEditor::committed);
    QTest::keyClick(form.box, Qt::Key_Return);
    EXPECT_EQ(form.grid->TextMatrix(2, 1), "987");
    EXPECT_EQ(committed.count(), 1);
    EXPECT_FALSE(form.box->isVisible());
    EXPECT_EQ(form.grid->Row(), 2);
    EXPECT_EQ(form.grid->Col(), 3);
    ASSERT_EQ(form.asked.size(), 1u);
    EXPECT_EQ(form.asked[0], (Cell{2, 1}));
    EXPECT_TRUE(form.grid->hasFocus());

    // Default moves: Up and Down by one line, nothing past the ends.
    QTest::keyClick(form.grid, Qt::Key_Space);
    QTest::keyClick(form.box, Qt::Key_Down);
    EXPECT_EQ(form.grid->Row(), 3);
    QTest::keyClick(form.grid, Qt::Key_Space);
    QTest::keyClick(form.box, Qt::Key_Down);
    EXPECT_EQ(form.grid->Row(), 3);
    EXPECT_EQ(form.grid->Rows(), 4); // no line added
    form.moveTo(1, 2);
    QTest::keyClick(form.grid, Qt::Key_Space);
    QTest::keyClick(form.box, Qt::Key_Up);
    EXPECT_EQ(form.grid->Row(), 1);
}

TEST(GridCellEditor, ARefusedEntryKeepsTheBoxOpenAndTheCellStill) {
    EditorForm form;
    form.editor.setValidator([&](int) {
        form.box->setText("0001");
        return false;
    });
    form.moveTo(1, 2);
    QTest::keyClick(form.grid, Qt::Key_1);
    QTest::keyClick(form.box, Qt::Key_Return);
    EXPECT_TRUE(form.editor.isOpen());
    EXPECT_EQ(form.box->text(), "0001");
    EXPECT_EQ(form.grid->TextMatrix(1, 2), "12");
    EXPECT_EQ(form.grid->Col(), 2);
}

TEST(GridCellEditor, AClickOnAnotherCellWritesIntoTheCellTheBoxWasOpenedOn) {
    EditorForm form;
    form.moveTo(1, 2);
    QTest::keyClick(form.grid, Qt::Key_4);
    QTest::mouseClick(form.grid->viewport(), Qt::LeftButton, {}, form.cellCentre(3, 3));
    EXPECT_EQ(form.grid->TextMatrix(1, 2), "4");
    EXPECT_EQ(form.grid->TextMatrix(3, 3), "33");
    EXPECT_FALSE(form.editor.isOpen());
    EXPECT_EQ(form.grid->Row(), 3);
    EXPECT_EQ(form.grid->Col(), 3);
}

TEST(GridCellEditor, LeavingForAnotherControlKeepsTheTextUntilTheGridIsBack) {
    EditorForm form;
    form.moveTo(2, 3);
    QTest::keyClick(form.grid, Qt::Key_7);
    form.other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(form.editor.isOpen());
    EXPECT_TRUE(form.box->isVisible());
    EXPECT_EQ(form.grid->TextMatrix(2, 3), "23");
    form.grid->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(form.editor.isOpen());
    EXPECT_EQ(form.grid->TextMatrix(2, 3), "7");
}

// Beside a parked box the grid hands on what types by the rule a closed grid opens its box by: a
// character typed with Alt or Meta goes to the box as well; Tab, Esc, Delete and Ctrl's keys stay
// the grid's, and the box stays parked.
TEST(GridCellEditor, AKeyTypedBesideAParkedBoxGoesToItAsToAClosedGrid) {
    const struct {
        const char* caso;
        Qt::Key tecla;
        Qt::KeyboardModifiers mod;
        bool tipea;
    } casos[] = {
        {"8", Qt::Key_8, Qt::NoModifier, true},
        {"Alt+8", Qt::Key_8, Qt::AltModifier, true},
        {"Meta+8", Qt::Key_8, Qt::MetaModifier, true},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, false},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, false},
        {"Supr", Qt::Key_Delete, Qt::NoModifier, false},
        {"Ctrl+8", Qt::Key_8, Qt::ControlModifier, false},
    };
    for (const auto& c : casos) {
        EditorForm form;
        form.editor.setValidator([](int) { return false; });
        form.moveTo(2, 3);
        QTest::keyClick(form.grid, Qt::Key_7);
        // Left for another control as the host leaves it: refused, the box is parked.
        form.other->setFocus();
        EXPECT_FALSE(form.editor.leaveOutside(GridCellEditor::WriteBack::GotFocus));
        QApplication::processEvents();
        ASSERT_TRUE(form.editor.parked()) << c.caso;
        form.grid->setFocus();
        QApplication::processEvents();
        QTest::keyClick(form.grid, c.tecla, c.mod);
        EXPECT_EQ(form.editor.parked(), !c.tipea) << c.caso;
        EXPECT_EQ(form.box->text(), c.tipea ? QStringLiteral("78") : QStringLiteral("7")) << c.caso;
        EXPECT_EQ(form.grid->TextMatrix(2, 3), QStringLiteral("23")) << c.caso;
    }
}

TEST(GridCellEditor, ACellCutByTheBottomEdgeScrollsOneRowBeforeOpening) {
    EditorForm form;
    form.grid->setRows(40);
    int row = 1;
    while (form.grid->cellRect(row, 1).bottom() < form.grid->viewport()->geometry().bottom())
        ++row;
    ASSERT_LT(row, 40);
    form.moveTo(row, 1);
    const int top = form.grid->TopRow();
    ASSERT_TRUE(form.editor.open(32));
    EXPECT_EQ(form.grid->TopRow(), top + 1);
    const QRect cell = form.grid->cellRect(row, 1);
    EXPECT_LE(cell.bottom(), form.grid->viewport()->geometry().bottom());
    EXPECT_EQ(form.box->geometry().topLeft(), form.grid->mapTo(&form, cell.topLeft()));
}

TEST(GridCellEditor, ALookupMayFillTheBoxAndPressEnterForTheUser) {
    EditorForm form;
    form.moveTo(3, 2);
    ASSERT_TRUE(form.editor.open(32));
    form.other->setFocus(); // the lookup window had the focus
    form.box->setText("CH01");
    EXPECT_TRUE(form.editor.handleKey(13));
    EXPECT_EQ(form.grid->TextMatrix(3, 2), "CH01");
    EXPECT_EQ(form.grid->Col(), 3);

    form.editor.setValidator([](int) { return false; });
    ASSERT_TRUE(form.editor.open(32));
    EXPECT_FALSE(form.editor.handleKey(13));
    EXPECT_TRUE(form.editor.isOpen());
}

TEST(GridCellEditor, EachWriteBackTellsItsCauseAndABoxTheHostShowedWritesIntoTheCurrentCell) {
    EditorForm form;
    QSignalSpy causes(&form.editor, &GridCellEditor::wroteBack);
    const auto cause = [&](int i) { return causes.at(i).at(0).value<GridCellEditor::WriteBack>(); };
    form.moveTo(1, 1);
    QTest::keyClick(form.grid, Qt::Key_5);
    QTest::keyClick(form.box, Qt::Key_Return);
    form.moveTo(2, 2);
    QTest::keyClick(form.grid, Qt::Key_6);
    form.other->setFocus();
    form.grid->setFocus();
    QTest::keyClick(form.grid, Qt::Key_7);
    form.moveTo(3, 3);
    ASSERT_EQ(causes.count(), 3);
    EXPECT_EQ(cause(0), GridCellEditor::WriteBack::Key);
    EXPECT_EQ(cause(1), GridCellEditor::WriteBack::GotFocus);
    EXPECT_EQ(cause(2), GridCellEditor::WriteBack::LeaveCell);
    EXPECT_EQ(form.grid->TextMatrix(2, 2), "7");

    // A lookup shows the box itself, wherever it last stood, and presses Enter.
    form.box->setText("X9");
    form.box->show();
    EXPECT_TRUE(form.editor.isOpen());
    EXPECT_TRUE(form.editor.handleKey(13));
    EXPECT_EQ(form.grid->TextMatrix(3, 3), "X9");
    EXPECT_TRUE(form.box->isHidden());
    EXPECT_FALSE(form.editor.commit());
}

// Lines added or removed under an open box: it follows its own line, the cursor with it, and its
// text goes there; its line removed, the box closes and nothing is written anywhere.
TEST(GridCellEditor, AnOpenBoxFollowsItsLineAndGoesWithIt) {
    EditorForm form;
    form.grid->setRows(5);
    for (int c = 1; c < 6; ++c)
        form.grid->setTextMatrix(4, c, QString("4%1").arg(c));
    form.moveTo(3, 2);
    QTest::keyClick(form.grid, Qt::Key_7);
    ASSERT_TRUE(form.box->isVisible());
    form.grid->RemoveItem(1);
    EXPECT_EQ(form.editor.openedCell(), (Cell{2, 2}));
    EXPECT_EQ(form.grid->Row(), 2);
    form.grid->AddItem(QString(), 1);
    EXPECT_EQ(form.editor.openedCell(), (Cell{3, 2}));
    form.grid->AddItem(QString());
    QTest::keyClick(form.box, Qt::Key_Return);
    EXPECT_EQ(form.grid->TextMatrix(3, 2), "7");
    EXPECT_EQ(form.grid->TextMatrix(2, 2), "22");

    // Its own line removed: the box goes, the neighbours keep their texts.
    form.moveTo(3, 2);
    QTest::keyClick(form.grid, Qt::Key_9);
    ASSERT_TRUE(form.box->isVisible());
    const QString despues = form.grid->TextMatrix(4, 2);
    form.grid->RemoveItem(3);
    EXPECT_TRUE(form.box->isHidden());
    EXPECT_FALSE(form.editor.isOpen());
    form.grid->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(form.grid->TextMatrix(3, 2), despues);
    EXPECT_EQ(form.grid->TextMatrix(2, 2), "22");
}

namespace {

// What the screen shows of the box, in the grid's coordinates; empty when nothing of it is drawn.
QRect drawnInGrid(EditorForm& form) {
    const QRect drawn = form.box->mask().isEmpty() ? form.box->rect() : form.box->mask().boundingRect() & form.box->rect();
    if (drawn.isEmpty()) return {};
    return QRect(form.grid->mapFrom(&form, form.box->mapTo(&form, drawn.topLeft())), drawn.size());
}

// What the grid's view shows of the box's cell.
QRect shownOfCell(EditorForm& form) {
    const Cell c = form.editor.openedCell();
    return form.grid->cellRect(c.row, c.col) & form.grid->viewport()->geometry();
}

} // namespace

// Scrolled by any road, or laid out at another size, the grid keeps the open box drawn over the
// cell it writes and nowhere else: cut where the view cuts the cell, not drawn while the cell is
// out of sight. A key typed then brings the cell back first; Enter writes that cell.
TEST(GridCellEditor, AnOpenBoxIsDrawnOnlyOverItsOwnCellWhateverMovesTheGrid) {
    EditorForm form;
    form.grid->setRows(40);
    form.moveTo(3, 2);
    ASSERT_TRUE(form.editor.open('9'));
    const QRect atOpen = drawnInGrid(form);
    ASSERT_EQ(atOpen, shownOfCell(form));
    QSignalSpy moved(&form.editor, &GridCellEditor::moved);

    const struct {
        const char* road;
        std::function<void()> move;
    } roads[] = {
        {"one row down", [&] { form.grid->setTopRow(2); }},
        {"half a row of it shown", [&] { form.grid->setGeometry(10, 40, 400, atOpen.bottom() - atOpen.height() / 2); }},
        {"out of sight", [&] { form.grid->setTopRow(20); }},
        {"wider column", [&] { form.grid->setColWidth(1, 2400); }},
        {"a resize", [&] { form.grid->setGeometry(30, 60, 300, 120); }},
        {"back to the top", [&] { form.grid->setTopRow(1); }},
    };
    for (const auto& r : roads) {
        r.move();
        QApplication::processEvents();
        EXPECT_TRUE(form.editor.isOpen()) << r.road;
        EXPECT_FALSE(form.box->isHidden()) << r.road;
        EXPECT_EQ(drawnInGrid(form), shownOfCell(form)) << r.road;
        EXPECT_EQ(form.editor.outOfView(), shownOfCell(form).isEmpty()) << r.road;
    }
    EXPECT_GE(moved.count(), 4);

    // Out of sight, a key brings the cell back before it is typed, and Enter writes that cell.
    form.grid->setTopRow(20);
    ASSERT_TRUE(form.editor.outOfView());
    QTest::keyClick(form.box, Qt::Key_8);
    EXPECT_FALSE(form.editor.outOfView());
    EXPECT_EQ(drawnInGrid(form), form.grid->cellRect(3, 2));
    QTest::keyClick(form.box, Qt::Key_Return);
    EXPECT_EQ(form.grid->TextMatrix(3, 2), "98");
    EXPECT_EQ(form.grid->TextMatrix(2, 2), "22");
    EXPECT_EQ(form.grid->TextMatrix(4, 2), QString());
}

// While a routine holds the grid's view (the whole-order check walking the lines), the box moves
// with its cell but nothing it does scrolls the view.
TEST(GridCellEditor, AHeldViewIsNeverScrolledByTheBox) {
    EditorForm form;
    form.grid->setRows(40);
    form.moveTo(2, 1);
    ASSERT_TRUE(form.editor.open(32));
    form.grid->setTopRow(20);
    form.grid->holdView(true);
    QTest::keyClick(form.box, Qt::Key_5);
    form.editor.revealCell();
    EXPECT_EQ(form.grid->TopRow(), 20);
    EXPECT_TRUE(form.editor.outOfView());
    form.grid->holdView(false);
    form.editor.revealCell();
    EXPECT_FALSE(form.editor.outOfView());
    EXPECT_EQ(drawnInGrid(form), shownOfCell(form));
}

// A form's children die in their own order: a grid that goes before its editor takes its viewport,
// bars and headers (watched by the editor) along after its own destructor has run. Nothing may then
// take what is left for a grid; the box stays the host's and keeps working.
TEST(GridCellEditor, AGridThatDiesBeforeItsEditorIsNotAskedAnything) {
    QWidget form;
    auto* grid = new FlexGrid(&form);
    auto* box = new QLineEdit(&form);
    auto* editor = new GridCellEditor(grid, box, &form);
    editor->setCanEdit([](Cell) { return true; });
    grid->setGeometry(0, 0, 300, 120);
    grid->setCols(3);
    grid->setRows(3);
    form.resize(320, 140);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    grid->setRow(1);
    grid->setCol(1);
    ASSERT_TRUE(editor->edit(32));
    box->setFocus();
    QApplication::processEvents();

    delete grid;
    QApplication::processEvents();
    QTest::keyClicks(box, QStringLiteral("7"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(box->text().endsWith(QLatin1Char('7')));
}
