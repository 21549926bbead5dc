// Print data of sales vouchers: selection, headings, texts, tasks, supplies with batches and
// dispatches, other concepts, the QR and logo pictures, and failures that do not stop the run.
#include "core/config_preload.h"
#include "core/config_store.h"
#include "core/login_context.h"
#include "core/modglobal_errors.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "demo_db.h"
#include "herramientas.h"
#include "platform/paths.h"
#include "printing/data/generador_comprobantes.h"
#include "printing/engine/db/connection_report_source.h"
#include "printing/engine/ext_reportes.h"
#include "printing/engine/report_renderer.h"
#include "printing/imprimir_comprobante.h"
#include "printing/imprimir_generico.h"
#include "printing/salida_reportes.h"
#include "scoped_env.h"
#include "scripted_dialogs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>

// Builds sales vouchers in a temporary demo database, runs the print-data generator on them and
// checks the rows it leaves in AUX_MV_CPTE and AUX_MV_CPTEQR. A typical test inserts data with
// cpte, obs or linea, builds with genera and reads back with filas or deTipo, which return rows as
// maps of text. A derived fixture sends vouchers through the reprint dispatcher into PDF files and
// reads their text and pictures with command-line tools. Connection, workstation name,
// configuration cache and hooks are global, so the order of set-up and tear-down matters. The
// function here makes failed QString comparisons readable in GoogleTest's output.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using Fila = std::map<QString, QString>;
// Marks a database NULL in the row maps. QVariant::toString would turn both NULL and an empty
// string into empty text, and several tests depend on the difference.
const QString kNulo = QStringLiteral("<null>");
const QString kPuesto = QStringLiteral("PC1|ana");

class GeneradorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A fatal failure inside a helper only leaves the helper. This wrapper makes SetUp stop as
        // well, instead of going on with a database that did not open.
        ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseDemo(dir.filePath(QStringLiteral("pagos.db"))));
        // The QR rows carry this text in their Usuario column. It names the same workstation and
        // user as the environment set below.
        ModGlobal::gPuestoTrabajo = QStringLiteral("PC1|ANA");
        // These globals outlive a test, so they get known values here.
        // InsumosPreciosEntregadoYMaderera, for one, switches gMaderera on.
        ModGlobal::gMaderera = false;
        ModGlobal::gCantidadDecimales = QStringLiteral("2");
        entorno.set("COMPUTERNAME", QByteArray("PC1")).set("USERNAME", QByteArray("ana"));
        // The folder has to exist before the copies, because QFile::copy creates no directories.
        QDir().mkpath(programa());
        for (const char* f : {"AFIP.PNG", "ARCA.PNG"})
            QFile::copy(QStringLiteral(PAGOS_IMAGENES_AFIP "/") + QLatin1String(f),
                        programa() + u'/' + QLatin1String(f));
        // From here on the program looks for its pictures in the temporary folder, so a test can
        // remove one without touching the source images.
        platform::paths::setProgramFolderForTests(programa());
        // An empty path means there is no company logo to load, and the QR rows then say NO in
        // muestra_logo even when the logo switch is on.
        cfg(QStringLiteral("RutaImagenes"), QString());
    }
    void TearDown() override {
        // Runs while dir still exists: the override is cleared and the database closed before the
        // members are destroyed and the temporary folder is removed.
        platform::paths::setProgramFolderForTests({});
        testsupport::cierraBaseDemo();
        // An answer left over means that a dialog the test expected did not appear.
        EXPECT_TRUE(dialogos->allAnswersUsed());
    }
    QString programa() const { return dir.filePath(QStringLiteral("prog")); }
    void exec(const QString& sql) { gDB().gCnn.Execute(sql); }
    // Values reach the SQL through this helper. Several of them hold apostrophes, which would end
    // a literal put together by hand.
    static QString q(const QString& v) { return db::sqlLiteral(v); }
    // Deletes the key before inserting it, so a repeated call leaves one row, and then empties the
    // cache so that the next build reads the new value. aux goes to VALORAUX, the column that
    // holds the payment term text.
    void cfg(const QString& clave, const QString& valor, const QString& aux = {}) {
        exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = %1").arg(q(clave)));
        exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, VALORAUX, PoliticaNegocio) "
                            "VALUES (%1, 'DATOS', %2, %3, 0)")
                 .arg(q(clave), q(valor), q(aux)));
        ModGlobal::CfgCacheQuitar({}, {});
    }
    // Inserts a voucher header with complement 0. importe goes into the SQL unquoted, so it must
    // be a number with a decimal point. moneda is padded with leading blanks to four characters,
    // as in "   1". When extraCols and extraVals are used, both must start with a comma and list
    // the same number of items.
    void cpte(const QString& tc, const QString& id, const QString& importe = QStringLiteral("100"),
              const QString& moneda = QStringLiteral("   1"),
              const QString& fecha = QStringLiteral("2024-12-05"), const QString& extraCols = {},
              const QString& extraVals = {}) {
        // The markers are filled by one call with all the values, so a value that contains "%1" is
        // not taken for a marker.
        exec(
            QStringLiteral("INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, IdComplemento, Cuenta, Importe, "
                           "Moneda, unegocio, CondicionIva%1) VALUES (%2, %3, %4, 0, '1.1.04.201', %5, %6, "
                           "'   1', '   5'%7)")
                .arg(extraCols, q(fecha), q(tc), q(id), importe, q(moneda), extraVals));
    }
    // Adds one observation. Tipo_Obs decides where the text ends up: EN in the heading, PP in the
    // footer, OC as a line of other concepts. The amounts are unquoted SQL, which is why their
    // default is the word NULL.
    void obs(const QString& tc, const QString& id, const QString& tipo, const QString& texto,
             const QString& imp = QStringLiteral("NULL"), const QString& sin = QStringLiteral("NULL")) {
        exec(QStringLiteral(
                 "INSERT INTO V_MV_CPTE_Observ (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Tipo_Obs, Observacion, "
                 "Importe, importe_s_iva) VALUES (%1, %2, 0, %3, %4, %5, %6)")
                 .arg(q(tc), q(id), q(tipo), q(texto), imp, sin));
    }
    // Adds one supply line of article ART with quantity 2. The total is passed in and not worked
    // out from the quantity, so a test can choose it freely. lote and serie hold lists separated
    // by "|", matched by position.
    void linea(const QString& tc, const QString& id, const QString& desc, const QString& imp,
               const QString& sin, const QString& alic, const QString& total, const QString& lote = {},
               const QString& serie = {}, const QString& extraCols = {}, const QString& extraVals = {}) {
        // The first arg call fills %1 to %9 and the second the two markers left. The order must
        // stay, and the first nine values must not contain text that looks like a marker, since
        // the second call would replace it.
        exec(QStringLiteral(
                 "INSERT INTO V_MV_CPTEINSUMOS (TC, IdComprobante, IdComplemento, IdArticulo, "
                 "Descripcion, IdUnidad, Cantidad, Importe, importe_s_iva, AlicIVA, Total, Nro_Lote, "
                 "Nro_Serie%1) VALUES (%2, %3, 0, 'ART', %4, 'UN', 2, %5, %6, %7, %8, %9, %10%11)")
                 .arg(extraCols, q(tc), q(id), q(desc), imp, sin, alic, total, q(lote))
                 .arg(q(serie), extraVals));
    }
    // Builds one voucher from its 13-character identifier: "000100000001A" is cut into "0001",
    // "00000001" and "A". The final false discards the rows of the previous build, so a test can
    // call this repeatedly. The result lists the failures and is empty on success. tc is a copy,
    // so a test that needs the rewritten type has to call the generator itself.
    QStringList genera(QString tc, const QString& id, int16_t lineas = 3, const QString& tarea = {}) {
        return ModGlobal::GeneraAuxiliarComprobantes(tc, id.left(4), id.mid(4, 8), id.right(1),
                                                     QStringLiteral("0"), lineas, {}, {}, {}, {}, {}, {},
                                                     tarea, false);
    }
    // Reads the rows in ID order, so that positions such as ta[2] are stable. Column names become
    // upper case, and lookups must use that form because at() throws on an unknown key. condicion
    // is pasted into the statement as it is, so its values must already be quoted.
    std::vector<Fila> filas(const QString& condicion = QStringLiteral("1 = 1")) {
        std::vector<Fila> r;
        db::Recordset rs = gDB().gCnn.Execute(QStringLiteral("SELECT * FROM AUX_MV_CPTE WHERE ") + condicion +
                                              QStringLiteral(" ORDER BY ID"));
        for (; !rs.Eof(); rs.MoveNext()) {
            Fila f;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const QVariant v = rs.Fields(i).Value();
                f[rs.Fields(i).Name().toUpper()] = v.isNull() ? kNulo : v.toString();
            }
            r.push_back(f);
        }
        return r;
    }
    // TIPO tells the rows apart: an empty one is the voucher's heading or footer, M is a section
    // title, and IN, TA and OC are supplies, tasks and other concepts.
    std::vector<Fila> deTipo(const QString& tipo) { return filas(QStringLiteral("TIPO = ") + q(tipo)); }
    QStringList tipos() {
        QStringList r;
        for (const auto& f : filas())
            r << f.at(QStringLiteral("TIPO"));
        return r;
    }

    // Holds the database, the program folder and the output files, and its destructor deletes
    // them. Nothing in it can be inspected after the test.
    QTemporaryDir dir;
    testsupport::ScopedDialogs dialogos;
    testsupport::ScopedEnv entorno;
};

