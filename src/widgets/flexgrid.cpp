/*
 * Implements a table widget whose rows and columns are numbered with the fixed heading ones
 * included, on top of a QTableView that sees just the rest. The model keeps texts and styles and
 * translates between the two numberings, while fixed cells reach the view as header data. Changes
 * are gathered and announced to the views once per event-loop turn, or at the end of a batch while
 * redrawing is off. The grid keeps its own current cell and selection and pushes them into the
 * view through syncView; a flag set meanwhile stops the view's callbacks from writing them back.
 */
#include "widgets/flexgrid.h"

#include "platform/errors.h"
#include "widgets/grid_text_delegate.h"
#include "widgets/vb.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <algorithm>
#include <utility>

namespace widgets {

namespace {

// Error numbers passed to platform::VbError. The range checks come before any change, so a
// rejected call leaves the grid as it was.
constexpr long kInvalidRow = 30009;
constexpr long kInvalidCol = 30010;
constexpr long kSubscript = 381;
constexpr long kLastRow = 30015;

// Accepts digits mixed with spaces, signs and separators, with at least one digit: "-1.234,50"
// passes, while "-", "12A" and an empty text do not.
bool looksNumeric(const QString& text) {
    bool digit = false;
    for (QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (!QStringLiteral(" .,-+$%").contains(c))
            return false;
    }
    return digit;
}

// Codes 0 to 8 run down one column of positions and then the next: 5 gives 5 / 3 = 1, centred, and
// 5 % 3 = 2, at the bottom. Any other code goes by the text, numbers to the right and the rest to
// the left.
Qt::Alignment toQtAlignment(int alignment, const QString& text) {
    if (alignment < 0 || alignment > 8) {
        return (looksNumeric(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return horizontal[alignment / 3] | vertical[alignment % 3];
}

} // namespace

// ---------------------------------------------------------------------------------------------
FlexGridModel::FlexGridModel(QObject* parent) : QAbstractTableModel(parent) {
    // Two rows by two columns with one of each fixed, so m_text needs 2 x 2 = 4 cells. m_shown
    // starts equal to m_rows because nothing is waiting to be announced.
    m_cols = 2;
    m_fixedRows = 1;
    m_fixedCols = 1;
    m_rows = 2;
    m_text.resize(4);
    m_shown = 2;
    m_colAlign.assign(2, flexAlign::General);
    m_colData.assign(2, 0);
}

// Counts the lines already announced, not rows(), since a view must not meet a row before its
// insertion signal. With 10 lines shown and 1 fixed it answers 9.
int FlexGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(0, m_shown - m_fixedRows);
}

int FlexGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(0, m_cols - m_fixedCols);
}

// Takes grid numbers, fixed ones included, and serves both data() and headerData(). A cell's own
// style wins; alignment then falls back to the column's and the colours of fixed cells to the
// shared pair. An empty answer leaves the choice to the view.
QVariant FlexGridModel::roleData(int row, int col, int role) const {
    const QString& cell = text(row, col);
    const CellStyle* look = style(row, col);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell;
    case Qt::TextAlignmentRole: {
        const int alignment = look && look->alignment >= 0 ? look->alignment : m_colAlign[col];
        return QVariant::fromValue(toQtAlignment(alignment, cell));
    }
    case Qt::BackgroundRole:
        if (look && look->back.isValid()) return look->back;
        if ((row < m_fixedRows || col < m_fixedCols) && m_fixedBack.isValid()) return m_fixedBack;
        return {};
    case Qt::ForegroundRole:
        if (look && look->fore.isValid()) return look->fore;
        if ((row < m_fixedRows || col < m_fixedCols) && m_fixedFore.isValid()) return m_fixedFore;
        return {};
    case Qt::FontRole:
        if (look && look->font) return *look->font;
        return {};
    default:
        return {};
    }
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // View index (0, 0) is the first cell that is not fixed: grid cell (1, 1) with one fixed row
    // and one fixed column.
    return roleData(index.row() + m_fixedRows, index.column() + m_fixedCols, role);
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        const int col = section + m_fixedCols;
        if (m_fixedRows == 0 || col >= m_cols) return {};
        // The view has a single header on top, so several fixed rows become one text with line
        // breaks. Alignment, colours and font come from the last fixed row alone.
        if (role == Qt::DisplayRole && m_fixedRows > 1) {
            QStringList parts;
            for (int r = 0; r < m_fixedRows; ++r)
                parts << text(r, col);
            return parts.join(u'\n');
        }
        if (role == Qt::TextAlignmentRole) {
            const CellStyle* look = style(m_fixedRows - 1, col);
            // A heading does not follow its column's alignment: it is centred vertically at the
            // left unless the cell has an alignment of its own.
            return QVariant::fromValue(
                toQtAlignment(look && look->alignment >= 0 ? look->alignment : flexAlign::LeftCenter, {}));
        }
        return roleData(m_fixedRows - 1, col, role);
    }
    const int row = section + m_fixedRows;
    if (m_fixedCols == 0 || row >= rows()) return {};
    // Several fixed columns likewise share the one left header, their texts joined by spaces.
    if (role == Qt::DisplayRole && m_fixedCols > 1) {
        QStringList parts;
        for (int c = 0; c < m_fixedCols; ++c)
            parts << text(row, c);
        return parts.join(u' ');
    }
    if (role == Qt::TextAlignmentRole) {
        const CellStyle* look = style(row, m_fixedCols - 1);
        return QVariant::fromValue(
            toQtAlignment(look && look->alignment >= 0 ? look->alignment : flexAlign::LeftCenter, {}));
    }
    return roleData(row, m_fixedCols - 1, role);
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Without ItemIsEditable the view opens no editor on a cell.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void FlexGridModel::setRows(int newRows) {
    // Lines appended earlier and edits still waiting go out first, because the insert and remove
    // signals below count from a row total that the views must already share.
    ++m_structure;
    announceHeld();
    announcePending();
    const int old = rows();
    if (newRows == old) return;
    auto resize = [&] {
        // m_lines may be shorter than the grid, so growing leaves it alone; shrinking drops what
        // the cut lines held.
        if (m_lines.size() > size_t(newRows)) m_lines.resize(size_t(newRows));
        m_rows = newRows;
        m_text.resize(size_t(newRows) * size_t(m_cols));
        m_shown = newRows;
    };
    if (newRows > old) {
        // Only the rows after the fixed ones exist for the views. Going from 2 to 5 rows with 1
        // fixed inserts view rows 1 to 3. If the change stays within the fixed rows, last is below
        // first and no signal is sent.
        const int first = std::max(old, m_fixedRows) - m_fixedRows;
        const int last = newRows - m_fixedRows - 1;
        if (last >= first) beginInsertRows({}, first, last);
        resize();
        if (last >= first) endInsertRows();
    } else {
        // The reverse case: going from 5 to 2 rows with 1 fixed removes view rows 1 to 3.
        const int first = std::max(newRows, m_fixedRows) - m_fixedRows;
        const int last = old - m_fixedRows - 1;
        if (last >= first) beginRemoveRows({}, first, last);
        resize();
        if (last >= first) endRemoveRows();
    }
}

void FlexGridModel::setCols(int newCols) {
    ++m_structure;
    announceHeld();
    announcePending();
    const int old = m_cols;
    if (newCols == old) return;
    auto resizeLines = [&] {
        // Cells are stored row after row, so another column count shifts the rows after the first.
        // From 3 to 5 columns, row 1 moves from positions 3-5 to 5-7. Columns past the new count
        // are lost and added ones start empty.
        std::vector<QString> text(size_t(m_rows) * size_t(newCols));
        const int kept = std::min(old, newCols);
        for (size_t r = 0; r < size_t(m_rows); ++r)
            std::move(m_text.begin() + long(r * size_t(old)),
                      m_text.begin() + long(r * size_t(old) + size_t(kept)),
                      text.begin() + long(r * size_t(newCols)));
        m_text = std::move(text);
        // A style list is either empty or has one entry per column, and style() indexes it on that
        // rule.
        for (Line& line : m_lines)
            if (!line.style.empty()) line.style.resize(newCols);
        m_colAlign.resize(newCols, flexAlign::General);
        m_colData.resize(newCols, 0);
        m_cols = newCols;
    };
    if (newCols > old) {
        const int first = std::max(old, m_fixedCols) - m_fixedCols;
        const int last = newCols - m_fixedCols - 1;
        if (last >= first) beginInsertColumns({}, first, last);
        resizeLines();
        if (last >= first) endInsertColumns();
    } else {
        const int first = std::max(newCols, m_fixedCols) - m_fixedCols;
        const int last = old - m_fixedCols - 1;
        if (last >= first) beginRemoveColumns({}, first, last);
        resizeLines();
        if (last >= first) endRemoveColumns();
    }
}

void FlexGridModel::setFixed(int fixedRows, int fixedCols) {
    ++m_structure;
    announceHeld();
    announcePending();
    if (fixedRows == m_fixedRows && fixedCols == m_fixedCols) return;
    // Rows or columns change sides between headings and body, which no insert or remove signal
    // describes, so the views start afresh.
    beginResetModel();
    m_fixedRows = fixedRows;
    m_fixedCols = fixedCols;
    endResetModel();
}

void FlexGridModel::cellChanged(int row, int col) {
    // A line not announced yet is read whole when its insertion is.
    if (row >= m_shown) return;
    // Inside a batch one flag is enough, as endBatch() then announces the whole grid.
    if (m_batch > 0) {
        m_dirty = true;
        return;
    }
    const bool fixedRow = row < m_fixedRows;
    const bool fixedCol = col < m_fixedCols;
    // A fixed cell is header data to the views and needs a different signal. Body cells go into a
    // row span and a column span, which are later announced together as one rectangle.
    if (fixedRow && !fixedCol) {
        m_pendingTop.add(col - m_fixedCols);
    } else if (fixedCol && !fixedRow) {
        m_pendingLeft.add(row - m_fixedRows);
    } else if (!fixedRow && !fixedCol) {
        m_pendingRows.add(row - m_fixedRows);
        m_pendingCols.add(col - m_fixedCols);
    } else {
        return;
    }
    queueAnnouncement();
}

// A loop writing thousands of cells or lines would otherwise pay the views' work for each one;
// they paint in the event loop anyway, so one announcement a turn shows the same.
void FlexGridModel::queueAnnouncement() {
    // One queued call serves the edits that follow until it runs. In a batch, endBatch() does the
    // announcing.
    if (m_batch > 0 || m_announceQueued) return;
    m_announceQueued = true;
    QMetaObject::invokeMethod(this, &FlexGridModel::announcePending, Qt::QueuedConnection);
}

// Tells the views about appended lines as a single insertion: with 3 lines shown, 1 fixed and 6 in
// all, view rows 2 to 4 are inserted. It works even inside a batch, because callers need valid
// view rows at once.
void FlexGridModel::announceHeld() {
    const int total = rows();
    if (m_shown >= total) return;
    const int first = std::max(m_shown, m_fixedRows) - m_fixedRows, last = total - m_fixedRows - 1;
    if (last < first) {
        // The held lines all lie among the fixed rows, which the views do not count.
        m_shown = total;
        return;
    }
    beginInsertRows({}, first, last);
    // Must change between begin and end, as rowCount() is computed from it.
    m_shown = total;
    endInsertRows();
}

void FlexGridModel::announcePending() {
    // Cleared first, so that an edit made by a receiver of the signals below can queue another
    // call.
    m_announceQueued = false;
    if (m_batch > 0) return; // the batch's end announces it
    announceHeld();
    // The spans are emptied before the signals go out, so an edit made by a receiver starts new
    // ones instead of being wiped.
    const Span rowsSpan = std::exchange(m_pendingRows, {}), colsSpan = std::exchange(m_pendingCols, {});
    const Span top = std::exchange(m_pendingTop, {}), left = std::exchange(m_pendingLeft, {});
    // Lines or columns removed since: only what is still there is announced.
    const int lastRow = rowCount() - 1, lastCol = columnCount() - 1;
    if (!rowsSpan.empty() && rowsSpan.first <= lastRow && colsSpan.first <= lastCol)
        emit dataChanged(index(rowsSpan.first, colsSpan.first),
                         index(std::min(rowsSpan.last, lastRow), std::min(colsSpan.last, lastCol)));
    if (!top.empty() && top.first <= lastCol)
        emit headerDataChanged(Qt::Horizontal, top.first, std::min(top.last, lastCol));
    if (!left.empty() && left.first <= lastRow)
        emit headerDataChanged(Qt::Vertical, left.first, std::min(left.last, lastRow));
}

// Adds counters that only go up: the structure count and the text edits in the first cols columns.
// The same value twice for the same cols means those texts did not change. Colour, font and
// alignment changes are not counted.
quint64 FlexGridModel::revision(int cols) const {
    quint64 r = m_structure;
    for (int c = 0; c < cols && c < int(m_colEdits.size()); ++c)
        r += m_colEdits[size_t(c)];
    return r;
}

void FlexGridModel::setText(int row, int col, const QString& text) {
    QString& cell = m_text[cellAt(row, col)];
    // An equal text is no change: it raises no counter and causes no announcement.
    if (cell == text) return;
    cell = text;
    // The counters grow on demand; a column without one has had no edits, and revision() stops at
    // the end of the list.
    if (size_t(col) >= m_colEdits.size()) m_colEdits.resize(size_t(col) + 1);
    ++m_colEdits[size_t(col)];
    cellChanged(row, col);
}

// Expects at between 0 and rows(), which AddItem checks. Appending is the cheap path: the line is
// stored at once, but the views hear of it later, together with others.
void FlexGridModel::insertLine(int at, QStringView tabbed) {
    ++m_structure;
    const bool append = at == rows();
    if (!append) {
        // A line put in the middle shifts those after it, so what is waiting has to go out while
        // its row numbers still hold.
        announceHeld();
        announcePending();
    }
    const size_t first = size_t(at) * size_t(m_cols);
    m_text.insert(m_text.begin() + long(first), size_t(m_cols), QString());
    // Each text straight into its cell: no list of parts in between.
    int c = 0;
    for (const QStringView part : tabbed.tokenize(u'\t')) {
        // With 3 columns, a text of two parts fills two cells and leaves the third empty. Parts
        // beyond the last column are dropped.
        if (c >= m_cols) break;
        m_text[first + size_t(c++)] = part.toString();
    }
    auto insert = [&] {
        // At or past the end of m_lines there is no entry to shift, so none is made for the new
        // line.
        if (size_t(at) < m_lines.size()) m_lines.insert(m_lines.begin() + at, Line{});
        ++m_rows;
    };
    if (append) {
        insert();
        queueAnnouncement();
        return;
    }
    if (at < m_fixedRows) {
        // A line inserted among the fixed ones pushes the last of them into the body and changes
        // the headings too, hence a reset.
        beginResetModel();
        insert();
        m_shown = rows();
        endResetModel();
        return;
    }
    beginInsertRows({}, at - m_fixedRows, at - m_fixedRows);
    insert();
    m_shown = rows();
    endInsertRows();
}

// Expects an existing line, which RemoveItem checks. The line's texts, its style entry and the row
// count go together between the begin and end signals, so the views never read a half-removed
// line.
void FlexGridModel::removeLine(int at) {
    ++m_structure;
    announceHeld();
    announcePending();
    auto erase = [&] {
        if (size_t(at) < m_lines.size()) m_lines.erase(m_lines.begin() + at);
        --m_rows;
        const auto first = m_text.begin() + long(size_t(at) * size_t(m_cols));
        m_text.erase(first, first + m_cols);
        m_shown = rows();
    };
    if (at < m_fixedRows) {
        // The first body line moves up into the fixed rows here, so a single row removal would not
        // describe the change.
        beginResetModel();
        erase();
        endResetModel();
        return;
    }
    beginRemoveRows({}, at - m_fixedRows, at - m_fixedRows);
    erase();
    endRemoveRows();
}

// Empties the texts and cell styles of the whole grid, fixed cells included, but keeps its size
// and column alignments.
void FlexGridModel::clearTexts() {
    ++m_structure;
    std::fill(m_text.begin(), m_text.end(), QString());
    for (Line& line : m_lines)
        line.style.clear();
    m_dirty = true;
    // Outside a batch endBatch() is called just for its announcement: the counter is already 0 and
    // stays there.
    if (m_batch == 0) endBatch();
}

// Writes over existing cells from firstRow on, growing the grid when needed but not shrinking it:
// 4 lines at row 1 need 5 rows. A short line leaves its remaining cells as they were, and texts
// beyond the last column are ignored. Raising the structure count is enough for revision(), so the
// column counters are left alone.
void FlexGridModel::setBlock(int firstRow, const std::vector<QStringList>& lines) {
    ++m_structure;
    const int needed = firstRow + static_cast<int>(lines.size());
    if (needed > rows()) setRows(needed);
    for (size_t i = 0; i < lines.size(); ++i) {
        const QStringList& cells = lines[i];
        const size_t at = cellAt(firstRow + int(i), 0);
        const int n = std::min<int>(m_cols, cells.size());
        for (int c = 0; c < n; ++c)
            m_text[at + size_t(c)] = cells[c];
    }
    m_dirty = true;
    if (m_batch == 0) endBatch();
}

// Null means that the line has no styles, which readers take as all defaults. The pointer holds
// only until lines or style lists are next resized.
const FlexGridModel::CellStyle* FlexGridModel::style(int row, int col) const {
    if (size_t(row) >= m_lines.size()) return nullptr;
    const Line& line = m_lines[size_t(row)];
    if (line.style.empty()) return nullptr;
    return &line.style[col];
}

// Lengthens m_lines just far enough for this row. Plain reading goes through style(), which adds
// nothing.
FlexGridModel::Line& FlexGridModel::lineRef(int row) {
    if (size_t(row) >= m_lines.size()) m_lines.resize(size_t(row) + 1);
    return m_lines[size_t(row)];
}

// The first style set in a line makes entries for all its columns. Nothing is announced here, so a
// caller has to follow its change with styleChanged().
FlexGridModel::CellStyle& FlexGridModel::styleRef(int row, int col) {
    Line& line = lineRef(row);
    if (line.style.empty()) line.style.resize(m_cols);
    return line.style[col];
}

void FlexGridModel::styleChanged(int row, int col) {
    cellChanged(row, col);
}

void FlexGridModel::setColAlignment(int col, int alignment) {
    m_colAlign[col] = alignment;
    // The alignment touches a whole column, so the full announcement is used instead of the spans.
    m_dirty = true;
    if (m_batch == 0) endBatch();
}

void FlexGridModel::setFixedColors(const QColor& back, const QColor& fore) {
    m_fixedBack = back;
    m_fixedFore = fore;
    m_dirty = true;
    if (m_batch == 0) endBatch();
}

// Batches nest: only the endBatch() that brings the counter back to 0 announces.
void FlexGridModel::beginBatch() {
    ++m_batch;
}

void FlexGridModel::endBatch() {
    if (m_batch > 0) --m_batch;
    if (m_batch > 0) return;
    // Appended lines do not set m_dirty, so a batch of plain appends costs one insertion signal
    // rather than a full refresh.
    if (!m_dirty) {
        announcePending();
        return;
    }
    announceHeld();
    // The whole announcement below covers what was pending too.
    m_pendingRows = m_pendingCols = m_pendingTop = m_pendingLeft = {};
    m_dirty = false;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

// ---------------------------------------------------------------------------------------------
FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), m_model(new FlexGridModel(this)) {
    // Comes first because setting the model gives the view the selection model that syncView()
    // needs.
    setModel(m_model);
    setItemDelegate(new GridTextDelegate(this));
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false);
    QTableView::setSelectionMode(ContiguousSelection);
    setSelectionBehavior(SelectItems);
    // Scrolling by item makes the scroll bars count rows and columns, which TopRow, LeftCol and
    // their setters rely on.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerItem);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    QHeaderView* top = horizontalHeader();
    top->setSectionsClickable(false);
    top->setHighlightSections(false);
    // Qt's own minimum would otherwise widen very narrow columns.
    top->setMinimumSectionSize(0);
    top->setDefaultSectionSize(twipsToPixels(960, this));
    top->setStretchLastSection(false);
    top->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QHeaderView* left = verticalHeader();
    left->setSectionsClickable(false);
    left->setHighlightSections(false);
    left->setMinimumSectionSize(0);
    left->setDefaultSectionSize(fontMetrics().height() + 4);
    left->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    top->viewport()->installEventFilter(this);
    left->viewport()->installEventFilter(this);
    // The view's own corner shows nothing; a grid's corner cell has a text like any other title.
    m_corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (m_corner) {
        m_corner->installEventFilter(this);
        // The corner is a separate button that does not follow the model, so its repainting is
        // connected by hand.
        auto repaint = [this] { m_corner->update(); };
        connect(m_model, &QAbstractItemModel::dataChanged, m_corner, repaint);
        connect(m_model, &QAbstractItemModel::headerDataChanged, m_corner, repaint);
        connect(m_model, &QAbstractItemModel::modelReset, m_corner, repaint);
    }

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit Scroll(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit Scroll(); });

    // -1 stands for the default size and 0 for no space at all, here and in the fixed row heights.
    m_colWidthPx.assign(2, -1);
    m_fixedRowHeightPx.assign(1, -1);
    // The current cell starts at the first one that is not fixed.
    m_row = m_rowSel = 1;
    m_col = m_colSel = 1;
    applyHeaders();
    syncView();
}

