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
#include "platform/text.h"

namespace ModGlobal {

namespace {

QString literal(const QString& valor) {
    return gDB().SQLValue(valor, QStringLiteral("'")).toString();
}

void agrega(ListaCampos& lista, const QString& campo, const QString& valor) {
    lista.push_back({campo, valor});
}

} // namespace

void RegistraAccionComprobante(const QString& TipoComprobante, const QString& IdComprobante,
                               QString& IdComplemento, bool Nuevo, bool Modificado,
                               const QString& Observacion, const QString& Cuenta, bool Error) {
    try {
        if (IdComplemento.isEmpty()) IdComplemento = QStringLiteral("0");
        ExtFunciones& f = gFunciones();
        const QString accion = Error        ? QStringLiteral("ER")
                               : Nuevo      ? QStringLiteral("A")
                               : Modificado ? QStringLiteral("M")
                                            : QStringLiteral("B");
        bool entero = false;
        IdComplemento.trimmed().toLongLong(&entero);
        const QString complemento = entero ? IdComplemento.trimmed() : literal(IdComplemento);
        const QDateTime servidor = ObtieneFechaServidor();
        const QString proceso = f.Cortar(
            platform::Trim(db::session::nombreEjecutable()) + u' ' + db::contexto::parametroAdicional(), 255);

        ListaCampos& lista = gCamposValores;
        lista.clear();
        agrega(lista, QStringLiteral("TC"), literal(f.FormatoCodigo(platform::Trim(TipoComprobante), 4)));
        agrega(lista, QStringLiteral("IdComprobante"), literal(f.Cortar(IdComprobante, 50)));
        agrega(lista, QStringLiteral("IdComplemento"), complemento);
        agrega(lista, QStringLiteral("Tipo_accion"), literal(accion));
        agrega(lista, QStringLiteral("FECHAHORA"),
               literal(servidor.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        agrega(lista, QStringLiteral("Usuario"), literal(f.Cortar(db::session::gUsuarioSistema, 50)));
        agrega(lista, QStringLiteral("PC"), literal(f.Cortar(gSistema().NombreEquipo(), 50)));
        agrega(lista, QStringLiteral("SYSTEMUSER"), literal(platform::Trim(f.Cortar(Observacion, 255))));
        agrega(lista, QStringLiteral("Proceso"), literal(proceso));
        agrega(lista, QStringLiteral("ProcesoLote"), literal(QString()));
        agrega(lista, QStringLiteral("Cuenta"),
               literal(platform::Trim(f.Cortar(platform::Trim(Cuenta), 15))));

        QString sentencia = QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES ");
        ArmaListaValores(sentencia, lista, true);
        gDB().EjecutaConsultaSQL(sentencia);
    } catch (...) {
    }
}

void RegistraErrorSQL(const QString& Lote, QString& Proceso, long NumeroError, const QString& Descripcion) {
    try {
        if (Proceso.isEmpty()) Proceso = db::session::nombreEjecutable();
        ExtFunciones& f = gFunciones();
        const QString sentencia =
            QStringLiteral("INSERT INTO AUX_ERR (Proceso,fecha,Error,Descripcion,sql,PC,Usuario) VALUES (") +
            literal(f.Cortar(Proceso, 255)) + u',' +
            literal(platform::Now().toString(QStringLiteral("dd/MM/yy HH:mm"))) + u',' +
            QString::number(NumeroError) + u',' + literal(f.Cortar(Descripcion, 250)) + u',' + literal(Lote) +
            u',' + literal(f.Cortar(gSistema().NombreEquipo(), 50)) + u',' +
            literal(f.Cortar(db::session::gUsuarioSistema, 50)) + u')';
        gDB().EjecutaConsultaSQL(sentencia);
    } catch (...) {
    }
}

} // namespace ModGlobal
