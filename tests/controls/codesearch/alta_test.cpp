// Quick add: permission, next code, duplicates, reasons with their accounting rows.
#include "codesearch_fixture.h"

#include "db/engine/recordset.h"

#include <QLabel>
#include <QTest>
#include <sqlite3.h>

namespace {

// Opening of the message shown when an add fails; the table name and the SQL follow it on the next
// line.
const QString kAviso =
    QStringLiteral("ERROR EN EL ALTA DIRECTA, UTILICE LA OPCION DEL MENÚ CORRESPONDIENTE.");

} // namespace

class AltaTest : public CodeSearchTest {
protected:
    // Tag and Usuario are set before the key event so that the control works with the new table
    // and user when it handles the key. The box is cleared last, so a test that calls this twice
    // types its second text into an empty box.
    void prepara(const QString& tabla, const QString& usuario = QStringLiteral("admin")) {
        m_campo->setProperty("Tag", tabla);
        m_control->Usuario = usuario;
        keyUp(Qt::Key_A, QString());
        m_control->TxtBusqueda->clear();
    }
    void clickMas() { QTest::mouseClick(m_control->imgMas, Qt::LeftButton); }
    // Opens its own connection, so it counts what is stored in the database and not what the
    // control displays. It reads the first column without checking for a row, so pass a query that
    // is sure to return one, such as COUNT(*).
    int cuenta(const QString& sql) {
        db::Connection c = abre();
        return c.Execute(sql).Fields(0).toInt();
    }
};

TEST_F(AltaTest, SoloUnUsuarioConLaTareaPuedeAgregar) {
    // The button's visibility is settled during prepara. It stays hidden for an empty user and for
    // one lacking the task, and "admin" sees it for banks but not for VT_PROVEEDORES, so the table
    // counts as well as the user.
    prepara(QStringLiteral("V_TA_Bancos"), QString());
    EXPECT_TRUE(m_control->imgMas->isHidden());
    prepara(QStringLiteral("V_TA_Bancos"), QStringLiteral("vende"));
    EXPECT_TRUE(m_control->imgMas->isHidden());
    prepara(QStringLiteral("V_TA_Bancos"));
    EXPECT_FALSE(m_control->imgMas->isHidden());
    prepara(QStringLiteral("VT_PROVEEDORES"));
    EXPECT_TRUE(m_control->imgMas->isHidden());
}

TEST_F(AltaTest, NuevoBancoTomaElSiguienteCodigoYLoDevuelve) {
    prepara(QStringLiteral("V_TA_Bancos"));
    // The text holds both an apostrophe, which must survive the trip through SQL, and a comma,
    // which is dropped before storing: "Banco D'Angelo, Sur" becomes "Banco D'Angelo Sur".
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral("Banco D'Angelo, Sur"));
    clickMas();
    // The table starts with four rows, yet the next code is 13, so it does not come from the row
    // count. The caller gets the code without blanks, while the key is stored padded to four
    // characters as "  13".
    EXPECT_EQ(m_control->codigo, QStringLiteral("13"));
    EXPECT_EQ(m_campo->text(), QStringLiteral("13"));
    EXPECT_EQ(m_enters, 1);
    db::Connection c = abre();
    db::Recordset rs =
        c.Execute(QStringLiteral("SELECT IDBanco, DESCRIPCION FROM V_TA_Bancos WHERE IDBanco = '  13'"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(1).toString().trimmed(), QStringLiteral("Banco D'Angelo Sur"));
    EXPECT_TRUE(m_dialogs->calls().empty());
}

TEST_F(AltaTest, DescripcionExistenteAvisaYNoGraba) {
    prepara(QStringLiteral("V_TA_Bancos"));
    // Blanks at the ends and letter case are ignored in the comparison. After the warning the box
    // keeps the text exactly as typed, so the user can correct it.
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral(" banco galicia "));
    clickMas();
    ASSERT_EQ(m_dialogs->calls().size(), 1u);
    EXPECT_EQ(m_dialogs->calls()[0].text,
              QStringLiteral("El detalle ingresado ya existe, seleccionelo de la lista"));
    EXPECT_EQ(m_enters, 0);
    EXPECT_EQ(m_control->TxtBusqueda->text(), QStringLiteral(" banco galicia "));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_TA_Bancos")), 4);
}

