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

void ServiciosPago::ObtieneTotales(FormularioPago& f, platform::Currency& importeEnMediosDePago) {
    if (CalculoRetenciones* c = calculoRetenciones()) {
        importeEnMediosDePago = c->ObtieneTotales(f);
        return;
    }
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
    }
    importeEnMediosDePago += medios;
}

void ServiciosPago::CalculaBaseImponible(FormularioPago& f, const QString& tco, const QString& suc,
                                         const QString& nro, const QString& letra, int enFila,
                                         platform::Currency pagosACuenta) {
    if (CalculoRetenciones* c = calculoRetenciones())
        c->CalculaBaseImponible(f, tco, suc, nro, letra, enFila, pagosACuenta);
}

void ServiciosPago::CalculaRetencionAnterior(FormularioPago& f) {
    if (CalculoRetenciones* c = calculoRetenciones()) c->CalculaRetencionAnterior(f);
}

void ServiciosPago::CalculaRetenciones(FormularioPago& f) {
    if (CalculoRetenciones* c = calculoRetenciones()) c->CalculaRetenciones(f);
}

bool ServiciosPago::EsAgenteRetencion() {
    CalculoRetenciones* c = calculoRetenciones();
    return c && c->EsAgenteRetencion();
}

bool ServiciosPago::EsAgenteRetencionGanancias() {
    CalculoRetenciones* c = calculoRetenciones();
    return c && c->EsAgenteRetencionGanancias();
}

void ServiciosPago::ActualizarDatos(FormularioPago& f) {
    platform::MsgBox(QStringLiteral("La grabación de pagos todavía no está disponible."),
                     platform::mb::Exclamation, QStringLiteral("Aviso al Operador"));
    f.estado().mErrorValidacion = true;
}

void ServiciosPago::AsignarNumeroComprobante(FormularioPago& f) {
    f.estado().mTC = FNTC(f);
}

QString ServiciosPago::FNTC(const FormularioPago& f) {
    const EstadoPago& e = f.estado();
    return TipoComprobante(e.mProforma, e.mOrdenDePago, e.mSinMedios);
}

void ServiciosPago::Obtener_Nro_Comprobante(const QString& tc, QString& sucursal, QString& numero,
                                            QString& letra, bool, bool, const QString&, const QString&,
                                            bool) {
    if (tc.trimmed().isEmpty()) return;
    // The next number after the highest of the type, branch and letter already stored.
    const QString suc = sucursal.trimmed().isEmpty() ? QStringLiteral("0001") : sucursal.trimmed();
    const QString let = letra.trimmed().isEmpty() ? QStringLiteral("X") : letra.trimmed();
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT MAX(Numero) AS ULTIMO FROM V_MV_CPTE WHERE TC = ") +
                             literal(tc.trimmed()) + QStringLiteral(" AND sucursal = ") + literal(suc) +
                             QStringLiteral(" AND Letra = ") + literal(let),
                         rs);
    qint64 ultimo = numero.trimmed().toLongLong();
    if (rs.State() != db::adStateClosed && !rs.Eof())
        ultimo =
            std::max(ultimo, gFunciones().CampoATexto(rs[QStringLiteral("ULTIMO")].Value()).toLongLong());
    gDB().CierraRecordset(rs);
    sucursal = suc;
    numero = QString::number(ultimo + 1).rightJustified(8, QLatin1Char('0'));
    letra = let;
}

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

namespace {

std::shared_ptr<CalculoRetenciones>& calculoActual() {
    static std::shared_ptr<CalculoRetenciones> c;
    return c;
}

} // namespace

std::shared_ptr<CalculoRetenciones> instalaCalculoRetenciones(std::shared_ptr<CalculoRetenciones> c) {
    auto anterior = calculoActual();
    calculoActual() = std::move(c);
    return anterior;
}

CalculoRetenciones* calculoRetenciones() {
    return calculoActual().get();
}
