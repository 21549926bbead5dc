#pragma once
// The paged data grid: a host hands it a query and the clerk browses it page by page, sorted,
// with numbered rows and formatted amounts. The query texts come from datagrid::ConsultaGrilla;
// this widget reads the database, fills the flex grid and drives the paging bar.
#include "controls/datagrid/consulta/consulta_grilla.h"
#include "controls/datagrid/consulta/property_bag.h"
#include "controls/datagrid/consulta/totales_grilla.h"
#include "controls/datagrid/dialogo_filtro.h"
#include "controls/datagrid/filters/definicion_vista.h"
#include "controls/datagrid/filters/filtro_sql.h"

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolButton;
class QAction;
class QListWidget;
class QImage;
class QPixmap;
struct lxw_workbook;
struct lxw_worksheet;

namespace ModExportarExcel::celdas {
class TablaFormatos;
}
namespace db {
class Recordset;
struct ProviderError;
}
namespace platform {
class VbError;
}
namespace widgets {
class FlexGrid;
}

namespace datagrid {
class ModeloPaginas;
class MarcasFilas;
namespace filtros {
class PromptParametros;
}
} // namespace datagrid

class BxDbGridCFiltros : public QWidget {
    Q_OBJECT
public:
    explicit BxDbGridCFiltros(QWidget* parent = nullptr);
    ~BxDbGridCFiltros() override;

    // --- design-time store
    void InitProperties();
    void ReadProperties(const datagrid::PropertyBag& PropBag);
    void WriteProperties(datagrid::PropertyBag& PropBag);

    // --- persisted properties
    QString sql() const { return m_q.sql; }
    void setSql(const QString& valor);
    QString PrimaryKey() const { return m_q.PrimaryKey; }
    void setPrimaryKey(const QString& valor);
    // Columns that make a row unique (comma list); empty: PrimaryKey.
    QString ClavesFila() const { return m_q.ClavesFila; }
    void setClavesFila(const QString& valor);
    int Find() const { return m_q.Find; }
    void setFind(int valor);
    int Order() const { return m_q.Order; }
    void setOrder(int valor);
    long AlignCommandBar() const { return m_alignCommandBar; }
    void setAlignCommandBar(long valor);
    long AlignFilterBar() const { return m_alignFilterBar; }
    void setAlignFilterBar(long valor);
    long PageSize() const { return m_q.PageSize; }
    void setPageSize(long valor);
    bool AnchoColFijo() const { return m_anchoColFijo; }
    void setAnchoColFijo(bool valor);
    QString CamposSel() const { return m_q.CamposSel; }
    void setCamposSel(const QString& valor);
    QString Campos() const { return m_q.Campos; }
    void setCampos(const QString& valor);
    QString OrdinalSel() const { return m_ordinalSel; }
    void setOrdinalSel(const QString& valor);
    bool Columnas() const { return m_columnas; }
    void setColumnas(bool valor);
    bool OcultarOrdenar() const { return m_ocultarOrdenar; }
    void setOcultarOrdenar(bool valor);
    QString OrderBy() const { return m_q.OrderBy; }
    void setOrderBy(const QString& valor);
    int OrdenSent() const { return m_q.OrdenSent; }
    void setOrdenSent(int valor);
    int FormatDate() const { return m_q.FormatDate; }
    void setFormatDate(int valor);
    // Visibility of the image buttons and the action list.
    bool NuevoVisible();
    void setNuevoVisible(bool valor);
    bool EditarVisible();
    void setEditarVisible(bool valor);
    bool BorrarVisible();
    void setBorrarVisible(bool valor);
    bool MapsVisible();
    void setMapsVisible(bool valor);
    bool CerrarVisible();
    void setCerrarVisible(bool valor);
    bool AccionVisible();
    void setAccionVisible(bool valor);
    bool ConfigurarVistaVisible();
    void setConfigurarVistaVisible(bool valor);

    // --- properties that are not stored
    QString ConString() const { return pConnString; }
    void setConString(const QString& valor);
    int PaginaActual() const { return m_q.PaginaActual; }
    int UltimaPagina() const { return m_q.UltimaPagina; }
    QString VistaSeleccionada() const;

