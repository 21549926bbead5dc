// The end of a session: what was saved lives in the database file itself, whoever opened a
// connection during it (the code-search controls keep their own).
#include "camino_fixture.h"

#include "app/consola.h"
#include "controls/codesearch/busquedacodigo.h"

namespace {

using caminotest::CaminoPago;

TEST_F(CaminoPago, AfterASaveCerrarLeavesTheOrderInTheDatabaseFileAlone) {
    app::InstalaCierreAlSalir(); // as main does
    const long antes = valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG'")).toLong();
    cargaOrdenContado();
    aceptaCentrosDeCosto();
    grabar();
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG'")).toLong(), antes + 1);
    // The code search was used on the way (supplier and means codes): its connection is open.
    bool busquedaAbierta = false;
    for (BusquedaCodigo* b : frm->findChildren<BusquedaCodigo*>())
        busquedaAbierta = busquedaAbierta || b->conexion().State() == db::adStateOpen;
    EXPECT_TRUE(busquedaAbierta);

    EXPECT_THROW(frm->UtilBrix1_click(QStringLiteral("CERRAR")), platform::ProgramExitRequested);
    platform::ExitHook::removeCleanup(QStringLiteral("conexiones"));
    for (const char* lado : {"-wal", "-shm"})
        EXPECT_FALSE(QFileInfo::exists(ruta + QLatin1String(lado))) << lado;

    // Only the .db travels.
    QTemporaryDir otra;
    const QString copia = otra.filePath(QStringLiteral("copia.db"));
    ASSERT_TRUE(QFile::copy(ruta, copia));
    db::Connection cnn;
    cnn.Open(db::sqliteConnectionText(copia));
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG'"), cnn);
    EXPECT_EQ(rs.Fields(0).Value().toLongLong(), antes + 1);
    rs.Close();
    cnn.Close();
}

} // namespace
