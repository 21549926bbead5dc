// Runs the built pagos-sql tool on a temporary SQLite file, as developers and scripts do.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Holds one finished run. The exit code starts at -1, which no test here expects, and lines
// carries standard output only, since runTool never reads standard error.
struct ToolRun {
    int exitCode = -1;
    QStringList lines;
};

// Uses EXPECT rather than ASSERT for its checks because the ASSERT macros need a function that
// returns void. A failed start or a timeout is therefore recorded, and the function still goes on
// to return a result.
ToolRun runTool(const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.start(QStringLiteral(PAGOS_SQL_PATH), args);
    EXPECT_TRUE(p.waitForStarted(5000));
    p.write(input);
    // Sends end of input, so a tool reading its script from standard input knows the script is
    // complete and does not wait for more until the timeout.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(15000));
    ToolRun r;
    r.exitCode = p.exitCode();
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Output ending in a newline leaves an empty last element after the split: "N\n1\n" gives N, 1
    // and "". Dropping these lets tests compare exact line counts, though trailing blank lines go
    // unnoticed.
    while (!r.lines.isEmpty() && r.lines.last().isEmpty())
        r.lines.removeLast();
    return r;
}

class PagosSqlTool : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The tool opens existing files only; an empty one is a valid database.
        QFile f(file());
        // The file is closed when f leaves scope, before any test starts the tool on it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // GoogleTest builds a new fixture for each test, so every test gets its own directory and can
    // create table T afresh. The directory is removed with the fixture.
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("tool.db")); }
};

TEST_F(PagosSqlTool, PrintsResultSetsTabSeparatedWithHeaderAcrossBatches) {
    ASSERT_TRUE(dir.isValid());
    const QByteArray script = "CREATE TABLE T (Id int PRIMARY KEY, Nombre varchar(20))\n"
                              "GO\n"
                              "INSERT INTO T (Id, Nombre) VALUES (1, 'O''Brien')\n"
                              "INSERT INTO T (Id, Nombre) VALUES (2, N'Peña')\n"
                              "GO\n"
                              "SELECT TOP 5 Id, Nombre FROM dbo.T with(nolock) ORDER BY Id\n";
    const ToolRun r = runTool({QStringLiteral("--db"), file()}, script);
    EXPECT_EQ(r.exitCode, 0);
    // Three lines in all, so the CREATE and INSERT statements must print nothing. The last batch
    // has no closing GO and must still run.
    const QStringList expected{QStringLiteral("Id\tNombre"), QStringLiteral("1\tO'Brien"),
                               QString::fromUtf8("2\tPeña")};
    EXPECT_EQ(r.lines, expected);

    // The data stays in the file: a second run reads it back from a script file.
    const QString sqlFile = dir.filePath(QStringLiteral("q.sql"));
    QFile f(sqlFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Differs from the stored O'Brien in case and by a trailing space, so a count of 1 requires a
    // comparison that ignores both.
    f.write("SELECT COUNT(*) AS N FROM T WHERE Nombre = 'o''brien '");
    f.close();
    const ToolRun again = runTool({QStringLiteral("--db"), file(), sqlFile}, {});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.lines, (QStringList{QStringLiteral("N"), QStringLiteral("1")}));
}

TEST_F(PagosSqlTool, PrintsErrorsAsNativeTabDescriptionAndFails) {
    ASSERT_TRUE(dir.isValid());
    const QByteArray script = "CREATE TABLE T (Id int PRIMARY KEY)\n"
                              "INSERT INTO T (Id) VALUES (1)\n"
                              "GO\n"
                              "INSERT INTO T (Id) VALUES (1)\n"
                              "GO\n"
                              "SELECT * FROM NoExiste\n";
    const ToolRun r = runTool({QStringLiteral("--db"), file()}, script);
    EXPECT_EQ(r.exitCode, 1);
    // Stops here on a wrong count, as the lines are indexed below. Two lines also show that the
    // third batch ran after the second one failed.
    ASSERT_EQ(r.lines.size(), 2) << r.lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(r.lines[0].startsWith(QStringLiteral("2627\t"))) << r.lines[0].toStdString();
    // "2627\t" is five characters long, so a longer line proves that a description follows the
    // tab.
    EXPECT_GT(r.lines[0].size(), 5);
    EXPECT_TRUE(r.lines[1].startsWith(QStringLiteral("208\t"))) << r.lines[1].toStdString();
}

