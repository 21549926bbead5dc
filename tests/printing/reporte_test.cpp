// Report file of a voucher: report table, workstation rows, defaults and fall-backs, electronic
// forms and the cache.
#include "print_fixture.h"
#include "printing/reporte_comprobante.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace printtest {
namespace {

// Looks up report files by name and checks the file chosen for the result and for each of four
// copies, along with the warnings shown on the way. The helpers cut the answer down to the part a
// test cares about: file name, or whether it lies in the cache.
class ReporteTest : public PrintTest {
protected:
    QString busca(const QString& nombre, printing::ListaCopias& copias, const QString& id = {},
                  const QString& usuario = {}) {
        // The user key comes before the copies here, unlike in busca(). The lookup fills the
        // caller's copias, so one list can serve several lookups and holds the answer of the
        // latest.
        return ModGlobal::NombreReporte(nombre, usuario, copias, id);
    }
    // The file name and the folder the cache served it from.
    static QString nombre(const QString& ruta) { return QFileInfo(ruta).fileName(); }
    static bool enCache(const QString& ruta) {
        // The slash keeps out a sibling folder whose name merely begins like the cache folder's.
        return ruta.startsWith(printing::CarpetaCacheReportes() + u'/');
    }
    QString prog(const QString& archivo) const { return programa() + u'/' + archivo; }
};

TEST_F(ReporteTest, WorkstationRowBeatsThePlainRowAndBlankCopiesGetTheDefault) {
    definicion(QStringLiteral("OPAGO"));
    definicion(QStringLiteral("OPAGO_PC"));
    definicion(QStringLiteral("OPAGO_2"));
    // Both rows exist for the same report, so the file returned tells which of them was taken.
    reporte(QStringLiteral("OPAGO"), QStringLiteral("OPAGO_2"));
    // Columns 2 and 4 stay blank: the first by the empty argument, the last by leaving it out.
    reporte(QStringLiteral("PC1|ana|OPAGO"), QStringLiteral("OPAGO_PC"), {}, QStringLiteral("OPAGO_2"));
    printing::ListaCopias copias;
    const QString r = busca(QStringLiteral("OPAGO"), copias);
    EXPECT_TRUE(enCache(r)) << r.toStdString();
    EXPECT_EQ(nombre(r), QStringLiteral("OPAGO_PC.rpt"));
    EXPECT_EQ(nombre(copias[0]), QStringLiteral("OPAGO_PC.rpt"));
    EXPECT_EQ(nombre(copias[1]), QStringLiteral("OPAGO.rpt")); // the default form of the name
    EXPECT_EQ(nombre(copias[2]), QStringLiteral("OPAGO_2.rpt"));
    EXPECT_EQ(nombre(copias[3]), QStringLiteral("OPAGO.rpt"));
    // The default form OPAGO exists as a definition, so filling the blank copies raises no
    // warning.
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(ReporteTest, PlainRowRepeatsTheCopyBeforeForBlankColumns) {
    definicion(QStringLiteral("OPAGO"));
    definicion(QStringLiteral("OPAGO_1"));
    definicion(QStringLiteral("OPAGO_3"));
    // Columns 2 and 4 are blank as in the test above, but the row is the plain one, and the gaps
    // take the copy before them: 1, 1, 3, 3.
    reporte(QStringLiteral("OPAGO"), QStringLiteral("OPAGO_1"), {}, QStringLiteral("OPAGO_3"));
    printing::ListaCopias copias;
    EXPECT_EQ(nombre(busca(QStringLiteral("OPAGO"), copias)), QStringLiteral("OPAGO_1.rpt"));
    EXPECT_EQ(nombre(copias[1]), QStringLiteral("OPAGO_1.rpt"));
    EXPECT_EQ(nombre(copias[2]), QStringLiteral("OPAGO_3.rpt"));
    EXPECT_EQ(nombre(copias[3]), QStringLiteral("OPAGO_3.rpt"));
    // A user key skips the workstation's rows and finds the plain row at once.
    reporte(QStringLiteral("PC1|ana|OPAGO"), QStringLiteral("OPAGO_3"));
    // The workstation row just added points to OPAGO_3, so getting OPAGO_1 shows that it was
    // passed over.
    EXPECT_EQ(nombre(busca(QStringLiteral("OPAGO"), copias, {}, QStringLiteral("X|Y"))),
              QStringLiteral("OPAGO_1.rpt"));
    // With a user key the blank column takes the default form, although the very same row gave
    // OPAGO_1 when it was reached without a key.
    EXPECT_EQ(nombre(copias[1]), QStringLiteral("OPAGO.rpt"));
}

TEST_F(ReporteTest, LiquidationTakesTheOrderRowsOrderBeforePlain) {
    definicion(QStringLiteral("LIQ_PG"));
    definicion(QStringLiteral("LIQ_OPG"));
    // No row is named LiqOPG: the lookup goes by the rows PG-X and OPG-X. With PG-X alone it is
    // the one used, and once OPG-X exists it wins.
    reporte(QStringLiteral("PG-X"), QStringLiteral("LIQ_PG"));
    printing::ListaCopias copias;
    EXPECT_EQ(nombre(busca(QStringLiteral("LiqOPG"), copias)), QStringLiteral("LIQ_PG.rpt"));
    EXPECT_EQ(nombre(copias[3]), QStringLiteral("LiqOPG.rpt")); // blank: default form, warned
    reporte(QStringLiteral("OPG-X"), QStringLiteral("LIQ_OPG"));
    dialogos->clear();
    EXPECT_EQ(nombre(busca(QStringLiteral("LiqOPG"), copias)), QStringLiteral("LIQ_OPG.rpt"));
}

TEST_F(ReporteTest, DefaultFallsBackToTheTypeFormAndIsCached) {
    // There is no table row and no FC-A form, so the lookup drops the letter and finds the form of
    // the type FC.
    const QString fuente = definicion(QStringLiteral("FC"));
    printing::ListaCopias copias;
    const QString r = busca(QStringLiteral("FC-A"), copias);
    EXPECT_TRUE(enCache(r));
    // Names are compared with their case: the type form comes back ending in .RPT, while a form
    // found under the name as asked ends in .rpt.
    EXPECT_EQ(nombre(r), QStringLiteral("FC.RPT"));
    for (const QString& c : copias)
        EXPECT_EQ(c, r);
    const QFileInfo copia(QFileInfo(r).absolutePath() + QStringLiteral("/FC.json"));
    ASSERT_TRUE(copia.exists());
    // The copy in the cache carries the modification time of its source and not the time it was
    // made.
    EXPECT_EQ(copia.lastModified(), QFileInfo(programa() + QStringLiteral("/FC.json")).lastModified());
    EXPECT_TRUE(dialogos->calls().empty());
    // The path handed out ends in .RPT; DefinicionReporte turns it into the .json that lies beside
    // it.
    EXPECT_EQ(printing::DefinicionReporte(r), copia.absoluteFilePath());
    (void)fuente;
}

TEST_F(ReporteTest, PurchaseTypesUseThePurchaseForm) {
    // The type's system, "Compras", is what selects the shared purchase form; no FCC definition is
    // written, and the name works with and without a letter.
    tipo(QStringLiteral("FCC"), QStringLiteral("Compras"));
    definicion(QStringLiteral("CpteCompras"));
    printing::ListaCopias copias;
    EXPECT_EQ(nombre(busca(QStringLiteral("FCC-A"), copias)), QStringLiteral("CpteCompras.RPT"));
    EXPECT_EQ(nombre(busca(QStringLiteral("FCC"), copias)), QStringLiteral("CpteCompras.RPT"));
    EXPECT_TRUE(dialogos->calls().empty());
}

// A definition of the site's own in the data folder serves before the shipped ones.
TEST_F(ReporteTest, TheDataFoldersOwnDefinitionServes) {
    tipo(QStringLiteral("FCC"), QStringLiteral("Compras"));
    // Nothing is written to the program folder, so an answer without a warning can come just from
    // the data folder.
    definicion(QStringLiteral("CpteCompras"), platform::paths::dataFolder() + QStringLiteral("/reports"));
    printing::ListaCopias copias;
    EXPECT_EQ(nombre(busca(QStringLiteral("FCC-A"), copias)), QStringLiteral("CpteCompras.RPT"));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(ReporteTest, NothingAtAllWarnsForTheResultAndEachCopy) {
    printing::ListaCopias copias;
    const QString r = busca(QStringLiteral("XYZ"), copias);
    // The path returned is in the program folder, even though the warning names the data folder.
    EXPECT_EQ(r, prog(QStringLiteral("XYZ.rpt")));
    // The files are named where the site's own definitions go (the data folder's "reports").
    const QString datos = platform::paths::dataFolder() + QStringLiteral("/reports/");
    // The missing file and its replacement are the same path here, since the default form of XYZ
    // is XYZ itself.
    const QString esperado = QStringLiteral("No se encuentra el Archivo ") + datos + QStringLiteral("XYZ.rpt") +
                             QStringLiteral(" (XYZ) por favor verifique la configuracion de Reportes\r\n Se "
                                            "tomara en su lugar el formulario ") +
                             datos + QStringLiteral("XYZ.rpt");
    // One warning for the result and one for each of the four copies.
    ASSERT_EQ(dialogos->calls().size(), 5u);
    for (const auto& c : dialogos->calls()) {
        EXPECT_EQ(c.text, esperado);
        EXPECT_EQ(c.title, QStringLiteral("Aviso al Operador"));
        EXPECT_EQ(c.icon(), platform::mb::Critical);
    }
}

// A definition under the report's name that is no plain file (a pipe, a folder) is named for what
// it is, never as missing, and never opened (a pipe would wait for a writer).
TEST_F(ReporteTest, ADefinitionThatIsNoPlainFileIsNamedForWhatItIs) {
    const QString carpeta = platform::paths::dataFolder() + QStringLiteral("/reports");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString tubo = carpeta + QStringLiteral("/LiqOPG.json");
    // A pipe under the name of a definition; mkfifo returns 0 when it was made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tubo).constData(), 0600), 0);
    const QString hueco = carpeta + QStringLiteral("/XYZ.json");
    // A folder that bears a definition's file name, the second thing that exists and still is no
    // form.
    ASSERT_TRUE(QDir().mkpath(hueco));
    const struct {
        const char* nombre;
        QString archivo, dice;
    } casos[] = {
        {"LiqOPG", tubo, QStringLiteral(" no es un archivo común: es una tubería (LiqOPG)")},
        {"XYZ", hueco, QStringLiteral(" no es un archivo común: es una carpeta (XYZ)")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Cleared for each case so that calls()[0] below is a warning of this one.
        dialogos->clear();
        printing::ListaCopias copias;
        busca(QString::fromLatin1(c.nombre), copias);
        ASSERT_FALSE(dialogos->calls().empty());
        // Just the beginning is compared: the path, what was found there and the report's name.
        // The rest of the text may change without touching this test.
        EXPECT_TRUE(dialogos->calls()[0].text.startsWith(QStringLiteral("El Archivo ") + c.archivo + c.dice))
            << dialogos->calls()[0].text.toStdString();
    }
    // Both have to go from the data folder, or later lookups of these names would run into them; a
    // folder needs the recursive removal, a pipe does not.
    QFile::remove(tubo);
    QDir(hueco).removeRecursively();
}

// A lookup resolves a repeated file once, but nothing of it is kept for the next one: a form the
// site adds after a warning is served at once, and a form removed is warned about again.
TEST_F(ReporteTest, AFormAddedOrRemovedIsSeenByTheNextLookup) {
    printing::ListaCopias copias;
    busca(QStringLiteral("XYZ"), copias);
    // The usual five warnings, which also establish that the form was missing before it is added.
    ASSERT_EQ(dialogos->calls().size(), 5u);
    dialogos->clear();
    definicion(QStringLiteral("XYZ"));
    const QString r = busca(QStringLiteral("XYZ"), copias);
    EXPECT_TRUE(enCache(r)) << r.toStdString();
    EXPECT_EQ(nombre(r), QStringLiteral("XYZ.rpt"));
    for (const QString& c : copias)
        EXPECT_EQ(c, r);
    EXPECT_TRUE(dialogos->calls().empty());
    // Takes away the source and leaves the cached copy, which must not be served on its own: the
    // next lookup gives the five warnings again.
    ASSERT_TRUE(QFile::remove(programa() + QStringLiteral("/XYZ.json")));
    busca(QStringLiteral("XYZ"), copias);
    EXPECT_EQ(dialogos->calls().size(), 5u);
}

TEST_F(ReporteTest, ElectronicVoucherTakesTheFormWithoutQrBeforeTheStartDate) {
    const QString formas = dir.filePath(QStringLiteral("efactura"));
    definicion(QStringLiteral("eFC-A"), formas);
    definicion(QStringLiteral("eFC-A_SINQR"), formas);
    // The ordinary form, needed for the third lookup, whose voucher is not electronic.
    definicion(QStringLiteral("FC-A"));
    cfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA"), formas);
    // The two dates lie on either side of the limit: 28 February 2021 takes the form without QR,
    // and 1 March 2021 is already served with the normal one.
    exec(QStringLiteral("INSERT INTO V_MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, Fecha_CPTE) VALUES "
                        "('FC', '000200000001A', '2021-02-28'), ('FC', '000200000002A', '2021-03-01')"));
    printing::ListaCopias copias;
    EXPECT_EQ(nombre(busca(QStringLiteral("FC-A"), copias, QStringLiteral("000200000001A"))),
              QStringLiteral("eFC-A_SINQR.RPT"));
    EXPECT_EQ(nombre(copias[2]), QStringLiteral("eFC-A_SINQR.RPT"));
    EXPECT_EQ(nombre(busca(QStringLiteral("FC-A"), copias, QStringLiteral("000200000002A"))),
              QStringLiteral("eFC-A.RPT"));
    // Not electronic: the report table's form.
    EXPECT_EQ(nombre(busca(QStringLiteral("FC-A"), copias, QStringLiteral("000200000003A"))),
              QStringLiteral("FC-A.rpt"));
    // A unit that issues electronic vouchers from its own folder.
    const QString propia = dir.filePath(QStringLiteral("unidad"));
    definicion(QStringLiteral("eFC-A"), propia);
    // PDV 0002 matches the first four digits of the voucher id, and usaefc marks the unit as an
    // issuer of electronic vouchers.
    exec(QStringLiteral("UPDATE V_TA_UnidadNegocio SET usaefc = 1, ruta_reporte = %1 WHERE PDV = '0002'")
             .arg(q(propia)));
    const QString r = busca(QStringLiteral("FC-A"), copias, QStringLiteral("000200000002A"));
    EXPECT_EQ(printing::DefinicionReporte(r), QFileInfo(r).absolutePath() + QStringLiteral("/eFC-A.json"));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(ReporteTest, FormsOfOneNameInTwoFoldersKeepTheirOwnCachedCopies) {
    // Two folders with a form of the same file name but different content, to see that one does
    // not take the other's place in the cache.
    const QString uno = dir.filePath(QStringLiteral("uno")), dos = dir.filePath(QStringLiteral("dos"));
    // The image is named by a path relative to the form, so a cached form needs the picture at the
    // same relative place.
    const QByteArray conImagen(
        "{ \"query\": { \"select\": \"SELECT 1 AS X\" }, \"reportHeader\": { \"height\": 5, "
        "\"elements\": [ { \"type\": \"image\", \"file\": \"img/logo.png\" } ] } }");
    definicion(QStringLiteral("CPTE"), uno, conImagen);
    definicion(QStringLiteral("CPTE"), dos, "{\"query\":{\"select\":\"SELECT 2 AS X\"}}");
    QDir().mkpath(uno + QStringLiteral("/img"));
    QFile logo(uno + QStringLiteral("/img/logo.png"));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write("png");
    // Closed so that the bytes are on disk before the lookup copies the picture.
    logo.close();
    // The table gives a full path ending in .RPT, though what lies in the folder is CPTE.json.
    reporte(QStringLiteral("UNO"), uno + QStringLiteral("/CPTE.RPT"));
    reporte(QStringLiteral("DOS"), dos + QStringLiteral("/CPTE.RPT"));
    printing::ListaCopias copias;
    const QString a = busca(QStringLiteral("UNO"), copias), b = busca(QStringLiteral("DOS"), copias);
    ASSERT_TRUE(enCache(a) && enCache(b));
    // The file name is the same, so the paths can differ just by a cache folder of their own.
    EXPECT_NE(a, b);
    auto contenido = [](const QString& ruta) {
        QFile f(printing::DefinicionReporte(ruta));
        // A file that cannot be opened gives empty bytes, which match none of the expected
        // definitions.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(contenido(a), conImagen);
    // The picture travels with the definition and keeps its img subfolder.
    EXPECT_TRUE(QFile::exists(QFileInfo(a).absolutePath() + QStringLiteral("/img/logo.png")));
    // A changed source is copied again.
    definicion(QStringLiteral("CPTE"), dos, "{\"query\":{\"select\":\"SELECT 33 AS X\"}}");
    // The new text is one byte longer than the old ("33" for "2"), so the change shows in the size
    // even if both writes fall on the same file time.
    EXPECT_EQ(contenido(busca(QStringLiteral("DOS"), copias)),
              QByteArray("{\"query\":{\"select\":\"SELECT 33 AS X\"}}"));
    // Refreshing the second form leaves the copy of the first as it was.
    EXPECT_EQ(contenido(a), conImagen);
}

TEST_F(ReporteTest, MissingNamedFileWarnsAndTakesTheDefault) {
    definicion(QStringLiteral("RETIGAN"));
    // A full path that does not exist, under a report name whose default form does. The warning
    // quotes the path as the table gives it, and columns 2 to 4 are blank and add no warnings.
    reporte(QStringLiteral("RETIGAN"), QStringLiteral("C:\\Sistemas\\Rpt\\RETIGAN_VIEJO.RPT"));
    printing::ListaCopias copias;
    EXPECT_EQ(nombre(busca(QStringLiteral("RETIGAN"), copias)), QStringLiteral("RETIGAN.rpt"));
    // The result and copy 1 are resolved apart: two warnings.
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_TRUE(dialogos->calls()[0].text.startsWith(
        QStringLiteral("No se encuentra el Archivo C:\\Sistemas\\Rpt\\RETIGAN_VIEJO.RPT (RETIGAN)")));
}

// A file resolved for one print is kept for the next while nothing it looked at changed: each
// change below is seen at the next resolution, after the files settled and the resolution was kept.
TEST_F(ReporteTest, AKeptResolutionSeesEveryChangeOfWhatItLookedAt) {
    // One way in which a kept resolution can go stale. json is the definition at the start, and
    // cambia alters something on disk, given the source definition and the path served from the
    // cache. An empty nombre stands for the default form, which is asked for without a path.
    struct Caso {
        const char* nombre;
        QByteArray json;
        std::function<void(const QString& fuente, const QString& servido)> cambia;
        QByteArray esperado; // the definition served after the change; empty: a warning
    };
    const QByteArray conImagen(
        "{ \"query\": { \"select\": \"SELECT 1 AS X\" }, \"reportHeader\": { \"height\": 5, "
        "\"elements\": [ { \"type\": \"image\", \"file\": \"logo.png\" } ] } }");
    const QString sitio = platform::paths::dataFolder() + QStringLiteral("/reports");
    // The assertion inside ends just this lambda; the caller continues.
    auto escribe = [](const QString& ruta, const QByteArray& datos) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(datos);
    };
    std::vector<Caso> casos = {
        // The same size, written with a time of a minute before.
        {"MISMOTAMANO", "{\"query\":{\"select\":\"SELECT 1 AS X\"}}",
         [&](const QString& fuente, const QString&) {
             // Read before the rewrite, which sets a new time. The result is a file of equal size
             // and an older date, so neither a comparison of sizes nor a test for "newer than the
             // copy" would notice it.
             const QDateTime antes = QFileInfo(fuente).lastModified().addSecs(-60);
             escribe(fuente, "{\"query\":{\"select\":\"SELECT 7 AS X\"}}");
             QFile f(fuente);
             // The file time can be set just on an open file, and ReadWrite opens it without
             // emptying it.
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.setFileTime(antes, QFileDevice::FileModificationTime));
         },
         "{\"query\":{\"select\":\"SELECT 7 AS X\"}}"},
        {"COPIABORRADA", "{\"query\":{\"select\":\"SELECT 2 AS X\"}}",
         [](const QString&, const QString& servido) {
             // The source stays untouched and the cached definition disappears, so it has to be
             // copied again.
             ASSERT_TRUE(QFile::remove(printing::DefinicionReporte(servido)));
         },
         "{\"query\":{\"select\":\"SELECT 2 AS X\"}}"},
        {"CACHEBORRADA", "{\"query\":{\"select\":\"SELECT 3 AS X\"}}",
         [](const QString&, const QString& servido) {
             // As above, but the form's whole cache folder goes, so the folder has to be made
             // again too.
             ASSERT_TRUE(QDir(QFileInfo(servido).absolutePath()).removeRecursively());
         },
         "{\"query\":{\"select\":\"SELECT 3 AS X\"}}"},
        {"IMAGEN", conImagen,
         [&](const QString& fuente, const QString&) {
             // The definition keeps its bytes and just the picture changes, so the resolution must
             // watch the files a form refers to. The new picture is checked at the end of the last
             // loop.
             escribe(QFileInfo(fuente).absolutePath() + QStringLiteral("/logo.png"), "png nuevo");
         },
         conImagen},
        // The default form: the site's own folder is looked through before the program's "reports".
        {"", "{\"query\":{\"select\":\"SELECT 4 AS X\"}}",
         [&](const QString&, const QString&) {
             // Nothing that was served is touched: a file appears in a folder that was searched
             // without success, and from then on it wins over the program's form.
             QDir().mkpath(sitio);
             escribe(sitio + QStringLiteral("/PROPIO.json"), "{\"query\":{\"select\":\"SELECT 44 AS X\"}}");
         },
         "{\"query\":{\"select\":\"SELECT 44 AS X\"}}"},
        {"BORRADO", "{\"query\":{\"select\":\"SELECT 5 AS X\"}}",
         [](const QString& fuente, const QString&) {
             // Removes the source while its cached copy remains; the empty esperado makes the last
             // loop look for a warning.
             ASSERT_TRUE(QFile::remove(QFileInfo(fuente).absolutePath() + QStringLiteral("/BORRADO.json")));
         },
         {}},
    };
    // Each case its own folder (the default form's, the program's "reports"), so no change reaches
    // another.
    struct Archivo {
        // dado is the path passed to the resolver, empty for the default form; fuente is the .json
        // that cambia receives.
        QString dado, nombre, fuente;
    };
    std::vector<Archivo> archivos;
    for (const Caso& c : casos) {
        // Tests the first character: an empty name gives its terminating zero, and the case then
        // uses PROPIO in the program's "reports".
        const QString nombre = *c.nombre ? QString::fromLatin1(c.nombre) : QStringLiteral("PROPIO");
        const QString carpeta = *c.nombre ? dir.filePath(nombre) : programa() + QStringLiteral("/reports");
        definicion(nombre, carpeta, c.json);
        // The picture has to be there before the first resolution, as it is copied along with the
        // form.
        if (c.json == conImagen) escribe(carpeta + QStringLiteral("/logo.png"), "png");
        archivos.push_back({*c.nombre ? carpeta + u'/' + nombre + QStringLiteral(".RPT") : QString(), nombre,
                            carpeta + u'/' + nombre + QStringLiteral(".json")});
    }
    auto servida = [](const QString& servido) {
        QFile f(printing::DefinicionReporte(servido));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    std::vector<QString> servidos;
    for (const Archivo& a : archivos)
        servidos.push_back(ModGlobal::ResuelveRutaReporte(a.dado, a.nombre));
    // A resolution is kept only once what it looked at is two seconds old: the copies were just made.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    // Second round, with nothing changed: it gives the same paths and definitions, and leaves the
    // resolutions kept for the round after the changes.
    for (size_t i = 0; i < casos.size(); ++i) {
        EXPECT_EQ(ModGlobal::ResuelveRutaReporte(archivos[i].dado, archivos[i].nombre), servidos[i]) << i;
        EXPECT_EQ(servida(servidos[i]), casos[i].json) << i;
    }
    for (size_t i = 0; i < casos.size(); ++i)
        casos[i].cambia(archivos[i].fuente, servidos[i]);
    // Covers the two rounds so far, in which no form was missing; it has to stand before the
    // clear() in the loop.
    EXPECT_TRUE(dialogos->calls().empty());
    for (size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(archivos[i].nombre.toStdString());
        dialogos->clear();
        const QString r = ModGlobal::ResuelveRutaReporte(archivos[i].dado, archivos[i].nombre);
        if (casos[i].esperado.isEmpty()) {
            // A single warning: this call resolves one file, while a lookup by name resolves the
            // result and the copies.
            ASSERT_EQ(dialogos->calls().size(), 1u);
            EXPECT_TRUE(dialogos->calls()[0].text.startsWith(QStringLiteral("No se encuentra el Archivo ")));
            // The fallback lies in the program folder, not in the folder of the path that was
            // given.
            EXPECT_EQ(r, programa() + u'/' + archivos[i].nombre + QStringLiteral(".rpt"));
            continue;
        }
        // The path served stays the same after each of these changes, also for PROPIO, whose
        // source is now in another folder; what changes is the content behind it.
        EXPECT_EQ(r, servidos[i]);
        EXPECT_EQ(servida(r), casos[i].esperado);
        if (casos[i].json == conImagen) {
            // The picture in the cache and not the source's, to see that the copy was renewed.
            QFile logo(QFileInfo(r).absolutePath() + QStringLiteral("/logo.png"));
            ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
            EXPECT_EQ(logo.readAll(), QByteArray("png nuevo"));
        }
        EXPECT_TRUE(dialogos->calls().empty());
    }
    // Leaves the data folder without the form, which would otherwise win over the program's in a
    // later default lookup.
    QFile::remove(sitio + QStringLiteral("/PROPIO.json"));
}

TEST_F(ReporteTest, DeliveryNoteOfTypeRPrintsFromItsUnitFolder) {
    const QString unidad = dir.filePath(QStringLiteral("rm"));
    definicion(QStringLiteral("RM-R"), unidad);
    // A form of the same name in the program folder, so that the one chosen shows that the unit's
    // folder goes first.
    definicion(QStringLiteral("RM-R"));
    // The unit's code is stored padded with blanks to four places, while the voucher below carries
    // a plain "2"; the two must still be matched.
    exec(QStringLiteral("UPDATE V_TA_UnidadNegocio SET ruta_reporte = %1 WHERE codigo = '   2'")
             .arg(q(unidad)));
    exec(QStringLiteral(
        "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, UNEGOCIO) VALUES ('RM', '000200000001R', "
        "'1.1.04.101', '2')"));
    printing::ListaCopias copias;
    const QString r = busca(QStringLiteral("RM-R"), copias, QStringLiteral("000200000001R"));
    EXPECT_TRUE(enCache(r));
    // The result comes from the cache, but the copies name the file in the unit's folder directly.
    for (const QString& c : copias)
        EXPECT_EQ(c, unidad + QStringLiteral("/RM-R.rpt"));
}

} // namespace
} // namespace printtest
