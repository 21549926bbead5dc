#include "printing/engine/report_renderer.h"

#include "platform/currency.h"
#include "platform/dates.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/safe_files.h"
#include "printing/engine/selection_formula.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace printing::engine {

using platform::Currency;
using Sums = std::map<QString, Currency>; // upper-case column -> total

struct PlacedBand {
    const ReportDefinition* def = nullptr;
    const Band* band = nullptr;
    const ReportRows* rows = nullptr;
    QVariantList row;
    double y = 0; // mm from the page top
    std::shared_ptr<const Sums> sums;
    std::vector<double> shift; // per element: mm it moves down below a growing element above it
};

struct PageLayout {
    std::vector<PlacedBand> items;
    int segment = 0;
    int number = 1;
};

struct RenderedReport::Impl {
    std::shared_ptr<const ReportDefinition> def;
    QString document;
    FormulaValues formulas;
    std::vector<std::unique_ptr<ReportRows>> data; // keeps every result alive for the pages
    std::vector<PageLayout> pages;
    std::vector<int> segmentPages;
    QSizeF pageMm;
    int detailRows = 0;
    mutable std::map<QString, QImage> images;

    QString formulaValue(const ReportDefinition& d, const QString& name) const {
        const QString key = name.trimmed().toUpper();
        if (auto it = formulas.find(key); it != formulas.end()) return it->second;
        if (auto it = d.formulaDefaults.find(key); it != d.formulaDefaults.end()) return it->second;
        if (auto it = def->formulaDefaults.find(key); it != def->formulaDefaults.end()) return it->second;
        return {};
    }

    QString elementText(const PlacedBand& pb, const Element& e, const PageLayout& page) const;
    bool shown(const PlacedBand& pb, const Element& e) const;
    // Every element a page shows, with where it stands once the growing ones moved it: the one walk
    // that painting, the measure and the HTML export share.
    template <typename F> void forEachShown(const PageLayout& page, F&& f) const {
        for (const PlacedBand& pb : page.items) {
            for (size_t i = 0; i < pb.band->elements.size(); ++i) {
                const Element& e = pb.band->elements[i];
                if (!shown(pb, e)) continue;
                const double top = pb.y + e.y + (i < pb.shift.size() ? pb.shift[i] : 0.0);
                const double h = e.h > 0 ? e.h : std::max(0.0, pb.band->height - e.y);
                f(pb, e, top, h);
            }
        }
    }
    QImage elementImage(const PlacedBand& pb, const Element& e) const;

    struct BandLayout {
        double height = 0;
        std::vector<double> shift;
    };
    // The band's height for its row and how far each element moves down: a growing element as
    // tall as its wrapped text pushes down whatever starts below it, so nothing prints over it.
    BandLayout bandLayout(const PlacedBand& pb) const;
};

int ReportRows::columnIndex(const QString& name) const {
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

namespace {

constexpr long kErrOutput = 20530;

QString columnOf(const QString& field) {
    // "{T.F}" and "T.F" name the column F of the result.
    QString f = field.trimmed();
    if (f.startsWith(u'{') && f.endsWith(u'}')) f = f.mid(1, f.size() - 2);
    if (const qsizetype dot = f.lastIndexOf(u'.'); dot >= 0) f = f.mid(dot + 1);
    return f.trimmed();
}

QVariant valueOf(const ReportRows* rows, const QVariantList& row, const QString& field) {
    if (!rows) return {};
    const int i = rows->columnIndex(columnOf(field));
    return i >= 0 && i < row.size() ? row[i] : QVariant();
}

std::optional<Currency> toCurrency(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    // Money and decimal columns of the program's connection come as Currency.
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Currency::fromInt(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // a REAL of the print tables: the decimal it was stored from
        if (!(std::fabs(v.toDouble()) < 922337203685477.0)) return std::nullopt;
        return Currency::fromStoredReal(v.toDouble());
    default: {
        // Text columns of the print work table hold amounts in the regional form ("242000,00").
        const QString t = v.toString().trimmed();
        if (auto c = Currency::parseInvariant(t)) return c;
        return Currency::parse(t);
    }
    }
}

AmountDecimals& amountDecimals() {
    static AmountDecimals provider;
    return provider;
}

bool isAmountFormat(const QString& f) {
    return f.compare(u"amount", Qt::CaseInsensitive) == 0;
}

bool isNumberPattern(const QString& f) {
    if (isAmountFormat(f)) return true;
    if (!(f.contains(u'0') || f.contains(u'#'))) return false;
    for (QChar c : f)
        if (QStringLiteral("dMyHhmsz").contains(c)) return false;
    return true;
}

// A date or moment by the stored-date rule; none for anything else.
QDateTime toDateTime(const QVariant& v) {
    return platform::MomentoGuardado(v).value_or(QDateTime());
}

int decimalsOfAmounts() {
    const AmountDecimals& provider = amountDecimals();
    return provider ? std::clamp(provider(), 0, 4) : 2;
}

QString formatNumber(Currency c, const QString& format) {
    if (isAmountFormat(format)) return c.toString(decimalsOfAmounts(), true);
    // Runs for every amount printed: a plain scan, no pattern compiled per call.
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < format.size(); ++i)
        if (format[i] == u'#' || format[i] == u'0') {
            if (first < 0) first = i;
            last = i;
        }
    const QString core = format.mid(first, last - first + 1);
    const qsizetype dot = core.indexOf(u'.');
    const int decimals = dot < 0 ? 0 : static_cast<int>(core.size() - dot - 1);
    // "0.00##": two decimals always, the next two when they are not trailing zeros (a rate of
    // 1,7525 % prints whole, one of 2 % as 2,00 %).
    const int required = dot < 0 ? 0 : static_cast<int>(core.mid(dot + 1).count(u'0'));
    QString text = c.toString(decimals, core.contains(u','));
    for (int shown = std::min(decimals, 4); shown > required && text.endsWith(u'0'); --shown)
        text.chop(1);
    if (required == 0 && decimals > 0 && !text.isEmpty() && !text.back().isDigit()) text.chop(1);
    return format.left(first) + text + format.mid(last + 1);
}

// The value rounded as a number format prints it.
Currency roundedAs(Currency c, const QString& format) {
    if (isAmountFormat(format)) return c.rounded(decimalsOfAmounts());
    const qsizetype dot = format.indexOf(u'.');
    int decimals = 0;
    for (qsizetype i = dot + 1; dot >= 0 && i < format.size() && (format[i] == u'0' || format[i] == u'#'); ++i)
        ++decimals;
    return c.rounded(decimals);
}

} // namespace

