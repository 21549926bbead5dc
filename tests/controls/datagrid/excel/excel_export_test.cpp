// Workbooks written by the export, read back with openpyxl.
#include "controls/datagrid/excel/modexportarexcel.h"
#include "controls/datagrid/excel/ui/cartel_exportacion.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "db/statements.h"
#include "formkit/dll_display.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "scripted_dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <charconv>
#include <gtest/gtest.h>
#include <string_view>

using namespace ModExportarExcel;

namespace {

// The Debian interpreter, which has openpyxl.
QString python() {
    // The fixed path is tried first, so another python3 found earlier on PATH, perhaps without
    // openpyxl, is not picked; the bare name is left for machines that lack that file.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// Runs the LEER_XLSX script on the workbook and parses its standard output as JSON. The checks are
// EXPECT, not ASSERT, because the function returns a value: after a timeout or a script error it
// still returns, with an empty object if the output is not valid JSON, and the caller's own checks
// then fail too.
QJsonObject leeLibro(const QString& ruta) {
    QProcess p;
    p.start(python(), {QStringLiteral(LEER_XLSX), ruta});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Stands in for the progress window. The export gets each instance through a unique_ptr and
// destroys it, so the counts live in an Estado owned by the fixture and can be read after the
// export has ended.
class FakeProgreso : public Progreso {
public:
    struct Estado {
        int inicios = 0, refrescos = 0, cierres = 0;
        int cancelarEn = 0; // refresh that cancels (0: never)
        QStringList lineas;
        // Runs inside the export, in the middle of a refresh; a test uses it to call the export
        // again while one is still under way.
        std::function<void()> alRefrescar;
    };
    explicit FakeProgreso(Estado& e) : m_e(e) {}
    void inicio(const QString&) override { ++m_e.inicios; }
    // The counter goes up before the comparison, so cancelarEn = 3 makes the third call the first
    // to return true, which asks the export to stop. Later calls would return true as well. The
    // hook runs before the answer is given.
    bool mostrar(const QString& a, const QString& b, const QString& c) override {
        ++m_e.refrescos;
        m_e.lineas << a + u'|' + b + u'|' + c;
        if (m_e.alRefrescar) m_e.alRefrescar();
        return m_e.cancelarEn > 0 && m_e.refrescos >= m_e.cancelarEn;
    }
    void cerrar() override { ++m_e.cierres; }

private:
    Estado& m_e;
};

// Each test gets its own SQLite file, but the database object, the launcher, the progress factory
// and the refresh interval are global to the process. SetUp changes them and TearDown must put
// them back, or the next test would start from this one's state.
class ExcelExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString ruta = dir.filePath(QStringLiteral("excel.db"));
        {
            // Creates the database file with a short-lived connection and closes it, so that the
            // shared connection opened below finds a file already there.
            db::Connection cnn;
            cnn.setCreateIfMissing(true);
            cnn.Open(db::sqliteConnectionText(ruta));
            cnn.Close();
        }
        DB_Dll& base = gDB();
        base.gServidor = QStringLiteral("SQLITE");
        base.gDBName = ruta;
        base.OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
        ASSERT_TRUE(base.gOpenFlag);
        base.gEsAdmin = true;
        // install() hands back the launcher that was in place; it is kept so that TearDown can
        // restore it.
        anterior = platform::Launcher::install(lanzador);
        // The factory captures the fixture, so it must not outlive it: TearDown replaces it with
        // an empty one before the fixture is destroyed.
        setFabricaProgreso([this] { return std::make_unique<FakeProgreso>(progreso); });
        setIntervaloRefresco(100);
    }
    // GoogleTest also calls this when an ASSERT in SetUp has failed, so the connection may never
    // have been opened; hence the State() test before Close(). The connection is closed here,
    // before the QTemporaryDir member is destroyed and deletes the database file.
    void TearDown() override {
        setFabricaProgreso({});
        setIntervaloRefresco(100);
        platform::Launcher::install(anterior);
        DB_Dll& base = gDB();
        if (base.gCnn.State() != db::adStateClosed) base.gCnn.Close();
        base.gOpenFlag = false;
        base.gEsAdmin = false;
        // A scripted answer that no dialog asked for fails the test, which catches a question that
        // should have appeared and did not.
        EXPECT_TRUE(dialogos->allAnswersUsed());
    }
    void ejecuta(const QString& sql) { gDB().gCnn.Execute(sql); }
    // A table of `filas` rows: A text, B int, IMPORTE decimal, SALDO decimal.
    void tablaImportes(int filas) {
        // Row i holds 'fila i', i, i.25 and i * 10, so row 3 is 'fila 3', 3, 3.25, 30. The totals
        // expected in the tests follow from this: over n rows IMPORTE adds up to n(n+1)/2 + n *
        // 0.25 and SALDO to 10 times n(n+1)/2. With 0 rows the table exists but is empty.
        ejecuta(QStringLiteral(
            "CREATE TABLE t (A varchar(10), B int, IMPORTE decimal(18,2), SALDO decimal(18,2))"));
        for (int i = 1; i <= filas; ++i)
            ejecuta(QStringLiteral("INSERT INTO t VALUES ('fila %1', %1, %1.25, %2)").arg(i).arg(i * 10));
    }
    // Exports to a file and reads it back.
    QJsonObject exporta(QString sql, const QString& titulo = {}, const QString& subtitulo = {},
                        const QString& suma = {},
                        ResultadoExportacion esperado = ResultadoExportacion::Completa) {
        // The name is the same at each call, so a second export within one test replaces the
        // first; read what is needed from the returned object, not from the file later on.
        const QString archivo = dir.filePath(QStringLiteral("salida.xlsx"));
        EXPECT_EQ(ExportarExcelPorRS(sql, 0, titulo, subtitulo, archivo, nullptr, 0, suma), esperado);
        EXPECT_TRUE(QFile::exists(archivo));
        return leeLibro(archivo);
    }
    // A cell the reader did not report comes back as an empty object, whose values read as "" or
    // 0. To check that a cell is absent use hay(), since an empty value alone does not prove it.
    static QJsonObject celda(const QJsonObject& libro, const char* ref) {
        return libro[QStringLiteral("cells")].toObject()[QLatin1String(ref)].toObject();
    }
    static bool hay(const QJsonObject& libro, const char* ref) {
        return libro[QStringLiteral("cells")].toObject().contains(QLatin1String(ref));
    }
    // Lists workbooks the export named itself, which it does when it is given no file path. They
    // go to the program's temporary folder and not to the fixture's directory.
    QStringList archivosTemporales() const {
        return QDir(platform::paths::tempFolder()).entryList({QStringLiteral("Exportacion_*")}, QDir::Files);
    }

    QTemporaryDir dir;
    testsupport::ScopedDialogs dialogos;
    std::shared_ptr<platform::RecordingLauncher> lanzador = std::make_shared<platform::RecordingLauncher>();
    std::shared_ptr<platform::Launcher> anterior;
    FakeProgreso::Estado progreso;
};

TEST(LetraColumnaExcel, NombraCadaColumnaHastaXFD) {
    // The index is zero-based and the letters have no zero digit: A to Z take 0 to 25, the 676
    // two-letter names take 26 to 701, so 702 is AAA. XFD, index 16383, is the last column of an
    // xlsx sheet; one past it, or a negative index, gives an empty name.
    const std::pair<int, const char*> casos[] = {{0, "A"},       {25, "Z"},   {26, "AA"},
                                                 {51, "AZ"},     {52, "BA"},  {702, "AAA"},
                                                 {16383, "XFD"}, {16384, ""}, {-1, ""}};
    for (const auto& [indice, letras] : casos)
        EXPECT_EQ(LetraColumnaExcel(indice), QString::fromLatin1(letras)) << indice;
}

// Without title or subtitle the header takes row 1 and data starts at row 2. Shading goes by data
// row: the first (A2) is plain, the second (A3) grey, the third (A4) plain again. max_row 4 is the
// header plus three records, so no total row was added.
TEST_F(ExcelExportTest, SinTituloCabeceraEnFilaUnoYSombreadoAlterno) {
    tablaImportes(3);
    const QJsonObject l = exporta(QStringLiteral("SELECT * FROM t"));
    EXPECT_EQ(l[QStringLiteral("sheets")].toVariant().toStringList(), (QStringList{"Hoja1", "Hoja2"}));
    const QJsonObject a1 = celda(l, "A1");
    EXPECT_EQ(a1["value"].toString(), "A");
    EXPECT_EQ(a1["fill"].toString(), "FF0000FF");
    EXPECT_EQ(a1["color"].toString(), "FFFFFFFF");
    EXPECT_TRUE(a1["bold"].toBool());
    EXPECT_EQ(a1["border"].toString(), "thin");
    EXPECT_EQ(celda(l, "D1")["value"].toString(), "SALDO");
    EXPECT_EQ(celda(l, "A2")["value"].toString(), "fila 1");
    EXPECT_TRUE(celda(l, "A2")["fill"].isNull());
    EXPECT_EQ(celda(l, "A3")["fill"].toString(), "FFC0C0C0");
    EXPECT_EQ(celda(l, "B3")["fill"].toString(), "FFC0C0C0");
    EXPECT_TRUE(celda(l, "A4")["fill"].isNull());
    EXPECT_EQ(celda(l, "A2")["size"].toDouble(), 11);
    EXPECT_EQ(l["max_row"].toInt(), 4);
    EXPECT_TRUE(lanzador->requests.empty()); // saved, not shown
}

// A title pushes the header to row 2 and the data to rows 3 to 12, so the total lands in row 13
// and its formula must start at C3. Starting at C2 would take in the header cell.
TEST_F(ExcelExportTest, TituloYTotalSumanDesdeLaPrimeraFilaDeDatos) {
    tablaImportes(10);
    const QJsonObject l =
        exporta(QStringLiteral("SELECT * FROM t"), QStringLiteral("Pagos"), {}, QStringLiteral("IMPORTE"));
    const QJsonObject b1 = celda(l, "B1");
    EXPECT_EQ(b1["value"].toString(), "Pagos");
    EXPECT_EQ(b1["color"].toString(), "FFFF0000");
    EXPECT_EQ(b1["size"].toDouble(), 16);
    EXPECT_TRUE(b1["bold"].toBool());
    const QString hoy = ModGlobal::ObtieneFechaServidor().toString(QStringLiteral("dd/MM"));
    EXPECT_EQ(celda(l, "D1")["value"].toString(), hoy);
    EXPECT_EQ(celda(l, "D1")["size"].toDouble(), 16);
    EXPECT_EQ(celda(l, "C2")["value"].toString(), "IMPORTE");
    EXPECT_EQ(celda(l, "A3")["value"].toString(), "fila 1");
    const QJsonObject c13 = celda(l, "C13");
    EXPECT_EQ(c13["value"].toString(), "=SUM(C3:C12)");
    // openpyxl does not evaluate formulas, so this is the result the export itself stored beside
    // the formula: 1 + 2 + ... + 10 = 55, plus ten times 0.25, which is 57.5.
    EXPECT_DOUBLE_EQ(c13["cached"].toDouble(), 55 + 10 * 0.25);
    EXPECT_TRUE(c13["bold"].toBool());
    EXPECT_FALSE(hay(l, "D13"));
}

TEST_F(ExcelExportTest, SinTituloElTotalEmpiezaEnLaFilaDos) {
    tablaImportes(10);
    const QJsonObject l = exporta(QStringLiteral("SELECT * FROM t"), {}, {}, QStringLiteral("IMPORTE"));
    EXPECT_EQ(celda(l, "C12")["value"].toString(), "=SUM(C2:C11)");
}

// A subtitle on its own also takes up row 1, so the header is in row 2, data in rows 3 and 4 and
// the totals in row 5. The blank after the comma must not become part of the second name, or SALDO
// would match no column and D5 would stay empty. SALDO adds 10 + 20 = 30.
TEST_F(ExcelExportTest, DosNombresDeTotalConBlancoDespuesDeLaComa) {
    tablaImportes(2);
    const QJsonObject l = exporta(QStringLiteral("SELECT * FROM t"), {}, QStringLiteral("Sub"),
                                  QStringLiteral("IMPORTE, SALDO"));
    EXPECT_EQ(celda(l, "A1")["value"].toString(), "Sub");
    EXPECT_EQ(celda(l, "A2")["value"].toString(), "A");
    EXPECT_EQ(celda(l, "C5")["value"].toString(), "=SUM(C3:C4)");
    EXPECT_EQ(celda(l, "D5")["value"].toString(), "=SUM(D3:D4)");
    EXPECT_DOUBLE_EQ(celda(l, "D5")["cached"].toDouble(), 30);
}

TEST_F(ExcelExportTest, TiposDeValor) {
    ejecuta(QStringLiteral("CREATE TABLE tipos (ENTERO int, IMPORTE decimal(18,2), FLOTANTE float, CERO int, "
                           "CODIGO varchar(10), NULO varchar(10), FECHA datetime, FhUltimoCosto datetime, "
                           "TEXTOFECHA varchar(10), HORA time, PALABRA varchar(10), NULONUM decimal(18,2))"));
    // FECHA and FhUltimoCosto get the same instant on purpose: the first keeps its time and the
    // second loses it, so the difference comes from the column name. CODIGO has leading zeros that
    // a conversion to number would drop.
    ejecuta(QStringLiteral(
        "INSERT INTO tipos VALUES (42, 1234.5, 0.125, 0, '00123', NULL, '2020-12-25 10:30:00', "
        "'2020-12-25 10:30:00', '17/03/' + '2025', '10:30', '  hola  ', NULL)"));
    const QJsonObject l = exporta(QStringLiteral("SELECT * FROM tipos"));
    struct Caso {
        const char* ref;
        const char* tipo;
        const char* valor;
        const char* formato;
    };
    // Zero is written as 0 and not left blank, while NULL gives an empty cell that still carries
    // its column's format: text for NULO, two decimals for NULONUM. The spaces around 'hola' are
    // trimmed.
    const Caso casos[] = {
        {"A2", "int", "42", "General"},
        {"B2", "float", "1234.5", "#,##0.00"},
        {"C2", "float", "0.125", "General"},
        {"D2", "int", "0", "General"},
        {"E2", "str", "00123", "@"},
        {"F2", "empty", "", "@"},
        {"G2", "datetime", "2020-12-25T10:30:00", "dd/mm/yyyy hh:mm:ss"},
        {"H2", "datetime", "2020-12-25T00:00:00", "dd/mm/yyyy"},
        {"I2", "datetime", "2025-03-17T00:00:00", "dd/mm/yyyy"},
        {"J2", "time", "10:30:00", "hh:mm:ss"},
        {"K2", "str", "hola", "General"},
        {"L2", "empty", "", "#,##0.00"},
    };
    for (const Caso& c : casos) {
        const QJsonObject o = celda(l, c.ref);
        EXPECT_EQ(o["type"].toString(), QLatin1String(c.tipo)) << c.ref;
        // Going through QVariant turns numbers, texts and null into one string form, so a single
        // table can hold the expected values; the type column keeps 0 and "0" apart.
        EXPECT_EQ(o["value"].toVariant().toString(), QLatin1String(c.valor)) << c.ref;
        EXPECT_EQ(o["format"].toString(), QLatin1String(c.formato)) << c.ref;
    }
}

// Every amount equals the database's: a number up to 15 significant digits (what Excel keeps), the
// exact figure as text past them; a total over such a column is the exact sum, as text too.
TEST_F(ExcelExportTest, CadaImporteIgualAlDeLaBase) {
    ejecuta(QStringLiteral("CREATE TABLE grandes (N int, IMPORTE decimal(19,2), CANTIDAD bigint)"));
    // The values sit on both sides of the 15-digit limit. 9999999999999.99 has 13 + 2 = 15 digits
    // and stays a number; 10000000000000.01 has 16 and becomes text. The bigint column does the
    // same with 999999999999999 and 1000000000000001.
    ejecuta(QStringLiteral("INSERT INTO grandes VALUES (1, 0.01, 1); "
                           "INSERT INTO grandes VALUES (2, 9999999999999.99, 999999999999999); "
                           "INSERT INTO grandes VALUES (3, 10000000000000.01, 1000000000000001); "
                           "INSERT INTO grandes VALUES (4, 99999999999999.99, -9223372036854775807); "
                           "INSERT INTO grandes VALUES (5, -80000000000000.01, 0)"));
    const QJsonObject l = exporta(QStringLiteral("SELECT * FROM grandes ORDER BY N"), {}, {},
                                  QStringLiteral("IMPORTE"));
    struct Caso {
        const char* ref;
        const char* tipo;
        const char* valor;
        const char* formato;
    };
    // Amounts written as text use points for thousands and a comma for decimals, while bigint
    // texts have no separators. The total in B7 runs 10000000000000.00, 20000000000000.01,
    // 120000000000000.00 and, after the negative row, 39999999999999.99: 16 digits, so text.
    // Adding doubles could not be relied on to keep the cents.
    const Caso casos[] = {
        {"B2", "float", "0.01", "#,##0.00"},
        {"B3", "float", "9999999999999.99", "#,##0.00"},
        {"B4", "str", "10.000.000.000.000,01", "@"},
        {"B5", "str", "99.999.999.999.999,99", "@"},
        {"B6", "str", "-80.000.000.000.000,01", "@"},
        {"C3", "int", "999999999999999", "General"},
        {"C4", "str", "1000000000000001", "@"},
        {"C5", "str", "-9223372036854775807", "@"},
        {"B7", "str", "39.999.999.999.999,99", "@"},
    };
    for (const Caso& c : casos) {
        const QJsonObject o = celda(l, c.ref);
        EXPECT_EQ(o["type"].toString().toStdString(), c.tipo) << c.ref;
        EXPECT_EQ(o["value"].toVariant().toString().toStdString(), c.valor) << c.ref;
        EXPECT_EQ(o["format"].toString().toStdString(), c.formato) << c.ref;
    }
}

// Amounts around 2^53 ten-thousandths: each number cell is the double nearest to the exact figure
// (as strtod reads its text), and a figure past 15 significant digits goes whole, as text.
TEST_F(ExcelExportTest, ImportesGrandesSonElDobleMasCercanoOSuTexto) {
    struct Caso {
        const char* importe;
        const char* texto; // empty: a number cell
    };
    // 5156015171001.05 is 51560151710010500 ten-thousandths, above 2^53, where a double can't hold
    // each integer. Converting that integer to double and then dividing rounds twice and may miss
    // the nearest value by one step. 900719925474.0992 is exactly 2^53 ten-thousandths, but its 16
    // digits already make it text.
    const Caso casos[] = {
        {"5156015171001.05", ""},
        {"-5156015171001.05", ""},
        {"9454603651631.10", ""},
        {"6867240333270.48", ""},
        {"-6867240333270.48", ""},
        {"900719925474.0992", "900.719.925.474,0992"},
        {"-900719925474.0992", "-900.719.925.474,0992"},
        {"922337203685477.58", "922.337.203.685.477,58"},
        {"-922337203685477.58", "-922.337.203.685.477,58"},
    };
    ejecuta(QStringLiteral("CREATE TABLE grandes (N int, IMPORTE money)"));
    int n = 0;
    for (const Caso& c : casos)
        ejecuta(QStringLiteral("INSERT INTO grandes VALUES (%1, %2)").arg(++n).arg(QLatin1String(c.importe)));
    const QJsonObject l = exporta(QStringLiteral("SELECT * FROM grandes ORDER BY N"));
    // Restarts at 1 so that the first ++n gives row 2, below the header. ORDER BY N keeps the
    // sheet rows in step with the cases.
    n = 1;
    for (const Caso& c : casos) {
        const QJsonObject o = celda(l, QStringLiteral("B%1").arg(++n).toLatin1().constData());
        if (*c.texto) {
            EXPECT_EQ(o["type"].toString().toStdString(), "str") << c.importe;
            EXPECT_EQ(o["value"].toString().toStdString(), c.texto) << c.importe;
            continue;
        }
        const std::string_view t(c.importe);
        double cercano = 0;
        std::from_chars(t.data(), t.data() + t.size(), cercano);
        EXPECT_EQ(o["type"].toString().toStdString(), "float") << c.importe;
        // Plain equality is deliberate: EXPECT_DOUBLE_EQ accepts values up to 4 representable
        // steps apart and would let through the very error this test looks for.
        EXPECT_EQ(o["value"].toDouble(), cercano) << c.importe << " " << o["value"].toDouble();
        EXPECT_EQ(o["format"].toString().toStdString(), "#,##0.00") << c.importe;
    }
}

TEST_F(ExcelExportTest, FhUltimoCostoEnTextoEsSoloFecha) {
    ejecuta(QStringLiteral("CREATE TABLE costos (FhUltimoCosto varchar(20), OTRA varchar(20))"));
    // Both columns are varchar and hold the same text, so the type can't tell them apart: the name
    // FhUltimoCosto alone makes the export drop 10:30.
    ejecuta(QStringLiteral("INSERT INTO costos VALUES ('25/12/' + '2020 10:30', '25/12/' + '2020 10:30')"));
    const QJsonObject l = exporta(QStringLiteral("SELECT * FROM costos"));
    EXPECT_EQ(celda(l, "A2")["value"].toString(), "2020-12-25T00:00:00");
    EXPECT_EQ(celda(l, "A2")["format"].toString(), "dd/mm/yyyy");
    EXPECT_EQ(celda(l, "B2")["value"].toString(), "2020-12-25T10:30:00");
    EXPECT_EQ(celda(l, "B2")["format"].toString(), "dd/mm/yyyy hh:mm:ss");
}

// A text that holds a stored date (day first, or as a database writes it, with or without its
// time) is a date cell; any other text, an impossible day included, stays text.
TEST_F(ExcelExportTest, UnTextoConFechaGuardadaEsFecha) {
    const struct {
        const char* valor; // SQL
        const char* tipo;
        const char* esperado;
        const char* formato;
    } casos[] = {
        {"'17/03/' + '2025'", "datetime", "2025-03-17T00:00:00", "dd/mm/yyyy"},
        {"'17/03/' + '2025 10:30'", "datetime", "2025-03-17T10:30:00", "dd/mm/yyyy hh:mm:ss"},
        {"'2025-03-' + '17'", "datetime", "2025-03-17T00:00:00", "dd/mm/yyyy"},
        {"'2025-03-' + '17 10:30:15'", "datetime", "2025-03-17T10:30:15", "dd/mm/yyyy hh:mm:ss"},
        {"'2025-03-' + '17T10:30:15.250'", "datetime", "2025-03-17T10:30:15", "dd/mm/yyyy hh:mm:ss"},
        {"'17/3/' + '25'", "datetime", "2025-03-17T00:00:00", "dd/mm/yyyy"},
        {"'31/02/' + '2025'", "str", "31/02/2025", "General"},
        {"'2025-03-' + '17 25:00'", "str", "2025-03-17 25:00", "General"},
    };
    ejecuta(QStringLiteral("CREATE TABLE textos (N int, T varchar(30))"));
    int n = 0;
    for (const auto& c : casos)
        ejecuta(QStringLiteral("INSERT INTO textos VALUES (%1, %2)").arg(++n).arg(QLatin1String(c.valor)));
    // N serves for ordering and is not selected, so T is the first exported column and the cells
    // are A2, A3 and so on.
    const QJsonObject l = exporta(QStringLiteral("SELECT T FROM textos ORDER BY N"));
    n = 1;
    for (const auto& c : casos) {
        const QJsonObject o = celda(l, QStringLiteral("A%1").arg(++n).toLatin1().constData());
        EXPECT_EQ(o["type"].toString().toStdString(), c.tipo) << c.valor;
        EXPECT_EQ(o["value"].toVariant().toString().toStdString(), c.esperado) << c.valor;
        EXPECT_EQ(o["format"].toString().toStdString(), c.formato) << c.valor;
    }
}

// The comparison is case-sensitive both ways: the field "ID" is left out, while the alias "Id" is
// exported and is not taken for the requested total "ID". With one record in row 2, a total would
// have shown up in A3.
TEST_F(ExcelExportTest, ElCampoIDQuedaFueraYIdNo) {
    ejecuta(QStringLiteral("CREATE TABLE ids (ID int, Id2 int, NOMBRE varchar(10))"));
    ejecuta(QStringLiteral("INSERT INTO ids VALUES (1, 2, 'x')"));
    const QJsonObject l =
        exporta(QStringLiteral("SELECT ID, Id2 AS Id, NOMBRE FROM ids"), {}, {}, QStringLiteral("ID"));
    EXPECT_EQ(celda(l, "A1")["value"].toString(), "Id");
    EXPECT_EQ(celda(l, "B1")["value"].toString(), "NOMBRE");
    EXPECT_EQ(l["max_column"].toInt(), 2);
    EXPECT_FALSE(hay(l, "A3")); // "ID" is no exported field: no total
}

// With four columns the date goes in the last one, D1. With two, the last is B, where the title
// already is, so the date moves on to C1.
TEST_F(ExcelExportTest, DosColumnasConTituloNoPisanElTitulo) {
    tablaImportes(1);
    const QJsonObject l = exporta(QStringLiteral("SELECT A, B FROM t"), QStringLiteral("Titulo"));
    EXPECT_EQ(celda(l, "B1")["value"].toString(), "Titulo");
    EXPECT_EQ(celda(l, "C1")["value"].toString(),
              ModGlobal::ObtieneFechaServidor().toString(QStringLiteral("dd/MM")));
}

// Column 53 has index 52, the first whose name starts with B (BA). Both records are equal, so the
// total is 53 + 53 = 106.
TEST_F(ExcelExportTest, TotalEnLaColumna53) {
    QStringList cols, valores;
    for (int i = 1; i <= 53; ++i) {
        cols << QStringLiteral("C%1 int").arg(i);
        valores << QString::number(i);
    }
    ejecuta(QStringLiteral("CREATE TABLE ancha (%1)").arg(cols.join(u',')));
    ejecuta(QStringLiteral("INSERT INTO ancha VALUES (%1)").arg(valores.join(u',')));
    ejecuta(QStringLiteral("INSERT INTO ancha VALUES (%1)").arg(valores.join(u',')));
    const QJsonObject l = exporta(QStringLiteral("SELECT * FROM ancha"), {}, {}, QStringLiteral("C53"));
    EXPECT_EQ(celda(l, "BA4")["value"].toString(), "=SUM(BA2:BA3)");
    EXPECT_DOUBLE_EQ(celda(l, "BA4")["cached"].toDouble(), 106);
}

TEST_F(ExcelExportTest, AnchosPorTamanoDefinidoOAjustadosTrasUnaFecha) {
    ejecuta(QStringLiteral("CREATE TABLE anchos (N int, M varchar(900), G varchar(27000))"));
    ejecuta(QStringLiteral("INSERT INTO anchos VALUES (1, 'abc', 'x')"));
    // With no date cell the width comes from the declared size and not from the content: M holds
    // just 'abc' yet is wider than N. G stops at 255 characters, the widest column Excel allows,
    // which is stored as 255.7109375.
    QJsonObject w = exporta(QStringLiteral("SELECT * FROM anchos"))["widths"].toObject();
    EXPECT_DOUBLE_EQ(w["A"].toDouble(), 6.28515625);
    EXPECT_DOUBLE_EQ(w["B"].toDouble(), 10.7109375);
    EXPECT_DOUBLE_EQ(w["C"].toDouble(), 255.7109375);

    // With a date cell every column fits its longest text + 2 (the header counts).
    ejecuta(QStringLiteral("CREATE TABLE fechas (LARGO varchar(900), F datetime)"));
    ejecuta(QStringLiteral("INSERT INTO fechas VALUES ('abcdef', '2024-01-02')"));
    w = exporta(QStringLiteral("SELECT * FROM fechas"))["widths"].toObject();
    // Turns a width in characters into the one stored in the file, at 7 pixels per character plus
    // 5 of padding, cut down to 1/256. For 8: 56 + 5 = 61 pixels, 61 / 7 = 8.714..., stored as
    // 8.7109375.
    auto guardado = [](double ancho) {
        return std::floor((std::floor(7 * ancho + 0.5) + 5) / 7 * 256) / 256;
    };
    // "abcdef" has 6 characters, longer than the header LARGO with 5, so 6 + 2 = 8. The date
    // counts as the 10 characters it shows without its midnight time, so 10 + 2 = 12.
    EXPECT_DOUBLE_EQ(w["A"].toDouble(), guardado(8));  // "abcdef"
    EXPECT_DOUBLE_EQ(w["B"].toDouble(), guardado(12)); // "02/01/2024"
}

TEST_F(ExcelExportTest, ResultadoVacioBorraElArchivoYNoEscribeNada) {
    tablaImportes(0);
    const QString archivo = dir.filePath(QStringLiteral("viejo.xlsx"));
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("viejo");
    f.close();
    QString sql = QStringLiteral("SELECT * FROM t");
    // An empty result is no error: it has its own return value and shows no dialog. The earlier
    // file must go all the same, or the user could take it for the result of this query.
    EXPECT_EQ(ExportarExcelPorRS(sql, -1, {}, {}, archivo, nullptr, 0, {}), ResultadoExportacion::SinFilas);
    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_TRUE(lanzador->requests.empty());
    EXPECT_TRUE(archivosTemporales().isEmpty());
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(ExcelExportTest, ConsultaConErrorPreguntaYNoEscribe) {
    // The answer has to be queued before the export runs, because the dialog appears inside the
    // call. Exactly one dialog is expected: once the query error has been reported, the export
    // adds no notice of its own.
    dialogos->answer(platform::mb::Abort);
    QString sql = QStringLiteral("SELEC * FRM nada");
    const QString archivo = dir.filePath(QStringLiteral("x.xlsx"));
    EXPECT_EQ(ExportarExcelPorRS(sql, 0, {}, {}, archivo, nullptr, 0, {}), ResultadoExportacion::Fallida);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].title.contains(QStringLiteral("AbrirRecordset")));
    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_TRUE(lanzador->requests.empty());
}

