// What the host hears and what the clerk does on a page: events, check column, image buttons,
// totals, quick search and the grid's own workbook.
#include "grilla_fixture.h"

#include "ext/ext_sistema.h"
#include "platform/launcher.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <charconv>
#include <string_view>

namespace {

// Drives a loaded grid as its host and its user would, and checks what comes back: signals heard,
// cell texts and colours, the SQL that was built and the workbook that was written. The tests load
// a query with the fixture's abre, then call the grid's handlers or send Qt key and mouse events,
// and read the page through g(). Messages are read from the scripted dialogs and requests to open
// a file from a recording launcher. Workbooks are read back by a Python script that returns them
// as JSON. The launcher and the Excel exporter are installed globally, so a test that replaces one
// has to put it back.
const QString kMarca = QString(QChar(0x00FE));

// Swaps the global launcher for a recording one while it lives, so that an export leaves a request
// to inspect instead of starting a program. The destructor also runs when an ASSERT leaves the
// test early, so the earlier launcher comes back in that case too.
class RegistraLanzador {
public:
    RegistraLanzador() : m_l(std::make_shared<platform::RecordingLauncher>()) {
        m_anterior = platform::Launcher::install(m_l);
    }
    ~RegistraLanzador() { platform::Launcher::install(m_anterior); }
    platform::RecordingLauncher* operator->() { return m_l.get(); }

private:
    std::shared_ptr<platform::RecordingLauncher> m_l;
    // What install returned, which is the launcher that was active before; the destructor
    // reinstalls it.
    std::shared_ptr<platform::Launcher> m_anterior;
};

} // namespace

// ---------------------------------------------------------------- events and check column

TEST_F(GrillaTest, TeclasDelHostYColumnaDeMarcas) {
    grilla->pCheckList = true;
    abre(QStringLiteral("SELECT ID, Nombre FROM PROV ORDER BY ID"), 10);
    bool anula = true;
    // The key arrives by reference and the host hears it before the grid acts: writing 0 cancels
    // it.
    QObject::connect(grilla, &BxDbGridCFiltros::MSFlexGridKeyDown, grilla, [&](int& k, int&) {
        if (anula) k = 0;
    });
    g()->setRow(3);
    g()->setCol(0);
    // Space, Page Down and Down. Each is copied into k because the handler overwrites its
    // argument.
    for (int tecla : {32, 34, 40}) {
        int k = tecla;
        grilla->MSFlexGrid1_KeyDown(k, 0);
    }
    // "q" is the unchecked mark and kMarca the checked one. With the keys cancelled, the space has
    // not checked row 3 and Page Down has not left page 1.
    EXPECT_EQ(g()->TextMatrix(3, 0).toStdString(), "q");
    EXPECT_EQ(grilla->PaginaActual(), 1);

    anula = false;
    // A cell with neither mark takes two spaces to be checked: the first gives it "q", the second
    // kMarca.
    g()->setTextMatrix(3, 0, QString());
    int espacio = 32;
    grilla->MSFlexGrid1_KeyDown(espacio, 0);
    EXPECT_EQ(espacio, 0);
    EXPECT_EQ(g()->TextMatrix(3, 0).toStdString(), "q");
    // The grid sets a key it has used to 0, so the variable must be loaded again before the second
    // press.
    espacio = 32;
    grilla->MSFlexGrid1_KeyDown(espacio, 0);
    EXPECT_EQ(g()->TextMatrix(3, 0), kMarca);

    // The header toggles all: one unchecked row checks them all, then all are unchecked.
    grilla->InvertirCheckTodos();
    // Only row 3 was checked when the toggle came, so the mixed page went to fully checked. Row 0
    // is the header and is left out.
    for (int f = 1; f < g()->Rows(); ++f)
        EXPECT_EQ(g()->TextMatrix(f, 0), kMarca) << f;
    grilla->InvertirCheckTodos();
    EXPECT_EQ(g()->TextMatrix(5, 0).toStdString(), "q");
}

TEST_F(GrillaTest, AbajoEnLaUltimaFila) {
    abre(QStringLiteral("SELECT ID, Nombre FROM PROV ORDER BY ID"), 10);
    // Puts the cursor back on the last row before each key, so that the presses are counted there
    // whatever the earlier ones did to the row.
    auto abajo = [&](int tecla) {
        g()->setRow(g()->Rows() - 1);
        g()->setCol(1);
        int k = tecla;
        grilla->MSFlexGrid1_KeyDown(k, 0);
    };
    // The page turns on the second Down in a row. The sequence 40, 38, 40, 40 counts 1, back to
    // none, 1, 2, and so page 2 comes with the last key.
    abajo(40);
    EXPECT_EQ(grilla->PaginaActual(), 1);
    abajo(38);
    abajo(40);
    EXPECT_EQ(grilla->PaginaActual(), 1); // Down, Up, Down starts again
    abajo(40);
    EXPECT_EQ(grilla->PaginaActual(), 2);
    // Page Down needs no second press: one 34 goes from page 2 to page 3.
    int pagina = 34;
    grilla->MSFlexGrid1_KeyDown(pagina, 0);
    EXPECT_EQ(grilla->PaginaActual(), 3);
}

// The clerk walks the page with the arrows: reaching the last row by Down does not count,
// two more Downs there turn the page; the same upwards from the first row.
TEST_F(GrillaTest, FlechasRecorrenLaPaginaYLaPasan) {
    abre(QStringLiteral("SELECT ID, Nombre FROM PROV ORDER BY ID"), 10);
    g()->setFocus();
    g()->setRow(1);
    g()->setCol(1);
    // Ten records and the header make 11 rows, so nine Downs lead from row 1 to row 10. The
    // assertion after the loop makes sure that the cursor is there before the counted presses
    // start.
    for (int i = 1; i < g()->Rows() - 1; ++i)
        QTest::keyClick(g(), Qt::Key_Down);
    ASSERT_EQ(g()->Row(), g()->Rows() - 1);
    QTest::keyClick(g(), Qt::Key_Down);
    EXPECT_EQ(grilla->PaginaActual(), 1);
    QTest::keyClick(g(), Qt::Key_Down);
    EXPECT_EQ(grilla->PaginaActual(), 2);

    // Starts the way up from a known row, so the test does not depend on where the page turn left
    // the cursor.
    g()->setRow(g()->Rows() - 1);
    for (int i = g()->Rows() - 1; i > 1; --i)
        QTest::keyClick(g(), Qt::Key_Up);
    ASSERT_EQ(g()->Row(), 1);
    QTest::keyClick(g(), Qt::Key_Up);
    EXPECT_EQ(grilla->PaginaActual(), 2);
    QTest::keyClick(g(), Qt::Key_Up);
    EXPECT_EQ(grilla->PaginaActual(), 1);
}

