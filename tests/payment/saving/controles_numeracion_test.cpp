// The checks of a point of sale, a letter and a number against the number books; the entry of a
// voucher; the data of a voucher type.
#include "base_numeracion.h"

using pagostest::BaseNumeracion;

namespace {

// Values are SQL text that libro() puts in as it stands, so strings carry quotes and numbers do
// not. A repeated column keeps its last value.
QMap<QString, QString> cols(std::initializer_list<std::pair<const char*, QString>> l) {
    QMap<QString, QString> m;
    for (const auto& p : l)
        m.insert(QString::fromLatin1(p.first), p.second);
    return m;
}

struct Veredicto {
    bool ok;
    QString letra, mensaje;
};

Veredicto valida(const QString& tc, const QString& suc, const QString& nro, const QString& letra) {
    // The message starts as "previo" so each test can see what the check did with it: cleared on
    // success, extended by a range error, or left alone. The letter goes in through the result
    // too, as the check may fill it in.
    Veredicto v{false, letra, QStringLiteral("previo")};
    v.ok = ast::ValidaNumeracionComprobante(tc, suc, nro, v.letra, v.mensaje, QString());
    return v;
}

const QString kCierre =
    QStringLiteral("\r\rVerifique los datos desde la TABLA DE COMPROBANTES y vuelta a Intentarlo");

} // namespace

class ControlesNumeracion : public BaseNumeracion {};

