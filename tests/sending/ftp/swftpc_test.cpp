/*
 * Runs SWFTPc::TransfiereFTP end to end against servers on the loopback address, then checks the
 * files on both sides, the window texts, the dialogs and the error flag. A command is a string of
 * KEY=value; pairs that carries the account, the local folder, the direction and the file name.
 * The Driver fixture replaces the program's windows with recorders and puts the earlier ones back
 * at teardown. The DriverTls fixture changes the certificate authority in pagos.ini instead, and
 * clears it after each test. Dialog answers have to be queued before the run, because the
 * questions come up inside it.
 */
#include "core/modglobal_errors.h"
#include "ftp_peer.h"
#include "platform/errors.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "scripted_dialogs.h"
#include "sending/ftp/swftpc.h"
#include "vsftpd_peer.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using sendingtest::FtpPeer;
using sendingtest::readFile;
using sendingtest::writeFile;

namespace {

// Records what the driver shows in the notification window.
struct Registro {
    // Kept in call order, so a test can compare the whole list and notice an extra or a missing
    // notice.
    QStringList titulos, infos;
    int muestras = 0, ocultas = 0, creadas = 0;
    // While this is empty nothing raises.
    QString fallaEn; // an Info text that raises, as a failing window would
};

// Window double that stores what it is told in a Registro outside itself: the driver receives the
// window as a unique_ptr, so the test keeps no pointer through which to ask it afterwards.
class VentanaFalsa : public SWFTPc::VentanaNotificacion {
public:
    // Counting constructions lets a test prove that a run ended before any notice was created.
    explicit VentanaFalsa(Registro& r) : m_r(r) { ++m_r.creadas; }
    void Caption(const QString&) override {}
    void Titulo(const QString& t) override { m_r.titulos << t; }
    void Info(const QString& t) override {
        // The raise comes before the recording, so the failing text is never found in infos.
        if (!m_r.fallaEn.isEmpty() && t == m_r.fallaEn)
            throw platform::VbError(platform::err::InvalidProcedureCall, QStringLiteral("ventana"));
        m_r.infos << t;
    }
    // True counts as a hide and false as a show.
    void Muestra(bool ocultar) override { ocultar ? ++m_r.ocultas : ++m_r.muestras; }
    void Barra(int64_t, int64_t) override {}
    void Progreso(const QString&) override {}

private:
    // The Registro must outlive the window. Assigning a fresh value to it between runs is fine,
    // since the object stays the same.
    Registro& m_r;
};

// Fixture for runs against a plain FTP peer. It holds the recorders and a local folder inside the
// peer's temporary one, so everything a test writes disappears with the peer.
class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test talks to a server
        // that did not start.
        ASSERT_TRUE(peer.ok());
        SWFTPc::Ventanas v;
        v.notificacion = [this] { return std::make_unique<VentanaFalsa>(reg); };
        v.abreInteractiva = [this] { ++interactivas; };
        v.cierraInteractiva = [this] { ++cierres; };
        // The call hands back the set that was in place, kept here for TearDown. The new lambdas
        // capture this fixture and are valid only while it lives.
        previas = SWFTPc::InstalaVentanas(std::move(v));
        // The closing slash is needed: tests build paths as local + "a.txt", with nothing in
        // between.
        local = peer.tmp.filePath(QStringLiteral("local/"));
        QDir().mkpath(local);
    }
    void TearDown() override {
        // Has to happen before the fixture is destroyed, because the installed lambdas point into
        // it.
        SWFTPc::InstalaVentanas(std::move(previas));
        // An answer left over means that a question the test counted on never came up.
        EXPECT_TRUE(dialogos->allAnswersUsed());
    }
    // The account part of a command. It ends in a semicolon so that a test can append its own
    // pairs, and a non-empty clave takes the place of the right password.
    QString cuenta(const QString& clave = {}) const {
        // The arguments are all strings, so this is the arg() overload that fills the places in
        // one pass: a percent sign inside a path or a password is not taken for another place.
        return QStringLiteral("SERVER=127.0.0.1;PUERTO=%1;USUARIO=%2;PASSWORD=%3;DIRDESTINO=%4;")
            .arg(peer.port(), peer.user, clave.isEmpty() ? peer.password : clave, local);
    }
    // Runs one command and returns the error flag, so false is the good outcome. The folder is a
    // copy: what the driver writes into it is lost here, and a test that wants it calls
    // TransfiereFTP itself.
    bool corre(const QString& comando, QString ruta = {}) {
        bool hubo = false;
        SWFTPc::TransfiereFTP(comando, hubo, ruta);
        return hubo;
    }

    FtpPeer peer;
    Registro reg;
    // Calls to open and to close the interactive window. The tests expect one close after a
    // question answered with Ignore and none after Abort.
    int interactivas = 0, cierres = 0;
    SWFTPc::Ventanas previas;
    QString local;
    // Answers the driver's message boxes from a queue and keeps the title and text of each one for
    // the test to read.
    testsupport::ScopedDialogs dialogos;
};

