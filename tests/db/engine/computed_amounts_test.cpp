// Computed amounts on the embedded engine answer as the server does at any size: compared and
// ordered by value (a wide value too), overflow refused with the server's type, decimals written
// as text with their scale.
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test runs on its own fixture object, so it gets a new temporary folder and an empty
// database. Rows with Id 7 and 8 that a test adds are therefore gone before the next one starts.
class ComputedAmounts : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before Open because the new folder holds no t.db yet.
        cnn.setCreateIfMissing(true);
        cnn.Open(db::sqliteConnectionText(dir.filePath(QStringLiteral("t.db"))));
        // the same signs and order on both columns, each side of 15 digits:
        // 3 < 6 < 5 < 1 < 4 < 2
        cnn.Execute(QStringLiteral(
            "CREATE TABLE T (Id int, Imp decimal(38,2), M money, Cant int, Grande bigint, Dos decimal(18,2));"
            "INSERT INTO T (Id, Imp, M, Dos) VALUES (1, 5, 5, 5.00);"
            "INSERT INTO T (Id, Imp, M) VALUES (2, 99999999999999999.99, 922337203685477.58);"
            "INSERT INTO T (Id, Imp, M) VALUES (3, -99999999999999999.99, -922337203685477.58);"
            "INSERT INTO T (Id, Imp, M) VALUES (4, 10000000000000000.00, 100000000000000.00);"
            "INSERT INTO T (Id, Imp, M) VALUES (5, -7.25, -7.25);"
            "INSERT INTO T (Id, Imp, M) VALUES (6, -12345678901234567.89, -12345678901234.56);"));
    }

    // Every row's fields as text: "a,b;c,d".
    QString rows(const QString& sql) {
        // Gives one text for the whole result, so a test can compare rows and their order at once.
        // A null field reads as empty text, so one null, no rows and a failed statement all give
        // an empty string; the failed statement also records a test failure.
        db::Recordset rs;
        if (!cnn.tryExecute(sql, &rs)) {
            // Records the failure without stopping the test, so the remaining cases of the
            // caller's table still run. Reading errors()[0] relies on a failed statement having
            // collected at least one error.
            ADD_FAILURE() << sql.toStdString() << ": " << cnn.errors()[0].description.toStdString();
            return {};
        }
        QStringList out;
        while (!rs.Eof()) {
            QStringList fields;
            // A field's own commas are not escaped: the single field 1,234,567.50 looks like
            // three. Tests that expect such text select one column.
            for (int f = 0; f < rs.fieldCount(); ++f)
                fields << rs.Fields(f).toString();
            out << fields.join(u',');
            rs.MoveNext();
        }
        return out.join(u';');
    }

    // Declared before cnn on purpose of order: members are destroyed in reverse, so the connection
    // goes first and the folder is removed after it.
    QTemporaryDir dir;
    db::Connection cnn;
};

