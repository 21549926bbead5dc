#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <mutex>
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

// The data folders this process has seen in place (made or found), by any thread: one gone later
// is not made again.
std::mutex& mutexVistas() {
    static std::mutex m;
    return m;
}
QStringList& carpetasVistas() {
    static QStringList v;
    return v;
}
bool vista(const QString& folder) {
    const std::lock_guard<std::mutex> lock(mutexVistas());
    return carpetasVistas().contains(folder);
}

// The data folder holds password hashes, enciphered credentials and the connection list: only the
// user may enter it. One made by an earlier version (0755) is narrowed too, unless the user
// pointed PAGOS_HOME at a folder of their own that the program did not make.
QString ensurePrivateFolder(const QString& folder, bool narrowExisting) {
    thread_local QString ensured;
    if (folder == ensured) return folder;
    const QByteArray native = QFile::encodeName(folder);
    const bool existed = QFileInfo(folder).isDir();
    // Seen before and gone: moved away while the program runs. Its writers say what they lose.
    if (!existed && vista(folder)) return folder;
    if (!existed) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    struct stat st {};
    if ((!existed || narrowExisting) && ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::chmod(native.constData(), 0700);
    ensured = folder;
    if (QFileInfo(folder).isDir()) {
        const std::lock_guard<std::mutex> lock(mutexVistas());
        if (!carpetasVistas().contains(folder)) carpetasVistas().append(folder);
    }
    return folder;
}

// PAGOS_HOME as given, made absolute from the folder current at its first use: a relative name
// joined again to itself (a database name is looked for in the data folder) or read after a
// change of folder would name another folder.
QString absoluteHome(const QString& home) {
    static std::mutex m;
    static QHash<QString, QString> seen;
    const std::lock_guard<std::mutex> lock(m);
    auto it = seen.find(home);
    if (it == seen.end())
        it = seen.insert(home, QDir::isAbsolutePath(home)
                                   ? home
                                   : QDir::cleanPath(QDir::current().absoluteFilePath(home)));
    return it.value();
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

QString missingDataFolder() {
    if (!qEnvironmentVariable("PAGOS_HOME").isEmpty() || !qEnvironmentVariable("XDG_DATA_HOME").isEmpty() ||
        !qEnvironmentVariable("HOME").isEmpty())
        return {};
    return QStringLiteral("No se sabe dónde está la carpeta de datos: la variable HOME no está definida (ni "
                          "PAGOS_HOME). Defina HOME con la carpeta del usuario (export HOME=/home/<usuario>) "
                          "o indique la carpeta de datos en PAGOS_HOME.");
}

QString dataFolder() {
    const QString home = qEnvironmentVariable("PAGOS_HOME");
    if (!home.isEmpty()) return ensurePrivateFolder(withoutTrailingSeparator(absoluteHome(home)), false);
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty()) return ensurePrivateFolder(withoutTrailingSeparator(xdg) + QStringLiteral("/pagos"), true);
    return ensurePrivateFolder(QDir::homePath() + QStringLiteral("/.local/share/pagos"), true);
}

QString dataFile(const QString& name) {
    return joinPath(dataFolder(), name);
}

bool ensureFolderOf(const QString& path, const QString& que) {
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir()) return true;
    QString perdida;
    {
        const std::lock_guard<std::mutex> lock(mutexVistas());
        for (const QString& v : carpetasVistas())
            if ((folder == v || folder.startsWith(v + u'/')) && !QFileInfo(v).isDir()) perdida = v;
    }
    if (perdida.isEmpty()) return QDir().mkpath(folder);
    const QString texto =
        QStringLiteral("No se escribió %1: la carpeta de datos %2 ya no está (se movió o se borró mientras el "
                       "programa estaba abierto) y no se crea de nuevo.")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(perdida)) +
        (que.isEmpty() ? QString() : QStringLiteral(" Decía: ") + que);
    std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
    return false;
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

namespace {

// The entries of `carpeta` named `parte` in some letter case: the exact name first (when there),
// then the others in name order.
QStringList variantes(const QString& carpeta, const QString& parte) {
    const QString exacta = carpeta.isEmpty() ? parte : joinPath(carpeta, parte);
    QStringList otras;
    const bool hayExacta = QFileInfo::exists(exacta) || QFileInfo(exacta).isSymLink();
    if (parte != u"." && parte != u"..") {
        // Looked through without sorting the whole folder (the icons' folder is looked through for
        // every button at start-up).
        QDirIterator it(carpeta.isEmpty() ? QStringLiteral(".") : carpeta,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QString e = it.fileName();
            if (e != parte && QString::compare(e, parte, Qt::CaseInsensitive) == 0)
                otras << (carpeta.isEmpty() ? e : joinPath(carpeta, e));
        }
        std::sort(otras.begin(), otras.end());
    }
    if (hayExacta) otras.prepend(exacta);
    return otras;
}

// The whole path found from part `i` on, looking into every case variant of a folder (the exact
// one first) until one holds the rest; empty when none does.
QString buscaEntera(const QString& carpeta, const QStringList& partes, qsizetype i) {
    if (i == partes.size()) return carpeta;
    const QStringList candidatas = variantes(carpeta, partes.at(i));
    for (const QString& c : candidatas) {
        if (i + 1 < partes.size() && !QFileInfo(c).isDir()) continue;
        const QString hallada = buscaEntera(c, partes, i + 1);
        if (!hallada.isEmpty()) return hallada;
    }
    return {};
}

} // namespace

QString findCaseInsensitive(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path)) return path;
    const bool absolute = path.startsWith(u'/');
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    const QString raiz = absolute ? QStringLiteral("/") : QString();
    QString current = buscaEntera(raiz, parts, 0);
    if (current.isEmpty()) {
        // Nothing holds the whole path: the folders that are there (the exact one first), and the
        // rest as given, so a file made there goes into the folder the site has.
        current = raiz;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QStringList candidatas = variantes(current, parts.at(i));
            QString next;
            for (const QString& c : candidatas)
                if (i + 1 == parts.size() || QFileInfo(c).isDir()) {
                    next = c;
                    break;
                }
            if (next.isEmpty()) {
                const QString rest = parts.mid(i).join(u'/');
                return current.isEmpty() ? rest : joinPath(current, rest);
            }
            current = next;
        }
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
