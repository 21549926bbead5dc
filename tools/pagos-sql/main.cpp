// pagos-sql: runs T-SQL through the program's database layer and prints what comes back.
//   pagos-sql --db <sqlite file> [script]          the embedded engine (a bare name lies in the
//                                                  data folder, as the program reads it)
//   pagos-sql --connection-file <file> [script]    a connection text kept in a file
//   PAGOS_SQL_CONNECTION=<text> pagos-sql [script] a connection text from the environment
// Without a script (or with "-") the text comes from standard input. Lines holding only "GO"
// separate batches, each run as soon as it is read. Every result set is printed as tab-separated
// lines, header first, as its rows are read (an error met among the rows follows the rows read
// before it); every error as "native<TAB>Lote de la línea N: description", N where its batch
// begins. The tool's own words go to the error output. A full disk stops the script. The exit
// status is 1 when any batch failed or was lost (its -wal removed, the file emptied: named by its
// line), 3 when every batch ran but the file could not take in what
// they committed (it stays in the -wal beside it). A SQLite file is checked as the program checks it; an empty one becomes a database of
// ours (the schema applied). SIGTERM, SIGINT or SIGHUP let the batch running end, run no further
// one and close the database, so a SQLite file holds every batch printed and stands alone (status
// 128 + signal).
// A SQLite file of another program keeps its journal mode; one of a newer program is refused.
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"
#include "db/schema/base_local.h"
#include "db/schema/schema.h"
#include "db/tsql/statement_rule.h"

#include "platform/archivo_danado.h"
#include "platform/errors.h"
#include "platform/encoding.h"
#include "platform/lectura_texto.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "platform/salida_estandar.h"
#include "platform/secretos_proceso.h"
#include "platform/senales_fin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextStream>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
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
        if (!m_buf.isEmpty()) platform::salida::Escribe(m_buf.constData(), size_t(m_buf.size()));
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
                // An expression the engine gives no name (COUNT(*)) still has its column.
                const QString nombre = fields.back().Name();
                out.appendUtf8(nombre.isEmpty() ? QStringLiteral("(sin nombre)") : nombre);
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

// Seconds a batch waits for a file another program is writing.
constexpr int kEsperaOcupada = 15;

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

// Measures the statements of a batch as its bytes come, without holding them. A statement is
// split off where the adapter splits it (db/tsql/statement_rule.h, T-SQL needing no ";"): words
// at its own level, outside parentheses, strings, quoted names and comments, segmented and
// upper-cased as the adapter's tokenizer does it. A statement's size runs from its first token to
// its last one: the blanks, comments and GO line after it are not its own. Counts the script's
// lines for the messages.
class MedidorSentencias {
public:
    // A new batch; the line count goes on.
    void reinicia() {
        m_modo = Modo::Normal;
        m_profundidadComentario = m_parentesis = 0;
        m_pos = m_inicio = m_finToken = 0;
        m_largoPalabra = m_largoPrevio = 0;
        m_numero = false;
        m_pendiente = 0;
        m_faltanUtf8 = 0;
        m_empezada = m_primerToken = m_excedido = m_excedidoTras = m_nulo = false;
        m_indice = 0;
        m_lineaLote = 0;
        m_regla.reset();
        m_crComentario.clear();
    }
    // The bytes taken before a statement passed the limit: `n` while none did.
    qsizetype agrega(const char* p, qsizetype n) {
        for (qsizetype i = 0; i < n; ++i) {
            byte(p[i]);
            if (m_excedido) return i + 1;
        }
        return n;
    }
    void cuentaLineas(const char* p, qsizetype n) {
        for (qsizetype i = 0; i < n; ++i)
            if (finDeLinea(p[i])) ++m_linea;
    }
    // Where a lone CR ended a "--" comment (offsets in the batch; one an LF follows is no lone CR).
    const std::vector<qsizetype>& crsDeComentario() const { return m_crComentario; }
    int lineaSentencia() const { return m_lineaSentencia; }
    // The statement's own bytes, first token to last one.
    qsizetype largoSentencia() const { return m_finToken - m_inicio; }
    // The limit was passed by blanks and comments after the statement, not by the statement.
    bool excedidoTras() const { return m_excedidoTras; }
    // Where the batch's first statement begins (0 while none did).
    int lineaLote() const { return m_lineaLote; }
    bool excedido() const { return m_excedido; }
    // What stopped the measure was a NUL byte, not the size; the line it stands on.
    bool nulo() const { return m_nulo; }
    int lineaNulo() const { return m_lineaNulo; }

private:
    enum class Modo { Normal, Comilla, ComillaDoble, Corchete, ComentarioLinea, ComentarioBloque };

    // CR LF, LF and CR alone end a line, as the program's text files have it: the CR ends the line,
    // an LF right after it is no other.
    bool finDeLinea(char ch) {
        const bool trasCr = std::exchange(m_trasCr, ch == '\r');
        return ch == '\r' || (ch == '\n' && !trasCr);
    }

    // The tokenizer's classes (db/tsql/tokenizer.cpp), on one character.
    static QChar comoQChar(char32_t c) { return c <= 0xFFFF ? QChar(char16_t(c)) : QChar(QChar::ReplacementCharacter); }
    static bool esBlanco(char32_t c) { return comoQChar(c).isSpace(); }
    static bool esLetra(char32_t c) { return comoQChar(c).isLetter() || c == '_' || c == '#'; }
    static bool esParteDePalabra(char32_t c) { return comoQChar(c).isLetterOrNumber() || c == '_' || c == '#' || c == '$'; }
    static bool esDigito(char32_t c) { return comoQChar(c).isDigit(); }

