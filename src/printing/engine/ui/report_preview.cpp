/*
 * Shows a rendered report in a dialog, one page at a time, and sends it to a printer, a PDF or an
 * HTML file. Changes of page, zoom or window width end in refresh(), which paints the current page
 * into an image at the current zoom. Printing and exporting first settle a destination, which
 * destinoAceptado may refuse, and then run the write through intenta, so a reported failure leaves
 * the dialog open. The printer list, the printer question and the dialog's own execution can each
 * be replaced by process-wide functions, so the preview can run without user interaction.
 */
#include "printing/engine/ui/report_preview.h"

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/safe_files.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QtMath>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace printing::engine::ui {
namespace {

// Keeps the replacement in a function-local static, built on first use; chooser() and
// printerList() do the same. An empty function means the normal behaviour.
ReportPreviewDialog::ExecHook& execHook() {
    static ReportPreviewDialog::ExecHook hook;
    return hook;
}

const QString kArchivoPdf = QStringLiteral("Archivo PDF");

// The system's printers, the default one first.
QStringList impresorasSistema() {
    QStringList l = QPrinterInfo::availablePrinterNames();
    const QString predeterminada = QPrinterInfo::defaultPrinterName();
    // The default is moved to the front only when it is in the list; an empty or unlisted default
    // adds nothing.
    if (l.removeAll(predeterminada) > 0) l.prepend(predeterminada);
    return l;
}

// Asks for a printer in a modal window and gives nullopt when it is cancelled. The first entry
// starts selected, so the default printer is offered, or the PDF file when the system has no
// printers.
std::optional<ReportPreviewDialog::PrintChoice> eligeEnVentana(ReportPreviewDialog& padre,
                                                              const QStringList& impresoras) {
    QDialog d(&padre);
    d.setObjectName(QStringLiteral("frmElegirImpresora"));
    d.setWindowTitle(QStringLiteral("Imprimir - %1").arg(padre.windowTitle()));
    auto* l = new QVBoxLayout(&d);
    l->addWidget(new QLabel(QStringLiteral("Imprimir en:"), &d));
    auto* cmb = new QComboBox(&d);
    cmb->setObjectName(QStringLiteral("cmbImpresora"));
    cmb->addItems(impresoras);
    cmb->addItem(kArchivoPdf);
    l->addWidget(cmb);
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Imprimir"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(botones, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botones, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    l->addWidget(botones);
    // Wide enough for its title (the document's name), which the window manager would cut.
    d.setMinimumWidth(std::min(d.fontMetrics().horizontalAdvance(d.windowTitle()) + 160,
                               padre.screen()->availableGeometry().width() * 9 / 10));
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    // The PDF entry is recognised by its text and carries no printer name, so the flag in the
    // choice must be looked at before the name.
    if (cmb->currentText() == kArchivoPdf) return ReportPreviewDialog::PrintChoice{QString(), true};
    return ReportPreviewDialog::PrintChoice{cmb->currentText(), false};
}

ReportPreviewDialog::PrintChooser& chooser() {
    static ReportPreviewDialog::PrintChooser c;
    return c;
}

ReportPreviewDialog::PrinterList& printerList() {
    static ReportPreviewDialog::PrinterList l;
    return l;
}

// Falls back to the home folder when the system names no documents folder or names one that does
// not exist.
QString carpetaDocumentos() {
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!d.isEmpty() && QDir(d).exists()) return d;
    return QDir::homePath();
}

// The file a print or an export goes to, offered in the documents folder under `nombre`.
QString archivoDestino(const QString& titulo, const QString& filtro, const QString& nombre) {
    platform::FileDialogRequest request;
    request.title = titulo;
    request.filter = filtro;
    request.initialDir = carpetaDocumentos();
    request.initialName = nombre;
    request.save = true;
    // The name is checked, and a replacement asked, once the extension is known (below).
    request.confirmOverwrite = false;
    return platform::DialogService::instance().fileDialog(request);
}

// The file a print or an export may write, "" when it must not: a name the file system would
// take literally, the database in use, or an existing file the clerk would not replace. A name
// without ".pdf" gets it when `pdf` is asked for.
QString destinoAceptado(const QString& elegido, bool pdf) {
    // Nothing was chosen, so the caller stops without a message.
    if (elegido.isEmpty()) return {};
    const QString titulo = QStringLiteral("Vista previa");
    const int aviso = platform::mb::OkOnly | platform::mb::Exclamation;
    const QString nombre = QFileInfo(elegido).fileName();
    static const QString prohibidos = QStringLiteral("*?[]<>|\"");
    // Judged as typed: a trailing dot or blank, or a name that is only an extension, would be
    // dropped or changed by Windows file dialogs; the clerk is told instead of getting another file.
    const QString base = nombre.left(std::max<qsizetype>(0, nombre.lastIndexOf(u'.')));
    // Looks at what stands before the last dot. For ".pdf" that is empty and for "..pdf" it is a
    // dot, so both count as bare extensions; "a.pdf" does not. A name without any dot is left out
    // by the first test, since its base is empty too.
    const bool soloExtension = nombre.contains(u'.') && std::all_of(base.begin(), base.end(), [](QChar c) {
                                   return c == u'.' || c.isSpace();
                               });
    // The empty test must come first, as back() may not be called on an empty string. A path that
    // ends in a separator has an empty file name, and the message then shows the whole path.
    if (nombre.isEmpty() || nombre.endsWith(u'.') || nombre.back().isSpace() || soloExtension ||
        std::any_of(nombre.begin(), nombre.end(), [](QChar c) { return prohibidos.contains(c); })) {
        platform::MsgBox(QStringLiteral("Nombre de archivo no valido: %1").arg(nombre.isEmpty() ? elegido : nombre),
                         aviso, titulo);
        return {};
    }
    QString ruta = elegido;
    if (pdf && !ruta.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) ruta += QStringLiteral(".pdf");
    // Both the name as typed and the one with ".pdf" added are tested, so typing the database's
    // own name is refused even though the file written would be called something else.
    for (const QString& r : {elegido, ruta})
        if (!platform::files::rechazoBaseEnUso(r).isEmpty()) {
            platform::MsgBox(QStringLiteral("No se puede escribir sobre la base de datos en uso: %1").arg(r), aviso,
                             titulo);
            return {};
        }
    // Asked about the final name: for "informe" it is informe.pdf that may be replaced. "No" is
    // the default button, so a hasty Enter keeps the existing file.
    if (QFileInfo::exists(ruta) &&
        platform::MsgBox(QStringLiteral("El archivo %1 ya existe. ¿Desea reemplazarlo?").arg(ruta),
                         platform::mb::YesNo | platform::mb::Question | platform::mb::DefaultButton2,
                         titulo) != platform::mb::Yes)
        return {};
    return ruta;
}

// A failed print or export is told and the preview stays open.
bool intenta(const std::function<void()>& accion) {
    try {
        accion();
        return true;
    } catch (const platform::VbError& e) {
        platform::MsgBox(e.description(), platform::mb::OkOnly | platform::mb::Exclamation,
                         QStringLiteral("Vista previa"));
        return false;
    }
}

} // namespace

