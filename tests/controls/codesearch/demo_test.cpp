// The demo database carries the lookup rows the code search reads.
#include "codesearch_fixture.h"

#include "db/demo/demo.h"
#include "db/engine/connection_text.h"

// One control serves both searches. Each search sets its user and text first, because
// BusquedaDisponible takes only the name of the lookup and reads the rest from the control.
TEST(DemoBusquedaCodigo, LaBaseDeDemostracionTieneBancosYProveedores) {
    const QString path = QDir(platform::paths::dataFolder()).filePath(QStringLiteral("cs_demo.db"));
    // A file left by an interrupted run would otherwise still be there when the demo database is
    // created.
    QFile::remove(path);
    QString error;
    ASSERT_TRUE(db::demo::createDemoDatabase(path, &error)) << error.toStdString();
    testsupport::ScopedDialogs dialogos;
    {
        // The inner block destroys the control before the file is removed below. Windows refuses
        // to delete a file that is still open.
        BusquedaCodigo control;
        control.setGConnString(db::sqliteConnectionText(path));
        control.Usuario = QStringLiteral("admin");
        control.Buscar = QStringLiteral("nacion");
        ASSERT_TRUE(control.BusquedaDisponible(QStringLiteral("V_TA_Bancos")));
        EXPECT_FALSE(control.imgMas->isHidden());
        ASSERT_GE(control.LstBusqueda->count(), 1);
        // The blanks before the 1 belong to the code, which is padded on the left, so a trimmed
        // text would fail here.
        EXPECT_TRUE(control.LstBusqueda->item(0)->text().endsWith(QStringLiteral("   1")));

        // The cashier sells for the first vendor only.
        control.Usuario = QStringLiteral("cajero");
        control.Buscar = QStringLiteral("S.");
        ASSERT_TRUE(control.BusquedaDisponible(QStringLiteral("VT_PROVEEDORES")));
        EXPECT_TRUE(control.catalogo().FiltroAdicional.endsWith(QStringLiteral("IDVENDEDOR = '   1'")));
        EXPECT_GE(control.LstBusqueda->count(), 1);
    }
    QFile::remove(path);
}

// The means column's search lists only accounts the box can take, by their optional code: the
// demo's petty cash has none.
TEST(DemoBusquedaCodigo, LosMediosSinCodigoOpcionalNoSeOfrecen) {
    // The file name differs from the other test's, so the two can run side by side without
    // deleting each other's database.
    const QString path = QDir(platform::paths::dataFolder()).filePath(QStringLiteral("cs_medios.db"));
    QFile::remove(path);
    QString error;
    ASSERT_TRUE(db::demo::createDemoDatabase(path, &error)) << error.toStdString();
    testsupport::ScopedDialogs dialogos;
    {
        BusquedaCodigo control;
        control.setGConnString(db::sqliteConnectionText(path));
        control.Usuario = QStringLiteral("admin");
        control.Buscar = QStringLiteral("caja");
        ASSERT_TRUE(control.BusquedaDisponible(QStringLiteral("SERIE")));
        QStringList lineas;
        for (int i = 0; i < control.LstBusqueda->count(); ++i)
            lineas << control.LstBusqueda->item(i)->text();
        // filter() keeps the lines that contain the text, so a size of 1 also rules out the
        // account being listed twice.
        EXPECT_TRUE(lineas.filter(QStringLiteral("Caja en pesos")).size() == 1) << lineas.join(u'|').toStdString();
        EXPECT_TRUE(lineas.filter(QStringLiteral("Caja chica")).isEmpty()) << lineas.join(u'|').toStdString();
    }
    QFile::remove(path);
}
