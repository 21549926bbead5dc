/*
 * Exercises widgets::FlexGrid through its own calls, through real key and mouse events, and
 * through the Qt model, headers and selection behind it. Grid coordinates count the fixed rows and
 * columns while the model's do not, so with the default one of each, grid cell (r, c) is checked
 * at model index (r-1, c-1). Tests of plain state use a bare grid; those that need focus, painting
 * or scrolling use one shown in an active window. Several results depend on whether the event loop
 * has run, because changes reach the views at the end of a turn or when Redraw is switched back
 * on.
 */
#include "platform/errors.h"
#include "widgets/flexgrid.h"
#include "widgets/vb.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <gtest/gtest.h>

#include "vb_error.h"

using widgets::FlexGrid;

namespace {

using testsupport::errorNumber;

// A grid on screen with the focus, for tests whose keys, clicks, paints or scrolling need a live
// window. The fixed size matters to the scrolling tests: 100 rows cannot fit in a height of 200
// pixels.
struct Shown {
    FlexGrid grid;
    Shown() {
        grid.resize(500, 200);
        grid.show();
        grid.activateWindow();
        grid.setFocus();
        // A fatal assertion returns from its function and cannot be used in a constructor, so a
        // window that never becomes active is recorded as a failure and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&grid));
    }
};

// Takes grid coordinates and answers in the viewport's, ready for QTest's mouse calls. Cell (4, 3)
// becomes model index (3, 2). Only body cells work: a fixed one would give a negative, invalid
// index with no rectangle.
QPoint cellCentre(FlexGrid& grid, int row, int col) {
    return grid.visualRect(grid.model()->index(row - grid.FixedRows(), col - grid.FixedCols())).center();
}

} // namespace

TEST(FlexGrid, CountsRowsAndColumnsWithTheFixedOnes) {
    FlexGrid grid;
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
    // The current cell starts on the first body cell, not on the fixed corner.
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);

    grid.setCols(5);
    grid.setRows(4);
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.model()->columnCount(), 4);

    // Fixed row and column cells are the headers, the rest the body.
    grid.setTextMatrix(0, 2, "Numero");
    grid.setTextMatrix(3, 0, "3");
    grid.setTextMatrix(2, 4, "12,50");
    // Header section 1 is grid column 2, because the fixed column has no section of its own.
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "Numero");
    EXPECT_EQ(grid.model()->headerData(2, Qt::Vertical).toString(), "3");
    EXPECT_EQ(grid.model()->index(1, 3).data().toString(), "12,50");
    EXPECT_EQ(grid.TextMatrix(0, 2), "Numero");
    // TextArray numbers the cells row by row with the fixed ones included: row 2, column 4 of a
    // 5-column grid is 2 * 5 + 4 = 14.
    EXPECT_EQ(grid.TextArray(2 * 5 + 4), "12,50");

    // Without a fixed column, column 0 joins the body. Texts keep their grid coordinates, so
    // "12,50" stays at (2, 4) while its model column moves from 3 to 4.
    grid.setFixedCols(0);
    EXPECT_EQ(grid.model()->columnCount(), 5);
    EXPECT_EQ(grid.model()->index(1, 4).data().toString(), "12,50");
    EXPECT_TRUE(grid.verticalHeader()->isHidden());
}

TEST(FlexGrid, BadCellsRaiseTheOldErrors) {
    FlexGrid grid;
    // A new grid is 2 by 2, so index 2 is the first one outside. Text access answers 381 for a bad
    // row or column alike; moving the current cell tells rows (30009) from columns (30010).
    EXPECT_EQ(errorNumber([&] { grid.TextMatrix(2, 0); }), 381);
    EXPECT_EQ(errorNumber([&] { grid.setTextMatrix(0, -1, "x"); }), 381);
    EXPECT_EQ(errorNumber([&] { grid.setRow(5); }), 30009);
    EXPECT_EQ(errorNumber([&] { grid.setCol(2); }), 30010);
    EXPECT_EQ(errorNumber([&] { grid.setRows(0); }), 30009);
    // The last data line cannot go.
    EXPECT_EQ(errorNumber([&] { grid.RemoveItem(1); }), 30015);
}

