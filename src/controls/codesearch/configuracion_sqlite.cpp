/*
 * Answers the configuration lookup on SQLite with a single query on TA_CONFIGURACION, entered in
 * the engine's procedure table under its name.
 */
#include "controls/codesearch/configuracion_sqlite.h"

#include "db/engine/procedures.h"

#include <sqlite3.h>

namespace codesearch {

namespace {

QVariant texto(sqlite3_stmt* st, int col) {
    if (sqlite3_column_type(st, col) == SQLITE_NULL) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)));
}

// Both columns are declared before the query runs, so a key with no row still yields a result with
// its two fields and no cells. A query that cannot be prepared is reported as native error 208.
void sp1GetCfg(db::ProcedureCall& call) {
    for (const char* nombre : {"Valor", "ValorAux"}) {
        db::ColumnInfo c;
        c.name = QString::fromLatin1(nombre);
        call.result.columns.push_back(c);
    }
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
    // A missing argument reads as an empty text, and blanks around the key do not count.
    // SQLITE_TRANSIENT makes SQLite keep its own copy.
    const QByteArray clave = call.arguments.value(0).trimmed().toUtf8();
    sqlite3_bind_text(st, 1, clave.constData(), int(clave.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
        call.result.cells.push_back(texto(st, 0));
        call.result.cells.push_back(texto(st, 1));
    }
    sqlite3_finalize(st);
}

} // namespace

void registraSp1GetCfg() {
    if (!db::findProcedure(QStringLiteral("sp1_getCfg")))
        db::registerProcedure(QStringLiteral("sp1_getCfg"), sp1GetCfg);
}

} // namespace codesearch
