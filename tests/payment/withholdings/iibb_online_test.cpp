// The on-line IIBB rate request against a stand-in of the revenue agency on the loopback address.
#include "core/modglobal_errors.h"
#include "herramientas.h"
#include "http_stub.h"
#include "payment/withholdings/inet1.h"
#include "payment/withholdings/modiibbretperconline.h"
#include "payment/withholdings/ui/frm_status_peticion_rentas.h"
#include "withholdings_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>

using namespace ModIIBBRetPercOnLine;

namespace {

// The text of a request that ended without a usable reply, whatever the cause. Tests compare it as
// a one-item list, so a second dialog fails them too. An error reply that names its own type has
// another text, without ON-LINE.
const QString kOnLine =
    QStringLiteral("Error en la peticion, no se pudo obtener ON-LINE la alicuota de Retencion!!!");

// The rate goes in as given, unchecked, so a test can put "abc" or "150.00" inside an otherwise
// complete answer.
QByteArray exito(const QByteArray& tasa) {
    return "<?xml version=\"1.0\"?><DFEServicioConsulta><numeroComprobante>123</numeroComprobante>"
           "<contribuyentes><contribuyente><cuitContribuyente>20123456786</"
           "cuitContribuyente><alicuotaRetencion>" +
           tasa + "</alicuotaRetencion></contribuyente></contribuyentes></DFEServicioConsulta>";
}

// Counts instead of showing. The window belongs to whoever called the factory and may be gone
// before the test looks, so the counts live in a Registro outside it.
class FakeVentana : public VentanaEstado {
public:
    struct Registro {
        int mostradas = 0, cerradas = 0;
    };
    explicit FakeVentana(Registro& r) : m_r(r) {}
    void mostrar() override { ++m_r.mostradas; }
    void AgregaMensaje(const QString&, int) override {}
    void cerrar() override { ++m_r.cerradas; }

private:
    Registro& m_r;
};

class IIBBOnLineTest : public retencionestest::BaseRetenciones {
protected:
    void SetUp() override {
        BaseRetenciones::SetUp();
        // ajustes() gives the shared settings themselves, so a copy is kept here and put back in
        // TearDown; otherwise a shortened time limit would reach later tests.
        guardados = ajustes();
        ajustes().tiempoLimiteMs = 5000;
        // The document number is stored with hyphens on purpose: the request must carry it as
        // 20123456786.
        ejecuta(QStringLiteral("INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO) "
                               "VALUES ('PROV1', 'Proveedor', '20-12345678-6')"));
        config(QStringLiteral("UsaIIBBRetPercOnLine"), QStringLiteral("si"));
        config(QStringLiteral("UserRentas"), QStringLiteral("usr"));
        config(QStringLiteral("PasswordRentas"), QStringLiteral("pwd"));
        config(QStringLiteral("URLRentas"), stub.base() + QStringLiteral("/servicio"));
        // The factory holds this fixture's address, so TearDown must drop it before the fixture
        // dies.
        setFabricaVentanaEstado([this] { return std::make_unique<FakeVentana>(ventanas); });
    }
    void TearDown() override {
        setFabricaVentanaEstado({});
        ajustes() = guardados;
        BaseRetenciones::TearDown();
    }
    // True only when this call brought a rate. The date is fixed in a leap February, so the period
    // asked for runs from 1 to 29 February 2024.
    bool pide(const QString& codigo = QStringLiteral("IB01")) {
        return PideAlicuotaIIBB(alicuota, codigo, QDate(2024, 2, 15), QStringLiteral("PROV1"));
    }
    QStringList textos() {
        QStringList t;
        for (const auto& c : dialogos->calls())
            t << c.text;
        return t;
    }

