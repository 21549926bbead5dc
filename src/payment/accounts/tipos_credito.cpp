#include "payment/accounts/tipos_credito.h"

namespace ast {

namespace {

bool unoDe(const QString& tipo, std::initializer_list<const char*> tipos) {
    const QString t = tipo.trimmed();
    for (const char* x : tipos)
        if (t.compare(QLatin1String(x), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

bool EsTipoCredito(const QString& tipo) {
    return unoDe(tipo, {"PG", "PGFP", "OPG", "NCC", "NCCP", "ND"});
}

bool EsCreditoDelSaldoPropio(const QString& tipo) {
    return unoDe(tipo, {"PG", "PGFP", "OPG", "NCC", "NCCP"});
}

} // namespace ast