    void empieza(qsizetype en, int linea) {
        if (m_empezada) return;
        m_empezada = m_primerToken = true;
        m_inicio = m_finToken = en;
        m_lineaSentencia = linea;
        if (m_lineaLote == 0) m_lineaLote = linea;
    }
    // The statement now reaches `fin` (one past its last byte so far).
    void llegaA(qsizetype fin) {
        m_finToken = fin;
        if (m_empezada && fin - m_inicio > kLimiteSentencia) m_excedido = true;
    }
    // A token that is no word: at the statement's own level it is the next word's "previous".
    void token(qsizetype fin) {
        if (m_parentesis > 0) {
            llegaA(fin);
            return;
        }
        if (m_primerToken) {
            m_regla.emplace(QStringView());
            m_primerToken = false;
            m_indice = 0;
        }
        ++m_indice;
        m_largoPrevio = 0;
        llegaA(fin);
    }
    void terminaPalabra(qsizetype fin) {
        const int largo = m_largoPalabra;
        m_largoPalabra = 0;
        if (m_parentesis > 0 || m_numero || largo > kPalabra) {
            token(fin);
            return;
        }
        const QString mayusculas = QStringView(m_palabra, largo).toString().toUpper();
        const QStringView palabra = QStringView(mayusculas).left(kPalabra);
        if (m_primerToken) {
            m_regla.emplace(palabra);
            m_primerToken = false;
            m_indice = 0;
        } else if (m_regla->begins(palabra, QStringView(m_previo, m_largoPrevio), m_indice)) {
            // The word begins the next statement: the one before ended at its last token.
            m_inicio = m_inicioPalabra;
            m_lineaSentencia = m_lineaPalabra;
            m_regla.emplace(palabra);
            m_indice = 0;
        }
        ++m_indice;
        m_largoPrevio = int(palabra.size());
        std::copy(palabra.utf16(), palabra.utf16() + palabra.size(), m_previo);
        llegaA(fin);
    }
    void agregaALaPalabra(char32_t c, qsizetype fin) {
        if (m_largoPalabra < kPalabra) m_palabra[m_largoPalabra] = comoQChar(c).unicode();
        ++m_largoPalabra;
        // A word longer than any keyword is the statement's own: measured as it grows.
        if (m_largoPalabra > kPalabra) llegaA(fin);
    }
    // One character outside strings and comments, from byte `inicio` to `fin` (one past it).
    void caracter(char32_t c, qsizetype inicio, qsizetype fin) {
        if (m_largoPalabra > 0) {
            if (m_numero ? (esDigito(c) || c == '.') : esParteDePalabra(c)) {
                agregaALaPalabra(c, fin);
                return;
            }
            terminaPalabra(inicio);
            if (m_excedido) return;
        }
        if (esBlanco(c)) return;
        if (c == '-' || c == '/') {
            // An operator, or a comment if the next byte says so.
            m_pendiente = char(c);
            m_posPendiente = inicio;
            m_lineaPendiente = m_linea;
            return;
        }
        empieza(inicio, m_linea);
        if (esLetra(c) || c == '@' || esDigito(c)) {
            m_numero = esDigito(c);
            m_inicioPalabra = inicio;
            m_lineaPalabra = m_linea;
            agregaALaPalabra(c, fin);
            return;
        }
        switch (c) {
        case '\'':
            m_modo = Modo::Comilla;
            llegaA(fin);
            return;
        case '"':
            m_modo = Modo::ComillaDoble;
            llegaA(fin);
            return;
        case '[':
            m_modo = Modo::Corchete;
            llegaA(fin);
            return;
        case '(':
            token(fin);
            ++m_parentesis;
            return;
        case ')':
            if (m_parentesis > 0) --m_parentesis;
            token(fin);
            return;
        case ';':
            if (m_parentesis == 0) {
                llegaA(fin);
                m_empezada = false;
                return;
            }
            break;
        default:
            break;
        }
        token(fin);
    }
    void byte(char ch) {
        const auto c = static_cast<unsigned char>(ch);
        // The engine reads a statement only up to a NUL ("DELETE FROM t<NUL> WHERE ..." would lose
        // its WHERE) and its text functions end a value there: wherever it stands, in a text, a
        // name, a comment or between words, the batch is refused as one too long is.
        if (ch == '\0') {
            m_excedido = m_nulo = true;
            m_lineaNulo = m_linea;
            m_trasCr = false;
            ++m_pos;
            return;
        }
        switch (m_modo) {
        case Modo::Comilla:
        case Modo::ComillaDoble:
        case Modo::Corchete: {
            const char cierre = m_modo == Modo::Comilla ? '\'' : m_modo == Modo::ComillaDoble ? '"' : ']';
            if (ch == cierre) {
                m_modo = Modo::Normal;
                token(m_pos + 1);
            } else {
                llegaA(m_pos + 1);
            }
            break;
        }
        case Modo::ComentarioLinea:
            if (ch == '\n' || ch == '\r') m_modo = Modo::Normal;
            if (ch == '\r') m_crComentario.push_back(m_pos);
            break;
        case Modo::ComentarioBloque:
            // Block comments nest in T-SQL.
            if (m_pendiente == '/' && ch == '*') {
                ++m_profundidadComentario;
                m_pendiente = 0;
            } else if (m_pendiente == '*' && ch == '/') {
                m_pendiente = 0;
                if (--m_profundidadComentario == 0) m_modo = Modo::Normal;
            } else {
                m_pendiente = (ch == '/' || ch == '*') ? ch : 0;
            }
            break;
        case Modo::Normal:
            if (m_pendiente) {
                const char pendiente = std::exchange(m_pendiente, 0);
                if (pendiente == '-' && ch == '-') {
                    m_modo = Modo::ComentarioLinea;
                    break;
                }
                if (pendiente == '/' && ch == '*') {
                    m_modo = Modo::ComentarioBloque;
                    m_profundidadComentario = 1;
                    break;
                }
                // It was an operator.
                empieza(m_posPendiente, m_lineaPendiente);
                token(m_posPendiente + 1);
                if (m_excedido) break;
            }
            if (c < 0x80) {
                m_faltanUtf8 = 0;
                caracter(c, m_pos, m_pos + 1);
            } else if (c >= 0xC0) {
                // A character of several bytes is taken whole; one the tokenizer would not see as a
                // letter, digit or blank (a bad sequence, one past U+FFFF) is a token of its own.
                m_faltanUtf8 = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
                m_cp = c & (c >= 0xF0 ? 0x07 : c >= 0xE0 ? 0x0F : 0x1F);
                m_inicioUtf8 = m_pos;
            } else if (m_faltanUtf8 > 0) {
                m_cp = (m_cp << 6) | (c & 0x3F);
                if (--m_faltanUtf8 == 0) caracter(m_cp, m_inicioUtf8, m_pos + 1);
            } else {
                caracter(QChar::ReplacementCharacter, m_pos, m_pos + 1);
            }
            break;
        }
        // Blanks and comments inside a statement are its own once a token follows them; a run of
        // them past the limit is not held either.
        if (m_empezada && !m_excedido && m_pos + 1 - m_finToken > kLimiteSentencia) m_excedido = m_excedidoTras = true;
        if (finDeLinea(ch)) ++m_linea;
        ++m_pos;
    }

