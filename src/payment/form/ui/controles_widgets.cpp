/*
 * Carries the calls of the payment interfaces over to the real widgets and converts where the two
 * sides count differently. List items are numbered from 0 outside and from 1 in the ListView, and
 * the grid's width goes out in twips. Methods that change a grid's lines or texts open an
 * Anotacion and tell it the change besides passing it on. Index, DataField and Tag of a box are
 * kept as dynamic properties of its QLineEdit.
 */
#include "payment/form/ui/controles_widgets.h"

#include "formkit/dll_texto.h"
#include "platform/errors.h"
#include "widgets/flexgrid.h"
#include "widgets/listview.h"
#include "widgets/vb.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

QString CajaWidget::Name() const {
    return m_box->objectName();
}
int CajaWidget::Index() const {
    const QVariant v = m_box->property("Index");
    // A box built without an Index, such as the grids' editors, answers -1, which keeps it apart
    // from header box 0.
    return v.isValid() ? v.toInt() : -1;
}
QString CajaWidget::DataField() const {
    return m_box->property("DataField").toString();
}
void CajaWidget::setDataField(const QString& campo) {
    m_box->setProperty("DataField", campo);
}
QString CajaWidget::Tag() const {
    return m_box->property("Tag").toString();
}
void CajaWidget::setTag(const QString& tag) {
    m_box->setProperty("Tag", tag);
}
int CajaWidget::MaxLength() const {
    return Dll_Texto::MaxLength(m_box);
}
void CajaWidget::setMaxLength(int n) {
    // The box resets its text, and its caret, when the limit is set: only on a change.
    if (Dll_Texto::MaxLength(m_box) != n) Dll_Texto::SetMaxLength(m_box, n);
}
QString CajaWidget::Text() const {
    return m_box->text();
}
void CajaWidget::setText(const QString& texto) {
    // QLineEdit moves the caret to the end here, so a caller that wants it elsewhere calls
    // setSelStart afterwards.
    m_box->setText(texto);
}
int CajaWidget::SelStart() const {
    return m_box->cursorPosition();
}
void CajaWidget::setSelStart(int posicion) {
    m_box->setCursorPosition(posicion);
}
bool CajaWidget::Enabled() const {
    // Qt also answers false while a parent of the box is disabled, whatever was set on the box
    // itself.
    return m_box->isEnabled();
}
void CajaWidget::setEnabled(bool on) {
    m_box->setEnabled(on);
}
bool CajaWidget::Visible() const {
    // Asks for the box's own hidden state, not whether it is on screen: a box on a tab page that
    // is not showing still counts as visible.
    return !m_box->isHidden();
}
void CajaWidget::setVisible(bool on) {
    m_box->setVisible(on);
}
bool CajaWidget::Locked() const {
    return m_box->isReadOnly();
}
void CajaWidget::setLocked(bool on) {
    // Read-only stops the clerk's typing alone; setText still writes, and the box can still take
    // the focus.
    m_box->setReadOnly(on);
}
void CajaWidget::SetFocus() {
    m_box->setFocus();
}

void GrillaWidget::retenVista(bool retener) {
    m_grid->holdView(retener);
}

void GrillaWidget::setFondoCelda(int fila, int columna, const QColor& color) {
    m_grid->setCellBackColor(fila, columna, color);
}

QColor GrillaWidget::FondoCelda(int fila, int columna) const {
    return m_grid->cellBackColor(fila, columna);
}

