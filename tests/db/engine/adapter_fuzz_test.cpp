// Random and mutated T-SQL through the adapter for a fixed time: every answer is rows or errors
// with the server's numbers, never a crash or a hang.
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"

#include "platform/errors.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

// Statement texts as the program writes them.
const char* const kSeeds[] = {
    "SELECT * FROM Mov WITH (NOLOCK) WHERE id = 1",
    "SELECT TOP 10 id, ISNULL(Nombre, '') AS Nombre FROM Mov ORDER BY Nombre",
    "INSERT INTO Mov (id, Debe, Imp, Nombre, Fecha) VALUES (1, 10.25, 3.5, 'ab', '14/12/2026')",
    "UPDATE Mov SET Debe = Debe + 1, Nombre = 'x' + Nombre WHERE Fecha >= '20261201' AND Fecha < '20270101'",
    "DELETE Mov WHERE id IN (SELECT id FROM Mov WHERE Debe > 0)",
    "SELECT SUM(Debe) - SUM(Haber) AS Saldo, COUNT(*) FROM Mov GROUP BY id HAVING SUM(Debe) > 0",
    "SELECT CONVERT(varchar(10), Fecha, 103), CAST(Debe AS money), DATEADD(d, 1, Fecha) FROM Mov",
    "IF EXISTS (SELECT 1 FROM Mov WHERE id = 2) UPDATE Mov SET Cant = 1 ELSE INSERT INTO Mov (id) VALUES (2)",
    "BEGIN TRAN; INSERT INTO Mov (id) VALUES (3); COMMIT TRAN",
    "SELECT CASE WHEN Debe > 0 THEN 'D' WHEN Haber > 0 THEN 'H' ELSE '' END FROM Mov",
    "SELECT id, Debe * Tasa / 100 FROM Mov WHERE Nombre LIKE '[a-c]%' AND Dia BETWEEN '01/12/2026' AND "
    "'31/12/2026'",
    "SELECT id INTO #t FROM Mov; SELECT * FROM #t; DROP TABLE #t",
    "EXEC('SELECT 1')",
    "SELECT LEFT(Nombre, 2) + RIGHT(Nombre, 1), LEN(Nombre), SUBSTRING(Nombre, 1, 2) FROM Mov",
    "SELECT {ts '2026-12-14 10:30:00'}, GETDATE(), @@ROWCOUNT, @@TRANCOUNT",
    "SELECT VALOR FROM TA_CONFIGURACION  with(nolock)  WHERE CLAVE = 'X'",
    "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Mov'",
    "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'K', 'V')",
    "UPDATE TA_CONFIGURACION SET VALOR = 'O''Brien' WHERE CLAVE = 'K'",
    "SELECT Nombre + Nombre + CONVERT(varchar, id) AS Id FROM Mov",
};

// Many are halves, such as an opening bracket, comment or quote with no close, which leave the
// rest of a statement unbalanced. Others parse but fail later: 1/0, a day that does not exist, and
// 3000000000, which is beyond a 32-bit int.
const char* const kPieces[] = {"'",
                               "[",
                               "]",
                               "(",
                               ")",
                               "/*",
                               "*/",
                               "--",
                               ",",
                               ";",
                               "+",
                               "-",
                               "*",
                               "/",
                               "%",
                               "=",
                               "<>",
                               "CASE",
                               "WHEN",
                               "END",
                               "SELECT",
                               "UNION",
                               "INTO",
                               "GO",
                               "N'",
                               "1/0",
                               "'zz'",
                               "3000000000",
                               "'2026-02-30'",
                               "{ts ",
                               "}",
                               "@@",
                               "\"",
                               "\n",
                               "ISNULL(",
                               "CONVERT(int, ",
                               "EXEC(",
                               "BEGIN",
                               "IF ",
                               "RAISERROR('x',16,1)"};

