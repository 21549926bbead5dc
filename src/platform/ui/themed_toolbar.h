#pragma once
// What the form theme needs of a command toolbar, so app/ can theme toolbars without linking them.
#include <QObject>
#include <QString>

namespace platform {

class ThemedToolbar {
public:
    virtual ~ThemedToolbar() = default;
    // "UtilBrix" or "UtilBrixBar": the theme finds toolbars by these names, ignoring case.
    virtual QString toolbarTypeName() const = 0;
    // Re-reads the toolbar's own colour style from its settings and applies it.
    virtual void setTheme(int16_t value) = 0;
    // Styles 1..5; any other value is taken as 2.
    virtual void ApplyColorStyle(int16_t style) = 0;
};

} // namespace platform

#define PAGOS_THEMED_TOOLBAR_IID "pagos.ThemedToolbar/1"
Q_DECLARE_INTERFACE(platform::ThemedToolbar, PAGOS_THEMED_TOOLBAR_IID)
