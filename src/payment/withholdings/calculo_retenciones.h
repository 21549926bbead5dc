#pragma once
// The four withholdings of the order (Ganancias, IIBB, IVA, SUSS): the order's base after the
// applied credits without their VAT, then per tax the month's earlier base, the code's minimum,
// rate and scale, the month's earlier withholdings and the minimum withholding. Writes the boxes,
// the Ganancias breakdown and the colours; keeps the result in the form's state.
#include "payment/withholdings/alicuotas.h"
#include "payment/withholdings/estado_retenciones.h"

#include <functional>

namespace retenciones {

// The scale's part for a taxable amount: every row whose band holds it adds its Importe and its
// Porcentaje of the excess; at a bound shared by two rows only the row starting there counts; an
// amount between one row's Hasta and the next row's Desde takes the lower row; an amount below
// or above every row adds nothing. Rounded once to the configured decimals.
platform::Currency AplicaEscala(const std::vector<FilaEscala>& escala, platform::Currency imponible);

// One tax from its base: minimum, rate (asked of `alicuota` only when the base reaches the
// minimum or the tax has earlier withholdings), R with the scale, and W: R less the earlier
// withholdings, 0 below the minimum withholding. R, its scale part and W are each rounded once
// from the exact figure to the configured decimals.
CalculoImpuesto CalculaImpuesto(platform::Currency base, platform::Currency anteriores,
                                const std::optional<CodigoRetencion>& codigo,
                                const std::function<std::optional<Alicuota>()>& alicuota);

// The pass over the form (only called for a withholding agent). With ChkManual ticked the typed
// amounts stand and nothing is written on the form, but the figures are worked out as for a
// computed order (each tax's base after the credits is what the save stores). A padron out of date
// for the payment leaves the IIBB box empty; the other taxes are computed and coloured.
void CalculaRetenciones(FormularioPago& f);

// The result of the last pass of the form.
const ResultadoRetenciones& UltimoCalculo(FormularioPago& f);

// The caption of a breakdown row (0..7), as written beside its amount.
QString TituloDetalle(int fila);

} // namespace retenciones
