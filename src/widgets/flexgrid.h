#pragma once
// A flex grid in the manner of the old grid control: rows and columns are counted with the fixed
// ones included, cells are addressed by TextMatrix(row, col), sizes are twips.
// Views hear of changes in batches, since a grid of thousands of lines is filled cell by cell:
// with Redraw on, once per event-loop turn as one range (a change of shape announced at once,
// before it); with Redraw off, once at the end, the selection placed then. Lines AddItem puts at
// the end are announced as one insertion when Redraw returns or at the turn's end, at once when
// anything asks the view about rows. The texts are one block, line after line. The fixed corner
// cell is drawn with its text, as a heading like the others.
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTableView>
#include <algorithm>
#include <optional>
#include <vector>

namespace widgets {

// ColAlignment / CellAlignment values of the old control.
namespace flexAlign {
constexpr int LeftTop = 0, LeftCenter = 1, LeftBottom = 2, CenterTop = 3, CenterCenter = 4, CenterBottom = 5,
              RightTop = 6, RightCenter = 7, RightBottom = 8, General = 9;
}

class FlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct CellStyle {
        QColor back, fore;
        std::optional<QFont> font;
        int alignment = -1;
        bool isDefault() const { return !back.isValid() && !fore.isValid() && !font && alignment < 0; }
    };
    struct Line {
        std::vector<CellStyle> style; // empty until a cell of the line is styled
        long data = 0;
    };

    explicit FlexGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    void setRows(int rows);
    void setCols(int cols);
    void setFixed(int fixedRows, int fixedCols);

    const QString& text(int row, int col) const { return m_text[cellAt(row, col)]; }
    void setText(int row, int col, const QString& text);
    // Grows whenever a text of the first `cols` columns changes or lines come and go: what is
    // read of those columns and kept stays true while it holds.
    quint64 revision(int cols) const;
    // A line of tab-separated cells; texts past the last column are dropped. Lines added at the
    // end are held from the views and announced together (see announceHeld).
    void insertLine(int at, QStringView tabbed);
    void removeLine(int at);
    void clearTexts();
    // Fast fill: lines from firstRow on, growing Rows when needed; one signal for all.
    void setBlock(int firstRow, const std::vector<QStringList>& lines);

    const CellStyle* style(int row, int col) const;
    CellStyle& styleRef(int row, int col);
    void styleChanged(int row, int col);
    int colAlignment(int col) const { return m_colAlign[col]; }
    void setColAlignment(int col, int alignment);
    long& lineData(int row) { return lineRef(row).data; }
    long lineData(int row) const { return size_t(row) < m_lines.size() ? m_lines[size_t(row)].data : 0; }
    long& colData(int col) { return m_colData[col]; }

    // Default look of the fixed cells (invalid = the style's).
    void setFixedColors(const QColor& back, const QColor& fore);

    // While batching, cell changes are collected and announced once at the end.
    void beginBatch();
    void endBatch();
    // Outside a batch, cell changes are announced once per turn of the event loop, as one range;
    // this announces what is still pending now.
    void announcePending();
    // Lines appended since the views last heard are announced now as one insertion: anything
    // that asks the views about rows calls this first.
    void announceHeld();

private:
    quint64 m_structure = 0;             // lines added, removed, cleared; columns changed
    std::vector<quint64> m_colEdits;     // texts changed, by column
    size_t cellAt(int row, int col) const { return size_t(row) * size_t(m_cols) + size_t(col); }
    void cellChanged(int row, int col);
    void queueAnnouncement();
    struct Span {
        int first = -1, last = -1;
        bool empty() const { return first < 0; }
        void add(int i) {
            first = empty() ? i : std::min(first, i);
            last = std::max(last, i);
        }
    };
    QVariant roleData(int row, int col, int role) const;

    // A line's look and data, kept only up to the last line that has any: a grid filled with
    // plain texts touches no memory beyond its texts (a fresh page is dearer than the text).
    std::vector<Line> m_lines;
    Line& lineRef(int row);
    int m_rows = 0;
    // Every cell's text, line after line: one block for the whole grid, as a plain table keeps it.
    std::vector<QString> m_text;
    // Lines the views know of; the lines past it were appended and are not announced yet.
    int m_shown = 0;
    int m_cols = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    std::vector<int> m_colAlign;
    std::vector<long> m_colData;
    int m_batch = 0;
    bool m_dirty = false;
    Span m_pendingRows, m_pendingCols, m_pendingTop, m_pendingLeft;
    bool m_announceQueued = false;
    QColor m_fixedBack;
    QColor m_fixedFore;
};

