// What the embedded engine stores and gives back: text as written in every text type, dates in
// one form, and CONVERT's date styles as the server writes them.
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"

#include "platform/errors.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>

namespace {

// Each test starts from a new file with an empty TT, which has a column for each text type and
// each date type, so a single row shows how the same written text is kept by every one of them.
class StoredForms : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is new and the file does not exist yet, so the connection must be told to
        // create it before Open.
        cnn.setCreateIfMissing(true);
        cnn.Open(db::sqliteConnectionText(dir.filePath(QStringLiteral("t.db"))));
        cnn.Execute(QStringLiteral("CREATE TABLE TT (id int, v varchar(20), nv nvarchar(20), c char(10), "
                                   "nc nchar(19), tx text, ntx ntext, d datetime, sd smalldatetime, dd date)"));
    }

    // Gives the first column of the first row. A query without rows gives "<no row>", so a lookup
    // that finds nothing cannot pass for a row that holds an empty text.
    QString scalar(const QString& sql) {
        db::Recordset rs = cnn.Execute(sql);
        return rs.Eof() ? QStringLiteral("<no row>") : rs.Fields(0).toString();
    }

    // Every column of row `id`, joined with "|".
    QString row(const QString& table, int id) {
        // The column order is fixed here and the id left out, so expected strings line up cell by
        // cell and the same row can be compared between two tables.
        db::Recordset rs = cnn.Execute(QStringLiteral("SELECT v, nv, c, nc, tx, ntx, d, sd, dd FROM %1 WHERE id = %2")
                                           .arg(table)
                                           .arg(id));
        QStringList cells;
        for (int i = 0; i < rs.fieldCount(); ++i)
            cells << rs.Fields(i).toString();
        return cells.join(u'|');
    }

    // Declared before cnn, so it is destroyed after it: the connection is gone before the folder
    // and its file are removed.
    QTemporaryDir dir;
    db::Connection cnn;
};

TEST_F(StoredForms, TextColumnsKeepWhatWasWrittenDateColumnsTheirOneForm) {
    // Row 1 gives date-like text to every column. The texts for c and nc fill their widths
    // exactly, 10 and 19 characters. Row 2 starts with plain text and NULL dates, so the updates
    // below show which cells they changed.
    cnn.Execute(QStringLiteral(
        "INSERT INTO TT VALUES (1, '17/03/2025', N'01/12/2024', '05/03/2026', '2025-03-17T10:00:00', "
        "'31/12/2024 10:30', N'1/2/2025', '17/03/2025', '17/03/2025 10:30', '17/03/2025'), "
        "(2, 'x', 'x', 'x', 'x', 'x', 'x', NULL, NULL, NULL)"));
    // A datetime at midnight comes back as the day alone, while '17/03/2025 10:30' keeps its time
    // and gains seconds.
    const QString dates = QStringLiteral("2025-03-17|2025-03-17 10:30:00|2025-03-17");
    EXPECT_EQ(row(QStringLiteral("TT"), 1),
              QStringLiteral("17/03/2025|01/12/2024|05/03/2026|2025-03-17T10:00:00|31/12/2024 10:30|1/2/2025|") +
                  dates);

    // The same literal goes to v and d in one statement, so the target column must decide, not the
    // look of the text: v keeps '01/12/2024' and d becomes 2024-12-01, read day first.
    cnn.Execute(QStringLiteral("UPDATE TT SET v = '01/12/2024', nv = N'2024-12-01T00:00:00', c = '02/01/2025', "
                               "d = '01/12/2024', dd = '2024-12-01T00:00:00' WHERE id = 2"));
    cnn.Execute(QStringLiteral("UPDATE TT SET tx = '24/12/2024', sd = '24/12/2024' WHERE id = 2"));
    // nc and ntx were not assigned and keep their 'x'; in nc, nchar(19), it also comes back
    // without padding.
    EXPECT_EQ(row(QStringLiteral("TT"), 2),
              QStringLiteral("01/12/2024|2024-12-01T00:00:00|02/01/2025|x|24/12/2024|x|2024-12-01|2024-12-24|2024-12-01"));

    // The new table takes its columns from the query, and copying must not turn the date-like
    // texts into dates on the way.
    cnn.Execute(QStringLiteral("SELECT * INTO TT2 FROM TT"));
    EXPECT_EQ(row(QStringLiteral("TT2"), 1), row(QStringLiteral("TT"), 1));

    // comparisons with date columns still read the literal as a date
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TT WHERE d = '17/03/2025' AND dd BETWEEN '01/03/2025' "
                                    "AND '31/03/2025'")),
              QStringLiteral("1"));
    // and a text column finds the text it keeps
    EXPECT_EQ(scalar(QStringLiteral("SELECT id FROM TT WHERE v = '01/12/2024' OR v = 'zz'")), QStringLiteral("2"));
    // Only row 1 has that day in d, and its v is the very text compared, so nothing is counted.
    // Were the literal on the left rewritten to 2025-03-17, it would differ from v and the count
    // would be 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TT WHERE '17/03/2025' <> v AND d = '2025-03-17T00:00:00'")),
              QStringLiteral("0"));
}

