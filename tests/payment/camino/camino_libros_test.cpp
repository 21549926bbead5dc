// The books a payment keeps: one cheque number of one book is issued once, a transfer keeps its
// bank and number, the clerk who paid is on the voucher, the window says what it saved, and a
// liquidated order is settled.
#include "camino_fixture.h"

#include "formkit/status_bar.h"
#include "payment/withholdings/base_imponible.h"

namespace caminotest {
namespace {

QString unidos(const std::vector<QString>& textos) {
    return QStringList(textos.begin(), textos.end()).join(u'|');
}

class LibrosPago : public CaminoPago {
protected:
    // One means line typed cell by cell from its first column; Enter after each.
    void lineaMedio(int fila, const QStringList& celdas) {
        irA(2, fila, 0);
        for (const QString& c : celdas)
            ASSERT_TRUE(teclea(2, c)) << c.toStdString() << " at " << celdaActual(2).toStdString();
    }

    static QString fecha(int dias) {
        return platform::Date().addDays(dias).toString(QStringLiteral("dd/MM/yyyy"));
    }

    // What the order leaves to pay: the debits less the credits applied and the paid total
    // (the means typed so far, the discounts and the withholdings).
    Currency resto() {
        return gFunciones().TextoAImporte(total(TotalPago::Debitos)) -
               gFunciones().TextoAImporte(total(TotalPago::Creditos)) -
               gFunciones().TextoAImporte(total(TotalPago::Cobrado));
    }

    // The invoice 1301 paid with a deferred own cheque, an own cheque due today (A-14, typed 0014), a
    // transfer through Banco Santander (bank 3, number 5566) and cash for the rest; saved with
    // the printer switch on.
    QString guardaOrdenConCheques() {
        abreVentana();
        eligeProveedor(QStringLiteral("2.1.01.101"));
        dialogos->clear();
        EXPECT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
        lineaMedio(1, {QStringLiteral("BNA"), QStringLiteral("A"), QStringLiteral("13"), fecha(10),
                       QStringLiteral("10000"), QString()});
        // Typed with leading zeros: stored as the book reads it, "A-14".
        lineaMedio(2, {QStringLiteral("BNA"), QStringLiteral("A"), QStringLiteral("0014"), fecha(0),
                       QStringLiteral("20000"), QString()});
        lineaMedio(3, {QStringLiteral("SANT"), QStringLiteral("3"), QString(), QStringLiteral("5566"),
                       QStringLiteral("30000")});
        const Currency efectivo = resto();
        EXPECT_TRUE(escribe(2, 4, 0, QStringLiteral("CAJA")));
        EXPECT_TRUE(escribe(2, 4, 7, efectivo.toString(2, false)));
        EXPECT_EQ(frm->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
        const QString id = idEnPantalla();
        pulsa(QStringLiteral("IMPRESORA"));
        aceptaCentrosDeCosto();
        grabar();
        return id;
    }

    // The cheque number typed on a new own-cheque line of Banco Nacion; the refusal shown, if any.
    QString numeroDeCheque(const QString& numero) {
        irA(2, 1, 0);
        EXPECT_TRUE(teclea(2, QStringLiteral("BNA")));
        EXPECT_TRUE(teclea(2, QStringLiteral("A")));
        dialogos->clear();
        const bool aceptado = teclea(2, numero);
        if (aceptado) return {};
        frm->txtEdit2Box()->hide();
        return dialogos->calls().empty() ? QStringLiteral("?") : dialogos->calls().back().text;
    }

    // Entries whose debits and credits differ, as "TC number: difference".
    QStringList asientosDescuadrados() {
        db::Recordset rs;
        rs.Open(
            QStringLiteral("SELECT TC || ' ' || Sucursal || Numero || Letra, SUM(CASE WHEN [DEBE-HABER] = "
                           "'D' THEN Importe ELSE -Importe END) FROM MV_ASIENTOS GROUP BY TC, Sucursal, "
                           "Numero, Letra, [numero asiento] HAVING ABS(SUM(CASE WHEN [DEBE-HABER] = 'D' "
                           "THEN Importe ELSE -Importe END)) > 0.00001"),
            gDB().gCnn);
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext())
            r << rs.Fields(0).Value().toString() + QStringLiteral(": ") + rs.Fields(1).Value().toString();
        rs.Close();
        return r;
    }

