/*
 * Runs SQL over a single SQLite connection through the C API and hands the results back as Qt
 * values. The constructor opens the connection that the later calls share, and the destructor
 * closes it. run and select both go through prepare, which compiles the text and binds the
 * parameters by position, and then step and finalize the statement themselves; exec hands its text
 * straight to SQLite. An error on opening, compiling or stepping ends in a thrown VbError whose
 * message carries the SQL, or the path when opening.
 */
#include "sqlite_report_source.h"

#include "platform/errors.h"

#include <QDate>
#include <QDateTime>
#include <sqlite3.h>

namespace testsupport {
namespace {

[[noreturn]] void fail(sqlite3* db, const QString& sql) {
    throw platform::VbError(sqlite3_errcode(db),
                            QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(": ") + sql,
                            QStringLiteral("sqlite"));
}

// The caller owns the returned statement and must finalize it.
sqlite3_stmt* prepare(sqlite3* db, const QString& sql, const QVariantList& params) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &st, nullptr) != SQLITE_OK)
        fail(db, sql);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        const int n = i + 1;
        // Tested before the type, because a variant can have a type and still be null; it would
        // otherwise be bound as 0 or empty text.
        if (v.isNull() || !v.isValid()) {
            sqlite3_bind_null(st, n);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            sqlite3_bind_int64(st, n, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(st, n, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy, needed because b is destroyed at
            // the end of this case, before the statement is stepped.
            sqlite3_bind_blob(st, n, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            QString s;
            if (v.typeId() == QMetaType::QDate)
                s = v.toDate().toString(Qt::ISODate);
            else if (v.typeId() == QMetaType::QDateTime)
                s = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else
                s = v.toString();
            const QByteArray u = s.toUtf8();
            sqlite3_bind_text(st, n, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        }
        }
    }
    return st;
}

} // namespace

SqliteReportSource::SqliteReportSource(const QString& path) {
    if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK) fail(m_db, path);
}

SqliteReportSource::~SqliteReportSource() {
    sqlite3_close(m_db);
}

void SqliteReportSource::exec(const QString& sql) {
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(m_db, sql);
}

void SqliteReportSource::run(const QString& sql, const QVariantList& params) {
    sqlite3_stmt* st = prepare(m_db, sql, params);
    // One step is enough for an insert. A statement that yields a row also counts as success, and
    // its rows are dropped.
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(m_db, sql);
}

printing::engine::ReportRows SqliteReportSource::select(const QString& sql, const QVariantList& params) {
    // Recorded before preparing, so lastSql also tells which query failed. run and exec leave it
    // alone.
    m_lastSql = sql;
    sqlite3_stmt* st = prepare(m_db, sql, params);
    printing::engine::ReportRows out;
    const int cols = sqlite3_column_count(st);
    for (int c = 0; c < cols; ++c)
        out.columns << QString::fromUtf8(sqlite3_column_name(st, c));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c) {
            // SQLite types each value, not the column, so one column may give a number in one row
            // and text in the next.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                row << QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, c)));
                break;
            case SQLITE_FLOAT:
                row << QVariant(sqlite3_column_double(st, c));
                break;
            case SQLITE_NULL:
                row << QVariant();
                break;
            case SQLITE_BLOB:
                row << QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)),
                                           sqlite3_column_bytes(st, c)));
                break;
            default:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                  sqlite3_column_bytes(st, c)));
            }
        }
        out.rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    // A failure halfway throws, so the caller gets no partial result.
    if (rc != SQLITE_DONE) fail(m_db, sql);
    return out;
}

} // namespace testsupport
