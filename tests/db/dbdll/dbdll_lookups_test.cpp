/*
 * Checks the lookups that DB_Dll builds from a table, a column and a value: existence tests,
 * reading one column, and the greatest or smallest value. A type code given with the value decides
 * how it is written into the statement: 8 or "'" for text, 7 for dates, 3 and 5 for numbers. Each
 * test opens as administrator, so the names stay on the tables instead of going to the SS_ views.
 * A statement that fails asks through the scripted dialogs, while an unusable name or condition
 * throws VbError.
 */
#include "dbdll_fixture.h"

namespace {

// The stored code is ' 7 '. ExisteEnTabla trims the column and finds it with "7"; ExisteEnTablaST
// compares it as stored and does not.
TEST_F(DbDllTest, ExistenceTestsTrimOnlyWhereTheyShould) {
    DB_Dll& g = abre(true);
    const QString t = QStringLiteral("MA_CUENTAS"), c = QStringLiteral("CODIGO");
    EXPECT_TRUE(g.ExisteEnTabla(t, QStringLiteral("7"), c, nullptr, 8, QString(), true));
    EXPECT_FALSE(g.ExisteEnTablaST(t, QStringLiteral("7"), c, nullptr, 8, QString(), true));
    EXPECT_TRUE(g.ExisteEnTablaST(t, QStringLiteral("1"), c, nullptr, 8, QString(), true));
    EXPECT_FALSE(g.ExisteEnTabla(t, QStringLiteral("99"), c, nullptr, 8, QString(), true));

    // Conditions: " where " in any case is used as it is; "WHERE" at the very start gets a second one.
    EXPECT_TRUE(g.ExisteEnTabla(t, QString(), c, nullptr, 8, QStringLiteral("NOMBRE = 'Caja'"), true));
    // The condition brings its own alias and where, so it simply follows the table name:
    // MA_CUENTAS AS X where NOMBRE = 'Caja'.
    EXPECT_TRUE(
        g.ExisteEnTablaST(t, QString(), c, nullptr, 8, QStringLiteral("AS X where NOMBRE = 'Caja'"), true));
    // With no blank before it, the leading WHERE is not recognised. The doubled word makes the
    // statement fail, Abort ends the question and the lookup answers false.
    m_dialogs->answer(platform::mb::Abort);
    EXPECT_FALSE(
        g.ExisteEnTablaST(t, QString(), c, nullptr, 8, QStringLiteral("WHERE NOMBRE = 'Caja'"), true));
    ASSERT_EQ(m_dialogs->calls().size(), 1u);
    EXPECT_EQ(m_dialogs->calls()[0].title, QStringLiteral("Aviso al Operador"));

    // With a recordset: it stays open on the row (or empty) for the caller.
    db::Recordset rs;
    EXPECT_TRUE(g.ExisteEnTabla(t, QStringLiteral("1"), c, &rs, 8, QString(), true));
    EXPECT_EQ(rs.Fields(QStringLiteral("NOMBRE")).toString(), QStringLiteral("Caja"));
    // The same recordset is passed again while still open. False here means no row, not a closed
    // recordset, so the caller can test Eof.
    EXPECT_FALSE(g.ExisteEnTablaST(t, QStringLiteral("99"), c, &rs, 8, QString(), true));
    EXPECT_EQ(rs.State(), db::adStateOpen);
    EXPECT_TRUE(rs.Eof());
}

TEST_F(DbDllTest, NumbersAndDatesAreSearchedAsTheEngineReadsThem) {
    DB_Dll& g = abre(true);
    g.EjecutaConsultaSQL(QStringLiteral(
        "INSERT INTO V_MA_ARTICULOS VALUES ('A', 12); INSERT INTO V_MA_ARTICULOS VALUES ('Z', 0)"));
    const QString t = QStringLiteral("V_MA_ARTICULOS");
    // Only the leading number of the text counts: "12abc" is searched as 12 and finds article 'A'.
    EXPECT_TRUE(
        g.ExisteEnTabla(t, QStringLiteral("12abc"), QStringLiteral("precio"), nullptr, 3, QString(), true));
    // Text without a number is searched as 0, which finds article 'Z' with its price of 0.
    EXPECT_TRUE(
        g.ExisteEnTablaST(t, QStringLiteral("x"), QStringLiteral("precio"), nullptr, 5, QString(), true));
    // Type 7 reads the text as a date, day first; 15 could not be a month. The seeded row 'Caja'
    // has this date.
    QVariant tipo = 7;
    EXPECT_EQ(g.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("15/03/2026"),
                           QStringLiteral("NOMBRE"), QStringLiteral("ALTA"), tipo, QString(), false, false),
              QVariant(QStringLiteral("Caja")));
    EXPECT_TRUE(g.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("15/03/2026"),
                                QStringLiteral("ALTA"), nullptr, 7, QString(), true));
    EXPECT_TRUE(m_dialogs->calls().empty());
}

