// The box the clerk last worked in is the one every command acts on, on a real X screen with a
// window manager, keys through the X server: after a save F5 in the supplier's box opens the
// supplier list, never the lookup of the means box the save closed.
#include "camino_teclas_x.h"

#include "lookup/ui/lib_frmcons3.h"
#include "pantalla_wm.h"
#include "plazos.h"

#include <QPointer>

namespace caminotest {
namespace {

// Every list a lookup opens is named by its title and cancelled; a cost-centre window is accepted
// with F2 through the X server, as the clerk does. `teclas` sends keys to the window that holds the
// clerk once the manager has given it the focus: the window is shown before it has it, and a key
// sent meanwhile reaches the main window, which the modal one blocks, and is lost.
class Vigia : public QObject {
public:
    Vigia(QObject* padre, std::function<bool(const QStringList&)> teclas)
        : QObject(padre), m_teclas(std::move(teclas)) {
        auto* reloj = new QTimer(this);
        connect(reloj, &QTimer::timeout, this, [this] { mira(); });
        reloj->start(20);
    }
    QStringList listas;
    int centros = 0;

private:
    void mira() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w == m_ultima) return;
        m_ultima = w;
        if (auto* lista = qobject_cast<Lib_FrmCons3*>(w)) {
            // Named by what its rows are: suppliers hold their account, means their short code.
            widgets::ListView* l = lista->ListView1;
            QString nombre = QStringLiteral("otra");
            for (int i = 1; i <= l->ListItemsCount(); ++i)
                for (int c = 0; c < l->columnCount(); ++c) {
                    const QString t = (c == 0 ? l->ListItems(i)->Text() : l->ListItems(i)->SubItems(c)).trimmed();
                    if (t == QLatin1String("2.1.01.101")) nombre = QStringLiteral("proveedores");
                    if (t == QLatin1String("CAJA")) nombre = QStringLiteral("medios");
                }
            listas << nombre;
            lista->cmdCancelar_Click();
        } else if (auto* centro = qobject_cast<FrmConfirmaCCosto*>(w)) {
            ++centros;
            const QPointer<FrmConfirmaCCosto> d = centro;
            m_teclas({QStringLiteral("key"), QStringLiteral("F2")});
            // A window its key never reached is told and closed: the save waits in it, and the
            // road would hang there instead of failing.
            if (!QTest::qWaitFor([&] { return !d || !d->isVisible(); }, testsupport::plazo(10000))) {
                ADD_FAILURE() << "F2 never reached the cost-centre window";
                d->cmdCancelar->click();
            }
        }
    }
    std::function<bool(const QStringList&)> m_teclas;
    QPointer<QWidget> m_ultima;
};

class CajaActualX : public TeclasX {
protected:
    bool tecla(const QString& t) { return teclas({QStringLiteral("key"), t}); }
};

TEST_F(CajaActualX, AfterASaveF5InTheSupplierBoxOpensTheSupplierList) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    const QString antes = valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG'"));
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    ASSERT_TRUE(pagaEnEfectivo());
    frm->BusquedaCodigo2()->hide();
    Vigia vigia(frm, [this](const QStringList& o) { return teclas(o); });
    // F2 with the focus in the means grid, F2 in the cost-centre window.
    ASSERT_EQ(QApplication::focusWidget(), frm->grid2());
    ASSERT_TRUE(tecla(QStringLiteral("F2")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG'")) != antes; },
                                testsupport::plazo(30000)));
    // The save leaves the window's focus in the supplier's box; when the manager gives the window
    // back its activation is its own affair (the next key activates it and waits).
    ASSERT_TRUE(QTest::qWaitFor([&] { return frm->focusWidget() == frm->campo(0); }, testsupport::plazo(10000)));
    espera();
    EXPECT_GE(vigia.centros, 1);

    dialogos->clear();
    ASSERT_TRUE(tecla(QStringLiteral("F5")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vigia.listas.isEmpty() || !dialogos->calls().empty(); },
                                testsupport::plazo(10000)));
    espera();
    // The supplier list, nothing asked of cheques; no means box shown on the empty order.
    EXPECT_EQ(vigia.listas, QStringList{QStringLiteral("proveedores")});
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->calls().front().text.toStdString();
    EXPECT_TRUE(frm->txtEdit2Box()->isHidden());
}

} // namespace
} // namespace caminotest