    static constexpr int kPalabra = 16;
    Modo m_modo = Modo::Normal;
    int m_profundidadComentario = 0, m_parentesis = 0;
    qsizetype m_pos = 0;      // bytes of the batch seen
    qsizetype m_inicio = 0;   // where the statement begins
    qsizetype m_finToken = 0; // one past its last token so far
    char16_t m_palabra[kPalabra] = {};
    char16_t m_previo[kPalabra] = {};
    int m_largoPalabra = 0, m_largoPrevio = 0;
    bool m_numero = false;
    qsizetype m_inicioPalabra = 0;
    char m_pendiente = 0;
    qsizetype m_posPendiente = 0;
    int m_lineaPendiente = 1;
    int m_faltanUtf8 = 0;
    char32_t m_cp = 0;
    qsizetype m_inicioUtf8 = 0;
    bool m_empezada = false, m_primerToken = false, m_excedido = false, m_excedidoTras = false, m_nulo = false;
    bool m_trasCr = false;
    std::vector<qsizetype> m_crComentario;
    int m_indice = 0;
    std::optional<db::tsql::StatementRule> m_regla;
    int m_linea = 1, m_lineaPalabra = 1, m_lineaSentencia = 1, m_lineaLote = 0, m_lineaNulo = 0;
};

// A script or a connection file in valid UTF-8 is read as UTF-8; any other as the program's script
// runner reads scripts, in the suite's code page (Windows-1252). A UTF-8 BOM is dropped first.
const QByteArray kMarcaUtf8("\xEF\xBB\xBF");

// The text of a line (no line end inside: no UTF-8 sequence holds a CR or an LF) when it is valid
// UTF-8.
std::optional<QString> comoUtf8(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError()) return std::nullopt;
    return texto;
}

QString textoDeArchivo(QByteArray bytes) {
    if (bytes.startsWith(kMarcaUtf8)) bytes.remove(0, kMarcaUtf8.size());
    if (auto texto = comoUtf8(bytes)) return *texto;
    return platform::fromCp1252(bytes);
}

enum class Codificacion { Desconocida, Utf8, Cp1252 };

// Why a script starting with these bytes is no text pagos-sql reads: UTF-16 or UTF-32, by its BOM,
// or UTF-16 without one (its first letters, ASCII in any script, each beside a NUL). Empty
// otherwise. Four bytes, or the whole script when shorter, are enough.
QString codificacionAjena(QByteArrayView inicio) {
    if (QString marca = platform::texto::MarcaAjena(inicio); !marca.isEmpty()) return marca;
    const qsizetype n = std::min<qsizetype>(inicio.size(), 4) & ~qsizetype(1);
    bool le = n > 0, be = n > 0;
    for (qsizetype i = 0; i < n; i += 2) {
        le = le && inicio[i] != '\0' && inicio[i + 1] == '\0';
        be = be && inicio[i] == '\0' && inicio[i + 1] != '\0';
    }
    if (le || be) return QStringLiteral("está en UTF-16 (lleva un byte nulo junto a cada letra)");
    return {};
}

// How a script that cannot run is told: by its name, or as standard input.
QString noSeEjecuta(const QString& nombre, const QString& porque, const QString& remedio) {
    return (nombre.isEmpty() ? QStringLiteral("No se ejecuta el script de la entrada estándar: ")
                             : QStringLiteral("No se ejecuta el script %1: ").arg(nombre)) +
           porque + QStringLiteral(". ") + remedio;
}

