/*
 * Tests the adapter that lets T-SQL run on SQLite, at three depths: the answers of whole batches,
 * the nodes and texts a translation produces, and the exact decimals and write checks underneath.
 * The batch tests go through Runner, whose database is loaded with kFixture and whose rows come
 * back as text such as "a|b;c|d", NULL written out. The translation tests need no database and
 * compare texts, node kinds or the identity of shared results. The translation cache, its counters
 * and the clock outlive a test, so counts are taken as differences and a fixed clock is reset.
 */
#include "db/tsql/exact.h"
#include "db/tsql/tsql.h"
#include "platform/dates.h"
#include "tsql_runner.h"

#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using tsqltest::Runner;

#define EXPECT_EQ_Q(a, b) EXPECT_EQ((a).toStdString(), std::string(b))

namespace {

// Plain SQLite, run through exec without translation; COLLATE TSQL is known because Runner's
// constructor registers the adapter first. The four rows give the cases something to meet: a key
// in lower case, a NULL and a negative balance, a date with a time, a leap day, and one row, P3,
// with Baja at 1. Many expected values count on these rows, so a change here moves them too.
const char* kFixture =
    "CREATE TABLE Prov (Codigo TEXT COLLATE TSQL PRIMARY KEY, Nombre TEXT COLLATE TSQL, Saldo REAL,"
    " Alta TEXT COLLATE TSQL, Baja INTEGER);"
    "INSERT INTO Prov VALUES ('P1', 'Alfa SA', 100.5, '2024-03-15', 0), ('p2', 'beta srl', NULL,"
    " '2024-01-31 10:30:00', 0), ('P3', 'Gamma', -20, '2023-12-31', 1), ('X9', 'zeta', 0, '2024-02-29', 0);"
    "CREATE TABLE TA_CONFIGURACION (GRUPO TEXT COLLATE TSQL, CLAVE TEXT COLLATE TSQL,"
    " VALOR TEXT COLLATE TSQL, VALORAUX TEXT COLLATE TSQL);"
    "INSERT INTO TA_CONFIGURACION VALUES ('DATOS', 'DeshabilitaBusquedaCodigo', 'SI', 'x');";

// Google Test builds a new fixture object for each test, so r starts as an empty database and
// SetUp loads the four rows afresh; what one test writes is not seen by the next.
class TsqlFixture : public ::testing::Test {
protected:
    void SetUp() override { r.exec(kFixture); }
    Runner r;
};

// expected is the answer of the last SELECT in the batch, columns joined by | and rows by ;, so a
// missing ORDER BY may leave the row order to SQLite.
struct Case {
    const char* tsql;
    const char* expected;
};

// Each T-SQL text with what the server answers on the fixture.
const Case kCases[] = {
    // comparison and ordering follow the server's default collation
    {"SELECT CASE WHEN 'abc ' = 'ABC' THEN 1 ELSE 0 END", "1"},
    {"SELECT CASE WHEN 'abc' <> 'ABC' THEN 1 ELSE 0 END", "0"},
    {"SELECT Codigo FROM Prov WHERE Codigo = 'p1'", "P1"},
    {"SELECT Codigo FROM Prov WHERE ISNULL(Nombre, '') = 'ALFA SA'", "P1"},
    {"SELECT Codigo FROM Prov WHERE LTRIM(RTRIM(Codigo)) ='P2'", "p2"},
    {"SELECT Codigo FROM Prov ORDER BY Codigo", "P1;p2;P3;X9"},
    {"SELECT COUNT(*) FROM Prov WHERE LTRIM(Codigo) IN ('p1', 'p3') AND RTRIM(Nombre) NOT IN ('gamma')", "1"},
    {"SELECT Nombre FROM Prov ORDER BY Nombre DESC", "zeta;Gamma;beta srl;Alfa SA"},
    {"SELECT UPPER(LEFT(Codigo, 1)), COUNT(*) FROM Prov GROUP BY LEFT(Codigo, 1) ORDER BY 1", "P|3;X|1"},
    // hints, TOP, names, prefixes, comments
    {"SELECT TOP 1  * FROM dbo.Prov with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='X9'",
     "X9|zeta|0|2024-02-29|0"},
    {"select top 2 Codigo from [dbo].[Prov] WITH (NOLOCK, INDEX(1)) order by Codigo desc", "X9;P3"},
    {"SELECT DISTINCT TOP (1) Baja FROM Prov ORDER BY Baja", "0"},
    {"SELECT Codigo FROM Prov (NOLOCK) WHERE Codigo = (SELECT TOP 1 Codigo FROM Prov ORDER BY Saldo DESC)",
     "P1"},
    {"SELECT TOP 100 PERCENT Codigo FROM Prov WHERE Baja = 1", "P3"},
    {"SELECT x.Codigo FROM mibase..Prov x WHERE x.[Codigo] = N'P3' -- with(nolock) TOP 1\n", "P3"},
    {"SELECT /* ISNULL( 'a' + */ 'with(nolock) [x] N''y'' -- TOP 1'", "with(nolock) [x] N'y' -- TOP 1"},
    {"SELECT 'dbo.x ISNULL( [y] ' + 'GETDATE()', \"Codigo\" FROM Prov WHERE Nombre = 'Gamma' /* SELECT 1 */",
     "dbo.x ISNULL( [y] GETDATE()|P3"},
    {"SELECT [Nombre] AS [Razon Social] FROM Prov WHERE Codigo LIKE 'x%'", "zeta"},
    // + joins text and adds numbers, with T-SQL precedence
    {"SELECT 'a' + Codigo + '/' + Nombre FROM Prov WHERE Codigo = 'P3'", "aP3/Gamma"},
    {"SELECT 1 + 2 * 3, (1 + 2) * 3, 10 - 2 + 3, 2 + 3 - 1", "7|9|11|4"},
    {"SELECT Saldo + 1, 'n' + NULL, Saldo * 2 + Baja FROM Prov WHERE Codigo = 'P3'", "-19|NULL|-39"},
    {"SELECT ISNULL(Codigo, N'''') + ISNULL(NULL, N'''') + '-' + CONVERT(VARCHAR(20), Saldo) FROM Prov "
     "WHERE Codigo = 'P1'",
     "P1'-100.5"},
    {"SELECT CASE WHEN Baja = 1 THEN 'B' ELSE 'A' END + Codigo FROM Prov WHERE Codigo IN ('p1', 'P3') ORDER "
     "BY 1",
     "AP1;BP3"},
    {"SELECT '1' + '2', 1 + 2, -1 + 5", "12|3|4"},
    // LIKE as T-SQL
    {"SELECT Codigo FROM Prov WHERE Codigo LIKE '[a-p]%' ORDER BY Codigo", "P1;p2;P3"},
    {"SELECT Codigo FROM Prov WHERE Codigo LIKE '[^p]_' ", "X9"},
    {"SELECT Codigo FROM Prov WHERE Nombre LIKE '%SA' OR Nombre LIKE 'beta\\_%' ESCAPE '\\'", "P1"},
    {"SELECT CASE WHEN '50%' LIKE '50[%]' THEN 1 ELSE 0 END, CASE WHEN 'abc  ' LIKE 'ABC' THEN 1 ELSE 0 END",
     "1|1"},
    // functions
    {"SELECT LEN('ab  '), LEN(''), DATALENGTH('ab  '), LEN(NULL)", "2|0|4|NULL"},
    {"SELECT CHARINDEX('B', 'abcb'), CHARINDEX('b', 'abcb', 3), CHARINDEX('z', 'abc')", "2|4|0"},
    {"SELECT SUBSTRING('abcdef', 2, 3), REPLACE('ABCabc', 'b', 'x'), LTRIM('  a '), RTRIM(' a  ') + '|'",
     "bcd|AxCaxc|a | a|"},
    {"SELECT NULLIF(1, 1), NULLIF(1, 2), IIF(1 > 2, 'si', 'no'), ISNULL(NULL, 5)", "NULL|1|no|5"},
    {"SELECT SPACE(3) + 'x', REPLICATE('ab', 3), STR(12.345, 8, 2), STR(5), RIGHT('00012', 3)",
     "   x|ababab|   12.35|         5|012"},
    {"SELECT ROUND(2.675, 2), ROUND(-2.5, 0), ROUND(7, -1), FLOOR(-1.5), CEILING(1.2), ABS(-3)",
     "2.68|-3|10|-2|2|3"},
    {"SELECT UPPER('ñandú'), LOWER('ÁRBOL')", "ÑANDÚ|árbol"},
    // dates
    {"SELECT CONVERT(varchar, Alta, 103), CONVERT(NVARCHAR,Alta,112) FROM Prov WHERE Codigo = 'P1'",
     "15/03/2024|20240315"},
    {"SELECT CONVERT(varchar(8), Alta, 108), CONVERT(varchar(20), Alta, 120) FROM Prov WHERE Codigo = 'p2'",
     "10:30:00|2024-01-31 10:30:00"},
    {"SELECT CONVERT(datetime, '15/03/2024', 103), CAST('20240315' AS datetime), CONVERT(datetime, "
     "'2024-03-15 08:05')",
     "2024-03-15|2024-03-15|2024-03-15 08:05:00"},
    {"SELECT Codigo FROM Prov WHERE Alta >= '20240301' AND Alta < '16/03/2024'", "P1"},
    {"SELECT Codigo FROM Prov WHERE Alta BETWEEN '01/01/2024' AND '20240131 23:59:59' ORDER BY Codigo", "p2"},
    {"SELECT DATEADD(day, 1, '2024-02-28'), DATEADD(month, 1, '2024-01-31'), DATEADD(yy, -1, '2024-02-29')",
     "2024-02-29|2024-02-29|2023-02-28"},
    {"SELECT DATEADD(hh, 2, '2024-03-15 23:30:00'), DATEADD(mi, -30, '2024-03-15')",
     "2024-03-16 01:30:00|2024-03-14 23:30:00"},
    {"SELECT DATEDIFF(year, '2023-12-31', '2024-01-01'), DATEDIFF(month, '2024-01-31', '2024-02-01'),"
     " DATEDIFF(day, '2024-03-15 23:59', '2024-03-16 00:01'), DATEDIFF(dd, '2024-03-16', '2024-03-15')",
     "1|1|1|-1"},
    {"SELECT DATEDIFF(week, '2024-03-16', '2024-03-17'), DATEDIFF(hour, '2024-03-15 10:59', '2024-03-15 "
     "11:00'),"
     " DATEDIFF(minute, '2024-03-15 10:00:59', '2024-03-15 10:01:00')",
     "1|1|1"},
    {"SELECT YEAR(Alta), MONTH(Alta), DAY(Alta), DATEPART(weekday, Alta), DATEPART(dy, Alta) FROM Prov "
     "WHERE Codigo = 'X9'",
     "2024|2|29|5|60"},
    {"SELECT CAST(Saldo AS int), CAST('12' AS int) + 1, CAST(Saldo AS varchar(3)), CAST(2.456 AS "
     "decimal(10,2)),"
     " CONVERT(money, '3.5') FROM Prov WHERE Codigo = 'P1'",
     "100|13|100|2.46|3.5"},
    {"SELECT CONVERT(INT, '  7 '), CAST(1 AS bit), CONVERT(char(4), 'ab') + '|'", "7|1|ab  |"},
    // statements the program writes
    {"DELETE Prov WHERE Codigo = 'P3' SELECT COUNT(*) FROM Prov", "3"},
    {"INSERT Prov (Codigo, Nombre) VALUES ('N1', 'Nuevo') SELECT Nombre FROM Prov WHERE Codigo = 'n1'",
     "Nuevo"},
    {"INSERT INTO Prov (Codigo, Nombre) SELECT Codigo + 'B', Nombre FROM Prov WHERE Baja = 1\r\n"
     "SELECT Codigo FROM Prov WHERE Codigo LIKE '%B'",
     "P3B"},
    {"UPDATE Prov SET Nombre = Nombre + ' (baja)' WHERE Baja = 1; SELECT Nombre FROM Prov WHERE Baja = 1",
     "Gamma (baja)"},
    {"SELECT Codigo, Nombre INTO #tmp FROM Prov WHERE Baja = 0\nSELECT COUNT(*) FROM #tmp WHERE Codigo <> "
     "'x9'",
     "2"},
    // a literal written into a column stays as written (Alta is a text column here; a date column's
    // checks store its one form), while a comparison still reads it as a date
    {"INSERT INTO Prov (Codigo, Alta) VALUES ('D1', '05/04/2024')\r\nUPDATE Prov SET Alta = '6/4/2024 10:15' "
     "WHERE Codigo = 'P1'\r\nSELECT Alta FROM Prov WHERE Codigo IN ('D1', 'P1') ORDER BY Codigo",
     "05/04/2024;6/4/2024 10:15"},
    {"SELECT Codigo FROM Prov WHERE Alta = '15/03/2024' OR Alta = '29/02/2024'", "P1;X9"},
    {"TRUNCATE TABLE Prov; SELECT COUNT(*) FROM Prov", "0"},
    {"SET NOCOUNT ON SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED SET DATEFORMAT dmy SELECT 1", "1"},
    {"SELECT @@TRANCOUNT; BEGIN TRANSACTION SELECT @@TRANCOUNT COMMIT TRANSACTION", "1"},
    {"EXEC sp1_getCfg 'deshabilitabusquedacodigo'", "SI|x"},
    {"EXECUTE dbo.sp1_getCfg @Campo = N'DeshabilitaBusquedaCodigo'", "SI|x"},
    // control flow
    {"IF EXISTS (SELECT 1 FROM Prov WHERE Codigo = 'P1') SELECT 'si' ELSE SELECT 'no'", "si"},
    {"IF NOT EXISTS(SELECT 1 FROM Prov WHERE Codigo = 'Z') BEGIN INSERT INTO Prov (Codigo) VALUES ('Z') "
     "UPDATE Prov SET Baja = 2 WHERE Codigo = 'z' END ELSE SELECT 'no' SELECT Baja FROM Prov WHERE Codigo = "
     "'Z'",
     "2"},
    {"IF (SELECT COUNT(*) FROM Prov) > 10 SELECT 'muchos' ELSE IF 1 = 1 SELECT 'pocos'", "pocos"},
    {"IF OBJECT_ID('dbo.Prov') IS NOT NULL SELECT 'hay'", "hay"},
    {"UPDATE Prov SET Baja = 9 WHERE Codigo = 'nuevo' IF @@ROWCOUNT = 0 INSERT INTO Prov (Codigo, Baja) "
     "VALUES "
     "('NUEVO', 1) SELECT Baja FROM Prov WHERE Codigo = 'nuevo'",
     "1"},
    {"SELECT Codigo INTO #t FROM Prov IF OBJECT_ID('tempdb..#t') IS NOT NULL DROP TABLE #t "
     "SELECT COUNT(*) FROM sysobjects",
     "2"},
    // dropping what may not be there
    {"CREATE VIEW V1 AS SELECT 1 AS X DROP VIEW IF EXISTS dbo.V1 DROP VIEW IF EXISTS [V1] "
     "SELECT COUNT(*) FROM sysobjects WHERE xtype = 'V'",
     "0"},
    {"DROP TABLE IF EXISTS [dbo].[Prov]; DROP TABLE IF EXISTS Nada; SELECT COUNT(*) FROM sys.tables", "1"},
    {"drop table if exists #t SELECT Codigo INTO #t FROM Prov DROP TABLE IF EXISTS #t SELECT 'ok'", "ok"},
    // catalogue
    {"SELECT name, xtype FROM sysobjects WHERE name = 'prov'", "Prov|U"},
    {"SELECT COUNT(*) FROM sys.tables WHERE name = 'TA_CONFIGURACION'", "1"},
    {"SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'prov' AND ORDINAL_POSITION = 2",
     "Nombre"},
};

// Each pair gets its own Runner because some batches delete, truncate or drop Prov. The catch
// turns an exception into a failure of that pair, so the remaining ones still run. A batch that
// opens a transaction and reads the count shows the rule for the answer: the 0 read before BEGIN
// is replaced by the 1 read after it, and COMMIT leaves that 1 in place.
TEST(Tsql, ConstructsAnswerAsTheServer) {
    // Values to know before adding a pair: dates are read day first and a midnight time is
    // dropped, so '15/03/2024' answers 2024-03-15, while '2024-03-15 08:05' answers with seconds
    // added. One month after 2024-01-31 is 2024-02-29, the last day there is. DATEDIFF counts
    // boundaries crossed, not time passed: 23:59 to 00:01 on the next date is one day. Halves
    // round away from zero, so ROUND(-2.5, 0) is -3, and LEN ignores trailing blanks that
    // DATALENGTH counts.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tsql);
        try {
            Runner run; // each case on a fresh copy of the fixture
            run.exec(kFixture);
            EXPECT_EQ(run.run(QString::fromUtf8(c.tsql)).toStdString(), c.expected);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Follows one view through its life: made as a placeholder when missing, redefined, found in the
// catalogue and dropped. The placeholder is created through EXEC because in T-SQL a CREATE VIEW
// must stand alone in its batch and cannot follow an IF; Runner translates the text inside the
// literal when it gets to that node.
TEST_F(TsqlFixture, ServerViewIsCreatedThenRedefinedAndDropped) {
    // Two entries, one of which the view must leave out: type FC is not in its list, while 'opg'
    // in lower case matches 'OPG'. The entry's account is 'c1' and the table has 'C1', so the join
    // works only through the collation.
    r.exec(
        "CREATE TABLE MV_ASIENTOS (FECHA TEXT, TC TEXT COLLATE TSQL, SUCURSAL TEXT, NUMERO TEXT, LETRA TEXT,"
        " CUENTA TEXT COLLATE TSQL, CABNOMBRE TEXT, \"DEBE-HABER\" TEXT, IMPORTE REAL, MONEDA INTEGER,"
        " COTIZACION REAL, DETALLE TEXT, FechaHora_Grabacion TEXT, USUARIO_LOGEADO TEXT, SECUENCIA INTEGER);"
        "CREATE TABLE MA_CUENTAS (CODIGO TEXT COLLATE TSQL, DESCRIPCION TEXT);"
        "INSERT INTO MA_CUENTAS VALUES ('C1', 'Proveedor Uno');"
        "INSERT INTO MV_ASIENTOS VALUES ('2024-03-15', 'opg', '0001', '00000012', 'X', 'c1', NULL, 'D', "
        "10.5, 1,"
        " 1, 'pago', '2024-03-15 10:00:00', 'ana', 1), ('2024-03-15', 'FC', '0001', '1', 'A', 'C1', NULL, "
        "'H',"
        " 3, 1, 1, '', '', 'ana', 1);");
    const QString create = "IF OBJECT_ID('dbo.CO_PAGOS_REALIZADOS','V') IS NULL EXEC('CREATE VIEW "
                           "dbo.CO_PAGOS_REALIZADOS AS SELECT 1 AS IDTEMP'); ";
    r.run(create);
    EXPECT_EQ_Q(r.run("select top 1 * from CO_PAGOS_REALIZADOS"), "1");
    r.run(create); // already there: nothing happens
    r.run(
        "ALTER VIEW dbo.CO_PAGOS_REALIZADOS AS SELECT A.FECHA, A.TC, ISNULL(A.SUCURSAL, N'') + "
        "ISNULL(A.NUMERO, N'') + ISNULL(A.LETRA, N'') AS IDCOMPROBANTE, A.CUENTA, COALESCE(A.CABNOMBRE, "
        "C.DESCRIPCION) AS NOMBRE, A.[DEBE-HABER], A.IMPORTE, A.MONEDA, A.COTIZACION, A.DETALLE, "
        "A.FechaHora_Grabacion, A.USUARIO_LOGEADO AS USUARIO FROM dbo.MV_ASIENTOS AS A LEFT OUTER JOIN "
        "dbo.MA_CUENTAS AS C ON A.CUENTA = C.CODIGO WHERE A.TC IN ('PG', 'OPG', 'PGFP') AND A.SECUENCIA = 1");
    // '0001' + '00000012' + 'X' gives the first column. CABNOMBRE is NULL, so COALESCE takes the
    // name from MA_CUENTAS.
    EXPECT_EQ_Q(r.run("SELECT IDCOMPROBANTE, NOMBRE, [DEBE-HABER] FROM CO_PAGOS_REALIZADOS"),
                "000100000012X|Proveedor Uno|D");
    EXPECT_EQ_Q(r.run("SELECT COUNT(*) FROM sys.views WHERE name = 'co_pagos_realizados'"), "1");
    // The older way to ask for a view: by id, with an N literal and brackets around both parts of
    // the name, then by OBJECTPROPERTY.
    r.run("if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[CO_PAGOS_REALIZADOS]') and "
          "OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[CO_PAGOS_REALIZADOS] ");
    EXPECT_EQ_Q(r.run("SELECT COUNT(*) FROM sysobjects WHERE xtype = 'V'"), "0");
    // the form that drops a saved view: missing view, nothing to do
    EXPECT_NO_THROW(
        r.run("IF EXISTS (SELECT 1 FROM sys.views WHERE name = 'VTP_X') DROP VIEW [dbo].[VTP_X]"));
}

// For each family the inner query takes the greatest smaller code that is also shorter. '0101'
// finds '01'; '01' has nothing below it, and for '02' the smaller codes '01' and '0101' are not
// shorter, so both answer NULL. The inner TOP 1 must stay with its own ORDER BY, while TOP 100
// PERCENT limits nothing.
TEST_F(TsqlFixture, SubqueryWithTopAndOrderGivesThePreviousRow) {
    r.exec("CREATE TABLE V_TA_FAMILIAS (IdFamilia TEXT COLLATE TSQL, Descripcion TEXT COLLATE TSQL);"
           "INSERT INTO V_TA_FAMILIAS VALUES ('01', 'Uno'), ('0101', 'Uno uno'), ('02', 'Dos');");
    const QString sql = QStringLiteral("SELECT     TOP 100 PERCENT IdFamilia, Descripcion, ") +
                        "(SELECT     TOP 1 idfamilia FROM v_ta_familias a  " +
                        " Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < "
                        "Len(LTrim(RTrim(b.IdFamilia)))) " +
                        " ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b ORDER BY IdFamilia";
    EXPECT_EQ_Q(r.run(sql), "01|Uno|NULL;0101|Uno uno|01;02|Dos|NULL");
}

// The first batch must leave no T1 behind. The second proves that both writes are kept, and its
// UPDATE finds 'T1' by 't1'. Using the key again also works only if the rollback took the first
// insert away, since Codigo is the primary key.
TEST_F(TsqlFixture, TransactionsFollowTheBatch) {
    r.run("BEGIN TRAN INSERT INTO Prov (Codigo) VALUES ('T1') ROLLBACK TRAN");
    EXPECT_EQ_Q(r.run("SELECT COUNT(*) FROM Prov WHERE Codigo = 'T1'"), "0");
    r.run("BEGIN TRANSACTION; INSERT INTO Prov (Codigo) VALUES ('T1'); UPDATE Prov SET Baja = 5 WHERE Codigo "
          "= 't1';"
          " COMMIT TRANSACTION");
    EXPECT_EQ_Q(r.run("SELECT Baja FROM Prov WHERE Codigo = 'T1'"), "5");
}

TEST_F(TsqlFixture, KeyViolationsStillReachTheCaller) {
    // The key P1 is in the fixture; case and the trailing blank do not make 'p1 ' a new one, so
    // the primary key refuses it and query throws.
    EXPECT_THROW(r.run("INSERT INTO Prov (Codigo) VALUES ('p1 ')"),
                 std::runtime_error); // same key to the server
}

TEST(TsqlTranslate, BatchSplitsIntoNodes) {
    using K = db::tsql::Node::Kind;
    // Seven statements, seven nodes: SET NOCOUNT and GO become Noop nodes instead of vanishing, so
    // positions follow the source. That is why index 2 is the INSERT and 6 the EXEC.
    auto s =
        db::tsql::translate("SET NOCOUNT ON\r\nBEGIN TRANSACTION\r\nINSERT INTO A (x) VALUES (1)\r\n"
                            "UPDATE A SET x = 2 WHERE x = 1\r\nCOMMIT TRANSACTION\r\nGO\r\nEXEC('SELECT 1')");
    std::vector<K> kinds;
    for (const auto& n : s->nodes)
        kinds.push_back(n.kind);
    EXPECT_EQ(kinds,
              (std::vector<K>{K::Noop, K::BeginTran, K::Sql, K::Sql, K::CommitTran, K::Noop, K::ExecText}));
    EXPECT_EQ(s->nodes[2].original, "INSERT INTO A (x) VALUES (1)");
    EXPECT_EQ(s->nodes[6].sql, "SELECT 1");
}

// A text the adapter cannot turn into SQLite gives no exception at translation time. It gives an
// Error node with a message, which Runner throws when it gets there, and translateStatement, which
// returns just a text, answers with an empty string.
TEST(TsqlTranslate, UnadaptableTextsGiveErrorNodes) {
    for (const char* sql : {"DECLARE @x int", "SELECT TOP 50 PERCENT * FROM A", "SELECT @x", "SET @x = 1",
                            "CREATE PROCEDURE p AS SELECT 1"}) {
        SCOPED_TRACE(sql);
        auto s = db::tsql::translate(sql);
        ASSERT_FALSE(s->nodes.empty());
        EXPECT_EQ(s->nodes[0].kind, db::tsql::Node::Kind::Error);
        EXPECT_FALSE(s->nodes[0].message.isEmpty());
        EXPECT_TRUE(db::tsql::translateStatement(sql).isEmpty());
    }
}

TEST(TsqlTranslate, TextsWithNothingToAdaptStayAsWritten) {
    // The plus sign and the brackets stand inside a literal, where they are plain text, so the
    // statement must come back unchanged.
    const QString sql = "INSERT INTO MV_X (A, B) VALUES (1, 'x + y [z]')";
    EXPECT_EQ(db::tsql::translateStatement(sql).toStdString(), sql.toStdString());
    // No separators between the statements: each ends where a new one can begin. The SELECT on the
    // third line belongs to the INSERT above it, so four lines give three statements and the
    // middle one keeps its line break.
    const QString lines =
        "INSERT INTO A (x) VALUES (1)\r\nINSERT INTO A (x)\r\nSELECT y FROM B\r\nDELETE FROM A";
    std::vector<std::string> sqls;
    for (const auto& n : db::tsql::translate(lines)->nodes)
        sqls.push_back(n.sql.toStdString());
    EXPECT_EQ(sqls, (std::vector<std::string>{"INSERT INTO A (x) VALUES (1)",
                                              "INSERT INTO A (x)\r\nSELECT y FROM B", "DELETE FROM A"}));
    const QString adapted = "SELECT TOP 1 a FROM t";
    EXPECT_EQ(db::tsql::translate(adapted).get(), db::tsql::translate(adapted).get()); // cached
}

TEST_F(TsqlFixture, GetDateReadsTheClock) {
    // With the clock fixed, GETDATE() has one known answer: from 10 to 15 March DATEDIFF counts 5
    // days whatever the time of day. The clock is shared, so it is reset before the check.
    platform::Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7)));
    const QString now =
        r.run("SELECT GETDATE(), CONVERT(varchar(10), GETDATE(), 103), DATEDIFF(d, '20240310', GETDATE())");
    platform::Clock::reset();
    EXPECT_EQ_Q(now, "2024-03-15 09:05:07|15/03/2024|5");
}

