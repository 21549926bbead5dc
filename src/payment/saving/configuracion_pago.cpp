// The voucher type and accounting configuration of the payment order.
#include "payment/saving/configuracion_pago.h"

#include "payment/modelo/formulario_pago.h"

#include "payment/saving/numeracion.h"

#include "core/config_store.h"
#include "platform/dialogs.h"

namespace pago {

// The tests run in order, so a proforma with means gives PGFP even when mOrdenDePago is also set.
// The closing empty string is reached only by a proforma without means outside the order mode.
QString FNTC(const FormularioPago& f) {
    const EstadoPago& e = f.estado();
    if (e.mProforma && !e.mSinMedios) return QStringLiteral("PGFP");
    if (e.mOrdenDePago) return QStringLiteral("OPG");
    if (!e.mProforma) return QStringLiteral("PG");
    return {};
}

// Matching uses the trimmed, upper-cased copy, so " fcc " reads the key EQU_FCC. PGFP and NCCP
// come back in the caller's own case: "pgfp" stays "pgfp".
QString ObtieneEQCpteCont(const QString& tc) {
    const QString t = tc.trimmed().toUpper();
    static const QStringList conClave = {QStringLiteral("FPC"), QStringLiteral("FCC"), QStringLiteral("NCC"),
                                         QStringLiteral("NDC"), QStringLiteral("PG"),  QStringLiteral("OPG")};
    if (conClave.contains(t)) return ModGlobal::Cfg(QStringLiteral("EQU_") + t).trimmed();
    if (t == QLatin1String("PGFP") || t == QLatin1String("NCCP")) return tc.trimmed();
    return {};
}

QString ObtieneTipoRegCont() {
    // Only the blank test trims: a value with text keeps its leading and trailing spaces.
    const QString v = ModGlobal::Cfg(QStringLiteral("TIPOREGFACTURACION"));
    return v.trimmed().isEmpty() ? QStringLiteral("    ") : v;
}

QString NumerarEnBaseA(const QString& tc) {
    return ast::ObtieneTCNumeracion(tc);
}

bool ValidaDatosConfiguracion() {
    const struct {
        const char* clave;
        const char* mensaje;
    } cuentas[] = {
        {"cuenta_caja", "Falta Configurar la Cuenta Caja Efectivo"},
        {"cuenta_cheques3ros", "Falta Configurar la Cuenta Cheques de Terceros"},
        {"TituloBanco", "Falta Configurar la Cuenta Bancos"},
        {"TituloAnticiposClientes", "Falta Configurar la Cuenta Anticipos a Clientes"},
    };
    // The loop does not stop at the first gap: two blank keys give two boxes, in the order of the
    // table. A key holding only spaces counts as missing.
    for (const auto& c : cuentas)
        if (ModGlobal::Cfg(QString::fromLatin1(c.clave)).trimmed().isEmpty())
            platform::MsgBox(QString::fromLatin1(c.mensaje), platform::mb::Critical | platform::mb::OkOnly,
                             QStringLiteral("Atencion!"));
    return false;
}

} // namespace pago
