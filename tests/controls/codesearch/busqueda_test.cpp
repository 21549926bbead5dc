// Placement, the search as the clerk types, the hand-back and the switches, on SQLite.
#include "codesearch_fixture.h"

#include "widgets/vb.h"

#include <QTest>

// Walks one search from the first keystroke to the hand-back: the field's key-up opens the
// control, typing in its box queries, and Return in the list returns a code through the host's
// slot in the fixture.
TEST_F(CodeSearchTest, EscribirEnProveedoresMuestraLineasYEnterDevuelveElCodigo) {
    keyUp(Qt::Key_A, QStringLiteral("a"));
    ASSERT_FALSE(m_control->isHidden());
    // Over the field inside its frame, 20 twips above it.
    EXPECT_EQ(m_control->pos(), QPoint(40 + 20, 30 + 50 - widgets::twipsToPixels(20, m_campo)));
    // The field is only 150 pixels wide, so the control takes its least width of 3900 twips, which
    // is 260 pixels at 96 DPI.
    EXPECT_EQ(m_control->width(), widgets::twipsToPixels(3900, m_campo));
    EXPECT_EQ(m_campo->text(), QStringLiteral("a"));

    // The box already holds the "a" that opened it; without the clear the keys would add up to
    // "aab cd".
    m_control->TxtBusqueda->clear();
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral("ab cd"));
    // Each blank in the typed text becomes a % wildcard, so "ab cd" finds an "ab" with a "cd"
    // anywhere after it, in the description or in the code.
    EXPECT_EQ(
        m_control->ultimaConsulta(),
        QStringLiteral("select top 100 Razon_Social,Codigo from VT_PROVEEDORES where (Razon_Social like "
                       "'%ab%cd%' or Codigo like '%ab%cd%' )  and Dada_De_Baja = 0 order by Razon_Social"));
    const QString blancos(50, QLatin1Char(' '));
    // A row is the description, fifty blanks and the code. P0002 comes first because the blank
    // after "AB" sorts before the "E" of "ABERTURAS"; P0003 also matches the words, but its
    // Dada_De_Baja is 1.
    EXPECT_EQ(lineas(),
              (QStringList{QStringLiteral("AB DISTRIBUIDORA CD") + blancos + QStringLiteral("P0002"),
                           QStringLiteral("ABERTURAS CDR S.A.") + blancos + QStringLiteral("P0001")}));
    EXPECT_EQ(m_control->TextoIngresado, QStringLiteral("ab cd"));

    // Enter in the box hands back the typed text, not a line.
    QTest::keyClick(m_control->TxtBusqueda, Qt::Key_Down);
    // Down in the box lands on row 0, so the next Down, sent to the list, reaches row 1, which is
    // P0001.
    EXPECT_EQ(m_control->LstBusqueda->currentRow(), 0);
    QTest::keyClick(m_control->LstBusqueda, Qt::Key_Down);
    QTest::keyClick(m_control->LstBusqueda, Qt::Key_Return);
    EXPECT_EQ(m_control->codigo, QStringLiteral("P0001"));
    EXPECT_EQ(m_campo->text(), QStringLiteral("P0001"));
    // The count goes up once for each CodigoSeleccionado, so 1 shows that a single choice is not
    // signalled twice.
    EXPECT_EQ(m_enters, 1);
    EXPECT_TRUE(m_control->isHidden());
}

