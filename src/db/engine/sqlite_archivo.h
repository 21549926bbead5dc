#pragma once
// The file behind an embedded connection, apart from the SQL run on it: the file the name led to
// at the open (device and inode) and the look before every statement, the folds of the -wal into
// the file, what the end of a connection leaves outside the file, the marks the process keeps
// of files whose name led elsewhere, the registry of the process's connections on each file and
// their reopening together. The SQLite connection (sqlite_backend.cpp) derives from it.
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"
#include "db/engine/types.h"
#include "platform/safe_files.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <utility>
#include <vector>

namespace db::detail {

// The source the engine's errors name, and the native number of a file whose name led elsewhere.
inline const QString kSource = QStringLiteral("pagos SQLite");
inline constexpr long kNativoArchivoCambiado = 5120;

class GuardiaArchivo {
public:
    virtual ~GuardiaArchivo() = default;
    static std::vector<AvisoCierre> tomaAvisos();

protected:
    void anota(const QString& nativo) const;
    void agregaAviso(AvisoCierre aviso) const;
    QString motivoSinPlegar() const;
    bool nadaBajoElNombre() const;
    bool walPlegadoEntero() const;
    // The -wal under the name is shorter than the index other connections hold says: it was removed
    // or replaced while they had it open, and they still do.
    bool walMasCortoQueSuIndice() const;
    ProviderError cambioError() const;

    static std::mutex& mutexAbiertas();
    static std::vector<std::pair<platform::files::IdArchivo, QString>>& cambiados();
    static std::atomic<bool>& hayCambiados();
    bool cambiadoEnElProceso() const;
    static std::vector<AvisoCierre>& avisosCierre();
    void notaCambio() const;
    void marcaWalAnterior() const;

    // What the name leads to now, in one stat: the file opened, another file or none, or the file
    // opened emptied or cut below the pages committed into it.
    enum class Mirada { Bien, Cambiado, Acortado };
    Mirada mira() const;
    bool archivoCambiado() const { return mira() == Mirada::Cambiado; }
    bool checkAlive(std::vector<ProviderError>& errors);
    static int alConfirmar(void* self, sqlite3*, const char*, int);
    void plegaSiHaceFalta(std::vector<ProviderError>* errors = nullptr);
    void plegaAlCerrar(bool avisa);

    // Commits of this connection lost with their -wal (removed or replaced under it) or with the
    // file (emptied or cut short): told once, in the refusal of every later statement and at the end.
    enum class Perdida { Ninguna, Wal, Archivo };
    void notaPerdida(Perdida que) const;
    ProviderError perdidaError() const;
    // Whether the -wal this connection wrote its commits into is no longer the one on disk.
    bool walPerdido() const;
    // Every connection of the process on the file with commits not yet folded: lost with the -wal.
    void notaPerdidaEnElProceso();

    // The connections of the process open on a file, so that all of them are opened again together:
    // SQLite shares one lock state and one -shm map among a process's connections on a file.
    static std::vector<GuardiaArchivo*>& abiertas();
    void registraAbierta(const ConnectionSpec& target, int connectTimeout);
    void quitaAbierta(platform::files::IdArchivo id);
    // Closes every connection of the process on this file and opens each again. `plegar`: the
    // -wal is still the file's own, and the last to close folds it in as usual.
    bool reabreTodas(bool plegar, QString& motivo);
    // What the reopening asks of the connection.
    virtual void cierraConexion(bool avisa) = 0;
    virtual bool abreConexion(const ConnectionSpec& target, int connectTimeout, std::vector<ProviderError>& errors) = 0;
    virtual int transaccionesAbiertas() const = 0;

    sqlite3* m_db = nullptr;
    QString m_path;
    QByteArray m_rutaLocal; // m_path as the system names it
    platform::files::IdArchivo m_archivo{}; // the file as registered open, until closed
    long long m_nacido = 0;                   // its birth time (statx), 0 when the system does not tell
    QString m_real;                           // the file's real path, that SQLite names its side files after
    mutable bool m_cambiado = false; // the file's name was found leading elsewhere: refused until closed
    bool m_plegar = false;   // a commit not yet folded into the file
    int m_rcPliegue = SQLITE_OK; // what the last fold that did not finish met (SQLITE_OK: a reader)
    mutable bool m_varadas = false; // commits of its own were not folded when it found the change
    // Commits made through this connection, and how many of them the last whole fold took in.
    long long m_confirmadas = 0, m_plegadasHasta = 0;
    mutable Perdida m_perdida = Perdida::Ninguna;
    // What the caller said its commits held, by their number: a loss names them.
    QString m_rotuloSiguiente;
    std::vector<std::pair<long long, QString>> m_rotulos;
    mutable long long m_tamanoVisto = 0; // the file's size at the last look
    ConnectionSpec m_target;             // as opened, to open it again
    int m_connectTimeout = 0;
    std::thread::id m_hilo; // the thread that opened it
};

} // namespace db::detail
