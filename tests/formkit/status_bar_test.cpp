/*
 * Tests the status bar's panels over a database fixture and the globals that hold the user, the
 * box and the connection. PreparaBarraEstado creates the panels and the first ActualizaBarraEstado
 * fills them and fixes their widths; later calls write only the message and the date.
 * RehaceBarraEstado fills them all again, and AjustaAnchosBarraEstado only recalculates widths.
 * Globals must therefore be set before the first update, or be followed by a refill, to show up in
 * the bar.
 */
#include "config_fixture.h"

#include "formkit/status_bar.h"
#include "platform/dates.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

using configtest::BaseConfiguracion;
using namespace ModGlobal;

namespace {

class StatusBar : public BaseConfiguracion {
protected:
    void SetUp() override {
        BaseConfiguracion::SetUp();
        // Box numbers are stored right-aligned in four characters, while gCaja holds the bare
        // number; the lookup has to bridge the two.
        ejecuta(QStringLiteral("INSERT INTO V_TA_Cajas (IdCajas, Descripcion) VALUES ('   1', 'PRINCIPAL')"));
        gUsuarioSistema = QStringLiteral("cajero");
        gCaja = QStringLiteral("1");
        ventana.resize(1000, 300);
        PreparaBarraEstado(ventana.statusBar());
        ventana.show();
        // Sized directly after the window is shown, so that the widths are worked out from exactly
        // 1000 pixels whatever the layout gave the bar.
        barra()->resize(1000, barra()->height());
    }
    // These globals outlive the fixture and would otherwise reach the next test.
    void TearDown() override {
        gCaja.clear();
        gUsuarioSistema.clear();
        BaseConfiguracion::TearDown();
    }
    QStatusBar* barra() { return ventana.statusBar(); }
    // A missing panel gives a marker text, so a comparison fails with a readable message instead
    // of a crash.
    QString texto(const char* clave) {
        QLabel* panel = PanelBarraEstado(barra(), QString::fromLatin1(clave));
        return panel ? panel->text() : QStringLiteral("<sin panel>");
    }
    // Only for panels known to exist, as the pointer is used directly.
    QString ayuda(const char* clave) {
        return PanelBarraEstado(barra(), QString::fromLatin1(clave))->toolTip();
    }
    // Takes the padded number and reads the table itself, not the SS_ view, so it also finds boxes
    // hidden from the user.
    QString caja(const QString& id) {
        return uno(QStringLiteral("SELECT Descripcion FROM V_TA_Cajas WHERE IdCajas = %1").arg(lit(id)));
    }

