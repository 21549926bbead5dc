// Filling the flex grid of a shown form with 5,000 lines of 10 columns; the target is under 100 ms.
#include "widgets/flexgrid.h"

#include <QApplication>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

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

void check(benchmark::State& state, widgets::FlexGrid& grid) {
    if (grid.Rows() != kLines + 1 || grid.TextMatrix(kLines, kCols - 1) != cell(kLines, kCols - 1) ||
        grid.TextMatrix(1, 1) != cell(1, 1))
        state.SkipWithError("TextMatrix does not read back what was written");
}

// The usual loop of the forms: Redraw off, Rows set, every cell by TextMatrix, Redraw on, painted.
void BM_FillByTextMatrix(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<Form>();
        state.ResumeTiming();
        widgets::FlexGrid& grid = *form->grid;
        grid.setRedraw(false);
        grid.setRows(kLines + 1);
        for (int r = 1; r <= kLines; ++r)
            for (int c = 0; c < kCols; ++c)
                grid.setTextMatrix(r, c, cell(r, c));
        grid.setRedraw(true);
        grid.repaint();
        state.PauseTiming();
        check(state, grid);
        form.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines * kCols);
}

// Line by line with AddItem, as a load from a recordset does.
void BM_FillByAddItem(benchmark::State& state) {
    std::vector<QString> lines;
    for (int r = 1; r <= kLines; ++r) {
        QStringList cells;
        for (int c = 0; c < kCols; ++c)
            cells << cell(r, c);
        lines.push_back(cells.join(u'\t'));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<Form>();
        state.ResumeTiming();
        widgets::FlexGrid& grid = *form->grid;
        grid.setRedraw(false);
        grid.setRows(1);
        for (const QString& line : lines)
            grid.AddItem(line);
        grid.setRedraw(true);
        grid.repaint();
        state.PauseTiming();
        check(state, grid);
        form.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines * kCols);
}

// The bulk path.
void BM_FillBySetData(benchmark::State& state) {
    std::vector<QStringList> lines;
    for (int r = 1; r <= kLines; ++r) {
        QStringList cells;
        for (int c = 0; c < kCols; ++c)
            cells << cell(r, c);
        lines.push_back(cells);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<Form>();
        state.ResumeTiming();
        widgets::FlexGrid& grid = *form->grid;
        grid.setData(1, lines);
        grid.repaint();
        state.PauseTiming();
        check(state, grid);
        form.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines * kCols);
}

// For comparison: the same loop with redrawing left on.
void BM_FillByTextMatrixRedrawOn(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<Form>();
        state.ResumeTiming();
        widgets::FlexGrid& grid = *form->grid;
        grid.setRows(kLines + 1);
        for (int r = 1; r <= kLines; ++r)
            for (int c = 0; c < kCols; ++c)
                grid.setTextMatrix(r, c, cell(r, c));
        grid.repaint();
        state.PauseTiming();
        check(state, grid);
        form.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines * kCols);
}

} // namespace

BENCHMARK(BM_FillByTextMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillByAddItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillBySetData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillByTextMatrixRedrawOn)->Unit(benchmark::kMillisecond);

// The offscreen platform complains about every shown window; the figures should stand alone.
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int main(int argc, char** argv) {
    qInstallMessageHandler(quietOffscreen);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
