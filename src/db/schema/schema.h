#pragma once
// The SQLite schema: SQL files compiled in as resources (":/db/schema/NNN_name.sql"), applied
// in the order of their numbers and recorded in SchemaVersion, so a later file upgrades an
// older database. After every upgrade the size checks of sized text columns are rebuilt: a
// value longer than the declared size fails with SQL Server's 8152, as on the server.
#include <QString>
#include <QStringList>

struct sqlite3;

namespace db {
class Connection;
}

namespace db::schema {

// The schema files, sorted by number.
QStringList schemaFiles();
// The number of the newest file.
int latestVersion();
// The version recorded in the database; 0 for an empty one.
int currentVersion(sqlite3* db);

// Applies every file newer than the database's version, each in its own transaction.
// False with a Spanish message in `error` when a file fails (that file leaves nothing behind).
bool apply(sqlite3* db, QString* error = nullptr);
bool apply(db::Connection& connection, QString* error = nullptr);

// Rebuilds the triggers that refuse text longer than its declared size (native 8152).
bool installSizeChecks(sqlite3* db, QString* error = nullptr);

} // namespace db::schema
