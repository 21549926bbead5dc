// The shipped forms of a payment order and its withholding certificates, printed to PDF from the
// demo order as the save prints them.
#include "print_fixture.h"
#include "printing/auxiliar_recibo.h"
#include "printing/engine/db/connection_report_source.h"
#include "printing/engine/ui/report_preview.h"
#include "printing/imprimir_comprobante.h"
#include "printing/reporte_comprobante.h"
#include "platform/encoding.h"

#include "pantalla_wm.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <QProcess>
#include <QRegularExpression>

namespace printtest {
namespace {

// Prints through the report engine that gReportes returns by reference, the same object for the
// tests and the program's code. SetUp gives it a data source and puts the definitions on disk, the
// helpers print to a PDF and read it back as text through pdftotext, and TearDown clears what was
// set on the engine. A test that sets formulas or a preview handler has to clear them itself.
class FormulariosTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // The filters on AUX_MV_CPTE.USUARIO in the direct prints below spell out this same value,
        // so changing it here alone would leave those reports without their rows.
        ModGlobal::gPuestoTrabajo = QStringLiteral("PC1|ANA");
        printing::EstableceCanalReportes({});
        auto& r = printing::engine::gReportes();
        // The reports read through the connection gDB() holds, which is how rows inserted by a
        // test reach the paper.
        r.AsignarOrigenDatos(std::make_shared<printing::engine::ConnectionReportSource>(gDB().gCnn));
        // The shipped definitions, where the program looks for them.
        const QString carpeta = programa() + QStringLiteral("/reports");
        // QFile::copy does not create missing folders, so the folder has to exist first. It does
        // not replace an existing file either.
        QDir().mkpath(carpeta);
        for (const QString& n :
             {QStringLiteral("LiqOPG"), QStringLiteral("RETIGAN"), QStringLiteral("RETIBR"),
              QStringLiteral("RETIVA"), QStringLiteral("RETSUSS"), QStringLiteral("AsientoCCosto"),
              QStringLiteral("CpteCompras")})
            QFile::copy(QStringLiteral(PAGOS_SHIPPED_REPORTS "/") + n + QStringLiteral(".json"),
                        carpeta + u'/' + n + QStringLiteral(".json"));
    }
    void TearDown() override {
        // The engine outlives the test, so a data source or file name left on it would carry over
        // into the next one.
        auto& r = printing::engine::gReportes();
        r.AsignarOrigenDatos({});
        r.AsignarPropiedad(QStringLiteral("PrintFileName"), QString());
        PrintTest::TearDown();
    }
    // The demo order's print data of `copias` copies; returns its formula list.
    QStringList datos(int copias) {
        // A list with a single blank entry is the starting point here; the same list is passed
        // below wherever a report gets no formulas.
        QStringList f{QString()};
        IMP_Recibos::GeneraAuxiliarRecibo_PagoCobranza(QStringLiteral("PG"), QStringLiteral("0001"),
                                                       QStringLiteral("00000124"), QStringLiteral("A"),
                                                       QStringLiteral("2.1.01.102"), f, copias, -1);
        return f;
    }
    // Prints `reporte` of the demo order to a PDF and returns its text (blanks collapsed, pages
    // split by form feeds).
    QString pdf(const QString& reporte, const QStringList& formulas) {
        const QString archivo = dir.filePath(reporte + QStringLiteral(".pdf"));
        auto& r = printing::engine::gReportes();
        // Set before printing, because the file destination writes to this name. Each report gets
        // its own file in the test's folder.
        r.AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
        QStringList orden{QString()};
        QString seleccion;
        // A variable rather than a plain value, since ImprimirComprobante may write the
        // destination it settled on back into it; the preview test below relies on that.
        int16_t destino = r.DestinoArchivo();
        bool esAsiento = false;
        ModGlobal::ImprimirComprobante(QStringLiteral("PG"), QStringLiteral("000100000124A"),
                                       QStringLiteral("0"), reporte, orden, seleccion, formulas, destino,
                                       false, QString(), QString(), esAsiento, false);
        EXPECT_TRUE(QFile::exists(archivo)) << reporte.toStdString();
        // When the variable names a folder, the PDF is also left there for a person to look at.
        // The old copy is removed first because QFile::copy refuses to overwrite.
        const QString copia = qEnvironmentVariable("PAGOS_FORMULARIOS_PDF");
        if (!copia.isEmpty()) {
            QFile::remove(copia + u'/' + reporte + QStringLiteral(".pdf"));
            QFile::copy(archivo, copia + u'/' + reporte + QStringLiteral(".pdf"));
        }
        QProcess p;
        // The "-" sends the text to standard output, where it is read back. The pdftotext program
        // must be on the path; without it the text is empty and the checks on it fail.
        p.start(QStringLiteral("pdftotext"), {archivo, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        // Runs of spaces and line ends become one space, so a phrase broken over two lines is
        // still found whole. Form feeds are not in the set and survive, which lets a test count
        // pages.
        return QString::fromUtf8(p.readAllStandardOutput())
            .replace(QRegularExpression(QStringLiteral("[ \\n]+")), QStringLiteral(" "));
    }
    // Applies a purchase invoice of `aplicado` to the saved order `numero` (branch 0001, letter X,
    // supplier 2.1.01.101), prints its LiqOPG to a PDF as the print data leave it and returns the
    // PDF's text (`-layout` when asked).
    QString imprimeOrden(const QString& numero, const QString& aplicado, bool disposicion) {
        // Branch, number and letter joined: 0001, 00000001 and X give 000100000001X. The caller
        // must have saved its V_MV_CPTE row under this same identifier.
        const QString id = QStringLiteral("0001") + numero + u'X';
        // The identifier fills both places marked %2. The amount goes in without quotes, so
        // aplicado has to be written as an SQL number, such as 121000 or 1234567890.12.
        exec(QStringLiteral("INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, IdComprobante, "
                            "Tco_Origen, Sucursal_Origen, numero_Origen, Letra_Origen, IDCOMPROBANTE_ORIGEN, "
                            "Importe, TC_PRINT, IdComprobante_PRINT) VALUES ('2.1.01.101', 'OPG', '0001', %1, 'X', "
                            "%2, 'FCC', '0001', '00001234', 'A', '000100001234A', %3, 'OPG', %2)")
                 .arg(q(numero), q(id), aplicado));
        QStringList formulas{QString()};
        // Comes after the insert, since the print data are built from the rows present at the time
        // of the call.
        IMP_Recibos::GeneraAuxiliarRecibo_PagoCobranza(QStringLiteral("OPG"), QStringLiteral("0001"), numero,
                                                       QStringLiteral("X"), QStringLiteral("2.1.01.101"), formulas,
                                                       1, -1);
        auto& r = printing::engine::gReportes();
        const QString archivo = dir.filePath(QStringLiteral("opg_") + numero + QStringLiteral(".pdf"));
        r.AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
        // This print goes to the engine directly, not through ImprimirComprobante as pdf() does,
        // so the destination, the formulas and the selection have to be given by hand.
        r.AsignarDestino(r.DestinoArchivo());
        r.AsignarFormulas(formulas);
        r.Imprimir(programa() + QStringLiteral("/reports/LiqOPG.rpt"), {QString()},
                   QStringLiteral("{AUX_MV_CPTE.IDCOMPROBANTE} = '") + id +
                       QStringLiteral("' AND {AUX_MV_CPTE.USUARIO} = 'PC1|ANA'"));
        // Formulas stay assigned on the shared engine until replaced, so they are cleared before
        // another report is printed.
        r.AsignarFormulas({});
        QProcess p;
        QStringList args{archivo, QStringLiteral("-")};
        // Options must come before the file name on pdftotext's command line. With -layout a label
        // and its figure stay on the same line, as the test that reads figures by label needs.
        if (disposicion) args.prepend(QStringLiteral("-layout"));
        p.start(QStringLiteral("pdftotext"), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Uses EXPECT rather than ASSERT, so one run reports every string that is lacking, each with
    // the whole text beside it.
    static void contiene(const QString& texto, const QStringList& esperados, const QString& que) {
        for (const QString& e : esperados)
            EXPECT_TRUE(texto.contains(e)) << que.toStdString() << " lacks " << e.toStdString() << "\n"
                                           << texto.toStdString();
    }
};

// Prints the order and then its four certificates from a single call to datos, so all five come
// from the same print data.
TEST_F(FormulariosTest, DemoOrderAndItsCertificatesAsTheSavePrintsThem) {
    const QStringList formulas = datos(1);
    const QString orden = pdf(QStringLiteral("LiqOPG"), formulas);
    // The cheque's line shows its account with "(Propio)".
    db::Recordset rs =
        gDB().gCnn.Execute(QStringLiteral("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = '1.1.02.001'"));
    const QString cheque = rs.Fields(0).Value().toString().trimmed() + QStringLiteral("(Propio)");
    // The figures hang together: 181.500,00 less 30.500,00 is 151.000,00, and the four amounts
    // withheld in the table below, 6.000 + 2.000 + 3.000 + 1.000 = 12.000, bring that to the
    // 139.000,00 that the words spell out.
    contiene(orden,
             {QStringLiteral("ORDEN DE PAGO"), QStringLiteral("0001-00000124 A"),
              QStringLiteral("Distribuidora O'Higgins SRL"), QStringLiteral("CUIT:30-70000000-7"),
              QStringLiteral("FCC-000100000345A"), QStringLiteral("121.000,00"), QStringLiteral("30.500,00"),
              cheque, QStringLiteral("181.500,00"), QStringLiteral("151.000,00"), QStringLiteral("30.500,00"),
              QStringLiteral("139.000,00"), QStringLiteral("Ciento Treinta Y Nueve Mil Pesos Con 00/100"),
              QStringLiteral("Pago facturas 345 y 346"), QStringLiteral("Página 1 de 1"),
              QStringLiteral("Total valores 139.000,00")},
             QStringLiteral("LiqOPG"));

    // One row per certificate, with the figures as they must read on paper: point for thousands,
    // comma for decimals. For RETIVA, 10,00 % of 20.000,00 gives 2.000,00. The texts go through
    // fromUtf8 because some hold accented letters.
    const struct {
        const char* reporte;
        const char* impuesto;
        const char* numero;
        const char* base;
        const char* importe;
        const char* alicuota;
    } certificados[] = {
        {"RETIGAN", "Impuesto a las Ganancias", "45", "150.000,00", "6.000,00", "6,00 %"},
        {"RETIVA", "Impuesto al Valor Agregado", "47", "20.000,00", "2.000,00", "10,00 %"},
        {"RETIBR", "Impuesto sobre los Ingresos Brutos", "46", "150.000,00", "3.000,00", "2,00 %"},
        {"RETSUSS", "Sistema Único de la Seguridad Social", "48", "150.000,00", "1.000,00", "2,00 %"},
    };
    for (const auto& c : certificados) {
        const QString nombre = QString::fromUtf8(c.reporte);
        const QString texto = pdf(nombre, {QString()});
        QStringList esperados{QStringLiteral("CERTIFICADO DE RETENCIÓN"),
                              QString::fromUtf8(c.impuesto),
                              QStringLiteral("Distribuidora O'Higgins SRL"),
                              QStringLiteral("30-70987654-3"),
                              QStringLiteral("0001-00000124 A"),
                              QString::fromUtf8(c.base),
                              QString::fromUtf8(c.importe),
                              QString::fromUtf8(c.alicuota),
                              QStringLiteral("CUIT:30-70000000-7"),
                              QStringLiteral("N° ") + QString::fromUtf8(c.numero)};
        // This number belongs on RETIBR alone. It is required here, and the check after contiene
        // makes sure that no other certificate shows it.
        if (nombre == QStringLiteral("RETIBR")) esperados << QStringLiteral("901-123456-7");
        contiene(texto, esperados, nombre);
        EXPECT_FALSE(texto.contains(QStringLiteral("901-123456-7")) && nombre != QStringLiteral("RETIBR"));
    }
    // The fixture records message boxes instead of leaving them on screen, so a print that
    // complained shows up here even if its PDF looked right.
    EXPECT_TRUE(dialogos->calls().empty()) << textos().join(u'|').toStdString();
}

// A site's own liquidation saved in another encoding is refused naming the file the site edits,
// in the data folder's "reports", never the copy the engine reads from the cache, and saying what
// the encoding is.
TEST_F(FormulariosTest, ADamagedSiteDefinitionIsNamedByTheFileTheSiteEdits) {
    QFile enviado(QStringLiteral(PAGOS_SHIPPED_REPORTS "/LiqOPG.json"));
    ASSERT_TRUE(enviado.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(enviado.readAll());
    // With plain ASCII letters the Windows-1252 bytes would equal the UTF-8 ones, and the first
    // case would hand over an undamaged file.
    ASSERT_NE(texto.toUtf8(), texto.toLatin1()) << "the definition has letters beyond ASCII";
    // FF FE is the byte order mark of little-endian UTF-16, so the loop writes the low byte of
    // each unit first: ó, U+00F3, becomes F3 00.
    QByteArray utf16("\xFF\xFE", 2);
    for (const QChar c : texto) {
        utf16 += char(c.unicode() & 0xFF);
        utf16 += char(c.unicode() >> 8);
    }
    // The site's folder is not the one SetUp fills: the good definition stays in place there,
    // while the damaged one is put here.
    const QString carpeta = printing::CarpetaReportesDatos();
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString sitio = carpeta + QStringLiteral("/LiqOPG.json");
    const struct {
        const char* caso;
        QByteArray datos;
        const char* dice;
    } casos[] = {{"Windows-1252", platform::toCp1252(texto), "no está en UTF-8"},
                 {"UTF-16", utf16, "está en UTF-16"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        {
            // The inner block closes the file, which flushes it, before the print tries to read
            // it. Truncate keeps nothing of the previous case's bytes.
            QFile f(sitio);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.datos);
        }
        // Drops the calls of the previous case, so that the count below covers this encoding only.
        dialogos->clear();
        // The answer has to be queued before printing, since the message comes up in the middle of
        // the call.
        dialogos->answer(platform::mb::Abort);
        auto& r = printing::engine::gReportes();
        r.AsignarPropiedad(QStringLiteral("PrintFileName"), dir.filePath(QStringLiteral("danado.pdf")));
        QStringList orden{QString()}, formulas = datos(1);
        QString seleccion;
        int16_t destino = r.DestinoArchivo();
        bool esAsiento = false;
        ModGlobal::ImprimirComprobante(QStringLiteral("PG"), QStringLiteral("000100000124A"), QStringLiteral("0"),
                                       QStringLiteral("LiqOPG"), orden, seleccion, formulas, destino, false,
                                       QString(), QString(), esAsiento, false);
        int nombrado = 0;
        for (const auto& d : dialogos->calls()) {
            EXPECT_FALSE(d.text.contains(QStringLiteral("KVR_RPT_CACHE"))) << d.text.toStdString();
            // The path must stand in parentheses, directly followed by the reason, as in
            // "(…/LiqOPG.json): está en UTF-16". A message with the path but another reason does
            // not count.
            if (d.text.contains(QStringLiteral("(") + sitio + QStringLiteral("): ") + QString::fromUtf8(c.dice)))
                ++nombrado;
        }
        // Exactly one: zero would mean that the damage went unreported or was put down to another
        // file, two that the user was told twice.
        EXPECT_EQ(nombrado, 1) << textos().join(u'|').toStdString();
    }
    // Left behind, the damaged definition would be found by any later print that uses this data
    // folder.
    QFile::remove(sitio);
}

TEST_F(FormulariosTest, EachCopyStartsItsOwnPageNumbering) {
    // Two copies go into one PDF. Both pages must say "Página 1 de 1", where numbering running
    // through the file would give "1 de 2" and "2 de 2". pdftotext ends each page with a form
    // feed, so two of them mean two pages, and the voucher appears once on each.
    const QString texto = pdf(QStringLiteral("LiqOPG"), datos(2));
    EXPECT_EQ(texto.count(QStringLiteral("ORDEN DE PAGO")), 2);
    EXPECT_EQ(texto.count(QStringLiteral("Página 1 de 1")), 2);
    EXPECT_EQ(texto.count(u'\f'), 2); // two pages
    EXPECT_EQ(texto.count(QStringLiteral("FCC-000100000345A")), 2);
}

TEST_F(FormulariosTest, DemoOrderPreviewOpensOffscreen) {
    const QStringList formulas = datos(1);
    printing::engine::ui::installReportPreview();
    int vistas = 0;
    // The hook stands in for the dialog's modal loop, which would otherwise wait for a user. It
    // gets the finished dialog, checks it and returns the result the loop would have given.
    // setExecHook hands back the previous hook so it can be restored.
    auto previo = printing::engine::ui::ReportPreviewDialog::setExecHook(
        [&](printing::engine::ui::ReportPreviewDialog& dlg) {
            ++vistas;
            // Pages count from 0, so this is the first page, and the pixmap check shows that it
            // was really drawn.
            EXPECT_EQ(dlg.currentPage(), 0);
            EXPECT_FALSE(dlg.pagePixmap().isNull());
            const QString copia = qEnvironmentVariable("PAGOS_FORMULARIOS_PDF");
            if (!copia.isEmpty()) {
                dlg.resize(1200, 850);
                dlg.setZoom(1.0);
                dlg.grab().save(copia + QStringLiteral("/vista_previa_LiqOPG.png"));
            }
            return 1;
        });
    QStringList orden{QString()};
    QString seleccion;
    int16_t destino = -1; // the demo letter's configured destination: the window
    bool esAsiento = false;
    ModGlobal::ImprimirComprobante(QStringLiteral("PG"), QStringLiteral("000100000124A"), QStringLiteral("0"),
                                   QStringLiteral("LiqOPG"), orden, seleccion, formulas, destino, false,
                                   QString(), QString(), esAsiento, false);
    // The hook holds a reference to the local vistas, so it must be taken out before this test
    // returns.
    printing::engine::ui::ReportPreviewDialog::setExecHook(previo);
    printing::engine::ExtReportes::setPreviewHandler({});
    // The checks inside the hook mean nothing if it never ran; the count proves that the preview
    // opened, and only once.
    EXPECT_EQ(vistas, 1);
    // The call replaced the -1 passed in with the destination it resolved, here the screen.
    EXPECT_EQ(destino, printing::engine::ExtReportes::kPantalla);
}

// The demo order's preview and a certificate's, as the save shows them, on a real screen with a
// window manager: each opens inside the screen showing its page's whole width (no sideways scroll),
// at a size that reads. The child leaves a screenshot of each in its data folder, or in
// PAGOS_TEST_FOTOS when set.
void vistasEnPantalla(const QStringList& formulasOrden, const char* tamano) {
    printing::engine::ui::installReportPreview();
    for (const QString& reporte : {QStringLiteral("LiqOPG"), QStringLiteral("RETIGAN")}) {
        SCOPED_TRACE(reporte.toStdString());
        int vistas = 0;
        auto previo = printing::engine::ui::ReportPreviewDialog::setExecHook(
            [&](printing::engine::ui::ReportPreviewDialog& dlg) {
                // Counted first, so an early return further down still registers as an opened
                // preview.
                ++vistas;
                dlg.show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
                // The manager's frame and its moves settle.
                QTest::qWait(500);
                // The available area leaves out panels and docks, and frameGeometry includes the
                // title bar and borders the window manager adds, so the whole decorated window has
                // to fit.
                const QRect util = dlg.screen()->availableGeometry();
                EXPECT_TRUE(util.contains(dlg.frameGeometry()))
                    << dlg.frameGeometry().width() << 'x' << dlg.frameGeometry().height() << " in "
                    << util.width() << 'x' << util.height();
                auto* area = dlg.findChild<QScrollArea*>();
                EXPECT_TRUE(area && area->widget());
                // EXPECT does not stop on failure, and ASSERT cannot be used in a function that
                // returns a value, so this return keeps the lines below from following a null
                // pointer.
                if (!area || !area->widget()) return 0;
                // A maximum of 0 means there is nothing to scroll sideways. The next check
                // compares the widths themselves, and the zoom floor of 0.75 rules out a fit won
                // by shrinking the page until it cannot be read.
                EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
                EXPECT_LE(area->widget()->width(), area->viewport()->width());
                EXPECT_GE(dlg.zoom(), 0.75);
                const QString carpeta = qEnvironmentVariable("PAGOS_TEST_FOTOS");
                // Report and screen width go into the name, as in vista_RETIGAN_1366.png, so the
                // pictures of the two sizes do not overwrite each other.
                const QString foto = QStringLiteral("vista_%1_%2.png").arg(reporte, QString::fromLatin1(tamano));
                const QString archivo =
                    carpeta.isEmpty() ? platform::paths::dataFile(foto) : carpeta + u'/' + foto;
                // Window 0 grabs the entire screen rather than the dialog alone, so the picture
                // also shows the frame and where the window was placed.
                dlg.screen()->grabWindow(0).save(archivo);
                std::printf("  screenshot: %s\n", qPrintable(archivo));
                return 1;
            });
        QStringList orden{QString()};
        QString seleccion;
        int16_t destino = -1; // the demo letter's configured destination: the window
        bool esAsiento = false;
        // Only the order uses the formulas built by datos; the certificate gets the blank list, as
        // in the PDF test.
        ModGlobal::ImprimirComprobante(QStringLiteral("PG"), QStringLiteral("000100000124A"), QStringLiteral("0"),
                                       reporte, orden, seleccion,
                                       reporte == QLatin1String("LiqOPG") ? formulasOrden : QStringList{QString()},
                                       destino, false, QString(), QString(), esAsiento, false);
        // Restored on each turn of the loop, because the hook refers to this turn's vistas and
        // reporte.
        printing::engine::ui::ReportPreviewDialog::setExecHook(previo);
        EXPECT_EQ(vistas, 1);
    }
    printing::engine::ExtReportes::setPreviewHandler({});
}

TEST_F(FormulariosTest, At1366ThePreviewShowsTheWholeWidthOfThePage) {
    // When this returns false the test ends here without checking anything itself; the views are
    // examined only where it returns true.
    if (!testsupport::enPantallaX(1366, 768)) return;
    vistasEnPantalla(datos(1), "1366");
}

TEST_F(FormulariosTest, At1920ThePreviewShowsTheWholeWidthOfThePage) {
    if (!testsupport::enPantallaX(1920, 1080)) return;
    vistasEnPantalla(datos(1), "1920");
}

// Each literal supplies three columns at once: centre, percentage and amount. Of the line's
// 151.000, 60 % is 90.600 and 40 % is 60.400. The other columns are copied from the entry's line
// with Secuencia 1, so the new rows carry the same keys as the line they split.
TEST_F(FormulariosTest, EntryWithCostCentresShowsEachLinesCentres) {
    // The order's debit line spread over two centres.
    for (const char* c : {"'   1', 60, 90600", "'   2', 40, 60400"})
        exec(QStringLiteral(
                 "INSERT INTO MV_ASIENTOSCCOSTO (Fecha, Cuenta, CCosto, Porcentaje, Importe, [numero "
                 "asiento], "
                 "MES_OPERATIVO, Periodo, Tipo_Reg, TC, Sucursal, Numero, Letra, Secuencia) SELECT Fecha, "
                 "Cuenta, %1, [numero asiento], MES_OPERATIVO, Periodo, Tipo_Reg, TC, Sucursal, Numero, "
                 "Letra, Secuencia FROM MV_ASIENTOS WHERE TC = 'PG' AND Numero = '00000124' AND "
                 "Secuencia = 1")
                 .arg(QString::fromUtf8(c)));
    auto& r = printing::engine::gReportes();
    const QString archivo = dir.filePath(QStringLiteral("asiento.pdf"));
    r.AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
    r.AsignarDestino(r.DestinoArchivo());
    // No call to datos is needed: the selection reads MV_ASIENTOS itself instead of the auxiliary
    // print tables.
    r.Imprimir(programa() + QStringLiteral("/reports/AsientoCCosto.rpt"), {QString()},
               QStringLiteral("{MV_ASIENTOS.TC} = 'PG' AND {MV_ASIENTOS.NUMERO} = '00000124'"), {},
               QStringLiteral("EMPRESA = 'Distribuidora Demo S.A.'"), {}, {}, {}, {},
               QStringLiteral("AsientoSueldosCC"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {archivo, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    contiene(texto,
             {QStringLiteral("90.600,00"), QStringLiteral("60,00 %"), QStringLiteral("60.400,00"),
              QStringLiteral("40,00 %"), QStringLiteral("151.000,00")},
             QStringLiteral("AsientoCCosto"));
    EXPECT_EQ(texto.count(QStringLiteral("C. Costo")), 2); // only the line that was spread
}

// An order saved without means, printed as the save prints it: what it gives to pay plus its
// withholdings and discounts is what it applies (debits less credits), and the words say the same.
TEST_F(FormulariosTest, AnOrderWithoutMeansAddsUpOnPaper) {
    // Must equal the identifier that imprimeOrden builds from the number 00000001, or the print
    // would select nothing.
    const QString id = QStringLiteral("000100000001X");
    // The amount is 0 because no means of payment were entered, while the withholdings add up to
    // 5.000 + 10.000 + 2.500 = 17.500. The 121.000 applied are added by imprimeOrden, which leaves
    // 103.500 to pay.
    exec(QStringLiteral("INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, Cuenta, Nombre, Importe, RETGAN_Importe, "
                        "RETIVA_Importe, RETIBR_Importe, COMENTARIOS) VALUES ('2026-12-15', 'OPG', %1, "
                        "'2.1.01.101', 'Ferreteria Norte', 0, 5000, 10000, 2500, 'Pago factura 1234')")
             .arg(q(id)));
    const QString texto = imprimeOrden(QStringLiteral("00000001"), QStringLiteral("121000"), true);
    // The figure printed after a label, every separator dropped but the decimal one.
    const auto cifra = [&](const QString& rotulo) {
        // The label is escaped because its points, as in "Ret. IVA y otras", would otherwise match
        // any character. Only spaces may stand between label and figure, hence the print with
        // -layout.
        const QRegularExpression re(QRegularExpression::escape(rotulo) + QStringLiteral(" +([0-9.,]+)"));
        const auto m = re.match(texto);
        EXPECT_TRUE(m.hasMatch()) << rotulo.toStdString() << "\n" << texto.toStdString();
        QString t = m.captured(1);
        // Works whichever sign separates the decimals: "103.500,00" keeps "00" aside, loses its
        // last three characters, drops the remaining separators and comes back as 103500.00. It
        // counts on figures printed with two decimals.
        const QString decimales = t.right(2);
        t.chop(3);
        t.remove(u'.').remove(u',');
        return (t + u'.' + decimales).toDouble();
    };
    // Labelled for what it is: the amount left to pay, not values handed over.
    EXPECT_FALSE(texto.contains(QStringLiteral("Total valores"))) << texto.toStdString();
    const double valores = cifra(QStringLiteral("Importe a pagar"));
    const double retenciones = cifra(QStringLiteral("Ret. Ganancias")) + cifra(QStringLiteral("Ret. IVA y otras")) +
                               cifra(QStringLiteral("Ret. IIBB")) + cifra(QStringLiteral("Ret. SUSS"));
    const double descuentos = cifra(QStringLiteral("Descuentos"));
    const double aplicado = cifra(QStringLiteral("Total aplicado"));
    EXPECT_DOUBLE_EQ(aplicado, 121000.0);
    EXPECT_DOUBLE_EQ(retenciones, 17500.0);
    // 103.500 to pay plus 17.500 withheld, with no discount, makes 121.000.
    EXPECT_DOUBLE_EQ(valores + retenciones + descuentos, aplicado) << texto.toStdString();
    // The words must spell the amount to pay, 103.500, and not the 121.000 applied, which the next
    // check rules out.
    EXPECT_TRUE(texto.contains(QStringLiteral("Ciento Tres Mil Quinientos Pesos"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Ciento Veintiun Mil"))) << texto.toStdString();
}

// An order of 45 vouchers paid in dollars: the cash line prints its quotation and the dollars paid,
// as an order of one voucher does.
TEST_F(FormulariosTest, AnOrderOfManyVouchersPaidInDollarsShowsTheQuotationAndQuantity) {
    const QString id = QStringLiteral("000100000126A");
    // Deleted first so that the account exists once, with this description and this kind of means,
    // whatever the demo data hold under the code.
    exec(QStringLiteral("DELETE FROM MA_CUENTAS WHERE CODIGO = '1.1.01.002'"));
    exec(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, MedioDePago) VALUES ('1.1.01.002', "
                        "'Caja en dolares', 'EF')"));
    exec(QStringLiteral("INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, Cuenta, Nombre, Importe) VALUES "
                        "('2026-12-15', 'PG', %1, '2.1.01.101', 'Ferreteria Norte', 125394.34)")
             .arg(q(id)));
    // 44 vouchers of 2.786,54 and one of 2.786,58: 125.394,34 in all.
    for (int i = 0; i < 45; ++i) {
        // The number is padded to eight digits: the first voucher is 000100003000A and the last,
        // with i = 44, is 000100003044A. mid(4, 8) takes the number back out, 00003044.
        const QString origen = QStringLiteral("0001%1A").arg(3000 + i, 8, 10, QLatin1Char('0'));
        // The four values are substituted in one pass, and the order's identifier fills both
        // places marked %1. The last voucher carries the four cents that bring the sum to the
        // order's total: 44 × 2.786,54 = 122.607,76, plus 2.786,58 makes 125.394,34.
        exec(QStringLiteral("INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, IdComprobante, "
                            "Tco_Origen, Sucursal_Origen, numero_Origen, Letra_Origen, IDCOMPROBANTE_ORIGEN, "
                            "Importe, TC_PRINT, IdComprobante_PRINT) VALUES ('2.1.01.101', 'PG', '0001', "
                            "'00000126', 'A', %1, 'FCC', '0001', %2, 'A', %3, %4, 'PG', %1)")
                 .arg(q(id), q(origen.mid(4, 8)), q(origen), i == 44 ? QStringLiteral("2786.58") : QStringLiteral("2786.54")));
    }
    // Each literal gives account, amount, side, currency and quotation. The supplier's debit and
    // the cash credit are equal, so the entry balances; only the cash line is in currency 2, at
    // 1015,75.
    for (const char* l : {"'2.1.01.101', 125394.34, 'D', '   1', 1", "'1.1.01.002', 125394.34, 'H', '2', 1015.75"})
        exec(QStringLiteral("INSERT INTO MV_ASIENTOS (TC, Sucursal, Numero, Letra, Cuenta, Importe, [DEBE-HABER], "
                            "Moneda, Cotizacion) VALUES ('PG', '0001', '00000126', 'A', %1)")
                 .arg(QLatin1String(l)));
    QStringList formulas{QString()};
    // Called directly because datos is tied to the demo order's number and account.
    IMP_Recibos::GeneraAuxiliarRecibo_PagoCobranza(QStringLiteral("PG"), QStringLiteral("0001"),
                                                   QStringLiteral("00000126"), QStringLiteral("A"),
                                                   QStringLiteral("2.1.01.101"), formulas, 1, -1);
    auto& r = printing::engine::gReportes();
    const QString archivo = dir.filePath(QStringLiteral("pg_126.pdf"));
    r.AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
    r.AsignarDestino(r.DestinoArchivo());
    r.AsignarFormulas(formulas);
    r.Imprimir(programa() + QStringLiteral("/reports/LiqOPG.rpt"), {QString()},
               QStringLiteral("{AUX_MV_CPTE.IDCOMPROBANTE} = '") + id +
                   QStringLiteral("' AND {AUX_MV_CPTE.USUARIO} = 'PC1|ANA'"));
    r.AsignarFormulas({});
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {archivo, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput())
                              .replace(QRegularExpression(QStringLiteral("[ \\n]+")), QStringLiteral(" "));
    // The quantity is derived: 125.394,34 / 1015,75 = 123,45 dollars. Finding voucher 3044, the
    // last of the 45, shows that the list was printed to its end.
    contiene(texto,
             {QStringLiteral("0001-00000126 A"), QStringLiteral("FCC-000100003044A"), QStringLiteral("Caja en dolares"),
              QStringLiteral("125.394,34"), QStringLiteral("Cotiz: 1015,75 Cant: 123,45")},
             QStringLiteral("LiqOPG"));
}

// The order's header and its concept read whole on paper: a long locality keeps its postal code,
// a long concept wraps under its caption and nothing prints over it.
TEST_F(FormulariosTest, TheLiquidationsHeaderAndConceptPrintWhole) {
    const QString id = QStringLiteral("000100000002X");
    const QString concepto = QStringLiteral(
        "Pago de las facturas 1234, 1235 y 1236 de noviembre por materiales de obra segun remitos 88 a 91");
    exec(QStringLiteral("INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, Cuenta, Nombre, Domicilio, Localidad, "
                        "Importe, COMENTARIOS) VALUES ('2026-12-15', 'OPG', %1, '2.1.01.101', 'Ferreteria Norte', "
                        "'Av. Presidente Figueroa Alcorta 3456 Piso 12 Of B', "
                        "'San Miguel de Tucuman (4000) - Prov. de Tucuman', 0, %2)")
             .arg(q(id), q(concepto)));
    // Collapsing the blanks joins the lines of a wrapped text again, so the concept is found only
    // if all its words print in sequence with nothing between them. The large amount checks that a
    // ten-digit figure is not cut either.
    const QString texto = imprimeOrden(QStringLiteral("00000002"), QStringLiteral("1234567890.12"), false)
                              .replace(QRegularExpression(QStringLiteral("[ \\n]+")), QStringLiteral(" "));
    EXPECT_TRUE(texto.contains(QStringLiteral("San Miguel de Tucuman (4000) - Prov. de Tucuman")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Av. Presidente Figueroa Alcorta 3456 Piso 12 Of B")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Concepto: ") + concepto)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("1.234.567.890,12"))) << texto.toStdString();
}

// A purchase voucher saved without the supplier's CUIT prints the one its account keeps.
TEST_F(FormulariosTest, APurchaseVoucherPrintsTheSuppliersCuit) {
    // The row names no CUIT, and the formula passed to the print carries a different one,
    // 30-70000000-7, so finding 30-71234567-8 on paper shows that it came from the account.
    exec(QStringLiteral("INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, IdComplemento, Cuenta, Nombre, Importe, "
                        "IMPORTE_S_IVA) VALUES ('2026-12-01', 'FCC', '000100009999A', 0, '2.1.01.101', "
                        "'Ferreteria Industrial del Norte S.A.', 1210, 1000)"));
    auto& r = printing::engine::gReportes();
    const QString archivo = dir.filePath(QStringLiteral("compra.pdf"));
    r.AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
    r.AsignarDestino(r.DestinoArchivo());
    r.Imprimir(programa() + QStringLiteral("/reports/CpteCompras.rpt"), {QString()},
               QStringLiteral("{C_MV_CPTE.TC} = 'FCC' AND {C_MV_CPTE.IDCOMPROBANTE} = '000100009999A'"), {},
               QStringLiteral("CUIT = 'CUIT:30-70000000-7'"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {archivo, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    contiene(texto, {QStringLiteral("30-71234567-8"), QStringLiteral("CUIT:30-70000000-7"), QStringLiteral("1.210,00")},
             QStringLiteral("CpteCompras"));
}

} // namespace
} // namespace printtest
