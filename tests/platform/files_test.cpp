/*
 * Works on real files in temporary folders to pin how Windows-1252 text is read and written, how
 * INI files are edited in place, and how Windows paths become Linux ones. Tests plant exact bytes
 * with writeBytes and read them back with bytesOf, so the check on encoding and line ends doesn't
 * pass through the code under test. The INI functions depend on the text layer's refusals: what
 * can't be read whole is not rewritten. Folder tests steer the results through environment
 * variables, which belong to the whole process.
 */
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "scoped_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opened without the Text flag, so line ends go out as given. The folder must exist already.
void writeBytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

TEST(Encoding, Windows1252LinesWithCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/a.txt");
    // The folder sub doesn't exist yet, so the writer has to make it. 中 has no Windows-1252 code
    // and is stored as a question mark, which is what a later read returns.
    ASSERT_TRUE(writeCp1252Lines(path, {QString::fromUtf8("Ñandú €5"), "", QString::fromUtf8("中")}));
    // The literal is split because a hex escape goes on through the hex digits that follow: \xD1
    // would swallow the next letter a.
    EXPECT_EQ(bytesOf(path), QByteArray("\xD1"
                                        "and\xFA \x80"
                                        "5\r\n\r\n?\r\n"));
    bool ok = false;
    EXPECT_EQ(readCp1252Lines(path, &ok), QStringList({QString::fromUtf8("Ñandú €5"), "", "?"}));
    EXPECT_TRUE(ok);
    // Line ends of every kind; the last line may lack one.
    writeBytes(dir.filePath("b.txt"), "uno\r\ndos\nTres\rcuatro");
    EXPECT_EQ(readCp1252Lines(dir.filePath("b.txt")), QStringList({"uno", "dos", "Tres", "cuatro"}));
    readCp1252Lines(dir.filePath("missing.txt"), &ok);
    EXPECT_FALSE(ok);
    // Replaced in one step: no temporary file is left behind.
    ASSERT_TRUE(writeCp1252Lines(path, {"x"}));
    EXPECT_EQ(bytesOf(path), QByteArray("x\r\n"));
    EXPECT_EQ(QDir(dir.filePath("sub")).entryList(QDir::Files), QStringList({"a.txt"}));
    // Byte 0x81 has no character in Windows-1252 and is kept as U+0081 rather than lost; 0x9F is
    // U+0178.
    EXPECT_EQ(fromCp1252("\x81\x9F"), QString(QChar(0x81)) + QChar(0x178));
}

// A path from a setting may name a device, a pipe or a huge file: each is refused at once, saying
// why, and never read whole (the zero device would fill the memory, a pipe would block forever).
TEST(Encoding, OnlyPlainFilesWithinTheLimitAreReadAsText) {
    QTemporaryDir dir;
    const QString tuberia = dir.filePath("tuberia");
    ASSERT_EQ(::mkfifo(QFile::encodeName(tuberia).constData(), 0600), 0);
    const QString grande = dir.filePath("grande.ini");
    {
        QFile f(grande);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kLimiteArchivoTexto + 1)); // sparse: no time spent writing it
    }
    const QString justo = dir.filePath("justo.ini");
    {
        QFile f(justo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kLimiteArchivoTexto));
    }
    const struct {
        QString ruta;
        bool leido;
        const char* dice;
    } casos[] = {
        {QStringLiteral("/dev/zero"), false, "no es un archivo común"},
        {tuberia, false, "no es un archivo común"},
        {dir.path(), false, "no es un archivo común"},
        {grande, false, "pasa del tamaño máximo de 16 MB"},
        {justo, true, ""},
        {dir.filePath("falta.ini"), false, "falta.ini"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ruta.toStdString());
        // Starts as the opposite of the expected value, so a reader that leaves ok untouched fails
        // the check.
        bool ok = !c.leido;
        QString motivo;
        const QStringList lineas = readCp1252Lines(c.ruta, &ok, &motivo);
        EXPECT_EQ(ok, c.leido);
        if (!c.leido) {
            EXPECT_TRUE(lineas.isEmpty());
            EXPECT_TRUE(motivo.contains(QString::fromUtf8(c.dice))) << motivo.toStdString();
            EXPECT_TRUE(motivo.contains(c.ruta)) << motivo.toStdString();
            // The INI reader gives the default and never writes over what it could not read.
            EXPECT_EQ(GetIni(c.ruta, "S", "K", "defecto"), QStringLiteral("defecto"));
        }
    }
    EXPECT_FALSE(PutIni(tuberia, "S", "K", "v"));
    EXPECT_FALSE(PutIni(grande, "S", "K", "v"));
    // An unchanged size shows that the refused write didn't cut or replace the file.
    EXPECT_EQ(QFileInfo(grande).size(), kLimiteArchivoTexto + 1);
}

