// A value typed in an open box reaches its own line, or nothing, whatever the clerk does next with
// the mouse: a tick or untick in a list closes the box through its rule first, and a date typed
// over another is the date typed. Each road ends with the order saved and its rows read back.
#include "camino_fixture.h"

#include "controls/codesearch/busquedacodigo.h"
#include "herramientas.h"
#include "pantalla_wm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>

namespace caminotest {
namespace {

class EditorAbierto : public CaminoPago {
protected:
    static void espera() {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }

    // The clerk's click on an item's check box.
    void clicTilde(widgets::ListView* l, widgets::ListItem* it) {
        ASSERT_TRUE(it);
        l->scrollToItem(it);
        const QRect fila = l->visualItemRect(it);
        QStyleOptionViewItem opt;
        opt.initFrom(l);
        opt.rect = QRect(fila.left(), fila.top(), l->columnWidth(0), fila.height());
        opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        const QRect caja = l->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, l);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, caja.center());
        espera();
    }

    widgets::ListItem* itemCredito(const QString& tc, const QString& numero) {
        widgets::ListView* l = frm->lvwCreditos();
        for (int i = 1; i <= l->ListItemsCount(); ++i)
            if (l->ListItems(i)->Text().trimmed() == tc && l->ListItems(i)->SubItems(2) == numero)
                return l->ListItems(i);
        return nullptr;
    }

    // The box opened by the first key typed on the cell, the rest typed into whatever has the focus
    // (the box, or the code search its keys opened); no Enter.
    void tecleaSinEnter(int grilla, int fila, int col, const QString& texto) {
        frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
        irA(grilla, fila, col);
        QTest::keyClick(grilla == 1 ? frm->grid1() : frm->grid2(), texto.at(0).toLatin1());
        for (const QChar c : texto.mid(1)) {
            QWidget* foco = QApplication::focusWidget();
            ASSERT_TRUE(foco);
            QTest::keyClick(foco, c.toLatin1());
        }
        espera();
    }
};

// Three invoices ticked, 60500 typed over 1302's amount and 1302 unticked: the amount went into
// 1302's line, which went away with it; 1234 keeps its whole balance and base.
TEST_F(EditorAbierto, UntickingAVoucherTakesTheAmountTypedOnItsLineWithIt) {
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    for (const char* n : {"00001301", "00001302", "00001234"})
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QString::fromLatin1(n)));
    const int f1234 = filaDe(1, 2, QStringLiteral("00001234"));
    ASSERT_GT(f1234, 0);
    ASSERT_EQ(celda(1, f1234, 5), importe("121000"));
    ASSERT_EQ(celda(1, f1234, 6), importe("100000"));
    const Currency pagado1301 = celda(1, filaDe(1, 2, QStringLiteral("00001301")), 5);
    tecleaSinEnter(1, filaDe(1, 2, QStringLiteral("00001302")), 5, QStringLiteral("60500"));
    ASSERT_FALSE(frm->TxtEditBox()->isHidden());
    clicTilde(frm->lvwPendientes(), itemPendiente(QStringLiteral("FCC"), QStringLiteral("00001302")));

    EXPECT_FALSE(itemPendiente(QStringLiteral("FCC"), QStringLiteral("00001302"))->Checked());
    EXPECT_TRUE(frm->TxtEditBox()->isHidden());
    EXPECT_EQ(filaDe(1, 2, QStringLiteral("00001302")), -1);
    const int fila = filaDe(1, 2, QStringLiteral("00001234"));
    EXPECT_EQ(celda(1, fila, 5), importe("121000"));
    EXPECT_EQ(celda(1, fila, 6), importe("100000"));
    EXPECT_EQ(celda(1, filaDe(1, 2, QStringLiteral("00001301")), 5), pagado1301);

    const QString id = cierraConCajaYGraba(1);
    EXPECT_EQ(aplicado(id, QStringLiteral("00001234")), importe("121000"));
    EXPECT_EQ(aplicado(id, QStringLiteral("00001301")), pagado1301);
    EXPECT_EQ(aplicado(id, QStringLiteral("00001302")), Currency());
}

