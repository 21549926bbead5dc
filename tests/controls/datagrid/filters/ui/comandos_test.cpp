// The dialog's view commands: save, save and run, new view, editing the grid's view and the
// question on unsaved changes.
#include "../../traza_sql.h"
#include "dialogo_fixture.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "widgets/flexgrid.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using namespace dialogotest;
using namespace datagrid::filtros;

// Each test starts with two stored views, V1 with a criterion on A and V2 with one on B, a grid
// that has loaded the General view, and the dialog open over it. Commands are then checked on
// three sides: the stored text, the dialog's controls and the grid's state.
class Comandos : public ConDialogo {
protected:
    void SetUp() override {
        ConDialogo::SetUp();
        if (HasFatalFailure()) return;
        // Connected before the grid loads anything, so the set-up's own loads are counted too. A
        // test has to compare with a count taken just before its action, not with zero.
        QObject::connect(grilla, &BxDbGridCFiltros::CargarPagina, grilla, [this](int&) { ++cargas; });
        guarda(QStringLiteral("V1"), {QStringLiteral("ID"), QStringLiteral("B")}, {{"A", ">", "1", "Y"}});
        guarda(QStringLiteral("V2"), {QStringLiteral("ID"), QStringLiteral("CUENTA")}, {{"B", "=", "x", ""}});
        grilla->setSql(QStringLiteral("SELECT * FROM T_VISTA"));
        grilla->CargarVista(QStringLiteral("General"));
        // The grid runs the General view first, which gives the tests a query, rows and a caption
        // to compare with when a command fails.
        grilla->ProcesaFiltros();
        // This text in the view combo is a command, not a view: processing it opens the dialog.
        // The combo keeps the text until a view is run or the dialog is left.
        grilla->cboVista->setEditText(QStringLiteral("CONFIGURAR VISTA"));
        grilla->ProcesaFiltros();
        ASSERT_TRUE(dlg->isVisible());
    }
    // Builds the stored text with CrearValorAux instead of writing it by hand, so the views have
    // the format the dialog reads. A refused definition ends the helper before anything is stored.
    void guarda(const QString& nombre, const QStringList& columnas, const std::vector<Criterio>& criterios) {
        DefinicionVista d;
        d.Tabla = QStringLiteral("T_VISTA");
        d.Columnas = columnas;
        d.Criterios = criterios;
        const ResultadoEscritura r = CrearValorAux(d, {});
        ASSERT_FALSE(r.rechazada);
        vista(nombre, r.texto);
    }
    // Reads the stored text of a view, whose key is its name after CC_. With no such row the
    // result is an empty string, which is how the delete test recognises a view that is gone.
    QString texto(const QString& nombre) {
        return columna(QStringLiteral("SELECT VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = 'CC_") + nombre +
                       QStringLiteral("'"))
            .value(0);
    }
    // A criterion added as the user adds it.
    void agregaCriterio(const QString& campo, const QString& valor) {
        dlg->cboField->setCurrentIndex(dlg->cboField->findText(campo));
        // The operator is not chosen here: this handler refills the operators and leaves the
        // first, "Igual a", current. The value is written after it.
        dlg->cboField_Click();
        dlg->cboValue->setEditText(valor);
        dlg->CmdAgregar_Click();
    }
    static QString traza() {
        QFile f(QDir(platform::paths::dataFolder()).filePath(QStringLiteral("bxdbgrid_sql_trace.log")));
        // A log that cannot be opened gives an empty string, so a search in it fails the check
        // without further error.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int cargas = 0;
    // As a member it is built before SetUp and destroyed after TearDown, so it is in place for the
    // whole test.
    const datagridtest::TrazaSql m_traza;
};

TEST_F(Comandos, GrabarAvisaUnaVezYLimpiaElDialogo) {
    elegir(QStringLiteral("V1"));
    dlg->TxtComentario->setPlainText(QStringLiteral("otro comentario"));
    // Editing the comment is enough to mark the view as changed, and the successful save below
    // takes the mark away.
    EXPECT_TRUE(grilla->HayCambiosSinGrabar);
    // Leaves the first tab on purpose, so that finding tab 0 afterwards shows that the save went
    // back to it.
    dlg->SSTab1->setTab(2);
    dlg->cmdOK_Click();
    EXPECT_FALSE(grilla->ErrorAlGrabar);
    EXPECT_FALSE(grilla->HayCambiosSinGrabar);
    // Comparing the whole list fixes the number of notices as well as the text: a second one would
    // fail here.
    EXPECT_EQ(dialogos->texts(), std::vector<QString>{QStringLiteral("Grabado correctamente")});
    EXPECT_TRUE(texto(QStringLiteral("V1")).contains(QStringLiteral("otro comentario")));
    EXPECT_EQ(dlg->SSTab1->Tab(), 0);
    EXPECT_TRUE(dlg->cboFiltros->currentText().isEmpty());
    // The dialog starts over after a save, with no name and no criteria, but it stays open for the
    // next view.
    EXPECT_EQ(dlg->wndReportControl->ListItemsCount(), 0);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(Comandos, GrabarQueFallaConservaElContenido) {
    elegir(QStringLiteral("V1"));
    const QString antes = texto(QStringLiteral("V1"));
    dlg->chkAvanzada->setChecked(true);
    // The statement is well formed but names a column that T_VISTA does not have, so the save
    // fails at the check of the query.
    dlg->TxtConsulta->setPlainText(QStringLiteral("SELECT NO_EXISTE FROM T_VISTA"));
    dlg->cmdOK_Click();
    EXPECT_TRUE(grilla->ErrorAlGrabar);
    // Name, query and criterion stay in the dialog after a failed save, so the user can correct
    // the text and try again.
    EXPECT_EQ(dlg->cboFiltros->currentText(), QStringLiteral("V1"));
    EXPECT_EQ(dlg->TxtConsulta->toPlainText(), QStringLiteral("SELECT NO_EXISTE FROM T_VISTA"));
    EXPECT_EQ(dlg->wndReportControl->ListItemsCount(), 1);
    // The stored view is compared with its text before the attempt: a failed save must leave it
    // exactly as it was.
    EXPECT_EQ(texto(QStringLiteral("V1")), antes);
    ASSERT_EQ(dialogos->texts().size(), 1u);
    EXPECT_TRUE(dialogos->texts().front().startsWith(QStringLiteral("La consulta SQL tiene errores")));
}

TEST_F(Comandos, GrabarYEjecutarUneLaConsultaAvanzadaConElCriterio) {
    elegir(QStringLiteral("V2"));
    dlg->chkAvanzada->setChecked(true);
    // This query has a WHERE of its own, while V2 brings the criterion B = x. Running the view has
    // to join both into one condition.
    dlg->TxtConsulta->setPlainText(QStringLiteral("SELECT ID, B, CUENTA FROM T_VISTA WHERE A >= 1"));
    const auto orden = dlg->lstFields->findItems(QStringLiteral("ID"), Qt::MatchFixedString);
    ASSERT_FALSE(orden.isEmpty());
    // Selecting ID in the order list is what adds the ORDER BY checked below.
    orden.first()->setSelected(true);
    dlg->CmdEjecutar_Click();
    const QString q = grilla->sql().trimmed();
    // Each condition goes in its own parentheses before the AND, so an OR inside one of them could
    // not change what the other restricts: A >= 1 and [B] = 'x' become (A >= 1) AND ([B] = 'x').
    EXPECT_TRUE(
        q.startsWith(QStringLiteral("SELECT ID, B, CUENTA FROM T_VISTA WHERE (A >= 1) AND ([B] = 'x')")))
        << q.toStdString();
    EXPECT_TRUE(q.contains(QStringLiteral("ORDER BY [ID]"))) << q.toStdString();
    // The criterion is merged into the existing clause; a second WHERE would make the statement
    // invalid.
    EXPECT_EQ(q.count(QStringLiteral("WHERE"), Qt::CaseInsensitive), 1);
    EXPECT_FALSE(dlg->isVisible());
    // The General view shows three rows, so the count of two comes from the joined conditions.
    EXPECT_EQ(grilla->TotalRegistros(), 2);
    // The combo held the configure command until now; a run that succeeds replaces it with the
    // name of the view.
    EXPECT_EQ(grilla->cboVista->currentText(), QStringLiteral("V2"));
    EXPECT_TRUE(grilla->ModoEjecucion);
    EXPECT_FALSE(grilla->pRespondiendoParametros);
    EXPECT_TRUE(traza().contains(QStringLiteral("CmdEjecutar_Click.pSQL")));
    // Saved without its notice.
    EXPECT_TRUE(texto(QStringLiteral("V2")).contains(QStringLiteral("@XAvanzado")));
    // Unlike the save button, which reports "Grabado correctamente", this command says nothing
    // when all goes well.
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Comandos, GrabarYEjecutarSeDetieneSiNoGrabo) {
    // The two cases stop at different stages, each with its own message. The first is a valid
    // select whose alias alone gets it refused; the second passes the writer and fails when the
    // query is checked.
    const struct {
        const char* consulta;
        const char* mensaje;
    } casos[] = {
        {"SELECT ID AS KILL FROM T_VISTA", "No se puede ejecutar esta consulta"}, // refused by the writer
        {"SELECT NO_EXISTE FROM T_VISTA", "La consulta SQL tiene errores"},       // failed check
    };
    for (const auto& c : casos) {
        dialogos->clear();
        // The failed text of the previous case is dropped before V1 is chosen again, since
        // choosing a view with unsaved changes pending raises a question.
        dlg->InicializaFiltro();
        elegir(QStringLiteral("V1"));
        const QString antes = texto(QStringLiteral("V1"));
        const int cargasAntes = cargas;
        dlg->chkAvanzada->setChecked(true);
        dlg->TxtConsulta->setPlainText(QString::fromUtf8(c.consulta));
        dlg->CmdEjecutar_Click();
        EXPECT_TRUE(dlg->isVisible()) << c.consulta;
        // No page was requested: the run stops at the failed save, before the grid loads anything.
        EXPECT_EQ(cargas, cargasAntes) << c.consulta;
        EXPECT_EQ(grilla->cboVista->currentText(), QStringLiteral("CONFIGURAR VISTA")) << c.consulta;
        // Both flags have to be down after the failure too, or the grid would go on as if a run
        // were in progress.
        EXPECT_FALSE(grilla->pRespondiendoParametros);
        EXPECT_FALSE(grilla->pEjecutandoDesdeFiltro);
        ASSERT_FALSE(dialogos->texts().empty()) << c.consulta;
        EXPECT_TRUE(dialogos->texts().front().startsWith(QString::fromUtf8(c.mensaje)))
            << dialogos->texts().front().toStdString();
        EXPECT_EQ(texto(QStringLiteral("V1")), antes) << c.consulta;
    }
}

TEST_F(Comandos, TotalesMarcadosEnSuOrden) {
    DefinicionVista d;
    d.Tabla = QStringLiteral("T_VISTA");
    d.Columnas = {QStringLiteral("A"), QStringLiteral("IMPORTE"), QStringLiteral("ID"), QStringLiteral("B")};
    // The totals are listed as ID, A, IMPORTE while the columns run A, IMPORTE, ID. The grid gets
    // them in column order, and each keeps its function: ID still has 2 after moving from first to
    // last.
    d.Totales = {{QStringLiteral("ID"), 2}, {QStringLiteral("A"), 1}, {QStringLiteral("IMPORTE"), 1}};
    d.CampoGrupo = QStringLiteral("B");
    const ResultadoEscritura r = CrearValorAux(d, {});
    vista(QStringLiteral("Totales"), r.texto);
    dlg->InicializaFiltro();
    elegir(QStringLiteral("Totales"));
    dlg->CmdEjecutar_Click();
    EXPECT_EQ(grilla->pCamposTotalizar, QStringLiteral("A,IMPORTE,ID"));
    // Every totalled column gets its subtotal, each by its own function.
    EXPECT_EQ(grilla->gCampoSubTotal, QStringLiteral("A,IMPORTE,ID"));
    EXPECT_EQ(grilla->gCampoAgrupar, QStringLiteral("B"));
    EXPECT_EQ(grilla->FuncionTotalColumna(QStringLiteral("ID")), 2);
    // The function is looked up by column name without regard to case, so importe finds IMPORTE.
    EXPECT_EQ(grilla->FuncionTotalColumna(QStringLiteral("importe")), 1);
}

TEST_F(Comandos, NuevaHabilitaSiguiente) {
    elegir(QStringLiteral("V1"));
    dlg->CmdNueva_Click();
    EXPECT_TRUE(dlg->cboFiltros->currentText().isEmpty());
    // Without a name the next button is already enabled while tab 1 is still closed; typing the
    // name is what opens the tabs.
    EXPECT_TRUE(dlg->cmdSiguienteFiltro->isEnabled());
    EXPECT_FALSE(dlg->SSTab1->TabEnabled(1));
}

// "Nueva", a name typed: the tabs open as the name is typed (blanks count), "Siguiente >>" walks to
// the last tab and "Grabar" saves a view that loads back; a name of blanks saves nothing.
TEST_F(Comandos, NuevaConUnNombreEscritoLlegaAlUltimoTabYGraba) {
    elegir(QStringLiteral("V1"));
    dlg->CmdNueva_Click();
    QLineEdit* nombre = dlg->cboFiltros->lineEdit();
    ASSERT_NE(nombre, nullptr);
    // Real key presses go to the combo's line edit, so the dialog reacts as it does to a user
    // typing, one character at a time.
    QTest::keyClicks(nombre, QStringLiteral("  "));
    EXPECT_TRUE(dlg->SSTab1->TabEnabled(1));
    EXPECT_TRUE(dlg->cmdOK->isEnabled());
    // All the keys are compared before and after, so a view stored under any name, even a blank
    // one, would show.
    const QStringList antes = columna(QStringLiteral("SELECT CLAVE FROM TA_CONFIGURACION ORDER BY CLAVE"));
    dlg->cmdOK->click();
    EXPECT_EQ(columna(QStringLiteral("SELECT CLAVE FROM TA_CONFIGURACION ORDER BY CLAVE")), antes);
    EXPECT_EQ(dialogos->texts(), std::vector<QString>{QStringLiteral("Escriba un nombre para la vista antes de grabarla.")});
    dialogos->clear();

    // The blanks have to go first, as the new keys would be added after them. An empty name also
    // closes the tabs again.
    nombre->clear();
    EXPECT_FALSE(dlg->SSTab1->TabEnabled(1));
    QTest::keyClicks(nombre, QStringLiteral("Mi vista"));
    dlg->TxtComentario->setPlainText(QStringLiteral("hecha con Nueva"));
    for (int tab = 1; tab <= 3; ++tab) {
        // A click on a disabled button does nothing, so its state is checked first; a failure then
        // points at the button and not at the tab.
        ASSERT_TRUE(dlg->cmdSiguienteFiltro->isEnabled()) << tab;
        dlg->cmdSiguienteFiltro->click();
        ASSERT_EQ(dlg->SSTab1->Tab(), tab);
        // The view needs columns before it is saved. Tab 1 is where they are chosen, and here all
        // of them are taken.
        if (tab == 1) dlg->cmdTodosCampos_Click();
    }
    EXPECT_FALSE(dlg->cmdSiguienteFiltro->isEnabled());
    ASSERT_TRUE(dlg->cmdOK->isEnabled());
    dlg->cmdOK->click();
    EXPECT_FALSE(grilla->ErrorAlGrabar);
    EXPECT_EQ(dialogos->texts(), std::vector<QString>{QStringLiteral("Grabado correctamente")});
    EXPECT_TRUE(texto(QStringLiteral("Mi vista")).contains(QStringLiteral("hecha con Nueva")));

    // The save emptied the dialog, so the comment and columns seen after this choice were read
    // back from the stored view.
    elegir(QStringLiteral("Mi vista"));
    EXPECT_EQ(dlg->TxtComentario->toPlainText(), QStringLiteral("hecha con Nueva"));
    EXPECT_GT(dlg->lstSeleccionados->count(), 0);
    EXPECT_TRUE(dlg->SSTab1->TabEnabled(3));
}

TEST_F(Comandos, EditarVistaMuestraLaTablaDelControl) {
    // The set-up left the dialog open. Hiding it first makes its visibility afterwards the work of
    // EditarVista.
    dlg->hide();
    grilla->cboVista->setEditText(QStringLiteral("V1"));
    grilla->EditarVista();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(textos(dlg->cboTablas), QStringList{QStringLiteral("T_VISTA")});
    // The combo is asked about its state relative to its parent, so a disabled container further
    // up does not affect the answer. With a table in the grid the choice is fixed and locked.
    EXPECT_FALSE(dlg->cboTablas->isEnabledTo(dlg->cboTablas->parentWidget()));
    EXPECT_EQ(dlg->cboFiltros->currentText(), QStringLiteral("V1"));
    EXPECT_EQ(dlg->wndReportControl->ListItemsCount(), 1);

    // A grid without a source, on a name that loads none.
    grilla->Tabla.clear();
    grilla->cboVista->setEditText(QString());
    grilla->EditarVista();
    EXPECT_EQ(textos(dlg->cboTablas), QStringList{QString()});
    // With no table in the grid the list holds one blank entry and the combo stays open to the
    // user.
    EXPECT_TRUE(dlg->cboTablas->isEnabledTo(dlg->cboTablas->parentWidget()));
}

TEST_F(Comandos, CambiosSinGrabarAlElegirOtraVista) {
    for (const int respuesta : {platform::mb::Yes, platform::mb::No}) {
        dialogos->clear();
        dlg->InicializaFiltro();
        elegir(QStringLiteral("V1"));
        const QString antes = texto(QStringLiteral("V1"));
        // V1 has a criterion on A only, so one on ID marks the edit: after a save, and only then,
        // the stored text contains @FID.
        agregaCriterio(QStringLiteral("ID"), QStringLiteral("2"));
        ASSERT_TRUE(grilla->HayCambiosSinGrabar);
        // The answer is given in advance because the question is asked while elegir is still
        // running.
        dialogos->answer(respuesta);
        elegir(QStringLiteral("V2"));
        ASSERT_FALSE(dialogos->calls().empty());
        // The question names the view being left, V1, not the one just chosen.
        EXPECT_EQ(dialogos->texts().front(),
                  QStringLiteral("Hay cambios sin grabar en la vista V1, -Desea grabarlos ahora?"));
        EXPECT_EQ(dialogos->calls().front().title, QStringLiteral("Atencion"));
        // Only yes and no are offered: there is no cancel that would keep the user on the old
        // view.
        EXPECT_EQ(dialogos->calls().front().buttons(), platform::mb::YesNo);
        if (respuesta == platform::mb::Yes)
            EXPECT_TRUE(texto(QStringLiteral("V1")).contains(QStringLiteral("@FID")));
        else
            EXPECT_EQ(texto(QStringLiteral("V1")), antes);
        // Either way the chosen view is loaded.
        EXPECT_EQ(dlg->cboFiltros->currentText(), QStringLiteral("V2"));
        ASSERT_EQ(dlg->wndReportControl->ListItemsCount(), 1);
        // Rows are numbered from 1. V2's criterion is on B and V1's on A, so this field shows
        // which view is loaded.
        EXPECT_EQ(dlg->wndReportControl->ListItems(1)->Text(), QStringLiteral("B"));
        EXPECT_FALSE(grilla->HayCambiosSinGrabar);
    }
}

TEST_F(Comandos, BorrarEliminaLaVistaTrasConfirmar) {
    // No name: told, nothing asked and nothing deleted.
    dlg->cmdBorrar->click();
    EXPECT_EQ(dialogos->texts(),
              std::vector<QString>{QStringLiteral("Para poder eliminar un consulata debe de selecionar una")});
    EXPECT_FALSE(texto(QStringLiteral("V1")).isEmpty());
    // No goes first because Yes removes V1, and both passes need it to exist when they start.
    for (const int respuesta : {platform::mb::No, platform::mb::Yes}) {
        dialogos->clear();
        elegir(QStringLiteral("V1"));
        dialogos->answer(respuesta);
        dlg->cmdBorrar->click();
        // The confirmation is the only message; a completed deletion adds no notice of its own.
        ASSERT_EQ(dialogos->texts().size(), 1u);
        EXPECT_EQ(dialogos->texts().front(), QStringLiteral("?Esta seguro de eliminar la consulta V1 ?"));
        const bool borrada = respuesta == platform::mb::Yes;
        EXPECT_EQ(texto(QStringLiteral("V1")).isEmpty(), borrada);
        // The stored row, the dialog's list and the grid's combo have to agree after either
        // answer.
        EXPECT_EQ(textos(dlg->LstVistas).contains(QStringLiteral("V1")), !borrada);
        EXPECT_EQ(textos(grilla->cboVista).contains(QStringLiteral("V1")), !borrada);
    }
    // The dialog starts over; the other view stays.
    EXPECT_TRUE(dlg->cboFiltros->currentText().isEmpty());
    EXPECT_EQ(dlg->wndReportControl->ListItemsCount(), 0);
    EXPECT_TRUE(textos(dlg->LstVistas).contains(QStringLiteral("V2")));
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(Comandos, GrabarYEjecutarQueNoGraboDejaLaGrillaComoEstaba) {
    const QString antes = grilla->sql();
    ASSERT_EQ(grilla->TotalRegistros(), 3);
    elegir(QStringLiteral("V1"));
    dlg->chkAvanzada->setChecked(true);
    dlg->TxtConsulta->setPlainText(QStringLiteral("SELECT NO_EXISTE FROM T_VISTA"));
    dlg->CmdEjecutar_Click();
    ASSERT_TRUE(dlg->isVisible());
    // Cleared so that the check after the refresh sees only messages raised by Esc or by the
    // refresh itself.
    dialogos->clear();
    // Esc, then the refresh: the grid's query, rows and caption are those it showed.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key at once and does not take ownership, so the event can live on the
    // stack and the result can be checked on the next line.
    QApplication::sendEvent(dlg, &esc);
    ASSERT_TRUE(dlg->isHidden());
    grilla->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
    // The streamed text is evaluated only when the check fails, that is, when there is a message,
    // so front() is not called on an empty list.
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->texts().front().toStdString();
    EXPECT_EQ(grilla->sql(), antes);
    EXPECT_EQ(grilla->TotalRegistros(), 3);
    // Three data rows and one header row. The failed query did not reach the grid, so the refresh
    // runs the old one again.
    EXPECT_EQ(grilla->MSFlexGrid1->Rows(), 4);
    EXPECT_EQ(grilla->cboVista->currentText(), QStringLiteral("General"));
}

TEST_F(Comandos, RecorrerLasPestanasNoEsUnCambio) {
    elegir(QStringLiteral("V1"));
    // Opening a tab fills its controls, and that filling must not count as an edit. The walk ends
    // on tab 0, where it began.
    for (const int pestana : {1, 2, 3, 0})
        dlg->SSTab1->setTab(pestana);
    EXPECT_FALSE(grilla->HayCambiosSinGrabar);
    elegir(QStringLiteral("V2"));
    // The same rule seen by the user: with no change recorded, moving to V2 raises no question.
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->texts().front().toStdString();
    // The button that regenerates the query is an edit.
    dlg->SSTab1->setTab(3);
    dlg->cmdGeneraConsulta->click();
    EXPECT_TRUE(grilla->HayCambiosSinGrabar);
}

TEST_F(Comandos, ConsultaAvanzadaQueModificaDatosNuncaLlegaALaBase) {
    ejecuta(QStringLiteral("CREATE TABLE VICTIMA (ID int)"));
    // Two rows are the witness: a DELETE that ran would leave a count of 0, and a DROP would leave
    // no table to count.
    ejecuta(QStringLiteral("INSERT INTO VICTIMA VALUES (1), (2)"));
    // Three of the texts try to change the table or end the transaction. The last two only read,
    // but one holds two statements and the other unbalanced parentheses, and they have to be
    // refused as well.
    const char* casos[] = {
        "SELECT 1 AS a) AS _BxChk; DELETE FROM VICTIMA; SELECT (1",
        "SELECT 1 AS a) AS _BxChk; DROP TABLE VICTIMA; SELECT (1",
        "SELECT 1 AS a) AS _BxChk; COMMIT; SELECT (1",
        "SELECT ID FROM VICTIMA; SELECT 1",
        "SELECT 1 AS a) AS _BxChk UNION SELECT (1",
    };
    for (const char* c : casos) {
        dialogos->clear();
        dlg->InicializaFiltro();
        elegir(QStringLiteral("V1"));
        const QString antes = texto(QStringLiteral("V1"));
        dlg->chkAvanzada->setChecked(true);
        dlg->TxtConsulta->setPlainText(QString::fromUtf8(c));
        dlg->cmdOK_Click();
        EXPECT_TRUE(grilla->ErrorAlGrabar) << c;
        // The count is read from the database after each case, so a text that changed the data is
        // named in the failure.
        EXPECT_EQ(columna(QStringLiteral("SELECT COUNT(*) FROM VICTIMA")), QStringList{QStringLiteral("2")}) << c;
        EXPECT_EQ(texto(QStringLiteral("V1")), antes) << c;
        ASSERT_EQ(dialogos->texts().size(), 1u) << c;
        EXPECT_EQ(dialogos->calls().front().title, QStringLiteral("Error de validacion")) << c;
    }
}
