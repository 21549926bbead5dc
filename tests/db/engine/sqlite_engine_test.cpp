#include "db/engine/connection.h"
#include "db/engine/connection_text.h"
#include "db/engine/procedures.h"

#include "platform/errors.h"

#include "candados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

using platform::Currency;

class SqliteEngine : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath(QStringLiteral("t.db"));
        cnn.setCreateIfMissing(true);
        cnn.Open(db::sqliteConnectionText(path));
        cnn.Execute(QStringLiteral(
            "CREATE TABLE Pais (cod varchar(3) COLLATE TSQL PRIMARY KEY, nombre varchar(30) COLLATE TSQL NOT "
            "NULL UNIQUE);"
            "CREATE TABLE Prov (id integer PRIMARY KEY, pais varchar(3) COLLATE TSQL REFERENCES Pais(cod), "
            "nombre nvarchar(40) COLLATE TSQL, importe decimal(18,2), tasa money, alta datetime, activo bit, "
            "foto varbinary(8000));"
            "INSERT INTO Pais VALUES ('AR','Argentina');"));
    }

    // Runs a batch expected to fail and gives back the natives collected.
    std::vector<long> failing(const QString& sql, long* affected = nullptr) {
        cnn.errors().Clear();
        EXPECT_THROW(cnn.Execute(sql, affected), platform::VbError) << sql.toStdString();
        std::vector<long> natives;
        for (const auto& e : cnn.errors())
            natives.push_back(e.nativeError);
        return natives;
    }

    long count(const QString& table) {
        return cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM ") + table).Fields(0).toInt();
    }

    QTemporaryDir dir;
    QString path;
    db::Connection cnn;
};

TEST_F(SqliteEngine, BatchRunsEveryStatementAndCollectsEveryError) {
    long affected = 0;
    const auto natives = failing(QStringLiteral("INSERT INTO Pais VALUES ('UY','Uruguay');"
                                                "INSERT INTO Pais VALUES ('AR','Otra');" // duplicate key
                                                "INSERT INTO NoHay VALUES (1);"          // missing table
                                                "INSERT INTO Prov (id, pais) VALUES (1, 'XX');" // foreign key
                                                "UPDATE Pais SET nombre = nombre;"),
                                 &affected);
    EXPECT_EQ(natives, (std::vector<long>{2627, 208, 547}));
    EXPECT_EQ(affected, 3); // one insert and two updated rows
    EXPECT_EQ(count(QStringLiteral("Pais")), 2);
    EXPECT_EQ(cnn.errors()[0].number, db::adoerr::IntegrityViolation);
    EXPECT_EQ(cnn.errors()[1].number, db::adoerr::ObjectNotFound);
    EXPECT_EQ(cnn.errors()[0].sqlState, QStringLiteral("23000"));
}

TEST_F(SqliteEngine, ErrorsStayUntilClearedAndAFailureReplacesThem) {
    failing(QStringLiteral("INSERT INTO Pais VALUES ('AR','x')"));
    cnn.Execute(QStringLiteral("SELECT 1"));
    ASSERT_EQ(cnn.errors().Count(), 1);
    failing(QStringLiteral("SELECT * FROM NoHay"));
    ASSERT_EQ(cnn.errors().Count(), 1);
    EXPECT_EQ(cnn.errors()[0].nativeError, 208);
    cnn.errors().Clear();
    EXPECT_TRUE(cnn.errors().isEmpty());
}

TEST_F(SqliteEngine, DuplicateKeyInsideTransactionThenRollbackStoresNothing) {
    const auto natives = failing(QStringLiteral("BEGIN TRANSACTION;"
                                                "INSERT INTO Pais VALUES ('CL','Chile');"
                                                "INSERT INTO Pais VALUES ('AR','Repetido');"));
    EXPECT_EQ(natives, std::vector<long>{2627});
    EXPECT_EQ(cnn.transactionDepth(), 1);
    cnn.Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(cnn.transactionDepth(), 0);
    EXPECT_EQ(count(QStringLiteral("Pais")), 1);
}

TEST_F(SqliteEngine, NestedTransactionsCountLikeSqlServer) {
    EXPECT_EQ(cnn.BeginTrans(), 1);
    cnn.Execute(
        QStringLiteral("BEGIN TRANSACTION; INSERT INTO Pais VALUES ('BR','Brasil'); COMMIT TRANSACTION"));
    EXPECT_EQ(cnn.transactionDepth(), 1); // the inner commit only lowers the count
    cnn.RollbackTrans();
    EXPECT_EQ(count(QStringLiteral("Pais")), 1);
    cnn.BeginTrans();
    cnn.Execute(QStringLiteral("INSERT INTO Pais VALUES ('BR','Brasil')"));
    cnn.CommitTrans();
    EXPECT_EQ(count(QStringLiteral("Pais")), 2);
    EXPECT_EQ(failing(QStringLiteral("COMMIT TRANSACTION")), std::vector<long>{3902});
    EXPECT_THROW(cnn.RollbackTrans(), platform::VbError);
}

