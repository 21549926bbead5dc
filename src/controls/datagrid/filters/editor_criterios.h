#pragma once
// What the filter dialog's editors compute without a window: the operator entries and their
// symbols, the values shown and stored, the relative-period tokens, the distinct-values query
// and the command line of the column-configuration tool.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace datagrid::filtros {

struct EntradaOperador {
    QString etiqueta;
    QString simbolo;
};
// The seven base operators, then "En periodo relativo" for a date field.
std::vector<EntradaOperador> OperadoresPara(bool campoFecha);
// The symbol of an entry text written as label, blanks, "| " and symbol; without "| " the whole
// text, trimmed.
QString SimboloDeTexto(const QString& texto);

bool EsOperadorRelativo(const QString& operador);
// A blank value shows "Todos" unless the operator is RELATIVO; otherwise the value trimmed.
QString ValorParaMostrar(const QString& valor, const QString& operador);
// "Todos" (any case) is never stored: it becomes a blank unless the operator is RELATIVO.
QString ValorParaGuardar(const QString& valor, const QString& operador);

// The relative-period tokens in the order they are offered.
QStringList TokensRelativos();

// First entry equal to `texto`, ignoring case, untrimmed; -1 when none.
int IndiceEnLista(const QStringList& lista, const QString& texto);

// The word the column tool takes for the General view of `tabla`; empty when the source is not
// one of the five main tables.
QString PalabraHerramientaColumnas(const QString& tabla);
// The tool's parameter text: the database login of the suite (the database's name as user and
// password, as the database object signs in), the word, the grid's marker, the database object's
// login user and cash box 1. The clerk's own password goes in it nowhere.
QString ParametrosHerramientaColumnas(const QString& servidor, const QString& base, const QString& usuarioBase,
                                      const QString& palabra);

// "Select Distinct <expresion> from <tabla>"; the table name is checked (throws ErrorVista).
QString SentenciaValoresDistintos(const QString& expresion, const QString& tabla);
// A distinct value as the list shows it ("0"/"1" for a boolean column); empty to skip it.
QString TextoValorDistinto(const QVariant& valor, bool booleano);

} // namespace datagrid::filtros
