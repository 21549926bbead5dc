#include "platform/pantalla.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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

// The first platform Qt would try, as QT_QPA_PLATFORM names it ("xcb:arguments;wayland").
QString plataformaPedida() {
    return qEnvironmentVariable("QT_QPA_PLATFORM")
        .section(QLatin1Char(';'), 0, 0)
        .section(QLatin1Char(':'), 0, 0)
        .trimmed()
        .toLower();
}

QtMessageHandler gMensajesPrevios = nullptr;

// "This plugin does not support raise()", "... propagateSizeHints()": the offscreen and minimal
// platforms say it of every window they are asked to raise, which means nothing to a clerk.
void mensajesQt(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
    if (tipo == QtWarningMsg && texto.startsWith(QLatin1String("This plugin does not support"))) return;
    if (gMensajesPrevios) gMensajesPrevios(tipo, contexto, texto);
    else if (tipo != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(tipo, contexto, texto)));
}

// The folder Qt itself would fall back on, made for this user alone; nothing when it is someone
// else's or no folder (Qt then says so, rightly).
void carpetaDeEjecucion() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const passwd* pw = ::getpwuid(::geteuid());
    const QString usuario = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
    const QByteArray carpeta = QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-") + usuario);
    ::mkdir(carpeta.constData(), 0700);
    struct stat st {};
    if (::lstat(carpeta.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return;
    if ((st.st_mode & 0777) != 0700 && ::chmod(carpeta.constData(), 0700) != 0) return;
    qputenv("XDG_RUNTIME_DIR", carpeta);
}

} // namespace

void PreparaArranqueQt() {
    carpetaDeEjecucion();
    static const bool instalado = [] {
        gMensajesPrevios = qInstallMessageHandler(mensajesQt);
        return true;
    }();
    (void)instalado;
}

bool HayPantalla() {
    const QString plataforma = plataformaPedida();
    if (plataforma.isEmpty()) {
        if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") && socketWayland())
            return true;
        return displayX();
    }
    if (plataforma == QLatin1String("xcb")) return displayX();
    if (plataforma.startsWith(QLatin1String("wayland"))) return socketWayland();
    return true; // offscreen, minimal, vnc, linuxfb, eglfs: no display to wait for
}

bool PantallaQueSeVe() {
    const QString plataforma = plataformaPedida();
    if (plataforma == QLatin1String("offscreen") || plataforma == QLatin1String("minimal")) return false;
    return HayPantalla();
}

} // namespace platform
