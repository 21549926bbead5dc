#include "core/ajustes_inicio.h"

#include "db/engine/connection_text.h"
#include "db/session.h"
#include "ext/ext_funciones.h"
#include "ext/ext_ini.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/ini.h"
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
// file past the limit) is named to the user once; its keys then read as their defaults.
bool esTextoLegible(const QString& ruta) {
    if (!platform::files::existeNombre(ruta)) return true;
    bool ok = false;
    QString motivo;
    platform::readCp1252Lines(ruta, &ok, &motivo);
    if (ok) return true;
    platform::MsgBox(motivo + QStringLiteral("\r\nSe usan los valores por defecto."), platform::mb::Critical,
                     QStringLiteral("Atencion!"));
    return false;
}

} // namespace

void CargaAjustesInicio() {
    const QString ruta =
        platform::paths::findCaseInsensitive(platform::paths::dataFile(QStringLiteral("pagos.ini")));
    if (!platform::files::existeNombre(ruta) || !esTextoLegible(ruta)) return;
    platform::IniFile ini(ruta);
    AjustesInicio& a = ajustesInicio();
    const QString s = QStringLiteral("Inicio");
    auto lee = [&](const char* clave, QString& valor) {
        valor = ini.read(s, QString::fromLatin1(clave), valor);
    };
    lee("UsuarioSupervisor", a.usuarioSupervisor);
    lee("BaseEstadisticas", a.baseEstadisticas);
    lee("UsuarioEstadisticas", a.usuarioEstadisticas);
    lee("PasswordEstadisticas", a.passwordEstadisticas);
    lee("ArchivoIni", a.archivoIni);
    if (!esTextoLegible(ExtIni::RutaLectura(a.archivoIni))) a.archivoIni = AjustesInicio{}.archivoIni;
    lee("IniUsuarioPorDefecto", a.iniUsuarioPorDefecto);
    lee("IniPasswordPorDefecto", a.iniPasswordPorDefecto);
    lee("ProgramaRegistro", a.programaRegistro);
    lee("DireccionWeb", a.direccionWeb);
    lee("ComandoEdge", a.comandoEdge);
    // ODBC drivers for SQL Server and Oracle; empty keeps the engine's default.
    const QString driverSql = ini.read(s, QStringLiteral("DriverSqlServer"));
    if (!driverSql.isEmpty()) db::setSqlServerOdbcDriver(driverSql);
    const QString driverOracle = ini.read(s, QStringLiteral("DriverOracle"));
    if (!driverOracle.isEmpty()) db::setOracleOdbcDriver(driverOracle);
    lee("UsuarioBase", a.usuarioBase);
    lee("PasswordBase", a.passwordBase);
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

    const QString q = QStringLiteral("QuorinCore");
    ModQuorinCore::Ajustes& w = a.quorinCore;
    w.hostCentral = ini.read(q, QStringLiteral("HostCentral"), w.hostCentral).trimmed();
    w.telefonoSoporte = ini.read(q, QStringLiteral("TelefonoSoporte"), w.telefonoSoporte).trimmed();
    const QString hosts = ini.read(q, QStringLiteral("HostsPermitidos"));
    if (!hosts.trimmed().isEmpty()) {
        w.hostsPermitidos.clear();
        for (const QString& h : hosts.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!h.trimmed().isEmpty()) w.hostsPermitidos << h.trimmed();
    }
    const QString http = ini.read(q, QStringLiteral("PermitirHttp")).trimmed();
    if (!http.isEmpty())
        w.permitirHttp =
            http.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0 || http == QLatin1String("1");
    w.comandoNavegador = ini.read(q, QStringLiteral("ComandoNavegador"), w.comandoNavegador).trimmed();
}

void InstalaAjustesInicio() {
    const AjustesInicio& a = ajustesInicio();
    db::session::gUsuarioBasePorDefecto = a.usuarioBase;
    db::session::gPasswordBasePorDefecto = a.passwordBase;
    ModQuorinCore::ajustes() = a.quorinCore;
}

} // namespace ModGlobal
