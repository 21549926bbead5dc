/*
 * Exercises the report engine from formula text and JSON definitions to finished pages. Most tests
 * fill a temporary SQLite database, set a destination and properties on an ExtReportes object, and
 * then call Imprimir, which acts on what was set before. Results are judged as text read back from
 * the PDF, as HTML, as pixels or as the messages recorded by scripted dialogs. The preview,
 * printer and dialog hooks are static and outlive a test, so a test that sets them restores or
 * clears them before it ends.
 */
#include "printing/engine/ext_reportes.h"
#include "printing/engine/formula_text.h"
#include "printing/engine/report_locator.h"
#include "printing/engine/selection_formula.h"
#include "printing/engine/ui/report_preview.h"
#include "scripted_dialogs.h"
#include "sqlite_report_source.h"

#include "platform/errors.h"
#include "platform/safe_files.h"
#include "platform/ui/widget_dialogs.h"

#include <QApplication>
#include <QDate>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <sys/stat.h>

using namespace printing::engine;

namespace {

// Folder of the test definitions, given by the build as a string literal. VOUCHERS.json, which the
// fixture's tests print, lies there.
const QString kFixtures = QStringLiteral(PAGOS_REPORT_FIXTURES);

// Reads a PDF back through the external pdftotext program, waiting at most 20 seconds. The layout
// option keeps columns side by side on their line, and pages are parted by form feeds. If the
// program can't start, the result is empty, so a check that some text is absent means something
// only beside one that other text is present.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Gives each test a fresh folder, database and report object. The members are destroyed in reverse
// order, so the report object and the database go before the folder that holds the database file.
class ReportEngine : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::shared_ptr<testsupport::SqliteReportSource> db;
    ExtReportes reportes;

    void SetUp() override {
        db = std::make_shared<testsupport::SqliteReportSource>(tmp.filePath(QStringLiteral("t.db")));
        // The work table AUX_MV_CPTE has its own ID, which the selection tests use to tell which
        // rows came back. Dates are kept as ISO text, so comparing them as text also orders them
        // by day.
        db->exec(QStringLiteral(
            "CREATE TABLE AUX_MV_CPTE (ID INTEGER PRIMARY KEY, TC TEXT, IDCOMPROBANTE TEXT, IDCOMPLEMENTO "
            "INTEGER,"
            " USUARIO TEXT, COPIA INTEGER, DESCRIPCION TEXT, IMPORTE NUMERIC, FECHA TEXT, IDARTICULO TEXT);"
            "CREATE TABLE V_MV_CPTE (TC TEXT, IDCOMPROBANTE TEXT, IDCOMPLEMENTO INTEGER, CUENTA TEXT, FECHA "
            "TEXT);"
            "CREATE TABLE C_MV_CPTE (ID INTEGER, TC TEXT, IDCOMPROBANTE TEXT, CUENTA TEXT);"
            "CREATE TABLE MV_ASIENTOS (ID INTEGER, PERIODO TEXT, TC TEXT, SUCURSAL TEXT, NUMERO TEXT, LETRA "
            "TEXT,"
            " MES_OPERATIVO INTEGER, [NUMERO ASIENTO] INTEGER);"
            "CREATE TABLE NOTAS (IDARTICULO TEXT, TEXTO TEXT);"));
        int id = 0;
        // Inserts one work-table row and numbers it by call order, so the rows below get IDs 1 to
        // 6. The expected lists of the selection tests name those IDs: add new rows after the last
        // one, or the lists shift.
        const auto aux = [&](const char* tc, const char* idc, const char* user, int copia, const char* desc,
                             double importe, const char* fecha, const char* art) {
            db->run(QStringLiteral("INSERT INTO AUX_MV_CPTE VALUES (?,?,?,0,?,?,?,?,?,?)"),
                    {++id, QString::fromUtf8(tc), QString::fromUtf8(idc), QString::fromUtf8(user), copia,
                     QString::fromUtf8(desc), importe, QString::fromUtf8(fecha), QString::fromUtf8(art)});
        };
        // Two lines of one voucher, each in copies 1 and 2. A copy adds up to 1500.5 + 250 =
        // 1750.5, the group total the PDF test looks for. The type is padded to four characters,
        // and SQLite's default comparison counts those blanks, so formulas must write 'PG  ' as
        // well.
        aux("PG  ", "0001000000017", "PC1|ANA", 1, "Factura A 0001-00000123", 1500.5, "2024-03-01", "A1");
        aux("PG  ", "0001000000017", "PC1|ANA", 1, "Factura A 0001-00000124", 250, "2024-03-05", "A2");
        aux("PG  ", "0001000000017", "PC1|ANA", 2, "Factura A 0001-00000123", 1500.5, "2024-03-01", "A1");
        aux("PG  ", "0001000000017", "PC1|ANA", 2, "Factura A 0001-00000124", 250, "2024-03-05", "A2");
        // Rows 5 and 6 differ in user, voucher and type, so a filter that is too wide shows up at
        // once.
        aux("PG  ", "0001000000018", "PC2|LUIS", 1, "Otro puesto", 99, "2024-04-01", "A3");
        aux("OPG ", "0001000000019", "PC1|ANA", 1, "Orden OPG", 10, "2024-05-01", "A4");
        // The view has no row for voucher 0001000000018, so work row 5 joins to nulls: a condition
        // on the view's type finds rows 1 to 4, one on the work table's type finds row 5 too. The
        // two entries numbered 55 and 56 differ in nothing but that number and their ID.
        db->exec(QStringLiteral(
            "INSERT INTO V_MV_CPTE VALUES ('PG  ','0001000000017',0,'P001','2024-03-10'),"
            " ('OPG ','0001000000019',0,'P002','2024-05-01'), ('FC  ','0001000000020',0,'P001','2024-06-01');"
            "INSERT INTO C_MV_CPTE VALUES (1,'FCC','0002000000001','P001'), (2,'OC','0002000000002','P002');"
            "INSERT INTO MV_ASIENTOS VALUES (1,'2024','PG','0001','00000017','X',3,55),"
            " (2,'2024','PG','0001','00000017','X',3,56), (3,'0','OPG','0001','00000019','X',5,60);"
            "INSERT INTO NOTAS VALUES ('A1','Nota del articulo uno');"));
        reportes.AsignarOrigenDatos(db);
        reportes.CarpetaSistema(kFixtures);
    }

    // Prints the voucher report to out.pdf and returns the path. The file name is the same on
    // every call, so a test that exports twice must read the first result before the second call.
    // The destination and the file properties are set on the shared report object, and later
    // prints in the test have to set their own destination.
    QString exportPdf(const QString& selection, const QStringList& subreports = {}) {
        const QString out = tmp.filePath(QStringLiteral("out.pdf"));
        reportes.AsignarDestino(reportes.DestinoArchivo());
        reportes.AsignarPropiedad(QStringLiteral("PrintFileName"), out);
        // The type code is passed as text here and as a number in other tests; both forms must be
        // understood.
        reportes.AsignarPropiedad(QStringLiteral("PrintFileType"), QStringLiteral("31"));
        // The folder of this path does not exist here, so the definition has to be found by its
        // base name in the system folder. The single empty sort field must be ignored. value()
        // gives an empty string when the list is shorter, which means that no sub-report is asked
        // for.
        reportes.Imprimir(QStringLiteral("C:\\Sistemas\\Vouchers.rpt"), {QString()}, selection,
                          QStringLiteral("DSN=x"), {}, {}, {}, QStringLiteral("Encabezado = 'ORIGINAL'"), {},
                          subreports.value(0), QString(), subreports.value(1));
        return out;
    }
};

TEST(ReportFormulaText, NamesAndValuesAsCallersWriteThem) {
    // The text is split at the first equals sign and one pair of outer quotes is taken off. What
    // lies between stays as it is, so an undoubled apostrophe and a second " = " are part of the
    // value.
    const struct {
        const char* text;
        const char* name;
        const char* value;
    } cases[] = {
        {"NombreEmpresa = 'O'Hara SA'", "NombreEmpresa", "O'Hara SA"},
        {" Localidad= 'Rosario'", "Localidad", "Rosario"},
        {"Telefono= 'Telefono:4400'", "Telefono", "Telefono:4400"},
        {"CodigoPostal='ORIGINAL' ", "CodigoPostal", "ORIGINAL"},
        {"PieDePagina = 'Su pago: EFECTIVO 100 = ok'", "PieDePagina", "Su pago: EFECTIVO 100 = ok"},
        {"ENQUEMONEDA = '1'", "ENQUEMONEDA", "1"},
        {"Vacio = ''", "Vacio", ""},
    };
    for (const auto& c : cases) {
        const auto f = parseFormulaText(QString::fromUtf8(c.text));
        ASSERT_TRUE(f.has_value()) << c.text;
        EXPECT_EQ(f->name, QString::fromUtf8(c.name));
        EXPECT_EQ(f->value, QString::fromUtf8(c.value));
    }
    EXPECT_FALSE(parseFormulaText(QString()).has_value());
    FormulaValues values;
    // Names are stored in upper case, so the first two texts are one formula and the later one
    // wins. The third text is empty and adds nothing, which leaves a single entry.
    addFormulaTexts(values,
                    {QStringLiteral("nombreempresa = 'A'"), QStringLiteral("NOMBREEMPRESA = 'B'"), {}});
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(values[QStringLiteral("NOMBREEMPRESA")], QStringLiteral("B"));
}