    // --- public variables
    bool gFormatoMiles = true;
    int gDecimales = 2;
    QString gCampoAgrupar;
    QString gCampoSubTotal;
    long gColorSubTotal = 0;
    QString gFuncionAgrupar;
    bool MostrarCartel = true;
    widgets::FlexGrid* MsFlexGrid = nullptr;
    QLineEdit* TxtEdit = nullptr;
    QString pConnString;
    bool pColorIntercalado = false;
    bool pPintaFilaSel = false;
    bool Cliente = false;
    bool Proveedor = false;
    QString pCamposTotalizar;
    QString gCamposSum;
    QString gOperacion;
    QString gColumnaTotalF;
    QString gLeyendaTot;
    bool gTotalFinal = false;
    long gColorTot = 0;
    bool gPintarFila = false;
    QString pVistaGlobal;
    bool pCheckList = false;
    int prevRow = -1;
    QString Tabla;
    QString ClavePrimaria;
    QString CamposUsuario;
    QString Proceso;
    QString AccionesPersonalizadas;
    QString retSql, retOrderBy, retWhere, retGroupBy;
    QString retNombreVista;
    QString CamposObligatorios;
    // Forces the page query's dialect (otherwise taken from the connection).
    std::optional<datagrid::Dialecto> DialectoForzado;

    // --- operations toward the host
    void ProcesaFiltros();
    // Queries set up so far; a command that ran none calls ConservarSiNoCorre, so the grid keeps
    // its query (for "Actualizar") and its combo names the view it shows.
    long Corridas() const { return m_corridas; }
    void ConservarSiNoCorre(long corridasAntes, const QString& sqlAntes);
    // The totals a view sets before its query runs: put back when the query did not run, so the
    // rows shown keep the totals they were loaded with.
    struct TotalesVigentes {
        QString pCamposTotalizar, gCamposSum, gCampoAgrupar, gCampoSubTotal, gFuncionAgrupar, CampoGrupoVista;
        bool gTotalFinal = false;
        QStringList CamposTotal;
        std::vector<int> FuncionesTotal;
        std::vector<std::pair<QString, int>> funcionesVista;
    };
    TotalesVigentes totalesVigentes() const;
    void reponerTotales(const TotalesVigentes& t);
    // Lays the filter and command bars out from their captions' and pictures' measured sizes.
    void AcomodarBotones();
    QString EquiCampo(const QString& texto, bool& Equivalencia) const;
    void PintarFila(int fila, long color = -1);
    void DesmarcarFila(int fila);
    int CantidadMarcas() const;
    // Paints the rows of the page whose texts match a mark (end of each page load).
    void PintarMarcas();

    // --- query set-up, count and load
    void InicializarConsulta();
    void Equias();
    void ArmarWherePagina();
    void ArmarSqlPaginado(QString& resultado);
    void CargarPaginas();
    void CargarCamposConsulta();
    void CargarGrid();
    QString ArmarCamposSelect(QString& lista) const;
    void MostrarMensajeEstado(const QString& mensaje, const QString& etiqueta, const QString& valor);
    void LimpiarMensajeEstado();
    void MostrarPaginaActual();
    void ArmarOrderByGrilla();
    void AjustarAnchoColumnas();
    void ActualizarControlesPagina();
    void PintarGrilla();
    void FormatearColumnasNumericas();