// Needs neither server nor windows. The cases pin down where a key may begin, which separators are
// taken and what a missing end does.
TEST(LeeClave, MatchesWholeKeysAtTheStartOrAfterSemicolon) {
    using SWFTPc::LeeClave;
    // The case of the key does not matter.
    EXPECT_EQ(LeeClave(QStringLiteral("dirweb=x;"), QStringLiteral("DIRWEB")), QStringLiteral("x"));
    EXPECT_EQ(LeeClave(QStringLiteral("A=1;Dirweb=x;"), QStringLiteral("DIRWEB")), QStringLiteral("x"));
    // A colon separates key and value as well as an equals sign does.
    EXPECT_EQ(LeeClave(QStringLiteral("SERVER:host;"), QStringLiteral("SERVER")), QStringLiteral("host"));
    // PROXY is also the beginning of PROXYPASS, which comes first on purpose: a search that
    // stopped at the first "PROXY" would miss the real key and its value prx.
    const QString proxyPass = QStringLiteral("PROXYPASS=bypass;PROXY=prx;");
    EXPECT_EQ(LeeClave(proxyPass, QStringLiteral("PROXY")), QStringLiteral("prx"));
    EXPECT_EQ(LeeClave(proxyPass, QStringLiteral("PROXYPASS")), QStringLiteral("bypass"));
    EXPECT_EQ(LeeClave(QStringLiteral("PROXYPASS=b;"), QStringLiteral("PROXY")), QString());
    // The first SERVER is the value of DIRWEB. Only the one that follows a semicolon is a key,
    // hence "h".
    EXPECT_EQ(LeeClave(QStringLiteral("DIRWEB=SERVER;SERVER=h;"), QStringLiteral("SERVER")),
              QStringLiteral("h"));
    // Here SERVER= stands inside the value of DIRWEB, neither at the start nor after a semicolon,
    // so the key counts as absent.
    EXPECT_EQ(LeeClave(QStringLiteral("DIRWEB=SERVER=x;"), QStringLiteral("SERVER")), QString());
    // A blank between the semicolon and the key is allowed.
    EXPECT_EQ(LeeClave(QStringLiteral("A=1; PUERTO=2121;"), QStringLiteral("PUERTO")),
              QStringLiteral("2121"));
    // An empty value and an absent key both compare equal to QString(), so a caller cannot tell
    // them apart by this result.
    EXPECT_EQ(LeeClave(QStringLiteral("A=;"), QStringLiteral("A")), QString());
    // A value has to be closed by its semicolon. Without it the read raises instead of taking the
    // rest of the text, and the driver turns that into a question to the user.
    EXPECT_THROW(LeeClave(QStringLiteral("A=1;B=2"), QStringLiteral("B")), platform::VbError);
}

// Three blanks count as an empty command.
TEST_F(Driver, EmptyCommandOpensTheInteractiveWindowAndFillsTheListFolder) {
    bool hubo = true;
    QString ruta;
    SWFTPc::TransfiereFTP(QStringLiteral("   "), hubo, ruta);
    EXPECT_EQ(interactivas, 1);
    // The folder comes back through the reference parameter, with its closing slash.
    EXPECT_EQ(ruta, platform::paths::dataFolder() + QLatin1Char('/'));
}

