#pragma once
// What the engine needs of a database: run one SELECT with its values bound apart from the text.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace printing::engine {

struct ReportRows {
    QStringList columns;
    std::vector<QVariantList> rows;
    // Index of a column ignoring case, -1 when absent.
    int columnIndex(const QString& name) const;
};

class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    // sql holds one "?" per value of params, in order. Throws platform::VbError on failure.
    virtual ReportRows select(const QString& sql, const QVariantList& params) = 0;
    // Whether the database has the table (column empty) or the table's column.
    virtual bool has(const QString& table, const QString& column) {
        Q_UNUSED(table);
        Q_UNUSED(column);
        return true;
    }
};

} // namespace printing::engine
