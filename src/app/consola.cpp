#include "app/consola.h"

#include "app/base_local.h"
#include "app/clave_anticipada.h"

#include "core/login_context.h"
#include "db/dbdll.h"

#include "platform/errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <dlfcn.h>
#include <sqlite3.h>
#include <unistd.h>

namespace app {

namespace {

// The X display answers. libxcb is what Qt's own X platform uses; it is loaded only here so the
// program does not link it.
bool displayX() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
    void* biblioteca = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!biblioteca) return true; // cannot tell: let Qt try
    using Conecta = void* (*)(const char*, int*);
    using TieneError = int (*)(void*);
    using Desconecta = void (*)(void*);
    auto conecta = reinterpret_cast<Conecta>(dlsym(biblioteca, "xcb_connect"));
    auto tieneError = reinterpret_cast<TieneError>(dlsym(biblioteca, "xcb_connection_has_error"));
    auto desconecta = reinterpret_cast<Desconecta>(dlsym(biblioteca, "xcb_disconnect"));
    bool hay = true;
    if (conecta && tieneError && desconecta) {
        void* conexion = conecta(nullptr, nullptr);
        hay = conexion && tieneError(conexion) == 0;
        if (conexion) desconecta(conexion);
    }
    dlclose(biblioteca);
    return hay;
}

bool socketWayland() {
    const QString nombre = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (nombre.isEmpty()) return false;
    if (nombre.startsWith(QLatin1Char('/'))) return QFileInfo::exists(nombre);
    const QString carpeta = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return carpeta.isEmpty() || QFileInfo::exists(carpeta + QLatin1Char('/') + nombre);
}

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
    // The first platform Qt would try, as QT_QPA_PLATFORM names it ("xcb:arguments;wayland").
    const QString plataforma = qEnvironmentVariable("QT_QPA_PLATFORM")
                                   .section(QLatin1Char(';'), 0, 0)
                                   .section(QLatin1Char(':'), 0, 0)
                                   .trimmed()
                                   .toLower();
    if (plataforma.isEmpty()) {
        if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") && socketWayland())
            return true;
        return displayX();
    }
    if (plataforma == QLatin1String("xcb")) return displayX();
    if (plataforma.startsWith(QLatin1String("wayland"))) return socketWayland();
    return true; // offscreen, minimal, vnc, linuxfb, eglfs: no display to wait for
}

QTranslator* InstalaTraducciones(QCoreApplication& aplicacion) {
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
    cierra(gDB());
    cierra(ModGlobal::gDBEstadisticas());
    // The rest: the code-search controls', the lookups' and any other a window opened.
    db::Connection::CloseAll();
    if (local) DejaSoloElArchivo(ruta);
}

void DejaSoloElArchivo(const QString& ruta) {
    // Two programs closing the file at the same instant each see the other still there, and
    // neither folds the -wal in: every commit stays only in the side files. Once ours are closed,
    // a short look again finds the other gone and is the last, which folds them in.
    const QByteArray wal = QFile::encodeName(ruta + QStringLiteral("-wal"));
    for (int intento = 0; intento < 10 && ::access(wal.constData(), F_OK) == 0; ++intento) {
        if (intento > 0) QThread::msleep(20);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 1000);
            // A read opens the -wal; closing last then folds it in and removes the side files.
            sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    }
}

} // namespace app
