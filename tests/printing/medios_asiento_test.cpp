// Means-of-payment totals of a settled invoice and the accounting-entry print.
#include "print_fixture.h"
#include "platform/paths.h"
#include "printing/asiento_comprobante.h"
#include "printing/engine/db/connection_report_source.h"
#include "printing/medios_pago_recibo.h"

#include <QProcess>

namespace printtest {
namespace {

class MediosTest : public PrintTest {
protected:
    void SetUp() override {
        // Has to come first: exec() below works on the database that this call opens.
        PrintTest::SetUp();
        for (const char* c : {"1.1.01.002|Caja en dolares|EF", "1.1.05.001|Tarjeta A|TJ",
                              "1.1.05.002|Tarjeta B|TJ", "1.1.07.001|Transferencias|TR"}) {
            const QStringList p = QString::fromUtf8(c).split(u'|');
            // The demo may already hold one of them (its dollar cash): ours stands as given.
            exec(QStringLiteral("DELETE FROM MA_CUENTAS WHERE CODIGO = %1").arg(q(p[0])));
            exec(QStringLiteral(
                     "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, MedioDePago) VALUES (%1, %2, %3)")
                     .arg(q(p[0]), q(p[1]), q(p[2])));
        }
    }
    // A receipt of this type settling invoice 0002-00000001-A, with its lines "account|amount|D or H".
    void recibo(const QString& tipo, const QStringList& lineas) {
        // This row links the two vouchers: the ORIGEN columns hold the invoice, the others the
        // receipt 0001-00000050-X. Just the type varies, so a second call with the same type in
        // one test would add its lines to the same receipt.
        exec(QStringLiteral(
                 "INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, SUCURSAL_ORIGEN, "
                 "NUMERO_ORIGEN, LETRA_ORIGEN) VALUES ('1.1.04.101', %1, '0001', '00000050', 'X', '0002', "
                 "'00000001', 'A')")
                 .arg(q(tipo)));
        for (const QString& l : lineas) {
            const QStringList p = l.split(u'|');
            // The amount p[1] goes into the SQL bare, as a number, so it needs a decimal point
            // ("7.5"); the other parts pass through q() and become quoted text.
            exec(QStringLiteral(
                     "INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, IMPORTE, [DEBE-HABER]) "
                     "VALUES (%1, '0001', '00000050', 'X', %2, %3, %4)")
                     .arg(q(tipo), q(p[0]), p[1], q(p[2])));
        }
    }
    // What the routine hands back through its reference arguments; a field with the "e" in front
    // is the label of the amount of the same name.
    struct Totales {
        platform::Currency efectivo, tarjeta, otros, cheque;
        QString eEfectivo, eTarjeta, eOtros, eCheque;
    };
    Totales totales(const QString& tc) {
        Totales t;
        // Starts from values no test expects, so a result the routine leaves untouched shows up as
        // 99 or "previo" and not as a plausible empty one.
        t.efectivo = t.tarjeta = t.otros = t.cheque = platform::Currency::fromInt(99);
        t.eEfectivo = t.eTarjeta = t.eOtros = t.eCheque = QStringLiteral("previo");
        // The argument order is uneven: cash and card pass their amounts first and their labels
        // after, while the other two kinds pass the label right before its amount. The invoice is
        // named by branch, number and letter run together: 0002 + 00000001 + A.
        ModGlobal::ObtieneMediosDePagoRecibo(tc, QStringLiteral("000200000001A"), t.efectivo, t.tarjeta,
                                             t.eEfectivo, t.eTarjeta, t.eOtros, t.otros, t.eCheque, t.cheque);
        return t;
    }
};

TEST_F(MediosTest, LinesAreTotalledByKindWithTheirLabel) {
    // One receipt with the four kinds at once, including a credit line on the cash account and two
    // card accounts in the order A, B, A.
    recibo(QStringLiteral("CBCT"), {QStringLiteral("1.1.01.001|100|D"), QStringLiteral("1.1.01.001|30|H"),
                                    QStringLiteral("1.1.05.001|10|D"), QStringLiteral("1.1.05.002|10|D"),
                                    QStringLiteral("1.1.05.001|10|D"), QStringLiteral("1.1.02.001|500|D"),
                                    QStringLiteral("1.1.07.001|7.5|D")});
    const Totales t = totales(QStringLiteral("FC"));
    // Debit adds and credit takes away: 100 - 30 = 70.
    EXPECT_EQ(t.efectivo, platform::Currency::fromInt(70));
    EXPECT_EQ(t.eEfectivo, QStringLiteral("Caja en pesos"));
    // Both card accounts go into one total: 10 + 10 + 10 = 30.
    EXPECT_EQ(t.tarjeta, platform::Currency::fromInt(30));
    EXPECT_EQ(t.eTarjeta, QStringLiteral("Tarjeta A")); // A, B, A: the last matches the first
    EXPECT_EQ(t.cheque, platform::Currency::fromInt(500));
    EXPECT_EQ(t.eCheque, QStringLiteral("Banco Nacion cuenta corriente"));
    // Currency counts in ten-thousandths, so the raw 75000 is the 7.5 of the transfer line, an
    // amount that fromInt could not express.
    EXPECT_EQ(t.otros, platform::Currency::fromRaw(75000));
    EXPECT_EQ(t.eOtros, QStringLiteral("Transferencias"));
}

TEST_F(MediosTest, TwoCashAccountsShowTheGenericWordAndPurchaseInvoicesSeekTheirReceipt) {
    // Two different cash accounts in a receipt of type CBFP; the first question below is put for a
    // type that does not look for such a receipt.
    recibo(QStringLiteral("CBFP"), {QStringLiteral("1.1.01.001|100|D"), QStringLiteral("1.1.01.002|5|D")});
    Totales t = totales(QStringLiteral("FC"));
    // FC finds no receipt here, and the "previo" and 99 set in totales() must come back empty and
    // zero.
    EXPECT_EQ(t.eEfectivo, QString());
    EXPECT_EQ(t.efectivo, platform::Currency());
    EXPECT_EQ(t.eCheque, QString());
    // The same receipt is found for the purchase type, given in lower case to show that case does
    // not matter.
    t = totales(QStringLiteral("fp"));
    // The first and last cash lines are of different accounts, so neither description is used; the
    // amounts still add up, 100 + 5 = 105.
    EXPECT_EQ(t.eEfectivo, QStringLiteral("EFECTIVO"));
    EXPECT_EQ(t.efectivo, platform::Currency::fromInt(105));
}

// Writes one voucher, AS 0001-00000010-X, made of three entries: 5 and 6 with two lines apiece and
// 7 with a single one. Entry 7 is dated in April while its operating month is 3 like the rest,
// which lets the tests tell a filter by date from one by month.
class AsientoTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        for (const char* f : {"2024-03-15|5|2|1.1.01.001|100|D", "2024-03-15|5|2|2.1.01.001|100|H",
                              "2024-03-15|6|2|1.1.02.001|40|D", "2024-03-15|6|2|2.1.01.001|40|H",
                              "2024-04-01|7|2|1.1.01.001|1|D"}) {
            // Date, entry number, period, account, amount and D or H, in that order; the entry
            // number, period and amount are used unquoted below.
            const QStringList p = QString::fromUtf8(f).split(u'|');
            exec(QStringLiteral(
                     "INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, [NUMERO ASIENTO], "
                     "MES_OPERATIVO, PERIODO, CUENTA, IMPORTE, [DEBE-HABER]) VALUES ('AS', '0001', "
                     "'00000010', 'X', %1, %2, 3, %3, %4, %5, %6)")
                     .arg(q(p[0]), p[1], p[2], q(p[3]), p[4], q(p[5])));
        }
    }
};

