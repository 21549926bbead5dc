#pragma once
// Lays a report out into pages and paints them on any Qt paint device (screen, printer, PDF).
#include "printing/engine/formula_text.h"
#include "printing/engine/report_data_source.h"
#include "printing/engine/report_definition.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace printing::engine {

struct RenderRequest {
    std::shared_ptr<const ReportDefinition> definition;
    QString selection;            // record-selection formula
    QStringList sortFields;       // "+{T.F}" / "-{T.F}"
    FormulaValues formulas;       // upper-case name -> value
    std::set<QString> subreports; // upper-case names of the sub-reports to show
    QString document;             // what is printed, as a person names it ("" = the report's name)
};

struct PlacedBand;

class RenderedReport {
public:
    RenderedReport();
    ~RenderedReport();
    RenderedReport(RenderedReport&&) noexcept;
    RenderedReport& operator=(RenderedReport&&) noexcept;

    QString title() const;
    // The document printed (voucher, number, party), else the report's name.
    QString documentName() const;
    int pageCount() const;
    QSizeF pageSizeMm() const;
    int detailRowCount() const;

    // Paints one page; the device's logical DPI gives the scale.
    void paintPage(QPainter& painter, int index) const;

    // What one page draws, in mm from its top-left corner, as the painting lays it out: each text
    // with its element's box and the extent its lines take in the font drawn; lines and boxes with
    // their strokes. Lets a check see a clipped or overprinted text that a PDF's extracted text hides.
    struct Drawn {
        enum class Kind { Text, Line, Box } kind = Kind::Text;
        QRectF box;     // the element's box (a line: its stroke)
        QRectF ink;     // texts: where the lines lie
        QString text;   // texts: what is drawn, lines split by '\n'
        double fontSize = 0; // texts: points drawn
        double stroke = 0;   // lines and boxes: pen width
    };
    std::vector<Drawn> drawnItems(int index) const;
    QImage pageImage(int index, double pixelsPerMm) const;
    // Throws platform::VbError when the file cannot be written.
    void writePdf(const QString& path) const;
    void writeHtml(const QString& path) const;
    void print(QPrinter& printer) const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
    friend RenderedReport renderReport(const RenderRequest&, ReportDataSource&);
};

// Runs the base query with the selection bound and lays out the pages. Throws platform::VbError.
RenderedReport renderReport(const RenderRequest& request, ReportDataSource& source);

// Value as the report shows it: "#,##0.00"-style number patterns ("#" after the point: a decimal
// shown only when it is not a trailing zero), "amount" (grouped, with the program's decimals of
// amounts), Qt date patterns, "rtf" for the plain text of an RTF text.
QString formatReportValue(const QVariant& value, const QString& format);

// The decimals of the "amount" format: the program gives its configured decimals of amounts
// (asked at each print, so a change of company is followed); 2 while none is given. Returns the
// previous provider.
using AmountDecimals = std::function<int()>;
AmountDecimals setAmountDecimals(AmountDecimals provider);

} // namespace printing::engine
