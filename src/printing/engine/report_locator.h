#pragma once
// Finds our definition for a report name or ".rpt" path: the same base name with ".json", first in
// the folder of the path given, then in the report folders of the program.
#include <QString>
#include <QStringList>

namespace printing::engine {

// folders: where bare names are looked for, in order (program folder, shipped definitions...).
QString locateReportDefinition(const QString& report, const QStringList& folders);

// The folder of shipped definitions: "reports" next to the executable.
QString shippedReportsFolder();

} // namespace printing::engine
