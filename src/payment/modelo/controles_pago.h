#pragma once
// What the payment form's computation sees of its controls: a text box, a grid, a list with
// check boxes and a drop-down list. The form gives its widgets behind these interfaces; the
// in-memory versions below serve tests and any routine that runs without a window.
#include "core/cajas_enlazadas.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A bound text box (header field, grid editor, totals box): its binding and its text. Its place,
// column, mask, length and text setter are those the shared array rules use.
class CajaTexto : public CajaEnlazada {
public:
    virtual ~CajaTexto() = default;
    virtual QString Name() const = 0;
    virtual void setDataField(const QString& campo) = 0;
    virtual QString Tag() const = 0;
    virtual int MaxLength() const = 0; // 0 = no limit
    virtual QString Text() const = 0;
    virtual int SelStart() const = 0;
    virtual void setSelStart(int posicion) = 0;
    virtual bool Enabled() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual bool Visible() const = 0;
    virtual void setVisible(bool on) = 0;
    virtual bool Locked() const = 0;
    virtual void setLocked(bool on) = 0;
    virtual void SetFocus() {}
};

class CajaMemoria : public CajaTexto {
public:
    explicit CajaMemoria(QString nombre = {}, int indice = -1, QString campo = {}, QString tag = {})
        : m_name(std::move(nombre)), m_index(indice), m_dataField(std::move(campo)), m_tag(std::move(tag)) {}
    QString Name() const override { return m_name; }
    int Index() const override { return m_index; }
    QString DataField() const override { return m_dataField; }
    void setDataField(const QString& campo) override { m_dataField = campo; }
    QString Tag() const override { return m_tag; }
    void setTag(const QString& tag) override { m_tag = tag; }
    int MaxLength() const override { return m_maxLength; }
    void setMaxLength(int n) override { m_maxLength = n; }
    QString Text() const override { return m_text; }
    void setText(const QString& texto) override {
        m_text = m_maxLength > 0 ? texto.left(m_maxLength) : texto;
        m_selStart = 0;
    }
    int SelStart() const override { return m_selStart; }
    void setSelStart(int posicion) override { m_selStart = posicion; }
    bool Enabled() const override { return m_enabled; }
    void setEnabled(bool on) override { m_enabled = on; }
    bool Visible() const override { return m_visible; }
    void setVisible(bool on) override { m_visible = on; }
    bool Locked() const override { return m_locked; }
    void setLocked(bool on) override { m_locked = on; }

private:
    QString m_name;
    int m_index;
    QString m_dataField;
    QString m_tag;
    QString m_text;
    int m_maxLength = 0;
    int m_selStart = 0;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_locked = false;
};

// A flex grid as the lines of the order live in it: one fixed row, cells of text, widths in twips.
class GrillaPago {
public:
    virtual ~GrillaPago() = default;
    virtual QString Name() const = 0;
    virtual int Rows() const = 0;
    virtual void setRows(int filas) = 0;
    virtual int Cols() const = 0;
    virtual void setCols(int columnas) = 0;
    virtual int Row() const = 0;
    virtual void setRow(int fila) = 0;
    virtual int Col() const = 0;
    virtual void setCol(int columna) = 0;
    virtual QString TextMatrix(int fila, int columna) const = 0;
    virtual void setTextMatrix(int fila, int columna, const QString& texto) = 0;
    // Row-major index over every cell, row 0 included.
    QString TextArray(int indice) const { return TextMatrix(indice / Cols(), indice % Cols()); }
    void setTextArray(int indice, const QString& texto) {
        setTextMatrix(indice / Cols(), indice % Cols(), texto);
    }
    virtual int ColWidth(int columna) const = 0;
    virtual void setColWidth(int columna, int twips) = 0;
    // The grid's width in twips; may raise an error when it cannot be read.
    virtual int Width() const = 0;
    // Empties every cell, captions included; rows and columns stay.
    virtual void Clear() = 0;
    // Adds a line (cells separated by tabs) at `indice`, or at the end when -1.
    virtual void AddItem(const QString& celdas, int indice = -1) = 0;
    virtual void RemoveItem(int fila) = 0;
    virtual bool Enabled() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual void Refresh() {}
    virtual void SetFocus() {}
    // While held, the current cell moves in Row and Col and the control shows it once let go.
    virtual void retenVista(bool /*retener*/) {}
    // A line is empty when its column 0, blanks trimmed, is empty.
    bool LineaVacia(int fila) const { return TextMatrix(fila, 0).trimmed().isEmpty(); }
    // Grows whenever a text of the first `columnas` columns changes or lines come and go (what
    // is kept of those columns stays true while it holds); none when the grid cannot tell.
    virtual std::optional<quint64> Revision(int /*columnas*/) const { return std::nullopt; }
    // A cell's own background, to point the clerk at it; an invalid colour is the grid's own.
    virtual void setFondoCelda(int /*fila*/, int /*columna*/, const QColor& /*color*/) {}
    virtual QColor FondoCelda(int /*fila*/, int /*columna*/) const { return {}; }

