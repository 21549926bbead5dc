// Table lookups and the maximum, minimum and last code of a column.
#include "db/dbdll.h"

#include "platform/archivo_danado.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"

#include <functional>
#include <vector>

namespace {

// The data-type code a caller passed; a text matches none of the codes.
int codigoTipo(const QVariant& tipo) {
    // A missing type gives 0 and a text gives -1. Neither is a code the lookups test for, so their
    // value goes into the statement just as the caller wrote it.
    if (!tipo.isValid() || tipo.isNull()) return 0;
    if (tipo.typeId() == QMetaType::QString) return -1;
    return tipo.toInt();
}

bool esNumero(int tipo) {
    return tipo == 3 || tipo == 4 || tipo == 5;
}

// Leading-number reading, written back with "." as decimal point so the text stays SQL.
QString textoNumero(const QString& valor) {
    // QString::number does not follow the regional settings, so the decimal mark is a point. With
    // 15 significant digits, a value from 1e15 up is written with an exponent, as in "1e+15".
    return QString::number(platform::Val(valor), 'g', 15).trimmed();
}

// A date the engine understands, whatever the regional form of the value.
QString literalFecha(const QString& valor) {
    const QString v = valor.trimmed();
    // Style 120 is the year-first form written here, so the server's own date order does not
    // matter. Text that cannot be read as a date goes back trimmed but unquoted, so it must
    // already be valid SQL.
    if (const std::optional<QDateTime> momento = platform::MomentoGuardado(QVariant(v))) {
        const QDateTime& f = *momento;
        return QStringLiteral("CONVERT(DATETIME, '") + f.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
               QStringLiteral("', 120)");
    }
    return v; // the caller's own literal
}

// A condition that brings its own WHERE is recognised only with a blank on both sides of the word;
// otherwise one is put in front of it.
QString conDondeSiFalta(const QString& condicion) {
    return condicion.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive) ? QStringLiteral(" ")
                                                                             : QStringLiteral(" WHERE ");
}

// Lost connection as the lookups see it: the provider's network error, or a connection that
// is no longer open under us.
bool conexionPerdida(const platform::VbError& e) {
    // Only the first error of the shared connection is looked at. The two provider codes below
    // count as a loss only while that connection is not open; on an open one they are ordinary
    // errors and go to the operator's question.
    const db::Errors& errores = gDB().gCnn.errors();
    if (!errores.isEmpty() && errores.Item(0).nativeError == db::native::NetworkError) return true;
    return (e.number() == db::adoerr::ConnectionUnusable || e.number() == db::adoerr::ConnectionClosed) &&
           gDB().gCnn.State() != db::adStateOpen;
}

int preguntaGeneral(const platform::VbError& e) {
    // While messages are silenced nobody can answer, so the reply is Abort and correPasos gives up
    // instead of repeating a step for ever.
    if (platform::danos::Calla()) return platform::mb::Abort;
    return platform::MsgBox(e.description(), platform::mb::AbortRetryIgnore + platform::mb::Critical,
                            QStringLiteral("Aviso al Operador"));
}

} // namespace

// Tries to reconnect until it works, asking the operator after each third failure. contador
// belongs to the caller and counts the recoveries of one run: the first two return Repite and the
// third returns Pregunta, so a step that keeps breaking the connection cannot loop without a
// question.
DB_Dll::TrasPerdida DB_Dll::recuperaConexion(int& contador) {
    for (int intentos = 1; !ReintentaConectar(); ++intentos) {
        if (intentos < 3) continue;
        if (preguntaConexionPerdida() != platform::mb::Yes) {
            platform::ExitHook::exitProgram(0);
            return TrasPerdida::Fin;
        }
        // The loop's own increment makes this 1, which gives three more attempts before the next
        // question.
        intentos = 0;
    }
    return ++contador < 3 ? TrasPerdida::Repite : TrasPerdida::Pregunta;
}

