#include "platform/errors.h"
#include "platform/text.h"
#include "widgets/listview.h"
#include "widgets/vb.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

#include "vb_error.h"

using widgets::ListItem;
using widgets::ListView;

namespace {

using testsupport::errorNumber;

// The pending vouchers list as the payment form builds it.
struct Pending {
    ListView list;
    Pending() {
        list.setCheckBoxes(true);
        list.AddColumnHeader("Cpte", 824);
        list.AddColumnHeader("Suc.", 724);
        list.AddColumnHeader("Numero", 1024);
        list.AddColumnHeader("Saldo", 1224, ListView::lvwColumnRight);
        add("FC  00010000012A", "FC", "0001", "00000012", "    150,00");
        add("NC  00010000003A", "nc", "0001", "00000003", "     20,00");
        add("FPC 00020000100B", "FPC", "0002", "00000100", "   1000,00");
        list.resize(400, 200);
        list.show();
        list.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&list));
    }
    ListItem* add(const QString& key, const QString& type, const QString& branch, const QString& number,
                  const QString& balance) {
        ListItem* item = list.AddItem(key, type);
        item->setSubItems(1, branch);
        item->setSubItems(2, number);
        item->setSubItems(3, balance);
        return item;
    }
    QPoint checkBoxOf(ListItem* item) {
        QStyleOptionViewItem option;
        option.initFrom(list.viewport());
        option.rect = list.visualItemRect(item);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
    }
    QStringList texts() {
        QStringList out;
        for (int i = 1; i <= list.ListItemsCount(); ++i)
            out << list.ListItems(i)->Text();
        return out;
    }
};

} // namespace

TEST(ListView, OnlyTheUsersTickRaisesItemCheck) {
    Pending p;
    QSignalSpy checks(&p.list, &ListView::ItemCheck);
    ListItem* fc = p.list.ListItems("FC  00010000012A");
    fc->setChecked(true);
    fc->setChecked(false);
    EXPECT_EQ(checks.count(), 0);

    QTest::mouseClick(p.list.viewport(), Qt::LeftButton, {}, p.checkBoxOf(fc));
    ASSERT_EQ(checks.count(), 1);
    EXPECT_EQ(checks.at(0).at(0).value<ListItem*>(), fc);
    EXPECT_TRUE(fc->Checked());

    // Space on the current item is the user's too.
    p.list.setSelectedItem(p.list.ListItems(2));
    QTest::keyClick(p.list.viewport(), Qt::Key_Space);
    EXPECT_EQ(checks.count(), 2);
    EXPECT_TRUE(p.list.ListItems(2)->Checked());
}

TEST(ListView, AHandlerMayUntickWithoutHearingItself) {
    Pending p;
    ListItem* blocked = p.list.ListItems(3);
    blocked->setForeColor(QColor(255, 0, 0));
    int calls = 0;
    QObject::connect(&p.list, &ListView::ItemCheck, [&](ListItem* item) {
        ++calls;
        if (item->Checked() && item->ForeColor() == QColor(255, 0, 0)) item->setChecked(false);
    });
    QTest::mouseClick(p.list.viewport(), Qt::LeftButton, {}, p.checkBoxOf(blocked));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(blocked->Checked());
}

TEST(ListView, KeysFindItemsWithoutRegardToCase) {
    Pending p;
    EXPECT_EQ(p.list.ListItems("fc  00010000012a")->Text(), "FC");
    EXPECT_EQ(p.list.ListItems(2)->Key(), "NC  00010000003A");
    EXPECT_EQ(p.list.ListItems(2)->Index(), 2);
    EXPECT_EQ(p.list.findKey("nothing"), nullptr);
    EXPECT_EQ(errorNumber([&] { p.list.ListItems("nothing"); }), 35601);
    EXPECT_EQ(errorNumber([&] { p.list.ListItems(9); }), 35601);
    EXPECT_EQ(errorNumber([&] { p.list.AddItem("Fc  00010000012A", "x"); }), 35602);

    p.list.RemoveItem("NC  00010000003A");
    EXPECT_EQ(p.list.ListItemsCount(), 2);
    EXPECT_EQ(p.list.findKey("NC  00010000003A"), nullptr);
    p.list.AddItem("NC  00010000003A", "NC"); // the key is free again
    p.list.ClearItems();
    EXPECT_EQ(p.list.ListItemsCount(), 0);
    EXPECT_EQ(p.list.findKey("FC  00010000012A"), nullptr);
}

