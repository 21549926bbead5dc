// Documents of the selected pending AI-read purchase voucher: their paths under the purchase
// documents' folder, the choice among several, the copy suffix put back in front of the
// extension, and the opening through the grid's document opener.
#include "controls/datagrid/frm_planilla_datos.h"

#include "core/config_store.h"
#include "ext/ext_funciones.h"
#include "lookup/def_qconsulta.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kAtencion = QStringLiteral("Atencion");

// Where the sheet leaves copies under their corrected names: a folder of this user only.
QString carpetaCopias() {
    // A failure comes back as an empty text, which PrepararArchivoParaAbrir takes as no folder to
    // copy into.
    const QString carpeta = platform::paths::tempFolder() + QStringLiteral("/KVR_PENDIENTES_IA");
    const QByteArray c = QFile::encodeName(carpeta);
    struct stat st {};
    // lstat looks at the name itself and does not follow a link, so the test at the end sees a
    // link as something other than a folder. After mkdir it runs again because st is still empty
    // from the failed call, and that test needs the owner and type of the new folder.
    if (::lstat(c.constData(), &st) != 0) {
        if (::mkdir(c.constData(), 0700) != 0) return QString();
        if (::lstat(c.constData(), &st) != 0) return QString();
    }
    // Someone else's folder or a link planted under that name is not written into.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return QString();
    return carpeta;
}

// Copies origen into a new file made by createNew and puts that file's path in creado, so the
// caller goes on with creado and not with destino. When a read or write fails, the partial copy is
// removed but creado still holds its path, so the bool result has to be tested first.
bool copiaSinEnlaces(const QString& origen, const QString& destino, QString& creado) {
    // The program's open database is never opened: closing it would drop the connections' locks.
    if (platform::files::esBaseAbierta(origen)) return false;
    QFile entrada(origen);
    if (!entrada.open(QIODevice::ReadOnly)) return false;
    QFile salida;
    creado = platform::files::createNew(destino, salida, true);
    if (creado.isEmpty()) return false;
    bool ok = true;
    while (ok && !entrada.atEnd()) {
        const QByteArray trozo = entrada.read(1 << 16);
        // Each turn moves at most 65536 bytes. An empty piece is a failure only when the source
        // reports an error; a write that takes fewer bytes than the piece holds also ends the loop
        // as failed.
        ok = !(trozo.isEmpty() && entrada.error() != QFile::NoError) && salida.write(trozo) == trozo.size();
    }
    salida.close();
    if (!ok) QFile::remove(creado);
    return ok;
}

} // namespace

// Turns a name as stored in the voucher into the path to look for. With carpeta as
// "/datos/compras/", the name "enero\a.pdf" in quotes gives "/datos/compras/enero/a.pdf". A blank
// name gives an empty text, which ListaArchivosPendiente leaves out.
QString frmPlanillaDatos::CarpetaDocumentosCompras(const QString& nombre) {
    const QString n = QString(nombre.trimmed()).remove(u'"').trimmed();
    if (n.isEmpty()) return QString();
    // Full paths stand as they are; Windows ones are never found here.
    if (n.contains(QLatin1String(":\\")) || n.startsWith(QLatin1String("\\\\")) || n.startsWith(u'/'))
        return n;
    // The setting is read once and kept in the member. A read that fails or finds nothing leaves
    // it empty, so the next call tries again.
    if (m_carpetaDocumentos.isEmpty()) {
        try {
            m_carpetaDocumentos = ModGlobal::Cfg(QStringLiteral("RutaDocumentosCompras")).trimmed();
        } catch (const platform::VbError&) {
        } catch (const std::exception&) {
        }
    }
    // Without a configured folder the name goes back relative, and ArchivoExiste later refuses it
    // because it takes full paths only.
    if (m_carpetaDocumentos.isEmpty()) return n;
    QString base = platform::paths::fromWindowsPath(m_carpetaDocumentos);
    // A folder named without a root lies in the data folder, as the program's other files.
    if (QDir::isRelativePath(base)) base = platform::paths::dataFolder() + u'/' + base;
    const QString carpeta = gFunciones().CarpetaConBarra(base);
    const QString relativo = QString(n).replace(u'\\', u'/');
    // cleanPath resolves the ".." parts before the prefix is compared: "/datos/compras/../x.pdf"
    // becomes "/datos/x.pdf", which no longer starts with the folder. The comparison counts on
    // carpeta ending in a slash; without it "/datos/compras2/x.pdf" would pass too.
    const QString limpio = QDir::cleanPath(carpeta + relativo);
    // A name that climbs out of the folder keeps its ".." and is never found.
    if (!limpio.startsWith(carpeta)) return carpeta + relativo;
    return limpio;
}

