/*
 * Governs the withholding and discount boxes that the clerk can type into: which are enabled,
 * which keys they accept, where Enter leads and what is checked on validation. A withholding needs
 * its code in the header first; without it TeclaAbajo clears the box and TeclaPresionada refuses
 * the character. The two share a flag, so they must be called in that order for one key.
 * ValidaCaja then checks the amount, formats it and has the totals computed again.
 */
#include "payment/withholdings/retenciones_manuales.h"

#include "payment/withholdings/agente_retencion.h"
#include "payment/withholdings/totales.h"

#include "core/decimales.h"
#include "core/modglobal_format.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "platform/importe_tecleado.h"

namespace retenciones {

namespace {

// A box without a code field, such as the discounts, gives false here and can be typed into
// freely.
bool sinCodigo(FormularioPago& f, TotalPago caja) {
    const QString campo = CampoCodigoDe(caja);
    return !campo.isEmpty() && f.TextoCampo(campo).trimmed().isEmpty();
}

// The key whose key-down already told the clerk: its key-press does not tell again.
bool gAvisadoEnTecla = false;

void avisaSinCodigo() {
    platform::DialogService::instance().timedNotice(QStringLiteral("DEBE INFORMAR EL CODIGO DE RETENCION"),
                                                    QStringLiteral("ATENCION"), 2000);
}

} // namespace

// The income tax box follows the agenteGanancias argument, while the other three follow the agent
// mark in the form's state, so one kind can be enabled without the other.
void HabilitaTotalesRetencion(FormularioPago& f, bool esAdministrador, bool agenteGanancias) {
    f.setHabilitado(QStringLiteral("ChkManual"), esAdministrador);
    const bool agente = f.estado().mAgenteRetencion;
    f.Total(TotalPago::RetGan).setEnabled(agenteGanancias);
    for (TotalPago t : {TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
        f.Total(t).setEnabled(agente);
}

QString CampoCodigoDe(TotalPago caja) {
    switch (caja) {
    case TotalPago::RetGan:
        return QStringLiteral("RETGAN_IdRetencion");
    case TotalPago::RetIB:
        return QStringLiteral("RETIBR_IdRetencion");
    case TotalPago::RetIVA:
        return QStringLiteral("RETIVA_IdRetencion");
    case TotalPago::RetSUSS:
        return QStringLiteral("RETSUSS_IdRetencion");
    default:
        return {};
    }
}

// Enter runs in two chains, RetGan to RetIB to the grid and RetIVA to RetSUSS to the grid. An
// empty result leaves the focus where it is.
QString DestinoEnter(TotalPago caja) {
    switch (caja) {
    case TotalPago::RetGan:
        return QStringLiteral("TxtTot_RetIB");
    case TotalPago::RetIVA:
        return QStringLiteral("TxtTot_RetSUSS");
    case TotalPago::RetIB:
    case TotalPago::RetSUSS:
        return QStringLiteral("MSFlexGrid2");
    default:
        return {};
    }
}

bool TeclaAbajo(FormularioPago& f, TotalPago caja, int /*keyCode*/) {
    // Reset on each key-down, so that a notice given for one key does not silence the next.
    gAvisadoEnTecla = false;
    if (!sinCodigo(f, caja)) return false;
    CajaTexto& c = f.Total(caja);
    // With nothing to clear, the notice is left to TeclaPresionada, which knows whether the key is
    // a character; arrows or Tab in an empty box thus stay silent.
    if (c.Text().trimmed().isEmpty()) return false;
    c.setText(QString());
    avisaSinCodigo();
    gAvisadoEnTecla = true;
    return true;
}

int TeclaPresionada(FormularioPago& f, TotalPago caja, int keyAscii) {
    if (keyAscii == 13) {
        const QString destino = DestinoEnter(caja);
        // A box that cannot take the focus is passed over.
        if (destino == QLatin1String("MSFlexGrid2"))
            f.MSFlexGrid2().SetFocus();
        else if (destino == QLatin1String("TxtTot_RetIB") && f.Total(TotalPago::RetIB).Enabled())
            f.Total(TotalPago::RetIB).SetFocus();
        else if (destino == QLatin1String("TxtTot_RetSUSS") && f.Total(TotalPago::RetSUSS).Enabled())
            f.Total(TotalPago::RetSUSS).SetFocus();
        return keyAscii;
    }
    // Codes below 32, such as Backspace (8), pass even without a withholding code. From 32 up the
    // key is refused by returning 0.
    if (keyAscii >= 32 && sinCodigo(f, caja)) {
        // Without its code a withholding cannot be typed, and every key refused says why.
        if (!f.Total(caja).Text().isEmpty()) f.Total(caja).setText(QString());
        if (!gAvisadoEnTecla) avisaSinCodigo();
        // The flag covers one key-press; a further press without a new key-down tells again.
        gAvisadoEnTecla = false;
        return 0;
    }
    return keyAscii;
}

// The checks run from readable number to sign to decimals, and the first that fails shows its
// message and returns false, with the text left as typed for the clerk to correct.
bool ValidaCaja(FormularioPago& f, TotalPago caja) {
    const std::optional<platform::Currency> valor = gFunciones().LeeNumero(f.Total(caja).Text());
    if (!valor) {
        platform::MsgBox(QStringLiteral("Campo Importe: Se requiere un valor numerico"),
                         platform::mb::Exclamation, QStringLiteral("Aviso al Operador"));
        return false;
    }
    // A negative discount would add to what is paid and unbalance the entry.
    if (caja == TotalPago::Descuentos && *valor < platform::Currency{}) {
        platform::MsgBox(QStringLiteral("Descuentos: el importe no puede ser negativo"), platform::mb::Exclamation,
                         QStringLiteral("Aviso al Operador"));
        return false;
    }
    // A decimal too many would be rounded into the entry: refused as typed.
    const int decimales = ModGlobal::DecimalesConfigurados();
    // Counted on the typed text, before formatting could hide the excess. With two decimals
    // configured, an amount typed with three is refused.
    if (platform::DecimalesTecleados(f.Total(caja).Text()).value_or(0) > decimales) {
        platform::MsgBox(QStringLiteral("Campo Importe: Se admiten hasta %1 decimales").arg(decimales),
                         platform::mb::Exclamation, QStringLiteral("Aviso al Operador"));
        return false;
    }
    // Shown as the computed boxes beside it show their figures.
    if (const auto v = gFunciones().LeeNumero(f.Total(caja).Text())) {
        const QString texto = ModGlobal::FmtMoneda(*v, -1, true);
        // Written back only when the text differs, so a box already in that form is not set again.
        if (texto != f.Total(caja).Text()) f.Total(caja).setText(texto);
    }
    // Reached once the checks have passed and the text is formatted; a refused amount does not
    // trigger a new computation.
    ObtieneTotales(f);
    return true;
}

} // namespace retenciones
