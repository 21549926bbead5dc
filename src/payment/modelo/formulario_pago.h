#pragma once
// The payment-order form as the routines of validation, withholdings, saving and printing see
// it: its state, its header fields found by their column, its grids and lists, its totals
// boxes, labels, check boxes and drop-down lists, and the form operations they call back.
// Only an interface: the operations that are form logic (lists, grid lines, liquidation,
// lookups, keys) are FormularioPagoComun's (payment/form/formulario_comun.h), which FrmMvPagos
// implements over its widgets and FormularioMemoria (formulario_memoria.h) without a window.
// The libraries below the form see this header alone, so it defines every member it declares.
#include "payment/modelo/controles_pago.h"
#include "payment/modelo/sumas_grilla.h"

#include "platform/currency.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

struct EstadoRetenciones;
class Lib_ClsCons3;
class ServiciosFormulario;
namespace db {
class Recordset;
}

// The form's own state. Other parts of the program use other names for some of them:
// Grabando = mGrabando, ErrorValidacion = mErrorValidacion, NumeroDuplicado =
// mNumeracionDuplicada, AgenteDeRetencion / EsAgente = mAgenteRetencion, ModoOrden =
// mOrdenDePago, IdOPG = mIdOrdenALiquidar, CodigosMediosDePago = mCodigosMedios,
// AyudaMediosDePago = mAyudaMedios, CondicionIvaProveedor / IvaProveedor = mCondIvaProveedor,
// ControlActual = mTextoActual, SumaExentoEnBase = mRetSobreImpInt, AlicuotaRetGan /
// AlicuotaRetIva / AlicuotaRetSuss = mAlicuotaGan / mAlicuotaIVA / mAlicuotaSUSS, gAlicuotaIIBB =
// gAlicuotaIIBBEnLinea().
struct EstadoPago {
    // Mode of the run, set once at load.
    QString mTC = QStringLiteral("PG");
    bool mOrdenDePago = false;
    bool mSinMedios = false;
    bool mLiquidacion = false;
    bool mMezclarProformas = false;
    QString mTabla = QStringLiteral("MV_ASIENTOS");

    QString mIdOrdenALiquidar;
    bool mAgenteRetencion = false;
    bool mAlta = true;
    bool mBaja = false;
    bool mModificacion = false;
    // Four characters each; blank when the order has no such withholding.
    QString mCodRetGan = QStringLiteral("    ");
    QString mCodRetIIBB = QStringLiteral("    ");
    QString mCodRetIVA = QStringLiteral("    ");
    QString mCodRetSUSS = QStringLiteral("    ");
    bool mProforma = false;
    bool mRetSobreImpInt = false;
    bool mChequesXUNegocio = false;
    QString mAyudaMedios;
    QString mCodigosMedios;
    // Account codes of the means-of-payment accounts, joined by " , " (as the list gives them).
    QString mCuentasMedios;
    QString mCondIvaProveedor;
    QString mTCPreseleccion;
    QString mCptePreseleccion;
    QString mCuentaInicial;
    QString mUNegocio = QStringLiteral("   1");
    bool mNumeracionDuplicada = false;
    bool mGrabando = false;
    bool mErrorValidacion = false;
    CajaTexto* mTextoActual = nullptr;
    // The header field that last had the focus (-1 none); lookups write into it.
    int IndiceCampoActual = -1;

    // Totals kept by the lists and the totals computation.
    platform::Currency mTotalPendientes;
    platform::Currency TotalBaseImponible;
    platform::Currency TotalNoGravado;
    platform::Currency TotalCobrado;
    bool OrdenConImportes = false;
    // The totals as the computation summed them, to the ten-thousandth, beside the texts it gave
    // their boxes (which show the configured decimals); read through TotalSumado.
    struct TotalesSumados {
        platform::Currency debitos, creditos, cobrado;
        // Means + discounts + withholdings less what the debits leave after the credits: below
        // zero a remainder to pay, above zero what is paid beyond the debits.
        platform::Currency diferencia;
        QString textoDebitos, textoCreditos, textoCobrado;
        bool hechos = false;
    } mTotalesSumados;
    // Bases and withholdings already taken from the supplier in the payment's month, per tax.
    platform::Currency BaseGanAnterior, BaseIbrAnterior, BaseIvaAnterior, BaseSussAnterior;
    platform::Currency RetGanAnterior, RetIbrAnterior, RetIvaAnterior, RetSussAnterior;

