#pragma once
// The payment-order form, the program's main window: one payment to one supplier. It opens in
// the mode of the additional parameter, resets itself for a new payment, dispatches the
// toolbar's commands, lays itself out, answers its form-level keys and lets a central
// administrator switch business unit and cash box.
#include "payment/form/formulario_comun.h"
#include "payment/form/ui/controles_widgets.h"

#include "db/engine/recordset.h"

#include <QClipboard>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class AnchoColumnas;
class BusquedaCodigo;
class EventosCampos;
class QCheckBox;
class QComboBox;
class QDropEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;
class ServiciosPago;
class UtilBrix;
namespace widgets {
class FlexGrid;
class GridCellEditor;
class ListView;
class TabControl;
} // namespace widgets

class FrmMvPagos : public QMainWindow, public FormularioPagoComun {
    Q_OBJECT
public:
    // `servicios` null: the program-wide ones (gServiciosPago()).
    explicit FrmMvPagos(ServiciosPago* servicios = nullptr, QWidget* parent = nullptr);
    ~FrmMvPagos() override;

    // The load after the connection and login: theme, toolbar, business unit, mode, table,
    // reset and workstation switches.
    void Form_Load();
    // Commits nothing: open transactions are rolled back; then the program ends.
    void Form_Unload();
    // A signal asked the program to end: as CERRAR, once the command under way (a save) has
    // finished or rolled back; an open dialog is answered as Esc answers it.
    void CierraPorSenal();

    using QMainWindow::setVisible;

    // FormularioPago.
    EstadoPago& estado() override { return m_estado; }
    int txtfieldsCount() const override { return int(m_campos.size()); }
    CajaTexto& txtfields(int indice) override { return *m_campos.at(size_t(indice)); }
    CajaTexto& TxtEdit() override { return *m_txtEditCaja; }
    CajaTexto& txtEdit2() override { return *m_txtEdit2Caja; }
    CajaTexto& Total(TotalPago cual) override { return *m_totalesCaja.at(size_t(cual)); }
    GrillaPago& MSFlexGrid1() override { return *m_grid1Caja; }
    GrillaPago& MSFlexGrid2() override { return *m_grid2Caja; }
    ListaPago& LvwPendientes() override { return *m_pendientesCaja; }
    ListaPago& LvwCreditos() override { return *m_creditosCaja; }
    ListaDesplegable& Desplegable(const QString& nombre) override;
    QString Etiqueta(const QString& nombre, int indice = -1) const override;
    void setEtiqueta(const QString& nombre, const QString& texto, int indice = -1) override;
    bool Marcado(const QString& nombre) const override;
    void setMarcado(const QString& nombre, bool on) override;
    bool Visible(const QString& nombreControl) const override;
    void setVisible(const QString& nombreControl, bool on) override;
    bool Habilitado(const QString& nombreControl) const override;
    void setHabilitado(const QString& nombreControl, bool on) override;
    QString TagReimprimir() const override;
    void setTagReimprimir(const QString& tag) override;
    int Tab() const override;
    void setTab(int tab) override;
    void setBotonHabilitado(const QString& clave, bool on) override;
    bool BotonHabilitado(const QString& clave) const override;
    bool ImpresoraChecked() const override;
    bool CompartirChecked() const override;
    int TextWidth(const QString& texto) const override;
    void InicializaGrids() override;
    // Grid columns as wide as their headings and texts (never narrower than laid out).
    void AnchoColumnasAlTexto();
    // Figures whole: amount boxes and labels shrink their font to fit, grid columns widen.
    void cifrasEnteras();
    void DetalleOn(bool on) override;
    void Inicializa() override;
    void ObtieneTotales(platform::Currency& importeEnMediosDePago) override;
    ServiciosPago& serviciosPago() override { return servicios(); }
    // The save's progress banner, through the display service.
    void CartelInicio(const QString& titulo) override;
    void CartelMostrar(const QString& linea1, const QString& linea2) override;
    void CartelCerrar() override;
    // The message panel of the status bar.
    void ActualizaBarraEstado(const QString& texto) override;
    // The wait for another station's lock: its notice, the window alive, keys held back.
    bool EsperandoOtraTerminal() override;
    void FinEsperaOtraTerminal() override;
    // The credits list loaded, its columns then as wide as their texts (the designed widths at least).
    void CargaLvwCreditos() override;
    void CargaLvwPendientes() override;
    // Back and text colour of a totals box, in its palette.
    void setColoresTotal(TotalPago cual, const QColor& fondo, const QColor& letra) override;
    QColor FondoTotal(TotalPago cual) const override;
    QColor LetraTotal(TotalPago cual) const override;

