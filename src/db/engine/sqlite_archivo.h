#pragma once
// The file behind an embedded connection, apart from the SQL run on it: the file the name led to
// at the open (device and inode) and the look before every statement, the folds of the -wal into
// the file, what the end of a connection leaves outside the file, and the marks the process keeps
// of files whose name led elsewhere. The SQLite connection (sqlite_backend.cpp) derives from it.
#include "db/engine/connection.h"
#include "db/engine/types.h"
#include "platform/safe_files.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace db::detail {

// The source the engine's errors name, and the native number of a file whose name led elsewhere.
inline const QString kSource = QStringLiteral("pagos SQLite");
inline constexpr long kNativoArchivoCambiado = 5120;

class GuardiaArchivo {
public:
    static std::vector<AvisoCierre> tomaAvisos();

protected:
    void anota(const QString& nativo) const;
    void agregaAviso(AvisoCierre aviso) const;
    QString motivoSinPlegar() const;
    bool nadaBajoElNombre() const;
    bool walPlegadoEntero() const;
    ProviderError cambioError() const;

    static std::mutex& mutexAbiertas();
    static std::vector<std::pair<platform::files::IdArchivo, QString>>& cambiados();
    static std::atomic<bool>& hayCambiados();
    bool cambiadoEnElProceso() const;
    static std::vector<AvisoCierre>& avisosCierre();
    void notaCambio() const;

    bool archivoCambiado() const;
    bool checkAlive(std::vector<ProviderError>& errors);
    static int alConfirmar(void* self, sqlite3*, const char*, int);
    void plegaSiHaceFalta();
    void plegaAlCerrar(bool avisa);

    sqlite3* m_db = nullptr;
    QString m_path;
    QByteArray m_rutaLocal; // m_path as the system names it
    platform::files::IdArchivo m_archivo{}; // the file as registered open, until closed
    QString m_real;                           // the file's real path, that SQLite names its side files after
    mutable bool m_cambiado = false; // the file's name was found leading elsewhere: refused until closed
    bool m_plegar = false;   // a commit not yet folded into the file
    int m_rcPliegue = SQLITE_OK; // what the last fold that did not finish met (SQLITE_OK: a reader)
    mutable bool m_varadas = false; // commits of its own were not folded when it found the change
};

} // namespace db::detail
