// The ticket on a real serial line: socat joins two pseudo-terminals, pagos.ini maps COM1 to one
// end and the test reads the other.
#include "comandera_fixture.h"
#include "db/demo/comanderas_demo.h"
#include "herramientas.h"
#include "platform/ini.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <fcntl.h>
#include <unistd.h>

namespace printtest {
namespace {

class ComanderaSerieTest : public ComanderaTest {
protected:
    void TearDown() override {
        // Ask politely first, then kill after three seconds, so that no socat outlives the test
        // holding the pseudo-terminals.
        if (socat.state() != QProcess::NotRunning) {
            socat.terminate();
            if (!socat.waitForFinished(3000)) socat.kill();
            socat.waitForFinished(3000);
        }
        if (lector >= 0) ::close(lector);
        ComanderaTest::TearDown();
    }
    QProcess socat;
    int lector = -1;
};

TEST_F(ComanderaSerieTest, TheDemoOrderLeavesThePortAsRecorded) {
    const QString programa = testsupport::herramienta(QStringLiteral("socat"));
    if (programa.isEmpty()) return;
    const QString id = QString::fromLatin1(db::demo::kPedidoMesaDemo);

    // What the recording port receives.
    ModImprimeEnComandera::ImprimeEnComandera(QStringLiteral("PE"), id, QStringLiteral("Comandera : COCINA"),
                                              true, false);
    // A serial line keeps no boundaries between writes, so the recorded pieces are joined before
    // comparing. The clock is fixed, so the date line is the same in both prints.
    QByteArray esperado;
    for (const QByteArray& b : escrito())
        esperado += b;
    // Without this check an empty ticket would pass: the read loop below would end at once and
    // compare empty with empty.
    ASSERT_GT(esperado.size(), 100);

    const QString a = dir.filePath(QStringLiteral("ttyA")), b = dir.filePath(QStringLiteral("ttyB"));
    testsupport::terminaConLaPrueba(socat);
    // Raw mode and no echo keep the terminal layer from translating the ticket's control bytes or
    // sending them back.
    socat.start(programa,
                {QStringLiteral("pty,raw,echo=0,link=") + a, QStringLiteral("pty,raw,echo=0,link=") + b});
    ASSERT_TRUE(socat.waitForStarted(5000));
    QElapsedTimer reloj;
    reloj.start();
    // A started process does not mean that its links exist yet, so wait for both of them, five
    // seconds at most.
    while (!(QFile::exists(a) && QFile::exists(b)) && reloj.elapsed() < 5000)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(a) && QFile::exists(b));
    // Non-blocking, so that read returns at once when nothing has arrived and the time limit of
    // the loop below holds; O_NOCTTY keeps the terminal from becoming the controlling one.
    lector = ::open(QFile::encodeName(b).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(lector, 0);

    ASSERT_TRUE(platform::PutIni(platform::paths::dataFile(QStringLiteral("pagos.ini")),
                                 QStringLiteral("Comanderas"), QStringLiteral("COM1"), a));
    // Takes the recorder out of the path; from here the print goes to the device that the ini
    // names.
    FrmMvVentas::EstableceFabricaPuerto({});
    ModImprimeEnComandera::ImprimeEnComandera(QStringLiteral("PE"), id, QStringLiteral("Comandera : COCINA"),
                                              true, false);
    // The streamed text is evaluated only when the check fails, so indexing call 0 is not reached
    // on an empty list.
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->calls()[0].text.toStdString();

    QByteArray leido;
    reloj.restart();
    char buf[512];
    // Ends when the expected length has arrived or after five seconds; a short ticket then fails
    // the comparison instead of hanging.
    while (leido.size() < esperado.size() && reloj.elapsed() < 5000) {
        const ssize_t n = ::read(lector, buf, sizeof buf);
        if (n > 0)
            leido.append(buf, n);
        else
            QThread::msleep(10);
    }
    EXPECT_EQ(leido, esperado);
}

TEST_F(ComanderaSerieTest, AnUnmappedPortWithNoDeviceGivesThePortMessage) {
    // COM1 is mapped to a path that was never created, so opening it has to fail.
    ASSERT_TRUE(platform::PutIni(platform::paths::dataFile(QStringLiteral("pagos.ini")),
                                 QStringLiteral("Comanderas"), QStringLiteral("COM1"),
                                 dir.filePath(QStringLiteral("no-existe"))));
    FrmMvVentas::EstableceFabricaPuerto({});
    ModImprimeEnComandera::ImprimeEnComandera(QStringLiteral("PE"),
                                              QString::fromLatin1(db::demo::kPedidoMesaDemo),
                                              QStringLiteral("Comandera : COCINA"), true, false);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    // The blank after COM1 belongs to the stored field, which the message repeats untrimmed.
    EXPECT_TRUE(dialogos->calls()[0].text.startsWith(
        QStringLiteral("Error de Comunicacion con el Puerto seleccionado (COM1 )")));
}

} // namespace
} // namespace printtest
