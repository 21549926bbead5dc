/*
 * Drives a UtilBrix through its item calls, mouse clicks and function keys, and checks the item
 * table and the signals that come out. The cases share the fixture's bar, created anew for each
 * test, and loadPaymentSet gives many of them the same starting buttons. Signals are watched with
 * spies or lambdas connected before the press, since an earlier emission would be missed. Item
 * keys are matched without regard to case throughout.
 */
#include "toolbar_fixture.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalSpy>
#include <stdexcept>

using namespace toolbartest;

namespace {

class ToolbarItems : public ToolbarTest {
protected:
    // Emptying the bar first matters when this is called again in a loop: adding an existing key
    // keeps its disabled state, so a button disabled by one case would stay so in the next. NUEVO
    // ends up at index 0, and the last two buttons are checkable.
    void loadPaymentSet() {
        bar->ClearItems();
        for (const char* k : {"NUEVO", "CONSULTAR", "Planilla", "Comprobante", "CuentaCorriente",
                              "UNIDADNEGOCIO", "CANCELAR", "GRABAR", "CERRAR"})
            bar->AddItem(QString::fromLatin1(k), QString::fromLatin1(k));
        bar->AddItem(QStringLiteral("IMPRESORA"), QStringLiteral("Impresora"), {}, true);
        bar->AddItem(QStringLiteral("COMPARTIR"), QStringLiteral("Compartir"), {}, true);
    }
};

TEST_F(ToolbarItems, SameKeyInAnotherCaseUpdatesOneButtonAndClickCarriesUpperCase) {
    bar->ClearItems();
    ASSERT_TRUE(bar->AddItem(QStringLiteral("Planilla"), QStringLiteral("Planilla")));
    ASSERT_TRUE(bar->AddItem(QStringLiteral("PLANILLA"), QStringLiteral("Planilla nueva")));
    EXPECT_EQ(bar->itemCount(), 1);
    EXPECT_EQ(bar->item(0).tag, QStringLiteral("PLANILLA"));
    EXPECT_EQ(bar->item(0).caption, QStringLiteral("Planilla nueva"));

    QSignalSpy clicks(bar, &UtilBrix::click);
    press(QStringLiteral("planilla"));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toString(), QStringLiteral("PLANILLA"));
    // The press also makes the button the active one.
    EXPECT_EQ(bar->activeIndex(), 0);
}

// AddItem on an existing key shows the button again and takes the checkable flag from the new
// call. That flag is left out here, so the checked state goes with it, while enabled, badge and
// attention survive.
TEST_F(ToolbarItems, ReAddingKeepsStateButDropsCheckable) {
    bar->ClearItems();
    bar->AddItem(QStringLiteral("Comprobante"), QStringLiteral("Comprobante"), {}, true);
    bar->SetItemChecked(QStringLiteral("COMPROBANTE"), true);
    bar->SetItemEnabled(QStringLiteral("Comprobante"), false);
    bar->SetItemBadge(QStringLiteral("Comprobante"), 7);
    bar->SetItemAttention(QStringLiteral("Comprobante"), true);
    bar->SetItemVisible(QStringLiteral("Comprobante"), false);

    bar->AddItem(QStringLiteral("comprobante"), QStringLiteral("Comprobante"));
    const auto& it = bar->item(0);
    EXPECT_TRUE(it.visible);
    EXPECT_FALSE(it.enabled);
    EXPECT_EQ(it.badge, 7);
    EXPECT_TRUE(it.attention);
    EXPECT_FALSE(bar->ItemCheckable(QStringLiteral("Comprobante")));
    EXPECT_FALSE(bar->ItemChecked(QStringLiteral("Comprobante")));
    // A blank key is refused: the call answers false and the table does not grow.
    EXPECT_FALSE(bar->AddItem(QStringLiteral(" "), QStringLiteral("|")));
    EXPECT_EQ(bar->itemCount(), 1);
}

