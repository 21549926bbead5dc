// Validation and loading: what the form asks until the field rules are in.
#include "payment/form/servicios_pago.h"

#include "payment/form/modos_pago.h"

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

bool esCampo(const CajaTexto& caja, const char* campo) {
    return caja.DataField().compare(QLatin1String(campo), Qt::CaseInsensitive) == 0;
}

} // namespace

QString MensajeCuentaNoValida() {
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("Atencion, para que la cuenta sea valida se debe cumplir que:") + cr + cr +
           QStringLiteral("* La CUENTA existe") + cr + QStringLiteral("* La CUENTA es un Proveedor") + cr +
           QStringLiteral("* La cuenta tiene datos adicionales") + cr + cr +
           QStringLiteral("Verifique los datos y vuelva a intentarlo!!!");
}

bool ServiciosPago::CampoValida(FormularioPago& f, CajaTexto& caja) {
    if (!esCampo(caja, "CABCUENTA")) return true;
    EstadoPago& e = f.estado();
    const QString valor = caja.Text().trimmed();
    if (valor.isEmpty()) {
        if (!e.mGrabando) {
            f.setTextoCampo(QStringLiteral("CABNOMBRE"), QString());
            f.setEtiqueta(QStringLiteral("LblDatos1"), QString());
            f.setEtiqueta(QStringLiteral("LblDatos2"), QString());
        }
        return true;
    }
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO FROM VT_PROVEEDORES "
                                        "with(nolock) WHERE LTRIM(RTRIM(CODIGO)) = ") +
                             literal(valor),
                         rs);
    if (rs.State() == db::adStateClosed || rs.Eof()) {
        gDB().CierraRecordset(rs);
        platform::MsgBox(MensajeCuentaNoValida(), platform::mb::Exclamation,
                         QStringLiteral("Aviso al Operador"));
        e.mErrorValidacion = true;
        return false;
    }
    ExtFunciones& fn = gFunciones();
    caja.setText(fn.CampoATexto(rs[QStringLiteral("CODIGO")].Value()).trimmed());
    const QString nombre = fn.CampoATexto(rs[QStringLiteral("RAZON_SOCIAL")].Value()).trimmed();
    const QString cuit = fn.CampoATexto(rs[QStringLiteral("NUMERO_DOCUMENTO")].Value());
    gDB().CierraRecordset(rs);
    if (!e.mGrabando) {
        f.setTextoCampo(QStringLiteral("CABNOMBRE"), nombre);
        f.setEtiqueta(QStringLiteral("LblCuit"), cuit);
        if (CalculoRetenciones* c = calculoRetenciones()) c->NuevoProveedor(f);
    }
    f.DetalleOn(true);
    if (!e.mGrabando && !e.mLiquidacion) {
        f.InicializaGrids();
        f.CargaLvwPendientes();
        f.CargaLvwCreditos();
    }
    return true;
}

bool ServiciosPago::DatosValidos(FormularioPago& f) {
    EstadoPago& e = f.estado();
    e.mErrorValidacion = false;
    for (int i = 0; i < f.txtfieldsCount() && !e.mErrorValidacion; ++i)
        CampoValida(f, f.txtfields(i));
    return !e.mErrorValidacion;
}

void ServiciosPago::CmdConsultar(FormularioPago&) {}

void ServiciosPago::AsiganarDatosOPG(FormularioPago&) {}