// DIRWEB=sub has no closing semicolon, so reading it raises. Ignore goes on with an empty folder,
// the upload lands in the server's root and the flag stays false.
TEST_F(Driver, LastPairWithoutSemicolonAsksAndIgnoreLeavesItEmpty) {
    dialogos->answer(platform::mb::Ignore);
    writeFile(local + QStringLiteral("a.txt"), "A");
    EXPECT_FALSE(corre(cuenta() + QStringLiteral("DOWNLOAD=NO;ARCHIVO=a.txt;DIRWEB=sub")));
    // Fatal, because the checks below index the first call.
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Atencion"));
    EXPECT_TRUE(dialogos->calls()[0].text.startsWith(QStringLiteral("Error ")));
    EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("\r\nDirWeb ")));
    // The question may describe the failure but must not show the password from the command.
    EXPECT_FALSE(dialogos->calls()[0].text.contains(peer.password));
    EXPECT_EQ(readFile(peer.path(QStringLiteral("a.txt"))), QByteArray("A")); // DIRWEB empty: the root
    // A run that goes on after Ignore still gets to the step that closes the interactive window.
    EXPECT_EQ(cierres, 1);
}

// DOWNLOAD picks the direction: NO uploads, SI downloads and BORRAR deletes on the server.
TEST_F(Driver, SingleUploadDownloadAndDelete) {
    writeFile(local + QStringLiteral("sube.txt"), "subido");
    // The lower-case value works too. The server's root starts out empty, so both levels of
    // docs/2024 have to be made before the file can land there.
    EXPECT_FALSE(corre(cuenta() + QStringLiteral("DOWNLOAD=no;ARCHIVO=sube.txt;DIRWEB=docs/2024;")));
    EXPECT_EQ(readFile(peer.path(QStringLiteral("docs/2024/sube.txt"))), QByteArray("subido"));
    EXPECT_EQ(reg.titulos, QStringList{QStringLiteral("Subiendo Información")});
    EXPECT_EQ(reg.ocultas, 1);

    writeFile(peer.path(QStringLiteral("docs/baja.txt")), "bajado");
    // A leading slash in DIRWEB leads to the same folder as the plain name: the file was put in
    // docs under the root.
    EXPECT_FALSE(corre(cuenta() + QStringLiteral("DOWNLOAD=SI;ARCHIVO=baja.txt;DIRWEB=/docs;")));
    EXPECT_EQ(readFile(local + QStringLiteral("baja.txt")), QByteArray("bajado"));

    EXPECT_FALSE(corre(cuenta() + QStringLiteral("DOWNLOAD=BORRAR;ARCHIVO=baja.txt;DIRWEB=docs;")));
    EXPECT_FALSE(QFile::exists(peer.path(QStringLiteral("docs/baja.txt"))));
    // Asked for and failed: the flag says so.
    EXPECT_TRUE(corre(cuenta() + QStringLiteral("DOWNLOAD=BORRAR;ARCHIVO=baja.txt;DIRWEB=docs;")));
    // A local file that is missing is reported through the same flag as a refusal by the server.
    EXPECT_TRUE(corre(cuenta() + QStringLiteral("DOWNLOAD=NO;ARCHIVO=no-existe.txt;")));
}

TEST_F(Driver, MissingLocalFolderIsCreated) {
    writeFile(peer.path(QStringLiteral("x.txt")), "x");
    // Set before cuenta() is called, because that is where the folder goes into DIRDESTINO.
    // Neither of its two levels exists yet.
    local = peer.tmp.filePath(QStringLiteral("nueva/carpeta/"));
    EXPECT_FALSE(corre(cuenta() + QStringLiteral("DOWNLOAD=SI;ARCHIVO=x.txt;")));
    EXPECT_EQ(readFile(local + QStringLiteral("x.txt")), QByteArray("x"));
}

