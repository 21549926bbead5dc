#pragma once
// Number conversions of the old runtime. Val reads "." only; the C-conversions and IsNumeric
// follow the regional settings. Integer conversions round half to even and report
// overflow as VbError(6), a text that is not a number as VbError(13).
#include "platform/currency.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace platform {

// Leading number of the text: blanks skipped, "." decimal, "&H" hex, "1e3"; "12abc" -> 12; "" -> 0.
double Val(const QString& s);
bool IsNumeric(const QVariant& v);
bool IsNumeric(const QString& s);
double CDbl(const QVariant& v);
int16_t CInt(const QVariant& v); // 16-bit, half to even, overflow -> VbError(6)
int32_t CLng(const QVariant& v); // 32-bit, half to even
Currency CCur(const QVariant& v);
QString CStr(const QVariant& v); // numbers in regional form, dates dd/mm/yyyy
bool CBool(const QVariant& v);
double Round(double value, int decimals = 0); // half to even
double Int(double value);                     // floor
double Fix(double value);                     // toward zero
// An amount as a clerk types it in the regional form: "60.000,00", "60000,00", "60000" and
// "60.000" are sixty thousand, "1,5" is one and a half. A single point not followed by exactly
// three digits ("1.5", "1.50", "659.4944") is the decimal point of the numeric keypad. "" reads
// as 0; a text that is no amount (letters, misplaced thousands separators) gives nullopt.
std::optional<Currency> LeeImporte(const QString& texto);
// Format with the format strings the program uses: "0.00", "#,##0.00", "0000", "00000000",
// "#.#", "dd/mm/yyyy", "hh:nn:ss", "yyyymmdd", "General Number", "Standard", "Fixed", "Percent".
// In a numeric pattern "," and "." are the regional thousands and decimal separators.
QString Format(double value, const QString& pattern);
QString Format(const Currency& value, const QString& pattern);
QString Format(const QDateTime& value, const QString& pattern);
QString Format(const QDate& value, const QString& pattern);
// Text argument: formatted as a number or date when it is one, else returned as is.
QString Format(const QString& value, const QString& pattern);
QString Format(const QVariant& value, const QString& pattern);

} // namespace platform