// Runs the same expectations over a decimal(38,2) and a money column. SQLite by itself ranks any
// text above any number, so an amount kept as digits would sort last and compare greater than 10
// even when negative. Row 3, the lowest value, is the one that shows this.
TEST_F(ComputedAmounts, CompareAndSortByValueWhereverTheyAreComputed) {
    struct Case {
        const char* sql; // %1 is the amount column
        const char* rows;
    };
    // A subquery that does not depend on the outer row makes its WHERE hold for the six rows or
    // for none: the sum for Id 3 is negative, so 0 rows pass > 10, while rows 5 and 6 add up below
    // -10 and 6 pass. The self join counts 2 because rows 2 and 3 are each other's negative,
    // matched once from either side. BETWEEN -8 AND 10 keeps 5 and -7.25, rows 1 and 5.
    const Case cases[] = {
        {"SELECT Id FROM T GROUP BY Id HAVING SUM(%1) > 10 ORDER BY Id", "2;4"},
        {"SELECT Id FROM T GROUP BY Id HAVING SUM(%1) < 0 ORDER BY Id", "3;5;6"},
        {"SELECT Id FROM T GROUP BY Id HAVING AVG(%1) <= -7.25 ORDER BY Id", "3;5;6"},
        {"SELECT Id, CASE WHEN SUM(%1) > 0 THEN 'pos' ELSE 'neg' END FROM T GROUP BY Id ORDER BY Id",
         "1,pos;2,pos;3,neg;4,pos;5,neg;6,neg"},
        {"SELECT COUNT(*) FROM T WHERE (SELECT SUM(%1) FROM T WHERE Id = 3) > 10", "0"},
        {"SELECT COUNT(*) FROM T WHERE (SELECT SUM(%1) FROM T WHERE Id IN (5, 6)) < -10", "6"},
        {"SELECT COUNT(*) FROM T WHERE -%1 > 0", "3"},
        {"SELECT COUNT(*) FROM T WHERE (%1 - 0) < 0", "3"},
        {"SELECT COUNT(*) FROM T WHERE CASE WHEN Id > 0 THEN %1 END < 0", "3"},
        {"SELECT Id FROM T WHERE %1 * 1 BETWEEN -8 AND 10 ORDER BY Id", "1;5"},
        {"SELECT Id, %1 AS X FROM T ORDER BY X", "3;6;5;1;4;2"},
        {"SELECT Id, %1 FROM T ORDER BY 2 DESC", "2;4;1;5;6;3"},
        {"SELECT Id, -%1 AS X FROM T ORDER BY X", "2;4;1;5;6;3"},
        {"SELECT Id FROM T GROUP BY Id ORDER BY SUM(%1)", "3;6;5;1;4;2"},
        {"SELECT Id FROM T ORDER BY -%1 DESC", "3;6;5;1;4;2"},
        {"SELECT Id, SUM(%1) S FROM T GROUP BY Id ORDER BY S", "3;6;5;1;4;2"},
        {"SELECT Id FROM T WHERE %1 = (SELECT MIN(%1 * 1) FROM T)", "3"},
        {"SELECT Id FROM T WHERE %1 = (SELECT MAX(-%1) FROM T)", "2"},
        {"SELECT COUNT(*) FROM T a JOIN T b ON a.%1 = -b.%1", "2"},
    };
    for (const char* column : {"Imp", "M"}) {
        for (const Case& c : cases) {
            // QString::arg replaces every occurrence of %1, which the cases that name the column
            // twice need.
            const QString sql = QString::fromUtf8(c.sql).arg(QLatin1String(column));
            QString got = rows(sql);
            // the amount column of a two-column result is not part of the comparison
            if (sql.startsWith(u"SELECT Id, ") && !sql.contains(u"CASE")) {
                // Keeps the text before the first comma of each row, so
                // "3,-99999999999999999.99;6,..." becomes "3;6;...". The amounts differ between
                // Imp and M, while the ids and their order must not. The CASE query is left whole
                // because its second field, pos or neg, is the same for both columns.
                QStringList ids;
                for (const QString& row : got.split(u';'))
                    ids << row.section(u',', 0, 0);
                got = ids.join(u';');
            }
            EXPECT_EQ(got.toStdString(), c.rows) << sql.toStdString();
        }
    }
}

