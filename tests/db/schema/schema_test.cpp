#include "db/demo/demo.h"
#include "db/engine/connection.h"
#include "db/schema/schema.h"
#include "ext/clave_usuario.h"

#include "platform/errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DemoDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        path = dir->filePath(QStringLiteral("demo.db"));
        QString error;
        created = db::demo::createDemoDatabase(path, &error);
        EXPECT_TRUE(created) << error.toStdString();
    }
    static void TearDownTestSuite() { delete dir; }

    void SetUp() override {
        ASSERT_TRUE(created);
        cnn.Open(db::demo::sqliteConnectionText(path));
    }

    std::vector<long> failing(const QString& sql) {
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

} // namespace

TEST_F(DemoDatabase, HoldsTheSchemaAtItsNewestVersion) {
    EXPECT_GE(db::schema::latestVersion(), 1);
    EXPECT_EQ(db::schema::currentVersion(cnn.sqliteHandle()), db::schema::latestVersion());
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
    auto rs = cnn.Execute(
        QStringLiteral("SELECT NOMBRE, Password, Administrador, SISTEMA FROM TA_USUARIOS ORDER BY NOMBRE"));
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs[QStringLiteral("nombre")].toString(), QStringLiteral("admin"));
    EXPECT_EQ(rs[QStringLiteral("administrador")].toInt(), 1);
    const QString adminHash = rs[QStringLiteral("password")].toString();
    EXPECT_TRUE(ext::claves::verifyPassword(QStringLiteral("admin"), adminHash));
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
    EXPECT_FALSE(ext::claves::verifyPassword(QStringLiteral("x"), QStringLiteral("x")));
    EXPECT_GE(cnn
                  .Execute(QStringLiteral(
                      "SELECT COUNT(*) FROM TA_TAREAS INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave "
                      "WHERE TA_TAREAS.USUARIO = 'cajero'"))
                  .Fields(0)
                  .toInt(),
              1);
}

TEST_F(DemoDatabase, CompanyUnitsBoxesAndSettings) {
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
    EXPECT_EQ(rate[0].toCurrency(), platform::Currency::fromRaw(10157500));
    EXPECT_EQ(rate[0].Type(), db::adtype::Numeric);
    auto period = cnn.Execute(QStringLiteral("SELECT [FECHA DESDE] FROM MV_EJERCICIOS ORDER BY Periodo"));
    EXPECT_EQ(period[0].Type(), db::adtype::DBTimeStamp);
    EXPECT_EQ(period[0].toDate(), QDate(QDate::currentDate().year() - 1, 1, 1));
}

TEST_F(DemoDatabase, DeclaredSizesAndKeysAreEnforcedWithServerNumbers) {
    EXPECT_EQ(failing(QStringLiteral("INSERT INTO V_TA_Cajas (IdCajas, Descripcion) VALUES ('12345', 'x')")),
              std::vector<long>{8152});
    cnn.Execute(
        QStringLiteral("INSERT INTO V_TA_Cajas (IdCajas, Descripcion) VALUES ('   9  ', 'blancos de mas')"));
    EXPECT_EQ(failing(QStringLiteral("UPDATE V_TA_Cajas SET Descripcion = '%1' WHERE IdCajas = '   9'")
                          .arg(QString(51, 'x'))),
              std::vector<long>{8152});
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
    f.write("keep");
    f.close();
    QString error;
    EXPECT_FALSE(db::demo::createDemoDatabase(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("ya existe")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep"));
}
