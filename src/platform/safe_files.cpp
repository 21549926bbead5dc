/*
 * Creates, reads, replaces, appends to and locks files, turning failures into Spanish text. The
 * readers share leeLimitado, which yields either the bytes or a short reason; avisoLectura and
 * avisoEscritura wrap such a reason in a full notice with its remedy. Whole-file writes go through
 * writeAtomic, which renames a finished work file over the name. writeAtomic refuses a database
 * only while it is registered, so registraBaseAbierta has to come first and quitaBaseAbierta must
 * later get the identity it returned. The registries of open databases and of notices already
 * shown belong to the whole process, each behind its own mutex.
 */
#include "platform/safe_files.h"

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/senales_fin.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {

namespace {

// Counts the plain name as the first try, so the last suffix tried is _999.
constexpr int kMaxSuffix = 1000;

// The number goes before the last extension only: "a.tar.gz" with n = 2 becomes "a.tar_2.gz", and
// "LEEME" becomes "LEEME_2". With n = 0 the path comes back untouched.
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

// Returns the name really taken, which may carry a suffix, so callers must use it instead of
// `path`. An empty result means nothing was opened. With replaceOwn, a plain file of this user is
// removed and its name used again; a link, a folder or another user's file is left and the next
// suffix is tried.
QString createNew(const QString& path, QFile& file, bool replaceOwn) {
    if (!paths::ensureFolderOf(path)) return {};
    for (int n = 0; n < kMaxSuffix; ++n) {
        const QString candidate = withSuffix(path, n);
        const QByteArray native = QFile::encodeName(candidate);
        // O_EXCL makes the check and the creation one step: two processes asking for the same name
        // cannot both get it, and an existing link is never written through.
        int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // If someone else takes the name between the unlink and the second open, errno is EEXIST
        // again and the loop simply moves to the next suffix.
        if (fd < 0 && errno == EEXIST && replaceOwn && isOwnPlainFile(native) &&
            ::unlink(native.constData()) == 0)
            fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a taken name is worth another suffix; a full disk or a folder without
            // permission would refuse them too.
            if (errno == EEXIST) continue;
            return {};
        }
        // On success the QFile owns the descriptor and closes it; when it refuses, the descriptor
        // still belongs to this function.
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return {};
        }
        return candidate;
    }
    return {};
}

