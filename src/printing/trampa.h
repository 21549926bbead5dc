#pragma once
// The error trap of the print routines: each statement runs under the central error treatment,
// Retry repeats it, Ignore goes on with the next one and any other answer leaves the routine.
#include <QString>
#include <functional>

namespace printing {

// Thrown by Trampa when the user chose to leave; the routine that owns the trap catches it.
struct SalidaRutina {};

class Trampa {
public:
    explicit Trampa(QString rutina, std::function<void()> alError = {});
    // One statement. Throws SalidaRutina when the user leaves.
    void paso(const std::function<void()>& sentencia);
    // A test whose failure, once ignored, counts as met (the statements under it run).
    bool condicion(const std::function<bool()>& prueba);

private:
    QString m_rutina;
    std::function<void()> m_alError;
};

} // namespace printing
