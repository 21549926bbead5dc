// Format of the old runtime: numeric patterns (sections, 0 # . , % E+ literals) rounded half away
// from zero on the decimal digits, date patterns (d m y h n s w q, AM/PM), and the named formats.
#include "platform/dates.h"
#include "platform/numbers.h"
#include "platform/regional.h"
#include "platform/vbdecimal.h"

#include <QList>
#include <cmath>

namespace platform {

namespace {

using detail::DecimalText;

// The text is filled only for a Literal; Zero and Hash are digit places, and their kind alone
// decides whether an unused place still shows a 0.
struct Token {
    enum Kind { Zero, Hash, Literal } kind;
    QString text;
};

// One parsed section of a numeric pattern. The three token lists hold what stands before the
// point, after it and after the exponent mark; the flags say how the value is scaled before its
// digits are laid over them.
struct NumberSection {
    QList<Token> intTokens, fracTokens, expTokens;
    bool hasPoint = false, grouping = false, percent = false, scientific = false;
    bool expPlus = false;
    int scaleThousands = 0;
    QString expLetter;
};

// Splits on ";" outside quotes and escapes.
QStringList splitSections(const QString& pattern) {
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'"') quoted = !quoted;
        // An escaped character is copied together with its backslash, and quotes stay too, because
        // parseNumberSection interprets them later. The pattern 0\;0;(0) therefore splits into
        // 0\;0 and (0).
        if (c == u'\\' && !quoted && i + 1 < pattern.size()) {
            cur += c;
            cur += pattern.at(++i);
            continue;
        }
        if (c == u';' && !quoted) {
            out.append(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    out.append(cur);
    return out;
}

// Reads the section in one pass. The target pointer names the list that receives tokens: integer
// places first, fraction places after the point, exponent places after the E.
NumberSection parseNumberSection(const QString& p) {
    NumberSection s;
    QList<Token>* target = &s.intTokens;
    auto literal = [&](const QString& text) {
        // Neighbouring literal characters join into one token, so the render loops meet each
        // stretch of text once.
        if (!target->isEmpty() && target->back().kind == Token::Literal)
            target->back().text += text;
        else
            target->append(Token{Token::Literal, text});
    };
    bool pendingComma = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        if (c == u'0' || c == u'#') {
            // A comma turns grouping on only when a digit place really follows it and another came
            // before: in #,##0 the second # sets it.
            if (pendingComma && target == &s.intTokens && !s.intTokens.isEmpty()) s.grouping = true;
            pendingComma = false;
            target->append(Token{c == u'0' ? Token::Zero : Token::Hash, {}});
        } else if (c == u',' && target == &s.intTokens) {
            // Between placeholders a comma groups; before the point or at the end it divides by 1000.
            const bool placeholderFollows =
                i + 1 < p.size() && (p.at(i + 1) == u'0' || p.at(i + 1) == u'#' || p.at(i + 1) == u',');
            if (placeholderFollows) {
                pendingComma = true;
            } else {
                // With the pattern 0, the value 1234567 is divided by 1000 and shows as 1235.
                ++s.scaleThousands;
                pendingComma = false;
            }
        } else if (c == u'.' && !s.hasPoint && !s.scientific) {
            s.hasPoint = true;
            pendingComma = false;
            target = &s.fracTokens;
        } else if ((c == u'E' || c == u'e') && i + 2 < p.size() &&
                   (p.at(i + 1) == u'+' || p.at(i + 1) == u'-') &&
                   (p.at(i + 2) == u'0' || p.at(i + 2) == u'#') && !s.scientific) {
            // The E counts as an exponent mark only with a sign and a digit place behind it;
            // otherwise it falls through to plain text. E- leaves expPlus false, so only negative
            // exponents then carry a sign.
            s.scientific = true;
            s.expLetter = QString(c);
            s.expPlus = p.at(i + 1) == u'+';
            ++i;
            target = &s.expTokens;
        } else if (c == u'"') {
            // A quote that is never closed takes the rest of the section as text. Setting i to the
            // closing quote lets the loop step past it.
            const qsizetype close = p.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? p.size() : close;
            literal(p.mid(i + 1, end - i - 1));
            i = end;
        } else if (c == u'\\' && i + 1 < p.size()) {
            literal(QString(p.at(++i)));
        } else if (c == u'%') {
            // The sign is kept as text at its own place, while the flag makes renderNumber
            // multiply by 100.
            s.percent = true;
            literal(QStringLiteral("%"));
        } else {
            literal(QString(c));
        }
    }
    return s;
}

int placeholders(const QList<Token>& tokens) {
    int n = 0;
    for (const auto& t : tokens)
        if (t.kind != Token::Literal) ++n;
    return n;
}

QString groupDigits(const QString& digits, QChar sep) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes in wherever the digits still to come are a multiple of three: 1234567
        // breaks with 6 and with 3 left, giving 1, 234 and 567.
        if (i > 0 && (n - i) % 3 == 0) out += sep;
        out += digits.at(i);
    }
    return out;
}

