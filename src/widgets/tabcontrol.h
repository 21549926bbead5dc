#pragma once
// Tabbed frame addressed by tab number, as the old tab control was.
#include <QTabWidget>

namespace widgets {

class TabControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget* parent = nullptr);

    // Adds a tab with an empty page and returns the page.
    QWidget* AddTab(const QString& caption);
    int Tabs() const { return count(); }
    int Tab() const { return currentIndex(); }
    void setTab(int index);
    QString TabCaption(int index) const { return tabText(index); }
    void setTabCaption(int index, const QString& caption) { setTabText(index, caption); }
    bool TabVisible(int index) const { return isTabVisible(index); }
    void setTabVisible(int index, bool visible) { QTabWidget::setTabVisible(index, visible); }
    bool TabEnabled(int index) const { return isTabEnabled(index); }
    void setTabEnabled(int index, bool enabled) { QTabWidget::setTabEnabled(index, enabled); }

signals:
    // The new tab is already current when it is raised, whether the user or the code chose it.
    void Click(int PreviousTab);

private:
    int m_previous = -1;
};

} // namespace widgets
