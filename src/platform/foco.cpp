/*
 * Sorts focus-out events by reason: window activation and popups do not count as leaving.
 */
#include "platform/foco.h"

#include <QFocusEvent>

namespace platform {

bool DejaLaCaja(const QFocusEvent* event) {
    const Qt::FocusReason razon = event->reason();
    return razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason;
}

} // namespace platform
