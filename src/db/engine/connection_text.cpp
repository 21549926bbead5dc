/*
 * Reads connection texts of the "key=value;" kind and turns them into a ConnectionSpec that says
 * which engine to open and with what file or ODBC text. resolveConnectionText does the choosing:
 * it fetches items through connectionItem, which parses the text anew for each key, and builds the
 * ODBC text with odbcValue quoting each value it inserts. Connection::Open calls it at each
 * opening, so a driver name set here counts from the next one.
 */
#include "db/engine/connection_text.h"

#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace db {

namespace {
// Empty means not set, in which case the environment or a default decides.
QString g_sqlServerDriver;
QString g_oracleDriver;

// Makes keys match whatever their case or spacing: "Connect Timeout" and "CONNECTTIMEOUT" both
// become "connecttimeout".
QString normKey(const QString& key) {
    QString k = key;
    k.remove(QLatin1Char(' '));
    return k.toLower();
}
} // namespace

// Items come back in text order with repeats kept. For example, Server=db1;Database={a;b}}c};
// gives Server with db1 and Database with a;b}c: the semicolon inside the braces does not end the
// value, and the doubled brace counts as one.
std::vector<std::pair<QString, QString>> parseConnectionItems(const QString& text) {
    std::vector<std::pair<QString, QString>> items;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        int eq = text.indexOf(QLatin1Char('='), i);
        // Whatever is left without an equals sign is no item and is dropped.
        if (eq < 0) break;
        QString key = text.mid(i, eq - i).trimmed();
        int j = eq + 1;
        // The spaces are skipped only to see whether a brace follows. A plain value is cut from
        // just after the equals sign and keeps them, so callers trim where it matters.
        while (j < n && text[j] == QLatin1Char(' '))
            ++j;
        QString value;
        if (j < n && text[j] == QLatin1Char('{')) {
            // ODBC's rule: inside braces "}}" stands for one "}", and a lone "}" closes.
            int close = j + 1;
            while (close < n) {
                if (text[close] == QLatin1Char('}')) {
                    if (close + 1 < n && text[close + 1] == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        close += 2;
                        continue;
                    }
                    break;
                }
                value += text[close++];
            }
            // Anything between the closing brace and the next semicolon is ignored. If the brace
            // never closes, the value has run to the end of the text and the search finds nothing,
            // which ends the loop.
            int semi = text.indexOf(QLatin1Char(';'), close);
            i = semi < 0 ? n : semi + 1;
        } else {
            int semi = text.indexOf(QLatin1Char(';'), eq + 1);
            if (semi < 0) semi = n;
            value = text.mid(eq + 1, semi - eq - 1);
            i = semi + 1;
        }
        // An empty item leaves its semicolon at the front of the next key: in A=1;;B=2 the second
        // key is read as ;B and becomes B here.
        if (key.startsWith(QLatin1Char(';'))) key = key.mid(1).trimmed();
        if (!key.isEmpty()) items.emplace_back(key, value);
    }
    return items;
}

// The first match wins when a key is repeated. A missing key and one with an empty value both give
// an empty string, and the callers treat them alike.
QString connectionItem(const QString& text, const QString& key) {
    const QString wanted = normKey(key);
    for (const auto& [k, v] : parseConnectionItems(text))
        if (normKey(k) == wanted) return v;
    return {};
}

// The counterpart of the brace rule in parseConnectionItems: a;b} becomes {a;b}}}, which reads
// back as a;b}. Outer spaces also call for braces, which mark them as part of the value.
QString odbcValue(const QString& value) {
    if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) ||
        value.contains(QLatin1Char('}')) || value.contains(QLatin1Char('=')) || value != value.trimmed())
        return QLatin1Char('{') + QString(value).replace(QLatin1String("}"), QLatin1String("}}")) +
               QLatin1Char('}');
    return value;
}

// The path is made absolute so that resolveConnectionText does not place a relative one in the
// data folder. Both values go into a single arg call, so a path that itself contains %2 is not
// filled in with the timeout.
QString sqliteConnectionText(const QString& path, int esperaSegundos) {
    // ":memory:" is already absolute to QFileInfo (a resource's form): it stays as it is.
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =%1;UId=;Pwd=;Connect Timeout=%2;")
        .arg(odbcValue(QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath())),
             QString::number(esperaSegundos));
}

// Order of choice: the name set by the program, the environment variable, the library file if it
// is at its usual place, and last the plain name FreeTDS, left to the ODBC driver manager to find.
QString sqlServerOdbcDriver() {
    if (!g_sqlServerDriver.isEmpty()) return g_sqlServerDriver;
    const QString env = qEnvironmentVariable("PAGOS_ODBC_SQLSERVER_DRIVER");
    if (!env.isEmpty()) return env;
    const QString path = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");
    return QFileInfo::exists(path) ? path : QStringLiteral("FreeTDS");
}

QString oracleOdbcDriver() {
    if (!g_oracleDriver.isEmpty()) return g_oracleDriver;
    const QString env = qEnvironmentVariable("PAGOS_ODBC_ORACLE_DRIVER");
    return env.isEmpty() ? QStringLiteral("Oracle") : env;
}

void setSqlServerOdbcDriver(const QString& driver) {
    g_sqlServerDriver = driver;
}
void setOracleOdbcDriver(const QString& driver) {
    g_oracleDriver = driver;
}

