// Business unit and cash box, the form-level keys and the layout on the window.
#include "frm_mvpagos_fixture.h"

#include "controls/codesearch/busquedacodigo.h"
#include "formkit/status_bar.h"
#include "widgets/flexgrid.h"
#include "widgets/listview.h"
#include "widgets/tabcontrol.h"
#include "widgets/vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QHeaderView>
#include <QTest>

namespace {

using pagostest::VentanaPagos;
namespace mb = platform::mb;

class UnidadPagos : public VentanaPagos {
protected:
    QStringList items(QComboBox* c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
    QString cajaEnBarra(FrmMvPagos& f) {
        QLabel* panel = ModGlobal::PanelBarraEstado(f.sbStatusBar(), QStringLiteral("CAJA"));
        return panel ? panel->text() : QString();
    }
};

TEST_F(UnidadPagos, AtStartOnlyTheUsersOwnUnitIsLoaded) {
    FrmMvPagos& f = abre();
    EXPECT_TRUE(f.FrmChange()->isHidden());
    EXPECT_EQ(items(f.cboUnegocio()), QStringList{QStringLiteral("   1 CASA CENTRAL")});
    EXPECT_TRUE(items(f.cboCaja()).isEmpty());
    EXPECT_EQ(f.estado().mUNegocio, QStringLiteral("   1"));
    EXPECT_EQ(f.Etiqueta(QStringLiteral("LBLUNEG")), QStringLiteral("   1"));
    EXPECT_TRUE(f.BotonHabilitado(QStringLiteral("UNIDADNEGOCIO")));
}

TEST_F(UnidadPagos, ACentralAdministratorChoosesUnitAndBox) {
    FrmMvPagos& f = abre();
    const int antes = servicios.preguntasAgente;
    dialogos->answer(mb::Yes);
    f.UtilBrix1_click(QStringLiteral("UNIDADNEGOCIO"));
    EXPECT_FALSE(f.FrmChange()->isHidden());
    EXPECT_TRUE(f.FrmEnc()->isHidden());
    // Own unit first, then the others in code order.
    EXPECT_EQ(items(f.cboUnegocio()),
              (QStringList{QStringLiteral("   1 CASA CENTRAL"), QStringLiteral("   2 SUCURSAL NORTE")}));
    // The user's box first, then those of the unit and of no unit.
    EXPECT_EQ(items(f.cboCaja()),
              (QStringList{QStringLiteral("   1 CAJA 1"), QStringLiteral("   3 CAJA GENERAL")}));
    f.cboUnegocio()->setCurrentIndex(1);
    // The user's box belongs to another unit: not offered.
    EXPECT_EQ(items(f.cboCaja()),
              (QStringList{QStringLiteral("   2 CAJA 2"), QStringLiteral("   3 CAJA GENERAL"),
                           QStringLiteral("   4 CAJA NORTE 2")}));
    EXPECT_EQ(f.cboCaja()->currentIndex(), 0);
    servicios.agente = true;
    EXPECT_TRUE(cajaEnBarra(f).startsWith(QStringLiteral("   1 ")));
    f.cmdSiguiente_Click();
    // The status bar follows at once.
    EXPECT_EQ(cajaEnBarra(f), QStringLiteral("   2 CAJA 2"));
    EXPECT_EQ(ModGlobal::gUNegocio, QStringLiteral("   2"));
    EXPECT_EQ(ModGlobal::gCaja, QStringLiteral("   2"));
    EXPECT_EQ(f.estado().mUNegocio, QStringLiteral("   2"));
    EXPECT_EQ(f.Etiqueta(QStringLiteral("LBLUNEG")), QStringLiteral("   2"));
    EXPECT_TRUE(f.FrmChange()->isHidden());
    EXPECT_FALSE(f.FrmEnc()->isHidden());
    // The withholding flags are asked again for the new unit.
    EXPECT_EQ(servicios.preguntasAgente, antes + 2);
    EXPECT_TRUE(f.estado().mAgenteRetencion);
}

TEST_F(UnidadPagos, ResizingTheWindowLaysThePanelsOutAgainAndChangesNoText) {
    FrmMvPagos& f = abre();
    f.show();
    QStatusBar* barra = f.sbStatusBar();
    QLabel* usuario = ModGlobal::PanelBarraEstado(barra, QStringLiteral("USUARIO"));
    QLabel* mensaje = ModGlobal::PanelBarraEstado(barra, QStringLiteral("MENSAJE"));
    ASSERT_TRUE(usuario && mensaje);
    const QString antes = usuario->text();
    ASSERT_FALSE(antes.isEmpty());
    const QString previo = ModGlobal::gUsuarioSistema;
    ModGlobal::gUsuarioSistema = QStringLiteral("otro");
    f.resize(760, 700);
    QTRY_COMPARE(mensaje->maximumWidth(), int(barra->width() * 0.3));
    EXPECT_EQ(usuario->text(), antes);
    ModGlobal::gUsuarioSistema = previo;
}

TEST_F(UnidadPagos, AUnitWithoutCashBoxesIsRefused) {
    FrmMvPagos& f = abre();
    gDB().gCnn.Execute(
        QStringLiteral("DELETE FROM V_TA_Cajas WHERE UNIDADNEGOCIO IS NULL OR IdCajas <> '   1'"));
    dialogos->answer(mb::Yes);
    f.cmdChange_Click();
    f.cboUnegocio()->setCurrentIndex(1);
    EXPECT_EQ(f.cboCaja()->count(), 0);
    f.cmdSiguiente_Click();
    EXPECT_EQ(dialogos->calls().back().title, QStringLiteral("Aviso al Operador"));
    EXPECT_FALSE(f.FrmChange()->isHidden());
    EXPECT_EQ(ModGlobal::gUNegocio, QStringLiteral("   1"));
}

TEST_F(UnidadPagos, OtherUsersCannotChangeTheUnit) {
    servicios.adminCentral = false;
    FrmMvPagos& f = abre();
    EXPECT_FALSE(f.BotonHabilitado(QStringLiteral("UNIDADNEGOCIO")));
    EXPECT_EQ(f.Etiqueta(QStringLiteral("LBLUNEG")), QString());
    f.campo(0)->setText(QStringLiteral("2.1.01.101"));
    dialogos->answer(mb::Yes);
    f.cmdChange_Click();
    // The order is reset but the frame stays hidden.
    EXPECT_EQ(f.campo(0)->text(), QStringLiteral("2.1.01."));
    EXPECT_TRUE(f.FrmChange()->isHidden());
    EXPECT_FALSE(f.FrmEnc()->isHidden());
}

class TeclasPagos : public VentanaPagos {};

TEST_F(TeclasPagos, ShiftWithEnterOrArrowsMovesBetweenTheTabs) {
    FrmMvPagos& f = abre();
    f.show();
    f.setTab(1);
    int tecla = 13;
    f.Form_KeyDown(tecla, 1);
    EXPECT_EQ(tecla, 0);
    EXPECT_EQ(f.Tab(), 0);
    EXPECT_EQ(f.grid1()->Row(), 1);
    EXPECT_EQ(f.grid1()->Col(), 0);
    tecla = 40;
    f.Form_KeyDown(tecla, 1);
    EXPECT_EQ(f.Tab(), 1);
    tecla = 13;
    f.Form_KeyDown(tecla, 0);
    EXPECT_EQ(tecla, 13);
    EXPECT_EQ(f.Tab(), 1);
    f.Form_KeyDown(tecla, 3);
    EXPECT_EQ(f.Tab(), 1);
    f.hide();
}

TEST_F(TeclasPagos, TheFormSeesKeysBeforeTheFocusedField) {
    FrmMvPagos& f = abre();
    f.show();
    f.setTab(0);
    QTest::keyClick(f.campo(0), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(f.Tab(), 1);
    // F3 reaches the toolbar's "NUEVO" from any field.
    f.campo(0)->setText(QStringLiteral("2.1.01.9"));
    QTest::keyClick(f.campo(0), Qt::Key_F3);
    EXPECT_EQ(f.campo(0)->text(), QStringLiteral("2.1.01."));
    f.hide();
}

TEST_F(TeclasPagos, EnteringTheMeansTabRecomputesThePreviousWithholdingsFirst) {
    FrmMvPagos& f = abre();
    f.setTab(0);
    servicios.orden.clear();
    f.setTab(1);
    EXPECT_EQ(servicios.orden,
              (QStringList{QStringLiteral("CalculaRetencionAnterior"), QStringLiteral("ObtieneTotales")}));
    servicios.orden.clear();
    f.setTab(0);
    EXPECT_TRUE(servicios.orden.isEmpty());
}

TEST_F(TeclasPagos, FunctionKeysReachTheToolbarUnlessASearchIsOpen) {
    FrmMvPagos& f = abre();
    int tecla = 116;
    f.Form_KeyDown(tecla, 0);
    EXPECT_EQ(servicios.consultas, 1);
    // A search open over the supplier field: F5 copies what was typed and runs the lookup.
    f.BusquedaCodigo1()->show();
    f.BusquedaCodigo1()->TextoIngresado = QStringLiteral("  ferre  ");
    f.estado().mTextoActual = &f.txtfields(0);
    tecla = 116;
    f.Form_KeyDown(tecla, 0);
    EXPECT_EQ(f.campo(0)->text(), QStringLiteral("ferre"));
    EXPECT_EQ(servicios.consultas, 2);
    f.BusquedaCodigo1()->hide();
    // With the means editor's search open the editor takes the typed text.
    f.BusquedaCodigo2()->show();
    f.BusquedaCodigo2()->TextoIngresado = QStringLiteral(" BN ");
    f.Form_KeyDown(tecla, 0);
    EXPECT_EQ(f.estado().mTextoActual, &f.txtEdit2());
    EXPECT_EQ(f.txtEdit2().Text(), QStringLiteral("BN"));
    EXPECT_EQ(servicios.consultas, 3);
    f.BusquedaCodigo2()->hide();
    // F2 with the supplier's search open leaves the search (the supplier is no box judged by its
    // search) and goes on to the save, which has no order to save: the search no longer holds the keys.
    f.BusquedaCodigo1()->show();
    f.BusquedaCodigo1()->TextoIngresado = QStringLiteral("  otro  ");
    f.estado().mTextoActual = &f.txtfields(0);
    tecla = 113;
    f.Form_KeyDown(tecla, 0);
    EXPECT_EQ(servicios.guardados, 0);
    EXPECT_FALSE(f.BusquedaCodigo1()->isVisible());
}

// F5 typed in the supplier field: the lookup alone; its release opens no code search beside it.
TEST_F(TeclasPagos, F5InTheSupplierOpensOneLookup) {
    FrmMvPagos& f = abre();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QLineEdit* cuenta = f.campo(0);
    cuenta->setFocus();
    QTest::keyClick(cuenta, Qt::Key_F5);
    QApplication::processEvents();
    EXPECT_EQ(servicios.consultas, 1);
    EXPECT_TRUE(f.BusquedaCodigo1()->isHidden());
    // A release whose press went to another window (the lookup, closed meanwhile) looks up nothing
    // either, while a key typed in the field still opens the search.
    QTest::keyRelease(cuenta, Qt::Key_5);
    EXPECT_TRUE(f.BusquedaCodigo1()->isHidden());
    QTest::keyClick(cuenta, Qt::Key_1);
    EXPECT_FALSE(f.BusquedaCodigo1()->isHidden());
    f.hide();
}

// F2 pressed again after the save's message was answered (with the mouse: no key in between)
// saves again; the form's filter once took the second F2 for the first one passing on.
TEST_F(TeclasPagos, F2AgainAfterAMessageSavesAgain) {
    FrmMvPagos& f = abre();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.setBotonHabilitado(QStringLiteral("GRABAR"), true);
    servicios.datosValidos = false;
    servicios.alValidar = [] {
        platform::MsgBox(QStringLiteral("Falta el proveedor"), mb::Exclamation, QStringLiteral("Atencion"));
    };
    QLineEdit* cuenta = f.campo(0);
    cuenta->setFocus();
    for (int vez = 1; vez <= 2; ++vez) {
        QTest::keyClick(cuenta, Qt::Key_F2);
        QApplication::processEvents();
        EXPECT_EQ(servicios.validaciones, vez);
    }
    EXPECT_EQ(dialogos->calls().size(), 2u);
    f.hide();
}

TEST_F(TeclasPagos, TheLayoutFollowsTheWindowAndKeepsTheManualBoxOnItsTab) {
    FrmMvPagos& f = abre();
    f.resize(1200, 800);
    f.Form_Resize();
    widgets::TabControl* tab = f.SSTab1();
    EXPECT_EQ(f.lvwPendientes()->width(), tab->width() / 2 - widgets::twipsToPixels(300, &f));
    EXPECT_GT(f.grid2()->height(), 0);
    EXPECT_EQ(f.lblDetalleRetencion(1)->y() - f.lblDetalleRetencion(0)->y(), widgets::twipsToPixels(240, &f));
    EXPECT_LT(f.ChkManual()->y() + f.ChkManual()->height(), tab->height());
    EXPECT_GT(f.ChkManual()->y(), f.grid2()->y());
    // A window asked smaller than its least keeps that least: both grids show three lines under
    // their titles, and the totals stand whole under the means.
    f.show();
    QApplication::processEvents();
    f.resize(300, 60);
    f.Form_Resize();
    EXPECT_GT(f.height(), 60);
    EXPECT_GE(f.width(), f.FrmTotales()->width());
    for (widgets::FlexGrid* g : {f.grid1(), f.grid2()})
        EXPECT_GE(g->viewport()->height(), 3 * g->verticalHeader()->defaultSectionSize()) << g->objectName().toStdString();
    EXPECT_LE(f.FrmTotales()->geometry().bottom(), f.FrmMediosDePago()->height());
    EXPECT_LE(f.FrmMediosDePago()->mapTo(&f, QPoint(0, f.FrmMediosDePago()->height())).y(), f.height());
}

} // namespace
