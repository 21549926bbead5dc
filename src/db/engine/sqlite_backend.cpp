// The embedded engine: T-SQL batches adapted to SQLite and run through the sqlite3 C API.
#include "db/engine/archivos_propios.h"
#include "db/engine/backend.h"
#include "db/engine/connection.h"
#include "db/engine/plan_parametros.h"
#include "db/engine/procedures.h"
#include "db/engine/sqlite_archivo.h"
#include "db/engine/statement_cache.h"
#include "db/engine/values.h"

#include "platform/archivo_danado.h"
#include "platform/currency.h"
#include "platform/encoding.h"
#include "platform/safe_files.h"

#include "db/tsql/exact.h"
#include "db/tsql/tsql.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <list>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

namespace db::detail {

namespace {

// A statement that may be undone alone (an insert under a check trigger) journals the pages it
// changes. Past 64 KiB SQLite moves that journal to a temporary file for the rest of the
// transaction, and a save of thousands of lines then writes to disk at each insert. Kept in
// memory instead (as temp_store=MEMORY would, without also keeping large sorts there). Set before
// SQLite starts: once a connection is open the call is refused and the default stays.
const int kJournalDeSentencia = [] {
    sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);
    return 0;
}();

// The server's numbers for a full disk, a read-only database and a damaged page.
constexpr long kNativoDiscoLleno = 1105, kNativoSoloLectura = 3906, kNativoDanado = native::ArchivoDanado;

using Node = db::tsql::Node;

bool startsWithDml(const char* sql) {
    while (*sql == ' ' || *sql == '\t' || *sql == '\n' || *sql == '\r' || *sql == '(')
        ++sql;
    return sqlite3_strnicmp(sql, "insert", 6) == 0 || sqlite3_strnicmp(sql, "update", 6) == 0 ||
           sqlite3_strnicmp(sql, "delete", 6) == 0 || sqlite3_strnicmp(sql, "replace", 7) == 0 ||
           sqlite3_strnicmp(sql, "with", 4) == 0;
}

// Errors after which the server runs no more of the batch: conversions, arithmetic and text it
// could not compile. Key, reference, NULL and size errors end only their statement.
bool endsBatch(long native) {
    switch (native) {
    case 102:
    case 105:
    case 113:
    case 125:
    case 191:
    case 205:
    case 217:
    case 235:
    case 241:
    case 242:
    case 245:
    case 248:
    case 8114:
    case 8115:
    case 8134:
        return true;
    default:
        return false;
    }
}

// Statement texts quoted in an error stay short whatever the statement was.
QString cut(const QString& text) {
    constexpr int kMax = 300;
    return text.size() > kMax ? text.left(kMax) + QStringLiteral("...") : text;
}

// The server gives an expression without an alias no name; SQLite names it by its text.
bool unnamedExpression(sqlite3_stmt* st, int c, const QString& name) {
    if (sqlite3_column_origin_name(st, c)) return false;
    if (name.isEmpty()) return true;
    const QChar first = name[0];
    bool plain = first.isLetter() || first == u'_' || first == u'#' || first == u'@';
    for (QChar ch : name)
        plain = plain && (ch.isLetterOrNumber() || ch == u'_' || ch == u'#' || ch == u'$' || ch == u'@');
    if (plain) return name.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
    // SQLite names an expression by its text in the statement: a name found nowhere in the text
    // comes from a view or a subquery. A quoted alias such as AS [Fecha alta] or AS 'Total' stands
    // in the text with its quotes.
    const QString sql = QString::fromUtf8(sqlite3_sql(st));
    if (!sql.contains(name)) return false;
    return !sql.contains(QLatin1Char('"') + name + QLatin1Char('"')) &&
           !sql.contains(QLatin1Char('\'') + name + QLatin1Char('\''));
}

struct Literal {
    enum class Kind { Null, Int, Real, Text } kind = Kind::Null;
    long long i = 0;
    double r = 0;
    QByteArray text;
};

bool identChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           (static_cast<unsigned char>(c) >= 0x80);
}

// INSERT ... VALUES (...) whose values are only literals: its shape with "?" in their place and the
// literals, so one prepared statement (the table's checks compiled in with it) serves every row of
// a batch. False for anything else, which runs as written.
bool parameterize(const QByteArray& sql, QByteArray& shape, std::vector<Literal>& literals) {
    const char* p = sql.constData();
    const int n = int(sql.size());
    int i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\t' || p[i] == '\r' || p[i] == '\n'))
        ++i;
    if (n - i < 6 || sqlite3_strnicmp(p + i, "insert", 6) != 0) return false;
    // find VALUES outside quotes
    int values = -1;
    for (int j = i; j < n && values < 0; ++j) {
        const char c = p[j];
        if (c == '\'' || c == '"' || c == '[' || c == '`') {
            const char close = c == '[' ? ']' : c;
            for (++j; j < n && p[j] != close; ++j) {
            }
            if (j >= n) return false;
        } else if ((c == 'v' || c == 'V') && (j == 0 || !identChar(p[j - 1])) && j + 6 <= n &&
                   sqlite3_strnicmp(p + j, "values", 6) == 0 && (j + 6 == n || !identChar(p[j + 6]))) {
            values = j + 6;
        } else if (c == ';' || c == '-' || c == '/') {
            return false; // more than one statement, or comments
        }
    }
    if (values < 0) return false;
    shape = QByteArray(p, values);
    shape.reserve(n);
    for (int j = values; j < n;) {
        const char c = p[j];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == ')' || c == ',' || c == '-' ||
            c == '+') {
            shape += c;
            ++j;
        } else if (c == '\'') {
            Literal l;
            l.kind = Literal::Kind::Text;
            for (++j;; ++j) {
                if (j >= n) return false;
                if (p[j] == '\'') {
                    if (j + 1 < n && p[j + 1] == '\'') {
                        l.text += '\'';
                        ++j;
                        continue;
                    }
                    ++j;
                    break;
                }
                l.text += p[j];
            }
            shape += '?';
            literals.push_back(std::move(l));
        } else if ((c >= '0' && c <= '9') || c == '.') {
            bool whole = true;
            const int k = numberEnd(p, j, n, whole);
            if (k < n && identChar(p[k])) return false;
            const QByteArray digits(p + j, k - j);
            Literal l;
            bool ok = false;
            if (whole) l.i = digits.toLongLong(&ok);
            if (ok) {
                l.kind = Literal::Kind::Int;
            } else {
                char* stop = nullptr;
                l.r = std::strtod(digits.constData(), &stop);
                if (!stop || *stop) return false;
                l.kind = Literal::Kind::Real;
            }
            shape += '?';
            literals.push_back(std::move(l));
            j = k;
        } else if ((c == 'n' || c == 'N') && j + 4 <= n && sqlite3_strnicmp(p + j, "null", 4) == 0 &&
                   (j + 4 == n || !identChar(p[j + 4]))) {
            shape += "NULL";
            j += 4;
        } else if (c == ';' && j + 1 == n) {
            ++j;
        } else {
            return false;
        }
    }
    // past SQLite's bound on parameters the text runs as written
    return !literals.empty() && literals.size() <= 999;
}