// ---- selection and headings

TEST_F(GeneradorTest, SeleccionYEncabezadosDeSeccion) {
    cpte(QStringLiteral("FC"), QStringLiteral("000100000001A"));
    cpte(QStringLiteral("FC"), QStringLiteral("000100000002A"));
    cpte(QStringLiteral("FC"), QStringLiteral("000100000003A"));
    // An OC row on each voucher makes the selection visible, since its identifier shows which
    // voucher was built. The number is padded to two digits, so "1" gives "000100000001A".
    for (const char* n : {"1", "2", "3"})
        obs(QStringLiteral("FC"), QStringLiteral("0001000000%1A").arg(QLatin1String(n), 2, u'0'),
            QStringLiteral("OC"), QStringLiteral("Concepto"));
    // Runs the query again on each call, so it shows the latest build.
    auto ids = [&] {
        QStringList r;
        for (const auto& f : deTipo(QStringLiteral("OC")))
            r << f.at(QStringLiteral("IDCOMPROBANTE"));
        return r;
    };
    // The callers' values: exactly one voucher.
    QString tc = QStringLiteral("FC");
    EXPECT_TRUE(genera(tc, QStringLiteral("000100000002A")).isEmpty());
    EXPECT_EQ(ids(), QStringList{QStringLiteral("000100000002A")});
    // A range with To.
    ModGlobal::GeneraAuxiliarComprobantes(tc, QStringLiteral("0001"), QStringLiteral("00000001"),
                                          QStringLiteral("A"), QStringLiteral("0"), 3, QStringLiteral("0001"),
                                          QStringLiteral("00000002"), QStringLiteral("A"),
                                          QStringLiteral("0"), {}, {}, {}, false);
    // Both ends of the range are included. Voucher 2 appears once although it was also built just
    // before, because the earlier rows are discarded.
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("000100000001A"), QStringLiteral("000100000002A")}));
    // A list of row ids, and a list of quoted identifiers (an apostrophe inside is refused).
    const QString id3 = gDB()
                            .gCnn
                            .Execute(QStringLiteral("SELECT ID FROM V_MV_CPTE WHERE IdComprobante = "
                                                    "'000100000003A'"))
                            .Fields(0)
                            .Value()
                            .toString();
    // The From pieces are empty here, so the list of row ids alone decides what is built.
    ModGlobal::GeneraAuxiliarComprobantes(tc, {}, {}, {}, QStringLiteral("0"), 3, {}, {}, {}, {}, id3, {}, {},
                                          false);
    EXPECT_EQ(ids(), QStringList{QStringLiteral("000100000003A")});
    // The entries bring their own quotes and may have a blank after the comma.
    ModGlobal::GeneraAuxiliarComprobantes(tc, {}, {}, {}, QStringLiteral("0"), 3, {}, {}, {}, {}, {},
                                          QStringLiteral("'000100000001A', '000100000003A'"), {}, false);
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("000100000001A"), QStringLiteral("000100000003A")}));

    // Heading rows of the section for LineasSeccion 0 to 4.
    const std::pair<int16_t, const char*> casos[] = {{0, "M"}, {1, "M"}, {2, "3M"}, {3, "3M3"}, {4, "33M3"}};
    // The expected text is the sequence of row types around the title M. Zero lines still give the
    // title, like one; with four, two rows of type 3 come before it and one after.
    for (const auto& [n, esperado] : casos) {
        genera(QStringLiteral("FC"), QStringLiteral("000100000001A"), n);
        QString t;
        for (const auto& f : filas(QStringLiteral("TIPO IN ('M', '3')")))
            t += f.at(QStringLiteral("TIPO"));
        EXPECT_EQ(t, QLatin1String(esperado)) << n;
        EXPECT_EQ(deTipo(QStringLiteral("M")).at(0).at(QStringLiteral("SECCION")),
                  QStringLiteral("Otros Conceptos - Observaciones - Comentarios"));
    }
}

TEST_F(GeneradorTest, TodoTomaElTipoDeCadaComprobanteYListasMalasNoSeleccionanNada) {
    cpte(QStringLiteral("FC"), QStringLiteral("000100000011A"));
    cpte(QStringLiteral("NC"), QStringLiteral("000100000012A"));
    // Read in ID order, so the list starts with the FC voucher.
    db::Recordset rs = gDB().gCnn.Execute(QStringLiteral(
        "SELECT ID FROM V_MV_CPTE WHERE IdComprobante IN ('000100000011A','000100000012A') ORDER BY ID"));
    QStringList ids;
    for (; !rs.Eof(); rs.MoveNext())
        ids << rs.Fields(0).Value().toString();
    QString tc = QStringLiteral("Todo");
    EXPECT_TRUE(ModGlobal::GeneraAuxiliarComprobantes(tc, {}, {}, {}, QStringLiteral("0"), 3, {}, {}, {}, {},
                                                      ids.join(u','), {}, {}, false)
                    .isEmpty());
    EXPECT_EQ(tc, QStringLiteral("FC"));
    QStringList porTipo;
    for (const auto& f : filas(QStringLiteral("TIPO = ''")))
        porTipo << f.at(QStringLiteral("TC")) + u' ' + f.at(QStringLiteral("IDCOMPROBANTE"));
    EXPECT_EQ(porTipo, (QStringList{QStringLiteral("FC 000100000011A"), QStringLiteral("NC 000100000012A")}));

    // A list that is not numbers selects nothing and says so; no statement of it reaches SQL.
    std::vector<QString> enviadas;
    // Records the statements the generator sends, so the test can show that the rejected list is
    // in none of them.
    printing::data::EstableceRegistroSentencias([&](const QString& s) { enviadas.push_back(s); });
    tc = QStringLiteral("FC");
    const QStringList f =
        ModGlobal::GeneraAuxiliarComprobantes(tc, {}, {}, {}, QStringLiteral("0"), 3, {}, {}, {}, {},
                                              QStringLiteral("1;DELETE FROM V_MV_CPTE"), {}, {}, false);
    // Removed before the ASSERT below, which may leave the test at once. The hook holds a
    // reference to the local vector and must not outlive it.
    printing::data::EstableceRegistroSentencias({});
    ASSERT_EQ(f.size(), 1);
    EXPECT_TRUE(f[0].contains(QStringLiteral("no válida"))) << f[0].toStdString();
    for (const auto& s : enviadas)
        EXPECT_FALSE(s.contains(QStringLiteral("DELETE FROM V_MV_CPTE"))) << s.toStdString();
    // The rejected list also leaves the work table empty: the FC and NC rows of the build before
    // are gone.
    EXPECT_TRUE(filas().empty());
    // The source voucher is still there, so the text after the semicolon was not executed.
    EXPECT_EQ(gDB()
                  .gCnn
                  .Execute(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE IdComprobante = "
                                          "'000100000011A'"))
                  .Fields(0)
                  .Value()
                  .toInt(),
              1);
}

// ---- texts

TEST_F(GeneradorTest, TextosEncabezadoPieLetrasYFormaDePago) {
    const QString a = QStringLiteral("000100000021A"), b = QStringLiteral("000100000022A");
    cpte(QStringLiteral("FC"), a, QStringLiteral("1234.5"));
    obs(QStringLiteral("FC"), a, QStringLiteral("OC"), QStringLiteral("Flete"));
    // No heading observation: "." everywhere, no footer row, words with a leading blank.
    genera(QStringLiteral("FC"), a);
    for (const auto& f : filas())
        EXPECT_EQ(f.at(QStringLiteral("ENCABEZADO")), QStringLiteral("."));
    EXPECT_EQ(filas(QStringLiteral("TIPO = '' AND PIEDEPAGINA IS NOT NULL")).size(), 0u);
    // 1234.5 is written with its fraction in hundredths, so .5 becomes 50/100, and currency 1
    // supplies the word "Pesos". The leading blank is part of the stored text.
    EXPECT_EQ(filas().at(0).at(QStringLiteral("IMPORTEENLETRAS")),
              QStringLiteral(" un mil doscientos treinta y cuatro Pesos con 50/100"));

    // A heading and footer with apostrophes; a 300-character payment term; currency 2 unknown.
    cpte(QStringLiteral("FC"), b, QStringLiteral("10.5"), QStringLiteral("   7"));
    obs(QStringLiteral("FC"), b, QStringLiteral("EN"), QStringLiteral("O'Higgins"));
    // A second heading observation, which must be ignored: the assertions below expect only the
    // first text on the rows.
    obs(QStringLiteral("FC"), b, QStringLiteral("EN"), QStringLiteral("segundo"));
    obs(QStringLiteral("FC"), b, QStringLiteral("PP"), QStringLiteral("Pie d'obra"));
    obs(QStringLiteral("FC"), b, QStringLiteral("OC"), QStringLiteral("Flete"));
    // Seven characters plus 293 make 300, and the rows must hold the first 250. The apostrophe
    // lies in the part that is kept, so it is tested too.
    const QString largo = QStringLiteral("Pago's ") + QString(293, u'x');
    // The text goes in the auxiliary value, with VALOR left empty. The 1 that ends the key matches
    // the unegocio value cpte writes.
    cfg(QStringLiteral("FormaDePago_UN_1"), QString(), largo);
    genera(QStringLiteral("FC"), b);
    const auto todas = filas();
    // Keeps the loop from passing on a partial result: the heading, the three title rows and the
    // concept already make five.
    ASSERT_GE(todas.size(), 5u);
    for (const auto& f : todas) {
        EXPECT_EQ(f.at(QStringLiteral("ENCABEZADO")), QStringLiteral("O'Higgins"));
        EXPECT_EQ(f.at(QStringLiteral("FORMADEPAGO")), largo.left(250));
        // Currency 7 brings no name, so the blanks on both sides of it meet and "diez" is followed
        // by two.
        EXPECT_EQ(f.at(QStringLiteral("IMPORTEENLETRAS")), QStringLiteral(" diez  con 50/100"));
    }
    // The footer keeps its apostrophe, as the heading does. Texts of other concepts lose theirs,
    // as the next test shows.
    EXPECT_EQ(filas(QStringLiteral("TIPO = '' AND PIEDEPAGINA IS NOT NULL"))
                  .at(0)
                  .at(QStringLiteral("PIEDEPAGINA")),
              QStringLiteral("Pie d'obra"));
}

