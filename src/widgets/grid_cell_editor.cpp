#include "widgets/grid_cell_editor.h"

#include "widgets/flexgrid.h"

#include "platform/teclas.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <utility>

namespace widgets {

GridCellEditor::GridRef::GridRef(FlexGrid* grid) : m_object(grid) {}

FlexGrid* GridCellEditor::GridRef::get() const {
    // The object's own class, not a cast: in a base class's destructor it is that class.
    return qobject_cast<FlexGrid*>(m_object.data());
}

GridCellEditor::GridCellEditor(FlexGrid* grid, QLineEdit* editor, QObject* parent)
    : QObject(parent ? parent : grid), m_grid(grid), m_editor(editor) {
    m_editor->hide();
    m_editor->installEventFilter(this);
    // The cell being left, or the grid taking the focus back, receives the open box's text.
    // A parked box waits for the clerk: the grid's cursor and focus may go elsewhere meanwhile.
    connect(m_grid, &FlexGrid::LeaveCell, this, [this] {
        if (!m_parked) leave(WriteBack::LeaveCell);
    });
    connect(m_grid, &FlexGrid::GotFocus, this, [this] {
        // Taken by a press: the press itself decides, once it reaches what it was made on.
        if (!m_focusByPress && !m_parked) leave(WriteBack::GotFocus);
    });
    connect(m_grid, &FlexGrid::KeyPress, this, [this](int& keyAscii) {
        if (!m_canEdit || keyAscii == 27 || keyAscii == 9) return;
        if (edit(keyAscii)) emit openedByKey(keyAscii);
    });
    connect(m_grid, &FlexGrid::DblClick, this, [this] {
        if (m_canEdit) edit(32);
    });
    QAbstractItemModel* model = m_grid->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &GridCellEditor::followLine);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &GridCellEditor::followLine);
    connect(model, &QAbstractItemModel::rowsMoved, this, &GridCellEditor::followLine);
    connect(model, &QAbstractItemModel::modelReset, this, &GridCellEditor::followLine);
    // However its cell moves on the screen, an open box is drawn over it, never over another.
    connect(m_grid, &FlexGrid::Scroll, this, &GridCellEditor::followView);
    connect(m_grid, &FlexGrid::Scroll, this, [this] {
        if (!m_showing) m_keepCurrent = false;
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, &GridCellEditor::followView);
    connect(m_grid->verticalHeader(), &QHeaderView::sectionResized, this, &GridCellEditor::followView);
    m_view = m_grid->viewport();
    m_grid->installEventFilter(this);
    m_view->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(m_grid->verticalScrollBar()),
                       static_cast<QWidget*>(m_grid->horizontalScrollBar()), m_grid->horizontalHeader()->viewport(),
                       m_grid->verticalHeader()->viewport()})
        w->installEventFilter(this);
}

void GridCellEditor::drawWhole() {
    m_outOfView = false;
    if (!m_editor->mask().isEmpty()) m_editor->clearMask();
}

void GridCellEditor::followView() {
    if (!m_open || m_editor->isHidden()) return;
    const QRect before = m_editor->geometry();
    const bool hidden = m_outOfView;
    place();
    if (m_editor->geometry() != before || m_outOfView != hidden) emit moved();
}

void GridCellEditor::revealCell() {
    if (!m_open || m_editor->isHidden() || m_grid->viewHeld()) return;
    if (m_cell.row >= m_grid->Rows() || m_cell.col >= m_grid->Cols()) return;
    const QRect view = m_grid->viewport()->geometry();
    const QRect cell = m_grid->cellRect(m_cell.row, m_cell.col);
    if (cell.height() > 0 && view.contains(cell)) return;
    const int fr = m_grid->FixedRows(), fc = m_grid->FixedCols();
    if (m_cell.row < fr || m_cell.col < fc) return;
    m_grid->scrollTo(m_grid->model()->index(m_cell.row - fr, m_cell.col - fc), QAbstractItemView::EnsureVisible);
    followView();
}

void GridCellEditor::followLine() {
    if (!m_open || m_editor->isHidden() || m_following) return;
    if (!m_line.isValid()) {
        // Its line is gone: the box goes with it, writing nowhere.
        m_open = false;
        m_parked = false;
        m_editor->hide();
        return;
    }
    const int row = m_line.row() + m_grid->FixedRows();
    if (row == m_cell.row) return;
    const bool current = m_grid->Row() == m_cell.row;
    m_cell.row = row;
    if (current && m_grid->Row() != row) {
        // The cursor stays on the line being typed; moving it is no leaving.
        m_following = true;
        const bool wasChecking = std::exchange(m_checking, true);
        m_grid->setRow(row);
        m_checking = wasChecking;
        m_following = false;
    }
    place();
}

