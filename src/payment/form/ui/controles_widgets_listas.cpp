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
    // A new item has no colour, tooltip or bold to spread to its columns: the texts alone, set
    // before it joins the list, which places it by its sort text when sorted.
    widgets::ListItem* it = m_list->AddItem(clave, texto, subItems);
    if (!m_list->Sorted()) return m_list->ListItemsCount() - 1; // appended
    return it->Index() - 1;
}

void ListaWidget::IniciaCarga() {
    m_list->BeginLoad();
}
void ListaWidget::TerminaCarga() {
    m_list->EndLoad();
}