// Takes each type one step past its range. For money, 922337203685477.5807 + 0.0001 passes the
// top, and -922337203685477.5807 - 0.0002 gives -922337203685477.5809, one step under the lowest
// value, -922337203685477.5808.
TEST_F(ComputedAmounts, OverflowIsRefusedWithTheServersNumberAndType) {
    // Both rows hold the largest money and the largest int. Grande is at its top only in row 7, so
    // with the 1 of row 8 the sum passes a bigint by exactly one.
    cnn.Execute(QStringLiteral("INSERT INTO T (Id, M, Cant, Grande) VALUES (7, 922337203685477.5807, 2147483647, "
                               "9223372036854775807);"
                               "INSERT INTO T (Id, M, Cant, Grande) VALUES (8, 922337203685477.5807, 2147483647, 1);"));
    struct Case {
        const char* sql;
        const char* type; // of "Arithmetic overflow error converting expression to data type <type>."
    };
    // The expected type is that of the operation: Cant + 1 stays an int and Grande + 1 a bigint. A
    // decimal(38,0) of 38 nines plus 1 needs 39 digits and is reported as numeric, not decimal.
    const Case cases[] = {
        {"SELECT CAST(922337203685477.5807 AS money) + CAST(0.0001 AS money)", "money"},
        {"SELECT CAST(922337203685477.5807 AS money) * 2", "money"},
        {"SELECT -CAST(922337203685477.5807 AS money) - CAST(0.0002 AS money)", "money"},
        {"SELECT SUM(M) FROM T WHERE Id IN (7, 8)", "money"},
        {"SELECT M + M FROM T WHERE Id = 7", "money"},
        {"SELECT SUM(Cant) FROM T WHERE Id IN (7, 8)", "int"},
        {"SELECT Cant + 1 FROM T WHERE Id = 7", "int"},
        {"SELECT 2147483647 + 1", "int"},
        {"SELECT CAST(9223372036854775807 AS bigint) + CAST(1 AS bigint)", "bigint"},
        {"SELECT Grande + 1 FROM T WHERE Id = 7", "bigint"},
        {"SELECT SUM(Grande) FROM T WHERE Id IN (7, 8)", "bigint"},
        {"SELECT CAST(99999999999999999999999999999999999999 AS decimal(38,0)) + 1", "numeric"},
    };
    for (const Case& c : cases) {
        // Keeps an error of the previous case from being read as this one's at errors()[0].
        cnn.errors().Clear();
        db::Recordset rs;
        // The outcome is kept in a variable so that the failure message can show the value a
        // statement gave when it should have been refused.
        const bool ran = cnn.tryExecute(QString::fromUtf8(c.sql), &rs);
        EXPECT_FALSE(ran) << c.sql << " gave " << (ran && !rs.Eof() ? rs.Fields(0).toString().toStdString() : "");
        // With no error collected there is no element 0 to read. A statement that ran has already
        // been reported by the check above.
        if (cnn.errors().Count() < 1) continue;
        EXPECT_EQ(cnn.errors()[0].nativeError, 8115) << c.sql;
        EXPECT_EQ(cnn.errors()[0].description.toStdString(),
                  "Arithmetic overflow error converting expression to data type " + std::string(c.type) + ".")
            << c.sql;
    }
    // a literal past a bigint is a numeric: no overflow
    EXPECT_EQ(rows(QStringLiteral("SELECT CONVERT(varchar(30), 9223372036854775807 + 1)")), "9223372036854775808");
}

// The type a SUM overflows with is the summed table's own, whatever other tables call a column
// of the same name; DATALENGTH counts the bytes the server stores, two a character of Unicode text.
TEST_F(ComputedAmounts, SumOverflowAndDataLengthFollowTheStatementsOwnTables) {
    // Cant is an int in T, and in VT through it, but a decimal(18,2) in U, with the same two
    // values in both tables. Rows 1 to 6 of T leave it null, which SUM skips, so the total is
    // 2147483647 + 1. N is likewise nvarchar in U and varchar in W.
    cnn.Execute(QStringLiteral(
        "INSERT INTO T (Id, Cant) VALUES (7, 2147483647);"
        "INSERT INTO T (Id, Cant) VALUES (8, 1);"
        "CREATE TABLE U (Id int, Cant decimal(18,2), N nvarchar(10), V varchar(10));"
        "INSERT INTO U (Id, Cant, N, V) VALUES (1, 2147483647, N'abc', 'abc');"
        "INSERT INTO U (Id, Cant) VALUES (2, 1);"
        "CREATE TABLE W (Id int, N varchar(10));"
        "INSERT INTO W (Id, N) VALUES (1, 'abc');"
        "CREATE VIEW VT AS SELECT Id, Cant FROM T;"));
    // The same int column reached by its bare name, through an alias, in brackets with a schema,
    // and through a view.
    for (const char* sql : {"SELECT SUM(Cant) FROM T", "SELECT SUM(x.Cant) FROM T x WHERE x.Id > 6",
                            "SELECT SUM([Cant]) FROM dbo.T", "SELECT SUM(Cant) FROM VT"}) {
        cnn.errors().Clear();
        db::Recordset rs;
        EXPECT_FALSE(cnn.tryExecute(QString::fromUtf8(sql), &rs)) << sql;
        // An ASSERT, because the next lines read errors()[0] and cannot go on without it.
        ASSERT_GE(cnn.errors().Count(), 1) << sql;
        EXPECT_EQ(cnn.errors()[0].nativeError, 8115) << sql;
        EXPECT_EQ(cnn.errors()[0].description.toStdString(),
                  "Arithmetic overflow error converting expression to data type int.")
            << sql;
    }
    // The same sum fits in U's decimal. It is compared as a number, so the decimals in its text do
    // not matter.
    EXPECT_EQ(rows(QStringLiteral("SELECT SUM(Cant) FROM U")).toDouble(), 2147483648.0);
    // Casting inside the SUM makes it a bigint sum, so the total that overflowed above is now
    // returned.
    EXPECT_EQ(rows(QStringLiteral("SELECT SUM(CAST(Cant AS bigint)) FROM T")), "2147483648");

    // Three characters count 6 bytes as nvarchar and 3 as varchar, by the type the text has after
    // a CAST or CONVERT and not by how the literal was written. Empty text gives 0, while the null
    // N of row 2 gives null, seen here as an empty string.
    const struct {
        const char* sql;
        const char* rows;
    } largos[] = {
        {"SELECT DATALENGTH(N'abc'), DATALENGTH('abc'), DATALENGTH(N'')", "6,3,0"},
        {"SELECT DATALENGTH(N), DATALENGTH(V) FROM U WHERE Id = 1", "6,3"},
        {"SELECT DATALENGTH(u.N) FROM U u WHERE u.Id = 2", ""},
        {"SELECT DATALENGTH(N) FROM W", "3"},
        {"SELECT DATALENGTH(CAST('abc' AS nvarchar(10))), DATALENGTH(CONVERT(varchar(10), N'abc'))", "6,3"},
        {"SELECT Id FROM U WHERE DATALENGTH(N) > 5", "1"},
    };
    for (const auto& c : largos)
        EXPECT_EQ(rows(QString::fromUtf8(c.sql)).toStdString(), c.rows) << c.sql;
}

