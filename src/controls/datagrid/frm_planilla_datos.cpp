// The data sheet's window, its opening sequence and the handlers of the grid's events.
#include "controls/datagrid/frm_planilla_datos.h"

#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/filters/definicion_vista.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/session.h"
#include "formkit/form_theme.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "widgets/flexgrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <exception>
#include <functional>

namespace {

// The name ties three places together: the server view that SentenciasCrearVistaPagosRealizados
// creates, and the @A line and the SELECT in the stored definition. All of them build on this
// constant, so a rename reaches them together.
const QString kVistaPagos = QStringLiteral("CO_PAGOS_REALIZADOS");
// Stored behind the prefix CC_ as the row's key, so a changed name makes
// RegistrarVistaPagosRealizados insert a new row and leave the old one in the table.
const QString kNombreVistaPagos = QStringLiteral("Pagos realizados");
const QString kConsultaImpagos =
    QStringLiteral("SELECT * FROM CO_CPTES_IMPAGOS_2026 order by VENCIMIENTO ASC");

// The pointer clears itself when the window is destroyed, whether by its own closing or along with
// its owner. Instancia then finds it null and makes a new sheet, and Existente answers null.
QPointer<frmPlanillaDatos>& unica() {
    static QPointer<frmPlanillaDatos> p;
    return p;
}

// A step whose failure is ignored: the next one runs.
void paso(const std::function<void()>& accion) {
    // The exception ends the whole action, so statements after the failing one inside the same
    // step are skipped. Work that must survive a neighbour's failure needs a step of its own.
    // Other exception types still pass through.
    try {
        accion();
    } catch (const platform::VbError&) {
    } catch (const std::exception&) {
    }
}

// Fixed at 15 twips to the pixel, that is 96 dpi, and truncating: the 18330 by 7800 window becomes
// 1222 by 520 pixels, and a margin of 100 twips becomes 6.
int twips(int t) {
    return t / 15;
}

} // namespace

frmPlanillaDatos::frmPlanillaDatos(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmPlanillaDatos"));
    setWindowTitle(QStringLiteral("Planilla de Datos"));
    resize(twips(18330), twips(7800));
    BxDbGridCFiltros1 = new BxDbGridCFiltros(this);
    BxDbGridCFiltros1->setObjectName(QStringLiteral("BxDbGridCFiltros1"));
    BxDbGridCFiltros1->setGeometry(0, 0, twips(18255), twips(7815));
    // The sheet's design-time settings of its grid.
    BxDbGridCFiltros* g = BxDbGridCFiltros1;
    // These settings share a single step, so a failure drops the ones after it while the
    // connections below are still made. They hold only until CargarGridDatos runs, which replaces
    // several of them, such as the page size (4000 becomes 1000) and the key.
    paso([g] {
        g->setPrimaryKey(QStringLiteral("ID"));
        g->setPageSize(4000);
        g->setAnchoColFijo(false);
        g->setCamposSel(QString());
        g->setCampos(QString());
        g->setOrdinalSel(QString());
        g->setColumnas(false);
        g->setOcultarOrdenar(false);
        g->setOrderBy(QString());
        g->setOrdenSent(0);
        g->setFormatDate(103);
        g->setNuevoVisible(false);
        g->setBorrarVisible(false);
        g->setMapsVisible(false);
        g->setEditarVisible(false);
        g->setCerrarVisible(false);
    });
    connect(g, &BxDbGridCFiltros::MsFlexGridDblClick, this,
            [this] { BxDbGridCFiltros1_MsFlexGridDblClick(); });
    connect(g, &BxDbGridCFiltros::ImagenClick, this,
            [this](const QString& tag) { BxDbGridCFiltros1_ImagenClick(tag); });
    connect(g, &BxDbGridCFiltros::Toolbar3Click, this,
            [this](const QString& clave) { BxDbGridCFiltros1_Toolbar3Click(clave); });
    connect(g, &BxDbGridCFiltros::VistaChange, this,
            [this](const QString& nombre) { BxDbGridCFiltros1_VistaChange(nombre); });
    if (const QScreen* pantalla = QGuiApplication::primaryScreen()) {
        // Drawn for a wide screen: on a smaller one it takes what there is (room left for the
        // manager's frame), or its left side, where the views are chosen, lay off the screen.
        const QRect libre = pantalla->availableGeometry();
        // Each dimension is limited separately: with 1024 by 768 available the limits are 972 and
        // 691, so the 1222 by 520 window becomes 972 by 520. A window that already fits keeps its
        // size and is only centred.
        resize(size().boundedTo(QSize(libre.width() * 95 / 100, libre.height() * 90 / 100)));
        QRect r = frameGeometry();
        r.moveCenter(libre.center());
        move(r.topLeft());
    }
}