// Lays the integer digits over the integer tokens. The digits may come in empty, as for an
// exponent of 0, and then only the 0 places produce anything.
QString renderInteger(const NumberSection& s, QString digits, QChar thousands) {
    const QList<Token>& tokens = s.intTokens;
    const int count = placeholders(tokens);
    int firstZero = -1, idx = 0;
    for (const auto& t : tokens) {
        if (t.kind == Token::Zero && firstZero < 0) firstZero = idx;
        if (t.kind != Token::Literal) ++idx;
    }
    // Every place from the first 0 rightwards must show a digit. In #,##0 the first 0 is place 3
    // of 4, so at least one digit appears; in 0## it is place 0, so three do.
    const int minDigits = firstZero < 0 ? 0 : count - firstZero;
    if (digits.size() < minDigits) digits = QString(minDigits - digits.size(), u'0') + digits;
    // With no digit place before the point the whole part is still shown, ahead of any text: .00
    // turns 12.5 into 12 and its two decimals.
    if (count == 0) {
        QString out;
        for (const auto& t : tokens)
            out += t.text;
        return digits + out;
    }
    // Separators are counted over the whole digit string, so text is gathered around it: what
    // precedes the first place becomes the prefix, all later text the suffix.
    if (s.grouping) {
        QString prefix, suffix;
        bool seen = false;
        for (const auto& t : tokens) {
            if (t.kind != Token::Literal)
                seen = true;
            else
                (seen ? suffix : prefix) += t.text;
        }
        return prefix + groupDigits(digits, thousands) + suffix;
    }
    // Right to left; the leftmost placeholder takes every digit left over.
    QString out;
    // Walking from the right keeps text between places where the pattern has it: 00-00 with 12345
    // places 5 and 4, then the dash, then 3, and the last place takes 12, giving 123-45.
    qsizetype pos = digits.size();
    int remaining = count;
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        const Token& t = tokens.at(i);
        if (t.kind == Token::Literal) {
            out.prepend(t.text);
            continue;
        }
        --remaining;
        if (remaining == 0) {
            out.prepend(digits.left(pos));
            pos = 0;
        } else if (pos > 0) {
            // Once the digits run out a place adds nothing; the zeros that had to show were
            // already padded in above.
            out.prepend(digits.at(--pos));
        }
    }
    return out;
}

// Expects one digit for each place, as roundDecimal is asked to give. Zeros are dropped only
// beyond the last 0 place and the last nonzero digit: 0.0## shows the digits 500 as 5 and 050 as
// 05. Text is kept even where digits are dropped.
QString renderFraction(const QList<Token>& tokens, const QString& digits) {
    int lastZero = -1, idx = 0;
    for (const auto& t : tokens) {
        if (t.kind == Token::Zero) lastZero = idx;
        if (t.kind != Token::Literal) ++idx;
    }
    int lastShown = lastZero;
    for (int i = static_cast<int>(digits.size()) - 1; i > lastZero; --i) {
        if (digits.at(i) != u'0') {
            lastShown = i;
            break;
        }
    }
    QString out;
    idx = 0;
    for (const auto& t : tokens) {
        if (t.kind == Token::Literal) {
            out += t.text;
            continue;
        }
        if (idx <= lastShown) out += digits.at(idx);
        ++idx;
    }
    return out;
}