// Currency::toSqlString's text ("-12.5", "3", "0.0001") written into `out` without a QString:
// every amount an updatable recordset writes passes here.
int currencyText(int64_t raw, char* out) {
    const uint64_t a = raw < 0 ? 0 - uint64_t(raw) : uint64_t(raw);
    char digits[24];
    int n = 0;
    uint64_t whole = a / uint64_t(platform::Currency::kScale);
    do {
        digits[n++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    int k = 0;
    if (raw < 0) out[k++] = '-';
    while (n)
        out[k++] = digits[--n];
    int frac = int(a % uint64_t(platform::Currency::kScale));
    if (frac) {
        out[k++] = '.';
        char f[4];
        for (int i = 3; i >= 0; --i, frac /= 10)
            f[i] = char('0' + frac % 10);
        int last = 3;
        while (f[last] == '0')
            --last;
        for (int i = 0; i <= last; ++i)
            out[k++] = f[i];
    }
    return k;
}

QString quoteIdent(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

class SqliteBackend;

// A read statement and what its columns were described as, kept between runs of its text.
struct KeptRead {
    QByteArray text;
    size_t textHash = 0; // qHash(text): the kept reads are looked through at every read
    sqlite3_stmt* st = nullptr;
    std::vector<ColumnInfo> columns;
    std::vector<bool> typed;
    int reprepared = 0;
};

// A lone SELECT's rows, stepped as the recordset moves. Anything else run on the connection
// first fetches the rows left into memory (detach), so the reader sees what it would have seen
// had every row been fetched at the start.
class SqliteStream final : public RowStream {
public:
    SqliteStream(SqliteBackend* owner, sqlite3_stmt* st, std::vector<ColumnInfo> columns,
                 std::vector<bool> typed, QByteArray text)
        : m_owner(owner), m_st(st), m_columns(std::move(columns)), m_typed(std::move(typed)),
          m_text(std::move(text)) {}
    ~SqliteStream() override;
    bool next(std::vector<ProviderError>& errors) override;
    QVariant value(int column) override;
    long long rowsRead() const override { return m_read; }
    bool readNull(int column, bool& null) override;
    bool readInt64(int column, qint64& out) override;
    bool readText(int column, QString& out) override;
    bool readDouble(int column, double& out) override;
    bool readCurrency(int column, platform::Currency& out) override;
    bool readDateTime(int column, QDateTime& out) override;
    bool dateText(int column, sqlite3_value* v, QString& out);
    // Fetches the current row and the rest into memory and lets the statement go.
    void detach();
    template <class T, class Read>
    bool cell(int column, T& out, Read read);

private:
    void finish();
    void release(); // the statement goes back to the connection
    SqliteBackend* m_owner;
    sqlite3_stmt* m_st;
    std::vector<ColumnInfo> m_columns;
    std::vector<bool> m_typed;
    QByteArray m_text;    // the statement's whole text, when it may be kept for the same text again
    long long m_read = 1; // the first row is stepped before the stream is handed over
    // after detach: the rows from the current one on, and where the reader is
    std::vector<QVariant> m_rows;
    size_t m_at = 0;
    std::vector<ProviderError> m_pending; // an error met while detaching, told when reached
};

class SqliteBackend final : public Backend, private GuardiaArchivo {
public:
    ~SqliteBackend() override { close(); }

    bool open(const ConnectionSpec& target, int connectTimeout, std::vector<ProviderError>& errors) override {
        close();
        m_path = target.sqlitePath;
        m_rutaLocal = QFile::encodeName(m_path);
        const bool memory = m_path.isEmpty() || m_path == QLatin1String(":memory:");
        if (!memory && !m_createIfMissing && !QFileInfo::exists(m_path)) {
            errors.push_back(openError(
                QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                    .arg(QFileInfo(m_path).fileName())));
            return false;
        }
        // A -wal another file left under this name is never read into this one.
        if (!memory) {
            const RevisionWalAnterior anterior = RevisaWalAnterior(m_path);
            if (anterior.estado == RevisionWalAnterior::Estado::Retenido ||
                anterior.estado == RevisionWalAnterior::Estado::Cambiado) {
                ProviderError e = openError(QString());
                e.description = anterior.mensaje; // whole: it names the files and the holder
                errors.push_back(std::move(e));
                return false;
            }
        }
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        const QByteArray path = memory ? QByteArray(":memory:") : m_path.toUtf8();
        if (sqlite3_open_v2(path.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
            errors.push_back(openError(QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory")));
            close();
            return false;
        }
        // A file this user may not write is opened read-only by SQLite, which then fails at the
        // first write and leaves side files it cannot remove. Refused before anything reads it.
        if (!memory && sqlite3_db_readonly(m_db, "main") == 1) {
            errors.push_back(make(kNativoSoloLectura, QStringLiteral("25000"), textoSoloLectura(),
                                  adoerr::Unspecified));
            anota(QStringLiteral("attempt to open a read-only file"));
            close();
            return false;
        }
        if (!memory) {
            m_archivo = platform::files::registraBaseAbierta(m_path);
            m_nacido = platform::files::NacimientoDe(m_path);
        }
        // A double-quoted name is a name, as on the server: one that names no column is refused
        // instead of being read as a text constant.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        sqlite3_extended_result_codes(m_db, 1);
        m_esperaMs = (connectTimeout > 0 ? connectTimeout : 5) * 1000;
        sqlite3_busy_timeout(m_db, m_esperaMs);
        char* err = nullptr;
        // Our files and new ones take the write-ahead log; another program's file keeps its own
        // journal mode (switching it would change the file's bytes under that program).
        bool wal = !memory;
        if (wal) {
            sqlite3_stmt* st = nullptr;
            int rc = sqlite3_prepare_v2(m_db,
                                        "SELECT NOT EXISTS (SELECT 1 FROM sqlite_master) OR EXISTS (SELECT 1 "
                                        "FROM sqlite_master WHERE type = 'table' AND name = 'SchemaVersion' "
                                        "COLLATE NOCASE)",
                                        -1, &st, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) wal = sqlite3_column_int(st, 0) != 0;
            sqlite3_finalize(st);
            if (rc != SQLITE_ROW) {
                errors.push_back(mapError(sqlite3_extended_errcode(m_db)));
                close();
                return false;
            }
        }
        // A save of thousands of lines dirties more pages than SQLite's 2 MB default cache holds,
        // which then spills them to the file in the middle of the transaction: 64 MB at most,
        // taken only as pages are read or written.
        const char* setup = wal ? "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA cache_size=-65536;"
                                : "PRAGMA foreign_keys=ON; PRAGMA cache_size=-65536;";
        if (sqlite3_exec(m_db, setup, nullptr, nullptr, &err) != SQLITE_OK) {
            // A full disk is said as at any other write (the engine's text goes to the log).
            const int rc = sqlite3_extended_errcode(m_db);
            errors.push_back(EsDiscoLlenoSqlite(rc, sqlite3_system_errno(m_db)) ? mapError(rc)
                                                                               : openError(QString::fromUtf8(err ? err : "")));
            sqlite3_free(err);
            close();
            return false;
        }
        // Each commit is folded into the file when the call that made it ends (plegaSiHaceFalta):
        // another station that opens the file under another name, after a rename, reads every
        // order from the file itself and never needs this -wal. (The hook takes the place of
        // SQLite's own checkpoint every 1000 pages; it is called only for a file in WAL mode, also
        // another program's one left in it.)
        if (!memory) sqlite3_wal_hook(m_db, &SqliteBackend::alConfirmar, static_cast<GuardiaArchivo*>(this));
        bool registered = true;
        db::tsql::ConnectionHooks hooks;
        hooks.tranCount = [this] { return m_depth; };
        hooks.rowCount = [this] { return m_lastRowCount; };
        hooks.identity = [this] { return static_cast<long long>(sqlite3_last_insert_rowid(m_db)); };
        registered = db::tsql::registerOn(m_db, hooks);
        if (!registered) {
            errors.push_back(
                openError(QStringLiteral("The SQL Server dialect could not be registered on the database.")));
            close();
            return false;
        }
        m_depth = 0;
        if (!memory) registraAbierta(target, connectTimeout);
        return true;
    }

    void setCreateIfMissing(bool v) {
        m_createIfMissing = v;
    }

    void close() override {
        cierra(true);
    }

    // `avisa`: what the end leaves outside the file is noted for the station to tell (not when the
    // connection is only opened again).
    void cierra(bool avisa) {
        if (m_db) detachStreams();
        if (m_db) plegaAlCerrar(avisa);
        for (auto& [shape, st] : m_shapes)
            sqlite3_finalize(st);
        m_shapes.clear();
        for (auto& kept : m_reads)
            sqlite3_finalize(kept.st);
        m_reads.clear();
        m_statements.clear();
        m_writes.clear();
        if (m_db) sqlite3_close_v2(m_db);
        m_db = nullptr;
        m_depth = 0;
        m_plegar = m_cambiado = m_varadas = false;
        m_rcPliegue = SQLITE_OK;
        m_perdida = Perdida::Ninguna;
        m_tamanoVisto = 0;
        const platform::files::IdArchivo id = std::exchange(m_archivo, {});
        platform::files::quitaBaseAbierta(id);
        quitaAbierta(id);
    }


    bool isOpen() const override {
        return m_db != nullptr;
    }

    void executeStreamed(const QString& text, int commandTimeout, BatchResult& out) override {
        m_allowStream = true;
        execute(text, commandTimeout, out);
        m_allowStream = false;
    }

    void execute(const QString& text, int commandTimeout, BatchResult& out) override {
        const bool allowStream = std::exchange(m_allowStream, false);
        detachStreams();
        if (rehusaPorDano(out.errors, text) || rehusaNulo(text, out)) return;
        m_keys.clear(); // a batch may change tables
        // Inside a transaction the file was looked at when it began and is again at its end (a
        // vanished file loses the transaction's writes either way), as for a row write.
        if (!m_db || (sqlite3_get_autocommit(m_db) && !checkAlive(out.errors))) return;
        m_deadline =
            commandTimeout > 0 ? QDateTime::currentMSecsSinceEpoch() + qint64(commandTimeout) * 1000 : 0;
        if (m_deadline) sqlite3_progress_handler(m_db, 1000, &SqliteBackend::progress, this);
        const auto script = db::tsql::translate(text, &schema());
        const int depthBefore = m_depth;
        m_streamCandidate = allowStream && script && script->nodes.size() == 1 &&
                            script->nodes.front().kind == Node::Kind::Sql
                            && script->nodes.front().into.isEmpty() && script->nodes.front().table.isEmpty()
            ;
        m_stream.reset();
        // a lone statement has nothing before it that could have run
        const bool several = script && (script->nodes.size() > 1 ||
                                        (script->nodes.size() == 1 && (script->nodes.front().kind == Node::Kind::If ||
                                                                       script->nodes.front().sql.contains(u';'))));
        m_parsed.clear();
        m_parsedAt = 0;
        if (several && !compiles(script->nodes, out)) {
            // nothing ran
        } else if (script && !runNodes(script->nodes, out) && m_db && depthBefore == 0 && m_depth > 0) {
            // The server rolls back a transaction when an error ends the batch; one the caller
            // began before the batch stays for the caller to end.
            std::vector<ProviderError> ignored;
            m_depth = 0;
            exec("ROLLBACK", ignored);
        }
        m_parsed.clear();
        terminaEjecucion(out);
    }

    // An IF's condition stepped once: 1 true, 0 false, -1 failed (the error collected).
    int stepTruth(sqlite3_stmt* st, BatchResult& out) {
        if (sqlite3_step(st) == SQLITE_ROW) return sqlite3_column_int(st, 0) ? 1 : 0;
        out.errors.push_back(mapError(sqlite3_extended_errcode(m_db)));
        return -1;
    }

    // The end of every run: no deadline left watching, and a stream that began hands itself over
    // only when the run reported no error.
    void terminaEjecucion(BatchResult& out) {
        plegaSiHaceFalta(&out.errors);
        if (m_deadline && m_db) sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        m_deadline = 0;
        m_streamCandidate = false;
        if (m_stream) {
            if (out.errors.empty()) {
                m_streams.push_back(m_stream.get());
                out.stream = std::move(m_stream);
            }
            m_stream.reset();
        }
    }

    void executeBound(const QString& text, const Parametros& values, int commandTimeout, bool streamed,
                      BatchResult& out) override {
        if (rehusaPorDano(out.errors) || rehusaNulo(text, out)) return;
        QByteArray& firma = m_firma; // kept: its room serves the next run
        const PlanParametros* plan = m_db && firmaDeValores(values, firma) ? planDe(text, values, firma) : nullptr;
        if (plan && runPlan(*plan, text, values, commandTimeout, streamed, out)) return;
        Backend::executeBound(text, values, commandTimeout, streamed, out);
    }

    // PAGOS_TSQL_COMPARA_FORMA=1: every run by a plan is checked against its composed text's own
    // translation, and the program stops at the first difference.
    static bool comparaPlanes() {
        static const bool on = qEnvironmentVariableIntValue("PAGOS_TSQL_COMPARA_FORMA") == 1;
        return on;
    }

    // The SQLite statements of a T-SQL text: one plain statement, or an IF's truth statement and
    // the one plain statement it runs; none for anything else.
    std::vector<QByteArray> sqliteDe(const QString& text) {
        const auto script = db::tsql::translateUncached(text, &schema());
        if (!script || script->nodes.size() != 1) return {};
        const Node& n = script->nodes.front();
        // several statements in one node do not lift: they are refused with the plan
        const auto plain = [](const Node& x) {
            return x.kind == Node::Kind::Sql && x.into.isEmpty() && x.table.isEmpty();
        };
        if (plain(n)) return {n.sql.toUtf8()};
        if (n.kind == Node::Kind::If && n.elseBlock.empty() && n.thenBlock.size() == 1 && plain(n.thenBlock.front()))
            return {truthText(n.sql).toUtf8(), n.thenBlock.front().sql.toUtf8()};
        return {};
    }

    // The plan of a text for values of these kinds, learnt at its first run; null when the run
    // composes its text.
    const PlanParametros* planDe(const QString& text, const Parametros& values, const QByteArray& firma) {
        const db::tsql::Schema& s = schema();
        if (s.stamp != m_planesStamp || m_planesCount > 1024) {
            m_planes.clear();
            m_planesCount = 0;
            m_planesStamp = s.stamp;
            m_recientes.fill({});
        }
        // The routines run the same text objects over and over: one held here shares its buffer
        // with every copy of it, and no other text can take that buffer while it is held.
        PlanReciente& reciente = m_recientes[(quintptr(text.constData()) >> 4) % m_recientes.size()];
        if (reciente.plan && reciente.text.constData() == text.constData() && reciente.text.size() == text.size() &&
            reciente.firma == firma)
            return reciente.plan->usable ? reciente.plan.get() : nullptr;
        auto& porFirma = m_planes[text];
        auto it = porFirma.find(firma);
        if (it == porFirma.end()) {
            if (marcasDeParametros(text).size() != values.size()) return nullptr; // composing tells why
            auto plan = std::make_shared<PlanParametros>(
                aprendePlan(text, values, [&](const QString& t) { return sqliteDe(t); }));
            if (plan->usable && (!m_statements.get(m_db, plan->sentencia.shape) ||
                                 (plan->condicional && !m_statements.get(m_db, plan->verdad.shape))))
                plan->usable = false;
            it = porFirma.insert(firma, std::move(plan));
            ++m_planesCount;
        }
        reciente = {text, firma, *it};
        return (*it)->usable ? it->get() : nullptr;
    }

    // One run by its plan, as execute() runs a lone statement. False when its statement could not
    // be had: nothing ran.
    bool runPlan(const PlanParametros& plan, const QString& text, const Parametros& values, int commandTimeout,
                 bool streamed, BatchResult& out) {
        if (comparaPlanes()) {
            QString why;
            const std::vector<QByteArray> own = sqliteDe(componeSentencia(text, values));
            const bool same = own.size() == (plan.condicional ? 2u : 1u) &&
                              (!plan.condicional || planCoincide(plan.verdad, values, own.front(), &why)) &&
                              planCoincide(plan.sentencia, values, own.back(), &why);
            if (!same)
                qFatal("sqlite: the statement run by its plan differs from its text's own translation\n"
                       "text: %s\n%s",
                       qPrintable(componeSentencia(text, values)), qPrintable(why));
        }
        detachStreams();
        m_keys.clear();
        if (!m_db || (sqlite3_get_autocommit(m_db) && !checkAlive(out.errors))) return true;
        m_deadline =
            commandTimeout > 0 ? QDateTime::currentMSecsSinceEpoch() + qint64(commandTimeout) * 1000 : 0;
        if (m_deadline) sqlite3_progress_handler(m_db, 1000, &SqliteBackend::progress, this);
        m_streamCandidate = streamed && !plan.condicional;
        m_stream.reset();
        bool ran = true;
        const int truth = plan.condicional ? truthOf(plan.verdad, values, out) : 1;
        if (truth == -2)
            ran = false;
        else if (truth == 1)
            ran = runBound(plan.sentencia, values, out);
        terminaEjecucion(out);
        return ran;
    }

    // evaluate() of an IF's condition by its plan: 1 true, 0 false, -1 failed (collected), -2 its
    // statement could not be had (nothing ran).
    int truthOf(const PlanParametros::Parte& plan, const Parametros& values, BatchResult& out) {
        StatementCache::Entry* entry = m_statements.get(m_db, plan.shape);
        if (!entry) return -2;
        sqlite3_stmt* st = entry->st;
        enlazaValores(st, plan, values, m_bindBuffers, false);
        const int truth = stepTruth(st, out);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return truth;
    }

    // runLifted with the run's values bound as the plan says.
    bool runBound(const PlanParametros::Parte& plan, const Parametros& values, BatchResult& out) {
        return runKept(plan.shape, out, [&](sqlite3_stmt* st, bool streamed) {
            enlazaValores(st, plan, values, m_bindBuffers, streamed);
        });
    }

    // Before anything else runs: every stream still stepping fetches its rows.
    void detachStreams() {
        while (!m_streams.empty())
            m_streams.back()->detach(); // removes itself
    }

    void forget(SqliteStream* stream, long long rows) {
        m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), stream), m_streams.end());
        m_lastRowCount = rows;
    }

    ProviderError errorOf(int rc) const {
        return mapError(rc);
    }

    int esperaOcupado(int ms) override {
        const int antes = m_esperaMs;
        m_esperaMs = ms;
        if (m_db) sqlite3_busy_timeout(m_db, ms);
        return antes;
    }

    bool beginTrans(std::vector<ProviderError>& errors) override {
        detachStreams();
        if (rehusaPorDano(errors)) return false;
        if (!checkAlive(errors)) return false;
        if (m_depth == 0 && !aseguraArchivos(errors)) return false;
        // IMMEDIATE: the write lock is taken at the start, so numbers read inside the transaction
        // stay this connection's until it ends (another station waits, then gets 1222).
        if (m_depth == 0 && !exec("BEGIN IMMEDIATE", errors)) return false;
        ++m_depth;
        return true;
    }

    bool commitTrans(std::vector<ProviderError>& errors) override {
        detachStreams();
        if (rehusaPorDano(errors)) return false;
        if (!checkAlive(errors)) {
            // The file's name leads elsewhere now: the transaction goes, nothing of it committed.
            if (m_db && !sqlite3_get_autocommit(m_db)) {
                std::vector<ProviderError> ignorados;
                exec("ROLLBACK", ignorados);
            }
            m_depth = 0;
            return false;
        }
        syncDepth();
        if (m_depth == 0) {
            errors.push_back(make(
                native::CommitWithoutBegin, QStringLiteral("25000"),
                QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.")));
            return false;
        }
        if (m_depth == 1) {
            const bool ok = confirmaEnArchivosPropios(errors);
            if (ok) plegaSiHaceFalta(&errors);
            return ok;
        }
        --m_depth;
        return true;
    }

    bool rollbackTrans(std::vector<ProviderError>& errors) override {
        detachStreams();
        // A rollback writes nothing into the file: it goes on whatever its name leads to now.
        if (!m_db) return false;
        syncDepth();
        if (m_depth == 0) {
            errors.push_back(make(
                native::RollbackWithoutBegin, QStringLiteral("25000"),
                QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.")));
            return false;
        }
        m_depth = 0;
        return exec("ROLLBACK", errors);
    }

    int tranCount() const override {
        return m_depth;
    }

    QStringList primaryKey(const QString& table) override {
        QStringList keys;
        if (!m_db) return keys;
        const QString name = table.toLower();
        if (const auto it = m_keys.constFind(name); it != m_keys.cend()) return *it;
        sqlite3_stmt* st = nullptr;
        const QByteArray sql =
            ("SELECT name FROM pragma_table_info(" + db::sqlLiteral(table) + ") WHERE pk > 0 ORDER BY pk")
                .toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                keys << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        m_keys.insert(name, keys);
        return keys;
    }

    bool writeRow(const RowWrite& row, BatchResult& out, QVariant* newId) override {
        detachStreams();
        if (!m_db || rehusaPorDano(out.errors)) return false;
        // Inside a transaction the file was looked at when it began and is again at its end (a
        // vanished file loses the transaction's writes either way); a loop of AddNew/Update
        // pays no look at the file per row.
        if (sqlite3_get_autocommit(m_db) && !checkAlive(out.errors)) return false;
        sqlite3_stmt* st = writeStatement(row, out);
        if (!st) return false;
        int idx = 1;
        size_t texts = 0; // scratch buffers used by this row
        // one buffer per value, made before any is bound (a short text lives inside its buffer)
        if (m_textScratch.size() < row.values.size()) m_textScratch.resize(row.values.size());
        for (size_t k = 0; k < row.values.size(); ++k) {
            const QVariant& v = *row.values[k];
            // An amount bound for a decimal or money column as its nearest double: the column's
            // numeric affinity makes the same number of its text, without parsing it. Past 15
            // digits the text keeps every digit for the checks to read.
            if (v.metaType() == QMetaType::fromType<platform::Currency>() && k < row.types.size() &&
                isMoneyType(row.types[k])) {
                const int64_t raw = static_cast<const platform::Currency*>(v.constData())->raw();
                if (raw > -1000000000000000LL && raw < 1000000000000000LL) {
                    if (raw % platform::Currency::kScale == 0)
                        sqlite3_bind_int64(st, idx++, raw / platform::Currency::kScale);
                    else
                        sqlite3_bind_double(st, idx++, double(raw) / double(platform::Currency::kScale));
                    continue;
                }
            }
            // Text goes in as UTF-8 from a buffer kept until the step, terminated so that SQLite
            // neither copies it nor copies it again when the checks read it.
            if (v.typeId() == QMetaType::QString) {
                const QString& text = *static_cast<const QString*>(v.constData());
                // a number past a double given as text for an amount column: the column's affinity
                // would make a REAL of it, its digits go in as the wide form (db/tsql/exact.h)
                if (text.size() > 15 && k < row.types.size() && isMoneyType(row.types[k]))
                    if (const auto d = db::tsql::Decimal::fromText(text); d && d->wide()) {
                        const QByteArray b = db::tsql::wideBytes(*d);
                        sqlite3_bind_blob(st, idx++, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                        continue;
                    }
                if (!text.isNull()) {
                    std::string& buf = m_textScratch[texts++];
                    const int n = utf8Into(text, buf);
                    sqlite3_bind_text(st, idx++, buf.c_str(), n, SQLITE_STATIC);
                    continue;
                }
            }
            bind(st, idx++, v);
        }
        for (const auto& v : row.keyValues) {
            if (v.isNull()) continue;
            bind(st, idx++, v);
            if (keyForm(v) == kKeyWide) { // the same number as an amount column stores it
                const QByteArray b = db::tsql::wideBytes(*db::tsql::Decimal::fromText(v.toString()));
                sqlite3_bind_blob(st, idx++, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            }
        }
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) out.errors.push_back(mapError(sqlite3_extended_errcode(m_db)));
        sqlite3_reset(st); // the next row of this shape binds every parameter again
        // no statement keeps a pointer into the scratch buffers
        if (texts) sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE) return false;
        out.rowsAffected += sqlite3_changes(m_db);
        if (newId && row.keyColumns.isEmpty())
            *newId = static_cast<qlonglong>(sqlite3_last_insert_rowid(m_db));
        plegaSiHaceFalta();
        return true;
    }

    // `text` as UTF-8 in `buf`; the length to bind: -1 (NUL-terminated) unless the text holds a
    // NUL of its own.
    static int utf8Into(const QString& text, std::string& buf) {
        const size_t n = size_t(text.size());
        const char16_t* u = reinterpret_cast<const char16_t*>(text.constData());
        buf.resize(n);
        char* out = buf.data();
        // ASCII, the usual case, byte for byte, four characters at a time
        constexpr uint64_t kHigh = 0xFF80FF80FF80FF80ULL, kOne = 0x0001000100010001ULL,
                           kTop = 0x8000800080008000ULL;
        bool nul = false, ascii = true;
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            uint64_t x;
            std::memcpy(&x, u + i, sizeof x);
            if (x & kHigh) {
                ascii = false;
                break;
            }
            nul |= ((x - kOne) & ~x & kTop) != 0; // one of the four is 0
            out[i] = char(x);
            out[i + 1] = char(x >> 16);
            out[i + 2] = char(x >> 32);
            out[i + 3] = char(x >> 48);
        }
        for (; ascii && i < n; ++i) {
            ascii = u[i] < 0x80;
            nul |= u[i] == 0;
            out[i] = char(u[i]);
        }
        if (!ascii) { // beyond ASCII: Qt's own conversion, as everywhere else
            const QByteArray t = text.toUtf8();
            buf.assign(t.constData(), size_t(t.size()));
            nul = std::memchr(t.constData(), 0, size_t(t.size())) != nullptr;
        }
        return nul ? int(buf.size()) : -1;
    }

    // How a key value finds its row: by =, IS NULL, or, for a number past a double read as its
    // digits (an amount column stores it as the wide form, a text column as text), by either form.
    static constexpr char kKeyPlain = 0, kKeyNull = 1, kKeyWide = 2;
    static char keyForm(const QVariant& v) {
        if (v.isNull()) return kKeyNull;
        if (v.typeId() == QMetaType::QString) {
            const QString& t = *static_cast<const QString*>(v.constData());
            if (t.size() > 15)
                if (const auto d = db::tsql::Decimal::fromText(t); d && d->wide()) return kKeyWide;
        }
        return kKeyPlain;
    }

    // The prepared statement of a row write: a loop of AddNew/Update writes the same columns each
    // time, so the last shapes are kept (a printout fills several tables in turn, each row with
    // its own columns) and the text is built only for a new one.
    sqlite3_stmt* writeStatement(const RowWrite& row, BatchResult& out) {
        // A recordset hands the same lists row after row: equal when they share their data. Equal
        // lists not shared yet are taken over, so that the next row compares at a glance.
        const auto same = [](auto& kept, const auto& given) {
            if (kept.isSharedWith(given)) return true;
            if (kept != given) return false;
            kept = given;
            return true;
        };
        for (auto it = m_writes.begin(); it != m_writes.end(); ++it) {
            bool sameKeys = it->keyNull.size() == row.keyValues.size();
            for (size_t i = 0; sameKeys && i < row.keyValues.size(); ++i)
                sameKeys = it->keyNull[i] == keyForm(row.keyValues[i]);
            if (sameKeys && same(it->table, row.table) && same(it->columns, row.columns) &&
                same(it->keyColumns, row.keyColumns)) {
                if (it != m_writes.begin()) std::rotate(m_writes.begin(), it, std::next(it));
                return m_writes.front().st;
            }
        }
        std::vector<char> keyNull;
        keyNull.reserve(row.keyValues.size());
        for (const auto& v : row.keyValues)
            keyNull.push_back(keyForm(v));
        QString sql;
        if (row.keyColumns.isEmpty()) {
            QStringList cols, marks;
            for (const auto& c : row.columns) {
                cols << quoteIdent(c);
                marks << QStringLiteral("?");
            }
            sql = QStringLiteral("INSERT INTO ") + quoteIdent(row.table) +
                  (cols.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                                  : QStringLiteral(" (") + cols.join(',') + QStringLiteral(") VALUES (") +
                                        marks.join(',') + ')');
        } else {
            QStringList sets, where;
            for (const auto& c : row.columns)
                sets << quoteIdent(c) + QStringLiteral("=?");
            for (int i = 0; i < row.keyColumns.size(); ++i)
                where << (keyNull[size_t(i)] == kKeyNull   ? quoteIdent(row.keyColumns[i]) + QStringLiteral(" IS NULL")
                          : keyNull[size_t(i)] == kKeyWide ? quoteIdent(row.keyColumns[i]) + QStringLiteral(" IN (?,?)")
                                                           : quoteIdent(row.keyColumns[i]) + QStringLiteral("=?"));
            sql = QStringLiteral("UPDATE ") + quoteIdent(row.table) + QStringLiteral(" SET ") +
                  sets.join(',') + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        }
        sqlite3_stmt* st = shaped(sql.toUtf8(), out);
        if (!st) return nullptr;
        m_writes.insert(m_writes.begin(), {row.table, row.columns, row.keyColumns, std::move(keyNull), st});
        if (m_writes.size() > 8) m_writes.pop_back(); // the statement stays with its shape
        return st;
    }

    platform::files::IdArchivo archivo() const {
        return m_db ? m_archivo : platform::files::IdArchivo{};
    }
    long long confirmaciones() const {
        return m_confirmadas;
    }
    void rotula(const QString& rotulo) {
        m_rotuloSiguiente = rotulo;
    }

    sqlite3* handle() {
        detachStreams(); // whoever takes the handle may run anything on it
        // tables included: the schema's version tells at the next statement whether they changed
        m_schemaUncertain = true;
        return m_db;
    }

    static QVariant readValue(sqlite3_stmt* st, int c, const ColumnInfo& col, bool typed);

private:
    static int progress(void* self) {
        auto* me = static_cast<SqliteBackend*>(self);
        return me->m_deadline && QDateTime::currentMSecsSinceEpoch() > me->m_deadline ? 1 : 0;
    }

    static void bind(sqlite3_stmt* st, int i, const QVariant& v) {
        // the values a recordset's writes mostly carry, without QVariant's conversions
        if (v.typeId() == QMetaType::Int) {
            sqlite3_bind_int64(st, i, *static_cast<const int*>(v.constData()));
            return;
        }
        if (v.typeId() == QMetaType::QString) {
            const QString& text = *static_cast<const QString*>(v.constData());
            if (!text.isNull()) {
                const QByteArray t = text.toUtf8();
                sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                return;
            }
        }
        if (v.isNull() || !v.isValid()) {
            sqlite3_bind_null(st, i);
            return;
        }
        if (v.metaType() == QMetaType::fromType<platform::Currency>()) {
            char text[32];
            const int64_t raw = v.value<platform::Currency>().raw();
            const int n = currencyText(raw, text);
            // past 15 digits an amount column's affinity would make a REAL of the text: its digits
            // go in as the wide form (db/tsql/exact.h)
            if (db::tsql::Decimal{raw, 4}.wide()) {
                sqlite3_bind_blob(st, i, text, n, SQLITE_TRANSIENT);
                return;
            }
            sqlite3_bind_text(st, i, text, n, SQLITE_TRANSIENT);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
            sqlite3_bind_int64(st, i, v.toLongLong());
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(st, i, v.toDouble());
            return;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QDateTime: {
            const QByteArray t = isoText(v.toDateTime()).toUtf8();
            sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QDate: {
            const QByteArray t = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
            sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            return;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }

    ProviderError make(long nativeNo, const QString& state, const QString& text,
                       long number = adoerr::SyntaxOrAccess) const {
        ProviderError e;
        e.number = number;
        e.nativeError = nativeNo;
        e.sqlState = state;
        e.description = cut(text);
        e.source = kSource;
        return e;
    }

    QString nombreArchivo() const {
        return QFileInfo(m_path).fileName();
    }
    QString textoDiscoLleno() const {
        return TextoDiscoLleno(m_path);
    }
    QString textoSoloLectura() const {
        return QStringLiteral("No se puede escribir en la base de datos %1: el archivo o su carpeta son de "
                              "solo lectura para este usuario. Pida al administrador permiso de escritura.")
            .arg(m_path);
    }
    QString textoDanado() const {
        return QStringLiteral("El archivo de la base de datos %1 está dañado o no es una base de datos. "
                              "Restaure la última copia de seguridad.")
            .arg(nombreArchivo());
    }
    // After a damage met in this file, the work under way (an order, a batch) reads and writes
    // nothing more in it, but may roll back what it began.
    bool rehusaPorDano(std::vector<ProviderError>& errors, const QString& texto = {}) const {
        if (!platform::danos::DanadoArchivo(m_path)) return false;
        if (!texto.isEmpty() && texto.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive))
            return false;
        errors.push_back(make(kNativoDanado, QStringLiteral("42000"), platform::danos::Mensaje(),
                              adoerr::Unspecified));
        return true;
    }

    // The engine reads a statement's text only up to a NUL: "DELETE FROM t<NUL> WHERE ..." would
    // run without its WHERE. A text holding one is refused whole, before anything of it runs.
    bool rehusaNulo(const QString& text, BatchResult& out) const {
        if (!text.contains(QChar(0))) return false;
        out.errors.push_back(make(native::Syntax, QStringLiteral("42000"),
                                  QStringLiteral("La sentencia lleva un byte nulo (el carácter 0), que cortaría su "
                                                 "texto: no se ejecutó nada de ella. Quite ese byte."),
                                  adoerr::SyntaxOrAccess));
        return true;
    }

    ProviderError openError(const QString& text) const {
        return make(4060, QStringLiteral("08001"), text, adoerr::Unspecified);
    }

    // Stations opened before the -wal was removed or replaced still hold its index: until they all
    // close, no new station can read the file.
    QString textoWalPerdidoPorOtras() const {
        return QStringLiteral("No se puede leer ni grabar en la base de datos %1 desde esta terminal: su -wal fue "
                              "borrado o reemplazado mientras otros programas la tenían abierta, y esos programas "
                              "siguen abiertos con el -wal perdido. Cierre el programa en todas las terminales que "
                              "tenían abierta la base desde antes (las que avisaron que se perdieron grabaciones) y "
                              "cualquier otro programa que la esté leyendo; después vuelva a abrirla aquí. Nada de "
                              "lo último se grabó.")
            .arg(m_path);
    }

    ProviderError lostError() const {
        ProviderError e =
            make(native::NetworkError, QStringLiteral("08S01"),
                 QStringLiteral("Error general de red: no se puede llegar al archivo de la base de datos \"%1\".")
                     .arg(QFileInfo(m_path).fileName()),
                 adoerr::Unspecified);
        e.connectionLost = true;
        return e;
    }

    // What the reopening of every connection on the file asks of this one.
    void cierraConexion(bool avisa) override {
        cierra(avisa);
    }
    bool abreConexion(const ConnectionSpec& target, int connectTimeout, std::vector<ProviderError>& errors) override {
        return open(target, connectTimeout, errors);
    }
    int transaccionesAbiertas() const override {
        return m_depth;
    }

    // Before a transaction begins: the locks and side files are this process's own, or every
    // connection of the process on the file is closed and opened again (taking its locks anew and
    // the -wal that is on disk), and the log tells it. A -wal that is no longer the file's is not
    // folded into it on closing: another program may have written the file since.
    bool aseguraArchivos(std::vector<ProviderError>& errors) {
        if (m_archivo == platform::files::IdArchivo{}) return true;
        const RevisionArchivos r = RevisaArchivosPropios(m_real);
        if (r.estado == EstadoArchivos::Propios) return true;
        // Commits of the process's connections not yet folded went into the -wal that is gone:
        // lost, and said; reopened, the station would hand out their numbers again as saved.
        if (r.walAjeno) {
            notaPerdidaEnElProceso();
            if (m_perdida != Perdida::Ninguna) {
                errors.push_back(perdidaError());
                return false;
            }
        }
        QString motivo;
        const bool ok = reabreTodas(r.estado == EstadoArchivos::SinCandados, motivo);
        RegistraAvisoArchivos(
            ok ? QStringLiteral("La base de datos %1 ya no era del programa (%2): se cerró y se abrió de nuevo "
                                "antes de grabar.")
                     .arg(m_path, r.detalle)
               : QStringLiteral("La base de datos %1 ya no era del programa (%2) y no se pudo abrir de nuevo: %3")
                     .arg(m_path, r.detalle, motivo));
        if (!ok) errors.push_back(archivosAjenos(r.detalle));
        return ok;
    }

    // COMMIT only into the -wal that is on disk. Locks lost during the transaction: the commit is
    // made, then the connections are opened again so the file holds it and the locks are taken
    // anew. A -wal deleted or replaced meanwhile: nothing is committed into it.
    bool confirmaEnArchivosPropios(std::vector<ProviderError>& errors) {
        const RevisionArchivos r = m_archivo == platform::files::IdArchivo{} ? RevisionArchivos{}
                                                                           : RevisaArchivosPropios(m_real);
        if (r.estado == EstadoArchivos::Ajenos) {
            std::vector<ProviderError> ignorados;
            m_depth = 0;
            exec("ROLLBACK", ignorados);
            if (r.walAjeno) {
                notaPerdidaEnElProceso();
                if (m_perdida != Perdida::Ninguna) {
                    errors.push_back(perdidaError());
                    return false;
                }
            }
            QString motivo;
            const bool ok = reabreTodas(false, motivo);
            RegistraAvisoArchivos(QStringLiteral("La base de datos %1 dejó de ser del programa durante una "
                                                 "transacción (%2): se deshizo y %3.")
                                      .arg(m_path, r.detalle,
                                           ok ? QStringLiteral("la base se abrió de nuevo")
                                              : QStringLiteral("no se pudo abrir de nuevo: ") + motivo));
            errors.push_back(archivosAjenos(r.detalle));
            return false;
        }
        if (!exec("COMMIT", errors)) return false;
        m_depth = 0;
        if (r.estado == EstadoArchivos::SinCandados) {
            QString motivo;
            const bool ok = reabreTodas(true, motivo);
            RegistraAvisoArchivos(
                QStringLiteral("La base de datos %1 perdió los candados del programa (%2): lo grabado está en su "
                               "-wal y %3.")
                    .arg(m_path, r.detalle,
                         ok ? QStringLiteral("la base se abrió de nuevo")
                            : QStringLiteral("no se pudo abrir de nuevo: ") + motivo));
        }
        return true;
    }

    ProviderError archivosAjenos(const QString& detalle) const {
        ProviderError e = make(native::NetworkError, QStringLiteral("08S01"),
                               QStringLiteral("La base de datos \"%1\" dejó de ser de este programa (%2): no se "
                                              "grabó nada. Vuelva a intentarlo.")
                                   .arg(QFileInfo(m_path).fileName(), detalle),
                               adoerr::Unspecified);
        e.connectionLost = m_db == nullptr;
        return e;
    }

    void syncDepth() {
        if (m_depth > 0 && sqlite3_get_autocommit(m_db)) m_depth = 0; // the engine rolled back on its own
    }

    bool exec(const char* sql, std::vector<ProviderError>& errors) {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            errors.push_back(mapError(sqlite3_extended_errcode(m_db)));
            return false;
        }
        return true;
    }

    ProviderError mapError(int rc) const {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        {
            int tagNative = 0;
            QString tagText;
            if (db::tsql::nativeOfMessage(msg, tagNative, tagText)) {
                const bool truncation = tagNative == native::Truncation;
                return make(tagNative, truncation ? QStringLiteral("22001") : QStringLiteral("22018"),
                            tagText, truncation ? -2147217833 /* 80040E57 */ : adoerr::SyntaxOrAccess);
            }
        }
        // What a clerk can meet on a file is said in Spanish with what to do; the engine's own
        // text goes to the log.
        const int errno_ = m_db ? sqlite3_system_errno(m_db) : 0;
        const Mirada mirada = mira();
        if (m_perdida != Perdida::Ninguna || mirada == Mirada::Acortado) {
            notaPerdida(Perdida::Archivo);
            anota(msg);
            return perdidaError();
        }
        if (mirada != Mirada::Cambiado && EsDiscoLlenoSqlite(rc, errno_)) {
            anota(msg);
            return make(kNativoDiscoLleno, QStringLiteral("42000"), textoDiscoLleno(), adoerr::Unspecified);
        }
        if (mirada != Mirada::Cambiado && (rc & 0xff) == SQLITE_READONLY) {
            anota(msg);
            return make(kNativoSoloLectura, QStringLiteral("25000"), textoSoloLectura(),
                        adoerr::Unspecified);
        }
        if (mirada != Mirada::Cambiado && ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB)) {
            anota(msg);
            ProviderError e = make(kNativoDanado, QStringLiteral("42000"), textoDanado(), adoerr::Unspecified);
            platform::danos::Marca(m_path, e.description);
            e.connectionLost = (rc & 0xff) == SQLITE_NOTADB; // as before: nothing more can be read
            return e;
        }
        if (mirada == Mirada::Cambiado) {
            notaCambio();
            return cambioError();
        }
        if ((rc & 0xff) == SQLITE_IOERR && walMasCortoQueSuIndice()) {
            anota(msg);
            ProviderError e = make(kNativoArchivoCambiado, QStringLiteral("42000"), QString(), adoerr::Unspecified);
            e.description = textoWalPerdidoPorOtras(); // whole: cause and remedy
            return e;
        }
        if ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_CANTOPEN) {
            ProviderError e = lostError();
            e.description += QStringLiteral(" (") + msg + QLatin1Char(')');
            return e;
        }
        auto object = [&msg](const QString& prefix) {
            const int at = msg.indexOf(prefix);
            return at < 0 ? QString() : msg.mid(at + prefix.size()).trimmed();
        };
        switch (rc) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE: {
            QString table = msg.section(QLatin1Char(':'), 1).trimmed().section(QLatin1Char('.'), 0, 0);
            return make(
                native::DuplicateKey, QStringLiteral("23000"),
                QStringLiteral("Violation of %1 constraint. Cannot insert duplicate key in object '%2'. (%3)")
                    .arg(rc == SQLITE_CONSTRAINT_PRIMARYKEY ? QStringLiteral("PRIMARY KEY")
                                                            : QStringLiteral("UNIQUE KEY"),
                         table, msg),
                adoerr::IntegrityViolation);
        }
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return make(
                native::ForeignKey, QStringLiteral("23000"),
                QStringLiteral("The statement conflicted with the FOREIGN KEY constraint. (%1)").arg(msg),
                adoerr::IntegrityViolation);
        case SQLITE_CONSTRAINT_CHECK:
            return make(native::ForeignKey, QStringLiteral("23000"),
                        QStringLiteral("The statement conflicted with the CHECK constraint. (%1)").arg(msg),
                        adoerr::IntegrityViolation);
        case SQLITE_CONSTRAINT_NOTNULL:
            return make(native::NotNull, QStringLiteral("23000"),
                        QStringLiteral("Cannot insert the value NULL into column '%1'. INSERT fails.")
                            .arg(object(QStringLiteral(":"))),
                        adoerr::IntegrityViolation);
        case SQLITE_CONSTRAINT_TRIGGER:
            if (msg.contains(QLatin1String("truncated")))
                return make(native::Truncation, QStringLiteral("22001"),
                            QStringLiteral("String or binary data would be truncated."),
                            -2147217833 /* 80040E57 */);
            return make(50000, QStringLiteral("42000"), msg);
        default:
            break;
        }
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            return make(1222, QStringLiteral("HYT00"),
                        QStringLiteral("La base de datos está ocupada por otro usuario o programa y no respondió "
                                       "a tiempo. Espere unos segundos y vuelva a intentarlo."),
                        adoerr::Timeout);
        if (rc == SQLITE_INTERRUPT)
            return make(0, QStringLiteral("HYT00"), QStringLiteral("Query timeout expired"), adoerr::Timeout);
        if (msg.startsWith(QLatin1String("no such table")))
            return make(
                native::InvalidObject, QStringLiteral("42S02"),
                QStringLiteral("Invalid object name '%1'.").arg(object(QStringLiteral("no such table:"))),
                adoerr::ObjectNotFound);
        if (msg.startsWith(QLatin1String("no such column")))
            return make(
                native::InvalidColumn, QStringLiteral("42S22"),
                QStringLiteral("Invalid column name '%1'.").arg(object(QStringLiteral("no such column:"))));
        if (msg.contains(QLatin1String("already exists")))
            return make(2714, QStringLiteral("42S01"),
                        QStringLiteral("There is already an object named in the database. (%1)").arg(msg));
        if (msg.contains(QLatin1String("parser stack overflow")) ||
            msg.startsWith(QLatin1String("Expression tree is too large")) ||
            msg.startsWith(QLatin1String("too many levels of trigger")))
            return make(
                191, QStringLiteral("42000"),
                QStringLiteral("Some part of your SQL statement is nested too deeply. Rewrite the query "
                               "or break it up into smaller queries."));
        if (msg.contains(QLatin1String("do not have the same number of result columns")))
            return make(
                205, QStringLiteral("42000"),
                QStringLiteral("All queries combined using a UNION, INTERSECT or EXCEPT operator must "
                               "have an equal number of expressions in their target lists."));
        if (msg.contains(QLatin1String("syntax error"))) {
            static const QRegularExpression near(QStringLiteral(R"(near \"(.*)\": syntax error)"));
            const auto m = near.match(msg);
            return make(native::Syntax, QStringLiteral("42000"),
                        m.hasMatch() ? QStringLiteral("Incorrect syntax near '%1'.").arg(cut(m.captured(1)))
                                     : QStringLiteral("Incorrect syntax near the end of the statement."));
        }
        if (msg.startsWith(QLatin1String("incomplete input")) ||
            msg.startsWith(QLatin1String("unrecognized token")))
            return make(native::Syntax, QStringLiteral("42000"),
                        QStringLiteral("Incorrect syntax near the end of the statement."));
        return make(50000, QStringLiteral("42000"), cut(msg));
    }

    // Errors the server meets compiling a batch, before any of it runs.
    static bool compileError(long native) {
        switch (native) {
        case 102:
        case 105:
        case 113:
        case 125:
        case 156:
        case 191:
        case 205:
            return true;
        default:
            return false;
        }
    }

    // The server compiles a whole batch before running any of it: text that does not compile
    // anywhere runs nothing. Names are resolved as each statement runs (a table created earlier
    // in the batch does not exist yet), so a missing table or column is left to the run. False
    // with the error collected when some statement does not compile.
    bool compiles(const std::vector<Node>& nodes, BatchResult& out) {
        for (const auto& node : nodes) {
            switch (node.kind) {
            case Node::Kind::Sql:
                if (!compilesSql(node.sql, out, &node)) return false;
                break;
            case Node::Kind::If:
                if (!compilesSql(truthText(node.sql), out, nullptr) ||
                    !compiles(node.thenBlock, out) || !compiles(node.elseBlock, out))
                    return false;
                break;
            case Node::Kind::Error:
                if (compileError(node.nativeError)) {
                    out.errors.push_back(make(node.nativeError, QStringLiteral("42000"),
                                              cut(node.message.isEmpty() ? node.original : node.message)));
                    return false;
                }
                break;
            default:
                break; // EXEC('...') is compiled when it runs
            }
        }
        return true;
    }

    bool compilesSql(const QString& text, BatchResult& out, const Node* node) {
        const QByteArray utf8 = text.toUtf8();
        QByteArray shape;
        std::vector<Literal> literals;
        BatchResult local;
        if (parameterize(utf8, shape, literals)) {
            shaped(shape, local); // kept prepared for the run
            if (node && local.errors.empty()) m_parsed.push_back({node, std::move(shape), std::move(literals)});
            return keepCompileErrors(local, out);
        }
        // a shape that prepares is a text that compiles; it stays prepared for the run
        if (std::vector<LiftedLiteral> lifted; liftLiterals(utf8, shape, lifted) && m_statements.get(m_db, shape))
            return true;
        const char* tail = utf8.constData();
        const char* end = tail + utf8.size();
        while (tail < end) {
            sqlite3_stmt* st = nullptr;
            const char* next = nullptr;
            const int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &st, &next);
            sqlite3_finalize(st);
            if (rc != SQLITE_OK) {
                local.errors.push_back(mapError(sqlite3_extended_errcode(m_db)));
                return keepCompileErrors(local, out); // the rest cannot be split reliably
            }
            if (!st && (!next || next <= tail)) {
                out.errors.push_back(make(native::Syntax, QStringLiteral("42000"),
                                          QStringLiteral("Incorrect syntax near the end of the statement.")));
                return false;
            }
            tail = next;
        }
        return true;
    }

    // An INSERT of literals split into its shape and values while the batch was compiled, taken by
    // its run (nodes run in the order they were compiled; a branch not taken is passed over).
    struct Parsed {
        const Node* node;
        QByteArray shape;
        std::vector<Literal> literals;
    };
    std::vector<Parsed> m_parsed;
    size_t m_parsedAt = 0;

    Parsed* parsedOf(const Node& node) {
        for (size_t k = m_parsedAt; k < m_parsed.size(); ++k)
            if (m_parsed[k].node == &node) {
                m_parsedAt = k + 1;
                return &m_parsed[k];
            }
        return nullptr;
    }

    static bool keepCompileErrors(BatchResult& local, BatchResult& out) {
        for (auto& e : local.errors)
            if (compileError(e.nativeError)) {
                out.errors.push_back(std::move(e));
                return false;
            }
        return true;
    }

    // False once an error ended the batch.
    bool runNodes(const std::vector<Node>& nodes, BatchResult& out) {
        for (const auto& node : nodes) {
            if (!m_db) return false; // the connection was lost inside the batch
            // Refused from a step of this batch on (its file changed, or its commits were lost):
            // nothing after it runs.
            if (m_cambiado || m_perdida != Perdida::Ninguna) return false;
            const size_t errorsBefore = out.errors.size();
            switch (node.kind) {
            case Node::Kind::Sql:
                runSqlNode(node, out);
                break;
            case Node::Kind::If: {
                const int truth = evaluate(node.sql, out);
                if (truth > 0 && !runNodes(node.thenBlock, out)) return false;
                if (truth == 0 && !runNodes(node.elseBlock, out)) return false;
                break;
            }
            case Node::Kind::BeginTran:
                beginTrans(out.errors);
                break;
            case Node::Kind::CommitTran:
                commitTrans(out.errors);
                break;
            case Node::Kind::RollbackTran:
                rollbackTrans(out.errors);
                break;
            case Node::Kind::Exec:
                runProcedure(node, out);
                break;
            case Node::Kind::ExecText: {
                if (m_execDepth >= 32) {
                    out.errors.push_back(
                        make(217, QStringLiteral("42000"),
                             QStringLiteral("Maximum stored procedure, function, trigger, or "
                                            "view nesting level exceeded (limit 32).")));
                    break;
                }
                const auto inner = db::tsql::translate(node.sql, &schema());
                ++m_execDepth;
                const bool goOn = !inner || runNodes(inner->nodes, out);
                --m_execDepth;
                if (!goOn) return false;
                break;
            }
            case Node::Kind::Noop:
                break;
            case Node::Kind::Error:
                out.errors.push_back(make(node.nativeError ? node.nativeError : 50000,
                                          QStringLiteral("42000"),
                                          cut(node.message.isEmpty() ? node.original : node.message)));
                break;
            }
            for (size_t e = errorsBefore; e < out.errors.size(); ++e)
                if (endsBatch(out.errors[e].nativeError)) return false;
        }
        return true;
    }

    void runSqlNode(const Node& node, BatchResult& out) {
        if (!node.into.isEmpty()) return selectInto(node, out);
        const size_t errorsBefore = out.errors.size();
        if (Parsed* p = m_parsed.empty() ? nullptr : parsedOf(node))
            runShaped(p->shape, p->literals, out);
        else
            runSql(node.sql, out);
        if (!node.table.isEmpty()) m_schemaOf = nullptr; // the column types may have changed
        // so may a view's, made or dropped (the types of its computed columns live in its text)
        static const QRegularExpression view(QStringLiteral(R"(^\s*(CREATE|DROP)\s+VIEW\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
        if (node.table.isEmpty() && view.match(node.sql).hasMatch()) m_schemaOf = nullptr;
        if (!node.table.isEmpty() && out.errors.size() == errorsBefore && m_db) {
            QString why;
            if (!db::tsql::installChecks(m_db, node.table, false, &why))
                out.errors.push_back(make(50000, QStringLiteral("42000"), cut(why)));
        }
    }

    // SELECT ... INTO t: the new table takes the declared types of the selected columns.
    void selectInto(const Node& node, BatchResult& out) {
        m_schemaOf = nullptr; // a new table
        sqlite3_stmt* st = nullptr;
        const QByteArray select = node.sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, select.constData(), int(select.size()), &st, nullptr) != SQLITE_OK ||
            !st) {
            out.errors.push_back(mapError(sqlite3_extended_errcode(m_db)));
            sqlite3_finalize(st);
            return;
        }
        QStringList columns;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const QString name = QString::fromUtf8(sqlite3_column_name(st, c));
            if (unnamedExpression(st, c, name)) {
                sqlite3_finalize(st);
                out.errors.push_back(make(1038, QStringLiteral("42000"),
                                          QStringLiteral("An object or column name is missing or empty. For "
                                                         "SELECT INTO statements, verify each column has a "
                                                         "name.")));
                return;
            }
            const char* declared = sqlite3_column_decltype(st, c);
            QString type = declared ? QString::fromUtf8(declared) : QString();
            if (declared && isTextType(type)) type += QStringLiteral(" COLLATE TSQL");
            columns << quoteIdent(name) + (type.isEmpty() ? QString() : QLatin1Char(' ') + type);
        }
        sqlite3_finalize(st);
        const size_t errorsBefore = out.errors.size();
        const long long before = out.rowsAffected;
        runSql(QStringLiteral("CREATE %1TABLE %2 (%3)")
                   .arg(node.intoTemp ? QStringLiteral("TEMP ") : QString(), node.into,
                        columns.join(QStringLiteral(", "))),
               out);
        if (out.errors.size() != errorsBefore) return;
        QString why;
        if (!db::tsql::installChecks(m_db, node.table, false, &why)) {
            out.errors.push_back(make(50000, QStringLiteral("42000"), cut(why)));
            return;
        }
        runSql(QStringLiteral("INSERT INTO %1 ").arg(node.into) + node.sql, out);
        if (out.errors.size() == errorsBefore) {
            m_lastRowCount = out.rowsAffected - before;
        } else {
            runSql(QStringLiteral("DROP TABLE IF EXISTS %1").arg(node.into), out);
        }
    }

    static bool isTextType(const QString& declared) {
        static const QRegularExpression text(QStringLiteral(R"(^\s*n?(?:var)?char\b|^\s*n?text\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
        return text.match(declared).hasMatch();
    }

    void runProcedure(const Node& node, BatchResult& out) {
        const Procedure fn = findProcedure(node.procedure);
        if (!fn) {
            out.errors.push_back(
                make(native::ProcedureNotFound, QStringLiteral("42000"),
                     QStringLiteral("Could not find stored procedure '%1'.").arg(node.procedure),
                     adoerr::ObjectNotFound));
            return;
        }
        ProcedureCall call;
        call.db = m_db;
        call.arguments = node.arguments;
        fn(call);
        if (call.nativeError) {
            out.errors.push_back(make(call.nativeError, QStringLiteral("42000"), call.message));
            return;
        }
        out.rowsAffected += call.rowsAffected;
        if (!call.result.columns.empty()) out.results.push_back(std::move(call.result));
    }

    // The statement that tells an IF's truth; named, so that its shape can be kept.
    static QString truthText(const QString& expression) {
        return QStringLiteral("SELECT CASE WHEN (") + expression + QStringLiteral(") THEN 1 ELSE 0 END AS truth");
    }

    // 1 true, 0 false, -1 failed (the error is collected).
    int evaluate(const QString& expression, BatchResult& out) {
        const QByteArray sql = truthText(expression).toUtf8();
        QByteArray shape;
        std::vector<LiftedLiteral> lifted;
        StatementCache::Entry* entry =
            liftLiterals(sql, shape, lifted) ? m_statements.get(m_db, shape) : nullptr;
        sqlite3_stmt* st = nullptr;
        if (entry) {
            st = entry->st;
            bindLifted(st, lifted, false);
        } else if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            out.errors.push_back(mapError(sqlite3_extended_errcode(m_db)));
            return -1;
        }
        const int truth = stepTruth(st, out);
        if (entry) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        } else {
            sqlite3_finalize(st);
        }
        return truth;
    }

    void runSql(const QString& text, BatchResult& out) {
        const QByteArray utf8 = text.toUtf8();
        QByteArray shape;
        std::vector<Literal> literals;
        if (parameterize(utf8, shape, literals)) return runShaped(shape, literals, out);
        if (std::vector<LiftedLiteral> lifted; liftLiterals(utf8, shape, lifted) && runLifted(shape, lifted, out))
            return;
        if (m_streamCandidate) {
            // A page read again (the grid's "Actualizar", paging back and forth) runs the statement
            // prepared the last time for the very same text.
            if (auto it = keptRead(utf8); it != m_reads.end()) {
                KeptRead kept = std::move(*it);
                m_reads.erase(it);
                sqlite3_stmt* st = kept.st;
                runStatementStreamed(st, out, std::move(kept));
                return;
            }
        }
        const char* tail = utf8.constData();
        const char* end = tail + utf8.size();
        bool alone = true; // no statement of this text ran before this one
        while (tail < end) {
            sqlite3_stmt* st = nullptr;
            const char* next = nullptr;
            if (sqlite3_prepare_v2(m_db, tail, int(end - tail), &st, &next) != SQLITE_OK) {
                out.errors.push_back(mapError(sqlite3_extended_errcode(m_db)));
                return; // the rest of this text cannot be split reliably
            }
            if (!st) {
                // blanks or a comment; text the engine stops at without reading (a NUL byte) is
                // no statement and would never be passed
                if (!next || next <= tail) {
                    out.errors.push_back(make(native::Syntax, QStringLiteral("42000"),
                                              QStringLiteral("Incorrect syntax near the end of the statement.")));
                    return;
                }
                tail = next;
                continue;
            }
            tail = next;
            if (m_streamCandidate && onlyBlanks(tail, end) && sqlite3_column_count(st) > 0 &&
                sqlite3_stmt_readonly(st) && !startsWithDml(sqlite3_sql(st))) {
                KeptRead read;
                read.st = st;
                if (alone) read.text = utf8;
                runStatementStreamed(st, out, std::move(read)); // owns the statement from here
                continue;
            }
            alone = false;
            runStatement(st, out);
            sqlite3_finalize(st);
            syncDepth();
        }
    }

    // A statement by its shape, its literals bound. False when the shape cannot stand for the text
    // (the text then runs as written).
    bool runLifted(const QByteArray& shape, const std::vector<LiftedLiteral>& lifted, BatchResult& out) {
        return runKept(shape, out, [&](sqlite3_stmt* st, bool streamed) { bindLifted(st, lifted, streamed); });
    }

    // The statement kept for a shape, its values put in by `bind` (told whether a stream steps it
    // later, so the values must outlive this call). False when no statement stands for the shape.
    template <typename Bind>
    bool runKept(const QByteArray& shape, BatchResult& out, Bind&& bind) {
        if (m_streamCandidate) {
            if (auto it = keptRead(shape); it != m_reads.end()) {
                KeptRead kept = std::move(*it);
                m_reads.erase(it);
                sqlite3_stmt* st = kept.st;
                bind(st, true);
                runStatementStreamed(st, out, std::move(kept));
                return true;
            }
        }
        StatementCache::Entry* entry = m_statements.get(m_db, shape);
        if (!entry) return false;
        sqlite3_stmt* st = entry->st;
        if (m_streamCandidate && sqlite3_column_count(st) > 0 && sqlite3_stmt_readonly(st) &&
            !startsWithDml(sqlite3_sql(st))) {
            // a stream owns its statement until it ends; then it is kept by its shape
            KeptRead read;
            read.st = m_statements.take(shape);
            read.text = shape;
            bind(st, true);
            runStatementStreamed(st, out, std::move(read));
            return true;
        }
        bind(st, false);
        runStatement(st, out, entry);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        syncDepth();
        return true;
    }

    void runShaped(const QByteArray& shape, const std::vector<Literal>& literals, BatchResult& out) {
        sqlite3_stmt* st = shaped(shape, out);
        if (!st) return;
        for (size_t k = 0; k < literals.size(); ++k) {
            const Literal& l = literals[k];
            const int at = int(k) + 1;
            if (l.kind == Literal::Kind::Int)
                sqlite3_bind_int64(st, at, l.i);
            else if (l.kind == Literal::Kind::Real)
                sqlite3_bind_double(st, at, l.r);
            else if (l.kind == Literal::Kind::Text)
                sqlite3_bind_text(st, at, l.text.constData(), int(l.text.size()), SQLITE_STATIC);
            else
                sqlite3_bind_null(st, at);
        }
        runStatement(st, out);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        syncDepth();
    }

    static bool onlyBlanks(const char* p, const char* end) {
        for (; p < end; ++p)
            if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') return false;
        return true;
    }

    // The columns of a statement's result; false in `typed` for those the rows must type.
    static void describe(sqlite3_stmt* st, ResultSet& rs, std::vector<bool>& typed) {
        const int ncol = sqlite3_column_count(st);
        rs.columns.resize(ncol);
        typed.assign(ncol, false);
        for (int c = 0; c < ncol; ++c) {
            ColumnInfo& col = rs.columns[c];
            col.name = QString::fromUtf8(sqlite3_column_name(st, c));
            if (unnamedExpression(st, c, col.name)) col.name.clear();
            if (const char* t = sqlite3_column_table_name(st, c)) col.baseTable = QString::fromUtf8(t);
            if (const char* o = sqlite3_column_origin_name(st, c)) col.baseColumn = QString::fromUtf8(o);
            if (const char* d = sqlite3_column_decltype(st, c))
                typed[c] = typeFromDeclaration(QString::fromUtf8(d), col);
        }
    }

    // A lone SELECT: its first row is stepped here (so an error of the first row, or an empty
    // result, shows as before); the rest are stepped as the reader moves.
    // `kept` carries the statement's text (empty: not to be kept) and, when it was kept from an
    // earlier run, its columns as described then.
    void runStatementStreamed(sqlite3_stmt* st, BatchResult& out, KeptRead kept) {
        ResultSet rs;
        std::vector<bool> typed;
        const bool described = !kept.columns.empty();
        if (described) {
            rs.columns = std::move(kept.columns);
            typed = std::move(kept.typed);
        } else {
            describe(st, rs, typed);
        }
        const int rc = sqlite3_step(st);
        // SQLite prepares the statement again when the schema changed; its columns are read again.
        const int reprepared = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (described && reprepared != kept.reprepared) describe(st, rs, typed);
        kept.reprepared = reprepared;
        if (rc == SQLITE_ROW) {
            for (size_t c = 0; c < rs.columns.size(); ++c)
                rs.columns[c].inferred = !typed[c];
            m_stream = std::make_shared<SqliteStream>(this, st, rs.columns, typed, std::move(kept.text));
            m_lastRowCount = 1;
            out.results.push_back(std::move(rs));
            return;
        }
        kept.st = st;
        kept.columns = rs.columns;
        kept.typed = typed;
        keepRead(std::move(kept));
        if (rc != SQLITE_DONE) {
            out.errors.push_back(mapError(sqlite3_extended_errcode(m_db)));
            return;
        }
        for (size_t c = 0; c < rs.columns.size(); ++c)
            if (!typed[c]) inferColumnType(rs, int(c));
        m_lastRowCount = 0;
        out.results.push_back(std::move(rs));
    }

    // `kept`: a kept statement's description of its columns, read again only when SQLite prepared
    // the statement again.
    void runStatement(sqlite3_stmt* st, BatchResult& out, StatementCache::Entry* kept = nullptr) {
        const bool dml = startsWithDml(sqlite3_sql(st));
        if (sqlite3_column_count(st) == 0) {
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
                out.errors.push_back(mapError(sqlite3_extended_errcode(m_db)));
                return;
            }
            if (dml) {
                m_lastRowCount = sqlite3_changes(m_db);
                out.rowsAffected += m_lastRowCount;
            }
            return;
        }
        ResultSet rs;
        std::vector<bool> typed;
        int rc = sqlite3_step(st);
        const int ncol = sqlite3_column_count(st);
        if (kept) {
            const int reprepared = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
            if (kept->reprepared != reprepared || int(kept->columns.size()) != ncol) {
                describe(st, rs, typed);
                kept->columns = rs.columns;
                kept->typed = typed;
                kept->reprepared = reprepared;
            } else {
                rs.columns = kept->columns;
                typed = kept->typed;
            }
        } else {
            describe(st, rs, typed);
        }
        for (; rc == SQLITE_ROW; rc = sqlite3_step(st))
            for (int c = 0; c < ncol; ++c)
                rs.cells.push_back(readValueOf(st, c, rs.columns[c], typed[c]));
        if (rc != SQLITE_DONE) {
            out.errors.push_back(mapError(sqlite3_extended_errcode(m_db)));
            return;
        }
        for (int c = 0; c < ncol; ++c)
            if (!typed[c]) inferColumnType(rs, c);
        if (dml) out.rowsAffected += sqlite3_changes(m_db);
        m_lastRowCount = static_cast<long long>(rs.rowCount());
        out.results.push_back(std::move(rs));
    }

    static QVariant readValueOf(sqlite3_stmt* st, int c, const ColumnInfo& col, bool typed) {
        const int storage = sqlite3_column_type(st, c);
        if (storage == SQLITE_NULL) return {};
        auto text = [&] {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            return QString::fromUtf8(p, sqlite3_column_bytes(st, c));
        };
        if (!typed) {
            switch (storage) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(st, c);
                if (v >= INT32_MIN && v <= INT32_MAX) return int(v);
                return qlonglong(v);
            }
            case SQLITE_FLOAT:
                return sqlite3_column_double(st, c);
            case SQLITE_BLOB:
                // an exact value past a double (db/tsql/exact.h): its digits
                if (const auto wide = db::tsql::wideOf(sqlite3_column_blob(st, c), sqlite3_column_bytes(st, c)))
                    return wide->toText();
                return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)),
                                  sqlite3_column_bytes(st, c));
            default:
                return text();
            }
        }
        switch (col.type) {
        case adtype::Integer:
        case adtype::SmallInt:
        case adtype::UnsignedTinyInt:
            if (storage == SQLITE_INTEGER) return sqlite3_column_int(st, c);
            return storage == SQLITE_FLOAT ? QVariant(sqlite3_column_double(st, c)) : QVariant(text());
        case adtype::BigInt:
            if (storage == SQLITE_INTEGER) return qlonglong(sqlite3_column_int64(st, c));
            return text();
        case adtype::Boolean:
            if (storage == SQLITE_TEXT) {
                const QString t = text().trimmed();
                return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (t.toInt() != 0);
            }
            return sqlite3_column_int64(st, c) != 0;
        case adtype::Double:
        case adtype::Single:
            if (storage == SQLITE_TEXT) {
                bool ok = false;
                const double d = text().toDouble(&ok);
                return ok ? QVariant(d) : QVariant(text());
            }
            return sqlite3_column_double(st, c);
        case adtype::Currency:
        case adtype::Numeric:
        case adtype::Decimal: {
            if (storage == SQLITE_INTEGER)
                return QVariant::fromValue(platform::Currency::fromInt(sqlite3_column_int64(st, c)));
            if (storage == SQLITE_BLOB)
                if (const auto wide = db::tsql::wideOf(sqlite3_column_blob(st, c), sqlite3_column_bytes(st, c))) {
                    // an exact value past a double: Currency where it holds it, else its digits
                    if (const auto at4 = wide->scale <= 4 ? wide->rescaled(4) : std::nullopt;
                        at4 && at4->mantissa >= INT64_MIN && at4->mantissa <= INT64_MAX)
                        return QVariant::fromValue(platform::Currency::fromRaw(static_cast<int64_t>(at4->mantissa)));
                    return wide->toText();
                }
            if (storage == SQLITE_FLOAT) {
                const double d = sqlite3_column_double(st, c);
                // A REAL holds the decimal its shortest text says (an amount past a double's digits
                // is stored as its digits); past an amount's range, or with more than four
                // decimals, the double stays.
                if (col.numericScale > 4 || !(std::fabs(d) < 922337203685477.0)) return d;
                return QVariant::fromValue(platform::Currency::fromStoredReal(d));
            }
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            int64_t raw = 0;
            if (parseDecimalRaw(p, sqlite3_column_bytes(st, c), raw))
                return QVariant::fromValue(platform::Currency::fromRaw(raw));
            const auto cur = platform::Currency::parseInvariant(text().trimmed());
            if (cur) return QVariant::fromValue(*cur);
            return text();
        }
        case adtype::DBTimeStamp:
        case adtype::DBDate:
        case adtype::Date: {
            if (storage != SQLITE_TEXT) return text();
            const QDateTime dt = parseIsoDateTime(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                  sqlite3_column_bytes(st, c));
            if (!dt.isValid()) return text();
            return col.type == adtype::DBDate ? QVariant(dt.date()) : QVariant(dt);
        }
        case adtype::VarBinary:
        case adtype::LongVarBinary:
        case adtype::Binary:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)),
                              sqlite3_column_bytes(st, c));
        default:
            return text();
        }
    }

    // The prepared INSERTs of the last shapes, newest last; their literals are bound each time.
    sqlite3_stmt* shaped(const QByteArray& shape, BatchResult& out) {
        for (auto it = m_shapes.begin(); it != m_shapes.end(); ++it)
            if (it->first == shape) {
                if (std::next(it) != m_shapes.end()) m_shapes.splice(m_shapes.end(), m_shapes, it);
                return m_shapes.back().second;
            }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, shape.constData(), int(shape.size()), &st, nullptr) != SQLITE_OK ||
            !st) {
            out.errors.push_back(mapError(sqlite3_extended_errcode(m_db)));
            sqlite3_finalize(st);
            return nullptr;
        }
        m_shapes.emplace_back(shape, st);
        if (m_shapes.size() > 16) {
            sqlite3_stmt* gone = m_shapes.front().second;
            m_writes.erase(std::remove_if(m_writes.begin(), m_writes.end(),
                                          [gone](const LastWrite& w) { return w.st == gone; }),
                           m_writes.end());
            sqlite3_finalize(m_shapes.front().second);
            m_shapes.pop_front();
        }
        return st;
    }

