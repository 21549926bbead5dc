#pragma once
// The five boxes that settle the debits besides the means (discount and the four withholdings):
// the manual switch, their keys and leaving them. The form calls these from the boxes' events.
#include "payment/modelo/formulario_pago.h"

#include <QString>

namespace retenciones {

// At the form's load: ChkManual only for an administrator; TxtTot_RetGan when the company
// withholds Ganancias, the other three when it withholds any tax.
void HabilitaTotalesRetencion(FormularioPago& f, bool esAdministrador, bool agenteGanancias);

// The withholding-code field of a withholding box; empty for the discount.
QString CampoCodigoDe(TotalPago caja);
// The control that takes the focus on Enter: "TxtTot_RetIB", "TxtTot_RetSUSS" or "MSFlexGrid2";
// empty for the discount.
QString DestinoEnter(TotalPago caja);

// Key down: in a withholding box whose code field is blank, a box holding text is emptied with
// the notice "DEBE INFORMAR EL CODIGO DE RETENCION". True when the notice was shown.
bool TeclaAbajo(FormularioPago& f, TotalPago caja, int keyCode);
// Key press: Enter moves the focus (DestinoEnter); a character typed into a withholding box
// whose code is blank is refused (0 is returned in place of the key).
int TeclaPresionada(FormularioPago& f, TotalPago caja, int keyAscii);
// Leaving a box: a text that is not an amount shows "Campo Importe: Se requiere un valor
// numerico" and keeps the focus (false); else the totals are recomputed (true).
bool ValidaCaja(FormularioPago& f, TotalPago caja);

} // namespace retenciones
