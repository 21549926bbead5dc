/*
 * Tests how a DB_Dll copes when its server drops away, by wrapping the engine in one that fails on
 * demand. The fixture installs the wrapper before a test opens its connection; the test then
 * raises one static flag to drop the server and lowers it from a callback that runs while a dialog
 * is up, since the call under test does not return until the dialogs are answered. That callback
 * hangs either on the progress of the real reconnection form or on a fake message box. Each test
 * then looks at the boxes shown, the connection's state and errors, and whether the program was
 * asked to end.
 */
#include "dbdll_fixture.h"
#include "motor_reenviado.h"

#include "db/ui/frm_reconectar.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QProgressBar>
#include <QPushButton>
#include <sqlite3.h>

namespace {

// The server gone while `caido` holds: every call fails as a dropped connection does (and the
// engine closes), and a new opening is refused as a server that does not answer.
class MotorCaido : public testsupport::MotorReenviado {
public:
    using MotorReenviado::MotorReenviado;
    // Static because the tests never hold the wrapper: the lambda given to setBackendWrapper
    // builds it. One flag reaches whichever instance is in use, so it also has to be reset between
    // tests.
    static inline bool caido = false;
    // While the flag holds, the wrapped engine is not called at all. The refusal carries false in
    // its last field where `cae` puts true: a failed opening is not reported as a connection lost
    // in mid-call.
    bool open(const db::ConnectionSpec& t, int s, std::vector<db::ProviderError>& e) override {
        if (caido) {
            e.push_back({db::adoerr::Unspecified, 4060, QStringLiteral("08001"),
                         QStringLiteral("Cannot open database requested by the login. The login failed."),
                         QStringLiteral("prueba"), false});
            return false;
        }
        return MotorReenviado::open(t, s, e);
    }
    void execute(const QString& text, int timeout, db::detail::BatchResult& out) override {
        // With the server down the statement never reaches the real engine, so a write refused
        // here has surely changed nothing in the file.
        if (!cae(out.errors)) MotorReenviado::execute(text, timeout, out);
    }
    // `cae` comes first so that && stops there: on a dropped server the answer is false and the
    // real transaction call is not made.
    bool beginTrans(std::vector<db::ProviderError>& e) override { return !cae(e) && MotorReenviado::beginTrans(e); }
    bool commitTrans(std::vector<db::ProviderError>& e) override { return !cae(e) && MotorReenviado::commitTrans(e); }
    bool writeRow(const db::detail::RowWrite& r, db::detail::BatchResult& out, QVariant* id) override {
        return !cae(out.errors) && MotorReenviado::writeRow(r, out, id);
    }

private:
    // True means the caller must fail. It also closes the engine, so lowering the flag later does
    // not revive the session: the connection works again only after a new `open`, which by then is
    // passed on.
    bool cae(std::vector<db::ProviderError>& e) {
        if (!caido) return false;
        e.push_back({db::adoerr::Unspecified, 11, QStringLiteral("08S01"), QStringLiteral("Error general de red."),
                     QStringLiteral("prueba"), true});
        close();
        return true;
    }
};

// The form is built inside the dialog factory, so the tests have no pointer to it and search the
// application's top-level windows. A null result means that no such form is on screen.
frmReconectar* formVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmReconectar*>(w); f && f->isVisible()) return f;
    return nullptr;
}

// The real form, watched: `alProgreso` runs at each try's progress value.
class Espia : public db::DialogoReconectar {
public:
    // Every call goes on to the real form. What is seen is kept in static members, because the
    // code under test owns this object and may have destroyed it by the time the test checks.
    Espia(std::function<void(int serie, int progreso)> alProgreso)
        : m_real(dbui::creaDialogoReconectar()), m_alProgreso(std::move(alProgreso)) {}
    // The real form is shown first, so that `visible` tells whether it truly reached the screen.
    // `series` goes up at each call, hence the first series is number 1 in the callback.
    void mostrar(const QString& m) override {
        m_real->mostrar(m);
        ++series;
        mensaje = m;
        visible = formVisible() != nullptr;
    }
    void setProgreso(int v) override {
        m_real->setProgreso(v);
        // A zero reaches the form but is neither recorded nor passed on, so setting the bar back
        // to the start does not count as a try.
        if (v > 0) {
            progresos.push_back(v);
            // Runs after the form has the new value and before the caller goes on to its try, so
            // what the callback does to the server or to the form's buttons already counts for
            // that try.
            m_alProgreso(series, v);
        }
    }
    void setReintentarHabilitado(bool h) override { m_real->setReintentarHabilitado(h); }
    bool cancelar() const override { return m_real->cancelar(); }
    bool reintentar() const override { return m_real->reintentar(); }
    void setCancelar(bool v) override { m_real->setCancelar(v); }
    void setReintentar(bool v) override { m_real->setReintentar(v); }
    void procesarEventos() override { m_real->procesarEventos(); }
    void cerrar() override {
        m_real->cerrar();
        cerrado = true;
    }

