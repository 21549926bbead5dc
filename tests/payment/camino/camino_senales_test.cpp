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

#include <QDeadlineTimer>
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
    // Under the file's identity, whatever spelling the session was given; no program's window under way.
    ASSERT_EQ(antes, deOtra + (QFileInfo(ruta).canonicalFilePath() + u'\t' + orden + QStringLiteral("\t\n")).toUtf8());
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

// A line of the list that cannot be read (NULs of a UTF-16 line, bytes that are not UTF-8, no
// fields, a last line cut short) may be an order saved without its cost centres: the next start
// tells each one, naming its line, beside the readable ones (CR LF ends shown without their CR);
// accepted, they leave the list for the error log, and a new note is never glued to a cut line.
TEST_F(CaminoSenales, EveryLineOfTheListThatCannotBeReadIsToldAtTheNextStart) {
    ASSERT_TRUE(reinicia(QString()));
    const QString lista = platform::paths::dataFile(QStringLiteral("CentrosCostoPendientes.txt"));
    const QByteArray propia = QFile::encodeName(QFileInfo(ruta).canonicalFilePath());
    const QByteArray utf16 = QByteArray("o\0t\0r\0a\0.\0d\0b\0\t\0P\0G\0", 20);
    {
        QFile f(lista);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(propia + "\tPG 0001-00000125 A\r\n" + utf16 + QByteArray("\r\0\n\0\n", 5) + "otra.db\tPG 0002-0000\xF1 A\n" +
                "solo un texto\r\n" + propia + "\tPG 0001-000001");
    }
    const QString archivo = QDir::toNativeSeparators(lista);
    const auto ilegible = [&](int linea, const QString& motivo, const QString& dice) {
        return QStringLiteral("La línea %1 del archivo %2 no se puede leer (%3): puede ser una orden grabada sin "
                              "distribución de centros de costo. Dice: \"%4\".")
            .arg(linea)
            .arg(archivo, motivo, dice);
    };
    const QString esperado =
        pago::MensajeSinCentrosCosto(QStringLiteral("PG 0001-00000125 A")) + QStringLiteral("\r\n") +
        ilegible(2, QStringLiteral("lleva bytes nulos; el archivo puede estar en UTF-16"), QStringLiteral("otra.db PG")) +
        QStringLiteral("\r\n") +
        ilegible(5, QStringLiteral("no es texto UTF-8"), QString::fromUtf8("otra.db PG 0002-0000ñ A")) +
        QStringLiteral("\r\n") +
        ilegible(6, QStringLiteral("no tiene la base y la orden separadas por una tabulación"),
                 QStringLiteral("solo un texto")) +
        QStringLiteral("\r\n") +
        ilegible(7, QString::fromUtf8("está cortada: no termina en un fin de línea"),
                 QString::fromUtf8(propia) + QStringLiteral(" PG 0001-000001")) +
        QStringLiteral("\r\nComplete su distribución de centros de costo.");
    // Told at each start until a clerk accepts it; a new note meanwhile ends the cut line first.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        platform::OlvidaCierre();
        ASSERT_TRUE(reinicia(QString()));
        const auto senal = std::make_shared<SenalEnElAviso>(*dialogos);
        const auto previo = platform::DialogService::install(senal);
        abreVentana();
        platform::DialogService::install(previo);
        ASSERT_EQ(senal->avisos.size(), 1);
        EXPECT_EQ(senal->avisos.front().toStdString(), esperado.toStdString());
    }
    platform::OlvidaCierre();
    ASSERT_TRUE(reinicia(QString()));
    dialogos->clear();
    abreVentana();
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_EQ(dialogos->calls().front().text.toStdString(), esperado.toStdString());
    // Accepted: gone from the list, kept in the error log.
    EXPECT_FALSE(QFileInfo::exists(lista));
    EXPECT_TRUE(log().contains(QStringLiteral("Dice: \"solo un texto\"."))) << log().toStdString();
    pago::AnotaSinCentrosCosto(QStringLiteral("PG 0001-00000126 A"));
    {
        QFile f(lista);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(propia + "\tPG 0001-000001");
    }
    pago::AnotaSinCentrosCosto(QStringLiteral("PG 0001-00000127 A"));
    QFile f(lista);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), propia + "\tPG 0001-000001\n" + propia + "\tPG 0001-00000127 A\t\n");
}

