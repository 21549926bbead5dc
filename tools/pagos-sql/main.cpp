// pagos-sql: runs T-SQL through the program's database layer and prints what comes back.
//   pagos-sql --db <sqlite file> [script]          the embedded engine (a bare name lies in the
//                                                  data folder, as the program reads it)
//   pagos-sql --connection-file <file> [script]    a connection text kept in a file
//   PAGOS_SQL_CONNECTION=<text> pagos-sql [script] a connection text from the environment
// Without a script (or with "-") the text comes from standard input. Lines holding only "GO"
// separate batches. Every result set is printed as tab-separated lines, header first, as its rows
// are read (an error met among the rows follows the rows read before it); every error as
// "native<TAB>description". The exit status is 1 when any batch failed.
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
#include <vector>
#include <sys/stat.h>

namespace {

// Result lines go out through one buffer of UTF-8 written in large pieces: a result of many rows
// costs its cells, not a call per line.
class Salida {
public:
    ~Salida() { flush(); }
    void append(char c) {
        m_buf.append(c);
        if (m_buf.size() >= kPiece) flush();
    }
    // Tabs and line ends of a cell become blanks, carriage returns go: one row to a line.
    void appendCell(const QString& text) {
        const qsizetype at = m_buf.size();
        appendUtf8(text);
        char* p = m_buf.data() + at;
        char* end = m_buf.data() + m_buf.size();
        char* w = p;
        for (; p < end; ++p) {
            const char c = *p;
            if (c == '\r') continue;
            *w++ = (c == '\t' || c == '\n') ? ' ' : c;
        }
        m_buf.truncate(w - m_buf.data());
    }
    void appendLatin1(const QByteArray& text) { m_buf.append(text); }
    // ASCII, the usual case, byte for byte without a temporary.
    void appendUtf8(const QString& text) {
        const qsizetype n = text.size();
        const char16_t* u = reinterpret_cast<const char16_t*>(text.constData());
        qsizetype i = 0;
        const qsizetype at = m_buf.size();
        m_buf.resize(at + n);
        char* w = m_buf.data() + at;
        for (; i < n && u[i] < 0x80; ++i)
            w[i] = char(u[i]);
        if (i < n) {
            m_buf.truncate(at + i);
            m_buf.append(QStringView(text).mid(i).toUtf8());
        }
    }
    void flush() {
        if (!m_buf.isEmpty()) std::fwrite(m_buf.constData(), 1, size_t(m_buf.size()), stdout);
        m_buf.clear();
        std::fflush(stdout);
    }

private:
    static constexpr qsizetype kPiece = 1 << 16;
    QByteArray m_buf;
};

// Every result set of the batch, rows as they come. False when reading the rows failed: the
// errors are then in the connection's collection.
bool printResults(db::Recordset rs, QTextStream& text) {
    text.flush();
    Salida out;
    try {
        for (bool first = true; rs.State() == db::adStateOpen; rs = rs.NextRecordset(), first = false) {
            if (!first) out.append('\n');
            const int n = rs.fieldCount();
            std::vector<db::Field> fields;
            for (int i = 0; i < n; ++i) {
                fields.push_back(rs.Fields(i));
                if (i) out.append('\t');
                out.appendLatin1(fields.back().Name().toUtf8());
            }
            out.append('\n');
            for (; !rs.Eof(); rs.MoveNext()) {
                for (int i = 0; i < n; ++i) {
                    if (i) out.append('\t');
                    out.appendCell(fields[size_t(i)].toText());
                }
                out.append('\n');
            }
        }
    } catch (const platform::VbError&) {
        out.append('\n');
        return false;
    }
    return true;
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
            // A lone SELECT's rows are printed as they are read: memory stays flat in the rows.
            if (!cnn.tryExecute(batch, &rs, nullptr, true)) failed = true;
        } catch (const platform::VbError& e) {
            out << 0 << '\t' << oneLine(e.description()) << '\n';
            failed = true;
            break;
        }
        if (!printResults(rs, out)) failed = true;
        for (const auto& e : cnn.errors())
            out << e.nativeError << '\t' << oneLine(e.description) << '\n';
        out.flush();
        if (cnn.State() != db::adStateOpen) break;
    }
    return failed ? 1 : 0;
}
