#pragma once
// Literals of the demo's statements: every value passes the literal function.
#include "db/engine/connection.h"

#include <QDate>
#include <QString>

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

} // namespace db::demo
