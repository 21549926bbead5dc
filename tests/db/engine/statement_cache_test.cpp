// Statements that differ only in their literals share one prepared statement: each run must still
// see its own values, names and errors, as if its text had been prepared afresh.
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"
#include "db/engine/statement_cache.h"

#include "platform/errors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

TEST(LiftLiterals, ShapesAndWhatStaysInTheText) {
    struct Case {
        const char* sql;
        const char* shape; // nullptr: runs as written
        std::vector<const char*> literals; // texts as bound (numbers by their digits)
    };
    const Case cases[] = {
        {"SELECT a FROM t WHERE b = 'x' AND c = 5", "SELECT a FROM t WHERE b = ? AND c = ?", {"x", "5"}},
        {"select a from t where b = 'O''Brien';", "select a from t where b = ?", {"O'Brien"}},
        // a number in ORDER BY / GROUP BY names a column, also in parentheses; LIMIT is a value
        {"SELECT a FROM t ORDER BY 2, (1) LIMIT 10", "SELECT a FROM t ORDER BY 2, (1) LIMIT ?", {"10"}},
        {"SELECT a, COUNT(*) FROM t WHERE k = 3 GROUP BY 1 HAVING COUNT(*) > 2",
         "SELECT a, COUNT(*) FROM t WHERE k = ? GROUP BY 1 HAVING COUNT(*) > ?", {"3", "2"}},
        {"SELECT a FROM t WHERE b IN (SELECT c FROM u ORDER BY 1) AND d = 4",
         "SELECT a FROM t WHERE b IN (SELECT c FROM u ORDER BY 1) AND d = ?", {"4"}},
        // the sizes of a type, decimals, exponents and numbers past 64 bits stay as SQLite reads them
        {"SELECT CAST(a AS varchar(10)), CAST(b AS decimal(18, 4)) FROM t WHERE c = 1",
         "SELECT CAST(a AS varchar(10)), CAST(b AS decimal(18, 4)) FROM t WHERE c = ?", {"1"}},
        {"UPDATE t SET a = 1.25, b = -3, e = 1e3 WHERE c = 99999999999999999999",
         "UPDATE t SET a = 1.25, b = -?, e = 1e3 WHERE c = 99999999999999999999", {"3"}},
        {"DELETE FROM [x y] WHERE \"it's\" = 'a' AND `q` = 2", "DELETE FROM [x y] WHERE \"it's\" = ? AND `q` = ?",
         {"a", "2"}},
        {"SELECT * FROM t", "SELECT * FROM t", {}},
        {"INSERT INTO t (a) SELECT b FROM u WHERE c = 'z'", "INSERT INTO t (a) SELECT b FROM u WHERE c = ?", {"z"}},
        {"CREATE TABLE t (a int DEFAULT 1)", nullptr, {}},
        {"SELECT X'00'", nullptr, {}},
        {"SELECT 0x1F", nullptr, {}},
        {"SELECT a FROM t -- note", nullptr, {}},
        {"SELECT a FROM t /* note */", nullptr, {}},
        {"SELECT 1; SELECT 2", nullptr, {}},
        {"SELECT a FROM t WHERE b = ?", nullptr, {}},
        {"SELECT a FROM t WHERE b = @p OR c = :q", nullptr, {}},
        {"SELECT $v", nullptr, {}},
        {"SELECT 'open", nullptr, {}},
    };
    for (const auto& c : cases) {
        QByteArray shape;
        std::vector<db::detail::LiftedLiteral> literals;
        const bool lifted = db::detail::liftLiterals(QByteArray(c.sql), shape, literals);
        ASSERT_EQ(lifted, c.shape != nullptr) << c.sql;
        if (!lifted) continue;
        EXPECT_EQ(shape.toStdString(), c.shape) << c.sql;
        ASSERT_EQ(literals.size(), c.literals.size()) << c.sql;
        for (size_t k = 0; k < literals.size(); ++k)
            EXPECT_EQ(literals[k].isText ? literals[k].text : QByteArray::number(literals[k].whole),
                      QByteArray(c.literals[k]))
                << c.sql;
    }
}

