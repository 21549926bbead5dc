#pragma once
// Validation of the payment order: one entry for every header field and grid cell the clerk
// confirms (the box is seen through its Text, DataField and Tag), and the whole-order check of
// the save command. Refusals show one box and set mErrorValidacion; the callers test it.
#include "payment/modelo/texto_celda.h"
#include "platform/currency.h"

#include <QString>

class FormularioPago;
class ServiciosFormulario;
class CajaTexto;

namespace validacion {

// Validates one box. Reaches the form's operations through `f` and the subsystems through `s`.
void CampoValida(FormularioPago& f, ServiciosFormulario& s, CajaTexto& caja);
// Every header field, the documents lines with an amount paid and the means lines with an
// account; stops at the first refusal. True when all passed.
bool DatosValidos(FormularioPago& f, ServiciosFormulario& s);

// True when the text starts with a number above zero, as the old numeric value reads one.
bool EmpiezaConImporte(const QString& texto);
// The amount at the start of a text, read with the regional separators; 0 when none.
platform::Currency ImporteInicial(const QString& texto);
// The whole text is a number (regional separators); an empty text is none.
bool EsNumero(const QString& texto);
// A means line's number is stored after its series and a dash in a column of 30 characters: how
// many digits it takes beside `serie`, and the refusals of a number that is no digits or too long.
int LargoNumeroComprobante(const QString& serie);
QString MensajeNumeroNoNumerico();
QString MensajeNumeroLargo(int largo);
// What the means line being edited must hold for the order to owe nothing, by the last totals: the
// one amount its cell takes, typed or pasted, with more decimals than configured.
platform::Currency RestoAPagar(FormularioPago& f);

} // namespace validacion

namespace Tooltip {
// The account's active alerts in one information box; nothing when it has none.
void MuestraAlertasCliente(const QString& cuenta);
} // namespace Tooltip

namespace CierreAperturaCaja {
// "Abierto" or "Cerrado": the cash box (empty: any) on that day, by its closings and by the
// day's ticket headers.
QString EstadoCaja(const QString& caja, const QString& fecha);
} // namespace CierreAperturaCaja

// The refusal of an account that is no supplier.
QString MensajeCuentaNoValida();
