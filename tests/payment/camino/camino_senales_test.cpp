// A signal (SIGTERM) during a save, raised in this process with the program's own handler and
// window: the save finishes or goes back, the program ends as CERRAR does, and no box waits for
// a click. The wait for another station's lock keeps the window alive meanwhile.
#include "camino_fixture.h"

#include "app/senales.h"
#include "candados.h"
#include "motor_reenviado.h"
#include "platform/encoding.h"
#include "formkit/dll_display.h"
#include "payment/saving/grabacion.h"

#include <QElapsedTimer>
#include <QStatusBar>
#include <csignal>
#include <unistd.h>

namespace {

using caminotest::CaminoPago;

// The engine of the session, calling `antes` before the first batch that holds a text.
class MotorConParada : public testsupport::MotorReenviado {
public:
    MotorConParada(std::unique_ptr<Backend> b, QString texto, std::function<void()> antes)
        : MotorReenviado(std::move(b)), m_texto(std::move(texto)), m_antes(std::move(antes)) {}
    void execute(const QString& text, int timeout, db::detail::BatchResult& out) override {
        if (m_antes && text.contains(m_texto, Qt::CaseInsensitive)) std::exchange(m_antes, {})();
        MotorReenviado::execute(text, timeout, out);
    }

private:
    QString m_texto;
    std::function<void()> m_antes;
};

class CaminoSenales : public CaminoPago {
protected:
    void SetUp() override {
        CaminoPago::SetUp();
        for (const char* n : {"BXERR.LOG", "CentrosCostoPendientes.txt"})
            QFile::remove(platform::paths::dataFile(QLatin1String(n)));
        // The end is recorded; the window goes on as the real program's exit would never let it.
        m_salidaPrevia = platform::ExitHook::setHandler([this](int codigo) {
            if (salida < 0) salida = codigo;
        });
    }
    void TearDown() override {
        dueno.reset();
        app::OlvidaSenales();
        platform::OlvidaCierre();
        platform::ExitHook::setHandler(m_salidaPrevia);
        db::detail::setBackendWrapper({});
        QFile::remove(platform::paths::dataFile(QStringLiteral("CentrosCostoPendientes.txt")));
        CaminoPago::TearDown();
    }

    // The program's handler and its end, as main installs them.
    void atiendeSenales() {
        ASSERT_TRUE(app::InstalaSenales());
        dueno = std::make_unique<QObject>();
        app::AtiendeSenales(dueno.get(), [this] {
            platform::PideCierre();
            frm->CierraPorSenal();
        });
    }

    // SIGTERM to this process: the boxes shown so far are counted, those after it must be none.
    void senal() {
        cajasAntes = dialogos->calls().size();
        desdeSenal.start();
        ::kill(::getpid(), SIGTERM);
    }

    // The event loop runs until the program ended or 5 s after the signal; a modal window still
    // open then is named and closed, so the test never hangs on it.
    void esperaFin() {
        QDeadlineTimer plazo(15000);
        while (salida < 0 && !plazo.hasExpired()) {
            QTest::qWait(20);
            if (desdeSenal.isValid() && desdeSenal.elapsed() > 5000)
                if (QWidget* w = QApplication::activeModalWidget()) {
                    abiertas << QString::fromLatin1(w->metaObject()->className()) + u'|' + w->windowTitle();
                    w->close();
                }
        }
        EXPECT_EQ(salida, 0);
        EXPECT_TRUE(desdeSenal.isValid() && desdeSenal.elapsed() < 5000);
        EXPECT_EQ(abiertas, QStringList()) << "left waiting for a click";
        QStringList cajas;
        for (size_t i = cajasAntes; i < dialogos->calls().size(); ++i)
            cajas << dialogos->calls()[i].text;
        EXPECT_EQ(cajas, QStringList()) << "shown after the signal";
    }

    QString log() {
        QFile f(platform::paths::dataFile(QStringLiteral("BXERR.LOG")));
        return f.open(QIODevice::ReadOnly) ? platform::fromCp1252(f.readAll()) : QString();
    }

    // "PG 0001-00000125 A" for "000100000125A".
    static QString orden(const QString& id) {
        return QStringLiteral("PG ") + id.left(4) + u'-' + id.mid(4, 8) + u' ' + id.mid(12);
    }

