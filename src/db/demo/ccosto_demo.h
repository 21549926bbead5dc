#pragma once
// Demo rows of the cost-centre distribution: two heading centres over four centres, the
// discounts account split in thirds (asked, since its percentages total 99), the IIBB
// withholding account on distribution table "   1" (taken unseen) and the Ganancias
// withholding account with its own split for business unit "   2".
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// After fillPaymentDemo; false with a Spanish message.
bool fillCostCentreDemo(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
