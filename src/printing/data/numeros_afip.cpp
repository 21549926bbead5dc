/*
 * Turns voucher data into the forms the tax agency works with: fixed-width numbers without a
 * decimal separator, document type numbers and voucher type numbers. The three functions don't
 * call each other and share no state beyond the decimal separator setting, which only the number
 * formatter reads. Unrecognised input raises no error: document types fall back to 99 and voucher
 * types to 0, so a caller has to test for those values.
 */
#include "printing/data/numeros_afip.h"

#include "core/modglobal_convert.h"
#include "platform/numbers.h"
#include "platform/text.h"

#include <QRegularExpression>
#include <array>
#include <utility>

namespace FmtNroAS400 {

// Splits the text at the configured separator, pads or cuts each half separately and joins them
// with the decimal point implied. With 8 and 2 digits, "12,5" gives "00000012" and "50", so
// "0000001250". The text must use the configured separator; otherwise no split happens and the
// decimals come out as zeros.
QString FormateaNumeroFijo(const QString& TextoNumero, int16_t DigitosEnteros, int16_t DigitosDecimales) {
    const QString separador = ModGlobal::ObtieneSeparadorDecimal() == QStringLiteral(",")
                                  ? QStringLiteral(",")
                                  : QStringLiteral(".");
    const int decimales = std::max<int>(0, DigitosDecimales);
    QString entero;
    QString decimal;
    const int p = platform::InStr(TextoNumero, separador);
    if (p > 0) {
        entero = platform::Left(TextoNumero, p - 1);
        decimal = platform::Mid(TextoNumero, p + 1);
        // Extra decimals are cut, not rounded: "1,999" with two decimals keeps "99".
        const int largo = platform::Len(platform::Trim(decimal));
        if (largo < decimales)
            decimal += platform::String(decimales - largo, u'0');
        else
            decimal = platform::Left(decimal, decimales);
    } else {
        entero = TextoNumero;
        decimal = platform::String(decimales, u'0');
    }
    const double valor = platform::Val(entero);
    // With zero or fewer integer digits requested, the integer part gets no zero padding.
    QString parteEntera = DigitosEnteros > 0 ? platform::Format(valor, platform::String(DigitosEnteros, u'0'))
                                             : platform::Format(valor, QStringLiteral("General Number"));
    decimal = platform::Trim(decimal);
    // A value between -1 and 0 has a zero integer part: its sign would be lost ("-0,5").
    static const QRegularExpression cifraNoCero(QStringLiteral("[1-9]"));
    // The sign is added on top of the requested digits, so "-0,5" with 3 and 2 gives "-00050".
    // Requiring a nonzero decimal that survived the cut keeps "-0,00" unsigned.
    if (!parteEntera.startsWith(u'-') && platform::LTrim(entero).startsWith(u'-') && valor == 0.0 &&
        decimal.contains(cifraNoCero))
        parteEntera.prepend(u'-');
    return parteEntera + decimal;
}

int16_t ObtieneTipoDocAfip(const QString& TipoDocumento) {
    // The voucher's column holds four characters: a passport is written "PAS" there.
    static const std::array<std::pair<const char*, int16_t>, 8> nombres{{{"CUIT", 80},
                                                                          {"CUIL", 86},
                                                                          {"CDI", 87},
                                                                          {"LE", 89},
                                                                          {"LC", 90},
                                                                          {"PAS", 94},
                                                                          {"PASAPORTE", 94},
                                                                          {"DNI", 96}}};
    const QString t = TipoDocumento.trimmed().toUpper();
    for (const auto& [nombre, codigo] : nombres)
        if (t == QLatin1String(nombre)) return codigo;
    // The agency's own numbers: identity cards of the provinces (0 to 24), migration certificate,
    // and 80 to 96, 99.
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,2}$"));
    // Names are tried first; only one or two bare digits count as a number, so "96" passes through
    // while "25" or an empty text ends as 99.
    if (numero.match(t).hasMatch()) {
        const int n = t.toInt();
        if (n <= 24 || n == 30 || (n >= 80 && n <= 96) || n == 99) return int16_t(n);
    }
    return 99;
}

} // namespace FmtNroAS400

namespace Stuff10 {

// Adds the document's position to the first number of its letter's group: a credit note of letter
// B is 6 + 2 = 8, or 206 + 2 = 208 with FacturaCredito set.
int16_t ObtieneCodigoCpteAfip(const QString& TipoComprobante, const QString& Letra, bool FacturaCredito) {
    const QString tipo = TipoComprobante.trimmed().toUpper();
    int posicion; // invoice 0, debit note 1, credit note 2
    if (tipo == QLatin1String("FC") || tipo == QLatin1String("FCE"))
        posicion = 0;
    else if (tipo == QLatin1String("ND"))
        posicion = 1;
    else if (tipo == QLatin1String("NC"))
        posicion = 2;
    else
        return 0;
    const QString letra = Letra.trimmed().toUpper();
    int base = 0;
    // The flag alone chooses the group; "FCE" counts as a plain invoice here. Letters E and M have
    // no group under the flag and give 0.
    if (FacturaCredito) {
        if (letra == QLatin1String("A"))
            base = 201;
        else if (letra == QLatin1String("B"))
            base = 206;
        else if (letra == QLatin1String("C"))
            base = 211;
    } else {
        if (letra == QLatin1String("A"))
            base = 1;
        else if (letra == QLatin1String("B"))
            base = 6;
        else if (letra == QLatin1String("C"))
            base = 11;
        else if (letra == QLatin1String("E"))
            base = 19;
        else if (letra == QLatin1String("M"))
            base = 51;
    }
    // A base of 0 marks an unknown letter and must not have the position added, or a debit note
    // would come back as 1, the number of an A invoice.
    return base == 0 ? int16_t(0) : int16_t(base + posicion);
}

} // namespace Stuff10
