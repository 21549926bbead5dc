#pragma once
// Inside the adapter: what its files share.
#include <QHash>
#include <QString>

struct sqlite3;

namespace db::tsql {

// The check rule of a declared column type ("i4", "d18,2", "v30", ...); empty when unchecked.
QString columnRule(const QString& declared);
// The exact types a CREATE VIEW's translation wrote into the view's text, by lower-case column.
QHash<QString, QString> viewTypesOf(const QString& sql);
bool registerChecks(sqlite3* db);
bool registerArithmetic(sqlite3* db);

} // namespace db::tsql
