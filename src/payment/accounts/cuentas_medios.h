#pragma once
// The kinds of the means-of-payment accounts: five tests on an account of MA_CUENTAS, found by
// its optional code (what the clerk types in the means grid) or by its code. None keeps state;
// every call reads the table again. Database errors reach the caller.
#include <QString>

namespace ast {

// Cash or a withholding account ("EF", "RI", "RG", "RB", "RO"). With `cuenta` not empty the account
// is found by its code; otherwise `codigo` is searched as an optional code and, failing that, as a
// code. `descripcion` is emptied first and gets the account's description when found.
bool EsCuentaEfectivoORetencion(const QString& codigo, QString& descripcion, const QString& cuenta);
// Cash ("EF") in pesos (the account's currency 1 or none), found as EsCuentaEfectivoORetencion finds
// it by `codigo`: not a withholding account, not a foreign currency's cash.
bool EsCuentaEfectivoEnPesos(const QString& codigo);

// A bank account ("BC") that draws cheques ("CH"). With `opcional` not empty the account is
// found by its optional code only, else by `cuenta`. When found, `cuenta` gets its trimmed code and
// `descripcion` its description. The third argument is not used.
bool EsCuentaBancoCheque(const QString& opcional, QString& cuenta, const QString& auxiliar,
                         QString& descripcion);
// The two bank means "DC" and "DB", found and answered as EsCuentaBancoCheque.
bool EsCuentaMedioDC(const QString& opcional, QString& cuenta, const QString& auxiliar, QString& descripcion);
bool EsCuentaMedioDB(const QString& opcional, QString& cuenta, const QString& auxiliar, QString& descripcion);

} // namespace ast

namespace ModMediosDePago {

// Cheques ("CH"), on a bank account or the portfolio. With `cuenta` not empty the account is
// found by its code, else by the optional code only; `descripcion` is written when found.
bool EsCuentaCheque(const QString& opcional, QString& descripcion, const QString& cuenta);
// Cards ("TJ"), found as EsCuentaCheque.
bool EsCuentaTarjeta(const QString& opcional, QString& descripcion, const QString& cuenta);

} // namespace ModMediosDePago
