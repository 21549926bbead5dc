// The demo's saved views of the data sheet's process, listed and applied on the grid.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/filters/definicion_vista.h"
#include "controls/datagrid/filters/prompt_parametros.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/demo/vistas_demo.h"
#include "demo_db.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "platform/dates.h"
#include "scripted_dialogs.h"
#include "widgets/flexgrid.h"

#include "platform/launcher.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace datagrid::filtros;

namespace {

// Answers the parameter prompt without a dialog: it writes cuenta into each criterion on CUENTA,
// whatever the case of the field name, and leaves the others as they came, so the empty TC
// criterion of "Por proveedor" stays empty. veces counts the calls, which lets a test check how
// often the grid asked.
class PromptCuenta : public PromptParametros {
public:
    QString cuenta;
    int veces = 0;
    bool PedirParametros(const QString&, DefinicionVista& d) override {
        ++veces;
        for (Criterio& c : d.Criterios)
            if (c.Campo.compare(QStringLiteral("CUENTA"), Qt::CaseInsensitive) == 0) c.Valor = cuenta;
        return true;
    }
};

} // namespace

// The tests of this suite share one copy of the demo database, while the connection, the host and
// the grid are made anew for each test. A row changed by one test is therefore still changed for
// the next, so expected counts are queried when needed rather than written as constants.
class VistasDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        carpeta = new QTemporaryDir;
        ASSERT_TRUE(QFile::copy(testsupport::plantillaDemo(), carpeta->filePath(QStringLiteral("demo.db"))));
    }
    static void TearDownTestSuite() {
        delete carpeta;
        carpeta = nullptr;
    }
    void SetUp() override {
        const QString ruta = carpeta->filePath(QStringLiteral("demo.db"));
        gDB().gServidor = QStringLiteral("SQLITE");
        gDB().gDBName = ruta;
        gDB().gEsAdmin = true;
        gDB().OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
        // A failure here leaves SetUp before the grid exists; the test body is then skipped but
        // TearDown still runs, with an empty m_host.
        ASSERT_TRUE(gDB().gOpenFlag);
        m_host = std::make_unique<QWidget>();
        // The host is the grid's parent and destroys it, so grilla is a plain pointer that must
        // not be used once m_host is reset.
        grilla = new BxDbGridCFiltros(m_host.get());
        grilla->Proceso = QString::fromLatin1(db::demo::kProcesoPlanilla);
        grilla->Tabla = QString::fromLatin1(db::demo::kOrigenPlanilla);
        grilla->setSql(QStringLiteral("SELECT * FROM CO_CPTES_IMPAGOS_2026 order by VENCIMIENTO ASC"));
    }
    void TearDown() override {
        // The grid goes first, while the connection it works on is still open. The clock is put
        // back because the tests fix it for the whole program.
        m_host.reset();
        platform::Clock::reset();
        gDB().gCnn.Close();
        gDB().gOpenFlag = false;
        gDB().gDBName.clear();
    }
    // First column of the first row as text. No row gives an empty string, the same as an empty
    // value, so the isEmpty checks cover both cases.
    static QString valor(const QString& sql) {
        db::Recordset rs = gDB().gCnn.Execute(sql);
        return rs.Eof() ? QString() : rs.Fields(0).Value().toString();
    }
    // A column over every page, walked as the clerk walks them.
    QStringList paginas(int c) const {
        if (grilla->PaginaActual() > 1) grilla->cmdPrimero_Click();
        QStringList r = columna(c);
        while (grilla->PaginaActual() < grilla->UltimaPagina()) {
            const int antes = grilla->PaginaActual();
            grilla->cmdSiguiente_Click();
            // If the step to the next page does not move the grid, the walk stops here instead of
            // looping forever. The grid is left on the last page reached.
            if (grilla->PaginaActual() == antes) break;
            r << columna(c);
        }
        return r;
    }
    QStringList columna(int c) const {
        QStringList r;
        // Row 0 holds the headings. Subtotal rows are included, as they are ordinary rows of the
        // flex grid.
        for (int f = 1; f < grilla->MSFlexGrid1->Rows(); ++f)
            r << grilla->MSFlexGrid1->TextMatrix(f, c);
        return r;
    }
    static inline QTemporaryDir* carpeta = nullptr;
    std::unique_ptr<QWidget> m_host;
    BxDbGridCFiltros* grilla = nullptr;
    testsupport::ScopedDialogs dialogos;
};