QString GrillaWidget::Name() const {
    return m_grid->objectName();
}
int GrillaWidget::Rows() const {
    return m_grid->Rows();
}
void GrillaWidget::setRows(int filas) {
    Anotacion a(*this);
    const int antes = m_grid->Rows();
    m_grid->setRows(filas);
    // The count is read back from the grid instead of using filas, so the note tells what the grid
    // really did. Going from 5 lines to 3 passes 5 and 3.
    anotaFilas(a, antes, m_grid->Rows());
}
int GrillaWidget::Cols() const {
    return m_grid->Cols();
}
void GrillaWidget::setCols(int columnas) {
    Anotacion a(*this);
    // A new column count touches every line, so the whole grid is noted, not single cells.
    a.todo();
    m_grid->setCols(columnas);
}
int GrillaWidget::Row() const {
    return m_grid->Row();
}
void GrillaWidget::setRow(int fila) {
    m_grid->setRow(fila);
}
int GrillaWidget::Col() const {
    return m_grid->Col();
}
void GrillaWidget::setCol(int columna) {
    m_grid->setCol(columna);
}
std::optional<quint64> GrillaWidget::Revision(int columnas) const {
    return m_grid->Revision(columnas);
}
QString GrillaWidget::TextMatrix(int fila, int columna) const {
    return m_grid->TextMatrix(fila, columna);
}
void GrillaWidget::setTextMatrix(int fila, int columna, const QString& texto) {
    Anotacion a(*this);
    a.anota(CambioLinea::Celda, fila, columna);
    m_grid->setTextMatrix(fila, columna, texto);
}
int GrillaWidget::ColWidth(int columna) const {
    return m_grid->ColWidth(columna);
}
void GrillaWidget::setColWidth(int columna, int twips) {
    m_grid->setColWidth(columna, twips);
}
int GrillaWidget::Width() const {
    // Twips, the unit of setColWidth too, so widths can be shared out among columns. At 96 dpi a
    // pixel is 15 twips: 780 pixels give 11700.
    return widgets::pixelsToTwips(m_grid->width(), m_grid);
}
void GrillaWidget::Clear() {
    Anotacion a(*this);
    a.todo();
    m_grid->Clear();
}
void GrillaWidget::AddItem(const QString& celdas, int indice) {
    Anotacion a(*this);
    a.anota(CambioLinea::Inserta, indice < 0 ? m_grid->Rows() : indice);
    m_grid->AddItem(celdas, indice);
}
void GrillaWidget::RemoveItem(int fila) {
    Anotacion a(*this);
    a.anota(CambioLinea::Quita, fila);
    m_grid->RemoveItem(fila);
}
bool GrillaWidget::Enabled() const {
    return m_grid->isEnabled();
}
void GrillaWidget::setEnabled(bool on) {
    m_grid->setEnabled(on);
}
void GrillaWidget::Refresh() {
    // The cells are painted on the viewport, so that is what gets the update. Qt paints it later
    // from the event loop and joins repeated requests.
    m_grid->viewport()->update();
}
void GrillaWidget::SetFocus() {
    m_grid->setFocus();
}

