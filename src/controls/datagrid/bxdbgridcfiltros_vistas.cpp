// Saved views of the grid: their configuration rows, the view text and the SQL a view runs.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/filters/escaner_sql.h"
#include "controls/datagrid/filters/sql_vista.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "formkit/frm_msgbox.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <QComboBox>
#include <QFrame>
#include <optional>

namespace fl = datagrid::filtros;

namespace {

// Reads the first error's description and empties the whole list, so a later look at Count() sees
// only newer errors. With an empty list the text returned is empty too.
QString primerError() {
    db::Errors& e = gDB().gCnn.errors();
    const QString d = e.Count() > 0 ? e.Item(0).description : QString();
    e.Clear();
    return d;
}

// The configuration keys of the process's saved views (none when the query does not open).
QStringList clavesVistas(const QString& proceso) {
    QStringList claves;
    db::Recordset rs;
    gDB().AbrirRecordset(fl::SentenciaListaVistas(proceso), rs);
    if (rs.State() == db::adStateOpen) {
        for (; !rs.Eof(); rs.MoveNext())
            claves << gFunciones().CampoATexto(rs.Fields(QStringLiteral("CLAVE")).Value());
        gDB().CierraRecordset(rs);
    }
    return claves;
}

} // namespace

void BxDbGridCFiltros::avisoVista(const QString& mensaje) {
    platform::MsgBox(mensaje, platform::mb::Exclamation, QStringLiteral("Atencion"));
}

// ---------------------------------------------------------------- configuration rows

void BxDbGridCFiltros::GrabaCfgEsp(const QString& Campo, const QVariant& /*valor*/, const QString& ValorAux,
                                   bool /*EsPolitica*/, const QString& /*Grupo*/, bool /*UsaTrim*/,
                                   bool Delete) {
    // The default name is kept in the member, so it also serves later calls of the configuration
    // methods: the reads fill in a default only while the member is blank.
    if (m_tablaConfiguracion.isEmpty()) m_tablaConfiguracion = QStringLiteral("v_ta_configuracion");
    const QString s = Delete ? fl::SentenciaBorraCfg(m_tablaConfiguracion, Campo, Proceso)
                             : fl::SentenciaGrabaCfg(m_tablaConfiguracion, Campo, Proceso, ValorAux);
    // Emptied first so that the count after the statement speaks of this statement alone; an older
    // error would be shown as if the write had failed.
    gDB().gCnn.errors().Clear();
    gDB().EjecutaConsultaSQL(s);
    if (gDB().gCnn.errors().Count() > 0) platform::MsgBox(primerError());
}

// The result tells three cases apart. A closed database or a query that does not open gives an
// empty string and leaves ValorAux as it came; a missing row gives one blank and empties ValorAux;
// a row gives its VALOR, with VALORAUX handed back through the reference.
QString BxDbGridCFiltros::CfgEspecial(const QString& Campo, QString& ValorAux) {
    if (!gDB().gOpenFlag) return {};
    if (m_tablaConfiguracion.trimmed().isEmpty()) m_tablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
    db::Recordset rs;
    gDB().AbrirRecordset(fl::SentenciaLeeCfg(m_tablaConfiguracion, Campo, true, Proceso, QString()), rs);
    if (rs.State() != db::adStateOpen) return {};
    QString r;
    if (rs.Eof()) {
        ValorAux.clear();
        r = QStringLiteral(" ");
    } else {
        r = gFunciones().CampoATexto(rs.Fields(QStringLiteral("VALOR")).Value());
        ValorAux = gFunciones().CampoATexto(rs.Fields(QStringLiteral("VALORAUX")).Value());
    }
    gDB().CierraRecordset(rs);
    return r;
}

// Returns VALORAUX with the same signs as CfgEspecial: empty when the query does not open, one
// blank when there is no row. AsignarDatos counts on that blank to tell a missing view from a
// stored text, so it must not be trimmed here. An empty proceso passes false as the third argument
// and leaves the grid's own Proceso as the last one.
QString BxDbGridCFiltros::CfgAuxEsp(const QString& clave, const QString& proceso) {
    if (m_tablaConfiguracion.trimmed().isEmpty()) m_tablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
    db::Recordset rs;
    gDB().AbrirRecordset(
        fl::SentenciaLeeCfg(m_tablaConfiguracion, clave, !proceso.isEmpty(), proceso, Proceso), rs);
    if (rs.State() != db::adStateOpen) return {};
    const QString r = rs.Eof() ? QStringLiteral(" ")
                               : gFunciones().CampoATexto(rs.Fields(QStringLiteral("VALORAUX")).Value());
    gDB().CierraRecordset(rs);
    return r;
}

