// Number books: the choice of a type's book and its next number, and the advance after a save.
#include "payment/saving/numeracion.h"
#include "payment/saving/numeracion_comun.h"
#include "payment/saving/trampa_numeracion.h"

#include "core/config_store.h"
#include "core/login_context.h"
#include "core/modglobal_convert.h"
#include "db/engine/connection.h"
#include "db/statements.h"
#include "platform/dates.h"
#include "platform/dialogs.h"

#include <QStringList>

namespace ast {

// The book last chosen, shared by the routines here: Obtener_Nro_Comprobante_Contable sets it from
// the chosen row's TALONARIO, and ConsultaComprobante puts it in its WHERE clauses. It keeps one
// value whatever the voucher type, so it must be set again for a type before it is read for that
// type.
int16_t gTalonario = 0;

using detalle::cierra;
using detalle::codigo4;
using detalle::columnaLetra;
using detalle::lit;
using detalle::numero;
using detalle::texto;

// The result goes into column names, so only a single letter listed in kLetrasValidas passes: " a
// " gives "A" when A is listed, while "AB" or blank text gives an empty string that the caller has
// to replace.
QString LetraDeColumna(const QString& letra) {
    const QString l = letra.trimmed().toUpper();
    if (l.size() != 1) return {};
    return QString::fromLatin1(kLetrasValidas).split(QLatin1Char(',')).contains(l) ? l : QString();
}

// Lets several voucher types draw from one series: the setting NUM_ plus the type names the
// series, and a blank setting leaves the type as its own series.
QString ObtieneTCNumeracion(const QString& tc) {
    const QString serie = ModGlobal::Cfg(QStringLiteral("NUM_") + tc.trimmed()).trimmed();
    return serie.isEmpty() ? tc : serie;
}

using detalle::tipoEn;

// Walks the type's books in order and proposes the first one with numbers left. sucursal and letra
// are read and then overwritten: on entry a leading '*' turns either into a filter of the query,
// on exit they hold the chosen book's values. When the trap ends the routine, the arguments stay
// as they were at that moment.
void Obtener_Nro_Comprobante_Contable(const QString& tc, QString& sucursal, QString& numero_, QString& letra,
                                      bool& modificaNumeracion, const QString& unegocio, QString& nroHasta) {
    auto trampa = detalle::Trampa::DeBaseDatos(QStringLiteral("Obtener_Nro_Comprobante_Contable"));
    db::Recordset rs;
    const QString codigo = codigo4(tc);
    const bool conUnidad = !unegocio.trimmed().isEmpty();
    const QString unidad = codigo4(unegocio);
    QString filtro;
    bool todosUsados = false;
    bool elegido = false;
    QString sucRespaldo, nroRespaldo;
    try {
        // The user's own branch and letters for the types that carry them.
        if (tipoEn(tc, {"OT", "FC", "NC", "ND"}) && sucursal.trimmed().isEmpty()) {
            db::Recordset usuario;
            bool hay = false;
            trampa.paso([&] {
                hay = ModGlobal::BuscaRegistro(QStringLiteral("TA_Usuarios"), ModGlobal::gUsuarioSistema,
                                               QStringLiteral("Nombre"), &usuario, 8, QString(), true);
            });
            if (hay) {
                QString sucot, letot;
                trampa.paso([&] {
                    sucot = texto(usuario, QStringLiteral("sucot"));
                    letot = texto(usuario, QStringLiteral("letot"));
                });
                // Blank and "0000" both mean that the user has no branch. The '*' put before a
                // real one sends it through the branch filter below, just as if the caller had
                // asked for it.
                if (!sucot.trimmed().isEmpty() && sucot.trimmed() != QLatin1String("0000")) {
                    sucursal = QLatin1Char('*') + sucot.trimmed();
                    if (!letot.trimmed().isEmpty()) letra = letot;
                }
            }
            cierra(usuario);
        }
        if (letra.trimmed().isEmpty()) letra = QStringLiteral("X");
        // "*A" becomes "A" and keeps only books whose LETRAs contain it. The size test leaves a
        // lone "*" alone, since nothing would remain after the cut.
        if (letra.trimmed().size() > 1 && letra.trimmed().startsWith(QLatin1Char('*'))) {
            letra = letra.trimmed().mid(1);
            filtro = QStringLiteral(" AND (LETRAs LIKE(") +
                     lit(QLatin1Char('%') + letra.trimmed() + QLatin1Char('%')) + QStringLiteral(")) ");
        }
        if (sucursal.trimmed().size() > 1 && sucursal.trimmed().startsWith(QLatin1Char('*'))) {
            sucursal = sucursal.trimmed().mid(1);
            // The branch column of the letter asked for (A's for none): the column the books
            // propose their branch from.
            const QString l = LetraDeColumna(letra).isEmpty() ? QStringLiteral("A") : LetraDeColumna(letra);
            // Assigned, not appended: a branch filter takes the place of the letter filter set
            // above.
            filtro = QStringLiteral(" AND ") + l + QStringLiteral("_SUC_DEFAULT = ") + lit(sucursal);
            bool vacia = false;
            trampa.paso([&] {
                gDB().AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_CPTE  WHERE CODIGO = ") +
                                         lit(codigo) + QStringLiteral(" ") + filtro,
                                     rs);
                vacia = rs.Eof();
            });
            // No book proposes this branch, so the main query goes unfiltered. sucursal keeps its
            // value, and the loop still compares it for the types in ramaPropia.
            if (vacia) filtro.clear();
        }
        // With a business unit, its own books and those of no unit are both read; the descending
        // order on UNEGOCIO puts the unit's own first, so a shared book is reached only after
        // them.
        trampa.paso([&] {
            if (!conUnidad)
                gDB().AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_CPTE   WHERE CODIGO = ") +
                                         lit(codigo) + filtro + QStringLiteral(" ORDER BY TALONARIO"),
                                     rs);
            else
                gDB().AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_CPTE WHERE  CODIGO = ") +
                                         lit(codigo) + QStringLiteral(" AND (UNEGOCIO = ") + lit(unidad) +
                                         QStringLiteral(" OR (UNEGOCIO = '' OR UNEGOCIO is null) ) ") +
                                         filtro + QStringLiteral("  ORDER BY UNEGOCIO DESC, TALONARIO"),
                                     rs);
        });
        // Last resort for a unit: the books of the type without unit or filter. Without a unit an
        // empty result goes straight to the defaults below.
        if (conUnidad && trampa.condicion([&] { return rs.Eof(); }))
            trampa.paso([&] {
                gDB().AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_CPTE  WHERE CODIGO = ") +
                                         lit(codigo) + QStringLiteral(" ORDER BY TALONARIO"),
                                     rs);
            });
        // condicion counts an ignored failure as met, so an unreadable recordset also ends here.
        // modificaNumeracion, nroHasta and gTalonario keep their earlier values on this way out.
        if (trampa.condicion([&] { return rs.Eof(); })) {
            // No book at all.
            sucursal = QStringLiteral("1");
            numero_ = QStringLiteral("1");
            letra = QStringLiteral("X");
            cierra(rs);
            return;
        }
        const QString pedida = letra.trimmed();
        // For these types a book of another branch is not taken when a branch was asked for; the
        // other types accept the branch of whichever book comes first.
        const bool ramaPropia = tipoEn(tc, {"FP", "FC", "NC", "ND", "OT", "PR"});
        bool quedan = true;
        trampa.paso([&] { quedan = !rs.Eof(); });
        while (quedan && !elegido) {
            // A return inside this step leaves only the current book: elegido stays false and the
            // step below moves to the next row.
            trampa.paso([&] {
                // Each book is examined with the letter asked for; one that does not serve it
                // with its own first letter, for itself only.
                QString let = pedida;
                const db::Field letras = rs.Fields(QStringLiteral("Letras"));
                if (!tipoEn(tc, {"OT"}) && !letras.isNull()) {
                    const QString sirve = letras.toString().trimmed();
                    // If "A" is asked for and the book serves "BC", the book is examined with "B".
                    // A book with blank letters yields an empty text here, which becomes "X"
                    // below.
                    if (!sirve.contains(let, Qt::CaseInsensitive)) let = sirve.left(1);
                }
                if (let.trimmed().isEmpty()) let = QStringLiteral("X");
                const qint64 ultimo = numero(texto(rs, columnaLetra(let, "_ULTIMO_NRO")));
                const qint64 hasta = numero(texto(rs, columnaLetra(let, "_NRO_HASTA")));
                // The _ULTIMO_NRO column holds the next number to give, not the last one given.
                // With a limit of 100, a stored 99 is still proposed, while a stored 100 marks the
                // book as used up.
                if (ultimo >= hasta) {
                    todosUsados = true;
                    return;
                }
                const qint64 suc = numero(texto(rs, columnaLetra(let, "_SUC_DEFAULT")));
                // A book never used stores 0 and starts at 1; a stored 57 is proposed as 57, with
                // nothing added.
                const QString nro = detalle::ceros(ultimo == 0 ? 1 : ultimo, 8);
                // Remembered before the branch test, so the fallback is the last book examined
                // that had numbers left, even one of another branch.
                sucRespaldo = detalle::ceros(suc, 4);
                nroRespaldo = nro;
                if (ramaPropia && !sucursal.trimmed().isEmpty() && suc != numero(sucursal)) return;
                sucursal = detalle::ceros(suc, 4);
                numero_ = nro;
                nroHasta = detalle::ceros(hasta, 8);
                letra = let.trimmed();
                modificaNumeracion =
                    ModGlobal::ConvierteABooleano(texto(rs, QStringLiteral("Modificanumeracion")), true);
                gTalonario = int16_t(numero(texto(rs, QStringLiteral("TALONARIO"))));
                // Clears the mark left by used-up books passed on the way, so the notice below
                // stays silent once a book is chosen.
                todosUsados = false;
                elegido = true;
            });
            if (elegido) break;
            trampa.paso([&] {
                rs.MoveNext();
                quedan = !rs.Eof();
            });
        }
        letra = letra.trimmed();
        // The fallback serves only a caller that brought no number; a number already given is
        // kept. gTalonario is not changed here, and if no book had numbers left both values end up
        // empty.
        if (!elegido && numero_.trimmed().isEmpty()) {
            sucursal = sucRespaldo;
            numero_ = nroRespaldo;
        }
        if (todosUsados)
            trampa.paso([&] {
                platform::MsgBox(QStringLiteral("Todos los talonarios del comprobante ") + tc +
                                     QStringLiteral(" se encuentran utilizados, debe dar de alta un nuevo "
                                                    "talonario para el comprobante ") +
                                     tc,
                                 platform::mb::OkOnly);
            });
        cierra(rs);
    } catch (const detalle::SalidaRutina&) {
    }
}