frmPlanillaDatos::~frmPlanillaDatos() {
    // Needed besides the hide event, because once this destructor has finished, events no longer
    // reach the overrides of this class and the earlier owner would not get the dialogs back.
    devuelveDialogos();
}

// ---------------------------------------------------------------- the one sheet

frmPlanillaDatos& frmPlanillaDatos::Instancia(QWidget* dueno) {
    // Taken by reference, so the assignment below fills the shared pointer itself and not a copy.
    // The owner counts only at creation; a later call with another one returns the existing sheet
    // under its first owner.
    auto& p = unica();
    if (!p) {
        p = new frmPlanillaDatos(dueno);
        // Closing destroys the sheet and with it m_cargada, so the next Mostrar builds and loads a
        // fresh one.
        p->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *p;
}

frmPlanillaDatos* frmPlanillaDatos::Existente() {
    return unica().data();
}

void frmPlanillaDatos::Mostrar(std::shared_ptr<AnfitrionPlanilla> anfitrion, QWidget* dueno) {
    frmPlanillaDatos& f = Instancia(dueno);
    // A null host keeps the one installed before, so a caller may bring the sheet forward without
    // cutting its link to the program.
    if (anfitrion) f.setAnfitrion(std::move(anfitrion));
    // A minimised window still counts as visible and lands here too. Only the minimised flag is
    // removed, so a maximised sheet comes back maximised, and nothing is reloaded.
    if (f.isVisible()) {
        f.setWindowState(f.windowState() & ~Qt::WindowMinimized);
        f.raise();
        f.activateWindow();
        return;
    }
    if (!f.m_cargada) f.Form_Load();
    f.show();
    f.raise();
    f.activateWindow();
}

// ---------------------------------------------------------------- load, resize, unload

void frmPlanillaDatos::Form_Load() {
    // Set before the steps run, so a load in which some of them fail is not repeated when a hidden
    // sheet is shown again.
    m_cargada = true;
    // The order matters: this step gives the grid its Proceso and writes the saved view before
    // CargarGridDatos processes the filters. The title comes after the grid because
    // CargarGridDatos sets a caption of its own, which ActualizarTituloPlanilla replaces.
    paso([this] { RegistrarVistaPagosRealizados(); });
    paso([this] { CargarGridDatos(); });
    paso([this] { ActualizarTituloPlanilla(); });
    paso([this] { ModGlobal::AplicaEstiloFormulario(this, true, -1); });
}

void frmPlanillaDatos::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmPlanillaDatos::Form_Resize() {
    // A minimised window gives sizes the grid cannot take; those are left alone.
    const int ancho = width() - twips(100);
    const int alto = height() - twips(250);
    // The margins are 6 and 16 pixels after truncation, so a client area of 1222 by 520 gives the
    // grid 1216 by 504.
    if (ancho <= 0 || alto <= 0 || isMinimized()) return;
    BxDbGridCFiltros1->resize(ancho, alto);
}

void frmPlanillaDatos::closeEvent(QCloseEvent* event) {
    Form_Unload();
    QWidget::closeEvent(event);
}

// A message belongs to the window that raised it: the sheet is modeless beside the payment window,
// so it owns the dialogs while it is the active window and gives them back when another window of
// the program (not one of its own messages) becomes active, or when it hides.
void frmPlanillaDatos::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        tomaDialogos();
        return;
    }
    // The walk starts at the active window and climbs its parents. A message opened over the sheet
    // has the sheet among them, so ownership stays while it is up.
    QWidget* activa = QApplication::activeWindow();
    for (QWidget* w = activa; w; w = w->parentWidget())
        if (w == this) return;
    // No active window means the user went to another program. The sheet then keeps the dialogs,
    // so a message raised meanwhile still opens over it.
    if (activa) devuelveDialogos();
}