// Readers of `path` see either the old contents or the complete new ones, since the data reaches
// the name only by the rename. On a failure before that, the work file removes itself and the old
// file is untouched.
bool writeAtomic(const QString& path, const QByteArray& data) {
    // Renamed over the database in use, an export would take the place of every order in it.
    if (esBaseAbierta(path)) return false;
    const QFileInfo info(path);
    if (!paths::ensureFolderOf(path)) return false;
    // The work file sits in the destination's own folder because rename cannot cross file systems.
    QTemporaryFile work(
        info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
    work.setAutoRemove(true);
    if (!work.open()) return false;
    // The bytes are forced to disk before the rename; otherwise a power cut could leave the new
    // name on an empty or partial file after the old contents were gone.
    if (work.write(data) != data.size() || !work.flush() || ::fsync(work.handle()) != 0) return false;
    // The old file's permissions, or those of a file the user saved anew (not a private work file's).
    struct stat st {};
    mode_t mode = 0;
    // lstat, because the rename replaces a link itself and not its target: a link's target does
    // not lend its permissions.
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 0777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // With a mask of 022 a new file gets 0644, instead of the 0600 the work file was made
        // with.
        mode = 0666 & ~mask;
    }
    ::fchmod(work.handle(), mode);
    if (::rename(QFile::encodeName(work.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    // The work name no longer exists after the rename, so the destructor must not try to delete
    // whatever may carry it by then.
    work.setAutoRemove(false);
    return true;
}

// Gives the ending of a sentence that starts "no es un archivo común: ". A regular file would fall
// into the default text as well, so S_ISREG has to be tested before calling.
QString tipoDeArchivo(unsigned modo) {
    switch (modo & S_IFMT) {
    case S_IFDIR:
        return QStringLiteral("es una carpeta");
    case S_IFIFO:
        return QStringLiteral("es una tubería");
    case S_IFCHR:
    case S_IFBLK:
        return QStringLiteral("es un dispositivo");
    case S_IFSOCK:
        return QStringLiteral("es un socket");
    default:
        return QStringLiteral("es un archivo especial");
    }
}

// Gives a clause without subject or full stop, to be set after a file name. The permission case
// speaks of reading, so failed writes go through textoErrorEscritura first. A number not listed is
// kept in the text: 200 gives "error 200 del sistema".
QString textoErrorArchivo(int error) {
    switch (error) {
    case ENOENT:
        return QStringLiteral("no existe");
    case EACCES:
    case EPERM:
        return QStringLiteral("no hay permiso para leerlo");
    case ELOOP:
        return QStringLiteral("no es un archivo común: es un enlace simbólico que no lleva a ningún archivo "
                              "(un ciclo de enlaces)");
    case ENOTDIR:
        return QStringLiteral("una parte de su ruta no es una carpeta");
    case ENAMETOOLONG:
        return QStringLiteral("el nombre es demasiado largo");
    case EISDIR:
        return QStringLiteral("no es un archivo común: es una carpeta");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("no es un archivo común: es un dispositivo que no responde");
    case EIO:
        return QStringLiteral("el disco dio un error de lectura");
    case EBADF:
        return QStringLiteral("el archivo no está abierto (está cerrado)");
    case EINVAL:
        return QStringLiteral("el sistema no admite esa operación sobre este archivo o dispositivo");
    case EROFS:
        return QStringLiteral("el disco es de solo lectura");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("el disco está lleno");
    case EFBIG:
    case EOVERFLOW:
        return QStringLiteral("el archivo es más grande de lo permitido");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("hay demasiados archivos abiertos");
    case ENOMEM:
        return QStringLiteral("falta memoria");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("el archivo está en uso");
    case EEXIST:
        return QStringLiteral("ya existe");
    case ENOTEMPTY:
        return QStringLiteral("la carpeta no está vacía");
    case EXDEV:
        return QStringLiteral("está en otro disco");
    case ESPIPE:
        return QStringLiteral("no se puede leer por partes (es una tubería o un dispositivo)");
    case EAGAIN:
        return QStringLiteral("no está disponible por ahora (otro programa lo tiene tomado)");
    case EINTR:
        return QStringLiteral("la operación fue interrumpida");
    case EPIPE:
        return QStringLiteral("quien lo leía lo cerró antes del final");
    case ESTALE:
        return QStringLiteral("el archivo de red ya no existe en el servidor");
    case ETIMEDOUT:
        return QStringLiteral("el disco de red no respondió a tiempo");
    default:
        return QStringLiteral("error %1 del sistema").arg(error);
    }
}

// Looks at the name without following it, so a link whose target is missing still counts as
// existing. A failure of lstat for another reason, such as a folder that may not be entered, also
// answers false.
bool existeNombre(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Empty means the path leads to a plain file, directly or through links, or that nothing has the
// name and faltaEsError is false.
QString motivoNoComun(const QString& path, bool faltaEsError) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ENOENT) {
            // A link whose target is missing is a name that exists.
            struct stat l {};
            if (::lstat(QFile::encodeName(path).constData(), &l) == 0)
                return QStringLiteral("es un enlace simbólico a un archivo que no existe");
            return faltaEsError ? textoErrorArchivo(ENOENT) : QString();
        }
        return textoErrorArchivo(errno);
    }
    if (S_ISREG(st.st_mode)) return {};
    return QStringLiteral("no es un archivo común: ") + tipoDeArchivo(st.st_mode);
}

namespace {

// Why `path` cannot be opened, told of the name itself: a link that leads nowhere is a link.
QString motivoApertura(const QString& path, int error) {
    if (error == ENOENT) {
        struct stat l {};
        if (::lstat(QFile::encodeName(path).constData(), &l) == 0 && S_ISLNK(l.st_mode))
            return QStringLiteral("es un enlace simbólico a un archivo que no existe");
    }
    return textoErrorArchivo(error);
}

// Reads a plain file of at most `limite` bytes; otherwise nothing, and `porque` says why.
std::optional<QByteArray> leeLimitado(const QString& path, qint64 limite, QString& porque) {
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a pipe, and O_NOCTTY
    // keeps a terminal from becoming this process's own. The type and size are then asked of the
    // descriptor, so they describe the very file being read even if the name changes hands.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        porque = motivoApertura(path, errno);
        return std::nullopt;
    }
    struct stat st {};
    std::optional<QByteArray> datos;
    const QString excede = QStringLiteral("pasa del tamaño máximo de %1 MB").arg(limite / (1024 * 1024));
    if (::fstat(fd, &st) != 0) {
        porque = textoErrorArchivo(errno);
    } else if (!S_ISREG(st.st_mode)) {
        porque = QStringLiteral("no es un archivo común: ") + tipoDeArchivo(st.st_mode);
    } else if (st.st_size > limite) {
        porque = excede;
    } else {
        // Read to its end, no further than one byte past the limit: a file growing meanwhile is
        // refused like one that was too large.
        QByteArray leido;
        qsizetype hecho = 0;
        bool error = false;
        while (!error && hecho <= limite) {
            // The first buffer has one byte more than the reported size: a 100-byte file under a
            // limit of 1000 gets 101, is read whole, and the next read returns 0 without growing
            // it. A file that grows doubles the buffer, up to limite + 1.
            if (hecho == leido.size())
                leido.resize(std::min<qsizetype>(limite + 1, std::max<qsizetype>(hecho * 2, st.st_size + 1)));
            const ssize_t n = ::read(fd, leido.data() + hecho, size_t(leido.size() - hecho));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error = true;
            if (n <= 0) break;
            // Reads may return less than asked, so the count and not the buffer size tells how
            // much is valid; the rest is cut off at the end.
            hecho += n;
        }
        if (error)
            porque = textoErrorArchivo(errno);
        else if (hecho > limite)
            porque = excede;
        else
            datos = leido.left(hecho);
    }
    ::close(fd);
    return datos;
}

} // namespace

