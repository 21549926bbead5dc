// The payment window on a real screen with a window manager (Xvfb and openbox, started here):
// its frame, title bar included, inside the screen at the first start and when a remembered size
// does not fit; a supplier chosen never widens it; the toolbar's captions and the print preview
// fit a 1366x768 screen. Each test runs itself again in a child process on that X server; the
// child leaves a screenshot in its data folder.
#include "frm_mvpagos_fixture.h"

#include "controls/codesearch/busquedacodigo.h"
#include "ext/ext_funciones.h"
#include "payment/accounts/ui/frm_confirma_ccosto.h"
#include "payment/withholdings/instalacion.h"
#include "widgets/flexgrid.h"
#include "printing/engine/ext_reportes.h"
#include "printing/engine/report_renderer.h"
#include "printing/engine/ui/report_preview.h"
#include "platform/paths.h"
#include "widgets/listview.h"

#include "pantalla_wm.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>

namespace {

using pagostest::VentanaPagos;
using platform::Currency;

class PantallaPagos : public VentanaPagos {
protected:
    void TearDown() override {
        if (frm) frm->hide();
        VentanaPagos::TearDown();
    }
    // The window as the program opens it: loaded, then shown; true once the manager framed it
    // and the window fitted itself in.
    bool abreComoElPrograma(ServiciosPago* con = nullptr) {
        frm = new FrmMvPagos(con ? con : &reales);
        frm->setLineaComando(QString());
        frm->Form_Load();
        frm->show();
        frm->activateWindow();
        if (!QTest::qWaitFor([&] { return frm->frameGeometry() != frm->geometry(); }, 5000)) return false;
        // The fit runs for 40 ticks after the window is shown: about two seconds, longer on a
        // loaded machine, so the test waits for its end rather than for a time.
        return QTest::qWaitFor([&] { return !frm->ajustandoMarco(); }, 30000);
    }
    QRect util() const { return frm->screen()->availableGeometry(); }
    // The frame as the manager placed it, title bar and borders included, inside the screen.
    void marcoDentro(const char* cuando) {
        SCOPED_TRACE(cuando);
        const QRect marco = frm->frameGeometry();
        EXPECT_GT(marco.height() - frm->height(), 0) << "no title bar";
        EXPECT_TRUE(util().contains(marco)) << marco.x() << ',' << marco.y() << ' ' << marco.width() << 'x'
                                            << marco.height() << " in " << util().width() << 'x'
                                            << util().height();
    }
    // The supplier typed and confirmed with Enter, as the clerk does.
    void eligeProveedor(const QString& codigo) {
        QLineEdit* cuenta = frm->campo(0);
        cuenta->setFocus();
        cuenta->setText(codigo);
        QTest::keyClick(cuenta, Qt::Key_Return);
        QTest::qWait(300);
        ASSERT_FALSE(frm->estado().mErrorValidacion);
        ASSERT_FALSE(frm->campo(1)->text().isEmpty());
    }
    // Where the screenshots go: PAGOS_TEST_FOTOS when set (to look at them afterwards), else the
    // test's data folder.
    void fotografia(const QString& nombre) {
        const QString carpeta = qEnvironmentVariable("PAGOS_TEST_FOTOS");
        const QString archivo =
            carpeta.isEmpty() ? platform::paths::dataFile(nombre) : carpeta + u'/' + nombre;
        frm->screen()->grabWindow(0).save(archivo);
        std::printf("  screenshot: %s\n", qPrintable(archivo));
    }
    ServiciosPago reales;
};

TEST_F(PantallaPagos, At1366TheWindowCaptionsAndPreviewFitTheScreen) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    // A long address must not widen the window either.
    gDB().gCnn.Execute(QStringLiteral(
        "UPDATE MA_PROVEEDORES SET Calle = 'Avenida Pte. Figueroa Alcorta y Jeronimo Salguero', "
        "Localidad = 'Ciudad Autonoma de Buenos Aires - Rep. Argentina' WHERE CODIGO = '2.1.01.101'"));
    ASSERT_TRUE(abreComoElPrograma());
    marcoDentro("first start");
    const QRect antes = frm->frameGeometry();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    frm->BusquedaCodigo1()->hide();
    QTest::qWait(200);
    EXPECT_EQ(frm->frameGeometry(), antes);
    marcoDentro("supplier chosen");

