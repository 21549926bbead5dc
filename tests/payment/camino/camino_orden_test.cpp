// Road 1: a plain payment order of the demo supplier withheld under all four taxes, as the clerk
// makes it in the window.
#include "camino_fixture.h"

namespace caminotest {
namespace {

// The order of road 1: two invoices of this month (one paid in part) and three means.
struct Orden {
    // Invoice 0001-00001301 A: 242.000,00 of which 200.000,00 net at 21 %; paid whole.
    Currency total1 = importe("242000"), neto1 = importe("200000");
    // Invoice 0001-00001302 A: 121.000,00 (100.000,00 net at 21 %); 60.500,00 paid.
    Currency pagado2 = importe("60500");
    Currency base() const { return neto1 + pagado2 * Currency::fromInt(100) / Currency::fromInt(121); }
    Currency debitos() const { return total1 + pagado2; }
};

// The withholdings as a person computes them from the demo's codes and the month's earlier
// payment (base 80.000,00; Ganancias 256,60 and IIBB 2.400,00 withheld).
struct Retencion {
    const char* impuesto;
    TotalPago caja;
    const char* cuenta;
    const char* cuenta_arithmetic; // the computation, as written on paper
    Currency monto;
    const char* enPantalla;
};

std::vector<Retencion> retencionesEsperadas(const Orden& o) {
    const Currency cien = Currency::fromInt(100);
    const Currency anterior = importe("80000");
    return {
        // Code 11: over the month's base less 67.170,00 at 2 %, less what was withheld; 240,00 minimum.
        {"Ganancias", TotalPago::RetGan, "2.1.03.001", "(80.000 + 250.000 - 67.170) x 2 % - 256,60",
         (anterior + o.base() - importe("67170")) * Currency::fromInt(2) / cien - importe("256.60"),
         "5.000,00"},
        // Code 13 at the agency's on-line rate of 2,50 %, over the month's base, less 2.400,00.
        {"IIBB", TotalPago::RetIB, "2.1.03.002", "(80.000 + 250.000) x 2,5 % - 2.400",
         (anterior + o.base()) * importe("2.5") / cien - importe("2400"), "5.850,00"},
        // Code 14: 10,5 % of this payment's base.
        {"IVA", TotalPago::RetIVA, "2.1.03.003", "250.000 x 10,5 %", o.base() * importe("10.5") / cien,
         "26.250,00"},
        // Code 15: 2 % of this payment's base.
        {"SUSS", TotalPago::RetSUSS, "2.1.03.003", "250.000 x 2 %", o.base() * Currency::fromInt(2) / cien,
         "5.000,00"},
    };
}

TEST_F(CaminoPago, PlainOrderComputesTheFourWithholdingsAPersonComputes) {
    const Orden orden;
    ASSERT_EQ(orden.base(), importe("250000"));
    const auto esperadas = retencionesEsperadas(orden);
    Currency retenido;
    for (const Retencion& r : esperadas) {
        EXPECT_EQ(enPantalla(r.monto), QString::fromLatin1(r.enPantalla))
            << r.impuesto << ": " << r.cuenta_arithmetic;
        retenido += r.monto;
    }
    // Means: cash, an own cheque of the Banco Nacion book and the portfolio's Santander cheque.
    const Currency efectivo = importe("100000"), cartera = importe("42500");
    const Currency propio = orden.debitos() - retenido - efectivo - cartera;
    ASSERT_EQ(propio, importe("117900"));

    FrmMvPagos& f = abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    // The supplier's active alerts are shown once it is accepted.
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_TRUE(dialogos->calls().front().text.startsWith(QStringLiteral("El cliente tiene alertas")));
    dialogos->clear();
    EXPECT_EQ(f.Etiqueta(QStringLiteral("LblCuit")).trimmed(), QStringLiteral("30-71234567-8"));

    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001302")));
    GrillaPago& docs = f.MSFlexGrid1();
    ASSERT_EQ(docs.TextMatrix(1, 2), QStringLiteral("00001301"));
    ASSERT_EQ(docs.TextMatrix(2, 2), QStringLiteral("00001302"));
    ASSERT_TRUE(escribe(1, 2, 5, QStringLiteral("60500")));
    // The base inside the part paid: 60.500,00 without its 21 % VAT.
    EXPECT_EQ(gFunciones().TextoAImporte(docs.TextMatrix(2, 6)), importe("50000"));

    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 1, 7, efectivo.toString(2, false)));
    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("BNA")));
    EXPECT_EQ(f.MSFlexGrid2().TextMatrix(2, 2).trimmed(), QStringLiteral("1"));
    ASSERT_TRUE(escribe(2, 2, 4, QStringLiteral("A")));
    ASSERT_TRUE(escribe(2, 2, 5, QStringLiteral("13")));
    ASSERT_TRUE(escribe(2, 2, 6, platform::Date().addDays(10).toString(QStringLiteral("dd/MM/yyyy"))));
    ASSERT_TRUE(escribe(2, 2, 7, propio.toString(2, false)));
    ASSERT_TRUE(escribe(2, 3, 0, QStringLiteral("VALT")));
    ASSERT_TRUE(escribe(2, 3, 2, QStringLiteral("3")));
    ASSERT_TRUE(escribe(2, 3, 4, QStringLiteral("C")));
    ASSERT_TRUE(escribe(2, 3, 5, QStringLiteral("778899")));
    // The portfolio gives the cheque's amount.
    EXPECT_EQ(gFunciones().TextoAImporte(f.MSFlexGrid2().TextMatrix(3, 7)), cartera);

    for (const Retencion& r : esperadas)
        EXPECT_EQ(total(r.caja), QString::fromLatin1(r.enPantalla)) << r.impuesto;
    // The rate came from the agency: one request.
    EXPECT_EQ(rentas.requests.size(), 1u);
    // Ganancias' detail.
    const QStringList detalle = {enPantalla(importe("80000")),  enPantalla(orden.base()),
                                 enPantalla(importe("67170")),  enPantalla(importe("262830")),
                                 QStringLiteral("2%"),          enPantalla(importe("5256.60")),
                                 enPantalla(importe("256.60")), enPantalla(esperadas[0].monto)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f.lblTotRet(i)->text().trimmed(), detalle[i]) << i;
    EXPECT_EQ(total(TotalPago::Debitos), enPantalla(orden.debitos()));
    EXPECT_EQ(total(TotalPago::Cobrado), enPantalla(orden.debitos()));
    EXPECT_EQ(f.Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->texts().size();

    const QByteArray captura = qgetenv("PAGOS_CAPTURA");
    if (!captura.isEmpty()) {
        f.setTab(1);
        QApplication::processEvents();
        f.grab().save(QString::fromLocal8Bit(captura));
    }
}

} // namespace
} // namespace caminotest
