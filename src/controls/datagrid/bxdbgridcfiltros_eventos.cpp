// The grid's events and check column, image buttons with the map export, totals rows and the
// quick search.
#include "controls/datagrid/bxdbgridcfiltros.h"

#include "controls/datagrid/consulta/totales_grilla.h"
#include "core/login_context.h"
#include "core/modglobal_errors.h"
#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "ext/ext_ini.h"
#include "ext/ext_sistema.h"
#include "platform/pagos_ini.h"
#include "platform/currency.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "widgets/flexgrid.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QSvgRenderer>
#include <limits>

namespace {

const QColor kBlanco(255, 255, 255);
const QColor kGris(192, 192, 192);
const QColor kCian(0, 255, 255);
const QColor kBusqueda(192, 232, 232);
// A tick is stored as cell text: this character for ticked, the letter "q" for unticked. The
// Wingdings font set in InvertirCheckFila draws both as boxes. CrearAux compares with this exact
// value to find the ticked rows.
const QString kMarcado = QString(QChar(0x00FE));
// This hint is real text in the search box, not a Qt placeholder, so code that reads the box must
// compare with it before treating the content as a search.
const QString kLugar = QStringLiteral("Ingrese el texto a buscar...");

// Windows keeps red in the lowest byte, then green, then blue. The default total colour 180 + 230
// * 256 + 230 * 65536 therefore becomes QColor(180, 230, 230).
QColor desdeWindows(long c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// One exporter serves all the controls of the process. It is created on first use and stays empty
// until setExportadorExcel fills it, so a caller must test it before calling it.
BxDbGridCFiltros::ExportadorExcel& exportador() {
    static BxDbGridCFiltros::ExportadorExcel e;
    return e;
}

// The tag selects the command in Image1_Click, the picture file and the built-in drawing. The tip
// is only the first tooltip, but Image1_Click also reads the tooltip to recognise a close button.
struct Imagen {
    const char* tag;
    const char* tip;
};
// The position in this table is the index into Image1 and Shape2 and into kLugares. Entries 3, 5,
// 9, 10 and 11 are singled out by number elsewhere, so a new entry cannot be put in the middle
// without changing those places.
const Imagen kImagenes[12] = {{"Nuevo", "Nuevo"},
                              {"Editar", "Editar"},
                              {"Borrar", "Borrar"},
                              {"Salir", "Salir"},
                              {"Salir", "Salir"},
                              {"Cerrar", "Cerrar"},
                              {"Actualizar", "Actualizar"},
                              {"AJUSTACOL", "Ajustar Columnas"},
                              {"Excel", "Exportar a Excel"},
                              {"Ajuste", "Ajuste"},
                              {"Cerrar", "Cerrar"},
                              {"Mapa", "Mapa"}};
// Design places in twips (the control's own surface for 3, the dialogs for 5 and 10).
const int kLugares[12][2] = {{12315, 165}, {12795, 165}, {13275, 165}, {0, 0},
                             {14480, 160}, {9300, 160},  {10635, 165}, {11235, 165},
                             {11715, 165}, {5580, 165},  {9120, 240},  {13875, 165}};

// Built-in pictures: a small drawing per command.
QPixmap dibujoPropio(const QString& tag) {
    // Upper case makes the spelling of the tag irrelevant: "AJUSTACOL" and "Excel" both find their
    // branch. An unknown tag leaves the body empty and gives a fully transparent picture.
    const QString t = tag.toUpper();
    QString cuerpo;
    if (t == u"NUEVO")
        cuerpo = QStringLiteral("<path d='M12 4v16M4 12h16' stroke='#2a7' stroke-width='3'/>");
    else if (t == u"EDITAR")
        cuerpo = QStringLiteral("<path d='M4 20l4-1 11-11-3-3L5 16z' fill='#37c'/>");
    else if (t == u"BORRAR")
        cuerpo = QStringLiteral("<path d='M5 5l14 14M19 5L5 19' stroke='#c33' stroke-width='3'/>");
    else if (t == u"SALIR" || t == u"CERRAR")
        cuerpo = QStringLiteral(
            "<rect x='4' y='4' width='16' height='16' fill='none' stroke='#555' stroke-width='2'/>"
            "<path d='M8 8l8 8M16 8l-8 8' stroke='#555' stroke-width='2'/>");
    else if (t == u"ACTUALIZAR")
        cuerpo =
            QStringLiteral("<path d='M19 12a7 7 0 1 1-2-5' fill='none' stroke='#2a7' stroke-width='2.5'/>"
                           "<path d='M19 3v5h-5' fill='none' stroke='#2a7' stroke-width='2.5'/>");
    else if (t == u"AJUSTACOL")
        cuerpo = QStringLiteral("<path d='M3 12h18M3 12l4-4M3 12l4 4M21 12l-4-4M21 12l-4 4' stroke='#555' "
                                "stroke-width='2' fill='none'/>");
    else if (t == u"EXCEL")
        cuerpo = QStringLiteral(
            "<rect x='3' y='3' width='18' height='18' fill='#1d6f42'/><path d='M8 7l8 10M16 7l-8 "
            "10' stroke='#fff' stroke-width='2.5'/>");
    else if (t == u"AJUSTE")
        cuerpo = QStringLiteral("<circle cx='12' cy='12' r='6' fill='none' stroke='#555' stroke-width='3'/>");
    else if (t == u"MAPA")
        cuerpo = QStringLiteral(
            "<path d='M12 2a6 6 0 0 0-6 6c0 5 6 13 6 13s6-8 6-13a6 6 0 0 0-6-6z' fill='#c33'/>");
    else if (t == u"BUSCAR")
        cuerpo = QStringLiteral(
            "<circle cx='10' cy='10' r='6' fill='none' stroke='#555' stroke-width='2.5'/><path "
            "d='M14 14l6 6' stroke='#555' stroke-width='3'/>");
    // The view box and the pixmap are both 24 by 24, so one unit in the paths above is one pixel.
    QSvgRenderer r(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>%1</svg>")
                       .arg(cuerpo)
                       .toUtf8());
    QPixmap p(24, 24);
    // A new QPixmap starts with undefined content, so it must be cleared before the drawing is
    // laid on it.
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    r.render(&pintor);
    return p;
}

} // namespace

// Replaces the exporter for every control at once; passing an empty one makes the Excel image do
// nothing.
void BxDbGridCFiltros::setExportadorExcel(ExportadorExcel e) {
    exportador() = std::move(e);
}

// ---------------------------------------------------------------- set-up of this part

void BxDbGridCFiltros::construirEventos() {
    for (int i = 0; i < 12; ++i) {
        QLabel* img = Image1[size_t(i)];
        QFrame* forma = Shape2[size_t(i)];
        // The parent is chosen before the move below, because a child's position counts from its
        // parent's corner. Image 5 belongs to the filter dialog, 10 to the query panel and 3 to
        // the control itself.
        QWidget* padre = i == 3    ? static_cast<QWidget*>(this)
                         : i == 5  ? static_cast<QWidget*>(frmFiltro)
                         : i == 10 ? static_cast<QWidget*>(frmEditar)
                                   : static_cast<QWidget*>(FrmFiltros1);
        img->setParent(padre);
        forma->setParent(padre);
        img->setProperty("Tag", QString::fromLatin1(kImagenes[i].tag));
        img->setToolTip(QString::fromLatin1(kImagenes[i].tip));
        // Images 5 and 10 share the tag and the tooltip "Cerrar". This mark is how Image1_Click
        // knows that 10 closes the query panel and not the filter.
        if (i == 10) img->setProperty("Marca", QStringLiteral("Editar"));
        // Fifteen twips make one pixel at 96 dpi: the first image, at 12315 and 165, lands at 821
        // and 11.
        img->move(kLugares[i][0] / 15, kLugares[i][1] / 15);
        img->resize(25, 17);
        // The frame reaches two pixels past the image on each side, so a 25 by 17 image gets a 29
        // by 21 frame. It is lowered so that it doesn't cover the image.
        forma->setGeometry(img->geometry().adjusted(-2, -2, 2, 2));
        forma->lower();
        img->installEventFilter(this);
        img->setAttribute(Qt::WA_Hover);
        // setParent hides a widget, so image and frame must be shown again.
        img->show();
        forma->show();
    }
    // Comes after the loop, which would otherwise overwrite the tooltip this call gives image 9.
    HabilitarConfigurarVista();

    lstTotalizar = new QListWidget(frmFiltro);
    lstTotalizar->setObjectName(QStringLiteral("lstTotalizar"));
    CboFuncion = new QComboBox(frmFiltro);
    CboFuncion->setObjectName(QStringLiteral("CboFuncion"));
    for (const char* f : {"SUMA", "COUNT", "AVG", "MAX", "MIN"})
        CboFuncion->addItem(QString::fromLatin1(f));
    LstGrupo = new QListWidget(frmFiltro);
    LstGrupo->setObjectName(QStringLiteral("LstGrupo"));
    connect(lstTotalizar, &QListWidget::itemClicked, this, [this] { lstTotalizar_Click(); });
    // activated fires only on a choice by the user, so when lstTotalizar_Click sets the combo from
    // code, CboFuncion_Click doesn't run and nothing is written back to the list.
    connect(CboFuncion, &QComboBox::activated, this, [this] { CboFuncion_Click(); });
    connect(LstGrupo, &QListWidget::itemClicked, this, [this] { LstGrupo_Click(); });

    connect(MSFlexGrid1, &widgets::FlexGrid::Click, this, &BxDbGridCFiltros::MSFlexGrid1_Click);
    connect(MSFlexGrid1, &widgets::FlexGrid::DblClick, this, &BxDbGridCFiltros::MSFlexGrid1_DblClick);
    connect(MSFlexGrid1, &widgets::FlexGrid::KeyDown, this, &BxDbGridCFiltros::MSFlexGrid1_KeyDown);
    connect(MSFlexGrid1, &widgets::FlexGrid::EnterCell, this, &BxDbGridCFiltros::MSFlexGrid1_EnterCell);
    connect(MSFlexGrid1, &widgets::FlexGrid::LeaveCell, this, &BxDbGridCFiltros::MSFlexGrid1_LeaveCell);
    connect(MSFlexGrid1, &widgets::FlexGrid::GotFocus, this, &BxDbGridCFiltros::MsFlexGridGotFocus);
    connect(MSFlexGrid1, &widgets::FlexGrid::LostFocus, this, &BxDbGridCFiltros::MsFlexGridLostFocus);
    connect(MSFlexGrid1, &widgets::FlexGrid::RowColChange, this, &BxDbGridCFiltros::MSFlexGridRowColChange);
    connect(MSFlexGrid1, &widgets::FlexGrid::KeyPress, this, [this](int& k) { emit MSFlexGridKeyPress(k); });
    connect(MSFlexGrid1, &widgets::FlexGrid::KeyUp, this, [this](int& k, int shift) {
        int s = shift;
        emit MSFlexGridKeyUp(k, s);
    });
    connect(MSFlexGrid1, &widgets::FlexGrid::MouseDown, this,
            [this](int b, int shift, double x, double y) { emit MSFlexGridMouseDown(b, shift, x, y); });

    connect(txtEdit1, &QLineEdit::textChanged, this, [this] { emit txtEditChange(); });
    txtEdit1->setMouseTracking(true);
    txtEdit1->installEventFilter(this);

    connect(cmbAccion, &QComboBox::activated, this, [this] {
        QString texto = cmbAccion->currentText().trimmed();
        emit cmbAccionClick(texto);
    });
    connect(txtBuscar, &QLineEdit::textChanged, this, [this] { txtBuscar_Change(); });
    txtBuscar->installEventFilter(this);
    ImagenBuscar->setPixmap(dibujoPropio(QStringLiteral("Buscar")));
    ImagenBuscar->setScaledContents(true);
    // Needs the tags set in the loop above, since file names and fallback drawings are both
    // derived from them.
    BuscarImagen();
    // Runs after textChanged is connected, so the hint text it puts in the search box also passes
    // through txtBuscar_Change.
    CargarCombo();
}

// ---------------------------------------------------------------- events and check column

void BxDbGridCFiltros::InvertirCheckFila(int fila) {
    widgets::FlexGrid* g = MSFlexGrid1;
    // Row 0 holds the headings and has no tick of its own; a row outside the grid is ignored.
    if (fila <= 0 || fila >= g->Rows()) return;
    g->setRow(fila);
    g->setCol(0);
    g->setCellFont(fila, 0, QFont(QStringLiteral("Wingdings"), 12));
    g->setCellAlignment(fila, 0, widgets::flexAlign::CenterCenter);
    // Only "q" turns into a tick. Any other content, an empty cell included, turns into "q", so a
    // cell that was never filled needs two flips to become ticked.
    g->setTextMatrix(fila, 0,
                     g->TextMatrix(fila, 0).compare(QStringLiteral("q"), Qt::CaseInsensitive) == 0
                         ? kMarcado
                         : QStringLiteral("q"));
}

// One unticked row is enough to tick them all; the rows are unticked only when no "q" is left.
// With q, ticked, q the first call ticks all three and the next one sets all three to "q". The
// cell font is not touched here.
void BxDbGridCFiltros::InvertirCheckTodos() {
    widgets::FlexGrid* g = MSFlexGrid1;
    bool hayVacio = false;
    for (int f = 1; f < g->Rows(); ++f)
        if (g->TextMatrix(f, 0).compare(QStringLiteral("q"), Qt::CaseInsensitive) == 0) hayVacio = true;
    for (int f = 1; f < g->Rows(); ++f)
        g->setTextMatrix(f, 0, hayVacio ? kMarcado : QStringLiteral("q"));
}

// A negative result means the row has no mark. Callers test for >= 0, so black, which is 0, still
// counts as a mark colour. The mark is looked up by the row's texts, not by its number.
long BxDbGridCFiltros::ColorFilaMarcada(int fila) const {
    if (fila < 0 || fila >= MSFlexGrid1->Rows()) return -1;
    return m_marcas->color(textosFila(fila, 1));
}

void BxDbGridCFiltros::DesmarcarFila(int fila) {
    if (fila < 0 || fila >= MSFlexGrid1->Rows()) return;
    m_marcas->quitar(textosFila(fila, 1));
}

// Paints the clicked row grey, except the headings and marked rows, which keep their colour.
// Redraw is put back to its earlier value rather than to true, so a caller that had already turned
// it off keeps it off.
void BxDbGridCFiltros::ResaltarFila(int fila) {
    widgets::FlexGrid* g = MSFlexGrid1;
    if (fila < 1 || fila >= g->Rows() || ColorFilaMarcada(fila) >= 0) return;
    const bool r = g->Redraw();
    g->setRedraw(false);
    for (int c = 1; c < g->Cols(); ++c)
        g->setCellBackColor(fila, c, kGris);
    g->setRedraw(r);
}

// Works out the row's resting colour afresh instead of remembering it: the mark first, then the
// subtotal colour, then white. Column 0, the check column, is not repainted.
void BxDbGridCFiltros::RestaurarColorFila(int fila) {
    widgets::FlexGrid* g = MSFlexGrid1;
    if (fila < 1 || fila >= g->Rows()) return;
    QColor color = kBlanco;
    const long marca = ColorFilaMarcada(fila);
    if (marca >= 0)
        color = desdeWindows(marca);
    else if (FilasSubtotal.contains(QStringLiteral("|%1|").arg(fila)))
        color = gColorSubTotal == 0 ? QColor(255, 235, 156) : desdeWindows(gColorSubTotal);
    for (int c = 1; c < g->Cols(); ++c)
        g->setCellBackColor(fila, c, color);
}

void BxDbGridCFiltros::pintarCeldaActual(int fila, int col, bool actual) {
    widgets::FlexGrid* g = MSFlexGrid1;
    if (fila < 0 || col < 0 || fila >= g->Rows() || col >= g->Cols()) return;
    g->setCellBackColor(fila, col, actual ? kCian : kBlanco);
    g->setCellFontBold(fila, col, actual);
}

void BxDbGridCFiltros::MSFlexGrid1_Click() {
    widgets::FlexGrid* g = MSFlexGrid1;
    // A click on the headings leaves the highlighted row as it is. The old row is restored before
    // the new one is painted: on a second click on the same row, the other order would wipe the
    // highlight. prevRow is -1 while no row has been highlighted.
    if (g->MouseRow() > 0) {
        const int r = g->Row();
        if (prevRow != -1) RestaurarColorFila(prevRow);
        ResaltarFila(r);
        prevRow = r;
    }
    // In the check column a click on the heading flips all the rows, and a click on a row flips
    // that row alone.
    if (pCheckList && g->MouseCol() == 0) {
        if (g->MouseRow() == 0)
            InvertirCheckTodos();
        else
            InvertirCheckFila(g->MouseRow());
    }
    // Painted after the row highlight, which would otherwise cover the current cell's cyan with
    // grey.
    if (pPintaFilaSel) pintarCeldaActual(g->Row(), g->Col(), true);
    emit MsFlexGridClick();
}

// A double click takes the mark off a row. The mark goes first, because RestaurarColorFila looks
// it up again and would otherwise paint the mark's colour once more.
void BxDbGridCFiltros::MSFlexGrid1_DblClick() {
    const int r = MSFlexGrid1->Row();
    if (r > 0 && ColorFilaMarcada(r) >= 0) {
        DesmarcarFila(r);
        RestaurarColorFila(r);
    }
    emit MsFlexGridDblClick();
}

void BxDbGridCFiltros::MSFlexGrid1_EnterCell() {
    if (pPintaFilaSel) pintarCeldaActual(MSFlexGrid1->Row(), MSFlexGrid1->Col(), true);
    emit MsFlexGridEnterCell();
}

void BxDbGridCFiltros::MSFlexGrid1_LeaveCell() {
    if (pPintaFilaSel) pintarCeldaActual(MSFlexGrid1->Row(), MSFlexGrid1->Col(), false);
    emit MSFlexGridLeaveCell();
}

void BxDbGridCFiltros::MSFlexGrid1_KeyDown(int& KeyCode, int Shift) {
    int shift = Shift;
    // The host's signal goes out before the control acts on the key itself.
    emit MSFlexGridKeyDown(KeyCode, shift);
    widgets::FlexGrid* g = MSFlexGrid1;
    // Key 32 is the space bar. In the check column it does what a click there does; the code is
    // then set to 0 and the method returns, so no paging follows.
    if (KeyCode == 32 && pCheckList && g->Col() == 0) {
        if (g->Row() == 0)
            InvertirCheckTodos();
        else
            InvertirCheckFila(g->Row());
        KeyCode = 0;
        return;
    }
    switch (KeyCode) {
    // 34 is Page Down and 33 is Page Up: they turn the page at once, wherever the cell is.
    case 34:
        cmdSiguiente_Click();
        break;
    case 33:
        cmdAnterior_Click();
        break;
    // Only presses on the last (first) row count: counted on the way down, the count passed 1
    // before the last row was reached and the page never turned.
    case 40:
        // Down needs two presses on the last row: the first sets m_contAbajo to 1, the second
        // finds it at 1, resets it and asks for the next page. Pressing Up, or Down on another
        // row, starts the count again. Key 38 mirrors this on row 1 with m_contArriba.
        m_contArriba = 0;
        if (g->Row() != g->Rows() - 1) {
            m_contAbajo = 0;
        } else if (m_contAbajo == 1) {
            m_contAbajo = 0;
            cmdSiguiente_Click();
        } else {
            ++m_contAbajo;
        }
        break;
    case 38:
        m_contAbajo = 0;
        if (g->Row() != 1) {
            m_contArriba = 0;
        } else if (m_contArriba == 1) {
            m_contArriba = 0;
            cmdAnterior_Click();
        } else {
            ++m_contArriba;
        }
        break;
    case 39:
    case 37: {
        const int paso = KeyCode == 39 ? 1 : -1;
        // 39 is Right and 37 is Left. The search begins at the current column, so a column wider
        // than 20 keeps the cell where it is. From a narrower or hidden one it goes on in the
        // direction of the key, and if it runs off the grid the column stays unchanged.
        for (int c = g->Col(); c >= 0 && c < g->Cols(); c += paso)
            if (g->ColWidth(c) > 20) {
                g->setCol(c);
                break;
            }
        // Called directly so that the cell is painted and the host gets its signal even when the
        // column did not change.
        MSFlexGrid1_EnterCell();
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- image buttons

void BxDbGridCFiltros::Image1_Click(int i) {
    if (i < 0 || i >= int(Image1.size())) return;
    QLabel* img = Image1[size_t(i)];
    // The tag decides the command. Actualizar, AJUSTACOL and Excel are finished here and return,
    // so the host gets no ImagenClick for them; Ajuste and Mapa do their work and then go on to
    // that signal.
    const QString tag = img->property("Tag").toString();
    if (tag.compare(QStringLiteral("Actualizar"), Qt::CaseInsensitive) == 0) {
        Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
        return;
    }
    if (tag.compare(QStringLiteral("AJUSTACOL"), Qt::CaseInsensitive) == 0) {
        Toolbar1_ButtonClick(QStringLiteral("AJUSTACOL"));
        return;
    }
    if (tag.compare(QStringLiteral("Excel"), Qt::CaseInsensitive) == 0) {
        // With no exporter installed the click has no effect.
        if (exportador()) {
            const platform::DialogosSobre sobreLaHoja(window());
            QString texto = m_q.TextoEnOrden(dialecto());
            exportador()(texto, true, QString(), QString(), QString(), nullptr, 0, QString());
        }
        return;
    }
    if (tag.compare(QStringLiteral("Ajuste"), Qt::CaseInsensitive) == 0) {
        // The text is put in the view combo first, so that it is already there when ProcesaFiltros
        // runs.
        cboVista->setEditText(QStringLiteral("CONFIGURAR VISTA"));
        ProcesaFiltros();
    } else if (tag.compare(QStringLiteral("Mapa"), Qt::CaseInsensitive) == 0) {
        // Must come before the launch request is built: it sets m_loteMapa, which is handed to the
        // map program as the CampoFiltrar argument, and fills the rows stored under that batch.
        CrearAux();
        // The map tool: pagos.ini [Mapas] Programa; a bare name lies in the program folder, found
        // in any case.
        const QString nombre =
            platform::pagosini::Lee(platform::pagosini::clave("Mapas", "Programa"), QStringLiteral("Quorin_Brix_Maps"))
                .trimmed();
        const QString ruta = platform::paths::findCaseInsensitive(
            QFileInfo(nombre).isAbsolute()
                ? nombre
                : platform::paths::joinPath(platform::paths::programFolder(), nombre));
        platform::LaunchRequest pedido;
        pedido.kind = platform::LaunchRequest::Kind::Program;
        pedido.target = ruta;
        pedido.arguments = {QStringLiteral("--server"),
                            gDB().gServidor,
                            QStringLiteral("--database"),
                            gDB().gDBName,
                            QStringLiteral("--user"),
                            gDB().gDBName,
                            QStringLiteral("--password"),
                            gDB().gDBName,
                            QStringLiteral("--appuser"),
                            ModGlobal::gUsuarioSistema,
                            QStringLiteral("--CampoFiltrar"),
                            m_loteMapa,
                            QStringLiteral("--fromAux"),
                            QStringLiteral("="),
                            QStringLiteral("true")};
        // A missing tool is told; the control stays usable.
        if (!QFileInfo(ruta).isFile() || !platform::Launcher::instance().launch(pedido).started)
            platform::MsgBox(QStringLiteral("No se encuentra el programa de mapas: ") + ruta,
                             platform::mb::Exclamation, QStringLiteral("Aviso al Usuario"));
    }
    // Closing is recognised by the tooltip, not by the tag. A button whose tooltip is changed to
    // or from "Cerrar" therefore changes its behaviour here. A close returns without telling the
    // host.
    if (img->toolTip().compare(QStringLiteral("Cerrar"), Qt::CaseInsensitive) == 0) {
        if (img->property("Marca").toString() == QStringLiteral("Editar"))
            frmEditar->hide();
        else
            CerrarFiltro();
        return;
    }
    emit ImagenClick(tag);
}

void BxDbGridCFiltros::HabilitarConfigurarVista() {
    // The guard allows a call while image 9 does not exist.
    if (Image1.size() <= 9 || !Image1[9]) return;
    // Only the tooltip and the enabled state change. The tag stays "Ajuste", which is what
    // Image1_Click reads.
    Image1[9]->setEnabled(gDB().gEsAdmin);
    Image1[9]->setToolTip(gDB().gEsAdmin ? QStringLiteral("Configurar vista")
                                         : QStringLiteral("Disponible solo para administradores"));
}

void BxDbGridCFiltros::Toolbar1_ButtonClick(const QString& clave) {
    if (clave.compare(QStringLiteral("BUSCAR"), Qt::CaseInsensitive) == 0) {
        BuscarTexto();
    } else if (clave.compare(QStringLiteral("ACTUALIZAR"), Qt::CaseInsensitive) == 0) {
        // A refresh also drops the quick-search conditions gathered so far. The total is zeroed
        // and the cancel flag lowered before the pages are loaded again.
        m_q.FiltroBusqueda.clear();
        m_q.TotalRegistros = 0;
        m_cancelarCarga = false;
        CargarPaginas();
    } else if (clave.compare(QStringLiteral("AJUSTACOL"), Qt::CaseInsensitive) == 0) {
        AjustarAnchoColumnas();
        emit AjustarColumnas();
    } else if (clave.compare(QStringLiteral("Excel"), Qt::CaseInsensitive) == 0) {
        const platform::DialogosSobre sobreLaHoja(window());
        QString texto = m_q.TextoEnOrden(dialecto());
        ExportarExcelPorRS(texto, true, QString(), QString(), QString(), PicMsg, 0, QString());
    }
}

// An index outside the frames gives an invalid colour instead of failing.
QColor BxDbGridCFiltros::ColorForma(int i) const {
    if (i < 0 || i >= int(Shape2.size())) return {};
    return Shape2[size_t(i)]->palette().color(QPalette::Window);
}

// Lights frame i and puts all the others to rest; -1 matches no frame and so rests them all.
// Picture style 1 swaps the two colours: there the lit frame is grey and the resting ones have the
// button colour.
void BxDbGridCFiltros::ImagenMouse(int i) {
    m_ultimaImagen = i;
    const QColor cara = palette().color(QPalette::Button);
    const QColor gris(200, 200, 200);
    const QColor luz = m_estiloImagenes == 1 ? gris : cara;
    const QColor reposo = m_estiloImagenes == 1 ? cara : gris;
    for (int k = 0; k < int(Shape2.size()); ++k) {
        QPalette p = Shape2[size_t(k)]->palette();
        p.setColor(QPalette::Window, k == i ? luz : reposo);
        Shape2[size_t(k)]->setPalette(p);
        // Without this Qt does not fill the frame with its Window colour, and the change above
        // would not show.
        Shape2[size_t(k)]->setAutoFillBackground(true);
    }
}

void BxDbGridCFiltros::BuscarImagen() {
    // The style of the workstation's pictures: "Styles" of vk712ds.ini, default "4".
    QString seccion;
    // The section is the identity, an underscore, the database name and "Styles": identity pc1
    // with database ventas gives PC1_VENTASStyles. If building it fails, the section stays empty
    // and the key is still asked for, with "4" as the default.
    try {
        seccion = (ExtSistema().SegundaIdentidad().toUpper() + u'_' + gDB().gDBName.toUpper() +
                   QStringLiteral("Styles"));
    } catch (...) {
    }
    const QString valor = gIni().LeerClave(QStringLiteral("vk712ds.ini"), seccion, QStringLiteral("Styles"),
                                           QStringLiteral("4"));
    m_estiloImagenes = int(platform::Val(valor));
    static const char* const letras[] = {"", "N", "M", "V", "I"};
    // Styles 1 to 4 give the letters N, M, V and I, which go into the file names: style 4 looks
    // for NuevoI.GIF. Any other number gives no letter, and so Nuevo.GIF; the range check also
    // keeps the array index valid.
    m_letraEstilo = m_estiloImagenes >= 1 && m_estiloImagenes <= 4
                        ? QString::fromLatin1(letras[m_estiloImagenes])
                        : QString();
    const QString carpeta = platform::paths::programFolder();
    auto carga = [&](QLabel* img, const QString& archivo) {
        const QString ruta =
            platform::paths::findCaseInsensitive(platform::paths::joinPath(carpeta, archivo));
        QPixmap p;
        // A file that is missing or can't be read is replaced by the built-in drawing for the tag.
        // The Archivo property tells the two apart: a full path when the file was loaded, the bare
        // name when it was not.
        if (QFileInfo(ruta).isFile() && p.load(ruta)) {
            img->setPixmap(p);
            img->setProperty("Archivo", ruta);
        } else {
            img->setPixmap(dibujoPropio(img->property("Tag").toString()));
            img->setProperty("Archivo", archivo);
        }
        img->setScaledContents(true);
    };
    // Image 11, the map, has a single .ico with no style letter; the others use a .GIF that
    // follows the style.
    for (int i = 0; i < int(Image1.size()); ++i) {
        const QString tag = Image1[size_t(i)]->property("Tag").toString();
        carga(Image1[size_t(i)],
              i == 11 ? tag + QStringLiteral(".ico") : tag + m_letraEstilo + QStringLiteral(".GIF"));
    }
    carga(ImagenBuscar, QStringLiteral("Buscar") + m_letraEstilo + QStringLiteral(".GIF"));
    // Puts the frames in their resting colours, which depend on the style read above. ImagenMouse
    // has then stored -1 as the last image, so the field is set to 0 afterwards.
    ImagenMouse(-1);
    m_ultimaImagen = 0;
}

void BxDbGridCFiltros::CargarCombo() {
    txtBuscar->setText(kLugar);
    cmbAccion->clear();
    // The blank first entry lets the combo rest on index 0 without naming an action.
    cmbAccion->addItem(QString());
    QStringList entradas;
    // The host's own actions take the place of the built-in lists, and Cliente is tried before
    // Proveedor. Blank pieces are dropped: "A| |B" gives A and B. A text with nothing but bars
    // gives no actions and does not fall back to the built-in lists.
    if (!AccionesPersonalizadas.trimmed().isEmpty()) {
        for (const QString& pieza : AccionesPersonalizadas.split(u'|'))
            if (!pieza.trimmed().isEmpty()) entradas << pieza.trimmed();
    } else if (Cliente) {
        entradas = {QStringLiteral("Ver Mapa"), QStringLiteral("Aumentar Valores de Facturacion automatica"),
                    QStringLiteral("Lugar De Entrega")};
    } else if (Proveedor) {
        entradas = {QStringLiteral("Asignar Retencion Ganancias"),
                    QStringLiteral("Asignar Retencion Ingresos Brutos"),
                    QStringLiteral("Asignar Retencion Ingresos SUSS"),
                    QStringLiteral("Asignar Motivo De Compra"),
                    QStringLiteral("Asignar Categoria"),
                    QStringLiteral("Asignar Clasificacion"),
                    QStringLiteral("Asignar Imputacion")};
    }
    cmbAccion->addItems(entradas);
    cmbAccion->setCurrentIndex(0);
}

int BxDbGridCFiltros::queCol(const QString& nombre) const {
    const widgets::FlexGrid* g = MSFlexGrid1;
    // Starts at column 1 to leave out the check column. A heading that is not found gives Cols(),
    // one past the last column, so callers must compare with Cols() before using the result;
    // ColumnaPorTitulo gives -1 instead.
    for (int c = 1; c < g->Cols() && g->Rows() > 0; ++c)
        if (g->TextMatrix(0, c).trimmed().compare(nombre, Qt::CaseInsensitive) == 0) return c;
    return g->Cols();
}

int BxDbGridCFiltros::RandomRange(int minimo, int maximo) {
    // Seeded from the clock in milliseconds, so two calls within the same millisecond with the
    // same limits give the same number.
    QRandomGenerator r(quint32(QDateTime::currentMSecsSinceEpoch()));
    // generateDouble stays below 1, so for positive limits both ends can come out and nothing
    // beyond them: with 1 and 99 the product plus 1 runs from 1 to just under 100 and is cut to 1
    // through 99.
    return int((maximo - minimo + 1) * r.generateDouble() + minimo);
}

void BxDbGridCFiltros::CrearAux() {
    widgets::FlexGrid* g = MSFlexGrid1;
    QStringList codigos;
    const int c = queCol(ClavePrimaria);
    // A grid without the primary key column gives no codes at all, the same as having no ticked
    // rows.
    for (int f = 1; f < g->Rows(); ++f)
        if (g->TextMatrix(f, 0) == kMarcado && c < g->Cols()) codigos << g->TextMatrix(f, c);
    const QDateTime ahora = QDateTime::currentDateTime();
    // The batch number is the date and time read as one number, plus 1 to 99. It has up to 14
    // digits, too many for 32 bits, hence toLongLong.
    m_loteMapa =
        QString::number(ahora.toString(QStringLiteral("MMddyyyyHHmmss")).toLongLong() + RandomRange(1, 99));
    const QString usuario = gDB().SQLValue(ModGlobal::gUsuarioSistema, QStringLiteral("'")).toString();
    // The user's earlier rows go before the check for ticks, so a call without ticks leaves none
    // of them behind. This statement is outside the try: its error reaches the caller, whereas a
    // VbError in the record query below is swallowed.
    gDB().EjecutaConsultaSQL(QStringLiteral("Delete from aux_Maps where Usuario = ") + usuario);
    // No ticked row: no record query (an empty condition was refused).
    if (codigos.isEmpty()) return;
    QStringList condiciones;
    for (const QString& cod : codigos)
        condiciones << QStringLiteral("c.Codigo = ") + gDB().SQLValue(cod, QStringLiteral("'")).toString();
    try {
        // A table name is an identifier and can't be written as a quoted value like the codes, so
        // it goes through NombreSeguro instead.
        const QString tabla = DB_Dll::NombreSeguro(Tabla.trimmed());
        db::Recordset rs;
        gDB().AbrirRecordset(
            QStringLiteral("select razon_social, CALLE , localidad, CPOSTAL , p.DESCRIPCION  as "
                           "DescripcionP from ") +
                tabla + QStringLiteral(" as C inner join TA_ESTADOS  as P on c.provincia = p.CODIGO where ") +
                condiciones.join(QStringLiteral(" or ")),
            rs);
        if (rs.State() != db::adStateOpen) return;
        ExtFunciones& f = gFunciones();
        // Each record found becomes one row of aux_Maps: street, town, postcode and province
        // joined by spaces as Contenido, and the batch number as Nombre. The inner join leaves out
        // records whose province has no match in TA_ESTADOS.
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList partes;
            for (const char* campo : {"Calle", "Localidad", "CPostal", "DescripcionP"})
                partes << f.CampoATexto(rs.Fields(QString::fromLatin1(campo)).Value()).trimmed();
            const QString sql =
                QStringLiteral(
                    "INSERT aux_Maps (RAZON_SOCIAL, Contenido, USUARIO, Nombre) values (%1, %2, %3, %4)")
                    .arg(gDB()
                             .SQLValue(f.CampoATexto(rs.Fields(QStringLiteral("razon_social")).Value()),
                                       QStringLiteral("'"))
                             .toString(),
                         gDB().SQLValue(partes.join(u' '), QStringLiteral("'")).toString(), usuario,
                         gDB().SQLValue(m_loteMapa, QStringLiteral("'")).toString());
            // A VbError here ends the loop quietly. This method does not undo the rows already
            // inserted, and Image1_Click goes on to start the map program.
            gDB().EjecutaConsultaSQL(sql);
        }
        gDB().CierraRecordset(rs);
    } catch (const platform::VbError&) {
    }
}

// ---------------------------------------------------------------- totals

QString BxDbGridCFiltros::NombreFuncionTotal(int indice) {
    return datagrid::NombreFuncionTotal(indice);
}

int BxDbGridCFiltros::IndiceFuncionTotal(const QString& nombre) {
    return datagrid::IndiceFuncionTotal(nombre);
}

QString BxDbGridCFiltros::ClaveGrupoPeriodo(const QString& texto, const QString& funcion) {
    return datagrid::ClaveGrupoPeriodo(texto, funcion);
}

int BxDbGridCFiltros::ColumnaPorTitulo(const QString& nombre) const {
    const widgets::FlexGrid* g = MSFlexGrid1;
    // Unlike queCol this includes column 0, trims the wanted name as well, and gives -1 when
    // nothing matches.
    for (int c = 0; c < g->Cols() && g->Rows() > 0; ++c)
        if (g->TextMatrix(0, c).trimmed().compare(nombre.trimmed(), Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// Adds one row at the foot of the grid with the sum of each chosen column. The columns come from
// gCamposSum, or else pCamposTotalizar, or else the one named "Importe". If no heading matches, no
// row is added.
void BxDbGridCFiltros::AgregarTotalGeneral() {
    widgets::FlexGrid* g = MSFlexGrid1;
    QString lista = !gCamposSum.trimmed().isEmpty()         ? gCamposSum
                    : !pCamposTotalizar.trimmed().isEmpty() ? pCamposTotalizar
                                                            : QStringLiteral("Importe");
    QStringList nombres;
    for (const QString& n : lista.split(u','))
        nombres << n.trimmed();
    std::vector<int> columnas;
    // Walking the grid's columns on the outside keeps the result in ascending order, so
    // columnas.front() is the leftmost total, as the legend needs. The break keeps a name listed
    // twice from adding its column twice.
    for (int c = 0; c < g->Cols(); ++c)
        for (const QString& n : nombres)
            if (g->TextMatrix(0, c).trimmed().compare(n, Qt::CaseInsensitive) == 0) {
                columnas.push_back(c);
                break;
            }
    if (columnas.empty()) return;
    // Zero means no colour was chosen. The default is written into the field itself, so it stays
    // there for later calls.
    if (gColorTot == 0) gColorTot = 180 + 230 * 256 + 230 * 65536;
    if (gLeyendaTot.isEmpty()) gLeyendaTot = QStringLiteral("Total");
    // Record rows only: the totals-list row would count the sum twice.
    const int registros = m_filasRegistro;
    g->setRows(g->Rows() + 1);
    const int R = g->Rows() - 1;
    ExtFunciones& f = gFunciones();
    for (int c : columnas) {
        // Summed wide: past an amount's limit the cell stays blank and the load tells it.
        __int128 suma = 0;
        // Adds the raw integers of the amounts, so no floating-point rounding creeps in. The r < R
        // test keeps the new row out of its own sum.
        for (int r = 1; r <= registros && r < R; ++r)
            suma += f.TextoANumero(g->TextMatrix(r, c)).raw();
        if (suma > std::numeric_limits<int64_t>::max() || suma < std::numeric_limits<int64_t>::min()) {
            g->setTextMatrix(R, c, QString());
            // The column is noted here so that the overflow can still be reported after this
            // method has left the cell blank.
            m_totalesDesbordados.push_back({QString(), c});
        } else {
            g->setTextMatrix(R, c, ModGlobal::FmtMoneda(platform::Currency::fromRaw(int64_t(suma)), -1, true));
        }
    }
    // Legend: left of the first total, or right of it when that is column 0 or 1; a totalled
    // column there sends it further right.
    int leyenda = columnas.front() <= 1 ? columnas.front() + 1 : columnas.front() - 1;
    // With totals in columns 0, 1 and 2 the legend starts at 1, finds 1 and 2 taken and ends at 3;
    // with totals in 5 and 6 it goes straight to 4. If it runs past the last column, no legend is
    // written.
    while (leyenda < g->Cols() && std::find(columnas.begin(), columnas.end(), leyenda) != columnas.end())
        ++leyenda;
    if (leyenda < g->Cols()) g->setTextMatrix(R, leyenda, gLeyendaTot);
    const QColor color = desdeWindows(gColorTot);
    // Either the whole row is coloured, or just the totals and the legend.
    if (gPintarFila) {
        for (int c = 0; c < g->Cols(); ++c)
            g->setCellBackColor(R, c, color);
    } else {
        for (int c : columnas)
            g->setCellBackColor(R, c, color);
        if (leyenda < g->Cols()) g->setCellBackColor(R, leyenda, color);
    }
}

// Shows in the combo the function kept in the clicked item's UserRole. An item with nothing stored
// reads as 0 and is shown as function 1, but that 1 is not stored until the user picks from the
// combo.
void BxDbGridCFiltros::lstTotalizar_Click() {
    QListWidgetItem* it = lstTotalizar->currentItem();
    if (!it) return;
    const int indice = it->data(Qt::UserRole).toInt();
    CboFuncion->setCurrentText(NombreFuncionTotal(indice == 0 ? 1 : indice));
}

void BxDbGridCFiltros::CboFuncion_Click() {
    QListWidgetItem* it = lstTotalizar->currentItem();
    if (!it) return;
    // The number is found from the text, so the order of the combo's entries need not follow the
    // function numbers.
    it->setData(Qt::UserRole, IndiceFuncionTotal(CboFuncion->currentText()));
}

// Works as a switch: clicking another field makes it the group, while clicking the current one
// deselects it and leaves the view without a group.
void BxDbGridCFiltros::LstGrupo_Click() {
    const auto elegidos = LstGrupo->selectedItems();
    if (elegidos.isEmpty()) return;
    QListWidgetItem* it = elegidos.first();
    if (it->text().compare(CampoGrupoVista, Qt::CaseInsensitive) != 0) {
        CampoGrupoVista = it->text();
    } else {
        it->setSelected(false);
        CampoGrupoVista.clear();
    }
}

// ---------------------------------------------------------------- quick search

void BxDbGridCFiltros::txtBuscar_GotFocus() {
    // Only the hint is cleared on entry; a text the user typed is kept.
    if (txtBuscar->text().compare(kLugar, Qt::CaseInsensitive) == 0) txtBuscar->clear();
    QPalette p = txtBuscar->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 0));
    p.setColor(QPalette::Text, Qt::black);
    txtBuscar->setPalette(p);
}

void BxDbGridCFiltros::txtBuscar_Change() {
    const QString t = txtBuscar->text();
    QPalette p = txtBuscar->palette();
    p.setColor(QPalette::Text, (t.isEmpty() || t.compare(kLugar, Qt::CaseInsensitive) == 0)
                                   ? QColor(2, 0, 0)
                                   : QColor(Qt::black));
    txtBuscar->setPalette(p);
}

void BxDbGridCFiltros::txtBuscar_KeyDown(int KeyCode) {
    // 13 is Enter. Focus moves to the grid only after a search that did not fail; a VbError is
    // swallowed and the focus stays in the box.
    if (KeyCode != 13) return;
    try {
        BuscarTexto();
        MSFlexGrid1->setFocus();
    } catch (const platform::VbError&) {
    }
}

// Puts the hint back whatever was typed, so a search text does not outlive the focus; BuscarTexto
// has to take its copy before the focus moves.
void BxDbGridCFiltros::txtBuscar_LostFocus() {
    QPalette p = txtBuscar->palette();
    p.setColor(QPalette::Base, kBlanco);
    txtBuscar->setPalette(p);
    txtBuscar->setText(kLugar);
}

// Either colours matches in the loaded rows, when m_q.Find is 1, or adds a condition to the query
// and reloads. The text comes from the box, or from a prompt when the box is empty or shows the
// hint.
void BxDbGridCFiltros::BuscarTexto() {
    widgets::FlexGrid* g = MSFlexGrid1;
    QString texto = txtBuscar->text().trimmed();
    if (texto.isEmpty() || texto.compare(kLugar, Qt::CaseInsensitive) == 0) {
        const auto r = platform::DialogService::instance().inputBox(
            QStringLiteral("Campo seleccionado: ") + CboFiltroCampo->currentText() + QStringLiteral("\r\n") +
                QStringLiteral("Ingrese el texto que desea buscar para el campo seleccionado: "),
            QString(), QString());
        // Cancelling the prompt gives an empty text, the same as accepting it blank.
        texto = r.value_or(QString());
    }
    const bool todos =
        CboFiltroCampo->currentText().compare(QStringLiteral("Todos"), Qt::CaseInsensitive) == 0;
    auto fin = [this] {
        txtBuscar->setText(kLugar);
        txtBuscar_Change();
    };
    if (m_q.Find == 1) {
        int desde = 1, hasta = g->Cols() - 1;
        if (!todos) {
            int col = -1;
            for (int c = 1; c < g->Cols(); ++c)
                if (g->TextMatrix(0, c).compare(CboFiltroCampo->currentText(), Qt::CaseInsensitive) == 0) {
                    col = c;
                    break;
                }
            // The chosen field has no column in the grid: the box is reset and nothing is
            // coloured.
            if (col < 0) {
                fin();
                return;
            }
            desde = hasta = col;
        }
        for (int r = 1; r < g->Rows(); ++r)
            for (int c = desde; c <= hasta; ++c)
                if (g->TextMatrix(r, c).contains(texto, Qt::CaseInsensitive))
                    g->setCellBackColor(r, c, kBusqueda);
        fin();
        return;
    }
    // A date field compares with the regional date as an unambiguous literal.
    auto condicionFecha = [](const QString& nombre, const QDate& d) {
        return u' ' + nombre + QStringLiteral(" = CONVERT(DATETIME, '") +
               d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00', 120)");
    };
    auto nombreCampo = [this](const QString& encabezado) {
        return m_q.EquiCampo(u'[' + encabezado + u']', false);
    };
    auto condicionTexto = [this](const QString& nombre, const QString& t) {
        // The text enters as a literal: quotes doubled, "%" and "_" keep their pattern meaning.
        return m_q.CondicionBusqueda(dialecto(), nombre, gDB().SQLValue(u'%' + t + u'%', QStringLiteral("'")).toString());
    };
    // Kept so that the code below can tell whether this search really changed the filter.
    const QString filtroAntes = m_q.FiltroBusqueda;
    if (!texto.trimmed().isEmpty()) {
        QString condicion;
        const std::optional<QDate> fecha = platform::FechaTecleada(texto);
        if (!todos) {
            // The field's ordinal comes from the entry's data. Without data it is the combo index
            // less one, since one entry stands before the fields: index 3 is field 2.
            const int ordinal = CboFiltroCampo->currentData().isValid()
                                    ? CboFiltroCampo->currentData().toInt()
                                    : CboFiltroCampo->currentIndex() - 1;
            const QString nombre = nombreCampo(CboFiltroCampo->currentText());
            if (m_q.ColumnasFecha.contains(QStringLiteral("|%1|").arg(ordinal), Qt::CaseInsensitive)) {
                // Leaves before the filter, the total or the box has been changed, so the user can
                // correct the date just typed.
                if (!fecha) {
                    platform::MsgBox(QStringLiteral("Debe Ingresar un Formato de Fecha Válido."),
                                     platform::mb::Information, QStringLiteral("Aviso al Usuario"));
                    return;
                }
                condicion = condicionFecha(nombre, *fecha);
            } else {
                condicion = condicionTexto(nombre, texto);
            }
        } else {
            QStringList partes;
            for (int c = 1; c < g->Cols(); ++c) {
                const QString encabezado = g->TextMatrix(0, c);
                // A column with no heading (the empty result's last one) names no field.
                if (encabezado.trimmed().isEmpty()) continue;
                const int ordinal = m_q.OrdinalCampo(encabezado);
                const QString nombre = nombreCampo(encabezado);
                // Date columns take part only when the text reads as a date: for "acero" they are
                // left out, while a typed date is compared with them and also searched as text in
                // the other columns. A heading with no ordinal is treated as text.
                if (ordinal >= 0 && m_q.ColumnasFecha.contains(QStringLiteral("|%1|").arg(ordinal))) {
                    if (fecha) partes << condicionFecha(nombre, *fecha);
                } else {
                    partes << condicionTexto(nombre, texto);
                }
            }
            // No column taking part adds no condition (" () " was refused).
            if (!partes.isEmpty())
                condicion = QStringLiteral(" (") + partes.join(QStringLiteral(" or ")) + QStringLiteral(") ");
        }
        // Searches add up: a second one is joined to the first with "and", so it narrows the
        // result further. The "or" list for all columns has its own parentheses because "and"
        // binds tighter than "or" and would otherwise split it.
        if (!condicion.isEmpty())
            m_q.FiltroBusqueda +=
                (m_q.FiltroBusqueda.trimmed().isEmpty() ? QString() : QStringLiteral(" and ")) + condicion;
    }
    m_q.TotalRegistros = 0;
    m_cancelarCarga = false;
    // The earlier filter and page are held only while CargarPaginas runs, and only if this search
    // changed the filter; with the same filter there is no earlier state to keep. An empty text
    // reaches the reload too, with the filter unchanged.
    if (m_q.FiltroBusqueda != filtroAntes) m_antesDeBuscar.emplace(filtroAntes, m_q.PaginaActual);
    CargarPaginas();
    m_antesDeBuscar.reset();
    fin();
}
