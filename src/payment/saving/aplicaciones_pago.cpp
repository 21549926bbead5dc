// Applications of the payment: the credits used as means of payment spread over the documents
// lines, the payment itself over the paid vouchers (both inside the save's transaction), and
// after the commit the payment's own balance settled with its credits.
#include "payment/saving/cabecera_pago.h"
#include "payment/saving/grabacion.h"
#include "payment/saving/grabacion_pago.h"
#include "payment/saving/numeracion_comun.h"

#include "payment/accounts/saldo_comprobante.h"
#include "payment/accounts/tipos_credito.h"
#include "payment/modelo/formulario_pago.h"
#include "payment/modelo/texto_celda.h"

#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/numbers.h"

using platform::Currency;

namespace pago {

namespace {

// Saldo of the first row of a balance view, zero when none.
Currency saldoVista(const QString& sql) {
    db::Recordset rs;
    rs.Open(sql, gDB().gCnn);
    Currency saldo;
    if (!rs.Eof()) saldo = platform::CCur(rs.Fields(QStringLiteral("Saldo")).Value());
    rs.Close();
    return saldo;
}

QString consultaVista(const QString& vista, const QString& cuenta, const QString& tc, const QString& suc,
                      const QString& nro, const QString& let) {
    using ast::detalle::lit;
    return QStringLiteral("Select * from ") + vista + QStringLiteral(" where Cuenta = ") + lit(cuenta) +
           QStringLiteral(" AND TC = ") + lit(ast::detalle::codigo4(tc)) +
           QStringLiteral(" AND SUCURSAL = ") + lit(suc) + QStringLiteral("  AND NUMERO = ") + lit(nro) +
           QStringLiteral("  AND LETRA = ") + lit(let) + QLatin1Char(' ');
}

} // namespace

void GrabacionPago::escribeAplicacion(const QString& tc, const QString& suc, const QString& nro,
                                      const QString& let, const QString& tco, const QString& sucO,
                                      const QString& nroO, const QString& letO, Currency importe) {
    // One row per paid voucher: its values go beside the statement, which stays the same text.
    static const QString sql = QStringLiteral(
        "INSERT INTO MV_APLICACION (Cuenta,TC,Sucursal,Numero,Letra,Tco_Origen,Sucursal_Origen,numero_Origen,"
        "Letra_Origen,IDCOMPROBANTE_ORIGEN,Importe,TC_PRINT,IdComprobante_PRINT) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?)\r\n");
    ejecuta(sql, {m_fija.cuenta, tc, suc, nro, let, tco, sucO, nroO, letO, sucO + nroO + letO, importe, m_e.mTC,
                  m_id});
}

Currency GrabacionPago::saldoAPagar(const QString& tc, const QString& suc, const QString& nro,
                                    const QString& let) {
    Currency saldo = ast::ObtieneSaldoComprobante(m_fija.cuenta, tc, suc, nro, let, m_ladosTipo);
    // A credit voucher applied beyond its amount owes what it passed by (a remainder below a cent
    // included): the unpaid vouchers hold that, not the pending credits.
    const QString lado = m_ladosTipo.value(gFunciones().FormatoCodigo(tc.trimmed(), 4));
    if (saldo <= Currency() && lado.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0)
        saldo = saldoVista(consultaVista(QStringLiteral("CO_Cptes_Impagos"), m_fija.cuenta, tc, suc, nro, let));
    return saldo;
}

void GrabacionPago::aplicaComprobante(int fila, const QString& tc, const QString& suc, const QString& nro,
                                      const QString& let, Currency& importe) {
    importe -= aImporte(m_f.MSFlexGrid1().TextMatrix(fila, 8));
    Currency saldo;
    paso([&] { saldo = saldoAPagar(tc, suc, nro, let); });
    // Read under the lock: less than this order pays means another station paid it meanwhile. The
    // supplier would be paid twice; nothing is written and the clerk corrects the order.
    if (saldo < importe)
        falla(QStringLiteral("El comprobante ") + tc + QLatin1Char(' ') + suc + QLatin1Char('-') + nro +
                  QLatin1Char(' ') + let + QStringLiteral(" tiene saldo ") +
                  validacion::TextoExacto(saldo) + QStringLiteral(": fue pagado por otra orden."),
              platform::mb::Critical, QStringLiteral("Atencion"));
    if (importe > Currency())
        escribeAplicacion(m_e.mTC, m_fija.sucursal, m_fija.numero, m_fija.letra, tc, suc, nro, let, importe);
}

void GrabacionPago::aplicaCredito(int filaMedio, const QString& tc, const QString& suc, const QString& nro,
                                  const QString& let, Currency importe) {
    GrillaPago& g = m_f.MSFlexGrid1();
    Currency resto = importe;
    if (m_filaInicioCredito <= 0) m_filaInicioCredito = 1;
    const int filas = g.Rows();
    int parada = filas;
    for (int i = m_filaInicioCredito; i < filas; ++i) {
        auto celda = [&](int c) { return g.TextMatrix(i, c).trimmed(); };
        if (!celda(0).isEmpty() && aImporte(celda(5)) > Currency()) {
            Currency x;
            paso([&] { x = aMoneda(celda(5)) - aImporte(celda(8)); });
            Currency saldo;
            paso([&] { saldo = saldoAPagar(celda(0), celda(1), celda(2), celda(3)); });
            if (saldo < x) x = saldo;
            const Currency linea = aImporte(m_f.MSFlexGrid2().TextMatrix(filaMedio, 7));
            if (x > linea) x = linea;
            if (x > resto) x = resto;
            if (x > Currency()) {
                bool aplicado = false;
                QString tcPrint, idPrint;
                paso([&] {
                    db::Recordset rs;
                    rs.Open(QStringLiteral("select * from mv_aplicacion where TC = ? and Sucursal = ? and Numero = ? "
                                           "and Letra = ? and Tco_Origen = ? and Sucursal_Origen = ? and "
                                           "numero_Origen = ? and Letra_Origen = ?"),
                            {tc, suc, nro, let, celda(0), celda(1), celda(2), celda(3)}, gDB().gCnn);
                    aplicado = !rs.Eof();
                    if (aplicado) {
                        tcPrint = gFunciones().CampoATexto(rs.Fields(QStringLiteral("TC_PRINT")).Value());
                        idPrint = gFunciones().CampoATexto(
                            rs.Fields(QStringLiteral("IdComprobante_PRINT")).Value());
                    }
                    rs.Close();
                });
                if (aplicado) {
                    // The refused pair leaves the voucher's share to the payment.
                    m_advertencias += QStringLiteral("\r\nEl comprobante ") + tc + QLatin1Char(' ') + suc +
                                      nro + let + QStringLiteral(" no se puede aplicar al ") + celda(0) +
                                      QLatin1Char(' ') + celda(1) + celda(2) + celda(3) +
                                      QStringLiteral("\r\nya fue aplicado en el recibo origen ") + tcPrint +
                                      QLatin1Char(' ') + idPrint;
                } else {
                    g.setTextMatrix(i, 8, (aImporte(celda(8)) + x).toString(4, false));
                    m_creditosAplicados += x;
                    resto -= x;
                    escribeAplicacion(tc, suc, nro, let, celda(0), celda(1), celda(2), celda(3), x);
                }
            }
        }
        if (resto <= Currency()) {
            parada = i;
            break;
        }
    }
    m_filaInicioCredito = parada > 1 ? parada - 1 : parada;
}

void GrabacionPago::abreTransaccionPosterior() {
    long numero = 0;
    QString descripcion, sql;
    const AperturaTransaccion r = abreNumerada(numero, descripcion, sql);
    if (r == AperturaTransaccion::Abierta) {
        m_transaccionPosterior = true;
        return;
    }
    // Refused lock: the transaction was opened and goes back.
    m_transaccionPosterior = r == AperturaTransaccion::FallaBloqueo;
    fallaBase(sql, numero, descripcion, true);
}

void GrabacionPago::aplicacionesPosteriores() {
    GrillaPago& g = m_f.MSFlexGrid2();
    const QString suc = campo("SUCURSAL").trimmed(), nro = campo("NUMERO").trimmed(),
                  let = campo("LETRA").trimmed();
    const QString cuenta = campo("CABCUENTA").trimmed();
    bool negativo = false;
    for (int i = 1; i < g.Rows() && !negativo; ++i)
        negativo = aImporte(g.TextMatrix(i, 7)) < Currency();
    if (!negativo) return;
    // The balances are read under the lock, inside the settlement's own transaction: two stations
    // never settle the same credit twice.
    abreTransaccionPosterior();
    Currency saldo;
    paso([&] {
        saldo = saldoVista(consultaVista(QStringLiteral("CO_Cptes_Impagos"), cuenta, m_e.mTC, suc, nro, let));
    });
    // Both balances are followed here as well, so the settlement ends whatever the views count.
    for (int i = 1; i < g.Rows() && saldo > Currency(); ++i) {
        auto celda = [&](int c) { return g.TextMatrix(i, c).trimmed(); };
        if (!ast::EsCreditoDelSaldoPropio(celda(0)) || aImporte(celda(7)) <= Currency()) continue;
        const QString tc = celda(0), csuc = celda(5).mid(0, 4), cnro = celda(5).mid(4, 8), clet = celda(4);
        // The balance of the credit on the line, under its own letter: under another letter the
        // same number is another voucher.
        Currency pendiente;
        paso([&] {
            pendiente = saldoVista(
                consultaVista(QStringLiteral("CO_Cptes_Creditos_Pendientes"), cuenta, tc, csuc, cnro, clet));
        });
        const Currency importe = pendiente < saldo ? pendiente : saldo;
        if (importe <= Currency()) continue;
        escribeAplicacion(tc, csuc, cnro, clet, m_e.mTC, suc, nro, let, importe);
        saldo -= importe;
    }
    if (m_transaccionPosterior) {
        // A loss of this commit under the station names what it held; a failed COMMIT names nothing later.
        struct Rotulo {
            ~Rotulo() { gDB().gCnn.rotulaConfirmacion({}); }
        } rotulo;
        gDB().gCnn.rotulaConfirmacion(QStringLiteral("las aplicaciones de la orden ") + ordenCentros());
        ejecuta(QStringLiteral("COMMIT TRANSACTION"));
        m_transaccionPosterior = false;
    }
}

} // namespace pago
