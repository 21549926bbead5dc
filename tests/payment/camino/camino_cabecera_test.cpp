// The header's boxes on a real X screen with a window manager, keys and mouse through the X server:
// F5 opens one list, whose choice fills only the box that asked; a date or withholding code that
// was pasted, dropped or refused passes its rule on every way out of its box; a paste or a drop
// longer than the box is refused, never cut (the drop given inside the process).
#include "camino_fixture.h"

#include "herramientas.h"
#include "lookup/ui/lib_frmcons3.h"
#include "pantalla_wm.h"
#include "plazos.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace caminotest {
namespace {

class CabeceraX : public CaminoX {
protected:
    // A key as the clerk presses it, on the window active.
    bool teclaX(const QString& tecla) {
        frm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm));
        return xdo({QStringLiteral("key"), tecla});
    }

    // The pointer over a point of a widget, then the buttons clicked there.
    bool clicX(QWidget* w, QPoint donde, const QStringList& botones = {QStringLiteral("1")}) {
        const QPoint p = w->mapToGlobal(donde);
        QStringList orden{QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                          QString::number(p.y())};
        for (const QString& b : botones)
            orden << QStringLiteral("click") << b;
        return xdo(orden);
    }

    QLineEdit* campoDe(const char* dataField) {
        for (int i = 0; i < 13; ++i)
            if (frm->campo(i)->property("DataField").toString().compare(QLatin1String(dataField),
                                                                         Qt::CaseInsensitive) == 0)
                return frm->campo(i);
        return nullptr;
    }

    QString ultimoMensaje() { return dialogos->calls().empty() ? QString() : dialogos->calls().back().text; }
};
// The same header without the X server: what is given to the window inside the process.
using Cabecera = CabeceraX;

// Every list the lookup opens is counted; the first one chooses the row that holds `elegir`, any
// other is cancelled.
class ListasAbiertas : public QObject {
public:
    ListasAbiertas(QObject* padre, QString elegir) : QObject(padre), m_elegir(std::move(elegir)) {
        auto* reloj = new QTimer(this);
        connect(reloj, &QTimer::timeout, this, [this] { mira(); });
        reloj->start(20);
    }
    QStringList vistas;

private:
    void mira() {
        auto* lista = qobject_cast<Lib_FrmCons3*>(QApplication::activeModalWidget());
        if (!lista || !lista->isVisible() || lista == m_ultima) return;
        m_ultima = lista;
        vistas << lista->windowTitle();
        if (vistas.size() > 1) {
            lista->cmdCancelar_Click();
            return;
        }
        widgets::ListView* l = lista->ListView1;
        for (int i = 1; i <= l->ListItemsCount(); ++i) {
            widgets::ListItem* it = l->ListItems(i);
            bool es = it->Text().contains(m_elegir);
            for (int c = 1; c < l->columnCount() && !es; ++c)
                es = it->SubItems(c).contains(m_elegir);
            if (!es) continue;
            l->setSelectedItem(it);
            lista->CmdAceptar_Click();
            return;
        }
        QString filas;
        for (int i = 1; i <= l->ListItemsCount() && i < 4; ++i) {
            filas += l->ListItems(i)->Text() + u'|';
            for (int c = 1; c < l->columnCount(); ++c)
                filas += l->ListItems(i)->SubItems(c) + u'|';
            filas += u'\n';
        }
        ADD_FAILURE() << "no row holds " << m_elegir.toStdString() << " in " << l->ListItemsCount() << " rows\n"
                      << filas.toStdString();
        lista->cmdCancelar_Click();
    }
    QString m_elegir;
    QPointer<Lib_FrmCons3> m_ultima;
};

