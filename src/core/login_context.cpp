/*
 * Defines the session-wide values with their starting defaults and passes configuration reads
 * straight to the database layer, so a reader installed through here serves both.
 */
#include "core/login_context.h"

#include "db/dbdll.h"
#include "db/statements.h"

namespace ModGlobal {

QString gCantidadDecimales;
QString gUsuarioSistema;
QString gPasswordSistema;
QString gCaja;
QString gUNegocio;
long gCLetra = 0;
long gCFondo = 0xFFFFFF;
QString gParametroAdicional;
QString gMenu;
QString gPuestoTrabajo;
QString gConexionReporte;
double gFlatToolbars = 1;
int16_t gTimeOut = 45;

// Built on the first call, not at program start; later calls return the same object.
DB_Dll& gDBEstadisticas() {
    static DB_Dll estadisticas;
    return estadisticas;
}

// The program's one configuration reader lives in the database layer.
void EstableceLectorConfiguracion(LectorConfiguracion lector) {
    db::contexto::setLectorCfg(std::move(lector));
}

QString LeeConfiguracion(const QString& clave, const QString& grupo) {
    return db::contexto::Cfg(clave, grupo);
}

} // namespace ModGlobal
