#pragma once
// Places a host-owned text box over the current cell of a flex grid, writes its text back into
// the cell it was opened on, and moves on as the host decides.
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <functional>
#include <optional>

class QFocusEvent;
class QLineEdit;
class QWidget;

namespace widgets {

class FlexGrid;

class GridCellEditor : public QObject {
    Q_OBJECT
public:
    struct Cell {
        int row = 0;
        int col = 0;
        bool operator==(const Cell&) const = default;
    };
    // What made the box's text go into its cell.
    enum class WriteBack { Code, Key, GotFocus, LeaveCell };
    Q_ENUM(WriteBack)
    // Where the cursor goes after an accepted Enter (13), Up (38) or Down (40); nullopt stays.
    using NextCell = std::function<std::optional<Cell>(int keyCode, Cell from)>;

    GridCellEditor(FlexGrid* grid, QLineEdit* editor, QObject* parent = nullptr);

    void setNextCell(NextCell next) { m_next = std::move(next); }
    // The cell's rule: runs on Enter/Up/Down before the write-back (with the key) and on every
    // other way of leaving an open box (with 0); false keeps the box open where it is.
    void setValidator(std::function<bool(int keyCode)> validate) { m_validate = std::move(validate); }
    // With a rule set, typing on the grid, Space, Enter and a double-click open the box on the
    // cells the rule allows.
    void setCanEdit(std::function<bool(Cell)> canEdit) { m_canEdit = std::move(canEdit); }

    // KeyAscii 0-32 (control keys, space, double-click) edits the cell's text with the caret at the
    // end; any other character replaces the text. False when the current cell is a fixed one.
    bool open(int keyAscii);
    // Opens the box when it is closed and the host's rule allows the current cell.
    bool edit(int keyAscii);
    // Writes the text into the cell the box was opened on and hides the box; a box the host showed
    // itself writes into the current cell. False when no box was open.
    bool commit(WriteBack cause = WriteBack::Code);
    // The one gate where the box closes other than by a key: the rule runs, then the write-back.
    // Refused, the box stays open on its cell with the focus, the grid's current cell goes back
    // to it and nothing reaches the cell. True when no box was open or the text was taken.
    bool leave(WriteBack cause);
    // Left for a control outside the grid: the rule runs as in leave(); refused, the box stays
    // open on its cell without the focus (parked) and the leaving goes on. A parked box is not
    // judged again until the clerk comes back to it (a key typed on the grid goes to it) or the
    // host calls leave(). True when the text was taken.
    bool leaveOutside(WriteBack cause);
    // Open without the focus, refused, left for another control.
    bool parked() const { return m_parked; }
    // The clerk is back at a parked box (a key or a press in it): it is no longer parked, and the
    // grid's cursor goes back to its cell, unjudged. The focus alone (a tab shown again) is no
    // coming back.
    void unpark();
    // The host's rule just refused the box's text (its own key handling): left for another control
    // with that text, the box is parked without being judged again.
    void markRefused();
    // Its text is the one its rule last refused: the refusal was told for it already.
    bool refusedAsIs() const;
    // Enter (13), Up (38) or Down (40) as if pressed in the box, also when called by code (a lookup
    // that filled the box): the validator runs, then the write-back and the move. False when refused.
    bool handleKey(int keyCode);
    // What an accepted Enter/Up/Down does: write back, then move.
    void acceptKey(int keyCode);
    // Open: opened here, or shown by the host (a lookup that filled it).
    bool isOpen() const;
    // The cell the box was opened on; it follows its line when lines are added or removed above.
    Cell openedCell() const { return m_cell; }
    // Moves the box over the cell it writes (the current cell while none is open); of a cell
    // scrolled partly or wholly out of the grid's view only what the view shows of it is drawn.
    // It keeps its visibility and the focus.
    void place();
    // An open box's cell scrolled into view, unless the grid's view is held.
    void revealCell();
    // Nothing of an open box is drawn: its cell is out of the grid's view.
    bool outOfView() const { return m_outOfView; }
    // Scrolls the current cell whole into the grid's view, down, up and sideways; never while the
    // view is held.
    void showCurrentCell();

    // The default moves: Enter to the right (then column FixedCols of the next line), Up and Down
    // by one line, never past the ends.
    static std::optional<Cell> defaultNextCell(const FlexGrid& grid, int keyCode, Cell from);

signals:
    void committed(int row, int col, const QString& text);
    // After every write-back, with its cause.
    void wroteBack(widgets::GridCellEditor::WriteBack cause);
    // The box was opened by a key typed on the grid (not by a double-click).
    void openedByKey(int keyAscii);
    // The box was opened, by any road (a double-click passes 32).
    void opened(int keyAscii);
    // An open box moved with its cell (the grid scrolled, or it or its columns changed size).
    void moved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Guarded: a form's children die in their own order, and the box (watched here) may outlive
    // its grid; nothing of a grid that is gone may be asked. A grid is gone once its own destructor
    // has run: its viewport, bars and headers, watched here too, die after that, in the base
    // class's, and what is left then is no longer a grid.
    class GridRef {
    public:
        explicit GridRef(FlexGrid* grid);
        FlexGrid* get() const;
        operator FlexGrid*() const { return get(); }
        FlexGrid* operator->() const { return get(); }
        FlexGrid& operator*() const { return *get(); }

    private:
        QPointer<QObject> m_object;
    };
    GridRef m_grid;
    QPointer<QWidget> m_view;
    QLineEdit* m_editor;
    NextCell m_next;
    std::function<bool(int)> m_validate;
    std::function<bool(Cell)> m_canEdit;
    void returnToCell();
    // Lines added or removed under an open box: it follows its own line, and closes without its
    // text when that line is gone.
    void followLine();
    // The grid scrolled or changed its size or place: an open box goes with its cell.
    void followView();
    // A closed box is drawn whole the next time it shows.
    void drawWhole();

    bool m_open = false;
    // A rule running, or a refused box on its way back to its cell: the grid's own moves meanwhile
    // are no leaving.
    // The cell's rule on leaving, guarded by m_checking.
    bool judgesCell();
    bool m_checking = false;
    bool m_returning = false;
    bool m_following = false;
    bool m_outOfView = false;
    // The cursor's cell was last scrolled into view here, not away by the clerk since.
    bool m_keepCurrent = false;
    bool m_showing = false;
    // The grid took the focus from the open box by a press not yet delivered.
    bool m_focusByPress = false;
    bool m_parked = false;
    // The text last refused, while the box stays open.
    std::optional<QString> m_refused;
    Cell m_cell;
    // The line the box was opened on, by identity.
    QPersistentModelIndex m_line;
};

} // namespace widgets