TEST_F(Driver, WholeFolderBothWays) {
    writeFile(local + QStringLiteral("uno.txt"), "1");
    // A name that starts with a dot is hidden on Unix, and a folder listing without the hidden
    // flag would leave it out.
    writeFile(local + QStringLiteral(".oculto"), "2");
    EXPECT_FALSE(corre(cuenta() + QStringLiteral("DOWNLOAD=BORRAR;ARCHIVO=todos;DIRWEB=destino;")));
    EXPECT_EQ(readFile(peer.path(QStringLiteral("destino/uno.txt"))), QByteArray("1"));
    EXPECT_EQ(readFile(peer.path(QStringLiteral("destino/.oculto"))), QByteArray("2"));

    ASSERT_TRUE(QDir().mkpath(peer.path(QStringLiteral("origen/sub"))));
    writeFile(peer.path(QStringLiteral("origen/a.txt")), "a");
    writeFile(peer.path(QStringLiteral("origen/b.txt")), "b");
    // A fresh folder, so that files from the upload above cannot pass for downloaded ones.
    local = peer.tmp.filePath(QStringLiteral("bajada/"));
    EXPECT_FALSE(corre(cuenta() + QStringLiteral("DOWNLOAD=SI;ARCHIVO=TODOS;DIRWEB=origen;")));
    EXPECT_EQ(readFile(local + QStringLiteral("a.txt")), QByteArray("a"));
    EXPECT_EQ(readFile(local + QStringLiteral("b.txt")), QByteArray("b"));
    // Only the files of the folder itself come down. A subfolder is neither entered nor created,
    // and it is not an error.
    EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral("sub")));
}

// The list has three lines, the second one empty. It keeps its number, so the titles are 1 of 3
// and 3 of 3, and the final line end does not add a fourth.
TEST_F(Driver, ListWithAnEmptyLineCountsItAndUploadsTheRest) {
    writeFile(local + QStringLiteral("a.pdf"), "A");
    writeFile(local + QStringLiteral("c.pdf"), "C");
    const QString carpetaLista = peer.tmp.filePath(QStringLiteral("lista"));
    writeFile(carpetaLista + QStringLiteral("/ComandosI.txt"), "a.pdf\r\n\r\nc.pdf\r\n");
    // The list name matches in any case of letters, and its files are uploaded even though the
    // command says DOWNLOAD=SI.
    EXPECT_FALSE(
        corre(cuenta() + QStringLiteral("DOWNLOAD=SI;ARCHIVO=comandosi.txt;DIRWEB=l;"), carpetaLista));
    EXPECT_EQ(reg.titulos,
              (QStringList{QStringLiteral("Subiendo 1 de 3"), QStringLiteral("Subiendo 3 de 3")}));
    EXPECT_EQ(readFile(peer.path(QStringLiteral("l/a.pdf"))), QByteArray("A"));
    EXPECT_EQ(readFile(peer.path(QStringLiteral("l/c.pdf"))), QByteArray("C"));
}

// CR alone ends a name as CR LF and LF do: the list is not one name made of all of them.
TEST_F(Driver, ListWithCrAloneIsALineForEachName) {
    writeFile(local + QStringLiteral("a.pdf"), "A");
    writeFile(local + QStringLiteral("c.pdf"), "C");
    const QString carpetaLista = peer.tmp.filePath(QStringLiteral("lista"));
    // The literal is split after the byte order mark because a hex escape takes every hex digit
    // that follows: joined, the "a" of a.pdf would become part of the last escape. The last name
    // has no line end and still counts.
    writeFile(carpetaLista + QStringLiteral("/ComandosI.txt"), "\xEF\xBB\xBF" "a.pdf\rc.pdf");
    EXPECT_FALSE(corre(cuenta() + QStringLiteral("ARCHIVO=ComandosI.txt;DIRWEB=l;"), carpetaLista));
    EXPECT_EQ(reg.titulos, (QStringList{QStringLiteral("Subiendo 1 de 2"), QStringLiteral("Subiendo 2 de 2")}));
    EXPECT_EQ(readFile(peer.path(QStringLiteral("l/a.pdf"))), QByteArray("A"));
    EXPECT_EQ(readFile(peer.path(QStringLiteral("l/c.pdf"))), QByteArray("C"));
}

// One missing file is enough to raise the flag, wherever it stands in the list: in the fourth case
// the good file comes last and does not clear it.
TEST_F(Driver, HuboErrorTellsWhetherAnythingFailedAfterItsRetry) {
    writeFile(local + QStringLiteral("bien.pdf"), "B");
    const QString carpetaLista = peer.tmp.filePath(QStringLiteral("lista"));
    struct Caso {
        const char* lista;
        bool hubo;
    };
    for (const Caso& c : {Caso{"bien.pdf\r\n", false}, Caso{"falta.pdf\r\n", true},
                          Caso{"bien.pdf\r\nfalta.pdf\r\n", true}, Caso{"falta.pdf\r\nbien.pdf\r\n", true}}) {
        // Starts each case with an empty record, so the checks after the loop see only the last
        // case, falta.pdf followed by bien.pdf.
        reg = {};
        writeFile(carpetaLista + QStringLiteral("/ComandosI.txt"), c.lista);
        EXPECT_EQ(corre(cuenta() + QStringLiteral("ARCHIVO=ComandosI.txt;"), carpetaLista), c.hubo)
            << c.lista;
    }
    // Both the retry and the final failure are told in the window, each with the file name.
    EXPECT_TRUE(reg.infos.contains(QStringLiteral("** FALLO  falta.pdf")));
    EXPECT_TRUE(reg.infos.contains(QStringLiteral("** REINTENTANDO  falta.pdf")));
}

