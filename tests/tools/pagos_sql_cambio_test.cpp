// pagos-sql stations on one file while its name changes under them, and a fold that cannot finish:
// what a station committed is never lost nor folded over another's, and what its end leaves
// outside the .db is told.
#include "proceso.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

const QString kHerramientaSql = QStringLiteral(PAGOS_SQL_PATH);

QByteArray bytes(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ninguno>");
}

// Another program's look at the file (a read-write connection, closed at once).
QString consulta(const QString& ruta, const char* sql) {
    sqlite3* db = nullptr;
    QString r = QStringLiteral("<error>");
    if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return r;
}

// A file of another program left in WAL mode: the tool uses it as it is, folding each commit.
void creaBase(const QString& ruta) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE T (n int, quien text, relleno text);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// A station: pagos-sql reading its script as it is typed. Each batch is followed by a mark, so
// the test knows it ran.
class Estacion {
public:
    explicit Estacion(const QString& ruta) {
        m_p.start(kHerramientaSql, {QStringLiteral("--db"), ruta});
        EXPECT_TRUE(m_p.waitForStarted(10000));
    }
    ~Estacion() {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(10000);
        }
    }
    // Runs a batch; its output lines (the mark's own left out).
    QString lote(const QByteArray& sql) {
        const QByteArray marca = "marca" + QByteArray::number(++m_lotes);
        m_p.write(sql + "\nGO\nSELECT '" + marca + "' AS m\nGO\n");
        QDeadlineTimer plazo(30000);
        while (!m_salida.contains(marca + "\n") && !m_salida.contains("5120\t") && !plazo.hasExpired() &&
               m_p.state() == QProcess::Running) {
            m_p.waitForReadyRead(100);
            m_salida += m_p.readAllStandardOutput();
        }
        return QString::fromUtf8(std::exchange(m_salida, {}));
    }
    // Killed as a crash or the operator's kill -9 would end it: it never reaches its end.
    void mata() {
        m_p.kill();
        EXPECT_TRUE(m_p.waitForFinished(10000));
    }
    // Ends its script: the tool closes the database and ends.
    testsupport::Salida termina() {
        m_p.closeWriteChannel();
        EXPECT_TRUE(m_p.waitForFinished(30000));
        testsupport::Salida r;
        r.codigo = m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
        r.out = QString::fromUtf8(m_salida + m_p.readAllStandardOutput());
        r.err = QString::fromUtf8(m_p.readAllStandardError());
        return r;
    }

private:
    QProcess m_p;
    QByteArray m_salida;
    int m_lotes = 0;
};

// Another program holding a read transaction on the file (sqlite3's own shell; `soloLectura`: one
// that may not write the file, whose close never folds the -wal).
class Lector {
public:
    explicit Lector(const QString& ruta, bool soloLectura = false) {
        m_p.start(QStringLiteral("sqlite3"),
                  soloLectura ? QStringList{QStringLiteral("-readonly"), ruta} : QStringList{ruta});
        EXPECT_TRUE(m_p.waitForStarted(10000));
        m_p.write("BEGIN;\nSELECT 'leyendo', COUNT(*) FROM T;\n");
        QByteArray visto;
        QDeadlineTimer plazo(30000);
        while (!visto.contains("leyendo") && !plazo.hasExpired() && m_p.state() == QProcess::Running) {
            m_p.waitForReadyRead(100);
            visto += m_p.readAllStandardOutput();
        }
        EXPECT_TRUE(visto.contains("leyendo")) << m_p.readAllStandardError().constData();
    }
    ~Lector() { termina(); }
    // Killed, as a crash or a power cut ends it.
    void mata() {
        m_p.kill();
        EXPECT_TRUE(m_p.waitForFinished(10000));
    }
    void termina() {
        if (m_p.state() == QProcess::NotRunning) return;
        m_p.write("COMMIT;\n.quit\n");
        m_p.closeWriteChannel();
        EXPECT_TRUE(m_p.waitForFinished(30000));
    }

private:
    QProcess m_p;
};

