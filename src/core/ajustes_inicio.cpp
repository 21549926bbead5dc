#include "core/ajustes_inicio.h"

#include "db/engine/connection_text.h"
#include "db/session.h"
#include "ext/ext_funciones.h"
#include "ext/ext_ini.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/ini.h"
#include "platform/pagos_ini.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QFileInfo>

namespace ModGlobal {

AjustesInicio& ajustesInicio() {
    static AjustesInicio ajustes;
    return ajustes;
}

namespace {

// A settings file that a setting names and that cannot be read as text (a device, a pipe, a
// file past the limit, UTF-16, a NUL) is named to the user once; its keys then read as their
// defaults and the file is left as it is.
bool esTextoLegible(const QString& ruta) {
    if (!platform::files::existeNombre(ruta)) return true;
    const platform::texto::Archivo a = platform::texto::Lee(ruta, {}, platform::kLimiteArchivoTexto);
    if (a.ok) return true;
    // Said once of the file: its readers and writers later say nothing more of it.
    const QString aviso = a.contenido ? a.aviso
                                      : QStringLiteral("No se puede leer el archivo %1: %2. Se deja como está; quítelo "
                                                       "o ponga en su lugar un archivo común.")
                                            .arg(ruta, a.porque);
    platform::files::avisaUnaVez(ruta, aviso + QStringLiteral("\r\nSe usan los valores por defecto."));
    return false;
}

} // namespace

void CargaAjustesInicio() {
    namespace pi = platform::pagosini;
    const QString ruta = pi::Ruta();
    if (!platform::files::existeNombre(ruta) || !esTextoLegible(ruta)) return;
    platform::IniFile ini(ruta);
    // A misspelt key would be ignored without a word: each one is named once.
    for (const QString& desconocida : pi::ClavesDesconocidas(ruta))
        platform::RegistraEnLog(QStringLiteral("CargaAjustesInicio"),
                                QStringLiteral("Clave desconocida en pagos.ini: ") + desconocida);
    AjustesInicio& a = ajustesInicio();
    auto lee = [&](const pi::Clave& c, QString& valor) { valor = pi::Lee(ini, c, valor); };
    lee(pi::clave("Inicio", "UsuarioSupervisor"), a.usuarioSupervisor);
    lee(pi::clave("Inicio", "BaseEstadisticas"), a.baseEstadisticas);
    lee(pi::clave("Inicio", "UsuarioEstadisticas"), a.usuarioEstadisticas);
    lee(pi::clave("Inicio", "PasswordEstadisticas"), a.passwordEstadisticas);
    lee(pi::clave("Inicio", "ArchivoIni"), a.archivoIni);
    if (!esTextoLegible(ExtIni::RutaLectura(a.archivoIni))) a.archivoIni = AjustesInicio{}.archivoIni;
    lee(pi::clave("Inicio", "IniUsuarioPorDefecto"), a.iniUsuarioPorDefecto);
    lee(pi::clave("Inicio", "IniPasswordPorDefecto"), a.iniPasswordPorDefecto);
    lee(pi::clave("Inicio", "ProgramaRegistro"), a.programaRegistro);
    lee(pi::clave("Inicio", "DireccionWeb"), a.direccionWeb);
    lee(pi::clave("Inicio", "ComandoEdge"), a.comandoEdge);
    // ODBC drivers for SQL Server and Oracle; empty keeps the engine's default.
    const QString driverSql = pi::Lee(ini, pi::clave("Inicio", "DriverSqlServer"));
    if (!driverSql.isEmpty()) db::setSqlServerOdbcDriver(driverSql);
    const QString driverOracle = pi::Lee(ini, pi::clave("Inicio", "DriverOracle"));
    if (!driverOracle.isEmpty()) db::setOracleOdbcDriver(driverOracle);
    lee(pi::clave("Inicio", "UsuarioBase"), a.usuarioBase);
    lee(pi::clave("Inicio", "PasswordBase"), a.passwordBase);
    // Stored passwords are enciphered; a plain one is read as it stands. A key file that others
    // may read deciphers nothing: the program does not connect, and says why.
    try {
        a.passwordEstadisticas = gFunciones().Descifra(a.passwordEstadisticas);
        a.passwordBase = gFunciones().Descifra(a.passwordBase);
    } catch (const platform::VbError& e) {
        platform::MsgBox(QStringLiteral("No se pudo iniciar el programa:") + QStringLiteral("\r\n") +
                             e.description(),
                         platform::mb::Critical, QStringLiteral("Atencion!"));
        platform::ExitHook::exitProgram(1);
        return;
    }

    ModQuorinCore::Ajustes& w = a.quorinCore;
    w.hostCentral = pi::Lee(ini, pi::clave("QuorinCore", "HostCentral"), w.hostCentral).trimmed();
    w.telefonoSoporte = pi::Lee(ini, pi::clave("QuorinCore", "TelefonoSoporte"), w.telefonoSoporte).trimmed();
    const QString hosts = pi::Lee(ini, pi::clave("QuorinCore", "HostsPermitidos"));
    if (!hosts.trimmed().isEmpty()) {
        w.hostsPermitidos.clear();
        for (const QString& h : hosts.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!h.trimmed().isEmpty()) w.hostsPermitidos << h.trimmed();
    }
    const QString http = pi::Lee(ini, pi::clave("QuorinCore", "PermitirHttp")).trimmed();
    if (!http.isEmpty())
        w.permitirHttp =
            http.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0 || http == QLatin1String("1");
    w.comandoNavegador = pi::Lee(ini, pi::clave("QuorinCore", "ComandoNavegador"), w.comandoNavegador).trimmed();
}

void InstalaAjustesInicio() {
    const AjustesInicio& a = ajustesInicio();
    db::session::gUsuarioBasePorDefecto = a.usuarioBase;
    db::session::gPasswordBasePorDefecto = a.passwordBase;
    ModQuorinCore::ajustes() = a.quorinCore;
}

} // namespace ModGlobal
