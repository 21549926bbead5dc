/*
 * Governs how long the order's cached reads live, and turns rates into text and back. Estado
 * creates the state on first use, compares the form's supplier with the one the reads belong to
 * and empties them on a change; NuevoProveedor empties them even when the supplier is the same.
 * Rates are also held in the form's own state and in a program-wide value, and vaciaAlicuotas
 * clears both together.
 */
#include "payment/withholdings/estado_retenciones.h"

#include "platform/regional.h"

using platform::Currency;

// The supplier, the last result and the month's figures stay; the latter carry the account and
// period they were read for.
void EstadoRetenciones::limpiaOrden() {
    codigos.clear();
    agente.reset();
    exencionLeida = false;
    exencion = QVariant();
    figurasCreditos.clear();
    avisadosSinBase.clear();
    codigoAlicuota.fill(QString());
    for (auto& porCodigo : alicuotasPorCodigo)
        porCodigo.clear();
    consultaIIBB.clear();
    padronVencido = false;
    consultaCallada.clear();
    padronCallado.reset();
}

namespace retenciones {

std::optional<Currency>& gAlicuotaIIBB() {
    return gAlicuotaIIBBEnLinea();
}

QString CuentaProveedor(FormularioPago& f) {
    return f.TextoCampo(QStringLiteral("CABCUENTA"));
}

namespace {

void vaciaAlicuotas(FormularioPago& f) {
    EstadoPago& e = f.estado();
    gAlicuotaIIBB().reset();
    e.mAlicuotaGan.reset();
    e.mAlicuotaIIBB.reset();
    e.mAlicuotaIVA.reset();
    e.mAlicuotaSUSS.reset();
}

} // namespace

EstadoRetenciones& Estado(FormularioPago& f) {
    EstadoPago& e = f.estado();
    if (!e.mRetenciones) e.mRetenciones = std::make_shared<EstadoRetenciones>();
    EstadoRetenciones& r = *e.mRetenciones;
    // Nothing read for one supplier serves another.
    const QString proveedor = CuentaProveedor(f).trimmed();
    if (proveedor.compare(r.proveedor, Qt::CaseInsensitive) != 0) {
        // With no earlier supplier there is no other's rate to drop, so rates already held are
        // kept.
        if (!r.proveedor.isEmpty()) vaciaAlicuotas(f);
        r.limpiaOrden();
        r.proveedor = proveedor;
    }
    return r;
}

void NuevoProveedor(FormularioPago& f) {
    EstadoRetenciones& r = Estado(f);
    r.limpiaOrden();
    vaciaAlicuotas(f);
    // The last supplier's breakdown and rate file are no figures of this one's.
    for (int i = 0; i < 8; ++i)
        f.setEtiqueta(QStringLiteral("lblTotRet"), QString(), i);
    if (f.Etiqueta(QStringLiteral("lblMensaje")).startsWith(QLatin1String("Archivo leido: ")))
        f.setEtiqueta(QStringLiteral("lblMensaje"), QString());
}

QString TextoAlicuota(Currency alicuota) {
    QString t = alicuota.toSqlString();
    if (t.contains(u'.')) {
        // The test for a point protects whole numbers: "10" would otherwise lose its zero.
        // "10.5000" ends as "10.5", and "2.0000" as "2." and then "2".
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t.replace(u'.', platform::RegionalSettings::current().decimalSeparator);
}

std::optional<Currency> LeeAlicuota(const QString& texto) {
    QString t = texto.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // One separator, either of them, is the decimal one: a rate has no thousands.
    if (t.count(u',') + t.count(u'.') == 1) t.replace(u',', u'.');
    // "3.000" has one separator and so reads 3, not three thousand. With two or more, the text is
    // tried unchanged, and then by the regional rules on the original text.
    if (auto v = Currency::parseInvariant(t)) return *v;
    if (auto v = Currency::parse(texto.trimmed())) return *v;
    return std::nullopt;
}

QString TextoLeido(const QString& texto) {
    QString out;
    for (const QChar c : texto) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("<%1>").arg(c.unicode() == 0 ? QStringLiteral("NUL")
                                                                : QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper());
        else
            out += c;
    }
    return u'"' + out + u'"';
}

} // namespace retenciones
