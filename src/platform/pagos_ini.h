#pragma once
// The program's own settings file, "pagos.ini" in the data folder: every section and key it reads
// or writes there. Readers name their keys through `clave`, which refuses at compile time a key
// that is not in the list, so the list the start-up checks the file against is the readers' own.
// (The suite's shared INI, "[Inicio] ArchivoIni", is another file and is not listed here.)
#include <QString>
#include <QStringList>

#include <string_view>

namespace platform {
class IniFile;
}

namespace platform::pagosini {

struct Clave {
    std::string_view seccion;
    // A name ending in "#" stands for that name followed by a number: "COM#" is COM1, COM2...
    std::string_view nombre;
};

inline constexpr Clave kClaves[] = {
    // Start-up settings the old program had built in.
    {"Inicio", "UsuarioSupervisor"},
    {"Inicio", "BaseEstadisticas"},
    {"Inicio", "UsuarioEstadisticas"},
    {"Inicio", "PasswordEstadisticas"},
    {"Inicio", "ArchivoIni"},
    {"Inicio", "IniUsuarioPorDefecto"},
    {"Inicio", "IniPasswordPorDefecto"},
    {"Inicio", "ProgramaRegistro"},
    {"Inicio", "DireccionWeb"},
    {"Inicio", "ComandoEdge"},
    {"Inicio", "DriverSqlServer"},
    {"Inicio", "DriverOracle"},
    {"Inicio", "UsuarioBase"},
    {"Inicio", "PasswordBase"},
    // The web-module launcher.
    {"QuorinCore", "HostCentral"},
    {"QuorinCore", "TelefonoSoporte"},
    {"QuorinCore", "HostsPermitidos"},
    {"QuorinCore", "PermitirHttp"},
    {"QuorinCore", "ComandoNavegador"},
    // Mail: copied from the shipped config/correo.ini on first use, then read here.
    {"Correo", "ServidorGmail"},
    {"Correo", "ServidorHotmail"},
    {"Correo", "ArchivoCA"},
    {"Correo", "ProgramaExterno"},
    {"Correo", "ServidorWhatsApp"},
    {"Correo", "ServidorPresupuestos"},
    {"Correo", "PuertosSSL"},
    {"Correo", "PermitirSinCifrado"},
    {"Correo", "EsperaProgramaMs"},
    {"Correo", "EsperaServidorSeg"},
    {"CorreoPredeterminado", "Direccion"},
    {"CorreoPredeterminado", "Servidor"},
    {"CorreoPredeterminado", "Puerto"},
    {"CorreoPredeterminado", "Password"},
    {"CorreoPredeterminado", "DireccionAlternativa"},
    // The document server of the sending form (written by that form).
    {"ServidorDocumentos", "Servidor"},
    {"ServidorDocumentos", "Puerto"},
    {"ServidorDocumentos", "Usuario"},
    {"ServidorDocumentos", "Password"},
    {"ServidorDocumentos", "DireccionPublica"},
    {"FTP", "ServidorAlternativo"},
    {"FTP", "ArchivoCA"},
    {"Grilla", "TrazaSQL"},
    {"Programas", "HerramientaColumnas"},
    {"Mapas", "Programa"},
    {"Comanderas", "COM#"},
    {"QR", "Direccion"},
    {"Scripts", "ClaveAdministrador"},
};

// The listed key; a key missing from the list stops the build.
consteval Clave clave(std::string_view seccion, std::string_view nombre) {
    for (const Clave& c : kClaves)
        if (c.seccion == seccion && c.nombre == nombre) return c;
    throw "clave de pagos.ini fuera de la lista";
}

QString Seccion(const Clave& c);
QString Nombre(const Clave& c);
// The name of a numbered key ("COM#" with 3: "COM3").
QString Nombre(const Clave& c, int numero);

// The file's name, "pagos.ini"; it lies in the data folder alone (never looked for beside the program).
QString NombreArchivo();
// The file, found in any letter case in the data folder.
QString Ruta();
// The key's value in the file; `defecto` when the file, section or key is missing.
QString Lee(const Clave& c, const QString& defecto = {});
// The same from a file already open (the start-up's and the mail's, read key after key).
QString Lee(const IniFile& ini, const Clave& c, const QString& defecto = {});

// Whether the program reads `nombre` in `seccion` (both in any letter case), and whether it
// reads that section at all.
bool EsConocida(const QString& seccion, const QString& nombre);
bool EsSeccionConocida(const QString& seccion);
// The keys of `ruta` the program does not know, in sections it reads: "[Inicio] UsuarioSupervsor".
QStringList ClavesDesconocidas(const QString& ruta);

} // namespace platform::pagosini
