/*
 * Runs a host's SQL query page by page and shows the result in a grid with a filter bar and a
 * command bar. InicializarConsulta resets the state for a new query, CargarPaginas counts its rows
 * and fills the page list, and a change of entry in that list loads the page through CargarGrid,
 * which opens it, writes it as text, then paints, totals and formats it. m_q holds the query, its
 * order, its search and its page number, and nearly every step reads or changes it. A query or
 * page the database refuses leaves the earlier rows on view, so state is saved before it is
 * overwritten. Positions are kept in twips, 15 to the pixel, and turned into pixels when widgets
 * are placed.
 */
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "db/callar_errores.h"

#include "controls/datagrid/consulta/medidas_imagen.h"
#include "controls/datagrid/consulta/totales_grilla.h"
#include "core/modglobal_errors.h"
#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "ext/ext_ini.h"
#include "ext/ext_sistema.h"
#include "formkit/form_theme.h"
#include "formkit/frm_msgbox.h"
#include "platform/pagos_ini.h"
#include "platform/currency.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/ini.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "widgets/flexgrid.h"
#include "widgets/grid_text_delegate.h"
#include "widgets/vb.h"

#include <QStyle>
#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>

namespace datagrid {

// The page list: "1".."n" computed, never stored (a count of many pages needs no walk).
class ModeloPaginas : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // The list is flat: an entry has no children, so a valid parent has zero rows.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_n; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        return QString::number(index.row() + 1);
    }
    // A model reset can move the combo's current index, and an index change loads a page. The
    // callers therefore hold the combo's signals around this call and choose the entry themselves.
    void setPaginas(int n) {
        beginResetModel();
        m_n = n;
        endResetModel();
    }
    int paginas() const { return m_n; }

private:
    int m_n = 0;
};

namespace {

// Column 0 of a check grid keeps "q" (empty) and character 254 (ticked): hosts read those texts.
class DelegadoCheck : public widgets::GridTextDelegate {
public:
    using widgets::GridTextDelegate::GridTextDelegate;
    // The delegate is set on column 0 of any grid, so an ordinary row number must pass through to
    // the base painting. Only the two check texts are replaced by a drawn box.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString t = index.data(Qt::DisplayRole).toString();
        const bool vacio = t == QStringLiteral("q");
        const bool marcado = t == QString(QChar(0x00FE));
        if (!vacio && !marcado) {
            widgets::GridTextDelegate::paint(painter, option, index);
            return;
        }
        const QVariant fondo = index.data(Qt::BackgroundRole);
        if (fondo.canConvert<QBrush>()) painter->fillRect(option.rect, fondo.value<QBrush>());
        QStyleOptionButton caja;
        // The box is a square 4 pixels smaller than the cell's shorter side. A cell 26 wide and 20
        // high gets a box of 16, placed 2 pixels from the left and 2 from the top.
        const int lado = std::min(option.rect.height(), option.rect.width()) - 4;
        caja.rect =
            QRect(option.rect.left() + 2, option.rect.top() + (option.rect.height() - lado) / 2, lado, lado);
        caja.state = QStyle::State_Enabled | (marcado ? QStyle::State_On : QStyle::State_Off);
        const QWidget* w = option.widget;
        QStyle* estilo = w ? w->style() : QApplication::style();
        estilo->drawPrimitive(QStyle::PE_IndicatorCheckBox, &caja, painter, w);
    }
};

// A fixed 15 twips to the pixel, whatever the screen. The division drops the remainder: 17970
// gives 1198, 100 gives 6, and -60 gives -4.
int px(int twips) {
    return twips / 15;
}

// The mark before a menu's chosen entry: a tick (a question mark read as a fault).
const QString kMarcaMenu = QStringLiteral("\u2713 ");

// Moves the widget and resizes it when both sizes are given; a negative size, as in the defaults,
// leaves the present size alone.
void coloca(QWidget* w, int left, int top, int width = -1, int height = -1) {
    w->move(px(left), px(top));
    if (width >= 0 && height >= 0) w->resize(std::max(px(width), 0), std::max(px(height), 0));
}

QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

// A static inside the function is built on first use, so the hook can be set before any grid
// exists. It is one for the whole process, shared by all grids.
std::function<void()>& verificaConexion() {
    static std::function<void()> f;
    return f;
}

// Shared like the connection hook, but read when a grid is being built: a factory set later has no
// effect on grids that already exist.
FabricaDialogoFiltro& fabricaDialogo() {
    static FabricaDialogoFiltro f;
    return f;
}

} // namespace
} // namespace datagrid

using datagrid::Dialecto;

void BxDbGridCFiltros::setVerificaConexion(std::function<void()> verifica) {
    datagrid::verificaConexion() = std::move(verifica);
}

// The hook runs only while the database has no name yet; without a hook nothing happens.
void BxDbGridCFiltros::verificaConexionSiFalta() {
    if (gDB().gDBName.isEmpty() && datagrid::verificaConexion()) datagrid::verificaConexion()();
}

void BxDbGridCFiltros::setFabricaDialogoFiltro(datagrid::FabricaDialogoFiltro fabrica) {
    datagrid::fabricaDialogo() = std::move(fabrica);
}

// Null when no factory supplied the dialog and frmFiltro is a plain frame, so the result has to be
// tested before use.
datagrid::DialogoFiltro* BxDbGridCFiltros::dialogoFiltro() const {
    return dynamic_cast<datagrid::DialogoFiltro*>(frmFiltro);
}

// Closing lowers both filter flags as well as hiding the dialog. The name put back in the combo is
// the one InicializarConsulta recorded at the last run; before a first run there is none to
// restore.
void BxDbGridCFiltros::CerrarFiltro() {
    frmFiltro->hide();
    pRespondiendoParametros = false;
    pEjecutandoDesdeFiltro = false;
    // Nothing ran: the combo names the view the grid shows again.
    if (m_corridas > 0) muestraVistaEnCombo(m_vistaCorrida);
}

BxDbGridCFiltros::BxDbGridCFiltros(QWidget* parent)
    : QWidget(parent), m_marcas(std::make_unique<datagrid::MarcasFilas>()) {
    construir();
    // Creation: every step that fails is skipped.
    m_q.PaginaActual = 1;
    m_q.CamposSel.clear();
    gFormatoMiles = true;
    gDecimales = 2;
    MostrarCartel = true;
    CboRegistros->setEditText(QString());
    MsFlexGrid = MSFlexGrid1;
    TxtEdit = txtEdit1;
    // The whole control stays disabled until InicializarConsulta has a query to run and enables
    // it.
    setEnabled(false);
    ConfigurarFlexGridModern();
    if (datagrid::DialogoFiltro* d = dialogoFiltro()) d->Preparar();
}

BxDbGridCFiltros::~BxDbGridCFiltros() = default;