void BxDbGridCFiltros::muestraVistaEnCombo(const QString& texto) {
    const int i = cboVista->findText(texto, Qt::MatchFixedString);
    if (i >= 0) {
        cboVista->setCurrentIndex(i);
        return;
    }
    // A name that is not listed is shown all the same.
    cboVista->setEditable(true);
    cboVista->setEditText(texto);
}

// Rebuilds the list in a fixed order: General, the saved names, and the configuration entry when
// it is allowed. The entry shown is Vista if given, else the favourite, else General; the list
// must be filled before that, since muestraVistaEnCombo looks the name up in it.
void BxDbGridCFiltros::CargarVista(const QString& Vista) {
    cboVista->clear();
    cboVista->addItem(QStringLiteral("General"));
    const fl::ListaVistas lista = fl::ListarVistas(clavesVistas(Proceso));
    cboVista->addItems(lista.nombres);
    if (ConfigurarVistaVisible()) cboVista->addItem(QStringLiteral("CONFIGURAR VISTA"));
    if (!Vista.isEmpty()) {
        muestraVistaEnCombo(Vista);
        return;
    }
    if (gFunciones().LimpiarTexto(lista.favorito).trimmed().isEmpty())
        muestraVistaEnCombo(QStringLiteral("General"));
    else
        muestraVistaEnCombo(lista.favorito);
}

void BxDbGridCFiltros::CargarFiltros() {
    ListaFiltros = {QStringLiteral("General")};
    ListaFiltros << fl::ListarVistas(clavesVistas(Proceso)).nombres;
}

// ---------------------------------------------------------------- view text

QString BxDbGridCFiltros::CrearValorAux() {
    fl::ContextoEscritura ctx;
    ctx.CamposObligatorios = CamposObligatorios;
    ctx.Momento = ModGlobal::ObtieneFechaServidor();
    ctx.Usuario = ModGlobal::gUsuarioSistema;
    if (Filtro.Tabla.isEmpty()) Filtro.Tabla = Tabla;
    const fl::ResultadoEscritura r = fl::CrearValorAux(Filtro, ctx);
    ConsultaRechazada = r.rechazada;
    if (r.rechazada) MostrarMsgBoxTemporal(r.mensaje, 0, QStringLiteral("ATENCION"), 0);
    return r.texto;
}

// Loads the view named in NombreFiltro into Filtro, then copies its table, group and totals to the
// grid's own members. It reads two rows: CC_FAV_ plus the name for the favourite mark, CC_ plus
// the name for the view's text.
void BxDbGridCFiltros::AsignarDatos() {
    const QString nombre = NombreFiltro;
    fl::DefinicionVista d;
    d.Tabla = Tabla;
    QString aux;
    // The favourite row's VALOR is compared with Proceso. Proceso is tested for blank as well,
    // because a missing row comes back as one blank, which once trimmed would equal an empty
    // Proceso and mark the view as favourite.
    d.Favorito =
        CfgEspecial(QStringLiteral("CC_FAV_") + nombre.trimmed(), aux).trimmed() == Proceso.trimmed() &&
        !Proceso.trimmed().isEmpty();
    const QString texto = CfgAuxEsp(QStringLiteral("CC_") + nombre, Proceso);
    const fl::LecturaVista l = fl::LeerVista(texto);
    const bool favorito = d.Favorito;
    if (l.sinItems) {
        d.Avanzada = true;
        // Only a missing row (one blank) starts from the grid's query; a stored bare query is kept.
        d.Consulta = texto == QStringLiteral(" ") ? sql() : texto;
    } else {
        const QString tabla = d.Tabla;
        d = l.def;
        if (d.Tabla.isEmpty()) d.Tabla = tabla;
    }
    d.Favorito = favorito;
    Filtro = d;
    Tabla = Filtro.Tabla;
    if (!Filtro.Avanzada) fl::VerObligatorios(Filtro, CamposObligatorios);
    // The previous view's group and totals never carry over.
    CampoGrupoVista = Filtro.CampoGrupo;
    CamposTotal.clear();
    FuncionesTotal.clear();
    // Each total keeps its own function: an AVG, MAX or MIN handed on as a sum would show a
    // plainly wrong figure under the function's name.
    for (const fl::TotalVista& t : Filtro.Totales) {
        CamposTotal << t.Campo;
        FuncionesTotal.push_back(t.Funcion);
    }
}

