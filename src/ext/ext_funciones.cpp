/*
 * Converts and trims text, numbers and paths, asks the user about errors and hands credentials to
 * the cipher. The methods build on one another: number conversions go through LeeNumero, dispatch
 * text through LimpiarTexto, numeric codes through RellenaIzquierda. The object itself holds no
 * data; the state shared here is the log callback, which starts empty, so questions asked before
 * it is installed are answered but not logged. Passwords in an error's description are masked
 * before the message reaches the box or the log.
 */
#include "ext/ext_funciones.h"

#include "ext/ext_cifrado.h"
#include "platform/archivo_danado.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/regional.h"
#include "platform/text.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

using platform::Currency;

namespace {

// Only ASCII digits count; QChar::isDigit would also accept those of other scripts.
bool esDigito(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

QString ExtFunciones::CampoATexto(const QVariant& valor) const {
    if (!valor.isValid() || valor.isNull()) return {};
    switch (valor.typeId()) {
    case QMetaType::QString:
        return valor.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(valor.toByteArray());
    default:
        return platform::CStr(valor);
    }
}

std::optional<Currency> ExtFunciones::LeeNumero(const QString& texto) const {
    return platform::LeeImporte(texto);
}

Currency ExtFunciones::TextoANumero(const QString& texto) const {
    return LeeNumero(texto).value_or(Currency{});
}

int64_t ExtFunciones::TextoAEntero(const QString& texto) const {
    // Rounding comes first because the integer division alone would cut the fraction: 2.7 becomes
    // 3, whose raw value is 3 times kScale, and the division gives 3.
    return TextoANumero(texto).rounded(0).raw() / Currency::kScale;
}

QString ExtFunciones::AjustaIzquierda(const QString& texto, int ancho) const {
    if (ancho <= 0) return {};
    return texto.left(ancho).leftJustified(ancho, u' ');
}

QString ExtFunciones::AjustaDerecha(const QString& texto, int ancho) const {
    if (ancho <= 0) return {};
    return texto.left(ancho).rightJustified(ancho, u' ');
}

QString ExtFunciones::RellenaIzquierda(const QString& texto, int ancho) const {
    // The width needs no check: without truncation, rightJustified returns the text whole when the
    // width is smaller, zero or negative.
    return texto.rightJustified(ancho, u' ');
}

QString ExtFunciones::Cortar(const QString& texto, int largo) const {
    return largo <= 0 ? QString() : texto.left(largo);
}

int ExtFunciones::CuentaPalabras(const QString& texto) const {
    return int(texto.split(u' ', Qt::SkipEmptyParts).size());
}

QString ExtFunciones::QuitaCaracteres(const QString& texto, const QString& a, const QString& b,
                                      const QString& c) const {
    return QuitaCaracteres(texto, QStringList{a, b, c});
}

QString ExtFunciones::QuitaCaracteres(const QString& texto, const QStringList& quitar) const {
    QString r = texto;
    for (const QString& q : quitar) {
        // Skips the unused defaults of the three-text overload. The removals run in order and
        // respect case, so one can form the next match: "axbc" without "x" and then "ab" leaves
        // "c".
        if (!q.isEmpty()) r.remove(q);
    }
    return r;
}

QString ExtFunciones::Reemplaza(const QString& texto, const QString& buscar, const QString& poner) const {
    // With an empty search text, Qt's replace would insert the new text around every character.
    if (buscar.isEmpty()) return texto;
    QString r = texto;
    return r.replace(buscar, poner, Qt::CaseInsensitive);
}

QString ExtFunciones::QuitaRelleno(const QString& campo) const {
    int ini = 0, fin = int(campo.size());
    auto relleno = [](QChar c) { return c == u' ' || c == QChar(0); };
    // Both ends move inwards, so fill between characters stays. In a field of nothing but fill,
    // ini reaches fin, the second loop does not run and the result is empty.
    while (ini < fin && relleno(campo[ini]))
        ++ini;
    while (fin > ini && relleno(campo[fin - 1]))
        --fin;
    return campo.mid(ini, fin - ini);
}

QString ExtFunciones::LimpiarTexto(const QString& texto) const {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        // Tabs and line breaks are dropped, not turned into blanks: "A", tab, "B" gives "AB".
        if (c.unicode() >= 32 && c.unicode() != 127) r += c;
    }
    // Trimming comes last, so that blanks which stood behind a control character at either end go
    // too.
    return platform::Trim(r);
}

QString ExtFunciones::TextoDespacho(const QString& texto) const {
    // Quotes go first, so that blanks just inside them reach the ends and are trimmed.
    return LimpiarTexto(QuitaCaracteres(texto, QStringLiteral("\""), QStringLiteral("|")));
}

bool ExtFunciones::EnLista(const QString& valor, const QStringList& lista) const {
    const QString v = valor.trimmed();
    for (const QString& e : lista) {
        if (e.trimmed().compare(v, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

QString ExtFunciones::FormatoCodigo(const QString& codigo, int ancho) const {
    QString t = codigo.trimmed();
    // The empty text needs its own test: all_of is true for it, and it would come back as a field
    // of blanks. A sign or a decimal point makes the code a non-numeric one.
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), esDigito)) return t;
    // The last digit is kept, so "000" becomes "0". With a width of 5, "007" becomes "7" behind
    // four blanks, and trimming undoes that padding when the result is passed in again.
    while (t.size() > 1 && t.startsWith(u'0'))
        t.remove(0, 1);
    return RellenaIzquierda(t, ancho);
}

QString ExtFunciones::OcultaClaves(const QString& texto) const {
    // Group 1 keeps the name, the equals sign and the blanks; group 2 is the value. The braced and
    // quoted forms are tried before the plain one, so a ";" inside them does not end the value:
    // "PWD={a;b}};c};DSN=x" becomes "PWD=***;DSN=x". No word boundary is asked for, so
    // "UserPassword=x" is masked as well.
    static const QRegularExpression clave(
        QStringLiteral(
            R"(((?:@?password|pwd|@?clave|passwd)\s*=\s*)(\{(?:[^}]|\}\})*\}|"[^"]*"|'[^']*'|[^;\r\n]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString r = texto;
    return r.replace(clave, QStringLiteral("\\1***"));
}

namespace {
ExtFunciones::RegistroPregunta& registroPreguntas() {
    static ExtFunciones::RegistroPregunta registro;
    return registro;
}
} // namespace

bool ExtFunciones::DialogoFecha(QString& fecha) const {
    platform::DateDialogRequest pedido;
    pedido.title = QStringLiteral("Seleccione la Fecha");
    pedido.initial = platform::FechaTecleada(fecha).value_or(QDate());
    const std::optional<QDate> elegida = platform::DialogService::instance().dateDialog(pedido);
    if (!elegida || !elegida->isValid()) return false;
    fecha = elegida->toString(QStringLiteral("dd/MM/yyyy"));
    return true;
}

int ExtFunciones::PreguntaError(const platform::VbError& error, std::optional<int> botones,
                                const QString& rutina) const {
    if (error.number() == 0) return 0;
    // The description is filled in last, so a "%1" inside it is not taken for a place marker.
    const QString mensaje = QStringLiteral("Ha ocurrido el Siguiente Error (%1) %2")
                                .arg(error.number())
                                .arg(OcultaClaves(platform::Trim(error.description())));
    QString titulo = error.source();
    if (!rutina.isEmpty()) titulo += QStringLiteral(" - ") + rutina;
    titulo += QStringLiteral(" Aviso al operador!!!");
    // After a damaged database file, what follows from it is not asked: the damage is told once.
    int respuesta = platform::mb::Abort;
    // When Calla is true no box opens and Abort stands as the answer; the callback below still
    // receives it.
    if (!platform::danos::Calla())
        respuesta = platform::MsgBox(mensaje, botones.value_or(platform::mb::AbortRetryIgnore | platform::mb::Critical),
                                     titulo.trimmed());
    if (const RegistroPregunta& registro = registroPreguntas()) {
        try {
            registro(rutina, mensaje, respuesta);
        } catch (...) {
            // A log that cannot be written never hides the answer.
        }
    }
    return respuesta;
}

void ExtFunciones::EstableceRegistroPreguntas(RegistroPregunta registro) {
    registroPreguntas() = std::move(registro);
}

QString ExtFunciones::Cifra(const QString& plano) const {
    return ext::cifrado::cifra(plano);
}

QString ExtFunciones::Descifra(const QString& cifrado) const {
    if (!ext::cifrado::esCifrado(cifrado)) return cifrado;
    return ext::cifrado::descifra(cifrado).value_or(QString());
}

QString ExtFunciones::Carpeta(const QString& carpeta) const {
    if (carpeta.isEmpty()) return {};
    QString r = carpeta;
    // The size test keeps a root from vanishing: "//" shrinks to "/", which the next test returns
    // without adding a second separator. "C:\a\" becomes "C:\a/".
    while (r.size() > 1 && (r.endsWith(u'/') || r.endsWith(u'\\')))
        r.chop(1);
    if (r == QStringLiteral("/") || r == QStringLiteral("\\")) return QStringLiteral("/");
    return r + u'/';
}

QString ExtFunciones::CarpetaPrograma() const {
    return Carpeta(platform::paths::programFolder());
}

QString ExtFunciones::NombreArchivo(const QString& ruta) const {
    // lastIndexOf gives -1 for a missing separator, so a bare name starts at 0 and comes back
    // whole.
    const int barra = int(std::max(ruta.lastIndexOf(u'/'), ruta.lastIndexOf(u'\\')));
    return ruta.mid(barra + 1);
}

QString ExtFunciones::Extension(const QString& ruta) const {
    // Taking the name first keeps a dot in a folder out of it: "a.b/c" has no extension.
    const QString nombre = NombreArchivo(ruta);
    const int punto = int(nombre.lastIndexOf(u'.'));
    return punto < 0 ? QString() : nombre.mid(punto + 1);
}

void ExtFunciones::PreparaFormulario(QObject*, bool) const {}

ExtFunciones& gFunciones() {
    static ExtFunciones instancia;
    return instancia;
}
