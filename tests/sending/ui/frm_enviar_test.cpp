/*
 * Drives the send form FrmEnviar as a clerk would and checks what leaves the program. Mails go to
 * a local SMTP process, documents to a local FTP peer, WhatsApp requests to a recording launcher,
 * and message boxes to scripted dialogs. A test usually fills `estado`, calls Cargar, shows the
 * form, acts through keys, clicks or handlers, and then reads the peer, the log view or the
 * widgets. Dialog answers are queued before the action that asks. Several settings are
 * process-wide, so whoever changes one puts it back.
 */
#include "formkit/dll_texto.h"
#include "herramientas.h"
#include "pantalla_wm.h"
#include "platform/ui/widget_dialogs.h"
#include "base_fixture.h"
#include "core/login_context.h"
#include "core/modglobal_files.h"
#include "db/session.h"
#include "ext/ext_funciones.h"
#include "ftp_peer.h"
#include "platform/ini.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "sending/ui/frm_enviar.h"
#include "controls/toolbar/utilbrix.h"
#include "smtp_peer.h"
#include "widgets/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QProcess>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

// Gives each test its own mail server and program folder, and writes the settings that lead the
// form to them. The base fixture supplies the database and the scripted dialogs, so its SetUp runs
// first and its TearDown last.
class VentanaEnviar : public sendingtest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        ASSERT_TRUE(smtp.ok());
        // Starts from no ini file, so keys left by an earlier test cannot change this one; PutIni
        // further down writes the one key needed here.
        QFile::remove(platform::paths::dataFile(QStringLiteral("pagos.ini")));
        QDir().mkpath(programa.filePath(QStringLiteral("config")));
        // QFile::copy does not overwrite, which is fine here because the program folder is new for
        // each test.
        ASSERT_TRUE(QFile::copy(QStringLiteral(PAGOS_CONFIG_DIR "/correo.ini"),
                                programa.filePath(QStringLiteral("config/correo.ini"))));
        platform::paths::setProgramFolderForTests(programa.path());
        // The toolbar's icons, where the program keeps them.
        QDir().mkpath(programa.filePath(QStringLiteral("img_menu")));
        for (const QFileInfo& i :
             QDir(QStringLiteral(PAGOS_IMG_MENU)).entryInfoList({QStringLiteral("*.png")}))
            QFile::copy(i.filePath(), programa.filePath(QStringLiteral("img_menu/") + i.fileName()));
        // The certificate path comes from the peer's first output line, so this must follow the
        // ok() check.
        platform::PutIni(platform::paths::dataFile(QStringLiteral("pagos.ini")), QStringLiteral("Correo"),
                         QStringLiteral("ArchivoCA"), smtp.cert);
        ModGlobal::gUsuarioSistema = QStringLiteral("ANA");
        // The form finds its account by the user name, hence the same 'ANA' as in gUsuarioSistema.
        // The server column says 'OTRO' and the address itself stands in email_ServerOtro.
        // email_de differs from the login, which lets tests tell which of the two the sender box
        // shows.
        ejecuta(gDB(),
                QStringLiteral(
                    "INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, eMail_Server, email_usuario, email_Password, "
                    "email_ServerOtro, email_de) VALUES ('ANA', 'PAGOS', 'OTRO', %1, %2, '127.0.0.1', "
                    "'tesoreria@empresa.com.ar')")
                    .arg(lit(smtp.user), lit(gFunciones().Cifra(smtp.password))));
        // The port goes into the general settings table and not into the user's row; it is
        // whatever the peer reported on starting.
        ejecuta(gDB(), QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', "
                                      "'email_puerto', '%1')")
                           .arg(smtp.port));
    }
    void TearDown() override {
        // Both settings are global and would otherwise outlive the temporary folder and the user
        // row they refer to.
        platform::paths::setProgramFolderForTests({});
        ModGlobal::gUsuarioSistema.clear();
        ConBase::TearDown();
    }
    sendingtest::SmtpPeer smtp;
    QTemporaryDir programa;
};

namespace {

// Every routine finds the mail boxes by their column: the array's places are the old ones, the
// message (a multi-line box) leaves a gap.
TEST_F(VentanaEnviar, MailBoxesFoundByTheirColumn) {
    FrmEnviar f;
    f.estado.Para = QStringLiteral("proveedor@x.com");
    f.estado.RutaImagen = QStringLiteral("/tmp/firma.png");
    f.Cargar();
    // The names are written in mixed case on purpose: the lookup must ignore case. Place 3 is the
    // gap, so the picture's path sits at 4.
    const std::pair<const char*, int> casos[] = {{"De", 0}, {"para", 1}, {"ASUNTO", 2}, {"RutaImagen", 4}};
    for (const auto& [columna, indice] : casos)
        EXPECT_EQ(gTexto().ClsID(QString::fromLatin1(columna), f.txtfields, false), indice) << columna;
    EXPECT_EQ(gTexto().Campo(QStringLiteral("Para"), f.txtfields)->text(), QStringLiteral("proveedor@x.com"));
    // Compares pointers: the box found by column has to be the very widget the form also exposes
    // under its own name.
    EXPECT_EQ(gTexto().Campo(QStringLiteral("RutaImagen"), f.txtfields), f.txtRutaImagen);
    EXPECT_EQ(f.txtRutaImagen->text(), QStringLiteral("/tmp/firma.png"));
}

// Takes the mail layout through F2 twice: first without a subject, which must warn and send
// nothing, then with one, which must send and close the form.
TEST_F(VentanaEnviar, KeysByLayoutAndAScreenshot) {
    FrmEnviar f;
    f.estado.Para = QStringLiteral("proveedor@x.com");
    f.estado.MostrarAntes = true;
    f.Cargar();
    f.show();
    // The sender comes from email_de in the user's row, not from the login address.
    EXPECT_EQ(f.txtfields[0]->text(), QStringLiteral("tesoreria@empresa.com.ar"));
    f.txtMensaje->setPlainText(QStringLiteral("Adjuntamos la orden de pago."));
    const QImage foto = f.grab().toImage();
    EXPECT_FALSE(foto.isNull());
    // PAGOS_CAPTURAS keeps the picture for a look by eye.
    const QString carpeta = qEnvironmentVariable("PAGOS_CAPTURAS", dir.path());
    EXPECT_TRUE(foto.save(QDir(carpeta).filePath(QStringLiteral("FrmEnviar.png"))));

    // The answer has to be waiting before the key is pressed, since the form asks during the key's
    // handling.
    dialogos->answer(platform::mb::Ok);
    QTest::keyClick(&f, Qt::Key_F2);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("Debe informar el asunto del mensaje"));
    EXPECT_TRUE(smtp.correos().isEmpty());

