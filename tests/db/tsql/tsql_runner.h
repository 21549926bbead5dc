#pragma once
// A small executor of translated scripts over the sqlite3 C API, for the adapter's tests.
#include "db/tsql/tsql.h"

#include <QString>
#include <sqlite3.h>
#include <stdexcept>

namespace tsqltest {

class Runner {
public:
    Runner();
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Runs a T-SQL batch; returns the rows of the last SELECT as "a|b;c|d" (NULL as "NULL").
    // Throws std::runtime_error with SQLite's message or the adapter's.
    QString run(const QString& tsql);
    void exec(const char* sqlite); // plain SQLite, for fixtures
    sqlite3* db() const { return m_db; }
    int tranCount = 0;

private:
    void runNodes(const std::vector<db::tsql::Node>& nodes);
    QString query(const QString& sql, bool keep);
    sqlite3* m_db = nullptr;
    QString m_last;
};

} // namespace tsqltest