// A list named ComandosI.txt that is a device in place of a file is refused at once, not read
// without end: the step's question names why, and Ignore leaves the run with its error.
TEST_F(Driver, AListThatIsADeviceIsRefusedUnread) {
    const QString carpetaLista = peer.tmp.filePath(QStringLiteral("lista"));
    ASSERT_TRUE(QDir().mkpath(carpetaLista));
    // Reading /dev/zero never reaches an end, so a driver that read first and judged later would
    // hang here.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), carpetaLista + QStringLiteral("/ComandosI.txt")));
    dialogos->answer(platform::mb::Ignore);
    EXPECT_TRUE(corre(cuenta() + QStringLiteral("ARCHIVO=ComandosI.txt;"), carpetaLista));
    // The number of questions is left open, but back() needs at least one.
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_TRUE(dialogos->calls().back().text.contains(QStringLiteral("No se puede leer el archivo")))
        << dialogos->calls().back().text.toStdString();
    // No title was shown, so the run never came to send a file.
    EXPECT_TRUE(reg.titulos.isEmpty());
}

// Goes through a refused login without a second server, with one that refuses as well, and with
// one that accepts.
TEST_F(Driver, RefusedPasswordWithAndWithoutFallback) {
    writeFile(local + QStringLiteral("a.txt"), "A");
    const QString comando = cuenta(QStringLiteral("mala")) + QStringLiteral("DOWNLOAD=NO;ARCHIVO=a.txt;");
    EXPECT_TRUE(corre(comando));
    EXPECT_FALSE(QFile::exists(peer.path(QStringLiteral("a.txt"))));
    // The login is refused before any notification window is made.
    EXPECT_EQ(reg.creadas, 0);
    // The configured second server gets the same account; here it refuses too.
    ASSERT_TRUE(SWFTPc::GrabaServidorAlternativo(QStringLiteral("localhost")));
    EXPECT_EQ(SWFTPc::ServidorAlternativo(), QStringLiteral("localhost"));
    EXPECT_TRUE(corre(comando));
    // With the right password on the second server the run goes on there.
    EXPECT_FALSE(
        corre(cuenta().replace(QStringLiteral("SERVER=127.0.0.1"), QStringLiteral("SERVER=127.0.0.2")) +
              QStringLiteral("DOWNLOAD=NO;ARCHIVO=a.txt;")));
    // The file was absent after the first refusal, so its arrival shows that the last run did the
    // upload.
    EXPECT_EQ(readFile(peer.path(QStringLiteral("a.txt"))), QByteArray("A"));

    dialogos->answer(platform::mb::Ok);
    // A semicolon would end the pair early in a command string. The name is refused with a
    // message, and the server stored before stays.
    EXPECT_FALSE(SWFTPc::GrabaServidorAlternativo(QStringLiteral("a;b")));
    EXPECT_EQ(SWFTPc::ServidorAlternativo(), QStringLiteral("localhost"));
    // The second server is a stored setting. Clearing it keeps later tests from falling back to
    // it.
    SWFTPc::GrabaServidorAlternativo(QString());
}