    f.txtfields[2]->setText(QStringLiteral("Orden de pago"));
    QTest::keyClick(&f, Qt::Key_F2);
    EXPECT_EQ(smtp.correos().size(), 1);
    EXPECT_FALSE(f.isVisible()); // a send closes the form
    EXPECT_TRUE(f.estado.pSalir);
}

// The first form is closed by Escape and the second sends from the toolbar. The automatic-send
// state is a static that outlives the forms: it reads 2 after the closing and 1 after a send with
// the box ticked, so the second check also proves that it changed.
TEST_F(VentanaEnviar, EscapeClosesAndToolbarSends) {
    FrmEnviar f;
    f.Cargar();
    f.show();
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(FrmEnviarWeb::gEstadoEnvioAutomatico, 2);

    FrmEnviar g;
    g.estado.Para = QStringLiteral("a@x.com");
    g.estado.Asunto = QStringLiteral("hola");
    g.Cargar();
    g.show();
    g.ChkAutomatico->setChecked(true);
    // The item name arrives in lower case here and in capitals elsewhere in these tests; both must
    // reach the same action.
    g.UtilBrix1_click(QStringLiteral("enviar"));
    EXPECT_EQ(smtp.correos().size(), 1);
    EXPECT_EQ(FrmEnviarWeb::gEstadoEnvioAutomatico, 1);
}

// Goes through the WhatsApp layout on one form: entering it, the keys that act in it, the picture
// viewer, and the way back to mail. Keys mean different things by layout, so Escape, which closes
// the mail layout, must leave this one open.
TEST_F(VentanaEnviar, WhatsappLayoutKeys) {
    // The recording launcher keeps the request, so no browser is started and the address can be
    // read.
    auto lanzador = std::make_shared<platform::RecordingLauncher>();
    auto previo = platform::Launcher::install(lanzador);
    FrmEnviar f;
    f.estado.Asunto = QStringLiteral("Orden 12");
    f.Cargar();
    f.show();
    f.UtilBrix1_click(QStringLiteral("Whatsapp"));
    EXPECT_TRUE(f.EnWhatsapp());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Formulario Envio de Whatsapp"));
    EXPECT_EQ(f.txtMensajeWhatsapp->toPlainText(), QStringLiteral("\nOrden 12\n"));
    QTest::keyClick(&f, Qt::Key_Escape); // nothing in this layout
    EXPECT_TRUE(f.isVisible());
    f.txtParaWhatsapp->setText(QStringLiteral("11 5555 6666"));
    QTest::keyClick(&f, Qt::Key_F2);
    ASSERT_EQ(lanzador->requests.size(), 1u);
    // The blanks are dropped and +549 is put in front: "11 5555 6666" becomes +5491155556666, with
    // the plus sign encoded as %2B.
    EXPECT_TRUE(lanzador->requests[0].target.contains(QStringLiteral("phone=%2B5491155556666")));
    // A contact lookup that chose nothing empties the number box.
    f.estado.Consulta = [](const QString&, const QString&, bool) { return std::optional<QStringList>(); };
    QTest::keyClick(&f, Qt::Key_F5);
    EXPECT_EQ(f.txtParaWhatsapp->text(), QString());
    // Takes the lookup away again, so the rest of the test runs without one.
    f.estado.Consulta = {};
    // Viewing with no picture does nothing; a cancelled search changes nothing.
    QString vista;
    // The viewer is a static hook and this lambda refers to a local variable, so it has to be
    // cleared before the test ends.
    FrmEnviar::MuestraImagen = [&](const QString& r) { vista = r; };
    f.cmdAbrirImg_Click();
    EXPECT_TRUE(vista.isEmpty());
    // An empty file name stands for a cancelled choice.
    dialogos->answerFile(QString());
    f.CmdBuscar_Click();
    f.estado.RutaImagen = QStringLiteral("/tmp/x.bmp");
    f.cmdAbrirImg_Click();
    EXPECT_EQ(vista, QStringLiteral("/tmp/x.bmp"));
    FrmEnviar::MuestraImagen = {};
    f.UtilBrix1_click(QStringLiteral("EMAIL"));
    EXPECT_FALSE(f.EnWhatsapp());
    EXPECT_TRUE(f.txtfields[1]->isVisible());
    platform::Launcher::install(previo);
}

