// On a real X screen with a window manager: an open box stays drawn over the cell it writes while
// the mouse wheel scrolls its grid or the window changes size, and the keys typed next land in that
// cell; a date pasted into the header by any road is judged when the clerk clicks away, and a paste
// too long for its box is refused, never cut. Wheel, keys and clicks go through the X server.
#include "camino_fixture.h"

#include "herramientas.h"
#include "pantalla_wm.h"
#include "widgets/grid_cell_editor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>

namespace caminotest {
namespace {

class CeldaEnVista : public CaminoX {
protected:
    // The pointer over a point of a widget, then the buttons clicked there (4 and 5 are the wheel).
    bool clicX(QWidget* w, QPoint donde, const QStringList& botones) {
        const QPoint p = w->mapToGlobal(donde);
        QStringList orden{QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                          QString::number(p.y())};
        for (const QString& b : botones)
            orden << QStringLiteral("click") << b;
        return xdo(orden);
    }

    bool teclaX(const QString& tecla) {
        frm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm));
        return xdo({QStringLiteral("key"), tecla});
    }

    // The window made as high as it can be with the grid scrolling (fewer of its lines in sight than
    // it holds), through the window manager.
    void altoConGrillaQueDesplaza(widgets::FlexGrid* g) {
        for (int alto = 740; alto >= 360; alto -= 20) {
            xdo({QStringLiteral("windowsize"), QString::number(frm->window()->winId()), QStringLiteral("1366"),
                 QString::number(alto)});
            // A size the manager does not give leaves the height as it was: the next one is tried.
            (void)QTest::qWaitFor([&] { return frm->height() <= alto; }, 5000);
            espera();
            if (g->verticalScrollBar()->maximum() > 0) return;
        }
        FAIL() << "the grid never scrolls";
    }

    // What the screen shows of the box is what the view shows of its own cell, or nothing.
    ::testing::AssertionResult sobreSuCelda(int grilla) {
        widgets::FlexGrid* g = grilla == 1 ? frm->grid1() : frm->grid2();
        QLineEdit* caja = grilla == 1 ? frm->TxtEditBox() : frm->txtEdit2Box();
        widgets::GridCellEditor* ed = grilla == 1 ? frm->editor1() : frm->editor2();
        if (caja->isHidden()) return ::testing::AssertionFailure() << "the box closed";
        const QRect dibujada = caja->mask().isEmpty() ? caja->rect() : caja->mask().boundingRect() & caja->rect();
        const QRect enGrilla =
            dibujada.isEmpty() ? QRect() : QRect(g->mapFromGlobal(caja->mapToGlobal(dibujada.topLeft())), dibujada.size());
        const widgets::GridCellEditor::Cell c = ed->openedCell();
        const QRect celda = g->cellRect(c.row, c.col) & g->viewport()->geometry();
        if (enGrilla == celda) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "box drawn at " << enGrilla.x() << ',' << enGrilla.y() << ' '
                                             << enGrilla.width() << 'x' << enGrilla.height() << ", its cell "
                                             << c.row << ',' << c.col << " shown at " << celda.x() << ','
                                             << celda.y() << ' ' << celda.width() << 'x' << celda.height();
    }

    // The box opened by the first key typed on the cell, the rest typed into it; no Enter.
    void tecleaSinEnter(int grilla, int fila, int col, const QString& texto) {
        frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
        irA(grilla, fila, col);
        widgets::FlexGrid* g = grilla == 1 ? frm->grid1() : frm->grid2();
        g->scrollToTop();
        QTest::keyClick(g, texto.at(0).toLatin1());
        for (const QChar c : texto.mid(1))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        espera();
    }

    QLineEdit* campoDe(const char* dataField) {
        for (int i = 0; i < 13; ++i)
            if (frm->campo(i)->property("DataField").toString().compare(QLatin1String(dataField), Qt::CaseInsensitive) == 0)
                return frm->campo(i);
        return nullptr;
    }

    QString ultimoMensaje() { return dialogos->calls().empty() ? QString() : dialogos->calls().back().text; }
};

