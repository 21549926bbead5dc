/*
 * Runs cFTP against servers on this machine and compares what the client reports with the files
 * found on each side. The fixture opens a passive, binary connection and records progress; tests
 * that need TLS, a refused login, a server without MLSD or no connection build their own client. A
 * failed operation returns false, null, an empty text or a negative size, and its reason is then
 * read from GetLastErrorMessage. Transfers take the local name first and the remote one second.
 * The last test hands listing lines straight to the modFTP parsers.
 */
#include "ftp_peer.h"
#include "platform/errors.h"
#include "scripted_dialogs.h"
#include "sending/ftp/cftp.h"
#include "sending/ftp/modftp.h"
#include "vsftpd_peer.h"

#include <QFile>
#include <gtest/gtest.h>

using sendingtest::FtpPeer;
using sendingtest::readFile;
using sendingtest::writeFile;

namespace {

class ClienteFtp : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on an open
    // connection. Mode and transfer type are set before opening it.
    void SetUp() override {
        ASSERT_TRUE(peer.ok());
        ftp.SetModePassive();
        ftp.SetTransferBinary();
        ASSERT_TRUE(ftp.OpenConnection(QStringLiteral("127.0.0.1"), peer.user, peer.password, peer.port()))
            << ftp.GetLastErrorMessage().toStdString();
        ftp.FileTransferProgress = [this](int64_t c, int64_t t) { eventos.push_back({c, t}); };
    }
    // Declared before the client so that it is destroyed after it: the server outlives the
    // connection.
    FtpPeer peer;
    cFTP ftp;
    // One pair for each progress call: bytes done so far, then the total.
    std::vector<std::pair<int64_t, int64_t>> eventos;
    testsupport::ScopedDialogs dialogos;
};

TEST_F(ClienteFtp, UploadReportsEvery255BytesAndTheEnd) {
    const QString local = peer.tmp.filePath(QStringLiteral("seiscientos.bin"));
    // 600 bytes are two blocks of 255 and a rest of 90, so progress comes at 255, 510 and 600.
    writeFile(local, QByteArray(600, 'x'));
    // Both names are passed as variables because the call trims them in place. The blanks after
    // the local path would otherwise name a file that does not exist.
    QString l = local + QStringLiteral("  "), r = QStringLiteral(" seis.bin ");
    ASSERT_TRUE(ftp.FTPUploadFile(l, r)) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(r, QStringLiteral("seis.bin")); // trimmed in place
    EXPECT_EQ(readFile(peer.path(QStringLiteral("seis.bin"))), QByteArray(600, 'x'));
    const std::vector<std::pair<int64_t, int64_t>> esperado{{255, 600}, {510, 600}, {600, 600}};
    EXPECT_EQ(eventos, esperado);
}

TEST_F(ClienteFtp, DownloadOfExactBlocksHasNoThirdEvent) {
    // 510 is exactly two blocks: the second event is already the end, and it must not be repeated
    // for an empty rest.
    writeFile(peer.path(QStringLiteral("q.bin")), QByteArray(510, 'q'));
    QString l = peer.tmp.filePath(QStringLiteral("q.bin")), r = QStringLiteral("q.bin");
    ASSERT_TRUE(ftp.FTPDownloadFile(l, r)) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(readFile(l), QByteArray(510, 'q'));
    const std::vector<std::pair<int64_t, int64_t>> esperado{{255, 510}, {510, 510}};
    EXPECT_EQ(eventos, esperado);
}

TEST_F(ClienteFtp, MissingOrEmptyRemoteFileIsNotDownloadedAndKeepsTheLocalOne) {
    writeFile(peer.path(QStringLiteral("vacio.txt")), {});
    const QString local = peer.tmp.filePath(QStringLiteral("previo.txt"));
    writeFile(local, "anterior");
    // A missing file gives -1 and an empty one 0, so a caller can tell them apart even though the
    // download refuses both.
    EXPECT_EQ(ftp.GetFTPFileSize(QStringLiteral("noesta.txt")), -1);
    EXPECT_EQ(ftp.GetFTPFileSize(QStringLiteral("vacio.txt")), 0);
    for (const char* nombre : {"noesta.txt", "vacio.txt"}) {
        QString l = local, r = QString::fromLatin1(nombre);
        EXPECT_FALSE(ftp.FTPDownloadFile(l, r)) << nombre;
    }
    // The refusal has to come before the local file is opened for writing, or the earlier content
    // would be lost.
    EXPECT_EQ(readFile(local), QByteArray("anterior"));
}

