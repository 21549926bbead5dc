// Numbering the payment order on the form: letter, voucher type, point of sale and number.
#include "payment/saving/cabecera_pago.h"
#include "payment/saving/configuracion_pago.h"
#include "payment/saving/numeracion.h"
#include "payment/saving/numeracion_comun.h"
#include "payment/saving/trampa_numeracion.h"

#include "payment/modelo/formulario_pago.h"

#include "core/config_store.h"
#include "core/login_context.h"
#include "lookup/def_qconsulta.h"

namespace pago {

// Builds the payment form's voucher identity step by step: a letter from the company's and the
// supplier's IVA condition, then the type, then branch and number from that type's book. The
// header texts are written in the last step, so a SalidaRutina thrown earlier leaves them as they
// were, although the form's mTC may already have changed. The book chosen stays in gTalonario for
// the advance after the save.
void AsignarNumeroComprobante(FormularioPago& f) {
    auto trampa = ast::detalle::Trampa::DeUtilidades(QStringLiteral("AsignarNumeroComprobante"));
    EstadoPago& e = f.estado();
    try {
        QString empresa, proveedor, letra, sucursal, numero;
        trampa.paso([&] { empresa = ModGlobal::Cfg(QStringLiteral("CONDIVA")); });
        trampa.paso([&] {
            proveedor = gFunciones().CampoATexto(gDB().DatosTabla(
                QStringLiteral("MA_CUENTASADIC"), detalle::textoCabecera(f, QStringLiteral("CABCUENTA")),
                QStringLiteral("IVA"), QStringLiteral("Codigo"), 8, QString(), false, false));
        });
        trampa.paso([&] { letra = Def_QConsulta::ObtenerLetraComprobante(empresa, proveedor); });
        trampa.paso([&] { e.mTC = FNTC(f); });
        // The X replaces the letter worked out above and must be set before the numbering call,
        // because the letter takes part in choosing the book.
        if (e.mOrdenDePago) letra = QStringLiteral("X");
        // With no business unit on the form, the numbering below uses whatever unit the global
        // already holds.
        if (!e.mUNegocio.trimmed().isEmpty()) ModGlobal::gUNegocio = ast::detalle::codigo4(e.mUNegocio);
        trampa.paso(
            [&] { ast::Obtener_Nro_Comprobante(e.mTC, sucursal, numero, letra, ModGlobal::gUNegocio); });
        trampa.paso([&] {
            // Zero-filled to the fixed widths of an identity: branch 1 becomes "0001" and number
            // 125 becomes "00000125".
            detalle::setTextoCabecera(f, QStringLiteral("SUCURSAL"),
                                      ast::detalle::ceros(gFunciones().TextoAEntero(sucursal), 4));
            detalle::setTextoCabecera(f, QStringLiteral("NUMERO"),
                                      ast::detalle::ceros(gFunciones().TextoAEntero(numero), 8));
            detalle::setTextoCabecera(f, QStringLiteral("LETRA"), letra.trimmed());
        });
    } catch (const ast::detalle::SalidaRutina&) {
    }
}

} // namespace pago
