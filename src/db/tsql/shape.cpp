#include "db/tsql/shape.h"
#include "db/tsql/tokenizer.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace db::tsql {
namespace {

// Marks of the shape's key and the probe's literals; a text holding one is not learnt by shape.
constexpr char16_t kStringMark = 0xE000;
constexpr char16_t kNumberMark = 0xE001;
constexpr char16_t kNumberEnd = 0xE002;

constexpr int kLongestText = 16000;
constexpr size_t kMostLiterals = 200;

bool isMark(QChar c) {
    return c.unicode() >= kStringMark && c.unicode() <= kNumberEnd;
}

// As the tokenizer reads words.
bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u'#';
}
bool isWordPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$';
}

// The end of a quoted run that starts after its opening quote (the closing quote's place), or -1
// when it is not closed. `doubled`: it holds a doubled quote.
int quotedEnd(QStringView s, int i, QChar close, bool& doubled) {
    doubled = false;
    const int n = int(s.size());
    while (i < n) {
        if (s[i] == close) {
            if (i + 1 < n && s[i + 1] == close) {
                doubled = true;
                i += 2;
                continue;
            }
            return i;
        }
        ++i;
    }
    return -1;
}

// A string the translation only copies: none it reads as a date or a wide number, nor one that
// holds a quote; an empty one stays too (it is the same in every text).
bool freeString(QStringView v, bool doubled) {
    return !doubled && !v.isEmpty() && !stringReadByTranslation(v);
}

// A number the translation only copies, as its class: its digits as '9', the leading zeros of its
// whole part as '0' (the server's type of a literal counts the digits on each side of the point).
// Empty for a number kept in the shape: one of one or two digits (a flag, a scale), an exponent,
// one too long for a double. The scan keeps in the shape the numbers whose value the translation
// reads (a position, a count, a type's size).
QString numberLayout(QStringView v) {
    int digits = 0, point = -1;
    for (int k = 0; k < v.size(); ++k) {
        const char16_t c = v[k].unicode();
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && point < 0)
            point = k;
        else
            return {};
    }
    if (digits < 3 || digits > 15) return {};
    int lead = 0;
    while (lead < v.size() && v[lead] == u'0')
        ++lead;
    const int whole = (point < 0 ? int(v.size()) : point) - lead;
    if (point < 0 && whole < 3) return {};
    QString layout(v.size(), u'9');
    for (int k = 0; k < v.size(); ++k)
        if (k < lead && v[k] == u'0')
            layout[k] = u'0';
        else if (v[k] == u'.')
            layout[k] = u'.';
    return layout;
}