// The first separator of this list that occurs anywhere wins, not the one that stands first in the
// text: "a;b,c" is split on ";" into "a" and "b,c". "\r\n" has to be tried before "\n", or each
// name would keep a carriage return.
QString frmPlanillaDatos::SeparadorLista(const QString& texto) {
    for (const char* s : {"\r\n", "\n", "|", ";", ","})
        if (texto.contains(QLatin1String(s))) return QLatin1String(s);
    return QString();
}

// Brackets and quotes go before the split, so a list written as ["a.pdf","b.pdf"] becomes
// a.pdf,b.pdf and gives two paths. A text without separator is one name.
QStringList frmPlanillaDatos::ListaArchivosPendiente(const QString& lista) {
    QString t = lista.trimmed();
    t.remove(u'"').remove(u'[').remove(u']');
    t = t.trimmed();
    QStringList r;
    if (t.isEmpty()) return r;
    const QString sep = SeparadorLista(t);
    const QStringList partes = sep.isEmpty() ? QStringList{t} : t.split(sep);
    for (const QString& p : partes)
        if (const QString ruta = CarpetaDocumentosCompras(p); !ruta.isEmpty()) r << ruta;
    return r;
}

// A single file is returned without asking. An empty result covers an empty list, a cancelled or
// blank answer and a wrong number, and the caller just stops on it.
QString frmPlanillaDatos::ElegirArchivoPendiente(const QStringList& archivos) {
    if (archivos.isEmpty()) return QString();
    if (archivos.size() == 1) return archivos.first();
    const QString crlf = QStringLiteral("\r\n");
    QString prompt = QStringLiteral("El pendiente tiene varios archivos asociados.") + crlf + crlf +
                     QStringLiteral("Ingrese el numero del archivo a abrir:") + crlf + crlf;
    // The prompt lists nine paths at most, but the answer is checked against the whole list, so
    // with twelve files the number 11 is accepted.
    for (int i = 0; i < archivos.size() && i < 9; ++i)
        prompt += QString::number(i + 1) + QStringLiteral(". ") + archivos[i] + crlf;
    if (archivos.size() > 9) prompt += QStringLiteral("...") + crlf;
    const QString respuesta = platform::InputBox(prompt, QStringLiteral("Abrir archivo"));
    if (respuesta.trimmed().isEmpty()) return QString();
    // NumeroDeTexto gives 0 for a value beyond 32 bits, and 0 falls outside the valid numbers, so
    // it ends in the message below.
    const int32_t n = NumeroDeTexto(respuesta);
    if (n >= 1 && n <= archivos.size()) return archivos[n - 1];
    platform::MsgBox(QStringLiteral("Numero de archivo invalido."), platform::mb::Exclamation, kAtencion);
    return QString();
}

// The path is split at slashes so that only a whole ".." part is refused; a name such as
// "a..b.pdf" passes. A folder under that name does not count as a file.
bool frmPlanillaDatos::ArchivoExiste(const QString& ruta) {
    const QString t = ruta.trimmed();
    // Only full paths are looked for (never the current folder), and none that climbs.
    if (t.isEmpty() || !QDir::isAbsolutePath(t) || t.split(u'/').contains(QStringLiteral(".."))) return false;
    const QFileInfo info(t);
    return info.exists() && info.isFile();
}

