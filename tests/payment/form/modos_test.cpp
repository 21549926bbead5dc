// The rules of the payment form that need no window: modes, voucher type, the supplier preset
// of the command line and the layout arithmetic.
#include "payment/form/modos_pago.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The rows show that matching ignores case and finds the word anywhere in the parameter. The third
// row carries two mode words and expects the liquidation although OPGConMedios stands first in the
// text, so the order of the rules decides, not the position.
TEST(ModosPago, TheParameterChoosesTheModeFirstMatchFirst) {
    const struct {
        const char* parametro;
        const char* tc;
        bool orden, sinMedios, liquidacion, combo;
        const char* titulo;
        const char* lblTitulo4;
    } casos[] = {
        {"", "PG", false, false, false, false, "Pago a Proveedores", ""},
        {"opgliquidacion", "PG", false, false, false, true, "Liquidacion de Ordenes de Pago", ""},
        {"OPGConMedios OPGLiquidacion", "PG", false, false, true, true, "Liquidacion de Ordenes de Pago", ""},
        {"x OPGConMedios", "OPG", true, false, false, false, "Carga de Ordenes de Pago", "O.de Pago:"},
        {"OPGSINMEDIOS", "OPG", true, true, false, false, "Carga de Ordenes de Pago", "O.de Pago:"},
    };
    for (const auto& c : casos) {
        const ModoPago m = ModoDesdeParametro(QString::fromLatin1(c.parametro));
        SCOPED_TRACE(c.parametro);
        EXPECT_EQ(m.mTC, QLatin1String(c.tc));
        EXPECT_EQ(m.mOrdenDePago, c.orden);
        EXPECT_EQ(m.mSinMedios, c.sinMedios);
        // Liquidation is expected when either column is set: the second row sets only `combo`, the
        // third sets both.
        EXPECT_EQ(m.mLiquidacion, c.liquidacion || c.combo);
        EXPECT_EQ(m.cmbOrdenVisible, c.combo);
        EXPECT_EQ(m.caption, QLatin1String(c.titulo));
        EXPECT_EQ(m.lblTitulo4, QLatin1String(c.lblTitulo4));
        EXPECT_FALSE(m.proforma);
    }
    // The proforma mark is read beside the mode word, and in lower case too, while no row of the
    // table carries it and all expect false.
    EXPECT_TRUE(ModoDesdeParametro(QStringLiteral("OPGConMedios @pgfp")).proforma);
}

TEST(ModosPago, TheClientPresetRunsToTheSemicolonOrToTheEnd) {
    EXPECT_EQ(CuentaInicialDeLinea(QStringLiteral("@Server=x; @CLIENTE=2.1.01.101; @Otro=1")),
              QStringLiteral("2.1.01.101"));
    // Without ";" the whole account is taken, not eight characters.
    EXPECT_EQ(CuentaInicialDeLinea(QStringLiteral("algo @cliente=2.1.01.101")), QStringLiteral("2.1.01.101"));
    // Bars around the account are dropped, so the quoted and the bare form give the same code.
    EXPECT_EQ(CuentaInicialDeLinea(QStringLiteral("@CLIENTE=|2.1.01.101|;")), QStringLiteral("2.1.01.101"));
    EXPECT_EQ(CuentaInicialDeLinea(QStringLiteral("@Server=x;")), QString());
    // A key with no "=" counts as no preset. QString equality treats null and empty alike, so
    // either result passes here.
    EXPECT_EQ(CuentaInicialDeLinea(QStringLiteral("@CLIENTE;")), QString());
}

// The first argument rules: when it is false, even @PGFP in the parameter does not bring the box
// back.
TEST(ModosPago, TheProformaBoxIsOfferedToWhoMaySeeProformas) {
    EXPECT_TRUE(ProformaVisible(true, false, QString()));
    EXPECT_TRUE(ProformaVisible(true, true, QStringLiteral("opgconmedios")));
    EXPECT_FALSE(ProformaVisible(true, true, QStringLiteral("OPGSinMedios")));
    EXPECT_FALSE(ProformaVisible(false, false, QStringLiteral("@PGFP")));
}

// Base measures for the layout tests, each of which changes its own copy. Fields not set here keep
// whatever MedidasFormulario gives them.
MedidasFormulario medidas() {
    MedidasFormulario m;
    m.formWidth = 10000;
    m.formHeight = 9000;
    m.statusHeight = 300;
    m.encHeight = 1200;
    m.toolbarHeight = 1000;
    m.mensajeHeight = 250;
    m.tabTop = 2300;
    m.saldosHeight = 900;
    m.label4Height = 255;
    m.label1Height = 255;
    m.label3Height = 255;
    m.totalesHeight = 2900;
    m.totalesWidth = 4300;
    m.detalle0Width = 2600;
    m.tabWidth = 7000;
    m.tabHeight = 4000;
    return m;
}

