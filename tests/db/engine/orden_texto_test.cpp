// Text on the embedded engine is ordered and compared as the server's Spanish case-insensitive,
// accent-sensitive collation: ñ a letter between n and o, an accent a lesser difference.
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"
#include "platform/text.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Each test gets its own table P of eleven names that differ in case, accents and ñ. Nombre is the
// primary key, so the inserts themselves already need 'Alvarez' and 'Álvarez' to count as
// different texts.
class OrdenTexto : public ::testing::Test {
protected:
    void SetUp() override {
        cnn.setCreateIfMissing(true);
        cnn.Open(db::sqliteConnectionText(dir.filePath(QStringLiteral("t.db"))));
        cnn.Execute(QStringLiteral("CREATE TABLE P (Id int, Nombre varchar(40) NOT NULL PRIMARY KEY)"));
        int id = 0;
        // Ids follow this order from 1, and the tests look rows up by them: Ñandu is 2, Álvarez 5,
        // Alvarez 7. Moving a name changes the expected answers.
        for (const char* n : {"Oro", "Ñandu", "Nuza", "Nuñez", "Álvarez", "Zapata", "Alvarez", "ñoño", "Avila",
                              "alba", "Nandu"})
            cnn.Execute(QStringLiteral("INSERT INTO P (Id, Nombre) VALUES (%1, N'%2')").arg(++id).arg(QString::fromUtf8(n)));
    }

    // Joins the first column of every row with commas, in the order the engine gives them. No rows
    // and a single empty text both come out as "".
    std::string column(const QString& sql) {
        db::Recordset rs = cnn.Execute(sql);
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.Fields(0).toString();
        return out.join(u',').toStdString();
    }

    QTemporaryDir dir;
    db::Connection cnn;
};

TEST_F(OrdenTexto, NamesSortAsInSpanishByEveryRoad) {
    // Nuñez comes before Nuza because ñ sorts before z, yet Ñandu follows Nuza because ñ sorts
    // after n. Álvarez stands right after Alvarez, the accent only breaking the tie, and both
    // precede Avila because l sorts before v.
    const std::string spanish = "alba,Alvarez,Álvarez,Avila,Nandu,Nuñez,Nuza,Ñandu,ñoño,Oro,Zapata";
    EXPECT_EQ(column(QStringLiteral("SELECT Nombre FROM P ORDER BY Nombre")), spanish);
    // A function's result carries no column collation in SQLite, so this road holds only if the
    // order reaches the expression too; by bytes, Ñ and Á would land after Z.
    EXPECT_EQ(column(QStringLiteral("SELECT Nombre FROM P ORDER BY UPPER(Nombre)")), spanish);
    EXPECT_EQ(column(QStringLiteral("SELECT Nombre AS N FROM P ORDER BY 1")), spanish);
    // Both bounds are strict: Nuza itself is out, and Oro is past 'O', which leaves just the two
    // names starting with ñ.
    EXPECT_EQ(column(QStringLiteral("SELECT Nombre FROM P WHERE Nombre > 'Nuza' AND Nombre < 'O' ORDER BY Nombre")),
              "Ñandu,ñoño");
    EXPECT_EQ(column(QStringLiteral("SELECT MAX(Nombre) FROM P WHERE Nombre < 'O'")), std::string("ñoño"));
    // the key finds each row in any case, and only with its own accents
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM P WHERE Nombre = N'ÑANDU'")), "2");
    // Lower case and two trailing blanks still match, but the accent picks row 5 and not row 7.
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM P WHERE Nombre = N'álvarez  '")), "5");
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM P WHERE Nombre IN ('ALVAREZ')")), "7");
    // a column added later takes the same collation
    cnn.Execute(QStringLiteral("ALTER TABLE P ADD Alias varchar(20)"));
    cnn.Execute(QStringLiteral("UPDATE P SET Alias = Nombre"));
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM P WHERE Alias IN ('ALVAREZ')")), "7");
}

