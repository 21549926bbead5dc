#include "payment/withholdings/base_imponible.h"

#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "payment/withholdings/estado_retenciones.h"
#include "platform/dialogs.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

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

// As the server compares texts: case and trailing blanks do not count.
QString claveTexto(const QString& t) {
    qsizetype n = t.size();
    while (n > 0 && t.at(n - 1) == u' ')
        --n;
    return t.left(n).toCaseFolded();
}

QString claveVoucher(const QString& tc, const QString& suc, const QString& nro, const QString& letra) {
    return claveTexto(tc) + u'|' + claveTexto(suc) + u'|' + claveTexto(nro) + u'|' + claveTexto(letra);
}

QString consultaLinea(const QString& cuenta, const QString& tco, const QString& suc) {
    return QStringLiteral("select * from mv_asientos  where cuenta = ") + db::sqlLiteral(cuenta) +
           QStringLiteral(" and tc = ") + db::sqlLiteral(tco) + QStringLiteral(" and sucursal = ") +
           db::sqlLiteral(suc);
}

// The entry lines of every voucher of the documents grid, read once per whole-order check: a few
// statements (the numbers of a type, branch and letter together) in place of one per line.
struct LineasDelChequeo {
    const FormularioPago* form = nullptr;
    unsigned pasada = 0;
    QString cuenta;
    QHash<QString, LineaIva> lineas; // the first line of each voucher that has one
};

LineasDelChequeo& delChequeo() {
    static LineasDelChequeo l;
    return l;
}

void leeLineasDeLaGrilla(FormularioPago& f, const QString& cuenta) {
    LineasDelChequeo& l = delChequeo();
    l.form = &f;
    l.pasada = f.estado().mPasadaLecturaEnBloque;
    l.cuenta = cuenta;
    l.lineas.clear();
    GrillaPago& g = f.MSFlexGrid1();
    struct Grupo {
        QString tc, suc, letra;
        QStringList numeros;
        QSet<QString> vistos;
    };
    QHash<QString, Grupo> grupos;
    std::vector<QString> orden;
    for (int r = 1; r < g.Rows(); ++r) {
        const QString tc = g.TextMatrix(r, 0), suc = g.TextMatrix(r, 1), nro = g.TextMatrix(r, 2),
                      letra = g.TextMatrix(r, 3);
        if (tc.trimmed().isEmpty() || nro.trimmed().isEmpty()) continue;
        const QString clave = claveTexto(tc) + u'|' + claveTexto(suc) + u'|' + claveTexto(letra);
        auto it = grupos.find(clave);
        if (it == grupos.end()) {
            it = grupos.insert(clave, Grupo{tc, suc, letra, {}, {}});
            orden.push_back(clave);
        }
        if (it->vistos.contains(claveTexto(nro))) continue;
        it->vistos.insert(claveTexto(nro));
        it->numeros << nro;
    }
    // Bounded lists, as any server takes them.
    constexpr int kPorLectura = 200;
    for (const QString& clave : orden) {
        const Grupo& gr = grupos[clave];
        for (int desde = 0; desde < gr.numeros.size(); desde += kPorLectura) {
            QString lista;
            for (int i = desde; i < std::min<int>(desde + kPorLectura, gr.numeros.size()); ++i)
                lista += (i > desde ? QStringLiteral(", ") : QString()) + db::sqlLiteral(gr.numeros[i]);
            db::Recordset rs;
            gDB().AbrirRecordset(consultaLinea(cuenta, gr.tc, gr.suc) + QStringLiteral(" and letra = ") +
                                     db::sqlLiteral(gr.letra) + QStringLiteral(" and numero in (") + lista +
                                     u')',
                                 rs);
            // Unread, those vouchers are read one by one.
            if (rs.State() == db::adStateClosed) continue;
            for (; !rs.Eof(); rs.MoveNext()) {
                const QString k = claveVoucher(
                    rs[QStringLiteral("tc")].toString(), rs[QStringLiteral("sucursal")].toString(),
                    rs[QStringLiteral("numero")].toString(), rs[QStringLiteral("letra")].toString());
                // The first line of a voucher is the one its own read would give.
                if (!l.lineas.contains(k)) l.lineas.insert(k, leeLinea(rs));
            }
            gDB().CierraRecordset(rs);
        }
    }
}

// The voucher's entry line: from the whole-order check's read while one runs, else read alone (a
// voucher that read found no line for is asked alone too). False when the read failed.
bool lineaDelComprobante(FormularioPago& f, const QString& cuenta, const QString& tco, const QString& suc,
                         const QString& nro, const QString& letra, std::optional<LineaIva>& linea) {
    const EstadoPago& e = f.estado();
    if (e.mLecturaEnBloque > 0) {
        LineasDelChequeo& l = delChequeo();
        if (l.form != &f || l.pasada != e.mPasadaLecturaEnBloque || l.cuenta != cuenta)
            leeLineasDeLaGrilla(f, cuenta);
        auto it = l.lineas.constFind(claveVoucher(tco, suc, nro, letra));
        if (it != l.lineas.constEnd()) {
            linea = *it;
            return true;
        }
    }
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
    if (!lineaDelComprobante(f, f.TextoCampo(QStringLiteral("cabcuenta")), tco, suc, nro, letra, linea) ||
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
