/*
 * Checks the embedded database as a new demo company, as a keeper of declared sizes and keys, and
 * as an older file brought to the newest schema. The DemoDatabase tests share one demo file, built
 * once for the suite, and each opens its own connection to it, so rows one test writes stay for
 * the tests after it. The upgrade tests make their own file: they apply the schema up to an
 * earlier version, add rows in the form of that time, apply it again without a version and read
 * what became of them. Other tests look at query plans and at the script for SQL Server.
 */
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "db/schema/schema.h"
#include "ext/clave_usuario.h"

#include "platform/errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

// The file and the result of building it belong to the suite, the connection to each test. A test
// that adds rows must therefore not disturb the counts others expect, such as the two users.
class DemoDatabase : public ::testing::Test {
protected:
    // A failure here is only recorded in created; SetUp then stops each test before it opens a
    // file that was never finished.
    static void SetUpTestSuite() {
        // Held by pointer so that the folder goes at the end of the suite, when the connection of
        // the last test is already destroyed.
        dir = new QTemporaryDir;
        path = dir->filePath(QStringLiteral("demo.db"));
        QString error;
        created = db::demo::createDemoDatabase(path, &error);
        EXPECT_TRUE(created) << error.toStdString();
    }
    static void TearDownTestSuite() { delete dir; }

    void SetUp() override {
        ASSERT_TRUE(created);
        cnn.Open(db::sqliteConnectionText(path));
    }

    // Runs a statement that must fail and gives every native error number it left, in order.
    // Callers compare with a list of one, so a second error would fail them too. If the statement
    // succeeds, the list is empty and the comparison fails as well.
    std::vector<long> failing(const QString& sql) {
        // Without this, numbers left by an earlier statement could be taken for those of this one.
        cnn.errors().Clear();
        EXPECT_THROW(cnn.Execute(sql), platform::VbError) << sql.toStdString();
        std::vector<long> natives;
        for (const auto& e : cnn.errors())
            natives.push_back(e.nativeError);
        return natives;
    }

    static inline QTemporaryDir* dir = nullptr;
    static inline QString path;
    static inline bool created = false;
    db::Connection cnn;
};

TEST_F(DemoDatabase, HoldsTheSchemaAtItsNewestVersion) {
    EXPECT_GE(db::schema::latestVersion(), 1);
    EXPECT_EQ(db::schema::currentVersion(cnn.sqliteHandle()), db::schema::latestVersion());
    // WHERE 1 = 0 makes the engine resolve the name and the columns without fetching a row, and
    // serves tables and views alike.
    for (const char* table :
         {"TA_CONFIGURACION", "TA_USUARIOS", "TA_TAREAS", "TA_MENU", "Control_Acceso", "V_MV_CPTEACCIONES",
          "AUX_ERR", "ta_Cotizacion", "MA_CUENTAS", "MA_CUENTAS_USUARIOS", "MV_EJERCICIOS",
          "v_ta_unidadNegocio", "V_TA_Cajas", "SS_MA_CUENTAS", "SS_V_TA_CAJAS"})
        EXPECT_NO_THROW(cnn.Execute(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(QLatin1String(table))))
            << table;
    // Applying again changes nothing and keeps the rows.
    QString error;
    EXPECT_TRUE(db::schema::apply(cnn, &error)) << error.toStdString();
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM TA_USUARIOS")).Fields(0).toInt(), 2);
}

