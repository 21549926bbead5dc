#pragma once
// The grid's filter dialog: a frame raised over the grid with the tabs "Vistas", "Campos a
// mostrar", "Filtros" and "Avanzado". It shows and edits the grid's working definition
// (BxDbGridCFiltros::Filtro); every control keeps its name as its object name.
#include "controls/datagrid/dialogo_filtro.h"
#include "controls/datagrid/filters/definicion_vista.h"

#include <QFrame>
#include <QRect>
#include <QStringList>
#include <vector>

class BxDbGridCFiltros;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpacerItem;

namespace widgets {
class ListItem;
class ListView;
class TabControl;
} // namespace widgets

class frmFiltro : public QFrame, public datagrid::DialogoFiltro {
    Q_OBJECT
public:
    explicit frmFiltro(BxDbGridCFiltros* grilla);
    // Registers the dialog as the frame of every grid built from now on.
    static void Registrar();

    // --- what the grid asks of its dialog
    void Preparar() override;
    void InicializaFiltro() override;
    void AbrirConfiguracion() override;
    void AsignarDatos() override;
    void MostrarDefinicion() override;
    void VolcarEnFiltro() override;

    // --- shell and modes
    void detalleonoff();
    void CargarTablas();
    void DesactivarModoParametros();
    void ActivarModoParametros(const QString& vista);
    std::vector<QWidget*> controlesTecnicos() const;
    void SSTab1_Click(int PreviousTab);
    void cmdAnteriorFiltro_Click();
    void cmdSiguienteFiltro_Click();
    void LBLAVANZADO_Click();
    void cboTablas_Click();
    // Picking a view by name loads it; unsaved changes of the view on screen are offered first.
    void cboFiltros_Click();

    // --- parameter prompt
    void SeleccionarPrimerParametro();
    void UbicarEditorValor(widgets::ListItem* fila);
    void RestaurarEditorValor();
    void GuardarValorParametro();
    void cboValue_KeyDown(int& KeyCode);
    // The value editor's place in the layout before the prompt first moved it (empty until then).
    QRect LugarDisenoValor() const;

    // --- view commands
    void EditarVista() override;
    void LstVistas_Click();
    void CmdNueva_Click();
    void cmdBorrar_Click();
    void cmdOK_Click();
    void CmdEjecutar_Click();
    // The query "&Grabar y Ejecutar" runs: the advanced text joined to the criteria, or the
    // SELECT built from the dialog, with the order.
    QString ConsultaEjecutar();

    // --- columns, order, group and totals
    void CargarCamposFiltros();
    void CargarFiltrosCampos();
    void QuitarSeleccionados();
    void CompararList();
    void GeneraConsulta(bool LLamoUsuario);
    void CmdAgregarCampo_Click();
    void cmdTodosCampos_Click();
    void cmdEliminarCampo_Click();
    void cmdEliminarTodos_Click();
    void cmdSubir_Click();
    void cmdBajar_Click();

    // --- criteria editor
    void cboField_Click();
    void cboOperator_Click();
    void CmdAgregar_Click();
    void CmdModificaFiltro_Click();
    void CmdBorraCriterio_Click();
    void wndReportControl_ItemClick(widgets::ListItem* fila);
    void cmdGetValues_Click();
    void RepCtrl_BorrarTodos();
    void RepCtrl_Cargar() { RepCtrl_BorrarTodos(); }
    void RepCtrl_VerUltimo();
    void optVisible();
    void CargarOperadores();
    void CargarValoresRelativos();
    // The criteria list as rows (Campo, Operador, Valor, Y/O) and back.
    std::vector<datagrid::filtros::Criterio> Criterios() const;
    void MostrarCriterios(const std::vector<datagrid::filtros::Criterio>& criterios);
    widgets::ListItem* AgregarFilaCriterio(const datagrid::filtros::Criterio& c);

    // Names of the lists' entries, in order.
    static QStringList Textos(const QListWidget* lista);

    BxDbGridCFiltros* grilla = nullptr;

