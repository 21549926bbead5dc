#include "db/tsql/datetext.h"

namespace db::tsql {
namespace {

bool readInt(QStringView s, int& i, int minDigits, int maxDigits, int& value) {
    int digits = 0;
    value = 0;
    while (i < s.size() && s[i].isDigit() && digits < maxDigits) {
        value = value * 10 + s[i].digitValue();
        ++i;
        ++digits;
    }
    return digits >= minDigits;
}

bool readTime(QStringView s, int i, QTime& time) {
    time = QTime(0, 0);
    while (i < s.size() && s[i] == u' ')
        ++i;
    if (i >= s.size()) return true;
    if (s[i] == u'T' || s[i] == u't') ++i;
    int h = 0, m = 0, sec = 0, ms = 0;
    if (!readInt(s, i, 1, 2, h) || i >= s.size() || s[i] != u':') return false;
    ++i;
    if (!readInt(s, i, 2, 2, m)) return false;
    if (i < s.size() && s[i] == u':') {
        ++i;
        if (!readInt(s, i, 2, 2, sec)) return false;
        if (i < s.size() && s[i] == u'.') {
            ++i;
            int start = i;
            if (!readInt(s, i, 1, 3, ms)) return false;
            for (int d = i - start; d < 3; ++d)
                ms *= 10;
            while (i < s.size() && s[i].isDigit())
                ++i;
        }
    }
    while (i < s.size() && s[i] == u' ')
        ++i;
    if (i + 1 < s.size() && (s.mid(i).compare(u"AM", Qt::CaseInsensitive) == 0 ||
                             s.mid(i).compare(u"PM", Qt::CaseInsensitive) == 0)) {
        const bool pm = s[i] == u'P' || s[i] == u'p';
        if (h > 12) return false;
        h = (h % 12) + (pm ? 12 : 0);
        i += 2;
    }
    if (i != s.size()) return false;
    time = QTime(h, m, sec, ms);
    return time.isValid();
}

} // namespace

std::optional<QDateTime> parseDateText(QStringView text, DateOrder order, bool* impossible) {
    if (impossible) *impossible = false;
    const QStringView s = text.trimmed();
    if (s.size() < 8) return std::nullopt;
    int i = 0, a = 0, b = 0, c = 0;
    int y = 0, mo = 0, d = 0;
    const int start = i;
    if (!readInt(s, i, 1, 8, a)) return std::nullopt;
    const int firstDigits = i - start;
    if (firstDigits == 8 && (i == s.size() || s[i] == u' ' || s[i] == u'T')) {
        y = a / 10000;
        mo = a / 100 % 100;
        d = a % 100;
    } else if (firstDigits <= 4 && i < s.size() && (s[i] == u'-' || s[i] == u'/' || s[i] == u'.')) {
        const QChar sep = s[i++];
        if (!readInt(s, i, 1, 2, b) || i >= s.size() || s[i] != sep) return std::nullopt;
        ++i;
        const int thirdStart = i;
        if (!readInt(s, i, 1, 4, c)) return std::nullopt;
        if (firstDigits == 4) {
            y = a;
            mo = b;
            d = c;
        } else {
            if (i - thirdStart != 4) return std::nullopt;
            y = c;
            if (order == DateOrder::Mdy) {
                mo = a;
                d = b;
            } else {
                d = a;
                mo = b;
            }
        }
    } else {
        return std::nullopt;
    }
    const QDate date(y, mo, d);
    QTime time;
    const bool timeRead = readTime(s, i, time);
    if (!date.isValid() || y < 1753) {
        // the shape of a date with a day, month or year that cannot be
        if (impossible && (timeRead || time.isNull())) *impossible = true;
        return std::nullopt;
    }
    if (!timeRead) {
        if (impossible && time.isNull()) *impossible = true;
        return std::nullopt;
    }
    return QDateTime(date, time);
}

QString isoDateText(const QDateTime& value) {
    const QTime t = value.time();
    if (t == QTime(0, 0)) return value.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (t.msec() != 0) return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> smallDateTime(const QDateTime& value) {
    const QTime t = value.time();
    QDateTime d(value.date(), QTime(t.hour(), t.minute()));
    if (t.second() * 1000 + t.msec() >= 29999) d = d.addSecs(60);
    if (d < QDateTime(QDate(1900, 1, 1), QTime(0, 0)) || d > QDateTime(QDate(2079, 6, 6), QTime(23, 59)))
        return std::nullopt;
    return d;
}

} // namespace db::tsql
