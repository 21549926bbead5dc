// Filling the flex grid of a shown form with 5,000 lines of 10 columns by each of its roads,
// against a bare QTableView over a plain table model (a vector of texts) of the same size, every
// cell written and the view painted, alternated; both read back what they were given.
// Bounds: each road under 100 ms and at most the bare view's time.
#include "../alternado.h"
#include "widgets/flexgrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
// Every side takes the same prepared texts.
void porTextMatrix(widgets::FlexGrid& grid, bool redraw, const std::vector<QStringList>& celdas) {
    if (!redraw) grid.setRedraw(false);
    grid.setRows(kLines + 1);
    for (int r = 1; r <= kLines; ++r)
        for (int c = 0; c < kCols; ++c)
            grid.setTextMatrix(r, c, celdas[size_t(r - 1)][c]);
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

// The plainest model a table view can show: the texts in one vector, row by row.
class ModeloPlano : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : m_filas; }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : kCols; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole || !i.isValid()) return {};
        return m_celdas[size_t(i.row()) * kCols + size_t(i.column())];
    }
    // Every cell written inside one reset: the view lays out and paints once.
    void llena(int filas, const std::vector<QStringList>& celdas) {
        beginResetModel();
        m_filas = filas;
        m_celdas.assign(size_t(filas) * kCols, QString());
        for (int r = 1; r < filas; ++r)
            for (int c = 0; c < kCols; ++c)
                m_celdas[size_t(r) * kCols + size_t(c)] = celdas[size_t(r - 1)][c];
        endResetModel();
    }
    // Lines of tab-separated texts, split as they are written.
    void llenaLineas(const std::vector<QString>& lineas) {
        beginResetModel();
        m_filas = int(lineas.size()) + 1;
        m_celdas.assign(size_t(m_filas) * kCols, QString());
        size_t k = kCols;
        for (const QString& l : lineas) {
            int c = 0;
            for (const QStringView t : QStringView(l).tokenize(u'\t'))
                if (c++ < kCols) m_celdas[k + size_t(c - 1)] = t.toString();
            k += kCols;
        }
        endResetModel();
    }
    const QString& texto(int r, int c) const { return m_celdas[size_t(r) * kCols + size_t(c)]; }

private:
    int m_filas = 0;
    std::vector<QString> m_celdas;
};

// The bare view lays out its cells as the grid does (column width, row height, both headers), so
// both paint the same number of cells: with Qt's default sizes it would show a third fewer.
struct Tabla {
    QWidget window;
    QTableView* table = new QTableView(&window);
    ModeloPlano modelo;
    explicit Tabla(const widgets::FlexGrid& como) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(table);
        table->setModel(&modelo);
        table->horizontalHeader()->setDefaultSectionSize(como.horizontalHeader()->defaultSectionSize());
        table->horizontalHeader()->setMinimumSectionSize(0);
        table->verticalHeader()->setMinimumSectionSize(0);
        table->verticalHeader()->setDefaultSectionSize(como.verticalHeader()->defaultSectionSize());
        table->horizontalHeader()->setFixedHeight(como.horizontalHeader()->height());
        table->verticalHeader()->setFixedWidth(como.verticalHeader()->width());
        window.resize(1000, 600);
        window.show();
        QApplication::processEvents();
    }
};

// The bare view: every cell written into the model, painted.
void tablaBare(Tabla& t, const std::vector<QStringList>& celdas) {
    t.modelo.llena(kLines + 1, celdas);
    t.table->repaint();
}

bool checkBare(const Tabla& t) {
    return t.modelo.rowCount() == kLines + 1 &&
           t.modelo.texto(kLines, kCols - 1) == cell(kLines, kCols - 1) && t.modelo.texto(1, 1) == cell(1, 1);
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
        tabla = std::make_unique<Tabla>(*form->grid);
    };
    // The bare side of AddItem splits the same lines; the others take the same cells.
    const struct {
        const char* nombre;
        std::function<void(widgets::FlexGrid&)> llena;
        bool porLineas = false;
    } caminos[] = {
        {"TextMatrix, Redraw off", [&](widgets::FlexGrid& g) { porTextMatrix(g, false, celdas); }},
        {"AddItem", [&](widgets::FlexGrid& g) { porAddItem(g, lineas); }, true},
        {"setData", [&](widgets::FlexGrid& g) { porSetData(g, celdas); }},
        {"TextMatrix, Redraw on", [&](widgets::FlexGrid& g) { porTextMatrix(g, true, celdas); }},
    };
    for (const auto& c : caminos) {
        bool bien = true;
        const auto z = bench::alterna(
            rondas,
            [&] {
                c.llena(*form->grid);
                bien = bien && check(*form->grid);
            },
            [&] {
                if (c.porLineas) {
                    tabla->modelo.llenaLineas(lineas);
                    tabla->table->repaint();
                } else {
                    tablaBare(*tabla, celdas);
                }
                bien = bien && checkBare(*tabla);
            },
            nuevos);
        if (!bien) std::printf("  %s: a side does not read back what was written\n", c.nombre);
        // Both sides filled once more, the cells each one shows counted.
        nuevos();
        c.llena(*form->grid);
        if (c.porLineas)
            tabla->modelo.llenaLineas(lineas);
        else
            tablaBare(*tabla, celdas);
        auto visibles = [](QTableView& v) {
            int filas = 0, cols = 0;
            for (int r = 0; r < v.model()->rowCount() && v.rowViewportPosition(r) < v.viewport()->height(); ++r)
                ++filas;
            for (int k = 0; k < v.model()->columnCount() && v.columnViewportPosition(k) < v.viewport()->width(); ++k)
                cols += v.columnWidth(k) > 0;
            return QStringLiteral("%1 x %2").arg(filas).arg(cols);
        };
        std::printf("  cells shown: flex grid %s, bare %s\n", qPrintable(visibles(*form->grid)),
                    qPrintable(visibles(*tabla->table)));
        // Every cell of both sides compared: the grid's text against the bare model's.
        long distintas = 0;
        for (int r = 1; r <= kLines; ++r)
            for (int k = 0; k < kCols; ++k)
                distintas += form->grid->TextMatrix(r, k) != tabla->modelo.texto(r, k);
        std::printf(
            "  cells compared: %d, %s\n", kLines * kCols,
            distintas == 0
                ? "the same on both sides"
                : qPrintable(
                      QStringLiteral("%1 DIFFERENT ** THE SIDES DO NOT HOLD THE SAME **").arg(distintas)));
        bench::imprime((std::string("  ") + c.nombre).c_str(), "flex grid",
                       "bare QTableView over a plain model", z, rondas, 1.0);
        std::printf("    one fill %.1f ms (bound 100 ms)%s\n", z.medianaA,
                    z.medianaA < 100 ? "" : "  ** OVER THE BOUND **");
    }
    return 0;
}