// Runs the steps in order and holds the error policy for the lookups. A step that returns false
// ends the run at once. Only VbError is handled here; other exceptions pass through to the caller.
DB_Dll::FinPasos DB_Dll::correPasos(const std::vector<std::function<bool()>>& pasos, bool ignoraError) {
    int contador = 0;
    size_t i = 0;
    while (i < pasos.size()) {
        try {
            if (!pasos[i]()) return FinPasos::PasoFalso;
            // The index moves only after the step has returned true. A step that throws is
            // therefore run again from its beginning on a retry, and must stand being repeated.
            ++i;
            continue;
        } catch (const platform::VbError& e) {
            // Tested first, so a caller that ignores errors gets neither a reconnection attempt
            // nor a dialog, even when the connection is lost.
            if (ignoraError) return FinPasos::ErrorIgnorado;
            if (conexionPerdida(e)) {
                const TrasPerdida paso = recuperaConexion(contador);
                if (paso == TrasPerdida::Fin) return FinPasos::Abandonado;
                // The index is unchanged, so the same step runs again on the recovered connection.
                // Pregunta falls through to the general question below.
                if (paso == TrasPerdida::Repite) continue;
            }
            const int r = preguntaGeneral(e);
            if (r == platform::mb::Retry) continue;
            if (r == platform::mb::Ignore) {
                // The steps that follow work with whatever the skipped one left behind, and a run
                // with ignored steps still ends as Completo.
                ++i;
                continue;
            }
            return FinPasos::Abandonado;
        }
    }
    return FinPasos::Completo;
}

// Only doubles the inner quotes, as in "O'Higgins" to "O''Higgins"; the caller must write the
// enclosing ones.
QString DB_Dll::literalBusqueda(const QString& valor, int tipo, bool recorta) const {
    const QString v = recorta ? valor.trimmed() : valor;
    QString doblado = v;
    return doblado.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// Tells whether the query has a row. With a recordset from the caller, that one is opened and left
// open so the row can be read; without one, a private recordset is opened, tested and closed.
bool DB_Dll::abreBusqueda(const QString& sql, db::Recordset* LRCS, bool SoloLectura, db::Connection& cnn,
                          bool traduce) {
    // Steps of the lookup, so that Retry repeats one and Ignore goes on with the next.
    bool resultado = false;
    // The steps hold references to these locals, so they must be declared here and the steps must
    // finish before the function returns.
    db::Recordset privado;
    QString texto = sql;
    std::vector<std::function<void()>> pasos;
    if (LRCS) {
        pasos = {
            [&] {
                // The caller may pass a recordset still open from an earlier lookup, and it has to
                // be closed before it can be opened again.
                if (LRCS->State() != db::adStateClosed) LRCS->Close();
            },
            [&] {
                // Without SoloLectura the lock type the caller set on the recordset is kept, so
                // that it can stay editable.
                const int lock = SoloLectura ? db::adLockReadOnly : LRCS->LockType();
                LRCS->Open(texto, cnn, db::adOpenForwardOnly, lock);
            },
            [&] { resultado = !LRCS->Bof(); },
        };
    } else {
        pasos = {
            [&] {
                // The translation replaces the text itself, so it is a step of its own: a retry of
                // the opening that follows does not translate the text a second time.
                if (traduce && esOracle()) texto = ORACLE_Dicc(texto);
            },
            [&] { privado.Open(texto, cnn, db::adOpenForwardOnly, db::adLockReadOnly, -1); },
            [&] { resultado = !privado.Bof(); },
            [&] {
                if (privado.State() != db::adStateClosed) privado.Close();
            },
        };
    }
    // correPasos stops at a step that returns false, so each one is wrapped to return true. The
    // wrappers refer to the elements of pasos, which must not be resized or destroyed before the
    // run ends.
    std::vector<std::function<bool()>> comoPasos;
    for (auto& paso : pasos)
        comoPasos.push_back([&paso] {
            paso();
            return true;
        });
    // The outcome is not passed on: if the run is abandoned before the row test, resultado is
    // still false and the caller sees the same answer as for a value that was not found.
    correPasos(comoPasos, false);
    return resultado;
}

// A condition replaces the search by field: Campo, ValorBuscado and Tipodato are then not used at
// all. Text is compared with its blanks kept, and the statement runs on the gDB() connection
// without synonyms or dialect translation.
bool DB_Dll::ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                             db::Recordset* LRCS, const QVariant& Tipodato, const QString& Condicion,
                             bool SoloLectura) {
    QString sql;
    try {
        sql = QStringLiteral("SELECT * FROM ") + NombreSeguro(Tabla);
        if (Condicion.isEmpty()) {
            sql += QStringLiteral(" with(nolock)   WHERE ") + NombreSeguro(Campo);
            const int tipo = codigoTipo(Tipodato);
            if (tipo == 8)
                sql +=
                    QStringLiteral(" ='") + literalBusqueda(ValorBuscado, tipo, false) + QStringLiteral("'");
            else if (tipo == 7)
                sql += QStringLiteral(" = ") + literalFecha(ValorBuscado) + QStringLiteral(" ");
            else if (esNumero(tipo))
                sql += QStringLiteral(" = ") + textoNumero(ValorBuscado);
            else
                sql += QStringLiteral(" = ") + ValorBuscado;
        } else {
            sql += QStringLiteral(" with(nolock)  ") + conDondeSiFalta(Condicion) + Condicion;
        }
    } catch (const platform::VbError& e) {
        // A refused name is shown to the operator, but the answer changes nothing: no statement
        // has been built, so the lookup ends as not found.
        preguntaGeneral(e);
        return false;
    }
    return abreBusqueda(sql, LRCS, SoloLectura, gDB().gCnn, false);
}

