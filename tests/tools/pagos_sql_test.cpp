// Runs the built pagos-sql tool on a temporary SQLite file, as developers and scripts do.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct ToolRun {
    int exitCode = -1;
    QStringList lines;
};

ToolRun runTool(const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.start(QStringLiteral(PAGOS_SQL_PATH), args);
    EXPECT_TRUE(p.waitForStarted(5000));
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(15000));
    ToolRun r;
    r.exitCode = p.exitCode();
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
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
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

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
    const QStringList expected{QStringLiteral("Id\tNombre"), QStringLiteral("1\tO'Brien"),
                               QString::fromUtf8("2\tPeña")};
    EXPECT_EQ(r.lines, expected);

    // The data stays in the file: a second run reads it back from a script file.
    const QString sqlFile = dir.filePath(QStringLiteral("q.sql"));
    QFile f(sqlFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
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
    ASSERT_EQ(r.lines.size(), 2) << r.lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(r.lines[0].startsWith(QStringLiteral("2627\t"))) << r.lines[0].toStdString();
    EXPECT_GT(r.lines[0].size(), 5);
    EXPECT_TRUE(r.lines[1].startsWith(QStringLiteral("208\t"))) << r.lines[1].toStdString();
}

TEST_F(PagosSqlTool, WithoutConnectionShowsUsage) {
    const ToolRun r = runTool({}, "SELECT 1");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.lines.isEmpty());
}

} // namespace
