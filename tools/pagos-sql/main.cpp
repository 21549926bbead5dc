// pagos-sql: runs T-SQL through the program's database layer and prints what comes back.
//   pagos-sql --db <sqlite file> [script]          the embedded engine (a bare name lies in the
//                                                  data folder, as the program reads it)
//   pagos-sql --connection-file <file> [script]    a connection text kept in a file
//   PAGOS_SQL_CONNECTION=<text> pagos-sql [script] a connection text from the environment
// Without a script (or with "-") the text comes from standard input. Lines holding only "GO"
// separate batches, each run as soon as it is read. Every result set is printed as tab-separated
// lines, header first, as its rows are read (an error met among the rows follows the rows read
// before it); every error as "native<TAB>description". The exit status is 1 when any batch
// failed. A SQLite file is checked as the program checks it; an empty one becomes a database of
// ours (the schema applied). SIGTERM, SIGINT or SIGHUP let the batch running end, run no further
// one and close the database, so a SQLite file holds every batch printed and stands alone (status
// 128 + signal).
// A SQLite file of another program keeps its journal mode; one of a newer program is refused.
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"
#include "db/schema/base_local.h"
#include "db/schema/schema.h"

#include "platform/archivo_danado.h"
#include "platform/errors.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "platform/secretos_proceso.h"
#include "platform/senales_fin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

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

// SIGTERM, SIGINT and SIGHUP only leave their number and wake the reader through a pipe: the
// batch running ends, no further one starts and the database is closed whole. No restart: a
// blocking open or read gives way to the signal.
int senal() {
    return platform::SenalFin();
}

// The largest statement run: translating T-SQL costs about a kilobyte per operator (120 KB of one
// "+1" expression took 74 MB), so a statement's size bounds the tool's memory in translation. A
// batch of any number of shorter statements runs; one with a longer statement is refused unread
// (stated in the README).
constexpr qsizetype kLimiteSentencia = 128 * 1024;

// Measures the statements of a batch as its bytes come, without holding them: a statement starts
// at a statement keyword or after ";" outside parentheses, strings, quoted names and comments (the
// adapter's own rule, T-SQL needing no ";"). Counts the script's lines for the messages.
class MedidorSentencias {
public:
    // A new batch; the line count goes on.
    void reinicia() {
        m_modo = Modo::Normal;
        m_profundidadComentario = m_parentesis = 0;
        m_tamano = 0;
        m_largoPalabra = 0;
        m_previo = 0;
        m_empezada = false;
    }
    // The bytes taken before a statement passed the limit: `n` while none did.
    qsizetype agrega(const char* p, qsizetype n) {
        for (qsizetype i = 0; i < n; ++i)
            if (!byte(p[i])) return i + 1;
        return n;
    }
    void cuentaLineas(const char* p, qsizetype n) { m_linea += int(std::count(p, p + n, '\n')); }
    int lineaSentencia() const { return m_lineaSentencia; }
    bool excedido() const { return m_tamano > kLimiteSentencia; }

private:
    enum class Modo { Normal, Comilla, ComillaDoble, Corchete, ComentarioLinea, ComentarioBloque };

