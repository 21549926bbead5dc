// The data sheet and its parameter prompt on a real 1366x768 screen with a window manager
// (Xvfb and openbox, started by the test, which runs itself again there): the grid's bars hold
// their controls apart and whole, pictures inside their bar, and the prompt's title, sentence
// and mode label read whole and apart from its close picture.
#include "../../planilla_fixture.h"
#include "controls/datagrid/filters/ui/frm_filtro.h"
#include "controls/datagrid/filters/ui/prompt_filtro.h"
#include "widgets/listview.h"

#include "pantalla_wm.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QTest>

using planillatest::PlanillaTest;

namespace {

std::string nombre(const QWidget* w) {
    const QString n = w->objectName();
    return (n.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : n).toStdString();
}

std::string texto(const QRect& r) {
    return std::to_string(r.x()) + ',' + std::to_string(r.y()) + ' ' + std::to_string(r.width()) + 'x' +
           std::to_string(r.height());
}

// The room a control's caption has against what it needs; empty when it reads whole.
std::string cortado(QWidget* w) {
    int necesita = 0, tiene = w->width();
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox o;
        o.initFrom(c);
        o.editable = c->isEditable();
        tiene = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c).width();
        necesita = c->fontMetrics().horizontalAdvance(c->currentText());
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // Frame, side margins and caret.
        necesita = e->fontMetrics().horizontalAdvance(e->text().isEmpty() ? e->placeholderText() : e->text()) + 9;
    } else if (qobject_cast<QPushButton*>(w)) {
        // The mnemonic's "&" is not drawn.
        necesita = w->fontMetrics().horizontalAdvance(
                       static_cast<QAbstractButton*>(w)->text().remove(QLatin1Char('&'))) +
                   6;
    } else if (auto* t = qobject_cast<QToolButton*>(w); t && t->menu()) {
        // Its menu arrow is drawn in the face, beside the caption.
        QStyleOptionToolButton o;
        o.initFrom(t);
        necesita = t->sizeHint().width() + t->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &o, t);
    } else if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap()) {
        return l->heightForWidth(l->width()) > l->height()
                   ? "needs " + std::to_string(l->heightForWidth(l->width())) + " px high, has " +
                         std::to_string(l->height())
                   : std::string();
    } else {
        necesita = w->sizeHint().width();
    }
    return necesita > tiene ? "needs " + std::to_string(necesita) + " px, has " + std::to_string(tiene)
                            : std::string();
}

// Controls laid out apart (a picture with its hover frame), each inside `dentro`, each whole.
void apartesYEnteros(const std::vector<std::pair<QWidget*, QRect>>& controles, const QRect& dentro,
                     const char* donde) {
    SCOPED_TRACE(donde);
    for (size_t i = 0; i < controles.size(); ++i) {
        const auto& [w, r] = controles[i];
        EXPECT_TRUE(dentro.contains(r)) << nombre(w) << ' ' << texto(r) << " outside " << texto(dentro);
        EXPECT_EQ(cortado(w), "") << nombre(w);
        for (size_t j = i + 1; j < controles.size(); ++j)
            EXPECT_FALSE(r.intersects(controles[j].second))
                << nombre(w) << ' ' << texto(r) << " over " << nombre(controles[j].first) << ' '
                << texto(controles[j].second);
    }
}

