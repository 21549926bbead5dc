// The totals of the order, the error treatment of a pass and the manual withholdings.
#include "retenciones_pago_fixture.h"

#include "payment/withholdings/retenciones_manuales.h"
#include "payment/withholdings/totales.h"

#include "core/modglobal_format.h"
#include "ext/ext_funciones.h"
#include "platform/regional.h"

#include <functional>

namespace {

using namespace pagostest;

class Totales : public BaseRetencionesPago {
protected:
    void SetUp() override {
        BaseRetencionesPago::SetUp();
        f->estado().mAgenteRetencion = false;
    }
};

TEST_F(Totales, EmptyGridsShowNothingToPay) {
    EXPECT_EQ(totales(), Currency());
    EXPECT_EQ(caja(TotalPago::Debitos), QStringLiteral("0,00"));
    EXPECT_EQ(f->TextoCampo(QStringLiteral("Total")), QStringLiteral("0,00"));
    EXPECT_EQ(caja(TotalPago::Anticipo), QStringLiteral("0,00"));
    EXPECT_EQ(f->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
    EXPECT_EQ(f->FondoTotal(TotalPago::Anticipo), QColor(Qt::white));
    EXPECT_EQ(f->LetraTotal(TotalPago::Anticipo), QColor(Qt::black));
}

TEST_F(Totales, DifferenceAdvanceAndCredits) {
    documento(QStringLiteral("1000"), QStringLiteral("1000"));
    const int caja1 = medio(QStringLiteral("CAJA"), QStringLiteral("900"));
    EXPECT_EQ(totales(), C("900"));
    EXPECT_EQ(caja(TotalPago::Anticipo), QStringLiteral("100,00"));
    EXPECT_EQ(f->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("Diferencia"));
    EXPECT_EQ(f->FondoTotal(TotalPago::Anticipo), QColor(255, 0, 0));
    EXPECT_EQ(f->LetraTotal(TotalPago::Anticipo), QColor(Qt::white));
    EXPECT_EQ(f->MSFlexGrid2().TextMatrix(caja1, 7), QStringLiteral("900,00"));

    f->MSFlexGrid2().setTextMatrix(caja1, 7, QStringLiteral("1200"));
    totales();
    EXPECT_EQ(caja(TotalPago::Anticipo), QStringLiteral("200,00"));
    EXPECT_EQ(f->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("Genera Anticipo"));
    EXPECT_EQ(f->FondoTotal(TotalPago::Anticipo), QColor(Qt::black));
    EXPECT_EQ(f->LetraTotal(TotalPago::Anticipo), QColor(0, 255, 0));

    // Credits only by voucher type, in any case; every other line is a means of payment, a card
    // coupon with its number included (a code that is nobody's account too: the save refuses it).
    f->MSFlexGrid2().setTextMatrix(caja1, 7, QStringLiteral("100"));
    medio(QStringLiteral("nd"), QStringLiteral("300"));
    medio(QStringLiteral("NCCP"), QStringLiteral("5"), QStringLiteral("A"), QStringLiteral("000100001234"));
    medio(QStringLiteral("PROV"), QStringLiteral("50"));
    medio(QStringLiteral("ZZZ"), QStringLiteral("20"));
    medio(QStringLiteral("VISA"), QStringLiteral("7"), QString(), QStringLiteral("00012345"));
    EXPECT_EQ(totales(), C("177"));
    EXPECT_EQ(caja(TotalPago::Creditos), QStringLiteral("305,00"));
    EXPECT_EQ(f->TextoCampo(QStringLiteral("Total")), QStringLiteral("695,00"));
    EXPECT_EQ(caja(TotalPago::Cobrado), QStringLiteral("177,00"));
}

// A credit above the debits applies what they leave and keeps the rest: no advance is shown for
// it, and cash beside it is the advance.
TEST_F(Totales, ACreditAboveTheDebitsShowsNoAdvance) {
    documento(QStringLiteral("1210"), QStringLiteral("1000"));
    medio(QStringLiteral("NCC"), QStringLiteral("4840"), QStringLiteral("A"), QStringLiteral("000100000451"));
    totales();
    EXPECT_EQ(caja(TotalPago::Creditos), QStringLiteral("4.840,00"));
    EXPECT_EQ(caja(TotalPago::Anticipo), QStringLiteral("0,00"));
    EXPECT_EQ(f->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
    medio(QStringLiteral("CAJA"), QStringLiteral("100"));
    totales();
    EXPECT_EQ(caja(TotalPago::Anticipo), QStringLiteral("100,00"));
    EXPECT_EQ(f->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("Genera Anticipo"));
}

TEST_F(Totales, OrderWithoutMeansShowsTheHeaderTotal) {
    f->estado().mOrdenDePago = true;
    f->estado().OrdenConImportes = true;
    documento(QStringLiteral("500"), QStringLiteral("500"));
    totales();
    EXPECT_EQ(caja(TotalPago::Cobrado), QStringLiteral("500,00"));
    EXPECT_FALSE(f->estado().OrdenConImportes);
    f->Total(TotalPago::RetGan).setText(QStringLiteral("10"));
    totales();
    EXPECT_TRUE(f->estado().OrdenConImportes);
    EXPECT_EQ(caja(TotalPago::Cobrado), QStringLiteral("500,00"));
    // Outside the order modes the flag is left alone.
    f->estado().mOrdenDePago = false;
    f->Total(TotalPago::RetGan).setText(QString());
    totales();
    EXPECT_TRUE(f->estado().OrdenConImportes);
}

TEST_F(Totales, APaymentOnAccountIsTheBaseOfAnAgent) {
    f->estado().mAgenteRetencion = true;
    codigo(QStringLiteral("  93"), "0", "2", "0");
    codigos({}, {}, {}, QStringLiteral("93"));
    medio(QStringLiteral("CAJA"), QStringLiteral("617,25"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetSUSS), QStringLiteral("12,34"));
    EXPECT_EQ(caja(TotalPago::Cobrado), QStringLiteral("629,59"));
}

TEST_F(Totales, AFailingQueryAsksUnderObtieneTotales) {
    f->estado().mAgenteRetencion = true;
    codigo(QStringLiteral("  93"), "0", "2", "0");
    codigos({}, {}, {}, QStringLiteral("93"));
    documento(QStringLiteral("1000"), QStringLiteral("1000"));
    ejecuta(QStringLiteral("DROP TABLE MA_CUENTASADIC"));
    // Each try: the query's own question, then the totals' one.
    dialogos->answer(platform::mb::Ignore);
    dialogos->answer(platform::mb::Retry);
    dialogos->answer(platform::mb::Ignore);
    dialogos->answer(platform::mb::Ignore);
    totales();
    QStringList titulos;
    for (const auto& d : dialogos->calls())
        titulos << d.title;
    ASSERT_EQ(titulos.size(), 4);
    EXPECT_TRUE(titulos[1].contains(QLatin1String("ObtieneTotales")));
    EXPECT_TRUE(titulos[3].contains(QLatin1String("ObtieneTotales")));
    // Ignore went on: the later steps ran.
    EXPECT_EQ(caja(TotalPago::Debitos), QStringLiteral("1.000,00"));
    EXPECT_EQ(f->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("Diferencia"));
}

TEST_F(Totales, ManualWithholdingsStandAndMoveTheDifference) {
    f->estado().mAgenteRetencion = true;
    retenciones::HabilitaTotalesRetencion(*f, false, true);
    EXPECT_FALSE(f->Habilitado(QStringLiteral("ChkManual")));
    retenciones::HabilitaTotalesRetencion(*f, true, false);
    EXPECT_TRUE(f->Habilitado(QStringLiteral("ChkManual")));
    EXPECT_FALSE(f->Total(TotalPago::RetGan).Enabled());
    EXPECT_TRUE(f->Total(TotalPago::RetIB).Enabled());

    codigo(QStringLiteral("  91"), "0", "3", "0");
    codigos({}, QStringLiteral("91"));
    documento(QStringLiteral("10000"), QStringLiteral("10000"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("300,00"));
    EXPECT_EQ(caja(TotalPago::Anticipo), QStringLiteral("9.700,00"));

    f->setMarcado(QStringLiteral("ChkManual"), true);
    f->Total(TotalPago::RetIB).setText(QStringLiteral("150,00"));
    EXPECT_TRUE(retenciones::ValidaCaja(*f, TotalPago::RetIB));
    EXPECT_EQ(caja(TotalPago::Anticipo), QStringLiteral("9.850,00"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("150,00"));
    EXPECT_EQ(caja(TotalPago::Anticipo), QStringLiteral("9.850,00"));
    // The figures are still worked out, box untouched: the save stores the tax's own base and
    // the computation's figures, as for a computed order.
    const retenciones::ResultadoRetenciones& r = retenciones::UltimoCalculo(*f);
    EXPECT_TRUE(r.calculado);
    EXPECT_EQ(r[retenciones::Impuesto::IIBB].propia, C("10000"));
    EXPECT_EQ(r[retenciones::Impuesto::IIBB].importe, C("300"));

    // Unticked, the next pass computes again.
    f->setMarcado(QStringLiteral("ChkManual"), false);
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("300,00"));
}

TEST_F(Totales, KeysAndLeavingTheBoxes) {
    // No IIBB code: the box is emptied with the notice, a typed character refused.
    f->Total(TotalPago::RetIB).setText(QStringLiteral("0.00"));
    EXPECT_TRUE(retenciones::TeclaAbajo(*f, TotalPago::RetIB, 49));
    EXPECT_EQ(caja(TotalPago::RetIB), QString());
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].kind, testsupport::RecordedDialog::Kind::TimedNotice);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("DEBE INFORMAR EL CODIGO DE RETENCION"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("ATENCION"));
    EXPECT_EQ(retenciones::TeclaPresionada(*f, TotalPago::RetIB, '1'), 0);
    EXPECT_EQ(dialogos->calls().size(), 1u);
    // The box now empty: the next key refused is told too, once.
    EXPECT_FALSE(retenciones::TeclaAbajo(*f, TotalPago::RetIB, 50));
    EXPECT_EQ(retenciones::TeclaPresionada(*f, TotalPago::RetIB, '2'), 0);
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_EQ(dialogos->calls()[1].text, QStringLiteral("DEBE INFORMAR EL CODIGO DE RETENCION"));
    // With a code the key goes through; the discount has no code to test.
    codigos({}, QStringLiteral("91"));
    EXPECT_EQ(retenciones::TeclaPresionada(*f, TotalPago::RetIB, '1'), int('1'));
    EXPECT_EQ(retenciones::TeclaPresionada(*f, TotalPago::Descuentos, '5'), int('5'));
    EXPECT_FALSE(retenciones::TeclaAbajo(*f, TotalPago::Descuentos, 49));

    EXPECT_EQ(retenciones::DestinoEnter(TotalPago::RetGan), QStringLiteral("TxtTot_RetIB"));
    EXPECT_EQ(retenciones::DestinoEnter(TotalPago::RetIB), QStringLiteral("MSFlexGrid2"));
    EXPECT_EQ(retenciones::DestinoEnter(TotalPago::RetIVA), QStringLiteral("TxtTot_RetSUSS"));
    EXPECT_EQ(retenciones::DestinoEnter(TotalPago::RetSUSS), QStringLiteral("MSFlexGrid2"));

    // Leaving a box that is not an amount keeps the focus; a discount enters the totals.
    f->Total(TotalPago::Descuentos).setText(QStringLiteral("abc"));
    EXPECT_FALSE(retenciones::ValidaCaja(*f, TotalPago::Descuentos));
    EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("Campo Importe: Se requiere un valor numerico"));
    documento(QStringLiteral("100"), QStringLiteral("100"));
    f->Total(TotalPago::Descuentos).setText(QStringLiteral("40"));
    EXPECT_TRUE(retenciones::ValidaCaja(*f, TotalPago::Descuentos));
    EXPECT_EQ(caja(TotalPago::Anticipo), QStringLiteral("60,00"));
}

// The documents' sums are kept line by line: whatever happens to the lines, the totals are
// those of reading every line again.
TEST_F(Totales, KeptSumsEqualReadingEveryLine) {
    GrillaPago& g = f->MSFlexGrid1();
    platform::RegionalSettings& rs = platform::RegionalSettings::current();
    struct Fin {
        ~Fin() { platform::RegionalSettings::resetToDefault(); }
    } fin;
    const struct {
        const char* que;
        std::function<void()> hace;
    } casos[] = {
        {"three lines", [&] {
             documento(QStringLiteral("1000"), QStringLiteral("826,45"), QStringLiteral("173,55"));
             documento(QStringLiteral("2.500,5"), QStringLiteral("2500,5"));
             documento(QStringLiteral("0,01"), QString(), QStringLiteral("0,01"));
         }},
        {"a paid amount typed over", [&] { g.setTextMatrix(2, 5, QStringLiteral("1.234,56")); }},
        {"a base emptied and a text that is no amount", [&] {
             g.setTextMatrix(1, 6, QString());
             g.setTextMatrix(3, 7, QStringLiteral("abc"));
         }},
        {"a line put in the middle", [&] { g.AddItem(QStringLiteral("FCC\t\t\t\t\t50\t40\t10"), 2); }},
        {"a line added at the end", [&] { g.AddItem(QStringLiteral("FCC\t\t\t\t\t7\t7")); }},
        {"the first line removed", [&] { g.RemoveItem(1); }},
        {"a cell of the moved lines", [&] { g.setTextMatrix(1, 5, QStringLiteral("60")); }},
        {"the grid shortened", [&] { g.setRows(g.Rows() - 2); }},
        {"many lines at once", [&] {
             g.setRows(g.Rows() + 100);
             g.setTextMatrix(g.Rows() - 1, 5, QStringLiteral("99"));
         }},
        {"the separators swapped", [&] {
             rs.decimalSeparator = u'.';
             rs.thousandsSeparator = u',';
         }},
        {"back to the workstation's", [&] { platform::RegionalSettings::resetToDefault(); }},
        {"amounts whose running sum comes near the limit", [&] {
             documento(QStringLiteral("900000000000000"), QStringLiteral("900000000000000"));
             documento(QStringLiteral("-900000000000000"), QStringLiteral("-900000000000000"));
         }},
        {"cleared", [&] { g.Clear(); }},
        {"filled again", [&] { documento(QStringLiteral("10"), QStringLiteral("10")); }},
    };
    totales(); // the sums are kept from here on
    for (const auto& c : casos) {
        c.hace();
        Currency pagado, base, noGravado;
        for (int r = 1; r < g.Rows(); ++r) {
            pagado += gFunciones().TextoAImporte(g.TextMatrix(r, 5));
            base += gFunciones().TextoAImporte(g.TextMatrix(r, 6));
            noGravado += gFunciones().TextoAImporte(g.TextMatrix(r, 7));
        }
        totales();
        EXPECT_EQ(caja(TotalPago::Debitos), ModGlobal::FmtMoneda(pagado, -1, true)) << c.que;
        EXPECT_EQ(f->estado().TotalBaseImponible, base) << c.que;
        EXPECT_EQ(f->estado().TotalNoGravado, noGravado) << c.que;
    }
    EXPECT_TRUE(dialogos->calls().empty());
}

} // namespace

