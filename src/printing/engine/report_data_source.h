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
};

} // namespace printing::engine