TEST_F(PagosSqlTool, AnswersAsTheServerForAmountsDatesAndBadInput) {
    QByteArray script = "CREATE TABLE T (Id int, Imp decimal(18,2), M money, F datetime, N varchar(3))\n"
                        "GO\nBEGIN TRAN\n";
    // 1000 rows of 0.10 add up to 100, and 1000 of 0.0001 to 0.1, which times 10 is 1. Sums kept
    // in binary floating point could drift from these values.
    for (int i = 0; i < 1000; ++i)
        script += "INSERT INTO T (Id, Imp, M) VALUES (" + QByteArray::number(i) + ", 0.10, 0.0001)\n";
    script += "COMMIT TRAN\nGO\n"
              "SELECT SUM(Imp) AS Total, SUM(M) * 10 AS Unidad FROM T\n"
              "GO\nDELETE FROM T\n"
              "INSERT INTO T (Id, F) VALUES (1, '20261214')\n"
              "INSERT INTO T (Id, F) VALUES (2, '2026-12-14T00:00:00')\n"
              "INSERT INTO T (Id, F) VALUES (3, '2026-12-14')\n"
              "INSERT INTO T (Id, F) VALUES (4, '14/12/2026')\n"
              "GO\nSELECT COUNT(*) AS N FROM T WHERE F = '20261214'\n"
              "GO\nINSERT INTO T (Id) VALUES ('zz')\n"
              "GO\nINSERT INTO T (Imp) VALUES ('1,5')\n"
              "GO\nINSERT INTO T (F) VALUES ('2026-02-30')\n"
              "GO\nINSERT INTO T (Id) VALUES (3000000000)\n"
              "GO\nINSERT INTO T (N) VALUES ('abcd')\n"
              "GO\nSELECT 1/0\n"
              "GO\nSELECT CAST('abc' AS int)\n"
              "GO\nSELECT CONVERT(int, 2.5), COUNT(*) FROM T\n"
              "GO\nSELECT 1, 2 UNION SELECT 1\n"
              "GO\nSELECT 'abc\n";
    const ToolRun r = runTool({QStringLiteral("--db"), file()}, script);
    EXPECT_EQ(r.exitCode, 1);
    // Looks for an error number at the start of any line, so the order of errors is not checked.
    // The tab in the prefix keeps 205 from matching a longer number such as 2050.
    auto at = [&](int native) {
        for (const QString& line : r.lines)
            if (line.startsWith(QString::number(native) + QLatin1Char('\t'))) return true;
        return false;
    };
    const QStringList& l = r.lines;
    ASSERT_GE(l.size(), 6) << l.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(l[0], QStringLiteral("Total\tUnidad"));
    EXPECT_EQ(l[1], QStringLiteral("100\t1")) << l[1].toStdString(); // exact, not 99.9999999999986
    EXPECT_EQ(l[2], QStringLiteral("N"));
    EXPECT_EQ(l[3], QStringLiteral("4"));
    // In script order: 'zz' as int, '1,5' as decimal, 30 February, 3000000000 beyond the int
    // maximum of 2147483647, four characters in varchar(3), division by zero, unequal UNION
    // columns and an unclosed quote. The CAST of 'abc' also gives 245, so either statement
    // satisfies that check.
    for (int native : {245, 8114, 242, 8115, 8152, 8134, 205, 105})
        EXPECT_TRUE(at(native)) << native << " " << l.join(QLatin1Char('|')).toStdString();
    // the expression columns have no name: the header says so
    EXPECT_TRUE(l.contains(QStringLiteral("(sin nombre)\t(sin nombre)"))) << l.join(QLatin1Char('|')).toStdString();
    // CONVERT cuts 2.5 down to 2, and the count is still 4 because none of the failed inserts left
    // a row.
    EXPECT_TRUE(l.contains(QStringLiteral("2\t4"))) << l.join(QLatin1Char('|')).toStdString();
}

TEST_F(PagosSqlTool, WithoutConnectionShowsUsage) {
    const ToolRun r = runTool({}, "SELECT 1");
    // Code 2 sets wrong usage apart from the 1 expected above when SQL fails. Empty output also
    // shows that the SELECT sent as input printed no result.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.lines.isEmpty());
}

} // namespace
