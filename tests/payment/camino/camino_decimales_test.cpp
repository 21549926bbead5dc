// Balances with more decimals than the window shows, as a foreign-currency voucher at a quotation
// leaves them: the order applies exactly what it pays, its entry balances and nothing stays
// pending by a fraction of a cent.
#include "camino_fixture.h"

namespace caminotest {
namespace {

const QString kProveedor = QStringLiteral("2.1.01.104");

class CaminoDecimales : public CaminoPago {
protected:
    // A voucher of Servicios Graficos Mendez, with its purchases entry line on side `lado`.
    static QStringList comprobante(const char* tc, const QString& numero, const char* monto, const char* lado,
                                   const char* letra = "B") {
        const QString dia = db::sqlLiteral(diaDemo().date().addDays(-3).toString(Qt::ISODate));
        const QString t = QString::fromLatin1(tc), l = QString::fromLatin1(letra);
        return {QStringLiteral("INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, "
                               "Nombre, CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, "
                               "UNEGOCIO_DESTINO, Usuario, Moneda, Estado, ANULADA, Finalizada) VALUES (%1, %1, "
                               "'%4', '0009%2%5', 0, '2.1.01.104', 'Servicios Graficos Mendez', '   6', %3, %3, "
                               "'0009', '%2', '%5', '   1', '   1', 'admin', '1', '0', 0, 0)")
                    .arg(dia, numero, QLatin1String(monto), t, l),
                QStringLiteral("INSERT INTO MV_ASIENTOS (Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, [numero "
                               "asiento], Periodo, TC, Sucursal, Numero, Letra, Tipo_Reg, Moneda, Cotizacion, "
                               "Cuenta, Secuencia, [DEBE-HABER], Importe, cabcuenta, liva_impnetograv, Liva_Exento, "
                               "LIVA_ImpNetoNGrav, LIVA_TOTAL, liva_aliciva) VALUES (%1, %1, '   1', %2, %3, '2', "
                               "'%6', '0009', '%4', '%8', 'CO', '   1', 1, '2.1.01.104', 1, '%7', %5, "
                               "'2.1.01.104', %5, 0, 0, %5, 0)")
                    .arg(dia)
                    .arg(diaDemo().date().month())
                    .arg(790000 + numero.right(3).toInt())
                    .arg(numero, QLatin1String(monto), t, QLatin1String(lado), l)};
    }

    std::string textos() {
        const auto t = dialogos->texts();
        return QStringList(t.begin(), t.end()).join(u'|').toStdString();
    }

    // The sum of an amount column, row by row and exact (SQLite's SUM goes through a double).
    Currency suma(const QString& sql) {
        db::Recordset rs;
        rs.Open(sql, gDB().gCnn);
        Currency s;
        for (; !rs.Eof(); rs.MoveNext())
            s += rs.Fields(0).toCurrency();
        rs.Close();
        return s;
    }

    // A text pasted into a cell's box and Enter: the box checks it as a whole.
    bool pega(int fila, int columna, const QString& texto) {
        irA(2, fila, columna);
        QTest::keyClick(frm->grid2(), Qt::Key_Space);
        QLineEdit* caja = frm->txtEdit2Box();
        if (caja->isHidden()) return false;
        caja->setText(texto);
        QTest::keyClick(caja, Qt::Key_Return);
        QApplication::processEvents();
        return caja->isHidden();
    }

    void grabaSinMas() {
        frm->txtEdit2Box()->hide();
        frm->BusquedaCodigo2()->hide();
        aceptaCentrosDeCosto();
        dialogos->clear();
        grabar();
    }

    // The saved order: its amount equals what it applies itself, its entry balances and neither
    // it nor the vouchers `numeros` stay pending.
    void saldada(const QString& id, const Currency& importeOrden, const QStringList& numeros) {
        const QString donde = QStringLiteral(" WHERE TC = 'PG' AND IdComprobante = ") + db::sqlLiteral(id);
        ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE") + donde), QStringLiteral("1")) << textos();
        EXPECT_EQ(monto(QStringLiteral("SELECT Importe FROM V_MV_CPTE") + donde), importeOrden);
        EXPECT_EQ(suma(QStringLiteral("SELECT Importe FROM MV_APLICACION WHERE TC = 'PG' AND Sucursal + Numero + "
                                      "Letra = %1").arg(db::sqlLiteral(id))),
                  importeOrden);
        const QString asiento =
            QStringLiteral(" FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal + Numero + Letra = ") + db::sqlLiteral(id);
        const Currency debe = suma(QStringLiteral("SELECT Importe") + asiento + QStringLiteral(" AND [DEBE-HABER] = 'D'"));
        EXPECT_EQ(debe, importeOrden);
        EXPECT_EQ(suma(QStringLiteral("SELECT Importe") + asiento + QStringLiteral(" AND [DEBE-HABER] = 'H'")), debe);
        EXPECT_EQ(suma(QStringLiteral("SELECT CABImporte") + asiento + QStringLiteral(" AND Secuencia = 1")),
                  importeOrden);
        for (const char* vista : {"CO_cptes_creditos_pendientes", "CO_cptes_impagos"}) {
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Cuenta = '2.1.01.104' AND TC = 'PG'")
                                .arg(QLatin1String(vista))),
                      QStringLiteral("0"))
                << vista;
            for (const QString& n : numeros)
                EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Cuenta = '2.1.01.104' AND Numero = %2")
                                    .arg(QLatin1String(vista), db::sqlLiteral(n))),
                          QStringLiteral("0"))
                    << vista << " " << n.toStdString();
        }
        for (const auto& c : dialogos->calls())
            EXPECT_FALSE(c.text.contains(QStringLiteral("anticipo"))) << c.text.toStdString();
    }

    void abreProveedor() {
        abreVentana();
        eligeProveedor(kProveedor);
        dialogos->clear();
    }
};

