#pragma once
// A fresh SQLite database with the schema (no demo rows), built once per test process and copied
// for every test, opened on a database object.
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "db/schema/schema.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

// An empty database with the schema, built once and copied for every test.
inline QString plantillaEsquema() {
    static QTemporaryDir carpeta; // removed when the test process ends
    static QString ruta;
    if (ruta.isEmpty()) {
        ruta = carpeta.filePath(QStringLiteral("plantilla.db"));
        db::Connection cnn;
        cnn.setCreateIfMissing(true);
        cnn.Open(db::sqliteConnectionText(ruta));
        QString error;
        EXPECT_TRUE(db::schema::apply(cnn, &error)) << error.toStdString();
        cnn.Close();
    }
    return ruta;
}

// A copy of the template at `ruta`, opened on `base`.
inline void abreBase(DB_Dll& base, const QString& ruta) {
    ASSERT_TRUE(QFile::copy(plantillaEsquema(), ruta));
    base.gServidor = QStringLiteral("SQLITE");
    base.gDBName = ruta;
    base.OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
    ASSERT_TRUE(base.gOpenFlag);
}

inline void cierraBase(DB_Dll& base) {
    if (base.gCnn.State() != db::adStateClosed) base.gCnn.Close();
    base.gOpenFlag = false;
    base.gEsAdmin = false;
}

} // namespace testsupport
