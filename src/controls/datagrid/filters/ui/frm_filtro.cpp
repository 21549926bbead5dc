// The filter dialog's frame: its controls, tabs, availability, navigation, modes, the table
// chooser and the reset.
#include "controls/datagrid/filters/ui/frm_filtro.h"

#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/filters/parametros_vista.h"
#include "controls/datagrid/filters/ui/cargando.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "widgets/listview.h"
#include "widgets/tabcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Returns the same pointer with its own type, so a control can be created, named and assigned to
// its member in one expression.
template <typename T> T* nombrado(T* w, const char* nombre) {
    w->setObjectName(QString::fromLatin1(nombre));
    return w;
}

// The button belongs to `padre` from its creation, so Qt deletes it together with that widget.
QPushButton* boton(QWidget* padre, const char* nombre, const QString& texto) {
    return nombrado(new QPushButton(texto, padre), nombre);
}

// The frame's right margin: the footer keeps the designed place of "Grabar y Ejecutar" against it.
constexpr int kMargenDerecho = 30;
// Room the grid's close picture takes at the frame's top right corner, its hover frame and a gap
// included; the top row keeps clear of it.
constexpr int kLugarCerrar = 6 + 2 + 25 + 2 + 4;

// The arrow glyphs of the column buttons.
QPushButton* flecha(QWidget* padre, const char* nombre, const QString& glifo, const QString& ayuda) {
    // Every arrow gets the same width, so "▶" and "▶▶" line up in their column of the grid.
    QPushButton* b = boton(padre, nombre, glifo);
    b->setToolTip(ayuda);
    b->setFixedWidth(40);
    return b;
}

} // namespace

// construir() has to run first: conectar() dereferences the controls it creates. The lists that
// belong to the grid are not placed here but later, in Preparar().
frmFiltro::frmFiltro(BxDbGridCFiltros* g) : QFrame(g), grilla(g) {
    construir();
    conectar();
    conectarParametros();
    conectarComandos();
}

// Gives the grid a factory for its dialog. The lambda captures nothing and returns a plain QFrame,
// and the grid passed in becomes the parent of the new dialog.
void frmFiltro::Registrar() {
    BxDbGridCFiltros::setFabricaDialogoFiltro(
        [](BxDbGridCFiltros* g) -> QFrame* { return new frmFiltro(g); });
}

