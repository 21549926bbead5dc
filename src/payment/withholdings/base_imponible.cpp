#include "payment/withholdings/base_imponible.h"

#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "payment/withholdings/estado_retenciones.h"
#include "platform/dialogs.h"

using platform::Currency;

namespace retenciones {

namespace {

// A field as an amount; nullopt for Null (it passes no comparison).
std::optional<Currency> importe(const db::Recordset& rs, const char* campo) {
    const db::Field f = rs[QString::fromLatin1(campo)];
    if (f.isNull()) return std::nullopt;
    return f.toCurrency();
}

QString texto(const std::optional<Currency>& v) {
    return v ? ModGlobal::FmtMoneda(*v, -1, false) : QString();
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

Currency SinIva(Currency importe, Currency tasa) {
    const Currency cien = Currency::fromInt(100);
    return importe * cien / (cien + tasa);
}

namespace {

// The figures of a voucher's entry line the base is taken from.
struct LineaIva {
    std::optional<Currency> gravado, exento, noGravado, total, importe, tasa;
};

LineaIva leeLinea(const db::Recordset& rs) {
    return {importe(rs, "liva_impnetograv"), importe(rs, "Liva_Exento"), importe(rs, "LIVA_ImpNetoNGrav"),
            importe(rs, "LIVA_TOTAL"),       importe(rs, "Importe"),     TasaIvaLinea(rs)};
}

QString consultaLinea(const QString& cuenta, const QString& tco, const QString& suc) {
    return QStringLiteral("select * from mv_asientos  where cuenta = ") + db::sqlLiteral(cuenta) +
           QStringLiteral(" and tc = ") + db::sqlLiteral(tco) + QStringLiteral(" and sucursal = ") +
           db::sqlLiteral(suc);
}

// The voucher's entry line. False when the read failed.
bool lineaDelComprobante(const QString& cuenta, const QString& tco, const QString& suc, const QString& nro,
                         const QString& letra, std::optional<LineaIva>& linea) {
    db::Recordset rs;
    gDB().AbrirRecordset(consultaLinea(cuenta, tco, suc) + QStringLiteral(" and numero = ") +
                             db::sqlLiteral(nro) + QStringLiteral(" and letra = ") + db::sqlLiteral(letra),
                         rs);
    if (rs.State() == db::adStateClosed) return false;
    linea.reset();
    if (!rs.Eof()) linea = leeLinea(rs);
    gDB().CierraRecordset(rs);
    return true;
}

} // namespace

void CalculaBaseImponible(FormularioPago& f, const QString& tco, const QString& suc, const QString& nro,
                          const QString& letra, int enFila, Currency pagosACuenta) {
    const EstadoPago& e = f.estado();
    GrillaPago& g = f.MSFlexGrid1();
    std::optional<LineaIva> linea;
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
    const bool condicion5 = e.mCondIvaProveedor.trimmed() == QLatin1String("5");
    auto base = [&]() -> std::optional<Currency> {
        if (!e.mRetSobreImpInt) return gravado;
        if (!gravado || !exento) return std::nullopt;
        return *gravado + *exento;
    };
    const Currency cero;
    if (pagosACuenta == cero) {
        g.setTextMatrix(enFila, 6, texto(base()));
        g.setTextMatrix(enFila, 7, texto(noGravado));
        if (condicion5) {
            // The total already holds the non-taxed amount.
            g.setTextMatrix(enFila, 6, texto(total));
            g.setTextMatrix(enFila, 7, texto(cero));
        }
    } else if (importeLinea && *importeLinea == pagosACuenta) {
        if (gravado && *gravado != cero) {
            g.setTextMatrix(enFila, 6, texto(base()));
        } else if (gravado) {
            if (noGravado && *noGravado == cero) {
                g.setTextMatrix(enFila, 6, texto(pagosACuenta));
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
        // Part of the voucher: the base inside the amount paid, the whole non-taxed amount.
        g.setTextMatrix(enFila, 7, texto(noGravado));
        const auto& tasa = linea->tasa;
        const auto pagado = gFunciones().LeeNumero(g.TextMatrix(enFila, 5));
        // A cell's amount without thousands, as every other cell holds it.
        if (tasa && pagado)
            g.setTextMatrix(enFila, 6, ModGlobal::FmtMoneda(SinIva(*pagado, *tasa), 2, false));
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
    // The withholdings still take the amount paid (or nothing of this voucher when others bring
    // their bases): the clerk is told once per voucher, so a wrong figure is not saved unseen.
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