    // Withholding-rate caches of the form (emptied by every reset): the per-tax rates read from
    // the rate files, kept as read. The on-line IIBB rate is program-wide: gAlicuotaIIBBEnLinea().
    std::optional<platform::Currency> mAlicuotaGan, mAlicuotaIIBB, mAlicuotaIVA, mAlicuotaSUSS;

    // The cost-centre distribution used by the save, created on first use by its owner.
    std::shared_ptr<void> mCCosto;
    // --- Withholdings and totals (payment/withholdings) ---
    // What the computation keeps for the order (account kinds, codes, month figures, last
    // result); null until the first pass, dropped by the reset.
    std::shared_ptr<EstadoRetenciones> mRetenciones;
    // --- Validation (payment/validation) ---
    // The supplier account the lists were loaded for (the saving check refuses another one).
    QString mCuentaCargada;
    // Renumberings of a taken number during one press of the save command.
    int mRenumeraciones = 0;
    // The clerk accepted the difference between debits and paid total (advance or adjustment)
    // in this press of the save command: a renumbered attempt does not ask again.
    bool mDiferenciaConfirmada = false;
    // The last text of the status bar's message panel.
    QString mMensajeEstado;
    // --- Liquidation and lookups (payment/form) ---
    // The date last chosen in the date dialog.
    QString mUltimaFecha;
    // The form's own lookup for the multiple choice of portfolio cheques, created on first use.
    std::shared_ptr<Lib_ClsCons3> mConsultaCheques;
};

// The on-line IIBB rate obtained from the revenue agency (or the padron's), kept for the whole
// program as the amount read; none while no rate was obtained.
std::optional<platform::Currency>& gAlicuotaIIBBEnLinea();

// Totals boxes of the form.
enum class TotalPago { Cobrado, Creditos, RetIB, RetIVA, RetGan, RetSUSS, Debitos, Descuentos, Anticipo };

class FormularioPago;
// The paid total, the credits or the debits as summed, while their box still shows what the
// computation gave it; none for another box or one written since.
std::optional<platform::Currency> TotalSumado(FormularioPago& f, TotalPago cual);

class FormularioPago {
public:
    virtual ~FormularioPago() = default;

    virtual EstadoPago& estado() = 0;
    const EstadoPago& estado() const { return const_cast<FormularioPago*>(this)->estado(); }

    // Header fields: the array txtfields (13 boxes; 0 supplier account, 1 its name).
    virtual int txtfieldsCount() const = 0;
    virtual CajaTexto& txtfields(int indice) = 0;
    // The header field bound to a column, compared ignoring case (Dll_Texto::ClsID); null when none.
    CajaTexto* Campo(const QString& dataField);
    QString TextoCampo(const QString& dataField);
    void setTextoCampo(const QString& dataField, const QString& texto);
    // The grid editors: TxtEdit of the documents grid, txtEdit2 of the means grid.
    virtual CajaTexto& TxtEdit() = 0;
    virtual CajaTexto& txtEdit2() = 0;
    // Totals boxes (TxtTot_... and TxtAnticipo).
    virtual CajaTexto& Total(TotalPago cual) = 0;