public:
    // A finished read's statement, kept for the same text (reset) or finalized.
    void keepRead(KeptRead kept) {
        if (!kept.st) return;
        if (kept.text.isEmpty() || !m_db) {
            sqlite3_finalize(kept.st);
            return;
        }
        sqlite3_reset(kept.st);
        sqlite3_clear_bindings(kept.st); // kept by its shape: the next run binds its own values
        if (keptRead(kept.text) != m_reads.end()) { // the same text ran twice at once
            sqlite3_finalize(kept.st);
            return;
        }
        kept.textHash = qHash(kept.text);
        m_reads.push_back(std::move(kept));
        // A save from the window reads over a hundred shapes in turn (its check, the save and
        // its printouts): fewer kept let each go before its turn came again.
        if (m_reads.size() > 256) {
            sqlite3_finalize(m_reads.front().st);
            m_reads.erase(m_reads.begin());
        }
    }

private:
    std::vector<KeptRead>::iterator keptRead(const QByteArray& text) {
        const size_t h = qHash(text);
        return std::find_if(m_reads.begin(), m_reads.end(),
                            [&](const KeptRead& k) { return k.textHash == h && k.text == text; });
    }

    // The column types the translation reads (db::tsql::Schema), read again for another handle
    // (a handle reopened at the same address names its file) or once this one created or altered
    // a table.
    const db::tsql::Schema& schema() {
        const char* file = m_db ? sqlite3_db_filename(m_db, "main") : nullptr;
        const bool same = m_schemaOf == m_db && m_db && qstrcmp(file, m_schemaFile.constData()) == 0;
        if (same && m_schemaUncertain) { // the handle was lent out: read again only if it changed
            m_schemaUncertain = false;
            const long long v = schemaVersion();
            if (v < 0 || v != m_schemaVersion) m_schemaOf = nullptr;
        }
        if (!same || m_schemaOf != m_db) {
            m_schemaVersion = m_db ? schemaVersion() : -1;
            m_schema = m_db ? db::tsql::readSchema(m_db) : db::tsql::Schema{};
            m_schemaOf = m_db;
            m_schemaFile = QByteArray(file);
            m_schemaUncertain = false;
        }
        return m_schema;
    }
    // Counted up by SQLite at every change of a table, index or trigger of the file; -1 unread.
    long long schemaVersion() const {
        long long v = -1;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, "PRAGMA main.schema_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    }
    db::tsql::Schema m_schema;
    sqlite3* m_schemaOf = nullptr;
    QByteArray m_schemaFile;
    long long m_schemaVersion = -1;
    bool m_schemaUncertain = false;
    // The plans of texts run with values, by text and kinds of values (db/engine/plan_parametros.h),
    // for the schema they were learnt on.
    QHash<QString, QHash<QByteArray, std::shared_ptr<const PlanParametros>>> m_planes;
    struct PlanReciente {
        QString text;
        QByteArray firma;
        std::shared_ptr<const PlanParametros> plan;
    };
    std::array<PlanReciente, 64> m_recientes; // by the text's buffer
    size_t m_planesCount = 0;
    size_t m_planesStamp = 0;
    std::string m_bindBuffers; // the texts a run by a plan binds
    QByteArray m_firma;
    std::vector<KeptRead> m_reads; // idle, newest last
    std::list<std::pair<QByteArray, sqlite3_stmt*>> m_shapes;
    // The other statements by their shape. A save from the window runs well over a hundred
    // shapes (its check, statements and printouts): a smaller cache let each go before its turn
    // came again, and every save prepared them anew.
    StatementCache m_statements{256};
    struct LastWrite {
        QString table;
        QStringList columns, keyColumns;
        std::vector<char> keyNull; // keyForm of each key value
        sqlite3_stmt* st = nullptr; // one of m_shapes
    };
    std::vector<LastWrite> m_writes; // the last row-write shapes, newest first
    std::vector<std::string> m_textScratch; // UTF-8 of the texts a row write binds
    int m_esperaMs = 0; // the busy time-out in force
    bool m_createIfMissing = false;
    int m_depth = 0;
    long long m_lastRowCount = 0;
    qint64 m_deadline = 0;
    int m_execDepth = 0;
    bool m_allowStream = false;
    bool m_streamCandidate = false;
    std::shared_ptr<SqliteStream> m_stream; // the result of the batch being run, handed out at its end
    std::vector<SqliteStream*> m_streams;   // handed out and still stepping
    QHash<QString, QStringList> m_keys;     // primary keys by table, until the next batch
};

