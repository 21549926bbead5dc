#pragma once
// One record of the grid's SQL trace.
#include <QDateTime>
#include <QString>

namespace datagrid {

// One record of the SQL trace, lines ending in CR LF.
QString RegistroTraza(const QDateTime& momento, const QString& etiqueta, const QString& texto,
                      const QString& orden);

} // namespace datagrid
