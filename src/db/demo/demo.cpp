#include "db/demo/demo.h"

#include "db/demo/busqueda_codigo_demo.h"
#include "db/demo/camino_pago_demo.h"
#include "db/demo/ccosto_demo.h"
#include "db/demo/comanderas_demo.h"
#include "db/demo/consultas_demo.h"
#include "db/demo/datos_impresion_demo.h"
#include "db/demo/demo_sql.h"
#include "db/demo/envios_demo.h"
#include "db/demo/grabacion_demo.h"
#include "db/demo/grilla_demo.h"
#include "db/demo/impresion_demo.h"
#include "db/demo/liquidacion_demo.h"
#include "db/demo/medios_demo.h"
#include "db/demo/numeracion_demo.h"
#include "db/demo/pagos_demo.h"
#include "db/demo/planilla_demo.h"
#include "db/demo/recibos_demo.h"
#include "db/demo/retenciones_demo.h"
#include "db/demo/retenciones_pagos_demo.h"
#include "db/demo/vistas_demo.h"
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"
#include "db/schema/schema.h"
#include "ext/clave_usuario.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "db/schema/base_local.h"
#include "db/tsql/tsql.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <vector>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace db::demo {

namespace {

// Codes of units and boxes are stored right-aligned in four characters.
QString code4(int n) {
    return QString::number(n).rightJustified(4, QLatin1Char(' '));
}

QStringList companyStatements() {
    QStringList s;
    const QString sistema = QStringLiteral("vk712ds");
    s << QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, Password, Administrador, ADMINCENTRAL, "
                        "Grupo, NombreCompleto, "
                        "UnidadNegocio, Caja) VALUES ('admin', %1, %2, 1, 1, 'ADMIN', 'Administrador del "
                        "sistema', %3, %3)")
             .arg(q(sistema), q(ext::claves::hashPassword(QStringLiteral("admin"))), q(code4(1)));
    s << QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, Password, Administrador, ADMINCENTRAL, "
                        "Grupo, NombreCompleto, "
                        "UnidadNegocio, Caja) VALUES ('cajero', %1, %2, 0, 0, 'CAJA', 'Cajero de la casa "
                        "central', %3, %3)")
             .arg(q(sistema), q(ext::claves::hashPassword(QStringLiteral("cajero"))), q(code4(1)));

    s << QStringLiteral(
        "INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('OP001', 'PAGOS', 'Ordenes de pago')");
    s << QStringLiteral("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('OP002', 'PAGOS_ANULAR', "
                        "'Anular ordenes de pago')");
    s << QStringLiteral("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('OP003', 'PAGOS_IMPRIMIR', "
                        "'Imprimir ordenes de pago')");
    for (const char* user : {"admin", "cajero"})
        for (const char* task : {"OP001", "OP003"})
            s << QStringLiteral("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('%1', '%2')")
                     .arg(QLatin1String(user), QLatin1String(task));
    s << QStringLiteral("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('admin', 'OP002')");

    s << QStringLiteral(
             "INSERT INTO V_TA_UnidadNegocio (codigo, DESCRIPCION, razon_social, Cuit, PDV) VALUES "
             "(%1, 'CASA CENTRAL', 'Distribuidora Demo S.A.', '', '0001')")
             .arg(q(code4(1)));
    s << QStringLiteral(
             "INSERT INTO V_TA_UnidadNegocio (codigo, DESCRIPCION, razon_social, Cuit, PDV) VALUES "
             "(%1, 'SUCURSAL NORTE', 'Demo Norte S.R.L.', '30712345671', '0002')")
             .arg(q(code4(2)));
    s << QStringLiteral("INSERT INTO V_TA_Cajas (IdCajas, Descripcion) VALUES (%1, 'CAJA 1')")
             .arg(q(code4(1)));
    s << QStringLiteral("INSERT INTO V_TA_Cajas (IdCajas, Descripcion) VALUES (%1, 'CAJA 2')")
             .arg(q(code4(2)));

    const struct {
        const char* key;
        const char* value;
    } config[] = {
        {"NOMBRE", "Distribuidora Demo S.A."},
        {"CUIT", "30-70000000-7"},
        {"CONDIVAEMPRESA", "1"},
        {"INICIOACTIVIDADES", "01/03/2010"},
        {"NROINGRESOSBRUTOS", "901-123456-7"},
        {"CALLE", "Av. Corrientes"},
        {"NUMERO", "1234"},
        {"PISO", "5"},
        {"DEPARTAMENTO", "B"},
        {"CANTIDADDECIMALES", "2"},
        {"THEME", "1"},
        {"SS_CONFIDENCIALIDAD", "NO"},
        {"SS_BLOQUEOACTIVO", "NO"},
        {"INICIO_ACTIVIDADES_UN_2", "01/07/2018"},
        {"INGRESOS_BRUTOS_UN_2", "901-765432-1"},
        {"CONDICIONIVA_UN_2", "1"},
        {"DOMICILIO_UN_2", "San Martin 500, Tucuman"},
    };
    for (const auto& c : config)
        s << claveDatos(QString::fromUtf8(c.key), QString::fromUtf8(c.value));

    const struct {
        const char* code;
        const char* optional;
        const char* name;
        const char* means;
    } accounts[] = {
        {"1.1.01.001", "CAJA", "Caja en pesos", "EF"},
        {"1.1.02.001", "BNA", "Banco Nacion cuenta corriente", "CH"},
        {"1.1.02.002", "GAL", "Banco Galicia cuenta corriente", "DB"},
        {"1.1.03.001", "VALT", "Valores de terceros en cartera", "RI"},
        {"2.1.01.001", "PROV", "Proveedores", ""},
        {"2.1.03.001", "RGAN", "Retenciones de ganancias a depositar", "RG"},
        {"2.1.03.002", "RIB", "Retenciones de ingresos brutos a depositar", "RB"},
        {"2.1.03.003", "RIVA", "Retenciones de IVA a depositar", "RI"},
    };
    for (const auto& a : accounts)
        s << QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, MedioDePago) "
                            "VALUES (%1, %2, %3, %4)")
                 .arg(q(QString::fromUtf8(a.code)), q(QString::fromUtf8(a.optional)),
                      q(QString::fromUtf8(a.name)), q(QString::fromUtf8(a.means)));

    const int year = QDate::currentDate().year();
    for (int y = year - 1, period = 1; y <= year + 1; ++y, ++period)
        s << QStringLiteral("INSERT INTO MV_EJERCICIOS (Periodo, DESCRIPCION, [FECHA DESDE], [FECHA HASTA]) "
                            "VALUES (%1, 'Ejercicio %2', '%2-01-01', '%2-12-31 23:59:59')")
                 .arg(period)
                 .arg(y);

    const QDate today = QDate::currentDate();
    s << QStringLiteral("INSERT INTO ta_Cotizacion (fecha_hora, Moneda1, Moneda2, moneda3) VALUES ('%1', 1, "
                        "950.5, 1020.25)")
             .arg(today.addDays(-30).toString(Qt::ISODate));
    s << QStringLiteral("INSERT INTO ta_Cotizacion (fecha_hora, Moneda1, Moneda2, moneda3) VALUES ('%1', 1, "
                        "1015.75, 1098.4)")
             .arg(today.toString(Qt::ISODate));
    return s;
}

} // namespace

