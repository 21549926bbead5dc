#pragma once
// The demo database (schema and demo rows), made once per test process and copied for every
// test, opened on the program-wide database object as an administrator.
#include "core/config_store.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"

#include "platform/paths.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

// Takes the demo ctest built once for the run (the test "plantilla_demo", PAGOS_PLANTILLA_DEMO)
// into `ruta`: its files go into this process's data folder, as building it here would have put
// them, and the cells that name them point there. False when there is none (a test program run
// alone) or it was built another day (the demo's dates count from its day).
inline bool copiaPlantillaComun(const QString& ruta) {
    const QString comun = qEnvironmentVariable("PAGOS_PLANTILLA_DEMO");
    if (comun.isEmpty()) return false;
    QFile lista(comun + QStringLiteral(".rutas"));
    if (!lista.open(QIODevice::ReadOnly)) return false;
    QStringList lineas = QString::fromUtf8(lista.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lineas.size() < 2 || lineas.takeFirst() != QDate::currentDate().toString(Qt::ISODate)) return false;
    const QString suya = lineas.takeFirst();
    const QString nuestra = platform::paths::dataFolder() + u'/';
    if (!QFile::copy(comun, ruta)) return false;
    QDirIterator it(suya, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString de = it.next();
        const QString a = nuestra + de.mid(suya.size());
        QDir().mkpath(QFileInfo(a).path());
        QFile::remove(a);
        if (!QFile::copy(de, a)) return false;
    }
    auto literal = [](QString t) { return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\''; };
    try {
        db::Connection c;
        c.Open(db::sqliteConnectionText(ruta));
        for (const QString& celda : lineas) {
            const QStringList tc = celda.split(u'\t');
            if (tc.size() != 2) return false;
            c.Execute(QStringLiteral("UPDATE %1 SET %2 = REPLACE(%2, %3, %4) WHERE LEFT(%2, %5) = %3")
                          .arg(tc[0], tc[1], literal(suya), literal(nuestra))
                          .arg(suya.size()));
        }
        c.Close();
    } catch (...) {
        return false;
    }
    return !QFile::exists(ruta + QStringLiteral("-wal"));
}

// The demo database, made once per test process (a copy of the run's, see above, or built here);
// tests copy it.
inline QString plantillaDemo() {
    static QTemporaryDir carpeta;
    static QString ruta;
    if (ruta.isEmpty()) {
        ruta = carpeta.filePath(QStringLiteral("demo.db"));
        if (!copiaPlantillaComun(ruta)) {
            for (const char* sufijo : {"", "-wal", "-shm"})
                QFile::remove(ruta + QLatin1String(sufijo));
            QString error;
            EXPECT_TRUE(db::demo::createDemoDatabase(ruta, &error)) << error.toStdString();
        }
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
    d.gConnString = db::sqliteConnectionText(ruta);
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