// The contact boxes show their place-holders as grey text of their own.
TEST_F(VentanaEnviar, ContactLinePlaceHoldersAndFocus) {
    // The job is left empty on purpose: for a known contact that box must show its place-holder
    // while the name and telephone show stored data.
    ejecuta(gDB(),
            QStringLiteral("INSERT INTO MA_CONTACTOS (Nombre_y_Apellido, Cargo, CELULAR, EMail) VALUES "
                           "('Ana Ruiz', '', '381 555-1234', 'ana@x.com')"));
    // The place-holder is real text in the box, so text() alone cannot tell it from a typed value.
    // The grey of disabled text is the mark that separates the two.
    auto gris = [](const QLineEdit* c) {
        return c->palette().color(QPalette::Text) ==
               QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    };
    FrmEnviar f;
    f.estado.Para = QStringLiteral("ana@x.com");
    f.Cargar();
    EXPECT_EQ(f.TxtNombre->text(), QStringLiteral("Ana Ruiz"));
    EXPECT_FALSE(gris(f.TxtNombre));
    EXPECT_EQ(f.TxtCargo->text(), QStringLiteral("Ingrese el Cargo"));
    EXPECT_TRUE(gris(f.TxtCargo));
    EXPECT_EQ(f.TxtTelefono->text(), QStringLiteral("381 555-1234"));

    // An unknown address: the name box empty and focused, the others with their place-holders.
    FrmEnviar g;
    g.estado.Para = QStringLiteral("nadie@x.com");
    g.Cargar();
    g.show();
    EXPECT_EQ(g.TxtNombre->text(), QString());
    EXPECT_FALSE(gris(g.TxtNombre));
    EXPECT_EQ(g.focusWidget(), g.TxtNombre);
    EXPECT_EQ(g.TxtTelefono->text(), QStringLiteral("Ingrese el Celular"));
    // Hands the box a focus event directly. The real focus does not move, so this part works
    // without an active window.
    auto foco = [](QWidget* w, QEvent::Type t) {
        QFocusEvent e(t, Qt::TabFocusReason);
        QApplication::sendEvent(w, &e);
    };
    foco(g.TxtCargo, QEvent::FocusIn);
    EXPECT_EQ(g.TxtCargo->text(), QString());
    EXPECT_FALSE(gris(g.TxtCargo));
    foco(g.TxtCargo, QEvent::FocusOut);
    EXPECT_EQ(g.TxtCargo->text(), QStringLiteral("Ingrese el Cargo"));
    EXPECT_TRUE(gris(g.TxtCargo));
    foco(g.TxtCargo, QEvent::FocusIn);
    g.TxtCargo->setText(QStringLiteral(" "));
    foco(g.TxtCargo, QEvent::FocusOut);
    EXPECT_EQ(g.TxtCargo->text(), QStringLiteral(" ")); // a blank is a value
    // Up goes back along the line.
    g.TxtTelefono->setFocus();
    // The line runs name, job, telephone, so two presses from the telephone end at the name.
    QTest::keyClick(g.TxtTelefono, Qt::Key_Up);
    EXPECT_EQ(g.focusWidget(), g.TxtCargo);
    QTest::keyClick(g.TxtCargo, Qt::Key_Up);
    EXPECT_EQ(g.focusWidget(), g.TxtNombre);
    // Leaving "Para" with a known address fills the line.
    g.txtfields[1]->setText(QStringLiteral("ana@x.com"));
    foco(g.txtfields[1], QEvent::FocusOut);
    // Lets queued events run before the check, so that work put off on leaving the box is done by
    // then.
    QApplication::processEvents();
    EXPECT_EQ(g.TxtNombre->text(), QStringLiteral("Ana Ruiz"));

    // A new address sent with only the name typed: the place-holders are saved as nothing.
    FrmEnviar h;
    h.estado.Para = QStringLiteral("nuevo@x.com");
    h.estado.Asunto = QStringLiteral("Orden de pago");
    h.Cargar();
    h.show();
    // The job and telephone boxes are not touched and still hold their grey texts when the form is
    // sent.
    h.TxtNombre->setText(QStringLiteral("Juan Perez"));
    h.cmdSend_Click();
    ASSERT_EQ(smtp.correos().size(), 1);
    db::Recordset rs = gDB().gCnn.Execute(QStringLiteral(
        "SELECT Nombre_y_Apellido, Cargo, CELULAR FROM MA_CONTACTOS WHERE EMail = 'nuevo@x.com'"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("Juan Perez"));
    // The place-holder must not reach the table. toString() gives an empty text for a null as
    // well, so the check accepts either form of nothing.
    EXPECT_EQ(rs.Fields(1).Value().toString(), QString());
    EXPECT_EQ(rs.Fields(2).Value().toString(), QString());
}

// A new address typed in "Para" and one click on Enviar: the mail goes. Tab out of "Para" still
// takes the clerk to the contact's name.
TEST_F(VentanaEnviar, OneClickOnEnviarSendsToANewAddress) {
    FrmEnviar f;
    f.estado.Asunto = QStringLiteral("Orden de pago");
    f.Cargar();
    f.show();
    // Focus events are delivered properly only to an active window, and the whole test turns on
    // what happens when "Para" loses the focus.
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QLineEdit* para = f.txtfields[1];
    para->setFocus();
    QTest::keyClicks(para, QStringLiteral("desconocido@x.com"));
    QTest::keyClick(para, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(f.focusWidget(), f.TxtNombre) << "Tab leads to the name of a new contact";

    // A click elsewhere goes where it was aimed, the contact line filled all the same.
    para->setFocus();
    QTest::keyClicks(para, QStringLiteral(".ar"));
    // Here the focus leaves by mouse and not by Tab, so filling the contact line must not pull it
    // to the name box.
    QTest::mouseClick(f.txtfields[2], Qt::LeftButton, {}, f.txtfields[2]->rect().center());
    QApplication::processEvents();
    EXPECT_EQ(f.focusWidget(), f.txtfields[2]) << "the click on Asunto is not taken away";

    // A message of the form opens over the form, not over the window behind it.
    QWidget detras;
    // Sets another window as the dialogs' parent, then hides and shows the form so that it takes
    // that place while `detras` is the one to give back.
    platform::DialogService::setParentWindow(&detras);
    f.hide();
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.txtfields[2]->clear();
    QTest::keyClick(&f, Qt::Key_F2);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("Debe informar el asunto del mensaje"));
    EXPECT_EQ(dialogos->calls()[0].parent, &f);
    f.txtfields[2]->setText(QStringLiteral("Orden de pago"));

    para->setFocus();
    ASSERT_TRUE(para->hasFocus());
    const int enviar = f.UtilBrix1->FindItem(QStringLiteral("ENVIAR"));
    ASSERT_GE(enviar, 0);
    // The item's place is kept in layout units; it is turned into pixels to find the middle of the
    // button's face.
    const QPoint donde = f.UtilBrix1->toPixels(f.UtilBrix1->placement(enviar).face).center();
    // As the X server hands a quick click over: the release already waits in the queue while the
    // press is delivered (posted here when the press takes the focus from "Para"). Leaving "Para"
    // reads the database, which lets queued events run; the release must still come after its
    // press.
    QTest::qWait(60);
    const QPointF global = f.UtilBrix1->mapToGlobal(QPointF(donde));
    // Waits on "Para" for the focus to leave and at that moment posts the mouse release to the
    // toolbar. Clearing `ventana` makes it fire once, and returning false lets the box still
    // handle its own event.
    struct SueltaEnCola : QObject {
        QWidget* ventana;
        QPointF local, global;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::FocusOut && ventana) {
                // postEvent takes ownership of the event, so it must come from new and is not
                // deleted here.
                QCoreApplication::postEvent(ventana, new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                                     Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
                ventana = nullptr;
            }
            return false;
        }
    } suelta;
    suelta.ventana = f.UtilBrix1;
    suelta.local = QPointF(donde);
    suelta.global = global;
    para->installEventFilter(&suelta);
    // Only the press is sent by hand; the release comes from the filter. A full mouseClick would
    // send its release after the press had been handled and would miss the case.
    QTest::mousePress(f.UtilBrix1, Qt::LeftButton, {}, donde);
    // Two rounds, so that events posted while the first one runs also get their turn.
    QApplication::processEvents();
    QApplication::processEvents();
    para->removeEventFilter(&suelta);
    ASSERT_EQ(smtp.correos().size(), 1) << "the first click sends";
    EXPECT_EQ(smtp.sobre(1)[QStringLiteral("to")].toArray().toVariantList(),
              QVariantList{QStringLiteral("desconocido@x.com.ar")});
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(platform::DialogService::parentWindow(), &detras) << "given back when the form closes";
    // `detras` is a local window, so the global pointer to it is dropped before it goes out of
    // scope.
    platform::DialogService::setParentWindow(nullptr);
}