// Each round takes a seed statement, damages it with a few edits, runs it, checks the errors and
// then tidies up. All rounds share one connection, so whatever a text leaves behind, such as an
// open transaction or a dropped table, has to be undone before the next.
TEST(AdapterFuzz, MutatedStatementsGetAnswersOrServerErrors) {
    QTemporaryDir dir;
    db::Connection cnn;
    cnn.setCreateIfMissing(true);
    cnn.Open(db::sqliteConnectionText(dir.filePath(QStringLiteral("f.db"))));
    // Kept in a variable because the loop runs it again whenever a text has destroyed the table.
    // Nombre holds only three characters, so the seed that puts 'x' before it soon asks for more
    // than fits: 'ab', 'xab', 'xxab'.
    const QString create = QStringLiteral(
        "CREATE TABLE Mov (id int, Debe decimal(18,2), Haber decimal(18,2), Imp money, Tasa decimal(10,4), "
        "Cant int, Nombre varchar(3), Fecha datetime, Dia date)");
    cnn.Execute(create);
    cnn.Execute(
        QStringLiteral("CREATE TABLE TA_CONFIGURACION (GRUPO varchar(50), CLAVE varchar(100), VALOR text)"));
    // The loop looks at its clock only between texts, so this limit is what stops a single endless
    // statement from holding up the test.
    cnn.setCommandTimeout(2);

    // a longer or other run by hand: PAGOS_FUZZ_SECONDS, PAGOS_FUZZ_SEED
    const int seconds = qEnvironmentVariableIsSet("PAGOS_FUZZ_SECONDS")
                            ? qEnvironmentVariableIntValue("PAGOS_FUZZ_SECONDS")
                            : 3;
    // With the same seed the texts come in the same order, so a failure can be met again; how many
    // are reached depends on the machine's speed.
    std::mt19937 rng(qEnvironmentVariableIsSet("PAGOS_FUZZ_SEED")
                         ? qEnvironmentVariableIntValue("PAGOS_FUZZ_SEED")
                         : 20261214);
    // Gives 0 to n - 1, and n must not be zero. The plain remainder also keeps the choices equal
    // across standard libraries, which std::uniform_int_distribution does not promise.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const int seeds = int(std::size(kSeeds)), pieces = int(std::size(kPieces));
    QElapsedTimer clock;
    clock.start();
    int runs = 0;
    while (clock.elapsed() < seconds * 1000) {
        QString text = QString::fromUtf8(kSeeds[pick(seeds)]);
        const int edits = 1 + pick(6);
        for (int e = 0; e < edits; ++e) {
            // The + 1 allows the position after the last character, so pieces can be appended too.
            // Earlier cuts may have emptied the text, and then 0 is the one valid place.
            const int at = text.isEmpty() ? 0 : pick(int(text.size()) + 1);
            switch (pick(5)) {
            case 0: // insert a piece of syntax
                text.insert(at, QString::fromUtf8(kPieces[pick(pieces)]));
                break;
            case 1: // cut a run
                // Removes 1 to 8 characters; near the end QString::remove simply stops at the last
                // one.
                text.remove(at, 1 + pick(8));
                break;
            case 2: // splice another statement in
                text.insert(at, QString::fromUtf8(kSeeds[pick(seeds)]));
                break;
            case 3: // a random character
                // Codes 1 to 0x2FF take in control characters and letters beyond ASCII, but never
                // the null character.
                text.insert(at, QChar(char16_t(1 + pick(0x2FF))));
                break;
            default: // repeat a run: nesting grows
                if (!text.isEmpty()) {
                    // Up to 12 characters repeated up to 200 times, so one edit can add 2400. At
                    // the very end of the text the run is empty and nothing changes.
                    const QString run = text.mid(at, 1 + pick(12));
                    text.insert(at, run.repeated(1 + pick(200)));
                }
            }
        }
        ++runs;
        // Cleared first, so that the errors checked below belong to this text alone.
        cnn.errors().Clear();
        db::Recordset rs;
        try {
            // A refused statement has to show in errors(), not as an exception. One that escapes
            // is caught and reported with its text, and the loop goes on.
            cnn.tryExecute(text, &rs);
        } catch (const platform::VbError& e) {
            ADD_FAILURE() << "exception " << e.description().toStdString() << " for "
                          << text.left(300).toStdString();
        }
        for (const auto& err : cnn.errors()) {
            // a statement the fuzzing made endless meets the command time-out, as on the server
            if (err.sqlState != QLatin1String("HYT00")) {
                EXPECT_GT(err.nativeError, 0) << text.left(300).toStdString();
            }
            EXPECT_FALSE(err.description.isEmpty()) << text.left(300).toStdString();
            // The texts can grow to thousands of characters; the limit catches a message that
            // quotes a whole one back.
            EXPECT_LT(err.description.size(), 1000) << text.left(300).toStdString();
        }
        // On a closed connection every later text would merely fail, so the loop ends here and the
        // state check after it reports the loss.
        if (cnn.State() != db::adStateOpen) break;
        // keep the table there for the next texts
        if (cnn.transactionDepth() > 0) cnn.RollbackTrans();
        cnn.errors().Clear();
        db::Recordset probe;
        // The count fails when a text has dropped or spoilt Mov, and the table is then created
        // again. Without this the remaining rounds would mostly test the answer for a missing
        // table.
        if (!cnn.tryExecute(QStringLiteral("SELECT COUNT(*) FROM Mov"), &probe)) {
            cnn.errors().Clear();
            cnn.tryExecute(create);
        }
    }
    EXPECT_EQ(cnn.State(), db::adStateOpen);
    // Guards against a run that passes with hardly any texts tried, for instance because most of
    // them used up the time-out.
    EXPECT_GT(runs, 50);
}

} // namespace