AmountDecimals setAmountDecimals(AmountDecimals provider) {
    return std::exchange(amountDecimals(), std::move(provider));
}

// Plain text of an RTF text: control words and destination groups dropped, \'hh as Windows-1252,
// \par and \line as line breaks; a missing closing brace is tolerated. Other text is unchanged.
QString rtfPlainText(const QString& rtf) {
    if (!rtf.trimmed().startsWith(QStringLiteral("{\\rtf"), Qt::CaseInsensitive)) return rtf;
    QString out;
    int depth = 0, skipFrom = -1; // skipFrom: depth of a group being skipped
    const int n = int(rtf.size());
    auto skipping = [&] { return skipFrom >= 0 && depth >= skipFrom; };
    for (int i = 0; i < n; ++i) {
        const QChar c = rtf[i];
        if (c == u'{') {
            ++depth;
            continue;
        }
        if (c == u'}') {
            if (skipFrom >= 0 && depth <= skipFrom) skipFrom = -1;
            --depth;
            continue;
        }
        if (c == u'\r' || c == u'\n') continue;
        if (c != u'\\') {
            if (!skipping()) out += c;
            continue;
        }
        if (i + 1 >= n) break;
        const QChar d = rtf[i + 1];
        if (d == u'\\' || d == u'{' || d == u'}') {
            if (!skipping()) out += d;
            ++i;
            continue;
        }
        if (d == u'\'') {
            bool ok = false;
            const int code = rtf.mid(i + 2, 2).toInt(&ok, 16);
            if (ok && !skipping()) out += platform::fromCp1252(QByteArray(1, char(code)));
            i += 3;
            continue;
        }
        if (d == u'*') {
            if (skipFrom < 0) skipFrom = depth;
            ++i;
            continue;
        }
        if (!d.isLetter()) {
            if (d == u'~' && !skipping()) out += u' ';
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n && rtf[j].isLetter())
            ++j;
        const QString word = rtf.mid(i + 1, j - i - 1).toLower();
        if (j < n && (rtf[j] == u'-' || rtf[j].isDigit())) {
            ++j;
            while (j < n && rtf[j].isDigit())
                ++j;
        }
        if (j < n && rtf[j] == u' ') ++j;
        i = j - 1;
        static const QStringList destinos{QStringLiteral("fonttbl"),    QStringLiteral("colortbl"),
                                          QStringLiteral("stylesheet"), QStringLiteral("info"),
                                          QStringLiteral("pict"),       QStringLiteral("header"),
                                          QStringLiteral("footer")};
        if (destinos.contains(word)) {
            if (skipFrom < 0) skipFrom = depth;
        } else if (!skipping()) {
            if (word == u"par" || word == u"line")
                out += u'\n';
            else if (word == u"tab")
                out += u'\t';
        }
    }
    return out.trimmed();
}

QString formatReportValue(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull()) return {};
    if (format.compare(u"rtf", Qt::CaseInsensitive) == 0) return rtfPlainText(value.toString());
    if (!format.isEmpty() && isNumberPattern(format)) {
        const auto c = toCurrency(value);
        return c ? formatNumber(*c, format) : value.toString();
    }
    if (!format.isEmpty()) {
        const QDateTime dt = toDateTime(value);
        return dt.isValid() ? dt.toString(format) : value.toString();
    }
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        QString s = value.value<Currency>().toString(4, false);
        while (s.endsWith(u'0'))
            s.chop(1);
        if (!s.isEmpty() && !s.back().isDigit()) s.chop(1);
        return s;
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        if (!(std::fabs(value.toDouble()) < 922337203685477.0))
            return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        const auto c = Currency::fromStoredReal(value.toDouble());
        QString s = c.toString(4, false);
        while (s.endsWith(u'0'))
            s.chop(1);
        if (!s.isEmpty() && !s.back().isDigit()) s.chop(1);
        return s;
    }
    default:
        return value.toString();
    }
}