// A file replaced under a running station (a copy put in its place) while another program reads
// the new one: the old station's end writes nothing into the -wal that the new file's station
// uses, and the rows that station committed stay in the file.
TEST(PagosSqlCambio, AReplacedFilesOldStationLeavesTheNewStationsRowsAlone) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("demo.db")), copia = dir.filePath(QStringLiteral("x.db"));
    creaBase(base);
    Estacion a(base);
    EXPECT_EQ(a.lote("INSERT INTO T VALUES (1, 'A', REPLICATE('a', 3000))"), QStringLiteral("m\nmarca1\n"));
    ASSERT_TRUE(QFile::copy(base, copia));
    ASSERT_TRUE(QFile::remove(base));
    ASSERT_TRUE(QFile::rename(copia, base));

    Lector lector(base);
    Estacion b(base);
    EXPECT_EQ(b.lote("INSERT INTO T VALUES (125, 'B', REPLICATE('b', 3000))\nINSERT INTO T VALUES (126, 'B', 'x')"),
              QStringLiteral("m\nmarca1\n"));
    lector.termina();

    const testsupport::Salida finA = a.termina();
    EXPECT_EQ(finA.codigo, 0) << finA.err.toStdString(); // nothing of its own was left outside the file
    const testsupport::Salida finB = b.termina();
    EXPECT_EQ(finB.codigo, 0) << finB.err.toStdString();
    EXPECT_EQ(consulta(base, "SELECT group_concat(n) FROM (SELECT n FROM T ORDER BY n)"), QStringLiteral("1,125,126"));
    EXPECT_EQ(consulta(base, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

// A file renamed while another program's read keeps the station's last commits out of it: they are
// only in the -wal under the old name. The station never folds them into the renamed file (over
// what another station wrote there since), leaves that -wal as it is, and says so with the remedy;
// its status is 1. Put back under the old name before anyone opened it under the new one, the file
// gets them at its next open.
TEST(PagosSqlCambio, ARenamedFilesStrandedCommitsAreToldAndNeverFoldedOverAnothersWork) {
    for (const bool otraEstacion : {true, false}) {
        SCOPED_TRACE(otraEstacion ? "another station opened the new name" : "nobody opened the new name");
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("demo.db")), nuevo = dir.filePath(QStringLiteral("demo-ren.db"));
        creaBase(base);
        Estacion a(base);
        EXPECT_EQ(a.lote("INSERT INTO T VALUES (1, 'A', 'x')"), QStringLiteral("m\nmarca1\n"));
        auto lector = std::make_unique<Lector>(base);
        EXPECT_EQ(a.lote("INSERT INTO T VALUES (125, 'A', REPLICATE('a', 3000))\nINSERT INTO T VALUES (126, 'A', 'x')"),
                  QStringLiteral("m\nmarca2\n"));
        ASSERT_TRUE(QFile::rename(base, nuevo));
        if (otraEstacion) {
            Estacion b(nuevo);
            EXPECT_EQ(b.lote("INSERT INTO T VALUES (125, 'B', REPLICATE('b', 3000))"), QStringLiteral("m\nmarca1\n"));
            lector.reset();
            const testsupport::Salida finB = b.termina();
            EXPECT_EQ(finB.codigo, 0) << finB.err.toStdString();
        } else {
            lector.reset();
        }
        const QByteArray wal = bytes(base + QStringLiteral("-wal"));
        ASSERT_GT(wal.size(), 0);

        // A is now the last connection on its file.
        const testsupport::Salida finA = a.termina();
        EXPECT_EQ(finA.codigo, 1);
        const QString real = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/demo.db");
        EXPECT_TRUE(finA.err.contains(QStringLiteral("está solo en %1-wal").arg(real)) &&
                    finA.err.contains(QStringLiteral("conserve ese archivo")) &&
                    finA.err.contains(QStringLiteral("Cierre el programa en todas las terminales; si ninguna abrió "
                                                     "la base con su nombre nuevo, vuelva a ponerle el nombre "
                                                     "anterior y ábrala una vez")))
            << finA.err.toStdString();
        EXPECT_EQ(bytes(base + QStringLiteral("-wal")), wal) << "the old name's -wal is left as it was";
        EXPECT_FALSE(QFileInfo::exists(base));
        EXPECT_EQ(consulta(nuevo, "PRAGMA integrity_check"), QStringLiteral("ok"));
        if (otraEstacion) {
            EXPECT_EQ(consulta(nuevo, "SELECT group_concat(n || quien) FROM (SELECT * FROM T ORDER BY n)"),
                      QStringLiteral("1A,125B"));
        } else {
            // The operator's remedy: the old name back, one open.
            EXPECT_EQ(consulta(nuevo, "SELECT group_concat(n || quien) FROM (SELECT * FROM T ORDER BY n)"),
                      QStringLiteral("1A"));
            ASSERT_TRUE(QFile::rename(nuevo, base));
            EXPECT_EQ(consulta(base, "SELECT group_concat(n || quien) FROM (SELECT * FROM T ORDER BY n)"),
                      QStringLiteral("1A,125A,126A"));
            EXPECT_EQ(consulta(base, "PRAGMA integrity_check"), QStringLiteral("ok"));
        }
    }
}

// A limit on the size of files a little above the database's: every batch commits into the -wal,
// which the file itself cannot take in. The tool says the batches are committed, that none is to
// be run again, that the next open with room folds them and that the .db alone is no copy until
// then, and ends with a status of its own (3). Nothing is lost: the next open folds them in.
TEST(PagosSqlCambio, AFoldThatCannotFinishIsToldWithItsOwnStatus) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("k.db"));
    creaBase(base);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(base).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 300) "
                               "INSERT INTO T SELECT 0, 'previo', printf('%.3000c', 'p') FROM c;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const rlim_t tope = rlim_t(QFileInfo(base).size()) + 16 * 1024;
    QByteArray guion;
    for (int i = 1; i <= 40; ++i)
        guion += "INSERT INTO T VALUES (" + QByteArray::number(i) + ", 'lote', REPLICATE('k', 3000))\nGO\n";
    QProcess p;
    p.setChildProcessModifier([tope] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limite{tope, tope};
        ::setrlimit(RLIMIT_FSIZE, &limite);
    });
    const testsupport::Salida r =
        testsupport::correHastaElFin(p, kHerramientaSql, {QStringLiteral("--db"), base}, guion, 30000);
    EXPECT_EQ(r.codigo, 3) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString(); // every batch ran without an error
    EXPECT_TRUE(r.err.contains(QStringLiteral("Los lotes ejecutados quedaron confirmados en la base de datos %1 y "
                                              "ninguno debe volver a ejecutarse")
                                   .arg(base)) &&
                r.err.contains(QStringLiteral("el disco está lleno o el archivo llegó al tamaño máximo permitido")) &&
                r.err.contains(QStringLiteral("La próxima vez que se abra la base con espacio se pasan al archivo")) &&
                r.err.contains(QStringLiteral("hasta entonces el archivo %1 solo no es una copia completa").arg(base)))
        << r.err.toStdString();
    EXPECT_EQ(r.err.count(QStringLiteral("quedaron confirmados")), 1) << r.err.toStdString();
    // The next open with room folds them in.
    EXPECT_EQ(consulta(base, "SELECT COUNT(*) FROM T WHERE quien = 'lote'"), QStringLiteral("40"));
    EXPECT_EQ(consulta(base, "PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("-wal")));
}

// A script run to its end on the file, as an operator opens it after the stations.
testsupport::Salida abre(const QString& ruta, const QByteArray& guion) {
    QProcess p;
    return testsupport::correHastaElFin(p, kHerramientaSql, {QStringLiteral("--db"), ruta}, guion, 30000);
}

// The side files set aside beside `ruta` ("<name>-wal.apartado-...", "<name>-shm.apartado-...").
QStringList apartados(const QString& ruta) {
    const QFileInfo info(ruta);
    return info.dir().entryList({info.fileName() + QStringLiteral("-*.apartado-*")}, QDir::Files, QDir::Name);
}

const QByteArray kLeeTodo = "SELECT group_concat(n) AS filas FROM (SELECT n FROM T ORDER BY n)\nGO\nPRAGMA integrity_check\nGO\n";

// An older copy moved over the file while two stations write: both refuse and are killed (they
// never reach their end). The old file's -wal is still under the name, not empty; the next open
// reads the copy as it is, and that -wal is kept aside, with its -shm, under names that say so.
TEST(PagosSqlCambio, AnOlderCopyMovedOverTheFileNeverGetsTheOldFilesWal) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("demo.db")), copia = dir.filePath(QStringLiteral("copia.db"));
    creaBase(base);
    Estacion a(base), b(base);
    EXPECT_EQ(a.lote("INSERT INTO T VALUES (1, 'A', 'x')"), QStringLiteral("m\nmarca1\n"));
    ASSERT_TRUE(QFile::copy(base, copia));
    EXPECT_EQ(a.lote("INSERT INTO T VALUES (2, 'A', REPLICATE('a', 3000))"), QStringLiteral("m\nmarca2\n"));
    EXPECT_EQ(b.lote("INSERT INTO T VALUES (3, 'B', REPLICATE('b', 3000))"), QStringLiteral("m\nmarca1\n"));
    ASSERT_EQ(::rename(QFile::encodeName(copia).constData(), QFile::encodeName(base).constData()), 0);
    EXPECT_TRUE(a.lote("INSERT INTO T VALUES (4, 'A', 'x')").contains(QStringLiteral("5120\t")));
    EXPECT_TRUE(b.lote("INSERT INTO T VALUES (5, 'B', 'x')").contains(QStringLiteral("5120\t")));
    a.mata();
    b.mata();
    const QByteArray wal = bytes(base + QStringLiteral("-wal"));
    ASSERT_GT(QFileInfo(base + QStringLiteral("-wal")).size(), 0);

    const testsupport::Salida r = abre(base, kLeeTodo);
    EXPECT_EQ(r.codigo, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("filas\n1\nintegrity_check\nok\n")) << r.err.toStdString();
    const QStringList aparte = apartados(base);
    ASSERT_EQ(aparte.size(), 2) << aparte.join(' ').toStdString();
    EXPECT_TRUE(aparte[1].startsWith(QStringLiteral("demo.db-wal.apartado-")));
    EXPECT_EQ(bytes(dir.filePath(aparte[1])), wal) << "kept as it was";
    EXPECT_TRUE(r.err.contains(QStringLiteral("quedó aparte como %1").arg(dir.filePath(aparte[1]))))
        << r.err.toStdString();
    EXPECT_EQ(consulta(base, "SELECT group_concat(n) FROM T"), QStringLiteral("1"));
}

