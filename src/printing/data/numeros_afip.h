#pragma once
// Numbers and codes of the QR data of electronic vouchers: amounts as fixed-width digits and the
// tax agency's voucher-type and document-type codes, as the print-data builder writes them into the
// QR. The one home of these rules. No widgets.
#include <QString>
#include <cstdint>

namespace FmtNroAS400 {

// The number as digits only: the integer part zero-padded to DigitosEnteros (never cut), then
// DigitosDecimales decimals, cut (not rounded) or completed with zeros. The separator is the
// workstation's; a text with the other one is read whole.
QString FormateaNumeroFijo(const QString& TextoNumero, int16_t DigitosEnteros, int16_t DigitosDecimales);

// The agency's document-type code of a document text (CUIT, DNI, PAS...) or of the agency's own
// number (0 to 24, 30, 80 to 96, 99); 99 for anything unknown.
int16_t ObtieneTipoDocAfip(const QString& TipoDocumento);

} // namespace FmtNroAS400

namespace Stuff10 {

// The agency's voucher-type code of an invoice, debit note or credit note of a letter; with the
// credit-invoice flag, the credit-invoice codes. 0 for anything else.
int16_t ObtieneCodigoCpteAfip(const QString& TipoComprobante, const QString& Letra, bool FacturaCredito);

} // namespace Stuff10