    // Grids: MSFlexGrid1 documents, MSFlexGrid2 means of payment.
    virtual GrillaPago& MSFlexGrid1() = 0;
    virtual GrillaPago& MSFlexGrid2() = 0;
    // The documents' Pagado, base and untaxed amounts (columns 5 to 7) summed line by line.
    SumasGrilla& SumasDocumentos() { return m_sumasDocumentos; }
    // The means lines' amounts (column 7) summed line by line.
    SumasGrilla& SumasMedios() { return m_sumasMedios; }
    // Lists: LvwPendientes (tab 0) and LvwCreditos (tab 1).
    virtual ListaPago& LvwPendientes() = 0;
    virtual ListaPago& LvwCreditos() = 0;
    // Drop-down lists by name: "CmbOrden", "cboUnegocio", "cboCaja".
    virtual ListaDesplegable& Desplegable(const QString& nombre) = 0;

    // Labels by name and, for the arrays, index: LblCuit, LblDatos1, LblDatos2, LBLUNEG,
    // LblPendientes, lblCreditosPendientes, LblSaldo, lblMensaje, LblVencimiento,
    // lblTitulo (index 0..9), lblDetalleRetencion and lblTotRet (index 0..7).
    virtual QString Etiqueta(const QString& nombre, int indice = -1) const = 0;
    virtual void setEtiqueta(const QString& nombre, const QString& texto, int indice = -1) = 0;
    // Check boxes by name: "chkProforma", "ChkMarcar", "ChkManual". A tick set here raises no click.
    virtual bool Marcado(const QString& nombre) const = 0;
    virtual void setMarcado(const QString& nombre, bool on) = 0;
    virtual bool Visible(const QString& nombreControl) const = 0;
    virtual void setVisible(const QString& nombreControl, bool on) = 0;
    virtual bool Habilitado(const QString& nombreControl) const = 0;
    virtual void setHabilitado(const QString& nombreControl, bool on) = 0;
    // The Tag of the hidden button CmdReimprimir: the voucher last clicked in a list.
    virtual QString TagReimprimir() const = 0;
    virtual void setTagReimprimir(const QString& tag) = 0;

    // Tab control SSTab1: 0 documents, 1 means of payment.
    virtual int Tab() const = 0;
    virtual void setTab(int tab) = 0;

    // Toolbar buttons by key ("NUEVO", "CANCELAR", "GRABAR", "CERRAR", ...) and switches.
    virtual void setBotonHabilitado(const QString& clave, bool on) = 0;
    virtual bool BotonHabilitado(const QString& clave) const = 0;
    virtual bool ImpresoraChecked() const = 0;
    virtual bool CompartirChecked() const = 0;

    // Width in twips of a text in the form's font (the form's TextWidth).
    virtual int TextWidth(const QString& texto) const = 0;

    // Form operations of the shell and grids. Those below without a body here are
    // FormularioPagoComun's or the window's (the files named are in payment/form).
    virtual void InicializaGrids() = 0;
    virtual void DetalleOn(bool on) = 0;
    virtual void Inicializa() = 0;
    virtual void ObtieneTotales(platform::Currency& importeEnMediosDePago) = 0;
    // The supplier's pending vouchers and credits (frm_mvpagos_listas.cpp, frm_mvpagos_creditos.cpp).
    virtual void CargaLvwPendientes() = 0;
    virtual void CargaLvwCreditos() = 0;
    // Adds a means line for the credit of item `fila` of LvwCreditos (Rapido has no row here, so
    // the credit is looked up as a user's tick does).
    virtual void AgregaGridMP(bool rapido, int fila) = 0;
    // Fills the means grid's current row from the portfolio (frm_mvpagos_cheques.cpp). A cheque
    // whose series and origin the entry cannot store leaves the line as it was: the refusal is
    // returned (empty when the cheque was taken or the portfolio does not hold it).
    virtual QString AgregaCheque(const QString& banco, const QString& cheque, platform::Currency importe) = 0;
    // Another means line than the current one with this bank and cheque ("series-number").
    virtual bool CH_YaCargado(const QString& banco, const QString& cheque) = 0;
    // Another documents line than `fila` with this key (type in 4, branch, number, letter).
    virtual bool CpteDuplicado(const QString& clave, int fila) = 0;
    virtual bool CpteMPDuplicado(const QString& tipo, const QString& banco, const QString& numero,
                                 const QString& importe) {
        int fila = 0;
        return CpteMPDuplicado(tipo, banco, numero, fila, importe);
    }
    // Another line than the current one with this bank, series and cheque number (one number
    // whatever zeros lead it); `fila` gets that line.
    virtual bool PagoCpteMPDuplicado(const QString& cuenta, const QString& banco, const QString& serie,
                                     const QString& numero, int& fila) = 0;
    // Binds an editor box to a grid column (DataField, Tag, MaxLength of the row types).
    virtual void TextPropiedades(CajaTexto& editor, GrillaPago& grilla, int columna);
    void BlanqueaFila(GrillaPago& grilla, int fila, int desde);
    void PagoCpteMPVaciaLinea(int enFila);

