#include "candados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <sys/stat.h>

namespace testsupport {

bool tieneCandado(qint64 pid, const QString& ruta) {
    struct stat st {};
    if (::stat(QFile::encodeName(ruta).constData(), &st) != 0) return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return false;
    const QString inodo = QStringLiteral(":%1").arg(qulonglong(st.st_ino));
    for (const QByteArray& l : locks.readAll().split('\n')) {
        const QStringList c = QString::fromLatin1(l).simplified().split(u' ');
        // "1: POSIX  ADVISORY  READ 1234 08:01:5678 128 128"
        if (c.size() >= 6 && c[1] == QLatin1String("POSIX") && c[4] == QString::number(pid) &&
            c[5].endsWith(inodo))
            return true;
    }
    return false;
}

QString otroProgramaSqlite(const QString& ruta, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), ruta, sql});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("<no termino>");
    }
    if (p.exitCode() != 0) return QStringLiteral("<error> ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString copiaComoTrasMatar(const QString& ruta, const QString& carpeta) {
    QStringList archivos{ruta};
    if (QFileInfo::exists(ruta + QStringLiteral("-wal"))) archivos << ruta + QStringLiteral("-wal");
    if (QProcess::execute(QStringLiteral("cp"), archivos << carpeta) != 0) return {};
    return QDir(carpeta).filePath(QFileInfo(ruta).fileName());
}

} // namespace testsupport
