// The rows a page shows besides its records: subtotals by group and a view's totals by function,
// computed by datagrid::CalcularSubtotales and CalcularTotalesPorFuncion and painted here.
#include "controls/datagrid/bxdbgridcfiltros.h"

#include "controls/datagrid/consulta/totales_grilla.h"
#include "widgets/flexgrid.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <algorithm>
#include <vector>

// Rewrites the grid with subtotal rows placed among the records, then gives each row back its
// colours. Totals rows from CalcularTotales must already be at the foot: that method reads every
// row under the header, so run afterwards it would add these subtotals into its sums.
void BxDbGridCFiltros::AgregarSubtotales() {
    if (gCampoAgrupar.trimmed().isEmpty() || gCampoSubTotal.trimmed().isEmpty()) return;
    widgets::FlexGrid* g = MSFlexGrid1;
    // Zero means no colour was chosen and gives the pale yellow. Otherwise the lowest byte is red,
    // then green, then blue: 65535 (0x00FFFF) gives red 255, green 255, blue 0.
    const QColor color = gColorSubTotal == 0
                             ? QColor(255, 235, 156)
                             : QColor(int(gColorSubTotal & 0xFF), int((gColorSubTotal >> 8) & 0xFF),
                                      int((gColorSubTotal >> 16) & 0xFF));
    FilasSubtotal.clear();
    const int grupo = IndiceColumna(gCampoAgrupar);
    if (grupo < 0) return;
    std::vector<int> columnas, funciones;
    for (const QString& pieza : gCampoSubTotal.split(u','))
        if (const int c = IndiceColumna(pieza.trimmed()); c >= 0) {
            // The two lists run in parallel, so both grow together or not at all; a field that is
            // not in the grid is skipped in both.
            columnas.push_back(c);
            funciones.push_back(FuncionTotalColumna(pieza));
        }
    if (columnas.empty() || g->Rows() < 2) return;
    // Only the records: the totals rows painted at the foot stay there, and are not summed.
    const int registros = std::clamp(m_filasRegistro, 0, g->Rows() - 1);
    std::vector<QStringList> datos, pie;
    for (int r = 1; r <= registros; ++r)
        datos.push_back(textosFila(r, 0));
    for (int r = registros + 1; r < g->Rows(); ++r)
        pie.push_back(textosFila(r, 0));
    if (datos.empty()) return;
    const auto res = datagrid::CalcularSubtotales(datos, grupo, columnas, gFuncionAgrupar, gDecimales,
                                                  gFormatoMiles, funciones);
    // Up to here the grid's contents are untouched, so a calculation that does not apply leaves
    // the page as it was.
    if (!res.aplicado) return;
    // Overflows are appended, because CalcularTotales adds its own to the same list.
    m_totalesDesbordados.insert(m_totalesDesbordados.end(), res.desbordes.begin(), res.desbordes.end());
    // Every row takes its own colours down with it (records and the foot's totals rows alike):
    // left where they were, the totals row's yellow would mark the record pushed into its place.
    std::vector<std::vector<QColor>> colores;
    for (int r = 1; r < g->Rows(); ++r) {
        colores.emplace_back();
        for (int c = 0; c < g->Cols(); ++c)
            colores.back().push_back(g->cellBackColor(r, c));
    }
    const bool redibuja = g->Redraw();
    g->setRedraw(false);
    std::vector<QStringList> filas = res.filas;
    filas.insert(filas.end(), pie.begin(), pie.end());
    g->setRows(int(filas.size()) + 1);
    g->setData(1, filas);
    auto pinta = [&](int fila, const std::vector<QColor>& v) {
        for (int c = 0; c < int(v.size()) && c < g->Cols(); ++c)
            if (g->cellBackColor(fila, c) != v[size_t(c)]) g->setCellBackColor(fila, c, v[size_t(c)]);
    };
    // origen counts records while p counts grid rows, and it moves on only at rows that are not
    // subtotals. This relies on the result keeping the records in their original order.
    size_t origen = 0;
    for (int p = 1; p <= int(res.filas.size()); ++p) {
        if (std::find(res.filasSubtotal.begin(), res.filasSubtotal.end(), p) != res.filasSubtotal.end()) {
            for (int c = 0; c < g->Cols(); ++c)
                g->setCellBackColor(p, c, color);
        } else if (origen < colores.size()) {
            pinta(p, colores[origen++]);
        }
    }
    // colores starts at grid row 1, so the foot's colours begin at index registros. With 5
    // records, 2 subtotals and 2 foot rows, colores[5] and colores[6] go to rows 8 and 9.
    for (size_t i = 0; i < pie.size() && size_t(registros) + i < colores.size(); ++i)
        pinta(int(res.filas.size() + 1 + i), colores[size_t(registros) + i]);
    g->setRedraw(redibuja);
    FilasSubtotal = res.FilasSubtotal;
    LblTotalReg->setText(res.etiqueta());
}

// Appends one row per result below the records. It needs a grid holding only records, since any
// totals row already there would be read as data.
void BxDbGridCFiltros::CalcularTotales() {
    widgets::FlexGrid* g = MSFlexGrid1;
    if (CampoGrupoVista.isEmpty() || CantidadTotales() == 0 || g->Rows() < 2) return;
    const int grupo = IndiceColumna(CampoGrupoVista);
    if (grupo < 0) return;
    std::vector<datagrid::TotalPorFuncion> totales;
    for (int w = 0; w < CantidadTotales(); ++w)
        totales.push_back(
            {IndiceColumna(CamposTotal[w]), w < int(FuncionesTotal.size()) ? FuncionesTotal[size_t(w)] : 1});
    std::vector<QStringList> datos;
    for (int r = 1; r < g->Rows(); ++r)
        datos.push_back(textosFila(r, 0));
    const auto res = datagrid::CalcularTotalesPorFuncion(datos, grupo, CampoGrupoVista, totales, g->Cols());
    m_totalesDesbordados.insert(m_totalesDesbordados.end(), res.desbordes.begin(), res.desbordes.end());
    for (size_t i = 0; i < res.filas.size(); ++i) {
        g->setRows(g->Rows() + 1);
        const int p = g->Rows() - 1;
        // The last result row is the general total, painted yellow; the ones before it are cyan.
        // With three result rows, the first two are cyan and the third yellow.
        const bool general = i + 1 == res.filas.size();
        for (int c = 0; c < g->Cols(); ++c) {
            // value(c) gives an empty text when the result row has fewer cells than the grid has
            // columns.
            g->setTextMatrix(p, c, res.filas[i].value(c));
            g->setCellBackColor(p, c, general ? QColor(255, 255, 0) : QColor(0, 255, 255));
        }
    }
}

void BxDbGridCFiltros::CargarCamposTotalizar(const QStringList& seleccionados) {
    lstTotalizar->clear();
    for (const QString& s : seleccionados) {
        // Constructed with the list as parent, the item adds itself and belongs to the list, which
        // deletes it at the next clear().
        auto* it = new QListWidgetItem(s, lstTotalizar);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // The check box appears only once a state has been set, so this line is needed even though
        // the item starts unchecked.
        it->setCheckState(Qt::Unchecked);
        it->setData(Qt::UserRole, 1);
    }
    CboFuncion->clear();
    for (const char* f : {"SUMA", "COUNT", "AVG", "MAX", "MIN"})
        CboFuncion->addItem(QString::fromLatin1(f));
}