namespace {

using namespace pagostest;

// The means grid's lines are told by one rule for the totals and the withholding base: a credit
// kind is a credit, every other line with a code a means, whatever its account's kind (the base
// no longer asks the account: a card or an account of no kind counted as a means in the totals
// and came off the base as a credit).
TEST_F(Totales, MeansAccountsByTheirKind) {
    ejecuta(
        QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, MedioDePago) VALUES "
                       "('1.1.09.001', 'DCX', 'Banco DC', 'DC '), ('1.1.09.002', 'efx', 'Caja chica', 'ef'), "
                       "('1.1.09.003', NULL, 'Sin codigo opcional', 'RB')"));
    f->estado().mAgenteRetencion = true;
    codigo(QStringLiteral("  92"), "0", "10", "0");
    codigos({}, {}, QStringLiteral("92"));
    const struct {
        const char* codigo;
        bool medio;
    } casos[] = {
        {"CAJA", true},  {"1.1.01.001", true}, {"BNA", true},   {"1.1.02.001", true},
        {"GAL", true},   {"DCX", true},        {" efx ", true}, {"1.1.09.003", true},
        {"PROV", true},  {"VISA", true},       {"NCC", false},  {"nccp", false},
    };
    for (const auto& c : casos) {
        f->InicializaGrids();
        f->estado().mRetenciones.reset();
        documento(QStringLiteral("1000"), QString());
        medio(QString::fromLatin1(c.codigo), QStringLiteral("1000"), QString(), QStringLiteral("000100000001"));
        EXPECT_EQ(totales(), c.medio ? C("1000") : Currency()) << c.codigo;
        EXPECT_EQ(retenciones::UltimoCalculo(*f).base, c.medio ? C("1000") : Currency()) << c.codigo;
    }
}

// The totals write a means cell as the validation does: a balance with more decimals than
// configured is applied whole, never rounded to leave a remainder open.
TEST_F(Totales, AMeansCellKeepsTheDecimalsItHolds) {
    documento(QStringLiteral("100,1234"), QStringLiteral("100,1234"));
    const int nota = medio(QStringLiteral("NCC"), QStringLiteral("100,1234"), QStringLiteral("A"),
                           QStringLiteral("000100000900"));
    const int efectivo = medio(QStringLiteral("CAJA"), QStringLiteral("5"));
    totales();
    EXPECT_EQ(f->MSFlexGrid2().TextMatrix(nota, 7), QStringLiteral("100,1234"));
    EXPECT_EQ(f->MSFlexGrid2().TextMatrix(efectivo, 7), QStringLiteral("5,00"));
    EXPECT_EQ(caja(TotalPago::Creditos), QStringLiteral("100,12"));
}

} // namespace