bool runDemoStatements(db::Connection& connection, const QStringList& statements, const QString& what,
                       QString* error) {
    try {
        connection.BeginTrans();
        for (const QString& sql : statements)
            connection.Execute(sql);
        connection.CommitTrans();
        return true;
    } catch (const platform::VbError& e) {
        if (connection.State() == db::adStateOpen && connection.transactionDepth() > 0) {
            try {
                connection.RollbackTrans();
            } catch (const platform::VbError&) {
            }
        }
        if (error) *error = QStringLiteral("No se pudieron grabar %1: %2").arg(what, e.description());
        return false;
    }
}

bool fillDemoCompany(db::Connection& connection, QString* error) {
    return runDemoStatements(connection, companyStatements(),
                             QStringLiteral("los datos de la empresa de demostración"), error);
}

namespace {

// What a creation takes on disk at its peak (the work file and its write-ahead log).
constexpr int kEspacioDemoMb = 5;

// The side files of the creation under way, written once its database is whole.
thread_local QList<ArchivoDemo>* tPendientes = nullptr;

// Why a file cannot be created, in Spanish: a folder closed to this user is named with the remedy.
QString motivoEscritura(int error, const QString& carpeta) {
    if (error == EACCES || error == EPERM || error == EROFS)
        return QStringLiteral("la carpeta %1 es de solo lectura para este usuario; la carpeta de datos debe "
                              "admitir escritura, pues ahí van los archivos que la demostración lee. Pida al "
                              "administrador permiso de escritura o indique otra carpeta de datos con PAGOS_HOME")
            .arg(QDir::toNativeSeparators(carpeta));
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        return QStringLiteral("el disco de la carpeta %1 está lleno; libere espacio en él")
            .arg(QDir::toNativeSeparators(carpeta));
    return platform::files::textoErrorArchivo(error);
}

// A creation that met a full disk (the engine's own words, or ours for it) is said in Spanish with
// what the folder has left and the remedy.
QString discoLleno(const QString& path, const QString& error) {
    const QString carpeta = QFileInfo(path).absolutePath();
    struct statvfs fs {};
    const bool medido = ::statvfs(QFile::encodeName(carpeta).constData(), &fs) == 0;
    const qulonglong libres = medido ? qulonglong(fs.f_bavail) * fs.f_frsize : 0;
    // A write error the engine could not name, with less room than a creation takes, is that too.
    const bool lleno = error.contains(QString::fromUtf8(sqlite3_errstr(SQLITE_FULL))) ||
                       error.contains(QStringLiteral("el disco está lleno")) ||
                       (medido && libres < qulonglong(kEspacioDemoMb) * 1024 * 1024 &&
                        error.contains(QString::fromUtf8(sqlite3_errstr(SQLITE_IOERR))));
    if (!lleno) return {};
    // Room enough on the disk: what stopped the write is the file-size limit (ulimit -f) or the disk
    // itself, never said to be full.
    if (medido && libres >= qulonglong(kEspacioDemoMb) * 1024 * 1024)
        return QStringLiteral("No se pudo crear la base de datos %1: no se pudo grabar en la carpeta %2 aunque su "
                              "disco tiene %3 KB libres: se llegó al tamaño máximo de archivo permitido a este "
                              "programa (ulimit -f) o el disco no admitió la escritura. Quite ese límite o indique "
                              "otra carpeta, y ejecute de nuevo pagos --crear-demo.")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(carpeta))
            .arg(libres / 1024);
    const QString libre = medido ? QStringLiteral(" (quedan %1 KB libres)").arg(libres / 1024) : QString();
    return QStringLiteral("No se pudo crear la base de datos %1: el disco de la carpeta %2 está lleno%3, y la "
                          "base de demostración necesita unos %4 MB. Libere espacio en ese disco o indique otra "
                          "carpeta, y ejecute de nuevo pagos --crear-demo.")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(carpeta), libre)
        .arg(kEspacioDemoMb);
}

} // namespace

