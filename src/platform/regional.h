#pragma once
// The workstation's regional settings, one object for the whole program (es-AR by default).
#include <QChar>
#include <QString>

namespace platform {

struct RegionalSettings {
    QChar decimalSeparator = u',';
    QChar thousandsSeparator = u'.';
    QChar dateSeparator = u'/';
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy"); // Qt pattern
    int currencyDigits = 2;

    static RegionalSettings& current();
    // Back to es-AR; tests call it to pin the settings.
    static void resetToDefault();
};

} // namespace platform
