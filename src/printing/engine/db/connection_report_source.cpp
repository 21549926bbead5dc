/*
 * Runs report queries over an open connection that takes no bound parameters. A query comes in
 * with its "?" marks, the values are written into the text as SQL literals in the form the
 * connected engine reads, and the finished text opens a recordset that is copied whole into
 * memory. The copy means the rows stay usable after the recordset is closed.
 */
#include "printing/engine/db/connection_report_source.h"

#include "db/engine/recordset.h"
#include "platform/errors.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace printing::engine {
namespace {

// Null and invalid values come first, because a typed null would otherwise be written as 0 or as
// empty text. Booleans go through the integer branch and become 1 or 0. A type without its own
// case is written as quoted text.
QString literal(const QVariant& v, db::Connection::Engine engine) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("NULL");
    const bool iso = engine == db::Connection::Engine::Sqlite;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        // the shortest text of the double, the decimal it was stored from
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        // Unambiguous on SQL Server; the embedded engine keeps "yyyy-mm-dd" for midnight.
        return db::sqlLiteral(
            v.toDate().toString(iso ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyyMMdd")));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Midnight is written as the date alone, so 2024-03-05 00:00:00 gives '2024-03-05' and
        // compares equal as text with dates stored that way.
        if (iso)
            return db::sqlLiteral(dt.toString(dt.time() == QTime(0, 0)
                                                  ? QStringLiteral("yyyy-MM-dd")
                                                  : QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return db::sqlLiteral(dt.toString(QStringLiteral("yyyyMMdd HH:mm:ss")));
    }
    default:
        return db::sqlLiteral(v.toString());
    }
}

} // namespace

QString ConnectionReportSource::bindLiterals(const QString& sql, const QVariantList& params,
                                             db::Connection::Engine engine) {
    QString out;
    out.reserve(sql.size() + 16 * params.size());
    qsizetype next = 0;
    // Holds the character that ends the quoted stretch being copied; null means outside of one. A
    // doubled apostrophe closes and reopens the stretch at once, so 'it''s ?' keeps its mark as
    // text.
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'[') {
            quote = u']';
        } else if (c == u'?') {
            if (next >= params.size())
                throw platform::VbError(20514, QStringLiteral("Faltan valores para la consulta del reporte"),
                                        QStringLiteral("ExtReportes"));
            out += literal(params[next++], engine);
            continue;
        }
        out += c;
    }
    // A value left over means that marks and values no longer pair up, so the query is refused
    // instead of run with shifted values.
    if (next != params.size())
        throw platform::VbError(20514, QStringLiteral("Sobran valores para la consulta del reporte"),
                                QStringLiteral("ExtReportes"));
    return out;
}

ReportRows ConnectionReportSource::select(const QString& sql, const QVariantList& params) {
    db::Recordset rs;
    rs.Open(bindLiterals(sql, params, m_connection.engine()), m_connection);
    ReportRows out;
    const int cols = rs.fieldCount();
    for (int c = 0; c < cols; ++c)
        out.columns << rs.Fields(c).Name();
    while (!rs.Eof()) {
        QVariantList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row << rs.Fields(c).Value();
        out.rows.push_back(std::move(row));
        rs.MoveNext();
    }
    rs.Close();
    return out;
}

} // namespace printing::engine
