/*
 * Hands out one shared object; a reset overwrites it in place, keeping references valid.
 */
#include "platform/regional.h"

namespace platform {

RegionalSettings& RegionalSettings::current() {
    static RegionalSettings settings;
    return settings;
}

void RegionalSettings::resetToDefault() {
    current() = RegionalSettings{};
}

} // namespace platform