// F5 in the supplier's box and in the Ganancias and IVA code boxes: one list each, and its choice
// goes into that box only.
TEST_F(CabeceraX, F5OpensOneListWhoseChoiceFillsTheBoxThatAsked) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.102"));
    dialogos->clear();
    const struct {
        const char* campo;
        const char* fila;
        const char* queda;
        int pestana;
    } casos[] = {
        // The supplier's list starts from the text in its box: none, every supplier.
        {"CABCUENTA", "O'Higgins", "2.1.01.102", 0},
        {"RETGAN_IdRetencion", "GANANCIAS - HONORARIOS", "3", 1},
        {"RETIVA_IdRetencion", "IVA - RESOLUCION GENERAL", "4", 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        frm->setTab(c.pestana);
        QLineEdit* caja = campoDe(c.campo);
        ASSERT_TRUE(caja);
        QStringList antes;
        for (int i = 0; i < 13; ++i)
            antes << frm->campo(i)->text();
        frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
        caja->setFocus();
        if (c.pestana == 0) caja->clear();
        espera();
        ListasAbiertas listas(frm, QString::fromLatin1(c.fila));
        ASSERT_TRUE(teclaX(QStringLiteral("F5")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !listas.vistas.isEmpty(); }, 10000));
        // Time for a second list to come, were one to come.
        QTest::qWait(500);
        espera();
        EXPECT_EQ(listas.vistas.size(), 1) << listas.vistas.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(caja->text().trimmed(), QLatin1String(c.queda));
        // The supplier's rule fills the header again; a code's fills nothing else.
        for (int i = 0; i < 13 && c.pestana == 1; ++i) {
            if (frm->campo(i) == caja) continue;
            EXPECT_EQ(frm->campo(i)->text(), antes[i]) << frm->campo(i)->property("DataField").toString().toStdString();
        }
        frm->BusquedaCodigo1()->hide();
    }
}

const QString kNoValida = QStringLiteral("La Fecha Ingresada no es valida!!!");
const QString kSinRetencion = QStringLiteral("Codigo de Retencion inexistente!!!");

// A date pasted, or refused by its rule on Enter, and left by Tab or Shift+Tab: its rule runs as
// for a click away, and the clerk stays on it while it is refused; a good one pasted goes on. Fecha
// (refused: the day the cash box closed), and Fecha Pago in the order mode (refused: the day before
// Fecha).
TEST_F(CabeceraX, TabLeavesNoPastedOrRefusedDateUnjudged) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    const QString ayer = diaDemo().date().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    for (const char* modo : {"", "OPGConMedios"}) {
        SCOPED_TRACE(modo);
        if (*modo) {
            // The new session asks the agency for the supplier's rate again.
            rentas.answers.push_back({200, respuestaRentas("2.50")});
            ASSERT_TRUE(reinicia(QString::fromLatin1(modo)));
        }
        abreConMarco();
        eligeProveedor(QStringLiteral("2.1.01.101"));
        dialogos->clear();
        const struct {
            const char* campo;
            QString rechazo;
        } campos[] = {
            {"FECHA", QStringLiteral("La caja 1 se encuentra cerrada para la fecha ") + ayer},
            {"VENCIMIENTO", QStringLiteral("La Fecha de Pago debe ser superior o igual a la Fecha del comprobante")},
        };
        for (const auto& campo : campos) {
            if (!*modo && QLatin1String(campo.campo) == QLatin1String("VENCIMIENTO")) continue;
            for (const char* salida : {"Tab", "shift+Tab"})
                for (const bool rechazada : {false, true}) {
                    SCOPED_TRACE(std::string(campo.campo) + ' ' + salida + (rechazada ? " refused" : " pasted"));
                    QLineEdit* caja = campoDe(campo.campo);
                    ASSERT_TRUE(caja);
                    const QString buena = caja->text();
                    auto pega = [&](const QString& texto) {
                        frm->activateWindow();
                        EXPECT_TRUE(QTest::qWaitForWindowActive(frm));
                        caja->setFocus();
                        caja->selectAll();
                        QGuiApplication::clipboard()->setText(texto);
                        EXPECT_TRUE(teclaX(QStringLiteral("ctrl+v")));
                        EXPECT_EQ(caja->text(), texto);
                    };
                    QString mensaje = kNoValida;
                    if (rechazada) {
                        pega(ayer);
                        dialogos->clear();
                        ASSERT_TRUE(teclaX(QStringLiteral("Return")));
                        ASSERT_EQ(ultimoMensaje(), campo.rechazo);
                        ASSERT_EQ(caja->text(), ayer);
                        mensaje = campo.rechazo;
                    } else {
                        pega(QStringLiteral("31/02/2026"));
                    }
                    dialogos->clear();
                    ASSERT_TRUE(teclaX(QString::fromLatin1(salida)));
                    EXPECT_EQ(ultimoMensaje(), mensaje);
                    EXPECT_EQ(QApplication::focusWidget(), caja);
                    // The good date pasted back goes on with the same key, nothing said.
                    pega(buena);
                    dialogos->clear();
                    ASSERT_TRUE(teclaX(QString::fromLatin1(salida)));
                    EXPECT_EQ(ultimoMensaje(), QString());
                    EXPECT_NE(QApplication::focusWidget(), caja);
                    EXPECT_EQ(caja->text(), buena);
                    frm->BusquedaCodigo1()->hide();
                }
        }
    }
}