    // --- Withholdings and totals (payment/withholdings) ---
    // Back and text colour of a totals box (the withholdings and TxtAnticipo).
    virtual void setColoresTotal(TotalPago /*cual*/, const QColor& /*fondo*/, const QColor& /*letra*/) {}
    virtual QColor FondoTotal(TotalPago /*cual*/) const { return QColor(Qt::white); }
    virtual QColor LetraTotal(TotalPago /*cual*/) const { return QColor(Qt::black); }

    // ---- Pending vouchers and credits lists, their grid lines, cheques from portfolio ----
    // The services the form reaches (CalculaBaseImponible, saving, printing).
    virtual ServiciosFormulario& serviciosPago() = 0;
    // List events: the user's tick of item `indice` (0-based), a click, a heading click.
    virtual void LvwPendientes_ItemCheck(int indice) = 0;
    virtual void LvwPendientes_Click() = 0;
    virtual void LvwPendientes_ColumnClick(int columna) = 0;
    virtual void LvwCreditos_ItemCheck(int indice) = 0;
    virtual void LvwCreditos_Click() = 0;
    virtual void LvwCreditos_ColumnClick(int columna) = 0;
    // Items are never renamed.
    static void BeforeLabelEdit(bool& cancel) { cancel = true; }
    static void AfterLabelEdit(bool& cancel, const QString& /*nuevo*/) { cancel = true; }
    // Documents grid. AgregaGridCpte: true when the voucher is on a line afterwards (written now
    // or already there); `lrTmp` is used only with `rapido`; `interrumpido` tells an error left it.
    virtual bool AgregaGridCpte(const QString& tco, const QString& suc, const QString& nro,
                                const QString& letra, bool rapido, db::Recordset* lrTmp = nullptr,
                                bool* interrumpido = nullptr) = 0;
    virtual bool CpteDuplicado(const QString& tco, const QString& suc, const QString& nro,
                               const QString& letra, int& enFila) = 0;
    virtual void CpteVaciaLinea(int enFila) = 0;
    // Means grid. CpteMPVaciaLinea: false when the line had to stay (liquidation).
    virtual void AgregaGridMP(const QString& tco, const QString& suc, const QString& nro,
                              const QString& letra, bool rapido, db::Recordset* lrTmp = nullptr) = 0;
    virtual bool CpteMPVaciaLinea(int enFila) = 0;
    virtual bool CpteMPDuplicado(const QString& tco, const QString& banco, const QString& cheque,
                                 int& enFila, const QString& importe) = 0;
    // Another line than `linea` holds this cheque number (whatever zeros lead it) with the bank and
    // series of `linea`.
    virtual bool CH_YaCargado(int& linea, const QString& numeroCpte) = 0;
    // --- Validation (payment/validation) ---
    // The message panel of the status bar (ModGlobal::ActualizaBarraEstado on the window).
    virtual void ActualizaBarraEstado(const QString& texto) { estado().mMensajeEstado = texto; }