// ---------------------------------------------------------------- SQL

fl::TiposColumnas BxDbGridCFiltros::tiposFiltro() {
    return fl::SondearColumnas(Filtro.Tabla.trimmed().isEmpty() ? Tabla : Filtro.Tabla);
}

fl::ExpresionOrdenFn BxDbGridCFiltros::expresionOrden() {
    return
        [this](const QString& nombre, bool usarCampoBase) { return ExpresionOrden(nombre, usarCampoBase); };
}

QString BxDbGridCFiltros::ObtieneWhere(bool IncluyeWhere) {
    try {
        if (Filtro.Criterios.empty() || !IncluyeWhere) return QStringLiteral("  ");
        return fl::ObtieneWhere(Filtro, tiposFiltro(), IncluyeWhere);
    } catch (const fl::ErrorVista& e) {
        avisoVista(e.mensaje());
        return {};
    }
}

QString BxDbGridCFiltros::ObtieneOrderBy(bool UsarCampoBase) {
    try {
        if (Filtro.CampoOrden.trimmed().isEmpty() && Filtro.CampoGrupo.trimmed().isEmpty()) return {};
        return fl::ObtieneOrderBy(Filtro, tiposFiltro(), expresionOrden(), UsarCampoBase);
    } catch (const fl::ErrorVista& e) {
        avisoVista(e.mensaje());
        return {};
    }
}

QString BxDbGridCFiltros::CreaSQL(bool IncluyeWhere, bool IncluyeOrderBy) {
    try {
        // The connector joins a criterion to the next one, and the last has none after it: left in
        // place it would end the condition with a dangling word. The change is made in Filtro
        // itself.
        if (!Filtro.Criterios.empty()) Filtro.Criterios.back().Conector.clear();
        return fl::CreaSQL(Filtro, tiposFiltro(), IncluyeWhere, IncluyeOrderBy);
    } catch (const fl::ErrorVista& e) {
        avisoVista(e.mensaje());
        return {};
    }
}

bool BxDbGridCFiltros::VistaPideFiltros(const QString& nombre, const QString& proceso) {
    const QString t = CfgAuxEsp(QStringLiteral("CC_") + nombre, proceso);
    if (t.trimmed().isEmpty()) return false;
    return fl::PideFiltrosTexto(t);
}

// Makes the SQL a view runs and leaves it in retSql, retOrderBy and retWhere as well as returning
// it. An editable view and an ErrorVista return an empty string before those members are touched,
// so they still hold the previous values. The stored text is read first, since its state decides
// whether anything is run.
QString BxDbGridCFiltros::VTP_Sql(const QString& NombreConsulta, const QString& proceso) {
    if (frmEditar) frmEditar->hide();
    ModoEjecucion = true;
    NombreFiltro = NombreConsulta;
    const QString texto = CfgAuxEsp(QStringLiteral("CC_") + NombreConsulta, proceso);
    const fl::EstadoTexto estado = fl::LeerEstadoTexto(texto);
    if (estado.editable) {
        // Not run: its query goes to the SQL editor.
        TextoEditable = fl::TextoEditable(texto);
        MostrarEditorSql(TextoEditable);
        return {};
    }
    const bool general =
        NombreConsulta.trimmed().compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0;
    if (!general) {
        // While pRespondiendoParametros is set Filtro is used as it stands: loading the view again
        // would overwrite it with the stored definition.
        if (!pRespondiendoParametros) AsignarDatos();
    } else {
        // General is the host's query: nothing of the previous view stays.
        Filtro.Criterios.clear();
        Filtro.VaciarOrdenGrupoTotales();
        CampoGrupoVista.clear();
        CamposTotal.clear();
        FuncionesTotal.clear();
    }
    if (!Filtro.Criterios.empty()) Filtro.Criterios.back().Conector.clear();
    fl::SqlVista r;
    try {
        std::optional<fl::TiposColumnas> tipos;
        // The types are probed when they are first asked for and kept for later requests; a view
        // that never asks costs no probe.
        auto dameTipos = [&]() -> const fl::TiposColumnas& {
            if (!tipos) tipos = tiposFiltro();
            return *tipos;
        };
        QString base = SqlBase().trimmed();
        if (base.isEmpty()) base = sql().trimmed();
        r = fl::ArmarSqlVista(general, estado, Filtro, dameTipos, expresionOrden(), base);
    } catch (const fl::ErrorVista& e) {
        avisoVista(e.mensaje());
        return {};
    }
    retNombreVista.clear();
    retSql = r.sql;
    retOrderBy = r.orderBy;
    retWhere = r.where;
    TrazarSQL(r.etiqueta, retSql, retOrderBy);
    return retSql;
}

