#include "printing/engine/ui/report_preview.h"

#include "platform/dialogs.h"
#include "platform/errors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace printing::engine::ui {
namespace {

ReportPreviewDialog::ExecHook& execHook() {
    static ReportPreviewDialog::ExecHook hook;
    return hook;
}

} // namespace

ReportPreviewDialog::ReportPreviewDialog(const RenderedReport& report, ExtReportes& reportes, QWidget* parent)
    : QDialog(parent), m_report(report), m_reportes(reportes) {
    setObjectName(QStringLiteral("frmVistaPrevia"));
    setWindowTitle(QStringLiteral("Vista previa - %1").arg(report.title()));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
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
    m_image = new QLabel;
    m_image->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_image);
    m_scroll->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_scroll);
    resize(900, 1000);
    refresh();
}

void ReportPreviewDialog::showPage(int index) {
    if (index < 0 || index >= m_report.pageCount()) return;
    m_page = index;
    refresh();
}

void ReportPreviewDialog::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    refresh();
}

void ReportPreviewDialog::refresh() {
    if (m_report.pageCount() == 0) {
        m_status->setText(QStringLiteral("Sin páginas"));
        return;
    }
    const double pxPerMm = 96.0 / 25.4 * m_zoom * devicePixelRatioF();
    QImage img = m_report.pageImage(m_page, pxPerMm);
    img.setDevicePixelRatio(devicePixelRatioF());
    m_pixmap = QPixmap::fromImage(img);
    m_image->setPixmap(m_pixmap);
    m_image->resize(m_pixmap.deviceIndependentSize().toSize());
    m_status->setText(QStringLiteral("Página %1 de %2  (%3%)")
                          .arg(m_page + 1)
                          .arg(m_report.pageCount())
                          .arg(qRound(m_zoom * 100)));
}

void ReportPreviewDialog::printReport() {
    try {
        m_reportes.ImprimirEnImpresora(m_report);
    } catch (const platform::VbError& e) {
        platform::MsgBox(e.description(), platform::mb::OkOnly | platform::mb::Exclamation,
                         QStringLiteral("Vista previa"));
    }
}

QString ReportPreviewDialog::exportReport() {
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Exportar reporte");
    request.filter = QStringLiteral("PDF (*.pdf);;HTML (*.html *.htm)");
    request.initialName = m_report.title() + QStringLiteral(".pdf");
    request.save = true;
    const QString path = platform::DialogService::instance().fileDialog(request);
    if (path.isEmpty()) return {};
    try {
        if (path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
            path.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive))
            m_report.writeHtml(path);
        else
            m_report.writePdf(path);
    } catch (const platform::VbError& e) {
        platform::MsgBox(e.description(), platform::mb::OkOnly | platform::mb::Exclamation,
                         QStringLiteral("Vista previa"));
        return {};
    }
    return path;
}

ReportPreviewDialog::ExecHook ReportPreviewDialog::setExecHook(ExecHook hook) {
    return std::exchange(execHook(), std::move(hook));
}

int ReportPreviewDialog::open(const RenderedReport& report, ExtReportes& reportes) {
    ReportPreviewDialog dialog(report, reportes, platform::DialogService::parentWindow());
    if (execHook()) return execHook()(dialog);
    return dialog.exec();
}

void installReportPreview() {
    ExtReportes::setPreviewHandler([](const RenderedReport& report, ExtReportes& reportes) {
        ReportPreviewDialog::open(report, reportes);
    });
}

} // namespace printing::engine::ui
