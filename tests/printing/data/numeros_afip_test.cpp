// Fixed-width numbers of the QR data and the tax agency's codes.
#include "platform/regional.h"
#include "printing/data/numeros_afip.h"

#include <gtest/gtest.h>

namespace {

// One row of the formatting tables: the text as a clerk types it, the digits wanted before and
// after the decimal point, and the exact string expected. With 13 and 2 a positive number gives 15
// digits and no point; a negative one gets its minus sign in front of the 15.
struct Caso {
    const char* texto;
    int16_t enteros, decimales;
    const char* esperado;
};

// Sets the process-wide separators for the life of one test. The destructor goes back to the
// program's defaults, not to the values found on entry, so two guards must not be nested.
class SeparadorGuard {
public:
    explicit SeparadorGuard(QChar decimal) {
        platform::RegionalSettings::current().decimalSeparator = decimal;
        // The thousands separator is the opposite of the decimal one, so that the two can't
        // coincide: a comma gives a point, anything else gives a comma.
        platform::RegionalSettings::current().thousandsSeparator = decimal == u',' ? u'.' : u',';
    }
    ~SeparadorGuard() { platform::RegionalSettings::resetToDefault(); }
};

TEST(FormateaNumeroFijo, OnACommaWorkstation) {
    SeparadorGuard g(u',');
    // Whole part and decimals are padded apart and then joined. "1234,5" becomes 0000000001234 and
    // 50, and "1" with six decimals becomes 0000000000001 and 000000, 19 digits.
    const Caso casos[] = {
        {"1234,5", 13, 2, "000000000123450"},
        {"1234", 13, 2, "000000000123400"},
        {"12,3456789", 13, 2, "000000000001234"},
        {"1", 13, 6, "0000000000001000000"},
        {"-5,25", 13, 2, "-000000000000525"},
        // Decimals are cut, never rounded.
        {"0,999", 13, 2, "000000000000099"},
        // The other separator is no separator: 12.5 is read whole and rounded half away from zero.
        {"12.5", 13, 2, "000000000001300"},
        {"", 13, 2, "000000000000000"},
        // A value between -1 and 0 keeps its sign.
        {"-0,5", 13, 2, "-000000000000050"},
        // The integer part is never cut.
        {"123456789012345", 13, 2, "12345678901234500"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FmtNroAS400::FormateaNumeroFijo(QString::fromUtf8(c.texto), c.enteros, c.decimales),
                  QString::fromUtf8(c.esperado))
            << c.texto;
}

TEST(FormateaNumeroFijo, OnADotWorkstation) {
    // With the point as decimal separator the same amounts must give the same digits as on a comma
    // workstation: the meaning of the text comes from the setting, not from the text.
    SeparadorGuard g(u'.');
    EXPECT_EQ(FmtNroAS400::FormateaNumeroFijo(QStringLiteral("1234.5"), 13, 2),
              QStringLiteral("000000000123450"));
    EXPECT_EQ(FmtNroAS400::FormateaNumeroFijo(QStringLiteral("12.3456789"), 13, 2),
              QStringLiteral("000000000001234"));
    EXPECT_EQ(FmtNroAS400::FormateaNumeroFijo(QStringLiteral("-5.25"), 13, 2),
              QStringLiteral("-000000000000525"));
}

TEST(CodigosAfip, VoucherTypes) {
    // The credit flag adds 200 to the plain code: invoice A goes from 1 to 201, credit note B from
    // 8 to 208. Letter E has a plain code, 19, but none with the flag, so it gives 0, as any
    // unknown pair does. Case and outer blanks don't count.
    const struct {
        const char* tipo;
        const char* letra;
        bool credito;
        int16_t codigo;
    } casos[] = {
        {"FC", "A", false, 1},   {"ND", "A", false, 2},   {"NC", "A", false, 3},  {"NC", "B", false, 8},
        {"FC", "B", false, 6},   {"FCE", "C", false, 11}, {"nc", "c", false, 13}, {"FC", "E", false, 19},
        {"ND", "M", false, 52},  {"FC", "A", true, 201},  {"NC", "B", true, 208}, {"ND", "C", true, 212},
        {"FC", "E", true, 0},    {"FC", "X", false, 0},   {"PG", "A", false, 0},  {"", "", false, 0},
        {"FC ", " A", false, 1},
    };
    for (const auto& c : casos) {
        const QString tipo = QString::fromUtf8(c.tipo), letra = QString::fromUtf8(c.letra);
        EXPECT_EQ(Stuff10::ObtieneCodigoCpteAfip(tipo, letra, c.credito), c.codigo)
            << c.tipo << " " << c.letra << " " << c.credito;
    }
}

TEST(CodigosAfip, DocumentTypes) {
    // A name is matched without regard to case or outer blanks, and a number that is already a
    // known code stays as it is. Whatever is left, such as an empty text, "XYZ" or "97", gives 99.
    const struct {
        const char* texto;
        int16_t codigo;
    } casos[] = {
        {"CUIT", 80},  {"cuil", 86}, {"CDI", 87}, {"LE", 89}, {"LC", 90}, {"Pasaporte", 94}, {"dni", 96},
        {" DNI ", 96}, {"80", 80},   {"96", 96},  {"5", 5},   {"", 99},   {"XYZ", 99},       {"97", 99},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FmtNroAS400::ObtieneTipoDocAfip(QString::fromUtf8(c.texto)), c.codigo) << c.texto;
}

// The inputs on which a second copy of these rules in the print-data builder once disagreed: the
// builder calls these, so the QR carries what they give.
TEST(CodigosAfip, LosQueTomaElGenerador) {
    // The amounts at the end of this test are written with a decimal comma, so the separator has
    // to be fixed first.
    SeparadorGuard g(u',');
    const struct {
        const char* tipo;
        const char* letra;
        int16_t codigo;
    } comprobantes[] = {
        {"FC", "E", 19}, {"ND", "E", 20}, {"NC", "E", 21}, {"FC", "M", 51},
        {"ND", "M", 52}, {"NC", "M", 53}, {"FCE", "E", 19}, {"fc", "m", 51},
    };
    for (const auto& c : comprobantes)
        EXPECT_EQ(Stuff10::ObtieneCodigoCpteAfip(QString::fromUtf8(c.tipo), QString::fromUtf8(c.letra), false),
                  c.codigo)
            << c.tipo << " " << c.letra;
    // Numbers are checked against the known codes and not by range: 24 and 30 pass, while 25,
    // between them, falls to 99. "0" is a code of its own and must not be taken for an empty text.
    const struct {
        const char* texto;
        int16_t codigo;
    } documentos[] = {
        // The column holds four characters: a passport is written "PAS".
        {"PAS", 94}, {"PASAPORTE", 94}, {"0", 0}, {"1", 1}, {"2", 2}, {"12", 12},
        {"24", 24},  {"30", 30},        {"25", 99}, {"99", 99},
    };
    for (const auto& c : documentos)
        EXPECT_EQ(FmtNroAS400::ObtieneTipoDocAfip(QString::fromUtf8(c.texto)), c.codigo) << c.texto;
    // "-0,05" shows that the zero after the comma holds its place: the decimals are 05, not 50. In
    // "1 234,00" the inner blank is dropped and the number read as 1234.
    const Caso numeros[] = {
        {"-0,5", 13, 2, "-000000000000050"},
        {"-0,05", 13, 2, "-000000000000005"},
        {"1 234,00", 13, 2, "000000000123400"},
        {"0,999", 13, 2, "000000000000099"},
    };
    for (const Caso& c : numeros)
        EXPECT_EQ(FmtNroAS400::FormateaNumeroFijo(QString::fromUtf8(c.texto), c.enteros, c.decimales),
                  QString::fromUtf8(c.esperado))
            << c.texto;
}

} // namespace