// The program's own lists sort by the same order: whatever the engine sorted, sorted again by the
// text's key, comes out the same (punctuation by its code, digits, letters, accents, ñ written
// either way, symbols past "z", other scripts, trailing blanks).
TEST_F(OrdenTexto, TheListsOrderIsTheEngines) {
    cnn.Execute(QStringLiteral("CREATE TABLE T (Texto nvarchar(40))"));
    // No two texts here may be equal under the collation, or the strict comparison of neighbours
    // at the end of the test fails.
    const QStringList textos = {
        QStringLiteral("A_B"),       QStringLiteral("a2"),          QStringLiteral("A-B"),
        QStringLiteral("a b"),       QStringLiteral("a.b"),         QStringLiteral("a~b"),
        QStringLiteral("a[b"),       QStringLiteral("a{b"),         QStringLiteral("ab"),
        QStringLiteral("Ab1"),       QStringLiteral("@lba"),        QStringLiteral("1000"),
        QStringLiteral("999"),       QStringLiteral("Zorro"),       QStringLiteral("Ñandú"),
        QStringLiteral("Nube"),      QStringLiteral("Álvarez"),     QStringLiteral("abeja"),
        QStringLiteral("Alvarez"),   QStringLiteral("Nun\u0303ez"), QStringLiteral("Nuñeza"),
        QStringLiteral("Ωmega"),     QStringLiteral("éclair"),      QStringLiteral("Eclairs"),
        QStringLiteral("canción  "), QStringLiteral("cancionero"),  QStringLiteral("O'Hara"),
        QStringLiteral("Oh")};
    // The apostrophe in O'Hara is doubled for the SQL literal; replace edits in place, hence the
    // copy of t.
    for (const QString& t : textos)
        cnn.Execute(QStringLiteral("INSERT INTO T (Texto) VALUES (N'%1')")
                        .arg(QString(t).replace(u'\'', QStringLiteral("''"))));
    QStringList motor;
    for (db::Recordset rs = cnn.Execute(QStringLiteral("SELECT Texto FROM T ORDER BY Texto")); !rs.Eof();
         rs.MoveNext())
        motor << rs.Fields(0).toString();
    ASSERT_EQ(motor.size(), textos.size());
    // Each list is reversed before a stable sort, so texts with equal keys would come out opposite
    // to the engine's order instead of passing by luck.
    for (QStringList lista : {textos, motor}) {
        std::reverse(lista.begin(), lista.end());
        std::stable_sort(lista.begin(), lista.end(), [](const QString& a, const QString& b) {
            return platform::ClaveTexto(a) < platform::ClaveTexto(b);
        });
        EXPECT_EQ(lista, motor);
    }
    // A third road, StrComp, must put every neighbouring pair strictly in the engine's order; a
    // result of 0 fails as well.
    for (qsizetype i = 1; i < motor.size(); ++i)
        EXPECT_LT(platform::StrComp(motor[i - 1], motor[i], platform::CompareMode::Text), 0)
            << motor[i - 1].toStdString() << " / " << motor[i].toStdString();
}