// Words after which a parenthesis holds sizes the translation reads.
bool sizedWord(QStringView w) {
    static const char* const words[] = {"DECIMAL", "NUMERIC", "DEC",  "VARCHAR",   "NVARCHAR", "CHAR",
                                        "NCHAR",   "BINARY",  "VARBINARY", "FLOAT", "DATETIME2", "TIME",
                                        "DATETIMEOFFSET", "TOP", "MONEY", "SMALLMONEY", "INT", "BIGINT",
                                        "SMALLINT", "TINYINT", "REAL", "TEXT", "NTEXT"};
    for (const char* word : words)
        if (w.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Statement words that end an ORDER BY / GROUP BY list.
bool endsList(QStringView w) {
    static const char* const words[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "IF",     "ELSE",
                                        "BEGIN",  "END",    "UNION",  "EXCEPT", "INTERSECT", "SET",
                                        "DECLARE", "WHILE", "RETURN", "COMMIT", "ROLLBACK", "HAVING"};
    for (const char* word : words)
        if (w.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool isWord(QStringView w, const char* upper) {
    return w.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
}

// Every text field of a script, in one fixed order.
template <class S, class F>
void forEachField(S& nodes, F&& f, int& index) {
    for (auto& n : nodes) {
        f(index++, n.sql);
        f(index++, n.procedure);
        f(index++, n.original);
        f(index++, n.message);
        f(index++, n.table);
        f(index++, n.into);
        for (auto& a : n.arguments)
            f(index++, a);
        forEachField(n.thenBlock, f, index);
        forEachField(n.elseBlock, f, index);
    }
}

bool hasError(const std::vector<Node>& nodes) {
    for (const Node& n : nodes)
        if (n.kind == Node::Kind::Error || n.kind == Node::Kind::ExecText || hasError(n.thenBlock) ||
            hasError(n.elseBlock))
            return true;
    return false;
}

bool sameNodes(const std::vector<Node>& a, const std::vector<Node>& b, QString* difference) {
    if (a.size() != b.size()) {
        if (difference) *difference = QStringLiteral("number of statements %1 / %2").arg(a.size()).arg(b.size());
        return false;
    }
    for (size_t k = 0; k < a.size(); ++k) {
        const Node& x = a[k];
        const Node& y = b[k];
        auto differ = [&](const char* what, const QString& l, const QString& r) {
            if (l == r) return false;
            if (difference) *difference = QStringLiteral("%1 of statement %2:\n  %3\n  %4").arg(what).arg(k).arg(l, r);
            return true;
        };
        if (x.kind != y.kind || x.nativeError != y.nativeError || x.intoTemp != y.intoTemp ||
            x.arguments.size() != y.arguments.size()) {
            if (difference) *difference = QStringLiteral("kind, error or arguments of statement %1").arg(k);
            return false;
        }
        if (differ("sql", x.sql, y.sql) || differ("procedure", x.procedure, y.procedure) ||
            differ("original", x.original, y.original) || differ("message", x.message, y.message) ||
            differ("table", x.table, y.table) || differ("into", x.into, y.into))
            return false;
        for (qsizetype m = 0; m < x.arguments.size(); ++m)
            if (differ("argument", x.arguments[m], y.arguments[m])) return false;
        if (!sameNodes(x.thenBlock, y.thenBlock, difference) || !sameNodes(x.elseBlock, y.elseBlock, difference))
            return false;
    }
    return true;
}

void describe(const std::vector<Node>& nodes, QString& out, int depth) {
    for (const Node& n : nodes) {
        out += QString(depth * 2, u' ') + QStringLiteral("[%1] ").arg(int(n.kind)) + n.sql;
        if (!n.message.isEmpty()) out += QStringLiteral(" {") + n.message + u'}';
        out += u'\n';
        describe(n.thenBlock, out, depth + 1);
        describe(n.elseBlock, out, depth + 1);
    }
}

} // namespace

bool shapeOf(QStringView s, Shape& shape) {
    shape.key.clear();
    shape.literals.clear();
    const int n = int(s.size());
    shape.key.reserve(n);
    int copied = 0;
    // A long batch (rows loaded at once) is not written twice alike: it is not learnt.
    if (n > kLongestText) return false;
    auto replace = [&](int pos, int len, QStringView mark, bool number) {
        shape.key.append(s.mid(copied, pos - copied));
        shape.key.append(mark);
        copied = pos + len;
        shape.literals.push_back({pos, len, number});
    };
    // What came before a number: after a word (TOP 10, BY 2, ROWCOUNT 5), inside the sizes of a
    // type or TOP (...), or in an ORDER BY / GROUP BY list its value is read.
    enum class Before { Nothing, Word, Other } before = Before::Nothing;
    QStringView lastWord;
    int depth = 0;
    int sizesDepth = -1; // the depth of an open "decimal(" / "TOP ("
    int listDepth = -1;  // the depth of an open BY list
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (isMark(c)) return false;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n') {
                if (isMark(s[i])) return false;
                ++i;
            }
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            bool closed = false;
            const int end = blockCommentEnd(s, i, closed);
            if (!closed) return false;
            for (; i < end; ++i)
                if (isMark(s[i])) return false;
            continue;
        }
        if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && s[i + 1] == u'\'')) {
            const int start = i + (c == u'\'' ? 1 : 2);
            bool doubled = false;
            const int end = quotedEnd(s, start, u'\'', doubled);
            if (end < 0) return false;
            const QStringView value = s.mid(start, end - start);
            for (QChar v : value)
                if (isMark(v)) return false;
            if (freeString(value, doubled)) {
                if (shape.literals.size() >= kMostLiterals) return false;
                replace(start, end - start, QStringView(u"\xE000"), false);
            }
            i = end + 1;
            before = Before::Other;
            continue;
        }
        if (c == u'[' || c == u'"') {
            bool doubled = false;
            const int end = quotedEnd(s, i + 1, c == u'[' ? QChar(u']') : c, doubled);
            if (end < 0) return false;
            for (int k = i + 1; k < end; ++k)
                if (isMark(s[k])) return false;
            i = end + 1;
            before = Before::Word;
            lastWord = {};
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            const int j = numberEnd(s, i);
            const bool read = before == Before::Word || (sizesDepth >= 0 && depth >= sizesDepth) ||
                              (listDepth >= 0 && depth >= listDepth);
            const QString layout = read ? QString() : numberLayout(s.mid(i, j - i));
            before = Before::Other;
            if (!layout.isEmpty()) {
                if (shape.literals.size() >= kMostLiterals) return false;
                replace(i, j - i, QString(QChar(kNumberMark) + layout + QChar(kNumberEnd)), true);
            }
            i = j;
            continue;
        }
        if (isWordStart(c) || c == u'@') {
            int j = i + 1;
            if (c == u'@' && j < n && s[j] == u'@') ++j;
            while (j < n && isWordPart(s[j]))
                ++j;
            const QStringView w = s.mid(i, j - i);
            // their literals are statements, messages or arguments of their own
            if (w.size() >= 4 && (isWord(w, "EXEC") || isWord(w, "EXECUTE") || isWord(w, "RAISERROR") ||
                                  isWord(w, "SP_EXECUTESQL")))
                return false;
            if (isWord(w, "BY"))
                listDepth = depth;
            else if (listDepth >= 0 && endsList(w))
                listDepth = -1;
            before = c == u'@' ? Before::Other : Before::Word;
            lastWord = w;
            i = j;
            continue;
        }
        if (c == u'{') return false; // {ts '...'}: a date however it is written
        if (c == u'(') {
            ++depth;
            if (before == Before::Word && sizesDepth < 0 && sizedWord(lastWord)) sizesDepth = depth;
        } else if (c == u')') {
            if (sizesDepth >= 0 && depth == sizesDepth) sizesDepth = -1;
            --depth;
            if (listDepth >= 0 && depth < listDepth) listDepth = -1;
        } else if (c == u';') {
            listDepth = -1;
        }
        before = Before::Other;
        ++i;
    }
    if (shape.literals.empty()) return false;
    shape.key.append(s.mid(copied));
    return true;
}

