// Subtotals, totals by function, marks, the look, pictures, sort expressions, trace and waiting.
#include "controls/datagrid/consulta/medidas_imagen.h"
#include "controls/datagrid/consulta/registro_traza.h"
#include "controls/datagrid/consulta/totales_grilla.h"
#include "formkit/form_theme.h"
#include "grilla_fixture.h"
#include "platform/paths.h"

#include "ext/ext_sistema.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

using datagrid::ClaveGrupoPeriodo;

// Two neighbouring dates fall in one group when their keys match. The expected weeks restart with
// the month and follow (day - 1) / 7 + 1 in whole numbers: day 7 gives 0 + 1 = S1, day 8 gives 1 +
// 1 = S2, day 31 gives 4 + 1 = S5. DIA and an empty function give the date text back unchanged,
// and so does MES for a text that is not a date.
TEST(Totales, ClaveDeGrupoPorPeriodo) {
    struct {
        const char* texto;
        const char* funcion;
        const char* clave;
    } casos[] = {{"17/03/2025", "SEMANA", "2025-03-S3"},
                 {"07/03/2025", "SEMANA", "2025-03-S1"},
                 {"08/03/2025", "SEMANA", "2025-03-S2"},
                 {"31/01/2025", "SEMANA", "2025-01-S5"},
                 {"17/03/2025", "MES", "2025-03"},
                 {"17/03/2025", "ANIO", "2025"},
                 {"17/03/2025", "DIA", "17/03/2025"},
                 {"17/03/2025", "", "17/03/2025"},
                 {"ABC", "MES", "ABC"}};
    for (const auto& c : casos)
        EXPECT_EQ(ClaveGrupoPeriodo(QString::fromUtf8(c.texto), QString::fromUtf8(c.funcion)).toStdString(),
                  c.clave)
            << c.texto << " " << c.funcion;
}

namespace {
// Twelve rows in three weeks of March 2025 (3, 4 and 5 rows), amount 1 each.
std::vector<QStringList> doceFilas() {
    // The cells are the record number, the date as dd/mm/yyyy and the amount with a decimal comma;
    // the test below groups by column 1 and adds up column 2.
    std::vector<QStringList> r;
    // Days 3 to 5 fall in S1, 8 to 11 in S2 and 15 to 19 in S3. They rise, so each week is one
    // unbroken run and gives one subtotal.
    const int dias[] = {3, 4, 5, 8, 9, 10, 11, 15, 16, 17, 18, 19};
    // Width 2 with a '0' fill turns day 3 into 03, which keeps the date in dd/mm/yyyy form.
    for (int i = 0; i < 12; ++i)
        r.push_back({QString::number(i + 1),
                     QStringLiteral("%1/03/2025").arg(dias[i], 2, 10, QLatin1Char('0')),
                     QStringLiteral("1,00")});
    return r;
}
} // namespace

// Subtotal rows are inserted after the run they close, so the result holds the 12 records plus 3
// more rows, and the records behind a subtotal move down.
TEST(Totales, SubtotalesPorSemana) {
    const auto r = datagrid::CalcularSubtotales(doceFilas(), 1, {2}, QStringLiteral("SEMANA"), 2, true);
    ASSERT_TRUE(r.aplicado);
    // These positions count from 1 while the vector counts from 0: the subtotals at indexes 3, 8
    // and 14 are rows 4, 9 and 15. Three records and a subtotal fill rows 1 to 4, four records and
    // a subtotal rows 5 to 9, five records and a subtotal rows 10 to 15.
    EXPECT_EQ(r.FilasSubtotal.toStdString(), "|4||9||15|");
    EXPECT_EQ(r.etiqueta().toStdString(), "Total Reg: 12  (3 grupos)");
    ASSERT_EQ(r.filas.size(), 15u);
    EXPECT_EQ(r.filas[3][1].toStdString(), "Total 2025-03-S1");
    EXPECT_EQ(r.filas[3][2].toStdString(), "3,00");
    EXPECT_EQ(r.filas[8][2].toStdString(), "4,00");
    EXPECT_EQ(r.filas[14][1].toStdString(), "Total 2025-03-S3");
    EXPECT_EQ(r.filas[14][2].toStdString(), "5,00");
    // Index 4 is the first record of the second week, right behind the first subtotal, with its
    // own number untouched.
    EXPECT_EQ(r.filas[4][0].toStdString(), "4");

    const auto una =
        datagrid::CalcularSubtotales({{"1", "03/03/2025", "2"}}, 1, {2}, QStringLiteral("SEMANA"), 2, true);
    // A lone record still gets its subtotal, on row 2, and the label keeps the plural for one
    // group.
    EXPECT_EQ(una.etiqueta().toStdString(), "Total Reg: 1  (1 grupos)");
    EXPECT_EQ(una.FilasSubtotal.toStdString(), "|2|");

    // A key in two runs: two rows with the same label.
    const auto dos = datagrid::CalcularSubtotales({{"1", "A", "1"}, {"2", "B", "1"}, {"3", "A", "1"}}, 1, {2},
                                                  {}, 2, true);
    // The rows come out as A, Total A, B, Total B, A, Total A. A change of key from one row to the
    // next closes a group, so input that is not sorted by the key gives more groups than it has
    // distinct keys.
    EXPECT_EQ(dos.filas[1][1].toStdString(), "Total A");
    EXPECT_EQ(dos.filas[5][1].toStdString(), "Total A");
    EXPECT_EQ(dos.grupos, 3);
}

