// Security synonyms: a user who is not an administrator reads the SS_ views, not the tables.
#include "db/dbdll.h"

#include <QHash>
#include <QRegularExpression>

namespace {

const QString kMarca = QStringLiteral("@Admin_");

QString sinMarcas(QString texto) {
    return texto.remove(kMarca, Qt::CaseInsensitive);
}

// Every whole-name reference: at the start or end of the text, after a blank, "(", ",", "{",
// "[" or a qualifying ".", and before a blank, ".", ",", ")", "]", "}" or ";". A name glued
// to a marker ("@Admin_T") or to a longer name ("SS_T", "T_CCOSTO") is left alone.
QRegularExpression patronDe(const QString& tabla) {
    return QRegularExpression(QStringLiteral(R"((^|[\s(,{\[.]))") + QRegularExpression::escape(tabla) +
                                  QStringLiteral(R"((?=$|[\s.,)\]};]))"),
                              QRegularExpression::CaseInsensitiveOption);
}

// Every statement of a user who is not an administrator passes here, the sign-in's own among
// them: a text that does not hold the name at all is left as it is without a pattern, and each
// pattern is compiled once per thread, not once per statement.
QString reemplazaNombre(const QString& texto, const QString& tabla, const QString& vista) {
    if (!texto.contains(tabla, Qt::CaseInsensitive)) return texto;
    thread_local QHash<QString, QRegularExpression> patrones;
    auto it = patrones.find(tabla);
    if (it == patrones.end()) it = patrones.insert(tabla, patronDe(tabla));
    QString salida = texto;
    return salida.replace(*it, QStringLiteral("\\1") + vista);
}

bool exento(const QStringList& programas) {
    const QString nombre = db::session::nombreEjecutable();
    for (const QString& p : programas)
        if (nombre.compare(p, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

QString DB_Dll::SS_TSinonimos(const QString& Sentencia) const {
    if (gEsAdmin) return sinMarcas(Sentencia);
    if (Sentencia.contains(QLatin1String("MV_ASIENTOS"), Qt::CaseInsensitive) &&
        !db::session::gConfidencialidad)
        return sinMarcas(Sentencia);

    QString texto = reemplazaNombre(Sentencia, QStringLiteral("MA_CUENTAS"), QStringLiteral("SS_MA_CUENTAS"));
    if (texto.contains(kMarca, Qt::CaseInsensitive)) {
        // One marker anywhere keeps every reference to the accounts on the table.
        texto.replace(QStringLiteral("@Admin_MA_CUENTAS"), QStringLiteral("MA_CUENTAS"), Qt::CaseInsensitive);
        texto.replace(QStringLiteral("SS_MA_CUENTAS"), QStringLiteral("MA_CUENTAS"), Qt::CaseInsensitive);
    }
    if (!exento({QStringLiteral("BXSTOCK"), QStringLiteral("BXDEPOSITOS")}))
        texto = reemplazaNombre(texto, QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("SS_V_TA_DEPOSITO"));
    texto = reemplazaNombre(texto, QStringLiteral("MV_ASIENTOS"), QStringLiteral("SS_MV_ASIENTOS"));
    if (!exento({QStringLiteral("BXTRANS"), QStringLiteral("BXPRODUCCION")}))
        texto = reemplazaNombre(texto, QStringLiteral("V_TA_FAMILIAS"), QStringLiteral("SS_V_TA_FAMILIAS"));
    texto = reemplazaNombre(texto, QStringLiteral("V_TA_CAJAS"), QStringLiteral("SS_V_TA_CAJAS"));
    texto = reemplazaNombre(texto, QStringLiteral("AC_CUENTASDIARIO"), QStringLiteral("SS_AC_CUENTASDIARIO"));
    texto = reemplazaNombre(texto, QStringLiteral("AC_CUENTASDIARIO_CCOSTO"),
                            QStringLiteral("SS_AC_CUENTAS_DIARIO_CCOSTO"));
    return sinMarcas(texto);
}
