/*
 * Turns a statement's text into a shape with its literals pulled out, and keeps one prepared
 * statement per shape in a list ordered by use. liftLiterals scans the text once and yields the
 * shape and its literals in the same left-to-right order; get finds or prepares the shape's
 * statement, and bindLifted fills its parameters from that order. A false from liftLiterals or a
 * null from get sends the caller back to the original text. The list owns the statements while the
 * hash index holds iterators into it, so both have to change together.
 */
#include "db/engine/statement_cache.h"

#include <cstring>
#include <sqlite3.h>

namespace db::detail {

namespace {

// Bytes from 0x80 up count as word characters, so a UTF-8 name is scanned as one word; the cast is
// needed because plain char may be signed.
bool liftWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           (static_cast<unsigned char>(c) >= 0x80);
}

// N includes the closing zero of the literal, hence N - 1. Testing the length first keeps "orders"
// from matching "order".
template <size_t N>
bool isWord(const char* p, int n, const char (&word)[N]) {
    return n == int(N - 1) && sqlite3_strnicmp(p, word, int(N - 1)) == 0;
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// Copies the text into shape in one pass, with "?" for each lifted literal: "DELETE FROM t WHERE a
// = 'x' AND b = 5" becomes "DELETE FROM t WHERE a = ? AND b = ?" with x and 5 in literals. After a
// false, shape and literals may hold a partial or an earlier result and must not be used.
bool liftLiterals(const QByteArray& sql, QByteArray& shape, std::vector<LiftedLiteral>& literals, bool decimals) {
    const char* p = sql.constData();
    const int n = int(sql.size());
    int i = 0;
    // Leading blanks and parentheses are skipped just to find the first word. The main scan starts
    // again at 0, so they are still copied and counted in depth.
    while (i < n && (blank(p[i]) || p[i] == '('))
        ++i;
    {
        int j = i;
        while (j < n && liftWordChar(p[j]))
            ++j;
        if (!isWord(p + i, j - i, "select") && !isWord(p + i, j - i, "insert") && !isWord(p + i, j - i, "update") &&
            !isWord(p + i, j - i, "delete") && !isWord(p + i, j - i, "with"))
            return false;
    }
    shape.clear();
    shape.reserve(n);
    literals.clear();
    // Per depth of parentheses: whether literals there keep their place in the text (the terms of
    // ORDER BY / GROUP BY, where a number names a column; the sizes in a type).
    std::vector<char> keep(1, 0);
    int depth = 0;
    // the last two words, for "ORDER BY", "GROUP BY" and "AS type("
    const char* w1 = nullptr;
    int n1 = 0;
    const char* w2 = nullptr;
    int n2 = 0;
    bool lastWasWord = false; // the token just before is a word (a "(" after it opens a type's sizes)
    i = 0;
    while (i < n) {
        const char c = p[i];
        if (c == '\'') {
            // a text literal; one right after a word is X'..' or a prefix: not ours
            if (lastWasWord && !blank(p[i - 1])) return false;
            LiftedLiteral l;
            l.isText = true;
            int j = i + 1;
            for (;;) {
                // When a doubled quote ends the text, j equals n: memchr then searches zero bytes
                // and returns null, and the unclosed literal is turned down.
                const char* q = static_cast<const char*>(std::memchr(p + j, '\'', size_t(n - j)));
                if (!q) return false;
                const int k = int(q - p);
                l.text.append(p + j, k - j);
                if (k + 1 < n && p[k + 1] == '\'') { // '' is one quote
                    l.text += '\'';
                    j = k + 2;
                    continue;
                }
                j = k + 1;
                break;
            }
            if (keep[size_t(depth)]) {
                shape.append(p + i, j - i);
            } else {
                shape += '?';
                l.pos = i;
                l.len = j - i;
                literals.push_back(std::move(l));
            }
            i = j;
            lastWasWord = false;
            continue;
        }
        if (c == '"' || c == '[' || c == '`') { // a quoted name, as it stands
            const char close = c == '[' ? ']' : c;
            int j = i + 1;
            while (j < n && p[j] != close)
                ++j;
            if (j >= n) return false;
            shape.append(p + i, j + 1 - i);
            i = j + 1;
            lastWasWord = true;
            // The quoted name takes a place in the word history but without its text, so a column
            // called "order" cannot pass for the keyword, while an AS before it is still found in
            // w2 by a "(" that follows.
            w2 = w1;
            n2 = n1;
            w1 = nullptr;
            n1 = 0;
            continue;
        }
        // Digits inside a name such as t1 do not get here, since the word branch takes the name
        // whole. A sign is no part of the literal: -5 becomes -? with 5 lifted.
        if ((c >= '0' && c <= '9') || (c == '.' && i + 1 < n && p[i + 1] >= '0' && p[i + 1] <= '9')) {
            bool whole = true;
            int j = numberEnd(p, i, n, whole);
            if (j < n && liftWordChar(p[j])) return false; // 0x1F, 1st ...
            bool fits = false;
            long long v = 0;
            // fits stays false on overflow, so 9223372036854775808 is left in the text.
            if (whole) v = QByteArray::fromRawData(p + i, j - i).toLongLong(&fits);
            // Above 0 only for a number that may be lifted as a double. 1.25 counts 3 and is
            // lifted; in 1.5e3 the e alone adds 99, which is past the limit of 15, so it stays in
            // the text.
            int digits = 0;
            if (decimals && !whole && !keep[size_t(depth)])
                for (int k = i; k < j; ++k)
                    digits += p[k] >= '0' && p[k] <= '9' ? 1 : p[k] == '.' ? 0 : 99; // no exponent
            if (fits && !keep[size_t(depth)]) {
                LiftedLiteral l;
                l.whole = v;
                l.pos = i;
                l.len = j - i;
                literals.push_back(std::move(l));
                shape += '?';
            } else if (digits > 0 && digits <= 15) {
                LiftedLiteral l;
                l.isReal = true;
                l.real = QByteArray::fromRawData(p + i, j - i).toDouble();
                l.pos = i;
                l.len = j - i;
                literals.push_back(std::move(l));
                shape += '?';
            } else {
                // decimals and wide numbers are SQLite's (or the adapter's) to read
                shape.append(p + i, j - i);
            }
            i = j;
            lastWasWord = false;
            continue;
        }
        if (c == '$') return false; // $name is a parameter
        if (liftWordChar(c)) {
            int j = i;
            while (j < n && liftWordChar(p[j]))
                ++j;
            const char* w = p + i;
            const int len = j - i;
            // w1 is still the word before this one, as the history moves on further down. In
            // "ORDER BY 1, 2 LIMIT 5" the 1 and 2 stay, then LIMIT clears the flag and 5 is
            // lifted.
            if (isWord(w, len, "by") && w1 && (isWord(w1, n1, "order") || isWord(w1, n1, "group"))) {
                keep[size_t(depth)] = 1;
            } else if (isWord(w, len, "limit") || isWord(w, len, "offset") || isWord(w, len, "having") ||
                       isWord(w, len, "window") || isWord(w, len, "union") || isWord(w, len, "intersect") ||
                       isWord(w, len, "except") || isWord(w, len, "select") || isWord(w, len, "from") ||
                       isWord(w, len, "where") || isWord(w, len, "values") || isWord(w, len, "set")) {
                // Clears the flag at this depth only: a subquery inside an ORDER BY term has its
                // own entry, and the outer one holds again after its ")".
                keep[size_t(depth)] = 0;
            }
            shape.append(w, len);
            w2 = w1;
            n2 = n1;
            w1 = w;
            n1 = len;
            i = j;
            lastWasWord = true;
            continue;
        }
        // Literals and quoted names were consumed above, so a "?" or "--" inside them does not
        // turn the statement down.
        switch (c) {
        case '?':
        case ':':
        case '@':
        case '#':
            return false; // parameters of its own (or a name SQLite reads as one)
        case '-':
            if (i + 1 < n && p[i + 1] == '-') return false;
            break;
        case '/':
            if (i + 1 < n && p[i + 1] == '*') return false;
            break;
        // Closing semicolons are dropped from the shape, so "SELECT a FROM t;" and "SELECT a FROM
        // t" share a statement.
        case ';': {
            int j = i + 1;
            while (j < n && (blank(p[j]) || p[j] == ';'))
                ++j;
            if (j < n) return false; // several statements
            i = n;
            continue;
        }
        case '(': {
            // "AS name(" or "name(" after AS: the sizes of a type stay
            const bool typeSizes = lastWasWord && w2 && isWord(w2, n2, "as");
            // keep has one entry more than depth, so depth - 1 is the enclosing level. In "CAST(a
            // AS DECIMAL(18,2))" w2 is AS at the second "(", so 18 and 2 stay; in "WITH x AS (" AS
            // is w1 and the numbers inside are lifted.
            ++depth;
            // "ORDER BY (1)" is still the first column: the terms' parentheses keep as they do
            keep.push_back(typeSizes || keep[size_t(depth - 1)] ? 1 : 0);
            break;
        }
        case ')':
            // Turning down an unmatched ")" also protects the base entry of keep from being
            // popped.
            if (depth == 0) return false;
            --depth;
            keep.pop_back();
            break;
        default:
            break;
        }
        shape += c;
        // Blanks leave the history alone, so ORDER and BY may stand on different lines. Other
        // characters, except "(", break it.
        if (!blank(c)) {
            lastWasWord = false;
            if (c != '(') {
                w1 = nullptr;
                n1 = 0;
                w2 = nullptr;
                n2 = 0;
            }
        }
        ++i;
    }
    if (depth != 0) return false;
    // past SQLite's bound on parameters the text runs as written
    return literals.size() <= 999;
}

// Parameters count from 1, so literal k goes to k + 1. Without copy SQLite keeps pointers into the
// literals' text, which must then stay alive and unchanged while the statement uses it.
void bindLifted(sqlite3_stmt* st, const std::vector<LiftedLiteral>& literals, bool copy) {
    for (size_t k = 0; k < literals.size(); ++k) {
        const LiftedLiteral& l = literals[k];
        const int at = int(k) + 1;
        if (l.isText)
            sqlite3_bind_text(st, at, l.text.constData(), int(l.text.size()), copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
        else if (l.isReal)
            sqlite3_bind_double(st, at, l.real);
        else
            sqlite3_bind_int64(st, at, l.whole);
    }
}

// A hit is moved to the front with splice, which relinks the node and keeps the iterators in
// m_index valid. The returned pointer lasts until its entry is evicted, taken or cleared.
StatementCache::Entry* StatementCache::get(sqlite3* db, const QByteArray& shape) {
    if (const auto it = m_index.constFind(shape); it != m_index.cend()) {
        if (*it != m_order.begin()) m_order.splice(m_order.begin(), m_order, *it);
        return &m_order.front().second;
    }
    if (m_refused.contains(shape)) return nullptr;
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    const bool prepared = sqlite3_prepare_v2(db, shape.constData(), int(shape.size()), &st, &tail) == SQLITE_OK;
    // Leaves without adding to m_refused, so the next call prepares again. A failed prepare sets
    // st to null, so there is nothing to finalize.
    if (!prepared && !std::strstr(sqlite3_errmsg(db), "syntax error")) return nullptr; // names resolved at the run
    // SQLite reports OK with a null statement for a text that holds no SQL, so st is tested too.
    bool usable = prepared && st;
    for (const char* t = tail; usable && t && *t; ++t)
        usable = blank(*t) || *t == ';';
    // a result column named after its expression would show "?" where the text had a value
    for (int c = 0; usable && c < sqlite3_column_count(st); ++c) {
        // "SELECT 5" names its column 5 but its shape would name it "?", so that shape is refused;
        // "SELECT 5 AS n" passes.
        const char* name = sqlite3_column_name(st, c);
        usable = name && !std::strchr(name, '?');
    }
    if (!usable) {
        sqlite3_finalize(st);
        // Bounds the set by emptying it whole; a forgotten shape is just prepared and refused once
        // more.
        if (m_refused.size() >= 512) m_refused.clear();
        m_refused.insert(shape);
        return nullptr;
    }
    Entry e;
    e.st = st;
    m_order.emplace_front(shape, std::move(e));
    m_index.insert(shape, m_order.begin());
    // One entry is added per call, so dropping one is enough. The index entry is found by the key
    // stored in the node, so it has to go before pop_back.
    if (m_order.size() > m_capacity) {
        sqlite3_finalize(m_order.back().second.st);
        m_index.remove(m_order.back().first);
        m_order.pop_back();
    }
    return &m_order.front().second;
}

// Finalizes nothing: the caller owns the statement from here on, and a later get of the shape
// prepares a new one. The node is erased through the iterator in the index, so the index entry
// goes last.
sqlite3_stmt* StatementCache::take(const QByteArray& shape) {
    const auto it = m_index.find(shape);
    if (it == m_index.end()) return nullptr;
    sqlite3_stmt* st = (*it)->second.st;
    m_order.erase(*it);
    m_index.erase(it);
    return st;
}

// Forgets the refused shapes too, so they get a new try afterwards.
void StatementCache::clear() {
    for (auto& [shape, e] : m_order)
        sqlite3_finalize(e.st);
    m_order.clear();
    m_index.clear();
    m_refused.clear();
}

} // namespace db::detail
