#include "dbdll_fixture.h"

#include "db/schema/schema.h"

namespace {

TEST_F(DbDllTest, MarkerKeepsTheTableAndNeverReachesTheServer) {
    for (bool admin : {false, true}) {
        DB_Dll& g = abre(admin);
        QString sql = QStringLiteral("SELECT COUNT(*) AS N FROM @Admin_MA_CUENTAS");
        db::Recordset rs;
        g.AbrirRecordset(sql, rs);
        EXPECT_EQ(sql, QStringLiteral("SELECT COUNT(*) AS N FROM MA_CUENTAS"));
        ASSERT_EQ(rs.State(), db::adStateOpen);
        EXPECT_EQ(rs.Fields(0).toInt(), 3) << admin; // the hidden row too: the real table
        g.gCnn.Close();
    }
    EXPECT_TRUE(m_dialogs->calls().empty());
}

TEST_F(DbDllTest, ReadsGoThroughTheSynonymsWritesDoNot) {
    DB_Dll& g = abre();
    db::Recordset rs;
    g.AbrirRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM MA_CUENTAS"), rs);
    EXPECT_EQ(rs.Fields(0).toInt(), 2); // the view hides one row

    long filas = 0;
    QString sql = QStringLiteral("UPDATE @ADMIN_MA_CUENTAS SET NOMBRE = 'x' WHERE CODIGO = 'OCULTA'");
    g.EjecutaConsultaSQL(sql, &filas);
    EXPECT_EQ(sql, QStringLiteral("UPDATE MA_CUENTAS SET NOMBRE = 'x' WHERE CODIGO = 'OCULTA'"));
    EXPECT_EQ(filas, 1);
    EXPECT_TRUE(g.gCnn.errors().isEmpty());

    // A script that drops and creates objects reads the synonym.
    QString guion = QStringLiteral("CREATE VIEW V_X AS SELECT * FROM MA_CUENTAS ; DROP VIEW V_X");
    g.EjecutaConsultaSQL(guion);
    EXPECT_TRUE(guion.contains(QStringLiteral("FROM SS_MA_CUENTAS")));
    EXPECT_TRUE(g.gCnn.errors().isEmpty());
}

// With values beside the text, the synonyms and marks still apply to the statement and never to a
// value; a write's failure stays in the collection as with a composed text.
TEST_F(DbDllTest, ValuesBesideTheTextTakeTheSynonymsOfTheTextOnly) {
    DB_Dll& g = abre();
    db::Recordset rs;
    g.AbrirRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM MA_CUENTAS WHERE CODIGO <> ?"),
                     {QStringLiteral("MA_CUENTAS")}, rs);
    EXPECT_EQ(rs.Fields(0).toInt(), 2); // through the view, as without values
    long filas = 0;
    g.EjecutaConsultaSQL(QStringLiteral("UPDATE @Admin_MA_CUENTAS SET NOMBRE = ? WHERE CODIGO = ?"),
                         {QStringLiteral("@Admin_ y 'MA_CUENTAS'"), QStringLiteral("OCULTA")}, &filas);
    EXPECT_EQ(filas, 1);
    EXPECT_EQ(g.gCnn.Execute(QStringLiteral("SELECT NOMBRE FROM MA_CUENTAS WHERE CODIGO = 'OCULTA'")).Fields(0).toString(),
              QStringLiteral("@Admin_ y 'MA_CUENTAS'"));
    g.EjecutaConsultaSQL(QStringLiteral("INSERT INTO NO_EXISTE VALUES (?)"), {1});
    ASSERT_FALSE(g.gCnn.errors().isEmpty());
    EXPECT_TRUE(m_dialogs->calls().empty());
}

TEST_F(DbDllTest, TruncatedWriteStaysAFailedWrite) {
    DB_Dll& g = abre();
    ASSERT_TRUE(db::schema::installSizeChecks(g.gCnn.sqliteHandle()));
    long filas = -1;
    g.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET CODIGO = '%1' WHERE CODIGO = '1'")
                             .arg(QString(21, QLatin1Char('x'))),
                         &filas);
    EXPECT_TRUE(m_dialogs->calls().empty());
    ASSERT_FALSE(g.gCnn.errors().isEmpty());
    EXPECT_EQ(g.gCnn.errors().Item(0).nativeError, 8152);
    EXPECT_EQ(g.gCnn.Execute(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS WHERE CODIGO = '1'"))
                  .Fields(0)
                  .toInt(),
              1);
}

