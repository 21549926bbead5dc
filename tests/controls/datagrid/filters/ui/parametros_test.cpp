// The parameter prompt on the filter dialog: the criterion it opens on, the value editor over
// its cell, the answers stored and the run that applies them once.
#include "controls/datagrid/filters/ui/prompt_filtro.h"
#include "db/demo/vistas_demo.h"
#include "demo_db.h"
#include "dialogo_fixture.h"
#include "widgets/vb.h"

#include <QDir>
#include <QGridLayout>
#include <QLayout>
#include <QTest>

using namespace dialogotest;
using namespace datagrid::filtros;

// Adds the parameter prompt to the dialog fixture. Two saved views ask for parameters, one with
// three criteria and one with none, and the grid has already run "General", so each test starts
// from three loaded rows. List rows count from 1 and the stored criteria from 0, so list row 2 is
// Criterios[1].
class Parametros : public ConDialogo {
protected:
    void SetUp() override {
        ConDialogo::SetUp();
        if (HasFatalFailure()) return;
        // The prompt has to be registered before a view that asks for parameters is run.
        PromptFiltro::Registrar();
        // Connected before the first run, so the counter may already be above zero when a test
        // starts; tests compare it with a value read beforehand.
        QObject::connect(grilla, &BxDbGridCFiltros::CargarPagina, grilla, [this](int&) { ++cargas; });
        DefinicionVista d;
        d.Tabla = QStringLiteral("T_VISTA");
        d.Columnas = {QStringLiteral("ID"), QStringLiteral("CUENTA"), QStringLiteral("B")};
        // The three criteria cover the cases the prompt tells apart: a relative one that already
        // holds a token, an equality with no value yet, and an equality with a fixed value. The
        // empty one stands second, so opening on it cannot be confused with simply opening on the
        // first row.
        d.Criterios = {
            {"FECHA", "RELATIVO", "MES_ACTUAL", "Y"}, {"CUENTA", "=", "", "Y"}, {"B", "=", "x", ""}};
        d.PideFiltros = true;
        guardaVista(QStringLiteral("Pide"), d);
        // PideFiltros stays true in this copy, so the second view still opens the prompt although
        // it has nothing to ask.
        d.Criterios.clear();
        guardaVista(QStringLiteral("Sin criterios"), d);
        grilla->setSql(QStringLiteral("SELECT * FROM T_VISTA"));
        grilla->CargarVista(QStringLiteral("General"));
        grilla->ProcesaFiltros();
    }
    void TearDown() override {
        // The prompt's factory is shared by all grids, so it is cleared here; the parent fixture
        // does the same for the dialog's.
        BxDbGridCFiltros::setFabricaPromptParametros({});
        ConDialogo::TearDown();
    }
    void guardaVista(const QString& nombre, DefinicionVista d) {
        // The definition goes through the same writer that produces stored views, so these tests
        // do not depend on hand-written directive text.
        const ResultadoEscritura r = CrearValorAux(d, {});
        ASSERT_FALSE(r.rechazada);
        vista(nombre, r.texto);
    }
    // For a view that asks for parameters this stops at the open prompt; the query waits until the
    // prompt is answered.
    void aplica(const QString& nombre) {
        grilla->cboVista->setEditText(nombre);
        grilla->ProcesaFiltros();
    }
    QString textoGuardado(const QString& nombre) {
        // Reads the stored text straight from the table, past anything the grid holds in memory. A
        // missing row gives an empty string.
        return columna(QStringLiteral("SELECT VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = 'CC_") + nombre +
                       QStringLiteral("'"))
            .value(0);
    }
    widgets::ListItem* seleccionada() { return dlg->wndReportControl->SelectedItem(); }
    // Rows count from 1. Selecting the item and calling its click handler are separate steps, and
    // the handler is what loads the criterion into the editor.
    void elegirFila(int i) {
        widgets::ListItem* f = dlg->wndReportControl->ListItems(i);
        dlg->wndReportControl->setSelectedItem(f);
        dlg->wndReportControl_ItemClick(f);
    }
    // The value is column 2. visualRect answers in the viewport's coordinates, so the corner is
    // mapped to the editor's parent, where it can be compared with the editor's geometry().
    QRect celdaValor(widgets::ListItem* f) {
        const QRect c = dlg->wndReportControl->visualRect(dlg->wndReportControl->indexFromItem(f, 2));
        return QRect(dlg->wndReportControl->viewport()->mapTo(dlg->cboValue->parentWidget(), c.topLeft()),
                     c.size());
    }
    int cargas = 0;
};