bool agregaArchivoDemo(const QString& ruta, const QByteArray& contenido, QString* error) {
    if (tPendientes) {
        tPendientes->append({ruta, contenido});
        return true;
    }
    return escribeArchivosDemo({{ruta, contenido}}, nullptr, error);
}

QString carpetaDeDatos(const QString& nombre) {
    return platform::paths::findCaseInsensitive(platform::paths::dataFile(nombre));
}

namespace {

// A link or special file on the way from the data folder to `ruta` (its folders, then the name
// itself): why the demo leaves it as it is; empty when there is none.
QString motivoEnElCamino(const QString& ruta) {
    const QString datos = QDir::cleanPath(platform::paths::dataFolder());
    QString parcial = QDir::cleanPath(ruta);
    QStringList camino;
    while (parcial.startsWith(datos + u'/')) {
        camino.prepend(parcial);
        parcial = QFileInfo(parcial).absolutePath();
    }
    for (qsizetype k = 0; k < camino.size(); ++k) {
        const QString& c = camino.at(k);
        if (!platform::files::existeNombre(c)) return {};
        const bool ultimo = k + 1 == camino.size();
        const QFileInfo fi(c);
        if (!ultimo && fi.isDir() && !fi.isSymLink()) continue;
        if (ultimo) return {};
        const QString motivo = platform::files::motivoNoGrabable(c);
        return QStringLiteral("%1 %2")
            .arg(QDir::toNativeSeparators(c), motivo.isEmpty() ? QStringLiteral("no es una carpeta") : motivo);
    }
    return {};
}

} // namespace

