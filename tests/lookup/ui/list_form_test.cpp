/*
 * Runs the real list window, Lib_FrmCons3, against a test database. Most tests create a window,
 * set its public fields, call cargar to run the query and fill the list, then act through the
 * search boxes, keys or click handlers and read back the rows, the sql text or the returned
 * values. Options are set before cargar because the load applies them. Some tests open the window
 * through the request instead: that call blocks until the window closes, so a callback that drives
 * it is armed first, and the window factories are cleared at the end.
 */
#include "lookup/lib_clscons3.h"
#include "lookup/ui/lib_frmcons3.h"
#include "lookup/ui/lookup_ui.h"
#include "platform/encoding.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "ui_fixture.h"
#include "widgets/listview.h"
#include "widgets/vb.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>

using lookupui::UiTest;

namespace {

using lookupui::cuandoAparezca;

class ListaTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The rows cover the edge cases used below: codes 1 and 10 share a start, two names match
        // "tor" followed by 8, one name holds a quote and one is null. The codes are text, so they
        // sort as 1, 10, 2, 3, 4, and many row numbers in the tests rely on that.
        exec(QStringLiteral(
            "INSERT INTO VT_PROVEEDORES VALUES ('1','Tornillos 8 mm SA',10,'A'),"
            "('10','Arandelas SRL',20,'A'),('2','Tornos del 8',30,'B'),('3','Pintura O''Hara',40,'B'),"
            "('4',NULL,50,'C')"));
        // Widths saved by an earlier test would otherwise replace those worked out from the field
        // sizes.
        QFile::remove(Lib_FrmCons3::archivoAnchos());
    }
    // Returns the window not yet loaded, so that the test can set options before cargar. Valores
    // and Cantidades start as present but empty lists, which lets a test tell "nothing chosen"
    // from a cancel, where Valores holds no list at all.
    std::unique_ptr<Lib_FrmCons3> ventana(const QString& sql) {
        auto v = std::make_unique<Lib_FrmCons3>();
        v->sql = sql;
        v->Valores = QVariantList{};
        v->Cantidades = QVariantList{};
        return v;
    }
    // Reads one column from top to bottom. Columns and rows count from 1 here: column 1 is the
    // row's Text and column c is SubItems(c - 1). Headers and search boxes count from 0.
    static QStringList columna(const Lib_FrmCons3& v, int c) {
        QStringList salida;
        for (int i = 1; i <= v.ListView1->ListItemsCount(); ++i)
            salida << (c == 1 ? v.ListView1->ListItems(i)->Text()
                              : v.ListView1->ListItems(i)->SubItems(c - 1));
        return salida;
    }
};

TEST_F(ListaTest, ColumnsTakeTheirWidthFromTheFieldSizes) {
    auto v = ventana(QStringLiteral("SELECT Codigo, RazonSocial, Saldo FROM VT_PROVEEDORES ORDER BY Codigo"));
    v->cargar();
    ASSERT_EQ(v->ListView1->ColumnHeadersCount(), 3);
    EXPECT_EQ(v->tablaLista(), QStringLiteral("VT_PROVEEDORES"));
    // Width of a run of X in the window's own font, the measure the column widths are compared
    // with. The tolerance of 15 twips is one pixel at 96 dpi.
    auto ancho = [&](int letras) {
        return widgets::textWidthTwips(v->font(), QString(letras, u'X'), v.get());
    };
    EXPECT_NEAR(v->ListView1->ColumnHeaderWidth(0), ancho(10), 15);
    EXPECT_NEAR(v->ListView1->ColumnHeaderWidth(1), ancho(40), 15);
    EXPECT_NEAR(v->ListView1->ColumnHeaderWidth(2), ancho(12), 15); // money: 12 whatever its size
    EXPECT_EQ(v->CmbSearch.size(), 3u);
    EXPECT_EQ(v->CmbSearch[1]->property("campo").toString(), QStringLiteral("RazonSocial"));

    auto ancha = ventana(QStringLiteral("SELECT Codigo, RazonSocial FROM VT_PROVEEDORES"));
    // A value starting with @ is not a list of rows to tick but a number of extra letters: the
    // second column goes from 40 to 40 + 10 = 50.
    ancha->ValoresDefault = QStringLiteral("@10");
    ancha->cargar();
    EXPECT_NEAR(ancha->ListView1->ColumnHeaderWidth(1), ancho(50), 15);

    auto articulos = ventana(QStringLiteral("SELECT idarticulo, Descripcion FROM VT_MA_ARTICULOS"));
    articulos->cargar();
    EXPECT_NEAR(articulos->ListView1->ColumnHeaderWidth(1), ancho(60), 15); // 200 is cut to 60

    // Article lists caption the price columns with the price classes' names; "@10" widens nothing.
    lookup::setLectorConfiguracion([](const QString& clave, const QString&) {
        // Only price class 3 has a name; every other key reads as empty. The alias pReCiO3 in the
        // query below must match it whatever its case.
        return clave.compare(QStringLiteral("NOM_PCLASE3"), Qt::CaseInsensitive) == 0
                   ? QStringLiteral("Mayorista")
                   : QString();
    });
    auto precios =
        ventana(QStringLiteral("SELECT idarticulo, Stock AS pReCiO3 FROM VT_MA_ARTICULOS v_ma_articulos"));
    precios->ValoresDefault = QStringLiteral("@10");
    precios->cargar();
    EXPECT_EQ(precios->ListView1->ColumnHeaderText(1), QStringLiteral("Mayorista"));
    EXPECT_NEAR(precios->ListView1->ColumnHeaderWidth(0), ancho(15), 15);
    // The lookup goes by the caption on screen, ignores case and outer blanks, and counts from 1.
    EXPECT_EQ(precios->IndiceColumna(QStringLiteral(" mayorista ")), 2);
}

