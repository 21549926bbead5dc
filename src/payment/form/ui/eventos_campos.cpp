#include "payment/form/ui/eventos_campos.h"

#include "payment/form/ui/frm_mvpagos.h"

#include "controls/codesearch/busquedacodigo.h"
#include "controls/codesearch/rt_busquedacodigo.h"
#include "controls/toolbar/utilbrix.h"
#include "formkit/dll_texto.h"
#include "platform/errors.h"
#include "widgets/vb.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>

namespace {

void fondo(QLineEdit* box, const QColor& color) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, color);
    box->setPalette(p);
}

} // namespace

EventosCampos::EventosCampos(FrmMvPagos& form, std::vector<QLineEdit*> campos,
                             std::function<void(QLineEdit*)> validar)
    : QObject(&form), m_form(form), m_campos(std::move(campos)), m_validaAlSalir(m_campos.size(), true),
      m_validar(std::move(validar)), m_teclasSueltas(m_campos.size()) {
    setObjectName(QStringLiteral("EventosCampos"));
    for (QLineEdit* box : m_campos)
        box->installEventFilter(this);
}

int EventosCampos::indice(QObject* w) const {
    for (size_t i = 0; i < m_campos.size(); ++i)
        if (m_campos[i] == w) return int(i);
    return -1;
}

void EventosCampos::selecciona(int Index) {
    QLineEdit* box = m_campos[size_t(Index)];
    box->setSelection(0, int(box->text().trimmed().size()));
}

void EventosCampos::GotFocus(int Index) {
    EstadoPago& e = m_form.estado();
    e.IndiceCampoActual = Index;
    m_validaAlSalir[size_t(Index)] = false;
    e.mTextoActual = &m_form.txtfields(Index);
    fondo(m_campos[size_t(Index)], QColor(0x00, 0xFF, 0xFF));
    // After the box's own focus handling, which would select everything on Tab.
    QLineEdit* box = m_campos[size_t(Index)];
    QTimer::singleShot(0, box, [this, Index, box] {
        if (!box->hasFocus()) return;
        const bool consulta = m_form.UtilBrix1() && m_form.UtilBrix1()->ConsultaEnabled();
        if (Index != 0 || consulta)
            selecciona(Index);
        else
            box->deselect();
    });
}

bool EventosCampos::KeyDown(int Index, int KeyCode, int /*Shift*/) {
    QLineEdit* box = m_campos[size_t(Index)];
    if (BusquedaCodigo* b = m_form.BusquedaCodigo1()) b->CodigoAnt = box->text();
    if (!Dll_Texto::ClsValidar(KeyCode)) return false;
    m_validar(box);
    m_validaAlSalir[size_t(Index)] = false;
    if (m_form.estado().mErrorValidacion) return true;
    gTexto().ClsKeyDown(KeyCode, box);
    return true;
}

void EventosCampos::KeyPress(int Index, int& KeyAscii) {
    QLineEdit* box = m_campos[size_t(Index)];
    const QString campo = box->property("DataField").toString().trimmed();
    if (campo.left(3).compare(QLatin1String("OBS"), Qt::CaseInsensitive) == 0) return;
    gTexto().ClsDatosOk(box, KeyAscii);
}

// Ctrl, Alt and the function keys never reach it: the press decides (m_teclasSueltas).
void EventosCampos::KeyUp(int Index, int KeyCode, int /*Shift*/) {
    BusquedaCodigo* b = m_form.BusquedaCodigo1();
    if (!b) return;
    QLineEdit* box = m_campos[size_t(Index)];
    b->Buscar = box->text();
    int16_t codigo = int16_t(KeyCode);
    QString modo = QStringLiteral("0");
    try {
        Rt_BusquedaCodigo::UbicarBusquedaCodigo(*b, box, codigo, modo);
    } catch (const platform::VbError&) {
        // The code search is a help: a failing one leaves the field as typed.
    }
}

void EventosCampos::LostFocus(int Index) {
    fondo(m_campos[size_t(Index)], Qt::white);
}

void EventosCampos::MouseDown(int Index) {
    // A greyed box takes no press (its filter still sees it): the box the clerk works in stays the
    // current one, and no command writes into the greyed one.
    if (!m_campos[size_t(Index)]->isEnabled()) return;
    m_form.estado().mTextoActual = &m_form.txtfields(Index);
}

void EventosCampos::Validate(int Index, bool& /*Cancel*/) {
    if (m_validaAlSalir[size_t(Index)]) m_validar(m_campos[size_t(Index)]);
}

// The typed character through the field's input rules; the masks write it themselves.
bool EventosCampos::teclaCaracter(int Index, QEvent* event) {
    return Dll_Texto::FiltraTecla(m_campos[size_t(Index)], static_cast<QKeyEvent*>(event),
                                  [this, Index](int& ascii) { KeyPress(Index, ascii); });
}

bool EventosCampos::eventFilter(QObject* watched, QEvent* event) {
    const int i = indice(watched);
    if (i < 0) return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        m_teclasSueltas[size_t(i)].olvida();
        GotFocus(i);
        break;
    case QEvent::FocusOut: {
        bool cancelar = false;
        Validate(i, cancelar);
        LostFocus(i);
        break;
    }
    case QEvent::MouseButtonPress:
        MouseDown(i);
        break;
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        const int codigo = widgets::keyCode(ke);
        const int shift = widgets::shiftState(ke->modifiers());
        m_teclasSueltas[size_t(i)].presiona(ke);
        if (Dll_Texto::ClsValidar(codigo)) {
            // Enter also reaches the input rules, which complete a date before it is checked.
            if (codigo == 13) {
                int ascii = 13;
                KeyPress(i, ascii);
            }
            return KeyDown(i, codigo, shift);
        }
        KeyDown(i, codigo, shift);
        return teclaCaracter(i, event);
    }
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        // The press decides: Ctrl let go before A still leaves Ctrl+A an editing command.
        if (m_teclasSueltas[size_t(i)].suelta(ke))
            KeyUp(i, widgets::keyCode(ke), widgets::shiftState(ke->modifiers()));
        break;
    }
    default:
        break;
    }
    return false;
}