    QMainWindow ventana;
};

TEST_F(StatusBar, SevenPanelsWithTheirWidthsTextsAndTooltips) {
    ActualizaBarraEstado(barra(), QString());
    // The widths add up to the bar's 1000 pixels, so each is a share of it: the message panel has
    // 30%. Equal minimum and maximum make a panel fixed.
    const std::array<int, 7> anchos = {50, 150, 150, 150, 100, 100, 300};
    for (int i = 0; i < 7; ++i) {
        QLabel* panel = PanelBarraEstado(barra(), i + 1);
        ASSERT_NE(panel, nullptr) << i + 1;
        EXPECT_EQ(panel->minimumWidth(), anchos[size_t(i)]) << i + 1;
        EXPECT_EQ(panel->maximumWidth(), anchos[size_t(i)]) << i + 1;
    }
    EXPECT_EQ(PanelBarraEstado(barra(), 1)->objectName(), QStringLiteral("VERSION"));
    EXPECT_EQ(PanelBarraEstado(barra(), 7)->objectName(), QStringLiteral("MENSAJE"));
    // Positions start at 1, and one past the last gives null.
    EXPECT_EQ(PanelBarraEstado(barra(), 8), nullptr);
    // Panels are found by name whatever the case: "version" reaches VERSION.
    EXPECT_TRUE(texto("version").startsWith(QStringLiteral("V."))) << texto("VERSION").toStdString();
    // One dot follows the V and two separate the three numbers, as in V.1.2.3.
    EXPECT_EQ(texto("VERSION").count(QLatin1Char('.')), 3);
    EXPECT_EQ(texto("SERVER"), QStringLiteral("Srv: SQLITE"));
    EXPECT_EQ(texto("BASEDEDATOS"), QStringLiteral("Db: ") + gDB().gDBName);
    EXPECT_EQ(texto("USUARIO"), QStringLiteral("Uid: cajero"));
    EXPECT_EQ(texto("CAJA"), QStringLiteral("1 PRINCIPAL"));
    EXPECT_EQ(PanelBarraEstado(barra(), 6)->text(),
              platform::Now().date().toString(QStringLiteral("dd/MM/yyyy")));
    for (const char* clave : {"SERVER", "USUARIO", "BASEDEDATOS", "CAJA"})
        EXPECT_EQ(ayuda(clave), texto(clave)) << clave;
    EXPECT_EQ(texto("MENSAJE"), QString());
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(StatusBar, ALaterCallChangesOnlyTheMessage) {
    ActualizaBarraEstado(barra(), QString());
    // Server, user, box and bar width all change here, so a panel refilled by the next call would
    // give itself away.
    gDB().gServidor = QStringLiteral("OTRO");
    gUsuarioSistema = QStringLiteral("otro");
    gCaja = QStringLiteral("3");
    barra()->resize(500, barra()->height());
    ActualizaBarraEstado(barra(), QStringLiteral("ACTUALIZANDO DATOS 3"));
    EXPECT_EQ(texto("MENSAJE"), QStringLiteral("ACTUALIZANDO DATOS 3"));
    EXPECT_EQ(texto("SERVER"), QStringLiteral("Srv: SQLITE"));
    EXPECT_EQ(ayuda("SERVER"), QStringLiteral("Srv: SQLITE"));
    EXPECT_EQ(texto("USUARIO"), QStringLiteral("Uid: cajero"));
    EXPECT_EQ(texto("CAJA"), QStringLiteral("1 PRINCIPAL"));
    EXPECT_EQ(PanelBarraEstado(barra(), 7)->maximumWidth(), 300) << "the widths of the first call";
    EXPECT_EQ(caja(QStringLiteral("   3")), QStringLiteral("<sin filas>")) << "no box is added either";

    // The widths follow the bar when asked; a refill writes every panel again.
    AjustaAnchosBarraEstado(barra());
    // 30% of the 500 pixels set above.
    EXPECT_EQ(PanelBarraEstado(barra(), 7)->maximumWidth(), 150);
    EXPECT_EQ(texto("SERVER"), QStringLiteral("Srv: SQLITE"));
    gUsuarioSistema.clear();
    gDB().gUsuario = QStringLiteral("login_db");
    gCaja.clear();
    RehaceBarraEstado(barra(), QStringLiteral(".."));
    EXPECT_EQ(texto("MENSAJE"), QStringLiteral(".."));
    EXPECT_EQ(texto("SERVER"), QStringLiteral("Srv: OTRO"));
    EXPECT_EQ(texto("USUARIO"), QStringLiteral("Uid: login_db")) << "no session user: the database login";
    EXPECT_EQ(gCaja, QStringLiteral("1")) << "an empty box becomes 1";
    EXPECT_EQ(texto("CAJA"), QStringLiteral("1 PRINCIPAL"));
}

// The first update inserts the missing box with the padded number and "CAJA 3" as its description.
TEST_F(StatusBar, AnAdministratorAddsAMissingBox) {
    gDB().gEsAdmin = true;
    gCaja = QStringLiteral("3");
    ActualizaBarraEstado(barra(), QString());
    EXPECT_EQ(caja(QStringLiteral("   3")), QStringLiteral("CAJA 3"));
    EXPECT_EQ(texto("CAJA"), QStringLiteral("3 CAJA 3"));
    ActualizaBarraEstado(barra(), QStringLiteral(".."));
    // PRINCIPAL and the new box: the second update must not insert again.
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM V_TA_Cajas")), QStringLiteral("2"));
}

// Without the administrator flag the panel shows the same "3 CAJA 3", but no row is written.
TEST_F(StatusBar, OtherUsersNeverAddBoxes) {
    gDB().gEsAdmin = false;
    gCaja = QStringLiteral("3");
    ActualizaBarraEstado(barra(), QString());
    EXPECT_EQ(caja(QStringLiteral("   3")), QStringLiteral("<sin filas>"));
    EXPECT_EQ(texto("CAJA"), QStringLiteral("3 CAJA 3"));

    // A box that exists but that the user's synonym hides shows only its number.
    ejecuta(QStringLiteral("INSERT INTO V_TA_Cajas (IdCajas, Descripcion) VALUES ('   5', 'RESERVADA')"));
    // The view is rebuilt to leave box 5 out while the table still holds it, which separates a
    // hidden box from a missing one.
    ejecuta(QStringLiteral("DROP VIEW SS_V_TA_CAJAS"));
    ejecuta(QStringLiteral("CREATE VIEW SS_V_TA_CAJAS AS SELECT * FROM V_TA_Cajas WHERE IdCajas <> '   5'"));
    gCaja = QStringLiteral("5");
    // A refill is needed because a plain update would leave the box panel as it was.
    RehaceBarraEstado(barra(), QString());
    // Number, space and an empty description; no "CAJA 5" is made up for a box that exists.
    EXPECT_EQ(texto("CAJA"), QStringLiteral("5 "));
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM V_TA_Cajas")), QStringLiteral("2"));
    EXPECT_TRUE(dialogos->calls().empty());
}

// The panels are kept between calls: a panel gone, renamed or moved to another bar, a second
// bar, a panel added to a bar that lacked it, and a new day are all seen at the next call.
TEST_F(StatusBar, EveryCallWritesThePanelsTheBarHoldsThen) {
    // The fixed clock is global, so the destructor resets it however the test ends.
    struct Reloj {
        ~Reloj() { platform::Clock::reset(); }
    } reloj;
    ActualizaBarraEstado(barra(), QStringLiteral("uno"));
    EXPECT_EQ(texto("MENSAJE"), QStringLiteral("uno"));

    // Builds a panel by hand with the two marks used to recognise one: its object name and its
    // position property.
    const auto nuevoPanel = [](QStatusBar* b, const QString& nombre, int posicion) {
        auto* l = new QLabel(b);
        l->setObjectName(nombre);
        l->setProperty("posicionBarraEstado", posicion);
        b->addWidget(l);
        return l;
    };
    // The message panel replaced.
    delete PanelBarraEstado(barra(), 7);
    QLabel* mensaje = nuevoPanel(barra(), QStringLiteral("MENSAJE"), 7);
    ActualizaBarraEstado(barra(), QStringLiteral("dos"));
    EXPECT_EQ(PanelBarraEstado(barra(), 7), mensaje);
    EXPECT_EQ(mensaje->text(), QStringLiteral("dos"));

    // Renamed, it is no panel; another of the name is.
    mensaje->setObjectName(QStringLiteral("OTRO"));
    QLabel* otro = nuevoPanel(barra(), QStringLiteral("MENSAJE"), 7);
    ActualizaBarraEstado(barra(), QStringLiteral("tres"));
    EXPECT_EQ(mensaje->text(), QStringLiteral("dos"));
    EXPECT_EQ(otro->text(), QStringLiteral("tres"));

    // Moved to another window's bar: neither bar writes the other's panel.
    QMainWindow segunda;
    QStatusBar* b2 = segunda.statusBar();
    // The label keeps its name and position; only its parent changes, so belonging to the bar must
    // be checked too.
    otro->setParent(b2);
    ActualizaBarraEstado(barra(), QStringLiteral("cuatro"));
    EXPECT_EQ(otro->text(), QStringLiteral("tres"));
    EXPECT_EQ(PanelBarraEstado(barra(), 7), nullptr);
    // A bar lacking a panel finds it once it is added; two bars in turn each write their own.
    QLabel* tercero = nuevoPanel(barra(), QStringLiteral("MENSAJE"), 7);
    ActualizaBarraEstado(barra(), QStringLiteral("cinco"));
    EXPECT_EQ(tercero->text(), QStringLiteral("cinco"));
    // Adds a second MENSAJE panel to that bar; the moved label came first and stays the one in
    // use.
    PreparaBarraEstado(b2);
    // The second round matters: each bar is then updated just after the other, when panels kept
    // for the wrong bar would show.
    for (int i = 0; i < 2; ++i) {
        ActualizaBarraEstado(b2, QStringLiteral("b2 %1").arg(i));
        ActualizaBarraEstado(barra(), QStringLiteral("b1 %1").arg(i));
        EXPECT_EQ(PanelBarraEstado(b2, 7), otro) << "the first of its name on that bar";
        EXPECT_EQ(otro->text(), QStringLiteral("b2 %1").arg(i));
        EXPECT_EQ(tercero->text(), QStringLiteral("b1 %1").arg(i));
    }

    // The date panel shows the day of each call.
    platform::Clock::setFixed(QDateTime(QDate(2031, 12, 31), QTime(23, 59)));
    ActualizaBarraEstado(barra(), QString());
    EXPECT_EQ(PanelBarraEstado(barra(), 6)->text(), QStringLiteral("31/12/2031"));
    platform::Clock::setFixed(QDateTime(QDate(2032, 1, 1), QTime(0, 1)));
    ActualizaBarraEstado(barra(), QString());
    EXPECT_EQ(PanelBarraEstado(barra(), 6)->text(), QStringLiteral("01/01/2032"));
    platform::Clock::reset();
    ActualizaBarraEstado(barra(), QString());
    EXPECT_EQ(PanelBarraEstado(barra(), 6)->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

// A bar that was never prepared gets no panels from an update, and a null bar is accepted.
TEST_F(StatusBar, ABarWithoutPanelsIsLeftAlone) {
    QStatusBar vacia;
    ActualizaBarraEstado(&vacia, QStringLiteral("x"));
    ActualizaBarraEstado(nullptr, QStringLiteral("x"));
    EXPECT_EQ(PanelBarraEstado(&vacia, QStringLiteral("MENSAJE")), nullptr);
}

} // namespace
