// Some code of the process opens and closes the database's files by a descriptor of its own (a
// stand-in for any road nobody thought of): POSIX locks belong to the process, so every lock of
// the connection is gone, and another program that reads and closes then folds and deletes the
// -wal the connection writes into. A transaction begun or committed after that still ends up in
// the file, as a SIGKILL right after it shows.
#include "candados.h"

#include "db/engine/connection.h"
#include "db/engine/connection_text.h"

#include "platform/errors.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using testsupport::otroProgramaSqlite;

// What a SIGKILL at this instant leaves, read by a fresh process.
QString trasMatar(const QString& ruta, const QString& sql) {
    QTemporaryDir foto;
    const QString copia = testsupport::copiaComoTrasMatar(ruta, foto.path());
    return copia.isEmpty() ? QStringLiteral("<sin copia>") : otroProgramaSqlite(copia, sql);
}

// Opens and closes each of the files with a plain descriptor, as any library reading them would.
void abreYCierra(const QString& ruta, const QStringList& lados) {
    for (const QString& lado : lados) {
        const int fd = ::open(QFile::encodeName(ruta + lado).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << (ruta + lado).toStdString();
        char b[16];
        (void)::read(fd, b, sizeof b);
        ::close(fd);
    }
}

class ArchivosPropios : public ::testing::Test {
protected:
    void SetUp() override {
        ruta = dir.filePath(QStringLiteral("demo.db"));
        cnn.setCreateIfMissing(true);
        cnn.Open(db::sqliteConnectionText(ruta));
        cnn.Execute(QStringLiteral("CREATE TABLE Orden (id int PRIMARY KEY, importe decimal(18,2))"));
        cnn.Execute(QStringLiteral("INSERT INTO Orden VALUES (1, 100)"));
        ASSERT_TRUE(testsupport::tieneCandado(QCoreApplication::applicationPid(), ruta));
        QFile::remove(platform::paths::dataFile(QStringLiteral("BXERR.LOG")));
    }
    void graba(int id) {
        cnn.BeginTrans();
        cnn.Execute(QStringLiteral("INSERT INTO Orden VALUES (%1, 9389.60)").arg(id));
        cnn.CommitTrans();
    }
    std::string enElArchivo() {
        return trasMatar(ruta, QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM Orden ORDER BY id);"))
            .toStdString();
    }
    QString log() {
        QFile f(platform::paths::dataFile(QStringLiteral("BXERR.LOG")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    QString ruta;
    db::Connection cnn;
};

// Which files the process opened and closed, and whether another program read and closed before
// the save or only after it: every saved order is in the file at a kill, and the locks are back.
TEST_F(ArchivosPropios, AnOrderSavedAfterTheProcessDroppedItsLocksIsInTheFile) {
    struct Caso {
        const char* nombre;
        QStringList lados;
        bool lectorAntes;
    };
    const Caso casos[] = {
        {"all three, a reader before the save", {"", "-wal", "-shm"}, true},
        {"the database alone, a reader before the save", {""}, true},
        {"all three, a reader only after the save", {"", "-wal", "-shm"}, false},
    };
    int id = 1;
    QStringList guardadas{QStringLiteral("1")};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        abreYCierra(ruta, c.lados);
        if (c.lectorAntes) {
            EXPECT_EQ(otroProgramaSqlite(ruta, QStringLiteral("SELECT COUNT(*) > 0 FROM Orden;")), "1");
        }
        graba(++id);
        guardadas << QString::number(id);
        if (!c.lectorAntes) {
            EXPECT_EQ(otroProgramaSqlite(ruta, QStringLiteral("SELECT COUNT(*) > 0 FROM Orden;")), "1");
        }
        EXPECT_TRUE(testsupport::tieneCandado(QCoreApplication::applicationPid(), ruta));
        // A second order after another reader: the locks taken anew keep the -wal the file's.
        EXPECT_EQ(otroProgramaSqlite(ruta, QStringLiteral("SELECT COUNT(*) > 0 FROM Orden;")), "1");
        graba(++id);
        guardadas << QString::number(id);
        EXPECT_EQ(enElArchivo(), guardadas.join(u',').toStdString());
    }
    EXPECT_TRUE(log().contains(QStringLiteral("ya no era del programa"))) << log().toStdString();
}

// The locks go while the transaction is open and another program folds and deletes the -wal: the
// commit is refused rather than made into a deleted file, the connection is opened again, and the
// order saved again is in the file.
TEST_F(ArchivosPropios, ACommitIntoADeletedWalIsRefusedAndTheRetryIsInTheFile) {
    cnn.BeginTrans();
    cnn.Execute(QStringLiteral("INSERT INTO Orden VALUES (2, 9389.60)"));
    abreYCierra(ruta, {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")});
    EXPECT_EQ(otroProgramaSqlite(ruta, QStringLiteral("SELECT COUNT(*) FROM Orden;")), "1");
    EXPECT_THROW(cnn.CommitTrans(), platform::VbError);
    ASSERT_GE(cnn.errors().Count(), 1);
    EXPECT_TRUE(cnn.errors()[0].description.contains(QStringLiteral("no se grabó nada")));
    EXPECT_EQ(cnn.State(), db::adStateOpen);
    EXPECT_EQ(enElArchivo(), "1");
    graba(2);
    EXPECT_EQ(enElArchivo(), "1,2");
    EXPECT_TRUE(testsupport::tieneCandado(QCoreApplication::applicationPid(), ruta));
}

// Only the locks go during the transaction, the files stay: the commit is made and reaches the
// file, though another program reads and closes right after it.
TEST_F(ArchivosPropios, LocksLostDuringTheTransactionStillLeaveTheCommitInTheFile) {
    cnn.BeginTrans();
    cnn.Execute(QStringLiteral("INSERT INTO Orden VALUES (2, 9389.60)"));
    abreYCierra(ruta, {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")});
    cnn.CommitTrans();
    EXPECT_TRUE(testsupport::tieneCandado(QCoreApplication::applicationPid(), ruta));
    EXPECT_EQ(otroProgramaSqlite(ruta, QStringLiteral("SELECT COUNT(*) FROM Orden;")), "2");
    graba(3);
    EXPECT_EQ(enElArchivo(), "1,2,3");
}

// Another program keeps the file open, its own locks on it, while this process drops its locks
// (or not): the look at the locks is not fooled by the other program's, and a save with the
// locks intact opens nothing again.
TEST_F(ArchivosPropios, AnotherProgramsLocksNeitherHideNorStandForTheProcesssOwn) {
    graba(2); // a first look at the files, sound: the next one asks for the locks alone
    QProcess otro;
    otro.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), ruta});
    ASSERT_TRUE(otro.waitForStarted());
    otro.write("SELECT COUNT(*) FROM Orden;\n");
    ASSERT_TRUE(otro.waitForBytesWritten());
    for (int i = 0; i < 500 && !testsupport::tieneCandado(otro.processId(), ruta); ++i)
        ::usleep(10000);
    ASSERT_TRUE(testsupport::tieneCandado(otro.processId(), ruta));

    graba(3); // both programs hold their locks: nothing to open again
    EXPECT_FALSE(log().contains(QStringLiteral("ya no era del programa"))) << log().toStdString();
    abreYCierra(ruta, {QString(), QStringLiteral("-shm")});
    ASSERT_FALSE(testsupport::tieneCandado(QCoreApplication::applicationPid(), ruta));
    graba(4); // only the other program's locks are left: the connection opens again first
    EXPECT_TRUE(log().contains(QStringLiteral("ya no era del programa"))) << log().toStdString();
    EXPECT_TRUE(testsupport::tieneCandado(QCoreApplication::applicationPid(), ruta));
    otro.closeWriteChannel();
    ASSERT_TRUE(otro.waitForFinished(30000));
    EXPECT_EQ(enElArchivo(), "1,2,3,4");
}

} // namespace

namespace {

// The file opened through a link: SQLite names its side files after the real file, and so does the
// look at them.
TEST(ArchivosPropiosEnlace, AFileOpenedThroughALinkIsLookedAtByItsRealName) {
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.db")), enlace = dir.filePath(QStringLiteral("enlace.db"));
    db::Connection cnn;
    cnn.setCreateIfMissing(true);
    cnn.Open(db::sqliteConnectionText(real));
    cnn.Execute(QStringLiteral("CREATE TABLE Orden (id int PRIMARY KEY)"));
    cnn.Close();
    ASSERT_TRUE(QFile::link(real, enlace));
    cnn.Open(db::sqliteConnectionText(enlace));
    cnn.Execute(QStringLiteral("INSERT INTO Orden VALUES (1)"));
    abreYCierra(real, {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")});
    EXPECT_EQ(otroProgramaSqlite(real, QStringLiteral("SELECT COUNT(*) FROM Orden;")), "1");
    cnn.BeginTrans();
    cnn.Execute(QStringLiteral("INSERT INTO Orden VALUES (2)"));
    cnn.CommitTrans();
    EXPECT_EQ(trasMatar(real, QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM Orden ORDER BY id);"))
                  .toStdString(),
              "1,2");
}

} // namespace
