#pragma once
// Start-up: the parameter text, the workstation identity, the main and statistics connections,
// the lookups' mask file, the preload, the user check and the entry record.
#include <QString>
#include <functional>
#include <optional>

namespace ModGlobal {

// What used to be built in, now settings with the same defaults ("pagos.ini", section "Inicio",
// in the data folder).
struct AjustesInicio {
    QString usuarioSupervisor = QStringLiteral("VJVLOLWNVQ IJBNNWGW AQ");
    QString baseEstadisticas = QStringLiteral("XO_IHGFDYONLBKO");
    QString usuarioEstadisticas = QStringLiteral("XO_IHGFDYONLBKO");
    QString passwordEstadisticas = QStringLiteral("XO_IHGFDYONLBKO");
    QString archivoIni = QStringLiteral("Vk712ds.INI");
    QString iniUsuarioPorDefecto = QStringLiteral("BrixWare");
    QString iniPasswordPorDefecto = QStringLiteral("pumarex");
    // Companion program started after a connection is registered (skipped when absent).
    QString programaRegistro = QStringLiteral("ODBC.exe");
    // The maker's web address of the login form.
    QString direccionWeb = QStringLiteral("https://www.quorinbrix.com.ar");
    // Microsoft Edge by name, when it is on the PATH.
    QString comandoEdge = QStringLiteral("microsoft-edge");
};
AjustesInicio& ajustesInicio();
// Reads the settings file over the defaults (missing keys keep them).
void CargaAjustesInicio();

// Environment variable that hands the session password to a program of the suite, so it never
// stands on a command line.
inline constexpr const char* kVariableClave = "PAGOS_CLAVE_SESION";

// One key of the parameter text.
struct ValorParametro {
    bool encontrada = false;
    std::optional<QString> valor; // nullopt: found, but no ";" ends the value
};
ValorParametro LeeParametro(const QString& texto, const QString& clave);

// The parameter text read whole (the values of the keys as start-up keeps them).
struct ParametrosSesion {
    QString parametroAdicional, menu, server, dbName, usuario;
    QString usuarioLogeado;          // with its fall-back to "@Usuario"
    std::optional<QString> password; // nullopt: the session password keeps its value
    QString caja;
};
// `anterior` holds the values a key without ";" keeps (empty at the first call).
ParametrosSesion LeeParametrosSesion(const QString& texto, const ParametrosSesion& anterior = {});

// Host part of a server text: after the first "/", cut before the first ":".
QString ObtieneIP(const QString& servidor);
// Computer and user in capitals joined by "|"; `completa` keeps more than 50 characters.
QString IdentidadPuesto(bool completa);

// The process's parameter text (its arguments joined with blanks); main sets it.
void EstableceLineaComando(const QString& texto);
QString LineaComando();
// Program folder with a trailing separator.
QString CarpetaProgramaConBarra();

// The start-up routine. Every caller passes false, "", "" and 3. Ends the program through the
// exit hook when no connection opens, on Cancel and after three failed logins.
void VerificaConexion(bool UltimoValor, QString& Parametros, QString& ConnString, long CursorLocation);
// Opens the statistics database and sets gTimeOut (45 when it cannot be read).
void VerificaConexionBX();

// Wires the pieces that wait for the database object: the login form as the database object's
// connection question, the theme's sources, the web-module launcher's credentials and SQL.
void ConectaServiciosInicio();
// Copies the login context into the database layer's copy of it.
void SincronizaSesion();

// Tests: forget that the entry row of this process was written.
void ReiniciaRegistroIngreso();

} // namespace ModGlobal
