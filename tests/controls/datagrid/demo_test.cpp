// The suppliers of the demo database in the grid: three pages of 50, dates and amounts shown.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "scripted_dialogs.h"
#include "widgets/flexgrid.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Builds the demo database in a temporary folder, opens it through the global gDB() and loads its
// suppliers into a grid of 50 rows a page. The second page is then read cell by cell: record
// numbers, dates as dd/mm/yyyy and amounts with a decimal comma. The inner block destroys the
// host, and with it the grid it owns, before the connection closes; closing must in turn come
// before the temporary folder goes at the end of the test.
TEST(GrillaDemo, ProveedoresEnTresPaginas) {
    testsupport::ScopedDialogs dialogos;
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("demo.db"));
    QString error;
    ASSERT_TRUE(db::demo::createDemoDatabase(ruta, &error)) << error.toStdString();
    gDB().gServidor = QStringLiteral("SQLITE");
    gDB().gDBName = ruta;
    gDB().gEsAdmin = true;
    gDB().OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
    ASSERT_TRUE(gDB().gOpenFlag);
    {
        QWidget host;
        host.resize(1100, 620);
        auto* grilla = new BxDbGridCFiltros(&host);
        grilla->resize(1100, 620);
        host.show();
        grilla->InitProperties();
        grilla->setPageSize(50);
        grilla->setPrimaryKey(QStringLiteral("CODIGO"));
        grilla->setAnchoColFijo(false);
        grilla->pColorIntercalado = true;
        grilla->setSql(
            QStringLiteral("SELECT CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO, FECHA_ALTA, LIMITE_CREDITO "
                           "FROM VT_PROVEEDORES ORDER BY RAZON_SOCIAL"));
        grilla->InicializarConsulta();
        EXPECT_EQ(grilla->UltimaPagina(), 3);
        grilla->cmdSiguiente_Click();
        EXPECT_EQ(grilla->lblPaginas->text().toStdString(), "Página 2 de 3");
        const widgets::FlexGrid* g = grilla->MSFlexGrid1;
        // Row 0 is the header, so a full page of 50 records makes 51 rows.
        ASSERT_EQ(g->Rows(), 51);
        // Column 0 numbers the records through the whole result, not within the page: page 2
        // starts at 50 + 1.
        EXPECT_EQ(g->TextMatrix(1, 0).toStdString(), "51");
        // Column positions are looked up by header text; -1 stays when a field is missing and
        // fails the assertions below.
        int fecha = -1, limite = -1;
        for (int c = 1; c < g->Cols(); ++c) {
            if (g->TextMatrix(0, c) == QStringLiteral("FECHA_ALTA")) fecha = c;
            if (g->TextMatrix(0, c) == QStringLiteral("LIMITE_CREDITO")) limite = c;
        }
        ASSERT_GT(fecha, 0);
        ASSERT_GT(limite, 0);
        bool hayFecha = false;
        for (int f = 1; f < g->Rows(); ++f) {
            const QString t = g->TextMatrix(f, fecha);
            if (!t.isEmpty()) {
                // Empty dates are skipped, so this flag keeps the test from passing on a page
                // without one.
                hayFecha = true;
                EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(t).hasMatch())
                    << t.toStdString();
            }
            EXPECT_TRUE(g->TextMatrix(f, limite).contains(u',')) << g->TextMatrix(f, limite).toStdString();
        }
        EXPECT_TRUE(hayFecha);
        // A picture of page 2, kept when a folder for captures is named.
        const QImage imagen = host.grab().toImage();
        EXPECT_FALSE(imagen.isNull());
        const QString carpeta = qEnvironmentVariable("PAGOS_CAPTURAS");
        if (!carpeta.isEmpty()) imagen.save(QDir(carpeta).filePath(QStringLiteral("grilla_pagina2.png")));
    }
    gDB().gCnn.Close();
    gDB().gOpenFlag = false;
    gDB().gDBName.clear();
}