TEST(FlexGrid, AddItemSplitsTabsAndInsertsWhereAsked) {
    FlexGrid grid;
    grid.setCols(4);
    grid.AddItem("\tA\tB\tC");
    grid.AddItem("\tX\tY", 2);
    ASSERT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(1, 1), "");
    EXPECT_EQ(grid.TextMatrix(2, 1), "X");
    EXPECT_EQ(grid.TextMatrix(2, 3), "");
    EXPECT_EQ(grid.TextMatrix(3, 3), "C");
    // Extra cells past the last column are dropped.
    grid.AddItem("\t1\t2\t3\t4\t5");
    // The text splits into six pieces, an empty one and 1 to 5. Four columns take the first four,
    // so column 3 holds "3".
    EXPECT_EQ(grid.TextMatrix(4, 3), "3");

    grid.setRow(3);
    grid.RemoveItem(2);
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(2, 1), "A");
    // Row 3 is the last of four. Once it is removed the rows run from 0 to 2, and the current row
    // has to drop to 2.
    grid.setRow(3);
    grid.RemoveItem(3);
    EXPECT_EQ(grid.Row(), 2); // the current row follows the shrinking grid
}

// A line's data and look are kept apart from its texts: they must follow the line whatever
// comes and goes before it, and a line that comes back after a shrink starts plain.
TEST(FlexGrid, LineDataAndLookFollowTheirLine) {
    FlexGrid grid;
    grid.setCols(3);
    grid.setRows(6);
    grid.setRowData(2, 20);
    grid.setCellBackColor(2, 1, Qt::red);
    grid.setRowData(4, 40);
    auto red = [&](int row) { return grid.cellBackColor(row, 1) == QColor(Qt::red); };

    // Inserting at 1 moves the marked lines from 2 and 4 to 3 and 5; the line appended afterwards
    // becomes row 7 and moves nothing.
    grid.AddItem("\tnueva", 1);
    grid.AddItem("\tal final");
    ASSERT_EQ(grid.Rows(), 8);
    EXPECT_EQ(grid.RowData(3), 20);
    EXPECT_TRUE(red(3));
    EXPECT_EQ(grid.RowData(5), 40);
    // The remaining body lines, the two new ones among them, must show that nothing was left
    // behind at the old positions or copied to a neighbour.
    for (int row : {1, 2, 4, 6, 7}) {
        EXPECT_EQ(grid.RowData(row), 0) << row;
        EXPECT_FALSE(red(row)) << row;
    }

    grid.RemoveItem(1);
    EXPECT_EQ(grid.RowData(2), 20);
    EXPECT_TRUE(red(2));
    EXPECT_EQ(grid.RowData(4), 40);
    // Seven rows are left, so 6 is the last: a removal after the marked lines must not shift them.
    grid.RemoveItem(6);
    EXPECT_EQ(grid.RowData(4), 40);

    grid.setRows(3);
    grid.setRows(6);
    EXPECT_EQ(grid.RowData(2), 20);
    EXPECT_TRUE(red(2));
    EXPECT_EQ(grid.RowData(4), 0);
    EXPECT_EQ(grid.RowData(5), 0);
    // Widening the grid must not slide a cell's look into another column: (2, 1) stays red and the
    // new column 4, model column 3, has no colour.
    grid.setCols(5);
    EXPECT_TRUE(red(2));
    EXPECT_FALSE(grid.model()->index(1, 3).data(Qt::BackgroundRole).isValid());
}

TEST(FlexGrid, ShrinkingRowsKeepsTheCurrentRowInside) {
    FlexGrid grid;
    grid.setRows(10);
    grid.setRow(9);
    grid.setRows(4);
    // Both ends of the selection are pulled back to the last row: four rows end at index 3.
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.RowSel(), 3);
    grid.setRows(6);
    EXPECT_EQ(grid.TextMatrix(5, 1), "");
}

