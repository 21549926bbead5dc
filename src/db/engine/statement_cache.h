#pragma once
// Prepared statements kept by their shape: statement texts that differ only in their literals share
// one prepared statement, the literals bound as its parameters. Preparing is most of the cost of a
// short statement, and the program writes the same statements over and over with other values.
#include "db/engine/types.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <list>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db::detail {

// A literal taken out of a statement's text: a whole number that fits 64 bits, a text, or (when
// asked for) a number with a point.
struct LiftedLiteral {
    bool isText = false;
    bool isReal = false;
    long long whole = 0;
    double real = 0;
    QByteArray text; // UTF-8, quotes undone
    int pos = 0, len = 0; // where it stands in the statement's text, as written
    bool sameValue(const LiftedLiteral& o) const {
        return isText == o.isText && isReal == o.isReal &&
               (isText ? text == o.text : isReal ? real == o.real : whole == o.whole);
    }
};

// Where the number literal starting at p[i] ends (digits and points, then an exponent);
// `whole` is false when it has a point or an exponent.
inline int numberEnd(const char* p, int i, int n, bool& whole) {
    whole = true;
    while (i < n && ((p[i] >= '0' && p[i] <= '9') || p[i] == '.')) {
        whole = whole && p[i] != '.';
        ++i;
    }
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        whole = false;
        ++i;
        if (i < n && (p[i] == '+' || p[i] == '-')) ++i;
        while (i < n && p[i] >= '0' && p[i] <= '9')
            ++i;
    }
    return i;
}

// One SELECT / INSERT / UPDATE / DELETE (or WITH ...): its text with every whole number and text
// literal as "?" in `shape`, the literals in `literals` in order. Literals whose meaning a
// parameter would change stay in the text (ORDER BY 1, GROUP BY 2, the sizes of a type), and so do
// numbers with a point or an exponent and numbers past 64 bits, which SQLite reads its own way.
// A statement without literals is its own shape. False for anything else (several statements,
// comments, parameters already, blob literals): the text then runs as written. With `decimals`,
// numbers with a point and at most 15 digits are taken out too (as the double SQLite reads).
bool liftLiterals(const QByteArray& sql, QByteArray& shape, std::vector<LiftedLiteral>& literals,
                  bool decimals = false);

// Binds `literals` to ?1..?n; `copy` when the statement outlives them (a stream read later).
void bindLifted(sqlite3_stmt* st, const std::vector<LiftedLiteral>& literals, bool copy);

// The shapes' prepared statements of one connection, the least recently used let go past
// `capacity`. Each statement is reset after every run, so none is active between runs; clear()
// finalizes them all and must run before the connection closes.
class StatementCache {
public:
    struct Entry {
        sqlite3_stmt* st = nullptr;
        // the result's columns as described the last time, and SQLite's reprepare count then
        std::vector<ColumnInfo> columns;
        std::vector<bool> typed;
        int reprepared = -1;
    };

    explicit StatementCache(size_t capacity = 64) : m_capacity(capacity) {}
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The statement of `shape`, prepared on first use. Null when the shape does not prepare as
    // exactly one statement whose result columns are not named after a parameter: the original
    // text then runs as written (and reports its own errors). A shape refused for its form (a
    // parameter where SQLite takes none) is remembered; one whose table is missing is tried again.
    Entry* get(sqlite3* db, const QByteArray& shape);
    // Hands the statement of `shape` over (a stream steps it as its reader moves); the cache
    // forgets it. Null when it holds none.
    sqlite3_stmt* take(const QByteArray& shape);
    void clear();
    size_t size() const { return m_order.size(); }

private:
    size_t m_capacity;
    std::list<std::pair<QByteArray, Entry>> m_order; // most recent first
    QHash<QByteArray, std::list<std::pair<QByteArray, Entry>>::iterator> m_index;
    QSet<QByteArray> m_refused; // shapes that run by their text
};

} // namespace db::detail