TEST_F(GeneradorTest, OtrosConceptosSegunLetraYCeros) {
    const QString a = QStringLiteral("000100000031A"), b = QStringLiteral("000100000032B");
    cpte(QStringLiteral("FC"), a);
    cpte(QStringLiteral("FC"), b);
    for (const QString& id : {a, b}) {
        obs(QStringLiteral("FC"), id, QStringLiteral("OC"), QStringLiteral("  Flete d'envio  "),
            QStringLiteral("121"), QStringLiteral("100"));
        // A concept with amount 0 and a NULL net amount. The two columns must print alike: both
        // 0,00, or both blank when zeros are ignored.
        obs(QStringLiteral("FC"), id, QStringLiteral("OC"), QStringLiteral("Sin cargo"), QStringLiteral("0"),
            QStringLiteral("NULL"));
    }
    // Only the Flete rows get these two values. The second concept keeps NULL in them, and
    // COLUMNA12 must pass that NULL on instead of empty text.
    exec(QStringLiteral("UPDATE V_MV_CPTE_Observ SET fechavj = 'VJ-10', NroViaje = 'V''7' WHERE Observacion "
                        "LIKE '%Flete%'"));
    // col6 and col7 belong to the concept with an amount, cero6 and cero7 to the one without.
    // Voucher A shows the net 100,00 in column 6 and B shows 121,00 with VAT, while column 7 holds
    // the net amount for both. IgnoraImportesCeroEnOC set to SI blanks the zeros and leaves the
    // other amounts alone.
    struct Caso {
        QString id, ignora, col6, col7, cero6, cero7;
    } casos[] = {
        {a, QStringLiteral("NO"), QStringLiteral("100,00"), QStringLiteral("100,00"), QStringLiteral("0,00"),
         QStringLiteral("0,00")},
        {b, QStringLiteral("NO"), QStringLiteral("121,00"), QStringLiteral("100,00"), QStringLiteral("0,00"),
         QStringLiteral("0,00")},
        {b, QStringLiteral("SI"), QStringLiteral("121,00"), QStringLiteral("100,00"), QString(), QString()}};
    for (const auto& c : casos) {
        cfg(QStringLiteral("IgnoraImportesCeroEnOC"), c.ignora);
        genera(QStringLiteral("FC"), c.id);
        const auto oc = deTipo(QStringLiteral("OC"));
        ASSERT_EQ(oc.size(), 2u);
        // The outer blanks are trimmed and the apostrophe is dropped, so "  Flete d'envio  "
        // becomes "Flete denvio".
        EXPECT_EQ(oc[0].at(QStringLiteral("COLUMNA2")), QStringLiteral("Flete denvio"));
        EXPECT_EQ(oc[0].at(QStringLiteral("COLUMNA6")), c.col6) << c.id.toStdString();
        EXPECT_EQ(oc[0].at(QStringLiteral("COLUMNA7")), c.col7);
        EXPECT_EQ(oc[0].at(QStringLiteral("COLUMNA12")), QStringLiteral("VJ-10"));
        EXPECT_EQ(oc[0].at(QStringLiteral("COLUMNA13")), QStringLiteral("V'7"));
        EXPECT_EQ(oc[1].at(QStringLiteral("COLUMNA6")), c.cero6) << c.ignora.toStdString();
        EXPECT_EQ(oc[1].at(QStringLiteral("COLUMNA7")), c.cero7);
        EXPECT_EQ(oc[1].at(QStringLiteral("COLUMNA12")), kNulo);
    }
}

// ---- tasks

TEST_F(GeneradorTest, TareasHorasYDiarios) {
    const QString id = QStringLiteral("000100000041X");
    cpte(QStringLiteral("OT"), id);
    // Horas holds minutes: 135 prints as 02:15 and 6000 as 100:00, so the hours can take more than
    // two digits. T1 has an RTF description and T2 a plain one.
    exec(QStringLiteral(
             "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDTAREA, Descripcion, Horas, ValorHora, "
             "Total, valorHora_S_Iva, descripcionadicional) VALUES ('OT', %1, 'T1', 'Tarea uno', 135, 10, "
             "22.5, 8, %2), ('OT', %1, 'T2', 'Tarea dos', 6000, 1, 1, 1, 'plano')")
             .arg(q(id), q(QStringLiteral("{\\RTF1\\ansi Revisi\\'f3n el\\E9ctrica}"))));
    genera(QStringLiteral("OT"), id);
    auto ta = deTipo(QStringLiteral("TA"));
    // Two tasks give three rows: T1, its RTF description, and T2. The plain description of T2 adds
    // no row of its own, which is why T2 is at index 2.
    ASSERT_EQ(ta.size(), 3u);
    EXPECT_EQ(deTipo(QStringLiteral("M")).at(0).at(QStringLiteral("SECCION")),
              QStringLiteral("Detalles de Tareas a Realizar"));
    EXPECT_EQ(ta[0].at(QStringLiteral("COLUMNA4")), QStringLiteral("02:15"));
    EXPECT_EQ(ta[0].at(QStringLiteral("COLUMNA6")), QStringLiteral("22,50"));
    // Two kinds of escape in one text: \'f3 stays for the report engine, while \E9 turns into a
    // plain e, so "el\E9ctrica" is stored as "electrica".
    EXPECT_EQ(ta[1].at(QStringLiteral("COLUMNA2")), QStringLiteral("{\\RTF1\\ansi Revisi\\'f3n electrica}"));
    // The description row has no time of its own, so its hours column is 0.
    EXPECT_EQ(ta[1].at(QStringLiteral("COLUMNA4")), QStringLiteral("0"));
    EXPECT_EQ(ta[2].at(QStringLiteral("COLUMNA4")), QStringLiteral("100:00"));

    // Separators of the hours text, and hidden hours on work orders.
    const std::pair<const char*, const char*> horas[] = {{".", "1.50"}, {"h", "01h30"}};
    exec(QStringLiteral("UPDATE V_MV_CPTETAREAS SET Horas = 90 WHERE IDTAREA = 'T1'"));
    exec(QStringLiteral("UPDATE V_MV_CPTETAREAS SET Horas = 30 WHERE IDTAREA = 'T2'"));
    // The separator also selects the format. A point gives decimal hours, 90 / 60 = 1.50; another
    // text such as "h" is placed between hours and minutes, 01h30.
    for (const auto& [sep, esperado] : horas) {
        cfg(QStringLiteral("SeparadorHora"), QLatin1String(sep));
        genera(QStringLiteral("OT"), id);
        ta = deTipo(QStringLiteral("TA"));
        EXPECT_EQ(ta[0].at(QStringLiteral("COLUMNA4")), QLatin1String(esperado));
    }
    cfg(QStringLiteral("SeparadorHora"), QStringLiteral("."));
    genera(QStringLiteral("OT"), id);
    // 30 / 60 = 0.5 is written with two decimals and without a zero before the point.
    EXPECT_EQ(deTipo(QStringLiteral("TA"))[2].at(QStringLiteral("COLUMNA4")), QStringLiteral(".50"));
    cfg(QStringLiteral("NoMostrarImportesEnOT"), QStringLiteral("SI"));
    genera(QStringLiteral("OT"), id);
    ta = deTipo(QStringLiteral("TA"));
    // The hours column gets six blanks, not an empty text. In spite of the key's name, the amount
    // in COLUMNA6 still prints.
    EXPECT_EQ(ta[0].at(QStringLiteral("COLUMNA4")), QStringLiteral("      "));
    EXPECT_EQ(ta[0].at(QStringLiteral("COLUMNA6")), QStringLiteral("22,50"));

    // A task without task rows: its diary entries, each with its own observations.
    cfg(QStringLiteral("NoMostrarImportesEnOT"), QStringLiteral("NO"));
    // An empty separator brings back the hh:mm form that the entries below expect.
    cfg(QStringLiteral("SeparadorHora"), QString());
    // The minutes lie on both sides of a full hour: 59 gives 00:59 and 60 gives 01:00. The third
    // entry's observation is only blanks and counts as none, so its row holds the bare description
    // without the RTF opening.
    exec(QStringLiteral(
             "INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, IDTAREA, Descripcion, Observaciones, Minutos) "
             "VALUES ('OT', %1, 'T9', 'Uno', 'Local de O''Brien', 59), ('OT', %1, 'T9', 'Dos', "
             "'Firma d''Angelo', 60), ('OT', %1, 'T9', 'Tres', '   ', 1)")
             .arg(q(id)));
    genera(QStringLiteral("OT"), id, 3, QStringLiteral("T9"));
    ta = deTipo(QStringLiteral("TA"));
    ASSERT_EQ(ta.size(), 3u);
    // Description and observation are joined into one RTF text with a line break and a blank
    // between them. FormatoRtf, at the end, checks how the report engine reads this same shape.
    EXPECT_EQ(ta[0].at(QStringLiteral("COLUMNA2")), QStringLiteral("{\\rtf1\\ansi Uno\r\n Local de O'Brien"));
    EXPECT_EQ(ta[1].at(QStringLiteral("COLUMNA2")), QStringLiteral("{\\rtf1\\ansi Dos\r\n Firma d'Angelo"));
    EXPECT_EQ(ta[2].at(QStringLiteral("COLUMNA2")), QStringLiteral("Tres"));
    EXPECT_EQ(ta[0].at(QStringLiteral("COLUMNA4")), QStringLiteral("00:59"));
    EXPECT_EQ(ta[1].at(QStringLiteral("COLUMNA4")), QStringLiteral("01:00"));
    // The task filter leaves out heading, supplies, other concepts and the heading update.
    EXPECT_EQ(filas(QStringLiteral("TIPO = ''")).size(), 0u);
    EXPECT_EQ(filas().at(0).at(QStringLiteral("ENCABEZADO")), kNulo);
}