    // What the program did to the lines, in order, so that what is kept per line (the totals'
    // sums) follows the grid without reading every line again.
    struct CambioLinea {
        enum Tipo : quint8 { Celda, Inserta, Quita } tipo;
        int fila;
        int columna;
    };
    // The grid as it stands, for a later CambiosDesde; none when the grid cannot tell its changes.
    std::optional<quint64> Marca() const;
    // Appends to `cambios` what happened since `marca` and gives the mark it reaches; none when it
    // cannot be told (the grid was changed other than through here, cleared, sorted, or the log
    // no longer reaches back that far): then whatever was kept must be read again.
    std::optional<quint64> CambiosDesde(quint64 marca, std::vector<CambioLinea>& cambios) const;

protected:
    // Held by each change the grid makes through here: the log takes the change once it is done,
    // and drops what it holds when the change failed, came inside another one or was not the
    // first since the grid was last seen (someone changed it behind the log's back).
    class Anotacion {
    public:
        explicit Anotacion(GrillaPago& g);
        ~Anotacion();
        Anotacion(const Anotacion&) = delete;
        Anotacion& operator=(const Anotacion&) = delete;
        void anota(CambioLinea::Tipo tipo, int fila, int columna = 0);
        // The change cannot be told line by line (cleared, columns changed).
        void todo() { m_valida = false; }

    private:
        GrillaPago& m_g;
        std::vector<CambioLinea> m_cambios;
        int m_excepciones;
        bool m_valida;
    };
    // A resize told as lines added or removed at the end when few, else as the whole grid.
    void anotaFilas(Anotacion& a, int antes, int despues) const;

private:
    static constexpr int kTodasLasColumnas = 1 << 30;
    void olvidaDiario() const;
    mutable std::vector<CambioLinea> m_diario;
    // The mark of m_diario's first change; each grid's marks start far from any other's, so a
    // mark of another grid (one gone, whose place this one took) is never taken for one of its own.
    mutable quint64 m_inicioDiario = primeraMarca();
    static quint64 primeraMarca();
    mutable std::optional<quint64> m_revisionDiario;
    int m_cambiando = 0;
    bool m_anidado = false;
};