TEST_F(ExcelExportTest, CancelarDejaLasFilasEscritasSinTotales) {
    tablaImportes(6);
    // With interval 0 each record causes a refresh, so the count of refreshes equals the record
    // number and cancelarEn = 3 cancels at record 3.
    setIntervaloRefresco(0);
    progreso.cancelarEn = 3;
    QString sql = QStringLiteral("SELECT * FROM t");
    EXPECT_EQ(ExportarExcelPorRS(sql, -1, {}, {}, {}, nullptr, 0, QStringLiteral("IMPORTE")),
              ResultadoExportacion::Cancelada);
    EXPECT_EQ(progreso.inicios, 1);
    EXPECT_EQ(progreso.cierres, 1);
    EXPECT_EQ(progreso.lineas.value(0), "Exportando a Excel|Espere Por Favor|1 de 6");
    EXPECT_EQ(progreso.lineas.value(2), "Exportando a Excel|Espere Por Favor|3 de 6");
    // A cancelled export is still opened for the user, with what was written so far.
    ASSERT_EQ(lanzador->requests.size(), 1u);
    EXPECT_EQ(lanzador->requests[0].kind, platform::LaunchRequest::Kind::File);
    const QString ruta = lanzador->requests[0].target;
    EXPECT_TRUE(QFileInfo(ruta).fileName().startsWith(QStringLiteral("Exportacion_")));
    EXPECT_TRUE(ruta.endsWith(QStringLiteral(".xlsx")));
    const QJsonObject l = leeLibro(ruta);
    // The refresh comes before the record is written, so cancelling at record 3 leaves records 1
    // and 2 in rows 2 and 3. Row 4 holds neither the third record nor the total that was asked
    // for.
    EXPECT_EQ(celda(l, "A3")["value"].toString(), "fila 2");
    EXPECT_FALSE(hay(l, "A4"));
    EXPECT_EQ(l["max_row"].toInt(), 3);
}

