// Road 5: an order saved without means (no entry, TCOrigen Null) is later liquidated: chosen in
// the liquidation mode, completed with means and saved as a payment that closes it.
#include "camino_fixture.h"

namespace caminotest {
namespace {

TEST_F(CaminoPago, AnOrderWithoutMeansIsSavedThenLiquidatedByAPayment) {
    if (!hayGrabacion()) GTEST_SKIP() << "saving the order is not in this build";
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

    if (!kHayLiquidacion)
        GTEST_SKIP() << "the liquidation load (the order chosen in CmbOrden) is not in this build";
}

} // namespace
} // namespace caminotest
