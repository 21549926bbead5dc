/*
 * Turns the JSON text of a report into a ReportDefinition and keeps parsed ones for reuse. The
 * bytes are read with a size limit, checked for encoding and syntax, and then walked by a Reader
 * that calls itself for nested subreports. Faults are thrown as platform::VbError and name the
 * definition, using the original's path when the file is a registered copy. Two pieces of state
 * are shared between threads, the table of copy origins and the cache, each behind its own mutex.
 */
#include "printing/engine/report_definition.h"
#include "platform/encoding.h"
#include "platform/safe_files.h"

#include "platform/errors.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <map>
#include <optional>

namespace printing::engine {
namespace {

constexpr long kErrDefinition = 20520;

// Declared noreturn because it leaves only by throwing; align and kind rely on that to end without
// a return value after the call.
[[noreturn]] void fail(const QString& report, const QString& what) {
    throw platform::VbError(kErrDefinition,
                            QStringLiteral("Definición de reporte inválida (%1): %2").arg(report, what),
                            QStringLiteral("ExtReportes"));
}

// Carries the names used in messages while the JSON is walked. Each subreport gets a Reader of its
// own with its key appended, so a fault deep inside says which subreport it is in.
struct Reader {
    QString report;
    QString where; // how a fault names the definition: its full path when read from a file

    // A missing alignment arrives as empty text and means left. An unknown word is a fault, not a
    // silent left.
    HAlign align(const QString& text) const {
        const QString t = text.toLower();
        if (t.isEmpty() || t == u"left") return HAlign::Left;
        if (t == u"center") return HAlign::Center;
        if (t == u"right") return HAlign::Right;
        fail(where, QStringLiteral("alineación desconocida \"%1\"").arg(text));
    }

    // There is no default kind: an element without "type" arrives here as empty text, matches
    // nothing and is refused.
    ElementKind kind(const QString& text) const {
        static const std::pair<const char*, ElementKind> kinds[] = {{"text", ElementKind::Text},
                                                                    {"field", ElementKind::Field},
                                                                    {"formula", ElementKind::Formula},
                                                                    {"line", ElementKind::Line},
                                                                    {"box", ElementKind::Box},
                                                                    {"image", ElementKind::Image},
                                                                    {"pagenumber", ElementKind::PageNumber},
                                                                    {"subreport", ElementKind::Subreport},
                                                                    {"sum", ElementKind::Sum}};
        for (const auto& [name, k] : kinds)
            if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return k;
        fail(where, QStringLiteral("tipo de elemento desconocido \"%1\"").arg(text));
    }

    // Only an absent or null value takes the fallback. A number or an empty string becomes an
    // empty colour name, which is invalid and throws.
    QColor color(const QJsonValue& v, QColor fallback) const {
        if (v.isUndefined() || v.isNull()) return fallback;
        QColor c(v.toString());
        if (!c.isValid()) fail(where, QStringLiteral("color inválido \"%1\"").arg(v.toString()));
        return c;
    }

