// PLANILLA after the program's start-up: the data sheet shows as a window of the payment form
// that asked, and its voucher opens back in that form.
#include "startup_fixture.h"

#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/frm_planilla_datos.h"
#include "payment/form/formulario_memoria.h"
#include "payment/form/servicios_pago.h"
#include "widgets/flexgrid.h"

#include <QComboBox>
#include <QWidget>

namespace {

using startuptest::BaseDemo;

// Stands in for the payment form: the override turns the sheet's callback into a list of type,
// account and number, so the test can see what was asked for and how many times.
struct PagoGrabador : FormularioMemoria {
    void AbrirComprobanteDesdePlanilla(const QString& tc, const QString& cuenta, const QString& id) override {
        pedidos << QStringList{tc, cuenta, id};
    }
    QList<QStringList> pedidos;
};

TEST_F(BaseDemo, PlanillaAbreElComprobanteEnElPagoQueLaPidio) {
    db::session::setNombreEjecutable(QStringLiteral("pagos"));
    ASSERT_TRUE(inicia(parametros(QStringLiteral("admin"), QStringLiteral("admin"))));
    ASSERT_TRUE(gDB().gOpenFlag);
    PagoGrabador pago;
    gServiciosPago().MostrarPlanillaDatos(pago);
    frmPlanillaDatos* hoja = frmPlanillaDatos::Existente();
    ASSERT_NE(hoja, nullptr);
    // Deletes the sheet on leaving the test, also when an ASSERT below returns early. Being
    // declared after pago, it runs first, so the sheet goes before the form it was shown for.
    struct Borra {
        frmPlanillaDatos* h;
        ~Borra() { delete h; }
    } borra{hoja};
    EXPECT_TRUE(hoja->isVisible());
    EXPECT_EQ(hoja->windowTitle(), "Planilla de pagos - General");
    widgets::FlexGrid* g = hoja->BxDbGridCFiltros1->MSFlexGrid1;
    const int c = hoja->BxDbGridCFiltros1->IndiceColumna(QStringLiteral("IDCOMPROBANTE"));
    int fila = -1;
    // The search starts at row 1 and ends at the first match. Without a match fila stays at -1,
    // and the ASSERT_GT stops the test before setRow gets it.
    for (int f = 1; f < g->Rows() && fila < 0; ++f)
        if (g->TextMatrix(f, c).trimmed() == QLatin1String("000300000131A")) fila = f;
    ASSERT_GT(fila, 0);
    hoja->BxDbGridCFiltros1->cboVista->setEditText(QStringLiteral("General"));
    g->setRow(fila);
    hoja->BxDbGridCFiltros1->MSFlexGrid1_DblClick();
    ASSERT_EQ(pago.pedidos.size(), 1);
    EXPECT_EQ(pago.pedidos[0], (QStringList{"FCC", "2.1.01.105", "000300000131A"}));
}

} // namespace