QVariant SqliteBackend::readValue(sqlite3_stmt* st, int c, const ColumnInfo& col, bool typed) {
    return readValueOf(st, c, col, typed);
}

SqliteStream::~SqliteStream() {
    finish();
}

void SqliteStream::release() {
    KeptRead kept;
    kept.st = std::exchange(m_st, nullptr);
    if (!m_owner) {
        sqlite3_finalize(kept.st);
        return;
    }
    kept.text = std::move(m_text);
    kept.columns = m_columns;
    kept.typed = m_typed;
    kept.reprepared = sqlite3_stmt_status(kept.st, SQLITE_STMTSTATUS_REPREPARE, 0);
    m_owner->keepRead(std::move(kept));
}

void SqliteStream::finish() {
    if (!m_st) return;
    release();
    if (m_owner) m_owner->forget(this, m_read);
    m_owner = nullptr;
}

bool SqliteStream::next(std::vector<ProviderError>& errors) {
    if (m_st) {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW) {
            ++m_read;
            return true;
        }
        if (rc != SQLITE_DONE) errors.push_back(m_owner->errorOf(sqlite3_extended_errcode(sqlite3_db_handle(m_st))));
        finish();
        return false;
    }
    const size_t n = m_columns.size();
    if (n && (m_at + 1) * n < m_rows.size()) {
        ++m_at;
        ++m_read;
        return true;
    }
    m_rows.clear();
    errors.insert(errors.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
    return false;
}