TEST_F(AsientoTest, EachEntryOfTheVoucherIsShownInTheWindow) {
    // Set to the printer on purpose: the check for kPantalla further down then proves that the
    // routine itself switches to the window.
    printing::engine::gReportes().AsignarDestino(printing::engine::ExtReportes::kImpresora);
    ModGlobal::ImprimeAsientoComprobante(QStringLiteral("AS"), QStringLiteral("000100000010X"), QString(),
                                         false);
    // One print per entry and not per line: five lines were inserted, under the entry numbers 5, 6
    // and 7.
    ASSERT_EQ(grabador->impresiones.size(), 3u);
    // Refers into the recorder's vector, so it cannot be read after the clear() further down.
    const Impresion& i = grabador->impresiones[0];
    EXPECT_EQ(i.llamada.reporte, QStringLiteral("Asientos"));
    // The voucher id is cut into 0001, 00000010 and X. The period is compared as quoted text, the
    // month and the entry number as bare numbers, and the entry number comes last, which the
    // endsWith check below relies on.
    EXPECT_EQ(
        i.llamada.seleccion,
        QStringLiteral("{MV_ASIENTOS.PERIODO} = '2' AND {MV_ASIENTOS.TC} = 'AS' AND {MV_ASIENTOS.SUCURSAL} = "
                       "'0001' AND {MV_ASIENTOS.NUMERO} = '00000010' AND {MV_ASIENTOS.LETRA} = 'X' AND "
                       "{MV_ASIENTOS.MES_OPERATIVO} = 3 AND {MV_ASIENTOS.NUMERO ASIENTO} = 5"));
    EXPECT_EQ(i.formulas(), (QStringList{QStringLiteral("EMPRESA = 'Distribuidora Demo S.A.'"),
                                         QStringLiteral("ENQUEMONEDA = '1'")}));
    // One order field that is empty, which is not the same as an empty list.
    EXPECT_EQ(i.llamada.camposOrden, QStringList{QString()});
    EXPECT_EQ(i.destino, printing::engine::ExtReportes::kPantalla);
    EXPECT_TRUE(grabador->impresiones[1].llamada.seleccion.endsWith(
        QStringLiteral("{MV_ASIENTOS.NUMERO ASIENTO} = 6")));
    // The closing call comes once for each of the three prints, with code 10.
    EXPECT_EQ(grabador->fines, (std::vector<int16_t>{10, 10, 10}));

    // A date keeps the entries of that day; the cost-centre form names its sub-report.
    grabador->impresiones.clear();
    // The date is given day first and must match rows stored as 2024-03-15: entries 5 and 6 stay,
    // entry 7 of the first of April drops out.
    ModGlobal::ImprimeAsientoComprobante(QStringLiteral("AS"), QStringLiteral("000100000010X"),
                                         QStringLiteral("15/03/2024"), true);
    ASSERT_EQ(grabador->impresiones.size(), 2u);
    EXPECT_EQ(grabador->impresiones[0].llamada.reporte, QStringLiteral("AsientoCCosto"));
    EXPECT_EQ(grabador->impresiones[0].llamada.subreporte1, QStringLiteral("AsientoSueldosCC"));
}

