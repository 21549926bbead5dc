/*
 * Turns texts into Booleans, tokens and day counts, answers small questions about texts and files,
 * and paints a progress bar. The routines do not call one another and share no state. Apart from
 * the caller's own text or picture, which two of them change, results go back by value.
 */
#include "core/modglobal_convert.h"

#include "platform/dates.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/regional.h"
#include "platform/text.h"

#include <QFile>
#include <unistd.h>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace ModGlobal {

bool ConvierteABooleano(QString& texto, bool defecto) {
    if (texto.isEmpty()) texto = QStringLiteral("0");
    const QString t = texto.toUpper();
    // The default decides only unknown words: "maybe" gives true here and false below. Empty text
    // has already become "0", so it is false either way.
    if (defecto) {
        static const QStringList falsos = {QStringLiteral("FALSE"), QStringLiteral("FALSO"),
                                           QStringLiteral("0"), QStringLiteral("NO"), QStringLiteral("N")};
        return !falsos.contains(t);
    }
    static const QStringList verdaderos = {QStringLiteral("TRUE"), QStringLiteral("VERDADERO"),
                                           QStringLiteral("-1"),   QStringLiteral("1"),
                                           QStringLiteral("SI"),   QStringLiteral("S")};
    return verdaderos.contains(t);
}

QString ObtieneFormatoFecha() {
    return QStringLiteral("dd/mm/yy");
}
QString ObtieneFormatoHora() {
    return QStringLiteral("hh:mm");
}

QString ObtieneToken(const QString& texto, int32_t posicion, const QString& separador) {
    QString resto = platform::Trim(texto);
    if (posicion < 1) return {};
    int numero = 0;
    while (!resto.isEmpty()) {
        // An empty separator counts as not found, so the whole text is token 1.
        const int p = separador.isEmpty() ? -1 : int(resto.indexOf(separador, 0, Qt::CaseInsensitive));
        ++numero;
        if (p < 0) return numero == posicion ? resto : QString();
        const QString token = platform::Trim(resto.left(p));
        if (numero == posicion) return token;
        // Trimming the rest makes a run of blanks act as one separator when the separator is
        // itself a blank; with commas, "a,,b" still has an empty token 2.
        resto = platform::Trim(resto.mid(p + separador.size()));
    }
    return {};
}

QString ObtieneSeparadorDecimal() {
    return platform::RegionalSettings::current().decimalSeparator == u',' ? QStringLiteral(",")
                                                                          : QStringLiteral(".");
}

// Leap years need no table: "2" and "2024" go to 1 March, then back to 29 February, giving 29.
int16_t ObtieneDiasDelMes(const QString& mes, const QString& anio) {
    const int16_t m = platform::CInt(QVariant(mes));
    const int16_t a = platform::CInt(QVariant(anio));
    // First day of the month, plus one month, minus one day.
    return static_cast<int16_t>(platform::DateSerial(a, m, 1).addMonths(1).addDays(-1).day());
}

bool ContieneApostrofo(const QString& texto) {
    return texto.contains(u'\'');
}

bool PuedeAbrirArchivo(const QString& ruta) {
    if (ruta.isEmpty()) return false;
    const QString real = platform::paths::findCaseInsensitive(ruta);
    // Asked without opening it (a descriptor on an open database file would drop its locks).
    return QFileInfo(real).isFile() && ::access(QFile::encodeName(real).constData(), R_OK) == 0;
}

void DibujaBarraProgreso(QImage& caja, double porcentaje, uint32_t color, const QString& leyenda,
                         const QColor& fondo) {
    if (caja.isNull()) return;
    caja.fill(fondo);
    const QString pct = porcentaje == 0 ? QString() : QString::number(platform::Round(porcentaje, 0), 'f', 0);
    const QString texto = leyenda + u' ' + pct + u'%';
    QPainter p(&caja);
    const QFontMetrics fm(p.font());
    const int ancho = caja.width();
    const int alto = caja.height();
    const int x = ancho / 2 - fm.horizontalAdvance(texto) / 2;
    // drawText places the baseline, not the top, hence the added ascent.
    const int y = (alto - fm.height()) / 2 + fm.ascent();
    p.setPen(Qt::black);
    p.drawText(x, y, texto);
    // Not-exclusive-or pen: the caption under the bar shows inverted.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    // Red sits in the lowest byte, so 0x0000FF paints red. On white the operation yields the pen
    // colour itself, on black its inverse; the caption must therefore be drawn first.
    const QColor pluma(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    const double limite = std::clamp(porcentaje, 0.0, 100.0);
    // Rounds to the nearest pixel: 33.3 percent of 200 gives 67. Only the bar is limited to 0-100,
    // not the caption's figure.
    const int hasta = int(ancho * limite / 100.0 + 0.5);
    if (hasta > 0) p.fillRect(QRect(0, 0, hasta, alto), pluma);
}

} // namespace ModGlobal
