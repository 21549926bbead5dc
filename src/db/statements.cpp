// Statement builder and the runner of statement lists.
#include "db/statements.h"

#include "db/dbdll.h"
#include "db/session.h"

#include "platform/dialogs.h"
#include "platform/text.h"

#include <QCoreApplication>

namespace ModGlobal {

// AgregaCampo writes to this list, while ArmaSentencia and ArmaListaValores work on whichever list
// they are handed.
ListaCampos gCamposValores;

namespace {

// Names and values are joined by separate calls over the same order, so the nth name and the nth
// value of an INSERT belong together.
QString une(const ListaCampos& campos, bool nombres) {
    QStringList partes;
    for (const CampoValor& c : campos)
        partes << (nombres ? c.campo : c.valor);
    return partes.join(u',');
}

// The native number wins and the general one serves only when it is zero. The silencing tests of
// GActualizarDatoScript compare this result with native codes.
long numeroDe(const db::ProviderError& e) {
    return e.nativeError != 0 ? e.nativeError : e.number;
}

// Every error of the collection, one numbered line each. The last one too: it would reach
// neither the box nor the error row otherwise, and it may be the one that tells the cause.
QString lineasErrores(const db::Errors& errores) {
    QString texto;
    for (const db::ProviderError& e : errores)
        texto +=
            QString::number(numeroDe(e)) + QStringLiteral(" : ") + e.description + QStringLiteral("\r\n");
    return texto;
}

} // namespace

void AgregaCampo(const QString& Campo, QString& Valor, const QString& Comilla, bool NuevaLista) {
    if (NuevaLista) gCamposValores.clear();
    CampoValor par;
    par.campo = Campo;
    // Apostrophes are kept: the literal function doubles them.
    if (Valor.toUpper() == QLatin1String("NULL"))
        par.valor = QStringLiteral("Null");
    else
        par.valor = gDB().SQLValue(Valor, Comilla).toString();
    gCamposValores.push_back(par);
}

// Pairs (A, 1) and (B, 2) on table T give "INSERT INTO T (A,B) VALUES (1,2)", or for an update
// "UPDATE T SET A = 1,B = 2" followed by the condition. Condicion is written back with its WHERE,
// so reusing the variable adds no second one.
void ArmaSentencia(ListaCampos& Campos, QStringList& Sentencias, const QString& Tabla, bool Actualiza,
                   QString& Condicion, bool MantieneLista) {
    QString sentencia;
    if (!Actualiza) {
        sentencia = QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" (") + une(Campos, true) +
                    QStringLiteral(")") + QStringLiteral(" VALUES (") + une(Campos, false) +
                    QStringLiteral(")");
    } else {
        QStringList asignaciones;
        for (const CampoValor& c : Campos)
            asignaciones << c.campo + QStringLiteral(" = ") + c.valor;
        if (!Condicion.contains(QLatin1String("WHERE"), Qt::CaseInsensitive))
            Condicion = QStringLiteral(" WHERE ") + Condicion;
        sentencia = QStringLiteral("UPDATE ") + Tabla + QStringLiteral(" SET ") + asignaciones.join(u',') +
                    QStringLiteral(" ") + Condicion;
    }
    // The empty item is harmless to the runner, which skips blank items.
    Sentencias << sentencia << QString();
    // The reset leaves one blank pair, not an empty list. The next statement must therefore start
    // with the new-list flag of AgregaCampo, or its field list would begin with a stray comma.
    if (!MantieneLista) Campos = ListaCampos{CampoValor{}};
}

void ArmaListaValores(QString& Texto, ListaCampos& Campos, bool Borra) {
    Texto += QStringLiteral("(") + une(Campos, true) + QStringLiteral(")") + QStringLiteral(" VALUES (") +
             une(Campos, false) + QStringLiteral(")");
    if (Borra) Campos.clear();
}

