// The widths the payment grids' columns need, kept as cells change: after any mix of writes,
// inserted and removed lines, batches, a shorter text over the widest one and a font change, each
// column's need is what measuring every text again gives.
#include "payment/form/ui/ancho_columnas.h"

#include "widgets/flexgrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every text measured again: headings in bold, empty cells need nothing.
int medidaEntera(widgets::FlexGrid& g, int col) {
    QFont negrita = g.font();
    negrita.setBold(true);
    int n = 0;
    for (int r = 0; r < g.Rows(); ++r) {
        const QString t = g.TextMatrix(r, col);
        if (!t.isEmpty())
            n = std::max(n, QFontMetrics(r < g.FixedRows() ? negrita : g.font()).horizontalAdvance(t));
    }
    return n;
}

TEST(AnchoColumnas, EveryChangeLeavesTheNeedOfAWholeMeasure) {
    widgets::FlexGrid g;
    g.setCols(4);
    g.setRows(3);
    g.setFixedRows(1);
    g.setTextMatrix(0, 1, QStringLiteral("Sucursal"));
    AnchoColumnas medida(&g);
    const QString largo = QStringLiteral("Banco Nacion cuenta corriente");
    const std::vector<std::pair<const char*, std::function<void()>>> pasos = {
        {"first measure", [] {}},
        {"a cell written", [&] { g.setTextMatrix(1, 2, largo); }},
        {"a line added with texts", [&] { g.AddItem(QStringLiteral("FCC\t0007\t00001234\tA")); }},
        {"a line inserted above", [&] { g.AddItem(QStringLiteral("NCC\t0001\tx"), 1); }},
        {"the widest text shortened", [&] { g.setTextMatrix(2, 2, QStringLiteral("CAJA")); }},
        {"a longer text again", [&] { g.setTextMatrix(3, 2, largo + largo); }},
        {"the line holding it removed", [&] { g.RemoveItem(3); }},
        {"the rows cut", [&] { g.setRows(2); }},
        {"a heading changed", [&] { g.setTextMatrix(0, 3, QStringLiteral("Base Imponible")); }},
        {"a block written at once",
         [&] { g.setData(1, {QStringList{QStringLiteral("a"), QStringLiteral("bb"), QStringLiteral("ccc")},
                             QStringList{QStringLiteral("dddd")}}); }},
        {"texts cleared", [&] { g.Clear(); }},
        {"written after the clearing", [&] { g.setTextMatrix(1, 0, largo); }},
        {"a larger font", [&] {
             QFont f = g.font();
             f.setPointSize(f.pointSize() + 6);
             g.setFont(f);
         }},
        {"a column added and written", [&] {
             g.setCols(5);
             g.setTextMatrix(1, 4, largo);
         }},
    };
    for (const auto& [que, paso] : pasos) {
        SCOPED_TRACE(que);
        paso();
        // The grid announces a turn's changes once, when the event loop comes round, as the
        // window's width timer sees them.
        QCoreApplication::sendPostedEvents();
        for (int c = 0; c < g.Cols(); ++c)
            EXPECT_EQ(medida.necesario(c), medidaEntera(g, c)) << "column " << c;
    }
}

} // namespace
