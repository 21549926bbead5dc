/*
 * Turns money amounts into text in two ways: as figures with a chosen number of decimals, and as
 * Spanish words. The figure path settles the number of decimals, reads the text as a Currency,
 * formats it and then fits it to a width. The word path splits the amount at the regional decimal
 * separator, spells the whole part in groups of three digits and writes the cents as a fraction of
 * 100. Global and regional settings are read during the call, so a change in them shows in the
 * next result.
 */
#include "core/modglobal_format.h"
#include "core/decimales.h"

#include "core/login_context.h"
#include "ext/ext_funciones.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/regional.h"
#include "platform/text.h"

#include <array>
#include <cstdlib>

using platform::Currency;

namespace ModGlobal {
namespace {

constexpr int kAnchoMaximo = 25;

// The order of the tests matters: -1 becomes the configured value first, so a configured 0 goes on
// to mean the regional currency digits, and whatever is still negative ends as 0. FmtMoneda deals
// with -3 before coming here.
int decimalesEfectivos(int decimales) {
    if (decimales < -3)
        throw platform::VbError(platform::err::InvalidProcedureCall,
                                QStringLiteral("Llamada a procedimiento o argumento no válido"));
    int d = decimales;
    if (d == -1) d = static_cast<int>(platform::Val(gCantidadDecimales));
    if (d == 0) d = platform::RegionalSettings::current().currencyDigits;
    if (d < 0) d = 0; // -2, or a negative configuration
    return d;
}

QString formatea(Currency valor, int d, bool separadores) {
    // With d = 6 the value is written with four decimals and "00" is appended.
    QString texto = valor.toString(std::min(d, 4), separadores);
    // Currency keeps four decimals: further ones can only be zeros.
    if (d > 4) texto += QString(d - 4, u'0');
    return texto;
}

// The width is input and output: 40 becomes 25 in the caller's variable too, while 0 or less
// leaves both text and variable alone.
QString ajustaAncho(QString texto, int16_t& ancho) {
    if (ancho > 0) {
        if (ancho > kAnchoMaximo) ancho = kAnchoMaximo;
        texto = gFunciones().AjustaDerecha(texto, ancho);
    }
    return texto;
}

const std::array<const char*, 10> kUnidades = {"",      "un",   "dos",   "tres", "cuatro",
                                               "cinco", "seis", "siete", "ocho", "nueve"};
const std::array<const char*, 10> kDecenas = {"",          "diez",    "veinte",  "treinta", "cuarenta",
                                              "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
const std::array<const char*, 10> kDecenasY = {
    "",           "dieci",      "veinti",     "treinta y ", "cuarenta y ", "cincuenta y ",
    "sesenta y ", "setenta y ", "ochenta y ", "noventa y "};
const std::array<const char*, 10> kCentenas = {
    "",           "ciento",      "doscientos",  "trescientos", "cuatrocientos",
    "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos"};
const std::array<const char*, 6> kOnceAQuince = {"", "once", "doce", "trece", "catorce", "quince"};

// Expects three digit characters, which index the word tables directly. "115" gives "ciento
// quince" and "021" gives " veintiun"; the caller collapses the stray blanks at the end.
QString palabrasGrupo(const QString& grupo) {
    const int h = grupo[0].digitValue(), t = grupo[1].digitValue(), u = grupo[2].digitValue();
    QString centena;
    if (h == 1)
        centena = grupo == QStringLiteral("100") ? QStringLiteral("cien") : QStringLiteral("ciento");
    else
        centena = QString::fromLatin1(kCentenas[h]);
    QString resto;
    const int tu = t * 10 + u;
    if (u == 0)
        resto = QString::fromLatin1(kDecenas[t]);
    else if (tu >= 11 && tu <= 15)
        resto = QString::fromLatin1(kOnceAQuince[tu - 10]);
    else
        resto = QString::fromLatin1(kDecenasY[t]) + QString::fromLatin1(kUnidades[u]);
    return centena + u' ' + resto;
}

QString reduceBlancos(const QString& s) {
    return s.simplified();
}

} // namespace

int DecimalesConfigurados() {
    return decimalesEfectivos(-1);
}

QString FmtMoneda(const QString& importe, int decimales, bool separadores, int16_t& ancho) {
    // Returns before the text is parsed or the width applied, so even text that is not a number
    // passes unchanged.
    if (decimales == -3) return importe;
    const int d = decimalesEfectivos(decimales);
    const auto valor = gFunciones().LeeNumero(importe);
    if (!valor)
        throw platform::VbError(platform::err::TypeMismatch, QStringLiteral("No coinciden los tipos"));
    return ajustaAncho(formatea(*valor, d, separadores), ancho);
}

QString FmtMoneda(const QString& importe, int decimales, bool separadores) {
    int16_t ancho = 0;
    return FmtMoneda(importe, decimales, separadores, ancho);
}

QString FmtMoneda(Currency importe, int decimales, bool separadores) {
    // There is no source text to hand back here, so -3 writes the four stored decimals without
    // separators.
    if (decimales == -3) return importe.toString(4, false);
    return formatea(importe, decimalesEfectivos(decimales), separadores);
}

QString EnteroALetras(const QString& entero) {
    const Currency leido = gFunciones().TextoANumero(entero);
    const bool negativo = leido.raw() < 0;
    // The division drops the fraction without rounding: 1999.99 counts as 1999, and anything under
    // one unit reads "cero".
    const int64_t v = std::llabs(leido.raw()) / Currency::kScale;
    if (v < 1) return QStringLiteral("cero");
    // Words cover four groups of three digits; beyond that the figures are written.
    if (v > 999999999999LL) return (negativo ? QStringLiteral("menos ") : QString()) + QString::number(v);

    // Padding to twelve digits puts the units in group 1, thousands in 2, millions in 3 and
    // thousands of millions in 4. The loop below then lowers n to the highest group that is not
    // "000".
    const QString digitos = QString::number(v).rightJustified(12, u'0');
    auto grupo = [&](int i) { return digitos.mid(12 - 3 * i, 3); };
    int n = 4;
    while (n > 1 && grupo(n) == QStringLiteral("000"))
        --n;

    QString texto;
    // Builds the text from right to left. For 1500000, step 1 leaves " mil " because group 2 is
    // "500", step 2 puts "quinientos" and then "un millon " in front, and step 3 adds nothing.
    for (int i = 1; i <= n; ++i) {
        // From 1000000 to 1999999 step 2 has already written "un millon", so group 3 must not add
        // a second "un".
        const bool soloUnMillon = i == 3 && v >= 1000000 && v <= 1999999;
        if (!soloUnMillon) texto = palabrasGrupo(grupo(i)) + u' ' + texto;
        if ((i == 1 || i == 3) && i < 4 && grupo(i + 1) != QStringLiteral("000"))
            texto = QStringLiteral(" mil ") + texto;
        // The test uses the whole value, not group 3: 1000000000 has "000" there and still reads
        // "un mil millones".
        if (i == 2 && v > 999999)
            texto = (v > 1999999 ? QStringLiteral(" millones ") : QStringLiteral("un millon ")) + texto;
    }
    texto = reduceBlancos(texto);
    return negativo ? QStringLiteral("menos ") + texto : texto;
}

QString ConvierteImporteALetras(const QString& importe, int ancho, const QString& moneda, const QString&) {
    const QString m =
        moneda.trimmed().isEmpty() ? QStringLiteral(" ") : QStringLiteral(" ") + moneda.trimmed() + u' ';
    const QChar s = platform::RegionalSettings::current().decimalSeparator;
    const int w = std::max(ancho, 0);
    auto enAncho = [&](const QString& t) { return w != 0 ? gFunciones().AjustaIzquierda(t, w) : t; };

    QString a = importe;
    a.remove(u' ');
    const int pos = int(a.indexOf(s));
    if (pos < 0) return enAncho(platform::RTrim(EnteroALetras(a) + m)) + QStringLiteral(" con 00/100");

    QString parteEntera;
    QString centavos;
    if (const auto valor = gFunciones().LeeNumero(a)) {
        // The same rounding as the figures beside the words.
        const Currency r = valor->rounded(2);
        // Both parts come from the rounded amount so that a carry reaches the words: with a
        // decimal comma, "9,996" becomes 10.00 and yields "10" and "00".
        const int64_t abs = std::llabs(r.raw());
        parteEntera =
            (r.raw() < 0 ? QStringLiteral("-") : QString()) + QString::number(abs / Currency::kScale);
        centavos = QString::number((abs % Currency::kScale) / 100).rightJustified(2, u'0');
    } else {
        parteEntera = a.left(pos);
        // Padding before the cut makes a single digit count as tenths: "5" becomes "5000" and then
        // "50".
        centavos = (a.mid(pos + 1) + QStringLiteral("000")).left(2);
    }
    QString texto;
    if (platform::Val(centavos) >= 1)
        texto = platform::RTrim(EnteroALetras(parteEntera) + m + QStringLiteral("con ") + centavos +
                                QStringLiteral("/100"));
    else
        texto = platform::RTrim(EnteroALetras(parteEntera) + m);
    return enAncho(texto);
}

} // namespace ModGlobal
