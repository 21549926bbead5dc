// Print data of payment orders and receipts: the workstation's rows of the print work table and
// the formula list of the printout's totals.
#include "print_fixture.h"
#include "printing/auxiliar_recibo.h"

#include "db/engine/connection.h"

#include <map>
#include <sqlite3.h>

namespace printtest {
namespace {

// Stands for a database Null in a Fila, so that a column left unset can be told from one set to an
// empty text. The tests rely on the difference: a cheque without due date has "" in column 7,
// while a cash row has Null in column 6.
const QString kNulo = QStringLiteral("<null>");
const QString kProv = QStringLiteral("2.1.01.101");
const QString kCliente = QStringLiteral("1.1.04.101");
// The workstation the printouts are written for. SetUp stores it in the global the rows are keyed
// by, and filas filters on it, so rows a test inserts for 'OTRA|PC' stay out of the results.
const QString kPuesto = QStringLiteral("PC1|ANA");

// One row of AUX_MV_CPTE: column name (upper case) -> text, Null as kNulo.
using Fila = std::map<QString, QString>;

// Fixture for one printout from input to result. cabecera, aplica and linea insert the voucher
// headers, the applications and the entry lines; genera runs the routine and hands back the
// formula list; filas reads the rows it left in AUX_MV_CPTE. A test may leave out a header or the
// lines, and several do so to check what is printed in their place.
class AuxiliarTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        ModGlobal::gPuestoTrabajo = kPuesto;
        for (const char* c : {"9.1.01|Caja en dolares|EF", "9.2.01|Tarjeta Visa|TJ", "9.3.01|Banco Uno DC|DC",
                              "9.4.01|Banco Dos DB|DB", "9.5.01|Otras retenciones|RO"}) {
            const QStringList p = QString::fromUtf8(c).split(u'|');
            exec(QStringLiteral(
                     "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, MedioDePago) VALUES (%1, %2, %3)")
                     .arg(q(p[0]), q(p[1]), q(p[2])));
        }
        // The cheque tests expect this name after the code, as "007-BANCO UNO". Bank '008' is left
        // out on purpose: a code without a row has to print as "008-".
        exec(QStringLiteral("INSERT INTO V_TA_Bancos (IDBanco, DESCRIPCION) VALUES ('007', 'BANCO UNO')"));
    }

    // A voucher header of the supplier (or `cuenta`).
    void cabecera(const QString& tc, const QString& id, const QString& importe, const QString& extra = {},
                  const QString& cuenta = kProv) {
        // `extra` is one text, column names before the "=" and their values after it, and each
        // half goes into its own list of the INSERT. "RETGAN_Importe, RETSUSS_Importe=100, 300"
        // adds two columns and two values. Amounts and extra values enter as raw SQL, so texts
        // among them need their own quotes. The fixed date is the 15/03/2024 seen in column 1.
        exec(QStringLiteral("INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, Cuenta, Importe%1) VALUES "
                            "('2024-03-15', %2, %3, %4, %5%6)")
                 .arg(extra.isEmpty() ? QString() : u',' + extra.section(u'=', 0, 0), q(tc), q(id), q(cuenta),
                      importe, extra.isEmpty() ? QString() : u',' + extra.section(u'=', 1)));
    }
    // `tc` `id` applies `importe` to the origin voucher, grouped under the printout of `tc` `id`.
    void aplica(const QString& tc, const QString& id, const QString& tcOrigen, const QString& origen,
                const QString& importe, const QString& cuenta = kProv) {
        // An identifier has 13 characters: 4 of branch, 8 of number and 1 letter, so
        // "000100000901A" gives 0001, 00000901 and A. The first arg call fills markers 1 to 9 and
        // the second 10 to 12; a percent sign with a digit in one of the first nine values would
        // be taken for a marker by the second. Markers 2 and 6 come twice, which makes the
        // applying voucher its own print group.
        exec(QStringLiteral("INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, IdComprobante, "
                            "Tco_Origen, Sucursal_Origen, numero_Origen, Letra_Origen, IDCOMPROBANTE_ORIGEN, "
                            "Importe, TC_PRINT, IdComprobante_PRINT) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, "
                            "%9, %10, %11, %12, %2, %6)")
                 .arg(q(cuenta), q(tc), q(id.left(4)), q(id.mid(4, 8)), q(id.right(1)), q(id), q(tcOrigen),
                      q(origen.left(4)), q(origen.mid(4, 8)))
                 .arg(q(origen.right(1)), q(origen), importe));
    }
    // A line of the voucher's entry; `extra` "COL1, COL2=v1, v2" adds columns.
    void linea(const QString& tc, const QString& id, const QString& cuenta, const QString& importe,
               const QString& lado, const QString& extra = {}, const QString& detalle = {}) {
        // The voucher is written by its parts, with no joined identifier. Currency '   1' and
        // quotation 1 are fixed here, so a test in another currency has to update the row
        // afterwards. `importe` is raw SQL and positive in these tests; the side, D or H, is
        // passed apart from it. A missing detail is stored as Null and not as an empty text.
        exec(QStringLiteral(
                 "INSERT INTO MV_ASIENTOS (TC, Sucursal, Numero, Letra, Cuenta, Importe, [DEBE-HABER], "
                 "Moneda, Cotizacion, Detalle%1) VALUES (%2, %3, %4, %5, %6, %7, %8, '   1', 1, %9%10)")
                 .arg(extra.isEmpty() ? QString() : u',' + extra.section(u'=', 0, 0), q(tc), q(id.left(4)),
                      q(id.mid(4, 8)), q(id.right(1)), q(cuenta), importe, q(lado),
                      detalle.isEmpty() ? QStringLiteral("NULL") : q(detalle))
                 .arg(extra.isEmpty() ? QString() : u',' + extra.section(u'=', 1)));
    }
    // The list goes in with one empty element, so the first formula is f[1]. This shift holds for
    // every index in the tests: f[5] is the means, f[6] to f[10] the withholdings and discounts,
    // f[12] the advance or total. A routine that leaves early gives back the lone empty element.
    QStringList genera(const QString& tc, const QString& id, const QString& cuenta, int copias = 1,
                       int minimas = -1) {
        QStringList f{QString()};
        IMP_Recibos::GeneraAuxiliarRecibo_PagoCobranza(tc, id.left(4), id.mid(4, 8), id.right(1), cuenta, f,
                                                       copias, minimas);
        return f;
    }
    // Reads the rows of one workstation and one copy, `tipo` being the copy number as text.
    // Ordering by ID gives the rows as they were written, and the tests address them by that
    // position.
    std::vector<Fila> filas(const QString& usuario = kPuesto, const QString& tipo = QStringLiteral("1")) {
        std::vector<Fila> r;
        db::Recordset rs =
            gDB().gCnn.Execute(QStringLiteral("SELECT * FROM AUX_MV_CPTE WHERE USUARIO = %1 AND "
                                              "TIPO = %2 ORDER BY ID")
                                   .arg(q(usuario), q(tipo)));
        for (; !rs.Eof(); rs.MoveNext()) {
            Fila f;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const QVariant v = rs.Fields(i).Value();
                // Names are put in upper case because the tests look the columns up that way. Null
                // is caught before CampoATexto, so that it arrives as kNulo.
                f[rs.Fields(i).Name().toUpper()] = v.isNull() ? kNulo : gFunciones().CampoATexto(v);
            }
            r.push_back(f);
        }
        return r;
    }
    // Uses at(), so a column missing from the table throws and fails the test instead of passing
    // for an empty value.
    static QString c(const Fila& f, int n) { return f.at(QStringLiteral("COLUMNA") + QString::number(n)); }
    int cuenta(const QString& where) {
        db::Recordset rs =
            gDB().gCnn.Execute(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE ") + where);
        return rs.Fields(0).toInt();
    }
    static QString formula(const QStringList& f, const QString& nombre) {
        for (const QString& s : f)
            if (s.startsWith(nombre + u' ')) return s;
        return {};
    }
};

