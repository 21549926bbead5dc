// Saving a payment order of 100 paid documents and 20 means lines on a database with 10,000
// other entry lines, against the same statements (recorded at the engine) replayed bare through
// db::Connection in one transaction. Targets: median save under 300 ms, at most twice the bare
// statements. Prints the median split by phase: checks before the transaction, the transaction
// up to its commit, and what follows the commit.
#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/backend.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "payment/form/formulario_memoria.h"
#include "payment/form/servicios_pago.h"
#include "payment/saving/grabacion.h"
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

const QString kProv = QStringLiteral("2.1.01.101");

// Every statement the engine runs while recording, and when the transaction opened and closed.
struct Registro {
    bool activo = false;
    QStringList sentencias;
    qint64 inicio = 0, apertura = 0, cierre = 0;
    QElapsedTimer reloj;
} g_registro;

class MotorRegistrado : public db::detail::Backend {
public:
    explicit MotorRegistrado(std::unique_ptr<Backend> b) : m_b(std::move(b)) {}
    bool open(const db::ConnectionSpec& t, int s, std::vector<db::ProviderError>& e) override {
        return m_b->open(t, s, e);
    }
    void close() override { m_b->close(); }
    bool isOpen() const override { return m_b->isOpen(); }
    void execute(const QString& text, int timeout, db::detail::BatchResult& out) override {
        if (g_registro.activo) {
            const QString t = text.trimmed();
            if (t.compare(QLatin1String("BEGIN TRANSACTION"), Qt::CaseInsensitive) == 0 &&
                !g_registro.apertura)
                g_registro.apertura = g_registro.reloj.nsecsElapsed();
            else if (t.compare(QLatin1String("COMMIT TRANSACTION"), Qt::CaseInsensitive) != 0)
                g_registro.sentencias << text;
        }
        m_b->execute(text, timeout, out);
        if (g_registro.activo &&
            text.trimmed().compare(QLatin1String("COMMIT TRANSACTION"), Qt::CaseInsensitive) == 0 &&
            !g_registro.cierre)
            g_registro.cierre = g_registro.reloj.nsecsElapsed();
    }
    bool beginTrans(std::vector<db::ProviderError>& e) override { return m_b->beginTrans(e); }
    bool commitTrans(std::vector<db::ProviderError>& e) override { return m_b->commitTrans(e); }
    bool rollbackTrans(std::vector<db::ProviderError>& e) override { return m_b->rollbackTrans(e); }
    int tranCount() const override { return m_b->tranCount(); }
    QStringList primaryKey(const QString& t) override { return m_b->primaryKey(t); }
    bool writeRow(const db::detail::RowWrite& r, db::detail::BatchResult& out, QVariant* id) override {
        return m_b->writeRow(r, out, id);
    }
    Backend* wrapped() override { return m_b.get(); }

private:
    std::unique_ptr<Backend> m_b;
};

class ServiciosFijos : public ServiciosPago {
public:
    void ObtieneTotales(FormularioPago&, platform::Currency&) override {}
    QStringList GeneraAuxiliarRecibo_PagoCobranza(const QString&, const QString&, const QString&,
                                                  const QString&, const QString&, int32_t, int32_t) override {
        return {};
    }
    void ImprimirComprobante(const QString&, const QString&, const QString&, const QStringList&) override {}
    void VerificaeMail(const QString&, const QString&, const QString&) override {}
};