    // --- saved views: rows of the configuration table, view text and the view's SQL
    // The filter dialog's working state (the dialog itself only shows it).
    datagrid::filtros::DefinicionVista Filtro;
    QString NombreFiltro;     // the dialog's view name (cboFiltros)
    QStringList ListaFiltros; // the dialog's view list, "General" first
    bool pModoParametros = false;
    bool pRespondiendoParametros = false;
    bool pEjecutandoDesdeFiltro = false;
    bool ModoEjecucion = false;
    bool ErrorAlGrabar = false;
    bool ConsultaRechazada = false;
    QString TextoEditable; // the SQL editor's query of an EDITABLE view
    // The query panel: an administrator runs its text as typed; anyone else reads the view's
    // stored query and runs that.
    void MostrarEditorSql(const QString& texto);
    void cmdEjecutarSql_Click();
    void ColorearSQL(QPlainTextEdit* caja);
    // The look every SQL box shares: coloured keywords and comments, a fixed font.
    static void PrepararEditorSql(QPlainTextEdit* caja);
    // A view's totals on the page: subtotals per group and the grand row, each column by its
    // function (the ticked totals of the working definition; a host's totals are sums).
    void AplicarTotalesVista(const QStringList& totales);
    int FuncionTotalColumna(const QString& columna) const;
    // The filter dialog's run: the query with its order, the totalled columns and the group.
    void EjecutarConsultaFiltro(const QString& consulta, const QString& orden, const QStringList& totales,
                                const QString& grupo);
    // The view combo shows `texto` (listed entries matched without regard to case).
    void MostrarVistaEnCombo(const QString& texto) { muestraVistaEnCombo(texto); }
    // Opens the view of the combo in the filter dialog (for hosts).
    void EditarVista();
    QString SqlBase() const { return m_sqlHost; }
    QString TablaConfiguracion() const { return m_tablaConfiguracion; }
    void GrabaCfgEsp(const QString& Campo, const QVariant& valor, const QString& ValorAux,
                     bool EsPolitica = false, const QString& Grupo = {}, bool UsaTrim = true,
                     bool Delete = false);
    QString CfgEspecial(const QString& Campo, QString& ValorAux);
    // The stored text of a saved view of this process (one blank when it has no row).
    QString TextoVista(const QString& nombre) { return CfgAuxEsp(QStringLiteral("CC_") + nombre, Proceso); }
    void CargarVista(const QString& Vista);
    void CargarFiltros();
    QString CrearValorAux();
    void AsignarDatos();
    QString ObtieneWhere(bool IncluyeWhere = true);
    QString ObtieneOrderBy(bool UsarCampoBase = false);
    QString CreaSQL(bool IncluyeWhere = true, bool IncluyeOrderBy = true);
    QString VTP_Sql(const QString& NombreConsulta, const QString& Proceso);
    bool VistaPideFiltros(const QString& nombre, const QString& proceso);
    bool ValidarConsultaSQL();
    // Saving and deleting views (administrators only), server views and the General view.
    bool HayCambiosSinGrabar = false;
    void ActualizarDatos();
    void VTP_CrearVista();
    QString VTP_Nombre(QString& NombreConsulta, QString& ElProceso);
    // Deletes the view named in the dialog after asking; true when it was deleted.
    bool BorrarVista();
    void CrearVistaGeneral();
    void CargarVistaGeneral();
    void VerificarProceso();
    // The view combo: a pick only raises VistaChange; typing completes the name.
    void cboVista_Click();
    void cboVista_Change(const QString& texto);
    // Applying a view: General (the host's query, or the client or supplier list) or a saved
    // view; a view that asks for its filters opens its prompt first.
    void CargarDatos();
    void CmdProcesaFiltro_Click();
    using FabricaPrompt =
        std::function<std::shared_ptr<datagrid::filtros::PromptParametros>(BxDbGridCFiltros&)>;
    void setPromptParametros(std::shared_ptr<datagrid::filtros::PromptParametros> prompt);
    // Makes the prompt of a control that has none of its own (installed by the program).
    static void setFabricaPromptParametros(FabricaPrompt fabrica);

    // --- neighbours' members, in their least form until they are built
    void ConfigurarFlexGridModern();
    QString ExpresionOrden(const QString& texto, bool alias);
    QString AdaptarOrdenPaginacion(const QString& orden) const { return OrdenParaPaginacion(orden); }
    QString OrdenParaPaginacion(const QString& orden) const;
    // The SQL trace ("bxdbgrid_sql_trace.log" in the data folder): off unless pagos.ini says
    // [Grilla] TrazaSQL=SI; past kLimiteTraza bytes the file moves to ".1" and starts again.
    void TrazarSQL(const QString& etiqueta, const QString& texto, const QString& orden);
    static bool TrazaActiva();
    static constexpr qint64 kLimiteTraza = 1024 * 1024;
    void AgregarSubtotales();
    void CalcularTotales();
    QString FilasSubtotal;
    int IndiceColumna(const QString& nombre) const { return ColumnaPorTitulo(nombre); }
    // The view's totals: group column, totalled columns and their function codes.
    QStringList CamposTotal;
    std::vector<int> FuncionesTotal;
    int CantidadTotales() const { return int(CamposTotal.size()); }
    void CargarCamposTotalizar(const QStringList& seleccionados);
    // Look, skins and pictures.
    void CargarSkinGrilla(QWidget* formulario);
    void Escalar_Imagen(const QPixmap& imagen, QLabel* caja);
    // Starts a command line and returns when the program ends; a start failure raises.
    void EjecutarYEsperar(const QString& lineaComandos);
    // The same for a program with its arguments and extra environment ("NAME=value").
    void EjecutarYEsperar(const QString& programa, const QStringList& argumentos, const QStringList& entorno);

