// The four withholdings of an order: the per-tax computation, the order's base after credits,
// the breakdown, the colours and the rate choice.
#include "retenciones_pago_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "payment/withholdings/base_imponible.h"
#include "payment/withholdings/retencion_anterior.h"
#include "core/modglobal_format.h"

namespace {

using namespace pagostest;
using retenciones::Alicuota;
using retenciones::CodigoRetencion;
using retenciones::FilaEscala;

CodigoRetencion cod(const char* minimo, const char* porcentaje, const char* excluido) {
    CodigoRetencion c;
    c.id = QStringLiteral("  90");
    c.minimo = C(minimo);
    c.porcentaje = C(porcentaje);
    c.minimoExcluido = C(excluido);
    return c;
}

FilaEscala fila(const char* desde, const char* hasta, const char* importe, const char* excedente,
                const char* porcentaje) {
    return {C(desde), C(hasta), C(importe), C(excedente), C(porcentaje)};
}

Currency retencion(const CodigoRetencion& c, const char* base, const char* anteriores = "0") {
    return retenciones::CalculaImpuesto(C(base), C(anteriores), c,
                                        [&] { return std::optional<Alicuota>(Alicuota{c.porcentaje}); })
        .importe;
}

TEST(CalculaImpuesto, MinimumRateScaleAndMinimumWithholding) {
    platform::RegionalSettings::resetToDefault();
    ModGlobal::gCantidadDecimales = QStringLiteral("2");
    CodigoRetencion escala = cod("0", "0", "0");
    escala.escala = {fila("0", "10000", "0", "0", "2"), fila("10000", "20000", "200", "10000", "3")};
    CodigoRetencion escalaYTasa = escala;
    escalaYTasa.porcentaje = C("2");
    const struct {
        const char* caso;
        CodigoRetencion codigo;
        const char* base;
        const char* anteriores;
        const char* esperado;
    } casos[] = {
        {"Ganancias 2 % over 67.170,00", cod("67170", "2", "240"), "100000", "0", "656.6"},
        {"month base and earlier withholding", cod("67170", "2", "240"), "130000", "256.60", "1000"},
        {"below the minimum", cod("50000", "2", "0"), "40000", "0", "0"},
        {"scale inside a band", escala, "15000", "0", "350"},
        {"scale at a shared bound", escala, "10000", "0", "200"},
        {"scale at the top of the last band", escala, "20000", "0", "500"},
        {"rate and scale", escalaYTasa, "15000", "0", "650"},
        {"below the minimum withholding", cod("0", "3", "100"), "3333", "0", "0"},
        {"at the minimum withholding", cod("0", "3", "100"), "3333.34", "0", "100"},
        {"half to even", cod("0", "2", "0"), "617.25", "0", "12.34"},
        {"earlier withholdings above the result", cod("0", "2", "0"), "1000", "50", "0"},
        {"its own earlier withholdings skip the minimum", cod("50000", "2", "0"), "40000", "10", "0"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(retencion(c.codigo, c.base, c.anteriores), C(c.esperado)) << c.caso;

    // Below the minimum nothing asks for a rate and the breakdown shows the whole base.
    bool pedida = false;
    const auto r = retenciones::CalculaImpuesto(C("40000"), {}, cod("50000", "2", "240"), [&] {
        pedida = true;
        return std::optional<Alicuota>(Alicuota{C("2")});
    });
    EXPECT_FALSE(pedida);
    EXPECT_EQ(r.imponible, C("40000"));
    EXPECT_EQ(r.alicuota, Currency());
    EXPECT_EQ(r.minimo, C("50000"));
}

// Each withholding and each base is rounded once, from the exact product to the decimals in use:
// by way of a four-decimal figure a product just below a half would round up. The computed
// withholding and the scale's part a certificate prints are rounded so as well.
TEST(CalculaImpuesto, RoundsOnceFromTheExactProduct) {
    platform::RegionalSettings::resetToDefault();
    CodigoRetencion escala = cod("0", "0", "0");
    escala.escala = {fila("0", "2000000", "0", "0", "10.5")};
    CodigoRetencion escalaConImporte = cod("0", "0", "0");
    escalaConImporte.escala = {fila("0", "2000000", "100", "0", "2")};
    CodigoRetencion tasaYEscala = cod("0", "10.5", "0");
    tasaYEscala.escala = {fila("0", "2000000", "40", "0", "0")};
    const struct {
        const char* caso;
        const char* decimales;
        CodigoRetencion codigo;
        const char* base;
        const char* anteriores;
        const char* esperado;
        const char* calculada;
        const char* deEscala;
    } casos[] = {
        // 1.036.382,4333 × 10,50 % = 108.820,155 4965.
        {"IVA at three decimals", "3", cod("0", "10.5", "0"), "1036382.4333", "0", "108820.155", "108820.155", "0"},
        {"a scale row's rate", "3", escala, "1036382.4333", "0", "108820.155", "108820.155", "108820.155"},
        {"less the earlier withholdings", "3", cod("0", "10.5", "0"), "1036382.4333", "20", "108800.155",
         "108820.155", "0"},
        // 617,748 × 2 % = 12,354 96.
        {"two decimals", "2", cod("0", "2", "0"), "617.748", "0", "12.35", "12.35", "0"},
        {"a scale row's amount and rate", "2", escalaConImporte, "617.748", "0", "112.35", "112.35", "112.35"},
        {"a half stays half to even", "2", cod("0", "2", "0"), "617.25", "0", "12.34", "12.34", "0"},
        // 3.000,1428 × 10,5 % = 315,014 994, and 40 by the scale: 355,01, not 355,0150 and 355,02.
        {"a rate and a scale", "2", tasaYEscala, "3000.1428", "0", "355.01", "355.01", "40"},
        {"four decimals as they are", "4", cod("0", "10.5", "0"), "1036382.4333", "0", "108820.1555",
         "108820.1555", "0"},
    };
    for (const auto& c : casos) {
        ModGlobal::gCantidadDecimales = QString::fromLatin1(c.decimales);
        const auto r = retenciones::CalculaImpuesto(
            C(c.base), C(c.anteriores), c.codigo,
            [&] { return std::optional<Alicuota>(Alicuota{c.codigo.porcentaje}); });
        EXPECT_EQ(r.importe, C(c.esperado)) << c.caso;
        EXPECT_EQ(r.retencion, C(c.calculada)) << c.caso;
        EXPECT_EQ(r.escala, C(c.deEscala)) << c.caso;
    }
    ModGlobal::gCantidadDecimales = QStringLiteral("2");

    // A base to the cent: 1,67 without 27 % of VAT is 1,314 96..., not 1,3150 and then 1,32.
    retenciones::FigurasIva porTasa;
    porTasa.tasa = C("27");
    retenciones::FigurasIva porLibro;
    porLibro.gravado = C("100");
    porLibro.total = C("127");
    for (const auto* l : {&porTasa, &porLibro}) {
        EXPECT_EQ(retenciones::ParteGravada(C("1.67"), *l, false), C("1.31"));
        EXPECT_EQ(retenciones::ValorSinIva(C("1.67"), *l), C("1.31"));
    }
}

class Retenciones : public BaseRetencionesPago {
protected:
    void SetUp() override {
        BaseRetencionesPago::SetUp();
        codigo(QStringLiteral("  90"), "67170", "2", "240");
        codigo(QStringLiteral("  91"), "0", "3", "0");
        codigo(QStringLiteral("  92"), "0", "10.5", "0");
        codigo(QStringLiteral("  93"), "0", "2", "0");
    }
    QStringList detalle() {
        QStringList l;
        for (int i = 0; i < 8; ++i)
            l << f->Etiqueta(QStringLiteral("lblTotRet"), i).trimmed();
        return l;
    }
};

TEST_F(Retenciones, GananciasWithItsBreakdownAndColours) {
    codigos(QStringLiteral("90"));
    documento(QStringLiteral("121000"), QStringLiteral("100000"));
    medio(QStringLiteral("CAJA"), QStringLiteral("121000"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetGan), QStringLiteral("656,60"));
    EXPECT_EQ(detalle(), (QStringList{"0,00", "100.000,00", "67.170,00", "32.830,00", "2%", "656,60", "0,00",
                                      "656,60"}));
    EXPECT_EQ(f->Etiqueta(QStringLiteral("lblDetalleRetencion"), 3), QStringLiteral("Monto Imponible   "));
    EXPECT_EQ(f->Etiqueta(QStringLiteral("lblTotRet"), 1).size(), 15);
    EXPECT_EQ(f->FondoTotal(TotalPago::RetGan), QColor(Qt::black));
    EXPECT_EQ(f->LetraTotal(TotalPago::RetGan), QColor(0, 255, 0));
    EXPECT_EQ(f->FondoTotal(TotalPago::RetIB), QColor(Qt::white));
    EXPECT_EQ(caja(TotalPago::RetIB), QString());
    const auto& r = retenciones::UltimoCalculo(*f);
    EXPECT_EQ(r[retenciones::Impuesto::Ganancias].propia, C("100000"));
    EXPECT_EQ(f->estado().TotalBaseImponible, C("100000"));
}

// 239,995 against a minimum withholding of 240: the box rounds first and withholds 240,00, and the
// breakdown's amount to withhold says the same.
TEST_F(Retenciones, TheBreakdownWithholdsWhatTheBoxWithholds) {
    codigos(QStringLiteral("90"));
    const int fila = documento(QStringLiteral("95795,40"), QStringLiteral("79169,75"));
    medio(QStringLiteral("CAJA"), QStringLiteral("95795,40"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetGan), QStringLiteral("240,00"));
    EXPECT_EQ(detalle().at(3), QStringLiteral("11.999,75"));
    EXPECT_EQ(detalle().at(5), QStringLiteral("240,00"));
    EXPECT_EQ(detalle().at(7), QStringLiteral("240,00"));
    // Below it by a cent once rounded: nothing in the box and nothing to withhold.
    f->MSFlexGrid1().setTextMatrix(fila, 6, QStringLiteral("79169,25"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetGan), QStringLiteral("0,00"));
    EXPECT_EQ(detalle().at(7), QStringLiteral("0,00"));
}

TEST_F(Retenciones, TheMonthsEarlierPaymentOfTheDemoSupplier) {
    // The demo's payment of this month: base 80.000,00, 256,60 withheld under code 11.
    f->setTextoCampo(QStringLiteral("Fecha"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    f->setEtiqueta(QStringLiteral("LblCuit"), QStringLiteral("30-71234567-8"));
    codigos(QStringLiteral("11"));
    documento(QStringLiteral("60500"), QStringLiteral("50000"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetGan), QStringLiteral("1.000,00"));
    EXPECT_EQ(detalle().at(0), QStringLiteral("80.000,00"));
    EXPECT_EQ(detalle().at(6), QStringLiteral("256,60"));
    // The copies of the codes were taken with the figures.
    EXPECT_EQ(f->estado().mCodRetGan, QStringLiteral("11  "));
}

TEST_F(Retenciones, IibbTakesTheNonTaxedShareOnlyUpToTheDebits) {
    codigos({}, QStringLiteral("91"));
    const int fila = documento(QStringLiteral("1210"), QStringLiteral("1000"), QStringLiteral("200"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("36,00"));
    f->MSFlexGrid1().setTextMatrix(fila, 5, QStringLiteral("1100"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("30,00"));
    EXPECT_EQ(retenciones::UltimoCalculo(*f)[retenciones::Impuesto::IIBB].propia, C("1000"));
}

TEST_F(Retenciones, CreditsComeOutWithoutTheirVatOnce) {
    codigos({}, {}, QStringLiteral("92"));
    documento(QStringLiteral("12100"), QStringLiteral("10000"));
    medio(QStringLiteral("CAJA"), QStringLiteral("9945"));
    // The demo's credit note 0001-00000321 A carries 21 % on its entry line; add 3 % more.
    medio(QStringLiteral("NCC"), QStringLiteral("1210"), QStringLiteral("A"), QStringLiteral("000100000321"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetIVA), QStringLiteral("945,00"));
    EXPECT_EQ(f->TextoCampo(QStringLiteral("Total")), QStringLiteral("10890,00"));
    EXPECT_EQ(f->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
    EXPECT_EQ(retenciones::UltimoCalculo(*f).base, C("9000"));

    ejecuta(QStringLiteral(
        "UPDATE MV_ASIENTOS SET liva_alicivarec = 3 WHERE TC = 'NCC' AND Numero = '00000321'"));
    f->estado().mRetenciones.reset();
    totales();
    EXPECT_EQ(retenciones::UltimoCalculo(*f).base, C("9000"));
    // A credit without an entry line of the supplier lowers nothing.
    medio(QStringLiteral("NCC"), QStringLiteral("500"), QStringLiteral("A"), QStringLiteral("000199999999"));
    totales();
    EXPECT_EQ(retenciones::UltimoCalculo(*f).base, C("9000"));
}

// Beside vouchers with a base, one whose base cell is empty (booked without its VAT book) adds
// what it is paid; one with only exempt or non-taxed figures adds its base, 0.
TEST_F(Retenciones, AVoucherWithoutABaseAddsWhatItIsPaidBesideOnesWithABase) {
    codigos({}, QStringLiteral("91"), QStringLiteral("92"));
    documento(QStringLiteral("12100"), QStringLiteral("10000"));
    const int sinBase = documento(QStringLiteral("5000"), QString());
    documento(QStringLiteral("800"), QStringLiteral("0,00"));
    medio(QStringLiteral("CAJA"), QStringLiteral("10000"));
    totales();
    EXPECT_EQ(retenciones::UltimoCalculo(*f).base, C("15000"));
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("450,00"));
    EXPECT_EQ(caja(TotalPago::RetIVA), QStringLiteral("1.575,00"));
    // Paid in part, it adds the part.
    f->MSFlexGrid1().setTextMatrix(sinBase, 5, QStringLiteral("2000"));
    totales();
    EXPECT_EQ(retenciones::UltimoCalculo(*f).base, C("12000"));
}

TEST_F(Retenciones, MeansAboveTheDebitsMakeTheBase) {
    codigos({}, {}, QStringLiteral("92"));
    documento(QStringLiteral("1000"), QStringLiteral("800"));
    medio(QStringLiteral("CAJA"), QStringLiteral("1500"));
    medio(QStringLiteral("NCC"), QStringLiteral("1210"), QStringLiteral("A"), QStringLiteral("000100000321"));
    totales();
    EXPECT_EQ(retenciones::UltimoCalculo(*f).base, C("1500"));
    EXPECT_EQ(caja(TotalPago::RetIVA), QStringLiteral("157,50"));
}

TEST_F(Retenciones, NothingIsWithheldWithoutBaseForProformasOrForAnExemptSupplier) {
    codigos(QStringLiteral("90"), QStringLiteral("91"), QStringLiteral("92"), QStringLiteral("93"));
    auto vacias = [&] {
        for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
            if (!caja(t).isEmpty()) return false;
        return true;
    };
    const int fila = documento(QStringLiteral("1000"), QString());
    totales();
    EXPECT_TRUE(vacias());
    EXPECT_EQ(f->Etiqueta(QStringLiteral("lblTotRet"), 0), QString());

    f->MSFlexGrid1().setTextMatrix(fila, 6, QStringLiteral("1000"));
    f->setMarcado(QStringLiteral("chkProforma"), true);
    totales();
    EXPECT_TRUE(vacias());
    f->setMarcado(QStringLiteral("chkProforma"), false);

    ejecuta(
        QStringLiteral("UPDATE MA_CUENTASADIC SET FHVTOEXENTO = '2024-03-31' WHERE CODIGO = '2.1.01.101'"));
    f->setTextoCampo(QStringLiteral("Fecha"), QStringLiteral("30/03/2024"));
    totales();
    EXPECT_TRUE(vacias());
    f->setTextoCampo(QStringLiteral("Fecha"), QStringLiteral("31/03/2024"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("30,00"));
    EXPECT_EQ(caja(TotalPago::RetSUSS), QStringLiteral("20,00"));
    // SUSS is never coloured.
    EXPECT_EQ(f->FondoTotal(TotalPago::RetIB), QColor(Qt::black));
    EXPECT_EQ(f->FondoTotal(TotalPago::RetSUSS), QColor(Qt::white));
}

// A box the next computation leaves empty (the supplier changed and nothing is paid yet, a
// proforma) is white again, never the black of an amount it no longer holds.
TEST_F(Retenciones, ABoxLeftEmptyIsWhiteAgain) {
    codigos(QStringLiteral("90"), QStringLiteral("91"), QStringLiteral("92"));
    const int fila = documento(QStringLiteral("121000"), QStringLiteral("100000"));
    const int lineaCaja = medio(QStringLiteral("CAJA"), QStringLiteral("121000"));
    const struct {
        const char* caso;
        std::function<void()> vacia, repone;
    } casos[] = {
        {"nothing paid",
         [&] {
             f->MSFlexGrid1().setTextMatrix(fila, 5, QString());
             f->MSFlexGrid1().setTextMatrix(fila, 6, QString());
             f->MSFlexGrid2().setTextMatrix(lineaCaja, 7, QString());
         },
         [] {}},
        {"proforma", [&] { f->setMarcado(QStringLiteral("chkProforma"), true); },
         [&] { f->setMarcado(QStringLiteral("chkProforma"), false); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        f->MSFlexGrid1().setTextMatrix(fila, 5, QStringLiteral("121000"));
        f->MSFlexGrid1().setTextMatrix(fila, 6, QStringLiteral("100000"));
        f->MSFlexGrid2().setTextMatrix(lineaCaja, 7, QStringLiteral("121000"));
        c.repone();
        totales();
        for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA}) {
            ASSERT_FALSE(caja(t).isEmpty());
            ASSERT_EQ(f->FondoTotal(t), QColor(Qt::black));
        }
        c.vacia();
        totales();
        for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA}) {
            SCOPED_TRACE(int(t));
            EXPECT_EQ(caja(t), QString());
            EXPECT_EQ(f->FondoTotal(t), QColor(Qt::white));
            EXPECT_EQ(f->LetraTotal(t), QColor(Qt::black));
        }
    }
}

TEST_F(Retenciones, AGateThatSaysNoLeavesTheBoxEmptyAndTheBaseZero) {
    config(QStringLiteral("AGENTEDERETENCION"), QStringLiteral("NO"));
    codigos({}, QStringLiteral("91"));
    documento(QStringLiteral("1000"), QStringLiteral("1000"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QString());
    EXPECT_EQ(f->estado().TotalBaseImponible, Currency());
}

TEST_F(Retenciones, AgentFlagsAreReadOncePerOrderAndAgainForANewSupplierOrUnit) {
    codigos({}, QStringLiteral("91"));
    documento(QStringLiteral("1000"), QStringLiteral("1000"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("30,00"));
    // A change of the configuration while the order is open does not reach it.
    config(QStringLiteral("AGENTEDERETENCION"), QStringLiteral("NO"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("30,00"));
    // Another business unit reads its own flags.
    const QString unidad = ModGlobal::gUNegocio;
    ModGlobal::gUNegocio = QStringLiteral("   2");
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QString());
    ModGlobal::gUNegocio = unidad;
    config(QStringLiteral("AGENTEDERETENCION"), QStringLiteral("SI"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("30,00"));
    // The supplier accepted again starts another order: the flags are read anew.
    config(QStringLiteral("AGENTEDERETENCION"), QStringLiteral("NO"));
    ASSERT_TRUE(gServiciosPago().CampoValida(*f, f->txtfields(0)));
    codigos({}, QStringLiteral("91"));
    documento(QStringLiteral("1000"), QStringLiteral("1000"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QString());
}

// --- Rate choice ---

TEST_F(Retenciones, RateFilesAreReadOncePerCodeAndFallBackOnPorcentaje) {
    fuentes->archivo[QStringLiteral("90")] = C("3");
    codigos(QStringLiteral("90"), {}, QStringLiteral("92"));
    documento(QStringLiteral("100000"), QStringLiteral("100000"));
    totales();
    totales();
    EXPECT_EQ(caja(TotalPago::RetGan), QStringLiteral("984,90"));
    // IVA's file gives 0: the code's own 10,5 %.
    EXPECT_EQ(caja(TotalPago::RetIVA), QStringLiteral("10.500,00"));
    EXPECT_EQ(fuentes->archivos, 2);
    EXPECT_EQ(f->estado().mAlicuotaGan, platform::Currency::fromInt(3));
    EXPECT_EQ(f->estado().mAlicuotaIVA, platform::Currency::parseInvariant("10.5"));
    // Another code chooses anew; the same code keeps its rate though the table changes.
    codigo(QStringLiteral("  94"), "67170", "1", "0");
    codigos(QStringLiteral("94"), {}, QStringLiteral("92"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetGan), QStringLiteral("328,30"));
    ejecuta(QStringLiteral("UPDATE V_TA_RETENCIONES SET Porcentaje = 5 WHERE IDRETENCION = '  94'"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetGan), QStringLiteral("328,30"));
    EXPECT_EQ(fuentes->archivos, 3);
    // Back to the first code, whose file changed meanwhile, and to the second again: each keeps the
    // rate chosen for it in this order, read once.
    fuentes->archivo[QStringLiteral("90")] = C("4");
    codigos(QStringLiteral("90"), {}, QStringLiteral("92"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetGan), QStringLiteral("984,90"));
    codigos(QStringLiteral("94"), {}, QStringLiteral("92"));
    totales();
    EXPECT_EQ(caja(TotalPago::RetGan), QStringLiteral("328,30"));
    EXPECT_EQ(fuentes->archivos, 3);
    // Accepting the supplier again chooses anew.
    ASSERT_TRUE(gServiciosPago().CampoValida(*f, f->txtfields(0)));
    EXPECT_FALSE(f->estado().mAlicuotaGan.has_value());
    EXPECT_FALSE(f->estado().mAlicuotaIVA.has_value());
}

TEST_F(Retenciones, OnLineIibbRateServesTheWholeOrder) {
    config(QStringLiteral("UsaIIBBRetPercOnLine"), QStringLiteral("si"));
    fuentes->respuesta = QStringLiteral("1.50");
    codigos({}, QStringLiteral("91"));
    documento(QStringLiteral("10000"), QStringLiteral("10000"));
    totales();
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("150,00"));
    EXPECT_EQ(fuentes->pedidos, 1);
    // A new order asks again.
    f->Inicializa();
    EXPECT_FALSE(retenciones::gAlicuotaIIBB().has_value());
}

// Without an answer the padron is offered once for the supplier and the date: every later pass
// of the order keeps the code's rate without asking again; another date or padron setting asks.
TEST_F(Retenciones, WithoutAnAnswerThePadronIsOfferedOncePerSupplierAndDate) {
    config(QStringLiteral("UsaIIBBRetPercOnLine"), QStringLiteral("SI"));
    codigos({}, QStringLiteral("91"), QStringLiteral("92"));
    documento(QStringLiteral("10000"), QStringLiteral("10000"));
    dialogos->answer(platform::mb::No);
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("300,00"));
    totales();
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("300,00"));
    EXPECT_EQ(fuentes->pedidos, 1);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("Desea Buscar por Padron?"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(dialogos->calls()[0].buttons(), platform::mb::YesNo);

    f->setTextoCampo(QStringLiteral("Fecha"), QStringLiteral("14/03/2024"));
    dialogos->answer(platform::mb::No);
    totales();
    totales();
    EXPECT_EQ(fuentes->pedidos, 2);
    EXPECT_EQ(dialogos->calls().size(), 2u);

    // Without a padron folder the request goes again, and nothing is asked.
    config(QStringLiteral("RUTA_PADRON_IIBB_PCIA_BSAS"), QStringLiteral(" "));
    totales();
    EXPECT_EQ(fuentes->pedidos, 3);
    EXPECT_EQ(dialogos->calls().size(), 2u);
}

// A padron file that holds no dates where they belong is named to the clerk, once; IIBB is left
// empty, as for a padron out of date, and the other taxes are computed.
TEST_F(Retenciones, AnUnreadablePadronIsNamed) {
    struct SoloPadron : retenciones::FuentesAlicuota {
        void PideAlicuotaIIBB(std::optional<platform::Currency>&, const QString&, const QDate&,
                              const QString&) override {}
    };
    retenciones::instalaFuentesAlicuota(std::make_shared<SoloPadron>());
    QTemporaryDir carpeta;
    const QString archivo = carpeta.filePath(QStringLiteral("PadronRGSRet032024.txt"));
    {
        QFile a(archivo);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        for (int i = 0; i < 3; ++i)
            a.write(QByteArray(54, '#') + "\r\n");
    }
    config(QStringLiteral("RUTA_PADRON_IIBB_PCIA_BSAS"), carpeta.path() + u'/');
    config(QStringLiteral("UsaIIBBRetPercOnLine"), QStringLiteral("SI"));
    codigos({}, QStringLiteral("91"), QStringLiteral("92"));
    documento(QStringLiteral("10000"), QStringLiteral("10000"));
    dialogos->answer(platform::mb::Yes);
    totales();
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_TRUE(dialogos->calls()[1].text.contains(archivo)) << dialogos->calls()[1].text.toStdString();
    EXPECT_EQ(dialogos->calls()[1].icon(), platform::mb::Critical);
    EXPECT_EQ(caja(TotalPago::RetIB), QString());
    EXPECT_EQ(caja(TotalPago::RetIVA), QStringLiteral("1.050,00"));
    EXPECT_FALSE(retenciones::gAlicuotaIIBB().has_value());
    totales();
    EXPECT_EQ(dialogos->calls().size(), 2u);
    retenciones::instalaFuentesAlicuota(fuentes);
}

// An empty padron file: amounts typed by hand read it without a word; the clerk who asks for it is
// told which file it is, and IIBB takes the code's own rate.
TEST_F(Retenciones, AnEmptyPadronIsToldOnlyToTheClerkWhoAsksForIt) {
    struct SoloPadron : retenciones::FuentesAlicuota {
        void PideAlicuotaIIBB(std::optional<platform::Currency>&, const QString&, const QDate&,
                              const QString&) override {}
    };
    retenciones::instalaFuentesAlicuota(std::make_shared<SoloPadron>());
    QTemporaryDir carpeta;
    const QString archivo = carpeta.filePath(QStringLiteral("PadronRGSRet032024.txt"));
    {
        QFile a(archivo);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    }
    config(QStringLiteral("RUTA_PADRON_IIBB_PCIA_BSAS"), carpeta.path() + u'/');
    config(QStringLiteral("UsaIIBBRetPercOnLine"), QStringLiteral("SI"));
    codigos({}, QStringLiteral("91"), QStringLiteral("92"));
    documento(QStringLiteral("10000"), QStringLiteral("10000"));

    f->setMarcado(QStringLiteral("ChkManual"), true);
    for (TotalPago t : {TotalPago::RetIB, TotalPago::RetIVA})
        f->Total(t).setText(QStringLiteral("1,00"));
    totales();
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->texts().front().toStdString();
    EXPECT_EQ(retenciones::UltimoCalculo(*f)[retenciones::Impuesto::IIBB].alicuota, C("3"));

    f->setMarcado(QStringLiteral("ChkManual"), false);
    dialogos->answer(platform::mb::Yes);
    totales();
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("Desea Buscar por Padron?"));
    EXPECT_TRUE(dialogos->calls()[1].text.startsWith(QStringLiteral("El padrón ") + archivo +
                                                     QStringLiteral(" está vacío")))
        << dialogos->calls()[1].text.toStdString();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("300,00"));
    EXPECT_FALSE(retenciones::gAlicuotaIIBB().has_value());
    retenciones::instalaFuentesAlicuota(fuentes);
}

TEST_F(Retenciones, PadronDatesDecideAndAMissingSupplierGetsZero) {
    config(QStringLiteral("UsaIIBBRetPercOnLine"), QStringLiteral("SI"));
    codigos({}, QStringLiteral("91"), QStringLiteral("92"));
    documento(QStringLiteral("10000"), QStringLiteral("10000"));
    fuentes->padron[QStringLiteral("30-71234567-8")] = C("2.5");

    f->setTextoCampo(QStringLiteral("Fecha"), QStringLiteral("16/03/2024"));
    dialogos->answer(platform::mb::Yes);
    totales();
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_EQ(dialogos->calls()[1].text,
              retenciones::MensajePadronDesactualizado(
                  QStringLiteral("27/02/2024"), QStringLiteral("01/03/2024"), QStringLiteral("15/03/2024")));
    EXPECT_EQ(dialogos->calls()[1].title, QStringLiteral("Atencion!"));
    // Only IIBB is left empty, without a share of the base to be stored; IVA is computed and
    // coloured, and keeps its share.
    EXPECT_EQ(caja(TotalPago::RetIB), QString());
    EXPECT_EQ(f->FondoTotal(TotalPago::RetIB), QColor(Qt::white));
    EXPECT_EQ(caja(TotalPago::RetIVA), QStringLiteral("1.050,00"));
    EXPECT_EQ(f->FondoTotal(TotalPago::RetIVA), QColor(Qt::black));
    const retenciones::ResultadoRetenciones& cortado = retenciones::UltimoCalculo(*f);
    EXPECT_EQ(cortado[retenciones::Impuesto::IIBB].propia, Currency());
    EXPECT_EQ(cortado[retenciones::Impuesto::IVA].propia, C("10000"));
    // The next pass repeats neither the question nor the message.
    totales();
    EXPECT_EQ(dialogos->calls().size(), 2u);
    EXPECT_EQ(caja(TotalPago::RetIB), QString());

    f->setTextoCampo(QStringLiteral("Fecha"), QStringLiteral("15/03/2024"));
    dialogos->clear();
    dialogos->answer(platform::mb::Yes);
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("250,00"));
    EXPECT_EQ(fuentes->cuitsBuscados, QStringList{QStringLiteral("30-71234567-8")});
    EXPECT_EQ(retenciones::gAlicuotaIIBB(), platform::Currency::parseInvariant("2.5"));

    // A supplier not in the padron: 0 for the rest of the order, no more questions.
    retenciones::NuevoProveedor(*f);
    fuentes->padron.clear();
    dialogos->clear();
    dialogos->answer(platform::mb::Yes);
    totales();
    totales();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("0,00"));
    EXPECT_EQ(dialogos->calls().size(), 1u);

    // With the check switched off an out-of-date file is searched without a message.
    config(QStringLiteral("AgenteRecaudacionIIBBNoValidaFechaPadron"), QStringLiteral("SI"));
    retenciones::NuevoProveedor(*f);
    f->setTextoCampo(QStringLiteral("Fecha"), QStringLiteral("16/03/2024"));
    dialogos->clear();
    dialogos->answer(platform::mb::Yes);
    totales();
    EXPECT_EQ(dialogos->calls().size(), 1u);
}

// The padron's dates are read day first, as every stored date: a validity written month first is no
// date (the clerk is told), never another date that happens to cover the payment.
TEST_F(Retenciones, PadronDatesWrittenMonthFirstAreNoDates) {
    config(QStringLiteral("UsaIIBBRetPercOnLine"), QStringLiteral("SI"));
    codigos({}, QStringLiteral("91"), QStringLiteral("92"));
    documento(QStringLiteral("10000"), QStringLiteral("10000"));
    fuentes->padron[QStringLiteral("30-71234567-8")] = C("2.5");
    fuentes->vigenciaDesde = QStringLiteral("03012024");
    fuentes->vigenciaHasta = QStringLiteral("03152024");
    f->setTextoCampo(QStringLiteral("Fecha"), QStringLiteral("15/03/2024"));
    dialogos->answer(platform::mb::Yes);
    totales();
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_TRUE(dialogos->calls()[1].text.contains(QStringLiteral("no tiene las fechas de vigencia")))
        << dialogos->calls()[1].text.toStdString();
    EXPECT_EQ(caja(TotalPago::RetIB), QString());
    EXPECT_TRUE(fuentes->cuitsBuscados.isEmpty());
}

TEST_F(Retenciones, APassDuringTheWaitReturnsAtOnce) {
    config(QStringLiteral("UsaIIBBRetPercOnLine"), QStringLiteral("SI"));
    fuentes->respuesta = QStringLiteral("3");
    codigos({}, QStringLiteral("91"));
    documento(QStringLiteral("1000"), QStringLiteral("1000"));
    fuentes->durante = [&] { totales(); };
    totales();
    EXPECT_EQ(fuentes->pedidos, 1);
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("30,00"));
}

TEST_F(Retenciones, TheRealSourcesGiveTheFileAndPadronRates) {
    // The demo's rate file of GA01 lists the supplier at 20 per thousand; its padron at 1,75 %.
    retenciones::instalaFuentesAlicuota(nullptr);
    ejecuta(QStringLiteral("UPDATE V_TA_RETENCIONES SET Porcentaje = 0 WHERE IDRETENCION = 'GA01'"));
    config(QStringLiteral("UsaIIBBRetPercOnLine"), QStringLiteral("SI"));
    config(QStringLiteral("URLRentas"), QStringLiteral("ftp://127.0.0.1/"));
    f->setTextoCampo(QStringLiteral("Fecha"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    codigos(QStringLiteral("GA01"), QStringLiteral("13"));
    documento(QStringLiteral("100000"), QStringLiteral("100000"));
    // The request is refused (no https address), then the padron is offered.
    dialogos->answer(platform::mb::Ok);
    dialogos->answer(platform::mb::Yes);
    totales();
    EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("Desea Buscar por Padron?"));
    EXPECT_EQ(caja(TotalPago::RetGan), QStringLiteral("656,60"));
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("1.750,00"));
    EXPECT_TRUE(f->Etiqueta(QStringLiteral("lblMensaje")).startsWith(QLatin1String("Archivo leido")));
}

// Amounts typed by hand: no request, question or message about a rate. IIBB takes the padron
// when it serves the payment, else the code's own rate; the others their file, else the code's
// own; the figures are still worked out for the save. Nothing chosen so is kept for the order:
// unticked, the switch lets the next pass ask as usual.
TEST_F(Retenciones, TheManualSwitchAsksNothingAboutRates) {
    struct ArchivoFaltante : FuentesFalsas {
        Currency AlicuotaArchivo(const QString&, const QString&,
                                 const std::function<void(const QString&)>&) override {
            ++archivos;
            platform::MsgBox(
                QStringLiteral("No se encuentra el archivo /tasas/ganancias.txt se abortara el proceso"));
            return {};
        }
    };
    auto faltante = std::make_shared<ArchivoFaltante>();
    retenciones::instalaFuentesAlicuota(faltante);
    config(QStringLiteral("UsaIIBBRetPercOnLine"), QStringLiteral("SI"));
    config(QStringLiteral("RUTA_PADRON_IIBB_PCIA_BSAS"), QStringLiteral("/padron/"));
    faltante->padron[QStringLiteral("30-71234567-8")] = C("2.5");
    codigos(QStringLiteral("90"), QStringLiteral("91"), QStringLiteral("92"));
    documento(QStringLiteral("100000"), QStringLiteral("100000"));
    f->setMarcado(QStringLiteral("ChkManual"), true);
    for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA})
        f->Total(t).setText(QStringLiteral("1,00"));
    using retenciones::Impuesto;
    auto alicuota = [&](Impuesto i) { return retenciones::UltimoCalculo(*f)[i].alicuota; };
    totales();
    totales();
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->texts().front().toStdString();
    EXPECT_EQ(faltante->pedidos, 0);
    EXPECT_EQ(faltante->busquedas, 2) << "the padron is read once for the order";
    EXPECT_EQ(alicuota(Impuesto::IIBB), C("2.5"));
    EXPECT_EQ(alicuota(Impuesto::Ganancias), C("2"));
    EXPECT_EQ(retenciones::UltimoCalculo(*f)[Impuesto::IIBB].propia, C("100000"));
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("1,00"));
    EXPECT_FALSE(retenciones::gAlicuotaIIBB().has_value());
    EXPECT_FALSE(f->estado().mAlicuotaGan.has_value());
    // A padron that does not serve the payment's date: the code's own rate, still without a word.
    f->setTextoCampo(QStringLiteral("Fecha"), QStringLiteral("16/03/2024"));
    totales();
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->texts().front().toStdString();
    EXPECT_EQ(alicuota(Impuesto::IIBB), C("3"));

