// Saving payment orders on the embedded engine.
//
// 1. One order of 100 paid documents and 20 means lines on a database with 10,000 other entry
//    lines, printed (the receipt's print data written; the report itself is not called), against
//    the very statements SQLite ran for it (traced at the engine) replayed through the bare
//    sqlite3 C API in one committed transaction, on the same file and handle. Rounds
//    alternate A (our save) and B (the bare replay); prints the median ratio with min and max.
//    Goal: within 2x.
// 2. Stations: 1, 4 and 8 processes saving small orders on one file at once, each showing a
//    number drawn before the lock as a clerk's form does. Prints throughput, p50/p99/max of a
//    save (lock wait included), renumberings per save and refusals.
#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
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
#include <QRegularExpression>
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
    d.OpenServerADODB(false, db::adUseClient, db::demo::sqliteConnectionText(path), false, false);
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

double mediana(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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

std::unique_ptr<FormularioMemoria> ordenGrande() {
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
    f->setTextoCampo(QStringLiteral("Concepto"), QStringLiteral("Pago de facturas"));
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

// Every statement SQLite runs on the handle while tracing, as it ran (parameters bound).
QStringList g_traza;
bool g_trazando = false;

int traza(unsigned tipo, void*, void* p, void* x) {
    if (!g_trazando || tipo != SQLITE_TRACE_STMT) return 0;
    // Statements inside triggers come as "-- trigger": the replay runs the triggers itself.
    if (static_cast<const char*>(x)[0] == '-' && static_cast<const char*>(x)[1] == '-') return 0;
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
    if (sql) g_traza << QString::fromUtf8(sql);
    sqlite3_free(sql);
    return 0;
}

bool esControl(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^\\s*(BEGIN|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE|PRAGMA)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(s).hasMatch();
}

// Runs one statement bare, stepping through its rows.
bool corre(sqlite3* h, const QByteArray& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        (void)sqlite3_column_value(st, 0);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// The rowid tables of the file with their last rowid: what a save or a replay adds comes after.
std::vector<std::pair<QString, qint64>> ultimasFilas(sqlite3* h) {
    std::vector<std::pair<QString, qint64>> r;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", -1,
                       &st, nullptr);
    QStringList tablas;
    while (sqlite3_step(st) == SQLITE_ROW)
        tablas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const QString& t : tablas) {
        const QByteArray sql = QStringLiteral("SELECT IFNULL(MAX(rowid), 0) FROM \"%1\"").arg(t).toUtf8();
        // A table without rowid has no such column and is left out.
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            r.push_back({t, sqlite3_column_int64(st, 0)});
        sqlite3_finalize(st);
    }
    return r;
}

// Removes every row added since `antes` was taken (the triggers' rows included).
void quitaAgregadas(sqlite3* h, const std::vector<std::pair<QString, qint64>>& antes) {
    corre(h, "BEGIN IMMEDIATE");
    for (const auto& [tabla, max] : antes)
        corre(h, QStringLiteral("DELETE FROM \"%1\" WHERE rowid > %2").arg(tabla).arg(max).toUtf8());
    corre(h, "COMMIT");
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
    const auto antesDeLaTrazada = ultimasFilas(h);
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, traza, nullptr);
    {
        auto f = ordenGrande();
        g_trazando = true;
        pago::ActualizarDatos(*f);
        g_trazando = false;
        if (f->estado().mErrorValidacion) {
            std::fprintf(stderr, "the traced save did not go through: %s\n", qPrintable(g_silencio->ultimo));
            std::exit(1);
        }
    }
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    // The replay inserts the traced order's own keys (its voucher, its entry number): the rows of
    // the traced save go, or each replayed insert of them would fail on its unique key and do
    // less work than the save did. The counters it moved stay moved, so later saves take numbers
    // of their own.
    quitaAgregadas(h, antesDeLaTrazada);
    std::vector<QByteArray> sentencias;
    for (const QString& s : g_traza)
        if (!esControl(s)) sentencias.push_back(s.toUtf8());

    std::vector<double> a, b, ratio;
    int fallidasEnTotal = 0;
    // One warm-up round, then the rounds; the side that goes first changes each round.
    for (int r = 0; r <= rondas; ++r) {
        double msA = 0, msB = 0;
        for (int lado = 0; lado < 2; ++lado) {
            const bool esA = (lado == 0) == (r % 2 == 0);
            QElapsedTimer t;
            // Each side starts from the file as the traced save found it: what it adds goes after it
            // (the save would take the next entry number, the one the replay inserts).
            const auto antes = ultimasFilas(h);
            if (esA) {
                auto f = ordenGrande();
                t.start();
                pago::ActualizarDatos(*f);
                msA = t.nsecsElapsed() / 1e6;
                if (f->estado().mErrorValidacion)
                    std::fprintf(stderr, "save refused: %s\n", qPrintable(g_silencio->ultimo));
                deshaceAplicaciones();
                quitaAgregadas(h, antes);
                continue;
            }
            int fallidas = 0;
            t.start();
            corre(h, "BEGIN IMMEDIATE");
            for (const QByteArray& s : sentencias)
                if (!corre(h, s)) {
                    if (!fallidas++) std::fprintf(stderr, "replay: %s in %.200s\n", sqlite3_errmsg(h), s.constData());
                }
            corre(h, "COMMIT");
            msB = t.nsecsElapsed() / 1e6;
            fallidasEnTotal += fallidas;
            // What the replay wrote goes, outside the timing.
            quitaAgregadas(h, antes);
        }
        if (r == 0) continue;
        a.push_back(msA);
        b.push_back(msB);
        ratio.push_back(msA / msB);
    }
    if (fallidasEnTotal) std::fprintf(stderr, "replay: %d statements failed in all\n", fallidasEnTotal);
    std::printf("large order (100 documents, 20 means lines, 10,000 other entry lines), %d rounds A/B "
                "alternated, %zu statements replayed, %d failed:\n",
                rondas, sentencias.size(), fallidasEnTotal);
    std::printf("  our save      median %.2f ms (min %.2f, max %.2f)\n", mediana(a),
                *std::min_element(a.begin(), a.end()), *std::max_element(a.begin(), a.end()));
    std::printf("  bare sqlite3  median %.2f ms (min %.2f, max %.2f), one committed transaction\n", mediana(b),
                *std::min_element(b.begin(), b.end()), *std::max_element(b.begin(), b.end()));
    std::printf("  ratio         median %.2f (min %.2f, max %.2f), goal <= 2\n", mediana(ratio),
                *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
    std::fflush(stdout);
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