// Branch 0009 sets this order apart: tests that rebuild it in a loop delete by type and branch.
const QString kOrden = QStringLiteral("000900000001X");

// What the order's means and withholdings leave over what it applies; an advance under a cent
// prints as 0,00 and its line still shows.
TEST_F(AuxiliarTest, TheAdvanceIsWhatTheOrderDoesNotAbsorb) {
    // The advance is the cheque plus the 500 withheld, less the 10000 applied. A cheque of 10000
    // leaves 500; 9500.0049 leaves 0.0049, which rounds to 0,00 in the figure but still sets the
    // flag to 1. With 9000 the result is 500 short, and a shortfall prints as 0 with no advance.
    const struct {
        const char* cheque;
        const char* anticipo;
        const char* hay;
    } casos[] = {{"9500", "Anticipo =  '0'", "Prm_HayAnticipo = '0'"},
                 {"10000", "Anticipo =  '500,00'", "Prm_HayAnticipo = '1'"},
                 {"9500.0049", "Anticipo =  '0,00'", "Prm_HayAnticipo = '1'"},
                 {"9000", "Anticipo =  '0'", "Prm_HayAnticipo = '0'"}};
    for (const auto& k : casos) {
        // The same order is built again for each case, so the lines and applications of the case
        // before have to go first, or the amounts would add up. The invoice header is deleted at
        // the end of the loop for the same reason.
        exec(QStringLiteral("DELETE FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal = '0009'"));
        exec(QStringLiteral("DELETE FROM MV_APLICACION WHERE TC = 'PG' AND Sucursal = '0009'"));
        cabecera(QStringLiteral("FCC"), QStringLiteral("000100000901A"), QStringLiteral("10000"));
        aplica(QStringLiteral("PG"), kOrden, QStringLiteral("FCC"), QStringLiteral("000100000901A"),
               QStringLiteral("10000"));
        linea(QStringLiteral("PG"), kOrden, QStringLiteral("1.1.02.001"), QString::fromUtf8(k.cheque),
              QStringLiteral("H"));
        linea(QStringLiteral("PG"), kOrden, QStringLiteral("2.1.03.003"), QStringLiteral("500"),
              QStringLiteral("H"));
        const QStringList f = genera(QStringLiteral("PG"), kOrden, kProv);
        // The leading empty element, twelve formulas and Prm_HayAnticipo, which closes the list of
        // an order. The receipt in the next test has no such flag and ends after TOTAL with 13
        // elements.
        ASSERT_EQ(f.size(), 14) << k.cheque;
        EXPECT_EQ(f[12], QString::fromUtf8(k.anticipo)) << k.cheque;
        EXPECT_EQ(f.last(), QString::fromUtf8(k.hay)) << k.cheque;
        EXPECT_EQ(f[7], QStringLiteral("Prm_RetIVA = '500,00'"));
        exec(QStringLiteral("DELETE FROM V_MV_CPTE WHERE IdComprobante = '000100000901A'"));
    }
}

TEST_F(AuxiliarTest, ReceiptTotalAmountsInWordsAndTheAppliedFormula) {
    // The receipt is applied to an invoice of the same amount and paid in cash, so the balance and
    // the total both come out at zero. Comparing the whole list fixes the order and the spelling
    // of the formulas, down to the two blanks in "TOTAL =  ".
    cabecera(QStringLiteral("FC"), QStringLiteral("000200000077A"), QStringLiteral("1234.5"), {}, kCliente);
    aplica(QStringLiteral("CBCT"), QStringLiteral("000100000050X"), QStringLiteral("FC"),
           QStringLiteral("000200000077A"), QStringLiteral("1234.5"), kCliente);
    linea(QStringLiteral("CBCT"), QStringLiteral("000100000050X"), QStringLiteral("1.1.01.001"),
          QStringLiteral("1234.5"), QStringLiteral("D"));
    QStringList f = genera(QStringLiteral("CBCT"), QStringLiteral("000100000050X"), QString());
    EXPECT_EQ(
        f, (QStringList{QString(), QStringLiteral("Prm_ImporteCpte = '1.234,50'"),
                        QStringLiteral("Prm_ImporteAplicado = '1.234,50'"),
                        QStringLiteral("Prm_ImporteSaldo = '0,00'"),
                        QStringLiteral("Prm_ImporteEnLetras = 'Un Mil Doscientos Treinta Y Cuatro Pesos Con "
                                       "50/100'"),
                        QStringLiteral("Prm_ImporteMP = '1.234,50'"),
                        QStringLiteral("Prm_RetGanancias = '0,00'"), QStringLiteral("Prm_RetIVA = '0,00'"),
                        QStringLiteral("Prm_RetIBrtos = '0,00'"), QStringLiteral("Prm_RetSUSS = '0,00'"),
                        QStringLiteral("Prm_DescuentosOtorgados = '0,00'"),
                        QStringLiteral("Prm_Concepto = ''"), QStringLiteral("TOTAL =  '0,00'")}));

    // Means of 1500 read in whole pesos.
    exec(QStringLiteral("UPDATE MV_ASIENTOS SET Importe = 1500 WHERE TC = 'CBCT' AND Numero = '00000050'"));
    // With the means raised to 1500 and the application left at 1234.50, the words follow the
    // means and not the applied amount. TOTAL is the difference, 1500 - 1234.50 = 265.50.
    f = genera(QStringLiteral("CBCT"), QStringLiteral("000100000050X"), QString());
    EXPECT_EQ(f[4], QStringLiteral("Prm_ImporteEnLetras = 'Un Mil Quinientos Pesos Con 00/100'"));
    EXPECT_EQ(f[12], QStringLiteral("TOTAL =  '265,50'"));
}

TEST_F(AuxiliarTest, HeaderWithholdingsStandInForTheEntrys) {
    // No entry line is added for this order, so its withholdings and the discount can come from
    // the header columns alone. The header lists the discount before SUSS, while the formulas have
    // SUSS at f[9] and the discount at f[10].
    cabecera(QStringLiteral("PG"), kOrden, QStringLiteral("1000"),
             QStringLiteral("RETGAN_Importe, RETIVA_Importe, RETIBR_Importe, ImpDescuento1, RETSUSS_Importe="
                            "100, 200, 300, 40, 50"));
    cabecera(QStringLiteral("FCC"), QStringLiteral("000100000901A"), QStringLiteral("2000"));
    aplica(QStringLiteral("PG"), kOrden, QStringLiteral("FCC"), QStringLiteral("000100000901A"),
           QStringLiteral("1000"));
    QStringList f = genera(QStringLiteral("PG"), kOrden, kProv);
    EXPECT_EQ(
        f.mid(6, 5),
        (QStringList{QStringLiteral("Prm_RetGanancias = '100,00'"), QStringLiteral("Prm_RetIVA = '200,00'"),
                     QStringLiteral("Prm_RetIBrtos = '300,00'"), QStringLiteral("Prm_RetSUSS = '50,00'"),
                     QStringLiteral("Prm_DescuentosOtorgados = '40,00'")}));
    // The invoice is for 2000 and the order applies 1000 of it.
    EXPECT_EQ(f[3], QStringLiteral("Prm_ImporteSaldo = '1.000,00'"));

    // A receipt's entry still gives its withholdings; only a SUSS amount missing from it comes
    // from the header.
    cabecera(QStringLiteral("CB"), kOrden, QStringLiteral("1000"),
             QStringLiteral("RETGAN_Importe, RETSUSS_Importe=100, 300"), kCliente);
    // The receipt shares its identifier with the order above and is told apart by its type. The 70
    // of this line wins over the 100 in the header, and the taxes found in neither place stay at
    // 0,00.
    linea(QStringLiteral("CB"), kOrden, QStringLiteral("2.1.03.001"), QStringLiteral("70"),
          QStringLiteral("D"));
    f = genera(QStringLiteral("CB"), kOrden, QString());
    EXPECT_EQ(
        f.mid(6, 5),
        (QStringList{QStringLiteral("Prm_RetGanancias = '70,00'"), QStringLiteral("Prm_RetIVA = '0,00'"),
                     QStringLiteral("Prm_RetIBrtos = '0,00'"), QStringLiteral("Prm_RetSUSS = '300,00'"),
                     QStringLiteral("Prm_DescuentosOtorgados = '0,00'")}));
}

