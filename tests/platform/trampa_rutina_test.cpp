/*
 * Runs statements and conditions through TrampaRutina with handlers that answer a thrown VbError
 * with a message box answer. Ignore goes on after the failure, Retry runs the statement again, and
 * Abort or Cancel throws Salida, the type given as template argument. A trap made for a
 * transaction leaves on Ignore too.
 */
#include "platform/dialogs.h"
#include "platform/trampa_rutina.h"

#include <gtest/gtest.h>

namespace {

struct Salida {};
using Trampa = platform::TrampaRutina<Salida>;

Trampa contesta(int respuesta, bool enTransaccion = false) {
    return Trampa([respuesta](const platform::VbError&) { return respuesta; }, enTransaccion);
}

TEST(TrampaRutina, EachAnswerRepeatsGoesOnOrLeaves) {
    const struct {
        int respuesta;
        bool enTransaccion;
        bool sale;
    } casos[] = {
        {platform::mb::Ignore, false, false},
        {platform::mb::Ignore, true, true}, // no partial write goes on inside a transaction
        {platform::mb::Abort, false, true},
        {platform::mb::Cancel, false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.respuesta << (c.enTransaccion ? " in transaction" : ""));
        const Trampa t = contesta(c.respuesta, c.enTransaccion);
        bool siguio = false;
        try {
            t.paso([] { throw platform::VbError(5, QStringLiteral("x")); });
            // Runs only if the failing step before it did not throw Salida, so siguio tells going
            // on from leaving.
            t.paso([&] { siguio = true; });
        } catch (const Salida&) {
        }
        EXPECT_EQ(siguio, !c.sale);
    }
}

TEST(TrampaRutina, RetryRepeatsTheStatementOnly) {
    int llamadas = 0, preguntas = 0;
    const Trampa t([&](const platform::VbError&) {
        ++preguntas;
        return int(platform::mb::Retry);
    });
    t.paso([&] {
        // Fails on calls 1 and 2 and passes on call 3, hence three calls but two questions.
        if (++llamadas < 3) throw platform::VbError(5, QStringLiteral("x"));
    });
    EXPECT_EQ(llamadas, 3);
    EXPECT_EQ(preguntas, 2);
}

TEST(TrampaRutina, AFailedTestIgnoredCountsAsMet) {
    const Trampa ignora = contesta(platform::mb::Ignore);
    EXPECT_TRUE(ignora.condicion([]() -> bool { throw platform::VbError(13, QStringLiteral("x")); }));
    EXPECT_FALSE(ignora.condicion([] { return false; }));
    EXPECT_THROW(contesta(platform::mb::Abort).condicion([]() -> bool { throw platform::VbError(13, {}); }),
                 Salida);
}

} // namespace