TEST(FlexGrid, ClearEmptiesTextAndLookButKeepsShape) {
    FlexGrid grid;
    grid.setRows(3);
    grid.setCols(3);
    grid.setTextMatrix(0, 1, "Titulo");
    grid.setTextMatrix(2, 2, "x");
    grid.setCellBackColor(2, 2, Qt::red);
    grid.Clear();
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(0, 1), "");
    EXPECT_EQ(grid.TextMatrix(2, 2), "");
    EXPECT_FALSE(grid.model()->index(1, 1).data(Qt::BackgroundRole).isValid());
}

TEST(FlexGrid, CodeMovesRaiseLeaveThenEnter) {
    FlexGrid grid;
    grid.setRows(5);
    grid.setCols(4);
    std::vector<std::string> log;
    // The handlers read Row and Col while the signal is being raised, so the log shows that
    // LeaveCell still sees the old cell and EnterCell already sees the new one.
    QObject::connect(&grid, &FlexGrid::LeaveCell, [&] {
        log.push_back("leave " + std::to_string(grid.Row()) + "," + std::to_string(grid.Col()));
    });
    QObject::connect(&grid, &FlexGrid::EnterCell, [&] {
        log.push_back("enter " + std::to_string(grid.Row()) + "," + std::to_string(grid.Col()));
    });
    QObject::connect(&grid, &FlexGrid::RowColChange, [&] { log.push_back("change"); });
    grid.setRow(3);
    grid.setCol(2);
    grid.setCol(2); // no move, no events
    EXPECT_EQ(log, (std::vector<std::string>{"leave 1,1", "enter 3,1", "change", "leave 3,1", "enter 3,2",
                                             "change"}));
    // Qt's own current index moves along with the grid's: (3, 2) is model index (2, 1).
    EXPECT_EQ(grid.model()->index(2, 1), grid.currentIndex());
}

TEST(FlexGrid, KeysArriveWithOldCodesAndMoveTheCell) {
    Shown s;
    FlexGrid& grid = s.grid;
    grid.setRows(6);
    grid.setCols(4);
    std::vector<std::pair<int, int>> downs;
    std::vector<int> presses;
    int leaves = 0;
    QObject::connect(&grid, &FlexGrid::KeyDown,
                     [&](int& code, int shift) { downs.emplace_back(code, shift); });
    QObject::connect(&grid, &FlexGrid::KeyPress, [&](int& ascii) { presses.push_back(ascii); });
    QObject::connect(&grid, &FlexGrid::LeaveCell, [&] { ++leaves; });

    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 2);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    // Shift stretches the selection; the current cell stays.
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.ColSel(), 2);
    // The stretch covers columns 1 and 2 of row 2, two cells.
    EXPECT_EQ(grid.selectionModel()->selectedIndexes().size(), 2);
    QTest::keyClick(&grid, Qt::Key_A);
    QTest::keyClick(&grid, Qt::Key_Delete);
    QTest::keyClick(&grid, Qt::Key_1, Qt::KeypadModifier);
    // Shift itself arrives first (16), as the old control reported it.
    EXPECT_EQ(downs,
              (std::vector<std::pair<int, int>>{{40, 0}, {16, 1}, {39, 1}, {65, 0}, {46, 0}, {97, 0}}));
    // Only keys that produce a character raise KeyPress: the arrows, Shift and Delete are absent.
    // The keypad's 1 is code 97 on the way down but plain '1' here.
    EXPECT_EQ(presses, (std::vector<int>{'a', '1'}));
    EXPECT_EQ(grid.Row(), 2); // typing never searches or moves
    EXPECT_GE(leaves, 1);

    // A handler that zeroes the key code stops the grid's own move.
    QObject::connect(&grid, &FlexGrid::KeyDown, [](int& code, int) {
        // The code arrives by reference, so a zero written here is what the grid reads once the
        // handlers have returned.
        if (code == 40) code = 0;
    });
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 2);
}

