// Amounts near what an order holds (922.337.203.685.477,58): a supplier whose vouchers add up past
// it is refused whole with the reason, and an order whose every figure fits is taken and saved.
#include "camino_fixture.h"

namespace caminotest {
namespace {

class CaminoDesbordes : public CaminoPago {
protected:
    std::string textos() {
        const auto t = dialogos->texts();
        return QStringList(t.begin(), t.end()).join(u'|').toStdString();
    }
    // A pending invoice of Servicios Graficos Mendez with its entry line (all of it taxed).
    static QStringList factura(const QString& numero, const char* monto) {
        const QString dia = db::sqlLiteral(diaDemo().date().addDays(-3).toString(Qt::ISODate));
        return {QStringLiteral("INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, "
                               "Nombre, CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, "
                               "UNEGOCIO_DESTINO, Usuario, Moneda, Estado, ANULADA, Finalizada) VALUES (%1, %1, "
                               "'FCC', '0009%2B', 0, '2.1.01.104', 'Servicios Graficos Mendez', '   6', %3, %3, "
                               "'0009', '%2', 'B', '   1', '   1', 'admin', '1', '0', 0, 0)")
                    .arg(dia, numero, QLatin1String(monto)),
                QStringLiteral("INSERT INTO MV_ASIENTOS (Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, [numero "
                               "asiento], Periodo, TC, Sucursal, Numero, Letra, Tipo_Reg, Moneda, Cotizacion, "
                               "Cuenta, Secuencia, [DEBE-HABER], Importe, cabcuenta, liva_impnetograv, Liva_Exento, "
                               "LIVA_ImpNetoNGrav, LIVA_TOTAL, liva_aliciva) VALUES (%1, %1, '   1', %2, %3, '2', "
                               "'FCC', '0009', '%4', 'B', 'CO', '   1', 1, '2.1.01.104', 1, 'H', %5, "
                               "'2.1.01.104', %5, 0, 0, %5, 0)")
                    .arg(dia)
                    .arg(diaDemo().date().month())
                    .arg(790000 + numero.right(3).toInt())
                    .arg(numero, QLatin1String(monto))};
    }
};

// Two invoices of 900.000.000.000.000,00: their total passes the limit. The supplier is refused
// once, in words, with nothing of it left on screen; the window goes on with another supplier.
TEST_F(CaminoDesbordes, ASupplierWhoseVouchersPassTheLimitIsRefusedAndTheWindowGoesOn) {
    ejecuta(factura(QStringLiteral("00009901"), "900000000000000") + factura(QStringLiteral("00009902"), "900000000000000"));
    FrmMvPagos& f = abreVentana();
    dialogos->clear();
    eligeProveedor(QStringLiteral("2.1.01.104"));
    ASSERT_EQ(dialogos->calls().size(), 1u) << textos();
    EXPECT_EQ(dialogos->calls().front().text.toStdString(),
              "El total de los comprobantes pendientes del proveedor supera el mayor importe posible "
              "(922.337.203.685.477,58): no se puede cargar en una orden.");
    EXPECT_EQ(f.LvwPendientes().Count(), 0);
    EXPECT_TRUE(f.TextoCampo(QStringLiteral("CABNOMBRE")).isEmpty());
    EXPECT_EQ(f.MSFlexGrid1().TextMatrix(1, 0).trimmed(), QString());
    EXPECT_EQ(f.MSFlexGrid1().TextMatrix(1, 5).trimmed(), QString());

    dialogos->clear();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00000500")));
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("1000")));
    EXPECT_EQ(celda(2, 1, 7), Currency::fromInt(1000));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("CABNOMBRE")), QStringLiteral("Ferreteria Industrial del Norte S.A."));
}