TEST_F(GrillaTest, ClicDobleClicYPagina) {
    abre(QStringLiteral("SELECT ID, Nombre FROM PROV ORDER BY ID"), 10);
    // Starts at 0 so that the -1 expected below can come only from the listener having run.
    long colorAlOir = 0;
    QObject::connect(grilla, &BxDbGridCFiltros::MsFlexGridDblClick, grilla,
                     [&] { colorAlOir = grilla->ColorFilaMarcada(g()->Row()); });
    grilla->PintarFila(2);
    g()->setRow(2);
    grilla->MSFlexGrid1_DblClick();
    // The listener finds no mark on the row: the grid takes the paint of PintarFila off before it
    // tells the host of the double click, and the cell is white again afterwards.
    EXPECT_EQ(colorAlOir, -1);
    EXPECT_EQ(g()->cellBackColor(2, 1), QColor(255, 255, 255));

    // The first click repaints no earlier row; the next one restores it.
    auto punto = [&](int f, int c) { return g()->viewport()->mapFrom(g(), g()->cellRect(f, c).center()); };
    // A real click on the viewport, which is the widget that receives the mouse in a scrolling
    // area; punto translates the cell's centre from grid to viewport coordinates.
    QTest::mouseClick(g()->viewport(), Qt::LeftButton, {}, punto(4, 1));
    EXPECT_EQ(g()->cellBackColor(4, 1), QColor(192, 192, 192));
    // prevRow remembers the painted row, which is how the click on row 6 knows that row 4 has to
    // go back to white.
    EXPECT_EQ(grilla->prevRow, 4);
    QTest::mouseClick(g()->viewport(), Qt::LeftButton, {}, punto(6, 1));
    EXPECT_EQ(g()->cellBackColor(4, 1), QColor(255, 255, 255));
    EXPECT_EQ(g()->cellBackColor(6, 1), QColor(192, 192, 192));

    // With this property on, the selected row is painted cyan and bold instead of grey.
    grilla->pPintaFilaSel = true;
    QTest::mouseClick(g()->viewport(), Qt::LeftButton, {}, punto(7, 2));
    EXPECT_EQ(g()->cellBackColor(7, 2), QColor(0, 255, 255));
    EXPECT_TRUE(g()->cellFont(7, 2).bold());

    // A host assigning PageNumber moves the current page.
    QObject::connect(grilla, &BxDbGridCFiltros::CargarPagina, grilla, [](int& p) { p = 9; });
    // Next would lead from page 1 to page 2, but the listener writes 9 into the reference and the
    // grid keeps that number.
    grilla->cmdSiguiente_Click();
    EXPECT_EQ(grilla->PaginaActual(), 9);
}

TEST_F(GrillaTest, EditorAvisaMovimientos) {
    // movimientos counts how often txtEditMouseDown is raised. Moving the pointer over the editor
    // raises it, while pressing the button must not add to the count.
    int movimientos = 0, clics = 0;
    QObject::connect(grilla, &BxDbGridCFiltros::txtEditMouseDown, grilla,
                     [&](int&, int&, double&, double&) { ++movimientos; });
    QObject::connect(grilla, &BxDbGridCFiltros::txtEditClick, grilla, [&] { ++clics; });
    grilla->txtEdit1->show();
    QTest::mouseMove(grilla->txtEdit1, QPoint(3, 3));
    QTest::mouseMove(grilla->txtEdit1, QPoint(8, 4));
    const int tras = movimientos;
    // At least one notice, not an exact number: what matters is that the count taken here is
    // unchanged after the press.
    EXPECT_GE(tras, 1);
    QTest::mousePress(grilla->txtEdit1, Qt::LeftButton, {}, QPoint(8, 4));
    EXPECT_EQ(movimientos, tras);
}

// ---------------------------------------------------------------- image buttons

TEST_F(GrillaTest, BotonesDeImagen) {
    // No page size is given here; the table holds 120 records, the total that Refresh has to bring
    // back below.
    abre(QStringLiteral("SELECT * FROM PROV ORDER BY ID"));
    QStringList oidos;
    QObject::connect(grilla, &BxDbGridCFiltros::ImagenClick, grilla, [&](const QString& t) { oidos << t; });
    RegistraLanzador lanzador;
    QString enviada;
    // The exporter is shared by all grids and the lambda writes to a local variable, so it has to
    // be removed before the test ends. It keeps the SQL it is handed and writes no workbook.
    BxDbGridCFiltros::setExportadorExcel([&](QString& sql, bool, const QString&, const QString&,
                                             const QString&, QImage*, int16_t,
                                             const QString&) { enviada = sql; });
    // "Ajuste" opens the view configuration, which lists the saved views.
    gDB().gCnn.Execute(QStringLiteral("CREATE TABLE TA_CONFIGURACION (CLAVE varchar(60), VALOR varchar(60), "
                                      "VALORAUX ntext, GRUPO varchar(60))"));
    // Indexes 5, 6 and 10 are left for later because they undo what is checked first. Of these
    // eight clicks six reach the host as ImagenClick, Salir twice; the other two show the filter
    // frame and call the exporter.
    for (int i : {0, 1, 2, 3, 4, 7, 8, 9})
        grilla->Image1_Click(i);
    BxDbGridCFiltros::setExportadorExcel({});
    EXPECT_EQ(oidos.join(u',').toStdString(), "Nuevo,Editar,Borrar,Salir,Salir,Ajuste");
    EXPECT_FALSE(grilla->frmFiltro->isHidden());
    EXPECT_EQ(grilla->VistaSeleccionada(), QStringLiteral("CONFIGURAR VISTA"));
    grilla->frmFiltro->hide();
    // The export is handed the same query the grid counts its records with, so the workbook covers
    // the whole result and not just the page.
    EXPECT_EQ(enviada, grilla->SqlConteo());

    // Refresh clears the search before counting again.
    grilla->setFiltroBusqueda(QStringLiteral("ID < 5"));
    // With the total at 0, CargarPaginas has to count again under the new condition, which leaves
    // IDs 1 to 4 of the 120.
    grilla->consulta().TotalRegistros = 0;
    grilla->CargarPaginas();
    EXPECT_EQ(grilla->TotalRegistros(), 4);
    grilla->Image1_Click(6);
    EXPECT_EQ(grilla->TotalRegistros(), 120);

    // With both frames open, button 10 closes the editing frame and leaves the filter open; button
    // 5 then closes the filter. Neither is passed on to the host, so the count of heard events
    // stays at 6.
    grilla->frmFiltro->show();
    grilla->frmEditar->show();
    grilla->Image1_Click(10);
    EXPECT_TRUE(grilla->frmEditar->isHidden());
    EXPECT_FALSE(grilla->frmFiltro->isHidden());
    grilla->Image1_Click(5);
    EXPECT_TRUE(grilla->frmFiltro->isHidden());
    EXPECT_EQ(oidos.size(), 6);
}

