#pragma once
// A copy of the demo database per test in the data folder, and the program-wide objects reset
// around it, for the start-up and login tests.
#include "app/frm_acceso.h"
#include "app/startup.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/session.h"
#include "demo_db.h"
#include "platform/paths.h"
#include "scripted_dialogs.h"
#include "sesion.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace startuptest {

// Built once per test process, in a folder removed when the process ends.
inline QString plantillaDemo() {
    return testsupport::plantillaDemo();
}

inline void cierra(DB_Dll& base) {
    testsupport::cierraYOlvida(base);
}

class BaseDemo : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ruta = platform::paths::dataFile(
            QStringLiteral("%1_%2.db")
                .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name())));
        QFile::remove(ruta);
        ASSERT_TRUE(QFile::copy(plantillaDemo(), ruta));
        QFile(ruta).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The workstation's INI remembers the last platform and user: each test starts as a first run.
        for (const char* n : {"consultas.bxw", "BASES.TXT", "Vk712ds.INI"})
            QFile::remove(
                platform::paths::findCaseInsensitive(platform::paths::dataFile(QString::fromLatin1(n))));
        testsupport::reiniciaSesion();
        ModGlobal::ConectaServiciosInicio();
        ModGlobal::mostrarAcceso() = [](frmAcceso&) { ADD_FAILURE() << "unexpected login form"; };
    }
    void TearDown() override {
        ModGlobal::DescargaFrmAcceso();
        cierra(gDB());
        cierra(ModGlobal::gDBEstadisticas());
        QFile::remove(ruta);
        EXPECT_TRUE(dialogos->allAnswersUsed());
    }

    QString parametros(const QString& usuario, const QString& clave) const {
        return QStringLiteral("@Server=SQLITE;@DbName=%1;@Usuario=%2;@Password=%3;")
            .arg(ruta, usuario, clave);
    }

    // Runs start-up; false when it ended the program.
    bool inicia(const QString& texto) {
        QString p = texto, c;
        try {
            ModGlobal::VerificaConexion(false, p, c, 3);
            return true;
        } catch (const platform::ProgramExitRequested&) {
            return false;
        }
    }

    // A number read on the session's connection, or on one of its own when that is closed.
    long cuenta(const QString& sql) const {
        if (gDB().gCnn.State() == db::adStateOpen) {
            db::Recordset rs;
            rs.Open(sql, gDB().gCnn);
            const long n = rs.Fields(0).Value().toLongLong();
            rs.Close();
            return n;
        }
        db::Connection cnn;
        cnn.Open(db::sqliteConnectionText(ruta));
        db::Recordset rs;
        rs.Open(sql, cnn);
        const long n = rs.Fields(0).Value().toLongLong();
        rs.Close();
        cnn.Close();
        return n;
    }

    QString ruta;
    testsupport::ScopedDialogs dialogos;
};

} // namespace startuptest
