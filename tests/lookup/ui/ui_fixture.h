/*
 * Gives each lookup window test a fresh SQLite file behind gDB(), the object the windows
 * themselves use, and puts the connection and the settings reader back afterwards. A test fills
 * the tables through exec and then either builds a window directly or arms cuandoAparezca before a
 * call that blocks in a modal window. ScriptedDialogs-style answers are queued through the dialogs
 * member.
 */
#pragma once
// A small SQLite base behind the program-wide database object: articles with reorder points,
// suppliers, cost centres, accounts, families and the missing-articles table.
#include "db/dbdll.h"
#include "db/engine/connection_text.h"
#include "lookup/lookup_services.h"
#include "platform/regional.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace lookupui {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        platform::RegionalSettings::resetToDefault();
        DB_Dll& d = gDB();
        // The connection object outlives the tests, so one left open must be closed before its
        // text is changed.
        if (d.gCnn.State() == db::adStateOpen) d.gCnn.Close();
        d.gConnString = db::sqliteConnectionText(dir.filePath(QStringLiteral("ui.db")));
        // The new directory holds no database yet, so Open has to be allowed to create it.
        d.gCnn.setCreateIfMissing(true);
        d.gCnn.Open(d.gConnString);
        d.gOpenFlag = true;
        d.gEsAdmin = true;
        for (const char* s : {
                 "CREATE TABLE VT_MA_ARTICULOS (idarticulo VARCHAR(15), Descripcion VARCHAR(200), "
                 "PUNTOPEDIDO NUMERIC(18,4), Stock NUMERIC(18,4))",
                 "CREATE TABLE VT_PROVEEDORES (Codigo VARCHAR(10), RazonSocial VARCHAR(40), Saldo MONEY, "
                 "Grupo VARCHAR(5))",
                 "CREATE TABLE V_MV_FALTANTES (FechaHora DATETIME, IdArticulo VARCHAR(25), Descripcion "
                 "VARCHAR(200), "
                 "Usuario VARCHAR(50))",
                 "CREATE TABLE TA_CCOSTO (Codigo VARCHAR(10), DESCRIPCION VARCHAR(40))",
                 "CREATE TABLE MA_CUENTAS (Codigo VARCHAR(10), Descripcion VARCHAR(40))",
                 "CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS",
                 "CREATE TABLE V_TA_FAMILIAS (IdFamilia VARCHAR(10), Descripcion VARCHAR(40))",
                 "CREATE VIEW SS_V_TA_FAMILIAS AS SELECT * FROM V_TA_FAMILIAS",
             })
            exec(QString::fromLatin1(s));
        // Every setting reads as empty, which keeps the tests independent of any stored
        // configuration.
        lookup::setLectorConfiguracion([](const QString&, const QString&) { return QString(); });
        lookup::setTratamientoErrores({});
    }
    void TearDown() override {
        DB_Dll& d = gDB();
        // Closed here because the members, and with them the temporary directory, are destroyed
        // after TearDown.
        if (d.gCnn.State() == db::adStateOpen) d.gCnn.Close();
        d.gOpenFlag = false;
        lookup::setLectorConfiguracion({});
    }
    void exec(const QString& sql) { gDB().gCnn.Execute(sql); }
    QString uno(const QString& sql) {
        db::Recordset rs;
        rs.Open(sql, gDB().gCnn);
        // No row gives an empty text; otherwise the first column of the first row.
        return rs.Eof() ? QString() : rs.Fields(0).toString();
    }

    QTemporaryDir dir;
    testsupport::ScopedDialogs dialogs;
};

// Runs `accion` on the first visible window of type T once the modal show has put it up.
template <typename T> void cuandoAparezca(std::function<void(T*)> accion) {
    // On the heap, because the timer must outlive this call and fire inside the modal window's
    // event loop.
    auto* reloj = new QTimer;
    reloj->setInterval(5);
    QObject::connect(reloj, &QTimer::timeout, [reloj, accion] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<T*>(t); f && f->isVisible()) {
                // Stopped before the action, which may run an event loop of its own; another tick
                // there would run it twice. Deletion is deferred because this code is running
                // inside the timer's own signal.
                reloj->stop();
                reloj->deleteLater();
                accion(f);
                return;
            }
    });
    reloj->start();
}

} // namespace lookupui