// The demo's SUSS code posted to the VAT account: its line read as VAT, the header's SUSS added
// again and the sum shown as an advance the order never made.
TEST_F(AuxiliarTest, AnOrderPrintsEachWithholdingOnceAsItSavedIt) {
    cabecera(QStringLiteral("PG"), kOrden, QStringLiteral("100000"),
             QStringLiteral("RETGAN_Importe, RETIVA_Importe, RETIBR_Importe, RETSUSS_Importe=500, 10500, 1000, "
                            "2000"));
    cabecera(QStringLiteral("FCC"), QStringLiteral("000100000901A"), QStringLiteral("121000"));
    aplica(QStringLiteral("PG"), kOrden, QStringLiteral("FCC"), QStringLiteral("000100000901A"),
           QStringLiteral("121000"));
    for (const char* l : {"2.1.01.101|121000|D", "1.1.01.001|107000|H", "2.1.03.001|500|H", "2.1.03.003|10500|H",
                          "2.1.03.002|1000|H", "2.1.03.003|2000|H"}) {
        const QStringList p = QString::fromUtf8(l).split(u'|');
        linea(QStringLiteral("PG"), kOrden, p[0], p[1], p[2]);
    }
    QStringList f = genera(QStringLiteral("PG"), kOrden, kProv);
    EXPECT_EQ(f.mid(5, 5), (QStringList{QStringLiteral("Prm_ImporteMP = '107.000,00'"),
                                        QStringLiteral("Prm_RetGanancias = '500,00'"),
                                        QStringLiteral("Prm_RetIVA = '10.500,00'"),
                                        QStringLiteral("Prm_RetIBrtos = '1.000,00'"),
                                        QStringLiteral("Prm_RetSUSS = '2.000,00'")}));
    EXPECT_EQ(f[12], QStringLiteral("Anticipo =  '0'"));

    // A withholding line the four taxes do not explain still prints, among the others.
    linea(QStringLiteral("PG"), kOrden, QStringLiteral("9.5.01"), QStringLiteral("300"), QStringLiteral("H"));
    f = genera(QStringLiteral("PG"), kOrden, kProv);
    EXPECT_EQ(f[7], QStringLiteral("Prm_RetIVA = '10.800,00'"));
    EXPECT_EQ(f[12], QStringLiteral("Anticipo =  '300,00'"));
}

// An order saved without means gives to pay its debits less its withholdings (what the later
// liquidation pays): in figures, in words and with the concept typed, since it has no entry to take
// them from.
TEST_F(AuxiliarTest, AnOrderWithoutMeansPrintsWhatItLeavesToPay) {
    // The order has a header and an application but no line. Its withholdings add up to 5000 +
    // 10000 + 2500 = 17500, and 121000 - 17500 = 103500 is what has to appear both as means and in
    // words. The concept comes from COMENTARIOS, as there is no line detail to read.
    const QString orden = QStringLiteral("000100000007X");
    cabecera(QStringLiteral("OPG"), orden, QStringLiteral("0"),
             QStringLiteral("COMENTARIOS, RETGAN_Importe, RETIVA_Importe, RETIBR_Importe='Pago factura 1302', "
                            "5000, 10000, 2500"));
    cabecera(QStringLiteral("FCC"), QStringLiteral("000100009302A"), QStringLiteral("121000"));
    aplica(QStringLiteral("OPG"), orden, QStringLiteral("FCC"), QStringLiteral("000100009302A"),
           QStringLiteral("121000"));
    const QStringList f = genera(QStringLiteral("OPG"), orden, kProv);
    // One element more than an order with means: Prm_TituloValores is put in at f[13], after the
    // advance. The positions before it do not move, so the other indexes hold for both kinds of
    // order.
    ASSERT_EQ(f.size(), 15);
    EXPECT_EQ(f[2], QStringLiteral("Prm_ImporteAplicado = '121.000,00'"));
    EXPECT_EQ(f[4], QStringLiteral("Prm_ImporteEnLetras = 'Ciento Tres Mil Quinientos Pesos Con 00/100'"));
    EXPECT_EQ(f[5], QStringLiteral("Prm_ImporteMP = '103.500,00'"));
    EXPECT_EQ(f[6], QStringLiteral("Prm_RetGanancias = '5.000,00'"));
    EXPECT_EQ(f[7], QStringLiteral("Prm_RetIVA = '10.000,00'"));
    EXPECT_EQ(f[8], QStringLiteral("Prm_RetIBrtos = '2.500,00'"));
    EXPECT_EQ(f[11], QStringLiteral("Prm_Concepto = 'Pago factura 1302'"));
    EXPECT_EQ(f[12], QStringLiteral("Anticipo =  '0'"));
    // The figure under the values is the amount left to pay, and its caption says so.
    EXPECT_EQ(f[13], QStringLiteral("Prm_TituloValores = 'Importe a pagar'"));
}

TEST_F(AuxiliarTest, AVoucherWithoutApplicationsOrLinesWritesNothing) {
    // A leftover row of this workstation, which has to be gone afterwards. It shows that the old
    // rows are cleared even when the voucher has nothing to print and the formula list is left as
    // it came.
    exec(QStringLiteral(
             "INSERT INTO AUX_MV_CPTE (USUARIO, TC, IDCOMPROBANTE, TIPO) VALUES (%1, 'PG', 'viejo', '1')")
             .arg(q(kPuesto)));
    EXPECT_EQ(genera(QStringLiteral("PG"), kOrden, kProv), QStringList{QString()});
    EXPECT_TRUE(filas().empty());
    EXPECT_TRUE(dialogos->calls().empty());
}

