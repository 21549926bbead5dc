/*
 * Reads what was already withheld from a supplier in the payment's month, and tells whether those
 * figures still fit the form. CalculaRetencionAnterior sums the vouchers tax by tax into the
 * form's FigurasMes and stores beside them the key they were read for. FigurasVigentes rebuilds
 * that key from the form and compares. The arrays run in one tax order, so an index means the same
 * tax in all of them.
 */
#include "payment/withholdings/retencion_anterior.h"

#include "payment/withholdings/codigos_retencion.h"

#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/dates.h"

using platform::Currency;

namespace retenciones {

namespace {

QString fechaSql(const QDate& d) {
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('\'');
}

// The field's text, padded with blanks and cut to four characters.
QString copiaCodigo(const QString& t) {
    return t.leftJustified(4, u' ', true);
}

struct Clave {
    QString cuenta, cuit;
    int mes = 0, anio = 0;
    std::array<QString, kImpuestos> codigos;
};

// Used both when storing and when comparing, so the two sides are trimmed alike.
Clave claveActual(FormularioPago& f) {
    Clave k;
    k.cuenta = CuentaProveedor(f).trimmed();
    k.cuit = f.Etiqueta(QStringLiteral("LblCuit")).trimmed();
    const QDate fecha = platform::FechaGuardadaOError(f.TextoCampo(QStringLiteral("FECHA")));
    k.mes = fecha.month();
    k.anio = fecha.year();
    for (int i = 0; i < kImpuestos; ++i)
        k.codigos[size_t(i)] = f.TextoCampo(QString::fromLatin1(CamposCodigo()[size_t(i)])).trimmed();
    return k;
}

// Prefixes of the voucher columns: RETGAN gives RETGAN_Importe, RETGAN_BaseImponible and
// RETGAN_IdRetencion. Their order must match CamposCodigo.
const char* const kColumnas[kImpuestos] = {"RETGAN", "RETIBR", "RETIVA", "RETSUSS"};

} // namespace

const std::array<const char*, kImpuestos>& CamposCodigo() {
    static const std::array<const char*, kImpuestos> campos = {"RETGAN_IdRetencion", "RETIBR_IdRetencion",
                                                               "RETIVA_IdRetencion", "RETSUSS_IdRetencion"};
    return campos;
}

bool FigurasVigentes(FormularioPago& f) {
    const FigurasMes& m = Estado(f).mes;
    if (!m.leidas) return false;
    const Clave k = claveActual(f);
    // The key holds month and year but no day, so moving the date within the month keeps the
    // figures valid.
    if (k.cuenta.compare(m.cuenta, Qt::CaseInsensitive) != 0 || k.cuit != m.cuit || k.mes != m.mes ||
        k.anio != m.anio)
        return false;
    for (int i = 0; i < kImpuestos; ++i)
        if (k.codigos[size_t(i)].compare(m.codigos[size_t(i)], Qt::CaseInsensitive) != 0) return false;
    return true;
}

void CalculaRetencionAnterior(FormularioPago& f) {
    EstadoPago& e = f.estado();
    if (!e.mAgenteRetencion) return;
    EstadoRetenciones& estado = Estado(f);
    FigurasMes& m = estado.mes;
    // Cleared first and set again at the very end, so a read broken off by an exception does not
    // leave half-filled figures marked as current.
    m.leidas = false;

    const QDate fecha = platform::FechaGuardadaOError(f.TextoCampo(QStringLiteral("FECHA")));
    QDate desde(fecha.year(), fecha.month(), 1);
    // An exemption that ended on 10 March makes a payment of 25 March count vouchers from the
    // 10th; one that ended in another month leaves the first of the month.
    if (const auto vence = VencimientoExencion(estado, CuentaProveedor(f)))
        if (vence->month() == fecha.month() && vence->year() == fecha.year()) desde = *vence;
    // An exclusive limit, the first of the next month, so vouchers with a time on the last day
    // still count.
    const QDate hasta = QDate(fecha.year(), fecha.month(), 1).addMonths(1);

    QString* copias[kImpuestos] = {&e.mCodRetGan, &e.mCodRetIIBB, &e.mCodRetIVA, &e.mCodRetSUSS};
    for (int i = 0; i < kImpuestos; ++i)
        *copias[i] = copiaCodigo(f.TextoCampo(QString::fromLatin1(CamposCodigo()[size_t(i)])));
    // Taxes skipped in the loop below keep these zeros instead of an earlier supplier's sums.
    m.base.fill(Currency());
    m.retenido.fill(Currency());

    const Clave k = claveActual(f);
    for (int i = 0; i < kImpuestos; ++i) {
        const QString& codigo = k.codigos[size_t(i)];
        if (codigo.isEmpty()) continue;
        const auto& fila = LeeCodigo(estado, codigo);
        // A code not found in the table is still queried; what skips the tax is a row marked as
        // not accumulating.
        if (fila && fila->noAcumulativa) continue;
        // Without a CUIT no voucher is the supplier's.
        if (k.cuit.isEmpty()) continue;
        const QString col = QString::fromLatin1(kColumnas[i]);
        db::Recordset rs;
        gDB().AbrirRecordset(
            QStringLiteral("SELECT SUM(") + col + QStringLiteral("_Importe) AS RET, SUM(") + col +
                QStringLiteral("_BaseImponible) AS BI From V_MV_Cpte WHERE (documentonumero = ") +
                db::sqlLiteral(k.cuit) +
                QStringLiteral(
                    ") AND ((FINALIZADA = 1 AND TC = N'OPG') OR (TC = N'pg') OR (TC = N'PGFP')) AND "
                    "(FECHA >= ") +
                fechaSql(desde) + QStringLiteral(" AND FECHA < ") + fechaSql(hasta) +
                QStringLiteral(") AND ") + col + QStringLiteral("_IdRetencion = ") +
                db::sqlLiteral(gFunciones().FormatoCodigo(codigo, 4)) +
                QStringLiteral(" AND ANULADA = 0 AND (TCORIGEN <> '0')"),
            rs);
        if (!rs.Eof()) {
            // A sum over no rows is Null: 0.
            m.retenido[size_t(i)] = rs[QStringLiteral("RET")].toCurrency();
            m.base[size_t(i)] = rs[QStringLiteral("BI")].toCurrency();
        }
        gDB().CierraRecordset(rs);
    }
    m.cuenta = k.cuenta;
    m.cuit = k.cuit;
    m.mes = k.mes;
    m.anio = k.anio;
    m.codigos = k.codigos;
    m.leidas = true;
}

} // namespace retenciones
