/*
 * Drives the FTP window against a local test server, calling its handlers directly and checking
 * the results in the widgets, in the files on both sides and in the recorded dialogs. The fixture
 * prepares a server tree with docs/a.txt and docs/sub, and removes the saved connection around
 * each case. Since dialogs are scripted, the answers have to be queued before the handler that
 * opens them, in the order in which they will appear. A case usually connects, selects a row by
 * its name, runs a handler and then looks at the last dialog.
 */
#include "ftp_peer.h"
#include "platform/ini.h"
#include "scripted_dialogs.h"
#include "sending/ui/frm_main_ftp.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using sendingtest::FtpPeer;
using sendingtest::readFile;
using sendingtest::writeFile;

class VentanaFtp : public ::testing::Test {
protected:
    // The saved connection lives in the process's data folder: each case starts and ends without it.
    void SetUp() override {
        // The window fills its fields from this file, so a leftover would break the check that a
        // new window starts with an empty server. A fatal failure further down in SetUp skips the
        // test body.
        QFile::remove(frmMainFTP::ArchivoSettings());
        ASSERT_TRUE(peer.ok());
        ASSERT_TRUE(QDir().mkpath(peer.path(QStringLiteral("docs/sub"))));
        writeFile(peer.path(QStringLiteral("docs/a.txt")), "contenido");
    }
    void TearDown() override { QFile::remove(frmMainFTP::ArchivoSettings()); }
    // Fills in the three fields and connects as a user would. The server's port travels inside the
    // server text, as host:port.
    void conecta(frmMainFTP& f) {
        f.txtServer->setText(QStringLiteral("127.0.0.1:") + peer.port());
        f.txtUser->setText(peer.user);
        f.txtPassword->setText(peer.password);
        f.cmdConnect_Click();
    }
    // Returns the first column in display order, including the ".." row, so size checks have to
    // count that row too.
    QStringList filas(const frmMainFTP& f) const {
        QStringList l;
        for (int i = 0; i < f.lv->topLevelItemCount(); ++i)
            l << f.lv->topLevelItem(i)->text(0);
        return l;
    }
    // Selects the one row whose name matches exactly. The ASSERT leaves only this helper, not the
    // calling test, so after a failed lookup the test goes on with the earlier selection.
    void elige(frmMainFTP& f, const QString& texto) {
        const auto items = f.lv->findItems(texto, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << texto.toStdString();
        f.lv->setCurrentItem(items[0]);
        items[0]->setSelected(true);
    }
    FtpPeer peer;
    testsupport::ScopedDialogs dialogos;
};

namespace {

TEST(VentanaFtpPiezas, ServerTextAndAttributes) {
    EXPECT_EQ(frmMainFTP::ServidorYPuerto(QStringLiteral("srv:2121")),
              std::make_pair(QStringLiteral("srv"), 2121));
    EXPECT_EQ(frmMainFTP::ServidorYPuerto(QStringLiteral(" srv ")),
              std::make_pair(QStringLiteral("srv"), 21));
    // A suffix that is not a number is kept as part of the host name, and the port falls back to
    // 21.
    EXPECT_EQ(frmMainFTP::ServidorYPuerto(QStringLiteral("srv:x")),
              std::make_pair(QStringLiteral("srv:x"), 21));
    cDirItem i;
    i.Archive = true;
    // One attribute set gives one " A " followed by eight " - " marks, so the text has nine slots
    // of three characters.
    EXPECT_EQ(frmMainFTP::TextoAtributos(i), QStringLiteral(" A ") + QStringLiteral(" - ").repeated(8));
}

TEST_F(VentanaFtp, ConnectingSavesTheSettingsWithoutTheClearPassword) {
    {
        // The inner scope destroys the first window before the settings are read, so the second
        // one can get its values only from what was saved.
        frmMainFTP f;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("No Conectado."));
        EXPECT_TRUE(f.txtServer->text().isEmpty());
        conecta(f);
        EXPECT_TRUE(
            f.windowTitle().startsWith(QStringLiteral("Conectado a 127.0.0.1 como usuario a la hora: ")));
        EXPECT_EQ(filas(f).first(), QStringLiteral(".."));
        EXPECT_TRUE(filas(f).contains(QStringLiteral("docs")));
    }
    QFile ini(frmMainFTP::ArchivoSettings());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains(peer.password.toUtf8()));
    frmMainFTP otra;
    EXPECT_EQ(otra.txtServer->text(), QStringLiteral("127.0.0.1:") + peer.port());
    EXPECT_EQ(otra.txtPassword->text(), peer.password);

    // Changing only the password leaves the server and user reloaded from the settings, so the
    // refused login is the sole cause of the dialog.
    otra.txtPassword->setText(QStringLiteral("mala"));
    dialogos->answer(platform::mb::Ok);
    otra.cmdConnect_Click();
    EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("No se pudo conectar"));
    EXPECT_EQ(dialogos->calls().back().title, QStringLiteral("Aviso al Operador"));
}

