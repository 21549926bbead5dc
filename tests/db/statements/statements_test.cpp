// Statement lists, their transaction, and the audit and error rows.
#include "fixture.h"

#include "platform/dates.h"

using namespace ModGlobal;

namespace {

// Checks on SQLite the functions that build SQL from field values, send a list of statements as
// one transaction and write the audit and error rows. AgregaCampo gathers pairs in the global
// gCamposValores, ArmaSentencia turns them into a statement appended to the list, and
// GActualizarDatoScript sends such a list and answers through its reference arguments. The pairs
// and the connection behind gDB() are shared, so tests also look at what is left in the pairs and
// at the transaction depth, which must be back to zero. FalloLote and Auditoria run one body over
// a table of cases.
class Sentencias : public BaseSqlite {};

TEST_F(Sentencias, BuilderKeepsApostrophesAndNull) {
    QString a = QStringLiteral("12'5"), b = QStringLiteral("null"), c = QStringLiteral("7");
    // The third argument is the quote: an apostrophe gives a quoted value with inner apostrophes
    // doubled, @ leaves 7 bare, and the word null becomes an unquoted Null in spite of its quote.
    AgregaCampo(QStringLiteral("Clave"), a, QStringLiteral("'"), true);
    AgregaCampo(QStringLiteral("Proceso"), b, QStringLiteral("'"), false);
    AgregaCampo(QStringLiteral("Nombre"), c, QStringLiteral("@"), false);
    // The list starts with one blank entry and each call adds a statement and a blank, so the
    // three statements land at 1, 3 and 5 and the size goes 3, 5, 7.
    QStringList lista{QString()};
    QString cond;
    ArmaSentencia(gCamposValores, lista, QStringLiteral("TA_MENU"), false, cond, true);
    EXPECT_EQ(a, QStringLiteral("12'5"));
    ASSERT_EQ(lista.size(), 3);
    EXPECT_EQ(lista[1], QStringLiteral("INSERT INTO TA_MENU (Clave,Proceso,Nombre) VALUES ('12''5',Null,7)"));
    EXPECT_TRUE(lista[2].isEmpty());

    // Kept pairs make a second statement: UPDATE with a completed or an own WHERE.
    cond = QStringLiteral("codigo = 5");
    ArmaSentencia(gCamposValores, lista, QStringLiteral("T"), true, cond, true);
    EXPECT_EQ(cond, QStringLiteral(" WHERE codigo = 5"));
    EXPECT_EQ(lista[3],
              QStringLiteral("UPDATE T SET Clave = '12''5',Proceso = Null,Nombre = 7  WHERE codigo = 5"));
    cond = QStringLiteral(" where codigo = 5");
    ArmaSentencia(gCamposValores, lista, QStringLiteral("T"), true, cond, false);
    EXPECT_EQ(lista[5],
              QStringLiteral("UPDATE T SET Clave = '12''5',Proceso = Null,Nombre = 7  where codigo = 5"));
    EXPECT_EQ(lista.size(), 7);
    // Passing false as the last argument drops the pairs, leaving a single blank one rather than
    // an empty list.
    ASSERT_EQ(gCamposValores.size(), 1u);
    EXPECT_TRUE(gCamposValores[0].campo.isEmpty());

    // The value with an apostrophe is stored as typed.
    bool error = true;
    long numero = -1;
    QString lote, texto;
    GActualizarDatoScript(QStringList{QString(), lista[1]}, error, numero, false, false, lote, texto, true);
    EXPECT_FALSE(error);
    EXPECT_EQ(valor(QStringLiteral("SELECT Clave FROM TA_MENU")).toString(), QStringLiteral("12'5"));
}

// error must be cleared although nothing is sent, while numero and lote keep the values the caller
// put there.
TEST_F(Sentencias, BlankListSendsNothing) {
    bool error = true;
    long numero = 77;
    QString lote = QStringLiteral("x"), texto = QStringLiteral("y");
    GActualizarDatoScript(QStringList{QString(), QStringLiteral("  "), QStringLiteral(" "), QString()}, error,
                          numero, false, false, lote, texto, true);
    EXPECT_FALSE(error);
    EXPECT_EQ(numero, 77);
    EXPECT_EQ(lote, QStringLiteral("x"));
    EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(Sentencias, TwoInsertsCommittedTogether) {
    const QString x = QStringLiteral("INSERT INTO TA_MENU (Clave,Nombre) VALUES ('A','uno')");
    const QString y = QStringLiteral("INSERT INTO TA_MENU (Clave,Nombre) VALUES ('B','dos')");
    bool error = true;
    long numero = -1;
    QString lote, texto;
    GActualizarDatoScript(QStringList{QString(), x, QStringLiteral("  "), y, QString()}, error, numero, false,
                          false, lote, texto, true);
    EXPECT_FALSE(error);
    EXPECT_EQ(numero, 0);
    EXPECT_EQ(lote, QStringLiteral("BEGIN TRANSACTION \r\r\r") + x + u'\r' + y + u'\r');
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TA_MENU")), 2);
    EXPECT_EQ(gDB().gCnn.transactionDepth(), 0);
}

// segunda is the statement that fails, numero the SQL Server error it must give: 2627 for a
// repeated key, 547 for a broken reference. esperaMensaje is written out per case instead of
// worked out from the flags, so the test does not repeat the rule it checks.
struct CasoFallo {
    const char* nombre;
    const char* segunda;
    long numero;
    bool silenciaDuplicado;
    bool silenciaConflicto;
    bool muestra;
    bool esperaMensaje;
};

class FalloLote : public BaseSqlite, public ::testing::WithParamInterface<CasoFallo> {};

// Account 1 and key B are in place beforehand, so the second statement fails either by repeating B
// or by naming account 9. The first insert must be undone with it, yet the AUX_ERR row has to
// survive that rollback.
TEST_P(FalloLote, NothingCommittedOneErrorRow) {
    const CasoFallo c = GetParam();
    platform::Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 5, 7)));
    // A destructor resets the clock on each way out, including the early return of an ASSERT.
    struct Reloj {
        ~Reloj() { platform::Clock::reset(); }
    } reloj;
    ejecuta(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO,DESCRIPCION) VALUES ('1','Caja')"));
    ejecuta(QStringLiteral("INSERT INTO TA_MENU (Clave,Nombre) VALUES ('B','previo')"));
    const QStringList lista{QString(),
                            QStringLiteral("INSERT INTO TA_MENU (Clave,Nombre) VALUES ('A','uno')"),
                            QString::fromLatin1(c.segunda), QString()};
    bool error = false;
    long numero = 0;
    QString lote, texto;
    GActualizarDatoScript(lista, error, numero, c.silenciaDuplicado, c.silenciaConflicto, lote, texto,
                          c.muestra);
    EXPECT_TRUE(error);
    EXPECT_EQ(numero, c.numero);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TA_MENU WHERE Clave = 'A'")), 0)
        << "first insert rolled back";
    EXPECT_EQ(gDB().gCnn.transactionDepth(), 0);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT Error FROM AUX_ERR")), c.numero);
    EXPECT_EQ(valor(QStringLiteral("SELECT sql FROM AUX_ERR")).toString(), lote);
    EXPECT_EQ(valor(QStringLiteral("SELECT Usuario FROM AUX_ERR")).toString(), QStringLiteral("ana"));
    // The workstation's clock in the audit pattern: minutes after the hour, not the month.
    EXPECT_EQ(valor(QStringLiteral("SELECT fecha FROM AUX_ERR")).toString(), QStringLiteral("02/03/26 09:05"));
    const QString prefijo = QString::number(c.numero) + QStringLiteral(" : ");
    // A silencing flag counts only with its own number. Silenced, the caller still gets a text,
    // without the number in front, and the row's Descripcion stays empty.
    const bool silenciado =
        (c.silenciaDuplicado && c.numero == 2627) || (c.silenciaConflicto && c.numero == 547);
    if (silenciado) {
        EXPECT_FALSE(texto.startsWith(prefijo));
        EXPECT_FALSE(texto.isEmpty());
        EXPECT_TRUE(valor(QStringLiteral("SELECT Descripcion FROM AUX_ERR")).toString().isEmpty());
    } else {
        EXPECT_TRUE(texto.startsWith(prefijo)) << texto.toStdString();
        EXPECT_TRUE(texto.endsWith(QStringLiteral("\r\n")));
        EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM AUX_ERR")).toString(), texto);
    }
    // Silence is not the only reason for no dialog: in sinMensaje the text and the row are
    // complete, but muestra is false.
    if (c.esperaMensaje) {
        ASSERT_EQ(dialogs->calls().size(), 1u);
        EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("Aviso al Operador!"));
        EXPECT_EQ(dialogs->calls()[0].icon(), platform::mb::Critical);
        EXPECT_EQ(dialogs->calls()[0].text, texto);
    } else {
        EXPECT_TRUE(dialogs->calls().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FalloLote,
    ::testing::Values(CasoFallo{"duplicado", "INSERT INTO TA_MENU (Clave,Nombre) VALUES ('B','dos')", 2627,
                                false, false, true, true},
                      CasoFallo{"conflicto",
                                "INSERT INTO MA_CUENTAS_USUARIOS (Cuenta,GrupoUser) VALUES ('9','G')", 547,
                                false, false, true, true},
                      CasoFallo{"duplicadoSilenciado",
                                "INSERT INTO TA_MENU (Clave,Nombre) VALUES ('B','dos')", 2627, true, false,
                                true, false},
                      CasoFallo{"conflictoSilenciado",
                                "INSERT INTO MA_CUENTAS_USUARIOS (Cuenta,GrupoUser) VALUES ('9','G')", 547,
                                false, true, true, false},
                      CasoFallo{"sinMensaje", "INSERT INTO TA_MENU (Clave,Nombre) VALUES ('B','dos')", 2627,
                                false, false, false, false}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The batch goes on past the first error. numero keeps the first one, 2627, and the text lists
// both, each starting with its number on a new line.
TEST_F(Sentencias, EveryErrorOfTheBatchIsReported) {
    ejecuta(QStringLiteral("INSERT INTO TA_MENU (Clave,Nombre) VALUES ('B','previo')"));
    const QString dup = QStringLiteral("INSERT INTO TA_MENU (Clave,Nombre) VALUES ('B','dos')");
    const QString fk = QStringLiteral("INSERT INTO MA_CUENTAS_USUARIOS (Cuenta,GrupoUser) VALUES ('9','G')");
    bool error = false;
    long numero = 0;
    QString lote, texto;
    GActualizarDatoScript(QStringList{dup, fk}, error, numero, false, false, lote, texto, false);
    EXPECT_EQ(numero, 2627);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("2627 : ")));
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\n547 : "))) << texto.toStdString();
}

// ConfirmaTransacciones commits what is open, or with true rolls it back and shows a message;
// DeshaceTransacciones rolls back. A stays from the commit, so the count is 1 after B and again
// after C are undone.
TEST_F(Sentencias, ClosingTransactions) {
    // Nothing open: nothing is sent, nothing shown.
    ConfirmaTransacciones(true);
    DeshaceTransacciones();
    EXPECT_TRUE(dialogs->calls().empty());

    // A save commits what it left open.
    ejecuta(QStringLiteral("BEGIN TRANSACTION"));
    ejecuta(QStringLiteral("INSERT INTO TA_MENU (Clave,Nombre) VALUES ('A','uno')"));
    ConfirmaTransacciones();
    EXPECT_EQ(gDB().gCnn.transactionDepth(), 0);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TA_MENU")), 1);

    // Closing the form rolls back an unfinished save and says so.
    ejecuta(QStringLiteral("BEGIN TRANSACTION"));
    ejecuta(QStringLiteral("INSERT INTO TA_MENU (Clave,Nombre) VALUES ('B','dos')"));
    ConfirmaTransacciones(true);
    EXPECT_EQ(gDB().gCnn.transactionDepth(), 0);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TA_MENU")), 1);
    ASSERT_EQ(dialogs->calls().size(), 1u);

    ejecuta(QStringLiteral("BEGIN TRANSACTION"));
    ejecuta(QStringLiteral("INSERT INTO TA_MENU (Clave,Nombre) VALUES ('C','tres')"));
    DeshaceTransacciones();
    EXPECT_EQ(gDB().gCnn.transactionDepth(), 0);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TA_MENU")), 1);
}

struct CasoAccion {
    bool nuevo, modificado, error;
    const char* tipo;
};

class Auditoria : public BaseSqlite, public ::testing::WithParamInterface<CasoAccion> {};

// The expected row shows how the values are fitted: ' 7' is right-aligned in four places, the
// account is trimmed and cut to 15 characters, 300 x's are cut to 255, and a blank complement
// becomes 0. Apostrophes must come through undamaged.
TEST_P(Auditoria, RowHoldsEveryColumn) {
    const CasoAccion c = GetParam();
    db::contexto::setParametroAdicional(QStringLiteral("Automatica"));
    db::session::gUsuarioSistema = QStringLiteral("o'hara"); // typed at a failed login
    QString complemento;
    const QString observacion = QString(300, u'x');
    RegistraAccionComprobante(QStringLiteral(" 7"), QStringLiteral("O'Brien"), complemento, c.nuevo,
                              c.modificado, observacion, QStringLiteral(" 1.1.01'234567890123 "), c.error);
    EXPECT_EQ(complemento, QStringLiteral("0"));
    db::Recordset rs = gDB().gCnn.Execute(QStringLiteral("SELECT * FROM V_MV_CPTEACCIONES"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs[QStringLiteral("TC")].toString(), QStringLiteral("   7"));
    EXPECT_EQ(rs[QStringLiteral("IdComprobante")].toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(rs[QStringLiteral("IdComplemento")].toInt(), 0);
    EXPECT_EQ(rs[QStringLiteral("Tipo_accion")].toString(), QString::fromLatin1(c.tipo));
    EXPECT_TRUE(rs[QStringLiteral("FECHAHORA")].toDateTime().isValid());
    // The clock is not fixed here, so the stamp may differ from now by up to five seconds.
    EXPECT_LE(qAbs(rs[QStringLiteral("FECHAHORA")].toDateTime().secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(rs[QStringLiteral("Usuario")].toString(), QStringLiteral("o'hara"));
    EXPECT_FALSE(rs[QStringLiteral("PC")].toString().isEmpty());
    EXPECT_EQ(rs[QStringLiteral("SYSTEMUSER")].toString(), QString(255, u'x'));
    EXPECT_EQ(rs[QStringLiteral("Proceso")].toString(),
              db::session::nombreEjecutable().trimmed() + QStringLiteral(" Automatica"));
    EXPECT_EQ(rs[QStringLiteral("ProcesoLote")].toString(), QString());
    EXPECT_EQ(rs[QStringLiteral("Cuenta")].toString(), QStringLiteral("1.1.01'23456789"));
    EXPECT_TRUE(dialogs->calls().empty());
    EXPECT_TRUE(gCamposValores.empty());
}

// New gives A, modified M, neither B. The last case sets the three flags together to show that an
// error outranks the others.
INSTANTIATE_TEST_SUITE_P(Acciones, Auditoria,
                         ::testing::Values(CasoAccion{true, false, false, "A"},
                                           CasoAccion{false, true, false, "M"},
                                           CasoAccion{false, false, false, "B"},
                                           CasoAccion{true, true, true, "ER"}));

// With AUX_ERR gone too, the failed audit has nowhere to record its error; both calls must return
// without a dialog. A blank proceso is filled with the executable's name.
TEST_F(Sentencias, AuditWithoutTableFailsSilently) {
    ejecuta(QStringLiteral("DROP TABLE V_MV_CPTEACCIONES"));
    ejecuta(QStringLiteral("DROP TABLE AUX_ERR"));
    QString complemento = QStringLiteral("3");
    RegistraAccionComprobante({}, {}, complemento, true, false, QStringLiteral("Intento"), {}, false);
    QString proceso;
    RegistraErrorSQL(QStringLiteral("x"), proceso, 5, QStringLiteral("d"));
    EXPECT_EQ(proceso, db::session::nombreEjecutable());
    EXPECT_TRUE(dialogs->calls().empty());
}

} // namespace
