#include "printing/auxiliar_recibo.h"

#include "core/config_store.h"
#include "core/login_context.h"
#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "printing/trampa.h"

#include <QHash>
#include <array>
#include <utility>

using platform::Currency;

namespace {

const QString kRutina = QStringLiteral("GeneraAuxiliarRecibo_PagoCobranza");
// The currency code 1 in the four-character form of lookup codes.
const QString kMonedaLocal = QStringLiteral("   1");

std::function<void(const QString&)>& registro() {
    static std::function<void(const QString&)> r;
    return r;
}

// The printout's rows in one transaction of their own: each row written alone would be a commit
// (a flush to disk) of its own, hundreds per order. A caller's open transaction is joined. What
// was written is kept however the routine ends, an operator's Abort included, as row by row.
class TransaccionPropia {
public:
    TransaccionPropia() {
        db::Connection& c = gDB().gCnn;
        if (c.State() != db::adStateOpen || c.transactionDepth() > 0) return;
        try {
            c.BeginTrans();
            m_abierta = true;
        } catch (const platform::VbError&) {
            // Without one each row commits alone.
        }
    }
    // A failed commit is an error of the routine, asked like any other.
    void confirma() {
        if (!m_abierta) return;
        m_abierta = false;
        // The server may have ended it already (a deadlock victim): nothing is left to keep.
        if (gDB().gCnn.transactionDepth() > 0) gDB().gCnn.CommitTrans();
    }
    // The routine left early: the rows it wrote stay; it already reports the failure.
    ~TransaccionPropia() {
        try {
            confirma();
        } catch (const platform::VbError&) {
        }
    }
    TransaccionPropia(const TransaccionPropia&) = delete;
    TransaccionPropia& operator=(const TransaccionPropia&) = delete;

private:
    bool m_abierta = false;
};

QString texto(const QVariant& v) {
    return gFunciones().CampoATexto(v);
}

// One text per field name, so that the recordset finds the field by it at once.
const QString& nombreDe(const char* nombre) {
    static QHash<const char*, QString> nombres;
    auto it = nombres.constFind(nombre);
    if (it == nombres.cend()) it = nombres.insert(nombre, QString::fromLatin1(nombre));
    return *it;
}

QString campo(const db::Recordset& rs, const char* nombre) {
    return texto(rs[nombreDe(nombre)].Value());
}

// A field's amount through its text, as the printout adds it: Null and "" give 0.
// A value read as the printout reads it through its text: an amount gives itself without the
// text (formatted and read back, it is the same amount); anything else goes by its text.
Currency numeroDe(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    return gFunciones().TextoANumero(texto(v));
}

Currency importe(const db::Recordset& rs, const char* nombre) {
    return numeroDe(rs[nombreDe(nombre)].Value());
}

// The text of an amount: up to four decimals, no grouping, the regional decimal separator.
QString textoImporte(Currency c) {
    return platform::Format(c, QString());
}

// A field that the row needs as a value: Null is the old runtime's "Invalid use of Null".
QVariant noNulo(const db::Recordset& rs, const char* nombre) {
    const QVariant v = rs[nombreDe(nombre)].Value();
    if (v.isNull()) throw platform::VbError(94, QStringLiteral("Uso no válido de Null"), kRutina);
    return v;
}

bool igual(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool unoDe(const QString& valor, std::initializer_list<const char*> lista) {
    for (const char* s : lista)
        if (igual(valor, QLatin1String(s))) return true;
    return false;
}

// The cash-row amount form: the configured decimals, as the order computed it; no grouping.
QString formatoLinea(Currency c) {
    return ModGlobal::FmtMoneda(c, -1, false);
}

// The printed form of an applied voucher's amount: configured decimals, no grouping.
QString formatoCpte(Currency c) {
    return ModGlobal::FmtMoneda(c, -1, false);
}

// Opens through the database object (its reconnection and error question); a recordset left
// closed is the routine's error.
db::Recordset abreRegistrado(const QString& sql, const db::Parametros& valores = {}) {
    if (registro()) registro()(db::componeSentencia(sql, valores));
    db::Recordset rs;
    gDB().AbrirRecordset(sql, valores, rs);
    if (rs.State() == db::adStateClosed)
        throw platform::VbError(3704, QStringLiteral("La operación no se permite si el objeto está cerrado"),
                                kRutina);
    return rs;
}

QString retencion(const QString& cuenta, const char* medio) {
    if (cuenta.isEmpty()) return {};
    const db::Recordset rs = abreRegistrado(
        QStringLiteral("select * from ma_cuentas where codigo = ? and MedioDePago = '") + QLatin1String(medio) + u'\'',
        {cuenta});
    return rs.Eof() ? QString() : cuenta;
}

} // namespace

namespace IMP_Recibos {

QString CuentaRetencionIVA(const QString& cuenta) {
    return retencion(cuenta, "RI");
}
QString CuentaRetencionGanancias(const QString& cuenta) {
    return retencion(cuenta, "RG");
}
QString CuentaRetencionIIBB(const QString& cuenta) {
    return retencion(cuenta, "RB");
}
QString CuentaRetencionOtra(const QString& cuenta) {
    return retencion(cuenta, "RO");
}

void GeneraAuxiliarRecibo_PagoCobranza(const QString& TC, const QString& Sucursal, const QString& Numero,
                                       const QString& Letra, const QString& Cuenta, QStringList& Formulas,
                                       int32_t Copias, int32_t LineasMinimas) {
    printing::AuxiliarRecibo a({TC, Sucursal, Numero, Letra, Cuenta, Copias, LineasMinimas});
    a.genera(Formulas);
}

} // namespace IMP_Recibos

namespace ast {

void CuentaIVADF(QString& CuentaDescuento, bool EsRecibo) {
    const QString columna = EsRecibo ? QStringLiteral("CB_DESCUENTO") : QStringLiteral("PG_DESCUENTO");
    const QString clave =
        EsRecibo ? QStringLiteral("CuentaDesCuentosOtorgados") : QStringLiteral("CuentaDesCuentosObtenidos");
    db::Recordset rs;
    platform::StepRunner r([](const platform::VbError& e) {
        return gDB().TratamientoErrores(e, std::nullopt, QStringLiteral("CuentaIVADF"));
    });
    r.run({[&] {
               gDB().AbrirRecordset(QStringLiteral("SELECT * FROM TA_CUENTASIVA with(nolock)  "), rs);
               if (rs.State() == db::adStateClosed)
                   throw platform::VbError(
                       3704, QStringLiteral("La operación no se permite si el objeto está cerrado"),
                       QStringLiteral("CuentaIVADF"));
           },
           [&] {
               if (!rs.Eof()) CuentaDescuento = texto(rs[columna].Value()).trimmed();
               if (rs.Eof() || CuentaDescuento.isEmpty()) CuentaDescuento = ModGlobal::Cfg(clave);
           }});
    gDB().CierraRecordset(rs);
}

} // namespace ast

namespace printing {

AuxiliarRecibo::AuxiliarRecibo(Pedido pedido) : m_p(std::move(pedido)) {
    m_tc = gFunciones().FormatoCodigo(m_p.tc.trimmed(), 4);
    m_id = m_p.sucursal + m_p.numero + m_p.letra;
    m_usuario = ModGlobal::gPuestoTrabajo;
}

void AuxiliarRecibo::EstableceRegistroSentencias(std::function<void(const QString&)> r) {
    registro() = std::move(r);
}

void AuxiliarRecibo::paso(const std::function<void()>& sentencia) {
    // A statement the database rejects is asked like any other error, never skipped in silence:
    // a printout lacking a line it should show would pass for a whole one.
    // One trap for every statement: building its treatment is an allocation per statement.
    static const Trampa trampa(kRutina);
    trampa.paso(sentencia);
}

db::Recordset AuxiliarRecibo::consulta(const QString& sql, const db::Parametros& valores) {
    if (registro()) registro()(db::componeSentencia(sql, valores));
    // A lookup of one row: read whole at once.
    return gDB().gCnn.ExecuteRead(sql, valores);
}

db::Recordset AuxiliarRecibo::abre(const QString& sql, const db::Parametros& valores) {
    return abreRegistrado(sql, valores);
}

void AuxiliarRecibo::ejecuta(const QString& sql, const db::Parametros& valores) {
    if (registro()) registro()(db::componeSentencia(sql, valores));
    gDB().gCnn.Execute(sql, valores);
}

bool AuxiliarRecibo::esOrden() const {
    return unoDe(m_p.tc.trimmed(), {"PG", "OPG", "PGFP"});
}

QString AuxiliarRecibo::filtroCuenta(db::Parametros& valores) const {
    const QString c = m_p.cuenta.trimmed();
    if (c.isEmpty()) return {};
    valores.push_back(c);
    return QStringLiteral(" AND CUENTA = ? ");
}

bool AuxiliarRecibo::genera(QStringList& formulas) {
    try {
        paso([&] {
            m_incluirCuitLibrador =
                igual(ModGlobal::Cfg(QStringLiteral("IncluirCuitLibrador")), QStringLiteral("SI"));
        });
        m_esRecibo = unoDe(m_p.tc.trimmed(), {"CB", "CBFP", "CBCT"});
        ast::CuentaIVADF(m_cuentaDescuento, m_esRecibo);

        TransaccionPropia transaccion;
        // Only this workstation's rows go; the printout is rebuilt whole.
        paso([&] {
            ejecuta(QStringLiteral("DELETE AUX_MV_CPTE WHERE USUARIO = ?"), {m_usuario});
        });
        paso([&] {
            if (registro()) registro()(QStringLiteral("SELECT TOP 1 * FROM AUX_MV_CPTE "));
            gDB().AbrirRecordset(QStringLiteral("SELECT TOP 1 * FROM AUX_MV_CPTE "), m_aux, nullptr,
                                 db::adOpenDynamic, db::adLockOptimistic);
        });

        const auto cuenta = [](db::Recordset& rs) {
            long n = 0;
            if (!rs.Bof() || !rs.Eof()) {
                rs.MoveLast();
                n = rs.RecordCount();
                rs.MoveFirst();
            }
            return n;
        };
        paso([&] {
            m_aplicaciones = abre(
                QStringLiteral("SELECT CUENTA,TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUM(IMPORTE) AS IMPORTE, "
                               "TC_PRINT, IDCOMPROBANTE_PRINT, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN "
                               "From MV_APLICACION  WHERE TC_PRINT = ? AND IDCOMPROBANTE_PRINT = ? GROUP BY CUENTA, "
                               "TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, SUCURSAL_ORIGEN, "
                               "NUMERO_ORIGEN, LETRA_ORIGEN ORDER BY TCO_ORIGEN, IDCOMPROBANTE_ORIGEN"),
                {m_tc, m_id});
            m_cantAplicaciones = cuenta(m_aplicaciones);
        });
        paso([&] {
            // Only the columns the rows print: the entry has some fifty, and every one fetched
            // was converted for nothing.
            m_lineas = abre(QStringLiteral("SELECT Cuenta, Detalle, Importe, [DEBE-HABER], Moneda, Cotizacion, IdBanco, "
                                           "NroComprobanteBancario, ChPropio, Vencimiento, Tj_Observaciones, "
                                           "TJ_NroCupon, TJ_NroSocio, TJ_cuotas FROM MV_ASIENTOS "
                                           "WHERE TC = ? AND SUCURSAL = ? AND NUMERO = ? AND LETRA = ?"),
                            {m_tc, m_p.sucursal, m_p.numero, m_p.letra});
            m_cantLineas = cuenta(m_lineas);
        });
        if (m_cantAplicaciones == 0 && m_cantLineas == 0) {
            paso([&] { transaccion.confirma(); });
            return true;
        }

        recorrido();
        creditos();
        filasEnBlanco();
        copias();
        retencionesCabecera();
        formulasReporte(formulas);
        paso([&] { transaccion.confirma(); });
        return true;
    } catch (const SalidaRutina&) {
        return false;
    }
}

// One row per step, pairing the next applied voucher with the next printed line, until both
// lists end (so no paid voucher is left off when the lines run out first).
void AuxiliarRecibo::recorrido() {
    m_aplicacionesMandan = m_cantAplicaciones >= m_cantLineas;
    const auto abierta = [](const db::Recordset& rs) { return rs.State() == db::adStateOpen; };
    const auto fin = [&](const db::Recordset& rs) { return !abierta(rs) || rs.Eof(); };
    while (!fin(m_aplicaciones) || !fin(m_lineas)) {
        Fila fila;
        if (!fin(m_aplicaciones)) {
            columnasAplicacion(fila);
            paso([&] {
                const Currency aplicado = importe(m_aplicaciones, "IMPORTE");
                fila[3] = formatoCpte(aplicado);
                m_aplicadoExacto += aplicado;
            });
        }
        const auto suma = [&](int n) { return fila[n] ? gFunciones().TextoANumero(*fila[n]) : Currency(); };
        m_totalCpte += suma(9);
        m_aplicado += suma(3);
        m_saldo += suma(11);
        if (!fin(m_lineas)) bloqueLinea(fila);
        paso([&] { grabaFila(fila); });
        if (!fin(m_aplicaciones)) m_aplicaciones.MoveNext();
        if (!fin(m_lineas)) m_lineas.MoveNext();
    }
}

void AuxiliarRecibo::columnasAplicacion(Fila& fila) {
    const db::Recordset& a = m_aplicaciones;
    const QString tipo = gFunciones().FormatoCodigo(campo(a, "TCO_ORIGEN"), 4);
    const QString suc = campo(a, "SUCURSAL_ORIGEN"), num = campo(a, "NUMERO_ORIGEN"),
                  let = campo(a, "LETRA_ORIGEN");
    const QString origen = suc + num + let;
    paso([&] {
        // Joined by value: a Null part leaves the column Null.
        bool nulo = false;
        for (const char* c : {"TCO_ORIGEN", "SUCURSAL_ORIGEN", "NUMERO_ORIGEN", "LETRA_ORIGEN"})
            nulo = nulo || a[nombreDe(c)].Value().isNull();
        if (!nulo) fila[2] = campo(a, "TCO_ORIGEN") + u'-' + origen;
    });

    db::Parametros cuenta;
    const bool porCuenta = !filtroCuenta(cuenta).isEmpty();
    // Each text built once, with the account's filter and without: the same statements run for
    // every applied voucher.
    struct Texto {
        QString sin, con;
        explicit Texto(const QString& t) : sin(t), con(t + QStringLiteral(" AND CUENTA = ? ")) {}
    };
    const auto sentencia = [porCuenta](const Texto& t) -> const QString& { return porCuenta ? t.con : t.sin; };
    static const Texto compra(QStringLiteral("SELECT FECHA,IMPORTE FROM C_MV_CPTE WHERE TC = ? AND IDCOMPROBANTE = ? "));
    static const Texto venta(QStringLiteral("SELECT FECHA,IMPORTE FROM V_MV_CPTE WHERE TC = ? AND IDCOMPROBANTE = ? "));
    static const Texto asiento(
        QStringLiteral("SELECT FECHA,IMPORTE FROM MV_ASIENTOS WHERE TC = ? AND SUCURSAL + NUMERO + LETRA = ? "));
    static const Texto cabecera(QStringLiteral("SELECT FECHA,CABIMPORTE, FECHASUBDIARIO FROM MV_ASIENTOS WHERE TC = ? "
                                               "AND SUCURSAL = ? AND NUMERO = ? AND LETRA = ? "));
    static const Texto saldo(QStringLiteral("SELECT SALDO FROM VE_SALDOAPLICACION WHERE TCO_ORIGEN = ? AND "
                                            "SUCURSAL_ORIGEN = ? AND NUMERO_ORIGEN = ? AND LETRA_ORIGEN = ? "));
    // the statement's values, then the account's
    const auto con = [&](db::Parametros v) {
        v.insert(v.end(), cuenta.begin(), cuenta.end());
        return v;
    };
    paso([&] {
        QVariant fecha, total;
        bool hallado = false;
        if (m_aplicacionesMandan) {
            const bool compras = esDeCompras(campo(a, "TCO_ORIGEN").trimmed());
            db::Recordset rs = consulta(sentencia(compras ? compra : venta), con({tipo, origen}));
            if (rs.Eof())
                rs = consulta(sentencia(asiento), con({tipo, origen}));
            if (!rs.Eof()) {
                hallado = true;
                fecha = rs[QStringLiteral("FECHA")].Value();
                total = rs[QStringLiteral("IMPORTE")].Value();
            }
        } else {
            db::Recordset rs = consulta(sentencia(venta), con({tipo, origen}));
            if (!rs.Eof()) {
                hallado = true;
                fecha = rs[QStringLiteral("FECHA")].Value();
                total = rs[QStringLiteral("IMPORTE")].Value();
            } else {
                rs = consulta(sentencia(cabecera), con({tipo, suc, num, let}));
                if (!rs.Eof()) {
                    hallado = true;
                    const QVariant sub = rs[QStringLiteral("FECHASUBDIARIO")].Value();
                    fecha = sub.isNull() ? rs[QStringLiteral("FECHA")].Value() : sub;
                    total = rs[QStringLiteral("CABIMPORTE")].Value();
                }
            }
        }
        // A voucher found nowhere prints an empty date and a zero total.
        fila[1] = hallado ? texto(fecha) : QString();
        fila[9] = formatoCpte(hallado ? numeroDe(total) : Currency());
    });

    paso([&] {
        db::Recordset rs = consulta(sentencia(saldo), con({tipo, suc, num, let}));
        fila[11] = rs.Eof() ? QStringLiteral("0")
                            : formatoCpte(numeroDe(noNulo(rs, "SALDO")));
    });
}

bool AuxiliarRecibo::esDeCompras(const QString& tipo) {
    if (const auto it = m_deCompras.constFind(tipo); it != m_deCompras.cend()) return *it;
    db::Recordset sis =
        consulta(QStringLiteral("SELECT TOP 1 SISTEMA FROM V_TA_CPTE WHERE LTRIM(RTRIM(CODIGO)) = ?"), {tipo});
    const bool compras = !sis.Eof() && igual(campo(sis, "SISTEMA").trimmed(), QStringLiteral("COMPRAS"));
    m_deCompras.insert(tipo, compras);
    return compras;
}

bool AuxiliarRecibo::esCuentaRetencion(char& respuesta, const QString& cuenta, QString (*busca)(const QString&)) {
    if (respuesta == 0) respuesta = busca(cuenta) == cuenta ? 1 : 2;
    return respuesta == 1;
}

bool AuxiliarRecibo::esTarjeta(const QString& cuenta) {
    if (const auto it = m_tarjetas.constFind(cuenta); it != m_tarjetas.cend()) return *it;
    QString descripcion;
    const bool es = ModMediosDePago::EsCuentaTarjeta(QString(), descripcion, cuenta);
    m_tarjetas.insert(cuenta, es);
    return es;
}

AuxiliarRecibo::Cuenta AuxiliarRecibo::buscaCuenta(const QString& codigo) {
    Cuenta c;
    if (codigo.trimmed().isEmpty()) return c;
    if (const auto it = m_cuentas.constFind(codigo.trimmed()); it != m_cuentas.cend()) return *it;
    db::Recordset rs = consulta(QStringLiteral("SELECT TOP 1 DESCRIPCION, MedioDePago, TIPOVISTA FROM "
                                               "MA_CUENTAS WHERE LTRIM(RTRIM(CODIGO)) = ?"),
                                {codigo.trimmed()});
    if (!rs.Eof()) {
        c.hallada = true;
        c.descripcion = campo(rs, "DESCRIPCION").trimmed();
        c.medio = campo(rs, "MedioDePago").trimmed();
        c.tipoVista = campo(rs, "TIPOVISTA").trimmed();
    }
    m_cuentas.insert(codigo.trimmed(), c);
    return c;
}

Currency AuxiliarRecibo::importeSigno(const Currency& monto, const QString& debeHaber) const {
    const QString tc = m_p.tc.trimmed();
    const QString lado = debeHaber.trimmed();
    const bool invertido = (m_cantAplicaciones >= m_cantLineas && unoDe(tc, {"PGFP", "OPG", "PG"}) &&
                            igual(lado, QStringLiteral("D"))) ||
                           (unoDe(tc, {"CB", "CBFP"}) && igual(lado, QStringLiteral("H")));
    return invertido ? -monto : monto;
}

// The accounting-line block: decides the kind of the current line and fills the row's right half
// or adds to a total; a line of no printed kind is passed over for the next one.
void AuxiliarRecibo::bloqueLinea(Fila& fila) {
    for (;;) {
        const db::Recordset& l = m_lineas;
        const QString cuentaLinea = campo(l, "Cuenta");
        const QString cuentaAplic = m_aplicaciones.State() == db::adStateOpen && !m_aplicaciones.Eof()
                                        ? campo(m_aplicaciones, "CUENTA")
                                        : QString();
        Cuenta info;
        paso([&] { info = buscaCuenta(cuentaLinea); });
        const bool efectivoORet = info.hallada && unoDe(info.medio, {"EF", "RI", "RG", "RB", "RO"});

        bool esParte =
            !m_p.cuenta.isEmpty() && igual(cuentaAplic, cuentaLinea) && igual(m_p.cuenta, cuentaLinea);
        if (!esParte && efectivoORet && igual(m_p.cuenta, cuentaLinea)) esParte = true;
        if (!esParte && igual(m_cuentaDescuento, m_p.cuenta)) m_cuentaDescuento.clear();
        if (m_concepto.trimmed().isEmpty()) m_concepto = campo(l, "Detalle").trimmed();

        // An empty account is no withholding and no discount: the line is passed over.
        if (!cuentaLinea.isEmpty()) {
            const struct {
                const char* medio;
                QString (*busca)(const QString&);
                Currency* total;
            } retenciones[] = {
                {"RO", IMP_Recibos::CuentaRetencionOtra, nullptr},
                {"RI", IMP_Recibos::CuentaRetencionIVA, &m_retIVA},
                {"RB", IMP_Recibos::CuentaRetencionIIBB, &m_retIIBB},
                {"RG", IMP_Recibos::CuentaRetencionGanancias, &m_retGanancias},
            };
            // the account's answers, one per kind in the order above, looked up once for the line
            std::array<char, 4>& respuestas = m_retenciones[cuentaLinea];
            for (size_t k = 0; k < std::size(retenciones); ++k) {
                const auto& [medio, busca, total] = retenciones[k];
                bool es = false;
                paso([&] { es = esCuentaRetencion(respuestas[k], cuentaLinea, busca); });
                if (!es) continue;
                paso([&] {
                    const Currency monto = importe(l, "Importe");
                    if (total) {
                        *total += monto;
                    } else if (igual(ModGlobal::Cfg(QStringLiteral("CTA_RET_OTRA_") + cuentaLinea),
                                     QStringLiteral("SU"))) {
                        m_retSUSS += monto;
                    } else {
                        m_retOtras += monto;
                    }
                });
                return;
            }
            if (igual(cuentaLinea, m_cuentaDescuento)) {
                paso([&] { m_descuentos += importe(l, "Importe"); });
                return;
            }
        }

        const QString medio = info.hallada ? info.medio : QString();
        if (efectivoORet && !esParte) {
            filaEfectivo(fila, info.descripcion);
            return;
        }
        const bool cheque = igual(medio, QStringLiteral("CH"));
        if (cheque || (igual(medio, QStringLiteral("DB")) && !esParte)) {
            filaCheque(fila, info.descripcion);
            return;
        }
        if (!esParte) {
            bool tarjeta = false;
            paso([&] { tarjeta = esTarjeta(cuentaLinea); });
            if (tarjeta) {
                filaTarjeta(fila, info.descripcion);
                return;
            }
        }
        if (igual(medio, QStringLiteral("DC")) && !esParte) {
            filaEfectivo(fila, info.descripcion);
            // A transfer shows the number it went with, saved with or without a bank, and its
            // bank when one was given.
            paso([&] {
                if (const QString numero = campo(l, "NROCOMPROBANTEBANCARIO"); !numero.trimmed().isEmpty())
                    fila[5] = numero;
            });
            if (!campo(l, "IdBanco").trimmed().isEmpty()) filaBanco(fila);
            return;
        }
        // Not printed: the next line fills this row.
        m_lineas.MoveNext();
        if (m_lineas.Eof()) return;
    }
}

// Cash lines and the DC kind: the signed amount in pesos and the amount in the line's currency.
void AuxiliarRecibo::filaEfectivo(Fila& fila, const QString& descripcion) {
    const db::Recordset& l = m_lineas;
    fila[4] = descripcion;
    Currency signo;
    paso([&] {
        signo = importeSigno(numeroDe(noNulo(l, "Importe")), campo(l, "DEBE-HABER"));
    });
    paso([&] { fila[8] = formatoLinea(signo); });
    m_mediosPago += signo;
    paso([&] {
        fila[10] = campo(l, "Moneda");
        fila[12] = campo(l, "cotizacion");
    });
    // The amount in the line's currency and its quotation, whatever drives the rows: an order of
    // many vouchers paid in dollars shows what was paid in dollars too.
    paso([&] {
        if (gFunciones().TextoANumero(campo(l, "Moneda")) > Currency::fromInt(1)) {
            // Without a quotation there is no amount in the currency to show.
            const Currency cotiz = importe(l, "cotizacion");
            if (cotiz.isZero()) return;
            const QString cantidad = textoImporte(importe(l, "Importe") / cotiz);
            fila[13] = cantidad;
            fila[6] = QStringLiteral("Cotiz: ") + campo(l, "cotizacion") + QStringLiteral(" Cant: ") + cantidad;
        } else {
            fila[13] = campo(l, "Importe");
        }
    });
}

void AuxiliarRecibo::filaCheque(Fila& fila, const QString& descripcion) {
    const db::Recordset& l = m_lineas;
    paso([&] {
        const QVariant propio = l[QStringLiteral("ChPropio")].Value();
        fila[4] = descripcion +
                  (!propio.isNull() && platform::CBool(propio) ? QStringLiteral("(Propio)") : QString());
    });
    paso([&] {
        // Stored as series + "-" + number: without a series only the number prints.
        QString numero = campo(l, "NROCOMPROBANTEBANCARIO").toUpper();
        if (numero.startsWith(u'-')) numero.remove(0, 1);
        const QString obs = campo(l, "tj_observaciones").trimmed();
        fila[5] = m_incluirCuitLibrador && !obs.isEmpty()
                      ? numero + QStringLiteral(" (") + QString(obs).replace(u'-', u'/') + u')'
                      : numero;
    });
    filaBanco(fila);
    paso([&] { fila[7] = campo(l, "vencimiento"); });
    paso([&] {
        const Currency monto = numeroDe(noNulo(l, "Importe"));
        fila[8] = formatoLinea(monto);
        m_mediosPago += monto;
    });
    fila[10] = kMonedaLocal;
}

void AuxiliarRecibo::filaBanco(Fila& fila) {
    const db::Recordset& l = m_lineas;
    paso([&] {
        const QString banco = campo(l, "IdBanco");
        const QString codigo = banco.trimmed();
        auto it = m_bancos.constFind(codigo);
        if (it == m_bancos.cend()) {
            db::Recordset rs = consulta(
                QStringLiteral("SELECT TOP 1 DESCRIPCION FROM V_TA_BANCOS WHERE LTRIM(RTRIM(IDBANCO)) = ?"), {codigo});
            it = m_bancos.insert(codigo, rs.Eof() ? QString() : campo(rs, "DESCRIPCION"));
        }
        fila[6] = banco + u'-' + *it;
    });
}

void AuxiliarRecibo::filaTarjeta(Fila& fila, const QString& descripcion) {
    const db::Recordset& l = m_lineas;
    fila[4] = descripcion + QStringLiteral("(Propio)");
    paso([&] { fila[5] = campo(l, "TJ_NroCupon").toUpper(); });
    paso([&] {
        // Joined by value: a Null member number leaves the column Null.
        const QVariant socio = l[QStringLiteral("TJ_NroSocio")].Value();
        if (!socio.isNull()) fila[6] = QStringLiteral("Socio: ") + texto(socio);
    });
    paso([&] { fila[7] = QStringLiteral(" Nº Cuotas ") + campo(l, "TJ_cuotas"); });
    paso([&] {
        const Currency monto = numeroDe(noNulo(l, "Importe"));
        fila[8] = formatoLinea(monto);
        m_mediosPago += monto;
    });
    fila[10] = kMonedaLocal;
}

// Rows go through the updatable recordset: values are bound, never read as SQL text.
void AuxiliarRecibo::grabaFila(const Fila& fila) {
    if (registro()) {
        QString sql =
            QStringLiteral("INSERT INTO AUX_MV_CPTE (USUARIO, TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO");
        for (int n = 1; n <= 13; ++n)
            sql += QStringLiteral(", COLUMNA") + QString::number(n);
        sql += QStringLiteral(") VALUES (") + db::sqlLiteral(m_usuario) + u',' + db::sqlLiteral(m_p.tc) +
               u',' + db::sqlLiteral(m_id) + QStringLiteral(",0,'1'");
        for (size_t n = 1; n <= 13; ++n)
            sql += u',' + (fila.col[n] ? db::sqlLiteral(*fila.col[n]) : QStringLiteral("NULL"));
        registro()(sql + u')');
    }
    if (m_aux.State() != db::adStateOpen)
        throw platform::VbError(3704, QStringLiteral("La operación no se permite si el objeto está cerrado"),
                                kRutina);
    // The same name texts row after row: the recordset finds each column by them at once.
    static const std::array<QString, 14> columnas = [] {
        std::array<QString, 14> c;
        for (size_t n = 1; n < c.size(); ++n)
            c[n] = QStringLiteral("COLUMNA") + QString::number(n);
        return c;
    }();
    m_aux.AddNew();
    m_aux[QStringLiteral("Usuario")] = m_usuario;
    m_aux[QStringLiteral("TC")] = m_p.tc;
    m_aux[QStringLiteral("IdComprobante")] = m_id;
    m_aux[QStringLiteral("IdComplemento")] = QStringLiteral("0");
    m_aux[QStringLiteral("Tipo")] = QStringLiteral("1");
    for (size_t n = 1; n <= 13; ++n)
        if (fila.col[n]) m_aux[columnas[n]] = *fila.col[n];
    try {
        m_aux.Update();
    } catch (...) {
        m_aux.CancelUpdate();
        throw;
    }
}

// Credits applied under this printout by other vouchers: a row each among the means of payment.
void AuxiliarRecibo::creditos() {
    const QString tc = m_p.tc.trimmed();
    QString tipos;
    if (unoDe(tc, {"CB", "CBCT", "CBFP"}))
        tipos = QStringLiteral(" AND (TC = 'NC' OR TC = 'CB' OR TC = 'CBCT' OR TC = 'CBFP') ");
    else if (unoDe(tc, {"PG", "OPG", "PGFP"}))
        tipos = QStringLiteral(" AND (TC = 'NCC' OR TC = 'NCCP' OR TC = 'ND' OR TC = 'FC'  OR TC = 'PG' OR "
                               "TC = 'OPG' OR TC = 'CJA' OR TC = 'CC' OR TC = 'RC') ");
    if (!tipos.isEmpty()) {
        // The applying voucher's identifier, also where the save left the column empty.
        const QString idAplica = QStringLiteral("ISNULL(IDCOMPROBANTE, SUCURSAL + NUMERO + LETRA)");
        db::Recordset rs;
        paso([&] {
            db::Parametros valores{m_tc, m_id};
            const QString filtro = filtroCuenta(valores);
            valores.push_back(m_tc + m_id);
            rs = abre(QStringLiteral("SELECT *, ") + idAplica +
                          QStringLiteral(" AS IDAPLICA FROM MV_APLICACION WHERE TC_PRINT = ? AND IDCOMPROBANTE_PRINT = ?") +
                          tipos + filtro + QStringLiteral(" AND (TC + ") + idAplica +
                          QStringLiteral(" <> ?) ORDER BY IDCOMPROBANTE_PRINT"),
                      valores);
        });
        for (; rs.State() == db::adStateOpen && !rs.Eof(); rs.MoveNext()) {
            Fila fila;
            fila[4] = campo(rs, "TC");
            fila[6] = campo(rs, "TC") + u' ' + campo(rs, "IDAPLICA");
            paso([&] {
                const Currency monto = numeroDe(noNulo(rs, "Importe"));
                fila[8] = formatoCpte(monto);
                m_mediosPago += monto;
            });
            fila[10] = kMonedaLocal;
            paso([&] { grabaFila(fila); });
        }
        gDB().CierraRecordset(rs);
    }
    if (m_aplicaciones.State() == db::adStateOpen) gDB().CierraRecordset(m_aplicaciones);
}

// Blank rows up to the minimum, counting this workstation's rows of the printout only.
void AuxiliarRecibo::filasEnBlanco() {
    if (m_p.lineasMinimas == -1) return;
    long filas = 0;
    paso([&] {
        db::Recordset rs =
            abre(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE TC = ? AND IDCOMPROBANTE = ? AND USUARIO = ?"),
                 {m_p.tc, m_id, m_usuario});
        filas = rs.Eof() ? 0 : long(gFunciones().TextoAEntero(texto(rs.Fields(0).Value())));
    });
    if (filas == 0 || filas >= m_p.lineasMinimas) return;
    const QString sql = QStringLiteral(" INSERT INTO AUX_MV_CPTE (TC,IDCOMPROBANTE,IDCOMPLEMENTO, "
                                       "USUARIO,COLUMNA4,TIPO) VALUES (?,?,0,?,'  ','1')");
    for (long k = filas; k < m_p.lineasMinimas; ++k)
        paso([&] { ejecuta(sql, {m_p.tc, m_id, m_usuario}); });
}

// Copy k repeats this workstation's rows of the printout itself, every column, under TIPO k.
void AuxiliarRecibo::copias() {
    static const QString columnas = [] {
        QString s = QStringLiteral("Seccion");
        for (int n = 1; n <= 17; ++n)
            s += QStringLiteral(", COLUMNA") + QString::number(n);
        return s + QStringLiteral(", Encabezado, PieDePagina, FormaDePago, IMPORTEENLETRAS, IDARTICULO");
    }();
    for (int32_t k = 2; k <= m_p.copias; ++k) {
        paso([&] {
            ejecuta(QStringLiteral(" INSERT INTO AUX_MV_CPTE (USUARIO, TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO, ") +
                        columnas + QStringLiteral(") SELECT USUARIO, TC, IDCOMPROBANTE, IDCOMPLEMENTO, ?, ") + columnas +
                        QStringLiteral(" FROM AUX_MV_CPTE WHERE IDCOMPROBANTE = ? AND TC = ? AND USUARIO = ? AND TIPO = "
                                       "'1' ORDER BY ID"),
                    {QString::number(k), m_id, m_p.tc, m_usuario});
        });
    }
}

// Withholdings and discounts from the voucher header when the entry gave none.
void AuxiliarRecibo::retencionesCabecera() {
    const QString sql = QStringLiteral("SELECT * From V_MV_CPTE  WHERE TC = ? AND IDCOMPROBANTE = ?");
    const db::Parametros valores{m_tc, m_id};
    if (esOrden()) {
        // An order prints each withholding once, as it saved it: the header's per-tax columns. Its
        // entry's withholding lines are the same amounts, whatever account each code posts to;
        // only what the four do not explain prints among the others.
        bool hallada = false;
        Currency gan, iva, iibb, suss, descuento;
        QString comentarios;
        paso([&] {
            db::Recordset rs = abre(sql, valores);
            if (rs.Eof()) return;
            hallada = true;
            gan = importe(rs, "RetGan_Importe");
            iva = importe(rs, "RetIVA_importe");
            iibb = importe(rs, "RETIBR_Importe");
            suss = importe(rs, "retsuss_importe");
            descuento = importe(rs, "ImpDescuento1");
            comentarios = campo(rs, "COMENTARIOS").trimmed();
        });
        if (hallada) {
            const Currency lineas = m_retGanancias + m_retIVA + m_retIIBB + m_retSUSS + m_retOtras;
            const Currency cabecera = gan + iva + iibb + suss;
            m_retOtras = lineas > cabecera ? lineas - cabecera : Currency();
            m_retGanancias = gan;
            m_retIVA = iva;
            m_retIIBB = iibb;
            m_retSUSS = suss;
            if (m_cantLineas == 0) m_descuentos = descuento;
            // Without an entry (an order saved without means) the concept is the one typed.
            if (m_concepto.trimmed().isEmpty()) m_concepto = comentarios;
            return;
        }
    }
    if ((m_retGanancias + m_retIVA + m_retIIBB + m_descuentos).isZero() && m_cantLineas == 0) {
        paso([&] {
            db::Recordset rs = abre(sql, valores);
            if (rs.Eof()) return;
            m_retGanancias = importe(rs, "RetGan_Importe");
            m_retIVA = importe(rs, "RetIVA_importe");
            m_retIIBB = importe(rs, "RETIBR_Importe");
            m_descuentos = importe(rs, "ImpDescuento1");
            m_retSUSS = importe(rs, "retsuss_importe");
        });
    }
    if (m_retSUSS.isZero()) {
        paso([&] {
            db::Recordset rs = abre(sql, valores);
            if (!rs.Eof()) m_retSUSS = importe(rs, "retsuss_importe");
        });
    }
}

void AuxiliarRecibo::formulasReporte(QStringList& formulas) {
    // The totals as the order computed them: the configured decimals (a withholding of 105,026
    // prints so, not 105,03).
    const auto F = [](Currency c) { return ModGlobal::FmtMoneda(c, -1, true); };
    int16_t i = 0;
    const auto agrega = [&](const std::function<QString()>& formula) {
        ++i;
        while (formulas.size() > i + 1)
            formulas.removeLast();
        while (formulas.size() < i + 1)
            formulas.append(QString());
        paso([&] { formulas[i] = formula(); });
    };
    agrega([&] { return QStringLiteral("Prm_ImporteCpte = '") + F(m_totalCpte) + u'\''; });
    // The report prints this text as it stands beside the other totals: with every separator a
    // point, 1.234,50 would read "1.234.50" and 234,50 "234.50", which an Argentine reader takes
    // for another amount. It keeps the regional separators like its neighbours.
    agrega([&] { return QStringLiteral("Prm_ImporteAplicado = '") + F(m_aplicado) + u'\''; });
    agrega([&] { return QStringLiteral("Prm_ImporteSaldo = '") + F(m_saldo) + u'\''; });
    // An order saved without means is paid later: what it gives to pay is its debits less its
    // credits, withholdings and discounts, so the page adds up to what the liquidation pays.
    const Currency valores =
        esOrden() && m_cantLineas == 0
            ? m_aplicado - m_mediosPago - m_retGanancias - m_retIVA - m_retOtras - m_retIIBB - m_retSUSS -
                  m_descuentos
            : m_mediosPago;
    agrega([&] {
        const QString letras =
            ModGlobal::ConvierteImporteALetras(textoImporte(valores), 0, QStringLiteral(" Pesos "));
        QString propio = letras.toLower();
        bool inicio = true;
        for (QChar& c : propio) {
            if (inicio && c.isLetter()) c = c.toUpper();
            inicio = c.isSpace();
        }
        return QStringLiteral("Prm_ImporteEnLetras = '") + propio + u'\'';
    });
    agrega([&] { return QStringLiteral("Prm_ImporteMP = '") + F(valores) + u'\''; });
    agrega([&] { return QStringLiteral("Prm_RetGanancias = '") + F(m_retGanancias) + u'\''; });
    agrega([&] { return QStringLiteral("Prm_RetIVA = '") + F(m_retIVA + m_retOtras) + u'\''; });
    agrega([&] { return QStringLiteral("Prm_RetIBrtos = '") + F(m_retIIBB) + u'\''; });
    agrega([&] { return QStringLiteral("Prm_RetSUSS = '") + F(m_retSUSS) + u'\''; });
    agrega([&] { return QStringLiteral("Prm_DescuentosOtorgados = '") + F(m_descuentos) + u'\''; });
    agrega(
        [&] { return QStringLiteral("Prm_Concepto = '") + gFunciones().LimpiarTexto(m_concepto) + u'\''; });
    // What the means pay over what was applied, both exact: the printed rows are each rounded
    // and their sum would show an advance of a cent the database does not hold.
    const Currency diferencia = m_mediosPago + m_descuentos + m_retGanancias + m_retIIBB + m_retIVA + m_retOtras +
                                m_retSUSS - m_aplicadoExacto;
    const bool cobranza = m_p.tc.left(2).compare(QStringLiteral("CB"), Qt::CaseInsensitive) == 0;
    agrega([&] {
        if (cobranza) return QStringLiteral("TOTAL =  '") + F(diferencia) + u'\'';
        if (diferencia > Currency()) return QStringLiteral("Anticipo =  '") + F(diferencia) + u'\'';
        return QStringLiteral("Anticipo =  '0'");
    });
    // Without means the figure under the values is what is left to pay, not what was handed over:
    // its caption says so.
    if (esOrden() && m_cantLineas == 0) agrega([] { return QStringLiteral("Prm_TituloValores = 'Importe a pagar'"); });
    // An advance under a shown unit prints as 0,00 and is still one: its line shows whenever the
    // order holds an advance.
    if (!cobranza)
        agrega([&] {
            return QStringLiteral("Prm_HayAnticipo = '") +
                   (diferencia > Currency() ? QStringLiteral("1") : QStringLiteral("0")) + u'\'';
        });
}

} // namespace printing
