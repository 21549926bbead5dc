// The embedded engine answers as SQL Server does for amounts, dates and bad input: run through the
// connection layer on a fresh file, with tables created through the adapter.
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"
#include "db/tsql/tsql.h"

#include "platform/currency.h"
#include "platform/errors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using platform::Currency;

// Declared outside the unnamed namespace because tests inside it and one after it share this
// fixture, and Google Test wants a single fixture class for a suite. A new folder and database
// come with each test.
class ExactValues : public ::testing::Test {
protected:
    void SetUp() override {
        cnn.setCreateIfMissing(true);
        cnn.Open(db::sqliteConnectionText(dir.filePath(QStringLiteral("t.db"))));
        // The columns cover the types whose values are checked on writing. There are no keys or
        // NOT NULL columns, so a test may fill just the columns it is about.
        cnn.Execute(QStringLiteral(
            "CREATE TABLE Mov (id int, Debe decimal(18,2), Haber decimal(18,2), Imp money, Chico smallmoney, "
            "Tasa decimal(10,4), Cant int, Nombre varchar(3), Fecha datetime, Dia date, Activo bit, "
            "Corto smalldatetime)"));
    }

    // the first field as text, as Field reads it (Currency included)
    QString text(const QString& sql) {
        // Reads the first row without looking for the end, so the query must return one. As text
        // an amount can be compared digit for digit, where a double would round it.
        db::Recordset rs = cnn.Execute(sql);
        return rs.Fields(0).toString();
    }

    // Gives the value as the field holds it, which for a decimal or money column is a Currency.
    // Use it when the type matters or the value is small enough for a double.
    QVariant scalar(const QString& sql) {
        db::Recordset rs = cnn.Execute(sql);
        return rs.Fields(0).Value();
    }

    // The condition is appended as it stands, so it must begin with a blank, as in " WHERE id =
    // 1".
    long count(const QString& where = QString()) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM Mov") + where).toInt();
    }

    // Runs a batch expected to fail; the natives it collected.
    std::vector<long> failing(const QString& sql) {
        // Clears first, so the list returned belongs to this batch alone and keeps the order of
        // the errors. Callers that go on to read front() assert first that it is not empty.
        cnn.errors().Clear();
        db::Recordset rs;
        // An EXPECT, since Google Test's ASSERT macros need a function that returns nothing.
        EXPECT_FALSE(cnn.tryExecute(sql, &rs)) << sql.toStdString();
        std::vector<long> natives;
        for (const auto& e : cnn.errors())
            natives.push_back(e.nativeError);
        return natives;
    }

    // Declared before cnn so that it is destroyed after it, when the connection has gone.
    QTemporaryDir dir;
    db::Connection cnn;
};

namespace {

TEST_F(ExactValues, SumsOfDecimalsAndMoneyCarryNoResidue) {
    // One transaction around the inserts means one commit for the thousand rows. The statements
    // are parted by line breaks alone, without semicolons.
    QString batch = QStringLiteral("BEGIN TRAN\n");
    for (int i = 0; i < 1000; ++i)
        batch += QStringLiteral("INSERT INTO Mov (id, Debe) VALUES (%1, 0.10)\n").arg(i);
    batch += QStringLiteral("COMMIT TRAN");
    cnn.Execute(batch);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(Debe) FROM Mov")).toDouble(), 100.0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CASE WHEN SUM(Debe) = 100.00 THEN 1 ELSE 0 END FROM Mov")).toInt(), 1);

    // The table is emptied so that SUM and AVG see just the new rows: 10000 times 0.0001 is 1, and
    // the average is 0.0001, the smallest step of money.
    cnn.Execute(QStringLiteral("DELETE FROM Mov"));
    batch = QStringLiteral("BEGIN TRAN\n");
    for (int i = 0; i < 10000; ++i)
        batch += QStringLiteral("INSERT INTO Mov (id, Imp) VALUES (%1, 0.0001)\n").arg(i);
    batch += QStringLiteral("COMMIT TRAN");
    cnn.Execute(batch);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CASE WHEN SUM(Imp) = 1 THEN 1 ELSE 0 END FROM Mov")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT AVG(Imp) FROM Mov")).toDouble(), 0.0001);

    // a balanced entry: the difference of its sides is zero
    cnn.Execute(QStringLiteral("DELETE FROM Mov;"
                               "INSERT INTO Mov (id, Debe, Haber) VALUES (1, 0.10, 0);"
                               "INSERT INTO Mov (id, Debe, Haber) VALUES (2, 0.20, 0);"
                               "INSERT INTO Mov (id, Debe, Haber) VALUES (3, 0, 0.30);"));
    // 0.10 + 0.20 - 0.30 leaves a small remainder in doubles. The difference is taken here between
    // two sums, and next as a sum of differences, 0.10, 0.20 and -0.30.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CASE WHEN SUM(Debe) - SUM(Haber) = 0 THEN 1 ELSE 0 END FROM Mov"))
                  .toInt(),
              1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CASE WHEN SUM(Debe - Haber) = 0 THEN 1 ELSE 0 END FROM Mov")).toInt(),
        1);
    // Literals with a point are decimals too, so this holds without a column being involved.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CASE WHEN 0.1 + 0.2 = 0.3 THEN 1 ELSE 0 END")).toInt(), 1);
}

TEST_F(ExactValues, ValuesAreStoredAtTheColumnScaleAndComputedExactly) {
    // Values are rounded on writing: 2.675 becomes 2.68 in a decimal(18,2), and 1.00005 becomes
    // 1.0001 in money. Later arithmetic must start from these stored values.
    cnn.Execute(QStringLiteral("INSERT INTO Mov (id, Debe, Imp, Tasa) VALUES (1, 2.675, 1.00005, 1.0005);"
                               "INSERT INTO Mov (id, Debe, Imp, Tasa) VALUES (2, -2.675, '1,234.5', 2.50);"));
    db::Recordset rs =
        cnn.Execute(QStringLiteral("SELECT Debe, Imp, Debe * Tasa, Imp * 3 FROM Mov ORDER BY id"));
    // a money or decimal field reads as Currency
    EXPECT_EQ(rs.Fields(0).Value().metaType(), QMetaType::fromType<Currency>());
    // A raw Currency counts ten-thousandths, so 26800 is 2.68.
    EXPECT_EQ(rs.Fields(0).toCurrency(), Currency::fromRaw(26800)); // half away from zero
    EXPECT_EQ(rs.Fields(1).toCurrency(), Currency::fromRaw(10001));
    EXPECT_EQ(rs.Fields(2).Value().toDouble(), 2.681340); // decimal(10,2) * decimal(10,4): scale 6
    // 1.0001 * 3: the stored amount is multiplied, not the 1.00005 that was written.
    EXPECT_EQ(rs.Fields(3).Value().toDouble(), 3.0003);
    rs.MoveNext();
    // The negative rounds away from zero as well, to -2.68 and not -2.67.
    EXPECT_EQ(rs.Fields(0).toCurrency(), Currency::fromRaw(-26800));
    EXPECT_EQ(rs.Fields(1).toCurrency(), Currency::fromRaw(12345000)); // commas group digits in money
    EXPECT_EQ(rs.Fields(2).Value().toDouble(), -6.7);
    // The double nearest to 2.675 lies a little below it and would round to 2.67. Getting 2.68
    // needs the literal's decimal digits; ROUND(1.005, 2) below depends on the same.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(2.675 AS decimal(10,2))")).toDouble(), 2.68);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ROUND(1.005, 2)")).toDouble(), 1.01);
    // 1234.5 * 0.035 is 43.2075, which rounds up to 43.21.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ROUND(Imp * 0.035, 2) FROM Mov WHERE id = 2")).toDouble(), 43.21);
    // A third argument other than 0 makes ROUND cut instead of round, so -2.675 gives -2.67.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ROUND(-2.675, 2, 1)")).toDouble(), -2.67);
    // Money ignores the comma rather than taking it for a decimal point, so the result is 15 and
    // not 1.5.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONVERT(money, '1,5')")).toDouble(), 15.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 7 / 2")).toInt(), 3); // integer division
    // The ids are 1 and 2. The average of an int column is an int, so 1.5 is cut to 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT AVG(id) FROM Mov")).toInt(), 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CASE WHEN MAX(Debe) = 2.68 AND MIN(Debe) = -2.68 THEN 1 ELSE 0 END "
                              "FROM Mov"))
            .toInt(),
        1);
}