TEST_F(DbDllTest, DatosTablaReturnsTheColumnText) {
    DB_Dll& g = abre(true);
    QVariant tipo = QStringLiteral("'");
    EXPECT_EQ(g.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("1"), QStringLiteral("NOMBRE"),
                           QStringLiteral("CODIGO"), tipo, QString(), false, false),
              QVariant(QStringLiteral("Caja")));
    // The type is passed by reference: the quote mark is turned into 8 and the caller's variable
    // changes with it.
    EXPECT_EQ(tipo, QVariant(8));
    // The argument before the last asks for trimming, which is what lets "7" find ' 7 '.
    EXPECT_EQ(g.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("7"), QStringLiteral("NOMBRE"),
                           QStringLiteral("CODIGO"), 8, QString(), true, false),
              QVariant(QStringLiteral("Con blancos")));
    // The extra condition is added to the search for the code. Row ' 7 ' exists but has another
    // name, so nothing matches, and the result is an empty text without any question.
    EXPECT_EQ(g.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("7"), QStringLiteral("NOMBRE"),
                           QStringLiteral("CODIGO"), 8, QStringLiteral("NOMBRE = 'otro'"), true, false),
              QVariant(QString()));
    EXPECT_TRUE(m_dialogs->calls().empty());

    // IgnoraError: no question of its own; the opening still asks.
    m_dialogs->answer(platform::mb::Abort);
    EXPECT_EQ(g.DatosTabla(QStringLiteral("NO_EXISTE"), QStringLiteral("1"), QStringLiteral("NOMBRE"),
                           QStringLiteral("CODIGO"), 8, QString(), false, true),
              QVariant(QString()));
    EXPECT_EQ(m_dialogs->calls().size(), 1u);
}

TEST_F(DbDllTest, AnApostropheIsStoredAndFoundByEveryLookup) {
    DB_Dll& g = abre(true);
    const QString nombre = QStringLiteral("O'Brien");
    // SQLValue and SQLValue2 return the literal with its quotes, so none are added around them.
    // One fills CODIGO and the other NOMBRE, which tests both.
    g.EjecutaConsultaSQL(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, NOMBRE) VALUES (") +
                         g.SQLValue(nombre, QStringLiteral("'")).toString() + QStringLiteral(", ") +
                         g.SQLValue2(nombre, QStringLiteral("'")).toString() + QStringLiteral(")"));
    ASSERT_TRUE(g.gCnn.errors().isEmpty());
    const QString t = QStringLiteral("MA_CUENTAS"), c = QStringLiteral("CODIGO");
    EXPECT_TRUE(g.ExisteEnTablaST(t, nombre, c, nullptr, 8, QString(), true));
    EXPECT_TRUE(g.ExisteEnTabla(t, nombre, c, nullptr, 8, QString(), true));
    for (bool trim : {true, false})
        EXPECT_EQ(g.DatosTabla(t, nombre, QStringLiteral("NOMBRE"), c, 8, QString(), trim, false),
                  QVariant(nombre));
    // O'Brien has 7 characters. A stored name that had kept a doubled apostrophe would give 8.
    EXPECT_EQ(
        g.BuscaUltimoCodigo(t, QStringLiteral("LEN(NOMBRE)"), {},
                            QStringLiteral("CODIGO = ") + g.SQLValue(nombre, QStringLiteral("'")).toString()),
        QVariant(7.0));
    EXPECT_TRUE(m_dialogs->calls().empty());
}

TEST_F(DbDllTest, MaximumMinimumAndLastCode) {
    DB_Dll& g = abre(true);
    g.EjecutaConsultaSQL(QStringLiteral("INSERT INTO V_MA_ARTICULOS VALUES ('0999', 1.5);"
                                        "INSERT INTO V_MA_ARTICULOS VALUES ('0500', 2);"
                                        "INSERT INTO V_MA_ARTICULOS VALUES ('0010', 3);"
                                        "INSERT INTO V_MA_ARTICULOS VALUES ('0120', 4)"));
    const QString t = QStringLiteral("V_MA_ARTICULOS"), c = QStringLiteral("idarticulo");
    // The greatest code begins with 0: the filter is added and the maximum taken again.
    g.EjecutaConsultaSQL(QStringLiteral(
        "INSERT INTO V_MA_ARTICULOS VALUES (' 12', 0); INSERT INTO V_MA_ARTICULOS VALUES (' 345', 0)"));
    // A blank sorts before '0', so the greatest text is first '0999'. With codes beginning with 0
    // left out, ' 12' and ' 345' remain, and ' 345' is read as 345.
    EXPECT_EQ(g.BuscaMaximo(t, c), QVariant(345.0));
    // The condition goes in by pointer and comes back with the added filter, so a caller that uses
    // it again gets the longer one.
    QString cond2 = QStringLiteral("precio >= 0");
    EXPECT_EQ(g.BuscaMaximo(t, c, 7, &cond2).toString().trimmed(), QStringLiteral("345"));
    EXPECT_EQ(cond2, QStringLiteral("precio >= 0 and substring(ltrim(idarticulo),1,1)<>'0'"));
    // The greatest code is a word without a number, which is read as 0.
    EXPECT_EQ(g.BuscaMaximo(QStringLiteral("MA_CUENTAS"), QStringLiteral("CODIGO")),
              QVariant(0.0)); // "OCULTA"
    EXPECT_EQ(g.BuscaMaximo(t, QStringLiteral("precio")), QVariant(4.0));
    // The condition matters: two articles have price 0, and without it the minimum would be 0
    // instead of 1.5.
    EXPECT_EQ(g.BuscaMinimo(t, QStringLiteral("precio"), {}, QStringLiteral("precio > 0")), QVariant(1.5));
    // A condition of blanks alone counts as none, unlike the empty one that BuscaMaximo rejects
    // below.
    EXPECT_EQ(g.BuscaUltimoCodigo(t, QStringLiteral("precio"), {}, QStringLiteral("  ")), QVariant(4.0));
    // No rows: one row without a value, read as 0.
    EXPECT_EQ(g.BuscaMinimo(t, QStringLiteral("precio"), {}, QStringLiteral("precio > 100")), QVariant(0.0));
    // A condition given empty is an error for the caller.
    EXPECT_THROW(g.BuscaMaximo(t, c, {}, QString()), platform::VbError);
    // The table name is checked before use; one holding ';' ends in an exception instead of a
    // statement.
    EXPECT_THROW(g.BuscaMinimo(QStringLiteral("X;DROP TABLE MA_CUENTAS"), c), platform::VbError);
}

} // namespace
