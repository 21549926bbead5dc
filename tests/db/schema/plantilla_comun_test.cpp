// The demo a ctest run builds once (plantilla_demo) and each test process copies.
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "demo_db.h"
#include "scoped_env.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A process's copy keeps the demo's files in its own data folder and its cells point there, not to
// the folder of the run's copy (tests would share those files); a copy built another day is not
// taken (the demo's dates count from its day), nor is a missing one.
TEST(PlantillaComun, ACopyHasItsFilesInThisProcesssDataFolderAndAnOldOneIsNotTaken) {
    QTemporaryDir dir;
    const QString comun = dir.filePath(QStringLiteral("comun/demo.db"));
    QProcess p;
    p.start(QStringLiteral(PAGOS_PLANTILLA_DEMO_PROGRAMA), {comun});
    ASSERT_TRUE(p.waitForFinished(180000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const QString datos = dir.filePath(QStringLiteral("datos"));
    testsupport::ScopedEnv env("PAGOS_PLANTILLA_DEMO", comun);
    env.set("PAGOS_HOME", datos.toUtf8());
    const QString copia = dir.filePath(QStringLiteral("copia.db"));
    ASSERT_TRUE(testsupport::copiaPlantillaComun(copia));
    {
        db::Connection c;
        c.Open(db::sqliteConnectionText(copia));
        db::Recordset rs =
            c.Execute(QStringLiteral("SELECT CLAVE, VALOR FROM TA_CONFIGURACION WHERE VALOR LIKE '/%'"));
        int rutas = 0;
        for (; !rs.Eof(); rs.MoveNext(), ++rutas) {
            const QString clave = rs.Fields(0).Value().toString(), valor = rs.Fields(1).Value().toString();
            EXPECT_TRUE(valor.startsWith(datos + u'/'))
                << clave.toStdString() << " = " << valor.toStdString();
            EXPECT_TRUE(QFileInfo::exists(valor)) << valor.toStdString();
        }
        EXPECT_GE(rutas, 3); // logo folder, tax roll folder, rates file
        c.Close();
    }
    EXPECT_TRUE(QFileInfo::exists(datos + QStringLiteral("/DocumentosCompras/Factura.pdf (1)")));

    QFile lista(comun + QStringLiteral(".rutas"));
    ASSERT_TRUE(lista.open(QIODevice::ReadWrite));
    QByteArray texto = lista.readAll();
    texto.replace(0, 10, QDate::currentDate().addDays(-1).toString(Qt::ISODate).toUtf8());
    lista.seek(0);
    lista.write(texto);
    lista.close();
    EXPECT_FALSE(testsupport::copiaPlantillaComun(dir.filePath(QStringLiteral("de_ayer.db"))));
    env.set("PAGOS_PLANTILLA_DEMO", QByteArray());
    EXPECT_FALSE(testsupport::copiaPlantillaComun(dir.filePath(QStringLiteral("sin_comun.db"))));
}
