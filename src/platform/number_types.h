#pragma once
// Which variants hold a number: the one list the numeric and date functions share.

namespace platform {

bool isNumberType(int typeId);

} // namespace platform