// The function changes its argument in place and also returns it. A backslash followed by one of
// five hex codes gives the vowel without its accent, in upper or lower case: \E9 is e, \ed i, \f3
// o, \fa u and \e1 a. The quote in \'e9 keeps that form from matching.
TEST(ReemplazaEscapesRtf, CincoVocalesEnCualquierCaso) {
    // A hex escape stays for the report, which shows it with its accent.
    QString t = QStringLiteral("el\\'e9ctrico \\E9 \\ed\\f3\\fa\\e1 sin cambio");
    EXPECT_EQ(ModGlobal::ReemplazaEscapesRtf(t), QStringLiteral("el\\'e9ctrico e ioua sin cambio"));
    EXPECT_EQ(t, QStringLiteral("el\\'e9ctrico e ioua sin cambio"));
}

// ---- supplies, batches and dispatches

TEST_F(GeneradorTest, InsumosPreciosEntregadoYMaderera) {
    const QString a = QStringLiteral("000100000051A"), b = QStringLiteral("000100000052B");
    cpte(QStringLiteral("FC"), a);
    cpte(QStringLiteral("FC"), b);
    for (const QString& id : {a, b})
        linea(QStringLiteral("FC"), id, QStringLiteral("Tornillo"), QStringLiteral("100"),
              QStringLiteral("100"), QStringLiteral("10.5"), QStringLiteral("200"), {}, {},
              QStringLiteral(", EntregadoMOstrador"), QStringLiteral(", 3"));
    // Only the B voucher moves to 21 %, so its net 100 must print as 121,00 and its total 200 as
    // 242,00. The A voucher stays at 10.5.
    exec(QStringLiteral("UPDATE V_MV_CPTEINSUMOS SET AlicIVA = 21 WHERE IdComprobante = %1").arg(q(b)));
    genera(QStringLiteral("FC"), a);
    auto in = deTipo(QStringLiteral("IN"));
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].at(QStringLiteral("COLUMNA2")), QStringLiteral("Tornillo"));
    // Voucher A prints the stored amounts without adding VAT. The rate goes to COLUMNA17 with a
    // decimal point, unlike the prices, which use a comma.
    EXPECT_EQ(in[0].at(QStringLiteral("COLUMNA5")), QStringLiteral("100,00"));
    EXPECT_EQ(in[0].at(QStringLiteral("COLUMNA6")), QStringLiteral("200,00"));
    EXPECT_EQ(in[0].at(QStringLiteral("COLUMNA17")), QStringLiteral("10.5"));
    EXPECT_EQ(deTipo(QStringLiteral("M")).at(0).at(QStringLiteral("SECCION")),
              QStringLiteral("Insumos - Materiales Utilizados - Productos"));

    cfg(QStringLiteral("entregado_mostrador"), QStringLiteral("SI"));
    genera(QStringLiteral("FC"), b);
    in = deTipo(QStringLiteral("IN"));
    // The mark is added only while entregado_mostrador is on, with the 3 from EntregadoMOstrador.
    // COLUMNA16 keeps the description without it.
    EXPECT_EQ(in[0].at(QStringLiteral("COLUMNA2")), QStringLiteral("Tornillo *** ENTREGADO : 3 ***"));
    EXPECT_EQ(in[0].at(QStringLiteral("COLUMNA5")), QStringLiteral("121,00"));
    EXPECT_EQ(in[0].at(QStringLiteral("COLUMNA6")), QStringLiteral("242,00"));
    EXPECT_EQ(in[0].at(QStringLiteral("COLUMNA7")), QStringLiteral("100,00"));
    EXPECT_EQ(in[0].at(QStringLiteral("COLUMNA16")), QStringLiteral("Tornillo"));

    // Switched on for this one build and off right after it. In this mode COLUMNA16 carries Ud_Pr
    // in place of the description.
    ModGlobal::gMaderera = true;
    exec(QStringLiteral("UPDATE V_MV_CPTEINSUMOS SET Ud_Pr = 'M3', Importe_Ud = 10.5"));
    genera(QStringLiteral("FC"), a);
    ModGlobal::gMaderera = false;
    in = deTipo(QStringLiteral("IN"));
    EXPECT_EQ(in[0].at(QStringLiteral("COLUMNA16")), QStringLiteral("M3"));
    EXPECT_EQ(in[0].at(QStringLiteral("COLUMNA17")), QStringLiteral("10.5"));
    EXPECT_EQ(in[0].at(QStringLiteral("PIEDEPAGINA")), kNulo);
}

// The price with VAT of a B invoice's line is one exact share: 1,2081 at 10,5 % is 1,3349505,
// 1,34 (through the VAT rounded first it was 1,3349, 1,33).
TEST_F(GeneradorTest, ElPrecioConIvaEsUnaSolaCuenta) {
    const QString b = QStringLiteral("000100000053B");
    cpte(QStringLiteral("FC"), b);
    linea(QStringLiteral("FC"), b, QStringLiteral("Arandela"), QStringLiteral("1.2081"), QStringLiteral("1.2081"),
          QStringLiteral("10.5"), QStringLiteral("2.4162"));
    genera(QStringLiteral("FC"), b);
    const auto in = deTipo(QStringLiteral("IN"));
    ASSERT_EQ(in.size(), 1u);
    // Rounding 1.3349505 straight to two decimals would give 1,33. Reaching 1,34 takes a step in
    // between, such as four decimals: 1.3350 and then 1.34. A change to the rounding steps shows
    // up here.
    EXPECT_EQ(in[0].at(QStringLiteral("COLUMNA5")).toStdString(), "1,34");
    // Worked from the line's own total: 2.4162 x 1.105 = 2.669901, which is 2,67. Doubling the
    // rounded price would give 2,68.
    EXPECT_EQ(in[0].at(QStringLiteral("COLUMNA6")).toStdString(), "2,67");
}

TEST_F(GeneradorTest, PendientesDelPedidoEnRemitos) {
    QString tc = QStringLiteral("RM");
    // With RETAIL on, a delivery note also lists the lines still pending on the order it comes
    // from, under a section title of their own.
    cfg(QStringLiteral("RETAIL"), QStringLiteral("SI"));
    const QStringList fallas = genera(tc, QStringLiteral("000100000071R"));
    EXPECT_TRUE(fallas.isEmpty()) << fallas.join(u'\n').toStdString();
    QStringList m;
    for (const auto& f : deTipo(QStringLiteral("M")))
        m << f.at(QStringLiteral("SECCION"));
    // The title of the pending lines has to be the last one, after the note's own supplies.
    EXPECT_EQ(m.last(), QStringLiteral("Insumos - Materiales Utilizados - Productos (Sin Preparacion)"));
    const auto in = deTipo(QStringLiteral("IN"));
    ASSERT_EQ(in.size(), 3u); // its own line and both order lines, still pending
    // The note's own line is at index 0. The pending ones follow it and carry 0 in COLUMNA4.
    EXPECT_EQ(in[1].at(QStringLiteral("COLUMNA4")), QStringLiteral("0"));
    EXPECT_EQ(in[2].at(QStringLiteral("COLUMNA1")), QStringLiteral("TAL-220"));
    cfg(QStringLiteral("RETAIL"), QStringLiteral("NO"));
    // The same note with the switch off leaves only its own line, which also shows that the three
    // earlier rows were discarded.
    genera(tc, QStringLiteral("000100000071R"));
    EXPECT_EQ(deTipo(QStringLiteral("IN")).size(), 1u);
}

