// On a real X screen with a window manager: what opens over the window (the typed date's calendar)
// lies whole on the screen, and at the least size the window takes the toolbar shows every button
// and the header every box. Keys and clicks go through the X server.
#include "camino_fixture.h"

#include "controls/codesearch/busquedacodigo.h"
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/frm_planilla_datos.h"
#include "controls/toolbar/utilbrix.h"
#include "pantalla_wm.h"
#include "platform/dates.h"

#include <QScreen>

namespace caminotest {
namespace {

class EmergentesX : public CaminoX {
protected:
    bool teclas(const QStringList& orden) {
        frm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm));
        return xdo(orden);
    }
    bool clicX(QWidget* w) {
        const QPoint p = w->mapToGlobal(w->rect().center());
        return xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
    }
    // The window asked of the manager at that size; it gives that or its least.
    void tamano(int ancho, int alto) {
        ASSERT_TRUE(xdo({QStringLiteral("windowsize"), QString::number(frm->winId()), QString::number(ancho),
                         QString::number(alto)}));
        (void)QTest::qWaitFor([&] { return frm->height() <= std::max(alto, frm->minimumHeight()) &&
                                           frm->width() <= std::max(ancho, frm->minimumWidth()); },
                              5000);
        espera();
        ASSERT_LE(frm->width(), std::max(ancho, frm->minimumWidth()));
    }
    // The whole of `r` (in `w`'s coordinates) drawn: no container cuts any of it off.
    static bool seVe(const QWidget* w, QRect r) {
        if (r.isEmpty() || !w->isVisible()) return false;
        for (; w; w = w->parentWidget()) {
            if (!w->rect().contains(r)) return false;
            if (w->isWindow()) return true;
            r.translate(w->pos());
        }
        return true;
    }
    // Drawn whole and inside the screen's available area.
    static ::testing::AssertionResult enPantalla(const QWidget* w) {
        const QRect global(w->mapToGlobal(QPoint()), w->size());
        const QRect area = w->screen()->availableGeometry();
        if (!seVe(w, w->rect())) return ::testing::AssertionFailure() << "cut by the window";
        if (!area.contains(global))
            return ::testing::AssertionFailure()
                   << global.x() << ',' << global.y() << ' ' << global.width() << 'x' << global.height()
                   << " out of the screen " << area.width() << 'x' << area.height();
        return ::testing::AssertionSuccess();
    }

    // An order's Fecha Pago typed on a window as wide as the screen: the calendar opens whole and
    // a day of its last column (Saturday) is clicked.
    void calendarioEnPantalla() {
        rentas.answers.push_back({200, respuestaRentas("2.50")});
        ASSERT_TRUE(reinicia(QStringLiteral("OPGConMedios")));
        abreConMarco();
        const QRect area = frm->screen()->availableGeometry();
        tamano(area.width(), area.height());
        eligeProveedor(QStringLiteral("2.1.01.101"));
        dialogos->clear();
        QLineEdit* campoPago = frm->campo(8);
        ASSERT_EQ(campoPago->property("DataField").toString(), QStringLiteral("Vencimiento"));
        ASSERT_TRUE(clicX(campoPago));
        ASSERT_TRUE(teclas({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                            QStringLiteral("1")}));
        BusquedaCodigo* b = frm->BusquedaCodigo1();
        ASSERT_TRUE(QTest::qWaitFor([&] { return b->isVisible() && b->calendarioVisible(); }, testsupport::plazo(5000)));
        espera();
        EXPECT_TRUE(enPantalla(b));
        // Saturday's column, the last: whole and reachable.
        QWidget* sabado = nullptr;
        for (int i = 41; i >= 0 && !sabado; i -= 7)
            if (b->OptDia[size_t(i)]->isEnabled()) sabado = b->OptDia[size_t(i)];
        ASSERT_TRUE(sabado);
        EXPECT_TRUE(enPantalla(sabado));
        // Clicked through the X server, the day shows its date in the search box.
        ASSERT_TRUE(clicX(sabado));
        const QDate elegida = platform::CDate(b->TxtBusqueda->text().trimmed()).date();
        ASSERT_TRUE(elegida.isValid()) << b->TxtBusqueda->text().toStdString();
        EXPECT_EQ(elegida.dayOfWeek(), 6) << b->TxtBusqueda->text().toStdString();
    }
};

