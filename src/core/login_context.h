#pragma once
// The login context of ModGlobal: filled at start-up, read everywhere.
#include <QString>
#include <cstdint>
#include <functional>

namespace ModGlobal {

// Configured number of decimals of amounts (configuration key "CantidadDecimales").
extern QString gCantidadDecimales;
// The current user's name and password (the password never leaves memory).
extern QString gUsuarioSistema;
extern QString gPasswordSistema;

// The program's one configuration reader (db::contexto::Cfg): the configuration store once
// start-up installs it. A missing key reads as one blank " ".
using LectorConfiguracion = std::function<QString(const QString& clave, const QString& grupo)>;
void EstableceLectorConfiguracion(LectorConfiguracion lector);
QString LeeConfiguracion(const QString& clave, const QString& grupo = QStringLiteral("DATOS"));

// Cash box of this session ("1" unless the parameter text names another).
extern QString gCaja;
// The user's business unit, in its four-character stored form ("   1" when the user has none).
extern QString gUNegocio;
// Text and back colour of entry boxes (red + 256 green + 65536 blue).
extern long gCLetra;
extern long gCFondo;

// Filled by start-up from the parameter text and the workstation.
extern QString gParametroAdicional;
extern QString gMenu;
// Computer and user in capitals joined by "|", at most 50 characters.
extern QString gPuestoTrabajo;
// Connection text of the report engine (holds the login password: never logged or shown).
extern QString gConexionReporte;
// INI key "FlatToolbars" of the workstation.
extern double gFlatToolbars;
// Command time-out of the main connection in seconds.
extern int16_t gTimeOut;

} // namespace ModGlobal

class DB_Dll;

namespace ModGlobal {

// The statistics database, a second database object beside gDB().
DB_Dll& gDBEstadisticas();

} // namespace ModGlobal