// Compares the two sources of a returned code: the box gives its own text even when a row matches
// it, while the list gives the code of its row.
TEST_F(CodeSearchTest, EnterEnLaCajaDevuelveLoEscritoYLaListaGuardaCodigosLargos) {
    keyUp(Qt::Key_O, QStringLiteral("otro"));
    // "otro" finds OTRO PROVEEDOR because LIKE in SQLite ignores the case of ASCII letters. A
    // matching row is on offer, and Enter in the box still returns "otro" and not P0004.
    ASSERT_EQ(m_control->LstBusqueda->count(), 1);
    QTest::keyClick(m_control->TxtBusqueda, Qt::Key_Return);
    EXPECT_EQ(m_control->codigo, QStringLiteral("otro"));

    // A code longer than 15 characters comes back whole.
    m_campo->setProperty("Tag", QStringLiteral("V_MA_MANTENIMIENTOS"));
    keyUp(Qt::Key_C, QStringLiteral("codigo"));
    ASSERT_EQ(m_control->LstBusqueda->count(), 1);
    m_control->LstBusqueda->setCurrentRow(0);
    // The signal is emitted by hand, so the test depends on neither row geometry nor double-click
    // timing.
    emit m_control->LstBusqueda->itemDoubleClicked(m_control->LstBusqueda->item(0));
    EXPECT_EQ(m_control->codigo, QStringLiteral("MANT-00000000000000000001"));
}

// The apostrophe has to be doubled inside the SQL literal, as '%o''hara%'. Undoubled it would end
// the literal early, and the query would fail instead of finding O'HARA HNOS.
TEST_F(CodeSearchTest, ComillaEscritaBuscaComoTexto) {
    keyUp(Qt::Key_O, QStringLiteral("o'hara"));
    ASSERT_EQ(m_control->LstBusqueda->count(), 1);
    EXPECT_TRUE(m_control->LstBusqueda->item(0)->text().endsWith(QStringLiteral("P0005")));
}

TEST_F(CodeSearchTest, EtiquetasExcluidasYTeclasQueNoAbren) {
    // Excluded tags are matched without regard to case. Blanks are forgiven on both sides of
    // "zona" and after "ta_codigospostales", but not before REC, as the end of this test shows.
    for (const char* tag : {"ZONA", "  zona ", "REC", "ta_codigospostales "}) {
        m_campo->setProperty("Tag", QString::fromUtf8(tag));
        keyUp(Qt::Key_A, QStringLiteral("a"));
        EXPECT_TRUE(m_control->isHidden()) << tag;
        // The field's Tag must keep its exact spelling and blanks, since a refused search may not
        // rewrite what the host stored there.
        EXPECT_EQ(m_campo->property("Tag").toString(), QString::fromUtf8(tag));
    }
    m_campo->setProperty("Tag", QStringLiteral("VT_PROVEEDORES"));
    // Key codes in the numbering where 116 is F5: Tab, Enter and the four arrows. They move around
    // the form, so they must not open a search even on a searchable field.
    for (int tecla : {9, 13, 37, 38, 39, 40}) {
        keyUp(tecla, QStringLiteral("a"));
        EXPECT_TRUE(m_control->isHidden()) << tecla;
    }
    // A blank before REC is another name: it reaches the catalogue.
    m_campo->setProperty("Tag", QStringLiteral(" REC"));
    keyUp(Qt::Key_A, QStringLiteral("a"));
    // The name asked for is copied to the box's Tag on the way through the catalogue, so finding "
    // REC" there, blank included, proves that it was not stopped as excluded.
    EXPECT_EQ(m_control->TxtBusqueda->property("Tag").toString(), QStringLiteral(" REC"));
}

