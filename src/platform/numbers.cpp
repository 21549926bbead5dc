/*
 * Turns variants and typed text into numbers, amounts, booleans and display text. Regional text
 * goes through parseRegional, which hands "&" forms to parseRadix; CDbl sits on top of it, and
 * CInt, CLng and CCur build on CDbl, so a change there reaches them too. Val has its own scanner
 * and does not look at the regional settings. The functions for typed amounts form a second chain:
 * LeeImporte decides what the text means, and the others count decimals or compare on that
 * reading. The conversions throw VbError on failure, while the typed-amount functions answer
 * nullopt or false.
 */
#include "platform/numbers.h"
#include "platform/importe_tecleado.h"
#include "platform/number_types.h"
#include "platform/dates.h"
#include "platform/errors.h"
#include "platform/regional.h"
#include "platform/vbdecimal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace platform {

namespace {

// Does not return, which lets CDbl and CBool end on this call without a value; `routine` names the
// conversion in the error.
[[noreturn]] void typeMismatch(const char* routine) {
    throw VbError(err::TypeMismatch, QStringLiteral("No coinciden los tipos"), QString::fromLatin1(routine));
}

[[noreturn]] void overflow(const char* routine) {
    throw VbError(err::Overflow, QStringLiteral("Desbordamiento"), QString::fromLatin1(routine));
}

[[noreturn]] void invalidUseOfNull(const char* routine) {
    throw VbError(94, QStringLiteral("Uso no válido de Null"), QString::fromLatin1(routine));
}

// The no-break space counts as a blank, so a number with one at either end still parses.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0xA0);
}

// "&H1F" / "&O17": 16-bit when it fits four hex digits (so "&HFFFF" is -1), else 32-bit.
std::optional<double> parseRadix(QStringView s, bool strict) {
    if (s.size() < 2 || s.at(0) != u'&') return std::nullopt;
    const QChar kind = s.at(1).toUpper();
    int base = 0;
    qsizetype i = 2;
    if (kind == u'H') {
        base = 16;
    } else if (kind == u'O') {
        base = 8;
    } else if (kind.isDigit()) {
        // "&17" names no base and is octal; its digits start right after the "&".
        base = 8;
        i = 1;
    } else {
        return std::nullopt;
    }
    quint64 value = 0;
    qsizetype digits = 0;
    for (; i < s.size(); ++i) {
        const int d = s.at(i).isDigit() ? s.at(i).digitValue()
                      : (base == 16 && s.at(i).toUpper() >= u'A' && s.at(i).toUpper() <= u'F')
                          ? s.at(i).toUpper().unicode() - u'A' + 10
                          : -1;
        // A strict caller needs the whole text to be one number. Val keeps what came before the
        // first foreign character: "&H1FZ" gives it 31.
        if (d < 0 || d >= base) {
            if (strict) return std::nullopt;
            break;
        }
        value = value * base + d;
        // Checked at each digit, so the 64-bit value cannot wrap however long the text is.
        if (value > 0xFFFFFFFFull) {
            if (strict) return std::nullopt;
            overflow("Val");
        }
        ++digits;
    }
    if (digits == 0) return strict ? std::nullopt : std::optional<double>(0.0);
    // Hex goes by the digits written, octal by the value: "&HFFFF" and "&O177777" are -1, while
    // "&H0FFFF" has five digits and stays 65535.
    if (value <= 0xFFFF && ((base == 16 && digits <= 4) || (base == 8 && value <= 0177777)))
        return static_cast<double>(static_cast<int16_t>(value));
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

// A number in the regional form: blanks around, sign before or after, parentheses, "$",
// thousands separators in the whole part, one decimal separator, an exponent.
std::optional<double> parseRegional(const QString& text) {
    const auto& rs = RegionalSettings::current();
    QString s = text;
    qsizetype a = 0, b = s.size();
    while (a < b && isBlank(s.at(a)))
        ++a;
    while (b > a && isBlank(s.at(b - 1)))
        --b;
    QStringView v = QStringView(s).mid(a, b - a);
    if (v.isEmpty()) return std::nullopt;
    if (v.at(0) == u'&') return parseRadix(v, true);
    bool neg = false, signSeen = false;
    // Takes one sign from the front or the back of the view. False means a second sign, which
    // refuses the text: "-5" and "5-" pass, "-5-" does not.
    auto takeSign = [&](QStringView& w, bool front) {
        if (w.isEmpty()) return true;
        const QChar c = front ? w.front() : w.back();
        if (c != u'-' && c != u'+') return true;
        if (signSeen) return false;
        signSeen = true;
        neg = c == u'-';
        w = front ? w.mid(1) : w.chopped(1);
        return true;
    };
    auto trimBlanks = [](QStringView w) {
        while (!w.isEmpty() && isBlank(w.front()))
            w = w.mid(1);
        while (!w.isEmpty() && isBlank(w.back()))
            w = w.chopped(1);
        return w;
    };
    // Parentheses count as the sign, so "(5)" is -5 and "(-5)" is refused.
    if (v.front() == u'(' && v.back() == u')') {
        neg = true;
        signSeen = true;
        v = trimBlanks(v.mid(1, v.size() - 2));
    }
    // The sign may stand on either side of the "$", hence two tries at the front: "-$5" and "$-5"
    // are both -5.
    if (!takeSign(v, true)) return std::nullopt;
    v = trimBlanks(v);
    if (!v.isEmpty() && v.front() == u'$') v = trimBlanks(v.mid(1));
    if (!takeSign(v, true)) return std::nullopt;
    v = trimBlanks(v);
    if (!takeSign(v, false)) return std::nullopt;
    v = trimBlanks(v);
    QString plain;
    bool digit = false, inFrac = false, inExp = false, expDigit = false;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v.at(i);
        if (c.isDigit()) {
            plain += QChar(u'0' + c.digitValue());
            (inExp ? expDigit : digit) = true;
        } else if (inExp) {
            // A sign inside the exponent must follow its letter directly. Reading i - 1 is in
            // range because an earlier character set inExp.
            if ((c == u'+' || c == u'-') && (v.at(i - 1).toUpper() == u'E' || v.at(i - 1).toUpper() == u'D'))
                plain += c;
            else
                return std::nullopt;
        } else if (c == rs.decimalSeparator && !inFrac) {
            inFrac = true;
            plain += u'.';
        } else if (c == rs.thousandsSeparator && !inFrac && digit) {
            // Group sizes are not checked here: with "." for thousands, "1.2.3" gives 123.
            // LeeImporte is the one that checks them.
            continue;
        } else if ((c.toUpper() == u'E' || c.toUpper() == u'D') && digit) {
            inExp = true;
            plain += u'e';
        } else {
            return std::nullopt;
        }
    }
    if (!digit || (inExp && !expDigit)) return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return neg ? -value : value;
}