// One invoice of 900.000.000.000.000,00 paid with as much cash: every figure of the order fits, so
// the cash is taken and the order saved as shown.
TEST_F(CaminoDesbordes, AnOrderWhoseEveryFigureFitsIsTakenAndSaved) {
    ejecuta(factura(QStringLiteral("00009903"), "900000000000000"));
    abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.104"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009903")));
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("900000000000000"))) << textos();
    EXPECT_EQ(total(TotalPago::Debitos), QStringLiteral("900.000.000.000.000,00"));
    EXPECT_EQ(total(TotalPago::Anticipo), QStringLiteral("0,00"));
    // A second line that would pass the limit is refused, naming the means.
    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("CAJA")));
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
    dialogos->clear();
    EXPECT_FALSE(escribe(2, 2, 7, QStringLiteral("22337203685478")));
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_EQ(dialogos->calls().back().text.toStdString(),
              "La suma de los medios de pago, retenciones y descuentos supera el mayor importe posible "
              "(922.337.203.685.477,58).");
    frm->txtEdit2Box()->hide();
    frm->BusquedaCodigo2()->hide();

    // F2 saves the order as shown: the whole whole-order check passes on the same figures.
    frm->MSFlexGrid2().setTextMatrix(2, 0, QString());
    const QString id = idEnPantalla();
    aceptaCentrosDeCosto();
    dialogos->clear();
    grabar();
    const QString donde = QStringLiteral(" WHERE TC = 'PG' AND IdComprobante = ") + db::sqlLiteral(id);
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE") + donde), QStringLiteral("1")) << textos();
    EXPECT_EQ(monto(QStringLiteral("SELECT Importe FROM V_MV_CPTE") + donde), importe("900000000000000"));
    EXPECT_EQ(aplicado(id, QStringLiteral("00009903")), importe("900000000000000"));
}

// Balances around 2^53 ten-thousandths and up to the largest amount: each is taken from the pending
// list, paid with as much cash, saved and read back as it is, leaving nothing pending and no credit.
TEST_F(CaminoDesbordes, LargeBalancesArePaidAndSavedExact) {
    struct Caso {
        const char* numero;
        const char* saldo;
        const char* tecleado;
    };
    const Caso casos[] = {
        {"00009911", "900719925474.09", "900719925474,09"},
        {"00009912", "5156015171001.05", "5156015171001,05"},
        {"00009913", "6867240333270.48", "6867240333270,48"},
        {"00009914", "9454603651631.10", "9454603651631,10"},
        {"00009915", "99999999999999.99", "99999999999999,99"},
        {"00009916", "922337203685477.58", "922337203685477,58"},
    };
    abreVentana();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.saldo);
        const QString numero = QString::fromLatin1(c.numero);
        // one at a time: together they would pass the largest amount
        ejecuta(factura(numero, c.saldo));
        eligeProveedor(QStringLiteral("2.1.01.104"));
        dialogos->clear();
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), numero)) << textos();
        EXPECT_EQ(celda(1, 1, 5), importe(c.saldo));
        ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
        ASSERT_TRUE(escribe(2, 1, 7, QString::fromLatin1(c.tecleado))) << textos();
        EXPECT_EQ(celda(2, 1, 7), importe(c.saldo));
        frm->txtEdit2Box()->hide();
        frm->BusquedaCodigo2()->hide();
        const QString id = idEnPantalla();
        aceptaCentrosDeCosto();
        dialogos->clear();
        grabar();
        const QString donde = QStringLiteral(" WHERE TC = 'PG' AND IdComprobante = ") + db::sqlLiteral(id);
        ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE") + donde), QStringLiteral("1")) << textos();
        EXPECT_EQ(monto(QStringLiteral("SELECT Importe FROM V_MV_CPTE") + donde), importe(c.saldo));
        EXPECT_EQ(aplicado(id, numero), importe(c.saldo));
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CO_cptes_impagos WHERE Cuenta = '2.1.01.104' AND "
                                       "Numero = '%1'").arg(numero)),
                  QStringLiteral("0"));
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CO_cptes_impagos WHERE Cuenta = '2.1.01.104' AND TC = 'PG'")),
                  QStringLiteral("0"));
    }
}

} // namespace
} // namespace caminotest