// Replaces only the wordings that differ for a write and leaves the other numbers to
// textoErrorArchivo. A read-only disk is told here as a lack of permission.
QString textoErrorEscritura(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("no hay permiso para grabarlo");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("el disco está lleno");
    case EFBIG:
        return QStringLiteral("pasa del tamaño de archivo permitido");
    case EPIPE:
        return QStringLiteral("quien lo leía lo cerró antes del final");
    default:
        return textoErrorArchivo(error);
    }
}

// `motivo` may be null and is written only on failure. Links are followed, and an empty file gives
// an empty array, which is not the same as nullopt.
std::optional<QByteArray> leeArchivoLimitado(const QString& path, qint64 limite, QString* motivo) {
    QString porque;
    auto datos = leeLimitado(path, limite, porque);
    if (!datos && motivo) *motivo = QStringLiteral("No se puede leer el archivo %1: %2.").arg(path, porque);
    return datos;
}

// Same reading as leeArchivoLimitado, but the notice adds the remedy for a file the program keeps
// for itself.
std::optional<QByteArray> leeArchivoPropio(const QString& path, qint64 limite, QString* aviso) {
    QString porque;
    auto datos = leeLimitado(path, limite, porque);
    if (!datos && aviso) *aviso = avisoLectura(path, porque);
    return datos;
}

std::optional<QByteArray> leeArchivoPorque(const QString& path, qint64 limite, QString& porque) {
    return leeLimitado(path, limite, porque);
}