TEST_F(ControlesNumeracion, PuntoDeVenta) {
    QString nro;
    // With no ZP book there is nothing to compare, so even 9900 passes;
    // ValidaNumeracionComprobante is the one that refuses a type without books.
    EXPECT_TRUE(ast::ValidaPuntoVentaComprobante(QStringLiteral("ZP"), QStringLiteral("9900"),
                                                 QStringLiteral("A"), nro, false,
                                                 QString()) == true); // no book at all
    // One book serves two letters through separate columns: A has point of sale 1, B has 4 with
    // last number 33, and the book belongs to unit 2.
    libro(QStringLiteral("ZP"), 1,
          cols({{"Letras", QStringLiteral("'AB'")},
                {"A_SUC_DEFAULT", QStringLiteral("1")},
                {"B_SUC_DEFAULT", QStringLiteral("4")},
                {"B_ULTIMO_NRO", QStringLiteral("33")},
                {"UNEGOCIO", QStringLiteral("'   2'")}}));
    EXPECT_TRUE(ast::ValidaPuntoVentaComprobante(QStringLiteral("ZP"), QStringLiteral("9900"),
                                                 QStringLiteral("A"), nro, false, QString()));
    EXPECT_FALSE(ast::ValidaPuntoVentaComprobante(QStringLiteral("ZP"), QStringLiteral("0007"),
                                                  QStringLiteral("A"), nro, false, QString()));
    // The point of sale is looked up in the letter's own column.
    EXPECT_TRUE(ast::ValidaPuntoVentaComprobante(QStringLiteral("ZP"), QStringLiteral("0004"),
                                                 QStringLiteral("B"), nro, true, QString()));
    // The last number is returned as stored, padded to eight digits; it is not raised by one here.
    EXPECT_EQ(nro, QStringLiteral("00000033"));
    // 4 stands in B_SUC_DEFAULT, while A's own column holds 1, so the same point of sale fails for
    // A.
    EXPECT_FALSE(ast::ValidaPuntoVentaComprobante(QStringLiteral("ZP"), QStringLiteral("0004"),
                                                  QStringLiteral("A"), nro, false, QString()));
    // With the entries tested, a number already entered moves past the highest entry.
    asiento(QStringLiteral("ZP"), QStringLiteral("0004"), QStringLiteral("00000033"), QStringLiteral("B"));
    asiento(QStringLiteral("ZP"), QStringLiteral("0004"), QStringLiteral("00000090"), QStringLiteral("B"));
    // 00000033 now has an entry, so the number jumps to the highest entry plus one, 90 + 1 = 91,
    // and not to the free 34.
    EXPECT_TRUE(ast::ValidaPuntoVentaComprobante(QStringLiteral("ZP"), QStringLiteral("0004"),
                                                 QStringLiteral("B"), nro, true, QString()));
    EXPECT_EQ(nro, QStringLiteral("00000091"));
    EXPECT_TRUE(dialogos->calls().empty());
    // A book of another business unit.
    EXPECT_FALSE(ast::ValidaPuntoVentaComprobante(QStringLiteral("ZP"), QStringLiteral("0004"),
                                                  QStringLiteral("B"), nro, false, QStringLiteral("1")));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("La unidad de negocio actual es distinta al punto de venta utilizado"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al operador"));
    // The book stores the unit padded with blanks, and a bare 2 must still match it.
    EXPECT_TRUE(ast::ValidaPuntoVentaComprobante(QStringLiteral("ZP"), QStringLiteral("0004"),
                                                 QStringLiteral("B"), nro, false, QStringLiteral("2")));
}

TEST_F(ControlesNumeracion, LetraYNumero) {
    // Letters: any case accepted; others refused without a query.
    Veredicto v =
        valida(QStringLiteral("PG"), QStringLiteral("0001"), QStringLiteral("125"), QStringLiteral("a"));
    EXPECT_TRUE(v.ok);
    EXPECT_EQ(v.mensaje, QString());
    // The comma is tried because the valid letters are named in a comma-separated list; it must
    // not pass as one of them.
    for (const QString& l : {QStringLiteral("Z"), QStringLiteral(",")}) {
        v = valida(QStringLiteral("PG"), QStringLiteral("0001"), QStringLiteral("125"), l);
        EXPECT_FALSE(v.ok);
        EXPECT_EQ(v.mensaje,
                  QStringLiteral(" La letra Informada no es Valida, la misma debe ser A,B,C,E,R,X,M"));
    }
    // External types: any number, except purchase vouchers with R or X.
    v = valida(QStringLiteral("FCC"), QStringLiteral("0009"), QStringLiteral("77"), QStringLiteral("A"));
    EXPECT_TRUE(v.ok);
    v = valida(QStringLiteral("FCC"), QStringLiteral("0009"), QStringLiteral("77"), QStringLiteral("R"));
    EXPECT_FALSE(v.ok);
    // This refusal leaves the caller's message untouched, so a caller must look at the result and
    // not at the text alone.
    EXPECT_EQ(v.mensaje, QStringLiteral("previo"));
    v = valida(QStringLiteral("FCC"), QStringLiteral("0009"), QStringLiteral("77"), QString());
    EXPECT_FALSE(v.ok);
    // An empty letter is turned into X, and the voucher is then refused as it was with R.
    EXPECT_EQ(v.letra, QStringLiteral("X"));

    // A type without books passes the point of sale and fails here.
    QString nro;
    EXPECT_TRUE(ast::ValidaPuntoVentaComprobante(QStringLiteral("QQ"), QStringLiteral("0001"),
                                                 QStringLiteral("A"), nro, false, QString()));
    v = valida(QStringLiteral("QQ"), QStringLiteral("0001"), QStringLiteral("1"), QStringLiteral("A"));
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.mensaje, QStringLiteral("Debe configurar la numeracioN de Comprobantes"));
    EXPECT_TRUE(dialogos->calls().empty());

    // A wrong letter is refused before any database access.
    pagostest::cierraBase(gDB());
    // With the database closed, a query could not succeed; getting the usual letter message and no
    // dialog shows that the letter test comes first.
    v = valida(QStringLiteral("PG"), QStringLiteral("0001"), QStringLiteral("125"), QStringLiteral("Z"));
    EXPECT_FALSE(v.ok);
    EXPECT_TRUE(v.mensaje.startsWith(QStringLiteral(" La letra Informada")));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(ControlesNumeracion, RangosDeLosLibros) {
    // Two books share type, branch and letter and split the numbers, 10 to 100 and 101 to 200, so
    // the number alone tells which book applies.
    libro(QStringLiteral("ZR"), 1,
          cols({{"Letras", QStringLiteral("'A'")},
                {"A_SUC_DEFAULT", QStringLiteral("1")},
                {"A_NRO_DESDE", QStringLiteral("10")},
                {"A_NRO_HASTA", QStringLiteral("100")}}));
    libro(QStringLiteral("ZR"), 2,
          cols({{"Letras", QStringLiteral("'A'")},
                {"A_SUC_DEFAULT", QStringLiteral("1")},
                {"A_NRO_DESDE", QStringLiteral("101")},
                {"A_NRO_HASTA", QStringLiteral("200")}}));
    ast::gTalonario = 1;
    // The cases run in order on the same global: 150 moves ast::gTalonario from 1 to 2, and 10
    // moves it back to 1. Both ends of a range count as inside: 10, 100, 101 and 200 pass.
    const struct {
        const char* nro;
        bool ok;
        int talonario;
    } casos[] = {{"150", true, 2}, {"101", true, 2}, {"200", true, 2}, {"10", true, 1}, {"100", true, 1}};
    for (const auto& c : casos) {
        const Veredicto v =
            valida(QStringLiteral("ZR"), QStringLiteral("0001"), QLatin1String(c.nro), QStringLiteral("A"));
        EXPECT_EQ(v.ok, c.ok) << c.nro;
        EXPECT_EQ(ast::gTalonario, c.talonario) << c.nro;
    }
    // No book holds the number: the current book judges it.
    ast::gTalonario = 2;
    Veredicto v =
        valida(QStringLiteral("ZR"), QStringLiteral("0001"), QStringLiteral("00000201"), QStringLiteral("A"));
    // 201 is above both ranges, so book 2, set just before, compares it with its own upper limit
    // of 200. The message drops the leading zeros and is added after the earlier text.
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.mensaje.toStdString(),
              (QStringLiteral("previo\rEl Nomero de comprobante (201) no respeta el parametro NRO HASTA del "
                              "comprobante (200) , Nro de Control: 2") +
               kCierre)
                  .toStdString());
    // Book 1 is made current so that 9 is measured against its lower limit of 10, not against the
    // 101 of book 2.
    ast::gTalonario = 1;
    v = valida(QStringLiteral("ZR"), QStringLiteral("0001"), QStringLiteral("9"), QStringLiteral("A"));
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.mensaje,
              QStringLiteral("previo\rEl Nomero de comprobante (9) no respeta el parametro NRO DESDE del "
                             "comprobante (10) , Nro de Control: 1") +
                  kCierre);
    // A free-numbering book accepts 0.
    libro(QStringLiteral("ZF"), 4,
          cols({{"Letras", QStringLiteral("'A'")},
                {"A_SUC_DEFAULT", QStringLiteral("1")},
                {"Modificanumeracion", QStringLiteral("'SI'")},
                {"A_NRO_HASTA", QStringLiteral("0")}}));
    // Modificanumeracion is 'SI' here instead of the 'NO' that libro() fills in, and that book
    // must be the current one for 0 to be accepted.
    ast::gTalonario = 4;
    EXPECT_TRUE(
        valida(QStringLiteral("ZF"), QStringLiteral("0001"), QStringLiteral("0"), QStringLiteral("A")).ok);
}

