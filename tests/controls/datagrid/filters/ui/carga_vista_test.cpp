// Loading a saved view into the dialog, and the column tool of the General view.
#include "dialogo_fixture.h"

#include "core/ajustes_inicio.h"
#include "core/login_context.h"
#include "ext/ext_ini.h"
#include "platform/launcher.h"
#include "platform/paths.h"

#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTemporaryFile>

using namespace dialogotest;

namespace {

// Checks what choosing a saved view does to the dialog and its grid. A test stores a view text
// with vista, picks it by name and then reads the controls, the grid's lists for grouping and
// totals, and the working fields behind them. Texts without items and missing rows end in the
// advanced editor. General on a main table takes another path: it may run an external program,
// then hides the dialog and returns the grid to General. Views belong to the grid's Proceso, so
// that has to be set before one is stored.
class CargaVista : public ConDialogo {};

TEST_F(CargaVista, VistaVisualLlenaCadaControl) {
    const QString s = S();
    // B appears in a criterion and in a total but is not a chosen column, which separates what is
    // merely read from what the controls show.
    vista(QStringLiteral("Completa"),
          QStringLiteral("@AT_VISTA\r\n@CID\r\n@CIMPORTE\r\n@CFECHA\r\n@CA\r\n@CCUENTA\r\n") +
              QStringLiteral("@FIMPORTE") + s + QStringLiteral(">=") + s + QStringLiteral("100\r\n") +
              QStringLiteral("@FB") + s + QStringLiteral("=\r\n") + QStringLiteral("@FCUENTA") + s +
              QStringLiteral("=") + s + QStringLiteral("C1") + s + QStringLiteral("O\r\n") +
              QStringLiteral("@OFECHA") + s + QStringLiteral("desc\r\n@DSI\r\n@GCUENTA\r\n") +
              QStringLiteral("@TIMPORTE") + s + QStringLiteral("SUMA\r\n@TID") + s +
              QStringLiteral("COUNT\r\n@TA") + s + QStringLiteral("AVG\r\n@TB") + s +
              QStringLiteral("SUMA\r\n@IUltimo cambio: hoy\r\n@YUn comentario\r\n"));
    elegir(QStringLiteral("Completa"));

    EXPECT_TRUE(dlg->ChkPideFiltros->isChecked());
    EXPECT_FALSE(dlg->chkAvanzada->isChecked());
    EXPECT_EQ(dlg->TxtComentario->toPlainText(), QStringLiteral("Un comentario"));
    // This has to stop the test on failure, because the next lines take rows 1 and 2; ListItems
    // counts from 1.
    ASSERT_EQ(dlg->wndReportControl->ListItemsCount(), 2); // the two-field criterion adds no row
    EXPECT_EQ(fila(dlg->wndReportControl->ListItems(1)),
              QStringList({"IMPORTE", ">=", "100", "Y"})); // three fields: "Y"
    EXPECT_EQ(fila(dlg->wndReportControl->ListItems(2)), QStringList({"CUENTA", "=", "C1", "O"}));
    EXPECT_EQ(textos(dlg->lstSeleccionados), QStringList({"ID", "IMPORTE", "FECHA", "A", "CUENTA"}));
    // What is left of the table's columns. FECHA_ALTA stays available although FECHA was chosen,
    // so names are matched whole.
    EXPECT_EQ(textos(dlg->lstTodos), QStringList({"FECHA_ALTA", "B"}));
    // Index 1 is the descending option, taken from the "desc" of the order item.
    EXPECT_TRUE(dlg->OptOrden[1]->isChecked());
    ASSERT_EQ(dlg->lstFields->selectedItems().size(), 1);
    EXPECT_EQ(dlg->lstFields->selectedItems().first()->text(), QStringLiteral("FECHA"));
    ASSERT_EQ(grilla->LstGrupo->selectedItems().size(), 1);
    EXPECT_EQ(grilla->LstGrupo->selectedItems().first()->text(), QStringLiteral("CUENTA"));
    // Totals: SUMA 1, COUNT 2, AVG 3 in the list; B is not selected and marks nothing.
    EXPECT_EQ(textos(grilla->lstTotalizar), QStringList({"ID", "IMPORTE", "FECHA", "A", "CUENTA"}));
    // The fields come in the order of the text, not of the list, so each is looked up by name. The
    // function code travels in the item's UserRole data.
    for (const auto& [campo, codigo] : {std::pair{"IMPORTE", 1}, std::pair{"ID", 2}, std::pair{"A", 3}}) {
        QListWidgetItem* it = total(QString::fromLatin1(campo));
        ASSERT_NE(it, nullptr) << campo;
        EXPECT_EQ(it->checkState(), Qt::Checked) << campo;
        EXPECT_EQ(it->data(Qt::UserRole).toInt(), codigo) << campo;
    }
    EXPECT_EQ(total(QStringLiteral("FECHA"))->checkState(), Qt::Unchecked);
    // These two lists run in parallel, by position, and keep all four totals of the text. B is
    // there with code 1 although it has no entry in lstTotalizar.
    EXPECT_EQ(grilla->CamposTotal, QStringList({"IMPORTE", "ID", "A", "B"}));
    EXPECT_EQ(grilla->FuncionesTotal, std::vector<int>({1, 2, 3, 1}));
    EXPECT_EQ(grilla->CampoGrupoVista, QStringLiteral("CUENTA"));
    // The label joins the stored note, the server view's name built from process and view, and the
    // source table.
    EXPECT_EQ(dlg->LblInfo->text(),
              QStringLiteral("Ultimo cambio: hoy\r\nNombre real: VTP_pagos_PRUEBA_Completa\r\n"
                             "Tabla Origen: T_VISTA"));
    // isHidden reports the label's own flag, so it can be tested even while the dialog itself is
    // not on screen; isVisible would depend on the parent.
    EXPECT_TRUE(dlg->LBLAVANZADO->isHidden());
    EXPECT_TRUE(dlg->cmdOK->isEnabled());
    EXPECT_TRUE(dlg->CmdEjecutar->isEnabled());
    // The grid's working definition is what the dialog shows.
    dlg->VolcarEnFiltro();
    EXPECT_EQ(grilla->Filtro.CampoOrden, QStringLiteral("FECHA"));
    EXPECT_EQ(grilla->Filtro.DireccionOrden, QStringLiteral("desc"));
    // The text has four totals, but B cannot be marked in the list, so three come back from the
    // controls.
    EXPECT_EQ(grilla->Filtro.Totales.size(), 3u);
}

TEST_F(CargaVista, VistaAvanzadaMuestraConsultaOrdenYModo) {
    const QString s = S();
    // The order item stands beside the query: an advanced view still sets the direction option,
    // here descending.
    vista(QStringLiteral("Av"), QStringLiteral("@AT_VISTA\r\n@CID\r\n@OID") + s +
                                    QStringLiteral("desc\r\n@XAvanzado\r\n@ZSELECT ID FROM T_VISTA\r\n"));
    elegir(QStringLiteral("Av"));
    EXPECT_TRUE(dlg->chkAvanzada->isChecked());
    EXPECT_EQ(dlg->TxtConsulta->toPlainText(), QStringLiteral("SELECT ID FROM T_VISTA"));
    EXPECT_TRUE(dlg->OptOrden[1]->isChecked());
    EXPECT_FALSE(dlg->LBLAVANZADO->isHidden());
    EXPECT_EQ(dlg->LBLAVANZADO->text(), QStringLiteral("Modo Avanzado"));
    // The red comes from the label's Window palette role, which is what a style sheet would not
    // show here.
    EXPECT_EQ(dlg->LBLAVANZADO->palette().color(QPalette::Window), QColor(255, 0, 0));
}

TEST_F(CargaVista, TextoSinItemsOFilaAusenteVanAlEditorAvanzado) {
    // The grid's query must differ from the stored text, or the two cases could not show which
    // source filled the editor.
    grilla->setSql(QStringLiteral("SELECT * FROM T_VISTA"));
    // There is no "@" item in this text, so it cannot be split into columns or criteria and is
    // treated as a query.
    vista(QStringLiteral("Cruda"), QStringLiteral("SELECT B FROM T_VISTA WHERE A > 1"));
    struct Caso {
        const char* nombre;
        QString editor;
    } casos[] = {
        {"Cruda", QStringLiteral("SELECT B FROM T_VISTA WHERE A > 1")}, // kept as stored
        {"NoExiste", grilla->sql()}, // only a missing row takes the grid's query
    };
    for (const Caso& c : casos) {
        elegir(QString::fromLatin1(c.nombre));
        EXPECT_TRUE(dlg->chkAvanzada->isChecked()) << c.nombre;
        // Both sides are trimmed, so blanks around the query do not matter, only its content.
        EXPECT_EQ(dlg->TxtConsulta->toPlainText().trimmed(), c.editor.trimmed()) << c.nombre;
        EXPECT_EQ(dlg->LBLAVANZADO->text(), QStringLiteral("Modo Avanzado")) << c.nombre;
        EXPECT_FALSE(dlg->LBLAVANZADO->isHidden()) << c.nombre;
    }
}

TEST_F(CargaVista, LaSegundaVistaNoArrastraTotalesNiGrupo) {
    const QString s = S();
    vista(QStringLiteral("Una"),
          QStringLiteral("@AT_VISTA\r\n@CIMPORTE\r\n@CCUENTA\r\n@GCUENTA\r\n@TIMPORTE") + s +
              QStringLiteral("SUMA\r\n"));
    vista(QStringLiteral("Otra"),
          QStringLiteral("@AT_VISTA\r\n@CA\r\n@CB\r\n@GB\r\n@TA") + s + QStringLiteral("MAX\r\n"));
    // The order matters: Una leaves a total on IMPORTE and a group on CUENTA, neither of which is
    // a column of Otra. Anything left over would show in the checks below.
    elegir(QStringLiteral("Una"));
    elegir(QStringLiteral("Otra"));
    EXPECT_EQ(grilla->CamposTotal, QStringList({"A"}));
    // MAX is code 4, and the list holds it alone; had the lists been extended instead of replaced,
    // it would read 1, 4.
    EXPECT_EQ(grilla->FuncionesTotal, std::vector<int>({4}));
    EXPECT_EQ(grilla->CampoGrupoVista, QStringLiteral("B"));
    EXPECT_EQ(textos(grilla->lstTotalizar), QStringList({"A", "B"}));
    EXPECT_EQ(total(QStringLiteral("A"))->checkState(), Qt::Checked);
    EXPECT_EQ(total(QStringLiteral("A"))->data(Qt::UserRole).toInt(), 4);
}

TEST_F(CargaVista, FavoritoDeOtroProcesoNoSeMarca) {
    vista(QStringLiteral("Fav"), QStringLiteral("@AT_VISTA\r\n@CID\r\n"));
    vista(QStringLiteral("Mia"), QStringLiteral("@AT_VISTA\r\n@CID\r\n"));
    // The process is switched only while the foreign mark is stored and put back before a view is
    // chosen.
    grilla->Proceso = QStringLiteral("pagos_OTRO");
    vista(QStringLiteral("FAV_Fav"), QStringLiteral("x")); // the other process's mark of the same name
    grilla->Proceso = QStringLiteral("pagos_PRUEBA");
    vista(QStringLiteral("FAV_Mia"), QStringLiteral("x"));
    elegir(QStringLiteral("Fav"));
    EXPECT_FALSE(dlg->chkfavorito->isChecked());
    elegir(QStringLiteral("Mia"));
    // Mia is the counterpart: its mark belongs to the current process, so the box does get
    // checked. Without it, a box that never reacted would pass the test.
    EXPECT_TRUE(dlg->chkfavorito->isChecked());
}

// The General view of a main table runs the column tool, waits for it and reapplies General.
class HerramientaColumnas : public ConDialogo {
protected:
    // Sets the user names to different values, "ana" and "ingreso", so that the arguments show
    // which one was used. The dialog is shown first because the tests later check that it was
    // hidden.
    void SetUp() override {
        ConDialogo::SetUp();
        if (HasFatalFailure()) return;
        lanzador = std::make_shared<platform::RecordingLauncher>();
        // install hands back the launcher that was active, which TearDown needs to put it back.
        previo = platform::Launcher::install(lanzador);
        ModGlobal::gPasswordSistema = QStringLiteral("s3creto");
        ModGlobal::gUsuarioSistema = QStringLiteral("ana");
        gDB().gUsuario = QStringLiteral("ingreso");
        grilla->setSql(QStringLiteral("SELECT * FROM T_VISTA"));
        grilla->Tabla = QStringLiteral("vt_proveedores");
        dlg->show();
    }
    // The launcher, the session values and the database user are global, so they are undone here
    // before the base class takes its own part down.
    void TearDown() override {
        platform::Launcher::install(previo);
        ModGlobal::gPasswordSistema.clear();
        ModGlobal::gUsuarioSistema.clear();
        gDB().gUsuario.clear();
        ConDialogo::TearDown();
    }
    // Shared with the launcher slot, so the test can still read the recorded requests after the
    // program would have been started.
    std::shared_ptr<platform::RecordingLauncher> lanzador;
    std::shared_ptr<platform::Launcher> previo;
};

TEST_F(HerramientaColumnas, SeEjecutaConLaPalabraYSinClaveYLuegoVuelveGeneral) {
    // A real temporary file stands in for the program, because a path that does not exist is not
    // launched, as the next test shows.
    QTemporaryFile programa;
    ASSERT_TRUE(programa.open());
    gIni().GrabarClave(QStringLiteral("pagos.ini"), QStringLiteral("Programas"),
                       QStringLiteral("HerramientaColumnas"), programa.fileName());
    // Written in lower case on purpose: the name is recognised without regard to case, and the
    // grid still ends on "General".
    elegir(QStringLiteral("general"));
    // The request is read by reference just below, so an empty list has to stop the test here.
    ASSERT_EQ(lanzador->requests.size(), 1u);
    const platform::LaunchRequest& r = lanzador->requests.front();
    EXPECT_EQ(r.target, programa.fileName());
    // The launch must wait for the tool to end, since General is applied again afterwards and
    // should see the columns it left.
    EXPECT_TRUE(r.wait);
    // The suite's database login (the database's name as user and password), the word, the
    // marker, the database object's login user and cash box 1; the clerk's password goes nowhere.
    const DB_Dll& db = gDB();
    // Everything travels as one single argument, not one per field. The word PROVEEDORES comes
    // from the table vt_proveedores, without its prefix and in upper case, and the logged user is
    // "ingreso", not "ana".
    EXPECT_EQ(r.arguments, QStringList{QStringLiteral("; @server=") + db.gServidor + QStringLiteral("; @dbname=") +
                                       db.gDBName + QStringLiteral("; @usuario=") + db.gDBName +
                                       QStringLiteral("; @Password=") + db.gDBName +
                                       QStringLiteral("; @ParametroAdicional=PROVEEDORES; @Origen=BXDBGRID ; "
                                                      "@UsuarioLogeado =ingreso; @Caja=1;")});
    // The arguments and the environment are both searched, since a value could reach the child
    // process by either way.
    EXPECT_FALSE(r.arguments.join(u' ').contains(QStringLiteral("s3creto")));
    EXPECT_FALSE(r.environment.join(u' ').contains(QStringLiteral("PAGOS_CLAVE_SESION")));
    EXPECT_FALSE(r.environment.join(u' ').contains(QStringLiteral("s3creto")));
    EXPECT_TRUE(dlg->isHidden());
    EXPECT_EQ(grilla->cboVista->currentText(), QStringLiteral("General"));
}

TEST_F(HerramientaColumnas, SinElProgramaNoSeEjecutaNadaYVuelveGeneral) {
    // The setting is present but its path does not exist, which must be handled like having no
    // tool: nothing starts and General is still applied.
    gIni().GrabarClave(QStringLiteral("pagos.ini"), QStringLiteral("Programas"),
                       QStringLiteral("HerramientaColumnas"), QStringLiteral("/no/existe/CFGConsBXW"));
    elegir(QStringLiteral("General"));
    EXPECT_TRUE(lanzador->requests.empty());
    EXPECT_TRUE(dlg->isHidden());
    EXPECT_EQ(grilla->cboVista->currentText(), QStringLiteral("General"));
}

// The tool is named in the program's own pagos.ini, in the data folder; one beside the program is
// another file and names nothing.
TEST_F(HerramientaColumnas, UnPagosIniJuntoAlProgramaNoLaNombra) {
    QTemporaryDir carpeta;
    // The file in the data folder is removed so that the one written below is the only pagos.ini
    // naming a tool.
    QFile::remove(platform::paths::dataFile(QStringLiteral("pagos.ini")));
    // The program named does exist, so an empty request list can only mean that the setting was
    // not read, not that the path was missing.
    QTemporaryFile programa;
    ASSERT_TRUE(programa.open());
    QFile ini(carpeta.filePath(QStringLiteral("pagos.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Programas]\r\nHerramientaColumnas=%1\r\n").arg(programa.fileName()).toUtf8());
    // Closing flushes the text to disk before anything could look for it.
    ini.close();
    platform::paths::setProgramFolderForTests(carpeta.path());
    elegir(QStringLiteral("General"));
    // The folder override is global, so it is lifted before the checks and does not reach later
    // tests.
    platform::paths::setProgramFolderForTests({});
    EXPECT_TRUE(lanzador->requests.empty());
    EXPECT_EQ(grilla->cboVista->currentText(), QStringLiteral("General"));
}

} // namespace

namespace {

// The data sheet's view of vouchers due this month, opened on the tab "Filtros".
TEST_F(CargaVista, VencenEsteMesEnLaPestanaFiltros) {
    const QString s = S();
    // Process and table are changed before the view is stored, so that it is saved and then looked
    // up under the same process.
    grilla->Proceso = QStringLiteral("pagos_PLAN_PAGOS");
    grilla->Tabla = QStringLiteral("CO_cptes_impagos");
    vista(QStringLiteral("Vencen este mes"),
          QStringLiteral("@ACO_cptes_impagos\r\n@Cvencimiento\r\n@Ccuenta\r\n@CNombre\r\n@CImporte\r\n"
                         "@CIdComprobante\r\n@Fvencimiento") +
              s + QStringLiteral("RELATIVO") + s + QStringLiteral("MES_ACTUAL") + s +
              QStringLiteral("Y\r\n@Ovencimiento") + s +
              QStringLiteral("asc\r\n@DNO\r\n@Gcuenta\r\n@TImporte") + s +
              QStringLiteral("SUMA\r\n@TIdComprobante") + s +
              QStringLiteral(
                  "COUNT\r\n@IUltimo cambio: 14/12/2026\r\n@YVencimientos del mes por proveedor\r\n"));
    grilla->resize(1100, 620);
    dlg->AbrirConfiguracion();
    // The name is typed into the combo and the handler called directly, in place of a user's
    // choice. Two steps forward then lead to tab 2.
    dlg->cboFiltros->setEditText(QStringLiteral("Vencen este mes"));
    dlg->cboFiltros_Click();
    dlg->cmdSiguienteFiltro_Click();
    dlg->cmdSiguienteFiltro_Click();
    EXPECT_EQ(dlg->SSTab1->Tab(), 2);
    ASSERT_EQ(dlg->wndReportControl->ListItemsCount(), 1);
    // The text ends this criterion with the connector Y, yet the row of this relative criterion
    // shows an empty last cell.
    EXPECT_EQ(fila(dlg->wndReportControl->ListItems(1)),
              QStringList({"vencimiento", "RELATIVO", "MES_ACTUAL", ""}));
    EXPECT_EQ(dlg->lstFields->selectedItems().value(0)->text(), QStringLiteral("vencimiento"));
    EXPECT_EQ(grilla->LstGrupo->selectedItems().value(0)->text(), QStringLiteral("cuenta"));
    EXPECT_EQ(total(QStringLiteral("Importe"))->checkState(), Qt::Checked);
    // COUNT is code 2, as in the first test, while Importe carries the SUMA.
    EXPECT_EQ(total(QStringLiteral("IdComprobante"))->data(Qt::UserRole).toInt(), 2);
    // Loading the view and moving through the tabs must not raise a message.
    EXPECT_TRUE(dialogos->calls().empty());
    // PAGOS_CAPTURA names a picture of the dialog as it stands, for a look by eye.
    const QString captura = qEnvironmentVariable("PAGOS_CAPTURA");
    // With the variable unset nothing is written; when it is set, a picture that cannot be saved
    // fails the test.
    if (!captura.isEmpty()) {
        EXPECT_TRUE(dlg->grab().save(captura));
    }
}

} // namespace