// Empty for a plain file and also for a name that is not there, since one can be created. A link
// is refused even when it leads to a plain file: writeAtomic would put a file in the link's place
// and leave the target with the old data.
QString motivoNoGrabable(const QString& path) {
    const QByteArray nativa = QFile::encodeName(path);
    struct stat l {};
    if (::lstat(nativa.constData(), &l) != 0) return {};
    if (S_ISREG(l.st_mode)) return {};
    if (!S_ISLNK(l.st_mode)) return QStringLiteral("no es un archivo común: ") + tipoDeArchivo(l.st_mode);
    struct stat st {};
    if (::stat(nativa.constData(), &st) != 0) {
        // Where it leads, as written in the link: a cycle or a missing target is named too.
        const int e = errno;
        char escrito[4096];
        // readlink adds no terminating zero, so the text is taken by the returned length.
        const ssize_t n = ::readlink(nativa.constData(), escrito, sizeof escrito);
        const QString motivo = motivoApertura(path, e);
        if (n <= 0) return motivo;
        return QStringLiteral("%1 (lleva a %2)")
            .arg(motivo, QDir::toNativeSeparators(QFile::decodeName(QByteArray(escrito, int(n)))));
    }
    const QString destino = QFile::symLinkTarget(path);
    return QStringLiteral("es un enlace simbólico a %1").arg(QDir::toNativeSeparators(destino));
}

QString avisoLectura(const QString& path, const QString& motivo) {
    return QStringLiteral("No se puede leer el archivo %1: %2. Se deja como está; quítelo o ponga en su lugar "
                          "un archivo común para que el programa lo use.")
        .arg(QDir::toNativeSeparators(path), motivo);
}

QString avisoEscritura(const QString& path, const QString& motivo) {
    // The remedy follows what is under the name: a plain file of the program keeps its data (the
    // other orders of a list, the other settings), so it is never to be removed, only made writable.
    const QString dicho = QStringLiteral("No se graba el archivo %1: %2. ").arg(QDir::toNativeSeparators(path), motivo);
    const QByteArray nativa = QFile::encodeName(path);
    struct stat l {};
    if (::lstat(nativa.constData(), &l) == 0 && !S_ISREG(l.st_mode))
        return dicho + QStringLiteral("Se deja como está; quite ese nombre (el programa graba allí un archivo "
                                      "común propio) para que se grabe.");
    // Asked as this program writes (its effective identity), not as access(2) would for its user.
    const auto sinPermiso = [](const QByteArray& ruta) {
        return ::faccessat(AT_FDCWD, ruta.constData(), W_OK, AT_EACCESS) != 0 &&
               (errno == EACCES || errno == EPERM || errno == EROFS);
    };
    const bool hay = ::lstat(nativa.constData(), &l) == 0;
    if (hay && sinPermiso(nativa))
        return dicho + QStringLiteral("Se deja como está, sin quitarlo: guarda datos del programa. Dé permiso de "
                                      "escritura sobre ese archivo para que se grabe.");
    // Asked even when the file itself is writable: writeAtomic creates its work file in this
    // folder and renames it there, and both need write permission on the folder.
    const QString carpeta = QFileInfo(path).absolutePath();
    if (sinPermiso(QFile::encodeName(carpeta)))
        return dicho + QStringLiteral("Dé permiso de escritura sobre la carpeta %1 para que se grabe.")
                           .arg(QDir::toNativeSeparators(carpeta));
    return hay ? dicho + QStringLiteral("Se deja como está.") : dicho.trimmed();
}

// Returns 0 or the errno of the failure. A short write goes on from where it stopped: if 4 of 10
// bytes are taken, the next call offers the other 6. The descriptor stays open.
int escribeTodo(int fd, const QByteArray& datos) {
    for (qsizetype hecho = 0; hecho < datos.size();) {
        const ssize_t n = ::write(fd, datos.constData() + hecho, size_t(datos.size() - hecho));
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing is a full disk.
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        hecho += n;
    }
    return 0;
}

// Closes the descriptor whatever happened, so the caller must not use it again. A failure of close
// counts too, since some file systems report a failed write only then, but the first error is the
// one kept.
int escribeYCierra(int fd, const QByteArray& datos) {
    int fallo = escribeTodo(fd, datos);
    if (::close(fd) != 0 && !fallo) fallo = errno;
    return fallo;
}