// Twenty inserts differ just in one literal, followed by rows of other shapes. The checks make
// sure that no value slips from one row into another, quotes, negatives and nulls included.
TEST_F(ExactValues, RowsOfLiteralsShareOnePreparedStatementAndKeepTheirValues) {
    QString batch;
    for (int i = 0; i < 20; ++i)
        batch += QStringLiteral("INSERT INTO Mov (id, Nombre, Debe, Imp) VALUES (%1, 'O''B', -2.5, NULL)\n")
                     .arg(i);
    batch += QStringLiteral("INSERT INTO Mov (id, Nombre, Cant) VALUES (20, 'a', 1), (21, 'b', 2)\n"
                            "INSERT INTO Mov (id, Cant) VALUES (22, 'zz')\n"
                            "INSERT INTO Mov (id) VALUES (23)");
    // 'zz' does not fit an int, and error 245 ends the batch, so row 23 is not inserted. The count
    // is 22: twenty rows plus the two of the VALUES list.
    EXPECT_EQ(failing(batch), std::vector<long>{245});
    EXPECT_EQ(count(), 22);
    // The doubled quote stands for one, and O'B is found as o'b because the comparison ignores
    // case.
    EXPECT_EQ(count(QStringLiteral(" WHERE Nombre = 'o''b' AND Debe = -2.5 AND Imp IS NULL")), 20);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(Cant) FROM Mov")).toInt(), 3);
}

// Rows 1 to 5 are the same midnight written five ways, and rows 6 and 7 the same half past ten
// written two ways. Dia is filled in rows 1 to 4. The counts 5, 2, 4 and 7 used below follow from
// that.
TEST_F(ExactValues, EveryDateLiteralIsStoredInOneFormAndComparedAsADate) {
    cnn.Execute(
        QStringLiteral("SET DATEFORMAT dmy;"
                       "INSERT INTO Mov (id, Fecha, Dia) VALUES (1, '20261214', '20261214');"
                       "INSERT INTO Mov (id, Fecha, Dia) VALUES (2, '2026-12-14', '2026-12-14');"
                       "INSERT INTO Mov (id, Fecha, Dia) VALUES (3, '2026-12-14T00:00:00', '14/12/2026');"
                       "INSERT INTO Mov (id, Fecha, Dia) VALUES (4, '14/12/2026', {d '2026-12-14'});"
                       "INSERT INTO Mov (id, Fecha) VALUES (5, {ts '2026-12-14 00:00:00'});"
                       "INSERT INTO Mov (id, Fecha) VALUES (6, '2026-12-14 10:30:00');"
                       "INSERT INTO Mov (id, Fecha) VALUES (7, '14/12/2026 10:30');"));
    EXPECT_EQ(count(QStringLiteral(" WHERE Fecha = '20261214'")), 5);
    EXPECT_EQ(count(QStringLiteral(" WHERE Fecha = '2026-12-14T00:00:00'")), 5);
    EXPECT_EQ(count(QStringLiteral(" WHERE Dia = '14/12/2026'")), 4);
    // A range that includes its start and excludes the next day takes in the times within the day,
    // hence 7.
    EXPECT_EQ(count(QStringLiteral(" WHERE Fecha >= '20261214' AND Fecha < '20261215'")), 7);
    EXPECT_EQ(count(QStringLiteral(" WHERE Fecha = '2026-12-14T10:30:00'")), 2);
    EXPECT_EQ(count(QStringLiteral(" WHERE Fecha = CONVERT(datetime, '14/12/2026', 103)")), 5);
    db::Recordset rs = cnn.Execute(QStringLiteral("SELECT DISTINCT Fecha FROM Mov ORDER BY Fecha"));
    // DISTINCT would give more than two rows if one moment had been stored in two spellings.
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Fields(0).toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    // updates are stored the same way
    cnn.Execute(QStringLiteral("UPDATE Mov SET Fecha = '20261215' WHERE id = 1"));
    EXPECT_EQ(count(QStringLiteral(" WHERE Fecha = '2026-12-15'")), 1);
}

