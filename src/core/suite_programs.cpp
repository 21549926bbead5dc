/*
 * Turns a menu command into a running program, an Edge window or a page in the browser. MenuExes
 * trims the additional parameter, builds the session text and picks the route by the form of the
 * command. Programs go through arranca, which throws when the launch fails, while the browser
 * routes report failure by a false result or their own message. Server, database, user and till
 * are read from shared session state at each call, so they must be set before a program is
 * started.
 */
#include "core/suite_programs.h"

#include "core/login_context.h"
#include "core/modglobal_errors.h"
#include "core/modquorincore.h"
#include "core/ajustes_inicio.h"

#include "db/dbdll.h"

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace ModGlobal {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Starts a program with the parameter text as its one argument and the password beside it.
long arranca(const QString& programa, const QString& parametros) {
    platform::LaunchRequest pedido;
    // The text goes as one list element, so its blanks do not split it; trimming drops the leading
    // blank that ParametrosParaPrograma puts before the first semicolon.
    pedido.kind = platform::LaunchRequest::Kind::Program;
    pedido.target = programa;
    pedido.arguments = {parametros.trimmed()};
    pedido.environment = {QString::fromLatin1(kVariableClave) + QLatin1Char('=') + gPasswordSistema};
    const platform::LaunchResult r = platform::Launcher::instance().launch(pedido);
    if (!r.started)
        throw platform::VbError(platform::err::FileNotFound,
                                QStringLiteral("No se encontro el programa ") + programa,
                                QStringLiteral("MenuExes"));
    return r.exitCode > 0 ? r.exitCode : 2; // no process number here: any non-zero value says it started
}

// A program of the program folder: the name as found regardless of case, with or without ".exe".
QString programaDeCarpeta(const QString& nombre) {
    const QString carpeta = platform::paths::programFolder();
    // The name is tried as given first, and only then without its ending: "Ventas.exe" is looked
    // for again as "Ventas".
    QString ruta = platform::paths::findCaseInsensitive(platform::paths::joinPath(carpeta, nombre.trimmed()));
    if (QFileInfo(ruta).isFile()) return ruta;
    if (nombre.trimmed().endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        const QString sin = nombre.trimmed().chopped(4);
        const QString otra = platform::paths::findCaseInsensitive(platform::paths::joinPath(carpeta, sin));
        if (QFileInfo(otra).isFile()) return otra;
    }
    // Nothing was found: the first path goes back anyway, so the error arranca raises can name it.
    return ruta;
}

} // namespace

// With server S, database D, user U, till 2 and parameter 7 this gives " ; @server=S; @dbname=D;
// @usuario=U; @ParametroAdicional=7; pagos@ ; @UsuarioLogeado = U; @Caja=2;". The user goes in
// twice, under two names.
QString ParametrosParaPrograma(const QString& ParametroAdicional) {
    return QStringLiteral(" ; @server=") + gDB().gServidor + QStringLiteral("; @dbname=") + gDB().gDBName +
           QStringLiteral("; @usuario=") + gUsuarioSistema + QStringLiteral("; @ParametroAdicional=") +
           ParametroAdicional + QStringLiteral("; pagos@ ; @UsuarioLogeado = ") + gUsuarioSistema +
           QStringLiteral("; @Caja=") + gCaja + QStringLiteral(";");
}