TEST_F(ClienteFtp, UploadOfAMissingLocalFileLeavesNothingOnTheServer) {
    QString l = peer.tmp.filePath(QStringLiteral("no-existe.bin")), r = QStringLiteral("nada.bin");
    EXPECT_FALSE(ftp.FTPUploadFile(l, r));
    // The text names the step that failed. The local file has to be found missing before the
    // remote one is created, or an empty nada.bin would stay on the server.
    EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith(QStringLiteral("FtpOpenFile:PutFile error code: ")));
    EXPECT_FALSE(QFile::exists(peer.path(QStringLiteral("nada.bin"))));
}

TEST_F(ClienteFtp, CreaArbolBuildsMissingLevelsAndSkipsBlankParts) {
    // Level a is already there and must be entered without an error; b and c are created. The
    // client ends up inside the deepest level.
    ASSERT_TRUE(QDir().mkpath(peer.path(QStringLiteral("a"))));
    ftp.FtpCreaArbolDirectorios(QStringLiteral("/a/b/c"));
    EXPECT_TRUE(QFileInfo(peer.path(QStringLiteral("a/b/c"))).isDir());
    EXPECT_EQ(ftp.GetFTPDirectory(), QStringLiteral("/a/b/c"));

    // The tree starts at the root even without a leading slash: the current folder was /a/b/c, yet
    // the result is /x/y. The empty part between the slashes is skipped and the blank after y
    // trimmed.
    ftp.FtpCreaArbolDirectorios(QStringLiteral("x//y "));
    EXPECT_TRUE(QFileInfo(peer.path(QStringLiteral("x/y"))).isDir());
    EXPECT_EQ(ftp.GetFTPDirectory(), QStringLiteral("/x/y"));
}

TEST_F(ClienteFtp, ListingMarksFoldersAndFiles) {
    ASSERT_TRUE(QDir().mkpath(peer.path(QStringLiteral("sub"))));
    writeFile(peer.path(QStringLiteral("a.txt")), "abc");
    writeFile(peer.path(QStringLiteral("A.TXT")), "abcd");
    // The pattern *.* stands for everything here: sub has no dot and is still listed.
    cDirList* lista = ftp.GetDirectoryListing(QStringLiteral("*.*"));
    ASSERT_NE(lista, nullptr) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(lista->Count(), 3);
    ASSERT_NE(lista->Item(QStringLiteral("sub")), nullptr);
    EXPECT_TRUE(lista->Item(QStringLiteral("sub"))->Directory);
    EXPECT_FALSE(lista->Item(QStringLiteral("sub"))->Normal);
    EXPECT_TRUE(lista->Item(QStringLiteral("a.txt"))->Normal);
    EXPECT_EQ(lista->Item(QStringLiteral("a.txt"))->FileSize, 3);
    EXPECT_EQ(lista->Item(QStringLiteral("A.TXT"))->FileSize, 4); // names differing in case both kept
    // Day 40000 falls in July 2009, so a file written just now lies well above it, while a date
    // left at zero would fail.
    EXPECT_GT(lista->Item(QStringLiteral("a.txt"))->LastWriteTime, 40000.0);

    ASSERT_TRUE(ftp.SetFTPDirectory(QStringLiteral("sub")));
    // An empty folder gives null, just as an error does, and the three entries of the earlier
    // listing are cleared and not left behind.
    EXPECT_EQ(ftp.GetDirectoryListing(QStringLiteral("*.*")), nullptr);
    EXPECT_EQ(ftp.Directory().Count(), 0);
    EXPECT_TRUE(ftp.SetFTPDirectory(QStringLiteral("..")));
    EXPECT_EQ(ftp.GetFTPDirectory(), QStringLiteral("/"));
    // A refused change keeps the current folder, so later relative names still start from the
    // root.
    EXPECT_FALSE(ftp.SetFTPDirectory(QStringLiteral("no-hay")));
    EXPECT_EQ(ftp.GetFTPDirectory(), QStringLiteral("/"));
}