// The same while another program still holds the old file's -shm (a station that saw the change
// and was not closed): the open is refused naming it, reads nothing and moves nothing. Once it is
// closed, the next open sets the -wal aside.
TEST(PagosSqlCambio, AnOldWalSomeoneStillHoldsIsRefusedNamingTheHolder) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("demo.db")), copia = dir.filePath(QStringLiteral("copia.db"));
    creaBase(base);
    Estacion a(base);
    EXPECT_EQ(a.lote("INSERT INTO T VALUES (1, 'A', 'x')"), QStringLiteral("m\nmarca1\n"));
    ASSERT_TRUE(QFile::copy(base, copia));
    EXPECT_EQ(a.lote("INSERT INTO T VALUES (2, 'A', REPLICATE('a', 3000))"), QStringLiteral("m\nmarca2\n"));
    ASSERT_EQ(::rename(QFile::encodeName(copia).constData(), QFile::encodeName(base).constData()), 0);
    EXPECT_TRUE(a.lote("SELECT 1 AS x").contains(QStringLiteral("5120\t")));

    const testsupport::Salida r = abre(base, kLeeTodo);
    EXPECT_EQ(r.codigo, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("lo tiene abierto el programa pagos-sql (proceso "))) << r.err.toStdString();
    EXPECT_TRUE(apartados(base).isEmpty());
    EXPECT_EQ(a.termina().codigo, 1);
    const testsupport::Salida luego = abre(base, kLeeTodo);
    EXPECT_EQ(luego.out, QStringLiteral("filas\n1\nintegrity_check\nok\n")) << luego.err.toStdString();
    EXPECT_EQ(apartados(base).size(), 2);
}