// The cheques in portfolio as the clerk reads them: amounts with thousands and two decimals,
// whatever text the engine gives; yes/no as Sí/No; a heading spelt in lower case starts with a
// capital like the others.
TEST_F(ListaTest, AmountsYesNoAndHeadingsReadAsTheClerkWritesThem) {
    // The amount is stored both as money and as text with a decimal comma, so that both can be
    // shown to end in the same format.
    exec(QStringLiteral("CREATE TABLE CARTERA (vencimiento datetime, Numero varchar(10), IMPORTE money, "
                        "ImporteTexto varchar(20), ChPropio bit)"));
    exec(QStringLiteral("INSERT INTO CARTERA VALUES ('2026-12-20', '00012345', 18500.5, '18500,5', 0), "
                        "('2026-12-28', '00012346', 35000, '35000', 1)"));
    auto v = ventana(QStringLiteral(
        "SELECT vencimiento, Numero, IMPORTE, ImporteTexto, ChPropio FROM CARTERA ORDER BY vencimiento"));
    v->cargar();
    ASSERT_EQ(v->ListView1->ColumnHeadersCount(), 5);
    EXPECT_EQ(v->ListView1->ColumnHeaderText(0), QStringLiteral("Vencimiento"));
    EXPECT_EQ(v->ListView1->ColumnHeaderText(4), QStringLiteral("ChPropio"));
    // Leading zeros are dropped: 00012345 reads as 12345.
    EXPECT_EQ(columna(*v, 2), (QStringList{QStringLiteral("12345"), QStringLiteral("12346")}));
    EXPECT_EQ(columna(*v, 3), (QStringList{QStringLiteral("18.500,50"), QStringLiteral("35.000,00")}));
    EXPECT_EQ(columna(*v, 4), (QStringList{QStringLiteral("18.500,50"), QStringLiteral("35.000,00")}));
    EXPECT_EQ(columna(*v, 5), (QStringList{QStringLiteral("No"), QStringLiteral("Sí")}));
}

TEST_F(ListaTest, TheSearchBoxWithTheFocusIsCyanAndStaysCurrent) {
    auto v = ventana(QStringLiteral("SELECT Codigo, RazonSocial FROM VT_PROVEEDORES"));
    v->cargar();
    v->show();
    QApplication::setActiveWindow(v.get());
    // The focus events are sent by hand, so the result does not depend on the platform really
    // giving the window the focus.
    QFocusEvent entra(QEvent::FocusIn), sale(QEvent::FocusOut);
    QApplication::sendEvent(v->CmbSearch[1], &entra);
    EXPECT_EQ(v->busquedaActual(), 1);
    EXPECT_EQ(v->CmbSearch[1]->palette().color(QPalette::Base), QColor(0, 255, 255));
    QApplication::sendEvent(v->CmbSearch[1], &sale);
    EXPECT_EQ(v->CmbSearch[1]->palette().color(QPalette::Base), QColor(Qt::white));
    // The current box outlives its focus; this is how keys typed in the list below still find box
    // 1.
    EXPECT_EQ(v->busquedaActual(), 1);
    int tecla = 66; // B typed in the list goes to box 1
    v->ListView1_KeyDown(tecla, 0);
    EXPECT_EQ(v->CmbSearch[1]->currentText(), QStringLiteral("B"));
    // Key code 8 is Backspace, which takes the B off again.
    tecla = 8;
    v->ListView1_KeyDown(tecla, 0);
    EXPECT_TRUE(v->CmbSearch[1]->currentText().isEmpty());
}