namespace {

// The text without its change note, which carries the moment of the save.
QString sinNota(const QString& texto) {
    // Each remaining item is rebuilt as "@", key, value and "|", so key C with value ID gives
    // "@CID|". Items keep their order, hence two texts with the same items in a different order
    // compare as different.
    QString r;
    for (const ItemVista& i : LeerItems(texto))
        if (i.clave != u'I') r += u'@' + i.clave + i.valor + u'|';
    return r;
}

} // namespace

// Builds the three demo views as definitions and checks that the writer turns them into the texts
// stored in the database. A change to the text format or to a demo view has to be matched on the
// other side.
TEST_F(VistasDemo, TextosComoLosDelEscritor) {
    DefinicionVista base;
    base.Tabla = QString::fromLatin1(db::demo::kOrigenPlanilla);
    base.Columnas = {"VENCIMIENTO", "CUENTA", "NOMBRE", "IMPORTE", "TC", "IDCOMPROBANTE", "FECHA"};
    DefinicionVista vencen = base;
    vencen.Criterios = {{"VENCIMIENTO", "RELATIVO", "MES_ACTUAL", ""}};
    vencen.CampoOrden = QStringLiteral("VENCIMIENTO");
    vencen.CampoGrupo = QStringLiteral("CUENTA");
    vencen.Totales = {{"IMPORTE", 1}, {"IDCOMPROBANTE", 2}};
    vencen.Comentario = QStringLiteral("Comprobantes impagos que vencen en el mes");
    DefinicionVista proveedor = base;
    proveedor.Criterios = {{"CUENTA", "=", "", "Y"}, {"TC", "=", "", ""}};
    proveedor.PideFiltros = true;
    proveedor.Comentario = QStringLiteral("Pide el proveedor y el tipo de comprobante");
    // An advanced view brings its own query, so it takes only the table from base and leaves the
    // columns empty.
    DefinicionVista vencidos;
    vencidos.Tabla = base.Tabla;
    vencidos.Avanzada = true;
    vencidos.Consulta = QStringLiteral("SELECT IDCOMPROBANTE, TC, CUENTA, NOMBRE, VENCIMIENTO, IMPORTE FROM "
                                       "CO_CPTES_IMPAGOS_2026 WHERE VENCIMIENTO < CONVERT(date, GETDATE())");
    vencidos.Comentario = QStringLiteral("Comprobantes impagos ya vencidos");
    const std::pair<const char*, DefinicionVista*> casos[] = {
        {"Vencen este mes", &vencen}, {"Por proveedor", &proveedor}, {"Vencidos", &vencidos}};
    for (const auto& [nombre, def] : casos) {
        const QString guardado =
            valor(QStringLiteral("SELECT VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = 'CC_%1' "
                                 "AND GRUPO = 'pagos_PLAN_PAGOS'")
                      .arg(QLatin1String(nombre)));
        EXPECT_EQ(sinNota(guardado), sinNota(CrearValorAux(*def, {}).texto)) << nombre;
        // The text check above covers writing; this one covers reading the stored text back into
        // the same criteria.
        EXPECT_EQ(LeerVista(guardado).def.Criterios, def->Criterios) << nombre;
    }
    // The brackets make each underscore literal, since a bare one in LIKE matches any single
    // character. With a count of 1, the row found by the next check is the only favourite of this
    // process.
    EXPECT_EQ(valor(QStringLiteral(
                  "SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE LIKE 'CC[_]FAV[_]%' AND GRUPO = "
                  "'pagos_PLAN_PAGOS'")),
              QStringLiteral("1"));
    EXPECT_FALSE(
        valor(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'CC_FAV_Vencen este mes'"))
            .isEmpty());
    // The server views run.
    const QString todos = valor(QStringLiteral("SELECT COUNT(*) FROM CO_CPTES_IMPAGOS_2026"));
    EXPECT_GT(todos.toInt(), 0);
    // The criteria of "Por proveedor" have no values until the user is asked, so its server view
    // filters nothing and returns as many rows as the source.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VTP_pagos_PLAN_PAGOS_Porproveedor")), todos);
    // These two views depend on the current day, which this test does not fix, so the number of
    // rows is left open. A count gives at least "0", so a non-empty text shows that the view ran.
    for (const char* v : {"VTP_pagos_PLAN_PAGOS_Vencenestemes", "VTP_pagos_PLAN_PAGOS_Vencidos"})
        EXPECT_FALSE(valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(v))).isEmpty()) << v;
}