TEST_F(AltaTest, DescripcionConComillaSeDetectaComoDuplicada) {
    prepara(QStringLiteral("V_TA_Bancos"));
    // The first add brings the table from 4 rows to 5. The second text differs just in case and
    // outer blanks, so it must be caught by the duplicate check despite its apostrophe, leaving
    // m_enters at 1 and the rows at 5.
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral("Banco D'Angelo"));
    clickMas();
    ASSERT_EQ(m_enters, 1);
    ASSERT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_TA_Bancos")), 5);
    prepara(QStringLiteral("V_TA_Bancos"));
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral(" banco d'angelo "));
    clickMas();
    ASSERT_EQ(m_dialogs->calls().size(), 1u);
    EXPECT_EQ(m_dialogs->calls()[0].text,
              QStringLiteral("El detalle ingresado ya existe, seleccionelo de la lista"));
    EXPECT_EQ(m_enters, 1);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_TA_Bancos")), 5);
}

TEST_F(AltaTest, CodigosMasAllaDe999) {
    {
        db::Connection c = abre();
        // "999" takes one blank to fill the four-character key, and "1000" takes none. The
        // enclosing block destroys this connection before the control does its own work.
        c.Execute(
            QStringLiteral("INSERT INTO V_TA_Bancos (IDBanco, DESCRIPCION) VALUES (' 999', 'BANCO 999')"));
    }
    prepara(QStringLiteral("V_TA_Bancos"));
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral("BANCO MIL"));
    clickMas();
    EXPECT_EQ(m_control->codigo, QStringLiteral("1000"));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_TA_Bancos WHERE IDBanco = '1000'")), 1);

    // The next one counts "1000" too, though it starts with neither a blank nor a 9.
    prepara(QStringLiteral("V_TA_Bancos"));
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral("BANCO MIL UNO"));
    clickMas();
    // Had the search for the highest code passed over "1000", the result would be 999 + 1 = 1000
    // again; the count below makes sure that key exists once.
    EXPECT_EQ(m_control->codigo, QStringLiteral("1001"));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_TA_Bancos WHERE IDBanco = '1000'")), 1);
}

TEST_F(AltaTest, EnterConListaVaciaPreguntaAntesDeAgregar) {
    prepara(QStringLiteral("V_TA_Bancos"));
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral("ZZZZZ"));
    // The question is asked when Enter finds the list empty, so the test first makes sure that
    // nothing matches.
    ASSERT_EQ(m_control->LstBusqueda->count(), 0);
    // The answer has to be queued before Enter, because the dialog opens while the key is being
    // handled. After No, the typed text itself is handed back as the code and no row is added.
    m_dialogs->answer(platform::mb::No);
    QTest::keyClick(m_control->TxtBusqueda, Qt::Key_Return);
    ASSERT_EQ(m_dialogs->calls().size(), 1u);
    EXPECT_EQ(m_dialogs->calls()[0].text, QStringLiteral("Bancos\r\nDesea dar de alta un registro nuevo?"));
    EXPECT_EQ(m_dialogs->calls()[0].title, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(m_control->codigo, QStringLiteral("ZZZZZ"));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_TA_Bancos")), 4);

    // Four characters are handed back without asking; Yes adds.
    prepara(QStringLiteral("V_TA_Bancos"));
    // This is as long as "ZZZZZ" when the blanks are counted, yet no question appears, so the
    // length is judged without them. The call count of 1 is the question from the first part.
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral(" ZZZ "));
    QTest::keyClick(m_control->TxtBusqueda, Qt::Key_Return);
    EXPECT_EQ(m_dialogs->calls().size(), 1u);
    prepara(QStringLiteral("V_TA_Bancos"));
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral("BANCO NUEVO"));
    m_dialogs->answer(platform::mb::Yes);
    QTest::keyClick(m_control->TxtBusqueda, Qt::Key_Return);
    // Still 13, since neither the refused add nor the short text used up a code.
    EXPECT_EQ(m_control->codigo, QStringLiteral("13"));
}

TEST_F(AltaTest, MotivoDeVentaConSusOchoFilasDePlantilla) {
    {
        db::Connection c = abre();
        c.Execute(
            QStringLiteral("INSERT INTO V_TA_MotivoVta (IDMotivoVta, DESCRIPCION) VALUES ('   1', 'VENTA')"));
        // This single row serves as the template for the new reason. One row goes in and eight
        // come out under "   2", all with account "4.1.01" and with Repuestos as an empty text; a
        // NULL there would not match the count below.
        c.Execute(QStringLiteral("INSERT INTO V_TA_Input_Ventas (IdMotivoVta, CondIva, V_DFI_CTAVTA) VALUES "
                                 "('   1', '   1', '4.1.01')"));
    }
    prepara(QStringLiteral("V_TA_MotivoVta"));
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral("VENTA MAYORISTA"));
    clickMas();
    EXPECT_EQ(m_control->codigo, QStringLiteral("2"));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_TA_Input_Ventas WHERE IdMotivoVta = '   2' AND "
                                    "V_DFI_CTAVTA = '4.1.01' AND Repuestos = ''")),
              8);
}