// itemCapacity is the highest index, not the number of slots: 18 means 19 slots, so K19 still
// fits. K20 doubles them to 38 and K39 doubles them again to 76.
TEST_F(ToolbarItems, TableGrowsByDoublingTheSlots) {
    bar->ClearItems();
    EXPECT_EQ(bar->itemCapacity(), 18);
    for (int i = 1; i <= 19; ++i)
        bar->AddItem(QStringLiteral("K%1").arg(i), QStringLiteral("C"));
    EXPECT_EQ(bar->itemCapacity(), 18);
    bar->AddItem(QStringLiteral("K20"), QStringLiteral("C"));
    EXPECT_EQ(bar->itemCapacity() + 1, 38);
    for (int i = 21; i <= 39; ++i)
        bar->AddItem(QStringLiteral("K%1").arg(i), QStringLiteral("C"));
    EXPECT_EQ(bar->itemCapacity() + 1, 76);
    EXPECT_EQ(bar->itemCount(), 39);
    // The item added last is found at index 38, so growing the table keeps the order of the items.
    EXPECT_EQ(bar->FindItem(QStringLiteral("k39")), 38);
}

TEST_F(ToolbarItems, BadgeAndAttentionValues) {
    bar->ClearItems();
    bar->AddItem(QStringLiteral("A"), QStringLiteral("A"));
    // A negative badge is stored as 0.
    bar->SetItemBadge(QStringLiteral("A"), -5);
    EXPECT_EQ(bar->item(0).badge, 0);
    bar->SetItemAttention(QStringLiteral("A"), true);
    EXPECT_EQ(bar->item(0).attentionColor, utilbrix::rgbColour(220, 64, 64));
    bar->SetItemAviso(QStringLiteral("A"), true, static_cast<int32_t>(utilbrix::rgbColour(0, 200, 0)));
    // Switching the attention off and on again keeps the colour given through SetItemAviso; the
    // default red seen above does not come back.
    bar->SetItemAttention(QStringLiteral("A"), false);
    bar->SetItemAttention(QStringLiteral("A"), true);
    EXPECT_EQ(bar->item(0).attentionColor, utilbrix::rgbColour(0, 200, 0));
    EXPECT_TRUE(bar->ItemAviso(QStringLiteral("a")));
    EXPECT_FALSE(bar->ItemAttention(QStringLiteral("missing")));
}

TEST_F(ToolbarItems, DefaultSetShowsTheSevenStandardCommands) {
    bar->LoadDefaultItems();
    // The set holds 19 items, but 12 of them start hidden. The visible ones are listed in table
    // order.
    ASSERT_EQ(bar->itemCount(), 19);
    QStringList shown;
    for (int i = 0; i < bar->itemCount(); ++i)
        if (bar->item(i).visible) shown << bar->item(i).tag;
    EXPECT_EQ(shown,
              (QStringList{"NUEVO", "BORRAR", "REPORTE", "CONSULTAR", "CANCELAR", "GRABAR", "CERRAR"}));
    EXPECT_EQ(bar->item(12).caption, QStringLiteral("Unidad de Negocio"));

    bar->LoadDefaultItemsReportes();
    // Loading another set replaces the first: 5 items, not 19 + 5.
    EXPECT_EQ(bar->itemCount(), 5);
    EXPECT_EQ(bar->item(3).tag, QStringLiteral("COMPARTIR"));
    EXPECT_TRUE(bar->item(4).visible);
}