// CAJA typed in a new means line, no Enter, then the advance ticked: the cash line stays the
// clerk's, the advance comes in on a line of its own with its whole balance.
TEST_F(EditorAbierto, TickingACreditKeepsTheLineBeingTyped) {
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    frm->setTab(1);
    tecleaSinEnter(2, 1, 0, QStringLiteral("CAJA"));
    ASSERT_FALSE(frm->txtEdit2Box()->isHidden());
    clicTilde(frm->lvwCreditos(), itemCredito(QStringLiteral("PG"), QStringLiteral("00000011")));

    EXPECT_TRUE(itemCredito(QStringLiteral("PG"), QStringLiteral("00000011"))->Checked());
    EXPECT_TRUE(frm->txtEdit2Box()->isHidden());
    EXPECT_EQ(frm->grid2()->TextMatrix(1, 0), QStringLiteral("CAJA"));
    const int anticipo = filaDe(2, 0, QStringLiteral("PG"));
    EXPECT_EQ(anticipo, 2);
    EXPECT_EQ(celda(2, anticipo, 7), importe("15000"));

    const QString id = cierraConCajaYGraba(1);
    EXPECT_EQ(aplicado(id, QStringLiteral("00000011")), importe("15000"));
}

// A refused value in an open box stops a tick and a toolbar command, but never CANCELAR: its text is
// thrown away with the order, nothing judged.
TEST_F(EditorAbierto, ARefusedValueStopsOtherActionsButNotCancelar) {
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    const QString saldo = frm->grid1()->TextMatrix(1, 5);
    tecleaSinEnter(1, 1, 5, QStringLiteral("999999999"));
    const QString refusal = QStringLiteral("No puede superar el Saldo del Comprobante!!!");
    dialogos->clear();
    clicTilde(frm->lvwPendientes(), itemPendiente(QStringLiteral("FCC"), QStringLiteral("00001302")));
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_EQ(dialogos->calls().back().text, refusal);
    EXPECT_FALSE(itemPendiente(QStringLiteral("FCC"), QStringLiteral("00001302"))->Checked());
    EXPECT_EQ(QApplication::focusWidget(), frm->TxtEditBox());
    dialogos->clear();
    pulsa(QStringLiteral("IMPRESORA"));
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_EQ(dialogos->calls().back().text, refusal);
    EXPECT_EQ(frm->grid1()->TextMatrix(1, 5), saldo);

}

// A tick that reaches the list by no press (a key, the program) with a box still open never takes
// the box's line as the list's empty one.
TEST_F(EditorAbierto, AListNeverFillsTheLineABoxIsTypingIn) {
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    frm->setTab(1);
    tecleaSinEnter(2, 1, 0, QStringLiteral("CAJA"));
    ASSERT_FALSE(frm->txtEdit2Box()->isHidden());
    itemCredito(QStringLiteral("PG"), QStringLiteral("00000011"))->setCheckState(0, Qt::Checked);
    espera();
    EXPECT_EQ(frm->grid2()->TextMatrix(1, 0), QString());
    EXPECT_EQ(frm->grid2()->TextMatrix(2, 0), QStringLiteral("PG"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    espera();
    EXPECT_EQ(frm->grid2()->TextMatrix(1, 0), QStringLiteral("CAJA"));
    EXPECT_EQ(celda(2, 2, 7), importe("15000"));
}

// A credit note, cash and an own cheque; 5000 typed over the cash and the note unticked: the cash
// is 5.000, the cheque keeps its 2.000 and the note's line is gone.
TEST_F(EditorAbierto, UntickingACreditLeavesTheAmountTypedOnItsOwnLine) {
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    frm->setTab(1);
    widgets::ListItem* nota = itemCredito(QStringLiteral("NCC"), QStringLiteral("00000321"));
    ASSERT_TRUE(nota);
    nota->setCheckState(0, Qt::Checked);
    ASSERT_EQ(frm->grid2()->TextMatrix(1, 0), QStringLiteral("NCC"));
    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 2, 7, QStringLiteral("1000")));
    irA(2, 3, 0);
    const QString vence = platform::Date().addDays(8).toString(QStringLiteral("dd/MM/yyyy"));
    for (const QString& t : {QStringLiteral("BNA"), QStringLiteral("A"), QStringLiteral("14"), vence,
                             QStringLiteral("2000"), QString()})
        ASSERT_TRUE(teclea(2, t)) << t.toStdString();
    tecleaSinEnter(2, 2, 7, QStringLiteral("5000"));
    ASSERT_FALSE(frm->txtEdit2Box()->isHidden());
    clicTilde(frm->lvwCreditos(), nota);

    EXPECT_FALSE(nota->Checked());
    EXPECT_EQ(filaDe(2, 0, QStringLiteral("NCC")), -1);
    const int caja = filaDe(2, 0, QStringLiteral("CAJA")), cheque = filaDe(2, 0, QStringLiteral("BNA"));
    ASSERT_GT(caja, 0);
    ASSERT_GT(cheque, 0);
    EXPECT_EQ(celda(2, caja, 7), importe("5000"));
    EXPECT_EQ(celda(2, cheque, 7), importe("2000"));

    const int vacia = filaDe(2, 0, QString());
    const QString id = cierraConCajaYGraba(vacia > 0 ? vacia : frm->grid2()->Rows());
    const QString asiento =
        QStringLiteral(" FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal + Numero + Letra = ") + db::sqlLiteral(id);
    EXPECT_EQ(monto(QStringLiteral("SELECT SUM(Importe)") + asiento + QStringLiteral(" AND ChPropio = 1")),
              importe("2000"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + asiento + QStringLiteral(" AND Importe = 5000")),
              QStringLiteral("1"));
    EXPECT_EQ(aplicado(id, QStringLiteral("00000321")), Currency());
}