// Builds the widgets at their designed places, then connects them, then installs the event filter,
// and lays everything out last. The order matters: the filter goes onto the children that exist at
// that moment, and the layout needs the bars, the pictures and the rectangles in m_disp.
void BxDbGridCFiltros::construir() {
    setObjectName(QStringLiteral("BxDbGridCFiltros"));
    resize(datagrid::px(17970), datagrid::px(8430));

    FrmFiltros1 = new QFrame(this);
    FrmFiltros1->setObjectName(QStringLiteral("FrmFiltros1"));
    datagrid::coloca(FrmFiltros1, 0, -60, 17925, 780);

    MSFlexGrid1 = new widgets::FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    datagrid::coloca(MSFlexGrid1, 0, 720, 17895, 5415);
    MSFlexGrid1->setItemDelegateForColumn(0, new datagrid::DelegadoCheck(MSFlexGrid1));

    FrmComandos = new QFrame(this);
    FrmComandos->setObjectName(QStringLiteral("FrmComandos"));
    FrmComandos->setFrameShape(QFrame::StyledPanel);
    datagrid::coloca(FrmComandos, 0, 5970, 17865, 600);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(StatusBar1);
        StatusBar1->addWidget(panel, i == 0 ? 2 : 1);
        m_paneles.push_back(panel);
    }

    // A plain frame stands in when there is no factory or it returns null. frmFiltro is therefore
    // never null after this, and the layout, Escape and CerrarFiltro use it without a test.
    frmFiltro = datagrid::fabricaDialogo() ? datagrid::fabricaDialogo()(this) : nullptr;
    if (!frmFiltro) frmFiltro = new QFrame(this);
    frmFiltro->setObjectName(QStringLiteral("frmFiltro"));
    frmFiltro->setWindowTitle(QStringLiteral("Configurar Filtros"));
    datagrid::coloca(frmFiltro, 3840, 480, 10095, 7215);
    frmFiltro->hide();
    frmEditar = new QFrame(this);
    frmEditar->setObjectName(QStringLiteral("frmEditar"));
    frmEditar->setWindowTitle(QStringLiteral("Editar Consulta"));
    datagrid::coloca(frmEditar, 0, 720, 9735, 4695);
    frmEditar->hide();
    construirEditorSql();

    txtEdit1 = new QLineEdit(this);
    txtEdit1->setObjectName(QStringLiteral("txtEdit1"));
    txtEdit1->setFrame(false);
    datagrid::coloca(txtEdit1, 2190, 1215, 885, 285);
    txtEdit1->hide();

    // Filter bar.
    cboVista = new QComboBox(FrmFiltros1);
    cboVista->setObjectName(QStringLiteral("cboVista"));
    datagrid::coloca(cboVista, 1440, 120, 3615, 315);
    conectarComboVista();
    CmdProcesaFiltro = new QPushButton(QStringLiteral("▶"), FrmFiltros1);
    CmdProcesaFiltro->setObjectName(QStringLiteral("CmdProcesaFiltro"));
    CmdProcesaFiltro->setToolTip(QStringLiteral("Ejecutar"));
    datagrid::coloca(CmdProcesaFiltro, 5040, 105, 375, 330);
    connect(CmdProcesaFiltro, &QPushButton::clicked, this, [this] { CmdProcesaFiltro_Click(); });
    txtBuscar = new QLineEdit(FrmFiltros1);
    txtBuscar->setObjectName(QStringLiteral("txtBuscar"));
    datagrid::coloca(txtBuscar, 6140, 120, 2355, 315);
    // The prompt text reads from its start: the caret left at its end scrolled its "I" away.
    connect(txtBuscar, &QLineEdit::textChanged, txtBuscar, [this](const QString& t) {
        if (t.compare(QStringLiteral("Ingrese el texto a buscar..."), Qt::CaseInsensitive) == 0)
            txtBuscar->setCursorPosition(0);
    });
    ImagenBuscar = new QLabel(FrmFiltros1);
    ImagenBuscar->setObjectName(QStringLiteral("ImagenBuscar"));
    ImagenBuscar->setProperty("Tag", QStringLiteral("Buscar"));
    datagrid::coloca(ImagenBuscar, 8565, 165, 375, 255);
    CboFiltroCampo = new QComboBox(FrmFiltros1);
    CboFiltroCampo->setObjectName(QStringLiteral("CboFiltroCampo"));
    datagrid::coloca(CboFiltroCampo, 9030, 100, 1800, 315);
    cmdMarcarDesmarcar = new QPushButton(QStringLiteral("Marcar / Desmarcar"), FrmFiltros1);
    cmdMarcarDesmarcar->setObjectName(QStringLiteral("cmdMarcarDesmarcar"));
    datagrid::coloca(cmdMarcarDesmarcar, 0, 480, 1400, 300);
    cmdMarcarDesmarcar->hide();
    for (int i = 0; i < 12; ++i) {
        // Picture 3 is a child of the control itself and the others belong to the filter bar.
        // Since 3 takes no place in the row, later ones move back by one: picture 2 starts at
        // 11670 twips and picture 4 at 12030. AcomodarBotones later places again those in its own
        // list.
        auto* forma = new QFrame(i == 3 ? static_cast<QWidget*>(this) : FrmFiltros1);
        forma->setObjectName(QStringLiteral("Shape2_%1").arg(i));
        auto* imagen = new QLabel(i == 3 ? static_cast<QWidget*>(this) : FrmFiltros1);
        imagen->setObjectName(QStringLiteral("Image1_%1").arg(i));
        imagen->setScaledContents(true);
        const int left = i == 3 ? 0 : 10950 + 360 * (i < 3 ? i : i - 1);
        const int top = i == 3 ? 0 : 150;
        datagrid::coloca(forma, left, top, 375, 255);
        datagrid::coloca(imagen, left, top, 375, 255);
        Shape2.push_back(forma);
        Image1.push_back(imagen);
    }
    LblAccion = new QLabel(QStringLiteral("Seleccione y elija una accion"), FrmFiltros1);
    LblAccion->setObjectName(QStringLiteral("LblAccion"));
    datagrid::coloca(LblAccion, 15240, 120, 2600, 240);
    cmbAccion = new QComboBox(FrmFiltros1);
    cmbAccion->setObjectName(QStringLiteral("cmbAccion"));
    datagrid::coloca(cmbAccion, 15240, 360, 2600, 315);
    Toolbar1 = new QToolButton(FrmFiltros1);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setText(QStringLiteral("Buscar"));
    m_menuBuscar = new QMenu(Toolbar1);
    m_menuBuscar->addAction(QStringLiteral("  Buscar en Página Actual"))
        ->setData(QStringLiteral("ActualPage"));
    m_menuBuscar->addAction(QStringLiteral("  Buscar en todas las Páginas"))
        ->setData(QStringLiteral("AllPage"));
    Toolbar1->setMenu(m_menuBuscar);
    datagrid::coloca(Toolbar1, 18360, 120, 3765, 570);
    Toolbar1->hide();

    // Command bar.
    CboRegistros = new QComboBox(FrmComandos);
    CboRegistros->setObjectName(QStringLiteral("CboRegistros"));
    CboRegistros->setEditable(true);
    CboRegistros->setInsertPolicy(QComboBox::NoInsert);
    for (const char* t :
         {"5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "100", "500", "1000", "2000"})
        CboRegistros->addItem(QString::fromLatin1(t));
    // The pattern also accepts an empty text, so the code that reads this combo must cope with no
    // number at all.
    CboRegistros->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), CboRegistros));
    datagrid::coloca(CboRegistros, 120, 180, 900, 315);
    auto boton = [this](const char* nombre, const QString& texto, const QString& tip, int left) {
        auto* b = new QPushButton(texto, FrmComandos);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setToolTip(tip);
        datagrid::coloca(b, left, 150, 450, 330);
        return b;
    };
    cmdPrimero = boton("cmdPrimero", QStringLiteral("|<"), QStringLiteral("Primer Página"), 1140);
    cmdAnterior = boton("cmdAnterior", QStringLiteral("<"), QStringLiteral("Página Anterior"), 1620);
    lblPaginas = new QLabel(FrmComandos);
    lblPaginas->setObjectName(QStringLiteral("lblPaginas"));
    datagrid::coloca(lblPaginas, 2130, 210, 1500, 255);
    cmdSiguiente = boton("cmdSiguiente", QStringLiteral(">"), QStringLiteral("Página Siguiente"), 3660);
    cmdUltimo = boton("cmdUltimo", QStringLiteral(">|"), QStringLiteral("Última Página"), 4140);
    cboPagSelect = new QComboBox(FrmComandos);
    cboPagSelect->setObjectName(QStringLiteral("cboPagSelect"));
    m_paginas = new datagrid::ModeloPaginas(cboPagSelect);
    cboPagSelect->setModel(m_paginas);
    datagrid::coloca(cboPagSelect, 4680, 180, 900, 315);
    Toolbar2 = new QToolButton(FrmComandos);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setText(QStringLiteral("Orden"));
    Toolbar2->setToolTip(QStringLiteral("Opciones de Ordenamiento"));
    Toolbar2->setPopupMode(QToolButton::InstantPopup);
    m_menuOrden = new QMenu(Toolbar2);
    m_menuOrden->addAction(QStringLiteral("  Ordemaniento Individual"))
        ->setData(QStringLiteral("ActualPage"));
    m_menuOrden->addAction(QStringLiteral("  Ordenamiento Múltiple"))->setData(QStringLiteral("AllPage"));
    Toolbar2->setMenu(m_menuOrden);
    datagrid::coloca(Toolbar2, 5640, 150, 700, 330);
    auto imgOrden = [this](const char* nombre, const QString& texto, const QString& tip, int left) {
        auto* b = new QToolButton(FrmComandos);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setText(texto);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        datagrid::coloca(b, left, 150, 330, 330);
        return b;
    };
    ImgOrdenAsc = imgOrden("ImgOrdenAsc", QStringLiteral("↑"), QStringLiteral("Orden Ascendente"), 6360);
    ImgOrdenDesc = imgOrden("ImgOrdenDesc", QStringLiteral("↓"), QStringLiteral("Orden Descendente"), 6600);
    ImgOrdenN = imgOrden("ImgOrdenN", QStringLiteral("≡"), QStringLiteral("Orden Natural"), 6840);
    LblTotalReg = new QLabel(QStringLiteral("Total Reg: "), FrmComandos);
    LblTotalReg->setObjectName(QStringLiteral("LblTotalReg"));
    datagrid::coloca(LblTotalReg, 7200, 240, 2300, 255);
    CmdCancel = new QPushButton(QStringLiteral("Cancelar"), FrmComandos);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    CmdCancel->hide();
    PicMsg = new QLabel(FrmComandos);
    PicMsg->setObjectName(QStringLiteral("PicMsg"));
    PicMsg->hide();
    Pbar = new QProgressBar(FrmComandos);
    Pbar->setObjectName(QStringLiteral("Pbar"));
    Pbar->setRange(0, 100);
    Pbar->setTextVisible(false);
    Pbar->hide();
    // The designed rectangles, in twips, are the first input of the layout calculation; from then
    // on m_disp holds the result of the last one. They must be set before aplicarDisposicion runs
    // at the end.
    m_disp.grilla = {0, 720, 17895, 5415};
    m_disp.filtros = {0, -60, 17925, 780};
    m_disp.comandos = {0, 5970, 17865, 600};
    m_disp.cancelar = {9600, 120, 975, 330};
    m_disp.picMsg = {0, 120, 0, 330};
    m_disp.pbar = {0, 120, 0, 330};

    connect(cmdPrimero, &QPushButton::clicked, this, &BxDbGridCFiltros::cmdPrimero_Click);
    connect(cmdAnterior, &QPushButton::clicked, this, &BxDbGridCFiltros::cmdAnterior_Click);
    connect(cmdSiguiente, &QPushButton::clicked, this, &BxDbGridCFiltros::cmdSiguiente_Click);
    connect(cmdUltimo, &QPushButton::clicked, this, &BxDbGridCFiltros::cmdUltimo_Click);
    // This is where a page load starts, whether the user chose the entry or MostrarPaginaActual
    // did. Index -1 means that no page is selected and loads nothing.
    connect(cboPagSelect, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) cboPagSelect_Click();
    });
    // The activated signal comes from the user's own choice, not from setCurrentIndex or
    // setEditText, so writing the page size into the combo after a load does not start another
    // one.
    connect(CboRegistros, &QComboBox::activated, this, [this](int) { CboRegistros_Click(); });
    connect(ImgOrdenAsc, &QToolButton::clicked, this, &BxDbGridCFiltros::ImgOrdenAsc_Click);
    connect(ImgOrdenDesc, &QToolButton::clicked, this, &BxDbGridCFiltros::ImgOrdenDesc_Click);
    connect(ImgOrdenN, &QToolButton::clicked, this, &BxDbGridCFiltros::ImgOrdenN_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &BxDbGridCFiltros::CmdCancel_Click);
    // The menus set the member directly, without the property's notice (its setter is for hosts).
    auto eligeMenu = [](QMenu* menu, QAction* a, int& miembro) {
        if (a->text().contains(datagrid::kMarcaMenu)) return;
        a->setText(datagrid::kMarcaMenu + a->text().trimmed());
        const int i = int(menu->actions().indexOf(a)) + 1;
        if (i != 1 && i != 2) return;
        QAction* otra = menu->actions().value(i == 1 ? 1 : 0);
        if (otra) otra->setText(otra->text().replace(datagrid::kMarcaMenu, QStringLiteral("  ")));
        miembro = i;
    };
    connect(m_menuBuscar, &QMenu::triggered, this,
            [this, eligeMenu](QAction* a) { eligeMenu(m_menuBuscar, a, m_q.Find); });
    connect(m_menuOrden, &QMenu::triggered, this,
            [this, eligeMenu](QAction* a) { eligeMenu(m_menuOrden, a, m_q.Order); });

    construirEventos();

    // The control previews every key before its constituent controls.
    installEventFilter(this);
    // The search goes down through all levels, so the grid's viewport, the combo's line edit and
    // the filter dialog's widgets are watched too. A widget created after this point needs its own
    // installEventFilter call to be previewed.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    aplicarDisposicion();
}

// ---------------------------------------------------------------- design-time store

void BxDbGridCFiltros::InitProperties() {
    // Through the setter an empty query is stored as one blank, and m_sqlHost receives the same
    // text.
    setSql(QString());
    m_q.PrimaryKey = QStringLiteral("ID");
    m_q.Find = 2;
    m_q.Order = 1;
    m_alignCommandBar = 2;
    m_alignFilterBar = 1;
    m_q.PageSize = 4000;
    m_q.FormatDate = 103;
}

// Restores the design-time state. Values with no side effect are written straight to their
// members, while those whose setters also do something, such as ticking a menu, go through the
// setter.
void BxDbGridCFiltros::ReadProperties(const datagrid::PropertyBag& b) {
    auto leer = [&](const char* clave, const QVariant& def) {
        return b.ReadProperty(QString::fromLatin1(clave), def);
    };
    // Assigned without setSql, so the saved text gains no extra blank each time it is read.
    // m_sqlHost is copied from it at the end of the method.
    m_q.sql = leer("SQL", QString()).toString();
    m_q.PrimaryKey = leer("PrimaryKey", QStringLiteral("ID")).toString();
    setFind(leer("Find", 2).toInt());
    setOrder(leer("Order", 1).toInt());
    m_alignCommandBar = leer("AlignCommandBar", 2).toInt();
    m_alignFilterBar = leer("AlignFilterBar", 1).toInt();
    m_q.PageSize = leer("PageSize", 5).toInt();
    m_anchoColFijo = leer("AnchoColFijo", true).toBool();
    m_q.CamposSel = leer("CamposSel", QString()).toString();
    m_q.Campos = leer("Campos", QString()).toString();
    m_ordinalSel = leer("OrdinalSel", QString()).toString();
    // Read only when the bag has the key; otherwise the member keeps its present value instead of
    // being forced to false.
    if (b.contains(QStringLiteral("Columnas"))) setColumnas(leer("Columnas", false).toBool());
    m_ocultarOrdenar = leer("OcultarOrdenar", false).toBool();
    setOrderBy(leer("OrderBy", QString()).toString());
    setOrdenSent(leer("OrdenSent", 0).toInt());
    setFormatDate(leer("FormatDate", 103).toInt());
    // The flags are only stored here. A picture follows its flag when the property is read or set,
    // through leerVisible and fijarVisible.
    m_nuevoVisible = leer("NuevoVisible", true).toBool();
    m_borrarVisible = leer("BorrarVisible", true).toBool();
    m_mapsVisible = leer("MapsVisible", true).toBool();
    m_editarVisible = leer("EditarVisible", true).toBool();
    m_cerrarVisible = leer("CerrarVisible", true).toBool();
    m_accionVisible = leer("AccionVisible", true).toBool();
    m_configurarVistaVisible = leer("ConfigurarVistaVisible", true).toBool();
    m_sqlHost = m_q.sql;
    AcomodarBotones();
}

void BxDbGridCFiltros::WriteProperties(datagrid::PropertyBag& b) {
    auto escribir = [&](const char* clave, const QVariant& v, std::optional<QVariant> def = std::nullopt) {
        b.WriteProperty(QString::fromLatin1(clave), v, def);
    };
    escribir("SQL", m_q.sql);
    escribir("PrimaryKey", m_q.PrimaryKey);
    escribir("Find", m_q.Find, 2);
    escribir("Order", m_q.Order, 1);
    // QVariant has no constructor for long, so the alignments and the page size are cast to
    // qlonglong first.
    escribir("AlignCommandBar", qlonglong(m_alignCommandBar), qlonglong(2));
    escribir("AlignFilterBar", qlonglong(m_alignFilterBar), qlonglong(1));
    escribir("PageSize", qlonglong(m_q.PageSize));
    escribir("AnchoColFijo", m_anchoColFijo);
    escribir("CamposSel", m_q.CamposSel);
    escribir("Campos", m_q.Campos);
    escribir("OrdinalSel", m_ordinalSel);
    escribir("Columnas", m_columnas);
    escribir("OcultarOrdenar", m_ocultarOrdenar);
    escribir("OrderBy", m_q.OrderBy);
    escribir("OrdenSent", m_q.OrdenSent);
    escribir("FormatDate", m_q.FormatDate);
    escribir("NuevoVisible", m_nuevoVisible, true);
    escribir("BorrarVisible", m_borrarVisible, true);
    escribir("MapsVisible", m_mapsVisible, true);
    escribir("EditarVisible", m_editarVisible, true);
    escribir("CerrarVisible", m_cerrarVisible, true);
    escribir("AccionVisible", m_accionVisible, true);
    escribir("ConfigurarVistaVisible", m_configurarVistaVisible, true);
    AcomodarBotones();
}

// ---------------------------------------------------------------- properties