    QString barraEstado() {
        QLabel* panel = ModGlobal::PanelBarraEstado(frm->sbStatusBar(), QStringLiteral("MENSAJE"));
        return panel ? panel->text() : QStringLiteral("(sin panel)");
    }
};

TEST_F(LibrosPago, ACheckNumberIsIssuedOnceWhereverItsEntryBookedIt) {
    const QString id = guardaOrdenConCheques();
    const QString donde =
        QStringLiteral(" FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") + db::sqlLiteral(id);
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde), QStringLiteral("1"))
        << dialogos->texts().size();

    // The window starts a new order and says which one it saved.
    EXPECT_EQ(barraEstado(),
              QStringLiteral("Grabado: PG %1-%2 %3").arg(id.left(4), id.mid(4, 8), id.right(1)));
    // The supplier field holds only the prefix the clerk types on from.
    EXPECT_EQ(frm->TextoCampo(QStringLiteral("CABCUENTA")), QStringLiteral("2.1.01."));
    EXPECT_TRUE(frm->TextoCampo(QStringLiteral("CABNOMBRE")).isEmpty());
    // The voucher names the clerk who signed in, not the database.
    EXPECT_EQ(valor(QStringLiteral("SELECT Usuario") + donde), QStringLiteral("admin"));

    // Own cheques, deferred or not, are credited to the means account they are drawn on, where
    // the demo's earlier deferred cheque A-12 lies too.
    EXPECT_EQ(valor(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT CUENTA) FROM V_ChequesFirmados WHERE "
                                   "NroComprobanteBancario IN ('A-12', 'A-13', 'A-14')")),
              QStringLiteral("1.1.02.001"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_ChequesFirmados WHERE NroComprobanteBancario IN "
                                   "('A-12', 'A-13', 'A-14')")),
              QStringLiteral("3"));

    // The transfer keeps its bank and number on its entry line, and the printed order shows them.
    EXPECT_EQ(
        valor(QStringLiteral("SELECT IdBanco || '|' || NroComprobanteBancario FROM MV_ASIENTOS WHERE TC = "
                             "'PG' AND Sucursal || Numero || Letra = %1 AND Cuenta = '1.1.02.003'")
                  .arg(db::sqlLiteral(id))),
        QStringLiteral("   3|5566"));
    ASSERT_FALSE(impresos.isEmpty());
    const QString papel = textoPdf(impresos.front());
    for (const char* e : {"5566", "SANTANDER", "A-13", "A-14", "30.000,00"})
        EXPECT_TRUE(papel.contains(QLatin1String(e))) << e << "\n" << papel.toStdString();

    // The next order, in the same session: the cheques this session issued (current and
    // deferred) and the one issued before it are refused; the next number is free.
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    const QString registrado = QStringLiteral("El Numero de Cheque ya se encuentra registrado");
    for (const char* n : {"13", "14", "12"})
        EXPECT_EQ(numeroDeCheque(QString::fromLatin1(n)), registrado) << n;
    EXPECT_EQ(numeroDeCheque(QStringLiteral("15")), QString());
}

