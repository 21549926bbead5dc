#include "payment/withholdings/calculo_retenciones.h"

#include "payment/accounts/tipos_credito.h"
#include "payment/withholdings/agente_retencion.h"
#include "payment/withholdings/base_imponible.h"
#include "payment/withholdings/codigos_retencion.h"
#include "payment/withholdings/retencion_anterior.h"
#include "payment/withholdings/totales.h"

#include "core/decimales.h"
#include "core/login_context.h"
#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/currency.h"
#include "platform/dates.h"
#include "platform/errors.h"

#include <algorithm>

using platform::Currency;

namespace retenciones {

namespace {

const Currency kCero;

Currency lee(const QString& texto) {
    return gFunciones().TextoAImporte(texto);
}

const Currency kCien = Currency::fromInt(100);

TotalPago cajaDe(Impuesto i) {
    static const TotalPago cajas[kImpuestos] = {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA,
                                                TotalPago::RetSUSS};
    return cajas[size_t(i)];
}

// The value of a credit line without its VAT. Without an entry line of the supplier: 0 against
// vouchers with a base, its whole amount against vouchers without one (the base is then what the
// order pays them).
Currency creditoSinIva(FormularioPago& f, EstadoRetenciones& st, GrillaPago& g, int fila, const QString& tipo,
                       Currency importe) {
    const QString letra = g.TextMatrix(fila, 4).trimmed();
    const QString comprobante = g.TextMatrix(fila, 5);
    const QString suc = comprobante.mid(0, 4).trimmed();
    const QString nro = comprobante.mid(4, 8).trimmed();
    const QString clave = tipo.toUpper() + u'|' + suc + u'|' + nro + u'|' + letra.toUpper();
    auto it = st.figurasCreditos.constFind(clave);
    if (it == st.figurasCreditos.constEnd()) {
        db::Recordset rs;
        gDB().AbrirRecordset(
            QStringLiteral("select * from mv_asientos  where cuenta = ") +
                db::sqlLiteral(CuentaProveedor(f)) + QStringLiteral(" and tc = ") + db::sqlLiteral(tipo) +
                QStringLiteral(" and sucursal = ") + db::sqlLiteral(suc) + QStringLiteral(" and numero = ") +
                db::sqlLiteral(nro) + QStringLiteral(" and letra = ") + db::sqlLiteral(letra),
            rs);
        std::optional<FigurasIva> linea;
        if (!rs.Eof()) linea = LeeFigurasIva(rs);
        gDB().CierraRecordset(rs);
        it = st.figurasCreditos.insert(clave, linea);
    }
    if (!*it) return st.basePorPagado ? importe : Currency();
    // The VAT comes out once, by what its VAT book tells is not VAT (every rate, surcharge and
    // item; its exempt and non-taxed amounts stay), or at the line's rate when the book tells
    // nothing; kept to the cent as a line's base is written: four decimals would put the order's
    // taxable amount between two scale bands written to the cent (a credit of 1.004,29 at 21 % is
    // 829,99, not 829,9917).
    return ValorSinIva(importe, **it).value_or(importe);
}

// Step B: the order's base after the applied credits, bounded by the means.
// The debits the totals summed, to the ten-thousandth, while their box shows what they wrote.
Currency debitosDe(FormularioPago& f) {
    const EstadoPago::TotalesSumados& t = f.estado().mTotalesSumados;
    const QString texto = f.Total(TotalPago::Debitos).Text();
    return !t.textoDebitos.isEmpty() && texto == t.textoDebitos ? t.debitos : lee(texto);
}

Currency baseDeLaOrden(FormularioPago& f, EstadoRetenciones& st) {
    EstadoPago& e = f.estado();
    GrillaPago& g = f.MSFlexGrid2();
    Currency medios, creditos;
    const int filas = g.Rows();
    for (int r = 1; r < filas; ++r) {
        // The totals' rule: a credit kind is a credit, every other line a means (a card, an
        // account of any kind); only a credit takes anything off the base.
        const QString codigo = g.TextMatrix(r, 0).trimmed();
        if (codigo.isEmpty()) continue;
        const Currency importe = lee(g.TextMatrix(r, 7));
        if (!ast::EsTipoCredito(codigo))
            medios += importe;
        else if (importe > kCero)
            creditos += creditoSinIva(f, st, g, r, codigo, importe);
    }
    const Currency debitos = debitosDe(f);
    // Means that pass what they pay by less than a shown unit pay it and no more, as the totals
    // show and the save stores: the excess neither makes them the base nor lowers the credits.
    if (SobraMenosDeUnaUnidad(medios - debitos))
        medios = debitos;
    else if (SobraMenosDeUnaUnidad(medios - std::max(debitos - creditos, kCero)))
        medios = std::max(debitos - creditos, kCero);
    if (debitos < medios) {
        e.TotalBaseImponible = medios;
        creditos = kCero;
    } else if (debitos - creditos < medios) {
        creditos = debitos - medios;
    }
    if (creditos <= e.TotalBaseImponible)
        e.TotalBaseImponible -= creditos;
    else
        e.TotalBaseImponible = std::min(creditos, medios);
    return e.TotalBaseImponible;
}

// Every row with the decimals the box withholds with: at two, 1,015 withheld under three read 1,02.
QString celdaDetalle(Currency v) {
    return gFunciones().RellenaIzquierda(ModGlobal::FmtMoneda(v, -1, true), 15);
}

void escribeDetalle(FormularioPago& f, const CalculoImpuesto& c, Currency baseAnterior, Currency b,
                    Currency n) {
    const QString valores[8] = {
        celdaDetalle(baseAnterior + n),
        celdaDetalle(b),
        celdaDetalle(c.minimo),
        celdaDetalle(c.imponible),
        gFunciones().RellenaIzquierda(TextoAlicuota(c.alicuota) + u'%', 15),
        celdaDetalle(c.retencion),
        celdaDetalle(c.anteriores),
        // What the box withholds: the amount rounded before the minimum is compared, as the box
        // does, so the breakdown never says 0 beside a withholding nor a withholding beside 0.
        celdaDetalle(c.importe),
    };
    for (int i = 0; i < 8; ++i) {
        f.setEtiqueta(QStringLiteral("lblDetalleRetencion"), TituloDetalle(i), i);
        f.setEtiqueta(QStringLiteral("lblTotRet"), valores[i], i);
    }
}

void colorea(FormularioPago& f) {
    for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA}) {
        if (lee(f.Total(t).Text()) > kCero)
            f.setColoresTotal(t, QColor(Qt::black), QColor(0, 255, 0));
        else
            f.setColoresTotal(t, QColor(Qt::white), QColor(Qt::black));
    }
}

} // namespace

