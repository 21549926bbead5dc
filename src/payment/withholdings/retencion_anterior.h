#pragma once
// The supplier's earlier bases and withholdings of the payment's month, per tax and code.
#include "payment/withholdings/estado_retenciones.h"

namespace retenciones {

// The header fields of the four codes, in the order of the taxes.
const std::array<const char*, kImpuestos>& CamposCodigo();

// For a withholding agent: copies the four codes into the form's state and reads, per tax with
// a code that accumulates, the month's sums of the vouchers of the supplier's CUIT (finished
// orders, payments and proforma payments; not annulled; TCORIGEN not '0'), from the first of the
// month (or the day the supplier's exemption ended, in that month) to its end. Nothing is read
// for a blank CUIT.
void CalculaRetencionAnterior(FormularioPago& f);

// Whether the figures kept were read for the supplier, CUIT, month and codes the form has now.
bool FigurasVigentes(FormularioPago& f);

} // namespace retenciones