void FlexGrid::checkCell(int row, int col) const {
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        throw platform::VbError(kSubscript, QStringLiteral("Subíndice fuera del intervalo"), objectName());
}

QString FlexGrid::TextMatrix(int row, int col) const {
    checkCell(row, col);
    return m_model->text(row, col);
}

quint64 FlexGrid::Revision(int cols) const {
    return m_model->revision(cols);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
    checkCell(row, col);
    m_model->setText(row, col, text);
}

QString FlexGrid::TextArray(int index) const {
    // Without columns the division below is impossible, so a cell that cannot exist is checked to
    // raise the usual error.
    if (Cols() == 0) checkCell(-1, -1);
    // Cells are counted along the rows: with 3 columns, index 7 is row 2, column 1. A negative
    // index gives a negative row or column and is refused.
    return TextMatrix(index / Cols(), index % Cols());
}

void FlexGrid::setTextArray(int index, const QString& text) {
    if (Cols() == 0) checkCell(-1, -1);
    setTextMatrix(index / Cols(), index % Cols(), text);
}

void FlexGrid::setRows(int rows) {
    if (rows < FixedRows())
        throw platform::VbError(kInvalidRow, QStringLiteral("Valor de fila no válido"), objectName());
    // Removing rows can make the view choose another current index. The flag keeps
    // currentChanged() from taking that for a user's move and raising cell events.
    m_syncing = true;
    m_model->setRows(rows);
    m_syncing = false;
    // Pulls the current cell back into the grid: going from 10 rows to 4, row 7 becomes 3. The
    // upper limit stays at 0 or more, so clamp has a valid range even without rows.
    m_row = std::clamp(m_row, 0, std::max(0, rows - 1));
    m_rowSel = std::clamp(m_rowSel, 0, std::max(0, rows - 1));
    syncView();
}

