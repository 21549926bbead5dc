#pragma once
// The bare side of a database benchmark: the statements our connection handed to SQLite (as
// SQLite ran them, bound values written in), recorded once and replayed through the sqlite3 C
// API alone, in one committed transaction, every row stepped and every column read in its own
// type.
//
// The replay is what a careful C programmer writes for the same work: each statement shape is
// prepared once, kept prepared from one replay to the next (as our connection keeps its own), and
// its values are bound. A shape is the statement's text with its
// literals taken out; a literal that is the same in every statement of the shape stays in the
// text (a constant of the statement: ORDER BY 1, a type's length), one that varies becomes a
// parameter. `reproducePorTexto` is the replay as it was first written, each statement prepared
// again from its text, printed beside it by name.
//
// A real save carries new literals each time, so the replayed routines run a new variant each
// round (another order, another number) and the bare side replays that variant's own statements;
// `enfriaTraducciones` empties our translation caches (by text and by shape) after the recordings,
// so no round finds its texts or their shapes translated by the recording.
//
// `huella` sums every cell of every table of a file, so the benchmarks check that both sides
// left the same rows.
#include "alternado.h"
#include "db/tsql/tsql.h"

#include <QString>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

class Grabadora {
public:
    explicit Grabadora(sqlite3* db) : m_db(db) {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &Grabadora::traza, this);
    }
    ~Grabadora() { termina(); }
    // Stops recording; the statements recorded.
    const std::vector<std::string>& termina() {
        if (m_db) sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        m_db = nullptr;
        return m_sentencias;
    }

    // A transaction's own statements: the replay opens and closes its own.
    static bool esControl(std::string_view t) {
        std::string cabeza;
        size_t i = 0;
        while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i])))
            ++i;
        for (; i < t.size() && cabeza.size() < 12; ++i)
            cabeza += char(std::toupper(static_cast<unsigned char>(t[i])));
        for (const char* control : {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE", "PRAGMA"})
            if (cabeza.rfind(control, 0) == 0) return true;
        return false;
    }

private:
    static int traza(unsigned, void* ctx, void* p, void* x) {
        auto* self = static_cast<Grabadora*>(ctx);
        const char* sql = static_cast<const char*>(x);
        // Statements inside triggers come as "--" comments: the replay's triggers run them.
        if (!sql || std::string_view(sql).substr(0, 2) == "--") return 0;
        char* expandida = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
        std::string t = expandida ? expandida : sql;
        sqlite3_free(expandida);
        if (esControl(t)) return 0;
        self->m_sentencias.push_back(std::move(t));
        return 0;
    }

    sqlite3* m_db;
    std::vector<std::string> m_sentencias;
};

// A connection of the bare side on the file at `ruta`: the engine's settings and the SQL Server
// functions the recorded statements and the tables' triggers call.
inline sqlite3* abreBare(const QString& ruta) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(ruta.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(ruta));
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
    db::tsql::registerOn(db, {});
    return db;
}

// Every column of the current row read in its own storage type, as a C programmer reads it.
inline long long leeFila(sqlite3_stmt* st) {
    long long n = 0;
    for (int c = 0, k = sqlite3_column_count(st); c < k; ++c) {
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER:
            n += sqlite3_column_int64(st, c);
            break;
        case SQLITE_FLOAT:
            n += static_cast<long long>(sqlite3_column_double(st, c));
            break;
        case SQLITE_TEXT:
            n += reinterpret_cast<const char*>(sqlite3_column_text(st, c))[0] + sqlite3_column_bytes(st, c);
            break;
        case SQLITE_BLOB:
            n += sqlite3_column_bytes(st, c);
            break;
        default:
            break;
        }
    }
    return n;
}