// Texts that differ in literals: each must translate by its shape exactly as on its own; where
// only copied literals differ, the shape is learnt from the second and the later ones are put
// together from it.
TEST(TsqlTranslate, TextsOfOneShapeTranslateAsOnTheirOwn) {
    struct Case {
        std::vector<const char*> texts;
        bool shared; // the texts after the first come from its shape
    };
    // Groups marked false are checked for equal results alone. Many of their texts change
    // something that may change the translation: a date for a word, the length of an IN list, a
    // LIKE pattern, a style number, a TOP count, the digits of a decimal. Such a text must not be
    // given a translation that suits another. Groups marked true vary in copied literals, so the
    // count of texts built from the shape is checked as well.
    const std::vector<Case> cases = {
        {{"UPDATE T SET Concepto = 'Pago a ''Juan''' + x WHERE Numero = 12345",
          "UPDATE T SET Concepto = 'Pago a ''Ana''' + x WHERE Numero = 67890"},
         false},
        {{"UPDATE T SET Concepto = 'Pago ' + x WHERE Numero = 12345", "UPDATE T SET Concepto = 'Cobro ' + x WHERE Numero = 67890",
          "UPDATE T SET Concepto = 'x + y [z]' + x WHERE Numero = 10000"},
         true},
        {{"SELECT TOP 1 a FROM t WHERE c = 'x -- y' AND d = 'z /* w' AND e = 1234",
          "SELECT TOP 1 a FROM t WHERE c = 'x /* y' AND d = 'z -- w' AND e = 4321",
          "SELECT TOP 1 a FROM t WHERE c = 'x */ y' AND d = 'z' AND e = 9999 -- 'abc'\n",
          "SELECT TOP 1 a FROM t WHERE c = 'x */ y' AND d = 'z' AND e = 9999 /* 'a /* b */ ' */"},
         false},
        {{"SELECT TOP 1 a * -1234.56 FROM t WHERE m = -9876.54", "SELECT TOP 1 a * -4321.00 FROM t WHERE m = -1111.11",
          "SELECT TOP 1 a * - 1234.5 FROM t WHERE m = -0.001", "SELECT TOP 1 a * -12345678901234567.5 FROM t"},
         false},
        {{"SELECT TOP 1 a FROM t WHERE m > 1e5", "SELECT TOP 1 a FROM t WHERE m > 2e5",
          "SELECT TOP 1 a FROM t WHERE m > 1E+05", "SELECT TOP 1 a FROM t WHERE m > 1.5e-3"},
         false},
        {{"UPDATE t SET f = '15/03/2024' WHERE g > '16/03/2024' AND h = 'texto'",
          "UPDATE t SET f = '15/03/2024 10:20' WHERE g > '20240316' AND h = 'otro'",
          "UPDATE t SET f = '2024-03-15' WHERE g > '2024-03-16T10:20:30' AND h = 'más'",
          "UPDATE t SET f = '2024-03-15 10:20:30.123' WHERE g > {ts '2024-03-16 10:20:30'} AND h = 'x'",
          "UPDATE t SET f = ' 15/03/2024' WHERE g > '31/02/2024' AND h = 'Mar 15 2024'",
          "SELECT TOP 1 a FROM t WHERE f = '15/03/2024'", "SELECT TOP 1 a FROM t WHERE f = 'quince'",
          "SELECT TOP 1 a FROM t WHERE f BETWEEN '01/03/2024' AND '31/03/2024'",
          "SELECT TOP 1 a FROM t WHERE f BETWEEN 'abril' AND 'mayo'",
          "SELECT TOP 1 a FROM t WHERE n = '00000001' AND s = '0008'", "SELECT TOP 1 a FROM t WHERE n = '20240315' AND s = '0008'",
          "SELECT TOP 1 a FROM t WHERE n = '00000002' AND s = '0009'", "SELECT TOP 1 a FROM t WHERE n = '2024-03-15' AND s = '0008'",
          "SELECT TOP 1 a FROM t WHERE n = '1234567890123456.78' AND s = '0008'"},
         false},
        {{"SELECT TOP 1 a FROM t WHERE b = N'Árbol' OR b = N''", "SELECT TOP 1 a FROM t WHERE b = N'Ñandú' OR b = N''",
          "SELECT TOP 1 a FROM t WHERE b = N'Ñandú' OR b = N'x'", "SELECT TOP 1 a FROM t WHERE b = n'Ñandú' OR b = N'x'"},
         false},
        {{"EXEC('UPDATE t SET a = ''Hola'' WHERE b = 12345')", "EXEC('UPDATE t SET a = ''Chau'' WHERE b = 54321')",
          "EXEC ('SELECT ''a''''b''' + ' FROM t')", "RAISERROR('Falta %s en %d', 16, 1, 'Juan', 1234)",
          "RAISERROR('Falta %s en %d', 16, 1, 'Ana', 4321)"},
         false},
        {{"SELECT TOP 1 a FROM t WHERE b IN ('uno', 'dos') AND c IN (1234, 5678)",
          "SELECT TOP 1 a FROM t WHERE b IN ('uno', 'dos', 'tres') AND c IN (1234, 5678)",
          "SELECT TOP 1 a FROM t WHERE b IN ('uno') AND c IN (1234, 5678, 9012)",
          "SELECT TOP 1 a FROM t WHERE b IN ('cuatro', 'cinco') AND c IN (4321, 8765)"},
         false},
        {{"SELECT TOP 10 a FROM t", "SELECT TOP 20 a FROM t", "SELECT TOP (10) a FROM t",
          "SELECT TOP 1000 a FROM t", "SELECT TOP 2000 a FROM t", "SELECT TOP 100 PERCENT a FROM t"},
         false},
        {{"SELECT TOP 1 a FROM t WHERE b LIKE 'abc%'", "SELECT TOP 1 a FROM t WHERE b LIKE '[a-c]%'",
          "SELECT TOP 1 a FROM t WHERE b LIKE '%x_y' ESCAPE '\\'", "SELECT TOP 1 a FROM t WHERE b NOT LIKE 'z%'"},
         false},
        {{"SELECT CONVERT(varchar(10), f, 103) FROM t", "SELECT CONVERT(varchar(10), f, 112) FROM t",
          "SELECT CONVERT(varchar(19), f, 120) FROM t", "SELECT CONVERT(decimal(18,2), '1234.56') FROM t",
          "SELECT CONVERT(decimal(18,2), 'abcd') FROM t", "SELECT CONVERT(varchar(20), CONVERT(money, 1234.5), 1) FROM t"},
         false},
        {{"SELECT [1234], [5678] FROM t WHERE [9999] = 1234 ORDER BY 2", "SELECT [1234], [5678] FROM t WHERE [9999] = 5678 ORDER BY 2",
          "SELECT [1234], \"5678\" FROM t WHERE [9999] = 5678 ORDER BY 1"},
         false},
        {{"IF EXISTS (SELECT 1 FROM t WHERE c = 'abc') UPDATE t SET d = 'x' + y ELSE INSERT INTO t (c) VALUES ('abc')",
          "IF EXISTS (SELECT 1 FROM t WHERE c = 'def') UPDATE t SET d = 'w' + y ELSE INSERT INTO t (c) VALUES ('def')",
          "IF EXISTS (SELECT 1 FROM t WHERE c = 'ghi') UPDATE t SET d = 'v' + y ELSE INSERT INTO t (c) VALUES ('jkl')"},
         true},
        {{"CREATE TABLE #x (a varchar(10) DEFAULT 'abc', b decimal(18,2) DEFAULT 1234.50)",
          "CREATE TABLE #x (a varchar(10) DEFAULT 'xyz', b decimal(18,2) DEFAULT 4321.05)"},
         false},
        {{"SELECT TOP 1 a FROM t WHERE c = 0012345", "SELECT TOP 1 a FROM t WHERE c = 0098765",
          "SELECT TOP 1 a FROM t WHERE c = 12345", "UPDATE t SET a = 12345 + x WHERE b = 12345",
          "UPDATE t SET a = 54321 + x WHERE b = 12345", "UPDATE t SET a = 1234.5678 + x WHERE b = 1234.5678"},
         false},
        {{"SELECT 'abc' + b, 'de''f' FROM t WHERE c = 'Código' -- it's a comment\n",
          "SELECT 'xyz' + b, 'de''f' FROM t WHERE c = 'Otro' -- it's a comment\n",
          "SELECT 'uvw' + b, 'de''f' FROM t WHERE c = 'Más' -- it's a comment\n"},
         true},
        {{"SELECT 'abc", "SELECT 'abc' + 'def"}, false},
        // numbers whose value the translation reads stay: positions, counts, a type's sizes
        {{"SELECT TOP 100 a FROM t WHERE c = 901 ORDER BY a, 2", "SELECT TOP 200 a FROM t WHERE c = 902 ORDER BY a, 1",
          "SELECT TOP (150) a FROM t WHERE c = 903 ORDER BY a, 100", "SELECT TOP (150) a FROM t WHERE c = 904 ORDER BY a, 200",
          "SELECT CONVERT(decimal(18, 2), x) FROM t WHERE c = 901", "SELECT CONVERT(decimal(12, 4), x) FROM t WHERE c = 902",
          "SELECT CAST(x AS varchar(100)) + 'a' FROM t WHERE c = 901", "SELECT CAST(x AS varchar(200)) + 'b' FROM t WHERE c = 902"},
         false},
        {{"INSERT INTO t (a, b, c) VALUES (901, 'x' + y, 12.50)", "INSERT INTO t (a, b, c) VALUES (902, 'z' + y, 99.99)",
          "INSERT INTO t (a, b, c) VALUES (100, 'w' + y, 10.00)"},
         true},
        // the program's keys are digits in text: a new order's differ only there
        {{"UPDATE MV_X SET Importe = Importe + 1 WHERE TC = 'PG' AND Sucursal = '0008' AND Numero = '00000001'",
          "UPDATE MV_X SET Importe = Importe + 1 WHERE TC = 'PG' AND Sucursal = '0008' AND Numero = '00000002'",
          "UPDATE MV_X SET Importe = Importe + 1 WHERE TC = 'FC' AND Sucursal = '0007' AND Numero = '12345678'"},
         true},
    };
    // A lambda has no name to call itself by, so it is passed to itself as self to go down into
    // thenBlock and elseBlock. The void return type is spelled out because ASSERT_EQ returns from
    // the function and recursion needs the type known. Unequal sizes stop that level before b is
    // indexed past its end.
    const auto same = [](const std::vector<db::tsql::Node>& a, const std::vector<db::tsql::Node>& b, auto& self) -> void {
        ASSERT_EQ(a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(int(a[k].kind), int(b[k].kind));
            EXPECT_EQ(a[k].sql.toStdString(), b[k].sql.toStdString());
            EXPECT_EQ(a[k].original.toStdString(), b[k].original.toStdString());
            EXPECT_EQ(a[k].message.toStdString(), b[k].message.toStdString());
            EXPECT_EQ(a[k].arguments, b[k].arguments);
            self(a[k].thenBlock, b[k].thenBlock, self);
            self(a[k].elseBlock, b[k].elseBlock, self);
        }
    };
    for (const Case& c : cases) {
        // The counters run on across groups and earlier tests, so a group is judged by the
        // difference.
        const auto before = db::tsql::translationCounts();
        // three passes: every text is also put together from a shape learnt from another or itself
        for (int pass = 0; pass < 3; ++pass) {
            for (const char* text : c.texts) {
                SCOPED_TRACE(text);
                const QString sql = QString::fromUtf8(text);
                // translateUncached works the text out on its own and is the yardstick; the two
                // must agree in kind, SQL, source text, message, arguments and both branches.
                same(db::tsql::translate(sql)->nodes, db::tsql::translateUncached(sql)->nodes, same);
            }
            // The first text starts a shape and the second teaches it, so with three texts one is
            // put together from it and the difference is 1. Later passes meet texts already
            // translated, so the count is taken in the first pass alone.
            if (c.shared && pass == 0) {
                EXPECT_EQ(db::tsql::translationCounts().byShape - before.byShape,
                          qsizetype(c.texts.size() - 2))
                    << c.texts.front();
            }
        }
    }
    // amounts follow the columns' declared types: a literal's scale is part of its shape
    db::tsql::Schema schema;
    // The declared type reaches the translation through the schema, keyed by the column's name in
    // lower case: 18 digits, 2 of them decimals.
    schema.exactColumns.insert("importe", "d18,2");
    schema.stamp = 7;
    // The literals differ in scale: 1234.56 has two decimals, 1234.5 one and 1234.567 three, and
    // the SELECTs differ in the column position they sort by. The first two texts return at the
    // end, so they are also asked for after the others have left their shapes.
    for (const char* text : {"UPDATE t SET importe = importe * 1234.56 WHERE id = 45678 AND c = 'a'",
                             "UPDATE t SET importe = importe * 4321.65 WHERE id = 87654 AND c = 'b'",
                             "UPDATE t SET importe = importe * 1234.5 WHERE id = 45678 AND c = 'a'",
                             "UPDATE t SET importe = importe * 1234.567 WHERE id = 45678 AND c = 'a'",
                             "SELECT c, importe FROM t WHERE id = 45678 ORDER BY 2", "SELECT c, importe FROM t WHERE id = 45679 ORDER BY 1",
                             "SELECT c, importe FROM t WHERE id = 45678 GROUP BY c, importe ORDER BY c, 2",
                             "UPDATE t SET importe = importe * 1234.56 WHERE id = 45678 AND c = 'a'",
                             "UPDATE t SET importe = importe * 4321.65 WHERE id = 87654 AND c = 'b'"}) {
        SCOPED_TRACE(text);
        const auto own = db::tsql::translateUncached(text, &schema);
        same(db::tsql::translate(text, &schema)->nodes, own->nodes, same);
        // Agreement alone would also hold if both paths ignored the schema, so the UPDATEs must
        // show the column's type, d18,2, in the call they produce.
        if (QString(text).startsWith("UPDATE")) {
            EXPECT_TRUE(own->nodes.at(0).sql.contains("tsql_chain('*|d18,2;d"))
                << own->nodes.at(0).sql.toStdString();
        }
    }
}