QString RenderedReport::Impl::elementText(const PlacedBand& pb, const Element& e,
                                          const PageLayout& page) const {
    switch (e.kind) {
    case ElementKind::Text:
        return e.text;
    case ElementKind::Field:
        if (!e.less.isEmpty() && isNumberPattern(e.format)) {
            // A part printed as the printed whole less the printed other part: the paper adds up
            // although each figure was rounded on its own.
            const auto whole = toCurrency(valueOf(pb.rows, pb.row, e.field));
            if (!whole) return {};
            const auto other = toCurrency(valueOf(pb.rows, pb.row, e.less));
            return formatNumber(roundedAs(*whole, e.format) - (other ? roundedAs(*other, e.format) : Currency()),
                                e.format);
        }
        return formatReportValue(valueOf(pb.rows, pb.row, e.field), e.format);
    case ElementKind::Formula:
        return formulaValue(*pb.def, e.formula);
    case ElementKind::Sum: {
        Currency total;
        if (pb.sums)
            if (auto it = pb.sums->find(columnOf(e.field).toUpper()); it != pb.sums->end())
                total = it->second;
        return formatNumber(total, e.format.isEmpty() ? QStringLiteral("#,##0.00") : e.format);
    }
    case ElementKind::PageNumber: {
        QString t = e.text;
        t.replace(QStringLiteral("{page}"), QString::number(page.number));
        t.replace(QStringLiteral("{pages}"), QString::number(segmentPages[page.segment]));
        return t;
    }
    default:
        return {};
    }
}

// "when": a formula the report declares or was given, else a field of the row; empty, "0" or a
// zero amount hides the element. "unless": the same name holding anything else hides it.
bool RenderedReport::Impl::shown(const PlacedBand& pb, const Element& e) const {
    auto tiene = [&](const QString& nombre) {
        const QString key = nombre.toUpper();
        QString value;
        if (formulas.count(key) || pb.def->formulaDefaults.count(key) || def->formulaDefaults.count(key))
            value = formulaValue(*pb.def, nombre);
        else
            value = formatReportValue(valueOf(pb.rows, pb.row, nombre), QString());
        value = value.trimmed();
        if (value.isEmpty()) return false;
        const auto amount = Currency::parse(value);
        return !amount || !amount->isZero();
    };
    if (!e.unless.isEmpty() && tiene(e.unless)) return false;
    return e.when.isEmpty() || tiene(e.when);
}

QImage RenderedReport::Impl::elementImage(const PlacedBand& pb, const Element& e) const {
    if (!e.file.isEmpty()) {
        const QString path = QFileInfo(e.file).isAbsolute() ? e.file : pb.def->folder + u'/' + e.file;
        auto it = images.find(path);
        if (it == images.end()) it = images.emplace(path, QImage(path)).first;
        return it->second;
    }
    const QVariant v = valueOf(pb.rows, pb.row, e.field);
    if (v.typeId() == QMetaType::QByteArray) return QImage::fromData(v.toByteArray());
    const QString path = v.toString().trimmed();
    if (path.isEmpty()) return {};
    auto it = images.find(path);
    if (it == images.end()) it = images.emplace(path, QImage(path)).first;
    return it->second;
}

namespace {

QFont fontOf(const Element& e);
Qt::Alignment alignOf(const Element& e);

bool grows(const Element& e) {
    return e.grow && e.w > 0 &&
           (e.kind == ElementKind::Field || e.kind == ElementKind::Formula || e.kind == ElementKind::Text);
}

// An amount, a percentage or a code of digits: it reads whole on one line or not at all.
bool esCifra(const Element& e, const QString& text) {
    if (e.kind == ElementKind::Sum || (e.kind == ElementKind::Field && isNumberPattern(e.format))) return true;
    static const QRegularExpression cifra(QStringLiteral("^[-+(]?\\s*\\$?\\s*-?\\d[\\d.,]*\\s*%?\\)?$"));
    return cifra.match(text.trimmed()).hasMatch();
}

// A text as it is drawn in its box: the font (smaller than the element's only when the text would
// not fit otherwise), its lines and the extent they take, in mm from the box's top-left corner.
struct TextoColocado {
    QFont font;
    QStringList lines;
    QSizeF ink; // mm
    double lineHeight = 0; // mm
    double x0 = 0;         // mm from the box's left edge to the widest line's start
};

// Amounts keep this much room at each side of their box when they must shrink, so two columns
// side by side never read as one figure.
constexpr double kMargenCifra = 0.5; // mm
// Measured on a fine surface so the hinting of small sizes does not bend the figures.
constexpr double kPxPorMm = 720.0 / 25.4;
// A text narrower than its box by this much is one line without laying it out.
constexpr double kHolgura = 0.05; // mm

const QImage& superficieMedida() {
    static const QImage s = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(kPxPorMm * 1000));
        i.setDotsPerMeterY(qRound(kPxPorMm * 1000));
        return i;
    }();
    return s;
}

// A font and its metrics on the measuring surface, kept by what the element asks for: looking the
// font up again for every text printed cost more than measuring it.
struct FuenteMedida {
    QFont font;
    QFontMetricsF metrics;
    std::vector<double> avances = std::vector<double>(0x250, -1.0); // px per Latin letter, learnt
};

FuenteMedida& fuenteMedida(const QString& family, double size, bool bold, bool italic) {
    using Clave = std::tuple<QString, double, bool, bool>;
    thread_local std::map<Clave, FuenteMedida> fuentes;
    Clave clave{family, size, bold, italic};
    if (auto it = fuentes.find(clave); it != fuentes.end()) return it->second;
    // Shrunk figures try many sizes: the cache stays small.
    if (fuentes.size() > 256) fuentes.clear();
    QFont f(family);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    QFontMetricsF m(f, &superficieMedida());
    return fuentes.emplace(std::move(clave), FuenteMedida{f, m}).first->second;
}

// The width of a Latin text as the sum of its letters' own advances, in mm, or -1 for other
// letters. Shaping only brings kerning, a few hundredths of a letter: a text well inside its box by
// this measure fits without shaping it.
double anchoPorLetras(const Element& e, const QString& t) {
    FuenteMedida& f = fuenteMedida(e.fontFamily, e.fontSize, e.bold, e.italic);
    double px = 0;
    for (QChar ch : t) {
        if (ch.unicode() >= f.avances.size()) return -1;
        double& a = f.avances[ch.unicode()];
        if (a < 0) a = f.metrics.horizontalAdvance(ch);
        px += a;
    }
    return px / kPxPorMm;
}
// What the sum of letters may miss of the shaped width, with room to spare.
constexpr double kCotaLetras = 1.15;

