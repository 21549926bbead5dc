// On a real X screen with a window manager: the window made short or narrow through the manager
// still shows three lines of each grid and the totals, a grid's lines scroll into sight as the
// clerk reaches them (down, up and sideways) before a box opens on them, the supplier's second
// data line reads whole, and an order's payment date is saved as the clerk typed it. Keys and
// clicks go through the X server.
#include "camino_fixture.h"

#include "herramientas.h"
#include "pantalla_wm.h"
#include "widgets/grid_cell_editor.h"

#include <QHeaderView>
#include <QScrollBar>

namespace caminotest {
namespace {

class VentanaX : public CaminoX {
protected:
    // Keys or a text typed on the window as the clerk types them.
    bool teclas(const QStringList& orden) {
        frm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm));
        return xdo(orden);
    }
    bool escribeX(const QString& texto) {
        return teclas({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), texto});
    }
    bool teclaX(const QString& tecla) { return teclas({QStringLiteral("key"), tecla}); }
    // What the clerk was told, one message after the other.
    std::string mensajes() {
        QStringList t;
        for (const QString& m : dialogos->texts())
            t << m;
        return t.join(u'|').toStdString();
    }
    // A click in the middle of a widget.
    bool clicX(QWidget* w) {
        const QPoint p = w->mapToGlobal(w->rect().center());
        return xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
    }

    // The window asked of the manager at that size; it gives that or its least.
    void tamano(int ancho, int alto) {
        ASSERT_TRUE(xdo({QStringLiteral("windowsize"), QString::number(frm->winId()), QString::number(ancho),
                         QString::number(alto)}));
        (void)QTest::qWaitFor([&] { return frm->height() <= std::max(alto, frm->minimumHeight()) &&
                                           frm->width() <= std::max(ancho, frm->minimumWidth()); },
                              5000);
        espera();
        ASSERT_LE(frm->height(), std::max(alto, frm->minimumHeight()));
        ASSERT_LE(frm->width(), std::max(ancho, frm->minimumWidth()));
    }

    // The whole of `r` (in `w`'s coordinates) on the screen: no ancestor cuts any of it off.
    static bool seVe(const QWidget* w, QRect r) {
        if (r.isEmpty() || !w->isVisible()) return false;
        for (; w; w = w->parentWidget()) {
            if (!w->rect().contains(r)) return false;
            if (w->isWindow()) return true;
            r.translate(w->pos());
        }
        return true;
    }
    // A cell whole in its grid's view and on the screen.
    static bool celdaVista(const widgets::FlexGrid* g, int fila, int col) {
        const QRect celda = g->cellRect(fila, col);
        return g->viewport()->geometry().contains(celda) && seVe(g, celda);
    }
    // An open box drawn whole over its cell, which is in sight.
    ::testing::AssertionResult cajaSobreCeldaVista(int fila, int col) {
        widgets::FlexGrid* g = frm->grid2();
        QLineEdit* caja = frm->txtEdit2Box();
        if (caja->isHidden()) return ::testing::AssertionFailure() << "no box";
        const widgets::GridCellEditor::Cell c = frm->editor2()->openedCell();
        if (c.row != fila || c.col != col)
            return ::testing::AssertionFailure() << "box on " << c.row << ',' << c.col;
        if (!celdaVista(g, fila, col))
            return ::testing::AssertionFailure() << "cell " << fila << ',' << col << " out of sight";
        if (!caja->mask().isEmpty()) return ::testing::AssertionFailure() << "box drawn in part";
        const QRect enGrilla(g->mapFromGlobal(caja->mapToGlobal(QPoint())), caja->size());
        if (enGrilla != g->cellRect(fila, col)) return ::testing::AssertionFailure() << "box off its cell";
        return ::testing::AssertionSuccess();
    }
    // Three lines of a grid under its titles, in sight.
    static bool tresLineas(const widgets::FlexGrid* g) {
        const QRect view = g->viewport()->geometry();
        const int alto = 3 * g->verticalHeader()->defaultSectionSize();
        return view.height() >= alto && seVe(g, QRect(view.left(), view.top(), std::min(view.width(), 100), alto));
    }
};

