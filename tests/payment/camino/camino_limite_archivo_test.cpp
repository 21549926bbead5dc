// A file-size limit (ulimit -f) met by the save, with the program's own signal handling and
// nothing else changed: the process lives on, the write fails as on a full disk and is told in
// Spanish, the order is rolled back and stays on screen, and the file is whole afterwards.
#include "camino_fixture.h"

#include "app/senales.h"

#include <sys/resource.h>

namespace {

using caminotest::CaminoPago;

class CaminoLimiteArchivo : public CaminoPago {
protected:
    void TearDown() override {
        ::setrlimit(RLIMIT_FSIZE, &previo);
        app::OlvidaSenales();
        CaminoPago::TearDown();
    }
    rlimit previo{RLIM_INFINITY, RLIM_INFINITY};
};

TEST_F(CaminoLimiteArchivo, TheSavePastTheLimitIsToldAsAFullDiskAndTheOrderStays) {
    // As main installs them; SIGXFSZ keeps the disposition the shell gave the test.
    ASSERT_TRUE(app::InstalaSenales());
    abreVentana();
    const QString id = preparaOrdenContado(QStringLiteral("00001301"));
    const QString debitos = total(TotalPago::Debitos);
    const auto antes = foto();
    dialogos->answer(platform::mb::Ok); // the supplier's alerts, shown again by the save's check
    // No page of the save fits in a file of 4 KB.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previo), 0);
    const rlimit tope{4096, previo.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tope), 0);
    grabar();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &previo), 0);

    QStringList cajas;
    for (const auto& c : dialogos->calls())
        cajas << c.text;
    EXPECT_TRUE(cajas.join(u'|').contains(QStringLiteral("el disco está lleno"))) << cajas.join(u'|').toStdString();
    EXPECT_EQ(foto(), antes);
    // The order is still there to be saved once there is room.
    EXPECT_EQ(idEnPantalla(), id);
    EXPECT_EQ(total(TotalPago::Debitos), debitos);
    EXPECT_FALSE(debitos.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

} // namespace