    testsupport::HttpStub stub;
    Ajustes guardados;
    FakeVentana::Registro ventanas;
    // In and out: a value already here stops the request, so a test that wants to ask again has to
    // reset it first.
    std::optional<platform::Currency> alicuota;
};

TEST_F(IIBBOnLineTest, PeticionByteAByteYTasaDeLaRespuesta) {
    stub.answers.push_back({200, exito("3.00")});
    EXPECT_TRUE(pide());
    EXPECT_EQ(alicuota, platform::Currency::parseInvariant("3.00"));
    EXPECT_TRUE(dialogos->calls().empty());
    EXPECT_EQ(ventanas.mostradas, 1);
    EXPECT_EQ(ventanas.cerradas, 1);
    // An ASSERT, since requests[0] is read next and must exist.
    ASSERT_EQ(stub.requests.size(), 1u);
    const QByteArray head = stub.requests[0].head;
    EXPECT_TRUE(head.startsWith("POST /servicio HTTP/1.1")) << head.toStdString();
    // HTTP header names do not depend on case, so either spelling passes; the boundary must match
    // exactly.
    EXPECT_TRUE(
        head.contains(
            "\r\ncontent-type: multipart/form-data; boundary=---------------------------7d74e718a0548\r\n") ||
        head.contains(
            "\r\nContent-Type: multipart/form-data; boundary=---------------------------7d74e718a0548\r\n"))
        << head.toStdString();
    const QByteArray body = stub.requests[0].body;
    // User and password travel in the body, so changing their length in SetUp changes this count.
    EXPECT_EQ(body.size(), 746);
    const QString peticion = ArmaPeticion(QStringLiteral("01/2/2024"), QStringLiteral("29/2/2024"),
                                          QStringLiteral("20-12345678-6"));
    // Each delimiter in the body is the header's boundary with two more dashes in front, as
    // multipart requires. The last one also ends in two dashes and has no line break after it.
    const QByteArray esperado = "-----------------------------7d74e718a0548\r\n"
                                "Content-Disposition: form-data; name=\"user\"\r\n\r\nusr\r\n"
                                "-----------------------------7d74e718a0548\r\n"
                                "Content-Disposition: form-data; name=\"password\"\r\n\r\npwd\r\n"
                                "-----------------------------7d74e718a0548\r\n"
                                "Content-Disposition: form-data; name=\"file\"; "
                                "filename=\"DFEServicioConsulta_dd90877b248517f2d81dc534f6cd30b2.xml\"\r\n"
                                "Content-Type: text/xml\r\n\r\n" +
                                peticion.toLatin1() + "\r\n-----------------------------7d74e718a0548--";
    EXPECT_EQ(body, esperado);
    EXPECT_TRUE(body.contains("<fechaDesde>20240201</fechaDesde><fechaHasta>20240229</fechaHasta>"));
    EXPECT_TRUE(body.contains("<cuitContribuyente>20123456786</cuitContribuyente>"));

    // The order keeps its rate: a second computation sends nothing.
    EXPECT_FALSE(pide());
    EXPECT_EQ(stub.requests.size(), 1u);
    EXPECT_EQ(alicuota, platform::Currency::parseInvariant("3.00"));
}

// A rate with two digits before the point must come through whole, not as its first digit.
TEST_F(IIBBOnLineTest, DiezPorCiento) {
    stub.answers.push_back({200, exito("10.00")});
    EXPECT_TRUE(pide());
    EXPECT_EQ(alicuota, platform::Currency::parseInvariant("10.00"));
}

// The failure is told by the body, with HTTP status 200. The dialog joins the type, the message,
// an empty line and the closing sentence.
TEST_F(IIBBOnLineTest, RespuestaDeErrorMuestraTipoYMensaje) {
    stub.answers.push_back({200, "<respuesta><tipoError>ERROR_VALIDACION</tipoError><mensajeError>CUIT "
                                 "inexistente</mensajeError></respuesta>"});
    EXPECT_FALSE(pide());
    EXPECT_FALSE(alicuota.has_value());
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral(
                  "ERROR_VALIDACION\r\nCUIT inexistente\r\n\r\nError en la peticion, no se pudo obtener la "
                  "alicuota de Retencion!!!"));
    EXPECT_EQ(dialogos->calls()[0].title, "Atencion - Rentas");
    EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Critical);
}

TEST_F(IIBBOnLineTest, RespuestasSinTasaDanElMensajeOnLine) {
    // Empty, too short, a page of 199 bytes that is not the expected document, a rate that is no
    // number, a number refused as a rate, and a known tag with no rate beside it. All of them must
    // end in the same dialog.
    const QByteArray respuestas[] = {
        "",           "   corta   ",   "<html>" + QByteArray(186, 'x') + "</html>",
        exito("abc"), exito("150.00"), "<numeroComprobante>1</numeroComprobante> sin la tasa",
    };
    for (const QByteArray& r : respuestas) {
        // Both are cleared on each turn: dialogs left over would spoil the one-item comparison,
        // and a rate left over would stop the request.
        dialogos->clear();
        alicuota.reset();
        stub.answers.push_back({200, r});
        EXPECT_FALSE(pide()) << r.toStdString();
        EXPECT_FALSE(alicuota.has_value()) << r.toStdString();
        EXPECT_EQ(textos(), QStringList{kOnLine}) << r.toStdString();
        EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Critical);
    }
}