    // Unticked: the file's message, the request and the padron question, as for any order.
    f->setMarcado(QStringLiteral("ChkManual"), false);
    f->setTextoCampo(QStringLiteral("Fecha"), QStringLiteral("15/03/2024"));
    dialogos->answer(platform::mb::Ok); // Ganancias' file
    dialogos->answer(platform::mb::No); // "Desea Buscar por Padron?"
    totales();
    EXPECT_EQ(faltante->pedidos, 1);
    const QString falta = QStringLiteral("No se encuentra el archivo /tasas/ganancias.txt se abortara el proceso");
    EXPECT_EQ(dialogos->texts(), (std::vector<QString>{falta, QStringLiteral("Desea Buscar por Padron?"), falta}));
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("3.000,00"));
    retenciones::instalaFuentesAlicuota(fuentes);
}

TEST(Alicuotas, RateTextsReadBack) {
    platform::RegionalSettings::resetToDefault();
    for (const char* t : {"3.00", "3", "3,00"})
        EXPECT_EQ(retenciones::LeeAlicuota(QString::fromLatin1(t)), C("3")) << t;
    EXPECT_EQ(retenciones::LeeAlicuota(QStringLiteral("1.500")), C("1.5"));
    EXPECT_EQ(retenciones::LeeAlicuota(QStringLiteral("10,5")), C("10.5"));
    // What is no number reads nothing, never 0.
    for (const QString& t : {QString(), QStringLiteral("  "), QString::fromLatin1("5,0\0", 4), QStringLiteral("x")})
        EXPECT_EQ(retenciones::LeeAlicuota(t), std::nullopt) << t.toStdString();
    EXPECT_EQ(retenciones::TextoAlicuota(C("10.5")), QStringLiteral("10,5"));
    EXPECT_EQ(retenciones::TextoAlicuota(C("2")), QStringLiteral("2"));
}

} // namespace