// Lines drive: the supplier's own line is passed over, withholdings give key-only rows.
TEST_F(AuxiliarTest, InvoicesBesideCashAndAnOwnCheque) {
    // Two applications stand against five lines: the supplier's own, cash, cheque and two
    // withholdings. The supplier's line takes no row, so four are left: cash and cheque sit beside
    // the two invoices, and the withholdings follow with their columns unset.
    cabecera(QStringLiteral("FCC"), QStringLiteral("000100000901A"), QStringLiteral("5000"));
    cabecera(QStringLiteral("FCC"), QStringLiteral("000100000902A"), QStringLiteral("20000"));
    exec(QStringLiteral("UPDATE V_MV_CPTE SET Fecha = '2024-04-02' WHERE IdComprobante = '000100000902A'"));
    // Entered before invoice 901 on purpose, so that the order of the printed rows can be told
    // from the order of entry.
    aplica(QStringLiteral("PG"), kOrden, QStringLiteral("FCC"), QStringLiteral("000100000902A"),
           QStringLiteral("10100"));
    aplica(QStringLiteral("PG"), kOrden, QStringLiteral("FCC"), QStringLiteral("000100000901A"),
           QStringLiteral("5000"));
    // This line gives no row, but its detail, trimmed of the outer blanks, becomes Prm_Concepto.
    // Passing it over before the detail is read would lose the concept.
    linea(QStringLiteral("PG"), kOrden, kProv, QStringLiteral("15100"), QStringLiteral("D"), {},
          QStringLiteral("  Pago de marzo "));
    linea(QStringLiteral("PG"), kOrden, QStringLiteral("1.1.01.001"), QStringLiteral("2000"),
          QStringLiteral("H"));
    linea(QStringLiteral("PG"), kOrden, QStringLiteral("1.1.02.001"), QStringLiteral("12000"),
          QStringLiteral("H"),
          QStringLiteral(
              "ChPropio, NroComprobanteBancario, IdBanco, Vencimiento=1, 'ab-77', '007', '2024-05-10'"));
    linea(QStringLiteral("PG"), kOrden, QStringLiteral("2.1.03.001"), QStringLiteral("600"),
          QStringLiteral("H"));
    linea(QStringLiteral("PG"), kOrden, QStringLiteral("2.1.03.003"), QStringLiteral("500"),
          QStringLiteral("H"));
    const QStringList f = genera(QStringLiteral("PG"), kOrden, kProv);

    const auto r = filas();
    ASSERT_EQ(r.size(), 4u);
    for (const Fila& x : r) {
        EXPECT_EQ(x.at(QStringLiteral("TC")), QStringLiteral("PG"));
        EXPECT_EQ(x.at(QStringLiteral("IDCOMPROBANTE")), kOrden);
        EXPECT_EQ(x.at(QStringLiteral("IDCOMPLEMENTO")), QStringLiteral("0"));
    }
    // Ordered by type and identifier, not as entered.
    EXPECT_EQ(c(r[0], 2), QStringLiteral("FCC-000100000901A"));
    EXPECT_EQ(c(r[0], 1), QStringLiteral("15/03/2024"));
    EXPECT_EQ(c(r[0], 3), QStringLiteral("5000,00"));
    // Columns 3, 9 and 11 are the applied amount, the invoice total and what is left of it: 5000 -
    // 5000 = 0 here, and 20000 - 10100 = 9900 in the next row.
    EXPECT_EQ(c(r[0], 9), QStringLiteral("5000,00"));
    EXPECT_EQ(c(r[0], 11), QStringLiteral("0,00"));
    EXPECT_EQ(c(r[0], 4), QStringLiteral("Caja en pesos"));
    EXPECT_EQ(c(r[0], 8), QStringLiteral("2000,00"));
    EXPECT_EQ(c(r[0], 10), QStringLiteral("   1"));
    EXPECT_EQ(c(r[0], 13), QStringLiteral("2000"));
    EXPECT_EQ(c(r[0], 6), kNulo);

    EXPECT_EQ(c(r[1], 2), QStringLiteral("FCC-000100000902A"));
    EXPECT_EQ(c(r[1], 1), QStringLiteral("02/04/2024"));
    EXPECT_EQ(c(r[1], 11), QStringLiteral("9900,00"));
    // The "(Propio)" comes from ChPropio = 1 on the line. The cheque number was entered as 'ab-77'
    // and prints in upper case.
    EXPECT_EQ(c(r[1], 4), QStringLiteral("Banco Nacion cuenta corriente(Propio)"));
    EXPECT_EQ(c(r[1], 5), QStringLiteral("AB-77"));
    EXPECT_EQ(c(r[1], 6), QStringLiteral("007-BANCO UNO"));
    EXPECT_EQ(c(r[1], 7), QStringLiteral("10/05/2024"));
    EXPECT_EQ(c(r[1], 8), QStringLiteral("12000,00"));
    EXPECT_EQ(c(r[1], 10), QStringLiteral("   1"));
    // The withholding rows carry the keys checked above and nothing else. Their amounts reach the
    // printout through the formulas.
    for (int n = 1; n <= 13; ++n) {
        EXPECT_EQ(c(r[2], n), kNulo) << n;
        EXPECT_EQ(c(r[3], n), kNulo) << n;
    }
    // The sums run over both rows: 5000 + 20000 = 25000 of invoices, 25000 - 15100 = 9900 of
    // balance and 2000 + 12000 = 14000 of means. With the 600 and 500 withheld, the means reach
    // the 15100 applied, so there is no advance.
    EXPECT_EQ(f[1], QStringLiteral("Prm_ImporteCpte = '25.000,00'"));
    EXPECT_EQ(f[3], QStringLiteral("Prm_ImporteSaldo = '9.900,00'"));
    EXPECT_EQ(f[5], QStringLiteral("Prm_ImporteMP = '14.000,00'"));
    EXPECT_EQ(f[6], QStringLiteral("Prm_RetGanancias = '600,00'"));
    EXPECT_EQ(f[11], QStringLiteral("Prm_Concepto = 'Pago de marzo'"));
    EXPECT_EQ(f[12], QStringLiteral("Anticipo =  '0'"));
}

// When the lines run out first, the remaining applications still get their rows.
TEST_F(AuxiliarTest, PassedOverLinesLeaveNoPaidVoucherOff) {
    for (const char* n : {"000100000901A", "000100000902A", "000100000903A"}) {
        cabecera(QStringLiteral("FCC"), QString::fromUtf8(n), QStringLiteral("100"));
        aplica(QStringLiteral("PG"), kOrden, QStringLiteral("FCC"), QString::fromUtf8(n),
               QStringLiteral("100"));
    }
    // Applied twice by the same order: one row with the sum.
    aplica(QStringLiteral("PG"), kOrden, QStringLiteral("FCC"), QStringLiteral("000100000903A"),
           QStringLiteral("50"));
    linea(QStringLiteral("PG"), kOrden, QStringLiteral("1.1.01.001"), QStringLiteral("100"),
          QStringLiteral("H"));
    linea(QStringLiteral("PG"), kOrden, kProv, QStringLiteral("350"), QStringLiteral("D"));
    linea(QStringLiteral("PG"), kOrden, QStringLiteral("4.9.99.999"), QStringLiteral("1"),
          QStringLiteral("D"));
    linea(QStringLiteral("PG"), kOrden, QStringLiteral("1.1.02.001"), QStringLiteral("250"),
          QStringLiteral("H"));
    // Four lines against three applications: the lines drive.
    genera(QStringLiteral("PG"), kOrden, kProv);
    const auto r = filas();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(c(r[0], 4), QStringLiteral("Caja en pesos"));
    EXPECT_EQ(c(r[1], 4), QStringLiteral("Banco Nacion cuenta corriente"));
    // The line has no bank, so the code and the name on either side of the dash are both empty.
    EXPECT_EQ(c(r[1], 6), QStringLiteral("-"));
    EXPECT_EQ(c(r[2], 2), QStringLiteral("FCC-000100000903A"));
    // The two applications of invoice 903 add up to 100 + 50 = 150. The invoice itself is for 100,
    // so its balance goes below zero. Column 4 is Null because no line is left to stand beside it.
    EXPECT_EQ(c(r[2], 3), QStringLiteral("150,00"));
    EXPECT_EQ(c(r[2], 11), QStringLiteral("-50,00"));
    EXPECT_EQ(c(r[2], 4), kNulo);
}

// The paid invoices share their type and the cash lines their account: each is looked up once.
TEST_F(AuxiliarTest, ATypeOrAccountRepeatedInThePrintoutIsLookedUpOnce) {
    for (const char* n : {"000100000901A", "000100000902A", "000100000903A"}) {
        cabecera(QStringLiteral("FCC"), QString::fromUtf8(n), QStringLiteral("100"));
        aplica(QStringLiteral("PG"), kOrden, QStringLiteral("FCC"), QString::fromUtf8(n), QStringLiteral("100"));
        linea(QStringLiteral("PG"), kOrden, QStringLiteral("1.1.01.001"), QStringLiteral("100"),
              QStringLiteral("H"));
    }
    QStringList sentencias;
    // The recorder is set through a static call and outlives this printout. The lambda holds a
    // reference to the local list, so it has to be taken off again before the test ends; a later
    // printout would otherwise write to a list that is gone.
    printing::AuxiliarRecibo::EstableceRegistroSentencias([&](const QString& s) { sentencias << s; });
    genera(QStringLiteral("PG"), kOrden, kProv);
    printing::AuxiliarRecibo::EstableceRegistroSentencias({});
    const auto veces = [&](const char* parte) {
        return sentencias.filter(QString::fromLatin1(parte), Qt::CaseInsensitive).size();
    };
    // Three invoices of one type and three lines on one account must give one query for each. The
    // four withholding kinds are likewise asked for once in the whole printout, not once per line.
    EXPECT_EQ(veces("SISTEMA FROM V_TA_CPTE"), 1);
    EXPECT_EQ(veces("DESCRIPCION, MedioDePago, TIPOVISTA FROM MA_CUENTAS"), 1);
    for (const char* medio : {"'RO'", "'RI'", "'RB'", "'RG'"})
        EXPECT_EQ(veces(medio), 1) << medio;

    const auto r = filas();
    ASSERT_EQ(r.size(), 3u);
    // The second and third row get their values from the lookup made for the first, so they have
    // to be as complete as it is.
    for (const Fila& x : r) {
        EXPECT_EQ(c(x, 1), QStringLiteral("15/03/2024"));
        EXPECT_EQ(c(x, 4), QStringLiteral("Caja en pesos"));
        EXPECT_EQ(c(x, 8), QStringLiteral("100,00"));
        EXPECT_EQ(c(x, 11), QStringLiteral("0,00"));
    }
}