TEST_F(EmergentesX, TheCalendarOfAnOrdersPaymentDateLiesWholeOnA1366Screen) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    calendarioEnPantalla();
}

TEST_F(EmergentesX, TheCalendarOfAnOrdersPaymentDateLiesWholeOnA1024x600Screen) {
    if (!testsupport::enPantallaX(1024, 600)) return;
    calendarioEnPantalla();
}

// The data sheet, drawn for a wide screen, opened by F6 on a 1024x600 one: its frame lies inside
// the screen, so its left side (where the view is chosen) is there to click.
TEST_F(EmergentesX, TheDataSheetLiesWholeOnA1024x600Screen) {
    if (!testsupport::enPantallaX(1024, 600)) return;
    abreConMarco();
    QLineEdit* cuenta = frm->campo(0);
    ASSERT_TRUE(clicX(cuenta));
    ASSERT_TRUE(teclas({QStringLiteral("key"), QStringLiteral("F6")}));
    ASSERT_TRUE(QTest::qWaitFor([] { return frmPlanillaDatos::Existente() && frmPlanillaDatos::Existente()->isVisible(); },
                                testsupport::plazo(10000)));
    frmPlanillaDatos* hoja = frmPlanillaDatos::Existente();
    struct Borra {
        frmPlanillaDatos* h;
        ~Borra() { delete h; }
    } borra{hoja};
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hoja));
    espera();
    const QRect area = hoja->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(hoja->frameGeometry()))
        << hoja->frameGeometry().x() << ',' << hoja->frameGeometry().y() << ' ' << hoja->frameGeometry().width()
        << 'x' << hoja->frameGeometry().height();
    EXPECT_TRUE(enPantalla(hoja->BxDbGridCFiltros1->MSFlexGrid1));
}

// Made as small as the manager lets it: every toolbar button, the toggles Imprimir and Compartir
// too, and every header box are whole in the window.
TEST_F(EmergentesX, AtItsLeastSizeTheToolbarAndTheHeaderAreWhole) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    rentas.answers.push_back({200, respuestaRentas("2.50")});
    ASSERT_TRUE(reinicia(QStringLiteral("OPGConMedios")));
    abreConMarco();
    tamano(300, 200);
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    espera();
    UtilBrix* barra = frm->UtilBrix1();
    int ultimo = -1;
    for (int i = 0; i < barra->itemCount(); ++i)
        if (barra->item(i).visible) ultimo = i;
    ASSERT_GE(ultimo, 0);
    // Its two toggles, Imprimir and Compartir, stand last but for none or few.
    const int imprimir = barra->FindItem(QStringLiteral("IMPRESORA"));
    const int compartir = barra->FindItem(QStringLiteral("COMPARTIR"));
    ASSERT_GE(imprimir, 0);
    ASSERT_GE(compartir, 0);
    ASSERT_TRUE(barra->CompartirCheckable());
    for (int i : {imprimir, compartir, ultimo}) {
        SCOPED_TRACE(barra->item(i).tag.toStdString());
        ASSERT_TRUE(barra->item(i).visible);
        const QRect cara = barra->toPixels(barra->placement(i).face);
        EXPECT_TRUE(barra->placement(i).shown);
        EXPECT_TRUE(seVe(barra, cara)) << cara.right() << " in a bar of " << barra->width();
    }
    for (int i = 0; i < 9; ++i) {
        QLineEdit* campo = frm->campo(i);
        if (!campo->isVisible()) continue;
        SCOPED_TRACE(campo->property("DataField").toString().toStdString());
        EXPECT_TRUE(seVe(campo, campo->rect()));
    }
}

} // namespace
} // namespace caminotest