// Checks the five function numbers on one group holding 10, 20 and an empty cell. The empty cell
// counts as a row but not as an amount: the count is 3, while the average is 30 / 2 = 15,00 and
// the minimum is 10,00, not 0.
TEST(Totales, TotalesPorFuncion) {
    const std::vector<QStringList> datos = {{"", "G1", "10", ""}, {"", "G1", "20", ""}, {"", "G1", "", ""}};
    std::vector<datagrid::TotalPorFuncion> totales;
    for (int f = 1; f <= 5; ++f)
        totales.push_back({2, f});
    totales.push_back({3, 2});
    // By their results the numbers are 1 sum, 2 count, 3 average, 4 maximum and 5 minimum. The
    // count is written without decimals, the others with two.
    struct {
        int funcion;
        const char* texto;
    } esperado[] = {{1, "30,00"}, {2, "3"}, {3, "15,00"}, {4, "20,00"}, {5, "10,00"}};
    for (const auto& e : esperado) {
        // Two totals are asked for at once, on columns 2 and 3, and each lands in its own column
        // of the same total row.
        const auto r = datagrid::CalcularTotalesPorFuncion(datos, 1, QStringLiteral("CUENTA"),
                                                           {{2, e.funcion}, {3, 2}}, 4);
        // Unlike CalcularSubtotales, the result holds no data rows: here it is one row for G1
        // followed by the grand total.
        ASSERT_EQ(r.filas.size(), 2u);
        EXPECT_EQ(r.filas[0][2].toStdString(), e.texto) << e.funcion;
        EXPECT_EQ(r.filas[0][3].toStdString(), "3"); // COUNT over three empty cells
        EXPECT_EQ(r.filas[0][1].toStdString(), "TOTAL CUENTA: G1");
        EXPECT_EQ(r.filas[1][1].toStdString(), "TOTAL GENERAL");
    }
    // The name is matched without regard to case or outer blanks. An unknown name falls back to 1,
    // the sum, and the number 0 is named as the sum too.
    EXPECT_EQ(datagrid::IndiceFuncionTotal(QStringLiteral(" count ")), 2);
    EXPECT_EQ(datagrid::IndiceFuncionTotal(QStringLiteral("PROMEDIO")), 1);
    EXPECT_EQ(datagrid::NombreFuncionTotal(0).toStdString(), "SUMA");
}

