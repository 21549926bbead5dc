#pragma once
// How one value of a query becomes one sheet cell: kind, number format, and the width of the
// text Excel would show (for the computed AutoFit). Shared with the export's benchmark.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>

// libxlsxwriter's own types (its structs carry the same names as their typedefs).
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace ModExportarExcel::celdas {

enum class Formato : uint8_t { General, Importe, Texto, FechaHora, Fecha, Hora };
constexpr int kFormatos = 6;
const char* textoFormato(Formato f); // Excel's number format, nullptr for the general one

enum class Clase : uint8_t { Numero, Fecha, Texto };

struct Columna {
    Clase clase = Clase::Texto;
    Formato formatoNulo = Formato::Texto; // what an empty cell of the column keeps
    bool esHora = false;                  // a time type: only the time of day
    bool fhUltimoCosto = false;           // the field that always shows a date only
};
Columna columnaDe(const QString& nombre, int tipoAdo);

struct Celda {
    enum class Tipo : uint8_t { Vacia, Numero, Cadena } tipo = Tipo::Vacia;
    Formato formato = Formato::General;
    double numero = 0;
    QString texto;
    int largo = 0;      // characters Excel shows
    bool fecha = false; // a date or time cell (the sheet is then fitted)
    // An amount or an integer as it was read: `entero` units of 10^-`escala` (4 for an amount, 0 for
    // an integer); -1 when it came otherwise (then `cifra` holds it when it was a decimal text).
    int64_t entero = 0;
    int escala = -1;
    // A number read as a decimal text, or any figure past 15 significant digits ("-1234.56", "."
    // decimal); such a figure goes as this text (Excel keeps 15 and would change it).
    QString cifra;
    bool cifraComoTexto = false;
};
void clasifica(const QVariant& valor, const Columna& columna, Celda& celda);

// The formats of a workbook, made once (each enters the styles when first used): both exports
// write their cells, header and totals with these.
class TablaFormatos {
public:
    explicit TablaFormatos(lxw_workbook* libro);
    // A data cell's number format, plain or shaded.
    lxw_format* de(Formato f, bool sombra) const { return m_f[int(f)][sombra ? 1 : 0]; }
    // The column names: bold white on blue, thin borders.
    lxw_format* cabecera() const { return m_cabecera; }
    // The sheet's title and subtitle: bold red, 16 points.
    lxw_format* titulo() const { return m_titulo; }
    // A total row's cell: the column's number format, bold.
    lxw_format* total(Formato f) const { return m_total[int(f)]; }

private:
    lxw_format* m_f[kFormatos][2] = {};
    lxw_format* m_total[kFormatos] = {};
    lxw_format* m_cabecera = nullptr;
    lxw_format* m_titulo = nullptr;
};
// Writes a classified cell: a blank, the number, or the text (cut at Excel's 32.767 characters).
void escribeCelda(lxw_worksheet* hoja, uint32_t fila, uint16_t columna, const Celda& celda,
                  const TablaFormatos& formatos, bool sombra);

// Significant digits of a decimal figure ("0.0100" has 1, "10000000000000.01" has 16).
int digitosSignificativos(const QString& cifra);
// A decimal figure as the region writes it, grouped when `miles`, with at least `decimales`.
QString cifraRegional(const QString& cifra, bool miles, int decimales);

// Excel's serial of a moment (1900 system, with its leap-year fault before March 1900).
double serialExcel(const QDate& fecha, const QTime& hora);
// The width of a column from the field's defined size: raised to 500, / 90, at most 255.
double anchoPorTamano(long definedSize);
// Characters Excel shows for a number in the general format and in "#,##0.00".
int largoGeneral(double valor);
int largoImporte(double valor);

} // namespace ModExportarExcel::celdas
