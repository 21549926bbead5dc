// Sorting of the window's lists.
#include "payment/form/ui/controles_widgets.h"

#include "widgets/listview.h"

int ListaWidget::SortKey() const {
    return m_list->SortKey();
}
// The column number passes through unshifted, unlike the item indices, which this class moves by
// one.
void ListaWidget::setSortKey(int columna) {
    m_list->setSortKey(columna);
}
bool ListaWidget::Sorted() const {
    return m_list->Sorted();
}
void ListaWidget::setSorted(bool on) {
    m_list->setSorted(on);
}