// The statements as first replayed: each one prepared from its own text, in one committed
// transaction (or rolled back when `deshace`); the errors counted.
inline int reproducePorTexto(sqlite3* db, const std::vector<std::string>& sentencias, bool deshace = false) {
    int errores = 0;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    long long leidas = 0;
    for (const std::string& s : sentencias) {
        sqlite3_stmt* st = nullptr;
        const auto falla = [&] {
            if (!errores++) std::fprintf(stderr, "replay: %s in %.300s\n", sqlite3_errmsg(db), s.c_str());
        };
        if (sqlite3_prepare_v2(db, s.c_str(), int(s.size()), &st, nullptr) != SQLITE_OK) {
            falla();
            continue;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            leidas += leeFila(st);
        if (rc != SQLITE_DONE) falla();
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, deshace ? "ROLLBACK" : "COMMIT", nullptr, nullptr, nullptr);
    if (leidas == 0x7fffffffffffffffLL) std::printf("?\n");
    return errores;
}

// A literal of a recorded statement: its text as written and the value it binds.
struct Valor {
    enum class Tipo { Nulo, Entero, Real, Texto } tipo = Tipo::Nulo;
    long long i = 0;
    double r = 0;
    std::string texto;  // the text of a Texto
    std::string fuente; // as written in the statement
    bool operator==(const Valor& o) const { return fuente == o.fuente; }
};

inline bool letraDeNombre(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// The statement's text with "\x01" in place of each literal, and the literals in order.
inline void descompone(const std::string& s, std::string& esqueleto, std::vector<Valor>& valores) {
    esqueleto.clear();
    valores.clear();
    const size_t n = s.size();
    // Where a minus sign belongs to the number after it: after an operator, a comma, a parenthesis
    // or a literal's place.
    const auto signoDeNumero = [&] {
        size_t k = esqueleto.size();
        while (k > 0 && esqueleto[k - 1] == ' ')
            --k;
        if (k == 0) return false;
        const char c = esqueleto[k - 1];
        return std::strchr("(,=<>+-*/|%", c) != nullptr;
    };
    for (size_t i = 0; i < n;) {
        const char c = s[i];
        const bool inicio = i == 0 || !letraDeNombre(s[i - 1]);
        if (c == '"' || c == '[' || c == '`') { // a name, copied as it is
            const char cierre = c == '[' ? ']' : c;
            size_t j = i + 1;
            while (j < n && s[j] != cierre)
                ++j;
            esqueleto.append(s, i, std::min(n, j + 1) - i);
            i = j + 1;
        } else if (c == '\'') {
            Valor v;
            v.tipo = Valor::Tipo::Texto;
            size_t j = i + 1;
            for (; j < n; ++j) {
                if (s[j] == '\'') {
                    if (j + 1 < n && s[j + 1] == '\'') {
                        v.texto += '\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                v.texto += s[j];
            }
            v.fuente = s.substr(i, j + 1 - i);
            valores.push_back(std::move(v));
            esqueleto += '\x01';
            i = j + 1;
        } else if (inicio && (std::isdigit(static_cast<unsigned char>(c)) ||
                              ((c == '.' || c == '-') && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) &&
                   (c != '-' || signoDeNumero())) {
            size_t j = i + (c == '-' ? 1 : 0);
            if (s.compare(j, 2, "0x") == 0 || s.compare(j, 2, "0X") == 0) { // hexadecimal: kept
                size_t k = j + 2;
                while (k < n && std::isxdigit(static_cast<unsigned char>(s[k])))
                    ++k;
                esqueleto.append(s, i, k - i);
                i = k;
                continue;
            }
            bool entero = true;
            while (j < n && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) {
                entero = entero && s[j] != '.';
                ++j;
            }
            if (j < n && (s[j] == 'e' || s[j] == 'E')) {
                entero = false;
                ++j;
                if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
                while (j < n && std::isdigit(static_cast<unsigned char>(s[j])))
                    ++j;
            }
            if (j < n && letraDeNombre(s[j])) { // not a number after all
                esqueleto.append(s, i, j - i);
                i = j;
                continue;
            }
            Valor v;
            v.fuente = s.substr(i, j - i);
            errno = 0;
            char* fin = nullptr;
            if (entero) {
                v.i = std::strtoll(v.fuente.c_str(), &fin, 10);
                v.tipo = errno == ERANGE ? Valor::Tipo::Real : Valor::Tipo::Entero;
            }
            if (!entero || v.tipo == Valor::Tipo::Real) {
                v.r = std::strtod(v.fuente.c_str(), &fin);
                v.tipo = Valor::Tipo::Real;
            }
            valores.push_back(std::move(v));
            esqueleto += '\x01';
            i = j;
        } else if (inicio && (c == 'N' || c == 'n') && i + 4 <= n && sqlite3_strnicmp(s.c_str() + i, "NULL", 4) == 0 &&
                   (i + 4 == n || !letraDeNombre(s[i + 4]))) {
            Valor v;
            v.fuente = s.substr(i, 4);
            valores.push_back(std::move(v));
            esqueleto += '\x01';
            i += 4;
        } else if (inicio && letraDeNombre(c)) { // a word, whole
            size_t j = i;
            while (j < n && letraDeNombre(s[j]))
                ++j;
            esqueleto.append(s, i, j - i);
            i = j;
        } else {
            esqueleto += c;
            ++i;
        }
    }
}

// Prepared statements of one bare connection by their text, kept from one replay to the next.
class Preparadas {
public:
    Preparadas() = default;
    Preparadas(const Preparadas&) = delete;
    Preparadas& operator=(const Preparadas&) = delete;
    ~Preparadas() { suelta(); }
    // The statement of `texto` on `db`, prepared on first use; null when SQLite refuses it.
    sqlite3_stmt* da(sqlite3* db, const std::string& texto) {
        if (db != m_db) {
            suelta();
            m_db = db;
        }
        auto it = m_porTexto.find(texto);
        if (it != m_porTexto.end()) return it->second;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, texto.c_str(), int(texto.size()), &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return nullptr;
        }
        m_porTexto.emplace(texto, st);
        return st;
    }
    // Finalizes them all (before their connection closes).
    void suelta() {
        for (auto& [t, st] : m_porTexto)
            sqlite3_finalize(st);
        m_porTexto.clear();
        m_db = nullptr;
    }

private:
    sqlite3* m_db = nullptr;
    std::map<std::string, sqlite3_stmt*> m_porTexto;
};

// Our translation cache emptied: texts translated before (by a recording) are translated again
// when next run, as the new literals of a real save are. The cache keeps the most recent texts
// up to its capacity, so enough others are translated after them; a text translated first is
// checked to be gone.
inline void enfriaTraducciones() {
    const QString prueba = QStringLiteral("SELECT 1 AS enfria WHERE 0 = 1"); // kept by its text
    const QString forma = QStringLiteral("SELECT 'enfria' AS enfria WHERE 0 = 1"); // kept by its shape
    const auto antes = db::tsql::translate(prueba);
    for (int i = 0; i < 3; ++i) // seen, learnt, found by its shape
        db::tsql::translate(forma);
    for (int n = 2048, ronda = 0; ronda < 6; n *= 2, ++ronda) {
        // each a shape of its own, kept by shape and by text
        for (int i = 0; i < n; ++i)
            db::tsql::translate(QStringLiteral("SELECT 'enfria' AS c%1_%2 WHERE 0 = 1").arg(ronda).arg(i));
        const bool porTexto = db::tsql::translate(prueba) != antes;
        const long long porForma = db::tsql::translationCounts().byShape;
        db::tsql::translate(forma);
        if (porTexto && db::tsql::translationCounts().byShape == porForma) return;
    }
    std::fprintf(stderr, "the translation cache could not be emptied\n");
}

// Recorded statements ready to be replayed shape by shape.
class Repeticion {
public:
    explicit Repeticion(const std::vector<std::string>& sentencias)
        : Repeticion(std::vector<std::vector<std::string>>{sentencias}) {}
    // Several recordings of one routine (its variants), replayed one at a time (`tramo`); their
    // shapes are taken over all of them.
    explicit Repeticion(const std::vector<std::vector<std::string>>& grabaciones) {
        std::vector<std::string> sentencias;
        std::vector<int> tramoDe;
        for (size_t g = 0; g < grabaciones.size(); ++g)
            for (const std::string& t : grabaciones[g]) {
                sentencias.push_back(t);
                tramoDe.push_back(int(g));
            }
        std::map<std::string, int> porEsqueleto;
        std::vector<std::vector<Valor>> valores(sentencias.size());
        std::vector<int> formaDe(sentencias.size());
        std::vector<std::string> esqueletos;
        for (size_t k = 0; k < sentencias.size(); ++k) {
            std::string esq;
            descompone(sentencias[k], esq, valores[k]);
            auto [it, nueva] = porEsqueleto.emplace(esq, int(m_formas.size()));
            if (nueva) {
                m_formas.push_back({});
                esqueletos.push_back(esq);
                m_formas.back().primera = int(k);
            }
            formaDe[k] = it->second;
        }
        // The places whose literal varies within a shape become its parameters.
        std::vector<std::vector<char>> varia(m_formas.size());
        for (size_t f = 0; f < m_formas.size(); ++f)
            varia[f].assign(valores[size_t(m_formas[f].primera)].size(), 0);
        for (size_t k = 0; k < sentencias.size(); ++k) {
            const int f = formaDe[k];
            const auto& primera = valores[size_t(m_formas[size_t(f)].primera)];
            for (size_t p = 0; p < primera.size(); ++p)
                if (!(valores[k][p] == primera[p])) varia[size_t(f)][p] = 1;
        }
        for (size_t f = 0; f < m_formas.size(); ++f) {
            const auto& primera = valores[size_t(m_formas[f].primera)];
            std::string& texto = m_formas[f].texto;
            size_t p = 0;
            for (char c : esqueletos[f]) {
                if (c != '\x01') {
                    texto += c;
                    continue;
                }
                texto += varia[f][p] ? std::string("?") : primera[p].fuente;
                ++p;
            }
        }
        for (size_t k = 0; k < sentencias.size(); ++k) {
            Paso paso;
            paso.forma = formaDe[k];
            paso.tramo = tramoDe[k];
            paso.texto = sentencias[k];
            for (size_t p = 0; p < valores[k].size(); ++p)
                if (varia[size_t(paso.forma)][p]) paso.valores.push_back(std::move(valores[k][p]));
            m_pasos.push_back(std::move(paso));
        }
    }

    // Statements of the first recording.
    size_t sentencias() const {
        size_t n = 0;
        for (const auto& p : m_pasos)
            n += p.tramo == 0;
        return n;
    }
    size_t formas() const { return m_formas.size(); }
    // Statements whose shape SQLite refused with parameters: each prepared from its own text.
    size_t porTexto() const {
        size_t n = 0;
        for (const auto& p : m_pasos)
            n += p.tramo == 0 && m_formas[size_t(p.forma)].porTexto;
        return n;
    }
    const std::string& textoDeForma(size_t f) const { return m_formas[f].texto; }

    // One replay of recording `tramo`: each shape prepared on first use and kept prepared (in
    // `externas` when given, which may outlive this replay), bound per statement, in one committed
    // transaction (rolled back when `deshace`); the errors counted.
    int reproduce(sqlite3* db, bool deshace = false, int tramo = 0, Preparadas* externas = nullptr) {
        int errores = 0;
        long long leidas = 0;
        Preparadas& preparadas = externas ? *externas : m_preparadas;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const Paso& paso : m_pasos) {
            if (paso.tramo != tramo) continue;
            Forma& forma = m_formas[size_t(paso.forma)];
            const auto falla = [&](const std::string& texto) {
                if (!errores++) std::fprintf(stderr, "replay: %s in %.300s\n", sqlite3_errmsg(db), texto.c_str());
            };

            // A shape SQLite cannot bind runs each step's own text, prepared and finalized.
            const auto correPorTexto = [&] {
                sqlite3_stmt* suelta = nullptr;
                if (sqlite3_prepare_v2(db, paso.texto.c_str(), int(paso.texto.size()), &suelta, nullptr) != SQLITE_OK) {
                    falla(paso.texto);
                    return;
                }
                int rc;
                while ((rc = sqlite3_step(suelta)) == SQLITE_ROW)
                    leidas += leeFila(suelta);
                if (rc != SQLITE_DONE) falla(paso.texto);
                sqlite3_finalize(suelta);
            };
            if (forma.porTexto) {
                correPorTexto();
                continue;
            }
            sqlite3_stmt* st = preparadas.da(db, forma.texto);
            if (!st) {
                // A literal SQLite takes in no parameter's place: this shape goes by its texts.
                forma.porTexto = true;
                correPorTexto();
                continue;
            }
            int at = 1;
            for (const Valor& v : paso.valores) {
                switch (v.tipo) {
                case Valor::Tipo::Nulo:
                    sqlite3_bind_null(st, at);
                    break;
                case Valor::Tipo::Entero:
                    sqlite3_bind_int64(st, at, v.i);
                    break;
                case Valor::Tipo::Real:
                    sqlite3_bind_double(st, at, v.r);
                    break;
                case Valor::Tipo::Texto:
                    sqlite3_bind_text(st, at, v.texto.data(), int(v.texto.size()), SQLITE_STATIC);
                    break;
                }
                ++at;
            }
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                leidas += leeFila(st);
            if (rc != SQLITE_DONE) falla(paso.texto);
            sqlite3_reset(st);
        }
        sqlite3_exec(db, deshace ? "ROLLBACK" : "COMMIT", nullptr, nullptr, nullptr);
        if (leidas == 0x7fffffffffffffffLL) std::printf("?\n");
        return errores;
    }
    // Finalizes the statements it keeps (before their connection closes).
    void suelta() { m_preparadas.suelta(); }

private:
    struct Forma {
        std::string texto; // with "?" where the literal varies
        int primera = 0;
        bool porTexto = false;
    };
    struct Paso {
        int forma = 0;
        int tramo = 0;              // the recording it comes from
        std::vector<Valor> valores; // the parameters' values
        std::string texto;          // as recorded
    };
    std::vector<Forma> m_formas;
    std::vector<Paso> m_pasos;
    Preparadas m_preparadas;
};

// The whole file of `de` written over that of `a` (the backup API). The backup raises the
// schema version of `a`'s file and drops `a`'s schema, so every statement prepared on `a` is
// prepared again at its next step: for a copy nobody steps statements on (a snapshot).
inline bool copia(sqlite3* de, sqlite3* a) {
    sqlite3_backup* b = sqlite3_backup_init(a, "main", de, "main");
    if (!b) return false;
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    return rc == SQLITE_DONE;
}

// The rows of `de` put back in the file `a` works on, as a save finds it, without touching what
// `a` and the other connections on that file keep prepared: the pages are written by a connection
// of its own (so `a`'s schema is not dropped), the schema version the backup raised is set back
// (the schema is the same: the sides write rows, not tables) and the log is emptied, so nobody
// pays the other's checkpoint. `a` and the others hold no transaction meanwhile.
inline bool repone(sqlite3* de, sqlite3* a) {
    const char* ruta = sqlite3_db_filename(a, "main");
    sqlite3* r = nullptr;
    if (!ruta || sqlite3_open_v2(ruta, &r, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(r);
        return false;
    }
    sqlite3_busy_timeout(r, 5000);
    const auto version = [&] {
        sqlite3_stmt* st = nullptr;
        long long v = -1;
        if (sqlite3_prepare_v2(r, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    };
    const long long antes = version();
    bool ok = antes >= 0 && copia(de, r);
    if (ok) {
        const std::string pone = "PRAGMA schema_version = " + std::to_string(antes);
        ok = sqlite3_exec(r, pone.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK && version() == antes;
    }
    ok = sqlite3_wal_checkpoint_v2(r, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK &&
         ok;
    sqlite3_close(r);
    return ok;
}

// How many times the statements `db` holds were prepared again (SQLite's count, kept by each
// statement while it lives): a restore that changed the schema shows here.
inline long long repreparadas(sqlite3* db) {
    long long n = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        n += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
    return n;
}

// ---- What both sides left in the file ----

inline uint64_t fnv(uint64_t h, const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        h ^= b[i];
        h *= 1099511628211ULL;
    }
    return h;
}

// A clock time written by either side ('yyyy-mm-dd hh:mm:ss...') counts by its date alone: the
// recorded statements carry the time of the recording.
inline bool esMomento(const char* t, int n) {
    if (n < 19) return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    return t[4] == '-' && t[7] == '-' && (t[10] == ' ' || t[10] == 'T') && t[13] == ':' && t[16] == ':';
}

// One number for every row of the tables of the file (order aside): every cell by type and value,
// clock times by their date, a rowid alias left out (each side numbers its own rows). `excepto`
// names tables left out (space-separated, each between spaces).
inline uint64_t huella(sqlite3* db, long long* filas = nullptr, const char* excepto = "") {
    uint64_t total = 0;
    long long cuenta = 0;
    sqlite3_stmt* st = nullptr;
    std::vector<std::string> tablas;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tablas.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string& t : tablas) {
        if (std::strstr(excepto, (" " + t + " ").c_str())) continue;
        // The rowid alias: the one INTEGER PRIMARY KEY column.
        std::string alias;
        int claves = 0;
        const std::string info = "SELECT name, type, pk FROM pragma_table_info('" + t + "')";
        sqlite3_prepare_v2(db, info.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            if (sqlite3_column_int(st, 2) > 0) {
                ++claves;
                if (sqlite3_strnicmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "INTEGER", 8) == 0)
                    alias = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            }
        sqlite3_finalize(st);
        if (claves != 1) alias.clear();
        const std::string sql = "SELECT * FROM \"" + t + "\"";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
        const uint64_t semilla = fnv(14695981039346656037ULL, t.data(), t.size());
        while (sqlite3_step(st) == SQLITE_ROW) {
            uint64_t h = semilla;
            for (int c = 0, k = sqlite3_column_count(st); c < k; ++c) {
                if (!alias.empty() && sqlite3_stricmp(sqlite3_column_name(st, c), alias.c_str()) == 0) continue;
                const int tipo = sqlite3_column_type(st, c);
                h = fnv(h, &tipo, sizeof tipo);
                if (tipo == SQLITE_INTEGER) {
                    const long long v = sqlite3_column_int64(st, c);
                    h = fnv(h, &v, sizeof v);
                } else if (tipo == SQLITE_FLOAT) {
                    const double v = sqlite3_column_double(st, c);
                    h = fnv(h, &v, sizeof v);
                } else if (tipo != SQLITE_NULL) {
                    const char* p = static_cast<const char*>(sqlite3_column_blob(st, c));
                    int bytes = sqlite3_column_bytes(st, c);
                    if (tipo == SQLITE_TEXT && esMomento(p, bytes)) bytes = 10;
                    h = fnv(h, p, size_t(bytes));
                }
            }
            total += h * 0x9E3779B97F4A7C15ULL + (h >> 29);
            ++cuenta;
        }
        sqlite3_finalize(st);
    }
    if (filas) *filas = cuenta;
    return total;
}

// A routine that writes to the file at `ruta` (side A, `rutina(v)` running variant v with its own
// literals) against the statements it handed SQLite, recorded from one run of each variant on our
// connection `nuestra`, replayed on the same file through the bare library: B each shape prepared
// once and kept prepared over the rounds, bound; C prepared again per statement (the figure first
// printed). Round r runs variant r on the three sides, alternated; the translation cache is
// emptied after the recordings. After each side the file's checksum is taken, and a round whose
// sides left different rows is reported. Prints `titulo` with the statement counts and the two
// ratios, the first against `cota`. Nothing when a replay fails before the timing.
inline std::optional<Razon> comparaConRepeticion(const QString& ruta, sqlite3* nuestra,
                                                 const std::function<void(int)>& rutina, int rondas,
                                                 const char* titulo, const char* que, double cota) {
    rondas = std::max(rondas, 5);
    std::vector<std::vector<std::string>> grabaciones;
    for (int v = 0; v <= rondas; ++v) {
        Grabadora g(nuestra);
        rutina(v);
        grabaciones.push_back(g.termina());
    }
    sqlite3* bare = abreBare(ruta);
    if (!bare) return std::nullopt;
    struct Cierra {
        sqlite3* db;
        ~Cierra() { sqlite3_close(db); }
    } cierra{bare};
    if (const int e = reproducePorTexto(bare, grabaciones[0])) {
        std::fprintf(stderr, "%d recorded statements fail when replayed\n", e);
        return std::nullopt;
    }
    Repeticion repeticion(grabaciones);
    if (const int e = repeticion.reproduce(bare)) {
        std::fprintf(stderr, "%d recorded statements fail when replayed shape by shape\n", e);
        return std::nullopt;
    }
    struct Suelta {
        Repeticion& r;
        ~Suelta() { r.suelta(); }
    } suelta{repeticion};
    std::printf("%s (%zu statements of %zu shapes, %zu prepared by their text; a new variant each round)\n",
                titulo, repeticion.sentencias(), repeticion.formas(), repeticion.porTexto());
    enfriaTraducciones();
    uint64_t huellas[3] = {0, 0, 0};
    int distintas = 0;
    std::vector<std::vector<double>> t(3);
    for (int i = 0; i <= rondas; ++i) {
        double d[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const int lado = (i + k) % 3;
            d[lado] = mide([&] {
                if (lado == 0)
                    rutina(i);
                else if (lado == 1)
                    repeticion.reproduce(bare, false, i);
                else
                    reproducePorTexto(bare, grabaciones[size_t(i)]);
            });
            huellas[lado] = huella(bare);
        }
        if (huellas[0] != huellas[1] || huellas[0] != huellas[2]) ++distintas;
        if (i == 0) continue; // warm-up
        for (int k = 0; k < 3; ++k)
            t[size_t(k)].push_back(d[k]);
    }
    std::printf("  files after each side: %s\n", distintas ? "DIFFERENT ** THE SIDES DID NOT DO THE SAME WORK **" : "equal");
    const Razon z = razon(t, 1);
    imprime(que, "routine", "sqlite3 replay, each shape prepared once and kept, bound", z, rondas, cota);
    imprime("  (old figure)", "routine", "sqlite3 replay prepared per statement", razon(t, 2), rondas, 0);
    return z;
}

} // namespace bench