// RenderedReport can be moved but not copied, so the dialog works on the caller's report, which
// must outlive it.
ReportPreviewDialog::ReportPreviewDialog(const RenderedReport& report, ExtReportes& reportes, QWidget* parent)
    : QDialog(parent), m_report(report), m_reportes(reportes) {
    setObjectName(QStringLiteral("frmVistaPrevia"));
    setWindowTitle(report.documentName());
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Each button gets an object name, by which it can be found from outside, and its slot is tied
    // to the dialog's lifetime.
    const auto button = [&](const QString& name, const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("cmdPrimera"), QStringLiteral("|<"), [this] { showPage(0); });
    button(QStringLiteral("cmdAnterior"), QStringLiteral("<"), [this] { showPage(m_page - 1); });
    button(QStringLiteral("cmdSiguiente"), QStringLiteral(">"), [this] { showPage(m_page + 1); });
    button(QStringLiteral("cmdUltima"), QStringLiteral(">|"), [this] { showPage(m_report.pageCount() - 1); });
    button(QStringLiteral("cmdAchicar"), QStringLiteral("-"), [this] { setZoom(m_zoom / 1.25); });
    button(QStringLiteral("cmdAgrandar"), QStringLiteral("+"), [this] { setZoom(m_zoom * 1.25); });
    button(QStringLiteral("cmdImprimir"), QStringLiteral("Imprimir"), [this] { printReport(); });
    button(QStringLiteral("cmdExportar"), QStringLiteral("Exportar"), [this] { exportReport(); });
    button(QStringLiteral("cmdCerrar"), QStringLiteral("Cerrar"), [this] { accept(); });
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblPagina"));
    bar->addWidget(m_status);
    bar->addStretch();
    layout->addLayout(bar);
    m_scroll = new QScrollArea(this);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    m_image = new QLabel;
    m_image->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_image);
    m_scroll->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_scroll);
    // As wide as the page at real size with its scroll bar (a landscape order too), never taller
    // or wider than the screen it opens on; the page is then fitted to the width it got.
    const QSizeF mm = report.pageCount() > 0 ? report.pageSizeMm() : QSizeF(210, 297);
    const QMargins margen = layout->contentsMargins();
    const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    const int marco = 2 * m_scroll->frameWidth();
    // Millimetres become pixels at 96 per inch: an A4 page of 210 x 297 mm takes 794 x 1123 before
    // the bars and margins are added. A report without pages is given that A4 size.
    QSize tamano(qCeil(mm.width() * 96 / 25.4) + barra + marco + margen.left() + margen.right() + 4,
                 qCeil(mm.height() * 96 / 25.4) + marco + margen.top() + margen.bottom() +
                     bar->sizeHint().height() + layout->spacing());
    // Widened first so the button bar fits, then cut down to the screen; in that order the screen
    // limit wins when the two disagree.
    tamano = tamano.expandedTo(QSize(bar->sizeHint().width() + margen.left() + margen.right(), 0));
    if (const QScreen* pantalla = parent ? parent->screen() : screen()) {
        const QRect libre = pantalla->availableGeometry();
        tamano = tamano.boundedTo(QSize(libre.width() * 95 / 100, libre.height() * 90 / 100));
    }
    resize(tamano);
    // Applies the layout at once. Without it the scroll area would not yet have its new size and
    // the fit below would measure the wrong width.
    layout->activate();
    ajustaAlAncho();
    // With no pages the fit returns before drawing, and this call is what puts the "Sin páginas"
    // text on the label.
    if (m_pixmap.isNull()) refresh();
}