TEST_F(LibrosPago, ASavedOrderAndALiquidatedOneCannotBeAppliedAgainAndEveryEntryBalances) {
    const QString pago = guardaOrdenConCheques();
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") +
                    db::sqlLiteral(pago)),
              QStringLiteral("1"));

    // The demo's open order liquidated: the program started again from the menu in that mode.
    rentas.answers.push_back({200, respuestaRentas("2.50")});
    ASSERT_TRUE(reinicia(QStringLiteral("OPGLiquidacion")));
    FrmMvPagos& g = abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    const QString orden = QStringLiteral("000200000001X");
    eligeOrden(orden);
    ASSERT_EQ(g.estado().mIdOrdenALiquidar, orden);

    // Its vouchers carry no base: the order is taxed on what it pays them less the credit note it
    // applies, before any means is typed, and the means typed do not move it.
    ASSERT_EQ(gFunciones().TextoAImporte(total(TotalPago::Debitos)), importe("60500"));
    ASSERT_EQ(gFunciones().TextoAImporte(total(TotalPago::Creditos)), importe("6050"));
    const Currency base = importe("54450");
    EXPECT_EQ(g.lblTotRet(1)->text().trimmed(), enPantalla(base));
    const QString iibb = total(TotalPago::RetIB);
    EXPECT_FALSE(gFunciones().TextoAImporte(iibb).isZero());
    const Currency efectivo = resto();
    ASSERT_TRUE(Currency() < efectivo);
    // The order's credit note fills the means grid's only line: Insert opens one below it.
    ASSERT_EQ(g.MSFlexGrid2().Rows(), 2);
    irA(2, 1, 0);
    QTest::keyClick(frm->grid2(), Qt::Key_Insert);
    ASSERT_EQ(g.MSFlexGrid2().Rows(), 3);
    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(teclea(2, efectivo.toString(2, false)));
    EXPECT_EQ(total(TotalPago::RetIB), iibb);
    EXPECT_EQ(g.lblTotRet(1)->text().trimmed(), enPantalla(base));
    ASSERT_EQ(g.Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
    const QString liquidacion = idEnPantalla();
    aceptaCentrosDeCosto();
    grabar();
    const QString dondeLiq =
        QStringLiteral(" FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") + db::sqlLiteral(liquidacion);
    ASSERT_EQ(valor(QStringLiteral("SELECT TCOrigen || '|' || ComprobanteOrigen") + dondeLiq),
              QStringLiteral("OPG|") + orden)
        << unidos(dialogos->texts()).toStdString();
    EXPECT_EQ(monto(QStringLiteral("SELECT RETIBR_BaseImponible") + dondeLiq), base);
    EXPECT_EQ(enPantalla(monto(QStringLiteral("SELECT RETIBR_Importe") + dondeLiq)), iibb);

    // Neither order is money owed to us: the credits view and the window's credits list leave
    // them out, so a new order cannot tick them.
    for (const QString& tc : {QStringLiteral("OPG"), QStringLiteral("PG")})
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CO_cptes_creditos_pendientes WHERE Cuenta = "
                                       "'2.1.01.101' AND TC = %1 AND IdComprobante IN (%2, %3, %4)")
                            .arg(db::sqlLiteral(tc), db::sqlLiteral(orden), db::sqlLiteral(pago),
                                 db::sqlLiteral(liquidacion))),
                  QStringLiteral("0"))
            << tc.toStdString();
    ASSERT_TRUE(reinicia(QString()));
    FrmMvPagos& h = abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ListaPago& creditos = h.LvwCreditos();
    for (int i = 0; i < creditos.Count(); ++i) {
        const QString voucher = creditos.Text(i).trimmed() + creditos.SubItem(i, 1) + creditos.SubItem(i, 2) +
                                creditos.SubItem(i, 3);
        for (const QString& n : {orden, pago, liquidacion})
            EXPECT_FALSE(voucher.endsWith(n)) << voucher.toStdString();
    }

    EXPECT_EQ(asientosDescuadrados(), QStringList()) << asientosDescuadrados().join(u';').toStdString();
}

