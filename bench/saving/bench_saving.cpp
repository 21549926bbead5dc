// Saving payment orders on the embedded engine.
//
// 1. One order of 100 paid documents and 20 means lines on a database with 10,000 other entry
//    lines, printed (the receipt's print data written; the report itself is not called), against
//    the very statements SQLite ran for it (traced at the engine) replayed through the bare
//    sqlite3 C API in one committed transaction, on the same file and handle, each statement
//    shape prepared once (kept over the rounds) and its values bound, its commit folded into the
//    file by a passive checkpoint as each commit of our save is. Each round saves another
//    order (its own number and concept: new literals, as a real save has), traced beforehand;
//    each side starts from the file as the traced save found it (put back by another connection
//    with its schema version kept, so neither side prepares its kept statements again), and the
//    files they leave are compared. Rounds alternate A (our save), B (the bare replay) and the replay that
//    prepares every statement again (the figure first printed); prints the median ratios with min and max.
//    Goal: within 2x of B.
// 2. Stations: 1, 4 and 8 processes saving small orders on one file at once, each showing a
//    number drawn before the lock as a clerk's form does. Prints throughput, p50/p99/max of a
//    save (lock wait included), renumberings per save and refusals.
#include "../alternado.h"
#include "../replay.h"
#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "payment/form/formulario_memoria.h"
#include "payment/form/servicios_pago.h"
#include "payment/saving/grabacion.h"
#include "payment/saving/numeracion.h"
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

const QString kProv = QStringLiteral("2.1.01.101");

// The totals as the order gives them and no printer or mail. The receipt's print data is written
// by the real routine when the order is printed, as after the window's save.
class ServiciosFijos : public ServiciosPago {
public:
    void ObtieneTotales(FormularioPago&, platform::Currency&) override {}
    void ImprimirComprobante(const QString&, const QString&, const QString&, const QStringList&) override {}
    void VerificaeMail(const QString&, const QString&, const QString&) override {}
};

// Answers Yes to questions, Abort to error questions; remembers the last message.
class Silencio : public platform::DialogService {
public:
    QString ultimo;
    int msgBox(const QString& text, int style, const QString&) override {
        ultimo = text;
        const int b = platform::mb::buttonsOf(style);
        if (b == platform::mb::AbortRetryIgnore) return platform::mb::Abort;
        if (b != platform::mb::OkOnly) return platform::mb::Yes;
        return platform::mb::Ok;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return {}; }
    void timedNotice(const QString&, const QString&, int) override {}
    QString fileDialog(const platform::FileDialogRequest&) override { return {}; }
};

QString q(const QString& v) {
    return db::sqlLiteral(v);
}

ServiciosFijos g_servicios;
std::shared_ptr<Silencio> g_silencio = std::make_shared<Silencio>();

void abre(const QString& path) {
    platform::DialogService::install(g_silencio);
    DB_Dll& d = gDB();
    d.gServidor = QStringLiteral("SQLITE");
    d.gDBName = path;
    d.OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(path), false, false);
    if (!d.gOpenFlag) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        std::exit(1);
    }
    d.gEsAdmin = true;
    ModGlobal::gTablaConfiguracion = QStringLiteral("ta_configuracion");
    ModGlobal::CfgCacheQuitar({}, {});
    ModGlobal::InstalaLectorConfiguracion();
    ModGlobal::gUsuarioSistema = QStringLiteral("admin");
    ModGlobal::gUNegocio = QStringLiteral("   1");
    ModGlobal::gCaja = QStringLiteral("   1");
    ModGlobal::gPuestoTrabajo = QStringLiteral("BENCH|PC");
}

