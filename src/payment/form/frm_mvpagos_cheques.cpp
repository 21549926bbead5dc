// Cheques held in portfolio on the means-of-payment lines.
#include "payment/form/formulario_comun.h"
#include "payment/form/listas_pago.h"
#include "payment/accounts/chequeras.h"

#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/dates.h"

#include <optional>

using platform::Currency;

namespace {

// Outer spaces and letter case are ignored, so a padded grid cell matches the same text typed
// without padding.
bool igual(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// What a line takes from one portfolio row.
struct Cheque {
    // The values are copied out of the row, which lets the recordset be closed before the line is
    // written.
    Currency importe;
    QString vencimiento, clearing, cuentaOrigen, cuenta;
};

} // namespace

// Looks the cheque up in the portfolio and fills the current means line from the row found. A
// non-empty result is the reason for a refusal, and the line's cells are then untouched. An empty
// result means that the line was filled or that no row matched.
QString FormularioPagoComun::AgregaCheque(const QString& banco, const QString& cheque, Currency importe) {
    GrillaPago& g = MSFlexGrid2();
    ExtFunciones& fn = gFunciones();
    // An empty line always follows the one being filled.
    if (g.Rows() == g.Row() + 1) g.AddItem(QString());
    // "A-123" gives series A and number 123 for the cells; without a hyphen the series is empty.
    // The query below uses the whole text, series included.
    const int guion = cheque.indexOf(QLatin1Char('-'));
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT * FROM V_ChequesEnCartera Where IdBanco = ") +
                             db::sqlLiteral(fn.CodigoFijo(banco, 4)) +
                             QStringLiteral(" and NroComprobanteBancario = ") +
                             db::sqlLiteral(cheque.trimmed()),
                         rs);
    // The first row is kept as a fallback while the loop looks for one whose amount agrees.
    std::optional<Cheque> primero, elegido;
    while (rs.State() != db::adStateClosed && !rs.Eof()) {
        Cheque c;
        const db::Field imp = rs[QStringLiteral("Importe")];
        c.importe = imp.isNull() ? Currency() : imp.toCurrency();
        // The cell holds a date as the clerk types it, day first, whatever the engine gives back.
        const std::optional<QDate> vence = platform::FechaGuardada(rs[QStringLiteral("vencimiento")].Value());
        c.vencimiento = vence ? vence->toString(QStringLiteral("dd/MM/yyyy")) : QString();
        c.clearing = fn.CampoATexto(rs[QStringLiteral("Clearing")].Value());
        c.cuentaOrigen = fn.TextoCampo(rs[QStringLiteral("CuentaOrigen")].Value());
        c.cuenta = fn.CampoATexto(rs[QStringLiteral("Cuenta")].Value());
        if (!primero) primero = c;
        // With rows of 100 and 250, an amount of 250 picks the second row and 300 falls back to
        // the first. Zero or a negative amount switches the comparison off, so the first row is
        // used.
        if (importe > Currency() && c.importe == importe) {
            elegido = c;
            break;
        }
        rs.MoveNext();
    }
    gDB().CierraRecordset(rs);
    if (!primero) return {};
    const Cheque& c = elegido ? *elegido : *primero;
    const QString serie = guion >= 0 ? cheque.left(guion) : QString();
    // The entry keeps the series and the origin in one column: a cheque it cannot store is not
    // put on the line, whichever road picked it.
    if (QString rechazo = ast::RechazoCuentaOrigen(serie, c.cuentaOrigen); !rechazo.isEmpty()) return rechazo;
    const int fila = g.Row();
    g.setTextMatrix(fila, 2, banco);
    g.setTextMatrix(fila, 4, serie);
    g.setTextMatrix(fila, 5, guion >= 0 ? cheque.mid(guion + 1) : cheque);
    // The amount written is the portfolio's, not the one passed in: asking for 300 and falling
    // back to the row of 100 puts 100 on the line.
    g.setTextMatrix(fila, 7, listaspago::TextoImporte(c.importe));
    g.setTextMatrix(fila, 6, c.vencimiento);
    g.setTextMatrix(fila, 8, c.clearing);
    g.setTextMatrix(fila, 3,
                    gDB()
                        .DatosTabla(QStringLiteral("V_TA_BANCOS"), banco, QStringLiteral("DESCRIPCION"),
                                    QStringLiteral("IDBANCO"), 8, QString(), true, false)
                        .toString());
    g.setTextMatrix(fila, 14, c.cuentaOrigen);
    // Column 0 shows the account's CodigoOpcional, found through the Codigo stored with the
    // cheque.
    g.setTextMatrix(fila, 0,
                    gDB()
                        .DatosTabla(QStringLiteral("MA_CUENTAS"), c.cuenta, QStringLiteral("CodigoOpcional"),
                                    QStringLiteral("Codigo"), 8, QString(), true, false)
                        .toString());
    return {};
}

// Takes bank and series from the line itself and the number from the argument, since the number
// may differ from what the cell holds. Row 0 is left out, and the line is not compared with
// itself; linea is not changed.
bool FormularioPagoComun::CH_YaCargado(int& linea, const QString& numeroCpte) {
    GrillaPago& g = MSFlexGrid2();
    const int filas = g.Rows();
    for (int i = 1; i < filas; ++i) {
        if (i == linea) continue;
        // One cheque number whatever zeros lead it, as the cheque books read it.
        if (ast::MismoNumeroCheque(g.TextMatrix(i, 5), numeroCpte) &&
            igual(g.TextMatrix(i, 2), g.TextMatrix(linea, 2)) &&
            igual(g.TextMatrix(i, 4), g.TextMatrix(linea, 4)))
            return true;
    }
    return false;
}

// Asks the same before a line is filled, so bank, series and number come from the arguments and
// the grid's current row is the one skipped. The hyphen is split as in AgregaCheque, because the
// cells hold series and number apart. The number is compared as text here, so leading zeros count.
bool FormularioPagoComun::CH_YaCargado(const QString& banco, const QString& cheque) {
    GrillaPago& g = MSFlexGrid2();
    const int guion = cheque.indexOf(QLatin1Char('-'));
    const QString serie = guion >= 0 ? cheque.left(guion) : QString();
    const QString numero = guion >= 0 ? cheque.mid(guion + 1) : cheque;
    for (int i = 1; i < g.Rows(); ++i) {
        if (i == g.Row()) continue;
        if (igual(g.TextMatrix(i, 2), banco) && igual(g.TextMatrix(i, 4), serie) &&
            igual(g.TextMatrix(i, 5), numero))
            return true;
    }
    return false;
}
