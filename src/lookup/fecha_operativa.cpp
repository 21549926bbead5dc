// The operating-date window of the company.
#include "lookup/def_qconsulta.h"

#include "db/statements.h"
#include "platform/dates.h"
#include "platform/dialogs.h"

namespace {

const QDate kDiaCero(1899, 12, 30);

QString lee(const char* clave) {
    try {
        return db::contexto::Cfg(QString::fromLatin1(clave)).trimmed();
    } catch (...) {
        return {};
    }
}

QDate comoFecha(const QString& texto) {
    try {
        if (platform::IsDate(QVariant(texto))) return platform::CDate(QVariant(texto)).date();
    } catch (...) {
    }
    return kDiaCero;
}

} // namespace

namespace Def_QConsulta {

bool ValidarFechaOperativa(const QDate& Fecha) {
    if (!platform::IsDate(QVariant(lee("FECHAOPERDESDE"))))
        platform::MsgBox(
            QStringLiteral("Verifique la configuracion FECHA DESDE en Fechas Operativas Posibles"),
            platform::mb::Critical, QStringLiteral("AVISO AL OPERADOR"));
    if (!platform::IsDate(QVariant(lee("FECHAOPERHASTA"))))
        platform::MsgBox(
            QStringLiteral("Verifique la configuracion FECHA HASTA en Fechas Operativas Posibles"),
            platform::mb::Critical, QStringLiteral("AVISO AL OPERADOR"));
    const QDate desde = comoFecha(lee("FECHAOPERDESDE"));
    const QDate hasta = comoFecha(lee("FECHAOPERHASTA"));
    return desde <= Fecha && Fecha <= hasta;
}

} // namespace Def_QConsulta