class Ini : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path;
    void SetUp() override {
        path = dir.filePath("Vk712ds.INI");
        // The sample packs in what the tests below need: blanks around a key and its value, a
        // second equals sign, a key behind a semicolon, a blank line closing a section, and one
        // byte above ASCII.
        writeBytes(path, "; comentario\r\n"
                         "[Configuraciones Personales]\r\n"
                         "  PC1|JUAN_Imprime = SI  \r\n"
                         "Clave=a=b|c\r\n"
                         ";Oculta=1\r\n"
                         "\r\n"
                         "[Otra]\r\n"
                         "x=1\r\n"
                         "Nombre=Pe\xF1"
                         "a\r\n");
    }
};

TEST_F(Ini, ReadsIgnoringCaseAndKeepsValuesAsWritten) {
    IniFile ini(path);
    EXPECT_EQ(ini.read("configuraciones personales", "pc1|juan_imprime"), "SI");
    // The first equals sign divides key from value, and the rest belongs to the value.
    EXPECT_EQ(ini.read("Configuraciones Personales", "Clave"), "a=b|c");
    EXPECT_EQ(ini.read("Otra", "Nombre"), QString::fromUtf8("Peña"));
    EXPECT_EQ(ini.read("Configuraciones Personales", "x", " "), " "); // default exactly as passed
    EXPECT_EQ(ini.read("Configuraciones Personales", "Oculta", "d"), "d");
    EXPECT_EQ(ini.read("Falta", "x", "d"), "d");
    EXPECT_EQ(IniFile(dir.filePath("none.ini")).read("a", "b", "def"), "def");
    EXPECT_EQ(GetIni(dir.filePath("VK712DS.ini"), "OTRA", "X"), "1"); // file name regardless of case
    EXPECT_EQ(ini.sections(), QStringList({"Configuraciones Personales", "Otra"}));
    EXPECT_EQ(ini.keys("otra"), QStringList({"x", "Nombre"}));
}

TEST_F(Ini, WritesInPlaceAndCreatesSectionAndFile) {
    IniFile ini(path);
    // The line keeps its own spelling, Clave, although the call says CLAVE. A new key goes
    // straight after the section's last key, here before ;Oculta and the blank line, and a new
    // section goes at the end.
    ASSERT_TRUE(ini.write("configuraciones personales", "CLAVE", "nuevo|valor"));
    ASSERT_TRUE(ini.write("Configuraciones Personales", "PC2|ANA_Imprime", "NO"));
    ASSERT_TRUE(ini.write("Nueva", "k", QString::fromUtf8("ñ")));
    // Carriage return and line feed each become a blank; written as they are, lineas would stand
    // as a line of its own in the file.
    ASSERT_TRUE(ini.write("Otra", "x", "dos\r\nlineas"));
    EXPECT_EQ(bytesOf(path), QByteArray("; comentario\r\n"
                                        "[Configuraciones Personales]\r\n"
                                        "  PC1|JUAN_Imprime = SI  \r\n"
                                        "Clave=nuevo|valor\r\n"
                                        "PC2|ANA_Imprime=NO\r\n"
                                        ";Oculta=1\r\n"
                                        "\r\n"
                                        "[Otra]\r\n"
                                        "x=dos  lineas\r\n"
                                        "Nombre=Pe\xF1"
                                        "a\r\n"
                                        "[Nueva]\r\n"
                                        "k=\xF1\r\n"));
    ASSERT_TRUE(ini.removeKey("OTRA", "nombre"));
    EXPECT_EQ(ini.keys("Otra"), QStringList({"x"}));

    // An unreadable file is not overwritten.
    const QString locked = dir.filePath("locked.ini");
    writeBytes(locked, "[A]\r\nb=1\r\n");
    // Without read permission the old keys can't be carried over, so PutIni must fail instead of
    // starting from an empty file.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    if (!QFile(locked).open(QIODevice::ReadOnly)) { // root reads anything
        EXPECT_FALSE(PutIni(locked, "A", "c", "2"));
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(bytesOf(locked), QByteArray("[A]\r\nb=1\r\n"));
    }

    const QString fresh = dir.filePath("nueva/carpeta/Pagos.ini");
    ASSERT_TRUE(PutIni(fresh, "Sec", "Clave", " con blancos "));
    // The blanks around the value are stored as passed and trimmed by the reader, as the GetIni
    // call below shows.
    EXPECT_EQ(bytesOf(fresh), QByteArray("[Sec]\r\nClave= con blancos \r\n"));
    EXPECT_EQ(GetIni(fresh, "sec", "clave"), "con blancos");
}