    // --- handlers (public so hosts and tests drive them as the clerk would)
    void cmdPrimero_Click();
    void cmdAnterior_Click();
    void cmdSiguiente_Click();
    void cmdUltimo_Click();
    void cboPagSelect_Click();
    void CboRegistros_Click();
    void CboRegistros_KeyDown(int KeyCode);
    void ImgOrdenAsc_Click();
    void ImgOrdenDesc_Click();
    void ImgOrdenN_Click();
    void CmdCancel_Click() { m_cancelarCarga = true; }
    // Keyboard preview: F3 and F9 swallowed, Esc hides the filter dialog.
    void PreviewKeyDown(int& KeyCode);

    // --- events, check column and marks
    void InvertirCheckFila(int fila);
    void InvertirCheckTodos();
    long ColorFilaMarcada(int fila) const;
    void ResaltarFila(int fila);
    void RestaurarColorFila(int fila);
    void MSFlexGrid1_Click();
    void MSFlexGrid1_DblClick();
    void MSFlexGrid1_KeyDown(int& KeyCode, int Shift);
    void MSFlexGrid1_EnterCell();
    void MSFlexGrid1_LeaveCell();

    // --- image buttons, custom actions and map
    void Image1_Click(int indice);
    void ImagenMouse(int indice);
    void BuscarImagen();
    void CargarCombo();
    int queCol(const QString& nombre) const;
    void CrearAux();
    static int RandomRange(int minimo, int maximo);
    void Toolbar1_ButtonClick(const QString& clave);
    QString NombreLoteMapa() const { return m_loteMapa; }
    QString LetraEstilo() const { return m_letraEstilo; }
    int EstiloImagenes() const { return m_estiloImagenes; }
    QColor ColorForma(int indice) const;

    // The shared Excel export of a query (ModExportarExcel::ExportarExcelPorRS), installed by the
    // program: query, show, title, subtitle, file, progress picture, a 16-bit value, columns to total.
    using ExportadorExcel = std::function<void(QString& sql, bool mostrar, const QString& titulo,
                                               const QString& subtitulo, const QString& archivo,
                                               QImage* progreso, int16_t valor, const QString& camposSuma)>;
    static void setExportadorExcel(ExportadorExcel exportador);

    // --- totals rows
    int ColumnaPorTitulo(const QString& nombre) const;
    void AgregarTotalGeneral();
    QString CampoGrupoVista;
    void lstTotalizar_Click();
    void CboFuncion_Click();
    void LstGrupo_Click();
    static QString NombreFuncionTotal(int indice);
    static int IndiceFuncionTotal(const QString& nombre);
    static QString ClaveGrupoPeriodo(const QString& texto, const QString& funcion);

    // --- quick search
    void BuscarTexto();
    void txtBuscar_GotFocus();
    void txtBuscar_Change();
    void txtBuscar_KeyDown(int KeyCode);
    void txtBuscar_LostFocus();

    // --- own Excel export
    void ExportarExcelPorRS(QString& sql, bool mostrar, const QString& titulo, const QString& subtitulo,
                            const QString& archivo, QLabel* progreso, int16_t valor,
                            const QString& camposSuma);
    // Called before each value of the export (tests cancel through it).
    std::function<void()> ProgresoExportacion;
    QString UltimoLibroExcel() const { return m_ultimoLibro; }
    QString TextoProgreso() const { return m_textoProgreso; }
    // The workbook under way (none between exports; it stands for the spreadsheet program's
    // object) and the sheet row of its header, counted from 1.
    lxw_workbook* AppExcel = nullptr;
    double FilaExcel = 0;

    // --- what tests and hosts read
    const datagrid::ConsultaGrilla& consulta() const { return m_q; }
    datagrid::ConsultaGrilla& consulta() { return m_q; }
    long TotalRegistros() const { return m_q.TotalRegistros; }
    QString FiltroBusqueda() const { return m_q.FiltroBusqueda; }
    void setFiltroBusqueda(const QString& f) { m_q.FiltroBusqueda = f; }
    QString SqlConteo() const { return m_q.SqlConteo; }
    bool CancelarCarga() const { return m_cancelarCarga; }
    QString PanelTexto(int panel) const;
    QString UltimaConsultaPagina() const { return m_ultimaConsulta; }
    // Opens the page `texto` that ArmarConsultaPagina just composed, as the grid reads it: on
    // SQLite its LIMIT and OFFSET bound, or a deep page by its row ids (ConsultaGrilla::PaginaPorIds).
    void AbrirPagina(const QString& texto, db::Recordset& rs);
    datagrid::DisposicionGrilla disposicion() const { return m_disp; }
    QString textoMenuBuscar(int entrada) const;
    QString textoMenuOrden(int entrada) const;