// Past an amount's limit a sum is blank and told; the other functions of the same cells stand.
TEST(Totales, UnaSumaQueDesbordaQuedaEnBlancoYSeDice) {
    // One such amount is below the limit, but two add up to 1.800.000.000.000.000,00, which is
    // above it.
    const QString grande = QStringLiteral("900.000.000.000.000,00");
    const std::vector<QStringList> datos = {{"", "G1", grande}, {"", "G1", grande}, {"", "G2", "1,00"}};
    struct {
        int funcion;
        const char* g1;
        bool desborda;
    } casos[] = {{1, "", true}, {2, "2", false}, {3, "900.000.000.000.000,00", false},
                 {4, "900.000.000.000.000,00", false}, {5, "900.000.000.000.000,00", false}};
    // Both paths to a total must agree on the same two cells: the grouped one, which reports
    // overflows in a list, and TotalColumna, which reports them through a flag. The average still
    // comes out as 900.000.000.000.000,00 although the sum behind it is past the limit.
    for (const auto& c : casos) {
        const auto r = datagrid::CalcularTotalesPorFuncion(datos, 1, QStringLiteral("CUENTA"), {{2, c.funcion}}, 3);
        ASSERT_EQ(r.filas.size(), 3u);
        EXPECT_EQ(r.filas[0][2].toStdString(), c.g1) << c.funcion;
        ASSERT_EQ(r.desbordes.size(), c.desborda ? 2u : 0u) << c.funcion; // G1 and the general one
        // Starts as true so that the cases without overflow show that TotalColumna writes false,
        // and does not just leave the flag alone.
        bool desborda = true;
        EXPECT_EQ(datagrid::TotalColumna({grande, grande}, c.funcion, 2, true, &desborda).toStdString(), c.g1);
        EXPECT_EQ(desborda, c.desborda) << c.funcion;
    }
    // With an empty function the key is the cell text itself, giving groups G1 and G2. This pass
    // adds no grand total row, so there is one overflow here where the totals by function had two.
    const auto s = datagrid::CalcularSubtotales(datos, 1, {2}, QString(), 2, true);
    ASSERT_EQ(s.desbordes.size(), 1u);
    EXPECT_EQ(s.desbordes[0].grupo.toStdString(), "G1");
    EXPECT_EQ(s.grupos, 2);
    // The last row is the subtotal of G2: an overflow in one group leaves the next group's sum
    // intact.
    EXPECT_EQ(s.filas.back()[2].toStdString(), "1,00");
    // An overflow holds the group's name and a column index. An empty name stands for the grand
    // total, and index 2 picks IMPORTE from the list of column names.
    const QString m = datagrid::MensajeTotalesDesbordados({{QStringLiteral("G1"), 2}, {QString(), 2}},
                                                          {QString(), QStringLiteral("CUENTA"), QStringLiteral("IMPORTE")});
    EXPECT_EQ(m.toStdString(), "Estos totales superan el mayor importe posible (922.337.203.685.477,58) y quedan en "
                               "blanco:\n- la suma de IMPORTE en el grupo G1\n- la suma de IMPORTE en el total general");
}

TEST(Totales, AjustarMedidasYTraza) {
    // The picture is scaled by the smaller of the two ratios so that it fits the box both ways:
    // 375 / 800 = 0.46875 and 255 / 600 = 0.425, so 0.425 wins and gives 340 x 255.
    auto [w, h] = datagrid::AjustarMedidas(800, 600, 375, 255);
    EXPECT_NEAR(w, 340, 1);
    EXPECT_FLOAT_EQ(h, 255);
    // The upright picture is bound by its height: 255 / 800 = 0.31875, and 600 x 0.31875 = 191.25.
    std::tie(w, h) = datagrid::AjustarMedidas(600, 800, 375, 255);
    EXPECT_FLOAT_EQ(w, 191.25f);
    EXPECT_FLOAT_EQ(h, 255);
    // A picture smaller than the box keeps its size; it is not enlarged.
    std::tie(w, h) = datagrid::AjustarMedidas(100, 50, 375, 255);
    EXPECT_FLOAT_EQ(w, 100);

    // A record is a rule of 80 dashes, the time with the origin, and the SQL, with CRLF line ends.
    // An order made of blanks adds no ORDERBY line.
    const QDateTime t(QDate(2025, 3, 17), QTime(9, 41, 5));
    EXPECT_EQ(datagrid::RegistroTraza(t, QStringLiteral("CargarGrid.SQLTmp"), QStringLiteral("SELECT 1"),
                                      QStringLiteral("   "))
                  .toStdString(),
              std::string(80, '-') + "\r\n2025-03-17 09:41:05 | CargarGrid.SQLTmp\r\nSELECT 1\r\n");
    // The order text is written as it came: the two spaces after the colon are the label's own and
    // the leading one of the text.
    EXPECT_TRUE(
        datagrid::RegistroTraza(t, QStringLiteral("x"), QStringLiteral("q"), QStringLiteral(" Order by A"))
            .contains(QStringLiteral("\r\nORDERBY:  Order by A\r\n")));
}

