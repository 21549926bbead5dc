#pragma once
// On-screen numeric keypad: shows the text of the box it serves and hands back every change.
#include <QWidget>

class QLineEdit;

namespace widgets {

class NumericKeypad : public QWidget {
    Q_OBJECT
public:
    explicit NumericKeypad(QWidget* parent = nullptr);

    QString Text() const;
    // Shows a text without raising TextChanged.
    void setText(const QString& text);

    // What the buttons do, for hosts and tests that drive the keypad directly.
    void pressDigit(int digit);
    void pressDecimal();
    void pressBackspace();
    void pressClear();
    void pressEnter();

signals:
    void TextChanged(const QString& Text);
    void Enter();

private:
    void change(const QString& text);

    QLineEdit* m_display;
};

} // namespace widgets
