#pragma once
// File, path and grid utilities that several forms share.
#include <QString>
#include <cstdint>

namespace ModGlobal {

// Minutes as hours text with the configured separator (SeparadorHora): "25:00" for 1500;
// with "." the hours as a decimal number (90 -> "1.50"), the out-arguments then untouched.
QString FormateaMinutos(double minutos, int32_t& horas, int32_t& restoMinutos, bool forzarDosPuntos);

// A relative path made absolute against the program folder; folders come back ending in a separator.
QString ObtieneRutaAbsoluta(const QString& ruta);

// What LimpiaFilaGrilla needs of a grid control.
class CeldasGrilla {
public:
    virtual ~CeldasGrilla() = default;
    virtual int32_t Cols() const = 0;
    virtual void SetTextMatrix(int32_t fila, int32_t columna, const QString& texto) = 0;
};
// Empties the cells of a row from the first column given to the last one.
void LimpiaFilaGrilla(CeldasGrilla& grilla, int32_t fila, int32_t primeraColumna);

// Copies a file of any size byte for byte; false when the source cannot be read or the copy fails.
bool CopiaArchivo(const QString& origen, const QString& destino);
// The file (double quotes removed from the path) can be opened for reading.
bool ExisteArchivo(const QString& ruta);
// Opens a file, document or program with its associated program; normal or minimised.
void AbreArchivo(const QString& ruta, bool minimizado);
// Writes the mail footer "PiePag.htm" with the company name; its path, "" on failure.
QString GeneraArchivoPie();

} // namespace ModGlobal