// Through the external program: an address that cannot be one is named and nothing is started.
TEST_F(VentanaEnviar, TheExternalProgramIsNotGivenAMalformedAddress) {
    // With this setting the form hands the mail to an external program instead of the SMTP server.
    ejecuta(gDB(), QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', "
                                  "'eMail_Outlook', 'SI')"));
    const QString llamado = dir.filePath(QStringLiteral("llamado.txt"));
    const QString ruta = programa.filePath(QStringLiteral("enviar_pdf_outlook"));
    // A small script stands in for that program and writes its arguments to a file. The file's
    // existence shows that it was started, its content with what.
    sendingtest::writeFile(ruta, QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(llamado).toUtf8());
    // A file just written is not executable, and without this permission the second half of the
    // test could not start it.
    QFile(ruta).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    FrmEnviar f;
    f.estado.Asunto = QStringLiteral("Orden de pago");
    f.estado.MostrarAntes = true;
    f.Cargar();
    f.show();
    // One good address and one with a blank inside: the whole send must stop, and the message must
    // name only the bad one.
    f.txtfields[1]->setText(QStringLiteral("compras@maderera.example;juan perez@x.com"));
    dialogos->answer(platform::mb::Ok);
    f.UtilBrix1_click(QStringLiteral("ENVIAR"));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("La dirección de correo no es válida: juan perez@x.com. Corríjala y vuelva a "
                             "intentarlo."));
    EXPECT_FALSE(QFile::exists(llamado)) << "the program was started";
    // The road's caption reads whole, its bottom not cut.
    auto* usa = f.findChild<QLabel*>(QStringLiteral("lblinfo2"));
    ASSERT_NE(usa, nullptr);
    EXPECT_TRUE(usa->isVisible());
    // A label lower than its size hint would cut the text. The next check asks the same of the
    // frame around it; the 1 is added because bottom() is the last row inside the rectangle.
    EXPECT_GE(usa->height(), usa->sizeHint().height());
    EXPECT_GE(usa->parentWidget()->height(), usa->geometry().bottom() + 1);
    const QRect enForm(usa->mapTo(&f, QPoint(0, 0)), usa->size());
    const QObjectList hermanos = f.children();
    // Among siblings, later children are drawn over earlier ones, so only those after the
    // caption's frame can hide it. Separate windows and hidden widgets are passed over.
    for (qsizetype i = hermanos.indexOf(usa->parentWidget()) + 1; i < hermanos.size(); ++i)
        if (auto* w = qobject_cast<QWidget*>(hermanos[i]); w && w->isVisible() && !w->isWindow()) {
            EXPECT_FALSE(w->geometry().intersects(enForm)) << w->objectName().toStdString() << " covers it";
        }
    EXPECT_TRUE(f.isVisible()) << "the form stays for the clerk to mend the address";

    // Mended, the same click starts it with the addresses.
    f.txtfields[1]->setText(QStringLiteral("compras@maderera.example;juan.perez@x.com"));
    f.UtilBrix1_click(QStringLiteral("ENVIAR"));
    // Nothing waits between the click and this check, so the test relies on the form letting the
    // program finish before the handler returns.
    ASSERT_TRUE(QFile::exists(llamado));
    EXPECT_TRUE(sendingtest::readFile(llamado).contains("juan.perez@x.com"));
}

// Checks sizes and places in the layout's own unit for three ways of loading the form, then the
// WhatsApp layout and its copy button. The expected values pass through the same conversion as the
// form's, so the test does not depend on the screen's resolution.
TEST_F(VentanaEnviar, TwipLayoutAndCopyingTheWhatsappText) {
    // A twip is 1/1440 of an inch: at 96 dots an inch 15 of them make a pixel, and 12045 give 803.
    auto tw = [](int t) { return widgets::twipsToPixels(t); };
    FrmEnviar f;
    f.Cargar();
    EXPECT_EQ(f.size(), QSize(tw(12045), tw(10185)));
    EXPECT_EQ(f.Frame5->geometry(), QRect(tw(120), tw(1320), tw(11775), tw(1215)));
    // This frame ends at 2520 + 6735 = 9255, below the top of the next one at 9000; the overlap is
    // part of the expected layout.
    EXPECT_EQ(f.Frame3->geometry(), QRect(tw(120), tw(2520), tw(11775), tw(6735)));
    EXPECT_EQ(f.Frame4->geometry(), QRect(tw(120), tw(9000), tw(11775), tw(1095)));
    EXPECT_EQ(f.txtMensaje->height(), tw(5460));
    // With the page of the message shown the field is short; the task timer puts the page over it.
    const QString html = dir.filePath(QStringLiteral("pie.html"));
    sendingtest::writeFile(html, "<html><body>Pie</body></html>");
    FrmEnviar v;
    v.estado.ArchivoWeb = html;
    v.estado.MostrarAntes = true;
    v.Cargar();
    // The page takes most of the room, so the message field shrinks from 5460 to 1260 twips.
    EXPECT_EQ(v.txtMensaje->height(), tw(1260));
    // The program's name is global and the form reads it while loading, so it is set just before
    // Cargar and cleared right after, even before the form is shown.
    db::session::setNombreEjecutable(QStringLiteral("TimerTareas"));
    FrmEnviar t;
    t.estado.ArchivoWeb = html;
    t.estado.MostrarAntes = true;
    t.Cargar();
    db::session::setNombreEjecutable({});
    t.show();
    // For this program name the page has the full height of the message field and starts at the
    // same row, covering it.
    EXPECT_EQ(t.WebBrowser1->height(), tw(5460));
    EXPECT_EQ(t.WebBrowser1->y(), t.txtMensaje->y());
    f.show();
    f.UtilBrix1_click(QStringLiteral("Whatsapp"));
    EXPECT_TRUE(f.optMetodoEnvio[1]->isChecked());
    // The WhatsApp layout is 450 twips taller than the 10185 of the mail layout.
    EXPECT_EQ(f.height(), tw(10635));
    EXPECT_EQ(f.frameWhatsapp->pos(), QPoint(tw(120), tw(1320)));
    // isHidden() tells whether the widget itself was hidden, whatever the state of its parents,
    // which isVisible() would mix in.
    EXPECT_TRUE(f.frmEspera->isHidden());

    // The pause after copying is a static; at 0 the test does not sit through it. The value 1000
    // is put back below for the forms that follow.
    FrmEnviar::PausaCopiadoMs = 0;
    f.txtMensajeWhatsapp->setPlainText(QStringLiteral("Orden 12\nLink del documento : https://d/x.pdf"));
    f.CmdCopiar->click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Orden 12\nLink del documento : https://d/x.pdf"));
    EXPECT_TRUE(f.lblAviso->isHidden());
    FrmEnviar::PausaCopiadoMs = 1000;
    const QString carpeta = qEnvironmentVariable("PAGOS_CAPTURAS", dir.path());
    EXPECT_TRUE(f.grab().toImage().save(QDir(carpeta).filePath(QStringLiteral("FrmEnviar_Whatsapp.png"))));
}

