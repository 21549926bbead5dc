// Saving and deleting saved views with their server views, and the General view of a process.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/filters/escaner_sql.h"
#include "controls/datagrid/filters/guardar_vista.h"
#include "controls/datagrid/filters/sql_vista.h"
#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/session.h"
#include "db/statements.h"
#include "formkit/frm_msgbox.h"
#include "lookup/consultas_like.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <QComboBox>

namespace fl = datagrid::filtros;

namespace {

const QString kAviso = QStringLiteral("Aviso al operador");

// Runs the statements in one transaction; on the first failure everything is rolled back and
// the provider's first description comes back.
bool enTransaccion(const QStringList& sentencias, QString& error) {
    // The connection's error list is shared and may still hold entries from earlier work. It is
    // cleared first, so that Item(0) further down can only describe a statement of this batch.
    db::Connection& cnn = gDB().gCnn;
    cnn.errors().Clear();
    try {
        cnn.BeginTrans();
        for (const QString& s : sentencias) {
            if (cnn.tryExecute(s)) continue;
            // The description is copied before Clear and RollbackTrans, because the list is
            // emptied on the next line. A failure that left no entry gives an empty text, so
            // callers must go by the false result and not by the text.
            error = cnn.errors().Count() > 0 ? cnn.errors().Item(0).description : QString();
            cnn.errors().Clear();
            cnn.RollbackTrans();
            return false;
        }
        cnn.CommitTrans();
        return true;
    } catch (const platform::VbError& e) {
        error = e.description();
        // BeginTrans can itself throw, and then there is nothing to roll back. The depth tells
        // that case from a failure in the middle of the batch or in the commit.
        if (cnn.transactionDepth() > 0) cnn.RollbackTrans();
        return false;
    }
}

} // namespace

// Proceso is part of every configuration key and server view name, so it is worked out once and
// then kept. A program named "ventas" gives "ventas_C" when Cliente is set and "ventas_P" when
// only Proveedor is; with both set, Cliente wins.
void BxDbGridCFiltros::VerificarProceso() {
    if (!Proceso.isEmpty()) return;
    Proceso = db::session::nombreEjecutable();
    if (Cliente)
        Proceso += QStringLiteral("_C");
    else if (Proveedor)
        Proceso += QStringLiteral("_P");
}

// Both arguments are in and out: an empty one is filled from the control's own Proceso or
// NombreFiltro, and the caller sees the value used. The name is trimmed just as ActualizarDatos
// trims it, so both arrive at the same server view.
QString BxDbGridCFiltros::VTP_Nombre(QString& NombreConsulta, QString& ElProceso) {
    if (ElProceso.isEmpty()) ElProceso = Proceso;
    if (NombreConsulta.isEmpty()) NombreConsulta = NombreFiltro.trimmed();
    return fl::NombreVistaServidor(NombreConsulta, ElProceso);
}

// An advanced view is stored with the query text as written; otherwise the SELECT is generated
// from Filtro. That second path also changes state: an empty Filtro.Tabla takes the grid's Tabla
// and keeps it after the call.
QString BxDbGridCFiltros::cuerpoVistaServidor() {
    if (Filtro.Avanzada) return Filtro.Consulta.trimmed();
    if (Filtro.Tabla.isEmpty()) Filtro.Tabla = Tabla;
    return fl::CreaSQL(Filtro, tiposFiltro(), !Filtro.PideFiltros, false);
}

// Writes the server view alone, without touching the configuration rows that ActualizarDatos saves
// with it. The empty nombre and proceso make VTP_Nombre use the current view and process.
void BxDbGridCFiltros::VTP_CrearVista() {
    QString nombre, proceso;
    const QString n = VTP_Nombre(nombre, proceso);
    QString error;
    try {
        // The statements are built before enTransaccion is entered, so an ErrorVista raised while
        // building them reaches the catch below with no transaction open.
        if (!enTransaccion(fl::SentenciasVistaServidor(n, cuerpoVistaServidor()), error))
            MostrarMsgBoxTemporal(QStringLiteral("No se pudo grabar la vista:\r\n") + error, 48,
                                  QStringLiteral("Atencion"), 0);
    } catch (const fl::ErrorVista& e) {
        avisoVista(e.mensaje());
    }
}