TEST_F(ListaTest, WidthFileIsReadAndRewritten) {
    const QString archivo = platform::paths::dataFile(QStringLiteral("CONSULTASLEN.BXW"));
    // Each line holds a quoted table name and its quoted column widths in twips, each width ended
    // by a bar. The supplier table has two records that differ in case, to show how they are
    // combined.
    ASSERT_TRUE(platform::writeCp1252Lines(archivo, {QStringLiteral("\"OTRA\",\"100|200|\""),
                                                     QStringLiteral("\"vt_proveedores\",\"900|800|700|\""),
                                                     QStringLiteral("\"VT_PROVEEDORES\",\"1500|\"")}));
    {
        auto v = ventana(QStringLiteral("SELECT Codigo, RazonSocial FROM VT_PROVEEDORES"));
        // Allows the window to write its widths when it is unloaded.
        v->GrabarCfg = true;
        v->cargar();
        // Records are applied in order; the later one holds one width, so the second column
        // keeps the earlier record's.
        EXPECT_NEAR(v->ListView1->ColumnHeaderWidth(0), 1500, 15);
        EXPECT_NEAR(v->ListView1->ColumnHeaderWidth(1), 800, 15); // from the earlier record
        // A search box is 50 twips narrower than its column, here 1450.
        EXPECT_NEAR(v->CmbSearch[0]->width(), widgets::twipsToPixels(1500 - 50, v.get()), 1);
        v->ListView1->setColumnHeaderWidth(1, 2400);
    } // the unload saves
    bool ok = false;
    const QStringList lineas = platform::readCp1252Lines(archivo, &ok);
    ASSERT_TRUE(ok);
    // The two supplier records have become one with the current widths, 1500 and 2400, and the
    // other table's line is kept as it was.
    ASSERT_EQ(lineas.size(), 2) << lineas.join(u'\n').toStdString();
    EXPECT_EQ(lineas[0], QStringLiteral("\"OTRA\",\"100|200|\""));
    EXPECT_EQ(lineas[1], QStringLiteral("\"VT_PROVEEDORES\",\"1500|2400|\""));
    // The rewrite must not leave this second file behind.
    EXPECT_FALSE(QFile::exists(platform::paths::dataFile(QStringLiteral("CONSULTASLEN.AUX"))));

    QFile::remove(archivo);
    { // without GrabarCfg nothing is written
        auto v = ventana(QStringLiteral("SELECT Codigo FROM VT_PROVEEDORES"));
        v->cargar();
    }
    EXPECT_FALSE(QFile::exists(archivo));
}

TEST_F(ListaTest, WindowWidthFollowsTheColumns) {
    auto v = ventana(QStringLiteral("SELECT Codigo, RazonSocial FROM VT_PROVEEDORES"));
    v->cargar();
    const int total = v->ListView1->ColumnHeaderWidth(0) + v->ListView1->ColumnHeaderWidth(1);
    EXPECT_NEAR(v->anchoTwips(), total + 360 + 280, 30);
    // The scroll range follows the columns: with 5000 twips of them it would be (5000 + 360 + 480)
    // * 0.6 = 3504.
    EXPECT_EQ(v->HScroll1->maximum(), static_cast<int>(std::lround((total + 360 + 480) * 0.6)));
    // The button bar is laid out from the window's width.
    EXPECT_NEAR(widgets::pixelsToTwips(v->CmdNueva->x(), v.get()), v->anchoTwips() - (1695 + 150), 30);

    const QString archivo = platform::paths::dataFile(QStringLiteral("CONSULTASLEN.BXW"));
    // Saved widths are the simple way to get columns wider than any screen the test is likely to
    // run on.
    ASSERT_TRUE(platform::writeCp1252Lines(archivo, {QStringLiteral("\"VT_PROVEEDORES\",\"500|40000|\"")}));
    auto otra = ventana(QStringLiteral("SELECT Codigo, RazonSocial FROM VT_PROVEEDORES"));
    otra->cargar();
    EXPECT_NEAR(otra->anchoTwips(), otra->anchoPantallaTwips() - 480, 30);
    // The range is the fixed 32700 here, not the (500 + 40000 + 840) * 0.6 = 24804 that the
    // formula above would give.
    EXPECT_EQ(otra->HScroll1->maximum(), 32700);
}

TEST_F(ListaTest, AcceptKeepsItsWidthWhenNuevaBusquedaIsHidden) {
    auto v = ventana(QString());
    v->cargar();
    v->ocultarNuevaBusqueda();
    v->show();
    const int diseno = widgets::twipsToPixels(1695, v.get());
    // The widths change several times on purpose. Each layout has to start from the design width,
    // since halving the current one would shrink the button to 847, then 423, then 211 twips.
    for (int i = 0; i < 3; ++i) {
        v->resize(widgets::twipsToPixels(3000, v.get()), v->height());
        v->resize(widgets::twipsToPixels(3100 + i, v.get()), v->height());
    }
    EXPECT_EQ(v->CmdAceptar->width(), widgets::twipsToPixels(1695 / 2, v.get())); // half the design, not less
    v->resize(widgets::twipsToPixels(8000, v.get()), v->height());
    EXPECT_EQ(v->CmdAceptar->width(), diseno);
    // With Nueva búsqueda hidden, Cancelar takes its place.
    EXPECT_EQ(v->cmdCancelar->x(), v->CmdNueva->x());
}