const QFontMetricsF& medidas(const QFont& f) {
    return fuenteMedida(f.family(), f.pointSizeF(), f.bold(), f.italic()).metrics;
}

double anchoMm(const QFont& f, const QString& t) {
    return medidas(f).horizontalAdvance(t) / kPxPorMm;
}

// A text that no wrapping can touch: no forced breaks nor tabs.
bool unaSolaLinea(const QString& t) {
    for (QChar ch : t)
        if (ch.unicode() < 0x20 || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator) return false;
    return true;
}

// Lines of a paragraph list wrapped to a width (mm); words wider than the width wrap inside.
QStringList partirLineas(const QString& text, const QFont& f, double w, const Element& e, double& ancho) {
    QStringList out;
    ancho = 0;
    for (const QString& parrafo : text.split(u'\n')) {
        QTextLayout l(parrafo, f, &superficieMedida());
        QTextOption o(alignOf(e) | Qt::AlignTop);
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        l.setTextOption(o);
        l.beginLayout();
        bool alguna = false;
        for (QTextLine linea = l.createLine(); linea.isValid(); linea = l.createLine()) {
            linea.setLineWidth(w * kPxPorMm);
            const QString t = parrafo.mid(linea.textStart(), linea.textLength());
            out << t.trimmed();
            ancho = std::max(ancho, anchoMm(f, t.trimmed()));
            alguna = true;
        }
        l.endLayout();
        if (!alguna) out << QString();
    }
    return out;
}

// soloPintar: only the font and the lines are wanted (not the ink's extent), as the painting needs.
TextoColocado colocaTexto(const Element& e, const QString& text, double w, double h, bool soloPintar = false) {
    TextoColocado c;
    c.font = fontOf(e);
    if (soloPintar && w > 0 && unaSolaLinea(text)) {
        // Painting asks only whether the text fits its box: a text far inside it is one line in the
        // element's font, as the measure below would find, without shaping it a second time.
        const QString t = text.trimmed();
        const bool cifra = esCifra(e, text);
        const double cabe = cifra ? std::max(0.5, w - 2 * kMargenCifra) : w;
        const double letras = anchoPorLetras(e, cifra ? t : text);
        if (letras >= 0 && letras * kCotaLetras + kHolgura < cabe) {
            c.lines = {t};
            c.lineHeight = medidas(c.font).height() / kPxPorMm;
            c.ink.setHeight(c.lineHeight);
            return c;
        }
    }
    if (w <= 0) { // no width given: one line per paragraph as long as it takes
        c.lines = text.split(u'\n');
        for (const QString& l : c.lines)
            c.ink.setWidth(std::max(c.ink.width(), anchoMm(c.font, l)));
    } else if (esCifra(e, text)) {
        const QString t = text.trimmed();
        const double natural = anchoMm(c.font, t);
        const double cabe = std::max(0.5, w - 2 * kMargenCifra);
        c.ink.setWidth(natural);
        if (natural > cabe) {
            // The whole figure in a smaller size: never a digit lost or carried to a second line.
            double size = e.fontSize * cabe / natural;
            c.font.setPointSizeF(size);
            while (anchoMm(c.font, t) > cabe && size > 1) {
                size *= 0.98;
                c.font.setPointSizeF(size);
            }
            c.ink.setWidth(anchoMm(c.font, t));
        }
        c.lines = {t};
    } else if (const double natural = unaSolaLinea(text) ? anchoMm(c.font, text) : -1;
               natural >= 0 && natural + kHolgura < w) {
        // It fits whole with room to spare: the one line the wrapping below would give, without
        // laying the text out again.
        const QString t = text.trimmed();
        c.lines = {t};
        c.ink.setWidth(t.size() == text.size() ? natural : anchoMm(c.font, t));
    } else {
        if (!grows(e)) {
            // A word wider than the box is drawn smaller rather than cut.
            double widest = 0;
            static const QRegularExpression blancos(QStringLiteral("\\s+"));
            for (const QString& p : text.split(blancos, Qt::SkipEmptyParts))
                widest = std::max(widest, anchoMm(c.font, p));
            if (widest > w) {
                double size = e.fontSize * w / widest;
                c.font.setPointSizeF(size);
                while (size > 1 && [&] {
                    for (const QString& p : text.split(blancos, Qt::SkipEmptyParts))
                        if (anchoMm(c.font, p) > w) return true;
                    return false;
                }()) {
                    size *= 0.98;
                    c.font.setPointSizeF(size);
                }
            }
        }
        double ancho = 0;
        c.lines = partirLineas(text, c.font, w, e, ancho);
        c.ink.setWidth(ancho);
    }
    c.lineHeight = medidas(c.font).height() / kPxPorMm;
    if (w > 0 && !grows(e) && h > 0) {
        // A box that does not grow shows the lines that fit whole, the first one always.
        const qsizetype caben = std::max<qsizetype>(1, qsizetype((h + 0.01) / c.lineHeight));
        // Only lines dropped change the width measured above.
        if (c.lines.size() > caben) {
            c.lines = c.lines.mid(0, caben);
            double ancho = 0;
            for (const QString& l : c.lines)
                ancho = std::max(ancho, anchoMm(c.font, l));
            c.ink.setWidth(ancho);
        }
    }
    c.ink.setHeight(c.lineHeight * c.lines.size());
    if (w > 0) {
        if (e.align == HAlign::Right)
            c.x0 = w - c.ink.width();
        else if (e.align == HAlign::Center)
            c.x0 = (w - c.ink.width()) / 2;
    }
    return c;
}

} // namespace