TEST_F(GrillaTest, AccionesYEstilos) {
    // One case per row: the two flags, the host's own actions separated by bars, the expected
    // number of entries and the text of the second one. The number includes the blank entry that
    // heads the list, so a grid with no flag and no own actions has 1.
    struct {
        bool cliente, proveedor;
        const char* propias;
        int entradas;
        const char* segunda;
    } casos[] = {{false, true, "", 8, "Asignar Retencion Ganancias"},
                 {true, false, "", 4, "Ver Mapa"},
                 {false, false, "", 1, nullptr},
                 {true, true, "a| |b|", 3, "a"}};
    // The same combo is refilled for each case and the expected counts go 8, 4, 1, 3, so
    // CargarCombo must empty it before adding. In the last case the own actions replace those of
    // both flags, and the blank pieces of "a| |b|" are dropped: blank, a, b.
    for (const auto& c : casos) {
        grilla->Cliente = c.cliente;
        grilla->Proveedor = c.proveedor;
        grilla->AccionesPersonalizadas = QString::fromUtf8(c.propias);
        grilla->CargarCombo();
        EXPECT_EQ(grilla->cmbAccion->count(), c.entradas);
        EXPECT_TRUE(grilla->cmbAccion->itemText(0).isEmpty());
        if (c.segunda) {
            EXPECT_EQ(grilla->cmbAccion->itemText(1).toStdString(), c.segunda);
        }
    }
    // Still the combo of the last case, checked for its third entry.
    EXPECT_EQ(grilla->cmbAccion->itemText(2).toStdString(), "b");

    // Style 4 by default; "7" looks for Nuevo.GIF; style 1 lights with grey.
    EXPECT_EQ(grilla->EstiloImagenes(), 4);
    EXPECT_EQ(grilla->Image1[0]->property("Archivo").toString().toStdString(), "NuevoI.GIF");
    const QString seccion = gDB().gDBName.toUpper();
    Q_UNUSED(seccion);
    QFile ini(platform::paths::dataFile(QStringLiteral("vk712ds.ini")));
    // The order matters: the assertions after the loop expect the style of the last file written,
    // "1".
    for (const char* estilo : {"7", "1"}) {
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The section is the second identity and the database name, both in capitals and joined by
        // an underscore, followed by Styles. The grid looks under exactly this name, so it must be
        // composed the same way here.
        const QString nombre = ExtSistema().SegundaIdentidad().toUpper() + u'_' + gDB().gDBName.toUpper() +
                               QStringLiteral("Styles");
        ini.write(
            QStringLiteral("[%1]\r\nStyles=%2\r\n").arg(nombre, QString::fromLatin1(estilo)).toLatin1());
        // Closed before BuscarImagen reads the file, otherwise the text could still be in the
        // buffer.
        ini.close();
        grilla->BuscarImagen();
        // Style 7 has no letter of its own, so the file name loses its suffix: NuevoI.GIF under
        // style 4, Nuevo.GIF here.
        if (QByteArray(estilo) == "7") {
            EXPECT_EQ(grilla->Image1[0]->property("Archivo").toString().toStdString(), "Nuevo.GIF");
            EXPECT_TRUE(grilla->LetraEstilo().isEmpty());
        }
    }
    EXPECT_EQ(grilla->EstiloImagenes(), 1);
    // Lighting button 2 must leave its neighbour 1 with the palette's plain button colour.
    grilla->ImagenMouse(2);
    EXPECT_EQ(grilla->ColorForma(2), QColor(200, 200, 200));
    EXPECT_EQ(grilla->ColorForma(1), grilla->palette().color(QPalette::Button));
}

// ---------------------------------------------------------------- totals

TEST_F(GrillaTest, TotalGeneralYLeyendas) {
    // Small figures, so that the totals can be followed by hand: ID and A add up to 3, D to 5, and
    // Importe to 100,50 + 200 = 300,50.
    gDB().gCnn.Execute(QStringLiteral("CREATE TABLE MOV (ID int, A int, B int, C varchar(5), D int, Importe "
                                      "decimal(18,2)); INSERT INTO MOV VALUES (1, 1, 10, 'x', 2, 100.50); "
                                      "INSERT INTO MOV VALUES (2, 2, 20, 'y', 3, 200)"));
    // Set before the load, because the totals line is added while the page is being filled.
    grilla->gTotalFinal = true;
    abre(QStringLiteral("SELECT ID, A, B, C, D, Importe FROM MOV ORDER BY ID"));
    // Importe by default, legend on its left.
    ASSERT_EQ(g()->Rows(), 4);
    // Column 0 belongs to the grid, so the query's fields start at 1 and Importe, the sixth, is
    // column 6. Row 3 follows the header and the two records.
    EXPECT_EQ(g()->TextMatrix(3, 6).toStdString(), "300,50");
    EXPECT_EQ(g()->TextMatrix(3, 5).toStdString(), "Total");
    EXPECT_EQ(g()->cellBackColor(3, 6), QColor(180, 230, 230));
    // Without gPintarFila the total's own cell is coloured but column 0 is not.
    EXPECT_EQ(g()->cellBackColor(3, 0) == QColor(180, 230, 230), false);
    // Two records: the totals line is not counted.
    EXPECT_EQ(grilla->LblTotalReg->text().toStdString(), "Total Reg: 2");

    // Columns 1 and 2: the legend moves on to the next column that is not totalled.
    grilla->gCamposSum = QStringLiteral("ID, A");
    // Extends the colour to the whole totals line, column 0 included.
    grilla->gPintarFila = true;
    // Reloads the page, which is what makes the changed totals properties take effect; the later
    // cases in this test use it the same way.
    grilla->ImgOrdenN_Click();
    EXPECT_EQ(g()->TextMatrix(3, 1).toStdString(), "3,00");
    EXPECT_EQ(g()->TextMatrix(3, 2).toStdString(), "3,00");
    EXPECT_EQ(g()->TextMatrix(3, 3).toStdString(), "Total");
    EXPECT_EQ(g()->cellBackColor(3, 0), QColor(180, 230, 230));

    // Column 5 alone: the legend in 4.
    grilla->gCamposSum = QStringLiteral("D");
    grilla->ImgOrdenN_Click();
    EXPECT_EQ(g()->TextMatrix(3, 5).toStdString(), "5,00");
    EXPECT_EQ(g()->TextMatrix(3, 4).toStdString(), "Total");

    // Both rows total Importe: the grand total is the page's sum, not twice it.
    grilla->gCamposSum.clear();
    // These fields get a yellow totals row of their own, placed above the grand total.
    grilla->pCamposTotalizar = QStringLiteral("Importe");
    grilla->ImgOrdenN_Click();
    ASSERT_EQ(g()->Rows(), 5);
    EXPECT_EQ(g()->TextMatrix(3, 6).trimmed().toStdString(), "300,50");
    // Yellow tells the page's totals row from the grand total below it. The five rows are the
    // header, two records, this row and the grand total.
    EXPECT_EQ(g()->cellBackColor(3, 6), QColor(255, 255, 0));
    EXPECT_EQ(g()->TextMatrix(4, 6).toStdString(), "300,50");

    // An empty result totals 0.
    grilla->pCamposTotalizar.clear();
    grilla->setFiltroBusqueda(QStringLiteral("ID < 0"));
    grilla->ImgOrdenN_Click();
    // An empty result still has one blank row under the header, so the totals line is row 2.
    ASSERT_EQ(g()->Rows(), 3);
    EXPECT_EQ(g()->TextMatrix(2, 6).toStdString(), "0,00");
    grilla->setFiltroBusqueda(QString());

    // No such column: no row.
    grilla->gCamposSum = QStringLiteral("Nada");
    // The filter is off again, so the 3 rows are the header and the two records, with no totals
    // line.
    grilla->ImgOrdenN_Click();
    EXPECT_EQ(g()->Rows(), 3);
}

