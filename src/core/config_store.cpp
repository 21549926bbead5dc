/*
 * Reads and writes settings in the configuration table and keeps two layers of values in memory.
 * Cfg asks first the process-wide cache, which only the sales programs use, then the values held
 * by a living ConfiguracionRetenida, and last the table; what it reads goes back into whichever
 * layers are active. GrabaDfg writes and then drops the affected values, so a later read asks the
 * table again. The BX pair works on the statistics database and stays outside both layers. Failed
 * reads give empty text and failed writes give false.
 */
#include "core/config_store.h"

#include "core/login_context.h"
#include "core/modglobal_errors.h"
#include "db/dbdll.h"
#include "db/session.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/text.h"

#include <QHash>
#include <array>
#include <optional>

namespace ModGlobal {

// Starts blank; CfgMasUsadas names the table, and a read that still finds it blank fills in the
// default.
QString gTablaConfiguracion;
bool gCfgCachePrecargada = false;

namespace {

const QString kTablaPorDefecto = QStringLiteral("TA_CONFIGURACION");
const QString kGrupoDatos = QStringLiteral("DATOS");
// Longest stored text (bytes) that the preload keeps in memory.
constexpr int kLimitePrecarga = 8000;

using Cache = QHash<QString, std::array<QString, 2>>;
std::optional<Cache>& cache() {
    static std::optional<Cache> c;
    return c;
}

// The values held while a ConfiguracionRetenida lives.
struct Retenida {
    int vivas = 0;
    Cache valores;
    QHash<QString, QVariant> otros; // Retenido's
};
Retenida& retenida() {
    static Retenida r;
    return r;
}

QString tablaMain() {
    // The default is written back to the shared variable, so the cache keys and later statements
    // use the same name. NombreSeguro may throw, which is why callers make this call inside a try.
    if (gTablaConfiguracion.trimmed().isEmpty()) gTablaConfiguracion = kTablaPorDefecto;
    return DB_Dll::NombreSeguro(gTablaConfiguracion.trimmed());
}

bool esGrupoDatos(const QString& grupo) {
    return platform::EqualsText(grupo, kGrupoDatos);
}

// Value of a stored scalar as the table keeps it: text as is, numbers in their plain form.
QString textoValor(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) return {};
    if (valor.typeId() == QMetaType::QString) return valor.toString();
    return platform::CStr(valor);
}

// Treatment of the readers: Ignore goes on with the next step; Retry repeats only where the
// caller allows it, otherwise it ends the read like Abort.
platform::StepRunner::Treatment tratamiento(const QString& rutina, bool repiteConReintentar) {
    return [rutina, repiteConReintentar](const platform::VbError& e) {
        const int r = TrataErrorGeneral(e, std::nullopt, rutina);
        if (r == platform::mb::Retry && !repiteConReintentar) return platform::mb::Abort;
        return r;
    };
}

using Lectura = db::contexto::LecturaCfg;

Lectura leeFila(DB_Dll& base, const QString& sql, const QString& clave, const QString& rutina, bool repite,
                bool soloAux) {
    return db::contexto::LeeFilaCfg(base, sql, clave, tratamiento(rutina, repite), soloAux);
}

QString reglaTheme(const QString& clave, const QString& valor) {
    return db::contexto::ReglaThemeCfg(clave, valor);
}

// Inserts the row, or updates the row found by key (and by group when `buscaPorGrupo` and the
// group is not "DATOS"). `mueveAlGrupo`: the row found takes the given group too.
bool grabaFila(DB_Dll& base, const QString& tabla, const QString& clave, const QVariant& valor,
               const QString& valorAux, bool politicaNegocio, const QString& grupo, bool buscaPorGrupo,
               bool mueveAlGrupo) {
    // Without a connection there is nothing to write to (and no reconnection to start).
    if (!base.gOpenFlag) return false;
    try {
        // The key is stored in capitals but searched as given, relying on a column that ignores
        // case.
        const QString claveGuardada = clave.trimmed().toUpper();
        QString sql = QStringLiteral("SELECT GRUPO FROM ") + tabla +
                      QStringLiteral(" with(nolock)  WHERE CLAVE = ") + db::sqlLiteral(clave.trimmed());
        // For "DATOS" the search goes over every group, so a key filed elsewhere is found and
        // updated rather than inserted a second time.
        if (buscaPorGrupo && !esGrupoDatos(grupo))
            sql += QStringLiteral(" AND GRUPO = ") + db::sqlLiteral(grupo);
        // A row already in the group comes first: moving another one there would collide with it.
        sql += QStringLiteral(" ORDER BY CASE WHEN GRUPO = ") + db::sqlLiteral(grupo) +
               QStringLiteral(" THEN 0 ELSE 1 END");
        db::Recordset rs;
        base.AbrirRecordset(sql, rs, &base.gCnn);
        if (rs.State() == db::adStateClosed) return false;
        const bool existe = !rs.Eof();
        // The group the row has now is needed later to address it, since the update may change it.
        const QString grupoFila =
            existe ? gFunciones().CampoATexto(rs[QStringLiteral("GRUPO")].Value()) : QString();
        base.CierraRecordset(rs);

        const QString valorGuardado = db::sqlLiteral(textoValor(valor).trimmed());
        const QString politica = politicaNegocio ? QStringLiteral("1") : QStringLiteral("0");
        QString escritura;
        if (existe) {
            escritura = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET CLAVE = ") +
                        db::sqlLiteral(claveGuardada) + QStringLiteral(", VALOR = ") + valorGuardado +
                        QStringLiteral(", PoliticaNegocio = ") + politica;
            if (mueveAlGrupo) escritura += QStringLiteral(", GRUPO = ") + db::sqlLiteral(grupo);
            // An empty auxiliary value leaves the stored one alone; on an insert it becomes NULL.
            if (!valorAux.isEmpty())
                escritura += QStringLiteral(", VALORAUX = ") + db::sqlLiteral(valorAux.trimmed());
            // Old group in the condition, new one in SET: a row moved from "VENTAS" to "DATOS" is
            // matched by GRUPO = 'VENTAS'. The new group would not find it.
            escritura += QStringLiteral(" WHERE CLAVE = ") + db::sqlLiteral(clave.trimmed()) +
                         QStringLiteral(" AND GRUPO = ") + db::sqlLiteral(grupoFila);
        } else {
            escritura = QStringLiteral("INSERT INTO ") + tabla +
                        QStringLiteral(" (GRUPO, CLAVE, VALOR, VALORAUX, PoliticaNegocio) VALUES (") +
                        db::sqlLiteral(grupo) + QStringLiteral(", ") + db::sqlLiteral(claveGuardada) +
                        QStringLiteral(", ") + valorGuardado + QStringLiteral(", ") +
                        (valorAux.isEmpty() ? QStringLiteral("NULL") : db::sqlLiteral(valorAux.trimmed())) +
                        QStringLiteral(", ") + politica + QStringLiteral(")");
        }
        // Errors left by earlier statements would make the check below report this write as
        // failed.
        base.gCnn.errors().Clear();
        long afectadas = 0;
        base.EjecutaConsultaSQL(escritura, &afectadas);
        // The absence of errors is not enough: a row deleted since the search gives zero rows
        // affected, and that counts as a failure.
        return base.gCnn.errors().isEmpty() && afectadas > 0;
    } catch (const platform::VbError&) {
        return false;
    }
}

// Executable names of the suite's sales programs, where settings are read over and over.
const QStringList kProgramasConCache = {QStringLiteral("VENTAS"),    QStringLiteral("FACTURACION"),
                                        QStringLiteral("MOSTRADOR"), QStringLiteral("PUNTODEVENTA"),
                                        QStringLiteral("PEDIDOS"),   QStringLiteral("PRESUPUESTOS"),
                                        QStringLiteral("REMITOS")};

} // namespace