TEST_F(AsientoTest, PeriodZeroSelectsByTheVoucher) {
    // Without a period the selection loses the month and the entry number too, and names the
    // voucher alone.
    exec(QStringLiteral("UPDATE MV_ASIENTOS SET PERIODO = 0"));
    ModGlobal::ImprimeAsientoComprobante(QStringLiteral("AS"), QStringLiteral("000100000010X"), QString(),
                                         false);
    // Fatal, because the next line reads the first element.
    ASSERT_FALSE(grabador->impresiones.empty());
    EXPECT_EQ(grabador->impresiones[0].llamada.seleccion,
              QStringLiteral(
                  "{MV_ASIENTOS.TC} = 'AS' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND {MV_ASIENTOS.NUMERO} = "
                  "'00000010' AND {MV_ASIENTOS.LETRA} = 'X'"));
}

// Through the report engine itself: the selection it is handed reads the entry's own lines.
TEST_F(AsientoTest, TheEngineShowsEachEntryWithItsLines) {
    // Takes out the recorder that SetUp put in, so the print reaches the report engine; TearDown
    // puts back the channel that was there before the test.
    printing::EstableceCanalReportes({});
    QFile::copy(QStringLiteral(PAGOS_SHIPPED_REPORTS "/Asientos.json"),
                programa() + QStringLiteral("/Asientos.json"));
    auto& r = printing::engine::gReportes();
    r.CarpetaSistema(programa());
    // The engine reads its rows over the test's own connection, where SetUp has just written the
    // entries.
    r.AsignarOrigenDatos(std::make_shared<printing::engine::ConnectionReportSource>(gDB().gCnn));
    std::vector<int> filas;
    // Keeps the handler that was in place. The new one holds a reference to filas, so it has to be
    // unhooked before this test returns.
    auto previa = printing::engine::ExtReportes::setPreviewHandler(
        [&](const printing::engine::RenderedReport& rep, printing::engine::ExtReportes&) {
            filas.push_back(rep.detailRowCount());
        });
    ModGlobal::ImprimeAsientoComprobante(QStringLiteral("AS"), QStringLiteral("000100000010X"), QString(),
                                         false);
    printing::engine::ExtReportes::setPreviewHandler(previa);
    // The source was built on the demo connection, which TearDown closes, so the global engine
    // must not keep it.
    r.AsignarOrigenDatos({});
    // Rows shown for entries 5, 6 and 7; a selection that took in the whole voucher would give
    // five each time.
    EXPECT_EQ(filas, (std::vector<int>{2, 2, 1}));
    EXPECT_TRUE(dialogos->calls().empty());
}

