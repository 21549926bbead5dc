/*
 * Exercises the money type, a signed 64-bit count of ten-thousandths, and the runner that carries
 * out steps and acts on the answer to an error. Amounts enter as text, doubles or raw counts and
 * are compared without a tolerance, so a difference of one unit shows. Regional text writes
 * 1.234,56, while invariant and SQL text use a point for the decimals. Amounts that don't fit and
 * failing steps both travel as platform::VbError.
 */
#include "platform/currency.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/regional.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <gtest/gtest.h>
#include <utility>

using platform::Currency;

TEST(Currency, DoubleRoundsHalfToEvenAtFourthDecimal) {
    // 1.00005 is 10000.5 units, a tie that goes to the even 10000, while 1.00015 is 10001.5 and
    // goes to 10002. The negative row shows that the sign doesn't change the choice.
    struct Case {
        double in;
        int64_t raw;
    } cases[] = {{1.00005, 10000}, {1.00015, 10002}, {-1.00005, -10000}, {0.1, 1000}, {2.5, 25000}};
    for (const auto& c : cases)
        EXPECT_EQ(Currency::fromDouble(c.in).raw(), c.raw) << c.in;
}

// Amounts around 2^53 ten-thousandths, where a product by 10.000 in a double stops being exact.
TEST(Currency, StoredRealAndNearestDoubleKeepTheDecimalAtAnySize) {
    // 900719925474.0992 is 2^53 units, the count up to which a double holds each whole number;
    // 900719925474.0993 is the first it can't hold as a count.
    const char* const importes[] = {"900719925474.0992", "900719925474.0993", "5156015171001.05",
                                    "6867240333270.48",  "9454603651631.1",   "99999999999999.99",
                                    "922337203685477.58", "922337203685477.5807"};
    for (const char* texto : importes)
        for (const bool negativo : {false, true}) {
            const QString t = (negativo ? QStringLiteral("-") : QString()) + QLatin1String(texto);
            const Currency c = *Currency::parseInvariant(t);
            const QByteArray b = t.toLatin1();
            double cercano = 0;
            std::from_chars(b.constData(), b.constData() + b.size(), cercano);
            EXPECT_EQ(c.toDouble(), cercano) << texto;
            // A REAL keeps up to 15 significant digits: those come back whole.
            if (std::strlen(texto) <= 16) {
                // texto carries no sign, so 16 characters mean 15 digits and a point:
                // 6867240333270.48 is checked, 900719925474.0992 with its 16 digits isn't.
                EXPECT_EQ(Currency::fromStoredReal(cercano), c) << texto;
            }
        }
    // The last amounts have no REAL inside the range: the overflow error, never another amount.
    EXPECT_THROW(Currency::fromStoredReal(922337203685477.58), platform::VbError);
    EXPECT_THROW(Currency::fromStoredReal(std::nan("")), platform::VbError);
    EXPECT_EQ(Currency::fromDouble(5156015171001.05).toSqlString(), "5156015171001.05");
}

TEST(Currency, ParsesRegionalAndInvariantText) {
    EXPECT_EQ(Currency::parse("1.234,56")->raw(), 12345600);
    EXPECT_EQ(Currency::parse("-0,5")->raw(), -5000);
    EXPECT_EQ(Currency::parse("0,00005")->raw(), 0); // half to even
    EXPECT_EQ(Currency::parse("0,00015")->raw(), 2);
    EXPECT_FALSE(Currency::parse("abc").has_value());
    EXPECT_FALSE(Currency::parse("").has_value());
    EXPECT_EQ(Currency::parseInvariant("1234.5")->raw(), 12345000);
    EXPECT_FALSE(Currency::parseInvariant("1,5").has_value());
}

TEST(Currency, FormatsAndRounds) {
    EXPECT_EQ(Currency::parse("1234,5")->toString(2, true), "1.234,50");
    // Ties go to the even digit at the decimal asked for: 212.5 hundredths give 212 and 237.5 give
    // 238.
    EXPECT_EQ(Currency::parse("2,125")->toString(2, false), "2,12");
    EXPECT_EQ(Currency::parse("2,375")->toString(2, false), "2,38");
    EXPECT_EQ(Currency::parse("-1234567,891")->toString(2, true), "-1.234.567,89");
    struct Caso {
        int64_t raw;
        int decimales;
        bool miles;
        const char* texto;
    };
    // Raw counts at the edges: -10 is -0,001 and loses its sign on rounding to zero; -9999950 is
    // -999,995 and carries into the thousands. Nine decimals are cut to the four there are, and -1
    // acts as none, so 1,5 shows as 2. INT64_MIN has no positive counterpart in 64 bits, so its
    // digits can't be had by a plain change of sign.
    const Caso casos[] = {{0, 0, true, "0"},
                          {9990000, 0, true, "999"},
                          {10000000, 2, true, "1.000,00"},
                          {1234567000, 4, true, "123.456,7000"},
                          {1234567000, 9, false, "123456,7000"},
                          {-10, 2, true, "0,00"},
                          {-9999950, 2, true, "-1.000,00"},
                          {15000, -1, true, "2"},
                          {INT64_MAX, 4, true, "922.337.203.685.477,5807"},
                          {INT64_MIN, 4, false, "-922337203685477,5808"}};
    for (const Caso& c : casos)
        EXPECT_EQ(Currency::fromRaw(c.raw).toString(c.decimales, c.miles), c.texto) << c.raw << " " << c.decimales;
    EXPECT_EQ(Currency::parse("12,5")->toSqlString(), "12.5");
    EXPECT_EQ(Currency::fromInt(3).toSqlString(), "3");
    EXPECT_EQ(Currency::fromRaw(std::numeric_limits<int64_t>::min()).toSqlString(), "-922337203685477.5808");
}

