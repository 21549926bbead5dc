/*
 * Splits formula texts of the form Name = 'value' and collects them by upper-case name, so lookups
 * ignore case.
 */
#include "printing/engine/formula_text.h"

namespace printing::engine {

std::optional<FormulaText> parseFormulaText(const QString& text) {
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0) return std::nullopt;
    FormulaText f;
    f.name = text.left(eq).trimmed();
    if (f.name.isEmpty()) return std::nullopt;
    const QString rest = text.mid(eq + 1);
    const qsizetype first = rest.indexOf(u'\'');
    // Taking the last apostrophe keeps inner ones: Nota = 'D'Elia' gives D'Elia. A lone apostrophe
    // does not count as quoting and stays in the value.
    const qsizetype last = rest.lastIndexOf(u'\'');
    if (first >= 0 && last > first)
        f.value = rest.mid(first + 1, last - first - 1);
    else
        f.value = rest.trimmed();
    return f;
}

void addFormulaTexts(FormulaValues& values, const QStringList& texts) {
    for (const QString& t : texts)
        if (const auto f = parseFormulaText(t)) values[f->name.toUpper()] = f->value;
}

} // namespace printing::engine
