// The draining of a batch's results, on a scripted driver: several results, errors in the
// middle, a lost connection. The SQLite ODBC driver takes one statement per call, so these
// roads can only be walked this way. Also what the database object learns of SQL Server's
// catalogue about the tables and columns only the program's own schema has.
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/odbc_api.h"
#include "db/engine/parametros.h"

#include "platform/currency.h"
#include "platform/errors.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One diagnostic record as getDiagRec hands it out. The state must be five characters long,
// because that many are copied whatever it holds.
struct Diag {
    QString state;
    SQLINTEGER nativeNo;
    QString text;
};

// One result of a batch: its return code, then either columns with rows or an affected-row count.
// The tests fill it by position (rc, columns, rows, rowCount, diags, texts, decimalScales), so
// moving or inserting a field changes what their braces mean.
struct Step {
    SQLRETURN rc = SQL_SUCCESS;
    QStringList columns; // integers, or texts when `texts` holds the rows
    std::vector<std::vector<int>> rows;
    // -1 is ODBC's "count not available". The drain must leave it out of the sum: counts of -1, 3,
    // -1, 2, -1 and -1 add up to 5 in the first test.
    SQLLEN rowCount = -1;
    std::vector<Diag> diags;
    std::vector<QStringList> texts;
    // When set, each column is a SQL_DECIMAL of this scale whose texts the driver hands as SQL_C_CHAR.
    std::vector<SQLSMALLINT> decimalScales;
    // Rows in `texts` win over `rows`, the same preference getData follows, so fetch never stops
    // at a different row than the one being read.
    size_t rowTotal() const { return texts.empty() ? rows.size() : texts.size(); }
};

// A driver that plays back `steps` in place of a server. execDirect puts the cursor on the first
// step, moreResults moves it to the next, fetch advances the row and the other calls read from
// that spot. Handles are ignored and there is a single cursor, so two statements cannot be read in
// turns: the second one sent would restart the first.
class ScriptedOdbc final : public db::OdbcApi {
public:
    std::vector<Step> steps;
    // Stays on the last step once the batch is drained, since moreResults does not step past the
    // end. A test can therefore compare it with steps.size() - 1 to prove the whole batch was
    // read.
    size_t current = 0;
    // -1 means before the first row: fetch increments first, so the first fetch lands on row 0.
    long row = -1;
    // Counts the closing call that gets SQL_NO_DATA too, and is not reset by a new statement.
    int moreResultsCalls = 0;
    QString executed;
    // Grows through the whole test, across closings and openings of the connection, which is what
    // lets a test count how often something was asked.
    QStringList executedAll;
    // When set, the steps of each text sent (else `steps` answers every text).
    std::function<std::vector<Step>(const QString&)> answer;