void GActualizarDatoScript(const QStringList& Sentencias, bool& HayError, long& NumeroError,
                           bool SilenciaDuplicado, bool SilenciaConflicto, QString& Lote, QString& TextoError,
                           bool MuestraMensaje) {
    HayError = false;
    QString unido;
    for (const QString& item : Sentencias)
        if (!platform::Trim(item).isEmpty()) unido += u'\r' + item;
    // With only blank items just HayError is set; NumeroError, Lote and TextoError keep what the
    // caller had in them.
    if (unido.isEmpty()) return;

    DB_Dll& db = gDB();
    const QString lote = QStringLiteral("BEGIN TRANSACTION ") + u'\r' + u'\r' + unido + u'\r';
    Lote = lote;
    long numero = 0;
    QString mensaje;

    // Reads the collection after a statement: number of the first error and every line.
    auto leeErrores = [&]() {
        db::Errors& errores = db.gCnn.errors();
        if (errores.isEmpty()) return false;
        numero = numeroDe(errores.Item(0));
        mensaje = lineasErrores(errores);
        TextoError = mensaje;
        // Only the first error decides the silencing. A silenced failure is still an error and is
        // rolled back, but the empty message suppresses the box.
        if ((SilenciaDuplicado && numero == db::native::DuplicateKey) ||
            (SilenciaConflicto && numero == db::native::ForeignKey)) {
            TextoError = errores.Item(0).description;
            mensaje.clear();
        }
        errores.Clear();
        return true;
    };

    // Exceptions are swallowed here because success is judged by the connection's error collection
    // alone. COMMIT goes out separately, once that collection has been found empty.
    try {
        db.EjecutaConsultaSQL(lote);
    } catch (const platform::VbError&) {
    }
    HayError = leeErrores();
    if (!HayError) {
        try {
            db.EjecutaConsultaSQL(QStringLiteral("COMMIT TRANSACTION"));
        } catch (const platform::VbError&) {
        }
        // A commit that fails leaves nothing written: it is a failed batch like any other.
        HayError = leeErrores();
    }
    if (HayError) {
        try {
            db.EjecutaConsultaSQL(QStringLiteral("ROLLBACK TRANSACTION"));
        } catch (const platform::VbError&) {
        }
        // The rollback itself fails when the engine has already ended the transaction. That error
        // is dropped, since numero and mensaje already hold the cause.
        db.gCnn.errors().Clear();
        QString proceso = db::session::nombreEjecutable();
        RegistraErrorSQL(lote, proceso, numero, mensaje);
        if (!platform::Trim(mensaje).isEmpty() && MuestraMensaje)
            platform::MsgBox(mensaje, platform::mb::OkOnly + platform::mb::Critical,
                             QStringLiteral("Aviso al Operador!"));
    }
    NumeroError = numero;
}

namespace {

// A count that cannot be read is taken as 0, so the callers then close nothing.
int transaccionesAbiertas() {
    DB_Dll& db = gDB();
    try {
        db::Recordset rs = db.gCnn.Execute(QStringLiteral("SELECT @@TRANCOUNT"));
        if (rs.State() == db::adStateOpen && !rs.Eof()) return rs.Fields(0).toInt();
    } catch (const platform::VbError&) {
        db.gCnn.errors().Clear();
    }
    return 0;
}

void cierraTransacciones(const QString& sentencia) {
    DB_Dll& db = gDB();
    // The count is taken once, before the loop: at 2, the statement is sent twice. An error shows
    // its box and the loop goes on, so it ends even if the transactions stay open.
    const int abiertas = transaccionesAbiertas();
    for (int i = 0; i < abiertas; ++i) {
        try {
            db.EjecutaConsultaSQL(sentencia);
        } catch (const platform::VbError&) {
        }
        db::Errors& errores = db.gCnn.errors();
        if (!errores.isEmpty()) {
            platform::MsgBox(errores.Item(0).description, platform::mb::OkOnly,
                             QCoreApplication::applicationName());
            errores.Clear();
        }
    }
}

} // namespace

void ConfirmaTransacciones(bool CierreFormulario) {
    if (!CierreFormulario) {
        cierraTransacciones(QStringLiteral("COMMIT TRANSACTION"));
        return;
    }
    // Closing the form: a transaction still open belongs to a save that never finished.
    if (transaccionesAbiertas() <= 0) return;
    cierraTransacciones(QStringLiteral("ROLLBACK TRANSACTION"));
    // Reached only when a transaction was open, so an ordinary close of a form shows nothing.
    platform::MsgBox(QStringLiteral("Había una grabación sin terminar: se deshicieron sus cambios. "
                                    "Verifique los datos y vuelva a grabar."),
                     platform::mb::OkOnly + platform::mb::Exclamation, QStringLiteral("Aviso al Operador!"));
}

void DeshaceTransacciones() {
    cierraTransacciones(QStringLiteral("ROLLBACK TRANSACTION"));
}

} // namespace ModGlobal
