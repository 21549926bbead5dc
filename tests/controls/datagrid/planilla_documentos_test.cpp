// Documents of the selected pending voucher: lists, the choice among several, copy suffixes put
// back in front of the extension, names that climb out of the folder, and what is opened.
#include "planilla_fixture.h"

#include "platform/launcher.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

using planillatest::PlanillaTest;

namespace {

// Creates the missing parent folders and replaces a file that already exists, which the copy test
// relies on. The default content is a minimal PDF.
void escribe(const QString& ruta, const QByteArray& contenido = "%PDF-1.4\n%%EOF\n") {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenido);
}

} // namespace

class PlanillaDocumentosTest : public PlanillaTest {
protected:
    // The recorder is installed before the sheet opens, and the selector mode is set last, on the
    // open sheet; without that mode AbrirArchivosPendiente does nothing, as the last test shows.
    void SetUp() override {
        PlanillaTest::SetUp();
        anterior = platform::Launcher::install(lanzador);
        carpeta = platform::paths::dataFile(QStringLiteral("DocumentosCompras"));
        abrePlanilla();
        hoja->ConfigurarSelectorIAPendientes();
    }
    void TearDown() override {
        // Undone in reverse order: the launcher goes back before the base fixture takes down its
        // own state.
        platform::Launcher::install(anterior);
        PlanillaTest::TearDown();
    }
    // Selects a pending row whose document text is `texto` and asks to open its document.
    void abre(const QString& texto) {
        // SQLValue quotes the text, so names with special characters can be stored. The record is
        // then queried alone, which makes row 1 the one to select.
        ejecuta(QStringLiteral("UPDATE IA_Compras_CAB SET Archivo_NombreRenombrado = %1 WHERE ID = 2")
                    .arg(gDB().SQLValue(texto, QStringLiteral("'")).toString()));
        muestra(QStringLiteral("SELECT ID, Archivo_NombreRenombrado FROM IA_Compras_CAB WHERE ID = 2"));
        g()->setRow(1);
        hoja->AbrirArchivosPendiente();
    }
    QStringList abiertos() const {
        QStringList r;
        for (const auto& p : lanzador->requests)
            r << p.target;
        return r;
    }

    // Built with the fixture, so it is ready when SetUp installs it. Requests add up across calls
    // to abre until a test clears them.
    std::shared_ptr<platform::RecordingLauncher> lanzador = std::make_shared<platform::RecordingLauncher>();
    std::shared_ptr<platform::Launcher> anterior;
    QString carpeta;
};