TEST(DisposicionPago, HalvesTheDocumentsTabAndStacksTheWithholdingLabels) {
    const Disposicion d = CalculaDisposicion(medidas());
    EXPECT_EQ(d.tabWidth, 10000);
    // The tab gets 5250, what is left of 9000 after the status bar, header, toolbar, message and a
    // further 1000. The message and check box positions below build on this height.
    EXPECT_EQ(d.tabHeight, 9000 - 300 - 1200 - 1000 - 250 - 1000);
    // Half of 10000 less 300; the right half then starts at 4700 + 300 = 5000.
    EXPECT_EQ(d.lvwPendientesWidth, 4700);
    EXPECT_EQ(d.grid1Width, 4700);
    EXPECT_EQ(d.grid1Left, 5000);
    EXPECT_EQ(d.label1Left, 5000);
    EXPECT_EQ(d.lvwCreditosWidth, 5000);
    EXPECT_EQ(d.totalesLeft, 5000);
    EXPECT_EQ(d.label3Top, d.grid2Height + 255);
    // Starts at 1 because each line is compared with the one above it. The totals column sits at
    // 9400 + 2600 + 20 = 12020.
    for (size_t i = 1; i < 8; ++i) {
        EXPECT_EQ(d.detalleTop[i] - d.detalleTop[i - 1], 240);
        EXPECT_EQ(d.detalleLeft[i], d.detalleLeft[0]);
        EXPECT_EQ(d.totRetTop[i], d.detalleTop[i]);
        EXPECT_EQ(d.totRetLeft[i], d.detalleLeft[0] + 2600 + 20);
    }
    EXPECT_EQ(d.detalleLeft[0], 5000 + 4300 + 100);
    EXPECT_EQ(d.mensajeTop, d.tabHeight + 2300 + 20);
    // The manual-withholdings box stays on the means tab.
    EXPECT_EQ(d.chkManualTop, d.tabHeight - 735);
    EXPECT_EQ(d.omitidas, 0);
}

// A window lower than the rules allow gives the tab control the room they leave under it, up to
// what shows three lines of each grid with the totals under the means.
TEST(DisposicionPago, AShortWindowKeepsThreeLinesOfEachGrid) {
    MedidasFormulario m = medidas();
    m.grid1Minimo = 1500;
    m.grid2Minimo = 1400;
    // Second grid, totals and 1200 more: 5500, above what the first grid's 1500 asks for.
    const double minimo = 1400 + 2900 + 1200;
    for (const double alto : {3000.0, 9000.0 - 1000 - minimo + 1, 9000.0}) {
        SCOPED_TRACE(alto);
        m.formHeight = alto;
        const Disposicion d = CalculaDisposicion(m);
        EXPECT_EQ(d.tabMinimo, minimo);
        // Gives -750, -1249 and 5250 for the three heights, each under 5500, so the minimum
        // decides the tab height every time.
        const double regla = alto - 300 - 1200 - 1000 - 250 - 1000;
        EXPECT_EQ(d.tabHeight, std::max(regla, minimo));
        EXPECT_GE(d.grid2Height, 1400);
        EXPECT_GE(d.grid1Height, 1500);
        EXPECT_EQ(d.lvwCreditosTop + d.lvwCreditosHeight, d.tabHeight - 1200 + 2 * 255);
        // The minimum is applied before the inner sizes are derived, so even the negative rule
        // leaves no measure to skip.
        EXPECT_EQ(d.omitidas, 0);
    }
    // The documents grid under its caption may ask more than the means.
    m.grid1Minimo = 6000;
    m.formHeight = 3000;
    // 6855 now exceeds the 5500 of the means, so the larger of both needs is taken.
    EXPECT_EQ(CalculaDisposicion(m).tabMinimo, 6000 + 255 + 600);
}

TEST(DisposicionPago, ANegativeWidthKeepsThePreviousOneAndTheRestStillApplies) {
    MedidasFormulario m = medidas();
    m.formWidth = 400;
    // The width the list already has, handed in so there is a value to fall back on.
    m.lvwPendientesWidth = 4700;
    const Disposicion d = CalculaDisposicion(m);
    EXPECT_EQ(d.tabWidth, 400);
    // Half of 400 less 300 is -100, so the old 4700 stays. The grid's left edge follows the kept
    // width, 4700 + 300, while the credits list still takes the new half, 200.
    EXPECT_EQ(d.lvwPendientesWidth, 4700);
    EXPECT_EQ(d.grid1Left, 5000);
    EXPECT_EQ(d.lvwCreditosWidth, 200);
    EXPECT_GE(d.omitidas, 1);
}

} // namespace
