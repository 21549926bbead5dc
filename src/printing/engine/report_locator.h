#pragma once
// Finds our definition for a report name or ".rpt" path: the same base name with ".json", first in
// the folder of the path given, then in the report folders of the program.
#include <QString>
#include <QStringList>

namespace printing::engine {

// folders: where bare names are looked for, in order (program folder, shipped definitions...).
QString locateReportDefinition(const QString& report, const QStringList& folders);
// Where the same search meets, under the definition's name, something that is no plain file (a
// folder, a pipe, a device, a link that leads nowhere), which the search above passes over: the
// clerk is told what it is. Empty when there is none.
QString locateSpecialReportDefinition(const QString& report, const QStringList& folders);

// The folder of shipped definitions: "reports" next to the executable.
QString shippedReportsFolder();

} // namespace printing::engine
