#pragma once
// A fresh SQLite database with the schema on the program-wide database object and on the
// statistics object (where the document server's customer code lives).
#include "core/login_context.h"
#include "db/dbdll.h"
#include "schema_db.h"
#include "scripted_dialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sendingtest {

using testsupport::abreBase;
using testsupport::cierraBase;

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