void FlexGrid::setCols(int cols) {
    if (cols < FixedCols())
        throw platform::VbError(kInvalidCol, QStringLiteral("Valor de columna no válido"), objectName());
    const int old = Cols();
    m_syncing = true;
    m_model->setCols(cols);
    m_syncing = false;
    // Added columns get the default width, and the loop that follows runs only when the grid has
    // grown.
    m_colWidthPx.resize(cols, -1);
    for (int c = old; c < cols; ++c)
        applyColumnWidth(c);
    m_col = std::clamp(m_col, 0, std::max(0, cols - 1));
    m_colSel = std::clamp(m_colSel, 0, std::max(0, cols - 1));
    syncView();
}

void FlexGrid::setFixedRows(int fixedRows) {
    if (fixedRows < 0 || fixedRows > Rows())
        throw platform::VbError(kInvalidRow, QStringLiteral("Valor de fila no válido"), objectName());
    m_syncing = true;
    m_model->setFixed(fixedRows, FixedCols());
    m_syncing = false;
    m_fixedRowHeightPx.resize(fixedRows, -1);
    // A current cell that has just become fixed moves to the first row after the fixed ones, if
    // there is one. No cell events are raised for it.
    if (m_row < fixedRows && fixedRows < Rows()) m_row = m_rowSel = fixedRows;
    applyHeaders();
    for (int c = FixedCols(); c < Cols(); ++c)
        applyColumnWidth(c);
    syncView();
}

