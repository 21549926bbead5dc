// The script runner on a SQLite database.
#include "fixture.h"

#include "db/script_runner.h"
#include "platform/dates.h"
#include "platform/launcher.h"
#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Runs stuff3::Ejecutar on small script files and judges it by what it leaves behind: rows in the
// SQLite database, the log file, the recorded dialogs and the recorded launch requests. A test
// writes its script with guion, runs it, then reads those places. TEMP, the launcher and the clock
// belong to the whole process, so SetUp replaces them after the base fixture is up and TearDown
// puts them back before the base goes down. With the clock held at 09:05:07 the log and temporary
// names are known in advance.
class Guion : public BaseSqlite {
protected:
    void SetUp() override {
        BaseSqlite::SetUp();
        previoTemp = qEnvironmentVariable("TEMP");
        qputenv("TEMP", temp.path().toUtf8());
        lanzador = std::make_shared<platform::RecordingLauncher>();
        previoLanzador = platform::Launcher::install(lanzador);
        platform::Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 5, 7)));
    }
    void TearDown() override {
        platform::Clock::reset();
        platform::Launcher::install(previoLanzador);
        qputenv("TEMP", previoTemp.toUtf8());
        BaseSqlite::TearDown();
    }
    // Opened without the Text flag, so the CRLFs and the byte order mark in the literals reach the
    // runner byte for byte. The file closes when f goes out of scope, before the caller runs the
    // path.
    QString guion(const QByteArray& texto, const QString& nombre = QStringLiteral("s.sql")) {
        const QString ruta = dir.filePath(nombre);
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write(texto);
        return ruta;
    }
    // A log that cannot be opened gives a marker instead of an empty string, so a check that the
    // log is empty also proves that the file exists.
    QString log() {
        QFile f(temp.filePath(QStringLiteral("Script090507.TXT")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<sin log>");
    }

    QTemporaryDir temp;
    QString previoTemp;
    std::shared_ptr<platform::RecordingLauncher> lanzador;
    std::shared_ptr<platform::Launcher> previoLanzador;
};

struct Estados : stuff3::Progreso {
    QStringList textos;
    void dibuja(const QString& t, double) override { textos << t; }
};

// Four batches, ended by GO, a GO with spaces, a slash and GO. The second needs table B, which the
// third creates, so it can succeed only in the second cycle. One row in B and two in A show that
// no batch ran twice: a repeated fourth batch would leave four rows in A. The commented-out drop
// must not wake the password question, hence no dialogs.
TEST_F(Guion, MissingObjectCreatedLaterRunsInTwoPassesEachBatchOnce) {
    // The byte order mark stands in a literal of its own, since a C right after the last escape
    // would be read as one more hex digit of it.
    const QString ruta = guion("\xEF\xBB\xBF"
                               "CREATE TABLE A (x int)\r\nGO\r\n"
                               "-- drop table A\r\n"
                               "INSERT INTO B (x) VALUES (1)\r\n GO \r\n"
                               "CREATE TABLE B (x int)\r\n/\r\n"
                               "INSERT INTO A (x) VALUES (5)\r\nINSERT INTO A (x) VALUES (6)\r\nGO\r\n");
    Estados estados;
    bool permiso = false;
    stuff3::Ejecutar(ruta, &estados, {}, permiso, false);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM A")), 2);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM B")), 1);
    EXPECT_TRUE(estados.textos.contains(QStringLiteral("Ciclo: 2(1 de 4) 0%")));
    EXPECT_FALSE(estados.textos.contains(QStringLiteral("Ciclo: 3(1 de 4) 0%")));
    EXPECT_TRUE(dialogs->calls().empty());
    EXPECT_TRUE(lanzador->requests.empty());
    EXPECT_EQ(stuff3::UltimoLog(), temp.filePath(QStringLiteral("Script090507.TXT")));
    EXPECT_TRUE(log().isEmpty()) << log().toStdString();
}