TEST_F(SqliteEngine, TranCountAndSqlServerComparisonNeedTheAdapter) {
    if (!db::hasTsqlAdapter()) GTEST_SKIP() << "T-SQL adapter not linked";
    cnn.Execute(QStringLiteral("BEGIN TRANSACTION"));
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT @@TRANCOUNT")).Fields(0).toInt(), 1);
    cnn.Execute(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT @@TRANCOUNT")).Fields(0).toInt(), 0);
    EXPECT_EQ(
        cnn.Execute(QStringLiteral("SELECT CASE WHEN 'abc ' = 'ABC' THEN 1 ELSE 0 END")).Fields(0).toInt(),
        1);
    cnn.Execute(QStringLiteral("INSERT INTO Pais VALUES ('b','beta'); INSERT INTO Pais VALUES ('C','Gamma'); "
                               "INSERT INTO Pais VALUES ('a','alfa')"));
    auto rs = cnn.Execute(QStringLiteral("SELECT cod FROM Pais ORDER BY cod"));
    QStringList order;
    for (; !rs.Eof(); rs.MoveNext())
        order << rs[QStringLiteral("cod")].toString();
    EXPECT_EQ(order.join(','), QStringLiteral("a,AR,b,C"));
    cnn.Execute(QStringLiteral("CREATE TABLE G (t varchar(10) COLLATE TSQL); INSERT INTO G VALUES ('x'); "
                               "INSERT INTO G VALUES ('X ');"));
    EXPECT_EQ(
        cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM (SELECT t FROM G GROUP BY t) q")).Fields(0).toInt(),
        1);
}

TEST_F(SqliteEngine, TextColumnsCompareIgnoringCaseAndTrailingBlanks) {
    // The schema's collation on the column, also without the adapter's functions.
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM Pais WHERE cod = 'ar  '")).Fields(0).toInt(),
              1);
    EXPECT_EQ(failing(QStringLiteral("INSERT INTO Pais VALUES ('ar ','x')")), std::vector<long>{2627});
}

TEST_F(SqliteEngine, TypedValuesAndDeclaredSizes) {
    cnn.Execute(QStringLiteral(
        "INSERT INTO Prov VALUES (7,'AR','Ñandú SA',1234567.89,0.1,'2024-02-29 13:45:10',1,X'00FF10');"
        "INSERT INTO Prov (id) VALUES (8)"));
    auto rs = cnn.Execute(QStringLiteral(
        "SELECT id, Nombre, importe, tasa, alta, activo, foto, importe * 2 AS doble FROM Prov ORDER BY id"));
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs[QStringLiteral("ID")].Value(), QVariant(7));
    EXPECT_EQ(rs[QStringLiteral("nombre")].toString(), QStringLiteral("Ñandú SA"));
    EXPECT_EQ(rs[QStringLiteral("nombre")].Type(), db::adtype::VarWChar);
    EXPECT_EQ(rs[QStringLiteral("nombre")].DefinedSize(), 40);
    EXPECT_EQ(rs[QStringLiteral("importe")].toCurrency(), Currency::fromRaw(12345678900));
    EXPECT_EQ(rs[QStringLiteral("importe")].Type(), db::adtype::Numeric);
    EXPECT_EQ(rs[QStringLiteral("importe")].NumericScale(), 2);
    EXPECT_EQ(rs[QStringLiteral("tasa")].Value().value<Currency>(), Currency::fromRaw(1000));
    EXPECT_EQ(rs[QStringLiteral("alta")].toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10)));
    EXPECT_EQ(rs[QStringLiteral("alta")].Type(), db::adtype::DBTimeStamp);
    EXPECT_TRUE(rs[QStringLiteral("activo")].Value().toBool());
    EXPECT_EQ(rs[QStringLiteral("foto")].toBytes(), QByteArray::fromHex("00FF10"));
    EXPECT_THROW(rs[QStringLiteral("pais")], platform::VbError) << "not selected";
}

TEST_F(SqliteEngine, MissingFieldAndNullsAndNavigation) {
    cnn.Execute(QStringLiteral("INSERT INTO Prov (id) VALUES (1); INSERT INTO Prov (id) VALUES (2); INSERT "
                               "INTO Prov (id) VALUES (3)"));
    auto rs = cnn.Execute(QStringLiteral("SELECT id, nombre, importe FROM Prov ORDER BY id"));
    EXPECT_THROW(rs[QStringLiteral("nada")], platform::VbError);
    EXPECT_TRUE(rs[QStringLiteral("nombre")].isNull());
    EXPECT_EQ(rs[QStringLiteral("importe")].toCurrency(), Currency());
    EXPECT_FALSE(rs.Bof());
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    rs.MoveLast();
    EXPECT_EQ(rs[0].toInt(), 3);
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.AbsolutePosition(), db::adPosEOF);
    EXPECT_THROW(rs[0].Value(), platform::VbError);
    EXPECT_THROW(rs.MoveNext(), platform::VbError);
    rs.MovePrevious();
    rs.MovePrevious();
    EXPECT_EQ(rs[0].toInt(), 2);
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    rs.setAbsolutePosition(2);
    EXPECT_EQ(rs[0].toInt(), 2);

    auto empty = cnn.Execute(QStringLiteral("SELECT id FROM Prov WHERE id > 99"));
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.Bof());
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_EQ(cnn.Execute(QStringLiteral("DELETE FROM Prov WHERE id = 99")).State(), db::adStateClosed);
}