// Renders the magnitude only, since formatDecimal decides how a negative value is marked. The
// pattern's point and comma are fixed symbols; the characters written come from the regional
// settings.
QString renderNumber(const NumberSection& s, DecimalText d) {
    const auto& rs = RegionalSettings::current();
    d.negative = false;
    // Scaling comes before rounding, so the decimals count on the number shown: 0.125 with 0%
    // becomes 12.5 and then 13%.
    if (s.percent) d = detail::shifted(d, 2);
    if (s.scaleThousands) d = detail::shifted(d, -3 * s.scaleThousands);
    const int decimals = placeholders(s.fracTokens);
    if (s.scientific) {
        const int intCount = std::max(1, placeholders(s.intTokens));
        // The exponent leaves as many integer digits as there are integer places. For 12345 and
        // 0.00E+00 it is 5 - 1 = 4, the mantissa rounds to 1.23 and the result ends in E+04.
        int exponent = d.isZero() ? 0 : d.point - intCount;
        auto parts =
            detail::roundDecimal(detail::shifted(d, -exponent), decimals, detail::HalfRule::AwayFromZero);
        // Rounding can carry into an extra digit: 99999 with 0.00E+00 first gives 10.00 at
        // exponent 4. The original value is then rounded again at exponent 5, giving 1.00.
        if (parts.integer.size() > intCount) { // 9.99 became 10.0
            ++exponent;
            parts =
                detail::roundDecimal(detail::shifted(d, -exponent), decimals, detail::HalfRule::AwayFromZero);
        }
        QString out = renderInteger(s, parts.integer, rs.thousandsSeparator);
        if (s.hasPoint) out += rs.decimalSeparator + renderFraction(s.fracTokens, parts.fraction);
        out += s.expLetter;
        if (exponent < 0)
            out += u'-';
        else if (s.expPlus)
            out += u'+';
        // The exponent is laid out by the integer renderer, so its 0 places pad it: 4 over 00
        // gives 04. Its sign is already written, hence the absolute value.
        NumberSection expSection;
        expSection.intTokens = s.expTokens;
        out += renderInteger(expSection, exponent == 0 ? QString() : QString::number(std::abs(exponent)),
                             rs.thousandsSeparator);
        return out;
    }
    const auto parts = detail::roundDecimal(d, decimals, detail::HalfRule::AwayFromZero);
    QString out = renderInteger(s, parts.integer, rs.thousandsSeparator);
    if (s.hasPoint) out += rs.decimalSeparator + renderFraction(s.fracTokens, parts.fraction);
    return out;
}

// Sections are positive, negative and zero, chosen on the value before rounding. An empty or
// absent one falls back to the first.
QString formatDecimal(const DecimalText& d, const QString& pattern) {
    const QStringList sections = splitSections(pattern);
    const bool negative = d.negative && !d.isZero();
    if (d.isZero() && sections.size() >= 3 && !sections.at(2).isEmpty())
        return renderNumber(parseNumberSection(sections.at(2)), d);
    // A negative section supplies its own marking, so no minus is added: 0;(0) shows -5 as (5).
    // Only the fallback to the first section prepends one.
    if (negative && sections.size() >= 2 && !sections.at(1).isEmpty())
        return renderNumber(parseNumberSection(sections.at(1)), d);
    const QString body = renderNumber(parseNumberSection(sections.at(0)), d);
    return negative ? u'-' + body : body;
}

// ---- dates ----

bool isDatePattern(const QString& p) {
    // One 0 or # outside quotes and escapes makes the pattern numeric, whatever letters it holds.
    // Without them a single date letter is enough, so named number formats such as Standard also
    // pass this test and callers must rule them out first.
    bool quoted = false;
    bool dateLetter = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'0' || c == u'#') return false;
        const QChar l = c.toLower();
        if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u'n' || l == u's' || l == u'w' ||
            l == u'q' || l == u't' || l == u'c')
            dateLetter = true;
    }
    return dateLetter;
}

