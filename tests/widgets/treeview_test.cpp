/*
 * Checks a tree whose nodes are reached by key or by the order they were added, and which signals
 * it raises. Each test builds its own copy of a small family tree, so changes never carry over.
 * Signal spies are attached after that tree is built, so they count only what the test itself
 * does.
 */
#include "platform/errors.h"
#include "widgets/treeview.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "vb_error.h"

using widgets::TreeNode;
using widgets::TreeView;

namespace {
using testsupport::errorNumber;

// Root A starts expanded and holds A01 and A02; A0101 lies under A01, which stays collapsed. A
// parent has to be added before its children, since they name it by key.
struct Families {
    TreeView tree;
    Families() {
        tree.setCheckBoxes(true);
        tree.NodesAdd({}, TreeView::tvwLast, "A", "Consulta...")->setExpanded(true);
        tree.NodesAdd("A", TreeView::tvwChild, "A01", "01 - Bebidas");
        tree.NodesAdd("A01", TreeView::tvwChild, "A0101", "0101 - Gaseosas");
        tree.NodesAdd("A", TreeView::tvwChild, "A02", "02 - Limpieza");
        tree.resize(300, 300);
        tree.show();
        tree.activateWindow();
        // An EXPECT, because ASSERT returns from its function and cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&tree));
    }
};
} // namespace

TEST(TreeView, NodesByKeyWithParentsChildrenAndAddingOrder) {
    Families f;
    TreeNode* drinks = f.tree.Nodes("a01");
    EXPECT_EQ(drinks->Parent()->Key(), "A");
    EXPECT_EQ(drinks->Children(), 1);
    EXPECT_EQ(drinks->Child()->Text(), "0101 - Gaseosas");
    EXPECT_EQ(f.tree.Nodes("A")->Children(), 2);
    EXPECT_EQ(f.tree.Nodes(3)->Key(), "A0101"); // adding order, not tree order
    EXPECT_EQ(f.tree.Nodes("A02")->Index(), 4);
    EXPECT_EQ(f.tree.NodesCount(), 4);

    // Keys ignore case, so a01 collides with A01.
    EXPECT_EQ(errorNumber([&] { f.tree.NodesAdd("A", TreeView::tvwChild, "a01", "dup"); }), 35602);
    EXPECT_EQ(errorNumber([&] { f.tree.NodesAdd("A99", TreeView::tvwChild, "A9901", "x"); }), 35601);
    EXPECT_EQ(errorNumber([&] { f.tree.Nodes("A99"); }), 35601);

    f.tree.NodesAdd("A02", TreeView::tvwPrevious, "A015", "015 - Otros");
    EXPECT_EQ(f.tree.Nodes("A")->child(1)->text(0), "015 - Otros");
    f.tree.NodesAdd("A01", TreeView::tvwNext, "A012", "012 - Vinos");
    // A's children now run A01, A012, A015, A02: the later insertion pushed A015 from position 1
    // to 2.
    EXPECT_EQ(f.tree.Nodes("A")->child(1)->text(0), "012 - Vinos");

    f.tree.NodesRemove("A01");
    EXPECT_EQ(f.tree.findKey("A0101"), nullptr);
    // Four nodes plus two added make six; removing A01 takes its child A0101 along, leaving four.
    EXPECT_EQ(f.tree.NodesCount(), 4);
    f.tree.NodesClear();
    EXPECT_EQ(f.tree.NodesCount(), 0);
}

TEST(TreeView, OnlyTheUsersTickRaisesNodeCheck) {
    Families f;
    QSignalSpy checks(&f.tree, &TreeView::NodeCheck);
    TreeNode* cleaning = f.tree.Nodes("A02");
    cleaning->setChecked(true);
    EXPECT_EQ(checks.count(), 0);
    f.tree.setSelectedItem(cleaning);
    QTest::keyClick(f.tree.viewport(), Qt::Key_Space);
    ASSERT_EQ(checks.count(), 1);
    // The code ticked the node first, so the user's Space unticks it.
    EXPECT_FALSE(cleaning->Checked());
    EXPECT_EQ(f.tree.SelectedItem(), cleaning);
}

TEST(TreeView, ExpandAndCollapseAreReported) {
    Families f;
    QSignalSpy expands(&f.tree, &TreeView::Expand);
    QSignalSpy collapses(&f.tree, &TreeView::Collapse);
    TreeNode* drinks = f.tree.Nodes("A01");
    EXPECT_FALSE(drinks->Expanded());
    drinks->setExpanded(true);
    drinks->setExpanded(false);
    // Unlike ticks, expanding and collapsing from code do raise their signals.
    EXPECT_EQ(expands.count(), 1);
    EXPECT_EQ(collapses.count(), 1);
    // Showing a node opens its collapsed parent.
    f.tree.Nodes("A0101")->EnsureVisible();
    EXPECT_TRUE(drinks->Expanded());
}