// Each row committed alone is a flush to disk: an order of hundreds of rows took a second.
TEST_F(AuxiliarTest, ThePrintoutIsOneCommitOrPartOfTheCallersTransaction) {
    for (const char* n : {"000100000901A", "000100000902A", "000100000903A"})
        aplica(QStringLiteral("PG"), kOrden, QStringLiteral("FCC"), QString::fromUtf8(n), QStringLiteral("100"));
    for (const char* cta : {"1.1.01.001", "1.1.02.001", "1.1.01.001", "1.1.02.001"})
        linea(QStringLiteral("PG"), kOrden, QString::fromUtf8(cta), QStringLiteral("75"), QStringLiteral("H"));
    int commits = 0;
    // SQLite calls the hook just before each commit. Returning 0 lets the commit go ahead; another
    // value would turn it into a rollback. The hook is set after the test data is in place, so the
    // inserts above are not counted.
    sqlite3_commit_hook(
        gDB().gCnn.sqliteHandle(),
        [](void* n) {
            ++*static_cast<int*>(n);
            return 0;
        },
        &commits);
    genera(QStringLiteral("PG"), kOrden, kProv);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(filas().size(), 4u);

    // Inside a caller's transaction: its commit keeps the rows, none of its own.
    commits = 0;
    // The routine has to notice the open transaction and write within it. A commit of its own
    // would end the caller's work halfway and show here as a count of 1 before CommitTrans.
    gDB().gCnn.BeginTrans();
    genera(QStringLiteral("PG"), kOrden, kProv);
    EXPECT_EQ(commits, 0);
    gDB().gCnn.CommitTrans();
    EXPECT_EQ(commits, 1);
    // The hook points at the local counter, so it is taken off before the counter goes out of
    // scope. The connection may still commit after that.
    sqlite3_commit_hook(gDB().gCnn.sqliteHandle(), nullptr, nullptr);
    // Still four rows, not eight: the second printout replaced the first.
    EXPECT_EQ(filas().size(), 4u);
}

