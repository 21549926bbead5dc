/*
 * Runs the sending form's cmdSend_Click against a small shell script that takes the place of the
 * external mail program, then checks what the script received, what the mail log holds and whether
 * the form closed. The fixture points the temporary and program folders at directories of its own
 * and sets eMail_Outlook to 'si' in TA_CONFIGURACION. A test writes the script, or leaves it out,
 * and queues the dialog answers before it sends, because the dialogs come up inside the send
 * itself. Afterwards it reads back the recorded arguments, the copied body and the rows of
 * v_ma_emailmov.
 */
#include "base_fixture.h"
#include "core/login_context.h"
#include "ftp_peer.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "scoped_env.h"
#include "sending/frm_enviar_web.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Holds one form ready to send and the places where a send leaves traces: programa has the script,
// its settings and its recordings, temporal takes the form's own log and body files. A test may
// send several times, so cierres and the log rows add up over its whole run.
class ProgramaExterno : public sendingtest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        // The log and body files of this test only: others of the process leave theirs behind.
        ASSERT_TRUE(temporal.isValid());
        entorno.set("TEMP", temporal.path().toUtf8()).set("TMP", temporal.path().toUtf8());
        // The timeout test writes a one-second wait into this file; removing it first keeps that
        // wait out of a test that runs later on the same data folder.
        QFile::remove(platform::paths::dataFile(QStringLiteral("pagos.ini")));
        // QFile::copy does not create folders, so config has to exist before correo.ini is copied
        // into it.
        QDir().mkpath(programa.filePath(QStringLiteral("config")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PAGOS_CONFIG_DIR "/correo.ini"),
                                programa.filePath(QStringLiteral("config/correo.ini"))));
        platform::paths::setProgramFolderForTests(programa.path());
        ModGlobal::gUsuarioSistema = QStringLiteral("ANA");
        ejecuta(gDB(), QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', "
                                      "'eMail_Outlook', 'si')"));
        // The list is a static member and outlives any single form, so addresses left by another
        // test would still be there.
        FrmEnviarWeb::DireccionesElegidas.clear();
        // Stands in for the window's closing: a test reads from the count whether the send closed
        // the form.
        f.ventana.cerrar = [this] { ++cierres; };
        f.De = QStringLiteral("tesoreria@empresa.com.ar");
        f.Para = QStringLiteral("uno@x.com;dos@x.com");
        // The inner quotes are deliberate: they show whether the subject stays one argument and
        // arrives with its quotes.
        f.Asunto = QStringLiteral("ORDEN \"12\"");
        // A whole page: the clerk's own markup (typed text would be escaped).
        f.Mensaje = QStringLiteral("<html><body><table><tr class=TableRow><td>x&nbsp</td></tr></table></body></html>");
        args = programa.filePath(QStringLiteral("args.txt"));
        cuerpo = programa.filePath(QStringLiteral("cuerpo.html"));
    }
    // The program folder and the user are process-wide, so they are reset here; otherwise the next
    // test would start with a folder that is deleted along with this fixture.
    void TearDown() override {
        platform::paths::setProgramFolderForTests({});
        ModGlobal::gUsuarioSistema.clear();
        ConBase::TearDown();
    }
    // The sending program: records its arguments and body, then does what it is told.
    void programaQue(const QString& final) {
        const QString ruta = programa.filePath(QStringLiteral("enviar_pdf_outlook"));
        // The script writes one argument per line, then shifts through them until it meets an
        // empty one and copies the file named after --body-file. Copying while it runs means a
        // test need not count on the form's own body file still being there later. The
        // three-argument arg() fills the markers in a single pass, so a percent sign in one of the
        // texts is not taken for another marker.
        sendingtest::writeFile(
            ruta, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n"
                                 "while [ \"$1\" != \"\" ]; do if [ \"$1\" = --body-file ]; then cp \"$2\" "
                                 "'%2'; fi; shift; done\n%3\n")
                      .arg(args, cuerpo, final)
                      .toUtf8());
        // A newly written file has no execute permission, and without it the script could not be
        // started.
        QFile(ruta).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString fila(const QString& columnas, int id) {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT %1 FROM v_ma_emailmov WHERE IdEmail = %2").arg(columnas).arg(id),
                gDB().gCnn);
        if (rs.Eof()) return QStringLiteral("<sin filas>");
        QStringList p;
        for (int i = 0; i < rs.fieldCount(); ++i)
            p << rs.Fields(i).toString();
        return p.join(QLatin1Char('|'));
    }
    // Skipping empty parts drops the piece after the last line break, but it would drop an empty
    // argument too and move the later ones down one place.
    QStringList argumentos() {
        return QString::fromUtf8(sendingtest::readFile(args)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Declared ahead of the environment and the form, so destroyed after them: the directories
    // outlast whatever still refers to them.
    QTemporaryDir programa, temporal;
    testsupport::ScopedEnv entorno;
    FrmEnviarWeb f;
    QString args, cuerpo;
    int cierres = 0;
};

// A style sheet in the attachment list is worked into the body. With "a.pdf;Style.css" the program
// gets no --attach, while the single a.pdf of the failing-exit test below does bring one.
TEST_F(ProgramaExterno, OptionsReachTheProgramIntactAndStylesAreInlined) {
    programaQue(QStringLiteral("exit 0"));
    const QString css = dir.filePath(QStringLiteral("Style.css"));
    sendingtest::writeFile(css, ".x{color:red}");
    f.Adjunto = dir.filePath(QStringLiteral("a.pdf")) + QLatin1Char(';') + css;
    f.cmdSend_Click();
    const QStringList a = argumentos();
    ASSERT_EQ(a.size(), 9);
    EXPECT_EQ(a[0], QStringLiteral("--to"));
    EXPECT_EQ(a[1], QStringLiteral("uno@x.com;dos@x.com"));
    EXPECT_EQ(a[3], QStringLiteral("Orden \"12\""));
    EXPECT_FALSE(a.contains(QStringLiteral("--attach")));
    const QString html = QString::fromUtf8(sendingtest::readFile(cuerpo));
    EXPECT_TRUE(html.contains(QStringLiteral(".x{color:red}")));
    // The class TableRow has turned into an inline style, and the next check finds the unfinished
    // entity "x&nbsp" closed with its semicolon.
    EXPECT_TRUE(html.contains(QStringLiteral("style=\"background:#CCCCCC;")));
    EXPECT_TRUE(html.contains(QStringLiteral("x&nbsp;<")));
    EXPECT_EQ(fila(QStringLiteral("status"), 1), QStringLiteral("OK"));
    // A successful send logs a single row, so id 2 must not exist.
    EXPECT_EQ(fila(QStringLiteral("status"), 2), QStringLiteral("<sin filas>"));
    EXPECT_EQ(cierres, 1);
    // QuoteArg wraps the text in quotes and doubles each quote inside it.
    EXPECT_EQ(FrmEnviarWeb::QuoteArg(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

// The program gets the addresses the log records, and the typed lines as breaks of the page.
TEST_F(ProgramaExterno, ChosenAddressesAndLineBreaksReachTheProgram) {
    programaQue(QStringLiteral("exit 0"));
    f.Mensaje = QStringLiteral("Adjuntamos la orden.\nSaludos\nTesoreria");
    // This text in Para is no address: the recipients come from DireccionesElegidas, joined with
    // semicolons, for the program and for the log alike.
    f.Para = QStringLiteral("Seleccion Multiple");
    FrmEnviarWeb::DireccionesElegidas = {QStringLiteral("uno@x.com"), QStringLiteral("dos@x.com")};
    f.cmdSend_Click();
    FrmEnviarWeb::DireccionesElegidas.clear();
    const QStringList a = argumentos();
    ASSERT_GE(a.size(), 2);
    EXPECT_EQ(a[1], QStringLiteral("uno@x.com;dos@x.com"));
    EXPECT_EQ(fila(QStringLiteral("Para, status"), 1), QStringLiteral("uno@x.com;dos@x.com|OK"));
    EXPECT_TRUE(QString::fromUtf8(sendingtest::readFile(cuerpo))
                    .contains(QStringLiteral("Adjuntamos la orden.<BR>\nSaludos<BR>\nTesoreria")));
}

// Answering Ignore to the one question leaves two log rows: the first with the "ERROR AL ENVIAR: "
// prefix, the second with the bare exit code.
TEST_F(ProgramaExterno, FailingExitCodeIsLoggedAskedAndIgnoredTwice) {
    programaQue(QStringLiteral("echo 'sin outlook' >&2; exit 3"));
    f.Adjunto = dir.filePath(QStringLiteral("a.pdf"));
    dialogos->answer(platform::mb::Ignore);
    f.cmdSend_Click();
    EXPECT_TRUE(argumentos().contains(QStringLiteral("--attach")));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("EXE devolvió código 3")));
    EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("sin outlook")));
    EXPECT_TRUE(fila(QStringLiteral("status"), 1).startsWith(QStringLiteral("ERROR AL ENVIAR: ")));
    EXPECT_EQ(fila(QStringLiteral("status"), 2), QStringLiteral("EXE devolvió código 3"));
    QStringList logs =
        QDir(platform::paths::tempFolder()).entryList({QStringLiteral("quorinbrix_outlook_send_*.log")});
    // Exactly one file can be expected because the temporary folder belongs to this test alone.
    ASSERT_EQ(logs.size(), 1);
    const QString log =
        QString::fromUtf8(sendingtest::readFile(QDir(platform::paths::tempFolder()).filePath(logs[0])));
    EXPECT_TRUE(log.contains(QStringLiteral("| ExitCode=3\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("| STDERR:\r\nsin outlook")));
    EXPECT_TRUE(log.contains(QStringLiteral("| CMD=\"")));
}

TEST_F(ProgramaExterno, ASleeperIsStoppedWithItsGroup) {
    // One sleeper runs in the background and one in the foreground, so ending just the shell would
    // leave a process behind.
    programaQue(QStringLiteral("sleep 30 & sleep 30"));
    // The wait drops to 1000 ms against a script that sleeps 30 seconds, so the send ends by
    // timeout and the test stays short.
    platform::PutIni(platform::paths::dataFile(QStringLiteral("pagos.ini")), QStringLiteral("Correo"),
                     QStringLiteral("EsperaProgramaMs"), QStringLiteral("1000"));
    f.MostrarAntes = true;
    dialogos->answer(platform::mb::Ok);
    f.cmdSend_Click();
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.startsWith(QStringLiteral("Timeout esperando envío por Outlook")));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral(" No se enviar el correo. "));
    EXPECT_EQ(cierres, 0);
    EXPECT_TRUE(fila(QStringLiteral("status"), 1).startsWith(QStringLiteral("ERROR AL ENVIAR: Timeout")));
    QProcess pg;
    pg.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), args});
    pg.waitForFinished(5000);
    EXPECT_TRUE(pg.readAllStandardOutput().trimmed().isEmpty()); // nothing of it left running
}

