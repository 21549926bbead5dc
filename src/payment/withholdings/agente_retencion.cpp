#include "payment/withholdings/agente_retencion.h"

#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"

namespace ModGlobal {

namespace {

bool esSi(const QString& valor) {
    return valor.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}

// The unit keys at "SI": nullopt when there is none, else whether the current unit's is among them.
std::optional<bool> claveDeUnidad(const QString& prefijo) {
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT * FROM TA_CONFIGURACION WHERE CLAVE LIKE '") + prefijo +
                             QStringLiteral("%' AND VALOR='SI'"),
                         rs);
    std::optional<bool> r;
    if (rs.Eof()) {
        gDB().CierraRecordset(rs);
        return r;
    }
    r = false;
    const QString buscada = prefijo + gUNegocio.trimmed();
    ExtFunciones& fn = gFunciones();
    for (; !rs.Eof(); rs.MoveNext()) {
        if (fn.CampoATexto(rs[QStringLiteral("Clave")].Value())
                    .trimmed()
                    .compare(buscada, Qt::CaseInsensitive) == 0 &&
            esSi(fn.CampoATexto(rs[QStringLiteral("valor")].Value()))) {
            r = true;
            break;
        }
    }
    gDB().CierraRecordset(rs);
    return r;
}

} // namespace

bool EsAgenteRetencion() {
    if (!esSi(Cfg(QStringLiteral("AGENTEDERETENCION")))) return false;
    return claveDeUnidad(QStringLiteral("AGENTE_RETPERC_UN_")).value_or(true);
}

bool EsAgenteRetencionGanancias() {
    const bool general = esSi(Cfg(QStringLiteral("AGENTEDERETENCIONGAN")));
    return claveDeUnidad(QStringLiteral("AGENTE_RETGAN_UN_")).value_or(general);
}

} // namespace ModGlobal