namespace {

// The number given as text is the saved one plus one; the book moves only forward (or from NULL),
// in the voucher-type table too: set back, it would give again numbers already used.
void avanza(const QString& tabla, const QString& condicion, const QString& columna, qint64 nuevo) {
    const QString n = QString::number(nuevo);
    QDateTime ahora = platform::Now();
    // Seconds are dropped: 10:42:37 is stored as 10:42:00.
    ahora.setTime(QTime(ahora.time().hour(), ahora.time().minute()));
    // The stored value is compared in the UPDATE itself: with nuevo 58, a stored 57 or NULL
    // becomes 58, while a stored 60 matches no row and stays, without an error.
    const QString sql = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + columna +
                        QStringLiteral(" = ") + n + QStringLiteral(", FechaHora_Modificacion = ") +
                        db::sqlDateLiteral(ahora) + QStringLiteral(" WHERE ") + condicion +
                        QStringLiteral(" AND (") + columna + QStringLiteral(" IS NULL OR ") + columna +
                        QStringLiteral(" < ") + n + QStringLiteral(")");
    gDB().EjecutaConsultaSQL(sql);
    // Failures are also looked for in the connection's error list; the first is thrown so that the
    // paso around this call can treat it.
    const db::Errors& errores = gDB().gCnn.errors();
    if (!errores.isEmpty()) {
        const db::ProviderError e = errores.Item(0);
        throw platform::VbError(e.number, e.description, e.source);
    }
}

} // namespace