// Loads the form under that program's name and then under none. The name is global, so clearing it
// between the two is part of the test as well as the tidying up.
TEST_F(VentanaEnviar, NoWhatsappInTheCustomerRelationsProgram) {
    // Given in lower case, so the comparison must not depend on capitals.
    db::session::setNombreEjecutable(FrmEnviar::ProgramaRelacionClientes.toLower());
    FrmEnviar f;
    f.Cargar();
    EXPECT_FALSE(f.optMetodoEnvio[1]->isEnabled());
    EXPECT_FALSE(f.Image1->isEnabled());
    // The handlers are called directly, past the disabled widgets, so they must refuse on their
    // own and leave the mail option ticked.
    f.UtilBrix1_click(QStringLiteral("Whatsapp"));
    f.Image1_Click();
    EXPECT_FALSE(f.EnWhatsapp());
    EXPECT_TRUE(f.optMetodoEnvio[0]->isChecked());
    db::session::setNombreEjecutable({});
    FrmEnviar g;
    g.Cargar();
    EXPECT_TRUE(g.optMetodoEnvio[1]->isEnabled());
    g.Image1_Click();
    EXPECT_TRUE(g.EnWhatsapp());
}

// Opens the form by its static entry, which builds, fills and shows it in one call. Without a file
// it must give back a null pointer and open nothing.
TEST_F(VentanaEnviar, SpecialSendShowsTheHtmlFile) {
    EXPECT_EQ(FrmEnviar::EnviarMail_Especial(QStringLiteral("C1"), QString()), nullptr);
    const QString html = dir.filePath(QStringLiteral("saldo.html"));
    sendingtest::writeFile(html, "<html>\r\n<body>Saldo</body>\r\n</html>");
    // A QPointer turns null if the form is deleted, so the check after it cannot touch a dead
    // object.
    QPointer<FrmEnviar> f = FrmEnviar::EnviarMail_Especial(QStringLiteral("C1"), html);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    // The line breaks between the tags are dropped when the file is put in the message box.
    EXPECT_EQ(f->txtMensaje->toPlainText(), QStringLiteral("<html><body>Saldo</body></html>"));
    // The list of attachments ends in a semicolon even with a single file.
    EXPECT_EQ(f->txtAttach->text(), html + QLatin1Char(';'));
    // This entry shows the login address as sender, where a form loaded the usual way shows
    // email_de.
    EXPECT_EQ(f->txtfields[0]->text(), smtp.user);
    EXPECT_TRUE(QFile::exists(FrmEnviarWeb::GetWindowsTempFolder() + QStringLiteral("Style_CtrlDIFF.css")));
    f->close();
}

// The file named .Rpt already holds PDF bytes. The form must attach a copy under a .PDF name with
// the same bytes, and keep the new path in `estado`, so that what is shown and what is sent agree.
TEST_F(VentanaEnviar, AReportFileIsAttachedAsAPdf) {
    const QString rpt = dir.filePath(QStringLiteral("ORDEN.Rpt"));
    sendingtest::writeFile(rpt, "%PDF-1.4 orden");
    FrmEnviar f;
    f.estado.archAdjunto = rpt;
    f.Cargar();
    const QString pdf = f.txtAttach->text();
    EXPECT_TRUE(pdf.endsWith(QStringLiteral(".PDF"))) << pdf.toStdString();
    EXPECT_EQ(f.estado.archAdjunto, pdf);
    QFile archivo(pdf);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(archivo.readAll(), QByteArray("%PDF-1.4 orden"));
    archivo.close();
    QFile::remove(pdf);
}

// Makes three choices on one form: a file, two files at once, and a cancel. Each choice is joined
// to the earlier ones with a semicolon, and an empty answer leaves the list as it was.
TEST_F(VentanaEnviar, BrowseAppendsEveryChosenFileAndCancelChangesNothing) {
    FrmEnviar f;
    f.Cargar();
    dialogos->answerFiles({QStringLiteral("/tmp/uno.pdf")});
    f.cmdBrowse_Click();
    dialogos->answerFiles({QStringLiteral("/tmp/docs/a.pdf"), QStringLiteral("/tmp/docs/b.pdf")});
    f.cmdBrowse_Click();
    EXPECT_EQ(f.txtAttach->text(), QStringLiteral("/tmp/uno.pdf;/tmp/docs/a.pdf;/tmp/docs/b.pdf"));
    dialogos->answerFiles({});
    f.cmdBrowse_Click();
    EXPECT_EQ(dialogos->calls().size(), 3u); // the three choices, no error box
    EXPECT_EQ(f.txtAttach->text(), QStringLiteral("/tmp/uno.pdf;/tmp/docs/a.pdf;/tmp/docs/b.pdf"));
}