TEST(ListView, HiddenColumnsStayHiddenAfterAResize) {
    Pending p;
    p.list.setColumnHeaderWidth(1, 0);
    p.list.resize(900, 400);
    EXPECT_TRUE(p.list.isColumnHidden(1));
    EXPECT_EQ(p.list.columnWidth(0), widgets::twipsToPixels(824, &p.list));
    EXPECT_EQ(p.list.ColumnHeaderWidth(2),
              widgets::pixelsToTwips(widgets::twipsToPixels(1024, &p.list), &p.list));
    // Fitting the columns to their contents does not bring it back either.
    p.list.header()->resizeSections(QHeaderView::ResizeToContents);
    EXPECT_TRUE(p.list.isColumnHidden(1));
    EXPECT_EQ(p.list.ColumnHeaderWidth(1), 0);
}

// The widest text found by its measure: a long word of narrow letters, a short one of wide ones,
// a bold row and a long heading all decide as Qt's own fit would.
TEST(ListView, ColumnContentsWidthIsWhatQtsFitGives) {
    Pending p;
    p.add("X1", "iiiiiiiiiiii", "WWWWWW", "0001234567890123", "  1.000.000.000,00");
    ListItem* bold = p.add("X2", "W", "iiiiiiiiiiiiiiiiiiiiii", "1", "1,00");
    bold->setBold(true);
    p.add("X3", "MMMMMMM", "ab", "00000012", "1,00")->setForeColor(Qt::red);
    // Numbers of one length whose digits differ, and dates.
    p.add("X4", "1.111.111,11", "11/11/2011", "11111111", "-111.111,11");
    p.add("X5", "8.888.888,88", "08/08/2008", "88888888", "-888.888,88");
    p.list.AddColumnHeader("Encabezado largo de una columna vacia", 100);
    for (int c = 0; c < p.list.columnCount(); ++c) {
        const int nuestro = p.list.ColumnContentsWidth(c);
        p.list.resizeColumnToContents(c);
        EXPECT_EQ(nuestro, p.list.columnWidth(c)) << c;
    }
}

// A load's items join in one insertion, yet meanwhile they are counted, found and changed as
// listed items, and whatever needs the list itself adds them first, in their order.
TEST(ListView, ALoadsItemsJoinAtOnceAndWorkMeanwhile) {
    Pending p;
    QSignalSpy inserted(p.list.model(), &QAbstractItemModel::rowsInserted);
    p.list.BeginLoad();
    ListItem* a = p.list.AddItem("K1", "B", {"0001", "00000001", "1,00"});
    ListItem* b = p.list.AddItem("K2", "A", {"0001", "00000002", "2,00"});
    EXPECT_EQ(p.list.ListItemsCount(), 5);
    EXPECT_EQ(b->Index(), 5);
    EXPECT_EQ(p.list.ListItems(4), a);
    EXPECT_EQ(p.list.findKey("k2"), b);
    a->setForeColor(Qt::red);
    a->setChecked(true);
    b->setSubItems(3, "3,00");
    EXPECT_EQ(errorNumber([&] { p.list.AddItem("k1", "C"); }), 35602);
    EXPECT_EQ(inserted.count(), 0);
    p.list.EndLoad();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(p.texts(), (QStringList{"FC", "nc", "FPC", "B", "A"}));
    EXPECT_TRUE(p.list.ListItems(4)->Checked());
    EXPECT_EQ(p.list.ListItems(4)->foreground(2).color(), QColor(Qt::red));
    EXPECT_EQ(p.list.ListItems(5)->SubItems(3), "3,00");

    // Removal and sorting add the held items first; a clear drops them.
    p.list.BeginLoad();
    p.list.AddItem("K3", "C");
    p.list.RemoveItem("K1");
    EXPECT_EQ(p.texts(), (QStringList{"FC", "nc", "FPC", "A", "C"}));
    p.list.AddItem("K4", "0");
    p.list.setSorted(true);
    EXPECT_EQ(p.texts(), (QStringList{"0", "A", "C", "FC", "FPC", "nc"}));
    p.list.setSorted(false);
    p.list.AddItem("K5", "D");
    p.list.ClearItems();
    p.list.EndLoad();
    EXPECT_EQ(p.list.ListItemsCount(), 0);
    EXPECT_EQ(p.list.findKey("K5"), nullptr);
}

