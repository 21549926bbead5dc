// The header's boxes on a real X screen with a window manager, keys and mouse through the X server:
// F5 opens one list, whose choice fills only the box that asked; a date or withholding code that
// was pasted, dropped or refused passes its rule on every way out of its box; a paste or a drop
// longer than the box is refused, never cut.
#include "camino_fixture.h"

#include "herramientas.h"
#include "lookup/ui/lib_frmcons3.h"
#include "pantalla_wm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace caminotest {
namespace {

class CabeceraX : public CaminoPago {
protected:
    static void espera() {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        QTest::qWait(50);
    }

    bool xdo(const QStringList& orden) {
        const QString xdotool = testsupport::herramienta(QStringLiteral("xdotool"));
        if (xdotool.isEmpty()) return false;
        QProcess x;
        x.start(xdotool, orden);
        const bool termino = QTest::qWaitFor([&] { return x.state() == QProcess::NotRunning; }, 30000);
        EXPECT_TRUE(termino && x.exitCode() == 0) << x.readAllStandardError().toStdString();
        espera();
        return termino && x.exitCode() == 0;
    }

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
        for (int i = 0; i < 13 && c.pestana == 1; ++i)
            if (frm->campo(i) != caja)
                EXPECT_EQ(frm->campo(i)->text(), antes[i]) << frm->campo(i)->property("DataField").toString().toStdString();
        frm->BusquedaCodigo1()->hide();
    }
}

} // namespace
} // namespace caminotest
