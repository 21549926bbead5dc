// The money share the withholdings take and the date reader for stored and configured dates.
#include "platform/dates.h"
#include "platform/errors.h"
#include "platform/currency.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

using platform::Currency;

TEST(Proporcion, RoundsOnceHalfToEvenAndOverflowsOnlyWhenTheShareDoesNotFit) {
    struct Caso {
        int64_t a, b, c, esperado; // raw ten-thousandths
    } casos[] = {
        {1, 1, 2, 0},   // half a ten-thousandth: to the even 0
        {3, 1, 2, 2},   // one and a half: to the even 2
        {-3, 1, 2, -2}, // signs: the magnitude rounds
        {3, 1, -2, -2},
        {10000000, 1000000, 1210000, 8264463}, // 1.000 without 21 % VAT: 826,4463
        // Two amounts of fifty and forty million: their product is past the amounts' limit, the
        // share is not.
        {500000000000, 400000000000, 500000000000, 400000000000},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(platform::Proporcion(Currency::fromRaw(c.a), Currency::fromRaw(c.b), Currency::fromRaw(c.c))
                      .raw(),
                  c.esperado)
            << c.a << " * " << c.b << " / " << c.c;
    EXPECT_THROW(Currency::fromRaw(500000000000) * Currency::fromRaw(400000000000), platform::VbError);
    const Currency mayor = Currency::fromRaw(std::numeric_limits<int64_t>::max());
    try {
        platform::Proporcion(mayor, Currency::fromInt(2), Currency::fromInt(1));
        ADD_FAILURE() << "no overflow";
    } catch (const platform::VbError& e) {
        EXPECT_EQ(e.number(), platform::err::Overflow);
    }
    EXPECT_THROW(platform::Proporcion(mayor, mayor, Currency()), std::domain_error);
}

// Fewer decimals come straight from the exact share, never by way of the fourth decimal; several
// shares over one divisor and whole amounts are one figure with one rounding.
TEST(Proporcion, RoundsOnceToFewerDecimals) {
    struct Caso {
        int64_t a, b, c;
        int decimales;
        int64_t esperado; // raw ten-thousandths
    } casos[] = {
        {10363824333, 105000, 1000000, 3, 1088201550}, // 108.820,155 4965, not ,1555 then ,156
        {6177480, 20000, 1000000, 2, 123500},          // 12,354 96, not 12,3550 then 12,36
        {6172500, 20000, 1000000, 2, 123400},          // 12,345 exactly: to the even 12,34
        {-6177480, 20000, 1000000, 2, -123500},
        {6177480, 20000, -1000000, 2, -123500},
        {16700, 1000000, 1270000, 0, 10000}, // 1,31 at no decimals
        {16700, 1000000, 1270000, 4, 13150},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(platform::Proporcion(Currency::fromRaw(c.a), Currency::fromRaw(c.b), Currency::fromRaw(c.c),
                                       c.decimales)
                      .raw(),
                  c.esperado)
            << c.a << " * " << c.b << " / " << c.c << " to " << c.decimales;

    // 100 + 617,748 × 2 % − 0,0001 = 112,354 86: one rounding gives 112,35.
    platform::SumaProporciones s(Currency::fromInt(100));
    s.suma(Currency::fromInt(100)).suma(Currency::fromRaw(6177480), Currency::fromInt(2)).suma(-Currency::fromRaw(1));
    EXPECT_EQ(s.redondeada(2), Currency::fromRaw(1123500));
    EXPECT_EQ(s.redondeada(4), Currency::fromRaw(1123549));

    // At the limit: the rounding to the unit passes it, the overflow error and no wrapped figure.
    const Currency mayor = Currency::fromRaw(std::numeric_limits<int64_t>::max());
    try {
        platform::Proporcion(mayor, Currency::fromInt(1), Currency::fromInt(1), 0);
        ADD_FAILURE() << "no overflow";
    } catch (const platform::VbError& e) {
        EXPECT_EQ(e.number(), platform::err::Overflow);
    }
    EXPECT_THROW(platform::SumaProporciones{Currency()}, std::domain_error);
}

TEST(FechaGuardada, ReadsDayFirstOrAsTheDatabaseWritesItAndNothingElse) {
    const QDate fin(2026, 12, 31);
    struct Caso {
        QVariant valor;
        std::optional<QDate> fecha;
    } casos[] = {
        {QStringLiteral("31/12/2026"), fin},
        {QStringLiteral(" 1/2/2024 "), QDate(2024, 2, 1)},
        {QStringLiteral("31/12/26"), fin},
        {QStringLiteral("31/12/2026 10:30:00"), fin},
        {QStringLiteral("2026-12-31"), fin},
        {QStringLiteral("2026-12-31 10:30:00.125"), fin},
        {QStringLiteral("2026-12-31T10:30"), fin},
        {QVariant(fin), fin},
        {QVariant(QDateTime(fin, QTime(23, 59))), fin},
        {QByteArray("31/12/2026"), fin},
        // Day first with dashes, as the suite's other programs may write a setting.
        {QStringLiteral("31-12-2026"), fin},
        {QStringLiteral("01-01-2025"), QDate(2025, 1, 1)},
        {QStringLiteral("31-12-26"), fin},
        {QStringLiteral("31-12-2026 10:30"), fin},
        // Month first is another date or none: never read as this one.
        {QStringLiteral("12/31/2026"), std::nullopt},
        {QStringLiteral("31/02/2026"), std::nullopt},
        {QStringLiteral("2026-02-30"), std::nullopt},
        {QStringLiteral("12-31-2026"), std::nullopt},
        {QStringLiteral("30-02-2026"), std::nullopt},
        {QStringLiteral("31-12/2026"), std::nullopt},
        {QStringLiteral("31-12-226"), std::nullopt},
        {QStringLiteral("31/12/2026 25:00"), std::nullopt},
        {QStringLiteral("31/12/-5"), std::nullopt},
        {QStringLiteral("31 / 12 / 2026"), std::nullopt},
        {QStringLiteral("diciembre"), std::nullopt},
        {QString(), std::nullopt},
        {QVariant(QDate()), std::nullopt},
        {QVariant(46022), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(platform::FechaGuardada(c.valor), c.fecha) << c.valor.toString().toStdString();
}

// The same rule keeping a stored moment's time; and its error-13 forms where none stops a step.
TEST(FechaGuardada, MomentKeepsTheTimeAndNoneIsErrorThirteen) {
    const QDate fin(2026, 12, 31);
    EXPECT_EQ(platform::MomentoGuardado(QStringLiteral("2026-12-31 10:30:15.125")),
              QDateTime(fin, QTime(10, 30, 15)));
    EXPECT_EQ(platform::MomentoGuardado(QStringLiteral("31/12/2026 7:05")), QDateTime(fin, QTime(7, 5)));
    EXPECT_EQ(platform::MomentoGuardado(QStringLiteral("31-12-2026 7:05")), QDateTime(fin, QTime(7, 5)));
    EXPECT_EQ(platform::MomentoGuardado(QStringLiteral("31/12/2026")), QDateTime(fin, QTime(0, 0)));
    EXPECT_EQ(platform::MomentoGuardado(QStringLiteral("12/31/2026 10:30")), std::nullopt);
    EXPECT_EQ(platform::FechaGuardadaOError(QStringLiteral("2026-12-31")), fin);
    EXPECT_EQ(platform::FechaTecleadaOError(QStringLiteral("31/12/2026")), fin);
    for (const auto& leer :
         {std::function<void()>([] { platform::FechaGuardadaOError(QStringLiteral("12/31/2026")); }),
          std::function<void()>([] { platform::FechaTecleadaOError(QStringLiteral("2026-12-31")); })}) {
        try {
            leer();
            ADD_FAILURE() << "a date was read";
        } catch (const platform::VbError& e) {
            EXPECT_EQ(e.number(), platform::err::TypeMismatch);
        }
    }
}