QLineEdit* campoFecha(FrmMvPagos& f) {
    for (int i = 0; i < 60; ++i)
        if (f.campo(i)->property("DataField").toString().compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0)
            return f.campo(i);
    return nullptr;
}

// The order's date selected and typed over, digit after digit (the calendar its first digit
// opens takes the rest), then a click on a voucher's tick.
class FechaTecleada : public EditorAbierto {
protected:
    QLineEdit* tecleaFecha(const QString& digitos) {
        QLineEdit* fecha = campoFecha(*frm);
        EXPECT_NE(fecha, nullptr);
        if (!fecha) return nullptr;
        frm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm));
        fecha->setFocus();
        fecha->selectAll();
        espera();
        for (const QChar c : digitos) {
            QWidget* foco = QApplication::focusWidget();
            QTest::keyClick(foco ? foco : fecha, c.toLatin1());
            espera();
        }
        return fecha;
    }
};

TEST_F(FechaTecleada, LeftByAClickTheOrderIsSavedWithTheDateTyped) {
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    const QDate hoy = platform::Date();
    const QDate dia = hoy.day() == 1 ? hoy.addDays(-1) : QDate(hoy.year(), hoy.month(), 1);
    QLineEdit* fecha = tecleaFecha(dia.toString(QStringLiteral("ddMMyyyy")));
    ASSERT_TRUE(fecha);
    clicTilde(frm->lvwPendientes(), itemPendiente(QStringLiteral("FCC"), QStringLiteral("00001301")));
    EXPECT_EQ(fecha->text(), dia.toString(QStringLiteral("dd/MM/yyyy")));
    ASSERT_TRUE(itemPendiente(QStringLiteral("FCC"), QStringLiteral("00001301"))->Checked());

    const QString id = cierraConCajaYGraba(1);
    const QString iso = dia.toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(valor(QStringLiteral("SELECT substr(Fecha, 1, 10) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") +
                    db::sqlLiteral(id)),
              iso);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal + Numero + "
                                   "Letra = %1 AND substr(Fecha, 1, 10) <> %2")
                        .arg(db::sqlLiteral(id), db::sqlLiteral(iso))),
              QStringLiteral("0"));
}

// A date that is no date, left by a click: refused with the message Enter gives, the clerk kept on
// it, the tick not made and no error from the totals.
TEST_F(FechaTecleada, AnImpossibleDateLeftByAClickIsRefused) {
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    const QString antes = campoFecha(*frm)->text();
    QLineEdit* fecha = tecleaFecha(QStringLiteral("31022026"));
    ASSERT_TRUE(fecha);
    dialogos->clear();
    widgets::ListItem* factura = itemPendiente(QStringLiteral("FCC"), QStringLiteral("00001301"));
    clicTilde(frm->lvwPendientes(), factura);
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("La Fecha Ingresada no es valida!!!"));
    for (const auto& c : dialogos->calls())
        EXPECT_FALSE(c.text.contains(QStringLiteral("ObtieneTotales"))) << c.text.toStdString();
    EXPECT_FALSE(factura->Checked());
    EXPECT_EQ(QApplication::focusWidget(), fecha);
    EXPECT_NE(fecha->text(), antes);
}