// A script's encoding judged line by line as its bytes come, the lines cut as the program's text
// files are (CR LF, LF, CR alone): the first line past ASCII settles it (UTF-8 when that line is
// valid UTF-8, the code page otherwise; a UTF-8 BOM settles UTF-8 before any), and a later line in
// the other is refused by its number.
class JuezCodificacion {
public:
    explicit JuezCodificacion(bool marcaUtf8) {
        if (marcaUtf8) m_codificacion = Codificacion::Utf8;
    }
    // False once a line was refused.
    bool agrega(const char* p, qsizetype n) {
        for (qsizetype i = 0; i < n && m_rechazo.isEmpty(); ++i)
            byte(uchar(p[i]));
        return m_rechazo.isEmpty();
    }
    // The script's end: a last line without its end is judged too.
    bool termina() {
        if (m_rechazo.isEmpty() && m_enLinea) terminaLinea();
        return m_rechazo.isEmpty();
    }
    Codificacion codificacion() const { return m_codificacion; }
    // Spanish, no file name; empty while no line was refused.
    const QString& rechazo() const { return m_rechazo; }

private:
    void byte(uchar c) {
        const bool trasCr = std::exchange(m_trasCr, c == '\r');
        if (c == '\n' && trasCr) return;
        if (c == '\r' || c == '\n') {
            terminaLinea();
            return;
        }
        m_enLinea = true;
        if (!m_valida) return;
        if (m_faltan > 0) {
            if (c < m_desde || c > m_hasta) {
                m_valida = false;
                return;
            }
            --m_faltan;
            m_desde = 0x80;
            m_hasta = 0xBF;
            return;
        }
        if (c < 0x80) return;
        m_fueraDeAscii = true;
        // The sequences UTF-8 allows: no overlong form, no surrogate, nothing past U+10FFFF.
        m_desde = 0x80;
        m_hasta = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            m_faltan = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            m_faltan = 2;
            if (c == 0xE0) m_desde = 0xA0;
            if (c == 0xED) m_hasta = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            m_faltan = 3;
            if (c == 0xF0) m_desde = 0x90;
            if (c == 0xF4) m_hasta = 0x8F;
        } else {
            m_valida = false;
        }
    }
    void terminaLinea() {
        const bool valida = m_valida && m_faltan == 0;
        if (m_fueraDeAscii || !valida) {
            if (m_codificacion == Codificacion::Desconocida) {
                m_codificacion = valida ? Codificacion::Utf8 : Codificacion::Cp1252;
                m_primera = m_linea;
            } else if ((m_codificacion == Codificacion::Utf8) != valida) {
                m_rechazo = m_codificacion == Codificacion::Cp1252
                                ? QStringLiteral("la línea %1 está en UTF-8, y la línea %2, la primera con letras "
                                                 "fuera de ASCII, en Windows-1252")
                                      .arg(m_linea)
                                      .arg(m_primera)
                            : m_primera == 0 ? QStringLiteral("la línea %1 no es texto UTF-8, como dice la marca "
                                                              "UTF-8 (BOM) con que empieza")
                                                   .arg(m_linea)
                                             : QStringLiteral("la línea %1 no es texto UTF-8 como la línea %2, la "
                                                              "primera con letras fuera de ASCII")
                                                   .arg(m_linea)
                                                   .arg(m_primera);
            }
        }
        ++m_linea;
        m_enLinea = m_fueraDeAscii = false;
        m_valida = true;
        m_faltan = 0;
    }

    Codificacion m_codificacion = Codificacion::Desconocida;
    int m_linea = 1, m_primera = 0;
    bool m_trasCr = false, m_enLinea = false, m_fueraDeAscii = false, m_valida = true;
    int m_faltan = 0;
    uchar m_desde = 0x80, m_hasta = 0xBF;
    QString m_rechazo;
};

// A script file is judged whole before any batch runs, then read again from its start: a file
// whose lines are not all in one encoding runs nothing. A pipe cannot be read twice: it is judged
// by its batches as they come, as standard input is. 0 when the script may run, else the status,
// the reason on the error output.
int juzgaArchivo(int fd, const QString& ruta, Codificacion* codificacion) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    const auto noSePuedeLeer = [&] {
        QTextStream(stderr) << QStringLiteral("No se puede leer el script %1: %2.")
                                   .arg(ruta, platform::files::textoErrorArchivo(errno))
                            << '\n';
        return 2;
    };
    QByteArray cabeza;
    std::optional<JuezCodificacion> juez;
    // The first bytes say what the file is before its lines are judged.
    const auto empieza = [&]() -> bool {
        if (const QString ajena = codificacionAjena(cabeza); !ajena.isEmpty()) {
            QTextStream(stderr) << noSeEjecuta(ruta, ajena, QStringLiteral("Guárdelo en UTF-8 o en Windows-1252."))
                                << '\n';
            return false;
        }
        const bool marca = cabeza.startsWith(kMarcaUtf8);
        juez.emplace(marca);
        juez->agrega(cabeza.constData() + (marca ? kMarcaUtf8.size() : 0),
                     cabeza.size() - (marca ? kMarcaUtf8.size() : 0));
        return true;
    };
    char trozo[1 << 16];
    for (;;) {
        if (senal()) return 128 + senal();
        const ssize_t n = ::read(fd, trozo, sizeof trozo);
        if (n < 0) {
            if (errno == EINTR) continue;
            return noSePuedeLeer();
        }
        if (n == 0) break;
        if (!juez) {
            cabeza.append(trozo, n);
            if (cabeza.size() < 4) continue;
            if (!empieza()) return 2;
        } else if (!juez->agrega(trozo, n)) {
            break;
        }
    }
    if (!juez && !empieza()) return 2;
    if (!juez->termina()) {
        QTextStream(stderr) << noSeEjecuta(ruta, juez->rechazo() + QStringLiteral(": no se ejecutó ningún lote"),
                                           QStringLiteral("Guárdelo entero en UTF-8 o entero en Windows-1252."))
                            << '\n';
        return 2;
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) return noSePuedeLeer();
    *codificacion = juez->codificacion();
    return 0;
}