TEST_F(SqliteEngine, AddNewAndUpdateWriteTheChangedFields) {
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT id, pais, nombre, importe FROM Prov WHERE 1 = 0"), cnn, db::adOpenKeyset,
            db::adLockOptimistic);
    rs.AddNew();
    rs[QStringLiteral("pais")] = QStringLiteral("AR");
    rs[QStringLiteral("nombre")] = QStringLiteral("O'Brien");
    rs[QStringLiteral("importe")] = QVariant::fromValue(Currency::fromRaw(105000));
    rs.Update();
    EXPECT_GT(rs[QStringLiteral("id")].toInt(), 0) << "the key the engine numbered";
    rs[QStringLiteral("nombre")] = QStringLiteral("Otro");
    rs.Update();
    auto check = cnn.Execute(QStringLiteral("SELECT nombre, importe FROM Prov"));
    ASSERT_EQ(check.RecordCount(), 1);
    EXPECT_EQ(check[0].toString(), QStringLiteral("Otro"));
    EXPECT_EQ(check[1].toCurrency(), Currency::fromRaw(105000));

    rs.AddNew();
    rs[QStringLiteral("pais")] = QStringLiteral("ZZ");
    EXPECT_THROW(rs.Update(), platform::VbError);
    EXPECT_EQ(cnn.errors()[0].nativeError, 547);
    rs.CancelUpdate();

    auto readOnly = cnn.Execute(QStringLiteral("SELECT id FROM Prov"));
    EXPECT_THROW(readOnly.AddNew(), platform::VbError);
}

TEST_F(SqliteEngine, RowWritesOfChangingShapesEachWriteTheirOwnColumns) {
    // A loop of writes keeps the statement of its last shape: rows that change other columns, and
    // updates found by a NULL, must each be written as they are. No key: rows are found by every
    // original value.
    cnn.Execute(QStringLiteral("CREATE TABLE Lib (a int, b varchar(5), c money)"));
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT a, b, c FROM Lib"), cnn, db::adOpenKeyset, db::adLockOptimistic);
    const struct {
        QVariant a, b, c;
    } rows[] = {{1, QStringLiteral("x"), QVariant()},
                {2, QStringLiteral("y"), QVariant()},
                {3, QVariant(), QVariant::fromValue(Currency::fromRaw(-125))},
                {QVariant(), QStringLiteral("z"), QVariant::fromValue(Currency::fromRaw(30000))}};
    for (const auto& r : rows) {
        rs.AddNew();
        if (!r.a.isNull()) rs[QStringLiteral("a")] = r.a;
        if (!r.b.isNull()) rs[QStringLiteral("b")] = r.b;
        if (!r.c.isNull()) rs[QStringLiteral("c")] = r.c;
        rs.Update();
    }
    rs.MoveFirst();
    for (int i = 0; !rs.Eof(); rs.MoveNext(), ++i) {
        rs[QStringLiteral("b")] = QStringLiteral("u%1").arg(i); // found by c IS NULL, then by c = ?
        rs.Update();
    }
    auto check = cnn.Execute(QStringLiteral("SELECT a, b, c FROM Lib ORDER BY b"));
    QStringList got;
    for (; !check.Eof(); check.MoveNext())
        got << QStringLiteral("%1 %2 %3").arg(check[0].toString(), check[1].toString(), check[2].toString());
    EXPECT_EQ(got.join(u'|'), QStringLiteral("1 u0 |2 u1 |3 u2 -0.0125| u3 3"));

    // inside a transaction the file is looked at when it ends: a vanished file loses the rows
    cnn.BeginTrans();
    rs.MoveFirst();
    rs[QStringLiteral("a")] = 9;
    rs.Update();
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    EXPECT_THROW(cnn.CommitTrans(), platform::VbError);
    EXPECT_EQ(cnn.errors()[0].nativeError, 5120);
    EXPECT_EQ(cnn.transactionDepth(), 0);
}

