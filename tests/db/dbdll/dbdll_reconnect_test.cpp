#include "dbdll_fixture.h"

#include "db/ui/frm_reconectar.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>

namespace {

frmReconectar* formVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmReconectar*>(w); f && f->isVisible()) return f;
    return nullptr;
}

// The real form, watched: `alProgreso` runs at each try's progress value.
class Espia : public db::DialogoReconectar {
public:
    Espia(std::function<void(int serie, int progreso)> alProgreso)
        : m_real(dbui::creaDialogoReconectar()), m_alProgreso(std::move(alProgreso)) {}
    void mostrar(const QString& m) override {
        m_real->mostrar(m);
        ++series;
        mensaje = m;
        visible = formVisible() != nullptr;
    }
    void setProgreso(int v) override {
        m_real->setProgreso(v);
        if (v > 0) {
            progresos.push_back(v);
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
        Espia::series = 0;
        Espia::visible = Espia::cerrado = false;
        Espia::mensaje.clear();
        Espia::progresos.clear();
    }
    void espiar(std::function<void(int, int)> alProgreso) {
        DB_Dll::setFabricaDialogoReconectar([alProgreso] { return std::make_unique<Espia>(alProgreso); });
    }
    testsupport::ScopedExitHook m_exit;
};

TEST_F(DbDllReconnectTest, ClosedConnectionIsReopenedSilentlyOnTheNextRead) {
    DB_Dll& g = abre(true);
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
    espiar([this](int, int progreso) {
        if (progreso == 30) vuelve();
    });
    m_dialogs->answer(platform::mb::Yes);
    db::Recordset rs;
    g.AbrirRecordset(QStringLiteral("SELECT NOMBRE FROM MA_CUENTAS WHERE CODIGO = '1'"), rs);

    ASSERT_EQ(m_dialogs->calls().size(), 1u);
    EXPECT_EQ(m_dialogs->calls()[0].title, QStringLiteral("Conexión a la base de datos"));
    EXPECT_EQ(m_dialogs->calls()[0].text,
              QStringLiteral("SE PERDIÓ LA CONEXION CON EL SERVIDOR. (SQLITE) \r\n\r\n"
                             "¿Querés que intentemos reconectar (Sí) \r\no cerrar la aplicación (No)?"));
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
    EXPECT_EQ(g.gCnn.errors().Item(0).nativeError, 11);
    QVariant tipo = 8;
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
    EXPECT_EQ(m_dialogs->calls()[0].title, QStringLiteral("AVISO AL OPERADOR"));
}

TEST_F(DbDllReconnectTest, LookupsRepairTheConnectionAndFindTheRow) {
    DB_Dll& g = abre(true);
    seVa();
    auto fake = std::make_shared<RespondeSi>([this] { vuelve(); });
    auto previo = platform::DialogService::install(fake);
    const bool hay = g.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("1"),
                                     QStringLiteral("CODIGO"), nullptr, 8, QString(), true);
    platform::DialogService::install(previo);
    EXPECT_TRUE(hay);
    ASSERT_EQ(fake->titulos.size(), 1u);
    EXPECT_EQ(fake->titulos[0], QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(m_exit.calls(), 0);
}

} // namespace
