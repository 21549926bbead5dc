/*
 * Gives the lookups their configuration values, error treatment, windows and query masks. The
 * error treatment and the two window factories sit in function-local statics for the whole
 * process, so they have to be installed before the first lookup that needs them. Configuration
 * reads go through Cfg, which also feeds the shared start-up values. buscaMascara checks the path
 * with existeArchivo, scans fixed-length records and vets the matching one before its texts can
 * enter a query.
 */
#include "lookup/lookup_services.h"

#include "db/dbdll.h"
#include "db/statements.h"
#include "lookup/lookup_window.h"
#include "platform/archivo_danado.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/numbers.h"
#include "platform/safe_files.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace lookup {

namespace {

// Built on the first call, so a setter may run even during the static initialization of another
// source file.
TratamientoErrores& tratamiento() {
    static TratamientoErrores t;
    return t;
}

FabricaVentanaLista& fabricaLista() {
    static FabricaVentanaLista f;
    return f;
}

FabricaVentanaArbol& fabricaArbol() {
    static FabricaVentanaArbol f;
    return f;
}

// Codes 0 and 255 are what the old fixed-width fields were padded with besides blanks.
QString limpiaCampo(const QByteArray& bytes) {
    QString texto = platform::fromCp1252(bytes);
    texto.remove(QChar(0));
    texto.remove(QChar(0xFF));
    // Trimmed last, because blanks can stand before a padding code: "ABC", two blanks and a code 0
    // would keep the blanks if the trim came first.
    return texto.trimmed();
}

// Outside a quoted literal: no statement separator and no comment.
bool esUnaCondicion(const QString& filtro) {
    bool enLiteral = false;
    for (qsizetype i = 0; i < filtro.size(); ++i) {
        const QChar c = filtro.at(i);
        // A doubled quote inside a literal flips the state twice and so leaves it unchanged: in
        // 'O''Hara; x' the semicolon still counts as text.
        if (c == QLatin1Char('\'')) {
            enLiteral = !enLiteral;
            continue;
        }
        if (enLiteral) continue;
        if (c == QLatin1Char(';')) return false;
        const QStringView resto = QStringView(filtro).mid(i, 2);
        if (resto == QLatin1String("--") || resto == QLatin1String("/*")) return false;
    }
    // An unclosed literal is refused too, since it would swallow the SQL text put behind the
    // filter; an empty filter passes.
    return !enLiteral;
}

} // namespace

void setLectorConfiguracion(LectorConfiguracion l) {
    db::contexto::setLectorCfg(std::move(l));
}

QString Cfg(const QString& clave, const QString& grupo) {
    const QString valor = db::contexto::Cfg(clave, grupo);
    // The lookups take a missing key as empty text.
    return valor == QLatin1String(" ") ? QString() : valor;
}

bool CfgSi(const QString& clave) {
    return Cfg(clave).trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}

ValoresInicio& valoresInicio() {
    static ValoresInicio v;
    return v;
}

// Overwrites the shared object in place, so references taken earlier from valoresInicio show the
// new values.
void cargarValoresInicio() {
    ValoresInicio& v = valoresInicio();
    v.tituloClientes = Cfg(QStringLiteral("TituloClientes")).trimmed();
    v.tituloProveedores = Cfg(QStringLiteral("TituloProveedores")).trimmed();
    v.mostrarStock = CfgSi(QStringLiteral("MostrarStockenConsultas"));
    v.exigeClaveArticulos = CfgSi(QStringLiteral("EXIGECLAVECONSULTALIKEARTICULOS"));
}

void setTratamientoErrores(TratamientoErrores t) {
    tratamiento() = std::move(t);
}

// An installed treatment gets each error, number 0 included, and its answer is final. Without one,
// number 0 returns 0 and a true Calla() gives Abort, both without a box; otherwise the button
// pressed is the result.
int trataError(const platform::VbError& error, const QString& rutina) {
    if (tratamiento()) return tratamiento()(error, rutina);
    if (error.number() == 0) return 0;
    if (platform::danos::Calla()) return platform::mb::Abort;
    return platform::MsgBox(
        QStringLiteral("Ha ocurrido el Siguiente Error (%1) %2").arg(error.number()).arg(error.description()),
        platform::mb::AbortRetryIgnore | platform::mb::Critical,
        error.source() + QStringLiteral(" - ") + rutina + QStringLiteral(" Aviso al operador!!! - 2 "));
}

int limiteFilas() {
    const double valor = platform::Val(Cfg(QStringLiteral("TopConsArt")));
    if (valor == 0) return 1000;
    return static_cast<int>(platform::Round(valor));
}

