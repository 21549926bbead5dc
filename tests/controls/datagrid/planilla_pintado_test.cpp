// The data sheet's grid paints its cells (amounts, names, dates, the subtotal lines in their colour,
// the current cell) exactly as the style's own item painting does.
#include "planilla_fixture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStyledItemDelegate>

using planillatest::PlanillaTest;

TEST_F(PlanillaTest, LaGrillaPintaSusCeldasComoElEstilo) {
    abrePlanilla();
    widgets::FlexGrid* grid = g();
    ASSERT_GT(grid->Rows(), 5);
    QApplication::processEvents();
    const QImage nuestra = grid->grab().toImage();
    grid->setItemDelegate(new QStyledItemDelegate(grid));
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        grid->setItemDelegateForColumn(c, nullptr);
    const QImage estilo = grid->grab().toImage();
    ASSERT_EQ(nuestra.size(), estilo.size());
    int distintos = 0;
    QPoint primero;
    for (int y = 0; y < nuestra.height(); ++y)
        for (int x = 0; x < nuestra.width(); ++x)
            if (nuestra.pixel(x, y) != estilo.pixel(x, y) && distintos++ == 0) primero = QPoint(x, y);
    EXPECT_EQ(distintos, 0) << "el primero en " << primero.x() << "," << primero.y();
}

// A page load writes, colours, totals and formats its lines with the grid's redrawing held: the
// grid's views hear of the page once, and the grid is drawn again afterwards.
TEST_F(PlanillaTest, UnaCargaDePaginaSeAnunciaUnaVez) {
    abrePlanilla();
    widgets::FlexGrid* grid = g();
    QApplication::processEvents();
    const QString antes = grid->TextMatrix(1, 1);
    QSignalSpy celdas(grid->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy titulos(grid->model(), &QAbstractItemModel::headerDataChanged);
    grilla()->CargarGrid();
    EXPECT_TRUE(grid->Redraw());
    EXPECT_EQ(celdas.count(), 1);
    EXPECT_LE(titulos.count(), 2);
    EXPECT_EQ(grid->TextMatrix(1, 1), antes);
    EXPECT_EQ(grid->TextMatrix(1, 0), "1");
}