TEST_F(Parametros, AbreEnElPrimerCriterioQueEsperaValor) {
    aplica(QStringLiteral("Pide"));
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_TRUE(grilla->pModoParametros);
    EXPECT_TRUE(grilla->pRespondiendoParametros);
    ASSERT_NE(seleccionada(), nullptr);
    // Row 1 already holds MES_ACTUAL, so the prompt moves on to row 2, whose value is empty.
    EXPECT_EQ(seleccionada()->Text(), QStringLiteral("CUENTA"));
    EXPECT_EQ(dlg->cboValue->currentText(), QStringLiteral("Todos"));
    const QRect celda = celdaValor(seleccionada());
    EXPECT_EQ(dlg->cboValue->geometry().left(), celda.left());
    EXPECT_EQ(dlg->cboValue->geometry().width(), celda.width());
    EXPECT_TRUE(celda.intersects(dlg->cboValue->geometry()));

    // The layout of the prompt.
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Parametros de consulta - Pide"));
    EXPECT_EQ(dlg->CmdEjecutar->text(), QStringLiteral("&Consultar"));
    EXPECT_TRUE(dlg->CmdEjecutar->isDefault());
    // The expected place goes through the same twips conversion with the same widget, which spares
    // the test fixed pixel numbers.
    EXPECT_EQ(dlg->CmdEjecutar->geometry(),
              QRect(widgets::twipsToPixels(7840, dlg), widgets::twipsToPixels(1320, dlg),
                    widgets::twipsToPixels(1695, dlg), widgets::twipsToPixels(495, dlg)));
    EXPECT_TRUE(dlg->cmdOK->isHidden());
    EXPECT_FALSE(dlg->cboField->isEnabled());
    EXPECT_EQ(dlg->SSTab1->TabCaption(2), QStringLiteral("Parametros"));
    for (int t : {0, 1, 3})
        EXPECT_FALSE(dlg->SSTab1->TabEnabled(t)) << t;
    // The other tabs are disabled in the prompt, and a change made from code is turned back to tab
    // 2 as well.
    dlg->SSTab1->setTab(1);
    EXPECT_EQ(dlg->SSTab1->Tab(), 2);
    // Nothing was answered yet.
    EXPECT_EQ(grilla->Filtro.Criterios[1].Valor, QString());
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Parametros, CargarUnCriterioNoGuardaNada) {
    aplica(QStringLiteral("Pide"));
    // A relative criterion shows its token among the tokens; loading it keeps the token.
    elegirFila(1);
    EXPECT_EQ(dlg->cboValue->currentText(), QStringLiteral("MES_ACTUAL"));
    // More than one entry shows that the list was filled with the relative tokens and does not
    // just repeat the stored one.
    EXPECT_GT(dlg->cboValue->count(), 1);
    elegirFila(3);
    EXPECT_EQ(dlg->cboValue->currentText(), QStringLiteral("x"));
    const auto c = grilla->Filtro.Criterios;
    EXPECT_EQ(c[0].Valor, QStringLiteral("MES_ACTUAL"));
    EXPECT_EQ(c[1].Valor, QString());
    EXPECT_EQ(c[2].Valor, QStringLiteral("x"));
}