// clear() finalizes every statement: the connection then closes without leaving a zombie.
TEST(StatementCacheOwn, ClearFinalizesAndTheLeastUsedGo) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    {
        db::detail::StatementCache cache(2);
        EXPECT_NE(cache.get(db, "SELECT ? AS a"), nullptr);
        EXPECT_NE(cache.get(db, "SELECT ? AS a, ? AS b"), nullptr);
        EXPECT_NE(cache.get(db, "SELECT ? AS a, ? AS b, ? AS c"), nullptr);
        EXPECT_EQ(cache.size(), 2u);
        int live = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
            ++live;
        EXPECT_EQ(live, 2) << "the least recently used is finalized";
        // a parameter where SQLite takes none, a column named after a parameter, two statements
        EXPECT_EQ(cache.get(db, "SELECT a AS ? FROM sqlite_master"), nullptr);
        EXPECT_EQ(cache.get(db, "SELECT ? + 1 AS x, ? || 'a'"), nullptr);
        EXPECT_EQ(cache.get(db, "SELECT ?; SELECT ?"), nullptr);
        // a missing table is not the shape's fault: tried again once it exists
        EXPECT_EQ(cache.get(db, "SELECT a FROM later WHERE a = ?"), nullptr);
        sqlite3_exec(db, "CREATE TABLE later (a)", nullptr, nullptr, nullptr);
        EXPECT_NE(cache.get(db, "SELECT a FROM later WHERE a = ?"), nullptr);
        cache.clear();
        EXPECT_EQ(sqlite3_next_stmt(db, nullptr), nullptr);
    }
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

class SharedShapes : public ::testing::Test {
protected:
    void SetUp() override {
        cnn.setCreateIfMissing(true);
        cnn.Open(db::sqliteConnectionText(dir.filePath(QStringLiteral("t.db"))));
        cnn.Execute(QStringLiteral("CREATE TABLE T (id int PRIMARY KEY, nombre varchar(20), importe decimal(18,2));"
                                   "INSERT INTO T VALUES (1, 'uno', 10.5);"
                                   "INSERT INTO T VALUES (2, 'dos', 20);"
                                   "INSERT INTO T VALUES (3, 'O''Brien', 30.25);"));
    }

    QString column(db::Recordset rs, int c = 0) {
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.Fields(c).toString();
        return out.join(u',');
    }

    QTemporaryDir dir;
    db::Connection cnn;
};

