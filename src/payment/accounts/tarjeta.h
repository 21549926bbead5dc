#pragma once
// What the card coupon form reads from its card-number box: a card reader's stripe or a number
// typed by hand.
#include <QString>
#include <optional>

namespace ModMediosDePago {

struct BandaTarjeta {
    QString numero;        // text before the first "&"
    QString observaciones; // text between the first and the second "&" (or to the end)
};

// The trimmed text begins with "%b" in any case.
bool EsBandaTarjeta(const QString& texto);
// The card number and the holder's text of a stripe; nullopt when it has no "&" or the number
// is shorter than two characters.
std::optional<BandaTarjeta> LeeBandaTarjeta(const QString& texto);
// A typed number longer than 10 characters, cleaned up and cut to its first 10; a shorter text
// comes back as it is.
QString NumeroTarjetaTecleado(const QString& texto);

} // namespace ModMediosDePago
