// The means grid measured in the form's font, as the form hands it its text widths.
#include "payment/accounts/medios_de_pago.h"
#include "payment/modelo/controles_pago.h"

#include "widgets/vb.h"

#include <QFont>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

std::vector<int> anchos(int puntos) {
    QWidget forma;
    QFont fuente = forma.font();
    fuente.setPointSize(puntos);
    forma.setFont(fuente);
    GrillaMemoria g(QStringLiteral("MSFlexGrid2"), 9000);
    ModMediosDePago::InicializaGridsMP(
        g, [&](const QString& t) { return widgets::textWidthTwips(forma.font(), t, &forma); });
    std::vector<int> r;
    for (int c = 0; c < 18; ++c)
        r.push_back(g.ColWidth(c));
    return r;
}

TEST(GrillaMediosFuente, ALargerFontGivesProportionallyWiderColumns) {
    const std::vector<int> chica = anchos(8);
    const std::vector<int> grande = anchos(16);
    for (int c = 0; c < 18; ++c) {
        if (chica[size_t(c)] == 0) {
            EXPECT_EQ(grande[size_t(c)], 0) << c;
            continue;
        }
        const double razon = double(grande[size_t(c)]) / chica[size_t(c)];
        EXPECT_GT(razon, 1.6) << c;
        EXPECT_LT(razon, 2.4) << c;
    }
    // The description (23 X) is wider than the amount (14 X).
    EXPECT_GT(chica[1], chica[7]);
}

} // namespace