    // Opens the shared connection when the database name is empty (wired by the program).
    static void setVerificaConexion(std::function<void()> verifica);

    // --- the filter dialog (built by the factory the program registers)
    static void setFabricaDialogoFiltro(datagrid::FabricaDialogoFiltro fabrica);
    datagrid::DialogoFiltro* dialogoFiltro() const;
    // Esc and the frame's close image: hidden without running, and no prompt stays under way.
    void CerrarFiltro();
    // The configure-view image button: enabled and explained by the administrator flag.
    void HabilitarConfigurarVista();
    // Opens the dialog for configuration; anyone but an administrator is told and stays on General.

    // Constituent controls, by their names.
    QFrame* FrmFiltros1 = nullptr;
    widgets::FlexGrid* MSFlexGrid1 = nullptr;
    QFrame* FrmComandos = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QFrame* frmFiltro = nullptr;
    QFrame* frmEditar = nullptr;
    QLineEdit* txtEdit1 = nullptr;
    std::vector<QLabel*> Image1;
    std::vector<QFrame*> Shape2;
    QLabel* ImagenBuscar = nullptr;
    QComboBox* cboVista = nullptr;
    QPushButton* CmdProcesaFiltro = nullptr;
    QLineEdit* txtBuscar = nullptr;
    QComboBox* CboFiltroCampo = nullptr;
    QPushButton* cmdMarcarDesmarcar = nullptr;
    QLabel* LblAccion = nullptr;
    QComboBox* cmbAccion = nullptr;
    QToolButton* Toolbar1 = nullptr;
    QComboBox* CboRegistros = nullptr;
    QPushButton* cmdPrimero = nullptr;
    QPushButton* cmdAnterior = nullptr;
    QPushButton* cmdSiguiente = nullptr;
    QPushButton* cmdUltimo = nullptr;
    QLabel* lblPaginas = nullptr;
    QComboBox* cboPagSelect = nullptr;
    QToolButton* Toolbar2 = nullptr;
    QToolButton* ImgOrdenAsc = nullptr;
    QToolButton* ImgOrdenDesc = nullptr;
    QToolButton* ImgOrdenN = nullptr;
    QLabel* LblTotalReg = nullptr;
    QPushButton* CmdCancel = nullptr;
    QLabel* PicMsg = nullptr;
    QProgressBar* Pbar = nullptr;
    QListWidget* lstTotalizar = nullptr;
    QComboBox* CboFuncion = nullptr;
    QListWidget* LstGrupo = nullptr;
    QPushButton* cmdEjecutarSql = nullptr;
    QPlainTextEdit* txtSql = nullptr;

signals:
    void propertyChanged(const QString& nombre);
    // The host's events, in their order.
    void CargarPagina(int& PageNumber);
    void AjustarColumnas();
    void MsFlexGridClick();
    void MsFlexGridDblClick();
    void MsFlexGridGotFocus();
    void MsFlexGridLostFocus();
    void MsFlexGridEnterCell();
    void MSFlexGridKeyDown(int& KeyCode, int& Shift);
    void MSFlexGridKeyPress(int& KeyAscii);
    void MSFlexGridLeaveCell();
    void MSFlexGridMouseDown(int& Button, int& Shift, double& X, double& Y);
    void MSFlexGridRowColChange();
    void MSFlexGridKeyUp(int& KeyCode, int& Shift);
    void txtEditChange();
    void txtEditClick();
    void txtEditDblClick();
    void txtEditGotFocus();
    void txtEditLostFocus();
    void txtEditKeyDown(int& KeyCode, int& Shift);
    void txtEditKeyPress(int& KeyAscii);
    void txtEditMouseDown(int& Button, int& Shift, double& X, double& Y);
    void Toolbar3Click(const QString& Button);
    void ImagenClick(const QString& Tag);
    void cmbAccionClick(QString& Texto);
    void VistaChange(const QString& NombreVista);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    datagrid::Dialecto dialecto() const;
    void construir();
    void aplicarDisposicion();
    void marcarMenu(QMenu* menu, int valor);
    void cambiarPropiedad(const QString& nombre) { emit propertyChanged(nombre); }
    void cargarGridUnaVez();
    // SQLite: reads the columns of the page's source once per source (ConsultaGrilla::ColumnasOrigen).
    void leerColumnasOrigen();
    // The page's rows into the grid; `alReves`: they were read last first.
    void volcarRecordset(db::Recordset& rs, bool alReves = false);
    void mostrarVacio(db::Recordset& rs);
    void mostrarImagen(int indice, bool visible);
    bool leerVisible(bool valor, int indice);
    void fijarVisible(bool& miembro, bool valor, const QString& nombre, int indice);
    int anchoX(int caracteres) const;
    // Runs a step under the central treatment: false when the routine must be left.
    bool paso(const QString& rutina, const std::function<void()>& accion);