// Esc in the calendar throws the digits typed away: the date is the one it was, never a date made
// of its first digit and the old text, and the next click is not judged.
TEST_F(FechaTecleada, EscGivesBackTheDateAsItWas) {
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    const QString antes = campoFecha(*frm)->text();
    QLineEdit* fecha = tecleaFecha(QStringLiteral("0112"));
    ASSERT_TRUE(fecha);
    ASSERT_NE(QApplication::focusWidget(), fecha);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    espera();
    EXPECT_EQ(fecha->text(), antes);
    dialogos->clear();
    clicTilde(frm->lvwPendientes(), itemPendiente(QStringLiteral("FCC"), QStringLiteral("00001301")));
    EXPECT_TRUE(itemPendiente(QStringLiteral("FCC"), QStringLiteral("00001301"))->Checked());
    EXPECT_EQ(fecha->text(), antes);
}

// The due date of an own cheque double-clicked, typed over and left by a click on the grid's empty
// space: the cheque is saved due on the date typed.
TEST_F(EditorAbierto, AChequesDueDateTypedOverAndLeftByAClickIsTheDateTyped) {
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    frm->setTab(1);
    const QDate vence = platform::Date().addDays(8), tecleada = vence.addDays(1);
    irA(2, 1, 0);
    for (const QString& t : {QStringLiteral("BNA"), QStringLiteral("A"), QStringLiteral("14"),
                             vence.toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("2000"), QString()})
        ASSERT_TRUE(teclea(2, t)) << t.toStdString();
    widgets::FlexGrid* g = frm->grid2();
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
    g->setFocus();
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 6)).center());
    espera();
    ASSERT_FALSE(frm->txtEdit2Box()->isHidden());
    for (const QChar c : tecleada.toString(QStringLiteral("ddMMyyyy"))) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_TRUE(foco);
        QTest::keyClick(foco, c.toLatin1());
        espera();
    }
    dialogos->clear();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(20, g->viewport()->height() - 5));
    espera();
    EXPECT_TRUE(frm->txtEdit2Box()->isHidden());
    EXPECT_EQ(g->TextMatrix(1, 6), tecleada.toString(QStringLiteral("dd/MM/yyyy")));

    const QString id = cierraConCajaYGraba(2);
    EXPECT_EQ(valor(QStringLiteral("SELECT substr(Vencimiento, 1, 10) FROM MV_ASIENTOS WHERE TC = 'PG' AND "
                                   "Sucursal + Numero + Letra = %1 AND ChPropio = 1")
                        .arg(db::sqlLiteral(id))),
              tecleada.toString(QStringLiteral("yyyy-MM-dd")));
}

// A day double-clicked in the calendar reaches the date box as its mask holds it (17/01/2027),
// and a digit typed at its end gives a date, never "17/1 /027".
TEST_F(FechaTecleada, ADayPickedInTheCalendarFitsTheDateBox) {
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    QLineEdit* fecha = tecleaFecha(QStringLiteral("1"));
    ASSERT_TRUE(fecha);
    BusquedaCodigo* b = frm->BusquedaCodigo1();
    ASSERT_TRUE(b->calendarioVisible());
    b->CmbMes->setCurrentText(QStringLiteral("Enero"));
    b->CmbAnio->setCurrentText(QStringLiteral("2027"));
    b->ArmarAlmanaque(1, 2027);
    QToolButton* dia = b->OptDia[size_t(b->IndCaption(QStringLiteral("17")))];
    QTest::mouseDClick(dia, Qt::LeftButton);
    espera();
    EXPECT_EQ(fecha->text(), QStringLiteral("17/01/2027"));
    QTest::mouseClick(fecha, Qt::LeftButton, {}, QPoint(fecha->width() - 3, fecha->height() / 2));
    fecha->end(false);
    QTest::keyClick(fecha, Qt::Key_8);
    espera();
    EXPECT_EQ(fecha->text(), QStringLiteral("17/01/2028"));
    b->hide();
}

