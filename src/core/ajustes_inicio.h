#pragma once
// Workstation settings of start-up that the old program had built in.
#include "core/modquorincore.h"

#include <QString>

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
    // Database login after the login form ("UsuarioBase", "PasswordBase"); empty keeps the
    // suite's rule (the database name). The password may be stored enciphered.
    QString usuarioBase;
    QString passwordBase;
    // The web-module launcher (section "QuorinCore": HostCentral, TelefonoSoporte,
    // HostsPermitidos separated by commas, PermitirHttp SI/NO, ComandoNavegador).
    ModQuorinCore::Ajustes quorinCore;
};
AjustesInicio& ajustesInicio();
// Reads the settings file over the defaults (missing keys keep them).
void CargaAjustesInicio();
// Hands the settings to the layers that use them (the database login, the web-module launcher).
void InstalaAjustesInicio();

// Environment variable that hands the session password to a program of the suite, so it never
// stands on a command line.
inline constexpr const char* kVariableClave = "PAGOS_CLAVE_SESION";

} // namespace ModGlobal