TEST(ListView, ColumnClickSortsAsTextTheSameWayEveryTime) {
    Pending p;
    QObject::connect(&p.list, &ListView::ColumnClick, [&](int column) {
        p.list.setSortKey(column);
        p.list.setSorted(true);
    });
    QHeaderView* header = p.list.header();
    auto clickColumn = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickColumn(0);
    EXPECT_EQ(p.texts(), (QStringList{"FC", "FPC", "nc"})); // case does not count
    clickColumn(0);
    EXPECT_EQ(p.texts(), (QStringList{"FC", "FPC", "nc"}));
    clickColumn(3);
    // Right-justified balances sort by their text.
    EXPECT_EQ(p.texts(), (QStringList{"nc", "FC", "FPC"}));

    // While sorted, a new item takes its place as soon as its sort column is filled.
    ListItem* added = p.add("X", "OPG", "0001", "00000001", "     75,00");
    EXPECT_EQ(added->Index(), 2);
    EXPECT_TRUE(p.list.ListItems("X") == added);

    // A reload with sorting left on by the number column.
    p.list.setSortKey(2);
    p.list.ClearItems();
    p.add("K3", "FC", "0001", "00000300", "1");
    p.add("K1", "FC", "0001", "00000100", "1");
    p.add("K2", "FC", "0001", "00000200", "1");
    EXPECT_EQ(p.list.ListItems(1)->Key(), "K1");
    EXPECT_EQ(p.list.ListItems(3)->Key(), "K3");
}

TEST(ListView, ALoadsItemTakesItsPlaceWithItsColumnsAndASortFollowsChangedTexts) {
    Pending p;
    p.list.setSortKey(2);
    p.list.setSorted(true);
    QSignalSpy ticks(&p.list, &ListView::ItemCheck);
    // Added with its columns at once: placed by the sort column, unticked, no tick event.
    ListItem* added = p.list.AddItem("OPG", "OPG", {"0001", "00000050", "1,00"});
    EXPECT_EQ(added->Index(), 3);
    EXPECT_EQ(added->SubItems(3), "1,00");
    EXPECT_FALSE(added->Checked());
    EXPECT_EQ(ticks.count(), 0);
    // A sort after a text changed uses the new text, in either order.
    added->QTreeWidgetItem::setText(2, "00000001");
    p.list.setSortOrder(1);
    EXPECT_EQ(p.list.ListItems(p.list.ListItemsCount())->Key(), "OPG");
    p.list.setSortOrder(0);
    EXPECT_EQ(p.list.ListItems(1)->Key(), "OPG");
}