    static inline int series = 0;
    static inline bool visible = false;
    static inline bool cerrado = false;
    static inline QString mensaje;
    static inline std::vector<int> progresos;

private:
    std::unique_ptr<db::DialogoReconectar> m_real;
    std::function<void(int, int)> m_alProgreso;
};

class DbDllReconnectTest : public DbDllTest {
protected:
    void SetUp() override {
        DbDllTest::SetUp();
        MotorCaido::caido = false;
        db::detail::setBackendWrapper(
            [](std::unique_ptr<db::detail::Backend> b) { return std::make_unique<MotorCaido>(std::move(b)); });
        // Statics outlive a test. Left alone, the two series of one test would still be counted in
        // the next, which expects none.
        Espia::series = 0;
        Espia::visible = Espia::cerrado = false;
        Espia::mensaje.clear();
        Espia::progresos.clear();
    }
    // The wrapper goes and the flag is lowered before the base class cleans up, so that its
    // cleanup does not meet a dropped server.
    void TearDown() override {
        db::detail::setBackendWrapper({});
        MotorCaido::caido = false;
        DbDllTest::TearDown();
    }
    static void seVa() { MotorCaido::caido = true; }
    static void vuelve() { MotorCaido::caido = false; }
    // The callback is captured by copy because the factory may be called more than once, and each
    // call builds another Espia around it.
    void espiar(std::function<void(int, int)> alProgreso) {
        DB_Dll::setFabricaDialogoReconectar([alProgreso] { return std::make_unique<Espia>(alProgreso); });
    }
    // Counts the requests to end the program. The tests see such a request twice: as a
    // ProgramExitRequested exception leaving the call, and as one call here.
    testsupport::ScopedExitHook m_exit;
};

TEST_F(DbDllReconnectTest, ClosedConnectionIsReopenedSilentlyOnTheNextRead) {
    DB_Dll& g = abre(true);
    // Only the connection is closed; the server flag stays down, so the first reopening works and
    // no box may appear.
    g.gCnn.Close();
    db::Recordset rs;
    g.AbrirRecordset(QStringLiteral("SELECT NOMBRE FROM MA_CUENTAS WHERE CODIGO = '1'"), rs);
    ASSERT_EQ(rs.State(), db::adStateOpen);
    EXPECT_EQ(rs.Fields(0).toString(), QStringLiteral("Caja"));
    EXPECT_TRUE(g.gOpenFlag);
    EXPECT_TRUE(m_dialogs->calls().empty());
}

TEST_F(DbDllReconnectTest, ServerBackDuringTheThirdTryOfTheDialog) {
    DB_Dll& g = abre(true);
    seVa();
    // The server returns at value 30, before the third try is made, so that same try connects. The
    // recorded values are therefore 10, 20, 30, with no 40.
    espiar([this](int, int progreso) {
        if (progreso == 30) vuelve();
    });
    // Queued beforehand, because AbrirRecordset asks its question and waits for the form before it
    // returns.
    m_dialogs->answer(platform::mb::Yes);
    db::Recordset rs;
    g.AbrirRecordset(QStringLiteral("SELECT NOMBRE FROM MA_CUENTAS WHERE CODIGO = '1'"), rs);

    ASSERT_EQ(m_dialogs->calls().size(), 1u);
    EXPECT_EQ(m_dialogs->calls()[0].title, QStringLiteral("Conexión a la base de datos"));
    EXPECT_EQ(m_dialogs->calls()[0].text,
              QStringLiteral("SE PERDIÓ LA CONEXION CON EL SERVIDOR. (SQLITE) \r\n\r\n"
                             "¿Querés que intentemos reconectar (Sí) \r\no cerrar la aplicación (No)?"));
    // Noted while the form was being shown; by now it is closed, which the later look at
    // formVisible confirms.
    EXPECT_TRUE(Espia::visible);
    EXPECT_EQ(Espia::mensaje, QStringLiteral("Intentando reconectar con el servidor...\r\nAbrirRecordset"));
    EXPECT_EQ(Espia::progresos, (std::vector<int>{10, 20, 30}));
    EXPECT_TRUE(Espia::cerrado);
    EXPECT_EQ(formVisible(), nullptr);
    ASSERT_EQ(rs.State(), db::adStateOpen);
    EXPECT_EQ(rs.Fields(0).toString(), QStringLiteral("Caja"));
    EXPECT_EQ(m_exit.calls(), 0);
}

