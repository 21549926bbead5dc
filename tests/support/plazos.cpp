#include "plazos.h"

namespace testsupport {

int plazo(int ms) {
#ifdef PAGOS_PLAZOS_FACTOR
    return ms * PAGOS_PLAZOS_FACTOR;
#else
    return ms;
#endif
}

} // namespace testsupport