class Silencio : public platform::DialogService {
public:
    int msgBox(const QString& text, int style, const QString&) override {
        if (platform::mb::buttonsOf(style) != platform::mb::OkOnly) return platform::mb::Yes;
        std::fprintf(stderr, "%s\n", qPrintable(text));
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
int g_numero = 100;

void prepara(const QString& path) {
    QString error;
    if (!db::demo::createDemoDatabase(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    platform::DialogService::install(std::make_shared<Silencio>());
    db::detail::setBackendWrapper([](std::unique_ptr<db::detail::Backend> b) {
        return std::make_unique<MotorRegistrado>(std::move(b));
    });
    DB_Dll& d = gDB();
    d.gServidor = QStringLiteral("SQLITE");
    d.gDBName = path;
    d.OpenServerADODB(false, db::adUseClient, db::demo::sqliteConnectionText(path), false, false);
    d.gEsAdmin = true;
    ModGlobal::gTablaConfiguracion = QStringLiteral("ta_configuracion");
    ModGlobal::CfgCacheQuitar({}, {});
    ModGlobal::InstalaLectorConfiguracion();
    ModGlobal::gUsuarioSistema = QStringLiteral("admin");
    ModGlobal::gUNegocio = QStringLiteral("   1");
    ModGlobal::gCaja = QStringLiteral("   1");
    ModGlobal::gPuestoTrabajo = QStringLiteral("BENCH|PC");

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
    d.gCnn.Execute(sql);
}

std::unique_ptr<FormularioMemoria> orden() {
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
    return f;
}

// The applications of the last save go, so every save pays the same open balances.
void deshaceAplicaciones() {
    gDB().gCnn.Execute(
        QStringLiteral("DELETE FROM MV_APLICACION WHERE TC_PRINT = 'PG' AND Sucursal = '0001' AND "
                       "Numero = %1")
            .arg(q(QStringLiteral("%1").arg(g_numero, 8, 10, QLatin1Char('0')))));
}

std::vector<double> g_fases[3];

void BM_Saving_Save(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto f = orden();
        g_registro = Registro{};
        g_registro.activo = true;
        g_registro.reloj.start();
        state.ResumeTiming();
        pago::ActualizarDatos(*f);
        state.PauseTiming();
        const qint64 fin = g_registro.reloj.nsecsElapsed();
        g_registro.activo = false;
        if (f->estado().mErrorValidacion) state.SkipWithError("the save did not go through");
        g_fases[0].push_back(g_registro.apertura / 1e6);
        g_fases[1].push_back((g_registro.cierre - g_registro.apertura) / 1e6);
        g_fases[2].push_back((fin - g_registro.cierre) / 1e6);
        deshaceAplicaciones();
        state.ResumeTiming();
    }
}

void BM_Saving_RecordedStatements(benchmark::State& state) {
    // One more save to record, then its statements replayed bare and rolled back.
    auto f = orden();
    g_registro = Registro{};
    g_registro.activo = true;
    g_registro.reloj.start();
    pago::ActualizarDatos(*f);
    g_registro.activo = false;
    deshaceAplicaciones();
    const QStringList sentencias = g_registro.sentencias;
    db::Connection& cnn = gDB().gCnn;
    for (auto _ : state) {
        cnn.Execute(QStringLiteral("BEGIN TRANSACTION"));
        for (const QString& s : sentencias) {
            db::Recordset rs;
            cnn.tryExecute(s, &rs);
            if (rs.State() == db::adStateOpen)
                for (; !rs.Eof(); rs.MoveNext())
                    benchmark::DoNotOptimize(rs.Fields(0).Value());
        }
        cnn.errors().Clear();
        cnn.Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    }
    state.counters["statements"] = sentencias.size();
}

std::map<std::string, double> g_ms;

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.aggregate_name == "median" || r.aggregate_name.empty())
                g_ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

BENCHMARK(BM_Saving_Save)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Saving_RecordedStatements)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

double mediana(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("PAGOS_HOME", dir.path().toUtf8());
    prepara(dir.filePath(QStringLiteral("bench.db")));
    benchmark::Initialize(&argc, argv);
    Recorder rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    benchmark::Shutdown();
    double save = 0, bare = 0;
    for (const auto& [name, ms] : g_ms) {
        if (name.rfind("BM_Saving_Save", 0) == 0 && name.find("median") != std::string::npos) save = ms;
        if (name.rfind("BM_Saving_RecordedStatements", 0) == 0 && name.find("median") != std::string::npos)
            bare = ms;
    }
    std::printf("phases (median ms): before the transaction %.2f, transaction %.2f, after the commit %.2f\n",
                mediana(g_fases[0]), mediana(g_fases[1]), mediana(g_fases[2]));
    if (save > 0 && bare > 0)
        std::printf("save %.2f ms (target < 300), recorded statements %.2f ms, ratio %.2f (target <= 2)\n",
                    save, bare, save / bare);
    gDB().gCnn.Close();
    return 0;
}