    // The shell.
    void AbrirRecordset(const QString& tabla);
    void AsignarDatos();
    void CargarBotones();
    void GuardarOpcionesImpresion();
    void AbrirComprobanteDesdePlanilla(const QString& tipo, const QString& cuenta, const QString& id) override;
    void SSTab1_Click(int tabAnterior);
    void chkProforma_Click();

    // Commands.
    void UtilBrix1_click(const QString& clave);
    void CmdCtaCte_Click();
    void CmdReimprimir_Click();

    // Business unit and cash box.
    void MostrarCambioUNegocio(bool alInicio);
    void CargarUnidadesNegocio(bool todas);
    void CargarCajas(bool todas);
    void cmdChange_Click();
    void cboUnegocio_Click();
    void cmdSiguiente_Click();

    // Layout and keys. KeyCode is set to 0 when the form consumes the key.
    void Form_Resize();
    void Form_KeyDown(int& KeyCode, int Shift);
    // True while the window still fits its frame into the screen after being shown (its ticks
    // run later on a loaded machine).
    bool ajustandoMarco() const;

    // Controls by their names, for the code around the form and the tests.
    UtilBrix* UtilBrix1() const { return m_barra; }
    widgets::TabControl* SSTab1() const { return m_tab; }
    widgets::FlexGrid* grid1() const { return m_grid1; }
    widgets::FlexGrid* grid2() const { return m_grid2; }
    widgets::ListView* lvwPendientes() const { return m_lvwPendientes; }
    widgets::ListView* lvwCreditos() const { return m_lvwCreditos; }
    QLineEdit* campo(int indice) const { return m_txtfields.at(size_t(indice)); }
    QCheckBox* chkProforma() const { return m_chkProforma; }
    QCheckBox* ChkManual() const { return m_chkManual; }
    QComboBox* CmbOrden() const { return m_cmbOrden; }
    QComboBox* cboUnegocio() const { return m_cboUnegocio; }
    QComboBox* cboCaja() const { return m_cboCaja; }
    QFrame* FrmChange() const { return m_frmChange; }
    QFrame* FrmEnc() const { return m_frmEnc; }
    QLabel* lblDetalleRetencion(int i) const { return m_lblDetalle.at(size_t(i)); }
    QLabel* lblTotRet(int i) const { return m_lblTotRet.at(size_t(i)); }
    QLabel* lblMensaje() const { return m_lblMensaje; }
    QStatusBar* sbStatusBar() const;
    BusquedaCodigo* BusquedaCodigo1() const { return m_busqueda1; }
    BusquedaCodigo* BusquedaCodigo2() const { return m_busqueda2; }
    EventosCampos* eventosCampos() const { return m_eventosCampos; }
    QWidget* FrmMediosDePago() const { return m_frmMedios; }
    QWidget* FrmTotales() const { return m_frmTotales; }
    QWidget* FrmSaldos() const { return m_frmSaldos; }
    // The table recordset of the form (kept open for the field sizes and the validation).
    db::Recordset& mRsTabla() { return m_rsTabla; }

    // The program's command line ("@CLIENTE" presets a supplier); by default the arguments.
    void setLineaComando(const QString& linea) { m_lineaComando = linea; }
    QString lineaComando() const;

    // The workstation's INI file and its section.
    static QString ArchivoIni() { return QStringLiteral("Vk712ds.INI"); }
    static QString SeccionIni() { return QStringLiteral("Configuraciones Personales"); }
    // The window's size and place on this workstation, kept in the same file and section.
    static QString ClaveVentana();
    void RestauraVentana();
    void GuardaVentana();
    // The frame (title bar included) brought inside the screen's available area, narrowed and
    // lowered when larger; true when it was inside already.
    bool AjustaAPantalla();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construye();
    void construyeCabecera(QWidget* padre);
    void construyeCambio(QWidget* padre);
    void construyeDocumentos(QWidget* pagina);
    void construyeMedios(QWidget* pagina);
    // The lists' events to the form's handlers (frm_mvpagos_listas.cpp).
    void conectaListas();
    void instalaCampos();
    // The box of the form a widget is (a grid is its editor's box); null for any other control.
    CajaTexto* cajaDe(const QWidget* w);
    // The focus arrived at `ahora`: a box of this window becomes the current box.
    void sigueFoco(QWidget* ahora);
    QMetaObject::Connection m_sigueFoco;
    bool validaCampo(QLineEdit* box);
    void grabar();
    // Branch, number and letter of the header as shown.
    QString numeroEnPantalla();
    QLabel* etiqueta(const QString& nombre, int indice) const;
    QWidget* control(const QString& nombre) const;
    QWidget* buscaControl(const QString& clave) const;
    ServiciosPago& servicios();