// Unlike ExisteEnTablaST it reads a single row and, for type 8, trims both the column and the
// value, so a stored "   1" is found by "1". As there, a condition takes the place of the field
// and its value.
bool DB_Dll::ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                           db::Recordset* LRCS, const QVariant& Tipodato, const QString& Condicion,
                           bool SoloLectura) {
    QString sql;
    try {
        if (Condicion.isEmpty()) {
            const int tipo = codigoTipo(Tipodato);
            const QString tabla = NombreSeguro(Tabla);
            const QString campo = NombreSeguro(Campo);
            if (tipo == 8)
                sql = QStringLiteral("SELECT TOP 1  * FROM ") + tabla +
                      QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(") + campo + QStringLiteral(")) ='") +
                      literalBusqueda(ValorBuscado, tipo, true) + QStringLiteral("'");
            else
                sql = QStringLiteral("SELECT TOP 1 * FROM ") + tabla +
                      QStringLiteral(" with(nolock)  WHERE ") + campo + QStringLiteral(" = ") +
                      (tipo == 7        ? literalFecha(ValorBuscado) + QStringLiteral(" ")
                       : esNumero(tipo) ? textoNumero(ValorBuscado)
                                        : ValorBuscado);
        } else {
            sql = QStringLiteral("SELECT TOP 1 * FROM ") + NombreSeguro(Tabla) +
                  QStringLiteral(" with(nolock) ") + conDondeSiFalta(Condicion) + Condicion;
        }
    } catch (const platform::VbError& e) {
        preguntaGeneral(e);
        return false;
    }
    // The synonyms are applied to the finished statement, so names inside the caller's condition
    // are replaced as well. The translation flag has an effect only when LRCS is null.
    return abreBusqueda(SS_TSinonimos(sql), LRCS, SoloLectura, gCnn, true);
}

// The other overload takes the type by reference and may rewrite it, so it needs a variable of its
// own here.
QVariant DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                            const QString& Campo, int Tipodato, const QString& Condicion, bool UsaTrim,
                            bool IgnoraError) {
    QVariant tipo = Tipodato;
    return DatosTabla(Tabla, ValorBuscado, CampoDevuelto, Campo, tipo, Condicion, UsaTrim, IgnoraError);
}