TEST_F(DemoDatabase, UsersHaveSaltedHashesAndRights) {
    // Ordered by name, admin is the first row and cajero the second; the checks below rely on it.
    auto rs = cnn.Execute(
        QStringLiteral("SELECT NOMBRE, Password, Administrador, SISTEMA FROM TA_USUARIOS ORDER BY NOMBRE"));
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs[QStringLiteral("nombre")].toString(), QStringLiteral("admin"));
    EXPECT_EQ(rs[QStringLiteral("administrador")].toInt(), 1);
    const QString adminHash = rs[QStringLiteral("password")].toString();
    EXPECT_TRUE(ext::claves::verifyPassword(QStringLiteral("admin"), adminHash));
    // Passwords differ by case, although names compared inside the database do not.
    EXPECT_FALSE(ext::claves::verifyPassword(QStringLiteral("ADMIN"), adminHash));
    EXPECT_FALSE(adminHash.contains(QStringLiteral("admin")));
    rs.MoveNext();
    EXPECT_EQ(rs[QStringLiteral("administrador")].toInt(), 0);
    EXPECT_TRUE(
        ext::claves::verifyPassword(QStringLiteral("cajero"), rs[QStringLiteral("password")].toString()));
    EXPECT_FALSE(
        ext::claves::verifyPassword(QStringLiteral("admin"), rs[QStringLiteral("password")].toString()));
    EXPECT_TRUE(adminHash.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_NE(ext::claves::hashPassword(QStringLiteral("x")), ext::claves::hashPassword(QStringLiteral("x")))
        << "salted";
    // A stored value that is not a hash is refused even when it equals the password typed, so a
    // password kept as plain text opens nothing.
    EXPECT_FALSE(ext::claves::verifyPassword(QStringLiteral("x"), QStringLiteral("x")));
    // The inner join counts only tasks whose key exists in TA_MENU; a right to a missing menu
    // entry would not count.
    EXPECT_GE(cnn
                  .Execute(QStringLiteral(
                      "SELECT COUNT(*) FROM TA_TAREAS INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave "
                      "WHERE TA_TAREAS.USUARIO = 'cajero'"))
                  .Fields(0)
                  .toInt(),
              1);
}

TEST_F(DemoDatabase, CompanyUnitsBoxesAndSettings) {
    // Codes are right-aligned in four positions, so the leading blanks are part of the key.
    auto unit =
        cnn.Execute(QStringLiteral("SELECT razon_social, PDV FROM v_ta_unidadNegocio WHERE codigo = '   1'"));
    ASSERT_EQ(unit.RecordCount(), 1);
    EXPECT_FALSE(unit[0].toString().isEmpty());
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT Descripcion FROM V_TA_Cajas WHERE IdCajas = '   1'"))
                  .Fields(0)
                  .toString(),
              QStringLiteral("CAJA 1"));
    EXPECT_EQ(
        cnn
            .Execute(QStringLiteral(
                "SELECT VALOR FROM TA_CONFIGURACION WHERE GRUPO = 'DATOS' AND CLAVE = 'cantidaddecimales'"))
            .Fields(0)
            .toString(),
        QStringLiteral("2"));
    auto rate = cnn.Execute(QStringLiteral("SELECT Moneda2 FROM ta_Cotizacion ORDER BY fecha_hora DESC"));
    // Currency counts ten-thousandths: 10157500 is 1015.75.
    EXPECT_EQ(rate[0].toCurrency(), platform::Currency::fromRaw(10157500));
    EXPECT_EQ(rate[0].Type(), db::adtype::Numeric);
    auto period = cnn.Execute(QStringLiteral("SELECT [FECHA DESDE] FROM MV_EJERCICIOS ORDER BY Periodo"));
    EXPECT_EQ(period[0].Type(), db::adtype::DBTimeStamp);
    // The first period starts on 1 January of the year before the one in which the demo is built.
    EXPECT_EQ(period[0].toDate(), QDate(QDate::currentDate().year() - 1, 1, 1));
}

TEST_F(DemoDatabase, DeclaredSizesAndKeysAreEnforcedWithServerNumbers) {
    // IdCajas holds four characters and this has five.
    EXPECT_EQ(failing(QStringLiteral("INSERT INTO V_TA_Cajas (IdCajas, Descripcion) VALUES ('12345', 'x')")),
              std::vector<long>{8152});
    // Six characters are accepted here because the two past the width are blanks. The next update
    // finds the row as '   9'.
    cnn.Execute(
        QStringLiteral("INSERT INTO V_TA_Cajas (IdCajas, Descripcion) VALUES ('   9  ', 'blancos de mas')"));
    // 51 characters for a column of 50. The row inserted above must exist: an UPDATE that matches
    // nothing would write nothing and raise no error.
    EXPECT_EQ(failing(QStringLiteral("UPDATE V_TA_Cajas SET Descripcion = '%1' WHERE IdCajas = '   9'")
                          .arg(QString(51, 'x'))),
              std::vector<long>{8152});
    // Case and trailing blanks do not count in a key, so 'ADMIN ' collides with the demo's admin.
    EXPECT_EQ(
        failing(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA) VALUES ('ADMIN ', 'vk712ds')")),
        std::vector<long>{2627});
    EXPECT_EQ(failing(QStringLiteral(
                  "INSERT INTO MA_CUENTAS_USUARIOS (Cuenta, GrupoUser) VALUES ('9.9.99', 'CAJA')")),
              std::vector<long>{547});
    auto rs = cnn.Execute(QStringLiteral("SELECT IdCajas, Descripcion FROM V_TA_Cajas"));
    EXPECT_EQ(rs[QStringLiteral("Descripcion")].DefinedSize(), 50);
    EXPECT_EQ(rs[QStringLiteral("IdCajas")].Type(), db::adtype::VarChar);
}

