// readSchema: what the adapter knows of a database's tables and views, read from SQLite's own
// catalogue (declared types, the exact types written into a view's text).
#include "db/tsql/internal.h"
#include "db/tsql/tsql.h"

#include <QHash>
#include <QSet>
#include <sqlite3.h>

namespace db::tsql {

namespace {

// "int" (tinyint, smallint, int) or "bigint" for a column's rule; empty for any other.
QString wholeOf(const QString& rule) {
    return rule == u"i8" ? QStringLiteral("bigint") : rule.startsWith(u'i') ? QStringLiteral("int") : QString();
}

// A declared type of Unicode text: nchar, nvarchar, ntext, national ...
bool nationalText(const QString& declared) {
    const QString d = declared.trimmed().toLower();
    return d.startsWith(u"nchar") || d.startsWith(u"nvarchar") || d.startsWith(u"ntext") || d.startsWith(u"national");
}

} // namespace

Schema readSchema(sqlite3* db) {
    Schema schema;
    QSet<QString> mixed; // names exact in some tables and not in others
    QSet<QString> mixedWhole;
    QSet<QString> notNational; // names some table declares other than Unicode text
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT p.name, p.type, m.name FROM sqlite_master m, pragma_table_info(m.name) p "
                           "WHERE m.type = 'table' ORDER BY m.name, p.cid",
                           -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return schema;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toLower();
        const QString declared = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        const QString rule = columnRule(declared);
        const QString table =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))).toLower();
        schema.tables[table] << name;
        QString type;
        if (rule.startsWith(u'd')) type = rule;
        else if (rule == u"m") type = QStringLiteral("m19,4");
        else if (rule == u"n") type = QStringLiteral("m10,4");
        if (!type.isEmpty()) schema.tableTypes[table].insert(name, type);
        const QString whole = wholeOf(rule);
        if (!whole.isEmpty()) {
            schema.tableWhole[table].insert(name, whole);
            schema.wholeNames.insert(name);
        }
        if (nationalText(declared)) {
            schema.tableNational[table].insert(name);
            if (!notNational.contains(name)) schema.nationalNames.insert(name);
        } else {
            notNational.insert(name);
            schema.nationalNames.remove(name);
        }
        if (!mixedWhole.contains(name)) {
            const auto at = schema.wholeColumns.find(name);
            if (at == schema.wholeColumns.end())
                schema.wholeColumns.insert(name, whole);
            else if (*at != whole) {
                mixedWhole.insert(name);
                schema.wholeColumns.erase(at);
            }
        }
        if (mixed.contains(name)) continue;
        const auto at = schema.exactColumns.find(name);
        if (at == schema.exactColumns.end()) {
            schema.exactColumns.insert(name, type);
        } else if (*at != type) {
            // exact in every table but not alike (money here, decimal(18,2) there): a decimal
            // of unknown precision ("d"); exact in some tables only: nothing
            if (at->isEmpty() || type.isEmpty()) {
                mixed.insert(name);
                schema.exactColumns.erase(at);
            } else {
                *at = QStringLiteral("d");
            }
        }
    }
    sqlite3_finalize(st);
    // Views: the types SQLite gives their columns (those taken straight from a table), nothing by
    // name. Each on its own, so that a view that no longer compiles leaves the others known.
    QStringList views;
    QHash<QString, QHash<QString, QString>> viewTexts; // the types written into each view's text
    if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'view'", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            views << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            viewTexts.insert(views.last().toLower(),
                             viewTypesOf(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))));
        }
    sqlite3_finalize(st);
    st = nullptr;
    if (!views.isEmpty() && sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?1)", -1, &st, nullptr) == SQLITE_OK) {
        for (const QString& view : views) {
            const QByteArray name = view.toUtf8();
            sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_STATIC);
            const QString table = view.toLower();
            QStringList columns;
            QHash<QString, QString> types;
            QHash<QString, QString> wholes;
            QSet<QString> national;
            const QHash<QString, QString> written = viewTexts.value(table);
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                const QString column =
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toLower();
                const QString declared = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
                const QString rule = columnRule(declared);
                columns << column;
                if (const QString whole = wholeOf(rule); !whole.isEmpty()) wholes.insert(column, whole);
                if (nationalText(declared)) national.insert(column);
                if (rule.startsWith(u'd')) types.insert(column, rule);
                else if (rule == u"m") types.insert(column, QStringLiteral("m19,4"));
                else if (rule == u"n") types.insert(column, QStringLiteral("m10,4"));
                else if (declared.isEmpty() && written.contains(column)) types.insert(column, written.value(column));
            }
            sqlite3_reset(st);
            if (rc != SQLITE_DONE || schema.tables.contains(table)) continue;
            if (types.size() < columns.size()) {
                // A compound view's column computed in one arm: the statement's declared type tells
                // what another arm declares (a typed arm kept for it), where the pragma tells nothing.
                sqlite3_stmt* todo = nullptr;
                const QByteArray sql = "SELECT * FROM \"" + name + "\"";
                if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &todo, nullptr) == SQLITE_OK && todo)
                    for (int c = 0; c < sqlite3_column_count(todo) && c < columns.size(); ++c) {
                        const char* decl = sqlite3_column_decltype(todo, c);
                        if (!decl || types.contains(columns[c])) continue;
                        const QString rule = columnRule(QString::fromUtf8(decl));
                        if (rule.startsWith(u'd')) types.insert(columns[c], rule);
                        else if (rule == u"m") types.insert(columns[c], QStringLiteral("m19,4"));
                        else if (rule == u"n") types.insert(columns[c], QStringLiteral("m10,4"));
                    }
                sqlite3_finalize(todo);
            }
            schema.tables.insert(table, columns);
            if (!types.isEmpty()) schema.tableTypes.insert(table, types);
            if (!wholes.isEmpty()) {
                for (auto it = wholes.cbegin(); it != wholes.cend(); ++it)
                    schema.wholeNames.insert(it.key());
                schema.tableWhole.insert(table, wholes);
            }
            if (!national.isEmpty()) schema.tableNational.insert(table, national);
            schema.views.insert(table);
        }
    }
    sqlite3_finalize(st);
    // only the exact ones matter; the others were kept to see names declared both ways
    for (auto it = schema.exactColumns.begin(); it != schema.exactColumns.end();)
        it = it->isEmpty() ? schema.exactColumns.erase(it) : std::next(it);
    for (auto it = schema.wholeColumns.begin(); it != schema.wholeColumns.end();)
        it = it->isEmpty() ? schema.wholeColumns.erase(it) : std::next(it);
    QStringList entries;
    for (auto it = schema.wholeColumns.cbegin(); it != schema.wholeColumns.cend(); ++it)
        entries << it.key() + u'=' + it.value();
    for (auto it = schema.exactColumns.cbegin(); it != schema.exactColumns.cend(); ++it)
        entries << it.key() + u':' + it.value();
    for (auto it = schema.tables.cbegin(); it != schema.tables.cend(); ++it) {
        QStringList columns;
        for (const QString& c : it.value())
            columns << c + u' ' + schema.tableTypes.value(it.key()).value(c) + u' ' +
                           schema.tableWhole.value(it.key()).value(c) +
                           (schema.tableNational.value(it.key()).contains(c) ? QStringLiteral(" n") : QString());
        entries << it.key() + u'(' + columns.join(u',') + u')';
    }
    entries.sort();
    schema.stamp = qHash(entries.join(u';')) | 1;
    return schema;
}

} // namespace db::tsql
