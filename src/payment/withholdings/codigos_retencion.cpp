/*
 * Reads withholding codes and the supplier's exemption date from the database once per order and
 * answers later calls from EstadoRetenciones. Both functions look in the state first, query on a
 * miss only, and store the outcome even when no row was found, so a code that does not exist is
 * not asked for again. The stored answers last until limpiaOrden empties them.
 */
#include "payment/withholdings/codigos_retencion.h"

#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/dates.h"
#include "platform/errors.h"

using platform::Currency;

namespace retenciones {

namespace {

std::optional<Currency> importe(const db::Recordset& rs, const char* campo) {
    const db::Field f = rs[QString::fromLatin1(campo)];
    if (f.isNull() || gFunciones().CampoATexto(f.Value()).trimmed().isEmpty()) return std::nullopt;
    return f.toCurrency();
}

} // namespace

// The answer is a reference into estado.codigos: a later insert or limpiaOrden can invalidate it,
// so copy what must outlast them. The key is upper-cased, so codes that differ only in case share
// one entry.
const std::optional<CodigoRetencion>& LeeCodigo(EstadoRetenciones& estado, const QString& codigo) {
    const QString id = gFunciones().FormatoCodigo(codigo.trimmed(), 4);
    auto it = estado.codigos.find(id.toUpper());
    if (it != estado.codigos.end()) return *it;
    std::optional<CodigoRetencion> leido;
    if (!id.trimmed().isEmpty()) {
        db::Recordset rs;
        gDB().AbrirRecordset(
            QStringLiteral("SELECT * FROM V_TA_RETENCIONES  with(nolock) WHERE IDRETENCION = ") +
                db::sqlLiteral(id),
            rs);
        if (!rs.Eof()) {
            CodigoRetencion c;
            c.id = id;
            // Left optional so that an empty minimum stays distinct from a minimum of 0.
            c.minimo = importe(rs, "MINIMONOIMPONIBLE");
            c.porcentaje = importe(rs, "Porcentaje").value_or(Currency());
            c.minimoExcluido = std::max(importe(rs, "MinimoExcluido").value_or(Currency()), Currency());
            c.noAcumulativa = rs[QStringLiteral("NoAcumulativa")].toBool();
            leido = c;
        }
        gDB().CierraRecordset(rs);
        if (leido) {
            gDB().AbrirRecordset(
                QStringLiteral("SELECT * FROM V_TA_ESCALARETENCIONES with(nolock)  WHERE IDRETENCION = ") +
                    db::sqlLiteral(id),
                rs);
            for (; !rs.Eof(); rs.MoveNext()) {
                FilaEscala fila;
                fila.desde = importe(rs, "Desde");
                fila.hasta = importe(rs, "Hasta");
                fila.importe = importe(rs, "Importe");
                fila.sobreExcedente = importe(rs, "sobreExcedente");
                fila.porcentaje = importe(rs, "Porcentaje").value_or(Currency());
                leido->escala.push_back(fila);
            }
            gDB().CierraRecordset(rs);
        }
    }
    return *estado.codigos.insert(id.toUpper(), leido);
}

std::optional<QDate> VencimientoExencion(EstadoRetenciones& estado, const QString& cuenta) {
    // The flag, not the value, tells that the read was done, since a missing row also leaves a
    // null value. The account takes no part in this test, so the state must be emptied when the
    // supplier changes, as Estado does.
    if (!estado.exencionLeida) {
        db::Recordset rs;
        gDB().AbrirRecordset(QStringLiteral("SELECT * FROM MA_CUENTASADIC  with(nolock) WHERE CODIGO =") +
                                 db::sqlLiteral(cuenta.trimmed()),
                             rs);
        estado.exencion = rs.Eof() ? QVariant() : rs[QStringLiteral("FHVTOEXENTO")].Value();
        gDB().CierraRecordset(rs);
        estado.exencionLeida = true;
    }
    const QVariant& v = estado.exencion;
    if (v.isNull() || !v.isValid() || gFunciones().CampoATexto(v).trimmed().isEmpty()) return std::nullopt;
    return platform::FechaGuardadaOError(v);
}

} // namespace retenciones
