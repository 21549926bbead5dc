#include "core/login_context.h"

#include "db/dbdll.h"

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

DB_Dll& gDBEstadisticas() {
    static DB_Dll estadisticas;
    return estadisticas;
}

namespace {
LectorConfiguracion& lectorActual() {
    static LectorConfiguracion lector;
    return lector;
}
} // namespace

void EstableceLectorConfiguracion(LectorConfiguracion lector) {
    lectorActual() = std::move(lector);
}

QString LeeConfiguracion(const QString& clave, const QString& grupo) {
    const auto& lector = lectorActual();
    return lector ? lector(clave, grupo) : QStringLiteral(" ");
}

} // namespace ModGlobal
