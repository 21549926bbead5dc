/*
 * Checks small text and date helpers of ModGlobal, the test for an openable file and the painting
 * of a progress bar. Two tests walk tables of inputs and expected results, and the others call the
 * helpers directly. The regional settings are shared by the whole process, so the test that
 * changes the decimal separator resets them before and after.
 */
#include "core/modglobal_convert.h"
#include "platform/errors.h"
#include "platform/regional.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ModGlobal;

namespace {

TEST(ConvierteABooleano, Table) {
    // Each row holds text, default and expected result. An unknown word such as "yes" takes the
    // default, but an empty text is false even when the default is true.
    const std::tuple<const char*, bool, bool> casos[] = {
        {"si", false, true},   {"S", false, true},     {"-1", false, true}, {"Verdadero", false, true},
        {"yes", false, false}, {" SI", false, false},  {"", false, false},  {"yes", true, true},
        {"no", true, false},   {"Falso", true, false}, {"n", true, false},  {"", true, false},
    };
    for (const auto& [texto, defecto, esperado] : casos) {
        EXPECT_EQ(ConvierteABooleano(QString::fromUtf8(texto), defecto), esperado) << texto << " " << defecto;
    }
    // The call also changes its argument: an empty variable comes back as "0".
    QString vacio;
    ConvierteABooleano(vacio, true);
    EXPECT_EQ(vacio, QStringLiteral("0"));
}

TEST(ObtieneToken, Table) {
    // Positions count from 1 and tokens are trimmed, so token 2 of "a, b ,c" is "b". Position 0,
    // or one past the last token, gives an empty text.
    const std::tuple<const char*, int, const char*> casos[] = {
        {"a, b ,c", 2, "b"}, {"a, b ,c", 4, ""}, {"a,b,", 2, "b"}, {"a,b,", 3, ""}, {"a,,b", 2, ""},
        {"a,,b", 3, "b"},    {"a,b", 0, ""},     {"", 1, ""},      {" x ", 1, "x"},
    };
    for (const auto& [texto, pos, esperado] : casos) {
        EXPECT_EQ(ObtieneToken(QString::fromUtf8(texto), pos, QStringLiteral(",")),
                  QString::fromUtf8(esperado))
            << texto << " @" << pos;
    }
}

TEST(ConversionesPequenas, DaysSeparatorApostropheFormats) {
    EXPECT_EQ(ObtieneDiasDelMes("2", "2024"), 29);
    EXPECT_EQ(ObtieneDiasDelMes("2", "2023"), 28);
    EXPECT_EQ(ObtieneDiasDelMes("12", "2023"), 31);
    EXPECT_EQ(ObtieneDiasDelMes("4", "2023"), 30);
    EXPECT_THROW(ObtieneDiasDelMes("x", "2023"), platform::VbError);
    platform::RegionalSettings::resetToDefault();
    EXPECT_EQ(ObtieneSeparadorDecimal(), QStringLiteral(","));
    // The helper must follow a change made after its first call, so it may not keep an earlier
    // separator.
    platform::RegionalSettings::current().decimalSeparator = u'.';
    EXPECT_EQ(ObtieneSeparadorDecimal(), QStringLiteral("."));
    platform::RegionalSettings::resetToDefault();
    EXPECT_TRUE(ContieneApostrofo("D'Angelo"));
    EXPECT_FALSE(ContieneApostrofo("Angelo"));
    EXPECT_EQ(ObtieneFormatoFechaHora(), QStringLiteral("dd/mm/yy hh:mm"));
}

TEST(ConversionesPequenas, PuedeAbrirArchivo) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("a.txt");
    EXPECT_FALSE(PuedeAbrirArchivo(ruta));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file stays empty: being openable is enough, whatever its content.
    f.close();
    EXPECT_TRUE(PuedeAbrirArchivo(ruta));
    EXPECT_FALSE(PuedeAbrirArchivo(dir.path()));
    EXPECT_FALSE(PuedeAbrirArchivo(QString()));
}

TEST(DibujaBarraProgreso, BarStartsAtTheLeftEdgeAndGrowsWithThePercentage) {
    QImage caja(200, 20, QImage::Format_RGB32);
    // Red sits in the low byte here. Read as 0xRRGGBB the same number would be blue, so the
    // comparisons with Qt::red catch swapped channels.
    const uint32_t rojo = 0x0000FF; // old BGR order
    DibujaBarraProgreso(caja, 0, rojo, "Procesando");
    EXPECT_EQ(caja.pixelColor(1, 1), QColor(Qt::white));
    DibujaBarraProgreso(caja, 50, rojo, "Procesando");
    EXPECT_EQ(caja.pixelColor(1, 1), QColor(Qt::red));
    // Half of 200 pixels ends near x = 100, so 98 must be filled and 150 must not.
    EXPECT_EQ(caja.pixelColor(98, 1), QColor(Qt::red));
    EXPECT_EQ(caja.pixelColor(150, 1), QColor(Qt::white));
}

} // namespace