TEST_F(ToolbarItems, CheckablePressFlipsStateAndRaisesCheckClickFirst) {
    loadPaymentSet();
    bar->setCompartirChecked(false);
    // Both signals write to one list, so their order relative to each other can be checked.
    // CheckClick carries the caption and the new state, click carries the key.
    QStringList events;
    QObject::connect(bar, &UtilBrix::CheckClick, [&](const QString& caption, bool checked) {
        events << QStringLiteral("CheckClick:%1:%2").arg(caption).arg(checked);
    });
    QObject::connect(bar, &UtilBrix::click,
                     [&](const QString& key) { events << QStringLiteral("click:") + key; });
    press(QStringLiteral("COMPARTIR"));
    EXPECT_TRUE(bar->CompartirChecked());
    EXPECT_TRUE(bar->ItemChecked(QStringLiteral("compartir")));
    press(QStringLiteral("COMPARTIR"));
    EXPECT_FALSE(bar->CompartirChecked());
    EXPECT_EQ(events, (QStringList{"CheckClick:Compartir:1", "click:COMPARTIR", "CheckClick:Compartir:0",
                                   "click:COMPARTIR"}));
    // A checkable button is never painted active.
    EXPECT_EQ(bar->look(bar->FindItem(QStringLiteral("COMPARTIR"))).back, bar->EffectiveBackColor());
}

// A checked state is ignored on a plain button, and taking the checkable flag away clears a state
// already set.
TEST_F(ToolbarItems, CheckedStateOnlyForCheckableButtons) {
    loadPaymentSet();
    bar->SetItemChecked(QStringLiteral("NUEVO"), true);
    EXPECT_FALSE(bar->ItemChecked(QStringLiteral("NUEVO")));
    bar->SetItemChecked(QStringLiteral("IMPRESORA"), true);
    EXPECT_TRUE(bar->ImpresoraChecked());
    bar->SetItemCheckable(QStringLiteral("impresora"), false);
    EXPECT_FALSE(bar->ImpresoraCheckable());
    EXPECT_FALSE(bar->ImpresoraChecked());
    bar->setImpresoraChecked(true); // ignored while not checkable
    EXPECT_FALSE(bar->ImpresoraChecked());
}

TEST_F(ToolbarItems, HostExceptionInClickNeverEscapes) {
    loadPaymentSet();
    // Counts the calls to show that both the mouse and the key reached the throwing handler;
    // without it, a press that did nothing would pass too.
    int calls = 0;
    QObject::connect(bar, &UtilBrix::click, [&](const QString&) {
        ++calls;
        throw std::runtime_error("host failed");
    });
    EXPECT_NO_THROW(press(QStringLiteral("GRABAR")));
    EXPECT_NO_THROW(bar->KeyAnalisis(113));
    EXPECT_EQ(calls, 2);
}

TEST_F(ToolbarItems, MouseIgnoredWhileControlDisabledButKeysStillWork) {
    loadPaymentSet();
    QSignalSpy clicks(bar, &UtilBrix::click);
    // Disabling the whole control stops the mouse but not KeyAnalisis, where 113 is the key code
    // of F2 and leads to GRABAR. Further down a single disabled button on an enabled control
    // ignores the mouse as well.
    bar->setCtlEnabled(false);
    press(QStringLiteral("GRABAR"));
    EXPECT_EQ(clicks.count(), 0);
    bar->KeyAnalisis(113);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toString(), QStringLiteral("GRABAR"));

    bar->setCtlEnabled(true);
    bar->SetItemEnabled(QStringLiteral("GRABAR"), false);
    press(QStringLiteral("GRABAR"));
    EXPECT_EQ(clicks.count(), 1);
}

// One row of the key table, applied to a freshly loaded payment set.
struct KeyCase {
    int key;
    const char* hidden;   // key hidden before the press, or ""
    const char* disabled; // key disabled before the press, or ""
    const char* expected; // "" for no click
};

