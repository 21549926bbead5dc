// The header's boxes and the lists F5 opens, worked from the keyboard on a real X screen with a
// window manager, keys through the X server: Tab and Shift+Tab leave a date or withholding code
// typed into its code search or calendar, judged, and the next key goes to the next box; F2 with
// the search open saves, or says why not.
#include "camino_teclas_x.h"

#include "herramientas.h"
#include "pantalla_wm.h"
#include "plazos.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>

namespace caminotest {
namespace {

class TecladoX : public TeclasX {
protected:
    QString ultimoMensaje() { return dialogos->calls().empty() ? QString() : dialogos->calls().back().text; }
    static QString nombre(const QWidget* w) {
        if (!w) return QStringLiteral("<none>");
        return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() + u' ' +
               w->property("DataField").toString();
    }
    // The control Tab or Shift+Tab reaches from the box when nothing was typed in it.
    QWidget* siguienteDe(QLineEdit* caja, const QString& salida, int clave) {
        frm->BusquedaCodigo1()->hide();
        frm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm));
        caja->setFocus();
        espera();
        teclaX(salida, clave);
        QWidget* w = QApplication::focusWidget();
        EXPECT_NE(w, caja);
        frm->BusquedaCodigo1()->hide();
        return w;
    }
    // The digit typed into the next box taken back: Esc in the code search it opened there.
    void dejaSiguiente() {
        if (frm->BusquedaCodigo1()->isVisible()) {
            ASSERT_TRUE(teclaX(QStringLiteral("Escape"), Qt::Key_Escape));
        }
        EXPECT_FALSE(frm->BusquedaCodigo1()->isVisible());
    }
    // The clerk's click on the box, all of it selected and the text typed over it: the first key
    // opens the box's code search or calendar, which takes the rest.
    void tecleaEn(QLineEdit* caja, const QString& texto) {
        frm->BusquedaCodigo1()->hide();
        ASSERT_TRUE(clicX(caja));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == caja; }, testsupport::plazo(10000)))
            << nombre(QApplication::focusWidget()).toStdString() << " active " << nombre(QApplication::activeWindow()).toStdString() << " modal " << nombre(QApplication::activeModalWidget()).toStdString() << " vis " << caja->isVisible();
        ASSERT_TRUE(teclaX(QStringLiteral("ctrl+a"), Qt::Key_A));
        ASSERT_TRUE(escribeX(texto));
    }
};


const QString kSinRetencion = QStringLiteral("Codigo de Retencion inexistente!!!");
const QString kPagoAntes = QStringLiteral("La Fecha de Pago debe ser superior o igual a la Fecha del comprobante");

// A date typed into Fecha or Fecha Pago goes on in its calendar; Tab or Shift+Tab leaves the box
// with that date, judged, and the focus where the same key takes it from the box; the next digit
// goes there and leaves the date alone. A date refused keeps the clerk on the box, with its message.
TEST_F(TecladoX, TabLeavesATypedDateAndTheNextKeyGoesOn) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    ASSERT_TRUE(reinicia(QStringLiteral("OPGConMedios")));
    abreConMarco();
    aLaPantalla();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    const QDate hoy = diaDemo().date();
    const struct {
        const char* campo;
        QDate fecha;
    } casos[] = {{"FECHA", hoy}, {"VENCIMIENTO", hoy.addDays(10)}};
    const struct {
        const char* tecla;
        int clave;
    } salidas[] = {{"Tab", Qt::Key_Tab}, {"shift+Tab", Qt::Key_Backtab}};
    for (const auto& c : casos)
        for (const auto& s : salidas) {
            SCOPED_TRACE(std::string(c.campo) + ' ' + s.tecla);
            QLineEdit* caja = campoDe(c.campo);
            ASSERT_TRUE(caja);
            QWidget* siguiente = siguienteDe(caja, QString::fromLatin1(s.tecla), s.clave);
            dialogos->clear();
            tecleaEn(caja, c.fecha.toString(QStringLiteral("ddMMyyyy")));
            const QString fecha = c.fecha.toString(QStringLiteral("dd/MM/yyyy"));
            BusquedaCodigo* calendario = frm->BusquedaCodigo1();
            ASSERT_TRUE(calendario->isVisible() && calendario->calendarioVisible());
            ASSERT_EQ(calendario->TxtBusqueda->text(), fecha);
            ASSERT_TRUE(teclaX(QString::fromLatin1(s.tecla), s.clave));
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == siguiente; },
                                        testsupport::plazo(5000)))
                << nombre(QApplication::focusWidget()).toStdString() << " instead of "
                << nombre(siguiente).toStdString();
            EXPECT_EQ(caja->text(), fecha);
            EXPECT_FALSE(calendario->isVisible());
            ASSERT_TRUE(teclaX(QStringLiteral("9"), Qt::Key_9));
            EXPECT_EQ(caja->text(), fecha);
            EXPECT_EQ(mensajes(), "");
            dejaSiguiente();
        }

    // Fecha Pago before Fecha, typed and left with Tab: refused, the clerk stays on it.
    QLineEdit* pago = campoDe("VENCIMIENTO");
    dialogos->clear();
    tecleaEn(pago, hoy.addDays(-1).toString(QStringLiteral("ddMMyyyy")));
    ASSERT_TRUE(teclaX(QStringLiteral("Tab"), Qt::Key_Tab));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogos->calls().empty(); }, testsupport::plazo(5000)));
    EXPECT_EQ(ultimoMensaje(), kPagoAntes);
    EXPECT_EQ(QApplication::focusWidget(), pago);
    EXPECT_EQ(pago->text(), hoy.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
}

