#include "printing/reporte_comprobante.h"
#include "platform/encoding.h"
#include "platform/safe_files.h"

#include "core/config_store.h"
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "ext/ext_sistema.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "printing/engine/report_definition.h"
#include "printing/engine/report_locator.h"
#include "printing/impresoras.h"
#include "printing/trampa.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace printing {
namespace {

// What one resolution of a report file looked at: the folders it looked through and the files it
// copied or compared, and whether it read anything else (the database).
struct Consultado {
    QStringList rutas;
    bool otraFuente = false;
};
thread_local Consultado* tConsultado = nullptr;

void anota(const QString& ruta) {
    if (tConsultado) tConsultado->rutas << ruta;
}

QString rutaLocal(const QString& ruta) {
    QString p = ruta.trimmed();
    p.remove(u'"');
    if (p.contains(u'\\')) p = platform::paths::fromWindowsPath(p);
    return p;
}

QString sinBarraFinal(QString carpeta) {
    while (carpeta.size() > 1 && carpeta.endsWith(u'/'))
        carpeta.chop(1);
    return carpeta;
}

bool esCarpetaPrograma(const QString& carpeta) {
    const QString programa = QDir::cleanPath(QFileInfo(platform::paths::programFolder()).absoluteFilePath());
    return QDir::cleanPath(carpeta) == programa;
}

// Copies when the copy is missing or its size or time differ; the copy keeps the source's time.
void refrescaCopia(const QString& origen, const QString& copia) {
    anota(origen);
    anota(copia);
    const QFileInfo o(origen);
    if (!o.exists()) return;
    const QFileInfo c(copia);
    if (c.exists() && c.size() == o.size() && c.lastModified() == o.lastModified()) return;
    QDir().mkpath(c.absolutePath());
    const QString temporal = copia + QStringLiteral(".tmp");
    QFile::remove(temporal);
    if (!QFile::copy(origen, temporal)) return;
    QFile::remove(copia);
    if (!QFile::rename(temporal, copia)) {
        QFile::remove(temporal);
        return;
    }
    QFile f(copia);
    if (f.open(QIODevice::ReadWrite)) f.setFileTime(o.lastModified(), QFileDevice::FileModificationTime);
}

} // namespace

namespace {

using Busqueda = QString (*)(const QString&, const QStringList&);

QString buscaDefinicion(const QString& ruta, Busqueda busca) {
    const QString p = rutaLocal(ruta);
    if (p.isEmpty()) return {};
    const QFileInfo info(p);
    QStringList carpetas;
    // A definition of the site's own, in the data folder, stands before the shipped ones.
    if (esCarpetaPrograma(info.absolutePath()))
        carpetas << CarpetaReportesDatos() << QDir(info.absolutePath()).filePath(QStringLiteral("reports"))
                 << engine::shippedReportsFolder();
    // A bare name has no folder of its own: only the given folders count.
    const QString buscado = p.contains(u'/') ? p : info.absoluteFilePath();
    if (tConsultado) {
        anota(QFileInfo(buscado).absolutePath());
        for (const QString& c : carpetas)
            anota(c);
    }
    return busca(buscado, carpetas);
}

} // namespace

QString DefinicionReporte(const QString& ruta) {
    return buscaDefinicion(ruta, engine::locateReportDefinition);
}

QString DefinicionReporteEspecial(const QString& ruta) {
    return buscaDefinicion(ruta, engine::locateSpecialReportDefinition);
}

bool ExisteReporte(const QString& ruta) {
    return !DefinicionReporte(ruta).isEmpty();
}

QString CarpetaReportesDatos() {
    return platform::paths::joinPath(platform::paths::dataFolder(), QStringLiteral("reports"));
}

QString NombreParaMensaje(const QString& archivo) {
    const QString local = rutaLocal(archivo);
    if (!esCarpetaPrograma(QFileInfo(local).absolutePath())) return archivo;
    return platform::paths::joinPath(CarpetaReportesDatos(), QFileInfo(local).fileName());
}

QString CarpetaCacheReportes() {
    return sinBarraFinal(platform::paths::tempFolder()) + QStringLiteral("/KVR_RPT_CACHE");
}

} // namespace printing

