// Road 1 of a payment order on the demo, in the real window offscreen, from the supplier typed to
// the PDFs written, timed by step: load lists (the supplier accepted), recompute (one changed
// amount on an order of 100 documents and 20 means lines; no bare counterpart, bound 1 ms),
// validate, save, print. The save (GRABAR less the report calls) is compared with the statements
// SQLite ran for it, replayed through the sqlite3 C API in one committed transaction on a copy of
// the file as it was before GRABAR, each statement shape prepared once and bound (and, for the
// old figure, each statement prepared again) on bare connections open since the start, the shapes
// kept prepared over the rounds, the files left compared. Each round also saves an order of its
// own as bench/saving does (its services on the form in memory, the receipt's print data written):
// other documents, so neither side finds its texts translated by the other (the statement shapes
// both learn are shared, as a session's later saves find them learnt); the two sides
// alternated and each starting from the same file; one round of warm-up, then 11 (at least 5). Only
// the dialogs (answered Yes/OK), the printer (PDF files) and the agency (a loopback peer
// answering the IIBB rate) stand in for the world.
#include "../alternado.h"
#include "../replay.h"
#include "../ventana_bench.h"
#include "app/frm_acceso.h"
#include "app/startup.h"
#include "controls/toolbar/utilbrix.h"
#include "core/ajustes_inicio.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "ext/ext_funciones.h"
#include "lookup/ui/lookup_ui.h"
#include "payment/accounts/ui/frm_confirma_ccosto.h"
#include "payment/accounts/ui/frm_cotiz.h"
#include "payment/form/formulario_memoria.h"
#include "payment/form/servicios_pago.h"
#include "payment/form/ui/frm_mvpagos.h"
#include "payment/saving/grabacion.h"
#include "payment/withholdings/estado_retenciones.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "printing/engine/ext_reportes.h"
#include "printing/engine/report_renderer.h"
#include "printing/impresoras.h"
#include "printing/salida_reportes.h"
#include "widgets/listview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QSet>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

namespace {

using bench::AceptaCentrosCosto;
using bench::CanalMedido;
using bench::ms;
using bench::RespuestasSi;

using platform::Currency;

// The agency's web service on 127.0.0.1: every request gets the rate 2,50 %.
class Rentas : public QObject {
public:
    Rentas() {
        servidor.listen(QHostAddress::LocalHost, 0);
        connect(&servidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = servidor.nextPendingConnection()) {
                auto* leido = new QByteArray;
                connect(s, &QTcpSocket::readyRead, s, [s, leido] {
                    *leido += s->readAll();
                    const int fin = leido->indexOf("\r\n\r\n");
                    if (fin < 0) return;
                    int largo = 0;
                    for (const QByteArray& l : leido->left(fin).split('\n'))
                        if (l.toLower().startsWith("content-length:")) largo = l.mid(15).trimmed().toInt();
                    if (leido->size() < fin + 4 + largo) return;
                    const QByteArray cuerpo =
                        "<?xml version=\"1.0\"?><DFEServicioConsulta><numeroComprobante>1</numeroComprobante>"
                        "<contribuyentes><contribuyente><cuitContribuyente>30712345678</cuitContribuyente>"
                        "<alicuotaRetencion>2.50</alicuotaRetencion></contribuyente></contribuyentes>"
                        "</DFEServicioConsulta>";
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                             "Content-Length: " +
                             QByteArray::number(cuerpo.size()) + "\r\n\r\n" + cuerpo);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, [s, leido] {
                    delete leido;
                    s->deleteLater();
                });
            }
        });
    }
    QTcpServer servidor;
};

// The cost-centre confirmation window the program registers, its life timed: obtained (built or
// made new again), shown until accepted, let go.
class VentanaMedida : public ccosto::VentanaCCosto {
public:
    explicit VentanaMedida(qint64& ns) : m_ns(ns) {
        QElapsedTimer t;
        t.start();
        m_v = ccosto::ui::ventanaGuardada();
        m_ns += t.nsecsElapsed();
    }
    ~VentanaMedida() override {
        QElapsedTimer t;
        t.start();
        m_v.reset();
        m_ns += t.nsecsElapsed();
    }
    ccosto::ConfirmaCCosto& modelo() override { return m_v->modelo(); }
    void setTitulo(const QString& titulo) override { m_v->setTitulo(titulo); }
    void mostrarModal() override {
        QElapsedTimer t;
        t.start();
        m_v->mostrarModal();
        m_ns += t.nsecsElapsed();
    }

private:
    qint64& m_ns;
    std::unique_ptr<ccosto::VentanaCCosto> m_v;
};

