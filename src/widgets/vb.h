#pragma once
// Units, key codes and colours as the old controls spoke them, so forms keep their numbers.
#include <QColor>
#include <QFont>
#include <Qt>

class QKeyEvent;
class QWidget;

class QObject;

namespace widgets {

// 15 twips per pixel at 96 DPI; a screen with more DPI gets more pixels per twip.
int twipsToPixels(int twips, const QWidget* reference = nullptr);
int pixelsToTwips(int pixels, const QWidget* reference = nullptr);

// Width of a text in twips, as a form's TextWidth measured it.
int textWidthTwips(const QFont& font, const QString& text, const QWidget* reference = nullptr);

// Shift argument of the old key and mouse events: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState(Qt::KeyboardModifiers modifiers);
// The old virtual key code of a key (13 Enter, 38 Up, 46 Delete, 96-105 keypad digits ...); 0 when none.
int keyCode(const QKeyEvent* event);
// The character code the old KeyPress event carried; 0 when the key types nothing
// (platform::TeclaAscii).
int keyAscii(const QKeyEvent* event);
// Old mouse button argument: 1 left, 2 right, 4 middle.
int mouseButton(Qt::MouseButtons buttons);

// Old colours are &HBBGGRR longs.
QColor vbColor(long bgr);
long toVbColor(const QColor& color);

// The collection errors of the old list and tree: 35601 element not found, 35602 key not unique.
[[noreturn]] void throwNotFound(const QObject* owner);
[[noreturn]] void throwKeyNotUnique(const QObject* owner);

} // namespace widgets