TEST(Paths, FindsNamesRegardlessOfCaseAndMapsWindowsPaths) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Sistemas/Rpt"));
    writeBytes(dir.filePath("Sistemas/Rpt/A.rpt"), "x");
    const QString real = dir.filePath("Sistemas/Rpt/A.rpt");
    EXPECT_EQ(paths::findCaseInsensitive(dir.filePath("SISTEMAS/rpt/a.RPT")), real);
    // Parts that exist take their real spelling; from the first missing one on, the rest stays as
    // asked, so the result can serve to create a new file.
    EXPECT_EQ(paths::findCaseInsensitive(dir.filePath("sistemas/Nuevo/b.txt")),
              dir.filePath("Sistemas/Nuevo/b.txt"));
    EXPECT_TRUE(paths::fileExists(dir.filePath("sistemas/RPT/a.rpt")));
    EXPECT_FALSE(paths::fileExists(dir.filePath("sistemas/RPT/b.rpt")));
    // Two names that differ only in case: the first in name order, whatever the folder's order.
    writeBytes(dir.filePath("Sistemas/Rpt/c.rpt"), "x");
    writeBytes(dir.filePath("Sistemas/Rpt/C.rpt"), "x");
    // C.rpt wins because a capital sorts before its small letter; c.RPT matches neither name
    // exactly.
    EXPECT_EQ(paths::findCaseInsensitive(dir.filePath("Sistemas/Rpt/c.RPT")), dir.filePath("Sistemas/Rpt/C.rpt"));

    // Drive C goes to the folder in PAGOS_DRIVE_C; drive D, with nothing set for it here, goes to
    // drives/d under the data folder, the letter in lower case. Network paths go under unc, and a
    // relative path just has its backslashes turned.
    qputenv("PAGOS_DRIVE_C", dir.path().toUtf8());
    EXPECT_EQ(paths::fromWindowsPath("c:\\SISTEMAS\\Rpt\\a.rpt"), real);
    qunsetenv("PAGOS_DRIVE_C");
    EXPECT_EQ(paths::fromWindowsPath("D:\\Datos\\x.txt"), paths::dataFolder() + "/drives/d/Datos/x.txt");
    EXPECT_EQ(paths::fromWindowsPath("\\\\server\\share\\f.txt"),
              paths::dataFolder() + "/unc/server/share/f.txt");
    EXPECT_EQ(paths::fromWindowsPath("Rpt\\A.rpt"), "Rpt/A.rpt");

    EXPECT_EQ(paths::joinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(paths::joinPath("/a", "\\b"), "/a/b");
    // An empty base adds no slash: /b would be a path from the root.
    EXPECT_EQ(paths::joinPath("", "b"), "b");
}

// Two case variants of a folder: both are looked into, the exact one first, at every level.
TEST(Paths, EveryCaseVariantOfAFolderIsLookedInto) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Padron"));
    writeBytes(dir.filePath("Padron/PadronRGSRet122026.txt"), "sitio");
    ASSERT_TRUE(QDir(dir.path()).mkpath("padron"));
    writeBytes(dir.filePath("padron/PadronRGSRet012027.txt"), "demo");
    // padron is the exact folder but lacks this file, so the search has to go on into Padron.
    EXPECT_EQ(paths::findCaseInsensitive(dir.filePath("padron/PadronRGSRet122026.txt")),
              dir.filePath("Padron/PadronRGSRet122026.txt"));
    EXPECT_EQ(paths::findCaseInsensitive(dir.filePath("PADRON/padronrgsret012027.TXT")),
              dir.filePath("padron/PadronRGSRet012027.txt"));
    // In both: the exact folder's.
    writeBytes(dir.filePath("padron/PadronRGSRet122026.txt"), "demo");
    EXPECT_EQ(paths::findCaseInsensitive(dir.filePath("Padron/padronrgsret122026.txt")),
              dir.filePath("Padron/PadronRGSRet122026.txt"));
    // Deeper down, and a name nowhere: the exact folder with the rest as given.
    ASSERT_TRUE(QDir(dir.path()).mkpath("A/b/C"));
    writeBytes(dir.filePath("A/b/C/x.txt"), "x");
    ASSERT_TRUE(QDir(dir.path()).mkpath("a/B"));
    // a/B is an exact match and empty. Settling on one folder per level would end there; x.txt is
    // reached by going back and down through A/b/C.
    EXPECT_EQ(paths::findCaseInsensitive(dir.filePath("a/B/c/X.TXT")), dir.filePath("A/b/C/x.txt"));
    EXPECT_EQ(paths::findCaseInsensitive(dir.filePath("a/B/nada.txt")), dir.filePath("a/B/nada.txt"));
}

