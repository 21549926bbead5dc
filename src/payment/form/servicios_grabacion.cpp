// Saving and numbering: the save routine, the numbering, and printing and sending after a save.
#include "payment/form/servicios_pago.h"

#include "payment/form/modos_pago.h"
#include "payment/saving/configuracion_pago.h"
#include "payment/saving/grabacion.h"
#include "payment/saving/numeracion.h"

#include "core/suite_programs.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "printing/auxiliar_recibo.h"
#include "printing/imprimir_comprobante.h"

namespace {

// Built on the first call, so a hook can be installed at any point of start-up. It begins empty,
// which means no sending.
EnvioComprobante& envio() {
    static EnvioComprobante e;
    return e;
}

} // namespace

void ServiciosPago::ActualizarDatos(FormularioPago& f) {
    pago::ActualizarDatos(f);
}

void ServiciosPago::AsignarNumeroComprobante(FormularioPago& f) {
    pago::AsignarNumeroComprobante(f);
}

QString ServiciosPago::FNTC(const FormularioPago& f) {
    return pago::FNTC(f);
}

// Only the type and the business unit reach the numbering as plain inputs; the flags and the date
// are accepted for the interface and ignored. Branch, number and letter are passed on by
// reference, so the caller's own strings are the ones changed.
void ServiciosPago::Obtener_Nro_Comprobante(const QString& tc, QString& sucursal, QString& numero,
                                            QString& letra, bool, bool, const QString&,
                                            const QString& unegocio, bool) {
    ast::Obtener_Nro_Comprobante(tc, sucursal, numero, letra, unegocio);
}

// The list goes in with one empty element at index 0 and is returned as the print routine leaves
// it.
QStringList ServiciosPago::GeneraAuxiliarRecibo_PagoCobranza(const QString& tc, const QString& sucursal,
                                                             const QString& numero, const QString& letra,
                                                             const QString& cuenta, int32_t copias,
                                                             int32_t lineasMinimas) {
    QStringList formulas{QString()};
    IMP_Recibos::GeneraAuxiliarRecibo_PagoCobranza(tc, sucursal, numero, letra, cuenta, formulas, copias,
                                                   lineasMinimas);
    return formulas;
}

void ServiciosPago::ImprimirComprobante(const QString& tc, const QString& idComprobante,
                                        const QString& reporte, const QStringList& formulas) {
    // These locals serve this one call: whatever the routine leaves in them is dropped, and the
    // caller gets nothing back.
    QStringList campos{QString()};
    QString seleccion;
    int16_t destino = -1;
    bool esAsiento = false;
    ModGlobal::ImprimirComprobante(tc, idComprobante, QStringLiteral("0"), reporte, campos, seleccion,
                                   formulas, destino, false, QString(), QString(), esAsiento, false);
}

void ServiciosPago::VerificaeMail(const QString& cuenta, const QString& tc, const QString& idComprobante) {
    // Calling an empty std::function throws, so the test is what makes a program without a send
    // form skip this step quietly.
    if (envio()) envio()(cuenta, tc, idComprobante);
}

// The previous hook is discarded, not handed back as instalaPlanillaDatos does, so a caller that
// wants to restore it must keep its own copy.
void instalaEnvioComprobante(EnvioComprobante e) {
    envio() = std::move(e);
}
