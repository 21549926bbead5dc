#pragma once
// Reading a typed query by its tokens (strings, quoted names and comments never count): the
// screen of the advanced query, the join of criteria and order to it, and the check query.
#include <QString>

namespace datagrid::filtros {

// True when the query holds a word that could change data or reach outside the query.
bool ConsultaProhibida(const QString& consulta);

// `condiciones` (a WHERE without its keyword) and `orderBy` (" ORDER BY ..." or "") joined to
// the query: "(own) AND (condiciones)" in its top-level WHERE, else a new WHERE before its
// top-level GROUP BY, HAVING or ORDER BY; a non-empty `orderBy` replaces its own ORDER BY.
QString UnirConsulta(const QString& consulta, const QString& condiciones, const QString& orderBy);

// The query without its top-level ORDER BY (and trailing semicolons).
QString QuitarOrderBy(const QString& consulta);

// "SELECT TOP 0 * FROM (Q) AS _BxChk" with a leading WITH list kept in front and Q's
// top-level ORDER BY left out.
QString ConsultaDeControl(const QString& consulta);

// True when the text is one statement whose parentheses pair up (trailing semicolons allowed).
bool ConsultaUnica(const QString& consulta);

// The conditions of an ObtieneWhere text: without the leading "where" and trimmed.
QString SinPalabraWhere(const QString& where);

} // namespace datagrid::filtros
