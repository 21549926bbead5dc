// Kitchen and bar tickets byte for byte on a recording port, and the ticket's failures.
#include "comandera_fixture.h"
#include "printing/comandera/registro_comandera.h"
#include "printing/config_comandera.h"
#include "db/demo/comanderas_demo.h"
#include "printing/imprimir_comprobante.h"

namespace printtest {
namespace {

using Bytes = std::vector<QByteArray>;
const QString kId = QStringLiteral("000100000099X");

// Writes of the header with every flag off: right-aligned blank, date, table and waiter.
Bytes cabeceraMinima() {
    // Four writes, so the items of a ticket with every flag off start at index 4; other tests
    // slice from there. The table is stored as ' 7 ' and printed trimmed, and the waiter's name is
    // cut to 15 characters.
    return {modo(0, 2), lin(), lin(QStringLiteral("14/12/24 21:05")),
            lin(QStringLiteral("MESA:7  Mozo:Roberto Fernand"))};
}
// Expected writes from the end of the items to the section names. The mode is fixed at double
// width, so this suits totals of up to 17 characters; a kitchen ticket passes an empty line as its
// total.
Bytes cierre(const QByteArray& total, const QStringList& secciones = {}) {
    Bytes b{lin(), lin(), modo(32, 2), total, lin()};
    for (const QString& s : secciones)
        b.push_back(lin(s));
    b.push_back(lin());
    b.push_back(lin());
    return b;
}
Bytes operator+(Bytes a, const Bytes& b) {
    // The left side is taken by value and extended, so a chain of sums keeps the writes in ticket
    // order.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(ComanderaTest, EveryHeaderFlagOnAndThePricedItemOnOneLine) {
    registro.conNombreEmpresa = registro.conDireccion = registro.conComprobante = registro.conCliente =
        registro.conPie = true;
    registro.nombreEmpresa = QStringLiteral("Resto Demo");
    registro.direccion = QStringLiteral("Calle 1");
    registro.pie = QStringLiteral("Gracias");
    pedido(kId, QStringLiteral("15"));
    // The single-line layout has 33 columns: quantity, price and description share the first 24,
    // which cuts Milanesa to Milanes, and the amount takes 9. The amount is 1,5 × 10 = 15,00.
    item(kId, QStringLiteral("Milanesa"), QStringLiteral("1.5"), QStringLiteral("10"));
    imprime(kId);
    const Bytes esperado =
        Bytes{modo(32, 1), lin(QStringLiteral("Resto Demo")), modo(0, 1), lin(QStringLiteral("Calle 1"))} +
        cabeceraMinima() +
        Bytes{modo(0, 2),
              lin(QStringLiteral("PE 000100000099X")),
              modo(0, 0),
              lin(QStringLiteral("Juan")),
              lin(),
              lin(),
              lin(QStringLiteral("[1,50 X $ 10,00] Milanes$   15,00"))} +
        cierre(lin(QStringLiteral("TOTAL $    15,00"))) +
        Bytes{modo(0, 1), lin(QStringLiteral("Gracias")), lin(), lin(), lin(), corte()};
    EXPECT_EQ(escrito(), esperado);
    // Port 1 comes from the stored field "COM1 ", so the trailing blank does not disturb the
    // number.
    EXPECT_EQ(puerto->puertosAbiertos, std::vector<int>{1});
    EXPECT_FALSE(puerto->abierto);
    // The reader is asked for the bare name, without the "Comandera : " in front of it in the
    // destination.
    EXPECT_EQ(nombresPedidos, QStringList{QStringLiteral("COCINA")});
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(ComanderaTest, EmptyCompanyAndAddressComeFromTheConfiguration) {
    // Both flags are on but the record's own texts stay empty, which is what sends the routine to
    // the configuration.
    registro.conNombreEmpresa = registro.conDireccion = true;
    cfg(QStringLiteral("NOMBRE"), QStringLiteral("Bodegón Sur"));
    cfg(QStringLiteral("CALLE"), QStringLiteral("Mitre"));
    cfg(QStringLiteral("NUMERO"), QStringLiteral("250"));
    cfg(QStringLiteral("LOCALIDAD"), QStringLiteral("Quilmes"));
    // Drops cached configuration so that the print sees the values just stored.
    ModGlobal::CfgCacheQuitar({}, {});
    pedido(kId, QStringLiteral("0"));
    imprime(kId);
    // Name and address sit at indexes 1 and 3 because a mode write comes before each of them.
    ASSERT_GE(escrito().size(), 4u);
    // Windows-1252 on the line.
    EXPECT_EQ(escrito()[1], QByteArray("Bodeg\xF3n Sur\n"));
    EXPECT_EQ(escrito()[3], lin(QStringLiteral("Mitre 250 - Quilmes")));
}

// The line amount is the exact product rounded once to the cent, half to even: 0,0299 × 0,5 is
// 0,01495, so 0,01 (by way of 0,0150 it would print 0,02).
TEST_F(ComanderaTest, TheItemLayoutFlagResetsTheModeAndTakesTwoLines) {
    registro.formatoItems = true;
    pedido(kId, QStringLiteral("15"));
    item(kId, QStringLiteral("Milanesa"), QStringLiteral("1.5"), QStringLiteral("10"));
    // The price prints as 0,03 but the amount is worked out from the stored 0,0299. The total
    // stays at 15,00 although the two lines add up to 15,01: it is the order's own amount, not a
    // sum of the items.
    item(kId, QStringLiteral("Sal"), QStringLiteral("0.5"), QStringLiteral("0.0299"));
    imprime(kId);
    const Bytes esperado = cabeceraMinima() +
                           Bytes{modo(0, 0), lin(QStringLiteral("[1,50 X $ 10,00]")),
                                 lin(QStringLiteral("Milanesa                $   15,00")), modo(0, 0),
                                 lin(QStringLiteral("[0,50 X $ 0,03]")),
                                 lin(QStringLiteral("Sal                     $    0,01"))} +
                           cierre(lin(QStringLiteral("TOTAL $    15,00"))) +
                           Bytes{lin(), lin(), lin(), corte()};
    EXPECT_EQ(escrito(), esperado);
}

TEST_F(ComanderaTest, KitchenTicketPrintsOnlyWhatIsLeftToPrepare) {
    pedido(kId, QStringLiteral("5000"));
    // Nothing is left of this one: 2 ordered less 2 prepared, so it must not appear at all.
    item(kId, QStringLiteral("Empanada"), QStringLiteral("2"), QStringLiteral("500"), QStringLiteral("C"),
         QStringLiteral("2"));
    // 3 ordered less 1 prepared leaves 2, the quantity the ticket shows.
    item(kId, QStringLiteral("Ravioles"), QStringLiteral("3"), QStringLiteral("1000"), QStringLiteral("C"),
         QStringLiteral("1"));
    imprime(kId, QStringLiteral("Comandera : COCINA"), true, false);
    // A kitchen ticket carries no prices: the item line has quantity and description only, and the
    // total's line goes out empty even though the order is worth 5000.
    const Bytes esperado = cabeceraMinima() + Bytes{lin(QStringLiteral("2,00  Ravioles"))} +
                           cierre(lin(), {QStringLiteral("** COCINA **")}) +
                           Bytes{lin(), lin(), lin(), corte()};
    EXPECT_EQ(escrito(), esperado);
}

// The kitchen's pending quantity is ordered less prepared, the bar's is ordered less billed.
// Tarta, with 3 ordered, 1 prepared and 2 billed, therefore prints 2 in the kitchen and 1 at the
// bar. The lower-case cb on Cafe checks that the case of the code does not matter.
TEST_F(ComanderaTest, SharedItemsGoToBothTicketsWhileTheirOwnQuantityIsPending) {
    pedido(kId, QStringLiteral("0"));
    // Prepared but not billed: only the bar still has it.
    item(kId, QStringLiteral("Flan"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("CB"),
         QStringLiteral("2"), QStringLiteral("0"));
    // Billed but not prepared: only the kitchen.
    item(kId, QStringLiteral("Cafe"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("cb"),
         QStringLiteral("0"), QStringLiteral("1"));
    // Pending for both.
    item(kId, QStringLiteral("Tarta"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("CB"),
         QStringLiteral("1"), QStringLiteral("2"));
    // Marked for the bar alone, so the kitchen list below must not have it although nothing of it
    // is prepared.
    item(kId, QStringLiteral("Cerveza"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("B"));
    // Picks out item lines by the comma in second place, as in "1,00  Cafe"; dates, modes and the
    // table line have something else there. It works for quantities of one digit only. The size
    // test comes first so that at(1) is never asked of a bare newline.
    auto lineasItems = [&] {
        QStringList r;
        for (const QByteArray& b : escrito())
            if (b.size() > 6 && b.at(1) == ',') r << QString::fromLatin1(b).trimmed();
        return r;
    };
    imprime(kId, QStringLiteral("Comandera : COCINA"), true, false);
    EXPECT_EQ(lineasItems(), (QStringList{"1,00  Cafe", "2,00  Tarta"}));
    // The recorder keeps adding to the same list, so the kitchen ticket must go before the bar's
    // is read.
    puerto->escrituras.clear();
    imprime(kId, QStringLiteral("Comandera : BARRA"), false, true);
    EXPECT_EQ(lineasItems(), (QStringList{"2,00  Flan", "1,00  Tarta", "1,00  Cerveza"}));
    EXPECT_TRUE(puerto->escrituras.back() == corte());
    EXPECT_NE(std::find(escrito().begin(), escrito().end(), lin(QStringLiteral("** BARRA **"))),
              escrito().end());
}

TEST_F(ComanderaTest, LongDescriptionsWrapInThreePiecesAtMost) {
    pedido(kId, QStringLiteral("0"));
    // 28 characters, one more than a line holds, so that a single Z is left for the second line.
    const QString d28 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1Z");
    QString d100;
    for (int i = 0; i < 100; ++i)
        d100 += QChar(u'a' + i % 26);
    item(kId, d28, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("C"));
    item(kId, d100, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("C"));
    imprime(kId, QStringLiteral("Comandera : COCINA"), true, false);
    // Four header writes come first; then two lines for the short description and three for the
    // long one make five, indexes 4 to 8.
    const Bytes items(escrito().begin() + 4, escrito().begin() + 9);
    // Pieces are 27 characters wide, and continuation lines are indented by six blanks, the width
    // of "1,00  ", so the text stays aligned. Three pieces carry 81 of the 100 characters.
    EXPECT_EQ(items, (Bytes{lin(QStringLiteral("1,00  ") + d28.left(27)), lin(QStringLiteral("      Z")),
                            lin(QStringLiteral("1,00  ") + d100.mid(0, 27)),
                            lin(QStringLiteral("      ") + d100.mid(27, 27)),
                            lin(QStringLiteral("      ") + d100.mid(54, 27))}));
    // The blank that follows the items shows that the last 19 characters were dropped and not put
    // on a fourth line.
    EXPECT_EQ(escrito()[9], lin());
}

TEST_F(ComanderaTest, EveryFlagOffStillPrintsTheFrame) {
    pedido(kId, QStringLiteral("1234567.5"));
    // The text part still stops at 24 columns, leaving two letters of Agua, while the amount needs
    // 12 instead of 9; the line ends up 36 wide instead of 33.
    item(kId, QStringLiteral("Agua"), QStringLiteral("1"), QStringLiteral("1234567.5"));
    imprime(kId);
    // Amounts are never cut: a long one widens its line.
    const Bytes esperado =
        cabeceraMinima() + Bytes{lin(QStringLiteral("[1,00 X $ 1234567,50] Ag$ 1234567,50"))} +
        cierre(lin(QStringLiteral("TOTAL $1234567,50"))) + Bytes{lin(), lin(), lin(), corte()};
    EXPECT_EQ(escrito(), esperado);
}

// The total is printed on one line of the ticket's 34 columns: in double width while it fits
// (two columns a character), else in single width.
TEST_F(ComanderaTest, TheTotalFitsTheTicketsLine) {
    // The first total has 17 characters, and 17 × 2 = 34 just fits in double width. The second has
    // 18, which would need 36 columns, so it drops to single width.
    const std::tuple<const char*, int, const char*> casos[] = {
        {"1234567.5", 32, "TOTAL $1234567,50"},
        {"12345678.5", 0, "TOTAL $12345678,50"},
        {"1234567890.12", 0, "TOTAL $1234567890,12"},
    };
    int n = 0;
    for (const auto& [importe, ancho, linea] : casos) {
        // All three tickets go into the same recorder; without the clear, the search below could
        // see lines of an earlier case.
        puerto->escrituras.clear();
        // A new id for each round, so that every order has a voucher of its own.
        const QString id = QStringLiteral("00010000005%1X").arg(++n);
        pedido(id, QString::fromLatin1(importe));
        imprime(id);
        const Bytes& e = escrito();
        const auto donde = std::find(e.begin(), e.end(), lin(QString::fromLatin1(linea)));
        ASSERT_NE(donde, e.end()) << importe;
        // The mode is the write directly before the total, so the step back from the found line
        // lands on it.
        EXPECT_EQ(*(donde - 1), modo(ancho, 2)) << importe;
        // One is taken off for the newline, which fills no column.
        EXPECT_LE((donde->size() - 1) * (ancho == 32 ? 2 : 1), 34) << importe;
    }
}

TEST_F(ComanderaTest, NoRecordSaysSoAndWritesNothing) {
    // Makes the settings reader report that it found nothing.
    hayRegistro = false;
    pedido(kId, QStringLiteral("0"));
    imprime(kId);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral(
                  "No se ha configurado una comandera en este equipo, verifiquelo y vuelva a intentarlo!!!"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al operador!!! - 7"));
    EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Critical);
    EXPECT_TRUE(escrito().empty());
    // The missing record is noticed before the port is touched, so not even an open is recorded.
    EXPECT_TRUE(puerto->puertosAbiertos.empty());
}

TEST_F(ComanderaTest, APortThatWillNotOpenNamesTheStoredField) {
    // The recorder refuses to open, which stands for a port that is missing or busy.
    puerto->fallaApertura = true;
    pedido(kId, QStringLiteral("0"));
    imprime(kId);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(
        dialogos->calls()[0].text,
        QStringLiteral("Error de Comunicacion con el Puerto seleccionado (COM1 ) verifiquelo y vuelva a "
                       "intentarlo. EL COMPROBANTE NO SE HA IMPRESO"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al operador!!"));
    // Nothing may be written after a failed open; the recorder would show it, as it also keeps
    // writes to a closed port.
    EXPECT_TRUE(escrito().empty());
}

TEST_F(ComanderaTest, APortFieldWithoutANumberGoesToTheErrorQuestion) {
    registro.puerto = QStringLiteral("COMX ");
    pedido(kId, QStringLiteral("0"));
    // The answer has to be queued before printing, because the question comes up inside the call.
    dialogos->answer(platform::mb::Abort);
    imprime(kId);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    // The title names the routine, which tells this error question apart from the plain port
    // message of the test above.
    EXPECT_TRUE(dialogos->calls()[0].title.contains(QStringLiteral("ImprimeEnComandera")));
    EXPECT_TRUE(puerto->puertosAbiertos.empty());
    EXPECT_FALSE(puerto->abierto);
    EXPECT_TRUE(escrito().empty());
}

TEST_F(ComanderaTest, AMissingVoucherAsksAndLeavingClosesThePort) {
    // Two digits, to check that the whole number is read and not just its first figure.
    registro.puerto = QStringLiteral("COM10");
    dialogos->answer(platform::mb::Abort);
    // No order was inserted under this id.
    imprime(QStringLiteral("000900000001X"));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("000900000001X")));
    // The port is already open when the voucher turns out to be missing, so leaving through Abort
    // has to close it. One close is expected, and no byte of a header.
    EXPECT_EQ(puerto->puertosAbiertos, std::vector<int>{10});
    EXPECT_FALSE(puerto->abierto);
    EXPECT_EQ(puerto->cierres, 1);
    EXPECT_TRUE(escrito().empty());
}

TEST_F(ComanderaTest, TheSettingsFileIsFoundWhateverTheCaseOfTheDestination) {
    // With the test's reader removed, the routine looks the record up in Comanderas.cfg.
    ModImprimeEnComandera::EstableceLectorConfigComandera({});
    ModImprimeEnComandera::RegistroComandera otro = registro;
    // Same printer name on another machine, and first in the file: if the lookup went by name
    // alone, COM4 would be opened instead of COM2.
    otro.equipo = QStringLiteral("OTRA|ana");
    otro.puerto = QStringLiteral("COM4");
    ModImprimeEnComandera::RegistroComandera barra = registro;
    barra.nombre = QStringLiteral("BARRA");
    barra.puerto = QStringLiteral("COM3");
    ModImprimeEnComandera::RegistroComandera cocina = registro;
    // Differs from the fixture's PC1|ana in case only, so the machine and user must match
    // regardless of case too.
    cocina.equipo = QStringLiteral("pc1|ANA");
    cocina.puerto = QStringLiteral("COM2");
    QFile f(platform::paths::dataFile(QStringLiteral("Comanderas.cfg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The 80 blanks at the end are less than a whole record, so the reader also meets an
    // incomplete tail.
    f.write(ModImprimeEnComandera::GrabaRegistro(otro) + ModImprimeEnComandera::GrabaRegistro(barra) +
            ModImprimeEnComandera::GrabaRegistro(cocina) + QByteArray(80, ' '));
    f.close();
    pedido(kId, QStringLiteral("0"));
    imprime(kId, QStringLiteral("comandera : cocina"));
    imprime(kId, QStringLiteral("COMANDERA : barra"));
    // COM2 for the kitchen and COM3 for the bar, in the order printed; each destination found its
    // own record.
    EXPECT_EQ(puerto->puertosAbiertos, (std::vector<int>{2, 3}));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(ComanderaTest, TheDemoOrderReachesThePortThroughThePrintRoutine) {
    // Connects the ticket routine to the general print routine; the call below names no ticket
    // function itself.
    ModImprimeEnComandera::InstalaComandera();
    QStringList orden{QString()};
    QString seleccion;
    int16_t destino = -1;
    bool asiento = false;
    ModGlobal::ImprimirComprobante(QStringLiteral("PECO"), QString::fromLatin1(db::demo::kPedidoMesaDemo),
                                   QStringLiteral("0"), QStringLiteral("PECO"), orden, seleccion, {QString()},
                                   destino, false, {}, {}, asiento, false);
    EXPECT_EQ(nombresPedidos, QStringList{QStringLiteral("COCINA")});
    const QString milanesa = QStringLiteral("Milanesa napolitana con papas fritas");
    const QString flan = QStringLiteral("Flan casero con dulce de leche");
    ASSERT_GE(escrito().size(), 8u);
    // Both descriptions are longer than 27 characters (36 and 30), so each takes two lines and the
    // two items fill indexes 4 to 7.
    const Bytes items(escrito().begin() + 4, escrito().begin() + 8);
    // The milanesa is half prepared, the flan goes to both, the beer only to the bar.
    EXPECT_EQ(items, (Bytes{lin(QStringLiteral("1,00  ") + milanesa.left(27)),
                            lin(QStringLiteral("      ") + milanesa.mid(27)),
                            lin(QStringLiteral("1,00  ") + flan.left(27)),
                            lin(QStringLiteral("      ") + flan.mid(27))}));
    EXPECT_NE(std::find(escrito().begin(), escrito().end(), lin(QStringLiteral("** COCINA **"))),
              escrito().end());
    // The order must leave through the serial port only, with nothing sent to the ordinary print
    // recorder.
    EXPECT_TRUE(grabador->impresiones.empty());
}

// One reader of the record: the ticket routine gets the fields as the file's reader splits them.
TEST(RegistroComandera, TheTicketRecordIsTheOneTheFileReaderSplits) {
    // Starts as a full-length record of zero bytes, so fields that are not set below read as
    // empty.
    QByteArray b(ModGlobal::kLargoRegistroComandera, '\0');
    // Replaces as many bytes as it writes, so the record keeps its length and the later offsets
    // stay valid.
    const auto pon = [&](int desde, const QByteArray& t) { b.replace(desde, t.size(), t); };
    pon(0, "PC1|ana");
    pon(254, "COCINA");
    pon(404, "COM3");
    // Lower-case here and upper-case further down: both must count as yes.
    pon(411, "s");
    pon(412, "  La Parrilla  ");
    pon(713, "S");
    pon(907, "n");
    const ModImprimeEnComandera::RegistroComandera r = ModImprimeEnComandera::LeeRegistro(b);
    const ModGlobal::RegistroComandera g = ModGlobal::LeeRegistroComandera(b);
    EXPECT_EQ(r.equipo, g.puesto);
    EXPECT_EQ(r.nombre, QStringLiteral("COCINA"));
    EXPECT_EQ(r.puerto, QStringLiteral("COM3"));
    EXPECT_EQ(r.puerto, g.puerto);
    EXPECT_TRUE(r.conNombreEmpresa);
    // The blanks around the name make this comparison count: both readers have to treat them
    // alike.
    EXPECT_EQ(r.nombreEmpresa, g.linea1);
    EXPECT_TRUE(r.conComprobante);
    // Neither of these flags was given an s or S, so both must stay off.
    EXPECT_FALSE(r.conDireccion);
    EXPECT_FALSE(r.formatoItems);
}

TEST(FormateaLineaComandera, PadsCutsTheTextAndNeverTheAmount) {
    // At width 33 the amount "$   15,00" takes 9 columns, and the 8 letters of the text are padded
    // to the remaining 24.
    EXPECT_EQ(ModImprimeEnComandera::FormateaLineaComandera(QStringLiteral("Milanesa"),
                                                            platform::Currency::fromInt(15), 33),
              QStringLiteral("Milanesa                $   15,00"));
    // The text is cut at the same 24 columns, but the amount is 13 long, so the result has 37
    // characters: the width gives way, not the figure.
    EXPECT_EQ(ModImprimeEnComandera::FormateaLineaComandera(QString(80, u'x'),
                                                            platform::Currency::fromInt(12345678), 33),
              QString(24, u'x') + QStringLiteral("$ 12345678,00"));
}

} // namespace
} // namespace printtest