// 1000 typed over 1234's amount, no Enter; the wheel turned down over the grid, then the window made
// smaller: the box goes with 1234's cell (not drawn while it is out of sight), Enter brings the cell
// back and writes it; the saved order pays 1234 1000 and the other two whole.
TEST_F(CeldaEnVista, TheWheelAndAResizeLeaveTheDocumentsBoxOnItsOwnCell) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    for (const char* n : {"00001234", "00001301", "00001302"})
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QString::fromLatin1(n)));
    widgets::FlexGrid* g = frm->grid1();
    // Empty lines under the three: at its least height the window still shows more lines than three.
    g->setRows(g->Rows() + 40);
    altoConGrillaQueDesplaza(g);
    const int f1234 = filaDe(1, 2, QStringLiteral("00001234"));
    ASSERT_EQ(f1234, 1);
    const Currency p1301 = celda(1, filaDe(1, 2, QStringLiteral("00001301")), 5);
    const Currency p1302 = celda(1, filaDe(1, 2, QStringLiteral("00001302")), 5);
    tecleaSinEnter(1, f1234, 5, QStringLiteral("1000"));
    ASSERT_TRUE(sobreSuCelda(1));
    ASSERT_EQ(frm->TxtEditBox()->text(), QStringLiteral("1000"));

    const int arriba = g->TopRow();
    ASSERT_TRUE(clicX(g->viewport(), QPoint(5, g->viewport()->height() - 5), {QStringLiteral("5")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return g->TopRow() > arriba; }, 5000)) << "the wheel did not scroll";
    EXPECT_TRUE(sobreSuCelda(1));
    EXPECT_EQ(frm->TxtEditBox()->text(), QStringLiteral("1000"));

    // Narrower, yet no narrower than the window's least width (its toolbar and header whole).
    const int ancho = frm->width() - 150;
    ASSERT_TRUE(xdo({QStringLiteral("windowsize"), QString::number(frm->winId()), QString::number(ancho),
                     QString::number(frm->height() - 30)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frm->width() <= ancho; }, 5000));
    espera();
    EXPECT_TRUE(sobreSuCelda(1));

    ASSERT_TRUE(teclaX(QStringLiteral("Return")));
    EXPECT_TRUE(frm->TxtEditBox()->isHidden());
    EXPECT_EQ(celda(1, f1234, 5), importe("1000"));
    EXPECT_EQ(celda(1, filaDe(1, 2, QStringLiteral("00001301")), 5), p1301);
    EXPECT_EQ(celda(1, filaDe(1, 2, QStringLiteral("00001302")), 5), p1302);

    const QString id = cierraConCajaYGraba(1);
    EXPECT_EQ(aplicado(id, QStringLiteral("00001234")), importe("1000"));
    EXPECT_EQ(aplicado(id, QStringLiteral("00001301")), p1301);
    EXPECT_EQ(aplicado(id, QStringLiteral("00001302")), p1302);
}

// Seven cash lines of 100; 555 typed over the first one's amount and the wheel turned down over the
// means grid: the box stays on line 1's cell, Enter writes line 1, and the saved entry holds one
// cash line of 555 and six of 100.
TEST_F(CeldaEnVista, TheWheelLeavesTheMeansBoxOnItsOwnCell) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    for (int fila = 1; fila <= 7; ++fila) {
        ASSERT_TRUE(escribe(2, fila, 0, QStringLiteral("CAJA"))) << fila;
        ASSERT_TRUE(escribe(2, fila, 7, QStringLiteral("100"))) << fila;
    }
    frm->BusquedaCodigo2()->hide();
    widgets::FlexGrid* g = frm->grid2();
    altoConGrillaQueDesplaza(g);
    tecleaSinEnter(2, 1, 7, QStringLiteral("555"));
    ASSERT_TRUE(sobreSuCelda(2));

    const int arriba = g->TopRow();
    ASSERT_TRUE(clicX(g->viewport(), QPoint(5, g->viewport()->height() - 5), {QStringLiteral("5")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return g->TopRow() > arriba; }, 5000)) << "the wheel did not scroll";
    EXPECT_TRUE(sobreSuCelda(2));

    ASSERT_TRUE(teclaX(QStringLiteral("Return")));
    EXPECT_TRUE(frm->txtEdit2Box()->isHidden());
    EXPECT_EQ(celda(2, 1, 7), importe("555"));
    for (int fila = 2; fila <= 7; ++fila)
        EXPECT_EQ(celda(2, fila, 7), importe("100")) << fila;

    const QString id = cierraConCajaYGraba(8);
    const QString asiento = QStringLiteral(" FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal + Numero + Letra = ") +
                            db::sqlLiteral(id) + QStringLiteral(" AND Importe = ");
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + asiento + QStringLiteral("555")), QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + asiento + QStringLiteral("100")), QStringLiteral("6"));
}