// The session again under another spelling of its database.
class CaminoGrafias : public CaminoSenales {
protected:
    bool iniciaComo(const QString& nombre) {
        const QString propia = ruta;
        ruta = nombre;
        const bool ok = reinicia(QString());
        ruta = propia;
        return ok;
    }
    QString aviso(const QString& orden) const {
        return pago::MensajeSinCentrosCosto(orden);
    }
};

// The program ended by a kill while the cost-centre window was open (run here as a child of this
// test, on this test's file and data folder, until its window shows).
const char kVentanaHijo[] = "PAGOS_PRUEBA_VENTANA_CC";

// A kill while the cost-centre window is open: the order is saved whole without its cost-centre
// rows, nothing is told while that program still runs, and the next start tells it, the file named
// as a bare name in the data folder where the program that saved it was given its full path.
TEST_F(CaminoGrafias, AKillDuringTheCostCentreWindowLeavesTheOrderToldAtTheNextStart) {
    if (qEnvironmentVariableIsSet(kVentanaHijo)) {
        // The child: the parent's file and folder, its own agency stand-in; F2 and the window waits.
        const QStringList encargo = qEnvironmentVariable(kVentanaHijo).split(u'\n');
        ASSERT_EQ(encargo.size(), 2);
        qputenv("PAGOS_HOME", QFile::encodeName(encargo[0]));
        const QString propia = ruta;
        struct Vuelve {
            QString& ruta;
            QString propia;
            ~Vuelve() { ruta = propia; }
        } vuelve{ruta, propia};
        ruta = encargo[1];
        ejecuta({QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = %1 WHERE CLAVE = 'URLRentas'")
                     .arg(db::sqlLiteral(rentas.base() + QStringLiteral("/DFEServicioConsulta")))});
        ASSERT_TRUE(reinicia(QString()));
        abreVentana();
        const QString id = preparaOrdenContado(QStringLiteral("00001301"));
        std::printf("ORDEN=%s\n", qPrintable(id));
        std::fflush(stdout);
        auto* reloj = new QTimer(frm);
        QObject::connect(reloj, &QTimer::timeout, frm, [reloj] {
            if (!qobject_cast<FrmConfirmaCCosto*>(QApplication::activeModalWidget())) return;
            reloj->stop();
            std::printf("VENTANA-CC\n");
            std::fflush(stdout);
        });
        reloj->start(20);
        grabar();
        ADD_FAILURE() << "the save ended without its cost-centre window";
        return;
    }

    const auto antes = foto();
    QProcess hijo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kVentanaHijo), platform::paths::dataFolder() + u'\n' + ruta);
    hijo.setProcessEnvironment(env);
    hijo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=CaminoGrafias.AKillDuringTheCostCentreWindowLeavesTheOrderToldAtTheNextStart")});
    ASSERT_TRUE(hijo.waitForStarted(30000));
    QByteArray salida;
    // The deadline only catches a child that never gets there.
    QDeadlineTimer plazo(180000);
    while (!salida.contains("VENTANA-CC\n") && hijo.state() == QProcess::Running && !plazo.hasExpired()) {
        hijo.waitForReadyRead(1000);
        salida += hijo.readAllStandardOutput();
    }
    salida += hijo.readAllStandardOutput();
    const auto termina = [&] {
        if (hijo.state() != QProcess::NotRunning) ::kill(pid_t(hijo.processId()), SIGKILL);
        hijo.waitForFinished(30000);
    };
    if (!salida.contains("VENTANA-CC\n")) {
        termina();
        FAIL() << "the child never showed its cost-centre window:\n"
               << salida.constData() << hijo.readAllStandardError().constData();
    }
    const qsizetype de = salida.indexOf("ORDEN=");
    ASSERT_GE(de, 0);
    const QString id = QString::fromLatin1(salida.mid(de + 6, salida.indexOf('\n', de) - de - 6));
    const QString laOrden = orden(id);

    // Saved, its window open in the other program: noted, but neither told here nor in the log.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") +
                    db::sqlLiteral(id)),
              QStringLiteral("1"));
    {
        QFile lista(platform::paths::dataFile(QStringLiteral("CentrosCostoPendientes.txt")));
        ASSERT_TRUE(lista.open(QIODevice::ReadOnly));
        EXPECT_TRUE(lista.readAll().contains(laOrden.toUtf8()));
    }
    EXPECT_EQ(pago::LeeSinCentrosCosto().join(u'|').toStdString(), "");
    dialogos->clear();
    abreVentana();
    for (const auto& c : dialogos->calls())
        EXPECT_FALSE(c.text.contains(aviso(laOrden))) << c.text.toStdString();
    EXPECT_FALSE(log().contains(aviso(laOrden)));

    termina();
    EXPECT_EQ(hijo.exitStatus(), QProcess::CrashExit);

    // The next start, under the bare name: told once, then no more.
    ASSERT_TRUE(iniciaComo(QFileInfo(ruta).fileName()));
    const auto despues = foto();
    EXPECT_EQ(despues["V_MV_CPTE"].size(), antes["V_MV_CPTE"].size() + 1);
    EXPECT_GT(despues["MV_ASIENTOS"].size(), antes["MV_ASIENTOS"].size());
    EXPECT_EQ(despues["MV_ASIENTOSCCOSTO"], antes["MV_ASIENTOSCCOSTO"]);
    dialogos->clear();
    abreVentana();
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_TRUE(dialogos->calls().front().text.startsWith(aviso(laOrden))) << dialogos->calls().front().text.toStdString();
    ASSERT_TRUE(iniciaComo(ruta));
    dialogos->clear();
    abreVentana();
    for (const auto& c : dialogos->calls())
        EXPECT_FALSE(c.text.contains(aviso(laOrden)));
}