// The clerk's road: a lookup choice, then another address typed over it, a message of several
// lines and three files chosen at once. The peer gets exactly that; the log says so.
TEST_F(VentanaEnviar, WhatTheClerkTypedAndChoseIsWhatArrives) {
    QStringList adjuntos;
    for (const char* n : {"orden.pdf", "retencion.pdf", "recibo.pdf"}) {
        adjuntos << dir.filePath(QString::fromLatin1(n));
        // The file's name is added to its content, so the three files differ.
        sendingtest::writeFile(adjuntos.back(), QByteArray("%PDF-1.4 ") + n);
    }
    FrmEnviar f;
    f.estado.MostrarAntes = true;
    // The lookup returns one address without asking, as if the clerk had chosen it; F5 puts it in
    // "Para".
    f.estado.Consulta = [](const QString&, const QString&, bool) {
        return std::optional<QStringList>(QStringList{QStringLiteral("uno@x.com")});
    };
    f.Cargar();
    f.show();
    QTest::keyClick(&f, Qt::Key_F5);
    EXPECT_EQ(f.txtfields[1]->text(), QStringLiteral("uno@x.com"));
    f.txtfields[1]->setFocus();
    // Selecting the text makes the typing replace the looked-up address; without it the new one
    // would be added to it.
    f.txtfields[1]->selectAll();
    QTest::keyClicks(f.txtfields[1], QStringLiteral("correcto@x.com"));
    f.txtfields[2]->setFocus();
    QTest::keyClicks(f.txtfields[2], QStringLiteral("Orden de pago"));
    // Empties whatever loading put in the message, so that the two lines typed below are the whole
    // text.
    f.txtMensaje->clear();
    f.txtMensaje->setFocus();
    QTest::keyClicks(f.txtMensaje, QStringLiteral("Adjuntamos la orden."));
    QTest::keyClick(f.txtMensaje, Qt::Key_Return);
    QTest::keyClicks(f.txtMensaje, QStringLiteral("Saludos"));
    dialogos->answerFiles(adjuntos);
    f.cmdBrowse->click();
    QTest::keyClick(&f, Qt::Key_F2);

    ASSERT_EQ(smtp.correos().size(), 1);
    const QJsonObject sobre = smtp.sobre(1);
    EXPECT_EQ(sobre[QStringLiteral("to")].toArray().toVariantList(),
              QVariantList{QStringLiteral("correcto@x.com")});
    // Mail lines end in a carriage return and a line feed; the first is removed so the text can be
    // compared with plain line ends.
    EXPECT_EQ(sobre[QStringLiteral("texto")].toString().remove(QLatin1Char('\r')),
              QStringLiteral("Adjuntamos la orden.\nSaludos"));
    // The HTML part needs a tag for the line break the clerk typed, so the same message is looked
    // for there with <BR> before the new line.
    EXPECT_TRUE(sobre[QStringLiteral("html")]
                    .toString()
                    .remove(QLatin1Char('\r'))
                    .contains(QStringLiteral("Adjuntamos la orden.<BR>\nSaludos")));
    EXPECT_EQ(sobre[QStringLiteral("adjuntos")].toArray().toVariantList(),
              (QVariantList{QStringLiteral("orden.pdf"), QStringLiteral("retencion.pdf"),
                            QStringLiteral("recibo.pdf")}));
    // Counted in the raw mail, since the type is what is being proved. "name*=" is the extended
    // form of the parameter, which can carry an encoded file name.
    EXPECT_EQ(smtp.crudo(1).count("Content-Type: application/pdf; name*="), 3) << "typed as what they are";
    // The log has to name the address that was typed last, not the one the lookup gave.
    db::Recordset rs = gDB().gCnn.Execute(QStringLiteral("SELECT Para, status FROM v_ma_emailmov"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("correcto@x.com"));
    EXPECT_EQ(rs.Fields(1).Value().toString(), QStringLiteral("OK"));
    EXPECT_FALSE(f.isVisible());
}

// The Estado panel speaks of the send under way: a failure shown there goes as soon as the next
// send starts, and a send that went leaves none.
TEST_F(VentanaEnviar, TheStatusPanelDropsAnEarlierFailureWhenTheNextSendStarts) {
    FrmEnviar f;
    f.estado.Asunto = QStringLiteral("Orden de pago");
    f.estado.MostrarAntes = true;
    f.Cargar();
    f.show();
    // The peer refuses this recipient, which gives a real failure from the server and leaves the
    // form open with one line in the panel.
    f.txtfields[1]->setText(QStringLiteral("rechazado@x.com"));
    dialogos->answer(platform::mb::Ok);
    f.cmdSend_Click();
    ASSERT_EQ(f.lstStatus->count(), 1);
    EXPECT_TRUE(f.lstStatus->item(0)->text().contains(QStringLiteral("rechazó todos los destinatarios")));
    ASSERT_TRUE(f.isVisible());

    // Starts at -1 so that a hook that never ran cannot pass for an empty panel.
    int durante = -1;
    // This hook runs in the middle of the send, so it sees the panel before the end of the send
    // could have cleared it.
    f.estado.GrabarContacto = [&] { durante = f.lstStatus->count(); };
    f.txtfields[1]->setText(QStringLiteral("proveedor@x.com"));
    f.cmdSend_Click();
    ASSERT_EQ(smtp.correos().size(), 1);
    EXPECT_EQ(durante, 0) << "the earlier failure stayed under the send that went";
    EXPECT_EQ(f.lstStatus->count(), 0);
}

// The window manager's stacking order, bottom first.
QList<WId> apilamiento() {
    // Asks the root window for the list through xprop, since Qt has no call that returns the
    // window manager's order.
    QProcess p;
    p.start(testsupport::herramienta(QStringLiteral("xprop")),
            {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    p.waitForFinished(10000);
    QList<WId> ids;
    // Each id is printed as a 0x number; the order of the matches is the order of the windows. No
    // output gives an empty list.
    static const QRegularExpression hexa(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const auto& m : hexa.globalMatch(QString::fromLatin1(p.readAllStandardOutput())))
        ids << static_cast<WId>(m.captured().toULongLong(nullptr, 16));
    return ids;
}

// The sent notice on a real screen with a window manager: the send form closes right after the
// mail went, and the notice must still be read, over the window the clerk is left with.
TEST_F(VentanaEnviar, TheSentNoticeOutlivesTheFormAndStandsAboveThePaymentWindow) {
    // Stacking has no meaning without a real screen and a window manager, so the test stops here
    // when there is none.
    if (!testsupport::enPantallaX(1366, 768)) return;
    // Puts real message boxes in place of the scripted ones and keeps the earlier service to
    // install it again at the end.
    auto previo = platform::DialogService::install(platform::makeWidgetDialogService());
    QWidget pago;
    pago.setWindowTitle(QStringLiteral("Ordenes de Pago"));
    pago.resize(1000, 650);
    pago.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pago));
    // The payment window stands for the one the clerk came from; the notice must fall back on it
    // once the form is gone.
    platform::DialogService::setParentWindow(&pago);
    {
        // As a voucher's send does: a form of its own, gone once the mail went.
        auto f = std::make_unique<FrmEnviar>();
        f->estado.Para = QStringLiteral("proveedor@x.com");
        f->estado.Asunto = QStringLiteral("Orden de pago");
        f->estado.MostrarAntes = true;
        f->Cargar();
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        f->cmdSend_Click();
        EXPECT_FALSE(f->isVisible());
    }
    ASSERT_EQ(smtp.correos().size(), 1);
    // The form was destroyed at the closing brace above. Events run for a second so that a notice
    // belonging to it would have disappeared, and a surviving one is on the screen.
    QTest::qWait(1000);
    QMessageBox* aviso = nullptr;
    // The notice is not handed out by the form, so it is found among the top-level windows by its
    // type, its visibility and its exact text.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMessageBox*>(w);
            m && m->isVisible() && m->text() == QStringLiteral("Mensaje Enviado correctamente"))
            aviso = m;
    ASSERT_NE(aviso, nullptr) << "the notice is gone with the form";
    EXPECT_TRUE(aviso->frameGeometry().intersects(pago.frameGeometry())) << "over the payment window";
    const QList<WId> orden = apilamiento();
    const qsizetype dondeAviso = orden.indexOf(aviso->winId()), dondePago = orden.indexOf(pago.winId());
    // A window missing from the list has index -1. With the payment window known to be listed, a
    // missing notice also fails the comparison below.
    ASSERT_GE(dondePago, 0);
    EXPECT_GT(dondeAviso, dondePago) << "the notice stands under the payment window";
    // The pointer refers to a window on this function's stack and must not outlive it.
    platform::DialogService::setParentWindow(nullptr);
    platform::DialogService::install(previo);
}