// Translates formulas to SQL conditions, runs them and compares the IDs found. Comparing rows
// rather than SQL text leaves the translator free to write the condition as it likes.
TEST_F(ReportEngine, SelectionFormulasOfTheCallersReturnTheRightRows) {
    // Each pair maps the table name used in formulas to its alias in the query. Formula names may
    // come in any case, but the condition must use the alias, since the query knows the tables by
    // it.
    const std::vector<TableRef> joined{{QStringLiteral("V_MV_CPTE"), QStringLiteral("v")},
                                       {QStringLiteral("AUX_MV_CPTE"), QStringLiteral("a")}};
    const QString joinedSql = QStringLiteral("SELECT a.ID FROM AUX_MV_CPTE a LEFT JOIN V_MV_CPTE v ON v.TC = "
                                             "a.TC AND v.IDCOMPROBANTE = a.IDCOMPROBANTE");
    const std::vector<TableRef> asientos{{QStringLiteral("MV_ASIENTOS"), QStringLiteral("m")}};
    const std::vector<TableRef> compras{{QStringLiteral("C_MV_CPTE"), QStringLiteral("c")}};
    // Each row names the query to run and the IDs expected in ascending order. The date between
    // number signs is read day first: #01/04/2024# is 1 April, so rows 1 to 4 lie before it and
    // row 5, dated that very day, does not. Read as 4 January it would match nothing.
    const struct {
        const char* formula;
        int family; // 0 joined, 1 asientos, 2 compras
        QList<qlonglong> ids;
    } cases[] = {
        // payment order on the print work table
        {"{AUX_MV_CPTE.TC} = 'PG  ' AND {AUX_MV_CPTE.USUARIO} = 'PC1|ANA' AND  {AUX_MV_CPTE.IDCOMPROBANTE} = "
         "'0001000000017' AND {AUX_MV_CPTE.IDCOMPLEMENTO} = 0",
         0,
         {1, 2, 3, 4}},
        // OPG: view and work table, any case in the names
        {"{V_MV_CPTE.TC} = 'OPG ' AND  {v_mv_cpte.IDCOMPROBANTE} = '0001000000019' and {Aux_MV_CPte.USUARIO} "
         "= "
         "'PC1|ANA'",
         0,
         {6}},
        // with a leading blank, as the first clause is joined
        {" {V_MV_CPTE.TC} = 'PG  '", 0, {1, 2, 3, 4}},
        {"({v_mv_cpte.tc} = 'PG  ') and ({V_MV_CPTE.IDCOMPROBANTE} = '0001000000017' )", 0, {1, 2, 3, 4}},
        // selective printing by article
        {"{AUX_MV_CPTE.TC} = 'PG  ' and ( {AUX_MV_CPTE.IDARTICULO}='A1'  or  {AUX_MV_CPTE.IDARTICULO}='A3' "
         ") ",
         0,
         {1, 3, 5}},
        {"{AUX_MV_CPTE.COPIA} <> 1", 0, {3, 4}},
        {"{AUX_MV_CPTE.IMPORTE} >= 250 and {AUX_MV_CPTE.IMPORTE} < 1500", 0, {2, 4}},
        {"{AUX_MV_CPTE.IMPORTE} > 1000 or {AUX_MV_CPTE.IMPORTE} <= 10", 0, {1, 3, 6}},
        {"{AUX_MV_CPTE.IDARTICULO} in ['A2', 'A4']", 0, {2, 4, 6}},
        {"not ({AUX_MV_CPTE.COPIA} = 1)", 0, {3, 4}},
        {"{AUX_MV_CPTE.FECHA} >= Date(2024,4,1)", 0, {5, 6}},
        {"{AUX_MV_CPTE.FECHA} = #2024-03-05#", 0, {2, 4}},
        {"{AUX_MV_CPTE.FECHA} < #01/04/2024#", 0, {1, 2, 3, 4}},
        // a quoted value is data, never SQL
        {"{AUX_MV_CPTE.USUARIO} = 'x'' OR ''1''=''1'", 0, {}},
        // accounting entries, with a field name holding a blank
        {"{MV_ASIENTOS.PERIODO} = '2024' AND {MV_ASIENTOS.TC} = 'PG' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND "
         "{MV_ASIENTOS.NUMERO} = '00000017' AND {MV_ASIENTOS.LETRA} = 'X' AND {MV_ASIENTOS.MES_OPERATIVO} = "
         "3 AND "
         "{MV_ASIENTOS.NUMERO ASIENTO} = 56",
         1,
         {2}},
        {"{MV_ASIENTOS.TC} = 'OPG' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND {MV_ASIENTOS.NUMERO} = '00000019' "
         "AND "
         "{MV_ASIENTOS.LETRA} = 'X'",
         1,
         {3}},
        // purchase vouchers and the reprint of an account
        {"{C_MV_CPTE.IDCOMPROBANTE} = '0002000000002' AND {C_MV_CPTE.TC} = 'OC'", 2, {2}},
        {"{C_MV_CPTE.CUENTA}= 'P001'", 2, {1}},
        {"", 2, {1, 2}},
    };
    for (const auto& c : cases) {
        const auto& tables = c.family == 0 ? joined : c.family == 1 ? asientos : compras;
        QString sql = c.family == 0   ? joinedSql
                      : c.family == 1 ? QStringLiteral("SELECT m.ID FROM MV_ASIENTOS m")
                                      : QStringLiteral("SELECT c.ID FROM C_MV_CPTE c");
        const SqlCondition cond = translateSelection(QString::fromUtf8(c.formula), tables);
        EXPECT_FALSE(cond.sql.contains(u'\'')) << c.formula; // values are bound, not pasted
        // An empty formula gives an empty condition, and then no WHERE may be added. That is how
        // the last case returns both purchase vouchers.
        if (!cond.sql.isEmpty()) sql += QStringLiteral(" WHERE ") + cond.sql;
        // The parameters go along with the SQL in the order in which the translator put its marks.
        // Sorting by ID makes the result comparable as a list.
        const ReportRows rows = db->select(sql + QStringLiteral(" ORDER BY 1"), cond.params);
        QList<qlonglong> ids;
        for (const auto& r : rows.rows)
            ids << r[0].toLongLong();
        EXPECT_EQ(ids, c.ids) << c.formula << " -> " << sql.toStdString();
    }
}

TEST(ReportSelection, GarbledFormulasAreErrors) {
    const std::vector<TableRef> tables{{QStringLiteral("V_MV_CPTE"), QStringLiteral("v")}};
    // Among these are an open quote, a missing operator, an open bracket, a dangling "and", a
    // table not in the list, a month 13 and a list without its comma. Each has to be an error: if
    // the translator just dropped the part it can't read, the report would print rows nobody asked
    // for.
    for (const char* f :
         {"{V_MV_CPTE.TC} = 'PG", "{V_MV_CPTE.TC} 'PG'", "({V_MV_CPTE.TC} = 'PG'",
          "{V_MV_CPTE.TC} = 'PG' and", "{OTRA.TC} = 'PG'", "{V_MV_CPTE.TC]; DROP TABLE X; --} = 1",
          "{V_MV_CPTE.MES} =  AND {V_MV_CPTE.TC} = 'PG'", "{V_MV_CPTE.TC} = 'PG' ; delete",
          "{V_MV_CPTE.FECHA} = Date(2024,13,1)", "{V_MV_CPTE.TC} in ['A' 'B']"}) {
        EXPECT_THROW(translateSelection(QString::fromUtf8(f), tables), platform::VbError) << f;
    }
}