double percentil(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// ---- 1. One large order against the bare replay ----

int g_numero = 100;

void preparaGrande(const QString& path) {
    QString error;
    if (!db::demo::createDemoDatabase(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    abre(path);
    QString sql = QStringLiteral("BEGIN TRANSACTION;");
    for (int i = 1; i <= 100; ++i)
        sql += QStringLiteral(
                   "INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, Cuenta, Importe, sucursal, Numero, "
                   "Letra, unegocio) VALUES ('2024-03-15', 'FCC', %1, %2, 1000, '0007', %3, 'A', '   1');")
                   .arg(q(QStringLiteral("0007%1A").arg(i, 8, 10, QLatin1Char('0'))), q(kProv),
                        q(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'))));
    const QString mes = QString::number(QDate::currentDate().month());
    for (int i = 1; i <= 10000; ++i)
        sql += QStringLiteral(
                   "INSERT INTO MV_ASIENTOS (Fecha, MES_OPERATIVO, [numero asiento], Cuenta, Secuencia, "
                   "[DEBE-HABER], Importe, Periodo, TC, Sucursal, Numero, Letra, Tipo_Reg) VALUES "
                   "('2024-03-15', %1, %2, '1.1.01.001', %3, 'D', 10, '2', 'FCC', '0009', %4, 'A', "
                   "'PAG');")
                   .arg(mes)
                   .arg(5000 + i / 4)
                   .arg(i % 4 + 1)
                   .arg(q(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'))));
    sql += QStringLiteral("COMMIT TRANSACTION;");
    gDB().gCnn.Execute(sql);
}

std::unique_ptr<FormularioMemoria> ordenGrande(int variante = 0) {
    auto f = std::make_unique<FormularioMemoria>(&g_servicios);
    f->InicializaGrids();
    GrillaPago& g1 = f->MSFlexGrid1();
    g1.setCols(9);
    g1.setRows(101);
    for (int i = 1; i <= 100; ++i) {
        g1.setTextMatrix(i, 0, QStringLiteral("FCC"));
        g1.setTextMatrix(i, 1, QStringLiteral("0007"));
        g1.setTextMatrix(i, 2, QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')));
        g1.setTextMatrix(i, 3, QStringLiteral("A"));
        g1.setTextMatrix(i, 5, QStringLiteral("1000"));
    }
    GrillaPago& g2 = f->MSFlexGrid2();
    g2.setCols(18);
    g2.setRows(21);
    for (int i = 1; i <= 20; ++i) {
        g2.setTextMatrix(i, 0, QStringLiteral("CAJA"));
        g2.setTextMatrix(i, 7, QStringLiteral("5000"));
    }
    f->setTextoCampo(QStringLiteral("CABCUENTA"), kProv);
    f->setTextoCampo(QStringLiteral("CABNOMBRE"), QStringLiteral("Ferreteria Industrial del Norte S.A."));
    f->setTextoCampo(QStringLiteral("SUCURSAL"), QStringLiteral("0001"));
    f->setTextoCampo(QStringLiteral("NUMERO"), QStringLiteral("%1").arg(++g_numero, 8, 10, QLatin1Char('0')));
    f->setTextoCampo(QStringLiteral("LETRA"), QStringLiteral("X"));
    f->setTextoCampo(QStringLiteral("Fecha"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    f->setTextoCampo(QStringLiteral("Concepto"), QStringLiteral("Pago de facturas %1").arg(variante));
    f->Total(TotalPago::Cobrado).setText(QStringLiteral("100000"));
    f->Total(TotalPago::Debitos).setText(QStringLiteral("100000"));
    // Printed: the receipt's print data is part of the save, as in the window.
    f->impresora = true;
    return f;
}

// The applications of the last save go, so every save pays the same open balances.
void deshaceAplicaciones() {
    gDB().gCnn.Execute(
        QStringLiteral("DELETE FROM MV_APLICACION WHERE TC_PRINT = 'PG' AND Sucursal = '0001' AND "
                       "Numero = %1")
            .arg(q(QStringLiteral("%1").arg(g_numero, 8, 10, QLatin1Char('0')))));
}

// Both sides start from this copy of the file, taken as the traced save found it.
sqlite3* g_foto = nullptr;

// The file put back as the traced save found it and its log emptied (outside the timing), so
// neither side pays for the other's writes; its schema version is kept, so what either side keeps
// prepared stays prepared, as between two saves of a session.
bool g_repuesta = true;
void restaura(sqlite3* h) {
    g_repuesta = bench::repone(g_foto, h) && g_repuesta;
    sqlite3_exec(h, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
}

// The replays fold their commit into the file, as our save does when it ends.
void pliega(sqlite3* h) {
    sqlite3_wal_checkpoint_v2(h, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void parteGrande(const QString& dir, int rondas) {
    preparaGrande(dir + QStringLiteral("/grande.db"));
    sqlite3* h = gDB().gCnn.sqliteHandle();
    // Warm-up saves, then one traced.
    for (int i = 0; i < 2; ++i) {
        auto f = ordenGrande();
        pago::ActualizarDatos(*f);
        deshaceAplicaciones();
    }
    sqlite3_open(":memory:", &g_foto);
    bench::copia(h, g_foto);
    const int numero = g_numero + 1;
    // One traced save of each round's order (its number `numero + v`), each from the same file.
    std::vector<std::vector<std::string>> grabaciones;
    for (int v = 0; v <= rondas; ++v) {
        restaura(h);
        g_numero = numero + v - 1;
        auto f = ordenGrande(v);
        bench::Grabadora g(h);
        pago::ActualizarDatos(*f);
        grabaciones.push_back(g.termina());
        if (f->estado().mErrorValidacion) {
            std::fprintf(stderr, "the traced save did not go through: %s\n", qPrintable(g_silencio->ultimo));
            std::exit(1);
        }
    }
    bench::Repeticion repeticion(grabaciones);
    // No round finds its texts translated by its tracing.
    bench::enfriaTraducciones();

    // Three sides a round, the first changing each round: A our save of the round's order (on
    // the same file), B the replay prepared once per shape and bound, C the replay prepared per
    // statement (the figure first printed).
    std::vector<double> a, b, c, razon, razonTexto;
    int fallidasB = 0, fallidasC = 0, distintas = 0;
    // Statements prepared again during our save and the kept replay (the third side prepares
    // all of its own).
    long long repreparadas[2] = {0, 0};
    uint64_t huellaA = 0;
    long long filas = 0;
    for (int r = 0; r <= rondas; ++r) {
        double ms[3] = {0, 0, 0};
        uint64_t huellas[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const int lado = (r + k) % 3;
            restaura(h);
            const long long antes = bench::repreparadas(h);
            QElapsedTimer t;
            if (lado == 0) {
                g_numero = numero + r - 1;
                auto f = ordenGrande(r);
                t.start();
                pago::ActualizarDatos(*f);
                ms[0] = t.nsecsElapsed() / 1e6;
                if (f->estado().mErrorValidacion)
                    std::fprintf(stderr, "save refused: %s\n", qPrintable(g_silencio->ultimo));
            } else if (lado == 1) {
                t.start();
                fallidasB += repeticion.reproduce(h, false, r);
                pliega(h);
                ms[1] = t.nsecsElapsed() / 1e6;
            } else {
                t.start();
                fallidasC += bench::reproducePorTexto(h, grabaciones[size_t(r)]);
                pliega(h);
                ms[2] = t.nsecsElapsed() / 1e6;
            }
            if (lado < 2 && r > 0) repreparadas[lado] += bench::repreparadas(h) - antes;
            huellas[lado] = bench::huella(h, &filas);
        }
        // Both replays and the save left the same rows.
        if (huellas[0] != huellas[1] || huellas[0] != huellas[2]) ++distintas;
        huellaA = huellas[0];
        if (r == 0) continue;
        a.push_back(ms[0]);
        b.push_back(ms[1]);
        c.push_back(ms[2]);
        razon.push_back(ms[0] / ms[1]);
        razonTexto.push_back(ms[0] / ms[2]);
    }
    // The replay's statements go before the connection closes.
    repeticion.suelta();
    restaura(h);
    std::printf("large order (100 documents, 20 means lines, 10,000 other entry lines), %d rounds, our save "
                "and two replays alternated, %zu statements of %zu shapes (%zu prepared by their text), "
                "%d+%d failed:\n",
                rondas, repeticion.sentencias(), repeticion.formas(), repeticion.porTexto(), fallidasB, fallidasC);
    std::printf("  files after each side: %s (%lld rows, checksum %016llx)\n",
                distintas ? "DIFFERENT ** THE SIDES DID NOT DO THE SAME WORK **" : "equal", filas,
                static_cast<unsigned long long>(huellaA));
    std::printf("  kept statements prepared again in the timed rounds: our save %lld, kept replay %lld%s\n",
                repreparadas[0], repreparadas[1],
                g_repuesta ? "" : "; THE FILE COULD NOT BE PUT BACK WITH ITS SCHEMA VERSION");
    const bench::Razon z = bench::resume(a, b, razon);
    bench::imprime("  save", "our save", "sqlite3 replay, each shape prepared once and kept, bound", z,
                   rondas, 2.0);
    const bench::Razon zt = bench::resume(a, c, razonTexto);
    bench::imprime("  (old figure)", "our save", "sqlite3 replay prepared per statement", zt, rondas, 0);
    std::printf("  goal: under 300 ms%s\n", z.medianaA < 300 ? "" : "  ** OVER THE BOUND **");
    std::fflush(stdout);
    sqlite3_close(g_foto);
    g_foto = nullptr;
    gDB().gCnn.Close();
}

// ---- 2. Stations ----

// One station: waits for the common start, saves `cuantas` orders and prints one line per save:
// milliseconds, renumberings, refused (0/1).
int estacion(const QString& path, int cuantas, qint64 inicio) {
    abre(path);
    while (QDateTime::currentMSecsSinceEpoch() < inicio)
        QThread::msleep(1);
    for (int n = 0; n < cuantas; ++n) {
        FormularioMemoria f(&g_servicios);
        f.InicializaGrids();
        f.MSFlexGrid1().setCols(9);
        f.MSFlexGrid1().setRows(2);
        f.MSFlexGrid2().setCols(18);
        f.MSFlexGrid2().setRows(2);
        f.estado().mAgenteRetencion = true;
        f.estado().mCodRetGan = QStringLiteral("   1");
        f.setTextoCampo(QStringLiteral("RETGAN_IdRetencion"), QStringLiteral("   1"));
        f.setTextoCampo(QStringLiteral("CABCUENTA"), kProv);
        f.setTextoCampo(QStringLiteral("Fecha"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        f.setTextoCampo(QStringLiteral("Concepto"), QStringLiteral("Pago"));
        const char* doc[] = {"FCC", "0001", "00001240", "A"};
        for (int c = 0; c < 4; ++c)
            f.MSFlexGrid1().setTextMatrix(1, c, QString::fromLatin1(doc[c]));
        f.MSFlexGrid1().setTextMatrix(1, 5, QStringLiteral("10"));
        f.MSFlexGrid2().setTextMatrix(1, 0, QStringLiteral("CAJA"));
        f.MSFlexGrid2().setTextMatrix(1, 7, QStringLiteral("9"));
        f.Total(TotalPago::Cobrado).setText(QStringLiteral("10"));
        f.Total(TotalPago::Debitos).setText(QStringLiteral("10"));
        f.Total(TotalPago::RetGan).setText(QStringLiteral("1"));
        QElapsedTimer t;
        t.start();
        // The number the form shows when the supplier is chosen, before any lock.
        QString suc, nro, let = QStringLiteral("X");
        ast::Obtener_Nro_Comprobante(QStringLiteral("PG"), suc, nro, let, QStringLiteral("   1"));
        int renumeraciones = 0;
        for (int intento = 0; intento <= 20; ++intento) {
            const QString mostrado = suc.rightJustified(4, u'0') + nro.rightJustified(8, u'0') + let;
            f.setTextoCampo(QStringLiteral("SUCURSAL"), suc.rightJustified(4, u'0'));
            f.setTextoCampo(QStringLiteral("NUMERO"), nro.rightJustified(8, u'0'));
            f.setTextoCampo(QStringLiteral("LETRA"), let);
            pago::ActualizarDatos(f);
            if (f.TextoCampo(QStringLiteral("SUCURSAL")) + f.TextoCampo(QStringLiteral("NUMERO")) +
                    f.TextoCampo(QStringLiteral("LETRA")) !=
                mostrado)
                ++renumeraciones;
            if (!f.estado().mNumeracionDuplicada) break;
            ++renumeraciones;
            f.estado().mNumeracionDuplicada = false;
            ast::Obtener_Nro_Comprobante(QStringLiteral("PG"), suc, nro, let, QString());
        }
        std::printf("%.3f %d %d\n", t.nsecsElapsed() / 1e6, renumeraciones, f.estado().mErrorValidacion ? 1 : 0);
    }
    std::fflush(stdout);
    gDB().gCnn.Close();
    return 0;
}

void parteEstaciones(const QString& dir, int porEstacion) {
    const QString plantilla = dir + QStringLiteral("/plantilla.db");
    QString error;
    if (!db::demo::createDemoDatabase(plantilla, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    std::printf("stations saving small orders on one file (%d each; the lock waits up to %d s):\n", porEstacion,
                pago::kEsperaNumeracionSegundos);
    for (int estaciones : {1, 4, 8}) {
        const QString path = dir + QStringLiteral("/estaciones_%1.db").arg(estaciones);
        QFile::remove(path);
        QFile::copy(plantilla, path);
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const qint64 inicio = QDateTime::currentMSecsSinceEpoch() + 1500;
        std::vector<std::unique_ptr<QProcess>> procesos;
        for (int i = 0; i < estaciones; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::SeparateChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--estacion"), path, QString::number(porEstacion), QString::number(inicio)});
            procesos.push_back(std::move(p));
        }
        std::vector<double> ms;
        int renumeradas = 0, rechazadas = 0, renumeraciones = 0;
        for (auto& p : procesos) {
            p->waitForFinished(600000);
            for (const QByteArray& linea : p->readAllStandardOutput().split('\n')) {
                const QList<QByteArray> c = linea.trimmed().split(' ');
                if (c.size() != 3) continue;
                ms.push_back(c[0].toDouble());
                renumeraciones += c[1].toInt();
                renumeradas += c[1].toInt() > 0;
                rechazadas += c[2].toInt();
            }
        }
        const double pared = double(QDateTime::currentMSecsSinceEpoch() - inicio);
        const double total = double(ms.size());
        std::printf("  %d station%s: %zu saves, %.1f saves/s, p50 %.1f ms, p99 %.1f ms, max %.1f ms, "
                    "renumberings %.2f per save (%d saves renumbered), %d refused\n",
                    estaciones, estaciones == 1 ? " " : "s", ms.size(), total / (pared / 1000.0),
                    percentil(ms, 0.5), percentil(ms, 0.99), ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()),
                    total > 0 ? renumeraciones / total : 0.0, renumeradas, rechazadas);
        std::fflush(stdout);
        QFile::remove(path);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--estacion"))
        return estacion(args[2], args[3].toInt(), args[4].toLongLong());
    QTemporaryDir dir;
    qputenv("PAGOS_HOME", dir.path().toUtf8());
    int rondas = 9, porEstacion = 40;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rondas")) rondas = std::max(5, args[i + 1].toInt());
        if (args[i] == QLatin1String("--por-estacion")) porEstacion = std::max(1, args[i + 1].toInt());
    }
    parteGrande(dir.path(), rondas);
    parteEstaciones(dir.path(), porEstacion);
    return 0;
}