// Creates the four tabs in a fixed order: 0 "Vistas", 1 "Campos a mostrar", 2 "Filtros", 3
// "Avanzado". The rest of the class addresses them by these indexes, so a tab added or moved here
// means changing SSTab1_Click, detalleonoff and both layout switches too.
void frmFiltro::construir() {
    setObjectName(QStringLiteral("frmFiltro"));
    // changeEvent copies a new title into m_caption, but that label is created further down, so it
    // is given the same text there by hand.
    setWindowTitle(QStringLiteral("Configurar Filtros"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 4, kMargenDerecho, 6);

    // The caption and the mode label on the first line, clear of the close picture at the corner;
    // the sentence for the clerk on its own line below, wrapped when the frame is narrow.
    auto* arriba = new QHBoxLayout;
    // The frame's caption, drawn as the old frame drew it on its border.
    m_caption = nombrado(new QLabel(QStringLiteral("Configurar Filtros"), this), "lblCaptionFiltro");
    lblTitulo = nombrado(new QLabel(this), "lblTitulo");
    QFont negrita = lblTitulo->font();
    negrita.setBold(true);
    lblTitulo->setFont(negrita);
    m_caption->setFont(negrita);
    arriba->addWidget(m_caption);
    arriba->addSpacing(12);
    LBLAVANZADO = nombrado(new QLabel(this), "LBLAVANZADO");
    LBLAVANZADO->setAlignment(Qt::AlignCenter);
    LBLAVANZADO->setFont(negrita);
    LBLAVANZADO->setAutoFillBackground(true);
    LBLAVANZADO->setMinimumWidth(120);
    LBLAVANZADO->hide();
    // A QLabel has no clicked signal; eventFilter turns the mouse release on this label into
    // LBLAVANZADO_Click.
    LBLAVANZADO->installEventFilter(this);
    // The stretch pushes the mode label to the right. The spacer behind it is 39 - 30 = 9 pixels
    // wide: what the close picture needs beyond the right margin that the root layout already
    // leaves.
    arriba->addStretch(1);
    arriba->addWidget(LBLAVANZADO);
    // As wide and as tall as the close picture with its hover frame.
    arriba->addSpacerItem(
        new QSpacerItem(kLugarCerrar - kMargenDerecho, 25, QSizePolicy::Fixed, QSizePolicy::Fixed));
    raiz->addLayout(arriba);
    lblTitulo->setWordWrap(true);
    raiz->addWidget(lblTitulo);

    SSTab1 = nombrado(new widgets::TabControl(this), "SSTab1");
    raiz->addWidget(SSTab1, 1);

    // "Vistas"
    {
        QWidget* p = SSTab1->AddTab(QStringLiteral("Vistas"));
        auto* l = new QGridLayout(p);
        l->addWidget(new QLabel(QStringLiteral("Nombre vista:"), p), 0, 0);
        cboFiltros = nombrado(new QComboBox(p), "cboFiltros");
        cboFiltros->setEditable(true);
        // A name typed here is not added to the list by Enter; the entries come from
        // cargarNombresVistas.
        cboFiltros->setInsertPolicy(QComboBox::NoInsert);
        l->addWidget(cboFiltros, 0, 1);
        CmdNueva = boton(p, "CmdNueva", QStringLiteral("Nueva  "));
        cmdBorrar = boton(p, "cmdBorrar", QStringLiteral("Borrar"));
        l->addWidget(CmdNueva, 0, 2);
        l->addWidget(cmdBorrar, 0, 3);
        chkfavorito = nombrado(new QCheckBox(QStringLiteral("Marcar como FAVORITO "), p), "chkfavorito");
        ChkPideFiltros =
            nombrado(new QCheckBox(QStringLiteral("Pedir Filtros antes de consultar"), p), "ChkPideFiltros");
        chkAvanzada = nombrado(new QCheckBox(QStringLiteral("Consulta avanzada "), p), "chkAvanzada");
        l->addWidget(chkfavorito, 1, 1);
        l->addWidget(ChkPideFiltros, 2, 1);
        l->addWidget(chkAvanzada, 3, 1);
        l->addWidget(new QLabel(QStringLiteral("Vistas creadas "), p), 4, 0, Qt::AlignTop);
        LstVistas = nombrado(new QListWidget(p), "LstVistas");
        l->addWidget(LstVistas, 4, 1, 1, 3);
        l->addWidget(new QLabel(QStringLiteral("Escriba un comentario sobre esta vista"), p), 5, 1);
        TxtComentario = nombrado(new QPlainTextEdit(p), "TxtComentario");
        TxtComentario->setMaximumHeight(60);
        l->addWidget(TxtComentario, 6, 1, 1, 3);
        auto* info = new QGroupBox(QStringLiteral("Informacion sobre la vista"), p);
        auto* li = new QVBoxLayout(info);
        LblInfo = nombrado(new QLabel(info), "LblInfo");
        LblInfo->setWordWrap(true);
        LblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        li->addWidget(LblInfo);
        l->addWidget(info, 7, 1, 1, 3);
        l->setColumnStretch(1, 1);
    }
    // "Campos a mostrar"
    {
        QWidget* p = SSTab1->AddTab(QStringLiteral("Campos a mostrar"));
        auto* l = new QGridLayout(p);
        LblTabla = nombrado(new QLabel(QStringLiteral("Tablas:"), p), "LblTabla");
        cboTablas = nombrado(new QComboBox(p), "cboTablas");
        l->addWidget(LblTabla, 0, 0);
        l->addWidget(cboTablas, 0, 1, 1, 3);
        lstTodos = nombrado(new QListWidget(p), "lstTodos");
        lstSeleccionados = nombrado(new QListWidget(p), "lstSeleccionados");
        l->addWidget(lstTodos, 2, 0, 6, 2);
        l->addWidget(new QLabel(QStringLiteral("Campos seleccionados"), p), 1, 3);
        l->addWidget(lstSeleccionados, 2, 3, 6, 1);
        CmdAgregarCampo = flecha(p, "CmdAgregarCampo", QStringLiteral("▶"), QStringLiteral("Agregar"));
        cmdTodosCampos = flecha(p, "cmdTodosCampos", QStringLiteral("▶▶"), QStringLiteral("Agregar todos"));
        cmdEliminarCampo = flecha(p, "cmdEliminarCampo", QStringLiteral("◀"), QStringLiteral("Quitar"));
        cmdEliminarTodos =
            flecha(p, "cmdEliminarTodos", QStringLiteral("◀◀"), QStringLiteral("Quitar todos"));
        cmdSubir = flecha(p, "cmdSubir", QStringLiteral("▲"), QStringLiteral("Subir"));
        cmdBajar = flecha(p, "cmdBajar", QStringLiteral("▼"), QStringLiteral("Bajar"));
        // The six buttons fill rows 2 to 7 of column 2, the same rows the two lists span on either
        // side; the label under them takes row 8. Another button needs a longer span and a lower
        // label.
        int f = 2;
        for (QPushButton* b :
             {CmdAgregarCampo, cmdTodosCampos, cmdEliminarCampo, cmdEliminarTodos, cmdSubir, cmdBajar})
            l->addWidget(b, f++, 2);
        lblobligatorios = nombrado(new QLabel(QStringLiteral("..."), p), "lblobligatorios");
        QFont n = lblobligatorios->font();
        n.setBold(true);
        lblobligatorios->setFont(n);
        lblobligatorios->setWordWrap(true);
        l->addWidget(lblobligatorios, 8, 0, 1, 4);
        l->setColumnStretch(1, 1);
        l->setColumnStretch(3, 1);
    }
    // "Filtros"
    {
        QWidget* p = SSTab1->AddTab(QStringLiteral("Filtros"));
        auto* l = new QGridLayout(p);
        // Indexes 3 to 5 are used and slots 0 to 2 stay null, so a loop over the whole vector must
        // test each pointer. The caption comes from titulos[i - 3]: label 5, for example, takes
        // titulos[2], "Operador:".
        lblLabels.resize(6, nullptr);
        const char* titulos[] = {"Nombre del campo:", "Valor:", "Operador:"};
        for (int i = 3; i <= 5; ++i) {
            lblLabels[size_t(i)] = new QLabel(QString::fromLatin1(titulos[i - 3]), p);
            lblLabels[size_t(i)]->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
        }
        cboField = nombrado(new QComboBox(p), "cboField");
        cboField->view()->setMinimumWidth(300);
        cboOperator = nombrado(new QComboBox(p), "cboOperator");
        cboValue = nombrado(new QComboBox(p), "cboValue");
        cboValue->setEditable(true);
        cboValue->setInsertPolicy(QComboBox::NoInsert);
        // The labels do not stand in index order: the screen shows field (3), operator (5), value
        // (4).
        l->addWidget(lblLabels[3], 0, 0);
        l->addWidget(cboField, 1, 0);
        l->addWidget(lblLabels[5], 0, 1);
        l->addWidget(cboOperator, 1, 1);
        l->addWidget(lblLabels[4], 0, 2);
        l->addWidget(cboValue, 1, 2);
        // Index 0 is "Y" and index 1 is "O". Both have the page as parent, which makes them one
        // exclusive pair.
        optyo = {nombrado(new QRadioButton(QStringLiteral("&Y"), p), "optyo_0"),
                 nombrado(new QRadioButton(QStringLiteral("&O"), p), "optyo_1")};
        optyo[0]->setChecked(true);
        auto* yo = new QHBoxLayout;
        yo->addWidget(optyo[0]);
        yo->addWidget(optyo[1]);
        l->addLayout(yo, 1, 3);
        cmdGetValues = boton(p, "cmdGetValues", QStringLiteral("&Lista de posibles valores"));
        CmdAgregar = boton(p, "CmdAgregar", QStringLiteral("Agregar"));
        CmdModificaFiltro = boton(p, "CmdModificaFiltro", QStringLiteral("Modificar"));
        CmdBorraCriterio = boton(p, "CmdBorraCriterio", QStringLiteral("Borrar "));
        auto* botones = new QHBoxLayout;
        botones->addWidget(cmdGetValues);
        botones->addStretch(1);
        botones->addWidget(CmdAgregar);
        botones->addWidget(CmdModificaFiltro);
        botones->addWidget(CmdBorraCriterio);
        l->addLayout(botones, 2, 0, 1, 4);
        wndReportControl = nombrado(new widgets::ListView(p), "wndReportControl");
        wndReportControl->AddColumnHeader(QStringLiteral("Campo"), 2400);
        wndReportControl->AddColumnHeader(QStringLiteral("Operador"), 1200);
        wndReportControl->AddColumnHeader(QStringLiteral("Valor"), 2400);
        wndReportControl->AddColumnHeader(QStringLiteral("Y/O"), 700);
        l->addWidget(wndReportControl, 3, 0, 1, 4);
        lblAyudaParametros =
            nombrado(new QLabel(QStringLiteral(
                                    "Seleccione el Parametro y la Condicion, ingrese el Valor a consultar y "
                                    "presione [Consultar] o ENTER."),
                                p),
                     "lblAyudaParametros");
        lblAyudaParametros->setWordWrap(true);
        lblAyudaParametros->hide();
        l->addWidget(lblAyudaParametros, 4, 0, 1, 4);
        auto* abajo = new QHBoxLayout;
        fraOrden = nombrado(new QGroupBox(QStringLiteral("ORDEN DE LECTURA"), p), "fraOrden");
        auto* lo = new QVBoxLayout(fraOrden);
        lstFields = nombrado(new QListWidget(fraOrden), "lstFields");
        lo->addWidget(lstFields);
        // The parent is fraOrden and not the page, because Qt makes radio buttons exclusive among
        // siblings: on the page these two would join the Y/O pair, and choosing "Asc." would clear
        // that choice.
        OptOrden = {nombrado(new QRadioButton(QStringLiteral("&Asc."), fraOrden), "OptOrden_0"),
                    nombrado(new QRadioButton(QStringLiteral("&Desc. "), fraOrden), "OptOrden_1")};
        OptOrden[0]->setChecked(true);
        auto* ad = new QHBoxLayout;
        ad->addWidget(OptOrden[0]);
        ad->addWidget(OptOrden[1]);
        lo->addLayout(ad);
        fraGrupo = nombrado(new QGroupBox(QStringLiteral("AGRUPAR POR..."), p), "fraGrupo");
        // Left empty for Preparar, which adds the grid's group list through fraGrupo->layout();
        // without this layout that call would go through a null pointer.
        new QVBoxLayout(fraGrupo);
        fraTotales = nombrado(new QGroupBox(QStringLiteral("CAMPOS CALCULADOS / TOTALES"), p), "fraTotales");
        // Preparar casts this layout to QVBoxLayout without a check, so its type has to stay the
        // same.
        new QVBoxLayout(fraTotales);
        abajo->addWidget(fraOrden);
        abajo->addWidget(fraGrupo);
        abajo->addWidget(fraTotales);
        l->addLayout(abajo, 5, 0, 1, 4);
        l->setRowStretch(3, 1);
        l->setRowStretch(5, 1);
    }
    // "Avanzado"
    {
        QWidget* p = SSTab1->AddTab(QStringLiteral("Avanzado"));
        auto* l = new QVBoxLayout(p);
        TxtConsulta = nombrado(new QPlainTextEdit(p), "TxtConsulta");
        BxDbGridCFiltros::PrepararEditorSql(TxtConsulta);
        l->addWidget(TxtConsulta, 1);
        cmdGeneraConsulta = boton(p, "cmdGeneraConsulta", QStringLiteral("Generar Consulta"));
        l->addWidget(cmdGeneraConsulta, 0, Qt::AlignRight);
    }

    auto* pie = new QHBoxLayout;
    cmdAnteriorFiltro = boton(this, "cmdAnteriorFiltro", QStringLiteral("<< Anterior"));
    cmdSiguienteFiltro = boton(this, "cmdSiguienteFiltro", QStringLiteral("Siguiente >>"));
    cmdOK = boton(this, "cmdOK", QStringLiteral("&Grabar"));
    CmdEjecutar = boton(this, "CmdEjecutar", QStringLiteral("&Grabar y Ejecutar"));
    pie->addWidget(cmdAnteriorFiltro);
    pie->addWidget(cmdSiguienteFiltro);
    pie->addStretch(1);
    pie->addWidget(cmdOK);
    pie->addWidget(CmdEjecutar);
    raiz->addLayout(pie);
    // The view has no name yet, so only "Vistas" can be entered; detalleonoff opens the other tabs
    // once there is one.
    for (int i = 1; i <= 3; ++i)
        SSTab1->setTabEnabled(i, false);
}

// Buttons and combo boxes are wired through `clicked` and `activated`, which Qt does not emit when
// code sets a text or an index. The toggled, textChanged, selection and editTextChanged signals do
// fire on changes made by code, which is why editado() has to check for a load in progress.
void frmFiltro::conectar() {
    connect(SSTab1, &widgets::TabControl::Click, this, [this](int previo) { SSTab1_Click(previo); });
    connect(cmdAnteriorFiltro, &QPushButton::clicked, this, [this] { cmdAnteriorFiltro_Click(); });
    connect(cmdSiguienteFiltro, &QPushButton::clicked, this, [this] { cmdSiguienteFiltro_Click(); });
    connect(cboTablas, &QComboBox::activated, this, [this] { cboTablas_Click(); });
    connect(cboFiltros, &QComboBox::activated, this, [this] { cboFiltros_Click(); });
    // Every change of the name, typed or set, decides which tabs and buttons are available.
    connect(cboFiltros, &QComboBox::editTextChanged, this, [this](const QString& t) {
        grilla->NombreFiltro = t;
        detalleonoff();
    });

    connect(CmdAgregarCampo, &QPushButton::clicked, this, [this] { CmdAgregarCampo_Click(); });
    connect(lstTodos, &QListWidget::itemDoubleClicked, this, [this] { CmdAgregarCampo_Click(); });
    connect(cmdTodosCampos, &QPushButton::clicked, this, [this] { cmdTodosCampos_Click(); });
    connect(cmdEliminarCampo, &QPushButton::clicked, this, [this] { cmdEliminarCampo_Click(); });
    connect(lstSeleccionados, &QListWidget::itemDoubleClicked, this, [this] { cmdEliminarCampo_Click(); });
    connect(cmdEliminarTodos, &QPushButton::clicked, this, [this] { cmdEliminarTodos_Click(); });
    connect(cmdSubir, &QPushButton::clicked, this, [this] { cmdSubir_Click(); });
    connect(cmdBajar, &QPushButton::clicked, this, [this] { cmdBajar_Click(); });
    // The button passes true and works whatever chkAvanzada says; the tab changes in SSTab1_Click
    // pass false and skip the call when that box is checked.
    connect(cmdGeneraConsulta, &QPushButton::clicked, this, [this] { GeneraConsulta(true); });

    connect(cboField, &QComboBox::activated, this, [this] { cboField_Click(); });
    connect(cboOperator, &QComboBox::activated, this, [this] { cboOperator_Click(); });
    connect(CmdAgregar, &QPushButton::clicked, this, [this] { CmdAgregar_Click(); });
    connect(CmdModificaFiltro, &QPushButton::clicked, this, [this] { CmdModificaFiltro_Click(); });
    connect(CmdBorraCriterio, &QPushButton::clicked, this, [this] { CmdBorraCriterio_Click(); });
    connect(wndReportControl, &widgets::ListView::ItemClick, this,
            [this](widgets::ListItem* fila) { wndReportControl_ItemClick(fila); });
    connect(cmdGetValues, &QPushButton::clicked, this, [this] { cmdGetValues_Click(); });

    // Edits that change the definition without a command of their own.
    connect(lstFields, &QListWidget::itemSelectionChanged, this, [this] { editado(); });
    // The two order buttons exclude each other, so every switch toggles this one as well.
    // Listening to both would run editado() twice for one change.
    connect(OptOrden[1], &QRadioButton::toggled, this, [this] { editado(); });
    for (QCheckBox* c : {chkfavorito, ChkPideFiltros, chkAvanzada})
        connect(c, &QCheckBox::toggled, this, [this] { editado(); });
    connect(TxtComentario, &QPlainTextEdit::textChanged, this, [this] {
        // The comment is kept in 255 characters.
        const QString t = TxtComentario->toPlainText();
        if (t.size() > 255) {
            // This fires textChanged again from inside the handler. With 300 characters pasted,
            // the outer call cuts them to 255, the nested call finds 255 and runs editado(), and
            // the outer one returns so that the edit is not counted twice.
            TxtComentario->setPlainText(t.left(255));
            return;
        }
        editado();
    });
    connect(TxtConsulta, &QPlainTextEdit::textChanged, this, [this] { editado(); });
}

void frmFiltro::Preparar() {
    // The grid's own controls of this frame: totals, their function and the group list.
    Cargando c(this);
    // Adding the list to a layout that is already installed also makes fraGrupo its parent, so
    // from here on it lives inside this dialog. Call Preparar once: a second run would add another
    // "Funcion" row and connect the signals below again.
    fraGrupo->layout()->addWidget(grilla->LstGrupo);
    auto* lt = static_cast<QVBoxLayout*>(fraTotales->layout());
    lt->addWidget(grilla->lstTotalizar);
    auto* funcion = new QHBoxLayout;
    funcion->addWidget(new QLabel(QStringLiteral("Funcion : "), fraTotales));
    funcion->addWidget(grilla->CboFuncion, 1);
    lt->addLayout(funcion);
    grilla->LstGrupo->setSelectionMode(QAbstractItemView::SingleSelection);
    grilla->CboFuncion->setCurrentText(QStringLiteral("SUMA"));
    // After the grid's own handlers, so the definition sees what they changed.
    connect(grilla->lstTotalizar, &QListWidget::itemChanged, this, [this] { editado(); });
    connect(grilla->CboFuncion, &QComboBox::activated, this, [this] { editado(); });
    connect(grilla->LstGrupo, &QListWidget::itemClicked, this, [this] { editado(); });
    // Raised above its siblings, since the picture is in no layout and the frame's own controls
    // could cover it. The size test protects the index.
    if (grilla->Image1.size() > 5) grilla->Image1[5]->raise();
    // CargarTablas may query the connection, so without an open database the table chooser stays
    // empty.
    if (gDB().gOpenFlag) CargarTablas();
}

// Keeps the drawn caption equal to the window title, so the layout switches need only call
// setWindowTitle. The test of m_caption covers title changes that arrive before the label exists.
void frmFiltro::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange && m_caption) {
        m_caption->setText(windowTitle());
        // The whole caption, as long as the prompt's "Parametros de consulta - <view>".
        m_caption->setMinimumWidth(m_caption->sizeHint().width());
        // Applies the new minimum width at once instead of waiting for the next layout pass.
        if (layout()) layout()->activate();
    }
    QFrame::changeEvent(event);
}

