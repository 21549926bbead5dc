// Lookups of the suite's tables and the file loaders.
#include "fixture.h"

#include "platform/paths.h"

#include <QFile>

using namespace ModGlobal;

namespace {

class Consultas : public BaseSqlite {};

// Fixes the difference between two kinds of missing rate: a blank code or an empty table gives 1,
// while a code that cannot be resolved once rows exist gives no value.
TEST_F(Consultas, ExchangeRate) {
    QString moneda = QStringLiteral(" "), momento;
    EXPECT_EQ(ObtieneCotizacion(moneda, momento), platform::Currency::fromInt(1)) << "blank code, no query";
    moneda = QStringLiteral("2");
    momento = QStringLiteral("03/01/2026");
    EXPECT_EQ(ObtieneCotizacion(moneda, momento), platform::Currency::fromInt(1)) << "no row at all";

    // Two rows with a gap between them: 31 December 2025 and 5 January 2026. Code 1 reads Moneda1
    // and code 2 reads Moneda2.
    ejecuta(QStringLiteral("INSERT INTO ta_Cotizacion (fecha_hora, Moneda1, Moneda2) VALUES "
                           "('2025-12-31', 3, 950.5), ('2026-01-05', 1, 1000.25)"));
    struct Caso {
        const char* moneda;
        const char* momento;
        std::optional<platform::Currency> tasa;
    };
    // Raw amounts carry four implied decimals, so 1000.25 is 10002500 and 950.5 is 9505000. The
    // date 03/01/2026 is 3 January: it falls in the gap, so code 1 takes the December row and
    // yields 3.
    const Caso casos[] = {
        {"1", "05/01/2026", platform::Currency::fromInt(1)},        // exact row, local currency
        {"2", "05/01/2026", platform::Currency::fromRaw(10002500)}, // exact row
        {"1", "03/01/2026", platform::Currency::fromInt(3)},        // the latest earlier row
        {"2", "10/01/2026", platform::Currency::fromRaw(10002500)}, // dates, not texts, compared
        {"2", "01/01/2026", platform::Currency::fromRaw(9505000)},
        {"7", "03/01/2026", std::nullopt}, // unknown code: no rate
        {"x", "05/01/2026", std::nullopt},
    };
    for (const Caso& c : casos) {
        QString m = QString::fromLatin1(c.moneda), f = QString::fromLatin1(c.momento);
        EXPECT_EQ(ObtieneCotizacion(m, f), c.tasa) << c.moneda << " " << c.momento;
    }
    // Holds for the cases without a rate too: they are reported through the result alone, with no
    // message box.
    EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(Consultas, AccountsPeriodsAndRights) {
    ejecuta(
        QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION) VALUES "
                       "('1.1.01', 'CAJA', 'Caja'), ('1.1.02', NULL, 'Banco'), ('1.1.03', NULL, 'Otra')"));
    // Comes back true when the account was found through CodigoOpcional; the text passed in is
    // then replaced by the account's CODIGO, here CAJA by 1.1.01.
    bool opcional = false;
    QString cuenta = QStringLiteral("CAJA");
    EXPECT_TRUE(ExisteCuenta(cuenta, nullptr, true, opcional));
    EXPECT_TRUE(opcional);
    EXPECT_EQ(cuenta, QStringLiteral("1.1.01"));
    // The flag now starts as true and this account has a NULL optional code: it must still be
    // found by CODIGO, with the text left as it was.
    opcional = true;
    cuenta = QStringLiteral("1.1.02");
    EXPECT_TRUE(ExisteCuenta(cuenta, nullptr, true, opcional));
    EXPECT_EQ(cuenta, QStringLiteral("1.1.02"));
    opcional = false;
    // The quote would end an SQL literal early if it were pasted in as it is; the expected answer
    // is a plain "not found", not an SQL error.
    cuenta = QStringLiteral("9'9");
    EXPECT_FALSE(ExisteCuenta(cuenta, nullptr, true, opcional));

    ejecuta(QStringLiteral("INSERT INTO MV_EJERCICIOS (Periodo, [FECHA DESDE], [FECHA HASTA]) VALUES "
                           "(2025, '2025-01-01', '2025-12-31'), (2026, '2026-01-01', '2026-12-31')"));
    // Day comes before month, and the closing day of a period belongs to it: 31/12/2025 still
    // gives 2025. A date outside both periods gives 1.
    EXPECT_EQ(ObtienePeriodo(QStringLiteral("15/02/2026")), 2026);
    EXPECT_EQ(ObtienePeriodo(QStringLiteral("31/12/2025")), 2025);
    EXPECT_EQ(ObtienePeriodo(QStringLiteral("15/02/2030")), 1);

