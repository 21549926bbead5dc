/*
 * Checks how a connection text turns into a target with a kind, an ODBC text or file path, and a
 * timeout. Most tests give a text to resolveConnectionText and read the fields it returns; the
 * server forms are tried on freeTdsServerItems directly. ODBC driver names are set through
 * separate functions and outlast the call, so a test sets the name first and empties it at the
 * end. SQLite texts are written by sqliteConnectionText and parsed back, which holds writer and
 * reader to the same rules.
 */
#include "db/engine/connection_text.h"

#include <QDir>
#include <gtest/gtest.h>

using db::ConnectionSpec;

TEST(ConnectionText, SqlServerTextGoesToFreeTds) {
    db::setSqlServerOdbcDriver(QStringLiteral("FreeTDS"));
    // The blank before the equals sign and the mixed case of the keys must not matter. Connect
    // Timeout comes back as a number of its own and does not appear in the ODBC text.
    const auto target = db::resolveConnectionText(QStringLiteral(
        "PROVIDER=SQLOLEDB;Server=SRV01\\QUORUM;Database =Empresa1;UId=sa;Pwd=se;Connect Timeout=5;"));
    EXPECT_EQ(target.kind, ConnectionSpec::Kind::SqlServer);
    EXPECT_EQ(target.connectTimeout, 5);
    EXPECT_EQ(target.database, QStringLiteral("Empresa1"));
    EXPECT_EQ(target.odbcText, QStringLiteral("DRIVER=FreeTDS;SERVER=SRV01\\QUORUM;DATABASE=Empresa1;UID=sa;"
                                              "PWD=se;TDS_Version=7.4;ClientCharset=UTF-8;"));
    // The checks above are EXPECTs, so this reset is reached even when one of them fails.
    db::setSqlServerOdbcDriver({});
}

TEST(ConnectionText, ServerFormsAsSqlServerClientsAcceptThem) {
    // A comma introduces a port, which becomes an item of its own, while an instance name stays
    // behind its backslash. The tcp: prefix is dropped, and (local) or a dot becomes 127.0.0.1.
    const struct {
        const char* server;
        const char* items;
    } cases[] = {
        {"srv", "SERVER=srv;"},
        {"srv\\INST", "SERVER=srv\\INST;"},
        {"srv,1500", "SERVER=srv;PORT=1500;"},
        {"tcp:10.0.0.5,1433", "SERVER=10.0.0.5;PORT=1433;"},
        {"(local)", "SERVER=127.0.0.1;"},
        {".\\SQLEXPRESS", "SERVER=127.0.0.1\\SQLEXPRESS;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::freeTdsServerItems(QString::fromUtf8(c.server)), QString::fromUtf8(c.items))
            << c.server;
}

TEST(ConnectionText, PasswordWithSemicolonIsBraced) {
    db::setSqlServerOdbcDriver(QStringLiteral("FreeTDS"));
    // Without the braces the semicolon would end the password at "a", so they must survive into
    // the ODBC text.
    const auto target =
        db::resolveConnectionText(QStringLiteral("PROVIDER=SQLOLEDB;Server=s;Database =d;UId=u;Pwd={a;b};"));
    EXPECT_TRUE(target.odbcText.contains(QStringLiteral("PWD={a;b};"))) << target.odbcText.toStdString();
    db::setSqlServerOdbcDriver({});
}

TEST(ConnectionText, OracleUsesTheConfiguredDriver) {
    db::setOracleOdbcDriver(QStringLiteral("Oracle 19 ODBC driver"));
    const auto target = db::resolveConnectionText(
        QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=EMP;Password=EMP;"));
    EXPECT_EQ(target.kind, ConnectionSpec::Kind::Oracle);
    EXPECT_EQ(target.odbcText, QStringLiteral("DRIVER=Oracle 19 ODBC driver;DBQ=ORCL;UID=EMP;PWD=EMP;"));
    db::setOracleOdbcDriver({});
}

TEST(ConnectionText, SqliteServerNamesAFileInTheDataFolder) {
    const auto rel = db::resolveConnectionText(
        QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =demo.db;UId=;Pwd=;"));
    EXPECT_EQ(rel.kind, ConnectionSpec::Kind::Sqlite);
    // A bare file name is placed in the folder that PAGOS_HOME names; the absolute path below is
    // kept as given.
    EXPECT_EQ(rel.sqlitePath, QDir(qEnvironmentVariable("PAGOS_HOME")).filePath(QStringLiteral("demo.db")));
    const auto abs = db::resolveConnectionText(QStringLiteral("Server=SQLITE;Database=/tmp/x/a.db"));
    EXPECT_EQ(abs.sqlitePath, QStringLiteral("/tmp/x/a.db"));
    EXPECT_EQ(db::resolveConnectionText(QStringLiteral("Provider=Foo;Server=")).kind,
              ConnectionSpec::Kind::None);
}

// The one SQLite text: a file's absolute path as one value whatever it holds, and a database in
// memory as it stands (pagos-sql --db :memory: counts on it).
TEST(ConnectionText, SqliteTextNamesTheFileOrMemory) {
    // The path holds a semicolon, an equals sign and a percent sign, which could each be taken for
    // syntax of the text. With no second argument the timeout is 5.
    const auto archivo = db::resolveConnectionText(db::sqliteConnectionText(QStringLiteral("/tmp/x;y=z/a%2.db")));
    EXPECT_EQ(archivo.kind, ConnectionSpec::Kind::Sqlite);
    EXPECT_EQ(archivo.sqlitePath.toStdString(), "/tmp/x;y=z/a%2.db");
    EXPECT_EQ(archivo.connectTimeout, 5);
    const auto memoria = db::resolveConnectionText(db::sqliteConnectionText(QStringLiteral(":memory:")));
    EXPECT_EQ(memoria.kind, ConnectionSpec::Kind::Sqlite);
    EXPECT_EQ(memoria.sqlitePath.toStdString(), ":memory:");
    EXPECT_EQ(db::resolveConnectionText(db::sqliteConnectionText(QStringLiteral("/tmp/a.db"), 15)).connectTimeout, 15);
}