bool escribeArchivosDemo(const QList<ArchivoDemo>& archivos, ArchivosDemo* informe, QString* error) {
    for (const ArchivoDemo& original : archivos) {
        // The readers find these names in any letter case, folders too: a "comanderas.cfg" or a
        // "Padron/" is the site's, and the demo's files go into the folder that is there.
        const QString hallado = platform::paths::findCaseInsensitive(original.ruta);
        const ArchivoDemo a{hallado, original.contenido};
        if (const QString motivo = motivoEnElCamino(hallado); !motivo.isEmpty()) {
            // Never written through a linked folder: the link and what it leads to stay as they are.
            if (informe) informe->rehusados << QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(hallado), motivo);
            continue;
        }
        if (platform::files::existeNombre(hallado)) {
            // What is not a plain file is named for what it is (a pipe, a folder, a link and where
            // it leads), so the site sees why the program will not read it.
            const QString motivo = platform::files::motivoNoGrabable(hallado);
            if (!informe) continue;
            if (motivo.isEmpty())
                informe->conservados << hallado;
            else
                informe->rehusados << QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(hallado), motivo);
            continue;
        }
        const QString carpeta = QFileInfo(a.ruta).absolutePath();
        const auto falla = [&](int e, const QString& donde) {
            if (error)
                *error = QStringLiteral("No se pudo escribir el archivo de demostración %1: %2.")
                             .arg(QDir::toNativeSeparators(a.ruta), motivoEscritura(e, donde));
            return false;
        };
        if (!QDir().mkpath(carpeta)) {
            // Said of the folder that refused: the nearest one that is there.
            QString hay = carpeta;
            while (!platform::files::existeNombre(hay) && QFileInfo(hay).absolutePath() != hay)
                hay = QFileInfo(hay).absolutePath();
            return falla(!QFileInfo(hay).isDir() ? ENOTDIR : QFileInfo(hay).isWritable() ? EIO : EACCES, hay);
        }
        // Created new, never through a link: a name that appeared meanwhile is kept.
        const int fd = ::open(QFile::encodeName(a.ruta).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                if (informe) informe->conservados << a.ruta;
                continue;
            }
            return falla(errno, carpeta);
        }
        const int fallo = platform::files::escribeYCierra(fd, a.contenido);
        if (fallo) {
            ::unlink(QFile::encodeName(a.ruta).constData());
            return falla(fallo, carpeta);
        }
        if (informe) informe->creados << a.ruta;
    }
    return true;
}