namespace {

using namespace pagostest;

// Credits and cards on the two roads of an order's base: vouchers with a base (12.100,00 of net
// 10.000,00) and vouchers without one (12.100,00 paid, the means paying what the credit leaves).
class CreditosYMedios : public BaseRetencionesPago {
protected:
    void SetUp() override {
        BaseRetencionesPago::SetUp();
        codigo(QStringLiteral("  91"), "0", "3", "0");
        codigo(QStringLiteral("  92"), "0", "10.5", "0");
    }
    void nuevaOrden() {
        f->InicializaGrids();
        f->estado().mRetenciones.reset();
        codigos({}, QStringLiteral("91"), QStringLiteral("92"));
    }
    // A credit note of the supplier with its entry line; NULL where a figure is not given.
    void nota(const QString& numero, const char* importe, const char* gravado, const char* exento,
              const char* noGravado, const char* total, const char* tasa, const char* recargo = "NULL") {
        ejecuta(QStringLiteral("INSERT INTO MV_ASIENTOS (Cuenta, TC, Sucursal, Numero, Letra, Importe, "
                               "liva_impnetograv, Liva_Exento, LIVA_ImpNetoNGrav, LIVA_TOTAL, liva_aliciva, "
                               "liva_alicivarec) VALUES ('2.1.01.101', 'NCC', '0077', %1, 'C', %2, %3, %4, "
                               "%5, %6, %7, %8)")
                    .arg(lit(numero), QLatin1String(importe), QLatin1String(gravado), QLatin1String(exento),
                         QLatin1String(noGravado), QLatin1String(total), QLatin1String(tasa),
                         QLatin1String(recargo)));
    }
    Currency base() { return retenciones::UltimoCalculo(*f).base; }
};

// A credit comes off at its value without VAT: what its VAT book tells is taxed, exempt or
// non-taxed, whatever the exempt key; a line without those figures takes its rate out, and one
// without a rate either comes off whole.
TEST_F(CreditosYMedios, ACreditComesOffAtItsValueWithoutVatOnBothRoads) {
    const struct {
        const char* caso;
        const char* importe;
        const char *gravado, *exento, *noGravado, *total, *tasa, *recargo;
        const char* valor;
    } casos[] = {
        {"taxed only", "1210", "1000", "0", "0", "1210", "21", "NULL", "1000"},
        {"taxed and a surcharge", "1240", "1000", "0", "0", "1240", "21", "3", "1000"},
        {"two items at two rates", "2315", "2000", "NULL", "0", "2315", "21", "NULL", "2000"},
        {"non-taxed only", "1000", "0", "0", "1000", "1000", "NULL", "NULL", "1000"},
        {"exempt only", "1000", "0", "1000", "NULL", "1000", "NULL", "NULL", "1000"},
        {"taxed, exempt and non-taxed", "1410", "1000", "100", "100", "1410", "21", "NULL", "1200"},
        {"no figures: the rate", "1000", "0", "0", "0", "1000", "21", "NULL", "826.45"},
        {"no figures and no rate: whole", "1000", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "1000"},
    };
    int n = 0;
    for (const auto& c : casos) {
        const QString numero = QStringLiteral("%1").arg(++n, 8, 10, QLatin1Char('0'));
        nota(numero, c.importe, c.gravado, c.exento, c.noGravado, c.total, c.tasa, c.recargo);
        const Currency valor = C(c.valor);
        for (bool exentoSuma : {false, true}) {
            f->estado().mRetSobreImpInt = exentoSuma;
            nuevaOrden();
            documento(QStringLiteral("12100"), QStringLiteral("10000"));
            medio(QStringLiteral("NCC"), QString::fromLatin1(c.importe), QStringLiteral("C"),
                  QStringLiteral("0077") + numero);
            totales();
            EXPECT_EQ(base(), C("10000") - valor) << c.caso << " with a base, exempt key " << exentoSuma;

            nuevaOrden();
            documento(QStringLiteral("12100"), QString());
            medio(QStringLiteral("CAJA"), ModGlobal::FmtMoneda(C("12100") - C(c.importe), 2, false));
            medio(QStringLiteral("NCC"), QString::fromLatin1(c.importe), QStringLiteral("C"),
                  QStringLiteral("0077") + numero);
            totales();
            EXPECT_EQ(base(), C("12100") - valor) << c.caso << " without a base, exempt key " << exentoSuma;
        }
    }
}

// The figures of a C-letter credit note with only non-taxed figures, on both roads.
TEST_F(CreditosYMedios, ANonTaxedCreditNoteTakesItsWholeAmountOff) {
    nota(QStringLiteral("00000451"), "1000", "0", "NULL", "1000", "1000", "NULL");
    nota(QStringLiteral("00000452"), "500", "0", "NULL", "500", "500", "NULL");
    nuevaOrden();
    documento(QStringLiteral("6000"), QString());
    medio(QStringLiteral("CAJA"), QStringLiteral("5000"));
    medio(QStringLiteral("NCC"), QStringLiteral("1000"), QStringLiteral("C"), QStringLiteral("007700000451"));
    totales();
    EXPECT_EQ(base(), C("5000"));
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("150,00"));
    EXPECT_EQ(caja(TotalPago::RetIVA), QStringLiteral("525,00"));

