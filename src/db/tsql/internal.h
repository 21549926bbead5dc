#pragma once
// Inside the adapter: registrations split across its files.
#include <QString>

struct sqlite3;

namespace db::tsql {

// The check rule of a declared column type ("i4", "d18,2", "v30", ...); empty when unchecked.
QString columnRule(const QString& declared);
bool registerChecks(sqlite3* db);
bool registerArithmetic(sqlite3* db);

} // namespace db::tsql
