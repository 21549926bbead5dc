// The cost-centre distribution of a saved order: the class over the save's statement list, the
// re-reading operations, and the dialog's computing on the demo's centres, with a fake window.
#include "base_demo_pagos.h"

#include "payment/accounts/centros_costo.h"
#include "payment/accounts/confirma_ccosto.h"

#include "core/config_preload.h"
#include "core/login_context.h"
#include "db/statements.h"
#include "platform/errors.h"
#include "platform/regional.h"

namespace {

using ccosto::ConfirmaCCosto;
using pagostest::BaseDemoPagos;
using platform::Currency;

// The text must be a valid amount with a dot as decimal sign, such as "1.125", because the parsed
// optional is dereferenced without a test.
Currency C(const char* t) {
    return *Currency::parseInvariant(QString::fromLatin1(t));
}

// What the fake window saw; how the clerk closes each shown dialog (true = accept).
struct Guion {
    // creadas and mostradas are counted apart because a distribution can be computed without its
    // dialog being shown.
    int creadas = 0, mostradas = 0;
    std::vector<bool> respuestas;
    std::vector<QString> titulos;
};

// Stands in for the real window around a real model. It counts itself and loads the model when
// built, and its modal show returns at once after pressing accept or cancel according to the
// script.
class VentanaFalsa : public ccosto::VentanaCCosto {
public:
    explicit VentanaFalsa(Guion& g) : m_guion(g) {
        ++m_guion.creadas;
        m.Cargar();
    }
    ConfirmaCCosto& modelo() override { return m; }
    void setTitulo(const QString& t) override { m_guion.titulos.push_back(t); }
    void mostrarModal() override {
        const size_t i = size_t(m_guion.mostradas++);
        // Answers are taken in the order of showing; a dialog beyond the end of the list is
        // cancelled, so a test that forgets an answer gets a cancellation and not an acceptance.
        const bool acepta = i < m_guion.respuestas.size() && m_guion.respuestas[i];
        // A refused acceptance would leave a real dialog open, so a scripted accept has to
        // succeed.
        if (acepta)
            EXPECT_TRUE(m.CmdAceptar_Click());
        else
            m.cmdCancelar_Click();
    }

private:
    // A reference, so that the counts remain readable after the code under test has destroyed the
    // window.
    Guion& m_guion;
    ConfirmaCCosto m;
};

// Runs on the demo base of the payment tests. The fixture's part is to fix the globals that the
// distribution depends on and to supply the fake window; the helpers build entry lines the way the
// save does and load a dialog model in one call.
class CentrosCosto : public BaseDemoPagos {
protected:
    void SetUp() override {
        BaseDemoPagos::SetUp();
        platform::RegionalSettings::resetToDefault();
        // Amounts are shown with two decimals, so 50 appears as "50,00"; SharesAreOneExactStep
        // raises this to four for its last part.
        ModGlobal::gCantidadDecimales = QStringLiteral("2");
        ModGlobal::gPeriodo = 2;
        // The factory keeps a pointer to this fixture, which is why TearDown must empty it before
        // the fixture goes away.
        ccosto::setFabricaVentanaCCosto([this] { return std::make_unique<VentanaFalsa>(guion); });
        // The sequence counter is a global that the tests change, so each one starts from 0.
        gSecuenciaCCosto = 0;
    }
    void TearDown() override {
        ccosto::setFabricaVentanaCCosto({});
        BaseDemoPagos::TearDown();
    }
    void exec(const QString& sql) { gDB().gCnn.Execute(sql); }

    // One entry line as the save builds it (its columns and builder).
    static QString linea(const QString& cuenta, const QString& importe, int secuencia,
                         const QString& detalle = QStringLiteral("Pago a proveedor")) {
        using ModGlobal::AgregaCampo;
        // Texts go in with a quote mark and numbers with @, which leaves them bare in the
        // statement. The first field passes nueva so that the list starts afresh and does not
        // carry on from the previous line.
        auto t = [](const char* c, QString v, bool nueva = false) {
            AgregaCampo(QString::fromLatin1(c), v, QStringLiteral("'"), nueva);
        };
        auto n = [](const char* c, QString v) {
            AgregaCampo(QString::fromLatin1(c), v, QStringLiteral("@"), false);
        };
        t("Fecha", QStringLiteral("15/03/2024"), true);
        t("FechaSubdiario", QStringLiteral("15/03/2024"));
        // Unit, currency and cash box codes are right-aligned in four places, and the reader must
        // hand those blanks back.
        t("UNegocio", QStringLiteral("   1"));
        n("MES_OPERATIVO", QStringLiteral("3"));
        n("[numero asiento]", QStringLiteral("57"));
        t("Cuenta", cuenta);
        n("Secuencia", QString::number(secuencia));
        n("CABImporte", QStringLiteral("1000"));
        t("[DEBE-HABER]", QStringLiteral("D"));
        n("Importe", importe);
        t("Periodo", QStringLiteral("2"));
        t("TC", QStringLiteral("OPG"));
        t("Sucursal", QStringLiteral("0001"));
        t("Numero", QStringLiteral("00000042"));
        t("Letra", QStringLiteral("X"));
        t("Tipo_Reg", QStringLiteral("OPG"));
        t("Detalle", detalle);
        t("Moneda", QStringLiteral("   1"));
        n("Cotizacion", QStringLiteral("1"));
        t("IDCAJAS", QStringLiteral("   1"));
        // Slot 0 is a filler: the lists count from 1, so the statement built next is found at
        // index 1.
        QStringList lista{QString()};
        QString cond;
        ModGlobal::ArmaSentencia(ModGlobal::gCamposValores, lista, QStringLiteral("MV_ASIENTOS"), false,
                                 cond);
        return lista[1];
    }

    // A dialog model loaded for an account and amount.
    std::unique_ptr<ConfirmaCCosto> carga(const QString& cuenta, Currency importe,
                                          const QString& actual = {}) {
        // Cargar comes before CargarCcostos. The result of the latter is not kept here, so tests
        // that need it call the method themselves.
        auto m = std::make_unique<ConfirmaCCosto>();
        m->Cargar();
        m->CargarCcostos(cuenta, importe, {}, actual);
        return m;
    }

    // Row 0 is the heading, so reading starts at 1 and a grid with nothing but its heading gives
    // an empty list.
    QStringList columna(const ConfirmaCCosto& m, int col) {
        QStringList r;
        for (int i = 1; i < m.Rows(); ++i)
            r << m.celda(i, col);
        return r;
    }