void FlexGrid::setFixedCols(int fixedCols) {
    if (fixedCols < 0 || fixedCols > Cols())
        throw platform::VbError(kInvalidCol, QStringLiteral("Valor de columna no válido"), objectName());
    m_syncing = true;
    m_model->setFixed(FixedRows(), fixedCols);
    m_syncing = false;
    if (m_col < fixedCols && fixedCols < Cols()) m_col = m_colSel = fixedCols;
    applyHeaders();
    // View section 0 now stands for another column, so the widths, kept by grid column, are dealt
    // out again: with 2 fixed columns, column 2 is section 0.
    for (int c = fixedCols; c < Cols(); ++c)
        applyColumnWidth(c);
    syncView();
}

// Row and Col still hold the old cell while LeaveCell handlers run, and already the new one for
// EnterCell and RowColChange. Staying in the same cell only collapses the selection and raises
// none of the three.
void FlexGrid::moveCurrent(int row, int col) {
    if (row == m_row && col == m_col) {
        m_rowSel = row;
        m_colSel = col;
        syncView();
        return;
    }
    emit LeaveCell();
    m_row = m_rowSel = row;
    m_col = m_colSel = col;
    syncView();
    emit EnterCell();
    emit RowColChange();
}

void FlexGrid::setRow(int row) {
    if (row < 0 || row >= Rows())
        throw platform::VbError(kInvalidRow, QStringLiteral("Valor de fila no válido"), objectName());
    moveCurrent(row, m_col);
}

void FlexGrid::setCol(int col) {
    if (col < 0 || col >= Cols())
        throw platform::VbError(kInvalidCol, QStringLiteral("Valor de columna no válido"), objectName());
    moveCurrent(m_row, col);
}

// Moves just the far end of the selection. SelChange is not raised, because syncView() silences
// the view's callbacks.
void FlexGrid::setRowSel(int row) {
    if (row < 0 || row >= Rows())
        throw platform::VbError(kInvalidRow, QStringLiteral("Valor de fila no válido"), objectName());
    m_rowSel = row;
    syncView();
}

void FlexGrid::setColSel(int col) {
    if (col < 0 || col >= Cols())
        throw platform::VbError(kInvalidCol, QStringLiteral("Valor de columna no válido"), objectName());
    m_colSel = col;
    syncView();
}

// Puts the view's current index and selection where Row/Col/RowSel/ColSel say, quietly and
// without scrolling: the old control never scrolled on its own when code moved the cell.
void FlexGrid::syncView() {
    QItemSelectionModel* selection = selectionModel();
    if (!selection) return;
    // Nothing shows while Redraw is off: a loop of AddItem would move the selection once a line.
    if (!m_redraw || m_viewHeld) {
        // The request is remembered, and setRedraw() or holdView() repeats it when the hold ends.
        m_syncPending = true;
        return;
    }
    m_syncPending = false;
    m_syncing = true;
    // Held lines have no view index yet, and the current cell may be in one of them.
    m_model->announceHeld();
    const int fr = FixedRows(), fc = FixedCols();
    const bool scroll = hasAutoScroll();
    setAutoScroll(false);
    const bool rowInData = m_row >= fr && m_row < Rows() && Cols() > fc;
    const bool colInData = m_col >= fc && m_col < Cols() && Rows() > fr;
    // Row and RowSel may be in either order, and fixed rows are cut off because the view cannot
    // select them. With 1 fixed row, Row 5 and RowSel 2 give r1 = 2 and r2 = 5, which are view
    // rows 1 to 4.
    int r1 = std::max(fr, std::min(m_row, m_rowSel)), r2 = std::max(m_row, m_rowSel);
    int c1 = std::max(fc, std::min(m_col, m_colSel)), c2 = std::max(m_col, m_colSel);
    bool show = rowInData && colInData;
    // When selecting by rows, a current cell in a fixed column still selects its whole row; by
    // columns, the same holds for a cell in a fixed row.
    if (m_selectionMode == 1 && rowInData) {
        c1 = fc;
        c2 = Cols() - 1;
        show = true;
    } else if (m_selectionMode == 2 && colInData) {
        r1 = fr;
        r2 = Rows() - 1;
        show = true;
    }
    if (show) {
        const QModelIndex current = m_model->index(std::max(m_row, fr) - fr, std::max(m_col, fc) - fc);
        // NoUpdate moves the current index without touching the selection, which the next call
        // replaces in one step.
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        selection->select(QItemSelection(m_model->index(r1 - fr, c1 - fc), m_model->index(r2 - fr, c2 - fc)),
                          QItemSelectionModel::ClearAndSelect);
    } else {
        // The current cell has no index in the view, so the view is left with neither a selection
        // nor a current index.
        selection->clear();
    }
    setAutoScroll(scroll);
    m_syncing = false;
}