namespace {

// The work file of a creation: hidden, beside the final file, named by the creating process.
QString workFileOf(const QFileInfo& info, qint64 pid) {
    return info.absoluteDir().filePath(QStringLiteral(".%1.creando-%2").arg(info.fileName()).arg(pid));
}

// While a creation runs, SIGTERM, SIGINT and SIGHUP (Ctrl+C) remove its work files and then end
// the process as they would have: a stopped creation leaves nothing behind. Once the file is linked
// under its final name, removing the work name leaves that one whole.
char gTrabajo[4][4096];
struct sigaction gAntes[3];
constexpr int kSenales[3] = {SIGTERM, SIGINT, SIGHUP};

void borraTrabajoYTermina(int senal) {
    for (const char* f : gTrabajo)
        if (*f) ::unlink(f);
    ::signal(senal, SIG_DFL);
    ::raise(senal);
}

class LimpiezaAnteSenal {
public:
    explicit LimpiezaAnteSenal(const QString& trabajo) {
        int i = 0;
        // The journal too: the first writes run before the file is switched to the write-ahead log.
        for (const char* sufijo : {"", "-wal", "-shm", "-journal"}) {
            const QByteArray f = QFile::encodeName(trabajo + QLatin1String(sufijo));
            const size_t n = std::min(size_t(f.size()), sizeof gTrabajo[i] - 1);
            std::memcpy(gTrabajo[i], f.constData(), n);
            gTrabajo[i][n] = 0;
            ++i;
        }
        struct sigaction sa {};
        sa.sa_handler = borraTrabajoYTermina;
        sigemptyset(&sa.sa_mask);
        for (int senal : kSenales)
            sigaddset(&sa.sa_mask, senal);
        sa.sa_flags = SA_RESTART;
        for (int k = 0; k < 3; ++k)
            ::sigaction(kSenales[k], &sa, &gAntes[k]);
    }
    ~LimpiezaAnteSenal() {
        for (int k = 0; k < 3; ++k)
            ::sigaction(kSenales[k], &gAntes[k], nullptr);
        for (char* f : gTrabajo)
            *f = 0;
    }
    LimpiezaAnteSenal(const LimpiezaAnteSenal&) = delete;
    LimpiezaAnteSenal& operator=(const LimpiezaAnteSenal&) = delete;
};

} // namespace

void quitaTrabajosMuertos(const QString& path) {
    db::local::QuitaCreacionesMuertas(path);
}