TEST_F(ToolbarItems, FunctionKeysOfTheHostFollowTheTable) {
    // Esc is the one key here with a second choice: it goes to CERRAR when CANCELAR is hidden or
    // disabled. The other keys give no click when their button is hidden, disabled or not on the
    // bar.
    const KeyCase cases[] = {
        {Qt::Key_Escape, "", "", "CANCELAR"},
        {Qt::Key_Escape, "CANCELAR", "", "CERRAR"},
        {Qt::Key_Escape, "", "CANCELAR", "CERRAR"},
        {Qt::Key_F2, "", "", "GRABAR"},
        {Qt::Key_F2, "", "GRABAR", ""},
        {Qt::Key_F3, "", "", "NUEVO"},
        {Qt::Key_F4, "", "", ""}, // REPORTE is not on this bar
        {Qt::Key_F5, "", "", "CONSULTAR"},
        {Qt::Key_F6, "PLANILLA", "", ""},
        {Qt::Key_F6, "", "", "PLANILLA"},
        {Qt::Key_F10, "", "", ""},
        {Qt::Key_F7, "", "", ""},
    };
    bar->installKeyFilter(host.get());
    for (const auto& c : cases) {
        loadPaymentSet();
        if (*c.hidden) bar->SetItemVisible(QString::fromLatin1(c.hidden), false);
        if (*c.disabled) bar->SetItemEnabled(QString::fromLatin1(c.disabled), false);
        // Created after the buttons are prepared, so it counts what the key press causes and
        // nothing earlier.
        QSignalSpy clicks(bar, &UtilBrix::click);
        QTest::keyClick(host.get(), static_cast<Qt::Key>(c.key));
        if (*c.expected) {
            ASSERT_EQ(clicks.count(), 1) << c.key << " " << c.expected;
            EXPECT_EQ(clicks.at(0).at(0).toString(), QString::fromLatin1(c.expected));
        } else {
            EXPECT_EQ(clicks.count(), 0) << c.key;
        }
    }
    // F4 and F10 reach REPORTE and BORRAR on the standard set.
    bar->LoadDefaultItems();
    for (const auto& [key, expected] : {std::pair{Qt::Key_F4, "REPORTE"}, std::pair{Qt::Key_F10, "BORRAR"}}) {
        QSignalSpy clicks(bar, &UtilBrix::click);
        QTest::keyClick(host.get(), key);
        ASSERT_EQ(clicks.count(), 1) << expected;
        EXPECT_EQ(clicks.at(0).at(0).toString(), QString::fromLatin1(expected));
        // The same spy stays at 1 after the second press, which shows that a disabled button does
        // not answer its key.
        bar->SetItemEnabled(QString::fromLatin1(expected), false);
        QTest::keyClick(host.get(), key);
        EXPECT_EQ(clicks.count(), 1) << expected;
    }
}

TEST_F(ToolbarItems, EscWithoutCancelarOrCerrarDoesNothing) {
    bar->ClearItems();
    bar->AddItem(QStringLiteral("GRABAR"), QStringLiteral("Grabar"));
    QSignalSpy clicks(bar, &UtilBrix::click);
    // 27 is the key code of Esc; with neither of its two buttons present it must not reach GRABAR.
    bar->KeyAnalisis(27);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ToolbarItems, KeyFromAFocusedChildIsSeenOnce) {
    loadPaymentSet();
    // A plain QWidget does not accept the key press, so Qt hands it on to the parent. The same
    // press can thus come by more than once on its way up, and must still give one click.
    auto* child = new QWidget(host.get());
    child->setFocusPolicy(Qt::StrongFocus);
    child->setGeometry(0, 80, 50, 20);
    child->show();
    bar->installKeyFilter(host.get());
    QSignalSpy clicks(bar, &UtilBrix::click);
    QTest::keyClick(child, Qt::Key_F2);
    EXPECT_EQ(clicks.count(), 1);
    // The command sends a key of its own before the F5 climbs on (a lookup's choice confirmed
    // with a Tab): still one click.
    auto enviaTab = QObject::connect(bar, &UtilBrix::click, child, [child] {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(child, &tab);
    });
    QTest::keyClick(child, Qt::Key_F5);
    // One click from F2 and one from F5; the spy is not cleared in between.
    EXPECT_EQ(clicks.count(), 2);
    QObject::disconnect(enviaTab);
}