    // Handles are just increasing numbers, distinct and never null; nothing dereferences them.
    SQLRETURN allocHandle(SQLSMALLINT, SQLHANDLE, SQLHANDLE* out) override {
        *out = reinterpret_cast<SQLHANDLE>(++m_handles);
        return SQL_SUCCESS;
    }
    SQLRETURN freeHandle(SQLSMALLINT, SQLHANDLE) override { return SQL_SUCCESS; }
    SQLRETURN setEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) override { return SQL_SUCCESS; }
    SQLRETURN setConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER) override { return SQL_SUCCESS; }
    SQLRETURN setStmtAttr(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER) override { return SQL_SUCCESS; }
    SQLRETURN driverConnect(SQLHDBC, SQLWCHAR*, SQLSMALLINT) override { return SQL_SUCCESS; }
    SQLRETURN disconnect(SQLHDBC) override { return SQL_SUCCESS; }
    // Takes the text by its length, records it, and answers with the first step's code. The
    // remaining steps are reached through moreResults.
    SQLRETURN execDirect(SQLHSTMT, SQLWCHAR* text, SQLINTEGER length) override {
        executed = QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
        executedAll << executed;
        // The script must be replaced before the cursor is reset and steps[0] is read, or the
        // reply would come from the previous text's script.
        if (answer) steps = answer(executed);
        current = 0;
        row = -1;
        return steps.empty() ? SQL_NO_DATA : steps[0].rc;
    }
    // Preparing, executing and binding fail on purpose: a statement with values can succeed here
    // only if it arrives through execDirect with the values already written into its text.
    SQLRETURN prepare(SQLHSTMT, SQLWCHAR*, SQLINTEGER) override { return SQL_ERROR; }
    SQLRETURN execute(SQLHSTMT) override { return SQL_ERROR; }
    SQLRETURN bindParameter(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN,
                            SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*) override {
        return SQL_ERROR;
    }
    // Zero columns marks a step without a result set, such as an UPDATE, whose rowCount is then
    // what matters.
    SQLRETURN numResultCols(SQLHSTMT, SQLSMALLINT* count) override {
        *count = SQLSMALLINT(steps[current].columns.size());
        return SQL_SUCCESS;
    }
    // Describes the column by what the step holds: decimal scales first, then texts, else
    // integers. With scales {4, 6}, column 2 is a SQL_DECIMAL of 38 digits with 6 decimals. A step
    // with neither scales nor texts is described as integer even if it has no rows.
    SQLRETURN describeCol(SQLHSTMT, SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT, SQLSMALLINT* nameLength,
                          SQLSMALLINT* dataType, SQLULEN* size, SQLSMALLINT* digits,
                          SQLSMALLINT* nullable) override {
        // ODBC numbers columns from 1, the lists from 0.
        const QString n = steps[current].columns[column - 1];
        std::memcpy(name, n.utf16(), size_t(n.size()) * 2);
        *nameLength = SQLSMALLINT(n.size());
        const bool texto = !steps[current].texts.empty();
        const auto& escalas = steps[current].decimalScales;
        *dataType = !escalas.empty() ? SQL_DECIMAL : texto ? SQL_WVARCHAR : SQL_INTEGER;
        *size = !escalas.empty() ? 38 : texto ? 128 : 10;
        *digits = escalas.empty() ? 0 : escalas[column - 1];
        *nullable = SQL_NULLABLE;
        return SQL_SUCCESS;
    }
    SQLRETURN colAttribute(SQLHSTMT, SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*,
                           SQLLEN*) override {
        return SQL_ERROR;
    }
    SQLRETURN fetch(SQLHSTMT) override {
        // With two rows, `row` goes from -1 to 0, 1 and then 2, where the fetch reports the end.
        if (++row >= long(steps[current].rowTotal())) return SQL_NO_DATA;
        return SQL_SUCCESS;
    }
    // Hands over one value of the current row, choosing the form in the same order as describeCol.
    // Each branch also checks the C type asked for, so an engine that reads a column in another
    // form fails the test here.
    SQLRETURN getData(SQLHSTMT, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER value, SQLLEN,
                      SQLLEN* ind) override {
        if (!steps[current].decimalScales.empty()) {
            // Asking for a double instead would round the figure before the engine ever saw it.
            EXPECT_EQ(cType, SQL_C_CHAR);
            const QByteArray t = steps[current].texts[size_t(row)][column - 1].toLatin1();
            std::memcpy(value, t.constData(), size_t(t.size() + 1));
            *ind = SQLLEN(t.size());
            return SQL_SUCCESS;
        }
        if (!steps[current].texts.empty()) {
            EXPECT_EQ(cType, SQL_C_WCHAR);
            const QString t = steps[current].texts[size_t(row)][column - 1];
            // Copies the terminating NUL as well but leaves it out of the indicator, which counts
            // bytes: "TC" copies 6 bytes and reports 4.
            std::memcpy(value, t.utf16(), size_t(t.size() + 1) * 2);
            *ind = SQLLEN(t.size()) * 2;
            return SQL_SUCCESS;
        }
        EXPECT_EQ(cType, SQL_C_SLONG);
        *static_cast<SQLINTEGER*>(value) = steps[current].rows[size_t(row)][column - 1];
        *ind = sizeof(SQLINTEGER);
        return SQL_SUCCESS;
    }
    SQLRETURN rowCount(SQLHSTMT, SQLLEN* count) override {
        *count = steps[current].rowCount;
        return SQL_SUCCESS;
    }
    SQLRETURN moreResults(SQLHSTMT) override {
        ++moreResultsCalls;
        // Checked before advancing, so the last step stays current and its diagnostics can still
        // be read.
        if (current + 1 >= steps.size()) return SQL_NO_DATA;
        ++current;
        row = -1;
        // A step's error is returned here just as execDirect would return it, and later steps
        // remain reachable: that is how an error lands in the middle of a batch.
        return steps[current].rc;
    }
    SQLRETURN getDiagRec(SQLSMALLINT type, SQLHANDLE, SQLSMALLINT record, SQLWCHAR* state,
                         SQLINTEGER* nativeNo, SQLWCHAR* message, SQLSMALLINT, SQLSMALLINT* length) override {
        // Only statement handles have diagnostics. The check for an empty script comes first
        // because steps[current] would not exist.
        if (type != SQL_HANDLE_STMT || steps.empty()) return SQL_NO_DATA;
        const auto& diags = steps[current].diags;
        // Records are numbered from 1; going past the last one gives SQL_NO_DATA, which ends the
        // caller's loop.
        if (record > SQLSMALLINT(diags.size())) return SQL_NO_DATA;
        const Diag& d = diags[size_t(record - 1)];
        // Five UTF-16 units of two bytes each; the terminator is added on the next line.
        std::memcpy(state, d.state.utf16(), 10);
        state[5] = 0;
        *nativeNo = d.nativeNo;
        std::memcpy(message, d.text.utf16(), size_t(d.text.size()) * 2);
        *length = SQLSMALLINT(d.text.size());
        return SQL_SUCCESS;
    }
    SQLRETURN endTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT) override { return SQL_SUCCESS; }
    SQLRETURN closeCursor(SQLHSTMT) override { return SQL_SUCCESS; }