int FlexGrid::TopRow() const {
    // A scroll bar value of 4 with 1 fixed row gives row 5.
    return verticalScrollBar()->value() + FixedRows();
}

void FlexGrid::setTopRow(int row) {
    if (row < 0 || row >= Rows())
        throw platform::VbError(kInvalidRow, QStringLiteral("Valor de fila no válido"), objectName());
    // The scroll bar would cut the value off at its old maximum, so the held lines are announced
    // and the geometry updated to bring its range up to date first.
    m_model->announceHeld();
    updateGeometries();
    verticalScrollBar()->setValue(std::max(0, row - FixedRows()));
}

int FlexGrid::LeftCol() const {
    return horizontalScrollBar()->value() + FixedCols();
}

void FlexGrid::setLeftCol(int col) {
    if (col < 0 || col >= Cols())
        throw platform::VbError(kInvalidCol, QStringLiteral("Valor de columna no válido"), objectName());
    updateGeometries();
    horizontalScrollBar()->setValue(std::max(0, col - FixedCols()));
}

// A negative index appends, as does one equal to Rows(). Tabs in the text separate the cells.
void FlexGrid::AddItem(const QString& item, int index) {
    if (index < 0) index = Rows();
    if (index > Rows())
        throw platform::VbError(kSubscript, QStringLiteral("Subíndice fuera del intervalo"), objectName());
    const bool append = index == Rows();
    m_syncing = true;
    m_model->insertLine(index, item);
    m_syncing = false;
    // A line added at the end moves neither the current cell nor the selection, unless the
    // selection is a whole column; the views hear of the new lines together.
    if (!append || m_selectionMode == 2) syncView();
}

void FlexGrid::RemoveItem(int index) {
    if (index < 0 || index >= Rows())
        throw platform::VbError(kSubscript, QStringLiteral("Subíndice fuera del intervalo"), objectName());
    // The last line after the fixed ones has to stay; removing a fixed line is not held to this
    // limit.
    if (index >= FixedRows() && Rows() - FixedRows() <= 1)
        throw platform::VbError(kLastRow, QStringLiteral("No se puede quitar la última fila no fija"),
                                objectName());
    m_syncing = true;
    m_model->removeLine(index);
    m_syncing = false;
    m_row = std::min(m_row, Rows() - 1);
    m_rowSel = std::min(m_rowSel, Rows() - 1);
    syncView();
}

// Cell styles go with the texts, while the size, the current cell and the column widths stay.
void FlexGrid::Clear() {
    m_model->clearTexts();
}

// firstRow may equal Rows(), which appends the block. The grid does not get smaller here, so Row
// and Col need no correction.
void FlexGrid::setData(int firstRow, const std::vector<QStringList>& lines) {
    if (firstRow < 0 || firstRow > Rows())
        throw platform::VbError(kInvalidRow, QStringLiteral("Valor de fila no válido"), objectName());
    m_syncing = true;
    m_model->setBlock(firstRow, lines);
    m_syncing = false;
    syncView();
}

// The view has one header on each side, so the top one is as high as the fixed rows together and
// the left one as wide as the fixed columns together. Two fixed rows, one at a default of 20
// pixels and one set to 30, make a header 50 high. A sum of 0 hides the header instead.
void FlexGrid::applyHeaders() {
    const int fr = FixedRows(), fc = FixedCols();
    const int rowPx = verticalHeader()->defaultSectionSize();
    int height = 0;
    for (int r = 0; r < fr; ++r)
        height += m_fixedRowHeightPx[r] < 0 ? rowPx : m_fixedRowHeightPx[r];
    horizontalHeader()->setVisible(fr > 0 && height > 0);
    if (height > 0) horizontalHeader()->setFixedHeight(height);
    int width = 0;
    for (int c = 0; c < fc; ++c)
        width += m_colWidthPx[c] < 0 ? horizontalHeader()->defaultSectionSize() : m_colWidthPx[c];
    verticalHeader()->setVisible(fc > 0 && width > 0);
    if (width > 0) verticalHeader()->setFixedWidth(width);
}

void FlexGrid::applyColumnWidth(int col) {
    // A fixed column is no section of the view; it only adds to the width of the left header.
    if (col < FixedCols()) {
        applyHeaders();
        return;
    }
    const int section = col - FixedCols();
    const int px = m_colWidthPx[col];
    // Width 0 hides the column, and any other value brings it back before sizing it.
    setColumnHidden(section, px == 0);
    if (px != 0) setColumnWidth(section, px < 0 ? horizontalHeader()->defaultSectionSize() : px);
}

int FlexGrid::ColWidth(int col) const {
    if (col < 0 || col >= Cols())
        throw platform::VbError(kInvalidCol, QStringLiteral("Valor de columna no válido"), objectName());
    const int px = m_colWidthPx[col];
    if (px == 0) return 0;
    // Body columns are read from the view, so a width changed there is reported too. A fixed
    // column has only its stored width.
    if (col >= FixedCols()) return pixelsToTwips(columnWidth(col - FixedCols()), this);
    return pixelsToTwips(px < 0 ? horizontalHeader()->defaultSectionSize() : px, this);
}

// Column -1 stands for all columns, and a negative width for the default one.
void FlexGrid::setColWidth(int col, int twips) {
    if (col == -1) {
        for (int c = 0; c < Cols(); ++c)
            setColWidth(c, twips);
        return;
    }
    if (col < 0 || col >= Cols())
        throw platform::VbError(kInvalidCol, QStringLiteral("Valor de columna no válido"), objectName());
    m_colWidthPx[col] = twips < 0 ? -1 : twipsToPixels(twips, this);
    applyColumnWidth(col);
}

int FlexGrid::RowHeight(int row) const {
    if (row < 0 || row >= Rows())
        throw platform::VbError(kInvalidRow, QStringLiteral("Valor de fila no válido"), objectName());
    if (row < FixedRows()) {
        const int px = m_fixedRowHeightPx[row];
        return pixelsToTwips(px < 0 ? verticalHeader()->defaultSectionSize() : px, this);
    }
    // The view has no height for a line it has not been told about.
    m_model->announceHeld();
    return pixelsToTwips(rowHeight(row - FixedRows()), this);
}