RenderedReport::Impl::BandLayout RenderedReport::Impl::bandLayout(const PlacedBand& pb) const {
    const Band& band = *pb.band;
    const auto& els = band.elements;
    BandLayout out{band.height, std::vector<double>(els.size(), 0.0)};
    // A line is as tall as it is drawn; other elements without a height reach the band's bottom.
    const auto alto0 = [&](const Element& e) {
        if (e.kind == ElementKind::Line) return std::max(0.0, e.h);
        return e.h > 0 ? e.h : std::max(0.0, band.height - e.y);
    };
    std::vector<size_t> orden(els.size());
    for (size_t i = 0; i < orden.size(); ++i)
        orden[i] = i;
    std::stable_sort(orden.begin(), orden.end(), [&](size_t a, size_t b) { return els[a].y < els[b].y; });
    std::vector<double> extra(els.size(), 0.0);
    const PageLayout sinPagina;
    // Across the page: an element without a width reaches the right edge.
    const auto cruzan = [](const Element& a, const Element& b) {
        const double aw = a.w > 0 ? a.w : (a.kind == ElementKind::Line ? 0.01 : 1e6);
        const double bw = b.w > 0 ? b.w : (b.kind == ElementKind::Line ? 0.01 : 1e6);
        return a.x < b.x + bw - 0.01 && b.x < a.x + aw - 0.01;
    };
    std::vector<size_t> hechos;
    for (size_t n = 0; n < orden.size(); ++n) {
        const size_t i = orden[n];
        const Element& e = els[i];
        // Pushed down by what grew above it in its own columns, and by whatever that pushed; what
        // stands beside a grown text (a box and its contents) stays in place. Elements on one row
        // (a caption and its value) move together.
        if (hechos.empty() || els[hechos.back()].y < e.y - 0.01) {
            double fila = 0;
            for (size_t m = n; m < orden.size() && els[orden[m]].y < e.y + 0.01; ++m)
                for (const size_t j : hechos)
                    if (els[j].y + alto0(els[j]) <= els[orden[m]].y + 0.01 && cruzan(els[j], els[orden[m]]))
                        fila = std::max(fila, out.shift[j] + extra[j]);
            for (size_t m = n; m < orden.size() && els[orden[m]].y < e.y + 0.01; ++m)
                out.shift[orden[m]] = fila;
        }
        const double s = out.shift[i];
        hechos.push_back(i);
        if (s > 0) out.height = std::max(out.height, band.height + s);
        if (!grows(e) || !shown(pb, e)) continue;
        const QString text = e.kind == ElementKind::Text ? e.text : elementText(pb, e, sinPagina);
        if (text.isEmpty()) continue;
        // Measured as it is painted, so the band holds exactly the lines drawn.
        const double necesita = colocaTexto(e, text, e.w, alto0(e)).ink.height();
        extra[i] = std::max(0.0, necesita - alto0(e));
        out.height = std::max(out.height, e.y + s + std::max(necesita, alto0(e)));
    }
    return out;
}

namespace {

class Layouter {
public:
    Layouter(RenderedReport::Impl& out, const RenderRequest& request, ReportDataSource& source)
        : m_out(out), m_req(request), m_src(source), m_main(*request.definition) {
        const PageSetup& ps = m_main.page;
        m_out.pageMm = ps.sizeMm;
        m_bodyBottom = ps.roll ? std::numeric_limits<double>::max()
                               : ps.sizeMm.height() - ps.bottom - m_main.pageFooter.height;
    }

    void run() {
        const ReportRows* rows = query(m_main, m_req.selection, m_req.sortFields, nullptr, {});
        m_lastRows = rows;
        newPage(false);
        body(m_main, rows, true);
        finishPage();
        if (m_main.page.roll) {
            double pie = m_main.pageFooter.height;
            if (!m_out.pages.empty())
                for (PlacedBand& pb : m_out.pages.back().items)
                    if (pb.band == &m_main.pageFooter) {
                        pie = m_out.bandLayout(pb).height;
                        pb.y = m_y;
                    }
            m_out.pageMm.setHeight(m_y + pie + m_main.page.bottom);
        }
        m_out.segmentPages.assign(static_cast<size_t>(m_segment + 1), 0);
        for (const PageLayout& p : m_out.pages)
            m_out.segmentPages[p.segment] = std::max(m_out.segmentPages[p.segment], p.number);
    }

private:
    RenderedReport::Impl& m_out;
    const RenderRequest& m_req;
    ReportDataSource& m_src;
    const ReportDefinition& m_main;
    double m_bodyBottom = 0;
    double m_y = 0;
    int m_segment = 0;
    int m_number = 0;
    bool m_bodyOnPage = false;
    const ReportRows* m_lastRows = nullptr;
    QVariantList m_lastRow;