    std::unique_ptr<QObject> dueno;
    int salida = -1;
    size_t cajasAntes = 0;
    QElapsedTimer desdeSenal;
    QStringList abiertas;
    platform::ExitHook::Handler m_salidaPrevia;
};

// A signal after the commit's statements started, or while the cost-centre window is open: the
// order is saved whole, without its cost-centre rows, and the log and the next start say so.
TEST_F(CaminoSenales, ASignalDuringTheSaveLetsItFinishAndTellsTheOrderWithoutCostCentres) {
    for (const char* donde : {"transaction", "cost-centre window"}) {
        SCOPED_TRACE(donde);
        const bool enTransaccion = QLatin1String(donde) == QLatin1String("transaction");
        salida = -1;
        desdeSenal.invalidate();
        abiertas.clear();
        app::OlvidaSenales();
        platform::OlvidaCierre();
        // The signal as the entry's batch is sent: the notifier is served from the save's own
        // events, as the database layer lets them run.
        db::detail::setBackendWrapper([this, enTransaccion](std::unique_ptr<db::detail::Backend> b) {
            return std::make_unique<MotorConParada>(std::move(b), QStringLiteral("INSERT INTO MV_ASIENTOS"),
                                                    [this, enTransaccion] {
                                                        if (!enTransaccion) return;
                                                        senal();
                                                        QApplication::processEvents();
                                                    });
        });
        ASSERT_TRUE(reinicia(QString()));
        abreVentana();
        preparaOrdenContado(enTransaccion ? QStringLiteral("00001301") : QStringLiteral("00001302"));
        atiendeSenales();
        const auto antes = foto();
        const QString id = idEnPantalla();
        // The cost-centre window gets the signal instead of Aceptar.
        auto* reloj = new QTimer(frm);
        QObject::connect(reloj, &QTimer::timeout, frm, [this] {
            if (qobject_cast<FrmConfirmaCCosto*>(QApplication::activeModalWidget()) && !desdeSenal.isValid())
                senal();
        });
        reloj->start(20);
        grabar();
        esperaFin();
        ASSERT_TRUE(desdeSenal.isValid());
        // The program ended: the next start, on the file as it was left.
        platform::OlvidaCierre();
        db::detail::setBackendWrapper({});
        ASSERT_TRUE(reinicia(QString()));
        const auto despues = foto();
        EXPECT_EQ(despues["V_MV_CPTE"].size(), antes["V_MV_CPTE"].size() + 1);
        EXPECT_GT(despues["MV_ASIENTOS"].size(), antes["MV_ASIENTOS"].size());
        EXPECT_EQ(despues["MV_ASIENTOSCCOSTO"], antes["MV_ASIENTOSCCOSTO"]);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") +
                        db::sqlLiteral(id)),
                  QStringLiteral("1"));
        const QString aviso = pago::MensajeSinCentrosCosto(orden(id));
        EXPECT_EQ(aviso, QStringLiteral("La orden ") + orden(id) +
                             QStringLiteral(" se grabó sin distribución de centros de costo."));
        EXPECT_TRUE(log().contains(aviso)) << log().toStdString();

        // Its window tells it once.
        dialogos->clear();
        abreVentana();
        ASSERT_FALSE(dialogos->calls().empty());
        EXPECT_TRUE(dialogos->calls().front().text.startsWith(aviso)) << dialogos->calls().front().text.toStdString();
        ASSERT_TRUE(reinicia(QString()));
        dialogos->clear();
        abreVentana();
        for (const auto& c : dialogos->calls())
            EXPECT_FALSE(c.text.contains(aviso));
    }
}

// The service of the window, but the notice of orders without cost centres is answered as a signal
// answers it: the end is asked and the box gets Esc's answer, as the closing service gives it.
class SenalEnElAviso : public platform::DialogService {
public:
    explicit SenalEnElAviso(testsupport::ScriptedDialogs& previo) : m_previo(previo) {}
    int msgBox(const QString& text, int style, const QString& title) override {
        if (!text.contains(QStringLiteral("Complete su distribución de centros de costo")))
            return m_previo.msgBox(text, style, title);
        avisos << text;
        platform::PideCierre();
        return platform::mb::respuestaEsc(style);
    }
    std::optional<QString> inputBox(const QString& p, const QString& t, const QString& d) override {
        return m_previo.inputBox(p, t, d);
    }
    void timedNotice(const QString& text, const QString& title, int ms) override { m_previo.timedNotice(text, title, ms); }
    QString fileDialog(const platform::FileDialogRequest& r) override { return m_previo.fileDialog(r); }
    QStringList avisos;

private:
    testsupport::ScriptedDialogs& m_previo;
};

