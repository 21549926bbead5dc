#pragma once
// A page's rows besides the records: subtotals per group (value, or week, month, year of a
// date), a view's totals by function and the row marks. Works on cell texts; the control copies
// them in and out of its grid.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace datagrid {

// "2025-03-S3", "2025-03", "2025" or the text as it stands.
QString ClaveGrupoPeriodo(const QString& texto, const QString& funcion);

// A total past an amount's limit: left blank, and told (the group's text, empty for the general
// one, and the column).
struct TotalDesbordado {
    QString grupo;
    int columna = -1;
};
// The message of totals past the limit, naming each column (by its heading) and group.
QString MensajeTotalesDesbordados(const std::vector<TotalDesbordado>& desbordes, const QStringList& encabezados);

struct Subtotales {
    bool aplicado = false;          // false: the page stays as it was
    std::vector<QStringList> filas; // the new data rows 1..n+m, whole rows
    std::vector<int> filasSubtotal; // grid rows of the subtotal rows
    QString FilasSubtotal;          // "|4||9|"
    int registros = 0;
    int grupos = 0;
    std::vector<TotalDesbordado> desbordes;
    QString etiqueta() const {
        return QStringLiteral("Total Reg: %1  (%2 grupos)").arg(registros).arg(grupos);
    }
};

// `datos` holds rows 1..n (every column); `g` the group column; `columnas` the subtotalled ones,
// each with its function code in `funciones` (1 SUMA when missing).
Subtotales CalcularSubtotales(const std::vector<QStringList>& datos, int g, const std::vector<int>& columnas,
                              const QString& funcion, int decimales, bool miles,
                              const std::vector<int>& funciones = {});

// One column's total by function code (an empty cell counts as a row, not as a value). A sum past
// an amount's limit is empty, with `desborda` set.
QString TotalColumna(const std::vector<QString>& celdas, int funcion, int decimales, bool miles,
                     bool* desborda = nullptr);

// Function codes of the totals: 1 SUMA, 2 COUNT, 3 AVG, 4 MAX, 5 MIN.
QString NombreFuncionTotal(int indice);
int IndiceFuncionTotal(const QString& nombre);

struct TotalPorFuncion {
    int columna = -1;
    int funcion = 1;
};

struct FilasTotales {
    std::vector<QStringList> filas; // group rows, then "TOTAL GENERAL"
    std::vector<TotalDesbordado> desbordes;
};

// Rows appended below the page: one per run of the group column, then the grand row.
FilasTotales CalcularTotalesPorFuncion(const std::vector<QStringList>& datos, int g,
                                       const QString& campoGrupo, const std::vector<TotalPorFuncion>& totales,
                                       int columnas);

// Marks by the row's texts: a record keeps its mark wherever it stands, and another record
// standing at its place on another page is not marked.
class MarcasFilas {
public:
    void marcar(const QStringList& textos, long color);
    long color(const QStringList& textos) const; // -1 when unmarked
    void quitar(const QStringList& textos);
    void vaciar() { m_marcas.clear(); }
    int cantidad() const { return int(m_marcas.size()); }

private:
    std::vector<std::pair<QStringList, long>> m_marcas;
};

} // namespace datagrid
