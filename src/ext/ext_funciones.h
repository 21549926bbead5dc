#pragma once
// Text, number, field and path operations that the whole program shares, the error question
// and the enciphering of stored credentials. One program-wide instance: gFunciones().
#include "platform/currency.h"
#include "platform/errors.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>

class QObject;

class ExtFunciones {
public:
    // Field to text: a null or missing value gives "".
    QString CampoATexto(const QVariant& valor) const;
    QString TextoCampo(const QVariant& valor) const { return CampoATexto(valor); }

    // Text to number in the regional form, thousands separators allowed; a text that holds no
    // number gives 0. A text such as "659.4944", whose "." cannot be a thousands separator,
    // is read with "." as the decimal point.
    platform::Currency TextoANumero(const QString& texto) const;
    platform::Currency TextoAImporte(const QString& texto) const { return TextoANumero(texto); }
    // The same reading, nullopt when the text is not a number ("" reads as 0).
    std::optional<platform::Currency> LeeNumero(const QString& texto) const;
    // Text to whole number (half to even); 0 when the text holds no number.
    int64_t TextoAEntero(const QString& texto) const;

    // Exactly `ancho` characters: the text at the left, blanks behind, a longer text cut behind.
    QString AjustaIzquierda(const QString& texto, int ancho) const;
    QString Rellenar(const QString& texto, int ancho) const { return AjustaIzquierda(texto, ancho); }
    QString Ensanchar(const QString& texto, int ancho) const { return AjustaIzquierda(texto, ancho); }
    // Exactly `ancho` characters with the text at the right; a longer text keeps its first characters.
    QString AjustaDerecha(const QString& texto, int ancho) const;
    QString AlinearDerecha(const QString& texto, int ancho) const { return AjustaDerecha(texto, ancho); }
    // Blanks in front up to `ancho`; a longer text is left whole.
    QString RellenaIzquierda(const QString& texto, int ancho) const;
    // At most `largo` characters.
    QString Cortar(const QString& texto, int largo) const;

    // Number of blank-separated words.
    int CuentaPalabras(const QString& texto) const;
    // Every occurrence of each given text removed.
    QString QuitaCaracteres(const QString& texto, const QString& a, const QString& b = {},
                            const QString& c = {}) const;
    QString QuitaCaracteres(const QString& texto, const QStringList& quitar) const;
    // Every occurrence replaced, ignoring case.
    QString Reemplaza(const QString& texto, const QString& buscar, const QString& poner) const;
    QString Reemplazar(const QString& texto, const QString& buscar, const QString& poner) const {
        return Reemplaza(texto, buscar, poner);
    }
    // The text of a fixed-width field without its fill (blanks and NULs on either side).
    QString QuitaRelleno(const QString& campo) const;
    QString TextoCampoFijo(const QString& campo) const { return QuitaRelleno(campo); }
    // Control characters removed and blanks trimmed: empty when nothing printable is left.
    QString LimpiarTexto(const QString& texto) const;
    // Clean-up of dispatch fields: LimpiarTexto, double quotes and "|" removed too.
    QString TextoDespacho(const QString& texto) const;
    // The value is in the list (trimmed, ignoring case).
    bool EnLista(const QString& valor, const QStringList& lista) const;

    // Lookup code in stored form: a numeric code right-aligned in blanks (leading zeros dropped,
    // never cut), any other code trimmed. Applying it twice gives the same result.
    QString FormatoCodigo(const QString& codigo, int ancho) const;
    QString CodigoFijo(const QString& codigo, int ancho) const { return FormatoCodigo(codigo, ancho); }

    // Error question: Abort, Retry and Ignore unless another style is given. Returns the
    // button (4 Retry, 5 Ignore, anything else leave); 0 when the error number is 0.
    int PreguntaError(const platform::VbError& error, std::optional<int> botones = std::nullopt,
                      const QString& rutina = {}) const;
    // Where each answered error question is logged (installed at start-up: the error log).
    using RegistroPregunta =
        std::function<void(const QString& rutina, const QString& mensaje, int respuesta)>;
    static void EstableceRegistroPreguntas(RegistroPregunta registro);
    int TratarError(const platform::VbError& error, std::optional<int> botones = std::nullopt,
                    const QString& rutina = {}) const {
        return PreguntaError(error, botones, rutina);
    }

    // Values of passwords in a text ("Password=...", "PWD=...", "@Password=...;") replaced by
    // "***", so that error texts can be shown and logged.
    QString OcultaClaves(const QString& texto) const;

    // Credentials kept for later sending: one line without commas or double quotes.
    QString Cifra(const QString& plano) const;
    // A text that is not ours (no prefix) comes back unchanged; a damaged one gives "". A key
    // file that others may read raises error 75 with a message (nothing is deciphered with it).
    QString Descifra(const QString& cifrado) const;

    // The folder ending in exactly one separator; "" stays "".
    QString Carpeta(const QString& carpeta) const;
    QString RutaConBarra(const QString& carpeta) const { return Carpeta(carpeta); }
    QString CarpetaConBarra(const QString& carpeta) const { return Carpeta(carpeta); }
    // Without a path: the program folder.
    QString Carpeta() const { return CarpetaPrograma(); }
    // The program folder, ending in a separator.
    QString CarpetaPrograma() const;
    // "C:\a\b.txt" -> "b.txt"; extension without the dot ("txt"), "" when none.
    QString NombreArchivo(const QString& ruta) const;
    QString Extension(const QString& ruta) const;

    // The date dialog: a calendar opened on the date in `fecha` (today when it holds none). True
    // with the chosen date in `fecha` as "dd/mm/yyyy"; false, `fecha` untouched, on cancel.
    bool DialogoFecha(QString& fecha) const;

    // Set-up every window receives when it loads: nothing is needed here.
    void PreparaFormulario(QObject* formulario, bool opcion = false) const;
};

ExtFunciones& gFunciones();
