/*
 * Checks the mail helpers: the style sheet built from the classifications, the conversion of
 * colours and typed text to HTML, the format codes and the export of a report. The sheet tests put
 * rows in a fresh database, generate the file and read it back line by line, so both its content
 * and its bytes are checked. The export tests work on a small file in a temporary folder, with
 * scripted message boxes whose answers have to be queued before the call that shows them.
 */
#include "base_fixture.h"
#include "clases_archivo.h"
#include "platform/errors.h"
#include "sending/emailaux.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace eMailAux;

namespace {

class Estilos : public sendingtest::ConBase {
protected:
    // Reads the sheet back as lines and keeps the raw bytes in crudo, since the decoded text can
    // no longer show the encoding. The file must end in a line break, so splitting leaves an empty
    // last piece; it is dropped to make the size equal the number of lines. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    QStringList lineas(const QString& ruta) {
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        crudo = bytes;
        QStringList l = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
        l.removeLast();
        return l;
    }
    // A null colour is stored as NULL, any other text, even a blank, as a quoted value. This lets
    // a test tell the two kinds of missing colour apart.
    void clasificacion(const QString& codigo, const QString& color) {
        ejecuta(gDB(), QStringLiteral(
                           "INSERT INTO TA_CLASIFICACIONES (CODIGO, DESCRIPCION, Color) VALUES (%1, 'x', %2)")
                           .arg(lit(codigo), color.isNull() ? QStringLiteral("NULL") : lit(color)));
    }
    QByteArray crudo;
};

TEST_F(Estilos, WithoutColouredClassificationsTheSheetHas33Lines) {
    // Neither a NULL nor a blank colour may produce a row class, so the sheet keeps its fixed 33
    // lines.
    clasificacion(QStringLiteral("09"), QString());
    clasificacion(QStringLiteral("08"), QStringLiteral(" "));
    const QString ruta = GeneraEstilosCss(dir.path());
    EXPECT_EQ(ruta, dir.filePath(QStringLiteral("Style_CtrlDIFF.css")));
    const QStringList l = lineas(ruta);
    ASSERT_EQ(l.size(), 33);
    EXPECT_EQ(l[0], QStringLiteral("/* Control de Diferencias: style sheet */"));
    EXPECT_EQ(l[22],
              QStringLiteral(".TableRowAbierto{  font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"));
    EXPECT_EQ(l[32], QStringLiteral(".BotonDisabled {background-color:#CCCCFF; color:#000000;}"));
    // The accented letter must be the single byte E1; in UTF-8 it would take two bytes and this
    // search would fail.
    EXPECT_TRUE(crudo.contains("/* Background de p\xE1gina */")); // Windows-1252
}

TEST_F(Estilos, EachColouredClassificationGivesItsRowClass) {
    // The blanks around the code must not reach the class name, which is expected as
    // TableRowClasificacion01.
    clasificacion(QStringLiteral(" 01 "), QStringLiteral("16711680"));
    clasificacion(QStringLiteral("02"), QStringLiteral("rojo")); // not a number: skipped, the sheet goes on
    clasificacion(QStringLiteral("03"), QStringLiteral("255"));
    // The folder is passed with a trailing slash here and without one in the other tests; both
    // forms must work.
    const QStringList l = lineas(GeneraEstilosCss(dir.path() + QLatin1Char('/')));
    // The 33 fixed lines plus one for each of the two usable colours. The new rows start at index
    // 22, where the sheet without colours has TableRowAbierto.
    ASSERT_EQ(l.size(), 35);
    EXPECT_EQ(l[22],
              QStringLiteral(".TableRowClasificacion01{ background: #0000FF; font-size: 10; FONT-FAMILY: "
                             "Verdana; font-color: black;}"));
    EXPECT_TRUE(l[23].startsWith(QStringLiteral(".TableRowClasificacion03{ background: #FF0000;")));
}

