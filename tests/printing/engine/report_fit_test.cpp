// Every shipped report definition filled with the longest values its fields take: each text drawn
// must lie whole inside its box, clear of every other text and of every line and box border. The
// check reads the renderer's own layout (font metrics), since a PDF's extracted text keeps the
// digits a clipped box hides.
#include "platform/currency.h"
#include "printing/engine/report_renderer.h"

#include <QDate>
#include <QDir>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace printing::engine;
using platform::Currency;

namespace {

const QString kMayorImporte = QStringLiteral("999.999.999.999,99");
const QString kTextoLargo = QStringLiteral(
    "Cancelación de facturas de compra de materiales de construcción FCC-000100009876A y servicios de "
    "flete del mes, según remitos adjuntos y acuerdo con el proveedor");

bool esImporte(const Element& e) {
    return e.kind == ElementKind::Sum || e.format.compare(u"amount", Qt::CaseInsensitive) == 0 ||
           (!e.format.isEmpty() && (e.format.contains(u'0') || e.format.contains(u'#')) &&
            !e.format.contains(u'd') && !e.format.contains(u'y'));
}

// Codes and numbers at the longest their columns hold.
const std::map<QString, QString> kCodigos{
    {QStringLiteral("NUMEROCPTE"), QStringLiteral("9999-99999999 W")},
    {QStringLiteral("IDCOMPROBANTE"), QStringLiteral("9999999999999")},
    {QStringLiteral("TC"), QStringLiteral("NCCP")},
    {QStringLiteral("CUENTA"), QStringLiteral("9.9.99.999.9999")},
    {QStringLiteral("DOCUMENTONUMERO"), QStringLiteral("30-99999999-9")},
    {QStringLiteral("CODIGOPOSTAL"), QStringLiteral("C1425ABC")},
    {QStringLiteral("NROIIBB"), QStringLiteral("999-999999-9")},
    {QStringLiteral("NUMERO_ASIENTO"), QStringLiteral("2147483647")},
    {QStringLiteral("MES_OPERATIVO"), QStringLiteral("32767")},
    {QStringLiteral("SUCURSAL"), QStringLiteral("9999")},
    {QStringLiteral("NUMERO"), QStringLiteral("99999999")},
    {QStringLiteral("LETRA"), QStringLiteral("W")},
    {QStringLiteral("CCOSTO"), QStringLiteral("MMMM")},
};

QString codigo(const QString& col) {
    if (auto it = kCodigos.find(col); it != kCodigos.end()) return it->second;
    if (col.endsWith(QStringLiteral("_NRO"))) return QStringLiteral("2147483647");
    if (col.endsWith(QStringLiteral("_IDRETENCION"))) return QStringLiteral("9999");
    return {};
}

// Any query answers the same rows: every column the definition names, at its longest. A section
// title's row holds nothing else, as the print data writes it.
class FuenteLarga : public ReportDataSource {
public:
    std::map<QString, QVariant> valores;
    std::set<QString> grupos;
    const std::set<QString> soloTitulo{QStringLiteral("SECCION")};
    ReportRows select(const QString&, const QVariantList&) override {
        ReportRows r;
        QVariantList fila, titulo;
        for (const auto& [col, v] : valores) {
            r.columns << col;
            const bool deTitulo = soloTitulo.count(col) > 0;
            fila << (deTitulo ? QVariant() : v);
            titulo << (deTitulo || grupos.count(col) ? v : QVariant());
        }
        bool hayTitulo = false;
        for (const QString& c : soloTitulo)
            hayTitulo = hayTitulo || valores.count(c);
        r.rows = {fila, hayTitulo ? titulo : fila, fila};
        return r;
    }
};

QString columna(const QString& field) {
    QString f = field.trimmed();
    if (f.startsWith(u'{')) f = f.mid(1, f.size() - 2);
    return f.mid(f.lastIndexOf(u'.') + 1).toUpper();
}

void recorre(const ReportDefinition& def, FuenteLarga& fuente, FormulaValues& formulas,
             std::set<QString>& subreportes) {
    std::vector<const Band*> bandas{&def.reportHeader, &def.pageHeader, &def.detail, &def.pageFooter,
                                    &def.reportFooter};
    for (const Group& g : def.groups) {
        bandas.push_back(&g.header);
        bandas.push_back(&g.footer);
        fuente.valores.emplace(columna(g.column), QStringLiteral("1"));
        fuente.grupos.insert(columna(g.column));
    }
    for (const Band* b : bandas)
        for (const Element& e : b->elements) {
            if (!e.when.isEmpty() && !def.formulaDefaults.count(e.when.toUpper()))
                fuente.valores.emplace(columna(e.when), QStringLiteral("1"));
            // Right-aligned texts are amounts on every shipped form; the others, text as long as
            // a clerk writes it.
            const bool importe = esImporte(e) || e.align == HAlign::Right;
            const bool fecha = !e.format.isEmpty() && !esImporte(e) && e.format != u"rtf";
            switch (e.kind) {
            case ElementKind::Field:
            case ElementKind::Sum:
                fuente.valores[columna(e.field)] =
                    esImporte(e) ? QVariant::fromValue(*Currency::parseInvariant(QStringLiteral("999999999999.99")))
                    : fecha      ? QVariant(QDate(2026, 12, 28))
                    : importe && codigo(columna(e.field)).isEmpty() ? QVariant(kMayorImporte)
                    : !codigo(columna(e.field)).isEmpty()            ? QVariant(codigo(columna(e.field)))
                                                                     : QVariant(kTextoLargo);
                break;
            case ElementKind::Formula:
                formulas[e.formula.toUpper()] = importe ? kMayorImporte : kTextoLargo;
                break;
            default:
                break;
            }
        }
    for (const auto& [nombre, sub] : def.subreports) {
        subreportes.insert(nombre);
        recorre(*sub, fuente, formulas, subreportes);
    }
}

QString describe(const RenderedReport::Drawn& d) {
    return QStringLiteral("\"%1\" box [%2, %3 %4x%5] ink [%6, %7 %8x%9] %10pt")
        .arg(d.text.left(40))
        .arg(d.box.x(), 0, 'f', 2)
        .arg(d.box.y(), 0, 'f', 2)
        .arg(d.box.width(), 0, 'f', 2)
        .arg(d.box.height(), 0, 'f', 2)
        .arg(d.ink.x(), 0, 'f', 2)
        .arg(d.ink.y(), 0, 'f', 2)
        .arg(d.ink.width(), 0, 'f', 2)
        .arg(d.ink.height(), 0, 'f', 2)
        .arg(d.fontSize, 0, 'f', 2);
}

// Two extents overlap by more than a hair.
bool solapan(const QRectF& a, const QRectF& b) {
    return a.adjusted(0.02, 0.02, -0.02, -0.02).intersects(b.adjusted(0.02, 0.02, -0.02, -0.02));
}

struct Informe {
    QString nombre;
    std::vector<QString> faltas;
};

Informe revisa(const QString& archivo, const QString& pdfEn = QString()) {
    Informe inf{QFileInfo(archivo).completeBaseName(), {}};
    RenderRequest req;
    req.definition = loadDefinition(archivo);
    FuenteLarga fuente;
    recorre(*req.definition, fuente, req.formulas, req.subreports);
    const RenderedReport rep = renderReport(req, fuente);
    if (!pdfEn.isEmpty()) rep.writePdf(pdfEn + u'/' + inf.nombre + QStringLiteral(".pdf"));
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    const QString largo = QString(kTextoLargo).remove(blancos);
    for (int p = 0; p < rep.pageCount(); ++p) {
        const auto items = rep.drawnItems(p);
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& a = items[i];
            if (a.kind != RenderedReport::Drawn::Kind::Text) continue;
            // A text is printed whole: a box that does not grow would show only the lines that fit.
            const QString dibujado = QString(a.text).remove(blancos);
            if (dibujado.size() > 10 && dibujado.size() < largo.size() && largo.startsWith(dibujado))
                inf.faltas.push_back(QStringLiteral("p%1 text cut: %2").arg(p + 1).arg(describe(a)));
            // Across: inside its box. Down: a growing box moved what lies below it, and a text
            // that spills over its box's height meets the next text or line below.
            if (a.box.width() > 0 && (a.ink.left() < a.box.left() - 0.01 || a.ink.right() > a.box.right() + 0.01 ||
                                      a.ink.top() < a.box.top() - 0.01))
                inf.faltas.push_back(QStringLiteral("p%1 outside its box: %2").arg(p + 1).arg(describe(a)));
            for (size_t j = 0; j < items.size(); ++j) {
                if (j == i) continue;
                const auto& b = items[j];
                if (b.kind == RenderedReport::Drawn::Kind::Text) {
                    if (j > i && solapan(a.ink, b.ink))
                        inf.faltas.push_back(QStringLiteral("p%1 texts overprint: %2 / %3")
                                                 .arg(p + 1)
                                                 .arg(describe(a), describe(b)));
                } else if (b.kind == RenderedReport::Drawn::Kind::Line) {
                    if (solapan(a.ink, b.box))
                        inf.faltas.push_back(
                            QStringLiteral("p%1 text on a line: %2").arg(p + 1).arg(describe(a)));
                } else {
                    const double m = b.stroke / 2;
                    const QRectF fuera = b.box.adjusted(-m, -m, m, m), dentro = b.box.adjusted(m, m, -m, -m);
                    if (solapan(a.ink, fuera) && !dentro.adjusted(-0.01, -0.01, 0.01, 0.01).contains(a.ink))
                        inf.faltas.push_back(
                            QStringLiteral("p%1 text on a box's border: %2").arg(p + 1).arg(describe(a)));
                }
            }
        }
    }
    return inf;
}