void frmPlanillaDatos::hideEvent(QHideEvent* event) {
    devuelveDialogos();
    QWidget::hideEvent(event);
}

void frmPlanillaDatos::tomaDialogos() {
    // The earlier owner is recorded once per taking. Without the flag, a second activation would
    // record the sheet itself as the earlier owner and there would be nobody to give the dialogs
    // back to.
    if (!m_dialogosTomados) {
        m_duenoDialogos = platform::DialogService::parentWindow();
        m_dialogosTomados = true;
    }
    platform::DialogService::setParentWindow(this);
}

void frmPlanillaDatos::devuelveDialogos() {
    // Given back only while the sheet is still the owner; if another window has put itself there
    // since, its claim stands. The flag is cleared in both cases, so the next taking records the
    // owner of that moment.
    if (m_dialogosTomados && platform::DialogService::parentWindow() == this)
        platform::DialogService::setParentWindow(m_duenoDialogos.data());
    m_dialogosTomados = false;
}

void frmPlanillaDatos::Form_Unload() {
    ModoSelectorIAPendientes = false;
}

// ---------------------------------------------------------------- the sheet's own view

QString frmPlanillaDatos::ProcesoPlanilla() {
    // The name of the executable keeps the saved views of different programs apart. A failed or
    // blank name gives an empty result and not the bare suffix.
    QString nombre;
    paso([&] { nombre = db::session::nombreEjecutable(); });
    if (nombre.trimmed().isEmpty()) return QString();
    return nombre + QStringLiteral("_PLAN_PAGOS");
}

QString frmPlanillaDatos::DefinicionVistaPagosRealizados() {
    const QString crlf = QStringLiteral("\r\n");
    const QChar s(datagrid::filtros::kSeparador);
    QStringList items;
    // The definition is a text of lines, each starting with @ and a letter that tells its kind.
    // The field names here, the SELECT in the @Z line and the columns of the server view must
    // agree, so a column added or renamed has to change in all three.
    items << QStringLiteral("@A") + kVistaPagos;
    for (const char* c : {"FECHA", "TC", "IDCOMPROBANTE", "CUENTA", "NOMBRE", "DEBE-HABER", "IMPORTE",
                          "MONEDA", "COTIZACION", "DETALLE", "FechaHora_Grabacion", "USUARIO"})
        items << QStringLiteral("@C") + QLatin1String(c);
    // A criterion is one line whose parts are split by the separator: field, operator, value and
    // joining word. The next one, on USUARIO, has its last two parts empty but keeps both
    // separators, so the positions still line up.
    items << QStringLiteral("@FFechaHora_Grabacion") + s + QStringLiteral("RELATIVO") + s +
                 QStringLiteral("MES_ACTUAL") + s + QStringLiteral("Y");
    items << QStringLiteral("@FUSUARIO") + s + QStringLiteral("igual a") + s + s;
    items << QStringLiteral("@DSI") << QStringLiteral("@XAvanzado")
          << QStringLiteral("@YPagos realizados por usuario y periodo")
          << QStringLiteral(
                 "@ZSELECT FECHA, TC, IDCOMPROBANTE, CUENTA, NOMBRE, [DEBE-HABER], IMPORTE, MONEDA, "
                 "COTIZACION, DETALLE, FechaHora_Grabacion, USUARIO FROM dbo.") +
                 kVistaPagos;
    QString texto;
    // The line break follows the last item as well, so the text ends in CR LF.
    for (const QString& i : items)
        texto += i + crlf;
    return texto;
}