namespace ModGlobal {
namespace {

bool esCompras(const QString& tipo) {
    if (printing::tConsultado) printing::tConsultado->otraFuente = true;
    return gDB()
               .DatosTabla(QStringLiteral("V_TA_CPTE"), tipo.trimmed(), QStringLiteral("SISTEMA"),
                           QStringLiteral("Codigo"), 8, QString(), true, false)
               .toString()
               .trimmed()
               .compare(QStringLiteral("Compras"), Qt::CaseInsensitive) == 0;
}

// The file served from the cache: one subfolder per source folder, so forms of one name in two
// folders never stand in for each other. Empty when nothing could be cached. `definicion` is the
// file's definition (DefinicionReporte).
QString copiaEnCache(const QString& archivo, const QString& definicion) {
    const QString local = printing::rutaLocal(archivo);
    if (local.isEmpty()) return {};
    const QString carpetaOrigen = QFileInfo(local).absolutePath();
    const QString clave = QString::fromLatin1(
        QCryptographicHash::hash(QDir::cleanPath(carpetaOrigen).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16));
    const QString cache = printing::CarpetaCacheReportes() + u'/' + clave;
    QDir().mkpath(cache);

    QString copia;
    if (!definicion.isEmpty()) {
        copia = cache + u'/' + QFileInfo(definicion).fileName();
        printing::refrescaCopia(definicion, copia);
        // A fault in the copy names the file the site edits.
        printing::engine::registerCopyOrigin(copia, definicion);
        // The pictures it names beside it; a definition that cannot be read has none to copy.
        QStringList imagenes;
        try {
            imagenes = printing::engine::relativeImages(*printing::engine::cachedDefinition(definicion));
        } catch (const platform::VbError&) {
        }
        const QString carpetaDefinicion = QFileInfo(definicion).absolutePath();
        for (const QString& img : imagenes)
            printing::refrescaCopia(carpetaDefinicion + u'/' + img, cache + u'/' + img);
    }
    const QString nombre = gFunciones().NombreArchivo(archivo.trimmed());
    const QString servido = cache + u'/' + nombre;
    return printing::DefinicionReporte(servido).isEmpty() ? QString() : servido;
}

} // namespace

namespace {

struct RutaResuelta {
    QString ruta;
    QString aviso; // empty when the file was found
};

// The resolutions held by the outermost RutasReporteRetenidas alive, by file and report name.
std::optional<QHash<QPair<QString, QString>, RutaResuelta>>& rutasRetenidas() {
    thread_local std::optional<QHash<QPair<QString, QString>, RutaResuelta>> r;
    return r;
}

void avisaFaltante(const QString& aviso) {
    platform::MsgBox(aviso, platform::mb::OkOnly | platform::mb::Critical, QStringLiteral("Aviso al Operador"));
}

QString resuelve(const QString& archivoDado, const QString& nombre, QString& aviso);

// A file served from the cache, kept for the session with what its resolution looked at: the
// folders looked through (a folder's times change when a name in it is added, removed or renamed)
// and the files compared or copied. Kept only when nothing of it changed in the last two seconds
// (a change within the same tick of the file system's clock may leave the times as they were),
// when no warning was given and nothing but files was read. One stat a path tells it holds; the
// resolution lists folders, reads the definition and compares the copies.
struct Resolucion {
    QString ruta;
    std::vector<std::pair<QString, platform::files::Sello>> sellos;
};

QString resuelveVigente(const QString& archivoDado, const QString& nombre, QString& aviso) {
    static QMutex mutex;
    static QHash<QString, Resolucion> resueltas;
    // Everything else a resolution reads: the folders it starts from.
    const QString clave = archivoDado + u'\n' + nombre + u'\n' + gFunciones().CarpetaPrograma() + u'\n' +
                          platform::paths::programFolder() + u'\n' + printing::CarpetaReportesDatos() + u'\n' +
                          printing::CarpetaCacheReportes();
    {
        QMutexLocker lock(&mutex);
        const auto it = resueltas.constFind(clave);
        if (it != resueltas.cend() &&
            std::all_of(it->sellos.begin(), it->sellos.end(),
                        [](const auto& s) { return platform::files::selloDe(s.first) == s.second; }))
            return it->ruta;
    }
    printing::Consultado consultado;
    printing::Consultado* const anterior = std::exchange(printing::tConsultado, &consultado);
    QString ruta;
    try {
        ruta = resuelve(archivoDado, nombre, aviso);
    } catch (...) {
        printing::tConsultado = anterior;
        throw;
    }
    printing::tConsultado = anterior;
    // A Windows path is mapped through the environment and found by the case of its folders' names:
    // resolved every time.
    if (!aviso.isEmpty() || consultado.otraFuente || archivoDado.contains(u'\\') ||
        !ruta.startsWith(printing::CarpetaCacheReportes() + u'/'))
        return ruta;
    Resolucion r{ruta, {}};
    // The file system's clock, not the business one (which a session may hold at a given day).
    const long long limite = (QDateTime::currentMSecsSinceEpoch() - 2000) * 1000000LL;
    consultado.rutas.removeDuplicates();
    for (const QString& p : std::as_const(consultado.rutas)) {
        const platform::files::Sello s = platform::files::selloDe(p);
        if (s.existe && (s.modificado > limite || s.estado > limite)) return ruta;
        r.sellos.emplace_back(p, s);
    }
    QMutexLocker lock(&mutex);
    if (resueltas.size() >= 256) resueltas.clear();
    resueltas.insert(clave, std::move(r));
    return ruta;
}

} // namespace

RutasReporteRetenidas::RutasReporteRetenidas() {
    if (rutasRetenidas()) return;
    rutasRetenidas().emplace();
    m_propia = true;
}

RutasReporteRetenidas::~RutasReporteRetenidas() {
    if (m_propia) rutasRetenidas().reset();
}

QString ResuelveRutaReporte(const QString& archivoDado, const QString& nombre) {
    auto& retenidas = rutasRetenidas();
    const QPair<QString, QString> clave{archivoDado, nombre};
    if (retenidas) {
        const auto it = retenidas->constFind(clave);
        if (it != retenidas->cend()) {
            // The clerk is told for every file that is missing, as on its first resolution.
            const RutaResuelta r = it.value();
            if (!r.aviso.isEmpty()) avisaFaltante(r.aviso);
            return r.ruta;
        }
    }
    QString aviso;
    const QString ruta = resuelveVigente(archivoDado, nombre, aviso);
    if (retenidas) retenidas->insert(clave, {ruta, aviso});
    return ruta;
}

namespace {

QString resuelve(const QString& archivoDado, const QString& nombre, QString& aviso) {
    auto salta = [](const std::function<void()>& paso) {
        try {
            paso();
        } catch (const platform::VbError&) {
        }
    };
    // One resolution asks for the same file's definition up to three times (the default form, the
    // form chosen, its copy in the cache): the folders are looked through once for each file.
    QHash<QString, QString> definiciones;
    auto definicion = [&](const QString& ruta) {
        auto it = definiciones.constFind(ruta);
        if (it == definiciones.cend()) it = definiciones.insert(ruta, printing::DefinicionReporte(ruta));
        return *it;
    };
    auto existe = [&](const QString& ruta) { return !definicion(ruta).isEmpty(); };
    QString archivo = archivoDado;
    const QString carpeta = gFunciones().CarpetaPrograma();
    const QString formaDefault = carpeta + nombre + QStringLiteral(".rpt");

    if (archivo.trimmed().isEmpty()) {
        archivo = formaDefault;
        if (!existe(formaDefault)) {
            archivo.clear();
            const QString n = nombre;
            auto corto = [&](int largo) {
                const QString candidato = carpeta + n.left(largo) + QStringLiteral(".RPT");
                if (existe(candidato)) archivo = candidato;
            };
            if (n.size() == 4 && n.at(2) == u'-')
                corto(2);
            else if (n.size() == 5 && n.at(3) == u'-')
                corto(3);
            else if (n.size() == 6 && n.at(4) == u'-')
                corto(4);
            else
                salta([&] {
                    if (esCompras(n)) archivo = carpeta + QStringLiteral("CpteCompras.RPT");
                });
            if (archivo.isEmpty()) {
                const int guion = int(n.indexOf(u'-'));
                const QString tipo = guion >= 0 ? n.left(guion) : n;
                salta([&] {
                    if (esCompras(tipo)) archivo = carpeta + QStringLiteral("CpteCompras.RPT");
                });
            }
        }
    }

    if (!archivo.trimmed().endsWith(QStringLiteral(".RPT"), Qt::CaseInsensitive))
        archivo = carpeta + archivo + QStringLiteral(".rpt");

    if (!existe(archivo)) {
        // No form of its own was found: the default form's name is the one that failed.
        const QString buscado =
            QFileInfo(archivo).completeBaseName().isEmpty() ? formaDefault : archivo;
        const QString especial = printing::DefinicionReporteEspecial(buscado);
        // Named where a definition of the site's own goes, not by the program's install folder.
        aviso = (especial.isEmpty()
                     ? QStringLiteral("No se encuentra el Archivo ") + printing::NombreParaMensaje(buscado)
                     : QStringLiteral("El Archivo ") + especial + QLatin1Char(' ') +
                           platform::files::motivoNoComun(especial)) +
                QStringLiteral(" (") + nombre + QStringLiteral(")") +
                QStringLiteral(" por favor verifique la configuracion de Reportes") + QStringLiteral("\r\n") +
                QStringLiteral(" Se tomara en su lugar el formulario ") + printing::NombreParaMensaje(formaDefault);
        avisaFaltante(aviso);
        archivo = formaDefault;
    }

    QString servido;
    salta([&] { servido = copiaEnCache(archivo, definicion(archivo)); });
    return servido.isEmpty() ? archivo : servido;
}

} // namespace

} // namespace ModGlobal