// The close picture is in no layout, so it is placed again by hand after each change of size, and
// once more when the frame is shown.
void frmFiltro::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    ubicarCerrar();
}

void frmFiltro::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    ubicarCerrar();
}

void frmFiltro::ubicarCerrar() {
    // The grid's close picture and its hover frame, at the top right corner inside the border.
    if (grilla->Image1.size() <= 5 || grilla->Shape2.size() <= 5) return;
    QLabel* cerrar = grilla->Image1[5];
    // The position below is in this frame's coordinates and means nothing while the picture sits
    // in another widget.
    if (cerrar->parentWidget() != this) return;
    const int borde = 2;
    // With a frame 800 wide, a border of 1 and a picture of 25, x is 800 - 1 - 6 - 2 - 25 = 766
    // and y is 1 + 4 + 2 = 7. The hover frame then starts at 764 and is 29 wide, which leaves 6
    // pixels to the border. kLugarCerrar adds up the same figures, so change them together.
    cerrar->move(width() - frameWidth() - 6 - borde - cerrar->width(), frameWidth() + 4 + borde);
    grilla->Shape2[5]->setGeometry(cerrar->geometry().adjusted(-borde, -borde, borde, borde));
    cerrar->raise();
}

// Returning true ends the event here. A release on the mode label is consumed after the switch,
// and teclaValor may claim events for the value box; the rest follow the normal path.
bool frmFiltro::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LBLAVANZADO && event->type() == QEvent::MouseButtonRelease) {
        LBLAVANZADO_Click();
        return true;
    }
    if (teclaValor(watched, event)) return true;
    return QFrame::eventFilter(watched, event);
}

