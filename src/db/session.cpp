/*
 * Holds the login-context values the database layer reads and answers the executable name: a
 * pinned value first, then the running application's base name, and a fixed word when no
 * application object exists.
 */
#include "db/session.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace db::session {

QString gUsuarioSistema;
QString gPasswordSistema;
bool gConfidencialidad = false;
QString gUsuarioBasePorDefecto;
QString gPasswordBasePorDefecto;

namespace {
QString& nombreFijado() {
    static QString nombre;
    return nombre;
}
} // namespace

QString nombreEjecutable() {
    if (!nombreFijado().isEmpty()) return nombreFijado();
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QStringLiteral("pagos");
}

void setNombreEjecutable(const QString& nombre) {
    nombreFijado() = nombre;
}

} // namespace db::session