bool isCurrency(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<Currency>();
}

bool isDateType(int id) {
    return id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime;
}

// Half to even on the binary value, as the runtime made a Double whole.
double wholeHalfEven(double value) {
    const double whole = std::trunc(value);
    const double fract = value - whole;
    if (std::fabs(fract) > 0.5) return whole + (value < 0 ? -1 : 1);
    // fmod keeps the sign of `whole` and is 0 when it is even, so a tie moves away from zero just
    // when the whole part is odd: 2.5 gives 2, 3.5 gives 4, -3.5 gives -4.
    if (std::fabs(fract) == 0.5) return whole + std::fmod(whole, 2.0);
    return whole;
}

// The short date of the regional settings: day, month and year numbers between separators,
// written here because QDate::toString reads its pattern anew on every call (a list of thousands
// of dates spent its time there). Any other pattern letter, a quote or an odd date goes to Qt.
QString escribeFechaCorta(const QDate& d, const QString& patron) {
    const int anio = d.year();
    QString out;
    out.reserve(patron.size() + 2);
    // Writes n in `ancho` digits; with 1, the tens appear if there are any. For 2024 at width 4
    // the first branch writes 2 and 0, the lines after it 2 and 4.
    const auto numero = [&](int n, qsizetype ancho) {
        if (ancho == 4) {
            out += QChar(u'0' + n / 1000);
            out += QChar(u'0' + n / 100 % 10);
        }
        if (ancho >= 2 || n >= 10) out += QChar(u'0' + n / 10 % 10);
        out += QChar(u'0' + n % 10);
    };
    // Goes through the pattern by runs of one repeated character: "d/M/yyyy" for 5 March 2024
    // gives "5/3/2024".
    for (qsizetype i = 0, n = patron.size(); i < n;) {
        const QChar c = patron[i];
        qsizetype j = i;
        while (j < n && patron[j] == c)
            ++j;
        const qsizetype largo = j - i;
        if (c == u'd' && largo <= 2)
            numero(d.day(), largo);
        else if (c == u'M' && largo <= 2)
            numero(d.month(), largo);
        else if (c == u'y' && largo == 4)
            numero(anio, 4);
        else if (c == u'y' && largo == 2)
            numero(anio % 100, 2);
        else if (c.isLetter() || c == u'\'')
            return d.toString(patron);
        else
            out += QStringView(patron).mid(i, largo);
        i = j;
    }
    return out;
}

