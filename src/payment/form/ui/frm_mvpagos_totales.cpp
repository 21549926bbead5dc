// The totals boxes of the window: their colours, the boxes only the computation writes, and the
// keys and leaving of the discount and withholding boxes.
#include "payment/form/ui/frm_mvpagos.h"

#include "payment/withholdings/retenciones_manuales.h"

#include "formkit/dll_texto.h"
#include "platform/foco.h"
#include "platform/teclas.h"
#include "widgets/vb.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QTimer>

namespace {

bool tecleable(TotalPago t) {
    return t == TotalPago::Descuentos || t == TotalPago::RetGan || t == TotalPago::RetIB ||
           t == TotalPago::RetIVA || t == TotalPago::RetSUSS;
}

// Keys and focus of the five boxes the clerk may type in, to the form's handlers.
class FiltroTotales : public QObject {
public:
    explicit FiltroTotales(FrmMvPagos& f) : QObject(&f), m_f(f) { setObjectName(QStringLiteral("FiltroTotales")); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        TotalPago caja{};
        if (!m_f.esCajaTotal(watched, caja)) return false;
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            m_f.TxtTot_KeyDown(caja, widgets::keyCode(ke), widgets::shiftState(ke->modifiers()));
            const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
            int ascii = enter ? 13 : platform::CaracterTecleado(ke);
            if (ascii == 0) return false;
            const int antes = ascii;
            m_f.TxtTot_KeyPress(caja, ascii);
            // Refused, or Enter, which moved the focus and is not the box's.
            return ascii == 0 || antes == 13;
        }
        if (event->type() == QEvent::FocusOut) {
            // Another window coming up (a notice, a question) is no leaving of the box.
            if (!platform::DejaLaCaja(static_cast<QFocusEvent*>(event))) return false;
            // A box passed through while a refused one takes the focus back is not left by the
            // clerk: its check would count the refused text into the totals.
            if ((m_rechazada && m_rechazada != watched) || m_f.devuelveFoco()) return false;
            bool cancelar = false;
            m_f.TxtTot_Validate(caja, cancelar);
            if (cancelar) {
                QPointer<QLineEdit> box = m_f.TxtTot(caja);
                m_rechazada = box;
                QTimer::singleShot(0, box, [this, box] {
                    if (box) box->setFocus();
                    m_rechazada = nullptr;
                });
            }
        }
        return false;
    }

private:
    FrmMvPagos& m_f;
    QPointer<QLineEdit> m_rechazada;
};

} // namespace

void FrmMvPagos::instalaTotales() {
    // Only the computation writes these; the clerk reads them.
    for (TotalPago t : {TotalPago::Cobrado, TotalPago::Creditos, TotalPago::Debitos, TotalPago::Anticipo})
        m_totales[size_t(t)]->setReadOnly(true);
    m_filtroTotales = new FiltroTotales(*this);
    for (size_t i = 0; i < m_totales.size(); ++i)
        if (tecleable(TotalPago(i))) m_totales[i]->installEventFilter(m_filtroTotales);
}

bool FrmMvPagos::esCajaTotal(const QObject* w, TotalPago& cual) const {
    for (size_t i = 0; i < m_totales.size(); ++i)
        if (m_totales[i] == w) {
            cual = TotalPago(i);
            return tecleable(cual);
        }
    return false;
}

void FrmMvPagos::TxtTot_KeyDown(TotalPago cual, int KeyCode, int /*Shift*/) {
    if (cual == TotalPago::Descuentos) return;
    retenciones::TeclaAbajo(*this, cual, KeyCode);
}

void FrmMvPagos::TxtTot_KeyPress(TotalPago cual, int& KeyAscii) {
    // The discount has no code to ask for and no Enter of its own.
    if (cual != TotalPago::Descuentos) KeyAscii = retenciones::TeclaPresionada(*this, cual, KeyAscii);
    // What is typed is an amount as the means cells read it.
    if (KeyAscii >= 32) Dll_Texto::TeclaImporte(m_totales[size_t(cual)], KeyAscii);
}

void FrmMvPagos::TxtTot_Validate(TotalPago cual, bool& Cancel) {
    // The save computes the totals itself.
    if (m_estado.mGrabando || m_cerrando) return;
    Cancel = !retenciones::ValidaCaja(*this, cual);
}

void FrmMvPagos::setColoresTotal(TotalPago cual, const QColor& fondo, const QColor& letra) {
    QLineEdit* box = m_totales.at(size_t(cual));
    QPalette p = box->palette();
    // Every new order sets them back: a palette set again is resolved and spread again.
    if (p.color(QPalette::Base) == fondo && p.color(QPalette::Text) == letra) return;
    p.setColor(QPalette::Base, fondo);
    p.setColor(QPalette::Text, letra);
    box->setPalette(p);
}

QColor FrmMvPagos::FondoTotal(TotalPago cual) const {
    return m_totales.at(size_t(cual))->palette().color(QPalette::Base);
}

QColor FrmMvPagos::LetraTotal(TotalPago cual) const {
    return m_totales.at(size_t(cual))->palette().color(QPalette::Text);
}