// An item's columns are kept in one block: a column that grows, shrinks or empties leaves the
// others as they were, a column past the last is new and empty, and a sort by a column with
// capitals folds it while one of digits compares as it stands.
TEST(ListView, ColumnsChangedInTheMiddleKeepTheirNeighbours) {
    Pending p;
    ListItem* it = p.list.AddItem("X", "OPG", {"0001", "00000050", "1,00"});
    it->setSubItems(1, "000123456");
    it->setSubItems(2, "");
    it->setSubItems(3, "12.345.678,90");
    it->setText("B");
    it->setSubItems(5, "nuevo");
    EXPECT_EQ(QStringList({it->Text(), it->SubItems(1), it->SubItems(2), it->SubItems(3), it->SubItems(4),
                           it->SubItems(5)}),
              QStringList({"B", "000123456", "", "12.345.678,90", "", "nuevo"}));
    it->setSubItems(2, "00000001");
    EXPECT_EQ(it->SubItems(1), "000123456");
    EXPECT_EQ(it->SubItems(2), "00000001");
    EXPECT_EQ(it->SubItems(3), "12.345.678,90");
    p.list.setSortKey(0);
    p.list.setSorted(true);
    EXPECT_EQ(p.texts(), QStringList({"B", "FC", "FPC", "nc"}));
    p.list.setSortKey(2);
    EXPECT_EQ(p.list.ListItems(1)->Key(), "X");
    EXPECT_EQ(p.list.ListItems(4)->Key(), "FPC 00020000100B");
}

// A list sorts text in the regional order StrComp keeps: accented letters among their own, Ñ
// after N, case not counted. Each pair is added the wrong way round, then sorted either way, and
// added again while sorted.
TEST(ListView, TextSortsInTheRegionalOrderOfStrComp) {
    const struct {
        const char* antes;
        const char* despues;
    } pares[] = {
        {"Ángel", "Zeta"},   {"Ñandú", "Zeta"}, {"Ángel", "Bravo"}, {"árbol", "Bravo"}, {"Nube", "Ñandú"},
        {"nz", "ña"},        {"Él", "Fin"},      {"óleo", "Pera"},   {"Úbeda", "Vaso"},   {"abc", "ABD"},
        {"Ángela", "angelo"}, {"1 Uno", "A"},    {"canción", "cancionero"},
    };
    for (const auto& par : pares) {
        const QString a = QString::fromUtf8(par.antes), b = QString::fromUtf8(par.despues);
        SCOPED_TRACE(a.toStdString() + " < " + b.toStdString());
        EXPECT_LT(platform::StrComp(a, b, platform::CompareMode::Text), 0);
        ListView list;
        list.AddColumnHeader("Nombre", 1200);
        list.AddItem("B", b);
        list.AddItem("A", a);
        list.setSorted(true);
        EXPECT_EQ(list.ListItems(1)->Key(), "A");
        list.setSortOrder(1);
        EXPECT_EQ(list.ListItems(1)->Key(), "B");
        list.setSortOrder(0);
        list.ClearItems();
        list.AddItem("B", b);
        list.AddItem("A", a);
        EXPECT_EQ(list.ListItems(1)->Key(), "A");
        // A text changed while sorted moves to its place by the same order.
        list.ListItems("A")->setText(b + QStringLiteral("z"));
        EXPECT_EQ(list.ListItems(1)->Key(), "B");
    }
}

TEST(ListView, FindItemByTextSubItemOrTag) {
    Pending p;
    p.list.ListItems(3)->setTag("etiqueta");
    EXPECT_EQ(p.list.FindItem("fpc")->Index(), 3);
    EXPECT_EQ(p.list.FindItem("F"), nullptr);
    EXPECT_EQ(p.list.FindItem("F", ListView::lvwText, 1, ListView::lvwPartial)->Index(), 1);
    EXPECT_EQ(p.list.FindItem("F", ListView::lvwText, 2, ListView::lvwPartial)->Index(), 3);
    EXPECT_EQ(p.list.FindItem("00000003", ListView::lvwSubItem)->Index(), 2);
    EXPECT_EQ(p.list.FindItem("ETIQUETA", ListView::lvwTag)->Index(), 3);
}

