/*
 * Provides string functions that count from 1, together with text ordering, pattern matching and
 * Windows-1252 codes. An argument that fails a range check reaches invalidCall, which throws, so
 * the code after the check can rely on the range. Text ordering runs through weights: ClaveTexto
 * drops trailing blanks, PesaTextoUtf8 turns the UTF-8 form into letter and accent weights, and
 * the resulting keys are compared number by number. The searching functions don't use those
 * weights; their Text mode goes through cs and ignores only case.
 */
#include "platform/text.h"
#include "platform/encoding.h"
#include "platform/errors.h"

#include <QRegularExpression>
#include <array>

namespace platform {

namespace {

[[noreturn]] void invalidCall(const char* routine) {
    throw VbError(err::InvalidProcedureCall, QStringLiteral("Llamada a procedimiento o argumento no válido"),
                  QString::fromLatin1(routine));
}

Qt::CaseSensitivity cs(CompareMode mode) {
    return mode == CompareMode::Text ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

} // namespace

QString Mid(const QString& s, int start) {
    if (start < 1) invalidCall("Mid");
    if (start > s.size()) return {};
    return s.mid(start - 1);
}

QString Mid(const QString& s, int start, int length) {
    if (start < 1 || length < 0) invalidCall("Mid");
    if (start > s.size()) return {};
    return s.mid(start - 1, length);
}

QString Left(const QString& s, int length) {
    if (length < 0) invalidCall("Left");
    return s.left(length);
}

QString Right(const QString& s, int length) {
    if (length < 0) invalidCall("Right");
    return s.right(length);
}

int Len(const QString& s) {
    return static_cast<int>(s.size());
}

int InStr(const QString& s, const QString& find, CompareMode mode) {
    return InStr(1, s, find, mode);
}

int InStr(int start, const QString& s, const QString& find, CompareMode mode) {
    if (start < 1) invalidCall("InStr");
    // The order of these tests matters: an empty s gives 0 even for an empty find, while InStr(4,
    // "abc", "") passes the length test and gives 4.
    if (s.isEmpty()) return 0;
    if (start > s.size() + 1) return 0;
    if (find.isEmpty()) return start;
    const qsizetype pos = s.indexOf(find, start - 1, cs(mode));
    return pos < 0 ? 0 : static_cast<int>(pos) + 1;
}

int InStrRev(const QString& s, const QString& find, int start, CompareMode mode) {
    if (start == 0 || start < -1) invalidCall("InStrRev");
    if (s.isEmpty()) return 0;
    if (start == -1) start = static_cast<int>(s.size());
    if (start > s.size()) return 0;
    if (find.isEmpty()) return start;
    // The match must lie wholly within the first `start` characters.
    const qsizetype from = start - find.size();
    // lastIndexOf would count a negative position from the end of the text. InStrRev("abcabc",
    // "abc", 5) searches back from index 2 and gives 1; without a start it searches from index 3
    // and gives 4.
    if (from < 0) return 0;
    const qsizetype pos = s.lastIndexOf(find, from, cs(mode));
    return pos < 0 ? 0 : static_cast<int>(pos) + 1;
}

QString Replace(const QString& s, const QString& find, const QString& with, int start, int count,
                CompareMode mode) {
    if (start < 1 || count < -1) invalidCall("Replace");
    if (start > s.size()) return {};
    QString rest = s.mid(start - 1);
    if (find.isEmpty() || count == 0) return rest;
    QString out;
    qsizetype from = 0;
    int done = 0;
    // The search runs on in rest, never in out, so inserted text isn't matched again: replacing
    // "a" by "aa" in "aa" gives "aaaa" and ends.
    while (count == -1 || done < count) {
        const qsizetype pos = rest.indexOf(find, from, cs(mode));
        if (pos < 0) break;
        out += QStringView(rest).mid(from, pos - from);
        out += with;
        from = pos + find.size();
        ++done;
    }
    out += QStringView(rest).mid(from);
    return out;
}

QString LTrim(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == u' ')
        ++i;
    return s.mid(i);
}

QString RTrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return s.left(n);
}

QString Trim(const QString& s) {
    return LTrim(RTrim(s));
}
QString UCase(const QString& s) {
    return s.toUpper();
}
QString LCase(const QString& s) {
    return s.toLower();
}

