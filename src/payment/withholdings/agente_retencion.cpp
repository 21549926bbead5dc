/*
 * Combines two general settings with per-unit keys to tell whether the current business unit
 * withholds. clavesDeUnidad reads the keys in one query and gives a three-state answer per prefix,
 * which the public functions merge with the general setting. For IIBB, IVA and SUSS the keys can
 * only narrow a general "SI"; for Ganancias they override the general setting both ways.
 */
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

const QString kRetPerc = QStringLiteral("AGENTE_RETPERC_UN_");
const QString kRetGan = QStringLiteral("AGENTE_RETGAN_UN_");

// The unit keys at "SI" of one prefix: nullopt when there is none, else whether the current
// unit's is among them.
struct ClavesDeUnidad {
    std::optional<bool> retPerc, retGan;
};

// What the query's LIKE '<prefix>%' took: "_" stands for any one character.
bool empiezaComo(const QString& clave, const QString& prefijo) {
    if (clave.size() < prefijo.size()) return false;
    for (qsizetype i = 0; i < prefijo.size(); ++i)
        if (prefijo[i] != u'_' && clave[i].toCaseFolded() != prefijo[i].toCaseFolded()) return false;
    return true;
}

// At least one flag must be true: with both false the WHERE would hold empty parentheses.
ClavesDeUnidad clavesDeUnidad(bool retPerc, bool retGan) {
    QString donde;
    if (retPerc) donde = QStringLiteral("CLAVE LIKE '") + kRetPerc + QStringLiteral("%'");
    if (retGan)
        donde += (donde.isEmpty() ? QString() : QStringLiteral(" OR ")) + QStringLiteral("CLAVE LIKE '") +
                 kRetGan + QStringLiteral("%'");
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT * FROM TA_CONFIGURACION WHERE (") + donde +
                             QStringLiteral(") AND VALOR='SI'"),
                         rs);
    ClavesDeUnidad r;
    const QString unidad = gUNegocio.trimmed();
    ExtFunciones& fn = gFunciones();
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString clave = fn.CampoATexto(rs[QStringLiteral("Clave")].Value());
        // Tested again without trimming: a row the query took whose value is not exactly "SI"
        // still counts as a key present, but not as the unit's own.
        const bool suya = esSi(fn.CampoATexto(rs[QStringLiteral("valor")].Value()));
        const auto pedidos = {std::pair{retPerc, std::pair{&kRetPerc, &r.retPerc}},
                              std::pair{retGan, std::pair{&kRetGan, &r.retGan}}};
        for (const auto& [pedido, par] : pedidos) {
            const auto [prefijo, cual] = par;
            if (!pedido || !empiezaComo(clave, *prefijo)) continue;
            // The first key found turns nullopt into false, and later rows can only raise it to
            // true. For unit "2", a lone key ending in "1" leaves false; adding one ending in "2"
            // gives true.
            if (!cual->has_value()) *cual = false;
            if (suya && clave.trimmed().compare(*prefijo + unidad, Qt::CaseInsensitive) == 0) *cual = true;
        }
    }
    gDB().CierraRecordset(rs);
    return r;
}

} // namespace

AgenteRetencion LeeAgenteRetencion() {
    const bool general = esSi(Cfg(QStringLiteral("AGENTEDERETENCION")));
    const bool generalGan = esSi(Cfg(QStringLiteral("AGENTEDERETENCIONGAN")));
    // With the general setting off, the RETPERC keys are not queried; retPerc stays nullopt and
    // the && below still yields false.
    const ClavesDeUnidad u = clavesDeUnidad(general, true);
    return {general && u.retPerc.value_or(true), u.retGan.value_or(generalGan)};
}

bool EsAgenteRetencion() {
    if (!esSi(Cfg(QStringLiteral("AGENTEDERETENCION")))) return false;
    return clavesDeUnidad(true, false).retPerc.value_or(true);
}

bool EsAgenteRetencionGanancias() {
    const bool general = esSi(Cfg(QStringLiteral("AGENTEDERETENCIONGAN")));
    return clavesDeUnidad(false, true).retGan.value_or(general);
}

} // namespace ModGlobal
