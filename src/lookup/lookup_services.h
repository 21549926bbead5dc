#pragma once
// What the lookups use of the start-up and configuration code, kept here so the library needs
// nothing of the application's: configuration reads, the values loaded once at start-up, the
// central error treatment, and reading the query-mask file.
#include "platform/errors.h"

#include <QString>
#include <functional>
#include <optional>

namespace lookup {

// The program's one configuration reader (db::contexto::Cfg, the configuration store once
// start-up installs it), with "" for a missing key or without a connection. The setter installs
// that one reader (tests put a fake there).
using LectorConfiguracion = std::function<QString(const QString& clave, const QString& grupo)>;
void setLectorConfiguracion(LectorConfiguracion lector);
QString Cfg(const QString& clave, const QString& grupo = QStringLiteral("DATOS"));
// "SI" without regard to case.
bool CfgSi(const QString& clave);

// Values that start-up reads once (TituloClientes, TituloProveedores, MostrarStockenConsultas,
// EXIGECLAVECONSULTALIKEARTICULOS).
struct ValoresInicio {
    QString tituloClientes;
    QString tituloProveedores;
    bool mostrarStock = false;
    bool exigeClaveArticulos = false;
};
ValoresInicio& valoresInicio();
// Reads the four values through Cfg (start-up calls it after connecting).
void cargarValoresInicio();

// The central error treatment: returns 4 (Retry), 5 (Ignore) or another answer.
using TratamientoErrores = std::function<int(const platform::VbError& error, const QString& rutina)>;
void setTratamientoErrores(TratamientoErrores tratamiento);
int trataError(const platform::VbError& error, const QString& rutina);

// Row limit of the lookups: "TopConsArt" read as a number, 0 gives 1000, halves to even.
int limiteFilas();

// One record of the query-mask file, fields cleaned (codes 0 and 255 removed, trimmed).
struct MascaraConsulta {
    QString titulo;
    QString tabla;
    QString campos; // raw "|A|B|" text, fill blanks removed
    QString filtro;
};
// The first record whose Tabla equals the name (trimmed, any case); nullopt when the file is
// missing or holds none. A record whose columns are not names, or whose filter is not one
// condition, is refused with error 5.
std::optional<MascaraConsulta> buscaMascara(const QString& ruta, const QString& tabla);
// A plain file is there to be read. A name that holds anything else (a pipe, a device, a folder, a
// link that leads nowhere) is named once, with the remedy, and counts as no file.
bool existeArchivo(const QString& ruta);
// The name holds something that existeArchivo refused (and has told): its own messages, which
// would blame the file's content, are not added.
bool archivoRehusado(const QString& ruta);
// The setting's path without the quotes it may be written with.
QString sinComillas(const QString& ruta);
// A plain file of no bytes (not a link to one): a mask file that holds no mask.
bool archivoComunVacio(const QString& ruta);

// "|A|B|" as "A,B": bars to commas, trimmed, one leading and one trailing comma removed.
QString listaCampos(const QString& campos);

} // namespace lookup
