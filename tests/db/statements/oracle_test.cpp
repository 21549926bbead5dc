// The Oracle dialect as text, and the statement execution on a recording connection.
#include "recording_backend.h"

#include "db/statements.h"
#include "platform/errors.h"
#include "platform/regional.h"

#include <gtest/gtest.h>

namespace {

// Runs each test against a connection marked as Oracle whose backend writes what it receives into
// log, so tests can compare statements and transaction calls in the order they arrived.
class Oracle : public ::testing::Test {
protected:
    void SetUp() override {
        platform::RegionalSettings::resetToDefault();
        backend = conexionOracleGrabadora(log);
    }
    // The backend keeps a pointer to log, a member of this fixture, so the program-wide connection
    // must let go of it before the fixture is destroyed.
    void TearDown() override {
        gDB().gCnn = db::Connection();
        gDB().gConnString.clear();
    }
    QStringList log;
    // Owned by the connection, not by the fixture: usable until the connection is replaced.
    RecordingBackend* backend = nullptr;
};

struct Traduccion {
    const char* entrada;
    const char* salida; // compared with runs of blanks collapsed
};

TEST_F(Oracle, TranslationTable) {
    // Several rows fix where translation stops. LEN is replaced after SELECT but kept inside MAX(
    // and after a comma; a date already within TO_DATE is not wrapped again; CONVERT around
    // GETDATE() keeps its 103. An empty text becomes IS NULL in a condition but stays in a SET,
    // since Oracle treats '' as NULL and no comparison with = matches NULL. The row limit goes in
    // before GROUP BY or ORDER BY, opening a WHERE if there is none.
    const Traduccion casos[] = {
        {"len", "LENGTH"},
        {"Codigo", "Codigo"},
        {"SELECT LEN(Nombre) FROM T", "SELECT LENGTH(Nombre) FROM T"},
        {"SELECT LEN   (Nombre) FROM T", "SELECT LENGTH(Nombre) FROM T"},
        {"SELECT MAX(LEN(Nombre)),LEN(x) FROM T", "SELECT MAX(LEN(Nombre)),LEN(x) FROM T"},
        {"SELECT TOP 10 * FROM T WHERE a = 1 ORDER BY b",
         "SELECT * FROM T WHERE a = 1 AND ROWNUM <= 10 ORDER BY b"},
        {"SELECT TOP 5 * FROM T", "SELECT * FROM T WHERE ROWNUM <= 5"},
        {"SELECT TOP 3 a, COUNT(*) FROM T WHERE b = 1 GROUP BY a",
         "SELECT a, COUNT(*) FROM T WHERE b = 1 AND ROWNUM <= 3 GROUP BY a"},
        {"SELECT * FROM T WHERE F >= '25/12/2020'",
         "SELECT * FROM T WHERE F >= TO_DATE('25/12/2020','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE F = '5/1/2020'",
         "SELECT * FROM T WHERE F = TO_DATE('05/01/2020','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE F = TO_DATE('25/12/2020','DD/MM/YYYY')",
         "SELECT * FROM T WHERE F = TO_DATE('25/12/2020','DD/MM/YYYY')"},
        {"SELECT [Nombre Largo] FROM [Mi Tabla]", "SELECT \"Nombre Largo\" FROM \"Mi Tabla\""},
        {"SELECT CONVERT(NVARCHAR, Fecha, 103) FROM T", "SELECT TO_CHAR( Fecha, 'DD/MM/YYYY') FROM T"},
        {"SELECT CONVERT(NVARCHAR, GETDATE(), 103) FROM T", "SELECT TO_CHAR( GETDATE(), 103) FROM T"},
        {"SELECT CONVERT(INT, x) FROM T", "SELECT TO_NUMBER( x) FROM T"},
        {"UPDATE T SET a = '' WHERE b = '' AND c=''", "UPDATE T SET a = '' WHERE b IS NULL AND c IS NULL"},
        {"SELECT ISNULL(a,0), SUBSTRING(b,1,2), Charindex('x', b) FROM T",
         "SELECT NVL(a,0), SUBSTR(b,1,2), InStr('x', b) FROM T"},
    };
    for (const Traduccion& c : casos) {
        const QString r = gDB().ORACLE_Dicc(QString::fromUtf8(c.entrada));
        // Only the result is collapsed and trimmed, so the expected texts must themselves be
        // written with single blanks.
        EXPECT_EQ(r.simplified(), QString::fromUtf8(c.salida)) << c.entrada;
    }
    // Exact text of a row limit: head, body, condition and the order clause at the end.
    EXPECT_EQ(
        gDB().ORACLE_Dicc(QStringLiteral("SELECT TOP 10 * FROM T WHERE a = 1 ORDER BY b")).toStdString(),
        "SELECT  * FROM T WHERE a = 1    AND ROWNUM <= 10  ORDER BY b");
}

TEST_F(Oracle, BrokenTextsRaiseInvalidArgument) {
    // The first text has a literal that is never closed, the second a row limit with nothing after
    // the number.
    for (const char* s : {"SELECT * FROM T WHERE a = 'x", "SELECT TOP 5"}) {
        try {
            gDB().ORACLE_Dicc(QString::fromLatin1(s));
            // Reached only when no error was raised; without it, a call that returns normally
            // would pass unnoticed.
            ADD_FAILURE() << s;
        } catch (const platform::VbError& e) {
            EXPECT_EQ(e.number(), 5) << s;
        }
    }
}

TEST_F(Oracle, NotOracleLeavesTextUnchanged) {
    // Both the connection and its text are replaced, so nothing of the Oracle set-up from SetUp
    // remains. The texts below hold LEN, TOP, brackets and '', which the Oracle road would
    // rewrite.
    gDB().gCnn = db::Connection();
    gDB().gConnString = QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database=x;");
    for (const char* s : {"LEN", "SELECT TOP 5 * FROM [T] WHERE a = ''"})
        EXPECT_EQ(gDB().ORACLE_Dicc(QString::fromLatin1(s)), QString::fromLatin1(s));
    EXPECT_EQ(ModGlobal::AdaptaSQLMotor(QStringLiteral("LEN")), QStringLiteral("LEN"));
}

TEST_F(Oracle, AdaptaSQLMotor) {
    EXPECT_EQ(ModGlobal::AdaptaSQLMotor(QStringLiteral("len")), QStringLiteral("LENGTH"));
    // Only the bare word is translated here; followed by a parenthesis it stays. In the next
    // check, the TOP at the end of STOP must not be taken for a row limit.
    EXPECT_EQ(ModGlobal::AdaptaSQLMotor(QStringLiteral("LEN(x)")), QStringLiteral("LEN(x)"));
    EXPECT_EQ(ModGlobal::AdaptaSQLMotor(QStringLiteral("SELECT * FROM STOP")),
              QStringLiteral("SELECT * FROM STOP"));
    // Compared with its blanks intact: the limit is added as a WHERE at the very end, after the
    // table hint.
    EXPECT_EQ(ModGlobal::AdaptaSQLMotor(QStringLiteral("Select TOP 1 * from Control_Acceso  with(nolock) ")),
              QStringLiteral("Select  *  from Control_Acceso  with(nolock)  WHERE ROWNUM <=  1 "));
}

TEST_F(Oracle, TransactionScriptRunsStatementByStatement) {
    // Inserts report 3 rows and other statements 2, so the total shows whether both counts were
    // added: 3 + 2 = 5.
    backend->filas = [](const QString& t) { return t.startsWith(QLatin1String("INSERT")) ? 3L : 2L; };
    QString texto =
        QStringLiteral("SET NOCOUNT ON\r\nBEGIN TRANSACTION\r\nINSERT INTO T (a) SELECT a FROM U\r\n"
                       "COMMIT TRANSACTION\r\nUPDATE T SET a = 2 WHERE b = ''\r\nGO");
    long filas = 0;
    // The script is passed as a variable because the call consumes it: it is expected to be empty
    // afterwards.
    gDB().EjecutaConsultaSQL(texto, &filas);
    // Stops the test here if the count differs, as the entries are read by index below. SET
    // NOCOUNT ON leaves no entry, and the begin and commit arrive as transaction calls, not as
    // executed text.
    ASSERT_EQ(log.size(), 4) << log.join(u'|').toStdString();
    EXPECT_EQ(log[0], QStringLiteral("<begin>"));
    EXPECT_EQ(log[1], QStringLiteral("INSERT INTO T (a) SELECT a FROM U"));
    EXPECT_EQ(log[2], QStringLiteral("<commit>"));
    // A last GO without a line break stays with the last statement.
    EXPECT_EQ(log[3].simplified(), QStringLiteral("UPDATE T SET a = 2 WHERE b IS NULL GO"));
    EXPECT_EQ(filas, 5);
    EXPECT_TRUE(texto.isEmpty());
    EXPECT_TRUE(gDB().gCnn.errors().isEmpty());
}

TEST_F(Oracle, WhatIsNotExecuted) {
    // Neither a lone SET nor a SELECT reaches the backend through this method.
    gDB().EjecutaConsultaSQL(QStringLiteral("SET NOCOUNT ON"));
    gDB().EjecutaConsultaSQL(QStringLiteral("SELECT * FROM T"));
    EXPECT_TRUE(log.isEmpty());
    // Leading text is dropped; IF NOT EXISTS is filtered and the guarded CREATE runs.
    gDB().EjecutaConsultaSQL(QStringLiteral("xx yy INSERT INTO T VALUES (1)"));
    gDB().EjecutaConsultaSQL(QStringLiteral("IF NOT EXISTS (SELECT 1 FROM U) CREATE TABLE U (a int)"));
    // A keyword inside a literal cuts the statement there.
    gDB().EjecutaConsultaSQL(QStringLiteral("INSERT INTO T (FECHA_UPDATE ) VALUES (1)"));
    // Four entries from three calls: the column name FECHA_UPDATE is split where UPDATE begins,
    // and the condition of IF NOT EXISTS leaves no entry of its own.
    EXPECT_EQ(log, (QStringList{
                       QStringLiteral("INSERT INTO T VALUES (1)"), QStringLiteral("CREATE TABLE U (a int)"),
                       QStringLiteral("INSERT INTO T (FECHA_"), QStringLiteral("UPDATE ) VALUES (1)")}));
}

TEST_F(Oracle, FailingStatementStopsTheRest) {
    // An empty text means success, so only statements starting with UPDATE fail.
    backend->falla = [](const QString& t) {
        return t.startsWith(QLatin1String("UPDATE")) ? QStringLiteral("ORA-00942") : QString();
    };
    // No separators are needed: each keyword starts a new statement.
    gDB().EjecutaConsultaSQL(
        QStringLiteral("BEGIN TRANSACTION INSERT INTO T VALUES (1) UPDATE T SET a = 1 DELETE FROM T"));
    // The backend logs a statement before deciding whether it fails, so the failed UPDATE is
    // listed while the DELETE after it was never sent.
    EXPECT_EQ(log, (QStringList{QStringLiteral("<begin>"), QStringLiteral("INSERT INTO T VALUES (1)"),
                                QStringLiteral("UPDATE T SET a = 1")}));
    ASSERT_EQ(gDB().gCnn.errors().Count(), 1);
    EXPECT_EQ(gDB().gCnn.errors().Item(0).description, QStringLiteral("ORA-00942"));
    // The begin raised the depth from 0 to 1, and no commit or rollback followed to lower it;
    // ending the transaction is left to the caller.
    EXPECT_EQ(backend->depth, 1) << "the transaction begun stays open";
}

} // namespace
