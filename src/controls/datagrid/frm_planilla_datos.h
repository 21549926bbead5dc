#pragma once
// The data sheet: unpaid vouchers by due date with weekly subtotals, the saved view "Pagos
// realizados" it writes itself at every opening, and a chooser of pending purchase vouchers read
// by the AI reader that a host may turn on. One sheet per process, modeless. Opening a voucher
// for payment and printing one go through the host the program installs, so this library links
// neither the payment form nor printing.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>

class BxDbGridCFiltros;

// What the sheet asks of the program around it.
class AnfitrionPlanilla {
public:
    virtual ~AnfitrionPlanilla() = default;
    // The payment window takes the supplier with that voucher pre-selected.
    virtual void AbrirComprobanteDesdePlanilla(const QString& tc, const QString& cuenta,
                                               const QString& id) = 0;
    // Voucher printing by type; `destino` is handed on as it is.
    virtual void ImprimeComprobanteSegunTipo(const QString& tc, const QString& id, const QString& cuenta,
                                             const QString& destino) = 0;
};

class frmPlanillaDatos : public QWidget {
    Q_OBJECT
public:
    explicit frmPlanillaDatos(QWidget* parent = nullptr);
    ~frmPlanillaDatos() override;

    // --- the one sheet of the process
    // The sheet, made (not loaded) when there is none; a window of `dueno` when given, so it
    // closes with it.
    static frmPlanillaDatos& Instancia(QWidget* dueno = nullptr);
    // The sheet when one exists, else null.
    static frmPlanillaDatos* Existente();
    // Shows the sheet: brought to the front when visible, else loaded when needed and shown.
    static void Mostrar(std::shared_ptr<AnfitrionPlanilla> anfitrion, QWidget* dueno = nullptr);
    void setAnfitrion(std::shared_ptr<AnfitrionPlanilla> anfitrion) { m_anfitrion = std::move(anfitrion); }
    bool Cargada() const { return m_cargada; }

    // --- public variables
    QString sql;
    QString PrimaryKey;
    bool ModoSelectorIAPendientes = false;
    QString ComprobanteSeleccionado, ProveedorSeleccionado, CuentaContableSeleccionada;
    QString ArchivosPendienteSeleccionados;
    int32_t IdPendienteIASeleccionado = 0;

    BxDbGridCFiltros* BxDbGridCFiltros1 = nullptr;

    // --- form events and the host protocol
    void Form_Load();
    void Form_Unload();
    void CargarGridDatos();
    void ConfigurarSelectorIAPendientes();

    // --- handlers of the grid's events
    void BxDbGridCFiltros1_MsFlexGridDblClick();
    void BxDbGridCFiltros1_ImagenClick(const QString& Tag);
    void BxDbGridCFiltros1_Toolbar3Click(const QString& Button);
    void BxDbGridCFiltros1_VistaChange(const QString& NombreVista);

    // --- the sheet's own view and its server view
    static QString ProcesoPlanilla();
    static QString DefinicionVistaPagosRealizados();
    // The statement that writes the view's row (update or insert), values as literals.
    static QString SentenciaVistaPagosRealizados(const QString& proceso, const QString& texto);
    // The two batches that make the server view exist with its current definition.
    static QStringList SentenciasCrearVistaPagosRealizados();
    void RegistrarVistaPagosRealizados();
    void CrearVistaPagosRealizados();
    void ActualizarTituloPlanilla();
    void AbrirComprobanteSeleccionado();
    QString ValorColumnaSeleccionada(const QString& columna) const;
    QString ValorCeldaFila(int fila, const QString& columna) const;

    // --- chooser of pending AI-read purchase vouchers
    void EliminarPendienteIA();
    void RevisarPendientesIA();
    int32_t IdentificarPendienteIA();
    bool ExisteEnCompras(const QString& cuenta, const QString& tipo, const QString& id) const;
    static QString SoloDigitos(const QString& texto);
    static QString ArmarIdComprobante(const QString& puntoVenta, const QString& numero, const QString& letra);
    static QString NormalizarTexto(const QString& texto);
    static QString TipoComprobanteCompra(const QString& tipo);
    static QString QuitarMarcaYaCargado(const QString& observaciones);
    static QString ObservacionesConMarca(const QString& observaciones, const QString& id, bool encontrado);
    // A text read as a number: its leading numeric part rounded half to even; 0 without one.
    static int32_t NumeroDeTexto(const QString& texto);

    // --- documents of the selected pending voucher
    void AbrirArchivosPendiente();
    QString CarpetaDocumentosCompras(const QString& nombre);
    static QString SeparadorLista(const QString& texto);
    QStringList ListaArchivosPendiente(const QString& lista);
    static QString ElegirArchivoPendiente(const QStringList& archivos);
    static bool ArchivoExiste(const QString& ruta);
    static bool ExtensionAbrible(const QString& nombre);
    static QString NombreConCopiaCorregido(const QString& nombre);
    static QString PrepararArchivoParaAbrir(const QString& ruta);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Form_Resize();
    // While the sheet is the active window, every message opens over it.
    void tomaDialogos();
    void devuelveDialogos();
    QPointer<QWidget> m_duenoDialogos;
    bool m_dialogosTomados = false;
    QString m_carpetaDocumentos;
    bool m_cargada = false;
    std::shared_ptr<AnfitrionPlanilla> m_anfitrion;
};