// A saved view that totals Importe: amounts longer than the widened 15 characters show whole, and
// the totals add the whole figures.
TEST_F(GrillaTest, TotalesDeImportesLargosEnteros) {
    // The first two amounts take 20 and 18 characters once formatted. Added exactly,
    // 5156015172157.85 + 333333333333.33 + 12.50 gives 5489348505503.68, so a figure cut before
    // the sum would show in both totals.
    gDB().gCnn.Execute(QStringLiteral("CREATE TABLE MOVL (ID int, Nombre varchar(20), Importe decimal(18,2)); "
                                      "INSERT INTO MOVL VALUES (1, 'b', 5156015172157.85); "
                                      "INSERT INTO MOVL VALUES (2, 'a', 333333333333.33); "
                                      "INSERT INTO MOVL VALUES (3, 'c', 12.5)"));
    grilla->gTotalFinal = true;
    abre(QStringLiteral("SELECT ID, Nombre, Importe FROM MOVL ORDER BY ID"));
    grilla->pCamposTotalizar = QStringLiteral("Importe");
    grilla->ImgOrdenN_Click();
    // Header, three records, the page's totals row and the grand total.
    ASSERT_EQ(g()->Rows(), 6);
    EXPECT_EQ(g()->TextMatrix(1, 3).trimmed().toStdString(), "5.156.015.172.157,85");
    EXPECT_EQ(g()->TextMatrix(2, 3).trimmed().toStdString(), "333.333.333.333,33");
    EXPECT_EQ(g()->TextMatrix(3, 3).trimmed().toStdString(), "12,50");
    EXPECT_EQ(g()->TextMatrix(4, 3).trimmed().toStdString(), "5.489.348.505.503,68");
    EXPECT_EQ(g()->cellBackColor(4, 3), QColor(255, 255, 0));
    EXPECT_EQ(g()->TextMatrix(5, 3).toStdString(), "5.489.348.505.503,68");
}

TEST_F(GrillaTest, FuncionesYGrupoDelDialogo) {
    // The name is matched without regard to the spaces around it or to capitals.
    EXPECT_EQ(BxDbGridCFiltros::IndiceFuncionTotal(QStringLiteral(" count ")), 2);
    EXPECT_EQ(BxDbGridCFiltros::IndiceFuncionTotal(QStringLiteral("PROMEDIO")), 1);
    EXPECT_EQ(BxDbGridCFiltros::NombreFuncionTotal(0).toStdString(), "SUMA");
    // Created with the list as parent, the item is added to it and owned by it, so it is not
    // deleted here.
    auto* item = new QListWidgetItem(QStringLiteral("Importe"), grilla->lstTotalizar);
    // The item's user data holds the index of the function that totals the field; 0 is SUMA.
    item->setData(Qt::UserRole, 0);
    grilla->lstTotalizar->setCurrentItem(item);
    // Selecting a field shows its function in the combo. Filling the combo must not write back to
    // the item, hence the check that its data is still 0.
    grilla->lstTotalizar_Click();
    EXPECT_EQ(grilla->CboFuncion->currentText().toStdString(), "SUMA");
    EXPECT_EQ(item->data(Qt::UserRole).toInt(), 0);
    grilla->CboFuncion->setCurrentText(QStringLiteral("MAX"));
    // The opposite direction: the function chosen in the combo is stored in the current item, and
    // MAX is index 4.
    grilla->CboFuncion_Click();
    EXPECT_EQ(item->data(Qt::UserRole).toInt(), 4);

    auto* grupo = new QListWidgetItem(QStringLiteral("Grupo"), grilla->LstGrupo);
    grupo->setSelected(true);
    // The first click on a group takes it as the view's group; a second click on the same one
    // drops it and clears the selection.
    grilla->LstGrupo_Click();
    EXPECT_EQ(grilla->CampoGrupoVista.toStdString(), "Grupo");
    grilla->LstGrupo_Click();
    EXPECT_TRUE(grilla->CampoGrupoVista.isEmpty());
    EXPECT_FALSE(grupo->isSelected());
}

// ---------------------------------------------------------------- quick search

TEST_F(GrillaTest, BusquedaEnLaPagina) {
    abre(QStringLiteral("SELECT ID, Nombre, Codigo FROM PROV ORDER BY ID"), 10);
    // With 1 the search stays on the loaded page and colours the matching cells, instead of adding
    // a condition to the query.
    grilla->setFind(1);
    // Typed in lower case, it still finds "Proveedor 001" in Nombre, column 2. Codigo in column 3
    // and the grid's own column 0 do not hold the text and must stay uncoloured.
    grilla->txtBuscar->setText(QStringLiteral("proveedor 00"));
    grilla->BuscarTexto();
    EXPECT_EQ(g()->cellBackColor(1, 2), QColor(192, 232, 232));
    EXPECT_NE(g()->cellBackColor(1, 3), QColor(192, 232, 232));
    EXPECT_NE(g()->cellBackColor(1, 0), QColor(192, 232, 232));
    EXPECT_EQ(grilla->txtBuscar->text().toStdString(), "Ingrese el texto a buscar...");
    // An empty answer colours every searched cell.
    dialogos->answerInput(QString());
    // The last search put the prompt back in the box, so there is no text to look for and the grid
    // asks for it in an input dialog. The answer has to be queued before this call.
    grilla->BuscarTexto();
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text.toStdString(),
              "Campo seleccionado: Todos\r\nIngrese el texto que desea buscar para el campo seleccionado: ");
    EXPECT_EQ(g()->cellBackColor(10, 3), QColor(192, 232, 232));
}

// The search finds what CONVERT(NVARCHAR(4000), column) LIKE '%text%' finds: case folded, accents
// kept, a text past the 30th character found too; on SQLite a text column is converted only on the
// rows that hold the text.
TEST_F(GrillaTest, LaBusquedaEncuentraLoMismoQueLaConversion) {
    // Row 3 holds XYZW from its 35th character on, row 4 in lower case at the start and row 5 only
    // in Codigo. Nombre therefore gives 2 rows and all columns together 3.
    gDB().gCnn.Execute(QString::fromUtf8("UPDATE PROV SET Nombre = N'Razón social larguísima de prueba XYZW' WHERE ID = 3; "
                                         "UPDATE PROV SET Nombre = 'xyzw al principio' WHERE ID = 4; "
                                         "UPDATE PROV SET Codigo = 'XYZW' WHERE ID = 5"));
    abre(QStringLiteral("SELECT * FROM PROV ORDER BY ID"));
    struct Caso {
        const char* campo;
        const char* texto;
        // Rows the search must find; 0 means that it finds nothing and the earlier result stays.
        long filas;
    };
    const Caso casos[] = {
        {"Nombre", "xyzw", 2},   {"Todos", "XYZW", 3},   {"Nombre", "RAZÓN", 1},
        {"Nombre", "razon", 0},  {"Codigo", "0012", 1},  {"Nombre", "larguísima", 1},
    };
    for (const Caso& c : casos) {
        // Searches add up, so each case has to start without the conditions of the one before.
        grilla->setFiltroBusqueda(QString());
        if (QString::fromUtf8(c.campo) == u"Todos")
            grilla->CboFiltroCampo->setCurrentIndex(0);
        else
            grilla->CboFiltroCampo->setCurrentText(QString::fromUtf8(c.campo));
        grilla->txtBuscar->setText(QString::fromUtf8(c.texto));
        grilla->BuscarTexto();
        // Nothing found leaves the 120 rows of before.
        EXPECT_EQ(grilla->TotalRegistros(), c.filas ? c.filas : 120) << c.campo << " " << c.texto;
    }
    grilla->setFiltroBusqueda(QString());
    grilla->CboFiltroCampo->setCurrentText(QStringLiteral("Codigo"));
    grilla->txtBuscar->setText(QStringLiteral("0012"));
    grilla->BuscarTexto();
    // The plain comparison comes first and the conversion second, joined by AND, so a row has to
    // pass both.
    EXPECT_EQ(grilla->FiltroBusqueda().trimmed().toStdString(),
              "([Codigo] LIKE '%0012%' AND CONVERT(NVARCHAR(4000),[Codigo]) LIKE '%0012%')");
}

