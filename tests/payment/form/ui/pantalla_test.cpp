// The payment window on a real screen with a window manager (Xvfb and openbox, started here):
// its frame, title bar included, inside the screen at the first start and when a remembered size
// does not fit; a supplier chosen never widens it; the toolbar's captions and the print preview
// fit a 1366x768 screen. Each test runs itself again in a child process on that X server; the
// child leaves a screenshot in its data folder.
#include "frm_mvpagos_fixture.h"

#include "controls/codesearch/busquedacodigo.h"
#include "printing/engine/ext_reportes.h"
#include "printing/engine/report_renderer.h"
#include "printing/engine/ui/report_preview.h"
#include "platform/paths.h"

#include "herramientas.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QThread>

namespace {

using pagostest::VentanaPagos;

// In the child: the X server of the asked size is ours. In the parent: starts Xvfb and openbox,
// runs this same test in a child process there and records its verdict; false then (the caller
// returns).
bool enPantalla(int ancho, int alto) {
    const QByteArray tam = QByteArray::number(ancho) + 'x' + QByteArray::number(alto);
    if (qgetenv("PAGOS_TEST_PANTALLA") == tam) return true;
    const QString xvfb = testsupport::herramienta(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return false;
    const QString openbox = testsupport::herramienta(QStringLiteral("openbox"));
    if (openbox.isEmpty()) return false;
    const QString xprop = testsupport::herramienta(QStringLiteral("xprop"));
    if (xprop.isEmpty()) return false;

    // A free display number, chosen by the server itself.
    QProcess servidor;
    testsupport::terminaConLaPrueba(servidor);
    servidor.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                          QString::fromLatin1(tam + "x24")});
    QByteArray numero;
    while (!numero.contains('\n') && servidor.waitForReadyRead(10000))
        numero += servidor.readAllStandardOutput();
    numero = numero.trimmed();
    if (numero.isEmpty()) {
        ADD_FAILURE() << "Xvfb did not start: " << servidor.readAllStandardError().toStdString();
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(numero));
    env.remove(QStringLiteral("PAGOS_HOME"));
    env.remove(QStringLiteral("XAUTHORITY"));
    QProcess gestor;
    testsupport::terminaConLaPrueba(gestor);
    gestor.setProcessEnvironment(env);
    gestor.start(openbox, {QStringLiteral("--sm-disable")});
    // The manager is up once it has announced itself on the root window.
    bool listo = false;
    for (int i = 0; i < 100 && !listo; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        p.waitForFinished(5000);
        listo = p.readAllStandardOutput().contains("window id");
        if (!listo) QThread::msleep(50);
    }
    EXPECT_TRUE(listo) << "openbox did not start";

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    env.insert(QStringLiteral("PAGOS_TEST_QPA"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("PAGOS_TEST_PANTALLA"), QString::fromLatin1(tam));
    QProcess hijo;
    testsupport::terminaConLaPrueba(hijo);
    hijo.setProcessEnvironment(env);
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=%1.%2")
                    .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))});
    const bool termino = hijo.waitForFinished(120000);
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

class PantallaPagos : public VentanaPagos {
protected:
    void TearDown() override {
        if (frm) frm->hide();
        VentanaPagos::TearDown();
    }
    // The window as the program opens it: loaded, then shown; true once the manager framed it
    // and the window fitted itself in.
    bool abreComoElPrograma() {
        frm = new FrmMvPagos(&reales);
        frm->setLineaComando(QString());
        frm->Form_Load();
        frm->show();
        frm->activateWindow();
        if (!QTest::qWaitFor([&] { return frm->frameGeometry() != frm->geometry(); }, 5000)) return false;
        // The fit runs for the first two seconds after the frame is known.
        QTest::qWait(2200);
        return true;
    }
    QRect util() const { return frm->screen()->availableGeometry(); }
    // The frame as the manager placed it, title bar and borders included, inside the screen.
    void marcoDentro(const char* cuando) {
        SCOPED_TRACE(cuando);
        const QRect marco = frm->frameGeometry();
        EXPECT_GT(marco.height() - frm->height(), 0) << "no title bar";
        EXPECT_TRUE(util().contains(marco)) << marco.x() << ',' << marco.y() << ' ' << marco.width() << 'x'
                                            << marco.height() << " in " << util().width() << 'x'
                                            << util().height();
    }
    // The supplier typed and confirmed with Enter, as the clerk does.
    void eligeProveedor(const QString& codigo) {
        QLineEdit* cuenta = frm->campo(0);
        cuenta->setFocus();
        cuenta->setText(codigo);
        QTest::keyClick(cuenta, Qt::Key_Return);
        QTest::qWait(300);
        ASSERT_FALSE(frm->estado().mErrorValidacion);
        ASSERT_FALSE(frm->campo(1)->text().isEmpty());
    }
    // Where the screenshots go: PAGOS_TEST_FOTOS when set (to look at them afterwards), else the
    // test's data folder.
    void fotografia(const QString& nombre) {
        const QString carpeta = qEnvironmentVariable("PAGOS_TEST_FOTOS");
        const QString archivo =
            carpeta.isEmpty() ? platform::paths::dataFile(nombre) : carpeta + u'/' + nombre;
        frm->screen()->grabWindow(0).save(archivo);
        std::printf("  screenshot: %s\n", qPrintable(archivo));
    }
    ServiciosPago reales;
};