TEST(DemoCreation, AnExistingFileIsNeverReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.db"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The content is no database at all: the mere existence of the file must be enough to refuse.
    f.write("keep");
    f.close();
    QString error;
    EXPECT_FALSE(db::demo::createDemoDatabase(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("ya existe")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The refusal must come before anything is written, so the bytes are still the same.
    EXPECT_EQ(f.readAll(), QByteArray("keep"));
}

// A file written before stored values had one form: dates as their literals were written, amounts
// past their scale, no write checks. Opening it brings dates to the canonical form and reads the
// same amounts and texts.
TEST(SchemaUpgrade, RewritesStoredDatesAndAmountsAndChecksNewRows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("viejo.db"));
    QString error;
    {
        // A file as the program left it before amounts and dates were kept in one form.
        db::Connection viejo;
        viejo.setCreateIfMissing(true);
        viejo.Open(db::sqliteConnectionText(path));
        // The demo is filled while the schema stands at version 21, so the upgrade below has a
        // whole company to carry over besides the table added by hand.
        ASSERT_TRUE(db::schema::apply(viejo.sqliteHandle(), &error, 21)) << error.toStdString();
        ASSERT_TRUE(db::demo::fillDemoCompany(viejo, &error)) << error.toStdString();
        viejo.Close();
    }
    {
        // Plain SQLite stores the literals as they stand, without the engine's translation: a date
        // as the integer 20261214, 0.125 in a column of two decimals, four characters in a
        // varchar(3).
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        const char* old =
                        "CREATE TABLE Pagos (Id int, Fecha datetime, Importe decimal(18,2), Tasa money, Obs varchar(3));"
            "INSERT INTO Pagos VALUES (1, 20261214, 10.10, 1.5, 'ab  ');"
            "INSERT INTO Pagos VALUES (2, '2026-12-14T10:30:00', 0.125, 2, 'x');"
            "INSERT INTO Pagos VALUES (3, '2026-12-14 00:00:00', 3, 0.5, NULL);"
            "INSERT INTO Pagos VALUES (4, 'sin fecha', 4, 4, NULL);";
        char* msg = nullptr;
        EXPECT_EQ(sqlite3_exec(raw, old, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
        sqlite3_free(msg);
        // the triggers of the new version are not in an old file
        sqlite3_exec(raw, "SELECT 1", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        // The trigger names are read to the end and the statement finalized before any is dropped,
        // so the schema does not change under a running query. With no such trigger the joined
        // text is empty, and sqlite3_exec accepts that.
        sqlite3_prepare_v2(raw,
                           "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'tsql_chk%'",
                           -1, &st, nullptr);
        QStringList drops;
        while (sqlite3_step(st) == SQLITE_ROW)
            drops << QStringLiteral("DROP TRIGGER \"%1\";")
                         .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
        EXPECT_EQ(sqlite3_exec(raw, drops.join(QString()).toUtf8().constData(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    db::Connection cnn;
    cnn.Open(db::sqliteConnectionText(path));
    ASSERT_TRUE(db::schema::apply(cnn, &error)) << error.toStdString();
    EXPECT_EQ(db::schema::currentVersion(cnn.sqliteHandle()), db::schema::latestVersion());
    db::Recordset rs =
        cnn.Execute(QStringLiteral("SELECT Id, Fecha, Importe, Tasa, Obs FROM Pagos ORDER BY Id"));
    EXPECT_EQ(rs.Fields(1).toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    // 101000 ten-thousandths are 10.10.
    EXPECT_EQ(rs.Fields(2).toCurrency(), platform::Currency::fromRaw(101000));
    EXPECT_EQ(rs.Fields(4).toString(), QStringLiteral("ab  "));
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(1).toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
    // 1250 is 0.125: the upgrade does not round a stored amount to the two decimals of its column.
    EXPECT_EQ(rs.Fields(2).toCurrency(), platform::Currency::fromRaw(1250)); // as it was stored
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(1).toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(1).toString(), QStringLiteral("sin fecha")); // what cannot be read stays as it was
    // Rows 1 and 3 match, once an integer and a text with a time of zero; row 2 is the same day at
    // 10:30 and does not.
    EXPECT_EQ(
        cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM Pagos WHERE Fecha = '20261214'")).Fields(0).toInt(),
        2);
    // demo rows are there and new rows are checked
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM TA_USUARIOS")).Fields(0).toInt(), 2);
    // changing another column leaves an amount written before as it was
    cnn.Execute(QStringLiteral("UPDATE Pagos SET Obs = 'z' WHERE Id = 2"));
    // The write checks must not round a column the UPDATE did not name, or old amounts would
    // change unnoticed.
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT Importe FROM Pagos WHERE Id = 2")).Fields(0).toCurrency(),
              platform::Currency::fromRaw(1250));
    cnn.Execute(QStringLiteral("INSERT INTO Pagos (Id, Fecha, Importe) VALUES (5, '15/12/2026', 1.005)"));
    // A new amount is rounded to the column's scale, half upwards: 1.005 becomes 1.01. As a double
    // 1.005 lies just below the half and would give 1.00.
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT Importe FROM Pagos WHERE Id = 5")).Fields(0).toCurrency(),
              platform::Currency::fromRaw(10100));
    cnn.errors().Clear();
    db::Recordset none;
    // tryExecute reports the failure by its result, not by an exception, and the number is then
    // read from errors(), cleared above. The comma makes '1,5' unreadable as a number.
    EXPECT_FALSE(cnn.tryExecute(QStringLiteral("INSERT INTO Pagos (Id, Importe) VALUES (6, '1,5')"), &none));
    ASSERT_FALSE(cnn.errors().isEmpty());
    EXPECT_EQ(cnn.errors()[0].nativeError, 8114);
}

// A voucher of an account found by its parts or by its identifier is one index search, not a walk
// over every voucher of the account (a receipt asks both for each voucher it paid).
TEST_F(DemoDatabase, OneVoucherOfAnAccountIsSearchedNotWalked) {
    // Returns SQLite's plan for a statement, one step per line; column 3 of EXPLAIN QUERY PLAN is
    // the readable description. It prepares on the raw handle, so the text must already be
    // SQLite's own, hence the COLLATE TSQL written out.
    const auto plan = [&](const char* sql) {
        QString r;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(cnn.sqliteHandle(), (QByteArray("EXPLAIN QUERY PLAN ") + sql).constData(), -1,
                                     &st, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(cnn.sqliteHandle());
        while (sqlite3_step(st) == SQLITE_ROW)
            r += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + u'\n';
        sqlite3_finalize(st);
        return r;
    };
    // An index serves an equality only if both use the same collation, so each comparison names
    // TSQL.
    const QString saldo = plan(
        "SELECT SALDO FROM VE_SALDOAPLICACION WHERE TCO_ORIGEN = 'FCC' COLLATE TSQL AND SUCURSAL_ORIGEN = '0007' "
        "COLLATE TSQL AND NUMERO_ORIGEN = '00001301' COLLATE TSQL AND LETRA_ORIGEN = 'A' COLLATE TSQL AND CUENTA = "
        "'2.1.01.101' COLLATE TSQL");
    // SQLite prints <expr> for an index column that is an expression. All four terms must be in
    // the search; a plan that used TC alone would walk every voucher of that type.
    EXPECT_TRUE(saldo.contains(QStringLiteral("TC=? AND <expr>=? AND <expr>=? AND <expr>=?"))) << saldo.toStdString();
    const QString cpte =
        plan("SELECT FECHA,IMPORTE FROM C_MV_CPTE WHERE TC = 'FCC' COLLATE TSQL AND IDCOMPROBANTE = '000700001301A' "
             "COLLATE TSQL AND CUENTA = '2.1.01.101' COLLATE TSQL");
    EXPECT_TRUE(cpte.contains(QStringLiteral("IdComprobante=? AND Cuenta=?"))) << cpte.toStdString();
}

// Payments saved before the rate was kept beside the figures take it from their header: the
// row of figures a payment has gets it, a tax without one gets a row with the rate alone.
TEST(SchemaUpgrade, RatesOfEarlierPaymentsMoveBesideTheirFigures) {
    QTemporaryDir dir;
    QString error;
    db::Connection cnn;
    cnn.setCreateIfMissing(true);
    cnn.Open(db::sqliteConnectionText(dir.filePath(QStringLiteral("viejo.db"))));
    // Version 145 is the last stage at which these rows are written, so the apply below has the
    // move still to do.
    ASSERT_TRUE(db::schema::apply(cnn.sqliteHandle(), &error, 145)) << error.toStdString();
    // Payment 7A has rates for RETGAN and RETIBR and none for RETIVA, but figures for RETGAN and
    // RETIVA only. Payment 8A has neither, so it must not gain a row.
    cnn.Execute(QStringLiteral(
        "INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, IdComplemento, Cuenta, Importe, RETGAN_Alicuota, "
        "RETIBR_Alicuota, RETIVA_Alicuota) VALUES ('2026-11-02', 'PG', '000100000007A', 0, '2.1.01.101', 100, "
        "2, 2.5, NULL);"
        "INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, IdComplemento, Cuenta, Importe) VALUES "
        "('2026-11-03', 'PG', '000100000008A', 0, '2.1.01.101', 100);"
        "INSERT INTO MV_CPTE_RETENCIONES (TC, IdComprobante, Impuesto, MontoImponible) VALUES "
        "('PG', '000100000007A', 'RETGAN', 50);"
        "INSERT INTO MV_CPTE_RETENCIONES (TC, IdComprobante, Impuesto, MontoImponible) VALUES "
        "('PG', '000100000007A', 'RETIVA', 40);"));
    ASSERT_TRUE(db::schema::apply(cnn, &error)) << error.toStdString();
    db::Recordset rs = cnn.Execute(QStringLiteral(
        "SELECT IdComprobante, Impuesto, Alicuota, MontoImponible FROM MV_CPTE_RETENCIONES ORDER BY "
        "IdComprobante, Impuesto"));
    // Reads the current row of rs, so it has to be called before MoveNext. A NULL shows as "-",
    // which keeps it apart from a zero.
    auto cifra = [&](int i) {
        return rs.Fields(i).isNull() ? QStringLiteral("-") : QString::number(rs.Fields(i).toCurrency().toDouble());
    };
    QStringList filas;
    for (; !rs.Eof(); rs.MoveNext())
        filas << rs.Fields(0).toString() + u' ' + rs.Fields(1).toString() + u' ' + cifra(2) + u' ' + cifra(3);
    // One row per case: RETGAN receives its rate beside the 50, RETIBR is a new row without
    // figures, and RETIVA keeps its 40 without a rate.
    EXPECT_EQ(filas, (QStringList{QStringLiteral("000100000007A RETGAN 2 50"),
                                  QStringLiteral("000100000007A RETIBR 2.5 -"),
                                  QStringLiteral("000100000007A RETIVA - 40")}));
}

// The administrator's script for SQL Server creates our table with every column the program
// may write into it.
TEST_F(DemoDatabase, TheServerScriptCreatesEveryColumnOfOurOwnTable) {
    QFile f(QStringLiteral(PAGOS_TABLAS_PROPIAS_SQL));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(f.readAll());
    const qsizetype desde = script.indexOf(QLatin1String("CREATE TABLE dbo.MV_CPTE_RETENCIONES"));
    ASSERT_GE(desde, 0);
    // Takes the text from CREATE TABLE up to the first ");" after it. The parenthesis that closes
    // a type's size does not end it unless a semicolon follows.
    const QString tabla = script.mid(desde, script.indexOf(QLatin1String(");"), desde) - desde);
    db::Recordset rs = cnn.Execute(QStringLiteral("SELECT * FROM MV_CPTE_RETENCIONES WHERE 1 = 0"));
    // Guards the loop: with few or no columns it would pass having checked next to nothing.
    ASSERT_GE(rs.fieldCount(), 10);
    // A name must start its line after eight blanks and be followed by one, so it cannot match
    // inside a longer name. The script's indentation is thus part of what is tested.
    for (int i = 0; i < rs.fieldCount(); ++i)
        EXPECT_TRUE(tabla.contains(QStringLiteral("\n        ") + rs.Fields(i).Name() + u' '))
            << rs.Fields(i).Name().toStdString();
    // With this condition the script creates the table only where it is absent, so running it
    // again does not fail on an existing one.
    EXPECT_TRUE(script.contains(QLatin1String("IF OBJECT_ID(N'dbo.MV_CPTE_RETENCIONES', N'U') IS NULL")));
}