TEST(FlexGrid, MouseClickMovesTheCellAndRaisesClick) {
    Shown s;
    FlexGrid& grid = s.grid;
    grid.setRows(6);
    grid.setCols(4);
    QSignalSpy clicks(&grid, &FlexGrid::Click);
    QSignalSpy downs(&grid, &FlexGrid::MouseDown);
    // A scroll area gets its mouse events on the viewport, so clicks are sent there and not to the
    // grid itself.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 4, 3));
    EXPECT_EQ(grid.Row(), 4);
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.MouseRow(), 4);
    EXPECT_EQ(grid.MouseCol(), 3);
    EXPECT_EQ(clicks.count(), 1);
    ASSERT_EQ(downs.count(), 1);
    // The signal's first argument is the button; the left one is 1.
    EXPECT_EQ(downs.at(0).at(0).toInt(), 1);

    // A drag stretches the selection; the cell pressed stays current.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 2, 1));
    // The event names no button as changed but the left one as held, which is what makes the move
    // a drag.
    QMouseEvent drag(QEvent::MouseMove, QPointF(cellCentre(grid, 3, 2)),
                     grid.viewport()->mapToGlobal(QPointF(cellCentre(grid, 3, 2))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &drag);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 3, 2));
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.RowSel(), 3);
    EXPECT_EQ(grid.ColSel(), 2);
    // Rows 2 to 3 by columns 1 to 2 make four cells.
    EXPECT_EQ(grid.selectionModel()->selectedIndexes().size(), 4);

    QSignalSpy doubles(&grid, &FlexGrid::DblClick);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 2, 1));
    EXPECT_EQ(doubles.count(), 1);

    // The fixed row answers with MouseRow 0.
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid.horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    // Section 1 of the header is grid column 2, and five pixels in from its left edge is inside
    // it.
    EXPECT_EQ(grid.MouseRow(), 0);
    EXPECT_EQ(grid.MouseCol(), 2);
    EXPECT_EQ(grid.Row(), 2); // a header click does not move the cell
}

TEST(FlexGrid, WidthsAreTwipsAndZeroHides) {
    Shown s;
    FlexGrid& grid = s.grid;
    grid.setCols(4);
    grid.setColWidth(1, 1500);
    EXPECT_EQ(grid.columnWidth(0), widgets::twipsToPixels(1500, &grid));
    // Widths are kept in whole pixels, so what is read back is the rounded width in twips and need
    // not be exactly 1500.
    EXPECT_EQ(grid.ColWidth(1), widgets::pixelsToTwips(grid.columnWidth(0), &grid));

    grid.setColWidth(2, 0);
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.ColWidth(2), 0);
    grid.resize(800, 300);
    // Neither a resize nor fitting the sections to their contents may bring back a column hidden
    // by width 0; only a new width does.
    grid.horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    EXPECT_TRUE(grid.isColumnHidden(1));
    grid.setColWidth(2, 900);
    EXPECT_FALSE(grid.isColumnHidden(1));

    // The fixed column is the row header: width 0 hides it.
    grid.setColWidth(0, 0);
    EXPECT_TRUE(grid.verticalHeader()->isHidden());
    EXPECT_EQ(grid.ColWidth(0), 0);

    grid.setRows(4);
    grid.setRowHeight(2, 0);
    EXPECT_TRUE(grid.isRowHidden(1));
    grid.setRowHeight(2, 450);
    EXPECT_EQ(grid.RowHeight(2), widgets::pixelsToTwips(widgets::twipsToPixels(450, &grid), &grid));
}