TEST_F(AltaTest, FallaDeLaPlantillaNoDejaElMotivoAMedias) {
    {
        // SQLite's RAISE(ABORT) undoes just the statement that fired the trigger. The new reason
        // and any template rows written before it must therefore be undone by the control, which
        // the two counts of 1 at the end verify: what remains is what this block inserted.
        db::Connection c = abre();
        c.Execute(QStringLiteral(
            "INSERT INTO V_TA_MotivoCpra (IDMotivoCpra, DESCRIPCION) VALUES ('   1', 'COMPRA')"));
        c.Execute(
            QStringLiteral("INSERT INTO V_TA_Input_Compras (IdMotivoCpra, CondIva) VALUES ('   1', '   1')"));
        // The fifth VAT condition is refused.
        ASSERT_EQ(sqlite3_exec(
                      c.sqliteHandle(),
                      "CREATE TRIGGER rechaza BEFORE INSERT ON V_TA_Input_Compras WHEN NEW.CondIva = '   5' "
                      "BEGIN SELECT RAISE(ABORT, 'rechazado'); END",
                      nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    prepara(QStringLiteral("V_TA_MotivoCpra"));
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral("COMPRA NUEVA"));
    clickMas();
    ASSERT_EQ(m_dialogs->calls().size(), 1u);
    // The table name and the statement are joined with nothing between them, hence
    // "V_TA_MotivoCpraINSERT INTO".
    EXPECT_TRUE(
        m_dialogs->calls()[0].text.startsWith(kAviso + QStringLiteral("\r\nV_TA_MotivoCpraINSERT INTO")));
    EXPECT_EQ(m_enters, 0);
    EXPECT_EQ(m_control->TxtBusqueda->text(), QStringLiteral("COMPRA NUEVA"));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_TA_MotivoCpra")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_TA_Input_Compras")), 1);
}

TEST_F(AltaTest, CondicionesYMantenimientosLlevanSusColumnasPropias) {
    {
        db::Connection c = abre();
        // The task is granted before prepara, because that is when the button's visibility is
        // decided.
        c.Execute(QStringLiteral("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('admin', 'D010180')"));
    }
    prepara(QStringLiteral("V_TA_Cpra_Vta"));
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral("CONTADO ANTICIPADO"));
    clickMas();
    EXPECT_EQ(m_control->codigo, QStringLiteral("1"));
    {
        db::Connection c = abre();
        db::Recordset rs =
            c.Execute(QStringLiteral("SELECT CantidadDias, HabilitadoPara, DtoMaximo, FechaHora_Grabacion "
                                     "FROM V_TA_Cpra_Vta WHERE IDCOND_CPRA_VTA = '   1'"));
        ASSERT_FALSE(rs.Eof());
        // The user typed no more than a description; the control fills in these columns itself: 1
        // day, "VC", a maximum discount of 100 and the time of saving, of which the date alone is
        // compared.
        EXPECT_EQ(rs.Fields(0).toInt(), 1);
        EXPECT_EQ(rs.Fields(1).toString(), QStringLiteral("VC"));
        EXPECT_EQ(rs.Fields(2).toInt(), 100);
        EXPECT_EQ(rs.Fields(3).toDate(), QDate::currentDate());
    }

    // The outer blanks must be trimmed and the apostrophe must reach the database intact, so "
    // C'01 " is stored as "C'01". Cuenta is set before the add because it goes into the new row.
    m_control->Cuenta = QStringLiteral(" C'01 ");
    prepara(QStringLiteral("V_MA_MANTENIMIENTOS"));
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral("CAMBIO DE ACEITE"));
    clickMas();
    EXPECT_EQ(m_control->codigo, QStringLiteral("1"));
    db::Connection c = abre();
    db::Recordset rs =
        c.Execute(QStringLiteral("SELECT CODIGO, CUENTA FROM V_MA_MANTENIMIENTOS WHERE CUENTA <> ''"));
    ASSERT_FALSE(rs.Eof());
    // This table's key is padded to 25 characters, 24 blanks and the digit, not to four as for
    // banks. The code handed back is still plain "1".
    EXPECT_EQ(rs.Fields(0).toString(), QString(24, QLatin1Char(' ')) + QStringLiteral("1"));
    EXPECT_EQ(rs.Fields(1).toString(), QStringLiteral("C'01"));
}
