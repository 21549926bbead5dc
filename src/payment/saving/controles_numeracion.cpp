// The checks of a point of sale, a letter and a number against the number books, the entry of a
// voucher and the data of a voucher type.
#include "payment/saving/numeracion.h"
#include "payment/saving/numeracion_comun.h"

#include "core/modglobal_convert.h"
#include "platform/dates.h"
#include "platform/dialogs.h"

namespace ast {

using detalle::cierra;
using detalle::codigo4;
using detalle::columnaLetra;
using detalle::lit;
using detalle::numero;
using detalle::texto;

namespace {

const platform::VbError usoInvalidoDeNull() {
    return platform::VbError(94, QStringLiteral("Uso no válido de Null"));
}

// A null column raises error 94 and so stops the caller, while an empty but non-null text passes
// through as it is.
QString textoNoNulo(const db::Recordset& rs, const QString& columna) {
    const QVariant v = rs.Fields(columna).Value();
    if (!v.isValid() || v.isNull()) throw usoInvalidoDeNull();
    return v.toString();
}

// EXTERNO of the type's first book: set and true (an empty value means no).
bool esExterno(const QString& tc) {
    const QVariant v = gDB().DatosTabla(QStringLiteral("V_TA_CPTE"), tc, QStringLiteral("EXTERNO"),
                                        QStringLiteral("CODIGO"), 8, QString(), true, true);
    const QString t = gFunciones().CampoATexto(v);
    return !t.isEmpty() && ModGlobal::ConvierteABooleano(t, true);
}

// A book leaves the numbering free for a letter only when Modificanumeracion is set and both
// bounds of that letter are 0. A single bound other than 0 puts the range check back in force.
bool libreNumeracion(const db::Recordset& rs, const QString& letra) {
    return ModGlobal::ConvierteABooleano(texto(rs, QStringLiteral("Modificanumeracion")), true) &&
           numero(texto(rs, columnaLetra(letra, "_NRO_DESDE"))) == 0 &&
           numero(texto(rs, columnaLetra(letra, "_NRO_HASTA"))) == 0;
}

// The highest entry number of the type, branch and letter plus one.
QString siguienteDeAsientos(const QString& tc, const QString& suc, const QString& let) {
    db::Recordset rs;
    gDB().AbrirRecordset(
        QStringLiteral("SELECT MAX(NUMERO) AS ULTIMO From MV_ASIENTOS with(nolock) WHERE TC = ") + lit(tc) +
            QStringLiteral(" AND SUCURSAL= ") + lit(suc) + QStringLiteral(" AND LETRA = ") + lit(let),
        rs);
    // MAX over no rows still returns one row, holding null, so the first number of a series comes
    // from this default. With a highest entry of 1234 the result is 00001235. Nothing is reserved:
    // the same number comes out again until an entry carrying it is stored.
    QString nro = QStringLiteral("00000001");
    if (!rs.Eof() && !rs.Fields(QStringLiteral("ULTIMO")).isNull())
        nro = detalle::ceros(numero(texto(rs, QStringLiteral("ULTIMO"))) + 1, 8);
    cierra(rs);
    return nro;
}

} // namespace

namespace detalle {

QString siguienteNumeroAsientos(const QString& tc, const QString& suc, const QString& let) {
    return siguienteDeAsientos(tc, suc, let);
}

// The answer travels two ways: the returned struct tells whether the branch has books and whether
// the last one visited was external, while the number of the book holding `n` goes into the shared
// gTalonario. When no range holds `n`, gTalonario keeps the value it had before the call.
Recorrido TalonarioQueContiene(const QString& codigo, const QString& sucursal, const QString& letra,
                               qint64 n) {
    Recorrido r;
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("Select * from v_ta_cpte  with(nolock)  where codigo = ") +
                             lit(codigo) + QStringLiteral(" and ") + columnaLetra(letra, "_SUC_DEFAULT") +
                             QStringLiteral(" = ") + QString::number(numero(sucursal)),
                         rs);
    for (; !rs.Eof(); rs.MoveNext()) {
        r.huboFilas = true;
        const db::Field externo = rs.Fields(QStringLiteral("EXTERNO"));
        r.ultimaExterna = externo.isNull() ? false : ModGlobal::ConvierteABooleano(externo.toString(), true);
        // An external or freely numbered book ends the walk before gTalonario is touched, so
        // ultimaExterna describes the row where the walk stopped.
        if (r.ultimaExterna || libreNumeracion(rs, letra)) break;
        // Both bounds are inclusive. With book 3 covering 1 to 100 and book 4 covering 101 to 200,
        // n = 150 selects 4. The walk goes on after a match, so if ranges overlap the later row
        // wins.
        if (numero(texto(rs, columnaLetra(letra, "_NRO_DESDE"))) <= n &&
            n <= numero(texto(rs, columnaLetra(letra, "_NRO_HASTA"))))
            gTalonario = int16_t(numero(texto(rs, QStringLiteral("TALONARIO"))));
    }
    cierra(rs);
    return r;
}

} // namespace detalle

