/*
 * Runs each statement of a routine through a StepRunner, with the error treatment its factory
 * chose, and turns an unfinished run into SalidaRutina, which unwinds to the routine's own catch.
 * Tests go through the same path, because condicion wraps them in paso.
 */
#include "payment/saving/trampa_numeracion.h"

#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"

namespace ast::detalle {

Trampa Trampa::DeBaseDatos(const QString& rutina, bool enTransaccion) {
    return Trampa(
        [rutina](const platform::VbError& e) { return gDB().TratamientoErrores(e, std::nullopt, rutina); },
        enTransaccion);
}

Trampa Trampa::DeUtilidades(const QString& rutina) {
    return Trampa(
        [rutina](const platform::VbError& e) { return gFunciones().PreguntaError(e, std::nullopt, rutina); },
        false);
}

// Answers Ignore to each error, so the failed statement is passed over and the routine goes on.
Trampa Trampa::Silenciosa() {
    return Trampa([](const platform::VbError&) { return int(platform::mb::Ignore); }, false);
}

void Trampa::paso(const std::function<void()>& sentencia) {
    platform::StepRunner runner(m_tratamiento);
    // The save's transaction is rolled back by the save itself when this routine leaves.
    if (m_enTransaccion) runner.setTransactionOpen(true);
    if (!runner.run({sentencia})) throw SalidaRutina{};
}

bool Trampa::condicion(const std::function<bool()>& prueba) {
    bool cumplida = true;
    paso([&] {
        cumplida = true;
        cumplida = prueba();
    });
    return cumplida;
}

} // namespace ast::detalle
