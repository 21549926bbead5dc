// The month's earlier bases and withholdings, the agent flags and the taxable base of a paid
// voucher.
#include "retenciones_pago_fixture.h"

#include "payment/withholdings/agente_retencion.h"
#include "payment/withholdings/base_imponible.h"
#include "payment/withholdings/retencion_anterior.h"

namespace {

using namespace pagostest;

// Runs the withholding calculations against a form and real tables, checking the state or grid
// cells they leave. Month tests store vouchers, call CalculaRetencionAnterior and read the sums it
// keeps in the form's state, so a figure is current only after that call. Flag tests change
// configuration keys and ask ModGlobal again. Base tests store a VAT-book line, call
// CalculaBaseImponible for a grid row and read cell 6, the base, and cell 7, the non-taxed amount.
// Rows and state persist between steps of a test, so several expectations depend on what earlier
// steps stored.
class MesAnterior : public BaseRetencionesPago {
protected:
    void SetUp() override {
        BaseRetencionesPago::SetUp();
        codigo(QStringLiteral("  90"), "0", "2", "0");
        codigo(QStringLiteral("  95"), "0", "2", "0");
        // The final true sets this code apart from the other two: a voucher of the same month
        // under it adds nothing to the accumulated base.
        codigo(QStringLiteral("  96"), "0", "2", "0", true);
        f->setEtiqueta(QStringLiteral("LblCuit"), QStringLiteral("20-99999999-9"));
        // The payment date selects the month, but its day is no upper limit: a voucher of 31 March
        // still counts for this payment of the 20th.
        f->setTextoCampo(QStringLiteral("Fecha"), QStringLiteral("20/03/2024"));
        // The form takes the code without padding, while stored vouchers carry it right-aligned to
        // four characters, "  90"; the calculation has to match the two.
        codigos(QStringLiteral("90"));
    }

public:
    // A saved voucher with a Ganancias withholding of 1,00 on a base of 100,00.
    void voucher(const char* fecha, const char* tc = "PG", const char* codigo = "  90", int finalizada = 0,
                 int anulada = 0, const char* origen = "'FCC'", const char* cuenta = "2.1.01.101",
                 const char* cuit = "20-99999999-9") {
        // The counter is static, so numbers keep growing across tests and after deletes, and no
        // two vouchers of a run share an identifier. The first one becomes 007700000001X.
        static int n = 0;
        ++n;
        // The seven texts go in through one arg call, which fills %1 to %7 in a single pass; the
        // later calls then take %8, %9 and %10 in order. The origin is inserted as raw SQL, so the
        // caller supplies its quotes, and can pass NULL without them.
        ejecuta(QStringLiteral(
                    "INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, Cuenta, DOCUMENTONUMERO, "
                    "RETGAN_IdRetencion, RETGAN_BaseImponible, RETGAN_Importe, TCOrigen, Finalizada, "
                    "ANULADA, sucursal, Numero, Letra) VALUES (%1, %2, %3, %4, %5, %6, 100, 1, %7, %8, "
                    "%9, '0077', %10, 'X')")
                    .arg(lit(QString::fromLatin1(fecha)), lit(QString::fromLatin1(tc)),
                         lit(QStringLiteral("0077%1X").arg(n, 8, 10, QLatin1Char('0'))),
                         lit(QString::fromLatin1(cuenta)), lit(QString::fromLatin1(cuit)),
                         lit(QString::fromLatin1(codigo)), QString::fromLatin1(origen))
                    .arg(finalizada)
                    .arg(anulada)
                    .arg(lit(QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')))));
    }

protected:
    // Recalculates before reading, because the sums live in the form's state and would otherwise
    // be those of the previous call. Index 0 holds the Ganancias figures; the pair returns copies,
    // so a later recalculation does not alter it.
    std::pair<Currency, Currency> ganancias() {
        retenciones::CalculaRetencionAnterior(*f);
        const auto& m = retenciones::Estado(*f).mes;
        return {m.base[0], m.retenido[0]};
    }
};

// Matching goes by CUIT and code, not by account, over the whole calendar month. An order of type
// OPG needs Finalizada set, while PG and PGFP count without it. Annulled vouchers and those whose
// origin is '0' or NULL stay out.
TEST_F(MesAnterior, WhichVouchersCount) {
    const struct {
        const char* caso;
        std::function<void(MesAnterior&)> alta;
        bool cuenta;
    } casos[] = {
        {"a payment earlier in the month", [](MesAnterior& t) { t.voucher("2024-03-02"); }, true},
        {"same CUIT, another account",
         [](MesAnterior& t) { t.voucher("2024-03-02", "PG", "  90", 0, 0, "'FCC'", "2.1.01.102"); }, true},
        {"later in the month", [](MesAnterior& t) { t.voucher("2024-03-31 18:00:00"); }, true},
        {"a proforma payment", [](MesAnterior& t) { t.voucher("2024-03-05", "PGFP"); }, true},
        {"a finished order", [](MesAnterior& t) { t.voucher("2024-03-05", "OPG", "  90", 1); }, true},
        {"an unfinished order", [](MesAnterior& t) { t.voucher("2024-03-05", "OPG"); }, false},
        {"another code", [](MesAnterior& t) { t.voucher("2024-03-05", "PG", "  95"); }, false},
        {"the previous month", [](MesAnterior& t) { t.voucher("2024-02-29 23:00:00"); }, false},
        {"the next month", [](MesAnterior& t) { t.voucher("2024-04-01"); }, false},
        {"annulled", [](MesAnterior& t) { t.voucher("2024-03-05", "PG", "  90", 0, 1); }, false},
        {"TCORIGEN '0'", [](MesAnterior& t) { t.voucher("2024-03-05", "PG", "  90", 0, 0, "'0'"); }, false},
        {"TCORIGEN NULL", [](MesAnterior& t) { t.voucher("2024-03-05", "PG", "  90", 0, 0, "NULL"); }, false},
        {"another CUIT",
         [](MesAnterior& t) { t.voucher("2024-03-05", "PG", "  90", 0, 0, "'FCC'", "2.1.01.101", "20-1"); },
         false},
    };
    for (const auto& c : casos) {
        // Without this delete the vouchers would add up: the second case would find a base of 200
        // instead of 100.
        ejecuta(QStringLiteral("DELETE FROM V_MV_CPTE WHERE sucursal = '0077'"));
        c.alta(*this);
        const auto [base, retenido] = ganancias();
        // A voucher that does not count must leave both sums at zero, which also shows that the
        // figures of the previous case were reset.
        EXPECT_EQ(base, c.cuenta ? C("100") : Currency()) << c.caso;
        EXPECT_EQ(retenido, c.cuenta ? C("1") : Currency()) << c.caso;
    }
}

TEST_F(MesAnterior, WindowBoundsExemptionLeapYearNoAccumulationAndBlankCuit) {
    // An exemption that ended on the 10th starts the window there.
    ejecuta(
        QStringLiteral("UPDATE MA_CUENTASADIC SET FHVTOEXENTO = '2024-03-10' WHERE CODIGO = '2.1.01.101'"));
    voucher("2024-03-09");
    EXPECT_EQ(ganancias().first, Currency());
    // The day the exemption ended is itself inside the window. The voucher of the 9th is still
    // stored, so a result of 100 rather than 200 shows that it is left out.
    voucher("2024-03-10");
    EXPECT_EQ(ganancias().first, C("100"));

    // Moving the payment to February leaves the March vouchers behind. The exemption date now
    // falls after the payment's month and does not hold back the window, and a voucher at noon on
    // the 29th still belongs to the month.
    f->setTextoCampo(QStringLiteral("Fecha"), QStringLiteral("15/02/2024"));
    voucher("2024-02-29 12:00:00");
    EXPECT_EQ(ganancias().first, C("100"));

    codigos(QStringLiteral("96"));
    voucher("2024-02-20", "PG", "  96");
    EXPECT_EQ(ganancias().first, Currency());

    codigos(QStringLiteral("90"));
    f->setEtiqueta(QStringLiteral("LblCuit"), QString());
    // The voucher of 29 February, which gave 100 above, now has no document, and the form has no
    // CUIT either. Two missing CUITs must not be taken as the same supplier.
    ejecuta(QStringLiteral("UPDATE V_MV_CPTE SET DOCUMENTONUMERO = NULL WHERE sucursal = '0077'"));
    EXPECT_EQ(ganancias().first, Currency());
}

TEST_F(MesAnterior, NotAnAgentChangesNothingAndAChangedSupplierRereads) {
    voucher("2024-03-02");
    // Fills the state for the current supplier; the checks below need these figures as their
    // starting point.
    ganancias();
    EXPECT_TRUE(retenciones::FigurasVigentes(*f));
    f->estado().mAgenteRetencion = false;
    // A marker value: finding it unchanged after the call shows that a non-agent leaves the state
    // alone, including the 100 already accumulated, which is not reset to zero.
    f->estado().mCodRetGan = QStringLiteral("XX  ");
    retenciones::CalculaRetencionAnterior(*f);
    EXPECT_EQ(f->estado().mCodRetGan, QStringLiteral("XX  "));
    EXPECT_EQ(retenciones::Estado(*f).mes.base[0], C("100"));
    // Changing the account on the form is enough to make the stored figures stale, even though
    // nothing has been recalculated.
    f->setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.102"));
    EXPECT_FALSE(retenciones::FigurasVigentes(*f));
}

// Once some unit has its own key, the Ganancias flag follows the unit keys alone: "NO" with unit 1
// gives true, "SI" with unit 2 gives false. The general flag needs the company's "SI" as well, so
// "NO" with unit 1 stays false. Without unit keys both follow the company value, in either case of
// letters.
TEST_F(BaseRetencionesPago, AgentFlagsByCompanyAndUnit) {
    const struct {
        const char* general;
        const char* unidad; // the unit that has its key at "SI", or none
        bool retencion, ganancias;
    } casos[] = {
        {"SI", nullptr, true, true},   {"SI", "1", true, true},  {"SI", "2", false, false},
        {"NO", nullptr, false, false}, {"NO", "1", false, true}, {"NO", "2", false, false},
        {"si", nullptr, true, true},
    };
    for (const auto& c : casos) {
        // Unit keys left by the previous case would decide this one: unit 1's key would turn the
        // "SI" with unit 2 case true.
        ejecuta(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE LIKE 'AGENTE_RET%_UN_%'"));
        config(QStringLiteral("AGENTEDERETENCION"), QString::fromLatin1(c.general));
        config(QStringLiteral("AGENTEDERETENCIONGAN"), QString::fromLatin1(c.general));
        if (c.unidad)
            for (const char* p : {"AGENTE_RETPERC_UN_", "AGENTE_RETGAN_UN_"})
                ejecuta(QStringLiteral(
                            "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('OTRO', %1, 'si')")
                            .arg(lit(QLatin1String(p) + QLatin1String(c.unidad))));
        EXPECT_EQ(ModGlobal::EsAgenteRetencion(), c.retencion)
            << c.general << " " << (c.unidad ? c.unidad : "-");
        EXPECT_EQ(ModGlobal::EsAgenteRetencionGanancias(), c.ganancias)
            << c.general << " " << (c.unidad ? c.unidad : "-");
    }
    // A key that keeps the unit's aligning blanks is another unit's.
    ejecuta(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE LIKE 'AGENTE_RET%_UN_%'"));
    // The last case left the company values at "si", so with no unit keys the flag would be true.
    // The false below therefore comes from this padded key.
    ejecuta(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', "
                           "'AGENTE_RETGAN_UN_   1', 'SI')"));
    EXPECT_FALSE(ModGlobal::EsAgenteRetencionGanancias());
}

class BaseDeLinea : public BaseRetencionesPago {
protected:
    void SetUp() override {
        BaseRetencionesPago::SetUp();
        ejecuta(QStringLiteral("INSERT INTO MV_ASIENTOS (Cuenta, TC, Sucursal, Numero, Letra, Importe, "
                               "liva_impnetograv, Liva_Exento, "
                               "LIVA_ImpNetoNGrav, LIVA_TOTAL, liva_aliciva) VALUES ('2.1.01.101', 'FCC', "
                               "'0008', '00000001', 'A', "
                               "146.20, 100, 20, 5, 146.20, 21)"));
        fila = documento(QString(), QString());
    }
    // An amount of 0, or one equal to the voucher's amount, gives the book's figures whole;
    // another amount makes the payment partial, and the base is then worked out from the payment
    // in cell 5. Amounts are written here with a point, while the cells use a comma.
    void calcula(const char* pagos) {
        gServiciosPago().CalculaBaseImponible(*f, QStringLiteral("FCC"), QStringLiteral("0008"),
                                              QStringLiteral("00000001"), QStringLiteral("A"), fila,
                                              C(pagos));
    }
    QString celda(int c) { return f->MSFlexGrid1().TextMatrix(fila, c); }
    int fila = 0;
};

TEST_F(BaseDeLinea, ANewVoucherTakesItsVatBook) {
    calcula("0");
    EXPECT_EQ(celda(6), QStringLiteral("100"));
    EXPECT_EQ(celda(7), QStringLiteral("5"));
    // The exempt 20 now joins the net 100, giving 120.
    f->estado().mRetSobreImpInt = true;
    calcula("0");
    EXPECT_EQ(celda(6), QStringLiteral("120"));
    // Condition "5": the total, which holds the non-taxed amount.
    f->estado().mCondIvaProveedor = QStringLiteral("   5");
    calcula("0");
    // The total already includes the exempt amount, so it is not added again although the flag is
    // still on. Cell 7 becomes 0 because the non-taxed 5 is now inside the base.
    EXPECT_EQ(celda(6), QStringLiteral("146,2"));
    EXPECT_EQ(celda(7), QStringLiteral("0"));
}

// The cells hold the VAT book's figures whole, as the voucher's own line holds them: a base of
// 1.066.593,5618 is not cut to the cent, neither on a new voucher nor on one paid whole.
TEST_F(BaseDeLinea, TheCellsKeepTheBooksFiguresWhole) {
    ejecuta(QStringLiteral("UPDATE MV_ASIENTOS SET Importe = 1365059.4567, liva_impnetograv = 1066593.5618, "
                           "LIVA_ImpNetoNGrav = 75170.0049, LIVA_TOTAL = 1365059.4567 WHERE Sucursal = '0008'"));
    for (const char* pagos : {"0", "1365059.4567"}) {
        f->MSFlexGrid1().setTextMatrix(fila, 7, QString());
        calcula(pagos);
        EXPECT_EQ(celda(6), QStringLiteral("1066593,5618")) << pagos;
        // Reading the cell back must return all four decimals, since later sums start from its
        // text.
        EXPECT_EQ(gFunciones().TextoANumero(celda(6)), C("1066593.5618")) << pagos;
    }
    calcula("0");
    EXPECT_EQ(celda(7), QStringLiteral("75170,0049"));
    // Condition "5": the book's total as it stands.
    f->estado().mCondIvaProveedor = QStringLiteral("   5");
    calcula("0");
    EXPECT_EQ(celda(6), QStringLiteral("1365059,4567"));
    EXPECT_EQ(celda(7), QStringLiteral("0"));
}

// The base inside a partial payment is its taxed share by the VAT book: net 100,00 of a total of
// 146,20, whatever the rates; the rate alone serves a line without the book's total. The non-taxed
// share is prorated alike (it was the whole 5,00 on every part, so the month counted it once per
// payment).
TEST_F(BaseDeLinea, APartialPaymentTakesTheBaseInsideIt) {
    f->MSFlexGrid1().setTextMatrix(fila, 5, QStringLiteral("60,50"));
    calcula("1");
    // 60,50 x 100 / 146,20 = 41,38, and for the non-taxed share 60,50 x 5 / 146,20 = 2,07. Partial
    // results are rounded to two decimals, unlike whole ones.
    EXPECT_EQ(celda(6), QStringLiteral("41,38"));
    EXPECT_EQ(celda(7), QStringLiteral("2,07"));
    ejecuta(QStringLiteral(
        "UPDATE MV_ASIENTOS SET liva_aliciva = 0, liva_aliciva2 = 10.5 WHERE Sucursal = '0008'"));
    calcula("1");
    EXPECT_EQ(celda(6), QStringLiteral("41,38"));
    // The exempt amount joins the share when the configuration asks for it.
    f->estado().mRetSobreImpInt = true;
    calcula("1");
    // 60,50 x (100 + 20) / 146,20 = 49,66.
    EXPECT_EQ(celda(6), QStringLiteral("49,66"));
    f->estado().mRetSobreImpInt = false;
    ejecuta(QStringLiteral(
        "UPDATE MV_ASIENTOS SET liva_aliciva = 21, liva_aliciva2 = 0, LIVA_TOTAL = NULL WHERE Sucursal = '0008'"));
    calcula("1");
    // With no total to prorate by, the 21% rate is taken out of the payment: 60,50 / 1,21 = 50,00.
    EXPECT_EQ(celda(6), QStringLiteral("50,00"));
    EXPECT_EQ(celda(7), QStringLiteral("2,07")) << "over the line's amount without the book's total";
    // Only exempt figures: a base of 0, paid whole or in part.
    ejecuta(QStringLiteral("UPDATE MV_ASIENTOS SET liva_impnetograv = 0, LIVA_ImpNetoNGrav = 0, Importe = 80, "
                           "LIVA_TOTAL = 80 WHERE Sucursal = '0008'"));
    calcula("80");
    EXPECT_EQ(celda(6), QStringLiteral("0"));
    calcula("1");
    EXPECT_EQ(celda(6), QStringLiteral("0,00"));
    // No VAT-book figures at all: no base in the cell, which the totals read as the amount paid.
    ejecuta(QStringLiteral("UPDATE MV_ASIENTOS SET Liva_Exento = 0 WHERE Sucursal = '0008'"));
    for (const char* pagos : {"0", "80", "1"}) {
        // The marker tells a cell that was emptied from one that was left untouched.
        f->MSFlexGrid1().setTextMatrix(fila, 6, QStringLiteral("x"));
        calcula(pagos);
        EXPECT_EQ(celda(6), QString()) << pagos;
    }
    EXPECT_EQ(dialogos->calls().size(), 1u) << "told once";
}

TEST_F(BaseDeLinea, AVoucherWithoutEntryLineLeavesBothCells) {
    f->MSFlexGrid1().setTextMatrix(fila, 6, QStringLiteral("7"));
    f->MSFlexGrid1().setTextMatrix(fila, 7, QStringLiteral("8"));
    // Number 00000002 has no stored line. Unlike a line without figures, which empties the base
    // cell and tells the user, this changes nothing and shows no message.
    gServiciosPago().CalculaBaseImponible(*f, QStringLiteral("FCC"), QStringLiteral("0008"),
                                          QStringLiteral("00000002"), QStringLiteral("A"), fila, C("0"));
    EXPECT_EQ(celda(6), QStringLiteral("7"));
    EXPECT_EQ(celda(7), QStringLiteral("8"));
    EXPECT_TRUE(dialogos->calls().empty());
}

// Each row takes its own voucher's line: the first of several lines of the supplier, the server's
// equality of texts (case, trailing blanks), a voucher without a line.
TEST_F(BaseDeLinea, EachRowTakesTheFirstLineOfItsOwnVoucher) {
    struct Fila {
        QString tc, suc, nro, letra;
    };
    std::vector<Fila> filas;
    QString valores;
    for (int i = 0; i < 230; ++i) {
        const QString nro = QStringLiteral("%1").arg(100 + i, 8, 10, QLatin1Char('0'));
        // %3 appears twice, so the amount also serves as the book's total. For i = 1 the voucher
        // is 00000101 with amount 122, net 101 and non-taxed 1.
        valores += QStringLiteral("%1('2.1.01.101', 'FCC', '0008', '%2', 'A', %3, %4, 0, %5, %3, 21)")
                       .arg(valores.isEmpty() ? QString() : QStringLiteral(", "), nro)
                       .arg(121 + i)
                       .arg(100 + i)
                       .arg(i % 3);
        filas.push_back({QStringLiteral("FCC"), QStringLiteral("0008"), nro, QStringLiteral("A")});
    }
    ejecuta(QStringLiteral(
                "INSERT INTO MV_ASIENTOS (Cuenta, TC, Sucursal, Numero, Letra, Importe, "
                "liva_impnetograv, Liva_Exento, LIVA_ImpNetoNGrav, LIVA_TOTAL, liva_aliciva) VALUES ") +
            valores);
    // Two lines of the supplier for one voucher, and one of another account before them.
    ejecuta(QStringLiteral("INSERT INTO MV_ASIENTOS (Cuenta, TC, Sucursal, Numero, Letra, Importe, "
                           "liva_impnetograv, LIVA_ImpNetoNGrav, LIVA_TOTAL, liva_aliciva) VALUES "
                           "('1.1.01.001', 'NDC', '0009', '00000005', 'B', 10, 10, 0, 10, 21), "
                           "('2.1.01.101', 'NDC', '0009', '00000005', 'B', 60.5, 50, 1, 60.5, 21), "
                           "('2.1.01.101', 'NDC', '0009', '00000005', 'B', 121, 100, 2, 121, 21)"));
    filas.push_back(
        {QStringLiteral("NDC"), QStringLiteral("0009"), QStringLiteral("00000005"), QStringLiteral("B")});
    filas.push_back(
        {QStringLiteral("fcc"), QStringLiteral("0008"), QStringLiteral("00000101 "), QStringLiteral("a")});
    filas.push_back(
        {QStringLiteral("FCC"), QStringLiteral("0008"), QStringLiteral("00999999"), QStringLiteral("A")});
    GrillaPago& g = f->MSFlexGrid1();
    g.setRows(int(filas.size()) + 2);
    for (size_t i = 0; i < filas.size(); ++i) {
        const int r = int(i) + 1;
        for (int c = 0; c < 8; ++c)
            g.setTextMatrix(r, c, QString());
        g.setTextMatrix(r, 0, filas[i].tc);
        g.setTextMatrix(r, 1, filas[i].suc);
        g.setTextMatrix(r, 2, filas[i].nro);
        g.setTextMatrix(r, 3, filas[i].letra);
        // Alternating payments make neighbouring rows differ in their partial results too.
        g.setTextMatrix(r, 5, i % 2 ? QStringLiteral("60,50") : QStringLiteral("30"));
    }
    // Adds two entries per row, for amounts 0 and 1, so the whole-figure result of filas[i] is at
    // index 2 * i. The markers go in before both calls, and a voucher without a line keeps them.
    auto pasada = [&] {
        QStringList celdas;
        for (size_t i = 0; i < filas.size(); ++i) {
            const int r = int(i) + 1;
            g.setTextMatrix(r, 6, QStringLiteral("x"));
            g.setTextMatrix(r, 7, QStringLiteral("y"));
            for (const char* pagos : {"0", "1"}) {
                gServiciosPago().CalculaBaseImponible(*f, filas[i].tc, filas[i].suc, filas[i].nro,
                                                      filas[i].letra, r, C(pagos));
                celdas << g.TextMatrix(r, 6) + u'|' + g.TextMatrix(r, 7);
            }
        }
        return celdas;
    };
    const QStringList solas = pasada();
    EXPECT_EQ(solas[0], QStringLiteral("100|0"));
    // The first line of the supplier, the other account's left aside.
    EXPECT_EQ(solas[2 * 230], QStringLiteral("50|1"));
    // Case and trailing blanks as the server compares them.
    EXPECT_EQ(solas[2 * 231], QStringLiteral("101|1"));
    EXPECT_EQ(solas[2 * 232], QStringLiteral("x|y")); // no line: the cells as they were
}

} // namespace