// An empty result means the name is not one of these. The word de is quoted in the long date
// because its d would otherwise print the day.
QString namedDatePattern(const QString& pattern) {
    const QString p = pattern.trimmed().toLower();
    if (p == u"short date") return QStringLiteral("dd/mm/yyyy");
    if (p == u"medium date") return QStringLiteral("dd-mmm-yy");
    if (p == u"long date") return QStringLiteral("dddd, d \"de\" mmmm \"de\" yyyy");
    if (p == u"long time") return QStringLiteral("hh:nn:ss");
    if (p == u"medium time") return QStringLiteral("hh:nn AM/PM");
    if (p == u"short time") return QStringLiteral("hh:nn");
    return {};
}

// Walks the pattern by runs of one letter, upper or lower case alike, and the length of the run
// selects the form. Quoted text, escapes and AM/PM markers are taken out before the letters are
// looked at.
QString formatDateTime(const QDateTime& t, const QString& rawPattern) {
    const auto& rs = RegionalSettings::current();
    const QString lower = rawPattern.trimmed().toLower();
    if (rawPattern.isEmpty() || lower == u"general date" || lower == u"c") return CStr(QVariant(t));
    const QString named = namedDatePattern(rawPattern);
    const QString p = named.isEmpty() ? rawPattern : named;
    const QDate d = t.date();
    const QTime tm = t.time();
    // 12-hour clock when an AM/PM marker is present.
    const QString pl = p.toLower();
    // Looked up over the whole pattern beforehand, because the hour is normally written before the
    // marker that changes it.
    const bool twelve = pl.contains(u"am/pm") || pl.contains(u"a/p") || pl.contains(u"ampm");
    auto hour = [&] {
        int h = tm.hour();
        if (twelve) {
            // Hours 0 and 12 both show as 12, and 15 shows as 3.
            h %= 12;
            if (h == 0) h = 12;
        }
        return h;
    };
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); };
    QString out;
    bool lastWasHour = false;
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p.at(i);
        const QChar l = c.toLower();
        qsizetype run = 1;
        while (i + run < p.size() && p.at(i + run).toLower() == l)
            ++run;
        if (c == u'"') {
            const qsizetype close = p.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? p.size() : close;
            out += p.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < p.size()) {
            out += p.at(i + 1);
            i += 2;
            continue;
        }
        // The markers must be matched before single letters, or their m would be read as a month
        // or minute. The morning text is copied from the pattern with its own case; the afternoon
        // text follows the case of the first letter.
        if (pl.mid(i, 5) == u"am/pm") {
            out += tm.hour() < 12 ? p.mid(i, 2) : (c.isUpper() ? QStringLiteral("PM") : QStringLiteral("pm"));
            i += 5;
            continue;
        }
        if (pl.mid(i, 3) == u"a/p") {
            out +=
                tm.hour() < 12 ? QString(p.at(i)) : (c.isUpper() ? QStringLiteral("P") : QStringLiteral("p"));
            i += 3;
            continue;
        }
        if (pl.mid(i, 4) == u"ampm") {
            out += tm.hour() < 12 ? QStringLiteral("a.m.") : QStringLiteral("p.m.");
            i += 4;
            continue;
        }
        bool isHour = false;
        // One or two letters give the day number, three or four the weekday name, five the
        // regional short date. Six or more call this function again with Long Date, whose longest
        // run is four, so the recursion ends there.
        if (l == u'd') {
            if (run == 1)
                out += QString::number(d.day());
            else if (run == 2)
                out += two(d.day());
            else if (run == 3)
                out += WeekdayName(Weekday(d), true);
            else if (run == 4)
                out += WeekdayName(Weekday(d));
            else if (run == 5)
                out += d.toString(rs.shortDateFormat);
            else
                out += formatDateTime(QDateTime(d, QTime(0, 0)), QStringLiteral("Long Date"));
        } else if (l == u'w') {
            // A single w is the weekday number. A longer run is the week of the year: the weeks
            // DateDiff counts from January 1, plus one.
            if (run == 1)
                out += QString::number(Weekday(d));
            else
                out += QString::number(
                    DateDiff(QStringLiteral("ww"), QDateTime(QDate(d.year(), 1, 1), {}), QDateTime(d, {})) +
                    1);
        } else if (l == u'm') {
            // After an hour, m and mm are minutes.
            bool minute = lastWasHour;
            // One or two m are also minutes when the next pattern letter is an s: mm:ss gives
            // minutes, while dd/mm/yyyy meets a y and gives the month.
            if (!minute && run <= 2) {
                qsizetype j = i + run;
                while (j < p.size() && !QStringLiteral("dmyhnswq").contains(p.at(j).toLower()))
                    ++j;
                minute = j < p.size() && p.at(j).toLower() == u's';
            }
            if (run <= 2 && minute)
                out += run == 1 ? QString::number(tm.minute()) : two(tm.minute());
            else if (run == 1)
                out += QString::number(d.month());
            else if (run == 2)
                out += two(d.month());
            else
                out += MonthName(d.month(), run == 3);
        } else if (l == u'q') {
            // Integer division groups the months in threes: May gives (5 - 1) / 3 + 1 = 2.
            out += QString::number((d.month() - 1) / 3 + 1);
        } else if (l == u'y') {
            // One y is the day of the year, two or three the last two digits of the year, and four
            // or more the full year padded to four.
            if (run == 1)
                out += QString::number(d.dayOfYear());
            else if (run <= 3)
                out += two(d.year() % 100);
            else
                out += QStringLiteral("%1").arg(d.year(), 4, 10, QChar(u'0'));
        } else if (l == u'h') {
            out += run == 1 ? QString::number(hour()) : two(hour());
            isHour = true;
        } else if (l == u'n') {
            out += run == 1 ? QString::number(tm.minute()) : two(tm.minute());
        } else if (l == u's') {
            out += run == 1 ? QString::number(tm.second()) : two(tm.second());
        } else if (l == u't' && run >= 5) {
            out += tm.toString(QStringLiteral("HH:mm:ss"));
        } else if (c == u'/') {
            out += QString(run, rs.dateSeparator);
        } else {
            out += p.mid(i, run);
        }
        // Spaces and colons do not break the link between an hour and its minutes, so hh:mm and hh
        // mm both show minutes; a slash or another letter does. Quoted text and markers continue
        // the loop earlier and leave the flag as it was.
        if (l != u' ' && l != u':') lastWasHour = isHour;
        i += run;
    }
    return out;
}