bool GridCellEditor::isOpen() const {
    return m_open || !m_editor->isHidden();
}

bool GridCellEditor::edit(int keyAscii) {
    if (isOpen()) return false;
    if (m_canEdit && !m_canEdit({m_grid->Row(), m_grid->Col()})) return false;
    return open(keyAscii);
}

void GridCellEditor::showCurrentCell() {
    if (!m_grid || m_grid->viewHeld()) return;
    const int row = m_grid->Row(), col = m_grid->Col();
    const int fr = m_grid->FixedRows(), fc = m_grid->FixedCols();
    if (row < fr || col < fc || row >= m_grid->Rows() || col >= m_grid->Cols()) return;
    // Scroll bars that come with a line just added narrow the view only later: it is shown again
    // then, unless the clerk scrolls meanwhile.
    m_keepCurrent = true;
    const QScopedValueRollback<bool> showing(m_showing, true);
    // A line above the view becomes its first; one below comes up a line at a time until its bottom
    // is in sight (the bars' ranges are brought up to date by each move, also for a line just added).
    if (row < m_grid->TopRow()) m_grid->setTopRow(row);
    const int limit = m_grid->viewport()->geometry().bottom() + 1;
    for (int guard = 0; guard < m_grid->Rows(); ++guard) {
        const QRect cell = m_grid->cellRect(row, col);
        if (cell.bottom() + 1 <= limit || m_grid->TopRow() >= row) break;
        const int before = m_grid->TopRow();
        m_grid->setTopRow(before + 1);
        if (m_grid->TopRow() == before) break;
    }
    // Sideways: a column scrolled away to either side comes back whole.
    const QRect view = m_grid->viewport()->geometry();
    const QRect cell = m_grid->cellRect(row, col);
    if (cell.width() > 0 && (cell.left() < view.left() || cell.right() > view.right()))
        m_grid->scrollTo(m_grid->model()->index(row - fr, col - fc), QAbstractItemView::EnsureVisible);
}

void GridCellEditor::place() {
    const Cell at = m_open ? m_cell : Cell{m_grid->Row(), m_grid->Col()};
    if (at.row >= m_grid->Rows() || at.col >= m_grid->Cols()) return;
    const QRect cell = m_grid->cellRect(at.row, at.col);
    QWidget* parent = m_editor->parentWidget();
    auto enPadre = [&](const QPoint& p) { return parent ? parent->mapFromGlobal(m_grid->mapToGlobal(p)) : p; };
    const QRect box(enPadre(cell.topLeft()), cell.size());
    m_editor->setGeometry(box);
    // What the grid's view shows of the cell (scrolled cells pass under the titles and the bars).
    const QRect view = m_grid->viewport()->geometry() & m_grid->rect();
    const QRect shown = cell & view;
    m_outOfView = shown.isEmpty();
    if (shown == cell && !cell.isEmpty()) {
        m_editor->clearMask();
    } else if (m_outOfView) {
        // Still open, with the focus and its text: only nothing of it is drawn.
        m_editor->setMask(QRegion(-1, -1, 1, 1));
    } else {
        m_editor->setMask(QRegion(shown.translated(-cell.topLeft())));
    }
}

bool GridCellEditor::open(int keyAscii) {
    const int row = m_grid->Row(), col = m_grid->Col();
    if (row < m_grid->FixedRows() || col < m_grid->FixedCols()) return false;
    showCurrentCell();
    m_cell = {row, col};
    m_open = true;
    m_parked = false;
    m_refused.reset();
    place();
    if (keyAscii >= 0 && keyAscii <= 32) {
        m_editor->setText(m_grid->TextMatrix(row, col));
        m_editor->setCursorPosition(m_editor->text().size());
    } else {
        m_editor->setText(QString(QChar(static_cast<char16_t>(keyAscii))));
        m_editor->setCursorPosition(1);
    }
    m_grid->gridModel()->announceHeld();
    m_line = QPersistentModelIndex(m_grid->model()->index(row - m_grid->FixedRows(), col - m_grid->FixedCols()));
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus(Qt::OtherFocusReason);
    emit opened(keyAscii);
    return true;
}