TEST(Currency, ExactArithmetic) {
    Currency a = *Currency::parse("0,1"), b = *Currency::parse("0,2");
    EXPECT_EQ(a + b, *Currency::parse("0,3"));
    EXPECT_EQ((*Currency::parse("10") / *Currency::parse("3")).raw(), 33333);
    // 15000 units by 15000 is 225000000, which has to be divided by 10000 to be units again:
    // 22500, or 2,25.
    EXPECT_EQ((*Currency::parse("1,5") * *Currency::parse("1,5")).raw(), 22500);
}

// Past the 64 bits the runtime's overflow error is raised; nothing wraps to a figure of the other
// sign, and a failed += leaves its amount as it was.
TEST(Currency, OverflowRaisesTheRuntimeErrorInsteadOfWrapping) {
    const Currency max = Currency::fromRaw(INT64_MAX), min = Currency::fromRaw(INT64_MIN);
    const Currency uno = Currency::fromRaw(1), dos = Currency::fromInt(2);
    // This is 9 x 10^18 units, under the limit of about 9.22 x 10^18; twice that isn't.
    const Currency novecientosBillones = Currency::fromInt(900000000000000);
    // The roundings overflow because they go away from zero at the limit: to one decimal, max
    // would be 922337203685477,6, or 9223372036854776000 units against a maximum of
    // 9223372036854775807.
    const std::pair<const char*, std::function<Currency()>> casos[] = {
        {"suma", [&] { return novecientosBillones + novecientosBillones; }},
        {"resta", [&] { return min - uno; }},
        {"producto", [&] { return max * dos; }},
        {"producto por entero", [&] { return max * int64_t(2); }},
        {"opuesto", [&] { return -min; }},
        {"doble", [&] { return Currency::fromDouble(1e20); }},
        {"cociente", [&] { return max / Currency::parse("0,5").value(); }},
        {"redondeo a enteros", [&] { return max.rounded(0); }},
        {"redondeo a un decimal", [&] { return max.rounded(1); }},
        {"redondeo negativo", [&] { return min.rounded(0); }},
    };
    for (const auto& [nombre, operacion] : casos) {
        try {
            const Currency r = operacion();
            ADD_FAILURE() << nombre << " gave " << r.raw();
        } catch (const platform::VbError& e) {
            EXPECT_EQ(e.number(), platform::err::Overflow) << nombre;
        }
    }
    Currency total = novecientosBillones;
    EXPECT_THROW(total += novecientosBillones, platform::VbError);
    EXPECT_EQ(total, novecientosBillones);
    // Up to the limit itself every operation is exact.
    EXPECT_EQ(max - uno + uno, max);
    EXPECT_EQ(min + uno - uno, min);
    EXPECT_EQ(max * Currency::fromInt(1), max);
    EXPECT_EQ(-max, Currency::fromRaw(-INT64_MAX));
    EXPECT_EQ(max.rounded(2), Currency::fromRaw(INT64_MAX - 7));
    // Formatting never raises: the text of an amount at the limit is shown, rounded as asked.
    EXPECT_EQ(max.toString(0, true), "922.337.203.685.478");
    EXPECT_EQ(max.toString(1, false), "922337203685477,6");
    EXPECT_EQ(min.toString(0, true), "-922.337.203.685.478");
    EXPECT_EQ(min.toString(3, true), "-922.337.203.685.477,581");
}

// A share is computed in one step: a whole of an amount near the limit fits, and so does a
// share smaller than the unit its two factors would round away.
TEST(Currency, ProporcionIsOneExactStep) {
    const Currency linea = *Currency::parse("9454603651631,10");
    // Multiplying first as Currency would need 945460365163110, above the largest amount of about
    // 922337203685477, though the final share fits.
    EXPECT_EQ(platform::Proporcion(Currency::fromInt(100), linea, Currency::fromInt(100)), linea);
    EXPECT_EQ(platform::Proporcion(linea, Currency::fromInt(100), linea), Currency::fromInt(100));
    // 500001 by 1 over 1000000 is just above half a unit and gives 1. Rounding the product to a
    // Currency first would leave 50 units, then exactly half of one, and the even choice would be
    // 0.
    EXPECT_EQ(platform::Proporcion(*Currency::parse("50,0001"), Currency::fromRaw(1), Currency::fromInt(100)),
              Currency::fromRaw(1));
}

TEST(StepRunner, RetryIgnoreAbortAndTransaction) {
    int tries = 0, after = 0;
    // Retry runs the failing step a second time; Ignore then passes on to the next step and lets
    // run() return true.
    std::vector<int> answers = {platform::mb::Retry, platform::mb::Ignore};
    size_t next = 0;
    platform::StepRunner runner([&](const platform::VbError&) { return answers[next++]; });
    bool ok = runner.run({[&] {
                              ++tries;
                              throw platform::VbError(5, "x");
                          },
                          [&] { ++after; }});
    EXPECT_TRUE(ok);
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(after, 1);

    bool rolledBack = false;
    after = 0;
    platform::StepRunner inTx([](const platform::VbError&) { return platform::mb::Ignore; });
    // With a transaction open the Ignore answer doesn't carry the run on: the rollback callback is
    // called, the second step doesn't run, and the error stays readable through lastError().
    inTx.setTransactionOpen(true, [&] { rolledBack = true; });
    EXPECT_FALSE(inTx.run({[] { throw platform::VbError(2627, "dup"); }, [&] { ++after; }}));
    EXPECT_TRUE(rolledBack);
    EXPECT_EQ(after, 0);
    ASSERT_NE(inTx.lastError(), nullptr);
    EXPECT_EQ(inTx.lastError()->number(), 2627);
}
