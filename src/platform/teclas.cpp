#include "platform/teclas.h"

#include <QKeyEvent>

namespace platform {

int TeclaAscii(const QKeyEvent* ke) {
    switch (ke->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Delete:
        return 0;
    default:
        break;
    }
    if (ke->modifiers() & Qt::ControlModifier) return 0;
    const QString texto = ke->text();
    if (texto.size() != 1) return 0;
    const char16_t c = texto.at(0).unicode();
    // Control characters and DEL are keys, not text.
    if (c < 32 || c == 127) return 0;
    return c;
}

int CaracterTecleado(const QKeyEvent* ke) {
    const int c = TeclaAscii(ke);
    return c == 8 || c >= 32 ? c : 0;
}

} // namespace platform