TEST_F(ExcelExportTest, SegundaLlamadaDuranteUnaExportacion) {
    tablaImportes(5);
    setIntervaloRefresco(0);
    std::optional<ResultadoExportacion> segunda;
    // The hook runs at each refresh, so the optional limits the nested call to one attempt. That
    // call must be refused before it touches the export under way, which exporta() then expects to
    // end as Completa with its total over the five rows.
    progreso.alRefrescar = [&] {
        if (segunda) return;
        QString otra = QStringLiteral("SELECT * FROM t");
        segunda = ExportarExcelPorRS(otra, -1, {}, {}, {}, nullptr, 0, {});
    };
    const QJsonObject l = exporta(QStringLiteral("SELECT * FROM t"), {}, {}, QStringLiteral("B"));
    ASSERT_TRUE(segunda);
    EXPECT_EQ(*segunda, ResultadoExportacion::Fallida);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, "Hay una exportacion a Excel en curso.");
    EXPECT_EQ(dialogos->calls()[0].title, "Atencion");
    EXPECT_EQ(celda(l, "B7")["value"].toString(), "=SUM(B2:B6)");
    EXPECT_TRUE(lanzador->requests.empty());
}

TEST_F(ExcelExportTest, CarpetaInexistenteAvisaYNoEscribe) {
    tablaImportes(2);
    const QString archivo = dir.filePath(QStringLiteral("no/existe/x.xlsx"));
    QString sql = QStringLiteral("SELECT * FROM t");
    EXPECT_EQ(ExportarExcelPorRS(sql, 0, {}, {}, archivo, nullptr, 0, {}), ResultadoExportacion::Fallida);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    const auto& aviso = dialogos->calls()[0];
    EXPECT_TRUE(
        aviso.text.startsWith(QStringLiteral("No se pudo generar el archivo Excel:\r\n") + archivo + "\r\n"))
        << aviso.text.toStdString();
    // The message must go on after the path, that is, give a reason. Its wording is not checked
    // because it may depend on the system.
    EXPECT_GT(aviso.text.size(),
              (QStringLiteral("No se pudo generar el archivo Excel:\r\n") + archivo + "\r\n").size());
    EXPECT_EQ(aviso.title, "Atencion");
    EXPECT_EQ(aviso.icon(), platform::mb::Exclamation);
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("no"))).exists());
    EXPECT_TRUE(lanzador->requests.empty());
}

