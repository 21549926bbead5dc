/*
 * Scripts the list window through guion() and checks what the request's option, menu and file
 * calls show and return. The elegir callback stands for the operator: it receives the offered rows
 * and returns a zero-based index, or -1 for Cancelar.
 */
#include "request_fixture.h"

#include <QFile>

using namespace lookuptest;

TEST_F(LookupTest, CheckOptionsTickAndReturnTheTickedTexts) {
    Lib_ClsCons3& c = gConsultas();
    // The first character of an option is its tick, 1 or 0, and is removed from the text handed
    // back.
    const QStringList opciones = {QStringLiteral("1Efectivo"), QStringLiteral("0Cheques")};
    EXPECT_EQ(c.CheckOpciones(QStringLiteral("Medios"), opciones), "");
    EXPECT_EQ(guion().titulo, "Medios");
    EXPECT_TRUE(guion().nuevaOculta);
    EXPECT_TRUE(guion().checkBoxes);
    ASSERT_EQ(guion().filas.size(), 2u);
    EXPECT_TRUE(guion().filas[0].marcada);
    EXPECT_FALSE(guion().filas[1].marcada);
    ASSERT_TRUE(c.Valores.has_value());
    EXPECT_EQ(*c.Valores, QVariantList{QStringLiteral("Efectivo")});
    EXPECT_EQ(guion().anchoTwips, 9 * 120); // "1Efectivo" is the longest text

    // A single option is listed; Cancelar leaves no collection.
    guion().elegir = [](const std::vector<Fila>&) { return -1; };
    c.CheckOpciones(QStringLiteral("Uno"), {QStringLiteral("1Solo")});
    EXPECT_EQ(guion().filas.size(), 1u);
    EXPECT_FALSE(c.Valores.has_value());
}

TEST_F(LookupTest, MenuOptionsReturnTheChosenTextAndFitTheScreen) {
    Lib_ClsCons3& c = gConsultas();
    guion().elegir = [](const std::vector<Fila>&) { return 1; };
    EXPECT_EQ(
        c.MenuOpciones(QStringLiteral("Accion"), {QStringLiteral("Imprimir"), QStringLiteral("Enviar")}),
        "Enviar");
    EXPECT_FALSE(guion().checkBoxes);
    c.MenuOpciones(QStringLiteral("Largo"), {QString(400, QLatin1Char('x'))});
    // 400 characters at 120 twips would come to 48000, so the width stops at 19200.
    EXPECT_EQ(guion().anchoTwips, 19200);
}

TEST_F(LookupTest, FileLookupListsEveryLineOrSaysTheFileIsMissing) {
    const QString ruta = dir.filePath(QStringLiteral("lineas.txt"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("uno\r\ndos;tres\r\ncuatro\r\n");
    // Closing flushes the lines to disk before the lookup opens the same path.
    f.close();
    guion().elegir = [](const std::vector<Fila>&) { return 1; };
    // The path may come wrapped in double quotes, and the chosen line comes back whole although
    // ";" is passed too.
    EXPECT_EQ(gConsultas().ConsultaDesdeArchivo(QStringLiteral("Lineas"),
                                                QLatin1Char('"') + ruta + QLatin1Char('"'), ";"),
              "dos;tres");
    EXPECT_EQ(guion().filas.size(), 3u);

    const QString falta = dir.filePath(QStringLiteral("no_existe.txt"));
    // Resetting the script drops the count of the first lookup, so mostradas speaks for the
    // missing file alone.
    guion() = Guion{};
    EXPECT_EQ(gConsultas().ConsultaDesdeArchivo(QStringLiteral("Lineas"), falta), "");
    EXPECT_EQ(guion().mostradas, 0);
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text, "No existe el archivo " + falta + " que desea consultar consulta ");
}
