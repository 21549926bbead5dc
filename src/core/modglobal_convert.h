#pragma once
// Small conversions that many routines share; none keeps state or shows a message.
#include "db/statements.h"

#include <QColor>
#include <QString>
#include <cstdint>

class QImage;

namespace ModGlobal {

// A yes/no text as a Boolean. An empty text becomes "0", also in the caller's variable.
bool ConvierteABooleano(QString& texto, bool defecto);
inline bool ConvierteABooleano(const QString& texto, bool defecto) {
    QString copia = texto;
    return ConvierteABooleano(copia, defecto);
}

// Date and time patterns of audit and log texts (the date-and-time one lives with the error rows
// that write it, in db/statements.h).
QString ObtieneFormatoFecha();     // "dd/mm/yy"
QString ObtieneFormatoHora();      // "hh:mm"

// The token at a position (from 1) of a text split by a one-character separator, trimmed;
// empty tokens count, a position out of range gives "".
QString ObtieneToken(const QString& texto, int32_t posicion, const QString& separador);

// "," or ".": the regional decimal separator.
QString ObtieneSeparadorDecimal();
// Days of a month (28 to 31); month and year as 16-bit numbers (VbError 13/6 otherwise).
int16_t ObtieneDiasDelMes(const QString& mes, const QString& anio);
bool ContieneApostrofo(const QString& texto);
// The file can be opened for reading.
bool PuedeAbrirArchivo(const QString& ruta);

// Percentage bar over a caption on a picture: the part of the caption under the bar inverted.
// `color` is the old 0x00BBGGRR form.
void DibujaBarraProgreso(QImage& caja, double porcentaje, uint32_t color, const QString& leyenda,
                         const QColor& fondo = Qt::white);

} // namespace ModGlobal