// Returns one column of the first matching row as text, running each stage through correPasos. An
// invalid QVariant and an empty text mean different things to the caller, as the switch at the end
// shows.
QVariant DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                            const QString& Campo, QVariant& Tipodato, const QString& Condicion, bool UsaTrim,
                            bool IgnoraError) {
    // The quote mark is another way to ask for text. The 8 is written into the caller's variable,
    // which keeps it after the call.
    if (Tipodato.typeId() == QMetaType::QString && Tipodato.toString() == QLatin1String("'")) Tipodato = 8;
    QVariant resultado;
    QString sql;
    db::Recordset rs;
    std::vector<std::function<bool()>> pasos = {
        [&] {
            const int tipo = codigoTipo(Tipodato);
            const QString tabla = NombreSeguro(Tabla);
            const QString campo = NombreSeguro(Campo);
            // Assigned, not appended, so that a retry of this step starts from a clean statement.
            sql = QStringLiteral("SELECT TOP 1 * FROM ") + tabla;
            // UsaTrim matters only for type 8. For type 7, a value that cannot be read as a date
            // is sent as a quoted literal, not as the raw text that literalFecha would return.
            if (tipo == 8 && UsaTrim)
                sql += QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(") + campo + QStringLiteral(")) ='") +
                       literalBusqueda(ValorBuscado, tipo, true) + QStringLiteral("' ");
            else if (tipo == 8)
                sql += QStringLiteral(" with(nolock)  WHERE ") + campo + QStringLiteral(" ='") +
                       literalBusqueda(ValorBuscado, tipo, false) + QStringLiteral("' ");
            else if (tipo == 7)
                sql += QStringLiteral(" with(nolock)  WHERE ") + campo + QStringLiteral(" = ") +
                       (platform::MomentoGuardado(QVariant(ValorBuscado))
                            ? literalFecha(ValorBuscado)
                            : db::sqlLiteral(ValorBuscado.trimmed())) +
                       QStringLiteral(" ");
            else if (esNumero(tipo))
                sql += QStringLiteral(" with(nolock)  WHERE ") + campo + QStringLiteral(" = ") +
                       textoNumero(ValorBuscado);
            else
                sql += QStringLiteral(" with(nolock)  WHERE ") + campo + QStringLiteral(" = ") + ValorBuscado;
            // The text is joined with AND to the search by field, so the condition must carry
            // neither WHERE nor a leading AND.
            sql += Condicion.trimmed().isEmpty() ? Condicion : QStringLiteral(" AND ") + Condicion;
            return true;
        },
        [&] {
            AbrirRecordset(sql, rs, &gCnn, db::adOpenForwardOnly, db::adLockReadOnly, -1, true);
            return true;
        },
        [&] { return gOpenFlag; },
        [&] {
            // No row gives an empty text, so the caller can tell it from the invalid value
            // returned when gOpenFlag stopped the run.
            resultado = rs.Bof() ? QString() : funciones().CampoATexto(rs.Fields(CampoDevuelto).Value());
            return true;
        },
        [&] {
            CierraRecordset(rs);
            return true;
        },
    };
    // The default covers both a complete run and an abandoned one. After an abandoned run the
    // result is whatever had been read by then, or an invalid value if the reading step was not
    // reached.
    switch (correPasos(pasos, IgnoraError)) {
    case FinPasos::PasoFalso:
        return QVariant();
    case FinPasos::ErrorIgnorado:
        return QString();
    default:
        return resultado;
    }
}

// ---------------------------------------------------------------- aggregates

QVariant DB_Dll::buscaAgregado(const QString& sql, const QString& columna, bool comoTexto) {
    // Runs outside correPasos, so an error from the engine reaches the caller as an exception,
    // with no retry and no question.
    db::Recordset rs;
    rs.Open(sql, gCnn, db::adOpenForwardOnly, db::adLockReadOnly, -1);
    if (rs.Bof()) return QVariant();
    rs.MoveFirst();
    const QVariant valor = rs.Fields(columna).Value();
    const QString texto = funciones().CampoATexto(valor);
    rs.Close();
    if (comoTexto) return texto;
    // A numeric field is read as it is: its regional text would lose the decimals.
    bool ok = false;
    // A text column is kept out of this path even when its content converts, and goes through Val
    // instead.
    const double numero = valor.toDouble(&ok);
    if (ok && valor.typeId() != QMetaType::QString) return numero;
    return platform::Val(texto);
}

namespace {
// Looser than NombreSeguro, which would refuse the parentheses and blanks of an expression such as
// "CAST(Codigo AS INT)".
QString campoAgregado(const QString& campo) {
    // A column or an expression over columns, never a second statement.
    if (campo.contains(QLatin1Char(';')) || campo.contains(QLatin1String("--")) ||
        campo.contains(QLatin1String("/*")) || campo.contains(QLatin1Char('\'')) || campo.trimmed().isEmpty())
        throw platform::VbError(platform::err::InvalidProcedureCall,
                                QStringLiteral("La columna \"%1\" no es válida.").arg(campo.left(60)),
                                QStringLiteral("DB_Dll"));
    return campo;
}
} // namespace