TEST(PlanillaDocumentos, NombresYExtensiones) {
    // An empty corregido means there is nothing to correct: no suffix, an unclosed bracket, or an
    // extension that is not handled. The extension comes out in lower case, and only the last
    // suffix moves, so "x.pdf (1).pdf (2)" becomes "x.pdf (1) (2).pdf".
    const struct {
        const char *nombre, *corregido;
    } casos[] = {
        {"Factura.pdf (1)", "Factura (1).pdf"},
        {"Factura.PDF (2)", "Factura (2).pdf"},
        {"foto.JPEG (3)", "foto (3).jpeg"},
        {"a.tiff (1)", "a (1).tiff"},
        {"Factura.pdf", ""},
        {"Factura.pdf (1", ""},
        {"Factura.doc (1)", ""},
        {"x.pdf (1).pdf (2)", "x.pdf (1) (2).pdf"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(frmPlanillaDatos::NombreConCopiaCorregido(QString::fromUtf8(c.nombre)),
                  QString::fromUtf8(c.corregido))
            << c.nombre;
    // Outer spaces and letter case do not count, but a copy suffix after the extension does make
    // it unknown.
    EXPECT_TRUE(frmPlanillaDatos::ExtensionAbrible(QStringLiteral(" Remito.TXT ")));
    EXPECT_FALSE(frmPlanillaDatos::ExtensionAbrible(QStringLiteral("Factura.pdf (1)")));
    EXPECT_FALSE(frmPlanillaDatos::ExtensionAbrible(QString()));
    // A line break wins over a semicolon even when the semicolon comes first, and a bar wins over
    // a semicolon too. A space separates nothing, since file names may contain it.
    EXPECT_EQ(frmPlanillaDatos::SeparadorLista(QStringLiteral("a;b\r\nc")), "\r\n");
    EXPECT_EQ(frmPlanillaDatos::SeparadorLista(QStringLiteral("a;b|c")), "|");
    EXPECT_EQ(frmPlanillaDatos::SeparadorLista(QStringLiteral("a b")), "");
}

TEST(PlanillaDocumentos, ElegirEntreVarios) {
    testsupport::ScopedDialogs dialogos;
    QStringList doce;
    for (int i = 1; i <= 12; ++i)
        doce << QStringLiteral("/docs/archivo%1.pdf").arg(i);
    // A single file is returned without a question.
    EXPECT_EQ(frmPlanillaDatos::ElegirArchivoPendiente({QStringLiteral("/docs/uno.pdf")}), "/docs/uno.pdf");
    EXPECT_TRUE(dialogos->calls().empty());

    // The answer is queued before the call, because the question is asked inside it.
    dialogos->answerInput(QStringLiteral("12"));
    // The prompt lists only 9 of the 12 files and then dots, but number 12 is still accepted.
    EXPECT_EQ(frmPlanillaDatos::ElegirArchivoPendiente(doce), "/docs/archivo12.pdf");
    ASSERT_EQ(dialogos->calls().size(), 1u);
    const auto& pregunta = dialogos->calls()[0];
    EXPECT_EQ(pregunta.title, "Abrir archivo");
    EXPECT_TRUE(pregunta.text.startsWith(
        QStringLiteral("El pendiente tiene varios archivos asociados.\r\n\r\nIngrese "
                       "el numero del archivo a abrir:\r\n\r\n1. /docs/archivo1.pdf\r\n")));
    EXPECT_TRUE(pregunta.text.endsWith(QStringLiteral("9. /docs/archivo9.pdf\r\n...\r\n")));
    EXPECT_FALSE(pregunta.text.contains(QStringLiteral("archivo10")));

    // 0 and 13 lie just outside the range 1 to 12, and the third is not a number. Each gives two
    // dialogs, the question and the warning, and an empty path.
    for (const char* respuesta : {"0", "13", "ninguno"}) {
        dialogos->clear();
        dialogos->answerInput(QString::fromLatin1(respuesta));
        EXPECT_EQ(frmPlanillaDatos::ElegirArchivoPendiente(doce), "") << respuesta;
        ASSERT_EQ(dialogos->calls().size(), 2u);
        EXPECT_EQ(dialogos->calls()[1].text, "Numero de archivo invalido.");
        EXPECT_EQ(dialogos->calls()[1].icon(), platform::mb::Exclamation);
    }
    dialogos->clear();
    // A blank answer counts as giving up: only the question appears, with no warning.
    dialogos->answerInput(QStringLiteral("  "));
    EXPECT_EQ(frmPlanillaDatos::ElegirArchivoPendiente(doce), "");
    EXPECT_EQ(dialogos->calls().size(), 1u);
}

TEST_F(PlanillaDocumentosTest, ListaEntreCorchetesDentroDeLaCarpeta) {
    // Brackets and quotes are stripped and each name is placed under the documents folder. The
    // copy suffix stays as written; it is corrected only on opening.
    const QStringList lista =
        hoja->ListaArchivosPendiente(QStringLiteral("[\"Factura.pdf (1)\", \"Remito 0003-00000044.txt\"]"));
    EXPECT_EQ(lista, (QStringList{carpeta + "/Factura.pdf (1)", carpeta + "/Remito 0003-00000044.txt"}));
    // The bar is the separator here, so the semicolon remains part of the second name. The
    // backslash becomes a slash, and a path that starts at the root is not moved under the folder.
    EXPECT_EQ(hoja->ListaArchivosPendiente(QStringLiteral("sub\\a.pdf|/otra/b.pdf;c.pdf")),
              (QStringList{carpeta + "/sub/a.pdf", "/otra/b.pdf;c.pdf"}));
    EXPECT_TRUE(hoja->ListaArchivosPendiente(QStringLiteral(" [ ] ")).isEmpty());
}

TEST_F(PlanillaDocumentosTest, UnArchivoQueExisteSeAbreSinPreguntar) {
    abre(QStringLiteral("Remito 0003-00000044.txt"));
    EXPECT_TRUE(dialogos->calls().empty());
    EXPECT_EQ(abiertos(), QStringList{carpeta + "/Remito 0003-00000044.txt"});
}

TEST_F(PlanillaDocumentosTest, SufijoDeCopiaDetrasDeLaExtension) {
    // Missing, with the corrected name beside it: that one opens.
    escribe(carpeta + "/Otra (1).pdf");
    // Only the corrected name exists on disk, so it opens in place, from the documents folder
    // itself.
    abre(QStringLiteral("Otra.pdf (1)"));
    EXPECT_EQ(abiertos(), QStringList{carpeta + "/Otra (1).pdf"});

    // Present: a copy under the corrected name in the temporary folder opens.
    lanzador->requests.clear();
    abre(QStringLiteral("Factura.pdf (1)"));
    const QString copias = platform::paths::tempFolder() + "/KVR_PENDIENTES_IA";
    EXPECT_EQ(abiertos(), QStringList{copias + "/Factura (1).pdf"});
    QFile copia(copias + "/Factura (1).pdf");
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copia.readAll().startsWith("%PDF-1.4"));
    // stat gives the exact mode bits; the mask drops the file type and leaves the permissions,
    // which must be the owner's alone.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(copias).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A later copy replaces the earlier one.
    lanzador->requests.clear();
    // The source gets different content under the same name, so a stale copy would show in the
    // last check.
    escribe(carpeta + "/Factura.pdf (1)", "%PDF-1.4\n%nueva\n");
    abre(QStringLiteral("Factura.pdf (1)"));
    EXPECT_EQ(abiertos(), QStringList{copias + "/Factura (1).pdf"});
    // A QFile that is already open cannot be opened again, and reopening by name reads the
    // replaced copy.
    copia.close();
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copia.readAll().contains("nueva"));
}

