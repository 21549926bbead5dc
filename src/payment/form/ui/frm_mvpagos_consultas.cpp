// The payment window's share of the liquidation and the lookups: the order combo's events, the
// code-search controls' chosen codes, and the header fields' key handler reached with a code.
#include "payment/form/ui/frm_mvpagos.h"

#include "payment/form/ui/eventos_campos.h"

#include "controls/codesearch/busquedacodigo.h"
#include "formkit/dll_texto.h"
#include "platform/errors.h"
#include "platform/foco.h"
#include "platform/teclas.h"
#include "widgets/vb.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Each step is tried even when one before it failed.
template <typename... Pasos> void cadaPaso(Pasos&&... pasos) {
    (
        [&] {
            try {
                pasos();
            } catch (const platform::VbError&) {
            }
        }(),
        ...);
}

// The order combo's keys and focus, handed to the form.
class FiltroCmbOrden : public QObject {
public:
    FiltroCmbOrden(FrmMvPagos& form, QComboBox* combo) : QObject(combo), m_form(form) {
        combo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            // Opening the list, or a message coming up, takes the focus for a moment: no leaving.
            if (platform::DejaLaCaja(static_cast<QFocusEvent*>(event)) && m_form.estado().mLiquidacion)
                m_form.CmbOrden_LostFocus();
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        // Enter and what the key types; Delete, Backspace and the other editing keys stay with the
        // combo's box.
        int ascii = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter ? 13 : platform::CaracterTecleado(ke);
        if (ascii == 0 || ascii == 8) return false;
        m_form.CmbOrden_KeyPress(ascii);
        return true;
    }

private:
    FrmMvPagos& m_form;
};

} // namespace

void FrmMvPagos::conectaConsultas() {
    connect(m_busqueda1, &BusquedaCodigo::CodigoSeleccionado, this,
            [this] { BusquedaCodigo1_CodigoSeleccionado(); });
    new FiltroCmbOrden(*this, m_cmbOrden);
    // The program's choice of an item is a click too (the supplier rule chooses the first one).
    m_cmbOrdenCaja->alElegir = [this] {
        if (m_estado.mLiquidacion) CmbOrden_Click();
    };
}

void FrmMvPagos::CampoTeclaAbajo(int indice, int KeyCode, int Shift) {
    if (indice < 0 || size_t(indice) >= m_txtfields.size()) return;
    m_eventosCampos->KeyDown(indice, KeyCode, Shift);
}

void FrmMvPagos::EnviaTab() {
    int tecla = 13;
    gTexto().ClsKeyDown(tecla, focusWidget());
}

void FrmMvPagos::BusquedaCodigo1_CodigoSeleccionado() {
    const int i = m_estado.IndiceCampoActual;
    if (i < 0 || size_t(i) >= m_txtfields.size()) {
        m_busqueda1->hide();
        return;
    }
    QLineEdit* box = m_txtfields[size_t(i)];
    // Esc or the close image only closes the list: the field keeps what it held, unchecked, as
    // when the list loses the focus (the prefix "2.1.01." alone is no account to refuse yet).
    if (m_busqueda1->Cerrado) {
        // A date typed over goes back to what it was: never a date mixed of both.
        if (m_campoTecleado == box) {
            box->setText(m_campoAntes);
            // A value refused before stays to be judged.
            if (!m_campoRechazado) m_campoTecleado = nullptr;
        }
        cadaPaso([&] { m_busqueda1->hide(); }, [&] { box->setFocus(); });
        return;
    }
    // A code longer than the box is refused whole: the box would cut it into another code.
    if (!m_busqueda1->calendarioVisible() && !campoFecha(box) && !codigoCabeEnCampo(box, m_busqueda1->codigo))
        return;
    cadaPaso([&] { box->setText(m_busqueda1->codigo.trimmed()); }, [&] { box->setFocus(); },
             [&] { CampoTeclaAbajo(i, 13, 0); }, [&] { m_busqueda1->hide(); });
}

void FrmMvPagos::EditorTeclaAbajo(CajaTexto& editor, int KeyCode, int Shift) {
    if (&editor == m_txtEdit2Caja.get())
        txtEdit2_KeyDown(KeyCode, Shift);
    else if (&editor == m_txtEditCaja.get())
        TxtEdit_KeyDown(KeyCode, Shift);
    else
        FormularioPagoComun::EditorTeclaAbajo(editor, KeyCode, Shift);
}
