// Road 3: another station takes the order's number between the window's draw and its save; the
// order is renumbered, saved once and the clerk is told the number it got.
#include "camino_fixture.h"

namespace caminotest {
namespace {

TEST_F(CaminoPago, ANumberTakenMeanwhileIsRenumberedAndTold) {
    cargaOrdenContado();
    const QString drawn = idEnPantalla();
    const QString letra = frm->TextoCampo(QStringLiteral("LETRA"));
    const QString libro =
        QStringLiteral("SELECT %1_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'PG' AND TALONARIO = 1")
            .arg(letra);
    const long siguiente = frm->TextoCampo(QStringLiteral("NUMERO")).toLong() + 1;
    // The other station saves its payment with that number and moves the book on.
    ejecuta(
        {QStringLiteral("INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, IdComplemento, Cuenta, Nombre, "
                        "Importe, sucursal, Numero, Letra, unegocio, Usuario, Moneda, ANULADA, Finalizada) "
                        "VALUES (%1, 'PG', %2, 0, '2.1.01.102', 'Distribuidora O''Higgins SRL', 100, %3, %4, "
                        "%5, '   1', 'cajero', '1', 0, 1)")
             .arg(db::sqlLiteral(platform::Date().toString(Qt::ISODate)), db::sqlLiteral(drawn),
                  db::sqlLiteral(drawn.left(4)), db::sqlLiteral(drawn.mid(4, 8)), db::sqlLiteral(letra)),
         QStringLiteral("UPDATE V_TA_CPTE SET %1_ULTIMO_NRO = %2 WHERE CODIGO = 'PG' AND TALONARIO = 1")
             .arg(letra)
             .arg(siguiente)});

    aceptaCentrosDeCosto();
    grabar();
    const QString nuevo = drawn.left(4) + QString::number(siguiente).rightJustified(8, u'0') + letra;
    bool dicho = false;
    for (const auto& c : dialogos->calls())
        dicho = dicho || c.text == QStringLiteral("El numero asignado es: ") + nuevo;
    EXPECT_TRUE(dicho) << dialogos->texts().size();
    // Ours under the new number, the other station's untouched, the book advanced once from it.
    EXPECT_EQ(valor(QStringLiteral("SELECT Cuenta FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = %1")
                        .arg(db::sqlLiteral(nuevo)))
                  .trimmed(),
              QStringLiteral("2.1.01.101"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = %1")
                        .arg(db::sqlLiteral(drawn))),
              QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Cuenta FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = %1")
                        .arg(db::sqlLiteral(drawn)))
                  .trimmed(),
              QStringLiteral("2.1.01.102"));
    EXPECT_EQ(valor(libro).toLong(), siguiente + 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal + Numero + "
                                   "Letra = %1")
                        .arg(db::sqlLiteral(drawn))),
              QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(CASE WHEN [DEBE-HABER] = 'D' THEN Importe ELSE -Importe END) "
                                   "FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal + Numero + Letra = %1")
                        .arg(db::sqlLiteral(nuevo)))
                  .toDouble(),
              0.0);
}

} // namespace
} // namespace caminotest
