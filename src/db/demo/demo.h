#pragma once
// The demo database: the schema and one demo company (users admin/admin and cajero/cajero,
// business units, cash boxes, configuration, accounts, periods, rates) and the rows the lookups
// and the code search read, so every road of the program can be walked by hand. Later issues
// add their own demo rows in their own functions.
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace db::demo {

// Creates `path` (a new SQLite file). An existing file is never touched: false with a Spanish
// message in `error`. A failure leaves no half-built file behind.
bool createDemoDatabase(const QString& path, QString* error = nullptr);

// The demo company's rows, on an open connection whose schema is applied.
bool fillDemoCompany(db::Connection& connection, QString* error = nullptr);

// Runs a group of demo statements in one transaction; on a failure rolls back and writes
// "No se pudieron grabar <what>: <error>" into `error`.
bool runDemoStatements(db::Connection& connection, const QStringList& statements, const QString& what,
                       QString* error);

// The connection text that opens a SQLite file through the embedded engine.
QString sqliteConnectionText(const QString& path);

} // namespace db::demo