    Guion guion;
};

// A name that is missing gives the number of items and not 0: x in "a,b,c" gives 3, the same as c
// would, so the result alone does not prove a hit. A trailing separator adds no item, and letter
// case and blanks around a name are ignored.
TEST(CentrosCostoTexto, PositionInList) {
    const struct {
        const char* lista;
        const char* nombre;
        int posicion;
    } casos[] = {
        {"a,b,c", "b", 2}, {"a,b,c", "x", 3}, {"", "a", 0},    {" A , B ", "b", 2},
        {"a", "a", 1},     {"a,b,", "x", 2},  {"a,b", "A", 1}, {"[NUMERO ASIENTO],x", "[numero asiento]", 1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ccosto::PosicionEnLista(QString::fromLatin1(c.lista), QString::fromLatin1(c.nombre),
                                          QStringLiteral(",")),
                  c.posicion)
            << c.lista << " / " << c.nombre;
}

// The comma inside 'Pago, anticipo' must not start a new value, or Moneda and the columns after it
// would shift by one. Doubled apostrophes come back as one, and table and column names match in
// either case.
TEST(CentrosCostoTexto, StatementReaderSplitsOutsideQuotes) {
    const auto s = ccosto::LeeSentenciaInsert(
        QStringLiteral("insert into [mv_asientos] (Fecha,Detalle,Moneda,IMPORTE,Nombre) "
                       "values ('15/03/2024','Pago, anticipo','   2',1.125,'O''Higgins')"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->tabla, QStringLiteral("mv_asientos"));
    EXPECT_EQ(s->valor(QStringLiteral("MONEDA")), QStringLiteral("   2"));
    EXPECT_EQ(s->valor(QStringLiteral("Nombre")), QStringLiteral("O'Higgins"));
    EXPECT_EQ(ccosto::NumeroSql(s->valor(QStringLiteral("importe"))), C("1.125"));
    // A column the statement does not have reads as an empty text, not as an error.
    EXPECT_EQ(s->valor(QStringLiteral("Letra")), QString());
    // True because the first value, the date, is quoted.
    EXPECT_TRUE(s->primeroTexto());
    // Other kinds of statement give no result, which lets a caller pass a mixed list through the
    // reader.
    EXPECT_FALSE(ccosto::LeeSentenciaInsert(QStringLiteral("UPDATE MV_ASIENTOS SET CUENTA = 'x'")));
    // SQL numbers use a dot. A decimal comma is refused, so that 1,5 cannot be taken for 1 or for
    // 15.
    EXPECT_THROW(ccosto::NumeroSql(QStringLiteral("1,5")), platform::VbError);
}

TEST_F(CentrosCosto, ReadsTheSavesEntryLines) {
    // The account now has both its own rows and a table, and must still produce a single line.
    exec(QStringLiteral("UPDATE MA_CUENTAS SET CC_DIST = '   1' WHERE CODIGO = '4.1.01.001'"));
    // Of these seven statements three qualify. The first has an account without cost centres, the
    // third belongs to another table, the fourth starts with a number where the save's lines start
    // with a text, and the fifth is an UPDATE.
    QStringList lista;
    lista << linea(QStringLiteral("2.1.01.101"), QStringLiteral("1000"), 1)
          << linea(QStringLiteral("4.1.01.001"), QStringLiteral("1,125"), 2, QStringLiteral("Pago, anticipo"))
          << QStringLiteral("INSERT INTO MV_ASIENTOSCCOSTO (PERIODO,[NUMERO ASIENTO],CUENTA,Importe) VALUES "
                            "('2',57,'4.1.01.001',5)")
          << QStringLiteral("INSERT INTO MV_ASIENTOS (Secuencia,Cuenta) VALUES (9,'4.1.01.001')")
          << QStringLiteral("UPDATE MV_ASIENTOS SET Cuenta = '4.1.01.001'")
          << linea(QStringLiteral("2.1.03.002"), QStringLiteral("30"), 3).toLower()
          << linea(QStringLiteral("2.1.03.002"), QStringLiteral("20"), 4);
    ClsCCosto cls;
    ASSERT_TRUE(cls.HayCuentasCC(lista));
    ASSERT_EQ(cls.cantidadLineas(), 3) << "own rows and a table: one line; the cost-centre row passed over";
    // The lines count from 1, so this is the first qualifying line, the second statement of the
    // list.
    const LineaCCosto& l = cls.LineasCCosto[1];
    EXPECT_EQ(l.Cuenta, QStringLiteral("4.1.01.001"));
    EXPECT_EQ(l.Importe, C("1.125"));
    EXPECT_EQ(l.Moneda, QStringLiteral("   1")) << "the comma inside the concept shifts nothing";
    EXPECT_EQ(l.DebeHaber, QStringLiteral("D"));
    EXPECT_EQ(l.NumeroAsiento, QStringLiteral("57"));
    EXPECT_EQ(l.Periodo, QStringLiteral("2"));
    EXPECT_EQ(l.TipoReg, QStringLiteral("OPG"));
    EXPECT_EQ(l.Fecha, QStringLiteral("15/03/2024"));
    EXPECT_EQ(l.TC + l.Sucursal + l.Numero + l.Letra, QStringLiteral("OPG000100000042X"));
    EXPECT_EQ(l.Secuencia, QStringLiteral("2"));
    EXPECT_EQ(cls.LineasCCosto[2].Importe, C("30")) << "lower case is read alike";
    EXPECT_EQ(cls.LineasCCosto[3].Importe, C("20"));
    EXPECT_EQ(cls.LineasCCosto[3].Secuencia, QStringLiteral("4"));

    // Each call starts over: a list without qualifying accounts also discards the three lines read
    // before.
    EXPECT_FALSE(cls.HayCuentasCC({linea(QStringLiteral("2.1.01.101"), QStringLiteral("5"), 1)}));
    EXPECT_EQ(cls.cantidadLineas(), 0);
    // With no lines the script is empty and no window is created, but the counter is still set
    // back from 7 to 0.
    gSecuenciaCCosto = 7;
    EXPECT_EQ(cls.SCriptCCosto(true, {}), QString());
    EXPECT_EQ(gSecuenciaCCosto, 0);
    EXPECT_EQ(guion.creadas, 0);
}

TEST_F(CentrosCosto, ScriptsEachLineThroughItsDialog) {
    // A table without rows: the line is kept but has nothing to distribute.
    exec(QStringLiteral("UPDATE MA_CUENTAS SET CC_DIST = '  99' WHERE CODIGO = '1.1.06.001'"));
    ClsCCosto cls;
    // One line of each kind: a table without rows, own rows that must be confirmed, and a table
    // that needs no confirmation.
    ASSERT_TRUE(cls.HayCuentasCC({linea(QStringLiteral("1.1.06.001"), QStringLiteral("10"), 1),
                                  linea(QStringLiteral("4.1.01.001"), QStringLiteral("100"), 2),
                                  linea(QStringLiteral("2.1.03.002"), QStringLiteral("30"), 3)}));
    // A single answer is enough, for the discount line, the only one whose dialog is shown.
    guion.respuestas = {true};
    const QString r = cls.SCriptCCosto(true, {});
    EXPECT_EQ(guion.mostradas, 1) << "the IIBB table needs no confirmation";
    EXPECT_EQ(guion.creadas, 1) << "a window only for the line that is shown";
    EXPECT_EQ(gSecuenciaCCosto, 0);
    ASSERT_EQ(guion.titulos.size(), 1u);
    EXPECT_EQ(guion.titulos[0], QStringLiteral("OPG 0001-00000042 X"));
    const QStringList partes = r.split(QStringLiteral("\r\n"));
    // CR LF, the discount's three rows (last row first), CR LF, the table's two rows.
    ASSERT_EQ(partes.size(), 8) << r.toStdString();
    EXPECT_TRUE(partes[0].isEmpty());
    EXPECT_TRUE(partes[1].endsWith(QStringLiteral(",2,'201',33.34,33.34)"))) << partes[1].toStdString();
    EXPECT_TRUE(partes[3].endsWith(QStringLiteral(",2,'101',33.33,33.33)")));
    EXPECT_TRUE(partes[4].isEmpty());
    // The table halves the amount: 50 % of 30 is 15 for each centre. Numbers are written with a
    // dot and without trailing zeros, whatever the regional settings.
    EXPECT_TRUE(partes[5].endsWith(QStringLiteral(",3,'201',50,15)"))) << partes[5].toStdString();
    EXPECT_TRUE(partes[6].endsWith(QStringLiteral(",3,'101',50,15)")));
    EXPECT_TRUE(partes[7].isEmpty());
}

// Loading a line's distribution is the dialog's load: the additional start parameter is upper-case
// from then on for the whole program, "0" when it was empty; with no line to spread, nothing loads.
TEST_F(CentrosCosto, TheDialogsLoadUpperCasesTheStartParameter) {
    // Saved here and put back at the end, because the change made by the load affects the whole
    // program.
    const QString antes = ModGlobal::gParametroAdicional;
    const struct {
        const char* dado;
        bool conLinea;
        const char* queda;
    } casos[] = {{"OPGLiquidacion", true, "OPGLIQUIDACION"}, {"", true, "0"}, {"Email_Prueba", false, "Email_Prueba"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dado);
        ModGlobal::gParametroAdicional = QString::fromLatin1(c.dado);
        ClsCCosto cls;
        QStringList lineas;
        // This account takes its distribution from a table that needs no confirmation, so no
        // answer has to be scripted.
        if (c.conLinea) lineas << linea(QStringLiteral("2.1.03.002"), QStringLiteral("30"), 1);
        cls.HayCuentasCC(lineas);
        cls.SCriptCCosto(true, {});
        EXPECT_EQ(ModGlobal::gParametroAdicional, QString::fromLatin1(c.queda));
    }
    ModGlobal::gParametroAdicional = antes;
}

TEST_F(CentrosCosto, CancelOnTheSecondLineDropsEverything) {
    ClsCCosto cls;
    ASSERT_TRUE(cls.HayCuentasCC({linea(QStringLiteral("4.1.01.001"), QStringLiteral("100"), 1),
                                  linea(QStringLiteral("4.1.01.001"), QStringLiteral("200"), 2),
                                  linea(QStringLiteral("4.1.01.001"), QStringLiteral("300"), 3)}));
    // The third answer is there to show that it is not used: the cancel on the second line ends
    // the run and also throws away the statements already accepted for the first.
    guion.respuestas = {true, false, true};
    EXPECT_EQ(cls.SCriptCCosto(true, {}), QStringLiteral("CANCELADO"));
    EXPECT_EQ(guion.creadas, 2) << "no third dialog";
    // Without a window nothing can be confirmed.
    ccosto::setFabricaVentanaCCosto({});
    // The lines are still held from the call above, so the missing window alone causes this
    // cancellation.
    EXPECT_EQ(cls.SCriptCCosto(true, {}), QStringLiteral("CANCELADO"));
}

TEST_F(CentrosCosto, LineFromTextAndPlaceholders) {
    ClsCCosto cls;
    // Fields in order: account, amount with a decimal comma, side, currency, date, type, branch,
    // number and letter. They are taken off the front of the text, so what follows the ninth bar
    // is left in t for the caller.
    QString t = QStringLiteral("4.1.01.001|100,50|D||15/03/2024|OPG|0001|00000042|X|resto");
    ASSERT_TRUE(cls.HayCuentasCC2(t, nullptr, {}));
    EXPECT_EQ(t, QStringLiteral("resto"));
    const LineaCCosto& l = cls.LineasCCosto[1];
    EXPECT_EQ(l.Importe, C("100.5"));
    // The empty currency field falls back to code 1, padded to four places.
    EXPECT_EQ(l.Moneda, QStringLiteral("   1"));
    EXPECT_EQ(l.TipoReg, QStringLiteral("OPG"));
    // The entry number and the sequence are not known yet, so placeholders stand in until
    // ActualizaHayCuentasCC2 replaces them.
    EXPECT_EQ(l.NumeroAsiento, QStringLiteral("@@@@9999"));
    EXPECT_EQ(l.Secuencia, QStringLiteral("@@@@8888"));
    EXPECT_EQ(l.Periodo, QStringLiteral("2"));

    t = QStringLiteral("4.1.01.001|5|H|2|15/03/2024|PGX|1|2|A|");
    // When statements are already held, the entry number comes from them, here 57, and no
    // placeholder is needed.
    const QString actual =
        QStringLiteral("INSERT INTO MV_ASIENTOSCCOSTO (PERIODO,[NUMERO ASIENTO],CCosto) VALUES "
                       "('2',57,'101')\r\nINSERT INTO MV_ASIENTOSCCOSTO (PERIODO) VALUES ('2')\r\n");
    ASSERT_TRUE(cls.HayCuentasCC2(t, nullptr, actual));
    EXPECT_EQ(cls.LineasCCosto[1].Moneda, QStringLiteral("   2"));
    EXPECT_EQ(cls.LineasCCosto[1].TipoReg, QStringLiteral("    ")) << "no subdiary for the type";
    EXPECT_EQ(cls.LineasCCosto[1].NumeroAsiento, QStringLiteral("57"));

    // The account is examined before the remaining fields. This one has no cost centres, so the
    // short text simply gives false; the same short text with a qualifying account, further down,
    // throws.
    t = QStringLiteral("2.1.01.101|5|D|");
    EXPECT_FALSE(cls.HayCuentasCC2(t, nullptr, {}));
    t = QStringLiteral("   ");
    EXPECT_FALSE(cls.HayCuentasCC2(t, nullptr, {}));
    t = QStringLiteral("4.1.01.001");
    EXPECT_THROW(cls.HayCuentasCC2(t, nullptr, {}), platform::VbError);
    t = QStringLiteral("4.1.01.001|5|D|");
    EXPECT_THROW(cls.HayCuentasCC2(t, nullptr, {}), platform::VbError);

    // Each sequence placeholder takes the counter's present value, 5, so statements of one
    // document share it. The text is changed in place and returned as well.
    gSecuenciaCCosto = 5;
    QString s = QStringLiteral("(@@@@9999,@@@@8888) (@@@@9999,@@@@8888) (@@@@8888)");
    EXPECT_EQ(cls.ActualizaHayCuentasCC2(s, QStringLiteral("57")), QStringLiteral("(57,5) (57,5) (5)"));
    EXPECT_EQ(s, QStringLiteral("(57,5) (57,5) (5)"));
    QString sin = QStringLiteral("INSERT INTO T (A) VALUES (1)");
    EXPECT_EQ(cls.ActualizaHayCuentasCC2(sin, QStringLiteral("57")), sin);
    // The entry number is written without quotes, so anything but a number is refused. The check
    // does not wait for a placeholder: by now s has none left.
    EXPECT_THROW(cls.ActualizaHayCuentasCC2(s, QStringLiteral("57); DELETE FROM T; --")), platform::VbError);
}

TEST_F(CentrosCosto, ScriptFromTheListKeepsQualifyingLinesLastFirst) {
    ClsCCosto cls;
    // The lines differ in centre and percentage only, so these two decide which are kept. The
    // amount is 10 throughout.
    auto agrega = [&](const char* centro, const char* porcentaje) {
        LineaCCosto l;
        l.Cuenta = QStringLiteral("4.1.01.001");
        l.CCosto = QString::fromLatin1(centro);
        l.Porcentaje = C(porcentaje);
        l.Importe = C("10");
        l.Periodo = QStringLiteral("2");
        l.NumeroAsiento = QStringLiteral("57");
        l.DebeHaber = QStringLiteral("D");
        l.TipoReg = QStringLiteral("OPG");
        l.Moneda = QStringLiteral("   1");
        l.Fecha = QStringLiteral("15/03/2024");
        cls.LineasCCosto.push_back(l);
    };
    // Two of the five qualify: 102 has 0 %, 202 has a negative percentage, and the last one has a
    // centre of blanks.
    agrega("101 ", "25");
    agrega("102", "0");
    agrega("201", "75");
    agrega("202", "-5");
    agrega("    ", "10");
    const QStringList partes = cls.SCriptCCosto2().split(QStringLiteral("\r\n"));
    // Two statements and the empty piece after the last line break.
    ASSERT_EQ(partes.size(), 3);
    // The sequence is the line's place in the full list: 201 was added third and keeps 3 although
    // 102 was dropped.
    EXPECT_TRUE(partes[0].endsWith(QStringLiteral(",3,'201',75,10)"))) << partes[0].toStdString();
    EXPECT_TRUE(partes[1].endsWith(QStringLiteral(",1,'101',25,10)"))) << partes[1].toStdString();
    // The trailing blank of "101 " is removed in the stored line too, not only in the statement.
    EXPECT_EQ(cls.LineasCCosto[1].CCosto, QStringLiteral("101"));
}

TEST_F(CentrosCosto, LoadsTheDistributionFromItsSource) {
    // Statements already held: no table is read (the account exists nowhere).
    const QString actual = QStringLiteral(
        "INSERT INTO MV_ASIENTOSCCOSTO (PERIODO,CCosto,Porcentaje,Importe) VALUES ('2','101',25,50)\r\n"
        "INSERT INTO MV_ASIENTOSCCOSTO (PERIODO,CCosto,Porcentaje,Importe) VALUES ('2','201',75,150)");
    auto m = carga(QStringLiteral("9.9.99.999"), C("200"), actual);
    EXPECT_TRUE(m->gHayCCostos);
    // Rows read from held statements are numbered from 0, whereas rows added by hand in GridKeys
    // start at 1.
    EXPECT_EQ(columna(*m, ccosto::ColLinea), (QStringList{"0", "1"}));
    EXPECT_EQ(columna(*m, ccosto::ColImporte), (QStringList{"50,00", "150,00"}));
    EXPECT_EQ(columna(*m, ccosto::ColPorcentaje), (QStringList{"25,00", "75,00"}));
    // The statements carry no description, so the names are looked up by centre.
    EXPECT_EQ(columna(*m, ccosto::ColDescripcion), (QStringList{"Gerencia", "Ventas"}));

    // Own rows; 3 x 33,33 % of 100 is not corrected.
    m = carga(QStringLiteral("4.1.01.001"), C("100"));
    EXPECT_EQ(columna(*m, ccosto::ColCCosto), (QStringList{"101", "102", "201"}));
    EXPECT_EQ(columna(*m, ccosto::ColImporte), (QStringList{"33,33", "33,33", "33,34"}));
    EXPECT_EQ(m->lblCuenta, QStringLiteral("4.1.01.001 Compras de mercaderia"));
    EXPECT_EQ(m->lblImporte, QStringLiteral("100"));
    // No table of the list is selected while the account uses its own rows.
    EXPECT_EQ(m->cboIndex, -1);
    // The amount to share is the line's own figure, no digit added or dropped.
    m = carga(QStringLiteral("4.1.01.001"), C("256.6"));
    EXPECT_EQ(m->lblImporte, QStringLiteral("256,6"));
    m = carga(QStringLiteral("4.1.01.001"), C("380615.0745"));
    EXPECT_EQ(m->lblImporte, QStringLiteral("380615,0745"));
    // 33,33 % of 380615,0745 is 126859,0043, shown as 126859,00; the last row has 33,34 %, which
    // gives 126897,0658, shown as 126897,07.
    EXPECT_EQ(columna(*m, ccosto::ColImporte), (QStringList{"126859,00", "126859,00", "126897,07"}));

    // A table named by the account beats its own rows and is chosen in the list.
    exec(QStringLiteral("UPDATE MA_CUENTAS SET CC_DIST = '   1' WHERE CODIGO = '4.1.01.001'"));
    m = carga(QStringLiteral("4.1.01.001"), C("201"));
    EXPECT_EQ(columna(*m, ccosto::ColCCosto), (QStringList{"101", "201"}));
    EXPECT_EQ(columna(*m, ccosto::ColPorcentaje), (QStringList{"50,00", "50,00"}));
    ASSERT_GE(m->cboIndex, 1);
    // The entry starts with the code in its four places, so a code can be matched by the beginning
    // of the text.
    EXPECT_EQ(m->cboTablasDist[m->cboIndex], QStringLiteral("   1    - Retenciones - Impuestos"));
    // The list's own loading shows the percentage as stored.
    m->cboTablasDist_Click(m->cboIndex);
    EXPECT_EQ(columna(*m, ccosto::ColPorcentaje), (QStringList{"50", "50"}));
    EXPECT_EQ(columna(*m, ccosto::ColImporte), (QStringList{"100,50", "100,50"}));
    // lblRestoImporte holds what has been distributed, 100,50 + 100,50, and not what is left.
    EXPECT_EQ(m->lblRestoImporte, QStringLiteral("201,00"));
    // The first entry of the list means no table: the grid goes back to its heading.
    m->cboTablasDist_Click(0);
    EXPECT_EQ(m->Rows(), 1);

    // A table code of blanks is no table.
    exec(QStringLiteral("UPDATE MA_CUENTAS SET CC_DIST = '   ' WHERE CODIGO = '4.1.01.001'"));
    // The heading and the account's own three rows.
    EXPECT_EQ(carga(QStringLiteral("4.1.01.001"), C("100"))->Rows(), 4);

    // Per unit: the unit's rows, else the general ones.
    ModGlobal::gUNegocio = QStringLiteral("2");
    // Unit 2 has rows of its own, which split 50 into 30 and 20. Unit 1 has none for this account
    // and gets the general row for centre 101.
    m = carga(QStringLiteral("2.1.03.001"), C("50"));
    EXPECT_EQ(columna(*m, ccosto::ColCCosto), (QStringList{"201", "202"}));
    EXPECT_EQ(columna(*m, ccosto::ColImporte), (QStringList{"30,00", "20,00"}));
    ModGlobal::gUNegocio = QStringLiteral("   1");
    EXPECT_EQ(columna(*carga(QStringLiteral("2.1.03.001"), C("50")), ccosto::ColCCosto),
              (QStringList{"101"}));

    // USACCOSTOS without rows: true, the heading alone, nothing to distribute.
    exec(QStringLiteral("UPDATE MA_CUENTAS SET USACCOSTOS = 1 WHERE CODIGO = '2.1.03.003'"));
    m = std::make_unique<ConfirmaCCosto>();
    // The result says that the account uses cost centres; gHayCCostos says whether there are rows.
    // The two differ here, so a caller has to look at both.
    EXPECT_TRUE(m->CargarCcostos(QStringLiteral("2.1.03.003"), C("10"), {}, {}));
    EXPECT_FALSE(m->gHayCCostos);
    EXPECT_EQ(m->Rows(), 1);
    EXPECT_TRUE(m->lblCuenta.startsWith(QStringLiteral("2.1.03.003 ")));
    // An account that does not use cost centres and a blank account both give false.
    EXPECT_FALSE(m->CargarCcostos(QStringLiteral("2.1.01.101"), C("10"), {}, {}));
    EXPECT_FALSE(m->CargarCcostos(QStringLiteral("  "), C("10"), {}, {}));
}

TEST_F(CentrosCosto, EntryLineAndLabels) {
    ConfirmaCCosto m;
    m.Cargar();
    m.lblImporte = QStringLiteral("400");
    // Key 45 adds a row to the grid; key 46, used in other tests, removes the current one.
    m.MsflexKey(45);
    m.setCelda(1, ccosto::ColCCosto, QStringLiteral("101"));
    // The centre is taken from the list first (its row turns green), then the percentage typed.
    m.txtCCosto = QStringLiteral("101");
    m.TomarDatosgrid();
    EXPECT_EQ(m.FilaCCosto, 1);
    EXPECT_TRUE(m.grilla[1].verde);
    m.txtPorcentaje = QStringLiteral("25");
    // The percentage gives the amount, 25 % of 400 = 100, and both boxes are rewritten with two
    // decimals. Nothing reaches the grid until EnterImporte.
    ASSERT_TRUE(m.EnterPorcentaje());
    EXPECT_EQ(m.TxtImporte, QStringLiteral("100,00"));
    EXPECT_EQ(m.txtPorcentaje, QStringLiteral("25,00"));
    // Writes both boxes into the row marked by TomarDatosgrid, empties them, takes the green off
    // the row and recomputes the labels.
    ASSERT_TRUE(m.EnterImporte());
    EXPECT_EQ(m.celda(1, ccosto::ColPorcentaje), QStringLiteral("25,00"));
    EXPECT_EQ(m.celda(1, ccosto::ColImporte), QStringLiteral("100,00"));
    EXPECT_TRUE(m.txtCCosto.isEmpty() && m.txtPorcentaje.isEmpty() && m.TxtImporte.isEmpty());
    EXPECT_FALSE(m.grilla[1].verde);
    // The Resto labels show the part distributed and the Saldo labels the part still open: 100 and
    // 300 of 400, which leaves 75 %.
    EXPECT_EQ(m.lblRestoImporte, QStringLiteral("100,00"));
    EXPECT_EQ(m.lblSaldoImporte, QStringLiteral("300,00"));
    EXPECT_EQ(m.lblSaldoPorc, QStringLiteral("75,00"));
    // The labels turn green when nothing is left to distribute, as the case of 201 below shows.
    EXPECT_FALSE(m.labelsVerdes);

    // Enter on empty boxes writes nothing into the same row.
    EXPECT_TRUE(m.EnterImporte());
    EXPECT_EQ(m.celda(1, ccosto::ColImporte), QStringLiteral("100,00"));

    const struct {
        const char* caja;
        const char* valor;
        const char* mensaje;
    } rechazos[] = {
        {"importe", "400,01", "El importe no puede ser mayor al importe total!!!"},
        {"importe", "-1", "Debe ingresar un valor positivo!!!"},
        {"importe", "abc", "Debe ingresar un valor numérico!!!"},
        {"porcentaje", "100,5", "El porcentaje debe ser un valor entre 0 y 100!!!"},
        {"porcentaje", "x", "Debe ingresar un valor numérico!!!"},
    };
    for (const auto& r : rechazos) {
        // The dialogs of the previous case are cleared so that exactly one message belongs to this
        // one.
        dialogos->clear();
        const bool importe = QLatin1String(r.caja) == QLatin1String("importe");
        (importe ? m.TxtImporte : m.txtPorcentaje) = QString::fromUtf8(r.valor);
        EXPECT_FALSE(importe ? m.EnterImporte() : m.EnterPorcentaje()) << r.valor;
        EXPECT_TRUE(m.ErrorCampo);
        ASSERT_EQ(dialogos->calls().size(), 1u);
        EXPECT_EQ(dialogos->calls()[0].text, QString::fromUtf8(r.mensaje));
        EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al operador..."));
        EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Critical);
        // Both boxes are emptied so that a refused text does not reach the next case.
        m.TxtImporte.clear();
        m.txtPorcentaje.clear();
    }
    m.TxtImporte = QStringLiteral("400,00");
    // The target row is set directly here, in place of a search through TomarDatosgrid.
    m.FilaCCosto = 1;
    EXPECT_TRUE(m.EnterImporte());
    // The percentage is derived from the amount this time: 400 of 400 is 100 %. The whole amount
    // is allowed, while 400,01 was refused above.
    EXPECT_EQ(m.celda(1, ccosto::ColPorcentaje), QStringLiteral("100,00"));

    // The distributed total is the exact sum: 100,50 + 100,50 of 201.
    m.lblImporte = QStringLiteral("201");
    m.MsflexKey(45);
    m.setCelda(1, ccosto::ColImporte, QStringLiteral("100,50"));
    m.setCelda(2, ccosto::ColImporte, QStringLiteral("100,50"));
    m.ObtenerRestoImporte();
    EXPECT_EQ(m.lblRestoImporte, QStringLiteral("201,00"));
    EXPECT_EQ(m.lblSaldoImporte, QStringLiteral("0,00"));
    EXPECT_TRUE(m.labelsVerdes);
    m.setCelda(2, ccosto::ColImporte, QStringLiteral("-100,50"));
    m.ObtenerRestoImporte();
    EXPECT_EQ(m.lblRestoImporte, QStringLiteral("100,50")) << "a negative amount is not counted";

    // A line of 0: percentages 0, no error.
    m.lblImporte = QStringLiteral("0");
    m.ObtenerRestoImporte();
    EXPECT_EQ(m.lblRestoPorc, QStringLiteral("0,00"));
}

// Shares and percentages in one exact step: the whole of a line near the amounts' limit, and a
// share smaller than a ten-thousandth's half of a tiny line.
TEST_F(CentrosCosto, SharesAreOneExactStep) {
    ConfirmaCCosto m;
    m.Cargar();
    // Multiplied by 100 this is 945460365163110, beyond the 922337203685477,5807 at which a 64-bit
    // count of ten-thousandths ends. The product therefore must not be held as an amount before
    // the division.
    m.lblImporte = QStringLiteral("9454603651631,10");
    m.MsflexKey(45);
    m.setCelda(1, ccosto::ColCCosto, QStringLiteral("101"));
    m.txtCCosto = QStringLiteral("101");
    m.TomarDatosgrid();
    m.txtPorcentaje = QStringLiteral("100");
    ASSERT_TRUE(m.EnterPorcentaje());
    EXPECT_EQ(m.TxtImporte, QStringLiteral("9454603651631,10"));
    ASSERT_TRUE(m.EnterImporte());
    EXPECT_EQ(m.celda(1, ccosto::ColPorcentaje), QStringLiteral("100,00"));
    EXPECT_EQ(m.celda(1, ccosto::ColImporte), QStringLiteral("9454603651631,10"));
    EXPECT_EQ(m.lblRestoImporte, QStringLiteral("9454603651631,10"));
    EXPECT_EQ(m.lblRestoPorc, QStringLiteral("100,00"));
    // Nothing is left over, so the whole went through both directions, percentage to amount and
    // back, without losing a cent.
    EXPECT_EQ(m.lblSaldoImporte, QStringLiteral("0,00"));
    EXPECT_TRUE(m.labelsVerdes);
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->calls()[0].text.toStdString();

    // Four decimals, or the smallest amount would be shown as zero.
    ModGlobal::gCantidadDecimales = QStringLiteral("4");
    m.lblImporte = QStringLiteral("0,0001");
    m.txtCCosto = QStringLiteral("101");
    m.TomarDatosgrid();
    // 50,0001 % of 0,0001 is 0,0000500001, just over half a ten-thousandth, so it rounds up to
    // 0,0001. Rounding the factor 0,500001 to four places first would lose that excess and leave
    // an exact half.
    m.txtPorcentaje = QStringLiteral("50,0001");
    ASSERT_TRUE(m.EnterPorcentaje());
    EXPECT_EQ(m.TxtImporte, QStringLiteral("0,0001"));
}

TEST_F(CentrosCosto, GridKeys) {
    ConfirmaCCosto m;
    for (int i = 0; i < 4; ++i)
        m.MsflexKey(45);
    EXPECT_EQ(columna(m, ccosto::ColLinea), (QStringList{"1", "2", "3", "4"}));
    // The cases share one grid and depend on their order: the first adds row 5, which the Down
    // case on the last row needs. The row count includes the heading, so 6 means five rows.
    const struct {
        int fila, col, tecla, filaDespues, colDespues, filas;
    } casos[] = {
        {4, 4, 13, 5, 1, 6},                      // Enter on the last amount adds a row
        {2, 1, 13, 2, 3, 6},                      // the description is skipped
        {2, 3, 13, 2, 4, 6}, {5, 3, 40, 5, 3, 6}, // Down on the last row does nothing
        {2, 3, 40, 3, 0, 6},                      // Down lands on the line number
        {1, 3, 38, 1, 3, 6},                      // Up stays below the heading
        {3, 3, 38, 2, 3, 6},
    };
    for (const auto& c : casos) {
        m.Row = c.fila;
        m.Col = c.col;
        m.EditKeyCode(c.tecla);
        EXPECT_EQ(m.Row, c.filaDespues) << c.fila << "," << c.col << " key " << c.tecla;
        EXPECT_EQ(m.Col, c.colDespues) << c.fila << "," << c.col << " key " << c.tecla;
        EXPECT_EQ(m.Rows(), c.filas);
    }
    m.Row = 3;
    m.MsflexKey(46);
    // The line numbers are not renewed after a removal: 3 is missing and the others keep theirs.
    EXPECT_EQ(columna(m, ccosto::ColLinea), (QStringList{"1", "2", "4", "5"}));
    m.Row = 1;
    m.MsflexKey(46);
    // Removing the first row clears its cells but keeps the row, so the grid does not lose its
    // last place for an entry.
    EXPECT_EQ(columna(m, ccosto::ColLinea), (QStringList{"", "2", "4", "5"})) << "the first row is emptied";
    EXPECT_TRUE(m.labelsRefrescados);
    EXPECT_TRUE(m.MsflexKey(35));
}

TEST_F(CentrosCosto, CellRules) {
    ConfirmaCCosto m;
    m.lblImporte = QStringLiteral("400");
    for (int i = 0; i < 3; ++i)
        m.MsflexKey(45);
    // A centre in row 1 makes its percentage and amount compulsory; row 3 has no centre and may
    // leave them empty.
    m.setCelda(1, ccosto::ColCCosto, QStringLiteral("101"));
    m.setCelda(1, ccosto::ColImporte, QStringLiteral("10,00"));
    // Order matters here too: the amount of 400 accepted in row 1 sets its percentage to 100, as
    // checked after the loop. The last column is the text left in the editor: reformatted when
    // accepted, such as 25 to 25,00, and kept as typed when refused.
    const struct {
        int fila;
        const char* regla;
        const char* valor;
        const char* mensaje; // "" accepted
        const char* editor;
    } casos[] = {
        {1, "Porcentaje", "", "Debe ingresar un porcentaje!!!", ""},
        {3, "Porcentaje", "", "", ""},
        {1, "Porcentaje", "x", "Debe ingresar un valor numérico!!!", "x"},
        {1, "Porcentaje", "100,01", "El porcentaje debe ser un valor entre 0 y 100!!!", "100,01"},
        {1, "Porcentaje", "0", "", "0,00"},
        {1, "Porcentaje", "25", "", "25,00"},
        {1, "Importe", "", "Debe ingresar un importe!!!", ""},
        {1, "Importe", "-1", "Debe ingresar un valor positivo!!!", "-1"},
        {1, "Importe", "400,01", "El importe no puede ser mayor al importe total!!!", "400,01"},
        {1, "Importe", "400", "", "400,00"},
        {2, "CCosto", "999", "El Centro de Costo ingresado es inexistente.", "999"},
        {2, "CCosto", "1", "El centro de Costos es Titulo, seleccione otro!", "1"},
        {2, "CCosto", " 101", "El Centro de Costo se repite en la línea 1", " 101"},
        {2, "CCosto", "102", "", "102"},
        {3, "CCosto", "", "", ""}, // no centre, no amount: no repetition with another empty row
        {1, "Linea", "zz", "", "zz"},
    };
    for (const auto& c : casos) {
        dialogos->clear();
        m.Row = c.fila;
        QString t = QString::fromUtf8(c.valor);
        // The text is passed as a variable because the rule may rewrite it. A rule name that has
        // no check, such as Linea, accepts whatever it is given.
        m.CampoValida(t, QString::fromLatin1(c.regla));
        const QString esperado = QString::fromUtf8(c.mensaje);
        EXPECT_EQ(m.ErrorCampo, !esperado.isEmpty()) << c.regla << " " << c.valor;
        if (!esperado.isEmpty()) {
            ASSERT_EQ(dialogos->calls().size(), 1u) << c.valor;
            EXPECT_EQ(dialogos->calls()[0].text, esperado);
        }
        EXPECT_EQ(t, QString::fromUtf8(c.editor)) << c.regla << " " << c.valor;
    }
    EXPECT_EQ(m.celda(1, ccosto::ColPorcentaje), QStringLiteral("100,00")) << "the amount rule derives it";
    // An accepted centre also brings its description into the row.
    EXPECT_EQ(m.celda(2, ccosto::ColDescripcion), QStringLiteral("Contaduria"));

    // Abort on a fault of the rules leaves the value refused.
    gDB().gCnn.Execute(QStringLiteral("DROP TABLE TA_CCOSTO"));
    // The dropped table makes the rule fail with a database error, and this answers the question
    // which that raises.
    dialogos->answer(platform::mb::Abort);
    QString t = QStringLiteral("102");
    m.Row = 2;
    m.CampoValida(t, QStringLiteral("CCosto"));
    EXPECT_TRUE(m.ErrorCampo);
}

TEST_F(CentrosCosto, AcceptanceAndConfirmation) {
    auto m = carga(QStringLiteral("4.1.01.001"), C("100"));
    // 33 + 33 + 33: asked although the flag is set.
    EXPECT_TRUE(m->Pideconfirmacion());
    // 33,33 + 33,33 + 33,83 is 100,49, still within the limit. One cent more makes 100,50, and a
    // difference of half a unit is already too much.
    m->setCelda(3, ccosto::ColImporte, QStringLiteral("33,83"));
    EXPECT_TRUE(m->CmdAceptar_Click()) << "off by 0,49";
    m->setCelda(3, ccosto::ColImporte, QStringLiteral("33,84"));
    EXPECT_FALSE(m->CmdAceptar_Click()) << "off by 0,5";
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("ATENCIÓN"));
    // Only an amount cell was changed, so the percentages in the message still add up to 100,00
    // while the amounts come to 100,50.
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("LOS DATOS ESTÁN FUERA DE LOS LÍMITES ESPERADOS!!!\r\n\r\nValores esperados:\r\n"
                             "    Porcentaje = 100,00\r\n    Importe = 100,00\r\nValores resultantes:\r\n"
                             "    Porcentaje = 100,00\r\n    Importe = 100,50\r\n\r\n"
                             "Por favor corrija los datos y vuelva a intentarlo."));