// At 1366x480, 760x560 and 1024x560 (or the least the window takes; at 1024 the vertical scroll bar
// brings the horizontal one): both grids show three lines, the
// totals are whole; ten cash lines typed one after another each open their box over their own cell
// in sight and keep their amounts; Down from line 8 and 555 goes to line 9, seen; the first line
// typed over after the grid scrolled down comes back into sight before its box opens.
TEST_F(VentanaX, TenMeansLinesAreReachedInSightOnAShortAndOnANarrowWindow) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    const struct {
        int ancho, alto;
    } tamanos[] = {{1366, 480}, {760, 560}, {1024, 560}};
    for (const auto& t : tamanos) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(t.ancho).arg(t.alto).toStdString());
        if (frm) {
            frm->hide();
            delete frm;
            frm = nullptr;
        }
        rentas.answers.push_back({200, respuestaRentas("2.50")});
        abreConMarco();
        tamano(t.ancho, t.alto);
        eligeProveedor(QStringLiteral("2.1.01.101"));
        dialogos->clear();
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
        EXPECT_TRUE(tresLineas(frm->grid1()));
        irA(2, 1, 0);
        widgets::FlexGrid* g = frm->grid2();
        EXPECT_TRUE(tresLineas(g));
        EXPECT_TRUE(seVe(frm->FrmTotales(), frm->FrmTotales()->rect()));

        for (int fila = 1; fila <= 10; ++fila) {
            SCOPED_TRACE(fila);
            ASSERT_EQ(celdaActual(2), QStringLiteral("%1,0").arg(fila));
            // In sight before any key: also once the scroll bars a new line brings have come.
            EXPECT_TRUE(celdaVista(g, fila, 0));
            ASSERT_TRUE(escribeX(QStringLiteral("C")));
            ASSERT_TRUE(cajaSobreCeldaVista(fila, 0));
            ASSERT_TRUE(escribeX(QStringLiteral("AJA")));
            ASSERT_TRUE(teclaX(QStringLiteral("Return")));
            ASSERT_EQ(celdaActual(2), QStringLiteral("%1,7").arg(fila));
            ASSERT_TRUE(escribeX(QString::number(fila)));
            ASSERT_TRUE(cajaSobreCeldaVista(fila, 7));
            ASSERT_TRUE(escribeX(QStringLiteral("00")));
            ASSERT_TRUE(teclaX(QStringLiteral("Return")));
            ASSERT_TRUE(frm->txtEdit2Box()->isHidden());
        }
        // Line 11 is where the last Enter left the clerk, in sight.
        EXPECT_TRUE(celdaVista(g, 11, 0));
        ASSERT_GT(g->verticalScrollBar()->maximum(), 0) << "no scroll bar";
        QScrollBar* barra = g->verticalScrollBar();
        EXPECT_TRUE(seVe(barra, barra->rect()));

        // Down on the grid from line 8's amount, then 555.
        frm->BusquedaCodigo2()->hide();
        irA(2, 8, 7);
        g->scrollToTop();
        espera();
        ASSERT_TRUE(teclaX(QStringLiteral("Down")));
        ASSERT_EQ(celdaActual(2), QStringLiteral("9,7"));
        ASSERT_TRUE(escribeX(QStringLiteral("5")));
        EXPECT_TRUE(cajaSobreCeldaVista(9, 7));
        ASSERT_TRUE(escribeX(QStringLiteral("55")));
        ASSERT_TRUE(teclaX(QStringLiteral("Return")));
        EXPECT_TRUE(frm->txtEdit2Box()->isHidden());

        // The grid scrolled to its end, the cursor put back on line 1: typing there brings it up.
        irA(2, 1, 7);
        g->scrollToBottom();
        espera();
        ASSERT_FALSE(celdaVista(g, 1, 7));
        ASSERT_TRUE(escribeX(QStringLiteral("7")));
        EXPECT_TRUE(cajaSobreCeldaVista(1, 7));
        ASSERT_TRUE(escribeX(QStringLiteral("77")));
        ASSERT_TRUE(teclaX(QStringLiteral("Return")));

        for (int fila = 1; fila <= 10; ++fila) {
            EXPECT_EQ(g->TextMatrix(fila, 0).trimmed(), QStringLiteral("CAJA")) << fila;
            const char* esperado = fila == 1 ? "777" : fila == 9 ? "555" : nullptr;
            EXPECT_EQ(celda(2, fila, 7), esperado ? importe(esperado) : Currency::fromInt(fila * 100)) << fila;
        }
        EXPECT_TRUE(seVe(frm->FrmTotales(), frm->FrmTotales()->rect()));
    }
}

// At 760x720 (or the least the window takes) with a means grid wider than its view, the grid
// scrolls sideways to the amount; after CAJA, Enter, 500, Enter the cursor is on the next line's
// code, which comes back into sight: typing C opens the box and its code search over that cell.
TEST_F(VentanaX, ANarrowWindowBringsTheNextLinesCodeBackBeforeItsBoxOpens) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    tamano(760, 720);
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    irA(2, 1, 0);
    widgets::FlexGrid* g = frm->grid2();
    // The window keeps its toolbar and header whole, so it is wider than 760: the last column made
    // wide puts the amount out of the view as a narrow window did.
    g->setColWidth(9, g->ColWidth(9) + 15 * frm->width());
    espera();
    ASSERT_TRUE(escribeX(QStringLiteral("CAJA")));
    ASSERT_TRUE(teclaX(QStringLiteral("Return")));
    ASSERT_EQ(celdaActual(2), QStringLiteral("1,7"));
    ASSERT_TRUE(escribeX(QStringLiteral("500")));
    ASSERT_TRUE(teclaX(QStringLiteral("Return")));
    ASSERT_EQ(celdaActual(2), QStringLiteral("2,0"));
    // The amount's column stood out of the narrow view: the grid had scrolled sideways to it.
    ASSERT_GT(g->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(celdaVista(g, 2, 0));
    ASSERT_TRUE(escribeX(QStringLiteral("C")));
    EXPECT_TRUE(cajaSobreCeldaVista(2, 0));
    BusquedaCodigo* busqueda = frm->BusquedaCodigo2();
    ASSERT_FALSE(busqueda->isHidden());
    EXPECT_TRUE(seVe(busqueda, busqueda->rect()));
    const QPoint abajoIzquierda = frm->txtEdit2Box()->mapTo(frm, QPoint(0, frm->txtEdit2Box()->height()));
    EXPECT_EQ(busqueda->mapTo(frm, QPoint()).x(), abajoIzquierda.x());
    ASSERT_TRUE(escribeX(QStringLiteral("AJA")));
    ASSERT_TRUE(teclaX(QStringLiteral("Return")));
    EXPECT_EQ(g->TextMatrix(2, 0).trimmed(), QStringLiteral("CAJA"));
    EXPECT_EQ(celda(2, 1, 7), importe("500"));
}

