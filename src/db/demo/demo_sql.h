#pragma once
// Literals of the demo's statements: every value passes the literal function.
#include "db/engine/connection.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace db::demo {

inline QString q(const QString& value) {
    return db::sqlLiteral(value);
}

inline QString q(const char* value) {
    return db::sqlLiteral(QString::fromUtf8(value));
}

// A date as the demo writes it: ISO text, quoted.
inline QString iso(const QDate& d) {
    return q(d.toString(Qt::ISODate));
}

// A setting of the company (group "DATOS").
inline QString claveDatos(const QString& key, const QString& value, const QString& aux = {}) {
    return QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, VALORAUX, PoliticaNegocio) "
                          "VALUES (%1, 'DATOS', %2, %3, 0)")
        .arg(q(key), q(value), q(aux));
}

// The same setting in place of any row under its key.
inline void reemplazaClave(QStringList& s, const QString& key, const QString& value,
                           const QString& aux = {}) {
    s << QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = %1").arg(q(key));
    s << claveDatos(key, value, aux);
}

} // namespace db::demo
