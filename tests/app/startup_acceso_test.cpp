/*
 * Drives the login form as a user would, by filling boxes and calling its actions, then checks
 * what reached the disk, the session and the dialogs. Connections go through BASES.TXT: the form
 * lists them from it and registering appends to it, while the LbmCommon tests work on that file
 * directly, byte by byte. The list file, the gDB session, the launcher, the start-up settings and
 * the desktop folder are shared state, so a test that swaps the launcher, a setting or the folder
 * puts it back at its end. Dialog texts are gathered in dialogos, whose counts include earlier
 * messages of the same test.
 */
#include "startup_fixture.h"

#include "candados.h"

#include "app/base_local.h"
#include "app/lbm_common.h"
#include "core/ajustes_inicio.h"
#include "ext/ext_funciones.h"
#include "platform/launcher.h"
#include "platform/paths.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>

namespace {

using startuptest::BaseDemo;

// A file that cannot be opened reads as empty bytes, the same as an empty file, so a caller that
// must tell them apart checks for existence itself.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content; the file is closed on return, so the bytes are written out before
// the caller reads them. A failed ASSERT leaves just this helper, not the test that called it.
void escribir(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString rutaBases() {
    return platform::paths::dataFile(QStringLiteral("BASES.TXT"));
}

TEST_F(BaseDemo, ExisteBaseDeDatosTellsTheTruthAndCreatesNothing) {
    frmAcceso& form = ModGlobal::gFrmAcceso();
    const QString sqlite = QStringLiteral("SQLITE");
    const QString proveedor = QStringLiteral("SQLOLEDB");
    EXPECT_TRUE(form.ExisteBaseDeDatos(sqlite, ruta, QStringLiteral("u"), QStringLiteral("p"), proveedor));
    // By default SQLite creates a missing file when it opens it, so a false answer is not proof
    // enough: the file must still be absent after the probe.
    const QString falta = QFileInfo(ruta).dir().filePath(QStringLiteral("no_hay.db"));
    EXPECT_FALSE(form.ExisteBaseDeDatos(sqlite, falta, QStringLiteral("u"), QStringLiteral("p"), proveedor));
    EXPECT_FALSE(QFile::exists(falta));
    // The program's own connection is not touched by the probe.
    EXPECT_FALSE(gDB().gOpenFlag);
}

TEST_F(BaseDemo, TheProbeKeepsEachTypedValueOneItemOfTheConnectionText) {
    frmAcceso& form = ModGlobal::gFrmAcceso();
    const QString sqlite = QStringLiteral("SQLITE");
    const QString proveedor = QStringLiteral("SQLOLEDB");
    // A file whose name holds ';' is that file, not a name cut at the ';'.
    const QString conPuntoYComa = QFileInfo(ruta).dir().filePath(QStringLiteral("a;Server=SQLSERVER.db"));
    // QFile::copy does not overwrite, so a copy left by an interrupted run would make the next
    // line fail.
    QFile::remove(conPuntoYComa);
    ASSERT_TRUE(QFile::copy(ruta, conPuntoYComa));
    // QFile::copy carries the source's permissions over; the copy is given owner read and write
    // whatever the source had.
    QFile(conPuntoYComa).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(
        form.ExisteBaseDeDatos(sqlite, conPuntoYComa, QStringLiteral("u"), QStringLiteral("p"), proveedor));
    // A missing file is not found through a password or user that carries another "Database".
    const QString falta = QFileInfo(ruta).dir().filePath(QStringLiteral("no_hay.db"));
    // Pasted in unquoted, this user or password would add a second item, "Database =" with the
    // path of a file that does exist, and the probe would answer true for the missing one. The
    // blank before '=' covers a spelling that a search for "Database=" would not find.
    const QString otra = QStringLiteral("x;Database =") + ruta;
    EXPECT_FALSE(form.ExisteBaseDeDatos(sqlite, falta, otra, QStringLiteral("p"), proveedor));
    EXPECT_FALSE(form.ExisteBaseDeDatos(sqlite, falta, QStringLiteral("u"), otra, proveedor));
    EXPECT_FALSE(QFile::exists(falta));
    QFile::remove(conPuntoYComa);
}

TEST_F(BaseDemo, SavedConnectionsAreListedAndFillTheBoxes) {
    const QByteArray cifrada = gFunciones().Cifra(QStringLiteral("Contab")).toLatin1();
    // The fields are key, database, user, enciphered password and server. Three lines give two
    // list entries: the blank key is left out, and if the lone CR did not end its line, VENTAS
    // would be swallowed by it and one entry would remain.
    escribir(rutaBases(), "CONTAB / SRV01,Contab,Contab," + cifrada + ",srv01:1450\r\n" +
                              " ,Nada,Nada,x,srv09\r" + // blank key: kept but not shown; a lone CR ends it
                              "VENTAS / SRV02,Ventas,Ventas," + cifrada + ",srv02\r\n");
    // The file has to be on disk before this call, because the form fills its list and picks the
    // first entry while loading.
    frmAcceso& form = ModGlobal::gFrmAcceso();
    ASSERT_EQ(form.lstBases->count(), 2);
    EXPECT_EQ(form.lstBases->item(0)->text(), QStringLiteral("CONTAB / SRV01"));
    // The first entry is picked on load: server without the port, the port apart.
    EXPECT_EQ(form.TxtServidor->text(), QStringLiteral("SRV01"));
    // The stored server srv01:1450 is split at the colon: 1450 goes to its own box and the server
    // box is left with SRV01.
    EXPECT_EQ(form.TxtPuerto->text(), QStringLiteral("1450"));
    EXPECT_EQ(form.TxtDbName->text(), QStringLiteral("Contab"));

    // Typed before changing the selection, to show that a user and password entered for one
    // connection are not carried over to the next one picked.
    form.TxtUserId->setText(QStringLiteral("ana"));
    form.TxtUserPassword->setText(QStringLiteral("x"));
    form.lstBases->setCurrentRow(1);
    // This entry has no port, and its server appears as the last field stores it, srv02 in lower
    // case, not as the SRV02 of its key.
    EXPECT_EQ(form.TxtServidor->text(), QStringLiteral("srv02"));
    EXPECT_EQ(form.TxtDbName->text(), QStringLiteral("Ventas"));
    EXPECT_TRUE(form.TxtUserId->text().isEmpty());
    EXPECT_TRUE(form.TxtUserPassword->text().isEmpty());

    // The hint is never taken as the user's name.
    form.TxtUserId->clear();
    // An empty user box does not stop Conectar: Aceptar becomes true and the empty name is what is
    // passed on.
    form.Conectar();
    EXPECT_TRUE(form.Aceptar);
    EXPECT_TRUE(ModGlobal::gUsuarioSistema.isEmpty());
}

TEST_F(BaseDemo, RegisteringAddsOneLineAndRefusesADuplicate) {
    // The recording launcher keeps the start requests in a list that the test can count. install
    // hands back the one it replaces, which is put back at the end because later tests share it.
    auto lanzador = std::make_shared<platform::RecordingLauncher>();
    auto previo = platform::Launcher::install(lanzador);
    frmAcceso& form = ModGlobal::gFrmAcceso();
    EXPECT_EQ(form.lstBases->count(), 0);
    form.CboPlataformaDB->setCurrentIndex(frmAcceso::kPlataformaSqlite);
    // The blanks around the path are deliberate: the stored database name must equal ruta without
    // them.
    form.TxtDbName->setText(QStringLiteral("  ") + ruta + QStringLiteral(" "));
    form.Registrar();

    const auto lineas = LBM_Common::LeeConexiones(LBM_Common::RutaRegistroBases());
    ASSERT_EQ(lineas.size(), 1u);
    // The key is the database name in upper case, " / " and the server: /tmp/a.db would give
    // "/TMP/A.DB / SQLITE". The database field keeps its case, since on Linux the upper-case path
    // would be another file.
    EXPECT_EQ(lineas[0].clave, ruta.toUpper() + QStringLiteral(" / SQLITE"));
    EXPECT_EQ(lineas[0].base, ruta);
    // With no user or password typed, the database name is stored as both. The password goes in
    // enciphered, so it must differ from ruta and yet decipher to it.
    EXPECT_EQ(lineas[0].usuario, ruta);
    EXPECT_NE(lineas[0].password, ruta); // enciphered
    EXPECT_EQ(gFunciones().Descifra(lineas[0].password), ruta);
    EXPECT_EQ(lineas[0].servidor, QStringLiteral("SQLITE"));
    EXPECT_TRUE(leer(rutaBases()).endsWith("SQLITE\r\n"));
    EXPECT_EQ(form.lstBases->count(), 1);
    EXPECT_FALSE(gDB().gOpenFlag);           // the test connection was closed again
    EXPECT_TRUE(lanzador->requests.empty()); // no companion program installed

    // The same file, now typed without blanks, gives the same key. The duplicate is answered with
    // a dialog and the list keeps its single line.
    form.CboPlataformaDB->setCurrentIndex(frmAcceso::kPlataformaSqlite);
    form.TxtDbName->setText(ruta);
    form.Registrar();
    ASSERT_EQ(dialogos->texts().size(), 1u);
    EXPECT_EQ(dialogos->texts()[0], QStringLiteral("La conexion que intenta registrar ya existe "));
    EXPECT_EQ(LBM_Common::LeeConexiones(LBM_Common::RutaRegistroBases()).size(), 1u);
    platform::Launcher::install(previo);
}

TEST_F(BaseDemo, AListThatCannotBeWrittenIsToldWithTheRegistrationsOwnMessage) {
    auto lanzador = std::make_shared<platform::RecordingLauncher>();
    auto previo = platform::Launcher::install(lanzador);
    // A folder where the list should be: it can be neither read nor written as a file.
    ASSERT_TRUE(QDir().mkpath(rutaBases()));
    frmAcceso& form = ModGlobal::gFrmAcceso();
    form.CboPlataformaDB->setCurrentIndex(frmAcceso::kPlataformaSqlite);
    form.TxtDbName->setText(ruta);
    // Goes through the button, not through Registrar, so what is checked is what the user is
    // finally shown when the registration fails.
    form.CmdRegistrar->click();
    // Reading the list says what is wrong with it; the failed write of a local file's registration
    // is told in its own words, nothing of SQL Server.
    const auto llamadas = dialogos->calls();
    // The message is looked for by its opening words, because reading the list may have shown
    // others before it. llamadas is a local copy that must outlive registro, an iterator into it.
    const auto registro = std::find_if(llamadas.begin(), llamadas.end(), [](const auto& c) {
        return c.text.startsWith(QStringLiteral("No se puede leer el archivo"));
    });
    ASSERT_NE(registro, llamadas.end());
    EXPECT_TRUE(registro->text.contains(QStringLiteral("no es un archivo común: es una carpeta")))
        << registro->text.toStdString();
    EXPECT_TRUE(registro->text.contains(QStringLiteral("BASES.TXT"))) << registro->text.toStdString();
    EXPECT_EQ(registro->title, QCoreApplication::applicationName());
    for (const auto& c : llamadas)
        EXPECT_FALSE(c.text.contains(QStringLiteral("SQL Server"))) << c.text.toStdString();
    EXPECT_TRUE(QFileInfo(rutaBases()).isDir());
    // The folder has to go, with a folder's removal and not QFile::remove, or later tests would
    // find it where their list file belongs.
    QDir(rutaBases()).removeRecursively();
    platform::Launcher::install(previo);
}

TEST_F(BaseDemo, ACompanionProgramThatDoesNotStartIsTold) {
    auto lanzador = std::make_shared<platform::RecordingLauncher>();
    // Makes the launcher report a failed start, while the request itself is still recorded.
    lanzador->result.started = false;
    auto previo = platform::Launcher::install(lanzador);
    // The process id keeps test processes running at the same time from using one file name in the
    // program folder they share.
    const QString nombre = QStringLiteral("registro_%1.exe").arg(QCoreApplication::applicationPid());
    const QString programa = platform::paths::joinPath(platform::paths::programFolder(), nombre);
    {
        // An empty file is enough, since the recording launcher stands in for the real start. The
        // inner block closes it before the button is clicked.
        QFile f(programa);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString antes = ModGlobal::ajustesInicio().programaRegistro;
    ModGlobal::ajustesInicio().programaRegistro = nombre;
    frmAcceso& form = ModGlobal::gFrmAcceso();
    form.CboPlataformaDB->setCurrentIndex(frmAcceso::kPlataformaSqlite);
    form.TxtDbName->setText(ruta);
    form.CmdRegistrar->click();
    // Setting, file and launcher are put back before the checks: a failed ASSERT returns at once
    // and would otherwise leave them changed for the tests that follow.
    ModGlobal::ajustesInicio().programaRegistro = antes;
    QFile::remove(programa);
    platform::Launcher::install(previo);
    ASSERT_EQ(lanzador->requests.size(), 1u);
    EXPECT_EQ(LBM_Common::LeeConexiones(LBM_Common::RutaRegistroBases()).size(), 1u) << "the line is written";
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->texts()[0], QStringLiteral("SQL Server start failed.  \rSQL-DMO error:   53 "
                                                   "No se pudo iniciar el programa ") +
                                        programa);
}

TEST_F(BaseDemo, AFailedRegistrationLeavesTheSessionWhereItWas) {
    // Gives the session a known server and database. Registrar tries the typed connection, and if
    // the missing file's name stayed in gDB afterwards, the program would go on with a database
    // that does not exist.
    gDB().gServidor = QStringLiteral("SQLITE");
    gDB().gDBName = ruta;
    frmAcceso& form = ModGlobal::gFrmAcceso();
    // Here SQLite is chosen by the text of the server box, not by the platform combo as in the
    // other registrations.
    form.TxtServidor->setText(QStringLiteral("SQLITE"));
    form.TxtDbName->setText(QStringLiteral("/no/existe/nada.db"));
    form.Registrar();
    EXPECT_EQ(gDB().gServidor, QStringLiteral("SQLITE"));
    EXPECT_EQ(gDB().gDBName, ruta);
    // A missing file is named with the folder searched; no server or login is blamed.
    ASSERT_EQ(dialogos->texts().size(), 1u);
    EXPECT_TRUE(dialogos->texts()[0].contains(QStringLiteral("\"/no/existe/nada.db\"")));
    EXPECT_TRUE(dialogos->texts()[0].contains(QStringLiteral("Se buscó en la carpeta /no/existe")));
    // The connection is tried before anything is saved, so a failure leaves no list file at all.
    EXPECT_FALSE(QFile::exists(rutaBases()));
}

TEST(LbmCommon, LineAfterAMissingLineBreakStartsWithALoneCr) {
    const QString ruta = LBM_Common::RutaRegistroBases();
    QFile::remove(ruta);
    // The line has no end, which is the case under test: appending straight after it would join
    // two connections into one.
    escribir(ruta, "A / S,A,A,x,s");
    LBM_Common::GrabaConexion(QStringLiteral("CONTAB / SRV01"), QStringLiteral("Contab"),
                              QStringLiteral("Contab"), QStringLiteral("Contab"), QStringLiteral("srv01"));
    LBM_Common::GrabaConexion(QStringLiteral("B / S"), QStringLiteral("B"), QStringLiteral("B"),
                              QStringLiteral("B"), QStringLiteral("s"));
    const QByteArray bytes = leer(ruta);
    // The clear password of the old line is enciphered when the list is written again.
    EXPECT_TRUE(bytes.startsWith("A / S,A,A,PGC2:"));
    // The first append finds the open line and puts a CR before its own, then ends with CR LF. The
    // second append finds a finished line and adds nothing in between.
    EXPECT_TRUE(bytes.contains(",s\rCONTAB / SRV01,Contab,Contab,"));
    EXPECT_TRUE(bytes.contains(",srv01\r\nB / S,B,B,"));
    // Three entries read back show that the reader takes the lone CR as a line end too.
    EXPECT_EQ(LBM_Common::LeeConexiones(ruta).size(), 3u);
    QFile::remove(ruta);

    EXPECT_EQ(LBM_Common::ObtieneLargo(QString(), false), 0);
    // The arguments are server, then database, but the key puts the database first. The server
    // loses its blanks and its port, and both parts go to upper case.
    EXPECT_EQ(LBM_Common::ClaveConexion(QStringLiteral(" srv01:1450 "), QStringLiteral("contab")),
              QStringLiteral("CONTAB / SRV01"));
    const QString temporal = LBM_Common::ObtieneNombreTemporal();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/0\\d{7}\\.tmp$")).match(temporal).hasMatch())
        << temporal.toStdString();
}

// The list is read through the one text reader: LF alone ends a line too, so an old line's clear
// password is enciphered again and each line keeps its end; one in UTF-16 is named and left whole.
TEST(LbmCommon, EveryLineEndIsALineAndAUtf16ListIsLeftAlone) {
    const QString ruta = LBM_Common::RutaRegistroBases();
    QFile::remove(ruta);
    // The literal is cut after the BOM because a hex escape takes as many hex digits as follow:
    // joined, \xBF and the A would be read as one escape, \xBFA.
    escribir(ruta, "\xEF\xBB\xBF" "A / S,A,A,x,s\nB / S,B,B,y,s\n");
    ASSERT_EQ(LBM_Common::LeeConexiones(ruta).size(), 2u);
    // The BOM must not become part of the first key, or that connection would not be recognised as
    // a duplicate.
    EXPECT_EQ(LBM_Common::LeeConexiones(ruta)[0].clave, QStringLiteral("A / S"));
    LBM_Common::GrabaConexion(QStringLiteral("C / S"), QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("C"),
                              QStringLiteral("s"));
    const QByteArray bytes = leer(ruta);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "A / S,A,A,PGC2:")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(",s\nB / S,B,B,PGC2:")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(",s\nC / S,C,C,")) << bytes.toStdString();
    // The added line ends in CR LF even in a list whose older lines end in LF; those keep theirs.
    EXPECT_TRUE(bytes.endsWith(",s\r\n"));
    EXPECT_FALSE(bytes.contains(",x,") || bytes.contains(",y,"));
    EXPECT_EQ(LBM_Common::LeeConexiones(ruta).size(), 3u);

