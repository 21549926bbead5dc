#include "payment/form/ui/frm_mvpagos.h"
#include "payment/form/ui/ancho_columnas.h"

#include "formkit/ajuste_cifra.h"

#include "payment/form/formulario_memoria.h"
#include "payment/form/modos_pago.h"
#include "payment/form/servicios_pago.h"
#include "payment/saving/grabacion.h"
#include "payment/form/shell_pago.h"
#include "payment/form/ui/eventos_campos.h"

#include "controls/codesearch/busquedacodigo.h"
#include "controls/codesearch/catalogo.h"
#include "controls/codesearch/rt_busquedacodigo.h"
#include "controls/toolbar/utilbrix.h"
#include "core/config_preload.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "ext/ext_funciones.h"
#include "ext/ext_ini.h"
#include "formkit/dll_display.h"
#include "formkit/dll_texto.h"
#include "formkit/form_theme.h"
#include "formkit/status_bar.h"
#include "platform/archivo_danado.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "widgets/flexgrid.h"
#include "widgets/grid_cell_editor.h"
#include "widgets/listview.h"
#include "widgets/tabcontrol.h"
#include "widgets/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

namespace mb = platform::mb;

// The least width the credits list keeps beside the totals on a narrow window.
constexpr int kCreditosMinimo = 160;

int px(int twips, const QWidget* w) {
    return widgets::twipsToPixels(twips, w);
}

int tw(int pixels, const QWidget* w) {
    return widgets::pixelsToTwips(pixels, w);
}

bool esSi(const QString& clave) {
    return ModGlobal::LeeConfiguracion(clave).trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) ==
           0;
}

// Steps of lesser weight skip what fails.
void silencioso(const std::function<void()>& paso) {
    try {
        paso();
    } catch (const platform::VbError&) {
    }
}

// A workstation switch as stored: a number (0 off), "True" or "False".
bool LeeInterruptor(const QString& valor) {
    const QString v = valor.trimmed();
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const double n = v.toDouble(&ok);
    if (!ok) throw platform::VbError(platform::err::TypeMismatch, QStringLiteral("No coinciden los tipos"));
    return n != 0;
}

QLabel* nuevaEtiqueta(const QString& nombre, const QString& texto, QWidget* padre, int indice = -1) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    if (indice >= 0) l->setProperty("Index", indice);
    return l;
}

// A header caption that takes the room its cell has, never more: a long address is shortened
// with "..." (whole in its tooltip) instead of widening the window.
class EtiquetaAjustada : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = contentsRect();
        const QString corto = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
        p.setPen(palette().color(foregroundRole()));
        p.drawText(r, int(alignment()) | Qt::TextSingleLine, corto);
        setToolTip(corto == text() ? QString() : text());
    }
};

QLabel* etiquetaAjustada(const QString& nombre, QWidget* padre) {
    auto* l = new EtiquetaAjustada(padre);
    l->setObjectName(nombre);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

} // namespace

FrmMvPagos::FrmMvPagos(ServiciosPago* servicios, QWidget* parent)
    : QMainWindow(parent), m_servicios(servicios) {
    setObjectName(QStringLiteral("FrmMvPagos"));
    construye();
    qApp->installEventFilter(this);
    // The box every command acts on is the one the clerk last worked in: whatever else moved or
    // filled meanwhile (a grid reset, a cell the program chose) never takes its place.
    m_sigueFoco = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ahora) { sigueFoco(ahora); });
}

CajaTexto* FrmMvPagos::cajaDe(const QWidget* w) {
    if (!w) return nullptr;
    for (size_t i = 0; i < m_txtfields.size(); ++i)
        if (m_txtfields[i] == w) return m_campos[i].get();
    if (w == m_txtEdit || w == m_grid1) return m_txtEditCaja.get();
    if (w == m_txtEdit2 || w == m_grid2) return m_txtEdit2Caja.get();
    TotalPago cual{};
    if (esCajaTotal(w, cual)) return m_totalesCaja.at(size_t(cual)).get();
    return nullptr;
}

void FrmMvPagos::sigueFoco(QWidget* ahora) {
    // A popup of the form (a code search, its calendar, a message, a list) keeps its host box.
    if (!ahora || ahora->window() != this) return;
    if (CajaTexto* caja = cajaDe(ahora)) m_estado.mTextoActual = caja;
}

// While the save waits for another station's write lock: the notice on the banner, the window's
// events run (it repaints, a signal is heard), and the clerk's keys and clicks on the window held
// back, but Esc, which cancels the wait as the banner's Cancelar does. The form's own application
// filter asks it: a filter installed meanwhile would make Qt call the filters after it twice for
// the event being delivered, the F2 that started the save among them.
class FrmMvPagos::EsperaOtraTerminal {
public:
    explicit EsperaOtraTerminal(FrmMvPagos& f) : m_f(f) { gDisplay().CartelInicio(QStringLiteral("Grabando"), true); }
    ~EsperaOtraTerminal() { gDisplay().CartelCerrar(); }
    EsperaOtraTerminal(const EsperaOtraTerminal&) = delete;
    EsperaOtraTerminal& operator=(const EsperaOtraTerminal&) = delete;

    bool sigue() {
        bool cancelado = false;
        gDisplay().CartelMostrar(cancelado, QStringLiteral("Esperando a otra terminal que está grabando..."),
                                 QString());
        QCoreApplication::processEvents();
        return !cancelado && !m_cancelado && !platform::CierrePedido();
    }

    // True: the event is held back.
    bool retiene(QObject* objeto, QEvent* evento) {
        switch (evento->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        auto* w = qobject_cast<QWidget*>(objeto);
        if (!w || w->window() != &m_f) return false;
        if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape)
            m_cancelado = true;
        evento->ignore();
        return true;
    }

private:
    FrmMvPagos& m_f;
    bool m_cancelado = false;
};

FrmMvPagos::~FrmMvPagos() {
    m_espera.reset();
    qApp->removeEventFilter(this);
    disconnect(m_sigueFoco);
    // The children die after this body: the focus leaving a box then, or an open editor writing
    // back, must reach no handler of a form that is gone. Filters and editors go first, and no
    // child signals the form any more.
    delete m_filtroEditores;
    delete m_filtroTotales;
    delete m_eventosCampos;
    delete m_editor1;
    delete m_editor2;
    m_filtroEditores = m_filtroTotales = nullptr;
    m_eventosCampos = nullptr;
    m_editor1 = m_editor2 = nullptr;
    for (QObject* hijo : findChildren<QObject*>())
        QObject::disconnect(hijo, nullptr, this, nullptr);
    if (platform::DialogService::parentWindow() == this) platform::DialogService::setParentWindow(nullptr);
}

ServiciosPago& FrmMvPagos::servicios() {
    return m_servicios ? *m_servicios : gServiciosPago();
}

