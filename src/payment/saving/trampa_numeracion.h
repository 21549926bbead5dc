#pragma once
// The error trap of the numbering routines: each statement runs under an error treatment;
// Retry repeats it, Ignore goes on with the next one (inside a save's open transaction Ignore
// leaves too) and any other answer leaves the routine.
#include "platform/errors.h"

#include <QString>
#include <functional>

namespace ast::detalle {

// Thrown by Trampa when the routine must end; the routine that owns the trap catches it.
struct SalidaRutina {};

class Trampa {
public:
    using Tratamiento = std::function<int(const platform::VbError&)>;
    // The database layer's treatment (DB_Dll::TratamientoErrores) under the routine's name.
    static Trampa DeBaseDatos(const QString& rutina, bool enTransaccion = false);
    // The utility library's error question (ExtFunciones::PreguntaError) under the routine's name.
    static Trampa DeUtilidades(const QString& rutina);
    // Errors passed over without a question (the routine lets no error out).
    static Trampa Silenciosa();

    // One statement. Throws SalidaRutina when the routine must end.
    void paso(const std::function<void()>& sentencia);
    // A test whose failure, once ignored, counts as met.
    bool condicion(const std::function<bool()>& prueba);

private:
    Trampa(Tratamiento t, bool enTransaccion) : m_tratamiento(std::move(t)), m_enTransaccion(enTransaccion) {}
    Tratamiento m_tratamiento;
    bool m_enTransaccion = false;
};

} // namespace ast::detalle