TEST_F(ListaTest, F5NarrowsTheQueryAndNuevaBusquedaRestoresIt) {
    struct Caso {
        const char* consulta;
        // When true, the pattern is open at both ends and a blank stands for any text: "tor 8"
        // becomes '%tor%8%'. When false only the end is open and a star is the wildcard: "tor*8"
        // becomes 'tor%8%'.
        bool like;
        const char* caja; // box text
        // Zero-based, as for the search boxes.
        int columna;
        const char* esperado; // condition text expected in the new query
        // Codes left in the first column, in list order.
        QStringList codigos;
    };
    // The new condition goes before GROUP BY or ORDER BY, joined with "and" if the query already
    // has a WHERE and opened with "where" if not. A quote in the box is doubled: o'h becomes
    // '%o''h%' and finds Pintura O'Hara, code 3.
    const std::vector<Caso> casos = {
        {"SELECT Codigo, RazonSocial FROM VT_PROVEEDORES WHERE Saldo > 0 ORDER BY Codigo",
         true,
         "tor 8",
         1,
         " and RazonSocial like '%tor%8%' ORDER BY Codigo",
         {"1", "2"}},
        {"SELECT Codigo, RazonSocial FROM VT_PROVEEDORES WHERE Saldo > 0 ORDER BY Codigo",
         false,
         "tor*8",
         1,
         " and RazonSocial like 'tor%8%' ORDER BY Codigo",
         {"1", "2"}},
        {"SELECT Codigo, RazonSocial FROM VT_PROVEEDORES ORDER BY Codigo",
         false,
         "t",
         1,
         " where RazonSocial like 't%' ORDER BY Codigo",
         {"1", "2"}},
        {"SELECT Grupo, COUNT(*) AS N FROM VT_PROVEEDORES GROUP BY Grupo ORDER BY Grupo",
         false,
         "b",
         0,
         " where Grupo like 'b%' GROUP BY Grupo ORDER BY Grupo",
         {"B"}},
        {"SELECT Codigo, RazonSocial FROM VT_PROVEEDORES ORDER BY Codigo",
         true,
         "o'h",
         1,
         " where RazonSocial like '%o''h%' ORDER BY Codigo",
         {"3"}},
        {"SELECT Codigo, RazonSocial FROM VT_PROVEEDORES ORDER BY Codigo",
         false,
         "",
         1,
         " where RazonSocial like '%' ORDER BY Codigo",
         {"1", "10", "2", "3"}}, // a null is never like
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.consulta + std::string(" / ") + c.caja);
        auto v = ventana(QString::fromUtf8(c.consulta));
        v->CfgUsaConsultaLIKE = c.like;
        // Keeps the engine's order, so that the rows can be compared with codigos one by one.
        v->OrdenarPorLwv = false;
        v->cargar();
        v->CmbSearch[size_t(c.columna)]->setEditText(QString::fromUtf8(c.caja));
        // 116 is F5. The handler takes the code by reference and sets it to 0 to mark the key as
        // used.
        int tecla = 116;
        v->CmbSearch_KeyDown(c.columna, tecla);
        EXPECT_EQ(tecla, 0);
        EXPECT_TRUE(v->sql.contains(QString::fromUtf8(c.esperado))) << v->sql.toStdString();
        EXPECT_EQ(columna(*v, 1), c.codigos);
        EXPECT_TRUE(v->CmbSearch[size_t(c.columna)]->currentText().isEmpty());

        v->CmdNueva_Click();
        EXPECT_EQ(v->sql.trimmed(), QString::fromUtf8(c.consulta));
        // The grouped query has one row for each of A, B and C; the others list all five
        // suppliers, since every Saldo is above 0.
        EXPECT_EQ(v->ListView1->ListItemsCount(), c.columna == 0 ? 3 : 5);
    }
}

TEST_F(ListaTest, SuccessiveF5SearchesAddTheirConditions) {
    auto v = ventana(QStringLiteral("SELECT Codigo, RazonSocial FROM VT_PROVEEDORES"));
    v->FiltroInicial = QStringLiteral("2");
    v->cargar();
    v->CmbSearch[1]->setEditText(QStringLiteral("t"));
    int tecla = 116;
    v->CmbSearch_KeyDown(1, tecla);
    // Replaces the 2 that the load has put into this box from FiltroInicial.
    v->CmbSearch[0]->setEditText(QStringLiteral("1"));
    // Set again because the first search left the code at 0.
    tecla = 116;
    v->CmbSearch_KeyDown(0, tecla);
    EXPECT_TRUE(v->sql.contains(QStringLiteral(" where RazonSocial like 't%' ")));
    EXPECT_TRUE(v->sql.contains(QStringLiteral(" and Codigo like '1%' ")));
    // The first search leaves Tornillos and Tornos, codes 1 and 2; the second keeps only the code
    // that starts with 1.
    EXPECT_EQ(columna(*v, 1), QStringList{QStringLiteral("1")});
    // The initial filter is put back into box 0 after each load.
    EXPECT_EQ(v->CmbSearch[0]->currentText(), QStringLiteral("2"));
    v->CmdNueva_Click();
    EXPECT_EQ(v->ListView1->ListItemsCount(), 5);
    // All rows are back, and the initial filter selects its row again.
    EXPECT_EQ(v->ListView1->SelectedItem()->Text(), QStringLiteral("2"));
}

