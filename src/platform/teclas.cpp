/*
 * Turns Qt key events into small character codes, applies one such code to the text of a date or
 * time box, and decides which key releases count as typing. The key functions and PasoMarco keep
 * no state: the caller passes in text, caret and selection and receives the new text and caret.
 * SueltaQueBusca remembers the keys pressed as typing, so presiona has to see a press before
 * suelta can accept its release.
 */
#include "platform/teclas.h"

#include "platform/dates.h"

#include <QKeyEvent>
#include <QTime>

#include <algorithm>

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
    // Tested after the switch, so Ctrl+Enter still gives 13, while Ctrl+C gives 0 whatever text it
    // carries.
    if (ke->modifiers() & Qt::ControlModifier) return 0;
    const QString texto = ke->text();
    if (texto.size() != 1) return 0;
    const char16_t c = texto.at(0).unicode();
    // Control characters and DEL are keys, not text.
    if (c < 32 || c == 127) return 0;
    return c;
}

int TeclaAscii(const QKeyEvent* ke, bool haySeleccion) {
    if (haySeleccion && ke->key() == Qt::Key_Delete && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return 8;
    return TeclaAscii(ke);
}

int CaracterTecleado(const QKeyEvent* ke) {
    const int c = TeclaAscii(ke);
    return c == 8 || c >= 32 ? c : 0;
}

int CaracterTecleado(const QKeyEvent* ke, bool haySeleccion) {
    const int c = TeclaAscii(ke, haySeleccion);
    return c == 8 || c >= 32 ? c : 0;
}

namespace {

struct Forma {
    int largo;
    QChar separador;
    int posiciones[2]; // of the separators, counted from 1
};

Forma forma(Marco marco) {
    return marco == Marco::Fecha ? Forma{10, u'/', {3, 6}} : Forma{5, u':', {3, 3}};
}

bool separa(const Forma& f, int posicion) {
    return posicion == f.posiciones[0] || posicion == f.posiciones[1];
}

bool esDigito(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool horaValida(const QString& t) {
    const QStringList partes = t.trimmed().split(u':');
    if (partes.size() != 2) return false;
    bool ok1 = false, ok2 = false;
    const int h = partes[0].trimmed().toInt(&ok1), m = partes[1].trimmed().toInt(&ok2);
    return ok1 && ok2 && QTime(h, m).isValid();
}

} // namespace

TeclaEnMarco PasoMarco(Marco marco, const QString& texto, int caret, int selInicio, int selLargo, int tecla,
                       int maxLength) {
    const Forma f = forma(marco);
    const bool digito = tecla >= '0' && tecla <= '9';
    const bool seleccion = selLargo > 0 && tecla != 13;
    if (seleccion && !digito && tecla != 8) return {texto, caret, true};

    // Cut or padded to exactly the frame's length, so the indexing below stays inside the text
    // whatever the box held.
    QString s = texto.leftJustified(f.largo, u' ', true);
    for (int pos : f.posiciones)
        s[pos - 1] = f.separador;
    // Positions are counted from 1; the caret stands after the character the next key overwrites.
    int p = caret == 0 ? 1 : caret;
    if (seleccion) {
        const int desde = std::clamp(selInicio, 0, f.largo);
        const int hasta = std::clamp(selInicio + selLargo, desde, f.largo);
        for (int i = desde; i < hasta; ++i)
            if (!separa(f, i + 1)) s[i] = u' ';
        if (tecla == 8) {
            if (std::none_of(s.cbegin(), s.cend(), esDigito)) return {QString(), 0};
            // The next digit goes where the selection began.
            return {s, desde == 0 ? 0 : desde + 1};
        }
        p = desde + 1;
    }
    if (digito) {
        // In an empty date the keys 3, 1 and 0 land at positions 1, 2 and 4: the third finds caret
        // 3 on the slash and steps over it. Separators are never adjacent, so one step is enough.
        if (separa(f, p)) ++p;
        p = std::min(p, f.largo);
        s[p - 1] = QChar(tecla);
        // At the limit the caret stays where the box leaves a text it is given: at its end.
        p = p < maxLength ? p + 1 : f.largo;
    } else if (tecla == 8) {
        // In a date, Backspace at caret 4 blanks position 4 and leaves 3; the next one finds the
        // slash there and blanks position 2.
        if (separa(f, p)) --p;
        p = std::min(p, f.largo);
        s[p - 1] = u' ';
        p = p > 1 ? p - 1 : 0;
    } else if (tecla == 13) {
        // The text as received is judged, since s has already been forced into the frame. Clearing
        // s also brings the caret to 0 in the final clamp.
        const bool vale = marco == Marco::Fecha ? FechaTecleada(texto).has_value()
                                                : horaValida(texto) || FechaTecleada(texto).has_value();
        if (!vale) s.clear();
    }
    for (int i = 0; i < s.size(); ++i)
        if (!separa(f, i + 1) && !esDigito(s[i])) s[i] = u' ';
    return {s, std::clamp(p, 0, int(s.size()))};
}

void SueltaQueBusca::presiona(const QKeyEvent* ke) {
    const int k = ke->key();
    if ((ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || (k >= Qt::Key_F1 && k <= Qt::Key_F35))
        m_presionadas.remove(k);
    else
        m_presionadas.insert(k);
}

bool SueltaQueBusca::suelta(const QKeyEvent* ke) {
    // Removed before the modifiers are looked at, so a release refused because of Ctrl or Alt
    // still uses up the press.
    const bool tomada = m_presionadas.remove(ke->key());
    return tomada && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace platform