TEST_F(Parametros, ValoresQueSeGuardan) {
    aplica(QStringLiteral("Pide"));
    struct Caso {
        int fila;
        const char* escrito;
        const char* guardado;
    } casos[] = {
        {2, "todos", ""}, {2, "TODOS", ""},      {2, " C1 ", "C1"}, {1, " AYER ", "AYER"},
        {1, " ", ""},     {1, "todos", "todos"}, {3, "y", "y"},
    };
    for (const Caso& c : casos) {
        elegirFila(c.fila);
        dlg->cboValue->setEditText(QString::fromUtf8(c.escrito));
        // An answer has two homes, the list's value cell and the grid's criterion, and they must
        // agree after each edit; row 3 is checked against Criterios[2].
        EXPECT_EQ(dlg->wndReportControl->ListItems(c.fila)->SubItems(2), QString::fromUtf8(c.guardado))
            << c.escrito;
        EXPECT_EQ(grilla->Filtro.Criterios[size_t(c.fila - 1)].Valor, QString::fromUtf8(c.guardado));
    }
    // Choosing a token of a relative criterion stores it.
    elegirFila(1);
    const int i = dlg->cboValue->findText(QStringLiteral("MES_ANTERIOR"));
    ASSERT_GE(i, 0);
    dlg->cboValue->setCurrentIndex(i);
    // Changing the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the signal is sent by hand.
    emit dlg->cboValue->activated(i);
    EXPECT_EQ(grilla->Filtro.Criterios[0].Valor, QStringLiteral("MES_ANTERIOR"));
}