// The same shape run with other values, by every road a statement takes: streamed, fetched whole,
// inside an IF, in a transaction rolled back.
TEST_F(SharedShapes, EachRunSeesItsOwnValues) {
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(column(cnn.Execute(QStringLiteral("SELECT nombre FROM T WHERE id = 1"))), QStringLiteral("uno"));
        EXPECT_EQ(column(cnn.Execute(QStringLiteral("SELECT nombre FROM T WHERE id = 3"))), QStringLiteral("O'Brien"));
        EXPECT_EQ(column(cnn.Execute(QStringLiteral("SELECT id FROM T WHERE nombre = 'O''Brien'"))), QStringLiteral("3"));
        EXPECT_EQ(column(cnn.Execute(QStringLiteral("SELECT id FROM T WHERE nombre LIKE 'd%'"))), QStringLiteral("2"));
        EXPECT_EQ(column(cnn.Execute(QStringLiteral("SELECT id FROM T WHERE nombre LIKE 'u%'"))), QStringLiteral("1"));
        db::Recordset whole;
        whole.Open(QStringLiteral("SELECT importe FROM T WHERE id = 2"), cnn);
        EXPECT_EQ(column(whole), QStringLiteral("20"));
        whole.Close();
        whole.Open(QStringLiteral("SELECT importe FROM T WHERE id = 3"), cnn);
        EXPECT_EQ(column(whole), QStringLiteral("30.25"));
        for (const auto& [id, expected] : {std::pair{1, "si"}, std::pair{9, "no"}, std::pair{2, "si"}})
            EXPECT_EQ(column(cnn.Execute(QStringLiteral("IF EXISTS (SELECT 1 FROM T WHERE id = %1) SELECT 'si' AS r "
                                                        "ELSE SELECT 'no' AS r")
                                             .arg(id))),
                      QString::fromLatin1(expected));
    }
    // Two readers of one shape open at once each walk their own rows.
    db::Recordset a = cnn.Execute(QStringLiteral("SELECT id FROM T WHERE id > 0 ORDER BY 1"));
    db::Recordset b = cnn.Execute(QStringLiteral("SELECT id FROM T WHERE id > 1 ORDER BY 1"));
    EXPECT_EQ(column(b), QStringLiteral("2,3"));
    EXPECT_EQ(column(a), QStringLiteral("1,2,3"));
    // ORDER BY 2 still names the second column whatever ran before with other numbers
    // (in the server's order: case does not count)
    EXPECT_EQ(column(cnn.Execute(QStringLiteral("SELECT id, nombre FROM T WHERE id < 4 ORDER BY 2"))),
              QStringLiteral("2,3,1"));
    EXPECT_EQ(column(cnn.Execute(QStringLiteral("SELECT id, nombre FROM T WHERE id < 5 ORDER BY 1"))),
              QStringLiteral("1,2,3"));
    cnn.BeginTrans();
    cnn.Execute(QStringLiteral("UPDATE T SET nombre = 'x' WHERE id = 1"));
    cnn.Execute(QStringLiteral("UPDATE T SET nombre = 'y' WHERE id = 2"));
    cnn.RollbackTrans();
    EXPECT_EQ(column(cnn.Execute(QStringLiteral("SELECT nombre FROM T ORDER BY id"))), QStringLiteral("uno,dos,O'Brien"));
    // a kept statement holds nothing: the table can go
    cnn.Execute(QStringLiteral("DROP TABLE T"));
}

// Names, a changed table and errors are those of the text as written.
TEST_F(SharedShapes, NamesAndErrorsAreTheTextsOwn) {
    db::Recordset rs = cnn.Execute(QStringLiteral("SELECT 'abc', id + 1, nombre AS 'Nombre' FROM T WHERE id = 1"));
    EXPECT_EQ(rs.Fields(0).toString(), QStringLiteral("abc"));
    EXPECT_EQ(rs.Fields(1).toInt(), 2);
    EXPECT_EQ(rs.Fields(2).Name(), QStringLiteral("Nombre"));
    rs.Close();
    EXPECT_EQ(column(cnn.Execute(QStringLiteral("SELECT * FROM T WHERE id = 1")), 1), QStringLiteral("uno"));
    cnn.Execute(QStringLiteral("ALTER TABLE T ADD extra varchar(5)"));
    cnn.Execute(QStringLiteral("UPDATE T SET extra = 'e' WHERE id = 2"));
    db::Recordset wider = cnn.Execute(QStringLiteral("SELECT * FROM T WHERE id = 2"));
    EXPECT_EQ(wider.fieldCount(), 4);
    EXPECT_EQ(wider.Fields(3).toString(), QStringLiteral("e"));
    wider.Close();
    cnn.Execute(QStringLiteral("DROP TABLE T"));
    cnn.errors().Clear();
    EXPECT_THROW(cnn.Execute(QStringLiteral("SELECT nombre FROM T WHERE id = 1")), platform::VbError);
    ASSERT_EQ(cnn.errors().Count(), 1);
    EXPECT_EQ(cnn.errors()[0].description, QStringLiteral("Invalid object name 'T'."));
    cnn.Execute(QStringLiteral("CREATE TABLE T (id int, nombre varchar(20))"));
    cnn.Execute(QStringLiteral("INSERT INTO T VALUES (7, 'siete')"));
    EXPECT_EQ(column(cnn.Execute(QStringLiteral("SELECT nombre FROM T WHERE id = 7"))), QStringLiteral("siete"));
}

} // namespace