    const ReportRows* query(const ReportDefinition& def, const QString& selection, const QStringList& sort,
                            const ReportRows* parentRows, const QVariantList& parentRow) {
        const SqlCondition cond = translateSelection(selection, def.tables);
        QStringList where;
        QVariantList params;
        if (!def.where.isEmpty()) where << u'(' + def.where + u')';
        if (!cond.sql.isEmpty()) {
            where << u'(' + cond.sql + u')';
            params << cond.params;
        }
        for (const auto& [field, parent] : def.links) {
            where << fieldToSql(field, def.tables) + QStringLiteral(" = ?");
            params << valueOf(parentRows, parentRow, parent);
        }
        QStringList order;
        for (const Group& g : def.groups)
            if (!g.field.isEmpty()) order << fieldToSql(g.field, def.tables);
        order << sortFieldsToSql(sort, def.tables);
        if (!def.orderBy.isEmpty()) order << def.orderBy;
        QString sql = def.select;
        for (const QString& r : def.required) {
            const qsizetype punto = r.indexOf(u'.');
            if (!m_src.has(punto < 0 ? r : r.left(punto), punto < 0 ? QString() : r.mid(punto + 1))) {
                sql = def.otherwise;
                break;
            }
        }
        if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
        m_out.data.push_back(std::make_unique<ReportRows>(m_src.select(sql, params)));
        return m_out.data.back().get();
    }

    void newPage(bool resetNumber) {
        if (resetNumber) {
            ++m_segment;
            m_number = 0;
        }
        m_out.pages.push_back({});
        m_out.pages.back().segment = m_segment;
        m_out.pages.back().number = ++m_number;
        m_y = m_main.page.top;
        m_bodyOnPage = false;
        if (m_main.pageHeader.present()) put(m_main, m_main.pageHeader, m_lastRows, m_lastRow, nullptr);
    }

    void finishPage() {
        if (m_main.pageFooter.present()) {
            PlacedBand pb{&m_main, &m_main.pageFooter, m_lastRows, m_lastRow, 0, nullptr, {}};
            auto layout = m_out.bandLayout(pb);
            // A grown footer still ends at the bottom margin: it takes room from the body above.
            pb.y = m_main.page.sizeMm.height() - m_main.page.bottom - layout.height;
            pb.shift = std::move(layout.shift);
            m_out.pages.back().items.push_back(std::move(pb));
        }
    }

    // Where the body must end for a row: above the page footer as that row would grow it.
    double bodyBottom(const ReportRows* rows, const QVariantList& row) const {
        if (m_main.page.roll || !m_main.pageFooter.present()) return m_bodyBottom;
        bool crece = false;
        for (const Element& e : m_main.pageFooter.elements)
            crece = crece || grows(e);
        if (!crece) return m_bodyBottom;
        const double alto = m_out.bandLayout({&m_main, &m_main.pageFooter, rows, row, 0, nullptr, {}}).height;
        return std::min(m_bodyBottom, m_main.page.sizeMm.height() - m_main.page.bottom - alto);
    }

    void breakPage(bool resetNumber) {
        finishPage();
        newPage(resetNumber);
    }

    void put(const ReportDefinition& def, const Band& band, const ReportRows* rows, const QVariantList& row,
             std::shared_ptr<const Sums> sums) {
        PlacedBand pb{&def, &band, rows, row, m_y, std::move(sums), {}};
        auto layout = m_out.bandLayout(pb);
        pb.shift = std::move(layout.shift);
        m_out.pages.back().items.push_back(std::move(pb));
        m_y += layout.height;
    }

    // A body band: a new page first when it does not fit (and the page already has body bands).
    void place(const ReportDefinition& def, const Band& band, const ReportRows* rows, const QVariantList& row,
               std::shared_ptr<const Sums> sums = nullptr) {
        if (!band.present()) return;
        if (m_bodyOnPage && m_y + m_out.bandLayout({&def, &band, rows, row, m_y, sums, {}}).height >
                                bodyBottom(rows, row) + 1e-6)
            breakPage(false);
        m_lastRows = rows;
        m_lastRow = row;
        put(def, band, rows, row, std::move(sums));
        m_bodyOnPage = true;
        for (const Element& e : band.elements)
            if (e.kind == ElementKind::Subreport) subreport(def, e.subreport, rows, row);
    }

    void subreport(const ReportDefinition& def, const QString& name, const ReportRows* rows,
                   const QVariantList& row) {
        const auto it = def.subreports.find(name.trimmed().toUpper());
        if (it == def.subreports.end())
            throw platform::VbError(
                20521, QStringLiteral("El sub-reporte %1 no está definido en %2").arg(name, def.name),
                QStringLiteral("ExtReportes"));
        const ReportDefinition& sub = *it->second;
        if (!sub.alwaysShown && !m_req.subreports.count(name.trimmed().toUpper())) return;
        body(sub, query(sub, {}, {}, rows, row), false);
    }

    static void accumulate(Sums& sums, const std::vector<QString>& fields, const ReportRows* rows,
                           const QVariantList& row) {
        for (const QString& f : fields)
            if (const auto c = toCurrency(valueOf(rows, row, f))) sums[f] += *c;
    }

    static void sumFields(const Band& b, std::vector<QString>& out) {
        for (const Element& e : b.elements)
            if (e.kind == ElementKind::Sum) out.push_back(columnOf(e.field).toUpper());
    }