    static bool esDePalabra(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#' ||
               static_cast<unsigned char>(c) >= 0x80;
    }
    static bool iniciaSentencia(const char* w, int n) {
        static const char* const kInicios[] = {"SELECT", "INSERT", "UPDATE", "DELETE",    "IF",  "BEGIN",
                                               "EXEC",   "EXECUTE", "DECLARE", "COMMIT",  "ROLLBACK", "PRINT",
                                               "TRUNCATE", "DROP",  "CREATE",  "ALTER",   "USE", "WHILE",
                                               "RETURN", "RAISERROR", "SET",   "END",     "ELSE"};
        for (const char* k : kInicios)
            if (int(std::strlen(k)) == n && ::strncasecmp(k, w, size_t(n)) == 0) return true;
        return false;
    }
    void nuevaSentencia(qsizetype tamano, int linea) {
        m_tamano = tamano;
        m_lineaSentencia = linea;
        m_empezada = true;
    }
    // The word just ended: a statement keyword at the top level begins the next statement.
    void terminaPalabra() {
        if (m_largoPalabra > 0 && m_largoPalabra <= kPalabra && m_parentesis == 0 &&
            iniciaSentencia(m_palabra, m_largoPalabra))
            nuevaSentencia(m_largoPalabra, m_lineaPalabra);
        m_largoPalabra = 0;
    }
    bool byte(char c) {
        ++m_tamano;
        const char previo = std::exchange(m_previo, c);
        switch (m_modo) {
        case Modo::Comilla:
            if (c == '\'') m_modo = Modo::Normal;
            break;
        case Modo::ComillaDoble:
            if (c == '"') m_modo = Modo::Normal;
            break;
        case Modo::Corchete:
            if (c == ']') m_modo = Modo::Normal;
            break;
        case Modo::ComentarioLinea:
            if (c == '\n') m_modo = Modo::Normal;
            break;
        case Modo::ComentarioBloque:
            // Block comments nest in T-SQL.
            if (previo == '/' && c == '*') {
                ++m_profundidadComentario;
                m_previo = 0;
            } else if (previo == '*' && c == '/') {
                m_previo = 0;
                if (--m_profundidadComentario == 0) m_modo = Modo::Normal;
            }
            break;
        case Modo::Normal:
            if (esDePalabra(c)) {
                if (m_largoPalabra == 0) m_lineaPalabra = m_linea;
                if (m_largoPalabra < kPalabra) m_palabra[m_largoPalabra] = c;
                ++m_largoPalabra;
                break;
            }
            terminaPalabra();
            if (!m_empezada && !std::isspace(static_cast<unsigned char>(c))) nuevaSentencia(1, m_linea);
            if (c == '\'') {
                m_modo = Modo::Comilla;
            } else if (c == '"') {
                m_modo = Modo::ComillaDoble;
            } else if (c == '[') {
                m_modo = Modo::Corchete;
            } else if (c == '-' && previo == '-') {
                m_modo = Modo::ComentarioLinea;
            } else if (c == '*' && previo == '/') {
                m_modo = Modo::ComentarioBloque;
                m_profundidadComentario = 1;
                m_previo = 0;
            } else if (c == '(') {
                ++m_parentesis;
            } else if (c == ')') {
                m_parentesis = std::max(0, m_parentesis - 1);
            } else if (c == ';' && m_parentesis == 0) {
                m_empezada = false;
                m_tamano = 0;
            }
            break;
        }
        if (c == '\n') ++m_linea;
        if (!m_empezada) m_tamano = 0;
        return m_tamano <= kLimiteSentencia;
    }

    static constexpr int kPalabra = 16;
    Modo m_modo = Modo::Normal;
    int m_profundidadComentario = 0, m_parentesis = 0;
    qsizetype m_tamano = 0;
    char m_palabra[kPalabra] = {};
    int m_largoPalabra = 0;
    char m_previo = 0;
    bool m_empezada = false;
    int m_linea = 1, m_lineaPalabra = 1, m_lineaSentencia = 1;
};

