/*
 * Reports workstation details and opens files, addresses and programs through the platform
 * launcher. AbrirConShell chooses the kind of launch from its arguments and answers in the manner
 * of ShellExecute, where a value above 32 means success. Window messages go to one program-wide
 * handler, and give 0 while none is installed.
 */
#include "ext/ext_sistema.h"

#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/workstation.h"

#include <QProcess>

namespace {

ExtSistema::ManejadorMensajes& manejador() {
    static ExtSistema::ManejadorMensajes m;
    return m;
}

QString sinComillas(QString s) {
    s = s.trimmed();
    // The size test keeps a lone quote from counting as both ends.
    if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"')) s = s.mid(1, s.size() - 2);
    return s;
}

} // namespace

QString ExtSistema::NombreEquipo() const {
    return platform::workstation::computerName();
}
QString ExtSistema::NombreUsuario() const {
    return platform::workstation::userName();
}
QString ExtSistema::CarpetaTemporal() const {
    return platform::paths::tempFolder();
}

long ExtSistema::AbrirConShell(intptr_t, const QString&, const QString& archivo, const QString& parametros,
                               const QString& carpeta, int) const {
    const QString destino = sinComillas(archivo);
    if (destino.isEmpty()) return 2;
    platform::LaunchRequest pedido;
    pedido.target = destino;
    pedido.workingFolder = carpeta;
    // Addresses are tested first, so parameters given with one are not passed on. "C:\a.txt" alone
    // opens as a file; with parameters it is launched as a program.
    if (destino.contains(QStringLiteral("://")) || destino.startsWith(QStringLiteral("mailto:"))) {
        pedido.kind = platform::LaunchRequest::Kind::Url;
    } else if (!parametros.trimmed().isEmpty()) {
        pedido.kind = platform::LaunchRequest::Kind::Program;
        pedido.arguments = QProcess::splitCommand(parametros);
    } else {
        pedido.kind = platform::LaunchRequest::Kind::File;
    }
    return platform::Launcher::instance().launch(pedido).started ? 33 : 2;
}

void ExtSistema::EstableceManejadorMensajes(ManejadorMensajes m) {
    manejador() = std::move(m);
}

long ExtSistema::EnviarMensajeVentana(QObject* ventana, int mensaje, long p1, long p2) const {
    return manejador() ? manejador()(ventana, mensaje, p1, p2) : 0;
}

ExtSistema& gSistema() {
    static ExtSistema instancia;
    return instancia;
}
