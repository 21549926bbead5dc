#pragma once
// A report definition: our own JSON file, data only (see docs/report-format.md).
#include <QColor>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

namespace printing::engine {

enum class ElementKind { Text, Field, Formula, Line, Box, Image, PageNumber, Subreport, Sum };
enum class HAlign { Left, Center, Right };

struct Element {
    ElementKind kind = ElementKind::Text;
    double x = 0, y = 0, w = 0, h = 0; // mm, relative to the band
    QString text;                      // text, or the pattern of a page number
    QString field;                     // result column (field, sum, image from a field)
    QString formula;                   // formula name
    QString format;                    // number or date pattern
    QString file;                      // image file
    QString subreport;                 // sub-report name
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9;
    bool bold = false, italic = false;
    HAlign align = HAlign::Left;
    double lineWidth = 0.25; // mm
    QColor color = Qt::black;
    QColor fill;       // boxes; invalid = none
    bool grow = false; // fields: the band grows to hold the wrapped text
    QString when;      // a formula or field: the element prints only when it holds a non-zero value
    QString unless;    // a formula or field: the element does not print when it holds one
    QString less;      // fields with a number format: a field whose printed value is taken off
};

struct Band {
    double height = 0; // mm; 0 = no band
    std::vector<Element> elements;
    bool present() const { return height > 0 || !elements.empty(); }
};

struct Group {
    QString field;  // {Table.Field}: sorts the rows
    QString column; // result column whose change starts a new group
    Band header, footer;
    bool newPage = false;         // each group starts on a new page
    bool resetPageNumber = false; // page numbers start at 1 in each group
};

struct TableRef {
    QString name;  // as selection formulas write it
    QString alias; // as the base query writes it
};

struct PageSetup {
    QSizeF sizeMm{210, 297};
    double top = 10, bottom = 10, left = 10, right = 10;
    bool roll = false; // one page as long as the content
};

struct ReportDefinition {
    QString name;
    QString folder; // where the file lies (images are found from here)
    PageSetup page;
    QString select; // SELECT ... FROM ... (no WHERE / ORDER BY)
    // "TABLE" or "TABLE.COLUMN" that `select` reads and a database may lack; where one is missing,
    // `otherwise` (a SELECT of the same columns from what every database has) runs instead.
    QStringList required;
    QString otherwise;
    QString where;  // fixed condition, may be empty
    QString orderBy;
    std::vector<TableRef> tables;
    std::map<QString, QString> formulaDefaults; // upper-case name -> value
    Band reportHeader, pageHeader, detail, pageFooter, reportFooter;
    std::vector<Group> groups;
    std::map<QString, std::shared_ptr<ReportDefinition>> subreports; // upper-case name
    // Sub-report only: {Table.Field} of the sub-report = column of the parent row.
    std::vector<std::pair<QString, QString>> links;
    bool alwaysShown = false; // sub-report shown without being named in the call
};

// Reads and checks a definition. Throws platform::VbError with a Spanish message.
std::shared_ptr<ReportDefinition> loadDefinition(const QString& path);
// The same, parsed once while the file keeps its identity, size and modification time: a file
// edited or put in its place is read again. Errors are never kept: a bad file throws each time.
std::shared_ptr<const ReportDefinition> cachedDefinition(const QString& path);
// `copy` stands for `origin` (a definition served from the report cache): a fault read in the copy
// names the origin, the file the site edits. Kept for the process; a copy registered again takes
// the new origin.
void registerCopyOrigin(const QString& copy, const QString& origin);
// The file a fault in `path` names: its registered origin, else `path` itself (full and native).
QString definitionNameForFaults(const QString& path);
// The picture files a definition (its sub-reports included) names relative to its own folder,
// none of them reaching out of it.
QStringList relativeImages(const ReportDefinition& definition);
// `nameForErrors` is the definition's default name; a fault names `path` (the file read) when given.
std::shared_ptr<ReportDefinition> parseDefinition(const QByteArray& json, const QString& folder,
                                                  const QString& nameForErrors, const QString& path = {});

} // namespace printing::engine
