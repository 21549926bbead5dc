#pragma once
// Text functions with the old runtime's semantics: positions are 1-based, out-of-range
// arguments clamp like the old runtime did, invalid ones raise VbError(5).
#include <QCollatorSortKey>
#include <QString>
#include <QStringList>

namespace platform {

enum class CompareMode { Binary = 0, Text = 1 };

QString Mid(const QString& s, int start);             // start >= 1, else VbError(5)
QString Mid(const QString& s, int start, int length); // length >= 0, else VbError(5)
QString Left(const QString& s, int length);
QString Right(const QString& s, int length);
int Len(const QString& s);
// 0 when not found or s is empty; an empty find returns start when start <= Len+1.
int InStr(const QString& s, const QString& find, CompareMode mode = CompareMode::Binary);
int InStr(int start, const QString& s, const QString& find, CompareMode mode = CompareMode::Binary);
// start -1 = from the end.
int InStrRev(const QString& s, const QString& find, int start = -1, CompareMode mode = CompareMode::Binary);
// Replace(expr, find, with, start=1, count=-1): like the old runtime, the result starts at `start`.
QString Replace(const QString& s, const QString& find, const QString& with, int start = 1, int count = -1,
                CompareMode mode = CompareMode::Binary);
// Only blanks (U+0020) are trimmed, not tabs or line ends.
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);
QString UCase(const QString& s);
QString LCase(const QString& s);
// -1, 0, 1.
int StrComp(const QString& a, const QString& b, CompareMode mode = CompareMode::Binary);
// The key that orders texts as StrComp's Text mode does, made once for a sort of many.
QCollatorSortKey ClaveTexto(const QString& s);
// Split("", ",") gives an empty list; limit -1 = all.
QStringList Split(const QString& s, const QString& delimiter = QStringLiteral(" "), int limit = -1,
                  CompareMode mode = CompareMode::Binary);
QString Join(const QStringList& parts, const QString& delimiter = QStringLiteral(" "));
// The Like operator: ? * # [a-z] [!a-z]; mode Text compares ignoring case.
bool Like(const QString& s, const QString& pattern, CompareMode mode = CompareMode::Binary);
QString Space(int n);
QString String(int n, QChar c);
QString Chr(int code);     // Windows-1252 code to character
int Asc(const QString& s); // Windows-1252 code of the first character; VbError(5) on ""
// Text equality ignoring case (the program's usual comparison).
bool EqualsText(const QString& a, const QString& b);

} // namespace platform
