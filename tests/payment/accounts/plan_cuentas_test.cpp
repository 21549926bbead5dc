// The digit structure of the chart of accounts and the digits below a heading.
#include "base_demo_pagos.h"
#include "configuracion_prueba.h"

#include "payment/accounts/plan_cuentas.h"

namespace {

using pagostest::BaseDemoPagos;
using pagostest::fijaDigitos;

// Checks that the length of an account heading picks how many digits the next level takes. The six
// digit counts add up to running end positions, and a heading as long as one of these ends gets
// the count of the level after it. The counts must be set before the lookup, except where a test
// relies on the demo's own.
class PlanCuentas : public BaseDemoPagos {};

const QString kIncoherencia =
    QStringLiteral("Incoherencia en la configuracion del Total de Digitos del Plan de "
                   "Cuentas!, detectado al intentar asignar la cuenta Banco");

TEST_F(PlanCuentas, TheHeadingLengthChoosesTheLevelBelow) {
    fijaDigitos({"1", "1", "2", "2", "2", "4"});
    EXPECT_EQ(ast::DigitosNivelInferior(QStringLiteral("1111")), 2);
    // Each end is the sum of the counts so far: 1, 2, 4, 6, 8, 12. The heading 1111 has length 4,
    // the third end, so it got the fourth count, 2.
    EXPECT_EQ((std::array<int16_t, 6>{ast::FinNivel[1], ast::FinNivel[2], ast::FinNivel[3], ast::FinNivel[4],
                                      ast::FinNivel[5], ast::FinNivel[6]}),
              (std::array<int16_t, 6>{1, 2, 4, 6, 8, 12}));
    EXPECT_EQ(ast::DigitosNivel[6], 4);
    EXPECT_EQ(ast::DigitosNivelInferior(QStringLiteral("1")), 1);
    EXPECT_EQ(ast::DigitosNivelInferior(QStringLiteral("11110203")), 4);
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(PlanCuentas, AHeadingThatEndsNoLevelGivesTheMessageAndZero) {
    fijaDigitos({"1", "1", "2", "2", "2", "4"});
    // Twelve characters end the sixth level, which has none below it, and three fall between the
    // ends 2 and 4.
    for (const char* titulo : {"111102030405", "111", ""}) {
        dialogos->clear();
        EXPECT_EQ(ast::DigitosNivelInferior(QString::fromLatin1(titulo)), 0) << titulo;
        ASSERT_EQ(dialogos->calls().size(), 1u) << titulo;
        EXPECT_EQ(dialogos->calls()[0].text, kIncoherencia);
        EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Atencion"));
        EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Critical);
        EXPECT_EQ(dialogos->calls()[0].buttons(), platform::mb::OkOnly);
    }
}

TEST_F(PlanCuentas, AZeroCountLetsTheHigherLevelDecide) {
    // End positions 1, 2, 2, 4, 6, 10: a heading of 2 ends SubCapitulo first.
    fijaDigitos({"1", "1", "0", "2", "2", "4"});
    // Length 2 matches the second and third ends; the second wins and gives the third count, 0.
    // Unlike the 0 of a failed lookup, it brings no message.
    EXPECT_EQ(ast::DigitosNivelInferior(QStringLiteral("11")), 0);
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(PlanCuentas, CountsReadTheLeadingNumberAndNeverFail) {
    fijaDigitos({" 2abc", "x", "99999", "2.5", "-1", ""});
    ast::LeeDigitosPlanCuentas();
    ast::LeePosicionesPlanCuentas();
    EXPECT_EQ(ast::DigitosNivel[1], 2);
    EXPECT_EQ(ast::DigitosNivel[2], 0);
    // The oversized 99999 reads as 0 instead of wrapping or stopping at a limit.
    EXPECT_EQ(ast::DigitosNivel[3], 0);
    EXPECT_EQ(ast::DigitosNivel[4], 2);
    EXPECT_EQ(ast::DigitosNivel[5], -1);
    EXPECT_EQ(ast::DigitosNivel[6], 0);
    // A negative count is summed like the others: 2 + 0 + 0 + 2 - 1 + 0 = 3.
    EXPECT_EQ(ast::FinNivel[6], 3);
}

TEST_F(PlanCuentas, TheDemoChartCountsItsDots) {
    // "1.1.02." ends the Rubro level; a bank account adds three characters.
    EXPECT_EQ(ast::DigitosNivelInferior(QStringLiteral("1.1.02.")), 3);
    EXPECT_EQ(ast::DigitosNivelInferior(QStringLiteral("2.1.02.")), 3);
    EXPECT_TRUE(dialogos->calls().empty());
}

} // namespace