// Keeps the order of the list. VolcarEnFiltro relies on it: the order of lstSeleccionados becomes
// the order of the view's columns.
QStringList frmFiltro::Textos(const QListWidget* lista) {
    QStringList r;
    for (int i = 0; i < lista->count(); ++i)
        r << lista->item(i)->text();
    return r;
}

// clear() also deletes the items, so pointers to them taken earlier must not be used afterwards.
void frmFiltro::borrarLista(QListWidget* lista) {
    lista->clear();
}

// The single point where a user's edit marks unsaved changes and refreshes the working definition.
// m_cargando is a counter and not a flag so that loads can nest: when an inner Cargando ends, the
// count falls from 2 to 1 and signals stay ignored until the outer one ends too.
void frmFiltro::editado() {
    if (m_cargando > 0) return;
    grilla->HayCambiosSinGrabar = true;
    VolcarEnFiltro();
}

// The text names the layout a click leads to, not the one in force: the parameter prompt shows
// "Modo tecnico" and the technical layout shows "Modo simple".
void frmFiltro::mostrarEtiquetaModo(const QString& texto, const QColor& fondo) {
    // Only administrators see or use the mode label.
    if (!gDB().gEsAdmin) {
        LBLAVANZADO->hide();
        return;
    }
    LBLAVANZADO->setText(texto);
    QPalette p = LBLAVANZADO->palette();
    p.setColor(QPalette::Window, fondo);
    p.setColor(QPalette::WindowText, QColor(255, 255, 255));
    LBLAVANZADO->setPalette(p);
    // The form's theme turns a label's fill off: white on the face could not be read.
    LBLAVANZADO->setAutoFillBackground(true);
    LBLAVANZADO->show();
}