TEST_F(IIBBOnLineTest, SinRespuestaTerminaAlVencerElLimite) {
    // With no answer ever coming, only this limit can end the wait. The bound of 5000 below leaves
    // room for a slow machine and still fails if the fixture's own limit were the one applied.
    ajustes().tiempoLimiteMs = 300;
    stub.neverAnswer = true;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(pide());
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(textos(), QStringList{kOnLine});
    EXPECT_FALSE(alicuota.has_value());
    // The window has to be closed on the failing path as well.
    EXPECT_EQ(ventanas.cerradas, 1);
    // The reason is logged, never the password.
    QFile log(ModGlobal::ArchivoLogErrores());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray lineas = log.readAll();
    EXPECT_TRUE(lineas.contains("ConsultaAlicuotaOnLine"));
    EXPECT_FALSE(lineas.contains("pwd"));
}

TEST_F(IIBBOnLineTest, PuertoCerrado) {
    // The address is read while the server still listens and configured again after closing, so
    // the request goes to a port where nobody accepts.
    const QString url = stub.base() + QStringLiteral("/servicio");
    stub.server.close();
    config(QStringLiteral("URLRentas"), url);
    EXPECT_FALSE(pide());
    EXPECT_EQ(textos(), QStringList{kOnLine});
    EXPECT_FALSE(alicuota.has_value());
}

// The cause of a failure reaches the clerk and the log in Spanish, with its meaning, never Qt's
// English ("Connection refused", "server replied: Internal Server Error").
TEST_F(IIBBOnLineTest, LaCausaDeUnaFallaSeDiceEnCastellano) {
    // Taken before the server closes, because both messages must name the same host and port.
    const QString servidor = QStringLiteral("127.0.0.1:%1").arg(stub.port());
    QString motivo;
    // The status alone makes this a failure; the page in the body does not reach the message.
    stub.answers.push_back({500, "<html>boom</html>"});
    EXPECT_FALSE(PideAlicuotaIIBB(alicuota, QStringLiteral("IB01"), QDate(2024, 2, 15), QStringLiteral("PROV1"), &motivo));
    EXPECT_EQ(motivo, QStringLiteral("Rentas no respondió: el servidor %1 respondió con el estado HTTP 500 (error "
                                     "interno del servidor)")
                          .arg(servidor));
    // The same call now fails for another cause: the reason changes, the dialog does not.
    stub.server.close();
    EXPECT_FALSE(PideAlicuotaIIBB(alicuota, QStringLiteral("IB01"), QDate(2024, 2, 15), QStringLiteral("PROV1"), &motivo));
    EXPECT_EQ(motivo, QStringLiteral("Rentas no respondió: el servidor %1 no acepta la conexión (verifique la "
                                     "dirección y el puerto)")
                          .arg(servidor));
    // Dialogs are not cleared between the two calls, so one from each is expected. The outer
    // parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_EQ(textos(), (QStringList{kOnLine, kOnLine}));
    EXPECT_FALSE(alicuota.has_value());
}

// Every date the request is asked for goes as eight digits, year first: a year of three digits
// too (100 is 0100), never the day/month/year text it came as; a text that is no date sends nothing.
TEST_F(IIBBOnLineTest, CadaFechaVaConOchoCifrasAunConUnAnioDeTresCifras) {
    // The period is the whole month of the date. Year 100 is divisible by 100 but not by 400, so
    // its February ends on the 28th, while that of 2024 ends on the 29th.
    const struct {
        QDate fecha;
        const char* periodo;
    } casos[] = {{QDate(100, 2, 15), "<fechaDesde>01000201</fechaDesde><fechaHasta>01000228</fechaHasta>"},
                 {QDate(999, 12, 3), "<fechaDesde>09991201</fechaDesde><fechaHasta>09991231</fechaHasta>"},
                 {QDate(2024, 2, 15), "<fechaDesde>20240201</fechaDesde><fechaHasta>20240229</fechaHasta>"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.periodo);
        stub.answers.push_back({200, exito("3.00")});
        // Without this the second case would find the rate of the first and send nothing.
        alicuota.reset();
        EXPECT_TRUE(PideAlicuotaIIBB(alicuota, QStringLiteral("IB01"), c.fecha, QStringLiteral("PROV1")));
        ASSERT_FALSE(stub.requests.empty());
        // Requests pile up over the cases, so the last one is this case's.
        EXPECT_TRUE(stub.requests.back().body.contains(c.periodo)) << stub.requests.back().body.toStdString();
    }
    EXPECT_TRUE(ArmaPeticion(QStringLiteral("01/2/100"), QStringLiteral("28/2/100"), QStringLiteral("1"))
                    .contains(QStringLiteral("<fechaDesde>01000201</fechaDesde>")));
    // Neither text is a date: the first has no numbers, the second has three but names a day
    // February lacks. An empty request is the sign of refusal.
    EXPECT_TRUE(ArmaPeticion(QStringLiteral("hoy"), QStringLiteral("28/2/2024"), QStringLiteral("1")).isEmpty());
    EXPECT_TRUE(ArmaPeticion(QStringLiteral("30/2/2024"), QStringLiteral("28/2/2024"), QStringLiteral("1")).isEmpty());
}

