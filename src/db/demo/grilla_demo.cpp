/*
 * Generates 120 suppliers, and the provinces they point to, for a grid with enough rows to scroll,
 * sort and filter. Every value is worked out from the row number, so each run produces the same
 * data. The SQL is gathered in one string, provinces first, and run as a single group.
 */
#include "db/demo/grilla_demo.h"

#include "db/demo/demo.h"
#include "db/engine/connection.h"

#include <QDate>
#include <QStringList>

namespace db::demo {

bool fillDemoGrilla(db::Connection& connection, QString* error) {
    static const char* const rubros[] = {"Herrajes",  "Papelera",     "Transportes", "Distribuidora",
                                         "Maderera",  "Electricidad", "Sanitarios",  "Pinturas",
                                         "Vidrieria", "Corralon"};
    static const char* const lugares[] = {"del Norte", "del Sur",   "Central",     "San Martin",
                                          "Belgrano",  "Los Andes", "del Litoral", "Patagonica",
                                          "del Valle", "Mitre",     "Rivadavia",   "Sarmiento"};
    static const char* const provincias[][2] = {{"PR01", "TUCUMAN"},
                                                {"PR02", "SALTA"},
                                                {"PR03", "CORDOBA"},
                                                {"PR04", "BUENOS AIRES"},
                                                {"PR05", "MENDOZA"}};
    static const char* const calles[] = {"Belgrano", "San Martin", "Rivadavia",
                                         "Mitre",    "Sarmiento",  "Laprida"};
    // Kept in step with the provinces above: both are indexed by i % 5, so Salta goes with PR02.
    static const char* const localidades[][2] = {{"San Miguel de Tucuman", "4000"},
                                                 {"Salta", "4400"},
                                                 {"Cordoba", "5000"},
                                                 {"La Plata", "1900"},
                                                 {"Mendoza", "5500"}};
    // Every statement appended must end in its own semicolon, since they are joined into one text.
    QString lote;
    for (const auto& p : provincias)
        lote += QStringLiteral("INSERT INTO TA_ESTADOS (CODIGO, DESCRIPCION) VALUES ('%1', '%2');")
                    .arg(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
    for (int i = 1; i <= 120; ++i) {
        // The word lists repeat together every 60 rows, so 61 has the same name as 1, \"Papelera
        // del Sur S.R.L.\"; only the code tells them apart. Row 60 carries an apostrophe, which is
        // why the name goes through sqlLiteral.
        const QString nombre =
            i == 60 ? QStringLiteral("Transportes O'Higgins S.A.")
                    : QStringLiteral("%1 %2 %3")
                          .arg(QString::fromLatin1(rubros[i % 10]), QString::fromLatin1(lugares[i % 12]),
                               i % 3 ? QStringLiteral("S.R.L.") : QStringLiteral("S.A."));
        // Dates run from 2015-01-30 for row 1 to 2024-07-12 for row 120.
        const QDate alta = QDate(2015, 1, 1).addDays(i * 29);
        lote +=
            QStringLiteral(
                "INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO, CONTACTO, "
                "CtaCodigo, Dada_De_Baja, FECHA_ALTA, LIMITE_CREDITO, CALLE, localidad, CPOSTAL, "
                "provincia) VALUES ('2.1.02.%1', %2, '30-7%3-%4', '', '2.1.01.001', %5, '%6', %7.%8, %9);")
                .arg(i, 3, 10, QLatin1Char('0'))
                .arg(db::sqlLiteral(nombre))
                .arg(1000000 + i * 7919 % 9000000, 7, 10, QLatin1Char('0'))
                .arg(i % 10)
                .arg(0)
                .arg(alta.toString(QStringLiteral("yyyy-MM-dd")))
                .arg((i * 37) % 500 * 1000)
                .arg(i % 4 * 25, 2, 10, QLatin1Char('0'))
                .arg(QStringLiteral("'%1 %2', '%3', '%4', '%5'")
                         .arg(QString::fromLatin1(calles[i % 6]))
                         .arg(100 + i * 7)
                         .arg(QString::fromLatin1(localidades[i % 5][0]),
                              QString::fromLatin1(localidades[i % 5][1]),
                              QString::fromLatin1(provincias[i % 5][0])));
    }
    // All the rows in one batch.
    return runDemoStatements(connection, {lote},
                             QStringLiteral("los proveedores de demostración de la grilla"), error);
}

} // namespace db::demo
