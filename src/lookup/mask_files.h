#pragma once
// The query-mask file (fixed 1202-byte records, Windows-1252) and the column-width file of the
// lookups, both in the data folder.
#include <QString>

namespace lookup {

inline constexpr int kLargoRegistroMascara = 1202;

// Path of "consultas.bxw" and "CONSULTASLEN.BXW" in the data folder.
QString rutaMascaras();
QString rutaAnchos();

// One record: Titulo 100, Tabla 100, Campos 500, Filtro 500, CR LF.
QByteArray registroMascara(const QString& titulo, const QString& tabla, const QString& campos,
                           const QString& filtro);
// Appends one record behind the last whole record (an incomplete tail is overwritten).
// Throws platform::VbError when the file cannot be written.
void agregaMascara(const QString& ruta, const QString& titulo, const QString& tabla, const QString& campos,
                   const QString& filtro);

} // namespace lookup

namespace ModGlobal {

// Writes the eleven default masks to the file the lookups were given (gConsultas()), or to
// `ruta` when one is passed. Errors reach the caller.
void CrearMascarasConsultas(const QString& ruta = {});
// The masks and widths of the two livestock views; any other name changes nothing.
void CrearMascarasTropa(const QString& vista);
// Replaces the key's line of the column-width file (keys compared ignoring case). The new file
// is renamed into place before the old one goes, so a failure never loses the widths.
void GrabarAnchosConsulta(const QString& clave, const QString& anchos);

} // namespace ModGlobal
