#pragma once
// Reads the connection texts the program builds (SQLOLEDB, OraOLEDB, the embedded SQLITE server)
// and turns them into what this machine can open: an ODBC text for FreeTDS or an Oracle driver,
// or the path of a SQLite file.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace db {

struct ConnectionSpec {
    enum class Kind { None, SqlServer, Oracle, Sqlite, Odbc };
    Kind kind = Kind::None;
    QString odbcText;   // SqlServer, Oracle, Odbc: the text handed to SQLDriverConnect
    QString sqlitePath; // Sqlite: the file
    QString server;
    QString database;
    QString user;
    int connectTimeout = -1; // seconds from "Connect Timeout=", -1 when absent
};

// "key=value;..." items in order; keys trimmed, values as written (a braced value may hold ';',
// and "}}" inside braces is one '}').
std::vector<std::pair<QString, QString>> parseConnectionItems(const QString& text);
// The value of a key compared ignoring case and blanks ("Database =" is "Database").
QString connectionItem(const QString& text, const QString& key);

// Decides where a connection text goes (the server SQLITE with a relative name: a file of the data
// folder). Kind::None when it names nothing this layer opens.
ConnectionSpec resolveConnectionText(const QString& text);

// SQL Server's server forms: "host", "host\\INSTANCE", "host,port", "tcp:host,port",
// "(local)", "." -> the items of a FreeTDS ODBC text (SERVER=..., PORT=... when given).
QString freeTdsServerItems(const QString& server);

// ODBC driver names, from the environment (PAGOS_ODBC_SQLSERVER_DRIVER, PAGOS_ODBC_ORACLE_DRIVER)
// or set by the program's settings; defaults: the FreeTDS driver and "Oracle".
QString sqlServerOdbcDriver();
QString oracleOdbcDriver();
void setSqlServerOdbcDriver(const QString& driver);
void setOracleOdbcDriver(const QString& driver);

// A value inside an ODBC text: braced, with '}' doubled, when it holds ';', '=', '{', '}' or blanks
// at either end, so that no value can add items to the text.
QString odbcValue(const QString& value);

// The connection text that opens a SQLite file given by its path: the file's absolute path as one
// value, whatever it holds (":memory:", a database in memory, as it stands; a relative name from the
// current folder), and how long a busy file is waited for. For the demo, the tools, the tests and a
// local file asked for by name. The start's texts are DB_Dll::textoConexion's and the login form's,
// which serve SQL Server too and leave a bare name to resolveConnectionText (the data folder).
QString sqliteConnectionText(const QString& path, int esperaSegundos = 5);

} // namespace db
