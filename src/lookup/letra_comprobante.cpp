// The voucher letter of a purchase from the VAT conditions of the company and the supplier.
#include "lookup/def_qconsulta.h"

#include "db/statements.h"
#include "platform/dates.h"
#include "platform/numbers.h"

#include <QDateTime>

namespace Def_QConsulta {

QString ObtenerLetraComprobante(const QString& CondicionEmpresa, const QString& CondicionProveedor) {
    // A text that is no number counts as 0; no error leaves this routine.
    const auto valor = [](const QString& t) {
        try {
            return qint64(platform::Val(t));
        } catch (...) {
            return qint64(0);
        }
    };
    if (valor(CondicionEmpresa) != 1) return QStringLiteral("C");
    const qint64 proveedor = valor(CondicionProveedor);
    if (proveedor == 1) return QStringLiteral("A");
    if (proveedor == 5) {
        QDateTime ahora;
        try {
            ahora = ModGlobal::ObtieneFechaServidor();
        } catch (...) {
            ahora = platform::Now();
        }
        return ahora >= QDateTime(QDate(2021, 7, 1), QTime(0, 0)) ? QStringLiteral("A") : QStringLiteral("B");
    }
    return QStringLiteral("B");
}

} // namespace Def_QConsulta
