#pragma once
// The error trap of the print routines: each statement runs under the central error treatment,
// Retry repeats it, Ignore goes on with the next one and any other answer leaves the routine.
#include "platform/trampa_rutina.h"

#include <QString>
#include <functional>

namespace printing {

// Thrown by Trampa when the user chose to leave; the routine that owns the trap catches it.
struct SalidaRutina {};

class Trampa : public platform::TrampaRutina<SalidaRutina> {
public:
    // `alError` runs before each question (e.g. to restore the mouse pointer).
    explicit Trampa(QString rutina, std::function<void()> alError = {});
};

} // namespace printing
