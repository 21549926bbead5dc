#pragma once
// The consultation builders: the LIKE search over one view, the stock article query and the
// query of the data grid's general view.
#include <QString>
#include <cstdint>

namespace ModGlobal {

// Lets the user pick one row of the view whose search column holds the typed text; Valor
// receives the chosen row's value, trimmed ("" when cancelled). The typed text reaches SQL
// only as a quoted literal.
void SubConsultaLike(const QString& Vista, QString& Texto, QString& Valor, int16_t Opcion, bool PorCodigo,
                     const QString& Where, QString& ValorAux1, QString& ValorAux2, QString& ValorAux3);
void SubConsultaLike(const QString& Vista, QString& Texto, QString& Valor, int16_t Opcion = 0,
                     bool PorCodigo = false, const QString& Where = {});

// Column list ("A,B") and search column of a view from its query mask; "*" when none.
void ObtieneCamposMascara(const QString& Vista, QString& Campos, QString& CampoBusqueda);

QString ArmaConsultaArticuloStock(int32_t Top, const QString& Campos, const QString& Join,
                                  const QString& CampoBusqueda, const QString& Texto, const QString& Where,
                                  bool UsaLike);
bool UsaStockPorDeposito(const QString& Vista, const QString& Campos);
QString CamposArticuloStock(const QString& Campos);
QString FiltroSinDeposito(const QString& Condicion);
QString FiltroDeposito(const QString& Condicion);
QString AliasArticulo(const QString& Texto);
QString DuplicaComillas(const QString& Texto);
QString OpcionesSetNoExpand();

// The "General" view query of the client and supplier sheets. Vista and Orden may come back
// changed (the mask's spelling of the view; the default order column).
QString ArmarConsultaVistaGeneral(QString& Vista, QString& Orden);

} // namespace ModGlobal
