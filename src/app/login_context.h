#pragma once
// The login context of ModGlobal: filled at start-up, read everywhere.
#include <QString>
#include <functional>

namespace ModGlobal {

// Configured number of decimals of amounts (configuration key "CantidadDecimales").
extern QString gCantidadDecimales;
// The current user's name and password (the password never leaves memory).
extern QString gUsuarioSistema;
extern QString gPasswordSistema;

// Reading a configuration value until the configuration store is wired in: a missing key
// reads as one blank " ", as the store answers.
using LectorConfiguracion = std::function<QString(const QString& clave, const QString& grupo)>;
void EstableceLectorConfiguracion(LectorConfiguracion lector);
QString LeeConfiguracion(const QString& clave, const QString& grupo = QStringLiteral("DATOS"));

} // namespace ModGlobal
