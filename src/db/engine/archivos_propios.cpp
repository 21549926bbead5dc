#include "db/engine/archivos_propios.h"

#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cctype>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace db::detail {
namespace {

using Id = platform::files::IdArchivo;

std::optional<Id> idDe(const QByteArray& ruta) {
    return platform::files::IdDeRuta(ruta);
}

// True when /proc/self/fdinfo of `fd` lists a POSIX lock this process holds (granted, not waited for).
bool tieneCandadoPropio(int fd) {
    char nombre[64];
    std::snprintf(nombre, sizeof nombre, "/proc/self/fdinfo/%d", fd);
    const int h = ::open(nombre, O_RDONLY | O_CLOEXEC);
    if (h < 0) return false;
    // read into the stack: a look before and after every transaction allocates nothing; a
    // descriptor with more locks than fit goes on into a heap buffer
    char pila[4096];
    size_t leidos = 0;
    QByteArray grande;
    for (;;) {
        const ssize_t n = ::read(h, pila + leidos, sizeof pila - leidos);
        if (n <= 0) break;
        leidos += size_t(n);
        if (leidos == sizeof pila) {
            grande.append(pila, qsizetype(leidos));
            leidos = 0;
        }
    }
    ::close(h);
    if (!grande.isEmpty()) grande.append(pila, qsizetype(leidos));
    char pidTexto[24];
    const int largoPid = std::snprintf(pidTexto, sizeof pidTexto, "%lld", static_cast<long long>(::getpid()));
    const QByteArrayView pid(pidTexto, largoPid);
    // read in place: no list of its lines
    const QByteArrayView todo = grande.isEmpty() ? QByteArrayView(pila, qsizetype(leidos)) : QByteArrayView(grande);
    for (qsizetype desde = 0; desde < todo.size();) {
        qsizetype fin = todo.indexOf('\n', desde);
        if (fin < 0) fin = todo.size();
        const QByteArrayView linea = todo.sliced(desde, fin - desde);
        desde = fin + 1;
        if (!linea.startsWith("lock:")) continue;
        // "lock:\t1: POSIX  ADVISORY  READ 1234 00:2a:5678 1073741826 1073742335"
        QByteArrayView c[5];
        int n = 0;
        for (qsizetype i = 5; i < linea.size() && n < 5;) {
            while (i < linea.size() && std::isspace(uchar(linea[i])))
                ++i;
            const qsizetype inicio = i;
            while (i < linea.size() && !std::isspace(uchar(linea[i])))
                ++i;
            if (i > inicio) c[n++] = linea.sliced(inicio, i - inicio);
        }
        if (n == 5 && c[1] == "POSIX" && c[4] == pid) return true;
    }
    return false;
}

// Whether the process holds a POSIX lock on the file of `fd`, asked of the kernel without opening
// anything: an open-file-description lock asked for over the whole file conflicts with every
// POSIX lock on it, the process's own included, and the one it names tells whose it is. When
// the answer names another process's lock, ours may hide behind it: fdinfo tells then.
bool tieneCandado(int fd) {
#ifdef F_OFD_GETLK
    struct flock f {};
    f.l_type = F_WRLCK;
    f.l_whence = SEEK_SET;
    f.l_start = 0;
    f.l_len = 0; // to the end, however far
    if (::fcntl(fd, F_OFD_GETLK, &f) == 0) {
        if (f.l_type == F_UNLCK) return false; // no lock at all on the file
        if (f.l_pid == ::getpid()) return true;
    }
#endif
    return tieneCandadoPropio(fd);
}

// What the last full look found sound for a file, kept per thread: the files on disk and the
// descriptors on them. While each descriptor is still open on the same file, and the file, its
// -wal and -shm on disk are the same ones, no descriptor can have come to point at a -wal or -shm
// that is no longer the disk's (a new one opens the file on disk; the old ones are held open,
// so their inodes cannot be taken by a new file): the list of descriptors need not be read
// again, and the locks alone are asked for.
struct Vista {
    QString ruta;
    Id base, wal, shm;
    std::vector<std::pair<int, Id>> descriptores;
    int fdBase = -1, fdShm = -1;
};

// Whether the look of `v` still holds; false: look through every descriptor again.
bool vistaVigente(const Vista& v, const std::optional<Id>& base, const std::optional<Id>& wal,
                  const std::optional<Id>& shm) {
    if (!base || !wal || !shm || !(*base == v.base) || !(*wal == v.wal) || !(*shm == v.shm)) return false;
    for (const auto& [fd, id] : v.descriptores) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_nlink == 0 || platform::files::IdDeStat(st) != id) return false;
    }
    return true;
}