void BxDbGridCFiltros::setSql(const QString& valor) {
    // The added blank ends the last word, so text appended to the query later cannot run into it.
    // m_sqlHost keeps the host's query apart from m_q.sql, which other steps may change.
    m_q.sql = valor + u' ';
    m_sqlHost = m_q.sql;
    cambiarPropiedad(QStringLiteral("SQL"));
}
void BxDbGridCFiltros::setPrimaryKey(const QString& valor) {
    m_q.PrimaryKey = valor;
    cambiarPropiedad(QStringLiteral("PrimaryKey"));
}
void BxDbGridCFiltros::setClavesFila(const QString& valor) {
    m_q.ClavesFila = valor;
    cambiarPropiedad(QStringLiteral("ClavesFila"));
}
void BxDbGridCFiltros::setFind(int valor) {
    // Any number is stored, but only 1 and 2 name a menu entry; with another value marcarMenu
    // leaves the ticks as they are. Setting it from code gives the change notice, which the user's
    // choice in the menu does not.
    m_q.Find = valor;
    marcarMenu(m_menuBuscar, valor);
    cambiarPropiedad(QStringLiteral("Find"));
}
void BxDbGridCFiltros::setOrder(int valor) {
    m_q.Order = valor;
    marcarMenu(m_menuOrden, valor);
    cambiarPropiedad(QStringLiteral("Order"));
}
void BxDbGridCFiltros::setAlignCommandBar(long valor) {
    m_alignCommandBar = valor;
    cambiarPropiedad(QStringLiteral("AlignCommandBar"));
}
void BxDbGridCFiltros::setAlignFilterBar(long valor) {
    m_alignFilterBar = valor;
    cambiarPropiedad(QStringLiteral("AlignFilterBar"));
}
void BxDbGridCFiltros::setPageSize(long valor) {
    m_q.PageSize = valor;
    cambiarPropiedad(QStringLiteral("PageSize"));
}
void BxDbGridCFiltros::setAnchoColFijo(bool valor) {
    m_anchoColFijo = valor;
    cambiarPropiedad(QStringLiteral("AnchoColFijo"));
}
void BxDbGridCFiltros::setCamposSel(const QString& valor) {
    m_q.CamposSel = valor;
    cambiarPropiedad(QStringLiteral("CamposSel"));
}
void BxDbGridCFiltros::setCampos(const QString& valor) {
    m_q.Campos = valor;
    cambiarPropiedad(QStringLiteral("Campos"));
}
void BxDbGridCFiltros::setOrdinalSel(const QString& valor) {
    m_ordinalSel = valor;
    cambiarPropiedad(QStringLiteral("OrdinalSel"));
}
void BxDbGridCFiltros::setColumnas(bool valor) {
    m_columnas = valor;
    cambiarPropiedad(QStringLiteral("Columnas"));
}
void BxDbGridCFiltros::setOcultarOrdenar(bool valor) {
    m_ocultarOrdenar = valor;
    cambiarPropiedad(QStringLiteral("OcultarOrdenar"));
}
void BxDbGridCFiltros::setOrderBy(const QString& valor) {
    m_q.OrderBy = valor;
    cambiarPropiedad(QStringLiteral("OrderBy"));
}
void BxDbGridCFiltros::setOrdenSent(int valor) {
    m_q.OrdenSent = valor;
    cambiarPropiedad(QStringLiteral("OrdenSent"));
}
void BxDbGridCFiltros::setFormatDate(int valor) {
    m_q.FormatDate = valor;
    cambiarPropiedad(QStringLiteral("FormatDate"));
}

// Picture and hover frame share one index and are shown or hidden together. An index outside the
// list is ignored, which also covers a call made before the pictures exist.
void BxDbGridCFiltros::mostrarImagen(int indice, bool visible) {
    if (indice < 0 || indice >= int(Image1.size())) return;
    Image1[size_t(indice)]->setVisible(visible);
    Shape2[size_t(indice)]->setVisible(visible);
}

// Reading one of these properties also applies it to its picture, which is why the getters are not
// const. The index must be the same in a property's getter and its setter, for example 4 for
// CerrarVisible.
bool BxDbGridCFiltros::leerVisible(bool valor, int indice) {
    mostrarImagen(indice, valor);
    return valor;
}

// The picture is shown or hidden before the bar is arranged, because AcomodarBotones skips hidden
// widgets and closes the gap they leave.
void BxDbGridCFiltros::fijarVisible(bool& miembro, bool valor, const QString& nombre, int indice) {
    miembro = valor;
    cambiarPropiedad(nombre);
    mostrarImagen(indice, valor);
    AcomodarBotones();
}

bool BxDbGridCFiltros::NuevoVisible() {
    return leerVisible(m_nuevoVisible, 0);
}
void BxDbGridCFiltros::setNuevoVisible(bool valor) {
    fijarVisible(m_nuevoVisible, valor, QStringLiteral("NuevoVisible"), 0);
}
bool BxDbGridCFiltros::EditarVisible() {
    return leerVisible(m_editarVisible, 1);
}
void BxDbGridCFiltros::setEditarVisible(bool valor) {
    fijarVisible(m_editarVisible, valor, QStringLiteral("EditarVisible"), 1);
}
bool BxDbGridCFiltros::BorrarVisible() {
    return leerVisible(m_borrarVisible, 2);
}
void BxDbGridCFiltros::setBorrarVisible(bool valor) {
    fijarVisible(m_borrarVisible, valor, QStringLiteral("BorrarVisible"), 2);
}
bool BxDbGridCFiltros::CerrarVisible() {
    return leerVisible(m_cerrarVisible, 4);
}
void BxDbGridCFiltros::setCerrarVisible(bool valor) {
    fijarVisible(m_cerrarVisible, valor, QStringLiteral("CerrarVisible"), 4);
}
bool BxDbGridCFiltros::MapsVisible() {
    return leerVisible(m_mapsVisible, 11);
}
void BxDbGridCFiltros::setMapsVisible(bool valor) {
    fijarVisible(m_mapsVisible, valor, QStringLiteral("MapsVisible"), 11);
}
bool BxDbGridCFiltros::ConfigurarVistaVisible() {
    return leerVisible(m_configurarVistaVisible, 9);
}
void BxDbGridCFiltros::setConfigurarVistaVisible(bool valor) {
    fijarVisible(m_configurarVistaVisible, valor, QStringLiteral("ConfigurarVistaVisible"), 9);
}

// Like the other visibility getters, this one applies the stored flag to the widgets before
// returning it.
bool BxDbGridCFiltros::AccionVisible() {
    LblAccion->setVisible(m_accionVisible);
    cmbAccion->setVisible(m_accionVisible);
    return m_accionVisible;
}
void BxDbGridCFiltros::setAccionVisible(bool valor) {
    m_accionVisible = valor;
    cambiarPropiedad(QStringLiteral("AccionVisible"));
    LblAccion->setVisible(valor);
    cmbAccion->setVisible(valor);
}

// An open connection is kept and the text is then not used. The text is not stored either: it
// serves only for opening the connection at this call.
void BxDbGridCFiltros::setConString(const QString& valor) {
    cambiarPropiedad(QStringLiteral("ConString"));
    if (gDB().gCnn.State() == db::adStateOpen) return;
    gDB().OpenServerADODB(false, db::adUseClient, valor, true, true);
}

QString BxDbGridCFiltros::VistaSeleccionada() const {
    return cboVista->currentText().trimmed();
}

// Entries are numbered from 1. With value 2 the entry at index 1 gets the tick and the one at
// index 0 loses it. Both texts are cleaned first, so ticking the same entry twice does not double
// the mark.
void BxDbGridCFiltros::marcarMenu(QMenu* menu, int valor) {
    if (!menu || (valor != 1 && valor != 2)) return;
    const auto acciones = menu->actions();
    auto limpio = [](QString t) { return t.trimmed().remove(datagrid::kMarcaMenu); };
    QAction* elegida = acciones.value(valor - 1);
    QAction* otra = acciones.value(valor == 1 ? 1 : 0);
    if (elegida) elegida->setText(datagrid::kMarcaMenu + limpio(elegida->text()));
    if (otra) otra->setText(limpio(otra->text()));
}

QString BxDbGridCFiltros::textoMenuBuscar(int entrada) const {
    const auto a = m_menuBuscar->actions().value(entrada - 1);
    return a ? a->text() : QString();
}
QString BxDbGridCFiltros::textoMenuOrden(int entrada) const {
    const auto a = m_menuOrden->actions().value(entrada - 1);
    return a ? a->text() : QString();
}

// ---------------------------------------------------------------- layout and keys

void BxDbGridCFiltros::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    aplicarDisposicion();
}

void BxDbGridCFiltros::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    AcomodarBotones();
}

void BxDbGridCFiltros::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Captions are measured in the control's font and style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) AcomodarBotones();
}

// Works out the bars, the grid and the progress widgets in twips from the control's size in pixels
// and the height the status bar asks for. The last rectangles go in and are replaced by the
// result.
void BxDbGridCFiltros::aplicarDisposicion() {
    const int alto = height() * 15;
    const int ancho = width() * 15;
    const int altoStatus = StatusBar1->sizeHint().height() * 15;
    m_disp = datagrid::CalcularDisposicion(ancho, alto, altoStatus, int(m_alignCommandBar),
                                           int(m_alignFilterBar), m_disp);
    auto aplica = [](QWidget* w, const datagrid::Rect& r) {
        datagrid::coloca(w, r.left, r.top, r.width, r.height);
    };
    aplica(MSFlexGrid1, m_disp.grilla);
    aplica(FrmFiltros1, m_disp.filtros);
    aplica(FrmComandos, m_disp.comandos);
    aplica(CmdCancel, m_disp.cancelar);
    aplica(PicMsg, m_disp.picMsg);
    aplica(Pbar, m_disp.pbar);
    StatusBar1->setGeometry(0, height() - StatusBar1->sizeHint().height(), width(),
                            StatusBar1->sizeHint().height());
    // The filter dialog stays inside a control smaller than designed, whole: moved up or left first.
    {
        // In a control 800 pixels wide the dialog keeps its 673 and moves from 256 to 127, so its
        // right edge just fits. At 600 wide it shrinks to 600 and starts at 0. Its size is limited
        // first, so the upper bound given to clamp is never negative.
        const int w = std::min(datagrid::px(10095), width());
        const int h = std::min(datagrid::px(7215), height());
        frmFiltro->setGeometry(std::clamp(datagrid::px(3840), 0, width() - w),
                               std::clamp(datagrid::px(480), 0, height() - h), w, h);
    }
    AcomodarBotones();
}

namespace datagrid {
namespace {

// What a control needs to show its caption whole, in its own font at the screen's resolution.
int anchoNecesario(QWidget* w) {
    // Measured by the entry shown now, not by the longest one, so a longer choice may need the bar
    // to be arranged again.
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox o;
        o.initFrom(c);
        o.editable = c->isEditable();
        const QSize texto(c->fontMetrics().horizontalAdvance(c->currentText()), c->fontMetrics().height());
        return c->style()->sizeFromContents(QStyle::CT_ComboBox, &o, texto, c).width();
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const QString t = e->text().isEmpty() ? e->placeholderText() : e->text();
        const QMargins m = e->textMargins() + e->contentsMargins();
        QStyleOptionFrame o;
        o.initFrom(e);
        o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
        // The line edit's own side margins (2 each), the caret and a little air.
        const QSize texto(e->fontMetrics().horizontalAdvance(t) + m.left() + m.right() + 2 * 2 + 6,
                          e->fontMetrics().height());
        return e->style()->sizeFromContents(QStyle::CT_LineEdit, &o, texto, e).width();
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        // The style's minimum face width is for dialog buttons; a glyph button needs its text only.
        QStyleOptionButton o;
        o.initFrom(b);
        const int margen = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &o, b) +
                           b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, b);
        // The ampersand marks the shortcut letter and is not drawn, so it is taken out before
        // measuring.
        return b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&'))) + 2 * margen + 4;
    }
    if (auto* t = qobject_cast<QToolButton*>(w); t && t->menu() && t->popupMode() == QToolButton::InstantPopup) {
        // The menu's arrow is drawn over the face's corner, beside the caption.
        QStyleOptionToolButton o;
        o.initFrom(t);
        return t->sizeHint().width() + t->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &o, t);
    }
    return w->sizeHint().width();
}

} // namespace
} // namespace datagrid