// Works on a copy, so a filter added during the search does not change the caller's condition.
QVariant DB_Dll::BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo,
                             const QString& Condicion) {
    QString condicion = Condicion;
    return BuscaMaximo(QueTabla, QueCampo, Tipo, &condicion);
}

// A null Condicion means no WHERE. With a pointer, the caller's text is also an output: after a
// search that skipped codes beginning with 0, it holds the extended filter.
QVariant DB_Dll::BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo,
                             QString* Condicion) {
    QString local;
    bool presente = Condicion != nullptr;
    // Rounds 0 to 4 may add the filter and ask again, while round 5 accepts whatever it finds, so
    // at most six queries are run.
    for (int vuelta = 0;; ++vuelta) {
        QString sql = QStringLiteral("SELECT MAX(") + campoAgregado(QueCampo) +
                      QStringLiteral(") AS MAYOR FROM ") + NombreSeguro(QueTabla);
        if (presente) sql += QStringLiteral(" WHERE ") + (Condicion ? *Condicion : local).trimmed();
        db::Recordset rs;
        rs.Open(sql, gCnn, db::adOpenForwardOnly, db::adLockReadOnly, -1);
        if (rs.Bof()) return QVariant();
        rs.MoveFirst();
        const QVariant valor = rs.Fields(QStringLiteral("MAYOR")).Value();
        const QString texto = funciones().CampoATexto(valor);
        // Article codes that begin with 0 are not the last article code; a few rounds at most.
        if (QueTabla.compare(QLatin1String("V_MA_ARTICULOS"), Qt::CaseInsensitive) == 0 &&
            texto.trimmed().startsWith(QLatin1Char('0')) && vuelta < 5) {
            // The filter goes where the next round will read it: the caller's text if there is
            // one, the local one if not.
            QString& c = Condicion ? *Condicion : local;
            if (!presente || c.isEmpty())
                c = QStringLiteral(" substring(ltrim(idarticulo),1,1)<>'0'");
            else
                c += QStringLiteral(" and substring(ltrim(idarticulo),1,1)<>'0'");
            // Without this, a call that came with no condition would ignore the filter just stored
            // in local and repeat the same query.
            presente = true;
            rs.Close();
            continue;
        }
        // Type 7 returns the text of the field, because a date would lose its meaning if it were
        // read as a number.
        if (Tipo.isValid() && !Tipo.isNull() && codigoTipo(Tipo) == 7) return texto;
        bool ok = false;
        const double numero = valor.toDouble(&ok);
        if (ok && valor.typeId() != QMetaType::QString) return numero;
        return platform::Val(texto);
    }
}

// An absent condition leaves out the WHERE; one that is present must be a whole filter without
// that word. The type is not used, so the result is read as a number for every column.
QVariant DB_Dll::BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const QVariant&,
                             const std::optional<QString>& Condicion) {
    QString sql = QStringLiteral("SELECT MIN(") + campoAgregado(QueCampo) +
                  QStringLiteral(") AS MENOR FROM ") + NombreSeguro(QueTabla) +
                  QStringLiteral("  with(nolock) ");
    if (Condicion) sql += QStringLiteral(" WHERE ") + Condicion->trimmed();
    return buscaAgregado(sql, QStringLiteral("MENOR"), false);
}

// Here a blank condition means no filter. On a text column MAX follows text order, where "9" comes
// after "10", so the answer is the highest number only if the codes are padded to one width.
QVariant DB_Dll::BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const QVariant&,
                                   const QString& Condicion) {
    QString sql = QStringLiteral("SELECT MAX(") + campoAgregado(QueCampo) +
                  QStringLiteral(") AS MAYOR FROM ") + NombreSeguro(QueTabla);
    if (!Condicion.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + Condicion;
    return buscaAgregado(sql, QStringLiteral("MAYOR"), false);
}
