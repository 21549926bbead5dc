// Printing, the data sheet, other programs and the login context; the program-wide instance.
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
bool esCampo(const CajaTexto& caja, const char* campo) {
    return caja.DataField().compare(QLatin1String(campo), Qt::CaseInsensitive) == 0;
} // namespace
QString MensajeCuentaNoValida() {
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("Atencion, para que la cuenta sea valida se debe cumplir que:") + cr + cr +
           QStringLiteral("* La CUENTA existe") + cr + QStringLiteral("* La CUENTA es un Proveedor") + cr +
           QStringLiteral("* La cuenta tiene datos adicionales") + cr + cr +
           QStringLiteral("Verifique los datos y vuelva a intentarlo!!!");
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
    ExtFunciones& fn = gFunciones();
    caja.setText(fn.CampoATexto(rs[QStringLiteral("CODIGO")].Value()).trimmed());
    const QString nombre = fn.CampoATexto(rs[QStringLiteral("RAZON_SOCIAL")].Value()).trimmed();
    const QString cuit = fn.CampoATexto(rs[QStringLiteral("NUMERO_DOCUMENTO")].Value());
    gDB().CierraRecordset(rs);
    if (!e.mGrabando) {
        f.setTextoCampo(QStringLiteral("CABNOMBRE"), nombre);
        f.setEtiqueta(QStringLiteral("LblCuit"), cuit);
    f.DetalleOn(true);
    if (!e.mGrabando && !e.mLiquidacion) {
        f.InicializaGrids();
        f.CargaLvwPendientes();
        f.CargaLvwCreditos();
    return true;
bool ServiciosPago::DatosValidos(FormularioPago& f) {
    e.mErrorValidacion = false;
    for (int i = 0; i < f.txtfieldsCount() && !e.mErrorValidacion; ++i)
        CampoValida(f, f.txtfields(i));
    return !e.mErrorValidacion;
void ServiciosPago::CmdConsultar(FormularioPago&) {}
void ServiciosPago::AsiganarDatosOPG(FormularioPago&) {}
void ServiciosPago::ObtieneTotales(FormularioPago& f, platform::Currency& importeEnMediosDePago) {
    // Without the totals computation only the means total is handed back.
    GrillaPago& g = f.MSFlexGrid2();
    platform::Currency medios;
    for (int r = 1; r < g.Rows(); ++r) {
        const QString tipo = g.TextMatrix(r, 0).trimmed().toUpper();
        if (tipo.isEmpty()) continue;
        static const QStringList creditos = {QStringLiteral("ND"),   QStringLiteral("NCC"),
                                             QStringLiteral("NCCP"), QStringLiteral("PG"),
                                             QStringLiteral("PGFP"), QStringLiteral("OPG")};
        if (!creditos.contains(tipo)) medios += gFunciones().TextoAImporte(g.TextMatrix(r, 7));
    importeEnMediosDePago += medios;
void ServiciosPago::CalculaBaseImponible(FormularioPago&, const QString&, const QString&, const QString&,
                                         const QString&, int, platform::Currency) {}
void ServiciosPago::CalculaRetencionAnterior(FormularioPago&) {}
void ServiciosPago::CalculaRetenciones(FormularioPago&) {}
bool ServiciosPago::EsAgenteRetencion() {
    return false;
bool ServiciosPago::EsAgenteRetencionGanancias() {
void ServiciosPago::ActualizarDatos(FormularioPago& f) {
    platform::MsgBox(QStringLiteral("La grabación de pagos todavía no está disponible."),
                     platform::mb::Exclamation, QStringLiteral("Aviso al Operador"));
    f.estado().mErrorValidacion = true;
void ServiciosPago::AsignarNumeroComprobante(FormularioPago& f) {
    pago::AsignarNumeroComprobante(f);
QString ServiciosPago::FNTC(const FormularioPago& f) {
    return pago::FNTC(f);
void ServiciosPago::Obtener_Nro_Comprobante(const QString& tc, QString& sucursal, QString& numero,
                                            QString& letra, bool, bool, const QString&,
                                            const QString& unegocio, bool) {
    ast::Obtener_Nro_Comprobante(tc, sucursal, numero, letra, unegocio);
void ServiciosPago::ImprimeComprobanteSegunTipo(const QString&, const QString&, const QString&,
                                                const QString&) {
    platform::MsgBox(QStringLiteral("La impresión de comprobantes todavía no está disponible."),
                     platform::mb::Information, QStringLiteral("Aviso al Operador"));
}

void ServiciosPago::MostrarPlanilla() {
    platform::MsgBox(QStringLiteral("La planilla de datos todavía no está disponible."),
                     platform::mb::Information, QStringLiteral("Aviso al Operador"));
}

void ServiciosPago::MenuExes(const QString& comando, const QString& parametroAdicional) {
    QString c = comando, p = parametroAdicional;
    long proceso = 0;
    ModGlobal::MenuExes(c, p, proceso);
}

bool ServiciosPago::EsAdminCentral(const QString& usuario) {
    const QVariant v =
        gDB().DatosTabla(QStringLiteral("TA_USUARIOS"), usuario, QStringLiteral("ADMINCENTRAL"),
                         QStringLiteral("NOMBRE"), 8, QString(), true, true);
    const QString t = gFunciones().CampoATexto(v).trimmed();
    return !t.isEmpty() && t != QLatin1String("0") &&
           t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

void ServiciosPago::ConfirmaTransacciones(bool cierreFormulario) {
    ModGlobal::ConfirmaTransacciones(cierreFormulario);
}

namespace {

std::shared_ptr<ServiciosPago>& actual() {
    static std::shared_ptr<ServiciosPago> s = std::make_shared<ServiciosPago>();
    return s;
}

} // namespace

ServiciosPago& gServiciosPago() {
    return *actual();
}

std::shared_ptr<ServiciosPago> instalaServiciosPago(std::shared_ptr<ServiciosPago> s) {
    auto anterior = actual();
    actual() = s ? std::move(s) : std::make_shared<ServiciosPago>();
    return anterior;
}