// The script, batch by batch: a file is never held whole, standard input and pipes as they come.
// Lines end as in the program's text files (CR LF, LF, CR alone), so every message names the line
// an editor shows. A script file's encoding was settled before (juzgaArchivo); for standard input
// and pipes it is settled by the first batch that holds a byte past ASCII (the batches before read
// alike in both): UTF-8 when that batch is, the code page otherwise; a later batch that is not
// UTF-8 in a UTF-8 script is refused naming its line, never stored with replacement characters. A
// UTF-8 BOM settles UTF-8 from the start.
class LectorLotes {
public:
    LectorLotes(int fd, Codificacion codificacion) : m_fd(fd), m_codificacion(codificacion) {}
    struct Lote {
        QString texto;
        bool excedido = false; // a statement over the limit: skipped up to its GO, nothing of it kept
        int linea = 0;         // where that statement begins (for a NUL byte, the byte's line)
        int lineaLote = 0;     // where the batch's first statement begins
        bool tras = false;     // passed by blanks and comments after that statement, of `largo` bytes
        qsizetype largo = 0;
        bool nulo = false;     // refused for a NUL byte, not for its size
        QString rechazo;       // refused for its text (a line that is not UTF-8), said so
        QString ajena;         // the script is UTF-16 or UTF-32: nothing of it runs
    };
    // Reads the script's first bytes: UTF-16 or UTF-32 is told by ajena(); a UTF-8 BOM is dropped
    // and settles UTF-8. False when a signal came.
    bool empieza() {
        while (!m_marcaVista) {
            if (m_buf.size() < 4 && !m_fin) {
                if (!lee()) return false;
                continue;
            }
            m_marcaVista = true;
            m_ajena = codificacionAjena(m_buf);
            if (m_buf.startsWith(kMarcaUtf8)) {
                m_buf.remove(0, kMarcaUtf8.size());
                if (m_codificacion == Codificacion::Desconocida) m_codificacion = Codificacion::Utf8;
            }
        }
        return true;
    }
    const QString& ajena() const { return m_ajena; }
    // The next batch; nothing at the end of the script or once a signal came.
    std::optional<Lote> siguiente() {
        QByteArray lote;
        bool excedido = false;
        int lineaExcedida = 0, loteExcedido = 0;
        bool tras = false, nulo = false;
        qsizetype largo = 0;
        m_medidor.reinicia();
        int primeraLinea = m_lineasTomadas + 1; // the script line where `lote` begins
        if (!empieza()) return std::nullopt;
        if (!m_ajena.isEmpty()) {
            Lote ajeno;
            ajeno.ajena = m_ajena;
            return ajeno;
        }
        for (;;) {
            const qsizetype fin = finDeLinea(m_pos);
            const qsizetype hasta = fin < 0 ? m_buf.size() : fin;
            // Every byte measured once, as it comes: a long statement is known before its line ends.
            if (m_medido < hasta) {
                const char* p = m_buf.constData() + m_medido;
                const qsizetype n = hasta - m_medido;
                const qsizetype medidos = excedido ? 0 : m_medidor.agrega(p, n);
                if (!excedido && (medidos < n || m_medidor.excedido())) {
                    excedido = true;
                    nulo = m_medidor.nulo();
                    lineaExcedida = nulo ? m_medidor.lineaNulo() : m_medidor.lineaSentencia();
                    loteExcedido = m_medidor.lineaLote() > 0 ? m_medidor.lineaLote() : lineaExcedida;
                    tras = m_medidor.excedidoTras();
                    largo = m_medidor.largoSentencia();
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
                    if (!m_saltaLinea) ++m_lineasTomadas;
                    m_saltaLinea = m_saltaSinContar = true;
                }
                if (!lee()) return std::nullopt;
                continue;
            }
            const QByteArray linea = m_buf.mid(m_pos, hasta - m_pos);
            m_pos = hasta;
            if (!std::exchange(m_saltaSinContar, false)) ++m_lineasTomadas;
            if (m_pos > (1 << 20)) {
                m_buf.remove(0, m_pos);
                m_medido -= m_pos;
                m_pos = 0;
            }
            const bool saltada = std::exchange(m_saltaLinea, false);
            if (!saltada && linea.trimmed().compare("GO", Qt::CaseInsensitive) == 0) {
                if (excedido) return Lote{QString(), true, lineaExcedida, loteExcedido, tras, largo, nulo, QString(), QString()};
                if (!lote.trimmed().isEmpty()) return texto(lote, primeraLinea);
                lote.clear();
                m_medidor.reinicia();
                primeraLinea = m_lineasTomadas + 1;
                continue;
            }
            if (!excedido) lote += linea;
            if (fin < 0) {
                if (excedido) return Lote{QString(), true, lineaExcedida, loteExcedido, tras, largo, nulo, QString(), QString()};
                if (lote.trimmed().isEmpty()) return std::nullopt;
                return texto(std::exchange(lote, {}), primeraLinea);
            }
        }
    }

private:
    // One past the end of the line that begins at `desde` (CR LF, LF or CR alone); -1 while not
    // known: no end yet, or a CR last in what was read, which an LF may follow.
    qsizetype finDeLinea(qsizetype desde) const {
        const char* p = m_buf.constData();
        const qsizetype n = m_buf.size();
        for (qsizetype i = desde; i < n; ++i) {
            if (p[i] == '\n') return i + 1;
            if (p[i] == '\r') {
                if (i + 1 < n) return p[i + 1] == '\n' ? i + 2 : i + 1;
                return m_fin ? i + 1 : -1;
            }
        }
        return -1;
    }

