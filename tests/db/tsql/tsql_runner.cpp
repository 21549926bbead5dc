/*
 * Runs T-SQL on an in-memory SQLite database for the adapter's tests. run translates the batch
 * into nodes and runNodes carries them out in order, calling itself for the branches of an IF and
 * for executed text. query leaves the rows of the latest SELECT in m_last, which run clears first
 * and returns at the end, and tranCount holds the transaction depth, offered to the adapter
 * through a hook. A failing statement ends the batch with std::runtime_error.
 */
#include "tsql_runner.h"

namespace tsqltest {

Runner::Runner() {
    sqlite3_open(":memory:", &m_db);
    db::tsql::ConnectionHooks hooks;
    // The hook captures this, so the object must stay where it is; the header deletes copying.
    hooks.tranCount = [this] { return tranCount; };
    if (!db::tsql::registerOn(m_db, hooks)) throw std::runtime_error(sqlite3_errmsg(m_db));
}

Runner::~Runner() {
    sqlite3_close(m_db);
}

void Runner::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(m);
    }
}

QString Runner::query(const QString& sql, bool keep) {
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in: " + u.toStdString());
    QStringList rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList cols;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL:
                cols << QStringLiteral("NULL");
                break;
            case SQLITE_FLOAT:
                // Twelve digits hide binary noise: 0.1 + 0.2 prints as 0.3.
                cols << QString::number(sqlite3_column_double(st, c), 'g', 12);
                break;
            default:
                cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            }
        }
        rows << cols.join(u'|');
    }
    // The column count and the release come before the throw: st is gone after finalize and would
    // leak if the throw came first.
    const bool select = sqlite3_column_count(st) > 0;
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in: " + u.toStdString());
    // A SELECT without rows still replaces the last answer with an empty one; a write leaves it
    // alone.
    if (select && keep) m_last = rows.join(u';');
    return rows.join(u';');
}

void Runner::runNodes(const std::vector<db::tsql::Node>& nodes) {
    using K = db::tsql::Node::Kind;
    for (const auto& n : nodes) {
        switch (n.kind) {
        case K::Sql:
            // SELECT ... INTO: the engine keeps the declared types; a plain copy does for these tests
            query(n.into.isEmpty() ? n.sql
                                   : QStringLiteral("CREATE %1TABLE %2 AS ")
                                             .arg(n.intoTemp ? QStringLiteral("TEMP ") : QString(), n.into) +
                                         n.sql,
                  true);
            break;
        case K::If:
            // CASE turns an unknown condition into 0, so NULL takes the else branch. keep is
            // false, or the condition would replace the batch's answer.
            runNodes(query(QStringLiteral("SELECT CASE WHEN ") + n.sql + QStringLiteral(" THEN 1 ELSE 0 END"),
                           false) == u"1"
                         ? n.thenBlock
                         : n.elseBlock);
            break;
        case K::BeginTran:
            // SQLite has no nested BEGIN, so inner levels are only counted and the outermost
            // COMMIT closes the real one.
            if (tranCount++ == 0) exec("BEGIN");
            break;
        case K::CommitTran:
            if (--tranCount == 0) exec("COMMIT");
            break;
        case K::RollbackTran:
            tranCount = 0;
            exec("ROLLBACK");
            break;
        case K::Exec: {
            // the one procedure these tests call; the engine keeps the real stand-ins
            if (n.procedure.compare(u"sp1_getCfg", Qt::CaseInsensitive) != 0 || n.arguments.size() != 1)
                throw std::runtime_error("unknown procedure " + n.procedure.toStdString());
            QString key = n.arguments[0];
            query(
                QStringLiteral("SELECT VALOR, VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = '%1' COLLATE TSQL")
                    .arg(key.replace(u'\'', QStringLiteral("''"))),
                true);
            break;
        }
        case K::ExecText:
            runNodes(db::tsql::translate(n.sql)->nodes);
            break;
        case K::Noop:
            break;
        case K::Error:
            throw std::runtime_error(n.message.toStdString());
        }
    }
}

QString Runner::run(const QString& tsql) {
    m_last.clear();
    runNodes(db::tsql::translate(tsql)->nodes);
    return m_last;
}

} // namespace tsqltest