// Tells whether the type has a book for this branch and, for a letter that is not blank, replaces
// `numero_` with the number to propose. Each database step runs inside `paso`, so the starting
// value of every flag is the answer used when its step fails.
bool ValidaPuntoVentaComprobante(const QString& tc, const QString& sucursal, const QString& letra,
                                 QString& numero_, bool pruebaAsientos, const QString& unegocio) {
    // No error leaves this routine: a failing step is passed over.
    auto paso = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const platform::VbError&) {
        }
    };
    // This start value counts only when no book row matches the branch: 9900 is then accepted
    // without a book and any other branch is refused.
    bool valido = sucursal == QLatin1String("9900");
    bool externo = false;
    // An external type is accepted before any book is read, so `numero_` keeps the caller's value.
    // If the lookup fails the type is treated as not external and the checks go on.
    paso([&] { externo = esExterno(tc); });
    if (externo) return true;
    // Starting from true sends a failed lookup on to the branch query instead of accepting the
    // type here.
    bool tieneLibros = true;
    paso([&] {
        tieneLibros = gDB().ExisteEnTabla(QStringLiteral("V_TA_CPTE"), tc, QStringLiteral("CODIGO"), nullptr,
                                          8, QString(), true);
    });
    // A type without any book is accepted here; the letter check refuses it.
    if (!tieneLibros) return true;
    const QString let = LetraDeColumna(letra);
    // The branch column of the letter (A's for none), the column the chooser proposes from.
    const QString sucCol = (let.isEmpty() ? QStringLiteral("A") : let) + QStringLiteral("_SUC_DEFAULT");
    const QString nroSuc = QString::number(numero(sucursal));
    db::Recordset rs;
    bool hay = false;
    paso([&] {
        gDB().AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_CPTE  with(nolock)  WHERE CODIGO = ") +
                                 lit(codigo4(tc)) + QStringLiteral(" and ") + sucCol + QStringLiteral(" =") +
                                 nroSuc,
                             rs);
        hay = !rs.Eof();
    });
    if (!hay) {
        cierra(rs);
        return valido;
    }
    valido = true;
    if (!letra.trimmed().isEmpty()) {
        // The stored last number is proposed as it stands, with nothing added: 57 becomes
        // 00000057.
        paso([&] { numero_ = detalle::ceros(numero(texto(rs, columnaLetra(letra, "_ULTIMO_NRO"))), 8); });
        QString asiento;
        bool conAsiento = false;
        // With `pruebaAsientos`, a proposal already used by an entry gives way to the highest
        // entry number plus one. If 00000057 is taken and the entries reach 60, the caller gets
        // 00000061. A failed lookup leaves conAsiento false and the first proposal stands.
        if (pruebaAsientos)
            paso([&] {
                conAsiento = ExisteAsientoComprobante(tc, sucursal, numero_, letra, asiento, QString(), true);
            });
        if (conAsiento) paso([&] { numero_ = siguienteDeAsientos(tc, sucursal, letra); });
    }
    // The branch query is repeated with the business unit added. Books with an empty or null unit
    // serve every unit, and a failed query does not refuse. By this point `numero_` may already
    // have changed, even when the answer turns out to be false.
    if (!unegocio.trimmed().isEmpty()) {
        bool deLaUnidad = true;
        paso([&] {
            gDB().AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_CPTE  with(nolock)  WHERE CODIGO = ") +
                                     lit(codigo4(tc)) + QStringLiteral(" and ") + sucCol +
                                     QStringLiteral(" =") + nroSuc + QStringLiteral(" and (unegocio = ") +
                                     lit(codigo4(unegocio)) +
                                     QStringLiteral(" or unegocio = '' or unegocio is null)"),
                                 rs);
            deLaUnidad = !rs.Eof();
        });
        if (!deLaUnidad) {
            paso([&] {
                platform::MsgBox(
                    QStringLiteral("La unidad de negocio actual es distinta al punto de venta utilizado"),
                    platform::mb::Information, QStringLiteral("Aviso al operador"));
            });
            valido = false;
        }
    }
    cierra(rs);
    return valido;
}