    QByteArray utf16("\xFF\xFE", 2);
    // Each ASCII character is followed by a zero byte, which is UTF-16 with the low byte first, as
    // the mark FF FE announces: 'A' becomes 41 00.
    for (const char c : QByteArray("A / S,A,A,x,s\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    escribir(ruta, utf16);
    QString motivo;
    EXPECT_TRUE(LBM_Common::LeeConexiones(ruta, &motivo).empty());
    EXPECT_TRUE(motivo.contains(ruta + QStringLiteral(": está en UTF-16"))) << motivo.toStdString();
    // Writing must fail with an error that names the file. Returning normally is the failure,
    // since a line added in another encoding would spoil the list for its readers.
    try {
        LBM_Common::GrabaConexion(QStringLiteral("C / S"), QStringLiteral("C"), QStringLiteral("C"),
                                  QStringLiteral("C"), QStringLiteral("s"));
        ADD_FAILURE() << "a UTF-16 list was written";
    } catch (const platform::VbError& e) {
        EXPECT_TRUE(e.description().contains(ruta)) << e.description().toStdString();
    }
    EXPECT_EQ(leer(ruta), utf16);
    QFile::remove(ruta);
}

// A clerk who mistyped the password picks a file again in the login form: a side file of the
// database the program has open is refused by its name alone, so nothing opens and closes it
// (which would drop the program's locks); the database itself is still taken.
// A list in UTF-8 with its BOM takes a new line in UTF-8 and keeps its BOM; one without stays in
// the suite's Windows-1252, as its other programs read it.
TEST(LbmCommon, AListKeepsItsEncodingWhenALineIsAdded) {
    const QString ruta = LBM_Common::RutaRegistroBases();
    const QString base = QString::fromUtf8("compañía.db");
    const QString clave = QString::fromUtf8("PEÑA / SQLITE");
    // Both lists get the same line, so a difference in the bytes comes from the encoding of the
    // list and not from the values.
    const auto agrega = [&] {
        LBM_Common::GrabaConexion(clave, base, base, QStringLiteral("x"), QStringLiteral("SQLITE"));
    };
    escribir(ruta, "\xEF\xBB\xBF" "A / S,compa\xC3\xB1\xC3\xAD" "a.db,A,x,s\r\n");
    ASSERT_EQ(LBM_Common::LeeConexiones(ruta).size(), 1u);
    EXPECT_EQ(LBM_Common::LeeConexiones(ruta)[0].base, base);
    agrega();
    QByteArray bytes = leer(ruta);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "A / S,compa\xC3\xB1\xC3\xAD" "a.db,A,")) << bytes.toStdString();
    // In UTF-8 each accented letter takes two bytes: Ñ is C3 91, ñ is C3 B1 and í is C3 AD.
    EXPECT_TRUE(bytes.contains("\r\nPE\xC3\x91" "A / SQLITE,compa\xC3\xB1\xC3\xAD" "a.db,")) << bytes.toStdString();
    ASSERT_EQ(LBM_Common::LeeConexiones(ruta).size(), 2u);
    EXPECT_EQ(LBM_Common::LeeConexiones(ruta)[1].clave, clave);