TEST_F(PantallaPagos, At1366TheWindowCaptionsAndPreviewFitTheScreen) {
    if (!enPantalla(1366, 768)) return;
    // A long address must not widen the window either.
    gDB().gCnn.Execute(QStringLiteral(
        "UPDATE MA_PROVEEDORES SET Calle = 'Avenida Pte. Figueroa Alcorta y Jeronimo Salguero', "
        "Localidad = 'Ciudad Autonoma de Buenos Aires - Rep. Argentina' WHERE CODIGO = '2.1.01.101'"));
    ASSERT_TRUE(abreComoElPrograma());
    marcoDentro("first start");
    const QRect antes = frm->frameGeometry();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    frm->BusquedaCodigo1()->hide();
    QTest::qWait(200);
    EXPECT_EQ(frm->frameGeometry(), antes);
    marcoDentro("supplier chosen");

    // Every toolbar caption reads whole.
    UtilBrix* barra = frm->UtilBrix1();
    for (int i = 0; i < barra->itemCount(); ++i) {
        const QString texto = barra->placement(i).captionText;
        EXPECT_FALSE(texto.endsWith(QStringLiteral("..."))) << texto.toStdString();
        EXPECT_TRUE(barra->rect().contains(barra->toPixels(barra->placement(i).face))) << i;
    }
    // The header's address reads as far as its room goes, whole in its tooltip.
    QLabel* datos = frm->findChild<QLabel*>(QStringLiteral("LblDatos1"));
    ASSERT_NE(datos, nullptr);
    EXPECT_TRUE(datos->text().contains(QStringLiteral("Figueroa Alcorta")));
    fotografia(QStringLiteral("pagos_1366.png"));

    // The print preview, over the window, fits the screen too.
    {
    printing::engine::RenderedReport vacio;
    printing::engine::ui::ReportPreviewDialog vista(vacio, printing::engine::gReportes(), frm);
    vista.show();
    // The manager frames the dialog as it framed the window: the same borders and title bar.
    const QMargins borde(frm->geometry().left() - frm->frameGeometry().left(),
                         frm->geometry().top() - frm->frameGeometry().top(),
                         frm->frameGeometry().right() - frm->geometry().right(),
                         frm->frameGeometry().bottom() - frm->geometry().bottom());
    QTest::qWait(500);
    const QRect marcoVista = vista.geometry().marginsAdded(borde);
    EXPECT_TRUE(util().contains(marcoVista)) << marcoVista.x() << ',' << marcoVista.y() << ' '
                                             << marcoVista.width() << 'x' << marcoVista.height();
    fotografia(QStringLiteral("vista_1366.png"));
    vista.hide();
    }

    // Grown past the screen's edge and remembered so: the next start brings it back inside.
    frm->move(util().left() + 171, util().top());
    frm->resize(1355, frm->height());
    QTest::qWait(300);
    frm->GuardaVentana();
    delete frm;
    frm = nullptr;
    ASSERT_TRUE(abreComoElPrograma());
    marcoDentro("remembered larger than the screen");
}

TEST_F(PantallaPagos, At1920TheFirstStartShowsTheTitleBarAndASupplierKeepsTheWidth) {
    if (!enPantalla(1920, 1080)) return;
    ASSERT_TRUE(abreComoElPrograma());
    marcoDentro("first start");
    // The whole height the screen gives.
    EXPECT_EQ(frm->frameGeometry().height(), util().height());
    const int ancho = frm->frameGeometry().width();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    QTest::qWait(200);
    EXPECT_EQ(frm->frameGeometry().width(), ancho);
    marcoDentro("supplier chosen");
}

} // namespace