// The sheet lies in the temporary folder, where others may plant names: whatever is under its name
// (a link to someone's file, a pipe, a folder) is left as it is and the sheet goes beside it; the
// user's own earlier sheet is replaced.
TEST_F(Estilos, ANamePlantedInTheFolderIsLeftAndTheSheetGoesBesideIt) {
    QTemporaryDir otra;
    ASSERT_TRUE(otra.isValid());
    const QString ajeno = otra.filePath(QStringLiteral("ajeno.txt"));
    {
        QFile f(ajeno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("de otro");
    }
    int n = 0;
    // Each kind of file gets its own folder, tmp1, tmp2 and so on, so the name with _1 is free
    // every time and the expected path stays the same.
    for (const testsupport::ClaseArchivo& clase : testsupport::clasesDeArchivo(ajeno)) {
        SCOPED_TRACE(clase.nombre);
        const QString carpeta = otra.filePath(QStringLiteral("tmp%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(carpeta));
        const QString nombre = QDir(carpeta).filePath(QStringLiteral("Style_CtrlDIFF.css"));
        clase.prepara(nombre);
        // lstat describes the entry itself and does not follow a link, so what is compared later
        // is the planted name and not the file it points to.
        struct stat antes {};
        ::lstat(QFile::encodeName(nombre).constData(), &antes);
        const QString ruta = GeneraEstilosCss(carpeta);
        EXPECT_EQ(ruta, QDir(carpeta).filePath(QStringLiteral("Style_CtrlDIFF_1.css")));
        EXPECT_EQ(lineas(ruta).size(), 33);
        struct stat despues {};
        ::lstat(QFile::encodeName(nombre).constData(), &despues);
        // The same inode number before and after shows that the entry was not replaced by a new
        // file.
        EXPECT_EQ(despues.st_ino, antes.st_ino);
    }
    // Read after all the kinds have been tried: had the sheet been written through a link, this
    // text would be gone.
    QFile f(ajeno);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("de otro"));
    // Written again, the user's own sheet is replaced in place.
    EXPECT_EQ(GeneraEstilosCss(dir.path()), dir.filePath(QStringLiteral("Style_CtrlDIFF.css")));
    EXPECT_EQ(GeneraEstilosCss(dir.path()), dir.filePath(QStringLiteral("Style_CtrlDIFF.css")));
    EXPECT_EQ(lineas(dir.filePath(QStringLiteral("Style_CtrlDIFF.css"))).size(), 33);
}

// The number holds red in its lowest byte and blue in its highest, the reverse of HTML. For
// example 1193046 is hexadecimal 123456, so red is 56, green 34 and blue 12, giving "#563412".
// With -1 all the bits are set, hence white.
TEST(ColorAHtml, SwapsRedAndBlue) {
    const std::pair<const char*, const char*> casos[] = {{"0", "#000000"},     {"255", "#FF0000"},
                                                         {"65280", "#00FF00"}, {"16711680", "#0000FF"},
                                                         {"-1", "#FFFFFF"},    {" 1193046 ", "#563412"}};
    for (const auto& [color, html] : casos)
        EXPECT_EQ(ColorAHtml(QString::fromLatin1(color)), QString::fromLatin1(html)) << color;
    // Text that is no number throws here, whereas the sheet just leaves out the classification
    // that has it.
    EXPECT_THROW(ColorAHtml(QStringLiteral("azul")), platform::VbError);
}

TEST(TextoAHtml, EveryKindOfLineEndIsABreak) {
    // Typed text shows as typed, never as markup; a whole page is the clerk's markup.
    QString texto = QStringLiteral("a\r\nb <a href='x'>y</a> & <b>");
    // The argument is changed too: it keeps the converted text without the outer tags, while the
    // returned value has them. A caller that still needs the typed text must copy it first.
    EXPECT_EQ(TextoAHtml(texto),
              QStringLiteral("<HTML><BODY>a<BR>\nb &lt;a href='x'&gt;y&lt;/a&gt; &amp; &lt;b&gt;</BODY></HTML>"));
    EXPECT_EQ(texto, QStringLiteral("a<BR>\nb &lt;a href='x'&gt;y&lt;/a&gt; &amp; &lt;b&gt;"));
    QString pagina = QStringLiteral("<html><body><b>Hola</b> &amp;\r\nchau</body></html>");
    // The tags and the existing &amp; of a whole page are left unescaped, but its line ends are
    // still converted and it is still wrapped in the outer tags.
    EXPECT_EQ(TextoAHtml(pagina), QStringLiteral("<HTML><BODY><html><body><b>Hola</b> &amp;<BR>\nchau</body>"
                                                 "</html></BODY></HTML>"));
    // What the window's box gives (LF), old files (CR) and a mix: one break per line end.
    const std::pair<const char*, const char*> casos[] = {{"a\nb", "a<BR>\nb"},
                                                         {"a\rb", "a<BR>b"},
                                                         {"a\n\nb", "a<BR>\n<BR>\nb"},
                                                         {"a\r\n\nb\r", "a<BR>\n<BR>\nb<BR>"},
                                                         {"sin saltos", "sin saltos"}};
    // A CR LF pair counts as one line end and, like a lone LF, gives a break followed by LF; a
    // lone CR gives the break alone. So "a\r\n\nb\r" has three line ends and gets three breaks,
    // the last without LF.
    for (const auto& [entrada, cuerpo] : casos) {
        QString t = QString::fromLatin1(entrada);
        EXPECT_EQ(TextoAHtml(t), QStringLiteral("<HTML><BODY>") + QString::fromLatin1(cuerpo) +
                                     QStringLiteral("</BODY></HTML>"))
            << entrada;
    }
}

// Upper and lower case are treated alike, and an empty word gives 31, the code with which the
// export tests write a PDF.
TEST(CodigoFormato, WordsToCodes) {
    EXPECT_EQ(CodigoFormato(QStringLiteral("htm")), 22);
    EXPECT_EQ(CodigoFormato(QStringLiteral("RTF")), 15);
    EXPECT_EQ(CodigoFormato(QStringLiteral("xls")), 25);
    EXPECT_EQ(CodigoFormato(QStringLiteral("Rpt")), 7);
    EXPECT_EQ(CodigoFormato(QString()), 31);
}

// Needs no database, so it does not build on the fixture used for the sheets; each test gets its
// own folder, report file and scripted boxes.
class Exportar : public ::testing::Test {
protected:
    void SetUp() override {
        reporte = dir.filePath(QStringLiteral("voucher.rpt"));
        QFile f(reporte);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 contenido");
    }
    QTemporaryDir dir;
    QString reporte;
    testsupport::ScopedDialogs dialogos;
};

TEST_F(Exportar, MissingReportSaysSoWithThePathOnItsSecondLine) {
    const QString falta = dir.filePath(QStringLiteral("no.rpt"));
    const QString destino = dir.filePath(QStringLiteral("x.pdf"));
    // Both functions are called with the same missing path and each must show one box. No answer
    // is queued, and no destination file may appear.
    ExportarArchivo(falta, destino, 31);
    ExportarReporte(falta, destino, 31);
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("No se encontró el Reporte: \r\n") + falta);
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al Operador!!!"));
    EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Information);
    EXPECT_FALSE(QFile::exists(destino));
}