    // 50,5 + 49,5 make 50 then 100: taken unseen.
    m = carga(QStringLiteral("4.1.01.001"), C("100"));
    m->Row = 3;
    // Removing the third row leaves the heading and two rows to fill.
    m->MsflexKey(46);
    // The running total is rounded to a whole number after each row, halves going to the even one:
    // 50,5 becomes 50, and 50 + 49,5 = 99,5 becomes 100. The three rows above stop at 33, 66 and
    // 99, hence the question.
    m->setCelda(1, ccosto::ColPorcentaje, QStringLiteral("50,50"));
    m->setCelda(1, ccosto::ColImporte, QStringLiteral("50,50"));
    m->setCelda(1, ccosto::ColCCosto, QStringLiteral("101"));
    m->setCelda(2, ccosto::ColPorcentaje, QStringLiteral("49,50"));
    m->setCelda(2, ccosto::ColImporte, QStringLiteral("49,50"));
    ASSERT_EQ(m->Rows(), 3);
    EXPECT_FALSE(m->Pideconfirmacion());
    // 120 becomes "100"; the amounts then decide.
    m->setCelda(1, ccosto::ColPorcentaje, QStringLiteral("120"));
    // Row 2 gives up its centre and, below, its amount, so that the first row alone carries the
    // whole 100.
    m->setCelda(2, ccosto::ColCCosto, QString());
    m->setCelda(1, ccosto::ColImporte, QStringLiteral("100,00"));
    m->setCelda(2, ccosto::ColImporte, QString());
    EXPECT_FALSE(m->Pideconfirmacion());
    // The corrected percentage is written back into the grid, without decimals.
    EXPECT_EQ(m->celda(1, ccosto::ColPorcentaje), QStringLiteral("100"));