// Places the widgets of both bars again, from their designed positions and the width their
// captions need now. It has to run after any change of visibility, font or size, since the place
// of each widget depends on the ones to its left.
void BxDbGridCFiltros::AcomodarBotones() {
    // Called from the setters during construction too: nothing to place before the bars exist.
    if (!FrmComandos || Image1.size() < 12 || !LblTotalReg) return;
    constexpr int kHueco = 4;
    constexpr int kBorde = 2; // the hover frame drawn around each picture
    // The band of a bar that shows (the filter bar starts above the control's top).
    auto banda = [](QFrame* barra) {
        // With the bar 4 pixels above the control's top and 52 high, the visible band starts at 4
        // and is 48 high. The height is kept at 1 or more.
        const int arriba = std::max(0, -barra->y());
        return std::pair{arriba, std::max(barra->height() - arriba, 1)};
    };
    // Left to right in the designed order, never left of the designed place, each as wide as its
    // caption needs, centred in the band.
    struct Paso {
        QWidget* w;
        int izquierda; // designed, twips
        int ancho;     // designed, pixels
    };
    // Walks the bar with x as the first free pixel. A combo designed at 8 and 60 wide leaves x at
    // 72, so a button designed at 76 stays there; if the combo needs 80, x becomes 92 and the
    // button moves to 92. Hidden widgets are skipped and take no room.
    auto acomoda = [&](QFrame* barra, const std::vector<Paso>& pasos, int minimoFinal) {
        const auto [arriba, alto] = banda(barra);
        int x = kHueco;
        QWidget* ultimo = nullptr;
        for (const Paso& p : pasos) {
            if (p.w->isHidden()) continue;
            auto* imagen = qobject_cast<QLabel*>(p.w);
            const bool esImagen = imagen && imagen->hasScaledContents();
            const int ancho = esImagen ? p.ancho : std::max(p.ancho, datagrid::anchoNecesario(p.w));
            // Pictures keep their own height. Other widgets take the height they ask for, at least
            // 20 pixels, but never more than the band shows.
            const int h = esImagen ? p.w->height() : std::min(alto, std::max(p.w->sizeHint().height(), 20));
            const int margen = esImagen ? kBorde : 0;
            // A picture leaves 2 pixels on its left for its frame, and the same on its right when
            // x moves on, so neighbouring frames do not overlap.
            x = std::max(x + margen, datagrid::px(p.izquierda));
            p.w->setGeometry(x, arriba + (alto - h) / 2, ancho, h);
            if (esImagen) {
                // The frame is found by the picture's index and set 2 pixels wider on every side,
                // so it follows the picture wherever it has been moved.
                for (size_t i = 0; i < Image1.size(); ++i)
                    if (Image1[i] == p.w) Shape2[i]->setGeometry(p.w->geometry().adjusted(-kBorde, -kBorde, kBorde, kBorde));
            }
            x += ancho + margen + kHueco;
            ultimo = p.w;
        }
        // The last caption (the count of rows) takes what is left of the bar.
        if (ultimo && qobject_cast<QLabel*>(ultimo) && !qobject_cast<QLabel*>(ultimo)->hasScaledContents())
            ultimo->resize(std::max(minimoFinal, barra->width() - ultimo->x() - kHueco), ultimo->height());
    };
    const int icono = Image1[0]->width();
    acomoda(FrmFiltros1,
            {{cboVista, 1440, datagrid::px(3615)},
             {CmdProcesaFiltro, 5040, datagrid::px(375)},
             {Image1[9], 5580, icono},
             {txtBuscar, 6140, datagrid::px(2355)},
             {ImagenBuscar, 8565, datagrid::px(375)},
             {CboFiltroCampo, 9030, datagrid::px(1800)},
             {Image1[6], 10635, icono},
             {Image1[7], 11235, icono},
             {Image1[8], 11715, icono},
             {Image1[0], 12315, icono},
             {Image1[1], 12795, icono},
             {Image1[2], 13275, icono},
             {Image1[11], 13875, icono},
             {Image1[4], 14480, icono}},
            0);
    // The action list: its caption over its combo, right of the pictures.
    {
        // The action list starts at its designed 1016 pixels, or 8 pixels after the rightmost
        // visible widget of the bar if that is further. QRect::right() is the last pixel inside
        // the rectangle, hence the added 1.
        const auto [arriba, alto] = banda(FrmFiltros1);
        int x = datagrid::px(15240);
        for (QWidget* w : FrmFiltros1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isHidden() && w != LblAccion && w != cmbAccion && w != Toolbar1 && w != cmdMarcarDesmarcar)
                x = std::max(x, w->geometry().right() + 1 + 2 * kHueco);
        const int ancho = std::max({datagrid::px(2600), LblAccion->sizeHint().width(), datagrid::anchoNecesario(cmbAccion)});
        const int hl = LblAccion->sizeHint().height();
        // The combo gives up height so that caption and combo fit the band together, but does not
        // go below 16 pixels.
        const int hc = std::min(cmbAccion->sizeHint().height(), std::max(alto - hl, 16));
        const int y = arriba + std::max(0, (alto - hl - hc) / 2);
        LblAccion->setGeometry(x, y, ancho, hl);
        cmbAccion->setGeometry(x, y + hl, ancho, hc);
    }
    // The picture on the control's own surface was designed beneath the filter bar, never seen:
    // drawn over the bar's corner it showed cut.
    Image1[3]->hide();
    Shape2[3]->hide();

    // A page number of four figures fits its caption.
    const int paginas =
        std::max(datagrid::px(1500), lblPaginas->fontMetrics().horizontalAdvance(QStringLiteral("Página 9999 de 9999")) + 4);
    acomoda(FrmComandos,
            {{CboRegistros, 120, datagrid::px(900)},
             {cmdPrimero, 1140, datagrid::px(450)},
             {cmdAnterior, 1620, datagrid::px(450)},
             {lblPaginas, 2130, paginas},
             {cmdSiguiente, 3660, datagrid::px(450)},
             {cmdUltimo, 4140, datagrid::px(450)},
             {cboPagSelect, 4680, datagrid::px(900)},
             {Toolbar2, 5640, datagrid::px(700)},
             {ImgOrdenAsc, 6360, datagrid::px(330)},
             {ImgOrdenDesc, 6600, datagrid::px(330)},
             {ImgOrdenN, 6840, datagrid::px(330)},
             {LblTotalReg, 7200, datagrid::px(2300)}},
            datagrid::px(2300));
}

// A code set to 0 tells the caller that the key was used. F9 (120) and F3 (114) are swallowed with
// no further action, and Escape (27) is swallowed even when there is no open filter dialog to
// close.
void BxDbGridCFiltros::PreviewKeyDown(int& KeyCode) {
    if (KeyCode == 120 || KeyCode == 114) {
        KeyCode = 0;
    } else if (KeyCode == 27) {
        if (frmFiltro->isVisible()) CerrarFiltro();
        KeyCode = 0;
    }
}

// Sees the events of the control and its children before they do; returning true keeps an event
// from its widget. The order of the blocks counts: the cell editor reports a key to the host
// before F3, F9 and Escape are previewed, so the host hears those keys while a cell is being
// edited.
bool BxDbGridCFiltros::eventFilter(QObject* watched, QEvent* event) {
    const auto tipo = event->type();
    for (int i = 0; i < int(Image1.size()); ++i) {
        if (watched != Image1[size_t(i)]) continue;
        if (tipo == QEvent::MouseButtonRelease) {
            Image1_Click(i);
            return true;
        }
        if (tipo == QEvent::Enter || tipo == QEvent::MouseMove) ImagenMouse(i);
    }
    if (tipo == QEvent::MouseMove &&
        (watched == this || watched == FrmFiltros1 || watched == frmFiltro || watched == frmEditar ||
         watched == MSFlexGrid1 || watched == MSFlexGrid1->viewport())) {
        // The pointer is over the surroundings, so the frame of the last picture noted goes back
        // to grey. The index is -1 or out of range when there is none to restore.
        if (m_ultimaImagen >= 0 && m_ultimaImagen < int(Shape2.size())) {
            QPalette p = Shape2[size_t(m_ultimaImagen)]->palette();
            p.setColor(QPalette::Window, QColor(200, 200, 200));
            Shape2[size_t(m_ultimaImagen)]->setPalette(p);
        }
    }
    if (watched == txtEdit1) {
        switch (tipo) {
        case QEvent::MouseMove: {
            // Cast only once the type is known: most events reaching here are not mouse events.
            auto* m = static_cast<QMouseEvent*>(event);
            // The host gets local copies, so changing them has no effect on the event. Coordinates
            // are given in twips: pixel 10 becomes 150.
            int boton = widgets::mouseButton(m->buttons()), shift = widgets::shiftState(m->modifiers());
            double x = m->position().x() * 15, y = m->position().y() * 15;
            emit txtEditMouseDown(boton, shift, x, y);
            break;
        }
        case QEvent::MouseButtonRelease:
            emit txtEditClick();
            break;
        case QEvent::MouseButtonDblClick:
            emit txtEditDblClick();
            break;
        case QEvent::FocusIn: {
            // While the editor has the focus it is bold on a cyan ground, and the current cell of
            // the grid turns white and plain. FocusOut restores the editor only, not the cell.
            MSFlexGrid1->setCellBackColor(MSFlexGrid1->Row(), MSFlexGrid1->Col(), QColor(255, 255, 255));
            MSFlexGrid1->setCellFontBold(MSFlexGrid1->Row(), MSFlexGrid1->Col(), false);
            QPalette p = txtEdit1->palette();
            p.setColor(QPalette::Base, QColor(0, 255, 255));
            txtEdit1->setPalette(p);
            QFont f = txtEdit1->font();
            f.setBold(true);
            txtEdit1->setFont(f);
            emit txtEditGotFocus();
            break;
        }
        case QEvent::FocusOut: {
            QPalette p = txtEdit1->palette();
            p.setColor(QPalette::Base, QColor(255, 255, 255));
            txtEdit1->setPalette(p);
            QFont f = txtEdit1->font();
            f.setBold(false);
            txtEdit1->setFont(f);
            emit txtEditLostFocus();
            break;
        }
        case QEvent::KeyPress: {
            // The host hears the old key codes (13 Enter, 38 Up ...) and shift state.
            auto* k = static_cast<QKeyEvent*>(event);
            // The host may set the code to 0 to cancel the key. conCodigo remembers whether there
            // was a code to begin with, so that a key with no old code is not mistaken for a
            // cancelled one.
            int codigo = widgets::keyCode(k), shift = widgets::shiftState(k->modifiers());
            const bool conCodigo = codigo != 0;
            if (conCodigo) emit txtEditKeyDown(codigo, shift);
            // The character is sent after the key code, even if the host has already zeroed the
            // code. Zeroing the character cancels the key at once.
            if (int ascii = widgets::keyAscii(k); ascii != 0) {
                emit txtEditKeyPress(ascii);
                if (ascii == 0) return true;
            }
            if (conCodigo && codigo == 0) return true;
            break;
        }
        default:
            break;
        }
    }
    if (watched == txtBuscar) {
        if (tipo == QEvent::FocusIn) txtBuscar_GotFocus();
        if (tipo == QEvent::FocusOut) txtBuscar_LostFocus();
        if (tipo == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            // Enter runs the search and goes no further, so the line edit does not handle it as
            // well.
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                txtBuscar_KeyDown(13);
                return true;
            }
        }
    }
    if (tipo == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Other keys get -1 and skip the preview, since 0 is kept to mean a key that was used.
        int codigo = k->key() == Qt::Key_F9       ? 120
                     : k->key() == Qt::Key_F3     ? 114
                     : k->key() == Qt::Key_Escape ? 27
                                                  : -1;
        if (codigo > 0) {
            PreviewKeyDown(codigo);
            if (codigo == 0) return true;
        }
        // An editable combo has the focus in its inner line edit, so both are checked. Taking
        // Enter here keeps the combo from acting on it before the typed size has been tested.
        if (watched == CboRegistros || watched == CboRegistros->lineEdit()) {
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                CboRegistros_KeyDown(13);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- helpers

Dialecto BxDbGridCFiltros::dialecto() const {
    // A forced dialect wins. Then the provider's name decides for Oracle and the connection's
    // engine for SQLite; whatever remains is treated as SQL Server.
    if (DialectoForzado) return *DialectoForzado;
    if (gDB().gProveedor.contains(QStringLiteral("ORACLE"), Qt::CaseInsensitive)) return Dialecto::Oracle;
    if (gDB().gCnn.engine() == db::Connection::Engine::Sqlite) return Dialecto::Sqlite;
    return Dialecto::SqlServer;
}

// Runs a step and lets the user decide when it fails. Retry runs the whole action again from its
// start, so an action passed here must bear being repeated. Ignore returns true and the caller
// goes on as if the step had worked; any other answer returns false. Only VbError is caught.
bool BxDbGridCFiltros::paso(const QString& rutina, const std::function<void()>& accion) {
    for (;;) {
        try {
            accion();
            return true;
        } catch (const platform::VbError& e) {
            const int r = ModGlobal::TrataErrorGeneral(e, std::nullopt, rutina);
            if (r == platform::mb::Retry) continue;
            return r == platform::mb::Ignore;
        }
    }
}

// Width in twips of that many letters X in the grid's font: three X of 7 pixels give 315. A
// negative count is taken as zero.
int BxDbGridCFiltros::anchoX(int caracteres) const {
    return QFontMetrics(MSFlexGrid1->font()).horizontalAdvance(QString(std::max(caracteres, 0), u'X')) * 15;
}

// Panels are numbered from 1 for the caller; a number outside the bar gives an empty text.
QString BxDbGridCFiltros::PanelTexto(int panel) const {
    if (panel < 1 || panel > int(m_paneles.size())) return {};
    return m_paneles[size_t(panel - 1)]->text();
}

QString BxDbGridCFiltros::EquiCampo(const QString& texto, bool& Equivalencia) const {
    return m_q.EquiCampo(texto, Equivalencia);
}

QString BxDbGridCFiltros::ArmarCamposSelect(QString& lista) const {
    return m_q.ArmarCamposSelect(lista);
}

void BxDbGridCFiltros::Equias() {
    m_q.Equias();
}

void BxDbGridCFiltros::ArmarWherePagina() {
    m_q.ArmarWherePagina();
}

void BxDbGridCFiltros::ArmarSqlPaginado(QString& resultado) {
    resultado = m_q.ArmarSqlPaginado(dialecto(), m_q.PaginaActual);
}

// ---------------------------------------------------------------- query set-up

void BxDbGridCFiltros::InicializarConsulta() {
    const QString& s = m_q.sql;
    // For a query with a join or a grouping the sort controls are hidden and the columns flag goes
    // down. The words are looked for with a blank on each side, so a name that merely contains one
    // of them does not match.
    if (s.contains(QStringLiteral(" join "), Qt::CaseInsensitive) ||
        s.contains(QStringLiteral(" group by "), Qt::CaseInsensitive)) {
        m_columnas = false;
        m_ocultarOrdenar = true;
    }
    // What the grid shows now, put back when the new query's page cannot be read.
    const datagrid::ConsultaGrilla consultaAntes = m_q;
    const QString vistaAntes = m_vistaCorrida;
    const int paginasAntes = m_paginas->paginas();
    const int paginaAntes = m_paginaMostrada;
    const QString marcasAntes = FilasSubtotal;
    // CargarPaginas raises this flag when the count is refused, and cargarGridUnaVez when the page
    // is. Left up from an earlier run, it would undo a query that loaded well.
    m_cargaFallida = false;
    ++m_corridas;
    m_vistaCorrida = cboVista->currentText();
    paso(QStringLiteral("Equias"), [this] { Equias(); });
    setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(ImgOrdenN), static_cast<QWidget*>(ImgOrdenDesc),
                       static_cast<QWidget*>(ImgOrdenAsc), static_cast<QWidget*>(Toolbar2)})
        w->setVisible(!m_ocultarOrdenar);
    AcomodarBotones();
    m_q.sql += u' ';
    m_q.Reiniciar();
    // Marks and subtotal rows belong to the rows of the previous query and must not be applied to
    // the new ones.
    m_marcas->vaciar();
    FilasSubtotal.clear();
    CargarCamposConsulta();
    m_cancelarCarga = false;
    ConfigurarFlexGridModern();
    // The next load builds the ORDER BY again. With the shown page at 0, a refused first page does
    // not try to select an old page number in the new list; the block below restores the old list
    // instead.
    m_reconstruirOrden = true;
    m_paginaMostrada = 0;
    CargarPaginas();
    if (m_cargaFallida) {
        // Nothing ran: the view, its query and its pages are the ones the rows belong to.
        m_q = consultaAntes;
        FilasSubtotal = marcasAntes;
        m_paginaMostrada = paginaAntes;
        {
            // The signals are held because selecting the entry would load a page, and the old rows
            // are still in the grid. With no earlier query the list gets one page, so index 0
            // exists.
            const QSignalBlocker bloqueo(cboPagSelect);
            m_paginas->setPaginas(std::max(paginasAntes, 1));
            cboPagSelect->setCurrentIndex(std::max(m_q.PaginaActual, 1) - 1);
        }
        // With the flag up, MostrarPaginaActual writes the page caption and does not touch the
        // combo.
        m_enMostrar = true;
        MostrarPaginaActual();
        m_enMostrar = false;
        // A run that failed does not count. If it was the first one, the counter is back at 0 and
        // there is no earlier view to name.
        --m_corridas;
        m_vistaCorrida = vistaAntes;
        if (m_corridas > 0) {
            muestraVistaEnCombo(vistaAntes);
            emit VistaChange(VistaSeleccionada());
        }
        return;
    }
    AjustarAnchoColumnas();
}