// The Ganancias code: a paste longer than the box is refused whole, one on two lines is told on
// one; a code that is none, pasted, is refused by its rule on every way out of the box, F2
// included, and the withholdings on screen stay as they were.
TEST_F(CabeceraX, AWithholdingCodePastedIsJudgedOnEveryWayOut) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    frm->setTab(1);
    QLineEdit* gan = campoDe("RETGAN_IdRetencion");
    ASSERT_TRUE(gan);
    const QString codigo = gan->text();
    const QString retGan = total(TotalPago::RetGan), retIB = total(TotalPago::RetIB);
    ASSERT_NE(retGan, QStringLiteral("0,00"));
    auto pega = [&](const QString& texto) {
        frm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm));
        gan->setFocus();
        gan->selectAll();
        QGuiApplication::clipboard()->setText(texto);
        dialogos->clear();
        EXPECT_TRUE(teclaX(QStringLiteral("ctrl+v")));
    };
    pega(QStringLiteral("11234"));
    EXPECT_EQ(ultimoMensaje(), MensajeCodigoLargo(4, QStringLiteral("11234")));
    EXPECT_EQ(gan->text(), codigo);
    for (const char* dos : {"1\n2345", "1\r\n2"}) {
        pega(QString::fromLatin1(dos));
        EXPECT_FALSE(ultimoMensaje().isEmpty()) << dos;
        EXPECT_FALSE(ultimoMensaje().contains(u'\n') || ultimoMensaje().contains(u'\r')) << dos;
        EXPECT_EQ(gan->text(), codigo) << dos;
    }

    const struct {
        const char* nombre;
        std::function<void()> sale;
    } salidas[] = {
        {"Tab", [&] { teclaX(QStringLiteral("Tab")); }},
        {"Shift+Tab", [&] { teclaX(QStringLiteral("shift+Tab")); }},
        {"click", [&] {
             QLineEdit* otra = frm->TxtTot(TotalPago::Descuentos);
             clicX(otra, otra->rect().center());
         }},
        {"F2", [&] { teclaX(QStringLiteral("F2")); }},
    };
    for (const auto& salida : salidas) {
        SCOPED_TRACE(salida.nombre);
        pega(QStringLiteral("99"));
        ASSERT_EQ(gan->text(), QStringLiteral("99"));
        dialogos->clear();
        salida.sale();
        EXPECT_EQ(ultimoMensaje(), kSinRetencion);
        EXPECT_EQ(QApplication::focusWidget(), gan);
        EXPECT_EQ(total(TotalPago::RetGan), retGan);
        EXPECT_EQ(total(TotalPago::RetIB), retIB);
    }
    // The supplier's code pasted back and left: taken, nothing said.
    pega(codigo);
    dialogos->clear();
    ASSERT_TRUE(teclaX(QStringLiteral("Tab")));
    EXPECT_EQ(ultimoMensaje(), QString());
    EXPECT_NE(QApplication::focusWidget(), gan);
    EXPECT_EQ(total(TotalPago::RetGan), retGan);
    frm->BusquedaCodigo1()->hide();
}

