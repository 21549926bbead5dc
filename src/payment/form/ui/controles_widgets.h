/*
 * Four adapters let the payment code work on CajaTexto, GrillaPago, ListaPago and ListaDesplegable
 * while the values stay in the widgets. None keeps a copy, so what the clerk types and what the
 * program writes are read from the same place. FrmMvPagos creates the widgets first and then wraps
 * each one. An adapter holds a plain pointer that it does not delete, so its widget must exist for
 * as long as the adapter is used.
 */
#pragma once
// The form's widgets behind the interfaces its computation uses.
#include "payment/modelo/controles_pago.h"

#include <functional>

// Forward declarations are enough for the pointers held here, and spare whoever includes this
// header the widgets' own headers.
class QComboBox;
class QLineEdit;
namespace widgets {
class FlexGrid;
class ListView;
} // namespace widgets

// Wraps header fields, the grids' editors and the totals' boxes alike, so the form's current box
// can be any of them.
class CajaWidget : public CajaTexto {
public:
    explicit CajaWidget(QLineEdit* box) : m_box(box) {}
    // Leads back from adapter to widget: the form's field check compares it with the box it was
    // given to find the matching CajaTexto.
    QLineEdit* box() const { return m_box; }
    QString Name() const override;
    int Index() const override;
    QString DataField() const override;
    void setDataField(const QString& campo) override;
    QString Tag() const override;
    void setTag(const QString& tag) override;
    int MaxLength() const override;
    void setMaxLength(int n) override;
    QString Text() const override;
    void setText(const QString& texto) override;
    int SelStart() const override;
    void setSelStart(int posicion) override;
    bool Enabled() const override;
    void setEnabled(bool on) override;
    bool Visible() const override;
    void setVisible(bool on) override;
    bool Locked() const override;
    void setLocked(bool on) override;
    void SetFocus() override;

private:
    QLineEdit* m_box;
};

// Changes of lines, columns and texts made through this class are noted with an Anotacion; moving
// the current cell, colouring and column widths are not. A text written straight on grid() skips
// that note, so computation code should write through the interface.
class GrillaWidget : public GrillaPago {
public:
    explicit GrillaWidget(widgets::FlexGrid* grid) : m_grid(grid) {}
    widgets::FlexGrid* grid() const { return m_grid; }
    QString Name() const override;
    int Rows() const override;
    void setRows(int filas) override;
    int Cols() const override;
    void setCols(int columnas) override;
    int Row() const override;
    void setRow(int fila) override;
    int Col() const override;
    void setCol(int columna) override;
    QString TextMatrix(int fila, int columna) const override;
    void setTextMatrix(int fila, int columna, const QString& texto) override;
    int ColWidth(int columna) const override;
    // Widths are in twips, as is the result of Width().
    void setColWidth(int columna, int twips) override;
    int Width() const override;
    void Clear() override;
    // The default of -1 appends the line after the last one.
    void AddItem(const QString& celdas, int indice = -1) override;
    void RemoveItem(int fila) override;
    bool Enabled() const override;
    void setEnabled(bool on) override;
    void Refresh() override;
    void SetFocus() override;
    void retenVista(bool retener) override;
    void setFondoCelda(int fila, int columna, const QColor& color) override;
    QColor FondoCelda(int fila, int columna) const override;
    std::optional<quint64> Revision(int columnas) const override;

private:
    widgets::FlexGrid* m_grid;
};

// Item indices count from 0 here and from 1 in the ListView, so index 0 is ListItems(1), and -1
// stands for no item. New methods that take or return an index must make the same shift.
class ListaWidget : public ListaPago {
public:
    explicit ListaWidget(widgets::ListView* lista) : m_list(lista) {}
    widgets::ListView* lista() const { return m_list; }
    QString Name() const override;
    void ClearColumnHeaders() override;
    void AddColumnHeader(const QString& titulo, int anchoTwips) override;
    int ColumnHeadersCount() const override;
    void ClearItems() override;
    int Count() const override;
    int Add(const QString& clave, const QString& texto) override;
    int IndexOf(const QString& clave) const override;
    void Remove(int indice) override;
    QString Key(int indice) const override;
    QString Text(int indice) const override;
    QString SubItem(int indice, int sub) const override;
    void setSubItem(int indice, int sub, const QString& texto) override;
    bool Checked(int indice) const override;
    void setChecked(int indice, bool on) override;
    QColor ForeColor(int indice) const override;
    void setForeColor(int indice, const QColor& color) override;
    QString ToolTipText(int indice) const override;
    void setToolTipText(int indice, const QString& texto) override;
    QString Tag(int indice) const override;
    void setTag(int indice, const QString& tag) override;
    int SelectedIndex() const override;
    void setSelectedIndex(int indice) override;
    int SortKey() const override;
    void setSortKey(int columna) override;
    bool Sorted() const override;
    void setSorted(bool on) override;
    // Returns the new item's index from 0: the last place in an unsorted list, otherwise the place
    // the item itself reports.
    int AddFila(const QString& clave, const QString& texto, const QStringList& subItems) override;
    // Opens a load that TerminaCarga closes, so the two calls go in pairs.
    void IniciaCarga() override;
    void TerminaCarga() override;

private:
    widgets::ListView* m_list;
};

// alElegir may stay empty, as it is tested before the call. It is raised by setListIndex alone: a
// setCurrentIndex made directly on the combo does not reach it.
class DesplegableWidget : public ListaDesplegable {
public:
    explicit DesplegableWidget(QComboBox* combo) : m_combo(combo) {}
    // Raised when the program chooses an item (the user's choice is the combo's own signal).
    std::function<void()> alElegir;
    void Clear() override;
    void AddItem(const QString& texto, int indice = -1) override;
    int ListCount() const override;
    QString List(int indice) const override;
    int ListIndex() const override;
    void setListIndex(int indice) override;
    QString Text() const override;
    bool Visible() const override;
    void setVisible(bool on) override;

private:
    QComboBox* m_combo;
};
