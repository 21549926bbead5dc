#include "db/schema/schema.h"

#include "db/engine/connection.h"
#include "db/engine/types.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

// Resources of a static library are registered by hand.
static void initSchemaResources() {
    Q_INIT_RESOURCE(db_schema);
}

namespace db::schema {

namespace {

int fileNumber(const QString& name) {
    return name.section(QLatin1Char('_'), 0, 0).toInt();
}

bool exec(sqlite3* db, const QString& sql, QString* error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
    if (error) *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db));
    sqlite3_free(msg);
    return false;
}

QString ident(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

} // namespace

QStringList schemaFiles() {
    initSchemaResources();
    QStringList files = QDir(QStringLiteral(":/db/schema")).entryList({QStringLiteral("*.sql")}, QDir::Files);
    std::sort(files.begin(), files.end(),
              [](const QString& a, const QString& b) { return fileNumber(a) < fileNumber(b); });
    return files;
}

int latestVersion() {
    const QStringList files = schemaFiles();
    return files.isEmpty() ? 0 : fileNumber(files.last());
}

int currentVersion(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(db, "SELECT MAX(Version) FROM SchemaVersion", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return version;
}

bool apply(sqlite3* db, QString* error) {
    if (!db) {
        if (error) *error = QStringLiteral("No hay conexión con la base de datos.");
        return false;
    }
    if (!exec(db,
              QStringLiteral("CREATE TABLE IF NOT EXISTS SchemaVersion (Version integer PRIMARY KEY, "
                             "Archivo varchar(100) NOT NULL, Aplicado datetime NOT NULL)"),
              error))
        return false;
    const int current = currentVersion(db);
    bool changed = false;
    for (const QString& name : schemaFiles()) {
        const int number = fileNumber(name);
        if (number <= current) continue;
        QFile file(QStringLiteral(":/db/schema/") + name);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error) *error = QStringLiteral("No se pudo leer el archivo de esquema %1.").arg(name);
            return false;
        }
        const QString sql = QString::fromUtf8(file.readAll());
        QString why;
        if (!exec(db, QStringLiteral("BEGIN IMMEDIATE"), &why) || !exec(db, sql, &why) ||
            !exec(db,
                  QStringLiteral("INSERT INTO SchemaVersion VALUES (%1, %2, datetime('now', 'localtime'))")
                      .arg(number)
                      .arg(db::sqlLiteral(name)),
                  &why) ||
            !exec(db, QStringLiteral("COMMIT"), &why)) {
            exec(db, QStringLiteral("ROLLBACK"), nullptr);
            if (error)
                *error = QStringLiteral("Error al actualizar la base de datos con %1: %2").arg(name, why);
            return false;
        }
        changed = true;
    }
    return changed || current == 0 ? installSizeChecks(db, error) : true;
}

bool apply(db::Connection& connection, QString* error) {
    return apply(connection.sqliteHandle(), error);
}

bool installSizeChecks(sqlite3* db, QString* error) {
    static const QRegularExpression sized(
        QStringLiteral(R"(^\s*n?(?:var)?(?:char|binary)\s*\(\s*(\d+)\s*\))"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);

    QString script = QStringLiteral("BEGIN;");
    const QString message = QStringLiteral("String or binary data would be truncated.");
    for (const QString& table : tables) {
        QStringList conditions;
        const QByteArray sql =
            ("SELECT name, type FROM pragma_table_info(" + db::sqlLiteral(table) + ")").toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString column =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            const auto m = sized.match(type);
            if (!m.hasMatch()) continue;
            // Trailing blanks beyond the size are cut silently on the server, not refused.
            const bool binary = type.contains(QLatin1String("binary"), Qt::CaseInsensitive);
            conditions << (binary ? QStringLiteral("length(NEW.%1) > %2")
                                  : QStringLiteral("length(rtrim(CAST(NEW.%1 AS TEXT), ' ')) > %2"))
                              .arg(ident(column), m.captured(1));
        }
        sqlite3_finalize(st);
        const QString base =
            QStringLiteral("size_") +
            QString(table).replace(QRegularExpression(QStringLiteral("\\W")), QStringLiteral("_"));
        for (const char* when : {"INSERT", "UPDATE"}) {
            const QString name = ident(base + QLatin1Char('_') + QString::fromLatin1(when).toLower());
            script += QStringLiteral("DROP TRIGGER IF EXISTS %1;").arg(name);
            if (conditions.isEmpty()) continue;
            script += QStringLiteral(
                          "CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, '%5'); END;")
                          .arg(name, QString::fromLatin1(when), ident(table),
                               conditions.join(QStringLiteral(" OR ")), message);
        }
    }
    script += QStringLiteral("COMMIT;");
    if (!exec(db, script, error)) {
        exec(db, QStringLiteral("ROLLBACK"), nullptr);
        return false;
    }
    return true;
}

} // namespace db::schema