// Sets the zoom at which the page fills the width. With 900 pixels of viewport and a bar of 16,
// 882 remain, and an A4 page of 793.7 gives a zoom of about 1.11. The bar's width is taken off
// whether or not it shows, so its coming and going does not change the result.
void ReportPreviewDialog::ajustaAlAncho() {
    if (!m_ajusteAncho || m_report.pageCount() == 0) return;
    // The room beside a vertical scroll bar, less a pixel each side for the rounding of the image.
    const int ancho = m_scroll->maximumViewportSize().width() -
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll) - 2;
    const double pagina = m_report.pageSizeMm().width() * 96.0 / 25.4;
    if (ancho <= 0 || pagina <= 0) return;
    const double zoom = std::clamp(ancho / pagina, 0.25, 4.0);
    // Skips the repaint when the width is practically the same, as when only the height changes,
    // but not before a first image exists.
    if (std::abs(zoom - m_zoom) < 1e-4 && !m_pixmap.isNull()) return;
    m_zoom = zoom;
    refresh();
}

void ReportPreviewDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog may get its final size or screen only when shown, so the fit made in the
    // constructor is checked again.
    ajustaAlAncho();
}

void ReportPreviewDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ajustaAlAncho();
}

void ReportPreviewDialog::showPage(int index) {
    // Lets the buttons ask for a page without checking: "previous" on the first page or "last" in
    // an empty report is simply ignored.
    if (index < 0 || index >= m_report.pageCount()) return;
    m_page = index;
    refresh();
}

void ReportPreviewDialog::setZoom(double zoom) {
    // A zoom chosen by hand ends the fit to width; otherwise the next resize would overwrite it.
    m_ajusteAncho = false;
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    refresh();
}

void ReportPreviewDialog::refresh() {
    if (m_report.pageCount() == 0) {
        m_status->setText(QStringLiteral("Sin páginas"));
        return;
    }
    // At zoom 1 on an ordinary screen this is about 3.78 pixels per mm, and twice that on a screen
    // with a ratio of 2. The image then has more pixels, and the ratio set on it keeps the page
    // the same size to the eye.
    const double pxPerMm = 96.0 / 25.4 * m_zoom * devicePixelRatioF();
    QImage img = m_report.pageImage(m_page, pxPerMm);
    img.setDevicePixelRatio(devicePixelRatioF());
    m_pixmap = QPixmap::fromImage(img);
    m_image->setPixmap(m_pixmap);
    // The scroll area does not resize its widget by default, so the label has to take the size of
    // the image for the scroll range to be right. The size is in logical pixels, not those of the
    // image.
    m_image->resize(m_pixmap.deviceIndependentSize().toSize());
    m_status->setText(QStringLiteral("Página %1 de %2  (%3%)")
                          .arg(m_page + 1)
                          .arg(m_report.pageCount())
                          .arg(qRound(m_zoom * 100)));
}

