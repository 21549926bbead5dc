// Amounts typed the way the window shows them: "." for thousands and "," for decimals, with the
// keypad's point still a decimal point where it cannot be a thousands separator.
#include "camino_fixture.h"

namespace caminotest {
namespace {

TEST_F(CaminoPago, AmountsAreReadInTheRegionalFormTheWindowShows) {
    abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    GrillaPago& docs = frm->MSFlexGrid1();

    // The part paid of a 21 % invoice gives its base: what was typed is what the base comes from.
    const struct {
        const char* tecleado;
        const char* base;
    } pagados[] = {
        {"60.500,00", "50000"}, {"60500,00", "50000"}, {"60500", "50000"}, {"60.500", "50000"},
        {"121,00", "100"},      {"121.0", "100"},      {"12.10", "10"},    {"1.210", "1000"},
    };
    for (const auto& c : pagados) {
        ASSERT_TRUE(escribe(1, 1, 5, QString::fromLatin1(c.tecleado))) << c.tecleado;
        EXPECT_EQ(gFunciones().TextoAImporte(docs.TextMatrix(1, 6)), importe(c.base)) << c.tecleado;
    }

    // The cash typed is what the means cell holds; the paid total adds the withholdings to it.
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    const auto pagado = [&] {
        Currency medios = gFunciones().TextoAImporte(total(TotalPago::Cobrado));
        for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
            medios -= gFunciones().TextoAImporte(total(t));
        return medios;
    };
    const struct {
        const char* tecleado;
        const char* efectivo;
    } efectivo[] = {
        {"60.000,00", "60000"}, {"60000", "60000"}, {"60.000", "60000"}, {"1,5", "1.5"}, {"1.50", "1.5"}};
    for (const auto& c : efectivo) {
        ASSERT_TRUE(escribe(2, 1, 7, QString::fromLatin1(c.tecleado))) << c.tecleado;
        EXPECT_EQ(gFunciones().TextoAImporte(frm->MSFlexGrid2().TextMatrix(1, 7)), importe(c.efectivo))
            << c.tecleado;
        EXPECT_EQ(pagado(), importe(c.efectivo)) << c.tecleado;
    }

    // Text that is no amount is refused and the clerk told so; the cell keeps its amount.
    dialogos->clear();
    EXPECT_FALSE(escribe(2, 1, 7, QStringLiteral("1.00,5")));
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("Campo Importe: Se requiere un valor numerico"));
    EXPECT_EQ(pagado(), importe("1.5"));
    frm->txtEdit2Box()->hide();
}

} // namespace
} // namespace caminotest
