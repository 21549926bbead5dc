/*
 * Builds the SQL statements, fixed-width keys, state marks and cell texts behind the pending
 * vouchers and credits lists. AbreLista empties a list, gives it its columns and opens the rows,
 * and IndiceCampo then finds the fields to read from them. The colour a mark carries is more than
 * decoration: PuedeTildar and TildaAlCargar decide by comparing it with Rojo and Amarillo, so a
 * changed shade or rule order changes what can be ticked. Keys are cut by position, so the widths
 * used to write them and to read them must stay equal.
 */
#include "payment/form/listas_pago.h"

#include "payment/validation/validacion_pago.h"

#include "core/login_context.h"
#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "payment/modelo/controles_pago.h"

#include <algorithm>

namespace listaspago {

namespace {

// Trims views of both texts, so nothing is copied, and ignores case: " fpc " equals "FPC", and a
// null text equals an empty one.
bool igual(const QString& a, const QString& b) {
    return QStringView(a).trimmed().compare(QStringView(b).trimmed(), Qt::CaseInsensitive) == 0;
}

// The fragment starts with AND and uses the alias c, so it fits only after an existing WHERE
// condition in a statement that names its table c.
QString unidad(bool porUnidad) {
    return porUnidad ? QStringLiteral(" AND c.UNEGOCIO = ") + db::sqlLiteral(ModGlobal::gUNegocio)
                     : QString();
}

// The unit of the voucher's first entry line, as a column of the list's own statement.
const char* kUnidadAsiento =
    "(SELECT TOP 1 a.Unegocio FROM MV_ASIENTOS a WHERE a.TC = c.TC AND a.SUCURSAL = "
    "c.Sucursal AND a.NUMERO = c.Numero AND a.LETRA = c.Letra AND a.CUENTA = c.Cuenta) "
    "AS UnegocioAsiento";

} // namespace

// The entry unit and the currency name come from TOP 1 subqueries instead of joins, so several
// matching rows cannot repeat a voucher, and a voucher without a match stays in the list with NULL
// there.
QString SentenciaPendientes(const QString& cuenta, bool porUnidad) {
    return QStringLiteral("SELECT c.TC, c.Sucursal, c.Numero, c.Letra, c.Importe, c.PAGO, c.fecha, "
                          "c.vencimiento, c.Moneda, c.Estado, ") +
           QLatin1String(kUnidadAsiento) +
           QStringLiteral(
               ", (SELECT TOP 1 m.DESCRIPCION FROM ta_monedas m WHERE LTRIM(RTRIM(m.Codigo)) = "
               "LTRIM(RTRIM(c.Moneda))) AS DescripcionMoneda FROM CO_cptes_impagos c WHERE c.cuenta = ") +
           db::sqlLiteral(cuenta) + QStringLiteral(" ") + unidad(porUnidad);
}

// Reads Saldo where the pending statement reads Importe and PAGO, and brings no currency or state,
// which is why MarcaCredito works from the type alone. The alias c is required by both shared
// fragments.
QString SentenciaCreditos(const QString& cuenta, bool porUnidad) {
    return QStringLiteral("SELECT c.TC, c.Sucursal, c.Numero, c.Letra, c.Saldo, c.fecha, ") +
           QLatin1String(kUnidadAsiento) +
           QStringLiteral(" FROM CO_cptes_creditos_pendientes c WHERE c.cuenta = ") + db::sqlLiteral(cuenta) +
           QStringLiteral(" ") + unidad(porUnidad);
}

QColor Verde() {
    return QColor(0, 255, 0);
}
QColor Rojo() {
    return QColor(255, 0, 0);
}
QColor Amarillo() {
    return QColor(255, 255, 0);
}
// Compares plain RGB values, so transparency or a different internal colour model does not make
// two equal shades differ.
bool MismoColor(const QColor& a, const QColor& b) {
    // An item never coloured shows the default black.
    auto rgb = [](const QColor& c) { return c.isValid() ? c.rgb() : QColor(Qt::black).rgb(); };
    return rgb(a) == rgb(b);
}

// For example "FC", "1", "1234", "A" gives "FC     1    1234A". Text that is too long loses its
// right-hand characters in every part, also in those aligned to the right: the number "123456789"
// becomes "12345678".
QString ClavePendiente(const QString& tc, const QString& suc, const QString& nro, const QString& letra) {
    // Type and letter cut or filled to the left, branch and number to the right; built in one
    // string, as a list's load makes one for every row.
    QString clave(17, u' ');
    // The pointer writes straight into the string's buffer, and the widths passed below (4 + 4 + 8
    // + 1) add up to exactly its 17 characters. Change a width and the length together, or the
    // copy runs past the end.
    QChar* d = clave.data();
    auto pone = [&](const QString& texto, qsizetype ancho, bool izquierda) {
        const qsizetype n = std::min(texto.size(), ancho);
        std::copy_n(texto.constData(), n, d + (izquierda ? 0 : ancho - n));
        // Advances by the full width, not by the characters copied, so the blanks already in the
        // buffer serve as padding.
        d += ancho;
    };
    pone(tc, 4, true);
    pone(suc, 4, false);
    pone(nro, 8, false);
    pone(letra, 1, true);
    return clave;
}

// The sequence keeps two credits of the same voucher apart. It sits after the first 17 characters,
// so functions that cut the voucher by position read this key and a pending one alike.
QString ClaveCredito(const QString& tc, const QString& suc, const QString& nro, const QString& letra,
                     qint64 secuencia) {
    return ClavePendiente(tc, suc, nro, letra) + QStringLiteral("    ") + QString::number(secuencia);
}

// Only the type loses its blanks; branch and number keep theirs. "FC     1    1234A    7" gives
// "FC   1    1234A".
QString CpteDeClaveCredito(const QString& clave) {
    return clave.left(4).trimmed() + clave.mid(4, 13);
}

// Offsets 0, 4, 8 and 16 mirror the widths in ClavePendiente. The parts keep their padding, and a
// key that is too short yields short or empty parts.
PartesClave PartesDeClave(const QString& clave) {
    return {clave.left(4), clave.mid(4, 4), clave.mid(8, 8), clave.mid(16, 1)};
}

// Any padding in the cells stays in the result, unlike in IdentidadMP, which trims each part.
QString CpteDeLineaMP(const QString& cuenta, const QString& numero, const QString& serie) {
    return cuenta + numero + serie;
}

// Later rules overwrite both colour and tip. A blocked voucher in another currency goes from green
// to red, while a blocked FPC outside proforma mode ends yellow, and PuedeTildar then refuses it
// without a text.
Marca MarcaPendiente(const QString& moneda, const QString& descripcionMoneda, const QString& estado,
                     const QString& tc, bool proforma, bool mezclarProformas) {
    Marca m;
    const bool bloqueado = igual(estado, QStringLiteral("1"));
    // An empty currency also differs from "1", so it is marked as a foreign one.
    if (!igual(moneda, QStringLiteral("1"))) {
        m.color = Verde();
        m.tip = QStringLiteral("Comprobante expresado en la siguiente moneda: ") + descripcionMoneda;
    }
    if (bloqueado) {
        m.color = Rojo();
        m.tip = QStringLiteral("Comprobante Bloqueado para su pago.");
    }
    const bool fpc = igual(tc, QStringLiteral("FPC"));
    if (proforma && !fpc) {
        m.color = Amarillo();
        m.tip = QStringLiteral("Solo puede seleccionar los comprobantes FPC... ");
    } else if (!proforma && fpc) {
        m.color = Amarillo();
        m.tip = QStringLiteral("Solo puede seleccionar los comprobantes distintos a FPC... ");
    }
    if (mezclarProformas) {
        // Mixing proformas lifts the currency and proforma marks; a blocked voucher stays blocked.
        m = Marca{};
        if (bloqueado) {
            m.color = Rojo();
            m.tip = QStringLiteral("Comprobante Bloqueado para su pago.");
        }
    }
    return m;
}

// Mixing proformas returns the default black mark before any type is looked at. Otherwise exactly
// one side is refused: the three proforma types in a normal run, all other types in a proforma
// run.
Marca MarcaCredito(const QString& tc, bool proforma, bool mezclarProformas) {
    Marca m;
    if (mezclarProformas) return m;
    const bool deProforma = igual(tc, QStringLiteral("NCCP")) || igual(tc, QStringLiteral("PGFP")) ||
                            igual(tc, QStringLiteral("FPC"));
    if (proforma && !deProforma) {
        m.color = Amarillo();
        m.tip = QStringLiteral("Solo puede seleccionar los comprobantes PGFP Y NCCP... ");
    } else if (!proforma && deProforma) {
        m.color = Amarillo();
        m.tip = QStringLiteral("Solo puede seleccionar los comprobantes distintos a PGFP Y NCCP... ");
    }
    return m;
}

bool TildaAlCargar(bool marcar, const QString& tc, const QString& sucNroLetra, const QString& tcPreseleccion,
                   const QString& cptePreseleccion, const QColor& color) {
    // A blocked or informative (NCPE) voucher is refused on every road, "Marcar" included: a line
    // the load made for it would pass the save's check and be paid.
    bool tilde = marcar;
    // The pre-selection counts only when both its type and its voucher are given. Only the type of
    // the row is trimmed; the voucher text must match in its blanks too.
    if (!tilde && !tcPreseleccion.isEmpty() && !cptePreseleccion.isEmpty())
        tilde = tc.trimmed().compare(tcPreseleccion, Qt::CaseInsensitive) == 0 &&
                sucNroLetra.compare(cptePreseleccion, Qt::CaseInsensitive) == 0;
    if (!tilde) return false;
    // The refusal's text is dropped here: the load skips the tick without telling the user.
    QString mensaje;
    return PuedeTildar(tc, color, mensaje) && !MismoColor(color, Amarillo());
}

// The text is cleared first so that a reused variable cannot show an earlier refusal. Red is
// tested before NCPE, so a blocked NCPE reports the block; yellow refuses with an empty text, as
// the item's tooltip already gives the reason.
bool PuedeTildar(const QString& texto, const QColor& color, QString& mensaje) {
    mensaje.clear();
    if (MismoColor(color, Rojo())) {
        mensaje = MensajeBloqueado();
        return false;
    }
    if (igual(texto, QStringLiteral("NCPE"))) {
        mensaje = MensajeNCPE();
        return false;
    }
    return !MismoColor(color, Amarillo());
}

// Sorting is switched off and not restored here, so a caller that wants a sorted list must turn it
// on again after loading. The rows are forward-only: read them once, in order.
void AbreLista(ListaPago& lista, std::initializer_list<Columna> columnas, const QString& sentencia,
               db::Recordset& rs) {
    lista.setSorted(false);
    lista.ClearItems();
    lista.ClearColumnHeaders();
    // Titles are read as Latin-1, so an accented title written as UTF-8 would show wrong
    // characters.
    for (const Columna& c : columnas)
        lista.AddColumnHeader(QString::fromLatin1(c.titulo), c.ancho);
    gDB().AbrirRecordset(sentencia, rs, nullptr, db::adOpenForwardOnly, db::adLockReadOnly, -1, true);
}

// A closed recordset and a missing field both give -1, so callers need a single test before
// reading the rows.
int IndiceCampo(const db::Recordset& rs, const char* campo) {
    return rs.State() == db::adStateClosed ? -1 : rs.fieldIndex(QLatin1String(campo));
}

QString TextoSaldo(platform::Currency saldo) {
    // Padded to the column's ten characters, never cut: a larger balance keeps every digit.
    return gFunciones().RellenaIzquierda(validacion::TextoCelda(saldo), 10);
}

QString TextoImporte(platform::Currency importe) {
    return validacion::TextoCelda(importe);
}

// Only the type is adjusted here. Branch, number and letter go in as received, so the caller must
// pass them already at the width the tag's reader expects.
QString TagDeItem(const QString& texto, const QString& suc, const QString& nro, const QString& letra) {
    return gFunciones().AjustaIzquierda(texto.trimmed(), 4) + suc + nro + letra;
}

// Trimming each cell lets a padded and an unpadded copy of the same line compare equal.
QString IdentidadMP(const QString& banco, const QString& serie, const QString& numero) {
    return banco.trimmed() + serie.trimmed() + numero.trimmed();
}

QString MensajeBloqueado() {
    return QStringLiteral("Este comprobante ha sido bloqueado para su pago");
}

QString MensajeNCPE() {
    return QStringLiteral("Este comprobante esta a fines informativos.") + QStringLiteral("\r\n") +
           QStringLiteral("Se espera la Nota de Crédito del Proveedor.");
}

QString MensajeYaNoPendiente() {
    return QStringLiteral("El comprobante ya no figura como pendiente de pago.");
}

QString MensajeYaNoCredito() {
    return QStringLiteral("El comprobante ya no figura entre los créditos pendientes.");
}

} // namespace listaspago