QString Cfg(const QString& clave, QString* valorAux, const QString& grupo) {
    // Checked before the caches, so a closed connection gives empty text even for a value in
    // memory.
    if (!gDB().gOpenFlag) return {};
    QString tabla;
    try {
        tabla = tablaMain();
    } catch (const platform::VbError& e) {
        TrataErrorGeneral(e, std::nullopt, QStringLiteral("Cfg"));
        return {};
    }
    if (CfgCacheHabilitado()) {
        QString valor, aux;
        if (CfgCacheObtener(clave, valor, aux, grupo)) {
            if (valorAux) *valorAux = aux;
            return valor;
        }
    }
    Retenida& r = retenida();
    // The key compares as the table's column does: case aside, as written.
    const QString claveRetenida =
        r.vivas > 0 ? tabla + u'|' + grupo.toUpper() + u'|' + clave.toUpper() : QString();
    if (r.vivas > 0)
        if (const auto it = r.valores.constFind(claveRetenida); it != r.valores.cend()) {
            if (valorAux) *valorAux = (*it)[1];
            return (*it)[0];
        }
    const Lectura lectura = leeFila(gDB(), db::contexto::SentenciaCfg(tabla, clave, grupo), clave,
                                    QStringLiteral("Cfg"), false, false);
    // A read that failed is not remembered, so the next call tries again, and the caller's
    // auxiliary value stays as it was.
    if (!lectura.completa) return {};
    const QString valor = reglaTheme(clave, lectura.valor);
    if (valorAux) *valorAux = lectura.valorAux;
    if (CfgCacheHabilitado()) CfgCacheGuardar(clave, valor, lectura.valorAux, grupo);
    if (r.vivas > 0) r.valores.insert(claveRetenida, {valor, lectura.valorAux});
    return valor;
}

