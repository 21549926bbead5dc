/*
 * Checks the helpers that turn Qt keys, lengths and colours into VB values and back, then drives a
 * tab control and a numeric keypad with simulated mouse clicks. The first test calls free
 * functions and needs no window. The other two show their widgets before clicking and judge them
 * by what their signals delivered.
 */
#include "platform/errors.h"
#include "widgets/numeric_keypad.h"
#include "widgets/tabcontrol.h"
#include "widgets/vb.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using widgets::NumericKeypad;
using widgets::TabControl;

TEST(Vb, KeyCodesTwipsAndColours) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    // The modifier decides between equal Qt keys: 1 gives 49 on the main row and 97 with the
    // keypad modifier, while Return and the keypad's Enter both give 13.
    const Case cases[] = {{Qt::Key_Return, {}, 13}, {Qt::Key_Enter, Qt::KeypadModifier, 13},
                          {Qt::Key_Up, {}, 38},     {Qt::Key_Down, {}, 40},
                          {Qt::Key_Delete, {}, 46}, {Qt::Key_Insert, {}, 45},
                          {Qt::Key_F5, {}, 116},    {Qt::Key_A, {}, 65},
                          {Qt::Key_1, {}, 49},      {Qt::Key_1, Qt::KeypadModifier, 97},
                          {Qt::Key_Escape, {}, 27}, {Qt::Key_PageDown, {}, 34}};
    for (const Case& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(widgets::keyCode(&event), c.code) << c.key;
    }
    // The state is a sum of bits: Shift 1 plus Alt 4 makes 5.
    EXPECT_EQ(widgets::shiftState(Qt::ShiftModifier | Qt::AltModifier), 5);
    // 1440 twips are one inch, so at 96 pixels an inch a pixel is 15 twips.
    EXPECT_EQ(widgets::twipsToPixels(1440), 96);
    EXPECT_EQ(widgets::pixelsToTwips(96), 1440);
    EXPECT_EQ(widgets::twipsToPixels(0), 0);
    EXPECT_EQ(widgets::vbColor(0xC0C0C0), QColor(192, 192, 192));
    // Red is the lowest byte of a VB colour, the reverse of the usual RRGGBB; the grey above reads
    // alike either way, so this value proves the order.
    EXPECT_EQ(widgets::vbColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(widgets::toVbColor(QColor(0, 255, 0)), 0x00FF00);
}

TEST(TabControl, TabsByNumberAndClickWithThePreviousTab) {
    TabControl tabs;
    tabs.AddTab("Comprobantes");
    tabs.AddTab("Medios de Pago");
    tabs.AddTab("Extra");
    std::vector<std::pair<int, int>> clicks;
    QObject::connect(&tabs, &TabControl::Click,
                     [&](int previous) { clicks.emplace_back(previous, tabs.Tab()); });
    tabs.show();
    tabs.setTab(1);
    tabs.setTabCaption(2, "Otros");
    EXPECT_EQ(tabs.TabCaption(2), "Otros");
    tabs.setTabVisible(2, false);
    EXPECT_FALSE(tabs.TabVisible(2));
    QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(0).center());
    // A change made by setTab raises Click just as the mouse does; the new caption and the hidden
    // tab add no entry.
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
    // Tabs count from 0, so with three of them 3 is the first number refused.
    EXPECT_THROW(tabs.setTab(3), platform::VbError);
}

TEST(NumericKeypad, ButtonsHandOverTheTextAndKeepTheBoxFocused) {
    QWidget form;
    auto* box = new QLineEdit(&form);
    auto* pad = new NumericKeypad(&form);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(box);
    layout->addWidget(pad);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    box->setFocus();
    // The box is filled through this signal alone, so the checks on its text also check what the
    // pad hands over.
    QObject::connect(pad, &NumericKeypad::TextChanged, box, &QLineEdit::setText);
    QSignalSpy enters(pad, &NumericKeypad::Enter);
    auto press = [&](const char* name) {
        auto* button = pad->findChild<QToolButton*>(name);
        // A failed ASSERT leaves only this lambda: the click is skipped, but the test goes on.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    pad->setText("1");
    press("cmdDigit2");
    press("cmdDecimal");
    press("cmdDecimal"); // one decimal symbol only
    press("cmdDigit5");
    EXPECT_EQ(box->text(), "12,5");
    press("cmdBackspace");
    EXPECT_EQ(box->text(), "12,");
    press("cmdEnter");
    EXPECT_EQ(enters.count(), 1);
    EXPECT_TRUE(box->hasFocus());
    press("cmdClear");
    EXPECT_EQ(box->text(), "");
}