QString TituloDetalle(int fila) {
    static const char* titulos[8] = {"Imponible Anterior  ",  "Imponible Actual    ", "Monto no Imponible ",
                                     "Monto Imponible   ",    "Alicuota   ",          "Retencion   ",
                                     "Retenc. anteriores   ", "Monto a Retener   "};
    return fila >= 0 && fila < 8 ? QString::fromLatin1(titulos[fila]) : QString();
}

namespace {

// The scale's rows that hold the taxable amount, added wide: each row's percentage of the excess
// is rounded only with the withholding it makes.
void sumaEscala(const std::vector<FilaEscala>& escala, Currency imponible, platform::SumaProporciones& r) {
    auto aplica = [&](const FilaEscala& fila) {
        if (!fila.importe || !fila.sobreExcedente)
            throw platform::VbError(94, QStringLiteral("Uso no válido de Null"));
        r.suma(*fila.importe);
        if (fila.porcentaje > kCero) r.suma(imponible - *fila.sobreExcedente, fila.porcentaje);
    };
    bool enBanda = false, hayArriba = false;
    const FilaEscala* debajo = nullptr;
    for (const FilaEscala& fila : escala) {
        if (!fila.desde || !fila.hasta) continue;
        if (imponible < *fila.desde) {
            hayArriba = true;
            continue;
        }
        if (imponible > *fila.hasta) {
            if (!debajo || *fila.hasta > *debajo->hasta) debajo = &fila;
            continue;
        }
        enBanda = true;
        if (imponible == *fila.hasta) {
            // The row that starts at this bound takes it.
            bool otraEmpieza = false;
            for (const FilaEscala& otra : escala)
                if (&otra != &fila && otra.desde && otra.hasta && *otra.desde == imponible)
                    otraEmpieza = true;
            if (otraEmpieza) continue;
        }
        aplica(fila);
    }
    // Bands are written to the cent (8.000,00 then 8.000,01): an amount between one row's Hasta
    // and the next row's Desde belongs to the lower row, never to none. The program's rule, kept
    // when the scale is read again: a taxable amount inside the scale always withholds.
    if (!enBanda && debajo && hayArriba) aplica(*debajo);
}

} // namespace

