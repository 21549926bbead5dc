#include "candados.h"

#include <QFile>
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

} // namespace testsupport
