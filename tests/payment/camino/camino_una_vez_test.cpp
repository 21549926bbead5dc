// A value refused in an open box is told at most once per action, never in a loop: the means box
// is told once for its text and left for a control outside its grid, and Shift+Enter judges it
// again and takes the clerk back to it; a press on the toolbar's Nuevo, Cancelar or Cerrar is
// never refused, and Esc and Cerrar always act.
#include "camino_fixture.h"

#include "widgets/tabcontrol.h"

#include <QTabBar>

namespace caminotest {
namespace {

const QString kMovimiento = QStringLiteral("Tipo de Movimiento Incorrecto!!!");

class UnaVez : public CaminoPago {
protected:
    void SetUp() override {
        CaminoPago::SetUp();
        abreVentana();
        eligeProveedor(QStringLiteral("2.1.01.101"));
        dialogos->clear();
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00000500")));
        ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
        ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("1000")));
        frm->BusquedaCodigo2()->hide();
        frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
        // A means code no account has, typed into the box of a new line.
        irA(2, 2, 0);
        QTest::keyClick(frm->grid2(), Qt::Key_Space);
        caja = frm->txtEdit2Box();
        ASSERT_FALSE(caja->isHidden());
        caja->setFocus();
        caja->setText(QStringLiteral("ZZZ"));
        dialogos->clear();
    }
    static void espera() {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    void clic(QWidget* w, QPoint donde) {
        QTest::mouseClick(w, Qt::LeftButton, {}, donde);
        espera();
    }
    void pulsaBoton(const QString& clave) {
        UtilBrix* barra = frm->UtilBrix1();
        const int i = barra->FindItem(clave);
        ASSERT_GE(i, 0);
        clic(barra, barra->toPixels(barra->placement(i).face).center());
    }
    int avisos() {
        int n = 0;
        for (const auto& c : dialogos->calls())
            if (c.text.startsWith(kMovimiento)) ++n;
        return n;
    }
    QLineEdit* caja = nullptr;
};

TEST_F(UnaVez, EachActionIsToldOnce) {
    QTabBar* pestanas = frm->SSTab1()->tabBar();
    const struct {
        const char* nombre;
        std::function<void()> accion;
        int avisos;
        bool enLaCaja;
    } acciones[] = {
        {"pestana", [&] { clic(pestanas, pestanas->tabRect(0).center()); }, 1, false},
        {"otra caja", [&] { clic(frm->TxtTot(TotalPago::Descuentos), frm->TxtTot(TotalPago::Descuentos)->rect().center()); }, 0, false},
        {"proveedor", [&] { clic(frm->campo(0), frm->campo(0)->rect().center()); }, 0, false},
        {"Shift+Enter", [&] { QTest::keyClick(caja, Qt::Key_Return, Qt::ShiftModifier); espera(); }, 1, true},
    };
    for (const auto& a : acciones) {
        dialogos->clear();
        a.accion();
        // Whatever the focus did meanwhile, no message comes by itself afterwards.
        espera();
        EXPECT_EQ(avisos(), a.avisos) << a.nombre;
        EXPECT_EQ(dialogos->calls().size(), size_t(a.avisos)) << a.nombre;
        EXPECT_FALSE(caja->isHidden()) << a.nombre;
        EXPECT_EQ(QApplication::focusWidget() == caja, a.enLaCaja) << a.nombre;
    }
    // Nuevo, which waits while an order is on screen, is no action to refuse: nothing told.
    ASSERT_FALSE(frm->BotonHabilitado(QStringLiteral("NUEVO")));
    dialogos->clear();
    pulsaBoton(QStringLiteral("NUEVO"));
    espera();
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->calls().front().text.toStdString();
}

TEST_F(UnaVez, EscAndClosingTheWindowAlwaysAct) {
    // Esc asks whether to leave the order, with no word of the box.
    dialogos->answer(platform::mb::No);
    QTest::keyClick(caja, Qt::Key_Escape);
    espera();
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("¿Realmente desea abandonar la carga de datos?"));
    // A press on Cerrar, which waits while an order is on screen, is no action to refuse.
    dialogos->clear();
    pulsaBoton(QStringLiteral("CERRAR"));
    EXPECT_TRUE(dialogos->calls().empty());
    // The window's own close asks the same, and Yes ends it once the close is over.
    dialogos->answer(platform::mb::Yes);
    EXPECT_TRUE(frm->close());
    EXPECT_THROW(espera(), platform::ProgramExitRequested);
    EXPECT_TRUE(frm->isHidden());
    EXPECT_EQ(avisos(), 0);
}

} // namespace
} // namespace caminotest