bool esBaseDeDemostracion(const QString& path) {
    // Opened as the program's look at a file opens it: no side file left behind.
    sqlite3* db = db::local::AbreParaMirar(path);
    bool demo = false;
    if (db) {
        // The columns' own collation: the table's index is in its order.
        db::tsql::registerCollations(db);
        sqlite3_stmt* st = nullptr;
        // The demo company's name and CUIT, which no site's company has.
        if (sqlite3_prepare_v2(db,
                               "SELECT COUNT(*) FROM TA_CONFIGURACION WHERE GRUPO = 'DATOS' AND "
                               "((CLAVE = 'NOMBRE' AND VALOR = 'Distribuidora Demo S.A.') OR "
                               "(CLAVE = 'CUIT' AND VALOR = '30-70000000-7'))",
                               -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            demo = sqlite3_column_int(st, 0) == 2;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return demo;
}

namespace {
bool construyeDemo(const QString& path, QString* error, ArchivosDemo* archivos, const QList<ArchivoDemo>& otros,
                   bool soloArchivos);
} // namespace

bool completaArchivosDemo(const QString& path, QString* error, ArchivosDemo* archivos,
                          const QList<ArchivoDemo>& otros) {
    return construyeDemo(path, error, archivos, otros, true);
}

bool createDemoDatabase(const QString& path, QString* error, ArchivosDemo* archivos,
                        const QList<ArchivoDemo>& otros) {
    return construyeDemo(path, error, archivos, otros, false);
}

namespace {

// Builds the demo in a work file beside `path` and links it there; with `soloArchivos`, the work
// file only gives the side files a database already there lacks, and is dropped.
bool construyeDemo(const QString& path, QString* error, ArchivosDemo* archivos, const QList<ArchivoDemo>& otros,
                   bool soloArchivos) {
    const QFileInfo info(path);
    if (path.trimmed().isEmpty()) {
        if (error) *error = QStringLiteral("Indique el archivo de la base de datos de demostración.");
        return false;
    }
    // Those of a creation that was killed go first, whatever is under the final name.
    db::local::QuitaCreacionesMuertas(info.absoluteFilePath());
    if (info.exists() && !soloArchivos) {
        if (error)
            *error = QStringLiteral("El archivo %1 ya existe; no se reemplaza.")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!QDir().mkpath(info.absolutePath())) {
        if (error) *error = QStringLiteral("No se pudo crear la carpeta %1.").arg(info.absolutePath());
        return false;
    }
    // Built in a work file and put in place only when whole: a creation killed half-way leaves no
    // file under the final name, which a second creation or the program would take for a database.
    const QString work = workFileOf(info, QCoreApplication::applicationPid());
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(work + QLatin1String(suffix));
    const LimpiezaAnteSenal limpieza(work);
    QList<ArchivoDemo> laterales;
    struct Pendientes {
        explicit Pendientes(QList<ArchivoDemo>* l) { tPendientes = l; }
        ~Pendientes() { tPendientes = nullptr; }
    } pendientes(&laterales);
    {
        // The file holds password hashes: only the user reads it.
        const int fd = ::open(QFile::encodeName(work).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // The work file is hidden: the folder is what the user must see to.
            const int e = errno;
            if (error)
                *error = QStringLiteral("No se pudo crear la base de datos %1: %2.")
                             .arg(QDir::toNativeSeparators(path),
                                  e == EACCES || e == EPERM || e == EROFS
                                      ? QStringLiteral("la carpeta %1 es de solo lectura para este usuario, y allí "
                                                       "van la base y sus archivos auxiliares. Pida al "
                                                       "administrador permiso de escritura o indique otra carpeta")
                                            .arg(QDir::toNativeSeparators(info.absolutePath()))
                                      : QStringLiteral("en la carpeta %1: %2")
                                            .arg(QDir::toNativeSeparators(info.absolutePath()),
                                                 platform::files::textoErrorArchivo(e)));
            return false;
        }
        ::close(fd);
    }
    bool ok = false;
    {
        db::Connection cnn;
        cnn.setCreateIfMissing(true);
        try {
            cnn.Open(db::sqliteConnectionText(work));
            ok = db::schema::apply(cnn, error) && fillDemoCompany(cnn, error) &&
                 fillCodeSearchDemo(cnn, error) && fillDemoConsultas(cnn, error) &&
                 fillPaymentDemo(cnn, error) && fillPrintingDemo(cnn, error) &&
                 fillDemoRetenciones(cnn, error) && fillDemoGrilla(cnn, error) && fillMeansDemo(cnn, error) &&
                 fillNumberingDemo(cnn, error) && fillSendingDemo(cnn, error) &&
                 fillReceiptPrintDemo(cnn, error) && fillDemoRetencionesPagos(cnn, error) &&
                 fillCostCentreDemo(cnn, error) && fillTicketDemo(cnn, error) &&
                 fillVoucherPrintDataDemo(cnn, error) && fillSettlementDemo(cnn, error) &&
                 fillDemoVistas(cnn, error) && fillSavingDemo(cnn, error) &&
                 fillSendingContactsDemo(cnn, error) && fillPlanillaDemo(cnn, error) &&
                 fillPaymentRoadDemo(cnn, error);
        } catch (const platform::VbError& e) {
            if (error)
                *error =
                    QStringLiteral("No se pudo crear la base de datos %1: %2").arg(path, e.description());
        }
        // Closing the last connection folds the -wal into the file.
        if (cnn.State() == db::adStateOpen) cnn.Close();
    }
    if (ok && !soloArchivos) {
        const QByteArray native = QFile::encodeName(work);
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        // link() never replaces a file that appeared meanwhile under the final name.
        if (ok && ::link(native.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
            ok = false;
            if (error)
                *error = errno == EEXIST ? QStringLiteral("El archivo %1 ya existe; no se reemplaza.")
                                               .arg(QDir::toNativeSeparators(path))
                                         : QStringLiteral("No se pudo crear el archivo %1.").arg(path);
        }
        if (ok) {
            const int dir = ::open(QFile::encodeName(info.absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
        }
    }
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(work + QLatin1String(suffix));
    if (!ok && error)
        if (const QString lleno = discoLleno(path, *error); !lleno.isEmpty()) *error = lleno;
    // Only beside a whole database, and only what is absent: the site's own files stay.
    return ok && escribeArchivosDemo(laterales + otros, archivos, error);
}

} // namespace

} // namespace db::demo
