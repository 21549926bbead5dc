// One order of the demo supplier with 100 documents and 20 means lines (10 cash, 10 applied
// credits) and the four withholding codes: the first pass of the order (cold: account kinds,
// codes, scales, exemption, credits' VAT rates and month figures read) beside the average of the
// later passes (warm; bound: 1 ms each).
#include "../alternado.h"
#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "payment/form/formulario_memoria.h"
#include "payment/withholdings/instalacion.h"
#include "payment/withholdings/totales.h"
#include "platform/regional.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

// Creates a demo database in a temporary folder, opens it through the shared gDB() connection,
// fills an in-memory form with a payment order and times retenciones::ObtieneTotales on it. The
// configuration, business unit and withholding calculation are set up before the form is filled,
// and the same unchanged form serves the first pass and the 700 that follow. The exit code is 0
// within the bound, 1 when the demo database cannot be created and 2 when the warm median reaches
// 1 ms or more.
int main(int argc, char** argv) {
    QTemporaryDir carpeta;
    qputenv("PAGOS_HOME", carpeta.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    const QString ruta = carpeta.filePath(QStringLiteral("demo.db"));
    QString error;
    if (!db::demo::createDemoDatabase(ruta, &error)) {
        std::printf("%s\n", qPrintable(error));
        return 1;
    }
    // A reference to the shared object, so the server, file and administrator flag set here are
    // what other users of gDB() see.
    DB_Dll& base = gDB();
    base.gServidor = QStringLiteral("SQLITE");
    base.gDBName = ruta;
    base.OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
    base.gEsAdmin = true;
    ModGlobal::gTablaConfiguracion = QStringLiteral("ta_configuracion");
    ModGlobal::InstalaLectorConfiguracion();
    ModGlobal::gUNegocio = QStringLiteral("   1");
    ModGlobal::gCantidadDecimales = QStringLiteral("2");
    platform::RegionalSettings::resetToDefault();
    retenciones::InstalaCalculoRetenciones();

    FormularioMemoria f;
    f.estado().mAgenteRetencion = true;
    f.InicializaGrids();
    f.setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.101"));
    f.setTextoCampo(QStringLiteral("Fecha"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    f.setEtiqueta(QStringLiteral("LblCuit"), QStringLiteral("30-71234567-8"));
    const char* campos[] = {"RETGAN_IdRetencion", "RETIBR_IdRetencion", "RETIVA_IdRetencion",
                            "RETSUSS_IdRetencion"};
    // Paired by index with campos: RETGAN_IdRetencion gets 11 and RETSUSS_IdRetencion gets 15.
    const char* codigos[] = {"11", "13", "14", "15"};
    for (int i = 0; i < 4; ++i)
        f.setTextoCampo(QString::fromLatin1(campos[i]), QString::fromLatin1(codigos[i]));
    GrillaPago& g1 = f.MSFlexGrid1();
    // Row 0 is left unfilled, so 100 documents take 101 rows; the second grid does the same with
    // 21 for 20.
    g1.setRows(101);
    for (int r = 1; r <= 100; ++r) {
        g1.setTextMatrix(r, 0, QStringLiteral("FCC"));
        g1.setTextMatrix(r, 5, QStringLiteral("1210,00"));
        g1.setTextMatrix(r, 6, QStringLiteral("1000,00"));
        g1.setTextMatrix(r, 7, QStringLiteral("10,00"));
    }
    GrillaPago& g2 = f.MSFlexGrid2();
    g2.setRows(21);
    for (int r = 1; r <= 20; ++r) {
        const bool efectivo = r <= 10;
        g2.setTextMatrix(r, 0, efectivo ? QStringLiteral("CAJA") : QStringLiteral("NCC"));
        g2.setTextMatrix(r, 4, efectivo ? QString() : QStringLiteral("A"));
        // Each credit gets its own number: row 11 gives 000100000311 and row 20 gives
        // 000100000320.
        g2.setTextMatrix(r, 5, efectivo ? QString() : QStringLiteral("000100000%1").arg(300 + r));
        g2.setTextMatrix(r, 7, efectivo ? QStringLiteral("10000,00") : QStringLiteral("121,00"));
    }

    // No bare library does this work: the bound is absolute. Rounds of 100 passes each.
    QElapsedTimer t;
    // The setup above stays outside the timer. An earlier call to ObtieneTotales would warm this
    // pass and spoil the cold figure.
    t.start();
    retenciones::ObtieneTotales(f);
    const double frio = t.nsecsElapsed() / 1e6;
    constexpr int kPasadas = 100;
    std::vector<double> rondas;
    for (int r = 0; r < 7; ++r) {
        t.start();
        for (int i = 0; i < kPasadas; ++i)
            retenciones::ObtieneTotales(f);
        // Nanoseconds to milliseconds, then per pass: a round of 50,000,000 ns is 50 ms, stored as
        // 0.5.
        rondas.push_back(t.nsecsElapsed() / 1e6 / kPasadas);
    }
    // The median of the seven rounds is held to the bound, so one slowed round does not decide the
    // result.
    const double tibio = bench::mediana(rondas);
    std::printf("withholdings recompute: cold pass %.3f ms; warm pass %.3f ms (%.3f-%.3f) over %zu rounds of %d, "
                "bound 1 ms%s\n",
                frio, tibio, *std::min_element(rondas.begin(), rondas.end()),
                *std::max_element(rondas.begin(), rondas.end()), rondas.size(), kPasadas,
                tibio < 1.0 ? "" : "  ** OVER THE BOUND **");
    // Totals left by the last pass, printed for the reader; they do not affect the exit code.
    std::printf("  Ganancias %s, IIBB %s, IVA %s, SUSS %s, difference %s\n",
                qPrintable(f.Total(TotalPago::RetGan).Text()), qPrintable(f.Total(TotalPago::RetIB).Text()),
                qPrintable(f.Total(TotalPago::RetIVA).Text()), qPrintable(f.Total(TotalPago::RetSUSS).Text()),
                qPrintable(f.Total(TotalPago::Anticipo).Text()));
    // Closed before carpeta goes out of scope and deletes the folder holding the database file.
    base.gCnn.Close();
    return tibio < 1.0 ? 0 : 2;
}