QString Cfg(const QString& clave, QString& valorAux, const QString& grupo) {
    return Cfg(clave, &valorAux, grupo);
}

QString CfgAux(const QString& clave, const QString& valor) {
    QString tabla;
    try {
        tabla = tablaMain();
    } catch (const platform::VbError& e) {
        TrataErrorGeneral(e, std::nullopt, QStringLiteral("CfgAux"));
        return {};
    }
    // Neither the memory layers nor the group take part: the key alone is asked for, or the key
    // with one exact value when it can have several rows.
    QString sql = QStringLiteral("SELECT VALOR, valoraux FROM ") + tabla +
                  QStringLiteral(" with(nolock)  WHERE CLAVE = ") + db::sqlLiteral(clave.trimmed());
    if (!valor.isEmpty()) sql += QStringLiteral(" AND VALOR = ") + db::sqlLiteral(valor);
    const Lectura lectura = leeFila(gDB(), sql, clave, QStringLiteral("CfgAux"), false, true);
    return lectura.completa ? lectura.valorAux : QString();
}

bool GrabaDfg(const QString& clave, const QVariant& valor, const QString& valorAux, bool politicaNegocio,
              const QString& grupo) {
    bool ok = false;
    try {
        // No default here: a blank table name is a mistake of the caller and the write fails.
        const QString tabla = DB_Dll::NombreSeguro(gTablaConfiguracion.trimmed());
        ok = grabaFila(gDB(), tabla, clave, valor, valorAux, politicaNegocio, grupo, true, true);
    } catch (const platform::VbError&) {
        ok = false;
    }
    // Dropped even when the write failed, because the stored value is then uncertain and a fresh
    // read settles it. A blank key empties the whole cache.
    CfgCacheQuitar(clave, grupo);
    return ok;
}

QString CfgBX(const QString& clave, QString* valorAux) {
    DB_Dll& base = gDBEstadisticas();
    // Without the statistics database there is nothing to ask (and no reconnection to try).
    if (!base.gOpenFlag) return {};
    const Lectura lectura = leeFila(base, db::contexto::SentenciaCfg(kTablaPorDefecto, clave, kGrupoDatos),
                                    clave, QStringLiteral("CfgBX"), true, false);
    if (!lectura.completa) return {};
    if (valorAux) *valorAux = lectura.valorAux;
    return reglaTheme(clave, lectura.valor);
}

bool GrabaCfgBX(const QString& clave, const QVariant& valor, const QString& valorAux, bool politicaNegocio,
                const QString& grupo) {
    DB_Dll& base = gDBEstadisticas();
    if (!base.gOpenFlag) return false;
    // Searched by key in every group: with the key under "DATOS" only, writing it for "VENTAS"
    // moves that row instead of adding one. No cache is dropped because CfgBX keeps none.
    return grabaFila(base, kTablaPorDefecto, clave, valor, valorAux, politicaNegocio, grupo, false, true);
}

bool CfgCacheHabilitado() {
    const QString nombre = db::session::nombreEjecutable().toUpper();
    for (const QString& programa : kProgramasConCache)
        if (platform::EqualsText(nombre, programa)) return true;
    return false;
}

QString CfgCacheClave(const QString& clave, const QString& grupo) {
    if (gTablaConfiguracion.trimmed().isEmpty()) gTablaConfiguracion = kTablaPorDefecto;
    // With table ta_configuracion, group " datos" and key "CFondo " this gives
    // TA_CONFIGURACION|DATOS|CFONDO. The table is part of the key so that values do not mix when
    // its name changes.
    return gTablaConfiguracion.trimmed().toUpper() + QLatin1Char('|') + grupo.trimmed().toUpper() +
           QLatin1Char('|') + clave.trimmed().toUpper();
}

void CfgCacheInicializar() {
    if (!cache()) cache().emplace();
}

bool CfgCacheObtener(const QString& clave, QString& valor, QString& valorAux, const QString& grupo) {
    CfgCacheInicializar();
    const auto it = cache()->constFind(CfgCacheClave(clave, grupo));
    if (it == cache()->constEnd()) return false;
    valor = (*it)[0];
    valorAux = (*it)[1];
    return true;
}

void CfgCacheGuardar(const QString& clave, const QString& valor, const QString& valorAux,
                     const QString& grupo) {
    CfgCacheInicializar();
    cache()->insert(CfgCacheClave(clave, grupo), {valor, valorAux});
}

void CfgCacheQuitar(const QString& clave, const QString& grupo) {
    // A write within a held step is rare: everything held is read again.
    retenida().valores.clear();
    retenida().otros.clear();
    if (!cache()) return;
    if (!clave.trimmed().isEmpty()) {
        cache()->remove(CfgCacheClave(clave, grupo));
    } else {
        cache()->clear();
        // Cleared with the cache so that the next preload runs even when not forced.
        gCfgCachePrecargada = false;
    }
}