class PantallaPlanilla : public PlanillaTest {
protected:
    void SetUp() override {
        PlanillaTest::SetUp();
        frmFiltro::Registrar();
        PromptFiltro::Registrar();
    }
    void TearDown() override {
        if (hoja) hoja->hide();
        BxDbGridCFiltros::setFabricaPromptParametros({});
        BxDbGridCFiltros::setFabricaDialogoFiltro({});
        PlanillaTest::TearDown();
    }
    // The shown controls of a bar, in the bar's coordinates; a picture with its hover frame.
    std::vector<std::pair<QWidget*, QRect>> controles(QWidget* padre) {
        std::vector<std::pair<QWidget*, QRect>> r;
        for (QWidget* w : padre->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible() || w->objectName().startsWith(QStringLiteral("Shape2_"))) continue;
            const bool imagen = std::find(grilla()->Image1.begin(), grilla()->Image1.end(), w) !=
                                grilla()->Image1.end();
            r.emplace_back(w, imagen ? w->geometry().adjusted(-2, -2, 2, 2) : w->geometry());
        }
        return r;
    }
    void fotografia(const QString& archivo) {
        const QString carpeta = qEnvironmentVariable("PAGOS_TEST_FOTOS");
        const QString ruta = carpeta.isEmpty() ? platform::paths::dataFile(archivo) : carpeta + u'/' + archivo;
        hoja->screen()->grabWindow(0).save(ruta);
        std::printf("  screenshot: %s\n", qPrintable(ruta));
    }
};

