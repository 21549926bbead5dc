/*
 * Builds one list of SQL inserts for the VAT conditions, the address keys and the print settings,
 * then hands it to runDemoStatements and returns its result. The letters of the payment-order
 * types are read from V_TA_CPTE while the list is being built, so they are the ones stored before
 * any statement of the list runs. Books added or changed later get no print settings from here.
 */
#include "db/demo/impresion_demo.h"

#include "db/demo/demo.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "platform/errors.h"

#include <QSet>
#include <QStringList>

namespace db::demo {

namespace {

// Letters served by the books of the payment-order types; "X" when there are none yet.
QStringList paymentOrderLetters(db::Connection& connection) {
    // Stands outside the try, so letters read before an error are kept.
    QSet<QString> letters;
    try {
        db::Recordset rs;
        rs.Open(QStringLiteral(
                    "SELECT Letras FROM V_TA_CPTE WHERE LTRIM(RTRIM(CODIGO)) IN ('PG', 'OPG', 'PGFP')"),
                connection);
        // Each character of the text is one letter: "ABC" gives three entries, and the set drops
        // letters that several books share.
        for (; !rs.Eof(); rs.MoveNext())
            for (const QChar c : rs.Fields(0).toString().trimmed())
                letters.insert(QString(c).toUpper());
        rs.Close();
    } catch (const platform::VbError&) {
        // The books are not part of this database: the orders' own letter is enough.
    }
    // Goes in whatever the books gave, so the result is never empty, even after a failed read.
    letters.insert(QStringLiteral("X"));
    QStringList sorted(letters.begin(), letters.end());
    // QSet iterates in no fixed order; sorting keeps the order of the inserts the same from run to
    // run.
    sorted.sort();
    return sorted;
}

} // namespace

bool fillPrintingDemo(db::Connection& connection, QString* error) {
    QStringList s;
    const struct {
        int code;
        const char* name;
    } conditions[] = {
        {1, "Responsable Inscripto"},
        {4, "Exento"},
        {5, "Consumidor Final"},
        {6, "Responsable Monotributo"},
    };
    for (const auto& c : conditions)
        s << QStringLiteral("INSERT INTO TA_CONDIVA (Codigo, DESCRIPCION) VALUES (%1, %2)")
                 .arg(c.code)
                 .arg(sqlLiteral(QString::fromUtf8(c.name)));

    const struct {
        const char* key;
        const char* value;
    } config[] = {
        {"CPOSTAL", "C1043AAZ"},
        {"Localidad", "C.A.B.A."},
        {"PROVINCIA", "Capital Federal"},
        {"TELEFONO", "011 4321-5678"},
    };
    // Another part of the demo may already hold a key: that value stays.
    for (const auto& c : config)
        s << QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, VALORAUX, PoliticaNegocio) "
                            "SELECT %1, 'DATOS', %2, '', 0 WHERE NOT EXISTS (SELECT 1 FROM TA_CONFIGURACION "
                            "WHERE CLAVE = %1)")
                 .arg(sqlLiteral(QString::fromUtf8(c.key)), sqlLiteral(QString::fromUtf8(c.value)));

    const QStringList letters = paymentOrderLetters(connection);
    // One row per type and letter: with "ABC" on PG and "X" on the other two types the letters are
    // A, B, C and X, which makes 3 x 4 = 12 rows.
    for (const char* type : {"PG", "OPG", "PGFP"})
        for (const QString& letter : letters)
            s << QStringLiteral("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, "
                                "CantLineas, DestinoDefault) VALUES (%1, %2, NULL, '', '1', '0', 'Pantalla')")
                     .arg(sqlLiteral(QString::fromUtf8(type)), sqlLiteral(letter));
    return runDemoStatements(connection, s, QStringLiteral("los datos de impresión de demostración"), error);
}

} // namespace db::demo