TEST_F(Parametros, EnterGuardaYConsultaUnaVez) {
    // The answers belong to one run. The saved text is kept here to show at the end that answering
    // did not rewrite the view.
    const QString antes = textoGuardado(QStringLiteral("Pide"));
    aplica(QStringLiteral("Pide"));
    const int cargasAntes = cargas;
    // The prompt opened on CUENTA, so this answers row 2. Of the three rows, IDs 1 and 3 have
    // account C1 and also B = 'x', while ID 2 has C2 and 'y', which gives the total of two below.
    dlg->cboValue->setEditText(QStringLiteral("C1"));
    // A relative criterion answered blank adds no condition (the fixture's rows are old).
    elegirFila(1);
    dlg->cboValue->setEditText(QStringLiteral(" "));
    // Going back to row 2 reloads its stored answer, so Enter is pressed with C1 in the editor and
    // not the blank from row 1.
    elegirFila(2);
    QTest::keyClick(dlg->cboValue, Qt::Key_Return);

    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(grilla->pModoParametros);
    EXPECT_FALSE(grilla->pRespondiendoParametros);
    EXPECT_FALSE(grilla->pEjecutandoDesdeFiltro);
    EXPECT_EQ(dlg->CmdEjecutar->text(), QStringLiteral("&Grabar y Ejecutar"));
    // Back at its configure place (its right edge there: it grows left to read whole).
    EXPECT_EQ(dlg->CmdEjecutar->geometry().topRight() + QPoint(1, 0),
              QPoint(widgets::twipsToPixels(8160, dlg) + widgets::twipsToPixels(1455, dlg),
                     widgets::twipsToPixels(6720, dlg)));
    // The dialog closed itself on running. It is shown again and its layout activated at once, so
    // the two buttons have their final places before they are compared.
    dlg->show();
    dlg->layout()->activate();
    EXPECT_FALSE(dlg->cmdOK->geometry().intersects(dlg->CmdEjecutar->geometry()));
    dlg->hide();
    // Exactly one more load: Enter could reach both the editor and the default button, and a
    // second run would raise the count by two.
    EXPECT_EQ(cargas, cargasAntes + 1);
    // CUENTA = C1 and B = x.
    EXPECT_EQ(grilla->TotalRegistros(), 2);
    EXPECT_EQ(grilla->cboVista->currentText(), QStringLiteral("Pide"));
    EXPECT_EQ(textoGuardado(QStringLiteral("Pide")), antes);
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Parametros, EnterFueraDelPromptNoHaceNada) {
    // This entry opens the dialog for configuration instead of as a prompt, so there is no run
    // waiting for an answer.
    grilla->cboVista->setEditText(QStringLiteral("CONFIGURAR VISTA"));
    grilla->ProcesaFiltros();
    ASSERT_TRUE(dlg->isVisible());
    const int cargasAntes = cargas;
    dlg->cboValue->setEditText(QStringLiteral("algo"));
    // Here Return must neither close the dialog nor load a page, and the typed text stays a plain
    // edit.
    QTest::keyClick(dlg->cboValue, Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(cargas, cargasAntes);
    EXPECT_FALSE(grilla->ModoEjecucion);
}

TEST_F(Parametros, FilaAltaCentraElEditorYSinCriteriosQuedaEnSuLugar) {
    aplica(QStringLiteral("Pide"));
    // The place the editor has in the dialog's design, used when no cell is there to hold it. Its
    // height is also the editor's height over a cell.
    const QRect diseno = dlg->LugarDisenoValor();
    ASSERT_FALSE(diseno.isNull());
    widgets::ListItem* f = dlg->wndReportControl->ListItems(3);
    // With uniform heights the view takes one height for all rows, and the larger hint given to
    // row 3 would not count.
    dlg->wndReportControl->setUniformRowHeights(false);
    for (int col = 0; col < 4; ++col)
        f->setSizeHint(col, QSize(80, diseno.height() + 21));
    // Lays the rows out now, so that the cell's rectangle already has the new height when the row
    // is chosen.
    dlg->wndReportControl->doItemsLayout();
    elegirFila(3);
    const QRect celda = celdaValor(f);
    ASSERT_EQ(celda.height(), diseno.height() + 21);
    // The cell is 21 pixels taller than the editor, and half of that in whole pixels is 10, hence
    // the offset from the cell's top. Left edge and width follow the cell.
    EXPECT_EQ(dlg->cboValue->geometry(),
              QRect(celda.left(), celda.top() + 10, celda.width(), diseno.height()));

    // Closed with Esc; a view without criteria selects nothing and puts the editor back.
    int esc = 27;
    // 27 is the key code of Escape, passed here to the grid's own key handler instead of being
    // sent to the dialog as an event.
    grilla->PreviewKeyDown(esc);
    aplica(QStringLiteral("Sin criterios"));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(seleccionada(), nullptr);
    EXPECT_EQ(dlg->cboValue->geometry(), diseno);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Parametros de consulta - Sin criterios"));
}

// "Modo tecnico" and back to "Modo simple": the editor goes back over the chosen criterion's cell
// and stays there once the dialog lays itself out again.
TEST_F(Parametros, VolverDelModoTecnicoPoneElEditorSobreLaCelda) {
    aplica(QStringLiteral("Pide"));
    const QRect diseno = dlg->LugarDisenoValor();
    ASSERT_FALSE(diseno.isNull());
    // Two full rounds, because a place remembered wrongly on the first return to the prompt would
    // show on the second change of mode.
    for (int vuelta = 1; vuelta <= 2; ++vuelta) {
        SCOPED_TRACE(vuelta);
        QTest::mouseClick(dlg->LBLAVANZADO, Qt::LeftButton);
        ASSERT_EQ(dlg->LBLAVANZADO->text(), QStringLiteral("Modo simple"));
        QApplication::processEvents();
        // Back beside its label, clear of the criteria list.
        QWidget* padre = dlg->cboValue->parentWidget();
        // The list is mapped to the editor's parent, since rectangles can be tested for overlap
        // only in the same coordinates.
        const QRect lista(dlg->wndReportControl->mapTo(padre, QPoint(0, 0)), dlg->wndReportControl->size());
        EXPECT_EQ(dlg->cboValue->geometry().top(), diseno.top());
        EXPECT_FALSE(dlg->cboValue->geometry().intersects(lista));
        QTest::mouseClick(dlg->LBLAVANZADO, Qt::LeftButton);
        ASSERT_EQ(dlg->LBLAVANZADO->text(), QStringLiteral("Modo tecnico"));
        // The layout runs on the next turn of the event loop.
        QApplication::processEvents();
        ASSERT_NE(seleccionada(), nullptr);
        // The chosen criterion must survive the trip through the technical layout, or the editor
        // would have no cell to return to.
        EXPECT_EQ(seleccionada()->Text(), QStringLiteral("CUENTA"));
        const QRect celda = celdaValor(seleccionada());
        EXPECT_EQ(dlg->cboValue->geometry().left(), celda.left());
        EXPECT_EQ(dlg->cboValue->geometry().width(), celda.width());
        EXPECT_TRUE(celda.intersects(dlg->cboValue->geometry()));
        // A resize lays the dialog out again: the editor stays over the cell.
        dlg->resize(dlg->size() + QSize(0, 1));
        QApplication::processEvents();
        // The cell is measured again after the resize instead of reusing the earlier rectangle,
        // which the new layout may have moved.
        EXPECT_EQ(dlg->cboValue->geometry().left(), celdaValor(seleccionada()).left());
        EXPECT_TRUE(celdaValor(seleccionada()).intersects(dlg->cboValue->geometry()));
    }
}

// In the technical layout another view picked by name: the caption follows it, as the title does.
TEST_F(Parametros, ElModoTecnicoNombraLaVistaElegidaDespues) {
    aplica(QStringLiteral("Pide"));
    QTest::mouseClick(dlg->LBLAVANZADO, Qt::LeftButton);
    ASSERT_EQ(dlg->LBLAVANZADO->text(), QStringLiteral("Modo simple"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Configurar Filtros - Pide"));
    // Marks the view as having no unsaved changes, so that the next pick starts from a clean
    // state.
    grilla->HayCambiosSinGrabar = false;
    dlg->cboFiltros->setEditText(QStringLiteral("Sin criterios"));
    dlg->cboFiltros_Click();
    EXPECT_EQ(dlg->lblTitulo->text(), QStringLiteral("Sin criterios"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Configurar Filtros - Sin criterios"));
}

// The data sheet's demo views over the demo database.
class ParametrosDemo : public ::testing::Test {
protected:
    // The demo template is copied once for the whole suite into a temporary folder, so what the
    // tests write goes to the copy. The copy keeps its contents from one test to the next.
    static void SetUpTestSuite() {
        carpeta = new QTemporaryDir;
        ASSERT_TRUE(QFile::copy(testsupport::plantillaDemo(), carpeta->filePath(QStringLiteral("demo.db"))));
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir also removes its folder from disk; by then each test's
        // tear-down has closed the connection to the file in it.
        delete carpeta;
        carpeta = nullptr;
    }
    // The database is opened before the grid is built, and both factories are registered before
    // that too. The assertion on gOpenFlag stops the set-up early, leaving the grid and dialog
    // pointers null.
    void SetUp() override {
        const QString ruta = carpeta->filePath(QStringLiteral("demo.db"));
        gDB().gServidor = QStringLiteral("SQLITE");
        gDB().gDBName = ruta;
        gDB().OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
        ASSERT_TRUE(gDB().gOpenFlag);
        gDB().gEsAdmin = false; // any user answers a prompt
        frmFiltro::Registrar();
        PromptFiltro::Registrar();
        host = std::make_unique<QWidget>();
        host->resize(1220, 600);
        grilla = new BxDbGridCFiltros(host.get());
        grilla->Proceso = QString::fromLatin1(db::demo::kProcesoPlanilla);
        grilla->Tabla = QString::fromLatin1(db::demo::kOrigenPlanilla);
        grilla->setSql(QStringLiteral("SELECT * FROM CO_CPTES_IMPAGOS_2026 order by VENCIMIENTO ASC"));
        grilla->setEnabled(true);
        host->show();
        dlg = dynamic_cast<frmFiltro*>(grilla->frmFiltro);
        ASSERT_NE(dlg, nullptr);
    }
    void TearDown() override {
        // The grid goes first, while the connection it uses is still open. The remaining lines put
        // back the global database state, including the administrator flag that the set-up turned
        // off, because it outlives this fixture.
        host.reset();
        BxDbGridCFiltros::setFabricaPromptParametros({});
        BxDbGridCFiltros::setFabricaDialogoFiltro({});
        // The set-up can fail before the connection is open, so the state is checked before
        // closing.
        if (gDB().gCnn.State() != db::adStateClosed) gDB().gCnn.Close();
        gDB().gOpenFlag = false;
        gDB().gDBName.clear();
        gDB().gEsAdmin = true;
    }
    static inline QTemporaryDir* carpeta = nullptr;
    testsupport::ScopedDialogs dialogos;
    std::unique_ptr<QWidget> host;
    BxDbGridCFiltros* grilla = nullptr;
    frmFiltro* dlg = nullptr;
};

TEST_F(ParametrosDemo, PorProveedorPideLaCuentaYConsulta) {
    grilla->CargarVista(QStringLiteral("Por proveedor"));
    grilla->ProcesaFiltros();
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Parametros de consulta - Por proveedor"));
    ASSERT_NE(dlg->wndReportControl->SelectedItem(), nullptr);
    EXPECT_EQ(dlg->wndReportControl->SelectedItem()->Text(), QStringLiteral("CUENTA"));
    EXPECT_EQ(dlg->cboValue->currentText(), QStringLiteral("Todos"));
    // The technical layout is not offered to a clerk.
    EXPECT_TRUE(dlg->LBLAVANZADO->isHidden());
    // PAGOS_CAPTURA_PROMPT names a folder that receives a picture of the prompt.
    if (const QString carpetaCaptura = qEnvironmentVariable("PAGOS_CAPTURA_PROMPT");
        !carpetaCaptura.isEmpty()) {
        EXPECT_TRUE(
            host->grab().save(QDir(carpetaCaptura).filePath(QStringLiteral("prompt_por_proveedor.png"))));
    }

    // The account is taken from the demo data, so the test does not rely on a particular code
    // being there.
    const QString cuenta =
        gDB()
            .gCnn.Execute(QStringLiteral("SELECT TOP 1 CUENTA FROM CO_CPTES_IMPAGOS_2026 ORDER BY CUENTA"))
            .Fields(0)
            .Value()
            .toString();
    ASSERT_FALSE(cuenta.isEmpty());
    // Counted by a direct query with the same condition, which gives the grid's total something
    // independent to be compared with.
    const long todas =
        gDB()
            .gCnn
            .Execute(QStringLiteral("SELECT COUNT(*) FROM CO_CPTES_IMPAGOS_2026 WHERE CUENTA = ") +
                     gDB().SQLValue(cuenta, "'").toString())
            .Fields(0)
            .Value()
            .toLongLong();
    dlg->cboValue->setEditText(cuenta);
    dlg->CmdEjecutar->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(grilla->TotalRegistros(), todas);
    EXPECT_EQ(grilla->cboVista->currentText(), QStringLiteral("Por proveedor"));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Parametros, EscEnElPedidoYActualizarConservaLaGrilla) {
    // The SQL, the three rows and the name "General" are the state that refreshing must bring back
    // after a view was named but did not run.
    const QString antes = grilla->sql();
    ASSERT_EQ(grilla->TotalRegistros(), 3);
    // Refreshes first and checks afterwards: a name left behind by the failed attempt would show
    // up as another query, another total or a question to the user.
    auto comoEstaba = [&](const char* caso) {
        grilla->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
        EXPECT_TRUE(dialogos->calls().empty()) << caso << " " << dialogos->texts().front().toStdString();
        EXPECT_EQ(grilla->sql(), antes) << caso;
        EXPECT_EQ(grilla->TotalRegistros(), 3) << caso;
        EXPECT_EQ(grilla->cboVista->currentText(), QStringLiteral("General")) << caso;
    };
    // A view that asks: its prompt dismissed with Esc.
    grilla->cboVista->setEditText(QStringLiteral("Pide"));
    // Goes through the button's handler, as a user would, and stops at the prompt because the view
    // asks for parameters.
    grilla->CmdProcesaFiltro_Click();
    ASSERT_TRUE(dlg->isVisible());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dlg, &esc);
    ASSERT_TRUE(dlg->isHidden());
    comoEstaba("Esc");
    // A name no view has: told so.
    grilla->cboVista->setEditText(QStringLiteral("No existe"));
    grilla->CmdProcesaFiltro_Click();
    EXPECT_EQ(dialogos->texts(), std::vector<QString>{QStringLiteral("No existe la vista No existe.")});
    // The check that follows accepts no recorded message, so the expected one is removed first.
    dialogos->clear();
    comoEstaba("sin vista");
    // Answered, the view runs.
    grilla->cboVista->setEditText(QStringLiteral("Pide"));
    grilla->CmdProcesaFiltro_Click();
    // CUENTA is left unanswered, which is allowed: the run goes ahead, the view's name stays in
    // the box and the SQL is no longer that of "General".
    dlg->CmdEjecutar_Click();
    EXPECT_EQ(grilla->cboVista->currentText(), QStringLiteral("Pide"));
    EXPECT_NE(grilla->sql(), antes);
}