// At 1366x768 the supplier's postcode, locality and telephone read whole beside the address.
TEST_F(VentanaX, TheSuppliersSecondDataLineReadsWholeAt1366) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    tamano(1366, 740);
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    for (const char* nombre : {"LblDatos1", "LblDatos2"}) {
        SCOPED_TRACE(nombre);
        auto* l = frm->findChild<QLabel*>(QString::fromLatin1(nombre));
        ASSERT_TRUE(l);
        ASSERT_FALSE(l->text().trimmed().isEmpty());
        EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(l->text()));
        EXPECT_TRUE(seVe(l, l->rect()));
    }
    auto* datos2 = frm->findChild<QLabel*>(QStringLiteral("LblDatos2"));
    EXPECT_TRUE(datos2->text().contains(QStringLiteral("Telefono: ")));
}

// An order with means: Fecha left with Enter gives Fecha Pago its date; the clerk then types a later
// Fecha Pago, which the save keeps. An order whose Fecha Pago the clerk never filled is saved with
// its Fecha.
TEST_F(VentanaX, AnOrdersPaymentDateIsSavedAsTyped) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    const QDate fecha = diaDemo().date();
    const QDate pago = fecha.addDays(14);
    const struct {
        const char* caso;
        bool tecleada;
        QDate guardada;
        const char* factura;
    } casos[] = {{"typed after the date", true, pago, "00001301"}, {"never filled", false, fecha, "00001302"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        rentas.answers.push_back({200, respuestaRentas("2.50")});
        ASSERT_TRUE(reinicia(QStringLiteral("OPGConMedios")));
        abreConMarco();
        tamano(1366, 740);
        eligeProveedor(QStringLiteral("2.1.01.101"));
        dialogos->clear();
        QLineEdit* campoFecha = frm->campo(5);
        QLineEdit* campoPago = frm->campo(8);
        ASSERT_EQ(campoPago->property("DataField").toString(), QStringLiteral("Vencimiento"));
        ASSERT_TRUE(campoPago->text().trimmed().isEmpty());
        if (c.tecleada) {
            ASSERT_TRUE(clicX(campoFecha));
            ASSERT_TRUE(teclaX(QStringLiteral("Return")));
            EXPECT_EQ(campoPago->text(), campoFecha->text());
            frm->BusquedaCodigo1()->hide();
            ASSERT_TRUE(clicX(campoPago));
            ASSERT_TRUE(teclaX(QStringLiteral("ctrl+a")));
            ASSERT_TRUE(escribeX(pago.toString(QStringLiteral("ddMMyyyy"))));
            ASSERT_TRUE(teclaX(QStringLiteral("Return")));
            ASSERT_FALSE(frm->estado().mErrorValidacion) << mensajes();
            EXPECT_EQ(campoPago->text(), pago.toString(QStringLiteral("dd/MM/yyyy")));
            frm->BusquedaCodigo1()->hide();
        }
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QString::fromLatin1(c.factura)));
        Currency resto = gFunciones().TextoAImporte(total(TotalPago::Debitos));
        for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
            resto -= gFunciones().TextoAImporte(total(t));
        ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
        ASSERT_TRUE(escribe(2, 1, 7, resto.toString(2, false)));
        frm->BusquedaCodigo2()->hide();
        const QString orden = idEnPantalla();
        aceptaCentrosDeCosto();
        ASSERT_TRUE(teclaX(QStringLiteral("F2")));
        EXPECT_EQ(valor(QStringLiteral("SELECT date(FechaEstInicio) || '|' || date(Fecha) FROM V_MV_CPTE WHERE "
                                       "TC = 'OPG' AND IdComprobante = ") +
                        db::sqlLiteral(orden)),
                  c.guardada.toString(Qt::ISODate) + u'|' + fecha.toString(Qt::ISODate))
            << mensajes();
    }
}

} // namespace
} // namespace caminotest