TEST_F(ClienteFtp, RenameDeleteAndFolders) {
    writeFile(peer.path(QStringLiteral("viejo.txt")), "v");
    EXPECT_TRUE(ftp.RenameFTPFile(QStringLiteral("viejo.txt"), QStringLiteral("nuevo.txt")));
    EXPECT_TRUE(QFile::exists(peer.path(QStringLiteral("nuevo.txt"))));
    EXPECT_TRUE(ftp.DeleteFTPFile(QStringLiteral("nuevo.txt")));
    EXPECT_FALSE(QFile::exists(peer.path(QStringLiteral("nuevo.txt"))));
    // The server's reply is the error text.
    EXPECT_FALSE(ftp.DeleteFTPFile(QStringLiteral("nuevo.txt")));
    EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith(QStringLiteral("550")))
        << ftp.GetLastErrorMessage().toStdString();
    EXPECT_TRUE(ftp.CreateFTPDirectory(QStringLiteral("carpeta")));
    EXPECT_TRUE(ftp.RemoveFTPDirectory(QStringLiteral("carpeta")));
    EXPECT_FALSE(QFileInfo::exists(peer.path(QStringLiteral("carpeta"))));
    // The line break would end the DELE command and start a second one on the control connection,
    // so such a name must fail.
    EXPECT_FALSE(ftp.DeleteFTPFile(QStringLiteral("x\r\nDELE y")));
}

TEST_F(ClienteFtp, SimpleTransfersAndAsciiMode) {
    const QString local = peer.tmp.filePath(QStringLiteral("s.txt"));
    writeFile(local, "hola");
    EXPECT_TRUE(ftp.SimpleFTPPutFile(local, QStringLiteral("s.txt")));
    const QString vuelta = peer.tmp.filePath(QStringLiteral("s2.txt"));
    EXPECT_TRUE(ftp.SimpleFTPGetFile(vuelta, QStringLiteral("s.txt")));
    EXPECT_EQ(readFile(vuelta), QByteArray("hola"));
    // The simple transfers do not call FileTransferProgress, although it is set.
    EXPECT_TRUE(eventos.empty());
    // The mode is changed first and the connection opened again after it, so the listing runs on a
    // connection opened as active.
    ftp.SetModeActive();
    ASSERT_TRUE(ftp.OpenConnection(QStringLiteral("127.0.0.1"), peer.user, peer.password, peer.port()));
    EXPECT_NE(ftp.GetDirectoryListing(QStringLiteral("*.*")), nullptr)
        << ftp.GetLastErrorMessage().toStdString();
}

// One login per connection: operations share the control connection, and closing it makes the
// next opening log in again.
TEST_F(ClienteFtp, OperationsShareTheLoginAndClosingEndsIt) {
    // Counts the USER commands the peer has received, one for each login. The first comes from
    // SetUp, so the three operations below must leave the count at 1.
    const auto logins = [this] { return peer.comandos().filter(QStringLiteral("USER")).size(); };
    writeFile(peer.path(QStringLiteral("c.bin")), "123");
    QString l = peer.tmp.filePath(QStringLiteral("c.bin")), r = QStringLiteral("c.bin");
    ASSERT_TRUE(ftp.FTPDownloadFile(l, r)) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(ftp.GetFTPFileSize(QStringLiteral("c.bin")), 3);
    EXPECT_NE(ftp.GetDirectoryListing(QStringLiteral("*.*")), nullptr);
    EXPECT_EQ(logins(), 1);
    ftp.CloseConnection();
    // -2 means there is no connection, apart from the -1 of a missing file. The query must not log
    // in again by itself.
    EXPECT_EQ(ftp.GetFTPFileSize(QStringLiteral("c.bin")), -2);
    ASSERT_TRUE(ftp.OpenConnection(QStringLiteral("127.0.0.1"), peer.user, peer.password, peer.port()));
    EXPECT_EQ(ftp.GetFTPFileSize(QStringLiteral("c.bin")), 3);
    EXPECT_EQ(logins(), 2);
}