TEST_F(Exportar, PdfIsWrittenOtherFormatsTakeTheFailureRoad) {
    const QString pdf = dir.filePath(QStringLiteral("v.pdf"));
    ExportarArchivo(reporte, pdf, 31);
    EXPECT_TRUE(QFile::exists(pdf));

    const QString xls = dir.filePath(QStringLiteral("v.xls"));
    // Two answers for two boxes: the first attempt fails and Retry runs the export again, which
    // fails again, and Ignore then ends it. That is why one call to ExportarArchivo leaves two
    // recorded boxes.
    dialogos->answer(platform::mb::Retry);
    dialogos->answer(platform::mb::Ignore);
    ExportarArchivo(reporte, xls, 25);
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("ExportarArchivo"));
    EXPECT_TRUE(dialogos->calls()[0].text.startsWith(
        QStringLiteral("Ha ocurrido el siguiente error al intentar exportar el Archivo 20519 ")));
    EXPECT_EQ(dialogos->calls()[0].buttons(), platform::mb::AbortRetryIgnore);
    EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Question);
    EXPECT_FALSE(QFile::exists(xls));

    // Unlike ExportarArchivo, this one shows no box for a format it does not write: the count
    // stays at the two from before, and no file is left.
    ExportarReporte(reporte, xls, 15);
    EXPECT_EQ(dialogos->calls().size(), 2u);
    EXPECT_FALSE(QFile::exists(xls));
}

} // namespace