// ---------------------------------------------------------------- working definition

void frmFiltro::VolcarEnFiltro() {
    // `d` is a reference, so this writes straight into the grid's definition. The controls are the
    // source: a value put into one of these fields without going through its control is
    // overwritten at the next edit.
    datagrid::filtros::DefinicionVista& d = grilla->Filtro;
    d.Tabla = grilla->Tabla;
    d.Columnas = Textos(lstSeleccionados);
    d.Criterios = Criterios();
    // No selection gives an empty CampoOrden, while the direction below is still filled in with
    // "asc" or "desc".
    const auto orden = lstFields->selectedItems();
    d.CampoOrden = orden.isEmpty() ? QString() : orden.first()->text();
    d.DireccionOrden = OptOrden[1]->isChecked() ? QStringLiteral("desc") : QStringLiteral("asc");
    const auto grupo = grilla->LstGrupo->selectedItems();
    d.CampoGrupo = grupo.isEmpty() ? QString() : grupo.first()->text();
    // Rebuilt from nothing each time; without the clear, every edit would append the checked
    // totals once more.
    d.Totales.clear();
    for (int i = 0; i < grilla->lstTotalizar->count(); ++i) {
        const QListWidgetItem* it = grilla->lstTotalizar->item(i);
        if (it->checkState() != Qt::Checked) continue;
        const int f = it->data(Qt::UserRole).toInt();
        // The function code kept in the item must lie between 1 and 5, and anything else becomes
        // 1. An item without a code reads as 0 and is stored as 1, a 7 also becomes 1, and a 3
        // stays 3.
        d.Totales.push_back({it->text(), f < 1 || f > 5 ? 1 : f});
    }
    d.PideFiltros = ChkPideFiltros->isChecked();
    d.Avanzada = chkAvanzada->isChecked();
    d.Favorito = chkfavorito->isChecked();
    d.Comentario = TxtComentario->toPlainText();
    d.Consulta = TxtConsulta->toPlainText();
}