// Seven cash lines of 100; 555 typed over the first one's amount, then a press on the means grid's
// scroll bar and one on its column titles: the view moves, the box stays open over line 1's cell
// with the focus; Enter writes line 1 and moves on from there, never opening a box again.
TEST_F(CeldaEnVista, APressOnTheGridsBarOrTitlesKeepsTheBoxAndEnterMovesOn) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    for (int fila = 1; fila <= 7; ++fila) {
        ASSERT_TRUE(escribe(2, fila, 0, QStringLiteral("CAJA"))) << fila;
        ASSERT_TRUE(escribe(2, fila, 7, QStringLiteral("100"))) << fila;
    }
    frm->BusquedaCodigo2()->hide();
    widgets::FlexGrid* g = frm->grid2();
    altoConGrillaQueDesplaza(g);
    tecleaSinEnter(2, 1, 7, QStringLiteral("555"));
    ASSERT_TRUE(sobreSuCelda(2));

    QScrollBar* barra = g->verticalScrollBar();
    const int arriba = g->TopRow();
    ASSERT_TRUE(clicX(barra, QPoint(barra->width() / 2, barra->height() - barra->width() - 3), {QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return g->TopRow() > arriba; }, 5000)) << "the bar did not scroll";
    EXPECT_TRUE(sobreSuCelda(2));
    EXPECT_EQ(QApplication::focusWidget(), frm->txtEdit2Box());
    QHeaderView* titulos = g->horizontalHeader();
    ASSERT_TRUE(clicX(titulos, QPoint(titulos->sectionViewportPosition(2) + 5, titulos->height() / 2),
                      {QStringLiteral("1")}));
    EXPECT_TRUE(sobreSuCelda(2));
    EXPECT_EQ(QApplication::focusWidget(), frm->txtEdit2Box());
    EXPECT_EQ(frm->txtEdit2Box()->text(), QStringLiteral("555"));

    ASSERT_TRUE(teclaX(QStringLiteral("Return")));
    EXPECT_TRUE(frm->txtEdit2Box()->isHidden());
    EXPECT_EQ(celda(2, 1, 7), importe("555"));
    EXPECT_EQ(celdaActual(2), QStringLiteral("2,0"));
    // The next Enter opens the box on the cell the cursor moved to, in sight.
    ASSERT_TRUE(teclaX(QStringLiteral("Return")));
    EXPECT_EQ(frm->editor2()->openedCell().row, 2);
    EXPECT_TRUE(sobreSuCelda(2));
    frm->BusquedaCodigo2()->hide();
    frm->txtEdit2Box()->hide();
}

