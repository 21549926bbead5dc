#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::paths {

namespace {

QString& programFolderOverride() {
    static QString folder;
    return folder;
}

QString withoutTrailingSeparator(QString p) {
    while (p.size() > 1 && (p.endsWith(u'/') || p.endsWith(u'\\')))
        p.chop(1);
    return p;
}

QString ensureFolder(const QString& folder) {
    QDir().mkpath(folder);
    return folder;
}

// The data folder holds password hashes, enciphered credentials and the connection list: only the
// user may enter it. One made by an earlier version (0755) is narrowed too, unless the user
// pointed PAGOS_HOME at a folder of their own that the program did not make.
QString ensurePrivateFolder(const QString& folder, bool narrowExisting) {
    thread_local QString ensured;
    if (folder == ensured) return folder;
    const QByteArray native = QFile::encodeName(folder);
    const bool existed = QFileInfo(folder).isDir();
    if (!existed) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    struct stat st {};
    if ((!existed || narrowExisting) && ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::chmod(native.constData(), 0700);
    ensured = folder;
    return folder;
}

} // namespace

QString programFolder() {
    if (!programFolderOverride().isEmpty()) return programFolderOverride();
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

void setProgramFolderForTests(const QString& folder) {
    programFolderOverride() = withoutTrailingSeparator(folder);
}

QString dataFolder() {
    const QString home = qEnvironmentVariable("PAGOS_HOME");
    if (!home.isEmpty()) return ensurePrivateFolder(withoutTrailingSeparator(home), false);
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty()) return ensurePrivateFolder(withoutTrailingSeparator(xdg) + QStringLiteral("/pagos"), true);
    return ensurePrivateFolder(QDir::homePath() + QStringLiteral("/.local/share/pagos"), true);
}

QString dataFile(const QString& name) {
    return joinPath(dataFolder(), name);
}

QString tempFolder() {
    for (const char* var : {"TEMP", "TMP"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty()) return ensureFolder(withoutTrailingSeparator(v));
    }
    // A folder of our own, readable only by the user: /tmp is shared, so one that somebody
    // else made (or a link) is not taken.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = QString::number(::getuid());
    const QString own = QDir::tempPath() + QStringLiteral("/pagos-") + user;
    QDir().mkdir(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QFileInfo info(own);
    if (info.isDir() && !info.isSymLink() && info.ownerId() == ::getuid()) {
        QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return own;
    }
    static QTemporaryDir fallback(QDir::tempPath() + QStringLiteral("/pagos-XXXXXX"));
    fallback.setAutoRemove(false);
    QDir().mkpath(fallback.path());
    return fallback.path();
}

QString findCaseInsensitive(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path)) return path;
    const bool absolute = path.startsWith(u'/');
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        const QString exact = current.isEmpty() ? part : joinPath(current, part);
        QString next;
        if (QFileInfo::exists(exact)) {
            next = exact;
        } else if (part != u"." && part != u"..") {
            // The first match in name order, found without sorting the whole folder (the icons'
            // folder is looked through for every button at start-up).
            QString elegido;
            QDirIterator it(current.isEmpty() ? QStringLiteral(".") : current,
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            while (it.hasNext()) {
                it.next();
                const QString e = it.fileName();
                if (QString::compare(e, part, Qt::CaseInsensitive) == 0 && (elegido.isEmpty() || e < elegido))
                    elegido = e;
            }
            if (!elegido.isEmpty()) next = current.isEmpty() ? elegido : joinPath(current, elegido);
        }
        if (next.isEmpty()) {
            // Nothing matches from here on: keep the rest as given.
            QString rest = parts.mid(i).join(u'/');
            return current.isEmpty() ? rest : joinPath(current, rest);
        }
        current = next;
    }
    if (path.endsWith(u'/') && !current.endsWith(u'/')) current += u'/';
    return current;
}

QString fromWindowsPath(const QString& path) {
    QString p = path.trimmed();
    if (p.isEmpty()) return p;
    p.replace(u'\\', u'/');
    if (p.startsWith(QStringLiteral("//"))) {
        // \\server\share\... : a share mapped under the data folder.
        p = dataFolder() + QStringLiteral("/unc/") + p.mid(2);
    } else if (p.size() >= 2 && p.at(1) == u':' && p.at(0).isLetter() && p.at(0).unicode() < 128) {
        const QChar letter = p.at(0).toUpper();
        QString root = qEnvironmentVariable(("PAGOS_DRIVE_" + QString(letter)).toLatin1().constData());
        if (root.isEmpty()) root = dataFolder() + QStringLiteral("/drives/") + letter.toLower();
        QString rest = p.mid(2);
        while (rest.startsWith(u'/'))
            rest.remove(0, 1);
        p = rest.isEmpty() ? withoutTrailingSeparator(root) : joinPath(root, rest);
    }
    while (p.contains(QStringLiteral("//")))
        p.replace(QStringLiteral("//"), QStringLiteral("/"));
    return findCaseInsensitive(p);
}

QString joinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return name;
    if (name.isEmpty()) return folder;
    QString f = folder;
    while (f.size() > 1 && (f.endsWith(u'/') || f.endsWith(u'\\')))
        f.chop(1);
    QString n = name;
    while (n.startsWith(u'/') || n.startsWith(u'\\'))
        n.remove(0, 1);
    if (f == u"/") return f + n;
    return f + u'/' + n;
}

bool fileExists(const QString& path) {
    if (path.isEmpty()) return false;
    return QFileInfo::exists(findCaseInsensitive(path));
}

} // namespace platform::paths