    void body(const ReportDefinition& def, const ReportRows* rows, bool main) {
        std::vector<QString> sumCols;
        for (const Band* b : {&def.reportFooter, &def.pageFooter, &def.detail})
            sumFields(*b, sumCols);
        for (const Group& g : def.groups) {
            sumFields(g.footer, sumCols);
            sumFields(g.header, sumCols);
        }
        const size_t levels = def.groups.size();
        std::vector<Sums> groupSums(levels);
        Sums grand;
        std::vector<int> groupCols;
        for (const Group& g : def.groups)
            groupCols.push_back(rows->columnIndex(g.column));

        const QVariantList empty;
        place(def, def.reportHeader, rows, rows->rows.empty() ? empty : rows->rows.front());
        const QVariantList* prev = nullptr;
        for (const QVariantList& row : rows->rows) {
            size_t changed = levels;
            if (!prev) {
                changed = 0;
            } else {
                for (size_t l = 0; l < levels; ++l) {
                    const int c = groupCols[l];
                    const QVariant a = c >= 0 ? (*prev)[c] : QVariant();
                    const QVariant b = c >= 0 ? row[c] : QVariant();
                    if (a.toString() != b.toString() || a.isNull() != b.isNull()) {
                        changed = l;
                        break;
                    }
                }
            }
            if (prev) {
                for (size_t l = levels; l-- > changed;)
                    place(def, def.groups[l].footer, rows, *prev, std::make_shared<const Sums>(groupSums[l]));
                for (size_t l = changed; l < levels; ++l) {
                    if (main && def.groups[l].newPage && !m_main.page.roll) {
                        m_lastRow = row;
                        breakPage(def.groups[l].resetPageNumber);
                        break;
                    }
                }
            }
            for (size_t l = changed; l < levels; ++l) {
                groupSums[l].clear();
                place(def, def.groups[l].header, rows, row);
            }
            for (Sums& s : groupSums)
                accumulate(s, sumCols, rows, row);
            accumulate(grand, sumCols, rows, row);
            place(def, def.detail, rows, row);
            if (main) ++m_out.detailRows;
            prev = &row;
        }
        if (prev)
            for (size_t l = levels; l-- > 0;)
                place(def, def.groups[l].footer, rows, *prev, std::make_shared<const Sums>(groupSums[l]));
        place(def, def.reportFooter, rows, prev ? *prev : empty, std::make_shared<const Sums>(grand));
    }
};

QFont fontOf(const Element& e) {
    return fuenteMedida(e.fontFamily, e.fontSize, e.bold, e.italic).font;
}

Qt::Alignment alignOf(const Element& e) {
    switch (e.align) {
    case HAlign::Center:
        return Qt::AlignHCenter;
    case HAlign::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

QString htmlEscape(const QString& s) {
    return s.toHtmlEscaped();
}

} // namespace

RenderedReport::RenderedReport() : d(std::make_unique<Impl>()) {}
RenderedReport::~RenderedReport() = default;
RenderedReport::RenderedReport(RenderedReport&&) noexcept = default;
RenderedReport& RenderedReport::operator=(RenderedReport&&) noexcept = default;

QString RenderedReport::title() const {
    return d->def ? d->def->name : QString();
}
QString RenderedReport::documentName() const {
    return d->document.trimmed().isEmpty() ? title() : d->document.trimmed();
}
int RenderedReport::pageCount() const {
    return static_cast<int>(d->pages.size());
}
QSizeF RenderedReport::pageSizeMm() const {
    return d->pageMm;
}
int RenderedReport::detailRowCount() const {
    return d->detailRows;
}

void RenderedReport::paintPage(QPainter& p, int index) const {
    const PageLayout& page = d->pages.at(static_cast<size_t>(index));
    const double k = p.device()->logicalDpiX() / 25.4;
    const double left = d->def->page.left;
    p.save();
    d->forEachShown(
        page, [&](const PlacedBand& pb, const Element& e, double top, double h) {
            const QRectF r((left + e.x) * k, top * k, e.w * k, h * k);
            switch (e.kind) {
            case ElementKind::Line:
                p.setPen(QPen(e.color, e.lineWidth * k));
                p.drawLine(QPointF((left + e.x) * k, top * k),
                           QPointF((left + e.x + e.w) * k, (top + e.h) * k));
                break;
            case ElementKind::Box:
                p.setPen(QPen(e.color, e.lineWidth * k));
                p.setBrush(e.fill.isValid() ? QBrush(e.fill) : QBrush(Qt::NoBrush));
                p.drawRect(r);
                break;
            case ElementKind::Image: {
                const QImage img = d->elementImage(pb, e);
                if (!img.isNull()) p.drawImage(r, img);
                break;
            }
            case ElementKind::Subreport:
                break;
            default: {
                const QString text = d->elementText(pb, e, page);
                if (text.isEmpty()) break;
                const TextoColocado c = colocaTexto(e, text, e.w, h, true);
                // Set only when it changes: each setting looks the font up again for the device.
                if (p.font() != c.font) p.setFont(c.font);
                if (p.pen() != QPen(e.color)) p.setPen(e.color);
                // Lines laid out once, in mm; each drawn where the measure put it, never clipped.
                for (qsizetype l = 0; l < c.lines.size(); ++l) {
                    const QRectF lr((left + e.x) * k, (top + l * c.lineHeight) * k,
                                    (e.w > 0 ? e.w : c.ink.width()) * k, c.lineHeight * k);
                    p.drawText(lr, static_cast<int>(alignOf(e) | Qt::AlignTop | Qt::TextDontClip |
                                                    Qt::TextSingleLine),
                               c.lines[l]);
                }
            }
            }
        });
    p.restore();
}

std::vector<RenderedReport::Drawn> RenderedReport::drawnItems(int index) const {
    std::vector<Drawn> out;
    const PageLayout& page = d->pages.at(static_cast<size_t>(index));
    const double left = d->def->page.left;
    d->forEachShown(
        page, [&](const PlacedBand& pb, const Element& e, double top, double h) {
            const QRectF r(left + e.x, top, e.w, h);
            Drawn dr;
            switch (e.kind) {
            case ElementKind::Line: {
                dr.kind = Drawn::Kind::Line;
                const double m = e.lineWidth / 2;
                dr.box = QRectF(QPointF(left + e.x, top), QPointF(left + e.x + e.w, top + e.h))
                             .normalized()
                             .adjusted(-m, -m, m, m);
                dr.stroke = e.lineWidth;
                out.push_back(dr);
                break;
            }
            case ElementKind::Box:
                dr.kind = Drawn::Kind::Box;
                dr.box = r;
                dr.stroke = e.lineWidth;
                out.push_back(dr);
                break;
            case ElementKind::Image:
            case ElementKind::Subreport:
                break;
            default: {
                const QString text = d->elementText(pb, e, page);
                if (text.isEmpty()) break;
                const TextoColocado c = colocaTexto(e, text, e.w, h);
                dr.box = r;
                dr.ink = QRectF(QPointF(r.left() + c.x0, top), c.ink);
                dr.text = c.lines.join(u'\n');
                dr.fontSize = c.font.pointSizeF();
                out.push_back(dr);
            }
            }
        });
    return out;
}

QImage RenderedReport::pageImage(int index, double pixelsPerMm) const {
    const QSize size(qRound(d->pageMm.width() * pixelsPerMm), qRound(d->pageMm.height() * pixelsPerMm));
    QImage img(size, QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(pixelsPerMm * 1000));
    img.setDotsPerMeterY(qRound(pixelsPerMm * 1000));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintPage(p, index);
    return img;
}

void RenderedReport::writePdf(const QString& path) const {
    // Drawn in memory and renamed into place whole: a failure never leaves half a file.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(documentName());
    writer.setCreator(QStringLiteral("pagos"));
    writer.setResolution(300);
    writer.setPageSize(QPageSize(d->pageMm, QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    if (!p.begin(&writer))
        throw platform::VbError(kErrOutput, QStringLiteral("No se puede escribir el archivo %1").arg(path),
                                QStringLiteral("ExtReportes"));
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0) writer.newPage();
        paintPage(p, i);
    }
    p.end();
    buffer.close();
    if (pdf.isEmpty() || !platform::files::writeAtomic(path, pdf))
        throw platform::VbError(kErrOutput, QStringLiteral("No se puede escribir el archivo %1").arg(path),
                                QStringLiteral("ExtReportes"));
}

void RenderedReport::print(QPrinter& printer) const {
    printer.setPageSize(QPageSize(d->pageMm, QPageSize::Millimeter));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setFullPage(true);
    printer.setDocName(documentName());
    QPainter p;
    if (!p.begin(&printer))
        throw platform::VbError(kErrOutput,
                                QStringLiteral("No se puede imprimir en %1").arg(printer.printerName()),
                                QStringLiteral("ExtReportes"));
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0) printer.newPage();
        paintPage(p, i);
    }
    p.end();
}