void MenuExes(QString& Comando, QString& ParametroAdicional, long& Proceso) {
    // Only the first blank counts: "12 34 56" becomes "34 56". The caller's variable changes, so
    // passing it in again would cut it once more.
    const int blanco = ParametroAdicional.indexOf(QLatin1Char(' '));
    if (blanco >= 0) ParametroAdicional = ParametroAdicional.mid(blanco + 1);
    const QString parametros = ParametrosParaPrograma(ParametroAdicional);

    QString edge = Comando.trimmed();
    if (edge.startsWith(QLatin1String("shell:"), Qt::CaseInsensitive)) edge = edge.mid(6).trimmed();
    // The name must stand alone or be followed by a blank, so a program whose name merely begins
    // with "msedge" is still started as a program.
    if (edge.compare(QLatin1String("msedge"), Qt::CaseInsensitive) == 0 ||
        edge.startsWith(QLatin1String("msedge "), Qt::CaseInsensitive)) {
        // The second opener runs only if the first returns false. This route leaves before the
        // final check, so a failure shows one message.
        if (ModOfertasVencidas::AbrirQuorinCoreDirecto(edge, true) || AbrirEdge(edge)) {
            Proceso = 1;
            return;
        }
        platform::MsgBox(QStringLiteral("No se pudo abrir Microsoft Edge.") + kCrLf + edge,
                         platform::mb::Critical, QStringLiteral("Atencion"));
        return;
    }

    platform::StepRunner pasos([](const platform::VbError& e) {
        return TrataErrorGeneral(e, std::nullopt, QStringLiteral("MenuExes"));
    });
    pasos.run({[&] {
        if (Comando.contains(QLatin1Char('\\'))) {
            // Six characters are dropped unconditionally, so a command with a path must carry its
            // "shell:" prefix: "shell:C:\A\b.exe" leaves "C:\A\b.exe".
            Proceso = arranca(platform::paths::fromWindowsPath(Comando.mid(6)), parametros);
        } else if (Comando.contains(QLatin1String("http://localhost:5055/"), Qt::CaseInsensitive)) {
            QString url = Comando;
            url.remove(QStringLiteral("shell:"), Qt::CaseInsensitive);
            QString host = gDB().gServidor;
            host = host.section(QLatin1Char('/'), 0, 0).section(QLatin1Char('\\'), 0, 0);
            url.replace(QStringLiteral("localhost"), host, Qt::CaseInsensitive);
            Comando = url;
            AbrirURL(url);
            Proceso = 1;
        } else if (!Comando.contains(QLatin1String("SHELL"), Qt::CaseInsensitive)) {
            Proceso = arranca(programaDeCarpeta(Comando), parametros);
        } else {
            Proceso = arranca(programaDeCarpeta(Comando.mid(6)), parametros);
        }
    }});
    // Relies on the caller passing 0 in; any other starting value would hide that nothing was
    // started.
    if (Proceso == 0)
        platform::MsgBox(QStringLiteral("Opcion no Implementada!") + QLatin1Char('\r') +
                             QStringLiteral("Comuniquese con su proveedor de sistemas"),
                         platform::mb::Critical, QStringLiteral("Atencion"));
}

// Expects the command without "shell:". Arguments are taken only after "msedge ", seven characters
// long; any other text opens the browser with none.
bool AbrirEdge(const QString& Comando) {
    const QString c = Comando.trimmed();
    QStringList argumentos;
    if (c.startsWith(QLatin1String("msedge "), Qt::CaseInsensitive))
        argumentos = QProcess::splitCommand(c.mid(7).trimmed());
    auto abre = [&](const QString& programa) {
        platform::LaunchRequest pedido;
        pedido.target = programa;
        pedido.arguments = argumentos;
        return platform::Launcher::instance().launch(pedido).started;
    };
    // The configured name is tried first if it can be found as an executable; when it is missing
    // or does not start, the known install paths are the fallback.
    const QString porNombre = ajustesInicio().comandoEdge;
    if (!porNombre.isEmpty() && !QStandardPaths::findExecutable(porNombre).isEmpty() && abre(porNombre))
        return true;
    const QString ruta = RutaEdge();
    if (ruta.isEmpty()) return false;
    return abre(ruta);
}

QString RutaEdge() {
    QStringList candidatas;
    for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)", "LocalAppData"}) {
        // An unset variable is skipped, since it would otherwise yield a path with no base folder.
        const QString valor = qEnvironmentVariable(variable);
        if (!valor.isEmpty())
            candidatas << platform::paths::fromWindowsPath(
                valor + QStringLiteral("\\Microsoft\\Edge\\Application\\msedge.exe"));
    }
    candidatas << QStringLiteral("/opt/microsoft/msedge/msedge") << QStringLiteral("/usr/bin/microsoft-edge");
    // The first usable candidate wins, so the order of the list is the order of preference; an
    // empty result means none was found.
    for (const QString& ruta : candidatas) {
        const QFileInfo info(ruta);
        if (info.isFile() && !info.isHidden() && info.isExecutable()) return ruta;
    }
    return QString();
}

void AbrirURL(const QString& Url) {
    const QString url = Url.trimmed();
    const QString titulo = QCoreApplication::applicationName();
    if (url.isEmpty()) {
        platform::MsgBox(QStringLiteral("URL vacia"), platform::mb::Exclamation, titulo);
        return;
    }
    platform::LaunchRequest pedido;
    pedido.kind = platform::LaunchRequest::Kind::Url;
    pedido.target = url;
    if (!platform::Launcher::instance().launch(pedido).started)
        platform::MsgBox(QStringLiteral("No se pudo abrir la URL: ") + url + kCrLf +
                             QStringLiteral("Codigo: 2"),
                         platform::mb::Critical, titulo);
}

} // namespace ModGlobal
