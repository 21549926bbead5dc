// Filling the flex grid of a shown form with 5,000 lines of 10 columns by each of its roads,
// against a bare QTableWidget of the same size filled item by item and painted, alternated.
// Bounds: each road under 100 ms and at most the bare table's time.
#include "../alternado.h"
#include "widgets/flexgrid.h"

#include <QApplication>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 5000;
constexpr int kCols = 10;

struct Form {
    QWidget window;
    widgets::FlexGrid* grid = new widgets::FlexGrid(&window);
    Form() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        window.resize(1000, 600);
        window.show();
        grid->setCols(kCols);
        QApplication::processEvents();
    }
};

QString cell(int row, int col) {
    return QStringLiteral("R%1C%2").arg(row).arg(col);
}

bool check(widgets::FlexGrid& grid) {
    return grid.Rows() == kLines + 1 && grid.TextMatrix(kLines, kCols - 1) == cell(kLines, kCols - 1) &&
           grid.TextMatrix(1, 1) == cell(1, 1);
}

// The usual loop of the forms: Redraw off, Rows set, every cell by TextMatrix, Redraw on, painted.
void porTextMatrix(widgets::FlexGrid& grid, bool redraw) {
    if (!redraw) grid.setRedraw(false);
    grid.setRows(kLines + 1);
    for (int r = 1; r <= kLines; ++r)
        for (int c = 0; c < kCols; ++c)
            grid.setTextMatrix(r, c, cell(r, c));
    if (!redraw) grid.setRedraw(true);
    grid.repaint();
}

// Line by line with AddItem, as a load from a recordset does.
void porAddItem(widgets::FlexGrid& grid, const std::vector<QString>& lineas) {
    grid.setRedraw(false);
    grid.setRows(1);
    for (const QString& l : lineas)
        grid.AddItem(l);
    grid.setRedraw(true);
    grid.repaint();
}

// The bulk path.
void porSetData(widgets::FlexGrid& grid, const std::vector<QStringList>& lineas) {
    grid.setData(1, lineas);
    grid.repaint();
}

struct Tabla {
    QWidget window;
    QTableWidget* table = new QTableWidget(&window);
    Tabla() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(table);
        window.resize(1000, 600);
        window.show();
        table->setColumnCount(kCols);
        QApplication::processEvents();
    }
};

// The bare widget: updates off, every item set, updates on, painted.
void tablaBare(QTableWidget& t) {
    t.setUpdatesEnabled(false);
    t.setRowCount(kLines + 1);
    for (int r = 1; r <= kLines; ++r)
        for (int c = 0; c < kCols; ++c)
            t.setItem(r, c, new QTableWidgetItem(cell(r, c)));
    t.setUpdatesEnabled(true);
    t.repaint();
}

// The offscreen platform complains about every shown window; the figures should stand alone.
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quietOffscreen);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rondas = argc > 1 ? std::atoi(argv[1]) : 9;
    std::vector<QString> lineas;
    std::vector<QStringList> celdas;
    for (int r = 1; r <= kLines; ++r) {
        QStringList l;
        for (int c = 0; c < kCols; ++c)
            l << cell(r, c);
        celdas.push_back(l);
        lineas.push_back(l.join(u'\t'));
    }
    std::printf("flex grid of a shown form, %d lines of %d columns\n", kLines, kCols);
    std::unique_ptr<Form> form;
    std::unique_ptr<Tabla> tabla;
    auto nuevos = [&] {
        form.reset();
        tabla.reset();
        form = std::make_unique<Form>();
        tabla = std::make_unique<Tabla>();
    };
    const struct {
        const char* nombre;
        std::function<void(widgets::FlexGrid&)> llena;
    } caminos[] = {
        {"TextMatrix, Redraw off", [](widgets::FlexGrid& g) { porTextMatrix(g, false); }},
        {"AddItem", [&](widgets::FlexGrid& g) { porAddItem(g, lineas); }},
        {"setData", [&](widgets::FlexGrid& g) { porSetData(g, celdas); }},
        {"TextMatrix, Redraw on", [](widgets::FlexGrid& g) { porTextMatrix(g, true); }},
    };
    for (const auto& c : caminos) {
        bool bien = true;
        const auto z = bench::alterna(
            rondas,
            [&] {
                c.llena(*form->grid);
                bien = bien && check(*form->grid);
            },
            [&] { tablaBare(*tabla->table); }, nuevos);
        if (!bien) std::printf("  %s: TextMatrix does not read back what was written\n", c.nombre);
        bench::imprime((std::string("  ") + c.nombre).c_str(), "flex grid", "bare QTableWidget", z, rondas, 1.0);
        std::printf("    one fill %.1f ms (bound 100 ms)\n", z.medianaA);
    }
    return 0;
}