    // --- controls, by their names
    QLabel* lblTitulo = nullptr;
    QLabel* LBLAVANZADO = nullptr;
    widgets::TabControl* SSTab1 = nullptr;
    QPushButton* cmdAnteriorFiltro = nullptr;
    QPushButton* cmdSiguienteFiltro = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* CmdEjecutar = nullptr;
    // "Vistas"
    QComboBox* cboFiltros = nullptr;
    QPushButton* CmdNueva = nullptr;
    QPushButton* cmdBorrar = nullptr;
    QCheckBox* chkfavorito = nullptr;
    QCheckBox* ChkPideFiltros = nullptr;
    QCheckBox* chkAvanzada = nullptr;
    QListWidget* LstVistas = nullptr;
    QPlainTextEdit* TxtComentario = nullptr;
    QLabel* LblInfo = nullptr;
    // "Campos a mostrar"
    QLabel* LblTabla = nullptr;
    QComboBox* cboTablas = nullptr;
    QListWidget* lstTodos = nullptr;
    QListWidget* lstSeleccionados = nullptr;
    QLabel* lblobligatorios = nullptr;
    QPushButton* CmdAgregarCampo = nullptr;
    QPushButton* cmdTodosCampos = nullptr;
    QPushButton* cmdEliminarCampo = nullptr;
    QPushButton* cmdEliminarTodos = nullptr;
    QPushButton* cmdSubir = nullptr;
    QPushButton* cmdBajar = nullptr;
    // "Filtros"
    widgets::ListView* wndReportControl = nullptr;
    QComboBox* cboField = nullptr;
    QComboBox* cboOperator = nullptr;
    QComboBox* cboValue = nullptr;
    std::vector<QRadioButton*> optyo; // 0 "&Y", 1 "&O"
    std::vector<QLabel*> lblLabels;   // 3 field, 4 value, 5 operator (0 to 2 unused)
    QPushButton* cmdGetValues = nullptr;
    QPushButton* CmdAgregar = nullptr;
    QPushButton* CmdModificaFiltro = nullptr;
    QPushButton* CmdBorraCriterio = nullptr;
    QGroupBox* fraOrden = nullptr;
    QGroupBox* fraGrupo = nullptr;
    QGroupBox* fraTotales = nullptr;
    QListWidget* lstFields = nullptr;
    std::vector<QRadioButton*> OptOrden; // 0 "&Asc.", 1 "&Desc. "
    QLabel* lblAyudaParametros = nullptr;
    // "Avanzado"
    QPlainTextEdit* TxtConsulta = nullptr;
    QPushButton* cmdGeneraConsulta = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void construir();
    void conectar();
    // A user's edit: the grid's definition follows the controls.
    void editado();
    void mostrarEtiquetaModo(const QString& texto, const QColor& fondo);
    void ubicarCerrar();
    void marcarTotales();
    void seleccionarOrdenGrupo();
    void herramientaColumnas(const QString& palabra);
    void cargarNombresVistas();
    // The view's own options and texts, cleared before another view loads.
    void limpiarOpcionesVista();
    void llenarOperadores(bool campoFecha);
    bool campoEsFecha(const QString& campo) const;
    void borrarLista(QListWidget* lista);
    QLabel* m_caption = nullptr;
    int m_cargando = 0;
    int m_claveFila = 0;
    friend struct Cargando;
    friend class PromptFiltro;
    void conectarParametros();
    void cargarCriterio(widgets::ListItem* fila);
    void conectarComandos();
    bool teclaValor(QObject* watched, QEvent* event);
    void lugarEjecutar(int izquierda, int arriba, int ancho, int alto);
    // The footer's room for "Grabar y Ejecutar" once it is placed by hand: as wide as the button.
    QSpacerItem* m_lugarPie = nullptr;
    struct LugarValor {
        QRect lugar;
        int fila = -1, columna = -1;
        bool guardado = false;
    } m_lugarValor;
    bool m_ejecutarSuelto = false;
};
