/*
 * Translates between Qt's values and the numbers the old controls used, in both directions for
 * sizes and colours and from Qt only for keys and buttons. The functions keep no state. Both size
 * conversions share dpiScale(), so a round trip needs the same reference widget each way, and
 * rounding may still shift it slightly.
 */
#include "widgets/vb.h"

#include "platform/errors.h"
#include "platform/teclas.h"
#include <QObject>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace widgets {

namespace {
// Gives 1.0 at 96 DPI and 1.5 at 144. Without a reference the primary screen decides, and without
// a screen, or with an unusable DPI, 96 is assumed.
double dpiScale(const QWidget* reference) {
    double dpi = 96.0;
    if (reference)
        dpi = reference->logicalDpiX();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchX();
    if (dpi <= 0) dpi = 96.0;
    return dpi / 96.0;
}
} // namespace

int twipsToPixels(int twips, const QWidget* reference) {
    if (twips <= 0) return 0;
    // At 144 DPI, 150 twips give 10 * 1.5 = 15 pixels. A positive size never vanishes: 5 twips at
    // 96 DPI round to 0 and are raised to 1.
    return std::max(1, static_cast<int>(std::lround(twips / 15.0 * dpiScale(reference))));
}

int pixelsToTwips(int pixels, const QWidget* reference) {
    if (pixels <= 0) return 0;
    return static_cast<int>(std::lround(pixels * 15.0 / dpiScale(reference)));
}

int textWidthTwips(const QFont& font, const QString& text, const QWidget* reference) {
    return pixelsToTwips(QFontMetrics(font).horizontalAdvance(text), reference);
}

int shiftState(Qt::KeyboardModifiers modifiers) {
    // The values are bits and add up: Shift with Ctrl gives 3.
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= 1;
    if (modifiers & Qt::ControlModifier) shift |= 2;
    if (modifiers & Qt::AltModifier) shift |= 4;
    return shift;
}

int keyCode(const QKeyEvent* event) {
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    // Qt's codes for digits and letters already equal the old ones, so they pass through. Keypad
    // digits move to their own range: keypad 5 gives 96 + 5 = 101.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 96 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; the old code is the same for both, and Shift travels in
    // shiftState().
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Clear:
        return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Asterisk:
        // Outside the keypad the asterisk has no code here, so TreeView raises no KeyDown for it.
        return keypad ? 106 : 0;
    case Qt::Key_Plus:
        return keypad ? 107 : 187;
    case Qt::Key_Minus:
        return keypad ? 109 : 189;
    case Qt::Key_Period:
        return keypad ? 110 : 190;
    case Qt::Key_Comma:
        // The keypad's decimal key may type a period or a comma, so both give 110.
        return keypad ? 110 : 188;
    case Qt::Key_Slash:
        return keypad ? 111 : 191;
    default:
        return 0;
    }
}

int keyAscii(const QKeyEvent* event) {
    return platform::TeclaAscii(event);
}

int mouseButton(Qt::MouseButtons buttons) {
    int button = 0;
    if (buttons & Qt::LeftButton) button |= 1;
    if (buttons & Qt::RightButton) button |= 2;
    if (buttons & Qt::MiddleButton) button |= 4;
    return button;
}

QColor vbColor(long bgr) {
    // Red sits in the lowest byte: 0xFF0000 is pure blue. Bits above the lower 24 are ignored.
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

long toVbColor(const QColor& color) {
    // The reverse of vbColor(), without alpha: red 255, green 128, blue 0 give 255 + 128 * 256 =
    // 33023.
    return static_cast<long>(color.red()) | (static_cast<long>(color.green()) << 8) |
           (static_cast<long>(color.blue()) << 16);
}

// The owner must not be null: its object name goes into the error to tell which control raised it.
void throwNotFound(const QObject* owner) {
    throw platform::VbError(35601, QStringLiteral("No se encontró el elemento"), owner->objectName());
}

void throwKeyNotUnique(const QObject* owner) {
    throw platform::VbError(35602, QStringLiteral("La clave no es única en la colección"),
                            owner->objectName());
}

} // namespace widgets