// ---------------------------------------------------------------- opening and reset

void frmFiltro::AbrirConfiguracion() {
    // Opens the dialog for editing views. What an earlier opening left in the controls is dropped
    // by InicializaFiltro, and RepCtrl_Cargar and optVisible run after that reset.
    show();
    raise();
    grilla->ModoEjecucion = false;
    InicializaFiltro();
    RepCtrl_Cargar();
    optVisible();
}

void frmFiltro::cargarNombresVistas() {
    grilla->CargarFiltros();
    cboFiltros->clear();
    cboFiltros->addItems(grilla->ListaFiltros);
    // Filling an empty combo box selects its first entry, which would look like a chosen view.
    // Clearing index and text undoes that, and the text change makes detalleonoff close the other
    // tabs again.
    cboFiltros->setCurrentIndex(-1);
    cboFiltros->setEditText(QString());
    LstVistas->clear();
    LstVistas->addItems(grilla->ListaFiltros);
}

// These setters fire the same signals as a user's edit, so the caller must hold a Cargando, as
// InicializaFiltro does; otherwise clearing the options would count as an unsaved change.
void frmFiltro::limpiarOpcionesVista() {
    chkAvanzada->setChecked(false);
    chkfavorito->setChecked(false);
    ChkPideFiltros->setChecked(false);
    TxtComentario->clear();
    TxtConsulta->clear();
    LblInfo->clear();
}

// Returns dialog and definition to an empty, unnamed view over the grid's current table. The guard
// lives until the method ends, so none of the clearing below reaches VolcarEnFiltro; that is why
// the definition is reset explicitly as well.
void frmFiltro::InicializaFiltro() {
    Cargando c(this);
    // Comes before the move to tab 0, because SSTab1_Click forces tab 2 for as long as
    // pModoParametros is set.
    DesactivarModoParametros();
    for (QPushButton* b : {cmdOK, CmdEjecutar, cmdAnteriorFiltro, cmdSiguienteFiltro})
        b->setEnabled(false);
    SSTab1->setTab(0);
    for (int i = 1; i <= 3; ++i)
        SSTab1->setTabEnabled(i, false);
    cboFiltros->setEditText(QString());
    lblTitulo->clear();
    limpiarOpcionesVista();
    cboValue->clear();
    cboValue->setEditText(QString());
    cboField->clear();
    if (cboOperator->count() > 0) cboOperator->setCurrentIndex(0);
    optyo[0]->setChecked(true);
    OptOrden[0]->setChecked(true);
    // The definition starts empty over the grid's source.
    grilla->Filtro = datagrid::filtros::DefinicionVista{};
    // A new definition has no table, and with signals ignored nothing else here would copy the
    // grid's into it before the first edit.
    grilla->Filtro.Tabla = grilla->Tabla;
    grilla->CampoGrupoVista.clear();
    grilla->CamposTotal.clear();
    grilla->FuncionesTotal.clear();
    lstSeleccionados->clear();
    lstFields->clear();
    grilla->LstGrupo->clear();
    grilla->lstTotalizar->clear();
    RepCtrl_BorrarTodos();
    cargarNombresVistas();
    // Without a table there are no fields to load; a name made only of blanks counts as none.
    if (!grilla->Tabla.trimmed().isEmpty()) CargarCamposFiltros();
    CargarFiltrosCampos();
    detalleonoff();
    // Stays last, so that nothing done during the reset is left marked as an unsaved change.
    grilla->HayCambiosSinGrabar = false;
}

// ---------------------------------------------------------------- availability and tabs

void frmFiltro::detalleonoff() {
    // Runs on every change of the name and derives the state of tabs and buttons from name and
    // current tab. It leaves CmdEjecutar alone: that button is enabled on arriving at tab 3 or by
    // the parameter prompt.
    const QString n = cboFiltros->currentText();
    const bool nombre = !n.isEmpty();
    for (int i = 1; i <= 3; ++i)
        SSTab1->setTabEnabled(i, nombre);
    const int t = SSTab1->Tab();
    // With a name, tab 0 gives "Anterior" off and "Siguiente" on; on tab 3 of 4 the test 3 < 3
    // turns "Siguiente" off. Without a name both are off.
    cmdAnteriorFiltro->setEnabled(t > 0 && nombre);
    cmdSiguienteFiltro->setEnabled(t < SSTab1->Tabs() - 1 && nombre);
    cmdOK->setEnabled(nombre);
}