TEST_F(ControlesNumeracion, AsientoYDatosDelTipo) {
    asiento(QStringLiteral("PG"), QStringLiteral("0001"), QStringLiteral("00000125"), QStringLiteral("A"), 3,
            125);
    QString entrada;
    EXPECT_TRUE(ast::ExisteAsientoComprobante(QStringLiteral("PG"), QStringLiteral("0001"),
                                              QStringLiteral("00000125"), QStringLiteral("A"), entrada,
                                              QString(), true));
    // Month and entry number are joined as two and six digits: 3 and 125 give 03 - 000125.
    EXPECT_EQ(entrada, QStringLiteral("03 - 000125"));
    // The apostrophe must not break the query: the call ends in a plain false, without matching
    // the entry.
    EXPECT_FALSE(ast::ExisteAsientoComprobante(QStringLiteral("PG"), QStringLiteral("0001"),
                                               QStringLiteral("00000125"), QStringLiteral("A"), entrada,
                                               QStringLiteral("O'Brien"), false));
    asiento(QStringLiteral("OC"), QStringLiteral("0001"), QStringLiteral("00000001"), QStringLiteral("X"));
    // The OC entry was written just above, yet the answer is false: an entry of this type does not
    // count.
    EXPECT_FALSE(ast::ExisteAsientoComprobante(QStringLiteral("OC"), QStringLiteral("0001"),
                                               QStringLiteral("00000001"), QStringLiteral("X"), entrada,
                                               QString(), true));

    QString sistema, lado, es;
    ast::ObtieneDatosTipoComprobante(QStringLiteral("PG"), sistema, lado, es);
    EXPECT_EQ(sistema + lado + es, QStringLiteral("COMPRASDE"));
    exec(QStringLiteral(
        "INSERT INTO TA_COMPROBANTES (CODIGO, Sistema, [Debe-Haber], ES) VALUES ('ZD', 'VENTAS', 'H', 'S')"));
    ast::ObtieneDatosTipoComprobante(QStringLiteral("ZD"), sistema, lado, es);
    EXPECT_EQ(sistema + lado + es, QStringLiteral("VENTASHS"));
    // A type that is not in the table leaves sistema as it was, so a caller must set it
    // beforehand.
    sistema = QStringLiteral("igual");
    ast::ObtieneDatosTipoComprobante(QStringLiteral("QQ"), sistema, lado, es);
    EXPECT_EQ(sistema, QStringLiteral("igual"));
}
