// A read-only SELECT hands its rows as the recordset moves, yet every caller sees the rows of
// the moment it opened, whatever else runs on the connection meanwhile.
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"

#include "platform/errors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

class ForwardRead : public ::testing::Test {
protected:
    void SetUp() override {
        cnn.setCreateIfMissing(true);
        cnn.Open(db::sqliteConnectionText(dir.filePath(QStringLiteral("t.db"))));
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

namespace {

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

namespace {

// One typed read of a cell, as text.
QString typedRead(const db::Field& f, int kind) {
    switch (kind) {
    case 0:
        return QString::number(f.isNull());
    case 1:
        return f.toString();
    case 2:
        return QString::number(f.toLongLong());
    case 3:
        return QString::number(f.toDouble(), 'g', 17);
    case 4:
        return QString::number(f.toCurrency().raw());
    default:
        return f.toDateTime().toString(Qt::ISODateWithMs);
    }
}

} // namespace

TEST_F(ForwardRead, TypedReadsWhileSteppingGiveWhatTheFetchedRowsGive) {
    // Written on the handle, past the write checks: cells of every kind in columns of every type,
    // also where storage and declared type disagree.
    sqlite3* h = cnn.sqliteHandle();
    ASSERT_EQ(sqlite3_exec(h,
                           "CREATE TABLE Odd (i int, b bigint, d decimal(18,2), d6 decimal(18,6), m money, "
                           "f float, t varchar(10), dt datetime, dd date, x, bl bit);"
                           "INSERT INTO Odd VALUES (5, 9000000000, 12.5, 1.123456, 7, 2.5, 'abc', "
                           "'2025-03-17 10:30:00', '2025-03-17', 42, 1);"
                           "INSERT INTO Odd VALUES ('12a', '77x', 3, 2, '1.5', '3.5x', 15, 'not a date', "
                           "'2025-03-17 08:00:00', 'txt', 'true');"
                           "INSERT INTO Odd VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
                           "INSERT INTO Odd VALUES (2.75, 1e19, 123456789012.5, 1e-7, 'abc', 1, x'41', 20250317, "
                           "'', 2.5, 0);"
                           "INSERT INTO Odd VALUES (4294967297, -5, -0.005, -1e12, 922337203685477, -2, '', "
                           "'2025-03-17T23:59:59.5', '2024-02-29', x'00ff', 2);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // one kind of read per pass: a cell once read keeps its value for the other reads
    auto readAll = [&](bool fetchFirst, int kind) {
        db::Recordset rs = cnn.Execute(QStringLiteral("SELECT * FROM Odd"));
        if (fetchFirst) rs.RecordCount(); // the rows in memory: every read goes through their values
        QStringList cells;
        for (int row = 1; !rs.Eof(); rs.MoveNext(), ++row)
            for (int c = 0; c < rs.fieldCount(); ++c)
                cells << QStringLiteral("row %1 %2 read %3: ").arg(row).arg(rs.Fields(c).Name()).arg(kind) +
                             typedRead(rs.Fields(c), kind);
        return cells;
    };
    for (int kind = 0; kind < 6; ++kind) {
        const QStringList stepped = readAll(false, kind), fetched = readAll(true, kind);
        ASSERT_EQ(stepped.size(), 55);
        for (qsizetype k = 0; k < stepped.size(); ++k)
            EXPECT_EQ(stepped[k].toStdString(), fetched[k].toStdString());
    }
}

// A text read again runs the statement kept from its last run: what it reads must follow the
// table as it is now, whoever changed it, and two readers of one text must not share a cursor.
TEST_F(ForwardRead, ATextReadAgainFollowsTheTableAsItIsNow) {
    const QString text = QStringLiteral("SELECT * FROM T WHERE id > 3");
    auto shape = [&] {
        db::Recordset rs = cnn.Execute(text);
        QStringList out;
        for (int c = 0; c < rs.fieldCount(); ++c)
            out << QStringLiteral("%1:%2").arg(rs.Fields(c).Name()).arg(int(rs.Fields(c).Type()));
        out << QStringLiteral("rows %1").arg(ids(rs));
        return out.join(u' ').toStdString();
    };
    const std::string before = shape();
    EXPECT_EQ(shape(), before);

    // another connection adds a column: the same text shows it
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.filePath(QStringLiteral("t.db")).toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "ALTER TABLE T ADD COLUMN extra int DEFAULT 7", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    const std::string added = shape();
    EXPECT_NE(added, before);
    EXPECT_NE(added.find("extra:"), std::string::npos) << added;

    // this connection remakes the table with other types and no rows, then with rows
    cnn.Execute(QStringLiteral("DROP TABLE T; CREATE TABLE T (id int, nombre datetime)"));
    EXPECT_EQ(shape(), QStringLiteral("id:%1 nombre:%2 rows ")
                           .arg(int(db::adtype::Integer))
                           .arg(int(db::adtype::DBTimeStamp))
                           .toStdString());
    cnn.Execute(QStringLiteral("INSERT INTO T VALUES (4, '2025-03-01'); INSERT INTO T VALUES (5, NULL)"));
    EXPECT_EQ(shape(), QStringLiteral("id:%1 nombre:%2 rows 4,5")
                           .arg(int(db::adtype::Integer))
                           .arg(int(db::adtype::DBTimeStamp))
                           .toStdString());

    // two open readers of one text each walk every row
    db::Recordset a = cnn.Execute(text);
    db::Recordset b = cnn.Execute(text);
    EXPECT_EQ(ids(a), QStringLiteral("4,5"));
    EXPECT_EQ(ids(b), QStringLiteral("4,5"));
}