// Adds at the end of the file, creating it with 0600 when missing; the folder must already exist.
// O_APPEND places each write at the current end, so lines another process added meanwhile are not
// overwritten.
bool agregaArchivoPropio(const QString& path, const QByteArray& datos, QString* aviso) {
    const auto falla = [&](const QString& porque) {
        if (aviso) *aviso = avisoEscritura(path, porque);
        return false;
    };
    // Not through a link, and a pipe without a reader is refused at once instead of waited on.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        // Saved before motivoNoGrabable, whose own system calls can change errno.
        const int e = errno;
        // What lies under the name is asked first: O_NOFOLLOW refuses any link with ELOOP, and the
        // text for that number speaks of a cycle of links.
        const QString motivo = motivoNoGrabable(path);
        return falla(motivo.isEmpty() ? textoErrorEscritura(e) : motivo);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return falla(QStringLiteral("no es un archivo común: ") + tipoDeArchivo(st.st_mode));
    }
    const int fallo = escribeYCierra(fd, datos);
    return fallo ? falla(textoErrorEscritura(fallo)) : true;
}

bool grabaArchivoPropio(const QString& path, const QByteArray& datos, QString* aviso) {
    if (const QString motivo = motivoNoGrabable(path); !motivo.isEmpty()) {
        if (aviso) *aviso = avisoEscritura(path, motivo);
        return false;
    }
    QString porque;
    // A file that already holds these bytes is left alone, with its times and inode. The limit is
    // the size of the new data, so a 300-byte file is not read at all against 200 new bytes: it is
    // over the limit, nullopt differs from `datos`, and the write goes on.
    if (existeNombre(path) && leeLimitado(path, std::max<qint64>(datos.size(), 1), porque) == datos) return true;
    // writeAtomic answers only false, so the cause is taken from errno; cleared here, it cannot
    // carry a number left by an earlier call.
    errno = 0;
    if (writeAtomic(path, datos)) return true;
    if (aviso) *aviso = avisoEscritura(path, textoErrorEscritura(errno ? errno : EIO));
    return false;
}