// The document server configured (customer code and account); `clave` "" keeps the peer's own.
void configuraServidor(const sendingtest::FtpPeer& peer, const QString& codigo, const QString& clave = {},
                       const QString& carpetaPublica = {}) {
    // Any earlier code is deleted first, so the table ends with one row, or with none when
    // `codigo` is empty, which is how a test asks for the unconfigured case.
    ModGlobal::gDBEstadisticas().EjecutaConsultaSQL(
        QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'FTP_CODIGOCTA'"));
    if (!codigo.isEmpty())
        ModGlobal::gDBEstadisticas().EjecutaConsultaSQL(
            QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'FTP_CODIGOCTA', "
                           "'%1')")
                .arg(codigo));
    ServidorDocumentos cuenta;
    cuenta.servidor = QStringLiteral("127.0.0.1");
    cuenta.puerto = peer.port();
    cuenta.usuario = peer.user;
    cuenta.password = clave.isEmpty() ? peer.password : clave;
    // The public address is served on another port than the upload. An extra folder here breaks
    // the links while the upload itself still works.
    cuenta.direccionPublica = QStringLiteral("http://127.0.0.1:%1").arg(peer.httpPort) + carpetaPublica;
    // In a helper a fatal check leaves only the helper; the calling test goes on with its next
    // line.
    ASSERT_TRUE(ServidorDocumentos::Graba(cuenta));
}

// Reads the log's states in the order of their ids, so a test can compare the full history of its
// attempts, not just the last one.
QStringList estadosDelLog() {
    QStringList r;
    db::Recordset rs = gDB().gCnn.Execute(QStringLiteral("SELECT status FROM v_ma_emailmov ORDER BY IdEmail"));
    for (; !rs.Eof(); rs.MoveNext())
        r << rs.Fields(0).Value().toString();
    return r;
}

// Takes the message back out of the address that was opened, with its percent codes decoded. There
// must be at least one request, so callers check the count first.
QString textoEnviado(const platform::RecordingLauncher& lanzador) {
    const QUrl url(lanzador.requests.back().target);
    return QUrlQuery(url.query()).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
}

// The order's document did not reach the document server (its password refused): Enviar asks
// before the text goes without the link; No sends nothing, Si sends the text without the failed
// line, and the log says which.
TEST_F(VentanaEnviar, AWhatsappWhoseDocumentDidNotUploadIsAskedAndLoggedAsSuch) {
    sendingtest::FtpPeer peer;
    ASSERT_TRUE(peer.ok());
    // The wrong password makes the server refuse the login, so the upload fails while the customer
    // code is in order.
    configuraServidor(peer, QStringLiteral("C1"), QStringLiteral("equivocada"));
    auto lanzador = std::make_shared<platform::RecordingLauncher>();
    auto previo = platform::Launcher::install(lanzador);
    const QString orden = dir.filePath(QStringLiteral("orden.pdf"));
    sendingtest::writeFile(orden, "%PDF-1.4 orden");
    FrmEnviar f;
    f.estado.TC = QStringLiteral("OPG");
    f.estado.IdComprobante = QStringLiteral("000100000012X");
    f.estado.Asunto = QStringLiteral("Orden 12");
    f.estado.archAdjunto = orden;
    f.Cargar();
    f.show();
    // The upload happens on entering the layout, before Enviar: the error line is already in the
    // text when the clerk first sees it.
    f.UtilBrix1_click(QStringLiteral("Whatsapp"));
    EXPECT_TRUE(f.txtMensajeWhatsapp->toPlainText().contains(QStringLiteral("** Error al subir el archivo OPG")));
    f.txtParaWhatsapp->setText(QStringLiteral("11 5555 6666"));

    // One answer is queued for each press of F2, because the question is asked again at every
    // attempt.
    dialogos->answer(platform::mb::No);
    QTest::keyClick(&f, Qt::Key_F2);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    const QString pregunta = dialogos->calls()[0].text;
    // The question names the document and gives the server's reason, so the clerk can tell a
    // refused password from a server that is down.
    EXPECT_TRUE(pregunta.startsWith(QStringLiteral("No se pudo subir el documento orden.pdf: El servidor 127.0.0.1")))
        << pregunta.toStdString();
    EXPECT_TRUE(pregunta.endsWith(QStringLiteral("contraseña. ¿Enviar el mensaje sin el link?")))
        << pregunta.toStdString();
    EXPECT_TRUE(lanzador->requests.empty()) << "No sends nothing";
    EXPECT_TRUE(f.isVisible());

    dialogos->answer(platform::mb::Yes);
    QTest::keyClick(&f, Qt::Key_F2);
    ASSERT_EQ(lanzador->requests.size(), 1u);
    // The failed line and its heading are both gone, leaving the text as it would be with no
    // document.
    EXPECT_EQ(textoEnviado(*lanzador), QStringLiteral("\nOrden 12\n"));
    // The refusal is logged too: No leaves an error entry, and Si adds one that says the link was
    // missing.
    EXPECT_EQ(estadosDelLog(),
              (QStringList{QStringLiteral("ERROR AL ENVIAR: documento no subido"), QStringLiteral("OK SIN LINK")}));
    platform::Launcher::install(previo);
}