// These use the pattern's own point and comma; renderNumber puts in the regional separators.
std::optional<QString> namedNumberPattern(const QString& pattern) {
    const QString p = pattern.trimmed().toLower();
    if (p == u"standard") return QStringLiteral("#,##0.00");
    if (p == u"fixed") return QStringLiteral("0.00");
    if (p == u"percent") return QStringLiteral("0.00%");
    if (p == u"scientific") return QStringLiteral("0.00E+00");
    if (p == u"currency") return QStringLiteral("$ #,##0.00");
    return std::nullopt;
}

// `exact` is set for a Currency, whose every digit is shown; a Double shows 15 significant digits.
QString formatNumber(const DecimalText& d, double asDouble, const QString& pattern, bool exact) {
    const QString p = pattern.trimmed().toLower();
    const auto& rs = RegionalSettings::current();
    if (pattern.isEmpty() || p == u"general number") {
        if (!exact) return detail::doubleText(asDouble, rs.decimalSeparator);
        if (d.isZero()) return QStringLiteral("0");
        // A Currency is written from its decimal digits, at most four after the point, and
        // trailing zeros are then cut: 12.5000 ends as 12 and 5. The separator goes too when
        // nothing is left after it.
        const auto parts = detail::roundDecimal(d, 4, detail::HalfRule::ToEven);
        QString frac = parts.fraction;
        while (!frac.isEmpty() && frac.back() == u'0')
            frac.chop(1);
        return (d.negative ? QStringLiteral("-") : QString()) +
               (parts.integer.isEmpty() ? QStringLiteral("0") : parts.integer) +
               (frac.isEmpty() ? QString() : rs.decimalSeparator + frac);
    }
    if (p == u"yes/no") return d.isZero() ? QStringLiteral("No") : QStringLiteral("Sí");
    if (p == u"true/false") return d.isZero() ? QStringLiteral("Falso") : QStringLiteral("Verdadero");
    if (p == u"on/off") return d.isZero() ? QStringLiteral("Desactivado") : QStringLiteral("Activado");
    // Must come before the date test, because names such as Fixed and Percent contain date
    // letters.
    if (auto named = namedNumberPattern(pattern)) return formatDecimal(d, *named);
    // With a date pattern the number is read as an OLE date, days from 30 December 1899: 1.5 is
    // noon on the 31st.
    if (!namedDatePattern(pattern).isEmpty() || p == u"general date" || isDatePattern(pattern))
        return formatDateTime(FromOADate(asDouble), pattern);
    return formatDecimal(d, pattern);
}