// A copy restored together with its own -wal (the file first, a station noticing between the two
// moves): the copy's commits are read and nothing is set aside. The old file put back under its
// name after a stranded commit, its station killed: the commit is folded in.
TEST(PagosSqlCambio, ACopysOwnWalAndTheOldFilePutBackAreFoldedAsEver) {
    {
        SCOPED_TRACE("a copy with its own -wal");
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("demo.db")), copia = dir.filePath(QStringLiteral("copia.db"));
        creaBase(base);
        Estacion a(base), b(base);
        EXPECT_EQ(a.lote("INSERT INTO T VALUES (1, 'A', 'x')"), QStringLiteral("m\nmarca1\n"));
        {
            Lector lector(base);
            EXPECT_EQ(a.lote("INSERT INTO T VALUES (2, 'A', REPLICATE('a', 3000))"), QStringLiteral("m\nmarca2\n"));
            // The copy with its side file, as the program's advice on copying says.
            ASSERT_TRUE(QFile::copy(base, copia));
            ASSERT_TRUE(QFile::copy(base + QStringLiteral("-wal"), copia + QStringLiteral("-wal")));
        }
        EXPECT_EQ(a.lote("INSERT INTO T VALUES (3, 'A', REPLICATE('a', 3000))"), QStringLiteral("m\nmarca3\n"));
        EXPECT_EQ(b.lote("INSERT INTO T VALUES (4, 'B', REPLICATE('b', 3000))"), QStringLiteral("m\nmarca1\n"));
        ASSERT_EQ(::rename(QFile::encodeName(copia).constData(), QFile::encodeName(base).constData()), 0);
        EXPECT_TRUE(a.lote("SELECT 1 AS x").contains(QStringLiteral("5120\t")));
        ASSERT_EQ(::rename(QFile::encodeName(copia + QStringLiteral("-wal")).constData(),
                           QFile::encodeName(base + QStringLiteral("-wal")).constData()),
                  0);
        EXPECT_TRUE(b.lote("SELECT 1 AS x").contains(QStringLiteral("5120\t")));
        a.mata();
        EXPECT_EQ(b.termina().codigo, 1);
        const testsupport::Salida r = abre(base, kLeeTodo);
        EXPECT_EQ(r.codigo, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("filas\n1,2\nintegrity_check\nok\n")) << r.err.toStdString();
        EXPECT_TRUE(apartados(base).isEmpty());
    }
    {
        SCOPED_TRACE("the old file put back");
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("demo.db")), nuevo = dir.filePath(QStringLiteral("demo-ren.db"));
        creaBase(base);
        Estacion a(base);
        EXPECT_EQ(a.lote("INSERT INTO T VALUES (1, 'A', 'x')"), QStringLiteral("m\nmarca1\n"));
        auto lector = std::make_unique<Lector>(base);
        EXPECT_EQ(a.lote("INSERT INTO T VALUES (2, 'A', REPLICATE('a', 3000))"), QStringLiteral("m\nmarca2\n"));
        ASSERT_TRUE(QFile::rename(base, nuevo));
        EXPECT_TRUE(a.lote("SELECT 1 AS x").contains(QStringLiteral("5120\t")));
        lector.reset(); // while the station still has the file: nobody folds the commit
        a.mata();
        ASSERT_GT(QFileInfo(base + QStringLiteral("-wal")).size(), 0);
        ASSERT_TRUE(QFile::rename(nuevo, base));
        const testsupport::Salida r = abre(base, kLeeTodo);
        EXPECT_EQ(r.codigo, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("filas\n1,2\nintegrity_check\nok\n")) << r.err.toStdString();
        EXPECT_TRUE(apartados(base).isEmpty());
    }
}