// Each text pasted into Fecha by each road, then a click on Concepto: the date's own rule refuses
// it (no date, or a day the cash box is closed) and the clerk stays on Fecha with the text pasted; a text longer
// than the box is refused at the paste and the box keeps its date. A code pasted with the middle
// button into a means code cell goes through the check Ctrl+V has.
TEST_F(CeldaEnVista, APasteIsCheckedOnEveryRoadIntoADateOrACode) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    QLineEdit* fecha = campoDe("FECHA");
    QLineEdit* concepto = campoDe("CONCEPTO");
    ASSERT_TRUE(fecha && concepto);
    const QString hoy = fecha->text();
    const QString noValida = QStringLiteral("La Fecha Ingresada no es valida!!!");
    // A good date on the day the demo's cash box was closed; the same day written with dashes is no
    // date of the header's rule, which reads day, month and year between slashes only.
    const QByteArray cerrado = diaDemo().date().addDays(-1).toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
    const QByteArray conGuiones = diaDemo().date().addDays(-1).toString(QStringLiteral("dd-MM-yyyy")).toLatin1();
    const struct {
        const char* texto;
        QString mensaje;
        bool alPegar;    // refused at the paste, the box as it was
    } textos[] = {
        {"31/02/2026", noValida, false},
        {"1e3", noValida, false},
        {conGuiones.constData(), noValida, false},
        {cerrado.constData(), QStringLiteral("La caja 1 se encuentra cerrada para la fecha ") + QLatin1String(cerrado), false},
        {"  14/12/2026 ", MensajeFechaLarga(10), true},
    };
    auto porMenu = [&] {
        ASSERT_TRUE(clicX(fecha, fecha->rect().center(), {QStringLiteral("3")}));
        QMenu* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 5000));
        QAction* pegar = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().contains(QStringLiteral("Paste")) || a->text().contains(QStringLiteral("Pegar"))) pegar = a;
        ASSERT_TRUE(pegar);
        clicX(menu, menu->actionGeometry(pegar).center(), {QStringLiteral("1")});
    };
    const struct {
        const char* nombre;
        std::function<void()> pega;
    } caminos[] = {
        {"Ctrl+V", [&] { teclaX(QStringLiteral("ctrl+v")); }},
        {"Shift+Insert", [&] { teclaX(QStringLiteral("shift+Insert")); }},
        // The middle button pastes where the pointer is, never over a selection: into an empty box.
        {"middle button", [&] {
             fecha->clear();
             clicX(fecha, QPoint(3, fecha->height() / 2), {QStringLiteral("2")});
         }},
        {"context menu", porMenu},
    };
    for (const auto& camino : caminos)
        for (const auto& t : textos) {
            const QString texto = QString::fromLatin1(t.texto);
            SCOPED_TRACE(std::string(camino.nombre) + " [" + t.texto + "]");
            frm->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
            // The date as the order holds it, taken by Enter.
            fecha->setFocus();
            fecha->setText(hoy);
            QTest::keyClick(fecha, Qt::Key_Return);
            frm->BusquedaCodigo1()->hide();
            fecha->setFocus();
            fecha->selectAll();
            espera();
            QGuiApplication::clipboard()->setText(texto, QClipboard::Clipboard);
            QGuiApplication::clipboard()->setText(texto, QClipboard::Selection);
            dialogos->clear();
            camino.pega();
            espera();
            if (t.alPegar) {
                EXPECT_EQ(ultimoMensaje(), t.mensaje);
                EXPECT_NE(fecha->text(), texto.left(10));
                dialogos->clear();
            } else {
                EXPECT_EQ(ultimoMensaje(), QString());
                EXPECT_EQ(fecha->text(), texto);
            }
            const QString antes = fecha->text();
            QTest::mouseClick(concepto, Qt::LeftButton, {}, concepto->rect().center());
            espera();
            if (t.mensaje.isEmpty() || t.alPegar) {
                EXPECT_EQ(ultimoMensaje(), QString());
                EXPECT_EQ(QApplication::focusWidget(), concepto);
            } else {
                EXPECT_EQ(ultimoMensaje(), t.mensaje);
                EXPECT_EQ(QApplication::focusWidget(), fecha);
            }
            EXPECT_EQ(fecha->text(), antes);
        }

    // A code cell holding CAJ: VALT pasted with the middle button is refused whole, a code that
    // fits goes in.
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    fecha->setText(hoy);
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
    irA(2, 1, 0);
    QTest::keyClick(frm->grid2(), 'C');
    QLineEdit* caja = frm->txtEdit2Box();
    ASSERT_FALSE(caja->isHidden());
    frm->BusquedaCodigo2()->hide();
    caja->setFocus();
    caja->setText(QStringLiteral("CAJ"));
    espera();
    QGuiApplication::clipboard()->setText(QStringLiteral("VALT"), QClipboard::Selection);
    dialogos->clear();
    ASSERT_TRUE(clicX(caja, QPoint(caja->width() - 3, caja->height() / 2), {QStringLiteral("2")}));
    EXPECT_EQ(ultimoMensaje(), MensajeCodigoLargo(4, QStringLiteral("CAJVALT")));
    EXPECT_EQ(caja->text(), QStringLiteral("CAJ"));
    caja->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("CAJA"), QClipboard::Selection);
    dialogos->clear();
    ASSERT_TRUE(clicX(caja, QPoint(3, caja->height() / 2), {QStringLiteral("2")}));
    EXPECT_EQ(ultimoMensaje(), QString());
    EXPECT_EQ(caja->text(), QStringLiteral("CAJA"));
    frm->BusquedaCodigo2()->hide();
    caja->hide();
}

} // namespace
} // namespace caminotest
