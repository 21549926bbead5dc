// How ticking and saving grow with the documents of an order, in the real window offscreen: one
// supplier with N pending invoices (500, 1,000, 2,000, 4,000, 8,000), all ticked one by one, a cash
// line closing the order, then GRABAR. Timed: one tick once the grid holds about N lines (the
// median of the last 20 ticks) and GRABAR less the report calls. Bounds: each doubling of the
// documents at most 2.2x the figure of the size before, for both. The invoices of each
// order are inserted just before it, so the pending list holds the order's own N and the few the
// demo has; every order must be stored with all its documents. No bare counterpart: the figures
// are compared with themselves across the sizes.
#include "../alternado.h"
#include "../ventana_bench.h"
#include "app/startup.h"
#include "core/ajustes_inicio.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "lookup/ui/lookup_ui.h"
#include "payment/accounts/ui/frm_confirma_ccosto.h"
#include "payment/accounts/ui/frm_cotiz.h"
#include "payment/form/servicios_pago.h"
#include "payment/form/ui/frm_mvpagos.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "printing/engine/ext_reportes.h"
#include "printing/salida_reportes.h"
#include "widgets/listview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

namespace {

using bench::AceptaCentrosCosto;
using bench::CanalMedido;
using bench::ms;
using bench::RespuestasSi;

using platform::Currency;

// The process's CPU time: on a loaded machine the wall clock also counts the turns other programs
// take on our cores.
qint64 cpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Under `perf record -D -1 --control fifo:CTL,ACK`, PAGOS_PERF_CTL and PAGOS_PERF_ACK name the
// two fifos: only GRABAR is recorded, not the minutes of ticking before it.
class PerfSoloGrabar {
public:
    PerfSoloGrabar() {
        const QByteArray ctl = qgetenv("PAGOS_PERF_CTL"), ack = qgetenv("PAGOS_PERF_ACK");
        if (ctl.isEmpty() || ack.isEmpty()) return;
        m_ctl = std::fopen(ctl.constData(), "w");
        m_ack = std::fopen(ack.constData(), "r");
    }
    ~PerfSoloGrabar() {
        for (std::FILE* f : {m_ctl, m_ack})
            if (f) std::fclose(f);
    }
    void manda(const char* orden) {
        if (!m_ctl || !m_ack) return;
        std::fputs(orden, m_ctl);
        std::fflush(m_ctl);
        char respuesta[8];
        if (!std::fgets(respuesta, sizeof respuesta, m_ack)) m_ctl = nullptr;
    }

private:
    std::FILE* m_ctl = nullptr;
    std::FILE* m_ack = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir carpeta;
    bench::entornoVentanaBench(carpeta);
    QApplication app(argc, argv);
    platform::Clock::setFixed(QDateTime(QDate::currentDate(), QTime(10, 30)));
    auto dialogos = std::make_shared<RespuestasSi>();
    platform::DialogService::install(dialogos);

    const QString ruta = carpeta.filePath(QStringLiteral("demo.db"));
    QString error;
    if (!db::demo::createDemoDatabase(ruta, &error)) {
        std::printf("%s\n", qPrintable(error));
        return 1;
    }
    const int rondas = std::max(argc > 1 ? std::atoi(argv[1]) : 5, 1);
    // A second argument limits the largest size (a quick pass), a third the smallest (the sizes
    // compared alone, as under a profiler).
    const int tope = argc > 2 ? std::atoi(argv[2]) : 8000;
    const int desde = argc > 3 ? std::atoi(argv[3]) : 0;
    std::vector<int> tamanos;
    for (int n : {500, 1000, 2000, 4000, 8000})
        if (n <= tope && n >= desde) tamanos.push_back(n);

    auto canal = std::make_shared<CanalMedido>();
    printing::EstableceCanalReportes(canal);
    ModGlobal::CargaAjustesInicio();
    ModGlobal::ConectaServiciosInicio();
    lookup::ui::registrarVentanas();
    ModMediosDePago::ui::registrarVentanas();
    ccosto::ui::registrarVentanas();
    QString parametros =
        QStringLiteral("@Server=SQLITE;@DbName=%1;@Usuario=admin;@Password=admin;@Caja=1;").arg(ruta);
    QString conexion;
    ModGlobal::VerificaConexion(false, parametros, conexion, 3);

    ServiciosPago servicios;
    FrmMvPagos ventana(&servicios);
    ventana.setLineaComando(QString());
    ventana.resize(1500, 950);
    ventana.Form_Load();
    ventana.show();
    ventana.Form_Resize();
    QApplication::processEvents();
    AceptaCentrosCosto confirma;
    app.installEventFilter(&confirma);