// Splits SQL Server's way of naming a server into separate ODBC items: tcp:srv\INST,1433 gives
// SERVER=srv\INST;PORT=1433;. The port is cut off first, so it does not end up in the instance
// name. The result ends in a semicolon, and the caller appends the next item directly.
QString freeTdsServerItems(const QString& serverText) {
    QString server = serverText.trimmed();
    if (server.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) server = server.mid(4);
    QString port;
    const int comma = server.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }
    QString instance;
    const int slash = server.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        instance = server.mid(slash + 1);
        server = server.left(slash);
    }
    if (server.isEmpty() || server == QLatin1String(".") ||
        server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0 ||
        server.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        server = QStringLiteral("127.0.0.1");
    QString out = QStringLiteral("SERVER=") +
                  odbcValue(instance.isEmpty() ? server : server + QLatin1Char('\\') + instance) +
                  QLatin1Char(';');
    if (!port.isEmpty()) out += QStringLiteral("PORT=") + odbcValue(port) + QLatin1Char(';');
    return out;
}

// The order of the tests matters: an Oracle provider first, then the server name SQLITE, then a
// ready ODBC text, and SQL Server for the rest it recognises. Each match returns at once or fills
// the spec; when nothing matches, kind is left as constructed.
ConnectionSpec resolveConnectionText(const QString& text) {
    ConnectionSpec target;
    const QString provider = connectionItem(text, QStringLiteral("Provider"));
    const QString timeout = connectionItem(text, QStringLiteral("Connect Timeout"));
    bool ok = false;
    const int t = timeout.trimmed().toInt(&ok);
    // A missing or non-numeric item leaves the field as constructed rather than storing the 0 that
    // a failed toInt returns.
    if (ok) target.connectTimeout = t;
    target.user = connectionItem(text, QStringLiteral("UId"));
    // An empty UId counts as absent, so User Id still gets its turn; the password works the same
    // way with Pwd and Password.
    if (target.user.isEmpty()) target.user = connectionItem(text, QStringLiteral("User Id"));
    QString password = connectionItem(text, QStringLiteral("Pwd"));
    if (password.isEmpty()) password = connectionItem(text, QStringLiteral("Password"));

    if (provider.contains(QLatin1String("ORACLE"), Qt::CaseInsensitive)) {
        target.kind = ConnectionSpec::Kind::Oracle;
        // Here Data Source names the database for DBQ, while further down the same key is a second
        // name for the server.
        target.database = connectionItem(text, QStringLiteral("Data Source"));
        target.odbcText = QStringLiteral("DRIVER=") + odbcValue(oracleOdbcDriver()) +
                          QStringLiteral(";DBQ=") + odbcValue(target.database) + QStringLiteral(";UID=") +
                          odbcValue(target.user) + QStringLiteral(";PWD=") + odbcValue(password) +
                          QLatin1Char(';');
        return target;
    }
    QString server = connectionItem(text, QStringLiteral("Server"));
    if (server.isEmpty()) server = connectionItem(text, QStringLiteral("Data Source"));
    target.server = server.trimmed();
    target.database = connectionItem(text, QStringLiteral("Database")).trimmed();
    if (target.database.isEmpty())
        target.database = connectionItem(text, QStringLiteral("Initial Catalog")).trimmed();

    // Tested before the provider, because sqliteConnectionText writes SQLOLEDB as the provider of
    // a SQLite file too.
    if (target.server.compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) == 0) {
        target.kind = ConnectionSpec::Kind::Sqlite;
        QString file = QDir::fromNativeSeparators(target.database);
        // An empty name and :memory: are no paths and pass unchanged. A relative name goes to the
        // data folder, but target.database keeps it as written, and Open shows that as
        // DefaultDatabase.
        if (!file.isEmpty() && file != QLatin1String(":memory:") && QFileInfo(file).isRelative())
            file = platform::paths::dataFile(file);
        target.sqlitePath = file;
        return target;
    }
    // Applies only without a Provider item. The text goes on untouched, with its own user and
    // password, so none of the quoting below is done for it.
    if (provider.isEmpty() && !connectionItem(text, QStringLiteral("Driver")).isEmpty()) {
        target.kind = ConnectionSpec::Kind::Odbc; // already an ODBC text
        target.odbcText = text;
        return target;
    }
    if (provider.isEmpty() || provider.contains(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive) ||
        provider.contains(QLatin1String("SQLNCLI"), Qt::CaseInsensitive) ||
        provider.contains(QLatin1String("MSOLEDBSQL"), Qt::CaseInsensitive)) {
        // Without a server there is nothing to connect to, so the spec goes back with its kind
        // unset.
        if (target.server.isEmpty()) return target;
        target.kind = ConnectionSpec::Kind::SqlServer;
        // Quoting keeps each value within its own item: the password p;w is sent as PWD={p;w},
        // where the bare text would end at the semicolon.
        target.odbcText = QStringLiteral("DRIVER=") + odbcValue(sqlServerOdbcDriver()) + QLatin1Char(';') +
                          freeTdsServerItems(target.server) + QStringLiteral("DATABASE=") +
                          odbcValue(target.database) + QStringLiteral(";UID=") + odbcValue(target.user) +
                          QStringLiteral(";PWD=") + odbcValue(password) +
                          QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8;");
    }
    return target;
}

} // namespace db