TEST(ReportFit, EveryShippedFormDrawsItsLongestValuesWholeAndApart) {
    const QDir carpeta(QStringLiteral(PAGOS_SHIPPED_REPORTS));
    const QStringList archivos = carpeta.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    ASSERT_GE(archivos.size(), 15);
    // PAGOS_REPORT_FIT_PDF=<folder> keeps the PDFs to look at.
    const QString pdf = qEnvironmentVariable("PAGOS_REPORT_FIT_PDF");
    for (const QString& a : archivos) {
        const Informe inf = revisa(carpeta.filePath(a), pdf);
        for (const QString& f : inf.faltas)
            ADD_FAILURE() << inf.nombre.toStdString() << ": " << f.toStdString();
    }
}

// The order's means amount at the largest an amount holds prints whole, at 6 pt or more.
TEST(ReportFit, TheOrdersLargestMeansAmountPrintsWholeAtSixPointsOrMore) {
    RenderRequest req;
    req.definition = loadDefinition(QStringLiteral(PAGOS_SHIPPED_REPORTS "/LiqOPG.json"));
    FuenteLarga fuente;
    recorre(*req.definition, fuente, req.formulas, req.subreports);
    fuente.valores[QStringLiteral("COLUMNA8")] =
        QVariant::fromValue(*Currency::parseInvariant(QStringLiteral("922337203685477.58")));
    const RenderedReport rep = renderReport(req, fuente);
    int vistos = 0;
    for (int p = 0; p < rep.pageCount(); ++p)
        for (const auto& d : rep.drawnItems(p))
            if (d.kind == RenderedReport::Drawn::Kind::Text && d.text == QStringLiteral("922.337.203.685.477,58")) {
                ++vistos;
                EXPECT_GE(d.fontSize, 6.0) << describe(d).toStdString();
                EXPECT_LE(d.ink.right(), d.box.right() + 0.01) << describe(d).toStdString();
            }
    EXPECT_GT(vistos, 0);
}