void FrmMvPagos::construye() {
    resize(px(15000, this), px(9000, this));
    // The designed size is no choice of the caller: the load may still place the window.
    setAttribute(Qt::WA_Resized, false);
    auto* centro = new QWidget(this);
    auto* capas = new QVBoxLayout(centro);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(2);

    m_barra = new UtilBrix(centro);
    m_barra->setObjectName(QStringLiteral("UtilBrix1"));
    m_barra->setFixedHeight(72);
    capas->addWidget(m_barra);
    connect(m_barra, &UtilBrix::click, this, [this](const QString& clave) { UtilBrix1_click(clave); });

    m_frmEnc = new QFrame(centro);
    m_frmEnc->setObjectName(QStringLiteral("FrmEnc"));
    m_frmEnc->setProperty("Index", 0);
    m_frmEnc->setFrameShape(QFrame::StyledPanel);
    construyeCabecera(m_frmEnc);
    // The window has no minimum size: its fixed-width header fields never hold it wider than the
    // screen (on a narrow one the header's right end is cut, as the rest of the layout allows).
    m_frmEnc->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    capas->addWidget(m_frmEnc);

    m_frmChange = new QFrame(centro);
    m_frmChange->setObjectName(QStringLiteral("FrmChange"));
    m_frmChange->setFrameShape(QFrame::StyledPanel);
    construyeCambio(m_frmChange);
    m_frmChange->hide();
    m_frmChange->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    capas->addWidget(m_frmChange);

    m_cuerpo = new QWidget(centro);
    m_cuerpo->setObjectName(QStringLiteral("Cuerpo"));
    capas->addWidget(m_cuerpo, 1);
    m_tab = new widgets::TabControl(m_cuerpo);
    m_tab->setObjectName(QStringLiteral("SSTab1"));
    construyeDocumentos(m_tab->AddTab(QStringLiteral("&Documentos")));
    construyeMedios(m_tab->AddTab(QStringLiteral("&Medios de Pago")));
    cifrasEnteras();
    connect(m_tab, &widgets::TabControl::Click, this, [this](int anterior) { SSTab1_Click(anterior); });
    m_lblMensaje = nuevaEtiqueta(QStringLiteral("lblMensaje"), QString(), m_cuerpo);
    m_lblMensaje->setStyleSheet(QStringLiteral("color: #800000; font-weight: bold;"));

    // Hidden buttons of the form, run by the toolbar.
    m_cmdCtaCte = new QPushButton(QStringLiteral("Ver  Detalle de Cuenta"), centro);
    m_cmdCtaCte->setObjectName(QStringLiteral("CmdCtaCte"));
    m_cmdCtaCte->hide();
    connect(m_cmdCtaCte, &QPushButton::clicked, this, [this] { CmdCtaCte_Click(); });
    m_cmdReimprimir = new QPushButton(QStringLiteral("Ver  Comprobante"), centro);
    m_cmdReimprimir->setObjectName(QStringLiteral("CmdReimprimir"));
    m_cmdReimprimir->hide();
    connect(m_cmdReimprimir, &QPushButton::clicked, this, [this] { CmdReimprimir_Click(); });
    m_cmdChange = new QPushButton(QStringLiteral("Cambiar"), centro);
    m_cmdChange->setObjectName(QStringLiteral("cmdChange"));
    m_cmdChange->hide();
    connect(m_cmdChange, &QPushButton::clicked, this, [this] { cmdChange_Click(); });

    m_busqueda1 = new BusquedaCodigo(centro);
    m_busqueda1->setObjectName(QStringLiteral("BusquedaCodigo1"));
    m_busqueda1->hide();
    m_busqueda2 = new BusquedaCodigo(centro);
    m_busqueda2->setObjectName(QStringLiteral("BusquedaCodigo2"));
    m_busqueda2->hide();
    // Left for another control, the search gives what the clerk typed in it to its box (the host
    // taking a chosen code has the focus back already), which is then judged as the box is.
    connect(m_busqueda1, &BusquedaCodigo::PerdioFoco, this, [this] {
        const bool suya = m_campoTecleado && QApplication::focusWidget() == m_campoTecleado;
        if (m_campoTecleado && !suya && !m_busqueda1->Cerrado && !tomaBusquedaCampo(m_campoTecleado)) return;
        // The supplier's code, typed longer than its box, is refused there too.
        if (QLineEdit* duena = duenaBusquedaCabecera(); duena && duena != m_campoTecleado && !m_busqueda1->Cerrado &&
                                                        QApplication::focusWidget() != duena &&
                                                        !codigoCabeEnCampo(duena, m_busqueda1->TextoIngresado))
            return;
        m_busqueda1->hide();
        if (!m_campoTecleado || suya) return;
        QTimer::singleShot(0, this, [this] {
            QWidget* foco = QApplication::focusWidget();
            if (!m_campoTecleado || m_cerrando || !foco || foco->window() != this || foco == m_campoTecleado ||
                foco == m_barra)
                return;
            compuerta(foco);
        });
    });
    connect(m_busqueda2, &BusquedaCodigo::PerdioFoco, this, [this] {
        if (!m_busqueda2->Cerrado && m_editor2 && m_editor2->isOpen() && QApplication::focusWidget() != m_txtEdit2)
            tomaBusqueda(m_busqueda2, m_txtEdit2);
        m_busqueda2->hide();
    });

    setCentralWidget(centro);
    statusBar()->setObjectName(QStringLiteral("sbStatusBar"));
    ModGlobal::PreparaBarraEstado(statusBar());
    // Its panels are sized from the bar's width: they follow the window, never hold it wide.
    statusBar()->setSizePolicy(QSizePolicy::Ignored, statusBar()->sizePolicy().verticalPolicy());
    // The status panels are laid out over the bar's width: again once it has its real size.
    m_barraEstado = new QTimer(this);
    m_barraEstado->setSingleShot(true);
    m_barraEstado->setInterval(150);
    connect(m_barraEstado, &QTimer::timeout, this,
            [this] { silencioso([&] { ModGlobal::AjustaAnchosBarraEstado(statusBar()); }); });
    // A text written into a grid may need a wider column: fitted once the writing is done.
    m_ajusteColumnas = new QTimer(this);
    m_ajusteColumnas->setSingleShot(true);
    m_ajusteColumnas->setInterval(0);
    connect(m_ajusteColumnas, &QTimer::timeout, this, [this] { silencioso([&] { AnchoColumnasAlTexto(); }); });
    // Lines added with their texts are announced as an insertion, not as changed cells.
    for (widgets::FlexGrid* g : {m_grid1, m_grid2}) {
        connect(g->model(), &QAbstractItemModel::dataChanged, m_ajusteColumnas, qOverload<>(&QTimer::start));
        connect(g->model(), &QAbstractItemModel::rowsInserted, m_ajusteColumnas, qOverload<>(&QTimer::start));
        connect(g->model(), &QAbstractItemModel::modelReset, m_ajusteColumnas, qOverload<>(&QTimer::start));
    }
    m_ajusteMarco = new QTimer(this);
    m_ajusteMarco->setInterval(50);
    connect(m_ajusteMarco, &QTimer::timeout, this, [this] { ajusteMarcoPendiente(); });

    m_txtEditCaja = std::make_unique<CajaWidget>(m_txtEdit);
    m_txtEdit2Caja = std::make_unique<CajaWidget>(m_txtEdit2);
    for (QLineEdit* t : m_totales)
        m_totalesCaja.push_back(std::make_unique<CajaWidget>(t));
    m_grid1Caja = std::make_unique<GrillaWidget>(m_grid1);
    m_grid2Caja = std::make_unique<GrillaWidget>(m_grid2);
    m_pendientesCaja = std::make_unique<ListaWidget>(m_lvwPendientes);
    m_creditosCaja = std::make_unique<ListaWidget>(m_lvwCreditos);
    conectaListas();
    m_cmbOrdenCaja = std::make_unique<DesplegableWidget>(m_cmbOrden);
    m_cboUnegocioCaja = std::make_unique<DesplegableWidget>(m_cboUnegocio);
    m_cboCajaCaja = std::make_unique<DesplegableWidget>(m_cboCaja);
    instalaCampos();
    conectaConsultas();
    instalaEdicion();
    instalaTotales();
}

void FrmMvPagos::construyeCabecera(QWidget* padre) {
    auto* g = new QGridLayout(padre);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);
    const auto& campos = CamposCabecera();
    for (size_t i = 0; i < campos.size(); ++i) {
        auto* box = new QLineEdit(padre);
        box->setObjectName(QStringLiteral("txtfields"));
        box->setProperty("Index", int(i));
        box->setProperty("DataField", QString::fromLatin1(campos[i].dataField));
        box->setProperty("Tag", QString::fromLatin1(campos[i].tag));
        Dll_Texto::SetMaxLength(box, campos[i].maxLength);
        m_txtfields.push_back(box);
        m_campos.push_back(std::make_unique<CajaWidget>(box));
    }
    static const char* titulos[] = {
        "Proveedor:", "Fecha:", "Concepto:", "Total:", "Pago Nro:", "", "", "", ""};
    for (int i = 0; i < 9; ++i) {
        m_lblTitulo[size_t(i)] =
            nuevaEtiqueta(QStringLiteral("lblTitulo"), QString::fromUtf8(titulos[i]), padre, i);
        if (!*titulos[i]) m_lblTitulo[size_t(i)]->hide();
    }
    m_txtfields[1]->setReadOnly(true);
    m_txtfields[1]->setFocusPolicy(Qt::NoFocus);
    m_txtfields[0]->setFixedWidth(px(1600, padre));
    m_txtfields[2]->setFixedWidth(px(700, padre));
    m_txtfields[3]->setFixedWidth(px(1200, padre));
    m_txtfields[4]->setFixedWidth(px(400, padre));
    m_txtfields[5]->setFixedWidth(px(1300, padre));
    m_txtfields[7]->setFixedWidth(px(1500, padre));
    m_txtfields[8]->setFixedWidth(px(1300, padre));

    g->addWidget(m_lblTitulo[0], 0, 0);
    g->addWidget(m_txtfields[0], 0, 1);
    g->addWidget(m_txtfields[1], 0, 2, 1, 3);
    auto* numero = new QHBoxLayout;
    numero->setSpacing(2);
    numero->addWidget(m_lblTitulo[4]);
    numero->addWidget(m_txtfields[2]);
    numero->addWidget(m_txtfields[3]);
    numero->addWidget(m_txtfields[4]);
    numero->addStretch(1);
    g->addLayout(numero, 0, 5, 1, 3);

    g->addWidget(m_lblTitulo[1], 1, 0);
    g->addWidget(m_txtfields[5], 1, 1);
    g->addWidget(m_lblTitulo[2], 1, 2);
    g->addWidget(m_txtfields[6], 1, 3, 1, 2);
    g->addWidget(m_lblTitulo[3], 1, 5);
    g->addWidget(m_txtfields[7], 1, 6);
    auto* venc = new QHBoxLayout;
    venc->addWidget(nuevaEtiqueta(QStringLiteral("LblVencimiento"), QStringLiteral("Fecha Pago"), padre));
    venc->addWidget(m_txtfields[8]);
    venc->addStretch(1);
    g->addLayout(venc, 1, 7);

    g->addWidget(etiquetaAjustada(QStringLiteral("LblCuit"), padre), 2, 1);
    // The address and the postcode, locality and phone share the row up to the proforma box, half
    // each: columns 4 and 5 alone have no width of their own when the total is hidden.
    auto* datos = new QHBoxLayout;
    datos->setSpacing(12);
    datos->addWidget(etiquetaAjustada(QStringLiteral("LblDatos1"), padre), 1);
    datos->addWidget(etiquetaAjustada(QStringLiteral("LblDatos2"), padre), 1);
    g->addLayout(datos, 2, 2, 1, 4);
    m_chkProforma = new QCheckBox(QStringLiteral("Pagos Proformas"), padre);
    m_chkProforma->setObjectName(QStringLiteral("chkProforma"));
    // Only the user's click asks; ticks set by the program stop at the handler's first tests.
    connect(m_chkProforma, &QCheckBox::clicked, this, [this] { chkProforma_Click(); });
    g->addWidget(m_chkProforma, 2, 6);
    m_cmbOrden = new QComboBox(padre);
    m_cmbOrden->setObjectName(QStringLiteral("CmbOrden"));
    // Shown while the list is empty, before a supplier gives it orders.
    m_cmbOrden->setPlaceholderText(QStringLiteral("Seleccione la Orden a Liquidar"));
    // Wide enough for the placeholder and for an order's "O.de Pago: " item.
    m_cmbOrden->setMinimumWidth(
        std::max(px(3000, padre),
                 m_cmbOrden->fontMetrics().horizontalAdvance(m_cmbOrden->placeholderText()) + px(450, padre)));
    connect(m_cmbOrden, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (m_estado.mLiquidacion) servicios().AsiganarDatosOPG(*this);
    });
    g->addWidget(m_cmbOrden, 0, 8);
    auto* uneg = nuevaEtiqueta(QStringLiteral("LBLUNEG"), QString(), padre);
    uneg->setToolTip(QStringLiteral("Unidad de negocio"));
    g->addWidget(uneg, 2, 7);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(8, 0);
}