    // The batch's text in the script's encoding, the first batch past ASCII settling it.
    Lote texto(QByteArray lote, int primeraLinea) {
        const int lineaLote = m_medidor.lineaLote();
        // The engines end a "--" comment at an LF only: one that a lone CR ends gets an LF there, so
        // the statement on the next line is not taken into the comment.
        for (const qsizetype i : m_medidor.crsDeComentario())
            if (i < lote.size() && lote.at(i) == '\r' && (i + 1 == lote.size() || lote.at(i + 1) != '\n'))
                lote[i] = '\n';
        if (m_codificacion == Codificacion::Cp1252) return Lote{platform::fromCp1252(lote), false, 0, lineaLote, false, 0, false, QString(), QString()};
        if (std::all_of(lote.cbegin(), lote.cend(), [](char c) { return uchar(c) < 0x80; }))
            return Lote{QString::fromLatin1(lote), false, 0, lineaLote, false, 0, false, QString(), QString()};
        QString utf8;
        int linea = primeraLinea;
        for (const platform::texto::LineaCruda& l : platform::texto::LineasCrudas(lote)) {
            const std::optional<QString> trozo =
                comoUtf8(QByteArrayView(l.bytes.data(), l.bytes.size() + l.fin.size()));
            if (!trozo) {
                if (m_codificacion == Codificacion::Desconocida) {
                    m_codificacion = Codificacion::Cp1252;
                    return Lote{platform::fromCp1252(lote), false, 0, lineaLote, false, 0, false, QString(), QString()};
                }
                Lote rechazado{QString(), true, linea, lineaLote > 0 ? lineaLote : linea, false, 0, false, QString(), QString()};
                rechazado.rechazo = QStringLiteral("La línea %1 no es texto UTF-8 como las anteriores del script: su "
                                                   "lote no se ejecutó. Guarde el script entero en UTF-8 o entero en "
                                                   "Windows-1252.")
                                        .arg(linea);
                return rechazado;
            }
            utf8 += *trozo;
            ++linea;
        }
        m_codificacion = Codificacion::Utf8;
        return Lote{utf8, false, 0, lineaLote, false, 0, false, QString(), QString()};
    }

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
    bool m_saltaSinContar = false; // the rest of a long line dropped already counted as its line
    bool m_marcaVista = false;
    QString m_ajena;
    int m_lineasTomadas = 0;
    Codificacion m_codificacion = Codificacion::Desconocida;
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

// Standard input is read as a script file is: a pipe, a terminal or a plain file; a folder or a
// device (the zero device never ends) is refused. A socket is a pipe's kin.
bool entradaLegible(QString* motivo) {
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0) {
        *motivo = QStringLiteral("No se puede leer el script de la entrada estándar: %1.")
                      .arg(platform::files::textoErrorArchivo(errno));
        return false;
    }
    if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || ::isatty(STDIN_FILENO)) return true;
    *motivo = QStringLiteral("No se puede leer el script de la entrada estándar: no es un archivo común, una "
                             "tubería ni una terminal: %1.")
                  .arg(platform::files::tipoDeArchivo(st.st_mode));
    return false;
}

// The batches that committed, by the connection's count of commits: a loss the engine tells by those
// numbers is said by the batches' lines.
struct Confirmado {
    long long desde = 0, hasta = 0;
    int linea = 0;
};
QString lotesPerdidos(const std::vector<Confirmado>& confirmados, long long primera, long long ultima) {
    QStringList lineas;
    for (const Confirmado& c : confirmados)
        if (c.hasta >= primera && c.desde <= ultima) lineas << QString::number(c.linea);
    if (lineas.isEmpty()) return {};
    return lineas.size() == 1 ? QStringLiteral("Se perdió el lote de la línea %1.").arg(lineas.front())
                              : QStringLiteral("Se perdieron los lotes de las líneas %1.").arg(lineas.join(QStringLiteral(", ")));
}

// The engine's number for a statement it cannot take.
constexpr long kNativoSintaxis = 102;
// The engine's number for a full disk (or a file-size limit).
constexpr long kNativoDiscoLleno = 1105;
// The status when every batch ran but what they committed is not in the .db itself at the end.
constexpr int kSinPlegar = 3;

// After a full disk (of the database or of the output): the rest of the script is read, not run,
// and counted (not from a terminal, which would wait for a clerk who typed nothing more).
QString lotesSinEjecutar(LectorLotes& lector, int fd, const QString& porque) {
    const QString inicio = QStringLiteral("El script se detuvo porque ") + porque;
    if (::isatty(fd)) return inicio + QStringLiteral(": no se ejecuta ningún lote más.");
    int quedan = 0;
    while (!senal() && lector.siguiente())
        ++quedan;
    if (quedan == 0) return inicio + QStringLiteral("; no quedaban lotes por ejecutar.");
    if (quedan == 1) return inicio + QStringLiteral(": 1 lote siguiente no se ejecutó.");
    return inicio + QStringLiteral(": %1 lotes siguientes no se ejecutaron.").arg(quedan);
}