// The renderer's own rule, on a fixture: a figure wider than its box is drawn whole in a smaller
// size with room at its sides; a word wider than a box that does not grow is drawn smaller; the
// lines of a box that does not grow are cut at a word, never half a line.
TEST(ReportFit, ARendererFitsFiguresAndCutsTextsAtWords) {
    const QByteArray json = R"({
      "name": "Fit",
      "query": {"select": "SELECT X"},
      "detail": {"height": 10, "elements": [
        {"type": "field", "field": "A", "x": 0, "y": 0, "w": 18, "h": 4.5, "format": "#,##0.00", "align": "right", "font": {"size": 7.5}},
        {"type": "field", "field": "B", "x": 18, "y": 0, "w": 18, "h": 4.5, "format": "#,##0.00", "align": "right", "font": {"size": 7.5}},
        {"type": "field", "field": "C", "x": 40, "y": 0, "w": 30, "h": 5, "font": {"size": 9}},
        {"type": "field", "field": "D", "x": 80, "y": 0, "w": 12, "h": 5, "font": {"size": 9}},
        {"type": "formula", "formula": "Total", "x": 100, "y": 0, "w": 20, "h": 5, "align": "right", "grow": true}
      ]}
    })";
    RenderRequest req;
    req.definition = parseDefinition(json, QString(), QStringLiteral("Fit"));
    req.formulas[QStringLiteral("TOTAL")] = QStringLiteral("123.456.789,12");
    FuenteLarga fuente;
    fuente.valores[QStringLiteral("A")] = QVariant::fromValue(*Currency::parseInvariant(QStringLiteral("123456789.12")));
    fuente.valores[QStringLiteral("B")] = QVariant::fromValue(*Currency::parseInvariant(QStringLiteral("123456789.12")));
    fuente.valores[QStringLiteral("C")] = QStringLiteral("uno dos tres cuatro cinco seis siete ocho nueve diez");
    fuente.valores[QStringLiteral("D")] = QStringLiteral("FCC-000100009876A");
    const RenderedReport rep = renderReport(req, fuente);
    const auto items = rep.drawnItems(0);
    ASSERT_EQ(items.size(), 15u); // three rows of five
    const auto &a = items[0], &b = items[1], &c = items[2], &d = items[3], &t = items[4];
    EXPECT_EQ(a.text, QStringLiteral("123.456.789,12"));
    EXPECT_LT(a.fontSize, 7.5);
    EXPECT_GE(a.ink.left(), a.box.left() + 0.49) << describe(a).toStdString();
    EXPECT_LE(a.ink.right(), a.box.right() + 0.01);
    EXPECT_GE(b.ink.left() - a.ink.right(), 0.99) << "two figures side by side read as one";
    EXPECT_EQ(t.text, QStringLiteral("123.456.789,12")) << "a figure in a growing box stays on one line";
    EXPECT_LE(t.ink.height(), 5.0);
    EXPECT_FALSE(c.text.contains(u'\n')) << "only whole lines inside the box's height";
    EXPECT_TRUE(QStringLiteral("uno dos tres cuatro cinco seis siete ocho nueve diez").startsWith(c.text));
    EXPECT_TRUE(c.text.endsWith(QStringLiteral("cuatro")) || c.text.endsWith(QStringLiteral("cinco")) ||
                c.text.endsWith(QStringLiteral("tres")))
        << c.text.toStdString();
    EXPECT_EQ(d.text, QStringLiteral("FCC-000100009876A"));
    EXPECT_LT(d.fontSize, 9.0);
    EXPECT_LE(d.ink.width(), d.box.width() + 0.01);
}

