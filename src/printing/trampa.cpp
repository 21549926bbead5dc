/*
 * Runs an optional callback, then hands the error to the central treatment, whose answer steers
 * the inherited trap.
 */
#include "printing/trampa.h"

#include "core/modglobal_errors.h"

namespace printing {

Trampa::Trampa(QString rutina, std::function<void()> alError)
    : TrampaRutina([rutina = std::move(rutina), alError = std::move(alError)](const platform::VbError& e) {
          if (alError) alError();
          return ModGlobal::TrataErrorGeneral(e, std::nullopt, rutina);
      }) {}

} // namespace printing