    int siguiente = 0;
    // N new invoices of this month for the supplier; their numbers.
    auto inserta = [&](int n) {
        QSet<QString> nros;
        DB_Dll& d = gDB();
        d.gCnn.BeginTrans();
        const QDate dia(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        const QString f = db::sqlLiteral(dia.toString(Qt::ISODate));
        for (int i = 0; i < n; ++i, ++siguiente) {
            const QString nro = QString::number(100000 + siguiente).rightJustified(8, u'0');
            nros << nro;
            d.gCnn.Execute(
                QStringLiteral(
                    "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, "
                    "Nombre, CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, "
                    "UNEGOCIO_DESTINO, Usuario, Moneda, Estado, ANULADA, Finalizada) VALUES (%1, %1, "
                    "'FCC', '0007%2A', 0, '2.1.01.101', 'Ferreteria Industrial del Norte S.A.', '   1', "
                    "1210, 1000, '0007', '%2', 'A', '   1', '   1', 'admin', '1', '0', 0, 0)")
                    .arg(f, nro));
            d.gCnn.Execute(
                QStringLiteral(
                    "INSERT INTO MV_ASIENTOS (Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, [numero "
                    "asiento], Periodo, TC, Sucursal, Numero, Letra, Tipo_Reg, Moneda, Cotizacion, "
                    "Cuenta, Secuencia, [DEBE-HABER], Importe, cabcuenta, liva_impnetograv, Liva_Exento, "
                    "LIVA_ImpNetoNGrav, LIVA_TOTAL, liva_aliciva) VALUES (%1, %1, '   1', %2, %3, '2', "
                    "'FCC', '0007', '%4', 'A', 'CO', '   1', 1, '2.1.01.101', 1, 'H', 1210, "
                    "'2.1.01.101', 1000, 0, 0, 1210, 21)")
                    .arg(f)
                    .arg(dia.month())
                    .arg(300000 + siguiente)
                    .arg(nro));
        }
        d.gCnn.CommitTrans();
        return nros;
    };
    auto cuenta = [](const QString& sql) { return gDB().gCnn.Execute(sql).Fields(0).Value().toLongLong(); };

    PerfSoloGrabar perf;
    std::map<int, std::vector<double>> tTick, tGrabar, tTildar, cGrabar;
    bool bien = true;
    QElapsedTimer t;
    auto orden = [&](int n, bool guarda) {
        const QSet<QString> nros = inserta(n);
        QLineEdit* c = ventana.campo(0);
        c->setFocus();
        c->setText(QStringLiteral("2.1.01.101"));
        QTest::keyClick(c, Qt::Key_Return);
        QApplication::processEvents();

        widgets::ListView* pend = ventana.lvwPendientes();
        std::vector<widgets::ListItem*> items;
        for (int i = 1; i <= pend->ListItemsCount(); ++i) {
            widgets::ListItem* it = pend->ListItems(i);
            if (it->Text().trimmed() == QLatin1String("FCC") && nros.contains(it->SubItems(2))) items.push_back(it);
        }
        std::vector<double> ticks;
        int tildados = 0;
        QElapsedTimer todo;
        todo.start();
        for (widgets::ListItem* it : items) {
            t.start();
            it->setCheckState(0, Qt::Checked);
            // What the window does once the tick returns to the event loop is the clerk's wait too.
            QApplication::processEvents();
            ticks.push_back(ms(t.nsecsElapsed()));
            if (it->Checked()) ++tildados;
        }
        const double tildar = ms(todo.nsecsElapsed());
        const int lineas = [&] {
            int k = 0;
            GrillaPago& g = ventana.MSFlexGrid1();
            for (int r = 1; r < g.Rows(); ++r)
                if (!g.LineaVacia(r)) ++k;
            return k;
        }();
        if (tildados != n || lineas != n) {
            bien = false;
            std::printf("  %d documents: %d ticked, %d grid lines\n", n, tildados, lineas);
        }
        // One cash line for the whole order, less its withholdings.
        GrillaPago& g2 = ventana.MSFlexGrid2();
        CajaTexto& editor = ventana.txtEdit2();
        ventana.setTab(1);
        auto escribe = [&](int fila, int col, const QString& texto) {
            if (g2.Rows() <= fila) g2.setRows(fila + 1);
            g2.setRow(fila);
            g2.setCol(col);
            ventana.TextPropiedades(editor, g2, col);
            editor.setText(texto);
            if (!ventana.serviciosPago().CampoValida(ventana, editor)) return false;
            g2.setTextMatrix(fila, col, editor.Text());
            return true;
        };
        Currency medios;
        escribe(1, 0, QStringLiteral("CAJA"));
        ventana.ObtieneTotales(medios);
        auto lee = [&](TotalPago p) { return gFunciones().TextoAImporte(ventana.Total(p).Text()); };
        Currency resto = lee(TotalPago::Debitos);
        for (TotalPago p : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
            resto -= lee(p);
        escribe(1, 7, resto.toString(2, false));
        ventana.ObtieneTotales(medios);

        const long long antes = cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE"));
        canal->ns = 0;
        perf.manda("enable\n");
        const qint64 cpu = cpuNs();
        t.restart();
        ventana.UtilBrix1_click(QStringLiteral("GRABAR"));
        const double grabar = ms(t.nsecsElapsed() - canal->ns);
        perf.manda("disable\n");
        // The report calls, timed by the wall clock, taken as CPU time.
        const double grabarCpu = ms(cpuNs() - cpu - canal->ns);
        if (cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE")) <= antes) {
            bien = false;
            std::printf("  %d documents: the order was not stored (%s)\n", n,
                        qPrintable(dialogos->textos.isEmpty() ? QString() : dialogos->textos.back().left(160)));
            ventana.Inicializa();
        } else {
            // Whole: each of its invoices applied once, for all of its 1,210, and none left unpaid.
            const QString de = *std::min_element(nros.begin(), nros.end()),
                          a = *std::max_element(nros.begin(), nros.end());
            const QString rango =
                QStringLiteral(" WHERE Cuenta = '2.1.01.101' AND Tco_Origen = 'FCC' AND "
                               "Sucursal_Origen = '0007' AND numero_Origen BETWEEN '%1' AND '%2'")
                    .arg(de, a);
            const long long aplicadas = cuenta(QStringLiteral("SELECT COUNT(*) FROM MV_APLICACION") + rango);
            const long long importe =
                cuenta(QStringLiteral("SELECT CAST(SUM(Importe) AS bigint) FROM MV_APLICACION") + rango);
            const long long impagas =
                cuenta(QStringLiteral(
                           "SELECT COUNT(*) FROM CO_Cptes_Impagos WHERE Cuenta = '2.1.01.101' AND TC = 'FCC' "
                           "AND SUCURSAL = '0007' AND NUMERO BETWEEN '%1' AND '%2'")
                           .arg(de, a));
            if (aplicadas != n || importe != 1210LL * n || impagas != 0) {
                bien = false;
                std::printf("  %d documents: %lld applications for %lld, %lld left unpaid\n", n, aplicadas,
                            importe, impagas);
            }
        }
        if (!guarda) return;
        const size_t desde = ticks.size() > 20 ? ticks.size() - 20 : 0;
        tTick[n].push_back(bench::mediana(std::vector<double>(ticks.begin() + long(desde), ticks.end())));
        tTildar[n].push_back(tildar);
        tGrabar[n].push_back(grabar);
        cGrabar[n].push_back(grabarCpu);
    };

    orden(100, false); // warm-up
    for (int r = 0; r < rondas; ++r)
        for (int n : tamanos)
            orden(n, true);

    std::printf("payment scaling, demo supplier 2.1.01.101, one order per size and round, %d rounds\n", rondas);
    std::printf("  %6s %14s %16s %16s %16s\n", "docs", "one tick ms", "tick all ms", "GRABAR ms", "GRABAR CPU ms");
    for (int n : tamanos)
        std::printf("  %6d %14.3f %16.1f %16.1f %16.1f\n", n, bench::mediana(tTick[n]), bench::mediana(tTildar[n]),
                    bench::mediana(tGrabar[n]), bench::mediana(cGrabar[n]));
    // Each doubling: the median ratio, with the min and max of the rounds' own ratios.
    bool dentro = true;
    auto crece = [&](std::map<int, std::vector<double>>& m, const char* que, bool acotado) {
        for (int n : tamanos) {
            if (!m.count(n) || !m.count(n / 2)) continue;
            std::vector<double> rs;
            for (size_t i = 0; i < m[n].size() && i < m[n / 2].size(); ++i)
                rs.push_back(m[n][i] / m[n / 2][i]);
            const double r = bench::mediana(m[n]) / bench::mediana(m[n / 2]);
            const bool sobre = acotado && r > 2.2;
            dentro = dentro && !sobre;
            std::printf("  %s at %d / at %d: %.2fx (min %.2f, max %.2f)%s%s\n", que, n, n / 2, r,
                        *std::min_element(rs.begin(), rs.end()), *std::max_element(rs.begin(), rs.end()),
                        acotado ? " (bound 2.2x)" : " (no bound)", sobre ? "  ** OVER THE BOUND **" : "");
        }
    };
    crece(tTick, "one tick", true);
    crece(tGrabar, "GRABAR less the report calls", true);
    crece(cGrabar, "GRABAR in CPU time", false);
    std::printf("  every order stored with all its documents: %s\n", bien ? "yes" : "NO");
    ventana.hide();
    return bien && dentro ? 0 : 1;
}