// ---------------------------------------------------------------- on the control

TEST_F(GrillaTest, SubtotalesEnLaPagina) {
    // The same dates and amounts as doceFilas, this time read from a table, so the expected
    // subtotals are the same three.
    gDB().gCnn.Execute(QStringLiteral("CREATE TABLE VTO (ID int, Vence datetime, Importe decimal(18,2))"));
    const int dias[] = {3, 4, 5, 8, 9, 10, 11, 15, 16, 17, 18, 19};
    for (int i = 0; i < 12; ++i)
        gDB().gCnn.Execute(
            QStringLiteral("INSERT INTO VTO VALUES (%1, '2025-03-%2', 1)").arg(i + 1).arg(dias[i]));
    // The grouping fields must be set before the query is opened, because the subtotals are worked
    // out while the page is loaded.
    grilla->gCampoAgrupar = QStringLiteral("Vence");
    grilla->gCampoSubTotal = QStringLiteral("Importe");
    grilla->gFuncionAgrupar = QStringLiteral("SEMANA");
    abre(QStringLiteral("SELECT ID, Vence, Importe FROM VTO ORDER BY ID"));
    // Row 0 holds the headings, so 1 + 12 records + 3 subtotals make 16 rows. Column 0 comes
    // before the query's columns, which puts ID in 1, Vence in 2 and Importe in 3.
    ASSERT_EQ(g()->Rows(), 16);
    EXPECT_EQ(grilla->FilasSubtotal.toStdString(), "|4||9||15|");
    EXPECT_EQ(grilla->LblTotalReg->text().toStdString(), "Total Reg: 12  (3 grupos)");
    EXPECT_EQ(g()->TextMatrix(4, 2).toStdString(), "Total 2025-03-S1");
    EXPECT_EQ(g()->TextMatrix(4, 3).toStdString(), "3,00");
    EXPECT_EQ(g()->cellBackColor(4, 0), QColor(255, 235, 156));

    // The view's totals by function when there is no host group: cyan groups, yellow grand row.
    grilla->gCampoAgrupar.clear();
    grilla->gTotalFinal = true;
    grilla->CampoGrupoVista = QStringLiteral("Vence");
    // CamposTotal and FuncionesTotal are read in step: the first function belongs to the first
    // field. Here Importe is summed (1) and ID is counted (2).
    grilla->CamposTotal = {QStringLiteral("Importe"), QStringLiteral("ID")};
    grilla->FuncionesTotal = {1, 2};
    // Loads the page again, which is what makes the changed fields take effect.
    grilla->ImgOrdenN_Click();
    // No function groups the dates here, so the 12 different days are 12 groups. The totals by
    // function stand together below the records: headings in row 0, records in 1 to 12, groups in
    // 13 to 24 and the grand total in 25.
    ASSERT_EQ(g()->Rows(), 13 + 12 + 1);
    EXPECT_EQ(g()->TextMatrix(13, 2).toStdString(), "TOTAL Vence: 03/03/2025");
    EXPECT_EQ(g()->cellBackColor(13, 1), QColor(0, 255, 255));
    EXPECT_EQ(g()->TextMatrix(25, 2).toStdString(), "TOTAL GENERAL");
    EXPECT_EQ(g()->TextMatrix(25, 3).toStdString(), "12,00");
    EXPECT_EQ(g()->TextMatrix(25, 1).toStdString(), "12");
    EXPECT_EQ(g()->cellBackColor(25, 1), QColor(255, 255, 0));
    // An average is computed, never the sum under the name AVG.
    grilla->FuncionesTotal = {3, 2};
    grilla->ImgOrdenN_Click();
    // Twelve amounts of 1 average 12 / 12 = 1,00, which cannot be mistaken for their sum of 12,00.
    EXPECT_EQ(g()->TextMatrix(25, 3).toStdString(), "1,00");
    EXPECT_EQ(g()->TextMatrix(25, 1).toStdString(), "12");
    grilla->gTotalFinal = false;
    grilla->gCampoAgrupar = QStringLiteral("Vence");

    // Columns missing from the page: nothing changes.
    grilla->gCampoSubTotal = QStringLiteral("Nada");
    grilla->ImgOrdenN_Click();
    // Only the headings and the 12 records are left, and the positions of the first load are not
    // kept in FilasSubtotal.
    EXPECT_EQ(g()->Rows(), 13);
    EXPECT_TRUE(grilla->FilasSubtotal.isEmpty());
}

