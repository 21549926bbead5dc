/*
 * Builds the name pair that identifies a workstation from environment variables, with the system's
 * host name as fallback for the computer.
 */
#include "platform/workstation.h"

#include <QSysInfo>

namespace platform::workstation {

namespace {
// The identity joins both names with "|", so neither may hold one.
QString clean(QString s) {
    // Trimming comes last, so blanks next to a removed bar go too.
    return s.remove(u'|').trimmed();
}

QString firstSet(std::initializer_list<const char*> names) {
    for (const char* n : names) {
        const QString v = qEnvironmentVariable(n).trimmed();
        if (!v.isEmpty()) return v;
    }
    return {};
}
} // namespace

QString computerName() {
    QString name = firstSet({"COMPUTERNAME"});
    // Keeps the host name up to its first dot.
    if (name.isEmpty()) name = QSysInfo::machineHostName().section(u'.', 0, 0);
    return clean(name);
}

QString userName() {
    return clean(firstSet({"USERNAME", "USER", "LOGNAME"}));
}

QString identity() {
    return (computerName().toUpper() + u'|' + userName().toUpper()).left(50);
}

} // namespace platform::workstation