void RenderedReport::writeHtml(const QString& path) const {
    QByteArray html;
    QTextStream out(&html, QIODevice::WriteOnly);
    out.setEncoding(QStringConverter::Utf8);
    const auto mm = [](double v) { return QString::number(v, 'f', 2) + QStringLiteral("mm"); };
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << htmlEscape(title())
        << "</title></head>\n<body style=\"margin:0\">\n";
    const double left = d->def->page.left;
    for (const PageLayout& page : d->pages) {
        out << "<div class=\"page\" style=\"position:relative;width:" << mm(d->pageMm.width())
            << ";height:" << mm(d->pageMm.height()) << ";page-break-after:always;font-family:sans-serif\">\n";
        d->forEachShown(
            page, [&](const PlacedBand& pb, const Element& e, double top, double h) {
                const QString box = QStringLiteral("position:absolute;left:%1;top:%2;width:%3;height:%4;")
                                        .arg(mm(left + e.x), mm(top), mm(e.w), mm(h));
                switch (e.kind) {
                case ElementKind::Line:
                    out << "<div style=\"" << box << "border-top:1px solid " << e.color.name()
                        << ";height:0\"></div>\n";
                    break;
                case ElementKind::Box:
                    out << "<div style=\"" << box << "border:1px solid " << e.color.name() << "\"></div>\n";
                    break;
                case ElementKind::Image: {
                    const QImage img = d->elementImage(pb, e);
                    if (img.isNull()) break;
                    QByteArray png;
                    QBuffer buf(&png);
                    buf.open(QIODevice::WriteOnly);
                    img.save(&buf, "PNG");
                    out << "<img style=\"" << box << "\" src=\"data:image/png;base64,"
                        << QString::fromLatin1(png.toBase64()) << "\">\n";
                    break;
                }
                case ElementKind::Subreport:
                    break;
                default: {
                    const QString text = d->elementText(pb, e, page);
                    if (text.isEmpty()) break;
                    const char* align = e.align == HAlign::Right    ? "right"
                                        : e.align == HAlign::Center ? "center"
                                                                    : "left";
                    out << "<div style=\"" << box << "font-size:" << e.fontSize << "pt;text-align:" << align
                        << (e.bold ? ";font-weight:bold" : "") << (e.italic ? ";font-style:italic" : "")
                        << "\">" << htmlEscape(text) << "</div>\n";
                }
                }
            });
        out << "</div>\n";
    }
    out << "</body></html>\n";
    out.flush();
    if (out.status() != QTextStream::Ok || !platform::files::writeAtomic(path, html))
        throw platform::VbError(kErrOutput, QStringLiteral("No se puede escribir el archivo %1").arg(path),
                                QStringLiteral("ExtReportes"));
}

RenderedReport renderReport(const RenderRequest& request, ReportDataSource& source) {
    RenderedReport out;
    out.d->def = request.definition;
    out.d->formulas = request.formulas;
    out.d->document = request.document;
    Layouter(*out.d, request, source).run();
    return out;
}

} // namespace printing::engine