class GrillaMemoria : public GrillaPago {
public:
    explicit GrillaMemoria(QString nombre = {}, int anchoTwips = 9000)
        : m_name(std::move(nombre)), m_width(anchoTwips) {}
    QString Name() const override { return m_name; }
    int Rows() const override { return int(m_cells.size()); }
    void setRows(int filas) override;
    int Cols() const override { return m_cols; }
    void setCols(int columnas) override;
    int Row() const override { return m_row; }
    void setRow(int fila) override;
    int Col() const override { return m_col; }
    void setCol(int columna) override;
    QString TextMatrix(int fila, int columna) const override;
    void setTextMatrix(int fila, int columna, const QString& texto) override;
    int ColWidth(int columna) const override;
    void setColWidth(int columna, int twips) override;
    int Width() const override;
    void setWidth(int twips) { m_width = twips; }
    // A width that cannot be read, as a control that refuses the property.
    void setWidthUnreadable(bool on) { m_widthFails = on; }
    void Clear() override;
    void AddItem(const QString& celdas, int indice = -1) override;
    void RemoveItem(int fila) override;
    bool Enabled() const override { return m_enabled; }
    void setEnabled(bool on) override { m_enabled = on; }
    std::optional<quint64> Revision(int columnas) const override;

private:
    void checkCell(int fila, int columna) const;
    QString m_name;
    quint64 m_estructura = 0;
    std::vector<quint64> m_cambiosColumna;
    std::vector<QStringList> m_cells{QStringList(2), QStringList(2)};
    std::vector<int> m_widths = std::vector<int>(2, 1000);
    int m_cols = 2;
    int m_row = 1;
    int m_col = 0;
    int m_width;
    bool m_widthFails = false;
    bool m_enabled = true;
};

// A report-style list with check boxes (the pending vouchers and the credits). Items are found
// by index (0-based) or key. A tick set here is the program's and raises no tick event.
class ListaPago {
public:
    virtual ~ListaPago() = default;
    virtual QString Name() const = 0;
    virtual void ClearColumnHeaders() = 0;
    virtual void AddColumnHeader(const QString& titulo, int anchoTwips) = 0;
    virtual int ColumnHeadersCount() const = 0;
    virtual void ClearItems() = 0;
    virtual int Count() const = 0;
    // Adds an item; a key already in the list raises error 35602.
    virtual int Add(const QString& clave, const QString& texto) = 0;
    // The item with this key (compared ignoring case), -1 when none.
    virtual int IndexOf(const QString& clave) const = 0;
    virtual void Remove(int indice) = 0;
    virtual QString Key(int indice) const = 0;
    virtual QString Text(int indice) const = 0;
    virtual QString SubItem(int indice, int sub) const = 0;
    virtual void setSubItem(int indice, int sub, const QString& texto) = 0;
    virtual bool Checked(int indice) const = 0;
    virtual void setChecked(int indice, bool on) = 0;
    virtual QColor ForeColor(int indice) const = 0;
    virtual void setForeColor(int indice, const QColor& color) = 0;
    virtual QString ToolTipText(int indice) const = 0;
    virtual void setToolTipText(int indice, const QString& texto) = 0;
    virtual QString Tag(int indice) const = 0;
    virtual void setTag(int indice, const QString& tag) = 0;
    virtual int SelectedIndex() const = 0; // -1 when none
    virtual void setSelectedIndex(int indice) = 0;

    // Sorting by the text of one column (0 the item text), always in the same order.
    virtual int SortKey() const { return 0; }
    virtual void setSortKey(int /*columna*/) {}
    virtual bool Sorted() const { return false; }
    virtual void setSorted(bool /*on*/) {}
    // A load's items may be shown all at once when it ends; indexes and keys work meanwhile.
    virtual void IniciaCarga() {}
    virtual void TerminaCarga() {}
    // Adds an item with its sub-items 1.. at once (the loads' many rows).
    virtual int AddFila(const QString& clave, const QString& texto, const QStringList& subItems) {
        const int i = Add(clave, texto);
        for (int s = 0; s < subItems.size(); ++s)
            setSubItem(i, s + 1, subItems[s]);
        return i;
    }
};

// Holds a list's load open for its scope, an error included.
class CargaDeLista {
public:
    explicit CargaDeLista(ListaPago& lista) : m_lista(lista) { m_lista.IniciaCarga(); }
    ~CargaDeLista() { m_lista.TerminaCarga(); }
    CargaDeLista(const CargaDeLista&) = delete;
    CargaDeLista& operator=(const CargaDeLista&) = delete;

private:
    ListaPago& m_lista;
};