TEST_F(ReportEngine, PdfShowsFieldsGroupsPageNumbersAndCopiesOnTheirOwnPages) {
    // The value holds an apostrophe and the list an empty text, so both must survive the way from
    // the assignment to the printed page.
    reportes.AsignarFormulas({QStringLiteral("NombreEmpresa = 'O'Hara SA'"), QString()});
    const QString pdf = exportPdf(QStringLiteral("{AUX_MV_CPTE.IDCOMPROBANTE} = '0001000000017'"));
    // The form feed also follows the last page, so without skipping empty parts there would be one
    // page too many.
    const QStringList pages = pdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << pdfText(pdf).toStdString();
    for (int i = 0; i < 2; ++i) {
        const QString& page = pages[i];
        EXPECT_TRUE(page.contains(QStringLiteral("O'Hara SA"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("ORIGINAL")));
        // Page i must show copy i + 1 and not the other one, which is 2 - i: on the first page
        // copy 1 is expected and copy 2 refused, on the second the reverse.
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Copia\\s+%1\\s").arg(i + 1))));
        EXPECT_FALSE(page.contains(QRegularExpression(QStringLiteral("Copia\\s+%1\\s").arg(2 - i))));
        EXPECT_TRUE(page.contains(QStringLiteral("Factura A 0001-00000123")));
        EXPECT_TRUE(page.contains(QStringLiteral("1.500,50")));
        EXPECT_TRUE(page.contains(QStringLiteral("05/03/2024")));
        EXPECT_TRUE(page.contains(QStringLiteral("1.750,50"))); // group total
        // Each copy counts its own pages. Two sheets come out, yet both say 1 of 1.
        EXPECT_TRUE(page.contains(QStringLiteral("Pagina 1 de 1")));
        EXPECT_FALSE(page.contains(QStringLiteral("Otro puesto")));
        EXPECT_FALSE(page.contains(QStringLiteral("Nota del articulo"))); // sub-report not asked for
    }
}

TEST_F(ReportEngine, NamedSubreportAndPageOverflow) {
    // Sixty lines of a single copy are more than a page holds. ID is left out of the columns
    // because SQLite numbers an integer primary key itself.
    for (int i = 0; i < 60; ++i)
        db->run(
            QStringLiteral("INSERT INTO AUX_MV_CPTE (TC, IDCOMPROBANTE, COPIA, DESCRIPCION, IMPORTE, FECHA) "
                           "VALUES ('XX', 'LARGO', 1, ?, 1, '2024-01-01')"),
            {QStringLiteral("Linea %1").arg(i)});
    QString text = pdfText(exportPdf(QStringLiteral("{AUX_MV_CPTE.IDCOMPROBANTE} = 'LARGO'")));
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    // The total is printed on the first page too, so the page count of the copy has to be known
    // before its first page is painted.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Pagina 1 de 2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Pagina 2 de 2")));
    // The numbering runs from 0 to 59, so this is the last line: nothing was lost at the page
    // break.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Linea 59")));

    // Article A1 stands in work rows 1 and 3, one for each copy, so the named sub-report prints
    // its note twice.
    text = pdfText(exportPdf(QStringLiteral("{AUX_MV_CPTE.IDARTICULO} = 'A1'"), {QStringLiteral("NOTAS")}));
    EXPECT_EQ(text.count(QStringLiteral("Nota del articulo uno")), 2);
}

TEST_F(ReportEngine, ExportAsReportFileThenConvertToPdf) {
    // The sending form exports with code 7 to a ".RPT" name and then converts it with code 31.
    const QString rpt = tmp.filePath(QStringLiteral("C00012_OPG1.RPT"));
    reportes.AsignarDestino(reportes.DestinoArchivo());
    reportes.AsignarPropiedad(QStringLiteral("PrintFileName"), rpt);
    reportes.AsignarPropiedad(QStringLiteral("PrintFileType"), 7);
    reportes.Imprimir(QStringLiteral("Vouchers"), {}, QStringLiteral("{AUX_MV_CPTE.TC} = 'OPG '"));
    const QString pdf = tmp.filePath(QStringLiteral("C00012_OPG1.pdf"));
    // The conversion is a static call that gets two paths and a type code, with no selection,
    // formulas or data source. The text of the original print must still be in the PDF.
    ExtReportes::ConvertirArchivo(rpt, pdf, 31);
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Orden OPG")));
    // A source file that does not exist is an error, even though the target is there from the call
    // before.
    EXPECT_THROW(ExtReportes::ConvertirArchivo(tmp.filePath(QStringLiteral("falta.RPT")), pdf, 31),
                 platform::VbError);
}

TEST_F(ReportEngine, GarbledSelectionWritesNothing) {
    const QString out = tmp.filePath(QStringLiteral("out.pdf"));
    // The selection has to be translated before the output file is opened. In the other order a
    // failed print would leave an empty or partial PDF behind.
    EXPECT_THROW(exportPdf(QStringLiteral("{AUX_MV_CPTE.TC} = 'PG' and or")), platform::VbError);
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(ReportEngine, ReportNamesResolveToDefinitions) {
    EXPECT_EQ(QFileInfo(reportes.UbicarReporte(QStringLiteral("VOUCHERS"))).fileName(),
              QStringLiteral("VOUCHERS.json"));
    // The folder in the path need not exist and the extension need not be right: what counts is
    // the base name, in any case, looked up in the system folder.
    EXPECT_FALSE(reportes.UbicarReporte(QStringLiteral("/tmp/KVR_RPT_CACHE/vouchers.RPT")).isEmpty());
    // A definition beside the .rpt path wins over the program folder's.
    QFile::copy(kFixtures + QStringLiteral("/VOUCHERS.json"), tmp.filePath(QStringLiteral("Vouchers.JSON")));
    // The answer carries the file's name as it stands on disk, Vouchers.JSON, and not as it was
    // asked for. On a file system that minds case the asked spelling could not be opened.
    EXPECT_EQ(reportes.UbicarReporte(tmp.filePath(QStringLiteral("vouchers.rpt"))),
              tmp.filePath(QStringLiteral("Vouchers.JSON")));
    EXPECT_TRUE(reportes.UbicarReporte(QStringLiteral("NoExiste.rpt")).isEmpty());
    reportes.AsignarDestino(reportes.DestinoSinPantalla());
    // The error is caught by hand because its text is checked too: it must name the report just as
    // the caller wrote it. FAIL is reached if printing throws nothing.
    try {
        reportes.Imprimir(QStringLiteral("NoExiste.rpt"), {}, {});
        FAIL();
    } catch (const platform::VbError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("No se encuentra el reporte NoExiste.rpt"));
    }
}

TEST_F(ReportEngine, HtmlExportForItsTypeCode) {
    const QString out = tmp.filePath(QStringLiteral("out.html"));
    reportes.AsignarDestino(reportes.DestinoArchivo());
    reportes.AsignarPropiedad(QStringLiteral("PrintFileName"), out);
    reportes.AsignarPropiedad(QStringLiteral("PrintFileType"), 22);
    // The minus sign in front of the sort field asks for descending order. The company name goes
    // in as a formula with an ampersand, which has to be escaped in the HTML.
    reportes.Imprimir(QStringLiteral("Vouchers"), {QStringLiteral("-{AUX_MV_CPTE.IMPORTE}")},
                      QStringLiteral("{AUX_MV_CPTE.IDCOMPROBANTE} = '0001000000017'"), {},
                      QStringLiteral("NombreEmpresa = 'O'Hara & Cia'"));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    // Both ways of writing the apostrophe are valid HTML, so either is accepted. The ampersand has
    // one accepted form.
    EXPECT_TRUE(html.contains(QStringLiteral("O&#x27;Hara &amp; Cia")) ||
                html.contains(QStringLiteral("O'Hara &amp; Cia")));
    // Sort field descending inside each copy.
    EXPECT_LT(html.indexOf(QStringLiteral("1.500,50")), html.indexOf(QStringLiteral(">250,00<")));
    EXPECT_EQ(reportes.UltimoArchivo(), out);
}

TEST_F(ReportEngine, PreviewOpensOffscreenAndExportsTheSamePdf) {
    reportes.AsignarFormulas({QStringLiteral("NombreEmpresa = 'O'Hara SA'")});
    // The reference text is taken before the preview opens, with the same formulas and selection,
    // so that the two PDFs can be compared at the end.
    const QString direct = pdfText(exportPdf(QStringLiteral("{AUX_MV_CPTE.USUARIO} = 'PC1|ANA'")));

    testsupport::ScopedDialogs dialogs;
    const QString fromPreview = tmp.filePath(QStringLiteral("preview.pdf"));
    // Queues the path that the next file dialog will return. No window opens for it, and the
    // request is recorded for the count below.
    dialogs->answerFile(fromPreview);
    ui::installReportPreview();
    int shown = 0;
    // The hook receives the preview dialog when it would be run, so the test can drive it without
    // a user. Its return value takes the place of the dialog's result.
    auto previous = ui::ReportPreviewDialog::setExecHook([&](ui::ReportPreviewDialog& dlg) {
        ++shown;
        EXPECT_EQ(dlg.currentPage(), 0);
        EXPECT_FALSE(dlg.pagePixmap().isNull());
        // Pages are counted from zero. The selection takes rows of copies 1 and 2, so a second
        // page exists to go to.
        dlg.showPage(1);
        EXPECT_EQ(dlg.currentPage(), 1);
        // The zoom concerns the screen alone: the file exported after it must hold the same text
        // as the direct export.
        dlg.setZoom(2.0);
        EXPECT_EQ(dlg.exportReport(), fromPreview);
        return 1;
    });
    reportes.AsignarDestino(reportes.DestinoPantalla());
    reportes.Imprimir(QStringLiteral("VOUCHERS.RPT"), {}, QStringLiteral("{AUX_MV_CPTE.USUARIO} = 'PC1|ANA'"),
                      {}, {}, {}, {}, QStringLiteral("Encabezado = 'ORIGINAL'"));
    ui::ReportPreviewDialog::setExecHook(previous);
    // Installing the preview set a static handler. Clearing it keeps later tests from opening a
    // preview they did not ask for.
    ExtReportes::setPreviewHandler({});
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(pdfText(fromPreview), direct);
}

// The preview is titled and named by the document it shows, fits the screen, and "Imprimir"
// offers the system's printers and a PDF file.
TEST_F(ReportEngine, PreviewNamesTheDocumentAndPrintsToAChosenPrinterOrPdf) {
    reportes.AsignarFormulas({QStringLiteral("NombreEmpresa = 'O'Hara SA'")});
    const QString direct = pdfText(exportPdf(QStringLiteral("{AUX_MV_CPTE.USUARIO} = 'PC1|ANA'")));

    testsupport::ScopedDialogs dialogs;
    const QString pdf = tmp.filePath(QStringLiteral("impreso.pdf"));
    // Answers are used up in order: the first goes to the print to a PDF file, the second to the
    // export. Printing to a real printer asks for no file name.
    dialogs->answerFile(pdf);
    dialogs->answerFile(tmp.filePath(QStringLiteral("exportado.pdf")));
    ui::installReportPreview();
    // A fixed list is used instead of the printers of the machine, so the result does not depend
    // on where the test runs.
    auto impresorasPrevias = ui::ReportPreviewDialog::setPrinterList(
        [] { return QStringList{QStringLiteral("HP_LaserJet"), QStringLiteral("PDF")}; });
    QStringList ofrecidas;
    // An empty name with the flag set means a PDF file, a name without the flag means a printer. A
    // printer that happens to be called "PDF" is in the list too, and the flag keeps the two
    // apart.
    std::vector<ui::ReportPreviewDialog::PrintChoice> elecciones = {{QString(), true},
                                                                     {QStringLiteral("HP_LaserJet"), false}};
    // Records the printers offered and hands out the prepared choices one by one. There are two,
    // so printReport may be called no more than twice in this test.
    auto eleccionPrevia = ui::ReportPreviewDialog::setPrintChooser(
        [&](ui::ReportPreviewDialog&, const QStringList& impresoras) {
            ofrecidas = impresoras;
            const auto e = elecciones.front();
            elecciones.erase(elecciones.begin());
            return std::optional<ui::ReportPreviewDialog::PrintChoice>(e);
        });
    QStringList impresoras;
    // Takes the finished report instead of a printer and notes the printer's name, so nothing
    // reaches the spooler.
    auto manejadorPrevio = ExtReportes::setPrinterHandler(
        [&](const RenderedReport&, const QString& nombre) { impresoras << nombre; });
    QString titulo, nombre;
    int alto = 0, disponible = 0;
    auto previous = ui::ReportPreviewDialog::setExecHook([&](ui::ReportPreviewDialog& dlg) {
        // Title, height and screen are copied out here because the dialog is available to the test
        // inside this hook and not after Imprimir returns.
        titulo = dlg.windowTitle();
        alto = dlg.height();
        disponible = dlg.screen()->availableGeometry().height();
        dlg.printReport(); // to a PDF file
        dlg.printReport(); // to a printer
        dlg.exportReport();
        nombre = dialogs->lastFileRequest().initialName;
        // The file dialog must start in the documents folder if the system names one that exists,
        // and otherwise in the home folder.
        EXPECT_EQ(dialogs->lastFileRequest().initialDir,
                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).isEmpty() ||
                          !QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).exists()
                      ? QDir::homePath()
                      : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        return 1;
    });
    reportes.AsignarDestino(reportes.DestinoPantalla());
    // The document name has to be set before Imprimir, since the preview takes its title from it
    // and proposes it, with ".pdf" added, as the file name.
    reportes.AsignarDocumento(QStringLiteral("PG 0001-00000017 X - O'Hara SA"));
    reportes.Imprimir(QStringLiteral("VOUCHERS.RPT"), {}, QStringLiteral("{AUX_MV_CPTE.USUARIO} = 'PC1|ANA'"),
                      {}, {}, {}, {}, QStringLiteral("Encabezado = 'ORIGINAL'"));
    ui::ReportPreviewDialog::setExecHook(previous);
    ui::ReportPreviewDialog::setPrintChooser(eleccionPrevia);
    ui::ReportPreviewDialog::setPrinterList(impresorasPrevias);
    ExtReportes::setPrinterHandler(manejadorPrevio);
    ExtReportes::setPreviewHandler({});

    EXPECT_EQ(titulo, QStringLiteral("PG 0001-00000017 X - O'Hara SA"));
    EXPECT_LE(alto, disponible);
    EXPECT_EQ(ofrecidas, (QStringList{QStringLiteral("HP_LaserJet"), QStringLiteral("PDF")}));
    // The PDF that came from "Imprimir" must read the same as the one exported directly, while the
    // printer handler got exactly one job.
    EXPECT_EQ(pdfText(pdf), direct);
    EXPECT_EQ(impresoras, QStringList{QStringLiteral("HP_LaserJet")});
    EXPECT_EQ(nombre, QStringLiteral("PG 0001-00000017 X - O'Hara SA.pdf"));
    // A print run's document name ends with it.
    int16_t fin = 30;
    reportes.FinImpresion(fin);
    EXPECT_TRUE(reportes.Documento().isEmpty());
}