QString frmPlanillaDatos::SentenciaVistaPagosRealizados(const QString& proceso, const QString& texto) {
    // CLAVE and GRUPO together pick the row, so each program updates only its own. The same batch
    // tests and writes: an existing row gets VALOR and VALORAUX replaced and keeps its
    // POLITICANEGOCIO, a new one starts with 0 there. Since this runs at every load, edits saved
    // under this name are overwritten.
    const QString clave = db::sqlLiteral(QStringLiteral("CC_") + kNombreVistaPagos);
    const QString p = db::sqlLiteral(proceso);
    const QString t = db::sqlLiteral(texto);
    return QStringLiteral("IF EXISTS (SELECT 1 FROM TA_CONFIGURACION WHERE CLAVE = ") + clave +
           QStringLiteral(" AND GRUPO = ") + p + QStringLiteral(") ") + QStringLiteral("BEGIN ") +
           QStringLiteral(" UPDATE TA_CONFIGURACION SET VALOR = ") + p + QStringLiteral(", VALORAUX = ") + t +
           QStringLiteral(" WHERE CLAVE = ") + clave + QStringLiteral(" AND GRUPO = ") + p +
           QStringLiteral(" END ") + QStringLiteral("ELSE ") + QStringLiteral("BEGIN ") +
           QStringLiteral(
               " INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, VALORAUX, POLITICANEGOCIO, GRUPO) VALUES (") +
           clave + QStringLiteral(", ") + p + QStringLiteral(", ") + t + QStringLiteral(", 0, ") + p +
           QStringLiteral(") ") + QStringLiteral("END");
}

// SQL Server wants CREATE VIEW and ALTER VIEW to open their own batch. The creation therefore
// hides inside EXEC, behind the test, and makes a one-column placeholder, and the ALTER travels as
// a separate string that puts the real definition in whether the view is new or old.
QStringList frmPlanillaDatos::SentenciasCrearVistaPagosRealizados() {
    // A missing part of the identifier stays empty: an apostrophe in its place would make a short
    // identifier pass for 13 characters.
    return {
        QStringLiteral("IF OBJECT_ID('dbo.") + kVistaPagos + QStringLiteral("','V') IS NULL ") +
            QStringLiteral("EXEC('CREATE VIEW dbo.") + kVistaPagos +
            QStringLiteral(" AS SELECT 1 AS IDTEMP'); "),
        QStringLiteral("ALTER VIEW dbo.") + kVistaPagos + QStringLiteral(" AS ") +
            QStringLiteral("SELECT A.FECHA, A.TC, ISNULL(A.SUCURSAL, N'') + ISNULL(A.NUMERO, N'') + "
                           "ISNULL(A.LETRA, N'') AS IDCOMPROBANTE, ") +
            QStringLiteral("A.CUENTA, COALESCE(A.CABNOMBRE, C.DESCRIPCION) AS NOMBRE, A.[DEBE-HABER], "
                           "A.IMPORTE, A.MONEDA, ") +
            QStringLiteral("A.COTIZACION, A.DETALLE, A.FechaHora_Grabacion, A.USUARIO_LOGEADO AS USUARIO ") +
            QStringLiteral("FROM dbo.MV_ASIENTOS AS A ") +
            QStringLiteral("LEFT OUTER JOIN dbo.MA_CUENTAS AS C ON A.CUENTA = C.CODIGO ") +
            QStringLiteral("WHERE A.TC IN ('PG', 'OPG', 'PGFP') AND A.SECUENCIA = 1")};
}

void frmPlanillaDatos::RegistrarVistaPagosRealizados() {
    // Proceso comes first because the last step reads it back from the grid as the row's group,
    // which keeps the grid and the stored view under the same name.
    paso([this] { BxDbGridCFiltros1->Proceso = ProcesoPlanilla(); });
    paso([this] { CrearVistaPagosRealizados(); });
    QString texto;
    paso([&] { texto = DefinicionVistaPagosRealizados(); });
    // A failed write is left in the connection's errors, as every statement of the sheet.
    paso([&] { gDB().EjecutaConsultaSQL(SentenciaVistaPagosRealizados(BxDbGridCFiltros1->Proceso, texto)); });
}

