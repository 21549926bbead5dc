/*
 * Checks the ModGlobal helpers for files, paths, minutes and grid rows. Files are written to
 * temporary folders and read back byte by byte, while a recording launcher and scripted dialogs
 * stand in for the shell and the user. Helpers that read configuration get their values from
 * ConfiguracionFija, which replaces the process-wide reader while it lives. The footer tests also
 * move TEMP and TMP, because the output folder depends on both.
 */
#include "core/login_context.h"
#include "core/modglobal_files.h"
#include "ext/ext_sistema.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "scoped_env.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ModGlobal;

namespace {
using testsupport::ScopedEnv;

// Installs a configuration reader for the length of a scope. Keys not in the map give a single
// blank. The destructor sets an empty reader instead of the previous one, so nesting two of these
// would leave the outer one without effect.
class ConfiguracionFija {
public:
    explicit ConfiguracionFija(QMap<QString, QString> valores) {
        // The map is captured by value because the reader is called after the constructor and its
        // parameter are gone.
        EstableceLectorConfiguracion([valores](const QString& clave, const QString&) {
            return valores.value(clave, QStringLiteral(" "));
        });
    }
    ~ConfiguracionFija() { EstableceLectorConfiguracion({}); }
};

// Opening with WriteOnly truncates, so earlier content is replaced. A short write counts as
// failure.
bool escribe(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size();
}

QByteArray lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
}

TEST(FormateaMinutos, SeparatorsAndOutArguments) {
    // Neither hours nor minutes can come out as -1 here, so the value shows whether the arguments
    // were written.
    int32_t h = -1, m = -1;
    {
        ConfiguracionFija cfg({{"SeparadorHora", ":"}});
        EXPECT_EQ(FormateaMinutos(125, h, m, false), QStringLiteral("02:05"));
        EXPECT_EQ(h, 2);
        EXPECT_EQ(m, 5);
        // Hours do not wrap at a day: 1500 / 60 is 25.
        EXPECT_EQ(FormateaMinutos(1500, h, m, false), QStringLiteral("25:00"));
    }
    {
        // With no separator configured the reader returns a blank, and the colon is used.
        ConfiguracionFija cfg({});
        EXPECT_EQ(FormateaMinutos(125, h, m, false), QStringLiteral("02:05"));
    }
    {
        ConfiguracionFija cfg({{"SeparadorHora", "."}});
        h = m = -1;
        // A dot switches to decimal hours: 90 / 60 is 1.50, and 30 / 60 is .50 without a leading
        // zero. The hour and minute arguments are left untouched in this form.
        EXPECT_EQ(FormateaMinutos(90, h, m, false), QStringLiteral("1.50"));
        EXPECT_EQ(FormateaMinutos(30, h, m, false), QStringLiteral(".50"));
        EXPECT_EQ(h, -1);
        EXPECT_EQ(m, -1);
        // The last argument set to true forces hours and minutes with a colon, whatever separator
        // is configured.
        EXPECT_EQ(FormateaMinutos(125, h, m, true), QStringLiteral("02:05"));
    }
}

TEST(ObtieneRutaAbsoluta, FilesAndFolders) {
    const QString programa = QDir(platform::paths::programFolder()).path() + u'/';
    // A bare drive gives no path at all.
    EXPECT_EQ(ObtieneRutaAbsoluta("C:"), QString());
    // A relative path is joined to the program folder and its backslashes become slashes; a
    // network path, as in the next check, keeps its backslashes.
    EXPECT_EQ(ObtieneRutaAbsoluta("reports\\a.rpt"), programa + QStringLiteral("reports/a.rpt"));
    EXPECT_EQ(ObtieneRutaAbsoluta("\\\\srv\\rpt\\a.rpt"), QStringLiteral("\\\\srv\\rpt\\a.rpt"));
    // A last part without an extension is taken as a folder and gets a closing slash; with one, as
    // in a.txt, it is a file.
    EXPECT_EQ(ObtieneRutaAbsoluta("/var/data"), QStringLiteral("/var/data/"));
    EXPECT_EQ(ObtieneRutaAbsoluta("/var/data/a.txt"), QStringLiteral("/var/data/a.txt"));
    // Only a leading dot: a folder.
    EXPECT_EQ(ObtieneRutaAbsoluta(".config"), programa + QStringLiteral(".config/"));
    EXPECT_EQ(ObtieneRutaAbsoluta("imagenes"), programa + QStringLiteral("imagenes/"));
}