// The names typed in the preview: an existing file is replaced only when the clerk says so, a
// wildcard name is refused, and the database in use is never written over.
TEST_F(ReportEngine, PreviewWritesNoFileTheClerkDidNotMean) {
    testsupport::ScopedDialogs dialogs;
    // Reads a whole file, or gives a marker text if it can't be opened. That way a missing file is
    // not mistaken for an empty one.
    auto lee = [](const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
    };
    const QString informe = tmp.filePath(QStringLiteral("informe.pdf"));
    {
        // The block closes the file, and so writes its bytes out, before the preview gets to see
        // it.
        QFile f(informe);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previo");
    }
    const QString base = tmp.filePath(QStringLiteral("demo.db"));
    {
        QFile f(base);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3");
    }
    // Tells the file layer that this path is a database in use. The identifier returned is needed
    // later to take the entry out again, because the list is not part of the fixture.
    const platform::files::IdArchivo abierta = platform::files::registraBaseAbierta(base);
    ui::installReportPreview();
    auto eleccionPrevia = ui::ReportPreviewDialog::setPrintChooser([](ui::ReportPreviewDialog&, const QStringList&) {
        return std::optional<ui::ReportPreviewDialog::PrintChoice>({QString(), true});
    });
    // Starts with a text of its own, so that an empty value afterwards proves that exportReport
    // ran and returned no path.
    QString exportado = QStringLiteral("sin exportar");
    QByteArray trasNo;
    auto previous = ui::ReportPreviewDialog::setExecHook([&](ui::ReportPreviewDialog& dlg) {
        // The name is typed without its extension, and ".pdf" is added before the preview looks
        // for an existing file. So it is informe.pdf that brings up the question, and the answer
        // queued next belongs to that question.
        dialogs->answerFile(tmp.filePath(QStringLiteral("informe"))); // "Imprimir": the PDF exists
        dialogs->answer(platform::mb::No);
        dlg.printReport();
        // Read between the two attempts: at the end the file has been replaced by the second one
        // and could no longer show what "No" did.
        trasNo = lee(informe);
        dialogs->answerFile(tmp.filePath(QStringLiteral("informe")));
        dialogs->answer(platform::mb::Yes);
        dlg.printReport();
        dialogs->answerFile(tmp.filePath(QStringLiteral("*"))); // "Exportar"
        dialogs->answer(platform::mb::Ok);
        exportado = dlg.exportReport();
        // The name leads to the registered database. The preview must refuse it as it stands, and
        // must not dodge the conflict by writing demo.db.pdf next to it, which is checked below.
        dialogs->answerFile(base); // "Imprimir" onto the database
        dialogs->answer(platform::mb::Ok);
        dlg.printReport();
        return 1;
    });
    reportes.AsignarDestino(reportes.DestinoPantalla());
    reportes.Imprimir(QStringLiteral("VOUCHERS.RPT"), {}, QStringLiteral("{AUX_MV_CPTE.USUARIO} = 'PC1|ANA'"));
    ui::ReportPreviewDialog::setExecHook(previous);
    ui::ReportPreviewDialog::setPrintChooser(eleccionPrevia);
    ExtReportes::setPreviewHandler({});
    platform::files::quitaBaseAbierta(abierta);

    EXPECT_EQ(trasNo, QByteArray("previo")) << "replaced without the clerk's yes";
    EXPECT_TRUE(lee(informe).startsWith("%PDF")) << "the yes replaced it";
    EXPECT_TRUE(exportado.isEmpty());
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("*"))));
    EXPECT_EQ(lee(base), QByteArray("SQLite format 3"));
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".pdf")));
    QStringList textos;
    for (const auto& c : dialogs->calls())
        if (c.kind == testsupport::RecordedDialog::Kind::MsgBox) textos << c.text;
    // The messages are compared as a whole and in order: one question for each attempt on the
    // existing file, then the refused wildcard, then the refused database. An extra or missing
    // message fails the test.
    EXPECT_EQ(textos, (QStringList{QStringLiteral("El archivo %1 ya existe. ¿Desea reemplazarlo?").arg(informe),
                                   QStringLiteral("El archivo %1 ya existe. ¿Desea reemplazarlo?").arg(informe),
                                   QStringLiteral("Nombre de archivo no valido: *"),
                                   QStringLiteral("No se puede escribir sobre la base de datos en uso: %1").arg(base)}));
    EXPECT_FALSE(dialogs->lastFileRequest().confirmOverwrite) << "asked once, by the preview";
}

// "Imprimir", "Archivo PDF" through the program's own file dialog, a name typed there that the
// dialog would read as another (the quote splits names: co"mi.pdf became mi.pdf in the documents
// folder) or that a Windows dialog changes (a trailing dot or blank, a name that is only an
// extension): refused as typed, and nothing written anywhere.
TEST_F(ReportEngine, APdfNameIsJudgedAsTypedInTheFileDialog) {
    // Message boxes are still answered by the script, but file requests go on to the real widget
    // dialog. These names can be changed inside that dialog, so a scripted answer would pass by
    // the very step under test.
    class ConDialogoReal : public testsupport::ScriptedDialogs {
    public:
        QString fileDialog(const platform::FileDialogRequest& r) override { return m_real->fileDialog(r); }

    private:
        std::shared_ptr<platform::DialogService> m_real = platform::makeWidgetDialogService();
    };
    const auto servicio = std::make_shared<ConDialogoReal>();
    const auto servicioPrevio = platform::DialogService::install(servicio);
    const QString carpeta = tmp.filePath(QStringLiteral("destino"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    // Works out the folder where a misread name could end up: documents, or home when there is no
    // such folder.
    QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documentos.isEmpty() || !QDir(documentos).exists()) documentos = QDir::homePath();
    // Lists hidden and system entries as well, so that a file named just ".pdf" is noticed.
    const auto contenido = [](const QString& c) {
        return QDir(c).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    // The folder belongs to whoever runs the test and may hold anything, so its contents are noted
    // first and compared afterwards.
    const QStringList enDocumentos = contenido(documentos);
    ui::installReportPreview();
    auto eleccionPrevia = ui::ReportPreviewDialog::setPrintChooser([](ui::ReportPreviewDialog&, const QStringList&) {
        return std::optional<ui::ReportPreviewDialog::PrintChoice>({QString(), true});
    });
    // The name still to be typed; empty means there is nothing to type. The test loop fills it and
    // the timer empties it.
    QString tipeado;
    bool quedoAbierto = false;
    QTimer reloj;
    reloj.setInterval(50);
    // The file dialog runs its own event loop, and printReport does not return until it closes.
    // Typing must therefore come from a timer that fires inside that loop. Ticks with no file
    // dialog open, or with nothing left to type, do nothing.
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialogo || tipeado.isEmpty()) return;
        auto* nombre = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(nombre);
        nombre->setFocus();
        // Takes the name and empties the variable in one step, so later ticks can't type it a
        // second time.
        nombre->setText(std::exchange(tipeado, QString()));
        QTest::keyClick(nombre, Qt::Key_Return);
        // If Return did not close the dialog, this is noted and the dialog is dismissed. Otherwise
        // its loop would go on and the test would hang.
        if (dialogo->isVisible()) {
            quedoAbierto = true;
            dialogo->reject();
        }
    });
    reloj.start();
    auto previous = ui::ReportPreviewDialog::setExecHook([&](ui::ReportPreviewDialog& dlg) {
        dlg.printReport();
        return 1;
    });
    // A quote inside the name, a trailing point, a trailing blank and a bare extension. Each is
    // typed with the full folder path in front, so a correct reading stays inside the target
    // folder.
    for (const char* nombre : {"co\"mi.pdf", "mi.", "mi ", ".pdf"}) {
        SCOPED_TRACE(nombre);
        // Drops the messages of the previous name, so that exactly one is expected for each round.
        servicio->clear();
        quedoAbierto = false;
        tipeado = carpeta + u'/' + QString::fromUtf8(nombre);
        reportes.AsignarDestino(reportes.DestinoPantalla());
        reportes.Imprimir(QStringLiteral("VOUCHERS.RPT"), {}, QStringLiteral("{AUX_MV_CPTE.USUARIO} = 'PC1|ANA'"));
        EXPECT_FALSE(quedoAbierto);
        // The message quotes the name as typed, without the folder. Had the dialog altered it, the
        // text would differ here.
        EXPECT_EQ(servicio->texts(),
                  std::vector<QString>{QStringLiteral("Nombre de archivo no valido: ") + QString::fromUtf8(nombre)});
        EXPECT_EQ(contenido(carpeta), QStringList());
        EXPECT_EQ(contenido(documentos), enDocumentos);
    }
    reloj.stop();
    ui::ReportPreviewDialog::setExecHook(previous);
    ui::ReportPreviewDialog::setPrintChooser(eleccionPrevia);
    ExtReportes::setPreviewHandler({});
    platform::DialogService::install(servicioPrevio);
}

// "Exportar" with a name without extension writes a PDF named ".pdf", as "Imprimir" to a file does;
// a name past 255 bytes typed in the program's file dialog is told there in words.
TEST_F(ReportEngine, ExportAddsPdfAndATooLongNameIsToldInTheDialog) {
    testsupport::ScopedDialogs dialogs;
    ui::installReportPreview();
    QString exportado;
    auto previous = ui::ReportPreviewDialog::setExecHook([&](ui::ReportPreviewDialog& dlg) {
        // The name has no extension on purpose. The path returned must be the one really written,
        // with ".pdf" added, and no file may remain under the bare name.
        dialogs->answerFile(tmp.filePath(QStringLiteral("exportado")));
        exportado = dlg.exportReport();
        return 1;
    });
    reportes.AsignarDestino(reportes.DestinoPantalla());
    reportes.Imprimir(QStringLiteral("VOUCHERS.RPT"), {}, QStringLiteral("{AUX_MV_CPTE.USUARIO} = 'PC1|ANA'"));
    ui::ReportPreviewDialog::setExecHook(previous);
    ExtReportes::setPreviewHandler({});
    EXPECT_EQ(exportado, tmp.filePath(QStringLiteral("exportado.pdf")));
    QFile f(exportado);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(4) == "%PDF");
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("exportado"))));

    QString aviso;
    bool visible = false;
    QTimer reloj;
    reloj.setInterval(50);
    // This runs inside the dialog's own event loop, like a user would act. It ends by rejecting
    // the dialog on the first tick that finds it, so the call below returns.
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialogo) return;
        auto* nombre = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* etiqueta = dialogo->findChild<QLabel*>(QStringLiteral("avisoNombreLargo"));
        if (nombre && etiqueta) {
            // The name has 134 characters, well under 255, but each of the 130 accented letters
            // takes two bytes in UTF-8: 260 + 4 = 264. Counting characters instead of bytes would
            // let it through.
            nombre->setText(QString(130, u'ñ') + QStringLiteral(".pdf")); // 264 bytes
            // Read right after the text is set, so the label must react to typing itself and not
            // wait for the Save button.
            visible = etiqueta->isVisible();
            aviso = etiqueta->text();
        }
        dialogo->reject();
    });
    reloj.start();
    platform::FileDialogRequest pedido;
    pedido.title = QStringLiteral("Exportar reporte");
    pedido.initialDir = tmp.path();
    pedido.save = true;
    // Calls the dialog service directly, without a preview. A rejected dialog gives an empty path.
    EXPECT_TRUE(platform::makeWidgetDialogService()->fileDialog(pedido).isEmpty());
    reloj.stop();
    EXPECT_TRUE(visible);
    EXPECT_EQ(aviso.toStdString(), "El nombre del archivo es demasiado largo: tiene 264 bytes y se admiten hasta 255. "
                                   "Acórtelo para poder guardar.");
}