// Whether /proc lists this process's locks at all (a kernel or sandbox that does not would make
// every look say the locks were lost): a lock taken on a nameless file of our own, looked for.
bool candadosVisibles() {
    static const bool visibles = [] {
        const int fd = ::open(QFile::encodeName(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        struct flock f {};
        f.l_type = F_RDLCK;
        f.l_whence = SEEK_SET;
        f.l_start = 0;
        f.l_len = 1;
        const bool si = ::fcntl(fd, F_SETLK, &f) == 0 && tieneCandadoPropio(fd);
        ::close(fd);
        return si;
    }();
    return visibles;
}


// Every descriptor of the process on a regular file, listed straight into the stack: no directory
// stream and its buffer to allocate and free twice a transaction. `cada(fd, st)` answers whether
// to go on. False when the list cannot be read.
template <typename F>
bool RecorreDescriptores(F&& cada) {
    const int propio = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (propio < 0) return false;
    alignas(alignof(dirent64)) char lista[4096];
    bool sigue = true;
    for (ssize_t leidos; sigue && (leidos = ::getdents64(propio, lista, sizeof lista)) > 0;) {
        for (ssize_t en = 0; sigue && en < leidos;) {
            const auto* e = reinterpret_cast<const dirent64*>(lista + en);
            en += e->d_reclen;
            char* fin = nullptr;
            const long fd = std::strtol(e->d_name, &fin, 10);
            if (fin == e->d_name || *fin || fd == propio) continue;
            struct stat st {};
            // fstat looks at the open descriptor: nothing is opened or closed.
            if (::fstat(int(fd), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            sigue = cada(int(fd), st);
        }
    }
    ::close(propio);
    return true;
}

} // namespace

RevisionArchivos RevisaArchivosPropios(const QString& rutaReal) {
    RevisionArchivos r;
    if (rutaReal.isEmpty()) return r;
    // the names in the system's encoding, made again only for another file
    thread_local QString ultimaRuta;
    thread_local QByteArray base, wal, shm;
    if (rutaReal != ultimaRuta) {
        ultimaRuta = rutaReal;
        base = QFile::encodeName(rutaReal);
        wal = base + "-wal";
        shm = base + "-shm";
    }
    const auto idBase = idDe(base);
    const auto idWal = idDe(wal), idShm = idDe(shm);
    if (!idBase) return r; // gone or renamed: the connection's own check tells it

    thread_local Vista vista;
    if (vista.ruta == rutaReal && vistaVigente(vista, idBase, idWal, idShm)) {
        if (!candadosVisibles()) return r;
        QStringList faltan;
        if (vista.fdBase >= 0 && !tieneCandado(vista.fdBase)) faltan << QStringLiteral("sin candado sobre la base");
        if (vista.fdShm >= 0 && !tieneCandado(vista.fdShm)) faltan << QStringLiteral("sin candado sobre el -shm");
        if (!faltan.isEmpty()) {
            r.estado = EstadoArchivos::SinCandados;
            r.detalle = faltan.join(QStringLiteral("; "));
        }
        return r;
    }
    vista.ruta.clear(); // until a full look finds everything sound
    std::vector<std::pair<int, Id>> vistos; // descriptors on the file, its -wal and -shm

    int fdBase = -1, fdShm = -1;
    bool walAbierto = false;
    QStringList hallazgos;
    const bool recorrido = RecorreDescriptores([&](int fd, const struct stat& st) {
        const Id id = platform::files::IdDeStat(st);
        if (id.first != idBase->first) return true;
        if (id == *idBase) {
            if (fdBase < 0) fdBase = fd; // every descriptor of a file lists the same locks
            vistos.emplace_back(fd, id);
            return true;
        }
        // the -wal and -shm on disk, open: known by their inode, no link to read
        if (st.st_nlink > 0 && idWal && id == *idWal) {
            walAbierto = true;
            vistos.emplace_back(fd, id);
            return true;
        }
        if (st.st_nlink > 0 && idShm && id == *idShm) {
            if (fdShm < 0) fdShm = fd;
            vistos.emplace_back(fd, id);
            return true;
        }
        char enlace[4096];
        char nombre[64];
        std::snprintf(nombre, sizeof nombre, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(nombre, enlace, sizeof enlace - 1);
        if (n <= 0) return true;
        QByteArray destino(enlace, n);
        if (destino.endsWith(" (deleted)")) destino.chop(10);
        if (destino == wal) {
            walAbierto = true;
            if (st.st_nlink == 0 || !idWal || !(*idWal == id)) {
                hallazgos << QStringLiteral("el -wal abierto ya no es el del disco");
                r.walAjeno = true;
            }
        } else if (destino == shm) {
            if (st.st_nlink == 0 || !idShm || !(*idShm == id))
                hallazgos << QStringLiteral("el -shm abierto ya no es el del disco");
            else if (fdShm < 0)
                fdShm = fd;
        }
        return true;
    });
    if (!recorrido) return r; // nothing to look through: taken as sound
    if (!hallazgos.isEmpty()) {
        hallazgos.removeDuplicates();
        r.estado = EstadoArchivos::Ajenos;
        r.detalle = hallazgos.join(QStringLiteral("; "));
        return r;
    }
    // Without a -wal the file is not in WAL mode: an idle connection holds no lock, and no other
    // program deletes what it writes.
    if (!walAbierto || !candadosVisibles()) return r;
    if (fdBase >= 0 && !tieneCandado(fdBase)) hallazgos << QStringLiteral("sin candado sobre la base");
    if (fdShm >= 0 && !tieneCandado(fdShm)) hallazgos << QStringLiteral("sin candado sobre el -shm");
    if (!hallazgos.isEmpty()) {
        r.estado = EstadoArchivos::SinCandados;
        r.detalle = hallazgos.join(QStringLiteral("; "));
        return r;
    }
    if (idWal && idShm) { // all sound: the next look may ask for the locks alone
        vista.ruta = rutaReal;
        vista.base = *idBase;
        vista.wal = *idWal;
        vista.shm = *idShm;
        vista.descriptores = std::move(vistos);
        vista.fdBase = fdBase;
        vista.fdShm = fdShm;
    }
    return r;
}

bool AbiertoEnElProceso(const Id& id) {
    bool abierto = false;
    RecorreDescriptores([&](int, const struct stat& st) {
        abierto = platform::files::IdDeStat(st) == id;
        return !abierto;
    });
    return abierto;
}

void RegistraAvisoArchivos(const QString& texto) {
    const QString linea = QDateTime::currentDateTime().toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) +
                          QStringLiteral(" Rutina: Conexion Mensaje ") + texto;
    std::fprintf(stderr, "%s\n", linea.toLocal8Bit().constData());
    platform::AgregaAlLog(platform::paths::dataFile(QStringLiteral("BXERR.LOG")), linea);
}

bool TomaCerrojoDms(int fd) {
    struct flock dms {};
    dms.l_type = F_WRLCK;
    dms.l_whence = SEEK_SET;
    dms.l_start = 128; // (22 + 8) * 4 + 8: after SQLite's eight lock bytes
    dms.l_len = 1;
    return ::fcntl(fd, F_SETLK, &dms) == 0;
}

} // namespace db::detail