TEST(ListView, ColourToolTipAndBoldAreShownAndReadBack) {
    Pending p;
    ListItem* item = p.list.ListItems(1);
    item->setForeColor(QColor(255, 255, 0));
    item->setToolTipText("Solo puede seleccionar los comprobantes FPC... ");
    item->setBold(true);
    EXPECT_EQ(item->ForeColor(), QColor(255, 255, 0));
    EXPECT_EQ(item->foreground(3).color(), QColor(255, 255, 0));
    EXPECT_EQ(item->toolTip(2), "Solo puede seleccionar los comprobantes FPC... ");
    EXPECT_TRUE(item->font(0).bold());
    item->setSubItems(3, "      5,00"); // a later sub-item keeps the look
    EXPECT_EQ(item->foreground(3).color(), QColor(255, 255, 0));
}

// The view reads texts, colour and tooltip through the model and hears of every change to a
// listed item, though the item keeps them itself.
TEST(ListView, TheViewSeesAndHearsOfAListedItemsChanges) {
    Pending p;
    QAbstractItemModel* model = p.list.model();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    ListItem* item = p.list.ListItems(2);
    const auto cell = [&](int column, int role) { return model->index(1, column).data(role); };
    item->setSubItems(2, "00000004");
    EXPECT_EQ(cell(2, Qt::DisplayRole).toString(), "00000004");
    EXPECT_EQ(changed.count(), 1);
    item->setSubItems(2, "00000004"); // the same text: nothing to repaint
    EXPECT_EQ(changed.count(), 1);
    item->setForeColor(Qt::green);
    item->setToolTipText("Comprobante en dolares");
    EXPECT_EQ(changed.count(), 3);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(cell(c, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::green)) << c;
        EXPECT_EQ(cell(c, Qt::ToolTipRole).toString(), "Comprobante en dolares") << c;
    }
    // A column given its own colour takes the item's again when the item's changes.
    item->setForeground(1, QBrush(Qt::blue));
    EXPECT_EQ(cell(1, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
    item->setForeColor(Qt::red);
    EXPECT_EQ(cell(1, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    item->setForeColor(QColor());
    EXPECT_FALSE(cell(0, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(cell(5, Qt::ToolTipRole).isValid()); // no such column

    // Rows already in order are left as they are; the other order turns them round.
    p.list.ClearItems();
    for (const char* n : {"00000001", "00000002", "00000003"})
        p.list.AddItem(n, "FC", {"0001", n, "1,00"});
    QSignalSpy layout(model, &QAbstractItemModel::layoutChanged);
    p.list.setSortKey(2);
    p.list.setSorted(true);
    EXPECT_EQ(layout.count(), 0);
    EXPECT_EQ(p.list.ListItems(1)->Key(), "00000001");
    p.list.setSortOrder(1);
    EXPECT_EQ(layout.count(), 1);
    EXPECT_EQ(p.list.ListItems(1)->Key(), "00000003");
}

TEST(ListView, SelectionClicksAndKeys) {
    Pending p;
    QSignalSpy clicks(&p.list, &ListView::Click);
    QTest::mouseClick(p.list.viewport(), Qt::LeftButton, {},
                      p.list.visualItemRect(p.list.ListItems(2)).center());
    EXPECT_EQ(p.list.SelectedItem(), p.list.ListItems(2));
    EXPECT_EQ(clicks.count(), 1);

    std::vector<int> downs;
    QObject::connect(&p.list, &ListView::KeyDown, [&](int& code, int) { downs.push_back(code); });
    QTest::keyClick(p.list.viewport(), Qt::Key_1, Qt::KeypadModifier);
    QTest::keyClick(p.list.viewport(), Qt::Key_F5);
    EXPECT_EQ(downs, (std::vector<int>{97, 116}));

    p.list.setMultiSelect(true);
    p.list.ListItems(1)->setSelected(true);
    p.list.ListItems(3)->setSelected(true);
    EXPECT_EQ(p.list.selectedItems().size(), 3);
}
