#include "printing/engine/report_locator.h"

#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace printing::engine {
namespace {

// A folder's files as QDir lists them. A print looks for its form in the same few folders several
// times: the list is kept while the folder's times stay (that of its entries and that of its own
// status, which no tool sets back), and only for a folder unchanged for two seconds, as a change
// made within the same tick of the file system's clock may leave those times as they were.
QStringList filesOf(const QDir& dir) {
    struct Lista {
        QDateTime entradas, estado;
        QStringList archivos;
    };
    static QMutex mutex;
    static QHash<QString, Lista> listas;
    const QString clave = dir.absolutePath();
    const QFileInfo info(clave);
    const QDateTime entradas = info.lastModified(), estado = info.metadataChangeTime();
    const bool fechado = entradas.isValid() && estado.isValid();
    {
        QMutexLocker lock(&mutex);
        const auto it = listas.constFind(clave);
        if (fechado && it != listas.cend() && it->entradas == entradas && it->estado == estado)
            return it->archivos;
    }
    QStringList archivos = dir.entryList(QDir::Files);
    const QDateTime ahora = QDateTime::currentDateTime();
    if (fechado && entradas.msecsTo(ahora) > 2000 && estado.msecsTo(ahora) > 2000) {
        QMutexLocker lock(&mutex);
        if (listas.size() >= 64) listas.clear();
        listas.insert(clave, Lista{entradas, estado, archivos});
    }
    return archivos;
}

QString findIn(const QString& folder, const QString& baseName) {
    if (folder.isEmpty() || baseName.isEmpty()) return {};
    const QDir dir(folder);
    if (!dir.exists()) return {};
    const QString wanted = baseName + QStringLiteral(".json");
    for (const QString& entry : filesOf(dir))
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return {};
}

// An entry of that name that is no plain file (a folder, a pipe, a device, a link that leads
// nowhere): the plain files' list above never shows it.
QString findSpecialIn(const QString& folder, const QString& baseName) {
    if (folder.isEmpty() || baseName.isEmpty()) return {};
    const QDir dir(folder);
    if (!dir.exists()) return {};
    const QString wanted = baseName + QStringLiteral(".json");
    for (const QString& entry :
         dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0 &&
            !platform::files::motivoNoComun(dir.filePath(entry)).isEmpty())
            return dir.filePath(entry);
    return {};
}

using Finder = QString (*)(const QString&, const QString&);

QString locate(const QString& report, const QStringList& folders, Finder find) {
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
        if (QString found = find(info.absolutePath(), base); !found.isEmpty()) return found;
    }
    for (const QString& folder : folders)
        if (QString found = find(folder, base); !found.isEmpty()) return found;
    return {};
}

} // namespace

QString shippedReportsFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/reports");
}

QString locateReportDefinition(const QString& report, const QStringList& folders) {
    return locate(report, folders, findIn);
}

QString locateSpecialReportDefinition(const QString& report, const QStringList& folders) {
    return locate(report, folders, findSpecialIn);
}

} // namespace printing::engine
