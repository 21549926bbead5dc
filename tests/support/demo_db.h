#pragma once
// The demo database (schema and demo rows), built once per test process and copied for every
// test, opened on the program-wide database object as an administrator.
#include "core/config_store.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

// The demo database built once per test process; tests copy it.
inline QString plantillaDemo() {
    static QTemporaryDir carpeta;
    static QString ruta;
    if (ruta.isEmpty()) {
        ruta = carpeta.filePath(QStringLiteral("demo.db"));
        QString error;
        EXPECT_TRUE(db::demo::createDemoDatabase(ruta, &error)) << error.toStdString();
    }
    return ruta;
}

// A copy of the demo template at `ruta`, opened on gDB() with the configuration table
// "ta_configuracion" and an empty configuration cache.
inline void abreBaseDemo(const QString& ruta) {
    const QString plantilla = plantillaDemo();
    ASSERT_TRUE(QFile::exists(plantilla));
    ASSERT_TRUE(QFile::copy(plantilla, ruta));
    DB_Dll& d = gDB();
    if (d.gCnn.State() == db::adStateOpen) d.gCnn.Close();
    d.gServidor = QStringLiteral("SQLITE");
    d.gDBName = ruta;
    d.gConnString = db::demo::sqliteConnectionText(ruta);
    d.gCnn.Open(d.gConnString);
    d.gOpenFlag = true;
    d.gEsAdmin = true;
    ModGlobal::gTablaConfiguracion = QStringLiteral("ta_configuracion");
    ModGlobal::CfgCacheQuitar({}, {});
}

inline void cierraBaseDemo() {
    DB_Dll& d = gDB();
    if (d.gCnn.State() == db::adStateOpen) d.gCnn.Close();
    d.gOpenFlag = false;
}

} // namespace testsupport