// The rows the subtotals push down take their own colours along: the yellow of the totals row
// painted at the foot before the pass stays on the totals row, not on the record now in its place.
TEST_F(GrillaTest, SubtotalesLlevanLosColoresDeSusFilas) {
    gDB().gCnn.Execute(QStringLiteral("CREATE TABLE VTO (ID int, Vence datetime, Importe decimal(18,2))"));
    const int dias[] = {3, 4, 5, 8, 9, 10, 11, 15, 16, 17, 18, 19};
    for (int i = 0; i < 12; ++i)
        gDB().gCnn.Execute(
            QStringLiteral("INSERT INTO VTO VALUES (%1, '2025-03-%2', 1)").arg(i + 1).arg(dias[i]));
    grilla->gCampoAgrupar = QStringLiteral("Vence");
    grilla->gCampoSubTotal = QStringLiteral("Importe");
    grilla->gFuncionAgrupar = QStringLiteral("SEMANA");
    // Asks for a totals row at the foot, next to the subtotals per group. It is this row's yellow
    // that has to move when the subtotals are inserted.
    grilla->pCamposTotalizar = QStringLiteral("Importe");
    abre(QStringLiteral("SELECT ID, Vence, Importe FROM VTO ORDER BY ID"));
    ASSERT_EQ(g()->Rows(), 17); // 12 records, 3 subtotals, the totals row
    const QColor amarillo(255, 255, 0);
    // Before the subtotals the totals row stood in row 13, behind the headings and 12 records.
    // Afterwards row 13 holds a record of the third week, so a colour left in its old place would
    // show there.
    for (int f = 1; f < g()->Rows() - 1; ++f) {
        // The bars on both sides make the match exact: row 1 gives |1|, which is not found inside
        // |15|.
        if (grilla->FilasSubtotal.contains(QStringLiteral("|%1|").arg(f))) continue;
        EXPECT_NE(g()->cellBackColor(f, 3), amarillo) << f << " " << g()->TextMatrix(f, 1).toStdString();
    }
    EXPECT_EQ(g()->cellBackColor(16, 3), amarillo);
    EXPECT_EQ(g()->TextMatrix(16, 3).trimmed().toStdString(), "12,00");
}

TEST_F(GrillaTest, MarcasPorTextoEntrePaginas) {
    // A page of 10 records, so that the marks can be followed to the next page and back.
    abre(QStringLiteral("SELECT ID, Nombre FROM PROV ORDER BY ID"), 10);
    // The first click repaints nothing; a marked row keeps its colour under the highlight.
    grilla->PintarFila(1);
    // Colours are whole numbers built as red + green * 256 + blue * 65536, so 255 is red and 65280
    // = 255 * 256 is green.
    grilla->PintarFila(11 - 10 + 2, 255); // row 3 in red
    grilla->PintarFila(3, 65280);         // re-marked: one entry, new colour
    EXPECT_EQ(grilla->CantidadMarcas(), 2);
    EXPECT_EQ(grilla->ColorFilaMarcada(3), 65280);
    // Rows() is one past the last row and -1 is before the first; both are ignored, and the count
    // stays at 2.
    grilla->PintarFila(g()->Rows());
    grilla->PintarFila(-1);
    EXPECT_EQ(grilla->CantidadMarcas(), 2);
    // Row 1 was marked without a colour and got the default, (198, 239, 206). An unmarked row
    // answers -1.
    EXPECT_EQ(grilla->ColorFilaMarcada(1), 198 + 239 * 256 + 206 * 65536);
    EXPECT_EQ(grilla->ColorFilaMarcada(10), -1);
    grilla->ResaltarFila(1);
    EXPECT_EQ(g()->cellBackColor(1, 1), QColor(198, 239, 206));
    // The highlight turns an unmarked row grey, and RestaurarColorFila brings back the colour the
    // row should have: white for a plain record, or the subtotal colour when FilasSubtotal lists
    // it.
    grilla->ResaltarFila(2);
    EXPECT_EQ(g()->cellBackColor(2, 1), QColor(192, 192, 192));
    grilla->RestaurarColorFila(2);
    EXPECT_EQ(g()->cellBackColor(2, 1), QColor(255, 255, 255));
    // Set by hand so that row 2 passes for a subtotal without loading any groups.
    grilla->FilasSubtotal = QStringLiteral("|2|");
    grilla->RestaurarColorFila(2);
    EXPECT_EQ(g()->cellBackColor(2, 1), QColor(255, 235, 156));

    // Next page: the marked position shows another record, not marked; back: painted again.
    grilla->cmdSiguiente_Click();
    EXPECT_EQ(grilla->ColorFilaMarcada(1), -1);
    EXPECT_NE(g()->cellBackColor(1, 1), QColor(198, 239, 206));
    grilla->cmdAnterior_Click();
    EXPECT_EQ(g()->cellBackColor(1, 1), QColor(198, 239, 206));
    // The second colour given to row 3 comes back, in column 0 as well.
    EXPECT_EQ(g()->cellBackColor(3, 0), QColor(0, 255, 0));
    // A new query empties the marks.
    abre(QStringLiteral("SELECT ID, Nombre FROM PROV ORDER BY ID"), 10);
    // The SQL is the same as before, so it is the opening itself that drops the marks, not a
    // change in the text.
    EXPECT_EQ(grilla->CantidadMarcas(), 0);
}