TEST_F(ListaTest, TypeAheadSelectsTheFirstMatchingRow) {
    auto v = ventana(QStringLiteral("SELECT Codigo, RazonSocial FROM VT_PROVEEDORES ORDER BY Codigo"));
    v->OrdenarPorLwv = false;
    v->cargar();
    // Setting the text is enough to start the search, with no key event. Leading blanks and case
    // do not count, so this finds Tornillos.
    v->CmbSearch[1]->setEditText(QStringLiteral("  TOR"));
    ASSERT_NE(v->ListView1->SelectedItem(), nullptr);
    EXPECT_EQ(v->ListView1->SelectedItem()->Text(), QStringLiteral("1"));
    v->CmbSearch[1]->setEditText(QStringLiteral("torno"));
    EXPECT_EQ(v->ListView1->SelectedItem()->Text(), QStringLiteral("2"));
    v->CmbSearch[1]->setEditText(QStringLiteral("zz")); // no row: the selection stays
    EXPECT_EQ(v->ListView1->SelectedItem()->Text(), QStringLiteral("2"));
    // An emptied box goes back to the first row.
    v->CmbSearch[1]->setEditText(QString());
    EXPECT_EQ(v->ListView1->SelectedItem()->Text(), QStringLiteral("1"));
    // Takes a zero-based column and returns a row counted from 1: 10 is second in 1, 10, 2, 3, 4.
    EXPECT_EQ(v->Busqueda(0, QStringLiteral("10")), 2);

    // Keys typed in the list go to the current search box: letters as capitals, keypad
    // digits as digits.
    v->CmbSearch[1]->setEditText(QString());
    // No box has had the focus in this test, so the current one is still box 0, although the text
    // of box 1 was changed.
    QTest::keyClick(v->ListView1, Qt::Key_A);
    QTest::keyClick(v->ListView1, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(v->CmbSearch[0]->currentText(), QStringLiteral("A1"));
}

TEST_F(ListaTest, SingleChoiceFillsValoresAndValorDevuelto) {
    auto v = ventana(QStringLiteral("SELECT Codigo, RazonSocial, Saldo FROM VT_PROVEEDORES ORDER BY Codigo"));
    v->OrdenarPorLwv = false;
    // Decides which columns are handed back and in what order. A name the query does not have
    // gives an empty string, so the other values keep their positions.
    v->CmpsDevueltos =
        QStringList{QStringLiteral("RazonSocial"), QStringLiteral("NoExiste"), QStringLiteral("Codigo")};
    v->cargar();
    // A value already present must be overwritten by the choice.
    v->ValorDevuelto = QStringLiteral("viejo");
    v->CmbSearch[1]->setEditText(QStringLiteral("aran"));
    v->CmdAceptar_Click();
    EXPECT_EQ(*v->Valores, (QVariantList{QStringLiteral("Arandelas SRL"), QString(), QStringLiteral("10")}));
    EXPECT_EQ(v->ValorDevuelto.toString(), QStringLiteral("10")); // the last added
    EXPECT_EQ(v->result(), QDialog::Accepted);

    auto w = ventana(QStringLiteral("SELECT Codigo, RazonSocial FROM VT_PROVEEDORES ORDER BY Codigo"));
    // Without CmpsDevueltos, this one column supplies the value.
    w->CampoDevuelto = QStringLiteral("RazonSocial");
    w->cargar();
    w->CmdAceptar_Click(); // no row selected: nothing is filled
    EXPECT_TRUE(w->Valores->isEmpty());
    EXPECT_FALSE(w->ValorDevuelto.isValid());
    // The same window can still choose after the empty attempt: the text selects row 3, and
    // Aceptar returns its name.
    w->CmbSearch[0]->setEditText(QStringLiteral("3"));
    w->CmdAceptar_Click();
    EXPECT_EQ(w->ValorDevuelto.toString(), QStringLiteral("Pintura O'Hara"));
}

TEST_F(ListaTest, EnterInTheListChoosesOnce) {
    auto v = ventana(QStringLiteral("SELECT Codigo, RazonSocial FROM VT_PROVEEDORES ORDER BY Codigo"));
    v->CheckBoxes = true;
    v->CampoDevuelto = QStringLiteral("Codigo");
    v->cargar();
    // In the order 1, 10, 2, 3, 4, rows 2 and 4 hold codes 10 and 3.
    v->ListView1->ListItems(2)->setChecked(true);
    v->ListView1->ListItems(4)->setChecked(true);
    v->show();
    v->ListView1->setFocus();
    QTest::keyClick(v->ListView1, Qt::Key_Return);
    // With check boxes the ticked rows are returned, in list order. There are exactly two values,
    // so one key press must not hand them back twice.
    EXPECT_EQ(*v->Valores, (QVariantList{QStringLiteral("10"), QStringLiteral("3")}));
    EXPECT_FALSE(v->isVisible());
}

TEST_F(ListaTest, MarcarInvertsAndValoresDefaultPreChecksWholeValues) {
    auto v = ventana(QStringLiteral("SELECT Codigo, RazonSocial FROM VT_PROVEEDORES ORDER BY Codigo"));
    v->OrdenarPorLwv = false;
    v->CheckBoxes = true;
    v->CampoDevuelto = QStringLiteral("Codigo");
    // The list is split at commas, and blanks and quotes around a value are ignored. Values are
    // compared whole, so 10 does not tick code 1.
    v->ValoresDefault = QStringLiteral("10, '3'");
    v->cargar();
    auto marcadas = [&] {
        QStringList s;
        for (int i = 1; i <= v->ListView1->ListItemsCount(); ++i)
            if (v->ListView1->ListItems(i)->Checked()) s << v->ListView1->ListItems(i)->Text();
        return s;
    };
    EXPECT_EQ(marcadas(), (QStringList{QStringLiteral("10"), QStringLiteral("3")})); // not 1
    // The button turns each tick around instead of ticking everything, so a second click restores
    // the first state.
    v->CmdTodos_Click();
    EXPECT_EQ(marcadas(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}));
    v->CmdTodos_Click();
    EXPECT_EQ(marcadas(), (QStringList{QStringLiteral("10"), QStringLiteral("3")}));

    v->desmarcarFilas();
    EXPECT_TRUE(marcadas().isEmpty());
}

