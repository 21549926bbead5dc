#include "app/base_local.h"

#include "db/demo/demo.h"
#include "db/engine/connection.h"
#include "db/schema/schema.h"

#include "platform/errors.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace app {

namespace {

QString nombreLimpio(const QString& nombre) {
    return QDir::fromNativeSeparators(nombre.trimmed());
}

RevisionBaseLocal rechazo(RevisionBaseLocal r, EstadoBaseLocal estado, const QString& mensaje) {
    r.estado = estado;
    r.mensaje = mensaje;
    return r;
}

} // namespace

bool EsServidorLocal(const QString& servidor) {
    return servidor.trimmed().compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) == 0;
}

QString NombreBaseLocal(const QString& nombre) {
    const QString n = nombreLimpio(nombre);
    if (n.isEmpty() || n == QLatin1String(":memory:")) return nombre;
    if (QFileInfo(n).isAbsolute() || n.contains(QLatin1Char('/')))
        return QDir::cleanPath(QFileInfo(n).absoluteFilePath());
    return nombre;
}

QString RutaBaseLocal(const QString& nombre) {
    const QString n = nombreLimpio(NombreBaseLocal(nombre));
    if (n.isEmpty() || QFileInfo(n).isAbsolute()) return n;
    return platform::paths::dataFile(n);
}

QByteArray UriSoloLectura(const QString& ruta) {
    QUrl uri = QUrl::fromLocalFile(ruta);
    // With both side files there, a reader joins the connections that use them and creates
    // nothing. Without them the file alone holds every commit: read as it stands, neither
    // creating side files (a read-only connection could not remove them) nor taking a lock.
    const bool conLaterales = QFileInfo::exists(ruta + QStringLiteral("-wal")) &&
                              QFileInfo::exists(ruta + QStringLiteral("-shm"));
    uri.setQuery(conLaterales ? QStringLiteral("mode=ro") : QStringLiteral("mode=ro&immutable=1"));
    return uri.toEncoded();
}

RevisionBaseLocal RevisaBaseLocal(const QString& nombre) {
    RevisionBaseLocal r;
    r.ruta = RutaBaseLocal(nombre);
    const QFileInfo info(r.ruta);
    if (r.ruta.isEmpty())
        return rechazo(r, EstadoBaseLocal::Falta,
                       QStringLiteral("No se indicó el archivo de la base de datos."));
    if (!info.exists())
        return rechazo(r, EstadoBaseLocal::Falta,
                       QStringLiteral("No se encontró la base de datos \"%1\".\r\nSe buscó en la carpeta %2")
                           .arg(nombre.trimmed(), QDir::toNativeSeparators(info.absolutePath())));
    if (!info.isFile() || !info.isReadable())
        return rechazo(r, EstadoBaseLocal::NoEsArchivo,
                       QStringLiteral("No se puede leer la base de datos %1: no es un archivo o no hay "
                                      "permiso para leerlo.")
                           .arg(r.ruta));
    const QString noEsNuestra = QStringLiteral("El archivo %1 no es una base de datos de este programa: %2");
    if (info.size() == 0)
        return rechazo(r, EstadoBaseLocal::NoEsBase, noEsNuestra.arg(r.ruta, QStringLiteral("está vacío.")));
    if (info.size() < 100)
        return rechazo(r, EstadoBaseLocal::NoEsBase,
                       noEsNuestra.arg(r.ruta, QStringLiteral("no es un archivo SQLite.")));

    // Everything, the header included, is read through SQLite: a descriptor of our own on the
    // file, once closed, would drop every lock the program's connections hold on it (POSIX locks
    // belong to the process), and another process would then fold and delete the -wal the
    // program still writes into.
    sqlite3* db = nullptr;
    int tabla = -1;
    bool firma = false;
    if (sqlite3_open_v2(UriSoloLectura(r.ruta).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        nullptr) == SQLITE_OK) {
        static const QByteArray kFirma("SQLite format 3\0", 16);
        sqlite3_file* archivo = nullptr;
        char cabecera[100] = {};
        firma = sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &archivo) == SQLITE_OK && archivo &&
                archivo->pMethods && archivo->pMethods->xRead(archivo, cabecera, 100, 0) == SQLITE_OK &&
                QByteArray::fromRawData(cabecera, 100).startsWith(kFirma);
        sqlite3_stmt* st = nullptr;
        if (firma &&
            sqlite3_prepare_v2(db,
                               "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                               "name = 'SchemaVersion' COLLATE NOCASE",
                               -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            tabla = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        if (tabla > 0) r.version = db::schema::currentVersion(db);
    }
    sqlite3_close_v2(db);
    if (!firma)
        return rechazo(r, EstadoBaseLocal::NoEsBase,
                       noEsNuestra.arg(r.ruta, QStringLiteral("no es un archivo SQLite.")));
    if (tabla < 0)
        return rechazo(r, EstadoBaseLocal::NoEsBase,
                       noEsNuestra.arg(r.ruta, QStringLiteral("no es un archivo SQLite que se pueda leer.")));
    if (tabla == 0)
        return rechazo(
            r, EstadoBaseLocal::Ajena,
            noEsNuestra.arg(r.ruta, QStringLiteral("es una base SQLite sin la tabla SchemaVersion.")));
    const int ultima = db::schema::latestVersion();
    if (r.version > ultima)
        return rechazo(
            r, EstadoBaseLocal::MasNueva,
            QStringLiteral("La base de datos %1 es de una versión más nueva del programa (esquema %2; "
                           "este programa llega al %3). Actualice el programa.")
                .arg(r.ruta)
                .arg(r.version)
                .arg(ultima));
    r.estado = r.version < ultima ? EstadoBaseLocal::Antigua : EstadoBaseLocal::Valida;
    return r;
}

bool PreparaBaseLocal(const QString& nombre, QString* mensaje) {
    const RevisionBaseLocal r = RevisaBaseLocal(nombre);
    if (r.estado == EstadoBaseLocal::Valida) return true;
    if (r.estado != EstadoBaseLocal::Antigua) {
        if (mensaje) *mensaje = r.mensaje;
        return false;
    }
    db::Connection cnn;
    QString error;
    bool ok = false;
    try {
        cnn.Open(db::demo::sqliteConnectionText(r.ruta));
        ok = db::schema::apply(cnn, &error);
    } catch (const platform::VbError& e) {
        error = e.description();
    }
    try {
        if (cnn.State() != db::adStateClosed) cnn.Close();
    } catch (const platform::VbError&) {
    }
    if (!ok && mensaje)
        *mensaje = QStringLiteral("No se pudo actualizar la base de datos %1: %2").arg(r.ruta, error);
    return ok;
}

} // namespace app