// The window's own services, with the parts of GRABAR that bench/saving does not do timed: the
// validation that opens it, and the printouts' preparation outside the report calls.
class ServiciosMedidos : public ServiciosPago {
public:
    explicit ServiciosMedidos(CanalMedido& canal) : m_canal(canal) {}
    bool DatosValidos(FormularioPago& f) override {
        QElapsedTimer t;
        t.start();
        const bool r = ServiciosPago::DatosValidos(f);
        validacion += t.nsecsElapsed();
        return r;
    }
    void ImprimirComprobante(const QString& tc, const QString& id, const QString& reporte,
                             const QStringList& formulas) override {
        QElapsedTimer t;
        const qint64 antes = m_canal.ns;
        t.start();
        ServiciosPago::ImprimirComprobante(tc, id, reporte, formulas);
        preparacion += t.nsecsElapsed() - (m_canal.ns - antes);
    }
    qint64 validacion = 0, preparacion = 0;

private:
    CanalMedido& m_canal;
};

// bench/saving's services: the totals as the order gives them, no printer and no mail; the
// receipt's print data is still written by the real routine, as after the window's save.
class ServiciosComoSaving : public ServiciosPago {
public:
    void ObtieneTotales(FormularioPago&, Currency&) override {}
    void ImprimirComprobante(const QString&, const QString&, const QString&, const QStringList&) override {}
    void VerificaeMail(const QString&, const QString&, const QString&) override {}
};

// The order on the window, as bench/saving builds one: header fields, totals, both grids, the
// order's state (its withholdings' reads copied, not shared) and printing on.
std::unique_ptr<FormularioMemoria> copiaOrden(FrmMvPagos& v, ServiciosPago& servicios) {
    auto f = std::make_unique<FormularioMemoria>(&servicios);
    f->InicializaGrids();
    for (int i = 0; i < std::min(v.txtfieldsCount(), f->txtfieldsCount()); ++i)
        f->txtfields(i).setText(v.txtfields(i).Text());
    for (int t = 0; t <= int(TotalPago::Anticipo); ++t)
        f->Total(TotalPago(t)).setText(v.Total(TotalPago(t)).Text());
    for (auto [de, a] : {std::pair<GrillaPago*, GrillaPago*>{&v.MSFlexGrid1(), &f->MSFlexGrid1()},
                         {&v.MSFlexGrid2(), &f->MSFlexGrid2()}}) {
        a->setCols(de->Cols());
        a->setRows(de->Rows());
        for (int r = 0; r < de->Rows(); ++r)
            for (int c = 0; c < de->Cols(); ++c)
                a->setTextMatrix(r, c, de->TextMatrix(r, c));
    }
    f->estado() = v.estado();
    if (v.estado().mRetenciones)
        f->estado().mRetenciones = std::make_shared<EstadoRetenciones>(*v.estado().mRetenciones);
    f->estado().mCCosto.reset();
    f->setMarcado(QStringLiteral("ChkMarcar"), v.Marcado(QStringLiteral("ChkMarcar")));
    f->impresora = true;
    f->compartir = v.CompartirChecked();
    return f;
}