TEST_F(VistasDemo, SeListanYSeAplican) {
    // Today is the first due date of the demo, so the month has rows.
    const QDate vence = QDate::fromString(
        valor(QStringLiteral("SELECT MIN(VENCIMIENTO) FROM CO_CPTES_IMPAGOS_2026")).left(10), Qt::ISODate);
    ASSERT_TRUE(vence.isValid());
    platform::Clock::setFixed(QDateTime(vence, QTime(10, 0)));
    grilla->ProcesaFiltros();
    QStringList lista;
    for (int i = 0; i < grilla->cboVista->count(); ++i)
        lista << grilla->cboVista->itemText(i);
    // "Pendientes IA" is the demo's list of the sheet's chooser of AI-read purchase vouchers.
    EXPECT_EQ(lista, QStringList({"General", "Pendientes IA", "Por proveedor", "Vencen este mes", "Vencidos",
                                  "CONFIGURAR VISTA"}));
    // General stays selected even though the demo stores a favourite mark for "Vencen este mes".
    EXPECT_EQ(grilla->VistaSeleccionada(), QStringLiteral("General"));

    // Setting the combo's text names the view; the ProcesaFiltros call that follows loads its
    // rows.
    grilla->cboVista->setEditText(QStringLiteral("Vencen este mes"));
    grilla->ProcesaFiltros();
    const QString enElMes = valor(QStringLiteral("SELECT COUNT(*) FROM VTP_pagos_PLAN_PAGOS_Vencenestemes"));
    EXPECT_GT(enElMes.toInt(), 0);
    // TotalRegistros matches the server's count although the grid also shows subtotal rows, so
    // those are not counted as records.
    EXPECT_EQ(grilla->TotalRegistros(), enElMes.toInt());
    // Grouping and totals come from the saved text: the group field goes to gCampoAgrupar and the
    // total fields, joined by commas in their saved order, to the two lists.
    EXPECT_EQ(grilla->gCampoAgrupar, QStringLiteral("CUENTA"));
    EXPECT_EQ(grilla->gCampoSubTotal, QStringLiteral("IMPORTE,IDCOMPROBANTE"));
    EXPECT_EQ(grilla->pCamposTotalizar, QStringLiteral("IMPORTE,IDCOMPROBANTE"));
    EXPECT_FALSE(grilla->FilasSubtotal.isEmpty());
    EXPECT_TRUE(columna(2).filter(QStringLiteral("Total ")).size() > 0)
        << columna(2).join(u'|').toStdString();

    // The prompted view: one supplier's vouchers only.
    const QString cuenta = valor(QStringLiteral("SELECT MIN(CUENTA) FROM CO_CPTES_IMPAGOS_2026"));
    // The test keeps its own reference to the prompt so that it can read veces after the grid has
    // used it.
    auto prompt = std::make_shared<PromptCuenta>();
    prompt->cuenta = cuenta;
    grilla->setPromptParametros(prompt);
    grilla->cboVista->setEditText(QStringLiteral("Por proveedor"));
    grilla->ProcesaFiltros();
    EXPECT_EQ(prompt->veces, 1);
    EXPECT_EQ(
        grilla->TotalRegistros(),
        valor(QStringLiteral("SELECT COUNT(*) FROM CO_CPTES_IMPAGOS_2026 WHERE CUENTA = '%1'").arg(cuenta))
            .toInt());
    // The totals of the view applied before must not carry over to one that defines none.
    EXPECT_TRUE(grilla->pCamposTotalizar.isEmpty());

    grilla->cboVista->setEditText(QStringLiteral("Vencidos"));
    grilla->ProcesaFiltros();
    EXPECT_EQ(grilla->TotalRegistros(),
              valor(QStringLiteral("SELECT COUNT(*) FROM VTP_pagos_PLAN_PAGOS_Vencidos")).toInt());
    EXPECT_TRUE(dialogos->calls().empty());
}