    nuevaOrden();
    documento(QStringLiteral("12100"), QStringLiteral("10000"));
    medio(QStringLiteral("CAJA"), QStringLiteral("11600"));
    medio(QStringLiteral("NCC"), QStringLiteral("500"), QStringLiteral("C"), QStringLiteral("007700000452"));
    totales();
    EXPECT_EQ(base(), C("9500"));
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("285,00"));
    EXPECT_EQ(caja(TotalPago::RetIVA), QStringLiteral("997,50"));
}

// A card, or an account whose kind is none of cash, cheque or bank, is a means as the totals count
// it: it takes nothing off the base, and it makes an advance as cash does.
TEST_F(CreditosYMedios, ACardLineIsAMeansOnBothRoads) {
    ejecuta(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, MedioDePago) VALUES "
                           "('1.1.09.010', 'OTRO', 'Sin medio', '')"));
    const struct {
        const char* caso;
        const char* medio;
        const char* cupon; // column 5: a card's coupon number
    } otros[] = {{"card", "VISA", "00012345"}, {"account of no kind", "OTRO", ""}, {"cash", "CAJA", ""}};
    for (const auto& o : otros) {
        const QString codigoMedio = QString::fromLatin1(o.medio);
        for (const char* efectivo : {"0", "5000"}) {
            nuevaOrden();
            documento(QStringLiteral("10000"), QString());
            if (C(efectivo) > Currency()) medio(QStringLiteral("CAJA"), QString::fromLatin1(efectivo));
            medio(codigoMedio, ModGlobal::FmtMoneda(C("10000") - C(efectivo), 2, false), QString(), QString::fromLatin1(o.cupon));
            totales();
            EXPECT_EQ(base(), C("10000")) << o.caso << " without a base, cash " << efectivo;
            EXPECT_EQ(caja(TotalPago::RetIVA), QStringLiteral("1.050,00")) << o.caso << " cash " << efectivo;
        }
        // With a base: the card paying above the debits makes the base, as the means do.
        nuevaOrden();
        documento(QStringLiteral("1000"), QStringLiteral("800"));
        medio(QStringLiteral("CAJA"), QStringLiteral("500"));
        medio(codigoMedio, QStringLiteral("1000"), QString(), QString::fromLatin1(o.cupon));
        totales();
        EXPECT_EQ(base(), C("1500")) << o.caso << " with a base";
        EXPECT_EQ(caja(TotalPago::Creditos), QStringLiteral("0,00")) << o.caso;
    }
}

