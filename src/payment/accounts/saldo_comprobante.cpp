/*
 * Finds the open balance of one supplier voucher. The type code is formatted first, its side is
 * read from V_TA_CPTE, and the side picks which of two views is queried. Both public forms follow
 * this path and differ in where the side comes from: a fresh read, or a table the caller keeps.
 */
#include "payment/accounts/saldo_comprobante.h"

#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"

namespace ast {

namespace {

// A view name cannot be a bound parameter, so it is joined into the text; the names passed are the
// two constants in saldoDelLado. The values bind by position and must keep the order of the marks.
platform::Currency saldoEnVista(const QString& vista, const QString& cuenta, const QString& tc,
                                const QString& sucursal, const QString& numero, const QString& letra) {
    // The values go beside the statement: the save reads one balance per paid voucher.
    const QString sql = QStringLiteral("Select * from ") + vista +
                        QStringLiteral(" where Cuenta = ?  AND TC = ? AND SUCURSAL = ?  AND NUMERO = ?  AND LETRA = ? ");
    db::Recordset rs;
    gDB().AbrirRecordset(sql, {cuenta.trimmed(), tc, sucursal.trimmed(), numero.trimmed(), letra.trimmed()}, rs);
    // A recordset left closed fails here, for the caller's error treatment.
    platform::Currency saldo;
    if (!rs.Eof()) saldo = rs[QStringLiteral("Saldo")].toCurrency();
    gDB().CierraRecordset(rs);
    return saldo;
}

// An answer other than D or H, an empty one included, makes saldoDelLado try both views.
QString ladoDelTipo(const QString& tc) {
    return gFunciones()
        .CampoATexto(gDB().DatosTabla(
            QStringLiteral("V_TA_CPTE"), tc, QStringLiteral("DebeHaber"), QStringLiteral("CODIGO"), 8,
            QStringLiteral(" CODIGO = ") + db::sqlLiteral(tc) + QStringLiteral(" AND SISTEMA = 'COMPRAS'"),
            true, false))
        .trimmed();
}

platform::Currency saldoDelLado(const QString& lado, const QString& cuenta, const QString& tc,
                                const QString& sucursal, const QString& numero, const QString& letra) {
    const QString creditos = QStringLiteral("CO_Cptes_Creditos_Pendientes");
    const QString impagos = QStringLiteral("CO_Cptes_Impagos");
    if (lado.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0)
        return saldoEnVista(creditos, cuenta, tc, sucursal, numero, letra);
    if (lado.compare(QLatin1String("H"), Qt::CaseInsensitive) == 0)
        return saldoEnVista(impagos, cuenta, tc, sucursal, numero, letra);
    // With no known side, a credit balance of 40 is returned at once; a credit balance of 0 and an
    // unpaid one of 150 give 150. A known side costs one query, even when it finds 0.
    const platform::Currency saldo = saldoEnVista(creditos, cuenta, tc, sucursal, numero, letra);
    if (!saldo.isZero()) return saldo;
    return saldoEnVista(impagos, cuenta, tc, sucursal, numero, letra);
}

} // namespace

platform::Currency ObtieneSaldoComprobante(const QString& cuenta, const QString& tipo,
                                           const QString& sucursal, const QString& numero,
                                           const QString& letra) {
    const QString tc = gFunciones().FormatoCodigo(tipo.trimmed(), 4);
    return saldoDelLado(ladoDelTipo(tc), cuenta, tc, sucursal, numero, letra);
}

platform::Currency ObtieneSaldoComprobante(const QString& cuenta, const QString& tipo,
                                           const QString& sucursal, const QString& numero,
                                           const QString& letra, QHash<QString, QString>& lados) {
    const QString tc = gFunciones().FormatoCodigo(tipo.trimmed(), 4);
    auto it = lados.constFind(tc);
    // The key is the formatted code, the same text the query binds. An empty side is stored too,
    // so such a type is not read again while the caller keeps the hash.
    if (it == lados.constEnd()) it = lados.insert(tc, ladoDelTipo(tc));
    return saldoDelLado(*it, cuenta, tc, sucursal, numero, letra);
}

} // namespace ast
