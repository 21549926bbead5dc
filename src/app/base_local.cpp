#include "app/base_local.h"

#include "db/demo/demo.h"
#include "db/engine/connection.h"
#include "db/schema/schema.h"

#include "platform/errors.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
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
    QByteArray cabecera;
    {
        QFile archivo(r.ruta);
        if (archivo.open(QIODevice::ReadOnly)) cabecera = archivo.read(100);
    }
    static const QByteArray kFirma("SQLite format 3\0", 16);
    if (info.size() == 0)
        return rechazo(r, EstadoBaseLocal::NoEsBase, noEsNuestra.arg(r.ruta, QStringLiteral("está vacío.")));
    if (cabecera.size() < 100 || !cabecera.startsWith(kFirma))
        return rechazo(r, EstadoBaseLocal::NoEsBase,
                       noEsNuestra.arg(r.ruta, QStringLiteral("no es un archivo SQLite.")));

    // Read-only, and without the side files a WAL database would get: when none is there the
    // file holds everything and is read as it stands.
    QUrl uri = QUrl::fromLocalFile(r.ruta);
    uri.setQuery(QFileInfo::exists(r.ruta + QStringLiteral("-wal")) ? QStringLiteral("mode=ro")
                                                                    : QStringLiteral("mode=ro&immutable=1"));
    sqlite3* db = nullptr;
    int tabla = -1;
    if (sqlite3_open_v2(uri.toEncoded().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                               "name = 'SchemaVersion' COLLATE NOCASE",
                               -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            tabla = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        if (tabla > 0) r.version = db::schema::currentVersion(db);
    }
    sqlite3_close_v2(db);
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