// A print or an export that fails is told under the preview's title; the preview stays open.
TEST_F(ReportEngine, PreviewTellsAFailedPrintOrExport) {
    testsupport::ScopedDialogs dialogs;
    // A file where the folder should be: nothing can be written there.
    QFile ocupado(tmp.filePath(QStringLiteral("ocupado")));
    // An ordinary file takes the place of the folder. Writing below it fails for any user, whereas
    // a folder made read-only would not stop an administrator.
    ASSERT_TRUE(ocupado.open(QIODevice::WriteOnly));
    ocupado.close();
    const QString sinCarpeta = tmp.filePath(QStringLiteral("ocupado/reporte.pdf"));
    dialogs->answerFile(sinCarpeta); // "Imprimir" to a PDF file
    dialogs->answerFile(sinCarpeta); // "Exportar"
    ui::installReportPreview();
    // The first print goes to the PDF path that can't be written, the second to the printer whose
    // handler throws.
    std::vector<ui::ReportPreviewDialog::PrintChoice> elecciones = {{QString(), true},
                                                                    {QStringLiteral("HP_LaserJet"), false}};
    auto eleccionPrevia =
        ui::ReportPreviewDialog::setPrintChooser([&](ui::ReportPreviewDialog&, const QStringList&) {
            const auto e = elecciones.front();
            elecciones.erase(elecciones.begin());
            return std::optional<ui::ReportPreviewDialog::PrintChoice>(e);
        });
    // The printer's own error text must reach the clerk unchanged.
    auto manejadorPrevio = ExtReportes::setPrinterHandler([](const RenderedReport&, const QString&) {
        throw platform::VbError(482, QStringLiteral("La impresora no responde"));
    });
    QString exportado = QStringLiteral("sin exportar");
    // Three failures follow one another in the same dialog. If any of them threw out of its method
    // instead of being shown there, the next ones would not run and messages would be missing.
    auto previous = ui::ReportPreviewDialog::setExecHook([&](ui::ReportPreviewDialog& dlg) {
        dlg.printReport();
        dlg.printReport();
        exportado = dlg.exportReport();
        return 1;
    });
    reportes.AsignarDestino(reportes.DestinoPantalla());
    reportes.Imprimir(QStringLiteral("VOUCHERS.RPT"), {},
                      QStringLiteral("{AUX_MV_CPTE.USUARIO} = 'PC1|ANA'"));
    ui::ReportPreviewDialog::setExecHook(previous);
    ui::ReportPreviewDialog::setPrintChooser(eleccionPrevia);
    ExtReportes::setPrinterHandler(manejadorPrevio);
    ExtReportes::setPreviewHandler({});

    EXPECT_TRUE(exportado.isEmpty());
    QStringList avisos;
    for (const auto& c : dialogs->calls())
        if (c.kind == testsupport::RecordedDialog::Kind::MsgBox) {
            // All failures are shown alike: under the preview's title and with the exclamation
            // icon. Other kinds of recorded dialog, such as the file requests, are passed over.
            EXPECT_EQ(c.title, QStringLiteral("Vista previa"));
            EXPECT_EQ(c.icon(), platform::mb::Exclamation);
            avisos << c.text;
        }
    // Stops the test on a wrong count, because the lines below index the list. The order is that
    // of the calls: PDF print, printer, export.
    ASSERT_EQ(avisos.size(), 3);
    EXPECT_TRUE(avisos[0].contains(sinCarpeta)) << avisos[0].toStdString();
    EXPECT_EQ(avisos[1], QStringLiteral("La impresora no responde"));
    EXPECT_TRUE(avisos[2].contains(sinCarpeta)) << avisos[2].toStdString();
}

// The window that "Imprimir" opens: the printers first, then the PDF file.
TEST_F(ReportEngine, ThePrintChoiceWindowListsThePrintersAndAPdfFile) {
    ui::installReportPreview();
    auto impresorasPrevias =
        ui::ReportPreviewDialog::setPrinterList([] { return QStringList{QStringLiteral("HP_LaserJet")}; });
    QStringList items;
    auto previous = ui::ReportPreviewDialog::setExecHook([&](ui::ReportPreviewDialog& dlg) {
        // Queued before printReport because that call stays in the choice window until it closes.
        // The timer fires once the window's event loop is running, reads the list and closes the
        // window.
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            if (auto* cmb = w->findChild<QComboBox*>(QStringLiteral("cmbImpresora")))
                for (int i = 0; i < cmb->count(); ++i)
                    items << cmb->itemText(i);
            qobject_cast<QDialog*>(w)->reject();
        });
        // No chooser is installed in this test, so the real window opens. Rejecting it means
        // nothing is printed.
        dlg.printReport();
        return 1;
    });
    reportes.AsignarDestino(reportes.DestinoPantalla());
    reportes.Imprimir(QStringLiteral("VOUCHERS.RPT"), {}, QStringLiteral("{AUX_MV_CPTE.USUARIO} = 'PC1|ANA'"));
    ui::ReportPreviewDialog::setExecHook(previous);
    ui::ReportPreviewDialog::setPrinterList(impresorasPrevias);
    ExtReportes::setPreviewHandler({});
    EXPECT_EQ(items, (QStringList{QStringLiteral("HP_LaserJet"), QStringLiteral("Archivo PDF")}));
}

TEST_F(ReportEngine, PrinterDestinationUsesTheNamedPrinter) {
    QString used;
    int pages = 0;
    auto previous = ExtReportes::setPrinterHandler([&](const RenderedReport& r, const QString& name) {
        used = name;
        pages = r.pageCount();
    });
    reportes.AsignarDestino(reportes.DestinoImpresora());
    // Device, name and port are set apart from one another, as callers do. The handler gets one
    // name.
    reportes.DispositivoImpresora(QStringLiteral("HP LaserJet"));
    reportes.NombreImpresora(QStringLiteral("HP LaserJet"));
    reportes.PuertoImpresora(QStringLiteral("LPT1:"));
    reportes.Imprimir(QStringLiteral("Vouchers"), {}, QStringLiteral("{AUX_MV_CPTE.COPIA} = 1"));
    // Restored before the failing print below, so that one no longer goes to the recording
    // handler.
    ExtReportes::setPrinterHandler(previous);
    EXPECT_EQ(used, QStringLiteral("HP LaserJet"));
    // Rows 1, 2, 5 and 6 belong to three vouchers but all to copy 1, and they share a page: a new
    // page starts with a new copy, not with a new voucher.
    EXPECT_EQ(pages, 1);

    reportes.DispositivoImpresora(QStringLiteral("No Instalada 123"));
    // A device that is not installed must be an error. Printing on some other printer without a
    // word would be worse than not printing.
    EXPECT_THROW(reportes.Imprimir(QStringLiteral("Vouchers"), {}, {}), platform::VbError);
}

TEST(ReportValueFormat, NumbersAndDates) {
    // The pattern is written with a decimal point, but the output has points between thousands and
    // a decimal comma. The value ends in exactly .125 and comes out as ,12.
    EXPECT_EQ(formatReportValue(1234567.125, QStringLiteral("#,##0.00")), QStringLiteral("1.234.567,12"));
    // Numbers that arrive as text are read with a decimal point and formatted like real numbers.
    // The currency sign is copied as it stands and the minus stays with the digits.
    EXPECT_EQ(formatReportValue(QStringLiteral("-10.5"), QStringLiteral("$ 0.00")),
              QStringLiteral("$ -10,50"));
    // The time that follows the date in the text is dropped.
    EXPECT_EQ(formatReportValue(QStringLiteral("2024-03-05 00:00:00"), QStringLiteral("dd/MM/yyyy")),
              QStringLiteral("05/03/2024"));
    EXPECT_EQ(formatReportValue(2.5, {}), QStringLiteral("2,5"));
    // A null prints as nothing, not as 0,00.
    EXPECT_EQ(formatReportValue(QVariant(), QStringLiteral("#,##0.00")), QString());
}

// A rate prints with its own decimals ("#" after the point: shown unless a trailing zero), an
// amount with the decimals the program gives.
TEST(ReportValueFormat, RatesWithTheirDecimalsAndAmountsWithTheProgramsDecimals) {
    // Two decimals at least and four at most: 2 gives 2,00, 1.753 gives 1,753 and 1.7525 keeps all
    // four. The percent sign is copied and the value is not multiplied.
    const QString tasa = QStringLiteral("#,##0.00## %");
    const struct {
        const char* valor;
        const char* texto;
    } tasas[] = {{"1.7525", "1,7525 %"}, {"2", "2,00 %"}, {"10.5", "10,50 %"}, {"1.753", "1,753 %"}};
    for (const auto& t : tasas)
        EXPECT_EQ(formatReportValue(QString::fromLatin1(t.valor), tasa), QString::fromUtf8(t.texto));
    EXPECT_EQ(formatReportValue(QStringLiteral("10.5"), QStringLiteral("0.##")), QStringLiteral("10,5"));
    // When no decimal is left to show, the comma goes too: "10" and not "10,".
    EXPECT_EQ(formatReportValue(QStringLiteral("10"), QStringLiteral("0.##")), QStringLiteral("10"));

    // "amount" is a keyword and not a digit pattern: the number of decimals comes from a function.
    // Until one is set here it is two, so 105.0256 rounds to 105,03.
    EXPECT_EQ(formatReportValue(QStringLiteral("105.0256"), QStringLiteral("amount")), QStringLiteral("105,03"));
    // The call returns the function that was in force. It is static state, so it has to go back at
    // the end or later tests would print three decimals.
    const auto previo = setAmountDecimals([] { return 3; });
    EXPECT_EQ(formatReportValue(QStringLiteral("105.0256"), QStringLiteral("amount")), QStringLiteral("105,026"));
    EXPECT_EQ(formatReportValue(QStringLiteral("1234567"), QStringLiteral("amount")),
              QStringLiteral("1.234.567,000"));
    setAmountDecimals(previo);
}

} // namespace