// A voucher of 1.234,5678 paid whole: the Diferencia offers the remainder with its decimals; cash
// typed with the shown decimals (over by less than a cent) or taken from it settles the voucher.
TEST_F(CaminoDecimales, AFourDecimalBalancePaidWithTheDiferenciaLeavesNothingPending) {
    const struct {
        const char* tecleado;
        bool pegado;
    } casos[] = {{"1234,57", false}, {"1.234,5678", true}};
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecleado);
        const QString numero = QStringLiteral("0000993%1").arg(n++);
        ejecuta(comprobante("FCC", numero, "1234.5678", "H"));
        if (!frm)
            abreProveedor();
        else {
            eligeProveedor(kProveedor);
            dialogos->clear();
        }
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), numero)) << textos();
        EXPECT_EQ(celda(1, 1, 5), importe("1234.5678"));
        // The boxes keep the configured decimals; the remainder to pay carries its own.
        EXPECT_EQ(total(TotalPago::Debitos), QStringLiteral("1.234,57"));
        ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
        EXPECT_EQ(frm->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("Diferencia"));
        EXPECT_EQ(total(TotalPago::Anticipo), QStringLiteral("1.234,5678"));
        const QString efectivo = QString::fromLatin1(c.tecleado);
        ASSERT_TRUE(c.pegado ? pega(1, 7, efectivo) : escribe(2, 1, 7, efectivo)) << textos();
        EXPECT_EQ(frm->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
        const QString id = idEnPantalla();
        grabaSinMas();
        saldada(id, importe("1234.5678"), {numero});
        // The next load of the supplier offers no credit of the order.
        eligeProveedor(kProveedor);
        EXPECT_EQ(frm->LvwCreditos().Count(), 0);
    }
}

