/*
 * Checks how ModGlobal writes amounts, as figures with FmtMoneda and as Spanish words with
 * EnteroALetras and ConvierteImporteALetras. Most cases are table rows, and one loop compares
 * words with figures so that both round the same way. The results depend on two pieces of global
 * state, the regional settings and gCantidadDecimales, which the fixture sets before each test.
 */
#include "core/login_context.h"
#include "core/modglobal_format.h"
#include "platform/errors.h"
#include "platform/regional.h"

#include <gtest/gtest.h>

using namespace ModGlobal;

namespace {

class Formato : public ::testing::Test {
protected:
    // Every expected text relies on the default comma for decimals and dot for thousands, and on
    // two configured decimals.
    void SetUp() override {
        platform::RegionalSettings::resetToDefault();
        gCantidadDecimales = QStringLiteral("2");
    }
    void TearDown() override { gCantidadDecimales.clear(); }
};

// One row of the FmtMoneda table. Negative values of decimales are codes, not counts.
struct CasoFmt {
    const char* importe;
    int decimales;
    bool separadores;
    const char* esperado;
};

TEST_F(Formato, FmtMonedaTable) {
    // Decimals of 0 or -1 mean the configured number, -2 means none, and -3 returns the text as it
    // came, even "abc". Halves go to the even digit: 2,125 gives 2,12 but 2,375 gives 2,38, and
    // 1234,5 without decimals gives 1.234. An empty amount counts as zero.
    const CasoFmt casos[] = {
        {"1234,5", 0, true, "1.234,50"},   {"1234,6", -2, true, "1.235"},
        {"1234,5", -2, true, "1.234"},     {"2,125", 2, true, "2,12"},
        {"2,375", 2, true, "2,38"},        {"1234,5", 2, false, "1234,50"},
        {"-1234,5", 2, true, "-1.234,50"}, {"1234567890,1", 2, true, "1.234.567.890,10"},
        {"1,5", 3, true, "1,500"},         {"1,5", 6, true, "1,500000"},
        {"abc", -3, true, "abc"},          {"", 2, true, "0,00"},
        {"1234,5", -1, true, "1.234,50"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(FmtMoneda(QString::fromUtf8(c.importe), c.decimales, c.separadores),
                  QString::fromUtf8(c.esperado))
            << c.importe << " / " << c.decimales;
    }
    // The raw value counts ten-thousandths: 12345000 / 10000 is 1234,5.
    EXPECT_EQ(FmtMoneda(platform::Currency::fromRaw(12345000), 0), QStringLiteral("1.234,50"));
}

TEST_F(Formato, ConfiguredDecimalsAndTheirFallback) {
    gCantidadDecimales = QStringLiteral("3");
    EXPECT_EQ(FmtMoneda("1,5", -1, true), QStringLiteral("1,500"));
    // An empty or 0 configuration gives the regional currency digits.
    gCantidadDecimales.clear();
    EXPECT_EQ(FmtMoneda("1,5", -1, true), QStringLiteral("1,50"));
    // This change to the shared settings is undone by the SetUp of the next test of this fixture.
    platform::RegionalSettings::current().currencyDigits = 3;
    EXPECT_EQ(FmtMoneda("1,5", 0, true), QStringLiteral("1,500"));
}

TEST_F(Formato, WidthIsCappedAt25AndTold) {
    // The width is passed by reference and the capped value is written back. The figure takes 8
    // characters, so 17 blanks go in front to fill 25.
    int16_t ancho = 40;
    const QString r = FmtMoneda("1234,5", 2, true, ancho);
    EXPECT_EQ(ancho, 25);
    EXPECT_EQ(r.size(), 25);
    EXPECT_TRUE(r.endsWith(QStringLiteral(" 1.234,50")));
    int16_t diez = 10;
    EXPECT_EQ(FmtMoneda("5", 2, true, diez), QStringLiteral("      5,00"));
    EXPECT_EQ(diez, 10);
}

TEST_F(Formato, BadInputRaises) {
    // The text that passes unchanged under code -3 raises an error once it has to be formatted.
    // Codes below -3 are refused as well.
    EXPECT_THROW(FmtMoneda("abc", 2, true), platform::VbError);
    EXPECT_THROW(FmtMoneda("1", -4, true), platform::VbError);
}

TEST_F(Formato, EnteroALetrasTable) {
    // The fraction is cut, not rounded, so "0,5" is "cero", and so is text that is no number. The
    // dot in "1.234" groups thousands. One is written "un", also before "mil", and a thousand
    // million is "un mil millones".
    const std::pair<const char*, const char*> casos[] = {
        {"0", "cero"},
        {"0,5", "cero"},
        {"abc", "cero"},
        {"1", "un"},
        {"15", "quince"},
        {"16", "dieciseis"},
        {"21", "veintiun"},
        {"35", "treinta y cinco"},
        {"100", "cien"},
        {"101", "ciento un"},
        {"120", "ciento veinte"},
        {"1000", "un mil"},
        {"1001", "un mil un"},
        {"1.234", "un mil doscientos treinta y cuatro"},
        {"100000", "cien mil"},
        {"1000000", "un millon"},
        {"1500000", "un millon quinientos mil"},
        {"1999999", "un millon novecientos noventa y nueve mil novecientos noventa y nueve"},
        {"2000000", "dos millones"},
        {"2000001", "dos millones un"},
        {"21000000", "veintiun millones"},
        {"1000000000", "un mil millones"},
        {"-5", "menos cinco"},
    };
    for (const auto& [numero, palabras] : casos) {
        EXPECT_EQ(EnteroALetras(QString::fromUtf8(numero)), QString::fromUtf8(palabras)) << numero;
    }
}

TEST_F(Formato, ConvierteImporteALetrasTable) {
    // Cents written as zero are left out, but an amount without decimals gets "con 00/100". So
    // 1234,999, which rounds to 1.235,00, ends without cents.
    const std::pair<const char*, const char*> casos[] = {
        {"1234,56", "un mil doscientos treinta y cuatro con 56/100"},
        {"1 234,56", "un mil doscientos treinta y cuatro con 56/100"},
        {"1234,00", "un mil doscientos treinta y cuatro"},
        {"1234", "un mil doscientos treinta y cuatro con 00/100"},
        {"1234,5", "un mil doscientos treinta y cuatro con 50/100"},
        {"0", "cero con 00/100"},
        {",50", "cero con 50/100"},
        {"1500000", "un millon quinientos mil con 00/100"},
        // The cents follow the rounding of the figures (1.234,57), not the cut digits.
        {"1234,567", "un mil doscientos treinta y cuatro con 57/100"},
        {"1234,565", "un mil doscientos treinta y cuatro con 56/100"},
        {"1234,999", "un mil doscientos treinta y cinco"},
    };
    for (const auto& [importe, palabras] : casos) {
        EXPECT_EQ(ConvierteImporteALetras(QString::fromUtf8(importe)), QString::fromUtf8(palabras))
            << importe;
    }
    // These amounts sit at or near a rounding limit, where words and figures could part. The half
    // in 1234,565 goes to the even 56 in both.
    for (const char* importe : {"1234,567", "1234,565", "0,005", "99,995"}) {
        const QString cifras = FmtMoneda(QString::fromUtf8(importe), 2, true);
        const QString letras = ConvierteImporteALetras(QString::fromUtf8(importe));
        const QString centavos = cifras.right(2);
        // Amounts that round to whole units are skipped, as the words may then leave out the
        // cents: 0,005 becomes 0,00 and 99,995 becomes 100,00.
        if (centavos != QStringLiteral("00")) {
            EXPECT_TRUE(letras.endsWith(QStringLiteral("con ") + centavos + QStringLiteral("/100")))
                << importe;
        }
    }
}

TEST_F(Formato, ConvierteImporteALetrasCurrencyWordAndWidth) {
    // The currency word is trimmed before use. The word for cents does not show up in the result.
    EXPECT_EQ(ConvierteImporteALetras("1234,56", 0, " pesos ", "centavos"),
              QStringLiteral("un mil doscientos treinta y cuatro pesos con 56/100"));
    EXPECT_EQ(ConvierteImporteALetras("1234,00", 0, "pesos"),
              QStringLiteral("un mil doscientos treinta y cuatro pesos"));
    // The text has 17 characters, so three blanks are added behind it to reach 20. A narrower
    // width cuts the text instead, as the next check shows.
    EXPECT_EQ(ConvierteImporteALetras("15,10", 20), QStringLiteral("quince con 10/100   "));
    EXPECT_EQ(ConvierteImporteALetras("1234,56", 10), QStringLiteral("un mil dos"));
    // Without a separator the cents come after the filling.
    EXPECT_EQ(ConvierteImporteALetras("15", 8, "pesos"), QStringLiteral("quince p con 00/100"));
}

} // namespace