// Compares text, not numbers, so trailing zeros count: 5 stored in a decimal(38,2) must read 5.00,
// and the literal 5.10 keeps its zero.
TEST_F(ComputedAmounts, DecimalsAsTextKeepTheirScaleAndMoneyItsStyle) {
    struct Case {
        const char* sql;
        const char* text;
    };
    // For money the third argument of CONVERT picks the form: 0 or none gives two decimals, 1 adds
    // commas between thousands, and 2 gives four decimals without commas.
    const Case cases[] = {
        {"SELECT CAST(Dos AS varchar(20)) FROM T WHERE Id = 1", "5.00"},
        {"SELECT CONVERT(VARCHAR(20), Dos) FROM T WHERE Id = 1", "5.00"},
        {"SELECT CONVERT(NVARCHAR, Imp) FROM T WHERE Id = 5", "-7.25"},
        {"SELECT CONVERT(NVARCHAR, Imp) FROM T WHERE Id = 1", "5.00"},
        {"SELECT CAST(Imp AS varchar(30)) FROM T WHERE Id = 2", "99999999999999999.99"},
        {"SELECT COUNT(*) FROM T WHERE CONVERT(NVARCHAR, Dos) LIKE '%5.00%'", "1"},
        {"SELECT CAST(CAST(5 AS decimal(10,3)) AS varchar(20))", "5.000"},
        {"SELECT CAST(5.10 AS varchar(10))", "5.10"},
        {"SELECT CONVERT(varchar(20), M) FROM T WHERE Id = 1", "5.00"},
        {"SELECT CONVERT(varchar(30), CAST(1234567.5 AS money), 0)", "1234567.50"},
        {"SELECT CONVERT(varchar(30), CAST(1234567.5 AS money), 1)", "1,234,567.50"},
        {"SELECT CONVERT(varchar(30), CAST(-1234567.5 AS money), 1)", "-1,234,567.50"},
        {"SELECT CONVERT(varchar(30), CAST(1234567.5 AS money), 2)", "1234567.5000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(QString::fromUtf8(c.sql)).toStdString(), c.text) << c.sql;
}

// CONVERT to text writes an amount as the server writes its type wherever the type comes from:
// a column, an expression over one (the server's type for arithmetic with a whole number,
// ISNULL, CASE, a minus) or a view's computed column; with no type, the shortest exact text.
TEST_F(ComputedAmounts, AmountsAsTextFollowTheirTypeThroughExpressionsAndViews) {
    // In Calculada the second arm returns no rows, since its condition is 0; it adds just columns
    // with a declared decimal(18,2) beside the computed ones. Pendientes has no such arm, so the
    // type of IMPORTE has to come from its CASE, where one branch is the plain number 0.
    cnn.Execute(QStringLiteral(
        "INSERT INTO T (Id, Imp, M, Dos) VALUES (7, 1234567890123.45, 1234567.89, 1234567.89);"
        "CREATE TABLE Tipos (Dos decimal(18,2));"
        "CREATE VIEW Calculada AS SELECT Id, Dos * 1 AS Uno, M + 0 AS Otro FROM T "
        "UNION ALL SELECT 0, t.Dos, t.Dos FROM Tipos t WHERE 0;"
        "CREATE VIEW Pendientes AS SELECT Id, CASE WHEN Id > 0 THEN Dos ELSE 0 END AS IMPORTE FROM T"));
    struct Case {
        const char* sql; // of the row Id = 7
        const char* text;
    };
    // Multiplying by 1.5 adds its one decimal to the two of Dos: 1234567.89 * 1.5 is 1851851.835.
    // Whole-number operands such as 1 or 0 leave the two decimals as they were.
    const Case cases[] = {
        {"CONVERT(NVARCHAR(4000), M)", "1234567.89"},
        {"CONVERT(NVARCHAR(4000), M * 1)", "1234567.89"},
        {"CONVERT(NVARCHAR(4000), M - 0)", "1234567.89"},
        {"CONVERT(NVARCHAR(4000), ISNULL(M, 0))", "1234567.89"},
        {"CONVERT(NVARCHAR(4000), CASE WHEN M > 0 THEN M ELSE 0 END)", "1234567.89"},
        {"CONVERT(NVARCHAR(4000), -M)", "-1234567.89"},
        {"CONVERT(NVARCHAR(4000), M * 2)", "2469135.78"},
        {"CONVERT(NVARCHAR(4000), Dos)", "1234567.89"},
        {"CONVERT(NVARCHAR(4000), Dos * 1)", "1234567.89"},
        {"CONVERT(NVARCHAR(4000), Dos + 0)", "1234567.89"},
        {"CONVERT(NVARCHAR(4000), ISNULL(Dos, 0))", "1234567.89"},
        {"CONVERT(NVARCHAR(4000), COALESCE(Dos, NULL, 0))", "1234567.89"},
        {"CONVERT(NVARCHAR(4000), CASE WHEN Dos > 0 THEN Dos ELSE NULL END)", "1234567.89"},
        {"CONVERT(NVARCHAR(4000), Dos * 1.5)", "1851851.835"},
        {"CONVERT(NVARCHAR(4000), Imp)", "1234567890123.45"},
        {"CONVERT(NVARCHAR(4000), Imp - 0)", "1234567890123.45"},
        // no type told: the shortest text of the value, never ten decimals
        {"CONVERT(NVARCHAR(4000), CAST(M AS float))", "1234567.89"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM T WHERE Id = 7").arg(QString::fromUtf8(c.sql))).toStdString(),
                  c.text)
            << c.sql;
    // the views' computed columns, and the data sheet's search over a view wrapped for paging
    EXPECT_EQ(rows(QStringLiteral("SELECT CONVERT(NVARCHAR(4000), Uno), CONVERT(NVARCHAR(4000), Otro) "
                                  "FROM Calculada WHERE Id = 7"))
                  .toStdString(),
              "1234567.89,1234567.89");
    // The ELSE 0 branch is a whole number, yet the column must still show the two decimals of Dos.
    EXPECT_EQ(rows(QStringLiteral("SELECT CONVERT(NVARCHAR(4000), IMPORTE) FROM Pendientes WHERE Id = 7")).toStdString(),
              "1234567.89");
    // The search goes through a wrapped and ordered subquery. It finds one row because the text of
    // IMPORTE for Id 7 contains the figure exactly as it is shown.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM Pendientes ORDER BY Id) AS Paginacion "
                                  "WHERE CONVERT(NVARCHAR(4000),IMPORTE) LIKE '%1234567.89%'"))
                  .toStdString(),
              "1");
}

} // namespace
