#include "pantalla_wm.h"

#include "herramientas.h"
#include "plazos.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>

namespace testsupport {

bool enPantallaX(int ancho, int alto) {
    const QByteArray tam = QByteArray::number(ancho) + 'x' + QByteArray::number(alto);
    if (qgetenv("PAGOS_TEST_PANTALLA") == tam) return true;
    const QString xvfb = herramienta(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return false;
    const QString openbox = herramienta(QStringLiteral("openbox"));
    if (openbox.isEmpty()) return false;
    const QString xprop = herramienta(QStringLiteral("xprop"));
    if (xprop.isEmpty()) return false;
    const QString stdbuf = herramienta(QStringLiteral("stdbuf"));
    if (stdbuf.isEmpty()) return false;

    // A free display number, chosen by the server itself.
    QProcess servidor;
    terminaConLaPrueba(servidor);
    // -noreset: the probes below come and go before openbox holds the server; a reset after one
    // of them would drop a client that connects meanwhile.
    servidor.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                          QString::fromLatin1(tam + "x24"), QStringLiteral("-noreset")});
    QByteArray numero;
    while (!numero.contains('\n') && servidor.waitForReadyRead(plazo(10000)))
        numero += servidor.readAllStandardOutput();
    numero = numero.trimmed();
    if (numero.isEmpty()) {
        ADD_FAILURE() << "Xvfb did not start: " << servidor.readAllStandardError().toStdString();
        return false;
    }
    // This process's own folders (the test main's), never the caller's: openbox and xprop keep
    // their settings and caches there, and the child test makes folders of its own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(numero));
    env.remove(QStringLiteral("XAUTHORITY"));
    QProcess gestor;
    terminaConLaPrueba(gestor);
    gestor.setProcessEnvironment(env);
    gestor.start(openbox, {QStringLiteral("--sm-disable")});
    // The manager is up once it has announced itself on the root window: xprop watches the root's
    // properties and prints them as they are and at each change, line by line (stdbuf: a pipe
    // would hold its output back). With every core busy (the whole suite at -j8) its start can
    // take longer than a few seconds: it is given a minute, and a manager that quit is told at once.
    QProcess espia;
    terminaConLaPrueba(espia);
    espia.setProcessEnvironment(env);
    espia.start(stdbuf, {QStringLiteral("-oL"), xprop, QStringLiteral("-root"), QStringLiteral("-spy")});
    const QByteArray anuncio("_NET_SUPPORTING_WM_CHECK(WINDOW): window id");
    QByteArray visto;
    QDeadlineTimer limite(plazo(60000));
    // Each look at the manager is bounded so that one that quit is seen; xprop's word ends it.
    while (!visto.contains(anuncio) && espia.state() != QProcess::NotRunning && !limite.hasExpired() &&
           !gestor.waitForFinished(0)) {
        espia.waitForReadyRead(int(std::min<qint64>(500, std::max<qint64>(1, limite.remainingTime()))));
        visto += espia.readAllStandardOutput();
    }
    const bool listo = visto.contains(anuncio);
    espia.kill();
    espia.waitForFinished();
    EXPECT_TRUE(listo) << "openbox did not start: " << gestor.readAllStandardError().toStdString();

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    env.insert(QStringLiteral("PAGOS_TEST_QPA"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("PAGOS_TEST_PANTALLA"), QString::fromLatin1(tam));
    QProcess hijo;
    terminaConLaPrueba(hijo);
    hijo.setProcessEnvironment(env);
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=%1.%2")
                    .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))});
    const bool termino = hijo.waitForFinished(plazo(120000));
    const QByteArray salida = hijo.readAll();
    EXPECT_TRUE(termino && hijo.exitStatus() == QProcess::NormalExit && hijo.exitCode() == 0 &&
                salida.contains("[  PASSED  ] 1 test"))
        << salida.toStdString();
    gestor.kill();
    gestor.waitForFinished();
    servidor.kill();
    servidor.waitForFinished();
    return false;
}

} // namespace testsupport