// Advances the book of a saved voucher, given the number after the saved one: for voucher 57,
// numeroTexto holds 58. The book is sought in V_TA_CPTE, then in TA_Comprobantes. True means the
// routine ran to its end, not that a book advanced: another branch, a higher stored number or a
// missing book also give true. False means that the trap or an error ended it.
bool ConsultaComprobante(const QString& tc, const QString& sistema, const QString& sucursal,
                         const QString& numeroTexto, const QString& letra, bool enTransaccion) {
    auto trampa = detalle::Trampa::DeBaseDatos(QStringLiteral("ConsultaComprobante"), enTransaccion);
    db::Recordset rs;
    try {
        const QString serie = ObtieneTCNumeracion(tc);
        const QString codigo = codigo4(serie);
        const QString let = letra.trimmed().isEmpty() ? QStringLiteral("X") : letra.trimmed();
        const qint64 nuevo = numero(numeroTexto);
        // The book whose range holds the saved number becomes the current one.
        trampa.paso([&] { detalle::TalonarioQueContiene(codigo, sucursal, let, nuevo - 1); });
        // Built outside any paso, so an error raised here goes to the VbError handler at the end
        // and cannot be retried.
        const QString ultimoCol = columnaLetra(let, "_ULTIMO_NRO");
        const QString sucCol = columnaLetra(let, "_SUC_DEFAULT");
        // Read only after TalonarioQueContiene has run; taken earlier it would name the previous
        // book.
        const QString talonario = QString::number(gTalonario);
        // A book found in a table advances there when it belongs to the voucher's branch.
        auto avanzaSiMismaRama = [&](const QString& tabla, const QString& donde) {
            bool mismaRama = true;
            // The columns are read before rs is closed. If this read fails and the error is
            // ignored, mismaRama stays true and the book advances.
            trampa.paso([&] { mismaRama = numero(texto(rs, sucCol)) == numero(sucursal); });
            cierra(rs);
            if (mismaRama) trampa.paso([&] { avanza(tabla, donde, ultimoCol, nuevo); });
            return true;
        };
        trampa.paso([&] {
            gDB().AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_CPTE  with(nolock)  WHERE CODIGO = ") +
                                     lit(codigo) + QStringLiteral(" AND TALONARIO =") + talonario,
                                 rs);
        });
        if (trampa.condicion([&] { return !rs.Eof(); }))
            return avanzaSiMismaRama(QStringLiteral("V_TA_CPTE"), QStringLiteral("CODIGO = ") + lit(codigo) +
                                                                      QStringLiteral(" AND TALONARIO = ") + talonario);
        // Reached only when the view has no row for this book; here the book must also belong to
        // the given system.
        trampa.paso([&] {
            gDB().AbrirRecordset(QStringLiteral("SELECT * FROM TA_Comprobantes WHERE CODIGO = ") +
                                     lit(codigo) + QStringLiteral(" AND SISTEMA = ") +
                                     lit(sistema.trimmed()) + QStringLiteral(" AND TALONARIO = ") + talonario,
                                 rs);
        });
        if (trampa.condicion([&] { return !rs.Eof(); }))
            return avanzaSiMismaRama(QStringLiteral("TA_Comprobantes"),
                                     QStringLiteral("CODIGO = ") + lit(codigo) + QStringLiteral(" AND SISTEMA = ") +
                                         lit(sistema.trimmed()) + QStringLiteral(" AND TALONARIO = ") + talonario);
        // Neither table has the book. This query drops the book number to see whether the type has
        // any book at all, and only a type with none brings the message.
        trampa.paso([&] {
            gDB().AbrirRecordset(
                QStringLiteral("SELECT * FROM V_TA_CPTE  with(nolock)  WHERE CODIGO = ") + lit(codigo), rs);
        });
        if (trampa.condicion([&] { return rs.Eof(); }))
            trampa.paso([&] {
                platform::MsgBox(QStringLiteral("Error en grabacion del Comprobante, no se ha encontrado el "
                                                "comprobante configurado"),
                                 platform::mb::Critical, QStringLiteral("ATENCION"));
            });
        cierra(rs);
        return true;
    } catch (const detalle::SalidaRutina&) {
        return false;
    } catch (const platform::VbError& e) {
        // A letter that is no column: asked like any other failure, and the routine ends.
        gDB().TratamientoErrores(e, std::nullopt, QStringLiteral("ConsultaComprobante"));
        return false;
    }
}

} // namespace ast