QVariant SqliteStream::value(int column) {
    if (m_st) return SqliteBackend::readValue(m_st, column, m_columns[size_t(column)], m_typed[size_t(column)]);
    const size_t at = m_at * m_columns.size() + size_t(column);
    return at < m_rows.size() ? m_rows[at] : QVariant();
}

// The direct reads follow readValueOf case by case: each answers only where its result is the
// typed Field read of the QVariant that readValueOf makes, and leaves every other cell to it.
// They read the cell through its sqlite3_value: the connection is used by one thread only
// (opened without a mutex), and sqlite3_value_* skip the per-call work of sqlite3_column_*.
// A direct read of cell `c`: false once detached (the cells are values then), the empty value
// of the type for Null, else what `read` makes of the cell and its storage class.
template <class T, class Read>
bool SqliteStream::cell(int c, T& out, Read read) {
    if (!m_st) return false;
    sqlite3_value* v = sqlite3_column_value(m_st, c);
    const int storage = sqlite3_value_type(v);
    if (storage == SQLITE_NULL) {
        out = {};
        return true;
    }
    return read(v, storage);
}

bool SqliteStream::readNull(int c, bool& null) {
    if (!m_st) return false;
    null = sqlite3_value_type(sqlite3_column_value(m_st, c)) == SQLITE_NULL; // readValueOf makes Null of NULL only
    return true;
}