void FlexGrid::setRowHeight(int row, int twips) {
    if (row == -1) {
        verticalHeader()->setDefaultSectionSize(twipsToPixels(twips, this));
        // Heights set for single fixed rows give way to the new default.
        std::fill(m_fixedRowHeightPx.begin(), m_fixedRowHeightPx.end(), -1);
        applyHeaders();
        return;
    }
    if (row < 0 || row >= Rows())
        throw platform::VbError(kInvalidRow, QStringLiteral("Valor de fila no válido"), objectName());
    const int px = twips < 0 ? -1 : twipsToPixels(twips, this);
    if (row < FixedRows()) {
        m_fixedRowHeightPx[row] = px;
        applyHeaders();
        return;
    }
    m_model->announceHeld();
    const int section = row - FixedRows();
    // As with columns, height 0 hides the row and any other height shows it again.
    setRowHidden(section, px == 0);
    if (px != 0) QTableView::setRowHeight(section, px < 0 ? verticalHeader()->defaultSectionSize() : px);
}

int FlexGrid::ColAlignment(int col) const {
    if (col < 0 || col >= Cols())
        throw platform::VbError(kInvalidCol, QStringLiteral("Valor de columna no válido"), objectName());
    return m_model->colAlignment(col);
}

void FlexGrid::setColAlignment(int col, int alignment) {
    if (col == -1) {
        for (int c = 0; c < Cols(); ++c)
            setColAlignment(c, alignment);
        return;
    }
    if (col < 0 || col >= Cols())
        throw platform::VbError(kInvalidCol, QStringLiteral("Valor de columna no válido"), objectName());
    m_model->setColAlignment(col, alignment);
}

long FlexGrid::RowData(int row) const {
    checkCell(row, 0);
    // as_const picks the read-only overload; the other one returns the reference that setRowData()
    // writes through.
    return std::as_const(*m_model).lineData(row);
}

void FlexGrid::setRowData(int row, long value) {
    checkCell(row, 0);
    // The model's data roles do not include this value, so no announcement follows.
    m_model->lineData(row) = value;
}

long FlexGrid::ColData(int col) const {
    checkCell(0, col);
    return m_model->colData(col);
}

void FlexGrid::setColData(int col, long value) {
    checkCell(0, col);
    m_model->colData(col) = value;
}

QColor FlexGrid::cellBackColor(int row, int col) const {
    checkCell(row, col);
    const auto* look = m_model->style(row, col);
    if (look && look->back.isValid()) return look->back;
    // A cell without a colour of its own reports the palette's: the button colour for fixed cells,
    // the base colour for the rest.
    return palette().color(row < FixedRows() || col < FixedCols() ? QPalette::Button : QPalette::Base);
}

void FlexGrid::setCellBackColor(int row, int col, const QColor& color) {
    checkCell(row, col);
    // The style is written before the announcement. The change joins the waiting spans, so
    // colouring many cells in a loop costs the views one signal.
    m_model->styleRef(row, col).back = color;
    m_model->styleChanged(row, col);
}

QColor FlexGrid::cellForeColor(int row, int col) const {
    checkCell(row, col);
    const auto* look = m_model->style(row, col);
    if (look && look->fore.isValid()) return look->fore;
    return palette().color(row < FixedRows() || col < FixedCols() ? QPalette::ButtonText : QPalette::Text);
}

void FlexGrid::setCellForeColor(int row, int col, const QColor& color) {
    checkCell(row, col);
    m_model->styleRef(row, col).fore = color;
    m_model->styleChanged(row, col);
}

QFont FlexGrid::cellFont(int row, int col) const {
    checkCell(row, col);
    const auto* look = m_model->style(row, col);
    return look && look->font ? *look->font : font();
}

void FlexGrid::setCellFont(int row, int col, const QFont& cellFont) {
    checkCell(row, col);
    m_model->styleRef(row, col).font = cellFont;
    m_model->styleChanged(row, col);
}

void FlexGrid::setCellFontBold(int row, int col, bool bold) {
    // Starting from the font in force keeps its family and size. The result then belongs to the
    // cell, which no longer follows the grid's font.
    QFont f = cellFont(row, col);
    f.setBold(bold);
    setCellFont(row, col, f);
}

int FlexGrid::cellAlignment(int row, int col) const {
    checkCell(row, col);
    const auto* look = m_model->style(row, col);
    // A negative value means that the cell has no alignment set, and the column's code is
    // returned.
    return look && look->alignment >= 0 ? look->alignment : m_model->colAlignment(col);
}

void FlexGrid::setCellAlignment(int row, int col, int alignment) {
    checkCell(row, col);
    m_model->styleRef(row, col).alignment = alignment;
    m_model->styleChanged(row, col);
}

// Decides which cells the setters without row and column act on: just the current cell, or the
// whole selection when the fill style is 1. Row 4, RowSel 2, Col 1 and ColSel 3 then cover rows 2
// to 4 and columns 1 to 3, nine cells. Fixed cells inside that range are included, unlike in
// syncView().
template <typename F> void FlexGrid::forEachTarget(F&& apply) {
    if (m_fillStyle != 1) {
        apply(m_row, m_col);
        return;
    }
    const int r1 = std::min(m_row, m_rowSel), r2 = std::max(m_row, m_rowSel);
    const int c1 = std::min(m_col, m_colSel), c2 = std::max(m_col, m_colSel);
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            apply(r, c);
}

void FlexGrid::setCellBackColor(const QColor& color) {
    forEachTarget([&](int r, int c) { setCellBackColor(r, c, color); });
}
void FlexGrid::setCellForeColor(const QColor& color) {
    forEachTarget([&](int r, int c) { setCellForeColor(r, c, color); });
}
void FlexGrid::setCellFontBold(bool bold) {
    forEachTarget([&](int r, int c) { setCellFontBold(r, c, bold); });
}
void FlexGrid::setCellFont(const QFont& font) {
    forEachTarget([&](int r, int c) { setCellFont(r, c, font); });
}
void FlexGrid::setCellAlignment(int alignment) {
    forEachTarget([&](int r, int c) { setCellAlignment(r, c, alignment); });
}

// Gives pixels relative to the grid widget, not to its viewport, which is why the viewport's
// origin is added for body cells. A cell scrolled out of sight still gets a rectangle, possibly at
// negative coordinates, and a hidden row or column gives a size of 0.
QRect FlexGrid::cellRect(int row, int col) const {
    checkCell(row, col);
    m_model->announceHeld();
    const int fr = FixedRows(), fc = FixedCols();
    const QPoint origin = viewport()->geometry().topLeft();
    int x, width, y, height;
    if (col >= fc) {
        x = origin.x() + columnViewportPosition(col - fc);
        width = isColumnHidden(col - fc) ? 0 : columnWidth(col - fc);
    } else {
        // Fixed columns share one header widget, so their positions are added up from the stored
        // widths: after columns of 100 and 64 pixels, column 2 starts 164 from the header's left
        // edge.
        auto fixedWidth = [&](int c) {
            return m_colWidthPx[c] < 0 ? horizontalHeader()->defaultSectionSize() : m_colWidthPx[c];
        };
        x = verticalHeader()->geometry().left();
        for (int c = 0; c < col; ++c)
            x += fixedWidth(c);
        width = fixedWidth(col);
    }
    if (row >= fr) {
        y = origin.y() + rowViewportPosition(row - fr);
        height = isRowHidden(row - fr) ? 0 : rowHeight(row - fr);
    } else {
        y = horizontalHeader()->geometry().top();
        // Fixed rows work the same way, stacked down the top header with the default height
        // standing in for -1.
        const int rowPx = verticalHeader()->defaultSectionSize();
        for (int r = 0; r < row; ++r)
            y += m_fixedRowHeightPx[r] < 0 ? rowPx : m_fixedRowHeightPx[r];
        height = m_fixedRowHeightPx[row] < 0 ? rowPx : m_fixedRowHeightPx[row];
    }
    return {x, y, width, height};
}