QString fechaCorta(const QDate& d, const QString& patron) {
    const int anio = d.year();
    // The digit writer holds for four-digit years, so other dates are left to Qt. This also keeps
    // the Julian day positive, as the slot index below needs.
    if (!d.isValid() || anio < 1000 || anio > 9999) return d.toString(patron);
    // A list of thousands of rows shows a handful of dates: each is written once.
    struct Escrita {
        qint64 dia = 0;
        QString patron, texto;
    };
    // One cache per thread, so no lock is needed. The day modulo 64 picks the slot, and 64
    // consecutive days do not displace each other.
    thread_local std::array<Escrita, 64> escritas;
    const qint64 dia = d.toJulianDay();
    Escrita& e = escritas[size_t(dia) % escritas.size()];
    // The pattern is compared too, so a changed regional setting rewrites the entry. An empty text
    // marks a slot not yet filled.
    if (e.dia != dia || e.patron != patron || e.texto.isEmpty()) e = {dia, patron, escribeFechaCorta(d, patron)};
    return e.texto;
}

} // namespace

// Reads as far as the text goes on as a number and drops the rest: "12.5.3" gives 12.5 and "1e3x"
// gives 1000. A value beyond the range of a Double throws overflow.
double Val(const QString& s) {
    // Blanks, tabs and line feeds are skipped anywhere, as the old Val did.
    QString t;
    t.reserve(s.size());
    for (QChar c : s)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') t += c;
    if (t.startsWith(u'&')) return parseRadix(t, false).value_or(0.0);
    qsizetype i = 0;
    QString plain;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) plain += t.at(i++);
    bool digit = false;
    while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128) {
        plain += t.at(i++);
        digit = true;
    }
    if (i < t.size() && t.at(i) == u'.') {
        plain += t.at(i++);
        while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128) {
            plain += t.at(i++);
            digit = true;
        }
    }
    if (!digit) return 0;
    if (i < t.size() && (t.at(i).toUpper() == u'E' || t.at(i).toUpper() == u'D')) {
        qsizetype j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < t.size() && (t.at(j) == u'-' || t.at(j) == u'+')) exp += t.at(j++);
        bool expDigit = false;
        while (j < t.size() && t.at(j).isDigit() && t.at(j).unicode() < 128) {
            exp += t.at(j++);
            expDigit = true;
        }
        if (expDigit) plain += exp;
    }
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v)) overflow("Val");
    return v;
}

bool IsNumeric(const QString& s) {
    return parseRegional(s).has_value();
}

// Narrower than CDbl: an empty variant and a date variant are not numeric here, though CDbl
// converts both.
bool IsNumeric(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::Bool || isNumberType(v.typeId()) || isCurrency(v)) return true;
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
        return IsNumeric(v.toString());
    return false;
}

// An empty variant is 0 but Null throws, and True is -1. Text is tried as a number before it is
// tried as a date, so a text that reads both ways is a number.
double CDbl(const QVariant& v) {
    if (!v.isValid()) return 0;
    if (v.isNull()) invalidUseOfNull("CDbl");
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1 : 0;
    if (isNumberType(v.typeId())) return v.toDouble();
    if (isCurrency(v)) return v.value<Currency>().toDouble();
    if (isDateType(v.typeId())) return ToOADate(CDate(v));
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        if (auto d = parseRegional(v.toString())) return *d;
        // A date text converts to its date number, as the old runtime allowed.
        if (IsDate(v)) return ToOADate(CDate(v));
    }
    typeMismatch("CDbl");
}

// Rounding comes before the range check: 32767.4 gives 32767, while 32767.5 rounds to 32768 and
// overflows.
int16_t CInt(const QVariant& v) {
    const double r = wholeHalfEven(CDbl(v));
    if (r < -32768.0 || r > 32767.0) overflow("CInt");
    return static_cast<int16_t>(r);
}

