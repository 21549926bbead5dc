/*
 * Points the program-wide object from gDB() at a private copy of the schema file, so a test can
 * run the program's own SQL and lose the result with its folder. SetUp fills global state that
 * outlives a test (connection, administrator flag, configuration table, regional settings), and
 * TearDown closes the connection and puts part of it back. The helpers talk to that same global
 * connection, so they need SetUp to have succeeded.
 */
#pragma once
// A fresh SQLite database with the schema on the program-wide database object, the
// configuration rows a test needs, and a folder for the files it writes.
#include "core/config_store.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "db/schema/schema.h"
#include "platform/regional.h"
#include "schema_db.h"
#include "scripted_dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace retencionestest {

// The schema alone: the tests add what each needs.
inline QString plantilla() { return testsupport::plantillaEsquema(); }

class BaseRetenciones : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString ruta = dir.filePath(QStringLiteral("pagos.db"));
        ASSERT_TRUE(QFile::copy(plantilla(), ruta));
        DB_Dll& base = gDB();
        base.gServidor = QStringLiteral("SQLITE");
        base.gDBName = ruta;
        base.OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
        ASSERT_TRUE(base.gOpenFlag);
        base.gEsAdmin = true;
        ModGlobal::gTablaConfiguracion = QStringLiteral("ta_configuracion");
        ModGlobal::CfgCacheQuitar({}, {});
        platform::RegionalSettings::resetToDefault();
    }
    void TearDown() override {
        DB_Dll& base = gDB();
        // TearDown runs even when an ASSERT stopped SetUp halfway, so the connection may not be
        // open here. It has to be closed before dir deletes the file.
        if (base.gCnn.State() != db::adStateClosed) base.gCnn.Close();
        base.gOpenFlag = false;
        base.gEsAdmin = false;
        platform::RegionalSettings::resetToDefault();
        EXPECT_TRUE(dialogos->allAnswersUsed());
    }
    // Old errors are cleared first, so the check sees this statement's alone. A failed ASSERT
    // leaves just this function; the calling test goes on.
    void ejecuta(const QString& sql) {
        gDB().gCnn.errors().Clear();
        gDB().EjecutaConsultaSQL(sql);
        ASSERT_TRUE(gDB().gCnn.errors().isEmpty()) << sql.toStdString();
    }
    static QString lit(const QString& t) { return gDB().SQLValue(t, QStringLiteral("'")).toString(); }
    void config(const QString& clave, const QString& valor) {
        // Deleting by key first makes a second call replace the value.
        ejecuta(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = %1").arg(lit(clave)));
        ejecuta(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', %1, %2)")
                    .arg(lit(clave), lit(valor)));
        ModGlobal::CfgCacheQuitar({}, {});
    }
    // Writes bytes as they stand (the suite's files are Windows-1252).
    QString archivo(const QString& nombre, const QByteArray& contenido) {
        const QString ruta = dir.filePath(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
        return ruta;
    }

    QTemporaryDir dir;
    testsupport::ScopedDialogs dialogos;
};

} // namespace retencionestest
