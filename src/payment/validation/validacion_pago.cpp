// The validation entry of the payment form, its rules per column and the whole-order check.
#include "payment/validation/validacion_pago.h"

#include "payment/accounts/chequeras.h"
#include "payment/accounts/clase_linea_medio.h"
#include "payment/accounts/cotizacion.h"
#include "payment/accounts/cuentas_medios.h"
#include "payment/accounts/tipos_credito.h"
#include "payment/modelo/formulario_pago.h"
#include "payment/modelo/servicios_formulario.h"
#include "payment/saving/numeracion.h"
#include "payment/validation/recorrido_pago.h"

#include "core/config_preload.h"
#include "core/config_store.h"
#include "core/login_context.h"
#include "core/modglobal_convert.h"
#include "core/decimales.h"
#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "lookup/def_qconsulta.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/importe_tecleado.h"
#include "platform/numbers.h"
#include "platform/regional.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using platform::Currency;
namespace mb = platform::mb;

namespace {

using validacion::recorrido::igual;
using validacion::recorrido::importeDeTexto;
using validacion::recorrido::IndiceDelChequeo;
using validacion::recorrido::EditorDelChequeo;
using validacion::recorrido::VistasRetenidas;
using validacion::recorrido::BarraDelChequeo;
using validacion::recorrido::DialogosInstalados;
using validacion::recorrido::olvidaFilas;
using validacion::recorrido::lineaDelComprobante;
using validacion::recorrido::enChequeo;
using validacion::recorrido::CuentaMedio;
using validacion::recorrido::CuentasDelChequeo;
using validacion::recorrido::CuentasRetenidas;
using validacion::recorrido::retenida;

const QString kTitulo = QStringLiteral("Aviso al operador...");
const QString kRequeridos = QStringLiteral(
    "SUCURSAL , NUMERO , LETRA , NOMBRE , DOMICILIO , LOCALIDAD , CODIGOPOSTAL , CondicionIVA , "
    "DOCUMENTOTIPO , IDCOND_CPRA_VTA , IDPROVINCIA , CLASEPR , IdMotivoVta");

QDate fechaDeCabecera(const QString& texto);

// A date as the engine reads it whatever the workstation's order; error 13 when it is none.
QString litFecha(const QString& fecha) {
    const QDateTime f(fechaDeCabecera(fecha), QTime(0, 0));
    return QStringLiteral("CONVERT(DATETIME, '") + f.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral("', 120)");
}

QString texto(const db::Recordset& rs, const QString& columna) {
    return gFunciones().CampoATexto(rs.Fields(columna).Value());
}

// A read-only query, closed when it goes.
struct Consulta {
    db::Recordset rs;
    explicit Consulta(const QString& sql) { rs.Open(sql, gDB().gCnn); }
    ~Consulta() {
        try {
            if (rs.State() != db::adStateClosed) rs.Close();
        } catch (...) {
        }
    }
    bool hay() const { return rs.State() == db::adStateOpen && !rs.Eof(); }
    QString operator()(const char* columna) const { return texto(rs, QString::fromLatin1(columna)); }
};

CajaTexto* campo(FormularioPago& f, const QString& nombre) {
    for (int i = 0; i < f.txtfieldsCount(); ++i)
        if (igual(f.txtfields(i).DataField().trimmed(), nombre)) return &f.txtfields(i);
    return nullptr;
}
QString textoCampo(FormularioPago& f, const char* nombre) {
    CajaTexto* c = campo(f, QString::fromLatin1(nombre));
    return c ? c->Text() : QString();
}
void ponCampo(FormularioPago& f, const char* nombre, const QString& valor) {
    if (CajaTexto* c = campo(f, QString::fromLatin1(nombre))) c->setText(valor);
}

QString hoy() {
    return platform::Date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Zeros on the left up to `ancho` for a whole number; any other text stays as it is.
QString mascara(const QString& valor, int ancho) {
    bool ok = false;
    const qlonglong n = valor.trimmed().toLongLong(&ok);
    if (!ok) return valor;
    const QString s = QString::number(n < 0 ? -n : n).rightJustified(ancho, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + s : s;
}

QString ceros(const QString& valor, int ancho) {
    return QString::number(gFunciones().TextoAEntero(valor)).rightJustified(ancho, QLatin1Char('0'));
}

QString datoTabla(const QString& tabla, const QString& valor, const QString& devuelto, const QString& clave) {
    return gDB().DatosTabla(tabla, valor, devuelto, clave, 8, QString(), true, false).toString().trimmed();
}

bool existeEn(const QString& tabla, const QString& columna, const QString& valor) {
    Consulta c(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" with(nolock) WHERE LTRIM(RTRIM(") +
               columna + QStringLiteral(")) = ") + db::sqlLiteral(valor.trimmed()));
    return c.hay();
}

// One validation: the value, its column, the message and what the rules ask of the end.
struct Validacion {
    FormularioPago& f;
    ServiciosFormulario& s;
    CajaTexto& caja;
    EstadoPago& e;
    QString valor;
    QString columna;
    QString mensaje;
    bool totales = false;
    bool fin = false;
    bool sinFinal = false;
    std::vector<platform::StepRunner::Step> pasos;

    // A step that runs only while no rule ended the validation.
    void paso(std::function<void()> fn) {
        pasos.push_back([this, fn = std::move(fn)] {
            if (!fin) fn();
        });
    }
    void rechaza(const QString& m) {
        e.mErrorValidacion = true;
        mensaje = m;
        fin = true;
    }
    bool grabando() const { return e.mGrabando; }
};

QString MensajeDecimales(int decimales) {
    return QStringLiteral("Campo Importe: Se admiten hasta %1 decimales").arg(decimales);
}

// The largest amount an order can hold, as the clerk reads it.
const QString kMayorImporte = QStringLiteral("922.337.203.685.477,58");

// Each figure the order computes from its lines, with `importe` in place of the current cell of
// `g` (which still holds its earlier text): the debits, their taxable base, the means with
// withholdings and discounts, the credits and what the means leave over or owe. The withholdings
// are the base times a rate of at most 100 %, computed wide: they fit when the base does. The
// message names the first figure past an amount's limit; none when every figure fits.
std::optional<QString> desbordaTotales(FormularioPago& f, GrillaPago& g, Currency importe) {
    GrillaPago& docs = f.MSFlexGrid1();
    GrillaPago& medios = f.MSFlexGrid2();
    __int128 debitos = 0, base = 0, noGravado = 0;
    // The amounts as kept line by line: the whole-order check runs this for every line, and
    // reading them all each time made a save of thousands of documents wait minutes. A grid whose
    // lines cannot all be read is read here, where its error is met.
    SumasGrilla& sumas = f.SumasDocumentos();
    if (sumas.alDia(docs)) {
        debitos = sumas.sumaAncha(0);
        base = sumas.sumaAncha(1);
        noGravado = sumas.sumaAncha(2);
        if (&g == &docs) debitos -= sumas.valor(g.Row(), 0).raw();
    } else {
        for (int fila = 1; fila < docs.Rows(); ++fila) {
            if (&g != &docs || fila != g.Row()) debitos += gFunciones().TextoAImporte(docs.TextMatrix(fila, 5)).raw();
            base += gFunciones().TextoAImporte(docs.TextMatrix(fila, 6)).raw();
            noGravado += gFunciones().TextoAImporte(docs.TextMatrix(fila, 7)).raw();
        }
    }
    if (&g == &docs) debitos += importe.raw();
    __int128 pagado = 0, creditos = 0;
    for (int fila = 1; fila < medios.Rows(); ++fila) {
        const QString codigo = medios.TextMatrix(fila, 0).trimmed();
        const bool actual = &g == &medios && fila == g.Row();
        if (codigo.isEmpty() && !actual) continue;
        const int64_t v = actual ? importe.raw() : importeDeTexto(medios.TextMatrix(fila, 7)).raw();
        (ast::EsTipoCredito(codigo) ? creditos : pagado) += v;
    }
    for (TotalPago t : {TotalPago::Descuentos, TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA,
                        TotalPago::RetSUSS})
        pagado += importeDeTexto(f.Total(t).Text()).raw();
    const struct {
        __int128 valor;
        const char* que;
    } cifras[] = {
        {debitos, "La suma de los comprobantes pagados"},
        {base, "La base imponible de los comprobantes pagados"},
        {noGravado, "El importe no gravado de los comprobantes pagados"},
        {base + noGravado, "La base de las retenciones"},
        {pagado, "La suma de los medios de pago, retenciones y descuentos"},
        {creditos, "La suma de los créditos aplicados"},
        {pagado + creditos, "Lo pagado con medios, retenciones, descuentos y créditos"},
        {pagado + creditos - debitos, "La diferencia entre lo pagado y los comprobantes"},
    };
    for (const auto& c : cifras)
        if (c.valor > std::numeric_limits<int64_t>::max() || c.valor < std::numeric_limits<int64_t>::min())
            return QString::fromUtf8(c.que) + QStringLiteral(" supera el mayor importe posible (") + kMayorImporte +
                   QStringLiteral(").");
    return std::nullopt;
}

// ---- Header: dates, total, withholding codes ----

// A header date as its box's Enter reads it, so Enter, leaving the box and saving agree; one that
// is none is the conversion error the field's error treatment expects.
QDate fechaDeCabecera(const QString& texto) {
    return platform::FechaTecleadaOError(texto);
}

void reglaFecha(Validacion& v) {
    v.paso([&v] {
        // The date mask emptied leaves only its slashes: that is no date typed at all.
        if (QString(v.valor).remove(u'/').trimmed().isEmpty()) {
            v.caja.setText(hoy());
            v.rechaza(QStringLiteral("Debe informar la fecha!!!"));
        } else if (!platform::FechaTecleada(v.valor)) {
            v.rechaza(QStringLiteral("La Fecha Ingresada no es valida!!!"));
        }
    });
    v.paso([&v] { ModGlobal::gPeriodo = ModGlobal::ObtienePeriodo(v.valor); });
    v.paso([&v] {
        if (!Def_QConsulta::ValidarFechaOperativa(fechaDeCabecera(v.valor)))
            v.rechaza(QStringLiteral("La Fecha Ingresada esta fuera del Rango de Fechas Posibles"));
    });
    // The order's payment date follows the date as the clerk leaves it; the save's check keeps
    // the one the clerk set and fills only an empty one.
    v.paso([&v] {
        if (!v.e.mOrdenDePago) return;
        if (v.grabando() && !textoCampo(v.f, "VENCIMIENTO").trimmed().isEmpty()) return;
        ponCampo(v.f, "VENCIMIENTO", v.valor);
    });
    v.paso([&v] { v.s.CalculaRetencionAnterior(v.f); });
    v.paso([&v] {
        if (igual(CierreAperturaCaja::EstadoCaja(ModGlobal::gCaja, v.valor), QStringLiteral("Cerrado")))
            v.rechaza(QStringLiteral("La caja ") + ModGlobal::gCaja.trimmed() +
                      QStringLiteral(" se encuentra cerrada para la fecha ") + v.valor);
    });
}

void reglaVencimiento(Validacion& v) {
    v.paso([&v] {
        if (!v.e.mOrdenDePago) return;
        if (!platform::FechaTecleada(v.valor)) {
            v.rechaza(QStringLiteral("La Fecha Ingresada no es valida!!!"));
            return;
        }
        const QDate pago = fechaDeCabecera(v.valor);
        const QDate fecha = fechaDeCabecera(textoCampo(v.f, "FECHA"));
        if (pago < fecha)
            v.rechaza(
                QStringLiteral("La Fecha de Pago debe ser superior o igual a la Fecha del comprobante"));
    });
}

void reglaTotal(Validacion& v) {
    v.paso([&v] {
        if (v.e.mOrdenDePago && v.grabando()) {
            if (v.valor.isEmpty()) return v.rechaza(QStringLiteral("Debe informar el Total a Pagar"));
            if (!validacion::EsNumero(v.valor))
                return v.rechaza(QStringLiteral("Campo Importe: Se requiere un valor numerico"));
        }
        const int decimales = ModGlobal::DecimalesConfigurados();
        if (platform::DecimalesTecleados(v.valor).value_or(0) > decimales)
            return v.rechaza(MensajeDecimales(decimales));
        v.totales = true;
    });
}

void reglaRetencion(Validacion& v) {
    v.paso([&v] {
        if (!v.valor.isEmpty() &&
            !existeEn(QStringLiteral("V_TA_RETENCIONES"), QStringLiteral("IDRETENCION"), v.valor))
            return v.rechaza(QStringLiteral("Codigo de Retencion inexistente!!!"));
        v.totales = true;
    });
    v.paso([&v] {
        if (!v.grabando()) v.s.CalculaRetencionAnterior(v.f);
    });
}

// ---- Supplier account ----

// What the supplier's Enter loaded, taken away again: the header read from it, both grids,
// both lists and their totals (the code typed stays, for the clerk to see and mend).
void vaciaProveedor(Validacion& v) {
    v.f.InicializaGrids();
    v.f.LvwPendientes().ClearItems();
    v.f.LvwCreditos().ClearItems();
    v.e.mTotalPendientes = Currency();
    v.e.mCuentaCargada.clear();
    for (const char* c : {"CABNOMBRE", "CONCEPTO", "RETGAN_IdRetencion", "RETIBR_IdRetencion",
                          "RETIVA_IdRetencion", "RETSUSS_IdRetencion"})
        ponCampo(v.f, c, QString());
    for (const char* e : {"LblDatos1", "LblDatos2", "LblCuit", "LblPendientes", "lblCreditosPendientes", "LblSaldo"})
        v.f.setEtiqueta(QString::fromLatin1(e), QString());
    Currency medios;
    v.f.ObtieneTotales(medios);
}

void reglaCuenta(Validacion& v) {
    auto fila = std::make_shared<std::unique_ptr<Consulta>>();
    auto vacio = std::make_shared<bool>(false);
    v.paso([&v] {
        if (v.grabando()) return;
        gAlicuotaIIBBEnLinea().reset();
        v.e.mAlicuotaGan.reset();
        v.e.mAlicuotaIIBB.reset();
        v.e.mAlicuotaIVA.reset();
        v.e.mAlicuotaSUSS.reset();
    });
    v.paso([&v, vacio] {
        *vacio = v.valor.isEmpty();
        if (*vacio && !v.grabando()) {
            v.f.setEtiqueta(QStringLiteral("LblDatos1"), QString());
            v.f.setEtiqueta(QStringLiteral("LblDatos2"), QString());
            ponCampo(v.f, "CABNOMBRE", QString());
        }
    });
    v.paso([&v, vacio] {
        if (*vacio) return;
        QString cuenta = v.valor;
        bool porOpcional = false;
        if (ModGlobal::ExisteCuenta(cuenta, nullptr, true, porOpcional)) {
            v.valor = cuenta.trimmed();
            v.caja.setText(v.valor);
        }
    });
    v.paso([&v, vacio, fila] {
        if (*vacio) return;
        *fila = std::make_unique<Consulta>(
            QStringLiteral("SELECT * FROM VT_PROVEEDORES with(nolock) WHERE CODIGO = ") +
            db::sqlLiteral(v.valor));
        if ((*fila)->hay()) return;
        *fila = std::make_unique<Consulta>(
            QStringLiteral(
                "SELECT MA_CUENTAS.*, MA_CUENTASADIC.*,MA_CUENTAS.DESCRIPCION AS  Razon_Social FROM "
                "MA_CUENTAS  with(nolock) INNER JOIN  MA_CUENTASADIC ON  MA_CUENTAS.Codigo = "
                "MA_CUENTASADIC.Codigo WHERE MA_CUENTAS.Codigo  = ") +
            db::sqlLiteral(v.valor));
        if (!(*fila)->hay()) v.rechaza(MensajeCuentaNoValida());
    });
    // A read that failed and was ignored leaves no row: the steps that need it pass over it.
    auto leida = [fila] { return *fila && (*fila)->hay(); };
    v.paso([&v, vacio, fila, leida] {
        if (*vacio || !leida()) return;
        const QString bloqueo = (**fila)("BLOQUEO").trimmed();
        if (!bloqueo.isEmpty() && ModGlobal::ConvierteABooleano(bloqueo, false))
            v.rechaza(QStringLiteral("La cuenta ") + v.valor + QStringLiteral(" se encuentra BLOQUEADA."));
    });
    v.paso([&v, vacio] {
        if (*vacio) return;
        if (!ModGlobal::ValidaCuentaUsuario(ModGlobal::gUsuarioSistema, v.valor))
            v.rechaza(QStringLiteral("La Cuenta: ") + v.valor + QStringLiteral(" esta reservada."));
    });
    // The lists belong to the account they were loaded for: an account typed over and never
    // confirmed would be saved with the other supplier's vouchers.
    v.paso([&v] {
        if (v.grabando() && !igual(v.valor, v.e.mCuentaCargada.trimmed()))
            v.rechaza(
                QStringLiteral("El proveedor fue cambiado sin confirmarlo; confirme la cuenta con Enter "
                               "para cargar sus comprobantes."));
    });
    v.paso([&v, vacio, fila, leida] {
        if (*vacio || v.grabando() || !leida()) return;
        const Consulta& r = **fila;
        const QString nombre = r("razon_social").trimmed();
        ponCampo(v.f, "CABNOMBRE", nombre);
        ponCampo(v.f, "CONCEPTO",
                 (v.e.mOrdenDePago ? QStringLiteral("O. de Pago: ") : QStringLiteral("Pago: ")) + nombre);
        const struct {
            const char* campo;
            TotalPago caja;
        } retenciones[] = {{"RETGAN_IdRetencion", TotalPago::RetGan},
                           {"RETIBR_IdRetencion", TotalPago::RetIB},
                           {"RETIVA_IdRetencion", TotalPago::RetIVA},
                           {"RETSUSS_IdRetencion", TotalPago::RetSUSS}};
        for (const auto& c : retenciones) {
            const QString codigo = r(c.campo).trimmed();
            ponCampo(v.f, c.campo, codigo);
            // A withholding the new supplier has no code for goes, typed or computed: the manual
            // switch would keep it and the order would withhold it under no code.
            if (v.e.mAgenteRetencion && codigo.isEmpty()) {
                v.f.Total(c.caja).setText(QString());
                v.f.setColoresTotal(c.caja, QColor(Qt::white), QColor(Qt::black));
            }
        }
        v.f.setEtiqueta(QStringLiteral("LblDatos1"), QStringLiteral(" Domicilio: ") + r("Calle").trimmed() +
                                                         QLatin1Char(' ') + r("Numero").trimmed());
        // Postcode and city apart, as an address is written.
        v.f.setEtiqueta(QStringLiteral("LblDatos2"),
                        (r("CPostal").trimmed() + QLatin1Char(' ') + r("Localidad").trimmed()).trimmed() +
                            QStringLiteral(" Telefono: ") + r("Telefono").trimmed());
        v.f.setEtiqueta(QStringLiteral("LblCuit"), r("NUMERO_DOCUMENTO"));
        v.e.mCondIvaProveedor = r("iva");
    });
    v.paso([&v, vacio, fila] {
        fila->reset();
        if (*vacio || v.grabando()) return;
        v.s.AsignarNumeroComprobante(v.f);
    });
    v.paso([&v, vacio] {
        if (!*vacio) v.f.DetalleOn(true);
    });
    v.paso([&v, vacio] {
        if (*vacio || v.grabando()) return;
        if (v.e.mLiquidacion) {
            ListaDesplegable& cmb = v.f.Desplegable(QStringLiteral("CmbOrden"));
            cmb.Clear();
            cmb.AddItem(QStringLiteral("Seleccione una O.de Pago"));
            Consulta c(
                QStringLiteral("SELECT IdComprobante FROM v_mv_cpte with(nolock) WHERE cuenta = ") +
                db::sqlLiteral(textoCampo(v.f, "CABCUENTA")) +
                QStringLiteral(" AND tc = 'OPG' AND ANULADA = 0 AND (tcorigen = '' OR tcorigen IS NULL)"));
            bool alguna = false;
            for (; c.hay(); c.rs.MoveNext()) {
                cmb.AddItem(QStringLiteral("O.de Pago: ") + c("IdComprobante"));
                alguna = true;
            }
            if (!alguna) cmb.AddItem(QStringLiteral("Sin O. de Pago"));
            cmb.setListIndex(0);
        } else {
            v.f.InicializaGrids();
            // Vouchers whose totals pass an amount's limit cannot be paid in one order: the
            // supplier is refused whole, never left half-loaded with totals that say nothing.
            const char* que = "El total de los comprobantes pendientes del proveedor";
            try {
                v.f.CargaLvwPendientes();
                que = "El total de los anticipos y créditos pendientes del proveedor";
                v.f.CargaLvwCreditos();
            } catch (const platform::VbError& err) {
                if (err.number() != platform::err::Overflow) throw;
                vaciaProveedor(v);
                return v.rechaza(QString::fromUtf8(que) + QStringLiteral(" supera el mayor importe posible (") +
                                 kMayorImporte + QStringLiteral("): no se puede cargar en una orden."));
            }
        }
        v.e.mCuentaCargada = v.valor;
    });
    v.paso([&v] {
        if (v.grabando()) return;
        const QString t = datoTabla(QStringLiteral("TA_COMPROBANTES"), v.s.FNTC(v.f),
                                    QStringLiteral("ModificaNumeracion"), QStringLiteral("Codigo"));
        const bool habilita = !t.isEmpty() && ModGlobal::ConvierteABooleano(t, true);
        for (const char* c : {"SUCURSAL", "NUMERO", "LETRA"})
            if (CajaTexto* caja = campo(v.f, QString::fromLatin1(c))) caja->setEnabled(habilita);
    });
    v.paso([&v] { Tooltip::MuestraAlertasCliente(v.valor); });
}

// ---- Voucher number ----

void reglaSucursal(Validacion& v) {
    v.paso([&v] {
        v.caja.setText(mascara(v.valor, 4));
        QString numero;
        if (!ast::ValidaPuntoVentaComprobante(v.s.FNTC(v.f), v.valor, textoCampo(v.f, "LETRA"), numero, true,
                                              QString()))
            return v.rechaza(
                QStringLiteral("El punto de venta informado no corresponde con la configuracion del "
                               "comprobante ingresado.\r\nVerifique las Tablas de Comprobantes"));
        if (!v.grabando()) ponCampo(v.f, "NUMERO", numero);
    });
}

void reglaNumero(Validacion& v) {
    v.paso([&v] { v.caja.setText(mascara(v.valor, 8)); });
}

void reglaLetra(Validacion& v) {
    struct Partes {
        QString tc, suc, num, letra;
    };
    auto p = std::make_shared<Partes>();
    auto lee = [&v, p] {
        p->suc = ceros(textoCampo(v.f, "SUCURSAL"), 4);
        p->num = ceros(textoCampo(v.f, "NUMERO"), 8);
        p->letra = textoCampo(v.f, "LETRA").trimmed();
    };
    v.paso([&v, p, lee] {
        p->tc = v.s.FNTC(v.f);
        v.e.mTC = p->tc;
        lee();
        QString letra = p->letra;
        QString mensaje;
        if (!ast::ValidaNumeracionComprobante(p->tc, p->suc, p->num, letra, mensaje, QString()))
            v.rechaza(mensaje);
    });
    v.paso([&v, p, lee] {
        const QString id = (p->suc + p->num + p->letra).trimmed();
        const QString tc = p->tc.trimmed();
        bool existe = false, anulada = false;
        {
            Consulta c(QStringLiteral("SELECT * FROM V_MV_CPTE with(nolock) WHERE IDCOMPROBANTE = ") +
                       db::sqlLiteral(id) + QStringLiteral(" AND IDCOMPLEMENTO = 0 AND TC = ") +
                       db::sqlLiteral(tc));
            existe = c.hay();
            if (existe) anulada = ModGlobal::ConvierteABooleano(c("anulada").trimmed(), false);
        }
        if (existe && anulada) {
            Consulta a(QStringLiteral("SELECT * FROM V_MV_cpteACCIONES with(nolock) WHERE IDCOMPROBANTE = ") +
                       db::sqlLiteral(id) + QStringLiteral(" AND TC = ") + db::sqlLiteral(tc) +
                       QStringLiteral(" ORDER BY ID"));
            QString texto = QStringLiteral("El Comprobante Fue Anulado Previamente ");
            for (; a.hay(); a.rs.MoveNext())
                texto = QStringLiteral("El Comprobante Fue Anulado Previamente en la Terminal ") +
                        a("PC").trimmed() + QStringLiteral(" Por el Usuario de Red") +
                        a("Usuario").trimmed() + QStringLiteral(" (") + a("SYSTEMUSER").trimmed() +
                        QStringLiteral(")") + QStringLiteral(" el ") + a("FechaHora").trimmed();
            platform::MsgBox(texto, mb::Critical, QStringLiteral("Aviso al operador"));
            v.fin = true;
            v.sinFinal = true;
            return;
        }
        if (existe) {
            if (v.grabando()) {
                if (v.e.mRenumeraciones >= 20) {
                    v.e.mRenumeraciones = 0;
                    return v.rechaza(QStringLiteral("El Comprobante ya fue Cargado!!!"));
                }
                ++v.e.mRenumeraciones;
            } else {
                platform::MsgBox(QStringLiteral("El Comprobante ya existe, se le asignara un nuevo numero!"),
                                 mb::Critical, QStringLiteral("Aviso al operador"));
            }
            v.s.AsignarNumeroComprobante(v.f);
            // The entry check below must test the number the voucher now carries.
            lee();
        }
        v.e.mAlta = true;
        v.e.mBaja = false;
        v.e.mModificacion = false;
    });
    v.paso([&v, p] {
        QString asiento;
        if (ast::ExisteAsientoComprobante(p->tc, p->suc, p->num, p->letra, asiento, QString(), true))
            return v.rechaza(QStringLiteral("El Comprobante ya fue Cargado!!!"));
        v.e.mAlta = true;
        v.e.mBaja = false;
        v.e.mModificacion = false;
    });
}

// ---- Documents grid ----

void reglaTipoDocumento(Validacion& v) {
    v.paso([&v] {
        GrillaPago& g = v.f.MSFlexGrid1();
        if (v.valor.isEmpty()) {
            if (!g.TextMatrix(g.Row(), 5).trimmed().isEmpty())
                v.rechaza(QStringLiteral("Debe informar el Tipo de Comprobante!!!"));
            return;
        }
        QString sistema, lado, es;
        ast::ObtieneDatosTipoComprobante(v.valor, sistema, lado, es);
        if (!igual(sistema.trimmed(), QStringLiteral("COMPRAS")) ||
            !igual(lado.trimmed(), QStringLiteral("H")))
            v.rechaza(QStringLiteral("Tipo de Comprobante no valido!!!"));
    });
}

void reglaLetraDocumento(Validacion& v) {
    v.paso([&v] {
        GrillaPago& g = v.f.MSFlexGrid1();
        ListaPago& lista = v.f.LvwPendientes();
        const int fila = g.Row();
        const QString clave = gFunciones().AjustaIzquierda(g.TextMatrix(fila, 0), 4) + g.TextMatrix(fila, 1) +
                              g.TextMatrix(fila, 2) + v.valor;
        const int item = lista.IndexOf(clave);
        if (item < 0) return v.rechaza(QStringLiteral("Comprobante inexistente!!! ") + clave);
        const QRgb color = lista.ForeColor(item).rgb() & 0xFFFFFF;
        if (color == 0xFF0000) {
            platform::MsgBox(QStringLiteral("Comprobante Bloqueado para su pago"), mb::Information,
                             QStringLiteral("Aviso al Operador"));
            v.fin = true;
            return;
        }
        if (color == 0xFFFF00)
            return v.rechaza(
                QStringLiteral("No puede seleccionar este comprobante... Verifique el tilde proforma ") +
                clave);
        const QString juntos =
            g.TextMatrix(fila, 0) + g.TextMatrix(fila, 1) + g.TextMatrix(fila, 2) + v.valor;
        const int en = lineaDelComprobante(g, juntos);
        // A voucher on another line is refused before this line is filled, so the debits never
        // count it twice.
        if (en != 0 && en != fila) {
            v.caja.setText(QString());
            return v.rechaza(QStringLiteral("Comprobante ya cargado!!!"));
        }
        const QString saldo = lista.SubItem(item, 5).trimmed();
        g.setTextMatrix(fila, 4, saldo);
        if (!lista.Checked(item)) lista.setChecked(item, true);
        if (!(validacion::ImporteInicial(g.TextMatrix(fila, 5)) > Currency{}))
            g.setTextMatrix(fila, 5, saldo);
        if (en == 0) {
            olvidaFilas(g);
            if (fila + 1 >= g.Rows()) g.setRows(g.Rows() + 1);
            if (g.TextMatrix(fila + 1, 0).trimmed().isEmpty())
                for (int col : {0, 1, 3})
                    g.setTextMatrix(fila + 1, col, g.TextMatrix(fila, col));
        }
        v.totales = true;
    });
}

void reglaCobrado(Validacion& v) {
    v.paso([&v] {
        GrillaPago& g = v.f.MSFlexGrid1();
        const int fila = g.Row();
        const Currency importe = validacion::ImporteInicial(v.valor);
        // "1,2,3" reads as no amount, yet it starts with one: the clerk typed a number badly.
        if (!(importe > Currency{}))
            return v.rechaza(!validacion::EsNumero(v.valor) && validacion::EmpiezaConImporte(v.valor)
                                 ? QStringLiteral("Se requiere un valor numerico!!!")
                                 : QStringLiteral("Debe informar el importe!!!"));
        if (!validacion::EsNumero(v.valor))
            return v.rechaza(QStringLiteral("Se requiere un valor numerico!!!"));
        if (const auto m = desbordaTotales(v.f, g, importe)) return v.rechaza(*m);
        // More decimals than the order keeps would be stored apart from what the entry shows;
        // the balance the program wrote into the cell is no typing.
        const int decimales = ModGlobal::DecimalesConfigurados();
        if (platform::DecimalesTecleados(v.valor).value_or(0) > decimales &&
            v.valor != g.TextMatrix(fila, 4).trimmed())
            return v.rechaza(MensajeDecimales(decimales));
        if (importe > validacion::ImporteInicial(g.TextMatrix(fila, 4)))
            return v.rechaza(QStringLiteral("No puede superar el Saldo del Comprobante!!!"));
        // The base inside the amount paid is worked out only when the clerk changed the amount (or
        // the line has no base yet, as a voucher typed cell by cell): a line added from the pending
        // list keeps its VAT-book base when Pagado is opened and left as it was, and the whole-order
        // check, which confirms each amount as the cell holds it, never rewrites a base. Otherwise
        // the save would withhold on another base than the screen showed.
        const bool otraBase =
            !enChequeo && (importe != validacion::ImporteInicial(g.TextMatrix(fila, 5)) ||
                           (g.Cols() > 6 && g.TextMatrix(fila, 6).trimmed().isEmpty()));
        // The cell keeps the amount, not the separators it was typed with.
        v.caja.setText(validacion::TextoCelda(importe));
        if (v.e.mAgenteRetencion) {
            g.setTextMatrix(fila, 5, v.caja.Text());
            if (otraBase)
                v.s.CalculaBaseImponible(v.f, g.TextMatrix(fila, 0), g.TextMatrix(fila, 1),
                                         g.TextMatrix(fila, 2), g.TextMatrix(fila, 3), fila, Currency::fromInt(1));
        }
        v.totales = true;
    });
}

// ---- Means-of-payment grid ----

QString celda(Validacion& v, int col) {
    GrillaPago& g = v.f.MSFlexGrid2();
    return col < g.Cols() ? g.TextMatrix(g.Row(), col) : QString();
}
void ponCelda(Validacion& v, int col, const QString& t) {
    GrillaPago& g = v.f.MSFlexGrid2();
    if (col < g.Cols()) g.setTextMatrix(g.Row(), col, t);
}

QString sqlCuentaOpcional(const QString& codigo) {
    return QStringLiteral("SELECT * FROM ma_cuentas with(nolock) WHERE LTRIM(RTRIM(CodigoOpcional)) = ") +
           db::sqlLiteral(codigo);
}

// Every cheque line of an order asks this of its account, and the line's account cell asked it
// before: the check reads each code once.
CuentaMedio cuentaMedio(const QString& codigo) {
    return retenida<CuentaMedio>(&CuentasDelChequeo::porOpcional, codigo, [&codigo] {
        Consulta m(sqlCuentaOpcional(codigo));
        if (!m.hay()) return CuentaMedio{};
        return CuentaMedio{true, m("MedioDePago").trimmed(), m("TipoVista").trimmed()};
    });
}

bool esCuentaCheque(const QString& codigo) {
    const QString c = codigo.trimmed();
    if (c.isEmpty()) return false;
    return retenida<bool>(&CuentasDelChequeo::cheque, c, [&c] {
        QString descripcion;
        return ModMediosDePago::EsCuentaCheque(c, descripcion, QString());
    });
}

QString mensajeMovimiento(const EstadoPago& e) {
    // The list begins with its separator: shown, it would read as an empty code first.
    QString codigos = e.mCodigosMedios;
    if (codigos.startsWith(QLatin1String(" , "))) codigos.remove(0, 3);
    return QStringLiteral("Tipo de Movimiento Incorrecto!!!\r\rPosibles Valores:\r") + codigos;
}

// A line that takes an account of another kind keeps only what its new kind opens: the cells it
// no longer opens (bank and its name, series, number, due date, clearing) would be saved unseen.
// A local-currency account drops the quotation an earlier foreign one left. Only when typed: the
// whole-order check leaves the lines as they are.
void dejaLoQueAbre(Validacion& v, bool monedaLocal) {
    if (v.grabando()) return;
    const ast::ClaseLineaMedio antes = ast::ClaseDeLineaMedio(celda(v, 0));
    const ast::ClaseLineaMedio ahora = ast::ClaseDeLineaMedio(v.valor);
    if (antes != ahora)
        for (int col : {2, 4, 5, 6, 8})
            if (!ast::CeldaMedioAbre(ahora, col)) {
                ponCelda(v, col, QString());
                if (col == 2) ponCelda(v, 3, QString());
            }
    if (monedaLocal && platform::Val(celda(v, 16)) > 1) {
        ponCelda(v, 16, QString());
        ponCelda(v, 17, QString());
    }
}

void reglaCuentaMedio(Validacion& v) {
    v.paso([&v] {
        if (v.valor.isEmpty())
            return v.rechaza(
                QStringLiteral("Debe informar el Medio de Pago\rEF:Efectivo \rCH:Cheques Propios "
                               "\rCT:Cheques de Terceros \rPG:Anticipos \rNC:Notas de Credito"));
        const ast::ClaseCredito clase = ast::ClaseDeCredito(v.valor);
        if (clase != ast::ClaseCredito::Ninguna) dejaLoQueAbre(v, true);
        if (clase == ast::ClaseCredito::Anticipo) {
            if (!v.grabando())
                ponCelda(v, 1,
                         datoTabla(QStringLiteral("ma_cuentas"),
                                   ModGlobal::Cfg(QStringLiteral("TituloAnticipoClientes")),
                                   QStringLiteral("descripcion"), QStringLiteral("Codigo")));
            return;
        }
        if (clase != ast::ClaseCredito::Ninguna) {
            if (!v.grabando())
                ponCelda(v, 1,
                         ast::PalabrasCredito(clase, ast::OrigenDescripcion::CeldaTipo) +
                             datoTabla(QStringLiteral("ma_cuentas"), textoCampo(v.f, "CABCUENTA"),
                                       QStringLiteral("descripcion"), QStringLiteral("Codigo")));
            return;
        }
        // Saving, an account of that code is all the line needs.
        if (v.grabando() && cuentaMedio(v.valor).hay) return;
        std::optional<Consulta> m;
        if (!v.grabando()) m.emplace(sqlCuentaOpcional(v.valor));
        if (m && m->hay()) {
            const QString moneda = (*m)("Moneda").trimmed();
            const bool extranjera = !moneda.isEmpty() && gFunciones().TextoANumero(moneda) > Currency::fromInt(1);
            dejaLoQueAbre(v, !extranjera);
            ponCelda(v, 1, (*m)("Descripcion"));
            if (igual((*m)("TipoVista").trimmed(), QStringLiteral("BC"))) {
                const QString banco = ast::ObtieneBancoDeCuenta((*m)("codigo").trimmed());
                ponCelda(v, 2, banco);
                ponCelda(v, 3,
                         datoTabla(QStringLiteral("V_TA_BANCOS"), banco, QStringLiteral("DESCRIPCION"),
                                   QStringLiteral("IDBANCO")));
                if (celda(v, 3).trimmed().isEmpty()) ponCelda(v, 2, QString());
            }
            if (extranjera) {
                QString mon = moneda, cotizacion, cantidad, importe;
                ModMediosDePago::PideCotizacionMoneda(mon, cotizacion, cantidad, importe, hoy());
                ponCelda(v, 16, mon);
                ponCelda(v, 17, cotizacion);
                ponCelda(v, 7, importe);
            }
            return;
        }
        const QString cuenta = textoCampo(v.f, "CABCUENTA");
        if (v.e.mLiquidacion) {
            Consulta c(QStringLiteral("select TC from MV_ASIENTOS  where Cuenta = ") +
                       db::sqlLiteral(cuenta) + QStringLiteral(" AND TC = ") + db::sqlLiteral(v.valor));
            if (!c.hay()) return v.rechaza(mensajeMovimiento(v.e));
            return dejaLoQueAbre(v, true);
        }
        Consulta c(QStringLiteral("select * from co_CPTES_CREDITOS_PENDIENTES where Cuenta = ") +
                   db::sqlLiteral(cuenta) + QStringLiteral(" AND TC = ") + db::sqlLiteral(v.valor));
        if (!c.hay()) {
            if (!v.e.mCodigosMedios.isEmpty()) return v.rechaza(mensajeMovimiento(v.e));
            return v.rechaza(QStringLiteral("No se ha definido las cuentas a utilizar para medios de Pago"));
        }
        if (igual(v.valor, QStringLiteral("NCPE")))
            return v.rechaza(QStringLiteral("Este comprobante esta a fines informativos.\r\nSe espera la Nota de "
                                            "Crédito del Proveedor."));
        dejaLoQueAbre(v, true);
    });
}

// A text written as an amount whose figure no amount can hold (200 digits pasted): the same text
// with every digit a zero reads as one.
bool EsImporteDesbordado(const QString& texto) {
    QString ceros = texto;
    bool digitos = false;
    for (QChar& c : ceros)
        if (c >= u'0' && c <= u'9') {
            c = u'0';
            digitos = true;
        }
    return digitos && platform::LeeImporte(ceros).has_value();
}

void reglaImporteMedio(Validacion& v) {
    v.paso([&v] {
        if (v.valor.isEmpty()) return v.rechaza(QStringLiteral("Debe informar el Importe"));
        // A minus sign counts only in front; inside the figures the text is no amount.
        const std::optional<Currency> importe = platform::LeeImporte(v.valor);
        if (!importe)
            return v.rechaza(EsImporteDesbordado(v.valor)
                                 ? QStringLiteral("Campo Importe: supera el mayor importe posible (") +
                                       kMayorImporte + QStringLiteral(").")
                                 : QStringLiteral("Campo Importe: Se requiere un valor numerico"));
        // A line left at 0 would be dropped from the entry without a word: typed or saved, a 0 is
        // no amount (the totals show a line whose amount was never typed as 0).
        if (importe->isZero()) return v.rechaza(QStringLiteral("Debe informar el Importe"));
        if (const auto m = desbordaTotales(v.f, v.f.MSFlexGrid2(), *importe)) return v.rechaza(*m);
        // Typed with more decimals than the order keeps it would be rounded: refused instead, but
        // for the remainder the Diferencia offers, which pays the vouchers whole. The save reads
        // cells the program wrote too, with the decimals it gave them.
        const int decimales = ModGlobal::DecimalesConfigurados();
        if (!v.grabando() && platform::DecimalesTecleados(v.valor).value_or(0) > decimales &&
            *importe != validacion::RestoAPagar(v.f))
            return v.rechaza(MensajeDecimales(decimales));
        // The cell shows the amount as it keeps it ("12.5" typed with the keypad's point reads
        // 12,50), not the separators it was typed with. The save leaves the program's own cells as
        // they are.
        if (!v.grabando()) v.caja.setText(validacion::TextoCelda(*importe));
        v.totales = true;
    });
}

// The clearing is stored as a whole number of days (a smallint): "2.5" or "1.000" would be saved
// as another figure than the cell shows, and past 32767 the save could not store it at all.
void reglaClearing(Validacion& v) {
    v.paso([&v] {
        if (!v.valor.isEmpty()) {
            const std::optional<int16_t> dias = ast::LeeClearing(v.valor);
            if (!dias) return v.rechaza(ast::MensajeClearing());
            // Shown as it is saved: "0048" is 48.
            if (v.caja.Text() != QString::number(*dias)) v.caja.setText(QString::number(*dias));
            return;
        }
        if (!celda(v, 2).trimmed().isEmpty()) ponCelda(v, 8, QString());
    });
}

// A received cheque's series and portfolio origin are kept together in a column of 15 characters.
bool origenNoCabe(Validacion& v, const QString& serie) {
    const QString origen = celda(v, 14).trimmed();
    if (origen.isEmpty()) return false;
    const CuentaMedio m = cuentaMedio(celda(v, 0).trimmed());
    if (!m.hay || !igual(m.medio, QStringLiteral("CH")) || igual(m.vista, QStringLiteral("BC"))) return false;
    const QString rechazo = ast::RechazoCuentaOrigen(serie, origen);
    if (rechazo.isEmpty()) return false;
    v.rechaza(rechazo);
    return true;
}

void reglaSerie(Validacion& v) {
    v.paso([&v] {
        if (v.valor.size() > 1) return v.rechaza(QStringLiteral("Serie: Incorrecto"));
        origenNoCabe(v, v.valor);
    });
}

void chequeCheck(Validacion& v) {
    const CuentaMedio m = cuentaMedio(celda(v, 0).trimmed());
    if (!m.hay || !igual(m.medio, QStringLiteral("CH"))) return;
    const QString banco = celda(v, 2).trimmed();
    const QString serie = celda(v, 4).trimmed();
    const QString cheque = serie + QLatin1Char('-') + v.valor;
    if (igual(m.vista, QStringLiteral("BC"))) {
        // An own cheque's number is its digits: the range and the issued cheques see that value.
        const std::optional<QString> numero = ast::LeeNumeroCheque(v.valor);
        if (!numero) return v.rechaza(ast::MensajeNumeroCheque());
        if (!ast::ValidaNumeroChequera(celda(v, 2), celda(v, 4), numero->toDouble(), true))
            return v.rechaza(
                QStringLiteral("El Numero informado no es valido, verifique el control de Chequeras"));
        const QString diferida = ast::ObtieneCuentaBancoCheque(celda(v, 2), true, false);
        // One number of a book and series whatever zeros it is typed with, as the range reads it.
        if (ast::ExisteChequeEmitido(diferida, cheque))
            return v.rechaza(QStringLiteral("El Numero de Cheque ya se encuentra registrado"));
        int otra = 0;
        if (v.f.PagoCpteMPDuplicado(celda(v, 0), banco, serie, v.valor, otra))
            return v.rechaza(QStringLiteral("El Cheque Informado Ya fue Cargado en la Fila ") +
                             QString::number(otra));
        // Stored as the book reads it, so "0014" and "14" are one cheque in every later look.
        if (v.caja.Text() != *numero) v.caja.setText(*numero);
        return;
    }
    db::Recordset rs;
    const bool hay = ast::BuscaChequeEnCartera(banco, cheque, rs, Currency{});
    if (rs.State() != db::adStateClosed) rs.Close();
    if (!hay) return v.rechaza(QStringLiteral("El Cheque Informado es Inexistente!!"));
    // An empty or unreadable amount takes the portfolio's first row.
    if (const QString rechazo =
            v.f.AgregaCheque(banco, cheque, gFunciones().LeeNumero(celda(v, 7)).value_or(Currency{}));
        !rechazo.isEmpty())
        v.rechaza(rechazo);
}

void reglaComprobanteMedio(Validacion& v) {
    v.paso([&v] {
        const QString cuenta = celda(v, 0).trimmed();
        if (v.valor.isEmpty()) {
            if (ast::EsTipoCredito(cuenta) ||
                (esCuentaCheque(cuenta) && celda(v, 4).trimmed() != QStringLiteral("*")))
                v.rechaza(QStringLiteral("Numero Comprobante: Se requiere un valor"));
            return;
        }
        // A number too long for its column is told by its limit, before it is judged as digits. A
        // CBU's 22 digits are a number, never an amount of 22 figures.
        const int largo = validacion::LargoNumeroComprobante(celda(v, 4));
        if (v.valor.size() > largo) return v.rechaza(validacion::MensajeNumeroLargo(largo));
        if (!std::all_of(v.valor.cbegin(), v.valor.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
            // An own cheque's rule names the characters a figure brought.
            const CuentaMedio m = cuentaMedio(cuenta);
            const bool propio = m.hay && igual(m.medio, QStringLiteral("CH")) && igual(m.vista, QStringLiteral("BC"));
            if (!propio || !validacion::EsNumero(v.valor)) return v.rechaza(validacion::MensajeNumeroNoNumerico());
        }
        if (esCuentaCheque(cuenta)) {
            int fila = v.f.MSFlexGrid2().Row();
            if (v.f.CH_YaCargado(fila, v.valor))
                return v.rechaza(QStringLiteral(
                    "Medio de pago cargado en el comprobante actual. No puede volver a utilizarlo."));
        }
        chequeCheck(v);
    });
}

void reglaBanco(Validacion& v) {
    v.paso([&v] {
        const QString cuenta = celda(v, 0).trimmed();
        if (v.valor.isEmpty()) {
            if (esCuentaCheque(cuenta)) v.rechaza(QStringLiteral("Codigo de Banco: Se requiere un valor"));
            return;
        }
        ponCelda(v, 3,
                 datoTabla(QStringLiteral("V_TA_BANCOS"), v.valor, QStringLiteral("DESCRIPCION"),
                           QStringLiteral("IDBANCO")));
        if (celda(v, 3).trimmed().isEmpty())
            return v.rechaza(QStringLiteral("Codigo de Banco Inexistente!!1"));
        QString codigo, descripcion;
        if (!cuenta.isEmpty() && ast::EsCuentaBancoCheque(cuenta, codigo, QString(), descripcion)) {
            const QString banco = ast::ObtieneCuentaBancoCheque(v.valor, false, false);
            if (!existeEn(QStringLiteral("MA_CUENTAS"), QStringLiteral("Codigo"), banco))
                v.rechaza(QStringLiteral("El Banco Informado no es correcto!!"));
        }
    });
}

void reglaVencimientoMedio(Validacion& v) {
    v.paso([&v] {
        if (v.valor.isEmpty()) {
            if (esCuentaCheque(celda(v, 0)))
                v.rechaza(QStringLiteral("Campo Vencimiento: Se requiere una Fecha"));
            return;
        }
        // Typed day first as every date of the window: 05/13/2026 is no date, never the 13th of May.
        const std::optional<QDate> vence = platform::FechaTecleada(v.valor);
        if (!vence) return v.rechaza(QStringLiteral("Campo Vencimiento: Se requiere una Fecha"));
        if (!v.grabando() && *vence < platform::Date())
            platform::MsgBox(QStringLiteral("Aviso: La Fecha Ingresada en Menor a la Fecha Actual"),
                             mb::Information, QStringLiteral("Aviso!"));
    });
}

using Regla = void (*)(Validacion&);
struct Entrada {
    const char* columna;
    Regla regla;
};
const Entrada kDespacho[] = {
    {"FECHA", reglaFecha},
    {"CABCUENTA", reglaCuenta},
    {"SUCURSAL", reglaSucursal},
    {"NUMERO", reglaNumero},
    {"LETRA", reglaLetra},
    {"VENCIMIENTO", reglaVencimiento},
    {"TOTAL", reglaTotal},
    {"RETGAN_IdRetencion", reglaRetencion},
    {"RETIBR_IdRetencion", reglaRetencion},
    {"RETIVA_IdRetencion", reglaRetencion},
    {"RETSUSS_IdRetencion", reglaRetencion},
    {"AP_TCO", reglaTipoDocumento},
    {"AP_SUCURSAL", [](Validacion& v) { v.paso([&v] { v.caja.setText(mascara(v.valor, 4)); }); }},
    {"AP_NUMERO", [](Validacion& v) { v.paso([&v] { v.caja.setText(mascara(v.valor, 8)); }); }},
    {"AP_LETRA", reglaLetraDocumento},
    {"AP_Cobrado", reglaCobrado},
    {"MP_CUENTA", reglaCuentaMedio},
    {"MP_IMPORTE", reglaImporteMedio},
    {"MP_CLEARING", reglaClearing},
    {"MP_SERIE", reglaSerie},
    {"MP_COMPROBANTE", reglaComprobanteMedio},
    {"MP_BANCO", reglaBanco},
    {"MP_VENCIMIENTO", reglaVencimientoMedio},
};

} // namespace

namespace validacion {

Currency RestoAPagar(FormularioPago& f) {
    const EstadoPago::TotalesSumados& t = f.estado().mTotalesSumados;
    if (!t.hechos) return Currency();
    GrillaPago& g = f.MSFlexGrid2();
    return gFunciones().TextoAImporte(g.TextMatrix(g.Row(), 7)) - t.diferencia;
}

Currency ImporteInicial(const QString& texto) {
    const auto& rs = platform::RegionalSettings::current();
    const QString t = texto.trimmed();
    int fin = 0;
    if (fin < t.size() && (t[fin] == u'-' || t[fin] == u'+')) ++fin;
    while (fin < t.size() &&
           (t[fin].isDigit() || t[fin] == rs.decimalSeparator || t[fin] == rs.thousandsSeparator))
        ++fin;
    QString inicio = t.left(fin);
    while (!inicio.isEmpty() && !inicio.back().isDigit())
        inicio.chop(1);
    if (inicio.isEmpty() || inicio == QStringLiteral("-") || inicio == QStringLiteral("+")) return Currency{};
    return gFunciones().LeeNumero(inicio).value_or(Currency{});
}

bool EmpiezaConImporte(const QString& texto) {
    const QChar dec = platform::RegionalSettings::current().decimalSeparator;
    const QString t = texto.trimmed();
    int i = t.startsWith(u'+') ? 1 : 0;
    bool digito = false, noCero = false, decimal = false;
    for (; i < t.size(); ++i) {
        if (t[i].isDigit()) {
            digito = true;
            noCero = noCero || t[i] != u'0';
        } else if (t[i] == dec && digito && !decimal) {
            decimal = true;
        } else {
            break;
        }
    }
    return noCero;
}

int LargoNumeroComprobante(const QString& serie) {
    return 29 - int(serie.trimmed().size());
}

QString MensajeNumeroNoNumerico() {
    return QStringLiteral("Numero Comprobante: Se requiere un valor numerico");
}

QString MensajeNumeroLargo(int largo) {
    return QStringLiteral("Numero Comprobante: admite hasta ") + QString::number(largo) +
           QStringLiteral(" caracteres con la serie de la línea.");
}

bool EsNumero(const QString& texto) {
    return !texto.trimmed().isEmpty() && gFunciones().LeeNumero(texto).has_value();
}

void CampoValida(FormularioPago& f, ServiciosFormulario& s, CajaTexto& caja) {
    EstadoPago& e = f.estado();
    e.mErrorValidacion = false;
    Validacion v{f,     s,     caja,  e, caja.Text().trimmed(), caja.DataField().trimmed(), {},
                 false, false, false, {}};
    // The value first: the whole-order check asks this of every filled cell.
    if (v.valor.isEmpty() && !v.columna.isEmpty() && kRequeridos.contains(v.columna, Qt::CaseInsensitive)) {
        v.rechaza(QStringLiteral("Se debe informar el Campo: ") + v.columna);
    } else {
        for (const Entrada& d : kDespacho)
            if (v.columna.compare(QLatin1String(d.columna), Qt::CaseInsensitive) == 0) {
                d.regla(v);
                break;
            }
        v.paso([&v] {
            if (!v.grabando() && v.totales) {
                Currency medios;
                v.f.ObtieneTotales(medios);
            }
        });
    }
    platform::StepRunner runner([](const platform::VbError& err) {
        return gFunciones().PreguntaError(err, std::nullopt, QStringLiteral("CAMPO_VALIDA"));
    });
    // Leaving at the error question: a validation that could not run never passes.
    if (!runner.run(v.pasos)) {
        e.mErrorValidacion = true;
        return;
    }
    if (v.sinFinal || !e.mErrorValidacion) return;
    platform::MsgBox(v.mensaje, mb::Critical, kTitulo);
}

bool DatosValidos(FormularioPago& f, ServiciosFormulario& s) {
    EstadoPago& e = f.estado();
    e.mErrorValidacion = false;
    // A new press of the save command may renumber again.
    e.mRenumeraciones = 0;
    GrillaPago& g1 = f.MSFlexGrid1();
    GrillaPago& g2 = f.MSFlexGrid2();
    VistasRetenidas vistas(g1, g2);
    EditorDelChequeo ed1(f.TxtEdit());
    EditorDelChequeo ed2(f.txtEdit2());
    BarraDelChequeo barra(f);
    bool terminado = false;
    auto muestra = [&] {
        ed1.entrega();
        ed2.entrega();
        barra.entrega();
        vistas.suelta();
    };
    DialogosInstalados dialogos([&](bool antes) {
        if (antes)
            muestra();
        else if (!terminado)
            vistas.retiene();
    });
    auto termina = [&] {
        terminado = true;
        barra.descarta();
        muestra();
        f.ActualizaBarraEstado(QStringLiteral(".."));
        return !e.mErrorValidacion;
    };
    for (int i = 0; i < f.txtfieldsCount(); ++i) {
        CampoValida(f, s, f.txtfields(i));
        if (e.mErrorValidacion) return termina();
    }
    // One grid cell through the same check as when typed, its editor bound to the column; true when
    // refused. The column's properties go before the text, so the text is held to that column's
    // length, never to the one the previous cell left, whatever order the cells are visited in.
    auto celdaRechazada = [&](GrillaPago& g, EditorDelChequeo& ed, int fila, int col) {
        g.setCol(col);
        f.TextPropiedades(ed, g, col);
        ed.setText(g.TextMatrix(fila, col));
        CampoValida(f, s, ed);
        return e.mErrorValidacion;
    };
    IndiceDelChequeo indice(g1);
    CuentasRetenidas cuentas;
    struct Chequeo {
        bool antes = std::exchange(enChequeo, true);
        ~Chequeo() { enChequeo = antes; }
    } chequeo;
    for (int fila = 1; fila < g1.Rows(); ++fila) {
        if (g1.TextMatrix(fila, 5).trimmed().isEmpty()) continue;
        barra.pon(QStringLiteral("ACTUALIZANDO DATOS ") + QString::number(fila));
        g1.setRow(fila);
        if (celdaRechazada(g1, ed1, fila, 3)) return termina();
        // The amount paid by the same rule as when typed: numeric, its decimals, not above the
        // voucher's balance. Its base stays as the screen showed it.
        if (celdaRechazada(g1, ed1, fila, 5)) return termina();
    }
    // The discount and the withholdings the clerk may type, with the decimals the order keeps.
    const int decimales = ModGlobal::DecimalesConfigurados();
    for (TotalPago t : {TotalPago::Descuentos, TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA,
                        TotalPago::RetSUSS}) {
        const QString texto = f.Total(t).Text().trimmed();
        if (platform::DecimalesTecleados(texto).value_or(0) <= decimales) continue;
        e.mErrorValidacion = true;
        platform::MsgBox(MensajeDecimales(decimales), mb::Critical, kTitulo);
        f.Total(t).SetFocus();
        return termina();
    }
    // An agent's withholding is certified under its code: an amount without one is refused, so
    // the save never writes it beside a blank code. A proforma withholds nothing.
    if (e.mAgenteRetencion && s.FNTC(f).trimmed().compare(QLatin1String("PGFP"), Qt::CaseInsensitive) != 0) {
        const struct {
            TotalPago caja;
            const char* campo;
            const char* impuesto;
        } retenciones[] = {{TotalPago::RetGan, "RETGAN_IdRetencion", "Ganancias"},
                           {TotalPago::RetIB, "RETIBR_IdRetencion", "Ingresos Brutos"},
                           {TotalPago::RetIVA, "RETIVA_IdRetencion", "IVA"},
                           {TotalPago::RetSUSS, "RETSUSS_IdRetencion", "SUSS"}};
        for (const auto& r : retenciones) {
            if (!f.TextoCampo(QString::fromLatin1(r.campo)).trimmed().isEmpty()) continue;
            if (gFunciones().TextoAImporte(f.Total(r.caja).Text()) <= platform::Currency()) continue;
            e.mErrorValidacion = true;
            platform::MsgBox(QStringLiteral("DEBE INFORMAR EL CODIGO DE RETENCION de ") +
                                 QLatin1String(r.impuesto),
                             mb::Critical, kTitulo);
            f.Total(r.caja).SetFocus();
            return termina();
        }
    }
    e.mGrabando = true;
    // A refused cell is left current, so the clerk stands on it.
    auto enCelda = [&] {
        terminado = true;
        muestra();
        g2.SetFocus();
        return termina();
    };
    for (int fila = 1; fila < g2.Rows(); ++fila) {
        barra.pon(QStringLiteral("ACTUALIZANDO DATOS ") + QString::number(fila));
        g2.setRow(fila);
        // The type decides whether the line counts; the check's own move to the cell is then a no-op.
        g2.setCol(0);
        if (g2.TextMatrix(fila, 0).trimmed().isEmpty()) continue;
        if (celdaRechazada(g2, ed2, fila, 0)) return enCelda();
        if (celdaRechazada(g2, ed2, fila, 5)) return enCelda();
        // The amount as the cell holds it: an empty or unreadable cell is refused, never read as 0
        // and dropped from the entry.
        if (celdaRechazada(g2, ed2, fila, 7)) return enCelda();
        if (celdaRechazada(g2, ed2, fila, 6)) return enCelda();
        // The clearing is stored as a whole number: one the column cannot hold stops the order here,
        // before anything is written.
        if (celdaRechazada(g2, ed2, fila, 8)) return enCelda();
    }
    // Nothing paid, no means and no withholding: saving would only use up a number. A credit pays
    // nothing by itself: it is only applied to the vouchers paid.
    bool vacia = true;
    for (int fila = 1; fila < g1.Rows() && vacia; ++fila)
        vacia = g1.TextMatrix(fila, 0).trimmed().isEmpty() || !(ImporteInicial(g1.TextMatrix(fila, 5)) > Currency{});
    for (int fila = 1; fila < g2.Rows() && vacia; ++fila)
        vacia = g2.TextMatrix(fila, 0).trimmed().isEmpty() || ast::EsTipoCredito(g2.TextMatrix(fila, 0));
    for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
        if (vacia) vacia = ImporteInicial(f.Total(t).Text()).isZero();
    if (vacia) {
        e.mErrorValidacion = true;
        platform::MsgBox(QStringLiteral("La orden no tiene comprobantes pagados, medios de pago ni retenciones: "
                                        "no se graba."),
                         mb::Critical, kTitulo);
    }
    return termina();
}

} // namespace validacion

// ---- Alerts and cash box ----

namespace Tooltip {

void MuestraAlertasCliente(const QString& cuenta) {
    Consulta c(QStringLiteral("SELECT * FROM MV_ALERTA  with(nolock)  WHERE CUENTA = ") +
               db::sqlLiteral(cuenta) + QStringLiteral(" AND ACTIVO = 1"));
    QString texto;
    for (; c.hay(); c.rs.MoveNext())
        texto += QStringLiteral("\r\n") + c("mensaje");
    if (!texto.trimmed().isEmpty())
        platform::MsgBox(QStringLiteral("El cliente tiene alertas : ") + texto, mb::Information,
                         QStringLiteral("Aviso"));
}

} // namespace Tooltip

namespace CierreAperturaCaja {

QString EstadoCaja(const QString& caja, const QString& fecha) {
    QString estado = QStringLiteral("Abierto");
    DB_Dll& base = gDB();
    try {
        const QString sql =
            caja.trimmed().isEmpty()
                ? QStringLiteral("Select * from V_Mv_CierreCaja where FechaOperativa = ") + litFecha(fecha)
                : QStringLiteral("Select * from V_Mv_CierreCaja where idCaja = ") +
                      db::sqlLiteral(gFunciones().FormatoCodigo(caja.trimmed(), 4)) +
                      QStringLiteral(" and FechaOperativa = ") + litFecha(fecha);
        Consulta c(sql);
        if (c.hay())
            estado = c.rs.Fields(QStringLiteral("fechacierre")).Value().isNull() ? QStringLiteral("Abierto")
                                                                                 : QStringLiteral("Cerrado");
    } catch (const platform::VbError&) {
        base.gCnn.errors().Clear();
        estado = QStringLiteral("Abierto");
    }
    if (estado != QStringLiteral("Abierto")) return estado;
    try {
        Consulta c(QStringLiteral("Select * from V_Mv_ComandaCab where Fecha = ") + litFecha(fecha));
        if (c.hay() && c("CERRADA").trimmed() == QStringLiteral("1")) estado = QStringLiteral("Cerrado");
    } catch (const platform::VbError&) {
        // A database without ticket headers has no ticket that could close the day.
        bool sinTabla = false;
        for (const auto& err : base.gCnn.errors())
            if (err.nativeError == db::native::InvalidObject) sinTabla = true;
        base.gCnn.errors().Clear();
        estado = sinTabla ? QStringLiteral("Abierto") : QStringLiteral("Cerrado");
    }
    return estado;
}

} // namespace CierreAperturaCaja

QString MensajeCuentaNoValida() {
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("Atencion, para que la cuenta sea valida se debe cumplir que:") + cr + cr +
           QStringLiteral("* La CUENTA existe") + cr + QStringLiteral("* La CUENTA es un Proveedor") + cr +
           QStringLiteral("* La cuenta tiene datos adicionales") + cr + cr +
           QStringLiteral("Verifique los datos y vuelva a intentarlo!!!");
}