bool SqliteStream::readInt64(int c, qint64& out) {
    return cell(c, out, [&](sqlite3_value* v, int storage) {
        if (storage != SQLITE_INTEGER) return false;
        if (!m_typed[size_t(c)]) {
            out = sqlite3_value_int64(v);
            return true;
        }
        switch (m_columns[size_t(c)].type) {
        case adtype::Integer:
        case adtype::SmallInt:
        case adtype::UnsignedTinyInt:
            out = sqlite3_value_int(v);
            return true;
        case adtype::BigInt:
            out = sqlite3_value_int64(v);
            return true;
        default:
            return false;
        }
    });
}

bool SqliteStream::readText(int c, QString& out) {
    return cell(c, out, [&](sqlite3_value* v, int storage) {
        bool plainText = !m_typed[size_t(c)] && storage == SQLITE_TEXT;
        if (m_typed[size_t(c)]) {
            switch (m_columns[size_t(c)].type) {
            case adtype::Integer:
            case adtype::SmallInt:
            case adtype::UnsignedTinyInt:
            case adtype::BigInt:
            case adtype::Boolean:
            case adtype::Double:
            case adtype::Single:
            case adtype::Currency:
            case adtype::Numeric:
            case adtype::Decimal:
            case adtype::DBTimeStamp:
            case adtype::DBDate:
            case adtype::Date:
            case adtype::VarBinary:
            case adtype::LongVarBinary:
            case adtype::Binary:
                break;
            default:
                plainText = true; // read as text whatever the storage
            }
        }
        if (plainText) {
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            out = QString::fromUtf8(p, sqlite3_value_bytes(v));
            return true;
        }
        // Numbers, amounts and dates: the value read directly and written as Field::toString
        // writes the value readValueOf makes (QVariant's number text, Currency::toSqlString,
        // isoText), without the QVariant.
        if (!m_typed[size_t(c)]) {
            if (storage == SQLITE_INTEGER) {
                out = QString::number(sqlite3_value_int64(v));
                return true;
            }
            if (storage == SQLITE_FLOAT) {
                out = QString::number(sqlite3_value_double(v), 'g', QLocale::FloatingPointShortest);
                return true;
            }
            return false;
        }
        const ColumnInfo& col = m_columns[size_t(c)];
        switch (col.type) {
        case adtype::Integer:
        case adtype::SmallInt:
        case adtype::UnsignedTinyInt:
        case adtype::BigInt: {
            qint64 n = 0;
            if (!readInt64(c, n)) return false;
            out = QString::number(n);
            return true;
        }
        case adtype::Double:
        case adtype::Single:
            if (storage == SQLITE_TEXT) return false;
            out = QString::number(sqlite3_value_double(v), 'g', QLocale::FloatingPointShortest);
            return true;
        case adtype::Currency:
        case adtype::Numeric:
        case adtype::Decimal: {
            if (storage == SQLITE_FLOAT && col.numericScale > 4) return false; // a double, not an amount
            platform::Currency money;
            if (!readCurrency(c, money)) return false;
            char text[32];
            out = QString::fromLatin1(text, currencyText(money.raw(), text));
            return true;
        }
        case adtype::DBTimeStamp:
        case adtype::DBDate:
        case adtype::Date:
            return storage == SQLITE_TEXT && dateText(c, v, out);
        default:
            return false;
        }
    });
}