// A note is found under any spelling of its file: the bare name in the data folder, "./" from the
// data folder, the full path with its folders walked, a link to it; so is a line written under the
// name as it was typed, before notes named the file itself. Another database's lines stay.
TEST_F(CaminoGrafias, TheNoticeFindsItsDatabaseUnderAnySpellingOfTheFile) {
    const QString nombre = QFileInfo(ruta).fileName();
    const QString datos = platform::paths::dataFolder();
    const QString enlace = platform::paths::dataFile(QStringLiteral("enlace"));
    QDir(enlace).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(enlace));
    ASSERT_TRUE(QFile::link(ruta, enlace + u'/' + nombre));
    const QString carpetaAntes = QDir::currentPath();
    struct Vuelve {
        QString carpeta, enlace;
        ~Vuelve() {
            QDir::setCurrent(carpeta);
            QDir(enlace).removeRecursively();
        }
    } vuelve{carpetaAntes, enlace};
    const QString lista = platform::paths::dataFile(QStringLiteral("CentrosCostoPendientes.txt"));
    const QString nueva = QStringLiteral("PG 0001-00000131 A"), vieja = QStringLiteral("PG 0001-00000132 A");
    const QByteArray deOtra = "otra.db\tPG 0002-00000007 A\n";
    {
        QFile f(lista);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(deOtra + (nombre + u'\t' + vieja + u'\n').toUtf8());
    }
    pago::AnotaSinCentrosCosto(nueva);
    const QString grafias[] = {nombre, QStringLiteral("./") + nombre, ruta,
                               datos + QStringLiteral("/enlace/../") + nombre, enlace + u'/' + nombre};
    QDir::setCurrent(datos);
    for (const QString& grafia : grafias) {
        SCOPED_TRACE(grafia.toStdString());
        ASSERT_TRUE(iniciaComo(grafia));
        EXPECT_EQ(pago::LeeSinCentrosCosto().join(u'|').toStdString(), (vieja + u'|' + nueva).toStdString());
    }
    // Another database of the same folder finds none of them.
    const QString otra = platform::paths::dataFile(QStringLiteral("otra-") + nombre);
    ASSERT_TRUE(QFile::copy(ruta, otra));
    ASSERT_TRUE(iniciaComo(otra));
    EXPECT_EQ(pago::LeeSinCentrosCosto().join(u'|').toStdString(), "");
    cierra(gDB());
    QFile::remove(otra);

    // Accepted under one spelling: gone for every one, the other database's line kept.
    ASSERT_TRUE(iniciaComo(QStringLiteral("./") + nombre));
    dialogos->clear();
    abreVentana();
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_TRUE(dialogos->calls().front().text.contains(aviso(nueva)));
    EXPECT_TRUE(dialogos->calls().front().text.contains(aviso(vieja)));
    QFile f(lista);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), deOtra.toStdString());
    ASSERT_TRUE(iniciaComo(ruta));
    EXPECT_EQ(pago::LeeSinCentrosCosto().join(u'|').toStdString(), "");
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
            b->LblCtrol[0]->text() == QStringLiteral("Esperando a otra terminal que está grabando...")) {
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

// A pagos-sql station writing rows of its own into the file, each batch waited for, then killed as
// a crash or the operator's kill -9 ends it: its -wal stays beside the file.
void estacionMatada(const QString& ruta, int desde, int hasta) {
    QProcess p;
    p.start(QStringLiteral(PAGOS_SQL_EXE), {QStringLiteral("--db"), ruta});
    ASSERT_TRUE(p.waitForStarted(10000));
    QByteArray visto;
    for (int n = desde; n <= hasta; ++n) {
        const QByteArray marca = "marca" + QByteArray::number(n);
        p.write("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, VALORAUX, PoliticaNegocio) VALUES ('PruebaWal" +
                QByteArray::number(n) + "', 'DATOS', REPLICATE('x', 3000), '', 0)\nGO\nSELECT '" + marca +
                "' AS m\nGO\n");
        while (!visto.contains(marca + '\n') && p.state() == QProcess::Running) {
            p.waitForReadyRead(1000);
            visto += p.readAllStandardOutput();
        }
        ASSERT_TRUE(visto.contains(marca + '\n')) << visto.constData() << p.readAllStandardError().constData();
    }
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(10000));
}