TEST_F(LibrosPago, AVoucherWithoutABaseIsMarkedAndTheClerkToldOnce) {
    // An invoice of the supplier booked without its VAT-book figures.
    ejecuta(
        {QStringLiteral(
             "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, Nombre, "
             "CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, UNEGOCIO_DESTINO, "
             "Usuario, "
             "Moneda, Estado, ANULADA, Finalizada) VALUES (%1, %1, 'FCC', '000100001399A', 0, '2.1.01.101', "
             "'Ferreteria Industrial del Norte S.A.', '   1', 10000, 10000, '0001', '00001399', 'A', '   1', "
             "'   1', 'admin', '1', '0', 0, 0)")
             .arg(db::sqlLiteral(platform::Date().toString(Qt::ISODate))),
         QStringLiteral("INSERT INTO MV_ASIENTOS (Fecha, TC, Sucursal, Numero, Letra, Cuenta, Secuencia, "
                        "[DEBE-HABER], Importe, cabcuenta) VALUES (%1, 'FCC', '0001', '00001399', 'A', "
                        "'2.1.01.101', 1, 'H', 10000, '2.1.01.101')")
             .arg(db::sqlLiteral(platform::Date().toString(Qt::ISODate)))});
    abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001399")));
    widgets::FlexGrid* docs = frm->grid1();
    ASSERT_EQ(frm->MSFlexGrid1().TextMatrix(1, 2), QStringLiteral("00001399"));
    EXPECT_TRUE(frm->MSFlexGrid1().TextMatrix(1, 6).trimmed().isEmpty());
    EXPECT_EQ(docs->cellBackColor(1, 6), retenciones::kFondoSinBase);
    ASSERT_EQ(dialogos->calls().size(), 1u) << unidos(dialogos->texts()).toStdString();
    EXPECT_TRUE(dialogos->calls()[0].text.startsWith(
        QStringLiteral("El comprobante FCC 0001-00001399 A no tiene Base Imponible")))
        << dialogos->calls()[0].text.toStdString();
    // Typing the amount paid computes the base again: still none, and nothing said twice.
    ASSERT_TRUE(escribe(1, 1, 5, QStringLiteral("10.000,00")));
    EXPECT_EQ(dialogos->calls().size(), 1u) << unidos(dialogos->texts()).toStdString();
    EXPECT_EQ(docs->cellBackColor(1, 6), retenciones::kFondoSinBase);

    // The gross rule stands: the withholdings are taken on the means.
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("10.000,00")));
    EXPECT_EQ(frm->lblTotRet(1)->text().trimmed(), QStringLiteral("10.000,00"));
    // IVA 10,5 % of the gross 10.000 (on the net 8.264,46 it would be 867,77).
    EXPECT_EQ(total(TotalPago::RetIVA), QStringLiteral("1.050,00"));
    EXPECT_EQ(dialogos->calls().size(), 1u);

    // Another voucher with its figures is not marked.
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    EXPECT_FALSE(frm->MSFlexGrid1().TextMatrix(2, 6).trimmed().isEmpty());
    EXPECT_NE(docs->cellBackColor(2, 6), retenciones::kFondoSinBase);
}

// Enter on the amount of a line whose amount is its last cell (a transfer, cash) while it holds
// none is refused with its message, the box staying open on it: the 0,00 the totals show, or the
// amount rubbed out. The amount typed then is taken and the cursor goes to the next line.
TEST_F(LibrosPago, ALineIsNotLeftWithoutItsAmount) {
    abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    const struct {
        int fila;
        QStringList celdas;
        bool borra;
    } lineas[] = {{1, {QStringLiteral("SANT"), QStringLiteral("3"), QString(), QStringLiteral("5566")}, false},
                  {2, {QStringLiteral("CAJA")}, true}};
    QLineEdit* caja = frm->txtEdit2Box();
    for (const auto& l : lineas) {
        const std::string linea = l.celdas.front().toStdString();
        lineaMedio(l.fila, l.celdas);
        const QString enImporte = QStringLiteral("%1,7").arg(l.fila);
        ASSERT_EQ(celdaActual(2), enImporte);
        QTest::keyClick(frm->grid2(), Qt::Key_Return);
        ASSERT_TRUE(caja->isVisible()) << linea;
        if (l.borra) {
            caja->setCursorPosition(int(caja->text().size()));
            while (!caja->text().isEmpty())
                QTest::keyClick(caja, Qt::Key_Backspace);
        }
        dialogos->clear();
        QTest::keyClick(caja, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_FALSE(dialogos->calls().empty()) << linea;
        EXPECT_EQ(dialogos->calls().back().text.toStdString(), "Debe informar el Importe") << linea;
        EXPECT_EQ(dialogos->calls().back().icon(), platform::mb::Critical) << linea;
        EXPECT_TRUE(caja->isVisible()) << linea;
        EXPECT_EQ(celdaActual(2), enImporte) << linea;

        caja->selectAll();
        for (const QChar c : QStringLiteral("1000"))
            QTest::keyClick(caja, c.toLatin1());
        QTest::keyClick(caja, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(caja->isHidden()) << linea;
        EXPECT_EQ(celdaActual(2), QStringLiteral("%1,0").arg(l.fila + 1)) << linea;
        EXPECT_EQ(gFunciones().TextoAImporte(frm->MSFlexGrid2().TextMatrix(l.fila, 7)), importe("1000"));
    }
}

} // namespace
} // namespace caminotest
