/*
 * Gives each test its own database file without building the schema each time: the schema is
 * applied once per process to a template, and each test opens a private copy. The connection and
 * the clock are program-wide, so set-up prepares both and tear-down closes one and resets the
 * other. The grid fixture extends the database one: its control is created after the connection
 * opens and destroyed before it closes.
 */
#pragma once
// A fresh SQLite database with the schema and a source table T_VISTA of every column kind,
// opened on the program-wide object, and an offscreen host holding the grid control.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/schema/schema.h"
#include "platform/dates.h"
#include "scripted_dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace vistastest {

inline QString plantilla() {
    static QTemporaryDir carpeta; // removed when the test process ends
    static QString ruta;
    // An empty ruta means that the template is not built yet; later calls return the path at once.
    if (ruta.isEmpty()) {
        ruta = carpeta.filePath(QStringLiteral("plantilla.db"));
        db::Connection cnn;
        cnn.setCreateIfMissing(true);
        cnn.Open(db::sqliteConnectionText(ruta));
        QString error;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(db::schema::apply(cnn, &error)) << error.toStdString();
        cnn.Execute(QStringLiteral("CREATE TABLE T_VISTA (ID int PRIMARY KEY, FECHA datetime, FECHA_ALTA "
                                   "datetime, IMPORTE decimal(18,2), "
                                   "A int, B varchar(40), CUENTA varchar(10))"));
        // Closed before the path is handed out, since callers copy the file.
        cnn.Close();
    }
    return ruta;
}

class ConBase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString ruta = dir.filePath(QStringLiteral("pagos.db"));
        ASSERT_TRUE(QFile::copy(plantilla(), ruta));
        gDB().gServidor = QStringLiteral("SQLITE");
        gDB().gDBName = ruta;
        gDB().gEsAdmin = true;
        gDB().OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
        ASSERT_TRUE(gDB().gOpenFlag);
        platform::Clock::setFixed(QDateTime(QDate(2024, 3, 17), QTime(12, 0)));
    }
    void TearDown() override {
        platform::Clock::reset();
        // A test, or a SetUp that failed early, may leave the connection closed.
        if (gDB().gCnn.State() != db::adStateClosed) gDB().gCnn.Close();
        gDB().gOpenFlag = false;
        gDB().gDBName.clear();
    }
    static void ejecuta(const QString& sql) {
        // Failures are read from the connection's error list, so errors of earlier statements must
        // be cleared first.
        gDB().gCnn.errors().Clear();
        gDB().EjecutaConsultaSQL(sql);
        ASSERT_TRUE(gDB().gCnn.errors().isEmpty())
            << sql.toStdString() << " " << gDB().gCnn.errors().Item(0).description.toStdString();
    }
    static QStringList columna(const QString& sql) {
        QStringList r;
        db::Recordset rs = gDB().gCnn.Execute(sql);
        for (; !rs.Eof(); rs.MoveNext())
            r << rs.Fields(0).Value().toString();
        return r;
    }
    QTemporaryDir dir;
    testsupport::ScopedDialogs dialogos;
};

class ConGrilla : public ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so without this check the
        // grid would be built with no open database.
        if (HasFatalFailure()) return;
        m_host = std::make_unique<QWidget>();
        grilla = new BxDbGridCFiltros(m_host.get());
        grilla->Proceso = QStringLiteral("pagos_PRUEBA");
        grilla->Tabla = QStringLiteral("T_VISTA");
    }
    void TearDown() override {
        m_host.reset();
        ConBase::TearDown();
    }
    std::unique_ptr<QWidget> m_host;
    BxDbGridCFiltros* grilla = nullptr;
};

} // namespace vistastest
