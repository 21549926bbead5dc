// "Agregar" of the send form through the program's own file dialog, typed into the folder that
// holds the database in use: listing it names every file's type without reading the files (the
// stock dialog read each one, and closing it dropped every lock the program held on the
// database), and the database or its side files chosen are refused before anything reads them.
#include "base_fixture.h"
#include "candados.h"

#include "platform/ui/widget_dialogs.h"
#include "sending/ui/frm_enviar.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The scripted service with the real file dialog in place of the scripted choice.
class ConDialogoDeArchivos : public testsupport::ScriptedDialogs {
public:
    QString fileDialog(const platform::FileDialogRequest& r) override { return m_real->fileDialog(r); }
    QStringList fileDialogMultiple(const platform::FileDialogRequest& r) override {
        return m_real->fileDialogMultiple(r);
    }

private:
    std::shared_ptr<platform::DialogService> m_real = platform::makeWidgetDialogService();
};

using testsupport::otroProgramaSqlite;

class AgregarAdjunto : public sendingtest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        previo = platform::DialogService::install(servicio);
    }
    void TearDown() override {
        platform::DialogService::install(previo);
        ConBase::TearDown();
    }
    std::shared_ptr<ConDialogoDeArchivos> servicio = std::make_shared<ConDialogoDeArchivos>();
    std::shared_ptr<platform::DialogService> previo;
};

TEST_F(AgregarAdjunto, TheDatabaseFolderIsListedWithoutTouchingItAndTheDatabaseIsRefused) {
    const QString base = dir.filePath(QStringLiteral("pagos.db"));
    const QString pdf = dir.filePath(QStringLiteral("orden.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 orden");
    }
    const qint64 pid = QCoreApplication::applicationPid();
    ASSERT_TRUE(testsupport::tieneCandado(pid, base));
    ASSERT_TRUE(QFileInfo::exists(base + QStringLiteral("-wal")));

    FrmEnviar f;
    f.Cargar();
    f.show();
    QStringList tipos;
    bool candadoListando = false, visto = false, quedoAbierto = false;
    QTimer reloj;
    reloj.setInterval(50);
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialogo || visto) return;
        visto = true;
        // However the script ends, the dialog does not stay open waiting for keys nobody types.
        const auto cierra = qScopeGuard([&] {
            if (!dialogo->isVisible()) return;
            quedoAbierto = true;
            dialogo->reject();
        });
        // The clerk types the folder into the file name and presses Enter, then waits for the list.
        auto* nombre = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(nombre);
        // Keys reach the dialog once its window is active; on a loaded machine the timer may
        // find it before that, and typed then the name box has no focus: the dialog keeps every
        // folder the path passes through ("/", "/tmp") selected and Enter opens "/".
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialogo));
        nombre->setFocus();
        ASSERT_TRUE(nombre->hasFocus());
        QTest::keyClicks(nombre, dir.path());
        QTest::keyClick(nombre, Qt::Key_Return);
        ASSERT_EQ(dialogo->directory().absolutePath().toStdString(), QDir(dir.path()).absolutePath().toStdString());
        auto* modelo = dialogo->findChild<QFileSystemModel*>();
        ASSERT_TRUE(modelo);
        QDeadlineTimer plazo(10000);
        for (;;) {
            tipos.clear();
            for (const char* lado : {"", "-wal", "-shm"}) {
                const QModelIndex i = modelo->index(base + QLatin1String(lado));
                (void)modelo->data(i, Qt::DecorationRole);
                tipos << modelo->type(i);
            }
            if (!tipos.contains(QString()) || plazo.hasExpired()) break;
            QTest::qWait(50);
        }
        QTest::qWait(300); // whatever else the listing does
        candadoListando = testsupport::tieneCandado(pid, base);
        // The database, a side file and a document chosen at once.
        nombre->setFocus();
        nombre->selectAll();
        QTest::keyClicks(nombre, QStringLiteral("\"pagos.db\" \"pagos.db-wal\" \"orden.pdf\""));
        QTest::keyClick(nombre, Qt::Key_Return);
    });
    reloj.start();
    f.cmdBrowse->click();
    reloj.stop();

    ASSERT_TRUE(visto);
    EXPECT_FALSE(quedoAbierto) << "the file dialog was still open after the last Enter";
    EXPECT_FALSE(tipos.contains(QString())) << tipos.join(u'|').toStdString();
    EXPECT_TRUE(candadoListando);
    EXPECT_TRUE(testsupport::tieneCandado(pid, base));
    EXPECT_EQ(f.txtAttach->text().toStdString(), pdf.toStdString());
    int rechazos = 0;
    for (const auto& c : servicio->calls())
        rechazos += c.text.contains(QStringLiteral("No se puede adjuntar la base de datos en uso")) ? 1 : 0;
    EXPECT_EQ(rechazos, 2);
    // Another program reads and closes: the program still holds the file, its -wal stays.
    EXPECT_EQ(otroProgramaSqlite(base, QStringLiteral("SELECT 1;")), QStringLiteral("1"));
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("-wal")));
    f.hide();
}

} // namespace
