// What the clerk types and the window refuses, by keys and clicks through the X server on a real
// screen with a window manager: a header code longer than its box is refused whole on every way
// out, a means line's due date is read day first, one refused means line never costs the order,
// and a greyed box is nobody's current box.
#include "camino_teclas_x.h"

#include "herramientas.h"
#include "pantalla_wm.h"
#include "plazos.h"
#include "widgets/grid_cell_editor.h"
#include "widgets/tabcontrol.h"

#include <QKeyEvent>
#include <QTabBar>

namespace caminotest {
namespace {

const QString kCodigoLargoCabecera = QStringLiteral("El codigo no puede tener mas de 4 caracteres.");
const QString kVencimientoSinFecha = QStringLiteral("Campo Vencimiento: Se requiere una Fecha");
const QString kChequeInexistente = QStringLiteral("El Cheque Informado es Inexistente!!");

class RechazosX : public TeclasX {
protected:
    bool clicPestana(int i) {
        QTabBar* barra = frm->SSTab1()->tabBar();
        return clicEn(barra->mapToGlobal(barra->tabRect(i).center()));
    }
    bool esperaMensaje() {
        return QTest::qWaitFor([&] { return !dialogos->calls().empty(); }, testsupport::plazo(5000));
    }
    // The clerk's click on the box, all of it selected with Ctrl+A and the text typed over it:
    // the first key opens the box's code search, which takes the rest.
    void tecleaEn(QLineEdit* caja, const QString& texto) {
        frm->BusquedaCodigo1()->hide();
        ASSERT_TRUE(clicX(caja));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == caja; }, testsupport::plazo(10000)));
        ASSERT_TRUE(teclaX(QStringLiteral("ctrl+a"), Qt::Key_A));
        ASSERT_TRUE(escribeX(texto));
    }
    // The means grid's cell made current and given the focus, as after the clerk's click.
    void enCelda(int fila, int col) {
        irA(2, fila, col);
        frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
        frm->grid2()->setFocus();
        espera();
    }
    // The cost-centre window is answered with Aceptar; any other modal window (a list F5 opened)
    // is named and closed, so a road never hangs on it.
    void cierraVentanasInesperadas() {
        auto* reloj = new QTimer(frm);
        QObject::connect(reloj, &QTimer::timeout, frm, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            if (auto* d = qobject_cast<FrmConfirmaCCosto*>(w)) {
                d->CmdAceptar->click();
                return;
            }
            ventanas << QString::fromLatin1(w->metaObject()->className()) + u'|' + w->windowTitle();
            w->close();
        });
        reloj->start(10);
    }
    QString cuantasOrdenes() { return valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG'")); }
};

// 13000 typed over Ret. IIBB's code 13 (12345 over Ganancias' 3) is refused whole, with the short
// message, however the search it was typed in is left: the box gets its code back, the clerk stays
// on it, and nothing is saved meanwhile. The box used to keep the 1 typed before the search opened
// (withholding 1, IIBB 0,00), or cut the code to 1300 on Enter.
TEST_F(RechazosX, ACodeLongerThanItsHeaderBoxIsRefusedWholeOnEveryRoad) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    aLaPantalla();
    eligeProveedor(QStringLiteral("2.1.01.102"));
    dialogos->clear();
    frm->setTab(1);
    const QString ordenes = cuantasOrdenes();
    const struct {
        const char* campo;
        const char* tecleado;
        const char* salida;
        int clave;
    } casos[] = {{"RETIBR_IdRetencion", "13000", "Tab", Qt::Key_Tab},
                 {"RETIBR_IdRetencion", "13000", "Return", Qt::Key_Return},
                 {"RETIBR_IdRetencion", "13000", "F2", Qt::Key_F2},
                 {"RETGAN_IdRetencion", "12345", "Tab", Qt::Key_Tab}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + ' ' + c.salida);
        QLineEdit* caja = campoDe(c.campo);
        ASSERT_TRUE(caja);
        const QString codigo = caja->text();
        ASSERT_FALSE(codigo.trimmed().isEmpty());
        dialogos->clear();
        tecleaEn(caja, QString::fromLatin1(c.tecleado));
        ASSERT_TRUE(frm->BusquedaCodigo1()->isVisible());
        ASSERT_TRUE(teclaX(QString::fromLatin1(c.salida), c.clave));
        EXPECT_TRUE(esperaMensaje());
        EXPECT_EQ(mensajes(), kCodigoLargoCabecera.toStdString());
        EXPECT_EQ(caja->text(), codigo);
        EXPECT_FALSE(frm->BusquedaCodigo1()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), caja);
        EXPECT_EQ(cuantasOrdenes(), ordenes);
    }
}

