#include "db/engine/procedures.h"

#include <QHash>
#include <mutex>

namespace db {

namespace {
std::mutex g_mutex;
QHash<QString, Procedure>& registry() {
    static QHash<QString, Procedure> r;
    return r;
}
QString key(QString name) {
    name = name.trimmed();
    // "dbo.name" and "[dbo].[name]" find the same stand-in.
    name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) name = name.mid(dot + 1);
    return name.toLower();
}
} // namespace

void registerProcedure(const QString& name, Procedure fn) {
    std::lock_guard lock(g_mutex);
    registry().insert(key(name), std::move(fn));
}

void unregisterProcedure(const QString& name) {
    std::lock_guard lock(g_mutex);
    registry().remove(key(name));
}

Procedure findProcedure(const QString& name) {
    std::lock_guard lock(g_mutex);
    return registry().value(key(name));
}

} // namespace db