// Checks run from the letter to the external flag, the book, its expiry and finally its range.
// `letra` is also an output, since a blank one becomes X for the caller. Range texts are appended
// to `mensaje`, so whatever the caller left there comes first.
bool ValidaNumeracionComprobante(const QString& tc, const QString& sucursal, const QString& numeroTexto,
                                 QString& letra, QString& mensaje, const QString& fecha) {
    const qint64 n = numero(numeroTexto);
    const bool mayorACero = n > 0;
    // A letter that is given but has no column of its own is refused here, before the blank one is
    // replaced below.
    if (!letra.trimmed().isEmpty() && LetraDeColumna(letra).isEmpty()) {
        mensaje = QStringLiteral(" La letra Informada no es Valida, la misma debe ser ") +
                  QString::fromLatin1(kLetrasValidas);
        return false;
    }
    if (letra.trimmed().isEmpty()) letra = QStringLiteral("X");
    const QString let = LetraDeColumna(letra);
    // External types skip books and ranges. FCC, NDC and NCC still refuse R and X, and because a
    // blank letter has just become X, it is refused for them too. Both exits leave `mensaje` as it
    // was.
    if (esExterno(tc)) {
        const QString t = tc.trimmed().toUpper();
        if ((t == QLatin1String("FCC") || t == QLatin1String("NDC") || t == QLatin1String("NCC")) &&
            (let == QLatin1String("R") || let == QLatin1String("X")))
            return false;
        return true;
    }
    const QString codigo = codigo4(tc);
    // This walk must come before gTalonario is read, because it is what sets it for the number
    // being checked; the query below then loads that single book.
    const detalle::Recorrido recorrido = detalle::TalonarioQueContiene(codigo, sucursal, let, n);
    const QString talonario = QString::number(gTalonario);
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_CPTE  with(nolock)  WHERE CODIGO = ") +
                             lit(codigo) + QStringLiteral(" and Talonario = ") + talonario,
                         rs);
    if (rs.Eof()) {
        cierra(rs);
        mensaje = QStringLiteral("Debe configurar la numeracioN de Comprobantes");
        return false;
    }
    // External or free numbering accepts any number, 0 included, since this exit comes before the
    // test for a number above zero.
    if ((recorrido.huboFilas && recorrido.ultimaExterna) || libreNumeracion(rs, let)) {
        cierra(rs);
        mensaje.clear();
        return true;
    }
    // A number of zero or less fails from the start, so the range tests are skipped and no range
    // text is added.
    bool veredicto = mayorACero;
    if (!fecha.trimmed().isEmpty()) {
        const QString vence = texto(rs, detalle::columnaVence(let));
        const std::optional<QDate> dia = platform::FechaTecleada(fecha);
        // The comparison is strict and the voucher's date is taken at midnight: a book expiring on
        // 30/06 at midnight still accepts 30/06 and refuses 01/07. A blank expiry, or a date that
        // cannot be read, skips the test.
        if (!vence.trimmed().isEmpty() && dia &&
            rs.Fields(detalle::columnaVence(let)).toDateTime() < QDateTime(*dia, QTime(0, 0))) {
            mensaje =
                QStringLiteral("El rango de numeracion del comprobante ") + tc +
                QStringLiteral(" Control nro: ") + talonario +
                QStringLiteral(
                    " se encuenta vencida...! Debe dar de alta un nuevo talonario para el comprobante ") +
                tc;
            veredicto = false;
        }
    }
    const qint64 desde = numero(texto(rs, columnaLetra(let, "_NRO_DESDE")));
    const qint64 hasta = numero(texto(rs, columnaLetra(let, "_NRO_HASTA")));
    // Each bound is tested only while the verdict still holds, so one range text at most is added
    // and an expired book gets none. Bounds are inclusive: for 1 to 500, 500 passes and 501 fails.
    if (veredicto && n < desde) {
        mensaje += QStringLiteral("\rEl Nomero de comprobante (") + QString::number(n) +
                   QStringLiteral(") no respeta el parametro NRO DESDE del comprobante (") +
                   QString::number(desde) + QStringLiteral(") , Nro de Control: ") + talonario;
        veredicto = false;
    }
    if (veredicto && n > hasta) {
        mensaje += QStringLiteral("\rEl Nomero de comprobante (") + QString::number(n) +
                   QStringLiteral(") no respeta el parametro NRO HASTA del comprobante (") +
                   QString::number(hasta) + QStringLiteral(") , Nro de Control: ") + talonario;
        veredicto = false;
    }
    // The advice is added whatever the verdict; a passing number has the whole text cleared just
    // below.
    mensaje += QStringLiteral("\r\rVerifique los datos desde la TABLA DE COMPROBANTES y vuelta a Intentarlo");
    cierra(rs);
    if (veredicto) mensaje.clear();
    return veredicto;
}

