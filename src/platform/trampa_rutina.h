#pragma once
// A routine's error trap: each statement runs under the treatment as a step of its own; Retry
// repeats it, Ignore goes on with the next one (inside an open transaction Ignore leaves too) and
// any other answer leaves the routine by throwing Salida, which the routine that owns the trap
// catches.
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <functional>
#include <utility>

namespace platform {

template <class Salida>
class TrampaRutina {
public:
    explicit TrampaRutina(StepRunner::Treatment tratamiento, bool enTransaccion = false)
        : m_tratamiento(std::move(tratamiento)), m_enTransaccion(enTransaccion) {}

    // One statement. Throws Salida when the routine must end.
    void paso(const std::function<void()>& sentencia) const {
        // Most statements run once without error: the runner (and its copies of the treatment and
        // the statement) is built only after the first error has been answered Retry.
        try {
            sentencia();
            return;
        } catch (const VbError& e) {
            const int respuesta = m_tratamiento ? m_tratamiento(e) : mb::Abort;
            if (respuesta == mb::Ignore && !m_enTransaccion) return;
            if (respuesta != mb::Retry) throw Salida{};
        }
        StepRunner runner(m_tratamiento);
        // The transaction is rolled back by its owner when the routine leaves.
        if (m_enTransaccion) runner.setTransactionOpen(true);
        if (!runner.run({sentencia})) throw Salida{};
    }

    // A test whose failure, once ignored, counts as met (the statements under it run).
    bool condicion(const std::function<bool()>& prueba) const {
        bool cumplida = true;
        paso([&] {
            cumplida = true;
            cumplida = prueba();
        });
        return cumplida;
    }

private:
    StepRunner::Treatment m_tratamiento;
    bool m_enTransaccion = false;
};

} // namespace platform