int32_t CLng(const QVariant& v) {
    const double r = wholeHalfEven(CDbl(v));
    if (r < -2147483648.0 || r > 2147483647.0) overflow("CLng");
    return static_cast<int32_t>(r);
}

// Exact routes come first: text, Currency and the common integer types. A text that
// Currency::parse refuses falls through to CDbl, which may still read it or throws.
Currency CCur(const QVariant& v) {
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const QString s = v.toString().trimmed();
        // Plain regional text converts exactly, without passing through a Double.
        if (auto c = Currency::parse(s)) return *c;
    }
    if (isCurrency(v)) return v.value<Currency>();
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt) {
        const qlonglong n = v.toLongLong();
        // The limits are divided by kScale, so n times kScale still fits in 64 bits.
        if (n > std::numeric_limits<int64_t>::max() / Currency::kScale ||
            n < std::numeric_limits<int64_t>::min() / Currency::kScale)
            overflow("CCur");
        return Currency::fromInt(n);
    }
    // A Double by nature (the runtime's CCur of a Double): its own rounding to four decimals.
    const double d = CDbl(v);
    // Keeps the amount times 10000 within a signed 64-bit integer before it is converted.
    if (std::fabs(d) >= 922337203685477.0) overflow("CCur");
    return Currency::fromDouble(d);
}

QString CStr(const QVariant& v) {
    if (!v.isValid()) return {};
    if (v.isNull() && v.typeId() != QMetaType::QString) invalidUseOfNull("CStr");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    case QMetaType::Double:
    case QMetaType::Float:
        return detail::doubleText(v.toDouble(), RegionalSettings::current().decimalSeparator);
    case QMetaType::QDate:
        return fechaCorta(v.toDate(), RegionalSettings::current().shortDateFormat);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        // 30 December 1899 is day zero of OLE dates, so such a value is a time alone and is
        // written without its date.
        if (t.date() == QDate(1899, 12, 30)) return t.time().toString(QStringLiteral("HH:mm:ss"));
        QString out = fechaCorta(t.date(), RegionalSettings::current().shortDateFormat);
        // Less than a second past midnight is written as the date alone, since the time would show
        // as 00:00:00.
        if (t.time().msecsSinceStartOfDay() >= 1000)
            out += u' ' + t.time().toString(QStringLiteral("HH:mm:ss"));
        return out;
    }
    default:
        // Double and Float were handled above, so the number types that arrive here are integers.
        if (isNumberType(v.typeId())) return QString::number(v.toLongLong());
        if (isCurrency(v)) return Format(v.value<Currency>(), QString());
        return v.toString();
    }
}

// Text may be a word in either language or a regional number: "Falso" and "0" are false, "2" is
// true. Other text throws a type mismatch, as does a date.
bool CBool(const QVariant& v) {
    if (!v.isValid()) return false;
    if (v.isNull()) invalidUseOfNull("CBool");
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (isNumberType(v.typeId())) return v.toDouble() != 0;
    if (isCurrency(v)) return !v.value<Currency>().isZero();
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const QString s = v.toString().trimmed().toLower();
        if (s == u"true" || s == u"verdadero") return true;
        if (s == u"false" || s == u"falso") return false;
        if (auto d = parseRegional(s)) return *d != 0;
    }
    typeMismatch("CBool");
}

// A tie that is exact in binary goes to the even digit: Round(0.125, 2) scales to 12.5, becomes 12
// and gives 0.12. Infinities and NaN come back unchanged.
double Round(double value, int decimals) {
    if (decimals < 0) {
        throw VbError(err::InvalidProcedureCall,
                      QStringLiteral("Llamada a procedimiento o argumento no válido"),
                      QStringLiteral("Round"));
    }
    if (!std::isfinite(value)) return value;
    // Scaled, made whole half to even and scaled back, as the runtime did: Round(2.675, 2) is 2.67
    // because 2.675 * 100 is 267.4999... in binary.
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // Scaling can overflow, as with 1e300 and 10 decimals; a number that large has no decimals to
    // round, so it is returned as it is.
    if (!std::isfinite(scaled)) return value;
    return wholeHalfEven(scaled) / scale;
}