// The script, batch by batch: a file is never read whole, standard input and pipes as they come.
class LectorLotes {
public:
    explicit LectorLotes(int fd) : m_fd(fd) {}
    struct Lote {
        QString texto;
        bool excedido = false; // a statement over the limit: skipped up to its GO, nothing of it kept
        int linea = 0;         // where that statement begins
    };
    // The next batch; nothing at the end of the script or once a signal came.
    std::optional<Lote> siguiente() {
        QByteArray lote;
        bool excedido = false;
        int lineaExcedida = 0;
        m_medidor.reinicia();
        for (;;) {
            const qsizetype fin = m_buf.indexOf('\n', m_pos);
            const qsizetype hasta = fin < 0 ? m_buf.size() : fin + 1;
            // Every byte measured once, as it comes: a long statement is known before its line ends.
            if (m_medido < hasta) {
                const char* p = m_buf.constData() + m_medido;
                const qsizetype n = hasta - m_medido;
                const qsizetype medidos = excedido ? 0 : m_medidor.agrega(p, n);
                if (!excedido && (medidos < n || m_medidor.excedido())) {
                    excedido = true;
                    lineaExcedida = m_medidor.lineaSentencia();
                    lote.clear();
                }
                m_medidor.cuentaLineas(p + medidos, n - medidos);
                m_medido = hasta;
            }
            if (fin < 0 && !m_fin) {
                // A refused batch's long line is dropped as it comes, never held whole (a line this
                // long is no GO line).
                if (excedido && hasta - m_pos > kLineaLarga) {
                    m_buf.truncate(m_pos);
                    m_medido = m_pos;
                    m_saltaLinea = true;
                }
                if (!lee()) return std::nullopt;
                continue;
            }
            const QByteArray linea = m_buf.mid(m_pos, hasta - m_pos);
            m_pos = hasta;
            if (m_pos > (1 << 20)) {
                m_buf.remove(0, m_pos);
                m_medido -= m_pos;
                m_pos = 0;
            }
            const bool saltada = std::exchange(m_saltaLinea, false);
            if (!saltada && linea.trimmed().compare("GO", Qt::CaseInsensitive) == 0) {
                if (excedido) return Lote{QString(), true, lineaExcedida};
                if (!lote.trimmed().isEmpty()) return Lote{QString::fromUtf8(lote), false, 0};
                lote.clear();
                m_medidor.reinicia();
                continue;
            }
            if (!excedido) lote += linea;
            if (fin < 0) {
                if (excedido) return Lote{QString(), true, lineaExcedida};
                if (lote.trimmed().isEmpty()) return std::nullopt;
                return Lote{QString::fromUtf8(std::exchange(lote, {})), false, 0};
            }
        }
    }

private:
    // More of the script; false when a signal came.
    bool lee() {
        if (senal()) return false;
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {platform::TuberiaSenalesFin(), POLLIN, 0}};
        const int n = ::poll(fds, platform::TuberiaSenalesFin() >= 0 ? 2 : 1, -1);
        if (senal()) return false;
        if (n < 0) return errno == EINTR;
        char trozo[1 << 16];
        const ssize_t leidos = ::read(m_fd, trozo, sizeof trozo);
        if (leidos < 0 && (errno == EINTR || errno == EAGAIN)) return !senal();
        if (leidos <= 0) {
            m_fin = true;
            return true;
        }
        m_buf.append(trozo, leidos);
        return true;
    }
    int m_fd;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    bool m_fin = false;
    bool m_saltaLinea = false;
    MedidorSentencias m_medidor;
    qsizetype m_medido = 0; // of m_buf, what the measure has seen
    static constexpr qsizetype kLineaLarga = 4096;
};