// The driver against a server that offers TLS, and against one that does not.
class DriverTls : public ::testing::Test {
protected:
    // The authority is a setting in a file, not a member of the fixture, so it would carry over to
    // the next test if it were not cleared.
    void TearDown() override { ponCA(QString()); }
    static void ponCA(const QString& ruta) {
        platform::PutIni(platform::paths::dataFile(QStringLiteral("pagos.ini")), QStringLiteral("FTP"),
                         QStringLiteral("ArchivoCA"), ruta);
    }
    // Uploads one file and judges by the bytes that reached the server, not by the flag. The
    // content includes the name, so one file cannot pass for another, and a missing one reads as a
    // marker text that never matches.
    static bool sube(const FtpPeer& p, const QString& nombre) {
        const QString local = p.tmp.filePath(QStringLiteral("local/"));
        writeFile(local + nombre, "contenido " + nombre.toUtf8());
        bool hubo = false;
        QString ruta;
        SWFTPc::TransfiereFTP(
            QStringLiteral("SERVER=127.0.0.1;PUERTO=%1;USUARIO=%2;PASSWORD=%3;DIRDESTINO=%4;"
                           "DOWNLOAD=NO;ARCHIVO=%5;")
                .arg(p.port(), p.user, p.password, local, nombre),
            hubo, ruta);
        return readFile(p.path(nombre)) == "contenido " + nombre.toUtf8();
    }
};

TEST_F(DriverTls, ThePasswordCrossesOnlyInsideTlsWhenTheServerOffersIt) {
    sendingtest::FtpPeerOptions conTls;
    conTls.tls = true;
    FtpPeer tls(conTls), plano;
    ASSERT_TRUE(tls.ok());
    ASSERT_TRUE(plano.ok());
    // With an empty path ponCA would clear the setting, and the trusted case below would not be
    // tested at all.
    ASSERT_FALSE(tls.cert.isEmpty());
    // Its own authority, trusted through the setting: login and file go over TLS.
    ponCA(tls.cert);
    EXPECT_TRUE(sube(tls, QStringLiteral("a.txt")));
    const QStringList c = tls.comandos();
    // AUTH itself crosses in clear, since it is the command that asks for TLS. What matters is
    // that PASS and PROT come after the switch.
    EXPECT_TRUE(c.contains(QStringLiteral("AUTH plain")));
    EXPECT_TRUE(c.contains(QStringLiteral("PASS tls")));
    EXPECT_TRUE(c.contains(QStringLiteral("PROT tls")));
    EXPECT_FALSE(c.contains(QStringLiteral("PASS plain"))) << c.join(QLatin1Char(',')).toStdString();
    // Not trusted: refused, and nothing said in clear instead.
    ponCA(QString());
    EXPECT_FALSE(sube(tls, QStringLiteral("b.txt")));
    // The log is read again whole, so this covers the refused attempt as well as the first upload.
    EXPECT_FALSE(tls.comandos().contains(QStringLiteral("PASS plain")));
    // A server without TLS keeps working as before.
    EXPECT_TRUE(sube(plano, QStringLiteral("c.txt")));
    EXPECT_TRUE(plano.comandos().contains(QStringLiteral("PASS plain")));
}