// Returns true only when the query passed the text checks and then ran in the database. The text
// checks come first, so an empty, forbidden or multiple query stops before it is tried.
// ConsultaRechazada ends true for the forbidden case alone; the other failures leave it false.
bool BxDbGridCFiltros::ValidarConsultaSQL() {
    ConsultaRechazada = false;
    QString q;
    try {
        if (Filtro.Avanzada) {
            q = Filtro.Consulta.trimmed();
        } else {
            if (Filtro.Tabla.isEmpty()) Filtro.Tabla = Tabla;
            // A view with PideFiltros set is tried without its WHERE. The text built is stored in
            // Filtro.Consulta at once, so it stays there even if a later check fails.
            q = fl::CreaSQL(Filtro, tiposFiltro(), !Filtro.PideFiltros, false);
            Filtro.Consulta = q;
        }
    } catch (const fl::ErrorVista& e) {
        MostrarMsgBoxTemporal(QStringLiteral("La consulta SQL tiene errores:\r\n") + e.mensaje(), 48,
                              QStringLiteral("Error de validacion"), 0);
        return false;
    }
    if (q.trimmed().isEmpty()) {
        MostrarMsgBoxTemporal(
            QStringLiteral("La consulta esta vacia. Configure los campos a mostrar antes de grabar."), 48,
            QStringLiteral("Validacion"), 0);
        return false;
    }
    // The typed text is screened before anything of it reaches the database.
    if (Filtro.Avanzada && fl::ConsultaProhibida(q)) {
        ConsultaRechazada = true;
        MostrarMsgBoxTemporal(QStringLiteral("No se puede ejecutar esta consulta"), 48,
                              QStringLiteral("Error de validacion"), 0);
        return false;
    }
    if (!fl::ConsultaUnica(q)) {
        MostrarMsgBoxTemporal(QStringLiteral("La consulta SQL tiene errores:\r\n") +
                                  QStringLiteral("Debe ser una sola consulta SELECT."),
                              48, QStringLiteral("Error de validacion"), 0);
        return false;
    }
    QString descripcion;
    bool ok = false;
    db::Connection& cnn = gDB().gCnn;
    // Tried inside a transaction that is always rolled back: whatever the text does is undone.
    const bool propia = cnn.State() == db::adStateOpen && cnn.transactionDepth() == 0;
    try {
        db::Recordset rs;
        cnn.errors().Clear();
        // Begun only on an open connection with no transaction yet. Inside a caller's transaction
        // none is begun here, and the rollback below is skipped too, as it would take the caller's
        // earlier work with it.
        if (propia) cnn.BeginTrans();
        ok = cnn.tryExecute(fl::ConsultaDeControl(q), &rs);
        if (!ok) descripcion = primerError();
        if (rs.State() == db::adStateOpen) rs.Close();
    } catch (const platform::VbError& e) {
        descripcion = e.description();
    }
    // The depth is asked again because the statement may have ended the transaction by itself. A
    // rollback that fails does not change the answer: ok and descripcion are already settled.
    if (propia && cnn.transactionDepth() > 0) {
        try {
            cnn.RollbackTrans();
        } catch (const platform::VbError&) {
            cnn.errors().Clear();
        }
    }
    if (ok) return true;
    MostrarMsgBoxTemporal(QStringLiteral("La consulta SQL tiene errores:\r\n") + descripcion, 48,
                          QStringLiteral("Error de validacion"), 0);
    return false;
}