TEST_F(ListaTest, QuantitiesAreTypedAndHandedBack) {
    exec(QStringLiteral("INSERT INTO VT_MA_ARTICULOS VALUES ('A1','Tuerca',0,0),('A2','Bulon',0,0)"));
    // The column called **Cantidad** holds the quantities and starts at 2 in each row.
    auto v = ventana(QStringLiteral(
        "SELECT idarticulo, Descripcion, '2' AS [**Cantidad**] FROM VT_MA_ARTICULOS ORDER BY idarticulo"));
    v->CheckBoxes = true;
    v->UsaCantidades = true;
    v->CampoDevuelto = QStringLiteral("idarticulo");
    v->cargar();
    v->ListView1->setSelectedItem(v->ListView1->ListItems(1));
    // 45 is Insert: 2 + 1 = 3, and a row with a quantity gets ticked.
    int tecla = 45;
    v->ListView1_KeyDown(tecla, 0); // Insert: plus one
    EXPECT_EQ(v->ListView1->ListItems(1)->SubItems(2), QStringLiteral("3,0"));
    EXPECT_TRUE(v->ListView1->ListItems(1)->Checked());
    v->ListView1->setSelectedItem(v->ListView1->ListItems(2));
    // The answer has to be queued before the key, because the dialog takes it as soon as it opens.
    dialogs->answerInput(QStringLiteral("1"));
    tecla = 45;
    v->ListView1_KeyDown(tecla, 1); // Shift+Insert: the dialog
    EXPECT_EQ(v->ListView1->ListItems(2)->SubItems(2), QStringLiteral("1,00"));
    // 46 is Delete: 1 - 1 = 0, which takes the tick off and so keeps A2 out of the result.
    tecla = 46;
    v->ListView1_KeyDown(tecla, 0); // Delete: down to 0 unchecks
    EXPECT_EQ(v->ListView1->ListItems(2)->SubItems(2), QStringLiteral("0,00"));
    EXPECT_FALSE(v->ListView1->ListItems(2)->Checked());
    v->CmdAceptar_Click();
    EXPECT_EQ(*v->Valores, QVariantList{QStringLiteral("A1")});
    // Cantidades runs parallel to Valores, one entry for each ticked row; the text "3,0" comes
    // back as the number 3.
    ASSERT_EQ(v->Cantidades->size(), 1);
    EXPECT_DOUBLE_EQ(v->Cantidades->at(0).toDouble(), 3.0);
}

TEST_F(ListaTest, StockColoursFollowTheReorderPoints) {
    // The last two values decide the colour. 0 and 5 give StkNivel1, 10 and 12 give StkNivel2, 10
    // and 3 give StkNivel3; the pairs 10 and 10, 0 and 0, 0 and -2, and the two nulls all give 0,
    // the value of StkNivel4.
    exec(QStringLiteral("INSERT INTO VT_MA_ARTICULOS VALUES ('1','a',0,5),('2','b',10,12),('3','c',10,3),"
                        "('4','d',10,10),('5','e',0,0),('6','f',0,-2),('7','g',NULL,NULL)"));
    auto v = ventana(QStringLiteral(
        "SELECT idarticulo, Descripcion, PUNTOPEDIDO, Stock FROM VT_MA_ARTICULOS ORDER BY idarticulo"));
    v->OrdenarPorLwv = false;
    v->MuestraStock = QStringLiteral("si");
    v->StkNivel1 = 255;
    // A level may come as text as well as a number, and the "si" above works in either case.
    v->StkNivel2 = QStringLiteral("65280");
    v->StkNivel3 = 16711680;
    v->StkNivel4 = 0;
    v->cargar();
    ASSERT_EQ(v->ListView1->ListItemsCount(), 7);
    // These colour numbers keep red in the lowest byte: 255 is red, 65280 green and 16711680 blue.
    const std::vector<long> esperados = {255, 65280, 16711680, 0, 0, 0, 0};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const widgets::ListItem* fila = v->ListView1->ListItems(i + 1);
        EXPECT_TRUE(fila->Bold());
        EXPECT_EQ(fila->ForeColor(), widgets::vbColor(esperados[size_t(i)]));
    }
    EXPECT_TRUE(dialogs->calls().empty()); // empty values read as 0, no question

    auto sinStock = ventana(QStringLiteral("SELECT idarticulo, Descripcion FROM VT_MA_ARTICULOS"));
    sinStock->MuestraStock = QStringLiteral("SI");
    sinStock->StkNivel1 = 255;
    sinStock->cargar();
    // The query has neither PUNTOPEDIDO nor Stock, so the setting alone changes no row.
    EXPECT_FALSE(sinStock->ListView1->ListItems(1)->Bold());
}

