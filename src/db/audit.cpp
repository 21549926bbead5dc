// Audit rows of voucher actions and error rows of failed batches. Both are written as one
// statement of literals and fail silently: a missing table or a lost connection loses the row,
// never the caller's work. Texts are cut to their column's size, since a longer one (a user
// name typed as a path, a long workstation name) makes the server refuse the whole row.
#include "db/dbdll.h"
#include "db/session.h"
#include "db/statements.h"

#include "ext/ext_funciones.h"
#include "ext/ext_sistema.h"
#include "platform/dates.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace ModGlobal {

namespace {

// The value must already be SQL text, quoted by the caller or checked to be a whole number.
void agrega(ListaCampos& lista, const QString& campo, const QString& valor) {
    lista.push_back({campo, valor});
}

} // namespace

void RegistraAccionComprobante(const QString& TipoComprobante, const QString& IdComprobante,
                               QString& IdComplemento, bool Nuevo, bool Modificado,
                               const QString& Observacion, const QString& Cuenta, bool Error) {
    try {
        // The caller's variable is changed too: an empty complement comes back as "0".
        if (IdComplemento.isEmpty()) IdComplemento = QStringLiteral("0");
        ExtFunciones& f = gFunciones();
        // The first flag set wins, so an error is recorded as ER even for a new voucher; with no
        // flag set the action is B.
        const QString accion = Error        ? QStringLiteral("ER")
                               : Nuevo      ? QStringLiteral("A")
                               : Modificado ? QStringLiteral("M")
                                            : QStringLiteral("B");
        // A whole number goes in without quotes: " 7 " is written as 7. Text such as "12A", or a
        // number too large for 64 bits, fails the conversion and is quoted.
        bool entero = false;
        IdComplemento.trimmed().toLongLong(&entero);
        const QString complemento = entero ? IdComplemento.trimmed() : db::sqlLiteral(IdComplemento);
        const QDateTime servidor = ObtieneFechaServidor();
        // The cut comes after joining, so an overlong text loses the end of the parameter first.
        const QString proceso = f.Cortar(
            platform::Trim(db::session::nombreEjecutable()) + u' ' + db::contexto::parametroAdicional(), 255);

        // This list is shared by the whole program. Clearing it keeps earlier fields out of this
        // row, but also discards whatever a caller had gathered there and not yet used.
        ListaCampos& lista = gCamposValores;
        lista.clear();
        agrega(lista, QStringLiteral("TC"),
               db::sqlLiteral(f.FormatoCodigo(platform::Trim(TipoComprobante), 4)));
        agrega(lista, QStringLiteral("IdComprobante"), db::sqlLiteral(f.Cortar(IdComprobante, 50)));
        agrega(lista, QStringLiteral("IdComplemento"), complemento);
        agrega(lista, QStringLiteral("Tipo_accion"), db::sqlLiteral(accion));
        agrega(lista, QStringLiteral("FECHAHORA"),
               db::sqlLiteral(servidor.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        agrega(lista, QStringLiteral("Usuario"), db::sqlLiteral(f.Cortar(db::session::gUsuarioSistema, 50)));
        agrega(lista, QStringLiteral("PC"), db::sqlLiteral(f.Cortar(gSistema().NombreEquipo(), 50)));
        agrega(lista, QStringLiteral("SYSTEMUSER"),
               db::sqlLiteral(platform::Trim(f.Cortar(Observacion, 255))));
        agrega(lista, QStringLiteral("Proceso"), db::sqlLiteral(proceso));
        agrega(lista, QStringLiteral("ProcesoLote"), db::sqlLiteral(QString()));
        // Trimming first keeps leading blanks from using up the 15 characters; trimming again
        // removes a blank left at the cut.
        agrega(lista, QStringLiteral("Cuenta"),
               db::sqlLiteral(platform::Trim(f.Cortar(platform::Trim(Cuenta), 15))));

        QString sentencia = QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES ");
        ArmaListaValores(sentencia, lista, true);
        // Execution clears the connection's error list, so a caller that still needs those errors
        // must read them before recording the action.
        gDB().EjecutaConsultaSQL(sentencia);
    } catch (...) {
    }
}

// Meant for platform::Format, where the second mm is minutes. Qt's own date patterns, as used for
// FECHAHORA above, write the month as MM.
QString ObtieneFormatoFechaHora() {
    return QStringLiteral("dd/mm/yy hh:mm");
}

// An empty Proceso is filled with the executable's name and stays so for the caller. The time
// comes from platform::Now(), not from ObtieneFechaServidor as in the voucher rows.
void RegistraErrorSQL(const QString& Lote, QString& Proceso, long NumeroError, const QString& Descripcion) {
    try {
        if (Proceso.isEmpty()) Proceso = db::session::nombreEjecutable();
        ExtFunciones& f = gFunciones();
        // Values follow the order of the column list, so both must change together. Lote is stored
        // whole, unlike the other texts, which are cut.
        const QString sentencia =
            QStringLiteral("INSERT INTO AUX_ERR (Proceso,fecha,Error,Descripcion,sql,PC,Usuario) VALUES (") +
            db::sqlLiteral(f.Cortar(Proceso, 255)) + u',' +
            db::sqlLiteral(platform::Format(platform::Now(), ObtieneFormatoFechaHora())) + u',' +
            QString::number(NumeroError) + u',' + db::sqlLiteral(f.Cortar(Descripcion, 250)) + u',' +
            db::sqlLiteral(Lote) + u',' + db::sqlLiteral(f.Cortar(gSistema().NombreEquipo(), 50)) + u',' +
            db::sqlLiteral(f.Cortar(db::session::gUsuarioSistema, 50)) + u')';
        gDB().EjecutaConsultaSQL(sentencia);
    } catch (...) {
    }
}

} // namespace ModGlobal
