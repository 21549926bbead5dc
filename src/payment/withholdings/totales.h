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
// Paid beyond the debits by less than one shown unit: such an excess never makes the means the
// withholdings' base, whether cash takes it or it is an advance.
bool SobraMenosDeUnaUnidad(platform::Currency diferencia);
// Paid beyond the debits by `diferencia`: the means line whose amount takes an excess under one
// shown unit, the last peso cash line (EF, currency 1) whose amount passes it. 0 when there is no
// such excess or no such line: then all of the difference is an advance, shown, asked and saved.
// A cheque, a transfer or a card keeps the figure written on it. The totals and the save both
// decide by it.
int FilaQueTomaElSobrante(FormularioPago& f, platform::Currency diferencia);

} // namespace retenciones
