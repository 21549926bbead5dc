#pragma once
#include "platform/dialogs.h"

namespace platform {
// The real service, built on Qt's message boxes; the program installs it at start.
std::shared_ptr<DialogService> makeWidgetDialogService();
} // namespace platform