namespace {

bool marcaCombinada(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || QChar::category(c) == QChar::Mark_NonSpacing;
}

// Weights of the first 0x250 code points (Latin-1 and the Latin extensions), found once.
const PesoLetra* pesosLatinos() {
    static const auto tabla = [] {
        std::array<PesoLetra, 0x250> t{};
        for (char32_t c = 0; c < 0x250; ++c)
            t[c] = PesoDeLetra(c);
        return t;
    }();
    return tabla.data();
}

// The next code point of UTF-8 text at p; advances p.
char32_t siguienteCodigo(const unsigned char*& p, const unsigned char* fin) {
    const unsigned c = *p++;
    if (c < 0x80) return c;
    int mas = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = mas == 3 ? c & 0x07 : mas == 2 ? c & 0x0F : c & 0x1F;
    // Stops at the end of the text or at a byte that is no continuation, leaving that byte for the
    // next call. For ñ, bytes C3 B1, the lead gives 3 and the result is 3 * 64 + 0x31 = 0xF1.
    while (mas-- > 0 && p < fin && (*p & 0xC0) == 0x80)
        cp = (cp << 6) | (*p++ & 0x3F);
    return cp;
}

} // namespace

// Doubling the code leaves an odd number free after each ASCII letter: n is 220, ñ 221 and o 222.
PesoLetra PesoDeLetra(char32_t c) {
    if (c < 0x80) return {unsigned(c >= 'A' && c <= 'Z' ? c + 32 : c) * 2, 0};
    // Has to come before the decomposition, which would split ñ into n and a tilde and weigh it as
    // an accented n.
    if (c == 0xD1 || c == 0xF1) return {unsigned('n') * 2 + 1, 0}; // Ñ ñ
    if (QChar::requiresSurrogates(c) == false && QChar::decompositionTag(c) == QChar::Canonical) {
        const QString partes = QChar::decomposition(c);
        if (!partes.isEmpty() && partes[0].unicode() < 0x80 && partes.size() > 1) {
            // É gets the weight of e, 202, and its acute mark U+0301 becomes accent 769; further
            // marks are packed in ten bits each.
            const PesoLetra base = PesoDeLetra(partes[0].unicode());
            unsigned acento = 0;
            for (qsizetype i = 1; i < partes.size(); ++i)
                acento = acento * 0x400 + (partes[i].unicode() & 0x3FF);
            return {base.primary, acento};
        }
    }
    // The added 0x100 places these characters above ASCII, whose weights end at 254.
    return {(0x100u + unsigned(QChar::toLower(c))) * 2, 0};
}

void PesaTextoUtf8(const char* texto, int n, std::vector<PesoLetra>& out) {
    out.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(texto);
    const unsigned char* fin = p + n;
    const PesoLetra* latinos = pesosLatinos();
    while (p < fin) {
        const char32_t c = siguienteCodigo(p, fin);
        // A mark joins the letter before it, so e followed by U+0301 weighs the same as é. At the
        // start of the text there is no such letter, and the mark gets a weight of its own.
        if (c >= 0x300 && !out.empty() && marcaCombinada(c)) {
            if (c == 0x303 && out.back().primary == unsigned('n') * 2 && out.back().secondary == 0)
                out.back().primary += 1; // n and a combining tilde: ñ
            else
                out.back().secondary = out.back().secondary * 0x400 + (c & 0x3FF);
            continue;
        }
        out.push_back(c < 0x250 ? latinos[c] : PesoDeLetra(c));
    }
}