TEST_F(ExcelExportTest, UnArchivoExistenteSeReemplazaEntero) {
    tablaImportes(2);
    const QString archivo = dir.filePath(QStringLiteral("salida.xlsx"));
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The old content is long so that writing over it without truncating would leave a tail of z
    // after the new data.
    f.write(QByteArray(200000, 'z'));
    f.close();
    const QJsonObject l = exporta(QStringLiteral("SELECT * FROM t"));
    EXPECT_EQ(celda(l, "A2")["value"].toString(), "fila 1");
    // Nothing else was left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("salida.xlsx*")}, QDir::Files).size(), 1);
}

TEST_F(ExcelExportTest, BarraEnUnaImagenSinCartel) {
    tablaImportes(4);
    PicProgreso pic;
    // Given an image, the export draws its progress there and asks the factory for no window,
    // hence inicios stays 0 below.
    pic.imagen = QImage(200, 20, QImage::Format_RGB32);
    int dibujos = 0;
    pic.alDibujar = [&](const QImage& img) {
        ++dibujos;
        EXPECT_EQ(img.size(), QSize(200, 20));
    };
    QString sql = QStringLiteral("SELECT * FROM t");
    EXPECT_EQ(ExportarExcelPorRS(sql, -1, QStringLiteral("Pagos"), {}, {}, &pic, 0, {}),
              ResultadoExportacion::Completa);
    // The interval is still 100 here, so four rows may be done before another refresh is due; a
    // higher minimum would depend on the speed of the machine.
    EXPECT_GE(dibujos, 2); // the first record and the end
    EXPECT_EQ(progreso.inicios, 0);
    // The bar reached the right edge in the old red.
    EXPECT_EQ(QColor(pic.imagen.pixel(199, 0)), QColor(255, 0, 0));
    EXPECT_EQ(lanzador->requests.size(), 1u);
}

