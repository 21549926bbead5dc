#pragma once
// A report data source over a SQLite file through the sqlite3 C API (tests and benchmark).
#include "printing/engine/report_data_source.h"

struct sqlite3;

namespace testsupport {

class SqliteReportSource : public printing::engine::ReportDataSource {
public:
    explicit SqliteReportSource(const QString& path);
    ~SqliteReportSource() override;
    printing::engine::ReportRows select(const QString& sql, const QVariantList& params) override;
    void exec(const QString& sql);
    // Runs one statement with its values bound (fixture inserts).
    void run(const QString& sql, const QVariantList& params);
    QString lastSql() const { return m_lastSql; }

private:
    sqlite3* m_db = nullptr;
    QString m_lastSql;
};

} // namespace testsupport