// The document reached the server but its public address does not answer (a public folder set
// wrong): the text and the question say so, not that the upload failed.
TEST_F(VentanaEnviar, AWhatsappWhoseLinkDoesNotAnswerSaysTheDocumentWasUploaded) {
    sendingtest::FtpPeer peer;
    ASSERT_TRUE(peer.ok());
    // An empty password keeps the peer's own, so the upload succeeds; only the public folder is
    // wrong.
    configuraServidor(peer, QStringLiteral("C1"), {}, QStringLiteral("/otra-carpeta"));
    auto lanzador = std::make_shared<platform::RecordingLauncher>();
    auto previo = platform::Launcher::install(lanzador);
    const QString orden = dir.filePath(QStringLiteral("orden.pdf"));
    sendingtest::writeFile(orden, "%PDF-1.4 orden");
    FrmEnviar f;
    f.estado.TC = QStringLiteral("OPG");
    f.estado.IdComprobante = QStringLiteral("000100000012X");
    f.estado.Asunto = QStringLiteral("Orden 12");
    f.estado.archAdjunto = orden;
    f.Cargar();
    f.show();
    f.UtilBrix1_click(QStringLiteral("Whatsapp"));
    const QString texto = f.txtMensajeWhatsapp->toPlainText();
    EXPECT_FALSE(texto.contains(QStringLiteral("Error al subir"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("** Archivo subido, pero su link no responde: OPG"))) << texto.toStdString();
    f.txtParaWhatsapp->setText(QStringLiteral("11 5555 6666"));
    // One answer is enough for the two dialogs, since the notice closes by itself.
    dialogos->answer(platform::mb::Yes);
    QTest::keyClick(&f, Qt::Key_F2);
    // the question, then the notice that WhatsApp Web opened
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_EQ(dialogos->calls()[1].kind, testsupport::RecordedDialog::Kind::TimedNotice);
    const QString pregunta = dialogos->calls()[0].text;
    EXPECT_TRUE(pregunta.startsWith(
        QStringLiteral("El documento orden.pdf se subió, pero su link no responde: el servidor no lo publica en "
                       "http://127.0.0.1:%1/otra-carpeta/")
            .arg(peer.httpPort)))
        << pregunta.toStdString();
    EXPECT_TRUE(pregunta.endsWith(QStringLiteral(". ¿Enviar el mensaje sin el link?"))) << pregunta.toStdString();
    ASSERT_EQ(lanzador->requests.size(), 1u);
    EXPECT_EQ(textoEnviado(*lanzador), QStringLiteral("\nOrden 12\n"));
    // There was a single attempt, so there is a single entry, marked as sent without its link.
    EXPECT_EQ(estadosDelLog(), QStringList{QStringLiteral("OK SIN LINK")});
    platform::Launcher::install(previo);
}

// Without the customer code the clerk is told once, whatever the number of attachments, and the
// text holds no link heading with nothing after it. Of two documents the one that went keeps its
// link when the other did not.
TEST_F(VentanaEnviar, WhatsappWithoutCustomerCodeTellsOnceAndLeavesNoEmptyLinkLine) {
    sendingtest::FtpPeer peer;
    ASSERT_TRUE(peer.ok());
    // An empty code leaves the setting out of the table, though the server account itself is
    // complete.
    configuraServidor(peer, QString());
    auto lanzador = std::make_shared<platform::RecordingLauncher>();
    auto previo = platform::Launcher::install(lanzador);
    QStringList archivos;
    for (const char* n : {"orden.pdf", "retencion.pdf", "recibo.pdf"}) {
        archivos << dir.filePath(QString::fromLatin1(n));
        sendingtest::writeFile(archivos.last(), "%PDF-1.4");
    }
    FrmEnviar f;
    f.estado.Asunto = QStringLiteral("Orden 12");
    f.estado.archAdjunto = archivos.join(QLatin1Char(';'));
    f.Cargar();
    f.show();
    // Only one answer is queued for three attachments, and the count below proves that the message
    // came once and not once per file.
    dialogos->answer(platform::mb::Ok);
    f.UtilBrix1_click(QStringLiteral("Whatsapp"));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.startsWith(QStringLiteral("Debe configurar el codigo de cliente!")));
    EXPECT_EQ(f.txtMensajeWhatsapp->toPlainText(), QStringLiteral("\nOrden 12\n"));
    f.txtParaWhatsapp->setText(QStringLiteral("11 5555 6666"));
    QTest::keyClick(&f, Qt::Key_F2);
    ASSERT_EQ(lanzador->requests.size(), 1u);
    // No link was ever put in the text, so the send counts as a plain OK and no question comes
    // before it.
    EXPECT_EQ(estadosDelLog(), QStringList{QStringLiteral("OK")});
    platform::Launcher::install(previo);
}

} // namespace

TEST(SinLinksFallidos, DropsOnlyTheLinesOfDocumentsThatDidNotUpload) {
    const std::pair<const char*, const char*> casos[] = {
        {"Hola\r\nOrden 12\r\n\r\nLink del documento : ** Error al subir el archivo A.PDF\r\n",
         "Hola\r\nOrden 12\r\n"},
        {"Orden 12\r\n\r\nLink del documento : ** Error al subir el archivo A.PDF\r\nhttps://d/B.PDF\r\n",
         "Orden 12\r\n\r\nLink del documento : https://d/B.PDF\r\n"},
        {"Orden 12\r\n\r\nLink del documento : https://d/B.PDF\r\n** Error al subir el archivo A.PDF\r\n",
         "Orden 12\r\n\r\nLink del documento : https://d/B.PDF\r\n"},
        {"Sin links\r\n", "Sin links\r\n"},
    };
    for (const auto& [antes, despues] : casos)
        EXPECT_EQ(FrmEnviarWeb::SinLinksFallidos(QString::fromUtf8(antes)), QString::fromUtf8(despues)) << antes;
}

// Closing removes the footer page the form wrote in the temporary folder; a page of the caller's
// elsewhere stays, and so does the page when the WhatsApp layout was left.
TEST_F(VentanaEnviar, ClosingRemovesOnlyItsOwnTemporaryPage) {
    {
        FrmEnviar f;
        f.Cargar();
        f.estado.ArchivoWeb = ModGlobal::GeneraArchivoPie(); // as a voucher's send does
        f.show();
        // The path is copied before closing, so the check does not depend on what the form does
        // with its own state.
        const QString pie = f.estado.ArchivoWeb;
        ASSERT_TRUE(QFile::exists(pie)) << pie.toStdString();
        f.close();
        EXPECT_FALSE(QFile::exists(pie));
    }
    {
        FrmEnviar f;
        f.Cargar();
        f.estado.ArchivoWeb = ModGlobal::GeneraArchivoPie();
        f.show();
        // This flag marks a form left through WhatsApp, and closing must then spare the page even
        // though it is the form's own.
        f.estado.SalidaWhatsapp = true;
        f.close();
        EXPECT_TRUE(QFile::exists(f.estado.ArchivoWeb));
    }
    // The third case is a page in the test's folder, given by the caller, which closing must not
    // delete.
    const QString html = dir.filePath(QStringLiteral("saldo.html"));
    sendingtest::writeFile(html, "<html><body>Saldo</body></html>");
    QPointer<FrmEnviar> f = FrmEnviar::EnviarMail_Especial(QStringLiteral("C1"), html);
    ASSERT_TRUE(f);
    f->close();
    EXPECT_TRUE(QFile::exists(html));
}

// The chosen picture is shown with its path as the tooltip; a missing file says so.
TEST_F(VentanaEnviar, APictureFileIsShownWithItsPath) {
    FrmEnviar f;
    f.Cargar();
    f.UtilBrix1_click(QStringLiteral("Whatsapp"));
    const QString png = dir.filePath(QStringLiteral("foto.png"));
    // A real picture is written, since the box is checked for a loaded image and not just for the
    // path.
    QImage imagen(40, 30, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    ASSERT_TRUE(imagen.save(png));
    f.AsignarFoto(png);
    EXPECT_EQ(f.PicLogo->toolTip(), png);
    EXPECT_FALSE(f.PicLogo->pixmap().isNull());
    // Done on the same form after a good picture, so the message must replace the earlier path in
    // the tooltip.
    f.AsignarFoto(dir.filePath(QStringLiteral("no_esta.png")));
    EXPECT_EQ(f.PicLogo->toolTip(), QStringLiteral("No existe el archivo..."));
}