// Returns a descriptor the caller must close, or -1. A name that does not exist gives -1 with no
// notice, so callers can treat it as a file not made yet. `limite` is checked against the size at
// opening only.
int abreArchivoPropio(const QString& path, int flags, qint64 limite, QString* aviso) {
    // Opening for both reading and writing counts as writing, which decides the wording of the
    // notices and whether links are refused.
    const bool escribe = (flags & O_ACCMODE) != O_RDONLY;
    const auto falla = [&](const QString& porque) {
        if (aviso) *aviso = escribe ? avisoEscritura(path, porque) : avisoLectura(path, porque);
        return -1;
    };
    // Reading follows links, writing does not. O_NONBLOCK serves only to get past the open of a
    // pipe or device and is taken off again before the descriptor is handed over.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (escribe ? O_NOFOLLOW : 0), 0600);
    if (fd < 0) {
        const int e = errno;
        // A link to a missing target also fails with ENOENT, but its name exists, so that case
        // goes on to a notice.
        if (e == ENOENT && !existeNombre(path)) return -1;
        const QString motivo = escribe ? motivoNoGrabable(path) : QString();
        return falla(!motivo.isEmpty() ? motivo : escribe ? textoErrorEscritura(e) : motivoApertura(path, e));
    }
    struct stat st {};
    QString porque;
    if (::fstat(fd, &st) != 0)
        porque = textoErrorArchivo(errno);
    else if (!S_ISREG(st.st_mode))
        porque = QStringLiteral("no es un archivo común: ") + tipoDeArchivo(st.st_mode);
    else if (st.st_size > limite)
        porque = QStringLiteral("pasa del tamaño máximo de %1 MB").arg(limite / (1024 * 1024));
    if (!porque.isEmpty()) {
        ::close(fd);
        return falla(porque);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {

std::atomic<int> gEsperaBloqueoMs{5000};

std::function<void()>& alEsperar() {
    static std::function<void()> f;
    return f;
}

} // namespace

// Returns the previous wait, so a caller can put it back afterwards.
int fijaEsperaBloqueo(int ms) {
    return gEsperaBloqueoMs.exchange(ms);
}

// The function runs in the waiting thread, at most once for each call of bloqueaArchivoPropio, and
// its running time counts against the wait. An empty function turns it off.
void alEsperarBloqueo(std::function<void()> f) {
    alEsperar() = std::move(f);
}

namespace {

// The process holding a lock on the file, from each process's own descriptors of it: /proc/locks
// is printed a page per read, and a lock another program drops between two reads shifts the rest
// up, so a holder there all along can be left out. A descriptor's fdinfo lists the locks taken
// through it at once. 0 when none of the processes this one may look into holds one.
qint64 titularPorDescriptores(const struct stat& st) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return 0;
    qint64 titular = 0;
    while (titular == 0) {
        const dirent* p = ::readdir(proc);
        if (!p) break;
        char* resto = nullptr;
        const long pid = std::strtol(p->d_name, &resto, 10);
        // Only names that are wholly a positive number are processes; "self" converts to 0 and is
        // passed over.
        if (pid <= 0 || *resto != '\0') continue;
        const QByteArray carpeta = QByteArray("/proc/") + p->d_name + '/';
        DIR* fds = ::opendir((carpeta + "fd").constData());
        // A process that has ended or whose descriptors may not be listed is skipped, not taken as
        // an error.
        if (!fds) continue;
        while (const dirent* e = ::readdir(fds)) {
            // stat follows the entry in fd to the file it has open; device and inode together
            // identify the file, whatever name it was opened by.
            struct stat de {};
            if (e->d_name[0] == '.' || ::stat((carpeta + "fd/" + e->d_name).constData(), &de) != 0 ||
                de.st_dev != st.st_dev || de.st_ino != st.st_ino)
                continue;
            QFile info(QString::fromLatin1(carpeta + "fdinfo/" + e->d_name));
            if (info.open(QIODevice::ReadOnly) && info.readAll().contains("\nlock:")) {
                titular = pid;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return titular;
}

} // namespace

// Follows links, so two names of one file give the same identity; nullopt when the file cannot be
// looked at.
std::optional<IdArchivo> IdDeRuta(const QByteArray& rutaSistema) {
    struct stat st {};
    if (::stat(rutaSistema.constData(), &st) != 0) return std::nullopt;
    return IdDeStat(st);
}

std::optional<IdArchivo> IdDeRuta(const QString& ruta) {
    return IdDeRuta(QFile::encodeName(ruta));
}

// Nanoseconds since the epoch: 2 seconds and 5 nanoseconds give 2000000005. The file system may
// not keep a creation time, and then the mask lacks STATX_BTIME and the answer is 0, as on
// failure.
long long NacimientoDe(const QString& ruta) {
    struct statx stx {};
    if (::statx(AT_FDCWD, QFile::encodeName(ruta).constData(), 0, STATX_BTIME, &stx) != 0 ||
        !(stx.stx_mask & STATX_BTIME))
        return 0;
    return (long long)stx.stx_btime.tv_sec * 1000000000LL + stx.stx_btime.tv_nsec;
}

// Identifies the open file itself, even after its name was removed or given to another file.
std::optional<IdArchivo> IdDeDescriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return IdDeStat(st);
}

// `leido` separates "no lock found" from "the table could not be read", which leave `hay` the
// same. The first holder listed is the one reported.
Bloqueo BloqueoDe(quint64 inodo) {
    Bloqueo b;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return b;
    b.leido = true;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF", "1: POSIX  ADVISORY  READ 1234 08:01:5678
    // 128 128" ("1: -> ..." for a waiter).
    const QByteArray fin = ':' + QByteArray::number(qulonglong(inodo));
    for (const QByteArray& linea : locks.readAll().split('\n')) {
        const QList<QByteArray> c = linea.simplified().split(' ');
        if (c.size() < 6 || c[1] == "->" || !c[5].endsWith(fin)) continue;
        b.hay = true;
        bool ok = false;
        const qint64 pid = c[4].toLongLong(&ok);
        // The table shows no usable process number for some locks; then `hay` is true while
        // `proceso` keeps its default.
        if (ok && pid > 0) b.proceso = pid;
        break;
    }
    return b;
}

// Always gives a phrase that can follow "lo tiene bloqueado", falling back to "otro programa". The
// holder may let go or end while it is being looked for, so the answer serves for a message and
// not for a decision.
QString quienBloquea(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return QStringLiteral("otro programa");
    qint64 pid = titularPorDescriptores(st);
    // A holder whose descriptors this process may not look into: the kernel's table.
    if (pid == 0) pid = BloqueoDe(quint64(st.st_ino)).proceso;
    if (pid <= 0) return QStringLiteral("otro programa");
    if (pid == ::getpid()) return QStringLiteral("este mismo programa (proceso %1)").arg(pid);
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    const QString nombre =
        comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
    return nombre.isEmpty() ? QStringLiteral("el proceso %1").arg(pid)
                            : QStringLiteral("el programa %1 (proceso %2)").arg(nombre).arg(pid);
}

// True means this descriptor holds the exclusive lock, which lasts until it is unlocked or closed.
// Without esperaAlCerrar, a request to end the program stops the wait; with it, only the deadline
// does, for writes that must still be tried while closing.
bool bloqueaArchivoPropio(int fd, const QString& path, QString* aviso, bool esperaAlCerrar) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    // Asked again every few milliseconds, never blocked on: a blocking flock would outlive a
    // signal (the program's handlers restart interrupted calls) and have no bound.
    const int espera = gEsperaBloqueoMs.load();
    QDeadlineTimer plazo(espera);
    bool avisado = false;
    for (int e = errno; e == EWOULDBLOCK || e == EINTR; e = errno) {
        if ((!esperaAlCerrar && (SenalFin() != 0 || CierrePedido())) || plazo.hasExpired()) break;
        // The exchange lets the waiting function run only on the first pass, after the lock has
        // really been found taken.
        if (!std::exchange(avisado, true) && alEsperar()) alEsperar()();
        const struct timespec pausa {0, 10 * 1000 * 1000};
        ::nanosleep(&pausa, nullptr);
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    }
    if (aviso) {
        // The end of the program is given as the reason only if the deadline had not passed.
        // Otherwise the seconds are told, at least 1: a wait of 300 ms divides to 0 and is shown
        // as 1.
        const bool cierre = !plazo.hasExpired() && (SenalFin() != 0 || CierrePedido());
        *aviso = QStringLiteral("No se pudo usar el archivo %1: lo tiene bloqueado %2%3. Se deja como está; si "
                                "ese programa no lo suelta, ciérrelo y vuelva a intentarlo.")
                     .arg(QDir::toNativeSeparators(path), quienBloquea(fd),
                          cierre ? QStringLiteral(", y este programa se está cerrando")
                                 : QStringLiteral(" desde hace más de %1 segundos").arg(std::max(1, espera / 1000)));
    }
    return false;
}

namespace {

std::mutex& mutexAvisos() {
    static std::mutex m;
    return m;
}

std::set<QString>& avisados() {
    static std::set<QString> a;
    return a;
}

} // namespace

// The text is not part of what is remembered, so a second, different notice about the same
// unchanged thing is not shown. The lock ends before MsgBox, because a notice raised while the box
// is up would otherwise wait on this mutex.
void avisaUnaVez(const QString& path, const QString& texto) {
    {
        std::lock_guard<std::mutex> l(mutexAvisos());
        // Once per thing under the name: another one put there later is told again.
        struct stat st {};
        const bool hay = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
        // Path, type, inode and link target: a plain file with inode 77 gives
        // "/d/a.txt|32768|77|". A file replaced by rename has another inode and is told again; a
        // missing name keeps just the path.
        const QString clave = QFileInfo(path).absoluteFilePath() + u'|' +
                              (hay ? QString::number(st.st_mode & S_IFMT) + u'|' + QString::number(st.st_ino) + u'|' +
                                         QFile::symLinkTarget(path)
                                   : QString());
        if (!avisados().insert(clave).second) return;
    }
    MsgBox(texto, mb::Exclamation, QStringLiteral("Atencion!"));
}

void olvidaAvisos() {
    std::lock_guard<std::mutex> l(mutexAvisos());
    avisados().clear();
}

namespace {

std::mutex& mutexBases() {
    static std::mutex m;
    return m;
}

// Per file, how many connections have it open and the name it was opened by (for its side files);
// kept by the file's identity.
struct BaseAbierta {
    // Several connections can share one file, so the entry goes only when the last of them is
    // removed.
    int conexiones = 0;
    QString ruta;
};
std::map<IdArchivo, BaseAbierta>& basesAbiertas() {
    static std::map<IdArchivo, BaseAbierta> b;
    return b;
}

std::optional<IdArchivo> idDe(const QString& path) {
    return IdDeRuta(path);
}

} // namespace

// To be called once the file exists: when it cannot be looked at, nothing is counted and an empty
// identity comes back. Keep the returned value for quitaBaseAbierta, because the name may lead to
// another file by then.
IdArchivo registraBaseAbierta(const QString& path) {
    const auto id = idDe(path);
    if (!id) return {};
    std::lock_guard<std::mutex> l(mutexBases());
    BaseAbierta& b = basesAbiertas()[*id];
    ++b.conexiones;
    // The latest name replaces the earlier one, and the side files are looked for beside it.
    b.ruta = path;
    return *id;
}

// Takes one connection off. The empty identity of a failed registration and one that is not
// registered are ignored.
void quitaBaseAbierta(IdArchivo id) {
    if (id == IdArchivo{}) return;
    std::lock_guard<std::mutex> l(mutexBases());
    auto it = basesAbiertas().find(id);
    if (it != basesAbiertas().end() && --it->second.conexiones <= 0) basesAbiertas().erase(it);
}

// True for an open database, for its side files, and for a name that would be one of them though
// no such file exists yet. Identities are compared, so links and other names are recognised.
bool esBaseAbierta(const QString& path) {
    // Only stat: looking opens nothing.
    const auto id = idDe(path);
    QString base = path;
    for (const char* lado : {"-wal", "-shm", "-journal"})
        if (base.endsWith(QLatin1String(lado))) base.chop(qsizetype(std::strlen(lado)));
    // "datos.db-wal" is cut to "datos.db" and its identity asked as well; a path without such an
    // ending reuses the first answer.
    const auto idBase = base == path ? id : idDe(base);
    if (!id && !idBase) return false;
    std::lock_guard<std::mutex> l(mutexBases());
    for (const auto& [abierta, b] : basesAbiertas()) {
        if (abierta == id || abierta == idBase) return true;
        // A side file under another name or through a link is the same file.
        if (id)
            for (const char* lado : {"-wal", "-shm", "-journal"})
                if (idDe(b.ruta + QLatin1String(lado)) == id) return true;
    }
    return false;
}

// Tells a side file from the database itself, for which it is false. esBaseAbierta has released
// the mutex before it is taken here; holding it across that call would deadlock.
bool esLateralDeBaseAbierta(const QString& path) {
    if (!esBaseAbierta(path)) return false;
    const auto id = idDe(path);
    if (!id) return true; // named after the open file's side file
    std::lock_guard<std::mutex> l(mutexBases());
    return basesAbiertas().find(*id) == basesAbiertas().end();
}

// An empty text means the file is not in use as a database and may be attached.
QString rechazoBaseEnUso(const QString& path) {
    if (!esBaseAbierta(path)) return {};
    return QStringLiteral("No se puede adjuntar la base de datos en uso: %1. Envíe una copia hecha con el "
                          "programa cerrado.")
        .arg(QDir::toNativeSeparators(path));
}

// A snapshot to compare with a later one. A missing path, or one that cannot be looked at, leaves
// `existe` at its default with the other fields.
Sello selloDe(const QString& path) {
    Sello s;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return s;
    s.existe = true;
    s.tamano = st.st_size;
    s.modificado = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    // The status time also moves when permissions change or the modification time is set back,
    // changes `modificado` alone would miss.
    s.estado = (long long)st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    s.id = IdDeStat(st);
    return s;
}

} // namespace platform::files
