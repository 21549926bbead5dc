/*
 * Gives each grid test a fresh database file and a live grid to drive. SetUp fills the file
 * through a connection of its own, closes it, then opens the same file on gDB(), the object the
 * tests also query directly. A test usually calls abre with a query, then reads the painted cells
 * back by header text through col and columna. A handler on CargarPagina counts page loads and
 * keeps their numbers. TearDown undoes this in reverse, grid first and connection after.
 */
#pragma once
// A SQLite database opened on the program-wide object with a supplier table of 120 rows (dates,
// amounts, ties on Grupo, one "O'Higgins"), and an offscreen host holding the grid control.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "scripted_dialogs.h"
#include "widgets/flexgrid.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class GrillaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here returns from SetUp, and gtest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(m_dir.isValid());
        const QString ruta = m_dir.filePath(QStringLiteral("grilla.db"));
        {
            db::Connection c;
            c.setCreateIfMissing(true);
            c.Open(db::sqliteConnectionText(ruta));
            c.Execute(QStringLiteral(
                "CREATE TABLE PROV (ID int PRIMARY KEY, Codigo varchar(10), Nombre varchar(60), Grupo int, "
                "FechaAlta datetime, Saldo decimal(18,2), Activo bit, Notas ntext)"));
            QString lote = QStringLiteral("BEGIN TRANSACTION;");
            for (int i = 1; i <= 120; ++i) {
                const QString nombre = i == 7
                                           ? QStringLiteral("O''Higgins")
                                           : QStringLiteral("Proveedor %1").arg(i, 3, 10, QLatin1Char('0'));
                // Row 7 becomes 'P0007', O'Higgins (the doubled quote is SQL's escape), Grupo 3,
                // '2024-08-08', 700.50, Activo 1. Days stop at 28, so every month accepts them;
                // each sixth row is inactive, which leaves 100 active.
                lote +=
                    QStringLiteral("INSERT INTO PROV VALUES (%1, 'P%2', '%3', %4, '2024-%5-%6', %7.50, %8, "
                                   "'nota');")
                        .arg(i)
                        .arg(i, 4, 10, QLatin1Char('0'))
                        .arg(nombre)
                        .arg(i % 4)
                        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                        .arg(i * 100)
                        .arg(i % 6 == 0 ? 0 : 1);
            }
            lote += QStringLiteral("COMMIT TRANSACTION;");
            c.Execute(lote);
            c.Close();
        }
        gDB().gServidor = QStringLiteral("SQLITE");
        gDB().gDBName = ruta;
        gDB().gEsAdmin = true;
        gDB().OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
        ASSERT_TRUE(gDB().gOpenFlag);

        m_host = std::make_unique<QWidget>();
        m_host->resize(1200, 600);
        // The host owns the grid as its Qt parent, so grilla must not be deleted by hand.
        grilla = new BxDbGridCFiltros(m_host.get());
        grilla->resize(1200, 560);
        QObject::connect(grilla, &BxDbGridCFiltros::CargarPagina, grilla, [this](int& pagina) {
            ++cargas;
            paginasOidas.push_back(pagina);
        });
        m_host->show();
    }

    void TearDown() override {
        m_host.reset();
        // The state is checked because SetUp may have stopped before opening the connection.
        if (gDB().gCnn.State() != db::adStateClosed) gDB().gCnn.Close();
        gDB().gOpenFlag = false;
        gDB().gDBName.clear();
    }

    void abre(const QString& sql, long porPagina = 50) {
        // The defaults come first because InitProperties sets a page size too, which would
        // overwrite porPagina.
        grilla->InitProperties();
        grilla->setPageSize(porPagina);
        grilla->setSql(sql);
        grilla->InicializarConsulta();
    }

    widgets::FlexGrid* g() const { return grilla->MSFlexGrid1; }

    // Column of a header.
    int col(const QString& encabezado) const {
        for (int c = 0; c < g()->Cols(); ++c)
            if (g()->TextMatrix(0, c) == encabezado) return c;
        // Callers must check for -1 before using it as a column index.
        return -1;
    }

    // Texts of the current page only, top to bottom; an unknown header gives an empty list.
    QStringList columna(const QString& encabezado) const {
        QStringList r;
        const int c = col(encabezado);
        for (int f = 1; f < g()->Rows() && c >= 0; ++f)
            r << g()->TextMatrix(f, c);
        return r;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_host;
    BxDbGridCFiltros* grilla = nullptr;
    // Never reset by abre, so a test that opens several queries compares against an earlier value.
    int cargas = 0;
    std::vector<int> paginasOidas;
    testsupport::ScopedDialogs dialogos;
};
