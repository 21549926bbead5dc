#pragma once
// Saving a view as a whole: its name rules, the statements of its server view and the General
// view of a process.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace datagrid::filtros {

// "VTP_" + process + "_" + view, blanks removed.
QString NombreVistaServidor(const QString& vista, const QString& proceso);
// A view name the rows and the server view can carry: no ' [ ] ; or control character, not a
// favourite key ("FAV_"), and a server name of at most 128 characters.
bool NombreVistaValido(const QString& vista, const QString& proceso);
// The two statements that make or replace the server view `nombre` with `cuerpo` (any
// top-level ORDER BY of the body left out).
QStringList SentenciasVistaServidor(const QString& nombre, const QString& cuerpo);
QString SentenciaBorrarVistaServidor(const QString& nombre);
// Removes the process's favourite marks (before writing the new one).
QString SentenciaBorrarFavoritos(const QString& tabla, const QString& proceso);
// The General view text: source, one "@C" per column, an empty line, the change note and an
// empty comment as the last line without CR LF.
QString TextoVistaGeneral(const QString& tabla, const QStringList& columnas, const QDateTime& momento,
                          const QString& usuario);
// The select list of "SELECT TOP n <list> FROM ...", by tokens; empty when the query has another shape.
QStringList ColumnasDeConsulta(const QString& consulta);
// The query without the token TOP followed by the whole number n (also "TOP (n)").
QString QuitarTop(const QString& consulta, long n);

} // namespace datagrid::filtros
