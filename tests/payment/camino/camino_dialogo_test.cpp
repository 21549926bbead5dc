// An order saved with "Compartir" on opens the send form; its "Agregar" lists the folder that holds
// the database with the program's own file dialog. Then another program reads the file and closes
// it, a second order is saved and the program is killed: both orders are in the file. The stock
// dialog read every file it listed to name its type, which dropped the program's locks; the
// reader then folded and deleted the -wal the second order went into.
#include "camino_fixture.h"

#include "candados.h"

#include "platform/ui/widget_dialogs.h"
#include "sending/ui/frm_enviar.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QScopeGuard>

namespace caminotest {
namespace {

// The scripted answers, with the program's real file dialog in place of a scripted choice.
class ConDialogoDeArchivos : public platform::DialogService {
public:
    explicit ConDialogoDeArchivos(testsupport::ScriptedDialogs& guion) : m_guion(guion) {}
    int msgBox(const QString& text, int style, const QString& title) override {
        return m_guion.msgBox(text, style, title);
    }
    std::optional<QString> inputBox(const QString& p, const QString& t, const QString& d) override {
        return m_guion.inputBox(p, t, d);
    }
    void timedNotice(const QString& text, const QString& title, int ms) override {
        m_guion.timedNotice(text, title, ms);
    }
    std::optional<QDate> dateDialog(const platform::DateDialogRequest& r) override { return m_guion.dateDialog(r); }
    QString fileDialog(const platform::FileDialogRequest& r) override { return m_real->fileDialog(r); }
    QStringList fileDialogMultiple(const platform::FileDialogRequest& r) override {
        return m_real->fileDialogMultiple(r);
    }

private:
    testsupport::ScriptedDialogs& m_guion;
    std::shared_ptr<platform::DialogService> m_real = platform::makeWidgetDialogService();
};

using testsupport::otroProgramaSqlite;

// What a SIGKILL at this instant leaves, read by a fresh process of the program's SQL tool.
std::string trasMatar(const QString& ruta, const QString& sql) {
    QTemporaryDir foto;
    const QString copia = testsupport::copiaComoTrasMatar(ruta, foto.path());
    return (copia.isEmpty() ? QStringLiteral("<sin copia>") : pagosSql(copia, sql)).toStdString();
}

class CaminoDialogo : public CaminoPago {
protected:
    void TearDown() override {
        FrmEnviar::MuestraModal = nullptr;
        if (previo) platform::DialogService::install(previo);
        CaminoPago::TearDown();
    }

    // The cost-centre window accepted as it shows; the file dialog typed into the database's
    // folder, its list looked at whole, then cancelled. Any other modal window is unexpected.
    void atiendeVentanas() {
        auto* reloj = new QTimer(frm);
        QObject::connect(reloj, &QTimer::timeout, frm, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            if (auto* d = qobject_cast<FrmConfirmaCCosto*>(w)) {
                d->CmdAceptar->click();
                return;
            }
            if (auto* d = qobject_cast<QFileDialog*>(w)) {
                // Its waits let this timer run again: one look at a time.
                if (mirando) return;
                mirando = true;
                {
                    const auto fin = qScopeGuard([this] { mirando = false; });
                    listaDialogo(*d);
                }
                d->reject();
                return;
            }
            ADD_FAILURE() << "unexpected window " << w->metaObject()->className() << " "
                          << w->windowTitle().toStdString();
            w->close();
        });
        reloj->start(20);
    }

    void listaDialogo(QFileDialog& d) {
        auto* nombre = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* modelo = d.findChild<QFileSystemModel*>();
        ASSERT_TRUE(nombre && modelo);
        // Keys typed before the dialog's window is active find the name box without the focus,
        // and Enter then opens "/" instead of the folder.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        nombre->setFocus();
        ASSERT_TRUE(nombre->hasFocus());
        QTest::keyClicks(nombre, QFileInfo(ruta).absolutePath());
        QTest::keyClick(nombre, Qt::Key_Return);
        EXPECT_EQ(d.directory().absolutePath(), QFileInfo(ruta).absolutePath());
        QDeadlineTimer plazo(10000);
        for (;;) {
            tipos.clear();
            for (const char* lado : {"", "-wal", "-shm"}) {
                const QModelIndex i = modelo->index(ruta + QLatin1String(lado));
                (void)modelo->data(i, Qt::DecorationRole);
                tipos << modelo->type(i);
            }
            if (!tipos.contains(QString()) || plazo.hasExpired()) break;
            QTest::qWait(50);
        }
        QTest::qWait(300);
        candadoListando = testsupport::tieneCandado(QCoreApplication::applicationPid(), ruta);
    }

    QStringList tipos;
    bool candadoListando = false;
    bool mirando = false;
    std::shared_ptr<platform::DialogService> previo;
};

TEST_F(CaminoDialogo, TheSendFormsFileDialogOnTheDatabaseFolderLosesNoOrder) {
    previo = platform::DialogService::install(std::make_shared<ConDialogoDeArchivos>(*dialogos));
    abreVentana();
    atiendeVentanas();
    pulsa(QStringLiteral("COMPARTIR"));
    ASSERT_TRUE(frm->CompartirChecked());
    int envios = 0;
    FrmEnviar::MuestraModal = [&](FrmEnviar& f) {
        ++envios;
        f.show();
        // The first time: "Agregar", the database's folder listed, cancelled; the form closed.
        if (envios == 1) f.cmdBrowse->click();
        f.cmdExit->click();
    };
    EXPECT_TRUE(testsupport::tieneCandado(QCoreApplication::applicationPid(), ruta));

    const QString primera = grabaOrdenContado(QStringLiteral("00001301"));
    ASSERT_EQ(envios, 1);
    EXPECT_FALSE(tipos.contains(QString())) << tipos.join(u'|').toStdString();
    EXPECT_TRUE(candadoListando);
    EXPECT_TRUE(testsupport::tieneCandado(QCoreApplication::applicationPid(), ruta));

    // Another program reads and closes; the program's -wal stays the file's.
    EXPECT_EQ(otroProgramaSqlite(ruta, QStringLiteral("SELECT COUNT(*) > 0 FROM sqlite_master;")),
              QStringLiteral("1"));
    EXPECT_TRUE(QFileInfo::exists(ruta + QStringLiteral("-wal")));

    const QString segunda = grabaOrdenContado(QStringLiteral("00001302"));
    ASSERT_EQ(envios, 2);
    ASSERT_NE(segunda, primera);
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante IN (%1, %2)")
                        .arg(db::sqlLiteral(primera), db::sqlLiteral(segunda))),
              QStringLiteral("2"));
    // Killed right now: both orders are in what is on disk.
    EXPECT_EQ(trasMatar(ruta, QStringLiteral("SELECT COUNT(*) AS N FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante "
                                             "IN ('%1', '%2')\nGO\nPRAGMA integrity_check")
                                  .arg(primera, segunda)),
              "N\n2\nintegrity_check\nok");
}

} // namespace
} // namespace caminotest