TEST(TsqlTranslate, CacheIsSharedAcrossThreadsAndBounded) {
    std::vector<std::thread> threads;
    // Sized before the threads start and written by each at its own index, so the strings need no
    // lock; the reads wait for the joins.
    std::vector<QString> results(4);
    for (int n = 0; n < 4; ++n)
        threads.emplace_back([&results, n] {
            // Four threads ask for the same 50 texts over and over. The last k is 499 and 499 % 50
            // is 49, so each thread ends with the text holding '49'.
            for (int k = 0; k < 500; ++k)
                results[n] =
                    db::tsql::translateStatement(QStringLiteral("SELECT TOP 1 a + '%1' FROM t").arg(k % 50));
        });
    for (auto& t : threads)
        t.join();
    // A plus between a column of undeclared type and a text becomes a call to tsql_add, and TOP 1
    // moves to the end as LIMIT 1.
    for (const QString& r : results)
        EXPECT_EQ(r.toStdString(), "SELECT tsql_add(a, '49') FROM t LIMIT 1");
    // Holding first keeps the old translation alive after the cache drops it, so a new one cannot
    // land at the same address and make the last comparison wrong.
    auto first = db::tsql::translate("SELECT TOP 1 x FROM first");
    EXPECT_EQ(db::tsql::translate("SELECT TOP 1 x FROM first").get(), first.get());
    // The 2100 different texts have to be more than the cache keeps; a larger limit would need a
    // larger number here.
    for (int k = 0; k < 2100; ++k)
        db::tsql::translate(QStringLiteral("SELECT TOP 1 x FROM t%1").arg(k));
    EXPECT_NE(db::tsql::translate("SELECT TOP 1 x FROM first").get(), first.get()); // dropped by newer texts
}

} // namespace