TEST_F(ListaTest, F12ReportsTheSelectedArticleAsMissing) {
    exec(QStringLiteral("INSERT INTO VT_MA_ARTICULOS VALUES ('0042','Llave O''Brien',0,0)"));
    auto v = ventana(QStringLiteral("SELECT idarticulo, Descripcion FROM VT_MA_ARTICULOS"));
    v->cargar();
    v->show();
    QTest::keyClick(v->CmbSearch[0]->lineEdit(), Qt::Key_F12); // no row selected: nothing
    EXPECT_TRUE(dialogs->calls().empty());
    v->ListView1->setSelectedItem(v->ListView1->ListItems(1));
    // Queued before the key press, since the question takes its answer when it appears.
    dialogs->answer(platform::mb::No);
    QTest::keyClick(v->ListView1, Qt::Key_F12);
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text,
              QStringLiteral("Desea informar el articulo 0042 Llave O'Brien\r\ncomo un faltante de stock?"));
    EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("Atención!"));
    // Answering No must leave the table without a row.
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM V_MV_FALTANTES")), QStringLiteral("0"));
    dialogs->answer(platform::mb::Yes);
    QTest::keyClick(v->ListView1, Qt::Key_F12);
    EXPECT_EQ(uno(QStringLiteral("SELECT Descripcion FROM V_MV_FALTANTES")), QStringLiteral("Llave O'Brien"));
    // The code is stored without its leading zeros and padded on the left to 25 characters: 0042
    // becomes 23 blanks and 42.
    EXPECT_EQ(uno(QStringLiteral("SELECT IdArticulo FROM V_MV_FALTANTES")),
              QStringLiteral("42").rightJustified(25));

    auto otra = ventana(QStringLiteral("SELECT Codigo FROM VT_PROVEEDORES"));
    otra->cargar();
    otra->show();
    otra->ListView1->setSelectedItem(otra->ListView1->ListItems(1));
    QTest::keyClick(otra->ListView1, Qt::Key_F12); // not an article list
    // Still the two questions from the article list, so this key press asked nothing.
    EXPECT_EQ(dialogs->calls().size(), 2u);
}

TEST_F(ListaTest, NuevoStartsTheTablesMaintenanceProgram) {
    // cargar runs the query, so the table has to exist even though it stays empty.
    exec(QStringLiteral("CREATE TABLE V_TA_RUBROS (Codigo VARCHAR(4))"));
    // Keeps the launch requests in a list instead of starting programs. The launcher it replaces
    // is put back at the end for the tests that follow.
    auto lanzador = std::make_shared<platform::RecordingLauncher>();
    auto anterior = platform::Launcher::install(lanzador);
    const auto& p = lookup::ui::programasMantenimiento();
    struct Caso {
        QString sql, programa, parametro;
    };
    // The table in the query decides both the program and its parameter: 0 for suppliers, none for
    // articles, and the table's own name for the general table program.
    const std::vector<Caso> casos = {
        {QStringLiteral("SELECT Codigo FROM VT_PROVEEDORES"), p.clientesProveedores, QStringLiteral("0")},
        {QStringLiteral("SELECT idarticulo FROM vt_ma_articulos"), p.articulos, QString()},
        {QStringLiteral("SELECT Codigo FROM V_TA_RUBROS"), p.tablas, QStringLiteral("V_TA_RUBROS")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql.toStdString());
        // Emptied for each case, so that the single request checked below belongs to it.
        lanzador->requests.clear();
        auto v = ventana(QString());
        v->sql = c.sql;
        v->cargar();
        v->CmdNuevo_Click();
        ASSERT_EQ(lanzador->requests.size(), 1u);
        const platform::LaunchRequest& r = lanzador->requests[0];
        EXPECT_TRUE(r.target.endsWith(c.programa));
        const QString parametros = r.arguments.join(u' ');
        // The closing semicolon makes this an exact match: an empty parameter has to be followed
        // by it at once.
        EXPECT_TRUE(parametros.contains(QStringLiteral("@ParametroAdicional=") + c.parametro + u';'));
        // The arguments handed to the other program must not carry a password entry.
        EXPECT_FALSE(parametros.contains(QStringLiteral("assword"), Qt::CaseInsensitive));
        dialogs->clear();
    }
    platform::Launcher::install(anterior);
}

TEST_F(ListaTest, CancelAndTheRequestRoundTrip) {
    auto v = ventana(QStringLiteral("SELECT Codigo FROM VT_PROVEEDORES"));
    v->cargar();
    v->show();
    QTest::keyClick(v->CmbSearch[0]->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(v->ValorDevuelto.toString(), QString());
    // Cancelling removes the Valores list, which is how a caller tells it from an accepted but
    // empty choice. Cantidades stays.
    EXPECT_FALSE(v->Valores.has_value());
    EXPECT_TRUE(v->Cantidades.has_value());

    // The request drives the real window modally.
    lookup::ui::registrarVentanas();
    Lib_ClsCons3& c = gConsultas();
    c.CampoDevuelto = QStringLiteral("RazonSocial");
    // Armed before the call because ConsultaSearch shows the window modally and returns only after
    // it has closed.
    cuandoAparezca<Lib_FrmCons3>([](Lib_FrmCons3* w) {
        w->CmbSearch[0]->setEditText(QStringLiteral("2"));
        w->CmdAceptar_Click();
    });
    c.ConsultaSearch(QStringLiteral("SELECT Codigo, RazonSocial FROM VT_PROVEEDORES ORDER BY Codigo"));
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("Tornos del 8"));

    // The option menus use the same window without a query.
    cuandoAparezca<Lib_FrmCons3>([](Lib_FrmCons3* w) {
        w->ListView1->setSelectedItem(w->ListView1->ListItems(2));
        w->CmdAceptar_Click();
    });
    EXPECT_EQ(c.MenuOpciones(QStringLiteral("Elija"), {QStringLiteral("Uno"), QStringLiteral("Dos")}),
              QStringLiteral("Dos"));
    // Removes the real windows again, so that later tests do not open them through the request.
    lookup::setFabricaVentanaLista({});
    lookup::setFabricaVentanaArbol({});
}

