#include "platform/text.h"
#include "platform/encoding.h"
#include "platform/errors.h"

#include <QCollator>
#include <QRegularExpression>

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
// Text order is the regional collation without case, as the old runtime sorted ("á" before "b").
const QCollator& collatorTexto() {
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Spanish, QLocale::Argentina));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}
} // namespace

int StrComp(const QString& a, const QString& b, CompareMode mode) {
    if (mode == CompareMode::Text) {
        const int c = collatorTexto().compare(a, b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QCollatorSortKey ClaveTexto(const QString& s) {
    return collatorTexto().sortKey(s);
}

QStringList Split(const QString& s, const QString& delimiter, int limit, CompareMode mode) {
    if (limit < -1) invalidCall("Split");
    if (s.isEmpty() || limit == 0) return {};
    if (delimiter.isEmpty() || limit == 1) return {s};
    QStringList parts;
    qsizetype from = 0;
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
            if (body.front() == u'!' && body.size() > 1) {
                negate = true;
                body = body.mid(1);
            }
            QString cls = negate ? QStringLiteral("[^") : QStringLiteral("[");
            for (qsizetype k = 0; k < body.size(); ++k) {
                const QChar b = body.at(k);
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
    QRegularExpression::PatternOptions opts = QRegularExpression::DotMatchesEverythingOption;
    if (mode == CompareMode::Text) opts |= QRegularExpression::CaseInsensitiveOption;
    // Loops test one pattern against many rows: keep the last one compiled.
    static QRegularExpression last;
    const QString anchored = QRegularExpression::anchoredPattern(rx);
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
    return static_cast<uchar>(toCp1252(s.left(s.at(0).isHighSurrogate() ? 2 : 1)).at(0));
}

bool EqualsText(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace platform