// The outcome is left in ErrorAlGrabar, since nothing is returned: it starts false and each
// refusal or failure sets it. HayCambiosSinGrabar stays as it was on those paths, so the pending
// edits still count as unsaved.
void BxDbGridCFiltros::ActualizarDatos() {
    ErrorAlGrabar = false;
    // Views are configured by administrators only, whichever road reaches the save.
    if (!gDB().gEsAdmin) {
        MostrarMsgBoxTemporal(QStringLiteral("Disponible solo para administradores"), 64, kAviso, 0);
        ErrorAlGrabar = true;
        return;
    }
    const QString n = NombreFiltro.trimmed();
    // A view without a name has nowhere to be stored. This counts as nothing to save and not as an
    // error: the pending flag drops and ErrorAlGrabar stays false.
    if (n.isEmpty()) {
        HayCambiosSinGrabar = false;
        return;
    }
    // Must come before the name check and the statements, which all use Proceso; left empty, the
    // rows would be filed under no process.
    VerificarProceso();
    if (!fl::NombreVistaValido(n, Proceso)) {
        MostrarMsgBoxTemporal(QStringLiteral("Nombre de vista no valido."), 48, QStringLiteral("Atencion"),
                              0);
        ErrorAlGrabar = true;
        return;
    }
    if (!ValidarConsultaSQL()) {
        ErrorAlGrabar = true;
        return;
    }
    const QString texto = CrearValorAux();
    // An empty text would overwrite the stored definition with nothing, so it stops the save just
    // as a rejected query does.
    if (ConsultaRechazada || texto.isEmpty()) {
        ErrorAlGrabar = true;
        return;
    }
    // Nothing is written until everything is known; then one transaction writes it all.
    if (m_tablaConfiguracion.isEmpty()) m_tablaConfiguracion = QStringLiteral("v_ta_configuracion");
    QStringList sentencias;
    try {
        if (Filtro.Favorito) {
            // One favourite per process: with several marks the one that opens would depend on
            // the order the database returns the rows, not on the clerk's last choice.
            sentencias << fl::SentenciaBorrarFavoritos(m_tablaConfiguracion, Proceso)
                       << fl::SentenciaGrabaCfg(m_tablaConfiguracion, QStringLiteral("CC_FAV_") + n, Proceso,
                                                QString());
        }
        // A view named "Ventas" is stored under the key CC_Ventas, and its favourite mark under
        // CC_FAV_Ventas. BorrarVista builds the same two keys, so the prefixes must change in both
        // places.
        sentencias << fl::SentenciaGrabaCfg(m_tablaConfiguracion, QStringLiteral("CC_") + n, Proceso, texto);
        // General lives only in the configuration and gets no server view, whatever its letter
        // case; BorrarVista makes the same exception when it drops one.
        if (n.compare(QStringLiteral("General"), Qt::CaseInsensitive) != 0)
            sentencias << fl::SentenciasVistaServidor(fl::NombreVistaServidor(n, Proceso),
                                                      cuerpoVistaServidor());
    } catch (const fl::ErrorVista& e) {
        avisoVista(e.mensaje());
        ErrorAlGrabar = true;
        return;
    }
    QString error;
    if (!enTransaccion(sentencias, error)) {
        platform::MsgBox(QStringLiteral("No se pudo grabar la vista:\r\n") + error, platform::mb::Exclamation,
                         QStringLiteral("Atencion"));
        ErrorAlGrabar = true;
        return;
    }
    // With ModoEjecucion set the save ends without the confirmation; the error messages above are
    // shown in either mode.
    if (!ModoEjecucion)
        MostrarMsgBoxTemporal(QStringLiteral("Grabado correctamente"), 0, QStringLiteral("ATENCION"), 1);
    HayCambiosSinGrabar = false;
}