private:
    uintptr_t m_handles = 0x1000;
};

class ScriptedDriver : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before Open, which already calls the driver.
        db::setOdbcApi(api);
        cnn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =d;UId=u;Pwd=p;Connect Timeout=5;"));
    }
    // The driver is set for the whole process, not for this connection, so it is withdrawn before
    // another test runs.
    void TearDown() override { db::setOdbcApi(nullptr); }

    // Declared before `cnn`, so it is destroyed after it and the connection never outlives its
    // driver.
    std::shared_ptr<ScriptedOdbc> api = std::make_shared<ScriptedOdbc>();
    db::Connection cnn;
};

// Two of the six results fail, yet the exception must come only after the last has been read. The
// failures leave three errors, two from the third result and one from the fifth, in the order they
// happened.
TEST_F(ScriptedDriver, BatchWithAnErrorInItsThirdStatementIsDrainedToTheEnd) {
    api->steps = {
        Step{SQL_SUCCESS, {QStringLiteral("a")}, {{1}, {2}}, -1, {}, {}, {}},
        Step{SQL_SUCCESS, {}, {}, 3, {}, {}, {}},
        Step{SQL_ERROR,
             {},
             {},
             -1,
             {{QStringLiteral("23000"), 2627, QStringLiteral("Violation of PRIMARY KEY constraint 'PK_X'.")},
              {QStringLiteral("01000"), 3621, QStringLiteral("The statement has been terminated.")}}, {}, {}},
        Step{SQL_SUCCESS, {}, {}, 2, {}, {}, {}},
        Step{SQL_ERROR,
             {},
             {},
             -1,
             {{QStringLiteral("42S02"), 208, QStringLiteral("Invalid object name 'Nada'.")}}, {}, {}},
        Step{SQL_SUCCESS, {QStringLiteral("b")}, {{7}}, -1, {}, {}, {}},
    };
    long affected = 0;
    EXPECT_THROW(
        cnn.Execute(
            QStringLiteral("SELECT a; UPDATE ...; INSERT ...; UPDATE ...; SELECT * FROM Nada; SELECT b"),
            &affected),
        platform::VbError);
    EXPECT_EQ(api->current, api->steps.size() - 1) << "every result read";
    EXPECT_EQ(affected, 5);
    ASSERT_EQ(cnn.errors().Count(), 3);
    EXPECT_EQ(cnn.errors()[0].nativeError, 2627);
    EXPECT_EQ(cnn.errors()[0].number, db::adoerr::IntegrityViolation);
    EXPECT_EQ(cnn.errors()[1].nativeError, 3621); // part of a failed statement's diagnostics
    EXPECT_EQ(cnn.errors()[2].nativeError, 208);
    EXPECT_EQ(cnn.errors()[2].number, db::adoerr::ObjectNotFound);
    // A failed statement does not close the connection, unlike a lost link.
    EXPECT_EQ(cnn.State(), db::adStateOpen);
}

// The printed message arrives with SQL_SUCCESS_WITH_INFO and must not count as an error. The
// recordset returned belongs to the second result, the first that has columns.
TEST_F(ScriptedDriver, ResultsOfAGoodBatchAndInformationalMessages) {
    api->steps = {
        Step{SQL_SUCCESS_WITH_INFO, {}, {}, -1, {{QStringLiteral("01000"), 0, QStringLiteral("printed")}}, {}, {}},
        Step{SQL_SUCCESS, {QStringLiteral("x"), QStringLiteral("y")}, {{1, 2}, {3, 4}}, -1, {}, {}, {}},
        Step{SQL_SUCCESS, {}, {}, 0, {}, {}, {}},
    };
    auto rs = cnn.Execute(QStringLiteral("PRINT 'x'; SELECT x, y FROM t; UPDATE t SET x = 1 WHERE 0 = 1"));
    EXPECT_TRUE(cnn.errors().isEmpty());
    ASSERT_EQ(rs.State(), db::adStateOpen);
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.MoveLast();
    EXPECT_EQ(rs[QStringLiteral("Y")].toInt(), 4);
    // Two calls move to the second and third results and one more finds the end.
    EXPECT_EQ(api->moreResultsCalls, 3);
}

