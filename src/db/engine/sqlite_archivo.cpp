#include "db/engine/sqlite_archivo.h"

#include "platform/dialogs.h"
#include "platform/paths.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace db::detail {

// The engine's own text of an error the clerk reads in Spanish, for whoever looks into it: in
// the database layer's error log of the data folder, and on the error output.
void GuardiaArchivo::anota(const QString& nativo) const {
    qWarning("SQLite %s: %s", qPrintable(m_path), qPrintable(nativo));
    platform::AgregaAlLog(platform::paths::dataFile(QStringLiteral("BXERR.LOG")),
                          QDateTime::currentDateTime().toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) +
                              QStringLiteral(" Rutina: SQLite Mensaje %1: %2").arg(m_path, nativo));
}

// What the end of a connection left outside its file, with the engine's own words in the log.
void GuardiaArchivo::agregaAviso(AvisoCierre aviso) const {
    anota(aviso.tipo == AvisoCierre::Tipo::Varado
              ? QStringLiteral("closed after the file's name led elsewhere, with commits of this connection "
                               "only in %1 (kept as it is)")
                    .arg(aviso.wal)
              : QStringLiteral("closed with commits of this connection not folded into the file (%1): they "
                               "are in %2")
                    .arg(QString::fromUtf8(sqlite3_errstr(m_rcPliegue)), aviso.wal));
    std::lock_guard<std::mutex> l(mutexAbiertas());
    avisosCierre().push_back(std::move(aviso));
}

QString GuardiaArchivo::motivoSinPlegar() const {
    const int rc = m_rcPliegue & 0xff;
    if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return QStringLiteral("otro programa tenía una lectura abierta en la base");
    if (rc == SQLITE_FULL || rc == SQLITE_IOERR)
        return QStringLiteral("el disco está lleno o el archivo llegó al tamaño máximo permitido");
    return QStringLiteral("el motor de la base no pudo hacerlo");
}