// The exact decimals every amount passes through.
TEST(ExactDecimal, RecoversWritesRoundsAndDividesAsTheServer) {
    using db::tsql::Decimal;
    struct Case {
        double value;
        const char* text;
    };
    // A double holds 0.1 only nearly, yet fromDouble must give back the decimal that was written.
    // 1e15 comes out in full digits, without an exponent.
    for (const Case& c : {Case{0.1, "0.1"}, Case{-2.675, "-2.675"}, Case{123456789.12, "123456789.12"},
                          Case{0.0001, "0.0001"}, Case{1e15, "1000000000000000"}, Case{0.0, "0"}})
        EXPECT_EQ(Decimal::fromDouble(c.value)->toText(), QString::fromLatin1(c.text)) << c.text;
    EXPECT_FALSE(Decimal::fromDouble(std::nan("")));
    // A decimal comma and an exponent are refused with an empty result rather than read in part.
    EXPECT_FALSE(Decimal::fromText(u"1,5"));
    EXPECT_FALSE(Decimal::fromText(u"1e5"));
    // Blanks and extra zeros in front go, the sign and the last zero stay: the scale is part of
    // the value.
    EXPECT_EQ(Decimal::fromText(u" -000.50 ")->toText(), QStringLiteral("-0.50"));
    // half away from zero, both signs
    EXPECT_EQ(Decimal::fromText(u"2.675")->rescaled(2)->toText(), QStringLiteral("2.68"));
    EXPECT_EQ(Decimal::fromText(u"-2.675")->rescaled(2)->toText(), QStringLiteral("-2.68"));
    // Judged on the full value in one step. Rounding first to 2.675 and then to two places would
    // give 2.68.
    EXPECT_EQ(Decimal::fromText(u"2.674999")->rescaled(2)->toText(), QStringLiteral("2.67"));
    EXPECT_EQ(Decimal::fromText(u"5")->rescaled(2)->toText(), QStringLiteral("5.00"));
    // The last argument is the scale of the result, and the lost digits are rounded, not cut: -2 /
    // 3 is -0.666..., which gives -0.67.
    EXPECT_EQ(db::tsql::divide(*Decimal::fromText(u"10.00"), Decimal::fromInt(3), 6)->toText(),
              QStringLiteral("3.333333"));
    EXPECT_EQ(db::tsql::divide(*Decimal::fromText(u"-2"), Decimal::fromInt(3), 2)->toText(),
              QStringLiteral("-0.67"));
    // Scales add up in a product: 2 and 4 decimals give 6, so the last zero of 2.501250 is
    // expected.
    EXPECT_EQ(db::tsql::multiply(*Decimal::fromText(u"2.50"), *Decimal::fromText(u"1.0005"))->toText(),
              QStringLiteral("2.501250"));
    // Plain doubles would give 0.30000000000000004 here; the exact sum is 0.3 and turns into the
    // nearest double of 0.3.
    EXPECT_EQ(db::tsql::add(*Decimal::fromText(u"0.1"), *Decimal::fromText(u"0.2"))->toDouble(), 0.3);
    // 38 digits is the most a value holds
    EXPECT_FALSE(db::tsql::multiply(*Decimal::fromText(u"99999999999999999999"),
                                    *Decimal::fromText(u"99999999999999999999")));
    // Two sums past 128 bits: refused, never wrapped into range.
    const auto nueves = *Decimal::fromText(u"99999999999999999999999999999999999999");
    // nueves is 38 nines, the largest value there is. Twice that is close to 2e38, past the
    // roughly 1.7e38 a signed 128-bit integer can hold.
    EXPECT_FALSE(db::tsql::add(nueves, nueves));
    // The true asks for a subtraction, so this goes below the range as the line before goes above
    // it. The negative value is built from the mantissa with scale 0.
    EXPECT_FALSE(db::tsql::add(Decimal{-nueves.mantissa, 0}, nueves, true));
}

