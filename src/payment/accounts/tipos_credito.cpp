/*
 * Sorts a voucher type into a credit sub-kind and answers the other questions from that result.
 * The type codes are listed in ClaseDeCredito alone, so a code added there reaches both yes-or-no
 * tests.
 */
#include "payment/accounts/tipos_credito.h"

namespace ast {

namespace {

// Whole codes are compared, so "PGX" does not pass as PG.
bool unoDe(const QString& t, std::initializer_list<const char*> tipos) {
    for (const char* x : tipos)
        if (t.compare(QLatin1String(x), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

ClaseCredito ClaseDeCredito(const QString& tipo) {
    const QString t = tipo.trimmed();
    if (unoDe(t, {"PG", "PGFP", "OPG"})) return ClaseCredito::Anticipo;
    if (unoDe(t, {"NCC", "NCCP"})) return ClaseCredito::NotaCredito;
    if (unoDe(t, {"ND"})) return ClaseCredito::DebitoProveedor;
    return ClaseCredito::Ninguna;
}

// The words end in a space because the account name follows them. With no default label, a
// compiler can warn about a class left out.
QString PalabrasCredito(ClaseCredito clase, OrigenDescripcion origen) {
    switch (clase) {
    case ClaseCredito::NotaCredito:
        return QStringLiteral("Nota de Credito de ");
    case ClaseCredito::DebitoProveedor:
        return origen == OrigenDescripcion::ListaCreditos ? QStringLiteral("Debito proveedor ")
                                                          : QStringLiteral("Debito Proveedor de ");
    case ClaseCredito::Anticipo:
    case ClaseCredito::Ninguna:
        break;
    }
    return {};
}

bool EsTipoCredito(const QString& tipo) {
    return ClaseDeCredito(tipo) != ClaseCredito::Ninguna;
}

bool EsCreditoDelSaldoPropio(const QString& tipo) {
    const ClaseCredito c = ClaseDeCredito(tipo);
    return c == ClaseCredito::Anticipo || c == ClaseCredito::NotaCredito;
}

} // namespace ast