// A -wal left beside the database by a program that ended, found when the program starts: a killed
// station's -wal, all of it folded, with the earlier copy put back by cp over the file (set aside,
// the copy read as itself); a station killed while another program held a read, nothing restored
// (its commits checked with the file and folded, a copy of the -wal kept). The window tells it once
// at its start, naming the file kept, as the log does; the next start tells nothing.
TEST_F(CaminoSenales, AWalLeftByAProgramThatEndedIsToldOnceAtTheStartNamingTheFileKept) {
    struct Caso {
        const char* nombre;
        bool restaura; // the copy taken before the station's rows put back with cp
        const char* guardado; // how the kept -wal is named
        const char* dice;
        int filas; // the station's rows in the file opened
    };
    const QString datos = platform::paths::dataFolder();
    const QString nombre = QFileInfo(ruta).fileName();
    const auto guardados = [&](const char* como) {
        return QDir(datos).entryList({nombre + QStringLiteral("-wal.%1-*").arg(QLatin1String(como))}, QDir::Files);
    };
    const auto contar = [&] {
        return valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE LIKE 'PruebaWal%'"));
    };
    for (const Caso& c : {Caso{"killed station, copy put back", true, "apartado",
                               "ya había pasado al archivo en que se grabó", 0},
                          Caso{"crash while a reader held on", false, "incorporado",
                               "se revisó con la base y se pasó a ella", 4}}) {
        SCOPED_TRACE(c.nombre);
        testsupport::reiniciaSesion();
        ejecuta({QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE LIKE 'PruebaWal%'")});
        ASSERT_FALSE(QFileInfo::exists(ruta + QStringLiteral("-wal")));
        const QString copia = ruta + QStringLiteral(".copia");
        QFile::remove(copia);
        ASSERT_TRUE(QFile::copy(ruta, copia));
        {
            std::unique_ptr<QProcess> lector;
            if (!c.restaura) {
                estacionMatada(ruta, 1, 1);
                lector = std::make_unique<QProcess>();
                lector->start(QStringLiteral("sqlite3"), {ruta});
                ASSERT_TRUE(lector->waitForStarted(10000));
                lector->write("BEGIN;\nSELECT 'leyendo', COUNT(*) FROM TA_CONFIGURACION;\n");
                QByteArray visto;
                while (!visto.contains("leyendo") && lector->state() == QProcess::Running) {
                    lector->waitForReadyRead(1000);
                    visto += lector->readAllStandardOutput();
                }
                ASSERT_TRUE(visto.contains("leyendo"));
                estacionMatada(ruta, 2, 4);
                ::kill(pid_t(lector->processId()), SIGKILL);
                ASSERT_TRUE(lector->waitForFinished(10000));
            } else {
                estacionMatada(ruta, 1, 4);
            }
        }
        ASSERT_GT(QFileInfo(ruta + QStringLiteral("-wal")).size(), 0);
        const QFileInfo wal(ruta + QStringLiteral("-wal"));
        if (c.restaura) {
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)); // as cp writes it: the inode kept
            QFile de(copia);
            ASSERT_TRUE(de.open(QIODevice::ReadOnly));
            ASSERT_EQ(f.write(de.readAll()), de.size());
        }
        QFile::remove(platform::paths::dataFile(QStringLiteral("BXERR.LOG")));

        ASSERT_TRUE(reinicia(QString()));
        dialogos->clear();
        abreVentana();
        const QStringList kept = guardados(c.guardado);
        ASSERT_EQ(kept.size(), 1) << QDir(datos).entryList(QDir::Files).join(u' ').toStdString();
        const QString laGuardada = QDir::toNativeSeparators(QDir(datos).filePath(kept.front()));
        QStringList avisos;
        for (const auto& d : dialogos->calls())
            if (d.text.contains(QStringLiteral("-wal"))) avisos << d.title + u'|' + d.text;
        ASSERT_EQ(avisos.size(), 1) << avisos.join(u'\n').toStdString();
        EXPECT_TRUE(avisos.front().startsWith(QStringLiteral("Aviso al Operador|"))) << avisos.front().toStdString();
        EXPECT_TRUE(avisos.front().contains(QString::fromUtf8(c.dice)) && avisos.front().contains(laGuardada))
            << avisos.front().toStdString();
        EXPECT_TRUE(log().contains(laGuardada)) << log().toStdString();
        EXPECT_EQ(contar(), QString::number(c.filas));
        EXPECT_EQ(valor(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));

        ASSERT_TRUE(reinicia(QString()));
        dialogos->clear();
        abreVentana();
        for (const auto& d : dialogos->calls())
            EXPECT_FALSE(d.text.contains(QStringLiteral("-wal"))) << d.text.toStdString();
        EXPECT_EQ(guardados(c.guardado), kept);
        EXPECT_EQ(contar(), QString::number(c.filas));
        frm->hide();
        delete std::exchange(frm, nullptr);
        for (const QString& f : QDir(datos).entryList({nombre + QStringLiteral("-*.*-*")}, QDir::Files))
            QFile::remove(QDir(datos).filePath(f));
        QFile::remove(copia);
    }
}

} // namespace