TEST_F(DbDllReconnectTest, SeriesFollowUntilCerrarSistemaEndsTheProgram) {
    DB_Dll& g = abre(true);
    seVa();
    // The server never comes back here. The first series runs through its ten values, mostrar is
    // called again, and the button is clicked at the second value of series 2, from within the
    // wait itself.
    espiar([](int serie, int progreso) {
        if (serie == 2 && progreso == 20) formVisible()->cmdCancelar->click();
    });
    m_dialogs->answer(platform::mb::Yes);
    db::Recordset rs;
    EXPECT_THROW(g.AbrirRecordset(QStringLiteral("SELECT * FROM MA_CUENTAS"), rs),
                 platform::ProgramExitRequested);
    EXPECT_EQ(m_exit.calls(), 1);
    EXPECT_EQ(Espia::series, 2);
    EXPECT_EQ(Espia::progresos.size(), 12u); // ten tries, then two of the next series
    EXPECT_TRUE(Espia::cerrado);
}

TEST_F(DbDllReconnectTest, NoAtTheQuestionEndsTheProgram) {
    DB_Dll& g = abre(true);
    seVa();
    m_dialogs->answer(platform::mb::No);
    db::Recordset rs;
    EXPECT_THROW(g.AbrirRecordset(QStringLiteral("SELECT * FROM MA_CUENTAS"), rs),
                 platform::ProgramExitRequested);
    EXPECT_EQ(m_exit.calls(), 1);
    EXPECT_EQ(Espia::series, 0);
}

// Answers every box with Yes after running `antes` (the server comes back while the box is up).
class RespondeSi : public platform::DialogService {
public:
    explicit RespondeSi(std::function<void()> antes) : m_antes(std::move(antes)) {}
    // `m_antes` runs before the answer is returned, so the server is already back when the caller
    // reads Yes and tries to connect.
    int msgBox(const QString& text, int, const QString& title) override {
        titulos.push_back(title);
        textos.push_back(text);
        m_antes();
        return platform::mb::Yes;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return {}; }
    void timedNotice(const QString&, const QString&, int) override {}
    QString fileDialog(const platform::FileDialogRequest&) override { return {}; }
    std::vector<QString> titulos, textos;

private:
    std::function<void()> m_antes;
};

TEST_F(DbDllReconnectTest, LostWriteIsNotRunAgainAndStaysFailed) {
    DB_Dll& g = abre(true);
    seVa();
    auto fake = std::make_shared<RespondeSi>([this] { vuelve(); });
    auto previo = platform::DialogService::install(fake);
    g.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET NOMBRE = 'cambiado' WHERE CODIGO = '1'"));
    // The earlier service is put back before the checks: a failing ASSERT leaves the test at once
    // and would leave the fake installed for the tests that follow.
    platform::DialogService::install(previo);

    ASSERT_EQ(fake->titulos.size(), 1u);
    EXPECT_EQ(fake->titulos[0], QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(fake->textos[0],
              QStringLiteral("\r\n\r\n\r\nSe perdio la conexion con la base de datos ") + m_path +
                  QStringLiteral("\r\n Servidor SQLITE\r\n\r\nElija SI para reintentar conectarse\r\n"
                                 "Elija NO para cerrar la aplicacion\r\n\r\n\r\n"));
    // Reconnected, but the write whose fate is unknown is reported failed, not repeated.
    EXPECT_TRUE(g.gOpenFlag);
    ASSERT_FALSE(g.gCnn.errors().isEmpty());
    // 11 is the error `cae` gave to the lost UPDATE; the successful reconnection must not wipe it,
    // or the caller would take the write as done.
    EXPECT_EQ(g.gCnn.errors().Item(0).nativeError, 11);
    QVariant tipo = 8;
    // Read over the reopened connection. Had the UPDATE been run again after the reconnection,
    // this would give 'cambiado'.
    EXPECT_EQ(g.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("1"), QStringLiteral("NOMBRE"),
                           QStringLiteral("CODIGO"), tipo, QString(), false, false),
              QVariant(QStringLiteral("Caja")));
}