TEST_F(ExcelExportTest, ElCartelDelProgramaSeCancelaConSuBoton) {
    tablaImportes(3);
    // Must come after SetUp, since it puts the real banner where FakeProgreso was registered.
    // TearDown clears the factory again.
    RegistraCartelExportacion();
    // Presses Cancelar with the first events run once the banner is up.
    QTimer pulsador;
    // A zero interval fires on each pass of the event loop, so the click arrives only if the
    // export processes events while it runs. Ticks before the banner exists do nothing, and the
    // timer stops after one click.
    pulsador.setInterval(0);
    QObject::connect(&pulsador, &QTimer::timeout, [&] {
        if (!gDisplay().banner()) return;
        gDisplay().banner()->CmdDisplayCancelar->click();
        pulsador.stop();
    });
    pulsador.start();
    QString sql = QStringLiteral("SELECT * FROM t");
    EXPECT_EQ(ExportarExcelPorRS(sql, -1, {}, {}, {}, nullptr, 0, QStringLiteral("B")),
              ResultadoExportacion::Cancelada);
    EXPECT_EQ(gDisplay().banner(), nullptr);
    ASSERT_EQ(lanzador->requests.size(), 1u);
    const QJsonObject l = leeLibro(lanzador->requests[0].target);
    // The cancel is seen at the first record, before it is written, so there is neither a data row
    // nor a total.
    EXPECT_EQ(l["max_row"].toInt(), 1); // header only
}

