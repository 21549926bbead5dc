#include "db/engine/procedures.h"

#include <QHash>
#include <mutex>
#include <sqlite3.h>

namespace db {

namespace {

std::mutex g_mutex;
QHash<QString, Procedure>& registry() {
    static QHash<QString, Procedure> r;
    return r;
}
QString key(QString name) {
    name = name.trimmed();
    // "dbo.name" and "[dbo].[name]" find the same stand-in.
    name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) name = name.mid(dot + 1);
    return name.toLower();
}

QVariant text(sqlite3_stmt* st, int col) {
    if (sqlite3_column_type(st, col) == SQLITE_NULL) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                             sqlite3_column_bytes(st, col));
}

// The suite's configuration procedure: Valor and ValorAux of a key, no row for a key without entry.
void sp1GetCfg(ProcedureCall& call) {
    call.addColumn(QStringLiteral("Valor"));
    call.addColumn(QStringLiteral("ValorAux"));
    // Any group answers; the default group first.
    static const char* const sql =
        "SELECT VALOR, VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = ?1 COLLATE TSQL "
        "ORDER BY CASE WHEN GRUPO = 'DATOS' COLLATE TSQL THEN 0 ELSE 1 END LIMIT 1";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(call.db, sql, -1, &st, nullptr) != SQLITE_OK) {
        call.nativeError = 208;
        call.message = QString::fromUtf8(sqlite3_errmsg(call.db));
        return;
    }
    const QByteArray clave = call.arguments.value(0).trimmed().toUtf8();
    sqlite3_bind_text(st, 1, clave.constData(), int(clave.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
        call.result.cells.push_back(text(st, 0));
        call.result.cells.push_back(text(st, 1));
    }
    sqlite3_finalize(st);
}

// The engine's own stand-ins: one registered under the same name takes their place.
Procedure builtIn(const QString& k) {
    if (k == QLatin1String("sp1_getcfg")) return sp1GetCfg;
    return {};
}

} // namespace

void registerProcedure(const QString& name, Procedure fn) {
    std::lock_guard lock(g_mutex);
    registry().insert(key(name), std::move(fn));
}

void unregisterProcedure(const QString& name) {
    std::lock_guard lock(g_mutex);
    registry().remove(key(name));
}

Procedure findProcedure(const QString& name) {
    const QString k = key(name);
    {
        std::lock_guard lock(g_mutex);
        const auto it = registry().constFind(k);
        if (it != registry().constEnd()) return it.value();
    }
    return builtIn(k);
}

} // namespace db
