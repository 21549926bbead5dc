#pragma once
// The date texts the adapter reads and writes. SQLite keeps dates as ISO text: "yyyy-mm-dd" when the
// time is midnight, else "yyyy-mm-dd hh:mm:ss", so that equal dates compare equal as text.
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace db::tsql {

enum class DateOrder { Dmy, Mdy, Ymd };

// yyyy-mm-dd[(T| )hh:mm[:ss[.fff]]], yyyymmdd[ hh:mm[:ss]], and dd/mm/yyyy (also with - or .) in the
// given order, with an optional time. Surrounding blanks are ignored. Empty when not a valid date.
// `impossible` tells a date of the right shape whose day, month, year or time cannot be
// ('2026-02-30') from text that is no date at all.
std::optional<QDateTime> parseDateText(QStringView text, DateOrder order = DateOrder::Dmy,
                                       bool* impossible = nullptr);

QString isoDateText(const QDateTime& value);

// A value as a smalldatetime holds it: rounded to the minute (29.998 seconds down, 29.999 up);
// empty outside 1900-01-01 00:00 .. 2079-06-06 23:59.
std::optional<QDateTime> smallDateTime(const QDateTime& value);

} // namespace db::tsql
