/*
 * Puts a means line in one kind by asking the credit and account tests in a fixed order, the first
 * that accepts the code deciding, and then tells from kind and column whether a cell is typed. The
 * two functions share no state: the caller hands the kind from one to the other.
 */
#include "payment/accounts/clase_linea_medio.h"

#include "payment/accounts/cuentas_medios.h"
#include "payment/accounts/tipos_credito.h"

namespace ast {

ClaseLineaMedio ClaseDeLineaMedio(const QString& codigo) {
    if (codigo.trimmed().isEmpty()) return ClaseLineaMedio::Vacia;
    if (EsTipoCredito(codigo)) return ClaseLineaMedio::Credito;
    QString descripcion, cuenta;
    if (EsCuentaEfectivoORetencion(codigo, descripcion, QString())) return ClaseLineaMedio::EfectivoORetencion;
    if (EsCuentaMedioDB(codigo, cuenta, QString(), descripcion)) return ClaseLineaMedio::DbDc;
    // The tests share `cuenta` as an argument; emptying it keeps whatever a failed test left there
    // from reaching the next one.
    cuenta.clear();
    if (EsCuentaMedioDC(codigo, cuenta, QString(), descripcion)) return ClaseLineaMedio::DbDc;
    cuenta.clear();
    if (EsCuentaBancoCheque(codigo, cuenta, QString(), descripcion)) return ClaseLineaMedio::ChequePropio;
    if (ModMediosDePago::EsCuentaCheque(codigo, descripcion, QString())) return ClaseLineaMedio::ChequeCartera;
    return ClaseLineaMedio::Otra;
}

bool CeldaMedioAbre(ClaseLineaMedio clase, int col) {
    if (col == 1 || col == 3) return false;
    switch (clase) {
    case ClaseLineaMedio::Vacia:
    case ClaseLineaMedio::ChequePropio:
        return true;
    case ClaseLineaMedio::Credito:
        return false;
    case ClaseLineaMedio::EfectivoORetencion:
    case ClaseLineaMedio::Otra:
        return col == 0 || col == 7;
    case ClaseLineaMedio::DbDc:
        return col != 6 && col != 8;
    case ClaseLineaMedio::ChequeCartera:
        // Due date, amount and clearing come with the cheque from the portfolio.
        return col != 6 && col != 7 && col != 8;
    }
    // Reached only by a value outside the enumeration, which opens nothing.
    return false;
}

} // namespace ast