void FrmMvPagos::construyeCambio(QWidget* padre) {
    auto* h = new QHBoxLayout(padre);
    h->addWidget(new QLabel(QStringLiteral("Unidad de Negocio:"), padre));
    m_cboUnegocio = new QComboBox(padre);
    m_cboUnegocio->setObjectName(QStringLiteral("cboUnegocio"));
    m_cboUnegocio->setMinimumWidth(px(3500, padre));
    h->addWidget(m_cboUnegocio);
    h->addWidget(new QLabel(QStringLiteral("Caja:"), padre));
    m_cboCaja = new QComboBox(padre);
    m_cboCaja->setObjectName(QStringLiteral("cboCaja"));
    m_cboCaja->setMinimumWidth(px(3000, padre));
    h->addWidget(m_cboCaja);
    m_cmdSiguiente = new QPushButton(QStringLiteral("&Siguiente >>>"), padre);
    m_cmdSiguiente->setObjectName(QStringLiteral("cmdSiguiente"));
    h->addWidget(m_cmdSiguiente);
    h->addStretch(1);
    connect(m_cboUnegocio, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { cboUnegocio_Click(); });
    connect(m_cmdSiguiente, &QPushButton::clicked, this, [this] { cmdSiguiente_Click(); });
}

void FrmMvPagos::construyeDocumentos(QWidget* pagina) {
    m_label4 = nuevaEtiqueta(QStringLiteral("Label4"), QStringLiteral("&Comprobantes Pendientes"), pagina);
    m_chkMarcar = new QCheckBox(QStringLiteral("Marcar"), pagina);
    m_chkMarcar->setObjectName(QStringLiteral("ChkMarcar"));
    m_lvwPendientes = new widgets::ListView(pagina);
    m_lvwPendientes->setObjectName(QStringLiteral("LvwPendientes"));
    m_lvwPendientes->setCheckBoxes(true);
    m_label4->setBuddy(m_lvwPendientes);
    m_frmSaldos = new QFrame(pagina);
    m_frmSaldos->setObjectName(QStringLiteral("FrmSaldos"));
    auto* v = new QVBoxLayout(m_frmSaldos);
    v->setContentsMargins(4, 2, 4, 2);
    v->addWidget(nuevaEtiqueta(QStringLiteral("LblPendientes"), QString(), m_frmSaldos));
    v->addWidget(nuevaEtiqueta(QStringLiteral("lblCreditosPendientes"), QString(), m_frmSaldos));
    v->addWidget(nuevaEtiqueta(QStringLiteral("LblSaldo"), QString(), m_frmSaldos));
    m_frmSaldos->setFixedHeight(px(900, pagina));
    m_label1 = nuevaEtiqueta(QStringLiteral("Label1"), QStringLiteral("Comprobantes a Pagar"), pagina);
    m_grid1 = new widgets::FlexGrid(pagina);
    m_grid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid1->setFixedRows(1);
    m_grid1->setFixedCols(0);
    m_txtEdit = new QLineEdit(m_grid1);
    m_txtEdit->setObjectName(QStringLiteral("TxtEdit"));
    m_txtEdit->hide();
    // Stored positions: captions at the top, the lists below them.
    m_label4->setGeometry(px(60, pagina), px(60, pagina), px(3000, pagina), px(255, pagina));
    m_chkMarcar->setGeometry(px(3100, pagina), px(40, pagina), px(1200, pagina), px(285, pagina));
    m_lvwPendientes->move(px(60, pagina), px(360, pagina));
    // Its height as the caption beside it: the default height centred the text down into the grid.
    m_label1->setGeometry(px(5000, pagina), px(60, pagina), px(3000, pagina), px(255, pagina));
    m_grid1->setGeometry(px(5000, pagina), px(360, pagina), px(6000, pagina), px(3000, pagina));
    m_lvwPendientes->resize(px(4700, pagina), px(3000, pagina));
}

void FrmMvPagos::construyeMedios(QWidget* pagina) {
    m_frmMedios = new QWidget(pagina);
    m_frmMedios->setObjectName(QStringLiteral("FrmMediosDePago"));
    m_label2 = nuevaEtiqueta(QStringLiteral("Label2"), QStringLiteral("Medios de Pago"), m_frmMedios);
    m_label2->setGeometry(0, px(60, pagina), px(3000, pagina), px(255, pagina));
    m_grid2 = new widgets::FlexGrid(m_frmMedios);
    m_grid2->setObjectName(QStringLiteral("MSFlexGrid2"));
    m_grid2->setFixedRows(1);
    m_grid2->setFixedCols(0);
    // Stored size: the means grid is set up wide until the window lays it out.
    m_grid2->setGeometry(0, px(330, pagina), px(11700, pagina), px(2500, pagina));
    m_txtEdit2 = new QLineEdit(m_grid2);
    m_txtEdit2->setObjectName(QStringLiteral("txtEdit2"));
    m_txtEdit2->hide();
    m_label3 = nuevaEtiqueta(QStringLiteral("Label3"), QStringLiteral("&Anticipos/Creditos sin Imputar"),
                             m_frmMedios);
    m_label3->resize(px(3000, pagina), px(255, pagina));
    m_lvwCreditos = new widgets::ListView(m_frmMedios);
    m_lvwCreditos->setObjectName(QStringLiteral("LvwCreditos"));
    m_lvwCreditos->setCheckBoxes(true);
    m_label3->setBuddy(m_lvwCreditos);

    m_frmTotales = new QFrame(m_frmMedios);
    m_frmTotales->setObjectName(QStringLiteral("FrmTotales"));
    static_cast<QFrame*>(m_frmTotales)->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(m_frmTotales);
    g->setContentsMargins(4, 2, 4, 2);
    g->setVerticalSpacing(1);
    static const char* nombres[] = {"TxtTot_Cobrado", "TxtTot_Creditos",   "TxtTot_RetIB",
                                    "TxtTot_RetIVA",  "TxtTot_RetGan",     "TxtTot_RetSUSS",
                                    "TxtTot_Debitos", "TxtTot_Descuentos", "TxtAnticipo"};
    for (size_t i = 0; i < m_totales.size(); ++i) {
        auto* box = new QLineEdit(m_frmTotales);
        box->setObjectName(QString::fromLatin1(nombres[i]));
        box->setAlignment(Qt::AlignRight);
        box->setFixedWidth(px(1500, pagina));
        m_totales[i] = box;
    }
    const struct {
        const char* titulo;
        TotalPago caja;
        int codigo; // header field of the withholding code, -1 none
    } filas[] = {
        {"Total Debitos", TotalPago::Debitos, -1},
        {"Creditos", TotalPago::Creditos, -1},
        {"Descuentos", TotalPago::Descuentos, -1},
        {"Ret. Ganancias", TotalPago::RetGan, 9},
        {"Ret. IIBB", TotalPago::RetIB, 10},
        {"Otras Retenciones....", TotalPago::RetIVA, 11},
        {"Ret. SUSS", TotalPago::RetSUSS, 12},
        {"Total Pagado", TotalPago::Cobrado, -1},
        {"Anticipo a Generar", TotalPago::Anticipo, -1},
    };
    int r = 0;
    for (const auto& f : filas) {
        // The advance's caption is lblTitulo(9): the totals write what the difference means there.
        if (f.caja == TotalPago::Anticipo)
            m_lblTitulo[9] = nuevaEtiqueta(QStringLiteral("lblTitulo"), QStringLiteral("Anticipo a Generar"),
                                           m_frmTotales, 9);
        g->addWidget(f.caja == TotalPago::Anticipo ? m_lblTitulo[9]
                                                   : new QLabel(QString::fromUtf8(f.titulo), m_frmTotales),
                     r, 0);
        if (f.codigo >= 0) {
            QLineEdit* codigo = m_txtfields[size_t(f.codigo)];
            codigo->setParent(m_frmTotales);
            codigo->setFixedWidth(px(600, pagina));
            g->addWidget(codigo, r, 1);
        }
        g->addWidget(m_totales[size_t(f.caja)], r, 2);
        ++r;
    }
    m_frmTotales->setFixedSize(px(4300, pagina), px(2900, pagina));
    for (int i = 0; i < 8; ++i) {
        m_lblDetalle[size_t(i)] =
            nuevaEtiqueta(QStringLiteral("lblDetalleRetencion"), QString(), m_frmMedios, i);
        m_lblDetalle[size_t(i)]->resize(px(2600, pagina), px(225, pagina));
        m_lblTotRet[size_t(i)] = nuevaEtiqueta(QStringLiteral("lblTotRet"), QString(), m_frmMedios, i);
        m_lblTotRet[size_t(i)]->resize(px(1300, pagina), px(225, pagina));
        m_lblTotRet[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_chkManual = new QCheckBox(QStringLiteral("Importe de retenciones Manual"), m_frmMedios);
    m_chkManual->setObjectName(QStringLiteral("ChkManual"));
    m_chkManual->adjustSize();
}

void FrmMvPagos::instalaCampos() {
    // The form's own keys see the fields' keys first through its filter on the application.
    m_eventosCampos = new EventosCampos(*this, m_txtfields, [this](QLineEdit* box) {
        if (!validaCampo(box)) m_estado.mErrorValidacion = true;
    });
}

bool FrmMvPagos::validaCampo(QLineEdit* box) {
    CajaTexto* caja = nullptr;
    for (auto& c : m_campos)
        if (c->box() == box) caja = c.get();
    if (!caja) return true;
    m_estado.mErrorValidacion = false;
    const bool ok = servicios().CampoValida(*this, *caja) && !m_estado.mErrorValidacion;
    // A date or code typed and taken is the box's value now; refused, it is judged again whichever
    // way the clerk leaves it.
    if (ok && box == m_campoTecleado) {
        m_campoTecleado = nullptr;
        m_campoRechazado = false;
    } else if (!ok && campoJuzgado(box)) {
        campoTecleado(box, box->text());
        m_campoRechazado = true;
    }
    return ok;
}

// ---- State interface over the widgets ----

// Controls by name (and index), found once; a name not found makes the index be built again,
// for controls added after the first look.
QWidget* FrmMvPagos::buscaControl(const QString& clave) const {
    auto it = m_controles.constFind(clave);
    if (it != m_controles.constEnd() && it.value()) return it.value();
    m_controles.clear();
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString n = w->objectName().toLower();
        if (n.isEmpty()) continue;
        const QVariant idx = w->property("Index");
        const QString conIndice =
            n + QLatin1Char('#') + (idx.isValid() ? QString::number(idx.toInt()) : QStringLiteral("-1"));
        if (!m_controles.contains(conIndice)) m_controles.insert(conIndice, w);
        if (!m_controles.contains(n)) m_controles.insert(n, w);
    }
    return m_controles.value(clave);
}

QWidget* FrmMvPagos::control(const QString& nombre) const {
    if (nombre.compare(QLatin1String("FrmEnc"), Qt::CaseInsensitive) == 0) return m_frmEnc;
    return buscaControl(nombre.toLower());
}

QLabel* FrmMvPagos::etiqueta(const QString& nombre, int indice) const {
    const QString n = nombre.toLower();
    return qobject_cast<QLabel*>(
        buscaControl(indice < 0 ? n : n + QLatin1Char('#') + QString::number(indice)));
}

ListaDesplegable& FrmMvPagos::Desplegable(const QString& nombre) {
    if (nombre.compare(QLatin1String("cboUnegocio"), Qt::CaseInsensitive) == 0) return *m_cboUnegocioCaja;
    if (nombre.compare(QLatin1String("cboCaja"), Qt::CaseInsensitive) == 0) return *m_cboCajaCaja;
    return *m_cmbOrdenCaja;
}

QString FrmMvPagos::Etiqueta(const QString& nombre, int indice) const {
    QLabel* l = etiqueta(nombre, indice);
    return l ? l->text() : QString();
}

void FrmMvPagos::setEtiqueta(const QString& nombre, const QString& texto, int indice) {
    if (QLabel* l = etiqueta(nombre, indice)) l->setText(texto);
}

bool FrmMvPagos::Marcado(const QString& nombre) const {
    auto* c = qobject_cast<QCheckBox*>(control(nombre));
    return c && c->isChecked();
}

void FrmMvPagos::setMarcado(const QString& nombre, bool on) {
    if (auto* c = qobject_cast<QCheckBox*>(control(nombre))) c->setChecked(on);
}

bool FrmMvPagos::Visible(const QString& nombre) const {
    QWidget* w = control(nombre);
    return w && !w->isHidden();
}

void FrmMvPagos::setVisible(const QString& nombre, bool on) {
    if (QWidget* w = control(nombre)) w->setVisible(on);
}

bool FrmMvPagos::Habilitado(const QString& nombre) const {
    QWidget* w = control(nombre);
    return w && w->isEnabled();
}

void FrmMvPagos::setHabilitado(const QString& nombre, bool on) {
    if (QWidget* w = control(nombre)) w->setEnabled(on);
}

QString FrmMvPagos::TagReimprimir() const {
    return m_cmdReimprimir->property("Tag").toString();
}

void FrmMvPagos::setTagReimprimir(const QString& tag) {
    m_cmdReimprimir->setProperty("Tag", tag);
}

int FrmMvPagos::Tab() const {
    return m_tab->Tab();
}

void FrmMvPagos::setTab(int tab) {
    m_tab->setTab(tab);
}

void FrmMvPagos::setBotonHabilitado(const QString& clave, bool on) {
    m_barra->SetItemEnabled(clave, on);
}

bool FrmMvPagos::BotonHabilitado(const QString& clave) const {
    return m_barra->ItemEnabled(clave);
}

bool FrmMvPagos::ImpresoraChecked() const {
    return m_barra->ImpresoraChecked();
}

bool FrmMvPagos::CompartirChecked() const {
    return m_barra->CompartirChecked();
}

int FrmMvPagos::TextWidth(const QString& texto) const {
    return widgets::textWidthTwips(font(), texto, this);
}

void FrmMvPagos::ActualizaBarraEstado(const QString& texto) {
    FormularioPago::ActualizaBarraEstado(texto);
    ModGlobal::ActualizaBarraEstado(statusBar(), texto);
}

QStatusBar* FrmMvPagos::sbStatusBar() const {
    return const_cast<FrmMvPagos*>(this)->statusBar();
}

void FrmMvPagos::InicializaGrids() {
    InicializaGridsPago(*this);
    AnchoColumnasAlTexto();
    // The box forgotten with the old order is the one the clerk is in, when that is a header box
    // (a supplier confirmed in its box); else the next box the clerk goes to.
    for (QLineEdit* c : m_txtfields)
        if (c == QApplication::focusWidget()) sigueFoco(c);
}

// Every figure reads whole: the boxes and labels that show amounts shrink their font for a text
// that would not fit, and a grid's column widens as soon as a cell's figure needs it.
void FrmMvPagos::cifrasEnteras() {
    for (QLineEdit* caja : m_totales)
        formkit::MantieneCifraEntera(caja);
    for (QLabel* l : m_lblTotRet)
        formkit::MantieneCifraEntera(l);
    for (const char* n : {"LblPendientes", "lblCreditosPendientes", "LblSaldo"})
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(n))) formkit::MantieneCifraEntera(l);
    // The columns widen by the timer that fits them to their texts once a writing is done.
}