TEST_F(GrillaTest, BusquedaEnTodasLasPaginas) {
    abre(QStringLiteral("SELECT * FROM PROV ORDER BY ID"));
    grilla->CboFiltroCampo->setCurrentText(QStringLiteral("Nombre"));
    grilla->txtBuscar->setText(QStringLiteral("proveedor"));
    // Leaves its condition in place, so the next search narrows this result: only names that hold
    // both "proveedor" and "01" remain.
    grilla->BuscarTexto();
    grilla->txtBuscar->setText(QStringLiteral("01"));
    grilla->BuscarTexto();
    // A text column: the column as it is first, its conversion only where it holds the text.
    EXPECT_TRUE(grilla->SqlConteo().contains(
        QStringLiteral(" ([Nombre] LIKE '%proveedor%' AND CONVERT(NVARCHAR(4000),[Nombre]) LIKE '%proveedor%') and "
                       " ([Nombre] LIKE '%01%' AND CONVERT(NVARCHAR(4000),[Nombre]) LIKE '%01%')")))
        << grilla->SqlConteo().toStdString();

    // Total and conditions are kept here to compare them after a search that finds nothing.
    const long narrowed = grilla->TotalRegistros();
    const QString conditions = grilla->FiltroBusqueda();
    grilla->txtBuscar->setText(QStringLiteral("O'Higgins"));
    grilla->BuscarTexto();
    // Narrowed by the earlier searches: nothing, and the earlier conditions stay.
    EXPECT_EQ(grilla->TotalRegistros(), narrowed);
    EXPECT_EQ(grilla->FiltroBusqueda(), conditions);
    // Without the earlier conditions the same text finds its row, which shows that they alone had
    // ruled it out.
    grilla->setFiltroBusqueda(QString());
    grilla->txtBuscar->setText(QStringLiteral("O'Higgins"));
    grilla->BuscarTexto();
    EXPECT_EQ(grilla->TotalRegistros(), 1);
    // The quote in the text is doubled, so it stays part of the SQL literal and does not end it.
    EXPECT_TRUE(grilla->FiltroBusqueda().contains(QStringLiteral("'%O''Higgins%'")));
    // Searched for as plain text, quote included. No name holds it, so the one row found before
    // remains; taken as SQL, its OR would change the condition.
    grilla->txtBuscar->setText(QStringLiteral("x' OR 1=1 --"));
    grilla->BuscarTexto();
    EXPECT_EQ(grilla->TotalRegistros(), 1); // nothing: the O'Higgins row stays

    // Each search that found nothing said so.
    EXPECT_EQ(dialogos->texts().size(), 2u);
    dialogos->clear();
    // A date field with an impossible date: the message, nothing reloaded.
    grilla->Image1_Click(6);
    // Taken after Refresh, which loads the grid itself; from here on the count must stand still
    // until a valid date is searched.
    const int antes = cargas;
    grilla->CboFiltroCampo->setCurrentText(QStringLiteral("FechaAlta"));
    grilla->txtBuscar->setText(QStringLiteral("31/02/2024"));
    grilla->BuscarTexto();
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text.toStdString(), "Debe Ingresar un Formato de Fecha Válido.");
    EXPECT_EQ(cargas, antes);
    grilla->txtBuscar->setText(QStringLiteral("02/02/2024"));
    grilla->BuscarTexto();
    EXPECT_GT(grilla->TotalRegistros(), 0);
    // The date goes into the query as year-month-day with style 120, so its reading does not
    // depend on the server's date settings.
    EXPECT_TRUE(grilla->FiltroBusqueda().contains(
        QStringLiteral("[FechaAlta] = CONVERT(DATETIME, '2024-02-02 00:00:00', 120)")));

    // "Todos" with a date text takes the date fields in.
    grilla->Image1_Click(6);
    grilla->CboFiltroCampo->setCurrentIndex(0);
    grilla->txtBuscar->setText(QStringLiteral("02/02/2024"));
    grilla->BuscarTexto();
    EXPECT_TRUE(grilla->SqlConteo().contains(QStringLiteral("[FechaAlta] = CONVERT(DATETIME")));
    EXPECT_GT(grilla->TotalRegistros(), 0);

    // The menus move the mark and set the members; the marked entry changes nothing.
    QStringList avisos;
    // Collects the property notices, to show below that choices made in the menus raise none.
    QObject::connect(grilla, &BxDbGridCFiltros::propertyChanged, grilla,
                     [&](const QString& n) { avisos << n; });
    QMenu* orden = grilla->Toolbar2->menu();
    // Actions count from 0 while Order and textoMenuOrden count from 1, so action 1 is order 2.
    // The mark and the two spaces before the other entry keep their texts aligned.
    orden->actions()[1]->trigger();
    EXPECT_EQ(grilla->textoMenuOrden(2).toStdString(), "\u2713 Ordenamiento Múltiple");
    EXPECT_EQ(grilla->textoMenuOrden(1).toStdString(), "  Ordemaniento Individual");
    EXPECT_EQ(grilla->Order(), 2);
    // Choosing the marked entry again must not switch it off or go back to order 1.
    orden->actions()[1]->trigger();
    EXPECT_EQ(grilla->Order(), 2);
    QMenu* buscar = grilla->Toolbar1->menu();
    buscar->actions()[0]->trigger();
    EXPECT_EQ(grilla->Find(), 1);
    EXPECT_TRUE(avisos.isEmpty());
}