TEST(FlexGrid, CellLookOnTheCurrentCellOrTheSelection) {
    FlexGrid grid;
    grid.setRows(5);
    grid.setCols(5);
    grid.setRow(2);
    grid.setCol(2);
    // Without coordinates the setter works on the current cell, (2, 2), which is model index (1,
    // 1). Its neighbour must stay plain.
    grid.setCellBackColor(QColor(192, 192, 192));
    grid.setCellFontBold(true);
    EXPECT_EQ(grid.model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(192, 192, 192));
    EXPECT_TRUE(grid.model()->index(1, 1).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(grid.model()->index(1, 2).data(Qt::BackgroundRole).isValid());

    grid.setRowSel(3);
    grid.setColSel(4);
    // With FillStyle 1 the same setters reach the whole selection, here rows 2 to 3 by columns 2
    // to 4.
    grid.setFillStyle(1);
    grid.setCellForeColor(Qt::red);
    for (int r = 2; r <= 3; ++r)
        for (int c = 2; c <= 4; ++c)
            EXPECT_EQ(grid.cellForeColor(r, c), QColor(Qt::red)) << r << "," << c;
    // Row 4 lies just below the selection and must not be coloured.
    EXPECT_NE(grid.cellForeColor(4, 2), QColor(Qt::red));

    // The form with coordinates ignores the current cell and the selection, and reaches fixed
    // cells too. vbColor takes red from the lowest byte, so 0x00FFFF is red 255, green 255, blue
    // 0: yellow.
    grid.setCellBackColor(0, 1, widgets::vbColor(0x00FFFF));
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
              QColor(255, 255, 0));
}

TEST(FlexGrid, GeneralAlignmentPutsNumbersRight) {
    FlexGrid grid;
    grid.setRows(3);
    // A figure with a thousands dot and a decimal comma counts as a number.
    grid.setTextMatrix(1, 1, "1.234,50");
    grid.setTextMatrix(2, 1, "Banco");
    auto align = [&](int row) {
        // Only the horizontal part is compared, so the vertical flag cannot upset the check.
        return grid.model()->index(row - 1, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align(1), Qt::AlignRight);
    EXPECT_EQ(align(2), Qt::AlignLeft);
    // An alignment set for the column overrides the choice made from the text.
    grid.setColAlignment(1, widgets::flexAlign::CenterCenter);
    EXPECT_EQ(align(1), Qt::AlignHCenter);
}

TEST(FlexGrid, RedrawOffAnnouncesOnceAtTheEnd) {
    FlexGrid grid;
    grid.setCols(10);
    QSignalSpy changes(grid.model(), &QAbstractItemModel::dataChanged);
    grid.setRedraw(false);
    grid.setRows(501);
    for (int r = 1; r <= 500; ++r)
        for (int c = 0; c < 10; ++c)
            grid.setTextMatrix(r, c, QString("%1-%2").arg(r).arg(c));
    // 5000 cells were written and the views were told of none. Announcing each write would make a
    // bulk fill pay for thousands of updates.
    EXPECT_EQ(changes.count(), 0);
    grid.setRedraw(true);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(grid.TextMatrix(377, 6), "377-6");
    EXPECT_EQ(grid.model()->index(376, 5).data().toString(), "377-6");
}

// Counts the paints of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        // False lets the event go on to the viewport; true would swallow it and the grid would
        // never paint.
        return false;
    }
};

