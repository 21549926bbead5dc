// The list of means-of-payment accounts and the set-up of the means grid.
#include "base_demo_pagos.h"

#include "payment/accounts/medios_de_pago.h"
#include "payment/modelo/controles_pago.h"

namespace {

using pagostest::BaseDemoPagos;

// Adds nothing to the demo's accounts; each test changes the table for itself.
class MediosDePago : public BaseDemoPagos {};

TEST_F(MediosDePago, ListsTheOptionalCodesInOrderLeavingOutBlankOnes) {
    // The optional code is two blanks, not NULL, and must still count as missing although the kind
    // EF is a valid one.
    gDB().gCnn.Execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, "
                                      "MedioDePago) VALUES ('1.1.09.001', '  ', "
                                      "'Sin codigo opcional', 'EF')"));
    // Nor a card on an asset account or a kind of means the box never takes, as the F5 list.
    gDB().gCnn.Execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, MedioDePago) "
                                      "VALUES ('1.1.09.002', 'TJX1', 'Tarjeta', 'TJ'), "
                                      "('1.1.09.003', 'OTRO', 'Otro medio', 'ZQ')"));
    // Filled beforehand to show that the function replaces both texts and does not append to them.
    QString ayuda = QStringLiteral("x"), codigos = QStringLiteral("y");
    const QString lista = ast::ListaMediosDePago(ayuda, codigos);
    // Compared whole, so TJX1 and OTRO would show up here if their kinds were let through.
    EXPECT_EQ(lista,
              QStringLiteral(" , BNA , CAJA , GAL , RGAN , RIB , RIVA , ROTR , SANT , USD , VALT , VISA"));
    EXPECT_TRUE(
        ayuda.startsWith(QStringLiteral("BNA: Banco Nacion cuenta corriente\r\nCAJA: Caja en pesos\r\n")));
    // One line per account, each ended by a line break: eleven breaks for the eleven codes above.
    EXPECT_EQ(ayuda.count(QStringLiteral("\r\n")), 11);
    EXPECT_TRUE(codigos.startsWith(QStringLiteral(" , 1.1.02.001 , 1.1.01.001 , ")));
    EXPECT_FALSE(codigos.contains(QStringLiteral("1.1.09.001")));
}

TEST_F(MediosDePago, NoMeansAccountsGiveThreeEmptyTexts) {
    // An empty kind must leave an account out just as NULL does.
    gDB().gCnn.Execute(QStringLiteral("UPDATE MA_CUENTAS SET MedioDePago = ''"));
    QString ayuda = QStringLiteral("x"), codigos = QStringLiteral("y");
    // With no entry there is no leading separator either; the list is truly empty, not " , ".
    EXPECT_EQ(ast::ListaMediosDePago(ayuda, codigos), QString());
    EXPECT_EQ(ayuda, QString());
    EXPECT_EQ(codigos, QString());
}

// 100 twips per character, so 2300 below stands for a sample of 23 characters.
const auto kAncho = [](const QString& t) { return int(t.size()) * 100; };

TEST(GrillaMedios, SetsEighteenColumnsWithCaptionsAndMeasuredWidths) {
    GrillaMemoria g(QStringLiteral("MSFlexGrid2"), 12000);
    g.setRows(5);
    // Row 3 lies beyond the two rows that remain, so this text has to disappear with it.
    g.setTextMatrix(3, 1, QStringLiteral("resto"));
    ModMediosDePago::InicializaGridsMP(g, kAncho);
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Cols(), 18);
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("Descripción"));
    EXPECT_EQ(g.TextMatrix(0, 12), QStringLiteral("Autorizacion/Bco.Destino"));
    EXPECT_EQ(g.TextMatrix(0, 17), QStringLiteral("Cotizacion"));
    EXPECT_EQ(g.ColWidth(1), 2300);
    EXPECT_EQ(g.ColWidth(12), 2100);
    // These columns hold data the clerk does not see; they are hidden by a width of zero but keep
    // their titles.
    for (int c : {9, 10, 11, 13, 14, 15, 16, 17})
        EXPECT_EQ(g.ColWidth(c), 0) << c;
    for (int c = 0; c < 18; ++c)
        EXPECT_EQ(g.TextMatrix(1, c), QString());
}

TEST(GrillaMedios, EightThousandTwipsIsNarrowAndAnyWiderOrUnreadableIsWide) {
    // The third case has a width of 3000, which would be narrow if it could be read. It expects
    // the same figures as 8001, so a failed reading ends in the wide layout.
    const struct {
        int ancho;
        bool ilegible;
        int col2, col3, col5, col6, col8;
    } casos[] = {
        {8000, false, 400, 400, 500, 700, 300},
        {8001, false, 600, 1600, 800, 1000, 600},
        {3000, true, 600, 1600, 800, 1000, 600},
    };
    for (const auto& c : casos) {
        GrillaMemoria g(QStringLiteral("MSFlexGrid2"), c.ancho);
        g.setWidthUnreadable(c.ilegible);
        testsupport::ScopedDialogs dialogos;
        // An answer is prepared only for the unreadable width. The check on used answers below
        // then proves that the message really came up.
        if (c.ilegible) dialogos->answer(platform::mb::Ignore);
        ModMediosDePago::InicializaGridsMP(g, kAncho);
        EXPECT_EQ(g.ColWidth(2), c.col2) << c.ancho;
        EXPECT_EQ(g.ColWidth(3), c.col3) << c.ancho;
        EXPECT_EQ(g.ColWidth(5), c.col5) << c.ancho;
        EXPECT_EQ(g.ColWidth(6), c.col6) << c.ancho;
        EXPECT_EQ(g.ColWidth(8), c.col8) << c.ancho;
        EXPECT_TRUE(dialogos->allAnswersUsed());
        if (c.ilegible) {
            ASSERT_EQ(dialogos->calls().size(), 1u);
            // The counter is still 0, so the grid's width is read before the first counted step.
            // The text may stand in the title or in the body of the message.
            EXPECT_TRUE(
                dialogos->calls()[0].title.contains(QStringLiteral("InicializaGridsMP NroErr% = 0")) ||
                dialogos->calls()[0].text.contains(QStringLiteral("InicializaGridsMP NroErr% = 0")));
        }
    }
}

} // namespace
