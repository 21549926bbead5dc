/*
 * Writes the tax rate files that withholding lookups need and then points the configuration keys
 * at them. Two monthly padron files and one income tax file are produced first; a failure there
 * returns before any key is touched. The suppliers' tax numbers link the files, so the same two
 * appear in both kinds.
 */
#include "db/demo/retenciones_demo.h"

#include "db/demo/demo.h"
#include "db/demo/demo_sql.h"
#include "db/engine/connection.h"
#include "platform/dates.h"
#include "platform/paths.h"

#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

namespace db::demo {

namespace {

// One padron record of 56 bytes: emission, validity from/to (DDMMYYYY), CUIT, rate, CR LF.
QByteArray registroPadron(const QDate& mes, const QByteArray& cuit, const QByteArray& tasa) {
    // Nothing is padded, so the 56 bytes hold only with an 11-digit CUIT and a four-character rate
    // such as "2,50", which becomes "0,002,50" after the fixed prefix. For a month of April the
    // dates are 29 March, 1 April and 30 April.
    const QDate desde(mes.year(), mes.month(), 1);
    const QByteArray emision = desde.addDays(-3).toString(QStringLiteral("ddMMyyyy")).toLatin1();
    return "R;" + emision + ';' + desde.toString(QStringLiteral("ddMMyyyy")).toLatin1() + ';' +
           QDate(mes.year(), mes.month(), desde.daysInMonth())
               .toString(QStringLiteral("ddMMyyyy"))
               .toLatin1() +
           ';' + cuit + ";N;0,00" + tasa + ";  \r\n";
}

} // namespace

bool fillDemoRetenciones(db::Connection& connection, QString* error) {
    // The site's folders in whatever letter case they are: the keys name them as found.
    const QString carpetaPadron = carpetaDeDatos(QStringLiteral("padron"));
    const QString carpetaTasas = carpetaDeDatos(QStringLiteral("retenciones"));
    // The demo suppliers' CUITs and a few others, sorted as the province sorts them.
    std::vector<std::pair<QByteArray, QByteArray>> contribuyentes = {
        {"20111111112", "2,50"}, {"20222222223", "1,00"}, {"30709876543", "3,00"},
        {"30712345678", "1,75"}, {"30999999991", "4,00"},
    };
    // With equal-length digits, byte order is also numeric order.
    std::sort(contribuyentes.begin(), contribuyentes.end());
    const QDate hoy = platform::Now().date();
    // addMonths falls back to the last day of a shorter month, so 31 January still leads to
    // February and no month is skipped.
    for (const QDate& mes : {hoy, hoy.addMonths(1)}) {
        QByteArray padron;
        for (const auto& [cuit, tasa] : contribuyentes)
            padron += registroPadron(mes, cuit, tasa);
        const QString nombre =
            QStringLiteral("PadronRGSRet") + mes.toString(QStringLiteral("MMyyyy")) + QStringLiteral(".txt");
        if (!agregaArchivoDemo(platform::paths::joinPath(carpetaPadron, nombre), padron, error)) return false;
    }
    const QString archivoTasas =
        platform::paths::joinPath(carpetaTasas, QStringLiteral("ganancias_GA01.txt"));
    if (!agregaArchivoDemo(archivoTasas,
                 "2024;01;Ferreteria Industrial del Norte S.A.;30712345678;20;\r\n"
                 "2024;01;Distribuidora O'Higgins SRL;30709876543;35;\r\n",
                 error))
        return false;

    // The padron key holds a folder with a trailing slash, while the ARCH_RET_ key holds a full
    // file path.
    const std::pair<QString, QString> config[] = {
        {QStringLiteral("UsaIIBBRetPercOnLine"), QStringLiteral("NO")},
        {QStringLiteral("URLRentas"), QStringLiteral("http://127.0.0.1:8765/DFEServicioConsulta")},
        {QStringLiteral("UserRentas"), QStringLiteral("demo")},
        {QStringLiteral("PasswordRentas"), QStringLiteral("demo")},
        {QStringLiteral("RUTA_PADRON_IIBB_PCIA_BSAS"), carpetaPadron + u'/'},
        {QStringLiteral("ARCH_RET_") + QLatin1String(kCodigoGananciasArchivo), archivoTasas},
    };
    QStringList s;
    for (const auto& [clave, valor] : config) {
        // Removing the key first lets the demo be filled again without piling up rows; other
        // groups keep theirs.
        s << QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE GRUPO = 'DATOS' AND CLAVE = %1")
                 .arg(q(clave));
        s << claveDatos(clave, valor);
    }
    return runDemoStatements(
        connection, s, QStringLiteral("los valores de configuración de retenciones de demostración"), error);
}

} // namespace db::demo
