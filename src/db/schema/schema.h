#pragma once
// The SQLite schema: SQL files compiled in as resources (":/db/schema/NNN_name.sql"), applied
// in the order of their numbers and recorded in SchemaVersion, so a later file upgrades an
// older database. After every upgrade the write checks of every table are rebuilt (conversion,
// range and size errors with SQL Server's numbers, one stored form for dates and amounts; see
// db/tsql/tsql.h). Version 22 rewrites the dates of rows stored before in that form.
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
// `hasta` stops at that version (tests build files as an earlier program left them).
bool apply(sqlite3* db, QString* error = nullptr, int hasta = 0x7fffffff);
bool apply(db::Connection& connection, QString* error = nullptr);

// Rebuilds the write checks of every table (the name stays from when they only checked sizes).
bool installSizeChecks(sqlite3* db, QString* error = nullptr);

} // namespace db::schema
