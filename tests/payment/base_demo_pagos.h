#pragma once
// A copy of the demo database per test, opened on the program-wide database object as an
// administrator, with the configuration read from it, for the payment tests.
#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "demo_db.h"
#include "platform/paths.h"
#include "scripted_dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pagostest {

inline QString plantillaDemo() {
    return testsupport::plantillaDemo();
}

inline void cierraBase(DB_Dll& base) {
    try {
        if (base.gCnn.State() != db::adStateClosed) base.gCnn.Close();
    } catch (...) {
    }
    base.gOpenFlag = false;
    base.gEsAdmin = false;
}

// Opens the file as a station signed in as the administrator, on business unit and cash box 1.
inline void abreComoEstacion(const QString& ruta) {
    DB_Dll& base = gDB();
    base.gServidor = QStringLiteral("SQLITE");
    base.gDBName = ruta;
    base.OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
    ASSERT_TRUE(base.gOpenFlag);
    base.gEsAdmin = true;
    ModGlobal::gTablaConfiguracion = QStringLiteral("ta_configuracion");
    ModGlobal::CfgCacheQuitar({}, {});
    ModGlobal::InstalaLectorConfiguracion();
    ModGlobal::gUsuarioSistema = QStringLiteral("admin");
    ModGlobal::gUNegocio = QStringLiteral("   1");
    ModGlobal::gCaja = QStringLiteral("   1");
}

class BaseDemoPagos : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ruta = platform::paths::dataFile(
            QStringLiteral("%1_%2.db")
                .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name())));
        QFile::remove(ruta);
        ASSERT_TRUE(QFile::copy(plantillaDemo(), ruta));
        QFile(ruta).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        DB_Dll& base = gDB();
        cierraBase(base);
        abreComoEstacion(ruta);
    }
    void TearDown() override {
        cierraBase(gDB());
        QFile::remove(ruta);
        EXPECT_TRUE(dialogos->allAnswersUsed());
    }

    // The first column of the first row of a query, as text.
    QString valor(const QString& sql) {
        db::Recordset rs;
        rs.Open(sql, gDB().gCnn);
        const QString v = rs.Eof() ? QString() : rs.Fields(0).Value().toString();
        rs.Close();
        return v;
    }

    QString ruta;
    testsupport::ScopedDialogs dialogos;
};

} // namespace pagostest
