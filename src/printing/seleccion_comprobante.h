#pragma once
// Which rows a voucher's report reads, which report file prints it and its sort field, by
// voucher type: the print vocabulary of every kind of voucher of the suite.
#include "printing/reporte_comprobante.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace printing {

// A value between apostrophes for a selection formula; inner apostrophes doubled.
QString LiteralFormula(const QString& valor);

struct DatosSeleccion {
    QString tc;
    QString idComprobante;
    QString idComplemento;
    QString letra;
    QString destinoTexto; // configured destination of the type
    bool seleccionDada = false;
    bool stock = false;
};

// Report name, user key, copy files, identifier -> report file (ModGlobal::NombreReporte).
using BuscaReporte = std::function<QString(const QString& nombre, const QString& usuario, ListaCopias& copias,
                                           const QString& id)>;

// Extends or replaces the selection, sets the report name (starting as the asked-for name), the
// copy files and element 0 of the sort fields; "PEC" also sets the destination.
void SeleccionPorTipo(const DatosSeleccion& d, QString& nombre, ListaCopias& copias, QStringList& camposOrden,
                      QString& formulaSeleccion, int16_t& destino, const BuscaReporte& busca);

} // namespace printing