// Puts the prompt in the search box and fills the list of fields to search in. The entry for all
// fields carries -1 and the others the ordinal given by m_q. If the query cannot be read, that
// first entry is the only one left.
void BxDbGridCFiltros::CargarCamposConsulta() {
    txtBuscar->setText(QStringLiteral("Ingrese el texto a buscar..."));
    {
        QPalette p = txtBuscar->palette();
        p.setColor(QPalette::Text, Qt::gray);
        txtBuscar->setPalette(p);
    }
    CboFiltroCampo->clear();
    CboFiltroCampo->addItem(QStringLiteral("Todos"), -1);
    paso(QString(), [this] {
        const QString texto = m_q.TextoCampos();
        db::Recordset rs;
        gDB().AbrirRecordset(texto, rs);
        if (rs.State() != db::adStateOpen) return;
        std::vector<datagrid::CampoConsulta> campos;
        // The names and types of the opened columns are enough here; no row is read.
        for (int i = 0; i < rs.fieldCount(); ++i)
            campos.push_back({rs.Fields(i).Name(), rs.Fields(i).Type()});
        const auto lista = m_q.CargarCamposConsulta(campos, texto);
        for (const auto& [nombre, ordinal] : lista.entradasBusqueda)
            CboFiltroCampo->addItem(nombre, ordinal);
        gDB().CierraRecordset(rs);
    });
}

// Counts the rows unless the count is known, sets up the page list and ends by selecting the
// current page, which loads it. Three results leave early: a refused count, a search without
// matches that goes back to the earlier search, and one that has nothing to go back to.
void BxDbGridCFiltros::CargarPaginas() {
    if (gDB().gDBName.isEmpty() && datagrid::verificaConexion()) datagrid::verificaConexion()();
    Pbar->setRange(0, 100);
    QCoreApplication::processEvents();
    Pbar->setValue(30);
    Pbar->show();
    CmdCancel->show();
    PicMsg->hide();
    if (m_cancelarCarga) return;
    bool busquedaVacia = false;
    std::optional<db::ProviderError> errorConteo;
    const bool sigue = paso(QStringLiteral("CargarPaginas"), [this, &busquedaVacia, &errorConteo] {
        // A count already made is used again, so a new page size only divides it differently. Code
        // that changes the search must set TotalRegistros to 0 first, or the old total would stay.
        if (m_q.TotalRegistros != 0) return;
        const QString texto = m_q.TextoConteo();
        m_q.SqlConteo = texto;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
        // A value of -1 means not counted yet, which is different from a count of 0.
        long n = -1;
        if (!datagrid::ConsultaGrilla::SeCuentaAbriendo(texto)) {
            // One COUNT(*) on the server; a text it refuses to wrap is opened and counted below.
            QString cuenta = gDB().SS_TSinonimos(datagrid::ConsultaGrilla::TextoCuenta(texto));
            if (dialecto() == Dialecto::Oracle) cuenta = gDB().ORACLE_Dicc(cuenta);
            db::Recordset rc;
            if (gDB().gCnn.State() == db::adStateOpen && gDB().gCnn.tryExecute(cuenta, &rc) &&
                rc.State() == db::adStateOpen && !rc.Eof())
                n = long(rc.Fields(0).toLongLong());
            else
                gDB().gCnn.errors().Clear();
        }
        db::Recordset rs;
        // A count of 0 opens the query as well, because mostrarVacio needs its columns for the
        // headings. A count that could not be made falls back on the RecordCount of the opened
        // query.
        if (n < 0 || n == 0) {
            {
                // A query the database refuses is told once, in Spanish, and the grid stays as it was.
                const db::CallarErroresRecordset callar;
                gDB().gCnn.errors().Clear();
                gDB().AbrirRecordset(texto, rs);
            }
            if (rs.State() != db::adStateOpen && !gDB().gCnn.errors().isEmpty()) {
                // Kept for after the step: the notice must wait until the hourglass is gone and
                // the progress widgets are hidden.
                errorConteo = gDB().gCnn.errors()[0];
                QApplication::restoreOverrideCursor();
                return;
            }
            if (n < 0) n = rs.State() == db::adStateOpen ? rs.RecordCount() : 0;
        }
        QCoreApplication::processEvents();
        QApplication::restoreOverrideCursor();
        m_q.TotalRegistros = std::max(n, 0L);
        if (m_q.TotalRegistros == 0) {
            // Tells a search without matches from a query that has no rows. The search text is
            // needed for this test and is cleared right after it.
            busquedaVacia = !m_q.FiltroBusqueda.trimmed().isEmpty();
            m_q.FiltroBusqueda.clear();
            if (rs.State() == db::adStateOpen) mostrarVacio(rs);
            QCoreApplication::processEvents();
        }
        gDB().CierraRecordset(rs);
    });
    // An error thrown inside the step skips the step's own restore, so a cursor left over is taken
    // off here.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (!sigue) return;
    if (errorConteo) {
        CmdCancel->hide();
        Pbar->hide();
        m_cargaFallida = true;
        avisoCargaFallida(*errorConteo);
        return;
    }
    if (busquedaVacia && m_antesDeBuscar) {
        // A search that found nothing leaves the query as it was before it: its earlier
        // conditions, page and rows stay, and every later search, filter and page works on them.
        const auto [filtro, pagina] = *m_antesDeBuscar;
        // The saved pair has already been copied out. It is dropped before CargarPaginas is called
        // again below, so that call cannot come back into this branch and repeat without end.
        m_antesDeBuscar.reset();
        m_q.FiltroBusqueda = filtro;
        // Zero forces a new count, this time with the earlier search. The message comes after the
        // rows are back on view.
        m_q.TotalRegistros = 0;
        m_q.PaginaActual = std::max(pagina, 1);
        CmdCancel->hide();
        Pbar->hide();
        CargarPaginas();
        MostrarMsgBoxTemporal(QStringLiteral("No se encontraron registros que coincidan con la busqueda."), 64,
                              QStringLiteral("Aviso al Usuario"), 0);
        return;
    }
    // Once a count has succeeded, the state saved before the search is no longer needed.
    m_antesDeBuscar.reset();
    if (busquedaVacia) {
        // The page is not loaded again: without the search it would show every row.
        {
            const QSignalBlocker bloqueo(cboPagSelect);
            m_paginas->setPaginas(1);
            cboPagSelect->setCurrentIndex(0);
        }
        // The empty grid is shown as page 1 of 1, with the flag up so that only the caption
        // changes.
        m_q.PaginaActual = m_q.UltimaPagina = 1;
        m_enMostrar = true;
        MostrarPaginaActual();
        m_enMostrar = false;
        LblTotalReg->setText(QStringLiteral("Total Reg: 0"));
        CmdCancel->hide();
        Pbar->hide();
        MostrarMsgBoxTemporal(QStringLiteral("No se encontraron registros que coincidan con la busqueda."), 64,
                              QStringLiteral("Aviso al Usuario"), 0);
        return;
    }
    Pbar->setValue(70);
    const int paginas = datagrid::ConsultaGrilla::Paginas(m_q.TotalRegistros, m_q.PageSize);
    {
        // The index goes to -1 unheard so that the selection made by MostrarPaginaActual below is
        // always a change. If it stayed on the same entry, the combo would give no signal and the
        // page would not load again after a new search or page size.
        const QSignalBlocker bloqueo(cboPagSelect);
        m_paginas->setPaginas(paginas);
        cboPagSelect->setCurrentIndex(-1);
    }
    Pbar->setValue(90);
    // A larger page size can leave the current page past the end; the last page is shown then.
    // With 10 pages reduced to 4, page 7 becomes page 4.
    if (m_q.PaginaActual > paginas) m_q.PaginaActual = paginas;
    m_q.UltimaPagina = paginas;
    QCoreApplication::processEvents();
    Pbar->setValue(100);
    MostrarPaginaActual();
    QCoreApplication::processEvents();
    CmdCancel->hide();
    Pbar->hide();
}

// ---------------------------------------------------------------- navigation

void BxDbGridCFiltros::MostrarPaginaActual() {
    // Page numbers start at 1, so 0 means not set yet.
    if (m_q.PaginaActual == 0) m_q.PaginaActual = 1;
    if (m_q.UltimaPagina == 0) m_q.UltimaPagina = 1;
    lblPaginas->setText(QStringLiteral("Página %1 de %2").arg(m_q.PaginaActual).arg(m_q.UltimaPagina));
    // cboPagSelect_Click raises this flag around its call, so that writing the caption does not
    // select in the combo again while its own change is being handled.
    if (m_enMostrar) return;
    // Page 3 is entry 2. A page beyond the list selects nothing, and a page already selected is
    // not loaded again.
    const int indice = m_q.PaginaActual - 1;
    if (indice < m_paginas->paginas() && cboPagSelect->currentIndex() != indice)
        cboPagSelect->setCurrentIndex(indice); // its click loads the page
}

// The combo's index decides the page. m_suspenderCarga lets ActualizarControlesPagina go through
// the page list again without loading the grid a second time.
void BxDbGridCFiltros::cboPagSelect_Click() {
    m_q.PaginaActual = cboPagSelect->currentIndex() + 1;
    m_enMostrar = true;
    MostrarPaginaActual();
    m_enMostrar = false;
    if (!m_suspenderCarga) CargarGrid();
}

// The four buttons only change the page number; MostrarPaginaActual then selects the entry, and
// that change loads the page. At the first or last page they return at once.
void BxDbGridCFiltros::cmdPrimero_Click() {
    if (m_q.PaginaActual <= 1) return;
    m_q.PaginaActual = 1;
    MostrarPaginaActual();
}
void BxDbGridCFiltros::cmdAnterior_Click() {
    if (m_q.PaginaActual <= 1) return;
    --m_q.PaginaActual;
    MostrarPaginaActual();
}
void BxDbGridCFiltros::cmdSiguiente_Click() {
    if (m_q.PaginaActual >= m_q.UltimaPagina) return;
    ++m_q.PaginaActual;
    MostrarPaginaActual();
}
void BxDbGridCFiltros::cmdUltimo_Click() {
    if (m_q.PaginaActual >= m_q.UltimaPagina) return;
    m_q.PaginaActual = m_q.UltimaPagina;
    MostrarPaginaActual();
}

// A text that is not a whole number leaves the page size as it was. The rows are not counted
// again, only divided into pages anew.
void BxDbGridCFiltros::CboRegistros_Click() {
    bool ok = false;
    const long v = CboRegistros->currentText().toLong(&ok);
    if (ok) m_q.PageSize = v;
    m_cancelarCarga = false;
    CargarPaginas();
}