// A withholding code typed into its code search: Tab or Shift+Tab takes it into the box, judged,
// and moves on; the next digit leaves it alone. A code that is none keeps the clerk on the box.
TEST_F(TecladoX, TabLeavesATypedWithholdingCodeJudged) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    aLaPantalla();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    frm->setTab(1);
    QLineEdit* gan = campoDe("RETGAN_IdRetencion");
    ASSERT_TRUE(gan);
    const struct {
        const char* tecla;
        int clave;
        const char* codigo;
    } casos[] = {{"Tab", Qt::Key_Tab, "3"}, {"shift+Tab", Qt::Key_Backtab, "11"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecla);
        QWidget* siguiente = siguienteDe(gan, QString::fromLatin1(c.tecla), c.clave);
        dialogos->clear();
        tecleaEn(gan, QString::fromLatin1(c.codigo));
        ASSERT_TRUE(frm->BusquedaCodigo1()->isVisible());
        ASSERT_TRUE(teclaX(QString::fromLatin1(c.tecla), c.clave));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == siguiente; },
                                    testsupport::plazo(5000)))
            << nombre(QApplication::focusWidget()).toStdString() << " instead of " << nombre(siguiente).toStdString();
        EXPECT_EQ(gan->text(), QLatin1String(c.codigo));
        ASSERT_TRUE(teclaX(QStringLiteral("9"), Qt::Key_9));
        EXPECT_EQ(gan->text(), QLatin1String(c.codigo));
        EXPECT_EQ(mensajes(), "");
        dejaSiguiente();
    }
    dialogos->clear();
    tecleaEn(gan, QStringLiteral("99"));
    ASSERT_TRUE(teclaX(QStringLiteral("Tab"), Qt::Key_Tab));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogos->calls().empty(); }, testsupport::plazo(5000)));
    EXPECT_EQ(ultimoMensaje(), kSinRetencion);
    EXPECT_EQ(QApplication::focusWidget(), gan);
}

// F2 while the calendar of Fecha Pago is open: a date before Fecha is refused with its message and
// nothing is saved; a good one is saved as typed.
TEST_F(TecladoX, F2WithTheCalendarOpenJudgesTheDateAndSaves) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    ASSERT_TRUE(reinicia(QStringLiteral("OPGConMedios")));
    abreConMarco();
    aLaPantalla();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    Currency resto = gFunciones().TextoAImporte(total(TotalPago::Debitos));
    for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
        resto -= gFunciones().TextoAImporte(total(t));
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 1, 7, resto.toString(2, false)));
    frm->BusquedaCodigo2()->hide();
    const QString orden = idEnPantalla();
    const QString guardadas =
        QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'OPG' AND IdComprobante = ") + db::sqlLiteral(orden);
    aceptaCentrosDeCosto();
    QLineEdit* pago = campoDe("VENCIMIENTO");
    const QDate hoy = diaDemo().date();

    dialogos->clear();
    tecleaEn(pago, hoy.addDays(-1).toString(QStringLiteral("ddMMyyyy")));
    ASSERT_TRUE(frm->BusquedaCodigo1()->calendarioVisible());
    ASSERT_TRUE(teclaX(QStringLiteral("F2"), Qt::Key_F2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogos->calls().empty(); }, testsupport::plazo(5000)));
    EXPECT_EQ(ultimoMensaje(), kPagoAntes);
    EXPECT_EQ(QApplication::focusWidget(), pago);
    EXPECT_EQ(valor(guardadas), QStringLiteral("0"));

    const QDate fecha = hoy.addDays(14);
    dialogos->clear();
    tecleaEn(pago, fecha.toString(QStringLiteral("ddMMyyyy")));
    ASSERT_TRUE(frm->BusquedaCodigo1()->calendarioVisible());
    ASSERT_TRUE(teclaX(QStringLiteral("F2"), Qt::Key_F2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return valor(guardadas) == QLatin1String("1"); }, testsupport::plazo(30000)))
        << mensajes();
    EXPECT_EQ(valor(QStringLiteral("SELECT date(FechaEstInicio) FROM V_MV_CPTE WHERE TC = 'OPG' AND IdComprobante = ") +
                    db::sqlLiteral(orden)),
              fecha.toString(Qt::ISODate));
}


