#include "core/ajustes_inicio.h"

#include "db/engine/connection_text.h"
#include "ext/ext_funciones.h"
#include "platform/ini.h"
#include "platform/paths.h"

#include <QFileInfo>

namespace ModGlobal {

AjustesInicio& ajustesInicio() {
    static AjustesInicio ajustes;
    return ajustes;
}

void CargaAjustesInicio() {
    const QString ruta =
        platform::paths::findCaseInsensitive(platform::paths::dataFile(QStringLiteral("pagos.ini")));
    if (!QFileInfo::exists(ruta)) return;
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
    // Stored passwords are enciphered; a plain one is read as it stands.
    a.passwordEstadisticas = gFunciones().Descifra(a.passwordEstadisticas);
}

} // namespace ModGlobal
