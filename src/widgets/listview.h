#pragma once
// Report-style list view in the manner of the old common control: items found by key, sub-items by
// column, check boxes whose ticks made by the program raise no event.
// A load between BeginLoad and EndLoad reaches the view as one insertion; an item keeps its texts,
// colour and tooltip itself and answers them through `data` for every column.
#include "platform/text.h"
#include <QColor>
#include <QHash>
#include <QTreeWidget>
#include <QVarLengthArray>
#include <memory>
#include <optional>
#include <vector>

namespace widgets {

class ListView;

// An item's key, equal to another without regard to case and hashed without a folded copy.
struct FoldedKey {
    QString text;
    bool operator==(const FoldedKey& other) const { return text.compare(other.text, Qt::CaseInsensitive) == 0; }
};
size_t qHash(const FoldedKey& key, size_t seed = 0) noexcept;

class ListItem : public QTreeWidgetItem {
public:
    explicit ListItem(const QString& key);
    // A copy of `model`'s columns and flags (shared until changed) under its own key, showing `texts`.
    ListItem(const QString& key, const QTreeWidgetItem& model, const QString& text = {},
             const QStringList& subItems = {});

    const QString& Key() const { return m_key; }
    QString Text() const { return text(0); }
    void setText(const QString& text);
    // Column i of the report, 1-based as the old sub-items.
    QString SubItems(int index) const { return text(index); }
    void setSubItems(int index, const QString& text);
    bool Checked() const { return checkState(0) == Qt::Checked; }
    // A tick made by code: no ItemCheck.
    void setChecked(bool checked);
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& color);
    QString ToolTipText() const { return m_toolTip; }
    void setToolTipText(const QString& text);
    bool Bold() const { return m_bold; }
    void setBold(bool bold);
    const QString& Tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    bool Selected() const { return isSelected(); }
    void setSelected(bool selected) { QTreeWidgetItem::setSelected(selected); }
    // 1-based position in the list as shown.
    int Index() const;
    void EnsureVisible();

    // The texts are the item's own, set in one go: not a value per column kept by the base item.
    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    friend class ListView;
    void applyLook(int column);
    void applyBold(int column);
    // The item's colour or tooltip, shown in each of its columns.
    QVariant lookOf(int role) const;
    void changeLook(int role);
    const platform::ClaveOrden& sortKey(int column) const;
    QStringView textView(int column) const;
    void setTextAt(int column, const QString& text);

    QString m_key;
    // Every column's text in one block, column i ending at m_ends[i]: a list of thousands frees
    // one block per item when it is emptied, not one per column.
    QString m_texts;
    QVarLengthArray<int, 12> m_ends;
    QString m_tag;
    QString m_toolTip;
    QColor m_foreColor;
    bool m_bold = false;
    mutable std::optional<platform::ClaveOrden> m_sortKey; // the order of m_sortColumn's text
    mutable int m_sortColumn = -1;
    // While a load holds it back: the list it will join and its place among the held items.
    ListView* m_loadView = nullptr;
    int m_loadAt = 0;
};

class ListView : public QTreeWidget {
    Q_OBJECT
public:
    // lvwText, lvwSubItem, lvwTag and lvwWhole, lvwPartial of FindItem.
    enum FindWhere { lvwText = 0, lvwSubItem = 1, lvwTag = 2 };
    enum FindMatch { lvwWhole = 0, lvwPartial = 1 };
    enum ColumnAlign { lvwColumnLeft = 0, lvwColumnRight = 1, lvwColumnCenter = 2 };

    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    // Between these, appended items are held back and join the list in one insertion at
    // EndLoad: a load of thousands signals one change, not one per item. Held items are found,
    // counted and changed by key or position as if they were in the list already; anything
    // else (removal, selection, sorting, search) adds them first.
    void BeginLoad();
    void EndLoad();

    // Column headers; widths in twips, 0 hides the column.
    void ClearColumnHeaders();
    int AddColumnHeader(const QString& caption, int widthTwips = -1, int alignment = lvwColumnLeft);
    int ColumnHeadersCount() const { return columnCount(); }
    QString ColumnHeaderText(int index) const;
    int ColumnHeaderWidth(int index) const;
    void setColumnHeaderWidth(int index, int twips);
    // Pixels the column needs to show its widest text and its heading, as resizeColumnToContents
    // finds, without asking the delegate for each of thousands of rows.
    int ColumnContentsWidth(int column) const;

    // index is 1-based; -1 appends. A key already present (in any case) is refused.
    ListItem* AddItem(const QString& key, const QString& text, int index = -1);
    // With its columns 1.. at once (the loads' many rows).
    ListItem* AddItem(const QString& key, const QString& text, const QStringList& subItems, int index = -1);
    // By key (without regard to case) or by 1-based position; a missing one raises an error.
    ListItem* ListItems(const QString& key) const;
    ListItem* ListItems(int index) const;
    // As ListItems but nullptr when missing.
    ListItem* findKey(const QString& key) const;
    int ListItemsCount() const { return topLevelItemCount() + int(m_held.size()); }
    void RemoveItem(const QString& key);
    void RemoveItem(int index);
    void ClearItems();

    ListItem* SelectedItem() const;
    void setSelectedItem(ListItem* item);
    bool MultiSelect() const { return selectionMode() == ExtendedSelection; }
    void setMultiSelect(bool multi);
    bool CheckBoxes() const { return m_checkBoxes; }
    void setCheckBoxes(bool on);

    int SortKey() const { return m_sortKey; }
    void setSortKey(int column);
    bool Sorted() const { return m_sorted; }
    void setSorted(bool sorted);
    int SortOrder() const { return m_sortOrder; }
    void setSortOrder(int order);

    ListItem* FindItem(const QString& text, int where = lvwText, int start = 1, int match = lvwWhole) const;
    void EnsureVisible(ListItem* item);

    bool programTick() const { return m_programTick > 0; }

signals:
    // Only a user's tick.
    void ItemCheck(widgets::ListItem* Item);
    void ItemClick(widgets::ListItem* Item);
    void ColumnClick(int ColumnIndex);
    void Click();
    void DblClick();
    void KeyDown(int& KeyCode, int Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int Shift);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    friend class ListItem;
    void sortNow();
    // Every item already where a stable sort by the sort key would put it.
    bool inOrder() const;
    // The held items join the list.
    void addHeld() const;
    int sortedPosition(const QString& text, const QTreeWidgetItem* skip) const;
    void reposition(ListItem* item, int column);
    static FoldedKey keyOf(const QString& key) { return FoldedKey{key}; }

    // A blank item of m_modelColumns columns (and the check box when shown): new items are
    // copies of it, so their columns are laid out once, not grown one by one.
    const QTreeWidgetItem& blankModel(int columns);

    QHash<FoldedKey, ListItem*> m_byKey;
    mutable std::vector<ListItem*> m_held;
    int m_loads = 0;
    std::unique_ptr<QTreeWidgetItem> m_model;
    int m_modelColumns = -1;
    bool m_modelChecks = false;
    bool m_checkBoxes = false;
    bool m_sorted = false;
    int m_sortKey = 0;
    int m_sortOrder = 0;
    int m_programTick = 0;
};

} // namespace widgets