// Invoices of 5.156.015.171.001,05, 1.234,5678 and 0,01 with a credit note of 77,7777, cash and a
// cheque: the order's amount is what its applications add up to, to the ten-thousandth.
TEST_F(CaminoDecimales, AMixedOrderAppliesExactlyItsAmount) {
    ejecuta(comprobante("FCC", QStringLiteral("00009941"), "5156015171001.05", "H") +
            comprobante("FCC", QStringLiteral("00009942"), "1234.5678", "H") +
            comprobante("FCC", QStringLiteral("00009943"), "0.01", "H") +
            comprobante("NCC", QStringLiteral("00009944"), "77.7777", "D"));
    abreProveedor();
    for (const char* n : {"00009941", "00009942", "00009943"})
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QString::fromLatin1(n))) << n << textos();
    frm->setTab(1);
    widgets::ListView* l = frm->lvwCreditos();
    widgets::ListItem* nota = nullptr;
    for (int i = 1; i <= l->ListItemsCount(); ++i)
        if (l->ListItems(i)->SubItems(2) == QStringLiteral("00009944")) nota = l->ListItems(i);
    ASSERT_TRUE(nota);
    nota->setCheckState(0, Qt::Checked);
    QApplication::processEvents();
    ASSERT_EQ(frm->MSFlexGrid2().TextMatrix(1, 0).trimmed(), QStringLiteral("NCC"));
    // A cheque of 1.000,00 and cash for the rest, taken from the Diferencia.
    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("BNA")));
    ASSERT_TRUE(escribe(2, 2, 4, QStringLiteral("A")));
    ASSERT_TRUE(escribe(2, 2, 5, QStringLiteral("13"))) << textos();
    ASSERT_TRUE(escribe(2, 2, 6, platform::Date().addDays(5).toString(QStringLiteral("dd/MM/yyyy")))) << textos();
    ASSERT_TRUE(escribe(2, 2, 7, QStringLiteral("1000"))) << textos();
    frm->BusquedaCodigo2()->hide();
    const Currency orden = importe("5156015172157.8501");
    EXPECT_EQ(total(TotalPago::Anticipo), QStringLiteral("5.156.015.171.157,8501"));
    ASSERT_TRUE(escribe(2, 3, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(pega(3, 7, total(TotalPago::Anticipo))) << textos();
    EXPECT_EQ(celda(2, 3, 7), importe("5156015171157.8501"));
    const QString id = idEnPantalla();
    grabaSinMas();
    saldada(id, orden, {QStringLiteral("00009941"), QStringLiteral("00009942"), QStringLiteral("00009943"),
                        QStringLiteral("00009944")});
    EXPECT_EQ(suma(QStringLiteral("SELECT Importe FROM MV_APLICACION WHERE TC = 'NCC' AND Numero = '00009944'")),
              importe("77.7777"));
}

// Invoices of 1.234,5678, 0,0044, 33,3333 and 0,9999 with a credit of 0,0001, cash of 100,12 and
// the Diferencia pasted, printed: the rows print to the cent (1.268,90 applied) while the means
// pay the exact 1.268,9054; the paper shows no advance, as the database holds none.
TEST_F(CaminoDecimales, APrintedOrderShowsNoAdvanceTheDatabaseDoesNotHold) {
    const char* facturas[][2] = {
        {"00009961", "1234.5678"}, {"00009962", "0.0044"}, {"00009963", "33.3333"}, {"00009964", "0.9999"}};
    QStringList sentencias = comprobante("NCC", QStringLiteral("00009965"), "0.0001", "D");
    for (const auto& f : facturas)
        sentencias += comprobante("FCC", QString::fromLatin1(f[0]), f[1], "H");
    ejecuta(sentencias);
    abreProveedor();
    for (const auto& f : facturas)
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QString::fromLatin1(f[0]))) << f[0] << textos();
    frm->setTab(1);
    widgets::ListView* l = frm->lvwCreditos();
    widgets::ListItem* nota = nullptr;
    for (int i = 1; i <= l->ListItemsCount(); ++i)
        if (l->ListItems(i)->SubItems(2) == QStringLiteral("00009965")) nota = l->ListItems(i);
    ASSERT_TRUE(nota);
    nota->setCheckState(0, Qt::Checked);
    QApplication::processEvents();
    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 2, 7, QStringLiteral("100,12"))) << textos();
    frm->BusquedaCodigo2()->hide();
    EXPECT_EQ(total(TotalPago::Anticipo), QStringLiteral("1.168,7853"));
    ASSERT_TRUE(escribe(2, 3, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(pega(3, 7, total(TotalPago::Anticipo))) << textos();
    EXPECT_EQ(frm->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
    const QString id = idEnPantalla();
    pulsa(QStringLiteral("IMPRESORA"));
    ASSERT_TRUE(frm->ImpresoraChecked());
    grabaSinMas();
    saldada(id, importe("1268.9053"), {QStringLiteral("00009961"), QStringLiteral("00009962"),
                                       QStringLiteral("00009963"), QStringLiteral("00009964"),
                                       QStringLiteral("00009965")});
    ASSERT_FALSE(impresos.isEmpty());
    const QString papel = textoPdf(impresos.front());
    EXPECT_TRUE(papel.contains(QStringLiteral("Total aplicado 1.268,90"))) << papel.toStdString();
    EXPECT_FALSE(papel.contains(QStringLiteral("Anticipo"))) << papel.toStdString();
}

// A remainder of 0,0001 already stored (an order that applied a cent's fraction more than its
// amount) is ticked and paid; a voucher another order paid meanwhile is refused with its balance.
TEST_F(CaminoDecimales, AStoredRemainderIsPaidAndAVoucherPaidMeanwhileIsRefusedWithItsBalance) {
    ejecuta(comprobante("FCC", QStringLiteral("00009951"), "10.0001", "H") +
            comprobante("PG", QStringLiteral("00009952"), "10", "D", "A") +
            QStringList{QStringLiteral(
                "INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, Tco_Origen, Sucursal_Origen, "
                "numero_Origen, Letra_Origen, IDCOMPROBANTE_ORIGEN, Importe, TC_PRINT, IdComprobante_PRINT) VALUES "
                "('2.1.01.104', 'PG', '0009', '00009952', 'A', 'FCC', '0009', '00009951', 'B', '000900009951B', "
                "10.0001, 'PG', '000900009952A')")});
    abreProveedor();
    ASSERT_TRUE(tilda(QStringLiteral("PG"), QStringLiteral("00009952"))) << textos();
    EXPECT_EQ(celda(1, 1, 5), importe("0.0001"));
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    EXPECT_EQ(total(TotalPago::Anticipo), QStringLiteral("0,0001"));
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("0,01"))) << textos();
    QString id = idEnPantalla();
    grabaSinMas();
    saldada(id, importe("0.0001"), {QStringLiteral("00009952")});

    // Another station pays all but 0,0044 of a voucher while it is on screen.
    ejecuta(comprobante("FCC", QStringLiteral("00009953"), "123456789012.3456", "H"));
    eligeProveedor(kProveedor);
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009953"))) << textos();
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("123456789012,35"))) << textos();
    ejecuta({QStringLiteral(
        "INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, Tco_Origen, Sucursal_Origen, numero_Origen, "
        "Letra_Origen, IDCOMPROBANTE_ORIGEN, Importe, TC_PRINT, IdComprobante_PRINT) VALUES ('2.1.01.104', 'PG', "
        "'0009', '00009954', 'A', 'FCC', '0009', '00009953', 'B', '000900009953B', 123456789012.3412, 'PG', "
        "'000900009954A')")});
    id = idEnPantalla();
    grabaSinMas();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") +
                    db::sqlLiteral(id)),
              QStringLiteral("0"));
    QStringList refusals;
    for (const auto& c : dialogos->calls())
        if (c.text.contains(QStringLiteral("fue pagado por otra orden"))) refusals << c.text;
    EXPECT_EQ(refusals, QStringList(QStringLiteral(
                            "El comprobante FCC 0009-00009953 B tiene saldo 0,0044: fue pagado por otra orden.")))
        << textos();
}