// The script file: a plain file or a named pipe (opened as its writer comes); a device or a
// folder is refused. -1 with the reason in Spanish.
int abreScript(const QString& ruta, QString* motivo) {
    const QByteArray nativo = QFile::encodeName(ruta);
    const int fd = ::open(nativo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        *motivo = QStringLiteral("No se puede leer el script %1: %2.").arg(ruta, platform::files::textoErrorArchivo(errno));
        if (fd >= 0) ::close(fd);
        return -1;
    }
    // A named pipe is read as standard input is: the reader waits for its writer (or a signal).
    if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    ::close(fd);
    *motivo = QStringLiteral("No se puede leer el script %1: no es un archivo común ni una tubería: %2.")
                  .arg(ruta, platform::files::tipoDeArchivo(st.st_mode));
    return -1;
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
    // A connection text may hold a password: no core file, and out of the environment block.
    platform::secretos::SinVolcadoDeMemoria();
    const std::optional<QByteArray> conexionEntorno = platform::secretos::TomaVariable("PAGOS_SQL_CONNECTION");
    platform::InstalaSenalesFin(/*conTuberia=*/true, /*reinicia=*/false);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString connection = conexionEntorno ? QString::fromLocal8Bit(*conexionEntorno) : QString();
    QString script;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--db") && i + 1 < args.size()) {
            const QString file = localFile(args[++i]);
            connection =
                QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =%1;").arg(db::odbcValue(file));
        } else if (a == QLatin1String("--connection-file") && i + 1 < args.size()) {
            // A connection text is small: a device, a pipe or a large file is refused unread.
            QString motivo;
            const auto texto = platform::files::leeArchivoLimitado(args[++i], platform::kLimiteArchivoTexto, &motivo);
            if (!texto) {
                QTextStream(stderr) << motivo << '\n';
                return 2;
            }
            connection = QString::fromUtf8(*texto).trimmed();
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            return usage();
        } else if (script.isEmpty()) {
            script = a;
        } else {
            return usage();
        }
    }
    if (connection.isEmpty()) return usage();

    // A SQLite file is looked at as the program looks at it, with its words, before anything opens
    // it: only an empty file is made one of ours, and another program's file is used as it is.
    bool nueva = false;
    if (const db::ConnectionSpec destino = db::resolveConnectionText(connection);
        destino.kind == db::ConnectionSpec::Kind::Sqlite && destino.sqlitePath != QLatin1String(":memory:")) {
        const db::local::RevisionBaseLocal r = db::local::RevisaBaseLocal(destino.sqlitePath);
        nueva = r.estado == db::local::EstadoBaseLocal::NoEsBase && QFileInfo(r.ruta).size() == 0;
        using E = db::local::EstadoBaseLocal;
        if (!nueva && r.estado != E::Valida && r.estado != E::Antigua && r.estado != E::Ajena) {
            QTextStream(stderr) << QString(r.mensaje).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) << '\n';
            return 1;
        }
    }

    int fd = STDIN_FILENO;
    if (!script.isEmpty() && script != QLatin1String("-")) {
        QString motivo;
        fd = abreScript(script, &motivo);
        if (fd < 0) {
            if (senal()) return 128 + senal();
            QTextStream(stderr) << motivo << '\n';
            return 2;
        }
    }
    LectorLotes lector(fd);

    QTextStream out(stdout);
    db::Connection cnn;
    try {
        cnn.Open(connection);
    } catch (const platform::VbError&) {
        for (const auto& e : cnn.errors())
            out << e.nativeError << '\t' << oneLine(e.description) << '\n';
        return 1;
    }
    // A script waits for its statements as the server's own tool does: a long batch of data (ten
    // thousand INSERTs, each its own commit) is not cut by the program's 30-second time-out.
    cnn.setCommandTimeout(0);
    // An empty file becomes a database of ours, which the program and rentas-consulta then open.
    if (nueva) {
        QString error;
        if (!db::schema::apply(cnn, &error)) {
            try {
                cnn.Close();
            } catch (const platform::VbError&) {
            }
            QTextStream(stderr) << error << '\n';
            return 1;
        }
    }
    // The program's connections keep up to 64 MB of pages for a save's transaction; a listing
    // streams its rows, and with that cache its memory would grow with the table it reads.
    if (sqlite3* h = cnn.sqliteHandle()) sqlite3_exec(h, "PRAGMA cache_size=-2000", nullptr, nullptr, nullptr);
    bool failed = false;
    while (!senal()) {
        const std::optional<LectorLotes::Lote> batch = lector.siguiente();
        if (!batch) break;
        if (batch->excedido) {
            out << 0 << '\t'
                << QStringLiteral("La sentencia de la línea %1 pasa de %2 KB, el límite de pagos-sql para "
                                  "una sentencia: su lote no se ejecutó. Divídala en sentencias menores.")
                       .arg(batch->linea)
                       .arg(kLimiteSentencia / 1024)
                << '\n';
            out.flush();
            failed = true;
            continue;
        }
        db::Recordset rs;
        cnn.errors().Clear();
        try {
            // A lone SELECT's rows are printed as they are read: memory stays flat in the rows.
            if (!cnn.tryExecute(batch->texto, &rs, nullptr, true)) failed = true;
        } catch (const platform::VbError& e) {
            out << 0 << '\t' << oneLine(e.description()) << '\n';
            failed = true;
            break;
        }
        if (!printResults(rs, out)) failed = true;
        // A damage met in this batch stops only it: the next one reads the file again.
        platform::danos::Olvida();
        for (const auto& e : cnn.errors())
            out << e.nativeError << '\t' << oneLine(e.description) << '\n';
        out.flush();
        if (cnn.State() != db::adStateOpen) break;
    }
    // Closed before the program ends: the last connection folds its side files into the file.
    try {
        if (cnn.State() != db::adStateClosed) cnn.Close();
    } catch (const platform::VbError&) {
    }
    if (senal()) {
        QTextStream(stderr) << "pagos-sql: terminado por la senal " << senal()
                            << "; los lotes mostrados quedaron grabados.\n";
        return 128 + senal();
    }
    return failed ? 1 : 0;
}