// A date typed month first into Fecha's calendar is read day first, as every typed date: refused
// with the date rule's message however the calendar is left (Enter, Tab, F2), and nothing saved.
TEST_F(TecladoX, AMonthFirstDateFromTheCalendarIsRefusedAndNothingIsSaved) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    aLaPantalla();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    ASSERT_TRUE(pagaEnEfectivo());
    frm->BusquedaCodigo2()->hide();
    aceptaCentrosDeCosto();
    const QString guardadas = QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG'");
    const QString antes = valor(guardadas);
    QLineEdit* fecha = campoDe("FECHA");
    const QString hoy = fecha->text();
    const struct {
        const char* tecla;
        int clave;
    } salidas[] = {{"Return", Qt::Key_Return}, {"Tab", Qt::Key_Tab}, {"F2", Qt::Key_F2}};
    for (const auto& s : salidas) {
        SCOPED_TRACE(s.tecla);
        dialogos->clear();
        tecleaEn(fecha, QStringLiteral("05132026"));
        ASSERT_TRUE(frm->BusquedaCodigo1()->calendarioVisible());
        // Never turned into the 13th of May.
        EXPECT_EQ(frm->BusquedaCodigo1()->TxtBusqueda->text(), QStringLiteral("05/13/2026"));
        ASSERT_TRUE(teclaX(QString::fromLatin1(s.tecla), s.clave));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogos->calls().empty(); }, testsupport::plazo(5000)));
        EXPECT_EQ(mensajes(), QStringLiteral("La Fecha Ingresada no es valida!!!").toStdString());
        EXPECT_EQ(valor(guardadas), antes);
        EXPECT_EQ(QApplication::focusWidget(), fecha) << nombre(QApplication::focusWidget()).toStdString();
        // Today's date pasted again, taken.
        dialogos->clear();
        frm->BusquedaCodigo1()->hide();
        fecha->setFocus();
        fecha->selectAll();
        QGuiApplication::clipboard()->setText(hoy);
        ASSERT_TRUE(teclaX(QStringLiteral("ctrl+v"), Qt::Key_V));
        ASSERT_TRUE(teclaX(QStringLiteral("Tab"), Qt::Key_Tab));
        EXPECT_EQ(fecha->text(), hoy);
        EXPECT_EQ(mensajes(), std::string());
    }
}


// A date typed over the calendar's whole text, selected with Ctrl+A once the calendar is open,
// replaces it digit by digit; each digit used to land on the year's last one, making another
// date that Enter took without a word.
TEST_F(TecladoX, ADateTypedOverTheCalendarsSelectionReplacesIt) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    aLaPantalla();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    QLineEdit* fecha = campoDe("FECHA");
    ASSERT_TRUE(fecha);
    // Today's date: the cash box is open only for it.
    const QDate hoy = QDate::fromString(fecha->text(), QStringLiteral("dd/MM/yyyy"));
    ASSERT_TRUE(hoy.isValid()) << fecha->text().toStdString();
    tecleaEn(fecha, QStringLiteral("0"));
    ASSERT_TRUE(frm->BusquedaCodigo1()->calendarioVisible());
    ASSERT_TRUE(teclaX(QStringLiteral("ctrl+a"), Qt::Key_A));
    ASSERT_TRUE(escribeX(hoy.toString(QStringLiteral("ddMMyyyy"))));
    EXPECT_EQ(frm->BusquedaCodigo1()->TxtBusqueda->text(), hoy.toString(QStringLiteral("dd/MM/yyyy")));
    ASSERT_TRUE(teclaX(QStringLiteral("Return"), Qt::Key_Return));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frm->BusquedaCodigo1()->isVisible(); }, testsupport::plazo(5000)));
    EXPECT_EQ(fecha->text(), hoy.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(mensajes(), std::string());
}


// Delete through the X server (whose text is DEL) deletes in the header's date box and in the
// order mode's amount box, as Backspace does.
TEST_F(TecladoX, DeleteAndBackspaceDeleteInTheDateAndAmountBoxes) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    ASSERT_TRUE(reinicia(QStringLiteral("OPGConMedios")));
    abreConMarco();
    aLaPantalla();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    const struct {
        const char* campo;
        const char* texto;
        const char* sinPrimero;
    } casos[] = {{"TOTAL", "123", "23"}, {"FECHA", "01/02/2025", "1/02/2025"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        QLineEdit* caja = campoDe(c.campo);
        ASSERT_TRUE(caja);
        frm->BusquedaCodigo1()->hide();
        frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
        caja->setFocus();
        caja->setText(QLatin1String(c.texto));
        espera();
        ASSERT_TRUE(teclaX(QStringLiteral("Home"), Qt::Key_Home));
        frm->BusquedaCodigo1()->hide();
        caja->setFocus();
        ASSERT_TRUE(teclaX(QStringLiteral("Delete"), Qt::Key_Delete));
        EXPECT_EQ(caja->text(), QLatin1String(c.sinPrimero));
        frm->BusquedaCodigo1()->hide();
        caja->setFocus();
        ASSERT_TRUE(teclaX(QStringLiteral("End"), Qt::Key_End));
        const QString antes = caja->text();
        ASSERT_TRUE(teclaX(QStringLiteral("BackSpace"), Qt::Key_Backspace));
        EXPECT_NE(caja->text(), antes);
    }
}

} // namespace
} // namespace caminotest