TEST_F(ExcelExportTest, SinProgramaQueAbraElLibroSeDiceDondeQuedo) {
    tablaImportes(2);
    // A workbook of an earlier day is cleared; one of today stays.
    const QString viejo = QDir(platform::paths::tempFolder()).filePath(QStringLiteral("Exportacion_viejo.xlsx"));
    const QString deHoy = QDir(platform::paths::tempFolder()).filePath(QStringLiteral("Exportacion_hoy.xlsx"));
    for (const QString& r : {viejo, deHoy}) {
        QFile f(r);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        QFile f(viejo);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // setFileTime() needs an open file, hence the second opening. Two days back puts the file
        // on an earlier date whatever the time of the run.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    }
    // Makes the launcher report that nothing could be started. The workbook must then survive, and
    // the message must give its path in the system's own separators, as that is how the user can
    // find it.
    lanzador->result.started = false;
    QString sql = QStringLiteral("SELECT * FROM t");
    ExportarExcelPorRS(sql, -1, {}, {}, {}, nullptr, 0, {});
    ASSERT_EQ(lanzador->requests.size(), 1u);
    const QString ruta = lanzador->requests[0].target;
    EXPECT_TRUE(QFile::exists(ruta));
    ASSERT_EQ(dialogos->texts().size(), 1u);
    EXPECT_TRUE(dialogos->texts().front().contains(QDir::toNativeSeparators(ruta)))
        << dialogos->texts().front().toStdString();
    EXPECT_TRUE(dialogos->texts().front().startsWith(QStringLiteral("No se encontro un programa")));
    EXPECT_FALSE(QFile::exists(viejo));
    EXPECT_TRUE(QFile::exists(deHoy));
}

} // namespace