// The "SI" flags of the configuration and the types the sections test read in any case.
TEST_F(GeneradorTest, BanderasYTiposSinDistinguirMayusculas) {
    // Repeats the delivery note above with the flag and the type in lower case. The count must be
    // the same three, since a comparison that minded the case would find only one row.
    cfg(QStringLiteral("RETAIL"), QStringLiteral("si"));
    QString tc = QStringLiteral("rm");
    genera(tc, QStringLiteral("000100000071R"));
    EXPECT_EQ(deTipo(QStringLiteral("IN")).size(), 3u); // its own line and the order's pending ones
    // The order named in lower case is still the order.
    exec(QStringLiteral("UPDATE V_MV_CPTE SET TcOrigen = 'np' WHERE IdComprobante = '000100000071R'"));
    tc = QStringLiteral("RM");
    genera(tc, QStringLiteral("000100000071R"));
    EXPECT_EQ(deTipo(QStringLiteral("IN")).size(), 3u);

    const QString id = QStringLiteral("000100000053A");
    cpte(QStringLiteral("FC"), id);
    linea(QStringLiteral("FC"), id, QStringLiteral("Tornillo"), QStringLiteral("100"), QStringLiteral("100"),
          QStringLiteral("10.5"), QStringLiteral("200"), {}, {}, QStringLiteral(", EntregadoMOstrador"),
          QStringLiteral(", 3"));
    // Mixed case this time, and the delivered mark must still appear.
    cfg(QStringLiteral("entregado_mostrador"), QStringLiteral("Si"));
    genera(QStringLiteral("FC"), id);
    EXPECT_EQ(deTipo(QStringLiteral("IN")).at(0).at(QStringLiteral("COLUMNA2")),
              QStringLiteral("Tornillo *** ENTREGADO : 3 ***"));
}

TEST(CuentaSeriesLotes, SeparaYEmpareja) {
    // The split leaves an empty entry at the end: "A|B" gives A, B and an empty text. A bar at the
    // start or the end adds nothing, but an empty place in the middle is kept, as in "A||B",
    // because batches and counts are matched by position. An empty text or a lone bar gives a
    // single empty entry.
    const std::pair<const char*, QStringList> listas[] = {{"A|B", {"A", "B", ""}},
                                                          {"|A|B|", {"A", "B", ""}},
                                                          {"A||B", {"A", "", "B", ""}},
                                                          {"", {""}},
                                                          {"|", {""}}};
    for (const auto& [t, esperado] : listas) {
        QStringList l;
        ModGlobal::Cuenta_Series_Y_Lotes(QLatin1String(t), l);
        EXPECT_EQ(l, esperado) << t;
    }
    // Batches and counts are paired by position and a count of 0 drops the batch: A has 2, B 0 and
    // C 5, which leaves "A C " with a blank after each name.
    QString lotes = QStringLiteral("A|B|C|");
    EXPECT_EQ(ModGlobal::Cuenta_Series_Lotes(lotes, QStringLiteral("2|0|5|")), QStringLiteral("A C "));
    lotes = QStringLiteral("A|B|");
    // Without counts no batch is kept.
    EXPECT_EQ(ModGlobal::Cuenta_Series_Lotes(lotes, {}), QString());
    lotes = QStringLiteral("A|B|C|");
    // Only two counts for three batches: C has none and is left out.
    EXPECT_EQ(ModGlobal::Cuenta_Series_Lotes(lotes, QStringLiteral("1|1")), QStringLiteral("A B "));
}

TEST_F(GeneradorTest, LotesDespachosYResumen) {
    const QString fc = QStringLiteral("000100000061A"), nc = QStringLiteral("000100000062A");
    // Makes DA a known dispatch, whose two texts X and Y appear in the expected results. A, B and
    // C have no row added here.
    exec(QStringLiteral(
        "INSERT INTO stk_despachos (NroLote, ControladoPor, Descripcion) VALUES ('DA', 'X', 'Y')"));
    cpte(QStringLiteral("FC"), fc);
    linea(QStringLiteral("FC"), fc, QStringLiteral("L1"), QStringLiteral("1"), QStringLiteral("1"),
          QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("A|B|C|"), QStringLiteral("2|0|5|"));
    linea(QStringLiteral("FC"), fc, QStringLiteral("L2"), QStringLiteral("1"), QStringLiteral("1"),
          QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("DA"), QStringLiteral("3"));
    // The same dispatch without a count: COLUMNA8 then shows only "DA", while line L2, with a
    // count of 3, gets the dispatch's texts too.
    linea(QStringLiteral("FC"), fc, QStringLiteral("L3"), QStringLiteral("1"), QStringLiteral("1"),
          QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("DA"), {});
    linea(QStringLiteral("FC"), fc, QStringLiteral("L4"), QStringLiteral("1"), QStringLiteral("1"),
          QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("DA"), {});
    // A lone bar as the batch stays as it is in COLUMNA8, and the two series are joined without a
    // separator in COLUMNA9.
    linea(QStringLiteral("FC"), fc, QStringLiteral("L5"), QStringLiteral("1"), QStringLiteral("1"),
          QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("|"), QStringLiteral("S1|S2|"));
    genera(QStringLiteral("FC"), fc);
    const auto in = deTipo(QStringLiteral("IN"));
    ASSERT_EQ(in.size(), 5u);
    EXPECT_EQ(in[0].at(QStringLiteral("COLUMNA8")), QStringLiteral("A C"));
    EXPECT_EQ(in[1].at(QStringLiteral("COLUMNA8")), QStringLiteral("DA /X/Orig.Y"));
    EXPECT_EQ(in[2].at(QStringLiteral("COLUMNA8")), QStringLiteral("DA"));
    EXPECT_EQ(in[4].at(QStringLiteral("COLUMNA8")), QStringLiteral("|"));
    EXPECT_EQ(in[4].at(QStringLiteral("COLUMNA9")), QStringLiteral("S1S2"));
    const auto xx = deTipo(QStringLiteral("XX"));
    // Three lines name DA, yet the dispatch gets a single row.
    ASSERT_EQ(xx.size(), 1u);
    EXPECT_EQ(xx[0].at(QStringLiteral("SECCION")), QStringLiteral("DA - X Orig.Y"));
    ASSERT_EQ(deTipo(QStringLiteral("ZZ")).size(), 1u);
    // The summary joins the batches with blanks, without B, whose count is 0, and with DA only
    // once.
    EXPECT_EQ(deTipo(QStringLiteral("ZZ"))[0].at(QStringLiteral("SECCION")), QStringLiteral("A C DA"));

    cpte(QStringLiteral("NC"), nc);
    linea(QStringLiteral("NC"), nc, QStringLiteral("L1"), QStringLiteral("1"), QStringLiteral("1"),
          QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("A|B|C|"), QStringLiteral("2|0|5|"));
    genera(QStringLiteral("NC"), nc);
    // A credit note's summary is put together differently: the batches run together without blanks
    // and B is included in spite of its count of 0. The line itself still leaves B out.
    EXPECT_EQ(deTipo(QStringLiteral("ZZ")).at(0).at(QStringLiteral("SECCION")), QStringLiteral("ABC"));
    EXPECT_EQ(deTipo(QStringLiteral("IN")).at(0).at(QStringLiteral("COLUMNA8")), QStringLiteral("A C"));
}

// ---- QR and logos

QString decodifica(const QByteArray& png, const QString& carpeta) {
    // zbarimg reads from a file, so the picture is written to disk first. A second call overwrites
    // it.
    const QString ruta = carpeta + QStringLiteral("/qr.png");
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write(png);
    // Closed before the reader starts, so that no bytes are left in the buffer.
    f.close();
    QProcess p;
    // --raw drops the prefix with the code type and -q the statistics, so the output is just the
    // encoded text and a line end, which is trimmed.
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), ruta});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QJsonObject jsonDe(const QString& texto, const QString& base) {
    // Text that does not start with the base gives an empty object, and so does content that is
    // not JSON. The comparisons then fail on zeros and empty strings.
    if (!texto.startsWith(base)) return {};
    return QJsonDocument::fromJson(QByteArray::fromBase64(texto.mid(base.size()).toLatin1())).object();
}

