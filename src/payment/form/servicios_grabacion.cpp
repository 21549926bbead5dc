// Saving and numbering: a save is refused until the save routine is in.
#include "payment/form/servicios_pago.h"

#include "payment/form/modos_pago.h"
#include "payment/saving/configuracion_pago.h"
#include "payment/saving/numeracion.h"

#include "core/suite_programs.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"

namespace {

QString literal(const QString& valor) {
    return gDB().SQLValue(valor, QStringLiteral("'")).toString();
}

} // namespace

void ServiciosPago::ActualizarDatos(FormularioPago& f) {
    platform::MsgBox(QStringLiteral("La grabación de pagos todavía no está disponible."),
                     platform::mb::Exclamation, QStringLiteral("Aviso al Operador"));
    f.estado().mErrorValidacion = true;
}

void ServiciosPago::AsignarNumeroComprobante(FormularioPago& f) {
    pago::AsignarNumeroComprobante(f);
}

QString ServiciosPago::FNTC(const FormularioPago& f) {
    return pago::FNTC(f);
}

void ServiciosPago::Obtener_Nro_Comprobante(const QString& tc, QString& sucursal, QString& numero,
                                            QString& letra, bool, bool, const QString&,
                                            const QString& unegocio, bool) {
    ast::Obtener_Nro_Comprobante(tc, sucursal, numero, letra, unegocio);
}