    escribir(ruta, "A / S,A,A,x,s\r\n");
    agrega();
    bytes = leer(ruta);
    EXPECT_TRUE(bytes.startsWith("A / S,A,A,")) << bytes.toStdString();
    // In Windows-1252 the same letters take one byte each: D1, F1 and ED. The next check reads the
    // name back equal, so the reader tells the two encodings apart.
    EXPECT_TRUE(bytes.contains("\r\nPE\xD1" "A / SQLITE,compa\xF1\xED" "a.db,")) << bytes.toStdString();
    EXPECT_EQ(LBM_Common::LeeConexiones(ruta)[1].base, base);
    QFile::remove(ruta);
}

TEST_F(BaseDemo, TheLoginFormRefusesASideFileOfTheOpenDatabaseAndTheLocksStay) {
    db::Connection programa;
    programa.Open(db::sqliteConnectionText(ruta));
    db::Recordset rs;
    // A query makes SQLite open the -shm file and hold a lock on it, which lasts while the
    // connection is open, even with the recordset closed. The ASSERT below confirms the lock
    // before the rest relies on it.
    rs.Open(QStringLiteral("SELECT COUNT(*) FROM TA_USUARIOS"), programa);
    rs.Close();
    const QString shm = ruta + QStringLiteral("-shm");
    const qint64 pid = QCoreApplication::applicationPid();
    ASSERT_TRUE(testsupport::tieneCandado(pid, shm));
    const QString enlace = QFileInfo(ruta).dir().filePath(QStringLiteral("otro_nombre"));
    QFile::remove(enlace);
    // The link's name has no -shm ending, so it can be refused only by finding out where it leads.
    ASSERT_TRUE(QFile::link(shm, enlace));
    frmAcceso& form = ModGlobal::gFrmAcceso();
    const QString sqlite = QStringLiteral("SQLITE");
    for (const QString& lateral : {shm, ruta + QStringLiteral("-wal"), enlace}) {
        SCOPED_TRACE(lateral.toStdString());
        EXPECT_FALSE(
            form.ExisteBaseDeDatos(sqlite, lateral, QStringLiteral("admin"), QString(), QStringLiteral("SQLOLEDB")));
        // The message carries the path as it was given: for the link, its own name and not the
        // file behind it.
        EXPECT_EQ(app::RevisaBaseLocal(lateral).mensaje,
                  QStringLiteral("No se puede usar %1: es un archivo auxiliar de la base de datos abierta.")
                      .arg(lateral));
        // POSIX locks belong to the process and are dropped when it closes any descriptor of the
        // file, so merely opening the side file to look at it would lose them. That is why this is
        // checked after each path.
        EXPECT_TRUE(testsupport::tieneCandado(pid, shm));
    }
    EXPECT_TRUE(form.ExisteBaseDeDatos(sqlite, ruta, QStringLiteral("admin"), QString(), QStringLiteral("SQLOLEDB")));
    EXPECT_TRUE(testsupport::tieneCandado(pid, shm));
    programa.Close();
    QFile::remove(enlace);
}