TEST_F(PlanillaDocumentosTest, NombresFueraDeLaCarpetaNoSeEncuentran) {
    // The file exists one level above the documents folder.
    escribe(platform::paths::dataFile(QStringLiteral("x.pdf")));
    // From the documents folder, "sub/../../x.pdf" goes down one level and up two, which reaches
    // the file just written. The drive path ends in a name that does exist in the folder, so a
    // search by bare name would wrongly find it.
    struct Caso {
        const char* texto;
    } casos[] = {
        {"..\\x.pdf"}, {"sub/../../x.pdf"}, {"C:\\Documentos\\Remito 0003-00000044.txt"}, {"\\\\srv\\x.pdf"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        dialogos->clear();
        abre(QString::fromLatin1(c.texto));
        // The requests are not cleared between cases, so a launch in one of them would also fail
        // those that follow.
        EXPECT_TRUE(lanzador->requests.empty());
        ASSERT_EQ(dialogos->calls().size(), 1u);
        EXPECT_TRUE(
            dialogos->calls()[0].text.startsWith(QStringLiteral("No se encontro el archivo a abrir:\r\n")));
        EXPECT_EQ(dialogos->calls()[0].title, "Atencion");
    }
    // A full path of this system stands as it is.
    const QString propio = QDir(carpeta).absoluteFilePath(QStringLiteral("Remito 0003-00000044.txt"));
    dialogos->clear();
    abre(propio);
    EXPECT_EQ(abiertos(), QStringList{propio});
}

TEST_F(PlanillaDocumentosTest, FueraDelModoSelectorNadaOcurre) {
    // Closing the sheet ends the selector mode: the same text that opens a file in an earlier test
    // now gives neither a launch nor a message.
    hoja->close();
    abre(QStringLiteral("Remito 0003-00000044.txt"));
    EXPECT_TRUE(lanzador->requests.empty());
    EXPECT_TRUE(dialogos->calls().empty());
    hoja->ConfigurarSelectorIAPendientes();
    // Back in selector mode, a record with no document text gets a message instead of silence.
    abre(QString());
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, "El registro seleccionado no tiene archivos asociados.");
}