// A -wal removed while it holds a commit not yet folded (another program's read kept it out of the
// file): the station says that commit is lost, naming its batch, refuses every later batch and ends
// with 1.
TEST(PagosSqlCambio, ARemovedWalWithCommitsNotYetFoldedIsToldAsALoss) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("demo.db"));
    creaBase(base);
    Estacion w(base);
    EXPECT_EQ(w.lote("INSERT INTO T VALUES (1, 'W', 'x')"), QStringLiteral("m\nmarca1\n"));
    Lector lector(base);
    EXPECT_EQ(w.lote("BEGIN TRAN\nINSERT INTO T VALUES (2, 'W', 'x')\nCOMMIT"), QStringLiteral("m\nmarca2\n"));
    ASSERT_TRUE(QFile::remove(base + QStringLiteral("-wal")));
    const QString siguiente = w.lote("BEGIN TRAN\nINSERT INTO T VALUES (3, 'W', 'x')\nCOMMIT");
    EXPECT_TRUE(siguiente.contains(QStringLiteral("5120\t")) && siguiente.contains(QStringLiteral("se perdió")))
        << siguiente.toStdString();
    EXPECT_TRUE(w.lote("SELECT COUNT(*) AS c FROM T").contains(QStringLiteral("5120\t")));
    lector.termina();
    const testsupport::Salida fin = w.termina();
    EXPECT_EQ(fin.codigo, 1) << fin.err.toStdString();
    EXPECT_TRUE(fin.err.contains(QStringLiteral("se perdió")) && fin.err.contains(QStringLiteral("línea 5")))
        << fin.err.toStdString();
}

// A file emptied under a station: the station says it, refuses every later batch and ends with 1.
// A VACUUM that shrinks the file, seen by another station, is no loss: both end with 0.
TEST(PagosSqlCambio, AFileEmptiedIsToldAndAVacuumIsNot) {
    {
        SCOPED_TRACE("emptied");
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("demo.db"));
        creaBase(base);
        Estacion w(base);
        EXPECT_EQ(w.lote("INSERT INTO T VALUES (1, 'W', REPLICATE('w', 9000))"), QStringLiteral("m\nmarca1\n"));
        ASSERT_TRUE(QFile::resize(base, 0));
        const QString siguiente = w.lote("INSERT INTO T VALUES (2, 'W', 'x')");
        EXPECT_TRUE(siguiente.contains(QStringLiteral("5120\t")) && siguiente.contains(QStringLiteral("vaciado o acortado")))
            << siguiente.toStdString();
        const testsupport::Salida fin = w.termina();
        EXPECT_EQ(fin.codigo, 1) << fin.out.toStdString() << fin.err.toStdString();
        EXPECT_TRUE(fin.err.contains(QStringLiteral("vaciado o acortado"))) << fin.err.toStdString();
    }
    {
        SCOPED_TRACE("vacuum");
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("demo.db"));
        creaBase(base);
        Estacion w(base), otra(base);
        for (int i = 0; i < 20; ++i)
            w.lote("INSERT INTO T VALUES (" + QByteArray::number(i) + ", 'W', REPLICATE('w', 9000))");
        EXPECT_EQ(otra.lote("SELECT COUNT(*) AS c FROM T"), QStringLiteral("c\n20\nm\nmarca1\n"));
        const qint64 antes = QFileInfo(base).size();
        EXPECT_EQ(w.lote("DELETE FROM T WHERE n > 0\nGO\nVACUUM"), QStringLiteral("m\nmarca21\n"));
        EXPECT_LT(QFileInfo(base).size(), antes);
        EXPECT_EQ(otra.lote("SELECT COUNT(*) AS c FROM T"), QStringLiteral("c\n1\nm\nmarca2\n"));
        EXPECT_EQ(w.lote("INSERT INTO T VALUES (99, 'W', 'x')"), QStringLiteral("m\nmarca22\n"));
        const testsupport::Salida fin = w.termina(), finOtra = otra.termina();
        EXPECT_EQ(fin.codigo, 0) << fin.err.toStdString();
        EXPECT_EQ(finOtra.codigo, 0) << finOtra.err.toStdString();
    }
}

