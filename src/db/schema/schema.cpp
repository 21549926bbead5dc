/*
 * Brings a SQLite database up to date by running numbered SQL resources in order and recording
 * each in SchemaVersion. apply reads the highest recorded number, runs the files above it one
 * transaction at a time, and then has the write checks rebuilt if needed. A script and its version
 * row commit together, so a run that stops halfway can be started again from the last file that
 * succeeded. Failures come back as text, a full disk told apart from the rest.
 */
#include "db/schema/schema.h"

#include "db/engine/connection.h"
#include "db/engine/types.h"
#include "db/tsql/tsql.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

// Resources of a static library are registered by hand.
static void initSchemaResources() {
    // The macro declares a global function, so it cannot be used inside a namespace; hence this
    // wrapper outside db::schema.
    Q_INIT_RESOURCE(db_schema);
}

namespace db::schema {

namespace {

// The schema file after which stored values are in their canonical form.
constexpr int kCanonicalFormsVersion = 22;

// "022_x.sql" gives 22. A prefix that is no number gives 0, and apply then skips the file.
int fileNumber(const QString& name) {
    return name.section(QLatin1Char('_'), 0, 0).toInt();
}

// A full disk is said in Spanish with its remedy, as every other write of the program says it.
bool exec(sqlite3* db, const QString& sql, QString* error, bool* discoLleno = nullptr) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
    // Asked at once, because SQLite keeps only the connection's latest error.
    const QString lleno = db::DiscoLlenoSqlite(db);
    if (discoLleno) *discoLleno = !lleno.isEmpty();
    if (error) *error = lleno.isEmpty() ? QString::fromUtf8(msg ? msg : sqlite3_errmsg(db)) : lleno;
    sqlite3_free(msg);
    return false;
}

} // namespace

QStringList schemaFiles() {
    initSchemaResources();
    QStringList files = QDir(QStringLiteral(":/db/schema")).entryList({QStringLiteral("*.sql")}, QDir::Files);
    // Sorted by number because text order would put "100_b.sql" before "99_a.sql".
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
    // MAX over an empty table yields one NULL row, read as 0. Without the table the prepare fails,
    // version stays 0 and finalizing a null statement does nothing.
    if (sqlite3_prepare_v2(db, "SELECT MAX(Version) FROM SchemaVersion", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return version;
}

bool apply(sqlite3* db, QString* error, int hasta) {
    if (!db) {
        if (error) *error = QStringLiteral("No hay conexión con la base de datos.");
        return false;
    }
    if (!exec(db,
              QStringLiteral("CREATE TABLE IF NOT EXISTS SchemaVersion (Version integer PRIMARY KEY, "
                             "Archivo varchar(100) NOT NULL, Aplicado datetime NOT NULL)"),
              error))
        return false;
    // Read once, before the loop: it stays the starting version, so `current > 0` below means the
    // database existed before this run.
    const int current = currentVersion(db);
    bool changed = false;
    for (const QString& name : schemaFiles()) {
        const int number = fileNumber(name);
        if (number <= current || number > hasta) continue;
        QFile file(QStringLiteral(":/db/schema/") + name);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error) *error = QStringLiteral("No se pudo leer el archivo de esquema %1.").arg(name);
            return false;
        }
        const QString sql = QString::fromUtf8(file.readAll());
        QString why;
        bool lleno = false;
        // From this version on stored dates and amounts keep one form: older rows are rewritten.
        const bool rewrite = number == kCanonicalFormsVersion && current > 0;
        // The first failure skips the rest of the chain, so COMMIT is reached only after the
        // script, any rewrite and the version row succeeded. Scripts must not open transactions
        // themselves, as SQLite does not nest BEGIN.
        if (!exec(db, QStringLiteral("BEGIN IMMEDIATE"), &why, &lleno) || !exec(db, sql, &why, &lleno) ||
            (rewrite && !db::tsql::installAllChecks(db, true, &why)) ||
            !exec(db,
                  QStringLiteral("INSERT INTO SchemaVersion VALUES (%1, %2, datetime('now', 'localtime'))")
                      .arg(number)
                      .arg(db::sqlLiteral(name)),
                  &why, &lleno) ||
            !exec(db, QStringLiteral("COMMIT"), &why, &lleno)) {
            // The checks' own failure on a full disk is told as one too.
            if (!lleno) {
                // Must come before ROLLBACK, which would replace the connection's last error.
                if (const QString t = db::DiscoLlenoSqlite(db); !t.isEmpty()) {
                    why = t;
                    lleno = true;
                }
            }
            // Its own failure is ignored: after a failed BEGIN there is nothing to roll back, and
            // `why` must keep the first cause.
            exec(db, QStringLiteral("ROLLBACK"), nullptr);
            if (error)
                *error = lleno ? why : QStringLiteral("Error al actualizar la base de datos con %1: %2").arg(name, why);
            return false;
        }
        changed = true;
    }
    // An up-to-date database skips the rebuild; one that started at version 0 gets it even if no
    // file ran.
    return changed || current == 0 ? installSizeChecks(db, error) : true;
}

bool apply(db::Connection& connection, QString* error) {
    return apply(connection.sqliteHandle(), error);
}

bool installSizeChecks(sqlite3* db, QString* error) {
    if (db::tsql::installAllChecks(db, false, error)) return true;
    if (const QString lleno = db::DiscoLlenoSqlite(db); !lleno.isEmpty() && error) *error = lleno;
    return false;
}

} // namespace db::schema