// No script is written, so the program folder holds only its settings. The message is a timed
// notice, and no answer is queued for it.
TEST_F(ProgramaExterno, MissingProgramSaysSoAndLogsIt) {
    f.cmdSend_Click();
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].kind, testsupport::RecordedDialog::Kind::TimedNotice);
    EXPECT_TRUE(dialogos->calls()[0].text.startsWith(QStringLiteral("NO SE ENCUENTRA EL ARCHIVO:\r\n")));
    EXPECT_TRUE(fila(QStringLiteral("status"), 1)
                    .startsWith(QStringLiteral("ERROR AL ENVIAR: NO SE ENCUENTRA EL ARCHIVO:")));
    EXPECT_TRUE(
        QDir(platform::paths::tempFolder()).entryList({QStringLiteral("quorinbrix_mail_body_*")}).isEmpty());
}

// A mail that did not go leaves the shown form open with everything typed; a send without a shown
// form closes, its failure logged.
TEST_F(ProgramaExterno, AFailedSendKeepsTheShownFormWithItsText) {
    struct Caso {
        const char* que;
        const char* programa; // nullptr: no program at all
        int respuesta;        // answer to the error question
    };
    const Caso casos[] = {{"sin programa", nullptr, 0},
                          {"codigo 3, Anular", "exit 3", platform::mb::Abort},
                          {"codigo 3, Ignorar", "exit 3", platform::mb::Ignore}};
    const QString mensaje = QStringLiteral("Texto que el operador escribió\nen dos líneas");
    // Follows the id of the latest log row. The case without a program uses rows 1 and 2, Abort 3
    // and 4, Ignore 5 to 8 because each of its sends logs twice; the final check therefore looks
    // for row 9 and must find none.
    int fila0 = 0;
    for (const Caso& c : casos) {
        if (c.programa)
            programaQue(QString::fromLatin1(c.programa));
        else
            QFile::remove(programa.filePath(QStringLiteral("enviar_pdf_outlook")));
        for (const bool mostrado : {true, false}) {
            f.MostrarAntes = mostrado;
            f.Mensaje = mensaje;
            // A shown form brings up one dialog more, and its Ok is queued ahead of the answer to
            // the error question.
            if (c.programa && mostrado) dialogos->answer(platform::mb::Ok); // the failure shown
            if (c.programa) dialogos->answer(c.respuesta);
            // The counter runs on over all the sends of the loop, so only the difference tells
            // whether this one closed the form.
            const int antes = cierres;
            f.cmdSend_Click();
            EXPECT_EQ(cierres - antes, mostrado ? 0 : 1) << c.que << " " << mostrado;
            EXPECT_EQ(f.Mensaje, mensaje) << c.que;
            EXPECT_EQ(f.Para, QStringLiteral("uno@x.com;dos@x.com")) << c.que;
            EXPECT_EQ(f.Asunto, QStringLiteral("ORDEN \"12\"")) << c.que;
            ++fila0;
            EXPECT_TRUE(fila(QStringLiteral("status"), fila0).startsWith(QStringLiteral("ERROR AL ENVIAR: ")))
                << c.que << " " << mostrado;
            if (c.respuesta == platform::mb::Ignore) ++fila0; // Ignore logs the exit code as well
        }
    }
    EXPECT_EQ(fila(QStringLiteral("status"), fila0 + 1), QStringLiteral("<sin filas>"));
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT COUNT(*) FROM v_ma_emailmov WHERE status = 'OK'"), gDB().gCnn);
    EXPECT_EQ(rs.Fields(0).toString(), QStringLiteral("0"));
}

} // namespace