// Another station with the file open keeps nothing from being folded: nothing is told.
TEST(PagosSqlCambio, AnotherStationOnTheFileIsNoReasonToTellAnything) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("demo.db"));
    creaBase(base);
    Estacion otra(base);
    EXPECT_EQ(otra.lote("SELECT COUNT(*) AS c FROM T"), QStringLiteral("c\n0\nm\nmarca1\n"));
    Estacion a(base);
    EXPECT_EQ(a.lote("INSERT INTO T VALUES (1, 'A', 'x')"), QStringLiteral("m\nmarca1\n"));
    const testsupport::Salida fin = a.termina();
    EXPECT_EQ(fin.codigo, 0);
    EXPECT_TRUE(fin.err.isEmpty()) << fin.err.toStdString();
    EXPECT_EQ(otra.termina().codigo, 0);
}

// The side files kept beside `ruta` when a -wal left by a program that ended was folded in.
QStringList incorporados(const QString& ruta) {
    const QFileInfo info(ruta);
    return info.dir().entryList({info.fileName() + QStringLiteral("-*.incorporado-*")}, QDir::Files, QDir::Name);
}

// A copy put in place as `cp` puts it: written into the file that is there, its inode kept.
void cpEncima(const QString& de, const QString& a) {
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes(de)), QFileInfo(de).size());
}

QByteArray inserta(int desde, int hasta, int relleno = 0) {
    QByteArray sql;
    for (int n = desde; n <= hasta; ++n)
        sql += "INSERT INTO T VALUES (" + QByteArray::number(n) + ", 'A', REPLICATE('x', " + QByteArray::number(relleno) +
               "))\n";
    return sql;
}

QString filas(int desde, int hasta) {
    QStringList n;
    for (int i = desde; i <= hasta; ++i)
        n << QString::number(i);
    return QStringLiteral("filas\n%1\nintegrity_check\nok\n").arg(n.join(u','));
}

// A station killed after every commit was folded (the common crash) leaves its -wal: the earlier
// copy put back over the file is read as itself and that -wal is set aside unread, with its -shm,
// and said; the next saves follow the copy's own.
TEST(PagosSqlDejado, AKilledStationsFoldedWalNeverReachesTheCopyPutBack) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("demo.db")), copia = dir.filePath(QStringLiteral("copia.db"));
    creaBase(base);
    Estacion a(base);
    EXPECT_EQ(a.lote(inserta(1, 5)), QStringLiteral("m\nmarca1\n"));
    ASSERT_TRUE(QFile::copy(base, copia));
    for (int n = 6; n <= 15; ++n)
        EXPECT_EQ(a.lote(inserta(n, n, 2000)), QStringLiteral("m\nmarca%1\n").arg(n - 4));
    a.mata();
    const QByteArray wal = bytes(base + QStringLiteral("-wal"));
    ASSERT_GT(wal.size(), 0);
    cpEncima(copia, base);

    const testsupport::Salida r = abre(base, kLeeTodo);
    EXPECT_EQ(r.codigo, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, filas(1, 5)) << r.err.toStdString();
    EXPECT_EQ(bytes(base), bytes(copia)) << "the copy, exactly itself";
    const QStringList aparte = apartados(base);
    ASSERT_EQ(aparte.size(), 2) << aparte.join(' ').toStdString();
    EXPECT_EQ(bytes(dir.filePath(aparte[1])), wal);
    EXPECT_TRUE(r.err.contains(QStringLiteral("ya había pasado al archivo en que se grabó")) &&
                r.err.contains(dir.filePath(aparte[1])))
        << r.err.toStdString();
    EXPECT_TRUE(incorporados(base).isEmpty());
    const testsupport::Salida luego = abre(base, inserta(16, 18) + "GO\n" + kLeeTodo);
    EXPECT_EQ(luego.out, QStringLiteral("filas\n1,2,3,4,5,16,17,18\nintegrity_check\nok\n"));
    EXPECT_TRUE(luego.err.isEmpty()) << luego.err.toStdString();
}

