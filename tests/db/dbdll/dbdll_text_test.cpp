/*
 * Checks the text helpers of DB_Dll, with no connection opened: writing values into SQL, sorting
 * ADO type numbers, cutting object names and paths, accepting names, and building the error log
 * line. Each test makes its own object or calls static methods, so they share nothing and can run
 * in any order. Some of the name helpers also change the variable they are given, so both the
 * result and the variable are checked.
 */
#include "db/dbdll.h"
#include "platform/regional.h"

#include <gtest/gtest.h>

namespace {

TEST(DbDllText, SqlValueByQuoteMode) {
    DB_Dll d;
    EXPECT_EQ(d.SQLValue(QVariant(), QStringLiteral("'")), QVariant(QStringLiteral("NULL")));
    // In "@" mode a null becomes 0, so the SQL around it still has a number; in quote mode it
    // becomes the bare word NULL, without quotes.
    EXPECT_EQ(d.SQLValue(QVariant(), QStringLiteral("@")), QVariant(QStringLiteral("0")));
    EXPECT_EQ(d.SQLValue(QStringLiteral("1234,5"), QStringLiteral("@")), QVariant(QStringLiteral("1234.5")));
    // Comma is the decimal mark and the dot groups thousands: "1.234,50" loses its dot, the comma
    // turns into a point, and the final zero goes, giving 1234.5.
    EXPECT_EQ(d.SQLValue(QStringLiteral("1.234,50"), QStringLiteral("@")),
              QVariant(QStringLiteral("1234.5")));
    EXPECT_EQ(d.SQLValue(QStringLiteral("-3"), QStringLiteral("@")), QVariant(QStringLiteral("-3")));
    EXPECT_EQ(d.SQLValue(QStringLiteral("O'Brien"), QStringLiteral("'")),
              QVariant(QStringLiteral("'O''Brien'")));
    EXPECT_EQ(d.SQLValue2(QStringLiteral("abc"), QString()), QVariant(QStringLiteral("abc")));
}

TEST(DbDllText, AdoTypeTests) {
    DB_Dll d;
    for (int t : {7, 64, 133, 134, 135, 137})
        EXPECT_TRUE(d.adodate(t)) << t;
    for (int t : {8, 129, 130, 200, 201, 202, 203})
        EXPECT_TRUE(d.ADOText(t)) << t;
    EXPECT_EQ(d.ADOComilla(135), QStringLiteral("'"));
    EXPECT_EQ(d.ADOComilla(3), QString());
    EXPECT_TRUE(d.ADONumeric(131));
    // Type 6 counts as currency and not as numeric, so code that wants every amount has to ask
    // both.
    EXPECT_FALSE(d.ADONumeric(6));
    EXPECT_TRUE(d.ADOCurrency(6));
    EXPECT_TRUE(d.ADOBoolean(11));
    EXPECT_FALSE(d.ADOText(72));
}

TEST(DbDllText, ObjectNames) {
    DB_Dll d;
    EXPECT_EQ(d.AddBrackets(QStringLiteral("mi tabla")), QStringLiteral("[mi tabla]"));
    // A name already in brackets comes back unchanged, so adding them twice does no harm.
    EXPECT_EQ(d.AddBrackets(QStringLiteral("[mi tabla]")), QStringLiteral("[mi tabla]"));
    EXPECT_EQ(d.AddBrackets(QStringLiteral("tabla")), QStringLiteral("tabla"));
    EXPECT_EQ(d.StripBrackets(QStringLiteral("[a b]")), QStringLiteral("a b"));
    QString n = QStringLiteral("dbo.tabla");
    EXPECT_EQ(d.StripOwner(n), QStringLiteral("tabla"));
    EXPECT_EQ(n, QStringLiteral("tabla"));
    // With 0 the first part is cut off, and the shortened name is also written back into the
    // variable.
    QString tres = QStringLiteral("base.dbo.tabla");
    EXPECT_EQ(d.stSTF(tres, 0), QStringLiteral("dbo.tabla"));
    EXPECT_EQ(tres, QStringLiteral("dbo.tabla"));
    QString dos = QStringLiteral("dbo.tabla");
    EXPECT_EQ(d.stSTF(dos, 1), QStringLiteral("tabla"));
    // "dbo" can still be had here, so the earlier call with 1 did not take the owner out of `dos`.
    EXPECT_EQ(d.stSTF(dos, 0), QStringLiteral("dbo"));
    EXPECT_EQ(d.StripConnect(QStringLiteral("tabla ->enlace")), QStringLiteral("tabla"));
    // Nothing stands before the arrow, and the cut raises an error instead of returning an empty
    // name.
    EXPECT_THROW(d.StripConnect(QStringLiteral("->x")), platform::VbError);
    EXPECT_EQ(d.StripFileName(QStringLiteral("C:\\datos\\base.mdb")), QStringLiteral("C:\\datos"));
    // Without a backslash there is no folder to return, and the drive letter is dropped as well.
    EXPECT_EQ(d.StripFileName(QStringLiteral("C:base.mdb")), QString());
    EXPECT_EQ(d.StripFileName(QStringLiteral("C:\\base.mdb")), QStringLiteral("C:"));
    EXPECT_EQ(d.pSQLOLEDB(), QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(d.pJETOLEDB35(), QStringLiteral("Microsoft.Jet.OLEDB.3.51"));

    // An empty middle part, as in "base..T", is accepted, and so is a space as long as brackets
    // enclose it.
    for (const char* bueno : {"MA_CUENTAS", "dbo.MA_CUENTAS", "[mi tabla]", "base..T", "#tmp"})
        EXPECT_TRUE(DB_Dll::NombreValido(QString::fromLatin1(bueno))) << bueno;
    for (const char* malo : {"", "T;DROP TABLE X", "T WHERE 1=1", "T'", "T--", "a.b.c.d.e"})
        EXPECT_FALSE(DB_Dll::NombreValido(QString::fromLatin1(malo))) << malo;
}

TEST(DbDllText, FiltraSentenciaIsPrivateButLogLineIsPublic) {
    const QDateTime t(QDate(2026, 12, 1), QTime(23, 5, 9));
    // The date comes out month first: 1 December is 12-01. Answer 7 is written as "No", while
    // answer 1 below leaves the end of the line blank.
    EXPECT_EQ(
        DB_Dll::LineaLogErrores(t, QStringLiteral("X"), 5, QStringLiteral("d"), 7),
        QStringLiteral(
            "12-01-2026 23:05:09 Rutina: - X Mensaje Ha ocurrido el Siguiente Error (5) d Respondió : No"));
    EXPECT_TRUE(DB_Dll::LineaLogErrores(t, QString(), 5, QStringLiteral("d"), 1)
                    .endsWith(QStringLiteral(" Respondió : ")));
}

} // namespace
