// pagos-sql: runs T-SQL through the program's database layer and prints what comes back.
//   pagos-sql --db <sqlite file> [script]          the embedded engine (a bare name lies in the
//                                                  data folder, as the program reads it)
//   pagos-sql --connection-file <file> [script]    a connection text kept in a file
//   PAGOS_SQL_CONNECTION=<text> pagos-sql [script] a connection text from the environment
// Without a script (or with "-") the text comes from standard input. Lines holding only "GO"
// separate batches. Every result set is printed as tab-separated lines, header first; every
// error as "native<TAB>description". The exit status is 1 when any batch failed.
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"

#include "platform/errors.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <sys/stat.h>

namespace {

QString cell(const db::Field& field) {
    const QVariant v = field.Value();
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex().toUpper());
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    QString text = field.toString();
    text.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .remove(QLatin1Char('\r'));
    return text;
}

void printResults(db::Recordset rs, QTextStream& out) {
    for (bool first = true; rs.State() == db::adStateOpen; rs = rs.NextRecordset(), first = false) {
        if (!first) out << '\n';
        QStringList header;
        for (int i = 0; i < rs.fieldCount(); ++i)
            header << rs.Fields(i).Name();
        out << header.join(QLatin1Char('\t')) << '\n';
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList row;
            for (int i = 0; i < rs.fieldCount(); ++i)
                row << cell(rs.Fields(i));
            out << row.join(QLatin1Char('\t')) << '\n';
        }
    }
}

// As the program reads a database name: a bare name lies in the data folder, one with a folder
// part (./x.db, ../x.db, sub/x.db) or an absolute one is taken from the current folder.
QString localFile(const QString& name) {
    const QString n = QDir::fromNativeSeparators(name.trimmed());
    if (n.isEmpty() || n == QLatin1String(":memory:")) return n;
    if (QFileInfo(n).isAbsolute() || n.contains(QLatin1Char('/')))
        return QDir::cleanPath(QFileInfo(n).absoluteFilePath());
    return platform::paths::dataFile(n);
}

// One error to a line, whatever its text holds.
QString oneLine(QString text) {
    return text.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .remove(QLatin1Char('\r'));
}

int usage() {
    QTextStream(stderr)
        << "uso: pagos-sql (--db <archivo sqlite> | --connection-file <archivo>) [script.sql | -]\n"
           "     o PAGOS_SQL_CONNECTION=<texto de conexion> pagos-sql [script.sql | -]\n"
           "     --db: un nombre solo se busca en la carpeta de datos; con carpeta (./x.db) o ruta\n"
           "     completa, desde la carpeta actual.\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // What the program writes (databases with password hashes, the connection list, logs) is the
    // user's alone.
    ::umask(077);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString connection = qEnvironmentVariable("PAGOS_SQL_CONNECTION");
    QString script;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--db") && i + 1 < args.size()) {
            const QString file = localFile(args[++i]);
            if (file != QLatin1String(":memory:") && !QFileInfo::exists(file)) {
                QTextStream(stderr) << "No se encontro la base de datos " << args[i] << " (se busco en "
                                    << QFileInfo(file).absolutePath() << ")\n";
                return 1;
            }
            connection =
                QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =%1;").arg(db::odbcValue(file));
        } else if (a == QLatin1String("--connection-file") && i + 1 < args.size()) {
            QFile f(args[++i]);
            if (!f.open(QIODevice::ReadOnly)) {
                QTextStream(stderr) << "No se pudo leer " << f.fileName() << '\n';
                return 2;
            }
            connection = QString::fromUtf8(f.readAll()).trimmed();
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            return usage();
        } else if (script.isEmpty()) {
            script = a;
        } else {
            return usage();
        }
    }
    if (connection.isEmpty()) return usage();

    QFile input;
    if (script.isEmpty() || script == QLatin1String("-")) {
        if (!input.open(stdin, QIODevice::ReadOnly)) return 2;
    } else {
        input.setFileName(script);
        if (!input.open(QIODevice::ReadOnly)) {
            QTextStream(stderr) << "No se pudo leer " << script << '\n';
            return 2;
        }
    }
    const QString text = QString::fromUtf8(input.readAll());

    QTextStream out(stdout);
    db::Connection cnn;
    try {
        cnn.Open(connection);
    } catch (const platform::VbError&) {
        for (const auto& e : cnn.errors())
            out << e.nativeError << '\t' << oneLine(e.description) << '\n';
        return 1;
    }
    static const QRegularExpression go(QStringLiteral(R"(^\s*GO\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::MultilineOption);
    bool failed = false;
    for (const QString& batch : text.split(go)) {
        if (batch.trimmed().isEmpty()) continue;
        db::Recordset rs;
        cnn.errors().Clear();
        try {
            if (!cnn.tryExecute(batch, &rs)) failed = true;
        } catch (const platform::VbError& e) {
            out << 0 << '\t' << oneLine(e.description()) << '\n';
            failed = true;
            break;
        }
        printResults(rs, out);
        for (const auto& e : cnn.errors())
            out << e.nativeError << '\t' << oneLine(e.description) << '\n';
        out.flush();
        if (cnn.State() != db::adStateOpen) break;
    }
    return failed ? 1 : 0;
}
