#pragma once
// The demo database: the schema and one demo company (users admin/admin and cajero/cajero,
// business units, cash boxes, configuration, accounts, periods, rates) and the rows the lookups
// and the code search read, so every road of the program can be walked by hand. Later issues
// add their own demo rows in their own functions.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace db::demo {

// A file the demo reads beside its database (padron, rate file, ticket printers, logo, documents),
// in the data folder. Such files are the site's own once they exist: the demo writes one only
// where nothing of that name (in any letter case) is there.
struct ArchivoDemo {
    QString ruta;
    QByteArray contenido;
};
// What a creation did with its side files: written, or found there and left as they were.
// `rehusados` holds, per file, why it is not written: a link or a special file under its name or
// its folder's, left as it is.
struct ArchivosDemo {
    QStringList creados, conservados, rehusados;
};

// Creates `path` (a new SQLite file) and then, once it is whole, the side files that are absent
// (the demo's own and `otros`). An existing file is never touched: false with a Spanish message
// in `error`. A failure leaves no half-built file behind.
bool createDemoDatabase(const QString& path, QString* error = nullptr, ArchivosDemo* archivos = nullptr,
                        const QList<ArchivoDemo>& otros = {});

// A database this program's demo made (its company is the demo's): its side files may be written
// again where they are missing.
bool esBaseDeDemostracion(const QString& path);
// For such a database: the side files that are missing are written (built as a creation builds
// them), the rest left as they are; the database is not touched.
bool completaArchivosDemo(const QString& path, QString* error, ArchivosDemo* archivos,
                          const QList<ArchivoDemo>& otros = {});
// Removes the work files (".<name>.creando-<pid>" and its -wal/-shm) that creations of `path`
// whose process is gone left beside it.
void quitaTrabajosMuertos(const QString& path);
// The folder of the data folder named `nombre` as it is there, in whatever letter case (as named
// when none is).
QString carpetaDeDatos(const QString& nombre);

// Writes each file that is absent (its folder made when missing) and leaves every other as it
// is; false with a Spanish message naming the file and why at the first that cannot be written.
bool escribeArchivosDemo(const QList<ArchivoDemo>& archivos, ArchivosDemo* informe, QString* error);
// A side file of the creation under way: written, when absent, once the database is whole.
// Outside a creation it is written at once.
bool agregaArchivoDemo(const QString& ruta, const QByteArray& contenido, QString* error);

// The demo company's rows, on an open connection whose schema is applied.
bool fillDemoCompany(db::Connection& connection, QString* error = nullptr);

// Runs a group of demo statements in one transaction; on a failure rolls back and writes
// "No se pudieron grabar <what>: <error>" into `error`.
bool runDemoStatements(db::Connection& connection, const QStringList& statements, const QString& what,
                       QString* error);

} // namespace db::demo
