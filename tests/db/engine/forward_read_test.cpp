// A read-only SELECT hands its rows as the recordset moves, yet every caller sees the rows of
// the moment it opened, whatever else runs on the connection meanwhile.
#include "db/engine/connection.h"

#include "platform/errors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class ForwardRead : public ::testing::Test {
protected:
    void SetUp() override {
        cnn.setCreateIfMissing(true);
        cnn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =%1;")
                     .arg(dir.filePath(QStringLiteral("t.db"))));
        QString sql = QStringLiteral("CREATE TABLE T (id int PRIMARY KEY, nombre varchar(20), alta datetime);");
        for (int i = 1; i <= 5; ++i)
            sql += QStringLiteral("INSERT INTO T VALUES (%1, 'n%1', '2025-03-0%1 10:00:00');").arg(i);
        cnn.Execute(sql);
        // counts the rows SQLite has produced for a statement that calls it
        sqlite3_create_function(cnn.sqliteHandle(), "tally", 1, SQLITE_UTF8, &produced,
                                [](sqlite3_context* ctx, int, sqlite3_value** argv) {
                                    ++*static_cast<int*>(sqlite3_user_data(ctx));
                                    sqlite3_result_value(ctx, argv[0]);
                                },
                                nullptr, nullptr);
    }

    QString ids(db::Recordset& rs) {
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.Fields(0).toString();
        return out.join(u',');
    }

    QTemporaryDir dir;
    db::Connection cnn;
    int produced = 0;
};

TEST_F(ForwardRead, RowsAreSteppedAsTheRecordsetMoves) {
    // (no ORDER BY: a sort would work out every row before the first)
    db::Recordset rs = cnn.Execute(QStringLiteral("SELECT tally(id) FROM T"));
    EXPECT_EQ(rs.Fields(0).toInt(), 1);
    EXPECT_EQ(produced, 1);
    rs.MoveNext();
    EXPECT_EQ(produced, 2);
    EXPECT_EQ(ids(rs), QStringLiteral("2,3,4,5"));
    EXPECT_TRUE(rs.Eof());
}