// A settings file the site keeps with LF alone is left byte for byte when nothing changes, keeps
// LF when a value does, and one under a link is never written through.
TEST(IniDelSitio, ASitesFileKeepsItsBytesAndItsLineEndsAndALinkIsNotWrittenThrough) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Vk712ds.INI");
    // Line feeds alone and no end on the last line, both of which a rewrite with CRLF lines would
    // change.
    const QByteArray lf = "[Puesto]\nUsuario=admin\nFlatToolbars=1";
    writeBytes(path, lf);
    struct stat a {}, b {};
    ::stat(QFile::encodeName(path).constData(), &a);
    EXPECT_TRUE(PutIni(path, "puesto", "usuario", "admin"));
    ::stat(QFile::encodeName(path).constData(), &b);
    EXPECT_EQ(bytesOf(path), lf);
    // The same inode and modification time show that nothing was written; a replacement by rename
    // would bring a new inode.
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_mtim.tv_nsec, b.st_mtim.tv_nsec);
    EXPECT_TRUE(PutIni(path, "Puesto", "Usuario", "cajero"));
    EXPECT_EQ(bytesOf(path), QByteArray("[Puesto]\nUsuario=cajero\nFlatToolbars=1"));

    const QString destino = dir.filePath("afuera.ini");
    writeBytes(destino, "[Puesto]\r\nUsuario=admin\r\n");
    const QString enlace = dir.filePath("Pagos.ini");
    ASSERT_TRUE(QFile::link(destino, enlace));
    EXPECT_EQ(GetIni(enlace, "Puesto", "Usuario"), "admin");
    // A write here could change the target or put a plain file in place of the link; the checks
    // below rule out both.
    EXPECT_FALSE(PutIni(enlace, "Puesto", "Usuario", "cajero"));
    EXPECT_EQ(bytesOf(destino), QByteArray("[Puesto]\r\nUsuario=admin\r\n"));
    EXPECT_TRUE(QFileInfo(enlace).isSymLink());
    const QString roto = dir.filePath("roto.ini");
    ASSERT_TRUE(QFile::link(dir.filePath("falta.ini"), roto));
    EXPECT_FALSE(PutIni(roto, "A", "b", "1"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("falta.ini")));
}