TEST_F(VentanaFtp, DoubleClicksBrowseAndDownload) {
    frmMainFTP f;
    conecta(f);
    elige(f, QStringLiteral("docs"));
    f.lv_DblClick();
    EXPECT_EQ(f.TxtDir->text(), QStringLiteral("/docs"));
    QStringList vistas = filas(f);
    // The parent row is checked for its first position and taken out; the rest is sorted because
    // the server's listing order is not part of the check.
    EXPECT_EQ(vistas.takeFirst(), QStringLiteral(".."));
    vistas.sort();
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("a.txt"), QStringLiteral("sub")}));
    const auto sub = f.lv->findItems(QStringLiteral("sub"), Qt::MatchExactly)[0];
    EXPECT_EQ(sub->text(1), QStringLiteral("< DIRECTORIO >"));
    EXPECT_TRUE(sub->text(2).isEmpty());
    const auto a = f.lv->findItems(QStringLiteral("a.txt"), Qt::MatchExactly)[0];
    // The size column shows bytes: "contenido" has 9.
    EXPECT_EQ(a->text(1), QStringLiteral("9"));

    // The listing as the user sees it.
    f.resize(700, 560);
    const QImage foto = f.grab().toImage();
    EXPECT_FALSE(foto.isNull());
    foto.save(peer.tmp.filePath(QStringLiteral("frmMainFTP.png")));

    const QString destino = peer.tmp.filePath(QStringLiteral("bajado.txt"));
    // The first answer is the path for the save dialog, the second closes the completion message.
    dialogos->answerFile(destino);
    dialogos->answer(platform::mb::Ok);
    elige(f, QStringLiteral("a.txt"));
    f.lv_DblClick();
    EXPECT_EQ(readFile(destino), QByteArray("contenido"));
    EXPECT_TRUE(dialogos->calls().back().text.startsWith(QStringLiteral("Bajada completada en ")));
    EXPECT_TRUE(dialogos->calls().back().text.endsWith(QStringLiteral(" Segundos.")));
    EXPECT_FALSE(f.pb->isVisible());

    elige(f, QStringLiteral(".."));
    f.lv_DblClick();
    EXPECT_EQ(f.TxtDir->text(), QStringLiteral("/"));
}

// A transfer reports every 255 bytes; the bar paints itself at once on each step it shows, which
// cost a large download more than the transfer: it follows at most every 50 ms.
TEST_F(VentanaFtp, TheBarFollowsALargeDownloadWithoutPaintingEveryStep) {
    // 8 << 20 is 8388608 bytes, about 32900 steps of 255, enough for painting on every step to
    // exceed the limit checked below.
    const QByteArray contenido(8 << 20, 'g');
    writeFile(peer.path(QStringLiteral("grande.bin")), contenido);
    frmMainFTP f;
    f.resize(700, 560);
    // The window must be shown, since a hidden bar receives no paint events to count.
    f.show();
    conecta(f);
    struct CuentaPintadas : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            // Returning false lets the event go on to the bar, so counting does not alter the
            // painting.
            return false;
        }
    } pintadas;
    f.pb->installEventFilter(&pintadas);
    const QString destino = peer.tmp.filePath(QStringLiteral("grande.bin"));
    dialogos->answerFile(destino);
    dialogos->answer(platform::mb::Ok);
    elige(f, QStringLiteral("grande.bin"));
    QElapsedTimer reloj;
    reloj.start();
    f.cmdDownload_Click();
    const qint64 ms = reloj.elapsed();
    EXPECT_TRUE(dialogos->calls().back().text.startsWith(QStringLiteral("Bajada completada en ")));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 8 MB arrays on a mismatch.
    EXPECT_TRUE(readFile(destino) == contenido);
    EXPECT_EQ(f.pb->maximum(), contenido.size());
    // Integer division rounds down to a whole step: 8388607 / 255 = 32896, and 32896 * 255 =
    // 8388480, which leaves 128 bytes. Subtracting 1 first makes an exact multiple give the step
    // before it: 510 would give 255.
    EXPECT_EQ(f.pb->value(), (contenido.size() - 1) / 255 * 255); // the last step before the end
    // One step each 50 ms at most, the first, the end and an update the window had queued.
    EXPECT_LE(pintadas.n, ms / 50 + 3) << ms << " ms";
}