// Gets the printers and the choice from the replacements when they are set, else from the system
// and the window. A PDF goes through the same name checks as an export, with the extension
// enforced.
void ReportPreviewDialog::printReport() {
    const QStringList impresoras = printerList() ? printerList()() : impresorasSistema();
    const auto eleccion = chooser() ? chooser()(*this, impresoras) : eligeEnVentana(*this, impresoras);
    if (!eleccion) return;
    if (eleccion->archivoPdf) {
        const QString path = destinoAceptado(archivoDestino(QStringLiteral("Imprimir en archivo PDF"),
                                                            QStringLiteral("PDF (*.pdf)"), suggestedFileName()),
                                             true);
        if (path.isEmpty()) return;
        intenta([&] { m_report.writePdf(path); });
        return;
    }
    intenta([&] { m_reportes.ImprimirEnImpresora(m_report, eleccion->impresora); });
}

// Makes a file name from the document's name: "Factura 12/34: Sur S.A." becomes "Factura 12-34-
// Sur S.A.pdf".
QString ReportPreviewDialog::suggestedFileName() const {
    QString nombre = m_report.documentName();
    static const QString prohibidos = QStringLiteral("/\\:*?\"<>|");
    // Runs before simplified(), so tabs and line breaks turn into dashes and are not folded into
    // blanks.
    for (QChar& c : nombre)
        if (prohibidos.contains(c) || c.unicode() < 32) c = u'-';
    nombre = nombre.simplified();
    // Dots and blanks are removed together because taking one may uncover the other, as in "Sur
    // ."; destinoAceptado refuses names that end in either.
    while (nombre.endsWith(u'.') || nombre.endsWith(u' '))
        nombre.chop(1);
    if (nombre.isEmpty()) nombre = QStringLiteral("reporte");
    return nombre + QStringLiteral(".pdf");
}

// Returns the path written, or an empty string when the export was cancelled, refused or failed.
// The typed extension decides the format, not the filter picked in the dialog: "lista.txt" is
// written as lista.txt.pdf.
QString ReportPreviewDialog::exportReport() {
    const QString elegido =
        archivoDestino(QStringLiteral("Exportar reporte"), QStringLiteral("PDF (*.pdf);;HTML (*.html *.htm)"),
                       suggestedFileName());
    // Anything but a page of HTML is written as a PDF, and named so (as "Imprimir" to a file does).
    const bool html = elegido.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
                      elegido.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive);
    const QString path = destinoAceptado(elegido, !html);
    if (path.isEmpty()) return {};
    const bool escrito = intenta([&] {
        if (path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
            path.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive))
            m_report.writeHtml(path);
        else
            m_report.writePdf(path);
    });
    return escrito ? path : QString();
}

// Hands back the previous function, as the two setters below do, so a caller can put it back
// afterwards. Passing an empty one restores the normal behaviour.
ReportPreviewDialog::PrintChooser ReportPreviewDialog::setPrintChooser(PrintChooser c) {
    return std::exchange(chooser(), std::move(c));
}

ReportPreviewDialog::PrinterList ReportPreviewDialog::setPrinterList(PrinterList l) {
    return std::exchange(printerList(), std::move(l));
}

ReportPreviewDialog::ExecHook ReportPreviewDialog::setExecHook(ExecHook hook) {
    return std::exchange(execHook(), std::move(hook));
}

// Runs the dialog to its end before returning, so the report need only live through the call. A
// hook receives the dialog built but not shown, and its result is returned in place of exec()'s.
int ReportPreviewDialog::open(const RenderedReport& report, ExtReportes& reportes) {
    ReportPreviewDialog dialog(report, reportes, platform::DialogService::parentWindow());
    if (execHook()) return execHook()(dialog);
    return dialog.exec();
}

// Connects ExtReportes to this dialog through a handler, so that class need not know about it; the
// dialog's result is dropped.
void installReportPreview() {
    ExtReportes::setPreviewHandler([](const RenderedReport& report, ExtReportes& reportes) {
        ReportPreviewDialog::open(report, reportes);
    });
}

} // namespace printing::engine::ui