    datagrid::ConsultaGrilla m_q;
    void procesaFiltros();
    long m_corridas = 0;
    QString m_vistaCorrida;
    QString m_tablaConfiguracion;
    QString CfgAuxEsp(const QString& clave, const QString& proceso);
    datagrid::filtros::TiposColumnas tiposFiltro();
    datagrid::filtros::ExpresionOrdenFn expresionOrden();
    void avisoVista(const QString& mensaje);
    QString cuerpoVistaServidor();
    void conectarComboVista();
    bool m_completandoVista = false;
    void MostrarParametros(const QString& nombre);
    datagrid::filtros::PromptParametros* promptParametros();
    std::shared_ptr<datagrid::filtros::PromptParametros> m_prompt;
    // The host's totals settings from before a saved view first replaced them; General gets them back.
    struct TotalesHost {
        QString campos, agrupar, subtotal, funcion;
    };
    std::optional<TotalesHost> m_totalesHost;
    std::vector<std::pair<QString, int>> m_funcionesVista; // column, function code
    void guardaTotalesHost();
    void restauraTotalesHost();
    static void verificaConexionSiFalta();
    void muestraVistaEnCombo(const QString& texto);
    QString m_sqlHost;
    long m_alignCommandBar = 2;
    long m_alignFilterBar = 1;
    bool m_anchoColFijo = true;
    QString m_ordinalSel;
    bool m_columnas = false;
    bool m_ocultarOrdenar = false;
    bool m_nuevoVisible = true, m_editarVisible = true, m_borrarVisible = true, m_mapsVisible = true,
         m_cerrarVisible = true, m_accionVisible = true, m_configurarVistaVisible = true;
    bool m_cancelarCarga = false;
    bool m_suspenderCarga = false;
    bool m_enMostrar = false;
    bool m_cargando = false;
    bool m_cargaPendiente = false;
    bool m_reconstruirOrden = true;
    // The last load could not read its page: the grid kept what it showed (page m_paginaMostrada).
    bool m_cargaFallida = false;
    // Totals of the page load under way that passed an amount's limit: told once at its end.
    std::vector<datagrid::TotalDesbordado> m_totalesDesbordados;
    QString m_desbordeDicho; // the page and message last told
    // The search condition and page before the search under way: a search that finds nothing
    // puts them back.
    std::optional<std::pair<QString, int>> m_antesDeBuscar;
    int m_paginaMostrada = 0;
    void avisoCargaFallida(const db::ProviderError& error);
    // Widens each column of figures to its widest text as drawn (totals included): the width by
    // characters cut a long amount. Never narrows.
    void ensanchaCifras();
    QString m_ultimaConsulta;
    datagrid::DisposicionGrilla m_disp;
    datagrid::ModeloPaginas* m_paginas = nullptr;
    QMenu* m_menuBuscar = nullptr;
    QMenu* m_menuOrden = nullptr;
    std::vector<QLabel*> m_paneles;
    std::unique_ptr<datagrid::MarcasFilas> m_marcas;
    QStringList textosFila(int fila, int desde) const;
    int m_contArriba = 0;
    int m_filasRegistro = 0;
    int m_contAbajo = 0;
    int m_estiloImagenes = 4;
    QString m_letraEstilo = QStringLiteral("I");
    int m_ultimaImagen = 0;
    QString m_loteMapa;
    // A new workbook of `hojas` sheets (0 means 2) in the temporary folder; false when none could
    // be made.
    bool CrearLibroExcel(int16_t& hojas);
    // The header row: `columnas` is the number of exported fields + 1; the names of entries 1..N,
    // in the workbook's header format. Leaves the header's row in FilaExcel.
    void FormatearTituloExcel(int columnas, const QStringList& nombres,
                              const ModExportarExcel::celdas::TablaFormatos& formatos);
    lxw_worksheet* m_hojaExcel = nullptr;
    QString m_libroEnCurso;
    QString m_ultimoLibro;
    QString m_textoProgreso;
    void construirEventos();
    void construirEditorSql();
    void pintarCeldaActual(int fila, int col, bool actual);
    void dibujaBarraProgreso(QLabel* picture, double porcentaje, const QString& texto);
};