    ejecuta(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, Grupo) VALUES ('ana','P','G1'), "
                           "('beto','P','G2'), ('caro','P','')"));
    // This row ties account 1.1.01 to group G1. Account 1.1.02 has no such row, which leaves it
    // open to beto of G2.
    ejecuta(QStringLiteral("INSERT INTO MA_CUENTAS_USUARIOS (Cuenta, GrupoUser) VALUES ('1.1.01','G1')"));
    // With the lock off, beto passes on the very account that is refused to him once it is on.
    db::contexto::setBloqueoCuentas(false);
    EXPECT_TRUE(ValidaCuentaUsuario(QStringLiteral("beto"), QStringLiteral("1.1.01")));
    db::contexto::setBloqueoCuentas(true);
    EXPECT_TRUE(ValidaCuentaUsuario(QStringLiteral("ana"), QStringLiteral("1.1.01")));
    EXPECT_FALSE(ValidaCuentaUsuario(QStringLiteral("beto"), QStringLiteral("1.1.01")));
    EXPECT_TRUE(ValidaCuentaUsuario(QStringLiteral("caro"), QStringLiteral("1.1.01"))) << "no group";
    EXPECT_TRUE(ValidaCuentaUsuario(QStringLiteral("beto"), QStringLiteral("1.1.02"))) << "free account";
    // SetUp does not set this switch, so the test puts it back to off itself.
    db::contexto::setBloqueoCuentas(false);
    EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(Consultas, GenericRowAndServerDate) {
    // The doubled quote stores O'Brien with a single one. The lookup below receives that raw text,
    // so the quoting is left to BuscaRegistro.
    ejecuta(QStringLiteral("INSERT INTO TA_MENU (Clave, Nombre) VALUES ('O''Brien', 'x'), ('7', 'y')"));
    EXPECT_TRUE(BuscaRegistro(QStringLiteral("TA_MENU"), QStringLiteral("O'Brien"), QStringLiteral("Clave"),
                              nullptr, 8, {}, true));
    EXPECT_FALSE(BuscaRegistro(QStringLiteral("TA_MENU"), QStringLiteral("zz"), QStringLiteral("Clave"),
                               nullptr, 8, {}, true));
    // With value and field both empty, the condition text alone selects the row, and the row found
    // is handed back in this recordset, still open.
    db::Recordset rs;
    EXPECT_TRUE(BuscaRegistro(QStringLiteral("TA_MENU"), {}, {}, &rs, 8,
                              QStringLiteral(" where Nombre = 'y'"), true));
    ASSERT_EQ(rs.State(), db::adStateOpen);
    EXPECT_EQ(rs[QStringLiteral("Clave")].toString(), QStringLiteral("7"));
    EXPECT_TRUE(dialogs->calls().empty());

    const QDateTime servidor = ObtieneFechaServidor();
    // The two clocks are read one after the other, so a few seconds of difference either way are
    // allowed.
    EXPECT_LE(qAbs(servidor.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(servidor.time().msec(), 0);
}

TEST_F(Consultas, FileIntoBinaryField) {
    ejecuta(QStringLiteral("CREATE TABLE IMG (Id int NOT NULL PRIMARY KEY, Foto image)"));
    QByteArray datos;
    // The bytes run from 0 to 250 over and over. Zeros would reveal a copy that stops at a
    // terminator, values above 127 a text conversion, and the odd period a block of even size
    // written twice or out of place.
    for (int i = 0; i < 3000; ++i)
        datos.append(char(i % 251));
    const QString ruta = dir.filePath(QStringLiteral("logo.bin"));
    {
        // The inner scope closes the file, which flushes it before the loaders read it.
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
    }
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM IMG"), gDB().gCnn, db::adOpenDynamic, db::adLockOptimistic);
    for (int id : {1, 2}) {
        rs.AddNew();
        rs[QStringLiteral("Id")] = id;
        // Row 1 is loaded whole and row 2 in parts; both must end up with identical bytes.
        EXPECT_TRUE(id == 1 ? GrabaArchivoEnCampo(rs[QStringLiteral("Foto")], ruta)
                            : GrabaArchivoEnCampoPorPartes(rs[QStringLiteral("Foto")], ruta));
        rs.Update();
    }
    // Reads back through a new query, so the bytes compared come from the table and not from the
    // recordset that wrote them.
    db::Recordset leido = gDB().gCnn.Execute(QStringLiteral("SELECT Foto FROM IMG ORDER BY Id"));
    EXPECT_EQ(leido.Fields(0).toBytes(), datos);
    leido.MoveNext();
    EXPECT_EQ(leido.Fields(0).toBytes(), datos);

    // A file that cannot be read is written to the error log, not silently skipped.
    rs.AddNew();
    // This file was never created, so it cannot be opened. The ñ in its name serves the encoding
    // check on the log below.
    EXPECT_FALSE(
        GrabaArchivoEnCampoPorPartes(rs[QStringLiteral("Foto")], dir.filePath(QStringLiteral("niño.bin"))));
    // Drops the row begun by AddNew, which has neither an Id nor a picture.
    rs.CancelUpdate();
    QFile log(platform::paths::dataFile(QStringLiteral("BXERR.LOG")));
    // Opened without the Text flag, so that CR LF reaches the check below unconverted.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The one writer of the log: Windows-1252 and CR LF, as the suite's files.
    const QByteArray bytes = log.readAll();
    // F1 is ñ as a single Windows-1252 byte; UTF-8 would have written the two bytes C3 B1.
    EXPECT_TRUE(bytes.contains("ni\xF1o.bin")) << bytes.toStdString();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}

} // namespace