    // Absent values, and values of the wrong JSON type, fall back to empty text, zero, false or
    // the default given here. The checks at the end then refuse an element whose kind cannot work
    // without the missing part.
    Element element(const QJsonObject& o) const {
        Element e;
        e.kind = kind(o.value(u"type").toString());
        e.x = o.value(u"x").toDouble();
        e.y = o.value(u"y").toDouble();
        e.w = o.value(u"w").toDouble();
        e.h = o.value(u"h").toDouble();
        e.text = o.value(u"text").toString();
        e.field = o.value(u"field").toString();
        e.formula = o.value(u"formula").toString();
        e.format = o.value(u"format").toString();
        e.grow = o.value(u"grow").toBool();
        e.when = o.value(u"when").toString().trimmed();
        e.unless = o.value(u"unless").toString().trimmed();
        e.less = o.value(u"less").toString().trimmed();
        e.file = o.value(u"file").toString();
        e.subreport = o.value(u"subreport").toString();
        const QJsonObject font = o.value(u"font").toObject();
        // Set only when present, so that the element's own default family is not overwritten with
        // empty text.
        if (font.contains(u"family")) e.fontFamily = font.value(u"family").toString();
        e.fontSize = font.value(u"size").toDouble(9);
        e.bold = font.value(u"bold").toBool();
        e.italic = font.value(u"italic").toBool();
        e.align = align(o.value(u"align").toString());
        e.lineWidth = o.value(u"lineWidth").toDouble(0.25);
        e.color = color(o.value(u"color"), Qt::black);
        // Without "fill" the colour stays invalid, which tells "no fill" apart from every real
        // colour.
        e.fill = color(o.value(u"fill"), QColor());
        if ((e.kind == ElementKind::Field || e.kind == ElementKind::Sum) && e.field.isEmpty())
            fail(where, QStringLiteral("un elemento de campo no indica \"field\""));
        if (e.kind == ElementKind::Formula && e.formula.isEmpty())
            fail(where, QStringLiteral("un elemento de fórmula no indica \"formula\""));
        if (e.kind == ElementKind::Image && e.field.isEmpty() && e.file.isEmpty())
            fail(where, QStringLiteral("una imagen no indica \"field\" ni \"file\""));
        if (e.kind == ElementKind::Subreport && e.subreport.isEmpty())
            fail(where, QStringLiteral("un sub-reporte no indica \"subreport\""));
        if (e.kind == ElementKind::PageNumber && e.text.isEmpty())
            e.text = QStringLiteral("Página {page} de {pages}");
        return e;
    }

    // An absent or null band gives a default one, so a definition lists just the bands it uses.
    // Elements keep the order of the JSON array. An entry that is not an object is read as an
    // empty one and refused for its missing type.
    Band band(const QJsonValue& v) const {
        Band b;
        if (v.isUndefined() || v.isNull()) return b;
        if (!v.isObject()) fail(where, QStringLiteral("una banda debe ser un objeto"));
        const QJsonObject o = v.toObject();
        b.height = o.value(u"height").toDouble();
        for (const QJsonValue& e : o.value(u"elements").toArray())
            b.elements.push_back(element(e.toObject()));
        return b;
    }

    // Works in millimetres. The size sets the starting values, orientation may swap them, and the
    // margins given then replace the defaults one side at a time, so the order of these steps
    // matters.
    PageSetup page(const QJsonObject& o) const {
        PageSetup p;
        const QString size = o.value(u"size").toString(QStringLiteral("A4"));
        if (size.compare(u"A4", Qt::CaseInsensitive) == 0)
            p.sizeMm = {210, 297};
        else if (size.compare(u"Letter", Qt::CaseInsensitive) == 0)
            p.sizeMm = {215.9, 279.4};
        else if (size.compare(u"Roll80", Qt::CaseInsensitive) == 0) {
            // The roll sets its narrow margins here, before "margins" is read, so a definition can
            // still change one of them. With just "left" at 5, the width left for printing is 80 -
            // 5 - 3 = 72 mm.
            p.sizeMm = {80, 297};
            p.roll = true;
            p.left = p.right = p.top = p.bottom = 3;
        } else if (size.compare(u"Custom", Qt::CaseInsensitive) == 0)
            p.sizeMm = {o.value(u"width").toDouble(210), o.value(u"height").toDouble(297)};
        else
            fail(where, QStringLiteral("tamaño de página desconocido \"%1\"").arg(size));
        // Landscape swaps width and height, so A4 becomes 297 by 210. It applies to custom sizes
        // too, but a roll keeps its width across the paper.
        if (o.value(u"orientation").toString().compare(u"landscape", Qt::CaseInsensitive) == 0 && !p.roll)
            p.sizeMm.transpose();
        const QJsonObject m = o.value(u"margins").toObject();
        p.top = m.value(u"top").toDouble(p.top);
        p.bottom = m.value(u"bottom").toDouble(p.bottom);
        p.left = m.value(u"left").toDouble(p.left);
        p.right = m.value(u"right").toDouble(p.right);
        // Checked after the swap and the margins, on the final figures, so that at least some
        // printable width and height remain.
        if (p.sizeMm.width() - p.left - p.right <= 0 || p.sizeMm.height() - p.top - p.bottom <= 0)
            fail(where, QStringLiteral("los márgenes no dejan lugar en la página"));
        return p;
    }