TEST_F(SqliteEngine, RowWritesStoreEveryTextAsWritten) {
    // Several texts in one row (short ones, long ones, beyond ASCII, with a NUL of their own,
    // empty and Null), written by AddNew/Update and by an edit, come back byte for byte; the
    // length check sees the whole text.
    cnn.Execute(QStringLiteral("CREATE TABLE Txt (k int, a varchar(60), b nvarchar(60), c varchar(5))"));
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QString longText = QStringLiteral("Proveedor con un nombre bastante largo S.R.L.");
    const struct {
        QVariant a, b, c;
    } rows[] = {{QStringLiteral("AR"), QStringLiteral("Ñandú €"), QStringLiteral("x")},
                {longText, QStringLiteral("ok"), withNul},
                {QString(QStringLiteral("")), QVariant(), QStringLiteral("12345")},
                {QStringLiteral("日本"), longText, QString(QStringLiteral(""))},
                {QStringLiteral("ab") + QChar(0) + QStringLiteral("cdefgh"), QStringLiteral("Proveedor Ñandú"),
                 QStringLiteral("ok")}};
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT k, a, b, c FROM Txt"), cnn, db::adOpenKeyset, db::adLockOptimistic);
    int k = 0;
    for (const auto& r : rows) {
        rs.AddNew();
        EXPECT_TRUE(rs[QStringLiteral("a")].OriginalValue().isNull());
        rs[QStringLiteral("k")] = k++;
        rs[QStringLiteral("a")] = r.a;
        rs[QStringLiteral("b")] = r.b;
        rs[QStringLiteral("c")] = r.c;
        rs.Update();
        EXPECT_EQ(rs[QStringLiteral("b")].Value(), r.b) << "the new row stays current";
    }
    rs.MoveFirst();
    rs[QStringLiteral("b")] = QStringLiteral("Peña ") + longText; // an edit binds its text too
    rs.Update();

    auto stored = cnn.Execute(QStringLiteral("SELECT a, b, c FROM Txt ORDER BY k"));
    const QVariant expected[][3] = {{rows[0].a, QStringLiteral("Peña ") + longText, rows[0].c},
                                    {rows[1].a, rows[1].b, rows[1].c},
                                    {rows[2].a, rows[2].b, rows[2].c},
                                    {rows[3].a, rows[3].b, rows[3].c},
                                    {rows[4].a, rows[4].b, rows[4].c}};
    for (const auto& e : expected) {
        ASSERT_FALSE(stored.Eof());
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(stored[c].isNull(), e[c].isNull()) << c;
            EXPECT_EQ(stored[c].toString(), e[c].toString()) << c;
        }
        stored.MoveNext();
    }
    EXPECT_TRUE(stored.Eof());

    // one character too many for varchar(5): the whole text reaches the check
    rs.AddNew();
    rs[QStringLiteral("c")] = QStringLiteral("12345") + QChar(0);
    EXPECT_THROW(rs.Update(), platform::VbError);
    EXPECT_EQ(cnn.errors()[0].nativeError, 8152);
    rs.CancelUpdate();
    EXPECT_EQ(count(QStringLiteral("Txt")), 5);
}

TEST_F(SqliteEngine, SeveralResultSetsInOneBatch) {
    auto rs = cnn.Execute(QStringLiteral(
        "SELECT 1 AS a; INSERT INTO Pais VALUES ('PY','Paraguay'); SELECT cod FROM Pais ORDER BY cod"));
    EXPECT_EQ(rs[QStringLiteral("a")].toInt(), 1);
    auto next = rs.NextRecordset();
    ASSERT_EQ(next.State(), db::adStateOpen);
    EXPECT_EQ(next.RecordCount(), 2);
    EXPECT_EQ(next.NextRecordset().State(), db::adStateClosed);
}

// Each commit lies in the file itself once its call ends. A file whose name leads elsewhere
// (removed, renamed, replaced, or its name dropped after a second one was linked) is refused from
// then on in Spanish, the connection kept open: it is no lost connection to repair by opening the
// name again. A transaction open meanwhile is rolled back; another connection on the file's new
// name reads every commit before the change; a file put under the old name is not written.
TEST(SqliteNombre, AFileWhoseNameLeadsElsewhereIsRefusedAndEveryCommitIsInTheFile) {
    const auto huella = [](const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ninguno>");
    };
    const struct {
        const char* caso;
        bool quedaNuevo; // the file is still reachable under "nuevo.db"
        bool otroEnSuLugar;
    } casos[] = {{"removed", false, false},
                 {"renamed", true, false},
                 {"replaced", true, true},
                 {"linked, first name removed", true, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        db::TomaAvisosCierre(); // another test's
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db")), nuevo = dir.filePath(QStringLiteral("nuevo.db"));
        db::Connection cnn;
        cnn.setCreateIfMissing(true);
        cnn.Open(db::sqliteConnectionText(path));
        cnn.Execute(QStringLiteral("CREATE TABLE T (n int); INSERT INTO T VALUES (1)"));
        cnn.Execute(QStringLiteral("INSERT INTO T VALUES (2)"));
        cnn.BeginTrans();
        cnn.Execute(QStringLiteral("INSERT INTO T VALUES (3)"));
        cnn.CommitTrans();
        cnn.BeginTrans();
        cnn.Execute(QStringLiteral("INSERT INTO T VALUES (4)"));

        const QString caso = QString::fromLatin1(c.caso);
        if (caso == QLatin1String("removed")) {
            ASSERT_TRUE(QFile::remove(path));
        } else if (caso.startsWith(QLatin1String("linked"))) {
            ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(nuevo).constData()), 0);
            ASSERT_TRUE(QFile::remove(path));
        } else {
            ASSERT_TRUE(QFile::rename(path, nuevo));
        }
        QByteArray otro;
        if (c.otroEnSuLugar) {
            db::Connection ajena;
            ajena.setCreateIfMissing(true);
            ajena.Open(db::sqliteConnectionText(dir.filePath(QStringLiteral("otro.db"))));
            ajena.Execute(QStringLiteral("CREATE TABLE T (n int); INSERT INTO T VALUES (77)"));
            ajena.Close();
            ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("otro.db")), path));
            otro = huella(path);
        }

        EXPECT_THROW(cnn.CommitTrans(), platform::VbError);
        EXPECT_EQ(cnn.transactionDepth(), 0);
        for (const char* sql : {"INSERT INTO T VALUES (9)", "SELECT COUNT(*) FROM T"}) {
            SCOPED_TRACE(sql);
            cnn.errors().Clear();
            EXPECT_THROW(cnn.Execute(QString::fromLatin1(sql)), platform::VbError);
            ASSERT_EQ(cnn.errors().Count(), 1);
            const db::ProviderError& e = cnn.errors()[0];
            EXPECT_EQ(e.nativeError, 5120);
            EXPECT_FALSE(e.connectionLost);
            EXPECT_TRUE(e.description.contains(QStringLiteral("cambió de nombre o de lugar")) &&
                        e.description.contains(path) &&
                        e.description.contains(QStringLiteral("Cierre el programa en todas las terminales")))
                << e.description.toStdString();
            EXPECT_EQ(cnn.State(), db::adStateOpen);
        }
        EXPECT_THROW(cnn.BeginTrans(), platform::VbError);

        if (c.quedaNuevo) {
            db::Connection segunda;
            segunda.Open(db::sqliteConnectionText(nuevo));
            EXPECT_EQ(segunda.Execute(QStringLiteral("SELECT COUNT(*) || '/' || SUM(n) FROM T")).Fields(0).toString(),
                      QStringLiteral("3/6"));
            segunda.Close();
        }
        const QByteArray walAntes = huella(path + QStringLiteral("-wal"));
        cnn.Close();
        if (c.otroEnSuLugar) {
            EXPECT_EQ(huella(path), otro);
        }
        // SQLite leaves the side files of a moved file under the old name. Under a name that leads
        // nowhere, its -wal, folded whole, is emptied: nothing in it could be read as a file put
        // there later. Under a name that leads to another file it is that file's, which another
        // station may be using: left as it was.
        if (c.otroEnSuLugar) {
            EXPECT_EQ(huella(path + QStringLiteral("-wal")), walAntes);
        } else {
            EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
        }
        EXPECT_TRUE(db::TomaAvisosCierre().empty()) << "every commit was in the file";
    }
}

