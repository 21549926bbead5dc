// Ctrl+A in the boxes of the window, keys through the X server: it selects and opens no search,
// and what is typed or deleted next replaces the selection whole, in the grids' editors as in the
// header's boxes.
#include "camino_teclas_x.h"

#include "pantalla_wm.h"

namespace caminotest {
namespace {

class SeleccionX : public TeclasX {
protected:
    // The supplier's invoice 1301 ticked and an own cheque of BNA on the first means line, due
    // `vence`, the cell after it (the clearing) accepted as it is.
    void chequePropio(const QDate& vence) {
        eligeProveedor(QStringLiteral("2.1.01.101"));
        dialogos->clear();
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
        irA(2, 1, 0);
        for (const QString& t : {QStringLiteral("BNA"), QStringLiteral("A"), QStringLiteral("16"),
                                 vence.toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("1000"), QString()})
            ASSERT_TRUE(teclea(2, t)) << t.toStdString() << ' ' << mensajes();
        frm->BusquedaCodigo2()->hide();
        ASSERT_EQ(frm->grid2()->TextMatrix(1, 6), vence.toString(QStringLiteral("dd/MM/yyyy")));
        ASSERT_EQ(mensajes(), "");
    }
    // A click on the cell and Enter there: the box opens on the cell's text, Ctrl+A selects it
    // all and opens no search.
    void seleccionaCelda(int fila, int col) {
        ASSERT_TRUE(clicCelda(2, fila, col));
        ASSERT_TRUE(teclaX(QStringLiteral("Return"), Qt::Key_Return));
        QLineEdit* caja = frm->txtEdit2Box();
        ASSERT_FALSE(caja->isHidden());
        ASSERT_EQ(QApplication::focusWidget(), caja);
        ASSERT_TRUE(teclaX(QStringLiteral("ctrl+a"), Qt::Key_A));
        EXPECT_FALSE(frm->BusquedaCodigo2()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), caja);
        EXPECT_EQ(caja->selectedText(), caja->text());
        EXPECT_FALSE(caja->text().trimmed().isEmpty());
    }
};

// A means line's due date opened with Enter, Ctrl+A and a new date typed: the new date is the
// cell's and the cheque's, never a mix of both (the release of Ctrl+A used to open the calendar
// on the old date, and the digits overwrote its end: 24/12/2027).
TEST_F(SeleccionX, ANewDueDateTypedOverTheSelectionIsTheOneSaved) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    aLaPantalla();
    const QDate hoy = platform::Date(), vence = hoy.addDays(6), nueva = hoy.addDays(28);
    chequePropio(vence);
    seleccionaCelda(1, 6);
    ASSERT_TRUE(escribeX(nueva.toString(QStringLiteral("ddMMyyyy"))));
    ASSERT_TRUE(teclaX(QStringLiteral("Return"), Qt::Key_Return));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm->txtEdit2Box()->isHidden(); }, testsupport::plazo(5000)));
    EXPECT_EQ(frm->grid2()->TextMatrix(1, 6), nueva.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(mensajes(), "");

    const QString id = cierraConCajaYGraba(2);
    EXPECT_EQ(valor(QStringLiteral("SELECT substr(Vencimiento, 1, 10) FROM MV_ASIENTOS WHERE TC = 'PG' AND "
                                   "Sucursal + Numero + Letra = %1 AND ChPropio = 1")
                        .arg(db::sqlLiteral(id))),
              nueva.toString(QStringLiteral("yyyy-MM-dd")));
}

// Ctrl+A then Delete in a bank code cell empties it: Enter then asks for the bank, never takes the
// code that was there (Delete used to reach a search opened on the old code, with nothing selected).
TEST_F(SeleccionX, CtrlAThenDeleteEmptiesABankCodeCell) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    aLaPantalla();
    chequePropio(platform::Date().addDays(6));
    if (frm->grid2()->TextMatrix(1, 2).trimmed().isEmpty()) {
        ASSERT_TRUE(escribe(2, 1, 2, QStringLiteral("1")));
    }
    seleccionaCelda(1, 2);
    ASSERT_TRUE(teclaX(QStringLiteral("Delete"), Qt::Key_Delete));
    EXPECT_EQ(frm->txtEdit2Box()->text(), QString());
    BusquedaCodigo* busqueda = frm->BusquedaCodigo2();
    if (busqueda->isVisible()) {
        EXPECT_EQ(busqueda->TxtBusqueda->text(), QString());
    }
    dialogos->clear();
    ASSERT_TRUE(teclaX(QStringLiteral("Return"), Qt::Key_Return));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogos->calls().empty(); }, testsupport::plazo(5000)));
    EXPECT_EQ(mensajes(), "Codigo de Banco: Se requiere un valor");
    EXPECT_FALSE(frm->txtEdit2Box()->isHidden());
    EXPECT_EQ(frm->txtEdit2Box()->text(), QString());
}

// Ctrl+A then Backspace or Delete in Fecha empties it: Tab asks for the date, never takes the
// date with its first digit blanked (" 7/12/2026" was taken as the 7th).
TEST_F(SeleccionX, CtrlAThenBackspaceOrDeleteInFechaAsksForTheDate) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    aLaPantalla();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    QLineEdit* fecha = campoDe("FECHA");
    ASSERT_TRUE(fecha);
    const QString hoy = fecha->text();
    const struct {
        const char* tecla;
        int clave;
    } casos[] = {{"BackSpace", Qt::Key_Backspace}, {"Delete", Qt::Key_Delete}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecla);
        frm->BusquedaCodigo1()->hide();
        fecha->setText(hoy);
        ASSERT_TRUE(clicX(fecha));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == fecha; }, testsupport::plazo(10000)));
        ASSERT_TRUE(teclaX(QStringLiteral("ctrl+a"), Qt::Key_A));
        EXPECT_FALSE(frm->BusquedaCodigo1()->isVisible());
        dialogos->clear();
        ASSERT_TRUE(teclaX(QString::fromLatin1(c.tecla), c.clave));
        EXPECT_EQ(fecha->text(), QString());
        ASSERT_TRUE(teclaX(QStringLiteral("Tab"), Qt::Key_Tab));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogos->calls().empty(); }, testsupport::plazo(5000)));
        EXPECT_EQ(mensajes(), "Debe informar la fecha!!!");
        EXPECT_EQ(QApplication::focusWidget(), fecha);
        dialogos->clear();
    }
}

} // namespace
} // namespace caminotest
