// A search moved up to fit its window never covers the box it was opened over nor the box above
// that one: it goes above both, or beside its box when there is no room above.
#include "platform/ui/en_pantalla.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(EnPantallaSobre, MovedUpItLeavesItsBoxAndTheBoxAboveInSight) {
    const struct {
        const char* caso;
        int arribaY;        // the box above
        QRect esperado;     // where the search goes
    } casos[] = {
        // Room above both boxes: it ends right above the box above.
        {"encima", 150, QRect(10, 0, 200, 150)},
        // No room above the box above: beside its own box, right, as high as it fits.
        {"al lado", 100, QRect(110, 150, 200, 150)},
    };
    for (const auto& c : casos) {
        QWidget ventana;
        ventana.resize(400, 300);
        auto* arriba = new QLineEdit(&ventana);
        arriba->setGeometry(10, c.arribaY, 100, 20);
        auto* caja = new QLineEdit(&ventana);
        caja->setGeometry(10, 180, 100, 20);
        auto* busqueda = new QWidget(&ventana);
        busqueda->setGeometry(10, 178, 200, 150);
        ventana.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
        platform::DentroDePantallaSobre(busqueda, caja);
        EXPECT_EQ(busqueda->geometry(), c.esperado) << c.caso;
        EXPECT_FALSE(busqueda->geometry().intersects(caja->geometry())) << c.caso;
        EXPECT_FALSE(busqueda->geometry().intersects(arriba->geometry())) << c.caso;
        EXPECT_TRUE(ventana.rect().contains(busqueda->geometry())) << c.caso;
    }
}

// Above, a box the clerk types in between; on the right, another: it goes left of its box. Read-only
// boxes (totals the program writes) may be covered.
TEST(EnPantallaSobre, ItCoversNoBoxTheClerkTypesIn) {
    QWidget ventana;
    ventana.resize(600, 300);
    auto nueva = [&](QRect r, bool soloLectura = false) {
        auto* e = new QLineEdit(&ventana);
        e->setGeometry(r);
        e->setReadOnly(soloLectura);
        return e;
    };
    nueva(QRect(300, 160, 40, 20));              // the box right above
    nueva(QRect(300, 100, 40, 20));              // a box further up the popup would reach
    nueva(QRect(350, 190, 100, 20));             // a box on its right
    nueva(QRect(350, 130, 100, 20), true);       // a read-only total
    QLineEdit* caja = nueva(QRect(300, 190, 40, 20));
    auto* busqueda = new QWidget(&ventana);
    busqueda->setGeometry(300, 188, 200, 150);
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    platform::DentroDePantallaSobre(busqueda, caja);
    EXPECT_EQ(busqueda->geometry(), QRect(100, 150, 200, 150));
}

TEST(EnPantallaSobre, ASearchThatFitsStaysOverItsBox) {
    QWidget ventana;
    ventana.resize(400, 300);
    auto* caja = new QLineEdit(&ventana);
    caja->setGeometry(10, 20, 100, 20);
    auto* busqueda = new QWidget(&ventana);
    busqueda->setGeometry(250, 18, 200, 150);
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    platform::DentroDePantallaSobre(busqueda, caja);
    // Moved left only, onto its box's row.
    EXPECT_EQ(busqueda->geometry(), QRect(200, 18, 200, 150));
}

} // namespace
