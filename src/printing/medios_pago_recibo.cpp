/*
 * Finds the receipt applied to an invoice, then adds up that receipt's accounting lines by means
 * of payment. The first query goes from the invoice to the receipt's number, the second reads the
 * lines of that number with their account descriptions, and one pass sorts them into four groups.
 * Outputs are cleared before the first query, so either early return leaves them blank and zero.
 * Database errors and nulls in required columns are thrown to the caller.
 */
#include "printing/medios_pago_recibo.h"

#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "platform/errors.h"
#include "platform/numbers.h"

#include <array>

namespace ModGlobal {
namespace {

// A null where the routine needs a value is the old runtime's "Invalid use of Null".
QVariant noNulo(const db::Recordset& rs, const QString& campo) {
    // Used for the description and the amount, where a null must stop the routine and not count as
    // blank or zero.
    const QVariant v = rs[campo].Value();
    if (v.isNull())
        throw platform::VbError(94, QStringLiteral("Uso no válido de Null"),
                                QStringLiteral("ObtieneMediosDePagoRecibo"));
    return v;
}

// The values go beside the statement: a value never changes it.
void abre(const QString& sql, const db::Parametros& valores, db::Recordset& rs) {
    // A recordset still closed after opening becomes an error here, so callers can go straight to
    // Eof.
    gDB().AbrirRecordset(sql, valores, rs);
    if (rs.State() == db::adStateClosed)
        throw platform::VbError(3704, QStringLiteral("La operación no se permite si el objeto está cerrado"),
                                QStringLiteral("ObtieneMediosDePagoRecibo"));
}

} // namespace

void ObtieneMediosDePagoRecibo(const QString& tc, const QString& idComprobante, platform::Currency& efectivo,
                               platform::Currency& tarjeta, QString& etiquetaEfectivo,
                               QString& etiquetaTarjeta, QString& etiquetaOtros, platform::Currency& otros,
                               QString& etiquetaCheque, platform::Currency& cheque) {
    // The receipt's type follows from the invoice's: "FP" looks for a CBFP, any other type for a
    // CBCT.
    const QString recibo = tc.compare(QStringLiteral("FP"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("CBFP")
                               : QStringLiteral("CBCT");
    efectivo = tarjeta = otros = cheque = platform::Currency();
    etiquetaEfectivo.clear();
    etiquetaTarjeta.clear();
    etiquetaOtros.clear();
    etiquetaCheque.clear();

    // Same layout as elsewhere: four characters of branch, eight of number, one of letter.
    const QString sucursal = idComprobante.left(4);
    const QString numero = idComprobante.mid(4, 8);
    const QString letra = idComprobante.mid(12, 1);

    db::Recordset rs;
    // Searches by the origin columns, which hold the invoice; the receipt's own key is then read
    // from Sucursal, Numero and Letra of the first row.
    abre(QStringLiteral("select * from mv_aplicacion where (tc = ? ) and sucursal_origen = ? and numero_origen = ? and "
                        "letra_origen = ?"),
         {recibo, sucursal, numero, letra}, rs);
    if (rs.Eof()) return;
    auto& f = gFunciones();
    const QString suc = f.CampoATexto(rs[QStringLiteral("Sucursal")].Value());
    const QString num = f.CampoATexto(rs[QStringLiteral("Numero")].Value());
    const QString let = f.CampoATexto(rs[QStringLiteral("Letra")].Value());

    db::Recordset lineas;
    // The inner join supplies DESCRIPCION, so a line whose account is not in ma_cuentas does not
    // appear. Lines without a means of payment are left out.
    abre(QStringLiteral(
             "Select cuenta,importe, mediodepago, [DEBE-HABER], DESCRIPCION  from mv_asientos INNER JOIN "
             "ma_cuentas on cuenta = codigo where tc = ? and sucursal = ? and numero = ? and letra = ?  and not "
             "MedioDePago is null"),
         {recibo, suc, num, let}, lineas);
    if (lineas.Eof()) return;

    // Cash, card, cheque, other: first description, label and total of each kind.
    enum { Efectivo, Tarjeta, Cheque, Otros };
    // The four arrays are indexed by the enum and must keep its order: cheque comes before other,
    // unlike in the parameter list.
    const std::array<QString, 4> generico = {QStringLiteral("EFECTIVO"), QStringLiteral("TARJETA"),
                                             QStringLiteral("CHEQUE"), QStringLiteral("OTROS")};
    std::array<QString, 4> primera;
    std::array<QString*, 4> etiqueta = {&etiquetaEfectivo, &etiquetaTarjeta, &etiquetaCheque, &etiquetaOtros};
    std::array<platform::Currency, 4> total{};
    for (; !lineas.Eof(); lineas.MoveNext()) {
        const QString medio = f.CampoATexto(lineas[QStringLiteral("mediodepago")].Value()).trimmed();
        // A code other than EF, TJ or CH, a blank one included, counts as other.
        const int k = medio.compare(QStringLiteral("EF"), Qt::CaseInsensitive) == 0   ? Efectivo
                      : medio.compare(QStringLiteral("TJ"), Qt::CaseInsensitive) == 0 ? Tarjeta
                      : medio.compare(QStringLiteral("CH"), Qt::CaseInsensitive) == 0 ? Cheque
                                                                                      : Otros;
        const QString descripcion = noNulo(lineas, QStringLiteral("DESCRIPCION")).toString();
        // The first description is kept to compare later lines with: two card lines "Visa" and
        // then "Master" end with the label "TARJETA", while two "Visa" lines keep "Visa".
        if (primera[k].isEmpty()) primera[k] = descripcion;
        *etiqueta[k] = descripcion.compare(primera[k], Qt::CaseInsensitive) == 0 ? descripcion : generico[k];
        const platform::Currency importe = platform::CCur(noNulo(lineas, QStringLiteral("importe")));
        // Debit lines add and the rest subtract: 1000.00 with "D" and 200.00 with "H" leave
        // 800.00.
        if (f.CampoATexto(lineas[QStringLiteral("DEBE-HABER")].Value())
                .trimmed()
                .compare(QStringLiteral("D"), Qt::CaseInsensitive) == 0)
            total[k] += importe;
        else
            total[k] -= importe;
    }
    // Labels are written while reading but totals only here: an error halfway leaves zero totals,
    // perhaps beside labels already set.
    efectivo = total[Efectivo];
    tarjeta = total[Tarjeta];
    otros = total[Otros];
    cheque = total[Cheque];
}

} // namespace ModGlobal