void BxDbGridCFiltros::CboRegistros_KeyDown(int KeyCode) {
    if (KeyCode != 13) return;
    // Val takes the number the text begins with, and an empty text gives 0. So 0 ends as 1 and
    // 2500 ends as 2000, each with a notice, while 1 and 2000 are accepted. The page is loaded in
    // every case.
    const long v = long(platform::Val(CboRegistros->currentText()));
    const QString titulo = QStringLiteral("Aviso al Usuario");
    if (v < 1) {
        platform::MsgBox(
            QStringLiteral("El tamaño de la página en registos no puede ser menor a 1 por página."),
            platform::mb::Information, titulo);
        m_q.PageSize = 1;
    } else if (v > 2000) {
        platform::MsgBox(
            QStringLiteral("El tamaño de la página en registros no puede superar los 2000 por página."),
            platform::mb::Information, titulo);
        m_q.PageSize = 2000;
    } else {
        // The number read ("12abc" gives 12).
        m_q.PageSize = v;
    }
    m_cancelarCarga = false;
    CargarPaginas();
    MSFlexGrid1->setFocus();
}

// The three sort buttons differ in the direction stored: 1 ascending, 2 descending, 0 the query's
// own order. The flag has the order rebuilt on the grid's current column. They go straight to
// CargarGrid, since sorting changes neither the count nor the pages.
void BxDbGridCFiltros::ImgOrdenAsc_Click() {
    m_q.OrdenSent = 1;
    m_reconstruirOrden = true;
    CargarGrid();
}
void BxDbGridCFiltros::ImgOrdenDesc_Click() {
    m_q.OrdenSent = 2;
    m_reconstruirOrden = true;
    CargarGrid();
}
void BxDbGridCFiltros::ImgOrdenN_Click() {
    m_q.OrdenSent = 0;
    m_reconstruirOrden = true;
    CargarGrid();
}

// Sorts by the grid's current column, named by its heading in row 0. A column outside the grid
// gives an empty heading. The sort expression is prepared only for ascending or descending, and
// the first status panel shows the resulting order.
void BxDbGridCFiltros::ArmarOrderByGrilla() {
    const int c = MSFlexGrid1->Col();
    const QString h =
        MSFlexGrid1->Rows() > 0 && c < MSFlexGrid1->Cols() ? MSFlexGrid1->TextMatrix(0, c) : QString();
    const QString e = (m_q.OrdenSent == 1 || m_q.OrdenSent == 2) ? ExpresionOrden(h, true) : QString();
    m_q.ArmarOrderByGrilla(c, h, e);
    if (!m_paneles.empty()) m_paneles[0]->setText(QStringLiteral(" Orden: ") + m_q.OrderBy);
}

// ---------------------------------------------------------------- page load

void BxDbGridCFiltros::CargarGrid() {
    // A load can be asked for while another is running, because events and host code run during
    // it. It is noted and not nested; three requests during one load lead to one more load, for
    // the page m_q then names.
    if (m_cargando) {
        // Runs after the load under way; the last request wins.
        m_cargaPendiente = true;
        return;
    }
    m_cargando = true;
    do {
        m_cargaPendiente = false;
        // The error is handled inside the loop, so that a pending request still runs and
        // m_cargando comes down afterwards. If it stayed up, later calls would only leave a
        // request and load nothing.
        try {
            cargarGridUnaVez();
        } catch (const platform::VbError& e) {
            ModGlobal::TrataErrorGeneral(e, std::nullopt, QStringLiteral("CargarGrid"));
        }
    } while (m_cargaPendiente);
    m_cargando = false;
}

// Reads what SQLite's catalogue knows of the query's source table into m_q: its columns, which of
// them hold text, which are indexed, whether it is a view, and a bound on its rows.
void BxDbGridCFiltros::leerColumnasOrigen() {
    const QString origen = m_q.TablaOrigen();
    // The name of the table read last serves as the key of a cache, so turning pages does not read
    // the catalogue again. It is stored before the checks below, so a source that cannot be read
    // is not tried again either.
    if (origen.compare(m_q.ColumnasDe, Qt::CaseInsensitive) == 0) return;
    m_q.ColumnasDe = origen;
    m_q.ColumnasOrigen.clear();
    m_q.TextosOrigen.clear();
    m_q.ColumnasIndice.clear();
    m_q.FilasOrigen = 0;
    m_q.OrigenVista = false;
    static const QRegularExpression nombreSimple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    // A source that is not a plain name, such as a subquery, leaves all the lists empty.
    if (!nombreSimple.match(origen).hasMatch()) return;
    // The part after the last dot is the table, so dbo.CLIENTES is looked up as CLIENTES.
    const QString tabla = origen.section(u'.', -1);
    db::Recordset rs;
    // The connection's error list is copied here and put back at the end, so a catalogue query
    // that fails leaves nothing in it.
    const db::Errors antes = gDB().gCnn.errors();
    if (gDB().gCnn.tryExecute(QStringLiteral("SELECT name FROM pragma_table_info(") + db::sqlLiteral(tabla) + u')', &rs))
        for (; rs.State() == db::adStateOpen && !rs.Eof(); rs.MoveNext())
            m_q.ColumnasOrigen << rs.Fields(0).Value().toString();
    // A table's text columns keep text in them (a view's column may be anything its query gives).
    db::Recordset tipos;
    // Accepts a declared type that is a text type and nothing else: nvarchar(50), varchar(max) and
    // text match, decimal(10,2) and int do not.
    static const QRegularExpression tipoTexto(QStringLiteral("^\\s*(n?(?:var)?char|n?text|sysname)\\s*(\\(\\s*(\\d+|max)\\s*\\))?\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (gDB().gCnn.tryExecute(QStringLiteral("SELECT p.name, p.type FROM sqlite_master m, pragma_table_info(m.name) p "
                                             "WHERE m.type = 'table' AND m.name = ") +
                                  db::sqlLiteral(tabla) + QStringLiteral(" COLLATE NOCASE"),
                              &tipos))
        for (; tipos.State() == db::adStateOpen && !tipos.Eof(); tipos.MoveNext())
            if (tipoTexto.match(tipos.Fields(1).Value().toString()).hasMatch())
                m_q.TextosOrigen.insert(tipos.Fields(0).Value().toString().toUpper());
    db::Recordset clase;
    if (gDB().gCnn.tryExecute(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ") + db::sqlLiteral(tabla) +
                                  QStringLiteral(" COLLATE NOCASE"),
                              &clase) &&
        clase.State() == db::adStateOpen && !clase.Eof())
        m_q.OrigenVista = clase.Fields(0).Value().toString().compare(QStringLiteral("view"), Qt::CaseInsensitive) == 0;
    if (tipos.State() == db::adStateOpen) {
        db::Recordset indices;
        if (gDB().gCnn.tryExecute(QStringLiteral("SELECT DISTINCT i.name FROM pragma_index_list(") + db::sqlLiteral(tabla) +
                                      QStringLiteral(") l, pragma_index_info(l.name) i WHERE i.name IS NOT NULL"),
                                  &indices))
            for (; indices.State() == db::adStateOpen && !indices.Eof(); indices.MoveNext())
                m_q.ColumnasIndice << indices.Fields(0).Value().toString().toUpper();
        // SQLite finds MAX(rowid) at the end of the table's tree, where COUNT(*) would walk it.
        // After deletions the figure can be higher than the real number of rows, so it is a bound
        // and not a count.
        db::Recordset filas;
        if (gDB().gCnn.tryExecute(QStringLiteral("SELECT MAX(rowid) FROM [") + tabla + u']', &filas) &&
            filas.State() == db::adStateOpen && !filas.Eof())
            m_q.FilasOrigen = filas.Fields(0).toLongLong();
    }
    gDB().gCnn.errors() = antes;
}

// Opens the page's query. Other engines take the text as it is. On SQLite there are three ways
// before that: the ids of the page first and then their rows, the text m_q has prepared with bound
// limits, or the limits taken out of the text by PaginaLigada.
void BxDbGridCFiltros::AbrirPagina(const QString& texto, db::Recordset& rs) {
    if (dialecto() != datagrid::Dialecto::Sqlite) return gDB().AbrirRecordset(texto, rs);
    if (const auto& porIds = m_q.PaginaPorIds) {
        QStringList ids;
        db::Recordset orden;
        gDB().AbrirRecordset(porIds->Ids, orden);
        // Read forward only: the rows before the page are stepped over, never kept.
        qint64 n = 0;
        // With 20 rows to skip and 10 to take, the loop passes over ids 0 to 29 and keeps 20 to
        // 29, then stops without reading the rest.
        for (; orden.State() == db::adStateOpen && !orden.Eof() && n < porIds->Saltar + porIds->Tomar;
             orden.MoveNext(), ++n)
            if (n >= porIds->Saltar) ids << QString::number(orden.Fields(0).toLongLong());
        // The ids stay open while the rows are read: both statements see the same snapshot, so
        // another station's write in between cannot drop or misplace a row of the page.
        if (!ids.isEmpty()) gDB().AbrirRecordset(porIds->Filas(ids), rs);
        gDB().CierraRecordset(orden);
        // A list that ends before the page: the page's own text finds it empty too.
        if (!ids.isEmpty()) return;
    }
    // The parameters go in the order the text expects them: the limit first, then the starting
    // row.
    if (const auto& l = m_q.PaginaLigadaSqlite) return gDB().AbrirRecordset(l->texto, db::Parametros{l->limite, l->desde}, rs);
    QString ligado;
    qint64 limite = 0, desde = 0;
    if (datagrid::ConsultaGrilla::PaginaLigada(texto, ligado, limite, desde))
        gDB().AbrirRecordset(ligado, db::Parametros{limite, desde}, rs);
    else
        gDB().AbrirRecordset(texto, rs);
}

