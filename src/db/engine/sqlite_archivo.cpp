#include "db/engine/sqlite_archivo.h"

#include "db/engine/archivos_propios.h"

#include "platform/dialogs.h"
#include "platform/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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
    anota(aviso.tipo == AvisoCierre::Tipo::Perdido
              ? (aviso.primera > aviso.ultima
                     ? QStringLiteral("closed after the file was emptied or cut short, with no commit of this connection")
                     : QStringLiteral("closed after commits %1 to %2 of this connection were lost")
                           .arg(aviso.primera)
                           .arg(aviso.ultima))
          : aviso.tipo == AvisoCierre::Tipo::Varado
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

bool GuardiaArchivo::walMasCortoQueSuIndice() const {
    sqlite3_file* f = nullptr;
    // Also while the connection opens, before its real path is kept.
    const QString real = m_real.isEmpty() ? QFileInfo(m_path).canonicalFilePath() : m_real;
    if (real.isEmpty() || sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f ||
        !f->pMethods || f->pMethods->iVersion < 2 || !f->pMethods->xShmMap)
        return false;
    volatile void* p = nullptr;
    if (f->pMethods->xShmMap(f, 0, 32768, 0, &p) != SQLITE_OK || !p) return false;
    unsigned char cabecera[48];
    std::memcpy(cabecera, const_cast<const void*>(p), sizeof cabecera);
    std::uint32_t marcos = 0;
    std::uint16_t pagina = 0;
    std::memcpy(&marcos, cabecera + 16, sizeof marcos);
    std::memcpy(&pagina, cabecera + 14, sizeof pagina);
    if (cabecera[12] != 1 || marcos == 0) return false;
    const long long bytesPagina = pagina == 1 ? 65536 : pagina;
    struct stat st {};
    const QByteArray wal = QFile::encodeName(real + QStringLiteral("-wal"));
    const long long tamano = ::stat(wal.constData(), &st) == 0 ? st.st_size : 0;
    return tamano < 32 + (long long)(marcos) * (24 + bytesPagina);
}

ProviderError GuardiaArchivo::cambioError() const {
    return ErrorArchivoCambiado(m_path, m_varadas ? m_real + QStringLiteral("-wal") : QString());
}

namespace {

// Where a station notes that the -wal under a name is the one of the file that had the name
// before: beside it, "<name>-wal.marca".
QString marcaDe(const QString& real) {
    return real + QStringLiteral("-wal.marca");
}

// The -wal's header salts (which change whenever the -wal starts anew), as hex; empty when it has
// no header. A -wal holds no lock of SQLite's: opening and closing it drops none.
QByteArray salesDe(const QString& wal) {
    const int fd = ::open(QFile::encodeName(wal).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    char cabecera[32];
    const bool leida = ::pread(fd, cabecera, sizeof cabecera, 0) == ssize_t(sizeof cabecera);
    ::close(fd);
    return leida ? QByteArray(cabecera + 16, 8).toHex() : QByteArray();
}

QByteArray textoId(const platform::files::IdArchivo& id) {
    return QByteArray::number(id.first) + ' ' + QByteArray::number(id.second);
}

} // namespace

// The file's name led elsewhere: the -wal under the name, while it is the one this process has
// open, is noted at once as this file's (a station killed never reaches its end), bound to its
// identity, header salts and size, to the -shm's identity and to the file's. Before anything
// reads the name again, RevisaWalAnterior keeps it out of whatever file is there then.
void GuardiaArchivo::marcaWalAnterior() const {
    if (m_real.isEmpty() || m_archivo == platform::files::IdArchivo{}) return;
    const QString wal = m_real + QStringLiteral("-wal"), shm = m_real + QStringLiteral("-shm");
    struct stat st {};
    if (::stat(QFile::encodeName(wal).constData(), &st) != 0 || st.st_size < 32) return;
    const platform::files::IdArchivo idWal = platform::files::IdDeStat(st);
    // Another -wal under the name (a copy's own) is not this file's.
    if (!AbiertoEnElProceso(idWal)) return;
    const QByteArray sales = salesDe(wal);
    if (sales.isEmpty()) return;
    const auto idShm = platform::files::IdDeRuta(shm);
    const QByteArray texto = "# pagos: el -wal junto a este nombre es del archivo que lo tuvo antes; no se lee en otro.\n"
                             "archivo=" + textoId(m_archivo) + ' ' + QByteArray::number(m_nacido) + "\n"
                             "wal=" + textoId(idWal) + ' ' + sales + ' ' + QByteArray::number(qint64(st.st_size)) + "\n"
                             "shm=" + (idShm ? textoId(*idShm) : QByteArray("-")) + "\n";
    // Written whole beside it and renamed into place; never a folder made (the folder may be gone).
    const QByteArray marca = QFile::encodeName(marcaDe(m_real));
    const QByteArray obra = marca + '.' + QByteArray::number(qint64(::getpid()));
    const int fd = ::open(obra.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return;
    const bool escrita = platform::files::escribeTodo(fd, texto) == 0 && ::fdatasync(fd) == 0;
    ::close(fd);
    if (!escrita || ::rename(obra.constData(), marca.constData()) != 0) {
        ::unlink(obra.constData());
        return;
    }
    anota(QStringLiteral("%1-wal noted as this file's in %2: no other file under the name reads it")
              .arg(m_real, marcaDe(m_real)));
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
    marcaWalAnterior();
    if (m_archivo == platform::files::IdArchivo{}) return;
    std::lock_guard<std::mutex> l(mutexAbiertas());
    if (std::find(cambiados().begin(), cambiados().end(), std::pair(m_archivo, m_real)) == cambiados().end())
        cambiados().emplace_back(m_archivo, m_real);
    hayCambiados() = true;
}

GuardiaArchivo::Mirada GuardiaArchivo::mira() const {
    // Asked before every statement: the file's name in the system's encoding is kept from the
    // open, so the check is the bare system call.
    if (m_path.isEmpty() || m_path == QLatin1String(":memory:")) return Mirada::Bien;
    struct stat st {};
    if (::stat(m_rutaLocal.constData(), &st) != 0) return Mirada::Cambiado;
    if (m_archivo != platform::files::IdArchivo{} && m_archivo != platform::files::IdDeStat(st))
        return Mirada::Cambiado;
    const long long tamano = st.st_size;
    if (tamano >= m_tamanoVisto) {
        m_tamanoVisto = tamano;
        return Mirada::Bien;
    }
    // Smaller than at the last look. Only a fold cuts the file (after a VACUUM, or deletes that
    // free pages), down to the pages its header then counts: page 1 is written before the cut.
    // Anything below, or a file without its first page, is no fold's.
    long long paginas = 0;
    sqlite3_file* f = nullptr;
    if (m_db && sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &f) == SQLITE_OK && f && f->pMethods) {
        unsigned char cabecera[100] = {};
        f->pMethods->xRead(f, cabecera, sizeof cabecera, 0); // a short read fills with zeros
        const long long pagina = cabecera[16] == 0 && cabecera[17] == 1 ? 65536 : (cabecera[16] << 8) | cabecera[17];
        const long long cuantas = (long long)(cabecera[28]) << 24 | cabecera[29] << 16 | cabecera[30] << 8 | cabecera[31];
        paginas = pagina * cuantas;
    }
    if (tamano < 512 || tamano < paginas) return Mirada::Acortado;
    m_tamanoVisto = tamano;
    return Mirada::Bien;
}

// Before a statement: the file's name still leads to the file opened (by device and inode), not
// emptied or cut short. Once it did not, the connection stays refused: another station may have
// opened the file under its new name, with side files this one does not see.
bool GuardiaArchivo::checkAlive(std::vector<ProviderError>& errors) {
    if (!m_db) return false;
    if (m_perdida != Perdida::Ninguna) {
        errors.push_back(perdidaError());
        return false;
    }
    const Mirada m = m_cambiado ? Mirada::Cambiado : mira();
    if (m == Mirada::Acortado) {
        notaPerdida(Perdida::Archivo);
        errors.push_back(perdidaError());
        return false;
    }
    if (m == Mirada::Cambiado || cambiadoEnElProceso()) {
        notaCambio();
        errors.push_back(cambioError());
        return false;
    }
    return true;
}

int GuardiaArchivo::alConfirmar(void* self, sqlite3*, const char*, int) {
    auto* g = static_cast<GuardiaArchivo*>(self);
    g->m_plegar = true;
    ++g->m_confirmadas;
    if (!g->m_rotuloSiguiente.isEmpty()) g->m_rotulos.emplace_back(g->m_confirmadas, std::exchange(g->m_rotuloSiguiente, {}));
    return SQLITE_OK;
}

bool GuardiaArchivo::walPerdido() const {
    return !m_real.isEmpty() && RevisaArchivosPropios(m_real).walAjeno;
}

// Once: the connection reads, writes and folds nothing more, and says which of its commits are
// gone: those not folded when their -wal went, or, the file emptied or cut, all it made.
void GuardiaArchivo::notaPerdida(Perdida que) const {
    if (m_perdida != Perdida::Ninguna) return;
    m_perdida = que;
    m_cambiado = true; // nothing more is folded, nor on closing
    anota(que == Perdida::Wal
              ? QStringLiteral("the -wal holding commits %1 to %2 of this connection, not yet folded, was removed or "
                               "replaced: they are lost")
                    .arg(m_plegadasHasta + 1)
                    .arg(m_confirmadas)
              : QStringLiteral("the file was emptied or cut below its committed pages: what it held is lost, with "
                               "the %1 commits of this connection")
                    .arg(m_confirmadas));
}

ProviderError GuardiaArchivo::perdidaError() const {
    const long long desde = m_perdida == Perdida::Wal ? m_plegadasHasta + 1 : 1;
    QStringList nombres;
    for (const auto& [n, rotulo] : m_rotulos)
        if (n >= desde && n <= m_confirmadas) nombres.append(rotulo);
    return ErrorPerdida(m_path, m_perdida == Perdida::Wal, m_confirmadas - desde + 1, nombres);
}

std::vector<GuardiaArchivo*>& GuardiaArchivo::abiertas() {
    static std::vector<GuardiaArchivo*> v;
    return v;
}

void GuardiaArchivo::registraAbierta(const ConnectionSpec& target, int connectTimeout) {
    m_target = target;
    m_connectTimeout = connectTimeout;
    m_real = QFileInfo(m_path).canonicalFilePath();
    m_hilo = std::this_thread::get_id();
    std::lock_guard<std::mutex> l(mutexAbiertas());
    if (std::find(abiertas().begin(), abiertas().end(), this) == abiertas().end()) abiertas().push_back(this);
}

void GuardiaArchivo::quitaAbierta(platform::files::IdArchivo id) {
    std::lock_guard<std::mutex> l(mutexAbiertas());
    abiertas().erase(std::remove(abiertas().begin(), abiertas().end(), this), abiertas().end());
    // The mark goes with the process's last connection on the file: its inode may be reused.
    if (std::none_of(abiertas().begin(), abiertas().end(), [id](const GuardiaArchivo* b) { return b->m_archivo == id; })) {
        auto& v = cambiados();
        std::erase_if(v, [id](const auto& c) { return c.first == id; });
        hayCambiados() = !v.empty();
    }
}

bool GuardiaArchivo::reabreTodas(bool plegar, QString& motivo) {
    std::vector<GuardiaArchivo*> mismas;
    {
        // Another thread's connection is never touched (nor looked into past its thread).
        std::lock_guard<std::mutex> l(mutexAbiertas());
        for (GuardiaArchivo* b : abiertas()) {
            if (b->m_archivo != m_archivo) continue;
            if (b->m_hilo != std::this_thread::get_id()) {
                motivo = QStringLiteral("otra conexión del programa la usa en otro hilo");
                return false;
            }
            mismas.push_back(b);
        }
    }
    for (GuardiaArchivo* b : mismas) {
        if (b->transaccionesAbiertas() > 0) {
            motivo = QStringLiteral("otra conexión del programa tiene una transacción abierta");
            return false;
        }
    }
    for (GuardiaArchivo* b : mismas)
        if (!plegar && b->m_db) {
            sqlite3_db_config(b->m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            b->m_plegar = false;
            b->m_plegadasHasta = b->m_confirmadas;
        }
    std::vector<bool> pendientes;
    for (GuardiaArchivo* b : mismas) {
        pendientes.push_back(b->m_plegar);
        b->cierraConexion(false);
    }
    bool ok = true;
    for (size_t i = 0; i < mismas.size(); ++i) {
        GuardiaArchivo* b = mismas[i];
        std::vector<ProviderError> e;
        const ConnectionSpec destino = b->m_target;
        if (b->abreConexion(destino, b->m_connectTimeout, e)) {
            b->m_plegar = plegar && pendientes[i]; // its commits are still to be folded
        } else {
            ok = false;
            motivo = e.empty() ? QStringLiteral("no se pudo abrir") : e.front().description;
        }
    }
    if (ok) {
        const RevisionArchivos r = RevisaArchivosPropios(m_real);
        if (r.estado != EstadoArchivos::Propios) {
            ok = false;
            motivo = r.detalle;
        }
    }
    return ok;
}

// Every connection of the process on the file with commits of its own not yet folded: lost with
// the -wal they went into.
void GuardiaArchivo::notaPerdidaEnElProceso() {
    std::vector<GuardiaArchivo*> mismas;
    {
        std::lock_guard<std::mutex> l(mutexAbiertas());
        for (GuardiaArchivo* b : abiertas())
            if (b->m_archivo == m_archivo && b->m_hilo == std::this_thread::get_id()) mismas.push_back(b);
    }
    for (GuardiaArchivo* b : mismas)
        if (b->m_plegar) b->notaPerdida(Perdida::Wal);
}

// At the end of a call that committed: the -wal folded into the file (a passive checkpoint,
// which waits on nobody). One a reader kept from finishing is tried again at the end of the
// next call and on closing.
// Never once the name leads elsewhere: the -wal under it may be another file's.
// A fold that did not finish looks whether the -wal it left the commits in is still on disk:
// removed or replaced, they are lost, and the call that made them says so (`errors`).
void GuardiaArchivo::plegaSiHaceFalta(std::vector<ProviderError>* errors) {
    if (!m_plegar || !m_db || !sqlite3_get_autocommit(m_db) || m_perdida != Perdida::Ninguna) return;
    const Mirada m = m_cambiado ? Mirada::Cambiado : mira();
    if (m == Mirada::Acortado) {
        notaPerdida(Perdida::Archivo);
        if (errors) errors->push_back(perdidaError());
        return;
    }
    if (m == Mirada::Cambiado || cambiadoEnElProceso()) {
        notaCambio();
        return;
    }
    int enLog = 0, plegados = 0;
    const int rc = sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_PASSIVE, &enLog, &plegados);
    m_plegar = rc != SQLITE_OK || plegados < enLog;
    m_rcPliegue = rc == SQLITE_OK ? rc : sqlite3_extended_errcode(m_db);
    if (!m_plegar) {
        m_plegadasHasta = m_confirmadas;
    } else if (walPerdido()) {
        notaPerdida(Perdida::Wal);
        if (errors) errors->push_back(perdidaError());
    }
}

// `avisa`: what the end leaves outside the file is noted for the station to tell.
void GuardiaArchivo::plegaAlCerrar(bool avisa) {
    if (m_perdida == Perdida::Ninguna && !m_cambiado && mira() == Mirada::Acortado) notaPerdida(Perdida::Archivo);
    if (m_perdida != Perdida::Ninguna) {
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (avisa) {
            const long long desde = m_perdida == Perdida::Wal ? m_plegadasHasta + 1 : 1;
            AvisoCierre aviso{AvisoCierre::Tipo::Perdido, m_path, m_real + QStringLiteral("-wal"),
                              perdidaError().description, desde, m_confirmadas};
            agregaAviso(std::move(aviso));
        }
        return;
    }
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
            // Emptied, the -wal can harm nobody: the note that it was this file's goes with it.
            if (sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK &&
                QFileInfo(m_real + QStringLiteral("-wal")).size() == 0)
                QFile::remove(marcaDe(m_real));
        }
        // Also after a refusal said it: that refusal may have met no clerk (a step of the end).
        if (avisa && m_varadas)
            agregaAviso({AvisoCierre::Tipo::Varado, m_path, m_real + QStringLiteral("-wal"), {}});
    } else {
        // A fold a reader kept from finishing is tried once more: SQLite folds on closing only
        // when no other program has the file open.
        plegaSiHaceFalta();
        if (m_perdida != Perdida::Ninguna) {
            plegaAlCerrar(avisa);
            return;
        }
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

ProviderError ErrorPerdida(const QString& ruta, bool wal, long long cuantas, const QStringList& nombres) {
    ProviderError e;
    e.number = adoerr::Unspecified;
    e.nativeError = detail::kNativoArchivoCambiado;
    e.sqlState = QStringLiteral("42000");
    // What the caller named among the lost, the rest counted.
    QString cuales;
    if (!nombres.isEmpty() && cuantas > 0) {
        const long long otras = cuantas - nombres.size();
        cuales = QStringLiteral(" (") + nombres.join(QStringLiteral(", ")) +
                 (otras == 1   ? QStringLiteral(" y otra más")
                  : otras > 1 ? QStringLiteral(" y otras %1").arg(otras)
                              : QString()) +
                 u')';
    }
    const QString suyas = (cuantas == 1 ? QStringLiteral("se perdió la última transacción que confirmó esta terminal")
                                        : QStringLiteral("se perdieron las %1 últimas transacciones que confirmó esta terminal")
                                              .arg(cuantas)) +
                          cuales;
    e.description =
        wal ? QStringLiteral("El -wal de la base de datos %1 fue borrado o reemplazado mientras el programa lo tenía "
                             "abierto, con lo que esta terminal grabó último y aún no había pasado al archivo: %2. No se lee ni se graba nada más por esta conexión, y nada de lo que siga se da por "
                             "grabado. Cierre el programa, busque en la base qué falta y vuelva a grabarlo.")
                  .arg(ruta, suyas)
            : QStringLiteral("El archivo de la base de datos %1 fue vaciado o acortado mientras el programa lo tenía "
                             "abierto: lo grabado en él se perdió%2. No se lee ni se graba nada más en él. Cierre el "
                             "programa en todas las terminales y restaure la última copia de seguridad.")
                  .arg(ruta, cuantas <= 0 ? QString()
                                          : QStringLiteral(", con %1 desde que abrió la base")
                                                .arg((cuantas == 1 ? QStringLiteral("la transacción que confirmó esta terminal")
                                                                   : QStringLiteral("las %1 transacciones que confirmó esta terminal")
                                                                         .arg(cuantas)) +
                                                     cuales));
    e.source = detail::kSource;
    platform::UnaVezPorAccion(e.description);
    return e;
}

namespace {

struct MarcaWal {
    bool leida = false;
    platform::files::IdArchivo archivo{}, wal{}, shm{};
    long long nacido = 0, tamano = 0;
    QByteArray sales;
    bool conShm = false;
};

MarcaWal leeMarca(const QString& ruta) {
    MarcaWal m;
    const auto texto = platform::files::leeArchivoLimitado(ruta, 4096);
    if (!texto) return m;
    int campos = 0;
    for (const QByteArray& linea : texto->split('\n')) {
        const QList<QByteArray> p = linea.mid(linea.indexOf('=') + 1).split(' ');
        const auto id = [&p](int i) { return platform::files::IdArchivo{p.value(i).toULongLong(), p.value(i + 1).toULongLong()}; };
        if (linea.startsWith("archivo=") && p.size() == 3) {
            m.archivo = id(0);
            m.nacido = p[2].toLongLong();
            ++campos;
        } else if (linea.startsWith("wal=") && p.size() == 4) {
            m.wal = id(0);
            m.sales = p[2];
            m.tamano = p[3].toLongLong();
            ++campos;
        } else if (linea.startsWith("shm=")) {
            m.conShm = p.size() == 2;
            if (m.conShm) m.shm = id(0);
            ++campos;
        }
    }
    m.leida = campos == 3;
    return m;
}

// The -wal a station marked as the old file's.
RevisionWalAnterior revisaMarcado(const QString& real) {
    RevisionWalAnterior r;
    const QString marca = detail::marcaDe(real);
    struct stat st {};
    if (::lstat(QFile::encodeName(marca).constData(), &st) != 0) return r; // the usual case: one call
    const QString wal = real + QStringLiteral("-wal"), shm = real + QStringLiteral("-shm");
    const auto olvida = [&marca] { QFile::remove(marca); };
    const MarcaWal m = leeMarca(marca);
    const auto idWal = platform::files::IdDeRuta(wal);
    const bool walExiste = ::stat(QFile::encodeName(wal).constData(), &st) == 0;
    // The -wal noted is gone, or another one (a copy's own) is under the name, or what is there
    // holds no commit: nothing of the old file can be read. The mark has done its work.
    if (m.leida && (!walExiste || !idWal || *idWal != m.wal || st.st_size < 32)) {
        olvida();
        return r;
    }
    // The old file put back under its name (the remedy for commits left in its -wal): its own.
    if (m.leida) {
        const auto idBase = platform::files::IdDeRuta(real);
        const long long nacido = idBase ? platform::files::NacimientoDe(real) : 0;
        if (idBase && *idBase == m.archivo && (m.nacido == 0 || nacido == 0 || nacido == m.nacido)) {
            olvida();
            return r;
        }
    }
    const QString nombre = QDir::toNativeSeparators(real);
    const auto rehusa = [&](RevisionWalAnterior::Estado estado, const QString& porque) {
        r.estado = estado;
        r.mensaje = QStringLiteral("No se abre la base de datos %1: junto a ella está %2, el -wal del archivo que "
                                   "tenía antes ese nombre (fue reemplazado o renombrado mientras estaba abierto), %3")
                        .arg(nombre, QDir::toNativeSeparators(wal), porque);
        detail::RegistraAvisoArchivos(r.mensaje);
        return r;
    };
    const QString cambiado =
        QStringLiteral("y cambió después de que una terminal lo anotó: no se sabe de quién es lo que tiene, y no se "
                       "pasa a este archivo. Cierre el programa en todas las terminales, mueva %1 y %2 a otra "
                       "carpeta (no los borre) y vuelva a abrir la base.")
            .arg(QDir::toNativeSeparators(wal), QDir::toNativeSeparators(shm));
    if (!m.leida) return rehusa(RevisionWalAnterior::Estado::Cambiado, cambiado);
    const auto idShm = platform::files::IdDeRuta(shm);
    if (idShm.has_value() != m.conShm || (idShm && *idShm != m.shm))
        return rehusa(RevisionWalAnterior::Estado::Cambiado, cambiado);
    const QString retenido = QStringLiteral("y lo tiene abierto %1: leerlo pasaría a este archivo lo de otro. Cierre "
                                            "ese programa y vuelva a abrir la base.");
    // A connection of this process on it: its locks would be dropped by a look, and its own do not
    // keep this process out.
    if (platform::files::esBaseAbierta(shm) || platform::files::esBaseAbierta(wal) || detail::AbiertoEnElProceso(m.wal) ||
        (idShm && detail::AbiertoEnElProceso(*idShm)))
        return rehusa(RevisionWalAnterior::Estado::Retenido,
                      retenido.arg(QStringLiteral("este mismo programa (proceso %1)").arg(qint64(::getpid()))));
    // SQLite's own test of whether anyone has the -wal open: the write lock on the -shm's
    // dead-man-switch byte, which every connection holds shared. Held across the renames, so
    // nobody opens it meanwhile.
    int fd = -1;
    if (idShm) {
        fd = ::open(QFile::encodeName(shm).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return rehusa(RevisionWalAnterior::Estado::Retenido, retenido.arg(QStringLiteral("otro programa")));
        if (!detail::TomaCerrojoDms(fd)) {
            const QString quien = platform::files::quienBloquea(fd);
            ::close(fd);
            return rehusa(RevisionWalAnterior::Estado::Retenido, retenido.arg(quien));
        }
    }
    const auto suelta = [&fd] {
        if (fd >= 0) ::close(fd);
        fd = -1;
    };
    // Nobody has it: what it holds now is what was noted, or it is nobody's to fold.
    if (::stat(QFile::encodeName(wal).constData(), &st) != 0 || st.st_size != m.tamano ||
        platform::files::IdDeStat(st) != m.wal || detail::salesDe(wal) != m.sales) {
        suelta();
        return rehusa(RevisionWalAnterior::Estado::Cambiado, cambiado);
    }
    const QString sello = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString walAparte = detail::NombreLateralLibre(wal, QStringLiteral("apartado"), sello);
    const QString shmAparte = idShm ? detail::NombreLateralLibre(shm, QStringLiteral("apartado"), sello) : QString();
    const bool movido = ::rename(QFile::encodeName(wal).constData(), QFile::encodeName(walAparte).constData()) == 0 &&
                        (!idShm || ::rename(QFile::encodeName(shm).constData(), QFile::encodeName(shmAparte).constData()) == 0);
    const int error = errno;
    suelta();
    if (!movido)
        return rehusa(RevisionWalAnterior::Estado::Cambiado,
                      QStringLiteral("y no se pudo apartar: %1. Cierre el programa en todas las terminales, mueva %2 "
                                     "y %3 a otra carpeta (no los borre) y vuelva a abrir la base.")
                          .arg(platform::files::textoErrorArchivo(error), QDir::toNativeSeparators(wal),
                               QDir::toNativeSeparators(shm)));
    olvida();
    r.estado = RevisionWalAnterior::Estado::Apartado;
    r.mensaje = QStringLiteral("Junto a la base de datos %1 había un -wal del archivo que tenía antes ese nombre (fue "
                               "reemplazado o renombrado mientras estaba abierto): no se leyó en ella y quedó aparte "
                               "como %2%3, sin borrar. Si aquel archivo tenía grabaciones sin pasar, están ahí.")
                    .arg(nombre, QDir::toNativeSeparators(walAparte),
                         idShm ? QStringLiteral(", con su -shm como %1").arg(QDir::toNativeSeparators(shmAparte))
                               : QString());
    detail::RegistraAvisoArchivos(r.mensaje);
    detail::GuardaAvisoWalDejado(r.mensaje);
    return r;
}

} // namespace

RevisionWalAnterior RevisaWalAnterior(const QString& ruta, bool revisaDejado,
                                      const std::function<bool(sqlite3*)>& esPropia) {
    RevisionWalAnterior r;
    if (ruta.isEmpty() || ruta == QLatin1String(":memory:")) return r;
    // SQLite names the side files after the file's real path.
    const QFileInfo info(ruta);
    QString real = info.canonicalFilePath();
    if (real.isEmpty()) {
        const QString carpeta = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (carpeta.isEmpty()) return r;
        real = carpeta + QLatin1Char('/') + info.fileName();
    }
    r = revisaMarcado(real);
    if (r.estado != RevisionWalAnterior::Estado::Nada || !revisaDejado) return r;
    return detail::RevisaWalDejado(real, esPropia);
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
    // A file emptied is one loss: a connection that committed nothing adds nothing to the notice
    // of one that did on the same file, and a second box would only repeat it.
    const auto sinConfirmadas = [](const AvisoCierre& a) {
        return a.tipo == AvisoCierre::Tipo::Perdido && a.primera > a.ultima;
    };
    QStringList conConfirmadas;
    for (const AvisoCierre& a : avisos)
        if (a.tipo == AvisoCierre::Tipo::Perdido && !sinConfirmadas(a)) conConfirmadas.append(a.ruta);
    std::erase_if(avisos, [&](const AvisoCierre& a) { return sinConfirmadas(a) && conConfirmadas.contains(a.ruta); });
    return avisos;
}

QString TextoAvisoCierre(const AvisoCierre& aviso, bool lotes) {
    if (aviso.tipo == AvisoCierre::Tipo::Perdido) return aviso.motivo;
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