// The alias is replaced only inside the control: the search runs on V_TA_Cpte, while the field
// gets back Vt_TA_Cpte with its original capitals.
TEST_F(CodeSearchTest, VtTaCpteSeBuscaComoVTaCpteYLaEtiquetaVuelve) {
    m_campo->setProperty("Tag", QStringLiteral("Vt_TA_Cpte"));
    keyUp(Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(m_control->Tabla(), QStringLiteral("V_TA_Cpte"));
    EXPECT_EQ(m_campo->property("Tag").toString(), QStringLiteral("Vt_TA_Cpte"));
}

TEST_F(CodeSearchTest, F5ReubicaYOtraTeclaSoloBusca) {
    keyUp(Qt::Key_A, QStringLiteral("ab"));
    // Moved away by hand so that a later placement can be told from none: a key that only searches
    // leaves it at (0, 0).
    m_control->move(0, 0);
    keyUp(Qt::Key_B, QStringLiteral("otro"));
    EXPECT_EQ(m_control->pos(), QPoint(0, 0));
    // The one row for "otro" shows that the search ran although the control did not move.
    EXPECT_EQ(lineas().size(), 1);
    // 116 is passed as a plain number because keyUp narrows its key to 16 bits, which would turn
    // Qt::Key_F5 (0x01000034) into 0x34.
    keyUp(116, QStringLiteral("ab"));
    EXPECT_NE(m_control->pos(), QPoint(0, 0));
    // A wide field gives its width to the control.
    m_control->hide();
    m_campo->resize(widgets::twipsToPixels(5000, m_campo), 20);
    // The control was hidden first because a visible one is not placed again by an ordinary key,
    // and its width would have stayed as it was. 5000 twips is above the 3900 minimum, so the
    // field's width wins.
    keyUp(Qt::Key_A, QStringLiteral("ab"));
    EXPECT_EQ(m_control->width(), m_campo->width());
}

// Esc discards what was typed in the box but still signals: the field's earlier code goes through
// the same hand-back as a choice, so the host runs its Enter once here too.
TEST_F(CodeSearchTest, EscDevuelveElCodigoQueTeniaElCampo) {
    keyUp(Qt::Key_A, QStringLiteral("P0004"));
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral("xyz"));
    QTest::keyClick(m_control->TxtBusqueda, Qt::Key_Escape);
    EXPECT_EQ(m_control->codigo, QStringLiteral("P0004"));
    EXPECT_EQ(m_campo->text(), QStringLiteral("P0004"));
    EXPECT_EQ(m_enters, 1);
}

TEST_F(CodeSearchTest, ClickEnLineaPoneLaDescripcionSinBuscarDeNuevo) {
    keyUp(Qt::Key_A, QStringLiteral("ab"));
    ASSERT_EQ(m_control->LstBusqueda->count(), 3 - 1); // the removed supplier is filtered out
    // Row 1 is ABERTURAS CDR S.A., the second of the two rows in order of description.
    emit m_control->LstBusqueda->itemClicked(m_control->LstBusqueda->item(1));
    EXPECT_EQ(m_control->TxtBusqueda->text(), QStringLiteral("ABERTURAS CDR S.A."));
    // Had the new text in the box started a search, only the ABERTURAS row would be left; two rows
    // show that the list was not refilled.
    EXPECT_EQ(m_control->LstBusqueda->count(), 2);
}

// The general switch is read from TA_CONFIGURACION when a search is asked for. The value is
// lower-case "si" here and "SI" in the next test, and both switch the search off.
TEST_F(CodeSearchTest, DeshabilitaBusquedaCodigoApagaLasBusquedas) {
    {
        // The block ends the test's own connection before the control opens the same file.
        db::Connection c = abre();
        c.Execute(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, VALORAUX) VALUES "
                                 "('DeshabilitaBusquedaCodigo', 'DATOS', 'si', '')"));
    }
    keyUp(Qt::Key_A, QStringLiteral("ab"));
    EXPECT_TRUE(m_control->DeshabilitarBCTodos);
    EXPECT_TRUE(m_control->isHidden());
    // The two switches have separate keys, so turning everything off leaves the articles flag
    // false. Code that asks about articles has to look at both.
    EXPECT_FALSE(m_control->DeshabilitarBCArticulos);
    // A missing key gives one blank and not an empty string, so a caller must trim before it tests
    // for empty.
    EXPECT_EQ(m_control->sp_Cfg(QStringLiteral("NoExiste")), QStringLiteral(" "));
}

TEST_F(CodeSearchTest, ArticulosDeshabilitados) {
    {
        db::Connection c = abre();
        c.Execute(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, VALORAUX) VALUES "
                                 "('DeshabilitaBusquedaCodigoArt', 'DATOS', 'SI', '')"));
    }
    // There is no keyUp in this test, so the connection text is set by hand; BusquedaDisponible
    // needs it to read the switch.
    m_control->setGConnString(connText());
    EXPECT_FALSE(m_control->BusquedaDisponible(QStringLiteral("V_MA_ARTICULOS")));
    EXPECT_TRUE(m_control->BusquedaDisponible(QStringLiteral("VT_PROVEEDORES")));
}

