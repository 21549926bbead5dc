#pragma once
// A fresh SQLite database with the schema on the program-wide database object and on the
// statistics object (where the document server's customer code lives).
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection.h"
#include "db/schema/schema.h"
#include "scripted_dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sendingtest {

inline QString plantilla() {
    static QTemporaryDir* carpeta = nullptr;
    static QString ruta;
    if (!carpeta) {
        carpeta = new QTemporaryDir;
        ruta = carpeta->filePath(QStringLiteral("plantilla.db"));
        db::Connection cnn;
        cnn.setCreateIfMissing(true);
        cnn.Open(db::demo::sqliteConnectionText(ruta));
        QString error;
        EXPECT_TRUE(db::schema::apply(cnn, &error)) << error.toStdString();
        cnn.Close();
    }
    return ruta;
}

inline void abreBase(DB_Dll& base, const QString& ruta) {
    ASSERT_TRUE(QFile::copy(plantilla(), ruta));
    base.gServidor = QStringLiteral("SQLITE");
    base.gDBName = ruta;
    base.OpenServerADODB(false, db::adUseClient, db::demo::sqliteConnectionText(ruta), false, false);
    ASSERT_TRUE(base.gOpenFlag);
}

inline void cierraBase(DB_Dll& base) {
    if (base.gCnn.State() != db::adStateClosed) base.gCnn.Close();
    base.gOpenFlag = false;
}

class ConBase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        abreBase(gDB(), dir.filePath(QStringLiteral("pagos.db")));
        abreBase(ModGlobal::gDBEstadisticas(), dir.filePath(QStringLiteral("estadisticas.db")));
    }
    void TearDown() override {
        cierraBase(gDB());
        cierraBase(ModGlobal::gDBEstadisticas());
        EXPECT_TRUE(dialogos->allAnswersUsed());
    }
    static void ejecuta(DB_Dll& base, const QString& sql) {
        base.gCnn.errors().Clear();
        base.EjecutaConsultaSQL(sql);
        ASSERT_TRUE(base.gCnn.errors().isEmpty()) << sql.toStdString();
    }
    static QString lit(const QString& t) { return gDB().SQLValue(t, QStringLiteral("'")).toString(); }

    QTemporaryDir dir;
    testsupport::ScopedDialogs dialogos;
};

} // namespace sendingtest
