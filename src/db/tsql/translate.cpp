#include "db/tsql/datetext.h"
#include "db/tsql/internal.h"
#include "db/tsql/exact.h"
#include "db/tsql/shape.h"
#include "db/tsql/statement_rule.h"
#include "db/tsql/tokenizer.h"
#include "db/tsql/tsql.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <atomic>
#include <list>
#include <utility>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace db::tsql {
namespace {

namespace native {
constexpr int kSyntax = 102;
}

using Toks = std::vector<Token>;

struct Piece {
    enum class K { Atom, Op, Comma, Word, Other };
    K k = K::Other;
    QString text;
    bool space = false;
    bool str = false;     // a string literal
    bool num = false;     // a number literal
    bool textish = false; // a call or a joined text: comparisons with it need the collation
    bool written = false; // a literal a column receives as it stands (its column keeps its form)
    QString upper;        // keywords
    QString type;         // "p,s": the exact type the text gives the value (a literal, a conversion)
    bool computed = false; // an aggregate or a computed value that may be wide: ordered through tsql_key
};

// A text holding a number a double cannot give back ('1234567890123456.78'): written into an
// amount column it must keep every digit, which the column's affinity would not.
std::optional<Decimal> wideNumberText(QStringView text) {
    int digits = 0;
    for (QChar c : text) {
        if (c.isDigit()) ++digits;
        else if (c != u'.' && c != u'-' && c != u'+' && c != u' ') return std::nullopt;
    }
    if (digits <= 15) return std::nullopt;
    const auto d = Decimal::fromText(text);
    return d && d->wide() ? d : std::nullopt;
}

// The schema of the translation under way (translate()).
thread_local const Schema* tSchema = nullptr;

// The exact type of a column name, where the schema tells it.
QString columnType(const QString& name) {
    if (!tSchema || tSchema->exactColumns.isEmpty()) return {};
    return tSchema->exactColumns.value(name.toLower());
}

// The exact type of a number literal as the server reads it: 2.50 is decimal(3,2), 0.5
// decimal(1,1), 7 decimal(1,0) beside a decimal. Empty for a float literal or past 38 digits.
QString literalType(QStringView text) {
    if (text.contains(u'e') || text.contains(u'E')) return {};
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.left(point);
    int intDigits = 0;
    bool lead = true;
    for (QChar c : whole) {
        if (!c.isDigit()) continue;
        if (lead && c == u'0') continue;
        lead = false;
        ++intDigits;
    }
    const int scale = point < 0 ? 0 : int(text.size() - point - 1);
    const int precision = std::max(1, intDigits + scale);
    if (precision > 38) return {};
    // a whole literal past a bigint is a decimal as well
    const bool decimal = point >= 0 || precision > 18;
    return QStringLiteral("%1%2,%3").arg(decimal ? QStringLiteral("d") : QString()).arg(precision).arg(scale);
}

// An operand whose type is exact (a decimal or money column, literal or conversion): compared and
// ordered through tsql_key, which places a wide value (db/tsql/exact.h) among the others.
bool exactType(const QString& type) {
    return type.startsWith(u'd') || type.startsWith(u'm');
}

// The parts of a type text: money, decimal or whole, its precision and scale; nullopt for an
// unknown type (a column the schema does not tell, a float).
struct ExactParts {
    bool money = false, decimal = false;
    int precision = 0, scale = 0;
};
std::optional<ExactParts> exactParts(const QString& type) {
    if (type.isEmpty()) return std::nullopt;
    ExactParts r;
    QStringView digits(type);
    if (type.startsWith(u'm')) r.money = true, digits = digits.mid(1);
    else if (type.startsWith(u'd')) r.decimal = true, digits = digits.mid(1);
    const qsizetype comma = digits.indexOf(u',');
    if (comma < 0) return std::nullopt; // "d": a decimal of unknown scale
    bool ok1 = false, ok2 = false;
    r.precision = digits.left(comma).toInt(&ok1);
    r.scale = digits.mid(comma + 1).toInt(&ok2);
    if (!ok1 || !ok2) return std::nullopt;
    return r;
}

QString typeText(const ExactParts& p) {
    if (p.money) return QStringLiteral("m19,4");
    return QStringLiteral("%1%2,%3").arg(p.decimal ? QStringLiteral("d") : QString()).arg(p.precision).arg(p.scale);
}

// A decimal's precision past 38 takes digits off its scale, keeping at least `least` of them.
ExactParts capped(ExactParts r, int least) {
    if (r.precision > 38) {
        r.scale = std::max(std::min(r.scale, least), r.scale - (r.precision - 38));
        r.precision = 38;
    }
    return r;
}

// The type the server gives `a op b`: money beside any exact number stays money; two whole
// numbers stay whole; otherwise a decimal of the server's precision and scale. Empty where an
// operand's type is unknown, "d" when one of them is exact all the same.
QString arithType(const QString& a, const QString& b, QChar op) {
    const auto x = exactParts(a), y = exactParts(b);
    if (!x || !y) return exactType(a) || exactType(b) ? QStringLiteral("d") : QString();
    if (x->money || y->money) return QStringLiteral("m19,4");
    const int p1 = x->precision, s1 = x->scale, p2 = y->precision, s2 = y->scale;
    ExactParts r;
    r.decimal = x->decimal || y->decimal;
    if (!r.decimal) {
        r.precision = std::max(p1, p2);
        return typeText(r);
    }
    switch (op.unicode()) {
    case u'*':
        r.precision = p1 + p2 + 1, r.scale = s1 + s2;
        return typeText(capped(r, 6));
    case u'/':
        r.scale = std::max(6, s1 + p2 + 1), r.precision = p1 - s1 + s2 + r.scale;
        return typeText(capped(r, 6));
    case u'%':
        r.scale = std::max(s1, s2), r.precision = std::min(p1 - s1, p2 - s2) + r.scale;
        return typeText(r);
    default:
        r.scale = std::max(s1, s2), r.precision = std::max(p1 - s1, p2 - s2) + r.scale + 1;
        return typeText(capped(r, 6));
    }
}

// The type the server gives an aggregate of a value of `type`: SUM of a decimal widens to 38 digits
// at its scale, AVG keeps at least 6 decimals, MIN and MAX keep the type; money stays money. Empty
// for other aggregates or an unknown type (a whole number's SUM is told elsewhere).
QString aggregateType(const QString& function, const QString& type) {
    const auto x = exactParts(type);
    if (!x || !(x->money || x->decimal)) return {};
    if (function == u"MIN" || function == u"MAX" || x->money) return typeText(*x);
    ExactParts r = *x;
    if (function == u"SUM") r.precision = 38;
    else if (function == u"AVG") r.precision = 38, r.scale = std::max(r.scale, 6);
    else return {};
    return typeText(r);
}

// The type of a value that takes one of several (CASE's results, COALESCE): money over decimal
// over whole numbers, a decimal wide enough for each. NULL results count for nothing.
QString commonType(const std::vector<QString>& types) {
    std::optional<ExactParts> r;
    int whole = 0;
    for (const QString& type : types) {
        if (type == u"NULL") continue;
        const auto x = exactParts(type);
        if (!x) return std::any_of(types.begin(), types.end(), exactType) ? QStringLiteral("d") : QString();
        if (!r) {
            r = x;
            whole = x->precision - x->scale;
            continue;
        }
        r->money = r->money || x->money;
        r->decimal = r->decimal || x->decimal;
        whole = std::max(whole, x->precision - x->scale);
        r->scale = std::max(r->scale, x->scale);
        r->precision = whole + r->scale;
    }
    if (!r) return {};
    return typeText(capped(*r, 6));
}

// The exact type a conversion gives: decimal(p,s) ("d" before them: a whole value is still a
// decimal), money ("m"), int ...; empty for any other.
QString convertedType(const QString& target) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(decimal|numeric|dec|money|smallmoney|bigint|int|smallint|tinyint)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(target);
    if (!m.hasMatch()) return {};
    const QString base = m.captured(1).toLower();
    if (base == u"money") return QStringLiteral("m19,4");
    if (base == u"smallmoney") return QStringLiteral("m10,4");
    if (base == u"bigint") return QStringLiteral("19,0");
    if (base == u"int") return QStringLiteral("10,0");
    if (base == u"smallint") return QStringLiteral("5,0");
    if (base == u"tinyint") return QStringLiteral("3,0");
    const int p = m.captured(2).isEmpty() ? 18 : m.captured(2).toInt();
    const int sc = m.captured(3).toInt();
    if (p < 1 || p > 38 || sc > p) return {};
    return QStringLiteral("d%1,%2").arg(p).arg(sc);
}