// Under the manual switch the breakdown follows the base the save stores, and a new supplier
// starts without the last one's breakdown and rate file.
TEST_F(CreditosYMedios, TheManualBreakdownFollowsTheStoredBase) {
    codigo(QStringLiteral("  90"), "0", "2", "0");
    nota(QStringLiteral("00000461"), "1210", "1000", "0", "0", "1210", "21");
    nuevaOrden();
    codigos(QStringLiteral("90"), QStringLiteral("91"));
    documento(QStringLiteral("12100"), QStringLiteral("10000"));
    totales();
    auto actual = [&] { return f->Etiqueta(QStringLiteral("lblTotRet"), 1).trimmed(); };
    EXPECT_EQ(actual(), QStringLiteral("10.000,00"));
    f->setMarcado(QStringLiteral("ChkManual"), true);
    f->Total(TotalPago::RetIB).setText(QStringLiteral("100,00"));
    medio(QStringLiteral("NCC"), QStringLiteral("1210"), QStringLiteral("C"), QStringLiteral("007700000461"));
    totales();
    EXPECT_EQ(retenciones::UltimoCalculo(*f)[retenciones::Impuesto::Ganancias].propia, C("9000"));
    EXPECT_EQ(actual(), QStringLiteral("9.000,00"));
    EXPECT_EQ(f->Etiqueta(QStringLiteral("lblTotRet"), 5).trimmed(), QStringLiteral("180,00"));
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("100,00"));

    f->setEtiqueta(QStringLiteral("lblMensaje"), QStringLiteral("Archivo leido: /tasas/ganancias.txt "));
    f->setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.102"));
    retenciones::NuevoProveedor(*f);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f->Etiqueta(QStringLiteral("lblTotRet"), i), QString()) << i;
    EXPECT_EQ(f->Etiqueta(QStringLiteral("lblMensaje")), QString());
}

} // namespace
