// The balance views keep a cent of difference between two amounts past 15 digits.
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SaldosExactos, AVoucherOwingACentOfAWideAmountStaysUnpaid) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    QString error;
    ASSERT_TRUE(db::demo::createDemoDatabase(path, &error)) << error.toStdString();
    db::Connection cnn;
    cnn.Open(db::sqliteConnectionText(path));
    // The amount has 17 significant digits. Near 9e14 doubles lie 0.125 apart, so in floating
    // point the cent would vanish, the balance would be 0 and the voucher would look paid.
    cnn.Execute(QStringLiteral(
        "UPDATE V_MV_CPTE SET Importe = 900000000000000.01 WHERE TC = 'FCC' AND Numero = '00001240';"
        "UPDATE MV_APLICACION SET Importe = 900000000000000.00 WHERE Tco_Origen = 'FCC' AND numero_Origen = '00001240'"));
    // The balance is converted to text inside the query, so the check compares the digits the
    // engine wrote and not a number rounded on the way out.
    db::Recordset rs = cnn.Execute(
        QStringLiteral("SELECT CONVERT(varchar(30), Saldo) FROM CO_cptes_impagos WHERE TC = 'FCC' AND Numero = '00001240'"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(0).toString().toStdString(), "0.01");
    // paid to the cent it leaves the list
    cnn.Execute(QStringLiteral("UPDATE MV_APLICACION SET Importe = 900000000000000.01 WHERE Tco_Origen = 'FCC' AND "
                               "numero_Origen = '00001240'"));
    // With both amounts equal to the cent the balance is exactly zero, and the view must drop the
    // voucher.
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM CO_cptes_impagos WHERE TC = 'FCC' AND Numero = '00001240'"))
                  .Fields(0)
                  .toInt(),
              0);
}

// The key of a cheque in the portfolio lookup writes its amount as the server writes money.
TEST(SaldosExactos, ACheckKeyWritesItsAmountAsMoney) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    QString error;
    ASSERT_TRUE(db::demo::createDemoDatabase(path, &error)) << error.toStdString();
    db::Connection cnn;
    cnn.Open(db::sqliteConnectionText(path));
    // The outer join keeps the cheque even when its account of origin is not in MA_CUENTAS.
    db::Recordset rs = cnn.Execute(QStringLiteral(
        "SELECT (V_ChequesEnCartera.IdBanco + '/' +  CONVERT(VARCHAR(20), V_ChequesEnCartera.IMPORTE)  ) as Clave "
        "FROM V_ChequesEnCartera LEFT OUTER JOIN MA_CUENTAS MA_CUENTAS1 ON V_ChequesEnCartera.CuentaOrigen = "
        "MA_CUENTAS1.CODIGO WHERE V_ChequesEnCartera.NroComprobanteBancario = '0002-00054321'"));
    ASSERT_FALSE(rs.Eof());
    // The bank code keeps its leading blanks, and the amount its two decimals: 18500.50, not
    // 18500.5.
    EXPECT_EQ(rs.Fields(0).toString().toStdString(), "   2/18500.50");
}
