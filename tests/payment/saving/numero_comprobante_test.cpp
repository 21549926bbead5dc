// The next free number of a voucher: its book's, moved past the numbers its family uses.
#include "base_numeracion.h"

using pagostest::BaseNumeracion;

namespace {

struct Numero {
    QString suc, nro, let;
};

Numero siguiente(const QString& tc, const QString& letra = QStringLiteral("A"), bool conserva = false) {
    Numero n{QString(), QString(), letra};
    ast::Obtener_Nro_Comprobante(tc, n.suc, n.nro, n.let, QString(), conserva);
    return n;
}

} // namespace

class NumeroComprobante : public BaseNumeracion {
protected:
    void libroA(const QString& tc, int ultimo) {
        QMap<QString, QString> c;
        c.insert(QStringLiteral("Letras"), QStringLiteral("'A'"));
        c.insert(QStringLiteral("A_SUC_DEFAULT"), QStringLiteral("1"));
        c.insert(QStringLiteral("A_ULTIMO_NRO"), QString::number(ultimo));
        c.insert(QStringLiteral("A_NRO_HASTA"), QStringLiteral("99999999"));
        libro(tc, 1, c);
    }
    void comprobante(const QString& tc, const QString& nro) {
        exec(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IdComprobante, Cuenta, sucursal, Numero, Letra) "
                            "VALUES (%1, %2, '2.1.01.101', '0001', %3, 'A')")
                 .arg(q(tc), q(QStringLiteral("0001") + nro + QStringLiteral("A")), q(nro)));
    }
};

TEST_F(NumeroComprobante, TipoVacioNoTocaNada) {
    ast::gTalonario = 5;
    QString suc = QStringLiteral("s"), nro = QStringLiteral("n"), let = QStringLiteral("l");
    pagostest::cierraBase(gDB());
    ast::Obtener_Nro_Comprobante(QStringLiteral("  "), suc, nro, let, QStringLiteral("1"));
    EXPECT_EQ(suc + nro + let, QStringLiteral("snl"));
    EXPECT_EQ(ast::gTalonario, 5);
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(NumeroComprobante, PagosYProformas) {
    Numero n = siguiente(QStringLiteral("PG"));
    EXPECT_EQ(n.suc + n.nro + n.let, QStringLiteral("000100000125A"));
    // A number with an entry: the entries' highest plus one.
    asiento(QStringLiteral("PG"), QStringLiteral("0001"), QStringLiteral("00000125"), QStringLiteral("A"));
    asiento(QStringLiteral("PG"), QStringLiteral("0001"), QStringLiteral("00000300"), QStringLiteral("A"));
    n = siguiente(QStringLiteral("PG"));
    EXPECT_EQ(n.nro, QStringLiteral("00000301"));
    // The numbering of the entry's type during a save leaves the current book alone.
    ast::gTalonario = 7;
    siguiente(QStringLiteral("PG"), QStringLiteral("A"), true);
    EXPECT_EQ(ast::gTalonario, 7);

    // A proforma number without an entry is free again: its control row goes.
    exec(QStringLiteral(
        "INSERT INTO V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA) VALUES ('PGFP', '0001', '00000001', "
        "'X')"));
    n = siguiente(QStringLiteral("PGFP"), QString());
    EXPECT_EQ(n.suc + n.nro + n.let, QStringLiteral("000100000001X"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CTROL_CPTE")), QStringLiteral("0"));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(NumeroComprobante, FamiliasDeTipos) {
    exec(QStringLiteral(
        "CREATE TABLE MV_VIAJES (TC varchar(4) COLLATE TSQL, IDCOMPROBANTE varchar(13) COLLATE TSQL)"));
    exec(QStringLiteral(
        "CREATE TABLE V_MV_STOCK (TC varchar(4) COLLATE TSQL, IDCOMPROBANTE varchar(13) COLLATE TSQL)"));
    // C_MV_CPTE comes with the schema: the purchase types, as the number books below are.
    // Trips and stock: a taken number moves past the highest stored one, equal included.
    libroA(QStringLiteral("VJ"), 40);
    exec(QStringLiteral("INSERT INTO MV_VIAJES VALUES ('VJ', '000100000040A')"));
    EXPECT_EQ(siguiente(QStringLiteral("VJ")).nro, QStringLiteral("00000041"));
    libroA(QStringLiteral("AJP"), 40);
    exec(QStringLiteral("INSERT INTO V_MV_STOCK VALUES ('AJP', '000100000040A')"));
    exec(QStringLiteral("INSERT INTO V_MV_STOCK VALUES ('AJP', '000100000045A')"));
    EXPECT_EQ(siguiente(QStringLiteral("AJP")).nro, QStringLiteral("00000046"));
    // Collection proformas: past the entries, and past the vouchers only when strictly above.
    libroA(QStringLiteral("CBFP"), 10);
    asiento(QStringLiteral("CBFP"), QStringLiteral("0001"), QStringLiteral("00000010"), QStringLiteral("A"));
    asiento(QStringLiteral("CBFP"), QStringLiteral("0001"), QStringLiteral("00000020"), QStringLiteral("A"));
    comprobante(QStringLiteral("CBFP"), QStringLiteral("00000021"));
    EXPECT_EQ(siguiente(QStringLiteral("CBFP")).nro, QStringLiteral("00000021"));
    comprobante(QStringLiteral("CBFP"), QStringLiteral("00000025"));
    EXPECT_EQ(siguiente(QStringLiteral("CBFP")).nro, QStringLiteral("00000026"));
    // Purchase orders: the highest below "99999999" plus one.
    libroA(QStringLiteral("OC"), 5);
    comprobante(QStringLiteral("OC"), QStringLiteral("00000005"));
    comprobante(QStringLiteral("OC"), QStringLiteral("00000012"));
    comprobante(QStringLiteral("OC"), QStringLiteral("99999999"));
    EXPECT_EQ(siguiente(QStringLiteral("OC")).nro, QStringLiteral("00000013"));
    EXPECT_TRUE(dialogos->calls().empty());
}