namespace {

// A field is found by its name in any case, also past ASCII; a longer or shorter name is another.
TEST_F(SharedShapes, FieldsAreFoundByNameInAnyCase) {
    cnn.Execute(QStringLiteral("CREATE TABLE U (Año int, nombre varchar(5))"));
    cnn.Execute(QStringLiteral("INSERT INTO U VALUES (2024, 'x')"));
    db::Recordset rs = cnn.Execute(QStringLiteral("SELECT Año, nombre FROM U"));
    for (const char* name : {"nombre", "NOMBRE", "Nombre"})
        EXPECT_EQ(rs.Fields(QString::fromUtf8(name)).toString(), QStringLiteral("x")) << name;
    for (const char* name : {"Año", "AÑO", "año"})
        EXPECT_EQ(rs.Fields(QString::fromUtf8(name)).toInt(), 2024) << name;
    for (const char* name : {"nombr", "nombres", "Ano", "Años", "nAño", ""})
        EXPECT_FALSE(rs.hasField(QString::fromUtf8(name))) << name;
}

// A text written as a literal comes back whole, quotes and all.
TEST_F(SharedShapes, TextLiteralsComeBackWhole) {
    const struct {
        const char* valor;
        const char* literal;
    } casos[] = {{"", "''"}, {"a", "'a'"}, {"O'Brien", "'O''Brien'"}, {"''", "''''''"},
                 {"'x'", "'''x'''"}, {"año'", "'año'''"}};
    for (const auto& c : casos) {
        const QString valor = QString::fromUtf8(c.valor);
        EXPECT_EQ(db::sqlLiteral(valor), QString::fromUtf8(c.literal)) << c.valor;
        db::Recordset rs = cnn.Execute(QStringLiteral("SELECT ") + db::sqlLiteral(valor) + QStringLiteral(" AS v"));
        EXPECT_EQ(rs.Fields(QStringLiteral("v")).toString(), valor) << c.valor;
    }
}

} // namespace

namespace {

// Row writes of several shapes in turn (two tables, rows with other columns, updates found by a
// NULL or by a value) each write their own columns into their own table.
TEST_F(SharedShapes, RowWritesOfShapesInTurnEachGoWhereTheyBelong) {
    cnn.Execute(QStringLiteral("CREATE TABLE A1 (x int, y varchar(5)); CREATE TABLE B1 (x int, z varchar(5))"));
    db::Recordset a, b;
    a.Open(QStringLiteral("SELECT x, y FROM A1"), cnn, db::adOpenKeyset, db::adLockOptimistic);
    b.Open(QStringLiteral("SELECT x, z FROM B1"), cnn, db::adOpenKeyset, db::adLockOptimistic);
    for (int i = 1; i <= 4; ++i) {
        a.AddNew();
        a[QStringLiteral("x")] = i;
        if (i % 2) a[QStringLiteral("y")] = QStringLiteral("a%1").arg(i);
        a.Update();
        b.AddNew();
        if (i != 3) b[QStringLiteral("x")] = 10 * i;
        b[QStringLiteral("z")] = QStringLiteral("b%1").arg(i);
        b.Update();
    }
    a.MoveFirst();
    b.MoveFirst();
    for (; !a.Eof(); a.MoveNext(), b.MoveNext()) {
        a[QStringLiteral("y")] = QStringLiteral("u") + a[QStringLiteral("x")].toString();
        a.Update();
        b[QStringLiteral("z")] = QStringLiteral("v") + b[QStringLiteral("x")].toString();
        b.Update();
    }
    a.Close();
    b.Close();
    EXPECT_EQ(column(cnn.Execute(QStringLiteral("SELECT x || y FROM A1 ORDER BY x")), 0),
              QStringLiteral("1u1,2u2,3u3,4u4"));
    EXPECT_EQ(column(cnn.Execute(QStringLiteral("SELECT ifnull(x, '-') || z FROM B1 ORDER BY z")), 0),
              QStringLiteral("-v,10v10,20v20,40v40"));
}

} // namespace
