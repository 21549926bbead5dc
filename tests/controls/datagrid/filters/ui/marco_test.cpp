// The dialog's frame: tables, availability and tabs, modes, access and closing.
#include "dialogo_fixture.h"

#include <QApplication>
#include <QKeyEvent>

using namespace dialogotest;

namespace {

class Marco : public ConDialogo {};

TEST_F(Marco, ListaLasTablasYVistasDeLaBase) {
    const QStringList t = textos(dlg->cboTablas);
    EXPECT_TRUE(t.contains(QStringLiteral("T_VISTA")));
    EXPECT_TRUE(t.contains(QStringLiteral("TA_CONFIGURACION"), Qt::CaseInsensitive));
    EXPECT_TRUE(t.contains(QStringLiteral("v_ta_configuracion"), Qt::CaseInsensitive)); // a view
    // isEnabledTo the direct parent leaves out the state of the ancestors, so the combo's own flag
    // can be read while its tab is disabled.
    EXPECT_TRUE(dlg->cboTablas->isEnabledTo(
        dlg->cboTablas->parentWidget())); // its tab is unavailable until a view is named
    // With a source set, only that one is shown and it cannot be changed.
    dlg->CargarTablas();
    EXPECT_EQ(dlg->cboTablas->currentText(), QStringLiteral("T_VISTA"));
    EXPECT_FALSE(dlg->cboTablas->isEnabledTo(dlg->cboTablas->parentWidget()));
    EXPECT_EQ(dlg->LblTabla->text(), QStringLiteral("Tabla: "));
}

TEST_F(Marco, CambiarLaTablaPreguntaSiHayCamposSeleccionados) {
    dlg->InicializaFiltro();
    dlg->lstSeleccionados->addItems({QStringLiteral("ID"), QStringLiteral("B")});
    const int otra = dlg->cboTablas->findText(QStringLiteral("TA_CONFIGURACION"), Qt::MatchFixedString);
    ASSERT_GE(otra, 0);

    // The answer is queued before the handler runs, because the handler asks its question and goes
    // on within the same call.
    dialogos->answer(platform::mb::No);
    dlg->cboTablas->setCurrentIndex(otra);
    dlg->cboTablas_Click();
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("Al cambiar la tabla se perderan los campos seleccionados. Continuar?"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Cambiar tabla"));
    EXPECT_EQ(dialogos->calls()[0].buttons(), platform::mb::YesNo);
    // Refusing has to undo the choice already made in the combo as well as leave the grid's table
    // and the selected fields as they were.
    EXPECT_EQ(dlg->cboTablas->currentText(), QStringLiteral("T_VISTA"));
    EXPECT_EQ(grilla->Tabla, QStringLiteral("T_VISTA"));
    EXPECT_EQ(textos(dlg->lstSeleccionados), QStringList({"ID", "B"}));

    // CLAVE is a column of the new table, so the empty selection checked below does not come from
    // a required name that matches nothing.
    grilla->CamposObligatorios = QStringLiteral("CLAVE");
    dialogos->answer(platform::mb::Yes);
    dlg->cboTablas->setCurrentIndex(otra);
    dlg->cboTablas_Click();
    EXPECT_EQ(grilla->Tabla.toUpper(), QStringLiteral("TA_CONFIGURACION"));
    EXPECT_EQ(dlg->lstSeleccionados->count(), 0); // required columns included
    EXPECT_TRUE(textos(dlg->lstTodos).contains(QStringLiteral("VALORAUX"), Qt::CaseInsensitive));
    EXPECT_TRUE(dialogos->allAnswersUsed());
}

TEST_F(Marco, ElNombreDeLaVistaHabilitaLasPestanas) {
    dlg->InicializaFiltro();
    // Tabs 1 to 3 depend on the view's name; tab 0, which holds the name, is left out of the loop.
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(dlg->SSTab1->TabEnabled(i)) << i;
    EXPECT_FALSE(dlg->cmdOK->isEnabled());
    // "Siguiente >>" onto an unavailable tab does nothing.
    dlg->cmdSiguienteFiltro_Click();
    EXPECT_EQ(dlg->SSTab1->Tab(), 0);

    dlg->cboFiltros->setEditText(QStringLiteral("   ")); // blanks count as a name
    // The handler is called by hand so that the tabs and buttons are worked out again for the text
    // just written.
    dlg->detalleonoff();
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(dlg->SSTab1->TabEnabled(i)) << i;
    EXPECT_TRUE(dlg->cmdOK->isEnabled());
    EXPECT_TRUE(dlg->cmdSiguienteFiltro->isEnabled());
    EXPECT_FALSE(dlg->cmdAnteriorFiltro->isEnabled());
    // The steps go 0 to 1, 2 and 3. On the last tab the next button is disabled, and one step back
    // gives 2.
    for (int paso = 1; paso <= 3; ++paso) {
        dlg->cmdSiguienteFiltro_Click();
        EXPECT_EQ(dlg->SSTab1->Tab(), paso);
    }
    EXPECT_FALSE(dlg->cmdSiguienteFiltro->isEnabled());
    EXPECT_TRUE(dlg->CmdEjecutar->isEnabled());
    dlg->cmdAnteriorFiltro_Click();
    EXPECT_EQ(dlg->SSTab1->Tab(), 2);
}

TEST_F(Marco, ElCambioDePestanaReescribeElEditorSoloFueraDelModoAvanzado) {
    dlg->InicializaFiltro();
    dlg->cboFiltros->setEditText(QStringLiteral("V"));
    dlg->detalleonoff();
    // Selecting every field gives the dialog columns from which to write a SELECT.
    dlg->cmdTodosCampos_Click();
    for (int tab : {1, 3}) {
        // Each half starts from tab 0, so that setTab(tab) is a real change of tab and not a move
        // onto the current one.
        dlg->SSTab1->setTab(0);
        dlg->chkAvanzada->setChecked(false);
        // The marker text is written after the mode is set, so anything the check box itself does
        // to the editor cannot be mistaken for the effect of the tab change.
        dlg->TxtConsulta->setPlainText(QStringLiteral("texto"));
        dlg->SSTab1->setTab(tab);
        EXPECT_TRUE(dlg->TxtConsulta->toPlainText().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive))
            << tab;
        dlg->SSTab1->setTab(0);
        dlg->chkAvanzada->setChecked(true);
        dlg->TxtConsulta->setPlainText(QStringLiteral("texto"));
        dlg->SSTab1->setTab(tab);
        EXPECT_EQ(dlg->TxtConsulta->toPlainText(), QStringLiteral("texto")) << tab;
    }
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Marco, EtiquetaDeModoParaElAdministrador) {
    dlg->InicializaFiltro();
    dlg->cboFiltros->setEditText(QStringLiteral("Mi vista"));
    // The label names the mode a click leads to, not the current one: entering the prompt makes it
    // read "Modo tecnico", and leaving it makes it read "Modo simple".
    dlg->LBLAVANZADO_Click();
    EXPECT_TRUE(grilla->pModoParametros);
    EXPECT_EQ(dlg->LBLAVANZADO->text(), QStringLiteral("Modo tecnico"));
    EXPECT_EQ(dlg->SSTab1->TabCaption(2), QStringLiteral("Parametros"));
    EXPECT_EQ(dlg->SSTab1->Tab(), 2);
    // In the prompt every other tab returns to 2.
    for (int tab : {0, 1, 3}) {
        dlg->SSTab1->setTab(tab);
        EXPECT_EQ(dlg->SSTab1->Tab(), 2) << tab;
    }
    // The second click has to undo everything the prompt changed: the flag, the title, the caption
    // of tab 2, the disabled tabs and the hidden add button.
    dlg->LBLAVANZADO_Click();
    EXPECT_FALSE(grilla->pModoParametros);
    EXPECT_EQ(dlg->LBLAVANZADO->text(), QStringLiteral("Modo simple"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Configurar Filtros - Mi vista"));
    EXPECT_EQ(dlg->SSTab1->TabCaption(2), QStringLiteral("Filtros"));
    for (int i = 0; i <= 3; ++i)
        EXPECT_TRUE(dlg->SSTab1->TabEnabled(i)) << i;
    EXPECT_FALSE(dlg->CmdAgregar->isHidden());
}

TEST_F(Marco, ElCajeroNoConfiguraVistas) {
    gDB().gEsAdmin = false;
    // The set-up built its grid before the flag was cleared, so a new one is made with the flag
    // already false. This also replaces the grid and dialog pointers used below.
    crearGrilla();
    EXPECT_FALSE(grilla->Image1[9]->isEnabled());
    EXPECT_EQ(grilla->Image1[9]->toolTip(), QStringLiteral("Disponible solo para administradores"));
    // Calling the handler directly goes past the disabled picture, which shows that the handler
    // refuses on its own as well.
    grilla->Image1_Click(9);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("Disponible solo para administradores"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al operador"));
    EXPECT_TRUE(dlg->isHidden());
    EXPECT_EQ(grilla->cboVista->currentText(), QStringLiteral("General"));
    // The vista() helper asserts that no message has been recorded, so the refusal just checked
    // must be dropped before a view is saved.
    dialogos->clear();
    // No mode label, even for an advanced view, and clicking where it would be does nothing.
    vista(QStringLiteral("Av"), QStringLiteral("@AT_VISTA\r\n@XAvanzado\r\n@ZSELECT 1\r\n"));
    dlg->cboFiltros->setEditText(QStringLiteral("Av"));
    dlg->cboFiltros_Click();
    EXPECT_TRUE(dlg->LBLAVANZADO->isHidden());
    dlg->LBLAVANZADO_Click();
    EXPECT_FALSE(grilla->pModoParametros);
    EXPECT_TRUE(dlg->LBLAVANZADO->isHidden());
}

TEST_F(Marco, ElAdministradorAbreElDialogoConElBoton) {
    grilla->Image1_Click(9);
    EXPECT_FALSE(dlg->isHidden());
    EXPECT_EQ(grilla->Image1[9]->toolTip(), QStringLiteral("Configurar vista"));
    EXPECT_EQ(dlg->SSTab1->Tab(), 0);
    EXPECT_EQ(textos(dlg->cboFiltros).value(0), QStringLiteral("General"));
    // The list offers "General" first, but no name is chosen on opening.
    EXPECT_TRUE(dlg->cboFiltros->currentText().isEmpty());
}

// Closing during a prompt leaves no prompt under way: the next view runs its own definition.
TEST_F(Marco, CerrarDuranteUnaConsultaConParametros) {
    const QString s = S();
    // The saved text holds one directive per line. The criterion line joins its four parts with
    // the separator: field FECHA, operator RELATIVO, value MES_ACTUAL and a final Y.
    vista(QStringLiteral("Vencen este mes"),
          QStringLiteral("@AT_VISTA\r\n@CFECHA\r\n@CIMPORTE\r\n@FFECHA") + s + QStringLiteral("RELATIVO") +
              s + QStringLiteral("MES_ACTUAL") + s + QStringLiteral("Y\r\n@DNO\r\n"));
    // Both ways of closing must clean up alike, so the state is set again in each round.
    for (const char* cierre : {"Esc", "Cerrar"}) {
        // The flags and the criterion B = viejo imitate a prompt left half answered. If closing
        // kept that state, the SQL built below could take the leftover criterion in place of the
        // view's own one on FECHA.
        grilla->pRespondiendoParametros = true;
        grilla->pEjecutandoDesdeFiltro = true;
        grilla->Filtro.Criterios = {{QStringLiteral("B"), QStringLiteral("="), QStringLiteral("viejo"), {}}};
        dlg->show();
        if (QString::fromLatin1(cierre) == u"Esc") {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent delivers the key before it returns, so an event on the stack is enough and
            // the result can be checked at once.
            QApplication::sendEvent(dlg, &esc);
        } else {
            grilla->Image1_Click(5);
        }
        EXPECT_TRUE(dlg->isHidden()) << cierre;
        EXPECT_FALSE(grilla->pRespondiendoParametros) << cierre;
        EXPECT_FALSE(grilla->pEjecutandoDesdeFiltro) << cierre;
        // The SQL is asked for by view name and process, so it should come from the saved
        // definition: FECHA must appear and "viejo" must not.
        const QString sql = grilla->VTP_Sql(QStringLiteral("Vencen este mes"), grilla->Proceso);
        EXPECT_TRUE(sql.contains(QStringLiteral("[FECHA]"))) << cierre << " " << sql.toStdString();
        EXPECT_FALSE(sql.contains(QStringLiteral("viejo"))) << cierre << " " << sql.toStdString();
    }
}

} // namespace
