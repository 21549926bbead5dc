#include "printing/engine/report_locator.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace printing::engine {
namespace {

QString findIn(const QString& folder, const QString& baseName) {
    if (folder.isEmpty() || baseName.isEmpty()) return {};
    const QDir dir(folder);
    if (!dir.exists()) return {};
    const QString wanted = baseName + QStringLiteral(".json");
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return {};
}

} // namespace

QString shippedReportsFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/reports");
}

QString locateReportDefinition(const QString& report, const QStringList& folders) {
    QString path = report.trimmed();
    if (path.isEmpty()) return {};
    if (path.contains(u'\\')) path = platform::paths::fromWindowsPath(path);
    const QFileInfo info(path);
    // Only the file name counts: "OPAGO.RPT", "opago.rpt", "OPAGO" and "OPAGO.json" are the same report.
    QString base = info.fileName();
    if (base.endsWith(QStringLiteral(".rpt"), Qt::CaseInsensitive) ||
        base.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        base = base.left(base.lastIndexOf(u'.'));
    if (path.contains(u'/')) {
        if (QString found = findIn(info.absolutePath(), base); !found.isEmpty()) return found;
    }
    for (const QString& folder : folders)
        if (QString found = findIn(folder, base); !found.isEmpty()) return found;
    return {};
}

} // namespace printing::engine