// A reader keeps a commit out of the file; then the file is renamed and another station writes into
// it under its new name. The commit is only in the -wal under the old name: the refusal says so
// with the remedy, and no connection of the process on the file folds it over the other station's
// work or empties that -wal, the reader (which never saw the change) closing last included.
TEST(SqliteNombre, ACommitLeftUnderTheOldNameIsToldAndNoConnectionOfTheProcessFoldsIt) {
    const auto huella = [](const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ninguno>");
    };
    db::TomaAvisosCierre(); // another test's
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db")), nuevo = dir.filePath(QStringLiteral("nuevo.db"));
    const QString texto = db::sqliteConnectionText(path);
    db::Connection cnn, lector;
    cnn.setCreateIfMissing(true);
    cnn.Open(texto);
    // Plain SQLite, so that another program may write in it.
    ASSERT_EQ(sqlite3_exec(cnn.sqliteHandle(), "CREATE TABLE T (n int)", nullptr, nullptr, nullptr), SQLITE_OK);
    cnn.Execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    lector.Open(texto);
    ASSERT_EQ(sqlite3_exec(lector.sqliteHandle(), "BEGIN; SELECT COUNT(*) FROM T;", nullptr, nullptr, nullptr), SQLITE_OK);
    cnn.Execute(QStringLiteral("INSERT INTO T VALUES (2)"));
    ASSERT_TRUE(QFile::rename(path, nuevo));
    // Another station on the new name, folding its commit into the file.
    const QString pliegue =
        testsupport::otroProgramaSqlite(nuevo, QStringLiteral("INSERT INTO T VALUES (125); PRAGMA wal_checkpoint;"));
    EXPECT_TRUE(pliegue.startsWith(QStringLiteral("0|"))) << pliegue.toStdString();

    cnn.errors().Clear();
    EXPECT_THROW(cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM T")), platform::VbError);
    ASSERT_EQ(cnn.errors().Count(), 1);
    const QString refusal = cnn.errors()[0].description;
    EXPECT_EQ(cnn.errors()[0].nativeError, 5120);
    EXPECT_TRUE(refusal.contains(QStringLiteral("está solo en %1-wal, bajo el nombre anterior: conserve ese archivo")
                                     .arg(QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/t.db"))) &&
                refusal.contains(QStringLiteral("si ninguna abrió la base con su nombre nuevo, vuelva a ponerle el "
                                                "nombre anterior y ábrala una vez")))
        << refusal.toStdString();
    ASSERT_EQ(sqlite3_exec(lector.sqliteHandle(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    const QByteArray wal = huella(path + QStringLiteral("-wal"));
    ASSERT_GT(wal.size(), 0);
    cnn.Close();
    lector.Close(); // the last connection of the process on the file
    EXPECT_EQ(huella(path + QStringLiteral("-wal")), wal);
    // Told again at the end: the refusal may have met nobody.
    const std::vector<db::AvisoCierre> avisos = db::TomaAvisosCierre();
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].tipo, db::AvisoCierre::Tipo::Varado);
    EXPECT_TRUE(db::TextoAvisoCierre(avisos[0], false).contains(QStringLiteral("conserve ese archivo")));
    EXPECT_EQ(testsupport::otroProgramaSqlite(nuevo, QStringLiteral("SELECT group_concat(n) FROM T; PRAGMA integrity_check;")),
              QStringLiteral("1,125\nok"));
}

// The file emptied under two connections of one process, only one of which committed: its end
// tells the loss once, with that connection's commits (the other has none to add, and a second box
// saying the same without them would only repeat it).
TEST(SqliteNombre, AFileEmptiedUnderTwoConnectionsIsToldOnceAtTheEnd) {
    db::TomaAvisosCierre(); // another test's
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    const QString texto = QStringLiteral("Server=SQLITE;Database=%1;").arg(path);
    db::Connection cnn, otra;
    cnn.setCreateIfMissing(true);
    cnn.Open(texto);
    ASSERT_EQ(sqlite3_exec(cnn.sqliteHandle(), "CREATE TABLE T (n int)", nullptr, nullptr, nullptr), SQLITE_OK);
    otra.Open(texto);
    cnn.Execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    otra.Execute(QStringLiteral("SELECT COUNT(*) FROM T"));
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 0), 0);
    // Both find it, as a window's lists and its save each would.
    EXPECT_THROW(otra.Execute(QStringLiteral("SELECT COUNT(*) FROM T")), platform::VbError);
    EXPECT_THROW(cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM T")), platform::VbError);
    cnn.Close();
    otra.Close();
    const std::vector<db::AvisoCierre> avisos = db::TomaAvisosCierre();
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].tipo, db::AvisoCierre::Tipo::Perdido);
    EXPECT_LE(avisos[0].primera, avisos[0].ultima);
    EXPECT_TRUE(db::TextoAvisoCierre(avisos[0], false).contains(QStringLiteral("fue vaciado o acortado")));
}

// The -wal removed while another program's read keeps commits out of the file: the loss names the
// commits the caller named from the last whole fold on (not one folded before), the rest counted.
TEST(SqliteNombre, ALossNamesTheLostCommitsTheCallerNamed) {
    db::TomaAvisosCierre(); // another test's
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    db::Connection cnn;
    cnn.setCreateIfMissing(true);
    cnn.Open(QStringLiteral("Server=SQLITE;Database=%1;").arg(path));
    ASSERT_EQ(sqlite3_exec(cnn.sqliteHandle(), "CREATE TABLE T (n int)", nullptr, nullptr, nullptr), SQLITE_OK);
    cnn.rotulaConfirmacion(QStringLiteral("el lote A"));
    cnn.Execute(QStringLiteral("INSERT INTO T VALUES (1)")); // folded at once
    sqlite3* lector = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &lector, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lector, "BEGIN; SELECT COUNT(*) FROM T;", nullptr, nullptr, nullptr), SQLITE_OK);
    cnn.rotulaConfirmacion(QStringLiteral("el lote B"));
    cnn.Execute(QStringLiteral("INSERT INTO T VALUES (2)"));
    cnn.rotulaConfirmacion(QStringLiteral("el lote C"));
    cnn.Execute(QStringLiteral("INSERT INTO T VALUES (3)"));
    cnn.Execute(QStringLiteral("INSERT INTO T VALUES (4)"));
    ASSERT_TRUE(QFile::remove(path + QStringLiteral("-wal")));
    QString rechazo;
    try {
        cnn.BeginTrans();
    } catch (const platform::VbError& e) {
        rechazo = e.description();
    }
    EXPECT_TRUE(rechazo.contains(QStringLiteral("se perdieron las 3 últimas transacciones que confirmó esta "
                                                "terminal (el lote B, el lote C y otra más)")))
        << rechazo.toStdString();
    EXPECT_FALSE(rechazo.contains(QStringLiteral("el lote A")));
    sqlite3_close(lector);
    cnn.Close();
    const std::vector<db::AvisoCierre> avisos = db::TomaAvisosCierre();
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(db::TextoAvisoCierre(avisos[0], false), rechazo);
}

