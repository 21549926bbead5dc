/*
 * Adds one bank reconciliation covering the whole calendar month before the current date.
 */
#include "db/demo/grabacion_demo.h"

#include "db/demo/demo.h"
#include "db/engine/connection.h"

#include <QDate>
#include <QStringList>

namespace db::demo {

bool fillSavingDemo(db::Connection& connection, QString* error) {
    const QDate hoy = QDate::currentDate();
    // addMonths shortens the day when needed, so 31 March still gives February; on 15 January 2025
    // the range is 2024-12-01 to 2024-12-31.
    const QDate desde(hoy.addMonths(-1).year(), hoy.addMonths(-1).month(), 1);
    const QDate hasta = desde.addMonths(1).addDays(-1);
    QStringList s;
    s << QStringLiteral("INSERT INTO VT_CUENTAS_CONC (IDCONCILIACION, CUENTA, FECHAD, FECHAH) VALUES (1, "
                        "'1.1.02.001', %1, %2)")
             .arg(sqlLiteral(desde.toString(Qt::ISODate)), sqlLiteral(hasta.toString(Qt::ISODate)));
    return runDemoStatements(connection, s, QStringLiteral("la grabación de demostración"), error);
}

} // namespace db::demo