TEST_F(GeneradorTest, QRDeLaFacturaDemoConCAEDeTipoEYLogos) {
    // Without the QR reader the test returns at once, and GoogleTest counts it as passed.
    if (testsupport::herramienta(QStringLiteral("zbarimg")).isEmpty()) return;
    const QString base = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=");
    // Written with dashes here, while the QR must carry the bare number 30700000007.
    cfg(QStringLiteral("CUIT"), QStringLiteral("30-70000000-7"));
    // Emptied so that the build has to supply the starting date itself; the value is read back
    // further down.
    cfg(QStringLiteral("cfgFechaInicioeFacARCA"), QString());
    genera(QStringLiteral("FC"), QStringLiteral("000300000101B"));
    db::Recordset rs = gDB().gCnn.Execute(QStringLiteral("SELECT * FROM AUX_MV_CPTEQR"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs[QStringLiteral("Usuario")].toString(), QStringLiteral("PC1|ANA"));
    const QJsonObject o = jsonDe(decodifica(rs[QStringLiteral("QR_AFIP")].toBytes(), dir.path()), base);
    EXPECT_EQ(o.value(QStringLiteral("ver")).toInt(), 1);
    // Read as a double because the number does not fit the 32-bit int of toInt. Doubles hold whole
    // numbers exactly up to 2^53, which also covers the 14 digits of codAut.
    EXPECT_EQ(o.value(QStringLiteral("cuit")).toDouble(), 30700000007.0);
    // The identifier 000300000101B supplies both numbers, without their leading zeros: 3 from
    // "0003" and 101 from "00000101".
    EXPECT_EQ(o.value(QStringLiteral("ptoVta")).toInt(), 3);
    EXPECT_EQ(o.value(QStringLiteral("tipoCmp")).toInt(), 6);
    EXPECT_EQ(o.value(QStringLiteral("nroCmp")).toInt(), 101);
    EXPECT_EQ(o.value(QStringLiteral("importe")).toDouble(), 30250.0);
    EXPECT_EQ(o.value(QStringLiteral("moneda")).toString(), QStringLiteral("PES"));
    EXPECT_EQ(o.value(QStringLiteral("ctz")).toDouble(), 1.0);
    EXPECT_EQ(o.value(QStringLiteral("tipoDocRec")).toInt(), 96);
    EXPECT_EQ(o.value(QStringLiteral("nroDocRec")).toDouble(), 20123456.0);
    // A voucher authorised by a CAE carries "E": the agency's published QR format keeps "A" for a
    // CAEA, and a reader checking the code against the wrong kind refuses the voucher.
    EXPECT_EQ(o.value(QStringLiteral("tipoCodAut")).toString(), QStringLiteral("E"));
    EXPECT_EQ(o.value(QStringLiteral("codAut")).toDouble(), 74123456789012.0);
    // Written as 01/12/2024 (the engine keeps dates in its own form).
    const QString inicio = ModGlobal::Cfg(QStringLiteral("cfgFechaInicioeFacARCA")).trimmed();
    EXPECT_TRUE(inicio == QStringLiteral("01/12/2024") || inicio.startsWith(QStringLiteral("2024-12-01")))
        << inicio.toStdString();
    // RutaImagenes is still empty from SetUp, so there is no company logo to place.
    EXPECT_EQ(rs[QStringLiteral("muestra_logo")].toString(), QStringLiteral("NO"));

    // The dollar invoice: "DOL" and the rate of the day's highest ID.
    genera(QStringLiteral("FC"), QStringLiteral("000300000102B"));
    // Filtered by identifier, so the result does not depend on whether the first invoice's row is
    // still in the table.
    rs = gDB().gCnn.Execute(
        QStringLiteral("SELECT * FROM AUX_MV_CPTEQR WHERE IdComprobante = '000300000102B'"));
    ASSERT_FALSE(rs.Eof());
    const QJsonObject d = jsonDe(decodifica(rs[QStringLiteral("QR_AFIP")].toBytes(), dir.path()), base);
    EXPECT_EQ(d.value(QStringLiteral("moneda")).toString(), QStringLiteral("DOL"));
    // 1010.5 and 1250.5 have exact binary forms, so comparing the doubles with EXPECT_EQ is
    // reliable.
    EXPECT_EQ(d.value(QStringLiteral("ctz")).toDouble(), 1010.5);
    EXPECT_EQ(d.value(QStringLiteral("importe")).toDouble(), 1250.5);
}

TEST_F(GeneradorTest, LogosPorFechaYPorPuesto) {
    QFile afip(programa() + QStringLiteral("/AFIP.PNG")), arca(programa() + QStringLiteral("/ARCA.PNG"));
    ASSERT_TRUE(afip.open(QIODevice::ReadOnly) && arca.open(QIODevice::ReadOnly));
    const QByteArray bytesAfip = afip.readAll(), bytesArca = arca.readAll();
    // One voucher on the day before the change and, below, one on the day itself: 2024-11-30 still
    // gets AFIP.PNG and 2024-12-01 already gets ARCA.PNG.
    cpte(QStringLiteral("FC"), QStringLiteral("000100000081A"), QStringLiteral("10"), QStringLiteral("   1"),
         QStringLiteral("2024-11-30"));
    cpte(QStringLiteral("FC"), QStringLiteral("000100000082A"), QStringLiteral("10"), QStringLiteral("   1"),
         QStringLiteral("2024-12-01"));
    cfg(QStringLiteral("PrintLogo_FC_NC_ND"), QStringLiteral("SI"));
    auto qr = [&](const QString& id) {
        return gDB().gCnn.Execute(QStringLiteral("SELECT * FROM AUX_MV_CPTEQR WHERE IdComprobante = ") +
                                  q(id));
    };
    genera(QStringLiteral("FC"), QStringLiteral("000100000081A"));
    EXPECT_EQ(qr(QStringLiteral("000100000081A"))[QStringLiteral("IMG_AFIP")].toBytes(), bytesAfip);
    // The logo switch is on, but with no picture folder set the answer is still NO.
    EXPECT_EQ(qr(QStringLiteral("000100000081A"))[QStringLiteral("muestra_logo")].toString(),
              QStringLiteral("NO"));
    genera(QStringLiteral("FC"), QStringLiteral("000100000082A"));
    EXPECT_EQ(qr(QStringLiteral("000100000082A"))[QStringLiteral("IMG_AFIP")].toBytes(), bytesArca);

    // With a readable logo the position is written and the picture stored.
    const QString imagenes = dir.filePath(QStringLiteral("img"));
    QDir().mkpath(imagenes);
    QFile logo(imagenes + QStringLiteral("/logo.jpg"));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    // Four bytes of text are enough, because the file is stored as it is and not decoded as a
    // picture.
    logo.write("logo");
    logo.close();
    cfg(QStringLiteral("RutaImagenes"), imagenes + u'/');
    genera(QStringLiteral("FC"), QStringLiteral("000100000082A"));
    // Now that the file can be read, CE takes the place of the earlier NO.
    EXPECT_EQ(qr(QStringLiteral("000100000082A"))[QStringLiteral("muestra_logo")].toString(),
              QStringLiteral("CE"));
    EXPECT_EQ(qr(QStringLiteral("000100000082A"))[QStringLiteral("LOGO_EMPRESA")].toBytes(),
              QByteArray("logo"));

    // Another workstation building the same voucher keeps its own row.
    ModGlobal::gPuestoTrabajo = QStringLiteral("PC2|LUIS");
    // Only the global was changed and the environment still names PC1, so the second row proves
    // that the owner is taken from gPuestoTrabajo.
    genera(QStringLiteral("FC"), QStringLiteral("000100000082A"));
    EXPECT_EQ(gDB()
                  .gCnn
                  .Execute(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTEQR WHERE IdComprobante = "
                                          "'000100000082A'"))
                  .Fields(0)
                  .Value()
                  .toInt(),
              2);
}