// The engine's own English text of an error the tool tells in Spanish is in BXERR.LOG already: on
// the error output it would come before the Spanish line.
QtMessageHandler gMensajesPrevios = nullptr;
void mensajesQt(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
    if (tipo == QtWarningMsg && texto.startsWith(QLatin1String("SQLite "))) return;
    if (gMensajesPrevios) gMensajesPrevios(tipo, contexto, texto);
}

constexpr char kUso[] =
    "uso: pagos-sql (--db <archivo sqlite> | --connection-file <archivo>) [script.sql | -]\n"
    "     o PAGOS_SQL_CONNECTION=<texto de conexión> pagos-sql [script.sql | -]\n"
    "     --db: un nombre solo se busca en la carpeta de datos; con carpeta (./x.db) o ruta\n"
    "     completa, desde la carpeta actual.\n";

// A wrong command line: the usage on the error output, status 2.
int usage() {
    std::fputs(kUso, stderr);
    return 2;
}

int ejecuta(int argc, char** argv);

} // namespace

int main(int argc, char** argv) {
    // What the library throws past a batch is told in Spanish, never left to end the process with an
    // abort; the database closes as the stack unwinds.
    return platform::salida::Ejecuta(QStringLiteral("pagos-sql"), "el script se detuvo por un error",
                                     [&] { return ejecuta(argc, argv); });
}