// A means line's due date typed month first (05132026, 12/31/2026) is no date: refused with its
// message, the box open; day first it is taken and saved so. A portfolio cheque brings its due
// date day first too.
TEST_F(RechazosX, AMeansDueDateIsReadDayFirst) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    aLaPantalla();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("BNA")));
    ASSERT_TRUE(escribe(2, 1, 4, QStringLiteral("A")));
    ASSERT_TRUE(escribe(2, 1, 5, QStringLiteral("14")));
    frm->BusquedaCodigo2()->hide();
    QLineEdit* caja = frm->txtEdit2Box();
    const QDate hoy = diaDemo().date();
    const QDate vence = hoy.addDays(20);
    for (const char* tecleado : {"05132026", "12/31/2026"}) {
        SCOPED_TRACE(tecleado);
        dialogos->clear();
        enCelda(1, 6);
        const QString antes = frm->MSFlexGrid2().TextMatrix(1, 6);
        // The first digit opened the box and its calendar, which took the rest; Enter there.
        ASSERT_TRUE(escribeX(QString::fromLatin1(tecleado)));
        ASSERT_TRUE(teclaX(QStringLiteral("Return"), Qt::Key_Return));
        EXPECT_TRUE(esperaMensaje());
        EXPECT_EQ(mensajes(), kVencimientoSinFecha.toStdString());
        EXPECT_FALSE(caja->isHidden());
        EXPECT_EQ(frm->MSFlexGrid2().TextMatrix(1, 6), antes);
        // Mended with a date day first.
        dialogos->clear();
        caja->setText(vence.toString(QStringLiteral("dd/MM/yyyy")));
        ASSERT_TRUE(teclaX(QStringLiteral("Return"), Qt::Key_Return));
        EXPECT_EQ(mensajes(), "");
        EXPECT_TRUE(caja->isHidden());
        EXPECT_EQ(frm->MSFlexGrid2().TextMatrix(1, 6), vence.toString(QStringLiteral("dd/MM/yyyy")));
    }

    // Bank 3's cheque C-778899 in portfolio, due 2027-01-02: the line shows 02/01/2027.
    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("VALT")));
    ASSERT_TRUE(escribe(2, 2, 2, QStringLiteral("3")));
    ASSERT_TRUE(escribe(2, 2, 4, QStringLiteral("C")));
    ASSERT_TRUE(escribe(2, 2, 5, QStringLiteral("778899"))) << mensajes();
    frm->BusquedaCodigo2()->hide();
    EXPECT_EQ(frm->MSFlexGrid2().TextMatrix(2, 6), QStringLiteral("02/01/2027"));
    // The order saved: the cheques' due dates as the lines show them.
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("1000")));
    const QString id = cierraConCajaYGraba(3);
    const QString sql = QStringLiteral("SELECT date(Vencimiento) FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal = %1 "
                                       "AND Numero = %2 AND NroComprobanteBancario LIKE %3")
                            .arg(db::sqlLiteral(id.left(4)), db::sqlLiteral(id.mid(4, 8)));
    EXPECT_EQ(valor(sql.arg(db::sqlLiteral(QStringLiteral("A-%")))), vence.toString(Qt::ISODate));
    EXPECT_EQ(valor(sql.arg(db::sqlLiteral(QStringLiteral("C-%")))), QStringLiteral("2027-01-02"));
}