    // A null flag always asks; a table with its flag set never does.
    EXPECT_TRUE(carga(QStringLiteral("2.1.03.001"), C("100"))->Pideconfirmacion());
    m = carga(QStringLiteral("2.1.03.002"), C("100"));
    // The percentages no longer add up, 10 + 50, and the table is still taken without a question.
    m->setCelda(1, ccosto::ColPorcentaje, QStringLiteral("10"));
    EXPECT_FALSE(m->Pideconfirmacion());
}

TEST_F(CentrosCosto, RowStatementAndCounter) {
    ConfirmaCCosto m;
    // Set directly because no account is loaded in this test; the statement takes its CUENTA from
    // here.
    m.CuentaCC = QStringLiteral("5.2.01.001");
    m.lblImporte = QStringLiteral("400");
    for (int i = 0; i < 4; ++i)
        m.MsflexKey(45);
    auto fila = [&](int f, const char* centro, const char* porc, const char* imp) {
        m.setCelda(f, ccosto::ColCCosto, QString::fromLatin1(centro));
        m.setCelda(f, ccosto::ColPorcentaje, QString::fromLatin1(porc));
        m.setCelda(f, ccosto::ColImporte, QString::fromLatin1(imp));
    };
    fila(1, "101", "25,00", "100,00");
    const auto script = [&] {
        return m.SCriptCCosto(QStringLiteral("2"), QStringLiteral("57"), QStringLiteral("D"),
                              QStringLiteral("OPG"), QStringLiteral("1"), QStringLiteral("15/03/2024"),
                              QStringLiteral("4"));
    };
    // The currency 1 is padded to four places, MES_OPERATIVO 3 comes from the month of the date,
    // and 25,00 and 100,00 are written as 25 and 100.
    EXPECT_EQ(script(),
              QStringLiteral("INSERT INTO MV_ASIENTOSCCOSTO (PERIODO,[NUMERO ASIENTO],[DEBE-HABER],Tipo_Reg,"
                             "Moneda,Fecha,MES_OPERATIVO,CUENTA,SECUENCIA,CCosto,Porcentaje,Importe) VALUES "
                             "('2',57,'D','OPG','   1','15/03/2024',3,'5.2.01.001',4,'101',25,100)\r\n"));
    // A row with 0 % and no amount gives no statement, so four filled rows make three.
    fila(2, "102", "0", "0");
    fila(3, "201", "50", "200");
    fila(4, "202", "25", "100");
    // At -1 the counter is left alone. At 5 it goes up by one for each statement written, to 8.
    gSecuenciaCCosto = -1;
    QString r = script();
    EXPECT_EQ(gSecuenciaCCosto, -1);
    gSecuenciaCCosto = 5;
    r = script();
    EXPECT_EQ(gSecuenciaCCosto, 8);
    const QStringList partes = r.split(QStringLiteral("\r\n"));
    // Three statements, from the last row to the first, and the empty piece after the final line
    // break.
    ASSERT_EQ(partes.size(), 4);
    EXPECT_TRUE(partes[0].contains(QStringLiteral("'202'")));
    EXPECT_TRUE(partes[2].contains(QStringLiteral("'101'")));

    // Texts are literals; bare values must be numbers; the date must be one.
    m.CuentaCC = QStringLiteral("5.2'01");
    EXPECT_TRUE(script().contains(QStringLiteral("'5.2''01'")));
    EXPECT_THROW(m.SCriptCCosto(QStringLiteral("2"), QStringLiteral("57 OR 1=1"), QStringLiteral("D"),
                                QStringLiteral("OPG"), QStringLiteral("1"), QStringLiteral("15/03/2024"),
                                QStringLiteral("4")),
                 platform::VbError);
    EXPECT_THROW(m.SCriptCCosto(QStringLiteral("2"), QStringLiteral("57"), QStringLiteral("D"),
                                QStringLiteral("OPG"), QStringLiteral("1"), QStringLiteral("no es fecha"),
                                QStringLiteral("4")),
                 platform::VbError);
    // The placeholders are let through although they are not numbers, because
    // ActualizaHayCuentasCC2 replaces them later. The date may also come in year-month-day form.
    EXPECT_EQ(m.SCriptCCosto(QStringLiteral("2"), QStringLiteral("@@@@9999"), QStringLiteral("D"),
                             QStringLiteral("OPG"), QStringLiteral("1"), QStringLiteral("2024-03-15"),
                             QStringLiteral("@@@@8888"))
                  .count(QStringLiteral("@@@@9999,'D'")),
              3);
}

