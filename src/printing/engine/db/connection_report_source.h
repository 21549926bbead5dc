#pragma once
// The engine's data access over the program's open connection, so a print sees the rows of the
// print work table that the caller has just written.
#include "db/engine/connection.h"
#include "printing/engine/report_data_source.h"

#include <functional>

namespace printing::engine {

class ConnectionReportSource : public ReportDataSource {
public:
    // Answers has(): table and column (empty for the table alone). Without one every name is taken
    // as present.
    using Probe = std::function<bool(const QString& table, const QString& column)>;

    explicit ConnectionReportSource(db::Connection connection, Probe probe = {})
        : m_connection(std::move(connection)), m_probe(std::move(probe)) {}
    ReportRows select(const QString& sql, const QVariantList& params) override;
    bool has(const QString& table, const QString& column) override {
        return !m_probe || m_probe(table, column);
    }

    // The connection runs no parameters: each "?" outside quoted text and [names] becomes the
    // value's literal (apostrophes doubled). Throws platform::VbError when the counts differ.
    static QString bindLiterals(const QString& sql, const QVariantList& params,
                                db::Connection::Engine engine);

private:
    db::Connection m_connection;
    Probe m_probe;
};

} // namespace printing::engine