// Ejecutar logs SQL Server's numbers, 208 for a missing table and 207 for a bad column. The second
// batch has no GO after it and must still run.
TEST_F(Guion, MissingObjectNeverCreatedIsReported) {
    const QString ruta =
        guion("INSERT INTO Nada (x) VALUES (1)\r\nGO\r\nSELECT * FROM TA_MENU WHERE Nadie = 1\r\n");
    bool permiso = false;
    stuff3::Ejecutar(ruta, nullptr, {}, permiso, false);
    const QString texto = log();
    EXPECT_TRUE(texto.contains(QStringLiteral("  Error 208 "))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("INSERT INTO Nada (x) VALUES (1)\r\n\r\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("02/03/2026 - 09:05:07\r\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("  Error 207 "))) << "a bad column is logged at once";
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text,
              QStringLiteral("Se detectaron errores, consulte el archivo ") + stuff3::UltimoLog());
    ASSERT_EQ(lanzador->requests.size(), 1u);
    EXPECT_EQ(lanzador->requests[0].target, stuff3::UltimoLog());

    // The same unattended: logged, nothing shown or opened.
    db::contexto::setParametroAdicional(QStringLiteral("Automatica"));
    dialogs->clear();
    stuff3::Ejecutar(ruta, nullptr, {}, permiso, false);
    EXPECT_TRUE(dialogs->calls().empty());
    // The launcher's list was not cleared as the dialogs were, so this one request is still the
    // one from the first run.
    EXPECT_EQ(lanzador->requests.size(), 1u);
}

// The drop of Z raises the question before the first batch runs, which is why A, created earlier
// in the script, must be missing after a refusal. The same key in lower case is refused, so letter
// case counts; a right answer comes back through permiso.
TEST_F(Guion, TableGuardAsksThePassword) {
    ejecuta(QStringLiteral("CREATE TABLE Z (x int)"));
    const QString ruta = guion("CREATE TABLE A (x int)\r\nGO\r\ndrop table Z\r\nGO\r\n");
    bool permiso = false;
    dialogs->answerInput(QStringLiteral("kwez@"));
    stuff3::Ejecutar(ruta, nullptr, {}, permiso, false);
    EXPECT_FALSE(permiso);
    ASSERT_EQ(dialogs->calls().size(), 2u);
    EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("Atencion"));
    EXPECT_TRUE(dialogs->calls()[0].text.endsWith(QStringLiteral("\r\ndrop table Z")));
    EXPECT_EQ(dialogs->calls()[1].title, QStringLiteral("ATENCION!"));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'A'")), 0)
        << "nothing ran";

    dialogs->clear();
    dialogs->answerInput(QStringLiteral("KWEZ@"));
    stuff3::Ejecutar(ruta, nullptr, {}, permiso, false);
    EXPECT_TRUE(permiso);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Z'")), 0);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'A'")), 1);
}

// The filter lets through just one of the two batches, and an empty path returns without even
// creating a log.
TEST_F(Guion, FilterAndEmptyPath) {
    bool permiso = false;
    stuff3::Ejecutar(QString(), nullptr, {}, permiso, false);
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());
    const QString ruta = guion("CREATE TABLE A (x int)\r\nGO\r\nCREATE TABLE B (x int)\r\n");
    stuff3::Ejecutar(ruta, nullptr, QStringLiteral("TABLE B"), permiso, false);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('A','B')")), 1);
}

TEST_F(Guion, MissingScriptAsksTheOperator) {
    bool permiso = false;
    dialogs->answer(platform::mb::Abort);
    stuff3::Ejecutar(dir.filePath(QStringLiteral("no_existe.sql")), nullptr, {}, permiso, false);
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].buttons(), platform::mb::AbortRetryIgnore);
    EXPECT_TRUE(lanzador->requests.empty());
}

