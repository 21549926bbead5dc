/*
 * Checks and rewrites SQL by its tokens instead of by searching the raw text. For rewriting,
 * mapear notes where the top-level clauses stand, and UnirConsulta, QuitarOrderBy and
 * ConsultaDeControl cut the original text at those places, leaving the rest as written.
 * ConsultaProhibida and ConsultaUnica only answer yes or no. On a text that cannot be tokenized
 * the two checks decide against the query, while the rewriters fall back to handling it whole.
 */
#include "controls/datagrid/filters/escaner_sql.h"

#include "db/tsql/tokenizer.h"

#include <algorithm>
#include <vector>

namespace datagrid::filtros {

using db::tsql::Token;
using db::tsql::TokenKind;

namespace {

// Replaces the characters from desde up to, but not including, hasta; when both are equal it is a
// pure insertion.
struct Edicion {
    int desde, hasta;
    QString texto;
    // Matters when a new WHERE is inserted exactly where an ORDER BY is replaced: the insertion
    // must be applied first, since after the replacement aplicar would drop it as overlapping.
    int orden; // among edits at one place
};

QString aplicar(const QString& t, std::vector<Edicion> e) {
    std::sort(e.begin(), e.end(), [](const Edicion& a, const Edicion& b) {
        return a.desde != b.desde ? a.desde < b.desde : a.orden < b.orden;
    });
    QString r;
    int pos = 0;
    for (const Edicion& x : e) {
        // An edit starting inside a range already replaced is skipped, so no text is copied twice.
        if (x.desde < pos) continue;
        r += t.mid(pos, x.desde - pos) + x.texto;
        pos = std::max(pos, x.hasta);
    }
    return r + t.mid(pos);
}

// Where things stand at the top level of a statement.
struct Mapa {
    // False when the text could not be tokenized; the positions then mean nothing.
    bool valido = false;
    int fin = 0;          // end of the statement (before trailing semicolons)
    int inicioSelect = 0; // the main SELECT (after a WITH list)
    // An index into the token list, whereas the other positions are character offsets; -1 when
    // there is no top-level WHERE.
    int where = -1;       // the WHERE keyword's token
    int finWhere = 0;     // where its condition ends
    int ordenDesde = -1, ordenHasta = -1;
    // Used only when where is -1.
    int insercion = 0; // where a new WHERE goes
};

bool esSiguiente(const std::vector<Token>& t, size_t i, const char* palabra) {
    return i + 1 < t.size() && t[i + 1].is(palabra);
}

// "SELECT a FROM t ORDER BY a;" gives fin 26, leaving out the semicolon, insercion 16 and an order
// range of 16 to 26. Clauses inside parentheses are passed over, so a subquery's WHERE or ORDER BY
// is not taken for the statement's own.
Mapa mapear(const QString& texto) {
    Mapa m;
    db::tsql::TokenizeError err;
    const auto t = db::tsql::tokenize(texto, &err);
    if (err.native != 0) return m;
    size_t n = t.size();
    while (n > 0 && t[n - 1].kind == TokenKind::Semi)
        --n;
    m.fin = n > 0 ? t[n - 1].pos + t[n - 1].len : 0;
    size_t i0 = 0;
    while (i0 < n && t[i0].kind == TokenKind::Semi)
        ++i0;
    int depth = 0;
    bool conWith = i0 < n && t[i0].is("WITH");
    bool enPrincipal = !conWith;
    m.inicioSelect = i0 < n ? t[i0].pos : 0;
    m.insercion = m.fin;
    bool insercionFija = false;
    for (size_t i = i0; i < n; ++i) {
        const Token& k = t[i];
        if (k.kind == TokenKind::LParen)
            ++depth;
        else if (k.kind == TokenKind::RParen)
            --depth;
        if (depth != 0 || k.kind != TokenKind::Word) continue;
        // The bodies of a WITH list are in parentheses, so the first SELECT met at depth 0 is the
        // main one. Until then no clause is recorded.
        if (!enPrincipal) {
            if (k.is("SELECT")) {
                enPrincipal = true;
                m.inicioSelect = k.pos;
            }
            continue;
        }
        const bool corte = (k.is("GROUP") && esSiguiente(t, i, "BY")) || k.is("HAVING") ||
                           (k.is("ORDER") && esSiguiente(t, i, "BY")) || k.is("UNION") || k.is("EXCEPT") ||
                           k.is("INTERSECT") || k.is("OPTION");
        if (k.is("WHERE") && m.where < 0) {
            m.where = int(i);
            m.finWhere = m.fin;
            // Looks ahead for the clause that ends the condition; if none follows, the condition
            // runs to the end of the statement.
            for (size_t j = i + 1; j < n; ++j) {
                const Token& q = t[j];
                if (q.kind == TokenKind::LParen)
                    ++depth;
                else if (q.kind == TokenKind::RParen)
                    --depth;
                if (depth != 0) continue;
                if ((q.is("GROUP") && esSiguiente(t, j, "BY")) || q.is("HAVING") ||
                    (q.is("ORDER") && esSiguiente(t, j, "BY")) || q.is("UNION") || q.is("EXCEPT") ||
                    q.is("INTERSECT") || q.is("OPTION")) {
                    m.finWhere = q.pos;
                    break;
                }
            }
            // The outer loop goes over these same tokens again, so the depth counted while looking
            // ahead must not carry over.
            depth = 0;
        }
        // A new WHERE has to stand before the first of these clauses, so only the first one sets
        // the place.
        if (corte && !insercionFija && m.where < 0) {
            m.insercion = k.pos;
            insercionFija = true;
        }
        if (k.is("ORDER") && esSiguiente(t, i, "BY")) {
            m.ordenDesde = k.pos;
            m.ordenHasta = m.fin;
            int d = 0;
            for (size_t j = i + 2; j < n; ++j) {
                if (t[j].kind == TokenKind::LParen)
                    ++d;
                else if (t[j].kind == TokenKind::RParen)
                    --d;
                // The order list stops before a top-level OPTION or FOR, so replacing or removing
                // the order leaves that tail in place.
                if (d == 0 && (t[j].is("OPTION") || t[j].is("FOR"))) {
                    m.ordenHasta = t[j].pos;
                    break;
                }
            }
        }
    }
    m.valido = true;
    return m;
}

} // namespace

// Compares word tokens, not substrings, so a column named UPDATED does not count as UPDATE. INTO
// is listed because SELECT ... INTO creates a table.
bool ConsultaProhibida(const QString& consulta) {
    db::tsql::TokenizeError err;
    const auto t = db::tsql::tokenize(consulta, &err);
    // What cannot be split into tokens cannot be judged, so it counts as forbidden.
    if (err.native != 0) return true;
    static const char* const palabras[] = {
        "DELETE", "INSERT", "UPDATE",   "DROP",   "TRUNCATE",   "ALTER",     "CREATE",
        "RENAME", "MERGE",  "GRANT",    "REVOKE", "EXEC",       "EXECUTE",   "INTO",
        "DENY",   "DBCC",   "SHUTDOWN", "KILL",   "OPENROWSET", "OPENQUERY", "OPENDATASOURCE",
        // Transaction control and the embedded engine's own statements.
        "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE", "ATTACH", "DETACH", "PRAGMA", "VACUUM", "REINDEX",
        "WAITFOR", "BACKUP", "RESTORE"};
    for (size_t i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        if (k.kind != TokenKind::Word) continue;
        for (const char* p : palabras)
            if (k.is(p)) return true;
        // REPLACE the function is harmless; the statement (other dialects) is not.
        if (k.is("REPLACE") && !(i + 1 < t.size() && t[i + 1].kind == TokenKind::LParen)) return true;
        // LOCK can also be an ordinary name, so the word after it decides.
        if (k.is("LOCK") && esSiguiente(t, i, "TABLE")) return true;
        if (k.is("BEGIN") && (esSiguiente(t, i, "TRANSACTION") || esSiguiente(t, i, "TRAN"))) return true;
    }
    return false;
}

// Trailing semicolons are allowed: "SELECT 1;" passes, "SELECT 1; SELECT 2" does not. Parentheses
// must balance and never close early, so "SELECT 1) FROM (SELECT 2" fails although its counts
// match. An empty text passes.
bool ConsultaUnica(const QString& consulta) {
    db::tsql::TokenizeError err;
    const auto t = db::tsql::tokenize(consulta, &err);
    if (err.native != 0) return false;
    size_t n = t.size();
    while (n > 0 && t[n - 1].kind == TokenKind::Semi)
        --n;
    int nivel = 0;
    for (size_t i = 0; i < n; ++i) {
        if (t[i].kind == TokenKind::Semi) return false;
        if (t[i].kind == TokenKind::LParen) ++nivel;
        // A parenthesis closed that was never opened would close the check's own.
        if (t[i].kind == TokenKind::RParen && --nivel < 0) return false;
    }
    return nivel == 0;
}

// The character after the word is checked so that a longer name stays whole: "where(a=1)" becomes
// "(a=1)", but "whereabouts=1" is unchanged. A lone "where" gives an empty text.
QString SinPalabraWhere(const QString& where) {
    QString w = where.trimmed();
    if (w.startsWith(QStringLiteral("where"), Qt::CaseInsensitive) &&
        (w.size() == 5 || w.at(5).isSpace() || w.at(5) == u'('))
        w = w.mid(5).trimmed();
    return w;
}

// A blank condiciones adds no filter, and a blank orderBy keeps the query's own order; otherwise
// the new order replaces the existing one.
QString UnirConsulta(const QString& consulta, const QString& condiciones, const QString& orderBy) {
    const QString c = condiciones.trimmed();
    const Mapa m = mapear(consulta);
    if (!m.valido) {
        // With no map to go by, both parts are simply appended to the end.
        QString r = consulta;
        if (!c.isEmpty()) r += QStringLiteral(" WHERE ") + c;
        return r + orderBy;
    }
    std::vector<Edicion> e;
    if (!c.isEmpty()) {
        if (m.where >= 0) {
            db::tsql::TokenizeError err;
            // Tokenized again because the map holds only the index of the WHERE; the text is the
            // same, so the index still fits.
            const auto t = db::tsql::tokenize(consulta, &err);
            const int desde = t[size_t(m.where)].pos + t[size_t(m.where)].len;
            // Both sides get parentheses because AND binds tighter than OR: "a=1 OR b=2" joined
            // with "c=3" becomes "(a=1 OR b=2) AND (c=3)".
            const QString propia = consulta.mid(desde, m.finWhere - desde).trimmed();
            e.push_back({desde, m.finWhere,
                         QStringLiteral(" (") + propia + QStringLiteral(") AND (") + c + QStringLiteral(") "),
                         0});
        } else {
            e.push_back({m.insercion, m.insercion, QStringLiteral(" WHERE ") + c + u' ', 0});
        }
    }
    if (!orderBy.trimmed().isEmpty()) {
        if (m.ordenDesde >= 0)
            e.push_back({m.ordenDesde, m.ordenHasta, orderBy.trimmed() + u' ', 1});
        else
            e.push_back({m.fin, m.fin, u' ' + orderBy.trimmed(), 1});
    }
    // Cutting at fin drops trailing semicolons, so an order added at the end does not land after
    // one.
    return aplicar(consulta.left(m.fin), e).trimmed();
}

QString QuitarOrderBy(const QString& consulta) {
    const Mapa m = mapear(consulta);
    if (!m.valido) return consulta;
    std::vector<Edicion> e;
    if (m.ordenDesde >= 0) e.push_back({m.ordenDesde, m.ordenHasta, QString(), 0});
    return aplicar(consulta.left(m.fin), e).trimmed();
}

// TOP 0 asks for the columns without any rows. The ORDER BY is taken out because SQL Server
// rejects one in a derived table that has no TOP: "SELECT a FROM t ORDER BY a" is wrapped as
// "SELECT a FROM t ".
QString ConsultaDeControl(const QString& consulta) {
    const Mapa m = mapear(consulta);
    if (!m.valido) return QStringLiteral("SELECT TOP 0 * FROM (") + consulta + QStringLiteral(") AS _BxChk");
    // The WITH list stays in front; the SELECT after it is what gets wrapped.
    const QString prefijo = consulta.left(m.inicioSelect);
    const int corte = m.ordenDesde >= 0 ? m.ordenDesde : m.fin;
    QString cuerpo = consulta.mid(m.inicioSelect, corte - m.inicioSelect);
    if (m.ordenDesde >= 0) cuerpo += consulta.mid(m.ordenHasta, m.fin - m.ordenHasta);
    return prefijo + QStringLiteral("SELECT TOP 0 * FROM (") + cuerpo + QStringLiteral(") AS _BxChk");
}

} // namespace datagrid::filtros