    // Used for the main report and, through the recursion below, for each subreport, so both must
    // meet the same rules for their queries, groups and bands. The folder is passed down unchanged
    // because nested definitions live in the same file.
    std::shared_ptr<ReportDefinition> definition(const QJsonObject& o, const QString& folder) const {
        auto d = std::make_shared<ReportDefinition>();
        d->name = o.value(u"name").toString(report);
        d->folder = folder;
        d->page = page(o.value(u"page").toObject());
        const QJsonObject q = o.value(u"query").toObject();
        d->select = q.value(u"select").toString().trimmed();
        d->where = q.value(u"where").toString().trimmed();
        d->orderBy = q.value(u"orderBy").toString().trimmed();
        // An absent query is empty text and fails here as well, so every definition and subreport
        // needs its own SELECT.
        if (!d->select.startsWith(u"select", Qt::CaseInsensitive))
            fail(where, QStringLiteral("la consulta base debe empezar con SELECT"));
        // The test looks at the plain text, so a semicolon inside a quoted literal is refused too.
        if (d->select.contains(u';'))
            fail(where, QStringLiteral("la consulta base no puede tener varias sentencias"));
        for (const QJsonValue& r : q.value(u"requires").toArray())
            if (!r.toString().trimmed().isEmpty()) d->required << r.toString().trimmed();
        d->otherwise = q.value(u"otherwise").toString().trimmed();
        // The alternative query is mandatory only when "requires" names something; without
        // requirements its text is stored unchecked.
        if (!d->required.isEmpty() &&
            (!d->otherwise.startsWith(u"select", Qt::CaseInsensitive) || d->otherwise.contains(u';')))
            fail(where, QStringLiteral("la consulta alternativa (\"otherwise\") debe ser un solo SELECT"));
        for (const QJsonValue& t : q.value(u"tables").toArray()) {
            const QJsonObject to = t.toObject();
            TableRef ref{to.value(u"name").toString(), to.value(u"alias").toString()};
            // A table without an alias is known by its own name, so the alias is filled in for
            // every table stored.
            if (ref.alias.isEmpty()) ref.alias = ref.name;
            if (ref.name.isEmpty()) fail(where, QStringLiteral("una tabla de la consulta no tiene nombre"));
            d->tables.push_back(ref);
        }
        const QJsonObject formulas = o.value(u"formulas").toObject();
        // Keys are trimmed and put in upper case like those of addFormulaTexts, so a caller's
        // formula and its default meet under one name.
        for (auto it = formulas.begin(); it != formulas.end(); ++it)
            d->formulaDefaults[it.key().trimmed().toUpper()] = it.value().toString();
        d->reportHeader = band(o.value(u"reportHeader"));
        d->pageHeader = band(o.value(u"pageHeader"));
        d->detail = band(o.value(u"detail"));
        d->pageFooter = band(o.value(u"pageFooter"));
        d->reportFooter = band(o.value(u"reportFooter"));
        for (const QJsonValue& g : o.value(u"groups").toArray()) {
            const QJsonObject go = g.toObject();
            Group gr;
            gr.field = go.value(u"field").toString();
            gr.column = go.value(u"column").toString();
            // Without "column", the name is taken from the field: "{ventas.Cliente}" is cut after
            // the first dot to "Cliente}" and then loses its last character, giving "Cliente". A
            // field without the opening brace or the dot is not used, and the group is refused.
            if (gr.column.isEmpty() && gr.field.startsWith(u'{') && gr.field.contains(u'.'))
                gr.column = gr.field.mid(gr.field.indexOf(u'.') + 1).chopped(1);
            if (gr.column.isEmpty()) fail(where, QStringLiteral("un grupo no indica \"column\""));
            gr.header = band(go.value(u"header"));
            gr.footer = band(go.value(u"footer"));
            gr.newPage = go.value(u"newPage").toBool();
            gr.resetPageNumber = go.value(u"resetPageNumber").toBool();
            d->groups.push_back(gr);
        }
        // Each link is a pair of the subreport's field and the parent's field. The pairs are
        // stored as read, with no check that either side is filled in.
        for (const QJsonValue& l : o.value(u"links").toArray()) {
            const QJsonObject lo = l.toObject();
            d->links.emplace_back(lo.value(u"field").toString(), lo.value(u"parent").toString());
        }
        d->alwaysShown = o.value(u"always").toBool();
        const QJsonObject subs = o.value(u"subreports").toObject();
        for (auto it = subs.begin(); it != subs.end(); ++it) {
            // The key is added to both names, so a fault reads like "ventas.json / Totales".
            // Members are given in the order in which Reader declares them.
            Reader inner{report + QStringLiteral(" / ") + it.key(), where + QStringLiteral(" / ") + it.key()};
            auto sub = inner.definition(it.value().toObject(), folder);
            sub->name = it.key();
            // The subreport takes the parent's page in place of its own. Its own "page" has
            // already been parsed by then, so a bad one still throws.
            sub->page = d->page;
            // Stored under the upper-case key, the form in which Renderizar puts the requested
            // subreports into the request.
            d->subreports[it.key().trimmed().toUpper()] = sub;
        }
        return d;
    }
};

} // namespace

namespace {

// Guards the table returned by origenes(), which has no lock of its own; take this mutex before
// touching it.
QMutex& mutexOrigenes() {
    static QMutex m;
    return m;
}
// Maps the cleaned absolute path of a copy to the absolute path of the file it was made from.
std::map<QString, QString>& origenes() {
    static std::map<QString, QString> o;
    return o;
}
// Gives different spellings of a path one key: "/tmp/x/../r.json" and "/tmp/r.json" both become
// the second. Registration and lookup must both go through it or they would miss each other.
QString clavePath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

// Call it before the copy is parsed, since the name is looked up at the start of parsing.
// Registering the same copy again replaces its origin. The origin is made absolute now, so a later
// change of the working directory does not alter it.
void registerCopyOrigin(const QString& copy, const QString& origin) {
    QMutexLocker lock(&mutexOrigenes());
    origenes()[clavePath(copy)] = QFileInfo(origin).absoluteFilePath();
}

// A path that was never registered is returned as it is, apart from the native separators.
QString definitionNameForFaults(const QString& path) {
    QMutexLocker lock(&mutexOrigenes());
    const auto it = origenes().find(clavePath(path));
    return QDir::toNativeSeparators(it != origenes().end() ? it->second : path);
}

// The folder is stored in the definition, while the other two names serve messages: the path, when
// given, is looked up among the copies and takes precedence over nameForErrors. The encoding
// checks run before the parser so that the message can say how to save the file again.
std::shared_ptr<ReportDefinition> parseDefinition(const QByteArray& json, const QString& folder,
                                                  const QString& nameForErrors, const QString& path) {
    const QString where = path.isEmpty() ? nameForErrors : definitionNameForFaults(path);
    // A definition saved in another encoding is named as such: the parser would only tell a byte.
    if (json.startsWith("\xFF\xFE") || json.startsWith("\xFE\xFF") || json.contains('\0'))
        fail(where, QStringLiteral("está en UTF-16 (o lleva bytes nulos), no en UTF-8; guárdelo de nuevo como UTF-8"));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error == QJsonParseError::IllegalUTF8String)
        fail(where, QStringLiteral("no está en UTF-8 (el byte de la posición %1 no lo es; ¿guardado como "
                                   "Windows-1252?); guárdelo de nuevo como UTF-8")
                        .arg(error.offset));
    // Valid JSON whose top level is an array is refused here too, because the Reader needs an
    // object to start from.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        fail(where,
             QStringLiteral("JSON inválido en la posición %1: %2").arg(error.offset).arg(error.errorString()));
    return Reader{nameForErrors, where}.definition(doc.object(), folder);
}