// A stored date's text as readText gives it, kept for the stored texts met last (per type of
// column): the dates of a result repeat, and each is read and written once.
bool SqliteStream::dateText(int c, sqlite3_value* v, QString& out) {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    const char dateOnly = m_columns[size_t(c)].type == adtype::DBDate ? 1 : 0;
    struct Slot {
        char key[32];
        int n = -1;
        QString text;
    };
    thread_local std::array<Slot, 1024> kept;
    if (n >= int(sizeof(Slot::key))) {
        QDateTime dt;
        if (!readDateTime(c, dt)) return false;
        out = isoText(dt);
        return true;
    }
    uint32_t h = 2166136261u ^ uint32_t(dateOnly);
    for (int i = 0; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
    Slot& slot = kept[(h ^ (h >> 15)) & 1023];
    if (slot.n == n + 1 && slot.key[0] == dateOnly && std::memcmp(slot.key + 1, p, size_t(n)) == 0) {
        out = slot.text;
        return true;
    }
    QDateTime dt;
    if (!readDateTime(c, dt)) return false;
    out = isoText(dt);
    slot.key[0] = dateOnly;
    std::memcpy(slot.key + 1, p, size_t(n));
    slot.n = n + 1;
    slot.text = out;
    return true;
}

bool SqliteStream::readDouble(int c, double& out) {
    return cell(c, out, [&](sqlite3_value* v, int storage) {
        if (!m_typed[size_t(c)]) {
            if (storage != SQLITE_FLOAT) return false;
            out = sqlite3_value_double(v);
            return true;
        }
        const ColumnInfo& col = m_columns[size_t(c)];
        switch (col.type) {
        case adtype::Double:
        case adtype::Single:
            if (storage == SQLITE_TEXT) return false;
            out = sqlite3_value_double(v);
            return true;
        case adtype::Currency:
        case adtype::Numeric:
        case adtype::Decimal: {
            platform::Currency money;
            if (col.numericScale > 4 && storage == SQLITE_FLOAT) {
                out = sqlite3_value_double(v);
                return true;
            }
            if (!readCurrency(c, money)) return false;
            out = money.toDouble();
            return true;
        }
        default:
            return false;
        }
    });
}

bool SqliteStream::readCurrency(int c, platform::Currency& out) {
    return cell(c, out, [&](sqlite3_value* v, int storage) {
        if (!m_typed[size_t(c)]) return false;
        const ColumnInfo& col = m_columns[size_t(c)];
        switch (col.type) {
        case adtype::Currency:
        case adtype::Numeric:
        case adtype::Decimal:
            if (storage == SQLITE_INTEGER) {
                out = platform::Currency::fromInt(sqlite3_value_int64(v));
                return true;
            }
            if (storage == SQLITE_FLOAT) {
                // as readValueOf, and as Field turns the double of a scale past four into money
                const double d = sqlite3_value_double(v);
                if (std::fabs(d) < 922337203685477.0) {
                    out = platform::Currency::fromStoredReal(d);
                    return true;
                }
            }
            return false;
        default:
            return false;
        }
    });
}

bool SqliteStream::readDateTime(int c, QDateTime& out) {
    return cell(c, out, [&](sqlite3_value* v, int storage) {
        if (!m_typed[size_t(c)] || storage != SQLITE_TEXT) return false;
        const int type = m_columns[size_t(c)].type;
        if (type != adtype::DBTimeStamp && type != adtype::DBDate && type != adtype::Date) return false;
        const QDateTime dt = parseIsoDateTime(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                              sqlite3_value_bytes(v));
        if (!dt.isValid()) return false;
        out = type == adtype::DBDate ? QDateTime(dt.date(), QTime(0, 0)) : dt;
        return true;
    });
}

void SqliteStream::detach() {
    if (!m_st) return;
    const int n = int(m_columns.size());
    m_rows.clear();
    m_at = 0;
    long long rows = m_read;
    int rc;
    for (;;) { // the current row, then the rest
        for (int c = 0; c < n; ++c)
            m_rows.push_back(SqliteBackend::readValue(m_st, c, m_columns[size_t(c)], m_typed[size_t(c)]));
        if ((rc = sqlite3_step(m_st)) != SQLITE_ROW) break;
        ++rows;
    }
    if (rc != SQLITE_DONE)
        m_pending.push_back(m_owner->errorOf(sqlite3_extended_errcode(sqlite3_db_handle(m_st))));
    release();
    SqliteBackend* owner = std::exchange(m_owner, nullptr);
    owner->forget(this, rows);
}

} // namespace