// A station saving while another program reads is killed with it (a power cut): its -wal keeps
// commits not yet folded. The operator puts the last copy in place with cp. A copy older than the
// last fold would be damaged by that -wal: it is opened as it is, byte for byte, and the -wal set
// aside and told. A copy of the file as the last fold left it takes the commits: folded, said, and
// a copy of the -wal kept. Without any restore, every commit is folded, and said.
TEST(PagosSqlDejado, ACrashsUnfoldedWalIsCheckedWithTheFileBeforeItIsFolded) {
    struct Caso {
        const char* nombre;
        bool copiaVieja; // taken before the last fold (else: as the last fold left the file)
        bool restaura;
    };
    for (const Caso& c : {Caso{"damaging copy", true, true}, Caso{"merging copy", false, true},
                          Caso{"no restore", false, false}}) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("demo.db")), copia = dir.filePath(QStringLiteral("copia.db"));
        creaBase(base);
        Estacion a(base);
        EXPECT_EQ(a.lote(inserta(1, 2)), QStringLiteral("m\nmarca1\n"));
        if (c.copiaVieja) {
            ASSERT_TRUE(QFile::copy(base, copia));
        }
        EXPECT_EQ(a.lote(inserta(3, 8, 3000)), QStringLiteral("m\nmarca2\n"));
        if (!c.copiaVieja) {
            ASSERT_TRUE(QFile::copy(base, copia));
        }
        Lector lector(base);
        EXPECT_EQ(a.lote(inserta(9, 12, 3000)), QStringLiteral("m\nmarca3\n"));
        a.mata();
        lector.mata();
        const QByteArray wal = bytes(base + QStringLiteral("-wal"));
        ASSERT_GT(wal.size(), 0);
        if (c.restaura) cpEncima(copia, base);

        const testsupport::Salida r = abre(base, kLeeTodo);
        EXPECT_EQ(r.codigo, 0) << r.err.toStdString();
        if (c.copiaVieja) {
            EXPECT_EQ(r.out, filas(1, 2)) << r.err.toStdString();
            EXPECT_EQ(bytes(base), bytes(copia)) << "opened as it is";
            const QStringList aparte = apartados(base);
            ASSERT_EQ(aparte.size(), 2) << aparte.join(' ').toStdString();
            EXPECT_EQ(bytes(dir.filePath(aparte[1])), wal);
            EXPECT_TRUE(r.err.contains(QStringLiteral("pasarlo dañaría la base")) &&
                        r.err.contains(QStringLiteral("quedó aparte como %1").arg(dir.filePath(aparte[1]))))
                << r.err.toStdString();
            // One line, as the window's box shows it: the engine's findings are not listed one by one.
            const QStringList lineas = r.err.split(u'\n').filter(QStringLiteral("pasarlo dañaría la base"));
            ASSERT_EQ(lineas.size(), 1) << r.err.toStdString();
            EXPECT_TRUE(lineas[0].contains(QStringLiteral("quedó aparte como"))) << r.err.toStdString();
            EXPECT_TRUE(incorporados(base).isEmpty());
        } else {
            EXPECT_EQ(r.out, filas(1, 12)) << r.err.toStdString();
            const QStringList copias = incorporados(base);
            ASSERT_EQ(copias.size(), 2) << copias.join(' ').toStdString();
            EXPECT_TRUE(copias[1].startsWith(QStringLiteral("demo.db-wal.incorporado-")));
            EXPECT_EQ(bytes(dir.filePath(copias[1])), wal);
            EXPECT_TRUE(r.err.contains(QStringLiteral("se le agregaron las órdenes del archivo que reemplazó")) &&
                        r.err.contains(dir.filePath(copias[1])))
                << r.err.toStdString();
            EXPECT_TRUE(apartados(base).isEmpty());
        }
        EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("-wal")));
    }
}

