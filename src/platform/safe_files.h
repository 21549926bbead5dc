#pragma once
// Files written where others may plant names (the temporary folder) or where a half-written file
// would do harm (exports, settings): created exclusively and never through a symbolic link, or
// written whole beside their place and renamed into it.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QFile;

namespace platform::files {

// A file's identity: its device and inode. Of what a name leads to (links followed; the name as
// the system spells it, or a QString), or of an open descriptor; none when it cannot be seen.
using IdArchivo = std::pair<quint64, quint64>;
std::optional<IdArchivo> IdDeRuta(const QByteArray& rutaSistema);
std::optional<IdArchivo> IdDeRuta(const QString& ruta);
std::optional<IdArchivo> IdDeDescriptor(int fd);
// The identity in a stat(2) result already at hand.
template <class Stat> IdArchivo IdDeStat(const Stat& st) {
    return IdArchivo{quint64(st.st_dev), quint64(st.st_ino)};
}

// When the file a name leads to was made, in nanoseconds (statx's birth time): with the identity it
// tells a file apart from a later one that took its freed inode. 0 when the file system does not say.
long long NacimientoDe(const QString& ruta);

// A lock (granted, not waited for) on the file of inode `inodo`, from the kernel's table of file
// locks: whether the table could be read, whether one is held, and by which process (0 when the
// kernel does not name it). The inode alone is compared: under an overlay the device shown may not
// be the one stat gives. Only looks: opening the file to test its locks would drop every lock this
// process holds on it.
struct Bloqueo {
    bool leido = false;
    bool hay = false;
    long long proceso = 0;
};
Bloqueo BloqueoDe(quint64 inodo);

// Creates `path` new (mode 0600, O_EXCL, never through a link) and leaves it open for writing in
// `file`. When the name is taken, "<name>_1.<ext>", "<name>_2.<ext>"... are tried; with
// `replaceOwn`, a plain file of this user at that name is removed first, as the old program
// overwrote it (a link or another user's file still moves on to a suffix). Returns the path
// created, empty when none could be.
QString createNew(const QString& path, QFile& file, bool replaceOwn = false);

// Writes `data` to a new work file in the same folder, flushes it to disk and renames it over
// `path`: a failure leaves the old file whole and no half file behind. A link at `path` is
// replaced, not followed.
bool writeAtomic(const QString& path, const QByteArray& data);

// Why a file named by a setting or the user cannot be read as a plain file, in Spanish and
// without the file's name ("no es un archivo común: es una carpeta", "... es una tubería", a
// link that leads nowhere, no permission); empty for a plain file, and for a name that does not
// exist when `faltaEsError` is false (the caller then has its own message for a missing file).
QString motivoNoComun(const QString& path, bool faltaEsError = true);
// Something is under that name: a link counts even when it leads nowhere (QFileInfo::exists
// follows it and says no).
bool existeNombre(const QString& path);
// What a file kind is, after "no es un archivo común: ": "es una carpeta", "es una tubería"...
QString tipoDeArchivo(unsigned modo);
// The system's error for a file, in Spanish (the C library's text is English).
QString textoErrorArchivo(int error);
// The same for a write: a full disk, a file-size limit, no permission, a reader that went away.
QString textoErrorEscritura(int error);
// Writes all of `datos` to `fd`: 0, or the error of the write (a write taking nothing is ENOSPC).
int escribeTodo(int fd, const QByteArray& datos);
// Writes all of `datos` to `fd` and closes it: 0, or the error of the write or the close.
int escribeYCierra(int fd, const QByteArray& datos);

// Reads a whole file that a setting or the user named, checked first on the descriptor it reads
// (opened without blocking, so a named pipe never stalls the program): a plain file of at most
// `limite` bytes. Otherwise nothing, and `motivo` says why in Spanish, naming the file.
std::optional<QByteArray> leeArchivoLimitado(const QString& path, qint64 limite, QString* motivo = nullptr);

// The files the program keeps in the data folder (logs, settings, query masks, lists, the demo's
// side files) follow one rule. Read: through leeArchivoLimitado, never blocked on. Written: only as
// a plain file of their own; a link (even to a plain file), a pipe, a device or a folder under the
// name is left as it is and the write refused. A file rewritten with the content it already holds
// is not touched.
// Why `path` cannot be written as such a file; empty when nothing or a plain file is there.
QString motivoNoGrabable(const QString& path);
// The Spanish sentences, naming the file, saying why and what to do.
QString avisoLectura(const QString& path, const QString& motivo);
QString avisoEscritura(const QString& path, const QString& motivo);
// leeArchivoLimitado, with `aviso` as avisoLectura words it.
std::optional<QByteArray> leeArchivoPropio(const QString& path, qint64 limite, QString* aviso = nullptr);
// The same with the reason alone, without the file's name, in `porque`.
std::optional<QByteArray> leeArchivoPorque(const QString& path, qint64 limite, QString& porque);
// Appends `datos` to a plain file (made when missing): opened without following a link and without
// blocking, checked on its descriptor. False, with `aviso`, otherwise.
bool agregaArchivoPropio(const QString& path, const QByteArray& datos, QString* aviso = nullptr);
// Replaces the file's content with `datos` (whole or not at all); nothing is written when it already
// holds them. False, with `aviso`, when the name holds anything but a plain file or the write fails.
bool grabaArchivoPropio(const QString& path, const QByteArray& datos, QString* aviso = nullptr);
// Opens such a file for a reader or writer that keeps the descriptor (a lock held over a read and a
// rewrite): `flags` as for open(2), never blocking on a pipe, a write never through a link, and only
// a plain file of at most `limite` bytes. -1 otherwise: with `aviso` naming it, or without when
// nothing is under the name.
int abreArchivoPropio(const QString& path, int flags, qint64 limite, QString* aviso = nullptr);
// Takes the whole-file lock (flock, exclusive) on `fd`, a descriptor of such a file named `path`,
// waiting a few seconds at most for another holder to let it go; a signal that ends the program,
// or a close asked for, ends the wait at once (`esperaAlCerrar`: the wait runs its bound even then,
// for a line that must be written before the end). False otherwise, with `aviso` naming the file
// and what holds it.
bool bloqueaArchivoPropio(int fd, const QString& path, QString* aviso = nullptr, bool esperaAlCerrar = false);
// Who holds a lock on the file of `fd`, in Spanish ("el programa pagos (proceso 1234)"), read from
// the processes' descriptors of it, or /proc/locks; "otro programa" when it cannot be told.
QString quienBloquea(int fd);
// Tests: the longest wait in milliseconds (the one before is returned), and a call made each time
// a wait begins.
int fijaEsperaBloqueo(int ms);
void alEsperarBloqueo(std::function<void()> f);
// Tells `texto` in one box the first time it is said of what is under `path` in this process: a
// file is named once, however often it is read or written (another thing put under the name later
// is told again).
void avisaUnaVez(const QString& path, const QString& texto);
// Tests: everything may be told again.
void olvidaAvisos();

// What tells that a file or folder changed without reading it, in one stat: whether it is there,
// its size, its identity, and the times of its contents (a folder's: of its names) and of its status
// to the nanosecond. No tool sets the status time back.
struct Sello {
    bool existe = false;
    long long tamano = 0, modificado = 0, estado = 0;
    IdArchivo id{};
    bool operator==(const Sello&) const = default;
};
Sello selloDe(const QString& path);

// The database files this process's connections have open. A descriptor of anyone else's on such
// a file (or its -wal/-shm), once closed, would drop every lock the connections hold on it (POSIX
// locks belong to the process): file utilities refuse them. The engine registers each file as a
// connection opens it and lets it go as the connection closes.
// The identity registered (zeros when the file cannot be seen), handed back on closing: the file
// may have been renamed or removed meanwhile.
IdArchivo registraBaseAbierta(const QString& path);
void quitaBaseAbierta(IdArchivo id);
// True when `path` is, through any name or link, such a file or one of its side files.
bool esBaseAbierta(const QString& path);
// True when `path` is, through any name or link, a side file (-wal, -shm, -journal) of such a
// file, and not the file itself.
bool esLateralDeBaseAbierta(const QString& path);
// For a file the user chose to send or attach: the Spanish refusal when it is such a file, else
// empty. Files to be sent are checked with this before anything opens them.
QString rechazoBaseEnUso(const QString& path);

} // namespace platform::files
