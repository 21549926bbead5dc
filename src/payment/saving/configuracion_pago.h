#pragma once
// What the payment-order form answers about its voucher: type by mode, accounting equivalent,
// registry type and number series of a type, the configuration check; the withholding and
// discount accounts, the next certificate numbers, and the numbering of the order. The form is
// reached through its interface (payment/modelo/formulario_pago.h, calls only).
#include <QString>
#include <cstdint>

class FormularioPago;

namespace pago {

// "PGFP" (proforma outside the mode without means), "OPG" (order modes) or "PG".
QString FNTC(const FormularioPago& f);
// Code of FPC, FCC, NCC, NDC, PG or OPG in the accounting system ("EQU_" key); PGFP and NCCP
// themselves; empty for any other type.
QString ObtieneEQCpteCont(const QString& tc);
// TIPOREGFACTURACION as stored; four blanks when blank.
QString ObtieneTipoRegCont();
// The type whose number series `tc` uses ("NUM_" key), or `tc` unchanged.
QString NumerarEnBaseA(const QString& tc);
// One critical box per missing account key; always false. Offered, not called by the save.
bool ValidaDatosConfiguracion();

// The accounts of the IVA, IIBB, Ganancias and SUSS withholdings and of the discounts received.
// An output no step sets keeps the caller's value.
void ObtieneCuentasRetPercep(FormularioPago& f, QString& cuentaIVA, QString& cuentaIIBB,
                             QString& cuentaGanancias, QString& cuentaDescuentos, QString& cuentaSUSS);
// The next certificate number of "GAN", "IBR", "IVA" or "SUSS" (any case); 0 for another kind.
int64_t UltimoNroRet(const QString& tipo);

// Letter from the VAT conditions, voucher type, next number of its book: the SUCURSAL, NUMERO
// and LETRA header fields.
void AsignarNumeroComprobante(FormularioPago& f);

} // namespace pago