// A grid held in memory whose cells start filled, so each cleared cell shows. Cols must match the
// length of the rows, because SetTextMatrix indexes them directly.
class GrillaFalsa : public CeldasGrilla {
public:
    QVector<QStringList> celdas{QStringList{"a", "b", "c"}, QStringList{"d", "e", "f"}};
    int32_t Cols() const override { return 3; }
    void SetTextMatrix(int32_t fila, int32_t col, const QString& t) override { celdas[fila][col] = t; }
};

TEST(LimpiaFilaGrilla, ClearsFromTheFirstColumnGiven) {
    GrillaFalsa g;
    LimpiaFilaGrilla(g, 1, 1);
    EXPECT_EQ(g.celdas[1], (QStringList{"d", "", ""}));
    EXPECT_EQ(g.celdas[0], (QStringList{"a", "b", "c"}));
    // Column 5 lies past the three columns, so nothing is cleared and no cell outside the row is
    // touched.
    LimpiaFilaGrilla(g, 0, 5);
    EXPECT_EQ(g.celdas[0], (QStringList{"a", "b", "c"}));
}

TEST(CopiaArchivo, CopiesAnySizeByteForByte) {
    QTemporaryDir dir;
    const QString origen = dir.filePath("origen.bin");
    const QString destino = dir.filePath("destino.bin");
    // Not a multiple of any piece size.
    QByteArray datos(5 * 1024 * 1024 + 12345, '\0');
    // Random bytes include line ends and zeros, which a copy made in text mode or as a C string
    // would alter or cut.
    for (char& c : datos)
        c = char(QRandomGenerator::global()->bounded(256));
    ASSERT_TRUE(escribe(origen, datos));
    ASSERT_TRUE(escribe(destino, "viejo contenido mas largo que nada"));
    EXPECT_TRUE(CopiaArchivo(origen, destino));
    EXPECT_EQ(lee(destino), datos);

    // An empty source must still empty the destination, which holds the large copy from before.
    ASSERT_TRUE(escribe(origen, {}));
    EXPECT_TRUE(CopiaArchivo(origen, destino));
    EXPECT_EQ(QFile(destino).size(), 0);
}

TEST(CopiaArchivo, MissingSourceSameFileAndUnwritableDestination) {
    QTemporaryDir dir;
    const QString destino = dir.filePath("destino.txt");
    ASSERT_TRUE(escribe(destino, "intacto"));
    // The source has to be checked before the destination is opened for writing, or the old
    // content would be lost.
    EXPECT_FALSE(CopiaArchivo(dir.filePath("no_existe.txt"), destino));
    EXPECT_EQ(lee(destino), QByteArray("intacto"));
    // Onto itself: nothing is lost.
    EXPECT_TRUE(CopiaArchivo(destino, destino));
    EXPECT_EQ(lee(destino), QByteArray("intacto"));
    // Missing folders are not created for the destination; the copy just fails.
    EXPECT_FALSE(CopiaArchivo(destino, dir.filePath("no/hay/carpeta.txt")));
}

TEST(ExisteArchivo, QuotesFoldersAndEmpty) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("con blanco.txt");
    ASSERT_TRUE(escribe(ruta, "x"));
    EXPECT_TRUE(ExisteArchivo(u'"' + ruta + u'"'));
    EXPECT_FALSE(ExisteArchivo(dir.path()));
    EXPECT_FALSE(ExisteArchivo(QString()));
    EXPECT_FALSE(ExisteArchivo(dir.filePath("otro.txt")));
}

