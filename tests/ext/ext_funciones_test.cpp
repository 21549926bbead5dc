/*
 * Exercises the general helpers reached through gFunciones(): reading amounts, padding and
 * cleaning text, showing field values, handling paths, masking passwords and asking about errors.
 * Amounts and field values follow the regional settings, which are shared by the whole process, so
 * the tests that depend on them reset them first. The error questions go to scripted dialogs that
 * give queued answers and record what was asked.
 */
#include "ext/ext_funciones.h"
#include "platform/regional.h"
#include "scripted_dialogs.h"

#include <gtest/gtest.h>

using platform::Currency;

namespace {

// One text and the amount expected from it. The raw value counts ten-thousandths, so 1234,56 is
// 12345600.
struct CasoNumero {
    const char* texto;
    int64_t raw;
};

TEST(ExtFunciones, TextoANumeroReadsRegionalTextAndPlainDecimals) {
    platform::RegionalSettings::resetToDefault();
    // A point groups thousands only where the digits allow it. "1.234" is 1234, but "659.4944" has
    // four digits after the point, "1354.115" four before it and "0.500" a lone zero, so there it
    // marks decimals. Text that fits neither reading, such as "1.00,5" or a date, gives 0 and not
    // its leading digits.
    const CasoNumero casos[] = {
        {"1.234,56", 12345600},
        {"1234,5", 12345000},
        {"-1.000", -10000000},
        {"1.234", 12340000},
        {"659.4944", 6594944},
        {"1354.115", 13541150},
        {"", 0},
        {"0.500", 5000},
        {"abc", 0},
        {"1.00,5", 0},
        {"12/05/2024", 0},
        {"  7 ", 70000},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(gFunciones().TextoANumero(QString::fromUtf8(c.texto)).raw(), c.raw) << c.texto;
    }
    // LeeNumero tells unreadable text from a real zero; TextoANumero gives 0 for both.
    EXPECT_FALSE(gFunciones().LeeNumero(QStringLiteral("abc")).has_value());
    EXPECT_EQ(gFunciones().TextoAEntero(QStringLiteral("0001")), 1);
    EXPECT_EQ(gFunciones().TextoAEntero(QStringLiteral("2,5")), 2); // half to even
}

TEST(ExtFunciones, WidthsAndCodes) {
    auto& f = gFunciones();
    EXPECT_EQ(f.Rellenar("PG", 4), QStringLiteral("PG  "));
    EXPECT_EQ(f.AlinearDerecha("1", 4), QStringLiteral("   1"));
    EXPECT_EQ(f.AjustaIzquierda("ABCDEF", 3), QStringLiteral("ABC"));
    EXPECT_EQ(f.AjustaDerecha("ABCDEF", 3), QStringLiteral("ABC"));
    // Unlike AjustaDerecha, this one only fills: a text longer than the width comes back whole.
    EXPECT_EQ(f.RellenaIzquierda("ABCDEF", 3), QStringLiteral("ABCDEF"));
    EXPECT_EQ(f.Cortar("ABCDEF", 2), QStringLiteral("AB"));

    // Codes made of digits lose leading zeros and are set to the right, "0012" giving "  12".
    // Others are only trimmed, and a number wider than four stays uncut.
    const std::pair<const char*, const char*> codigos[] = {
        {"1", "   1"}, {"   1", "   1"}, {"0012", "  12"},   {"0", "   0"},
        {"PG", "PG"},  {" ABC ", "ABC"}, {"12345", "12345"}, {"1A", "1A"},
    };
    for (const auto& [codigo, esperado] : codigos) {
        const QString una = f.FormatoCodigo(QString::fromUtf8(codigo), 4);
        EXPECT_EQ(una, QString::fromUtf8(esperado)) << codigo;
        EXPECT_EQ(f.CodigoFijo(una, 4), una) << "applied twice: " << codigo;
    }
}

TEST(ExtFunciones, TextOperations) {
    auto& f = gFunciones();
    EXPECT_EQ(f.QuitaCaracteres("a,b'c,", ",", "'"), QStringLiteral("abc"));
    EXPECT_EQ(f.QuitaCaracteres("x=1|2", "=", "|", ","), QStringLiteral("x12"));
    EXPECT_EQ(f.Reemplaza("1,5", ",", "."), QStringLiteral("1.5"));
    // The search ignores case, and the replacement goes in as written.
    EXPECT_EQ(f.Reemplazar("select * from v_ma_articulos", "V_MA_ARTICULOS", "VT_MA_ARTICULOS"),
              QStringLiteral("select * from VT_MA_ARTICULOS"));
    // An empty search text would match everywhere, so the text comes back as it is.
    EXPECT_EQ(f.Reemplaza("abc", "", "x"), QStringLiteral("abc"));
    EXPECT_EQ(f.CuentaPalabras("LEN"), 1);
    EXPECT_EQ(f.CuentaPalabras("  SELECT  x FROM t "), 4);
    EXPECT_EQ(f.CuentaPalabras(""), 0);
    EXPECT_EQ(f.QuitaRelleno(QStringLiteral("  COM1   ") + QChar(0) + QChar(0)), QStringLiteral("COM1"));
    EXPECT_TRUE(f.EnLista(" fc ", {"NC", "FC"}));
    EXPECT_FALSE(f.EnLista("ND", {"NC", "FC"}));

    // Clean-up: blanks give blank, "SI" with a line break trims to "SI", text stays text.
    EXPECT_EQ(f.LimpiarTexto("   "), QString());
    EXPECT_EQ(f.LimpiarTexto("SI\r\n").trimmed(), QStringLiteral("SI"));
    EXPECT_EQ(f.LimpiarTexto("\t\r\n"), QString());
    EXPECT_EQ(f.LimpiarTexto("pago a cuenta"), QStringLiteral("pago a cuenta"));
    // Quotes, bars and line breaks go without a blank in their place, hence "3km".
    EXPECT_EQ(f.TextoDespacho("\"Ruta 3\"|km 5\n"), QStringLiteral("Ruta 3km 5"));
}

TEST(ExtFunciones, FieldTextAndPaths) {
    platform::RegionalSettings::resetToDefault();
    auto& f = gFunciones();
    EXPECT_EQ(f.CampoATexto(QVariant()), QString());
    // A null that has a type counts as empty, just like a value with no type.
    EXPECT_EQ(f.TextoCampo(QVariant(QMetaType(QMetaType::QString))), QString());
    EXPECT_EQ(f.CampoATexto(QVariant(42)), QStringLiteral("42"));
    EXPECT_EQ(f.CampoATexto(QVariant(1.5)), QStringLiteral("1,5"));
    EXPECT_EQ(f.CampoATexto(QVariant(QStringLiteral("abc"))), QStringLiteral("abc"));

    EXPECT_EQ(f.Carpeta("/tmp/x"), QStringLiteral("/tmp/x/"));
    EXPECT_EQ(f.RutaConBarra("/tmp/x//"), QStringLiteral("/tmp/x/"));
    // Only the end is made to finish in one slash; the separators inside stay as they were.
    EXPECT_EQ(f.CarpetaConBarra("C:\\Temp\\"), QStringLiteral("C:\\Temp/"));
    // An empty folder stays empty, since a slash added to it would name the root.
    EXPECT_EQ(f.Carpeta(""), QString());
    EXPECT_TRUE(f.CarpetaPrograma().endsWith(u'/'));
    EXPECT_EQ(f.NombreArchivo("C:\\docs\\Factura.A.pdf"), QStringLiteral("Factura.A.pdf"));
    EXPECT_EQ(f.Extension("/x/y/Factura.pdf"), QStringLiteral("pdf"));
    // The point belongs to the folder, so the file has no extension.
    EXPECT_EQ(f.Extension("/x.d/y"), QString());
}

TEST(ExtFunciones, OcultaClavesMasksPasswordValues) {
    auto& f = gFunciones();
    const QString t = f.OcultaClaves("DRIVER=x;Server=s;UID=sa;PWD=secreto1;Database=d");
    EXPECT_FALSE(t.contains("secreto1"));
    EXPECT_TRUE(t.contains("UID=sa"));
    EXPECT_TRUE(t.contains("Database=d"));
    // The value runs to the semicolon, so the blank inside it does not end the masking early.
    const QString p = f.OcultaClaves("@Usuario=ana;@Password=Clave 9;@Caja=1;");
    EXPECT_FALSE(p.contains("Clave 9"));
    EXPECT_TRUE(p.contains("@Caja=1;"));
    EXPECT_FALSE(f.OcultaClaves("Password = 'abc def'").contains("abc def"));
}

TEST(ExtFunciones, PreguntaErrorAsksAbortRetryIgnoreAndReturnsTheButton) {
    testsupport::ScopedDialogs dialogs;
    // Answers are queued before the question is asked; without one the scripted dialog would have
    // no button chosen by the test.
    dialogs->answer(platform::mb::Retry);
    const platform::VbError error(53, QStringLiteral("No se encontró el archivo"),
                                  QStringLiteral("FrmMvPagos"));
    EXPECT_EQ(gFunciones().PreguntaError(error, std::nullopt, QStringLiteral("CmdGrabar_Click")),
              platform::mb::Retry);
    ASSERT_EQ(dialogs->calls().size(), 1u);
    const auto& c = dialogs->calls()[0];
    EXPECT_EQ(c.buttons(), platform::mb::AbortRetryIgnore);
    EXPECT_EQ(c.icon(), platform::mb::Critical);
    EXPECT_TRUE(c.title.contains("FrmMvPagos - CmdGrabar_Click"));
    EXPECT_TRUE(c.text.contains("(53) No se encontró el archivo"));

    dialogs->answer(platform::mb::Ignore);
    EXPECT_EQ(gFunciones().TratarError(error, std::nullopt, "x"), platform::mb::Ignore);
    // Number 0: nothing to ask.
    EXPECT_EQ(gFunciones().PreguntaError(platform::VbError(0, {}), std::nullopt, "x"), 0);
    // Still two: the error with number 0 returned 0 without opening a dialog.
    EXPECT_EQ(dialogs->calls().size(), 2u);
}

} // namespace
