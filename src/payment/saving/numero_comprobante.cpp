// The next free number of a voucher: its number book's, moved past the numbers its family uses.
#include "payment/saving/numeracion.h"
#include "payment/saving/numeracion_comun.h"
#include "payment/saving/trampa_numeracion.h"

#include "platform/text.h"

namespace ast {

using detalle::cierra;
using detalle::lit;
using detalle::numero;
using detalle::texto;

using detalle::tipoEn;

// Proposes a number in two stages: the type's number series gives a book with its branch, number
// and letter, then the voucher's own type decides which table is searched to see whether that
// number is taken. A taken number is replaced by one derived from the highest stored; otherwise
// the book's number stands. The results go back through the reference parameters, which may be
// partly filled when a step throws SalidaRutina, since that exception ends the routine quietly.
void Obtener_Nro_Comprobante(const QString& tc, QString& sucursal, QString& numero_, QString& letra,
                             const QString& unegocio, bool conservaTalonario) {
    if (tc.trimmed().isEmpty()) return;
    // Kept before the book is chosen, because that choice overwrites gTalonario.
    const int16_t talonarioAnterior = gTalonario;
    auto trampa = detalle::Trampa::DeBaseDatos(QStringLiteral("Obtener_Nro_Comprobante"));
    db::Recordset rs;
    try {
        QString serie;
        trampa.paso([&] { serie = ObtieneTCNumeracion(tc); });
        trampa.paso([&] {
            // The book choice also reports whether the number may be changed and the book's upper
            // bound; both stay local, so a caller that needs them has to ask
            // Obtener_Nro_Comprobante_Contable itself.
            bool modifica = false;
            QString hasta = QStringLiteral("99999999");
            Obtener_Nro_Comprobante_Contable(serie, sucursal, numero_, letra, modifica, unegocio, hasta);
        });
        // The tests below use the voucher's own type.
        const QString t = tc.trimmed();
        // Reads the three texts at the moment of the call, so it follows later changes to them.
        // Branch "0001", number "00000125" and letter "A" give "000100000125A": the branch in
        // positions 1 to 4, the number in 5 to 12 and the letter in 13, which the SUBSTRING and
        // Mid calls below rely on.
        auto id = [&] { return sucursal + numero_ + letra; };
        // Trips and stock: the highest stored identity of the branch and letter, when the proposed
        // one is taken, gives the next number.
        auto familia = [&](const QString& tabla) {
            bool tomado = false;
            trampa.paso([&] {
                gDB().AbrirRecordset(QStringLiteral("SELECT * From ") + tabla +
                                         QStringLiteral("  with(nolock)  WHERE TC = ") + lit(t) +
                                         QStringLiteral(" AND IDCOMPROBANTE = ") + lit(id()),
                                     rs);
                tomado = !rs.Eof();
            });
            // A free number is kept even when higher ones are stored: a book at 40 proposes 40
            // although 55 exists, as long as 40 itself is unused.
            if (!tomado) return;
            trampa.paso([&] {
                // The maximum is taken over text. It gives the highest number because branch and
                // letter are fixed by the filter and the digits between them are zero-filled to
                // one width.
                gDB().AbrirRecordset(QStringLiteral("SELECT MAX(idcomprobante) AS ULTIMO From ") + tabla +
                                         QStringLiteral(" WHERE TC = ") + lit(t) +
                                         QStringLiteral(" AND SUBSTRING(IDCOMPROBANTE,1,4)= ") +
                                         lit(sucursal) +
                                         QStringLiteral(" AND SUBSTRING(IDCOMPROBANTE,13,1) = ") + lit(letra),
                                     rs);
                // No matching row gives Null here, and the book's number is then left alone.
                if (!rs.Eof() && !rs.Fields(QStringLiteral("ULTIMO")).isNull()) {
                    const qint64 ultimo = numero(platform::Mid(texto(rs, QStringLiteral("ULTIMO")), 5, 8));
                    // The comparison keeps the number from moving backwards, and an equal one
                    // counts as taken. If "00000125" is taken and the highest identity is
                    // "000100000130A", the result is "00000131".
                    if (ultimo >= numero(numero_)) numero_ = detalle::ceros(ultimo + 1, 8);
                }
            });
        };
        if (tipoEn(t, {"VJ"})) {
            familia(QStringLiteral("MV_VIAJES"));
        } else if (gFunciones().EnLista(t,
                                        {QStringLiteral("AJP"), QStringLiteral("AJN"), QStringLiteral("VS"),
                                         QStringLiteral("IR"), QStringLiteral("TR")})) {
            familia(QStringLiteral("V_MV_STOCK"));
        } else {
            QString asiento;
            bool conAsiento = false;
            trampa.paso([&] {
                conAsiento = ExisteAsientoComprobante(t, sucursal, numero_, letra, asiento, QString(), true);
            });
            if (conAsiento) {
                // The book's number is dropped here, not stepped up by one: the new number follows
                // the highest entry of the type, branch and letter, so gaps below it are not
                // filled.
                trampa.paso([&] { numero_ = detalle::siguienteNumeroAsientos(t, sucursal, letra); });
                if (tipoEn(t, {"CBFP"}))
                    trampa.paso([&] {
                        gDB().AbrirRecordset(
                            QStringLiteral("SELECT MAX(idcomprobante) AS ULTIMO From V_MV_CPTE WHERE TC = ") +
                                lit(t) + QStringLiteral(" AND SUBSTRING(IDCOMPROBANTE,1,4)= ") +
                                lit(sucursal) + QStringLiteral(" AND SUBSTRING(IDCOMPROBANTE,13,1) = ") +
                                lit(letra),
                            rs);
                        if (!rs.Eof() && !rs.Fields(QStringLiteral("ULTIMO")).isNull()) {
                            const qint64 ultimo =
                                numero(platform::Mid(texto(rs, QStringLiteral("ULTIMO")), 5, 8));
                            if (ultimo > numero(numero_)) numero_ = detalle::ceros(ultimo + 1, 8);
                        }
                    });
            } else if (tipoEn(t, {"OPG", "PG", "FC", "NC", "ND", "NP", "GF", "PR", "RM", "TK", "TKFC", "FP",
                                  "EEFC", "EEND", "EENC", "SI", "TRP"})) {
                // The book's number stands.
            } else if (tipoEn(t, {"OC"})) {
                // OC is looked up in its own table by full identity, and the maximum is read just
                // when that identity exists.
                bool tomado = false;
                trampa.paso([&] {
                    gDB().AbrirRecordset(
                        QStringLiteral("SELECT * From C_MV_CPTE  with(nolock)  WHERE TC = ") + lit(t) +
                            QStringLiteral(" AND IDCOMPROBANTE = ") + lit(id()),
                        rs);
                    tomado = !rs.Eof();
                });
                if (tomado)
                    trampa.paso([&] {
                        // The number 99999999 is left out of the maximum because one more would
                        // need nine digits and no longer fit the eight of an identity.
                        gDB().AbrirRecordset(
                            QStringLiteral(
                                "SELECT MAX(NUMERO) AS ULTIMO From C_MV_CPTE  with(nolock) WHERE TC = ") +
                                lit(t) + QStringLiteral(" AND SUCURSAL = ") + lit(sucursal) +
                                QStringLiteral(" AND NUMERO < '99999999' AND LETRA = ") + lit(letra) +
                                QStringLiteral(" "),
                            rs);
                        // If "00000010" is taken and the highest number is 14, the result is
                        // "00000015". Null means that no number below 99999999 is stored for this
                        // branch and letter, so the count starts at 1.
                        if (!rs.Eof() && !rs.Fields(QStringLiteral("ULTIMO")).isNull())
                            numero_ = detalle::ceros(numero(texto(rs, QStringLiteral("ULTIMO"))) + 1, 8);
                        else
                            numero_ = QStringLiteral("00000001");
                    });
            } else {
                // A number without an entry is free again: its control row goes at once.
                trampa.paso([&] {
                    // Asking for a number of one of the remaining types therefore writes to the
                    // database. Type, branch, number and letter are all in the condition, so the
                    // control rows of other vouchers stay.
                    gDB().EjecutaConsultaSQL(QStringLiteral("DELETE V_MV_CTROL_CPTE WHERE TC = ") + lit(t) +
                                             QStringLiteral(" AND SUCURSAL = ") + lit(sucursal) +
                                             QStringLiteral(" AND NUMERO = ") + lit(numero_) +
                                             QStringLiteral(" AND LETRA = ") + lit(letra));
                });
            }
        }
        cierra(rs);
    } catch (const detalle::SalidaRutina&) {
    }
    // Placed after the catch so that the earlier book also comes back when a step left the routine
    // early.
    if (conservaTalonario) gTalonario = talonarioAnterior;
}

} // namespace ast