void frmPlanillaDatos::CrearVistaPagosRealizados() {
    // Each batch is a step of its own, so the ALTER is tried even when the first one throws.
    for (const QString& lote : SentenciasCrearVistaPagosRealizados())
        paso([&] { gDB().EjecutaConsultaSQL(lote); });
}

// ---------------------------------------------------------------- the host protocol

void frmPlanillaDatos::CargarGridDatos() {
    BxDbGridCFiltros* g = BxDbGridCFiltros1;
    // The steps run in the order listed. PrimaryKey and sql are filled before the steps that hand
    // them to the grid, and ProcesaFiltros stays last so that it works on the finished settings. A
    // new setting belongs above it.
    const std::function<void()> pasos[] = {
        [&] { PrimaryKey = QStringLiteral("IDCOMPROBANTE"); },
        [&] { g->pColorIntercalado = false; },
        [&] { g->setColumnas(false); },
        [&] { g->setPrimaryKey(PrimaryKey); },
        // A voucher number repeats across types and suppliers: pages go by the whole key.
        [&] { g->setClavesFila(QStringLiteral("TC,CUENTA,IDCOMPROBANTE")); },
        [&] { g->setPageSize(1000); },
        [&] { g->pConnString = gDB().gConnString; },
        [&] {
            g->CamposObligatorios = ModoSelectorIAPendientes ? QStringLiteral("IDCOMPROBANTE") : QString();
        },
        [&] { g->AccionesPersonalizadas = QString(); },
        [&] { g->setNuevoVisible(false); },
        [&] { g->setBorrarVisible(false); },
        [&] { g->setAccionVisible(false); },
        [&] { g->setMapsVisible(false); },
        [&] { g->setCerrarVisible(true); },
        [&] { g->setConfigurarVistaVisible(false); },
        [&] { g->MostrarCartel = false; },
        [&] { g->setEditarVisible(false); },
        [&] { g->gCamposSum = QStringLiteral("IMPORTE"); },
        [&] { g->gTotalFinal = true; },
        [&] { g->gColorSubTotal = 255 + 200 * 256 + 100 * 65536; },
        [&] { g->gCampoAgrupar = QStringLiteral("VENCIMIENTO"); },
        [&] { g->gFuncionAgrupar = QStringLiteral("SEMANA"); },
        [&] { g->gCampoSubTotal = QStringLiteral("IMPORTE"); },
        [&] { g->Tabla = QStringLiteral("CO_CPTES_IMPAGOS_2026"); },
        [&] { setWindowTitle(QStringLiteral("COMPROBANTES IMPAGOS  ")); },
        [&] { sql = kConsultaImpagos; },
        [&] { g->setSql(sql); },
        [&] { g->ProcesaFiltros(); },
    };
    // One step per entry, unlike the constructor's block: a setting that fails is skipped alone
    // and the grid is still filled.
    for (const auto& p : pasos)
        paso(p);
}

void frmPlanillaDatos::ActualizarTituloPlanilla() {
    QString nombre;
    paso([&] { nombre = BxDbGridCFiltros1->VistaSeleccionada().trimmed(); });
    // This fallback serves the caption only; AbrirComprobanteSeleccionado compares the name the
    // grid itself gives.
    if (nombre.isEmpty()) nombre = QStringLiteral("General");
    setWindowTitle(QStringLiteral("Planilla de pagos - ") + nombre);
}

// ---------------------------------------------------------------- handlers

void frmPlanillaDatos::BxDbGridCFiltros1_MsFlexGridDblClick() {
    // Painting the row is separate from opening the voucher, so a failure in the first does not
    // stop the second.
    paso([this] { BxDbGridCFiltros1->PintarFila(int16_t(BxDbGridCFiltros1->MsFlexGrid->Row())); });
    paso([this] { AbrirComprobanteSeleccionado(); });
}