// Decides for dates and texts whether the pattern asks for a date. Named number formats are
// excluded explicitly, since their letters alone would pass isDatePattern.
bool wantsDateFormat(const QString& pattern) {
    const QString p = pattern.trimmed().toLower();
    if (p == u"general date" || !namedDatePattern(pattern).isEmpty()) return true;
    return isDatePattern(pattern) && !namedNumberPattern(pattern) && p != u"general number";
}

} // namespace

// Seventeen significant digits keep the binary value's own side of a half: 0.075 is stored
// slightly below, as 0.074999..., so two decimals round down.
QString Format(double value, const QString& pattern) {
    // The shown digits are rounded from the binary value itself: Format(0.075, "0.00") is "0,07".
    return formatNumber(detail::decimalOf(value, 17), value, pattern, false);
}

// The double serves only a date pattern here; every numeric result comes from the exact decimal
// digits.
QString Format(const Currency& value, const QString& pattern) {
    return formatNumber(detail::decimalOf(value), value.toDouble(), pattern, true);
}

QString Format(const QDateTime& value, const QString& pattern) {
    // A numeric pattern shows the date's serial number: noon on 1 January 2024 with 0.0 is
    // 45292.5, written with the regional separator.
    if (!pattern.isEmpty() && !wantsDateFormat(pattern)) return Format(ToOADate(value), pattern);
    return formatDateTime(value, pattern);
}

QString Format(const QDate& value, const QString& pattern) {
    return Format(QDateTime(value, QTime(0, 0)), pattern);
}

QString Format(const QString& value, const QString& pattern) {
    if (pattern.isEmpty()) return value;
    if (pattern == u">") return value.toUpper();
    if (pattern == u"<") return value.toLower();
    // The order matters: text is read as a date first only when the pattern asks for one, and
    // otherwise as a number first. Date text under a numeric pattern reaches the last test and
    // shows its serial number; text that is neither comes back unchanged.
    if (wantsDateFormat(pattern) && IsDate(QVariant(value))) return Format(CDate(QVariant(value)), pattern);
    if (IsNumeric(value)) return Format(CDbl(QVariant(value)), pattern);
    if (IsDate(QVariant(value))) return Format(CDate(QVariant(value)), pattern);
    return value;
}

QString Format(const QVariant& value, const QString& pattern) {
    // An invalid or null value gives empty text whatever the pattern.
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return Format(CDate(value), pattern);
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return Format(value.toString(), pattern);
    case QMetaType::Bool:
        if (pattern.isEmpty()) return CStr(value);
        // True counts as -1, so the pattern 0 shows -1, and Yes/No still works because it only
        // tests for zero.
        return Format(value.toBool() ? -1.0 : 0.0, pattern);
    case QMetaType::LongLong:
    case QMetaType::Int:
        if (pattern.isEmpty()) return CStr(value);
        return Format(value.toDouble(), pattern);
    default:
        // Currency has no built-in type id for the switch, so it is recognised here, before the
        // conversion to double would give up its exact digits.
        if (value.metaType() == QMetaType::fromType<Currency>())
            return Format(value.value<Currency>(), pattern);
        return Format(CDbl(value), pattern);
    }
}

} // namespace platform