void CfgCachePrecargarConfiguracion(bool forzar) {
    if (!CfgCacheHabilitado() || !gDB().gOpenFlag) return;
    if (gTablaConfiguracion.trimmed().isEmpty()) gTablaConfiguracion = kTablaPorDefecto;
    CfgCacheInicializar();
    if (gCfgCachePrecargada && !forzar) return;
    // Emptied before the read, so a failing query leaves Cfg going to the table instead of serving
    // old values.
    cache()->clear();
    db::Recordset rs;
    try {
        const QString limite = QString::number(kLimitePrecarga);
        // Texts above 8000 bytes travel as NULL with Excedido at 1, which spares loading them. The
        // limit counts bytes: in a two-byte Unicode column 4001 characters make 8002 and are over
        // it. Either column over the limit marks the row.
        const QString sql =
            QStringLiteral("SELECT CLAVE, GRUPO,") + QStringLiteral(" CASE WHEN DATALENGTH(VALOR) > ") +
            limite + QStringLiteral(" THEN NULL ELSE VALOR END AS VALOR,") +
            QStringLiteral(" CASE WHEN DATALENGTH(VALORAUX) > ") + limite +
            QStringLiteral(" THEN NULL ELSE VALORAUX END AS VALORAUX,") +
            QStringLiteral(" CASE WHEN DATALENGTH(VALOR) > ") + limite +
            QStringLiteral(" OR DATALENGTH(VALORAUX) > ") + limite +
            QStringLiteral(" THEN 1 ELSE 0 END AS Excedido,") +
            QStringLiteral(" DATALENGTH(VALOR) AS BytesValor, DATALENGTH(VALORAUX) AS BytesValorAux") +
            QStringLiteral(" FROM ") + DB_Dll::NombreSeguro(gTablaConfiguracion.trimmed()) +
            QStringLiteral(" with(nolock)");
        gDB().AbrirRecordset(sql, rs);
        if (rs.State() == db::adStateClosed) return;
        auto& f = gFunciones();
        for (; !rs.Eof(); rs.MoveNext()) {
            QString grupo = f.CampoATexto(rs[QStringLiteral("Grupo")].Value()).trimmed();
            // Rows without a group answer to "DATOS".
            if (grupo.isEmpty()) grupo = kGrupoDatos;
            // Without this the NULL would be remembered as an empty setting; left out, the key
            // misses the cache and Cfg reads it in full.
            if (f.TextoAEntero(f.CampoATexto(rs[QStringLiteral("Excedido")].Value())) == 1) continue;
            CfgCacheGuardar(f.CampoATexto(rs[QStringLiteral("Clave")].Value()),
                            f.CampoATexto(rs[QStringLiteral("valor")].Value()),
                            f.CampoATexto(rs[QStringLiteral("ValorAux")].Value()), grupo);
        }
        gDB().CierraRecordset(rs);
        // Reached only after the last row, so a load broken off halfway does not set the mark.
        gCfgCachePrecargada = true;
    } catch (const platform::VbError&) {
        // Closing can fail as well on a broken connection; that error is swallowed so that the
        // preload stays an optional speed-up.
        try {
            gDB().CierraRecordset(rs);
        } catch (const platform::VbError&) {
        }
    }
}

void InstalaLectorConfiguracion() {
    // The callback takes no auxiliary value, so layers reading through it get VALOR alone, with
    // the same caches as Cfg.
    EstableceLectorConfiguracion(
        [](const QString& clave, const QString& grupo) { return Cfg(clave, nullptr, grupo); });
}

ConfiguracionRetenida::ConfiguracionRetenida() {
    ++retenida().vivas;
}

ConfiguracionRetenida::~ConfiguracionRetenida() {
    // Guards may nest: with two alive, the end of the inner one brings the count from 2 to 1 and
    // keeps the values, and the end of the outer one clears them.
    if (--retenida().vivas == 0) {
        retenida().valores.clear();
        retenida().otros.clear();
    }
}

QVariant Retenido(const QString& clave, const std::function<QVariant()>& lee) {
    Retenida& r = retenida();
    // Outside a held step nothing is remembered and lee runs each time.
    if (r.vivas == 0) return lee();
    // An invalid QVariant counts as a held answer too. Names are compared exactly and share one
    // map, so two different lookups must not use the same one.
    if (const auto it = r.otros.constFind(clave); it != r.otros.cend()) return *it;
    QVariant valor = lee();
    // Reached only if lee returned; an exception leaves nothing held.
    r.otros.insert(clave, valor);
    return valor;
}

} // namespace ModGlobal