// The name leads to no file at all (removed, or renamed with nothing put in its place).
bool GuardiaArchivo::nadaBajoElNombre() const {
    struct stat st {};
    return ::stat(m_rutaLocal.constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// Every frame of the -wal is folded into the file, as its index (the -shm, whose header SQLite
// documents) says, read through SQLite's own mapping: opening the -shm again here would drop
// this process's locks on it. False when it cannot tell.
bool GuardiaArchivo::walPlegadoEntero() const {
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods ||
        f->pMethods->iVersion < 2 || !f->pMethods->xShmMap)
        return false;
    volatile void* p = nullptr;
    if (f->pMethods->xShmMap(f, 0, 32768, 0, &p) != SQLITE_OK || !p) return false;
    unsigned char cabecera[136];
    std::memcpy(cabecera, const_cast<const void*>(p), sizeof cabecera);
    const auto u32 = [&cabecera](int at) {
        std::uint32_t v = 0;
        std::memcpy(&v, cabecera + at, sizeof v);
        return v;
    };
    // Two equal copies of the header, initialised, of this version; mxFrame and nBackfill.
    return std::memcmp(cabecera, cabecera + 48, 48) == 0 && u32(0) == 3007000 && cabecera[12] == 1 &&
           u32(16) == u32(96);
}

ProviderError GuardiaArchivo::cambioError() const {
    return ErrorArchivoCambiado(m_path, m_varadas ? m_real + QStringLiteral("-wal") : QString());
}

std::mutex& GuardiaArchivo::mutexAbiertas() {
    static std::mutex m;
    return m;
}

// The files whose name a connection of the process found leading elsewhere, with that name:
// every connection of the process that opened the file under it is refused and folds
// nothing, whatever the name says later.
std::vector<std::pair<platform::files::IdArchivo, QString>>& GuardiaArchivo::cambiados() {
    static std::vector<std::pair<platform::files::IdArchivo, QString>> v;
    return v;
}
std::atomic<bool>& GuardiaArchivo::hayCambiados() {
    static std::atomic<bool> hay{false};
    return hay;
}
bool GuardiaArchivo::cambiadoEnElProceso() const {
    if (!hayCambiados().load() || m_archivo == platform::files::IdArchivo{}) return false;
    std::lock_guard<std::mutex> l(mutexAbiertas());
    return std::find(cambiados().begin(), cambiados().end(), std::pair(m_archivo, m_real)) != cambiados().end();
}
std::vector<AvisoCierre>& GuardiaArchivo::avisosCierre() {
    static std::vector<AvisoCierre> v;
    return v;
}

std::vector<AvisoCierre> GuardiaArchivo::tomaAvisos() {
    std::lock_guard<std::mutex> l(mutexAbiertas());
    return std::exchange(avisosCierre(), {});
}

// The connection finds the file's name leading elsewhere, once: from then on it reads, writes
// and folds nothing. Commits of its own not yet folded are now only in the -wal under the old
// name, which is then told.
void GuardiaArchivo::notaCambio() const {
    if (std::exchange(m_cambiado, true)) return;
    m_varadas = m_plegar;
    anota(QStringLiteral("the file's name no longer leads to the file opened (renamed, replaced or removed): "
                         "nothing more is read, written or folded through this connection") +
          (m_varadas ? QStringLiteral("; its last commits are only in %1-wal").arg(m_real) : QString()));
    if (m_archivo == platform::files::IdArchivo{}) return;
    std::lock_guard<std::mutex> l(mutexAbiertas());
    if (std::find(cambiados().begin(), cambiados().end(), std::pair(m_archivo, m_real)) == cambiados().end())
        cambiados().emplace_back(m_archivo, m_real);
    hayCambiados() = true;
}

bool GuardiaArchivo::archivoCambiado() const {
    // Asked before every statement: the file's name in the system's encoding is kept from the
    // open, so the check is the bare system call.
    if (m_path.isEmpty() || m_path == QLatin1String(":memory:")) return false;
    const std::optional<platform::files::IdArchivo> id = platform::files::IdDeRuta(m_rutaLocal);
    if (!id) return true;
    return m_archivo != platform::files::IdArchivo{} && m_archivo != *id;
}

// Before a statement: the file's name still leads to the file opened (by device and inode).
// Once it did not, the connection stays refused: another station may have opened the file
// under its new name, with side files this one does not see.
bool GuardiaArchivo::checkAlive(std::vector<ProviderError>& errors) {
    if (!m_db) return false;
    if (m_cambiado || archivoCambiado() || cambiadoEnElProceso()) {
        notaCambio();
        errors.push_back(cambioError());
        return false;
    }
    return true;
}

int GuardiaArchivo::alConfirmar(void* self, sqlite3*, const char*, int) {
    static_cast<GuardiaArchivo*>(self)->m_plegar = true;
    return SQLITE_OK;
}

// At the end of a call that committed: the -wal folded into the file (a passive checkpoint,
// which waits on nobody). One a reader kept from finishing is tried again at the end of the
// next call and on closing.
// Never once the name leads elsewhere: the -wal under it may be another file's.
void GuardiaArchivo::plegaSiHaceFalta() {
    if (!m_plegar || !m_db || !sqlite3_get_autocommit(m_db)) return;
    if (m_cambiado || archivoCambiado() || cambiadoEnElProceso()) {
        notaCambio();
        return;
    }
    int enLog = 0, plegados = 0;
    const int rc = sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_PASSIVE, &enLog, &plegados);
    m_plegar = rc != SQLITE_OK || plegados < enLog;
    m_rcPliegue = rc == SQLITE_OK ? rc : sqlite3_extended_errcode(m_db);
}

// `avisa`: what the end leaves outside the file is noted for the station to tell.
void GuardiaArchivo::plegaAlCerrar(bool avisa) {
    if (m_cambiado || archivoCambiado() || cambiadoEnElProceso()) {
        notaCambio();
        // The -wal and -shm under the name may be another file's now, or this file's under a
        // new name may be another station's: nothing more is written into either, so no fold
        // on closing, for this connection or (marked for the process) any other on the file.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // A -wal left under a name that leads nowhere would be read as the file of anyone who
        // puts one there: emptied when it holds nothing the file lacks (never waiting).
        if (!m_plegar && nadaBajoElNombre() && walPlegadoEntero()) {
            sqlite3_busy_timeout(m_db, 0);
            sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        }
        // Also after a refusal said it: that refusal may have met no clerk (a step of the end).
        if (avisa && m_varadas)
            agregaAviso({AvisoCierre::Tipo::Varado, m_path, m_real + QStringLiteral("-wal"), {}});
    } else {
        // A fold a reader kept from finishing is tried once more: SQLite folds on closing only
        // when no other program has the file open.
        plegaSiHaceFalta();
        if (avisa && m_plegar)
            agregaAviso({AvisoCierre::Tipo::SinPlegar, m_path, m_real + QStringLiteral("-wal"), motivoSinPlegar()});
    }
}

} // namespace db::detail