void FrmMvPagos::AnchoColumnasAlTexto() {
    // Columns keep their order and names; one too narrow for its heading ("Let", "Base Imponible")
    // or for a text it holds ("Banco Nacion cuenta corriente") grows, up to 40 characters. Each
    // grid's texts are measured as they change, not all again after every tick.
    for (size_t k = 0; k < m_anchoTextos.size(); ++k) {
        widgets::FlexGrid* g = k == 0 ? m_grid1 : m_grid2;
        if (!m_anchoTextos[k]) m_anchoTextos[k] = new AnchoColumnas(g);
        AnchoColumnas& medida = *m_anchoTextos[k];
        const QFontMetrics celda(g->font());
        const int margen = 12;
        const int tope = celda.horizontalAdvance(QString(40, u'X'));
        for (int c = 0; c < g->Cols(); ++c) {
            const int actual = g->ColWidth(c);
            if (actual <= 0) continue; // hidden columns stay hidden
            const int necesario = tw(std::min(medida.necesario(c), tope) + margen, g);
            if (necesario > actual) g->setColWidth(c, necesario);
        }
    }
}

void FrmMvPagos::DetalleOn(bool on) {
    DetalleOnPago(*this, on);
}

void FrmMvPagos::ObtieneTotales(platform::Currency& importeEnMediosDePago) {
    servicios().ObtieneTotales(*this, importeEnMediosDePago);
}

void FrmMvPagos::Inicializa() {
    // A new order reads the file again: a damage met by the last one is told again if met again.
    platform::danos::Olvida();
    ContextoReset c;
    c.lineaComando = lineaComando();
    c.parametroAdicional = ModGlobal::gParametroAdicional;
    c.verProforma = ModGlobal::gUsaFacturaProforma;
    c.tabla = &m_rsTabla;
    InicializaPago(*this, servicios(), c);
}

QString FrmMvPagos::lineaComando() const {
    return m_lineaComando ? *m_lineaComando : QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
}

// ---- Load, unload, table, toolbar ----

