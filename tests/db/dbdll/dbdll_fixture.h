/*
 * Gives each test a small database file under a random name and a gDB() with its fields cleared.
 * SetUp fills the file through a connection of its own and then resets the shared object; TearDown
 * resets it again before removing the file. Tests call abre to connect, or set the fields
 * themselves when the opening is what they check.
 */
#pragma once
// A SQLite database for the program-wide database object, made fresh for each test.
#include "db/dbdll.h"
#include "db/engine/connection_text.h"
#include "scripted_dialogs.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

class DbDllTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_path =
            QDir(platform::paths::dataFolder())
                .filePath(
                    QStringLiteral("dbdll_%1.db").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        db::Connection crea;
        // Without this, opening a file that does not exist fails.
        crea.setCreateIfMissing(true);
        crea.Open(db::sqliteConnectionText(m_path));
        // 'OCULTA' is missing from the view, so a count tells the table (3) from the view (2). ' 7
        // ' keeps its blanks for the trimming tests. Style 103 reads the date day first.
        crea.Execute(
            QStringLiteral("CREATE TABLE TA_USUARIOS (nombre VARCHAR(30), Administrador VARCHAR(5));"
                           "CREATE TABLE MA_CUENTAS (CODIGO VARCHAR(20), NOMBRE VARCHAR(60), ALTA DATETIME);"
                           "CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS WHERE CODIGO <> 'OCULTA';"
                           "CREATE TABLE V_MA_ARTICULOS (idarticulo VARCHAR(20), precio FLOAT);"
                           "INSERT INTO MA_CUENTAS (CODIGO, NOMBRE, ALTA) VALUES ('1', 'Caja', "
                           "CONVERT(DATETIME, '15/03/2026', 103));"
                           "INSERT INTO MA_CUENTAS (CODIGO, NOMBRE) VALUES ('OCULTA', 'Reservada');"
                           "INSERT INTO MA_CUENTAS (CODIGO, NOMBRE) VALUES (' 7 ', 'Con blancos');"));
        crea.Close();
        reinicia();
    }

    void TearDown() override {
        // Closes the connection first, since some platforms refuse to remove an open file.
        reinicia();
        QFile::remove(m_path);
    }

    static void reinicia() {
        DB_Dll& g = gDB();
        // A failing Close must not stop the rest of the reset.
        try {
            if (g.gCnn.State() != db::adStateClosed) g.gCnn.Close();
        } catch (...) {
        }
        g.gCnn.errors().Clear();
        g.gOpenFlag = false;
        g.gEsAdmin = false;
        g.gProveedor.clear();
        g.gServidor.clear();
        g.gDBName.clear();
        g.gUsuario.clear();
        g.gUserPassWord.clear();
        g.gConnString.clear();
        g.gExtended.clear();
        g.gLogErr.clear();
        db::session::gUsuarioSistema.clear();
        db::session::gConfidencialidad = false;
        db::session::gUsuarioBasePorDefecto.clear();
        db::session::gPasswordBasePorDefecto.clear();
        // Callbacks may refer to locals of the test that set them, so none is kept.
        DB_Dll::setPideConexion({});
        DB_Dll::setFabricaDialogoReconectar({});
        DB_Dll::setPausaReintentoMs(5);
    }

    // Opens gDB() on the test file as start-up does; the user is not an administrator.
    DB_Dll& abre(bool admin = false) {
        DB_Dll& g = gDB();
        g.gServidor = QStringLiteral("SQLITE");
        g.gDBName = m_path;
        g.gUsuario = QStringLiteral("u");
        g.gUserPassWord = QStringLiteral("p");
        g.OpenServerADODB(false, 3, QString(), false, false);
        EXPECT_TRUE(g.gOpenFlag);
        // Set after the opening, which can write the flag itself.
        g.gEsAdmin = admin;
        return g;
    }

    // The file disappears, as a server that went away; back with vuelve().
    QString m_path;
    testsupport::ScopedDialogs m_dialogs;
};