void frmPlanillaDatos::BxDbGridCFiltros1_ImagenClick(const QString& Tag) {
    // Deletion on close is deferred to the event loop, so the grid is still alive when this
    // handler returns into its signal.
    if (Tag == QLatin1String("Salir")) close();
}

void frmPlanillaDatos::BxDbGridCFiltros1_Toolbar3Click(const QString& Button) {
    if (Button.toUpper() == QLatin1String("BORRAR"))
        EliminarPendienteIA();
    else if (Button == QLatin1String("SALIR"))
        close();
}

// The name carried by the signal is ignored; the title asks the grid, the same way as at load.
void frmPlanillaDatos::BxDbGridCFiltros1_VistaChange(const QString&) {
    ActualizarTituloPlanilla();
}

// ---------------------------------------------------------------- the selected row

QString frmPlanillaDatos::ValorCeldaFila(int fila, const QString& columna) const {
    // Row 0 holds the captions, so the column is found by its caption and the first match wins,
    // ignoring case and outer spaces. An empty result may mean an empty cell, an unknown column, a
    // row out of range or a failed read; callers cannot tell these apart.
    QString r;
    paso([&] {
        const widgets::FlexGrid* g = BxDbGridCFiltros1->MsFlexGrid;
        if (!g || fila <= 0 || fila >= g->Rows()) return;
        const QString buscado = columna.trimmed();
        for (int c = 0; c < g->Cols(); ++c)
            if (g->TextMatrix(0, c).trimmed().compare(buscado, Qt::CaseInsensitive) == 0) {
                r = g->TextMatrix(fila, c).trimmed();
                return;
            }
    });
    return r;
}

QString frmPlanillaDatos::ValorColumnaSeleccionada(const QString& columna) const {
    const widgets::FlexGrid* g = BxDbGridCFiltros1->MsFlexGrid;
    if (!g) return QString();
    return ValorCeldaFila(g->Row(), columna);
}

void frmPlanillaDatos::AbrirComprobanteSeleccionado() {
    const widgets::FlexGrid* g = BxDbGridCFiltros1->MsFlexGrid;
    // A double click without a data row does nothing, with no message. The message below is for a
    // row whose type, account or identifier cannot be used, for example an identifier of 12
    // characters.
    if (!g || g->Row() <= 0) return;
    const QString tc = ValorColumnaSeleccionada(QStringLiteral("TC")).trimmed();
    const QString cuenta = ValorColumnaSeleccionada(QStringLiteral("CUENTA")).trimmed();
    const QString id = ValorColumnaSeleccionada(QStringLiteral("IDCOMPROBANTE")).trimmed();
    if (tc.isEmpty() || cuenta.isEmpty() || id.size() < 13) {
        platform::MsgBox(QStringLiteral("No se pudo identificar el comprobante seleccionado."),
                         platform::mb::Exclamation, QStringLiteral("Atencion"));
        return;
    }
    if (!m_anfitrion) return;
    // Only the view named General leads to payment; under another view, such as Pagos realizados,
    // the same double click prints the voucher.
    if (BxDbGridCFiltros1->VistaSeleccionada().trimmed() == QLatin1String("General")) {
        // The payment window takes the voucher in front of the sheet: what it says on the way
        // (the supplier's alerts) belongs to it.
        devuelveDialogos();
        m_anfitrion->AbrirComprobanteDesdePlanilla(tc, cuenta, id);
        // If the sheet is still active after the call, no activation change will come to trigger
        // changeEvent, so the dialogs are taken back here.
        if (isActiveWindow()) tomaDialogos();
        return;
    }
    // The identifier goes before the account here, the reverse of AbrirComprobanteDesdePlanilla.
    // All are strings, so the compiler would not notice a swap.
    m_anfitrion->ImprimeComprobanteSegunTipo(tc, id, cuenta, QString());
}