TEST(AbreArchivo, PassesThePathToTheShell) {
    // The recording launcher keeps the requests, so no program opens during the test.
    auto grabador = std::make_shared<platform::RecordingLauncher>();
    auto previo = platform::Launcher::install(grabador);
    AbreArchivo("/tmp/mis docs/a.pdf", true);
    // Quotes around a path are removed before it reaches the launcher, while the blank inside it
    // stays.
    AbreArchivo("\"/tmp/b c.pdf\"", false);
    // The previous launcher goes back before the checks, because a failing ASSERT leaves the test
    // at once.
    platform::Launcher::install(previo);
    ASSERT_EQ(grabador->requests.size(), 2u);
    EXPECT_EQ(grabador->requests[0].target, QStringLiteral("/tmp/mis docs/a.pdf"));
    EXPECT_EQ(grabador->requests[1].target, QStringLiteral("/tmp/b c.pdf"));
}

TEST(GeneraArchivoPie, WritesTheFooterWithTheCompanyNameEscaped) {
    QTemporaryDir temp, tmp;
    ScopedEnv a("TEMP", temp.path()), b("TMP", tmp.path());
    ConfiguracionFija cfg({{"NOMBRE", "Pérez & Hijos <S.A.>"}});
    const QString ruta = GeneraArchivoPie();
    EXPECT_EQ(ruta, QDir(tmp.path()).filePath("PiePag.htm"));
    // The footer is written in Latin-1, where é is the single byte E9. The escape ends at the r,
    // which is not a hexadecimal digit.
    const QByteArray esperado =
        "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\n<BR>\r\n"
        "<B>P\xE9rez &amp; Hijos &lt;S.A.&gt;</B><BR>\r\n<BR>\r\n<BR>\r\n</BODY>\r\n</HTML>\r\n";
    EXPECT_EQ(lee(ruta), esperado);

    // Written again, the footer of ours is replaced; a link planted at the name is never
    // written through: the footer takes a name of its own.
    EXPECT_EQ(GeneraArchivoPie(), ruta);
    const QString victima = QDir(temp.path()).filePath("victima.txt");
    ASSERT_TRUE(escribe(victima, "no tocar"));
    // The real footer has to go first, since a link cannot be created over an existing name.
    QFile::remove(ruta);
    ASSERT_TRUE(QFile::link(victima, ruta));
    const QString otra = GeneraArchivoPie();
    EXPECT_EQ(otra, QDir(tmp.path()).filePath("PiePag_1.htm"));
    EXPECT_EQ(lee(victima), QByteArray("no tocar"));
    EXPECT_EQ(lee(otra), esperado);
}

TEST(GeneraArchivoPie, WithoutTempUsesTheLibraryFolderAndFailureGivesEmpty) {
    {
        ScopedEnv a("TEMP", QString());
        ConfiguracionFija cfg({{"NOMBRE", "ACME"}});
        const QString ruta = GeneraArchivoPie();
        EXPECT_EQ(ruta, gSistema().CarpetaTemporal() + QStringLiteral("/PiePag.htm"));
        EXPECT_TRUE(lee(ruta).contains("<B>ACME</B><BR>"));
    }
    QTemporaryDir temp;
    // A folder path that runs through a plain file cannot be written.
    ASSERT_TRUE(escribe(temp.filePath("archivo"), "x"));
    ScopedEnv a("TEMP", temp.path()), b("TMP", temp.filePath("archivo/sub"));
    testsupport::ScopedDialogs dialogs;
    // Retry makes the helper try again and fail again; Abort then ends it with an empty path. That
    // is why two boxes are expected.
    dialogs->answer(platform::mb::Retry);
    dialogs->answer(platform::mb::Abort);
    EXPECT_EQ(GeneraArchivoPie(), QString());
    ASSERT_EQ(dialogs->calls().size(), 2u);
    EXPECT_TRUE(dialogs->calls()[0].title.contains("GeneraArchivoPie"));
}

} // namespace
