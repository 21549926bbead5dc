#pragma once
// The bare side of a database benchmark: the statements our connection handed to SQLite (as
// SQLite ran them, bound values written in), recorded once and replayed through the sqlite3 C
// API alone on a connection of its own, in one committed transaction, every row stepped and
// every column read.
#include "db/tsql/tsql.h"

#include <QString>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace bench {

class Grabadora {
public:
    explicit Grabadora(sqlite3* db) : m_db(db) {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &Grabadora::traza, this);
    }
    ~Grabadora() { termina(); }
    // Stops recording; the statements recorded.
    const std::vector<std::string>& termina() {
        if (m_db) sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        m_db = nullptr;
        return m_sentencias;
    }

private:
    static int traza(unsigned, void* ctx, void* p, void* x) {
        auto* self = static_cast<Grabadora*>(ctx);
        const char* sql = static_cast<const char*>(x);
        // Statements inside triggers come as "--" comments: the replay's triggers run them.
        if (!sql || std::string_view(sql).substr(0, 2) == "--") return 0;
        char* expandida = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
        std::string t = expandida ? expandida : sql;
        sqlite3_free(expandida);
        // The replay opens and closes its own transaction.
        std::string cabeza;
        for (char c : t.substr(0, 12))
            cabeza += char(std::toupper(static_cast<unsigned char>(c)));
        for (const char* control : {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"})
            if (cabeza.rfind(control, 0) == 0) return 0;
        self->m_sentencias.push_back(std::move(t));
        return 0;
    }

    sqlite3* m_db;
    std::vector<std::string> m_sentencias;
};

// A connection of the bare side on the file at `ruta`: the engine's settings and the SQL Server
// functions the recorded statements and the tables' triggers call.
inline sqlite3* abreBare(const QString& ruta) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(ruta.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(ruta));
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
    db::tsql::registerOn(db, {});
    return db;
}

// Runs the statements in one transaction and commits (or rolls back when `deshace`); the errors
// counted (a replay meant to match must have none).
inline int reproduce(sqlite3* db, const std::vector<std::string>& sentencias, bool deshace = false) {
    int errores = 0;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    long long leidas = 0;
    for (const std::string& s : sentencias) {
        sqlite3_stmt* st = nullptr;
        // The first failure is shown: a replay that fails does less work than what it stands for.
        const auto falla = [&] {
            if (!errores++) std::fprintf(stderr, "replay: %s in %.300s\n", sqlite3_errmsg(db), s.c_str());
        };
        if (sqlite3_prepare_v2(db, s.c_str(), int(s.size()), &st, nullptr) != SQLITE_OK) {
            falla();
            continue;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
                leidas += sqlite3_column_bytes(st, c);
        if (rc != SQLITE_DONE) falla();
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, deshace ? "ROLLBACK" : "COMMIT", nullptr, nullptr, nullptr);
    if (leidas < 0) std::printf("?\n");
    return errores;
}

} // namespace bench
