// Orders saved after a first sign-in through the login form, while other programs open, read and
// write the same file: every order is in the file once the program has ended.
#include "camino_fixture.h"

#include "candados.h"

#include "app/consola.h"


namespace caminotest {
namespace {

using testsupport::otroProgramaSqlite;

class CaminoCandados : public CaminoPago {
protected:
    // The start-up of ./run.sh on a first run: no BASES.TXT, no password in the parameter text,
    // the password typed in the login form and Conectar pressed.
    bool iniciaConFormulario() {
        testsupport::reiniciaSesion();
        QFile::remove(platform::paths::findCaseInsensitive(platform::paths::dataFile(QStringLiteral("BASES.TXT"))));
        int formularios = 0;
        ModGlobal::mostrarAcceso() = [&formularios](frmAcceso& f) {
            ++formularios;
            f.TxtUserPassword->setFocus();
            QTest::keyClicks(f.TxtUserPassword, QStringLiteral("admin"));
            QTest::mouseClick(f.bcAceptar, Qt::LeftButton);
        };
        QString parametros = QStringLiteral("@Server=SQLITE;@DbName=%1;@Usuario=admin;@Password=;").arg(ruta), conexion;
        try {
            ModGlobal::VerificaConexion(false, parametros, conexion, 3);
        } catch (const platform::ProgramExitRequested&) {
            return false;
        }
        ModGlobal::mostrarAcceso() = [](frmAcceso&) { ADD_FAILURE() << "unexpected login form"; };
        return formularios == 1;
    }
};

TEST_F(CaminoCandados, OrdersSavedAfterTheLoginFormWhileOtherProgramsUseTheFileAreInItAtTheEnd) {
    ASSERT_TRUE(iniciaConFormulario());
    // Signed in: the file keeps this program's locks.
    EXPECT_TRUE(testsupport::tieneCandado(QCoreApplication::applicationPid(), ruta));
    abreVentana();
    aceptaCentrosDeCosto();

    // Another program opens, reads and closes the file; then the first order.
    EXPECT_EQ(otroProgramaSqlite(
                  ruta, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'TA_USUARIOS';")),
              QStringLiteral("1"));
    EXPECT_TRUE(testsupport::tieneCandado(QCoreApplication::applicationPid(), ruta));
    const QString primera = grabaOrdenContado(QStringLiteral("00001301"));
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") +
                    db::sqlLiteral(primera)),
              QStringLiteral("1"));

    // A second station writes and closes between the program's saves; then the second order.
    EXPECT_EQ(
        otroProgramaSqlite(
            ruta, QStringLiteral("CREATE TABLE Estacion2 (N INTEGER); INSERT INTO Estacion2 VALUES (2); "
                                 "SELECT COUNT(*) FROM Estacion2;")),
        QStringLiteral("1"));
    const QString segunda = grabaOrdenContado(QStringLiteral("00001302"));
    ASSERT_NE(segunda, primera);
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") +
                    db::sqlLiteral(segunda)),
              QStringLiteral("1"));
    EXPECT_TRUE(testsupport::tieneCandado(QCoreApplication::applicationPid(), ruta));

    // The program ends as its exit hook ends it; a fresh process reads the file alone.
    frm->hide();
    delete frm;
    frm = nullptr;
    app::CierraConexiones();
    EXPECT_FALSE(QFileInfo::exists(ruta + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(ruta + QStringLiteral("-shm")));
    // The .db alone, copied aside, read by a fresh process of the program's own SQL tool.
    const QString solo = ruta + QStringLiteral(".solo");
    QFile::remove(solo);
    ASSERT_TRUE(QFile::copy(ruta, solo));
    EXPECT_EQ(pagosSql(solo, QStringLiteral("SELECT COUNT(*) AS N FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante IN "
                                            "('%1', '%2')\nGO\nSELECT N FROM Estacion2\nGO\nPRAGMA integrity_check")
                                 .arg(primera, segunda))
                  .toStdString(),
              "N\n2\nN\n2\nintegrity_check\nok");
    QFile::remove(solo);
}

} // namespace
} // namespace caminotest
