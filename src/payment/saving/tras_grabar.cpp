// After a committed save: the payment and its withholding certificates printed, the voucher
// handed to the send form, and the credits that could not be applied told.
#include "payment/saving/grabacion_pago.h"

#include "core/config_store.h"
#include "payment/modelo/formulario_pago.h"
#include "payment/modelo/servicios_formulario.h"

#include "platform/dialogs.h"

using platform::Currency;

namespace pago {

// Printing and sending each depend on their own check box, while pending warnings are shown
// whatever the boxes say.
void GrabacionPago::imprimeYEnvia() {
    ServiciosFormulario& s = m_f.serviciosPago();
    const QString cuenta = campo("CABCUENTA").trimmed();
    if (m_f.ImpresoraChecked()) {
        // The order and its certificates print the same company data: read once.
        const ModGlobal::ConfiguracionRetenida configuracion;
        struct Certificado {
            const char* reporte;
            TotalPago caja;
        };
        const Certificado gan{"RETIGAN", TotalPago::RetGan}, ibr{"RETIBR", TotalPago::RetIB},
            iva{"RETIVA", TotalPago::RetIVA};
        QString reporte = QStringLiteral("LiqOPG");
        std::vector<Certificado> certificados;
        // A settlement, or a payment order with amounts, keeps the LiqOPG report and prints
        // certificates only when mSinMedios is false. Other payment orders use OPAGO; the rest use
        // LiqOPG, with the RETIVA certificate ahead of RETIBR.
        if (m_e.mLiquidacion || (m_e.mOrdenDePago && m_e.OrdenConImportes)) {
            if (!m_e.mSinMedios) certificados = {gan, ibr, iva};
        } else if (m_e.mOrdenDePago) {
            reporte = QStringLiteral("OPAGO");
            certificados = {gan, ibr, iva};
        } else {
            certificados = {gan, iva, ibr};
        }
        QStringList formulas;
        // m_id is cut by position into 4, 8 and 1 characters: "000100000057A" gives "0001",
        // "00000057" and "A". This step comes before the print because it supplies the formulas
        // the report takes.
        paso([&] {
            formulas = s.GeneraAuxiliarRecibo_PagoCobranza(m_e.mTC, m_id.mid(0, 4), m_id.mid(4, 8),
                                                           m_id.mid(12, 1), cuenta, 1, -1);
        });
        paso([&] { s.ImprimirComprobante(m_e.mTC, m_id, reporte, formulas); });
        // A certificate prints only if its total is above zero, so a payment without that
        // withholding skips it.
        for (const Certificado& c : certificados)
            if (total(int(c.caja)) > Currency())
                paso([&] {
                    s.ImprimirComprobante(m_e.mTC, m_id, QString::fromLatin1(c.reporte),
                                          QStringList{QString()});
                });
    }
    if (m_f.CompartirChecked()) paso([&] { s.VerificaeMail(campo("CABCUENTA"), m_e.mTC, m_id); });
    if (!m_advertencias.isEmpty()) {
        platform::MsgBox(QStringLiteral("El comprobante se ha grabado correctamente, pero con la siguientes "
                                        "excepcion\r\n") +
                             m_advertencias,
                         platform::mb::Information, QStringLiteral("Atencion"));
        // Cleared once told, so a later call does not repeat them.
        m_advertencias.clear();
    }
}

} // namespace pago
