// The settlement of a payment order and the code searches on the payment window, over the
// demo's open order.
#include "consulta_falsa.h"
#include "frm_mvpagos_fixture.h"

#include "payment/modelo/formulario_pago.h"

#include "controls/codesearch/busquedacodigo.h"
#include "widgets/flexgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>

namespace {

class LiquidacionVentana : public pagostest::VentanaPagos {
protected:
    // The window in liquidation mode with the demo supplier accepted.
    FrmMvPagos& abreConProveedor() {
        ModGlobal::gParametroAdicional = QStringLiteral("OPGLiquidacion");
        frm = new FrmMvPagos(&reales);
        frm->setLineaComando(QString());
        frm->resize(1200, 760);
        frm->Form_Load();
        frm->show();
        QApplication::setActiveWindow(frm);
        frm->campo(0)->setFocus();
        frm->campo(0)->setText(QStringLiteral("2.1.01.101"));
        frm->BusquedaCodigo1()->hide();
        QTest::keyClick(frm->campo(0), Qt::Key_Return);
        return *frm;
    }
    ServiciosPago reales;
};

TEST_F(LiquidacionVentana, BeforeASupplierTheOrderComboAsksForTheOrder) {
    ModGlobal::gParametroAdicional = QStringLiteral("OPGLiquidacion");
    frm = new FrmMvPagos(&reales);
    frm->setLineaComando(QString());
    frm->Form_Load();
    frm->show();
    QComboBox* cmb = frm->CmbOrden();
    EXPECT_EQ(cmb->currentIndex(), -1);
    EXPECT_EQ(cmb->placeholderText(), QStringLiteral("Seleccione la Orden a Liquidar"));
    frm->hide();
}

TEST_F(LiquidacionVentana, TheChosenOrderLoadsAndTabbingThroughTheComboKeepsTheMeans) {
    FrmMvPagos& f = abreConProveedor();
    QComboBox* cmb = f.CmbOrden();
    ASSERT_EQ(cmb->count(), 2);
    EXPECT_EQ(cmb->itemText(1), QStringLiteral("O.de Pago: 000200000001X"));
    // The supplier rule chose the placeholder: nothing is loaded.
    EXPECT_TRUE(f.estado().mIdOrdenALiquidar.isEmpty());

    cmb->setFocus();
    cmb->setCurrentIndex(1);
    emit cmb->activated(1);
    EXPECT_EQ(f.estado().mIdOrdenALiquidar, QStringLiteral("000200000001X"));
    EXPECT_EQ(f.MSFlexGrid1().TextMatrix(1, 2), QStringLiteral("00001260"));
    EXPECT_EQ(f.MSFlexGrid1().TextMatrix(2, 2), QStringLiteral("00001270"));
    EXPECT_FALSE(f.grid1()->isEnabled());
    EXPECT_EQ(f.TextoCampo(QStringLiteral("Concepto")),
              QStringLiteral("S/O.de Pago:000200000001X a Ferreteria Industrial del Norte S.A."));
    if (const QByteArray ruta = qgetenv("PAGOS_CAPTURA_LIQUIDACION"); !ruta.isEmpty()) {
        f.setTab(1);
        f.grab().save(QString::fromLocal8Bit(ruta));
        f.setTab(0);
    }

    // A means line typed, then Tab through the combo: the line stays.
    GrillaPago& medios = f.MSFlexGrid2();
    medios.AddItem(QStringLiteral("CAJA\tCaja en pesos"));
    const int filas = medios.Rows();
    cmb->setFocus();
    QTest::keyClick(cmb, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_FALSE(cmb->hasFocus());
    EXPECT_EQ(medios.Rows(), filas);
    EXPECT_EQ(medios.TextMatrix(filas - 1, 0), QStringLiteral("CAJA"));

    // Typed characters never reach the combo; Enter moves on.
    cmb->setFocus();
    QTest::keyClick(cmb, Qt::Key_S);
    EXPECT_EQ(cmb->currentIndex(), 1);
    QTest::keyClick(cmb, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(cmb->hasFocus());
    EXPECT_EQ(medios.Rows(), filas);

    // Another supplier: the combo starts again on its placeholder and the order is forgotten, so
    // saving this supplier's payment settles nothing of the other one.
    f.campo(0)->setFocus();
    f.campo(0)->setText(QStringLiteral("2.1.01.102"));
    f.BusquedaCodigo1()->hide();
    QTest::keyClick(f.campo(0), Qt::Key_Return);
    EXPECT_EQ(cmb->currentText(), QStringLiteral("Seleccione una O.de Pago"));
    EXPECT_TRUE(f.estado().mIdOrdenALiquidar.isEmpty());
    f.hide();
}

// A message coming up over the combo takes its focus without any leaving: the order the combo
// shows is loaded only when the clerk leaves it.
TEST_F(LiquidacionVentana, AMessageBoxOverTheOrderComboDoesNotLoadTheOrder) {
    FrmMvPagos& f = abreConProveedor();
    QComboBox* cmb = f.CmbOrden();
    ASSERT_EQ(cmb->count(), 2);
    cmb->setFocus();
    ASSERT_TRUE(cmb->hasFocus());
    cmb->setCurrentIndex(1);
    ASSERT_TRUE(f.estado().mIdOrdenALiquidar.isEmpty());

    QMessageBox aviso(QMessageBox::Information, QStringLiteral("Atencion"), QStringLiteral("Aviso"),
                      QMessageBox::Ok, &f);
    aviso.show();
    QApplication::setActiveWindow(&aviso);
    QApplication::processEvents();
    ASSERT_FALSE(cmb->hasFocus());
    EXPECT_TRUE(f.estado().mIdOrdenALiquidar.isEmpty());
    aviso.hide();
    QApplication::setActiveWindow(&f);
    QApplication::processEvents();
    EXPECT_TRUE(f.estado().mIdOrdenALiquidar.isEmpty());

    // Left with Tab: that one is loaded.
    cmb->setFocus();
    QTest::keyClick(cmb, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(f.estado().mIdOrdenALiquidar, QStringLiteral("000200000001X"));
    f.hide();
}

TEST_F(LiquidacionVentana, ACodeChosenInTheHeaderSearchIsConfirmedAsTyped) {
    ServiciosPago reales2;
    frm = new FrmMvPagos(&reales2);
    frm->setLineaComando(QString());
    frm->Form_Load();
    frm->show();
    QApplication::setActiveWindow(frm);
    frm->campo(0)->setFocus();
    BusquedaCodigo* b = frm->BusquedaCodigo1();
    b->show();
    b->codigo = QStringLiteral(" 2.1.01.101 ");
    emit b->CodigoSeleccionado();
    EXPECT_EQ(frm->campo(0)->text(), QStringLiteral("2.1.01.101"));
    EXPECT_EQ(frm->TextoCampo(QStringLiteral("CABNOMBRE")),
              QStringLiteral("Ferreteria Industrial del Norte S.A."));
    EXPECT_TRUE(b->isHidden());
    // The lookup command hides an open search even in a box without a Tag.
    b->show();
    frm->BusquedaCodigo2()->show();
    frm->estado().mTextoActual = frm->Campo(QStringLiteral("Concepto"));
    frm->CmdConsultar();
    EXPECT_TRUE(b->isHidden());
    EXPECT_TRUE(frm->BusquedaCodigo2()->isHidden());
    frm->hide();
}

TEST_F(LiquidacionVentana, LookupsOnTheMeansGridGoThroughItsEditor) {
    pagostest::VentanaListaFalsa ventana;
    ServiciosPago reales2;
    frm = new FrmMvPagos(&reales2);
    frm->setLineaComando(QString());
    frm->resize(1200, 760);
    frm->Form_Load();
    frm->show();
    QApplication::setActiveWindow(frm);
    frm->campo(0)->setFocus();
    frm->campo(0)->setText(QStringLiteral("2.1.01.101"));
    frm->BusquedaCodigo1()->hide();
    QTest::keyClick(frm->campo(0), Qt::Key_Return);
    frm->setTab(1);
    widgets::FlexGrid* g = frm->grid2();
    GrillaPago& medios = frm->MSFlexGrid2();
    const auto alPie = [&] {
        g->setRow(medios.Rows() - 1);
        g->setCol(0);
        frm->MSFlexGrid2_Click();
    };

    // Two portfolio cheques ticked on the empty last line: one line each.
    alPie();
    const int primera = g->Row();
    dialogos->answer(platform::mb::Yes);
    pagostest::guion().elegir = pagostest::donde(
        "NroComprobanteBancario", {QStringLiteral("0001-00012345"), QStringLiteral("0002-00054321")});
    frm->CmdConsultar();
    EXPECT_EQ(medios.TextMatrix(primera, 5), QStringLiteral("00012345"));
    EXPECT_EQ(medios.TextMatrix(primera + 1, 5), QStringLiteral("00054321"));
    EXPECT_EQ(medios.TextMatrix(primera, 0), medios.TextMatrix(primera + 1, 0));
    EXPECT_FALSE(medios.TextMatrix(primera, 0).isEmpty());
    EXPECT_EQ(g->Row(), primera + 1);

    // "No": the account chosen goes into the cell through the editor.
    alPie();
    const int fila = g->Row();
    dialogos->answer(platform::mb::No);
    pagostest::guion().elegir = pagostest::donde("CodigoOpcional", {QStringLiteral("CAJA")});
    frm->CmdConsultar();
    EXPECT_EQ(medios.TextMatrix(fila, 0), QStringLiteral("CAJA"));
    frm->hide();
}

} // namespace