namespace {

int ejecuta(int argc, char** argv) {
    // What the program writes (databases with password hashes, the connection list, logs) is the
    // user's alone.
    ::umask(077);
    // A closed standard descriptor would be taken by the next file opened (the signal pipe, a
    // database): each is held on the null device, and a closed input is refused as the script.
    const platform::salida::Cerrados cerrados = platform::salida::SostieneCerrados();
    const bool entradaCerrada = cerrados.entrada;
    // Results that reach nowhere are no success: nothing runs, and the status says so.
    if (cerrados.salida) {
        QTextStream(stderr) << QStringLiteral("pagos-sql: la salida estándar está cerrada: no se ejecuta nada, sus "
                                              "resultados no llegarían a ninguna parte. Dé una salida (por ejemplo "
                                              "> resultado.txt, o > /dev/null para no verlos).")
                            << '\n';
        return 1;
    }
    // A connection text may hold a password: no core file, and out of the environment block.
    platform::secretos::SinVolcadoDeMemoria();
    const std::optional<QByteArray> conexionEntorno = platform::secretos::TomaVariable("PAGOS_SQL_CONNECTION");
    platform::InstalaSenalesFin(/*conTuberia=*/true, /*reinicia=*/false);
    QCoreApplication app(argc, argv);
    gMensajesPrevios = qInstallMessageHandler(mensajesQt);
    QStringList args = app.arguments().mid(1);
    const bool ayuda = args.contains(QLatin1String("-h")) || args.contains(QLatin1String("--help"));
    // Without HOME the data folder would be made at the root of the file system: refused as the
    // program refuses it, before anything is looked at.
    if (const QString falta = platform::paths::missingDataFolder(); !falta.isEmpty() && !ayuda) {
        QTextStream(stderr) << falta << '\n';
        return 1;
    }
    QString connection = conexionEntorno ? QString::fromLocal8Bit(*conexionEntorno) : QString();
    QString script;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--db") && i + 1 < args.size()) {
            // A script waits on a busy file as long as a connection does by default, longer than
            // a station: its batches run beside the stations' saves.
            connection = db::sqliteConnectionText(localFile(args[++i]), kEsperaOcupada);
        } else if (a == QLatin1String("--connection-file") && i + 1 < args.size()) {
            // A connection text is small: a device, a pipe or a large file is refused unread.
            QString motivo;
            const auto texto = platform::files::leeArchivoLimitado(args[++i], platform::kLimiteArchivoTexto, &motivo);
            if (!texto) {
                QTextStream(stderr) << motivo << '\n';
                return 2;
            }
            connection = textoDeArchivo(*texto).trimmed();
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            // Asked for, the usage is the answer.
            std::fputs(kUso, stdout);
            return platform::salida::Termina(0);
        } else if (a.size() > 1 && a.startsWith(QLatin1Char('-'))) {
            // An option this tool does not know is no script's name.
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
    Codificacion codificacion = Codificacion::Desconocida;
    const bool deArchivo = !script.isEmpty() && script != QLatin1String("-");
    if (deArchivo) {
        QString motivo;
        fd = abreScript(script, &motivo);
        if (fd < 0) {
            if (senal()) return 128 + senal();
            QTextStream(stderr) << motivo << '\n';
            return 2;
        }
        // Judged whole before the database is opened: a script refused leaves it as it was.
        if (const int estado = juzgaArchivo(fd, script, &codificacion)) return estado;
    } else if (entradaCerrada) {
        QTextStream(stderr) << QStringLiteral("No se puede leer el script de la entrada estándar: está cerrada; dé "
                                              "el script como archivo o por una tubería.")
                            << '\n';
        return 2;
    } else if (QString motivo; !entradaLegible(&motivo)) {
        QTextStream(stderr) << motivo << '\n';
        return 2;
    }
    // Standard input and pipes are read once the database is open, as they come: a UTF-16 one is
    // told at its first batch, before any runs (a script file was judged above).
    LectorLotes lector(fd, codificacion);
    const auto ajena = [&] {
        QTextStream(stderr) << noSeEjecuta(deArchivo ? script : QString(), lector.ajena(),
                                           QStringLiteral("Guárdelo en UTF-8 o en Windows-1252."))
                            << '\n';
        return 2;
    };

    QTextStream out(stdout);
    db::Connection cnn;
    try {
        cnn.Open(connection);
    } catch (const platform::VbError&) {
        for (const auto& e : cnn.errors())
            out << e.nativeError << '\t' << oneLine(e.description) << '\n';
        out.flush();
        return platform::salida::Termina(1);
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
    std::vector<Confirmado> confirmados;
    while (!senal()) {
        const std::optional<LectorLotes::Lote> batch = lector.siguiente();
        if (!batch) break;
        if (!batch->ajena.isEmpty()) {
            try {
                cnn.Close();
            } catch (const platform::VbError&) {
            }
            return ajena();
        }
        // The tool's own words go to the error output: the results and the engine's errors
        // ("native<TAB>text") keep the standard output.
        const QString delLote = batch->lineaLote > 0
                                    ? QStringLiteral("Lote de la línea %1: ").arg(batch->lineaLote)
                                    : QString();
        // A batch whose text the engine would refuse (a NUL byte, a line that is not the script's
        // encoding) is told as the engine's refusal of a statement is: on the output, native 102.
        if (batch->excedido && (batch->nulo || !batch->rechazo.isEmpty())) {
            out << kNativoSintaxis << '\t' << delLote
                << (batch->nulo ? QStringLiteral("La línea %1 lleva un byte nulo (el carácter 0), que cortaría su "
                                                 "sentencia: su lote no se ejecutó. Quite ese byte; ni una "
                                                 "sentencia ni un texto pueden llevarlo.")
                                      .arg(batch->linea)
                                : batch->rechazo)
                << '\n';
            out.flush();
            failed = true;
            continue;
        }
        if (batch->excedido) {
            out.flush();
            QTextStream(stderr)
                << (batch->tras
                        ? QStringLiteral("La sentencia de la línea %1 (%3 bytes) va seguida de más de %2 KB de "
                                         "espacios o comentarios antes del GO de su lote: el lote no se ejecutó. "
                                         "Ponga GO después de la sentencia o acorte los comentarios.")
                              .arg(batch->linea)
                              .arg(kLimiteSentencia / 1024)
                              .arg(batch->largo)
                        : QStringLiteral("La sentencia de la línea %1 pasa de %2 KB, el límite de pagos-sql para "
                                         "una sentencia: su lote no se ejecutó. Divídala en sentencias menores.")
                              .arg(batch->linea)
                              .arg(kLimiteSentencia / 1024))
                << '\n';
            failed = true;
            continue;
        }
        db::Recordset rs;
        cnn.errors().Clear();
        const long long confirmadasAntes = cnn.confirmacionesLocales();
        try {
            // A lone SELECT's rows are printed as they are read: memory stays flat in the rows.
            if (!cnn.tryExecute(batch->texto, &rs, nullptr, true)) failed = true;
        } catch (const platform::VbError& e) {
            out << 0 << '\t' << delLote << oneLine(e.description()) << '\n';
            failed = true;
            break;
        }
        if (!printResults(rs, out)) failed = true;
        if (const long long ahora = cnn.confirmacionesLocales(); ahora > confirmadasAntes)
            confirmados.push_back({confirmadasAntes + 1, ahora, batch->lineaLote});
        // A damage met in this batch stops only it: the next one reads the file again.
        platform::danos::Olvida();
        bool discoLleno = false;
        for (const auto& e : cnn.errors()) {
            out << e.nativeError << '\t' << delLote << oneLine(e.description) << '\n';
            discoLleno = discoLleno || e.nativeError == kNativoDiscoLleno;
        }
        out.flush();
        // Results that do not reach the output are not run for nothing: the script stops, as on a
        // full disk of the database.
        if (platform::salida::Informa()) {
            failed = true;
            QTextStream(stderr) << lotesSinEjecutar(lector, fd, QStringLiteral("no se pudo escribir su salida"))
                                << '\n';
            break;
        }
        if (cnn.State() != db::adStateOpen) break;
        // Every later batch would meet the same full disk: the script stops, saying what it left.
        if (discoLleno) {
            failed = true;
            QTextStream(stderr) << lotesSinEjecutar(lector, fd, QStringLiteral("el disco está lleno")) << '\n';
            break;
        }
    }
    // Closed before the program ends: the last connection folds its side files into the file.
    try {
        if (cnn.State() != db::adStateClosed) cnn.Close();
    } catch (const platform::VbError&) {
    }
    // What the end left outside the file is told: batches only in the -wal under the file's old
    // name (1, as batches not run), or committed but not folded in (a status of its own).
    // Batches lost (their -wal removed, the file emptied) are named by their lines, and never
    // counted as run (1).
    bool varados = false, sinPlegar = false;
    for (const db::AvisoCierre& aviso : db::TomaAvisosCierre()) {
        QString texto = db::TextoAvisoCierre(aviso, true);
        if (aviso.tipo == db::AvisoCierre::Tipo::Perdido)
            if (const QString lotes = lotesPerdidos(confirmados, aviso.primera, aviso.ultima); !lotes.isEmpty())
                texto += QLatin1Char(' ') + lotes;
        QTextStream(stderr) << texto << '\n';
        (aviso.tipo == db::AvisoCierre::Tipo::SinPlegar ? sinPlegar : varados) = true;
    }
    if (senal()) {
        QTextStream(stderr) << QStringLiteral("pagos-sql: terminado por la señal ") << senal()
                            << "; los lotes mostrados quedaron grabados.\n";
        return 128 + senal();
    }
    return platform::salida::Termina(failed || varados ? 1 : sinPlegar ? kSinPlegar : 0);
}

} // namespace
