/*
 * Gives each database test its own SQLite file in a temporary directory and installs the
 * connection to it in the object gDB() returns, so the code under test and the raw SQL helpers
 * share one connection. SetUp opens the file and applies the schema before a test body runs;
 * TearDown then closes the connection and clears its text.
 */
#pragma once
// A fresh SQLite database with the schema, opened as the program-wide database object.
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/schema/schema.h"
#include "db/session.h"
#include "db/statements.h"

#include "platform/regional.h"
#include "scripted_dialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class BaseSqlite : public ::testing::Test {
protected:
    void SetUp() override {
        platform::RegionalSettings::resetToDefault();
        ASSERT_TRUE(dir.isValid());
        const QString texto = db::sqliteConnectionText(dir.filePath(QStringLiteral("t.db")));
        DB_Dll& db = gDB();
        if (db.gCnn.State() == db::adStateOpen) db.gCnn.Close();
        db.gCnn = db::Connection();
        // Must come before Open: the temporary directory is new, so t.db does not exist yet.
        db.gCnn.setCreateIfMissing(true);
        db.gCnn.Open(texto);
        db.gConnString = texto;
        db.gEsAdmin = true;
        QString error;
        ASSERT_TRUE(db::schema::apply(db.gCnn, &error)) << error.toStdString();
        db::session::gUsuarioSistema = QStringLiteral("ana");
        db::contexto::setParametroAdicional({});
    }
    // Runs before the members are destroyed, so the file is closed when dir removes the directory.
    void TearDown() override {
        DB_Dll& db = gDB();
        if (db.gCnn.State() == db::adStateOpen) db.gCnn.Close();
        db.gCnn = db::Connection();
        db.gConnString.clear();
    }
    // Value of the first column of the first row (invalid when no row).
    QVariant valor(const QString& sql) {
        db::Recordset rs = gDB().gCnn.Execute(sql);
        if (rs.State() != db::adStateOpen || rs.Eof()) return {};
        return rs.Fields(0).Value();
    }
    // An invalid QVariant converts to 0, so a query without rows and a count of zero look the
    // same.
    int cuenta(const QString& sql) { return valor(sql).toInt(); }
    void ejecuta(const QString& sql) { gDB().gCnn.Execute(sql); }

    QTemporaryDir dir;
    testsupport::ScopedDialogs dialogs;
};
