#pragma once
// The numbering module: number books (V_TA_CPTE) of the voucher types, the next free number of
// a voucher, the checks of a point of sale, letter and number against the books, the book's
// advance after a save and the accounting-entry numbers.
#include <QString>
#include <cstdint>
#include <optional>

namespace ast {

// The book chosen by the last numbering, or found by the last number check; the advance after
// a save moves it.
extern int16_t gTalonario;

// The letters a book may serve; a column name is built only from one of them.
inline constexpr const char* kLetrasValidas = "A,B,C,E,R,X,M";
// The letter in upper case when it is one of the list, else empty.
QString LetraDeColumna(const QString& letra);

// The type whose books `tc` uses: the trimmed "NUM_" + type key of DATOS, or `tc` itself. The one
// body of that rule: the form's number series and the numbering module both ask it.
QString ObtieneTCNumeracion(const QString& tc);
inline QString ObtieneTipoNumeracion(const QString& tc) {
    return ObtieneTCNumeracion(tc);
}

// Chooses the type's number book. `sucursal`: 4 digits, "*" and a branch to force it, or empty;
// `letra`: one letter, "*" and letters to filter the books, or empty. On a choice: the book's
// branch ("0000"), its current number ("00000000", "00000001" for 0), letter, upper bound and
// whether the number may be changed; gTalonario = the book.
void Obtener_Nro_Comprobante_Contable(const QString& tc, QString& sucursal, QString& numero, QString& letra,
                                      bool& modificaNumeracion, const QString& unegocio, QString& nroHasta);

// The next free number of a voucher of type `tc` (its book, then moved past the numbers its family
// already uses). Empty `tc` changes nothing. `conservaTalonario`: gTalonario is left as it was
// (the numbering of the entry's accounting type during a save).
void Obtener_Nro_Comprobante(const QString& tc, QString& sucursal, QString& numero, QString& letra,
                             const QString& unegocio, bool conservaTalonario = false);

// The type has a book for the point of sale; with a letter, `numero` gets the book's current number
// (moved past the entries when `pruebaAsientos`). With a business unit the book must serve it.
bool ValidaPuntoVentaComprobante(const QString& tc, const QString& sucursal, const QString& letra,
                                 QString& numero, bool pruebaAsientos, const QString& unegocio);

// The letter and number fit the type's book; `mensaje` tells why not. An empty letter comes back
// "X". `fecha` (dd/mm/yyyy, may be empty) tests the range's expiry.
bool ValidaNumeracionComprobante(const QString& tc, const QString& sucursal, const QString& numero,
                                 QString& letra, QString& mensaje, const QString& fecha);

// The voucher has an entry line (of the account, when given); `asiento` = "mm - nnnnnn".
bool ExisteAsientoComprobante(const QString& tc, const QString& sucursal, const QString& numero,
                              const QString& letra, QString& asiento, const QString& cuenta, bool sinBloqueo);

// System, side and ES of a voucher type, from its books or else from TA_COMPROBANTES.
void ObtieneDatosTipoComprobante(const QString& tc, QString& sistema, QString& debeHaber, QString& es);

// After a save: the book holding the saved number (else gTalonario) moves on to `numero` (the saved
// number plus one), forward only. One UPDATE on the main connection, so a save may run it inside
// its transaction. False when the routine left on an error.
bool ConsultaComprobante(const QString& tc, const QString& sistema, const QString& sucursal,
                         const QString& numero, const QString& letra, bool enTransaccion = false);

// Next entry number of the month, period and entry type. Nothing (never 0) when the routine left
// on an error: the caller ends its save.
std::optional<int32_t> ValidaTCRegistraciones(int mesOperativo, const QString& periodo,
                                              const QString& tipoReg, bool enTransaccion = false);

} // namespace ast