// The vendor comes from the user's row in TA_USUARIOS: "vende" carries '   1', and that value is
// added to the supplier filter.
TEST_F(CodeSearchTest, RestriccionDeVendedorConUsuario) {
    m_control->Usuario = QStringLiteral("vende");
    keyUp(Qt::Key_A, QStringLiteral("ab"));
    EXPECT_EQ(m_control->catalogo().FiltroAdicional,
              QStringLiteral("and Dada_De_Baja = 0 and IDVENDEDOR = '   1'"));
    // "ab" matches P0001 and P0002, but P0002 belongs to vendor '   2' and drops out.
    ASSERT_EQ(lineas().size(), 1);
    EXPECT_TRUE(lineas().first().endsWith(QStringLiteral("P0001")));

    // A user without a vendor sees every supplier.
    m_control->hide();
    m_control->Usuario = QStringLiteral("admin");
    keyUp(Qt::Key_A, QStringLiteral("ab"));
    // The filter is built afresh for each search, so the vendor clause of the earlier user does
    // not linger.
    EXPECT_EQ(m_control->catalogo().FiltroAdicional, QStringLiteral("and Dada_De_Baja = 0"));
    EXPECT_EQ(lineas().size(), 2);
}

TEST_F(CodeSearchTest, ConexionFallidaSeReintentaEnLaBusquedaSiguiente) {
    // The folder named here does not exist, so SQLite can neither open nor create the file.
    const QString malo = QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =") + m_path +
                         QStringLiteral(".no/existe.db;Pwd=secreta;");
    // The answer has to be queued before the call that fails, because the dialog takes it as soon
    // as it is raised.
    m_dialogs->answer(platform::mb::Ignore);
    m_control->setGConnString(malo);
    m_control->BusquedaDisponible(QStringLiteral("VT_PROVEEDORES"));
    EXPECT_FALSE(m_control->ConexionAbierta());
    // One call means that Ignore ends the attempt without a second try or a second dialog.
    ASSERT_EQ(m_dialogs->calls().size(), 1u);
    EXPECT_TRUE(m_dialogs->calls()[0].title.endsWith(QStringLiteral(" Aviso al operador!!! ")));
    EXPECT_TRUE(m_dialogs->calls()[0].text.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (")));
    // The connection text carries a password, and the error shown to the clerk must not repeat it.
    EXPECT_FALSE(m_dialogs->calls()[0].text.contains(QStringLiteral("secreta")));

    // The text is mended; the next search opens and finds.
    m_control->setGConnString(connText());
    m_control->Buscar = QStringLiteral("ab");
    EXPECT_TRUE(m_control->BusquedaDisponible(QStringLiteral("VT_PROVEEDORES")));
    m_control->Buscar = QStringLiteral("ab");
    m_control->Busqueda();
    EXPECT_TRUE(m_control->ConexionAbierta());
    EXPECT_EQ(lineas().size(), 2);
}

// Without a database in the text the control asks first; Abort leaves the connection closed and is
// not followed by another question.
TEST_F(CodeSearchTest, TextoDeConexionSinBaseDePreguntaYAbortarNoAbre) {
    m_dialogs->answer(platform::mb::Abort);
    m_control->setGConnString(QStringLiteral("Server=SQLITE;"));
    m_control->AbrirConexion();
    EXPECT_FALSE(m_control->ConexionAbierta());
    EXPECT_EQ(m_dialogs->calls().size(), 1u);
}

TEST_F(CodeSearchTest, ConfirmarYRetrocesoDesdeLaLista) {
    keyUp(Qt::Key_A, QStringLiteral("abe"));
    // "abe" fits only ABERTURAS; one letter fewer also lets in AB DISTRIBUIDORA, which makes the
    // new search visible in the row count.
    ASSERT_EQ(lineas().size(), 1);
    // Backspace released in the list shortens the typed text and searches again.
    QTest::keyRelease(m_control->LstBusqueda, Qt::Key_Backspace);
    EXPECT_EQ(m_control->TxtBusqueda->text(), QStringLiteral("ab"));
    EXPECT_EQ(lineas().size(), 2);
    m_control->LstBusqueda->setCurrentRow(0);
    QTest::mouseClick(m_control->IMGOK, Qt::LeftButton);
    EXPECT_EQ(m_control->codigo, QStringLiteral("P0002"));
    // Without a chosen line the confirm image acts as Enter in the box.
    keyUp(Qt::Key_A, QStringLiteral("abe"));
    m_control->LstBusqueda->setCurrentRow(-1);
    QTest::mouseClick(m_control->IMGOK, Qt::LeftButton);
    EXPECT_EQ(m_control->codigo, QStringLiteral("abe"));
    // One hand-back for each click on the confirm image; the Backspace search added none.
    EXPECT_EQ(m_enters, 2);
}

TEST_F(CodeSearchTest, ListaDePreciosFiltraLosArticulos) {
    {
        // Three articles separate the two conditions: A1 is on list 3 and active, A2 is priced
        // only on list 1, and A3 is on list 3 but suspended. Only A1 passes both.
        db::Connection c = abre();
        c.Execute(QStringLiteral(
            "INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION) VALUES ('A1', 'TORNILLO 3MM')"));
        c.Execute(QStringLiteral(
            "INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION) VALUES ('A2', 'TORNILLO 5MM')"));
        c.Execute(QStringLiteral("INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, SUSPENDIDO) VALUES "
                                 "('A3', 'TORNILLO 8MM', 1)"));
        c.Execute(
            QStringLiteral("INSERT INTO V_MA_Precios (IdArticulo, IdLista, PRECIO) VALUES ('A1', 3, 10)"));
        c.Execute(
            QStringLiteral("INSERT INTO V_MA_Precios (IdArticulo, IdLista, PRECIO) VALUES ('A3', 3, 10)"));
        c.Execute(
            QStringLiteral("INSERT INTO V_MA_Precios (IdArticulo, IdLista, PRECIO) VALUES ('A2', 1, 10)"));
    }
    m_control->idLista = QStringLiteral("3");
    m_campo->setProperty("Tag", QStringLiteral("V_MA_ARTICULOS"));
    keyUp(Qt::Key_T, QStringLiteral("tor"));
    // The list number is padded on the left to four characters before it enters the join, so "3"
    // is compared as '   3'.
    EXPECT_TRUE(m_control->ultimaConsulta().contains(QStringLiteral("idlista = '   3'")));
    ASSERT_EQ(lineas().size(), 1);
    EXPECT_TRUE(lineas().first().endsWith(QStringLiteral("A1")));

    // Other tables keep their own query.
    m_control->hide();
    m_campo->setProperty("Tag", QStringLiteral("VT_PROVEEDORES"));
    keyUp(Qt::Key_A, QStringLiteral("ab"));
    // idLista is still "3" here, yet suppliers are searched without the price join.
    EXPECT_EQ(lineas().size(), 2);
}

TEST_F(CodeSearchTest, PerderElFocoAvisaAlHuesped) {
    m_form->activateWindow();
    // Qt gives keyboard focus only within an active window, so the hasFocus check and the count
    // below would mean nothing before this wait succeeds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    int avisos = 0;
    QObject::connect(m_control, &BusquedaCodigo::PerdioFoco, m_form.get(), [&] { ++avisos; });
    keyUp(Qt::Key_A, QStringLiteral("ab"));
    ASSERT_TRUE(m_control->TxtBusqueda->hasFocus());
    m_control->LstBusqueda->setFocus(); // inside the control: nothing
    EXPECT_EQ(avisos, 0);
    m_campo->setFocus();
    // Focus passing from the box to the list stays inside the control and is not reported; leaving
    // for the field is reported once.
    EXPECT_EQ(avisos, 1);
}
