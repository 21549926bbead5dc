#pragma once
// Export of a query's rows to an Excel workbook: title lines, coloured header, formats by field
// type, row shading and SUM formulas, written with libxlsxwriter, then opened or saved.
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ModExportarExcel {

enum class ResultadoExportacion { Completa, Cancelada, SinFilas, Fallida };

// What the export shows while it runs: the banner (cancellable) by default.
class Progreso {
public:
    virtual ~Progreso() = default;
    virtual void inicio(const QString& titulo) = 0;
    // The three lines; true once the user has cancelled.
    virtual bool mostrar(const QString& linea1, const QString& linea2, const QString& linea3) = 0;
    virtual void cerrar() = 0;
};
// The banner lives with the widgets: they register how to build it. Without one the export
// still lets queued events run but shows nothing.
void setFabricaProgreso(std::function<std::unique_ptr<Progreso>()> fabrica);

// A caller's picture box: the bar is drawn into `imagen` and handed to `alDibujar`. No cancel.
struct PicProgreso {
    QImage imagen;
    std::function<void(const QImage&)> alDibujar;
};

// Module state, one export at a time.
extern QString mTitulo;
extern QString mSubtitulo;
extern double mFila;

// `Sql` may be rewritten by the database layer. `Mostrar` not 0 (or no `Archivo`): the workbook
// goes to the temporary folder and is opened; else it replaces `Archivo`. The seventh argument
// is not read.
ResultadoExportacion ExportarExcelPorRS(QString& Sql, int16_t Mostrar, const QString& Titulo,
                                        const QString& Subtitulo, const QString& Archivo,
                                        PicProgreso* PicProgreso, int16_t Reservado,
                                        const QString& CamposSuma);

// A new workbook of `Hojas` sheets (0 means 2) for the export in progress; false when it
// could not be created.
bool CrearLibroExcel(int16_t& Hojas);
// Title and subtitle lines, the header row with the captions; remembers the widths and sets
// mFila to the header row. `Columnas` is the number of exported fields + 1.
void FormatearTituloExcel(int16_t Columnas, const QStringList& Titulos, const std::vector<int32_t>& Anchos);

// A new "Exportacion_yyyyMMdd_hhmmss.xlsx" of the temporary folder, created exclusively, after the
// old exports are removed.
QString LibroTemporal();
// Opens a written workbook with its program; when none opens it the clerk is told where it lies.
bool AbrirLibro(const QString& ruta);
// Removes this program's exports older than a day from the temporary folder.
void LimpiarLibrosViejos();

// Column letters of a zero-based index: 0 "A", 26 "AA", 16383 "XFD"; "" beyond.
QString LetraColumnaExcel(int32_t Indice);

// Refresh interval of the progress display (tests use 0: every record).
void setIntervaloRefresco(int milisegundos);

} // namespace ModExportarExcel