// The remainder the Diferencia shows typed key by key into the cash, as it can be pasted: a third
// decimal of another figure is still refused at its key.
TEST_F(CaminoDecimales, TheDiferenciasRemainderCanBeTypedKeyByKey) {
    ejecuta(comprobante("FCC", QStringLiteral("00009961"), "970.0049", "H"));
    abreProveedor();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009961"))) << textos();
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    EXPECT_EQ(total(TotalPago::Anticipo), QStringLiteral("970,0049"));
    const QString decimales = QStringLiteral("Campo Importe: Se admiten hasta 2 decimales");
    const struct {
        const char* teclas;
        QStringList avisos;
        const char* queda;
    } casos[] = {
        {"970,005", {decimales}, "970"},
        {"971,0049", {decimales, decimales}, "971"},
        {"970.0049", {}, "970.0049"}, // the keypad's point
        {"970,0049", {}, "970.0049"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.teclas);
        dialogos->clear();
        EXPECT_TRUE(escribe(2, 1, 7, QString::fromLatin1(c.teclas))) << textos();
        QStringList avisos;
        for (const auto& d : dialogos->calls())
            if (d.kind == testsupport::RecordedDialog::Kind::TimedNotice) avisos << d.text;
        EXPECT_EQ(avisos.join(u'|').toStdString(), c.avisos.join(u'|').toStdString());
        EXPECT_EQ(celda(2, 1, 7), importe(c.queda));
    }
    EXPECT_EQ(frm->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
    const QString id = idEnPantalla();
    grabaSinMas();
    saldada(id, importe("970.0049"), {QStringLiteral("00009961")});
}

// Cash and then a cheque from the portfolio 0,0049 over the debits: the cash takes the excess, the
// cheque leaves the portfolio by its whole amount.
TEST_F(CaminoDecimales, AChequeFromThePortfolioLeavesItWhole) {
    ejecuta(comprobante("FCC", QStringLiteral("00009971"), "42600.0051", "H"));
    abreProveedor();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009971"))) << textos();
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("100,01"))) << textos();
    for (const auto& [col, texto] : {std::pair{0, "VALT"}, {2, "3"}, {4, "C"}, {5, "778899"}})
        ASSERT_TRUE(escribe(2, 2, col, QString::fromLatin1(texto))) << texto << textos();
    ASSERT_EQ(celda(2, 2, 7), importe("42500"));
    EXPECT_EQ(frm->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
    const QString id = idEnPantalla();
    grabaSinMas();
    saldada(id, importe("42600.0051"), {QStringLiteral("00009971")});
    const QString lineas =
        QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal + Numero + "
                       "Letra = %1 AND [DEBE-HABER] = 'H' AND Importe = ")
            .arg(db::sqlLiteral(id));
    EXPECT_EQ(valor(lineas + importe("42500").toSqlString()), QStringLiteral("1"));
    EXPECT_EQ(valor(lineas + importe("100.0051").toSqlString()), QStringLiteral("1"));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM V_ChequesEnCartera WHERE NroComprobanteBancario LIKE "
                             "'%778899'")),
        QStringLiteral("0"));
}

} // namespace
} // namespace caminotest