TEST_F(DbDllReconnectTest, LostWriteWithTheServerGoneEndsOnNo) {
    DB_Dll& g = abre(true);
    seVa();
    m_dialogs->answer(platform::mb::No);
    EXPECT_THROW(g.EjecutaConsultaSQL(QStringLiteral("DELETE FROM MA_CUENTAS")),
                 platform::ProgramExitRequested);
    EXPECT_EQ(m_exit.calls(), 1);
    ASSERT_EQ(m_dialogs->calls().size(), 1u);
    // A write asks with a different box from the one AbrirRecordset shows, and No ends the program
    // from here too.
    EXPECT_EQ(m_dialogs->calls()[0].title, QStringLiteral("AVISO AL OPERADOR"));
}

TEST_F(DbDllReconnectTest, LookupsRepairTheConnectionAndFindTheRow) {
    DB_Dll& g = abre(true);
    seVa();
    auto fake = std::make_shared<RespondeSi>([this] { vuelve(); });
    auto previo = platform::DialogService::install(fake);
    // Unlike a write, a lookup changes nothing and can be run again after the reconnection, so it
    // must return the real answer and not a failure.
    const bool hay = g.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("1"),
                                     QStringLiteral("CODIGO"), nullptr, 8, QString(), true);
    platform::DialogService::install(previo);
    EXPECT_TRUE(hay);
    ASSERT_EQ(fake->titulos.size(), 1u);
    EXPECT_EQ(fake->titulos[0], QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(m_exit.calls(), 0);
}


// A reconnection opens the file by its name again. Once the accepted file was renamed and another
// put under that name, it opens nothing, says why in Spanish, and leaves that other file as it
// was; what was written before lies in the renamed file.
TEST_F(DbDllReconnectTest, AReconnectionNeverOpensAnotherFileUnderTheAcceptedName) {
    // Works through bare SQLite, apart from the connection under test. It steps once and returns
    // the first column of the first row, or an empty string when there is no row, as with CREATE
    // and INSERT, or on an error.
    const auto sql = [](const QString& ruta, const char* texto) {
        sqlite3* db = nullptr;
        QString leido;
        if (sqlite3_open(QFile::encodeName(ruta).constData(), &db) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, texto, -1, &st, nullptr);
            if (st && sqlite3_step(st) == SQLITE_ROW)
                leido = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            // Finalizing comes before closing, since sqlite3_close refuses while a statement is
            // pending. The close stands outside the `if` because a failed sqlite3_open usually
            // still hands back a handle to release.
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return leido;
    };
    const auto huella = [](const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    };
    DB_Dll& g = abre(true);
    g.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET NOMBRE = 'Caja central' WHERE CODIGO = '1'"));
    const QString nuevo = m_path + QStringLiteral(".nuevo"), otro = m_path + QStringLiteral(".otro");
    // The accepted file moves away first, since QFile::rename does not overwrite an existing name.
    // The other file is built under a third name and only then takes the free one.
    ASSERT_TRUE(QFile::rename(m_path, nuevo));
    sql(otro, "CREATE TABLE MA_CUENTAS (CODIGO VARCHAR(20), NOMBRE VARCHAR(60))");
    sql(otro, "INSERT INTO MA_CUENTAS VALUES ('1', 'Otra')");
    ASSERT_TRUE(QFile::rename(otro, m_path));
    // Taken once the other file is in place, so any byte the reconnection writes into it shows as
    // a different hash.
    const QByteArray antes = huella(m_path);

    EXPECT_FALSE(g.ReintentaConectar());
    EXPECT_FALSE(g.gOpenFlag);
    ASSERT_FALSE(g.gCnn.errors().isEmpty());
    const db::ProviderError e = g.gCnn.errors().Item(0);
    EXPECT_FALSE(e.connectionLost);
    EXPECT_TRUE(e.description.contains(QStringLiteral("cambió de nombre o de lugar")) && e.description.contains(m_path))
        << e.description.toStdString();
    EXPECT_EQ(huella(m_path), antes);
    // (CODIGO takes the program's collation, which a bare connection lacks)
    EXPECT_EQ(sql(nuevo, "SELECT NOMBRE FROM MA_CUENTAS WHERE CODIGO || '' = '1'"), QStringLiteral("Caja central"));
    // This name was made up by the test, so the test removes the file itself.
    QFile::remove(nuevo);
}

} // namespace