// One prompt after another, chosen in the sheet's view list: the disabled "Parametro" box names
// the field of the row the prompt selected, even when the previous view's fields lack it.
TEST_F(PantallaPlanilla, ElParametroSigueALaFilaElegidaAlCambiarDeVista) {
    abrePlanilla();
    BxDbGridCFiltros* g = grilla();
    auto* dlg = dynamic_cast<frmFiltro*>(g->frmFiltro);
    ASSERT_NE(dlg, nullptr);
    auto elige = [&](const QString& vista) {
        const int i = g->cboVista->findText(vista);
        ASSERT_GE(i, 0) << vista.toStdString();
        g->cboVista->setCurrentIndex(i);
        g->cboVista_Click();
        g->CmdProcesaFiltro->click();
    };
    struct Caso {
        const char* vista;
        const char* fila;
    } casos[] = {
        {"Por proveedor", "CUENTA"}, {"Pagos realizados", "USUARIO"}, {"Por proveedor", "CUENTA"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.vista);
        elige(QString::fromUtf8(c.vista));
        ASSERT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->lblLabels[3]->text(), QStringLiteral("Parametro:"));
        ASSERT_NE(dlg->wndReportControl->SelectedItem(), nullptr);
        EXPECT_EQ(dlg->wndReportControl->SelectedItem()->Text(), QString::fromUtf8(c.fila));
        EXPECT_FALSE(dlg->cboField->isEnabled());
        EXPECT_EQ(dlg->cboField->currentText().toUpper(), QString::fromUtf8(c.fila));
        EXPECT_EQ(dlg->cboValue->currentText(), QStringLiteral("Todos"));
    }
    // Every row chosen by the clerk shows its own field.
    elige(QStringLiteral("Pagos realizados"));
    widgets::ListItem* fecha = dlg->wndReportControl->ListItems(1);
    dlg->wndReportControl->setSelectedItem(fecha);
    dlg->wndReportControl_ItemClick(fecha);
    // The field as the source spells it.
    EXPECT_EQ(dlg->cboField->currentText().toUpper(), QStringLiteral("FECHAHORA_GRABACION"));
    EXPECT_EQ(dlg->cboValue->currentText(), QStringLiteral("MES_ACTUAL"));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(PantallaPlanilla, At1366TheBarsAndTheParameterPromptReadWholeAndApart) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abrePlanilla();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hoja.get()));
    QTest::qWait(300);
    fotografia(QStringLiteral("planilla_1366.png"));
    BxDbGridCFiltros* g = grilla();
    // The part of each bar that shows inside the control.
    for (QFrame* barra : {g->FrmFiltros1, g->FrmComandos}) {
        const QRect visible = QRect(barra->mapTo(g, QPoint(0, 0)), barra->size()).intersected(g->rect());
        apartesYEnteros(controles(barra), visible.translated(-barra->pos()), qPrintable(barra->objectName()));
    }
    // A picture on the control's own surface sits whole, clear of the bars.
    for (size_t i = 0; i < g->Image1.size(); ++i) {
        QLabel* img = g->Image1[i];
        if (img->parentWidget() != g || !img->isVisible()) continue;
        const QRect r = img->geometry().adjusted(-2, -2, 2, 2);
        EXPECT_TRUE(g->rect().contains(r)) << nombre(img) << ' ' << texto(r);
        EXPECT_FALSE(r.intersects(g->FrmFiltros1->geometry())) << nombre(img) << ' ' << texto(r);
    }
    EXPECT_EQ(g->txtBuscar->text(), QStringLiteral("Ingrese el texto a buscar..."));

    // The view that asks for its supplier, chosen and run as the clerk does.
    eligeVista(QStringLiteral("Por proveedor"));
    g->CmdProcesaFiltro->click();
    auto* dlg = dynamic_cast<frmFiltro*>(g->frmFiltro);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->isVisible(); }, 3000));
    QTest::qWait(300);
    fotografia(QStringLiteral("prompt_1366.png"));
    EXPECT_TRUE(g->rect().contains(dlg->geometry())) << "prompt " << texto(dlg->geometry());
    auto* caption = dlg->findChild<QLabel*>(QStringLiteral("lblCaptionFiltro"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Parametros de consulta - Por proveedor"));
    EXPECT_EQ(dlg->lblTitulo->text(), QStringLiteral("Complete los parametros y presione Consultar"));
    ASSERT_TRUE(dlg->LBLAVANZADO->isVisible()) << "an administrator sees the mode label";
    EXPECT_EQ(dlg->LBLAVANZADO->text(), QStringLiteral("Modo tecnico"));
    // White on its own colour, not on the dialog's face.
    EXPECT_EQ(dlg->LBLAVANZADO->grab().toImage().pixelColor(1, 1), QColor(0, 102, 204));
    QLabel* cerrar = g->Image1[5];
    ASSERT_TRUE(cerrar->isVisible());
    auto enDialogo = [&](QWidget* w) { return QRect(w->mapTo(dlg, QPoint(0, 0)), w->size()); };
    apartesYEnteros({{caption, enDialogo(caption)},
                     {dlg->lblTitulo, enDialogo(dlg->lblTitulo)},
                     {dlg->LBLAVANZADO, enDialogo(dlg->LBLAVANZADO)},
                     {cerrar, enDialogo(cerrar).adjusted(-2, -2, 2, 2)},
                     {dlg->CmdEjecutar, enDialogo(dlg->CmdEjecutar)},
                     {dlg->cboValue, enDialogo(dlg->cboValue)},
                     {dlg->cmdGetValues, enDialogo(dlg->cmdGetValues)}},
                    dlg->contentsRect(), "prompt");

    // The mode label turns the prompt into the technical layout: its controls apart again, the
    // clerk's sentence gone.
    QTest::mouseClick(dlg->LBLAVANZADO, Qt::LeftButton);
    ASSERT_EQ(dlg->LBLAVANZADO->text(), QStringLiteral("Modo simple"));
    QTest::qWait(200);
    fotografia(QStringLiteral("tecnico_1366.png"));
    EXPECT_TRUE(dlg->lblAyudaParametros->isHidden());
    apartesYEnteros({{dlg->CmdEjecutar, enDialogo(dlg->CmdEjecutar)},
                     {dlg->optyo[0], enDialogo(dlg->optyo[0])},
                     {dlg->optyo[1], enDialogo(dlg->optyo[1])},
                     {dlg->cboValue, enDialogo(dlg->cboValue)},
                     {dlg->wndReportControl, enDialogo(dlg->wndReportControl)},
                     {dlg->CmdAgregar, enDialogo(dlg->CmdAgregar)},
                     {dlg->cmdOK, enDialogo(dlg->cmdOK)},
                     {dlg->LBLAVANZADO, enDialogo(dlg->LBLAVANZADO)},
                     {cerrar, enDialogo(cerrar).adjusted(-2, -2, 2, 2)}},
                    dlg->contentsRect(), "technical");
}

} // namespace