TEST_F(OrdenTexto, ComparisonsLikeUpperAndLowerAgree) {
    struct Case {
        const char* sql;
        const char* answer;
    };
    // A letter outweighs an accent: Álvarez is not below Alvarez, but it is below Alvarfz because
    // e sorts before f. Ranges follow the same alphabet: [m-o] takes Nandu, Nuñez, Nuza, Ñandu,
    // ñoño and Oro (6), [ñ-z] drops the three that start with plain n and adds Zapata (4), and
    // [a-b] includes Álvarez (4). In the last case 22 rows, each name plus its upper-case form,
    // fold back to 11.
    const Case cases[] = {
        {"SELECT CASE WHEN 'ABC' = 'abc' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 'abc  ' = 'ABC' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN N'Álvarez' = 'Alvarez' THEN 1 ELSE 0 END", "0"},
        {"SELECT CASE WHEN N'ÁLVAREZ' = N'álvarez' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN N'Ñandu' = 'Nandu' THEN 1 ELSE 0 END", "0"},
        {"SELECT CASE WHEN N'Nuñez' < 'Nuza' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN N'Ñandu' < 'Oro' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN N'Álvarez' < 'Alvarez' THEN 1 ELSE 0 END", "0"},
        {"SELECT CASE WHEN N'Álvarez' < 'Alvarfz' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN N'Álvarez' COLLATE Latin1_General_CI_AI = 'alvarez' COLLATE Latin1_General_CI_AI "
         "THEN 1 ELSE 0 END",
         "1"},
        {"SELECT UPPER(N'ñandú')", "ÑANDÚ"},
        {"SELECT LOWER(N'ÑANDÚ')", "ñandú"},
        {"SELECT COUNT(*) FROM P WHERE Nombre LIKE N'ñ%'", "2"},
        {"SELECT COUNT(*) FROM P WHERE Nombre LIKE 'alv%'", "1"},
        {"SELECT COUNT(*) FROM P WHERE UPPER(Nombre) = N'ÑOÑO'", "1"},
        {"SELECT COUNT(*) FROM P WHERE Nombre LIKE '[m-o]%'", "6"},
        {"SELECT COUNT(*) FROM P WHERE Nombre LIKE N'[ñ-z]%'", "4"},
        {"SELECT COUNT(*) FROM P WHERE Nombre LIKE '[a-b]%'", "4"},
        {"SELECT COUNT(DISTINCT Nombre) FROM (SELECT Nombre FROM P UNION ALL SELECT UPPER(Nombre) FROM P) x", "11"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(column(QString::fromUtf8(c.sql)), c.answer) << c.sql;
}

// The grid's search converts a column to text and looks for the typed text in it: case folded,
// accents kept, the value's trailing blanks left out, CONVERT(NVARCHAR, ...) cut at 30 characters;
// a pattern from a column changes from row to row.
TEST_F(OrdenTexto, TheGridsSearchFindsTheSameRowsWhateverTheText) {
    cnn.Execute(QStringLiteral("CREATE TABLE S (Id int, Texto varchar(60), Pat varchar(20))"));
    // Each pair is a text and its own pattern, the pattern written as finished SQL so that NULL
    // can stand unquoted. The fourth and sixth texts have 33 characters, so a cut at 30 drops
    // exactly XYZ and FIN.
    const char* rows[][2] = {
        {"Juan Pérez SA", "'%pérez%'"},
        {"PEREZ HNOS  ", "'x%'"},
        {"perez", "'PER%'"},
        {"abcdefghijklmnopqrstuvwxyz0123XYZ", "'%XYZ'"},
        {"ñandú \u212Aelvin", "NULL"}, // the Kelvin sign folds to k
        {"áéíóúáéíóúáéíóúáéíóúáéíóúáéíóúFIN", "'%fin'"},
    };
    int id = 0;
    for (const auto& r : rows)
        cnn.Execute(QStringLiteral("INSERT INTO S VALUES (%1, N'%2', %3)").arg(++id).arg(QString::fromUtf8(r[0]), r[1]));
    struct Case {
        const char* condition;
        const char* ids;
    };
    // The cut shows in pairs: '%23xy%' finds row 4 in Texto itself but nothing once converted, and
    // '%fin%' does the same with row 6. With ESCAPE '!', '!_' is a literal underscore, which no
    // text has after a z. Against Pat, row 2 fails on 'x%' and row 5 because a NULL pattern
    // matches nothing; 'perez' fits only 'PER%', as row 1's pattern has the accent.
    const Case cases[] = {
        {"CONVERT(NVARCHAR,Texto) LIKE '%perez%'", "2,3"},
        {"CONVERT(NVARCHAR,Texto) LIKE N'%PÉREZ%'", "1"},
        {"CONVERT(NVARCHAR,Texto) LIKE '%hnos'", "2"},
        {"CONVERT(NVARCHAR,Texto) LIKE '%hnos %'", "2"},
        {"CONVERT(NVARCHAR,Texto) LIKE '%0123%'", "4"},
        {"CONVERT(NVARCHAR,Texto) LIKE '%23xy%'", ""},
        {"Texto LIKE '%23xy%'", "4"},
        {"CONVERT(NVARCHAR,Texto) LIKE '%k%'", "4,5"},
        {"CONVERT(NVARCHAR,Texto) LIKE N'%ÑANDÚ%'", "5"},
        {"CONVERT(NVARCHAR,Texto) LIKE '%fin%'", ""},
        {"Texto LIKE '%fin%'", "6"},
        {"CONVERT(NVARCHAR,Texto) LIKE '%[0-9]%'", "4"},
        {"CONVERT(NVARCHAR,Texto) LIKE 'per_z%'", "2,3"},
        {"CONVERT(NVARCHAR,Texto) LIKE '%'", "1,2,3,4,5,6"},
        {"CONVERT(NVARCHAR,Texto) LIKE '%z!_%' ESCAPE '!'", ""},
        {"CONVERT(NVARCHAR,Texto) LIKE '%z%' ESCAPE '!'", "1,2,3,4"},
        {"CONVERT(NVARCHAR,Id) LIKE '%4%'", "4"},
        {"CONVERT(NVARCHAR(2),Texto) LIKE 'pe'", "2,3"},
        {"Texto LIKE Pat", "1,3,4,6"},
        {"'perez' LIKE Pat", "3"},
    };
    // ORDER BY Id fixes the order of the joined ids, so the answers can be compared as plain text.
    for (const Case& c : cases)
        EXPECT_EQ(column(QStringLiteral("SELECT Id FROM S WHERE %1 ORDER BY Id").arg(QString::fromUtf8(c.condition))),
                  c.ids)
            << c.condition;
}

} // namespace