class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    FlexGridModel* gridModel() const { return m_model; }

    int Rows() const { return m_model->rows(); }
    void setRows(int rows);
    int Cols() const { return m_model->cols(); }
    void setCols(int cols);
    int FixedRows() const { return m_model->fixedRows(); }
    void setFixedRows(int fixedRows);
    int FixedCols() const { return m_model->fixedCols(); }
    void setFixedCols(int fixedCols);

    QString TextMatrix(int row, int col) const;
    // See FlexGridModel::revision.
    quint64 Revision(int cols) const;
    void setTextMatrix(int row, int col, const QString& text);
    // The current cell's text.
    QString Text() const { return TextMatrix(m_row, m_col); }
    void setText(const QString& text) { setTextMatrix(m_row, m_col, text); }
    // Cells numbered row * Cols + col.
    QString TextArray(int index) const;
    void setTextArray(int index, const QString& text);

    int Row() const { return m_row; }
    void setRow(int row);
    int Col() const { return m_col; }
    void setCol(int col);
    int RowSel() const { return m_rowSel; }
    void setRowSel(int row);
    int ColSel() const { return m_colSel; }
    void setColSel(int col);
    int TopRow() const;
    void setTopRow(int row);
    int LeftCol() const;
    void setLeftCol(int col);
    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }

    // Tab-separated cells; index -1 appends.
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    // Empties every cell's text and look; the shape stays.
    void Clear();
    // Bulk fill of whole lines from firstRow on (Rows grows as needed).
    void setData(int firstRow, const std::vector<QStringList>& lines);

    // Twips. ColWidth 0 hides the column; col -1 sets every column.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    long RowData(int row) const;
    void setRowData(int row, long value);
    long ColData(int col) const;
    void setColData(int col, long value);

    // Look of one cell.
    QColor cellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor& color);
    QColor cellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, const QColor& color);
    QFont cellFont(int row, int col) const;
    void setCellFont(int row, int col, const QFont& font);
    void setCellFontBold(int row, int col, bool bold);
    int cellAlignment(int row, int col) const;
    void setCellAlignment(int row, int col, int alignment);

    // Look of the current cell, or of the selection when FillStyle is 1 (repeat).
    int FillStyle() const { return m_fillStyle; }
    void setFillStyle(int fillStyle) { m_fillStyle = fillStyle; }
    QColor CellBackColor() const { return cellBackColor(m_row, m_col); }
    void setCellBackColor(const QColor& color);
    QColor CellForeColor() const { return cellForeColor(m_row, m_col); }
    void setCellForeColor(const QColor& color);
    bool CellFontBold() const { return cellFont(m_row, m_col).bold(); }
    void setCellFontBold(bool bold);
    QFont CellFont() const { return cellFont(m_row, m_col); }
    void setCellFont(const QFont& font);
    int CellAlignment() const { return cellAlignment(m_row, m_col); }
    void setCellAlignment(int alignment);

    // The current cell's place in twips, relative to the grid.
    int CellLeft() const;
    int CellTop() const;
    int CellWidth() const;
    int CellHeight() const;
    // Pixels relative to the grid widget; empty when the cell is scrolled out of sight.
    QRect cellRect(int row, int col) const;
    bool RowIsVisible(int row) const;
    bool ColIsVisible(int col) const;

    // Look of the whole grid.
    QColor BackColor() const;
    void setBackColor(const QColor& color);
    QColor ForeColor() const;
    void setForeColor(const QColor& color);
    QColor BackColorFixed() const { return m_backFixed; }
    void setBackColorFixed(const QColor& color);
    QColor ForeColorFixed() const { return m_foreFixed; }
    void setForeColorFixed(const QColor& color);
    QColor BackColorSel() const;
    void setBackColorSel(const QColor& color);
    QColor ForeColorSel() const;
    void setForeColorSel(const QColor& color);
    QColor GridColor() const;
    void setGridColor(const QColor& color);
    // 0 none, anything else lines.
    int GridLines() const { return showGrid() ? 1 : 0; }
    void setGridLines(int lines) { setShowGrid(lines != 0); }
    // 0 free, 1 by row, 2 by column.
    int SelectionMode() const { return m_selectionMode; }
    void setSelectionMode(int mode);
    // 0 never, 1 always, 2 only with the focus.
    int HighLight() const { return m_highLight; }
    void setHighLight(int highLight);
    int RowHeightMin() const { return m_rowHeightMinTwips; }
    void setRowHeightMin(int twips);

    bool Redraw() const { return m_redraw; }
    void setRedraw(bool redraw);
    // While held, the current cell moves by code (Row, Col and their events) without the view
    // following; letting go shows where it ended. A routine that walks every line by the current
    // cell repaints nothing on its way.
    void holdView(bool hold);
    bool viewHeld() const { return m_viewHeld; }

signals:
    void EnterCell();
    void LeaveCell();
    void RowColChange();
    void SelChange();
    void Click();
    void DblClick();
    // Setting KeyCode to 0 stops the grid's own handling of the key.
    void KeyDown(int& KeyCode, int Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int Shift);
    void MouseDown(int Button, int Shift, double X, double Y);
    void MouseUp(int Button, int Shift, double X, double Y);
    void Scroll();
    void GotFocus();
    void LostFocus();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkCell(int row, int col) const;
    void moveCurrent(int row, int col);
    void syncView();
    void applyHeaders();
    void applyColumnWidth(int col);
    void trackMouse(const QPoint& viewportPos);
    // The fixed cell where the title row meets the fixed column, drawn over the view's corner.
    bool paintCorner(QWidget* corner);
    template <typename F> void forEachTarget(F&& apply);

    FlexGridModel* m_model;
    QWidget* m_corner = nullptr;
    int m_row = 0;
    int m_col = 0;
    int m_rowSel = 0;
    int m_colSel = 0;
    int m_mouseRow = 0;
    int m_mouseCol = 0;
    int m_fillStyle = 0;
    bool m_redraw = true;
    bool m_syncing = false;
    bool m_syncPending = false;
    bool m_viewHeld = false;
    std::vector<int> m_colWidthPx; // -1 = default width
    std::vector<int> m_fixedRowHeightPx;
    QColor m_backFixed;
    QColor m_foreFixed;
    QColor m_backSel;
    QColor m_foreSel;
    int m_selectionMode = 0;
    int m_highLight = 1;
    int m_rowHeightMinTwips = 0;

    void applySelectionColors();
};

} // namespace widgets