// Copies the whole of one open database into another (a snapshot, or back into the live file).
bool copiaBase(sqlite3* de, sqlite3* a) {
    sqlite3_backup* b = sqlite3_backup_init(a, "main", de, "main");
    if (!b) return false;
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    return rc == SQLITE_DONE;
}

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
    // 98 more invoices of this month beside the demo's two: an order of 100 documents; then 100
    // more for each further order. Each round saves two orders of their own, one each way: neither
    // side finds its statements' texts translated by the other. An order's invoices are entered
    // when its round starts, so the supplier's pending list holds the round's two orders whatever
    // the number of rounds: GRABAR empties that list for the next order, and a list grown by the
    // rounds before would have made its time depend on how many rounds ran.
    // Eleven rounds unless told: a round's two saves are a few tens of milliseconds each, and
    // five medians moved by a tenth of the ratio from run to run on a shared machine.
    const int rondas = std::max(argc > 1 ? std::atoi(argv[1]) : 11, 5);
    std::vector<QSet<QString>> porRonda(static_cast<size_t>(2 * (rondas + 1)));
    std::vector<std::string> altas(porRonda.size()); // each order's invoices, as SQL
    porRonda[0] << QStringLiteral("00001301") << QStringLiteral("00001302");
    Rentas rentas;
    {
        const QDate dia(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        const int facturas = 98 + 100 * (2 * rondas + 1);
        for (int i = 0; i < facturas; ++i) {
            const QString nro = QString::number(2000 + i).rightJustified(8, u'0');
            const size_t orden = size_t(i < 98 ? 0 : 1 + (i - 98) / 100);
            porRonda[orden] << nro;
            const QString f = db::sqlLiteral(dia.toString(Qt::ISODate));
            altas[orden] +=
                QStringLiteral(
                    "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, "
                    "Nombre, CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, "
                    "UNEGOCIO_DESTINO, Usuario, Moneda, Estado, ANULADA, Finalizada) VALUES (%1, %1, "
                    "'FCC', '0007%2A', 0, '2.1.01.101', 'Ferreteria Industrial del Norte S.A.', '   1', "
                    "1210, 1000, '0007', '%2', 'A', '   1', '   1', 'admin', '1', '0', 0, 0);\n")
                    .arg(f, nro)
                    .toStdString();
            altas[orden] +=
                QStringLiteral(
                    "INSERT INTO MV_ASIENTOS (Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, [numero "
                    "asiento], Periodo, TC, Sucursal, Numero, Letra, Tipo_Reg, Moneda, Cotizacion, "
                    "Cuenta, Secuencia, [DEBE-HABER], Importe, cabcuenta, liva_impnetograv, Liva_Exento, "
                    "LIVA_ImpNetoNGrav, LIVA_TOTAL, liva_aliciva) VALUES (%1, %1, '   1', %2, %3, '2', "
                    "'FCC', '0007', '%4', 'A', 'CO', '   1', 1, '2.1.01.101', 1, 'H', 1210, "
                    "'2.1.01.101', 1000, 0, 0, 1210, 21);\n")
                    .arg(f)
                    .arg(dia.month())
                    .arg(30000 + i)
                    .arg(nro)
                    .toStdString();
        }
    }
    // Round `ronda`'s two orders' invoices into the file, through the bare library: no statement
    // of the program's learns their texts.
    auto altaRonda = [&](sqlite3* h, int ronda) {
        bool bien = sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (size_t orden : {size_t(ronda), size_t(rondas + 1 + ronda)})
            bien = sqlite3_exec(h, altas[orden].c_str(), nullptr, nullptr, nullptr) == SQLITE_OK && bien;
        return sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && bien;
    };
    {
        db::Connection cnn;
        cnn.Open(db::sqliteConnectionText(ruta));
        cnn.BeginTrans();
        cnn.Execute(
            QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'SI' WHERE CLAVE = 'UsaIIBBRetPercOnLine'"));
        cnn.Execute(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = %1 WHERE CLAVE = 'URLRentas'")
                        .arg(db::sqlLiteral(QStringLiteral("http://127.0.0.1:%1/DFEServicioConsulta")
                                                .arg(rentas.servidor.serverPort()))));
        cnn.CommitTrans();
        cnn.Close();
    }

    // The program's folder as installed: the shipped report definitions in its "reports".
    const QString programa = carpeta.filePath(QStringLiteral("programa"));
    QDir().mkpath(programa + QStringLiteral("/reports"));
    platform::paths::setProgramFolderForTests(programa);
    for (const QFileInfo& r :
         QDir(QStringLiteral(PAGOS_SHIPPED_REPORTS)).entryInfoList({QStringLiteral("*.json")}))
        QFile::copy(r.filePath(), programa + QStringLiteral("/reports/") + r.fileName());

    // The printer: PDF files.
    QStringList pdfs;
    printing::EstableceListaImpresoras([] {
        return QList<printing::ImpresoraInstalada>{{QStringLiteral("PDF"), QString()}};
    });
    printing::engine::ExtReportes::setPrinterHandler(
        [&](const printing::engine::RenderedReport& r, const QString&) {
            pdfs << carpeta.filePath(QStringLiteral("%1_%2.pdf").arg(pdfs.size() + 1).arg(r.title()));
            r.writePdf(pdfs.back());
        });
    auto canal = std::make_shared<CanalMedido>();
    printing::EstableceCanalReportes(canal);

    // Start-up as main does it.
    ModGlobal::CargaAjustesInicio();
    ModGlobal::ConectaServiciosInicio();
    lookup::ui::registrarVentanas();
    ModMediosDePago::ui::registrarVentanas();
    ccosto::ui::registrarVentanas();
    qint64 nsVentanaCCosto = 0;
    ccosto::setFabricaVentanaCCosto([&] { return std::make_unique<VentanaMedida>(nsVentanaCCosto); });
    QString parametros =
        QStringLiteral("@Server=SQLITE;@DbName=%1;@Usuario=admin;@Password=admin;@Caja=1;").arg(ruta);
    QString conexion;
    ModGlobal::VerificaConexion(false, parametros, conexion, 3);

    ServiciosMedidos servicios(*canal);
    FrmMvPagos ventana(&servicios);
    ventana.setLineaComando(QString());
    ventana.resize(1500, 950);
    ventana.Form_Load();
    ventana.show();
    ventana.Form_Resize();
    QApplication::processEvents();
    // The cost-centre confirmation is accepted as soon as it shows: the clerk's pause is not the
    // program's (a poll every 20 ms added 10 ms a save on average).
    AceptaCentrosCosto confirma;
    app.installEventFilter(&confirma);

    // Printing on: this workstation's payments go to its printer (the PDF stand-in).
    ventana.UtilBrix1()->setImpresoraChecked(true);
    for (const char* letra : {"A", "B", "C", "X"})
        gDB().gCnn.Execute(
            QStringLiteral("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, "
                           "CantLineas, DestinoDefault) VALUES ('PG', '%1', %2, 'PDF|', '1', '0', "
                           "'Impresora')")
                .arg(QLatin1String(letra), db::sqlLiteral(ModGlobal::ClavePuesto())));

    const QString copia = carpeta.filePath(QStringLiteral("replay.db"));
    const QString copiaTexto = carpeta.filePath(QStringLiteral("replay_texto.db"));
    // The bare side's two connections, opened once, and the statements the shape replay keeps.
    for (const QString& c : {copia, copiaTexto}) {
        sqlite3* destino = nullptr;
        sqlite3_open(c.toUtf8().constData(), &destino);
        copiaBase(gDB().gCnn.sqliteHandle(), destino);
        sqlite3_close(destino);
    }
    sqlite3* bareFormas = bench::abreBare(copia);
    sqlite3* bareTexto = bench::abreBare(copiaTexto);
    bench::Preparadas preparadas;
    const QString foto = carpeta.filePath(QStringLiteral("ronda.db"));
    std::vector<double> tBareTexto, razonTexto;
    size_t formas = 0;
    int distintas = 0;
    std::vector<double> tListas, tValida, tGrabar, tBare, tImprime, razon, tComoSaving, tSinVentana,
        razonSinVentana;
    std::vector<double> tSaving, tSavingSinVentana, razonSaving, razonComparable;
    // Kept statements prepared again in the timed rounds: GRABAR, the kept replay, saving's path.
    long long repreparadas[3] = {0, 0, 0};
    // GRABAR's validation, printouts' preparation and cost-centre confirmation window.
    std::array<std::vector<double>, 3> tPartes;
    std::vector<qint64> pasadas;
    int tildados = 0, errores = 0;
    size_t sentencias = 0, sentenciasSaving = 0;
    bool guardadas = true, restaurada = true;
    QElapsedTimer t;
    ServiciosComoSaving serviciosSaving;
    auto cuentaComprobantes = [] {
        return gDB().gCnn.Execute(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE")).Fields(0).Value().toLongLong();
    };

    // The order of round `ronda` on the window, from the supplier typed to the last cash line.
    auto prepara = [&](int ronda, bool mideListas) {
        // Load lists: the supplier typed and Enter.
        t.start();
        QLineEdit* cuenta = ventana.campo(0);
        cuenta->setFocus();
        cuenta->setText(QStringLiteral("2.1.01.101"));
        QTest::keyClick(cuenta, Qt::Key_Return);
        QApplication::processEvents();
        if (mideListas) tListas.push_back(ms(t.nsecsElapsed()));

        // Tick this round's invoices (100 documents).
        widgets::ListView* pend = ventana.lvwPendientes();
        tildados = 0;
        for (int i = 1; i <= pend->ListItemsCount(); ++i) {
            widgets::ListItem* it = pend->ListItems(i);
            if (it->Text().trimmed() == QLatin1String("FCC") && porRonda[size_t(ronda)].contains(it->SubItems(2))) {
                it->setCheckState(0, Qt::Checked);
                if (it->Checked()) ++tildados;
            }
        }
        // 20 cash lines.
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
        for (int fila = 1; fila <= 20; ++fila) {
            escribe(fila, 0, QStringLiteral("CAJA"));
            escribe(fila, 7, QStringLiteral("1000"));
        }
        Currency medios;
        ventana.ObtieneTotales(medios);

        // Recompute after one changed amount (the first order).
        if (pasadas.empty()) {
            for (int i = 0; i < 200; ++i) {
                g2.setTextMatrix(1 + i % 20, 7, QString::number(1000 + i % 7));
                t.restart();
                ventana.ObtieneTotales(medios);
                pasadas.push_back(t.nsecsElapsed());
            }
            std::sort(pasadas.begin(), pasadas.end());
            // The lines as typed, so a second preparation of this order (see below) is the same order.
            for (int fila = 1; fila <= 20; ++fila)
                g2.setTextMatrix(fila, 7, QStringLiteral("1000"));
        }

        // The last cash line closes the order: debits less withholdings less the other lines.
        auto lee = [&](TotalPago p) { return gFunciones().TextoAImporte(ventana.Total(p).Text()); };
        Currency resto = lee(TotalPago::Debitos);
        for (TotalPago p : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
            resto -= lee(p);
        for (int fila = 1; fila < 20; ++fila)
            resto -= gFunciones().TextoAImporte(g2.TextMatrix(fila, 7));
        escribe(20, 7, resto.toString(2, false));
        ventana.ObtieneTotales(medios);
        // The clerk presses F2 on a window that shows the order: what the lines typed above left
        // to paint is painted before, as it is while a clerk types.
        QApplication::processEvents();
    };

    // A: the road. Validate (timed alone), then GRABAR (which validates again) less the report
    // calls, and its statements replayed bare on the file as GRABAR found it.
    auto ladoCamino = [&](int ronda) {
        prepara(ronda, true);
        // The bare connections, open since the start as ours is, get the file as GRABAR finds it
        // (the check writes nothing: the files compared after the replays would tell). Copied
        // before the check, so GRABAR does not start on caches the copy of the file emptied,
        // while saving's path starts on warm ones.
        for (sqlite3* b : {bareFormas, bareTexto}) {
            restaurada = bench::repone(gDB().gCnn.sqliteHandle(), b) && restaurada;
        }
        ventana.estado().mGrabando = true;
        t.restart();
        const bool valida = ventana.serviciosPago().DatosValidos(ventana);
        tValida.push_back(ms(t.nsecsElapsed()));
        ventana.estado().mGrabando = false;
        if (!valida) std::printf("  round %d: the order was refused\n", ronda + 1);

        const long long antes = cuentaComprobantes();
        canal->ns = 0;
        servicios.validacion = servicios.preparacion = 0;
        nsVentanaCCosto = 0;
        {
            const long long antesRep = bench::repreparadas(gDB().gCnn.sqliteHandle());
            t.restart();
            ventana.UtilBrix1_click(QStringLiteral("GRABAR"));
            const qint64 grabar = t.nsecsElapsed();
            if (ronda > 0) repreparadas[0] += bench::repreparadas(gDB().gCnn.sqliteHandle()) - antesRep;
            tGrabar.push_back(ms(grabar - canal->ns));
            tSinVentana.push_back(ms(grabar - canal->ns - nsVentanaCCosto));
            tImprime.push_back(ms(canal->ns));
            tComoSaving.push_back(
                ms(grabar - canal->ns - servicios.validacion - servicios.preparacion - nsVentanaCCosto));
            tPartes[0].push_back(ms(servicios.validacion));
            tPartes[1].push_back(ms(servicios.preparacion));
            tPartes[2].push_back(ms(nsVentanaCCosto));
        }
        if (cuentaComprobantes() <= antes) {
            guardadas = false;
            std::printf("  round %d: the road did not store the order (%s)\n", ronda + 1,
                        qPrintable(dialogos->textos.isEmpty() ? QString() : dialogos->textos.back().left(120)));
        }
        const uint64_t huellaCamino = bench::huella(gDB().gCnn.sqliteHandle());
        // The statements GRABAR hands SQLite, recorded from an untimed save of this same order on
        // the same file, after the timed one: the recorder (each statement's text expanded as it
        // runs) is the benchmark's instrument, not the save's work, so the timed save runs without
        // it. The file and the window are put back as the timed save found them; the next round
        // finds the translation caches as a recorded timed save left them before. The files
        // compared after the replays tell that both saves did the same.
        std::vector<std::string> grabadas;
        {
            restaurada = bench::repone(bareFormas, gDB().gCnn.sqliteHandle()) && restaurada;
            prepara(ronda, false);
            const long long antesGrabada = cuentaComprobantes();
            bench::Grabadora g(gDB().gCnn.sqliteHandle());
            ventana.UtilBrix1_click(QStringLiteral("GRABAR"));
            grabadas = g.termina();
            if (cuentaComprobantes() <= antesGrabada) {
                guardadas = false;
                std::printf("  round %d: the recorded road did not store the order\n", ronda + 1);
            }
            if (bench::huella(gDB().gCnn.sqliteHandle()) != huellaCamino) ++distintas;
        }
        sentencias = grabadas.size();
        // Bare: each shape prepared once and kept over the rounds, bound; and, for the old figure,
        // each statement prepared again; each on its own connection, open since the start, with
        // the file as GRABAR found it. The side that goes first changes each round.
        bench::Repeticion repeticion(grabadas);
        formas = repeticion.formas();
        for (int k = 0; k < 2; ++k) {
            const bool porFormas = (k == 0) == (ronda % 2 == 0);
            sqlite3* bare = porFormas ? bareFormas : bareTexto;
            const long long antesRep = bench::repreparadas(bare);
            t.restart();
            errores += porFormas ? repeticion.reproduce(bare, false, 0, &preparadas)
                                 : bench::reproducePorTexto(bare, grabadas);
            (porFormas ? tBare : tBareTexto).push_back(ms(t.nsecsElapsed()));
            if (porFormas && ronda > 0) repreparadas[1] += bench::repreparadas(bare) - antesRep;
            if (bench::huella(bare) != huellaCamino) ++distintas;
        }
        razon.push_back(tGrabar.back() / tBare.back());
        razonSinVentana.push_back(tSinVentana.back() / tBare.back());
        razonTexto.push_back(tGrabar.back() / tBareTexto.back());
    };

    // B: the same order saved as bench/saving saves it: its services on the form in memory.
    auto ladoSaving = [&](int ronda) {
        prepara(rondas + 1 + ronda, false);
        std::unique_ptr<FormularioMemoria> orden = copiaOrden(ventana, serviciosSaving);
        const long long antes = cuentaComprobantes();
        nsVentanaCCosto = 0;
        // Its statements are counted in the warm-up round alone: the rounds timed run without the
        // recorder, as the road's do.
        std::optional<bench::Grabadora> g;
        if (ronda == 0) g.emplace(gDB().gCnn.sqliteHandle());
        const long long antesRep = bench::repreparadas(gDB().gCnn.sqliteHandle());
        t.restart();
        pago::ActualizarDatos(*orden);
        const qint64 graba = t.nsecsElapsed();
        if (ronda > 0) repreparadas[2] += bench::repreparadas(gDB().gCnn.sqliteHandle()) - antesRep;
        if (g) sentenciasSaving = g->termina().size();
        tSaving.push_back(ms(graba));
        tSavingSinVentana.push_back(ms(graba - nsVentanaCCosto));
        if (orden->estado().mErrorValidacion || cuentaComprobantes() <= antes) {
            guardadas = false;
            std::printf("  round %d: bench/saving's path did not store the order (%s)\n", ronda + 1,
                        qPrintable(dialogos->textos.isEmpty() ? QString() : dialogos->textos.back().left(120)));
        }
        // The window is emptied as GRABAR leaves it.
        ventana.Inicializa();
    };

    // Each round saves one order both ways, the side that goes first changing each round; the
    // second side starts from the file as the first one found it.
    for (int ronda = 0; ronda <= rondas; ++ronda) {
        if (!altaRonda(gDB().gCnn.sqliteHandle(), ronda)) guardadas = false;
        {
            QFile::remove(foto);
            sqlite3* h = nullptr;
            sqlite3_open(foto.toUtf8().constData(), &h);
            copiaBase(gDB().gCnn.sqliteHandle(), h);
            sqlite3_close(h);
        }
        for (int lado = 0; lado < 2; ++lado) {
            // Both sides start from the file put back: the same rows, a page cache as cold and the
            // write-ahead log emptied, so neither pays the other's checkpoint.
            sqlite3* h = nullptr;
            sqlite3_open(foto.toUtf8().constData(), &h);
            restaurada = bench::repone(h, gDB().gCnn.sqliteHandle()) && restaurada;
            sqlite3_close(h);
            if ((lado == 0) == (ronda % 2 == 0))
                ladoCamino(ronda);
            else
                ladoSaving(ronda);
        }
        if (ronda == 0) {
            // Warm-up: the figures of both sides are kept from the next round on.
            for (auto* v : {&tListas, &tValida, &tGrabar, &tSinVentana, &razonSinVentana, &tBare, &tBareTexto,
                            &razonTexto, &tImprime, &razon, &tComoSaving, &tSaving, &tSavingSinVentana,
                            &tPartes[0], &tPartes[1], &tPartes[2]})
                v->clear();
            continue;
        }
        razonSaving.push_back(tGrabar.back() / tSaving.back());
        razonComparable.push_back(tComoSaving.back() / tSavingSinVentana.back());
    }
    std::printf("payment road, demo supplier 2.1.01.101, %d documents, 20 means lines, %d orders\n", tildados,
                rondas);
    std::printf("  load lists (supplier accepted)   median %.3f ms\n", bench::mediana(tListas));
    std::printf("  recompute, one changed amount    median %.3f ms, p95 %.3f ms, max %.3f ms (no bare counterpart; "
                "bound 1 ms)%s\n",
                ms(pasadas[pasadas.size() / 2]), ms(pasadas[pasadas.size() * 95 / 100]), ms(pasadas.back()),
                ms(pasadas[pasadas.size() / 2]) <= 1.0 ? "" : "  ** OVER THE BOUND **");
    std::printf("  validate (whole order)           median %.3f ms\n", bench::mediana(tValida));
    const bench::Razon z = bench::resume(tGrabar, tBare, razon);
    bench::imprime("  save (GRABAR less the report calls)", "GRABAR",
                   "sqlite3 replay, each shape prepared once and kept, bound", z, rondas, 2.0);
    bench::imprime("    the same less the cost-centre confirmation's window (no counterpart in the replay)",
                   "GRABAR less the window", "sqlite3 replay",
                   bench::resume(tSinVentana, tBare, razonSinVentana), rondas, 0);
    bench::imprime("    (old figure)", "GRABAR", "sqlite3 replay prepared per statement",
                   bench::resume(tGrabar, tBareTexto, razonTexto), rondas, 0);
    std::printf("    %zu statements of %zu shapes, %d failed in the replays; files after GRABAR and the replays: %s%s\n",
                sentencias, formas, errores, distintas ? "DIFFERENT" : "equal",
                guardadas ? "" : "; SOME ORDER WAS NOT STORED");
    std::printf("    kept statements prepared again in the timed rounds: GRABAR %lld, kept replay %lld, "
                "saving's path %lld\n",
                repreparadas[0], repreparadas[1], repreparadas[2]);
    // An order saved each way in this process, the first round a warm-up.
    const bench::Razon zs = bench::resume(tGrabar, tSaving, razonSaving);
    bench::imprime("  save vs bench/saving's save of an order like it (other documents; 4 withholdings, 3 "
                   "cost-centre rows)",
                   "GRABAR less the report calls", "saving's path", zs, rondas, 1.5);
    const bench::Razon zc = bench::resume(tComoSaving, tSavingSinVentana, razonComparable);
    bench::imprime("  the same, both less the cost-centre confirmation's window, the road also less its "
                   "validation and the printouts' preparation",
                   "road", "saving's path", zc, rondas, 0);
    std::printf("    of GRABAR: validation %.3f ms, printouts' preparation %.3f ms, confirmation window %.3f ms "
                "(medians)\n",
                bench::mediana(tPartes[0]), bench::mediana(tPartes[1]), bench::mediana(tPartes[2]));
    std::printf("    (%zu statements against the road's %zu: the road also validates the order and prepares its "
                "printouts, which saving's path does not; the first line is the whole save)%s\n",
                sentenciasSaving, sentencias, restaurada ? "" : "; THE FILE COULD NOT BE PUT BACK BETWEEN THE SIDES");
    std::printf("  print (%lld PDF files in all)     median %.3f ms\n", static_cast<long long>(pdfs.size()),
                bench::mediana(tImprime));
    ventana.hide();
    preparadas.suelta();
    sqlite3_close(bareFormas);
    sqlite3_close(bareTexto);
    return 0;
}
