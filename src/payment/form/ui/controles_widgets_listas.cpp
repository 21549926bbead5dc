// Sorting of the window's lists and the loads' quick adding of items.
#include "payment/form/ui/controles_widgets.h"

#include "widgets/listview.h"

int ListaWidget::SortKey() const {
    return m_list->SortKey();
}
void ListaWidget::setSortKey(int columna) {
    m_list->setSortKey(columna);
}
bool ListaWidget::Sorted() const {
    return m_list->Sorted();
}
void ListaWidget::setSorted(bool on) {
    m_list->setSorted(on);
}

int ListaWidget::AddFila(const QString& clave, const QString& texto, const QStringList& subItems) {
    widgets::ListItem* it = m_list->AddItem(clave, texto);
    // A new item has no colour, tooltip or bold to spread to its columns: the texts alone.
    for (int s = 0; s < subItems.size(); ++s)
        it->QTreeWidgetItem::setText(s + 1, subItems[s]);
    if (!m_list->Sorted()) return m_list->ListItemsCount() - 1; // appended
    m_list->setSorted(true);
    return it->Index() - 1;
}