namespace {

// Whole part grouped by thousands: 1 to 3 digits, then groups of exactly 3; a first group of
// "0" is no grouping ("0.500" is a half).
bool agrupaMiles(QStringView entero, QChar miles) {
    if (entero.startsWith(u'-') || entero.startsWith(u'+')) entero = entero.mid(1);
    const auto grupos = entero.split(miles);
    if (grupos.size() < 2) return false;
    for (qsizetype i = 0; i < grupos.size(); ++i) {
        const QStringView g = grupos.at(i);
        for (QChar c : g)
            if (!c.isDigit()) return false;
        // "60.000" passes; "1.50" fails on its second group and ".500" on its empty first one.
        if (i == 0 ? (g.isEmpty() || g.size() > 3 || g.front() == u'0') : g.size() != 3) return false;
    }
    return true;
}

} // namespace

// With "." for thousands and "," for decimals, "60.000" is grouped and gives 60000, while "1.5" is
// not and gives one and a half. "60.00,5" is refused: the decimal separator is there, so the point
// cannot be one as well.
std::optional<Currency> LeeImporte(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return Currency{};
    const auto& rs = RegionalSettings::current();
    const QChar miles = rs.thousandsSeparator;
    if (miles.isNull() || !t.contains(miles)) return Currency::parse(t);
    const qsizetype d = t.indexOf(rs.decimalSeparator);
    if (agrupaMiles(QStringView(t).left(d < 0 ? t.size() : d), miles)) return Currency::parse(t);
    // Without the decimal separator one point is the keypad's decimal point.
    if (d < 0 && miles == u'.' && t.count(u'.') == 1) return Currency::parseInvariant(t);
    return std::nullopt;
}

// Counts the characters after whichever mark LeeImporte took as decimal: "1,50" gives 2, "1.5"
// gives 1 and "60.000" gives 0. The test for the keypad's point must match the one in LeeImporte,
// or the count and the amount would come from different readings.
std::optional<int> DecimalesTecleados(const QString& texto) {
    if (!LeeImporte(texto)) return std::nullopt;
    const QString t = texto.trimmed();
    const auto& rs = RegionalSettings::current();
    qsizetype d = t.indexOf(rs.decimalSeparator);
    // Read as the keypad's decimal point: one point without the decimal separator, no grouping.
    if (d < 0 && rs.thousandsSeparator == u'.' && t.count(u'.') == 1 &&
        !agrupaMiles(QStringView(t), rs.thousandsSeparator))
        d = t.indexOf(u'.');
    return d < 0 ? 0 : int(t.size() - d - 1);
}

// Judges a text still being typed: it passes if it, or it with up to three zeros added, is an
// amount with few enough decimals. With 0 decimals "1." passes because "1.000" is a group; with 2,
// "1,234" fails, since zeros only add decimals. A negative `decimales` counts as 0.
bool PuedeSerImporte(const QString& texto, int decimales) {
    if (texto.trimmed().isEmpty()) return true;
    // Zeros typed on complete a sign, a decimal separator or a thousands group begun.
    for (const char* resto : {"", "0", "00", "000"}) {
        const std::optional<int> d = DecimalesTecleados(texto + QLatin1String(resto));
        if (d && *d <= std::max(decimales, 0)) return true;
    }
    return false;
}

// Whether the text is `importe` cut to the decimals typed so far. For 12,3456 (raw 123456), "12,3"
// has one decimal, so `paso` is 1000 and both sides are 123000. The whole part must be complete:
// "1" does not match. More than four decimals are refused, as raw() holds no more.
bool PuedeSerElImporte(const QString& texto, Currency importe) {
    const std::optional<int> d = DecimalesTecleados(texto);
    const std::optional<Currency> leido = LeeImporte(texto);
    if (!d || !leido || *d > 4) return false;
    int64_t paso = 1;
    for (int i = *d; i < 4; ++i)
        paso *= 10;
    // Cut toward zero: what is still to be typed only adds digits.
    return leido->raw() == importe.raw() - importe.raw() % paso;
}

// Differs from Fix below zero: Int(-2.5) is -3, Fix(-2.5) is -2.
double Int(double value) {
    return std::floor(value);
}
double Fix(double value) {
    return std::trunc(value);
}

// Bool, Currency and the date types are left out, so callers handle them on their own. CStr prints
// types listed here, apart from Double and Float, as integers; another fractional type would need
// its own case there.
bool isNumberType(int id) {
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace platform