// A single row stands by as a witness. Each failing statement must report one error, add no row
// and leave that row's Nombre and Debe as they were, which the UPDATE cases would otherwise
// change.
TEST_F(ExactValues, BadWritesGiveTheServersErrorsAndChangeNoRow) {
    cnn.Execute(QStringLiteral("INSERT INTO Mov (id, Debe, Nombre) VALUES (1, 1, 'abc')"));
    struct Case {
        const char* sql;
        long native;
    };
    // The error depends on the column's type as well as on the value. '1,5' fails in a decimal,
    // though money accepts commas. 12345678901234567.5 has 17 digits before the point, and
    // decimal(18,2) has room for 16. '2026-02-30' gives 242 in a datetime but 241 in a date.
    // '2079-06-06 23:59:59' is refused in a smalldatetime because rounding to the minute takes it
    // past the last day.
    const Case cases[] = {
        {"INSERT INTO Mov (id, Cant) VALUES (2, 'zz')", 245},
        {"INSERT INTO Mov (id, Activo) VALUES (2, 'si')", 245},
        {"INSERT INTO Mov (id, Debe) VALUES (2, '1,5')", 8114},
        {"INSERT INTO Mov (id, Imp) VALUES (2, 'abc')", 235},
        {"INSERT INTO Mov (id, Cant) VALUES (2, 3000000000)", 8115},
        {"INSERT INTO Mov (id, Debe) VALUES (2, 12345678901234567.5)", 8115},
        {"INSERT INTO Mov (id, Chico) VALUES (2, 300000)", 8115},
        {"INSERT INTO Mov (id, Fecha) VALUES (2, '2026-02-30')", 242},
        {"INSERT INTO Mov (id, Fecha) VALUES (2, '31/04/2026')", 242},
        {"INSERT INTO Mov (id, Dia) VALUES (2, '2026-02-30')", 241},
        {"INSERT INTO Mov (id, Fecha) VALUES (2, 'mañana')", 241},
        {"INSERT INTO Mov (id, Corto) VALUES (2, '2079-06-07')", 242},
        {"INSERT INTO Mov (id, Corto) VALUES (2, '1899-12-31 23:59')", 242},
        {"INSERT INTO Mov (id, Corto) VALUES (2, '2079-06-06 23:59:59')", 242},
        {"UPDATE Mov SET Corto = '31/12/2080'", 242},
        {"INSERT INTO Mov (id, Nombre) VALUES (2, 'abcd')", 8152},
        {"UPDATE Mov SET Nombre = 'abcd'", 8152},
        {"UPDATE Mov SET Debe = 'x'", 8114},
        {"UPDATE Mov SET Debe = Debe / 0", 8134},
        {"SELECT 1/0", 8134},
        {"SELECT 5 % 0", 8134},
        {"SELECT CAST('abc' AS int)", 245},
        {"SELECT CONVERT(int, 3000000000)", 8115},
        {"SELECT CONVERT(decimal(18,2), 'x')", 8114},
        {"SELECT CONVERT(decimal(3,1), 123.4)", 8115},
        {"SELECT CONVERT(numeric(4), 12345)", 8115},
        {"SELECT CONVERT(smallmoney, 300000)", 8115},
        {"SELECT CONVERT(money, '$x')", 235},
        {"SELECT CONVERT(datetime, '2026-13-01')", 241},
    };
    for (const Case& c : cases) {
        const auto natives = failing(QString::fromUtf8(c.sql));
        // Exactly one error: a bad value must not be reported a second time, and the next line
        // needs an element to read.
        ASSERT_EQ(natives.size(), 1u) << c.sql;
        EXPECT_EQ(natives[0], c.native) << c.sql;
        EXPECT_EQ(count(), 1) << c.sql;
        EXPECT_EQ(scalar(QStringLiteral("SELECT Nombre FROM Mov")).toString(), QStringLiteral("abc"))
            << c.sql;
        EXPECT_EQ(scalar(QStringLiteral("SELECT Debe FROM Mov")).value<Currency>(), Currency::fromInt(1))
            << c.sql;
    }
    // blanks past the size are cut silently; '' is 0 in an int
    cnn.Execute(QStringLiteral("INSERT INTO Mov (id, Nombre, Cant) VALUES (3, 'ab   ', '')"));
    // The bar makes the trailing blank visible. 'ab   ' is cut to the three characters of the
    // column, which leaves one blank after ab.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Nombre + '|' FROM Mov WHERE id = 3")).toString(),
              QStringLiteral("ab |"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Cant FROM Mov WHERE id = 3")).toInt(), 0);
}

TEST_F(ExactValues, ConversionErrorsEndTheBatchOtherErrorsOnlyTheStatement) {
    // 8152 ends the statement: the ROLLBACK after it still runs
    auto natives = failing(QStringLiteral("BEGIN TRAN;"
                                          "INSERT INTO Mov (id) VALUES (1);"
                                          "INSERT INTO Mov (id, Nombre) VALUES (2, 'abcd');"
                                          "INSERT INTO Mov (id) VALUES (3);"
                                          "ROLLBACK TRAN;"));
    EXPECT_EQ(natives, std::vector<long>{8152});
    // Depth 0 shows that the ROLLBACK after the failed insert was run. It also undid rows 1 and 3,
    // so the count is 0.
    EXPECT_EQ(cnn.transactionDepth(), 0);
    EXPECT_EQ(count(), 0);
    // 245 ends the batch: nothing after it runs
    natives = failing(QStringLiteral("INSERT INTO Mov (id) VALUES (1);"
                                     "INSERT INTO Mov (id, Cant) VALUES (2, 'zz');"
                                     "INSERT INTO Mov (id) VALUES (3);"));
    EXPECT_EQ(natives, std::vector<long>{245});
    // Row 1 stays, because it was written outside a transaction before the failing statement.
    EXPECT_EQ(count(), 1);
    // a transaction the batch began is rolled back with it; one begun before stays for its owner
    natives = failing(QStringLiteral("BEGIN TRAN; INSERT INTO Mov (id) VALUES (5);"
                                     "INSERT INTO Mov (id, Debe) VALUES (6, 'x'); COMMIT TRAN"));
    EXPECT_EQ(natives, std::vector<long>{8114});
    // The failed batch had opened the transaction itself and never reached its COMMIT. It must be
    // closed here, or the next statements would run inside it; row 5 goes with it.
    EXPECT_EQ(cnn.transactionDepth(), 0);
    EXPECT_EQ(count(), 1);
    // Now the caller opens the transaction, so the same kind of error leaves the depth at 1. The
    // caller's own rollback then removes row 7.
    cnn.BeginTrans();
    failing(QStringLiteral("INSERT INTO Mov (id) VALUES (7); INSERT INTO Mov (id, Cant) VALUES (8, 'x')"));
    EXPECT_EQ(cnn.transactionDepth(), 1);
    cnn.RollbackTrans();
    EXPECT_EQ(count(), 1);
    natives = failing(QStringLiteral("SELECT 1/0; INSERT INTO Mov (id) VALUES (4)"));
    EXPECT_EQ(natives, std::vector<long>{8134});
    EXPECT_EQ(count(), 1);
}

// Results are compared as text, since a double holds about 15 to 17 significant digits and would
// hide an error in the later ones.
TEST_F(ExactValues, AmountsAreExactToTheLastDigitUpToThirtyEightDigits) {
    // the value as the field gives it as text, or the native error of the batch
    struct Case {
        const char* sql;
        const char* text;
        // Zero when the statement must succeed. Otherwise text is null and is not read.
        long native;
    };
    const QString big = QStringLiteral("CAST(12345678901234567890123456789.123456789 AS decimal(38,9))");
    // Quotient scales follow from the operands. 2.50 / CAST(3 AS int) has scale 2 + 10 + 1 = 13,
    // hence thirteen decimals; numeric(9,6) / 3 has 6 + 1 + 1 = 8. As 1.0 / 3 is cut to 0.333333,
    // multiplying it by 3 gives 0.999999. BIG times 10000000000 needs 39 digits before the point
    // and overflows. Trailing zeros do not show in a field's text, so 7 / 2 reads 3.5 although its
    // scale is 6.
    const Case cases[] = {
        // literals never pass through a double
        {"SELECT 9999999999999999.99", "9999999999999999.99", 0},
        {"SELECT -9999999999999999.99", "-9999999999999999.99", 0},
        {"SELECT CAST(9999999999999999.99 AS decimal(18,2))", "9999999999999999.99", 0},
        {"SELECT CAST(99999999999999999.99 AS decimal(18,2))", nullptr, 8115},
        // the money range
        {"SELECT CAST(922337203685477.5807 AS money)", "922337203685477.5807", 0},
        {"SELECT CAST(-922337203685477.5808 AS money)", "-922337203685477.5808", 0},
        {"SELECT CAST(922337203685477.5808 AS money)", nullptr, 8115},
        {"SELECT CAST(214748.3647 AS smallmoney)", "214748.3647", 0},
        {"SELECT CAST(214748.3648 AS smallmoney)", nullptr, 8115},
        // results: decimal(18,2) * decimal(1,1) is decimal(20,3)
        {"SELECT CAST('1234567890123456.78' AS decimal(18,2)) * 0.5", "617283945061728.39", 0},
        {"SELECT CAST('1234567890123456.78' AS decimal(18,2)) / 3", "411522630041152.26", 0},
        {"SELECT 1234567890123456.78 - 0.01 + 0.02", "1234567890123456.79", 0},
        // decimal(38,9): + - and / keep the scale; * by decimal(1,0) is decimal(40,9), whose 31
        // integral digits leave room for 7 decimals (rounded); past 32 integral digits the scale is 6
        {"SELECT BIG", "12345678901234567890123456789.123456789", 0},
        {"SELECT BIG + 0", "12345678901234567890123456789.123456789", 0},
        {"SELECT BIG - 0", "12345678901234567890123456789.123456789", 0},
        {"SELECT BIG / 1", "12345678901234567890123456789.123456789", 0},
        {"SELECT BIG * 1", "12345678901234567890123456789.1234568", 0},
        {"SELECT BIG * 2", "24691357802469135780246913578.2469136", 0},
        {"SELECT BIG * CAST(1 AS int)", "12345678901234567890123456789.123457", 0},
        {"SELECT x + x FROM (SELECT BIG AS x) t", "24691357802469135780246913578.246913578", 0},
        {"SELECT -BIG", "-12345678901234567890123456789.123456789", 0},
        {"SELECT BIG * 10000000000", nullptr, 8115},
        // a quotient's scale is max(6, s1 + p2 + 1) of the operands' types, its digits past it cut;
        // an integer literal beside a decimal is decimal(its digits, 0), an int decimal(10,0)
        {"SELECT 2.0 / 3", "0.666666", 0},
        {"SELECT 1.0 / 3", "0.333333", 0},
        {"SELECT 2 / 3.0", "0.666666", 0},
        {"SELECT -2 / 3.0", "-0.666666", 0},
        {"SELECT CAST(1.0 AS numeric(9,6)) / 3", "0.33333333", 0},
        {"SELECT 2.50 / CAST(3 AS int)", "0.8333333333333", 0},
        {"SELECT CAST(2 AS money) / 3", "0.6667", 0}, // money with an int stays money
        {"SELECT 1.0 / 3 * 3", "0.999999", 0},
        {"SELECT CAST(7 AS decimal(5,0)) / CAST(2 AS decimal(5,0))", "3.5", 0},
        {"SELECT CAST(1 AS decimal(38,0)) / 3", "0.333333", 0},
        // decimal(38,0)'s largest, negative values, scale 0 and 38
        {"SELECT CAST(99999999999999999999999999999999999999 AS decimal(38,0))",
         "99999999999999999999999999999999999999", 0},
        {"SELECT CAST(99999999999999999999999999999999999999 AS decimal(38,0)) + 1", nullptr, 8115},
        {"SELECT CAST(-99999999999999999999999999999999999999 AS decimal(38,0)) - 1", nullptr, 8115},
        {"SELECT CAST(-99999999999999999999999999999999999999 AS decimal(38,0)) + 1",
         "-99999999999999999999999999999999999998", 0},
        {"SELECT CAST(0.12345678901234567890123456789012345678 AS decimal(38,38))",
         "0.12345678901234567890123456789012345678", 0},
        {"SELECT CAST(1 AS decimal(38,38))", nullptr, 8115},
        {"SELECT CAST(-2.5 AS decimal(10,0))", "-3", 0},
        {"SELECT ROUND(1234567890123456.785, 2)", "1234567890123456.79", 0},
        {"SELECT ROUND(-1234567890123456.785, 2, 1)", "-1234567890123456.78", 0},
        {"SELECT FLOOR(-1234567890123456.5)", "-1234567890123457", 0},
        {"SELECT ABS(-1234567890123456.5)", "1234567890123456.5", 0},
        {"SELECT CONVERT(varchar(40), 9999999999999999.99)", "9999999999999999.99", 0},
        {"SELECT CONVERT(bigint, 9999999999999999.99)", "9999999999999999", 0},
        // text with a number takes the number's type; text with text joins
        {"SELECT '1' + 2", "3", 0},
        {"SELECT 't1' + 2", nullptr, 245},
        {"SELECT 1 + 'x'", nullptr, 245},
        {"SELECT '1.5' + 2", nullptr, 245},
        {"SELECT '1.5' + 2.25", "3.75", 0},
        {"SELECT 'x' + 2.5", nullptr, 8114},
        {"SELECT 'a' + '1'", "a1", 0},
        // money as text has two decimals; smalldatetime ends in 2079
        {"SELECT CONVERT(varchar, CAST(100.10 AS money))", "100.10", 0},
        {"SELECT CONVERT(varchar(20), CONVERT(money, 1234567.5), 1)", "1,234,567.50", 0},
        {"SELECT CONVERT(varchar(20), CAST(3 AS money), 2)", "3.0000", 0},
        {"SELECT CONVERT(smalldatetime, '2080-01-01')", nullptr, 242},
        {"SELECT CONVERT(smalldatetime, '1899-12-31')", nullptr, 242},
        {"SELECT CONVERT(smalldatetime, '2079-06-06 23:59:30')", nullptr, 242}, // rounds past the end
        {"SELECT CONVERT(smalldatetime, '2026-12-14 10:30:29.999')", "2026-12-14 10:31:00", 0},
    };
    for (const Case& c : cases) {
        // The replacement is case-sensitive, so BIG becomes the long CAST while bigint in another
        // case stays intact.
        const QString sql = QString::fromUtf8(c.sql).replace(QStringLiteral("BIG"), big);
        // For an expected error just the first native number is compared, and the loop moves on
        // before a field is read.
        if (c.native) {
            const auto natives = failing(sql);
            ASSERT_FALSE(natives.empty()) << c.sql;
            EXPECT_EQ(natives.front(), c.native) << c.sql;
            continue;
        }
        cnn.errors().Clear();
        db::Recordset rs;
        // Must stop here on failure, because the next line reads a field of the result.
        ASSERT_TRUE(cnn.tryExecute(sql, &rs)) << c.sql;
        EXPECT_EQ(rs.Fields(0).toString(), QString::fromUtf8(c.text)) << c.sql;
    }
    // Midnight of the last day is still in range; the cases above fail for a later year or for
    // rounding up into the next day. The first ten characters are the date.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONVERT(smalldatetime, '2079-06-06')")).toString().left(10),
              QStringLiteral("2079-06-06"));
}