void frmFiltro::SSTab1_Click(int /*PreviousTab*/) {
    const int t = SSTab1->Tab();
    if (grilla->pModoParametros) {
        // Should this raise another click, that call finds tab 2 and returns, so the two do not
        // chase each other. The return below also skips the reloads that belong to editing.
        if (t != 2) SSTab1->setTab(2);
        return;
    }
    cmdAnteriorFiltro->setEnabled(t != 0);
    // This only switches the button off on the last tab; switching it on again is left to
    // detalleonoff and the navigation buttons.
    if (t == SSTab1->Tabs() - 1) cmdSiguienteFiltro->setEnabled(false);
    switch (t) {
    case 1:
        CargarFiltrosCampos();
        // An advanced view keeps its own query, so entering the tab does not generate one for it.
        if (!chkAvanzada->isChecked()) GeneraConsulta(false);
        break;
    case 2:
        CompararList();
        CargarFiltrosCampos();
        break;
    case 3:
        if (!chkAvanzada->isChecked()) GeneraConsulta(false);
        cmdOK->setEnabled(true);
        // In the editing layout, reaching this tab is what makes "Grabar y Ejecutar" available
        // after InicializaFiltro disabled it.
        CmdEjecutar->setEnabled(true);
        break;
    default:
        break;
    }
}

void frmFiltro::cmdAnteriorFiltro_Click() {
    const int t = SSTab1->Tab();
    if (t > 0 && SSTab1->TabEnabled(t - 1)) SSTab1->setTab(t - 1);
    // Computed from the tab actually reached, since the step may have been refused. This also
    // replaces what SSTab1_Click set during the move.
    cmdAnteriorFiltro->setEnabled(SSTab1->Tab() > 0);
    cmdSiguienteFiltro->setEnabled(SSTab1->Tab() < SSTab1->Tabs() - 1);
}

void frmFiltro::cmdSiguienteFiltro_Click() {
    const int t = SSTab1->Tab();
    // An unavailable tab is not entered from the program either.
    if (t < SSTab1->Tabs() - 1 && SSTab1->TabEnabled(t + 1)) {
        SSTab1->setTab(t + 1);
        // Runs only after a real move; a refused step leaves the criteria list as it was.
        RepCtrl_VerUltimo();
    }
    cmdAnteriorFiltro->setEnabled(SSTab1->Tab() > 0);
    cmdSiguienteFiltro->setEnabled(SSTab1->Tab() < SSTab1->Tabs() - 1);
}

// What only the technical layout shows.
std::vector<QWidget*> frmFiltro::controlesTecnicos() const {
    // One list for hiding and showing, shared by the three methods that switch layout, so a
    // control hidden for the prompt is also brought back. CmdEjecutar, cboField and cboOperator
    // are left out because the prompt keeps them visible and changes their text or state instead.
    return {
        cmdOK,      cmdAnteriorFiltro, cmdSiguienteFiltro, CmdAgregar, CmdBorraCriterio, CmdModificaFiltro,
        fraTotales, fraGrupo,          fraOrden,           optyo[0],   optyo[1]};
}

// ---------------------------------------------------------------- layouts

void frmFiltro::DesactivarModoParametros() {
    // Undoes the captions, visibility and locks set by ActivarModoParametros. LBLAVANZADO_Click
    // repeats most of these steps for its own return, so a caption changed in one place has to be
    // changed in the other.
    grilla->pModoParametros = false;
    setWindowTitle(QStringLiteral("Configurar Filtros"));
    for (QWidget* w : controlesTecnicos())
        w->show();
    CmdEjecutar->setText(QStringLiteral("&Grabar y Ejecutar"));
    CmdEjecutar->setDefault(false);
    if (m_ejecutarSuelto) lugarEjecutar(8160, 6720, 1455, 375);
    cboField->setEnabled(true);
    cboOperator->setEnabled(true);
    lblLabels[3]->setText(QStringLiteral("Nombre del campo:"));
    lblLabels[4]->setText(QStringLiteral("Valor:"));
    lblLabels[5]->setText(QStringLiteral("Operador:"));
    cmdGetValues->setText(QStringLiteral("&Lista de posibles valores"));
    SSTab1->setTabCaption(2, QStringLiteral("Filtros"));
    lblAyudaParametros->hide();
    // Last, to work out again from the name and the current tab what the prompt had switched off,
    // tabs 1 and 3 included.
    detalleonoff();
}

// Turns the same dialog into a prompt: only tab 2 can be used, and field and operator are locked,
// so the person changes values and not the conditions themselves.
void frmFiltro::ActivarModoParametros(const QString& vista) {
    RestaurarEditorValor();
    // Set before the move to tab 2, so that SSTab1_Click returns early and does not run
    // CompararList and CargarFiltrosCampos over the parameters.
    grilla->pModoParametros = true;
    setWindowTitle(datagrid::filtros::TituloParametros(vista));
    for (QWidget* w : controlesTecnicos())
        w->hide();
    CmdEjecutar->setText(QStringLiteral("&Consultar"));
    CmdEjecutar->setEnabled(true);
    CmdEjecutar->setDefault(true);
    {
        QPalette p = CmdEjecutar->palette();
        p.setColor(QPalette::Button, QColor(173, 216, 255));
        CmdEjecutar->setPalette(p);
        CmdEjecutar->setAutoFillBackground(true);
    }
    lugarEjecutar(7840, 1320, 1695, 495);
    cboField->setEnabled(false);
    cboOperator->setEnabled(false);
    lblLabels[3]->setText(QStringLiteral("Parametro:"));
    lblLabels[4]->setText(QStringLiteral("Valor a consultar:"));
    lblLabels[5]->setText(QStringLiteral("Condicion:"));
    cmdGetValues->setText(QStringLiteral("&Posibles valores"));
    // A changed text reaches detalleonoff through editTextChanged, and with a name that enables
    // tabs 1 to 3. The tabs are therefore closed after this line, not before it.
    cboFiltros->setEditText(vista);
    lblTitulo->setText(QStringLiteral("Complete los parametros y presione Consultar"));
    mostrarEtiquetaModo(QStringLiteral("Modo tecnico"), QColor(0, 102, 204));
    SSTab1->setTabCaption(2, QStringLiteral("Parametros"));
    for (int i : {0, 1, 3})
        SSTab1->setTabEnabled(i, false);
    // Enabled explicitly, because with an empty view name detalleonoff has just disabled it.
    SSTab1->setTabEnabled(2, true);
    SSTab1->setTab(2);
    lblAyudaParametros->show();
    SeleccionarPrimerParametro();
}

