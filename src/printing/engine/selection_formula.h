#pragma once
// Record-selection formulas ({T.F} = 'x' and ({T.F} = 1 or ...)) turned into a SQL condition
// whose values travel apart as bound parameters.
#include "printing/engine/report_definition.h"

#include <QString>
#include <QVariantList>

namespace printing::engine {

struct SqlCondition {
    QString sql; // empty: no condition
    QVariantList params;
};

// Throws platform::VbError when the formula cannot be read or names a table the report lacks.
SqlCondition translateSelection(const QString& formula, const std::vector<TableRef>& tables);

// {Table.Field} -> alias.[Field]; a leading "+" or "-" (sort fields) is not accepted here.
QString fieldToSql(const QString& reference, const std::vector<TableRef>& tables);

// Sort fields as callers pass them ("+{T.F}", "-{T.F}", "{T.F}", blanks ignored) -> ORDER BY items.
QStringList sortFieldsToSql(const QStringList& fields, const std::vector<TableRef>& tables);

} // namespace printing::engine
