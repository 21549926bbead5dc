#include "candados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <dirent.h>
#include <sys/stat.h>

namespace testsupport {

bool tieneCandado(qint64 pid, const QString& ruta) {
    struct stat st {};
    if (::stat(QFile::encodeName(ruta).constData(), &st) != 0) return false;
    // Read from the process's own descriptors of the file, never from /proc/locks: the kernel prints
    // that list a page per read, and a lock another program drops between two reads shifts the rest
    // up, so a lock held all along can be left out. A descriptor's fdinfo lists the locks taken
    // through it at once; a POSIX lock is dropped when any descriptor of its file is closed, so the
    // one it was taken through is still open while it is held.
    const QByteArray carpeta = QStringLiteral("/proc/%1/").arg(pid).toLatin1();
    DIR* fds = ::opendir((carpeta + "fd").constData());
    if (!fds) return false;
    bool tiene = false;
    while (const dirent* e = ::readdir(fds)) {
        if (e->d_name[0] == '.') continue;
        struct stat de {};
        if (::stat((carpeta + "fd/" + e->d_name).constData(), &de) != 0 || de.st_dev != st.st_dev ||
            de.st_ino != st.st_ino)
            continue;
        QFile info(QString::fromLatin1(carpeta + "fdinfo/" + e->d_name));
        if (!info.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& l : info.readAll().split('\n')) {
            // "lock:\t1: POSIX  ADVISORY  READ 1234 08:01:5678 128 128"
            const QList<QByteArray> c = l.simplified().split(' ');
            if (c.size() >= 6 && c[0] == "lock:" && c[2] == "POSIX" && c[5] == QByteArray::number(pid)) tiene = true;
        }
        if (tiene) break;
    }
    ::closedir(fds);
    return tiene;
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