// vsftpd refuses a login or a data connection in clear, and wants the data connection to resume
// the control connection's TLS session. A document of a few hundred kilobytes is what loses its
// tail over TLS 1.3.
TEST_F(DriverTls, ADocumentCrossesWholeBothWaysWithAServerThatDemandsTls) {
    const auto servidor = sendingtest::vsftpdSiHay();
    // Without a server there is nothing to run, and the reference below would be taken from a null
    // pointer.
    if (!servidor) return;
    const sendingtest::VsftpdPeer& peer = *servidor;
    ASSERT_TRUE(peer.ok()) << peer.salidaDelServidor().toStdString();
    QByteArray documento;
    // The unsigned cast matters: as int the product would overflow from i = 271182 on. Adding i /
    // 251 shifts the pattern along the file; without it the bytes would repeat every 256, and a
    // lost or doubled block could go unnoticed.
    for (int i = 0; i < 300000; ++i)
        documento.append(static_cast<char>((static_cast<unsigned>(i) * 7919u + i / 251) & 0xFFu));
    const QString local = peer.tmp.filePath(QStringLiteral("local/"));
    writeFile(local + QStringLiteral("orden.pdf"), documento);
    // The prefix makes this file differ from the one sent up, so the download cannot be confused
    // with it.
    writeFile(peer.path(QStringLiteral("recibo.pdf")), "recibo " + documento);
    // Runs one transfer and returns true when it went well, the opposite of the driver's flag. The
    // first argument is the DOWNLOAD value.
    auto transfiere = [&](const QString& bajada, const QString& archivo) {
        bool hubo = false;
        QString ruta;
        // The server has no chroot: the folder is named whole.
        SWFTPc::TransfiereFTP(
            QStringLiteral("SERVER=127.0.0.1;PUERTO=%1;USUARIO=%2;PASSWORD=%3;DIRWEB=%4;"
                           "DIRDESTINO=%5;DOWNLOAD=%6;ARCHIVO=%7;")
                .arg(peer.port(), peer.user, peer.password, peer.root, local, bajada, archivo),
            hubo, ruta);
        return !hubo;
    };
    ponCA(peer.cert);
    EXPECT_TRUE(transfiere(QStringLiteral("NO"), QStringLiteral("orden.pdf")));
    const QByteArray llegado = readFile(peer.path(QStringLiteral("orden.pdf")));
    // Sizes are compared on their own so that a lost tail shows up as two numbers. The contents go
    // through EXPECT_TRUE, which does not print 300000 bytes on a mismatch.
    EXPECT_EQ(llegado.size(), documento.size());
    EXPECT_TRUE(llegado == documento);
    EXPECT_TRUE(transfiere(QStringLiteral("SI"), QStringLiteral("recibo.pdf")));
    EXPECT_TRUE(readFile(local + QStringLiteral("recibo.pdf")) == "recibo " + documento);
    const QString visto = peer.registro();
    EXPECT_TRUE(visto.contains(QStringLiteral("SSL version: TLSv1"))) << visto.toStdString();
    EXPECT_TRUE(visto.contains(QStringLiteral("OK LOGIN")));
    // 530 is the FTP reply for a session that is not logged in. Its absence shows that the driver
    // did not first try in clear and get turned away.
    EXPECT_FALSE(visto.contains(QStringLiteral("\"530 "))) << visto.toStdString();
    EXPECT_FALSE(visto.contains(QStringLiteral("FAIL "))) << visto.toStdString();

    // A certificate nobody vouches for: refused before the login, nothing written.
    ponCA(QString());
    // Counted before the attempt: the same number afterwards proves that not even the user name
    // was sent.
    const int usuarios = visto.count(QStringLiteral("\"USER "));
    writeFile(local + QStringLiteral("otra.pdf"), "otra");
    EXPECT_FALSE(transfiere(QStringLiteral("NO"), QStringLiteral("otra.pdf")));
    EXPECT_FALSE(QFile::exists(peer.path(QStringLiteral("otra.pdf"))));
    EXPECT_EQ(peer.registro().count(QStringLiteral("\"USER ")), usuarios);
}

// A remote folder that is already there is no error: uploads into it leave the error log as it
// was, whether the whole folder or only its first levels exist.
TEST_F(DriverTls, UploadsIntoExistingFoldersLogNoError) {
    const auto servidor = sendingtest::vsftpdSiHay();
    if (!servidor) return;
    const sendingtest::VsftpdPeer& peer = *servidor;
    ASSERT_TRUE(peer.ok()) << peer.salidaDelServidor().toStdString();
    ponCA(peer.cert);
    const QString local = peer.tmp.filePath(QStringLiteral("local/"));
    const QString log = ModGlobal::ArchivoLogErrores();
    // Entries left by earlier tests would otherwise count against this one.
    QFile::remove(log);
    QDir().mkpath(peer.path(QStringLiteral("Clientes/C1/202612")));
    int n = 0;
    // The first two rounds find the whole folder in place. In the third only Clientes/C1 exists
    // and CONTRATOS has to be made.
    for (const char* carpeta : {"Clientes/C1/202612/", "Clientes/C1/202612/", "Clientes/C1/CONTRATOS/"}) {
        // The names doc1 to doc3 differ, so each existence check speaks for its own round.
        const QString nombre = QStringLiteral("doc%1.pdf").arg(++n);
        writeFile(local + nombre, "%PDF");
        // Starts true, so the false expected below has to come from the driver.
        bool hubo = true;
        QString ruta;
        SWFTPc::TransfiereFTP(
            QStringLiteral("SERVER=127.0.0.1;PUERTO=%1;USUARIO=%2;PASSWORD=%3;DIRWEB=%4;"
                           "DIRDESTINO=%5;DOWNLOAD=NO;ARCHIVO=%6;")
                .arg(peer.port(), peer.user, peer.password, peer.path(QString::fromLatin1(carpeta)), local, nombre),
            hubo, ruta);
        EXPECT_FALSE(hubo) << carpeta;
        EXPECT_TRUE(QFile::exists(peer.path(QString::fromLatin1(carpeta) + nombre))) << carpeta;
    }
    QFile f(log);
    // A log that does not exist is as good as an empty one. The text is read only when the check
    // fails, to show what was logged.
    EXPECT_FALSE(f.exists() && f.size() > 0) << (f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "");
}