// Day and month the wrong way round, a dash for the bar, a year of three digits: none is a date,
// and both header dates say so whether the clerk leaves the box by Tab or presses Enter in it,
// never reading the text month first. Enter's mask empties the box first (Fecha then takes today
// and asks for a date); Tab keeps the text and the clerk on it.
TEST_F(Cabecera, AHeaderDateIsOneRuleOnEnterAndOnLeaving) {
    const QString fechas[] = {QStringLiteral("05/13/2024"), QStringLiteral("12/31/2024"),
                              QStringLiteral("15-03-2024"), QStringLiteral("01/01/024")};
    for (const char* modo : {"", "OPGConMedios"}) {
        SCOPED_TRACE(modo);
        if (*modo) {
            rentas.answers.push_back({200, respuestaRentas("2.50")});
            ASSERT_TRUE(reinicia(QString::fromLatin1(modo)));
        }
        abreConMarco();
        eligeProveedor(QStringLiteral("2.1.01.101"));
        frm->BusquedaCodigo1()->hide();
        frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
        QLineEdit* caja = campoDe(*modo ? "VENCIMIENTO" : "FECHA");
        ASSERT_TRUE(caja);
        // The day the window opened on is good for both.
        const QString buena = campoDe("FECHA")->text();
        auto pega = [&](const QString& texto) {
            caja->setFocus();
            caja->selectAll();
            QGuiApplication::clipboard()->setText(texto);
            QTest::keyClick(caja, Qt::Key_V, Qt::ControlModifier);
            espera();
            EXPECT_EQ(caja->text(), texto);
        };
        for (const QString& texto : fechas) {
            SCOPED_TRACE(texto.toStdString());
            pega(texto);
            dialogos->clear();
            QTest::keyClick(caja, Qt::Key_Tab);
            espera();
            EXPECT_EQ(ultimoMensaje(), kNoValida) << "left by Tab";
            EXPECT_EQ(QApplication::focusWidget(), caja);
            EXPECT_EQ(caja->text(), texto);

            pega(texto);
            dialogos->clear();
            QTest::keyClick(caja, Qt::Key_Return);
            espera();
            EXPECT_TRUE(frm->estado().mErrorValidacion) << "Enter";
            EXPECT_EQ(ultimoMensaje(), *modo ? kNoValida : QStringLiteral("Debe informar la fecha!!!"));
            EXPECT_EQ(QApplication::focusWidget(), caja);
            EXPECT_EQ(caja->text(), *modo ? QString() : platform::Date().toString(QStringLiteral("dd/MM/yyyy")));

            // The good date goes on both ways, nothing said.
            for (const Qt::Key tecla : {Qt::Key_Tab, Qt::Key_Return}) {
                pega(buena);
                dialogos->clear();
                QTest::keyClick(caja, tecla);
                espera();
                EXPECT_EQ(ultimoMensaje(), QString());
                EXPECT_NE(QApplication::focusWidget(), caja);
                EXPECT_EQ(caja->text(), buena);
                frm->BusquedaCodigo1()->hide();
            }
        }
    }
}

// A text dragged from another window and dropped: VALTX on the open means code box and a date
// with more after it on the emptied Fecha are refused whole, as their pastes are; what fits goes in.
// The drop is given to the box as the window system hands it over, inside the process, so the
// window's own filters judge it; no drag through the X server, whose timing a loaded machine upsets.

TEST_F(Cabecera, ADropLongerThanItsBoxIsRefusedNeverCut) {
    abreConMarco();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    // A drag from elsewhere entering the box, then its drop at the box's left end: true when the
    // drop took the text.
    auto suelta = [&](const QString& texto, QLineEdit* destino) {
        dialogos->clear();
        QMimeData datos;
        datos.setText(texto);
        const QPoint donde(4, destino->height() / 2);
        QDragEnterEvent entra(donde, Qt::CopyAction | Qt::MoveAction, &datos, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(destino, &entra);
        EXPECT_TRUE(entra.isAccepted()) << "the box does not take a drag of text";
        QDropEvent cae(QPointF(donde), Qt::CopyAction | Qt::MoveAction, &datos, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(destino, &cae);
        // A refusal is told once the drag is over.
        espera();
        return cae.isAccepted() && cae.dropAction() != Qt::IgnoreAction;
    };

    irA(2, 1, 0);
    QTest::keyClick(frm->grid2(), 'C');
    QLineEdit* caja = frm->txtEdit2Box();
    ASSERT_FALSE(caja->isHidden());
    frm->BusquedaCodigo2()->hide();
    caja->setFocus();
    caja->clear();
    EXPECT_FALSE(suelta(QStringLiteral("VALTX"), caja));
    EXPECT_EQ(ultimoMensaje(), MensajeCodigoLargo(4, QStringLiteral("VALTX")));
    EXPECT_EQ(caja->text(), QString());
    EXPECT_FALSE(caja->isHidden());
    EXPECT_TRUE(suelta(QStringLiteral("CAJA"), caja));
    EXPECT_EQ(ultimoMensaje(), QString());
    EXPECT_EQ(caja->text(), QStringLiteral("CAJA"));
    caja->hide();
    frm->BusquedaCodigo2()->hide();

    frm->setTab(0);
    QLineEdit* fecha = campoDe("FECHA");
    const QString hoy = fecha->text();
    fecha->clear();
    EXPECT_FALSE(suelta(QStringLiteral("19/12/2026 9999"), fecha));
    EXPECT_EQ(ultimoMensaje(), MensajeFechaLarga(10));
    EXPECT_EQ(fecha->text(), QString());
    EXPECT_TRUE(suelta(hoy, fecha));
    EXPECT_EQ(ultimoMensaje(), QString());
    EXPECT_EQ(fecha->text(), hoy);
}

} // namespace
} // namespace caminotest