namespace {

// Reads the whole file or throws; the reason is added to the message when the reader gives one. An
// empty file is not refused here but later, by the parser.
QByteArray leeDefinicion(const QString& path) {
    // A site's own definition may be anything under that name: only a plain file of a sane size is read.
    QString motivo;
    std::optional<QByteArray> datos =
        platform::files::leeArchivoLimitado(path, platform::kLimiteArchivoTexto, &motivo);
    if (!datos)
        throw platform::VbError(kErrDefinition,
                                QStringLiteral("No se puede abrir el reporte %1").arg(path) +
                                    (motivo.isEmpty() ? QString() : QStringLiteral(": ") + motivo),
                                QStringLiteral("ExtReportes"));
    // Moved out of the optional so that the bytes are not copied again.
    return std::move(*datos);
}

// Adds the band's image files that are named relative to the definition. Absolute names and names
// holding ".." are left out, and so are names already in the list, which lets one list be passed
// from band to band.
void agregaImagenes(const Band& b, QStringList& out) {
    for (const Element& e : b.elements)
        if (e.kind == ElementKind::Image && !e.file.isEmpty() && !QFileInfo(e.file).isAbsolute() &&
            !e.file.contains(u"..") && !out.contains(e.file))
            out << e.file;
}

} // namespace