Currency AplicaEscala(const std::vector<FilaEscala>& escala, Currency imponible) {
    platform::SumaProporciones r(kCien);
    sumaEscala(escala, imponible, r);
    return r.redondeada(ModGlobal::DecimalesConfigurados());
}


CalculoImpuesto CalculaImpuesto(Currency base, Currency anteriores,
                                const std::optional<CodigoRetencion>& codigo,
                                const std::function<std::optional<Alicuota>()>& alicuota) {
    CalculoImpuesto c;
    c.corrio = true;
    c.base = base;
    c.imponible = base;
    c.anteriores = anteriores;
    // base × rate ÷ 100 and the scale, held wide.
    platform::SumaProporciones exacta(kCien);
    const int decimales = ModGlobal::DecimalesConfigurados();
    if (codigo) {
        if (!codigo->minimo) throw platform::VbError(94, QStringLiteral("Uso no válido de Null"));
        c.minimo = *codigo->minimo;
        // Below the minimum nothing is withheld, unless this tax was withheld earlier in the month.
        if (!(anteriores == kCero && base < c.minimo)) {
            c.imponible = base - c.minimo;
            const std::optional<Alicuota> a = alicuota ? alicuota() : std::nullopt;
            if (!a) {
                c.cortado = true;
                return c;
            }
            c.alicuota = a->valor;
            c.fuente = a->fuente;
            c.minimoExcluido = codigo->minimoExcluido;
            if (c.alicuota > kCero) exacta.suma(c.imponible, c.alicuota);
            c.escala = AplicaEscala(codigo->escala, c.imponible);
            sumaEscala(codigo->escala, c.imponible, exacta);
            c.retencion = exacta.redondeada(decimales);
        }
    }
    // What is withheld, the computed withholding and the scale's part each come from the exact
    // figure in one rounding to the decimals in use: kept at four decimals, a certificate or the
    // breakdown rounded them again (55,505 004 75 printed 55,50 beside 55,51 withheld).
    c.importe = exacta.suma(-c.anteriores).redondeada(decimales);
    if (c.importe < c.minimoExcluido || c.importe < kCero) c.importe = kCero;
    return c;
}

const ResultadoRetenciones& UltimoCalculo(FormularioPago& f) {
    return Estado(f).ultimo;
}

