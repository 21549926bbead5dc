/*
 * Remembers the current tab in m_previous, because Qt's currentChanged gives just the new index
 * while Click must carry the tab being left.
 */
#include "widgets/tabcontrol.h"

#include "platform/errors.h"

namespace widgets {

TabControl::TabControl(QWidget* parent) : QTabWidget(parent) {
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        const int previous = m_previous;
        m_previous = index;
        // An index of -1 means no tab, so gaining the first page or losing the last raises no
        // Click.
        if (previous >= 0 && index >= 0) emit Click(previous);
    });
}

QWidget* TabControl::AddTab(const QString& caption) {
    auto* page = new QWidget(this);
    addTab(page, caption);
    if (m_previous < 0) m_previous = currentIndex();
    return page;
}

void TabControl::setTab(int index) {
    if (index < 0 || index >= count())
        throw platform::VbError(380, QStringLiteral("Valor de propiedad no válido"), objectName());
    setCurrentIndex(index);
}

} // namespace widgets