// Switches the open view between prompt and technical layout. Unlike InicializaFiltro it clears
// neither the criteria nor the definition, so the work goes on where it was.
void frmFiltro::LBLAVANZADO_Click() {
    // The technical layout edits and saves views: administrators only.
    if (!gDB().gEsAdmin) return;
    if (!grilla->pModoParametros) {
        ActivarModoParametros(cboFiltros->currentText().trimmed());
        return;
    }
    // Cleared before the tabs are touched, so that SSTab1_Click treats the move below as normal
    // editing again.
    grilla->pModoParametros = false;
    const QString n = cboFiltros->currentText().trimmed();
    setWindowTitle(QStringLiteral("Configurar Filtros - ") + n);
    for (QWidget* w : controlesTecnicos())
        w->show();
    CmdEjecutar->setText(QStringLiteral("&Grabar y Ejecutar"));
    CmdEjecutar->setDefault(false);
    // Back to their places: left where the prompt put them, "Grabar y Ejecutar" covered the
    // And/Or choice and the value's box floated over the criteria list.
    if (m_ejecutarSuelto) lugarEjecutar(8160, 6720, 1455, 375);
    RestaurarEditorValor();
    lblAyudaParametros->hide();
    cboField->setEnabled(true);
    cboOperator->setEnabled(true);
    lblLabels[3]->setText(QStringLiteral("Nombre del campo:"));
    lblLabels[4]->setText(QStringLiteral("Valor:"));
    lblLabels[5]->setText(QStringLiteral("Operador:"));
    cmdGetValues->setText(QStringLiteral("&Lista de posibles valores"));
    lblTitulo->setText(n);
    mostrarEtiquetaModo(QStringLiteral("Modo simple"), QColor(255, 0, 0));
    SSTab1->setTabCaption(2, QStringLiteral("Filtros"));
    // Opens all four tabs directly, tab 0 included, which detalleonoff does not handle.
    for (int i = 0; i <= 3; ++i)
        SSTab1->setTabEnabled(i, true);
    SSTab1->setTab(2);
}

// ---------------------------------------------------------------- table chooser

void frmFiltro::CargarTablas() {
    // When the host has already given a table, the chooser shows just that one and is locked; the
    // database is not asked.
    if (!grilla->Tabla.isEmpty()) {
        cboTablas->addItem(grilla->Tabla);
        cboTablas->setCurrentIndex(cboTablas->count() - 1);
        cboTablas->setEnabled(false);
        LblTabla->setText(QStringLiteral("Tabla: "));
        return;
    }
    db::Recordset rs;
    gDB().gCnn.errors().Clear();
    // A failed query is not reported: its errors are cleared and the chooser stays empty, so the
    // dialog still opens.
    if (!gDB().gCnn.tryExecute(QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM INFORMATION_SCHEMA.TABLES"),
                               &rs)) {
        gDB().gCnn.errors().Clear();
        return;
    }
    for (; !rs.Eof(); rs.MoveNext()) {
        // Trimmed and compared without regard to case, so "view " counts as a view. Other types
        // are skipped: "SYSTEM VIEW", for example, equals none of the three.
        const QString tipo = rs.Fields(1).Value().toString().trimmed();
        if (tipo.compare(u"BASE TABLE", Qt::CaseInsensitive) == 0 ||
            tipo.compare(u"TABLE", Qt::CaseInsensitive) == 0 ||
            tipo.compare(u"VIEW", Qt::CaseInsensitive) == 0)
            cboTablas->addItem(rs.Fields(0).Value().toString());
    }
    // The first table added became the current one; this takes the selection back, since the grid
    // has no table yet.
    cboTablas->setCurrentIndex(-1);
}

void frmFiltro::cboTablas_Click() {
    const QString t = cboTablas->currentText();
    if (t.trimmed().isEmpty()) return;
    // The question is asked only when there are chosen columns to lose, and any answer other than
    // Yes counts as a refusal.
    if (lstSeleccionados->count() > 0 &&
        platform::MsgBox(
            QStringLiteral("Al cambiar la tabla se perderan los campos seleccionados. Continuar?"),
            platform::mb::Question | platform::mb::YesNo,
            QStringLiteral("Cambiar tabla")) != platform::mb::Yes) {
        // The combo box already shows the new table when this runs, so a refusal has to put the
        // old one back. If the grid's table is empty or not listed, nothing stays selected.
        const int i = cboTablas->findText(grilla->Tabla, Qt::MatchFixedString);
        if (i >= 0)
            cboTablas->setCurrentIndex(i);
        else
            cboTablas->setCurrentIndex(-1);
        return;
    }
    {
        // The inner block ends the guard before editado() below; inside it, that call would return
        // without doing anything.
        Cargando c(this);
        // Set before CargarCamposFiltros, so that the fields are loaded for the new table and not
        // the previous one.
        grilla->Tabla = t;
        CargarCamposFiltros();
        lstSeleccionados->clear();
    }
    // One call for the whole change: it marks the view as unsaved and copies the new table and the
    // emptied column list into the definition.
    editado();
}
