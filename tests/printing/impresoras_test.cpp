// Printer, copies and destination of a voucher type; installed printers under redirected names.
#include "print_fixture.h"

namespace printtest {
namespace {

class ImpresorasTest : public PrintTest {};

TEST_F(ImpresorasTest, CopiesAreTheNumberAtTheStartRoundedToEven) {
    // The halves settle the rounding rule: 2.5 gives 2, where rounding up would give 3, and 3.5
    // gives 4, where cutting the decimals would give 3. Text that does not start with a number
    // counts as 0 copies.
    const struct {
        const char* texto;
        int copias;
    } casos[] = {{"2", 2}, {"3 copias", 3}, {"2.5", 2}, {"3.5", 4}, {"x", 0}, {"", 0}};
    for (const auto& c : casos) {
        exec(QStringLiteral("DELETE FROM TA_CONFIG_IMP_CPTE"));
        // The blanks around printer and destination must be gone from the results, while the bar
        // and the port stay part of the printer text.
        config(QStringLiteral("FC"), QStringLiteral("A"), QStringLiteral(" HP|LPT1: "),
               QString::fromUtf8(c.texto), QStringLiteral(" Impresora "));
        QString impresora, destino;
        // Starting at -1 makes a result of 0 prove that the routine wrote it.
        int16_t copias = -1, lineas = -1;
        ModGlobal::ObtieneImpresoraComprobante(QStringLiteral("FC"), QStringLiteral("A"), impresora, copias,
                                               lineas, destino, QString());
        EXPECT_EQ(copias, c.copias) << c.texto;
        EXPECT_EQ(impresora, QStringLiteral("HP|LPT1:"));
        EXPECT_EQ(destino, QStringLiteral("Impresora"));
        EXPECT_EQ(lineas, 0);
    }
}

TEST_F(ImpresorasTest, TheWorkstationRowWinsOtherWorkstationsRowsDoNotCount) {
    // This row names no workstation and serves as the general one. The next belongs to the
    // workstation the test runs as, the third to a different one.
    config(QStringLiteral("FC"), QStringLiteral("A"), QStringLiteral("TODOS"), QStringLiteral("1"),
           QStringLiteral("Pantalla"));
    config(QStringLiteral("FC"), QStringLiteral("A"), QStringLiteral("MIA"), QStringLiteral("2"),
           QStringLiteral("Impresora"), QStringLiteral("PC1|ana"));
    config(QStringLiteral("FC"), QStringLiteral("B"), QStringLiteral("OTRA"), QStringLiteral("3"),
           QStringLiteral("Impresora"), QStringLiteral("PC9|luis"));
    QString impresora, destino = QStringLiteral("previo");
    int16_t copias = -1, lineas = 7;
    ModGlobal::ObtieneImpresoraComprobante(QStringLiteral("FC"), QStringLiteral("A"), impresora, copias,
                                           lineas, destino, QString());
    EXPECT_EQ(impresora, QStringLiteral("MIA"));
    EXPECT_EQ(copias, 2);
    // Another workstation's settings can be asked for by its key.
    ModGlobal::ObtieneImpresoraComprobante(QStringLiteral("FC"), QStringLiteral("A"), impresora, copias,
                                           lineas, destino, QStringLiteral("PC7|x"));
    // PC7|x has no row of its own, so it gets the general row and not MIA, which belongs to the
    // caller's workstation.
    EXPECT_EQ(impresora, QStringLiteral("TODOS"));

    // The calls above have overwritten both variables, so they are marked again before the case
    // without a usable row.
    destino = QStringLiteral("previo");
    lineas = 7;
    ModGlobal::ObtieneImpresoraComprobante(QStringLiteral("FC"), QStringLiteral("B"), impresora, copias,
                                           lineas, destino, QString());
    // When no row applies, printer and copies are emptied but destination and lines keep the
    // caller's values. Callers must not read those two as settings that were found.
    EXPECT_EQ(impresora, QString());
    EXPECT_EQ(copias, 0);
    EXPECT_EQ(destino, QStringLiteral("previo"));
    EXPECT_EQ(lineas, 7);
}

TEST_F(ImpresorasTest, TooManyCopiesGoToTheErrorTreatment) {
    config(QStringLiteral("FC"), QStringLiteral("A"), QStringLiteral("HP"), QStringLiteral("40000"),
           QStringLiteral("Impresora"));
    dialogos->answer(platform::mb::Ignore);
    QString impresora, destino;
    // 40000 does not fit in an int16_t, whose largest value is 32767, so the assignment fails and
    // this 5 must survive.
    int16_t copias = 5, lineas = 0;
    ModGlobal::ObtieneImpresoraComprobante(QStringLiteral("FC"), QStringLiteral("A"), impresora, copias,
                                           lineas, destino, QString());
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].title.contains(QStringLiteral("ObtieneImpresoraComprobante")));
    EXPECT_EQ(copias, 5);
    EXPECT_EQ(destino, QStringLiteral("Impresora")); // Ignore went on with the next statements
}

TEST_F(ImpresorasTest, RedirectedPrintersAreFoundUnderTheirConfiguredName) {
    // The suffix goes whatever its number, along with the outer blanks. Other text in parentheses
    // is part of the name and stays.
    EXPECT_EQ(ModGlobal::QuitaSufijoRedireccion(QStringLiteral(" HP LaserJet (redirigido 3) ")),
              QStringLiteral("HP LaserJet"));
    EXPECT_EQ(ModGlobal::QuitaSufijoRedireccion(QStringLiteral("HP (oficina)")),
              QStringLiteral("HP (oficina)"));

    // Installed with number 2 but asked for with number 1 below: the match is made on the name
    // without its suffix, and the caller receives the installed name and port.
    impresoras = {{QStringLiteral("Epson"), QString()},
                  {QStringLiteral("HP LaserJet (redirigido 2)"), QStringLiteral("TS001")}};
    QString instalada, puerto = QStringLiteral("LPT1:");
    EXPECT_TRUE(
        ModGlobal::ImpresoraDisponible(QStringLiteral("HP LaserJet (redirigido 1)"), instalada, puerto));
    EXPECT_EQ(instalada, QStringLiteral("HP LaserJet (redirigido 2)"));
    EXPECT_EQ(puerto, QStringLiteral("TS001"));
    puerto = QStringLiteral("LPT1:");
    EXPECT_TRUE(ModGlobal::ImpresoraDisponible(QStringLiteral("epson"), instalada, puerto));
    // A direct match ignores case and returns the name as it was asked for, leaving the port
    // untouched.
    EXPECT_EQ(instalada, QStringLiteral("epson"));
    EXPECT_EQ(puerto, QStringLiteral("LPT1:"));
    EXPECT_FALSE(ModGlobal::ImpresoraDisponible(QStringLiteral("Canon"), instalada, puerto));
    // An empty name is satisfied by having some printer installed, which is why it fails once the
    // list is cleared.
    EXPECT_TRUE(ModGlobal::ImpresoraDisponible(QString(), instalada, puerto));
    impresoras.clear();
    EXPECT_FALSE(ModGlobal::ImpresoraDisponible(QString(), instalada, puerto));
}

} // namespace
} // namespace printtest
