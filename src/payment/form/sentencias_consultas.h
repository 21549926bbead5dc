#pragma once
// The lookups of the payment form without a form: the queries of the means-of-payment accounts,
// the banks and the cheques held in portfolio, and the parts of a cheque's key.
#include <QString>

namespace consultaspago {

// Cash, cheque, debit and withholding accounts, and card accounts whose code begins with "2".
QString SentenciaCuentasMedios();
QString SentenciaBancos();
// The portfolio cheques whose entry line carries the business unit (a lookup code of 4).
QString SentenciaChequesUnidad(const QString& unidad);
// Every portfolio cheque.
QString SentenciaCheques();

// A cheque's key: account "/" cheque number "/" bank "/" amount, split at its first three "/";
// what follows the third is the amount, whatever it holds.
struct ClaveCheque {
    QString cuenta, numero, banco, importe;
};
ClaveCheque PartesClaveCheque(const QString& clave);

} // namespace consultaspago