    // --- Saving (payment/saving) ---
    // The progress banner of the save's long steps (one line per means line turned into its
    // entry line); the window shows it through the display service.
    virtual void CartelInicio(const QString& /*titulo*/) {}
    virtual void CartelMostrar(const QString& /*linea1*/, const QString& /*linea2*/) {}
    virtual void CartelCerrar() {}
    // While the save waits for another station's write lock, between tries: the window says so,
    // repaints and hears signals, and takes no key but the one that cancels the wait. False when
    // the wait is to end (the clerk cancelled it, or a signal asked the program to end).
    virtual bool EsperandoOtraTerminal();
    // The wait is over, whatever its end.
    virtual void FinEsperaOtraTerminal() {}

    // --- Liquidation and lookups (payment/form: asignar_datos_opg.cpp, cmb_orden.cpp,
    // cmd_consultar.cpp) ---
    // Loads the order chosen in CmbOrden for its settlement.
    virtual void AsiganarDatosOPG() = 0;
    // CmbOrden's events: a choice loads the order; leaving the combo loads only an order other
    // than the one loaded; Enter moves on and nothing typed stays.
    virtual void CmbOrden_Click() = 0;
    virtual void CmbOrden_LostFocus() = 0;
    virtual void CmbOrden_KeyPress(int& KeyAscii) = 0;
    // The lookup of the box in mTextoActual (F5).
    virtual void CmdConsultar() = 0;
    // The key handler of header field `indice`, as a typed key reaches it: Enter, Up and Down
    // validate the field and move on.
    virtual void CampoTeclaAbajo(int indice, int KeyCode, int Shift) = 0;
    // The key handler of a grid editor (TxtEdit or txtEdit2), as a typed key reaches it: Enter,
    // Up and Down validate the cell, write it and move the editor.
    virtual void EditorTeclaAbajo(CajaTexto& editor, int KeyCode, int Shift) = 0;
    // Shows a grid editor and gives it the focus.
    virtual void MuestraEditor(CajaTexto& editor) {
        editor.setVisible(true);
        editor.SetFocus();
    }
    // One Tab keystroke: the focus goes to the next control.
    virtual void EnviaTab() {}
    // The line of the grid an open editor box is typing in (its text not yet in the cell); -1
    // for none. A line added by a list never reuses it.
    virtual int FilaEnEdicion(GrillaPago& /*grilla*/) { return -1; }

    // --- Data sheet ---
    // A voucher chosen in the data sheet, opened for payment (the window does it).
    virtual void AbrirComprobanteDesdePlanilla(const QString& /*tc*/, const QString& /*cuenta*/,
                                               const QString& /*id*/) {}

private:
    SumasGrilla m_sumasDocumentos{{5, 6, 7}};
    SumasGrilla m_sumasMedios{{7}};
};

// A code chosen or typed for `caja` that is longer than the box takes is refused with a message,
// never cut into another code. True when it fits.
bool CodigoCabe(CajaTexto& caja, const QString& codigo);
// The refusal of a code longer than `maximo` characters (`codigo` empty: one being typed); the
// code is quoted on one line.
QString MensajeCodigoLargo(int maximo, const QString& codigo);
// The refusal of a code pasted or dropped that holds a line break, quoted on one line.
QString MensajeCodigoVariasLineas(const QString& codigo);
// The same for a cell that takes a figure (an amount when `importe`, else a number).
QString MensajeNumeroVariasLineas(const QString& texto, bool importe);
// The refusal of a date pasted or dropped longer than its box.
QString MensajeFechaLarga(int maximo);

// The bindings of the grid editors, column by column.
struct EnlaceColumna {
    QString dataField;
    QString tag;
    int maxLength = 0;
};
EnlaceColumna EnlaceDocumentos(int columna);
EnlaceColumna EnlaceMedios(int columna);
