// Several stations saving on one embedded database at once: this test binary starts copies of
// itself, each saving orders for the same supplier from the same book state.
#include "base_numeracion.h"
#include "estacion.h"

#include "payment/form/formulario_memoria.h"
#include "payment/form/servicios_pago.h"
#include "payment/saving/grabacion.h"

#include "core/config_store.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>
#include <utility>

namespace pagostest {
namespace {

namespace mb = platform::mb;
using platform::Currency;

const char* kVariable = "PAGOS_PRUEBA_ESTACION_BASE";
const int kPorEstacion = 15;

// A station's form on supplier 2.1.01.101, dated today, one line in each grid.
void preparaFormulario(FormularioMemoria& f) {
    f.InicializaGrids();
    f.MSFlexGrid1().setCols(9);
    f.MSFlexGrid1().setRows(2);
    f.MSFlexGrid2().setCols(18);
    f.MSFlexGrid2().setRows(2);
    f.setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.101"));
    f.setTextoCampo(QStringLiteral("Fecha"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    f.setTextoCampo(QStringLiteral("Concepto"), QStringLiteral("Pago"));
}

// The order the stations save side by side: 300 of voucher FCC 0001-00001240 A, paid with 290 in
// cash and a Ganancias withholding of 10 (a cost-centre account).
void ordenDe300(FormularioMemoria& f) {
    preparaFormulario(f);
    const char* doc[] = {"FCC", "0001", "00001240", "A"};
    for (int c = 0; c < 4; ++c)
        f.MSFlexGrid1().setTextMatrix(1, c, QString::fromLatin1(doc[c]));
    // Every station's orders together stay within the voucher's balance (40.500).
    f.MSFlexGrid1().setTextMatrix(1, 5, QStringLiteral("300"));
    f.MSFlexGrid2().setTextMatrix(1, 0, QStringLiteral("CAJA"));
    f.MSFlexGrid2().setTextMatrix(1, 7, QStringLiteral("290"));
    f.Total(TotalPago::Cobrado).setText(QStringLiteral("300"));
    f.Total(TotalPago::Debitos).setText(QStringLiteral("300"));
    f.Total(TotalPago::RetGan).setText(QStringLiteral("10"));
}

// One station: saves kPorEstacion orders, renumbering a taken number as the save command does.

void guardaSusOrdenes() {
    const QString ruta = qEnvironmentVariable(kVariable);
    auto operador = std::make_shared<Operador>();
    auto previo = platform::DialogService::install(operador);
    abreComoEstacion(ruta);
    DB_Dll& base = gDB();
    ServiciosFijos servicios;
    int guardadas = 0, vueltas = 0;
    while (guardadas < kPorEstacion && ++vueltas < 20 * kPorEstacion) {
        FormularioMemoria f(&servicios);
        ordenDe300(f);
        f.estado().mAgenteRetencion = true;
        f.estado().mCodRetGan = QStringLiteral("   1");
        f.setTextoCampo(QStringLiteral("RETGAN_IdRetencion"), QStringLiteral("   1"));
        // The number the form shows when the supplier is chosen, before any lock.
        QString suc, nro, let = QStringLiteral("X");
        ast::Obtener_Nro_Comprobante(QStringLiteral("PG"), suc, nro, let, QStringLiteral("   1"));
        // Renumberings of this save: the number replaced under the lock, and each duplicate.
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
        // Served, not refused, and renumbered at most once.
        ASSERT_FALSE(f.estado().mErrorValidacion) << operador->ultimo.toStdString();
        EXPECT_LE(renumeraciones, 1);
        ++guardadas;
    }
    EXPECT_EQ(guardadas, kPorEstacion);
    cierraBase(base);
    platform::DialogService::install(previo);
}
[[maybe_unused]] const bool kGuardaSusOrdenes =
    registraEstacion("GrabacionEstacion", "SavesItsOrders", kVariable, guardaSusOrdenes);

const char* kVariablePago = "PAGOS_PRUEBA_ESTACION_PAGO";

// One station paying voucher FCC 0002-00000077 A (1.500) whole in cash, from the balance its
// screen showed when the supplier was chosen; prints what became of the save.
void pagaElComprobanteQueMuestra() {
    const QString ruta = qEnvironmentVariable(kVariablePago);
    auto operador = std::make_shared<Operador>();
    auto previo = platform::DialogService::install(operador);
    abreComoEstacion(ruta);
    ServiciosFijos servicios;
    FormularioMemoria f(&servicios);
    preparaFormulario(f);
    const char* doc[] = {"FCC", "0002", "00000077", "A", "1500,00", "1500,00"};
    for (int c = 0; c < 6; ++c)
        f.MSFlexGrid1().setTextMatrix(1, c, QString::fromLatin1(doc[c]));
    f.MSFlexGrid2().setTextMatrix(1, 0, QStringLiteral("CAJA"));
    f.MSFlexGrid2().setTextMatrix(1, 7, QStringLiteral("1500"));
    f.Total(TotalPago::Cobrado).setText(QStringLiteral("1500"));
    f.Total(TotalPago::Debitos).setText(QStringLiteral("1500"));
    QString suc, nro, let = QStringLiteral("X");
    ast::Obtener_Nro_Comprobante(QStringLiteral("PG"), suc, nro, let, QStringLiteral("   1"));
    f.setTextoCampo(QStringLiteral("SUCURSAL"), suc.rightJustified(4, u'0'));
    f.setTextoCampo(QStringLiteral("NUMERO"), nro.rightJustified(8, u'0'));
    f.setTextoCampo(QStringLiteral("LETRA"), let);
    pago::ActualizarDatos(f);
    std::printf("RESULTADO:%s|%s\n", f.estado().mErrorValidacion ? "RECHAZADA" : "GRABADA",
                qPrintable(operador->ultimo));
    cierraBase(gDB());
    platform::DialogService::install(previo);
}
[[maybe_unused]] const bool kPagaElComprobanteQueMuestra =
    registraEstacion("GrabacionEstacion", "PaysTheVoucherItsScreenShows", kVariablePago, pagaElComprobanteQueMuestra);

const char* kVariableNota = "PAGOS_PRUEBA_ESTACION_NOTA";

// A form that says once, on its output, that its save waits for another station.
class FormularioQueEspera : public FormularioMemoria {
public:
    using FormularioMemoria::FormularioMemoria;
    bool EsperandoOtraTerminal() override {
        if (!std::exchange(m_dicho, true)) {
            std::printf("ESPERANDO\n");
            std::fflush(stdout);
        }
        return FormularioMemoria::EsperandoOtraTerminal();
    }

private:
    bool m_dicho = false;
};

// One station saving an order with a cost-centre account (its Ganancias line) from the number its
// screen shows, killed right after its commit: its note on the pending list is all that tells it.
// Prints the order saved.
void anotaSuOrden() {
    const QStringList encargo = qEnvironmentVariable(kVariableNota).split(u'\n');
    ASSERT_EQ(encargo.size(), 2);
    qputenv("PAGOS_HOME", QFile::encodeName(encargo[0]));
    auto operador = std::make_shared<Operador>();
    auto previo = platform::DialogService::install(operador);
    abreComoEstacion(encargo[1]);
    ServiciosFijos servicios;
    FormularioQueEspera f(&servicios);
    ordenDe300(f);
    QString suc, nro, let = QStringLiteral("X");
    ast::Obtener_Nro_Comprobante(QStringLiteral("PG"), suc, nro, let, QStringLiteral("   1"));
    f.setTextoCampo(QStringLiteral("SUCURSAL"), suc.rightJustified(4, u'0'));
    f.setTextoCampo(QStringLiteral("NUMERO"), nro.rightJustified(8, u'0'));
    f.setTextoCampo(QStringLiteral("LETRA"), let);
    pago::TrasConfirmarGrabacion() = [&] {
        std::printf("RESULTADO:PG %s-%s %s\n", qPrintable(f.TextoCampo(QStringLiteral("SUCURSAL"))),
                    qPrintable(f.TextoCampo(QStringLiteral("NUMERO"))),
                    qPrintable(f.TextoCampo(QStringLiteral("LETRA")).trimmed()));
        std::fflush(stdout);
        ::raise(SIGKILL);
    };
    pago::ActualizarDatos(f);
    ADD_FAILURE() << "not saved: " << operador->ultimo.toStdString();
    platform::DialogService::install(previo);
}
[[maybe_unused]] const bool kAnotaSuOrden =
    registraEstacion("GrabacionEstacion", "NotesItsOrder", kVariableNota, anotaSuOrden);

class GrabacionEstaciones : public BaseNumeracion {
protected:
    // One station run to its end as its own process; what it printed of its save.
    QString estacion(const char* prueba, const char* variable) {
        return corridaDeEstacion(QStringLiteral("GrabacionEstacion.") + QString::fromLatin1(prueba),
                                 {{QString::fromLatin1(variable), ruta}});
    }
};

// Two stations showed the voucher with its whole balance; the first pays it, the second's save is
// refused with the voucher's balance now, and writes nothing.
TEST_F(GrabacionEstaciones, TheSecondStationPayingAPaidVoucherIsRefusedAndWritesNothing) {
    const QString pagos = QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG'");
    const QString aplicado = QStringLiteral(
        "SELECT COALESCE(SUM(Importe), 0) FROM MV_APLICACION WHERE Tco_Origen = 'FCC' AND numero_Origen = "
        "'00000077'");
    const QString asientos = QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS");
    const int antes = entero(pagos), aplicadoAntes = entero(aplicado);
    cierraBase(gDB());

    EXPECT_EQ(estacion("PaysTheVoucherItsScreenShows", kVariablePago).section(u'|', 0, 0),
              QStringLiteral("GRABADA"));
    gDB().OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
    ASSERT_EQ(entero(pagos), antes + 1);
    EXPECT_EQ(entero(aplicado), aplicadoAntes + 1500);
    const int asientosPrimera = entero(asientos);
    cierraBase(gDB());

    EXPECT_EQ(estacion("PaysTheVoucherItsScreenShows", kVariablePago),
              QStringLiteral("RECHAZADA|El comprobante FCC 0002-00000077 A tiene saldo 0,00: fue pagado por "
                             "otra orden."));
    gDB().OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
    EXPECT_EQ(entero(pagos), antes + 1);
    EXPECT_EQ(entero(aplicado), aplicadoAntes + 1500);
    EXPECT_EQ(entero(asientos), asientosPrimera);
}

// Services whose computation at the save finds another Ganancias figure than the screen showed.
class ServiciosRecalculan : public ServiciosFijos {
public:
    void ObtieneTotales(FormularioPago& f, Currency&) override {
        f.Total(TotalPago::RetGan).setText(QStringLiteral("130,16"));
        f.Total(TotalPago::RetIB).setText(QStringLiteral("24,80"));
    }
};

// The save's own computation of the withholdings changed a figure the clerk saw: the clerk is told
// which, with both figures, before the order is reported saved.
TEST_F(GrabacionEstaciones, AWithholdingTheSaveComputesAgainIsTold) {
    struct Anotador : Operador {
        QStringList textos;
        int msgBox(const QString& text, int style, const QString& title) override {
            textos << text;
            return Operador::msgBox(text, style, title);
        }
    };
    auto operador = std::make_shared<Anotador>();
    auto previo = platform::DialogService::install(operador);
    ServiciosRecalculan servicios;
    FormularioMemoria f(&servicios);
    f.Total(TotalPago::RetGan).setText(QStringLiteral("130,17"));
    f.Total(TotalPago::RetIB).setText(QStringLiteral("24,79"));
    f.Total(TotalPago::RetIVA).setText(QStringLiteral("0,00"));
    f.setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.101"));
    f.setTextoCampo(QStringLiteral("Fecha"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    pago::ActualizarDatos(f);
    platform::DialogService::install(previo);
    ASSERT_FALSE(operador->textos.isEmpty());
    EXPECT_EQ(operador->textos.front(), QStringLiteral("Al grabar se recalcularon las retenciones:\r\n"
                                                       "Ganancias: 130,17 pasa a 130,16\r\n"
                                                       "Ingresos Brutos: 24,79 pasa a 24,80"));
}

// Another program holds the file's write lock while two stations save, both showing the same
// number: each one's note on the pending list is written, whichever waited for the database, and
// both orders are told as saved without their distribution.
TEST_F(GrabacionEstaciones, TwoStationsSavingWhileAThirdProgramHoldsTheFileBothNoteTheirOrders) {
    const QString lista = platform::paths::dataFile(QStringLiteral("CentrosCostoPendientes.txt"));
    QFile::remove(lista);
    cierraBase(gDB());
    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &otro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<std::unique_ptr<QProcess>> estaciones;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kVariableNota), platform::paths::dataFolder() + u'\n' + ruta);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=GrabacionEstacion.NotesItsOrder")});
        ASSERT_TRUE(p->waitForStarted(240000));
        estaciones.push_back(std::move(p));
    }
    // Both wait for the database before the lock is let go.
    for (auto& p : estaciones) {
        QByteArray dicho;
        while (!dicho.contains("ESPERANDO") && p->state() == QProcess::Running && p->waitForReadyRead(240000))
            dicho += p->readAllStandardOutput();
        ASSERT_TRUE(dicho.contains("ESPERANDO")) << dicho.toStdString() << p->readAllStandardError().toStdString();
    }
    ASSERT_EQ(sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(otro);
    QStringList ordenes;
    for (auto& p : estaciones) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
        const QString salida = QString::fromLocal8Bit(p->readAllStandardOutput());
        const qsizetype i = salida.indexOf(QStringLiteral("RESULTADO:"));
        ASSERT_GE(i, 0) << salida.toStdString() << p->readAllStandardError().toStdString();
        ordenes << salida.mid(i + 10).section(u'\n', 0, 0).trimmed();
    }
    ordenes.sort();
    ASSERT_NE(ordenes[0], ordenes[1]);
    abreComoEstacion(ruta);
    QStringList dichas = pago::LeeSinCentrosCosto();
    dichas.sort();
    EXPECT_EQ(dichas, ordenes);
    pago::QuitaSinCentrosCosto(dichas);
    EXPECT_FALSE(QFileInfo::exists(lista));
}

TEST_F(GrabacionEstaciones, EightStationsSaveFromOneBookStateAllServed) {
    {
        const int estaciones = 8;
        // The book the stations number from, as it stands before they start.
        const int ultimoId = entero(QStringLiteral("SELECT MAX(Id) FROM V_MV_CPTE"));
        const int errores = entero(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR"));
        QString suc, nro, let = QStringLiteral("X");
        ast::Obtener_Nro_Comprobante(QStringLiteral("PG"), suc, nro, let, QStringLiteral("   1"));
        const QString columnaLibro = let.trimmed().toUpper() + QStringLiteral("_ULTIMO_NRO");
        const int libroAntes =
            entero(QStringLiteral("SELECT %1 FROM V_TA_CPTE WHERE CODIGO = 'PG' AND TALONARIO = %2")
                       .arg(columnaLibro)
                       .arg(ast::gTalonario));
        const int talonario = ast::gTalonario;
        const int aplicadoAntes = entero(QStringLiteral(
            "SELECT SUM(Importe) FROM MV_APLICACION WHERE Tco_Origen = 'FCC' AND numero_Origen = '00001240'"));
        cierraBase(gDB());
        std::vector<std::unique_ptr<QProcess>> procesos;
        for (int i = 0; i < estaciones; ++i) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kVariable), ruta);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=GrabacionEstacion.SavesItsOrders")});
            procesos.push_back(std::move(p));
        }
        for (auto& p : procesos) {
            ASSERT_TRUE(p->waitForFinished(240000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
        }
        gDB().OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
        const int total = estaciones * kPorEstacion;
        const QString nuevos = QStringLiteral(" FROM V_MV_CPTE WHERE TC = 'PG' AND Id > %1").arg(ultimoId);
        EXPECT_EQ(entero(QStringLiteral("SELECT COUNT(*)") + nuevos), total);
        // Distinct and consecutive from the book's number on.
        EXPECT_EQ(entero(QStringLiteral("SELECT COUNT(DISTINCT IdComprobante)") + nuevos), total);
        EXPECT_EQ(entero(QStringLiteral("SELECT MIN(CAST(Numero AS int))") + nuevos), libroAntes);
        EXPECT_EQ(entero(QStringLiteral("SELECT MAX(CAST(Numero AS int))") + nuevos), libroAntes + total - 1);
        EXPECT_EQ(entero(QStringLiteral("SELECT COUNT(DISTINCT RETGAN_NRO)") + nuevos), total);
        EXPECT_EQ(
            entero(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT a.MES_OPERATIVO, a.Periodo, "
                                  "a.Tipo_Reg, a.[numero asiento] FROM MV_ASIENTOS a JOIN V_MV_CPTE c ON "
                                  "c.TC = 'PG' AND c.Id > %1 AND a.TC = 'PG' AND a.Sucursal = c.sucursal "
                                  "AND a.Numero = c.Numero AND a.Letra = c.Letra)")
                       .arg(ultimoId)),
            total);
        EXPECT_EQ(entero(QStringLiteral("SELECT SUM(Importe) FROM MV_APLICACION WHERE Tco_Origen = 'FCC' AND "
                                        "numero_Origen = '00001240'")) -
                      aplicadoAntes,
                  300 * total);
        // No duplicate reached the database.
        EXPECT_EQ(entero(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")), errores);
        EXPECT_EQ(entero(QStringLiteral("SELECT %1 FROM V_TA_CPTE WHERE CODIGO = 'PG' AND TALONARIO = %2")
                             .arg(columnaLibro)
                             .arg(talonario)),
                  libroAntes + total);
    }
}

} // namespace
} // namespace pagostest