// A received cheque that is not in the portfolio is refused; the clerk leaves it for the
// Documentos tab and the order stays, the box open on its cell; F2 refuses the order and takes
// the clerk back to it; Delete on the grid takes the line away, and the order is saved. The
// refusal used to hold the clerk in the box until Esc threw the whole order away.
TEST_F(RechazosX, ARefusedMeansLineNeverCostsTheOrder) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    aLaPantalla();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("VALT")));
    ASSERT_TRUE(escribe(2, 1, 2, QStringLiteral("3")));
    ASSERT_TRUE(escribe(2, 1, 4, QStringLiteral("C")));
    frm->BusquedaCodigo2()->hide();
    aceptaCentrosDeCosto();
    const QString ordenes = cuantasOrdenes();
    const QString debitos = total(TotalPago::Debitos);
    QLineEdit* caja = frm->txtEdit2Box();
    widgets::GridCellEditor* editor = frm->editor2();

    enCelda(1, 5);
    ASSERT_TRUE(escribeX(QStringLiteral("12345")));
    ASSERT_TRUE(teclaX(QStringLiteral("Return"), Qt::Key_Return));
    EXPECT_TRUE(esperaMensaje());
    EXPECT_EQ(mensajes(), kChequeInexistente.toStdString());
    ASSERT_FALSE(caja->isHidden());

    // Left for the Documentos tab: no second message, the box waits on its cell.
    dialogos->clear();
    ASSERT_TRUE(clicPestana(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm->Tab() == 0; }, testsupport::plazo(5000)));
    EXPECT_EQ(mensajes(), "");
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(caja->text(), QStringLiteral("12345"));
    EXPECT_EQ(total(TotalPago::Debitos), debitos);
    EXPECT_EQ(frm->MSFlexGrid1().TextMatrix(1, 2).trimmed(), QStringLiteral("00001301"));
    EXPECT_EQ(frm->MSFlexGrid2().TextMatrix(1, 0).trimmed(), QStringLiteral("VALT"));

    // F2 refuses the order for it and shows it.
    ASSERT_TRUE(teclaX(QStringLiteral("F2"), Qt::Key_F2));
    EXPECT_TRUE(esperaMensaje());
    EXPECT_EQ(mensajes(), kChequeInexistente.toStdString());
    EXPECT_EQ(cuantasOrdenes(), ordenes);
    EXPECT_EQ(frm->Tab(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == caja; }, testsupport::plazo(5000)));

    // Away and back: Delete on the grid takes the line, and its box, away.
    dialogos->clear();
    ASSERT_TRUE(clicPestana(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm->Tab() == 0; }, testsupport::plazo(5000)));
    ASSERT_TRUE(clicPestana(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm->Tab() == 1; }, testsupport::plazo(5000)));
    EXPECT_EQ(QApplication::focusWidget(), frm->grid2()) << QApplication::focusWidget()->metaObject()->className() << " " << QApplication::focusWidget()->objectName().toStdString() << " " << mensajes();
    ASSERT_TRUE(teclaX(QStringLiteral("Delete"), Qt::Key_Delete));
    EXPECT_EQ(mensajes(), "");
    EXPECT_FALSE(editor->isOpen());
    EXPECT_NE(frm->MSFlexGrid2().TextMatrix(1, 0).trimmed(), QStringLiteral("VALT"));

    // The order, paid in cash, is saved.
    EXPECT_FALSE(cierraConCajaYGraba(1).isEmpty());
    EXPECT_EQ(cuantasOrdenes().toInt(), ordenes.toInt() + 1);
}

// After a save the header's boxes but the supplier's are greyed: a click on Fecha and F5 look up
// no date and write none into it. It used to open "Seleccione la Fecha" and write the date.
TEST_F(RechazosX, F5AfterAClickOnAGreyedBoxLooksNothingUpForIt) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    aLaPantalla();
    cierraVentanasInesperadas();
    const QString id = grabaOrdenContado(QStringLiteral("00001301"));
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") +
                    db::sqlLiteral(id)),
              QStringLiteral("1"));
    QLineEdit* fecha = campoDe("FECHA");
    ASSERT_FALSE(fecha->isEnabled());
    const QString antes = fecha->text();
    dialogos->clear();
    ASSERT_TRUE(clicX(fecha));
    EXPECT_NE(frm->estado().mTextoActual, &frm->txtfields(5));
    // F5 has reached the program and what it queued has run: a date asked would be recorded.
    ASSERT_TRUE(teclaX(QStringLiteral("F5"), Qt::Key_F5));
    espera();
    for (const auto& c : dialogos->calls())
        EXPECT_NE(c.kind, testsupport::RecordedDialog::Kind::DateDialog) << c.title.toStdString();
    EXPECT_EQ(fecha->text(), antes);
}

// An order before any means line shows Total Pagado as every amount box shows a figure (it showed
// the Total box's 242000,00); Tab in a means line's due-date calendar takes the date into its cell,
// as in the header's, and the next key no longer goes into the calendar.
TEST_F(RechazosX, TotalPagadoIsAnAmountAndTabLeavesTheMeansCalendar) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    ASSERT_TRUE(reinicia(QStringLiteral("OPGConMedios")));
    abreConMarco();
    aLaPantalla();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    EXPECT_EQ(total(TotalPago::Cobrado), QStringLiteral("242.000,00"));

    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("BNA")));
    ASSERT_TRUE(escribe(2, 1, 4, QStringLiteral("A")));
    ASSERT_TRUE(escribe(2, 1, 5, QStringLiteral("14")));
    frm->BusquedaCodigo2()->hide();
    const QString vence = diaDemo().date().addDays(30).toString(QStringLiteral("dd/MM/yyyy"));
    dialogos->clear();
    enCelda(1, 6);
    ASSERT_TRUE(escribeX(QString(vence).remove(u'/')));
    ASSERT_TRUE(frm->BusquedaCodigo2()->isVisible() && frm->BusquedaCodigo2()->calendarioVisible());
    ASSERT_TRUE(teclaX(QStringLiteral("Tab"), Qt::Key_Tab));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm->txtEdit2Box()->isHidden(); }, testsupport::plazo(5000)));
    EXPECT_FALSE(frm->BusquedaCodigo2()->isVisible());
    EXPECT_EQ(frm->MSFlexGrid2().TextMatrix(1, 6), vence);
    EXPECT_EQ(mensajes(), "");
}

} // namespace
} // namespace caminotest
