#pragma once
// The modal preview window: pages, zoom, print and export of a rendered report.
#include "printing/engine/ext_reportes.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;

namespace printing::engine::ui {

class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ReportPreviewDialog(const RenderedReport& report, ExtReportes& reportes, QWidget* parent = nullptr);

    int currentPage() const { return m_page; }
    double zoom() const { return m_zoom; }
    void showPage(int index);
    // 1.0 = real size at 96 DPI. The window opens fitting the page's width to its own, and keeps
    // doing so as it is resized until a zoom is chosen.
    void setZoom(double zoom);
    // Asks where to print (a printer of the system or a PDF file) and prints there.
    void printReport();
    // Asks for a file through the dialog service, in the documents folder and named after the
    // document; .html writes HTML, anything else PDF. Returns the file written, empty when cancelled.
    QString exportReport();
    // The file name proposed for the document ("PG 0001-00000012 A - Supplier.pdf").
    QString suggestedFileName() const;
    const QPixmap& pagePixmap() const { return m_pixmap; }

    // Modal forms open through a hook so tests can drive them; the hook replaces exec().
    using ExecHook = std::function<int(ReportPreviewDialog&)>;
    static ExecHook setExecHook(ExecHook hook);

    // Where "Imprimir" prints: a printer's name, or a PDF file when `archivoPdf` is set.
    struct PrintChoice {
        QString impresora;
        bool archivoPdf = false;
    };
    // Offers the printers and the PDF file; nullopt when cancelled. The default is a small modal
    // window over the system's (CUPS) printers; tests replace it.
    using PrintChooser = std::function<std::optional<PrintChoice>(ReportPreviewDialog&, const QStringList& impresoras)>;
    static PrintChooser setPrintChooser(PrintChooser chooser);
    // The printers offered (default: the system's queues).
    using PrinterList = std::function<QStringList()>;
    static PrinterList setPrinterList(PrinterList list);
    static int open(const RenderedReport& report, ExtReportes& reportes);

private:
    const RenderedReport& m_report;
    ExtReportes& m_reportes;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_status = nullptr;
    QPixmap m_pixmap;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_ajusteAncho = true;
    void refresh();
    void ajustaAlAncho();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// Makes the report class show window prints in this dialog (called once at start-up).
void installReportPreview();

} // namespace printing::engine::ui