// The discount box's rule runs on every road to the save: a text pasted that is no amount, or a
// negative discount typed, and F2 at once; refused with its message, the clerk kept on the box,
// nothing saved. Tab refuses them the same.
TEST_F(EditorAbierto, TheDiscountIsJudgedOnTheWayToTheSave) {
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("1000")));
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
    const auto antes = foto();
    QLineEdit* descuento = frm->TxtTot(TotalPago::Descuentos);
    const struct {
        const char* texto;
        bool pegado;
        QString mensaje;
    } casos[] = {
        {"$1000", true, QStringLiteral("Campo Importe: Se requiere un valor numerico")},
        {"-1000", false, QStringLiteral("Descuentos: el importe no puede ser negativo")},
    };
    for (const auto& c : casos) {
        for (const bool conF2 : {true, false}) {
            descuento->setFocus();
            descuento->selectAll();
            if (c.pegado) {
                QGuiApplication::clipboard()->setText(QString::fromLatin1(c.texto));
                QTest::keySequence(descuento, QKeySequence::Paste);
            } else {
                QTest::keyClicks(descuento, QString::fromLatin1(c.texto));
            }
            ASSERT_EQ(descuento->text(), QString::fromLatin1(c.texto));
            dialogos->clear();
            if (conF2)
                grabar();
            else
                QTest::keyClick(descuento, Qt::Key_Tab);
            espera();
            ASSERT_FALSE(dialogos->calls().empty()) << c.texto;
            EXPECT_EQ(dialogos->calls().back().text, c.mensaje) << c.texto << conF2;
            EXPECT_EQ(QApplication::focusWidget(), descuento) << c.texto << conF2;
            EXPECT_TRUE(foto() == antes) << c.texto;
            descuento->setText(QStringLiteral("0"));
        }
    }
}

// Keys sent through the X server at 5 ms a key, as a fast clerk types them: an own cheque's
// series, Enter, its number, Enter; then CAJA, Enter, an amount, Enter. Every key lands in the
// cell the Enter before it moved to, 50 rounds in a row. (Keys sent inside the process arrive one
// by one and would never show it.)
TEST_F(EditorAbierto, FastKeysThroughTheXServerLandWhereTheCursorIs) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    frm->setTab(1);
    const QString xdotool = testsupport::herramienta(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) return;
    widgets::FlexGrid* g = frm->grid2();
    auto teclea = [&](const QStringList& orden, const QString& destino) {
        frm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm));
        QProcess x;
        x.start(xdotool, orden);
        EXPECT_TRUE(QTest::qWaitFor([&] { return x.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(x.exitCode(), 0) << x.readAllStandardError().toStdString();
        // Every key handled: the cursor where the last Enter sends it, the box closed.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return celdaActual(2) == destino && frm->txtEdit2Box()->isHidden(); }, 5000))
            << celdaActual(2).toStdString() << " box " << frm->txtEdit2Box()->isVisible() << ' '
            << frm->txtEdit2Box()->text().toStdString() << " search " << frm->BusquedaCodigo2()->isVisible() << ' '
            << frm->BusquedaCodigo2()->TxtBusqueda->text().toStdString() << " focus "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "-");
        QTest::qWait(50);
    };
    // One xdotool call, 5 ms between keys.
    auto teclas = [](const char* lista) {
        return QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("5")} +
               QString::fromLatin1(lista).split(u' ');
    };
    auto linea = [&](int fila) {
        if (g->Rows() <= fila) g->setRows(fila + 1);
        g->setFocus();
        g->setRow(fila);
        g->setCol(0);
    };
    for (int ronda = 0; ronda < 50 && !HasFailure(); ++ronda) {
        SCOPED_TRACE(ronda);
        g->setRows(2);
        for (int c = 0; c < g->Cols(); ++c)
            g->setTextMatrix(1, c, QString());
        linea(1);
        teclea(teclas("B N A Return A Return 1 3 Return"), QStringLiteral("1,6"));
        EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("BNA"));
        EXPECT_EQ(g->TextMatrix(1, 4), QStringLiteral("A"));
        EXPECT_EQ(g->TextMatrix(1, 5), QStringLiteral("13"));
        EXPECT_EQ(g->TextMatrix(1, 6).remove(u'/').trimmed(), QString());
        linea(2);
        teclea(teclas("C A J A Return 7 7 Return"), QStringLiteral("3,0"));
        EXPECT_EQ(g->TextMatrix(2, 0), QStringLiteral("CAJA"));
        EXPECT_EQ(celda(2, 2, 7), importe("77"));
        frm->BusquedaCodigo2()->hide();
    }
}

} // namespace
} // namespace caminotest