// A site's own copy of the entry's form, in the data folder's "reports", is the one printed.
TEST_F(AsientoTest, ASiteCopyOfTheEntryFormInTheDataFolderIsUsed) {
    printing::EstableceCanalReportes({});
    QFile envio(QStringLiteral(PAGOS_SHIPPED_REPORTS "/Asientos.json"));
    ASSERT_TRUE(envio.open(QIODevice::ReadOnly));
    const QByteArray definicion = envio.readAll();
    // Without this text in the shipped form the replacement below would change nothing, and the
    // last check would fail for a misleading reason.
    ASSERT_TRUE(definicion.contains("\"Totales\""));
    const QString sitio = platform::paths::joinPath(platform::paths::dataFolder(), QStringLiteral("reports"));
    QDir().mkpath(sitio);
    QFile propia(sitio + QStringLiteral("/Asientos.json"));
    ASSERT_TRUE(propia.open(QIODevice::WriteOnly));
    // Works on a copy and matches the quotes too, so just the complete string "Totales" changes
    // and longer texts that contain the word stay as they are.
    propia.write(QByteArray(definicion).replace("\"Totales\"", "\"Totales del sitio\""));
    // Closed here so that the content is on disk before the engine reads it.
    propia.close();
    auto& r = printing::engine::gReportes();
    // This test puts no Asientos.json in the program folder, so the site's copy is the one written
    // for it.
    r.CarpetaSistema(programa());
    r.AsignarOrigenDatos(std::make_shared<printing::engine::ConnectionReportSource>(gDB().gCnn));
    const QString pdf = dir.filePath(QStringLiteral("asiento.pdf"));
    auto previa = printing::engine::ExtReportes::setPreviewHandler(
        [&](const printing::engine::RenderedReport& rep, printing::engine::ExtReportes&) {
            // The handler runs once for each entry; the first one makes the file and the later
            // ones leave it alone.
            if (!QFile::exists(pdf)) rep.writePdf(pdf);
        });
    ModGlobal::ImprimeAsientoComprobante(QStringLiteral("AS"), QStringLiteral("000100000010X"), QString(),
                                         false);
    printing::engine::ExtReportes::setPreviewHandler(previa);
    r.AsignarOrigenDatos({});
    // Done before the checks that follow, so a failure there does not leave the form in the data
    // folder for a later lookup to find.
    QFile::remove(sitio + QStringLiteral("/Asientos.json"));
    QProcess p;
    // The "-" sends the text to standard output, where the check reads it.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Also false when the program cannot be started, so a machine without pdftotext fails here, as
    // does one that takes over 30 seconds.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("Totales del sitio")));
    EXPECT_TRUE(dialogos->calls().empty());
}

} // namespace
} // namespace printtest