TEST_F(VentanaFtp, CancelledSaveAndDeleteOnParentDoNothing) {
    frmMainFTP f;
    conecta(f);
    f.TxtDir->setText(QStringLiteral("/docs"));
    f.TxtDir_KeyPress(13);
    EXPECT_EQ(f.TxtDir->text(), QStringLiteral("/docs"));
    // Connecting may already have recorded dialogs, so later checks count from this baseline.
    const size_t antes = dialogos->calls().size();
    dialogos->answerFile(QString());
    elige(f, QStringLiteral("a.txt"));
    f.cmdDownload_Click();
    EXPECT_EQ(dialogos->calls().size(), antes + 1); // the file dialog only
    // The rows are "..", a.txt and sub, so the listing is still that of /docs.
    EXPECT_EQ(filas(f).size(), 3);

    elige(f, QStringLiteral(".."));
    f.cmdDelete_Click();
    EXPECT_EQ(dialogos->calls().size(), antes + 1);

    elige(f, QStringLiteral("a.txt"));
    dialogos->answer(platform::mb::Yes);
    dialogos->answer(platform::mb::Ok);
    f.cmdDelete_Click();
    // Index antes holds the file dialog, so antes + 1 is the confirmation and the last call is the
    // result message.
    EXPECT_EQ(dialogos->calls()[antes + 1].text,
              QStringLiteral("Esta usted seguro que desea eliminara.txt?"));
    EXPECT_EQ(dialogos->calls()[antes + 1].title, QStringLiteral("Delete?"));
    EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("El Archivo a.txt fue eliminado correctamente."));
    EXPECT_FALSE(QFile::exists(peer.path(QStringLiteral("docs/a.txt"))));
}

TEST_F(VentanaFtp, UploadRenameAndFolders) {
    frmMainFTP f;
    conecta(f);
    const QString local = peer.tmp.filePath(QStringLiteral("nuevo.bin"));
    // 600 bytes is not a multiple of 255, so the transfer ends in a partial block of 90 after two
    // full ones.
    writeFile(local, QByteArray(600, 'n'));
    dialogos->answerFile(local);
    dialogos->answer(platform::mb::Ok);
    f.cmdUpload_Click();
    EXPECT_TRUE(dialogos->calls().back().text.startsWith(QStringLiteral("Subida de archivos completa en ")));
    EXPECT_EQ(readFile(peer.path(QStringLiteral("nuevo.bin"))), QByteArray(600, 'n'));
    EXPECT_EQ(f.pb->maximum(), 600);

    elige(f, QStringLiteral("nuevo.bin"));
    // The spaces around the typed name must be dropped, as the file is looked up without them.
    dialogos->answerInput(QStringLiteral(" renombrado.bin "));
    dialogos->answer(platform::mb::Ok);
    f.cmdRename_Click();
    EXPECT_TRUE(QFile::exists(peer.path(QStringLiteral("renombrado.bin"))));

    dialogos->answerInput(QStringLiteral("carpeta"));
    dialogos->answer(platform::mb::Ok);
    f.cmdCreateDir_Click();
    EXPECT_EQ(dialogos->calls().back().text,
              QStringLiteral("El Directorio carpeta fue creado correctamente"));
    EXPECT_TRUE(QFileInfo(peer.path(QStringLiteral("carpeta"))).isDir());

    f.cmdDisconnect_Click();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("No Conectado"));
    EXPECT_EQ(f.lv->topLevelItemCount(), 0);
    // Without a connection the name is still asked for, and the failure shows only when the folder
    // is created, so both answers are needed.
    dialogos->answerInput(QStringLiteral("otra"));
    dialogos->answer(platform::mb::Ok);
    f.cmdCreateDir_Click();
    EXPECT_TRUE(dialogos->calls().back().text.startsWith(QStringLiteral("CreateFTPDirectory error code: ")));
}

} // namespace

// With the server gone, refreshing says why instead of showing an empty list.
TEST_F(VentanaFtp, ARefreshWithTheServerGoneSaysWhy) {
    frmMainFTP f;
    conecta(f);
    ASSERT_TRUE(filas(f).contains(QStringLiteral("docs")));
    peer.proc.kill();
    // kill() returns before the process has ended; waiting ensures that the refresh meets a dead
    // server and not one still able to answer.
    ASSERT_TRUE(peer.proc.waitForFinished(5000));
    dialogos->answer(platform::mb::Ok);
    f.cmdRefresh->click();
    // Fatal on purpose: calling back() on an empty list would be undefined behaviour.
    ASSERT_FALSE(dialogos->calls().empty());
    const auto& aviso = dialogos->calls().back();
    EXPECT_TRUE(aviso.text.startsWith(QStringLiteral("FtpFindFirstFile error code: ")))
        << aviso.text.toStdString();
    EXPECT_EQ(aviso.icon(), platform::mb::Critical);
    EXPECT_EQ(aviso.title, QStringLiteral("Aviso al Operador"));
    // Even the ".." row is gone, so no old listing remains that could pass for a current one.
    EXPECT_EQ(f.lv->topLevelItemCount(), 0);
}
