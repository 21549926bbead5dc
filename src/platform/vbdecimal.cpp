#include "platform/vbdecimal.h"

#include <cmath>
#include <cstdlib>

namespace platform::detail {

namespace {
// With value = 0.<digits> * 10^point, each leading zero dropped takes one from point, while a
// trailing zero drops without effect: "0500" with point 2 becomes "5" with point 1.
void strip(DecimalText& d) {
    qsizetype lead = 0;
    while (lead < d.digits.size() && d.digits.at(lead) == u'0')
        ++lead;
    d.digits.remove(0, lead);
    d.point -= static_cast<int>(lead);
    while (!d.digits.isEmpty() && d.digits.back() == u'0')
        d.digits.chop(1);
    if (d.digits.isEmpty()) d.point = 0;
}
} // namespace

DecimalText decimalOf(double value, int significantDigits) {
    DecimalText d;
    // Zero, NaN and the infinities all return empty digits, which isZero reads as zero.
    if (value == 0 || !std::isfinite(value)) return d;
    d.negative = value < 0;
    const QString e = QString::number(std::fabs(value), 'e', significantDigits - 1); // "1.2345e+03"
    const qsizetype ePos = e.indexOf(u'e');
    d.digits = e.left(ePos).remove(u'.');
    // The 'e' form keeps one digit before the separator and DecimalText none, hence the + 1:
    // 1234.5 reads 1.2345e+03 and gets point 4.
    d.point = e.mid(ePos + 1).toInt() + 1;
    strip(d);
    return d;
}

DecimalText decimalOf(const Currency& value) {
    DecimalText d;
    int64_t raw = value.raw();
    if (raw == 0) return d;
    d.negative = raw < 0;
    // The sign is cut from the text because negating the lowest int64 would overflow.
    const QString s = QString::number(raw).remove(u'-');
    d.digits = s;
    // raw counts ten-thousandths: 12500 gets point 1 and strips to "125", that is 1.25.
    d.point = static_cast<int>(s.size()) - 4;
    strip(d);
    return d;
}

bool RoundedParts::isZero() const {
    for (QChar c : integer)
        if (c != u'0') return false;
    for (QChar c : fraction)
        if (c != u'0') return false;
    return true;
}

// The result has no sign; a caller that needs it reads d.negative.
RoundedParts roundDecimal(const DecimalText& d, int decimals, HalfRule rule) {
    RoundedParts out;
    if (decimals < 0) decimals = 0;
    QString intPart, frac;
    if (d.point <= 0) {
        frac = QString(-d.point, u'0') + d.digits;
    } else {
        intPart = d.digits.left(d.point);
        if (intPart.size() < d.point) intPart += QString(d.point - intPart.size(), u'0');
        frac = d.digits.mid(d.point);
    }
    QString keep = frac.left(decimals);
    if (keep.size() < decimals) keep += QString(decimals - keep.size(), u'0');
    const QString rest = frac.mid(decimals);
    QString number = intPart + keep;
    bool up = false;
    if (!rest.isEmpty()) {
        const QChar first = rest.at(0);
        if (first > u'5') {
            up = true;
        } else if (first == u'5') {
            bool beyond = false;
            for (qsizetype i = 1; i < rest.size(); ++i)
                if (rest.at(i) != u'0') beyond = true;
            // An exact half: 2.5 to 0 decimals becomes 3 away from zero but stays 2 to even. With
            // no digit kept, as in 0.5, the last digit counts as an even 0.
            if (beyond || rule == HalfRule::AwayFromZero) {
                up = true;
            } else {
                const int last = number.isEmpty() ? 0 : number.back().digitValue();
                up = (last % 2) == 1;
            }
        }
    }
    if (up) {
        // Carries through the nines: 9.99 to one decimal keeps "99", turns it into "00" and gets a
        // 1 in front, so the split below gives "10" and "0". An empty number simply becomes "1".
        qsizetype i = number.size() - 1;
        for (; i >= 0; --i) {
            if (number.at(i) == u'9') {
                number[i] = u'0';
            } else {
                number[i] = QChar(number.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0) number.prepend(u'1');
    }
    // keep was padded to exactly decimals digits, so counting from the right leaves a carried
    // digit in the integer part.
    out.integer = number.left(number.size() - decimals);
    out.fraction = number.right(decimals);
    qsizetype lead = 0;
    while (lead < out.integer.size() && out.integer.at(lead) == u'0')
        ++lead;
    out.integer.remove(0, lead);
    return out;
}

DecimalText shifted(DecimalText d, int powerOfTen) {
    // Zero keeps point 0, the form strip gives it.
    if (!d.isZero()) d.point += powerOfTen;
    return d;
}

double toDouble(const DecimalText& d) {
    if (d.isZero()) return 0;
    const QString s = QStringLiteral("%1.%2e%3").arg(d.negative ? "-0" : "0", d.digits).arg(d.point);
    return s.toDouble();
}

namespace {
// A value that is the nearest double to a decimal of at most 4 places and 15 digits prints as that
// decimal at 15 significant digits: amounts take this road without the digit string.
bool shortDecimalText(double value, QChar decimalSeparator, QString& out) {
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
    static constexpr long long kLimit = 1000000000000000LL; // 15 digits
    // Written as a negation so that NaN is turned away too.
    if (!(std::fabs(value) < 1e15)) return false;
    for (int k = 0; k <= 4; ++k) {
        const double scaled = std::nearbyint(value * kScale[k]);
        if (std::fabs(scaled) >= double(kLimit)) return false;
        const long long n = static_cast<long long>(scaled);
        // Accepts the first scale whose division gives back the very same double: 1234.5 fails at
        // k = 0 and passes at k = 1 with n = 12345. Zero never passes and is left to doubleText.
        if (n == 0 || double(n) / kScale[k] != value) continue;
        const long long magnitude = n < 0 ? -n : n;
        const long long unit = static_cast<long long>(kScale[k]);
        long long whole = magnitude / unit, fraction = magnitude % unit;
        int places = k;
        while (fraction != 0 && fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        // Written right to left into one buffer: sign, 15 digits, separator.
        char16_t buf[24];
        int p = 24;
        if (fraction != 0) {
            // Counts places, not remaining digits, so inner zeros survive: 1.05 has fraction 5 and
            // places 2 and writes "05".
            for (int i = 0; i < places; ++i, fraction /= 10)
                buf[--p] = char16_t(u'0' + fraction % 10);
            buf[--p] = decimalSeparator.unicode();
        }
        // Runs at least once, which gives 0.5 its leading 0.
        do {
            buf[--p] = char16_t(u'0' + whole % 10);
            whole /= 10;
        } while (whole != 0);
        if (n < 0) buf[--p] = u'-';
        out = QString(reinterpret_cast<const QChar*>(buf + p), 24 - p);
        return true;
    }
    return false;
}
} // namespace

QString doubleText(double value, QChar decimalSeparator) {
    if (QString quick; shortDecimalText(value, decimalSeparator, quick)) return quick;
    const DecimalText d = decimalOf(value);
    if (d.isZero()) return QStringLiteral("0");
    const int exponent = d.point - 1;
    QString out = d.negative ? QStringLiteral("-") : QString();
    // 1e15 has exponent 15 and prints as 1E+15; 0.00001234 has exponent -5 and prints as
    // 1.234E-05, the exponent padded to two digits.
    if (exponent >= 15 || exponent < -4) {
        out += d.digits.left(1);
        if (d.digits.size() > 1) out += decimalSeparator + d.digits.mid(1);
        out += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        out += QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QChar(u'0'));
        return out;
    }
    if (d.point <= 0) {
        out += QStringLiteral("0") + decimalSeparator + QString(-d.point, u'0') + d.digits;
    } else if (d.digits.size() <= d.point) {
        out += d.digits + QString(d.point - d.digits.size(), u'0');
    } else {
        out += d.digits.left(d.point) + decimalSeparator + d.digits.mid(d.point);
    }
    return out;
}

} // namespace platform::detail