// An order saved without its cost centres leaves the list only once the clerk accepted the notice
// naming it: a start ended while it shows tells it again; the lines of other databases stay.
TEST_F(CaminoSenales, TheNoticeOfAnOrderWithoutCostCentresIsToldUntilTheClerkAcceptsIt) {
    ASSERT_TRUE(reinicia(QString()));
    const QString lista = platform::paths::dataFile(QStringLiteral("CentrosCostoPendientes.txt"));
    const QByteArray deOtra = "otra.db\tPG 0002-00000007 A\n";
    {
        QFile f(lista);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(deOtra);
    }
    const QString orden = QStringLiteral("PG 0001-00000125 A");
    pago::AnotaSinCentrosCosto(orden);
    const auto leeLista = [&] {
        QFile f(lista);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
    };
    const QByteArray antes = leeLista();
    ASSERT_EQ(antes, deOtra + (gDB().gDBName + u'\t' + orden + u'\n').toUtf8());
    const QString aviso = pago::MensajeSinCentrosCosto(orden);

    // The signal while the notice shows, twice: each start tells the order again.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        platform::OlvidaCierre();
        ASSERT_TRUE(reinicia(QString()));
        const auto senal = std::make_shared<SenalEnElAviso>(*dialogos);
        const auto previo = platform::DialogService::install(senal);
        abreVentana();
        platform::DialogService::install(previo);
        ASSERT_EQ(senal->avisos.size(), 1);
        EXPECT_TRUE(senal->avisos.front().startsWith(aviso)) << senal->avisos.front().toStdString();
        EXPECT_EQ(leeLista(), antes);
    }

    // Accepted: told, and gone for this database only.
    platform::OlvidaCierre();
    ASSERT_TRUE(reinicia(QString()));
    dialogos->clear();
    abreVentana();
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_TRUE(dialogos->calls().front().text.startsWith(aviso)) << dialogos->calls().front().text.toStdString();
    EXPECT_EQ(leeLista(), deOtra);
    ASSERT_TRUE(reinicia(QString()));
    dialogos->clear();
    abreVentana();
    for (const auto& c : dialogos->calls())
        EXPECT_FALSE(c.text.contains(aviso));
    EXPECT_EQ(leeLista(), deOtra);
}

// Another station holds the write lock: within a second of F2 the notice shows and the status
// bar says "Grabando...", the window repaints, and a signal ends the wait and the program, the
// order not saved and the refusal in the log instead of a box.
TEST_F(CaminoSenales, TheWaitForAnotherStationShowsItsNoticeRepaintsAndHearsASignal) {
    gDB().gCnn.Execute(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'SegundosEsperaNumeracion'"));
    gDB().gCnn.Execute(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, VALORAUX, PoliticaNegocio) "
                                      "VALUES ('SegundosEsperaNumeracion', 'DATOS', '8', '', 0)"));
    ModGlobal::CfgCacheQuitar({}, {});
    cargaOrdenContado();
    aceptaCentrosDeCosto();
    atiendeSenales();
    const auto antes = foto();

    QProcess otra;
    otra.start(QStringLiteral("sqlite3"), {ruta});
    ASSERT_TRUE(otra.waitForStarted(10000));
    otra.write(".timeout 10000\nBEGIN IMMEDIATE;\nSELECT 'tomado';\n");
    ASSERT_TRUE(otra.waitForReadyRead(30000));
    ASSERT_EQ(otra.readAllStandardOutput().trimmed(), QByteArray("tomado"));

    QElapsedTimer desdeF2;
    qint64 aviso = -1;
    bool grabando = false;
    int pintados = 0;
    struct Pintados : QObject {
        int& n;
        explicit Pintados(int& cuenta) : n(cuenta) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    } contador(pintados);
    frm->grid2()->installEventFilter(&contador);
    auto* reloj = new QTimer(frm);
    QObject::connect(reloj, &QTimer::timeout, frm, [&] {
        if (!desdeF2.isValid()) return;
        for (QLabel* l : frm->statusBar()->findChildren<QLabel*>())
            grabando = grabando || l->text() == QStringLiteral("Grabando...");
        Lbf_CtrlDisplay* b = gDisplay().banner();
        if (aviso < 0 && b && b->isVisible() &&
            b->LblCtrol[0]->text() == QStringLiteral("Esperando a otra terminal que esta grabando...")) {
            aviso = desdeF2.elapsed();
            pintados = 0;
            frm->grid2()->update();
        }
        // Painted again while waiting: then the signal.
        if (aviso >= 0 && pintados > 0 && !desdeSenal.isValid()) senal();
    });
    reloj->start(20);
    desdeF2.start();
    grabar();
    esperaFin();
    frm->grid2()->removeEventFilter(&contador);
    EXPECT_GE(aviso, 0) << "no notice";
    EXPECT_LT(aviso, 1000);
    EXPECT_TRUE(grabando);
    EXPECT_TRUE(desdeSenal.isValid()) << "no repaint during the wait";
    EXPECT_TRUE(log().contains(pago::MensajeOtraTerminal())) << log().toStdString();
    otra.write("COMMIT;\n.quit\n");
    otra.closeWriteChannel();
    EXPECT_TRUE(otra.waitForFinished(30000));
    platform::OlvidaCierre();
    ASSERT_TRUE(reinicia(QString()));
    EXPECT_EQ(foto(), antes);
}

} // namespace
