#pragma once
// The taxable base of a paid voucher from its VAT-book line, and the VAT rate that takes the VAT
// out of an amount (shared by the base of a partial payment and the credits of the order).
#include "payment/modelo/formulario_pago.h"

#include "platform/currency.h"

#include <QColor>
#include <QString>
#include <optional>

namespace db {
class Recordset;
}

namespace retenciones {

// The rate of an entry line: liva_aliciva when above 0, else the first of liva_alicivarec,
// liva_aliciva2, liva_aliciva3, liva_aliciva4 above 0; nullopt when none is.
std::optional<platform::Currency> TasaIvaLinea(const db::Recordset& linea);
// The amount without its VAT: importe / (1 + tasa / 100), rounded once to `decimales`.
platform::Currency SinIva(platform::Currency importe, platform::Currency tasa, int decimales = 4);

// The VAT-book figures of a voucher's entry line of the supplier (a Null field stays empty).
struct FigurasIva {
    std::optional<platform::Currency> gravado, exento, noGravado, total, importe, tasa;
    // No taxed, exempt or non-taxed amount: the entry was booked without its VAT book.
    bool sinFiguras() const;
};
FigurasIva LeeFigurasIva(const db::Recordset& linea);

// The taxed share of an amount paid on a voucher, to the cent: the amount times
// liva_impnetograv (plus Liva_Exento with `sumaExento`) over LIVA_TOTAL where the line carries
// them, so that any number of rates, surcharges and items at different rates give their net;
// else the amount without the line's first rate; nullopt when the line tells neither.
std::optional<platform::Currency> ParteGravada(platform::Currency importe, const FigurasIva& linea,
                                               bool sumaExento);

// What a credit takes off the base: its amount without its VAT, to the cent. The amount times
// liva_impnetograv + Liva_Exento + LIVA_ImpNetoNGrav over LIVA_TOTAL where the line carries them
// (the book has no VAT column: the rest is VAT), so a credit without VAT is worth its whole amount;
// else the amount without the line's first rate; nullopt when the line tells neither.
std::optional<platform::Currency> ValorSinIva(platform::Currency importe, const FigurasIva& linea);

// Columns 6 (base) and 7 (non-taxed share) of a documents-grid row from the voucher's entry
// line of the supplier. `pagosACuenta`: what was paid before on a voucher just added, 1 after an
// amount was typed. A voucher without a line leaves both cells as they were; one whose line has
// no VAT-book figures gets an empty base, and the totals take what the order pays it.
void CalculaBaseImponible(FormularioPago& f, const QString& tco, const QString& suc, const QString& nro,
                          const QString& letra, int enFila, platform::Currency pagosACuenta);

// A row whose base cell stayed empty (no entry line, or one without VAT-book figures: its base is
// what it is paid) is coloured, and the clerk told once per voucher of the supplier; a row with a
// base loses the colour.
void SenalaSinBase(FormularioPago& f, const QString& tco, const QString& suc, const QString& nro,
                   const QString& letra, int enFila);
inline const QColor kFondoSinBase{255, 236, 160};

} // namespace retenciones