    ServiciosPago* m_servicios;
    EstadoPago m_estado;
    db::Recordset m_rsTabla;
    // Unloads the window once (what no save confirmed rolled back); false when it was already.
    bool Descarga();
    bool m_cerrando = false;
    int m_enComando = 0;            // toolbar commands under way (nested ones included)
    bool m_cierrePendiente = false; // a signal came during a command: the end follows it
    class EsperaOtraTerminal;
    std::unique_ptr<EsperaOtraTerminal> m_espera;
    bool m_volviendoDeTab = false;
    bool m_ajustaMarco = false;
    QTimer* m_ajusteMarco = nullptr;
    QTimer* m_ajusteColumnas = nullptr;
    // The texts' widths of grids 1 and 2, kept as their cells change.
    std::array<AnchoColumnas*, 2> m_anchoTextos{};
    int m_intentosMarco = 0;
    bool m_llenaAlto = false;
    void ajusteMarcoPendiente();
    std::optional<QString> m_lineaComando;
    const QEvent* m_ultimaTecla = nullptr;
    int m_ultimaClave = 0;
    QPointer<QWidget> m_ultimoReceptor;
    mutable QHash<QString, QPointer<QWidget>> m_controles;
    bool m_cambiandoProforma = false;

    UtilBrix* m_barra = nullptr;
    QTimer* m_barraEstado = nullptr;
    // The status line's message ("Grabado: PG 0001-00000125 A"), kept when the bar is laid out again.
    QString m_mensajeEstado;
    QFrame* m_frmEnc = nullptr;
    QFrame* m_frmChange = nullptr;
    QWidget* m_cuerpo = nullptr;
    widgets::TabControl* m_tab = nullptr;
    QLabel* m_lblMensaje = nullptr;
    std::vector<QLineEdit*> m_txtfields;
    std::vector<std::unique_ptr<CajaWidget>> m_campos;
    QLineEdit* m_txtEdit = nullptr;
    QLineEdit* m_txtEdit2 = nullptr;
    std::unique_ptr<CajaWidget> m_txtEditCaja, m_txtEdit2Caja;
    std::array<QLineEdit*, 9> m_totales{};
    std::vector<std::unique_ptr<CajaWidget>> m_totalesCaja;
    widgets::FlexGrid* m_grid1 = nullptr;
    widgets::FlexGrid* m_grid2 = nullptr;
    std::unique_ptr<GrillaWidget> m_grid1Caja, m_grid2Caja;
    widgets::ListView* m_lvwPendientes = nullptr;
    widgets::ListView* m_lvwCreditos = nullptr;
    std::unique_ptr<ListaWidget> m_pendientesCaja, m_creditosCaja;
    QComboBox* m_cmbOrden = nullptr;
    QComboBox* m_cboUnegocio = nullptr;
    QComboBox* m_cboCaja = nullptr;
    std::unique_ptr<DesplegableWidget> m_cmbOrdenCaja, m_cboUnegocioCaja, m_cboCajaCaja;
    QPushButton* m_cmdSiguiente = nullptr;
    QPushButton* m_cmdCtaCte = nullptr;
    QPushButton* m_cmdReimprimir = nullptr;
    QPushButton* m_cmdChange = nullptr;
    QCheckBox* m_chkProforma = nullptr;
    QCheckBox* m_chkMarcar = nullptr;
    QCheckBox* m_chkManual = nullptr;
    std::array<QLabel*, 10> m_lblTitulo{};
    std::array<QLabel*, 8> m_lblDetalle{};
    std::array<QLabel*, 8> m_lblTotRet{};
    QWidget* m_frmSaldos = nullptr;
    QWidget* m_frmMedios = nullptr;
    QWidget* m_frmTotales = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label4 = nullptr;
    BusquedaCodigo* m_busqueda1 = nullptr;
    BusquedaCodigo* m_busqueda2 = nullptr;
    EventosCampos* m_eventosCampos = nullptr;

    // ---- In-cell editing of the two grids (frm_mvpagos_edicion.cpp) ----
public:
    // Opens the grid's editor box over the current cell when the cell may be edited (KeyAscii 0-32
    // keeps the cell's text, any other character replaces it; a double-click passes 32).
    void MsflexGridEdt(widgets::FlexGrid* grid, QLineEdit* box, int KeyAscii);
    // After an accepted Enter (13), Up (38) or Down (40) in the box: writes the box into its cell,
    // then moves the current cell (adding a line at the end where the rules ask for one).
    void EditKeyCode(widgets::FlexGrid* grid, QLineEdit* box, int KeyCode);
    // Delete (46) and Insert (45) pressed on a grid.
    void MsflexKey(widgets::FlexGrid* grid, int KeyCode);

