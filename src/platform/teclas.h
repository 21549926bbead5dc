#pragma once
// The one step from a key to the character it types, as the old KeyPress event carried it, for
// every key filter of the program; the one step of the masked boxes (a date, a time) that write
// the typed digits into a frame of their own; and which key releases may start a code search.
#include <QSet>
#include <QString>

class QKeyEvent;

namespace platform {

// Enter 13, Backspace 8, Esc 27, Tab 9, or the printable character typed; 0 for a key that types
// nothing. Delete (whose text is "\x7f" under X11), the arrows, Home, End and the function keys
// type nothing: they stay with the box. So does a key held with Ctrl (Ctrl+C, Ctrl+V, Ctrl+X,
// Ctrl+Z are the box's editing commands, never typing).
int TeclaAscii(const QKeyEvent* ke);
// The same in a box that holds a selection: Delete over it removes it as Backspace does, so the
// box's rules (a mask) see it as Backspace (8).
int TeclaAscii(const QKeyEvent* ke, bool haySeleccion);

// The character a key types into a box: Backspace 8 or a printable character; 0 for any other
// key (Enter, Esc and Tab are the form's).
int CaracterTecleado(const QKeyEvent* ke);
int CaracterTecleado(const QKeyEvent* ke, bool haySeleccion);

// The frames a masked box keeps while the clerk types: dd/mm/yyyy and hh:mm.
enum class Marco { Fecha, Hora };

struct TeclaEnMarco {
    QString texto;
    int caret = 0;
    // A key refused over a selection leaves the box as it was, the selection included.
    bool sinCambio = false;
};

// One key in a masked box: its text, its caret, its selection (start and length; 0 for none),
// the key (a digit, Backspace 8, Enter 13; any other is refused) and the box's length limit.
// A digit overwrites the character before the caret (the first at the start) and moves on over
// the separators; Backspace blanks it and steps back; Enter empties a text that is no date (no
// time). Over a selection the key replaces it whole: its digits are blanked and a digit is written
// where it began, so a digit typed over the whole text starts the frame afresh; Backspace over a
// selection that holds every digit empties the box.
TeclaEnMarco PasoMarco(Marco marco, const QString& texto, int caret, int selInicio, int selLargo, int tecla,
                       int maxLength);

// A code search opens on the release of a key typed in its box, never on a command: a key
// pressed with Ctrl or Alt (Ctrl+A, Ctrl+V), a function key (F5 is the lookup), or a key whose
// press the box did not take (Ctrl let go before A still leaves Ctrl+A a command).
class SueltaQueBusca {
public:
    // A key pressed in the box (or in the control that opened it with that key).
    void presiona(const QKeyEvent* ke);
    // True when the release of this key may search; the key is forgotten.
    bool suelta(const QKeyEvent* ke);
    void olvida() { m_presionadas.clear(); }

private:
    QSet<int> m_presionadas;
};

} // namespace platform