QString ListaWidget::Name() const {
    return m_list->objectName();
}
void ListaWidget::ClearColumnHeaders() {
    m_list->ClearColumnHeaders();
}
void ListaWidget::AddColumnHeader(const QString& titulo, int anchoTwips) {
    const int i = m_list->AddColumnHeader(titulo, anchoTwips);
    // A column narrower than its heading ("Let", "Unegocio") widens to read it; the list scrolls
    // sideways. A hidden column stays hidden.
    if (m_list->isColumnHidden(i) || m_list->header()->isHidden()) return;
    // A heading that needs 34 pixels in a column of 20 widens it to 34; a column already wider
    // keeps its width.
    const int cabe = m_list->header()->sectionSizeHint(i);
    if (m_list->columnWidth(i) < cabe) m_list->setColumnWidth(i, cabe);
}
int ListaWidget::ColumnHeadersCount() const {
    return m_list->ColumnHeadersCount();
}
void ListaWidget::ClearItems() {
    m_list->ClearItems();
}
int ListaWidget::Count() const {
    return m_list->ListItemsCount();
}
int ListaWidget::Add(const QString& clave, const QString& texto) {
    // The item is asked for its place, since a sorted list need not put it last; the 1 taken off
    // turns it into an index from 0.
    return m_list->AddItem(clave, texto)->Index() - 1;
}
int ListaWidget::IndexOf(const QString& clave) const {
    widgets::ListItem* it = m_list->findKey(clave);
    return it ? it->Index() - 1 : -1;
}
void ListaWidget::Remove(int indice) {
    // Later items move up one place, so a loop that removes several should run from the last to
    // the first.
    m_list->RemoveItem(indice + 1);
}
QString ListaWidget::Key(int indice) const {
    // The index must be between 0 and Count() - 1, here and in the accessors below, because the
    // item is used directly. IndexOf and SelectedIndex can give -1, so test their answer first.
    return m_list->ListItems(indice + 1)->Key();
}
QString ListaWidget::Text(int indice) const {
    return m_list->ListItems(indice + 1)->Text();
}
QString ListaWidget::SubItem(int indice, int sub) const {
    // Just the item number is shifted; sub reaches the widget as given.
    return m_list->ListItems(indice + 1)->SubItems(sub);
}
void ListaWidget::setSubItem(int indice, int sub, const QString& texto) {
    m_list->ListItems(indice + 1)->setSubItems(sub, texto);
}
bool ListaWidget::Checked(int indice) const {
    return m_list->ListItems(indice + 1)->Checked();
}
void ListaWidget::setChecked(int indice, bool on) {
    m_list->ListItems(indice + 1)->setChecked(on);
}
QColor ListaWidget::ForeColor(int indice) const {
    return m_list->ListItems(indice + 1)->ForeColor();
}
void ListaWidget::setForeColor(int indice, const QColor& color) {
    m_list->ListItems(indice + 1)->setForeColor(color);
}
QString ListaWidget::ToolTipText(int indice) const {
    return m_list->ListItems(indice + 1)->ToolTipText();
}
void ListaWidget::setToolTipText(int indice, const QString& texto) {
    m_list->ListItems(indice + 1)->setToolTipText(texto);
}
QString ListaWidget::Tag(int indice) const {
    return m_list->ListItems(indice + 1)->Tag();
}
void ListaWidget::setTag(int indice, const QString& tag) {
    m_list->ListItems(indice + 1)->setTag(tag);
}
int ListaWidget::SelectedIndex() const {
    widgets::ListItem* it = m_list->SelectedItem();
    return it ? it->Index() - 1 : -1;
}
void ListaWidget::setSelectedIndex(int indice) {
    // A negative index clears the selection, so the -1 that SelectedIndex gives for none can be
    // handed back here.
    m_list->setSelectedItem(indice < 0 ? nullptr : m_list->ListItems(indice + 1));
}

void DesplegableWidget::Clear() {
    m_combo->clear();
}
void DesplegableWidget::AddItem(const QString& texto, int indice) {
    // With 3 items, an index of -1 or 3 appends, while 1 inserts before the second item.
    if (indice < 0 || indice >= m_combo->count())
        m_combo->addItem(texto);
    else
        m_combo->insertItem(indice, texto);
}
int DesplegableWidget::ListCount() const {
    return m_combo->count();
}
QString DesplegableWidget::List(int indice) const {
    return m_combo->itemText(indice);
}
int DesplegableWidget::ListIndex() const {
    return m_combo->currentIndex();
}
void DesplegableWidget::setListIndex(int indice) {
    m_combo->setCurrentIndex(indice);
    // Runs after the combo has changed, so the handler reads the new choice. It also runs when the
    // same item is chosen again, where Qt's currentIndexChanged stays silent.
    if (alElegir) alElegir();
}
QString DesplegableWidget::Text() const {
    return m_combo->currentText();
}
bool DesplegableWidget::Visible() const {
    // As with the boxes, this is the combo's own hidden state, not whether it can be seen now.
    return !m_combo->isHidden();
}
void DesplegableWidget::setVisible(bool on) {
    m_combo->setVisible(on);
}
