#pragma once
// The engine's data access over the program's open connection, so a print sees the rows of the
// print work table that the caller has just written.
#include "db/engine/connection.h"
#include "printing/engine/report_data_source.h"

namespace printing::engine {

class ConnectionReportSource : public ReportDataSource {
public:
    explicit ConnectionReportSource(db::Connection connection) : m_connection(std::move(connection)) {}
    ReportRows select(const QString& sql, const QVariantList& params) override;

    // The connection runs no parameters: each "?" outside quoted text and [names] becomes the
    // value's literal (apostrophes doubled). Throws platform::VbError when the counts differ.
    static QString bindLiterals(const QString& sql, const QVariantList& params,
                                db::Connection::Engine engine);

private:
    db::Connection m_connection;
};

} // namespace printing::engine