namespace {

TEST(ShippedReports, AccountingEntriesOnA4AndOnTheRoll) {
    QTemporaryDir tmp;
    auto db = std::make_shared<testsupport::SqliteReportSource>(tmp.filePath(QStringLiteral("a.db")));
    // One voucher with two accounting entries, 55 and 56, each with a debit line and an equal
    // credit line. The amounts differ, so a line under the wrong entry can be told.
    db->exec(QStringLiteral(
        "CREATE TABLE MV_ASIENTOS (TC TEXT, SUCURSAL TEXT, NUMERO TEXT, LETRA TEXT, FECHA TEXT,"
        " [NUMERO ASIENTO] INTEGER, MES_OPERATIVO INTEGER, PERIODO TEXT, CUENTA TEXT, IMPORTE NUMERIC,"
        " [DEBE-HABER] TEXT);"
        "CREATE TABLE MA_CUENTAS (CODIGO TEXT, DESCRIPCION TEXT);"
        "INSERT INTO MA_CUENTAS VALUES ('1.1.01','Caja'),('2.1.01','Proveedores');"
        "INSERT INTO MV_ASIENTOS VALUES"
        " ('PG','0001','00000017','X','2024-03-01',55,3,'2024','2.1.01',1200.5,'D'),"
        " ('PG','0001','00000017','X','2024-03-01',55,3,'2024','1.1.01',1200.5,'H'),"
        " ('PG','0001','00000017','X','2024-03-01',56,3,'2024','2.1.01',80,'D'),"
        " ('PG','0001','00000017','X','2024-03-01',56,3,'2024','1.1.01',80,'H');"));
    ExtReportes reportes;
    reportes.AsignarOrigenDatos(db);
    reportes.CarpetaSistema(QStringLiteral(PAGOS_SHIPPED_REPORTS));
    // Picks the voucher, not the entry, so the A4 form receives both entries. The roll form below
    // narrows the same text down to one.
    const QString byVoucher = QStringLiteral("{MV_ASIENTOS.TC} = 'PG' AND {MV_ASIENTOS.SUCURSAL} = '0001' "
                                             "AND {MV_ASIENTOS.NUMERO} = '00000017' AND "
                                             "{MV_ASIENTOS.LETRA} = 'X'");
    const QStringList formulas{QStringLiteral("EMPRESA = 'O'Hara SA'"), QStringLiteral("ENQUEMONEDA = '1'")};

    // Renderizar hands back the pages themselves, with no destination or file name to set first.
    const RenderedReport a4 =
        reportes.Renderizar(QStringLiteral("Asientos"), {QString()}, byVoucher, formulas, {});
    EXPECT_EQ(a4.pageCount(), 2); // one entry per page
    const QString pdf = tmp.filePath(QStringLiteral("a.pdf"));
    a4.writePdf(pdf);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("O'Hara SA")));
    EXPECT_TRUE(text.contains(QStringLiteral("Proveedores")));
    EXPECT_EQ(text.count(QStringLiteral("1.200,50")), 4); // debe, haber and both totals

    // The added conditions leave entry 56 with its two lines. One of the field names contains a
    // blank, which the selection must accept between its braces.
    const RenderedReport roll = reportes.Renderizar(
        QStringLiteral("Asientos_80mm"), {},
        byVoucher +
            QStringLiteral(" AND {MV_ASIENTOS.MES_OPERATIVO} = 3 AND {MV_ASIENTOS.NUMERO ASIENTO} = 56"),
        formulas, {});
    EXPECT_EQ(roll.pageCount(), 1);
    EXPECT_EQ(roll.detailRowCount(), 2);
    EXPECT_DOUBLE_EQ(roll.pageSizeMm().width(), 80);
    // The paper width is fixed, but the height follows the contents: two lines must not feed a
    // long strip of empty paper.
    EXPECT_LT(roll.pageSizeMm().height(), 60);
}

} // namespace

namespace {

TEST(ReportDefinitionFile, ErrorsAreClearAndPicturesArePainted) {
    QTemporaryDir tmp;
    // In order: JSON that breaks off, a statement that is not a SELECT, a second statement after
    // the first, an unknown page size, an unknown element type and a field element that names no
    // field. The parser must refuse them all, before any query can run.
    for (const char* bad :
         {"{ \"query\": { \"select\": \"SELECT 1\" ", "{ \"query\": { \"select\": \"DELETE FROM T\" } }",
          "{ \"query\": { \"select\": \"SELECT 1; DROP TABLE T\" } }",
          "{ \"query\": { \"select\": \"SELECT 1\" }, \"page\": { \"size\": \"A9\" } }",
          "{ \"query\": { \"select\": \"SELECT 1\" }, \"detail\": { \"elements\": [ { \"type\": \"chart\" } "
          "] } }",
          "{ \"query\": { \"select\": \"SELECT 1\" }, \"detail\": { \"elements\": [ { \"type\": \"field\" } "
          "] } }"}) {
        EXPECT_THROW(parseDefinition(QByteArray(bad), tmp.path(), QStringLiteral("X.json")),
                     platform::VbError)
            << bad;
    }

    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The picture is saved in the folder passed to parseDefinition below, because a relative image
    // name is looked up from there.
    ASSERT_TRUE(red.save(tmp.filePath(QStringLiteral("logo.png"))));
    auto def = parseDefinition(R"({
        "page": { "size": "Letter", "margins": { "top": 10, "bottom": 10, "left": 10, "right": 10 } },
        "query": { "select": "SELECT 'x' AS A" },
        "reportHeader": { "height": 30, "elements": [
            { "type": "image", "file": "logo.png", "x": 0, "y": 0, "w": 20, "h": 20 },
            { "type": "box", "x": 30, "y": 0, "w": 20, "h": 20, "fill": "#0000ff" } ] }
    })",
                               tmp.path(), QStringLiteral("Logo.json"));
    testsupport::SqliteReportSource db(tmp.filePath(QStringLiteral("x.db")));
    RenderRequest request;
    request.definition = def;
    const RenderedReport r = renderReport(request, db);
    // Letter paper is 8.5 inches wide, which is 215.9 mm.
    EXPECT_NEAR(r.pageSizeMm().width(), 215.9, 0.01);
    // Painted at 4 pixels per millimetre, so positions below are written as 4 times the distance
    // from the paper's edge.
    const QImage page = r.pageImage(0, 4.0);
    // 20 mm from the edge is 10 mm inside the margins, the middle of the 20 mm picture. The box
    // begins at 30, so its middle is 10 + 30 + 10 = 50 mm. Testing the middle keeps blurred
    // borders out of the check.
    EXPECT_EQ(page.pixelColor(4 * 20, 4 * 20), QColor(Qt::red));  // inside the picture
    EXPECT_EQ(page.pixelColor(4 * 50, 4 * 20), QColor(Qt::blue)); // inside the box
    EXPECT_EQ(page.pixelColor(4 * 100, 4 * 100), QColor(Qt::white));
}

} // namespace

namespace {

// A growing field whose word is wider than its column wraps inside the word, and its row grows so
// the next row starts below every line; "when" leaves out what holds nothing.
TEST(ReportLayout, GrowingFieldsGrowTheirRowAndEmptyConditionalsHide) {
    QTemporaryDir tmp;
    // The batch column is 14 mm wide, too narrow for a code of 17 characters without a blank. The
    // formula has an empty default, and two header elements depend on it.
    auto def = parseDefinition(R"({
        "page": { "size": "A4", "margins": { "top": 10, "bottom": 10, "left": 10, "right": 10 } },
        "query": { "select": "SELECT N, LOTE, EXTRA FROM T" },
        "formulas": { "Anticipo": "" },
        "reportHeader": { "height": 10, "elements": [
            { "type": "text", "text": "Anticipo", "x": 0, "y": 0, "w": 30, "h": 5, "when": "Anticipo" },
            { "type": "formula", "formula": "Anticipo", "x": 30, "y": 0, "w": 30, "h": 5, "when": "Anticipo" } ] },
        "detail": { "height": 5, "elements": [
            { "type": "field", "field": "N", "x": 0, "y": 0, "w": 40, "h": 5 },
            { "type": "field", "field": "LOTE", "x": 50, "y": 0, "w": 14, "h": 5, "grow": true },
            { "type": "text", "text": "extra", "x": 80, "y": 0, "w": 20, "h": 5, "when": "EXTRA" } ] }
    })",
                               tmp.path(), QStringLiteral("Lotes.json"));
    testsupport::SqliteReportSource db(tmp.filePath(QStringLiteral("x.db")));
    // The first row's EXTRA is the text "0,00", which has to count as nothing although it is not
    // empty; the second row's 5 has to show.
    db.exec(QStringLiteral("CREATE TABLE T (N TEXT, LOTE TEXT, EXTRA TEXT);"
                           "INSERT INTO T VALUES ('PRIMERO', 'D24001IC04000123X', '0,00'),"
                           " ('SEGUNDO', 'L1', '5');"));
    // Renders the same definition with the given formulas and returns the lines of text as they
    // stand on the page, top to bottom.
    const auto lineas = [&](const FormulaValues& formulas) {
        RenderRequest request;
        request.definition = def;
        request.formulas = formulas;
        const QString pdf = tmp.filePath(QStringLiteral("lotes.pdf"));
        renderReport(request, db).writePdf(pdf);
        return pdfText(pdf).split(u'\n', Qt::SkipEmptyParts);
    };
    QStringList l = lineas({});
    // The line that carries the second row. It can't be the first line, since the first row is
    // printed above it.
    const qsizetype segundo = l.indexOf(QRegularExpression(QStringLiteral(".*SEGUNDO.*")));
    ASSERT_GT(segundo, 0) << l.join(u'\n').toStdString();
    // Every character of the batch lies above the next row.
    QString lote;
    // Glues together everything above the second row, less the first row's name and all blanks.
    // The code comes out whole only if no piece of it was printed level with or below the second
    // row. Note that remove() changes the lines in place, so "PRIMERO" is gone from them for the
    // checks that follow.
    for (qsizetype i = 0; i < segundo; ++i)
        lote += l[i].remove(QStringLiteral("PRIMERO")).simplified().remove(u' ');
    EXPECT_EQ(lote, QStringLiteral("D24001IC04000123X")) << l.join(u'\n').toStdString();
    EXPECT_FALSE(l.join(u'\n').contains(QStringLiteral("Anticipo")));
    EXPECT_EQ(l.join(u'\n').count(QStringLiteral("extra")), 1); // only the row whose EXTRA is not zero

    // The key is in upper case, as formula names are stored. With an amount present, both the
    // label and the value must appear.
    l = lineas({{QStringLiteral("ANTICIPO"), QStringLiteral("1.250,00")}});
    EXPECT_TRUE(l.join(u'\n').contains(QRegularExpression(QStringLiteral("Anticipo +1.250,00"))))
        << l.join(u'\n').toStdString();
}

} // namespace