// Type OC is answered false without a query. An empty `cuenta` searches all accounts, and
// `sinBloqueo` adds the nolock hint, so entries not yet committed can count as existing. `asiento`
// is written only when an entry is found.
bool ExisteAsientoComprobante(const QString& tc, const QString& sucursal, const QString& numeroTexto,
                              const QString& letra, QString& asiento, const QString& cuenta,
                              bool sinBloqueo) {
    if (tc.trimmed().compare(QLatin1String("OC"), Qt::CaseInsensitive) == 0) return false;
    const QString filtro = cuenta.isEmpty() ? QString() : QStringLiteral(" AND CUENTA = ") + lit(cuenta);
    const QString desde = sinBloqueo ? QStringLiteral("SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC = ")
                                     : QStringLiteral("SELECT * FROM MV_ASIENTOS WHERE TC = ");
    db::Recordset rs;
    gDB().AbrirRecordset(desde + lit(codigo4(tc)) + QStringLiteral(" AND SUCURSAL = ") + lit(sucursal) +
                             QStringLiteral(" AND NUMERO = ") + lit(numeroTexto) +
                             QStringLiteral(" AND LETRA = ") + lit(letra) + filtro,
                         rs);
    if (rs.Eof()) {
        cierra(rs);
        return false;
    }
    // Only the first matching row is used: month 3 and entry 125 give "03 - 000125".
    asiento = detalle::ceros(numero(texto(rs, QStringLiteral("Mes_Operativo"))), 2) + QStringLiteral(" - ") +
              detalle::ceros(numero(texto(rs, QStringLiteral("numero asiento"))), 6);
    cierra(rs);
    return true;
}

// The type's book row is preferred and ta_comprobantes is read only when there is none. If neither
// has the code, the three outputs keep the caller's values. A null column throws, and outputs
// assigned before it stay changed.
void ObtieneDatosTipoComprobante(const QString& tc, QString& sistema, QString& debeHaber, QString& es) {
    const QString codigo = codigo4(tc);
    db::Recordset rs;
    gDB().AbrirRecordset(
        QStringLiteral("select * from v_ta_cpte  with(nolock)  where codigo = ") + lit(codigo), rs);
    if (!rs.Eof()) {
        sistema = textoNoNulo(rs, QStringLiteral("Sistema"));
        debeHaber = textoNoNulo(rs, QStringLiteral("DebeHaber"));
        es = textoNoNulo(rs, QStringLiteral("ES"));
        cierra(rs);
        return;
    }
    gDB().AbrirRecordset(
        QStringLiteral("select * from ta_comprobantes  with(nolock)  where codigo = ") + lit(codigo), rs);
    if (!rs.Eof()) {
        sistema = textoNoNulo(rs, QStringLiteral("Sistema"));
        // The same datum has another column name in this table, with a hyphen, unlike DebeHaber in
        // v_ta_cpte.
        debeHaber = textoNoNulo(rs, QStringLiteral("Debe-Haber"));
        es = textoNoNulo(rs, QStringLiteral("ES"));
    }
    cierra(rs);
}

} // namespace ast