TEST_F(GrillaTest, AspectoVisibilidadYPieles) {
    grilla->ConfigurarFlexGridModern();
    EXPECT_EQ(g()->GridColor(), QColor(220, 220, 220));
    EXPECT_EQ(g()->BackColor(), QColor(250, 250, 250));
    EXPECT_EQ(g()->BackColorFixed(), QColor(230, 230, 230));
    EXPECT_EQ(g()->palette().color(QPalette::Active, QPalette::Highlight), QColor(200, 220, 255));
    EXPECT_EQ(g()->RowHeightMin(), 300);
    EXPECT_EQ(g()->SelectionMode(), 0);
    EXPECT_EQ(g()->font().pointSize(), 9);

    // Hiding the delete button must not close the gap: the neighbouring picture keeps its place.
    // isHidden is used because it tells whether the widget itself was hidden, whatever the state
    // of its parent window.
    const QPoint antes = grilla->Image1[1]->pos();
    grilla->setBorrarVisible(false);
    EXPECT_TRUE(grilla->Image1[2]->isHidden());
    EXPECT_TRUE(grilla->Shape2[2]->isHidden());
    EXPECT_EQ(grilla->Image1[1]->pos(), antes);
    EXPECT_FALSE(grilla->Image1[1]->isHidden());

    // No INI entry: style 4; "0" or "Azul": 0.
    QWidget formulario;
    grilla->CargarSkinGrilla(&formulario);
    EXPECT_EQ(ModGlobal::gEstiloTema, 4);
    // The file is rewritten for each value, and the truncation keeps the earlier value out. The
    // section name is built from two upper-case parts, the identity and the database name.
    for (const char* valor : {"0", "Azul"}) {
        QFile ini(platform::paths::dataFile(QStringLiteral("vk712ds.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[%1_%2Styles]\r\nStyles=%3\r\n")
                      .arg(ExtSistema().SegundaIdentidad().toUpper(), gDB().gDBName.toUpper(),
                           QString::fromLatin1(valor))
                      .toUtf8());
        // Closing flushes the text to disk before CargarSkinGrilla reads it.
        ini.close();
        grilla->CargarSkinGrilla(&formulario);
        EXPECT_EQ(ModGlobal::gEstiloTema, 0) << valor;
    }
}

TEST_F(GrillaTest, ImagenEscalada) {
    // The same box and sizes as in AjustarMedidas above, now checked on the painted pixels. The
    // 800 x 600 picture becomes 340 x 255 and is centred, which leaves (375 - 340) / 2 = 17.5
    // pixels on either side.
    QLabel caja;
    caja.resize(375, 255);
    QPixmap grande(800, 600);
    grande.fill(Qt::red);
    grilla->Escalar_Imagen(grande, &caja);
    QImage r = caja.pixmap().toImage();
    EXPECT_EQ(r.pixelColor(187, 127), QColor(Qt::red));
    EXPECT_NE(r.pixelColor(5, 127), QColor(Qt::red)); // ~17 pixels each side stay empty

    QPixmap chica(100, 50);
    chica.fill(Qt::blue);
    grilla->Escalar_Imagen(chica, &caja);
    r = caja.pixmap().toImage();
    // The 100 x 50 picture is centred at its own size: it starts at x = (375 - 100) / 2 = 137.5
    // and y = (255 - 50) / 2 = 102.5. So x = 136 is outside it, and the point (138, 104) is just
    // inside.
    EXPECT_EQ(r.pixelColor(187, 127), QColor(Qt::blue));
    EXPECT_NE(r.pixelColor(136, 127), QColor(Qt::blue));
    EXPECT_EQ(r.pixelColor(138, 104), QColor(Qt::blue));

    // A null picture leaves the box as it was; the equal cache key shows that the old pixmap was
    // not replaced.
    const QPixmap antes = caja.pixmap();
    grilla->Escalar_Imagen(QPixmap(), &caja);
    EXPECT_EQ(caja.pixmap().cacheKey(), antes.cacheKey());
}

TEST_F(GrillaTest, ExpresionesDeOrdenYPaginacion) {
    gDB().gCnn.Execute(
        QStringLiteral("CREATE TABLE CPTE (FechaAlta datetime, VENCIMIENTO varchar(10), IMPORTE "
                       "decimal(18,2), FECHA_EMISION varchar(10))"));
    grilla->Tabla = QStringLiteral("CPTE");
    // A datetime column is sorted as it is. A date held as text needs CONVERT with style 103,
    // which reads dd/mm/yyyy; as plain text 05/04/2025 would come before 17/03/2025.
    EXPECT_EQ(grilla->ExpresionOrden(QStringLiteral("FechaAlta"), true).toStdString(), "[FechaAlta]");
    EXPECT_EQ(grilla->ExpresionOrden(QStringLiteral("VENCIMIENTO"), false).toStdString(),
              "CONVERT(datetime, VENCIMIENTO, 103)");
    // Without a table the column name has to decide: FECHA_EMISION is converted and IMPORTE is
    // not.
    grilla->Tabla.clear();
    EXPECT_EQ(grilla->ExpresionOrden(QStringLiteral("IMPORTE"), false).toStdString(), "IMPORTE");
    EXPECT_EQ(grilla->ExpresionOrden(QStringLiteral("FECHA_EMISION"), false).toStdString(),
              "CONVERT(datetime, FECHA_EMISION, 103)");
    // The expression carries nothing over from Tabla, even when that field holds more than a table
    // name.
    grilla->Tabla = QStringLiteral("CPTE; DROP TABLE PROV");
    EXPECT_EQ(grilla->ExpresionOrden(QStringLiteral("IMPORTE"), false).toStdString(), "IMPORTE");

    gDB().gCnn.Execute(QStringLiteral("CREATE TABLE NF (NOMBRE varchar(10), FECHA datetime)"));
    abre(QStringLiteral("SELECT NOMBRE, FECHA FROM NF"));
    // Each column gets the prefix Paginacion. in front of its bracket, while the directions,
    // commas and blanks stay as they were. An order made of blanks becomes empty.
    EXPECT_EQ(
        grilla->OrdenParaPaginacion(QStringLiteral(" Order by [NOMBRE] Asc , [FECHA] Desc ")).toStdString(),
        " Order by Paginacion.[NOMBRE] Asc , Paginacion.[FECHA] Desc ");
    EXPECT_EQ(grilla->OrdenParaPaginacion(QStringLiteral("   ")).toStdString(), "");
}

TEST_F(GrillaTest, EsperaAlPrograma) {
    int clics = 0;
    QPushButton boton;
    QObject::connect(&boton, &QPushButton::clicked, [&] { ++clics; });
    // Falls due while the program is still running. A wait that ran the event loop would let this
    // click through and raise the count.
    QTimer::singleShot(100, &boton, [&] { boton.click(); });
    QElapsedTimer reloj;
    reloj.start();
    grilla->EjecutarYEsperar(QStringLiteral("sleep 1"));
    // The limit is a little under the full second to leave room for timer accuracy.
    EXPECT_GE(reloj.elapsed(), 900);
    EXPECT_EQ(clics, 0);
    // The overdue timer may run now that the wait is over and its result has been checked.
    QCoreApplication::processEvents();
    EXPECT_THROW(grilla->EjecutarYEsperar(QStringLiteral("/no/existe/programa")), platform::VbError);
}
