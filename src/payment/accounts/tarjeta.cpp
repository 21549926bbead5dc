/*
 * Tells a card reader's stripe from a typed number and cuts the useful text out of either.
 */
#include "payment/accounts/tarjeta.h"

#include "ext/ext_funciones.h"

namespace ModMediosDePago {

bool EsBandaTarjeta(const QString& texto) {
    return texto.trimmed().startsWith(QLatin1String("%b"), Qt::CaseInsensitive);
}

std::optional<BandaTarjeta> LeeBandaTarjeta(const QString& texto) {
    if (!EsBandaTarjeta(texto)) return std::nullopt;
    const QString resto = texto.trimmed().mid(2);
    const qsizetype primero = resto.indexOf(u'&');
    // Covers a missing "&" (-1) as well as a short number. "%B1234&TITULAR&99" gives 1234 and
    // TITULAR.
    if (primero < 2) return std::nullopt;
    // A stripe with one "&" gives the rest of the text as the holder's.
    const qsizetype segundo = resto.indexOf(u'&', primero + 1);
    return BandaTarjeta{resto.left(primero),
                        segundo < 0 ? resto.mid(primero + 1) : resto.mid(primero + 1, segundo - primero - 1)};
}

QString NumeroTarjetaTecleado(const QString& texto) {
    const QString t = texto.trimmed();
    // Length is judged on the trimmed text, but a short text goes back with its spaces.
    if (t.size() <= 10) return texto;
    return gFunciones().LimpiarTexto(t).left(10);
}

} // namespace ModMediosDePago