// Paints nothing: keeps each text drawn with the size of its font, in order.
class MotorQueAnota : public QPaintEngine {
public:
    std::vector<std::pair<QString, double>> textos;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem& ti) override {
        textos.emplace_back(ti.text(), ti.font().pointSizeF());
    }
    Type type() const override { return User; }
};

class HojaQueAnota : public QPaintDevice {
public:
    mutable MotorQueAnota motor;
    QPaintEngine* paintEngine() const override { return &motor; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return 2480;
        case PdmHeight: return 3508;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 300;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }
};

class Filas : public ReportDataSource {
public:
    ReportRows filas;
    ReportRows select(const QString&, const QVariantList&) override { return filas; }
};

// The painting decides whether a text fits without measuring it when it is far inside its box: it
// must draw the very lines and sizes the measure lays out, for texts that fit with room, just fit,
// just miss, hold a word wider than the box, trailing blanks, a tab, accents or letters outside
// Latin, and amounts just inside and just over their box.
TEST(ReportFit, PaintingDrawsTheLinesAndSizesTheMeasureLaysOut) {
    const QByteArray json = R"({
      "name": "Pinta", "page": {"size": "A4", "margins": {"top": 5, "bottom": 5, "left": 5, "right": 5}},
      "query": {"select": "SELECT X"},
      "detail": {"height": 10, "elements": [
        {"type": "field", "field": "T", "x": 0, "y": 0, "w": 24, "h": 10, "font": {"size": 9}},
        {"type": "field", "field": "T", "x": 30, "y": 0, "w": 24, "h": 5, "font": {"size": 9, "bold": true}, "align": "right"},
        {"type": "field", "field": "T", "x": 60, "y": 0, "w": 24, "h": 5, "grow": true},
        {"type": "field", "field": "I", "x": 90, "y": 0, "w": 20, "h": 5, "format": "#,##0.00", "align": "right"},
        {"type": "field", "field": "I", "x": 115, "y": 0, "w": 12, "h": 5, "format": "#,##0.00", "align": "right", "font": {"size": 7.5}}
      ]}
    })";
    RenderRequest req;
    req.definition = parseDefinition(json, QString(), QStringLiteral("Pinta"));
    Filas fuente;
    fuente.filas.columns = {QStringLiteral("T"), QStringLiteral("I")};
    const QStringList fijos{QStringLiteral("  con blancos  "), QStringLiteral("con\ttabulador"),
                            QStringLiteral("Cancelación año"), QStringLiteral("Счёт поставщика"),
                            QStringLiteral("FCC-000100009876A"), QStringLiteral("uno dos tres cuatro cinco")};
    qint64 importe = 1;
    for (int n = 1; n <= 60; ++n) {
        // Lengths that cross each box's edge one letter at a time, words and one long word.
        const QString t = n <= fijos.size() ? fijos[n - 1]
                          : n % 2 ? QString(n / 2, u'M')
                                  : QStringLiteral("ab cd ef gh ij kl mn op qr st uv wx").left(n / 2);
        importe = (importe * 3 + n) % 1000000000000LL;
        fuente.filas.rows.push_back(
            {t, QVariant::fromValue(Currency::fromRaw(importe * 100))});
    }
    const RenderedReport rep = renderReport(req, fuente);
    int comparados = 0;
    for (int p = 0; p < rep.pageCount(); ++p) {
        std::vector<std::pair<QString, double>> medidos;
        for (const auto& d : rep.drawnItems(p))
            if (d.kind == RenderedReport::Drawn::Kind::Text)
                for (const QString& l : d.text.split(u'\n'))
                    if (!l.isEmpty()) medidos.emplace_back(l, d.fontSize);
        HojaQueAnota hoja;
        QPainter painter(&hoja);
        rep.paintPage(painter, p);
        painter.end();
        ASSERT_EQ(hoja.motor.textos.size(), medidos.size()) << "page " << p + 1;
        for (size_t i = 0; i < medidos.size(); ++i) {
            EXPECT_EQ(hoja.motor.textos[i].first, medidos[i].first) << "page " << p + 1 << " text " << i;
            EXPECT_DOUBLE_EQ(hoja.motor.textos[i].second, medidos[i].second)
                << medidos[i].first.toStdString();
            ++comparados;
        }
    }
    EXPECT_GT(comparados, 250);
}

} // namespace
