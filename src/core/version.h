#pragma once
#include <QString>

namespace app {
QString versionText();
} // namespace app