// Makes one load from start to end. Nothing in the grid changes until the page is known to be
// open, so a refused page leaves the rows as they were. After that point a failing step is skipped
// and the load goes on.
void BxDbGridCFiltros::cargarGridUnaVez() {
    Pbar->setRange(0, 100);
    Pbar->setValue(10);
    QString texto;
    const bool sigue = paso(QStringLiteral("CargarGrid"), [&] {
        if (m_reconstruirOrden) {
            // Only the sort images and a new query rebuild the order: pages keep it.
            ArmarOrderByGrilla();
            m_reconstruirOrden = false;
        }
        Pbar->setValue(20);
        // Must come before the page's text is built, so that m_q already has the table's columns
        // when it chooses how to write it.
        if (dialecto() == datagrid::Dialecto::Sqlite) leerColumnasOrigen();
        texto = m_q.ArmarConsultaPagina(dialecto(), m_q.PaginaActual,
                                        [this](const QString& o) { return AdaptarOrdenPaginacion(o); });
        Pbar->setValue(40);
        TrazarSQL(QStringLiteral("CargarGrid.SQLTmp"), texto, m_q.OrderBy);
    });
    if (!sigue) return;
    Pbar->setValue(50);
    const QString consultaAntes = m_ultimaConsulta;
    m_ultimaConsulta = texto;
    // Remembers that this page's text brings its rows in reverse; volcarRecordset turns them round
    // again.
    bool alReves = m_q.PaginaAlReves;
    db::Recordset rs;
    gDB().gCnn.errors().Clear();
    {
        // A page the database refuses is told once, below, in Spanish: not as the provider's
        // text followed by a closed recordset's.
        const db::CallarErroresRecordset callar;
        // The exception itself is not reported. What happened is read below from the connection's
        // error list and the state of the recordset.
        try {
            AbrirPagina(texto, rs);
        } catch (const platform::VbError&) {
        }
        Pbar->setValue(60);
        // When the page's text names a column the database does not know, m_q.sql is opened as it
        // stands, without the text built around it. Its rows come in their own order, so they must
        // not be turned round.
        if (!gDB().gCnn.errors().isEmpty() && gDB().gCnn.errors()[0].nativeError == db::native::InvalidColumn) {
            gDB().gCnn.errors().Clear();
            m_ultimaConsulta = m_q.sql;
            alReves = false;
            gDB().AbrirRecordset(m_q.sql, rs);
        }
    }
    if (m_cargaPendiente) return; // a newer request replaces this page
    if (!gDB().gCnn.errors().isEmpty() || rs.State() != db::adStateOpen) {
        // The grid keeps the rows, page and headings it showed; nothing of the refused page.
        db::ProviderError error;
        if (!gDB().gCnn.errors().isEmpty()) error = gDB().gCnn.errors()[0];
        gDB().CierraRecordset(rs);
        m_cargaFallida = true;
        m_ultimaConsulta = consultaAntes;
        // Only a page of this same query can be put back; InicializarConsulta sets the number to 0
        // and does its own restoring. The combo's signals are held so that selecting the old page
        // does not load it.
        if (m_paginaMostrada > 0 && m_paginaMostrada <= m_paginas->paginas()) {
            m_q.PaginaActual = m_paginaMostrada;
            const QSignalBlocker bloqueo(cboPagSelect);
            cboPagSelect->setCurrentIndex(m_paginaMostrada - 1);
            m_enMostrar = true;
            MostrarPaginaActual();
            m_enMostrar = false;
        }
        Pbar->setValue(0);
        avisoCargaFallida(error);
        return;
    }
    {
        // The page is written, coloured, totalled and formatted with the grid's redrawing held: its
        // views hear of the page once and lay it out once, not once a step.
        struct RedibujoRetenido {
            widgets::FlexGrid* g;
            bool antes;
            // The earlier redraw state comes back in the destructor, even if a step throws. The
            // steps inside save and restore it as well, and since they find it off they leave it
            // off.
            explicit RedibujoRetenido(widgets::FlexGrid* grilla) : g(grilla), antes(grilla->Redraw()) {
                g->setRedraw(false);
            }
            ~RedibujoRetenido() { g->setRedraw(antes); }
        } retenido(MSFlexGrid1);
        // The page is open: a step that fails is skipped.
        auto etapa = [&](const std::function<void()>& f) {
            // Each stage stands alone: one that fails with a VbError does not keep the later ones
            // from running.
            try {
                f();
            } catch (const platform::VbError&) {
            }
        };
        m_totalesDesbordados.clear();
        etapa([&] {
            if (rs.Eof()) {
                // The page came back empty, so the search is dropped and the count set to 0, which
                // makes the next CargarPaginas count again.
                m_q.FiltroBusqueda.clear();
                m_q.TotalRegistros = 0;
                mostrarVacio(rs);
            } else {
                volcarRecordset(rs, alReves);
            }
        });
        // Closed only after the rows, or at least the headings of an empty page, have been copied
        // out of it.
        etapa([&] { gDB().CierraRecordset(rs); });
        Pbar->setValue(70);
        etapa([&] {
            if (!m_anchoColFijo) AjustarAnchoColumnas();
        });
        Pbar->setValue(80);
        etapa([&] { ActualizarControlesPagina(); });
        Pbar->setValue(90);
        // The order of these stages matters. Painting adds the total rows, formatting rewrites the
        // figures, widths are measured on the finished texts, and the marks come last because they
        // are looked up by those texts and must cover the other colours.
        etapa([&] { PintarGrilla(); });
        etapa([&] { AgregarSubtotales(); });
        etapa([&] { FormatearColumnasNumericas(); });
        etapa([&] {
            if (!m_anchoColFijo) ensanchaCifras();
        });
        etapa([&] { PintarMarcas(); });
    }
    if (!m_totalesDesbordados.empty()) {
        // The headings are listed from column 0, so that a column's number in the overflow list is
        // also its place in this one.
        QStringList encabezados;
        for (int c = 0; c < MSFlexGrid1->Cols(); ++c)
            encabezados << MSFlexGrid1->TextMatrix(0, c);
        const QString mensaje = datagrid::MensajeTotalesDesbordados(m_totalesDesbordados, encabezados);
        m_totalesDesbordados.clear();
        // Told once: the same page of the same query shown again (a search that found nothing
        // puts it back) does not tell it again.
        const QString clave = m_q.sql + u'\n' + m_q.FiltroBusqueda + u'\n' + m_q.OrderBy + u'\n' +
                              QString::number(m_q.PaginaActual) + u'\n' + mensaje;
        if (clave != m_desbordeDicho) {
            // Only the last notice is remembered. If pages 1 and 2 both overflow, going to page 2
            // and back to page 1 shows the message again.
            m_desbordeDicho = clave;
            platform::MsgBox(mensaje, platform::mb::Exclamation, QStringLiteral("Aviso al Usuario"));
        }
    }
    Pbar->setValue(100);
    m_cancelarCarga = false;
    m_paginaMostrada = m_q.PaginaActual;
    // The host receives the number in a variable and may change it. The result is stored as the
    // current page without another load, while m_paginaMostrada keeps the page really shown.
    int pagina = m_q.PaginaActual;
    emit CargarPagina(pagina);
    m_q.PaginaActual = pagina;
    Pbar->setValue(0);
}

// Turns the database's error number into a cause the user can understand. A number without its own
// text is quoted in the message, and 0, where no number is known, is left out.
void BxDbGridCFiltros::avisoCargaFallida(const db::ProviderError& error) {
    QString causa;
    switch (error.nativeError) {
    case 220: case 232: case 8114: case 8115:
        causa = QStringLiteral("un importe o un número de la consulta excede el tamaño que admite su columna");
        break;
    case 207:
        causa = QStringLiteral("la consulta nombra una columna que no existe");
        break;
    case 208:
        causa = QStringLiteral("la consulta nombra una tabla o vista que no existe");
        break;
    case 241: case 242: case 8116:
        causa = QStringLiteral("una fecha de la consulta no es válida");
        break;
    default:
        causa = error.nativeError != 0 ? QStringLiteral("la base de datos rechazó la consulta (error %1)").arg(error.nativeError)
                                       : QStringLiteral("la base de datos rechazó la consulta");
    }
    platform::MsgBox(QStringLiteral("No se pudieron leer los datos: ") + causa +
                         QStringLiteral(".\nLa grilla sigue mostrando lo que mostraba."),
                     platform::mb::Exclamation, QStringLiteral("Aviso al Usuario"));
}

// Copies the whole recordset into the grid as text. Field i goes to column i + 1, because column 0
// is left empty for the row number or check that PintarGrilla writes.
void BxDbGridCFiltros::volcarRecordset(db::Recordset& rs, bool alReves) {
    widgets::FlexGrid* g = MSFlexGrid1;
    const int campos = rs.fieldCount();
    std::vector<QStringList> lineas;
    // RecordCount may be negative when the number of rows is not known, hence the lower limit of
    // 0.
    lineas.reserve(size_t(std::max(rs.RecordCount(), 0L)));
    // The amounts the page brings at four decimals show two, half to even.
    std::vector<bool> aDos(size_t(std::max(campos, 0)));
    for (int i = 0; i < campos; ++i)
        aDos[size_t(i)] = m_q.ColumnasDosDecimales.contains(rs.Fields(i).Name(), Qt::CaseInsensitive);
    rs.MoveFirst();
    while (!rs.Eof()) {
        QStringList l;
        l.reserve(campos + 1);
        l << QString();
        for (int i = 0; i < campos; ++i) {
            const QVariant v = rs.Fields(i).Value();
            // A null value becomes an empty cell.
            if (!v.isValid() || v.isNull()) {
                l << QString();
                continue;
            }
            QString texto;
            if (aDos[size_t(i)]) {
                try {
                    texto = platform::Format(rs.Fields(i).toCurrency().rounded(2), QString());
                } catch (const platform::VbError&) {
                    // Past what an amount holds: shown as the server gave it.
                }
            }
            // An empty text here means that the column is not among the rounded ones or that its
            // value could not be rounded; the value is then written as it came.
            l << (texto.isEmpty() ? platform::CStr(v) : texto);
        }
        lineas.push_back(std::move(l));
        rs.MoveNext();
    }
    if (alReves) std::reverse(lineas.begin(), lineas.end());
    // The grid is rebuilt with its redrawing off, and the state found is put back, so a caller
    // that already holds it keeps it held.
    const bool redibuja = g->Redraw();
    g->setRedraw(false);
    g->Clear();
    g->setRows(int(lineas.size()) + 1);
    g->setCols(campos + 1);
    g->setFixedRows(1);
    g->setFixedCols(1);
    g->setTextMatrix(0, 0, QString());
    for (int i = 0; i < campos; ++i)
        g->setTextMatrix(0, i + 1, rs.Fields(i).Name());
    // The rows go in with one call from row 1, under the headings.
    g->setData(1, lineas);
    g->setRedraw(redibuja);
}

// Shows the headings of a query without rows over one blank line. The columns grow field by field
// and one spare stays at the end: three fields give five columns, with the headings in 1 to 3.
void BxDbGridCFiltros::mostrarVacio(db::Recordset& rs) {
    widgets::FlexGrid* g = MSFlexGrid1;
    g->Clear();
    g->setCols(2);
    g->setRows(2);
    g->setFixedRows(1);
    g->setFixedCols(1);
    for (int i = 0; i < rs.fieldCount(); ++i) {
        g->setCols(i + 3);
        g->setTextMatrix(0, i + 1, rs.Fields(i).Name());
    }
    g->setRows(2);
    for (int c = 0; c < g->Cols(); ++c)
        g->setTextMatrix(1, c, QString());
}

void BxDbGridCFiltros::MostrarMensajeEstado(const QString& mensaje, const QString& etiqueta,
                                            const QString& valor) {
    // The first panel belongs to the sort order, so messages use the second and third.
    m_paneles[1]->setText(u' ' + mensaje.trimmed());
    QString t = etiqueta.trimmed();
    if (!valor.trimmed().isEmpty()) t = t + (t.isEmpty() ? QString() : QStringLiteral(" ")) + valor.trimmed();
    m_paneles[2]->setText(t);
    // Painted at once, because a long operation may not get back to the event loop for some time.
    StatusBar1->repaint();
}

void BxDbGridCFiltros::LimpiarMensajeEstado() {
    m_paneles[1]->clear();
    m_paneles[2]->clear();
    StatusBar1->repaint();
}

// ---------------------------------------------------------------- painting

void BxDbGridCFiltros::AjustarAnchoColumnas() {
    widgets::FlexGrid* g = MSFlexGrid1;
    // Widths follow the longest text of a column, heading included, measured in letters X. Ten
    // characters get ten X plus 500 twips; from 20 on, 600 twips are taken off, as ordinary text
    // is narrower than X. Column 0 is left to PintarGrilla.
    for (int c = 1; c < g->Cols(); ++c) {
        int l = g->Rows() > 0 ? g->TextMatrix(0, c).size() : 0;
        for (int r = 0; r < g->Rows(); ++r)
            l = std::max(l, int(g->TextMatrix(r, c).size()));
        g->setColWidth(c, l >= 20 ? anchoX(l) - 600 : anchoX(l) + 500);
    }
    // A page being loaded is measured once its figures are formatted and totalled.
    if (!m_cargando) ensanchaCifras();
}

// Widens numeric columns until their figures fit whole, and never narrows one. It measures real
// pixels in each cell's own font, since bold totals take more room than the count of characters
// suggests.
void BxDbGridCFiltros::ensanchaCifras() {
    widgets::FlexGrid* g = MSFlexGrid1;
    if (m_q.ColumnasNumericas.trimmed().isEmpty() || g->Rows() < 2) return;
    // The first part is the margin Qt's delegates leave on each side of an item's text; 4 pixels
    // are added to spare.
    const int margen = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1) + 4;
    for (int c = 1; c < g->Cols(); ++c) {
        // A column of width 0 is hidden and stays so.
        if (g->ColWidth(c) == 0 || !m_q.ColumnaNumerica(g->TextMatrix(0, c))) continue;
        int ancho = 0;
        QFont fuente = g->font();
        QFontMetrics medida(fuente);
        for (int r = 1; r < g->Rows(); ++r) {
            const QString t = g->TextMatrix(r, c);
            if (t.trimmed().isEmpty()) continue;
            // The font metrics are rebuilt only when the font differs from the previous cell's,
            // which saves work on long pages.
            if (const QFont f = g->cellFont(r, c); f != fuente) {
                fuente = f;
                medida = QFontMetrics(f);
            }
            ancho = std::max(ancho, medida.horizontalAdvance(t));
        }
        // A figure 80 pixels wide with a margin of 10 asks for 1350 twips.
        const int twips = (ancho + margen) * 15;
        if (ancho > 0 && g->ColWidth(c) < twips) g->setColWidth(c, twips);
    }
}

void BxDbGridCFiltros::ActualizarControlesPagina() {
    widgets::FlexGrid* g = MSFlexGrid1;
    // With no page size set, the first entry of the list, 5, is applied as if the user had chosen
    // it. That goes through CargarPaginas and the page list, so m_suspenderCarga is up to keep it
    // from loading the grid from within a load.
    if (CboRegistros->currentText().isEmpty() && m_q.PageSize == 0) {
        m_suspenderCarga = true;
        CboRegistros->setCurrentIndex(0);
        CboRegistros_Click();
        m_suspenderCarga = false;
    } else {
        CboRegistros->setEditText(QString::number(m_q.PageSize));
    }
    // Signals are held so that filling in the page number does not load the page again.
    if (cboPagSelect->currentText().isEmpty() && m_paginas->paginas() > 0) {
        const QSignalBlocker bloqueo(cboPagSelect);
        cboPagSelect->setCurrentIndex(std::min(m_q.PaginaActual, m_paginas->paginas()) - 1);
    }
    if (CboFiltroCampo->currentText().isEmpty() && CboFiltroCampo->count() > 0)
        CboFiltroCampo->setCurrentIndex(0);
    // Selects the heading of the sorted column and tints it, green for ascending and violet for
    // descending. The current column stays there, so a later sort works on the same one;
    // PintarGrilla moves the row back to the first record.
    if (m_q.ColumnaOrden < g->Cols() && g->Rows() > 0) {
        g->setRow(0);
        g->setCol(m_q.ColumnaOrden);
        if (m_q.OrdenSent == 1) g->setCellBackColor(datagrid::rgb(217, 246, 210));
        if (m_q.OrdenSent == 2) g->setCellBackColor(datagrid::rgb(238, 214, 238));
    }
    // A column still without width gets room for twice the length of its heading.
    for (int c = 0; c < g->Cols(); ++c)
        if (g->ColWidth(c) == 0) g->setColWidth(c, anchoX(2 * int(g->TextMatrix(0, c).size())));
}

