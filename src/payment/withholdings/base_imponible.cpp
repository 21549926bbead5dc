#include "payment/withholdings/base_imponible.h"

#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "payment/withholdings/estado_retenciones.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/currency.h"
#include "platform/numbers.h"

using platform::Currency;

namespace retenciones {

namespace {

// A field as an amount; nullopt for Null (it passes no comparison).
std::optional<Currency> importe(const db::Recordset& rs, const char* campo) {
    const db::Field f = rs[QString::fromLatin1(campo)];
    if (f.isNull()) return std::nullopt;
    return f.toCurrency();
}

// A figure of the voucher's line as the line holds it, every decimal ("1066593,5618"): the base
// the withholdings take is this text read back, and the configured decimals would cut it.
QString texto(const std::optional<Currency>& v) {
    return v ? platform::Format(*v, QString()) : QString();
}

} // namespace

std::optional<Currency> TasaIvaLinea(const db::Recordset& linea) {
    for (const char* c :
         {"liva_aliciva", "liva_alicivarec", "liva_aliciva2", "liva_aliciva3", "liva_aliciva4"}) {
        const auto t = importe(linea, c);
        if (t && *t > Currency()) return t;
    }
    return std::nullopt;
}

Currency SinIva(Currency importe, Currency tasa, int decimales) {
    const Currency cien = Currency::fromInt(100);
    return platform::Proporcion(importe, cien, cien + tasa, decimales);
}

bool FigurasIva::sinFiguras() const {
    for (const auto* v : {&gravado, &exento, &noGravado})
        if (*v && *v != Currency()) return false;
    return true;
}

FigurasIva LeeFigurasIva(const db::Recordset& rs) {
    return {importe(rs, "liva_impnetograv"), importe(rs, "Liva_Exento"), importe(rs, "LIVA_ImpNetoNGrav"),
            importe(rs, "LIVA_TOTAL"),       importe(rs, "Importe"),     TasaIvaLinea(rs)};
}

namespace {

// A share to the cent, as a line's base is written: rounded once from the exact figure.
Currency alCentavo(Currency a, Currency b, Currency c) {
    return platform::Proporcion(a, b, c, 2);
}

} // namespace

std::optional<Currency> ParteGravada(Currency importe, const FigurasIva& l, bool sumaExento) {
    const Currency cero;
    // The share the VAT book gives holds every rate, surcharge and item of the voucher; a line
    // booked without figures tells no share.
    if (l.gravado && l.total && *l.total != cero && !l.sinFiguras()) {
        Currency gravada = *l.gravado;
        if (sumaExento && l.exento) gravada += *l.exento;
        return alCentavo(importe, gravada, *l.total);
    }
    if (l.tasa) return SinIva(importe, *l.tasa, 2);
    return std::nullopt;
}

std::optional<Currency> ValorSinIva(Currency importe, const FigurasIva& l) {
    const Currency cero;
    // The VAT book has no VAT column: what is not taxed, exempt or non-taxed is the VAT, however
    // many rates and surcharges it holds. An empty figure beside a filled one is 0.
    if (l.total && *l.total != cero && !l.sinFiguras()) {
        Currency sinIva;
        for (const auto* v : {&l.gravado, &l.exento, &l.noGravado})
            if (*v) sinIva += **v;
        return alCentavo(importe, sinIva, *l.total);
    }
    if (l.tasa) return SinIva(importe, *l.tasa, 2);
    return std::nullopt;
}

namespace {

QString consultaLinea(const QString& cuenta, const QString& tco, const QString& suc) {
    return QStringLiteral("select * from mv_asientos  where cuenta = ") + db::sqlLiteral(cuenta) +
           QStringLiteral(" and tc = ") + db::sqlLiteral(tco) + QStringLiteral(" and sucursal = ") +
           db::sqlLiteral(suc);
}

// The voucher's entry line. False when the read failed.
bool lineaDelComprobante(const QString& cuenta, const QString& tco, const QString& suc, const QString& nro,
                         const QString& letra, std::optional<FigurasIva>& linea) {
    db::Recordset rs;
    gDB().AbrirRecordset(consultaLinea(cuenta, tco, suc) + QStringLiteral(" and numero = ") +
                             db::sqlLiteral(nro) + QStringLiteral(" and letra = ") + db::sqlLiteral(letra),
                         rs);
    if (rs.State() == db::adStateClosed) return false;
    linea.reset();
    if (!rs.Eof()) linea = LeeFigurasIva(rs);
    gDB().CierraRecordset(rs);
    return true;
}

} // namespace

void CalculaBaseImponible(FormularioPago& f, const QString& tco, const QString& suc, const QString& nro,
                          const QString& letra, int enFila, Currency pagosACuenta) {
    const EstadoPago& e = f.estado();
    GrillaPago& g = f.MSFlexGrid1();
    std::optional<FigurasIva> linea;
    // A failed query or a voucher without an entry line leaves the cells as they were.
    if (!lineaDelComprobante(f.TextoCampo(QStringLiteral("cabcuenta")), tco, suc, nro, letra, linea) ||
        !linea) {
        SenalaSinBase(f, tco, suc, nro, letra, enFila);
        return;
    }
    const auto& gravado = linea->gravado;
    const auto& exento = linea->exento;
    const auto& noGravado = linea->noGravado;
    const auto& total = linea->total;
    const auto& importeLinea = linea->importe;
    const Currency cero;
    const bool condicion5 = e.mCondIvaProveedor.trimmed() == QLatin1String("5");
    // Condition 5 is taxed on the VAT-book total, which holds the non-taxed amount.
    const bool porTotal = condicion5 && total && *total != cero;
    if (linea->sinFiguras() && !porTotal) {
        // Booked without its VAT book: the base is what the order pays it, whatever the other lines
        // carry. The cell stays empty, marked, and the totals take the amount paid; a "0,00" here
        // would let the voucher escape the withholdings beside one that has a base.
        g.setTextMatrix(enFila, 6, QString());
        g.setTextMatrix(enFila, 7, texto(noGravado));
        SenalaSinBase(f, tco, suc, nro, letra, enFila);
        return;
    }
    auto base = [&]() -> std::optional<Currency> {
        if (!e.mRetSobreImpInt) return gravado;
        if (!gravado || !exento) return std::nullopt;
        return *gravado + *exento;
    };
    if (pagosACuenta == cero) {
        g.setTextMatrix(enFila, 6, texto(base()));
        g.setTextMatrix(enFila, 7, texto(noGravado));
        if (condicion5) {
            g.setTextMatrix(enFila, 6, texto(total));
            g.setTextMatrix(enFila, 7, texto(cero));
        }
    } else if (importeLinea && *importeLinea == pagosACuenta) {
        if (gravado && *gravado != cero) {
            g.setTextMatrix(enFila, 6, texto(base()));
        } else if (gravado) {
            if (noGravado && *noGravado == cero) {
                // Only exempt figures (a line without any was taken above): its base, not the amount.
                g.setTextMatrix(enFila, 6, texto(condicion5 ? total : base()));
                g.setTextMatrix(enFila, 7, texto(noGravado));
            } else if (noGravado) {
                if (condicion5) {
                    g.setTextMatrix(enFila, 6, texto(total));
                    g.setTextMatrix(enFila, 7, texto(cero));
                } else {
                    g.setTextMatrix(enFila, 6, texto(cero));
                    g.setTextMatrix(enFila, 7, texto(noGravado));
                }
            }
        }
    } else {
        // Part of the voucher: the taxed and the non-taxed shares of the amount paid. The whole
        // non-taxed amount on every part would count it once per payment in the month's base.
        g.setTextMatrix(enFila, 7, texto(noGravado));
        const auto pagado = gFunciones().LeeNumero(g.TextMatrix(enFila, 5));
        std::optional<Currency> parte, noGravada;
        if (pagado) {
            parte = porTotal ? *pagado : ParteGravada(*pagado, *linea, e.mRetSobreImpInt);
            if (porTotal)
                noGravada = cero;
            else if (const auto& de = total && *total != cero ? total : importeLinea;
                     noGravado && de && *de != cero)
                noGravada = alCentavo(*pagado, *noGravado, *de);
        }
        // A cell's amount without thousands, as every other cell holds it.
        if (parte) g.setTextMatrix(enFila, 6, ModGlobal::FmtMoneda(*parte, 2, false));
        if (noGravada) g.setTextMatrix(enFila, 7, ModGlobal::FmtMoneda(*noGravada, 2, false));
    }
    SenalaSinBase(f, tco, suc, nro, letra, enFila);
}

void SenalaSinBase(FormularioPago& f, const QString& tco, const QString& suc, const QString& nro,
                   const QString& letra, int enFila) {
    GrillaPago& g = f.MSFlexGrid1();
    if (enFila < 1 || enFila >= g.Rows() || g.Cols() <= 6) return;
    const bool sinBase = g.TextMatrix(enFila, 6).trimmed().isEmpty();
    g.setFondoCelda(enFila, 6, sinBase ? kFondoSinBase : QColor());
    if (!sinBase) return;
    // The withholdings take the amount paid, VAT included: the clerk is told once per voucher, so
    // a gross base is not saved unseen.
    const QString id = tco.trimmed() + u' ' + suc.trimmed() + u'-' + nro.trimmed() + u' ' + letra.trimmed();
    EstadoRetenciones& e = Estado(f);
    if (e.avisadosSinBase.contains(id)) return;
    e.avisadosSinBase.insert(id);
    platform::MsgBox(QStringLiteral("El comprobante ") + id +
                         QStringLiteral(" no tiene Base Imponible en su asiento contable: las retenciones "
                                        "no se calculan sobre su importe neto. Verifique las retenciones."),
                     platform::mb::Information, QStringLiteral("Aviso al Operador"));
}

} // namespace retenciones