namespace db {

ProviderError ErrorArchivoCambiado(const QString& ruta, const QString& walVarado) {
    ProviderError e;
    e.number = adoerr::Unspecified;
    e.nativeError = detail::kNativoArchivoCambiado;
    e.sqlState = QStringLiteral("42000");
    e.description =
        QStringLiteral("El archivo de la base de datos %1 cambió de nombre o de lugar mientras el programa lo tenía "
                       "abierto (fue renombrado, reemplazado o borrado): no se lee ni se graba nada más en él, y lo "
                       "último no se grabó. ")
            .arg(ruta) +
        (walVarado.isEmpty() ? QStringLiteral("Cierre el programa en todas las terminales y vuelva a abrir la base con "
                                              "el nombre que tiene ahora.")
                             : TextoVarado(walVarado));
    e.source = detail::kSource;
    // Every later step of the clerk's action would be refused alike: one box tells it.
    platform::UnaVezPorAccion(e.description);
    return e;
}

bool EsDiscoLlenoSqlite(int codigo, int errorSistema) {
    // No space, a quota or the file-size limit: an I/O error of the write itself, or of a file
    // growing, while the file is still there.
    const bool escritura = codigo == SQLITE_IOERR_WRITE || codigo == SQLITE_IOERR_TRUNCATE ||
                           codigo == SQLITE_IOERR_FSYNC || codigo == SQLITE_IOERR_SHMSIZE;
    return (codigo & 0xff) == SQLITE_FULL || escritura ||
           ((codigo & 0xff) == SQLITE_IOERR &&
            (errorSistema == ENOSPC || errorSistema == EFBIG || errorSistema == EDQUOT));
}

QString TextoDiscoLleno(const QString& archivo) {
    return QStringLiteral("No se pudo grabar en la base de datos %1: el disco está lleno, se llegó al tamaño máximo "
                          "de archivo permitido o el disco no admitió la escritura. Lo último no se grabó; libere "
                          "espacio en el disco y vuelva a intentarlo.")
        .arg(QFileInfo(archivo).fileName());
}

QString DiscoLlenoSqlite(sqlite3* db) {
    if (!db || !EsDiscoLlenoSqlite(sqlite3_extended_errcode(db), sqlite3_system_errno(db))) return {};
    const char* archivo = sqlite3_db_filename(db, "main");
    return TextoDiscoLleno(QString::fromUtf8(archivo ? archivo : ""));
}

QString TextoVarado(const QString& wal) {
    return QStringLiteral("Lo que esta terminal grabó antes y aún no había pasado al archivo está solo en %1, bajo el "
                          "nombre anterior: conserve ese archivo; el programa no lo pasa al archivo que abrió ni a "
                          "otro que tenga ahora ese nombre. Cierre el programa en todas las terminales; si ninguna "
                          "abrió la base con su nombre nuevo, vuelva a ponerle el nombre anterior y ábrala una vez: "
                          "lo grabado pasa entonces al archivo.")
        .arg(wal);
}

std::vector<AvisoCierre> TomaAvisosCierre() {
    std::vector<AvisoCierre> avisos = detail::GuardiaArchivo::tomaAvisos();
    // Folded after all (by SQLite as the last connection closed, or by the program's end): the
    // -wal is gone or empty.
    std::erase_if(avisos, [](const AvisoCierre& a) {
        return a.tipo == AvisoCierre::Tipo::SinPlegar && QFileInfo(a.wal).size() == 0;
    });
    return avisos;
}

QString TextoAvisoCierre(const AvisoCierre& aviso, bool lotes) {
    if (aviso.tipo == AvisoCierre::Tipo::Varado)
        return QStringLiteral("La base de datos %1 cambió de nombre o de lugar mientras estaba abierta. ").arg(aviso.ruta) +
               TextoVarado(aviso.wal);
    const QString shm = aviso.wal.left(aviso.wal.size() - 3) + QStringLiteral("shm");
    return (lotes ? QStringLiteral("Los lotes ejecutados quedaron confirmados en la base de datos %1 y ninguno debe "
                                   "volver a ejecutarse")
                  : QStringLiteral("Las órdenes grabadas quedaron confirmadas en la base de datos %1 y ninguna debe "
                                   "volver a grabarse"))
               .arg(aviso.ruta) +
           QStringLiteral(", pero no se pudieron pasar a su archivo (%1): están en %2, junto a él. La próxima vez que "
                          "se abra la base con espacio se pasan al archivo; hasta entonces el archivo %3 solo no es "
                          "una copia completa de la base (cópielo junto con %2 y %4).")
               .arg(aviso.motivo, aviso.wal, aviso.ruta, shm);
}

} // namespace db