// A search that finds nothing, typed in the box with Enter, leaves the rows, page and conditions
// of before; the searches after it work on them (over all columns, one column, and on a page).
TEST_F(GrillaTest, UnaBusquedaSinResultadoDejaLaConsultaComoEstaba) {
    // In both names "acentos" starts at character 33. Only row 18 is also within the search for
    // "Proveedor 01" made first, which tells a narrowed search from a fresh one.
    gDB().gCnn.Execute(QStringLiteral("UPDATE PROV SET Nombre = 'Proveedor 018 de nombre largo y acentos' WHERE ID = 18; "
                                      "UPDATE PROV SET Nombre = 'Proveedor 028 de nombre largo y acentos' WHERE ID = 28"));
    abre(QStringLiteral("SELECT * FROM PROV ORDER BY ID"), 10);
    // Goes through the box and the Enter key, as the user does, instead of calling BuscarTexto
    // directly.
    auto busca = [&](const char* campo, const char* texto) {
        if (QString::fromLatin1(campo) == u"Todos")
            grilla->CboFiltroCampo->setCurrentIndex(0);
        else
            grilla->CboFiltroCampo->setCurrentText(QString::fromLatin1(campo));
        grilla->txtBuscar->setFocus();
        grilla->txtBuscar->setText(QString::fromLatin1(texto));
        QTest::keyClick(grilla->txtBuscar, Qt::Key_Return);
    };
    // Finds Proveedor 010 to 019, ten rows that fill the page exactly.
    busca("Todos", "Proveedor 01");
    ASSERT_EQ(grilla->TotalRegistros(), 10);
    const QString condiciones = grilla->FiltroBusqueda();
    const int columnas = g()->Cols();
    busca("Todos", "ninguno");
    ASSERT_EQ(dialogos->texts().size(), 1u);
    EXPECT_EQ(dialogos->texts()[0].toStdString(), "No se encontraron registros que coincidan con la busqueda.");
    EXPECT_EQ(grilla->FiltroBusqueda(), condiciones);
    EXPECT_EQ(grilla->TotalRegistros(), 10);
    EXPECT_EQ(g()->Cols(), columnas);
    EXPECT_EQ(columna(QStringLiteral("Nombre")).first().toStdString(), "Proveedor 010");
    // Three more: all columns (text past the 30th character), one column, the current page.
    busca("Todos", "acentos");
    // One row and not two: row 28 holds the text as well, but the condition from before the failed
    // search still applies.
    EXPECT_EQ(grilla->TotalRegistros(), 1);
    EXPECT_EQ(columna(QStringLiteral("ID")).first().toStdString(), "18");
    grilla->setFiltroBusqueda(QString());
    busca("Codigo", "P0011");
    EXPECT_EQ(grilla->TotalRegistros(), 1);
    grilla->setFind(1);
    busca("Todos", "0011");
    // The search for P0011 left a single record, so its code is in row 1 of the page.
    EXPECT_EQ(g()->cellBackColor(1, col(QStringLiteral("Codigo"))), QColor(192, 232, 232));
    EXPECT_EQ(dialogos->texts().size(), 1u); // no refusal, no "column that does not exist"
}

// ---------------------------------------------------------------- own workbook

namespace {
// Hands the workbook to the Python script named by LEER_LIBRO_PY, waits up to 30 seconds and
// parses the JSON it prints. If the script does not start or prints something else, the result is
// an empty object, which is why callers check isEmpty before looking at cells.
QJsonObject leeLibro(const QString& ruta) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(LEER_LIBRO_PY), ruta});
    p.waitForFinished(30000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
// Looks up a cell by its reference, such as "B2". A cell that is not there gives an empty object,
// whose fields read as empty strings and so fail the comparison without stopping the test.
QJsonObject celda(const QJsonObject& libro, const char* ref) {
    return libro[QStringLiteral("celdas")].toObject()[QString::fromLatin1(ref)].toObject();
}
} // namespace

TEST_F(GrillaTest, LibroPropio) {
    RegistraLanzador lanzador;
    // Each column tries one rule: a code with leading zeros, an integer 0, a decimal, a date
    // without a time, and a date with one, including a midnight and a NULL.
    gDB().gCnn.Execute(QStringLiteral(
        "CREATE TABLE EXP (id int, Codigo varchar(10), Cero int, Importe decimal(18,2), Alta datetime, Hora "
        "datetime); INSERT INTO EXP VALUES (1, '00123', 0, 1234.5, '2024-03-17', '2024-03-17 10:30:00');"
        "INSERT INTO EXP VALUES (2, 'B', 7, 10, '2024-03-18', '2024-03-18 00:00:00');"
        "INSERT INTO EXP VALUES (3, 'C', 8, 11, '2024-03-19', NULL);"));
    // A query without rows leaves no workbook and asks for nothing to be opened.
    QString vacia = QStringLiteral("SELECT * FROM EXP WHERE id < 0");
    grilla->ExportarExcelPorRS(vacia, true, {}, {}, {}, grilla->PicMsg, 0, {});
    EXPECT_TRUE(grilla->UltimoLibroExcel().isEmpty());
    EXPECT_TRUE(lanzador->requests.empty());

    QString sql = QStringLiteral("SELECT * FROM EXP ORDER BY id");
    // The second argument has the finished workbook opened: with true there is one request, naming
    // the file just written, while TextoDelProgreso passes false and gets none.
    grilla->ExportarExcelPorRS(sql, true, {}, {}, {}, grilla->PicMsg, 0, {});
    ASSERT_FALSE(grilla->UltimoLibroExcel().isEmpty());
    ASSERT_EQ(lanzador->requests.size(), 1u);
    EXPECT_EQ(lanzador->requests[0].target, grilla->UltimoLibroExcel());
    EXPECT_TRUE(QFileInfo(grilla->UltimoLibroExcel()).fileName().startsWith(QStringLiteral("Exportacion_")));
    const QJsonObject libro = leeLibro(grilla->UltimoLibroExcel());
    ASSERT_FALSE(libro.isEmpty());
    EXPECT_EQ(celda(libro, "A1")[QStringLiteral("valor")].toString().toStdString(), "Codigo"); // id left out
    EXPECT_EQ(celda(libro, "A1")[QStringLiteral("relleno")].toString().toStdString(), "FF0000FF");
    EXPECT_TRUE(celda(libro, "A1")[QStringLiteral("negrita")].toBool());
    EXPECT_EQ(celda(libro, "A2")[QStringLiteral("valor")].toString().toStdString(), "00123");
    // The text format keeps the zeros of "00123", which a number cell would lose.
    EXPECT_EQ(celda(libro, "A2")[QStringLiteral("formato")].toString().toStdString(), "@");
    // Zero is a value and must be written as a number, not left blank.
    EXPECT_EQ(celda(libro, "B2")[QStringLiteral("tipo")].toString().toStdString(), "int");
    EXPECT_EQ(celda(libro, "B2")[QStringLiteral("valor")].toString().toStdString(), "0");
    EXPECT_EQ(celda(libro, "C2")[QStringLiteral("formato")].toString().toStdString(), "#,##0.00");
    EXPECT_EQ(celda(libro, "D2")[QStringLiteral("tipo")].toString().toStdString(), "datetime");
    // Both columns are datetime. Alta has no time of day and shows the date alone, while Hora has
    // 10:30 and shows it.
    EXPECT_EQ(celda(libro, "D2")[QStringLiteral("formato")].toString().toStdString(), "dd/mm/yyyy");
    EXPECT_EQ(celda(libro, "E2")[QStringLiteral("formato")].toString().toStdString(), "dd/mm/yyyy hh:mm:ss");
    EXPECT_EQ(celda(libro, "E2")[QStringLiteral("valor")].toString().toStdString(), "2024-03-17 10:30:00");
    EXPECT_TRUE(celda(libro, "A2")[QStringLiteral("relleno")].isNull());
    // Data rows alternate: the first has no fill, the second is grey.
    EXPECT_EQ(celda(libro, "A3")[QStringLiteral("relleno")].toString().toStdString(), "FFC0C0C0");

    // Cancel after five values: the header and those values.
    int valores = 0;
    grilla->ProgresoExportacion = [&] {
        // The hook runs during the export, so it can cancel as a click would. The whole export
        // would have four rows; the cut one keeps two, the header and the first record.
        if (++valores == 6) grilla->CmdCancel_Click();
    };
    grilla->ExportarExcelPorRS(sql, true, {}, {}, {}, grilla->PicMsg, 0, {});
    // The hook refers to the local counter, so it is removed once the export is over.
    grilla->ProgresoExportacion = {};
    const QJsonObject cortado = leeLibro(grilla->UltimoLibroExcel());
    EXPECT_EQ(cortado[QStringLiteral("filas")].toInt(), 2);
    EXPECT_TRUE(celda(cortado, "E2")[QStringLiteral("valor")].isNull() ||
                celda(cortado, "E2")[QStringLiteral("valor")].toString() != QStringLiteral("x"));
    EXPECT_TRUE(grilla->TextoProgreso().contains(QStringLiteral("*** CANCELADO ***")));
}

