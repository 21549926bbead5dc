/*
 * Each test gets its own writable SQLite file, copied from the demo template and opened on the
 * global gDB(), so what it writes does not reach the next test. SetUp leaves the sheet unbuilt: a
 * test can first insert rows, then call abrePlanilla to load them. The helpers read either the
 * grid or the database behind it, through the same connection the sheet uses. TearDown undoes this
 * in reverse order: sheet, connection, file.
 */
#pragma once
// A copy of the demo database per test, opened on the program-wide object as admin with the
// configuration read from it, and a data sheet whose host records what it is asked.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/frm_planilla_datos.h"
#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/session.h"
#include "platform/dialogs.h"
#include "demo_db.h"
#include "platform/paths.h"
#include "scripted_dialogs.h"
#include "widgets/flexgrid.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace planillatest {

inline QString plantilla() {
    return testsupport::plantillaDemo();
}

// Records requests instead of acting on them. The argument order differs between the two lists:
// openings hold type, account, id; printings hold type, id, account, destination.
struct AnfitrionGrabador : AnfitrionPlanilla {
    void AbrirComprobanteDesdePlanilla(const QString& tc, const QString& cuenta, const QString& id) override {
        aperturas << QStringList{tc, cuenta, id};
        // Read during the call, so entry i tells the dialog owner at the moment of opening i.
        duenosDialogos << platform::DialogService::parentWindow();
    }
    void ImprimeComprobanteSegunTipo(const QString& tc, const QString& id, const QString& cuenta,
                                     const QString& destino) override {
        impresiones << QStringList{tc, id, cuenta, destino};
    }
    QList<QStringList> aperturas, impresiones;
    QList<QWidget*> duenosDialogos; // who owned the messages while the payment window took the voucher
};

class PlanillaTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::session::setNombreEjecutable(QStringLiteral("pagos"));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ruta = platform::paths::dataFile(
            QStringLiteral("%1_%2.db")
                .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name())));
        // QFile::copy does not overwrite, so a file left by an interrupted run would make the copy
        // fail.
        QFile::remove(ruta);
        ASSERT_TRUE(QFile::copy(plantilla(), ruta));
        // The copy takes over the template's permissions; a read-only template would give a
        // database that refuses writes.
        QFile(ruta).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        DB_Dll& base = gDB();
        base.gServidor = QStringLiteral("SQLITE");
        base.gDBName = ruta;
        base.OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
        ASSERT_TRUE(base.gOpenFlag);
        base.gEsAdmin = true;
        ModGlobal::gTablaConfiguracion = QStringLiteral("ta_configuracion");
        ModGlobal::CfgCacheQuitar({}, {});
        ModGlobal::InstalaLectorConfiguracion();
        // The voucher tests expect this name in Usuario_Proceso after an update.
        ModGlobal::gUsuarioSistema = QStringLiteral("admin");
    }
    void TearDown() override {
        // The sheet goes first, while the connection it uses is still open.
        hoja.reset();
        DB_Dll& base = gDB();
        // A failing close must not skip the file removal and the dialog check below.
        try {
            if (base.gCnn.State() != db::adStateClosed) base.gCnn.Close();
        } catch (...) {
        }
        // Cleared by hand so that the next SetUp's check of the flag reflects its own opening.
        base.gOpenFlag = false;
        QFile::remove(ruta);
        EXPECT_TRUE(dialogos->allAnswersUsed());
    }

    // A sheet loaded as the program opens it.
    void abrePlanilla() {
        hoja = std::make_unique<frmPlanillaDatos>();
        hoja->setAnfitrion(anfitrion);
        hoja->Form_Load();
        hoja->show();
    }
    // The grid showing a query of the caller's (a view of the pending vouchers, say).
    void muestra(const QString& sql) {
        hoja->BxDbGridCFiltros1->setSql(sql);
        hoja->BxDbGridCFiltros1->ProcesaFiltros();
    }
    BxDbGridCFiltros* grilla() const { return hoja->BxDbGridCFiltros1; }
    widgets::FlexGrid* g() const { return hoja->BxDbGridCFiltros1->MSFlexGrid1; }
    int col(const QString& titulo) const { return grilla()->IndiceColumna(titulo); }
    // The first grid row whose column holds the text; -1 when none.
    int fila(const QString& columna, const QString& texto) const {
        const int c = col(columna);
        // Row 0 holds the titles. An unknown column gives a negative index, which ends the loop at
        // once and returns -1.
        for (int f = 1; c >= 0 && f < g()->Rows(); ++f)
            if (g()->TextMatrix(f, c).trimmed() == texto) return f;
        return -1;
    }
    void eligeVista(const QString& nombre) { grilla()->cboVista->setEditText(nombre); }

    // First field of the first row, read from the database and not from the grid; no row gives an
    // empty string.
    QString valor(const QString& sql) {
        db::Recordset rs;
        rs.Open(sql, gDB().gCnn);
        const QString v = rs.Eof() ? QString() : rs.Fields(0).Value().toString();
        rs.Close();
        return v;
    }
    void ejecuta(const QString& sql) { gDB().gCnn.Execute(sql); }

    QString ruta;
    testsupport::ScopedDialogs dialogos;
    std::shared_ptr<AnfitrionGrabador> anfitrion = std::make_shared<AnfitrionGrabador>();
    // Null until abrePlanilla runs; muestra, grilla and g dereference it unchecked.
    std::unique_ptr<frmPlanillaDatos> hoja;
};

} // namespace planillatest