// A saved view's workbook: its rows in the order of its pages, its amounts as the General view
// writes them ("#,##0.00") and a due date with its time.
TEST_F(VistasDemo, ElLibroDeUnaVistaGuardadaSigueSusPaginasYSusFormatos) {
    const QDate vence = QDate::fromString(
        valor(QStringLiteral("SELECT MAX(VENCIMIENTO) FROM CO_CPTES_IMPAGOS_2026")).left(10), Qt::ISODate);
    ASSERT_TRUE(vence.isValid());
    // One day after the latest due date, every dated voucher is overdue and "Vencidos" has rows to
    // export.
    platform::Clock::setFixed(QDateTime(vence.addDays(1), QTime(10, 0)));
    const QString comprobante = valor(QStringLiteral("SELECT MIN(IdComprobante) FROM CO_cptes_impagos"));
    // The voucher moves to the day before the latest due date, still overdue, with a time that the
    // workbook must show. The change stays in the suite's shared database.
    gDB().gCnn.Execute(QStringLiteral("UPDATE V_MV_CPTE SET Vencimiento = '%1 10:30:00' WHERE IdComprobante = '%2'")
                           .arg(vence.addDays(-1).toString(Qt::ISODate), comprobante));
    auto lanzador = std::make_shared<platform::RecordingLauncher>();
    // install returns the launcher that was in place, kept here so it can be put back after the
    // exports.
    const auto anterior = platform::Launcher::install(lanzador);
    grilla->cboVista->setEditText(QStringLiteral("Vencidos"));
    grilla->ProcesaFiltros();
    ASSERT_GT(grilla->TotalRegistros(), 1);
    // The column is found by its heading, trimmed and in capitals, so the test does not depend on
    // its position. The value -1 means not found and is caught below.
    int cId = -1;
    for (int c = 0; c < grilla->MSFlexGrid1->Cols(); ++c) {
        const QString t = grilla->MSFlexGrid1->TextMatrix(0, c).trimmed().toUpper();
        if (t == u"IDCOMPROBANTE") cId = c;
    }
    ASSERT_GE(cId, 0);
    // Exported as the clerk does; the rows of IDCOMPROBANTE, and the IMPORTE and VENCIMIENTO cells of
    // the changed voucher.
    auto exporta = [&](QStringList& filas, QJsonObject& importe, QJsonObject& dia) {
        grilla->Toolbar1_ButtonClick(QStringLiteral("Excel"));
        ASSERT_FALSE(grilla->UltimoLibroExcel().isEmpty());
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(LEER_LIBRO_PY), grilla->UltimoLibroExcel()});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QJsonObject celdas =
            QJsonDocument::fromJson(p.readAllStandardOutput()).object()[QStringLiteral("celdas")].toObject();
        QHash<QString, QString> letra;
        // Maps each heading in row 1 to its column letter: "Importe" in B1 gives IMPORTE -> B.
        // Only columns A to Z are looked at.
        for (char l = 'A'; l <= 'Z'; ++l) {
            const QJsonObject o = celdas[QString(QLatin1Char(l)) + u'1'].toObject();
            if (!o.isEmpty()) letra.insert(o[QStringLiteral("valor")].toString().toUpper(), QString(QLatin1Char(l)));
        }
        // Data starts at row 2 and ends at the first row without an IDCOMPROBANTE cell. If the
        // heading was not found, the letter is empty and the key is just "2", which is no cell
        // reference, so no row is read.
        for (int f = 2; celdas.contains(letra.value(QStringLiteral("IDCOMPROBANTE")) + QString::number(f)); ++f) {
            filas << celdas[letra[QStringLiteral("IDCOMPROBANTE")] + QString::number(f)].toObject()[QStringLiteral("valor")].toString();
            if (filas.last() != comprobante) continue;
            importe = celdas[letra.value(QStringLiteral("IMPORTE")) + QString::number(f)].toObject();
            dia = celdas[letra.value(QStringLiteral("VENCIMIENTO")) + QString::number(f)].toObject();
        }
    };
    auto revisa = [&](const QJsonObject& importe, const QJsonObject& dia) {
        EXPECT_EQ(importe[QStringLiteral("formato")].toString().toStdString(), "#,##0.00");
        EXPECT_EQ(dia[QStringLiteral("formato")].toString().toStdString(), "dd/mm/yyyy hh:mm:ss");
        EXPECT_TRUE(dia[QStringLiteral("valor")].toString().endsWith(QStringLiteral("10:30:00")))
            << dia[QStringLiteral("valor")].toString().toStdString();
    };
    QStringList libro;
    QJsonObject importe, dia;
    exporta(libro, importe, dia);
    // The workbook must hold the rows of every page, not only the page on screen, and in the same
    // order.
    EXPECT_EQ(libro, paginas(cId));
    revisa(importe, dia);

    // A search keeps the formats and the order of the pages.
    const QString nombre = valor(QStringLiteral("SELECT Nombre FROM V_MV_CPTE WHERE IdComprobante = '%1'").arg(comprobante));
    // The first word of the changed voucher's own name, "ACME" for "ACME SA", is searched so that
    // this voucher is a match and its cells can be checked again.
    grilla->txtBuscar->setText(nombre.section(u' ', 0, 0));
    grilla->BuscarTexto();
    ASSERT_GT(grilla->TotalRegistros(), 0);
    QStringList buscado;
    exporta(buscado, importe, dia);
    EXPECT_EQ(buscado, paginas(cId));
    revisa(importe, dia);
    platform::Launcher::install(anterior);
}