// The toolbar's workbook holds each amount as the database does (a double would turn
// 99999999999999.99 into ...98 and 2^53 + 1 into 2^53; past 15 digits the figure goes whole, as
// text) and its rows in the order of the header sort the clerk chose; the image button's export
// gets the same order.
TEST_F(GrillaTest, LibroPropioConImportesExactosEnElOrdenDeLaCabecera) {
    RegistraLanzador lanzador;
    // The rows sit on both sides of the 15-digit limit: 9999999999999.99 has 15 digits and stays a
    // number, 10000000000000.01 has 16 and becomes text. The same goes for 999999999999999 and
    // 1000000000000001 in Cantidad.
    gDB().gCnn.Execute(QStringLiteral(
        "CREATE TABLE MONTOS (ID int PRIMARY KEY, Codigo varchar(10), Importe decimal(19,2), Cantidad bigint);"
        "INSERT INTO MONTOS VALUES (1, 'A', 0.01, 1);"
        "INSERT INTO MONTOS VALUES (2, 'B', 9999999999999.99, 999999999999999);"
        "INSERT INTO MONTOS VALUES (3, 'C', 10000000000000.01, 1000000000000001);"
        "INSERT INTO MONTOS VALUES (4, 'D', 99999999999999.99, -9223372036854775807);"
        "INSERT INTO MONTOS VALUES (5, 'E', -80000000000000.01, 9007199254740993);"));
    abre(QStringLiteral("SELECT * FROM MONTOS ORDER BY ID"));
    // The sort buttons work on the current column, so it is chosen before the click.
    g()->setCol(col(QStringLiteral("Codigo")));
    grilla->ImgOrdenDesc_Click();
    ASSERT_EQ(columna(QStringLiteral("Codigo")).join(u',').toStdString(), "E,D,C,B,A");

    grilla->Toolbar1_ButtonClick(QStringLiteral("Excel"));
    ASSERT_FALSE(grilla->UltimoLibroExcel().isEmpty());
    const QJsonObject libro = leeLibro(grilla->UltimoLibroExcel());
    ASSERT_FALSE(libro.isEmpty());
    struct Caso {
        const char* ref;
        const char* tipo;
        const char* valor;
        const char* formato;
    };
    // ID is not exported, so column A is Codigo. Row 1 is the header and the data follow in the
    // descending order, E in row 2 down to A in row 6.
    const Caso casos[] = {
        {"A2", "str", "E", "General"},
        {"B2", "str", "-80.000.000.000.000,01", "@"},
        {"C2", "str", "9007199254740993", "@"},
        {"A3", "str", "D", "General"},
        {"B3", "str", "99.999.999.999.999,99", "@"},
        {"C3", "str", "-9223372036854775807", "@"},
        {"A4", "str", "C", "General"},
        {"B4", "str", "10.000.000.000.000,01", "@"},
        {"C4", "str", "1000000000000001", "@"},
        {"A5", "str", "B", "General"},
        {"B5", "float", "9999999999999.99", "#,##0.00"},
        {"C5", "int", "999999999999999", "General"},
        {"A6", "str", "A", "General"},
        {"B6", "float", "0.01", "#,##0.00"},
        {"C6", "int", "1", "General"},
    };
    for (const Caso& c : casos) {
        const QJsonObject o = celda(libro, c.ref);
        EXPECT_EQ(o[QStringLiteral("tipo")].toString().toStdString(), c.tipo) << c.ref;
        EXPECT_EQ(o[QStringLiteral("valor")].toString().toStdString(), c.valor) << c.ref;
        EXPECT_EQ(o[QStringLiteral("formato")].toString().toStdString(), c.formato) << c.ref;
    }

    // The image button's export, sorted by a text and by a date column (ties closed by the key).
    auto enviadaPorLaImagen = [&](const char* campo) {
        QString enviada;
        BxDbGridCFiltros::setExportadorExcel([&](QString& sql, bool, const QString&, const QString&,
                                                 const QString&, QImage*, int16_t,
                                                 const QString&) { enviada = sql; });
        // The button is found by its Tag and not by a fixed index, so the position of Excel among
        // the images does not matter.
        for (int i = 0; i < int(grilla->Image1.size()); ++i)
            if (grilla->Image1[size_t(i)]->property("Tag").toString() == QLatin1String("Excel"))
                grilla->Image1_Click(i);
        // Removed before returning, because the exporter writes to a variable of this lambda.
        BxDbGridCFiltros::setExportadorExcel({});
        QStringList valores;
        db::Recordset rs;
        gDB().AbrirRecordset(enviada, rs);
        // A query that could not be opened gives an empty list, which fails the comparison,
        // instead of reading a closed recordset.
        for (; rs.State() == db::adStateOpen && !rs.Eof(); rs.MoveNext())
            valores << rs.Fields(QString::fromLatin1(campo)).Value().toString();
        return valores.join(u',').toStdString();
    };
    EXPECT_EQ(enviadaPorLaImagen("Codigo"), "E,D,C,B,A");
    abre(QStringLiteral("SELECT * FROM PROV"));
    g()->setCol(col(QStringLiteral("FechaAlta")));
    grilla->ImgOrdenAsc_Click();
    QStringList ids;
    db::Recordset rs;
    // The expected order comes from the database, with ID as second key. Records with equal dates
    // would otherwise have no fixed order to compare.
    gDB().AbrirRecordset(QStringLiteral("SELECT ID FROM PROV ORDER BY FechaAlta, ID"), rs);
    for (; !rs.Eof(); rs.MoveNext())
        ids << rs.Fields(0).Value().toString();
    EXPECT_EQ(enviadaPorLaImagen("ID"), ids.join(u',').toStdString());
}

