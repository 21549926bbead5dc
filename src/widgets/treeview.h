#pragma once
// Tree view in the manner of the old common control: nodes by key, added relative to another node,
// kept in the order they were added; ticks made by the program raise no event.
#include <QHash>
#include <QTreeWidget>
#include <vector>

namespace widgets {

class TreeView;

class TreeNode : public QTreeWidgetItem {
public:
    explicit TreeNode(const QString& key) : m_key(key) {}

    const QString& Key() const { return m_key; }
    QString Text() const { return text(0); }
    void setText(const QString& text) { QTreeWidgetItem::setText(0, text); }
    const QString& Tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    bool Checked() const { return checkState(0) == Qt::Checked; }
    // A tick made by code: no NodeCheck.
    void setChecked(bool checked);
    bool Expanded() const { return isExpanded(); }
    void setExpanded(bool expanded) { QTreeWidgetItem::setExpanded(expanded); }
    TreeNode* Parent() const { return static_cast<TreeNode*>(parent()); }
    int Children() const { return childCount(); }
    TreeNode* Child() const { return childCount() ? static_cast<TreeNode*>(child(0)) : nullptr; }
    // 1-based position in the order the nodes were added.
    int Index() const;
    void EnsureVisible();

    void setData(int column, int role, const QVariant& value) override;

private:
    QString m_key;
    QString m_tag;
};

class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    enum Relationship { tvwFirst = 0, tvwLast = 1, tvwNext = 2, tvwPrevious = 3, tvwChild = 4 };

    explicit TreeView(QWidget* parent = nullptr);

    // Nodes.Add(relative, relationship, key, text): an empty relative adds a top-level node.
    TreeNode* NodesAdd(const QString& relativeKey, int relationship, const QString& key, const QString& text);
    // By key (without regard to case) or 1-based position in adding order; missing raises an error.
    TreeNode* Nodes(const QString& key) const;
    TreeNode* Nodes(int index) const;
    TreeNode* findKey(const QString& key) const;
    int NodesCount() const { return static_cast<int>(m_order.size()); }
    void NodesRemove(const QString& key);
    void NodesClear();
    int indexOfNode(const TreeNode* node) const;

    TreeNode* SelectedItem() const;
    void setSelectedItem(TreeNode* node);
    bool CheckBoxes() const { return m_checkBoxes; }
    void setCheckBoxes(bool on);
    bool programTick() const { return m_programTick > 0; }

signals:
    // Only a user's tick.
    void NodeCheck(widgets::TreeNode* Node);
    void NodeClick(widgets::TreeNode* Node);
    void Expand(widgets::TreeNode* Node);
    void Collapse(widgets::TreeNode* Node);
    void DblClick();
    void KeyDown(int& KeyCode, int Shift);
    void KeyPress(int& KeyAscii);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TreeNode;
    void forget(TreeNode* node);
    static QString keyOf(const QString& key) { return key.toCaseFolded(); }

    QHash<QString, TreeNode*> m_byKey;
    std::vector<TreeNode*> m_order;
    bool m_checkBoxes = false;
    int m_programTick = 0;
};

} // namespace widgets