TEST_F(StoredForms, ConvertWritesEveryDateStyleAsTheServer) {
    // The three instants cover the edges: one-digit month, day and hour with milliseconds; an hour
    // past noon, 19:45 or 7:45PM; and five past midnight, which is 12:05AM in the twelve-hour
    // styles and 00:05 in the others.
    cnn.Execute(QStringLiteral("INSERT INTO TT (id, d) VALUES (1, '2026-03-05T07:08:09.123'), "
                               "(2, '2026-11-25T19:45:00'), (3, '2026-01-09T00:05:00')"));
    struct Style {
        int style;
        const char* morning; // 2026-03-05 07:08:09.123
        const char* evening; // 2026-11-25 19:45:00
        const char* midnight; // 2026-01-09 00:05:00
    };
    // Where a style writes a two-digit year, adding 100 gives the same layout with four: 3 writes
    // 05/03/26 and 103 writes 05/03/2026. The pairs from 0, 8, 9, 13, 14, 20 and 21 write the same
    // text. Styles 0 and 9 fill a one-digit day or hour with a blank, and 126 leaves out
    // milliseconds that are zero while 121 writes .000.
    const Style styles[] = {
        {0, "Mar  5 2026  7:08AM", "Nov 25 2026  7:45PM", "Jan  9 2026 12:05AM"},
        {100, "Mar  5 2026  7:08AM", "Nov 25 2026  7:45PM", "Jan  9 2026 12:05AM"},
        {1, "03/05/26", "11/25/26", "01/09/26"},
        {101, "03/05/2026", "11/25/2026", "01/09/2026"},
        {2, "26.03.05", "26.11.25", "26.01.09"},
        {102, "2026.03.05", "2026.11.25", "2026.01.09"},
        {3, "05/03/26", "25/11/26", "09/01/26"},
        {103, "05/03/2026", "25/11/2026", "09/01/2026"},
        {4, "05.03.26", "25.11.26", "09.01.26"},
        {104, "05.03.2026", "25.11.2026", "09.01.2026"},
        {5, "05-03-26", "25-11-26", "09-01-26"},
        {105, "05-03-2026", "25-11-2026", "09-01-2026"},
        {6, "05 Mar 26", "25 Nov 26", "09 Jan 26"},
        {106, "05 Mar 2026", "25 Nov 2026", "09 Jan 2026"},
        {7, "Mar 05, 26", "Nov 25, 26", "Jan 09, 26"},
        {107, "Mar 05, 2026", "Nov 25, 2026", "Jan 09, 2026"},
        {8, "07:08:09", "19:45:00", "00:05:00"},
        {108, "07:08:09", "19:45:00", "00:05:00"},
        {9, "Mar  5 2026  7:08:09:123AM", "Nov 25 2026  7:45:00:000PM", "Jan  9 2026 12:05:00:000AM"},
        {109, "Mar  5 2026  7:08:09:123AM", "Nov 25 2026  7:45:00:000PM", "Jan  9 2026 12:05:00:000AM"},
        {10, "03-05-26", "11-25-26", "01-09-26"},
        {110, "03-05-2026", "11-25-2026", "01-09-2026"},
        {11, "26/03/05", "26/11/25", "26/01/09"},
        {111, "2026/03/05", "2026/11/25", "2026/01/09"},
        {12, "260305", "261125", "260109"},
        {112, "20260305", "20261125", "20260109"},
        {13, "05 Mar 2026 07:08:09:123", "25 Nov 2026 19:45:00:000", "09 Jan 2026 00:05:00:000"},
        {113, "05 Mar 2026 07:08:09:123", "25 Nov 2026 19:45:00:000", "09 Jan 2026 00:05:00:000"},
        {14, "07:08:09:123", "19:45:00:000", "00:05:00:000"},
        {114, "07:08:09:123", "19:45:00:000", "00:05:00:000"},
        {20, "2026-03-05 07:08:09", "2026-11-25 19:45:00", "2026-01-09 00:05:00"},
        {120, "2026-03-05 07:08:09", "2026-11-25 19:45:00", "2026-01-09 00:05:00"},
        {21, "2026-03-05 07:08:09.123", "2026-11-25 19:45:00.000", "2026-01-09 00:05:00.000"},
        {121, "2026-03-05 07:08:09.123", "2026-11-25 19:45:00.000", "2026-01-09 00:05:00.000"},
        {23, "2026-03-05", "2026-11-25", "2026-01-09"},
        {126, "2026-03-05T07:08:09.123", "2026-11-25T19:45:00", "2026-01-09T00:05:00"},
    };
    for (const auto& s : styles) {
        // One arg() call fills both %1. The longest text, in styles 9 and 109, has 26 characters,
        // so it fits the 30 that SQL Server gives a varchar without a size here, and both columns
        // must agree.
        db::Recordset rs = cnn.Execute(
            QStringLiteral("SELECT CONVERT(varchar, d, %1), CONVERT(NVARCHAR(40), d, %1) FROM TT ORDER BY id")
                .arg(s.style));
        // The expected texts are taken in the order of ids 1, 2 and 3, so this depends on the
        // ORDER BY id of the query.
        for (const char* expected : {s.morning, s.evening, s.midnight}) {
            ASSERT_FALSE(rs.Eof());
            EXPECT_EQ(rs.Fields(0).toString(), QString::fromLatin1(expected)) << "style " << s.style;
            EXPECT_EQ(rs.Fields(1).toString(), QString::fromLatin1(expected)) << "style " << s.style;
            rs.MoveNext();
        }
    }
    // a size cuts the text; char pads it; text that is no date passes unchanged
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONVERT(varchar(6), d, 106) FROM TT WHERE id = 1")),
              QStringLiteral("05 Mar"));
    // The date takes ten characters, so two blanks are added; the bar after them makes them
    // visible.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONVERT(char(12), d, 103) + '|' FROM TT WHERE id = 1")),
              QStringLiteral("05/03/2026  |"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONVERT(varchar(10), 'abc', 103)")), QStringLiteral("abc"));
    // days stored without a time, and text shaped like a day that is none
    cnn.Execute(QStringLiteral("INSERT INTO TT (id, dd, v) VALUES (4, '2024-02-29', '2025-02-29'), "
                               "(5, '2023-12-31', '2025-12-32')"));
    // Style 112 writes eight digits, so varchar(7) cuts 20240229 to 2024022. The last part reads
    // v, a text column: 2025 has no 29 February and December no day 32, so style 103 must leave
    // both texts alone.
    const QString days = QStringLiteral(
        "SELECT CONVERT(NVARCHAR, dd, 103) + '|' + CONVERT(NVARCHAR, dd, 3) + '|' + CONVERT(varchar(7), dd, 112) "
        "+ '|' + CONVERT(NVARCHAR, v, 103) FROM TT WHERE id = %1");
    EXPECT_EQ(scalar(days.arg(4)), QStringLiteral("29/02/2024|29/02/24|2024022|2025-02-29"));
    EXPECT_EQ(scalar(days.arg(5)), QStringLiteral("31/12/2023|31/12/23|2023123|2025-12-32"));
    // The inner CONVERT reads the text by style 103, day first, and the outer one writes the
    // resulting date by style 106.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONVERT(varchar, CONVERT(datetime, '25/12/2024', 103), 106)")),
              QStringLiteral("25 Dec 2024"));
}