// Every station closed normally while a program that may only read held a read: the last close
// could not fold, and the reader's close cannot. A copy put in place then takes those commits:
// said, with the -wal's copy kept.
TEST(PagosSqlDejado, AReadersWalLeftAfterANormalCloseIsToldWhenACopyTakesIt) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("demo.db")), copia = dir.filePath(QStringLiteral("copia.db"));
    creaBase(base);
    Estacion a(base);
    EXPECT_EQ(a.lote(inserta(1, 1)), QStringLiteral("m\nmarca1\n"));
    ASSERT_TRUE(QFile::copy(base, copia));
    {
        Lector lector(base, true);
        EXPECT_EQ(a.lote(inserta(2, 7, 500)), QStringLiteral("m\nmarca2\n"));
        EXPECT_EQ(a.termina().codigo, 3);
    }
    ASSERT_GT(QFileInfo(base + QStringLiteral("-wal")).size(), 0);
    cpEncima(copia, base);
    const testsupport::Salida r = abre(base, kLeeTodo);
    EXPECT_EQ(r.out, filas(1, 7)) << r.err.toStdString();
    EXPECT_EQ(incorporados(base).size(), 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("se le agregaron las órdenes del archivo que reemplazó"))) << r.err.toStdString();
}

// A copy taken with its own -wal while a program read (the advice on copying), put back with it
// after a normal close: its commits are folded as ever, and said.
TEST(PagosSqlDejado, ACopysOwnWalPutBackWithItIsFolded) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("demo.db")), copia = dir.filePath(QStringLiteral("copia.db"));
    creaBase(base);
    Estacion a(base);
    EXPECT_EQ(a.lote(inserta(1, 1)), QStringLiteral("m\nmarca1\n"));
    {
        Lector lector(base);
        EXPECT_EQ(a.lote(inserta(2, 3, 3000)), QStringLiteral("m\nmarca2\n"));
        ASSERT_TRUE(QFile::copy(base, copia));
        ASSERT_TRUE(QFile::copy(base + QStringLiteral("-wal"), copia + QStringLiteral("-wal")));
    }
    EXPECT_EQ(a.lote(inserta(4, 4)), QStringLiteral("m\nmarca3\n"));
    EXPECT_EQ(a.termina().codigo, 0);
    ASSERT_FALSE(QFileInfo::exists(base + QStringLiteral("-wal")));
    cpEncima(copia, base);
    cpEncima(copia + QStringLiteral("-wal"), base + QStringLiteral("-wal"));
    const testsupport::Salida r = abre(base, kLeeTodo);
    EXPECT_EQ(r.out, filas(1, 3)) << r.err.toStdString();
    EXPECT_TRUE(apartados(base).isEmpty());
    const QStringList copias = incorporados(base);
    ASSERT_FALSE(copias.isEmpty());
    EXPECT_EQ(bytes(dir.filePath(copias.last())), bytes(copia + QStringLiteral("-wal")));
}

// After a -wal removed under two stations was told as a loss, a station started then is told why
// it can read nothing and what to do; once the old ones close, it works.
TEST(PagosSqlDejado, ANewStationBesideAnIndexOfALostWalSaysWhoToClose) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("demo.db"));
    creaBase(base);
    Estacion w(base);
    EXPECT_EQ(w.lote("INSERT INTO T VALUES (1, 'W', 'x')"), QStringLiteral("m\nmarca1\n"));
    auto lector = std::make_unique<Lector>(base);
    EXPECT_EQ(w.lote("BEGIN TRAN\nINSERT INTO T VALUES (2, 'W', 'x')\nCOMMIT"), QStringLiteral("m\nmarca2\n"));
    ASSERT_TRUE(QFile::remove(base + QStringLiteral("-wal")));
    EXPECT_TRUE(w.lote("BEGIN TRAN\nINSERT INTO T VALUES (3, 'W', 'x')\nCOMMIT").contains(QStringLiteral("se perdió")));
    const testsupport::Salida nueva = abre(base, "INSERT INTO T VALUES (4, 'N', 'x')\nGO\n");
    EXPECT_TRUE(nueva.out.contains(QStringLiteral("siguen abiertos con el -wal perdido")) &&
                nueva.out.contains(QStringLiteral("Cierre el programa en todas las terminales que tenían abierta la base")))
        << nueva.out.toStdString() << nueva.err.toStdString();
    EXPECT_FALSE(nueva.out.contains(QStringLiteral("Error general de red"))) << nueva.out.toStdString();
    lector.reset();
    EXPECT_EQ(w.termina().codigo, 1);
    const testsupport::Salida luego = abre(base, "INSERT INTO T VALUES (4, 'N', 'x')\nGO\n" + kLeeTodo);
    EXPECT_EQ(luego.out, QStringLiteral("filas\n1,4\nintegrity_check\nok\n")) << luego.err.toStdString();
}

} // namespace
