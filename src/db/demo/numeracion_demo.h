#pragma once
// Demo rows of the numbering: the payment books by letter and unit, the accounting equivalents
// and registry type of the payments, the second tax-account defaults and a supplier of each VAT
// condition that changes the letter (1, 5 and 6).
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// After the payment demo; false with a Spanish message.
bool fillNumberingDemo(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