TEST_F(ListaTest, DateHeaderReloadsInDateOrderAndKeepsTheQuery) {
    exec(QStringLiteral("CREATE TABLE MOV (Numero VARCHAR(4), Fecha VARCHAR(10))"));
    // The dates are stored as text and out of order: B is January, C February and A March.
    exec(QStringLiteral("INSERT INTO MOV VALUES ('A','2024-03-01'),('B','2024-01-01'),('C','2024-02-01')"));
    const QString consulta = QStringLiteral("SELECT Numero, Fecha FROM MOV");
    auto v = ventana(consulta);
    v->cargar();
    const QString antes = v->sql;
    v->ListView1_ColumnClick(1);
    EXPECT_EQ(columna(*v, 1), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
    EXPECT_EQ(v->sql, antes); // back as it was before the click
    // Switched off by the click, because the order now comes from the engine and a sort by the
    // list would undo it.
    EXPECT_FALSE(v->OrdenarPorLwv);
}

// A list the engine sorted keeps that order when its header sorts it again by the same column:
// the list and the engine share one order of text (punctuation by its code, accents and ñ in
// their place, case left out).
TEST_F(ListaTest, HeaderSortKeepsTheEnginesOrder) {
    exec(QStringLiteral("CREATE TABLE NOM (Nombre VARCHAR(20))"));
    exec(QStringLiteral("INSERT INTO NOM VALUES ('A_B'),('Zorro'),('a2'),('Ñandú'),('A-B'),('Nube'),"
                        "('Álvarez'),('abeja'),('a b'),('a.b'),('Alvarez'),('a~b'),('a[b')"));
    auto v = ventana(QStringLiteral("SELECT Nombre FROM NOM ORDER BY Nombre"));
    v->cargar();
    const QStringList motor = columna(*v, 1);
    // Stops here if rows are missing, since comparing two short lists would prove little.
    ASSERT_EQ(motor.size(), 13);
    // Hyphen is code 45, the digit 2 is 50 and underscore is 95, so A-B, a2 and A_B must come in
    // that order.
    EXPECT_LT(motor.indexOf(QStringLiteral("A-B")), motor.indexOf(QStringLiteral("a2")));
    EXPECT_LT(motor.indexOf(QStringLiteral("a2")), motor.indexOf(QStringLiteral("A_B")));
    // The list is already ascending, so the first click turns it round and the second brings it
    // back. No two names are equal, so any difference between the list's order and the engine's
    // would show in one of the two comparisons.
    v->ListView1_ColumnClick(0);
    QStringList alReves = motor;
    std::reverse(alReves.begin(), alReves.end());
    EXPECT_EQ(columna(*v, 1), alReves);
    v->ListView1_ColumnClick(0);
    EXPECT_EQ(columna(*v, 1), motor);
}

// The window opened by the request takes the keys from the start, never on a button: typed words,
// a blank among them, select a row and Enter chooses it; the arrows move from the selected row.
TEST_F(ListaTest, TheKeysGoToTheListFromTheStart) {
    lookup::ui::registrarVentanas();
    Lib_ClsCons3& c = gConsultas();
    const struct {
        const char* caso;
        std::function<void()> teclas;
        // Code expected back. RazonSocial is the first column of this query, so "tornos d" typed
        // into box 0 finds Tornos del 8, code 2.
        const char* elegido;
    } casos[] = {
        {"typed", [] { QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("tornos d")); }, "2"},
        {"arrows",
         [] {
             // 1, 10, 2, 3: from the first row.
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
         },
         "3"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        c.CampoDevuelto = QStringLiteral("Codigo");
        cuandoAparezca<Lib_FrmCons3>([&](Lib_FrmCons3* w) {
            // Until the window is active there may be no focus widget to receive the keys.
            if (QTest::qWaitForWindowActive(w)) {
                EXPECT_EQ(QApplication::focusWidget(), w->ListView1);
                // A lost focus has already been recorded as a failure above; setting it gives the
                // key presses below a widget to go to.
                if (!QApplication::focusWidget()) w->ListView1->setFocus(); // pressed a button away
                caso.teclas();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            // If the keys did not close the window, this must, or the modal ConsultaSearch would
            // never return.
            if (w->isVisible()) w->cmdCancelar_Click();
        });
        c.ConsultaSearch(QStringLiteral("SELECT RazonSocial, Codigo FROM VT_PROVEEDORES ORDER BY Codigo"));
        EXPECT_EQ(c.ValorDevuelto.toString(), QLatin1String(caso.elegido));
    }
    lookup::setFabricaVentanaLista({});
    lookup::setFabricaVentanaArbol({});
}

} // namespace