namespace {

// Every shipped form filled with the longest texts its data can hold: names, descriptions and
// addresses as long as their columns (100 characters), codes as wide as they are kept, amounts of
// ten million less a cent, the longest amount in words of them. Whatever wraps must push what
// follows down: no two printed words may overlap.
class TextosLargos : public ReportDataSource {
public:
    // `cortos`: names and descriptions of one word, so rows stay one line high under the longest
    // amounts and codes.
    TextosLargos(const ReportDefinition& def, bool cortos) : m_cortos(cortos) {
        // Must come first: the rows below are built from the column names and formats that this
        // call gathers.
        recoge(def);
        // A detail field laid over others (a section title across the item columns) fills rows of
        // its own, as the print data writes them; the other rows leave it empty.
        std::set<QString> solos, deItems;
        const auto& els = def.detail.elements;
        // Compares every pair of detail fields. Where two boxes overlap, the wider one is taken
        // for the title and the narrower for an item column. A title 190 mm wide over a 30 mm
        // column, for instance, puts the first in one set and the second in the other.
        for (size_t i = 0; i < els.size(); ++i)
            for (size_t j = 0; j < els.size(); ++j) {
                if (i == j || els[i].kind != ElementKind::Field || els[j].kind != ElementKind::Field) continue;
                // A height of zero is raised to 0.1, because an empty rectangle intersects nothing
                // and the overlap would be missed.
                const QRectF a(els[i].x, els[i].y, els[i].w, std::max(els[i].h, 0.1));
                const QRectF b(els[j].x, els[j].y, els[j].w, std::max(els[j].h, 0.1));
                if (a.intersects(b) && els[i].w > els[j].w) {
                    solos.insert(columna(els[i].field).toUpper());
                    deItems.insert(columna(els[j].field).toUpper());
                }
            }
        // The names come out of a set, so they are sorted and without repeats. The values of each
        // row are written in this same order.
        filas.columns = QStringList(nombres.begin(), nombres.end());
        // Builds one row, as a title or as an item, and leaves the columns of the other kind null.
        // Filling both would print text over text by the data's fault and not by the layout's.
        const auto fila = [&](bool titulo) {
            QVariantList f;
            for (const QString& c : filas.columns) {
                const QString u = c.toUpper();
                const bool vacia = titulo ? deItems.count(u) > 0 : solos.count(u) > 0;
                f << (vacia ? QVariant() : valor(c));
            }
            return f;
        };
        if (!solos.empty()) filas.rows.push_back(fila(true));
        // Three item rows, so that a row that grows has others below it to push down.
        for (int i = 0; i < 3; ++i)
            filas.rows.push_back(fila(false));
    }
    // The query and its parameters are ignored, and the main report and its sub-reports all get
    // the same rows. That is why the columns of the sub-reports are gathered as well.
    ReportRows select(const QString&, const QVariantList&) override { return filas; }

    // The sentence has 102 characters and is cut to the 100 of the column. It has blanks
    // throughout, so it wraps between words.
    static QString largo() {
        return QStringLiteral("Banco de la Nacion Argentina cuenta corriente en pesos sucursal Plaza de Mayo "
                              "Ciudad Autonoma de Bs As")
            .left(100);
    }
    static QString formula(const QString& nombre) {
        const QString n = nombre.toUpper();
        // The amount in words has to be tested before the prefixes below: its name begins with
        // PRM_IMPORTE too and would otherwise be given digits.
        if (n == u"PRM_IMPORTEENLETRAS")
            return QStringLiteral("Nueve Millones Novecientos Noventa Y Nueve Mil Novecientos Noventa Y Nueve "
                                  "Pesos Con 99/100");
        if (n.startsWith(u"PRM_IMPORTE") || n.startsWith(u"PRM_RET") || n.startsWith(u"PRM_DESCUENTOS") ||
            n == u"ANTICIPO" || n == u"TOTAL")
            return QStringLiteral("9.999.999,99");
        if (n == u"CUIT") return QStringLiteral("CUIT:30-70000000-7");
        if (n == u"ENQUEMONEDA") return QStringLiteral("1");
        return largo();
    }

private:
    bool m_cortos = false;
    std::map<QString, QString> formatos; // upper-case column -> format of an element showing it
    std::set<QString> nombres;

    // Reduces a field reference to its bare column: "{AUX_MV_CPTE.TC}" gives "TC", and a plain
    // "TC" stays as it is.
    static QString columna(const QString& campo) {
        QString f = campo.trimmed();
        if (f.startsWith(u'{')) f = f.mid(1, f.size() - 2);
        return f.section(u'.', -1).trimmed();
    }
    // Notes the columns one band needs. A sum needs its column as much as a field does. If two
    // elements show the same column, the format of the later one is kept.
    void banda(const Band& b, const ReportDefinition& def) {
        for (const Element& e : b.elements) {
            if (e.kind == ElementKind::Field || e.kind == ElementKind::Sum) {
                const QString f = columna(e.field);
                nombres.insert(f);
                formatos[f.toUpper()] = e.format;
            }
            // A condition may name a column or a formula. Formulas get their value from the
            // request, so only names that are not among the formulas become columns.
            if (!e.when.isEmpty() && !def.formulaDefaults.count(e.when.toUpper())) nombres.insert(e.when);
        }
    }
    // Gathers the whole definition, going down into sub-reports by calling itself.
    void recoge(const ReportDefinition& def) {
        for (const Band* b : {&def.reportHeader, &def.pageHeader, &def.detail, &def.pageFooter, &def.reportFooter})
            banda(*b, def);
        for (const Group& g : def.groups) {
            // The grouping column is needed even if no element prints it.
            nombres.insert(g.column);
            banda(g.header, def);
            banda(g.footer, def);
        }
        for (const auto& [k, sub] : def.subreports) {
            recoge(*sub);
            // The columns that tie a sub-report to its parent are needed in the rows as well,
            // shown or not.
            for (const auto& link : sub->links)
                nombres.insert(link.second);
        }
    }
    // Chooses the widest value for a column, and the order of the tests matters: a numeric format
    // first, then dates, then the codes of known width, and last the free text. A column met
    // without a format is judged by its name alone.
    QVariant valor(const QString& columna) const {
        const QString c = columna.toUpper();
        const auto it = formatos.find(c);
        const QString formato = it == formatos.end() ? QString() : it->second;
        // A pattern with a zero digit and no day letter is numeric. Rates get 99.99, since an
        // amount in the millions would be wider than a percentage can be.
        if (!formato.isEmpty() && formato.contains(u'0') && !formato.contains(u'd'))
            return c.contains(u"ALICUOTA") || c.contains(u"PORCENTAJE") ? QVariant(99.99) : QVariant(9999999.99);
        if (formato.contains(u'd') || c.startsWith(u"FECHA") || c.startsWith(u"VENCIMIENTO"))
            return QDate(2026, 12, 31);
        // Codes as wide as the tables keep them.
        static const std::map<QString, QString> codigos{
            {QStringLiteral("TC"), QStringLiteral("NCCP")},
            {QStringLiteral("LETRA"), QStringLiteral("X")},
            {QStringLiteral("SUCURSAL"), QStringLiteral("0001")},
            {QStringLiteral("NUMERO"), QStringLiteral("00000001")},
            {QStringLiteral("IDCOMPROBANTE"), QStringLiteral("000100000001X")},
            {QStringLiteral("NUMEROCPTE"), QStringLiteral("0001-00000001 X")},
            {QStringLiteral("NUMERO_ASIENTO"), QStringLiteral("9999999")},
            {QStringLiteral("MES_OPERATIVO"), QStringLiteral("12")},
            {QStringLiteral("CUENTA"), QStringLiteral("2.1.01.101.0001")},
            {QStringLiteral("DOCUMENTONUMERO"), QStringLiteral("30-70000000-7")},
            {QStringLiteral("CODIGOPOSTAL"), QStringLiteral("B1900ABC")},
            {QStringLiteral("CCOSTO"), QStringLiteral("9999")},
            {QStringLiteral("TIPO"), QStringLiteral("1")},
            {QStringLiteral("COPIA"), QStringLiteral("1")},
            {QStringLiteral("IDCOMPLEMENTO"), QStringLiteral("0")},
        };
        if (const auto k = codigos.find(c); k != codigos.end()) return k->second;
        if (c.endsWith(u"_NRO")) return QStringLiteral("0001-00000001");
        if (c.endsWith(u"_IDRETENCION")) return QStringLiteral("9999");
        return m_cortos ? QStringLiteral("Texto") : largo();
    }

    ReportRows filas;
};

// One printed word: its page, counted from zero, its box in PDF points and its text.
struct Palabra {
    int pagina;
    QRectF caja;
    QString texto;
};

// The words of a PDF with their boxes, as poppler reads them.
std::vector<Palabra> palabras(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<Palabra> r;
    // Starts before the first page, because every page tag, the first included, raises it by one
    // before the words of that page come.
    int pagina = -1;
    // Page tags and words are matched by one expression, so they are met in document order and
    // each word falls to the page opened last. The four captured numbers are the corners of the
    // box.
    static const QRegularExpression re(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++pagina;
            continue;
        }
        r.push_back({pagina,
                     QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                     m.captured(5)});
    }
    return r;
}