TEST(Paths, DataTempAndProgramFolders) {
    QTemporaryDir dir;
    {
        testsupport::ScopedEnv env;
        env.set("PAGOS_HOME", dir.filePath("home/").toUtf8());
        EXPECT_EQ(paths::dataFolder(), dir.filePath("home"));
        EXPECT_TRUE(QDir(dir.filePath("home")).exists());
        EXPECT_EQ(paths::dataFile("BASES.TXT"), dir.filePath("home/BASES.TXT"));
        // PAGOS_HOME is taken as it stands and comes first; then XDG_DATA_HOME with pagos added,
        // then .local/share/pagos under HOME.
        env.set("PAGOS_HOME", QByteArray()).set("XDG_DATA_HOME", dir.filePath("xdg").toUtf8());
        EXPECT_EQ(paths::dataFolder(), dir.filePath("xdg/pagos"));
        env.set("XDG_DATA_HOME", QByteArray()).set("HOME", dir.filePath("h").toUtf8());
        EXPECT_EQ(paths::dataFolder(), dir.filePath("h/.local/share/pagos"));
    }
    {
        testsupport::ScopedEnv env;
        env.set("TEMP", dir.filePath("t1/").toUtf8()).set("TMP", dir.filePath("t2").toUtf8());
        EXPECT_EQ(paths::tempFolder(), dir.filePath("t1"));
        env.set("TEMP", QByteArray());
        EXPECT_EQ(paths::tempFolder(), dir.filePath("t2"));
        // TEMP and TMP are used as given, in that order. TMPDIR is taken as shared between users,
        // so a folder named after the user is made in it, closed to reading by the group and by
        // others.
        env.set("TMP", QByteArray()).set("TMPDIR", dir.path().toUtf8()).set("USER", "ana");
        EXPECT_EQ(paths::tempFolder(), dir.filePath("pagos-ana"));
        EXPECT_EQ(QFile::permissions(dir.filePath("pagos-ana")) &
                      (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                  QFileDevice::Permissions());
        // A link planted under the shared folder's name is not followed.
        ASSERT_TRUE(QDir().mkpath(dir.filePath("ajena")));
        ASSERT_TRUE(QFile::link(dir.filePath("ajena"), dir.filePath("pagos-bob")));
        env.set("USER", "bob");
        const QString own = paths::tempFolder();
        // The name pagos-bob is taken by a link to another folder, where temporary files would
        // land, so a different, real folder must come back.
        EXPECT_NE(own, dir.filePath("pagos-bob"));
        EXPECT_TRUE(QFileInfo(own).isDir());
        // This one may lie outside dir, whose destructor wouldn't remove it.
        QDir(own).removeRecursively();
    }
    paths::setProgramFolderForTests(dir.path() + "/");
    EXPECT_EQ(paths::programFolder(), dir.path());
    // An empty value lifts the override, which would otherwise stay for the tests that follow.
    paths::setProgramFolderForTests({});
    EXPECT_EQ(paths::programFolder(), QCoreApplication::applicationDirPath());
}

// The data folder moved away while the program runs: nothing is made again under its old path,
// whatever writes there and from whichever thread (a folder made there would take the moved one's
// place, and moving it back would nest it inside); each write says on the error output what it
// could not write.
TEST(Paths, ADataFolderMovedAwayIsNeverMadeAgain) {
    QTemporaryDir dir;
    testsupport::ScopedEnv env("PAGOS_HOME", dir.filePath("datos").toUtf8());
    // This first call makes the folder, before the rename, so the program has known it as
    // existing.
    const QString datos = paths::dataFolder();
    ASSERT_TRUE(QFileInfo(datos).isDir());
    ASSERT_TRUE(QDir().rename(datos, dir.filePath("movida")));

    // The error output, read back.
    QTemporaryFile salida;
    ASSERT_TRUE(salida.open());
    std::fflush(stderr);
    // Redirecting descriptor 2 itself catches what other code and threads write there. The flush
    // before each switch keeps buffered text on its own side.
    const int antes = ::dup(2);
    ::dup2(salida.handle(), 2);
    QFile nuevo;
    const QString creado = files::createNew(paths::dataFile("sub/nuevo.txt"), nuevo);
    const bool entero = files::writeAtomic(paths::dataFile("entero.txt"), "x");
    const bool lineas = writeCp1252Lines(paths::dataFile("pagos.ini"), {"[Impresion]"});
    const bool log = AgregaAlLog(paths::dataFile("BXERR.LOG"), QStringLiteral("una línea"));
    // A new thread has nothing of its own remembered from earlier calls, and asking for a path
    // mustn't make the folder either.
    std::thread([] { paths::dataFile("BXERR.LOG"); }).join();
    std::fflush(stderr);
    ::dup2(antes, 2);
    ::close(antes);

    EXPECT_TRUE(creado.isEmpty());
    EXPECT_FALSE(entero);
    EXPECT_FALSE(lineas);
    EXPECT_FALSE(log);
    EXPECT_FALSE(QFileInfo::exists(datos));
    EXPECT_EQ(QDir(dir.filePath("movida")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    const QString dicho = QString::fromUtf8(bytesOf(salida.fileName()));
    for (const char* archivo : {"sub/nuevo.txt", "entero.txt", "pagos.ini", "BXERR.LOG"})
        EXPECT_TRUE(dicho.contains(QStringLiteral("No se escribió %1").arg(paths::dataFile(QString::fromLatin1(archivo)))))
            << archivo << "\n" << dicho.toStdString();
    // The log line that couldn't be stored is itself shown, so its text isn't lost.
    EXPECT_TRUE(dicho.contains(QStringLiteral("una línea"))) << dicho.toStdString();
}