TEST(FlexGrid, RedrawOnAnnouncesOnceATurnAndTheViewRepaints) {
    Shown s;
    FlexGrid& grid = s.grid;
    grid.setCols(10);
    grid.setRows(501);
    // Lets the paints and announcements of the set-up go out first, so that the counters below see
    // only the writes under test.
    QApplication::processEvents();
    PaintCounter counter;
    grid.viewport()->installEventFilter(&counter);
    QSignalSpy changes(grid.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy headers(grid.model(), &QAbstractItemModel::headerDataChanged);
    for (int r = 2; r <= 500; ++r)
        for (int c = 3; c < 10; ++c)
            grid.setTextMatrix(r, c, QString("%1-%2").arg(r).arg(c));
    grid.setTextMatrix(0, 4, "Importe");
    // No turn of the event loop has ended yet, so nothing is announced, although the model already
    // answers with the new texts.
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(grid.model()->index(376, 5).data().toString(), "377-6");
    QTRY_COMPARE(changes.count(), 1);
    // One range over every cell written; the heading on its own.
    EXPECT_EQ(changes[0][0].toModelIndex(), grid.model()->index(1, 2));
    // The writes ran from (2, 3) to (500, 9), which are model indexes (1, 2) and (499, 8).
    EXPECT_EQ(changes[0][1].toModelIndex(), grid.model()->index(499, 8));
    ASSERT_EQ(headers.count(), 1);
    EXPECT_EQ(headers[0][0].value<Qt::Orientation>(), Qt::Horizontal);
    // Grid column 4 is header section 3.
    EXPECT_EQ(headers[0][1].toInt(), 3);
    QTRY_VERIFY(counter.paints > 0);

    // Lines taken away before the turn ends: what was pending is announced while it still exists.
    grid.setTextMatrix(450, 2, "x");
    grid.setRows(11);
    // Checked without running the event loop: shrinking the grid itself sends the pending range,
    // since afterwards row 450 would have no valid index.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes[1][0].toModelIndex().row(), 449);
    QApplication::processEvents();
    // The end of the turn must not announce the same write again.
    EXPECT_EQ(changes.count(), 2);
    counter.paints = 0;
    grid.setTextMatrix(5, 5, "otra");
    QTRY_VERIFY(counter.paints > 0);
    EXPECT_EQ(changes.count(), 3);
}

TEST(FlexGrid, BulkFillGrowsRowsAndReadsBack) {
    FlexGrid grid;
    grid.setCols(3);
    std::vector<QStringList> lines;
    for (int i = 0; i < 50; ++i)
        lines.push_back({QString::number(i), "a", "b"});
    // Line i goes to row i + 1, its first text in column 0. The grid grows from 2 rows to 1 + 50 =
    // 51.
    grid.setData(1, lines);
    EXPECT_EQ(grid.Rows(), 51);
    EXPECT_EQ(grid.TextMatrix(50, 0), "49");
    EXPECT_EQ(grid.TextMatrix(1, 2), "b");
}

TEST(FlexGrid, TopRowScrollsAndCellPlaceIsInTwips) {
    Shown s;
    FlexGrid& grid = s.grid;
    grid.setRows(100);
    grid.setCols(3);
    QSignalSpy scrolls(&grid, &FlexGrid::Scroll);
    EXPECT_EQ(grid.TopRow(), 1);
    grid.setTopRow(10);
    EXPECT_EQ(grid.TopRow(), 10);
    // At least one, because how many times the scroll bar reports a single jump is not part of
    // what is promised.
    EXPECT_GE(scrolls.count(), 1);
    EXPECT_TRUE(grid.RowIsVisible(10));
    EXPECT_FALSE(grid.RowIsVisible(5));

    grid.setRow(10);
    grid.setCol(2);
    const QRect cell = grid.cellRect(10, 2);
    // cellRect answers in the grid's coordinates, not the viewport's. Row 10 is the top row, so
    // its top edge is where the viewport begins.
    EXPECT_EQ(cell.top(), grid.viewport()->geometry().top());
    EXPECT_EQ(grid.CellTop(), widgets::pixelsToTwips(cell.top(), &grid));
    EXPECT_EQ(grid.CellHeight(), widgets::pixelsToTwips(cell.height(), &grid));
    // A row far below reports a place beyond the grid's height, as the old control did.
    grid.setRow(90);
    // It also shows that setRow does not scroll: had row 90 been brought into view, its top would
    // lie within the height.
    EXPECT_GT(grid.CellTop(), widgets::pixelsToTwips(grid.height(), &grid));
}

TEST(FlexGrid, GridLookOfTheDataGrid) {
    FlexGrid grid;
    grid.setCols(4);
    grid.setRows(3);
    grid.setBackColor(QColor(250, 250, 250));
    grid.setBackColorFixed(QColor(230, 230, 230));
    grid.setForeColorFixed(Qt::black);
    grid.setBackColorSel(QColor(200, 220, 255));
    grid.setGridColor(QColor(220, 220, 220));
    grid.setRowHeightMin(300);
    EXPECT_EQ(grid.BackColor(), QColor(250, 250, 250));
    EXPECT_EQ(grid.BackColorSel(), QColor(200, 220, 255));
    EXPECT_EQ(grid.GridColor(), QColor(220, 220, 220));
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
              QColor(230, 230, 230));
    // The slack of 15 twips is one pixel at 96 dpi, for the rounding to whole pixels.
    EXPECT_GE(grid.RowHeight(1), 300 - 15);

    // The header row made bold and centred through the selection, as the data grid does it.
    grid.setRow(0);
    grid.setCol(0);
    grid.setColSel(3);
    grid.setFillStyle(1);
    grid.setCellFontBold(true);
    grid.setCellAlignment(widgets::flexAlign::CenterCenter);
    // Back to 0, so that later look setters touch the current cell alone.
    grid.setFillStyle(0);
    EXPECT_TRUE(grid.model()->headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignHCenter | Qt::AlignVCenter);
    // Model index (0, 0) is the first body cell, right below the bold header: the fill must not
    // spill into it.
    EXPECT_FALSE(grid.model()->index(0, 0).data(Qt::FontRole).isValid());

    grid.setSelectionMode(1);
    grid.setRow(2);
    // SelectionMode 1 takes the whole row: four columns less the fixed one are three cells.
    EXPECT_EQ(grid.selectionModel()->selectedIndexes().size(), 3);
}