    // Every toolbar caption reads whole.
    UtilBrix* barra = frm->UtilBrix1();
    for (int i = 0; i < barra->itemCount(); ++i) {
        const QString texto = barra->placement(i).captionText;
        EXPECT_FALSE(texto.endsWith(QStringLiteral("..."))) << texto.toStdString();
        EXPECT_TRUE(barra->rect().contains(barra->toPixels(barra->placement(i).face))) << i;
    }
    // The lists' headings read whole ("Let", "Unegocio"); the lists scroll sideways.
    for (widgets::ListView* lista : {frm->lvwPendientes(), frm->lvwCreditos()})
        for (int c = 0; c < lista->columnCount(); ++c)
            if (!lista->isColumnHidden(c)) {
                EXPECT_GE(lista->columnWidth(c), lista->header()->sectionSizeHint(c))
                    << lista->objectName().toStdString() << ' ' << lista->ColumnHeaderText(c).toStdString();
            }
    // The documents page's captions stand whole above their lists.
    for (auto [caption, lista] : {std::pair{"Label4", static_cast<QWidget*>(frm->lvwPendientes())},
                                  std::pair{"Label1", static_cast<QWidget*>(frm->grid1())}}) {
        auto* l = frm->findChild<QLabel*>(QString::fromLatin1(caption));
        ASSERT_NE(l, nullptr) << caption;
        EXPECT_GE(l->height(), l->sizeHint().height()) << caption;
        EXPECT_LE(l->geometry().bottom(), lista->geometry().top()) << caption;
    }
    // The withholding detail, its captions and amounts, ends inside the means page.
    for (QLabel* l : frm->FrmMediosDePago()->findChildren<QLabel*>()) {
        if (l->objectName() != QStringLiteral("lblDetalleRetencion") &&
            l->objectName() != QStringLiteral("lblTotRet"))
            continue;
        EXPECT_LT(l->mapTo(frm, l->rect().topRight()).x(), frm->width() - 2)
            << l->objectName().toStdString() << ' ' << l->property("Index").toInt();
    }
    // The header's address reads as far as its room goes, whole in its tooltip.
    QLabel* datos = frm->findChild<QLabel*>(QStringLiteral("LblDatos1"));
    ASSERT_NE(datos, nullptr);
    EXPECT_TRUE(datos->text().contains(QStringLiteral("Figueroa Alcorta")));
    fotografia(QStringLiteral("pagos_1366.png"));

    // The print preview, over the window, fits the screen too.
    {
    printing::engine::RenderedReport vacio;
    printing::engine::ui::ReportPreviewDialog vista(vacio, printing::engine::gReportes(), frm);
    vista.show();
    // The manager frames the dialog as it framed the window: the same borders and title bar.
    const QMargins borde(frm->geometry().left() - frm->frameGeometry().left(),
                         frm->geometry().top() - frm->frameGeometry().top(),
                         frm->frameGeometry().right() - frm->geometry().right(),
                         frm->frameGeometry().bottom() - frm->geometry().bottom());
    QTest::qWait(500);
    const QRect marcoVista = vista.geometry().marginsAdded(borde);
    EXPECT_TRUE(util().contains(marcoVista)) << marcoVista.x() << ',' << marcoVista.y() << ' '
                                             << marcoVista.width() << 'x' << marcoVista.height();
    fotografia(QStringLiteral("vista_1366.png"));
    vista.hide();
    }

    // Grown past the screen's edge and remembered so: the next start brings it back inside.
    frm->move(util().left() + 171, util().top());
    frm->resize(1355, frm->height());
    QTest::qWait(300);
    frm->GuardaVentana();
    delete frm;
    frm = nullptr;
    ASSERT_TRUE(abreComoElPrograma());
    marcoDentro("remembered larger than the screen");
}