// A copy put over the file while a connection has it: a second connection of the same process
// opening the name is refused naming this program (its own locks keep nothing of the process out,
// so no look could tell), and the old -wal stays where it is. Once the first is closed, the open
// sets that -wal aside and reads the copy as it is.
TEST(SqliteNombre, AnOldWalThisProcessStillHoldsIsNeverSetAsideUnderIt) {
    db::TomaAvisosCierre(); // another test's
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db")), copia = dir.filePath(QStringLiteral("copia.db"));
    const QString texto = QStringLiteral("Server=SQLITE;Database=%1;").arg(path);
    const auto aparte = [&dir] {
        return QDir(dir.path()).entryList({QStringLiteral("t.db-*.apartado-*")}, QDir::Files);
    };
    db::Connection cnn;
    cnn.setCreateIfMissing(true);
    cnn.Open(texto);
    ASSERT_EQ(sqlite3_exec(cnn.sqliteHandle(), "CREATE TABLE T (n int)", nullptr, nullptr, nullptr), SQLITE_OK);
    cnn.Execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    ASSERT_TRUE(QFile::copy(path, copia));
    cnn.Execute(QStringLiteral("INSERT INTO T VALUES (2)"));
    ASSERT_EQ(::rename(QFile::encodeName(copia).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_THROW(cnn.Execute(QStringLiteral("SELECT 1")), platform::VbError);

    db::Connection segunda;
    EXPECT_THROW(segunda.Open(texto), platform::VbError);
    ASSERT_EQ(segunda.errors().Count(), 1);
    EXPECT_TRUE(segunda.errors()[0].description.contains(
        QStringLiteral("lo tiene abierto este mismo programa (proceso %1)").arg(::getpid())))
        << segunda.errors()[0].description.toStdString();
    EXPECT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    EXPECT_TRUE(aparte().isEmpty());

    cnn.Close();
    segunda.Open(texto);
    EXPECT_EQ(segunda.Execute(QStringLiteral("SELECT COUNT(*) FROM T")).Fields(0).toInt(), 1);
    EXPECT_EQ(aparte().size(), 2);
    segunda.Close();
    EXPECT_TRUE(db::TomaAvisosCierre().empty());
}

TEST(SqliteOpen, MissingFileIsRefusedUnlessCreationIsAsked) {
    QTemporaryDir dir;
    db::Connection cnn;
    const QString text = db::sqliteConnectionText(dir.filePath(QStringLiteral("no.db")));
    EXPECT_THROW(cnn.Open(text), platform::VbError);
    EXPECT_EQ(cnn.State(), db::adStateClosed);
    EXPECT_EQ(cnn.errors().Count(), 1);
    cnn.setCreateIfMissing(true);
    cnn.Open(text);
    EXPECT_EQ(cnn.State(), db::adStateOpen);
    EXPECT_THROW(cnn.Open(text), platform::VbError) << "already open";
}

// A text that names no server, provider or driver is said in Spanish, without repeating the text
// (it may hold a password).
TEST(ConexionSinProveedor, IsSaidInSpanishWithoutTheText) {
    db::Connection cnn;
    EXPECT_THROW(cnn.Open(QStringLiteral("Provider=Nada;Clave=secreta")), platform::VbError);
    ASSERT_EQ(cnn.errors().Count(), 1);
    const QString d = cnn.errors()[0].description;
    EXPECT_TRUE(d.startsWith(QStringLiteral("No se encuentra el proveedor: el texto de conexión no nombra"))) << d.toStdString();
    EXPECT_FALSE(d.contains(QStringLiteral("secreta")));
}

TEST_F(SqliteEngine, CommandTimeoutStopsALongStatement) {
    cnn.setCommandTimeout(1);
    const auto natives = failing(QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT COUNT(*) FROM c"));
    ASSERT_EQ(cnn.errors().Count(), 1);
    EXPECT_EQ(cnn.errors()[0].number, db::adoerr::Timeout);
    EXPECT_EQ(cnn.State(), db::adStateOpen);
    EXPECT_EQ(count(QStringLiteral("Pais")), 1) << "the connection goes on";
}

TEST_F(SqliteEngine, OpeningATextWithoutRowsLeavesTheRecordsetClosed) {
    db::Recordset rs;
    rs.Open(QStringLiteral("UPDATE Pais SET nombre = 'Argentina'"), cnn);
    EXPECT_EQ(rs.State(), db::adStateClosed);
    EXPECT_THROW(rs.Eof(), platform::VbError);
}

TEST_F(SqliteEngine, ExecRunsTheRegisteredStandIn) {
    if (!db::hasTsqlAdapter()) GTEST_SKIP() << "T-SQL adapter not linked";
    db::registerProcedure(QStringLiteral("sp_Saldo"), [](db::ProcedureCall& call) {
        call.addColumn(QStringLiteral("cuenta"));
        call.addColumn(QStringLiteral("veces"), db::adtype::Integer);
        call.result.cells = {call.arguments.value(0), call.arguments.value(1).toInt() * 2};
    });
    auto rs = cnn.Execute(QStringLiteral("EXEC dbo.sp_saldo 'O''Neil', 21"));
    ASSERT_EQ(rs.State(), db::adStateOpen);
    EXPECT_EQ(rs[QStringLiteral("cuenta")].toString(), QStringLiteral("O'Neil"));
    EXPECT_EQ(rs[QStringLiteral("veces")].toInt(), 42);
    db::unregisterProcedure(QStringLiteral("sp_Saldo"));
    EXPECT_EQ(failing(QStringLiteral("EXEC sp_Saldo 'x', 1")), std::vector<long>{2812});
}

TEST_F(SqliteEngine, ConfigurationProcedureIsBuiltInAndCanBeReplaced) {
    if (!db::hasTsqlAdapter()) GTEST_SKIP() << "T-SQL adapter not linked";
    cnn.Execute(QStringLiteral(
        "CREATE TABLE TA_CONFIGURACION (GRUPO varchar(20) COLLATE TSQL, CLAVE varchar(50) COLLATE TSQL, "
        "VALOR varchar(255) COLLATE TSQL, VALORAUX text COLLATE TSQL);"
        "INSERT INTO TA_CONFIGURACION VALUES ('OTRO', 'Modo', 'otro', NULL), ('DATOS', 'Modo', 'SI', "
        "'aux');"));
    auto rs = cnn.Execute(QStringLiteral("EXEC sp1_getCfg @Campo = N'modo '"));
    ASSERT_EQ(rs.State(), db::adStateOpen);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs[QStringLiteral("Valor")].toString(), QStringLiteral("SI")); // the default group first
    EXPECT_EQ(rs[QStringLiteral("ValorAux")].toString(), QStringLiteral("aux"));
    rs = cnn.Execute(QStringLiteral("EXEC dbo.sp1_getCfg 'O''Neil'"));
    ASSERT_EQ(rs.State(), db::adStateOpen);
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.fieldCount(), 2);

    db::registerProcedure(QStringLiteral("sp1_getCfg"), [](db::ProcedureCall& call) {
        call.addColumn(QStringLiteral("Valor"));
        call.result.cells = {QStringLiteral("propio")};
    });
    EXPECT_EQ(cnn.Execute(QStringLiteral("EXEC sp1_getCfg 'Modo'"))[QStringLiteral("Valor")].toString(),
              QStringLiteral("propio"));
    db::unregisterProcedure(QStringLiteral("sp1_getCfg"));
    EXPECT_EQ(cnn.Execute(QStringLiteral("EXEC sp1_getCfg 'Modo'"))[QStringLiteral("Valor")].toString(),
              QStringLiteral("SI"));
}

// What a clerk meets on a file is said in Spanish with what to do: another program holding the
// file past the wait, and a damaged file.
TEST_F(SqliteEngine, ABusyOrDamagedFileIsSaidInSpanish) {
    db::Connection otra;
    otra.Open(db::sqliteConnectionText(path, 1));
    cnn.Execute(QStringLiteral("BEGIN TRAN"));
    cnn.Execute(QStringLiteral("INSERT INTO Pais VALUES ('UY','Uruguay')"));
    EXPECT_FALSE(otra.tryExecute(QStringLiteral("INSERT INTO Pais VALUES ('CL','Chile')")));
    ASSERT_FALSE(otra.errors().isEmpty());
    EXPECT_EQ(otra.errors()[0].nativeError, 1222);
    EXPECT_TRUE(otra.errors()[0].description.startsWith(QStringLiteral("La base de datos está ocupada")))
        << otra.errors()[0].description.toStdString();
    cnn.Execute(QStringLiteral("ROLLBACK TRAN"));
    otra.Close();

    // A SQLite header over pages of rubbish.
    const QString danada = dir.filePath(QStringLiteral("danada.db"));
    QFile f(danada);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray pagina(4096, '\x5a');
    pagina.replace(0, 16, QByteArray("SQLite format 3\0", 16));
    f.write(pagina + pagina);
    f.close();
    db::Connection rota;
    EXPECT_THROW(rota.Open(db::sqliteConnectionText(danada)),
                 platform::VbError);
    ASSERT_FALSE(rota.errors().isEmpty());
    EXPECT_TRUE(rota.errors()[0].description.contains(QStringLiteral("está dañado o no es una base de datos")))
        << rota.errors()[0].description.toStdString();
}

// The engine reads a statement only up to a NUL: "DELETE FROM Pais<NUL> WHERE ..." would delete
// every row. A text holding one anywhere is refused whole, before any statement of it runs, from
// every caller (a batch, a streamed read, a statement with values).
TEST_F(SqliteEngine, ATextHoldingANulIsRefusedBeforeAnythingOfItRuns) {
    cnn.Execute(QStringLiteral("INSERT INTO Pais VALUES ('UY','Uruguay')"));
    const QChar nul(0);
    const QString textos[] = {
        QStringLiteral("DELETE FROM Pais") + nul + QStringLiteral(" WHERE cod = 'UY'"),
        QStringLiteral("INSERT INTO Pais VALUES ('CL','Chile'); DELETE FROM Pais -- x") + nul +
            QStringLiteral("\nWHERE cod = 'UY'"),
        QStringLiteral("UPDATE Pais SET nombre = 'a") + nul + QStringLiteral("b' WHERE cod = 'UY'"),
    };
    for (const QString& t : textos) {
        SCOPED_TRACE(QString(t).replace(nul, u'@').toStdString());
        EXPECT_EQ(failing(t), (std::vector<long>{102}));
        EXPECT_TRUE(cnn.errors()[0].description.contains(QStringLiteral("byte nulo")));
        cnn.errors().Clear();
        db::Recordset rs;
        EXPECT_FALSE(cnn.tryExecute(t, &rs, nullptr, true));
        EXPECT_EQ(count(QStringLiteral("Pais")), 2);
        EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT nombre FROM Pais WHERE cod = 'UY'")).Fields(0).toText(),
                  QStringLiteral("Uruguay"));
    }
    EXPECT_THROW(cnn.Execute(QStringLiteral("DELETE FROM Pais") + nul + QStringLiteral(" WHERE cod = ?"),
                             db::Parametros{db::Valor(QStringLiteral("UY"))}),
                 platform::VbError);
    EXPECT_EQ(count(QStringLiteral("Pais")), 2);
}

TEST_F(SqliteEngine, ADoubleQuotedNameIsANameAsOnTheServer) {
    for (const char* sql : {"SELECT \"NoSuchColumn\" FROM Pais", "SELECT cod FROM Pais ORDER BY \"ID\"",
                            "SELECT cod FROM Pais WHERE nombre = \"Argentina\""}) {
        const auto natives = failing(QString::fromUtf8(sql));
        ASSERT_FALSE(natives.empty()) << sql;
        EXPECT_EQ(natives.front(), 207) << sql;
        EXPECT_TRUE(cnn.errors()[0].description.startsWith(QStringLiteral("Invalid column name"))) << sql;
    }
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT \"nombre\" FROM Pais ORDER BY \"cod\"")).Fields(0).toString(),
              QStringLiteral("Argentina"));
}
