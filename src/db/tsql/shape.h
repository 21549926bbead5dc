#pragma once
// A statement's shape: its text with the literals that the translation only copies taken out.
// Statements the program writes differ from one save to the next mostly in such literals (a
// number, a concept), so their translation is learnt once per shape and the literals are put back
// into it. Literals the translation reads (dates, numbers that may be a style, a position or a
// count, anything holding a quote) stay in the shape as written.
#include "db/tsql/tsql.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

namespace db::tsql {

struct ShapeLiteral {
    int pos = 0; // in the text: a string's value (between its quotes), a number's digits
    int len = 0;
    bool number = false;
};

struct Shape {
    QString key; // the text, each free literal replaced by its class
    std::vector<ShapeLiteral> literals;
};

// Whether the translation reads a string literal's value (a date, a number too long for a double):
// such a literal stays in the shape.
bool stringReadByTranslation(QStringView value);

// The shape of `text`; false when it has no free literal or is of a kind not learnt by shape
// (EXEC, RAISERROR, ODBC escapes, an unclosed string ...).
bool shapeOf(QStringView text, Shape& shape);

// A translation learnt from one text of a shape; nullptr-like (`usable` false) when the shape's
// translation does not just copy its free literals.
class ShapeTemplate {
public:
    // Learns from `text` (of `shape`), already translated as `script`. `translateText` translates
    // another text without any cache. The template is usable only when filling it with `text`'s
    // own literals gives back `script` exactly.
    static std::shared_ptr<const ShapeTemplate> learn(
        const QString& text, const Shape& shape, const Script& script,
        const std::function<std::shared_ptr<const Script>(const QString&)>& translateText);

    // A shape seen once: it is learnt the second time (a statement written once is not).
    static std::shared_ptr<const ShapeTemplate> seenOnce();
    bool pending() const { return m_pending; }

    bool usable() const { return m_usable; }
    // The translation of `text`, a text of the shape the template was learnt from.
    std::shared_ptr<Script> fill(QStringView text, const Shape& shape) const;

private:
    struct Segment {
        QString text;
        int hole = -1; // the literal put here, or -1 for `text`
    };
    struct Field {
        int index = 0; // in the order forEachField visits them
        std::vector<Segment> segments;
    };
    bool m_usable = false;
    bool m_pending = false;
    std::shared_ptr<const Script> m_proto;
    std::vector<Field> m_fields;
};

// Whether two translations are the same in every part; `difference` tells where they differ.
bool sameScript(const Script& a, const Script& b, QString* difference = nullptr);

// Both texts of a script, readable, for a report of a difference.
QString describeScript(const Script& script);

} // namespace db::tsql