TEST_F(ExactValues, ColumnsComputeAndShowByTheirDeclaredType) {
    // whole amounts are stored as integers, yet they divide and show as the column's type
    cnn.Execute(QStringLiteral("INSERT INTO Mov (id, Debe, Imp, Tasa, Cant, Corto) "
                               "VALUES (1, 7.00, 100.10, 21, 3, '2026-12-14 10:30:29.999');"
                               "INSERT INTO Mov (id, Debe, Imp, Corto) VALUES (2, 1001, 5, '2079-06-06 23:59:29')"));
    struct Case {
        const char* sql;
        const char* text;
    };
    // Row 1 has 7.00, 21 and 3, so Debe * Tasa / 100 is 147 / 100 = 1.47 and Debe / Cant has
    // thirteen decimals. Money keeps four: 100.10 / 3 is 33.3667. The seconds of Corto decide the
    // minute: 29.999 goes up to 10:31, while 23:59:29 goes down and so stays within the last day.
    const Case cases[] = {
        {"SELECT Debe / 2 FROM Mov WHERE id = 1", "3.5"},
        {"SELECT m.Debe / 2 FROM Mov m WHERE id = 1", "3.5"},
        {"SELECT Debe * Tasa / 100 FROM Mov WHERE id = 1", "1.47"},
        {"SELECT Debe / Cant FROM Mov WHERE id = 1", "2.3333333333333"}, // scale max(6, 2 + 10 + 1)
        {"SELECT Imp / 3 FROM Mov WHERE id = 1", "33.3667"}, // money
        {"SELECT Imp / 2 FROM Mov WHERE id = 2", "2.5"},
        {"SELECT Cant / 2 FROM Mov WHERE id = 1", "1"}, // int / int stays integer division
        {"SELECT CONVERT(varchar, Imp) FROM Mov WHERE id = 1", "100.10"},
        {"SELECT CONVERT(varchar(20), m.Imp, 2) FROM Mov m WHERE id = 1", "100.1000"},
        {"SELECT CAST([Imp] AS varchar(10)) FROM Mov WHERE id = 2", "5.00"},
        {"SELECT CONVERT(varchar, Debe) FROM Mov WHERE id = 1", "7.00"},
        {"SELECT Corto FROM Mov WHERE id = 1", "2026-12-14T10:31:00.000"},
        {"SELECT Corto FROM Mov WHERE id = 2", "2079-06-06T23:59:00.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scalar(QString::fromUtf8(c.sql)).toString(), QString::fromUtf8(c.text)) << c.sql;
    // a table created later in the session is known too
    cnn.Execute(QStringLiteral("CREATE TABLE Otra (Saldo money, Debe money, Cant int); INSERT INTO Otra VALUES (12, 3, 1)"));
    // 12 was inserted as a whole number, so the two decimals can come just from the declared type.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONVERT(varchar, Saldo) FROM Otra")).toString(), QStringLiteral("12.00"));
    // Division by the stored integer 12 would give 1; as money it gives 1.5.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Saldo / 8 FROM Otra")).toString(), QStringLiteral("1.5"));
    // a name declared money in one table and decimal in another is still an amount
    EXPECT_EQ(scalar(QStringLiteral("SELECT Debe / 2 FROM Mov WHERE id = 1")).toString(), QStringLiteral("3.5"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Debe / 2 FROM Otra")).toString(), QStringLiteral("1.5"));
    // ... and the statement's table tells which: money as text keeps two decimals
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONVERT(varchar, o.Debe) FROM Otra AS o")).toString(), QStringLiteral("3.00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONVERT(varchar, Debe) FROM Mov WHERE id = 1")).toString(), QStringLiteral("7.00"));
}

// An aggregate or a view's computed column keeps the type of what it computes: as text it has the
// server's decimals, so a search for the figure shown finds it.
TEST_F(ExactValues, AggregatesAndComputedViewColumnsShowTheServersDecimals) {
    // The views reach a type in different ways: through an aggregate, through a union of a money
    // arm with a decimal arm, and through a union whose second arm is NULL and whose column names
    // stand in the view's own list.
    cnn.Execute(QStringLiteral("INSERT INTO Mov (id, Debe, Imp) VALUES (1, 1234567.80, 862.80);"
                               "INSERT INTO Mov (id, Debe, Imp) VALUES (2, 100, 100);"
                               "CREATE VIEW VSuma AS SELECT id, SUM(Debe) AS Total, MAX(Imp) AS Mayor FROM Mov GROUP BY id;"
                               "CREATE VIEW VUnion AS SELECT id, Imp AS Monto FROM Mov WHERE id = 1 "
                               "UNION ALL SELECT id, Debe FROM Mov WHERE id = 2;"
                               "CREATE VIEW VLista (n, Monto) AS SELECT id, Debe FROM Mov WHERE id = 1 "
                               "UNION ALL SELECT id, NULL FROM Mov WHERE id = 2"));
    struct Case {
        const char* sql;
        const char* text;
    };
    // SUM, MIN and MAX keep two decimals, but AVG of a decimal(18,2) has six, hence 100.000000.
    // The LIKE case is the practical use: it searches for the figure with the zero it is shown
    // with, 862.80.
    const Case cases[] = {
        {"SELECT CONVERT(NVARCHAR(4000), SUM(Debe)) FROM Mov WHERE id = 1", "1234567.80"},
        {"SELECT CONVERT(NVARCHAR(4000), SUM(Imp)) FROM Mov WHERE id = 1", "862.80"},
        {"SELECT CONVERT(NVARCHAR(4000), MIN(Imp)) FROM Mov", "100.00"},
        {"SELECT CONVERT(NVARCHAR(4000), MAX(Debe)) FROM Mov", "1234567.80"},
        {"SELECT CONVERT(NVARCHAR(4000), AVG(Debe)) FROM Mov WHERE id = 2", "100.000000"},
        {"SELECT CONVERT(NVARCHAR(4000), Total) FROM VSuma WHERE id = 1", "1234567.80"},
        {"SELECT CONVERT(NVARCHAR(4000), Mayor) FROM VSuma WHERE id = 2", "100.00"},
        {"SELECT CONVERT(NVARCHAR(4000), Monto) FROM VUnion WHERE id = 1", "862.80"},
        {"SELECT CONVERT(NVARCHAR(4000), Monto) FROM VUnion WHERE id = 2", "100.00"},
        {"SELECT CONVERT(NVARCHAR(4000), Monto) FROM VLista WHERE n = 1", "1234567.80"},
        {"SELECT COUNT(*) FROM VUnion WHERE CONVERT(NVARCHAR(4000), Monto) LIKE '%862.80%'", "1"},
        // a view written straight on the file, its computed column typed by an arm of its own
        {"SELECT CONVERT(NVARCHAR(4000), Monto) FROM VCruda WHERE id = 1", "1234567.80"},
    };
    // Created through the SQLite handle and so past the adapter, which must still work out the
    // type of Monto. It has to come before the loop, since the last case reads VCruda. The second
    // arm returns no rows; its column declared decimal(18,2) is what it adds.
    ASSERT_EQ(sqlite3_exec(cnn.sqliteHandle(),
                           "CREATE TABLE Tipos (Monto decimal(18,2)); CREATE VIEW VCruda AS SELECT id, Debe + 0 AS "
                           "Monto FROM Mov UNION ALL SELECT 0, Monto FROM Tipos WHERE 0",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (const Case& c : cases)
        EXPECT_EQ(scalar(QString::fromUtf8(c.sql)).toString(), QString::fromUtf8(c.text)) << c.sql;
}

// Amounts around 2^53 ten-thousandths, stored as a REAL (up to 15 digits) or as their digits, come
// back exact through every reading of a field, never another amount.
TEST_F(ExactValues, LargeAmountsAreReadBackExactThroughEveryRoad) {
    // 900719925474.0992 is exactly 2^53 ten-thousandths. Above 2^53 a double can no longer hold
    // each whole number, so a reading that scales a double by 10000 may land on a neighbouring
    // amount.
    const char* const importes[] = {"900719925474.0992", "5156015171001.05", "6867240333270.48",
                                    "9454603651631.1", "99999999999999.99", "922337203685477.58"};
    int id = 0;
    for (const char* importe : importes)
        for (const char* signo : {"", "-"}) {
            ++id;
            // The first arg fills %1 with the id; the second call takes two texts and fills %2
            // with the sign and %3 with the amount.
            cnn.Execute(QStringLiteral("INSERT INTO Mov (id, Imp) VALUES (%1, %2%3)").arg(id).arg(QLatin1String(signo), QLatin1String(importe)));
            const Currency esperado = *Currency::parseInvariant(QLatin1String(signo) + QLatin1String(importe));
            // Imp * 1 asks for the same amount as a computed column, which must come back as
            // exactly as the stored one.
            const QString sql = QStringLiteral("SELECT Imp, Imp * 1 AS Calc FROM Mov WHERE id = %1").arg(id);
            db::Recordset rs = cnn.Execute(sql);
            ASSERT_FALSE(rs.Eof()) << importe;
            EXPECT_EQ(rs.Fields(0).toCurrency(), esperado) << signo << importe;
            EXPECT_EQ(rs.Fields(0).Value().value<Currency>(), esperado) << signo << importe;
            EXPECT_EQ(rs.Fields(1).toCurrency(), esperado) << signo << importe;
            // the forward road reads the stream's cells without a variant
            db::Recordset fw;
            // The same query again through a forward-only, read-only recordset, which takes
            // another way to the value than Execute does.
            fw.Open(sql, cnn, db::adOpenForwardOnly, db::adLockReadOnly);
            EXPECT_EQ(fw.Fields(0).toCurrency(), esperado) << signo << importe;
            EXPECT_EQ(fw.Fields(0).toString(), esperado.toSqlString()) << signo << importe;
        }
}

TEST_F(ExactValues, NumberTextsPastADoubleKeepEveryDigitInAmountColumns) {
    // Txt takes the same kind of digits as the amounts but must keep them as text, so a column's
    // type alone decides whether the digits are read as a number.
    cnn.Execute(QStringLiteral("CREATE TABLE T (id int, Importe decimal(18,2), M money, Txt varchar(30))"));
    cnn.Execute(QStringLiteral(
        "INSERT INTO T (id, Importe, M, Txt) VALUES (1, '1234567890123456.78', '922337203685477.5807', "
        "'1234567890123456.78');"
        "INSERT INTO T VALUES (2, '1234567890123456.785', NULL, NULL), (3, '-1234567890123456.78', NULL, "
        "'0110012345678901234567');"
        "INSERT INTO T (id) VALUES (4);"
        "UPDATE T SET M = '-922337203685477.5808', [Importe] = '9999999999999999.99' WHERE id = 4"));
    struct Case {
        int id;
        const char* importe;
        const char* m;
        const char* txt;
    };
    // A null reads as empty text. In row 2 the third decimal, 5, rounds .785 up to .79. Row 4 was
    // inserted with its id alone and then filled by an UPDATE, so that road is checked too.
    const Case rows[] = {
        {1, "1234567890123456.78", "922337203685477.5807", "1234567890123456.78"},
        {2, "1234567890123456.79", "", ""}, // rounded to the column's scale
        {3, "-1234567890123456.78", "", "0110012345678901234567"}, // a text column keeps its text
        {4, "9999999999999999.99", "-922337203685477.5808", ""},
    };
    for (const Case& c : rows) {
        db::Recordset rs = cnn.Execute(QStringLiteral("SELECT Importe, M, Txt FROM T WHERE id = %1").arg(c.id));
        EXPECT_EQ(rs.Fields(0).toString(), QString::fromUtf8(c.importe)) << c.id;
        EXPECT_EQ(rs.Fields(1).toString(), QString::fromUtf8(c.m)) << c.id;
        EXPECT_EQ(rs.Fields(2).toString(), QString::fromUtf8(c.txt)) << c.id;
    }
    // Read as a number, the text would lose its leading zeros and its last digits; one match shows
    // that it is compared as text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE Txt = '0110012345678901234567'")).toInt(), 1);
    const struct {
        const char* sql;
        long native;
    } bad[] = {
        {"INSERT INTO T (id, Importe) VALUES (9, '99999999999999999.99')", 8115},
        {"INSERT INTO T (id, M) VALUES (9, '922337203685477.5808')", 8115},
        {"UPDATE T SET Importe = '-99999999999999999.99' WHERE id = 1", 8115},
        {"INSERT INTO T (id, Importe) VALUES (9, '12345678901234567.x')", 8114},
    };
    for (const auto& c : bad) {
        const auto natives = failing(QString::fromUtf8(c.sql));
        ASSERT_FALSE(natives.empty()) << c.sql;
        EXPECT_EQ(natives.front(), c.native) << c.sql;
    }
    // Four rows, and row 1 with its first value, show that neither the refused inserts nor the
    // refused update left a trace.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 4);
    EXPECT_EQ(text(QStringLiteral("SELECT Importe FROM T WHERE id = 1")), QStringLiteral("1234567890123456.78"));
    // a recordset's field given the text keeps it too; out of range it is refused
    db::Recordset w;
    // Fields are numbered from 0 in the order of the SELECT, so 1 is Importe and 2 is Txt.
    w.Open(QStringLiteral("SELECT id, Importe, Txt FROM T WHERE id = 4"), cnn, db::adOpenKeyset, db::adLockOptimistic);
    w.Fields(1).setValue(QStringLiteral("-1234567890123456.77"));
    w.Fields(2).setValue(QStringLiteral("1234567890123456.77"));
    w.Update();
    w.Close();
    // Read with a new statement, so the values come from the table and not from the recordset that
    // wrote them.
    db::Recordset rs = cnn.Execute(QStringLiteral("SELECT Importe, Txt FROM T WHERE id = 4"));
    EXPECT_EQ(rs.Fields(0).toString(), QStringLiteral("-1234567890123456.77"));
    EXPECT_EQ(rs.Fields(1).toString(), QStringLiteral("1234567890123456.77"));
}

// Near 1234567890123456 doubles lie 0.25 apart, so .70, .78 and .79 would all become .75. Telling
// rows 1 and 4 apart, or 2 and 8, therefore needs the decimal digits.
TEST_F(ExactValues, WideAmountsCompareAndSortAmongTheOthersByValue) {
    cnn.Execute(QStringLiteral("INSERT INTO Mov (id, Debe) VALUES (1, 1234567890123456.78);"
                               "INSERT INTO Mov (id, Debe) VALUES (2, -1234567890123456.78);"
                               "INSERT INTO Mov (id, Debe) VALUES (3, 5);"
                               "INSERT INTO Mov (id, Debe) VALUES (4, 1234567890123456.79);"
                               "INSERT INTO Mov (id, Debe) VALUES (5, -0.5);"
                               "INSERT INTO Mov (id, Debe) VALUES (6, NULL);"
                               "INSERT INTO Mov (id, Debe) VALUES (7, 999999999999.99);"
                               "INSERT INTO Mov (id, Debe) VALUES (8, -1234567890123456.7)"));
    auto ids = [&](const QString& sql) {
        QStringList out;
        db::Recordset rs = cnn.Execute(sql);
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.Fields(0).toString();
        return out.join(u' ');
    };
    // Null comes first, then -...56.78 before -...56.7, then -0.5, 5, the twelve-digit amount, and
    // .78 before .79. In descending order the null goes last.
    EXPECT_EQ(ids(QStringLiteral("SELECT id FROM Mov ORDER BY Debe")), QStringLiteral("6 2 8 5 3 7 1 4"));
    EXPECT_EQ(ids(QStringLiteral("SELECT m.id FROM Mov m ORDER BY m.Debe DESC, id")), QStringLiteral("4 1 7 3 5 8 2 6"));
    struct Case {
        const char* where;
        const char* ids;
    };
    // The null of row 6 satisfies none of these, NOT BETWEEN included. Twice row 1 is exactly
    // 2469135780246913.56, which is not greater than itself, so just row 4 passes. The bound .785
    // has more decimals than the column and falls between rows 1 and 4.
    const Case cases[] = {
        {"Debe > 1000", "1 4 7"},
        {"Debe < 0", "2 5 8"},
        {"1000 >= Debe", "2 3 5 8"},
        {"Debe <= -1234567890123456.7", "2 8"},
        {"Debe BETWEEN 0 AND 1234567890123456.78", "1 3 7"},
        {"Debe NOT BETWEEN -1 AND 1234567890123456.78", "2 4 8"},
        {"Debe >= 1234567890123456.785", "4"},
        {"Debe * 2 > 2469135780246913.56", "4"},
        {"Debe = 1234567890123456.78", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(QStringLiteral("SELECT id FROM Mov WHERE %1 ORDER BY id").arg(QLatin1String(c.where))),
                  QString::fromUtf8(c.ids))
            << c.where;
    // a number given as text compares as a number, as the column's affinity makes it
    EXPECT_EQ(ids(QStringLiteral("SELECT id FROM Mov WHERE Debe > CAST('999999999999.99' AS varchar(20)) ORDER BY id")),
              QStringLiteral("1 4"));
    db::Recordset rs = cnn.Execute(QStringLiteral("SELECT MIN(Debe), MAX(Debe), MIN(id) FROM Mov"));
    EXPECT_EQ(rs.Fields(0).toString(), QStringLiteral("-1234567890123456.78"));
    EXPECT_EQ(rs.Fields(1).toString(), QStringLiteral("1234567890123456.79"));
    EXPECT_EQ(rs.Fields(2).toInt(), 1);
    rs.Close();
    // Eight rows less the null make 7, so the two amounts one cent apart count as different.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT Debe) FROM Mov")).toInt(), 7);
}

TEST_F(ExactValues, WideAmountsAreStoredAndReadBackDigitForDigitAndAddUpExactly) {
    cnn.Execute(QStringLiteral("CREATE TABLE Big (id int, v decimal(38,9), m money)"));
    cnn.Execute(QStringLiteral(
        "INSERT INTO Mov (id, Debe, Imp) VALUES (1, 99999999999999.99, 922337203685477.5807);"
        "INSERT INTO Mov (id, Debe, Imp) VALUES (2, -99999999999999.99, -922337203685477.5808);"
        "INSERT INTO Mov (id, Debe) VALUES (3, 56789012345678.91);"
        "INSERT INTO Mov (id, Debe) VALUES (4, 56789012345678.905);"
        "INSERT INTO Big (id, v) VALUES (1, 12345678901234567890123456789.123456789);"
        "INSERT INTO Big (id, v) VALUES (2, -0.000000001)"));
    db::Recordset rs = cnn.Execute(QStringLiteral("SELECT Debe, Imp FROM Mov ORDER BY id"));
    EXPECT_EQ(rs.Fields(0).toCurrency(), Currency::fromRaw(999999999999999900));
    // The largest money is the largest 64-bit count of ten-thousandths. The next row holds the
    // smallest, which lies one step further from zero.
    EXPECT_EQ(rs.Fields(1).toCurrency(), Currency::fromRaw(INT64_MAX));
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(0).toString(), QStringLiteral("-99999999999999.99"));
    EXPECT_EQ(rs.Fields(1).toCurrency(), Currency::fromRaw(INT64_MIN));
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(0).toString(), QStringLiteral("56789012345678.91"));
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(0).toString(), QStringLiteral("56789012345678.91")); // rounded to the column's scale
    // Rows 1 and 2 cancel out. Row 4 was rounded from .905 to .91 when stored, so twice
    // 56789012345678.91 gives 113578024691357.82.
    EXPECT_EQ(text(QStringLiteral("SELECT SUM(Debe) FROM Mov")), QStringLiteral("113578024691357.82"));
    EXPECT_EQ(text(QStringLiteral("SELECT SUM(Debe) FROM Mov WHERE id > 2")),
              QStringLiteral("113578024691357.82"));
    // Rows 3 and 4 both hold .91, and the extra zero in the literal does not change its value.
    EXPECT_EQ(count(QStringLiteral(" WHERE Debe = 56789012345678.910")), 2);
    EXPECT_EQ(count(QStringLiteral(" WHERE Debe = -99999999999999.99")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT v FROM Big WHERE id = 1")),
              QStringLiteral("12345678901234567890123456789.123456789"));
    // The second value is -0.000000001, so just the last of 38 digits changes, from 9 to 8.
    EXPECT_EQ(text(QStringLiteral("SELECT SUM(v) FROM Big")),
              QStringLiteral("12345678901234567890123456789.123456788"));
    // a recordset's write keeps every digit too
    db::Recordset w;
    w.Open(QStringLiteral("SELECT id, m FROM Big WHERE id = 1"), cnn, db::adOpenKeyset, db::adLockOptimistic);
    // One step below the largest Currency, so that a rounding through a double would show in the
    // last digits.
    w.Fields(1).setValue(QVariant::fromValue(Currency::fromRaw(INT64_MAX - 1)));
    w.Update();
    EXPECT_EQ(text(QStringLiteral("SELECT m FROM Big WHERE id = 1")),
              QStringLiteral("922337203685477.5806"));
    // a sum past 38 digits overflows
    cnn.Execute(QStringLiteral("INSERT INTO Big (id, v) VALUES (3, 99999999999999999999999999999.999999999);"
                               "INSERT INTO Big (id, v) VALUES (4, 99999999999999999999999999999.999999999)"));
    // Each amount fits decimal(38,9) by itself. Their sum needs one more digit before the point,
    // 39 in total.
    const auto natives = failing(QStringLiteral("SELECT SUM(v) FROM Big WHERE id > 2"));
    ASSERT_FALSE(natives.empty());
    EXPECT_EQ(natives.front(), 8115);
}

// The cases put a valid insert beside a syntax error. A count of 0 shows that the text is checked
// as a whole before the first statement runs.
TEST_F(ExactValues, ABatchThatDoesNotCompileRunsNothing) {
    struct Case {
        // A QString and not a plain C string, because one case holds a null character in the
        // middle, where a C string would end.
        QString sql;
        long native;
    };
    // In the IF case the broken statement stands in the ELSE branch, which 1 = 1 would not take.
    // It must be refused all the same.
    const Case cases[] = {
        {QStringLiteral("INSERT INTO Mov (id) VALUES (1); SELEC 2"), 102},
        {QStringLiteral("INSERT INTO Mov (id) VALUES (1)\nINSERT INTO Mov (id) VALUES (2)\nSELECT FROM WHERE"), 102},
        {QStringLiteral("INSERT INTO Mov (id) VALUES (1); IF 1 = 1 SELECT ((2"), 102},
        {QStringLiteral("IF 1 = 1 INSERT INTO Mov (id) VALUES (1) ELSE SELEC 2"), 102},
        {QStringLiteral("INSERT INTO Mov (id) VALUES (1);") + QChar(0) + QStringLiteral("SELECT 2"), 102},
    };
    for (const Case& c : cases) {
        const auto natives = failing(c.sql);
        ASSERT_FALSE(natives.empty()) << c.sql.toStdString();
        EXPECT_EQ(natives.front(), c.native) << c.sql.toStdString();
        EXPECT_EQ(count(), 0) << c.sql.toStdString();
    }
    // names are resolved as each statement runs: a table the batch creates is there for the rest;
    // a missing one is a run-time error after what ran before it
    cnn.Execute(QStringLiteral("CREATE TABLE Nueva (n int); INSERT INTO Nueva (n) VALUES (7);"
                               "INSERT INTO Mov (id, Cant) SELECT 1, n FROM Nueva"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Cant FROM Mov")).toInt(), 7);
    const auto natives = failing(QStringLiteral("INSERT INTO Mov (id) VALUES (2); SELECT * FROM NoEsta"));
    ASSERT_FALSE(natives.empty());
    EXPECT_EQ(natives.front(), 208);
    // The insert before the missing table is kept: one row came from Nueva and one from this
    // batch.
    EXPECT_EQ(count(), 2);
}

TEST_F(ExactValues, ColumnsAddedThroughTheAdapterAreCheckedLikeOthers) {
    cnn.Execute(QStringLiteral("ALTER TABLE Mov ADD Extra varchar(2), Monto decimal(10,2)"));
    // Extra holds two characters, so 'abc' fails like a value too long for a column of the
    // original CREATE TABLE.
    EXPECT_EQ(failing(QStringLiteral("INSERT INTO Mov (id, Extra) VALUES (1, 'abc')")),
              std::vector<long>{8152});
    cnn.Execute(
        QStringLiteral("INSERT INTO Mov (id, Monto, Fecha, Debe) VALUES (1, 1.005, '20261214', 3.10)"));
    // 1.005 is rounded to the two decimals of the new column: 1.01, or 10100 ten-thousandths.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Monto FROM Mov")).value<Currency>(), Currency::fromRaw(10100));

    // SELECT ... INTO keeps the column types, and with them the checks
    cnn.Execute(QStringLiteral("SELECT id, Debe, Fecha INTO Copia FROM Mov"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Debe FROM Copia")).value<Currency>(), Currency::fromRaw(31000));
    EXPECT_EQ(failing(QStringLiteral("INSERT INTO Copia (id, Debe) VALUES (2, '1,5')")),
              std::vector<long>{8114});
    cnn.Execute(QStringLiteral("INSERT INTO Copia (id, Fecha) VALUES (3, '14/12/2026')"));
    // One row was copied and one inserted, with the same day written in two ways. Finding 2 shows
    // that the copy stores dates in the same form as Mov.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Copia WHERE Fecha = '20261214'")).toInt(), 2);
    // a table keyed without rowid, as a schema file may declare one
    sqlite3_exec(cnn.sqliteHandle(),
                 "CREATE TABLE Clave (cod varchar(2) PRIMARY KEY, f datetime, imp money) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    // The table was made through the handle and not by the adapter, so its checks are installed by
    // hand before the first write.
    ASSERT_TRUE(db::tsql::installChecks(cnn.sqliteHandle(), QStringLiteral("Clave")));
    cnn.Execute(QStringLiteral("INSERT INTO Clave (cod, f, imp) VALUES ('A', '20261214', '1,000.5')"));
    // The date written without dashes and the amount written with a comma must both have been
    // brought to their common form, or this count would be 0.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM Clave WHERE f = '2026-12-14' AND imp = 1000.5")).toInt(),
        1);
    EXPECT_EQ(failing(QStringLiteral("INSERT INTO Clave (cod) VALUES ('ABC')")), std::vector<long>{8152});
    cnn.Execute(QStringLiteral("SELECT id INTO #tmp FROM Mov"));
    // A temporary table filled by SELECT INTO takes over the int type of id, and with it the
    // conversion error.
    EXPECT_EQ(failing(QStringLiteral("INSERT INTO #tmp (id) VALUES ('x')")), std::vector<long>{245});
}

TEST_F(ExactValues, TablesChangedThroughTheHandleAreKnownAtTheNextStatement) {
    cnn.Execute(QStringLiteral("INSERT INTO Mov (id, Imp) VALUES (1, 100.10)"));
    // Runs SQL straight on the handle, so the adapter does not see the text and has to notice a
    // changed schema by itself. The ASSERT leaves this lambda and not the test around it.
    auto bare = [&](const char* sql) {
        ASSERT_EQ(sqlite3_exec(cnn.sqliteHandle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    };
    // lent out without a change, then with new tables and columns, one after the other
    bare("SELECT COUNT(*) FROM Mov");
    EXPECT_EQ(text(QStringLiteral("SELECT CONVERT(varchar, Imp) FROM Mov")), QStringLiteral("100.10"));
    bare("CREATE TABLE Otra (Saldo money, Cant int); INSERT INTO Otra VALUES (12, 3)");
    EXPECT_EQ(text(QStringLiteral("SELECT CONVERT(varchar, Saldo) FROM Otra")), QStringLiteral("12.00"));
    bare("SELECT COUNT(*) FROM Otra");
    // 12 / 8 gives 1.5 just while Saldo is known as money.
    EXPECT_EQ(text(QStringLiteral("SELECT Saldo / 8 FROM Otra")), QStringLiteral("1.5"));
    bare("ALTER TABLE Otra ADD Debe money; UPDATE Otra SET Debe = 3");
    EXPECT_EQ(text(QStringLiteral("SELECT CONVERT(varchar, Debe) FROM Otra")), QStringLiteral("3.00"));
    bare("DROP TABLE Otra; CREATE TABLE Otra (Saldo int); INSERT INTO Otra VALUES (12)");
    // The table now has the same name but an int Saldo, so 12 / 8 is 1. A type remembered from the
    // dropped table would still give 1.5.
    EXPECT_EQ(text(QStringLiteral("SELECT Saldo / 8 FROM Otra")), QStringLiteral("1"));
}

TEST_F(ExactValues, ExpressionColumnsWithoutAliasHaveNoName) {
    // COUNT(*) without GROUP BY makes the query return one row even though Mov is empty, so the
    // value of a field can be read as well as the names.
    db::Recordset rs = cnn.Execute(QStringLiteral(
        "SELECT 1, CAST(2.5 AS int), COUNT(*) AS n, id, 'x' AS [Con blanco], 2 AS 'Dos' FROM Mov"));
    EXPECT_EQ(rs.Fields(0).Name(), QString());
    EXPECT_EQ(rs.Fields(1).Name(), QString());
    EXPECT_EQ(rs.Fields(1).Value().toInt(), 2);
    EXPECT_EQ(rs.Fields(2).Name(), QStringLiteral("n"));
    EXPECT_EQ(rs.Fields(3).Name(), QStringLiteral("id"));
    EXPECT_EQ(rs.Fields(4).Name(), QStringLiteral("Con blanco"));
    EXPECT_EQ(rs.Fields(5).Name(), QStringLiteral("Dos"));
    // names given inside a view stay
    cnn.Execute(
        QStringLiteral("CREATE VIEW VSaldo AS SELECT id, Debe - Haber AS [Saldo pendiente] FROM Mov"));
    // The view is read by star and its table has no rows, so the column name has to come from the
    // view's definition.
    rs = cnn.Execute(QStringLiteral("SELECT * FROM VSaldo"));
    EXPECT_EQ(rs.Fields(1).Name(), QStringLiteral("Saldo pendiente"));
}

TEST_F(ExactValues, BrokenOrDeepTextGivesTheServersErrorsWithoutRunningIt) {
    struct Case {
        QString sql;
        long native;
    };
    // Ten million characters after a quote that is not closed. The size check on the message in
    // the loop below makes sure that such a text is not repeated in full.
    const QString huge = QStringLiteral("SELECT '") + QString(10 * 1024 * 1024, u'x');
    // A quote or bracket left open gives 105, and an open comment gives 113. RAISERROR with a text
    // reports 50000, while with a number it reports that number.
    std::vector<Case> cases = {
        {QStringLiteral("INSERT INTO Mov (id) VALUES (1); SELECT 'abc"), 105},
        {QStringLiteral("INSERT INTO Mov (id) VALUES (1); SELECT [id FROM Mov"), 105},
        {QStringLiteral("INSERT INTO Mov (id) VALUES (1); SELECT 1 /* sin cerrar"), 113},
        {QStringLiteral("SELECT 1, 2 UNION SELECT 1"), 205},
        {QStringLiteral("RAISERROR('Falta el %s', 16, 1, 'proveedor')"), 50000},
        {QStringLiteral("RAISERROR(50001, 16, 1)"), 50001},
        {QStringLiteral("SELECT FROM WHERE"), 102},
        {huge, 105},
    };
    // Eleven CASE expressions inside each other, one more than the ten levels SQL Server allows.
    QString caseText = QStringLiteral("SELECT ");
    for (int i = 0; i < 11; ++i)
        caseText += QStringLiteral("CASE WHEN 1 = 1 THEN ");
    caseText += QStringLiteral("1");
    for (int i = 0; i < 11; ++i)
        caseText += QStringLiteral(" END");
    cases.push_back({caseText, 125});
    // 100,000 levels of each construct: refused before any recursion can run out of stack
    const int deep = 100000;
    // Builds open repeated deep times, then inner, then close as many times. With "(", "1" and ")"
    // at two levels it gives ((1)).
    auto nested = [&](const QString& open, const QString& inner, const QString& close) {
        QString s;
        // Reserves the full length at once, so that appending 200,000 pieces does not keep moving
        // the text.
        s.reserve(deep * (open.size() + close.size()) + 16);
        for (int i = 0; i < deep; ++i)
            s += open;
        s += inner;
        for (int i = 0; i < deep; ++i)
            s += close;
        return s;
    };
    cases.push_back(
        {QStringLiteral("SELECT ") + nested(QStringLiteral("("), QStringLiteral("1"), QStringLiteral(")")),
         191});
    cases.push_back({QStringLiteral("SELECT ") +
                         nested(QStringLiteral("ISNULL("), QStringLiteral("1"), QStringLiteral(", 0)")),
                     191});
    cases.push_back({QStringLiteral("SELECT ") +
                         nested(QStringLiteral("CONVERT(int, "), QStringLiteral("1"), QStringLiteral(")")),
                     191});
    // Nested CASE has its own limit, so this reports 125 like the eleven levels above and not the
    // 191 of the other deep constructs.
    cases.push_back({QStringLiteral("SELECT ") + nested(QStringLiteral("CASE WHEN 1 = 1 THEN "),
                                                        QStringLiteral("1"), QStringLiteral(" END")),
                     125});
    // An IF has nothing to close it, so the closing text is empty.
    cases.push_back({nested(QStringLiteral("IF 1 = 1 "), QStringLiteral("SELECT 1"), QString()), 191});
    cases.push_back(
        {nested(QStringLiteral("BEGIN "), QStringLiteral("SELECT 1"), QStringLiteral(" END")), 191});
    // Each level opens a subquery inside the IN of the one around it; the innermost list is (1).
    cases.push_back(
        {QStringLiteral("SELECT 1 WHERE 1 IN ") +
             nested(QStringLiteral("(SELECT 1 WHERE 1 IN "), QStringLiteral("(1)"), QStringLiteral(")")),
         191});
    for (const Case& c : cases) {
        const auto natives = failing(c.sql);
        ASSERT_FALSE(natives.empty()) << c.sql.left(80).toStdString();
        EXPECT_EQ(natives.front(), c.native) << c.sql.left(80).toStdString();
        EXPECT_LT(cnn.errors()[0].description.size(), 500) << c.sql.left(80).toStdString();
    }
    // Three of the cases start with a valid insert, so a count of 0 shows that the text was
    // refused before it ran.
    EXPECT_EQ(count(), 0); // broken batches run nothing
    // Run once more, because errors() now belongs to the last case. The %s in the message must
    // have been replaced by the argument.
    failing(QStringLiteral("RAISERROR('Falta el %s', 16, 1, 'proveedor')"));
    EXPECT_EQ(cnn.errors()[0].description, QStringLiteral("Falta el proveedor"));
}

TEST_F(ExactValues, LongRunsOfOperatorsAreFlatExactAndOverflowAsTheServer) {
    // Writes term(1) to term(n) with the operator between them, a flat run without parentheses.
    // Long runs like these must work, unlike the deep nesting that is refused.
    auto run = [](int n, const QString& op, auto term) {
        QStringList terms;
        for (int i = 1; i <= n; ++i)
            terms << term(i);
        return QStringLiteral("SELECT ") + terms.join(op);
    };
    // 40 texts joined, 500 numbers added, and precedence kept across a long mixed run
    QString joined;
    for (int i = 1; i <= 40; ++i)
        joined += QStringLiteral("t%1").arg(i);
    EXPECT_EQ(scalar(run(40, QStringLiteral(" + "), [](int i) { return QStringLiteral("'t%1'").arg(i); })).toString(),
              joined);
    // 500 * 501 / 2 = 125250.
    EXPECT_EQ(scalar(run(500, QStringLiteral(" + "), [](int i) { return QString::number(i); })).toLongLong(), 125250);
    long long mixed = 0;
    QString mixedSql = QStringLiteral("SELECT 0");
    // The expected total is built beside the SQL text: term i adds 2i - 1, which makes 90000 for
    // 300 terms. Taking + or - before * would give another number.
    for (int i = 1; i <= 300; ++i) {
        mixedSql += QStringLiteral(" + %1 * 2 - 1").arg(i);
        mixed += i * 2 - 1;
    }
    EXPECT_EQ(scalar(mixedSql).toLongLong(), mixed);
    // The operators * / % bind tighter than + and - and go from left to right: 10 / 5 is 2, 2 % 3
    // is 2, and 2 + 12 - 2 is 12.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 2 + 3 * 4 - 10 / 5 % 3")).toInt(), 12);
    cnn.Execute(QStringLiteral("INSERT INTO Mov (id, Debe, Haber) VALUES (1, 10.10, 0.20)"));
    // 10.10 - 0.20 + 20.20 - 0.05 = 30.05.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Debe - Haber + Debe * 2 - 0.05 FROM Mov")).toDouble(), 30.05);

    // exact to 38 digits
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(12345678901234567890123 AS decimal(38,0))")).toString(),
              QStringLiteral("12345678901234567890123"));
    // The number has 23 digits, more than a double or a bigint can hold, so adding 1 must be done
    // on the decimal digits.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(12345678901234567890123 AS decimal(38,0)) + 1")).toString(),
              QStringLiteral("12345678901234567890124"));

    // int arithmetic overflows past 32 bits; a value already past them is a wider number
    for (const char* sql : {"SELECT 2147483647 + 1", "SELECT 2147483647 * 2", "SELECT -2147483647 - 2",
                            "SELECT 1 + 2 + 2147483647"}) {
        // In the last statement 1 + 2 is still fine and the overflow comes at the third operand,
        // so a run must be checked as it goes. -2147483647 - 2 falls one below the smallest int.
        const auto natives = failing(QString::fromLatin1(sql));
        ASSERT_FALSE(natives.empty()) << sql;
        EXPECT_EQ(natives.front(), 8115) << sql;
    }
    // 3000000000 does not fit an int, so the literal is already a wider number and adding 1 is no
    // int arithmetic.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 3000000000 + 1")).toLongLong(), 3000000001LL);
    // The operand 1.0 is a decimal, which lifts the sum out of int.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 2147483647 + 1.0")).toDouble(), 2147483648.0);
}

} // namespace

TEST_F(ExactValues, WideTablesAreCheckedOnEveryColumn) {
    // 100 checked columns: more than one call of the check can take (two arguments per column)
    QStringList cols{QStringLiteral("id int")};
    // The remainder by 3 picks the type, so c1 and c97 are int, c2 and c98 datetime, and c99
    // varchar(4). The cases below rely on these types.
    for (int i = 1; i <= 99; ++i)
        cols << (i % 3 == 0   ? QStringLiteral("c%1 varchar(4)").arg(i)
                 : i % 3 == 1 ? QStringLiteral("c%1 int").arg(i)
                              : QStringLiteral("c%1 datetime").arg(i));
    cnn.Execute(QStringLiteral("CREATE TABLE Ancha (%1)").arg(cols.join(QStringLiteral(", "))));
    // the last columns are checked and stored in their one form like the first
    cnn.Execute(QStringLiteral("INSERT INTO Ancha (id, c1, c98, c99) VALUES (1, 7, '17/03/2025', 'abcd   ')"));
    // The bar shows that 'abcd   ' was cut to four characters with no blank left at the end.
    db::Recordset rs = cnn.Execute(QStringLiteral("SELECT c1, c98, c99 + '|' FROM Ancha"));
    EXPECT_EQ(rs.Fields(0).toInt(), 7);
    EXPECT_EQ(rs.Fields(1).toString(), QStringLiteral("2025-03-17"));
    EXPECT_EQ(rs.Fields(2).toString(), QStringLiteral("abcd|"));
    rs.Close();
    struct Case {
        const char* sql;
        long native;
    };
    const Case cases[] = {
        {"INSERT INTO Ancha (id, c97) VALUES (2, 'x')", 245},
        {"INSERT INTO Ancha (id, c99) VALUES (2, 'abcde')", 8152},
        {"INSERT INTO Ancha (id, c1, c99) VALUES (2, 'x', 'abcde')", 245}, // the first column's error
        {"UPDATE Ancha SET c98 = '31/04/2026'", 242},
        {"UPDATE Ancha SET c2 = '2026-01-01', c97 = 3000000000", 8115},
    };
    for (const Case& c : cases) {
        const auto natives = failing(QString::fromUtf8(c.sql));
        ASSERT_EQ(natives.size(), 1u) << c.sql;
        EXPECT_EQ(natives[0], c.native) << c.sql;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Ancha")).toInt(), 1);
    // Both failed UPDATEs reached this row, one of them with a bad value for c98 itself; its date
    // must still be the one inserted.
    EXPECT_EQ(scalar(QStringLiteral("SELECT c98 FROM Ancha")).toDate(), QDate(2025, 3, 17));
}
