// The operating-date window of the company.
#include "lookup/def_qconsulta.h"

#include "db/statements.h"
#include "platform/dates.h"
#include "platform/dialogs.h"

namespace {

const QDate kDiaCero(1899, 12, 30);

// A setting that can't be read counts as empty, so the checks below treat it like one that holds
// no date.
QString lee(const char* clave) {
    try {
        return db::contexto::Cfg(QString::fromLatin1(clave)).trimmed();
    } catch (...) {
        return {};
    }
}

// A setting that is no date keeps day zero: the window then admits nothing.
QDate comoFecha(const QString& texto) {
    return platform::FechaGuardada(QVariant(texto)).value_or(kDiaCero);
}

} // namespace

namespace Def_QConsulta {

// A bad bound is announced but doesn't end the check. Without a usable start the window is open
// from 1899; without a usable end it rejects later dates, so 10/05/2024 fails.
bool ValidarFechaOperativa(const QDate& Fecha) {
    // Both boxes can appear in one call, since neither check returns.
    if (!platform::FechaGuardada(QVariant(lee("FECHAOPERDESDE"))))
        platform::MsgBox(
            QStringLiteral("Verifique la configuracion FECHA DESDE en Fechas Operativas Posibles"),
            platform::mb::Critical, QStringLiteral("AVISO AL OPERADOR"));
    if (!platform::FechaGuardada(QVariant(lee("FECHAOPERHASTA"))))
        platform::MsgBox(
            QStringLiteral("Verifique la configuracion FECHA HASTA en Fechas Operativas Posibles"),
            platform::mb::Critical, QStringLiteral("AVISO AL OPERADOR"));
    const QDate desde = comoFecha(lee("FECHAOPERDESDE"));
    const QDate hasta = comoFecha(lee("FECHAOPERHASTA"));
    return desde <= Fecha && Fecha <= hasta;
}

} // namespace Def_QConsulta
