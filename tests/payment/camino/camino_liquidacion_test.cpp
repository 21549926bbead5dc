// Road 5: an order saved without means (no entry, TCOrigen Null) is later liquidated: chosen in
// the liquidation mode, completed with means and saved as a payment that closes it.
#include "camino_fixture.h"

namespace caminotest {
namespace {

TEST_F(CaminoPago, AnOrderWithoutMeansIsSavedThenLiquidatedByAPayment) {
    ASSERT_TRUE(reinicia(QStringLiteral("OPGSinMedios")));
    FrmMvPagos& f = abreVentana();
    EXPECT_TRUE(f.estado().mOrdenDePago && f.estado().mSinMedios);
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001302")));
    const QString orden = idEnPantalla();
    aceptaCentrosDeCosto();
    grabar();
    const QString donde =
        QStringLiteral(" FROM V_MV_CPTE WHERE TC = 'OPG' AND IdComprobante = ") + db::sqlLiteral(orden);
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde), QStringLiteral("1"))
        << dialogos->texts().size();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde + QStringLiteral(" AND TCOrigen IS NULL")),
              QStringLiteral("1"));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE TC = 'OPG' AND Sucursal + Numero + "
                             "Letra = ") +
              db::sqlLiteral(orden)),
        QStringLiteral("0"));
    // Nothing printed: the print switch is off and an order without means has no certificates.
    EXPECT_TRUE(impresos.isEmpty());

    const Currency aplicadoOrden = monto(
        QStringLiteral(
            "SELECT SUM(Importe) FROM MV_APLICACION WHERE TC_PRINT = 'OPG' AND IdComprobante_PRINT = ") +
        db::sqlLiteral(orden));
    ASSERT_EQ(aplicadoOrden, importe("121000"));

    // The program started again from the menu to liquidate: the order chosen in its combo. The
    // new session asks the agency for the supplier's rate again.
    rentas.answers.push_back({200, respuestaRentas("2.50")});
    ASSERT_TRUE(reinicia(QStringLiteral("OPGLiquidacion")));
    FrmMvPagos& g = abreVentana();
    EXPECT_TRUE(g.estado().mLiquidacion);
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    eligeOrden(orden);
    ASSERT_EQ(g.estado().mIdOrdenALiquidar, orden);
    ASSERT_EQ(g.MSFlexGrid1().TextMatrix(1, 2), QStringLiteral("00001302"));

    // Cash for what the order leaves to pay once its withholdings are taken.
    Currency resto = gFunciones().TextoAImporte(total(TotalPago::Debitos)) -
                     gFunciones().TextoAImporte(total(TotalPago::Creditos));
    for (TotalPago t :
         {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS, TotalPago::Descuentos})
        resto -= gFunciones().TextoAImporte(total(t));
    ASSERT_TRUE(Currency() < resto);
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 1, 7, resto.toString(2, false)));
    ASSERT_EQ(g.Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
    const QString pago = idEnPantalla();
    aceptaCentrosDeCosto();
    grabar();

    // A payment born of the order, its entry balanced, the order closed and its applications moved.
    const QString dondePago =
        QStringLiteral(" FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") + db::sqlLiteral(pago);
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + dondePago), QStringLiteral("1"))
        << dialogos->texts().size();
    EXPECT_EQ(valor(QStringLiteral("SELECT TCOrigen || '|' || ComprobanteOrigen") + dondePago),
              QStringLiteral("OPG|") + orden);
    const QString asiento =
        QStringLiteral(" FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal + Numero + Letra = ") +
        db::sqlLiteral(pago);
    EXPECT_GE(valor(QStringLiteral("SELECT COUNT(*)") + asiento).toInt(), 2);
    EXPECT_EQ(
        monto(QStringLiteral("SELECT SUM(Importe)") + asiento + QStringLiteral(" AND [DEBE-HABER] = 'D'")),
        monto(QStringLiteral("SELECT SUM(Importe)") + asiento + QStringLiteral(" AND [DEBE-HABER] = 'H'")));
    EXPECT_EQ(monto(QStringLiteral("SELECT SUM(Importe)") + asiento +
                    QStringLiteral(" AND [DEBE-HABER] = 'D' AND Cuenta = '2.1.01.101'")),
              aplicadoOrden);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + asiento +
                    QStringLiteral(" AND [DEBE-HABER] = 'H' AND Importe = %1").arg(resto.toSqlString())),
              QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IFNULL(TCOrigen, '') || '|' || Finalizada") + donde),
              QStringLiteral("0|1"));
    EXPECT_EQ(
        valor(QStringLiteral(
                  "SELECT COUNT(*) FROM MV_APLICACION WHERE TC_PRINT = 'OPG' AND IdComprobante_PRINT = ") +
              db::sqlLiteral(orden)),
        QStringLiteral("0"));
    EXPECT_EQ(monto(QStringLiteral("SELECT SUM(Importe) FROM MV_APLICACION WHERE TC_PRINT = 'PG' AND "
                                   "IdComprobante_PRINT = ") +
                    db::sqlLiteral(pago) + QStringLiteral(" AND numero_Origen = '00001302'")),
              aplicadoOrden);
    // The window emptied for the next one: the combo names no order any more.
    EXPECT_EQ(g.CmbOrden()->count(), 0);
    EXPECT_EQ(g.CmbOrden()->currentText(), QString());
    EXPECT_TRUE(g.estado().mIdOrdenALiquidar.isEmpty());
}

// Printed as it is saved, an order without means gives to pay its debits less its withholdings and
// discounts, in figures and words: the page adds up to what the liquidation pays.
TEST_F(CaminoPago, AnOrderWithoutMeansPrintsWhatItLeavesToPay) {
    ASSERT_TRUE(reinicia(QStringLiteral("OPGSinMedios")));
    abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001302")));
    const QString orden = idEnPantalla();
    frm->setTextoCampo(QStringLiteral("CONCEPTO"), QStringLiteral("Pago factura 1302"));
    pulsa(QStringLiteral("IMPRESORA"));
    aceptaCentrosDeCosto();
    grabar();
    ASSERT_EQ(impresos.size(), 1) << dialogos->texts().size();
    const QString texto = textoPdf(impresos[0]);
    const Currency debitos = monto(
        QStringLiteral(
            "SELECT SUM(Importe) FROM MV_APLICACION WHERE TC_PRINT = 'OPG' AND IdComprobante_PRINT = ") +
        db::sqlLiteral(orden));
    ASSERT_EQ(debitos, importe("121000"));
    const Currency retenido = monto(
        QStringLiteral("SELECT ISNULL(RetGan_Importe, 0) + ISNULL(RetIVA_importe, 0) + ISNULL(RETIBR_Importe, 0) + "
                       "ISNULL(retsuss_importe, 0) + ISNULL(ImpDescuento1, 0) FROM V_MV_CPTE WHERE TC = 'OPG' AND "
                       "IdComprobante = ") +
        db::sqlLiteral(orden));
    ASSERT_TRUE(Currency() < retenido);
    const QString aPagar = (debitos - retenido).toString(2, true);
    for (const QString& e : {QStringLiteral("Total aplicado 121.000,00"), QStringLiteral("Importe a pagar ") + aPagar})
        EXPECT_TRUE(texto.contains(e)) << e.toStdString() << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Ciento Veintiun Mil"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Anticipo"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Concepto: Pago factura 1302"))) << texto.toStdString();
}

} // namespace
} // namespace caminotest
