#pragma once
// Reads of the order that the computation keeps: a withholding code with its scale, and the
// supplier's exemption date.
#include "payment/withholdings/estado_retenciones.h"

#include <QDate>

namespace retenciones {

// The code's row and scale (the code trimmed, in the 4-character form of lookup codes); nullopt
// when the code does not exist or is blank.
const std::optional<CodigoRetencion>& LeeCodigo(EstadoRetenciones& estado, const QString& codigo);

// FHVTOEXENTO of the supplier's additional data; nullopt when there is no row or no date. A
// value that is not a date raises error 13.
std::optional<QDate> VencimientoExencion(EstadoRetenciones& estado, const QString& cuenta);

} // namespace retenciones