TEST_F(DbDllTest, FailedWriteIsSilentAndLeavesItsErrors) {
    DB_Dll& g = abre();
    g.EjecutaConsultaSQL(QStringLiteral("INSERT INTO NO_EXISTE VALUES (1)"));
    EXPECT_TRUE(m_dialogs->calls().empty());
    ASSERT_FALSE(g.gCnn.errors().isEmpty());
    EXPECT_EQ(g.gCnn.errors().Item(0).nativeError, 208);

    // The next good write starts with a clean collection.
    g.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET NOMBRE = NOMBRE"));
    EXPECT_TRUE(g.gCnn.errors().isEmpty());

    // Transaction statements keep their errors too.
    g.EjecutaConsultaSQL(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_FALSE(g.gCnn.errors().isEmpty());

    // A write on a connection closed under the program never reached it: reopened and run once.
    long filas = 0;
    g.gCnn.Close();
    g.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET NOMBRE = 'y' WHERE CODIGO = '1'"), &filas);
    EXPECT_TRUE(g.gCnn.errors().isEmpty());
    EXPECT_EQ(filas, 1);
    EXPECT_TRUE(m_dialogs->calls().empty());
}

TEST_F(DbDllTest, FailedReadAsksThroughTheErrorQuestion) {
    DB_Dll& g = abre();
    db::Recordset rs;
    m_dialogs->answer(platform::mb::Retry);
    m_dialogs->answer(platform::mb::Abort);
    g.AbrirRecordset(QStringLiteral("SELECT * FROM NO_EXISTE"), rs);
    EXPECT_EQ(rs.State(), db::adStateClosed);
    ASSERT_EQ(m_dialogs->calls().size(), 2u);
    EXPECT_TRUE(m_dialogs->calls()[0].title.contains(QStringLiteral("AbrirRecordset")));
    EXPECT_TRUE(m_dialogs->calls()[0].text.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (")));

    // CierraRecordset on a recordset never opened does nothing.
    db::Recordset nuevo;
    g.CierraRecordset(nuevo);
    EXPECT_EQ(m_dialogs->calls().size(), 2u);
}

TEST_F(DbDllTest, SynonymRewriteTable) {
    DB_Dll& g = gDB();
    g.gEsAdmin = false;
    db::session::gConfidencialidad = true;
    struct Caso {
        const char* entrada;
        const char* salida;
    };
    const Caso casos[] = {
        {"SELECT * FROM MA_CUENTAS WHERE CODIGO = '1'", "SELECT * FROM SS_MA_CUENTAS WHERE CODIGO = '1'"},
        {"SELECT * FROM @Admin_MA_CUENTAS", "SELECT * FROM MA_CUENTAS"},
        {"SELECT * FROM @admin_MA_CUENTAS A JOIN MA_CUENTAS B ON 1=1",
         "SELECT * FROM MA_CUENTAS A JOIN MA_CUENTAS B ON 1=1"},
        // Positions the old rewriting missed: end of text, before a comma or a closing parenthesis, start.
        {"SELECT MA_CUENTAS.CODIGO FROM MA_CUENTAS", "SELECT SS_MA_CUENTAS.CODIGO FROM SS_MA_CUENTAS"},
        {"SELECT * FROM MA_CUENTAS,V_TA_CAJAS", "SELECT * FROM SS_MA_CUENTAS,SS_V_TA_CAJAS"},
        {"SELECT * FROM (SELECT * FROM V_TA_CAJAS)", "SELECT * FROM (SELECT * FROM SS_V_TA_CAJAS)"},
        {"MA_CUENTAS", "SS_MA_CUENTAS"},
        {"SELECT * FROM\nmv_asientos\tWHERE 1=1", "SELECT * FROM\nSS_MV_ASIENTOS\tWHERE 1=1"},
        {"{MA_CUENTAS.CODIGO}", "{SS_MA_CUENTAS.CODIGO}"},
        {"SELECT * FROM AC_CUENTASDIARIO_CCOSTO X, AC_CUENTASDIARIO Y",
         "SELECT * FROM SS_AC_CUENTAS_DIARIO_CCOSTO X, SS_AC_CUENTASDIARIO Y"},
        {"SELECT * FROM V_TA_DEPOSITO D JOIN V_TA_FAMILIAS F ON 1=1",
         "SELECT * FROM SS_V_TA_DEPOSITO D JOIN SS_V_TA_FAMILIAS F ON 1=1"},
        // Longer names and the caller's own views stay.
        {"SELECT * FROM SS_V_TA_CAJAS, MA_CUENTAS_X", "SELECT * FROM SS_V_TA_CAJAS, MA_CUENTAS_X"},
        {"SELECT * FROM @Admin_V_TA_CAJAS, V_TA_CAJAS", "SELECT * FROM V_TA_CAJAS, SS_V_TA_CAJAS"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(g.SS_TSinonimos(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.salida)) << c.entrada;

    // Journal entries without the confidentiality setting read every table directly.
    db::session::gConfidencialidad = false;
    EXPECT_EQ(g.SS_TSinonimos(QStringLiteral("SELECT * FROM MV_ASIENTOS, @Admin_X JOIN MA_CUENTAS M ON 1=1")),
              QStringLiteral("SELECT * FROM MV_ASIENTOS, X JOIN MA_CUENTAS M ON 1=1"));
    g.gEsAdmin = true;
    EXPECT_EQ(g.SS_TSinonimos(QStringLiteral("SELECT * FROM @Admin_X, MA_CUENTAS")),
              QStringLiteral("SELECT * FROM X, MA_CUENTAS"));
}

} // namespace