// A NUL byte outside a literal prepares to nothing without moving on: the batch ends with an error.
TEST_F(StoredForms, TextTheEngineCannotReadEndsTheBatch) {
    // The NUL stands after a statement, before one, and between two inserts.
    for (const QString& text : {QStringLiteral("SELECT 1 ") + QChar(0), QChar(0) + QStringLiteral("SELECT 1"),
                                QStringLiteral("INSERT INTO TT (id) VALUES (1);") + QChar(0) +
                                    QStringLiteral("INSERT INTO TT (id) VALUES (2)")}) {
        // The batch runs on its own thread with its own connection, so that a loop that never ends
        // can be noticed from here.
        auto run = std::async(std::launch::async, [&] {
            db::Connection own;
            own.Open(db::sqliteConnectionText(dir.filePath(QStringLiteral("t.db"))));
            try {
                own.Execute(text);
            } catch (const platform::VbError&) {
                // 0 means an exception without an entry in errors(), and -1 below means that
                // nothing was thrown, so neither can be mistaken for the expected number.
                return own.errors().isEmpty() ? 0L : own.errors()[0].nativeError;
            }
            return -1L;
        });
        // On a timeout the process has to end at once: the destructor of a future from std::async
        // waits for its thread, so returning from the test would hang too.
        if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the batch never ended";
            std::_Exit(1); // the engine is stuck in its loop: nothing else can run
        }
        EXPECT_EQ(run.get(), 102);
    }
    // Whatever became of the insert before the NUL, the one after it must not have run.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TT WHERE id = 2")), QStringLiteral("0"));
}

} // namespace