// libcurl cannot open an active data connection inside TLS (the PORT fails or the transfer
// hangs): over TLS the client asks for passive ones even when told active.
TEST(ClienteFtpTls, ActiveModeStillTransfersWithATlsServer) {
    const auto servidor = sendingtest::vsftpdSiHay();
    // Where no such server can be had, the test ends here with nothing checked.
    if (!servidor) return;
    const sendingtest::VsftpdPeer& peer = *servidor;
    ASSERT_TRUE(peer.ok()) << peer.salidaDelServidor().toStdString();
    testsupport::ScopedDialogs dialogos;
    cFTP ftp;
    // The peer's own certificate is given as the authority before connecting, so that the client
    // can verify the server.
    ftp.ArchivoCA = peer.cert;
    ftp.SetModeActive();
    ftp.SetTransferBinary();
    ASSERT_TRUE(ftp.OpenConnection(QStringLiteral("127.0.0.1"), peer.user, peer.password, peer.port()))
        << ftp.GetLastErrorMessage().toStdString();
    // The login need not land in the peer's root, so the client goes there by its full path before
    // using bare names.
    ASSERT_TRUE(ftp.SetFTPDirectory(peer.root)) << ftp.GetLastErrorMessage().toStdString();
    const QString local = peer.tmp.filePath(QStringLiteral("a.bin"));
    // Nothing but line feeds: a text transfer could turn each into CR LF and change the size, so
    // equal bytes show that the binary type was kept.
    writeFile(local, QByteArray(5000, '\n'));
    EXPECT_TRUE(ftp.SimpleFTPPutFile(local, QStringLiteral("a.bin")))
        << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(readFile(peer.path(QStringLiteral("a.bin"))), QByteArray(5000, '\n'));
    ASSERT_NE(ftp.GetDirectoryListing(QStringLiteral("*.bin")), nullptr)
        << ftp.GetLastErrorMessage().toStdString();
    // The list returned by the call is also reached through Directory, which here holds just
    // a.bin.
    EXPECT_EQ(ftp.Directory().Count(), 1);
    const QString vuelta = peer.tmp.filePath(QStringLiteral("b.bin"));
    EXPECT_TRUE(ftp.SimpleFTPGetFile(vuelta, QStringLiteral("a.bin")))
        << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(readFile(vuelta), QByteArray(5000, '\n'));
}

TEST(ClienteFtpSinConexion, ReportsTheStepAndRefusesBadInput) {
    cFTP ftp;
    // With no connection the folder is an empty text, and the error names the step that was tried.
    EXPECT_EQ(ftp.GetFTPDirectory(), QString());
    EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith(QStringLiteral("FtpGetCurrentDirectory error code: ")));
    // Two ways of refusing: a port that is not a number throws, while a host with a path in it
    // returns false and leaves the list empty.
    EXPECT_THROW(ftp.OpenConnection(QStringLiteral("127.0.0.1"), {}, {}, QStringLiteral("x21")),
                 platform::VbError);
    EXPECT_FALSE(ftp.OpenConnection(QStringLiteral("host/ruta"), {}, {}, 21));
    EXPECT_EQ(ftp.Directory().Count(), 0);
}

TEST(ClienteFtpLogin, RefusedPasswordGivesTheServerReply) {
    FtpPeer peer;
    ASSERT_TRUE(peer.ok());
    cFTP ftp;
    ftp.SetModePassive();
    EXPECT_FALSE(
        ftp.OpenConnection(QStringLiteral("127.0.0.1"), peer.user, QStringLiteral("mala"), peer.port()));
    // 530 is the server's own reply to a refused login. The password must not show up in a text
    // that may be displayed or logged.
    EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith(QStringLiteral("530")))
        << ftp.GetLastErrorMessage().toStdString();
    EXPECT_FALSE(ftp.GetLastErrorMessage().contains(QStringLiteral("mala")));
    EXPECT_FALSE(ftp.Conectado());
}

