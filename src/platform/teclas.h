#pragma once
// The one step from a key to the character it types, as the old KeyPress event carried it, for
// every key filter of the program.
class QKeyEvent;

namespace platform {

// Enter 13, Backspace 8, Esc 27, Tab 9, or the printable character typed; 0 for a key that types
// nothing. Delete (whose text is "\x7f" under X11), the arrows, Home, End and the function keys
// type nothing: they stay with the box. So does a key held with Ctrl (Ctrl+C, Ctrl+V, Ctrl+X,
// Ctrl+Z are the box's editing commands, never typing).
int TeclaAscii(const QKeyEvent* ke);

// The character a key types into a box: Backspace 8 or a printable character; 0 for any other
// key (Enter, Esc and Tab are the form's).
int CaracterTecleado(const QKeyEvent* ke);

} // namespace platform
