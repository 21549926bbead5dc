#pragma once
// The totals of the order: debits, taxable base and non-taxed share of the documents grid, means
// and applied credits of the means grid, the header Total, the withholdings (for an agent), the
// totals boxes and the difference still to pay or the advance generated.
#include "payment/modelo/formulario_pago.h"

#include "platform/currency.h"

namespace retenciones {

// One pass; returns the means total. Errors ask under "ObtieneTotales": Retry repeats the
// step, Ignore goes on with the next, any other answer leaves with the means summed so far. A
// pass that starts while another runs (events during a wait) returns at once.
platform::Currency ObtieneTotales(FormularioPago& f);

// One unit of the configured decimals (0,01 with two).
platform::Currency UnidadMostrada();
// Paid beyond the debits by less than one shown unit: no advance is made of it, by the totals,
// the withholdings' base and the save alike.
bool SobraMenosDeUnaUnidad(platform::Currency diferencia);

} // namespace retenciones