TEST_F(BaseDemo, DesktopShortcutCarriesNoPasswordAndIsNotOverwritten) {
    QTemporaryDir escritorio;
    // The folder is set through a static method and outlasts the form, so the last line of the
    // test resets it.
    frmAcceso::setCarpetaEscritorio(escritorio.path());
    frmAcceso& form = ModGlobal::gFrmAcceso();
    form.TxtServidor->setText(QStringLiteral("srv01"));
    form.TxtDbName->setText(QStringLiteral("Contab"));
    form.TxtUserId->setText(QStringLiteral("ana"));
    form.TxtUserPassword->setText(QStringLiteral("secreta"));
    // The first call makes the shortcut; the second finds it and says so, leaving one file and two
    // messages.
    form.CrearAccesoDirecto();
    form.CrearAccesoDirecto();
    const auto textos = dialogos->texts();
    ASSERT_EQ(textos.size(), 2u);
    EXPECT_EQ(textos[0], QStringLiteral("Acceso directo creado correctamente en el escritorio."));
    EXPECT_EQ(textos[1], QStringLiteral("El acceso directo ya existe."));
    const QStringList archivos = QDir(escritorio.path()).entryList(QDir::Files);
    ASSERT_EQ(archivos.size(), 1);
    const QByteArray contenido = leer(escritorio.filePath(archivos[0]));
    // The password item stays in the parameters with nothing after its '=', although one was typed
    // in the form.
    EXPECT_TRUE(contenido.contains("@server=srv01; @dbname=Contab; @usuario=ana; @Password=;"));
    EXPECT_FALSE(contenido.contains("secreta"));
    // It opens the data folder this start uses, not the one the desktop's environment would give.
    EXPECT_TRUE(contenido.contains(("\nExec=env \"PAGOS_HOME=" + platform::paths::dataFolder() + "\" ").toUtf8()))
        << contenido.toStdString();
    // A desktop folder that does not exist is named, and nothing is made.
    const QString falta = escritorio.filePath(QStringLiteral("Escritorio"));
    frmAcceso::setCarpetaEscritorio(falta);
    form.CrearAccesoDirecto();
    ASSERT_EQ(dialogos->texts().size(), 3u);
    EXPECT_TRUE(dialogos->texts()[2].contains(QStringLiteral("no existe la carpeta del escritorio %1").arg(falta)))
        << dialogos->texts()[2].toStdString();
    EXPECT_FALSE(QFileInfo::exists(falta));
    frmAcceso::setCarpetaEscritorio(QString());
}