// Runs the script twice with the last argument true. The guards find both keys on the second run,
// so the count stays at two.
TEST_F(Guion, StatementMode) {
    const QString ruta = guion("IF NOT EXISTS (SELECT 1 FROM TA_MENU WHERE Clave = 'A')\r\n"
                               "INSERT INTO TA_MENU (Clave) VALUES ('A')\r\ngo\r\n"
                               "IF NOT EXISTS (SELECT 1 FROM TA_MENU WHERE Clave = 'B')\r\n"
                               "INSERT INTO TA_MENU (Clave) VALUES ('B')\r\n");
    bool permiso = false;
    stuff3::Ejecutar(ruta, nullptr, {}, permiso, true);
    stuff3::Ejecutar(ruta, nullptr, {}, permiso, true);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TA_MENU")), 2);
    EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(Guion, TemporaryFileIsCreatedOursAndNeverThroughALink) {
    qputenv("TMP", temp.path().toUtf8());
    QString ext = QStringLiteral("PDF");
    const QString ruta = stuff3::ArchivoTemporal({}, ext);
    // ext is passed by reference and comes back with its dot; the later calls pass the dotted form
    // and must not gain a second one.
    EXPECT_EQ(ext, QStringLiteral(".PDF"));
    EXPECT_EQ(ruta, temp.filePath(QStringLiteral("090507.PDF")));
    ASSERT_TRUE(QFile::exists(ruta));
    EXPECT_EQ(QFile(ruta).size(), 0);
    // A file of ours left at the name is replaced, as before.
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("viejo");
    }
    EXPECT_EQ(stuff3::ArchivoTemporal({}, ext), ruta);
    EXPECT_EQ(QFile(ruta).size(), 0);

    // A link planted at the name is left alone and the name gets a suffix.
    const QString victima = dir.filePath(QStringLiteral("victima.txt"));
    {
        QFile f(victima);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no tocar");
    }
    QFile::remove(ruta);
    ASSERT_TRUE(QFile::link(victima, ruta));
    EXPECT_EQ(stuff3::ArchivoTemporal({}, ext), temp.filePath(QStringLiteral("090507_1.PDF")));
    EXPECT_TRUE(QFileInfo(ruta).isSymLink());
    QFile f(victima);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("no tocar"));
    qunsetenv("TMP");
}

TEST_F(Guion, ALinkPlantedAtTheLogNameIsNotFollowed) {
    const QString victima = dir.filePath(QStringLiteral("victima.txt"));
    {
        QFile f(victima);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no tocar");
    }
    const QString plantado = temp.filePath(QStringLiteral("Script090507.TXT"));
    ASSERT_TRUE(QFile::link(victima, plantado));
    bool permiso = false;
    stuff3::Ejecutar(guion("INSERT INTO NO_EXISTE (x) VALUES (1)\r\n"), nullptr, {}, permiso, false);
    QFile f(victima);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("no tocar"));
    // The log went to a name of its own, which the message and the viewer name.
    const QString propio = temp.filePath(QStringLiteral("Script090507_1.TXT"));
    EXPECT_EQ(stuff3::UltimoLog(), propio);
    // The fixture's log() reads the name without a suffix, which is the planted link here, so the
    // new file is opened directly.
    QFile log(propio);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("NO_EXISTE"));
    EXPECT_FALSE(QFileInfo(propio).isSymLink());
}

// The administrator password is a setting of the program's own pagos.ini, in the data folder: a
// pagos.ini beside the program is not that file, and gives nothing.
TEST_F(Guion, TheAdministratorPasswordIsReadFromTheDataFolderOnly) {
    QTemporaryDir programa;
    platform::paths::setProgramFolderForTests(programa.path());
    // ASSERT_TRUE needs a function that returns void, and a failure leaves the lambda, not the
    // test.
    auto escribe = [](const QString& ruta, const QByteArray& texto) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
    };
    const QString propio = platform::paths::dataFile(QStringLiteral("pagos.ini"));
    // With no file in the data folder the first read must fall back to the built-in value. The
    // second read finds the file written in between, so the setting is not remembered from the
    // first.
    QFile::remove(propio);
    escribe(programa.filePath(QStringLiteral("pagos.ini")), "[Scripts]\r\nClaveAdministrador=AJENA\r\n");
    EXPECT_EQ(stuff3::ClaveAdministrador(), QStringLiteral("KWEZ@"));
    escribe(propio, "[Scripts]\r\nClaveAdministrador=PROPIA\r\n");
    EXPECT_EQ(stuff3::ClaveAdministrador(), QStringLiteral("PROPIA"));
    QFile::remove(propio);
    platform::paths::setProgramFolderForTests({});
}

} // namespace