void CalculaRetenciones(FormularioPago& f) {
    EstadoPago& e = f.estado();
    EstadoRetenciones& st = Estado(f);
    st.ultimo = ResultadoRetenciones();
    // Amounts typed by hand stand: no box or colour is written. The computation still runs,
    // so the save stores for each tax the base (its share after the credits), the earlier figures
    // and the rate that a computed order stores: the month's next order accumulates the same
    // whether this one was typed or computed. The program's rule, kept against the letter that
    // returns at once.
    const bool manual = f.Marcado(QStringLiteral("ChkManual"));
    ResultadoRetenciones res;
    const Currency b0 = e.TotalBaseImponible;
    const Currency n = e.TotalNoGravado;
    if (!manual) {
        for (TotalPago t : {TotalPago::RetIVA, TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetSUSS})
            f.Total(t).setText(QString());
        // An empty box is white, also when a path below ends before the colouring: a box keeps no
        // black of an amount it no longer holds (a supplier changed, a proforma, an exemption).
        colorea(f);
    }
    if (b0 == kCero && n == kCero) {
        for (int i = 0; i < 8; ++i)
            f.setEtiqueta(QStringLiteral("lblTotRet"), QString(), i);
        return;
    }
    if (f.Marcado(QStringLiteral("chkProforma"))) return;
    if (const auto vence = VencimientoExencion(st, CuentaProveedor(f)))
        if (platform::FechaGuardadaOError(f.TextoCampo(QStringLiteral("FECHA"))) < *vence) {
            st.ultimo.exento = true;
            return;
        }

    const Currency b = baseDeLaOrden(f, st);
    res.base = b;
    res.calculado = true;

    std::array<QString, kImpuestos> codigos;
    for (int i = 0; i < kImpuestos; ++i)
        codigos[size_t(i)] = f.TextoCampo(QString::fromLatin1(CamposCodigo()[size_t(i)])).trimmed();
    // The gates, only for a tax with a code; read once per order (its business unit fixes them).
    auto gate = [&](Impuesto i) {
        if (codigos[size_t(i)].isEmpty()) return false;
        if (!st.agente || st.agenteUnidad != ModGlobal::gUNegocio) {
            st.agente = ModGlobal::LeeAgenteRetencion();
            st.agenteUnidad = ModGlobal::gUNegocio;
        }
        return i == Impuesto::Ganancias ? st.agente->ganancias : st.agente->retPerc;
    };

    const Currency debitos = debitosDe(f);
    bool hayFiguras = false;
    bool algunoCorrio = false;
    for (int i = 0; i < kImpuestos; ++i) {
        const Impuesto imp = Impuesto(i);
        if (!gate(imp)) continue;
        if (!hayFiguras && !FigurasVigentes(f)) CalculaRetencionAnterior(f);
        hayFiguras = true;
        const FigurasMes& m = st.mes;
        const Currency baseAnterior = m.base[size_t(i)];
        Currency propia = b;
        if (imp == Impuesto::Ganancias || (imp == Impuesto::IIBB && baseAnterior + b + n <= debitos))
            propia = b + n;
        const auto& codigo = LeeCodigo(st, codigos[size_t(i)]);
        CalculoImpuesto c = CalculaImpuesto(baseAnterior + propia, m.retenido[size_t(i)], codigo,
                                            [&]() { return EligeAlicuota(f, imp, *codigo, manual); });
        // Also under the manual switch: the breakdown shows the figures the save stores.
        if (imp == Impuesto::Ganancias) escribeDetalle(f, c, baseAnterior, b, n);
        // A padron out of date stops IIBB alone: its box stays empty while Ganancias, IVA and SUSS,
        // whose rates owe nothing to the padron, are computed and coloured as usual. The program's
        // rule, kept against the letter that ends the whole computation there: an order saved
        // without its IVA and SUSS withholdings pays the supplier what the company must withhold.
        if (!c.cortado && !manual) f.Total(cajaDe(imp)).setText(ModGlobal::FmtMoneda(c.importe, -1, true));
        // A tax that computed nothing stores no share of the base, or next month's base would grow
        // by a payment that withheld nothing.
        c.propia = c.cortado ? kCero : propia;
        res.impuestos[size_t(i)] = c;
        algunoCorrio = true;
    }
    if (!algunoCorrio) e.TotalBaseImponible = kCero;
    st.ultimo = res;
    if (!manual) colorea(f);
}

} // namespace retenciones
