#pragma once
// Inside the engine layer: declared SQL types to ADO type codes, and value texts both ways.
#include "db/engine/types.h"

#include <QDateTime>
#include <cstdint>

namespace db::detail {

// "varchar(50)", "decimal(18,2)", "datetime" ... -> type, size, precision and scale.
// False when the text names no type this layer knows (the column is then typed by its values).
bool typeFromDeclaration(const QString& declared, ColumnInfo& column);

bool isTextType(int adType);
bool isMoneyType(int adType); // read exactly into Currency
bool isDateType(int adType);
bool isBinaryType(int adType);

// "yyyy-MM-dd[ HH:mm:ss[.zzz]]" (also with 'T') -> date and time; invalid when it is not one.
QDateTime parseIsoDateTime(const QString& text);
// Same from UTF-8 bytes, without building a QString (the hot path of large reads).
QDateTime parseIsoDateTime(const char* text, int length);
// "-123.45678" -> ten-thousandths, half-to-even past the fourth decimal; false for anything
// else (exponents included), which the caller reads the slow way.
bool parseDecimalRaw(const char* text, int length, int64_t& raw);
// The type and size of a column without a declared type, from the values of its rows.
void inferColumnType(ResultSet& rs, int column);
// How dates are stored on the embedded engine: ISO text.
QString isoText(const QDateTime& value);

} // namespace db::detail
