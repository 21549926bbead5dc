// The means grid's columns: every title, the hidden columns and the error road of a step.
#include "payment/accounts/medios_de_pago.h"
#include "payment/modelo/controles_pago.h"
#include "scripted_dialogs.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// Measures 100 twips per character, so a column width divided by 100 is the length of the sample
// text it was measured with.
const auto kAncho = [](const QString& t) { return int(t.size()) * 100; };

TEST(GrillaMediosColumnas, EighteenTitlesHiddenColumnsAndSamples) {
    // Both widths are given in characters; 0 marks a hidden column. Only columns 2, 3, 5, 6 and 8
    // differ between a narrow and a wide grid.
    const struct {
        const char* titulo;
        int angosta, ancha; // X count of each sample
    } columnas[18] = {
        {"Cpte", 6, 6},
        {"Descripción", 23, 23},
        {"Cod.Bco.", 4, 6},
        {"Banco", 4, 16},
        {"Serie", 4, 4},
        {"Numero", 5, 8},
        {"Vencimiento", 7, 10},
        {"Importe", 14, 14},
        {"Clearing", 3, 6},
        {"SocioNro", 0, 0},
        {"CuponNro", 0, 0},
        {"Cuotas", 0, 0},
        {"Autorizacion/Bco.Destino", 21, 21},
        {"Observaciones", 0, 0},
        {"AuxCuentaOrigen", 0, 0},
        {"AuxMedioDePago", 0, 0},
        {"Moneda", 0, 0},
        {"Cotizacion", 0, 0},
    };
    // The two sides of the limit: 8000 is still narrow, 8001 is already wide.
    for (int ancho : {8000, 8001}) {
        GrillaMemoria g(QStringLiteral("MSFlexGrid2"), ancho);
        // Starts larger than the result and with old text in the last column, so the set-up has to
        // shrink the grid and not just fill it.
        g.setCols(20);
        g.setRows(7);
        for (int f = 0; f < 7; ++f)
            g.setTextMatrix(f, 19, QStringLiteral("viejo"));
        ModMediosDePago::InicializaGridsMP(g, kAncho);
        ASSERT_EQ(g.Rows(), 2);
        ASSERT_EQ(g.Cols(), 18);
        for (int c = 0; c < 18; ++c) {
            // Read as UTF-8 because of the accent in "Descripción".
            EXPECT_EQ(g.TextMatrix(0, c), QString::fromUtf8(columnas[c].titulo)) << c;
            EXPECT_EQ(g.ColWidth(c), 100 * (ancho > 8000 ? columnas[c].ancha : columnas[c].angosta)) << c;
            EXPECT_EQ(g.TextMatrix(1, c), QString()) << c;
        }
    }
}

// A grid whose column widths fail for one column, as a control that refuses the property.
class GrillaQueFalla : public GrillaMemoria {
public:
    using GrillaMemoria::GrillaMemoria;
    void setColWidth(int columna, int twips) override {
        // The test on the column comes first, so other columns do not use up the failure. With
        // fallas at 1, the first attempt on column 5 throws and a repeated one succeeds.
        if (columna == 5 && fallas-- > 0) throw platform::VbError(380, QStringLiteral("Valor no valido"));
        GrillaMemoria::setColWidth(columna, twips);
    }
    int fallas = 1;
};

TEST(GrillaMediosColumnas, AnIgnoredWidthStillGetsItsTitleAndRetryRepeatsIt) {
    for (int respuesta : {platform::mb::Ignore, platform::mb::Retry}) {
        testsupport::ScopedDialogs dialogos;
        dialogos->answer(respuesta);
        // A new grid for each answer, since the first round uses up its single failure.
        GrillaQueFalla g(QStringLiteral("MSFlexGrid2"), 9000);
        ModMediosDePago::InicializaGridsMP(g, kAncho);
        // Columns 0, 1 and 4 were titled before column 5: the counter reads 4.
        ASSERT_EQ(dialogos->calls().size(), 1u);
        const auto& llamada = dialogos->calls()[0];
        EXPECT_TRUE(llamada.title.contains(QStringLiteral("InicializaGridsMP NroErr% = 4")) ||
                    llamada.text.contains(QStringLiteral("InicializaGridsMP NroErr% = 4")));
        EXPECT_EQ(g.TextMatrix(0, 5), QStringLiteral("Numero"));
        EXPECT_EQ(g.TextMatrix(0, 17), QStringLiteral("Cotizacion"));
        // Compares two truths: the wide 800 must be there after Retry and must be missing after
        // Ignore, which skips the width but not the title.
        EXPECT_EQ(g.ColWidth(5) == 800, respuesta == platform::mb::Retry);
    }
}

TEST(GrillaMediosColumnas, AbortLeavesTheGridAsFarAsItGot) {
    testsupport::ScopedDialogs dialogos;
    dialogos->answer(platform::mb::Abort);
    GrillaQueFalla g(QStringLiteral("MSFlexGrid2"), 9000);
    ModMediosDePago::InicializaGridsMP(g, kAncho);
    EXPECT_EQ(g.TextMatrix(0, 4), QStringLiteral("Serie"));
    // The width is set before the title, so an abort at the width leaves column 5 without its
    // text, and no later column is titled.
    EXPECT_EQ(g.TextMatrix(0, 5), QString());
    EXPECT_EQ(g.TextMatrix(0, 7), QString());
}

} // namespace