// Only the end of the name is compared, in lower case. "x.pdf (2)" therefore fails, and that sends
// PrepararArchivoParaAbrir on to the corrected name.
bool frmPlanillaDatos::ExtensionAbrible(const QString& nombre) {
    const QString t = nombre.trimmed().toLower();
    if (t.isEmpty()) return false;
    for (const char* e : {".pdf", ".jpg", ".jpeg", ".png", ".bmp", ".gif", ".tif", ".tiff", ".txt", ".json"})
        if (t.endsWith(QLatin1String(e))) return true;
    return false;
}

// Moves a copy suffix from behind the extension to before it: "Factura.PDF (2)" is found at
// position 7, leaves " (2)" as the rest and gives "Factura (2).pdf", with the extension as written
// in the list. A name without such a suffix gives an empty text.
QString frmPlanillaDatos::NombreConCopiaCorregido(const QString& nombre) {
    const QString bajo = nombre.toLower();
    for (const char* e :
         {".jpeg", ".jpg", ".pdf", ".png", ".bmp", ".gif", ".tiff", ".tif", ".txt", ".json"}) {
        const QString ext = QLatin1String(e);
        // The blank and bracket are part of the search, so ".tif" does not match inside ".tiff
        // (1)" and the order of the extensions does not matter.
        const qsizetype pos = bajo.lastIndexOf(ext + QStringLiteral(" ("));
        if (pos < 0) continue;
        const QString resto = nombre.mid(pos + ext.size());
        if (resto.startsWith(QLatin1String(" (")) && resto.trimmed().endsWith(u')'))
            return nombre.left(pos) + resto + ext;
    }
    return QString();
}

// Tries the cheapest way first: the file itself, then a file already lying beside it under the
// corrected name, and last a copy under that name in the user's temporary folder. The original is
// never renamed. An empty result means that none of the three worked.
QString frmPlanillaDatos::PrepararArchivoParaAbrir(const QString& ruta) {
    const QString t = ruta.trimmed();
    if (t.isEmpty()) return QString();
    if (ArchivoExiste(t) && ExtensionAbrible(t)) return t;
    // Either kind of slash may come last in the path. The one found is put back when the
    // neighbour's path is built, so the folder part stays as it was.
    const qsizetype corte = std::max(t.lastIndexOf(u'\\'), t.lastIndexOf(u'/'));
    const QString carpeta = corte >= 0 ? t.left(corte) : QString();
    const QString nombre = corte >= 0 ? t.mid(corte + 1) : t;
    const QString corregido = NombreConCopiaCorregido(nombre);
    if (corregido.isEmpty()) return QString();
    if (corte >= 0) {
        const QString alLado = carpeta + t.at(corte) + corregido;
        if (ArchivoExiste(alLado)) return alLado;
    }
    if (!ArchivoExiste(t)) return QString();
    const QString copias = carpetaCopias();
    if (copias.isEmpty()) return QString();
    QString creado;
    if (!copiaSinEnlaces(t, copias + u'/' + corregido, creado)) return QString();
    return ArchivoExiste(creado) ? creado : QString();
}

// Works on the selected row and only in the chooser mode set by ConfigurarSelectorIAPendientes;
// otherwise it returns without a message.
void frmPlanillaDatos::AbrirArchivosPendiente() {
    if (!ModoSelectorIAPendientes) return;
    const QString lista = ValorColumnaSeleccionada(QStringLiteral("Archivo_NombreRenombrado")).trimmed();
    if (lista.isEmpty()) {
        platform::MsgBox(QStringLiteral("El registro seleccionado no tiene archivos asociados."),
                         platform::mb::Exclamation, kAtencion);
        return;
    }
    const QString elegido = ElegirArchivoPendiente(ListaArchivosPendiente(lista));
    if (elegido.isEmpty()) return;
    QString ruta = PrepararArchivoParaAbrir(elegido);
    // When nothing could be prepared the chosen path is tried as it stands. The message below
    // names that path too, since it is the one the user picked.
    if (ruta.isEmpty()) ruta = elegido;
    if (ArchivoExiste(ruta))
        Def_QConsulta::AbrirDocumento(long(winId()), ruta);
    else
        platform::MsgBox(QStringLiteral("No se encontro el archivo a abrir:") + QStringLiteral("\r\n") +
                             elegido,
                         platform::mb::Exclamation, kAtencion);
}