// The toolbar's own workbook writes its cells as the shared export does: around 2^53 ten-thousandths
// each number cell is the double nearest to the exact figure, past 15 digits the figure as text.
TEST_F(GrillaTest, LibroPropioConImportesGrandesExactos) {
    RegistraLanzador lanzador;
    struct Caso {
        const char* importe;
        const char* texto; // empty: a number cell
    };
    // The first three amounts have 15 digits and stay numbers. The fourth, 2^53 ten-thousandths,
    // has 16 and the last 17, so both go as text, with four decimals only where the amount needs
    // them.
    const Caso casos[] = {
        {"9454603651631.10", ""},
        {"-5156015171001.05", ""},
        {"6867240333270.48", ""},
        {"900719925474.0992", "900.719.925.474,0992"},
        {"-922337203685477.58", "-922.337.203.685.477,58"},
    };
    gDB().gCnn.Execute(QStringLiteral("CREATE TABLE GRANDES (N int, Importe money)"));
    int n = 0;
    for (const Caso& c : casos)
        gDB().gCnn.Execute(QStringLiteral("INSERT INTO GRANDES VALUES (%1, %2)").arg(++n).arg(QLatin1String(c.importe)));
    QString sql = QStringLiteral("SELECT * FROM GRANDES ORDER BY N");
    grilla->ExportarExcelPorRS(sql, false, {}, {}, {}, grilla->PicMsg, 0, {});
    const QJsonObject libro = leeLibro(grilla->UltimoLibroExcel());
    ASSERT_FALSE(libro.isEmpty());
    // Incremented before use, so the first case is read from B2, under the header; N is in column
    // A.
    n = 1;
    for (const Caso& c : casos) {
        const QJsonObject o = celda(libro, QStringLiteral("B%1").arg(++n).toLatin1().constData());
        if (*c.texto) {
            EXPECT_EQ(o[QStringLiteral("tipo")].toString().toStdString(), "str") << c.importe;
            EXPECT_EQ(o[QStringLiteral("valor")].toString().toStdString(), c.texto) << c.importe;
            continue;
        }
        const std::string_view t(c.importe);
        double cercano = 0;
        // Gives the double nearest to the written figure whatever the locale, so the cell can be
        // compared for exact equality.
        std::from_chars(t.data(), t.data() + t.size(), cercano);
        EXPECT_EQ(o[QStringLiteral("tipo")].toString().toStdString(), "float") << c.importe;
        EXPECT_EQ(o[QStringLiteral("valor")].toVariant().toDouble(), cercano) << c.importe;
        EXPECT_EQ(o[QStringLiteral("formato")].toString().toStdString(), "#,##0.00") << c.importe;
    }
}

TEST_F(GrillaTest, TextoDelProgreso) {
    // Ten records make the percentage easy to follow: 3 of 10 is 30%.
    QString sql = QStringLiteral("SELECT ID, Nombre FROM PROV WHERE ID <= 10 ORDER BY ID");
    RegistraLanzador lanzador;
    QStringList textos;
    grilla->ProgresoExportacion = [&] { textos << grilla->TextoProgreso(); };
    grilla->ExportarExcelPorRS(sql, false, {}, {}, {}, grilla->PicMsg, 0, {});
    // The text drawn for record 3 (seen before the first value of record 4).
    EXPECT_TRUE(textos.contains(QStringLiteral(" Leidos: 3 DE 10 Avance:  30%")))
        << textos.join(u'\n').toStdString();
    EXPECT_TRUE(lanzador->requests.empty());
}

TEST_F(GrillaTest, ExcelSinProgramaQueLoAbraDiceDondeQuedo) {
    auto lanzador = std::make_shared<platform::RecordingLauncher>();
    // Makes the launcher answer that nothing could be started, as on a machine without a program
    // for workbooks.
    lanzador->result.started = false;
    const auto anterior = platform::Launcher::install(lanzador);
    abre(QStringLiteral("SELECT ID, Nombre FROM PROV ORDER BY ID"));
    grilla->Toolbar1_ButtonClick(QStringLiteral("Excel"));
    // Put back before the assertions, since a failing ASSERT returns at once and would leave this
    // launcher installed for the next tests.
    platform::Launcher::install(anterior);
    ASSERT_EQ(lanzador->requests.size(), 1u);
    const QString libro = grilla->UltimoLibroExcel();
    // The workbook must survive the failed opening, because the message sends the user to its
    // path.
    EXPECT_TRUE(QFile::exists(libro));
    ASSERT_EQ(dialogos->texts().size(), 1u);
    EXPECT_TRUE(dialogos->texts().front().contains(QDir::toNativeSeparators(libro)))
        << dialogos->texts().front().toStdString();
}

TEST_F(GrillaTest, FocoYCambioDeCeldaLleganAlHost) {
    abre(QStringLiteral("SELECT ID, Nombre FROM PROV ORDER BY ID"), 10);
    QStringList oidos;
    QObject::connect(grilla, &BxDbGridCFiltros::MsFlexGridGotFocus, grilla, [&] { oidos << "got"; });
    QObject::connect(grilla, &BxDbGridCFiltros::MsFlexGridLostFocus, grilla, [&] { oidos << "lost"; });
    QObject::connect(grilla, &BxDbGridCFiltros::MSFlexGridRowColChange, grilla, [&] { oidos << "rowcol"; });
    // A second widget in the same window, needed to take the focus away from the grid and give it
    // back.
    auto* otro = new QLineEdit(grilla->parentWidget());
    otro->show();
    grilla->window()->activateWindow();
    // Qt delivers focus changes only within the active window, so the test waits for it here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(grilla->window()));
    otro->setFocus();
    QCoreApplication::processEvents();
    // Drops whatever was heard while the window was being set up.
    oidos.clear();

    g()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(oidos.contains(QStringLiteral("got"))) << oidos.join(u',').toStdString();
    oidos.clear();
    g()->setRow(4);
    // Moving the cell from code raises the event exactly once.
    EXPECT_EQ(oidos, QStringList{QStringLiteral("rowcol")});
    oidos.clear();
    // The clerk's own arrow moves the cell too.
    QTest::keyClick(g(), Qt::Key_Down);
    EXPECT_TRUE(oidos.contains(QStringLiteral("rowcol"))) << oidos.join(u',').toStdString();
    oidos.clear();
    otro->setFocus();
    QCoreApplication::processEvents();
    // Losing the focus must raise nothing else; a cell change reported here would be false.
    EXPECT_EQ(oidos, QStringList{QStringLiteral("lost")});
}

// The editor's keys reach the host with the old codes: Enter is 13, Up 38, with Shift 1.
TEST_F(GrillaTest, EditorDaLosCodigosDeTeclaDeSiempre) {
    // Pairs of key code and shift state, in the order in which the host hears them.
    std::vector<std::pair<int, int>> oidos;
    QObject::connect(grilla, &BxDbGridCFiltros::txtEditKeyDown, grilla,
                     [&](int& k, int& s) { oidos.emplace_back(k, s); });
    grilla->txtEdit1->show();
    QTest::keyClick(grilla->txtEdit1, Qt::Key_Return);
    QTest::keyClick(grilla->txtEdit1, Qt::Key_Up, Qt::ShiftModifier);
    // Shift itself goes down first, as it did.
    const std::vector<std::pair<int, int>> esperados{{13, 0}, {16, 1}, {38, 1}};
    EXPECT_EQ(oidos, esperados);
}
