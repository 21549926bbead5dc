// Validation and loading: the field rules and the whole-order check are the validation
// library's.
#include "payment/form/servicios_pago.h"

#include "payment/validation/validacion_pago.h"

bool ServiciosPago::CampoValida(FormularioPago& f, CajaTexto& caja) {
    // A supplier typed anew: what the withholding computation read for the last one goes.
    if (!f.estado().mGrabando &&
        caja.DataField().trimmed().compare(QLatin1String("CABCUENTA"), Qt::CaseInsensitive) == 0)
        if (CalculoRetenciones* c = calculoRetenciones()) c->NuevoProveedor(f);
    validacion::CampoValida(f, *this, caja);
    return !f.estado().mErrorValidacion;
}

bool ServiciosPago::DatosValidos(FormularioPago& f) {
    return validacion::DatosValidos(f, *this);
}

void ServiciosPago::CmdConsultar(FormularioPago& f) {
    f.CmdConsultar();
}

void ServiciosPago::AsiganarDatosOPG(FormularioPago& f) {
    f.AsiganarDatosOPG();
}