// Returns true only once the deletion is committed and the lists are reloaded. A missing name, a
// "no" from the user, a user who is not an administrator or a failed transaction returns false
// with Filtro and NombreFiltro unchanged.
bool BxDbGridCFiltros::BorrarVista() {
    const QString v = NombreFiltro;
    if (v.isEmpty()) {
        MostrarMsgBoxTemporal(QStringLiteral("Para poder eliminar un consulata debe de selecionar una"), 64,
                              kAviso, 0);
        return false;
    }
    if (platform::MsgBox(QStringLiteral("?Esta seguro de eliminar la consulta ") + v + QStringLiteral(" ?"),
                         platform::mb::YesNo + platform::mb::Information, kAviso) != platform::mb::Yes)
        return false;
    if (!gDB().gEsAdmin) {
        MostrarMsgBoxTemporal(QStringLiteral("Disponible solo para administradores"), 64, kAviso, 0);
        return false;
    }
    const QString n = v.trimmed();
    if (m_tablaConfiguracion.isEmpty()) m_tablaConfiguracion = QStringLiteral("v_ta_configuracion");
    // The server view and the configuration rows go in one transaction, so a failed drop cannot
    // leave a server view whose definition has already been deleted.
    QStringList sentencias;
    if (n.toUpper() != u"GENERAL")
        sentencias << fl::SentenciaBorrarVistaServidor(fl::NombreVistaServidor(n, Proceso));
    // Its favourite mark goes too: left behind, the view list would offer a view that is gone as
    // the favourite, and a later view of the same name would come back marked.
    sentencias << fl::SentenciaBorraCfg(m_tablaConfiguracion, QStringLiteral("CC_") + n, Proceso)
               << fl::SentenciaBorraCfg(m_tablaConfiguracion, QStringLiteral("CC_FAV_") + n, Proceso);
    QString error;
    if (!enTransaccion(sentencias, error)) {
        platform::MsgBox(error, platform::mb::Exclamation, QStringLiteral("Atencion"));
        return false;
    }
    // The dialog starts over with the lists reloaded. The grid's combo no longer offers the view
    // but keeps naming what the grid shows.
    Filtro = {};
    NombreFiltro.clear();
    CargarFiltros();
    const QString actual = cboVista->currentText();
    // The grid goes back to the view its combo names; when the combo is blank, General is loaded
    // instead.
    CargarVista(actual.trimmed().isEmpty() ? QStringLiteral("General") : actual);
    return true;
}

// Builds and stores a General view from the column names of the grid's query, unless the lookup
// finds one. If the lookup cannot be opened it stops there, since it cannot tell whether a view
// exists.
void BxDbGridCFiltros::CrearVistaGeneral() {
    db::Recordset rs;
    gDB().AbrirRecordset(
        QStringLiteral("SELECT CLAVE FROM TA_CONFIGURACION WHERE CLAVE = 'CC_GENERAL' AND VALOR = ") +
            gDB().SQLValue(Proceso, QStringLiteral("'")).toString() + QStringLiteral(" AND GRUPO = ") +
            gDB().SQLValue(Proceso, QStringLiteral("'")).toString(),
        rs);
    if (rs.State() != db::adStateOpen) return;
    const bool existe = !rs.Eof();
    gDB().CierraRecordset(rs);
    if (existe) return;
    // The sources are tried in order: the base query, the grid's current query, then the bare
    // table. One row is enough for the last, because only the field names are read from the
    // result.
    QString s = SqlBase().trimmed();
    if (s.isEmpty()) s = sql().trimmed();
    if (s.isEmpty()) s = QStringLiteral("SELECT TOP 1 * FROM ") + DB_Dll::NombreSeguro(Tabla.trimmed());
    QStringList columnas;
    db::Recordset datos;
    // A query that does not run gives no columns to store. The method gives up without a message
    // and clears the error, so that later checks of the shared list do not take it for their own.
    if (!gDB().gCnn.tryExecute(s, &datos)) {
        gDB().gCnn.errors().Clear();
        return;
    }
    for (int i = 0; i < datos.fieldCount(); ++i)
        columnas << datos.Fields(i).Name();
    const QString texto =
        fl::TextoVistaGeneral(Tabla, columnas, ModGlobal::ObtieneFechaServidor(), ModGlobal::gUsuarioSistema);
    if (m_tablaConfiguracion.isEmpty()) m_tablaConfiguracion = QStringLiteral("v_ta_configuracion");
    // EjecutaConsultaSQL is judged below by the error list, so the list has to be empty before the
    // call.
    gDB().gCnn.errors().Clear();
    gDB().EjecutaConsultaSQL(
        fl::SentenciaGrabaCfg(m_tablaConfiguracion, QStringLiteral("CC_GENERAL"), Proceso, texto));
    if (gDB().gCnn.errors().Count() > 0) {
        const QString d = gDB().gCnn.errors().Item(0).description;
        gDB().gCnn.errors().Clear();
        platform::MsgBox(d);
    }
}

// Adds the columns of the customers' general query to Filtro.Columnas. They go after whatever is
// already there, so a caller wanting only these must start with an empty list.
void BxDbGridCFiltros::CargarVistaGeneral() {
    QString vista = QStringLiteral("VT_CLIENTES"), orden = QStringLiteral("CtaCodigo");
    const QString q = ModGlobal::ArmarConsultaVistaGeneral(vista, orden);
    Filtro.Columnas << fl::ColumnasDeConsulta(q);
}