int ClaveOrden::compare(const ClaveOrden& otra) const {
    const auto r = m_pesos <=> otra.m_pesos;
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

ClaveOrden ClaveTexto(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    const QByteArray utf8 = QStringView(s).left(n).toUtf8();
    // The buffer is kept between calls to spare an allocation for each key; PesaTextoUtf8 clears
    // it first.
    thread_local std::vector<PesoLetra> pesos;
    PesaTextoUtf8(utf8.constData(), int(utf8.size()), pesos);
    ClaveOrden clave;
    clave.m_pesos.reserve(pesos.size() * 2 + 1);
    for (const PesoLetra& p : pesos)
        clave.m_pesos.push_back(p.primary);
    // The 0 sorts below the letters, so "mas" comes before "masa". The accents after it count only
    // when the letters are equal: "mas" is 218 194 230 0 0 0 0 and "más" is 218 194 230 0 0 769 0.
    clave.m_pesos.push_back(0);
    for (const PesoLetra& p : pesos)
        clave.m_pesos.push_back(p.secondary);
    return clave;
}

int StrComp(const QString& a, const QString& b, CompareMode mode) {
    // Text mode ignores trailing blanks, so "a " and "a" are equal here but differ in Binary mode,
    // which compares UTF-16 units.
    if (mode == CompareMode::Text) return ClaveTexto(a).compare(ClaveTexto(b));
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QStringList Split(const QString& s, const QString& delimiter, int limit, CompareMode mode) {
    if (limit < -1) invalidCall("Split");
    if (s.isEmpty() || limit == 0) return {};
    if (delimiter.isEmpty() || limit == 1) return {s};
    QStringList parts;
    qsizetype from = 0;
    // One place is kept for the remainder: Split("a,b,c", ",", 2) cuts once and gives "a" and
    // "b,c".
    while (limit == -1 || parts.size() < limit - 1) {
        const qsizetype pos = s.indexOf(delimiter, from, cs(mode));
        if (pos < 0) break;
        parts.append(s.mid(from, pos - from));
        from = pos + delimiter.size();
    }
    parts.append(s.mid(from));
    return parts;
}

QString Join(const QStringList& parts, const QString& delimiter) {
    return parts.join(delimiter);
}

bool Like(const QString& s, const QString& pattern, CompareMode mode) {
    // Translate to an anchored regular expression; the old runtime raised error 93 on a bad pattern.
    QString rx;
    rx.reserve(pattern.size() * 2 + 8);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'?') {
            rx += u'.';
        } else if (c == u'*') {
            rx += QStringLiteral(".*");
        } else if (c == u'#') {
            rx += QStringLiteral("[0-9]");
        } else if (c == u'[') {
            const qsizetype close = pattern.indexOf(u']', i + 1);
            if (close < 0)
                throw VbError(93, QStringLiteral("Modelo de cadena no válido"), QStringLiteral("Like"));
            QStringView body = QStringView(pattern).mid(i + 1, close - i - 1);
            i = close;
            if (body.isEmpty()) continue; // "[]" matches the empty text
            bool negate = false;
            // A lone ! is an ordinary character: "[!]" matches an exclamation mark.
            if (body.front() == u'!' && body.size() > 1) {
                negate = true;
                body = body.mid(1);
            }
            QString cls = negate ? QStringLiteral("[^") : QStringLiteral("[");
            for (qsizetype k = 0; k < body.size(); ++k) {
                const QChar b = body.at(k);
                // A hyphen makes a range only between two characters; at either end of the class
                // it is escaped and matches itself.
                if (b == u'-' && k > 0 && k + 1 < body.size()) {
                    if (body.at(k - 1) > body.at(k + 1))
                        throw VbError(93, QStringLiteral("Modelo de cadena no válido"),
                                      QStringLiteral("Like"));
                    cls += u'-';
                } else {
                    if (b == u'\\' || b == u'^' || b == u'[' || b == u']' || b == u'-') cls += u'\\';
                    cls += b;
                }
            }
            cls += u']';
            rx += cls;
        } else {
            rx += QRegularExpression::escape(QString(c));
        }
    }
    // This option lets ? and * match line ends too.
    QRegularExpression::PatternOptions opts = QRegularExpression::DotMatchesEverythingOption;
    if (mode == CompareMode::Text) opts |= QRegularExpression::CaseInsensitiveOption;
    // Loops test one pattern against many rows: keep the last one compiled.
    static QRegularExpression last;
    const QString anchored = QRegularExpression::anchoredPattern(rx);
    // The options are compared as well, since the same pattern compiled for the other mode would
    // treat case differently.
    if (last.pattern() != anchored || last.patternOptions() != opts)
        last = QRegularExpression(anchored, opts);
    return last.match(s).hasMatch();
}

QString Space(int n) {
    if (n < 0) invalidCall("Space");
    return QString(n, u' ');
}

QString String(int n, QChar c) {
    if (n < 0) invalidCall("String");
    return QString(n, c);
}

QString Chr(int code) {
    if (code < 0 || code > 255) invalidCall("Chr");
    return fromCp1252(QByteArray(1, static_cast<char>(code)));
}

int Asc(const QString& s) {
    if (s.isEmpty()) invalidCall("Asc");
    // A surrogate pair is converted whole, since half of one is no character; the first resulting
    // byte is the code.
    return static_cast<uchar>(toCp1252(s.left(s.at(0).isHighSurrogate() ? 2 : 1)).at(0));
}

// Trailing blanks count here, unlike in StrComp's Text mode: "a " and "a" are different texts.
bool EqualsText(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace platform
