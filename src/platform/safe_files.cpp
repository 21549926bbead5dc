#include "platform/safe_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {

namespace {

constexpr int kMaxSuffix = 1000;

QString withSuffix(const QString& path, int n) {
    if (n == 0) return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    QString name = base + QLatin1Char('_') + QString::number(n);
    if (!suffix.isEmpty()) name += QLatin1Char('.') + suffix;
    return info.dir().filePath(name);
}

// A plain file of this user (not a link) that may be replaced.
bool isOwnPlainFile(const QByteArray& native) {
    struct stat st {};
    return ::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

} // namespace

QString createNew(const QString& path, QFile& file, bool replaceOwn) {
    const QFileInfo info(path);
    if (!info.absoluteDir().exists()) QDir().mkpath(info.absolutePath());
    for (int n = 0; n < kMaxSuffix; ++n) {
        const QString candidate = withSuffix(path, n);
        const QByteArray native = QFile::encodeName(candidate);
        int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST && replaceOwn && isOwnPlainFile(native) &&
            ::unlink(native.constData()) == 0)
            fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return {};
        }
        return candidate;
    }
    return {};
}

bool writeAtomic(const QString& path, const QByteArray& data) {
    const QFileInfo info(path);
    if (!info.absoluteDir().exists() && !QDir().mkpath(info.absolutePath())) return false;
    QTemporaryFile work(
        info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
    work.setAutoRemove(true);
    if (!work.open()) return false;
    if (work.write(data) != data.size() || !work.flush() || ::fsync(work.handle()) != 0) return false;
    // The old file's permissions, or those of a file the user saved anew (not a private work file's).
    struct stat st {};
    mode_t mode = 0;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 0777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(work.handle(), mode);
    if (::rename(QFile::encodeName(work.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    work.setAutoRemove(false);
    return true;
}

} // namespace platform::files
