// The column chooser, the lists built from it and the generated query.
#include "dialogo_fixture.h"

using namespace dialogotest;

namespace {

// The tests share a dialog that already has a required column, CUENTA, and a typed view name, so
// they can press the buttons of the two column lists at once.
class Columnas : public ConDialogo {
protected:
    void SetUp() override {
        ConDialogo::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it is checked
        // here before dlg and grilla are used.
        if (HasFatalFailure()) return;
        // Set before the dialog is initialised, so the tests find CUENTA already selected. A test
        // that changes it later has to call CargarCamposFiltros for the change to show.
        grilla->CamposObligatorios = QStringLiteral("CUENTA");
        dlg->InicializaFiltro();
        dlg->cboFiltros->setEditText(QStringLiteral("Nueva vista"));
        dlg->detalleonoff();
    }
    // Highlights the first item whose whole text matches, ignoring case: FECHA does not pick
    // FECHA_ALTA. The commands act on the current item, so this runs before each of them.
    void marcar(QListWidget* l, const QString& t) {
        const auto it = l->findItems(t, Qt::MatchFixedString);
        ASSERT_FALSE(it.isEmpty()) << t.toStdString();
        l->setCurrentItem(it.first());
    }
};

TEST_F(Columnas, FuenteEnSuOrdenYObligatoriosSeleccionados) {
    // The order is the source's, not alphabetical. CUENTA is missing here because a column is in
    // one list or the other: six available and one selected make the seven counted after adding
    // them all.
    EXPECT_EQ(textos(dlg->lstTodos), QStringList({"ID", "FECHA", "FECHA_ALTA", "IMPORTE", "A", "B"}));
    EXPECT_EQ(textos(dlg->lstSeleccionados), QStringList({"CUENTA"}));
    EXPECT_EQ(dlg->lblobligatorios->text(), QStringLiteral("CUENTA"));
}

TEST_F(Columnas, AgregarQuitarYMover) {
    // Add one with nothing highlighted changes nothing.
    dlg->lstTodos->setCurrentItem(nullptr);
    dlg->CmdAgregarCampo_Click();
    EXPECT_EQ(dlg->lstSeleccionados->count(), 1);

    marcar(dlg->lstTodos, QStringLiteral("IMPORTE"));
    dlg->CmdAgregarCampo_Click();
    marcar(dlg->lstTodos, QStringLiteral("ID"));
    dlg->CmdAgregarCampo_Click();
    // Added columns go to the end in the order they were added, so ID follows IMPORTE although the
    // source lists it first.
    EXPECT_EQ(textos(dlg->lstSeleccionados), QStringList({"CUENTA", "IMPORTE", "ID"}));
    EXPECT_FALSE(textos(dlg->lstTodos).contains(QStringLiteral("ID")));

    // Up on the first and down on the last change nothing.
    marcar(dlg->lstSeleccionados, QStringLiteral("CUENTA"));
    dlg->cmdSubir_Click();
    marcar(dlg->lstSeleccionados, QStringLiteral("ID"));
    dlg->cmdBajar_Click();
    EXPECT_EQ(textos(dlg->lstSeleccionados), QStringList({"CUENTA", "IMPORTE", "ID"}));
    // ID is still current after the press that did nothing, so this one moves it from third place
    // to second.
    dlg->cmdSubir_Click();
    EXPECT_EQ(textos(dlg->lstSeleccionados), QStringList({"CUENTA", "ID", "IMPORTE"}));
    // The highlight travels with the moved column, so repeated presses keep moving the same one.
    EXPECT_EQ(dlg->lstSeleccionados->currentItem()->text(), QStringLiteral("ID"));
    marcar(dlg->lstSeleccionados, QStringLiteral("CUENTA"));
    dlg->cmdBajar_Click();
    EXPECT_EQ(textos(dlg->lstSeleccionados), QStringList({"ID", "CUENTA", "IMPORTE"}));
    // The grid's definition follows the list after a move, with no save in between.
    EXPECT_EQ(grilla->Filtro.Columnas, QStringList({"ID", "CUENTA", "IMPORTE"}));

    // A required column stays; an ordinary one goes back.
    marcar(dlg->lstSeleccionados, QStringLiteral("CUENTA"));
    dlg->cmdEliminarCampo_Click();
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("No se puede eliminar el campo obligatorio"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("ATENCION"));
    EXPECT_TRUE(textos(dlg->lstSeleccionados).contains(QStringLiteral("CUENTA")));
    marcar(dlg->lstSeleccionados, QStringLiteral("ID"));
    dlg->cmdEliminarCampo_Click();
    EXPECT_EQ(textos(dlg->lstSeleccionados), QStringList({"CUENTA", "IMPORTE"}));
    // A removed column is appended to the available list. ID was first there and comes back last.
    EXPECT_EQ(textos(dlg->lstTodos).last(), QStringLiteral("ID"));

    // Remove all takes the required columns too; the next reload puts them back.
    dlg->cmdEliminarTodos_Click();
    EXPECT_EQ(dlg->lstSeleccionados->count(), 0);
    EXPECT_TRUE(textos(dlg->lstTodos).contains(QStringLiteral("CUENTA")));
    dlg->CargarCamposFiltros();
    EXPECT_EQ(textos(dlg->lstSeleccionados), QStringList({"CUENTA"}));

    dlg->cmdTodosCampos_Click();
    EXPECT_EQ(dlg->lstTodos->count(), 0);
    EXPECT_EQ(dlg->lstSeleccionados->count(), 7);
}

TEST_F(Columnas, UnNombreQueSoloContieneAlObligatorioSePuedeQuitar) {
    // FECHA is part of the text FECHA_ALTA, so a check by substring would take it for required.
    // Names have to be compared whole.
    grilla->CamposObligatorios = QStringLiteral("FECHA_ALTA");
    dlg->CargarCamposFiltros();
    marcar(dlg->lstTodos, QStringLiteral("FECHA"));
    dlg->CmdAgregarCampo_Click();
    marcar(dlg->lstSeleccionados, QStringLiteral("FECHA"));
    dlg->cmdEliminarCampo_Click();
    EXPECT_TRUE(dialogos->calls().empty());
    EXPECT_FALSE(textos(dlg->lstSeleccionados).contains(QStringLiteral("FECHA")));
}

TEST_F(Columnas, ListasDeCamposOrdenGrupoYTotales) {
    marcar(dlg->lstTodos, QStringLiteral("IMPORTE"));
    dlg->CmdAgregarCampo_Click();
    dlg->SSTab1->setTab(2);
    // The selected columns come first in their own order, then the rest in source order: CUENTA
    // and IMPORTE, then ID, FECHA and so on.
    const QStringList todos({"CUENTA", "IMPORTE", "ID", "FECHA", "FECHA_ALTA", "A", "B"});
    EXPECT_EQ(textos(dlg->cboField), todos);
    EXPECT_EQ(textos(dlg->lstFields), todos);
    EXPECT_EQ(textos(grilla->LstGrupo), todos);
    // Only selected columns can be totalled, and each starts with function 1 in its user data.
    EXPECT_EQ(textos(grilla->lstTotalizar), QStringList({"CUENTA", "IMPORTE"}));
    for (int i = 0; i < grilla->lstTotalizar->count(); ++i)
        EXPECT_EQ(grilla->lstTotalizar->item(i)->data(Qt::UserRole).toInt(), 1);

    // Order, group and totals chosen here reach the definition and survive a rebuild.
    dlg->lstFields->setCurrentRow(1);
    dlg->OptOrden[1]->setChecked(true);
    grilla->LstGrupo->setCurrentRow(0);
    // Changing the current row in code does not emit itemClicked, so the signal is sent by hand.
    // The same holds below for activated, which a combo emits only on a user's choice.
    emit grilla->LstGrupo->itemClicked(grilla->LstGrupo->item(0));
    total(QStringLiteral("IMPORTE"))->setCheckState(Qt::Checked);
    // Row 1 is IMPORTE. It is made current before the function is picked, and MAX is then stored
    // for it as 4.
    grilla->lstTotalizar->setCurrentRow(1);
    grilla->CboFuncion->setCurrentText(QStringLiteral("MAX"));
    emit grilla->CboFuncion->activated(grilla->CboFuncion->currentIndex());
    EXPECT_EQ(grilla->Filtro.CampoOrden, QStringLiteral("IMPORTE"));
    EXPECT_EQ(grilla->Filtro.DireccionOrden, QStringLiteral("desc"));
    EXPECT_EQ(grilla->Filtro.CampoGrupo, QStringLiteral("CUENTA"));
    ASSERT_EQ(grilla->Filtro.Totales.size(), 1u);
    EXPECT_EQ(grilla->Filtro.Totales[0], (datagrid::filtros::TotalVista{QStringLiteral("IMPORTE"), 4}));
    dlg->SSTab1->setTab(1);
    dlg->SSTab1->setTab(2);
    EXPECT_EQ(dlg->lstFields->selectedItems().first()->text(), QStringLiteral("IMPORTE"));
    EXPECT_EQ(total(QStringLiteral("IMPORTE"))->checkState(), Qt::Checked);
    EXPECT_EQ(total(QStringLiteral("IMPORTE"))->data(Qt::UserRole).toInt(), 4);
}

TEST_F(Columnas, GeneraConsultaRespetaElTextoAvanzado) {
    marcar(dlg->lstTodos, QStringLiteral("IMPORTE"));
    dlg->CmdAgregarCampo_Click();
    dlg->chkAvanzada->setChecked(true);
    // With the advanced box empty, the command may write the query there even in advanced mode.
    dlg->GeneraConsulta(true);
    const QString generada = dlg->TxtConsulta->toPlainText();
    EXPECT_TRUE(generada.contains(QStringLiteral("[IMPORTE]"))) << generada.toStdString();
    EXPECT_TRUE(generada.contains(QStringLiteral("T_VISTA"))) << generada.toStdString();
    EXPECT_TRUE(dialogos->calls().empty());

    // Any text already there blocks generation, so what the user wrote is not overwritten: the box
    // still holds SELECT 1 afterwards.
    dlg->TxtConsulta->setPlainText(QStringLiteral("SELECT 1"));
    dlg->GeneraConsulta(true);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("No se puede generar en modo avanzado mientras haya texto escrito "
                             "en avanzado, borre todo y vuelva a intentarlo"));
    EXPECT_EQ(dlg->TxtConsulta->toPlainText(), QStringLiteral("SELECT 1"));
}

} // namespace