// The pictures go in through the file loaders: a missing agency picture leaves the field empty
// and its line in BXERR.LOG; the company logo arrives byte for byte past the first 1024-byte block.
TEST_F(GeneradorTest, ImagenesPorLosCargadoresDeArchivo) {
    cpte(QStringLiteral("FC"), QStringLiteral("000100000082A"), QStringLiteral("10"), QStringLiteral("   1"),
         QStringLiteral("2024-12-01"));
    cfg(QStringLiteral("PrintLogo_FC_NC_ND"), QStringLiteral("SI"));
    // An ASSERT, because with the picture still in place the check for an empty field would have
    // no meaning.
    ASSERT_TRUE(QFile::remove(programa() + QStringLiteral("/ARCA.PNG")));
    QByteArray bytesLogo;
    // 3000 bytes fill two blocks of 1024 and 952 bytes of a third. The pattern repeats after 251
    // bytes, which does not divide 1024, so a lost, repeated or swapped block changes the result.
    // It also contains zero bytes, which would cut the data short if it were handled as text.
    for (int i = 0; i < 3000; ++i)
        bytesLogo.append(char(i % 251));
    const QString imagenes = dir.filePath(QStringLiteral("img"));
    QDir().mkpath(imagenes);
    QFile logo(imagenes + QStringLiteral("/logo.jpg"));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write(bytesLogo);
    logo.close();
    cfg(QStringLiteral("RutaImagenes"), imagenes + u'/');

    genera(QStringLiteral("FC"), QStringLiteral("000100000082A"));
    db::Recordset rs = gDB().gCnn.Execute(
        QStringLiteral("SELECT * FROM AUX_MV_CPTEQR WHERE IdComprobante = '000100000082A'"));
    ASSERT_FALSE(rs.Eof());
    // The missing agency picture must not stop the others: the QR and the company logo are still
    // stored in the same row.
    EXPECT_FALSE(rs[QStringLiteral("QR_AFIP")].toBytes().isEmpty());
    EXPECT_TRUE(rs[QStringLiteral("IMG_AFIP")].toBytes().isEmpty());
    EXPECT_EQ(rs[QStringLiteral("LOGO_EMPRESA")].toBytes(), bytesLogo);

    // The log is the file named in gLogErr or, when that is blank, BXERR.LOG in the data folder.
    // The test must look for it by this same rule.
    const QString rutaLog = gDB().gLogErr.trimmed().isEmpty()
                                ? platform::paths::dataFile(QStringLiteral("BXERR.LOG"))
                                : gDB().gLogErr;
    QFile log(rutaLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << rutaLog.toStdString();
    const QByteArray lineas = log.readAll();
    // The log must name both the routine that failed and the file it could not load.
    EXPECT_TRUE(lineas.contains("GrabaArchivoEnCampoPorPartes")) << lineas.toStdString();
    EXPECT_TRUE(lineas.contains("ARCA.PNG")) << lineas.toStdString();
}

// ---- the demo's invoice and work order printed through the reprint dispatcher

class ReimpresionTest : public GeneradorTest {
protected:
    void SetUp() override {
        // Comes first because it opens the connection handed to the report engine below and sets
        // the program folder the forms are copied to.
        GeneradorTest::SetUp();
        // The shipped forms, where the program looks for them.
        QDir().mkpath(programa() + QStringLiteral("/reports"));
        for (const QFileInfo& r :
             QDir(QStringLiteral(PAGOS_SHIPPED_REPORTS)).entryInfoList({QStringLiteral("*.json")}))
            QFile::copy(r.filePath(), programa() + QStringLiteral("/reports/") + r.fileName());
        // Installs an empty channel for the test and keeps the former one for TearDown.
        canal = printing::EstableceCanalReportes({});
        auto& r = printing::engine::gReportes();
        // The engine reads through the same connection the generator writes with, so it finds the
        // rows just built.
        r.AsignarOrigenDatos(std::make_shared<printing::engine::ConnectionReportSource>(gDB().gCnn));
        // As the program wires it at start-up.
        generador = printing::EstableceGeneradorComprobantes(
            [](QString& tc, const printing::ArgumentosComprobantes& a) {
                QList<printing::FallaComprobantes> fallas;
                // Adapts the generator to the dispatcher: each failure text is wrapped with the
                // routine's name as its group. tc is passed on by reference, so a type rewritten
                // by the generator also reaches the dispatcher.
                for (const QString& f : ModGlobal::GeneraAuxiliarComprobantes(
                         tc, a.SucursalDesde, a.NumeroDesde, a.LetraDesde, a.IdComplementoDesde,
                         a.LineasSeccion, a.SucursalHasta, a.NumeroHasta, a.LetraHasta, a.IdComplementoHasta,
                         a.ListaId, a.ListaIdComprobante, a.IdTarea, a.ConservarFilas))
                    fallas.append({QStringLiteral("GeneraAuxiliarComprobantes"), f});
                return fallas;
            });
        // The real print routine, sent to a file instead of the preview window.
        printing::ServiciosReimpresion s;
        s.imprimir = [](const QString& tc, const QString& id, const QString& comp, const QString& reporte,
                        QStringList& orden, QString& seleccion, const QStringList& formulas, int16_t&,
                        bool dada, const QString& fecha, const QString& formulario, bool& esAsiento,
                        bool unaCopia) {
            // The destination chosen by the dispatcher is ignored, which is why that parameter has
            // no name, and the file destination is used in its place.
            int16_t destino = printing::engine::gReportes().DestinoArchivo();
            ModGlobal::ImprimirComprobante(tc, id, comp, reporte, orden, seleccion, formulas, destino, dada,
                                           fecha, formulario, esAsiento, unaCopia);
        };
        servicios = printing::EstableceServiciosReimpresion(s);
        // Set after the parent's SetUp, which had emptied it. The invoice test needs this folder
        // for the demo company's logo.
        cfg(QStringLiteral("RutaImagenes"), platform::paths::dataFile(QStringLiteral("imagenes")) + u'/');
    }
    void TearDown() override {
        printing::EstableceServiciosReimpresion(servicios);
        printing::EstableceGeneradorComprobantes(generador);
        auto& r = printing::engine::gReportes();
        // The source works on the fixture's connection, so it is released before the parent's
        // TearDown closes the database.
        r.AsignarOrigenDatos({});
        // The engine is global and would keep the path, so it is cleared before another test
        // prints.
        r.AsignarPropiedad(QStringLiteral("PrintFileName"), QString());
        printing::EstableceCanalReportes(canal);
        GeneradorTest::TearDown();
    }
    // Reprints the voucher to a PDF and returns its path.
    QString reimprime(const QString& tc, const QString& id, const QString& cuentaCpte = QStringLiteral("1.1.04.201"),
                      const QString& fechaAsiento = {}) {
        const QString archivo = dir.filePath(tc + QStringLiteral(".pdf"));
        // Has to be set before the dispatcher runs, because the print call takes no path and the
        // file destination gets it from this property.
        printing::engine::gReportes().AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
        // Local copies again, since the dispatcher may change the type it is given. The date is
        // empty unless a caller needs it for an accounting entry.
        QString t = tc, i = id, cuenta = cuentaCpte, fecha = fechaAsiento;
        ModImprimirGenerico::ImprimeComprobanteSegunTipo(t, i, cuenta, fecha);
        EXPECT_TRUE(QFile::exists(archivo)) << tc.toStdString();
        return archivo;
    }
    static QString texto(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        // Runs of blanks and line breaks become one blank, so an expected phrase matches even
        // where the layout spreads it out or wraps it.
        return QString::fromUtf8(p.readAllStandardOutput())
            .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    }
    static void contiene(const QString& texto, const QStringList& esperados) {
        // EXPECT and not ASSERT, so one run reports all the missing phrases, with the page text
        // beside them.
        for (const QString& e : esperados)
            EXPECT_TRUE(texto.contains(e)) << "lacks " << e.toStdString() << "\n" << texto.toStdString();
    }

    std::shared_ptr<printing::CanalReportes> canal;
    printing::GeneraAuxiliarComprobantesFn generador;
    printing::ServiciosReimpresion servicios;
};

// Pixels of a page near a colour.
int pixelesDe(const QImage& pagina, QRgb color) {
    int n = 0;
    for (int y = 0; y < pagina.height(); ++y)
        for (int x = 0; x < pagina.width(); ++x) {
            const QRgb p = pagina.pixel(x, y);
            // A channel may differ by up to 23 levels, since scaling and smoothing shift the
            // colours when the page is turned into a picture. An exact match would miss much of a
            // logo.
            if (std::abs(qRed(p) - qRed(color)) < 24 && std::abs(qGreen(p) - qGreen(color)) < 24 &&
                std::abs(qBlue(p) - qBlue(color)) < 24)
                ++n;
        }
    return n;
}

TEST_F(ReimpresionTest, FacturaDemoConTextosQRYLogos) {
    for (const char* h : {"pdftotext", "pdftoppm", "zbarimg"})
        if (testsupport::herramienta(QLatin1String(h)).isEmpty()) return;
    // Another workstation's rows of the same invoice must not reach this print.
    ModGlobal::gPuestoTrabajo = QStringLiteral("PC2|LUIS");
    // The global and the environment change together, so that this build belongs wholly to the
    // other workstation. Both are changed back before the reprint.
    entorno.set("COMPUTERNAME", QByteArray("PC2")).set("USERNAME", QByteArray("luis"));
    genera(QStringLiteral("FC"), QStringLiteral("000300000101B"));
    // Makes the other workstation's rows recognisable, with a marker text here and empty pictures
    // below. If the print mixed them in, the text would show or the pictures would be missing.
    exec(QStringLiteral("UPDATE AUX_MV_CPTE SET COLUMNA2 = 'Fila de otro puesto'"));
    exec(QStringLiteral("UPDATE AUX_MV_CPTEQR SET QR_AFIP = NULL, IMG_AFIP = NULL, LOGO_EMPRESA = NULL"));
    ModGlobal::gPuestoTrabajo = QStringLiteral("PC1|ANA");
    entorno.set("COMPUTERNAME", QByteArray("PC1")).set("USERNAME", QByteArray("ana"));

    const QString pdf = reimprime(QStringLiteral("FC"), QStringLiteral("000300000101B"));
    // When the environment variable names a folder, the PDF is also copied there for someone to
    // look at. The checks do not depend on it, and QFile::copy does not overwrite an existing
    // FC.pdf.
    const QString copia = qEnvironmentVariable("PAGOS_FORMULARIOS_PDF");
    if (!copia.isEmpty()) QFile::copy(pdf, copia + QStringLiteral("/FC.pdf"));
    const QString t = texto(pdf);
    contiene(t, {QStringLiteral("FACTURA"), QStringLiteral("Almacen Don Jose"),
                 QStringLiteral("Entrega en O'Higgins 1450"), QStringLiteral("Tornillo autoperforante 10x1"),
                 QStringLiteral("Taladro percutor 220V"), QStringLiteral("Flete a domicilio"),
                 QStringLiteral("treinta mil doscientos cincuenta Pesos con 00/100"),
                 QStringLiteral("Contado contra entrega; transferencia al CBU 0000003100012345678901")});
    EXPECT_FALSE(t.contains(QStringLiteral("Fila de otro puesto"))) << t.toStdString();

    // The page as a picture: the QR reads back, the agency's and the company's logos are there.
    QProcess p;
    // -singlefile converts one page and leaves the page number out of the name, so the result is
    // exactly fc.png.
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("fc"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString png = dir.filePath(QStringLiteral("fc.png"));
    QProcess z;
    z.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    z.waitForFinished(30000);
    const QString qr = QString::fromUtf8(z.readAllStandardOutput()).trimmed();
    // The same content as in the generator's QR test, but read from the finished page, so it also
    // proves that the code survives scaling and printing.
    const QJsonObject o = jsonDe(qr, QStringLiteral("https://www.afip.gob.ar/fe/qr/?p="));
    EXPECT_EQ(o.value(QStringLiteral("nroCmp")).toInt(), 101) << qr.toStdString();
    EXPECT_EQ(o.value(QStringLiteral("codAut")).toDouble(), 74123456789012.0);
    const QImage pagina(png);
    ASSERT_FALSE(pagina.isNull());
    const QImage arca(programa() + QStringLiteral("/ARCA.PNG"));
    // The colour to look for is taken from the logo itself: its first pixel or, when that is
    // white, the left edge at half height. White would match the paper and prove nothing.
    EXPECT_GT(pixelesDe(pagina, arca.pixel(0, 0) == qRgb(255, 255, 255) ? arca.pixel(0, arca.height() / 2)
                                                                        : arca.pixel(0, 0)),
              500);
    EXPECT_GT(pixelesDe(pagina, qRgb(0x1f, 0x4e, 0x79)), 500); // the demo company's logo
}

// Typed in lower case, the type prints as stored; the batch column holds the whole dispatch number.
TEST_F(ReimpresionTest, TipoEnMinusculasYDespachoCompleto) {
    const QString t = texto(reimprime(QStringLiteral("fc"), QStringLiteral("000300000101B")));
    contiene(t, {QStringLiteral("FC 000300000101B"), QStringLiteral("D24001IC04000123X")});
    // Looks for the lower-case type followed by a blank, as it would stand before the identifier
    // on the page.
    EXPECT_FALSE(t.contains(QStringLiteral("fc "))) << t.toStdString();
}

// Every kind of voucher the demo holds reprints with a form of its own, without a message.
TEST_F(ReimpresionTest, CadaTipoDelDemoTieneSuFormulario) {
    if (testsupport::herramienta(QStringLiteral("pdftotext")).isEmpty()) return;
    struct Cpte {
        QString tc, id, cuenta, fecha;
    };
    std::vector<Cpte> cptes;
    // The subquery takes the voucher with the lowest ID of each type among those with complement
    // 0, so a type is printed once.
    db::Recordset rs = gDB().gCnn.Execute(QStringLiteral(
        "SELECT TC, IdComprobante, Cuenta, Fecha FROM V_MV_CPTE v WHERE IdComplemento = 0 AND ID = (SELECT "
        "MIN(w.ID) FROM V_MV_CPTE w WHERE w.TC = v.TC AND w.IdComplemento = 0) ORDER BY TC"));
    // The vouchers are copied out before the reprints start, so the loop does not read a recordset
    // while builds write through the same connection.
    for (; !rs.Eof(); rs.MoveNext())
        cptes.push_back({rs[QStringLiteral("TC")].toString().trimmed(), rs[QStringLiteral("IdComprobante")].toString(),
                         rs[QStringLiteral("Cuenta")].toString(),
                         rs[QStringLiteral("Fecha")].Value().toDate().toString(QStringLiteral("yyyy-MM-dd"))});
    // Without this check an empty table would let the test pass without printing anything.
    ASSERT_FALSE(cptes.empty());
    for (const Cpte& c : cptes) {
        // Shown through the accounting entry and the restaurant's consumption form, which the
        // program folder of this test does not hold.
        if (c.tc == QLatin1String("NCPE") || c.tc == QLatin1String("PE")) continue;
        // Cleared for each voucher, so that a message is reported under the type that caused it.
        dialogos->clear();
        const QString t = texto(reimprime(c.tc, c.id, c.cuenta, c.fecha));
        EXPECT_FALSE(t.trimmed().isEmpty()) << c.tc.toStdString();
        // A dialog counts as a failure, but the loop goes on, so one run shows all the types that
        // have a problem.
        for (const auto& d : dialogos->calls())
            ADD_FAILURE() << c.tc.toStdString() << ": " << d.text.toStdString();
    }
}

TEST_F(ReimpresionTest, OrdenDeTrabajoDemoConTareasYTextoRtf) {
    if (testsupport::herramienta(QStringLiteral("pdftotext")).isEmpty()) return;
    // The demo order has "Revision" without an accent in one text and "Revisión" in another. The
    // accented one shows that the RTF escapes were turned into letters on the way to the page.
    const QString t = texto(reimprime(QStringLiteral("OT"), QStringLiteral("000100000050X")));
    contiene(t, {QStringLiteral("ORDEN DE TRABAJO"), QStringLiteral("Detalles de Tareas a Realizar"),
                 QStringLiteral("Revision del tablero"), QStringLiteral("02:15"),
                 QStringLiteral("Revisión completa del tablero eléctrico"), QStringLiteral("Cableado de la"),
                 QStringLiteral("cuarenta y ocho mil Pesos con 00/100")});
}

// ---- failures

TEST_F(GeneradorTest, UnaVistaQueFaltaNoDetieneLosOtrosGrupos) {
    const QString id = QStringLiteral("000100000091A");
    cpte(QStringLiteral("FC"), id);
    linea(QStringLiteral("FC"), id, QStringLiteral("Tornillo"), QStringLiteral("1"), QStringLiteral("1"),
          QStringLiteral("0"), QStringLiteral("1"));
    // Makes the steps that read observations fail. The database is a temporary copy, so the table
    // need not be put back.
    exec(QStringLiteral("DROP TABLE V_MV_CPTE_Observ"));
    // Removes lines written earlier, so what is read below comes from this build.
    QFile::remove(ModGlobal::ArchivoLogErrores());
    const QStringList f = genera(QStringLiteral("FC"), id);
    ASSERT_FALSE(f.isEmpty());
    // A failure text starts with the name of the group that failed, and the heading is the first
    // group to need the dropped table.
    EXPECT_TRUE(f[0].startsWith(QStringLiteral("Encabezado"))) << f[0].toStdString();
    EXPECT_EQ(deTipo(QStringLiteral("IN")).size(), 1u);
    // The amount in words is still written although the heading step failed: 100 gives "cien".
    EXPECT_EQ(filas().at(0).at(QStringLiteral("IMPORTEENLETRAS")), QStringLiteral(" cien Pesos con 00/100"));
    QFile log(ModGlobal::ArchivoLogErrores());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Latin-1 turns any byte into a character, so reading cannot fail on accented letters, and the
    // words searched for are plain ASCII.
    const QString texto = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("GeneraAuxiliarComprobantes"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Encabezado"))) << texto.toStdString();
}

// The rows of a build are committed together; a caller's own transaction is left to the caller.
TEST_F(GeneradorTest, TransaccionPropiaOLaDelLlamador) {
    const QString id = QStringLiteral("000100000095A");
    cpte(QStringLiteral("FC"), id);
    linea(QStringLiteral("FC"), id, QStringLiteral("Tornillo"), QStringLiteral("1"), QStringLiteral("1"),
          QStringLiteral("0"), QStringLiteral("1"));
    db::Connection& c = gDB().gCnn;
    EXPECT_TRUE(genera(QStringLiteral("FC"), id).isEmpty());
    // Depth 0 means that the build closed the transaction it opened.
    EXPECT_EQ(c.transactionDepth(), 0);
    // A second connection sees only committed rows. The one that built them would also see its own
    // pending ones, so it could not prove the commit.
    db::Connection otra;
    otra.Open(db::sqliteConnectionText(gDB().gDBName));
    EXPECT_EQ(otra.Execute(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE TIPO = 'IN'"))
                  .Fields(0)
                  .Value()
                  .toInt(),
              1);
    // Closed before the next writes, so that it cannot hold a lock on the SQLite file.
    otra.Close();

    // Emptied outside the transaction, so the rollback returns to an empty table and a row left
    // over could only come from the build.
    exec(QStringLiteral("DELETE FROM AUX_MV_CPTE"));
    c.BeginTrans();
    genera(QStringLiteral("FC"), id);
    // Still 1: the build neither committed the caller's transaction nor left one of its own open.
    EXPECT_EQ(c.transactionDepth(), 1);
    // The rows must disappear with the caller's rollback. Had the build committed on its own, they
    // would remain.
    c.RollbackTrans();
    EXPECT_TRUE(filas().empty());
}

} // namespace

namespace {

// The report engine shows an RTF column as its plain text.
TEST(FormatoRtf, TextoPlanoDeUnRtf) {
    // The cases cover one rule after another. The font table is not text, and \par is a line
    // break. A raw line break in the source is dropped and its following blank kept, even when the
    // closing brace is absent. A group starting with \* is skipped. After \b0 the first blank only
    // ends the control word and the second is text. Escaped braces print as braces, and text
    // without an RTF opening is returned as it is.
    const std::pair<const char*, const char*> casos[] = {
        {"{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}\\f0 Revisi\\'f3n completa\\par Cambio}",
         "Revisión completa\nCambio"},
        {"{\\rtf1\\ansi Uno\r\n Local de O'Brien", "Uno Local de O'Brien"},
        {"{\\rtf1{\\*\\generator x;}\\b Negrita\\b0  y \\{llaves\\}}", "Negrita y {llaves}"},
        {"texto plano", "texto plano"}};
    for (const auto& [rtf, plano] : casos)
        EXPECT_EQ(printing::engine::formatReportValue(QString::fromUtf8(rtf), QStringLiteral("rtf")),
                  QString::fromUtf8(plano))
            << rtf;
}

} // namespace