// What a loop does between its MoveNext calls never changes the rows it walks.
TEST_F(ForwardRead, WorkOnTheConnectionMidLoopSeesTheRowsOfTheOpening) {
    struct Step {
        const char* name;
        std::function<void(db::Connection&)> work;
    };
    const std::vector<Step> steps = {
        {"insert into the table read", [](db::Connection& c) {
             c.Execute(QStringLiteral("INSERT INTO T SELECT MAX(id) + 1, 'x', NULL FROM T"));
         }},
        {"update of the rows read", [](db::Connection& c) { c.Execute(QStringLiteral("UPDATE T SET id = id + 100")); }},
        {"another read", [](db::Connection& c) { c.Execute(QStringLiteral("SELECT COUNT(*) FROM T")).Fields(0); }},
        {"a transaction", [](db::Connection& c) {
             c.BeginTrans();
             c.Execute(QStringLiteral("DELETE FROM T"));
             c.RollbackTrans();
         }},
        {"a dropped table", [](db::Connection& c) {
             c.Execute(QStringLiteral("IF OBJECT_ID('T') IS NOT NULL DROP TABLE T"));
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        cnn.Execute(QStringLiteral("IF OBJECT_ID('T') IS NULL CREATE TABLE T (id int, nombre varchar(20), "
                                   "alta datetime); DELETE FROM T; INSERT INTO T VALUES (1, 'a', NULL); "
                                   "INSERT INTO T VALUES (2, 'b', NULL); INSERT INTO T VALUES (3, 'c', NULL)"));
        db::Recordset rs = cnn.Execute(QStringLiteral("SELECT id, nombre FROM T ORDER BY id"));
        QStringList seen;
        for (; !rs.Eof(); rs.MoveNext()) {
            seen << rs.Fields(QStringLiteral("id")).toString() + rs.Fields(1).toString();
            step.work(cnn);
        }
        EXPECT_EQ(seen.join(u','), QStringLiteral("1a,2b,3c"));
    }
}

TEST_F(ForwardRead, GoingBackCountingOrWritingFetchesTheRowsOnce) {
    db::Recordset rs = cnn.Execute(QStringLiteral("SELECT id FROM T ORDER BY id"));
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(rs.Fields(0).toInt(), 3);
    rs.MovePrevious();
    EXPECT_EQ(rs.Fields(0).toInt(), 2);
    rs.MoveFirst();
    EXPECT_EQ(ids(rs), QStringLiteral("1,2,3,4,5"));
    rs.MoveLast();
    EXPECT_EQ(rs.Fields(0).toInt(), 5);
    EXPECT_EQ(rs.AbsolutePosition(), 5);

    db::Recordset counted = cnn.Execute(QStringLiteral("SELECT tally(id) FROM T"));
    EXPECT_EQ(counted.RecordCount(), 5);
    EXPECT_EQ(ids(counted), QStringLiteral("1,2,3,4,5"));
    EXPECT_EQ(produced, 5); // counted, then walked: each row produced once

    db::Recordset walked = cnn.Execute(QStringLiteral("SELECT id FROM T ORDER BY id"));
    walked.MoveNext();
    walked.MoveNext();
    walked.MoveFirst(); // the rows already handed come back
    EXPECT_EQ(ids(walked), QStringLiteral("1,2,3,4,5"));

    db::Recordset writable;
    writable.Open(QStringLiteral("SELECT id, nombre FROM T WHERE id = 2"), cnn, db::adOpenKeyset,
                  db::adLockOptimistic);
    writable.Fields(1) = QStringLiteral("cambiado");
    writable.Update();
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT nombre FROM T WHERE id = 2")).Fields(0).toString(),
              QStringLiteral("cambiado"));
}

TEST_F(ForwardRead, ColumnsAndCountsKnownOnlyAtTheEndStayRight) {
    // an expression column is typed by every row: integer first, then a fraction
    db::Recordset rs = cnn.Execute(
        QStringLiteral("SELECT CASE WHEN id < 5 THEN id ELSE 2.5 END AS v, nombre FROM T ORDER BY id"));
    EXPECT_EQ(rs.Fields(0).Type(), db::adtype::Double);
    EXPECT_EQ(ids(rs), QStringLiteral("1,2,3,4,2.5"));

    db::Recordset partial = cnn.Execute(QStringLiteral("SELECT id FROM T WHERE id > 2"));
    partial.MoveNext();
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT @@ROWCOUNT")).Fields(0).toInt(), 3);

    EXPECT_TRUE(cnn.Execute(QStringLiteral("SELECT id FROM T WHERE id > 9")).Eof());
    db::Recordset closed = cnn.Execute(QStringLiteral("SELECT id FROM T"));
    closed.Close();
    cnn.Execute(QStringLiteral("DROP TABLE T")); // the statement went with the recordset
}

TEST_F(ForwardRead, DatesReadAsLocalWallClockValues) {
    db::Recordset rs = cnn.Execute(QStringLiteral("SELECT alta FROM T ORDER BY id"));
    const QDateTime first = rs.Fields(0).toDateTime();
    EXPECT_EQ(first, QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
    EXPECT_EQ(first.timeSpec(), Qt::LocalTime);
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(0).Value().toDateTime(), QDateTime(QDate(2025, 3, 2), QTime(10, 0)));
}

TEST_F(ForwardRead, AnErrorOnALaterRowReachesTheCaller) {
    cnn.Execute(QStringLiteral("UPDATE T SET nombre = 'x' WHERE id = 4"));
    db::Recordset rs = cnn.Execute(QStringLiteral("SELECT CONVERT(int, RIGHT(nombre, 1)) FROM T"));
    EXPECT_EQ(rs.Fields(0).toInt(), 1);
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_THROW(rs.MoveNext(), platform::VbError);
    ASSERT_FALSE(cnn.errors().isEmpty());
    EXPECT_EQ(cnn.errors()[0].nativeError, 245);
    EXPECT_TRUE(rs.Eof());
}

} // namespace
