// The grid's SQL trace: asked for in pagos.ini, written as one of the program's own files.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/consulta/registro_traza.h"
#include "platform/ini.h"
#include "platform/pagos_ini.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stamp whose contents changed within two seconds could miss a second change in the same tick of
// the file system's clock: it is not trusted yet.
bool reciente(const platform::files::Sello& s) {
    return s.existe && QDateTime::currentMSecsSinceEpoch() * 1000000LL - s.modificado < 2000000000LL;
}

} // namespace

bool BxDbGridCFiltros::TrazaActiva() {
    static constexpr platform::pagosini::Clave kTrazaSql = platform::pagosini::clave("Grilla", "TrazaSQL");
    // "pagos.ini", [Grilla] TrazaSQL=SI, named in any case. Every page asks, and finding the name
    // lists the data folder: the name found is kept while the folder's stamp holds (an entry added,
    // removed or renamed changes it), and the setting while the file's does.
    static QString carpeta, ruta;
    static platform::files::Sello selloCarpeta, selloArchivo;
    static bool conocida = false, activa = false;
    const QString nombre = platform::paths::dataFile(platform::pagosini::NombreArchivo());
    const QString dir = QFileInfo(nombre).absolutePath();
    const platform::files::Sello sc = platform::files::selloDe(dir);
    bool leer = false;
    if (!conocida || dir != carpeta || !(sc == selloCarpeta) || reciente(sc)) {
        carpeta = dir;
        selloCarpeta = sc;
        ruta = platform::paths::findCaseInsensitive(nombre);
        conocida = leer = true;
    }
    const platform::files::Sello sa = platform::files::selloDe(ruta);
    if (leer || !(sa == selloArchivo) || reciente(sa)) {
        selloArchivo = sa;
        activa = sa.existe && platform::IniFile(ruta)
                                  .read(platform::pagosini::Seccion(kTrazaSql),
                                        platform::pagosini::Nombre(kTrazaSql))
                                  .trimmed()
                                  .compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0;
    }
    return activa;
}

void BxDbGridCFiltros::TrazarSQL(const QString& etiqueta, const QString& texto, const QString& orden) {
    // The trace holds search texts and prompt answers: only when asked for, for the user alone,
    // and bounded (one older file kept).
    if (!TrazaActiva()) return;
    // Both of its names follow the rule of the program's own files: written only as a plain file of
    // its own, never through a link nor into a pipe; anything else there is told once and left.
    namespace files = platform::files;
    const QString ruta = QDir(platform::paths::dataFolder()).filePath(QStringLiteral("bxdbgrid_sql_trace.log"));
    const auto rehusa = [](const QString& r, const QString& motivo) {
        files::avisaUnaVez(r, files::avisoEscritura(r, motivo));
    };
    if (const QString motivo = files::motivoNoGrabable(ruta); !motivo.isEmpty()) return rehusa(ruta, motivo);
    struct stat st {};
    if (::lstat(QFile::encodeName(ruta).constData(), &st) == 0 && st.st_size >= kLimiteTraza) {
        const QString anterior = ruta + QStringLiteral(".1");
        if (const QString motivo = files::motivoNoGrabable(anterior); !motivo.isEmpty())
            return rehusa(anterior, motivo);
        // A plain older file is replaced whole by the move.
        ::rename(QFile::encodeName(ruta).constData(), QFile::encodeName(anterior).constData());
    }
    QString aviso;
    // Read too: its last byte says whether its last line has its end.
    const int fd = files::abreArchivoPropio(ruta, O_RDWR | O_APPEND | O_CREAT, std::numeric_limits<qint64>::max(),
                                            &aviso);
    if (fd < 0) {
        if (!aviso.isEmpty()) files::avisaUnaVez(ruta, aviso);
        return;
    }
    ::fchmod(fd, 0600);
    QByteArray entrada = datagrid::RegistroTraza(QDateTime::currentDateTime(), etiqueta, texto, orden).toUtf8();
    // A last line left without its end (a write cut short, an edit) is ended first: the new entry
    // starts a line of its own.
    struct stat abierto {};
    char ultimo = '\n';
    if (::fstat(fd, &abierto) == 0 && abierto.st_size > 0 && ::pread(fd, &ultimo, 1, abierto.st_size - 1) == 1 &&
        ultimo != '\n')
        entrada.prepend("\r\n");
    // A trace asked for and not written is told (once for the file), never lost in silence.
    if (const int fallo = files::escribeYCierra(fd, entrada))
        files::avisaUnaVez(ruta, files::avisoEscritura(ruta, files::textoErrorEscritura(fallo)));
}
