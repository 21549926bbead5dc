#pragma once
// The old runtime's error number that an action raises; 0 when it raises none.
#include "platform/errors.h"

#include <functional>

namespace testsupport {

inline long errorNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::VbError& e) {
        return e.number();
    }
    return 0;
}

} // namespace testsupport