TEST_F(AuxiliarTest, CashSignFollowsTypeSideAndWhichListDrives) {
    // The sign depends on more than the side. A debit line of a PG prints as -300 beside an
    // application but as 300 without one. Without applications a credit line is negative for a CB
    // and positive for a CBCT. The usual case of a payment, a credit line beside an application,
    // is positive.
    const struct {
        const char* tc;
        const char* lado;
        int aplicaciones; // against one line
        const char* importe;
    } casos[] = {{"PG", "D", 1, "-300,00"},
                 {"PG", "D", 0, "300,00"},
                 {"CB", "H", 0, "-300,00"},
                 {"CBCT", "H", 0, "300,00"},
                 {"PG", "H", 1, "300,00"}};
    int k = 0;
    for (const auto& x : casos) {
        // The counter fills four digits, so the first case is "000900000001X". A voucher of its
        // own per case means that no lines or applications of an earlier one have to be deleted.
        const QString id = QStringLiteral("00090000%1X").arg(++k, 4, 10, QLatin1Char('0'));
        const QString tc = QString::fromUtf8(x.tc);
        if (x.aplicaciones)
            aplica(tc, id, QStringLiteral("FCC"), QStringLiteral("000100000901A"), QStringLiteral("300"));
        linea(tc, id, QStringLiteral("1.1.01.001"), QStringLiteral("300"), QString::fromUtf8(x.lado));
        // The party is passed empty, so the cash line cannot be taken for the party's own line.
        const QStringList f = genera(tc, id, QString());
        const auto r = filas();
        ASSERT_EQ(r.size(), 1u) << k;
        EXPECT_EQ(c(r[0], 8), QString::fromUtf8(x.importe)) << k;
        // The means total takes the sign of the printed row, so a negative cash line lowers it
        // too.
        EXPECT_EQ(f[5], QStringLiteral("Prm_ImporteMP = '%1'").arg(QString::fromUtf8(x.importe))) << k;
        if (x.aplicaciones) {
            // Found nowhere: an empty date, a zero total; no balance row: "0" as it stands.
            EXPECT_EQ(c(r[0], 1), QString()) << k;
            EXPECT_EQ(c(r[0], 9), QStringLiteral("0,00")) << k;
            EXPECT_EQ(c(r[0], 11), QStringLiteral("0")) << k;
        }
    }
    // A voucher found nowhere prints an empty date and a zero total, without a question.
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(AuxiliarTest, ForeignCurrencyShowsQuotationAndQuantity) {
    aplica(QStringLiteral("PG"), kOrden, QStringLiteral("FCC"), QStringLiteral("000100000901A"),
           QStringLiteral("7000"));
    linea(QStringLiteral("PG"), kOrden, kProv, QStringLiteral("7000"), QStringLiteral("D"));
    linea(QStringLiteral("PG"), kOrden, QStringLiteral("9.1.01"), QStringLiteral("7000"),
          QStringLiteral("H"));
    // Set afterwards because linea writes currency 1 and quotation 1. The quantity follows from
    // the stored amount: 7000 / 350 = 20, shown in column 13 and again in the text of column 6.
    exec(QStringLiteral("UPDATE MV_ASIENTOS SET Moneda = '2', Cotizacion = 350 WHERE Cuenta = '9.1.01'"));
    genera(QStringLiteral("PG"), kOrden, kProv);
    auto r = filas();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(c(r[0], 4), QStringLiteral("Caja en dolares"));
    EXPECT_EQ(c(r[0], 10), QStringLiteral("2"));
    EXPECT_EQ(c(r[0], 12), QStringLiteral("350"));
    EXPECT_EQ(c(r[0], 13), QStringLiteral("20"));
    EXPECT_EQ(c(r[0], 6), QStringLiteral("Cotiz: 350 Cant: 20"));

    // Without a quotation the amount in the currency stays unset, without a division error.
    exec(QStringLiteral("UPDATE MV_ASIENTOS SET Cotizacion = 0 WHERE Cuenta = '9.1.01'"));
    // The zero quotation must not be divided by. The quantity and the text built from it stay
    // Null, while the amount of 7000 in column 8 does not depend on them.
    genera(QStringLiteral("PG"), kOrden, kProv);
    r = filas();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(c(r[0], 13), kNulo);
    EXPECT_EQ(c(r[0], 6), kNulo);
    EXPECT_EQ(c(r[0], 8), QStringLiteral("7000,00"));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(AuxiliarTest, ChequeNumberDrawerAndBank) {
    // The setting counts as on for "si" as well as "SI". It then adds the text of Tj_Observaciones
    // in brackets, trimmed and with slashes for dashes, so ' 30-12345678-9 ' gives
    // (30/12345678/9). With "NO" the number stands alone. A bank code without a row keeps its
    // dash, and a Null bank leaves just the dash.
    const struct {
        const char* flag;
        const char* banco;
        const char* numero;
        const char* columna6;
    } casos[] = {{"si", "'007'", "A-0012345 (30/12345678/9)", "007-BANCO UNO"},
                 {"NO", "'008'", "A-0012345", "008-"},
                 {"SI", "NULL", "A-0012345 (30/12345678/9)", "-"},
                 // a bank debit without series: the number alone, no lone dash
                 {"NO", "'007'", "777", "007-BANCO UNO"}};
    for (const auto& k : casos) {
        cfg(QStringLiteral("IncluirCuitLibrador"), QString::fromUtf8(k.flag));
        exec(QStringLiteral("DELETE FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal = '0009'"));
        // The expected number picks the input: "777" is stored as '-777' without an observation,
        // and the other cases store 'a-0012345' with one. The first tests that a leading dash
        // goes, the second that the series is put in upper case.
        linea(QStringLiteral("PG"), kOrden, QStringLiteral("9.4.01"), QStringLiteral("80"),
              QStringLiteral("H"),
              QStringLiteral("NroComprobanteBancario, Tj_Observaciones, IdBanco=") +
                  (QString::fromUtf8(k.numero) == QStringLiteral("777") ? QStringLiteral("'-777', NULL, ")
                                                                        : QStringLiteral("'a-0012345', ' 30-12345678-9 ', ")) +
                  QString::fromUtf8(k.banco));
        genera(QStringLiteral("PG"), kOrden, kProv);
        const auto r = filas();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(c(r[0], 4), QStringLiteral("Banco Dos DB")) << k.flag;
        EXPECT_EQ(c(r[0], 5), QString::fromUtf8(k.numero)) << k.flag;
        EXPECT_EQ(c(r[0], 6), QString::fromUtf8(k.columna6)) << k.flag;
        // No due date is given, and the column is set to an empty text rather than left Null.
        EXPECT_EQ(c(r[0], 7), QString()) << k.flag;
    }
}

TEST_F(AuxiliarTest, CardRowAndThePartyLinesOfEachKind) {
    // The second argument receives the description of the account. It is filled for a known
    // account even when the answer is false, as for the cash account, and the code is trimmed
    // before the search. After the last two calls it still reads as the cash account left it.
    QString d = QStringLiteral("previa");
    EXPECT_TRUE(ModMediosDePago::EsCuentaTarjeta({}, d, QStringLiteral(" 9.2.01 ")));
    EXPECT_EQ(d, QStringLiteral("Tarjeta Visa"));
    EXPECT_FALSE(ModMediosDePago::EsCuentaTarjeta({}, d, QStringLiteral("1.1.01.001")));
    EXPECT_EQ(d, QStringLiteral("Caja en pesos"));
    EXPECT_FALSE(ModMediosDePago::EsCuentaTarjeta({}, d, QStringLiteral("9.9.99")));
    EXPECT_FALSE(ModMediosDePago::EsCuentaTarjeta(QStringLiteral(" CAJA "), d, {}));
    EXPECT_EQ(d, QStringLiteral("Caja en pesos"));

    // The coupon prints in upper case in column 5 and the instalments in column 7, with a leading
    // blank. "(Propio)" follows the card's description although the line sets no ChPropio. Column
    // 6 stays Null until a member number is stored further down.
    linea(QStringLiteral("PG"), kOrden, QStringLiteral("9.2.01"), QStringLiteral("300"), QStringLiteral("H"),
          QStringLiteral("TJ_NroCupon, TJ_cuotas='x123', 3"));
    genera(QStringLiteral("PG"), kOrden, kProv);
    auto r = filas();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(c(r[0], 4), QStringLiteral("Tarjeta Visa(Propio)"));
    EXPECT_EQ(c(r[0], 5), QStringLiteral("X123"));
    EXPECT_EQ(c(r[0], 6), kNulo);
    EXPECT_EQ(c(r[0], 7), QStringLiteral(" Nº Cuotas 3"));
    EXPECT_EQ(c(r[0], 8), QStringLiteral("300,00"));
    EXPECT_EQ(c(r[0], 10), QStringLiteral("   1"));
    exec(QStringLiteral("UPDATE MV_ASIENTOS SET TJ_NroSocio = '4455' WHERE Cuenta = '9.2.01'"));
    genera(QStringLiteral("PG"), kOrden, kProv);
    EXPECT_EQ(c(filas()[0], 6), QStringLiteral("Socio: 4455"));

    // On the party's own account: a card, DB or DC line is passed over, a cheque line is not.
    const struct {
        const char* cuenta;
        bool impresa;
    } casos[] = {{"9.2.01", false}, {"9.4.01", false}, {"9.3.01", false}, {"1.1.02.001", true}};
    for (const auto& k : casos) {
        exec(QStringLiteral("DELETE FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal = '0009'"));
        exec(QStringLiteral("DELETE FROM MV_APLICACION WHERE TC = 'PG' AND Sucursal = '0009'"));
        // The party line: on the party's account, which the application is on too.
        aplica(QStringLiteral("PG"), kOrden, QStringLiteral("FCC"), QStringLiteral("000100000901A"),
               QStringLiteral("300"), QString::fromUtf8(k.cuenta));
        linea(QStringLiteral("PG"), kOrden, QString::fromUtf8(k.cuenta), QStringLiteral("300"),
              QStringLiteral("H"));
        genera(QStringLiteral("PG"), kOrden, QString::fromUtf8(k.cuenta));
        r = filas();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(c(r[0], 4) != kNulo, k.impresa) << k.cuenta;
    }
    // Not the party: the DC line prints like cash.
    genera(QStringLiteral("PG"), kOrden, kProv);
    EXPECT_EQ(c(filas()[0], 4), QStringLiteral("Banco Nacion cuenta corriente"));
    exec(QStringLiteral("UPDATE MV_ASIENTOS SET Cuenta = '9.3.01' WHERE TC = 'PG' AND Sucursal = '0009'"));
    genera(QStringLiteral("PG"), kOrden, kProv);
    EXPECT_EQ(c(filas()[0], 4), QStringLiteral("Banco Uno DC"));
    EXPECT_EQ(c(filas()[0], 8), QStringLiteral("300,00"));
    EXPECT_EQ(c(filas()[0], 10), QStringLiteral("   1"));
}

TEST_F(AuxiliarTest, CreditsAppliedUnderAReceipt) {
    const QString recibo = QStringLiteral("000100000050X");
    // The invoice of 3000 is covered in two halves: 1500 by the receipt itself and 1500 by a
    // credit note. The note is inserted by hand because aplica would make it its own print group,
    // and here it has to be grouped under the receipt.
    cabecera(QStringLiteral("FC"), QStringLiteral("000200000077A"), QStringLiteral("3000"), {}, kCliente);
    // The receipt's own application: left out of the credits.
    aplica(QStringLiteral("CB"), recibo, QStringLiteral("FC"), QStringLiteral("000200000077A"),
           QStringLiteral("1500"), kCliente);
    // A credit note applied to the same invoice, grouped under the receipt's printout.
    exec(QStringLiteral(
             "INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, Tco_Origen, "
             "Sucursal_Origen, numero_Origen, Letra_Origen, IDCOMPROBANTE_ORIGEN, Importe, TC_PRINT, "
             "IdComprobante_PRINT) VALUES (%1, 'NC', '0001', '00000007', 'A', 'FC', '0002', '00000077', "
             "'A', '000200000077A', 1500, 'CB', %2)")
             .arg(q(kCliente), q(recibo)));
    linea(QStringLiteral("CB"), recibo, QStringLiteral("1.1.01.001"), QStringLiteral("1500"),
          QStringLiteral("D"));
    const QStringList f = genera(QStringLiteral("CB"), recibo, QString());
    const auto r = filas();
    ASSERT_EQ(r.size(), 2u);
    // The invoice the receipt and the note both applied prints once, with the sum.
    EXPECT_EQ(c(r[0], 2), QStringLiteral("FC-000200000077A"));
    // Both applications are grouped under the receipt, so the invoice shows 1500 + 1500 = 3000 and
    // no balance.
    EXPECT_EQ(c(r[0], 3), QStringLiteral("3000,00"));
    EXPECT_EQ(c(r[0], 11), QStringLiteral("0,00"));
    EXPECT_EQ(c(r[1], 4), QStringLiteral("NC"));
    // The note was stored without a joined identifier, so the printed one is put together from
    // branch 0001, number 00000007 and letter A.
    EXPECT_EQ(c(r[1], 6), QStringLiteral("NC 000100000007A"));
    EXPECT_EQ(c(r[1], 8), QStringLiteral("1500,00"));
    EXPECT_EQ(c(r[1], 10), QStringLiteral("   1"));
    EXPECT_EQ(c(r[1], 2), kNulo);
    // The note counts as means beside the cash: 1500 + 1500 = 3000. This matches what is applied,
    // so TOTAL is zero.
    EXPECT_EQ(f[5], QStringLiteral("Prm_ImporteMP = '3.000,00'"));
    EXPECT_EQ(f[12], QStringLiteral("TOTAL =  '0,00'"));

    // A type without credit kinds reads none.
    exec(QStringLiteral("UPDATE MV_APLICACION SET TC_PRINT = 'IVA' WHERE IdComprobante_PRINT = %1")
             .arg(q(recibo)));
    // The application and the line are moved to the other type together, so the printout still
    // finds both. One row is left because the note no longer gives one of its own.
    exec(QStringLiteral("UPDATE MV_ASIENTOS SET TC = 'IVA' WHERE TC = 'CB' AND Numero = '00000050'"));
    genera(QStringLiteral("IVA"), recibo, QString());
    EXPECT_EQ(filas().size(), 1u);
}

TEST_F(AuxiliarTest, BlankRowsUpToTheMinimumAndCopies) {
    // Seven lines without applications give seven rows, the base from which the minimum below is
    // counted.
    for (int i = 1; i <= 7; ++i)
        linea(QStringLiteral("PG"), kOrden, QStringLiteral("1.1.01.001"), QStringLiteral("10"),
              QStringLiteral("H"));
    // Rows of the same voucher on another workstation count for nothing and are not copied.
    exec(QStringLiteral(
             "INSERT INTO AUX_MV_CPTE (USUARIO, TC, IDCOMPROBANTE, TIPO) VALUES ('OTRA|PC', 'PG', %1, "
             "'1')")
             .arg(q(kOrden)));
    // A minimum of 20 adds 13 rows to the seven. A minimum below the number of rows takes none
    // away, and 0 and -1 add nothing.
    const struct {
        int minimas;
        size_t filas;
    } casos[] = {{20, 20}, {5, 7}, {-1, 7}, {0, 7}};
    for (const auto& k : casos) {
        genera(QStringLiteral("PG"), kOrden, kProv, 1, k.minimas);
        const auto r = filas();
        EXPECT_EQ(r.size(), k.filas) << k.minimas;
        if (k.filas == 20) {
            // Index 7 is the first filler row. It holds two blanks in column 4, so it is neither
            // Null nor empty there, and it has no amount.
            EXPECT_EQ(c(r[7], 4), QStringLiteral("  "));
            EXPECT_EQ(c(r[7], 8), kNulo);
            EXPECT_EQ(r[7].at(QStringLiteral("IDCOMPLEMENTO")), QStringLiteral("0"));
        }
    }
    // Three copies give the rows under TIPO 1, 2 and 3. The fillers are copied as well, so each
    // copy has the full 20 rows.
    genera(QStringLiteral("PG"), kOrden, kProv, 3, 20);
    EXPECT_EQ(filas().size(), 20u);
    for (const char* t : {"2", "3"}) {
        const auto r = filas(kPuesto, QString::fromUtf8(t));
        ASSERT_EQ(r.size(), 20u) << t;
        EXPECT_EQ(c(r[0], 4), QStringLiteral("Caja en pesos"));
        EXPECT_EQ(c(r[0], 13), QStringLiteral("10"));
        EXPECT_EQ(c(r[19], 4), QStringLiteral("  "));
    }
    EXPECT_EQ(cuenta(QStringLiteral("USUARIO = 'OTRA|PC'")), 1);
}

TEST_F(AuxiliarTest, WithholdingKindsOfTheLines) {
    // The key is made of a fixed beginning and the account code, and its value is accepted in
    // lower case. It sends this account's 50 to the SUSS formula.
    cfg(QStringLiteral("CTA_RET_OTRA_9.5.01"), QStringLiteral("su"));
    // Makes the VAT withholding account the discount account too, so that the line of 30 fits two
    // kinds and the test can show which one is taken.
    exec(QStringLiteral("UPDATE TA_CUENTASIVA SET PG_DESCUENTO = '2.1.03.003'"));
    // The second text has nothing before the bar, which gives a line with an empty account. Of the
    // five lines four get a row, and the cash line comes last at r[3].
    for (const char* l : {"9.5.01|50", "|7", "2.1.03.003|30", "2.1.03.002|20", "1.1.01.001|1"}) {
        const QStringList p = QString::fromUtf8(l).split(u'|');
        linea(QStringLiteral("PG"), kOrden, p[0], p[1], QStringLiteral("H"));
    }
    QStringList f = genera(QStringLiteral("PG"), kOrden, kProv);
    EXPECT_EQ(f[9], QStringLiteral("Prm_RetSUSS = '50,00'"));
    EXPECT_EQ(f[7], QStringLiteral("Prm_RetIVA = '30,00'")); // the RI account before the discount
    EXPECT_EQ(f[8], QStringLiteral("Prm_RetIBrtos = '20,00'"));
    EXPECT_EQ(f[10], QStringLiteral("Prm_DescuentosOtorgados = '0,00'"));
    // The empty account is passed over: the VAT line takes its row.
    const auto r = filas();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(c(r[3], 4), QStringLiteral("Caja en pesos"));

    // Without the key the other withholding adds into the VAT formula.
    exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'CTA_RET_OTRA_9.5.01'"));
    f = genera(QStringLiteral("PG"), kOrden, kProv);
    EXPECT_EQ(f[9], QStringLiteral("Prm_RetSUSS = '0,00'"));
    // With the key gone, the 50 join the 30 already there: 50 + 30 = 80.
    EXPECT_EQ(f[7], QStringLiteral("Prm_RetIVA = '80,00'"));
}

TEST_F(AuxiliarTest, DiscountAccountOfTheVoucherKind) {
    QString cuenta;
    // The variable is set to a marker text before the call, so an account left untouched would
    // show as 'previa' instead of passing for a result.
    const auto descuento = [&](bool recibo) {
        cuenta = QStringLiteral("previa");
        ast::CuentaIVADF(cuenta, recibo);
        return cuenta;
    };
    // A receipt takes its own column, trimmed to "5.1". The column for payments holds blanks,
    // which counts as empty, so the payment falls back on the setting and takes it as stored,
    // outer blanks included.
    exec(QStringLiteral("UPDATE TA_CUENTASIVA SET CB_DESCUENTO = ' 5.1 ', PG_DESCUENTO = '   '"));
    cfg(QStringLiteral("CuentaDesCuentosObtenidos"), QStringLiteral(" 5.2 "));
    EXPECT_EQ(descuento(true), QStringLiteral("5.1"));
    EXPECT_EQ(descuento(false), QStringLiteral(" 5.2 "));
    exec(QStringLiteral("DELETE FROM TA_CUENTASIVA"));
    EXPECT_EQ(descuento(false), QStringLiteral(" 5.2 "));
    // Without a row in the table the receipt gets a single blank. It does not fall back on the
    // setting as the payment does.
    EXPECT_EQ(descuento(true), QStringLiteral(" "));

    // The discount lines of a payment add to their formula.
    cfg(QStringLiteral("CuentaDesCuentosObtenidos"), QStringLiteral("4.9.01"));
    exec(QStringLiteral(
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('4.9.01', 'Descuentos obtenidos')"));
    linea(QStringLiteral("PG"), kOrden, QStringLiteral("4.9.01"), QStringLiteral("25"), QStringLiteral("H"));
    const QStringList f = genera(QStringLiteral("PG"), kOrden, kProv);
    EXPECT_EQ(f[10], QStringLiteral("Prm_DescuentosOtorgados = '25,00'"));
    // Nothing is applied by this order, so the 25 of discount are left over as an advance.
    EXPECT_EQ(f[12], QStringLiteral("Anticipo =  '25,00'"));

    // The party's own account as discount account: it counts on the party line, and once
    // another line is read it is no discount account any more.
    cfg(QStringLiteral("CuentaDesCuentosObtenidos"), kProv);
    exec(QStringLiteral("DELETE FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal = '0009'"));
    aplica(QStringLiteral("PG"), kOrden, QStringLiteral("FCC"), QStringLiteral("000100000901A"),
           QStringLiteral("25"));
    // The order of these three lines is the point of the test. The 25 come before the cash line
    // and count; the 30 come after it and do not. A result of 55,00 would mean that the account
    // was still taken for a discount account at the third line.
    linea(QStringLiteral("PG"), kOrden, kProv, QStringLiteral("25"), QStringLiteral("H"));
    linea(QStringLiteral("PG"), kOrden, QStringLiteral("1.1.01.001"), QStringLiteral("5"),
          QStringLiteral("H"));
    linea(QStringLiteral("PG"), kOrden, kProv, QStringLiteral("30"), QStringLiteral("H"));
    EXPECT_EQ(genera(QStringLiteral("PG"), kOrden, kProv)[10],
              QStringLiteral("Prm_DescuentosOtorgados = '25,00'"));
}

TEST_F(AuxiliarTest, ASecondPrintoutReplacesTheFirstOnThisWorkstationOnly) {
    // A row of another workstation, which both printouts below must leave in place.
    exec(QStringLiteral("INSERT INTO AUX_MV_CPTE (USUARIO, TC, IDCOMPROBANTE, TIPO) VALUES ('OTRA|PC', 'CB', "
                        "'000100000001X', '1')"));
    linea(QStringLiteral("PG"), kOrden, QStringLiteral("1.1.01.001"), QStringLiteral("10"),
          QStringLiteral("H"));
    linea(QStringLiteral("PG"), QStringLiteral("000900000002X"), QStringLiteral("1.1.01.001"),
          QStringLiteral("20"), QStringLiteral("H"));
    genera(QStringLiteral("PG"), kOrden, kProv);
    // A different order from the same workstation. The rows of the first go although their
    // identifier is not the same, so the clearing goes by workstation and not by voucher.
    genera(QStringLiteral("PG"), QStringLiteral("000900000002X"), kProv);
    const auto r = filas();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(c(r[0], 8), QStringLiteral("20,00"));
    EXPECT_EQ(cuenta(QStringLiteral("USUARIO = 'OTRA|PC'")), 1);
}

TEST_F(AuxiliarTest, AFailingStatementIsAskedAndAbortKeepsTheRowsWritten) {
    aplica(QStringLiteral("PG"), kOrden, QStringLiteral("FCC"), QStringLiteral("000100000901A"),
           QStringLiteral("10"));
    linea(QStringLiteral("PG"), kOrden, QStringLiteral("1.1.01.001"), QStringLiteral("10"),
          QStringLiteral("H"));
    // The cash line goes first and needs no bank. This one looks the bank up, so the failure comes
    // at the second row, with one row already written.
    linea(QStringLiteral("PG"), kOrden, QStringLiteral("1.1.02.001"), QStringLiteral("20"),
          QStringLiteral("H"));
    // The bank's name is no column any more: the database rejects the statement (80040E14).
    ddl(QStringLiteral("DROP TABLE V_TA_Bancos"));
    ddl(QStringLiteral("CREATE TABLE V_TA_Bancos (IDBanco varchar(3))"));

    // Ignore: the bank column stays unset and the printout goes on.
    dialogos->answer(platform::mb::Ignore);
    QStringList f = genera(QStringLiteral("PG"), kOrden, kProv);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].title.contains(QStringLiteral("GeneraAuxiliarRecibo_PagoCobranza")));
    // A rejected statement is asked, not passed over in silence.
    EXPECT_TRUE(dialogos->calls()[0].text.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (-2147217900)")))
        << dialogos->calls()[0].text.toStdString();
    auto r = filas();
    ASSERT_EQ(r.size(), 2u);
    // Only the bank column suffers from the ignored failure. The amount of the same row is there,
    // and the formula list reaches its full 14 elements.
    EXPECT_EQ(c(r[1], 6), kNulo);
    EXPECT_EQ(c(r[1], 8), QStringLiteral("20,00"));
    EXPECT_EQ(f.size(), 14);

    // Abort: the first row stays, the list is as the caller gave it.
    dialogos->answer(platform::mb::Abort);
    f = genera(QStringLiteral("PG"), kOrden, kProv);
    // The formulas are not handed over half filled: the caller gets back the list it passed in.
    // The row written before the failure is kept and the one being built is not, so leaving this
    // way must not undo earlier rows.
    EXPECT_EQ(f, QStringList{QString()});
    r = filas();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(c(r[0], 4), QStringLiteral("Caja en pesos"));
}

TEST_F(AuxiliarTest, TheDemoOrderPrintsItsInvoicesMeansAndWithholdings) {
    // The rows are written under the workstation set in the global at the time of the call, so
    // filas has to be asked for this name and not for its default.
    ModGlobal::gPuestoTrabajo = QStringLiteral("DEMO|ADMIN");
    const QStringList f =
        genera(QStringLiteral("PG"), QStringLiteral("000100000124A"), QStringLiteral("2.1.01.102"));
    const auto r = filas(QStringLiteral("DEMO|ADMIN"));
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(c(r[0], 2), QStringLiteral("FCC-000100000345A"));
    EXPECT_EQ(c(r[0], 3), QStringLiteral("121000,00"));
    EXPECT_EQ(c(r[0], 11), QStringLiteral("0,00"));
    EXPECT_EQ(c(r[0], 4), QStringLiteral("Caja en pesos"));
    EXPECT_EQ(c(r[0], 8), QStringLiteral("20000,00"));
    EXPECT_EQ(c(r[1], 2), QStringLiteral("FCC-000100000346A"));
    EXPECT_EQ(c(r[1], 9), QStringLiteral("60500,00"));
    // The second invoice is for 60500 with 30500 left over, so this order applies 30000 of it and
    // 151000 in all. Means of 139000 and withholdings of 6000 + 2000 + 3000 + 1000 = 12000 come to
    // the same sum, hence no advance at f[12].
    EXPECT_EQ(c(r[1], 11), QStringLiteral("30500,00"));
    EXPECT_EQ(c(r[1], 4), QStringLiteral("Banco Nacion cuenta corriente(Propio)"));
    EXPECT_EQ(c(r[1], 5), QStringLiteral("00012345 (30/70000000/7)"));
    // The bank code keeps the blanks it is padded with; it is not trimmed before the dash.
    EXPECT_EQ(c(r[1], 6), QStringLiteral("   1-BANCO DE LA NACION ARGENTINA"));
    EXPECT_EQ(c(r[1], 8), QStringLiteral("119000,00"));
    EXPECT_EQ(f[5], QStringLiteral("Prm_ImporteMP = '139.000,00'"));
    EXPECT_EQ(f[6], QStringLiteral("Prm_RetGanancias = '6.000,00'"));
    EXPECT_EQ(f[7], QStringLiteral("Prm_RetIVA = '2.000,00'"));
    EXPECT_EQ(f[8], QStringLiteral("Prm_RetIBrtos = '3.000,00'"));
    EXPECT_EQ(f[9], QStringLiteral("Prm_RetSUSS = '1.000,00'"));
    EXPECT_EQ(f[11], QStringLiteral("Prm_Concepto = 'Pago facturas 345 y 346'"));
    EXPECT_EQ(f[12], QStringLiteral("Anticipo =  '0'"));
    EXPECT_TRUE(dialogos->calls().empty());
}

} // namespace
} // namespace printtest