// The driver's own native number, 20004, is replaced by 11, while the SQLSTATE is kept as it came.
TEST_F(ScriptedDriver, LinkFailureIsALostConnectionWithNative11) {
    api->steps = {Step{SQL_ERROR,
                       {},
                       {},
                       -1,
                       {{QStringLiteral("08S01"), 20004, QStringLiteral("Communication link failure")}}, {}, {}}};
    try {
        cnn.Execute(QStringLiteral("SELECT 1"));
        FAIL() << "no error";
    } catch (const platform::VbError& e) {
        EXPECT_EQ(e.number(), db::adoerr::Unspecified);
    }
    ASSERT_EQ(cnn.errors().Count(), 1);
    EXPECT_EQ(cnn.errors()[0].nativeError, 11);
    EXPECT_EQ(cnn.errors()[0].sqlState, QStringLiteral("08S01"));
    EXPECT_TRUE(cnn.errors().connectionLost());
    EXPECT_EQ(cnn.State(), db::adStateClosed);
}

// Values given beside a statement reach SQL Server written into its text exactly as the routines
// wrote them by hand: the same bytes, whatever the kind of value.
TEST_F(ScriptedDriver, ValuesBesideTheTextReachTheServerAsTheComposedText) {
    using platform::Currency;
    const QDateTime momento(QDate(2024, 3, 15), QTime(10, 11, 12));
    const QString texto = QStringLiteral("INSERT INTO T (a, b, c, d, e, f, g, h, i, j) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The expected text, in the order of the values below. Raw money is in ten-thousandths, so
    // -1234567 is -123.4567; a bare date is written as its midnight and true as 1.
    const QString hoy = QStringLiteral("INSERT INTO T (a, b, c, d, e, f, g, h, i, j) VALUES (") +
                        QStringList{db::sqlLiteral(QStringLiteral("O'Brien")), db::sqlLiteral(QString()),
                                    QStringLiteral("NULL"), QString::number(-42),
                                    Currency::fromRaw(-1234567).toSqlString(), Currency::fromInt(300).toSqlString(),
                                    QStringLiteral("0.25"), db::sqlDateLiteral(momento),
                                    db::sqlDateLiteral(QDateTime(QDate(2024, 4, 1), QTime(0, 0))), QStringLiteral("1")}
                            .join(QStringLiteral(", ")) +
                        u')';
    api->steps = {Step{SQL_SUCCESS, {}, {}, 1, {}, {}, {}}};
    long n = 0;
    cnn.Execute(texto,
                {QStringLiteral("O'Brien"), QString(), db::Valor(), -42, Currency::fromRaw(-1234567),
                 Currency::fromInt(300), 0.25, momento, QDate(2024, 4, 1), true},
                &n);
    EXPECT_EQ(api->executed, hoy);
    EXPECT_EQ(n, 1);
}

// Decimals as the server writes them, around 2^53 ten-thousandths and past four decimals: each
// comes back as its exact figure (money where it fits four decimals), never through a double.
TEST_F(ScriptedDriver, DecimalsAreReadFromTheirTextExact) {
    using platform::Currency;
    // The first is 2^53 ten-thousandths and the last is 2^63 - 1, the largest figure a 64-bit
    // count of ten-thousandths can hold.
    const QStringList importes = {"900719925474.0992", "5156015171001.05", "9454603651631.10", "99999999999999.99",
                                  "922337203685477.5807"};
    for (const QString& importe : importes)
        for (const QString& signo : {QString(), QStringLiteral("-")}) {
            Step s;
            s.columns = {QStringLiteral("Importe"), QStringLiteral("Tasa")};
            s.decimalScales = {4, 6};
            // The second column is the same figure with three more zeros, so both must read as
            // equal money although its scale of 6 exceeds money's four decimals.
            s.texts = {{signo + importe, signo + importe + QStringLiteral("000")}};
            api->steps = {s};
            db::Recordset rs = cnn.Execute(QStringLiteral("SELECT Importe, Tasa FROM T"));
            ASSERT_FALSE(rs.Eof());
            const Currency esperado = *Currency::parseInvariant(signo + importe);
            EXPECT_EQ(rs.Fields(0).toCurrency(), esperado) << importe.toStdString();
            EXPECT_EQ(rs.Fields(1).toCurrency(), esperado) << importe.toStdString();
            EXPECT_EQ(rs.Fields(1).toString().toDouble(), esperado.toDouble()) << importe.toStdString();
        }
}

// On SQL Server the save and the certificates learn from the catalogue which of our own tables
// and columns the suite's database has: each name asked once per opening of the connection, a
// column of a missing table not asked at all, names compared as the server does (any case).
TEST_F(ScriptedDriver, OurOwnTablesAndColumnsAreLearntFromTheCatalogueOncePerOpening) {
    // Plays the catalogue: a list of tables, or the columns of the table named in quotes. Any
    // other table gets no rows. The table names mix case and one ends in a blank, and they must
    // still match.
    api->answer = [](const QString& sql) -> std::vector<Step> {
        Step s;
        s.columns = {QStringLiteral("NOMBRE")};
        auto filas = [&](std::initializer_list<const char*> nombres) {
            for (const char* n : nombres)
                s.texts.push_back({QString::fromLatin1(n)});
        };
        if (sql.contains(QLatin1String("INFORMATION_SCHEMA.TABLES")))
            filas({"V_MV_CPTE", "mv_cpte_retenciones ", "MA_CUENTAS"});
        else if (sql.contains(QLatin1String("'MV_CPTE_RETENCIONES'"), Qt::CaseInsensitive))
            filas({"TC", "IdComprobante", "Impuesto", "Manual"});
        else if (sql.contains(QLatin1String("'V_MV_CPTE'"), Qt::CaseInsensitive))
            filas({"TC", "RETGAN_Importe", "RETGAN_BaseImponible"});
        return {s};
    };
    DB_Dll& bd = gDB();
    // The copy must share cnn's connection: further down only `cnn` is closed and opened, and `bd`
    // has to notice.
    bd.gCnn = cnn;
    bd.gDBName = QStringLiteral("Gestion");
    const struct {
        const char* tabla;
        // Empty asks about the table itself.
        const char* campo;
        bool existe;
    } casos[] = {
        {"MV_CPTE_RETENCIONES", "", true},
        {"MV_CPTE_RETENCIONES", "Alicuota", false},
        {"Mv_Cpte_Retenciones", "MANUAL", true},
        {"V_MV_CPTE", "RETGAN_Alicuota", false},
        {"V_MV_CPTE", "retgan_importe", true},
        {"TIPOS_CPTES_IMPAGOS_2026", "", false},
        {"TIPOS_CPTES_IMPAGOS_2026", "Orden", false},
    };
    auto pregunta = [&] {
        for (const auto& c : casos) {
            const QString campo = QString::fromLatin1(c.campo);
            const bool existe = campo.isEmpty() ? bd.TieneTablaPropia(QString::fromLatin1(c.tabla))
                                                : bd.TieneCampoPropio(QString::fromLatin1(c.tabla), campo);
            EXPECT_EQ(existe, c.existe) << c.tabla << "." << c.campo;
        }
    };
    pregunta();
    const QStringList primera = api->executedAll;
    // The table list once for each of the three tables; the columns once for each column of a table
    // that is there.
    EXPECT_EQ(primera.filter(QStringLiteral("INFORMATION_SCHEMA.TABLES")).size(), 3);
    // Alicuota and MANUAL in one table, RETGAN_Alicuota and retgan_importe in the other.
    EXPECT_EQ(primera.filter(QStringLiteral("INFORMATION_SCHEMA.COLUMNS")).size(), 4);
    // The missing table's name appears in no query: the table list is fetched without naming it,
    // and its column is not asked for.
    EXPECT_TRUE(primera.filter(QStringLiteral("TIPOS_CPTES_IMPAGOS_2026")).isEmpty());
    EXPECT_TRUE(primera.contains(QStringLiteral(
        "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'MV_CPTE_RETENCIONES' AND "
        "TABLE_CATALOG = 'Gestion'")))
        << primera.join(u'\n').toStdString();
    pregunta();
    EXPECT_EQ(api->executedAll, primera) << "asked again on the same opening";

    // Opened again (a reconnection, another database): asked again.
    cnn.Close();
    cnn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =d;UId=u;Pwd=p;Connect Timeout=5;"));
    pregunta();
    // Seven queries per opening, so fourteen after the second.
    EXPECT_EQ(api->executedAll.size(), 2 * primera.size());
    // The database object outlives the test, so its connection and name are put back to empty.
    bd.gCnn = db::Connection();
    bd.gDBName.clear();
}

} // namespace