bool GridCellEditor::commit(WriteBack cause) {
    if (!isOpen()) return false;
    if (!m_open) m_cell = {m_grid->Row(), m_grid->Col()};
    m_open = false;
    m_parked = false;
    m_refused.reset();
    m_line = QPersistentModelIndex();
    const QString text = m_editor->text();
    if (m_cell.row < m_grid->Rows() && m_cell.col < m_grid->Cols())
        m_grid->setTextMatrix(m_cell.row, m_cell.col, text);
    m_editor->hide();
    drawWhole();
    emit committed(m_cell.row, m_cell.col, text);
    emit wroteBack(cause);
    return true;
}

void GridCellEditor::unpark() {
    if (!std::exchange(m_parked, false) || !m_open) return;
    if (m_cell.row >= m_grid->Rows() || m_cell.col >= m_grid->Cols()) return;
    const QScopedValueRollback<bool> checking(m_checking, true);
    if (m_grid->Row() != m_cell.row) m_grid->setRow(m_cell.row);
    if (m_grid->Col() != m_cell.col) m_grid->setCol(m_cell.col);
}

void GridCellEditor::markRefused() {
    if (isOpen()) m_refused = m_editor->text();
}

bool GridCellEditor::refusedAsIs() const {
    return isOpen() && m_refused && *m_refused == m_editor->text();
}

bool GridCellEditor::judgesCell() {
    // A box the rule opens meanwhile must not judge the cell again.
    m_checking = true;
    struct Fin {
        bool& checking;
        ~Fin() { checking = false; }
    } fin{m_checking};
    return m_validate(0);
}

bool GridCellEditor::leaveOutside(WriteBack cause) {
    if (!isOpen()) return true;
    if (m_checking || m_returning) return false;
    if (!m_open) m_cell = {m_grid->Row(), m_grid->Col()};
    // Its message was told for this very text.
    if (refusedAsIs()) {
        m_open = true;
        m_parked = true;
        return false;
    }
    // Judged on its own cell, wherever the cursor went meanwhile.
    unpark();
    if (m_validate) {
        if (!judgesCell()) {
            // Refused: the box keeps its text over its cell, and the clerk goes where he went.
            m_open = true;
            m_parked = true;
            m_refused = m_editor->text();
            return false;
        }
    }
    return commit(cause);
}

bool GridCellEditor::leave(WriteBack cause) {
    if (!isOpen()) return true;
    if (m_checking || m_returning) return false;
    // Judged on its own cell, wherever the cursor went meanwhile.
    unpark();
    if (!m_open) m_cell = {m_grid->Row(), m_grid->Col()};
    if (m_validate) {
        if (!judgesCell()) {
            m_refused = m_editor->text();
            returnToCell();
            return false;
        }
    }
    return commit(cause);
}

void GridCellEditor::returnToCell() {
    m_open = true;
    m_returning = true;
    m_editor->setFocus(Qt::OtherFocusReason);
    // A click goes on moving the grid's current cell after its focus arrived: the cell is set
    // back once that is over.
    QTimer::singleShot(0, this, [this] {
        if (m_cell.row < m_grid->Rows() && m_cell.col < m_grid->Cols() &&
            (m_grid->Row() != m_cell.row || m_grid->Col() != m_cell.col)) {
            m_grid->setRow(m_cell.row);
            m_grid->setCol(m_cell.col);
        }
        m_returning = false;
        if (m_editor->isHidden()) return;
        place();
        revealCell();
        m_editor->raise();
        // Only what the click itself took comes back; a control chosen since keeps the focus.
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus == m_grid || m_grid->isAncestorOf(focus)) m_editor->setFocus(Qt::OtherFocusReason);
    });
}