std::shared_ptr<const ShapeTemplate> ShapeTemplate::learn(
    const QString& text, const Shape& shape, const Script& script,
    const std::function<std::shared_ptr<const Script>(const QString&)>& translateText) {
    auto tpl = std::make_shared<ShapeTemplate>();
    if (hasError(script.nodes)) return tpl;
    // The probe: the text with each free literal replaced by a value of its class found nowhere
    // else, so that each place the translation puts it is known.
    // every run of digits in the text and its translation: no sentinel is one of them
    QSet<QStringView> taken;
    QStringList fields{text};
    {
        int index = 0;
        forEachField(script.nodes, [&](int, const QString& f) { fields << f; }, index);
    }
    for (const QString& f : fields)
        for (qsizetype k = 0; k < f.size();) {
            if (!(f[k].isDigit() || f[k] == u'.')) {
                ++k;
                continue;
            }
            qsizetype e = k;
            while (e < f.size() && (f[e].isDigit() || f[e] == u'.'))
                ++e;
            taken.insert(QStringView(f).mid(k, e - k));
            k = e;
        }
    const size_t count = shape.literals.size();
    std::vector<QString> sentinels(count);
    QString probe;
    probe.reserve(text.size() + int(count) * 8);
    int at = 0;
    uint32_t state = 0x9E3779B9u;
    for (size_t k = 0; k < count; ++k) {
        const ShapeLiteral& lit = shape.literals[k];
        probe += QStringView(text).mid(at, lit.pos - at);
        at = lit.pos + lit.len;
        if (!lit.number) {
            sentinels[k] = QChar(kStringMark) + QStringLiteral("Qz") + QString::number(k) + QChar(kNumberMark);
        } else {
            const QString layout = numberLayout(QStringView(text).mid(lit.pos, lit.len));
            bool found = false;
            for (int attempt = 0; attempt < 64 && !found; ++attempt) {
                QString candidate = layout;
                for (QChar& d : candidate) {
                    if (d != u'9') continue;
                    state ^= state << 13;
                    state ^= state >> 17;
                    state ^= state << 5;
                    d = QChar(u'1' + char16_t(state % 9));
                }
                found = !taken.contains(candidate);
                for (size_t m = 0; found && m < k; ++m)
                    found = !(shape.literals[m].number && sentinels[m] == candidate);
                if (found) sentinels[k] = candidate;
            }
            if (!found) return tpl;
        }
        probe += sentinels[k];
    }
    probe += QStringView(text).mid(at);
    const auto probed = translateText(probe);
    if (!probed || hasError(probed->nodes)) return tpl;

    bool ok = true;
    int fieldIndex = 0;
    forEachField(probed->nodes, [&](int index, const QString& f) {
        if (!ok || f.isEmpty()) return;
        struct Hole {
            int pos, len, literal;
        };
        std::vector<Hole> holes;
        for (qsizetype p = f.indexOf(QChar(kStringMark)); p >= 0; p = f.indexOf(QChar(kStringMark), p + 1)) {
            const qsizetype end = f.indexOf(QChar(kNumberMark), p);
            bool number = false;
            const int k = end < 0 ? -1 : f.mid(p + 3, end - p - 3).toInt(&number);
            if (!number || k < 0 || size_t(k) >= count || shape.literals[k].number ||
                QStringView(f).mid(p, end - p + 1) != sentinels[k]) {
                ok = false; // the translation changed a literal it was expected to copy
                return;
            }
            holes.push_back({int(p), int(end - p + 1), k});
        }
        for (size_t k = 0; k < count; ++k) {
            if (!shape.literals[k].number) continue;
            const QString& sentinel = sentinels[k];
            for (qsizetype p = f.indexOf(sentinel); p >= 0; p = f.indexOf(sentinel, p + 1)) {
                const qsizetype after = p + sentinel.size();
                // part of another number or name: not this literal
                auto joins = [](QChar c) { return c.isLetterOrNumber() || c == u'.' || c == u'_'; };
                if ((p > 0 && joins(f[p - 1])) || (after < f.size() && joins(f[after]))) continue;
                holes.push_back({int(p), int(sentinel.size()), int(k)});
            }
        }
        if (holes.empty()) return;
        std::sort(holes.begin(), holes.end(), [](const Hole& a, const Hole& b) { return a.pos < b.pos; });
        Field field;
        field.index = index;
        int from = 0;
        for (const Hole& h : holes) {
            if (h.pos < from) {
                ok = false;
                return;
            }
            if (h.pos > from) field.segments.push_back({f.mid(from, h.pos - from), -1});
            field.segments.push_back({QString(), h.literal});
            from = h.pos + h.len;
        }
        if (from < f.size()) field.segments.push_back({f.mid(from), -1});
        tpl->m_fields.push_back(std::move(field));
    }, fieldIndex);
    if (!ok) return std::make_shared<ShapeTemplate>();
    tpl->m_proto = probed;
    tpl->m_usable = true;
    // learnt only when it gives back the translation of the text it was learnt from
    const auto again = tpl->fill(text, shape);
    if (!sameScript(*again, script)) return std::make_shared<ShapeTemplate>();
    return tpl;
}

std::shared_ptr<const ShapeTemplate> ShapeTemplate::seenOnce() {
    auto tpl = std::make_shared<ShapeTemplate>();
    tpl->m_pending = true;
    return tpl;
}

std::shared_ptr<Script> ShapeTemplate::fill(QStringView text, const Shape& shape) const {
    auto script = std::make_shared<Script>(*m_proto);
    auto field = m_fields.begin();
    int index = 0;
    forEachField(script->nodes, [&](int at, QString& f) {
        if (field == m_fields.end() || field->index != at) return;
        qsizetype size = 0;
        for (const Segment& s : field->segments)
            size += s.hole < 0 ? s.text.size() : shape.literals[s.hole].len;
        QString out;
        out.reserve(size);
        for (const Segment& s : field->segments) {
            if (s.hole < 0)
                out += s.text;
            else
                out += text.mid(shape.literals[s.hole].pos, shape.literals[s.hole].len);
        }
        f = std::move(out);
        ++field;
    }, index);
    return script;
}

bool sameScript(const Script& a, const Script& b, QString* difference) {
    return sameNodes(a.nodes, b.nodes, difference);
}

QString describeScript(const Script& script) {
    QString out;
    describe(script.nodes, out, 0);
    return out;
}

} // namespace db::tsql
