#include "app/consola.h"

#include "app/base_local.h"
#include "app/clave_anticipada.h"

#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/pantalla.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>
#include <sqlite3.h>
#include <unistd.h>

namespace app {

namespace {

void cierra(DB_Dll& base) {
    try {
        if (base.gCnn.State() != db::adStateClosed) base.gCnn.Close();
    } catch (const platform::VbError&) {
    }
    base.gOpenFlag = false;
}

} // namespace

QString TextoUso() {
    return QStringLiteral(
        "Uso: pagos [\"@Server=...;@DbName=...;@Usuario=...;@Password=...;\"]\n"
        "      pagos --crear-demo <archivo>\n"
        "      pagos --clave <usuario> \"@Server=...;@DbName=...;\"   (la clave nueva se lee de la entrada)\n"
        "      pagos --help | --version\n"
        "Con @Server=SQLITE, @DbName es un archivo: un nombre solo se busca en la carpeta de datos; con una\n"
        "carpeta (./x.db, ../x.db, sub/x.db) o una ruta completa se toma desde la carpeta actual.\n"
        "Sin pantalla, las ventanas se ven con un visor VNC: Xvnc :5 -localhost -rfbauth ~/.vnc/passwd &\n"
        "y DISPLAY=:5 pagos ... (vea README.md).\n");
}

bool HayPantalla() {
    return platform::HayPantalla();
}

QString MotivoCarpetaDatos() {
    const QString carpeta = platform::paths::dataFolder();
    if (::access(QFile::encodeName(carpeta).constData(), W_OK | X_OK) == 0) return {};
    return QStringLiteral("No se puede escribir en la carpeta de datos %1 (%2). El programa guarda allí su "
                          "configuración (pagos.ini), la lista de conexiones (BASES.TXT), las máscaras de "
                          "consulta (consultas.bxw) y el registro de errores, y no puede trabajar sin ella. "
                          "Pida permiso de escritura sobre esa carpeta, o indique otra en la variable "
                          "PAGOS_HOME.")
        .arg(carpeta, QFileInfo(carpeta).isDir() ? QStringLiteral("es de solo lectura para este usuario")
                                                 : QStringLiteral("no existe y no se pudo crear"));
}

QTranslator* InstalaTraducciones(QCoreApplication& aplicacion) {
    // Only Qt's widgets read the default locale: the program's amounts and dates go through the
    // regional settings, whatever it is.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    auto* traductor = new QTranslator(&aplicacion);
    if (!traductor->load(QLocale(QLocale::Spanish, QLocale::Argentina), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(traductor)) {
        delete traductor;
        return nullptr;
    }
    return traductor;
}

void InstalaCierreAlSalir() {
    platform::ExitHook::addCleanup(QStringLiteral("conexiones"), [] { CierraConexiones(); });
}

void CierraConexiones() {
    // A connection of the early password check still reading would keep the last of ours from
    // folding the side files into the file.
    EsperaLecturaAnticipada();
    const bool local = EsServidorLocal(gDB().gServidor);
    const QString ruta = local ? RutaBaseLocal(gDB().gDBName) : QString();
    // Only the file this program accepted and has open is folded: a refused file was never
    // opened, and after a rename or a replacement the name may lead to another file.
    const auto usado = local ? gDB().gCnn.archivoLocal() : std::pair<quint64, quint64>{};
    cierra(gDB());
    cierra(ModGlobal::gDBEstadisticas());
    // The rest: the code-search controls', the lookups' and any other a window opened.
    db::Connection::CloseAll();
    if (usado != std::pair<quint64, quint64>{}) DejaSoloElArchivo(ruta, usado);
    // What the end left outside the file is told: a box, or the log and the error output when a
    // signal ends the program.
    for (const db::AvisoCierre& aviso : db::TomaAvisosCierre())
        platform::MsgBox(db::TextoAvisoCierre(aviso, false), platform::mb::Critical, QStringLiteral("Atencion!"));
}

namespace {

// Whether a process (another, or a connection of ours left open) holds a lock on the file, read
// from /proc/locks: only looking, so a program closing at this instant is not told the file is
// still in use. Opening the file to test its locks would drop every lock this process holds on it.
// -1 when the kernel's list cannot be read.
int enUso(const QByteArray& archivo) {
    const std::optional<platform::files::IdArchivo> id = platform::files::IdDeRuta(archivo);
    if (!id) return 0;
    const platform::files::Bloqueo b = platform::files::BloqueoDe(id->second);
    return !b.leido ? -1 : b.hay ? 1 : 0;
}

} // namespace

void DejaSoloElArchivo(const QString& ruta, std::pair<quint64, quint64> archivo) {
    // Two programs closing the file at the same instant each see the other still there, and
    // neither folds the -wal in: every commit stays only in the side files. Once ours are closed,
    // we wait (only looking) while another holds the shared memory, and fold them in once it is
    // gone. One that stays is really using the file and folds them in itself when it closes last.
    const QByteArray wal = QFile::encodeName(ruta + QStringLiteral("-wal"));
    const QByteArray shm = QFile::encodeName(ruta + QStringLiteral("-shm"));
    constexpr int kEsperaMs = 1000, kIntentos = 10;
    // Only while the name still leads to that file (by device and inode).
    const auto esElMismo = [&] { return platform::files::IdDeRuta(ruta) == archivo; };
    QElapsedTimer reloj;
    reloj.start();
    for (int intento = 0; ::access(wal.constData(), F_OK) == 0 && esElMismo();) {
        if (enUso(shm) == 1) {
            if (reloj.elapsed() >= kEsperaMs) return;
            QThread::msleep(10);
            continue;
        }
        // Nobody seen: another that opens meanwhile, or one of ours (/proc unreadable), makes a try
        // fail; a few more tries, then it is theirs to fold.
        if (intento++ == kIntentos) return;
        if (intento > 1) QThread::msleep(20);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            // Swapped between the look and the open: closed untouched (nothing read, nothing folded).
            if (!esElMismo()) {
                sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                sqlite3_close(db);
                return;
            }
            sqlite3_busy_timeout(db, 1000);
            // A read opens the -wal; closing last then folds it in and removes the side files.
            sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    }
}

} // namespace app
