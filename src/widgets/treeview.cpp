/*
 * Qt's tree owns the nodes, while m_byKey (case-folded keys) and m_order (adding order) hold plain
 * pointers to them for lookup. NodesAdd fills both, and NodesRemove and NodesClear must empty them
 * in step with the tree. Check state changes pass through TreeNode::setData, which raises
 * NodeCheck unless m_programTick is above zero; code that ticks nodes itself raises that counter
 * around its work.
 */
#include "widgets/treeview.h"

#include "platform/errors.h"
#include "widgets/vb.h"

#include <QKeyEvent>
#include <algorithm>

namespace widgets {

void TreeNode::setChecked(bool checked) {
    auto* view = qobject_cast<TreeView*>(treeWidget());
    // A counter rather than a flag, so nested program changes stay silent until the outermost one
    // ends. A node outside a tree has no view to tell.
    if (view) ++view->m_programTick;
    setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    if (view) --view->m_programTick;
}

int TreeNode::Index() const {
    auto* view = qobject_cast<TreeView*>(treeWidget());
    return view ? view->indexOfNode(this) : 0;
}

void TreeNode::EnsureVisible() {
    // Opens the ancestors only; the node itself stays as it was.
    for (QTreeWidgetItem* up = parent(); up; up = up->parent())
        up->setExpanded(true);
    if (QTreeWidget* view = treeWidget()) view->scrollToItem(this);
}

void TreeNode::setData(int column, int role, const QVariant& value) {
    // Read before the base class stores the value, so that writing the same state again raises no
    // NodeCheck.
    const bool before = Checked();
    QTreeWidgetItem::setData(column, role, value);
    if (role != Qt::CheckStateRole || column != 0) return;
    auto* view = qobject_cast<TreeView*>(treeWidget());
    if (view && !view->programTick() && before != Checked()) emit view->NodeCheck(this);
}

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { emit NodeClick(static_cast<TreeNode*>(item)); });
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { emit Expand(static_cast<TreeNode*>(item)); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { emit Collapse(static_cast<TreeNode*>(item)); });
    connect(this, &QTreeWidget::doubleClicked, this, [this] { emit DblClick(); });
}

TreeNode* TreeView::findKey(const QString& key) const {
    if (key.isEmpty()) return nullptr;
    return m_byKey.value(keyOf(key), nullptr);
}

TreeNode* TreeView::NodesAdd(const QString& relativeKey, int relationship, const QString& key,
                             const QString& text) {
    // Both key checks come before the node is created, so an error leaves the tree and the lookups
    // untouched.
    if (!key.isEmpty() && m_byKey.contains(keyOf(key))) throwKeyNotUnique(this);
    TreeNode* relative = nullptr;
    if (!relativeKey.isEmpty()) {
        relative = findKey(relativeKey);
        if (!relative) throwNotFound(this);
    }
    auto* node = new TreeNode(key);
    node->QTreeWidgetItem::setText(0, text);
    ++m_programTick;
    if (m_checkBoxes) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
    }
    // Without a relative, only tvwFirst goes to the front; each other relationship appends at the
    // top level.
    if (!relative) {
        if (relationship == tvwFirst)
            insertTopLevelItem(0, node);
        else
            addTopLevelItem(node);
    } else if (relationship == tvwChild) {
        relative->addChild(node);
    } else {
        QTreeWidgetItem* parent = relative->parent();
        const int at = parent ? parent->indexOfChild(relative) : indexOfTopLevelItem(relative);
        const int count = parent ? parent->childCount() : topLevelItemCount();
        // Positions are among the relative's siblings. With the relative at 2 of 5, tvwFirst gives
        // 0, tvwPrevious 2 (pushing the relative to 3), tvwNext 3 and tvwLast 5.
        int position = count;
        if (relationship == tvwFirst)
            position = 0;
        else if (relationship == tvwNext)
            position = at + 1;
        else if (relationship == tvwPrevious)
            position = at;
        if (parent)
            parent->insertChild(position, node);
        else
            insertTopLevelItem(position, node);
    }
    --m_programTick;
    if (!key.isEmpty()) m_byKey.insert(keyOf(key), node);
    // Index() follows this list, not the place on screen: a node inserted first in the tree still
    // gets the highest index.
    m_order.push_back(node);
    return node;
}

TreeNode* TreeView::Nodes(const QString& key) const {
    TreeNode* node = findKey(key);
    if (!node) throwNotFound(this);
    return node;
}

TreeNode* TreeView::Nodes(int index) const {
    if (index < 1 || index > NodesCount()) throwNotFound(this);
    return m_order[index - 1];
}

// A linear search by pointer; 0 means the node is not in this view.
int TreeView::indexOfNode(const TreeNode* node) const {
    const auto it = std::find(m_order.begin(), m_order.end(), node);
    return it == m_order.end() ? 0 : static_cast<int>(it - m_order.begin()) + 1;
}

// Takes the whole branch out of the lookups, because deleting a node also deletes its children.
// Later nodes move down in m_order, so their Index() drops.
void TreeView::forget(TreeNode* node) {
    for (int i = 0; i < node->childCount(); ++i)
        forget(static_cast<TreeNode*>(node->child(i)));
    if (!node->Key().isEmpty()) m_byKey.remove(keyOf(node->Key()));
    m_order.erase(std::remove(m_order.begin(), m_order.end(), node), m_order.end());
}

void TreeView::NodesRemove(const QString& key) {
    TreeNode* node = Nodes(key);
    forget(node);
    delete node;
}

void TreeView::NodesClear() {
    // The lookups are emptied before the nodes are deleted, so they never hold pointers to dead
    // ones.
    m_byKey.clear();
    m_order.clear();
    ++m_programTick;
    clear();
    --m_programTick;
}

TreeNode* TreeView::SelectedItem() const {
    return static_cast<TreeNode*>(currentItem());
}

void TreeView::setSelectedItem(TreeNode* node) {
    if (node)
        setCurrentItem(node);
    else
        clearSelection();
}

void TreeView::setCheckBoxes(bool on) {
    m_checkBoxes = on;
    ++m_programTick;
    for (TreeNode* node : m_order) {
        if (on) {
            node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
            // Only a node without a state gets one, so calling this again with true keeps the
            // existing ticks.
            if (node->data(0, Qt::CheckStateRole).isNull()) node->setCheckState(0, Qt::Unchecked);
        } else {
            node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
            // Clearing the flag only stops the user from ticking; the box disappears when its
            // state is removed. The tick is lost with it, and turning boxes on again starts
            // unchecked.
            node->setData(0, Qt::CheckStateRole, QVariant());
        }
    }
    --m_programTick;
}

void TreeView::keyPressEvent(QKeyEvent* event) {
    int code = keyCode(event);
    if (code != 0) emit KeyDown(code, shiftState(event->modifiers()));
    int ascii = keyAscii(event);
    if (ascii != 0) emit KeyPress(ascii);
    // A KeyDown handler can set the code to 0 to swallow the key. Asking for the code again tells
    // that apart from a key that had none to begin with, which still goes on to the tree.
    if (code == 0 && keyCode(event) != 0) return;
    QTreeWidget::keyPressEvent(event);
}

} // namespace widgets