namespace {

// A totalled column's text widened to 15 characters, never cut: a longer amount shows whole.
QString anchoTotal(const QString& texto) {
    return texto.leftJustified(15, u' ');
}

} // namespace

// Finishes a page just written: formats and adds up the totalled columns, numbers the rows,
// colours alternate ones, adds the total line and prepares the check column.
void BxDbGridCFiltros::PintarGrilla() {
    widgets::FlexGrid* g = MSFlexGrid1;
    const bool redibuja = g->Redraw();
    g->setRedraw(false);
    // Numbers run on from page to page: on page 3 with 50 rows each, the base is 100 and the first
    // row is 101.
    const long base = long(m_q.PaginaActual - 1) * m_q.PageSize;
    const QColor cara = palette().color(QPalette::Button);
    const int filas = g->Rows();
    // Taken before any total line is added, so that the count shown at the end is of records only.
    m_filasRegistro = filas - 1;
    // Totals list: the last column headed by each name (untrimmed), its page sum.
    struct Total {
        int columna;
        int funcion;
        std::vector<QString> celdas;
    };
    std::vector<Total> totales;
    ExtFunciones& fx = gFunciones();
    if (!pCamposTotalizar.trimmed().isEmpty()) {
        for (const QString& nombre : pCamposTotalizar.split(u',')) {
            int columna = -1;
            // The search does not stop at the first match, so the last column with that heading is
            // the one totalled. Column 0 is never compared, and a name without a match is dropped.
            for (int c = 1; c < g->Cols(); ++c)
                if (fx.CampoATexto(g->TextMatrix(0, c))
                        .compare(fx.CampoATexto(nombre), Qt::CaseInsensitive) == 0)
                    columna = c;
            if (columna > 0) totales.push_back({columna, FuncionTotalColumna(nombre), {}});
        }
    }
    for (int j = 1; j < filas; ++j) {
        for (Total& t : totales) {
            // A counted column keeps its texts; the others are amounts.
            if (t.funcion != 2) {
                // A text that cannot be read as an amount stays as it was and still goes into the
                // list handed to TotalColumna.
                try {
                    g->setTextMatrix(j, t.columna,
                                     anchoTotal(ModGlobal::FmtMoneda(g->TextMatrix(j, t.columna), 2, true)));
                } catch (const platform::VbError&) {
                }
            }
            // Collected after formatting, so the total is made from the figures shown; the trim
            // takes off the padding added by anchoTotal.
            t.celdas.push_back(g->TextMatrix(j, t.columna).trimmed());
        }
        g->setTextMatrix(j, 0, QString::number(base + j));
        if (pColorIntercalado && j % 2 == 0)
            for (int c = 1; c < g->Cols(); ++c)
                g->setCellBackColor(j, c, cara);
    }
    if (!totales.empty()) {
        // One line at the end holds all the totals, each in its own column on yellow.
        g->setRows(g->Rows() + 1);
        const int R = g->Rows() - 1;
        for (const Total& t : totales) {
            bool desborda = false;
            g->setTextMatrix(R, t.columna,
                             anchoTotal(datagrid::TotalColumna(t.celdas, t.funcion, 2, true, &desborda)));
            // Noted here and told by cargarGridUnaVez once the page is complete, so no message box
            // opens while the grid is half painted.
            if (desborda) m_totalesDesbordados.push_back({QString(), t.columna});
            g->setCellBackColor(R, t.columna, QColor(255, 255, 0));
        }
    }
    // The general total is added only when no grouping field is set. If the view has its own group
    // field and totals, CalcularTotales does the work instead.
    if (gTotalFinal && gCampoAgrupar.trimmed().isEmpty()) {
        if (!CampoGrupoVista.isEmpty() && CantidadTotales() > 0)
            CalcularTotales();
        else
            paso(QString(), [this] { AgregarTotalGeneral(); });
    }
    // Wide enough for the highest number plus one character: with base 100 and 51 grid rows, 151
    // has three digits and the column gets four X.
    g->setColWidth(0, anchoX(int(QString::number(base + filas).size()) + 1));
    if (g->Row() == 0 && g->Rows() > 1) g->setRow(1);
    // In a check list the row numbers just written are replaced by the empty-box text, which
    // DelegadoCheck draws. A newly painted page therefore starts with nothing ticked.
    if (pCheckList && g->Rows() > 1) {
        g->setColWidth(0, 400);
        g->setRowHeightMin(400);
        QFont f(QStringLiteral("Wingdings"), 12);
        for (int r = 0; r < g->Rows(); ++r) {
            g->setCellFont(r, 0, f);
            g->setCellAlignment(r, 0, widgets::flexAlign::LeftTop);
            g->setTextMatrix(r, 0, QStringLiteral("q"));
        }
        g->setRow(1);
    }
    g->setRedraw(redibuja);
    g->setFocus();
    // The records of the page: the totals lines added above are not records.
    LblTotalReg->setText(QStringLiteral("Total Reg: ") + QString::number(m_filasRegistro));
}

// Rewrites the figures of the numeric columns with the grid's decimals and thousands setting and
// aligns them right. The rows added for totals are included.
void BxDbGridCFiltros::FormatearColumnasNumericas() {
    if (m_q.ColumnasNumericas.trimmed().isEmpty()) return;
    widgets::FlexGrid* g = MSFlexGrid1;
    const int decimales = std::max(gDecimales, 0);
    for (int c = 1; c < g->Cols(); ++c) {
        if (!m_q.ColumnaNumerica(g->TextMatrix(0, c))) continue;
        g->setColAlignment(c, widgets::flexAlign::RightCenter);
        for (int r = 1; r < g->Rows(); ++r) {
            const QString t = g->TextMatrix(r, c).trimmed();
            // Blank cells and texts such as a subtotal's label are left as they are.
            if (t.isEmpty() || !platform::IsNumeric(t)) continue;
            try {
                g->setTextMatrix(r, c, ModGlobal::FmtMoneda(t, decimales, gFormatoMiles));
            } catch (const platform::VbError&) {
            }
        }
    }
}

// ---------------------------------------------------------------- neighbours, least form

void BxDbGridCFiltros::ConfigurarFlexGridModern() {
    widgets::FlexGrid* g = MSFlexGrid1;
    g->setFrameShape(QFrame::NoFrame);
    QFont fuente(QStringLiteral("Segoe UI"), 9);
    // Where Segoe UI is not installed, the program's own font family is used at the same size.
    if (!QFontInfo(fuente).exactMatch()) fuente = QFont(QApplication::font().family(), 9);
    g->setFont(fuente);
    g->setGridLines(1);
    g->setGridColor(QColor(220, 220, 220));
    g->setBackColor(QColor(250, 250, 250));
    g->setBackColorFixed(QColor(230, 230, 230));
    g->setForeColorFixed(Qt::black);
    // The heading is a fixed row, so there must be one row even before a query has run.
    if (g->Rows() < 1) g->setRows(1);
    g->setFixedRows(1);
    // The current cell goes back to the corner. On a new query this runs before the load, so
    // ArmarOrderByGrilla starts from column 0 and not from a column of the previous query.
    g->setRow(0);
    g->setCol(0);
    QFont negrita = fuente;
    negrita.setBold(true);
    for (int c = 0; c < g->Cols(); ++c) {
        g->setCellFont(0, c, negrita);
        g->setCellAlignment(0, c, widgets::flexAlign::CenterCenter);
    }
    g->setSelectionMode(0);
    g->setBackColorSel(QColor(200, 220, 255));
    g->setForeColorSel(Qt::black);
    g->setFocusPolicy(Qt::StrongFocus);
    g->setHighLight(1);
    g->setRowHeightMin(300);
}

void BxDbGridCFiltros::CargarSkinGrilla(QWidget* formulario) {
    QString seccion;
    try {
        // The section joins the identity and the database name in capitals with a fixed ending:
        // abc and ventas give ABC_VENTASStyles. If either cannot be read, the section stays empty
        // and the key is looked for all the same.
        seccion = ExtSistema().SegundaIdentidad().toUpper() + u'_' + gDB().gDBName.toUpper() +
                  QStringLiteral("Styles");
    } catch (...) {
    }
    const QString valor = gIni().LeerClave(QStringLiteral("vk712ds.ini"), seccion, QStringLiteral("Styles"),
                                           QStringLiteral("4"));
    const int estilo = int(platform::Val(valor));
    ModGlobal::gEstiloTema = int16_t(estilo);
    // No skin framework here: the window takes the program's palette of that style, and the
    // grid keeps its own look.
    QWidget* ventana = formulario ? formulario->window() : nullptr;
    // Without a form only the shared style number changes; the grid's look is set in both cases.
    if (ventana) ModGlobal::AplicaEstiloFormulario(ventana, true, int16_t(estilo));
    ConfigurarFlexGridModern();
}

// Fits a picture into its label and centres it on a transparent canvas of the label's size. A
// result of 17 by 17 in a label 25 wide and 17 high is drawn at x 4 and y 0. A null picture or
// label is ignored.
void BxDbGridCFiltros::Escalar_Imagen(const QPixmap& imagen, QLabel* caja) {
    if (imagen.isNull() || !caja) return;
    const auto [w, h] = datagrid::AjustarMedidas(float(imagen.width()), float(imagen.height()),
                                                 float(caja->width()), float(caja->height()));
    QPixmap lienzo(caja->size());
    lienzo.fill(Qt::transparent);
    QPainter pintor(&lienzo);
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF destino((caja->width() - w) / 2.0, (caja->height() - h) / 2.0, w, h);
    pintor.drawPixmap(destino, imagen, QRectF(imagen.rect()));
    // Painting must end before the label takes the pixmap, since a pixmap should not be copied
    // while a painter is active on it.
    pintor.end();
    caja->setPixmap(lienzo);
}

QString BxDbGridCFiltros::ExpresionOrden(const QString& texto, bool alias) {
    // The function handed over gives the type of a column by opening one row of Tabla. It answers
    // -1 when there is no table, the query fails or the name is not among its columns.
    return datagrid::ExpresionOrden(texto, alias, m_q, [this](const QString& nombre) -> int {
        if (Tabla.trimmed().isEmpty()) return -1;
        db::Recordset rs;
        const QString t = QStringLiteral("select top 1 * from ") + DB_Dll::NombreSeguro(Tabla.trimmed());
        if (!gDB().gCnn.tryExecute(t, &rs)) {
            gDB().gCnn.errors().Clear();
            return -1;
        }
        const int i = rs.fieldIndex(nombre);
        return i >= 0 ? rs.Fields(i).Type() : -1;
    });
}

// Passes on the names an order may refer to: first the headings now in the grid without column 0,
// then the field names kept in m_q.
QString BxDbGridCFiltros::OrdenParaPaginacion(const QString& orden) const {
    QStringList nombres;
    for (int c = 1; c < MSFlexGrid1->Cols() && MSFlexGrid1->Rows() > 0; ++c)
        nombres << MSFlexGrid1->TextMatrix(0, c);
    nombres << m_q.NombresCampos;
    return datagrid::AdaptarOrdenPaginacion(orden, nombres);
}

// The texts of a row from a given column on; a row outside the grid gives an empty list. Marks ask
// from column 1, because column 0 changes with the page and with the ticks.
QStringList BxDbGridCFiltros::textosFila(int fila, int desde) const {
    QStringList t;
    const widgets::FlexGrid* g = MSFlexGrid1;
    if (fila < 0 || fila >= g->Rows()) return t;
    for (int c = desde; c < g->Cols(); ++c)
        t << g->TextMatrix(fila, c);
    return t;
}

int BxDbGridCFiltros::CantidadMarcas() const {
    return m_marcas->cantidad();
}

// Colours a row and remembers the mark by the row's texts, not by its number, so PintarMarcas
// finds it again after a sort or a change of page. Rows with equal texts share the mark.
void BxDbGridCFiltros::PintarFila(int fila, long color) {
    widgets::FlexGrid* g = MSFlexGrid1;
    // Colours are packed with red in the lowest byte. The value -1 stands for the default green,
    // 198, 239, 206, which packs to 13561798 and is split again below.
    const long c = color == -1 ? 198 + 239 * 256 + 206 * 65536 : color;
    if (fila < 0 || fila >= g->Rows()) return;
    m_marcas->marcar(textosFila(fila, 1), c);
    const bool r = g->Redraw();
    g->setRedraw(false);
    for (int col = 0; col < g->Cols(); ++col)
        g->setCellBackColor(fila, col, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    g->setRedraw(r);
}

// Puts the remembered colours back on a page just loaded. It compares whole rows, so it must run
// when the texts are in their final format, the one they had when PintarFila took them.
void BxDbGridCFiltros::PintarMarcas() {
    widgets::FlexGrid* g = MSFlexGrid1;
    if (m_marcas->cantidad() == 0) return;
    const bool r = g->Redraw();
    g->setRedraw(false);
    for (int f = 1; f < g->Rows(); ++f) {
        const long c = m_marcas->color(textosFila(f, 1));
        // A negative answer means that the row has no mark, and it keeps the colours it already
        // has.
        if (c < 0) continue;
        for (int col = 0; col < g->Cols(); ++col)
            g->setCellBackColor(f, col, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    }
    g->setRedraw(r);
}
