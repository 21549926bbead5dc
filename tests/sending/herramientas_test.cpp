// The shared rule of tests that need an outside program.
#include "herramientas.h"
#include "scoped_env.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(Herramientas, AMissingToolSkipsOnAWorkstationAndFailsUnderCI) {
    {
        testsupport::ScopedEnv ci("CI", "true");
        // The macro expects the failure and consumes it, so the test itself passes.
        EXPECT_NONFATAL_FAILURE(testsupport::herramienta(QStringLiteral("herramienta-inexistente")),
                                "herramienta-inexistente is not installed");
    }
    testsupport::ScopedEnv sinCi("CI", QByteArray());
    ::testing::TestPartResultArray resultados;
    {
        ::testing::ScopedFakeTestPartResultReporter r(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &resultados);
        // The fake reporter catches the skip in resultados. Without it this test would be marked
        // as skipped itself.
        EXPECT_TRUE(testsupport::herramienta(QStringLiteral("herramienta-inexistente")).isEmpty());
    }
    ASSERT_EQ(resultados.size(), 1);
    EXPECT_TRUE(resultados.GetTestPartResult(0).skipped());
    // A tool that is present gives a non-empty result.
    EXPECT_FALSE(testsupport::herramienta(QStringLiteral("sh")).isEmpty());
}

} // namespace
