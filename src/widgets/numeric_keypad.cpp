/*
 * Each button is wired to a press method that works out the new text from the one on display. The
 * editing methods hand that text to change(), which shows it and then raises TextChanged.
 * setText() shows a text silently, so a host can copy its box into the keypad without getting the
 * same text back. Enter changes nothing and only raises its signal.
 */
#include "widgets/numeric_keypad.h"

#include "platform/regional.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace widgets {

namespace {
QToolButton* makeButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    // The served box keeps the focus while the keypad is used.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return button;
}
} // namespace

NumericKeypad::NumericKeypad(QWidget* parent) : QWidget(parent), m_display(new QLineEdit(this)) {
    m_display->setObjectName(QStringLiteral("txtDisplay"));
    m_display->setReadOnly(true);
    m_display->setFocusPolicy(Qt::NoFocus);
    m_display->setAlignment(Qt::AlignRight);
    auto* grid = new QGridLayout;
    for (int digit = 0; digit <= 9; ++digit) {
        QToolButton* button =
            makeButton(this, QStringLiteral("cmdDigit%1").arg(digit), QString::number(digit));
        connect(button, &QToolButton::clicked, this, [this, digit] { pressDigit(digit); });
        // Digits 1 to 9 fill the grid from the bottom up: 7 lands at row 2 - 6 / 3 = 0, column 6 %
        // 3 = 0, and 3 at row 2, column 2. Zero needs its own branch, since the formula would give
        // it column -1.
        if (digit == 0)
            grid->addWidget(button, 3, 0);
        else
            grid->addWidget(button, 2 - (digit - 1) / 3, (digit - 1) % 3);
    }
    QToolButton* decimal = makeButton(this, QStringLiteral("cmdDecimal"),
                                      QString(platform::RegionalSettings::current().decimalSeparator));
    connect(decimal, &QToolButton::clicked, this, &NumericKeypad::pressDecimal);
    grid->addWidget(decimal, 3, 1);
    QToolButton* back = makeButton(this, QStringLiteral("cmdBackspace"), QStringLiteral("←"));
    connect(back, &QToolButton::clicked, this, &NumericKeypad::pressBackspace);
    grid->addWidget(back, 3, 2);
    QToolButton* clear = makeButton(this, QStringLiteral("cmdClear"), QStringLiteral("C"));
    connect(clear, &QToolButton::clicked, this, &NumericKeypad::pressClear);
    grid->addWidget(clear, 0, 3);
    QToolButton* enter = makeButton(this, QStringLiteral("cmdEnter"), QStringLiteral("Enter"));
    connect(enter, &QToolButton::clicked, this, &NumericKeypad::pressEnter);
    // Spans rows 1 to 3 of the last column, below Clear in row 0.
    grid->addWidget(enter, 1, 3, 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_display);
    // The stretch of 1 gives spare height to the buttons, not to the display.
    layout->addLayout(grid, 1);
}

QString NumericKeypad::Text() const {
    return m_display->text();
}

void NumericKeypad::setText(const QString& text) {
    m_display->setText(text);
}

// The display is updated before the signal, so a slot that reads Text() gets the new value.
void NumericKeypad::change(const QString& text) {
    m_display->setText(text);
    emit TextChanged(text);
}

void NumericKeypad::pressDigit(int digit) {
    change(Text() + QString::number(digit));
}

void NumericKeypad::pressDecimal() {
    const QChar symbol = platform::RegionalSettings::current().decimalSeparator;
    // A number takes one separator; a second press changes nothing and raises no signal.
    if (Text().contains(symbol)) return;
    change(Text() + symbol);
}

void NumericKeypad::pressBackspace() {
    // With nothing to delete, no TextChanged is raised.
    if (Text().isEmpty()) return;
    change(Text().left(Text().size() - 1));
}

void NumericKeypad::pressClear() {
    change(QString());
}

void NumericKeypad::pressEnter() {
    emit Enter();
}

} // namespace widgets