std::optional<GridCellEditor::Cell> GridCellEditor::defaultNextCell(const FlexGrid& grid, int keyCode,
                                                                    Cell from) {
    switch (keyCode) {
    case 13:
        if (from.col + 1 < grid.Cols()) return Cell{from.row, from.col + 1};
        if (from.row + 1 < grid.Rows()) return Cell{from.row + 1, grid.FixedCols()};
        return std::nullopt;
    case 38:
        if (from.row > grid.FixedRows()) return Cell{from.row - 1, from.col};
        return std::nullopt;
    case 40:
        if (from.row + 1 < grid.Rows()) return Cell{from.row + 1, from.col};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void GridCellEditor::acceptKey(int keyCode) {
    // The write-back happens here, before the focus and the move, so the text lands in the cell it
    // was typed for whatever focus events follow.
    const bool open = isOpen();
    commit(WriteBack::Key);
    m_grid->setFocus(Qt::OtherFocusReason);
    // The move starts from the box's own cell, wherever the view went meanwhile.
    const Cell from = open ? m_cell : Cell{m_grid->Row(), m_grid->Col()};
    const std::optional<Cell> to = m_next ? m_next(keyCode, from) : defaultNextCell(*m_grid, keyCode, from);
    if (!to) return;
    if (to->row != m_grid->Row()) m_grid->setRow(to->row);
    if (to->col != m_grid->Col()) m_grid->setCol(to->col);
    showCurrentCell();
}

bool GridCellEditor::eventFilter(QObject* watched, QEvent* event) {
    if (!m_grid || !m_view) return false;
    if (watched == m_grid || watched == m_view) {
        // The grid laid out again (a resize, a maximise, its bars coming or going).
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            followView();
            if (event->type() == QEvent::Resize && m_keepCurrent && !m_showing && !isOpen()) showCurrentCell();
        }
        // A press gives the grid the focus before it reaches the cell, bar or title it was made on.
        if (event->type() == QEvent::FocusIn && watched == m_grid && isOpen() &&
            static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
            m_focusByPress = true;
            // A press that reaches none of them (a frame, a corner) is a leaving as any other.
            QTimer::singleShot(0, this, [this] {
                if (std::exchange(m_focusByPress, false) && !m_parked) leave(WriteBack::GotFocus);
            });
        }
    }
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
        std::exchange(m_focusByPress, false)) {
        // On a cell the box is left; on the bars or titles only the view moves, and the box keeps
        // its text and the focus.
        // A parked box lets the press go where it was made.
        if (!m_parked) {
            if (watched == m_view)
                leave(WriteBack::GotFocus);
            else if (isOpen())
                m_editor->setFocus(Qt::OtherFocusReason);
        }
    }
    // On the grid beside a parked box, what types goes to the box, by the key step's rule as a
    // closed grid opens its box; the grid keeps its own keys (Delete takes the line away, the
    // arrows move, Tab and Esc) and Ctrl's, and Shift+Enter stays a leaving.
    if (watched == m_grid && m_parked && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        const int tecla = platform::TeclaAscii(key);
        const bool tipea = tecla != 0 && tecla != 27 && tecla != 9;
        if (tipea && !(tecla == 13 && (key->modifiers() & Qt::ShiftModifier))) {
            unpark();
            m_editor->setFocus(Qt::OtherFocusReason);
            QKeyEvent copia(key->type(), k, key->modifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
            QCoreApplication::sendEvent(m_editor, &copia);
            return true;
        }
    }
    if (watched == m_grid || watched == m_view) return false;
    if (watched != m_editor) return false;
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress ||
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        unpark();
    if (event->type() == QEvent::Wheel && m_open) {
        // The box lies on the grid: the wheel over it scrolls the grid, as over any other cell.
        auto* wheel = static_cast<QWheelEvent*>(event);
        QWheelEvent onGrid(m_grid->viewport()->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                           wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                           wheel->phase(), wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(m_grid->viewport(), &onGrid);
        return true;
    }
    // A key typed into a box whose cell was scrolled away brings the cell back first, before any
    // handler judges or writes it: the clerk sees the cell being typed.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) && m_open) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k != Qt::Key_Shift && k != Qt::Key_Control && k != Qt::Key_Alt && k != Qt::Key_Meta) revealCell();
    }
    // The host hiding the box itself closes it: its text is thrown away.
    if (event->type() == QEvent::Hide && m_editor->isHidden()) {
        m_open = false;
        m_parked = false;
        m_refused.reset();
        drawWhole();
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    int code = 0;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = 13;
        break;
    case Qt::Key_Up:
        code = 38;
        break;
    case Qt::Key_Down:
        code = 40;
        break;
    default:
        return false;
    }
    // Shift with these keys belongs to the window's own handling.
    if (key->modifiers() & Qt::ShiftModifier) return false;
    handleKey(code);
    return true;
}

bool GridCellEditor::handleKey(int keyCode) {
    if (m_validate && !m_validate(keyCode)) {
        markRefused();
        return false;
    }
    acceptKey(keyCode);
    return true;
}

} // namespace widgets