    // Grid and editor events. The editors' KeyDown handlers are also called by code (lookups) and
    // then take the same road as a typed key.
    void MSFlexGrid1_Click();
    void MSFlexGrid1_KeyDown(int KeyCode, int Shift);
    void MSFlexGrid1_GotFocus();
    void MSFlexGrid2_Click();
    void MSFlexGrid2_KeyDown(int KeyCode, int Shift);
    void MSFlexGrid2_GotFocus();
    void TxtEdit_GotFocus();
    void TxtEdit_KeyDown(int KeyCode, int Shift);
    // KeyAscii 0 afterwards: the key is refused.
    void TxtEdit_KeyPress(int& KeyAscii);
    void TxtEdit_LostFocus();
    void txtEdit2_GotFocus();
    void txtEdit2_KeyDown(int KeyCode, int Shift);
    void txtEdit2_KeyPress(int& KeyAscii);
    void txtEdit2_KeyUp(int KeyCode, int Shift);
    // The clipboard's text (`modo`: Ctrl+V and Shift+Insert the clipboard, the middle button the
    // selection) pasted into the means editor or a date or withholding-code box of the header, as
    // the box would take it: one that would not fit is refused with a message, never cut. A code
    // is pasted without its outer blanks; a date as it stands; a header box counts as typed.
    void pega(QLineEdit* box, QClipboard::Mode modo);
    void txtEdit2_LostFocus();
    // The means code chosen in the code search goes into txtEdit2 and is confirmed as by Enter.
    void BusquedaCodigo2_CodigoSeleccionado();

    QLineEdit* TxtEditBox() const { return m_txtEdit; }
    QLineEdit* txtEdit2Box() const { return m_txtEdit2; }
    widgets::GridCellEditor* editor1() const { return m_editor1; }
    widgets::GridCellEditor* editor2() const { return m_editor2; }
    // An open editor box left by any road but its own keys (a click elsewhere, a tab, Shift+Enter,
    // GRABAR): its cell's rule runs before anything takes the text. False when refused.
    bool cierraEditores();
    // The editor box lost the focus to another control of the window.
    void editorDejado(bool documentos);
    // The box the clerk types in owns its value until it is closed: before another control of the
    // window acts on a press, a key or a command (`destino` null), the open grid editor, a date
    // box typed in, or the discount or withholding box holding the focus passes its rule and is
    // written, or is refused, keeping the focus. False when refused: the other action is dropped.
    // Presses and keys on the box's own grid, code search or calendar are not judged.
    bool compuerta(QWidget* destino);

private:
    void instalaEdicion();
    // The grid's editor and its box; null for another grid.
    widgets::GridCellEditor* editorDe(const widgets::FlexGrid* grid) const;
    // The can-edit rule of the grid's editor (binds the box first; may move to the next line).
    bool puedeEditar(widgets::FlexGrid* grid);
    // The cell check of an editor box on every way of leaving it; false when refused.
    bool validaEditor(CajaWidget& caja, widgets::FlexGrid* grid);

