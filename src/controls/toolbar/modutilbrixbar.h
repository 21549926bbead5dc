#pragma once
// Colour style and caption font of the command toolbar, taken from the workstation INI file,
// the environment and the command line. Nothing is cached: every call reads them again.
#include <QString>
#include <functional>

namespace ModUtilBrixBar {

// The workstation INI file; a bare name lies in the data folder.
inline constexpr const char* kIniFile = "vk712ds.ini";

QString ConSeparadorFinal(const QString& path);
QString UsuarioActual();
QString BaseActual();
// The value of a key in the program's parameter text (the command line joined by blanks).
QString ValorParametro(const QString& key);
// The same, on a given parameter text.
QString ValorParametroEn(const QString& commandLine, const QString& key);
QString RutaIni(const QString& file);
QString LeerIni(const QString& file, const QString& section, const QString& key, const QString& defaultValue);
// The section's "Styles" value 0..99, or -1.
int ValorEstiloSeccion(const QString& file, const QString& section);
QString BuscarSeccionStyles(const QString& file);
QString BuscarSeccionEstilo(const QString& file, const QString& user, const QString& database);
// Style number 1..5.
int ResolverEstilo(const QString& user, const QString& database);
int MapearEstilo(int value);
// The caption font of the current user and database.
QString FuenteTitulos();

// The workstation's own style key ("" when it cannot be read); tests replace it.
using WorkstationStyleReader = std::function<QString()>;
void setWorkstationStyleReaderForTests(WorkstationStyleReader reader);
// Replaces the command line that ValorParametro reads; an empty optional restores it.
void setCommandLineForTests(const QString* commandLine);

} // namespace ModUtilBrixBar