// Parses afresh on each call and returns a definition that the caller may change. cachedDefinition
// instead hands out a shared one, which is therefore const.
std::shared_ptr<ReportDefinition> loadDefinition(const QString& path) {
    const QByteArray datos = leeDefinicion(path);
    const QFileInfo info(path);
    // A site's copy in the data folder may be the one read: a fault names the file by its full path.
    return parseDefinition(datos, info.absolutePath(), info.fileName(), info.absoluteFilePath());
}

// The whole content is compared with the stored bytes, so an edited file is parsed again on the
// next print without any notice. Callers still holding the older definition keep it alive through
// their shared_ptr. A definition that fails to parse throws before the cache is touched, leaving
// the earlier entry in place.
std::shared_ptr<const ReportDefinition> cachedDefinition(const QString& path) {
    // Keyed by the file's bytes, read every time: reading a definition is cheap, parsing it is
    // not, and a file's times may not change between two quick writes.
    struct Entrada {
        QByteArray datos;
        std::shared_ptr<const ReportDefinition> definicion;
    };
    static QMutex mutex;
    static std::map<QString, Entrada> cache;
    const QFileInfo info(path);
    const QString clave = info.absoluteFilePath();
    QByteArray datos = leeDefinicion(path);
    {
        // The lock ends with this block, so that parsing does not hold up other threads. It must
        // end before the second lock below, since a QMutex is not recursive and would deadlock.
        QMutexLocker lock(&mutex);
        const auto it = cache.find(clave);
        if (it != cache.end() && it->second.datos == datos) return it->second.definicion;
    }
    std::shared_ptr<const ReportDefinition> d =
        parseDefinition(datos, info.absolutePath(), info.fileName(), info.absoluteFilePath());
    // Two threads may have parsed the same file in the meantime; the later one replaces the entry,
    // and both results are valid. The emptying of a full cache is skipped when the path already
    // has an entry, because replacing it does not make the map grow.
    QMutexLocker lock(&mutex);
    // A handful of forms are in use at a time; a long session's others are read again.
    if (cache.size() >= 64 && !cache.count(clave)) cache.clear();
    // The bytes are moved only now, after the parser has finished reading them.
    cache[clave] = Entrada{std::move(datos), d};
    return d;
}

// Lists each relative image once, in order of first appearance: the report's own bands, then its
// groups, then its subreports to any depth. The names are returned as written, still to be
// resolved against the definition's folder.
QStringList relativeImages(const ReportDefinition& d) {
    QStringList out;
    for (const Band* b : {&d.reportHeader, &d.pageHeader, &d.detail, &d.pageFooter, &d.reportFooter})
        agregaImagenes(*b, out);
    for (const Group& g : d.groups) {
        agregaImagenes(g.header, out);
        agregaImagenes(g.footer, out);
    }
    // The recursive call builds its own list, so its names are checked again here against those
    // already found.
    for (const auto& [nombre, sub] : d.subreports)
        if (sub)
            for (const QString& f : relativeImages(*sub))
                if (!out.contains(f)) out << f;
    return out;
}

} // namespace printing::engine