    // A date or withholding-code box of the header with keys typed, a paste or a drop in it (or
    // in its code search or calendar), or refused by its rule, not yet taken, and its text before.
    QPointer<QLineEdit> m_campoTecleado;
    QString m_campoAntes;
    // The box's value was refused: Esc in its search gives the text back but it stays to be judged.
    bool m_campoRechazado = false;
    // What the clerk typed in the code search of a box goes into it before its rule runs; with
    // `enfoca` the box takes the focus before the search closes (the clerk goes on typing in it).
    void tomaBusqueda(BusquedaCodigo* busqueda, QLineEdit* box, bool enfoca = false);
    // The header's date box `w` is, or null.
    QLineEdit* campoFecha(const QObject* w) const;
    // The header's date or withholding-code box `w` is (judged whenever it is left), or null.
    QLineEdit* campoJuzgado(const QObject* w) const;
    // The header's box `w` is when a paste or a drop into it longer than the box is refused whole:
    // every date and every code box (the supplier's, the voucher number's, the withholding codes'),
    // or null.
    QLineEdit* campoPegable(const QObject* w) const;
    // The box counts as typed from now on, `antes` its text before.
    void campoTecleado(QLineEdit* campo, const QString& antes);
    // The text a judged box held when the clerk last started to change it.
    QString m_campoPrevio;
    // A header box's own context menu, its Paste taking the road of Ctrl+V.
    void menuCampo(QLineEdit* campo, const QPoint& donde);
    // The header box typed in: its calendar's or code search's text taken, then its rule; false
    // when refused.
    bool juzgaCampo();
    // The search open over the header box `campo` closes, its calendar's date or typed code going
    // into the box; with `oculta` false it stays open (the caller moves the focus first). False
    // when the code was longer than the box (codigoCabeEnCampo).
    bool tomaBusquedaCampo(QLineEdit* campo, bool oculta = true);
    // A code typed or chosen for a header box that is longer than the box is refused whole with a
    // message, never cut: the box gets back the code it held before the typing, the search closes
    // and the clerk stays on the box. True when it fits.
    bool codigoCabeEnCampo(QLineEdit* campo, const QString& codigo);
    // The header code box (not a date's) whose code search is open, or null.
    QLineEdit* duenaBusquedaCabecera() const;
    // The header's code search left by a key of the form (Tab, Shift+Tab, F2): a date or code typed
    // or picked in it goes into its box, which takes the focus back as the search closes; the box,
    // or null when no header box owns the search or its code was refused (`rechazado` set).
    QLineEdit* dejaBusquedaCabecera(bool* rechazado = nullptr);
    // The header box a key last went to while no code search was open, and its text then: what a
    // box typed over gets back when its code is refused.
    struct {
        QPointer<QLineEdit> campo;
        QString texto;
    } m_antesBusqueda;
    // A text pasted or dropped into a judged box or the means box at the caret: refused whole with
    // a message when longer than the box (or a code on more than one line), never cut.
    bool pegaTexto(QLineEdit* box, QString texto);
    // Why `pegado` (trimmed here when a code) may not go into the box at its caret, or "".
    QString rechazoPegado(QLineEdit* box, QString& pegado) const;
    // A drop on those boxes takes the road of a paste.
    bool suelta(QLineEdit* box, QDropEvent* event);
    // The means box left open with a refused text, shown again with the focus (its tab first).
    void vuelveAlEditorMedios();
    // The window-level side of compuerta: presses and keys seen before their control.
    bool filtraCompuerta(QObject* watched, QEvent* event);
    bool m_juzgando = false;
    bool m_devuelveFoco = false;
    const QEvent* m_ultimoJuzgado = nullptr;
    int m_tipoJuzgado = 0;
    QPointer<QWidget> m_receptorJuzgado;
    // A press refused: its release is dropped too, so no click is made of it.
    QPointer<QWidget> m_soltarRechazado;

    widgets::GridCellEditor* m_editor1 = nullptr;
    widgets::GridCellEditor* m_editor2 = nullptr;
    // A key typed on a credit's means line sent the cursor on to the next line: it is typed there.
    bool m_teclaSigue = false;
    QObject* m_filtroEditores = nullptr;

    // ---- Liquidation and lookups (frm_mvpagos_consultas.cpp) ----
public:
    // The header field's own key handler (validates on Enter, Up and Down and moves on).
    void CampoTeclaAbajo(int indice, int KeyCode, int Shift) override;
    void EnviaTab() override;
    int FilaEnEdicion(GrillaPago& grilla) override;
    // The code-search controls: a chosen code is confirmed as a typed one.
    void BusquedaCodigo1_CodigoSeleccionado();
    // The grid editors' own key handlers (TxtEdit_KeyDown, txtEdit2_KeyDown).
    void EditorTeclaAbajo(CajaTexto& editor, int KeyCode, int Shift) override;

private:
    void conectaConsultas();

    // ---- Totals boxes (frm_mvpagos_totales.cpp) ----
public:
    QLineEdit* TxtTot(TotalPago cual) const { return m_totales.at(size_t(cual)); }
    // The discount and withholding boxes' events: a withholding without its code is emptied with
    // a notice and refuses typing, Enter moves on, leaving a box recomputes the totals (Cancel
    // when its text is no amount).
    void TxtTot_KeyDown(TotalPago cual, int KeyCode, int Shift);
    void TxtTot_KeyPress(TotalPago cual, int& KeyAscii);
    void TxtTot_Validate(TotalPago cual, bool& Cancel);
    // One of those five boxes, and which.
    bool esCajaTotal(const QObject* w, TotalPago& cual) const;
    // A refused header box is taking the focus back: a box it passes through is not left by the
    // clerk.
    bool devuelveFoco() const { return m_devuelveFoco; }

private:
    void instalaTotales();
    QObject* m_filtroTotales = nullptr;
};
