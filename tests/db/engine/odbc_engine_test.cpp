// The ODBC road for real, through Debian's SQLite ODBC driver: the same code that talks to
// SQL Server through FreeTDS.
#include "db/engine/connection.h"

#include "platform/errors.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kDriver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");

} // namespace

// Every test starts from a new database file holding the single row 'A1'; the counts expected
// below (1 after a rollback, 2 after a commit) rest on that.
class OdbcEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp before Open, and the test body does not run, so a machine
        // without the driver reports skips, not failures.
        if (!QFileInfo::exists(kDriver)) GTEST_SKIP() << "SQLite ODBC driver missing";
        cnn.Open(QStringLiteral("DRIVER=%1;Database=%2;").arg(kDriver, dir.filePath(QStringLiteral("o.db"))));
        for (const char* sql :
             {"CREATE TABLE Cta (cod varchar(10) PRIMARY KEY, nombre varchar(40), saldo decimal(18,2), "
              "alta timestamp, n integer, dato blob)",
              "INSERT INTO Cta VALUES ('A1', 'Caja', 1500.25, '2025-03-01 10:20:30', 5, X'0102')"})
            cnn.Execute(QString::fromLatin1(sql));
    }

    // Declared before cnn because members are destroyed in reverse: the connection goes first,
    // then the directory with its file.
    QTemporaryDir dir;
    db::Connection cnn;
};

TEST_F(OdbcEngine, OpensAndReadsTypedValues) {
    EXPECT_EQ(cnn.State(), db::adStateOpen);
    EXPECT_EQ(cnn.engine(), db::Connection::Engine::Odbc);
    auto rs = cnn.Execute(QStringLiteral("SELECT cod, nombre, saldo, alta, n, dato FROM Cta"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs[QStringLiteral("COD")].toString(), QStringLiteral("A1"));
    // 40 comes from varchar(40), not from the four letters stored.
    EXPECT_EQ(rs[QStringLiteral("nombre")].DefinedSize(), 40);
    // Raw currency counts ten-thousandths: 1500.25 * 10000 = 15002500.
    EXPECT_EQ(rs[QStringLiteral("saldo")].toCurrency(), platform::Currency::fromRaw(15002500));
    EXPECT_EQ(rs[QStringLiteral("alta")].toDateTime(), QDateTime(QDate(2025, 3, 1), QTime(10, 20, 30)));
    EXPECT_EQ(rs[QStringLiteral("n")].Value(), QVariant(5));
    EXPECT_EQ(rs[QStringLiteral("dato")].toBytes(), QByteArray::fromHex("0102"));
}

TEST_F(OdbcEngine, FailingStatementLeavesItsDiagnostics) {
    long affected = -1;
    // 'A1' is already there from SetUp, so the primary key refuses the row.
    EXPECT_THROW(cnn.Execute(QStringLiteral("INSERT INTO Cta (cod) VALUES ('A1')"), &affected),
                 platform::VbError);
    ASSERT_GE(cnn.errors().Count(), 1);
    EXPECT_FALSE(cnn.errors()[0].description.isEmpty());
    EXPECT_FALSE(cnn.errors()[0].sqlState.isEmpty());
    EXPECT_FALSE(cnn.errors().connectionLost());
    // Emptied so that the count checked next can come only from the second failure.
    cnn.errors().Clear();
    EXPECT_THROW(cnn.Execute(QStringLiteral("SELECT * FROM NoHay")), platform::VbError);
    EXPECT_GE(cnn.errors().Count(), 1);
}

TEST_F(OdbcEngine, TransactionsByCall) {
    cnn.BeginTrans();
    long affected = 0;
    cnn.Execute(QStringLiteral("INSERT INTO Cta (cod) VALUES ('B1')"), &affected);
    EXPECT_EQ(affected, 1);
    cnn.RollbackTrans();
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM Cta")).Fields(0).toInt(), 1);
    cnn.BeginTrans();
    // The same key goes in again: the primary key would refuse it had the rollback left 'B1'
    // behind.
    cnn.Execute(QStringLiteral("INSERT INTO Cta (cod) VALUES ('B1')"));
    cnn.CommitTrans();
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM Cta")).Fields(0).toInt(), 2);
    cnn.Execute(QStringLiteral("UPDATE Cta SET n = 1"), &affected);
    EXPECT_EQ(affected, 2);
}

TEST_F(OdbcEngine, ManyRowsAreReadToTheEnd) {
    cnn.BeginTrans();
    for (int i = 0; i < 300; ++i)
        cnn.Execute(QStringLiteral("INSERT INTO Cta (cod, n) VALUES ('R%1', %1)").arg(i));
    cnn.CommitTrans();
    // 'R%' keeps out SetUp's 'A1', whose n is 5; the rest run from 0 to 299, so the last one read
    // is 299.
    auto rs = cnn.Execute(QStringLiteral("SELECT n FROM Cta WHERE cod LIKE 'R%' ORDER BY n"));
    EXPECT_EQ(rs.RecordCount(), 300);
    rs.MoveLast();
    EXPECT_EQ(rs[0].toInt(), 299);
}

TEST_F(OdbcEngine, UpdatableRecordsetWritesThroughBoundValues) {
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT cod, nombre, saldo FROM Cta"), cnn, db::adOpenKeyset,
            db::adLockOptimistic);
    // The apostrophe would close a quoted literal early if the value were pasted unescaped into
    // the UPDATE.
    rs[QStringLiteral("nombre")] = QStringLiteral("Caja d'Ahorro");
    rs.Update();
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT nombre FROM Cta WHERE cod = 'A1'")).Fields(0).toString(),
              QStringLiteral("Caja d'Ahorro"));
}

// A plain TEST, outside the fixture, since it needs no installed driver and must not be skipped. A
// failed Open leaves its diagnostics on the connection and the state closed.
TEST(OdbcOpen, UnknownDriverFailsWithDiagnostics) {
    db::Connection cnn;
    EXPECT_THROW(cnn.Open(QStringLiteral("DRIVER=/nonexistent/driver.so;Database=x;")), platform::VbError);
    EXPECT_GE(cnn.errors().Count(), 1);
    EXPECT_EQ(cnn.State(), db::adStateClosed);
}
