/*
 * Keeps the session globals and passes configuration reads to one replaceable reader.
 */
#include "app/login_context.h"

namespace ModGlobal {

QString gCantidadDecimales;
QString gUsuarioSistema;
QString gPasswordSistema;

namespace {
LectorConfiguracion& lectorActual() {
    // Built on first use, so it is ready even during static initialization.
    static LectorConfiguracion lector;
    return lector;
}
} // namespace

void EstableceLectorConfiguracion(LectorConfiguracion lector) {
    lectorActual() = std::move(lector);
}

QString LeeConfiguracion(const QString& clave, const QString& grupo) {
    const auto& lector = lectorActual();
    // Calling an empty std::function would throw.
    return lector ? lector(clave, grupo) : QStringLiteral(" ");
}

} // namespace ModGlobal
