// Where the withholding computation is installed: its library puts itself here at start-up and
// the form's services find it here, so the form does not link the computation.
#include "payment/modelo/servicios_formulario.h"

namespace {

std::shared_ptr<CalculoRetenciones>& calculoActual() {
    static std::shared_ptr<CalculoRetenciones> c;
    return c;
}

} // namespace

std::shared_ptr<CalculoRetenciones> instalaCalculoRetenciones(std::shared_ptr<CalculoRetenciones> c) {
    auto anterior = calculoActual();
    calculoActual() = std::move(c);
    return anterior;
}

CalculoRetenciones* calculoRetenciones() {
    return calculoActual().get();
}