QString sinComillas(const QString& ruta) {
    QString limpia = ruta;
    limpia.remove(QLatin1Char('"'));
    return limpia;
}

bool archivoComunVacio(const QString& ruta) {
    struct stat st {};
    // lstat looks at the name itself, so a link gives false even when it leads to an empty file; a
    // missing file makes the call fail and gives false too.
    return ::lstat(QFile::encodeName(sinComillas(ruta)).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size == 0;
}

bool existeArchivo(const QString& ruta) {
    const QString limpia = sinComillas(ruta);
    if (limpia.isEmpty() || !platform::files::existeNombre(limpia)) return false;
    if (const QString motivo = platform::files::motivoNoComun(limpia); !motivo.isEmpty()) {
        platform::files::avisaUnaVez(limpia, platform::files::avisoLectura(limpia, motivo));
        return false;
    }
    return true;
}

// Repeats the tests of existeArchivo without its notice, so a caller that got false there can tell
// an absent file (false here) from a refused one (true).
bool archivoRehusado(const QString& ruta) {
    const QString limpia = sinComillas(ruta);
    return !limpia.isEmpty() && platform::files::existeNombre(limpia) &&
           !platform::files::motivoNoComun(limpia).isEmpty();
}

std::optional<MascaraConsulta> buscaMascara(const QString& ruta, const QString& tabla) {
    if (!existeArchivo(ruta)) return std::nullopt;
    // Opened as the program's own files are: never waiting on a pipe put there meanwhile.
    const int fd = platform::files::abreArchivoPropio(ruta, O_RDONLY, std::numeric_limits<qint64>::max());
    if (fd < 0) return std::nullopt;
    QFile archivo;
    // Once this succeeds the QFile owns the descriptor and closes it on every way out, the throws
    // included; until then it has to be closed by hand.
    if (!archivo.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    const QString buscada = tabla.trimmed();
    constexpr int largo = 1202;
    while (true) {
        const QByteArray registro = archivo.read(largo);
        // Fewer than 200 bytes cannot hold title and table, so the scan ends here at the end of
        // the file or on a read error. A last record of 900 bytes is still used: it is padded to
        // 1202, and its filter is the 200 bytes from offset 700.
        if (registro.size() < 200) break;
        const QByteArray completo = registro.leftJustified(largo, ' ');
        if (limpiaCampo(completo.mid(100, 100)).compare(buscada, Qt::CaseInsensitive) != 0) continue;
        MascaraConsulta m;
        m.titulo = limpiaCampo(completo.mid(0, 100));
        m.tabla = limpiaCampo(completo.mid(100, 100));
        m.campos = limpiaCampo(completo.mid(200, 500));
        m.filtro = limpiaCampo(completo.mid(700, 500));
        // The file lies in a folder users can write: its texts reach SQL, so they must be
        // column names and one condition.
        for (const QString& campo : listaCampos(m.campos).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!DB_Dll::NombreValido(campo.trimmed()))
                throw platform::VbError(
                    5, QStringLiteral("La máscara de consulta de %1 tiene una columna no válida: %2")
                           .arg(m.tabla, campo.trimmed()));
        // Like a bad column, a bad filter ends the search by throwing; a later record for the same
        // table is not tried.
        if (!esUnaCondicion(m.filtro))
            throw platform::VbError(
                5, QStringLiteral("El filtro de la máscara de consulta de %1 no es una condición válida")
                       .arg(m.tabla));
        return m;
    }
    return std::nullopt;
}

QString listaCampos(const QString& campos) {
    // "|A|B|" becomes ",A,B," and then "A,B". Blanks around inner names stay, which is why
    // buscaMascara trims each column itself.
    QString lista = QString(campos).replace(QLatin1Char('|'), QLatin1Char(',')).trimmed();
    if (lista.startsWith(QLatin1Char(','))) lista.remove(0, 1);
    if (lista.endsWith(QLatin1Char(','))) lista.chop(1);
    return lista;
}

void setFabricaVentanaLista(FabricaVentanaLista f) {
    fabricaLista() = std::move(f);
}
void setFabricaVentanaArbol(FabricaVentanaArbol f) {
    fabricaArbol() = std::move(f);
}
std::unique_ptr<VentanaLista> crearVentanaLista() {
    // Calling an empty std::function would throw, so null stands for "no factory registered" and
    // callers must test for it.
    return fabricaLista() ? fabricaLista()() : nullptr;
}
std::unique_ptr<VentanaArbol> crearVentanaArbol() {
    return fabricaArbol() ? fabricaArbol()() : nullptr;
}

} // namespace lookup
