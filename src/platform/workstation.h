#pragma once
// Workstation identity: computer = host name, user = $USER/$LOGNAME; COMPUTERNAME and USERNAME win.
#include <QString>

namespace platform::workstation {

QString computerName();
QString userName();
// The two identity texts upper-cased, joined by "|", cut to 50 characters.
QString identity();

} // namespace platform::workstation
