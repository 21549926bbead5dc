/*
 * Builds the texts and parsing used when a payment order picked in a combo is loaded for
 * settlement. An item's text is first turned into an order identifier, and that identifier then
 * goes into three independent reads: header, vouchers paid and credits applied. Nothing here runs
 * a query or keeps state. The identifier enters each statement through db::sqlLiteral.
 */
#include "payment/form/sentencias_liquidacion.h"

#include "db/dbdll.h"

namespace liquidacion {

// Text shorter than three characters is compared whole, so an empty item is not a placeholder.
bool EsMarcador(const QString& textoCombo) {
    const QString inicio = textoCombo.left(3);
    return inicio.compare(QLatin1String("sin"), Qt::CaseInsensitive) == 0 ||
           inicio.compare(QLatin1String("sel"), Qt::CaseInsensitive) == 0;
}

// An item of ten characters or fewer also gives "", so an empty result does not prove a
// placeholder.
QString IdDeItem(const QString& textoCombo) {
    if (EsMarcador(textoCombo)) return {};
    return textoCombo.mid(10).trimmed();
}

QString SentenciaCabecera(const QString& idOrden) {
    return QStringLiteral("select * from v_mv_cpte where tc = 'OPG' and idcomprobante = ") +
           db::sqlLiteral(idOrden);
}

// A row without an origin identifier is named by branch, number and letter joined. That same
// expression is in the GROUP BY, so two such vouchers stay on separate rows instead of merging
// under one null.
QString SentenciaComprobantes(const QString& idOrden) {
    return QStringLiteral(
               "SELECT TCO_ORIGEN , ISNULL(IDCOMPROBANTE_ORIGEN, SUCURSAL_ORIGEN + NUMERO_ORIGEN + "
               "LETRA_ORIGEN) AS IDCOMPROBANTE_ORIGEN, SUM(IMPORTE) ") +
           QStringLiteral(" AS IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT From MV_APLICACION ") +
           QStringLiteral(" WHERE TC_PRINT = 'OPG' AND IDCOMPROBANTE_PRINT = ") + db::sqlLiteral(idOrden) +
           QStringLiteral(" GROUP BY TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT "
                          ",SUCURSAL_ORIGEN + NUMERO_ORIGEN + LETRA_ORIGEN");
}

QString SentenciaCreditos(const QString& idOrden) {
    return QStringLiteral(
               "SELECT *,mv_aplicacion.importe as saldo From MV_APLICACION  WHERE TC_PRINT = 'OPG' AND "
               "IDCOMPROBANTE_PRINT = ") +
           db::sqlLiteral(idOrden) + QStringLiteral(" AND NOT (TC = 'OPG' AND SUCURSAL + NUMERO + LETRA = ") +
           db::sqlLiteral(idOrden) + QLatin1Char(')');
}

} // namespace liquidacion