class ListaMemoria : public ListaPago {
public:
    explicit ListaMemoria(QString nombre = {}) : m_name(std::move(nombre)) {}
    QString Name() const override { return m_name; }
    void ClearColumnHeaders() override { m_headers.clear(); }
    void AddColumnHeader(const QString& titulo, int anchoTwips) override {
        m_headers.push_back({titulo, anchoTwips});
    }
    int ColumnHeadersCount() const override { return int(m_headers.size()); }
    QString ColumnHeaderText(int i) const { return m_headers.at(size_t(i)).first; }
    void ClearItems() override {
        m_items.clear();
        m_porClave.clear();
        m_porClaveAlDia = true;
        m_selected = -1;
    }
    int Count() const override { return int(m_items.size()); }
    int Add(const QString& clave, const QString& texto) override;
    int IndexOf(const QString& clave) const override;
    void Remove(int indice) override;
    QString Key(int indice) const override { return item(indice).key; }
    QString Text(int indice) const override { return item(indice).text; }
    QString SubItem(int indice, int sub) const override;
    void setSubItem(int indice, int sub, const QString& texto) override;
    bool Checked(int indice) const override { return item(indice).checked; }
    void setChecked(int indice, bool on) override { item(indice).checked = on; }
    QColor ForeColor(int indice) const override { return item(indice).fore; }
    void setForeColor(int indice, const QColor& color) override { item(indice).fore = color; }
    QString ToolTipText(int indice) const override { return item(indice).tip; }
    void setToolTipText(int indice, const QString& texto) override { item(indice).tip = texto; }
    QString Tag(int indice) const override { return item(indice).tag; }
    void setTag(int indice, const QString& tag) override { item(indice).tag = tag; }
    int SelectedIndex() const override { return m_selected; }
    void setSelectedIndex(int indice) override { m_selected = indice; }
    int SortKey() const override { return m_sortKey; }
    void setSortKey(int columna) override;
    bool Sorted() const override { return m_sorted; }
    void setSorted(bool on) override;

private:
    void ordena();
    int m_sortKey = 0;
    bool m_sorted = false;
    struct Item {
        QString key, text, tip, tag;
        QStringList subItems;
        bool checked = false;
        QColor fore = Qt::black;
    };
    Item& item(int indice);
    const Item& item(int indice) const;
    QString m_name;
    std::vector<std::pair<QString, int>> m_headers;
    std::vector<Item> m_items;
    // Keys folded to their index: a load adds thousands of keys, each checked unique. A removal
    // or a sort moves the indexes and leaves it to be built again when next asked.
    mutable QHash<QString, int> m_porClave;
    mutable bool m_porClaveAlDia = true;
    int m_selected = -1;
};

// A drop-down list of texts (the order to liquidate, business units, cash boxes).
class ListaDesplegable {
public:
    virtual ~ListaDesplegable() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const QString& texto, int indice = -1) = 0;
    virtual int ListCount() const = 0;
    virtual QString List(int indice) const = 0;
    virtual int ListIndex() const = 0; // -1 when nothing is chosen
    // Choosing an item raises the list's click in the form.
    virtual void setListIndex(int indice) = 0;
    virtual QString Text() const = 0;
    virtual bool Visible() const = 0;
    virtual void setVisible(bool on) = 0;
};

class DesplegableMemoria : public ListaDesplegable {
public:
    void Clear() override {
        m_items.clear();
        m_index = -1;
    }
    void AddItem(const QString& texto, int indice = -1) override {
        if (indice < 0 || indice >= m_items.size())
            m_items.append(texto);
        else
            m_items.insert(indice, texto);
    }
    int ListCount() const override { return int(m_items.size()); }
    QString List(int indice) const override { return m_items.value(indice); }
    int ListIndex() const override { return m_index; }
    void setListIndex(int indice) override { m_index = indice >= 0 && indice < m_items.size() ? indice : -1; }
    QString Text() const override { return m_items.value(m_index); }
    bool Visible() const override { return m_visible; }
    void setVisible(bool on) override { m_visible = on; }

private:
    QStringList m_items;
    int m_index = -1;
    bool m_visible = true;
};
