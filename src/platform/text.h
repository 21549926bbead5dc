#pragma once
// Text functions with the old runtime's semantics: positions are 1-based, out-of-range
// arguments clamp like the old runtime did, invalid ones raise VbError(5).
#include <QString>
#include <QStringList>
#include <vector>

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
// The order of text, the database engine's too: without case, trailing blanks ignored; a letter
// weighs as its lower-case base letter (ASCII by its code, so "A-B" < "a2" < "A_B"), ñ a letter of
// its own between n and o, and an accent only tells apart texts whose letters are all alike
// ("abeja" < "Álvarez" < "Nube" < "Ñandú" < "Zorro").
struct PesoLetra {
    unsigned primary = 0;   // the letter
    unsigned secondary = 0; // its accent, 0 for none
};
PesoLetra PesoDeLetra(char32_t c);
// The weights of UTF-8 text, a combining mark added to the accent of the letter before it.
void PesaTextoUtf8(const char* p, int n, std::vector<PesoLetra>& out);
// The key that orders texts as StrComp's Text mode does, made once for a sort of many.
class ClaveOrden {
public:
    int compare(const ClaveOrden& otra) const;
    bool operator<(const ClaveOrden& otra) const { return compare(otra) < 0; }

private:
    friend ClaveOrden ClaveTexto(const QString& s);
    std::vector<unsigned> m_pesos; // the letters, a 0, then the accents
};
ClaveOrden ClaveTexto(const QString& s);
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