// The port that is not a number brings up the first question. Abort then skips the close of the
// interactive window that a run continued with Ignore does reach.
TEST_F(Driver, AbortLeavesAtOnceAndHidesTheWindow) {
    dialogos->answer(platform::mb::Abort);
    EXPECT_TRUE(corre(QStringLiteral("SERVER=127.0.0.1;PUERTO=abc;DOWNLOAD=NO;ARCHIVO=a.txt;")));
    EXPECT_EQ(cierres, 0);

    // Abort once the notice is up: nothing is sent, the flag says so and the notice goes away.
    writeFile(local + QStringLiteral("a.txt"), "A");
    // Makes the window raise at the notice for this file, which puts the question at a moment when
    // the window already exists.
    reg.fallaEn = QStringLiteral("Subiendo a.txt");
    dialogos->answer(platform::mb::Abort);
    EXPECT_TRUE(corre(cuenta() + QStringLiteral("DOWNLOAD=NO;ARCHIVO=a.txt;")));
    EXPECT_EQ(reg.creadas, 1);
    // Leaving by Abort still has to hide the window, or the notice would stay on screen.
    EXPECT_EQ(reg.ocultas, 1);
    EXPECT_EQ(cierres, 0);
    EXPECT_FALSE(QFile::exists(peer.path(QStringLiteral("a.txt"))));
}

// The parameter chooses the listing command: true for MLSD, false for LIST, whose lines are parsed
// differently.
class DriverListadoEnlatado : public ::testing::TestWithParam<bool> {};

TEST_P(DriverListadoEnlatado, NamesThatLeaveTheFolderAreNotDownloaded) {
    const bool mlsd = GetParam();
    // Canned listings that mix a usable name with names that hold a path: ../x, a/b and, for MLSD,
    // the bare parent folder.
    const QByteArray enlatado =
        mlsd ? QByteArray("type=file;size=1; ../x\r\ntype=file;size=1; a/b\r\ntype=file;size=1; ..\r\n"
                          "type=file;size=1; ok.txt\r\n")
             : QByteArray("-rw-r--r-- 1 o g 1 Jan 01 2020 ../x\r\n-rw-r--r-- 1 o g 1 Jan 01 2020 a/b\r\n"
                          "-rw-r--r-- 1 o g 1 Jan 01 2020 ok.txt\r\n");
    // A peer without MLSD leaves the client with LIST, hence the negation.
    FtpPeer peer(sendingtest::FtpPeerOptions::with(!mlsd, false, enlatado));
    ASSERT_TRUE(peer.ok());
    writeFile(peer.path(QStringLiteral("ok.txt")), "k");
    writeFile(peer.path(QStringLiteral("x")), "fuera");
    // Two levels deep, so that a file saved as ../x would fall in uno, still inside the temporary
    // folder, where the check below looks for it.
    const QString local = peer.tmp.filePath(QStringLiteral("uno/dos/"));
    bool hubo = true;
    QString ruta;
    SWFTPc::TransfiereFTP(QStringLiteral("SERVER=127.0.0.1;PUERTO=%1;USUARIO=%2;PASSWORD=%3;DIRDESTINO=%4;"
                                         "DOWNLOAD=SI;ARCHIVO=TODOS;")
                              .arg(peer.port(), peer.user, peer.password, local),
                          hubo, ruta);
    // Names that are passed over do not count as a failed transfer.
    EXPECT_FALSE(hubo);
    EXPECT_EQ(readFile(local + QStringLiteral("ok.txt")), QByteArray("k"));
    EXPECT_EQ(QDir(local).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ok.txt")});
    EXPECT_FALSE(QFile::exists(peer.tmp.filePath(QStringLiteral("uno/x"))));
    EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral("a")));
}

INSTANTIATE_TEST_SUITE_P(MlsdYList, DriverListadoEnlatado, ::testing::Values(true, false));

} // namespace
