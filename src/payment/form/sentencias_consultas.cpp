/*
 * Composes the statements that look up payment accounts, banks and cheques in hand, and splits the
 * key that identifies a cheque. Both cheque statements build the column Clave as account, number,
 * bank and amount separated by "/", and PartesClaveCheque cuts it in that same order. A change to
 * the key's layout must be made in all three places.
 */
#include "payment/form/sentencias_consultas.h"

#include "payment/accounts/medios_de_pago.h"

#include "db/dbdll.h"

#include <QStringList>

namespace consultaspago {

// The condition is appended straight after WHERE, so it must be non-empty and must not bring its
// own WHERE. The nolock hint avoids waiting for writers, at the price of possibly reading changes
// not yet committed.
QString SentenciaCuentasMedios() {
    return QStringLiteral("SELECT CODIGO, CodigoOpcional, DESCRIPCION, MedioDePago  From MA_CUENTAS  with(nolock) WHERE ") +
           ast::CondicionCuentasMedios();
}

QString SentenciaBancos() {
    return QStringLiteral("SELECT DESCRIPCION,IDBANCO FROM V_TA_BANCOS  ORDER BY DESCRIPCION");
}

// The unit lives in the entry line, so each cheque is joined to its line on all eight key columns;
// with one fewer, a cheque could match several lines and appear repeatedly. The joins are outer
// ones, but the WHERE on unegocio still drops cheques without an entry line, since NULL equals no
// unit.
QString SentenciaChequesUnidad(const QString& unidad) {
    // The pieces are joined with nothing between them, so each must carry its own blank or comma
    // at the seam. MA_CUENTAS is joined twice: the description comes from the account of origin
    // and, when that gives NULL, from the cheque's own account.
    const QStringList partes = {
        QStringLiteral(
            " SELECT dbo.V_ChequesEnCartera.VENCIMIENTO, dbo.V_ChequesEnCartera.NroComprobanteBancario, "
            "dbo.V_ChequesEnCartera.IMPORTE,"),
        QStringLiteral(
            " dbo.V_ChequesEnCartera.IdBanco AS Banco, dbo.V_ChequesEnCartera.BANCO_DESCRIPCION AS "
            "Desc_Banco, dbo.V_ChequesEnCartera.clearing, dbo.V_ChequesEnCartera.CUENTA,"),
        QStringLiteral(" ISNULL(MA_CUENTAS1.DESCRIPCION, dbo.MA_CUENTAS.DESCRIPCION) AS cDescripcion, "
                       "dbo.V_ChequesEnCartera.ChPropio,"),
        QStringLiteral(
            " dbo.V_ChequesEnCartera.CUENTA + '/' + dbo.V_ChequesEnCartera.NroComprobanteBancario + '/' + "
            "dbo.V_ChequesEnCartera.IdBanco + '/' +  CONVERT(VARCHAR(20), V_ChequesEnCartera.IMPORTE)   AS "
            "Clave,"),
        QStringLiteral(" dbo.MV_ASIENTOS.UNegocio"),
        QStringLiteral(" FROM  dbo.V_ChequesEnCartera LEFT OUTER JOIN"),
        QStringLiteral(" dbo.MV_ASIENTOS ON dbo.V_ChequesEnCartera.LETRA = dbo.MV_ASIENTOS.LETRA AND "
                       "dbo.V_ChequesEnCartera.NUMERO = dbo.MV_ASIENTOS.NUMERO AND"),
        QStringLiteral(
            " dbo.V_ChequesEnCartera.SUCURSAL = dbo.MV_ASIENTOS.SUCURSAL AND dbo.V_ChequesEnCartera.TC = "
            "dbo.MV_ASIENTOS.TC AND"),
        QStringLiteral(" dbo.V_ChequesEnCartera.[NUMERO ASIENTO] = dbo.MV_ASIENTOS.[NUMERO ASIENTO] AND "
                       "dbo.V_ChequesEnCartera.CUENTA = dbo.MV_ASIENTOS.CUENTA AND"),
        QStringLiteral("  dbo.V_ChequesEnCartera.SECUENCIA = dbo.MV_ASIENTOS.SECUENCIA AND"),
        QStringLiteral(
            " dbo.V_ChequesEnCartera.MES_OPERATIVO = dbo.MV_ASIENTOS.MES_OPERATIVO LEFT OUTER JOIN"),
        QStringLiteral(
            " dbo.MA_CUENTAS AS MA_CUENTAS1 ON dbo.V_ChequesEnCartera.CuentaOrigen = MA_CUENTAS1.CODIGO "
            "LEFT OUTER JOIN"),
        QStringLiteral("  dbo.MA_CUENTAS ON dbo.V_ChequesEnCartera.CUENTA = dbo.MA_CUENTAS.CODIGO"),
        // The unit comes from a label the program filled, but still reaches SQL as a literal.
        QStringLiteral(" WHERE dbo.MV_ASIENTOS.unegocio=") +
            gDB().SQLValue(unidad, QStringLiteral("'")).toString(),
        QStringLiteral(" ORDER BY dbo.V_ChequesEnCartera.VENCIMIENTO"),
    };
    return partes.join(QString());
}

// The list for all units. It does not join the entry lines, so cheques without one appear here
// though the unit's list omits them. It also lacks clearing and UNegocio, which shifts the columns
// after Desc_Banco: read them by name, not by position.
QString SentenciaCheques() {
    const QStringList partes = {
        QStringLiteral("SELECT V_ChequesEnCartera.VENCIMIENTO, "),
        QStringLiteral("V_ChequesEnCartera.NroComprobanteBancario,"),
        QStringLiteral("V_ChequesEnCartera.IMPORTE, "),
        QStringLiteral("V_ChequesEnCartera.IdBanco AS Banco, "),
        QStringLiteral("V_ChequesEnCartera.BANCO_DESCRIPCION AS Desc_Banco,"),
        QStringLiteral("V_ChequesEnCartera.CUENTA, "),
        QStringLiteral("ISNULL(MA_CUENTAS1.DESCRIPCION,MA_CUENTAS.DESCRIPCION) AS cDescripcion, "),
        QStringLiteral("V_ChequesEnCartera.ChPropio, "),
        QStringLiteral(
            "(V_ChequesEnCartera.CUENTA + '/' + V_ChequesEnCartera.NroComprobanteBancario + '/' + "
            "V_ChequesEnCartera.IdBanco + '/' +  CONVERT(VARCHAR(20), V_ChequesEnCartera.IMPORTE)  ) as "
            "Clave  "),
        QStringLiteral(" FROM V_ChequesEnCartera LEFT "),
        QStringLiteral(
            " OUTER JOIN MA_CUENTAS MA_CUENTAS1 ON V_ChequesEnCartera.CuentaOrigen = MA_CUENTAS1.CODIGO "
            "LEFT Outer Join MA_CUENTAS ON V_ChequesEnCartera.CUENTA = MA_CUENTAS.CODIGO ORDER BY "
            "V_ChequesEnCartera.VENCIMIENTO"),
    };
    return partes.join(QString());
}

// "1101/5678/011/1500.00" gives account "1101", number "5678", bank "011" and amount "1500.00".
// The amount stays text, as SQL converted it.
ClaveCheque PartesClaveCheque(const QString& clave) {
    ClaveCheque c;
    QString resto = clave;
    // The order of these pointers is the order of the parts in Clave.
    QString* partes[] = {&c.cuenta, &c.numero, &c.banco};
    for (QString* p : partes) {
        const qsizetype barra = resto.indexOf(QLatin1Char('/'));
        if (barra < 0) {
            *p = resto;
            // Without a slash the current part takes all that is left, and clearing the rest makes
            // the later ones empty: "1101" gives only an account, and an empty key gives four
            // empty parts.
            resto.clear();
            continue;
        }
        *p = resto.left(barra);
        resto = resto.mid(barra + 1);
    }
    // Whatever follows the third slash goes here whole, including any further slash.
    c.importe = resto;
    return c;
}

} // namespace consultaspago
