// The data sheet's road: F6 on the payment window, a double-click on an unpaid voucher of the
// "General" view, and the order for that supplier paid and saved like any other.
#include "camino_fixture.h"

#include "controls/codesearch/busquedacodigo.h"
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/frm_planilla_datos.h"

namespace caminotest {
namespace {

TEST_F(CaminoPago, AVoucherOpenedFromTheDataSheetIsPaidAndSaved) {
    abreVentana();
    QLineEdit* cuenta = frm->campo(0);
    cuenta->setFocus();
    // F6 is pressed and let go in the supplier field, as the clerk's keyboard does.
    QTest::keyClick(cuenta, Qt::Key_F6);
    QApplication::processEvents();
    frmPlanillaDatos* hoja = frmPlanillaDatos::Existente();
    ASSERT_NE(hoja, nullptr);
    struct Borra {
        frmPlanillaDatos* h;
        ~Borra() { delete h; }
    } borra{hoja};
    ASSERT_TRUE(hoja->isVisible());
    EXPECT_TRUE(frm->BusquedaCodigo1()->isHidden());

    widgets::FlexGrid* g = hoja->BxDbGridCFiltros1->MSFlexGrid1;
    const int c = hoja->BxDbGridCFiltros1->IndiceColumna(QStringLiteral("IDCOMPROBANTE"));
    int fila = -1;
    for (int f = 1; f < g->Rows() && fila < 0; ++f)
        if (g->TextMatrix(f, c).trimmed() == QLatin1String("000300000131A")) fila = f;
    ASSERT_GT(fila, 0);
    g->scrollTo(g->model()->index(fila - g->FixedRows(), c));
    const QRect celda = g->cellRect(fila, c);
    ASSERT_FALSE(celda.isEmpty());
    const QPoint punto = g->viewport()->mapFrom(g, celda.center());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, punto);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, punto);
    QApplication::processEvents();

    // The supplier accepted, its voucher ticked, and no search left open over the header.
    EXPECT_EQ(cuenta->text(), QStringLiteral("2.1.01.105"));
    EXPECT_EQ(frm->campo(1)->text(), QStringLiteral("Maderera del Litoral S.R.L."));
    EXPECT_TRUE(frm->BusquedaCodigo1()->isHidden());
    widgets::ListItem* factura = itemPendiente(QStringLiteral("FCC"), QStringLiteral("00000131"));
    ASSERT_NE(factura, nullptr);
    EXPECT_TRUE(factura->Checked());
    dialogos->clear();

    // Back on the payment window: paid in cash and saved with F2.
    frm->activateWindow();
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    Currency resto = gFunciones().TextoAImporte(total(TotalPago::Debitos));
    for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
        resto -= gFunciones().TextoAImporte(total(t));
    ASSERT_TRUE(escribe(2, 1, 7, resto.toString(2, false)));
    const QString id = idEnPantalla();
    aceptaCentrosDeCosto();
    grabar();
    EXPECT_EQ(valor(QStringLiteral("SELECT Cuenta FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") +
                    db::sqlLiteral(id)),
              QStringLiteral("2.1.01.105"));
    EXPECT_EQ(monto(QStringLiteral("SELECT SUM(Importe) FROM MV_APLICACION WHERE TC = 'PG' AND "
                                   "Tco_Origen = 'FCC' AND numero_Origen = '00000131'")),
              importe("7260"));
}

} // namespace
} // namespace caminotest
