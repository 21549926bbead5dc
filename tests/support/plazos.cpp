#include "plazos.h"

namespace testsupport {

int plazo(int ms) {
#ifdef PAGOS_PLAZOS_FACTOR
    return ms * PAGOS_PLAZOS_FACTOR;
#else
    return ms;
#endif
}

bool instrumentado() {
#ifdef PAGOS_INSTRUMENTADO
    return true;
#else
    return false;
#endif
}

} // namespace testsupport
