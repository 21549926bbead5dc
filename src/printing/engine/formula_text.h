#pragma once
// Report formula texts as callers write them: Name = 'value'.
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace printing::engine {

struct FormulaText {
    QString name;  // trimmed, as written
    QString value; // between the first apostrophe after "=" and the last one, unchanged
};

// Empty or nameless texts give nothing. Without apostrophes the value is the trimmed rest.
std::optional<FormulaText> parseFormulaText(const QString& text);

// Upper-case name -> value; later texts replace earlier ones of the same name.
using FormulaValues = std::map<QString, QString>;
void addFormulaTexts(FormulaValues& values, const QStringList& texts);

} // namespace printing::engine