// A link under the shortcut's name, even one that leads nowhere, is a name that exists: nothing is
// written through it, nor the file it names made.
TEST_F(BaseDemo, ALinkUnderTheShortcutsNameIsNotWrittenThrough) {
    QTemporaryDir escritorio;
    frmAcceso::setCarpetaEscritorio(escritorio.path());
    frmAcceso& form = ModGlobal::gFrmAcceso();
    // This first shortcut serves to learn the file name the form chooses, so the test does not
    // depend on its spelling.
    form.CrearAccesoDirecto();
    const QStringList hechos = QDir(escritorio.path()).entryList(QDir::Files);
    ASSERT_EQ(hechos.size(), 1);
    const QString nombre = escritorio.filePath(hechos[0]);
    // One comparison checks two bits: the owner may run the file and others may not write to it.
    // With WriteOther set, the masked value would hold both bits and differ.
    EXPECT_EQ(QFileInfo(nombre).permissions() & (QFileDevice::ExeOwner | QFileDevice::WriteOther),
              QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::remove(nombre));
    const QString destino = escritorio.filePath(QStringLiteral("destino.desktop"));
    // QFileInfo::exists follows links, so for one that leads nowhere it answers false. A check
    // with it alone would take the name as free, and the write would create destino.
    ASSERT_TRUE(QFile::link(destino, nombre));
    dialogos->clear();
    form.CrearAccesoDirecto();
    ASSERT_EQ(dialogos->texts().size(), 1u);
    EXPECT_EQ(dialogos->texts()[0], QStringLiteral("El acceso directo ya existe."));
    EXPECT_FALSE(QFileInfo::exists(destino));
    // The link itself must survive with its target unchanged, which shows it was not replaced by a
    // real file either.
    EXPECT_EQ(QFileInfo(nombre).symLinkTarget(), destino);
    frmAcceso::setCarpetaEscritorio(QString());
}

} // namespace
