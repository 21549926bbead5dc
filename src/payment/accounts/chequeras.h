#pragma once
// Own cheques against the registered cheque books and the issued cheques, cheques of others in
// the portfolio, and the bank accounts of the chart that belong to a bank code. Nothing here
// writes; database errors reach the caller.
#include "platform/currency.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace db {
class Recordset;
}

namespace ast {

// The number lies in an enabled cheque book of the bank and series (both limits included).
// A bank with no book of that series gets the list of its books (or "No hay Chequeras
// Habilitadas ") whatever `mostrarMensaje` says; a number outside every book of the series
// lists their ranges when `mostrarMensaje` is true.
bool ValidaNumeroChequera(const QString& banco, const QString& serie, double numero, bool mostrarMensaje);

// An own cheque with that identifier (series + "-" + number) was already issued from the account,
// or from the other account or the bank of a cheque book that names the account. The number is
// compared by its value: "A-014" and "A-14" are one cheque. `emitidoEn`, when given, gets the
// voucher that issued it ("PG 0001-00000125 A").
bool ExisteChequeEmitido(const QString& cuenta, const QString& identificador, QString* emitidoEn = nullptr);

// The one reader of an own cheque's number: after the trim, digits only (leading zeros allowed),
// given back without its leading zeros ("014" is "14", "0" stays "0"); nullopt for a sign, a
// point, a comma, an inner blank, a letter or an empty text.
std::optional<QString> LeeNumeroCheque(const QString& texto);
// What the clerk is told when LeeNumeroCheque refuses a number.
QString MensajeNumeroCheque();

// The one reader of a cheque's clearing days, as the entry line stores them (a smallint): digits
// only, as a cheque's number, from 0 to 32767; an empty text is 0. nullopt for anything else
// ("2.5", "1.000", "-1", "32768").
std::optional<int16_t> LeeClearing(const QString& texto);
// What the clerk is told when LeeClearing refuses a clearing.
QString MensajeClearing();

// What the entry keeps of a received cheque as its origin: the series, a dash and the account it
// came from in the portfolio, both trimmed; the column (CuentaOrigen) holds 15 characters.
QString CuentaOrigenRecibido(const QString& serie, const QString& origen);
// What the clerk is told when that origin passes its column; empty when it fits.
QString RechazoCuentaOrigen(const QString& serie, const QString& origen);

// Two cheque numbers as typed are one number: the same value when both are digits ("014" and
// "14"), else the same text without regard to case or surrounding blanks.
bool MismoNumeroCheque(const QString& a, const QString& b);
// Two cheque identifiers (series + "-" + number) name one cheque: the same series and number.
bool MismoCheque(const QString& a, const QString& b);

// The portfolio holds the cheque of that bank and identifier; `rs` is left open on it. With an
// amount above 0 and several rows, on the row of that amount when there is one, else the first.
bool BuscaChequeEnCartera(const QString& banco, const QString& identificador, db::Recordset& rs,
                          platform::Currency importe);

// The bank code of a bank account: the book that names the account, else the account's last
// digits below the "TituloBancos" heading. A code shorter than those digits is returned as it is.
// The two further arguments are not used.
QString ObtieneBancoDeCuenta(const QString& cuenta, const QString& auxiliar1 = {},
                             const QString& auxiliar2 = {});

// The bank account (or, `diferido`, the deferred-cheque account) of a bank code: the one its
// cheque book names, else the heading followed by the code filled with zeros. An account code
// (`esCuenta`, or longer than the heading) comes back when a book names it, else "".
QString ObtieneCuentaBancoCheque(const QString& codigo, bool diferido, bool esCuenta);

// The bank code filled with zeros to `digitos` characters: a code of digits no longer than that
// is zero-padded; any other keeps the numeric format, which never cuts it.
QString RellenaCodigoBanco(const QString& codigo, int digitos);

} // namespace ast