// Plain http is accepted for the loopback address, as the other tests show, but not for another
// machine. The address used belongs to a block reserved for documentation. That the window is
// never shown tells that the refusal comes before the request starts.
TEST_F(IIBBOnLineTest, HttpHaciaOtraMaquinaNoSeEnvia) {
    config(QStringLiteral("URLRentas"), QStringLiteral("http://192.0.2.10:%1/servicio").arg(stub.port()));
    EXPECT_FALSE(pide());
    EXPECT_EQ(textos(), QStringList{kOnLine});
    EXPECT_EQ(stub.connections, 0);
    EXPECT_EQ(ventanas.mostradas, 0);
}

// One condition at a time: first a code of blanks with the switch on, then a good code with the
// switch off. Both are ordinary cases, so there is no dialog.
TEST_F(IIBBOnLineTest, SinElInterruptorOSinCodigoNoSePide) {
    EXPECT_FALSE(pide(QStringLiteral("    ")));
    config(QStringLiteral("UsaIIBBRetPercOnLine"), QStringLiteral("NO"));
    EXPECT_FALSE(pide());
    EXPECT_EQ(stub.connections, 0);
    EXPECT_EQ(ventanas.mostradas, 0);
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(IIBBOnLineTest, CalculaMD5EnMinusculas) {
    // The comparison is by text, so the same digest in capitals would fail.
    EXPECT_EQ(CalculaMD5(QString()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CalculaMD5(QStringLiteral("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

// The python stand-in the demo uses, started for real.
TEST_F(IIBBOnLineTest, ElScriptDeRentasContesta) {
    // A failed ASSERT leaves the test before terminate(), and the destructor of QProcess then
    // kills the script.
    QProcess py;
    testsupport::terminaConLaPrueba(py);
    // Port 0 lets the system choose a free one, so parallel runs do not collide. The real port is
    // known only from the first line the script prints, which is why the test waits for output
    // before it sets the URL.
    py.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                               : QStringLiteral("python3"),
             {QStringLiteral(RENTAS_STUB), QStringLiteral("--puerto"), QStringLiteral("0"),
              QStringLiteral("--alicuota"), QStringLiteral("2.50")});
    ASSERT_TRUE(py.waitForStarted(10000));
    ASSERT_TRUE(py.waitForReadyRead(10000));
    const QByteArray primera = py.readLine().trimmed(); // "http://127.0.0.1:<port>/..."
    ASSERT_TRUE(primera.startsWith("http://127.0.0.1:")) << primera.toStdString();
    config(QStringLiteral("URLRentas"), QString::fromLatin1(primera));
    EXPECT_TRUE(pide());
    EXPECT_EQ(alicuota, platform::Currency::parseInvariant("2.50"));
    py.terminate();
    py.waitForFinished(5000);
}

// The stand-in's answer cut after the first digit of 12.50, closed without its length, or sent
// with an error status: no rate is taken from it, the failure is told and the padron may follow.
TEST_F(IIBBOnLineTest, UnaRespuestaCortadaOConOtroEstadoNoDaTasa) {
    // Cut after "1", the rate 12.50 would read as a believable 1. When a length was announced, the
    // missing bytes betray the cut; with --sin-largo the close looks like a normal end, and only
    // the missing closing tag tells.
    const QStringList casos[] = {
        {QStringLiteral("--corte"), QStringLiteral("<alicuotaRetencion>1")},
        {QStringLiteral("--corte"), QStringLiteral("<alicuotaRetencion>1"), QStringLiteral("--sin-largo")},
        {QStringLiteral("--corte"), QStringLiteral("12.50</alicuotaRetencion>"), QStringLiteral("--sin-largo")},
        {QStringLiteral("--estado"), QStringLiteral("500")},
    };
    for (const QStringList& extra : casos) {
        QProcess py;
        testsupport::terminaConLaPrueba(py);
        py.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                   : QStringLiteral("python3"),
                 QStringList{QStringLiteral(RENTAS_STUB), QStringLiteral("--puerto"), QStringLiteral("0"),
                             QStringLiteral("--alicuota"), QStringLiteral("12.50")} +
                     extra);
        ASSERT_TRUE(py.waitForStarted(10000));
        ASSERT_TRUE(py.waitForReadyRead(10000));
        config(QStringLiteral("URLRentas"), QString::fromLatin1(py.readLine().trimmed()));
        // Each case starts its own script but shares the fixture, so what the previous one left is
        // removed.
        dialogos->clear();
        alicuota.reset();
        const bool tasa = pide();
        const QString caso = extra.join(u' ');
        // A cut that keeps the closing tag lost only the document's end: the rate is whole.
        if (extra.contains(QStringLiteral("12.50</alicuotaRetencion>"))) {
            EXPECT_TRUE(tasa) << caso.toStdString();
            EXPECT_EQ(alicuota, platform::Currency::parseInvariant("12.50")) << caso.toStdString();
        } else {
            EXPECT_FALSE(tasa) << caso.toStdString();
            EXPECT_FALSE(alicuota.has_value()) << caso.toStdString();
            EXPECT_EQ(textos(), QStringList{kOnLine}) << caso.toStdString();
        }
        py.terminate();
        py.waitForFinished(5000);
    }
}

TEST(FrmStatusPeticionRentas, ModoYPuntos) {
    // The mode follows from the address given to the constructor; nothing is sent to it.
    frmStatusPeticionRentas produccion(QStringLiteral("https://servicios.example/wsfe"));
    EXPECT_EQ(produccion.windowTitle(), QStringLiteral("Enviando Petición"));
    EXPECT_EQ(produccion.LblModo->text(), "MODO PRODUCCION");
    EXPECT_EQ(produccion.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(produccion.lblProgress->text().isEmpty());
    QStringList puntos;
    // The tick is called directly instead of waiting for the timer. The dots repeat every four
    // ticks, starting from none, so the fifth is empty again.
    for (int i = 0; i < 6; ++i) {
        produccion.Timer1_Timer();
        puntos << produccion.lblProgress->text();
    }
    EXPECT_EQ(puntos, (QStringList{"", ".", "..", "...", "", "."}));
    EXPECT_EQ(produccion.Timer1->interval(), 500);
    produccion.AgregaMensaje(QStringLiteral("uno"));
    produccion.AgregaMensaje(QStringLiteral("dos"));
    EXPECT_EQ(produccion.txtDisplay->toPlainText(), "uno\ndos");

    // Blanks around the address do not hide the test host.
    frmStatusPeticionRentas prueba(QStringLiteral(" https://wshomo.example/x "));
    EXPECT_EQ(prueba.LblModo->text(), "AMBIENTE DE PRUEBA");
    EXPECT_EQ(prueba.palette().color(QPalette::Window), QColor(255, 0, 0));
    // The word alone is not enough to count as the test environment.
    EXPECT_FALSE(frmStatusPeticionRentas::EsAmbientePrueba(QStringLiteral("homologacion")));
}

TEST_F(IIBBOnLineTest, LaVentanaRegistradaSeVeDuranteLaEspera) {
    // Replaces the fixture's fake with the real window; TearDown clears the factory as usual.
    RegistraFrmStatusPeticionRentas();
    bool vista = false;
    QTimer espia;
    espia.setInterval(10);
    // The spy fires only if events are handled while pide() waits, so seeing the window also shows
    // that the wait keeps the screen alive. It looks every 10 ms within a wait of 400.
    QObject::connect(&espia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmStatusPeticionRentas*>(w) && w->isVisible()) vista = true;
    });
    espia.start();
    ajustes().tiempoLimiteMs = 400;
    stub.neverAnswer = true;
    EXPECT_FALSE(pide());
    EXPECT_TRUE(vista);
    QApplication::processEvents();
    // processEvents() may leave deferred deletions pending, so they are delivered by hand before
    // looking for windows still visible.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmStatusPeticionRentas*>(w) && w->isVisible());
    EXPECT_EQ(textos(), QStringList{kOnLine});
}

} // namespace