// The largest figures on a 1366x768 screen, the window at its first size: a voucher of
// 999.999.999.999,99, a means line of the same, a withholding typed by hand and the cost-centre
// window. Every figure's text fits its cell, box or label in the font it is drawn with.
TEST_F(PantallaPagos, At1366TheLargestFiguresReadWholeFromTheFirstSize) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    auto previo = instalaCalculoRetenciones(nullptr);
    retenciones::InstalaCalculoRetenciones();
    servicios.agente = servicios.agenteGanancias = true;
    gDB().gCnn.Execute(QStringLiteral("UPDATE V_MV_CPTE SET Importe = 999999999999.99, IMPORTE_S_IVA = "
                                      "826446280991.73 WHERE IdComprobante = '000100001301A'"));
    gDB().gCnn.Execute(QStringLiteral("UPDATE MV_ASIENTOS SET Importe = 999999999999.99, LIVA_TOTAL = "
                                      "999999999999.99, liva_impnetograv = 826446280991.73 WHERE TC = 'FCC' AND "
                                      "NUMERO = '00001301'"));
    ASSERT_TRUE(abreComoElPrograma(&servicios));
    // The first start takes the usable screen's whole width.
    EXPECT_EQ(frm->frameGeometry().width(), util().width());
    eligeProveedor(QStringLiteral("2.1.01.101"));
    frm->BusquedaCodigo1()->hide();
    widgets::ListView* pendientes = frm->lvwPendientes();
    widgets::ListItem* factura = nullptr;
    for (int i = 1; i <= pendientes->ListItemsCount(); ++i)
        if (pendientes->ListItems(i)->SubItems(2) == QLatin1String("00001301")) factura = pendientes->ListItems(i);
    ASSERT_TRUE(factura);
    factura->setCheckState(0, Qt::Checked);
    QTest::qWait(100);
    frm->setTab(1);
    QApplication::processEvents();
    dialogos->clear();
    widgets::FlexGrid* g2 = frm->grid2();
    QLineEdit* caja2 = frm->txtEdit2Box();
    g2->setFocus();
    g2->setRow(1);
    g2->setCol(0);
    QTest::keyClick(g2, Qt::Key_Space);
    ASSERT_FALSE(caja2->isHidden());
    caja2->setText(QStringLiteral("CAJA"));
    QTest::keyClick(caja2, Qt::Key_Return);
    ASSERT_EQ(g2->Col(), 7);
    QTest::keyClick(g2, '9');
    QTest::keyClicks(caja2, QStringLiteral("99999999999,99"));
    QTest::keyClick(caja2, Qt::Key_Return);
    QApplication::processEvents();
    // A withholding typed by hand is shown as the computed boxes beside it show theirs.
    frm->ChkManual()->setChecked(true);
    QLineEdit* iibb = frm->TxtTot(TotalPago::RetIB);
    iibb->setFocus();
    iibb->selectAll();
    QTest::keyClicks(iibb, QStringLiteral("123456789,12"));
    QTest::keyClick(iibb, Qt::Key_Tab);
    QTest::qWait(200);
    EXPECT_EQ(iibb->text(), QStringLiteral("123.456.789,12"));
    fotografia(QStringLiteral("cifras_1366.png"));

    static const QRegularExpression cifra(QStringLiteral("\\d[\\d.]*,\\d+"));
    int medidas = 0;
    const auto cabe = [&](const QString& que, const QString& texto, const QFont& fuente, int lugar) {
        if (!cifra.match(texto).hasMatch()) return;
        ++medidas;
        EXPECT_LE(QFontMetrics(fuente).horizontalAdvance(texto.trimmed()), lugar)
            << que.toStdString() << ": " << texto.toStdString();
    };
    for (widgets::FlexGrid* g : {frm->grid1(), frm->grid2()})
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            for (int c = 0; c < g->Cols(); ++c)
                if (g->ColWidth(c) > 0)
                    cabe(g->objectName() + QStringLiteral(" (%1,%2)").arg(r).arg(c), g->TextMatrix(r, c),
                         g->font(), g->cellRect(r, c).width() - 6);
    for (int i = 1; i <= pendientes->ListItemsCount(); ++i)
        for (int c = 1; c < pendientes->columnCount(); ++c)
            if (!pendientes->isColumnHidden(c))
                cabe(QStringLiteral("pendientes col %1").arg(c), pendientes->ListItems(i)->SubItems(c),
                     pendientes->font(), pendientes->columnWidth(c) - 6);
    for (int t = 0; t < 9; ++t) {
        QLineEdit* c = frm->TxtTot(TotalPago(t));
        cabe(c->objectName(), c->text(), c->font(), c->contentsRect().width() - 4);
    }
    EXPECT_GE(medidas, 10);

    // The cost-centre window over the same figure.
    FrmConfirmaCCosto cc(frm);
    cc.modelo().CargarCcostos(QStringLiteral("4.1.01.001"),
                              *Currency::parseInvariant(QStringLiteral("999999999999.99")), {}, {});
    cc.setTitulo(QStringLiteral("OPG 0001-00000042 X"));
    cc.sincroniza();
    cc.show();
    QTest::qWait(300);
    int enCentros = 0;
    for (int r = cc.FgCCosto->FixedRows(); r < cc.FgCCosto->Rows(); ++r)
        for (int c = 0; c < cc.FgCCosto->Cols(); ++c)
            if (cc.FgCCosto->ColWidth(c) > 0 && cifra.match(cc.FgCCosto->TextMatrix(r, c)).hasMatch()) {
                ++enCentros;
                cabe(QStringLiteral("centros (%1,%2)").arg(r).arg(c), cc.FgCCosto->TextMatrix(r, c),
                     cc.FgCCosto->font(), cc.FgCCosto->cellRect(r, c).width() - 6);
            }
    EXPECT_GE(enCentros, 3);
    for (QLabel* l : {cc.lblImporte, cc.lblRestoImporte, cc.lblSaldoImporte})
        cabe(l->objectName(), l->text(), l->font(), l->contentsRect().width());
    fotografia(QStringLiteral("centros_1366.png"));
    cc.hide();
    instalaCalculoRetenciones(previo);
}

TEST_F(PantallaPagos, At1920TheFirstStartShowsTheTitleBarAndASupplierKeepsTheWidth) {
    if (!testsupport::enPantallaX(1920, 1080)) return;
    ASSERT_TRUE(abreComoElPrograma());
    marcoDentro("first start");
    // The whole height the screen gives.
    EXPECT_EQ(frm->frameGeometry().height(), util().height());
    const int ancho = frm->frameGeometry().width();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    QTest::qWait(200);
    EXPECT_EQ(frm->frameGeometry().width(), ancho);
    marcoDentro("supplier chosen");
}

} // namespace