// The grid lays a plain cell's text out once; what it paints must be what the style paints, pixel
// for pixel: alignments, a text too long for its cell, colours, a bold cell, the selection and the
// focused cell.
TEST(FlexGrid, PaintsItsCellsAsTheStyleDoes) {
    Shown s;
    FlexGrid& grid = s.grid;
    grid.setCols(5);
    grid.setRows(7);
    grid.setColWidth(2, 900);
    const QStringList texts = {
        "1.234,50", "Banco Nación", "",       "Un texto bastante más largo que su celda",
        "-12",      "Ñandú",        "$ 7,00", "ABC",
        "x",        "0,01"};
    // The texts repeat every ten cells. In the narrow column the formula puts figures in row 4 (14
    // % 10 = 4, "-12") and in row 6 (20 % 10 = 0, "1.234,50"), and those two are replaced below.
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c)
            grid.setTextMatrix(r, c, texts[(r * 3 + c) % texts.size()]);
    // A figure wider than its cell is drawn whole in a smaller font where the style cuts it
    // (the data sheet's tests): the narrow column holds words only.
    grid.setTextMatrix(6, 2, QStringLiteral("Banco Nación"));
    grid.setTextMatrix(4, 2, QStringLiteral("Ñandú"));
    grid.setColAlignment(3, widgets::flexAlign::CenterCenter);
    grid.setColAlignment(4, widgets::flexAlign::RightBottom);
    grid.setCellBackColor(2, 1, QColor(255, 255, 0));
    grid.setCellForeColor(3, 1, QColor(200, 0, 0));
    grid.setCellFontBold(4, 3, true);
    // The selection, rows 2 to 3 by columns 2 to 4, stays clear of the coloured and bold cells, so
    // each look is compared apart from the selection's.
    grid.setRow(2);
    grid.setCol(2);
    grid.setRowSel(3);
    grid.setColSel(4);
    QApplication::processEvents();
    const QImage ours = grid.grab().toImage();
    // The same grid is painted again with Qt's stock delegate as the reference. A view does not
    // own its delegate, so the grid is made its parent to have it deleted.
    grid.setItemDelegate(new QStyledItemDelegate(&grid));
    const QImage style = grid.grab().toImage();
    // The loop below reads both images within the bounds of the first, so they must be the same
    // size.
    ASSERT_EQ(ours.size(), style.size());
    // Counts every differing pixel but remembers only the first, to say where to look when the
    // test fails.
    int differing = 0;
    QPoint first;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            if (ours.pixel(x, y) != style.pixel(x, y) && differing++ == 0) first = QPoint(x, y);
    EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y();
}

