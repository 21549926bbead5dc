#include "payment/withholdings/totales.h"

#include "payment/withholdings/calculo_retenciones.h"
#include "payment/withholdings/estado_retenciones.h"

#include "payment/accounts/cuentas_medios.h"
#include "payment/accounts/tipos_credito.h"
#include "payment/modelo/texto_celda.h"

#include "core/decimales.h"
#include "core/modglobal_format.h"
#include "ext/ext_funciones.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/regional.h"

#include <algorithm>
#include <vector>

using platform::Currency;

namespace retenciones {

namespace {

Currency lee(const QString& texto) {
    return gFunciones().TextoAImporte(texto);
}

// The documents' amounts as last read, by line, with the settings they were read under: a tick
// that adds a line parses that line's texts only, the others are compared.
struct LeidosLinea {
    QString texto[3];
    Currency valor[3];
    bool leido[3] = {};
};
struct Leidos {
    std::vector<LeidosLinea> lineas;
    QChar decimal, miles;
    int digitos = -1;
};

Currency leeLinea(int fila, int cual, const QString& texto) {
    static Leidos leidos;
    const auto& rs = platform::RegionalSettings::current();
    if (leidos.decimal != rs.decimalSeparator || leidos.miles != rs.thousandsSeparator ||
        leidos.digitos != rs.currencyDigits) {
        leidos.lineas.clear();
        leidos.decimal = rs.decimalSeparator;
        leidos.miles = rs.thousandsSeparator;
        leidos.digitos = rs.currencyDigits;
    }
    if (size_t(fila) >= leidos.lineas.size()) leidos.lineas.resize(size_t(fila) + 1);
    LeidosLinea& l = leidos.lineas[size_t(fila)];
    if (!l.leido[cual] || l.texto[cual] != texto) {
        l.valor[cual] = lee(texto);
        l.texto[cual] = texto;
        l.leido[cual] = true;
    }
    return l.valor[cual];
}

// The means grid's one rule, shared with the withholding base: a credit kind is applied as a
// credit; every other line with a code, a card coupon with its number and an account of any
// kind included, is a means of payment.
bool esCredito(const QString& codigo) {
    return ast::EsTipoCredito(codigo);
}

} // namespace

Currency UnidadMostrada() {
    const int decimales = std::clamp(ModGlobal::DecimalesConfigurados(), 0, 4);
    int64_t unidad = 1;
    for (int d = decimales; d < 4; ++d)
        unidad *= 10;
    return Currency::fromRaw(unidad);
}

bool SobraMenosDeUnaUnidad(Currency diferencia) {
    return diferencia > Currency() && diferencia < UnidadMostrada();
}

int FilaQueTomaElSobrante(FormularioPago& f, Currency diferencia) {
    if (!SobraMenosDeUnaUnidad(diferencia)) return 0;
    GrillaPago& g = f.MSFlexGrid2();
    for (int i = g.Rows() - 1; i >= 1; --i) {
        const QString codigo = g.TextMatrix(i, 0).trimmed();
        if (codigo.isEmpty() || esCredito(codigo) || lee(g.TextMatrix(i, 7)) <= diferencia) continue;
        // Foreign cash is its quantity at a quotation: its amount is no figure to trim.
        if (g.Cols() > 16 && platform::Val(g.TextMatrix(i, 16)) > 1) continue;
        if (ast::EsCuentaEfectivoEnPesos(codigo)) return i;
    }
    return 0;
}

Currency ObtieneTotales(FormularioPago& f) {
    EstadoPago& e = f.estado();
    Estado(f);
    const std::shared_ptr<EstadoRetenciones> guarda = e.mRetenciones; // a reset meanwhile keeps it alive
    EstadoRetenciones& st = *guarda;
    if (st.enCurso) return st.ultimoMedios;
    st.enCurso = true;
    struct Fin {
        EstadoRetenciones& st;
        ~Fin() { st.enCurso = false; }
    } fin{st};

    Currency resultado, debitos, medios, creditos;
    GrillaPago& g1 = f.MSFlexGrid1();
    GrillaPago& g2 = f.MSFlexGrid2();
    CajaTexto* total = f.Campo(QStringLiteral("Total"));
    auto totalTexto = [&]() { return total ? total->Text() : QString(); };
    auto setTotal = [&](const QString& t) {
        if (total) total->setText(t);
    };

    std::vector<platform::StepRunner::Step> pasos;
    pasos.push_back([&] { resultado = e.TotalBaseImponible = e.TotalNoGravado = debitos = Currency(); });
    // The sums kept line by line are what adding the lines gives; a line that cannot be read, or
    // figures near an amount's limit, go line by line, each with its own error treatment.
    SumasGrilla& sumas = f.SumasDocumentos();
    std::optional<Currency> sumadas[3];
    if (sumas.alDia(g1))
        for (int c = 0; c < 3; ++c)
            sumadas[c] = sumas.suma(c);
    // A line whose base cell is empty (its voucher booked without a VAT book) is taxed on what it
    // is paid, beside lines that bring their bases; `hayBase`: some line has a base cell.
    Currency pagadoSinBase;
    bool hayBase = false;
    const int filas1 = g1.Rows();
    if (sumadas[0] && sumadas[1] && sumadas[2]) {
        pasos.push_back([&] {
            debitos = *sumadas[0];
            e.TotalBaseImponible = *sumadas[1];
            e.TotalNoGravado = *sumadas[2];
            pagadoSinBase = Currency();
            hayBase = false;
            for (int r = 1; r < filas1; ++r) {
                if (!g1.TextMatrix(r, 6).trimmed().isEmpty())
                    hayBase = true;
                else
                    pagadoSinBase += sumas.valor(r, 0);
            }
        });
    } else {
        for (int r = 1; r < filas1; ++r)
            pasos.push_back([&, r] {
                const Currency pagado = leeLinea(r, 0, g1.TextMatrix(r, 5));
                debitos += pagado;
                e.TotalBaseImponible += leeLinea(r, 1, g1.TextMatrix(r, 6));
                e.TotalNoGravado += leeLinea(r, 2, g1.TextMatrix(r, 7));
                if (!g1.TextMatrix(r, 6).trimmed().isEmpty())
                    hayBase = true;
                else
                    pagadoSinBase += pagado;
            });
    }
    pasos.push_back([&] {
        // Kept at once: the withholdings of this pass compare the sum, not the box's rounded figure.
        e.mTotalesSumados.debitos = debitos;
        e.mTotalesSumados.textoDebitos = ModGlobal::FmtMoneda(debitos, -1, true);
        f.Total(TotalPago::Debitos).setText(e.mTotalesSumados.textoDebitos);
    });
    pasos.push_back([&] { setTotal(ModGlobal::FmtMoneda(debitos, -1, true)); });
    pasos.push_back([&] { medios = creditos = Currency(); });
    const int filas2 = g2.Rows();
    for (int r = 1; r < filas2; ++r)
        pasos.push_back([&, r] {
            const QString codigo = g2.TextMatrix(r, 0).trimmed();
            if (codigo.isEmpty()) return;
            const Currency importe = lee(g2.TextMatrix(r, 7));
            if (esCredito(codigo)) {
                creditos += importe;
            } else {
                medios += importe;
                resultado += importe;
            }
            // The validation's text: a balance with more decimals than configured is applied whole.
            g2.setTextMatrix(r, 7, validacion::TextoCelda(importe));
        });
    // What the debits leave after the credits, from the sums themselves: the box rounds it only
    // to show it.
    pasos.push_back([&] { setTotal(ModGlobal::FmtMoneda(debitos - creditos, -1, false)); });
    pasos.push_back([&] {
        st.basePorPagado = false;
        if (!e.mAgenteRetencion) return;
        if (!hayBase && e.TotalNoGravado == Currency()) {
            // A payment on account is taxed on its means. An order (saved without means, or
            // loaded to be liquidated), or a payment whose cash pays vouchers that carry no base,
            // is taxed on what it pays them less the credits it applies, never on the cash left
            // after the withholdings: that base would change with each amount of cash typed, the
            // cash would never settle the order, and the save would withhold what was not shown.
            // The credits come off in the withholding computation, once and without their VAT.
            const bool orden = e.mSinMedios || (e.mLiquidacion && !e.mIdOrdenALiquidar.trimmed().isEmpty());
            st.basePorPagado = (orden || resultado > Currency()) && debitos - creditos > Currency();
            e.TotalBaseImponible = st.basePorPagado ? debitos : resultado;
        } else {
            // Beside lines with a base, a line without one adds what it is paid: a voucher booked
            // without its VAT book escapes no withholding. A voucher with only exempt or non-taxed
            // figures has its base, 0.
            e.TotalBaseImponible += pagadoSinBase;
        }
        CalculaRetenciones(f);
        st.basePorPagado = false;
    });
    Currency s;
    pasos.push_back([&] {
        s = medios;
        for (TotalPago t : {TotalPago::Descuentos, TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA,
                            TotalPago::RetSUSS})
            s += lee(f.Total(t).Text());
    });
    Currency cobrado;
    pasos.push_back([&] {
        cobrado = s;
        if (e.mOrdenDePago) {
            e.OrdenConImportes = s > Currency();
            if (medios > Currency()) {
                f.Total(TotalPago::Cobrado).setText(ModGlobal::FmtMoneda(s, -1, true));
            } else {
                // The order's total as every amount box shows its figure, thousands grouped.
                const QString total = totalTexto();
                f.Total(TotalPago::Cobrado)
                    .setText(total.trimmed().isEmpty() ? QString() : ModGlobal::FmtMoneda(lee(total), -1, true));
                cobrado = debitos - creditos;
            }
        } else {
            f.Total(TotalPago::Cobrado).setText(ModGlobal::FmtMoneda(s, -1, true));
        }
    });
    pasos.push_back([&] { f.Total(TotalPago::Creditos).setText(ModGlobal::FmtMoneda(creditos, -1, true)); });
    Currency diferencia;
    pasos.push_back([&] {
        // A credit applies what the debits leave and keeps the rest of its balance: only what is
        // paid beyond the debits the credits leave makes an advance, as the save asks.
        // The sums as they are: a remainder below a shown unit is still a remainder to pay.
        diferencia = s - std::max(debitos - creditos, Currency());
    });
    Currency mostrada;
    pasos.push_back([&] {
        // An excess under a shown unit that peso cash takes is no advance; any other is shown
        // exact, as the save asks and stores it.
        mostrada = FilaQueTomaElSobrante(f, diferencia) > 0 ? Currency() : diferencia;
        if (mostrada < Currency()) {
            f.setColoresTotal(TotalPago::Anticipo, QColor(255, 0, 0), QColor(Qt::white));
            f.setEtiqueta(QStringLiteral("lblTitulo"), QStringLiteral("Diferencia"), 9);
        } else if (mostrada > Currency()) {
            f.setColoresTotal(TotalPago::Anticipo, QColor(Qt::black), QColor(0, 255, 0));
            f.setEtiqueta(QStringLiteral("lblTitulo"), QStringLiteral("Genera Anticipo"), 9);
        } else {
            f.setColoresTotal(TotalPago::Anticipo, QColor(Qt::white), QColor(Qt::black));
            f.setEtiqueta(QStringLiteral("lblTitulo"), QStringLiteral("..."), 9);
        }
    });
    // With its decimals, as the cells show an amount: cash typed from it pays the remainder whole.
    pasos.push_back([&] {
        f.Total(TotalPago::Anticipo).setText(validacion::TextoExacto(mostrada < Currency() ? -mostrada : mostrada));
    });

    bool conError = false;
    platform::StepRunner runner([&conError](const platform::VbError& err) {
        conError = true;
        return gFunciones().TratarError(err, std::nullopt, QStringLiteral("ObtieneTotales"));
    });
    e.mTotalesSumados.hechos = false;
    // Sums of a pass that met an error are not kept: the boxes are read as they show.
    if (runner.run(pasos) && !conError)
        e.mTotalesSumados = {debitos, creditos, cobrado, diferencia, f.Total(TotalPago::Debitos).Text(),
                             f.Total(TotalPago::Creditos).Text(), f.Total(TotalPago::Cobrado).Text(), true};
    st.ultimoMedios = resultado;
    return resultado;
}

} // namespace retenciones