TEST_F(CentrosCosto, OwnRecordsetTakesOnlyANameAsTable) {
    ConfirmaCCosto m;
    // A plain table name opens a recordset positioned on the first row.
    m.AbrirRecordset(QStringLiteral("TA_CCOSTO"));
    ASSERT_EQ(m.rsTablaActiva().State(), db::adStateOpen);
    EXPECT_FALSE(m.rsTablaActiva().Eof());
    // Queued for the error question that the next call raises.
    dialogos->answer(platform::mb::Abort);
    m.AbrirRecordset(QStringLiteral("TA_CCOSTO; DELETE FROM TA_CCOSTO"));
    // All six centres are still there, so the second half of the text was not run.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TA_CCOSTO")), QStringLiteral("6"));
}

TEST_F(CentrosCosto, SavedRowsAreReadBack) {
    ClsCCosto cls;
    const QStringList lista{linea(QStringLiteral("4.1.01.001"), QStringLiteral("100"), 2),
                            linea(QStringLiteral("2.1.03.002"), QStringLiteral("30"), 3)};
    ASSERT_TRUE(cls.HayCuentasCC(lista));
    // Only the first account asks for confirmation; the second takes its table unseen.
    guion.respuestas = {true};
    const QString texto = cls.SCriptCCosto(true, {});
    bool error = false;
    long numero = 0;
    QString lote, textoError;
    // Runs the generated text against the demo base, which also proves that it is valid SQL. Three
    // own rows and two table rows make the five counted below.
    ModGlobal::GActualizarDatoScript({texto}, error, numero, false, false, lote, textoError, false);
    ASSERT_FALSE(error) << textoError.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOSCCOSTO")), QStringLiteral("5"));
    EXPECT_TRUE(cls.HayCuentasCC(lista)) << "the same list gives the same lines again";

    // Finds the rows of entry 57 and writes them out again for entry 58, so that a saved
    // distribution can be carried over to another entry. The account and the sequence 2 narrow the
    // search to the first line.
    const QString leido = cls.LeeCCosto(
        QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("57"), QStringLiteral("4.1.01.001"),
        QStringLiteral("2"), QStringLiteral("OPG"), QStringLiteral("OPG"), QStringLiteral("0001"),
        QStringLiteral("43"), QStringLiteral("X"), QStringLiteral("58"), QString(), false);
    ASSERT_EQ(cls.cantidadLineas(), 3);
    EXPECT_EQ(leido.count(QStringLiteral("INSERT INTO MV_ASIENTOSCCOSTO")), 3);
    EXPECT_TRUE(leido.contains(QStringLiteral("VALUES ('2',58,'D','OPG','   1',")));
    // The old sequence is not repeated: its place takes the placeholder, to be filled when the new
    // entry is saved.
    EXPECT_TRUE(leido.contains(QStringLiteral(",3,'4.1.01.001',@@@@8888,'201',33.34,33.34)")))
        << leido.toStdString();
    // The centre comes back in its stored width of four places.
    EXPECT_EQ(cls.LineasCCosto[1].CCosto.size(), 4);
    // Not found with its sequence, found without it.
    EXPECT_EQ(cls.LeeCCosto(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("57"),
                            QStringLiteral("4.1.01.001"), QStringLiteral("9"), QStringLiteral("OPG"), {}, {},
                            {}, {}, {}, {}, false),
              QString());
    // The final argument leaves the sequence out of the search, so the wrong 9 no longer matters
    // and the three rows are found.
    EXPECT_EQ(cls.LeeCCosto(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("57"),
                            QStringLiteral("4.1.01.001"), QStringLiteral("9"), QStringLiteral("OPG"), {}, {},
                            {}, {}, {}, {}, true)
                  .count(QStringLiteral("INSERT")),
              3);
    // The second argument goes into the query as a bare number, so a text with anything more in it
    // is refused before the query runs.
    EXPECT_THROW(cls.LeeCCosto(QStringLiteral("2"), QStringLiteral("3 OR 1=1"), QStringLiteral("57"),
                               QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("OPG"), {}, {}, {},
                               {}, {}, {}, false),
                 platform::VbError);
}

} // namespace
