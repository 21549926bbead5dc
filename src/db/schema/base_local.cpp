#include "db/schema/base_local.h"

#include "db/engine/connection.h"
#include "db/schema/schema.h"

#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <csignal>
#include <memory>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>

namespace db::local {

namespace {

QString nombreLimpio(const QString& nombre) {
    return QDir::fromNativeSeparators(nombre.trimmed());
}

RevisionBaseLocal rechazo(RevisionBaseLocal r, EstadoBaseLocal estado, const QString& mensaje) {
    r.estado = estado;
    r.mensaje = mensaje;
    return r;
}

// What the file, its -wal and its folder are on disk: any write, replacement, new side file or
// change of permissions changes it.
QByteArray identidad(const QString& ruta) {
    QByteArray id;
    for (const QString& f : {ruta, ruta + QStringLiteral("-wal"), QFileInfo(ruta).absolutePath()}) {
        const platform::files::Sello s = platform::files::selloDe(f);
        if (!s.existe) {
            id += "-;";
            continue;
        }
        id += QByteArray::number(s.id.first) + ':' + QByteArray::number(s.id.second) + ':' +
              QByteArray::number(s.tamano) + ':' + QByteArray::number(s.modificado) + ':' +
              QByteArray::number(s.estado) + ';';
    }
    return id;
}

// The last file found valid, with what it was on disk then. The start-up looks at the same file
// twice (before the early password check and again before connecting); each look reads the whole
// schema, so a file not touched in between is not read again.
struct UltimaValida {
    std::mutex m;
    std::optional<RevisionBaseLocal> revision;
    QByteArray identidad;
};
UltimaValida& ultimaValida() {
    static UltimaValida u;
    return u;
}

RevisionBaseLocal revisaEnDisco(const QString& nombre, const std::function<void(sqlite3*)>& mientrasAbierta);

// A -wal of the file that had this name before, beside it, that could not be set aside: nothing
// reads the file.
// (A -wal left by a program that ended was looked at by RevisaBaseLocal just before.)
bool walAnteriorRehusado(const QString& ruta) {
    const db::RevisionWalAnterior w = db::RevisaWalAnterior(ruta, false);
    return w.estado == db::RevisionWalAnterior::Estado::Retenido || w.estado == db::RevisionWalAnterior::Estado::Cambiado;
}

// How many names the file (through a symbolic link, its target) has on disk.
nlink_t cantidadDeNombres(const QString& ruta) {
    struct stat st {};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? st.st_nlink : 1;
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

sqlite3* AbreParaMirar(const QString& ruta) {
    if (walAnteriorRehusado(ruta)) return nullptr;
    QUrl uri = QUrl::fromLocalFile(ruta);
    // Only a -wal with its -shm is read through them: a reader leaves the -wal as it is (it only
    // rebuilds the -shm's index), whoever wrote it. A -wal alone would get a new -shm, and a -shm
    // alone an empty -wal: the file is then read as it stands, creating nothing.
    const bool conLaterales = QFileInfo::exists(ruta + QStringLiteral("-wal")) &&
                              QFileInfo::exists(ruta + QStringLiteral("-shm"));
    uri.setQuery(QString::fromLatin1(conLaterales ? "mode=ro" : "mode=ro&immutable=1"));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.toEncoded().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        return db;
    }
    sqlite3_close_v2(db);
    return nullptr;
}

void FundeLaterales(const QString& ruta) {
    if (!QFileInfo::exists(ruta + QStringLiteral("-wal")) && !QFileInfo::exists(ruta + QStringLiteral("-shm")))
        return;
    if (walAnteriorRehusado(ruta)) return;
    QUrl uri = QUrl::fromLocalFile(ruta);
    uri.setQuery(QStringLiteral("mode=rw"));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.toEncoded().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        // A read opens the -wal; the last connection to close folds it into the file.
        sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

void QuitaCreacionesMuertas(const QString& ruta) {
    const QFileInfo info(ruta);
    const QString prefijo = QStringLiteral(".%1.creando-").arg(info.fileName());
    const QStringList dejados =
        info.absoluteDir().entryList({prefijo + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& nombre : dejados) {
        QString resto = nombre.mid(prefijo.size());
        for (const char* lado : {"-wal", "-shm", "-journal"})
            if (resto.endsWith(QLatin1String(lado))) resto.chop(int(qstrlen(lado)));
        bool ok = false;
        const qint64 pid = resto.toLongLong(&ok);
        if (ok && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(info.absoluteDir().filePath(nombre));
    }
}

RevisionBaseLocal RevisaBaseLocal(const QString& nombre,
                                  const std::function<void(sqlite3*)>& mientrasAbierta) {
    const QString ruta = RutaBaseLocal(nombre);
    // Ahead of every reader: a -wal another file left under this name is set aside or refused.
    if (!ruta.isEmpty()) {
        // A -wal left by a program that ended is folded only into a file of ours, of this version or
        // an earlier one: any other is left as it is.
        const db::RevisionWalAnterior w = db::RevisaWalAnterior(ruta, true, [](sqlite3* db) {
            sqlite3_stmt* st = nullptr;
            bool tabla = sqlite3_prepare_v2(db,
                                            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                            "name = 'SchemaVersion' COLLATE NOCASE",
                                            -1, &st, nullptr) == SQLITE_OK &&
                         sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
            sqlite3_finalize(st);
            return tabla && db::schema::currentVersion(db) <= db::schema::latestVersion();
        });
        if (w.estado == db::RevisionWalAnterior::Estado::Retenido || w.estado == db::RevisionWalAnterior::Estado::Cambiado) {
            RevisionBaseLocal r;
            r.ruta = ruta;
            return rechazo(r, EstadoBaseLocal::WalAnterior, w.mensaje);
        }
    }
    const QByteArray antes = ruta.isEmpty() ? QByteArray() : identidad(ruta);
    UltimaValida& u = ultimaValida();
    {
        const std::lock_guard<std::mutex> lock(u.m);
        if (!antes.isEmpty() && u.revision && u.revision->ruta == ruta && u.identidad == antes) return *u.revision;
    }
    const RevisionBaseLocal r = revisaEnDisco(nombre, mientrasAbierta);
    // Kept only when nothing changed while it was read.
    if (r.estado == EstadoBaseLocal::Valida && !antes.isEmpty() && identidad(ruta) == antes) {
        const std::lock_guard<std::mutex> lock(u.m);
        u.revision = r;
        u.identidad = antes;
    }
    return r;
}

namespace {

RevisionBaseLocal revisaEnDisco(const QString& nombre, const std::function<void(sqlite3*)>& mientrasAbierta) {
    RevisionBaseLocal r;
    r.ruta = RutaBaseLocal(nombre);
    const QFileInfo info(r.ruta);
    if (r.ruta.isEmpty())
        return rechazo(r, EstadoBaseLocal::Falta,
                       QStringLiteral("No se indicó el archivo de la base de datos."));
    // A side file of the file the program has open: opening it, even to look, and closing it again
    // would drop every lock the program's connections hold on it. Known by stat alone.
    if (platform::files::esLateralDeBaseAbierta(r.ruta))
        return rechazo(r, EstadoBaseLocal::NoEsArchivo,
                       QStringLiteral("No se puede usar %1: es un archivo auxiliar de la base de datos abierta.")
                           .arg(QDir::toNativeSeparators(r.ruta)));
    if (!info.exists() && !info.isSymLink())
        return rechazo(r, EstadoBaseLocal::Falta,
                       QStringLiteral("No se encontró la base de datos \"%1\".\r\nSe buscó en la carpeta %2")
                           .arg(nombre.trimmed(), QDir::toNativeSeparators(info.absolutePath())));
    if (const QString motivo = platform::files::motivoNoComun(r.ruta); !motivo.isEmpty() || !info.isReadable())
        return rechazo(r, EstadoBaseLocal::NoEsArchivo,
                       QStringLiteral("No se puede leer el archivo de la base de datos %1: %2.")
                           .arg(r.ruta, motivo.isEmpty() ? QStringLiteral("no hay permiso para leerlo") : motivo));
    // Two names of one file would be two databases: SQLite keeps each name's -wal and -shm (and
    // the locks in them) apart, so two stations would write without seeing each other. The one
    // such name the program makes, a killed demo creation's work file, goes first.
    if (cantidadDeNombres(r.ruta) > 1) QuitaCreacionesMuertas(r.ruta);
    if (const nlink_t nombres = cantidadDeNombres(r.ruta); nombres > 1)
        return rechazo(r, EstadoBaseLocal::VariosNombres,
                       QStringLiteral("No se puede usar la base de datos %1: el archivo tiene %2 nombres en el disco "
                                      "(enlaces duros), y cada nombre sería una base aparte que pisa a las otras. "
                                      "Use un solo nombre por base: una copia del archivo, o un enlace simbólico "
                                      "(ln -s) en lugar del enlace duro.")
                           .arg(r.ruta)
                           .arg(qulonglong(nombres)));
    // The program writes at every sign-in: a file (or folder, where the side files go) this user
    // may not write is refused before anything opens it, as SQLite would read it, fail at the
    // first write and leave side files behind.
    const QString carpeta = info.absolutePath();
    if (!info.isWritable() || !QFileInfo(carpeta).isWritable())
        return rechazo(r, EstadoBaseLocal::NoEsArchivo,
                       QStringLiteral("No se puede usar la base de datos %1: %2 es de solo lectura para este "
                                      "usuario y el programa necesita grabar en ella. Pida al administrador "
                                      "permiso de escritura.")
                           .arg(r.ruta, info.isWritable() ? QStringLiteral("su carpeta %1").arg(carpeta)
                                                          : QStringLiteral("el archivo")));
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
    // Side files that come or go between the look and the open, or a page read while another
    // program folds its -wal into the file, make one read fail: the file is looked at again
    // before it is called unreadable.
    int tabla = -1;
    bool firma = false;
    int codigo = SQLITE_OK; // of the failed read
    // The connection of the read that answered, kept for `mientrasAbierta` and closed on return.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> abierta(nullptr, sqlite3_close);
    for (int intento = 0; intento < 3 && tabla < 0; ++intento) {
        sqlite3* db = AbreParaMirar(r.ruta);
        if (!db) continue;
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
        else if (firma)
            codigo = sqlite3_errcode(db);
        sqlite3_finalize(st);
        if (tabla > 0) r.version = db::schema::currentVersion(db);
        if (tabla > 0 && mientrasAbierta)
            abierta.reset(db);
        else
            sqlite3_close(db);
        if (!firma) break;
    }
    if (!firma)
        return rechazo(r, EstadoBaseLocal::NoEsBase,
                       noEsNuestra.arg(r.ruta, QStringLiteral("no es un archivo SQLite.")));
    // A SQLite file whose pages or header do not hold together: cut short, or overwritten.
    if (tabla < 0 && (codigo == SQLITE_CORRUPT || codigo == SQLITE_NOTADB))
        return rechazo(r, EstadoBaseLocal::Danada,
                       QStringLiteral("El archivo de la base de datos %1 está dañado o no es una base de datos. "
                                      "Restaure la última copia de seguridad.")
                           .arg(r.ruta));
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
    if (r.estado == EstadoBaseLocal::Valida && abierta) mientrasAbierta(abierta.get());
    // Ours: a -wal left behind is folded into the file now, so its commits never live only there.
    abierta.reset();
    FundeLaterales(r.ruta);
    return r;
}

} // namespace

} // namespace db::local