TEST(ClienteFtpListado, FallsBackToListWhenMlsdIsRefused) {
    // This peer refuses MLSD, so the client has to ask again with LIST and still tell folders from
    // files and read the sizes.
    FtpPeer peer(sendingtest::FtpPeerOptions::with(true));
    ASSERT_TRUE(peer.ok());
    writeFile(peer.path(QStringLiteral("uno.txt")), "1");
    ASSERT_TRUE(QDir().mkpath(peer.path(QStringLiteral("dir"))));
    cFTP ftp;
    ftp.SetModePassive();
    ASSERT_TRUE(ftp.OpenConnection(QStringLiteral("127.0.0.1"), peer.user, peer.password, peer.port()));
    cDirList* lista = ftp.GetDirectoryListing(QStringLiteral("*.*"));
    ASSERT_NE(lista, nullptr) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(lista->Count(), 2);
    EXPECT_TRUE(lista->Item(QStringLiteral("dir"))->Directory);
    EXPECT_EQ(lista->Item(QStringLiteral("uno.txt"))->FileSize, 1);
}

TEST(ListadoLineas, UnixDosAndMlsd) {
    // Unix lines with a time carry no year, so it is worked out from this fixed day: Jan 05 seen
    // from 1 June 2024 is 2024. Using the real date would make the result change with the
    // calendar.
    const QDate hoy(2024, 6, 1);
    // The CR at the end is cut, while the blank inside the name is kept.
    auto u = modFTP::LineaList(
        QStringLiteral("-rw-r--r--   1 owner group   1234 Jan 05 10:20 mi archivo.txt\r"), hoy);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->nombre, QStringLiteral("mi archivo.txt"));
    EXPECT_EQ(u->tamano, 1234);
    EXPECT_EQ(u->modificado, QDateTime(QDate(2024, 1, 5), QTime(10, 20), Qt::UTC));
    // DOS lines put the month first and use a two-digit year and a 12-hour clock: 01-31-24 10:15PM
    // is 31 January 2024, 22:15. The <DIR> mark takes the place of the size.
    auto d = modFTP::LineaList(QStringLiteral("01-31-24  10:15PM       <DIR>          Fotos"), hoy);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->carpeta);
    EXPECT_EQ(d->modificado, QDateTime(QDate(2024, 1, 31), QTime(22, 15), Qt::UTC));
    auto f = modFTP::LineaList(QStringLiteral("12-01-23  09:00AM                  77 a.pdf"), hoy);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->tamano, 77);
    // The total line, the parent folder and the cdir entry are not content of the folder, so the
    // parsers give nothing for them.
    EXPECT_FALSE(modFTP::LineaList(QStringLiteral("total 8"), hoy));
    EXPECT_FALSE(modFTP::LineaList(QStringLiteral("drwxr-xr-x 2 o g 4096 Jan 05 2020 .."), hoy));
    EXPECT_FALSE(modFTP::LineaMlsd(QStringLiteral("type=cdir;modify=20240101000000; /x")));
    // The facts end at the first blank, after the last semicolon; what follows is the name, with
    // its own blanks.
    auto m = modFTP::LineaMlsd(QStringLiteral("type=file;size=9;modify=20240102030405; a b"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->nombre, QStringLiteral("a b"));
    EXPECT_EQ(m->tamano, 9);
    // Local date values count days from 1899-12-30.
    EXPECT_NEAR(modFTP::FileTimeAFecha(QDateTime(QDate(1900, 1, 1), QTime(12, 0)).toUTC()), 2.5, 1e-6);
    // A null date gives 0 and not an error, so an entry without a time can still be converted.
    EXPECT_EQ(modFTP::FileTimeAFecha(QDateTime()), 0.0);
}

} // namespace