TEST_F(ToolbarItems, HidingTheActiveButtonAndClearingResetState) {
    loadPaymentSet();
    bar->SetActive(QStringLiteral("GRABAR"));
    EXPECT_EQ(bar->activeIndex(), bar->FindItem(QStringLiteral("GRABAR")));
    bar->SetItemVisible(QStringLiteral("GRABAR"), false);
    // Hiding the active button leaves none active, which is reported as -1.
    EXPECT_EQ(bar->activeIndex(), -1);
    bar->SetActive(QStringLiteral("GRABAR")); // hidden: ignored
    EXPECT_EQ(bar->activeIndex(), -1);
    QTest::mouseMove(bar, faceCentre(QStringLiteral("NUEVO")));
    EXPECT_EQ(bar->hoverIndex(), 0);
    // Clearing must also drop the hover index, or it would point at an item that is gone.
    bar->ClearItems();
    EXPECT_EQ(bar->hoverIndex(), -1);
    EXPECT_EQ(bar->itemCount(), 0);
}

} // namespace

namespace {

// A key with a picture of its own gets it wherever it stands and in whatever case it is written.
// Other keys take the picture numbered like their position.
TEST_F(ToolbarItems, BuiltInPictureByKeyElseByPosition) {
    bar->ClearItems();
    for (const char* k : {"nuevo", "GRABAR", "Planilla", "Comprobante"})
        bar->AddItem(QString::fromLatin1(k), QString::fromLatin1(k));
    EXPECT_EQ(bar->facePicture(0), 0);
    EXPECT_EQ(bar->facePicture(1), 6);
    EXPECT_EQ(bar->facePicture(2), 4);
    EXPECT_EQ(bar->facePicture(3), 3); // no picture of its own: the one of its position
    // Fills indexes 4 to 24, so that Comprobante2 lands on 25. No picture belongs to that position
    // and the answer is -1, while Caja on 26 still gets 11 through its key.
    for (int i = 4; i < 25; ++i)
        bar->AddItem(QStringLiteral("K%1").arg(i), QStringLiteral("K"));
    bar->AddItem(QStringLiteral("Comprobante2"), QStringLiteral("C"));
    EXPECT_EQ(bar->facePicture(25), -1);
    bar->AddItem(QStringLiteral("Caja"), QStringLiteral("Caja"));
    EXPECT_EQ(bar->facePicture(26), 11);
}

TEST_F(ToolbarItems, ReportSetThenStandardSetKeepTheirOwnCaptions) {
    bar->LoadDefaultItemsReportes();
    // The first report button has picture 15; after the standard set is loaded, the same index
    // must show NUEVO with its own caption and nothing of the report set.
    EXPECT_EQ(bar->facePicture(0), 15);
    bar->LoadDefaultItems();
    EXPECT_EQ(bar->item(0).tag, QStringLiteral("NUEVO"));
    EXPECT_EQ(bar->item(0).caption, QStringLiteral("Nuevo"));
}

TEST_F(ToolbarItems, LosingTheFocusEndsTheActiveButton) {
    loadPaymentSet();
    bar->SetActive(QStringLiteral("GRABAR"));
    // Losing the focus because another window became active keeps the active button; moving on
    // with Tab ends it. The events are sent directly, so the test does not depend on the real
    // window focus.
    QFocusEvent windowSwitch(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(bar, &windowSwitch);
    EXPECT_EQ(bar->activeIndex(), bar->FindItem(QStringLiteral("GRABAR")));
    QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(bar, &tab);
    EXPECT_EQ(bar->activeIndex(), -1);
}

TEST_F(ToolbarItems, ActivityBarLook) {
    bar->AplicarEstiloVSCode(false);
    EXPECT_FALSE(bar->ShowCaptions());
    EXPECT_EQ(bar->ItemHeight(), 600);
    EXPECT_EQ(bar->NormalBackColor(), utilbrix::rgbColour(52, 52, 52));
    // Set to another value first, so that the 42 below can only come from applying the style.
    bar->setIconPx(20);
    bar->AplicarEstiloVSCode(true, 64);
    EXPECT_EQ(bar->IconPx(), 42);
    EXPECT_EQ(bar->ItemHeight(), 520);
    EXPECT_FALSE(bar->Horizontal());
}

} // namespace