QString quoteName(const QString& n) {
    QString s = n;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

QString quoteString(const QString& v) {
    QString s = v;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

const QSet<QString>& keywords() {
    static const QSet<QString> set = {
        "SELECT", "FROM",      "WHERE",      "AND",    "OR",      "NOT",        "AS",      "ON",
        "JOIN",   "INNER",     "LEFT",       "RIGHT",  "OUTER",   "FULL",       "CROSS",   "GROUP",
        "BY",     "ORDER",     "HAVING",     "UNION",  "ALL",     "DISTINCT",   "CASE",    "WHEN",
        "THEN",   "ELSE",      "END",        "IN",     "IS",      "LIKE",       "BETWEEN", "EXISTS",
        "INTO",   "VALUES",    "SET",        "UPDATE", "DELETE",  "INSERT",     "ASC",     "DESC",
        "TOP",    "PERCENT",   "WITH",       "ESCAPE", "COLLATE", "LIMIT",      "ANY",     "SOME",
        "CREATE", "VIEW",      "TABLE",      "DROP",   "ALTER",   "INDEX",      "EXCEPT",  "INTERSECT",
        "OVER",   "PARTITION", "IF",         "BEGIN",  "EXEC",    "EXECUTE",    "TIES",    "PRIMARY",
        "KEY",    "DEFAULT",   "REFERENCES", "UNIQUE", "CHECK",   "CONSTRAINT", "FOREIGN", "TEMP"};
    return set;
}

const QSet<QString>& tableHints() {
    static const QSet<QString> set = {"NOLOCK",       "READUNCOMMITTED", "ROWLOCK",       "UPDLOCK",
                                      "HOLDLOCK",     "READPAST",        "TABLOCK",       "TABLOCKX",
                                      "PAGLOCK",      "XLOCK",           "NOWAIT",        "INDEX",
                                      "SERIALIZABLE", "REPEATABLEREAD",  "READCOMMITTED", "NOEXPAND",
                                      "FORCESEEK",    "FORCESCAN",       "SNAPSHOT"};
    return set;
}

const QSet<QString>& textCalls() {
    static const QSet<QString> set = {"IFNULL",  "ISNULL",    "LTRIM",    "RTRIM", "TRIM",        "UPPER",
                                      "LOWER",   "SUBSTRING", "SUBSTR",   "LEFT",  "RIGHT",       "REPLACE",
                                      "CONVERT", "CAST",      "COALESCE", "STR",   "REPLICATE",   "SPACE",
                                      "IIF",     "NULLIF",    "MAX",      "MIN",   "TRY_CONVERT", "TRY_CAST"};
    return set;
}

// 'dd/mm/yyyy[ hh:mm[:ss]]' is how the program writes dates (DATEFORMAT dmy): always a date.
bool looksDayFirst(QStringView v) {
    return v.size() >= 8 && v.size() <= 23 && v[0].isDigit() &&
           (v[1] == u'/' || (v.size() > 2 && v[2] == u'/'));
}

// The program's own date literal, 'yyyy-MM-ddTHH:mm:ss': a date wherever it stands.
bool looksIsoDateTime(QStringView v) {
    return v.size() == 19 && v[4] == u'-' && v[7] == u'-' && v[10] == u'T' && v[13] == u':' &&
           v[16] == u':' && v[0].isDigit() && v[18].isDigit();
}

int matchParen(const Toks& t, int i, int e) {
    int depth = 0;
    for (int j = i; j < e; ++j) {
        if (t[j].kind == TokenKind::LParen)
            ++depth;
        else if (t[j].kind == TokenKind::RParen && --depth == 0)
            return j;
    }
    return e;
}

std::vector<std::pair<int, int>> splitArgs(const Toks& t, int b, int e) {
    std::vector<std::pair<int, int>> out;
    if (b >= e) return out;
    int start = b;
    for (int j = b; j < e; ++j) {
        if (t[j].kind == TokenKind::LParen) {
            j = matchParen(t, j, e);
        } else if (t[j].kind == TokenKind::Comma) {
            out.emplace_back(start, j);
            start = j + 1;
        }
    }
    out.emplace_back(start, e);
    return out;
}

QString rawText(const Toks& t, int b, int e) {
    QString s;
    s.reserve(32);
    for (int j = b; j < e; ++j)
        s += t[j].text;
    return s;
}

bool isComparisonOp(const QString& op) {
    static const QSet<QString> ops = {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
    return ops.contains(op);
}

bool isComparison(const Piece& p) {
    return p.k == Piece::K::Op && isComparisonOp(p.text);
}

bool isArith(const Piece& p) {
    return p.k == Piece::K::Op &&
           (p.text == u"+" || p.text == u"-" || p.text == u"*" || p.text == u"/" || p.text == u"%");
}

QString join(const std::vector<Piece>& ps) {
    QString s;
    s.reserve(128);
    for (size_t j = 0; j < ps.size(); ++j) {
        if (j > 0 && ps[j].space) s += u' ';
        s += ps[j].text;
    }
    return s;
}

Piece atom(QString text, bool space) {
    Piece p;
    p.k = Piece::K::Atom;
    p.text = std::move(text);
    p.space = space;
    return p;
}

// a op b as the adapter's call, a longer run as tsql_chain('ops', a, b, ...). A run past what one
// call takes is cut where an addition or subtraction begins, the call so far its first operand.
// A run with * or / whose operands' types the text tells passes them on ('ops|p,s;;p,s'): the
// scale of a product or quotient follows them.
QString chainCall(const std::vector<QString>& operands, const QString& ops,
                  const std::vector<QString>& types = {}) {
    constexpr int kMaxOperands = 100; // SQLite takes 127 arguments
    // the types go along with * and /, and wherever an operand is exact (money keeps its range)
    const bool scaled = ops.contains(u'*') || ops.contains(u'/');
    if (int(operands.size()) <= kMaxOperands &&
        std::any_of(types.begin(), types.end(), [&](const QString& t) {
            return scaled ? !t.isEmpty() : t.startsWith(u'm') || t.startsWith(u'd');
        })) {
        QStringList args{u'\'' + ops + u'|' + QStringList(types.begin(), types.end()).join(u';') + u'\''};
        for (const QString& o : operands)
            args << o;
        return QStringLiteral("tsql_chain(") + args.join(QStringLiteral(", ")) + u')';
    }
    if (ops.size() == 1) {
        const QChar op = ops[0];
        const char* fn = op == u'+'   ? "tsql_add("
                         : op == u'-' ? "tsql_sub("
                         : op == u'*' ? "tsql_mul("
                         : op == u'/' ? "tsql_div("
                                      : "tsql_mod(";
        return QLatin1String(fn) + operands[0] + QStringLiteral(", ") + operands[1] + u')';
    }
    QString head = operands[0];
    int from = 0;
    while (from < ops.size()) {
        int to = ops.size();
        if (to - from > kMaxOperands - 1) {
            to = from + kMaxOperands - 1;
            while (to > from + 1 && ops[to] != u'+' && ops[to] != u'-')
                --to;
            if (to == from + 1 && ops[to] != u'+' && ops[to] != u'-') to = from + kMaxOperands - 1;
        }
        QStringList args;
        args.reserve(to - from + 2);
        args << u'\'' + ops.mid(from, to - from) + u'\'' << head;
        for (int k = from; k < to; ++k)
            args << operands[size_t(k) + 1];
        head = QStringLiteral("tsql_chain(") + args.join(QStringLiteral(", ")) + u')';
        from = to;
    }
    return head;
}

int nameEnd(const Toks& t, int i, int e);

class Renderer {
public:
    explicit Renderer(const Toks& t) : t(t) {}
    QString error;
    int errorNative = 0;

    QString render(int b, int e) {
        if (depth == 0 && scanTo < 0) {
            scanFrom = b;
            scanTo = e;
        }
        return renderRange(b, e);
    }

    // The exact types of the columns of the SELECT from b to e, as a view keeps them: "name:type"
    // joined by ';' for each column whose every branch of a UNION / EXCEPT / INTERSECT gives one
    // (a NULL gives none). `names` are the view's own column names, when it lists them.
    QString selectTypes(int b, int e, QStringList names) {
        scanFrom = b;
        scanTo = e;
        ++depth;
        const std::vector<Piece> ps = pieces(b, e);
        --depth;
        std::vector<std::vector<QString>> types; // by column, one per branch
        size_t k = 0;
        bool first = true;
        const size_t n = ps.size();
        while (k < n) {
            if (!(ps[k].k == Piece::K::Word && ps[k].upper == u"SELECT")) {
                ++k;
                continue;
            }
            size_t b0 = k + 1;
            while (b0 < n && ps[b0].k == Piece::K::Word && (ps[b0].upper == u"DISTINCT" || ps[b0].upper == u"ALL"))
                ++b0;
            size_t column = 0;
            for (size_t j = b0; j <= n; ++j) {
                const bool end = j == n || ps[j].k == Piece::K::Comma ||
                                 (ps[j].k == Piece::K::Word &&
                                  (ps[j].upper == u"FROM" || ps[j].upper == u"UNION" || ps[j].upper == u"EXCEPT" ||
                                   ps[j].upper == u"INTERSECT" || ps[j].upper == u"WHERE" || ps[j].upper == u"ORDER"));
                if (!end) continue;
                size_t exprEnd = j;
                QString name;
                if (j - b0 >= 3 && ps[j - 2].k == Piece::K::Word && ps[j - 2].upper == u"AS") {
                    exprEnd = j - 2;
                    name = lastNamePart(ps[j - 1].text);
                } else if (j - b0 == 2 && ps[b0].k == Piece::K::Atom && ps[b0 + 1].k == Piece::K::Atom) {
                    exprEnd = j - 1;
                    name = lastNamePart(ps[j - 1].text);
                } else if (j - b0 == 1 && ps[b0].k == Piece::K::Atom) {
                    name = lastNamePart(ps[b0].text);
                }
                QString type;
                if (exprEnd == b0 + 1 && ps[b0].text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                    type = QStringLiteral("NULL");
                else if (exprEnd == b0 + 1 && ps[b0].k == Piece::K::Atom)
                    type = ps[b0].type;
                if (column >= types.size()) types.resize(column + 1);
                types[column].push_back(type.isEmpty() ? QStringLiteral("?") : type);
                if (first && int(column) >= names.size()) names << name;
                ++column;
                if (j == n || ps[j].k != Piece::K::Comma) {
                    k = j;
                    break;
                }
                b0 = j + 1;
            }
            first = false;
            if (k < b0) k = n;
        }
        QStringList out;
        for (size_t c = 0; c < types.size() && int(c) < names.size(); ++c) {
            if (names[int(c)].isEmpty() ||
                std::any_of(types[c].begin(), types[c].end(), [](const QString& x) { return x == u"?"; }))
                continue;
            const QString type = commonType(types[c]);
            if (exactParts(type)) out << names[int(c)].toLower() + u':' + type;
        }
        return out.join(u';');
    }

private:
    // The tables the text being rendered names (FROM a, b / JOIN / UPDATE / INTO): their columns'
    // types come before those of the same name elsewhere. Looked for when first needed.
    void findTables() {
        scanned = true;
        const int n = std::min(int(t.size()), scanTo);
        for (int j = std::max(0, scanFrom); j + 1 < n; ++j) {
            if (!(t[j].is("FROM") || t[j].is("JOIN") || t[j].is("UPDATE") || t[j].is("INTO"))) continue;
            int k = j + 1;
            while (k < n && (t[k].kind == TokenKind::Word || t[k].kind == TokenKind::Name)) {
                const int end = nameEnd(t, k, n);
                const QString table = t[end - 1].text.toLower();
                if (tSchema->tables.contains(table)) tables << table;
                k = end;
                if (k < n && t[k].is("AS")) ++k;
                if (k < n && t[k].kind != TokenKind::Comma && (t[k].kind == TokenKind::Name ||
                                                               (t[k].kind == TokenKind::Word && !keywords().contains(t[k].upper))))
                    ++k; // its alias
                if (!(k < n && t[k].kind == TokenKind::Comma && t[j].is("FROM"))) break;
                ++k;
            }
        }
    }

    QString renderRange(int b, int e) {
        if (!error.isEmpty()) return QString();
        if (depth >= kMaxNesting) {
            fail(191,
                 QStringLiteral("Some part of your SQL statement is nested too deeply. Rewrite the query "
                                "or break it up into smaller queries."));
            return QString();
        }
        ++depth;
        std::vector<Piece> ps = pieces(b, e);
        --depth;
        return join(ps);
    }

    // Renders a value and tells what is known of it in `info`: the type of a lone value, whether a
    // subquery's one column or a CASE's results may be wide amounts.
    QString renderValue(int b, int e, Piece& info) {
        if (!error.isEmpty() || depth >= kMaxNesting) return renderRange(b, e);
        ++depth;
        std::vector<Piece> ps = pieces(b, e);
        --depth;
        auto exact = [](const Piece& p) { return p.k == Piece::K::Atom && (exactType(p.type) || p.computed); };
        if (ps.size() == 1 && ps[0].k == Piece::K::Atom) {
            info.type = ps[0].type;
            info.computed = ps[0].computed;
        } else if (!ps.empty() && ps[0].k == Piece::K::Word && ps[0].upper == u"SELECT") {
            bool single = true, any = false;
            for (size_t k = 1; k < ps.size(); ++k) {
                const QString& w = ps[k].upper;
                if (ps[k].k == Piece::K::Word && (w == u"FROM" || w == u"WHERE" || w == u"GROUP" ||
                                                  w == u"ORDER" || w == u"UNION" || w == u"HAVING"))
                    break;
                single = single && ps[k].k != Piece::K::Comma;
                any = any || exact(ps[k]);
            }
            info.computed = single && any;
        } else {
            // a CASE's results: their common type where each is one value of a known type
            std::vector<QString> results;
            bool known = true;
            for (size_t k = 0; k + 1 < ps.size(); ++k) {
                if (!(ps[k].k == Piece::K::Word && (ps[k].upper == u"THEN" || ps[k].upper == u"ELSE"))) continue;
                if (exact(ps[k + 1])) info.computed = true;
                const bool alone = k + 2 == ps.size() || (ps[k + 2].k == Piece::K::Word &&
                                                          (ps[k + 2].upper == u"WHEN" || ps[k + 2].upper == u"ELSE"));
                if (alone && ps[k + 1].k == Piece::K::Word && ps[k + 1].upper == u"NULL")
                    results.push_back(QStringLiteral("NULL"));
                else if (alone && ps[k + 1].k == Piece::K::Atom)
                    results.push_back(ps[k + 1].type);
                else
                    known = false;
            }
            if (known && !results.empty()) info.type = commonType(results);
        }
        return join(ps);
    }

    const Toks& t;
    QStringList tables; // of the statement, in the schema (findTables)
    bool scanned = false;
    int scanFrom = 0, scanTo = -1;
    int depth = 0;
    int caseDepth = 0;

    // The exact type of a column name: as the statement's tables declare it where they have it.
    QString columnType(const QString& name) {
        if (!tSchema) return {};
        if (!scanned) findTables();
        if (tables.isEmpty()) return db::tsql::columnType(name);
        const QString lower = name.toLower();
        QString type;
        bool found = false;
        for (const QString& table : tables) {
            if (!tSchema->tables.value(table).contains(lower)) continue;
            const QString here = tSchema->tableTypes.value(table).value(lower);
            if (here.isEmpty() && tSchema->views.contains(table)) continue; // computed: the others tell
            if (here.isEmpty()) return {};
            type = !found || type == here ? here : QStringLiteral("d");
            found = true;
        }
        return found ? type : db::tsql::columnType(name);
    }
    bool keepLiterals = false; // inside the rows of VALUES
    QString convertedTo;       // the exact type of the last CAST / CONVERT rendered
    QString calledType;        // the exact type of the last ISNULL / COALESCE rendered
    QString aggregatedType;    // the exact type of the aggregate whose name is at aggregatedAt
    int aggregatedAt = -1;

    void fail(int native, const QString& message) {
        if (!error.isEmpty()) return;
        error = message;
        errorNative = native;
    }

    std::vector<Piece> pieces(int b, int e) {
        std::vector<Piece> out;
        QString limit;
        int i = b;
        while (i < e && error.isEmpty()) {
            const Token& k = t[i];
            switch (k.kind) {
            case TokenKind::LParen: {
                const int j = matchParen(t, i, e);
                if (!out.empty() && out.back().k == Piece::K::Atom && j == i + 2 &&
                    t[i + 1].kind == TokenKind::Word && tableHints().contains(t[i + 1].upper)) {
                    i = j + 1; // "T (NOLOCK)"
                    break;
                }
                // the rows of VALUES: each literal goes to its column as written
                const bool rowOfValues =
                    !out.empty() && (out.back().upper == u"VALUES" ||
                                     (out.back().k == Piece::K::Comma && out.size() > 1 && out[out.size() - 2].written));
                const bool keptBefore = keepLiterals;
                keepLiterals = rowOfValues; // calls and subqueries inside a row compare as before
                Piece inner;
                Piece p = atom(u'(' + renderValue(i + 1, std::min(j, e), inner) + u')', k.spaceBefore);
                p.type = inner.type;
                p.computed = inner.computed;
                keepLiterals = keptBefore;
                p.written = rowOfValues;
                out.push_back(p);
                i = j + 1;
                break;
            }
            case TokenKind::Word:
                i = word(i, e, out, limit);
                break;
            case TokenKind::Name:
                i = qualified(i, e, out);
                break;
            case TokenKind::String:
            case TokenKind::NString: {
                // A literal that a column receives keeps its text: a text column stores it as
                // written, a date column's check brings it to the stored form. Elsewhere a date
                // literal is compared as a date.
                const bool assigned = assignment(out);
                // beside a comparison the comparison decides (see comparisons)
                const bool compared =
                    (!out.empty() && out.back().k == Piece::K::Op && isComparisonOp(out.back().text)) ||
                    (i + 1 < e && t[i + 1].kind == TokenKind::Op && isComparisonOp(t[i + 1].text));
                if (assigned || keepLiterals)
                    if (const auto wide = wideNumberText(k.text)) {
                        const QString column = assigned ? lastNamePart(out[out.size() - 2].text) : valuesColumn(i);
                        if (columnType(column).size() > 0) {
                            Piece p = atom(QStringLiteral("X'%1'").arg(QString::fromLatin1(wideBytes(*wide).toHex())),
                                           k.spaceBefore);
                            p.written = true;
                            out.push_back(p);
                            ++i;
                            break;
                        }
                    }
                std::optional<QDateTime> date;
                if (!keepLiterals && !assigned && !compared && (looksDayFirst(k.text) || looksIsoDateTime(k.text)))
                    date = parseDateText(k.text);
                Piece p = atom(quoteString(date ? isoDateText(*date) : k.text), k.spaceBefore);
                p.str = true;
                p.written = assigned || keepLiterals;
                out.push_back(p);
                ++i;
                break;
            }
            case TokenKind::Number: {
                // A decimal literal keeps every digit: one a double cannot give back travels as the
                // BLOB of its digits (db/tsql/exact.h), as does a whole number past a bigint.
                QString text = k.text;
                const bool point = k.text.contains(u'.');
                const bool exponent = k.text.contains(u'e') || k.text.contains(u'E');
                bool fitsBigint = false;
                if (!point && !exponent) k.text.toLongLong(&fitsBigint);
                std::optional<Decimal> wide;
                if (!exponent && !fitsBigint)
                    if (const auto d = Decimal::fromText(k.text); d && (!point || d->wide())) wide = d;
                bool space = k.spaceBefore;
                if (wide) {
                    // a unary minus goes into the digits: SQLite's own minus would make a REAL of them
                    if (!out.empty() && out.back().k == Piece::K::Op && out.back().text == u"-" &&
                        (out.size() == 1 || out[out.size() - 2].k != Piece::K::Atom)) {
                        wide->mantissa = -wide->mantissa;
                        space = out.back().space;
                        out.pop_back();
                    }
                    text = QStringLiteral("X'%1'").arg(QString::fromLatin1(wideBytes(*wide).toHex()));
                } else if (!point && !exponent && !fitsBigint) {
                    text = quoteString(k.text); // past decimal(38): the conversions refuse it
                }
                Piece p = atom(text, space);
                p.num = true;
                p.type = literalType(k.text);
                out.push_back(p);
                ++i;
                break;
            }
            case TokenKind::Var: {
                QString s;
                if (k.upper == u"@@TRANCOUNT")
                    s = QStringLiteral("tsql_trancount()");
                else if (k.upper == u"@@ROWCOUNT")
                    s = QStringLiteral("tsql_rowcount()");
                else if (k.upper == u"@@IDENTITY")
                    s = QStringLiteral("tsql_identity()");
                else if (k.upper == u"@@ERROR")
                    s = QStringLiteral("0");
                else if (k.upper == u"@@VERSION")
                    s = QStringLiteral("'SQLite ' || sqlite_version()");
                else
                    error = QStringLiteral("Variable no admitida en SQLite: %1").arg(k.text);
                out.push_back(atom(s, k.spaceBefore));
                ++i;
                break;
            }
            case TokenKind::Op: {
                Piece p;
                p.k = Piece::K::Op;
                p.text = k.text;
                p.space = k.spaceBefore;
                out.push_back(p);
                ++i;
                break;
            }
            case TokenKind::Comma: {
                Piece p;
                p.k = Piece::K::Comma;
                p.text = k.text;
                out.push_back(p);
                ++i;
                break;
            }
            default: {
                // {ts '...'}, {d '...'}, {t '...'}: the ODBC escapes for date literals
                if (k.text == u"{" && i + 3 < e && t[i + 1].kind == TokenKind::Word &&
                    (t[i + 1].upper == u"TS" || t[i + 1].upper == u"D" || t[i + 1].upper == u"T") &&
                    t[i + 2].kind == TokenKind::String && t[i + 3].text == u"}") {
                    const auto date = parseDateText(t[i + 2].text, DateOrder::Ymd);
                    Piece p = atom(quoteString(date ? isoDateText(*date) : t[i + 2].text), k.spaceBefore);
                    p.str = true;
                    out.push_back(p);
                    i += 4;
                    break;
                }
                Piece p;
                p.text = k.text;
                p.space = k.spaceBefore;
                out.push_back(p);
                ++i;
                break;
            }
            }
        }
        arithChains(out);
        comparisons(out);
        orderTerms(out);
        if (!limit.isEmpty()) {
            Piece w;
            w.k = Piece::K::Word;
            w.text = QStringLiteral("LIMIT ") + limit;
            w.space = true;
            out.push_back(w);
        }
        return out;
    }

    int word(int i, int e, std::vector<Piece>& out, QString& limit) {
        const Token& k = t[i];
        const QString& u = k.upper;
        const bool call = i + 1 < e && t[i + 1].kind == TokenKind::LParen;
        // table hints: WITH (NOLOCK ...)
        if (u == u"WITH" && call && i + 2 < e && t[i + 2].kind == TokenKind::Word &&
            tableHints().contains(t[i + 2].upper))
            return matchParen(t, i + 1, e) + 1;
        if (u == u"TOP" && !out.empty() && out.back().k == Piece::K::Word &&
            (out.back().upper == u"SELECT" || out.back().upper == u"DISTINCT" || out.back().upper == u"ALL"))
            return top(i + 1, e, limit);
        if (u == u"CASE") {
            if (caseDepth >= kMaxCaseNesting) {
                fail(125,
                     QStringLiteral("Case expressions may only be nested to level %1.").arg(kMaxCaseNesting));
                return e;
            }
            int depth = 0, j = i;
            for (; j < e; ++j) {
                if (t[j].kind == TokenKind::LParen)
                    j = matchParen(t, j, e);
                else if (t[j].is("CASE"))
                    ++depth;
                else if (t[j].is("END") && --depth == 0)
                    break;
            }
            ++caseDepth;
            Piece inner;
            const QString body = renderValue(i + 1, std::min(j, e), inner);
            --caseDepth;
            Piece p = atom(QStringLiteral("CASE ") + body + QStringLiteral(" END"), k.spaceBefore);
            p.textish = true;
            p.computed = inner.computed;
            p.type = inner.type;
            out.push_back(p);
            return j + 1;
        }
        if (u == u"CURRENT_TIMESTAMP") {
            out.push_back(atom(QStringLiteral("tsql_getdate()"), k.spaceBefore));
            return i + 1;
        }
        if (call && i + 3 < e && t[i + 2].kind == TokenKind::Word && tableHints().contains(t[i + 2].upper) &&
            t[i + 3].kind == TokenKind::RParen) { // "T (NOLOCK)"
            out.push_back(atom(u.startsWith(u'#') ? quoteName(k.text) : k.text, k.spaceBefore));
            return i + 4;
        }
        if (call && !u.startsWith(u'#') && (!keywords().contains(u) || u == u"LEFT" || u == u"RIGHT")) {
            const int j = matchParen(t, i + 1, e);
            Piece p = atom(functionCall(i, i + 2, std::min(j, e)), k.spaceBefore);
            p.textish = textCalls().contains(u);
            // an aggregate of amounts may give a wide value (MIN/MAX only when they compare as numbers)
            p.computed = u == u"SUM" || u == u"AVG" || p.text.startsWith(QLatin1String("tsql_min(")) ||
                         p.text.startsWith(QLatin1String("tsql_max("));
            if (u == u"CAST" || u == u"CONVERT" || u == u"TRY_CAST" || u == u"TRY_CONVERT") p.type = convertedTo;
            if (u == u"ISNULL" || u == u"COALESCE") p.type = calledType;
            if (aggregatedAt == i) p.type = aggregatedType;
            out.push_back(p);
            return j + 1;
        }
        if (i + 1 < e && t[i + 1].kind == TokenKind::Dot) return qualified(i, e, out);
        if (keywords().contains(u)) {
            Piece p;
            p.k = Piece::K::Word;
            p.text = k.text;
            p.upper = u;
            p.space = k.spaceBefore;
            if (u == u"COLLATE" && i + 1 < e) {
                // every server collation maps onto ours (without accents for an accent-insensitive
                // one), or onto binary for the case-sensitive ones
                p.text = t[i + 1].upper.contains(QStringLiteral("_CS")) || t[i + 1].upper.contains("BIN")
                             ? QStringLiteral("COLLATE BINARY")
                         : t[i + 1].upper.contains(QStringLiteral("_AI")) ? QStringLiteral("COLLATE TSQL_AI")
                                                                          : QStringLiteral("COLLATE TSQL");
                out.push_back(p);
                return i + 2;
            }
            out.push_back(p);
            return i + 1;
        }
        Piece p = atom(k.text.startsWith(u'#') ? quoteName(k.text) : k.text, k.spaceBefore);
        p.type = columnType(k.text);
        out.push_back(p);
        return i + 1;
    }

    // TOP n | TOP (n) [PERCENT] [WITH TIES]
    int top(int i, int e, QString& limit) {
        QString count;
        if (i < e && t[i].kind == TokenKind::LParen) {
            const int j = matchParen(t, i, e);
            count = u'(' + render(i + 1, j) + u')';
            i = j + 1;
        } else if (i < e && t[i].kind == TokenKind::Number) {
            count = t[i].text;
            ++i;
        } else {
            error = QStringLiteral("TOP sin cantidad");
            return i;
        }
        if (i < e && t[i].is("PERCENT")) {
            ++i;
            bool ok = false;
            const double v = QString(count).remove(u'(').remove(u')').toDouble(&ok);
            if (!ok || v < 100) error = QStringLiteral("TOP n PERCENT no admitido en SQLite");
            count.clear();
        }
        if (i + 1 < e && t[i].is("WITH") && t[i + 1].is("TIES")) i += 2;
        if (!count.isEmpty()) limit = count;
        return i;
    }

    // a.b.c, [dbo].[x], db..x, sys.views, alias.*
    int qualified(int i, int e, std::vector<Piece>& out) {
        const bool space = t[i].spaceBefore;
        QStringList parts;
        std::vector<bool> quoted;
        int j = i;
        while (true) {
            if (j < e && (t[j].kind == TokenKind::Word || t[j].kind == TokenKind::Name)) {
                parts << t[j].text;
                quoted.push_back(t[j].kind == TokenKind::Name);
                ++j;
            } else if (j < e && t[j].isOp("*")) {
                parts << QStringLiteral("*");
                quoted.push_back(false);
                ++j;
            } else {
                parts << QString();
                quoted.push_back(false);
            }
            if (j < e && t[j].kind == TokenKind::Dot && parts.size() < 5) {
                ++j;
                continue;
            }
            break;
        }
        auto isDbo = [&](int p) {
            return parts[p].isEmpty() || parts[p].compare(u"dbo", Qt::CaseInsensitive) == 0;
        };
        if (parts.size() >= 3 && isDbo(1)) {
            parts.remove(0, 2);
            quoted.erase(quoted.begin(), quoted.begin() + 2);
        }
        if (parts.size() >= 2 && isDbo(0) && !parts[0].isEmpty()) {
            parts.removeFirst();
            quoted.erase(quoted.begin());
        }
        QString text;
        if (parts.size() == 2 && !quoted[0] &&
            (parts[0].compare(u"sys", Qt::CaseInsensitive) == 0 ||
             parts[0].compare(u"INFORMATION_SCHEMA", Qt::CaseInsensitive) == 0)) {
            text = parts[0].toLower() + u'_' + parts[1].toLower();
        } else {
            for (int p = 0; p < parts.size(); ++p) {
                if (p > 0) text += u'.';
                text += quoted[p] || parts[p].startsWith(u'#') ? quoteName(parts[p]) : parts[p];
            }
        }
        if (j < e && t[j].kind == TokenKind::LParen && parts.size() == 1 && !quoted[0]) {
            // dbo.f(...): a function of the schema
            const int k = matchParen(t, j, e);
            Piece p = atom(text + u'(' + args(j + 1, k) + u')', space);
            p.textish = true;
            out.push_back(p);
            return k + 1;
        }
        Piece p = atom(text, space);
        p.type = columnType(parts.last());
        out.push_back(p);
        return j;
    }

    QString args(int b, int e) {
        QString s;
        for (auto [ab, ae] : splitArgs(t, b, e)) {
            if (!s.isEmpty()) s += QStringLiteral(", ");
            s += render(ab, ae);
        }
        return s;
    }

    // A value that is itself a conversion to money tells the outer conversion so (its style and
    // 'money' as further arguments): the server writes money as text with two decimals, which a
    // double that lost its type cannot tell.
    static QString moneySource(const QString& value, const QString& style) {
        static const QRegularExpression call(QStringLiteral(R"(^tsql_convert\('(?:small)?money',)"),
                                             QRegularExpression::CaseInsensitiveOption);
        if (!call.match(value).hasMatch()) return QString();
        int depth = 0;
        bool quoted = false;
        for (qsizetype i = 0; i < value.size(); ++i) {
            const QChar c = value[i];
            if (c == u'\'') quoted = !quoted;
            if (quoted) continue;
            if (c == u'(') ++depth;
            if (c == u')' && --depth == 0 && i + 1 != value.size()) return QString(); // not one call
        }
        return QStringLiteral(", ") + style + QStringLiteral(", 'money'");
    }

    // A value of a decimal type the text tells ("d18,2"): as text it keeps its scale ('d2' after
    // the style); money as the money column's ('money').
    static QString decimalForm(const QString& type, const QString& style) {
        if (type.startsWith(u'm') && type.size() > 1) return QStringLiteral(", ") + style + QStringLiteral(", 'money'");
        const qsizetype comma = type.indexOf(u',');
        if (!type.startsWith(u'd') || comma < 0) return {};
        return QStringLiteral(", ") + style + QStringLiteral(", 'd") + type.mid(comma + 1) + u'\'';
    }

    // "[dbo].[T].[Col]" -> "Col"
    static QString lastNamePart(QString name) {
        name = name.mid(name.lastIndexOf(u'.') + 1);
        if (name.startsWith(u'[') || name.startsWith(u'"')) name = name.mid(1, name.size() - 2);
        return name;
    }

    // The column a literal at token i of a row of INSERT ... (columns) VALUES (...), (...) goes
    // to; empty when the statement does not name its columns.
    QString valuesColumn(int i) const {
        int depth = 0, position = 0, j = i - 1;
        for (; j >= 0; --j) { // the row's "(" and the literal's place in it
            if (t[j].kind == TokenKind::RParen) ++depth;
            else if (t[j].kind == TokenKind::LParen && depth-- == 0) break;
            else if (t[j].kind == TokenKind::Comma && depth == 0) ++position;
        }
        auto openOf = [&](int close) { // the "(" of the ")" at close
            int d = 0;
            for (int k = close; k >= 0; --k) {
                if (t[k].kind == TokenKind::RParen) ++d;
                else if (t[k].kind == TokenKind::LParen && --d == 0) return k;
            }
            return -1;
        };
        --j;
        while (j >= 0 && t[j].kind == TokenKind::Comma && j > 0 && t[j - 1].kind == TokenKind::RParen)
            j = openOf(j - 1) - 1; // an earlier row
        if (j < 1 || !t[j].is("VALUES")) return {};
        if (t[j - 1].kind == TokenKind::Word || t[j - 1].kind == TokenKind::Name) {
            // INSERT INTO T VALUES: the table's columns in order
            if (!tSchema) return {};
            const QStringList columns = tSchema->tables.value(t[j - 1].text.toLower());
            return position < columns.size() ? columns[position] : QString();
        }
        if (t[j - 1].kind != TokenKind::RParen) return {};
        const int open = openOf(j - 1);
        if (open < 0) return {};
        int at = 0;
        QString name;
        for (int k = open + 1; k < j - 1; ++k) {
            if (t[k].kind == TokenKind::Comma) ++at;
            else if (at == position && (t[k].kind == TokenKind::Word || t[k].kind == TokenKind::Name)) name = t[k].text;
        }
        return name;
    }

    // The exact type of a column named from b to e (maybe qualified); empty for anything else.
    QString nameType(int b, int e) {
        if (b >= e || (e - b) % 2 == 0) return {};
        for (int j = b; j < e; ++j) {
            const bool name = t[j].kind == TokenKind::Word || t[j].kind == TokenKind::Name;
            if ((j - b) % 2 == 0 ? !name : t[j].kind != TokenKind::Dot) return {};
        }
        return columnType(t[e - 1].text);
    }

    // Whether b to e is a column's name, maybe qualified.
    bool columnName(int b, int e) const {
        if (b >= e || (e - b) % 2 == 0) return false;
        for (int j = b; j < e; ++j) {
            const bool name = t[j].kind == TokenKind::Word || t[j].kind == TokenKind::Name;
            if ((j - b) % 2 == 0 ? !name : t[j].kind != TokenKind::Dot) return false;
        }
        return true;
    }

    // "int" or "bigint" for a whole-number column named from b to e: as the statement's tables
    // declare it where they hold it, else as every table of the schema does.
    QString wholeType(int b, int e) {
        if (!tSchema || !columnName(b, e)) return {};
        const QString lower = t[e - 1].text.toLower();
        if (!scanned) findTables();
        QString type;
        bool found = false;
        for (const QString& table : tables) {
            if (!tSchema->tables.value(table).contains(lower)) continue;
            const QString here = tSchema->tableWhole.value(table).value(lower);
            if (found && here != type) return {};
            type = here;
            found = true;
        }
        return found ? type : tSchema->wholeColumns.value(lower);
    }

    // A Unicode text from b to e: an N'' literal, a conversion to nchar / nvarchar / ntext, or a
    // column the statement's tables (else every table) declare so.
    bool nationalValue(int b, int e) {
        if (e - b == 1 && t[b].kind == TokenKind::NString) return true;
        if (e - b > 3 && t[b + 1].kind == TokenKind::LParen && matchParen(t, b + 1, e) == e - 1) {
            int type = -1;
            if (t[b].is("CONVERT") || t[b].is("TRY_CONVERT")) type = b + 2;
            if (t[b].is("CAST") || t[b].is("TRY_CAST"))
                for (int j = b + 2; j < e - 1; ++j) {
                    if (t[j].kind == TokenKind::LParen) j = matchParen(t, j, e);
                    else if (t[j].is("AS")) type = j + 1;
                }
            return type >= 0 && type < e && t[type].kind == TokenKind::Word &&
                   (t[type].upper == u"NVARCHAR" || t[type].upper == u"NCHAR" || t[type].upper == u"NTEXT");
        }
        if (!tSchema || !columnName(b, e)) return false;
        const QString lower = t[e - 1].text.toLower();
        if (!scanned) findTables();
        bool found = false;
        for (const QString& table : tables) {
            if (!tSchema->tables.value(table).contains(lower)) continue;
            if (!tSchema->tableNational.value(table).contains(lower)) return false;
            found = true;
        }
        return found || tSchema->nationalNames.contains(lower);
    }

    // A column of money: as text it keeps two decimals.
    bool moneyColumn(int b, int e) {
        return nameType(b, e).startsWith(u'm');
    }

    QString functionCall(int nameIdx, int b, int e) {
        const QString& u = t[nameIdx].upper;
        auto a = splitArgs(t, b, e);

        auto arg = [&](size_t n) { return n < a.size() ? render(a[n].first, a[n].second) : QString(); };
        auto rest = [&](size_t from) {
            QString s;
            for (size_t n = from; n < a.size(); ++n)
                s += QStringLiteral(", ") + arg(n);
            return s;
        };
        if (u == u"ISNULL" || u == u"COALESCE") {
            // ISNULL takes the type of its first value, COALESCE the common one of them all
            std::vector<QString> types;
            QString s;
            for (auto [ab, ae] : a) {
                Piece info;
                if (!s.isEmpty()) s += QStringLiteral(", ");
                s += renderValue(ab, ae, info);
                types.push_back(ae == ab + 1 && t[ab].is("NULL") ? QStringLiteral("NULL") : info.type);
            }
            calledType = types.empty() ? QString() : u == u"ISNULL" ? types[0] : commonType(types);
            return (u == u"ISNULL" ? QStringLiteral("ifnull(") : t[nameIdx].text + u'(') + s + u')';
        }
        // SUM / AVG / MIN / MAX of one value, rendered once: the server's type of the result (so
        // that a CONVERT of it writes the server's decimals), told to the caller by aggregatedAt.
        if ((u == u"SUM" || u == u"AVG" || u == u"MIN" || u == u"MAX") && a.size() == 1 &&
            a[0].second > a[0].first && !t[a[0].first].is("DISTINCT") && !t[a[0].first].is("ALL")) {
            Piece info;
            const QString x = renderValue(a[0].first, a[0].second, info);
            const QString declared = nameType(a[0].first, a[0].second);
            QString call = t[nameIdx].text + u'(' + x + u')';
            if (u == u"MIN" || u == u"MAX") {
                // of an amount: compared as numbers, a wide value included
                if (exactType(declared) || exactType(info.type) || info.computed)
                    call = QStringLiteral("tsql_") + u.toLower() + u'(' + x + u')';
            } else if (u == u"SUM") {
                // of money, int or bigint: the server's type and its overflow
                const QString whole = declared.isEmpty() ? wholeType(a[0].first, a[0].second) : QString();
                const char* fn = declared.startsWith(u'm') ? "tsql_summ(" : whole == u"int" ? "tsql_sumi(" : whole == u"bigint" ? "tsql_sumb(" : nullptr;
                if (fn) call = QLatin1String(fn) + x + u')';
            }
            aggregatedType = aggregateType(u, declared.isEmpty() ? info.type : declared);
            aggregatedAt = nameIdx;
            return call;
        }
        // SUM of money, int or bigint: the server's type and its overflow
        if (u == u"SUM" && a.size() == 1) {
            const QString type = nameType(a[0].first, a[0].second);
            const QString whole = type.isEmpty() ? wholeType(a[0].first, a[0].second) : QString();
            const char* fn = type.startsWith(u'm') ? "tsql_summ(" : whole == u"int" ? "tsql_sumi(" : whole == u"bigint" ? "tsql_sumb(" : nullptr;
            if (fn) return QLatin1String(fn) + args(b, e) + u')';
        }
        // the server stores a Unicode text in two bytes a character
        if (u == u"DATALENGTH" && a.size() == 1 && nationalValue(a[0].first, a[0].second))
            return QStringLiteral("datalength(") + args(b, e) + QStringLiteral(", 2)");
        if (u == u"SUBSTRING") return QStringLiteral("substr(") + args(b, e) + u')';
        if (u == u"LEFT" || u == u"RIGHT")
            return QStringLiteral("tsql_") + u.toLower() + u'(' + args(b, e) + u')';
        if (u == u"GETDATE" || u == u"SYSDATETIME") return QStringLiteral("tsql_getdate()");
        if (u == u"GETUTCDATE") return QStringLiteral("tsql_getutcdate()");
        if (u == u"SCOPE_IDENTITY" || u == u"IDENT_CURRENT") return QStringLiteral("tsql_identity()");
        if (u == u"NEWID") return QStringLiteral("lower(hex(randomblob(16)))");
        if (u == u"ASCII") return QStringLiteral("unicode(") + args(b, e) + u')';
        if (u == u"NCHAR") return QStringLiteral("char(") + args(b, e) + u')';
        if (u == u"COUNT_BIG") return QStringLiteral("count(") + args(b, e) + u')';
        if (u == u"DATEADD" || u == u"DATEDIFF" || u == u"DATEPART" || u == u"DATENAME") {
            QString part =
                !a.empty() && a[0].second == a[0].first + 1 && t[a[0].first].kind == TokenKind::Word
                    ? quoteString(t[a[0].first].text.toLower())
                    : arg(0);
            return u.toLower() + u'(' + part + rest(1) + u')';
        }
        if (u == u"CONVERT" || u == u"TRY_CONVERT") {
            if (a.size() < 2) {
                error = QStringLiteral("CONVERT incompleto");
                return QString();
            }
            Piece info;
            const QString value = renderValue(a[1].first, a[1].second, info);
            convertedTo = convertedType(rawText(t, a[0].first, a[0].second));
            const QString style = a.size() > 2 ? arg(2) : QStringLiteral("NULL");
            QString money = moneyColumn(a[1].first, a[1].second) ? QStringLiteral(", ") + style + QStringLiteral(", 'money'")
                                                                 : moneySource(value, style);
            if (money.isEmpty()) money = decimalForm(info.type, style);
            return QStringLiteral("tsql_convert(") + quoteString(rawText(t, a[0].first, a[0].second)) +
                   (money.isEmpty() ? QStringLiteral(", ") + value + rest(2) : QStringLiteral(", ") + value + money) + u')';
        }
        if (u == u"CAST" || u == u"TRY_CAST") {
            int as = -1;
            for (int j = b; j < e; ++j) {
                if (t[j].kind == TokenKind::LParen)
                    j = matchParen(t, j, e);
                else if (t[j].is("AS"))
                    as = j;
            }
            if (as < 0) {
                error = QStringLiteral("CAST sin AS");
                return QString();
            }
            Piece info;
            const QString value = renderValue(b, as, info);
            convertedTo = convertedType(rawText(t, as + 1, e));
            QString money = moneyColumn(b, as) ? QStringLiteral(", NULL, 'money'") : moneySource(value, QStringLiteral("NULL"));
            if (money.isEmpty()) money = decimalForm(info.type, QStringLiteral("NULL"));
            return QStringLiteral("tsql_convert(") + quoteString(rawText(t, as + 1, e)) +
                   QStringLiteral(", ") + value + money + u')';
        }
        return t[nameIdx].text + u'(' + args(b, e) + u')';
    }

    // Arithmetic runs through registered functions: + joins text or adds numbers as T-SQL does, and
    // every operator computes on exact decimals and raises the server's errors (8134, 8115). The
    // precedence of * / % over + - is kept, left to right within each.
    static void arithChains(std::vector<Piece>& ps) {
        bool any = false;
        for (const Piece& p : ps)
            any = any || isArith(p);
        if (!any) return;
        std::vector<Piece> out;
        size_t i = 0;
        const size_t n = ps.size();
        auto operandEnd = [&](size_t j) -> size_t { // unary ops then an atom
            while (j < n && ps[j].k == Piece::K::Op &&
                   (ps[j].text == u"-" || ps[j].text == u"+" || ps[j].text == u"~"))
                ++j;
            return j < n && ps[j].k == Piece::K::Atom ? j + 1 : 0;
        };
        // -x of anything but a literal is 0 - x: SQLite's own minus would make a REAL of a wide value
        auto negated = [&](size_t b, size_t e) {
            return e == b + 2 && ps[b].text == u"-" && !ps[b + 1].num;
        };
        auto operandText = [&](size_t b, size_t e) {
            if (negated(b, e)) return QStringLiteral("tsql_sub(0, ") + ps[b + 1].text + u')';
            std::vector<Piece> sub(ps.begin() + long(b), ps.begin() + long(e));
            if (!sub.empty()) sub.front().space = false;
            return join(sub);
        };
        while (i < n) {
            const bool afterOperand = !out.empty() && out.back().k == Piece::K::Atom;
            const size_t end = afterOperand ? 0 : operandEnd(i);
            if (end == 0) {
                out.push_back(ps[i++]);
                continue;
            }
            // the run of operands and operators as written; one operator is one call, a longer run
            // one flat call (nesting a call per operator overflows the parser at a few dozen terms)
            std::vector<QString> operands{operandText(i, end)};
            std::vector<QString> types{ps[end - 1].type};
            bool computed = ps[end - 1].computed;
            QString ops;
            bool plus = false;
            size_t j = end;
            while (j < n && isArith(ps[j])) {
                const size_t next = operandEnd(j + 1);
                if (next == 0) break;
                ops += ps[j].text;
                plus = plus || ps[j].text == u"+";
                operands.push_back(operandText(j + 1, next));
                types.push_back(ps[next - 1].type);
                computed = computed || ps[next - 1].computed;
                j = next;
            }
            if (ops.isEmpty()) {
                if (negated(i, j)) {
                    Piece p = atom(operandText(i, j), ps[i].space);
                    p.type = ps[i + 1].type; // -x keeps the type of x, and is ordered as it is
                    p.computed = ps[i + 1].computed;
                    out.push_back(p);
                } else if (j == i + 2 && ps[i].text == u"-" && ps[i + 1].num) {
                    Piece p = ps[i + 1]; // a negative literal is one operand (of a comparison, say)
                    p.text = u'-' + p.text;
                    p.space = ps[i].space;
                    out.push_back(p);
                } else {
                    for (size_t k = i; k < j; ++k)
                        out.push_back(ps[k]);
                }
                i = j;
                continue;
            }
            const QString acc = chainCall(operands, ops, types);
            Piece p = atom(acc, ps[i].space);
            p.textish = plus;
            // the type as the server works it out, left to right (a * 1 of money is money)
            QString type = types[0];
            for (qsizetype k = 0; k < ops.size() && size_t(k) + 1 < types.size(); ++k)
                type = arithType(type, types[size_t(k) + 1], ops[k]);
            if (type.isEmpty() && std::any_of(types.begin(), types.end(), exactType)) type = QStringLiteral("d");
            p.type = type;
            p.computed = computed;
            out.push_back(p);
            i = j;
        }
        ps.swap(out);
    }

    // "SET col = " right before: the value of an UPDATE's assignment.
    static bool assignment(const std::vector<Piece>& out) {
        const size_t n = out.size();
        if (n < 3 || out[n - 1].k != Piece::K::Op || out[n - 1].text != u"=" || out[n - 2].k != Piece::K::Atom)
            return false;
        if (out[n - 3].k == Piece::K::Word && out[n - 3].upper == u"SET") return true;
        if (out[n - 3].k != Piece::K::Comma) return false;
        // a comma of the SET list: the nearest SET or WHERE/FROM before it decides
        for (size_t j = n - 3; j-- > 0;) {
            if (out[j].k != Piece::K::Word) continue;
            if (out[j].upper == u"SET") return true;
            if (out[j].upper == u"WHERE" || out[j].upper == u"FROM" || out[j].upper == u"SELECT" ||
                out[j].upper == u"WHEN" || out[j].upper == u"THEN")
                return false;
        }
        return false;
    }

    static void normalizeDate(Piece& p) {
        if (!p.str || p.written || p.text.size() < 10) return;
        const QString inner = p.text.mid(1, p.text.size() - 2);
        if (inner.contains(u'\'')) return;
        if (auto d = parseDateText(inner)) p.text = quoteString(isoDateText(*d));
    }

    // Text compared with a literal or with a computed text follows the server's collation.
    static void comparisons(std::vector<Piece>& ps) {
        const size_t n = ps.size();
        for (size_t i = 0; i < n; ++i) {
            if (ps[i].k == Piece::K::Word && ps[i].upper == u"BETWEEN") {
                if (i + 1 < n) normalizeDate(ps[i + 1]);
                if (i + 3 < n && ps[i + 2].upper == u"AND") normalizeDate(ps[i + 3]);
                const size_t x = i > 0 && ps[i - 1].upper == u"NOT" ? i - 2 : i - 1;
                if (i > 0 && x < n && i + 3 < n && ps[i + 2].upper == u"AND")
                    ordered({&ps[x], &ps[i + 1], &ps[i + 3]});
                continue;
            }
            if (ps[i].k == Piece::K::Word && ps[i].upper == u"IN" && i > 0) {
                const size_t j = ps[i - 1].upper == u"NOT" && i > 1 ? i - 2 : i - 1;
                if (ps[j].k == Piece::K::Atom && ps[j].textish && (j == 0 || !isArith(ps[j - 1])))
                    ps[j].text += QStringLiteral(" COLLATE TSQL");
                continue;
            }
            if (!isComparison(ps[i]) || i == 0 || i + 1 >= n) continue;
            Piece& l = ps[i - 1];
            Piece& r = ps[i + 1];
            if (l.k != Piece::K::Atom || r.k != Piece::K::Atom) continue;
            if (ps[i].text != u"=" && ps[i].text != u"<>" && ps[i].text != u"!=" && ordered({&l, &r})) continue;
            // = and <> with a date literal: the column may be a date (stored in one form) or a text
            // that keeps the literal as written, so either form matches
            const bool equality = ps[i].text == u"=" || ps[i].text == u"<>" || ps[i].text == u"!=";
            if (equality && (l.str != r.str) && !(l.str ? l : r).written && !isArith(i + 2 < n ? ps[i + 2] : ps[i]) &&
                (i < 2 || !isArith(ps[i - 2]))) {
                if (l.str) std::swap(l, r);
                Piece iso = r;
                normalizeDate(iso);
                if (iso.text != r.text) {
                    if (l.space) r.space = true;
                    l.text += QStringLiteral(" COLLATE TSQL");
                    ps[i].k = Piece::K::Word;
                    ps[i].text = ps[i].text == u"=" ? QStringLiteral("IN") : QStringLiteral("NOT IN");
                    ps[i].upper = ps[i].text;
                    ps[i].space = true;
                    r.text = u'(' + r.text + QStringLiteral(", ") + iso.text + u')';
                    r.str = false;
                    r.space = true;
                    continue;
                }
            }
            if (l.str && !r.str) normalizeDate(l);
            if (r.str && !l.str) normalizeDate(r);
            if (!(l.str || r.str || l.textish || r.textish)) continue;
            const bool rightDone = i + 2 >= n || !(isArith(ps[i + 2]) || ps[i + 2].upper == u"COLLATE");
            const bool leftDone = i < 2 || !isArith(ps[i - 2]);
            if (rightDone)
                r.text += QStringLiteral(" COLLATE TSQL");
            else if (leftDone)
                l.text += QStringLiteral(" COLLATE TSQL");
        }
    }

    // Amounts compared by order or sorted: through tsql_key when one of them is exact, so that a
    // wide value takes its place among the others (SQLite puts every BLOB after every number).
    // Equality needs nothing: equal amounts are equal values in either form.
    static bool ordered(std::initializer_list<Piece*> operands) {
        bool exact = false;
        for (const Piece* p : operands)
            exact = exact || (p->k == Piece::K::Atom && (exactType(p->type) || p->computed));
        if (!exact) return false;
        for (const Piece* p : operands)
            if (p->k != Piece::K::Atom || p->str) return false;
        for (Piece* p : operands) {
            p->text = QStringLiteral("tsql_key(") + p->text + u')';
            p->type.clear();
            p->computed = false;
        }
        return true;
    }

    // ORDER BY 2 or ORDER BY <alias> of a select item that is an amount: what to order by through
    // tsql_key (the item itself, or its alias); empty for anything else, or in a compound SELECT,
    // whose ORDER BY may only name its columns.
    static QString selectedAmount(const std::vector<Piece>& ps, size_t orderAt, const Piece& term) {
        size_t select = orderAt;
        while (select-- > 0) {
            if (ps[select].k != Piece::K::Word) continue;
            const QString& w = ps[select].upper;
            if (w == u"UNION" || w == u"EXCEPT" || w == u"INTERSECT") return {};
            if (w == u"SELECT") break;
        }
        if (select >= orderAt) return {};
        bool byPosition = false;
        const long position = term.num ? term.text.toLong(&byPosition) : 0;
        const QString alias = lastNamePart(term.text);
        long at = 0;
        size_t b = select + 1;
        while (b < orderAt && ps[b].k == Piece::K::Word && (ps[b].upper == u"DISTINCT" || ps[b].upper == u"ALL"))
            ++b;
        for (size_t k = b; k <= orderAt; ++k) {
            const bool end = k == orderAt || ps[k].k == Piece::K::Comma ||
                             (ps[k].k == Piece::K::Word && ps[k].upper == u"FROM");
            if (!end) continue;
            ++at;
            // "expr", "expr AS name", "expr name"
            size_t exprEnd = k;
            QString name;
            if (k - b >= 3 && ps[k - 2].k == Piece::K::Word && ps[k - 2].upper == u"AS") {
                exprEnd = k - 2;
                name = lastNamePart(ps[k - 1].text);
            } else if (k - b == 2 && ps[b].k == Piece::K::Atom && ps[b + 1].k == Piece::K::Atom) {
                exprEnd = k - 1;
                name = lastNamePart(ps[k - 1].text);
            }
            const bool amount = exprEnd == b + 1 && ps[b].k == Piece::K::Atom &&
                                (exactType(ps[b].type) || ps[b].computed);
            if (amount && byPosition && position == at) return ps[b].text;
            if (amount && !byPosition && !name.isEmpty() && name.compare(alias, Qt::CaseInsensitive) == 0)
                return term.text;
            if (k == orderAt || ps[k].k != Piece::K::Comma) break;
            b = k + 1;
        }
        return {};
    }

    // ORDER BY / GROUP BY on text ignore case as the server does.
    static void orderTerms(std::vector<Piece>& ps) {
        const size_t n = ps.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            if (!(ps[i].k == Piece::K::Word && (ps[i].upper == u"ORDER" || ps[i].upper == u"GROUP") &&
                  ps[i + 1].upper == u"BY"))
                continue;
            size_t j = i + 2;
            while (j < n) {
                size_t k = j;
                while (
                    k < n && ps[k].k != Piece::K::Comma &&
                    !(ps[k].k == Piece::K::Word &&
                      (ps[k].upper == u"ASC" || ps[k].upper == u"DESC" || ps[k].upper == u"HAVING" ||
                       ps[k].upper == u"UNION" || ps[k].upper == u"ORDER" || ps[k].upper == u"COLLATE" ||
                       ps[k].upper == u"EXCEPT" || ps[k].upper == u"INTERSECT" || ps[k].upper == u"LIMIT")))
                    ++k;
                const bool collated = k < n && ps[k].upper == u"COLLATE";
                const bool sorting = ps[i].upper == u"ORDER";
                QString selected; // the amount a position or an alias names
                if (k == j + 1 && sorting && ps[j].k == Piece::K::Atom && !ps[j].str)
                    selected = selectedAmount(ps, i, ps[j]);
                if (k == j + 1 && sorting && ps[j].k == Piece::K::Atom && (exactType(ps[j].type) || ps[j].computed))
                    ps[j].text = QStringLiteral("tsql_key(") + ps[j].text + u')';
                else if (!selected.isEmpty())
                    ps[j].text = QStringLiteral("tsql_key(") + selected + u')';
                else if (k == j + 1 && ps[j].k == Piece::K::Atom && !ps[j].num && !collated)
                    ps[j].text += QStringLiteral(" COLLATE TSQL");
                while (k < n && ps[k].k == Piece::K::Word &&
                       (ps[k].upper == u"ASC" || ps[k].upper == u"DESC"))
                    ++k;
                if (k < n && ps[k].k == Piece::K::Comma) {
                    j = k + 1;
                    continue;
                }
                i = k - 1; // the next ORDER BY after a GROUP BY is looked at too
                break;
            }
        }
    }
};

Token makeWord(const QString& w, bool space = true) {
    Token t;
    t.kind = TokenKind::Word;
    t.text = w;
    t.upper = w.toUpper();
    t.spaceBefore = space;
    return t;
}

Node errorNode(const QString& message, const QString& original, int native = 0) {
    Node n;
    n.kind = Node::Kind::Error;
    n.nativeError = native;
    n.message = message;
    n.original = original;
    return n;
}

// End of a dotted name starting at i.
int nameEnd(const Toks& t, int i, int e) {
    while (i < e) {
        if (t[i].kind == TokenKind::Word || t[i].kind == TokenKind::Name) ++i;
        if (i < e && t[i].kind == TokenKind::Dot)
            ++i;
        else
            break;
    }
    return i;
}

// The bare name of a dotted name (the table as SQLite knows it).
QString lastName(const Toks& t, int b, int e) {
    for (int j = e - 1; j >= b; --j)
        if (t[j].kind == TokenKind::Word || t[j].kind == TokenKind::Name) return t[j].text;
    return QString();
}

bool isTempName(const Toks& t, int b, int e) {
    return e > b && t[e - 1].text.startsWith(u'#');
}

// CREATE VIEW v AS SELECT ...: SQLite gives a computed column of a view no type, so the exact
// types its SELECT gives (a SUM of money, a UNION of decimal(18,2)) go into the view's text, in a
// comment readSchema reads back: a CONVERT of the view's column then writes the server's decimals.
QString withViewTypes(const Toks& s, const QString& rendered) {
    const int m = int(s.size());
    const int ne = nameEnd(s, 2, m);
    QStringList names;
    int as = ne;
    if (as < m && s[as].kind == TokenKind::LParen) {
        const int close = matchParen(s, as, m);
        for (auto [b, e] : splitArgs(s, as + 1, close))
            names << (e > b ? s[e - 1].text : QString());
        as = close + 1;
    }
    if (as >= m || !s[as].is("AS")) return rendered;
    Renderer r(s);
    const QString types = r.selectTypes(as + 1, m, names);
    if (types.isEmpty() || types.contains(QLatin1String("*/"))) return rendered;
    // after the AS that follows the name: SQLite keeps the view's text from its name on
    static const QRegularExpression viewAs(QStringLiteral(R"(^\s*CREATE\s+VIEW\s.*?\bAS\b)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    const auto match = viewAs.match(rendered);
    if (!match.hasMatch()) return rendered;
    const qsizetype at = match.capturedEnd();
    return rendered.left(at) + QStringLiteral(" /*tsql-types ") + types + QStringLiteral("*/") + rendered.mid(at);
}

// CREATE TABLE t (a varchar(10), ...): every text column compares as the server's default
// collation does (COLLATE TSQL), unless it names its own.
void collateTextColumns(Toks& s, const std::vector<std::pair<int, int>>& defs) {
    static const QSet<QString> textTypes = {"CHAR", "VARCHAR", "NCHAR", "NVARCHAR", "TEXT", "NTEXT"};
    for (auto it = defs.rbegin(); it != defs.rend(); ++it) { // from the end: insertions keep the others' places
        auto [b, e] = *it;
        if (e - b < 2 || s[b].kind == TokenKind::LParen || !textTypes.contains(s[b + 1].upper)) continue;
        bool named = false;
        for (int j = b; j < e; ++j)
            named = named || s[j].is("COLLATE");
        if (named) continue;
        int at = b + 2;
        if (at < e && s[at].kind == TokenKind::LParen) at = matchParen(s, at, e) + 1;
        s.insert(s.begin() + at, {makeWord(QStringLiteral("COLLATE")), makeWord(QStringLiteral("TSQL"))});
    }
}

void collateTextColumns(Toks& s, int open) {
    if (open >= int(s.size()) || s[open].kind != TokenKind::LParen) return;
    collateTextColumns(s, splitArgs(s, open + 1, matchParen(s, open, int(s.size()))));
}

// Words that ask for a rewrite wherever they stand.
const QSet<QString>& rewriteWords() {
    static const QSet<QString> set = {"TOP",
                                      "WITH",
                                      "ISNULL",
                                      "SUBSTRING",
                                      "LEFT",
                                      "RIGHT",
                                      "GETDATE",
                                      "GETUTCDATE",
                                      "SYSDATETIME",
                                      "CURRENT_TIMESTAMP",
                                      "CONVERT",
                                      "CAST",
                                      "TRY_CONVERT",
                                      "TRY_CAST",
                                      "DATEADD",
                                      "DATEDIFF",
                                      "DATEPART",
                                      "DATENAME",
                                      "SCOPE_IDENTITY",
                                      "IDENT_CURRENT",
                                      "NEWID",
                                      "ASCII",
                                      "NCHAR",
                                      "COUNT_BIG",
                                      "DATALENGTH",
                                      "CASE",
                                      "ORDER",
                                      "GROUP",
                                      "COLLATE",
                                      "DBO",
                                      "SYS",
                                      "INFORMATION_SCHEMA",
                                      "BETWEEN",
                                      "IN",
                                      "TRUNCATE",
                                      "CREATE",
                                      "ALTER",
                                      "PERCENT",
                                      "DROP"};
    return set;
}

// Most texts the program writes (plain INSERTs above all) need nothing: they run as written.
bool needsRewrite(const Toks& t, int b, int e) {
    for (int j = b; j < e; ++j) {
        const Token& k = t[j];
        switch (k.kind) {
        case TokenKind::Name:
        case TokenKind::NString:
        case TokenKind::Var:
        case TokenKind::Other:
            return true;
        case TokenKind::String:
            if (looksDayFirst(k.text) || (k.text.size() > 15 && wideNumberText(k.text))) return true;
            break;
        case TokenKind::Number: {
            // a number a double cannot give back (db/tsql/exact.h)
            int digits = 0;
            bool any = false;
            for (QChar c : k.text) {
                any = any || (c >= u'1' && c <= u'9');
                if (any && c.isDigit()) ++digits;
            }
            if (digits > 15) return true;
            break;
        }
        case TokenKind::Op:
            if (k.text == u"+" || k.text == u"/" || k.text == u"%") return true;
            if (k.text == u"-" && j + 1 < e && t[j + 1].kind != TokenKind::Number) return true; // -x: 0 - x
            if ((k.text == u"-" || k.text == u"*") && j > b &&
                (t[j - 1].kind == TokenKind::Number || t[j - 1].kind == TokenKind::Name ||
                 t[j - 1].kind == TokenKind::String || t[j - 1].kind == TokenKind::RParen ||
                 t[j - 1].kind == TokenKind::Var ||
                 (t[j - 1].kind == TokenKind::Word && !keywords().contains(t[j - 1].upper))))
                return true;
            if (isComparisonOp(k.text) && k.text != u"=" && k.text != u"<>" && k.text != u"!=" &&
                ((j > b && t[j - 1].kind != TokenKind::String && exactType(columnType(t[j - 1].text))) ||
                 (j + 1 < e && t[j + 1].kind != TokenKind::String && exactType(columnType(t[j + 1].text)))))
                return true; // an amount compared by order (see Renderer::ordered)
            if (isComparisonOp(k.text) &&
                ((j > b && (t[j - 1].kind == TokenKind::String || t[j - 1].kind == TokenKind::RParen)) ||
                 (j + 1 < e &&
                  (t[j + 1].kind == TokenKind::String || (j + 2 < e && t[j + 2].kind == TokenKind::LParen)))))
                return true;
            break;
        case TokenKind::Dot:
            if (j + 1 < e && t[j + 1].kind == TokenKind::Dot) return true;
            break;
        case TokenKind::Word:
            if ((k.upper == u"MIN" || k.upper == u"MAX" || k.upper == u"SUM") && j + 3 < e &&
                t[j + 1].kind == TokenKind::LParen) {
                int close = j + 2;
                while (close < e && close < j + 8 && t[close].kind != TokenKind::RParen)
                    ++close;
                if (close < e && t[close].kind == TokenKind::RParen) {
                    const QString type = columnType(t[close - 1].text);
                    if (k.upper == u"SUM" ? type.startsWith(u'm') || (tSchema && tSchema->wholeNames.contains(t[close - 1].text.toLower()))
                                          : exactType(type))
                        return true; // of an amount (see Renderer::functionCall)
                }
            }
            if (k.text.startsWith(u'#') || rewriteWords().contains(k.upper) ||
                (k.upper == u"INTO" && t[b].is("SELECT")))
                return true;
            if (j == b && ((k.upper == u"INSERT" && !(j + 1 < e && t[j + 1].is("INTO"))) ||
                           (k.upper == u"DELETE" && !(j + 1 < e && t[j + 1].is("FROM")))))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

class Parser {
public:
    Parser(QStringView src, const Toks& t) : src(src), t(t), n(int(t.size())) {}

    std::vector<Node> all() {
        std::vector<Node> out;
        while (i < n) {
            const int before = i;
            one(out);
            if (i == before) { // never loop on a token nobody takes
                out.push_back(
                    errorNode(QStringLiteral("Incorrect syntax near '%1'.").arg(t[i].text.left(100)),
                              t[i].text.left(100), native::kSyntax));
                ++i;
            }
        }
        return out;
    }

private:
    QStringView src;
    const Toks& t;
    int n;
    int i = 0;

    QString original(int b, int e) const {
        if (b >= e) return QString();
        return src.mid(t[b].pos, t[e - 1].pos + t[e - 1].len - t[b].pos).toString();
    }

    bool startsStatement(int j) const {
        return t[j].kind == TokenKind::Word && statementStarts().contains(t[j].upper);
    }

    // First token after the statement that begins at b (T-SQL needs no ";" between statements).
    int statementEnd(int b, int from) const {
        StatementRule rule(t[b].kind == TokenKind::Word ? QStringView(t[b].upper) : QStringView());
        for (int j = from; j < n; ++j) {
            const Token& k = t[j];
            if (k.kind == TokenKind::Semi) return j;
            if (k.kind == TokenKind::LParen) {
                j = matchParen(t, j, n);
                continue;
            }
            if (k.kind == TokenKind::RParen) return j;
            if (k.kind != TokenKind::Word) continue;
            const QStringView prev = j > b ? QStringView(t[j - 1].upper) : QStringView();
            const QStringView next = j + 1 < n ? QStringView(t[j + 1].upper) : QStringView();
            if (rule.begins(k.upper, prev, j - b, next)) return j;
        }
        return n;
    }

    void skipSemis() {
        while (i < n && t[i].kind == TokenKind::Semi)
            ++i;
    }

    int depth = 0;

    void one(std::vector<Node>& out) {
        skipSemis();
        if (i >= n) return;
        if (depth >= kMaxNesting) { // IF / BEGIN blocks nested past the bound
            out.push_back(errorNode(QStringLiteral("Some part of your SQL statement is nested too deeply. "
                                                   "Rewrite the query or break it up into smaller queries."),
                                    QString(), 191));
            i = n;
            return;
        }
        ++depth;
        oneAt(out);
        --depth;
    }

    void oneAt(std::vector<Node>& out) {
        const Token& k = t[i];
        const QString u = k.kind == TokenKind::Word ? k.upper : QString();
        const int b = i;
        if (u == u"IF") {
            Node node;
            node.kind = Node::Kind::If;
            const int e = condEnd(i + 1);
            Renderer r(t);
            node.sql = r.render(i + 1, e);
            node.original = original(b, e);
            if (!r.error.isEmpty() || e == i + 1) {
                out.push_back(errorNode(r.error.isEmpty() ? QStringLiteral("IF sin condición") : r.error,
                                        node.original, r.errorNative));
                i = e;
                return;
            }
            i = e;
            one(node.thenBlock);
            skipSemis();
            if (i < n && t[i].is("ELSE")) {
                ++i;
                one(node.elseBlock);
            }
            out.push_back(std::move(node));
            return;
        }
        if (u == u"BEGIN") {
            if (i + 1 < n && (t[i + 1].is("TRAN") || t[i + 1].is("TRANSACTION"))) {
                i += 2;
                skipTranName();
                out.push_back(simple(Node::Kind::BeginTran, b));
                return;
            }
            ++i;
            while (i < n) {
                skipSemis();
                if (i >= n || t[i].is("END")) break;
                const int before = i;
                one(out);
                if (i == before) break;
            }
            if (i < n && t[i].is("END")) ++i;
            return;
        }
        if (u == u"COMMIT" || u == u"ROLLBACK") {
            ++i;
            if (i < n && (t[i].is("TRAN") || t[i].is("TRANSACTION") || t[i].is("WORK"))) ++i;
            skipTranName();
            out.push_back(simple(u == u"COMMIT" ? Node::Kind::CommitTran : Node::Kind::RollbackTran, b));
            return;
        }
        if (u == u"SET") {
            static const QSet<QString> noops = {"NOCOUNT",
                                                "TRANSACTION",
                                                "DATEFORMAT",
                                                "ANSI_NULLS",
                                                "ANSI_WARNINGS",
                                                "ANSI_PADDING",
                                                "QUOTED_IDENTIFIER",
                                                "ARITHABORT",
                                                "NUMERIC_ROUNDABORT",
                                                "ANSI_NULL_DFLT_ON",
                                                "LOCK_TIMEOUT",
                                                "XACT_ABORT",
                                                "CONCAT_NULL_YIELDS_NULL",
                                                "DATEFIRST",
                                                "LANGUAGE",
                                                "DEADLOCK_PRIORITY",
                                                "ROWCOUNT",
                                                "IMPLICIT_TRANSACTIONS"};
            const int e = statementEnd(b, i + 1);
            const bool noop = i + 1 < n && noops.contains(t[i + 1].upper);
            i = e;
            out.push_back(noop ? simple(Node::Kind::Noop, b)
                               : errorNode(QStringLiteral("SET no admitido en SQLite"), original(b, e)));
            return;
        }
        if (u == u"GO" || u == u"USE" || u == u"PRINT") {
            i = u == u"GO" ? i + 1 : statementEnd(b, i + 1);
            out.push_back(simple(Node::Kind::Noop, b));
            return;
        }
        if (u == u"EXEC" || u == u"EXECUTE") {
            exec(out);
            return;
        }
        if (u == u"RAISERROR" && i + 1 < n && t[i + 1].kind == TokenKind::LParen) {
            raiserror(out);
            return;
        }
        if (u == u"DECLARE" || u == u"WHILE" || u == u"RAISERROR" || u == u"RETURN" || u == u"ELSE" ||
            u == u"END") {
            const int e = u == u"ELSE" || u == u"END" ? i + 1 : statementEnd(b, i + 1);
            i = e;
            out.push_back(errorNode(QStringLiteral("Instrucción no admitida en SQLite: %1").arg(k.text),
                                    original(b, e)));
            return;
        }
        const int e = std::max(statementEnd(b, i + 1), i + 1);
        plain(b, e, out);
        i = e;
    }

    // RAISERROR(text | number, severity, state [, arguments]) [WITH ...]: an error with its number,
    // 50000 for a text; severities below 11 only inform.
    void raiserror(std::vector<Node>& out) {
        const int b = i;
        const int close = matchParen(t, i + 1, n);
        const auto a = splitArgs(t, i + 2, close);
        i = statementEnd(b, std::min(close + 1, n));
        const QString orig = original(b, i);
        auto single = [&](size_t k) -> const Token* {
            return k < a.size() && a[k].second == a[k].first + 1 ? &t[a[k].first] : nullptr;
        };
        const Token* msg = single(0);
        const Token* severity = single(1);
        if (!msg || a.size() < 3) {
            out.push_back(
                errorNode(QStringLiteral("Incorrect syntax near 'RAISERROR'."), orig, native::kSyntax));
            return;
        }
        if (severity && severity->kind == TokenKind::Number && severity->text.toInt() < 11) {
            Node node;
            node.kind = Node::Kind::Noop;
            node.original = orig;
            out.push_back(node);
            return;
        }
        int number = 50000;
        QString text;
        if (msg->kind == TokenKind::String || msg->kind == TokenKind::NString) {
            text = msg->text;
            // %s / %d / %i / %u take the arguments in order
            size_t next = 3;
            for (int k = 0; k + 1 < text.size(); ++k) {
                if (text[k] != u'%') continue;
                if (text[k + 1] == u'%') {
                    text.remove(k, 1);
                    continue;
                }
                if (QStringLiteral("sdiu").contains(text[k + 1])) {
                    const Token* arg = single(next++);
                    const QString value = arg ? arg->text : QString();
                    text.replace(k, 2, value);
                    k += int(value.size()) - 1;
                }
            }
        } else if (msg->kind == TokenKind::Number) {
            number = msg->text.toInt();
            text = QStringLiteral("Error %1 raised.").arg(number);
        } else {
            out.push_back(
                errorNode(QStringLiteral("Incorrect syntax near 'RAISERROR'."), orig, native::kSyntax));
            return;
        }
        out.push_back(errorNode(text, orig, number));
    }

    // The condition of IF runs until the statement it guards.
    int condEnd(int b) const {
        StatementRule rule(u"IF");
        for (int j = b; j < n; ++j) {
            if (t[j].kind == TokenKind::LParen) {
                j = matchParen(t, j, n);
                continue;
            }
            if (j > b && t[j].kind == TokenKind::Word && rule.begins(t[j].upper, t[j - 1].upper, j - b + 1))
                return j;
            if (t[j].kind == TokenKind::Semi) return j;
        }
        return n;
    }

    void skipTranName() {
        if (i < n && (t[i].kind == TokenKind::Var || (t[i].kind == TokenKind::Word && !startsStatement(i))))
            ++i;
    }

    Node simple(Node::Kind kind, int b) const {
        Node node;
        node.kind = kind;
        node.original = original(b, i);
        return node;
    }

    void exec(std::vector<Node>& out) {
        const int b = i;
        ++i;
        if (i < n && t[i].kind == TokenKind::LParen) {
            const int j = matchParen(t, i, n);
            Node node;
            node.kind = Node::Kind::ExecText;
            bool ok = true;
            for (int k = i + 1; k < j; ++k) {
                if (t[k].kind == TokenKind::String || t[k].kind == TokenKind::NString)
                    node.sql += t[k].text;
                else if (!t[k].isOp("+"))
                    ok = false;
            }
            i = std::min(j + 1, n);
            node.original = original(b, i);
            out.push_back(ok ? node
                             : errorNode(QStringLiteral("EXEC de un texto no literal"), node.original));
            return;
        }
        // EXEC @ret = proc ...
        if (i + 1 < n && t[i].kind == TokenKind::Var && t[i + 1].isOp("=")) i += 2;
        const int nameB = i;
        const int nameE = nameEnd(t, i, n);
        const int e = statementEnd(b, nameE);
        Node node;
        node.kind = Node::Kind::Exec;
        node.procedure = nameE > nameB ? t[nameE - 1].text : QString();
        for (auto [ab, ae] : splitArgs(t, nameE, e)) {
            if (ab >= ae) continue;
            if (ae - ab >= 3 && t[ab].kind == TokenKind::Var && t[ab + 1].isOp("=")) ab += 2;
            if (ae - 1 > ab && (t[ae - 1].is("OUTPUT") || t[ae - 1].is("OUT"))) --ae;
            if (ae - ab == 1 && (t[ab].kind == TokenKind::String || t[ab].kind == TokenKind::NString))
                node.arguments << t[ab].text;
            else if (ae - ab == 1 && t[ab].is("NULL"))
                node.arguments << QString();
            else
                node.arguments << rawText(t, ab, ae);
        }
        i = e;
        node.original = original(b, e);
        if (node.procedure.compare(u"sp_executesql", Qt::CaseInsensitive) == 0 && !node.arguments.isEmpty()) {
            node.kind = Node::Kind::ExecText;
            node.sql = node.arguments.first();
            node.procedure.clear();
            node.arguments.clear();
        }
        out.push_back(node);
    }

    void plain(int b, int e, std::vector<Node>& out) {
        const QString orig = original(b, e);
        if (!needsRewrite(t, b, e)) {
            Node node;
            node.kind = Node::Kind::Sql;
            node.sql = orig;
            node.original = orig;
            return out.push_back(std::move(node));
        }
        Toks s(t.begin() + b, t.begin() + e);
        QString prefix, table, intoName;
        bool intoTemp = false;
        const QString first = s[0].kind == TokenKind::Word ? s[0].upper : QString();
        int m = int(s.size());
        auto topLevel = [&](const char* word, int from) {
            for (int j = from; j < m; ++j) {
                if (s[j].kind == TokenKind::LParen)
                    j = matchParen(s, j, m);
                else if (s[j].is(word))
                    return j;
            }
            return -1;
        };
        if (first == u"DELETE" && m > 1 && !s[1].is("FROM")) {
            const int from = topLevel("FROM", 1);
            if (from > 0) {
                // DELETE alias FROM table [alias] WHERE ...: one table only
                if (topLevel("JOIN", from) > 0)
                    return out.push_back(
                        errorNode(QStringLiteral("DELETE con JOIN no admitido en SQLite"), orig));
                s.erase(s.begin() + 1, s.begin() + from);
            } else {
                s.insert(s.begin() + 1, makeWord(QStringLiteral("FROM")));
            }
        } else if (first == u"INSERT" && m > 1 && !s[1].is("INTO")) {
            s.insert(s.begin() + 1, makeWord(QStringLiteral("INTO")));
        } else if (first == u"TRUNCATE" && m > 2 && s[1].is("TABLE")) {
            s[0] = makeWord(QStringLiteral("DELETE"), false);
            s[1] = makeWord(QStringLiteral("FROM"));
        } else if (first == u"CREATE" && m > 2) {
            if (s[1].is("TABLE")) {
                table = lastName(s, 2, nameEnd(s, 2, m));
                collateTextColumns(s, nameEnd(s, 2, m));
                m = int(s.size());
            }
            if (s[1].is("TABLE") && isTempName(s, 2, nameEnd(s, 2, m)))
                s.insert(s.begin() + 1, makeWord(QStringLiteral("TEMP")));
            else if (s[1].is("PROCEDURE") || s[1].is("PROC") || s[1].is("FUNCTION") || s[1].is("TRIGGER"))
                return out.push_back(
                    errorNode(QStringLiteral("CREATE %1 no admitido en SQLite").arg(s[1].text), orig));
        } else if (first == u"ALTER" && m > 2 && s[1].is("TABLE")) {
            const int ne = nameEnd(s, 2, m);
            table = lastName(s, 2, ne);
            // ALTER TABLE t ADD a int, b money: SQLite adds one column per statement
            if (ne < m && s[ne].is("ADD") &&
                !(ne + 1 < m && (s[ne + 1].is("CONSTRAINT") || s[ne + 1].is("PRIMARY") ||
                                 s[ne + 1].is("FOREIGN") || s[ne + 1].is("UNIQUE")))) {
                collateTextColumns(s, splitArgs(s, ne + 1, m));
                m = int(s.size());
                const auto defs = splitArgs(s, ne + 1, m);
                if (defs.size() > 1) {
                    Renderer r(s);
                    const QString head =
                        QStringLiteral("ALTER TABLE ") + r.render(2, ne) + QStringLiteral(" ADD ");
                    QStringList parts;
                    for (auto [db, de] : defs)
                        parts << head + r.render(db, de);
                    Node node;
                    node.kind = Node::Kind::Sql;
                    node.sql = parts.join(QStringLiteral("; "));
                    node.original = orig;
                    node.table = table;
                    if (!r.error.isEmpty()) node = errorNode(r.error, orig, r.errorNative);
                    return out.push_back(std::move(node));
                }
            }
        } else if (first == u"ALTER" && m > 2 && s[1].is("VIEW")) {
            const int ne = nameEnd(s, 2, m);
            Renderer r(s);
            Node drop;
            drop.kind = Node::Kind::Sql;
            drop.sql = QStringLiteral("DROP VIEW IF EXISTS ") + r.render(2, ne);
            drop.original = orig;
            out.push_back(drop);
            s[0] = makeWord(QStringLiteral("CREATE"), false);
        } else if (first == u"SELECT") {
            const int into = topLevel("INTO", 1);
            const int from = topLevel("FROM", 1);
            if (into > 0 && (from < 0 || into < from)) {
                const int ne = nameEnd(s, into + 1, m);
                Renderer r(s);
                intoName = r.render(into + 1, ne);
                intoTemp = isTempName(s, into + 1, ne);
                table = lastName(s, into + 1, ne);
                s.erase(s.begin() + into, s.begin() + ne);
            }
        }
        Renderer r(s);
        Node node;
        node.kind = Node::Kind::Sql;
        node.sql = prefix + r.render(0, int(s.size()));
        if (s.size() > 3 && s[0].is("CREATE") && s[1].is("VIEW") && r.error.isEmpty())
            node.sql = withViewTypes(s, node.sql);
        node.original = orig;
        node.table = table;
        node.into = intoName;
        node.intoTemp = intoTemp;
        if (!r.error.isEmpty()) node = errorNode(r.error, orig, r.errorNative);
        out.push_back(std::move(node));
    }
};

template <class Value>
struct Lru {
    std::mutex mutex;
    std::list<std::pair<QString, std::shared_ptr<const Value>>> order; // most recent first
    std::unordered_map<QString, typename decltype(order)::iterator> index;
    static constexpr size_t capacity = 2000;

    std::shared_ptr<const Value> find(const QString& key) {
        std::lock_guard lock(mutex);
        auto it = index.find(key);
        if (it == index.end()) return nullptr;
        order.splice(order.begin(), order, it->second);
        return it->second->second;
    }

    // A value already kept under `key` is replaced.
    void put(const QString& key, std::shared_ptr<const Value> value) {
        std::lock_guard lock(mutex);
        if (auto it = index.find(key); it != index.end()) {
            it->second->second = std::move(value);
            order.splice(order.begin(), order, it->second);
            return;
        }
        order.emplace_front(key, std::move(value));
        index.emplace(key, order.begin());
        if (order.size() > capacity) {
            index.erase(order.back().first);
            order.pop_back();
        }
    }
};

struct Counts {
    std::atomic<long long> byText{0}, byShape{0}, translated{0};
};
Counts& counts() {
    static Counts c;
    return c;
}

// Translations by whole text.
Lru<Script>& cache() {
    static Lru<Script> c;
    return c;
}

// Translations by shape (db/tsql/shape.h): a text with new literals is not translated again.
Lru<ShapeTemplate>& shapes() {
    static Lru<ShapeTemplate> c;
    return c;
}

// PAGOS_TSQL_COMPARA_FORMA=1: every translation put together from its shape is checked against
// the text's own translation, and the program stops at the first difference.
bool compareShapes() {
    static const bool on = qEnvironmentVariableIntValue("PAGOS_TSQL_COMPARA_FORMA") == 1;
    return on;
}

// A single plain statement with nothing to adapt, found in one pass without allocating: the common
// INSERT / UPDATE / DELETE / SELECT the program writes. Conservative: anything unusual says no.
bool quickPlain(QStringView s, bool* insertWithValues = nullptr) {
    static const std::set<std::string, std::less<>> stop = [] {
        std::set<std::string, std::less<>> set;
        for (const QString& w : rewriteWords())
            set.insert(w.toStdString());
        for (const QString& w : statementStarts())
            set.insert(w.toStdString());
        // MIN / MAX: of an amount? SUM: of an int or money column, which overflows with its type?
        for (const char* w : {"INTO", "FROM", "NOLOCK", "LIKE", "IN", "EXISTS", "MIN", "MAX", "SUM"})
            set.insert(w);
        return set;
    }();
    const qsizetype n = s.size();
    std::array<char, 24> buf{};
    int words = 0;
    std::string_view first;
    std::array<char, 24> firstBuf{};
    bool sawSet = false, sawValues = false;
    int depth = 0;
    char16_t prev = 0; // the last character that is no blank ('a' after a word)
    bool prevSelect = false;
    for (qsizetype i = 0; i < n;) {
        const char16_t c = s[i].unicode();
        if (c == u'\'') {
            const qsizetype start = ++i;
            while (i < n && !(s[i] == u'\'' && !(i + 1 < n && s[i + 1] == u'\'')))
                i += s[i] == u'\'' ? 2 : 1;
            if (i >= n || looksDayFirst(s.mid(start, i - start)) || (i - start > 15 && wideNumberText(s.mid(start, i - start))))
                return false;
            ++i;
            prev = u'\'';
            continue;
        }
        if (c >= 0x80) return false;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
            qsizetype j = i;
            size_t len = 0;
            while (j < n && ((s[j] >= u'A' && s[j] <= u'Z') || (s[j] >= u'a' && s[j] <= u'z') ||
                             s[j] == u'_' || (s[j] >= u'0' && s[j] <= u'9'))) {
                if (len < buf.size())
                    buf[len] = char(s[j].unicode() >= 'a' ? s[j].unicode() - 32 : s[j].unicode());
                ++len;
                ++j;
            }
            if (j < n && (s[j] == u'\'' || s[j] == u'#' || s[j] == u'$' || s[j].unicode() >= 0x80))
                return false; // N'...', #temp and the like
            const std::string_view w(buf.data(), std::min(len, buf.size()));
            sawValues = sawValues || w == "VALUES";
            if (len <= buf.size()) {
                if (words == 0) {
                    std::copy(buf.begin(), buf.end(), firstBuf.begin());
                    first = std::string_view(firstBuf.data(), len);
                    if (first != "INSERT" && first != "UPDATE" && first != "DELETE" && first != "SELECT")
                        return false;
                } else if (words == 1 &&
                           ((first == "INSERT" && w == "INTO") || (first == "DELETE" && w == "FROM"))) {
                } else if (first == "UPDATE" && w == "SET" && !sawSet) {
                    sawSet = true;
                } else if (first == "SELECT" && w == "FROM") {
                } else if (first != "INSERT" && (w == "LIKE" || w == "EXISTS")) {
                } else if (stop.find(w) != stop.end()) {
                    return false;
                }
                if (words == 1 && (first == "INSERT" || first == "DELETE") && w != "INTO" && w != "FROM")
                    return false;
            }
            ++words;
            i = j;
            prev = u'a';
            prevSelect = w == "SELECT" || w == "DISTINCT";
            continue;
        }
        switch (c) {
        case u'[':
        case u'"':
        case u'@':
        case u'+':
        case u'#':
        case u';':
        case u'=':
        case u'<':
        case u'>':
        case u'!':
        case u'{':
        case u'/': // division and its errors go through the adapter
        case u'%':
            return false;
        case u'-': { // unary minus of a number stays; subtraction is rewritten
            if (i + 1 < n && s[i + 1] == u'-') return false;
            if (prev == u'a' || prev == u'\'' || prev == u')' || (prev >= u'0' && prev <= u'9') ||
                prev == u'.')
                return false;
            qsizetype j = i + 1;
            while (j < n && (s[j] == u' ' || s[j] == u'\t'))
                ++j;
            if (j >= n || !((s[j] >= u'0' && s[j] <= u'9') || s[j] == u'.')) return false; // -x of a wide value
            break;
        }
        case u'0':
        case u'1':
        case u'2':
        case u'3':
        case u'4':
        case u'5':
        case u'6':
        case u'7':
        case u'8':
        case u'9': {
            // a number a double cannot give back is rewritten (db/tsql/exact.h)
            qsizetype j = i;
            int digits = 0;
            bool any = false;
            while (j < n && ((s[j] >= u'0' && s[j] <= u'9') || s[j] == u'.')) {
                any = any || (s[j] >= u'1' && s[j] <= u'9');
                if (any && s[j] != u'.') ++digits;
                ++j;
            }
            if (digits > 15) return false;
            prev = s[j - 1].unicode();
            i = j;
            continue;
        }
        case u'*': // SELECT *, COUNT(*), t.* stay; multiplication is rewritten
            if (!(prev == u'(' || prev == u',' || prev == u'.' || (prev == u'a' && prevSelect))) return false;
            break;
        case u'.':
            if (i + 1 < n && s[i + 1] == u'.') return false;
            break;
        case u'(':
            ++depth;
            break;
        case u')':
            if (--depth < 0) return false;
            break;
        default:
            break;
        }
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') prev = c;
        ++i;
    }
    if (insertWithValues) *insertWithValues = first != "INSERT" || sawValues;
    return words > 1 && depth == 0;
}

// A batch of such statements one to a line, as the program joins them with CR LF.
bool quickLines(const QString& text, std::vector<Node>& out) {
    if (!text.contains(u'\n') && !text.contains(u'\r')) return false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        qsizetype j = i;
        while (j < n && text[j] != u'\r' && text[j] != u'\n')
            ++j;
        const QStringView line = QStringView(text).mid(i, j - i);
        i = j + 1;
        if (line.trimmed().isEmpty()) continue;
        bool complete = false;
        if (!quickPlain(line, &complete) || !complete) return false;
        Node node;
        node.kind = Node::Kind::Sql;
        node.sql = line.toString();
        node.original = node.sql;
        out.push_back(std::move(node));
    }
    return !out.empty();
}

// Token texts point into the caller's string; what the cache keeps must own its text.
void own(QString& s) {
    if (!s.isNull() && !s.data_ptr().isMutable()) s = QString(s.constData(), s.size());
}

void own(std::vector<Node>& nodes) {
    for (Node& n : nodes) {
        own(n.sql);
        own(n.procedure);
        own(n.original);
        own(n.message);
        own(n.table);
        own(n.into);
        for (QString& a : n.arguments)
            own(a);
        own(n.thenBlock);
        own(n.elseBlock);
    }
}

// The translation of a text, with no cache; `cacheable` false when the text cannot be read (the
// server compiles nothing of it).
std::shared_ptr<const Script> translateText(const QString& tsql, bool& cacheable) {
    TokenizeError broken;
    const Toks toks = tokenize(tsql, &broken);
    auto script = std::make_shared<Script>();
    cacheable = !broken.native;
    if (broken.native) {
        script->nodes.push_back(errorNode(broken.message, tsql.left(200), broken.native));
        own(script->nodes);
        return script;
    }
    Parser parser(tsql, toks);
    script->nodes = parser.all();
    own(script->nodes);
    return script;
}

} // namespace

bool stringReadByTranslation(QStringView v) {
    return looksDayFirst(v) || looksIsoDateTime(v) || parseDateText(v).has_value() || wideNumberText(v).has_value();
}

// The types withViewTypes wrote into a view's text, by lower-case column name: read back by
// readSchema (read_schema.cpp).
QHash<QString, QString> viewTypesOf(const QString& sql) {
    QHash<QString, QString> out;
    const qsizetype at = sql.indexOf(QLatin1String("/*tsql-types "));
    if (at < 0) return out;
    const qsizetype from = at + 13;
    const qsizetype end = sql.indexOf(QLatin1String("*/"), from);
    if (end < 0) return out;
    for (const QString& entry : sql.mid(from, end - from).split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = entry.lastIndexOf(u':');
        if (colon > 0) out.insert(entry.left(colon), entry.mid(colon + 1));
    }
    return out;
}

// A text that needs no translation, or only lines of it: its script without the caches.
static std::shared_ptr<const Script> quickScript(const QString& tsql) {
    if (quickPlain(tsql)) {
        auto script = std::make_shared<Script>();
        Node node;
        node.kind = Node::Kind::Sql;
        node.sql = tsql;
        node.original = tsql;
        script->nodes.push_back(std::move(node));
        return script;
    }
    if (std::vector<Node> lines; quickLines(tsql, lines)) {
        auto script = std::make_shared<Script>();
        script->nodes = std::move(lines);
        return script;
    }
    return nullptr;
}

std::shared_ptr<const Script> translate(const QString& tsql, const Schema* schema) {
    if (auto script = quickScript(tsql)) return script;
    const bool typed = schema && !schema->exactColumns.isEmpty();
    const QString stamp = typed ? QChar(0) + QString::number(schema->stamp) : QString();
    const Schema* const before = std::exchange(tSchema, typed ? schema : nullptr);
    struct Restore {
        const Schema* s;
        ~Restore() { tSchema = s; }
    } restore{before};
    // A text with literals the translation only copies is found by its shape (the literals of a
    // save are new each time: its whole text is not looked for).
    Shape shape;
    std::shared_ptr<const ShapeTemplate> learnt;
    if (shapeOf(tsql, shape)) {
        shape.key += stamp;
        learnt = shapes().find(shape.key);
        if (learnt && learnt->usable()) {
            std::shared_ptr<const Script> script = learnt->fill(tsql, shape);
            if (compareShapes()) {
                bool cacheable = false;
                const auto own = translateText(tsql, cacheable);
                QString difference;
                if (!sameScript(*script, *own, &difference)) {
                    qFatal("tsql: the translation by shape differs from the text's own (%s)\n"
                           "text:\n%s\nby shape:\n%s\nown:\n%s",
                           qPrintable(difference), qPrintable(tsql), qPrintable(describeScript(*script)),
                           qPrintable(describeScript(*own)));
                }
            }
            ++counts().byShape;
            return script;
        }
    }
    const QString key = tsql + stamp;
    if (auto hit = cache().find(key)) {
        ++counts().byText;
        return hit;
    }
    ++counts().translated;
    bool cacheable = false;
    auto script = translateText(tsql, cacheable);
    if (!cacheable) return script;
    if (!shape.literals.empty() && !learnt) {
        shapes().put(shape.key, ShapeTemplate::seenOnce());
    } else if (!shape.literals.empty() && learnt->pending()) {
        bool probeCacheable = false;
        shapes().put(shape.key, ShapeTemplate::learn(tsql, shape, *script, [&](const QString& probe) {
                         return translateText(probe, probeCacheable);
                     }));
    }
    cache().put(key, script);
    return script;
}

std::shared_ptr<const Script> translateUncached(const QString& tsql, const Schema* schema) {
    if (auto script = quickScript(tsql)) return script;
    const bool typed = schema && !schema->exactColumns.isEmpty();
    const Schema* const before = std::exchange(tSchema, typed ? schema : nullptr);
    struct Restore {
        const Schema* s;
        ~Restore() { tSchema = s; }
    } restore{before};
    bool cacheable = false;
    return translateText(tsql, cacheable);
}

TranslationCounts translationCounts() {
    return {counts().byText.load(), counts().byShape.load(), counts().translated.load()};
}

QString translateStatement(const QString& tsql) {
    auto script = translate(tsql);
    if (script->nodes.size() != 1 || script->nodes[0].kind != Node::Kind::Sql) return QString();
    return script->nodes[0].sql;
}

} // namespace db::tsql
