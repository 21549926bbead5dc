// A -wal left beside a file by a program that ended without folding it (killed, the power gone, or
// a reader that kept the last close from folding), found before anything reads the file. SQLite
// would fold it into whatever file is under the name then, a copy put back included: a -wal whose
// index says it is folded whole is set aside unread; one with commits to fold is first checked with
// the file on a private copy, folded when they hold together (its copy kept and the fold told), set
// aside when they do not.
#include "db/engine/archivos_propios.h"
#include "db/engine/connection.h"
#include "db/tsql/tsql.h"

#include "platform/safe_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace db::detail {

namespace {

std::mutex& mutexAvisos() {
    static std::mutex m;
    return m;
}
QStringList& avisos() {
    static QStringList v;
    return v;
}

std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// What a -wal holds, read as SQLite's recovery reads it (the file format SQLite documents): the
// frames up to the last commit whose salts and running checksum hold.
struct ContenidoWal {
    bool cabecera = false;
    unsigned char sales[8] = {};
    long long marcos = 0;        // frames up to the last valid commit
    long long confirmaciones = 0; // commits among them
};

ContenidoWal leeWal(const QByteArray& ruta) {
    ContenidoWal c;
    const int fd = ::open(ruta.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return c;
    unsigned char h[32];
    if (::pread(fd, h, sizeof h, 0) != ssize_t(sizeof h)) {
        ::close(fd);
        return c;
    }
    const std::uint32_t magia = be32(h), pagina = be32(h + 8);
    if ((magia & 0xFFFFFFFE) != 0x377f0682 || be32(h + 4) != 3007000 || pagina < 512 || pagina > 65536 ||
        (pagina & (pagina - 1)) != 0) {
        ::close(fd);
        return c;
    }
    const bool grande = magia & 1;
    std::uint32_t s0 = 0, s1 = 0;
    const auto suma = [&](const unsigned char* p, size_t n) {
        for (size_t i = 0; i < n; i += 8) {
            s0 += (grande ? be32(p + i) : le32(p + i)) + s1;
            s1 += (grande ? be32(p + i + 4) : le32(p + i + 4)) + s0;
        }
    };
    suma(h, 24);
    if (s0 != be32(h + 24) || s1 != be32(h + 28)) {
        ::close(fd);
        return c;
    }
    c.cabecera = true;
    std::memcpy(c.sales, h + 16, 8);
    std::vector<unsigned char> marco(24 + pagina);
    for (long long n = 1;; ++n) {
        const off_t en = 32 + off_t(n - 1) * off_t(marco.size());
        if (::pread(fd, marco.data(), marco.size(), en) != ssize_t(marco.size())) break;
        if (std::memcmp(marco.data() + 8, c.sales, 8) != 0) break;
        suma(marco.data(), 8);
        suma(marco.data() + 24, pagina);
        if (s0 != be32(marco.data() + 16) || s1 != be32(marco.data() + 20)) break;
        if (be32(marco.data() + 4) != 0) {
            c.marcos = n;
            ++c.confirmaciones;
        }
    }
    ::close(fd);
    return c;
}

// The -shm's header (native byte order, two equal copies, then the checkpoint's nBackfill) says
// every frame of this -wal is folded: its salts are the -wal's, every frame indexed is backfilled,
// and no valid commit lies past the index.
bool indicePlegadoEntero(int fdShm, const ContenidoWal& wal) {
    unsigned char i[136];
    if (::pread(fdShm, i, sizeof i, 0) != ssize_t(sizeof i)) return false;
    const auto u32 = [&i](int at) {
        std::uint32_t v = 0;
        std::memcpy(&v, i + at, sizeof v);
        return v;
    };
    return std::memcmp(i, i + 48, 48) == 0 && u32(0) == 3007000 && i[12] == 1 &&
           std::memcmp(i + 32, wal.sales, 8) == 0 && u32(16) == u32(96) && wal.marcos <= u32(16);
}

// A whole copy of a file: a clone where the file system shares blocks, else in the kernel.
int copiaArchivo(const QByteArray& de, const QByteArray& a, mode_t modo) {
    const int in = ::open(de.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (in < 0) return errno;
    const int out = ::open(a.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, modo);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int error = 0;
    if (::ioctl(out, FICLONE, in) != 0) {
        for (bool enNucleo = true;;) {
            ssize_t n = enNucleo ? ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0) : 0;
            if (n < 0 && enNucleo && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) &&
                ::lseek(out, 0, SEEK_CUR) == 0) {
                enNucleo = false;
                continue;
            }
            if (!enNucleo) {
                char buf[1 << 16];
                n = ::read(in, buf, sizeof buf);
                if (n > 0) error = platform::files::escribeTodo(out, QByteArray::fromRawData(buf, qsizetype(n)));
                if (error) break;
            }
            if (n < 0) {
                if (errno == EINTR) continue;
                error = errno;
                break;
            }
            if (n == 0) break;
        }
    }
    if (!error && ::fdatasync(out) != 0) error = errno;
    ::close(in);
    if (::close(out) != 0 && !error) error = errno;
    if (error) ::unlink(a.constData());
    return error;
}

// The private folder of a check, beside the file (where a clone costs nothing), named after the
// process; those of processes that are gone go first.
QString carpetaDeRevision(const QString& real) {
    const QFileInfo info(real);
    const QString prefijo = QStringLiteral(".%1.revisando-").arg(info.fileName());
    for (const QString& nombre : info.absoluteDir().entryList({prefijo + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden)) {
        bool ok = false;
        const qint64 pid = nombre.mid(prefijo.size()).toLongLong(&ok);
        if (ok && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QDir(info.absoluteDir().filePath(nombre)).removeRecursively();
    }
    return info.absoluteDir().filePath(prefijo + QString::number(qint64(::getpid())));
}

enum class Revision { Sana, Danada, NoSePudo };

// The engine's first finding, on one line: a damaged file gives up to a hundred, which no box on
// screen can hold.
QString primerHallazgo(const QStringList& filas) {
    QStringList lineas;
    for (const QString& fila : filas)
        for (const QString& l : fila.split(u'\n', Qt::SkipEmptyParts))
            if (!l.trimmed().isEmpty() && !l.startsWith(QLatin1String("***"))) lineas << l.trimmed();
    if (lineas.size() <= 1) return lineas.value(0, filas.value(0).trimmed());
    return QStringLiteral("%1, y %2 errores más").arg(lineas.front()).arg(lineas.size() - 1);
}

// The file and its -wal checked together on a private copy (the file itself is never opened for
// writing): PRAGMA quick_check with the engine's collations. `propia`: what `esPropia` says of the
// checked copy (of the file alone, when the two did not hold together).
Revision revisaJuntos(const QString& real, const std::function<bool(sqlite3*)>& esPropia, bool& propia,
                      QString& motivo) {
    const QString carpeta = carpetaDeRevision(real);
    QDir(carpeta).removeRecursively();
    if (::mkdir(QFile::encodeName(carpeta).constData(), 0700) != 0) {
        motivo = platform::files::textoErrorArchivo(errno);
        return Revision::NoSePudo;
    }
    struct Limpia {
        QString c;
        ~Limpia() { QDir(c).removeRecursively(); }
    } limpia{carpeta};
    const QByteArray copia = QFile::encodeName(carpeta + QStringLiteral("/base"));
    for (const auto& [de, a] : {std::pair(QFile::encodeName(real), copia),
                                std::pair(QFile::encodeName(real + QStringLiteral("-wal")), copia + "-wal")}) {
        if (const int e = copiaArchivo(de, a, 0600)) {
            motivo = platform::files::textoErrorArchivo(e);
            return Revision::NoSePudo;
        }
    }
    const auto pregunta = [&](sqlite3* db) { return !esPropia || esPropia(db); };
    sqlite3* db = nullptr;
    Revision r = Revision::NoSePudo;
    if (sqlite3_open_v2(copia.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        db::tsql::registerCollations(db);
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
        QStringList filas;
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                filas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const int codigo = sqlite3_extended_errcode(db) & 0xff;
        sqlite3_finalize(st);
        if (rc == SQLITE_DONE && filas == QStringList{QStringLiteral("ok")}) {
            r = Revision::Sana;
            propia = pregunta(db);
        } else if ((rc == SQLITE_DONE && !filas.isEmpty()) || codigo == SQLITE_CORRUPT || codigo == SQLITE_NOTADB) {
            r = Revision::Danada;
            motivo = filas.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db)) : primerHallazgo(filas);
        } else {
            motivo = QString::fromUtf8(sqlite3_errmsg(db));
        }
    } else {
        motivo = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    }
    sqlite3_close_v2(db);
    if (r == Revision::Danada) {
        // Whose file it is, asked of the file alone.
        ::unlink(copia + "-wal");
        ::unlink(copia + "-shm");
        db = nullptr;
        propia = sqlite3_open_v2(copia.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                 (db::tsql::registerCollations(db), pregunta(db));
        sqlite3_close_v2(db);
    }
    return r;
}

// Folds the -wal into the file now, as any open would, so no later open finds it again.
void plegaAhora(const QString& real) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(real).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    sqlite3_close(db);
}

QString nativo(const QString& ruta) {
    return QDir::toNativeSeparators(ruta);
}

} // namespace

QString NombreLateralLibre(const QString& lateral, const QString& que, const QString& sello) {
    QString nombre = lateral + QLatin1Char('.') + que + QLatin1Char('-') + sello;
    for (int n = 2; platform::files::existeNombre(nombre); ++n)
        nombre = lateral + QStringLiteral(".%1-%2-%3").arg(que, sello).arg(n);
    return nombre;
}

void GuardaAvisoWalDejado(const QString& texto) {
    std::lock_guard<std::mutex> l(mutexAvisos());
    avisos().append(texto);
}

RevisionWalAnterior RevisaWalDejado(const QString& real, const std::function<bool(sqlite3*)>& esPropia) {
    RevisionWalAnterior r;
    const QString wal = real + QStringLiteral("-wal"), shm = real + QStringLiteral("-shm");
    const QByteArray walLocal = QFile::encodeName(wal), shmLocal = QFile::encodeName(shm);
    struct stat st {};
    if (::stat(walLocal.constData(), &st) != 0 || st.st_size < 32) return r; // the usual case: one call
    // One look at a time in the process: POSIX locks are the process's, so two threads would not
    // keep each other out.
    static std::mutex unaALaVez;
    std::lock_guard<std::mutex> l(unaALaVez);
    // A connection of this process on the file: the -wal is a live one (and a descriptor of ours on
    // the -shm, closed, would drop that connection's locks).
    const auto idWal = platform::files::IdDeRuta(wal);
    const auto idShm = platform::files::IdDeRuta(shm);
    if (!idWal || platform::files::esBaseAbierta(real) || platform::files::esBaseAbierta(shm) ||
        platform::files::esBaseAbierta(wal) || AbiertoEnElProceso(*idWal) || (idShm && AbiertoEnElProceso(*idShm)))
        return r;
    const ContenidoWal contenido = leeWal(walLocal);
    if (!contenido.cabecera || contenido.confirmaciones == 0) return r; // nothing SQLite would fold
    // Whether another program has it open: SQLite's own test, the write lock on the -shm's
    // dead-man-switch byte, which every connection holds shared; held until the end, so nobody
    // opens the -wal meanwhile (an opening waits, as for a busy file). Without a -shm one is made
    // to hold it (an empty -shm is rebuilt by whoever opens next), and left in place.
    struct stat base {};
    const mode_t modo = ::stat(QFile::encodeName(real).constData(), &base) == 0 ? (base.st_mode & 0666) : 0644;
    const int fd = ::open(shmLocal.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, modo);
    if (fd < 0) return r;
    if (!TomaCerrojoDms(fd)) {
        ::close(fd); // held: the -wal is that program's own
        return r;
    }
    struct Suelta {
        int fd;
        ~Suelta() { ::close(fd); }
    } suelta{fd};
    const QString sello = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString nombre = nativo(real);
    // Set aside: the -wal renamed, the -shm copied (left in place, it is rebuilt at the next open;
    // a program waiting on it keeps its descriptor on the one under the name).
    const auto aparta = [&](QString& walAparte, QString& shmAparte) -> int {
        walAparte = NombreLateralLibre(wal, QStringLiteral("apartado"), sello);
        if (idShm) {
            shmAparte = NombreLateralLibre(shm, QStringLiteral("apartado"), sello);
            if (const int e = copiaArchivo(shmLocal, QFile::encodeName(shmAparte), modo)) return e;
        }
        return ::rename(walLocal.constData(), QFile::encodeName(walAparte).constData()) == 0 ? 0 : errno;
    };
    const auto conShm = [&](const QString& s) {
        return s.isEmpty() ? QString() : QStringLiteral(", con su -shm como %1").arg(nativo(s));
    };
    const auto noSeAparto = [&](int e) {
        r.estado = RevisionWalAnterior::Estado::Retenido;
        r.mensaje = QStringLiteral("No se abre la base de datos %1: junto a ella hay un -wal que dejó un programa que "
                                   "terminó sin pasarlo al archivo, y no se pudo apartar (%2). Cierre el programa en "
                                   "todas las terminales, mueva %3 y %4 a otra carpeta (no los borre) y vuelva a "
                                   "abrir la base.")
                        .arg(nombre, platform::files::textoErrorArchivo(e), nativo(wal), nativo(shm));
        RegistraAvisoArchivos(r.mensaje);
        return r;
    };
    QString walAparte, shmAparte;
    if (idShm && indicePlegadoEntero(fd, contenido)) {
        if (const int e = aparta(walAparte, shmAparte)) return noSeAparto(e);
        r.estado = RevisionWalAnterior::Estado::Apartado;
        r.mensaje = QStringLiteral("Junto a la base de datos %1 había un -wal que dejó un programa que terminó sin "
                                   "cerrarla; todo lo que tenía ya había pasado al archivo en que se grabó, así que no "
                                   "se leyó en esta base y quedó aparte como %2%3, sin borrar.")
                        .arg(nombre, nativo(walAparte), conShm(shmAparte));
        RegistraAvisoArchivos(r.mensaje);
        GuardaAvisoWalDejado(r.mensaje);
        return r;
    }
    bool propia = true;
    QString motivo;
    const Revision revision = revisaJuntos(real, esPropia, propia, motivo);
    if (!propia) return r; // not a file the caller folds into: left as it is
    const QString cuantas = contenido.confirmaciones == 1
                                ? QStringLiteral("1 transacción confirmada")
                                : QStringLiteral("%1 transacciones confirmadas").arg(contenido.confirmaciones);
    if (revision == Revision::NoSePudo) {
        r.estado = RevisionWalAnterior::Estado::Retenido;
        r.mensaje = QStringLiteral("No se abre la base de datos %1: junto a ella hay un -wal con %2 que dejó un "
                                   "programa que terminó sin pasarlo al archivo, y no se pudo revisar si corresponde a "
                                   "este archivo antes de pasarlo (%3). Libere espacio en el disco (la revisión copia la "
                                   "base) y vuelva a abrirla; no se pasó nada ni se movió nada.")
                        .arg(nombre, cuantas, motivo);
        RegistraAvisoArchivos(r.mensaje);
        return r;
    }
    if (revision == Revision::Danada) {
        if (const int e = aparta(walAparte, shmAparte)) return noSeAparto(e);
        r.estado = RevisionWalAnterior::Estado::Apartado;
        r.mensaje = QStringLiteral("Junto a la base de datos %1 había un -wal con %2 que dejó un programa que terminó "
                                   "sin pasarlo al archivo, y pasarlo dañaría la base (%3): no es de este archivo, sino "
                                   "del que tuvo antes ese nombre (por ejemplo, el que se reemplazó al poner una copia). "
                                   "No se pasó nada: la base se abrió tal como está, y ese -wal quedó aparte como %4%5, "
                                   "sin borrar.")
                        .arg(nombre, cuantas, motivo, nativo(walAparte), conShm(shmAparte));
        RegistraAvisoArchivos(r.mensaje);
        GuardaAvisoWalDejado(r.mensaje);
        return r;
    }
    // Sound: a copy kept beside the file, then folded as any open would.
    const QString walCopia = NombreLateralLibre(wal, QStringLiteral("incorporado"), sello);
    const QString shmCopia = idShm ? NombreLateralLibre(shm, QStringLiteral("incorporado"), sello) : QString();
    int e = copiaArchivo(walLocal, QFile::encodeName(walCopia), modo);
    if (!e && idShm) e = copiaArchivo(shmLocal, QFile::encodeName(shmCopia), modo);
    if (e) {
        ::unlink(QFile::encodeName(walCopia).constData());
        r.estado = RevisionWalAnterior::Estado::Retenido;
        r.mensaje = QStringLiteral("No se abre la base de datos %1: junto a ella hay un -wal con %2 que dejó un "
                                   "programa que terminó sin pasarlo al archivo, y no se pudo guardar una copia antes "
                                   "de pasarlo (%3). Libere espacio en el disco y vuelva a abrirla; no se pasó nada.")
                        .arg(nombre, cuantas, platform::files::textoErrorArchivo(e));
        RegistraAvisoArchivos(r.mensaje);
        return r;
    }
    ::close(std::exchange(suelta.fd, -1)); // SQLite takes its own locks on the -shm to fold
    plegaAhora(real);
    r.estado = RevisionWalAnterior::Estado::Incorporado;
    r.mensaje = QStringLiteral("Junto a la base de datos %1 había un -wal con %2 que dejó un programa que terminó sin "
                               "pasarlo al archivo (una terminal cortada, un corte de luz, o un programa que leía la "
                               "base al cerrarse las demás): se revisó con la base y se pasó a ella. Si este archivo se "
                               "puso desde una copia, se le agregaron las órdenes del archivo que reemplazó: están en "
                               "ese -wal, del que quedó una copia como %3%4, sin borrar; revise las últimas órdenes.")
                    .arg(nombre, cuantas, nativo(walCopia), conShm(shmCopia));
    RegistraAvisoArchivos(r.mensaje);
    GuardaAvisoWalDejado(r.mensaje);
    return r;
}

} // namespace db::detail

namespace db {

QStringList TomaAvisosWalDejado() {
    std::lock_guard<std::mutex> l(detail::mutexAvisos());
    return std::exchange(detail::avisos(), {});
}

} // namespace db