void FrmMvPagos::Form_Load() {
    ModoPago modo;
    std::vector<platform::StepRunner::Step> pasos = {
        [&] { ModGlobal::AplicaEstiloFormulario(this, true, -1); },
        [&] {
            m_barra->setThemeProperty(1);
            m_barra->setTopOffset(90);
        },
        [&] {
            m_busqueda1->hide();
            m_busqueda2->hide();
            m_busqueda1->setGConnString(gDB().gConnString);
            m_busqueda2->setGConnString(gDB().gConnString);
        },
        // The connection keeps the start-up's read uncommitted for the lists; the save reads
        // committed data on its own (pago::LecturaConfirmada).
        [&] {},
        [&] { CargarBotones(); },
        [&] { MostrarCambioUNegocio(true); },
        [&] { ModGlobal::ActualizaBarraEstado(statusBar(), m_mensajeEstado); },
        [&] { gFunciones().PreparaFormulario(this, false); },
        [&] { ModGlobal::AplicaIconoFormulario(this); },
        [&] {
            m_cmbOrden->hide();
            m_estado.mTC = QStringLiteral("PG");
            m_estado.mOrdenDePago = false;
            setWindowTitle(QStringLiteral("Pago a Proveedores"));
        },
        [&] {
            const bool gan = servicios().EsAgenteRetencion();
            m_estado.mAgenteRetencion = gan || servicios().EsAgenteRetencionGanancias();
        },
        [&] { m_tab->setTabVisible(1, true); },
        [&] { m_txtfields[6]->setFixedWidth(px(8295, this)); },
        [&] { m_estado.mMezclarProformas = esSi(QStringLiteral("MezclarProformas")); },
        [&] {
            modo = ModoDesdeParametro(ModGlobal::gParametroAdicional);
            m_estado.mTC = modo.mTC;
            m_estado.mOrdenDePago = modo.mOrdenDePago;
            m_estado.mSinMedios = modo.mSinMedios;
            m_estado.mLiquidacion = modo.mLiquidacion;
            setWindowTitle(modo.caption);
            m_cmbOrden->setVisible(modo.cmbOrdenVisible);
            if (!modo.lblTitulo4.isEmpty()) m_lblTitulo[4]->setText(modo.lblTitulo4);
        },
        [&] { m_barra->setImpresoraVisible(true); },
        [&] {
            if (m_estado.mOrdenDePago || m_estado.mLiquidacion) m_txtfields[6]->setFixedWidth(px(5655, this));
        },
        // Without the right to see proformas the box is never ticked: a hidden tick would
        // make plain payments proforma ones.
        [&] { m_chkProforma->setChecked(modo.proforma && ModGlobal::gUsaFacturaProforma); },
        [&] {
            CajaTexto* total = Campo(QStringLiteral("Total"));
            total->setEnabled(m_estado.mOrdenDePago);
            total->setVisible(m_estado.mOrdenDePago || m_estado.mLiquidacion);
            m_lblTitulo[3]->setVisible(m_estado.mOrdenDePago || m_estado.mLiquidacion);
            CajaTexto* venc = Campo(QStringLiteral("Vencimiento"));
            venc->setVisible(m_estado.mOrdenDePago);
            venc->setEnabled(m_estado.mOrdenDePago);
            setVisible(QStringLiteral("LblVencimiento"), m_estado.mOrdenDePago);
            setHabilitado(QStringLiteral("LblVencimiento"), m_estado.mOrdenDePago);
        },
        [&] {
            m_estado.mTabla = QStringLiteral("MV_ASIENTOS");
            AbrirRecordset(m_estado.mTabla);
        },
        [&] { Inicializa(); },
        [&] {
            const QString puesto = ModGlobal::gPuestoTrabajo;
            m_barra->setImpresoraChecked(LeeInterruptor(
                gIni().LeerClave(ArchivoIni(), SeccionIni(), puesto + QStringLiteral("ImprimeReciboPago"),
                                 QStringLiteral("0"))));
            m_barra->setCompartirChecked(LeeInterruptor(
                gIni().LeerClave(ArchivoIni(), SeccionIni(), puesto + QStringLiteral("MensajeReciboPago"),
                                 QStringLiteral("0"))));
        },
        [&] {
            m_totales[size_t(TotalPago::RetGan)]->setEnabled(servicios().EsAgenteRetencionGanancias());
            for (TotalPago t : {TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
                m_totales[size_t(t)]->setEnabled(m_estado.mAgenteRetencion);
        },
        [&] { m_chkManual->setEnabled(gDB().gEsAdmin); },
        // Where the clerk left the window on this workstation; the first time, the screen's height.
        [&] {
            if (!testAttribute(Qt::WA_Resized)) RestauraVentana();
        },
    };
    platform::StepRunner runner(
        [](const platform::VbError& e) { return gFunciones().TratarError(e, std::nullopt, QString()); });
    runner.run(pasos);
    platform::DialogService::setParentWindow(this);
    // A -wal left beside the database by a program that ended, set aside or folded in when the file
    // was opened: told once, so the clerk checks the last orders.
    if (const QStringList wal = db::TomaAvisosWalDejado(); !wal.isEmpty())
        platform::MsgBox(wal.join(QStringLiteral("\r\n")), mb::Exclamation, QStringLiteral("Aviso al Operador"));
    // Orders saved without their cost-centre distribution because the program was ended
    // meanwhile, and lines of the list that cannot be read (each may be one): told until a clerk
    // accepts the notice, so the clerk completes them. An answer nobody gave (no screen, a signal)
    // is no acceptance: the next start tells them again.
    QList<pago::LineaIlegible> ilegibles;
    const QStringList sinCentros = pago::LeeSinCentrosCosto(&ilegibles);
    if (!sinCentros.isEmpty() || !ilegibles.isEmpty()) {
        QStringList lineas;
        for (const QString& orden : sinCentros)
            lineas << pago::MensajeSinCentrosCosto(orden);
        for (const pago::LineaIlegible& l : ilegibles)
            lineas << pago::MensajeLineaIlegible(l);
        platform::MsgBox(lineas.join(QStringLiteral("\r\n")) +
                             QStringLiteral("\r\nComplete su distribución de centros de costo."),
                         mb::Exclamation, QStringLiteral("Aviso al Operador"));
        if (platform::UltimaRespuestaDeUnaPersona()) pago::QuitaSinCentrosCosto(sinCentros, ilegibles);
    }
}

void FrmMvPagos::CierraPorSenal() {
    platform::PideCierre();
    // A dialog open now (a question of the save, the cost-centre window) is answered as Esc
    // answers it; one opened later shows nothing (the dialog service logs it).
    auto* respuestas = new QTimer(this);
    connect(respuestas, &QTimer::timeout, this, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    respuestas->start(20);
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    if (m_enComando > 0) {
        // From inside the command's own events: it finishes (commits or rolls back) first.
        m_cierrePendiente = true;
        return;
    }
    Form_Unload();
}

void FrmMvPagos::Form_Unload() {
    if (Descarga()) platform::ExitHook::exitProgram(0);
}

bool FrmMvPagos::Descarga() {
    if (m_cerrando) return false;
    m_cerrando = true;
    platform::StepRunner runner([](const platform::VbError& e) {
        return gFunciones().TratarError(e, std::nullopt, QStringLiteral("Form_Unload"));
    });
    // What no save confirmed is rolled back, never committed half done.
    runner.run({[&] { servicios().ConfirmaTransacciones(true); }, [&] { GuardaVentana(); },
                [&] {
                    if (m_rsTabla.State() != db::adStateClosed) m_rsTabla.Close();
                },
                [&] { hide(); }, [&] { platform::DialogService::setParentWindow(nullptr); }});
    return true;
}

void FrmMvPagos::AbrirRecordset(const QString& tabla) {
    platform::StepRunner runner([](const platform::VbError& e) {
        return gFunciones().TratarError(e, std::nullopt, QStringLiteral("Abrir Recordser"));
    });
    runner.run({[&] { servicios().AbreTablaFormulario(tabla, m_rsTabla); }});
}

void FrmMvPagos::AsignarDatos() {
    platform::StepRunner runner([](const platform::VbError& e) {
        return gFunciones().TratarError(e, std::nullopt, QStringLiteral("Asignar Datos"));
    });
    runner.run({[&] { InicializaGrids(); }});
}

void FrmMvPagos::CargarBotones() {
    UtilBrix& b = *m_barra;
    b.LoadIconsFromFolder(gFunciones().RutaConBarra(gFunciones().CarpetaPrograma()) +
                          QStringLiteral("img_menu"));
    b.ClearItems();
    b.setConTitulo(true);
    b.AddItem(QStringLiteral("NUEVO"), QStringLiteral("Nuevo"), QStringLiteral("Crear nuevo"));
    b.AddItem(QStringLiteral("CONSULTAR"), QStringLiteral("Consultar"), QStringLiteral("Consultar"));
    b.AddItem(QStringLiteral("Planilla"), QStringLiteral("Planilla"), QStringLiteral("Planilla"));
    b.SetItemAttention(QStringLiteral("Planilla"), true);
    b.AddItem(QStringLiteral("Comprobante"), QStringLiteral("Comprobante"),
              QStringLiteral("Ver Comprobante"));
    b.AddItem(QStringLiteral("CuentaCorriente"), QStringLiteral("Cta.Cte"), QStringLiteral("Ver Cta.Cte"));
    b.AddItem(QStringLiteral("UNIDADNEGOCIO"), QStringLiteral("Unidad de Negocio"),
              QStringLiteral("Unidad de negocio"));
    b.AddItem(QStringLiteral("CANCELAR"), QStringLiteral("Cancelar"),
              QStringLiteral("Cancelar edicion en curso"));
    b.AddItem(QStringLiteral("GRABAR"), QStringLiteral("Grabar"), QStringLiteral("Grabar cambios"));
    b.AddItem(QStringLiteral("CERRAR"), QStringLiteral("Cerrar"), QStringLiteral("Cerrar formulario"));
    b.setGroupBreakAfterTag(QStringLiteral("CERRAR"));
    b.setGroupGap(300);
    b.AddItem(QStringLiteral("IMPRESORA"), QStringLiteral("Imprimir"));
    b.setImpresoraCheckable(true);
    b.setImpresoraChecked(false);
    b.AddItem(QStringLiteral("COMPARTIR"), QStringLiteral("Compartir"), QStringLiteral("Compartir"));
    b.setCompartirCheckable(true);
    b.setCompartirChecked(false);
}

void FrmMvPagos::GuardarOpcionesImpresion() {
    const QString puesto = ModGlobal::gPuestoTrabajo;
    gIni().GrabarClave(ArchivoIni(), SeccionIni(), puesto + QStringLiteral("ImprimeReciboPago"),
                       m_barra->ImpresoraChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    gIni().GrabarClave(ArchivoIni(), SeccionIni(), puesto + QStringLiteral("MensajeReciboPago"),
                       m_barra->CompartirChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void FrmMvPagos::AbrirComprobanteDesdePlanilla(const QString& tipo, const QString& cuenta,
                                               const QString& id) {
    QString cta;
    const auto preseleccion = [&] {
        m_estado.mTCPreseleccion = tipo.trimmed().toUpper();
        cta = cuenta.trimmed();
        m_estado.mCptePreseleccion = id.trimmed();
    };
    silencioso(preseleccion);
    if (m_estado.mTCPreseleccion.isEmpty() || cta.isEmpty() || id.size() < 13) return;
    // A code search left open over the header belongs to the order being replaced: its close
    // would write back the prefix it was opened on.
    silencioso([&] {
        m_busqueda1->hide();
        m_busqueda2->hide();
    });
    silencioso([&] { Inicializa(); });
    silencioso(preseleccion);
    silencioso([&] {
        show();
        raise();
        setWindowState(windowState() & ~Qt::WindowMinimized);
    });
    silencioso([&] {
        m_chkProforma->setChecked(
            m_estado.mTCPreseleccion.compare(QLatin1String("FPC"), Qt::CaseInsensitive) == 0);
    });
    silencioso([&] {
        m_txtfields[0]->setText(cta);
        validaCampo(m_txtfields[0]);
    });
}

void FrmMvPagos::vuelveAlEditorMedios() {
    if (!m_editor2->isOpen()) return;
    if (m_tab->Tab() != 1) {
        const QScopedValueRollback<bool> volviendo(m_volviendoDeTab, true);
        silencioso([&] { m_tab->setTab(1); });
    }
    m_txtEdit2->setFocus(Qt::OtherFocusReason);
}

void FrmMvPagos::SSTab1_Click(int anterior) {
    // The box left open on the tab the clerk leaves passes its cell's rule first; refused, the
    // clerk is taken back to it.
    if (m_volviendoDeTab) return;
    // A means box refused stays open on its cell for the clerk to come back to.
    if (anterior == 1 && m_editor2->isOpen()) m_editor2->leaveOutside(widgets::GridCellEditor::WriteBack::GotFocus);
    widgets::GridCellEditor* abierto = anterior == 0 ? m_editor1 : nullptr;
    if (abierto && abierto->isOpen() && !abierto->leave(widgets::GridCellEditor::WriteBack::GotFocus)) {
        m_volviendoDeTab = true;
        silencioso([&] { m_tab->setTab(anterior); });
        m_volviendoDeTab = false;
        (anterior == 0 ? m_txtEdit : m_txtEdit2)->setFocus();
        return;
    }
    const int tab = m_tab->Tab();
    if (tab == 0) {
        silencioso([&] {
            m_grid1->setCol(0);
            m_grid1->setRow(1);
        });
        silencioso([&] { m_grid1->setFocus(); });
    } else if (tab == 1) {
        silencioso([&] { servicios().CalculaRetencionAnterior(*this); });
        // Back to a box left open: the cursor stays on its line (Delete takes it away).
        if (!m_editor2->isOpen())
            silencioso([&] {
                m_grid2->setCol(0);
                m_grid2->setRow(1);
            });
        silencioso([&] { m_grid2->setFocus(); });
        silencioso([&] {
            platform::Currency cero;
            ObtieneTotales(cero);
        });
    }
}

void FrmMvPagos::chkProforma_Click() {
    if (m_cambiandoProforma) return;
    if (m_txtfields[1]->text().isEmpty()) return;
    const bool marcado = m_chkProforma->isChecked();
    if (marcado == m_estado.mProforma) return;
    const QString pregunta = m_estado.mProforma
                                 ? QStringLiteral("¿esta seguro de cambiar Pagos Proforma a Pagos? ")
                                 : QStringLiteral("¿esta seguro de cambiar Pagos a Pagos Proforma?");
    if (platform::MsgBox(pregunta, mb::YesNo + mb::Information, QStringLiteral("Aviso al Operador")) !=
        mb::Yes) {
        m_cambiandoProforma = true;
        m_chkProforma->setChecked(m_estado.mProforma);
        m_cambiandoProforma = false;
        return;
    }
    m_estado.mProforma = marcado;
    validaCampo(m_txtfields[0]);
}

// ---- Commands ----

namespace {

int PreguntaAbandonar() {
    return platform::MsgBox(QStringLiteral("¿Realmente desea abandonar la carga de datos?"),
                            mb::YesNo + mb::Question + mb::DefaultButton2,
                            QStringLiteral("Aviso al Operador"));
}

enum class Paso { Sigue, Sale };

// A step of the dispatcher: error 5 is passed over; the others are asked about.
Paso pasoComando(const std::function<void()>& f) {
    for (;;) {
        try {
            f();
            return Paso::Sigue;
        } catch (const platform::VbError& e) {
            if (e.number() == platform::err::InvalidProcedureCall) return Paso::Sigue;
            const int r = gFunciones().TratarError(e, std::nullopt, QStringLiteral("UtilBrix1_click"));
            if (r == mb::Retry) continue;
            if (r == mb::Ignore) return Paso::Sigue;
            return Paso::Sale;
        }
    }
}

bool es(const QString& clave, const char* texto) {
    return clave.compare(QLatin1String(texto), Qt::CaseInsensitive) == 0;
}

} // namespace

void FrmMvPagos::UtilBrix1_click(const QString& claveRecibida) {
    const QString clave = claveRecibida.toUpper();
    // Whatever happens, also when the user leaves an error question, the command ends here.
    struct Cierre {
        FrmMvPagos* f;
        ~Cierre() {
            f->m_estado.mGrabando = false;
            f->m_barra->setCtlEnabled(true);
            // A signal that came meanwhile ends the program now that the command is over.
            if (--f->m_enComando == 0 && f->m_cierrePendiente)
                QMetaObject::invokeMethod(f, &FrmMvPagos::Form_Unload, Qt::QueuedConnection);
        }
    } cierre{this};
    ++m_enComando;

    // A box left open passes its rule before the command acts; NUEVO, CANCELAR and CERRAR throw
    // its text away (the clerk is never held by a value refused), and the lookup writes into it.
    if (!es(clave, "NUEVO") && !es(clave, "CANCELAR") && !es(clave, "CERRAR") && !es(clave, "CONSULTAR") &&
        !compuerta(nullptr))
        return;

    if (es(clave, "COMPARTIR") || es(clave, "IMPRESORA") || es(clave, "IMPRIMIR")) {
        pasoComando([&] { GuardarOpcionesImpresion(); });
    } else if (es(clave, "CUENTACORRIENTE") || es(clave, "Cta.Cte")) {
        pasoComando([&] { CmdCtaCte_Click(); });
    } else if (es(clave, "Comprobante")) {
        pasoComando([&] { CmdReimprimir_Click(); });
    } else if (es(clave, "UNIDADNEGOCIO") || es(clave, "Unidad de Negocio")) {
        pasoComando([&] { cmdChange_Click(); });
    } else if (es(clave, "NUEVO")) {
        if (pasoComando([&] { Inicializa(); }) == Paso::Sale) return;
        m_estado.mAlta = true;
        m_estado.mBaja = false;
        m_estado.mModificacion = false;
        pasoComando([&] { m_txtfields[0]->setFocus(); });
    } else if (es(clave, "GRABAR")) {
        grabar();
    } else if (es(clave, "PLANILLA")) {
        pasoComando([&] { servicios().MostrarPlanillaDatos(*this); });
    } else if (es(clave, "CONSULTAR")) {
        pasoComando([&] { servicios().CmdConsultar(*this); });
    } else if (es(clave, "CERRAR")) {
        Form_Unload();
    } else if (es(clave, "CANCELAR")) {
        int respuesta = mb::No;
        if (pasoComando([&] { respuesta = PreguntaAbandonar(); }) == Paso::Sale || respuesta != mb::Yes)
            return;
        if (!m_estado.mCuentaInicial.trimmed().isEmpty() && !m_estado.mErrorValidacion) {
            Form_Unload();
            return;
        }
        if (pasoComando([&] { Inicializa(); }) == Paso::Sale) return;
        pasoComando([&] { AbrirRecordset(m_estado.mTabla); });
    }
    // "BORRAR", "REPORTE" and any other key do nothing.
}

QString FrmMvPagos::numeroEnPantalla() {
    QString id;
    silencioso([&] {
        id = (TextoCampo(QStringLiteral("SUCURSAL")) + TextoCampo(QStringLiteral("NUMERO")) +
              TextoCampo(QStringLiteral("LETRA")))
                 .trimmed();
    });
    return id;
}

void FrmMvPagos::grabar() {
    // An order that met a damaged file cannot be saved; the clerk was told when it was met.
    if (platform::danos::Danado()) {
        platform::danos::Avisa();
        return;
    }
    EstadoPago& e = m_estado;
    // A box still open holds what the clerk typed last; it reaches its cell (and the totals) as
    // if the grid had taken the focus back, so the order is checked and saved with it.
    // Its cell's rule runs first: a refused text keeps the box open and nothing is saved.
    if (!cierraEditores()) return;
    e.mGrabando = true;
    // From F2 until the save ends; then the last order saved, this one when it was.
    struct Barra {
        FrmMvPagos* f;
        ~Barra() { ModGlobal::ActualizaBarraEstado(f->statusBar(), f->m_mensajeEstado); }
    } barra{this};
    ModGlobal::ActualizaBarraEstado(statusBar(), QStringLiteral("Grabando..."));
    // The questions on the paid total are answered once per command, not at each renumbering.
    e.mDiferenciaConfirmada = false;
    const QString mostrado = numeroEnPantalla();
    bool validos = false;
    if (pasoComando([&] { validos = servicios().DatosValidos(*this); }) == Paso::Sale || !validos) return;
    // The checks left their own mark there.
    ModGlobal::ActualizaBarraEstado(statusBar(), QStringLiteral("Grabando..."));
    int intentos = 0;
    QString asignado;
    for (;;) {
        if (intentos > 20) {
            platform::MsgBox(
                QStringLiteral(
                    "Se ha detectado la numeracion duplicada!\r\nCambie la misma y vuelva a intentarlo!"),
                mb::Information, QStringLiteral("Atencion"));
            return;
        }
        if (pasoComando([&] { servicios().ActualizarDatos(*this); }) == Paso::Sale) return;
        // The save draws the number again under its lock: one taken meanwhile by another station
        // is replaced there, and the clerk is told as after a duplicate, saved or not.
        if (!e.mNumeracionDuplicada && numeroEnPantalla() != mostrado) asignado = numeroEnPantalla();
        pasoComando([&] { gDisplay().CartelCerrar(); });
        if (e.mNumeracionDuplicada) {
            ++intentos;
            e.mErrorValidacion = false;
            QString suc = TextoCampo(QStringLiteral("SUCURSAL"));
            QString num = TextoCampo(QStringLiteral("NUMERO"));
            QString let = TextoCampo(QStringLiteral("LETRA"));
            if (pasoComando([&] {
                    servicios().Obtener_Nro_Comprobante(servicios().FNTC(*this), suc, num, let, false, true,
                                                        QString(), QString(), false);
                }) == Paso::Sale)
                return;
            setTextoCampo(QStringLiteral("SUCURSAL"),
                          platform::Format(QVariant(suc.trimmed().toLongLong()), QStringLiteral("0000")));
            setTextoCampo(QStringLiteral("NUMERO"),
                          platform::Format(QVariant(num.trimmed().toLongLong()), QStringLiteral("00000000")));
            setTextoCampo(QStringLiteral("LETRA"), let);
            asignado = suc + num + let;
            e.mNumeracionDuplicada = false;
            continue;
        }
        // Told only of a saved order: a refused save took no number, whatever the fields now hold.
        if (!asignado.isEmpty() && !e.mErrorValidacion)
            platform::MsgBox(QStringLiteral("El numero asignado es: ") + asignado, mb::Information,
                             QStringLiteral("Aviso al Operador"));
        asignado.clear();
        if (!e.mCuentaInicial.trimmed().isEmpty() && !e.mErrorValidacion) {
            Form_Unload();
            return;
        }
        if (!e.mErrorValidacion) {
            // The new order replaces the saved one on screen: the status line keeps which it was,
            // under the type it was saved with (its number series' type).
            silencioso([&] {
                m_mensajeEstado = QStringLiteral("Grabado: ") + e.mTC.trimmed() + u' ' +
                                  TextoCampo(QStringLiteral("SUCURSAL")).trimmed() + u'-' +
                                  TextoCampo(QStringLiteral("NUMERO")).trimmed() + u' ' +
                                  TextoCampo(QStringLiteral("LETRA")).trimmed();
                ModGlobal::ActualizaBarraEstado(statusBar(), m_mensajeEstado);
            });
            if (pasoComando([&] { Inicializa(); }) == Paso::Sale) return;
            pasoComando([&] { m_txtfields[0]->setFocus(); });
        }
        return;
    }
}

bool FrmMvPagos::EsperandoOtraTerminal() {
    if (!m_espera) m_espera = std::make_unique<EsperaOtraTerminal>(*this);
    return m_espera->sigue();
}

void FrmMvPagos::FinEsperaOtraTerminal() {
    m_espera.reset();
}

void FrmMvPagos::CartelInicio(const QString& titulo) {
    gDisplay().CartelInicio(titulo, false);
}

void FrmMvPagos::CartelMostrar(const QString& linea1, const QString& linea2) {
    bool cancelado = false;
    gDisplay().CartelMostrar(cancelado, linea1, linea2);
}

void FrmMvPagos::CartelCerrar() {
    gDisplay().CartelCerrar();
}

void FrmMvPagos::CmdCtaCte_Click() {
    QString cuenta;
    silencioso([&] { cuenta = TextoCampo(QStringLiteral("CABCUENTA")); });
    QString programa = ModGlobal::LeeConfiguracion(QStringLiteral("ProgramaCtaCteProveedores")).trimmed();
    if (programa.isEmpty()) programa = QStringLiteral("BXCTACTEPROV.EXE");
    silencioso([&] { servicios().MenuExes(QStringLiteral("SHELL:") + programa, cuenta); });
}

void FrmMvPagos::CmdReimprimir_Click() {
    const QString tag = TagReimprimir();
    if (tag.trimmed().isEmpty()) return;
    servicios().ImprimeComprobanteSegunTipo(tag.left(4), tag.mid(4).trimmed(), m_txtfields[0]->text(),
                                            QString());
}

// ---- Business unit and cash box ----

void FrmMvPagos::MostrarCambioUNegocio(bool alInicio) {
    const bool admin = servicios().EsAdminCentral(ModGlobal::gUsuarioSistema);
    bool todas = false;
    if (admin && !alInicio) {
        m_frmChange->show();
        m_frmEnc->hide();
        todas = true;
    } else {
        m_frmChange->hide();
    }
    CargarUnidadesNegocio(todas);
    if (admin && alInicio) setEtiqueta(QStringLiteral("LBLUNEG"), m_estado.mUNegocio);
    // Only a central administrator may change unit and cash box.
    m_barra->SetItemEnabled(QStringLiteral("UNIDADNEGOCIO"), admin);
}

void FrmMvPagos::CargarUnidadesNegocio(bool todas) {
    ExtFunciones& fn = gFunciones();
    QString propia;
    QSignalBlocker bloqueo(m_cboUnegocio);
    silencioso([&] { m_cboUnegocio->clear(); });
    silencioso([&] {
        QString descripcion;
        if (!servicios().UnidadNegocioDelUsuario(ModGlobal::gUsuarioSistema, propia, descripcion)) return;
        m_cboUnegocio->addItem(fn.Rellenar(propia, 4) + QLatin1Char(' ') + descripcion);
        m_estado.mUNegocio = fn.CodigoFijo(propia, 4);
    });
    if (todas) {
        ListaCodigos unidades;
        silencioso([&] { servicios().UnidadesDeNegocio(unidades); });
        for (const auto& [codigo, descripcion] : unidades) {
            if (codigo.compare(propia, Qt::CaseInsensitive) == 0) continue;
            m_cboUnegocio->addItem(fn.Rellenar(codigo, 4) + QLatin1Char(' ') + descripcion);
        }
    }
    silencioso([&] {
        if (m_cboUnegocio->count() > 0) {
            m_cboUnegocio->setCurrentIndex(0);
            CargarCajas(true);
        }
    });
    CargarCajas(todas);
}

void FrmMvPagos::CargarCajas(bool todas) {
    ExtFunciones& fn = gFunciones();
    silencioso([&] { m_cboCaja->clear(); });
    QString itemPropio, cajaPropia;
    silencioso([&] {
        QString id, descripcion;
        if (!servicios().CajaDelUsuario(ModGlobal::gUsuarioSistema, id, descripcion)) return;
        itemPropio = fn.Rellenar(id, 4) + QLatin1Char(' ') + descripcion;
        cajaPropia = fn.CodigoFijo(id, 4);
    });
    if (todas) {
        const QString unidad = m_cboUnegocio->currentText().left(4).trimmed();
        ListaCodigos cajas;
        silencioso([&] { servicios().CajasDeLaUnidad(unidad, cajas); });
        for (const auto& [id, descripcion] : cajas) {
            if (!cajaPropia.isEmpty() && id.compare(cajaPropia, Qt::CaseInsensitive) == 0)
                m_cboCaja->insertItem(0, itemPropio);
            else
                m_cboCaja->addItem(fn.Rellenar(id, 4) + QLatin1Char(' ') + descripcion);
        }
    }
    silencioso([&] {
        if (m_cboCaja->count() > 0) m_cboCaja->setCurrentIndex(0);
    });
}

void FrmMvPagos::cmdChange_Click() {
    if (platform::MsgBox(
            QStringLiteral("¿Realmente desea abandonar la carga de datos y cambiar la unidad de negocio...?"),
            mb::YesNo + mb::Question + mb::DefaultButton2, QStringLiteral("Aviso al Operador")) != mb::Yes)
        return;
    Inicializa();
    AbrirRecordset(m_estado.mTabla);
    MostrarCambioUNegocio(false);
}

void FrmMvPagos::cboUnegocio_Click() {
    CargarCajas(true);
}

void FrmMvPagos::cmdSiguiente_Click() {
    // A unit without a cash box would book the payment in another unit's box.
    if (m_cboCaja->count() == 0 || m_cboCaja->currentIndex() < 0) {
        platform::MsgBox(
            QStringLiteral(
                "La unidad de negocio elegida no tiene cajas habilitadas. Elija otra unidad de negocio."),
            mb::Exclamation, QStringLiteral("Aviso al Operador"));
        return;
    }
    ModGlobal::gCaja = m_cboCaja->currentText().left(4);
    m_estado.mUNegocio = m_cboUnegocio->currentText().left(4);
    m_frmChange->hide();
    m_frmEnc->show();
    setEtiqueta(QStringLiteral("LBLUNEG"), m_estado.mUNegocio);
    ModGlobal::gUNegocio = m_estado.mUNegocio;
    const bool gan = servicios().EsAgenteRetencionGanancias();
    const bool otras = servicios().EsAgenteRetencion();
    m_estado.mAgenteRetencion = gan || otras;
    // The status bar shows the unit and cash box now in force, never the one left behind.
    silencioso([&] { ModGlobal::RehaceBarraEstado(statusBar(), QString()); });
}

// ---- Layout and keys ----

void FrmMvPagos::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
    if (isVisible() && gDB().gOpenFlag) m_barraEstado->start();
}

void FrmMvPagos::Form_Resize() {
    const QWidget* r = this;
    MedidasFormulario m;
    m.formWidth = tw(m_cuerpo->width(), r);
    m.formHeight = tw(height(), r);
    m.statusHeight =
        tw(statusBar()->isVisible() ? statusBar()->height() : statusBar()->sizeHint().height(), r);
    m.encHeight = tw((m_frmEnc->isHidden() ? m_frmChange : m_frmEnc)->sizeHint().height(), r);
    m.toolbarHeight = tw(m_barra->height(), r);
    m.mensajeHeight = tw(m_lblMensaje->sizeHint().height(), r);
    m.tabTop = tw(m_tab->y(), r);
    m.saldosHeight = tw(m_frmSaldos->height(), r);
    m.label4Height = tw(m_label4->height(), r);
    m.label1Height = tw(m_label1->height(), r);
    m.label3Height = tw(m_label3->height(), r);
    m.totalesHeight = tw(m_frmTotales->height(), r);
    m.totalesWidth = tw(m_frmTotales->width(), r);
    m.detalle0Width = tw(m_lblDetalle[0]->width(), r);
    m.tabWidth = tw(m_tab->width(), r);
    m.tabHeight = tw(m_tab->height(), r);
    m.lvwPendientesWidth = tw(m_lvwPendientes->width(), r);
    m.lvwPendientesHeight = tw(m_lvwPendientes->height(), r);
    m.grid1Width = tw(m_grid1->width(), r);
    m.grid1Height = tw(m_grid1->height(), r);
    m.frmMediosWidth = tw(m_frmMedios->width(), r);
    m.frmMediosHeight = tw(m_frmMedios->height(), r);
    m.grid2Width = tw(m_grid2->width(), r);
    m.grid2Height = tw(m_grid2->height(), r);
    // Three lines of a grid under its titles, with the bar that scrolls it sideways; the means grid
    // also clear of its caption below, which stands on its lower edge.
    const auto tresLineas = [](const widgets::FlexGrid* g) {
        const int titulos = g->horizontalHeader()->isHidden() ? 0 : g->horizontalHeader()->height();
        return titulos + 3 * g->verticalHeader()->defaultSectionSize() +
               g->horizontalScrollBar()->sizeHint().height() + 2 * g->frameWidth();
    };
    m.grid1Minimo = tw(tresLineas(m_grid1), r);
    m.grid2Minimo = tw(tresLineas(m_grid2) + std::max(0, m_grid2->y() - m_label3->height()), r);
    // The means tab's bottom edge within the tab control, minus the tab bar.
    const double barra = tw(m_tab->tabBar()->height(), r);
    const Disposicion d = CalculaDisposicion(m, 735 + barra);
    // The window is never made lower than that, nor narrower than the totals with the withholding
    // detail beside them and the least of the credits list, than the toolbar with every button
    // (Imprimir and Compartir are the last) or than the header with every box whole.
    // A screen too narrow for them keeps the rest of the rule: the window's frame inside the screen
    // comes first.
    int entero = std::max(m_barra->anchoNecesario(), m_frmEnc->layout() ? m_frmEnc->layout()->minimumSize().width() : 0);
    if (const QScreen* pantalla = screen();
        pantalla && entero > pantalla->availableGeometry().width() - (frameGeometry().width() - width()))
        entero = 0;
    const QSize minimo(std::max(kCreditosMinimo + m_frmTotales->width() + px(100, r) + m_lblDetalle[0]->width() +
                                    px(20, r) + m_lblTotRet[0]->width() + 4,
                                entero),
                       m_tab->y() + px(int(d.tabMinimo), r) + px(20, r) + m_lblMensaje->sizeHint().height());
    if (m_cuerpo->minimumSize() != minimo) m_cuerpo->setMinimumSize(minimo);

    const auto p = [r](double twips) { return px(int(twips), r); };
    m_tab->setGeometry(0, m_tab->y(), p(d.tabWidth), p(d.tabHeight));
    m_lvwPendientes->resize(p(d.lvwPendientesWidth), p(d.lvwPendientesHeight));
    m_label4->resize(p(d.label4Width), m_label4->height());
    m_frmSaldos->setGeometry(m_frmSaldos->x(), p(d.frmSaldosTop), p(d.frmSaldosWidth), m_frmSaldos->height());
    m_grid1->setGeometry(p(d.grid1Left), m_grid1->y(), p(d.grid1Width), p(d.grid1Height));
    m_label1->setGeometry(p(d.label1Left), m_label1->y(), p(d.label1Width), m_label1->height());
    // As wide as the tab control, but never past its page's edge, which hid the right of the means
    // grid and its vertical scroll bar. The pages share one size; only the page shown keeps it.
    const QWidget* actual = m_tab->currentWidget();
    const int pagina = m_tab->isVisible() && actual ? actual->width() : std::numeric_limits<int>::max();
    m_frmMedios->resize(std::min(p(d.frmMediosWidth), pagina), p(d.frmMediosHeight));
    m_label2->resize(std::min(p(d.label2Width), pagina), m_label2->height());
    m_grid2->resize(std::min(p(d.grid2Width), pagina), p(d.grid2Height));
    m_label3->setGeometry(m_label3->x(), p(d.label3Top), p(d.label3Width), m_label3->height());
    m_lvwCreditos->setGeometry(m_lvwCreditos->x(), p(d.lvwCreditosTop), p(d.lvwCreditosWidth),
                               p(d.lvwCreditosHeight));
    m_frmTotales->move(p(d.totalesLeft), p(d.totalesTop));
    for (size_t i = 0; i < 8; ++i) {
        m_lblDetalle[i]->move(p(d.detalleLeft[i]), p(d.detalleTop[i]));
        m_lblTotRet[i]->move(p(d.totRetLeft[i]), p(d.totRetTop[i]));
    }
    // The withholding detail's amounts end inside the means page: on a page narrower than the
    // credits' half, the totals and the detail together, the credits list gives up the room.
    {
        const int derecha = m_lblTotRet[0]->geometry().right() + 1;
        const int exceso = std::min(derecha - (m_frmMedios->width() - 4),
                                    m_lvwCreditos->width() - std::min(m_lvwCreditos->width(), kCreditosMinimo));
        if (exceso > 0) {
            m_lvwCreditos->resize(m_lvwCreditos->width() - exceso, m_lvwCreditos->height());
            m_label3->resize(m_lvwCreditos->width(), m_label3->height());
            m_frmTotales->move(m_frmTotales->x() - exceso, m_frmTotales->y());
            for (size_t i = 0; i < 8; ++i) {
                m_lblDetalle[i]->move(m_lblDetalle[i]->x() - exceso, m_lblDetalle[i]->y());
                m_lblTotRet[i]->move(m_lblTotRet[i]->x() - exceso, m_lblTotRet[i]->y());
            }
        }
    }
    // The balances stand on the documents page, under the tab bar: their last line ("Saldo")
    // is kept inside the page, the pending list ending above them.
    {
        const int pagina = m_tab->height() - m_tab->tabBar()->sizeHint().height() - 4;
        const int arriba = std::min(m_frmSaldos->y(), pagina - m_frmSaldos->height() - 2);
        if (arriba > m_lvwPendientes->y()) {
            m_frmSaldos->move(m_frmSaldos->x(), arriba);
            m_lvwPendientes->resize(m_lvwPendientes->width(),
                                    std::min(m_lvwPendientes->height(), arriba - m_lvwPendientes->y() - 2));
        }
    }
    m_lblMensaje->setGeometry(0, p(d.mensajeTop), p(d.mensajeWidth), m_lblMensaje->sizeHint().height());
    // Under the withholding detail, on the means tab.
    m_chkManual->move(m_lblDetalle[0]->x(), p(d.chkManualTop));
}

void FrmMvPagos::Form_KeyDown(int& KeyCode, int Shift) {
    silencioso([&] {
        if (Dll_Texto::ClsValidar(KeyCode) && Shift == 1) {
            if (!cierraEditores()) {
                KeyCode = 0;
                return;
            }
            const int siguiente = m_tab->Tab() + 1 >= m_tab->Tabs() ? 0 : m_tab->Tab() + 1;
            m_tab->setTab(siguiente);
            KeyCode = 0;
            widgets::FlexGrid* g = siguiente == 0 ? m_grid1 : m_grid2;
            g->setRow(1);
            g->setCol(0);
            g->setFocus();
            return;
        }
        if (m_busqueda1->isHidden() && m_busqueda2->isHidden()) {
            if (KeyCode) m_barra->KeyAnalisis(int16_t(KeyCode));
            return;
        }
        if (KeyCode == 113) {
            // F2 saves from an open search too: the header's hands its date or code to its box,
            // the means box takes its own when the save closes it, and each is judged there. A
            // code too long for its box keeps the clerk there: nothing is saved.
            bool rechazado = false;
            dejaBusquedaCabecera(&rechazado);
            if (rechazado) {
                KeyCode = 0;
                return;
            }
            m_barra->KeyAnalisis(int16_t(KeyCode));
            return;
        }
        if (KeyCode != 116) return;
        if (!m_busqueda2->isHidden()) {
            m_txtEdit2->setFocus();
            // A code typed in the search longer than the box is refused, never cut into another.
            const QString escrito = m_busqueda2->TextoIngresado.trimmed();
            if (!CodigoCabe(*m_txtEdit2Caja, escrito)) {
                m_busqueda2->hide();
                m_txtEdit2->clear();
                m_txtEdit2->setFocus();
                KeyCode = 0;
                return;
            }
            m_txtEdit2Caja->setText(escrito);
            m_estado.mTextoActual = m_txtEdit2Caja.get();
        }
        if (!m_busqueda1->isHidden() && m_estado.mTextoActual) {
            // A code typed too long for its header box is refused, never cut; no lookup follows.
            QLineEdit* duena = duenaBusquedaCabecera();
            if (duena && !codigoCabeEnCampo(duena, m_busqueda1->TextoIngresado)) {
                KeyCode = 0;
                return;
            }
            m_estado.mTextoActual->setText(m_busqueda1->TextoIngresado.trimmed());
        }
        m_barra->KeyAnalisis(int16_t(KeyCode));
    });
}

bool FrmMvPagos::eventFilter(QObject* watched, QEvent* event) {
    if (m_espera && m_espera->retiene(watched, event)) return true;
    if (filtraCompuerta(watched, event)) return true;
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* ke = static_cast<QKeyEvent*>(event);
        // A key the focused control ignores goes on to its parents: the form sees it once. The
        // same event climbs to a parent, never to the focused control again; a new key may come
        // in an event at the same address (a second F2 after a dialog answered with the mouse).
        const bool propagada = event == m_ultimaTecla && ke->key() == m_ultimaClave && m_ultimoReceptor &&
                               w && w != m_ultimoReceptor && w != QApplication::focusWidget() &&
                               w->isAncestorOf(m_ultimoReceptor);
        if (propagada) m_ultimoReceptor = w;
        if (w && w->window() == this && isVisible() && !propagada) {
            const int clave = ke->key();
            const QPointer<QWidget> receptor = w;
            const QPointer<FrmMvPagos> vive = this;
            m_ultimaTecla = event;
            m_ultimaClave = clave;
            m_ultimoReceptor = w;
            int codigo = widgets::keyCode(ke);
            const int antes = codigo;
            Form_KeyDown(codigo, widgets::shiftState(ke->modifiers()));
            if (!vive) return false;
            if (antes != 0 && codigo == 0) return true;
            // The command may have run keys of its own meanwhile (a lookup's choice confirmed with
            // a Tab): this one is still the key climbing to the parents, never a new F5.
            m_ultimaTecla = event;
            m_ultimaClave = clave;
            m_ultimoReceptor = receptor;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrmMvPagos::closeEvent(QCloseEvent* event) {
    // An order in progress is not dropped without a word: the same question as CANCELAR.
    if (!m_cerrando && m_barra->ItemEnabled(QStringLiteral("CANCELAR"))) {
        int respuesta = mb::No;
        pasoComando([&] { respuesta = PreguntaAbandonar(); });
        if (respuesta != mb::Yes) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // The program ends once Qt's close is over: ending from inside it would leave the guards Qt
    // keeps on its stack behind.
    if (Descarga())
        QMetaObject::invokeMethod(this, [] { platform::ExitHook::exitProgram(0); }, Qt::QueuedConnection);
}
