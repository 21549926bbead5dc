/*
 * Maps declared column types to ADO codes and sizes, and converts dates and decimal amounts from
 * stored text, and dates back to it. typeFromDeclaration types a column by its declaration, while
 * inferColumnType does it from rows already fetched. The parseIsoDateTime overloads read the ISO
 * form that isoText writes, and parseDecimalRaw reads an amount into an integer scaled by 10000.
 * Text that a parser does not accept comes back as an invalid QDateTime or as false. Between calls
 * only the compiled pattern and a per-thread table of built dates are kept.
 */
#include "db/engine/values.h"

#include <array>
#include <QRegularExpression>

namespace db::detail {

// The pattern is anchored at the start only, so anything after the type, such as NOT NULL, is
// ignored. "decimal(18,2)" captures decimal, 18 and 2. The column is written through set alone, so
// a false leaves it as it was.
bool typeFromDeclaration(const QString& declared, ColumnInfo& c) {
    static const QRegularExpression re(
        QStringLiteral(
            R"(^\s*([a-z_]+(?:\s+(?:varying|precision))?)\s*(?:\(\s*(\d+|max)\s*(?:,\s*(\d+))?\s*\))?)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(declared);
    if (!m.hasMatch()) return false;
    // simplified folds inner blanks into one, so "double   precision" still matches the comparison
    // below.
    const QString base = m.captured(1).toLower().simplified();
    const QString sizeText = m.captured(2).toLower();
    const bool isMax = sizeText == QLatin1String("max");
    // -1 means that no number was given. The character and binary branches turn it into 1, the
    // decimal branch into 18.
    const long size = sizeText.isEmpty() || isMax ? -1 : sizeText.toLong();
    const int scale = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    // Returns true so that a branch can fill the column and report success in one statement.
    auto set = [&](int type, long definedSize, int precision = 0, int numericScale = 0) {
        c.type = type;
        c.definedSize = definedSize;
        c.precision = precision;
        c.numericScale = numericScale;
        return true;
    };
    constexpr long kLong = 2147483647;
    // A bare varchar gets size 1, varchar(50) gets 50, and varchar(max) changes to the long type.
    if (base == QLatin1String("varchar") || base == QLatin1String("character varying"))
        return isMax ? set(adtype::LongVarChar, kLong) : set(adtype::VarChar, size < 0 ? 1 : size);
    if (base == QLatin1String("nvarchar"))
        return isMax ? set(adtype::LongVarWChar, 1073741823) : set(adtype::VarWChar, size < 0 ? 1 : size);
    if (base == QLatin1String("char") || base == QLatin1String("character"))
        return set(adtype::Char, size < 0 ? 1 : size);
    if (base == QLatin1String("nchar")) return set(adtype::WChar, size < 0 ? 1 : size);
    if (base == QLatin1String("text") || base == QLatin1String("clob"))
        return set(adtype::LongVarChar, kLong);
    if (base == QLatin1String("ntext")) return set(adtype::LongVarWChar, 1073741823);
    if (base == QLatin1String("int") || base == QLatin1String("integer")) return set(adtype::Integer, 4, 10);
    if (base == QLatin1String("smallint")) return set(adtype::SmallInt, 2, 5);
    if (base == QLatin1String("tinyint")) return set(adtype::UnsignedTinyInt, 1, 3);
    if (base == QLatin1String("bigint")) return set(adtype::BigInt, 8, 19);
    if (base == QLatin1String("bit") || base == QLatin1String("boolean")) return set(adtype::Boolean, 2);
    if (base == QLatin1String("money")) return set(adtype::Currency, 8, 19, 4);
    if (base == QLatin1String("smallmoney")) return set(adtype::Currency, 4, 10, 4);
    // Here the size in the declaration is the precision: decimal(10,2) gives precision 10 and
    // scale 2, a bare decimal 18 and 0. definedSize is 19 in both cases.
    if (base == QLatin1String("decimal") || base == QLatin1String("numeric"))
        return set(adtype::Numeric, 19, size < 0 ? 18 : int(size), scale);
    if (base == QLatin1String("float") || base == QLatin1String("double") ||
        base == QLatin1String("double precision"))
        return set(adtype::Double, 8, 15);
    if (base == QLatin1String("real")) return set(adtype::Single, 4, 7);
    if (base == QLatin1String("datetime") || base == QLatin1String("smalldatetime") ||
        base == QLatin1String("datetime2") || base == QLatin1String("timestamp"))
        return set(adtype::DBTimeStamp, 16, 23, 3);
    if (base == QLatin1String("date")) return set(adtype::DBDate, 3, 10);
    if (base == QLatin1String("time")) return set(adtype::DBTime, 5, 16);
    if (base == QLatin1String("varbinary"))
        return isMax ? set(adtype::LongVarBinary, kLong) : set(adtype::VarBinary, size < 0 ? 1 : size);
    if (base == QLatin1String("binary")) return set(adtype::Binary, size < 0 ? 1 : size);
    if (base == QLatin1String("image") || base == QLatin1String("blob"))
        return set(adtype::LongVarBinary, kLong);
    if (base == QLatin1String("uniqueidentifier")) return set(adtype::GUID, 16);
    return false;
}

// GUID counts as text here, so a uniqueidentifier column is handled as text by whoever asks.
bool isTextType(int t) {
    return t == adtype::VarChar || t == adtype::VarWChar || t == adtype::Char || t == adtype::WChar ||
           t == adtype::LongVarChar || t == adtype::LongVarWChar || t == adtype::BSTR || t == adtype::GUID;
}
bool isMoneyType(int t) {
    return t == adtype::Currency || t == adtype::Numeric || t == adtype::Decimal;
}
bool isDateType(int t) {
    return t == adtype::DBTimeStamp || t == adtype::DBDate || t == adtype::Date || t == adtype::DBTime;
}
bool isBinaryType(int t) {
    return t == adtype::VarBinary || t == adtype::LongVarBinary || t == adtype::Binary;
}

namespace {
// Has no overflow check, so n must stay small; the calls below pass 2 or 4. On false, out may hold
// the digits read so far.
bool digits(const char* p, int n, int& out) {
    out = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        out = out * 10 + (p[i] - '0');
    }
    return true;
}
} // namespace

// Reads fixed positions: year at 0, month at 5, day at 8, hour at 11, minute at 14, second at 17,
// fraction from 20. The length is tested before each position is read, so nothing past n is
// touched. Closing blanks are dropped, but a leading one fails the digit test.
QDateTime parseIsoDateTime(const char* p, int n) {
    while (n > 0 && p[n - 1] == ' ')
        --n;
    int y, mo, d, h = 0, mi = 0, se = 0, ms = 0;
    if (n < 10 || p[4] != '-' || p[7] != '-' || !digits(p, 4, y) || !digits(p + 5, 2, mo) ||
        !digits(p + 8, 2, d))
        return {};
    if (n > 10) {
        if ((p[10] != ' ' && p[10] != 'T') || n < 16 || p[13] != ':' || !digits(p + 11, 2, h) ||
            !digits(p + 14, 2, mi))
            return {};
        if (n > 16) {
            if (n < 19 || p[16] != ':' || !digits(p + 17, 2, se)) return {};
            if (n > 19) {
                if (p[19] != '.') return {};
                // scale is the weight of the next digit: ".5" gives 500 and ".1239" gives 123, cut
                // and not rounded. Reading stops at the first character that is not a digit, and
                // the rest is ignored.
                int k = 0, frac = 0, scale = 100;
                for (int i = 20; i < n && p[i] >= '0' && p[i] <= '9'; ++i, ++k)
                    if (k < 3) {
                        frac += (p[i] - '0') * scale;
                        scale /= 10;
                    }
                ms = frac;
            }
        }
    }
    // A local date and time costs the C library a look at the zone; the values of a result repeat
    // (dates of vouchers), so each one is built once per thread and copied after that.
    if (y > 9999 || mo > 15 || d > 31 || h > 31 || mi > 63 || se > 63 || ms > 1023) return {};
    // The bounds just above are those of the bit fields, not of the calendar: 4 bits for the
    // month, 5 for day and hour, 6 for minute and second, 10 for milliseconds. Within them two
    // different times cannot share a key. A month 13 passes them and is turned down by isValid
    // below.
    const quint64 key = (quint64(y) << 36) | (quint64(mo) << 32) | (quint64(d) << 27) | (quint64(h) << 22) |
                        (quint64(mi) << 16) | (quint64(se) << 10) | quint64(ms);
    struct Slot {
        // With the year at most 9999 a key stays below 2^50, so an empty slot with all bits set
        // matches none.
        quint64 key = ~quint64(0);
        QDateTime value;
    };
    thread_local std::array<Slot, 4096> built; // direct-mapped: a clash only builds again
    // The low 12 bits of the key hold just milliseconds and part of the seconds; without the
    // shifts every midnight date would land in slot 0. The mask 4095 has to stay one less than the
    // table's size.
    Slot& slot = built[(key ^ (key >> 27) ^ (key >> 13)) & 4095];
    // A hit skips the validity test, which holds because a slot is filled only after its date and
    // time passed it.
    if (slot.key == key) return slot.value;
    const QDate date(y, mo, d);
    const QTime time(h, mi, se, ms);
    if (!date.isValid() || !time.isValid()) return {};
    slot.key = key;
    slot.value = QDateTime(date, time);
    return slot.value;
}

// "-123.45678" gives whole 123, frac 4567 and roundDigit 8, so 1234567 is rounded up to 1234568
// and raw becomes -1234568. raw is written on success only.
bool parseDecimalRaw(const char* p, int n, int64_t& raw) {
    int i = 0;
    bool negative = false;
    if (i < n && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
    int64_t whole = 0;
    int wholeDigits = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i, ++wholeDigits) {
        // Leading zeros count too. With 14 digits the scaled value stays below 10^18, which fits
        // int64_t with room for the rounding step.
        if (wholeDigits >= 14) return false;
        whole = whole * 10 + (p[i] - '0');
    }
    int64_t frac = 0;
    int fracDigits = 0;
    int roundDigit = -1;
    // Set by a nonzero digit past the fifth decimal; it tells an exact half from a little more
    // than half.
    bool sticky = false;
    if (i < n && p[i] == '.') {
        for (++i; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
            if (fracDigits < 4) {
                frac = frac * 10 + (p[i] - '0');
                ++fracDigits;
            } else if (roundDigit < 0) {
                roundDigit = p[i] - '0';
            } else if (p[i] != '0') {
                sticky = true;
            }
        }
    }
    // Anything left over, such as an exponent or a blank, fails here, and so do "", "-" and ".";
    // ".5" and "5." pass.
    if (i != n || (wholeDigits == 0 && fracDigits == 0)) return false;
    // Brings frac to four places: "1.5" has frac 5, which becomes 5000, for a value of 15000.
    for (int k = fracDigits; k < 4; ++k)
        frac *= 10;
    int64_t value = whole * 10000 + frac;
    // 0.00025 is an exact half over an even 2 and stays 2; 0.00035 goes from 3 to 4; 0.000251 is
    // past the half and goes to 3. The sign comes afterwards, so negative amounts round alike.
    if (roundDigit > 5 || (roundDigit == 5 && (sticky || (value & 1)))) ++value;
    raw = negative ? -value : value;
    return true;
}

QDateTime parseIsoDateTime(const QString& text) {
    const QString s = text.trimmed();
    if (s.size() < 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-')) return {};
    const QDate date = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return {};
    QTime time(0, 0);
    if (s.size() > 10) {
        QString t = s.mid(11);
        const int plus = t.indexOf(QLatin1Char('+'));
        // An offset after "+" and a closing Z are cut off without shifting the time, which is
        // taken as local.
        if (plus >= 0) t = t.left(plus);
        if (t.endsWith(QLatin1Char('Z'))) t.chop(1);
        // Keeps HH:mm:ss.zzz, so "10:20:30.1234567" is read as 10:20:30.123. The length left then
        // picks the format.
        if (t.size() > 12) t = t.left(12);
        time = QTime::fromString(t, t.size() > 8   ? QStringLiteral("HH:mm:ss.zzz")
                                    : t.size() > 5 ? QStringLiteral("HH:mm:ss")
                                                   : QStringLiteral("HH:mm"));
        if (!time.isValid()) return {};
    }
    return QDateTime(date, time);
}

// kind only rises, so the widest value decides: an Int and a Double make Double, and one text
// makes the whole column text. With no rows, or nulls only, the column ends as VarWChar of size 1.
void inferColumnType(ResultSet& rs, int c) {
    ColumnInfo& col = rs.columns[c];
    col.type = adtype::VarWChar;
    col.definedSize = 0;
    int kind = 0; // 0 none, 1 int, 2 bigint, 3 double, 4 text, 5 blob
    for (size_t r = 0; r < rs.rowCount(); ++r) {
        const QVariant& v = rs.row(r)[c];
        if (v.isNull()) continue;
        switch (v.typeId()) {
        case QMetaType::Int:
            kind = std::max(kind, 1);
            break;
        case QMetaType::LongLong:
            kind = std::max(kind, 2);
            break;
        case QMetaType::Double:
            kind = std::max(kind, 3);
            break;
        case QMetaType::QByteArray:
            // 5 is the highest kind, so the plain assignment cannot lower it, nor can any later
            // row.
            kind = 5;
            col.definedSize = std::max<long>(col.definedSize, long(v.toByteArray().size()));
            break;
        default:
            kind = std::max(kind, 4);
            col.definedSize = std::max<long>(col.definedSize, long(v.toString().size()));
        }
    }
    switch (kind) {
    case 1:
        col.type = adtype::Integer;
        col.definedSize = 4;
        break;
    case 2:
        col.type = adtype::BigInt;
        col.definedSize = 8;
        break;
    case 3:
        col.type = adtype::Double;
        col.definedSize = 8;
        break;
    case 5:
        col.type = adtype::VarBinary;
        break;
    default:
        // Kinds 0 and 4 come here and keep the VarWChar set at the start, with the longest text as
        // size but at least 1.
        col.definedSize = std::max<long>(col.definedSize, 1);
    }
    col.inferred = false;
}

// Same rule as the adapter's date literals: a midnight date is stored without its time, so that
// equal dates compare equal as text whichever road wrote them.
QString isoText(const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    // The usual years written digit by digit: every date and time a large read or write handles
    // passes here, and the format text would be read again for each.
    if (d.isValid() && t.isValid() && d.year() >= 1 && d.year() <= 9999) {
        // Holds the longest form, "yyyy-MM-dd HH:mm:ss.zzz". Each return names its own length, 10,
        // 19 or 23, so no closing zero is needed and unwritten bytes are not read.
        char b[23];
        // Right for 0 to 99 only, which is why the year goes in as two halves: 2024 as 20 and 24.
        const auto two = [&b](int at, int v) {
            b[at] = char('0' + v / 10);
            b[at + 1] = char('0' + v % 10);
        };
        const int y = d.year();
        two(0, y / 100);
        two(2, y % 100);
        b[4] = '-';
        two(5, d.month());
        b[7] = '-';
        two(8, d.day());
        if (t == QTime(0, 0)) return QString::fromLatin1(b, 10);
        b[10] = ' ';
        two(11, t.hour());
        b[13] = ':';
        two(14, t.minute());
        b[16] = ':';
        two(17, t.second());
        // Whole seconds leave the fraction out, so one moment always has one text.
        if (t.msec() == 0) return QString::fromLatin1(b, 19);
        b[19] = '.';
        // The hundreds digit goes alone and the rest as a pair: 45 ms gives 0 and 45, written
        // ".045".
        b[20] = char('0' + t.msec() / 100);
        two(21, t.msec() % 100);
        return QString::fromLatin1(b, 23);
    }
    // Reached by years outside 1 to 9999 and by invalid values, for which toString gives an empty
    // string. The three forms are the same as above.
    if (t == QTime(0, 0)) return value.toString(QStringLiteral("yyyy-MM-dd"));
    if (t.msec() != 0) return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace db::detail