TEST(FormulariosEnviados, LongestTextsNeverPrintOverOneAnother) {
    QTemporaryDir tmp;
    const QStringList formularios =
        QDir(QStringLiteral(PAGOS_SHIPPED_REPORTS)).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // With a wrong or empty folder the loop would run over nothing and the test would pass, so a
    // minimum number of forms is demanded first.
    ASSERT_GE(formularios.size(), 10);
    for (const QString& archivo : formularios)
        for (const bool cortos : {false, true}) {
        // Each form is rendered twice. Long texts test how rows grow; short ones keep rows a line
        // high, so that wide amounts and codes stand directly above one another.
        const auto def = loadDefinition(QStringLiteral(PAGOS_SHIPPED_REPORTS "/") + archivo);
        TextosLargos fuente(*def, cortos);
        RenderRequest pedido;
        pedido.definition = def;
        // Every formula the form declares gets a value, so elements that hide when it is empty are
        // printed and take part in the check.
        for (const auto& [nombre, valor] : def->formulaDefaults)
            pedido.formulas[nombre] = TextosLargos::formula(nombre);
        // A sub-report prints only when asked for, so all of them are asked for.
        for (const auto& [nombre, sub] : def->subreports)
            pedido.subreports.insert(nombre);
        const QString pdf = tmp.filePath(archivo + (cortos ? QStringLiteral("-cortos.pdf") : QStringLiteral(".pdf")));
        renderReport(pedido, fuente).writePdf(pdf);
        // If the environment variable names a folder, the PDFs are also left there to be looked
        // at. The old copy is removed first because QFile::copy does not overwrite.
        if (const QString copia = qEnvironmentVariable("PAGOS_FORMULARIOS_PDF"); !copia.isEmpty()) {
            QFile::remove(copia + u'/' + QFileInfo(pdf).fileName());
            QFile::copy(pdf, copia + u'/' + QFileInfo(pdf).fileName());
        }
        const std::vector<Palabra> w = palabras(pdf);
        ASSERT_FALSE(w.empty()) << archivo.toStdString();
        int encimadas = 0;
        // Every pair of words is compared once; those on different pages can't collide.
        for (size_t i = 0; i < w.size(); ++i)
            for (size_t j = i + 1; j < w.size(); ++j) {
                if (w[i].pagina != w[j].pagina) continue;
                // Glyph boxes of lines that merely touch are not text printed over text.
                const QRectF a = w[i].caja.adjusted(0.3, w[i].caja.height() * 0.2, -0.3, -w[i].caja.height() * 0.2);
                const QRectF b = w[j].caja.adjusted(0.3, w[j].caja.height() * 0.2, -0.3, -w[j].caja.height() * 0.2);
                if (!a.intersects(b)) continue;
                // The first five collisions are told in words and the rest just counted, so that
                // one bad form does not flood the output.
                if (++encimadas <= 5)
                    ADD_FAILURE() << archivo.toStdString() << (cortos ? " (short texts)" : "") << " page " << w[i].pagina + 1 << ": \""
                                  << w[i].texto.toStdString() << "\" over \"" << w[j].texto.toStdString() << "\"";
            }
        EXPECT_EQ(encimadas, 0) << archivo.toStdString() << (cortos ? " (short texts)" : "");
    }
}

} // namespace

// A definition name a site controls may stand for a device or a pipe: refused at once with the
// reason, never read without end nor waited on.
TEST(ReportDefinitionFile, ADeviceAPipeOrAFolderIsRefusedUnread) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cero = dir.filePath(QStringLiteral("cero.json"));
    // A link to a device that yields zeros without end: a reader that goes on to the end of the
    // file would not finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), cero));
    const QString tubo = dir.filePath(QStringLiteral("tubo.json"));
    // A pipe nobody writes to: a plain open for reading would wait for a writer that does not
    // come.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tubo).constData(), 0600), 0);
    const QString carpeta = dir.filePath(QStringLiteral("carpeta.json"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    // The three have a name like any definition, so the kind of file has to be looked at before it
    // is read. The message must give the report and, after a colon, the reason.
    for (const QString& ruta : {cero, tubo, carpeta}) {
        try {
            loadDefinition(ruta);
            ADD_FAILURE() << ruta.toStdString();
        } catch (const platform::VbError& e) {
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("No se puede abrir el reporte ")))
                << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral(": "))) << e.description().toStdString();
        }
    }
}

// A damaged definition is named by its full path, through both readers and in a sub-report: a
// site's copy may be the one read, and its base name alone would not tell which.
TEST(ReportDefinitionFile, ADamagedDefinitionIsNamedByItsFullPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ruta = dir.filePath(QStringLiteral("RETIVA.json"));
    // The last member is what the message adds after the path: nothing for the report itself, " /
    // Pie" when the fault lies in the sub-report of that name.
    const struct {
        const char* caso;
        QByteArray datos;
        const char* donde;
    } casos[] = {
        {"cortado", "{ \"query\": { \"select\": \"SELECT 1\" }, \"detail\": { \"elem", ""},
        {"sub-reporte", "{ \"query\": { \"select\": \"SELECT 1\" }, \"subreports\": { \"Pie\": { \"query\": "
                        "{ \"select\": \"SELECT 1\" }, \"detail\": { \"elements\": [ { \"type\": \"chart\" } ] } } } }",
         " / Pie"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.datos);
        f.close();
        // Both places are filled by one call to arg, so a percent sign in the temporary path is
        // not taken for another place to fill.
        const QString esperado = QStringLiteral("Definición de reporte inválida (%1%2): ")
                                     .arg(QDir::toNativeSeparators(ruta), QString::fromLatin1(c.donde));
        // The same damaged file goes through the plain and the caching reader, and both must tell
        // it in the same words.
        for (const bool cache : {false, true}) {
            try {
                if (cache)
                    cachedDefinition(ruta);
                else
                    loadDefinition(ruta);
                ADD_FAILURE() << "read";
            } catch (const platform::VbError& e) {
                EXPECT_TRUE(e.description().startsWith(esperado)) << e.description().toStdString();
            }
        }
    }
}

namespace {

// Writes a file anew, dropping what it held. The file is closed on return, so the bytes are there
// for the reader called next.
void escribe(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

// A definition is parsed once while its file holds the same bytes; a file written again at once,
// to the same size and within the same clock tick, is parsed again, and a broken one never stays.
TEST(ReportDefinitionFile, KeptParsedWhileTheFileHoldsTheSameBytes) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("Cpte.json"));
    escribe(ruta, R"({ "query": { "select": "SELECT 1 AS A" } })");
    const auto a = cachedDefinition(ruta);
    // Compares the pointers, not the contents: the second call must hand back the very same parsed
    // object.
    EXPECT_EQ(cachedDefinition(ruta), a);
    EXPECT_EQ(a->select, QStringLiteral("SELECT 1 AS A"));
    EXPECT_EQ(a->folder, QFileInfo(ruta).absolutePath());

    // The new text differs in one digit and has the same length, so neither the size nor a coarse
    // file time gives the change away. The bytes themselves must be compared.
    escribe(ruta, R"({ "query": { "select": "SELECT 2 AS A" } })");
    const auto b = cachedDefinition(ruta);
    EXPECT_EQ(b->select, QStringLiteral("SELECT 2 AS A"));
    // The old one stays whole for a report still holding it.
    EXPECT_EQ(a->select, QStringLiteral("SELECT 1 AS A"));

    escribe(ruta, R"({ "query": { "select": "SELECT 2 AS A" )");
    // Asked twice on purpose: the first failure must neither leave a half-read definition behind
    // nor bring back the good one from before.
    EXPECT_THROW(cachedDefinition(ruta), platform::VbError);
    EXPECT_THROW(cachedDefinition(ruta), platform::VbError);
    QFile::remove(ruta);
    // With the file gone, the copy kept in memory must not be served in its place.
    EXPECT_THROW(cachedDefinition(ruta), platform::VbError);
    escribe(ruta, R"({ "query": { "select": "SELECT 3 AS A" } })");
    EXPECT_EQ(cachedDefinition(ruta)->select, QStringLiteral("SELECT 3 AS A"));
}

// The pictures to copy beside a definition: every band, group and sub-report; never one named by
// an absolute path or one reaching out of the folder.
TEST(ReportDefinitionFile, RelativeImagesOfEveryBandGroupAndSubreport) {
    QTemporaryDir dir;
    // The names come back in the order header, group, sub-report. "logo.png" is used twice but
    // listed once. The absolute path, the one that climbs out with "../" and the picture taken
    // from a field are left out. The files themselves need not exist.
    const auto d = parseDefinition(R"({
        "query": { "select": "SELECT 1 AS A" },
        "pageHeader": { "height": 5, "elements": [ { "type": "image", "file": "logo.png" },
                                                   { "type": "Image", "file": "/etc/fijo.png" },
                                                   { "type": "image", "field": "FOTO" } ] },
        "groups": [ { "column": "A", "footer": { "height": 5, "elements": [
            { "type": "image", "file": "img/pie.png" }, { "type": "image", "file": "../fuera.png" } ] } } ],
        "subreports": { "Sub": { "query": { "select": "SELECT 2 AS B" },
            "detail": { "height": 5, "elements": [ { "type": "image", "file": "logo.png" },
                                                   { "type": "image", "file": "sub.png" } ] } } }
    })",
                                   dir.path(), QStringLiteral("X.json"));
    EXPECT_EQ(relativeImages(*d), (QStringList{QStringLiteral("logo.png"), QStringLiteral("img/pie.png"),
                                               QStringLiteral("sub.png")}));
}

} // namespace

namespace {

// A form put in or taken out of a folder left alone for a while is found, or missed, at once; one
// of another case is found by any case.
TEST(ReportLocator, FindsWhatTheFolderHoldsNowAfterAChange) {
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    escribe(carpeta + QStringLiteral("/UNO.json"), "{}");
    const QStringList carpetas{carpeta};
    // A folder is only kept listed once its times are older than the clock's tick can hide.
    QThread::msleep(2200);
    // The second round repeats both questions, so that a kept listing gets the chance to answer
    // them, the miss as well as the hit.
    for (int vez = 0; vez < 2; ++vez) {
        EXPECT_EQ(locateReportDefinition(QStringLiteral("uno.rpt"), carpetas), carpeta + QStringLiteral("/UNO.json"));
        EXPECT_EQ(locateReportDefinition(QStringLiteral("DOS"), carpetas), QString());
    }
    // "DOS" was just missed twice. The new file must be found at once, so a remembered miss may
    // not outlast a change in the folder. The path returned keeps the spelling on disk.
    escribe(carpeta + QStringLiteral("/Dos.json"), "{}");
    EXPECT_EQ(locateReportDefinition(QStringLiteral("DOS"), carpetas), carpeta + QStringLiteral("/Dos.json"));
    ASSERT_TRUE(QFile::remove(carpeta + QStringLiteral("/UNO.json")));
    // The reverse case: a form that was found before must not be given from a kept listing once it
    // is deleted, while the other one is still found.
    EXPECT_EQ(locateReportDefinition(QStringLiteral("uno.rpt"), carpetas), QString());
    EXPECT_EQ(locateReportDefinition(QStringLiteral("DOS"), carpetas), carpeta + QStringLiteral("/Dos.json"));
}

} // namespace
