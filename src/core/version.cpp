/*
 * Returns a fixed version text; it needs no prior setup.
 */
#include "core/version.h"

namespace app {
QString versionText() {
    return QStringLiteral("1.0.0");
}
} // namespace app