std::unique_ptr<Backend> makeSqliteBackend(bool createIfMissing) {
    // Without TZ the C library looks at the zone file again on every local time it converts;
    // naming the system's own file reads the zone once for the session.
    static std::once_flag zone;
    std::call_once(zone, [] {
        if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime"))) {
            qputenv("TZ", ":/etc/localtime");
            tzset();
        }
    });
    auto b = std::make_unique<SqliteBackend>();
    b->setCreateIfMissing(createIfMissing);
    return b;
}

sqlite3* sqliteHandle(Backend* backend) {
    while (backend && !dynamic_cast<SqliteBackend*>(backend))
        backend = backend->wrapped();
    auto* s = dynamic_cast<SqliteBackend*>(backend);
    return s ? s->handle() : nullptr;
}

std::pair<quint64, quint64> archivoSqlite(Backend* backend) {
    while (backend && !dynamic_cast<SqliteBackend*>(backend))
        backend = backend->wrapped();
    auto* s = dynamic_cast<SqliteBackend*>(backend);
    return s ? s->archivo() : std::pair<quint64, quint64>{};
}

long long confirmacionesSqlite(Backend* backend) {
    while (backend && !dynamic_cast<SqliteBackend*>(backend))
        backend = backend->wrapped();
    auto* s = dynamic_cast<SqliteBackend*>(backend);
    return s ? s->confirmaciones() : 0;
}

void rotulaSqlite(Backend* backend, const QString& rotulo) {
    while (backend && !dynamic_cast<SqliteBackend*>(backend))
        backend = backend->wrapped();
    if (auto* s = dynamic_cast<SqliteBackend*>(backend)) s->rotula(rotulo);
}

bool hasTsqlAdapter() {
    return true;
}

} // namespace db::detail