// Lines added at the end reach the views as one insertion: when Redraw returns, or at the end of
// the turn with Redraw on. The grid itself answers for them at once, and whatever asks the view
// about a new line (its place, its height, a removal, the selection) finds it there.
TEST(FlexGrid, AddedLinesReachTheViewTogetherAndReadBackAtOnce) {
    Shown s;
    FlexGrid& grid = s.grid;
    grid.setCols(4);
    QApplication::processEvents();
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    PaintCounter counter;
    grid.viewport()->installEventFilter(&counter);

    grid.setRedraw(false);
    // Takes away the empty line a new grid starts with, so that the added line i is row i.
    grid.setRows(1);
    for (int i = 1; i <= 300; ++i)
        grid.AddItem(QString("\t%1\tB%1\tC%1").arg(i));
    EXPECT_EQ(grid.Rows(), 301);
    EXPECT_EQ(grid.TextMatrix(300, 2), "B300");
    grid.setTextMatrix(150, 3, "cambiada");
    EXPECT_EQ(grid.TextMatrix(150, 3), "cambiada");
    // Reading and changing held lines must not push them to the views.
    EXPECT_EQ(inserted.count(), 0);
    grid.setRow(200);
    EXPECT_EQ(grid.Row(), 200);
    counter.paints = 0;
    grid.setRedraw(true);
    // One insertion in all: making row 200 current while it was held did not split it.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 299);
    EXPECT_EQ(grid.model()->rowCount(), 300);
    EXPECT_EQ(grid.model()->index(149, 2).data().toString(), "cambiada");
    // Row 200, column 1: the view takes up the current cell that was set before it knew the line.
    EXPECT_EQ(grid.selectionModel()->currentIndex(), grid.model()->index(199, 0));
    QTRY_VERIFY(counter.paints > 0);

    // Redraw on: the lines of one turn are one insertion; asking the view about a new line
    // first tells it of the lines.
    inserted.clear();
    grid.AddItem("\tx\ty\tz");
    grid.AddItem("\tu\tv\tw");
    EXPECT_EQ(grid.Rows(), 303);
    EXPECT_EQ(inserted.count(), 0);
    QTRY_COMPARE(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 300);
    EXPECT_EQ(inserted[0][2].toInt(), 301);
    grid.AddItem("\tp\tq\tr");
    // The height belongs to the view, so the held line has to be inserted first. The count below
    // reaches 2 with no turn of the event loop in between.
    grid.setRowHeight(303, 600);
    EXPECT_NEAR(grid.RowHeight(303), 600, 15);
    EXPECT_EQ(inserted.count(), 2);
    grid.AddItem("\tlast");
    grid.setTopRow(300);
    EXPECT_TRUE(grid.RowIsVisible(304));
    grid.AddItem("\tgone");
    // "last" is row 304 and "gone" is row 305. Removing 305 leaves rows 0 to 304, which are 304
    // lines in the model.
    grid.RemoveItem(305);
    EXPECT_EQ(grid.Rows(), 305);
    EXPECT_EQ(grid.model()->rowCount(), 304);
    EXPECT_EQ(grid.model()->index(303, 0).data().toString(), "last");

    // A line put in the middle, or the grid emptied, while lines are held.
    grid.setRedraw(false);
    grid.AddItem("\tend");
    // An insertion in the middle shifts the held line at the end too, so the held lines and those
    // the model knows must keep one common numbering.
    grid.AddItem("\tmiddle", 2);
    grid.Clear();
    grid.AddItem("\tafter");
    grid.setRedraw(true);
    // The 305 rows grew by three; Clear emptied their texts and kept the lines. Only "after",
    // added later, has text, in the last row, 307.
    EXPECT_EQ(grid.Rows(), 308);
    EXPECT_EQ(grid.model()->rowCount(), 307);
    EXPECT_EQ(grid.TextMatrix(2, 1), "");
    EXPECT_EQ(grid.model()->index(306, 0).data().toString(), "after");
}

// A whole-column selection takes in the lines added to it.
TEST(FlexGrid, ColumnSelectionTakesInAddedLines) {
    Shown s;
    FlexGrid& grid = s.grid;
    grid.setCols(3);
    grid.setRows(3);
    // SelectionMode 2 takes whole columns.
    grid.setSelectionMode(2);
    grid.setCol(2);
    grid.AddItem("\ta\tb");
    // Two body lines and the added one make three cells, and no turn of the event loop has run
    // since the line was added.
    EXPECT_EQ(grid.selectionModel()->selectedIndexes().size(), 3);
}