// This and the next three getters measure the current cell, in twips; the positions count from the
// grid's top left corner.
int FlexGrid::CellLeft() const {
    return pixelsToTwips(cellRect(m_row, m_col).x(), this);
}
int FlexGrid::CellTop() const {
    return pixelsToTwips(cellRect(m_row, m_col).y(), this);
}
int FlexGrid::CellWidth() const {
    return pixelsToTwips(cellRect(m_row, m_col).width(), this);
}
int FlexGrid::CellHeight() const {
    return pixelsToTwips(cellRect(m_row, m_col).height(), this);
}

bool FlexGrid::RowIsVisible(int row) const {
    // The column does not matter for a row's height, so the first body column is taken, or the
    // last column when all are fixed.
    const QRect cell = cellRect(row, std::min(FixedCols(), Cols() - 1));
    const QRect area = row < FixedRows() ? horizontalHeader()->geometry() : viewport()->geometry();
    // The top edge has to be in view: a row cut off at the bottom counts as visible, one cut off
    // at the top does not.
    return cell.height() > 0 && cell.top() >= area.top() && cell.top() < area.bottom();
}

bool FlexGrid::ColIsVisible(int col) const {
    const QRect cell = cellRect(std::min(FixedRows(), Rows() - 1), col);
    const QRect area = col < FixedCols() ? verticalHeader()->geometry() : viewport()->geometry();
    // As for rows, the left edge decides, and a hidden column has no width and so is not visible.
    return cell.width() > 0 && cell.left() >= area.left() && cell.left() < area.right();
}

QColor FlexGrid::BackColor() const {
    return palette().color(QPalette::Base);
}

void FlexGrid::setBackColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
    // A selection that is not to show is painted in the Base and Text colours, so it must be
    // worked out again when they change.
    applySelectionColors();
}

QColor FlexGrid::ForeColor() const {
    return palette().color(QPalette::Text);
}

void FlexGrid::setForeColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
    applySelectionColors();
}

void FlexGrid::setBackColorFixed(const QColor& color) {
    m_backFixed = color;
    // The model takes the two fixed colours as a pair, so the other one is passed along unchanged.
    m_model->setFixedColors(m_backFixed, m_foreFixed);
}

void FlexGrid::setForeColorFixed(const QColor& color) {
    m_foreFixed = color;
    m_model->setFixedColors(m_backFixed, m_foreFixed);
}

QColor FlexGrid::BackColorSel() const {
    return palette().color(QPalette::Highlight);
}

void FlexGrid::setBackColorSel(const QColor& color) {
    m_backSel = color;
    applySelectionColors();
}

QColor FlexGrid::ForeColorSel() const {
    return palette().color(QPalette::HighlightedText);
}

void FlexGrid::setForeColorSel(const QColor& color) {
    m_foreSel = color;
    applySelectionColors();
}

QColor FlexGrid::GridColor() const {
    return palette().color(QPalette::Mid);
}

// The table view draws its lines in the palette's Mid colour.
void FlexGrid::setGridColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Mid, color);
    setPalette(p);
}

void FlexGrid::setSelectionMode(int mode) {
    m_selectionMode = mode;
    setSelectionBehavior(mode == 1 ? SelectRows : mode == 2 ? SelectColumns : SelectItems);
    syncView();
}

void FlexGrid::setHighLight(int highLight) {
    m_highLight = highLight;
    applySelectionColors();
}

// Defaults come from the application's palette rather than the grid's own: after a call with
// HighLight 0 the grid's Highlight already holds the background colour, and the real one could not
// be recovered from it.
void FlexGrid::applySelectionColors() {
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        QColor back =
            m_backSel.isValid() ? m_backSel : QApplication::palette().color(group, QPalette::Highlight);
        QColor fore =
            m_foreSel.isValid() ? m_foreSel : QApplication::palette().color(group, QPalette::HighlightedText);
        // HighLight 0 never shows the selection; 2 only while the grid has the focus.
        if (m_highLight == 0 || (m_highLight == 2 && group == QPalette::Inactive)) {
            back = p.color(group, QPalette::Base);
            fore = p.color(group, QPalette::Text);
        }
        p.setColor(group, QPalette::Highlight, back);
        p.setColor(group, QPalette::HighlightedText, fore);
    }
    setPalette(p);
}

void FlexGrid::setRowHeightMin(int twips) {
    m_rowHeightMinTwips = twips;
    const int px = twipsToPixels(twips, this);
    verticalHeader()->setMinimumSectionSize(px);
    // Raises the default height when it is under the new minimum but leaves a larger one alone.
    // The fixed rows may use that default, so the headers are measured again afterwards.
    if (verticalHeader()->defaultSectionSize() < px) verticalHeader()->setDefaultSectionSize(px);
    applyHeaders();
}

void FlexGrid::setRedraw(bool redraw) {
    // Ignoring a repeated value keeps beginBatch() and endBatch() paired.
    if (redraw == m_redraw) return;
    m_redraw = redraw;
    if (!redraw) {
        m_model->beginBatch();
        setUpdatesEnabled(false);
        return;
    }
    // The order matters: the model announces its changes, the selection is then placed on rows the
    // view knows, and painting is allowed again last.
    m_model->endBatch();
    if (m_syncPending) syncView();
    setUpdatesEnabled(true);
    viewport()->update();
}

// A second hold on syncView(), independent of Redraw, that leaves painting alone. If Redraw is
// still off when this hold ends, the request stays pending until that is lifted too.
void FlexGrid::holdView(bool hold) {
    if (hold == m_viewHeld) return;
    m_viewHeld = hold;
    if (!hold && m_syncPending) syncView();
}

void FlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Moves caused by syncView() or by a change of the model's size arrive with m_syncing set and
    // stop here; the rest, such as keys and clicks, go on to update Row and Col.
    if (m_syncing || !current.isValid()) return;
    const int row = current.row() + FixedRows(), col = current.column() + FixedCols();
    if (row == m_row && col == m_col) return;
    // The view has already moved, but Row and Col change only after LeaveCell, so handlers see the
    // same order as in moveCurrent().
    emit LeaveCell();
    m_row = m_rowSel = row;
    m_col = m_colSel = col;
    emit EnterCell();
    emit RowColChange();
}

void FlexGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    if (m_syncing || !selectionModel()) return;
    const QItemSelection all = selectionModel()->selection();
    if (all.isEmpty()) return;
    // The view can report several ranges; the grid keeps a single rectangle, the smallest that
    // holds them all.
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    for (const QItemSelectionRange& range : all) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
        left = std::min(left, range.left());
        right = std::max(right, range.right());
    }
    const int fr = FixedRows(), fc = FixedCols();
    // RowSel is the edge opposite the current row. With 1 fixed row and Row 3, view rows 2 to 5
    // give RowSel 6, because 3 - 1 is the top edge; view rows 0 to 2 give RowSel 1.
    m_rowSel = (m_row - fr == top) ? bottom + fr : top + fr;
    m_colSel = (m_col - fc == left) ? right + fc : left + fc;
    emit SelChange();
}

void FlexGrid::keyPressEvent(QKeyEvent* event) {
    int code = keyCode(event);
    const int shift = shiftState(event->modifiers());
    if (code != 0) emit KeyDown(code, shift);
    // A code of 0 at this point keeps the key from stretching the selection, and further down from
    // moving the cell.
    const bool extend = (event->modifiers() & Qt::ShiftModifier) && m_selectionMode == 0 && code != 0;
    if (extend && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                   event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // Shift with an arrow stretches the selection; the current cell stays, as it did.
        const int dr = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
        const int dc = event->key() == Qt::Key_Right ? 1 : event->key() == Qt::Key_Left ? -1 : 0;
        // The far end stops at the first row after the fixed ones and at the last row, so the
        // arrows cannot take it into the headings.
        m_rowSel = std::clamp(m_rowSel + dr, FixedRows(), Rows() - 1);
        m_colSel = std::clamp(m_colSel + dc, FixedCols(), Cols() - 1);
        syncView();
        emit SelChange();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Only keys that move the cell reach the table view, and the move comes back through
        // currentChanged(). Letters are kept from it, since it would use them to search for a
        // matching item.
        if (code != 0) QTableView::keyPressEvent(event);
        break;
    default:
        break;
    }
    int ascii = keyAscii(event);
    if (ascii != 0) emit KeyPress(ascii);
    // Esc stays for the window (its cancel button); every other key belongs to the grid.
    event->setAccepted(event->key() != Qt::Key_Escape);
}

void FlexGrid::keyReleaseEvent(QKeyEvent* event) {
    int code = keyCode(event);
    if (code != 0) emit KeyUp(code, shiftState(event->modifiers()));
    event->accept();
}

// Past the last row or column the view answers -1, and the last one is taken instead: with 10
// rows, a point in the empty area below them gives row 9.
void FlexGrid::trackMouse(const QPoint& viewportPos) {
    const int row = rowAt(viewportPos.y()), col = columnAt(viewportPos.x());
    m_mouseRow = row < 0 ? Rows() - 1 : row + FixedRows();
    m_mouseCol = col < 0 ? Cols() - 1 : col + FixedCols();
}

void FlexGrid::mousePressEvent(QMouseEvent* event) {
    // Stored before the table view handles the press, as that can raise EnterCell and
    // RowColChange, whose handlers may want the cell under the mouse.
    trackMouse(event->position().toPoint());
    QTableView::mousePressEvent(event);
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    emit MouseDown(mouseButton(event->buttons()), shiftState(event->modifiers()), pixelsToTwips(at.x(), this),
                   pixelsToTwips(at.y(), this));
}

// Dragging stretches the selection from the current cell, which stays where the press put it.
void FlexGrid::mouseMoveEvent(QMouseEvent* event) {
    // Selecting by whole rows or columns is left to the table view, as are moves without the left
    // button.
    if (!(event->buttons() & Qt::LeftButton) || m_selectionMode != 0) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos.y()), col = columnAt(pos.x());
    if (row < 0 || col < 0) return;
    const int rowSel = row + FixedRows(), colSel = col + FixedCols();
    // Moving within the same cell raises no further SelChange.
    if (rowSel == m_rowSel && colSel == m_colSel) return;
    // The base handler is not called on this path, as it would move the current index along with
    // the mouse.
    m_rowSel = rowSel;
    m_colSel = colSel;
    syncView();
    emit SelChange();
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    // On release the button has already left buttons(), so button() is asked, unlike in the press.
    emit MouseUp(mouseButton(event->button()), shiftState(event->modifiers()), pixelsToTwips(at.x(), this),
                 pixelsToTwips(at.y(), this));
    if (event->button() == Qt::LeftButton) emit Click();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    trackMouse(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    emit DblClick();
}

void FlexGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    emit GotFocus();
}

void FlexGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    emit LostFocus();
}

// Clicks on the fixed row and column arrive through the header views.
bool FlexGrid::paintCorner(QWidget* corner) {
    const int fr = FixedRows(), fc = FixedCols();
    // Without a fixed row or a fixed column there is no corner cell, and false lets the button
    // paint itself.
    if (fr == 0 || fc == 0) return false;
    QStyleOptionHeader opt;
    // The corner button is a disabled control; its heading reads as the grid's other headings.
    opt.initFrom(horizontalHeader());
    opt.rect = corner->rect();
    opt.position = QStyleOptionHeader::OnlyOneSection;
    opt.text = m_model->text(fr - 1, fc - 1);
    opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QPainter painter(corner);
    corner->style()->drawControl(QStyle::CE_Header, &opt, &painter, corner);
    // True makes the filter swallow the paint event, so the button does not paint over the
    // heading.
    return true;
}

// Header views are separate widgets, so the grid's own mouse handlers do not see clicks on the
// headings. This filter reports them through the same signals, in twips from the grid's corner.
bool FlexGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_corner) return event->type() == QEvent::Paint && paintCorner(m_corner);
    const bool top = watched == horizontalHeader()->viewport();
    const bool left = watched == verticalHeader()->viewport();
    if (!top && !left) return QTableView::eventFilter(watched, event);
    const auto type = event->type();
    // The cast to QMouseEvent below is valid only for the types let through here.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    if (top) {
        const int section = horizontalHeader()->logicalIndexAt(pos);
        m_mouseRow = 0;
        // Past the last section the last column is taken, as in trackMouse().
        m_mouseCol = section < 0 ? Cols() - 1 : section + FixedCols();
    } else {
        const int section = verticalHeader()->logicalIndexAt(pos);
        m_mouseCol = 0;
        m_mouseRow = section < 0 ? Rows() - 1 : section + FixedRows();
    }
    const QPoint at = static_cast<QWidget*>(watched)->mapTo(this, pos);
    const int shift = shiftState(mouse->modifiers());
    if (type == QEvent::MouseButtonPress) {
        emit MouseDown(mouseButton(mouse->buttons()), shift, pixelsToTwips(at.x(), this),
                       pixelsToTwips(at.y(), this));
    } else if (type == QEvent::MouseButtonRelease) {
        emit MouseUp(mouseButton(mouse->button()), shift, pixelsToTwips(at.x(), this),
                     pixelsToTwips(at.y(), this));
        if (mouse->button() == Qt::LeftButton) emit Click();
    } else {
        emit DblClick();
    }
    // The header still receives the event, which it needs for dragging the borders between
    // columns.
    return false;
}

} // namespace widgets