namespace {

// The write check's answer for one value (or several rule/value pairs): 0 when every value is
// already in its stored form, 1 when one needs rewriting, or the server's error number. The
// values as the checks get them from a row: each of its own type.
std::string checkAnswer(sqlite3* db, const std::string& args) {
    sqlite3_stmt* st = nullptr;
    // The arguments are pasted in as SQL literals instead of bound, so 1, 1.0, '1' and a CAST AS
    // BLOB arrive as integer, real, text and blob.
    const std::string sql = "SELECT tsql_check(" + args + ")";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return "prepare: " + sql;
    std::string answer;
    if (sqlite3_step(st) == SQLITE_ROW) {
        answer = std::to_string(sqlite3_column_int(st, 0));
    } else {
        int native = 0;
        QString message;
        // nativeOfMessage takes the server's number out of SQLite's error text, giving for
        // instance e8115; a text without one comes back whole, marked as an error. The message is
        // read before finalize.
        answer = db::tsql::nativeOfMessage(QString::fromUtf8(sqlite3_errmsg(db)), native, message)
                     ? "e" + std::to_string(native)
                     : std::string("error ") + sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    return answer;
}

// Values already in their stored form pass at once; at each edge of a type's range, scale, size
// or form the check answers as the full conversion does.
TEST(TsqlChecks, StoredFormsPassAndEveryEdgeAnswersAsTheServer) {
    // No fixture is needed: tsql_check looks at its arguments alone, so one connection serves the
    // whole table. The date rules show what a stored form is: for 't' a midnight time must be left
    // off, so '2024-01-31' answers 0 and '2024-01-31 00:00:00' answers 1; 's' stops at the minute,
    // so 10:30:29 needs rewriting; a day the calendar lacks, such as 2024-02-30, is an error.
    Runner r;
    // Worked through for 'd5,2', five digits with two decimals: 999.99 fits and answers 0; 12.345
    // has a decimal too many and answers 1; 1000 has four digits before the point, where three
    // fit, and answers e8115; 999.995 looks as if it fits but rounds to 1000.00, so it is e8115
    // too. In 'i1' the range is 0 to 255. 'v5' counts characters, not bytes: ñandú has five and
    // passes with its seven bytes.
    const std::pair<const char*, const char*> cases[] = {
        {"'i1', 0", "0"},
        {"'i1', 255", "0"},
        {"'i1', 256", "e8115"},
        {"'i1', -1", "e8115"},
        {"'i1', 3.7", "1"},
        {"'i1', '12'", "1"},
        {"'i1', NULL", "0"},
        {"'i2', -32768", "0"},
        {"'i2', 32767", "0"},
        {"'i2', 32768", "e8115"},
        {"'i2', -32769", "e8115"},
        {"'i4', 2147483647", "0"},
        {"'i4', 2147483648", "e8115"},
        {"'i4', -2147483648", "0"},
        {"'i4', -2147483649", "e8115"},
        {"'i4', 1.0", "1"},
        {"'i4', 'x'", "e245"},
        {"'i8', 9223372036854775807", "0"},
        {"'i8', -9223372036854775808", "0"},
        {"'i8', 1e19", "e8115"},
        {"'b', 0", "0"},
        {"'b', 1", "0"},
        {"'b', 2", "1"},
        {"'b', -1", "1"},
        {"'b', 0.0", "1"},
        {"'b', 'true'", "1"},
        {"'d18,2', 0", "0"},
        {"'d18,2', 1", "0"},
        {"'d18,2', 123.45", "0"},
        {"'d18,2', 123.456", "1"},
        {"'d18,2', -0.0", "0"},
        {"'d18,2', 0.1 + 0.2", "1"},
        {"'d18,2', 1e15", "1"},
        {"'d18,2', 9999999999999999", "0"},
        {"'d18,2', 10000000000000000", "e8115"},
        {"'d18,2', '12.5'", "1"},
        {"'d5,2', 999", "0"},
        {"'d5,2', 1000", "e8115"},
        {"'d5,2', -999", "0"},
        {"'d5,2', -1000", "e8115"},
        {"'d5,2', 999.99", "0"},
        {"'d5,2', 1000.0", "e8115"},
        {"'d5,2', -999.99", "0"},
        {"'d5,2', 12.345", "1"},
        {"'d5,2', 999.995", "e8115"},
        {"'d10,2', 12345678.9", "0"},
        {"'d10,2', 123456789.1", "e8115"},
        {"'d10,2', 99999999.99", "0"},
        {"'d10,2', 100000000.0", "e8115"},
        {"'d5,0', 99999", "0"},
        {"'d5,0', 100000", "e8115"},
        {"'d5,0', 99999.0", "0"},
        {"'d5,0', 99999.4", "1"},
        {"'d5,0', 99999.5", "e8115"},
        {"'d20,0', 9223372036854775807", "0"},
        {"'d19,0', -9223372036854775808", "0"},
        {"'d18,0', -9223372036854775808", "e8115"},
        {"'d37,37', 0", "0"},
        {"'d37,37', 1", "e8115"},
        {"'d38,38', 0", "e8115"},
        {"'d38,38', 0.5", "1"},
        {"'d38,10', 5", "0"},
        {"'d38,0', 9223372036854775807", "0"},
        {"'d37,18', 9223372036854775807", "0"},
        {"'d37,19', 999999999999999999", "0"},
        {"'d37,19', 9999999999999999999.0", "e8115"},
        {"'d3,5', 0", "0"},
        {"'d3,5', 0.001", "0"},
        {"'d16,15', 0.123456789012345", "0"},
        {"'d16,15', 1.5", "0"},
        {"'d16,15', 10.5", "e8115"},
        {"'d18,2', CAST('12345678901234567.5' AS BLOB)", "e8115"},
        {"'d38,1', CAST('12345678901234567.5' AS BLOB)", "0"},
        {"'d38,0', CAST('12345678901234567.5' AS BLOB)", "1"},
        {"'m', 922337203685477", "0"},
        {"'m', 922337203685478", "e8115"},
        {"'m', -922337203685477", "0"},
        {"'m', -922337203685478", "e8115"},
        {"'m', 1.2345", "0"},
        {"'m', 1.23456", "1"},
        {"'m', 900719925474.0991", "0"},
        {"'m', 922337203685477.0", "1"},
        {"'m', '$1,234.50'", "1"},
        {"'n', 214748", "0"},
        {"'n', 214749", "e8115"},
        {"'n', -214748", "0"},
        {"'n', -214749", "e8115"},
        {"'n', 214748.3647", "0"},
        {"'n', 214748.3648", "e8115"},
        {"'n', -214748.3648", "0"},
        {"'n', -214748.3649", "e8115"},
        {"'n', 0.00005", "1"},
        {"'f', 1.5", "0"},
        {"'f', 3", "0"},
        {"'f', '1.5'", "1"},
        {"'f', 'x'", "e8114"},
        {"'f', CAST('1.5' AS BLOB)", "1"},
        {"'t', '2024-02-29'", "0"},
        {"'t', '2024-02-30'", "e242"},
        {"'t', '2024-01-31 10:30:00'", "0"},
        {"'t', '2024-01-31 00:00:00'", "1"},
        {"'t', '2024-01-31 10:30:00.500'", "0"},
        {"'t', '2024-01-31 10:30:00.000'", "1"},
        {"'t', '1752-12-31'", "e242"},
        {"'t', '31/01/2024'", "1"},
        {"'t', 45000", "1"},
        {"'t', 45000.5", "1"},
        {"'t', 20240131", "1"},
        {"'t', ''", "1"},
        {"'D', '2024-02-29'", "0"},
        {"'D', '2024-02-29 10:00:00'", "1"},
        {"'D', '2023-02-29'", "e241"},
        {"'s', '2024-01-31 10:30:00'", "0"},
        {"'s', '2024-01-31 10:30:29'", "1"},
        {"'s', '2024-01-31'", "0"},
        {"'v5', 'abcde'", "0"},
        {"'v5', 'abcdef'", "e8152"},
        {"'v5', 'abcde  '", "1"},
        {"'v5', 'ñandú'", "0"},
        {"'v5', 'ñandúx'", "e8152"},
        {"'v5', 12345", "0"},
        {"'v5', 123456", "e8152"},
        {"'v5', 1.5", "0"},
        {"'v5', 1234.5", "e8152"},
        {"'v5', x'00010203040506'", "0"},
        {"'v1', ''", "0"},
        {"'x3', x'010203'", "0"},
        {"'x3', x'01020304'", "e8152"},
        {"'x3', 'abc'", "0"},
        {"'x3', 'abcd'", "e8152"},
        {"'x3', 123", "0"},
        {"'x3', 1234", "e8152"},
        {"'i4', 1, 'v2', 'abc'", "e8152"},
        {"'i4', 3.5, 'v5', 'a'", "1"},
        {"'v5', 'abcdef', 'i4', 3000000000", "e8152"},
        {"'i4', 1, 'd5,2', 1.5, 't', '2024-01-31'", "0"},
        {"'i4', 1, 'd5,2', 1.505, 't', '2024-01-31'", "1"},
        {"'z', 5", "0"},
        {"'', 5", "0"},
    };
    // With several pairs in one call the leftmost error is reported: 'v5' with six letters gives
    // e8152 although the 'i4' after it is out of range and would give e8115. Without errors, one
    // value that needs rewriting makes the whole answer 1, as 1.505 does for 'd5,2' between two
    // values that pass. The rule 'z' lets 5 through with 0.
    for (const auto& [args, expected] : cases)
        EXPECT_EQ(checkAnswer(r.db(), args), expected) << args;
}

} // namespace
