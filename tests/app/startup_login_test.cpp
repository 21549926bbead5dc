/*
 * Runs the program's start-up against a copy of the demo database and checks who gets in, what is
 * shown and which rows are left behind. A test passes connection text to inicia; when that does
 * not sign in, start-up calls the hook in mostrarAcceso, where a test types into the real form as
 * a clerk would. Results are then read from the recorded dialogs, the session globals and the
 * audit tables through cuenta. The hook must be set before inicia, because the one from SetUp
 * fails the test if the form appears. The last two tests leave start-up aside and drive the early
 * password check directly.
 */
#include "startup_fixture.h"

#include "app/base_local.h"
#include "app/clave_anticipada.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/archivos_propios.h"
#include "db/engine/connection.h"
#include "app/user_check.h"
#include "db/tsql/tsql.h"
#include "ext/clave_usuario.h"
#include "ext/ext_funciones.h"
#include "formkit/dll_display.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lookup_services.h"
#include "lookup/mask_files.h"

#include "platform/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPoint>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

using startuptest::BaseDemo;
using testsupport::ScopedExitHook;

// Ends inside a WHERE clause, so callers narrow it by appending a condition that begins with AND.
const QString kFallidos = QStringLiteral(
    "SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER = 'Intento de inicio de sesion fallido'");

// Counts the times the notice banner is shown.
class BannerWatch : public QObject {
public:
    // Installed on the application object, so it sees the events of every widget, including a
    // banner that does not exist yet. It has to be built before the start it watches, and takes
    // itself off again when it goes.
    BannerWatch() { qApp->installEventFilter(this); }
    ~BannerWatch() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // Selected by type and not by address, because start-up makes the banner itself. Returning
        // false lets each event go on to its receiver, so watching changes nothing.
        if (e->type() == QEvent::Show && qobject_cast<Lbf_CtrlDisplay*>(o)) ++shown;
        return false;
    }
};

// Drives the login form: each show types the next user and password and presses Conectar
// (an empty user presses Cancelar).
void respuestasAcceso(std::vector<std::pair<QString, QString>> respuestas, int* mostrado = nullptr) {
    // The hook outlives this call and can be copied, so the queue is held by a shared pointer:
    // each copy takes its answers from the same list and none is given twice.
    auto cola = std::make_shared<std::vector<std::pair<QString, QString>>>(std::move(respuestas));
    ModGlobal::mostrarAcceso() = [cola, mostrado](frmAcceso& form) {
        if (mostrado) ++*mostrado;
        ASSERT_FALSE(cola->empty()) << "login form shown once too often";
        // The pair is copied out before its element is erased; a reference would be left dangling
        // by the next line.
        const auto [usuario, clave] = cola->front();
        cola->erase(cola->begin());
        // An empty user means Cancelar, and the pair's password is then not used.
        if (usuario.isEmpty()) {
            form.Cancelar();
            return;
        }
        form.TxtUserId->setText(usuario);
        form.TxtUserPassword->setText(clave);
        form.Conectar();
    };
}

TEST_F(BaseDemo, RightLoginReachesTheMainWindowWithOneEntryRow) {
    const QString ejecutable = db::session::nombreEjecutable();
    db::session::setNombreEjecutable(QStringLiteral("pagos")); // the task comes from the user's rights
    // Built before the start, as the banner opens and closes within inicia; afterwards only its
    // count can tell that it was there.
    BannerWatch banner;
    ASSERT_TRUE(inicia(parametros(QStringLiteral("admin"), QStringLiteral("admin"))));
    EXPECT_TRUE(gDB().gOpenFlag);
    EXPECT_TRUE(gDB().gEsAdmin);
    EXPECT_EQ(ModGlobal::gUsuarioSistema, QStringLiteral("admin"));
    EXPECT_EQ(ModGlobal::gCaja, QStringLiteral("1"));
    // One row holds the user twice: in capitals in Usuario and as typed in NombreUsuario. The
    // condition on Formulario also asks for a form name that is not empty.
    EXPECT_EQ(
        cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE Usuario = 'ADMIN' AND "
                              "NombreUsuario = 'admin' AND Tarea = 'ORDENES DE PAGO' AND Formulario <> ''")),
        1);
    {
        // In LIKE each underscore stands for exactly one character, so the pattern takes today's
        // date followed by a time such as 09:41 without fixing the minute. A time with seconds
        // would not match.
        const QString hoy = QDate::currentDate().toString(QStringLiteral("dd/MM/yy"));
        EXPECT_EQ(
            cuenta(
                QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE Ingreso LIKE '%1 __:__'").arg(hoy)),
            1);
    }
    // A right login is silent: any box, even a harmless notice, fails here.
    EXPECT_TRUE(dialogos->calls().empty());
    // The banner was opened and closed again.
    EXPECT_GE(banner.shown, 1);
    EXPECT_TRUE(!gDisplay().banner() || !gDisplay().banner()->isVisible());
    // The lookups got their mask file and connection.
    EXPECT_EQ(QFileInfo(gConsultas().gRutaMascaraConsultas).size(), 13222);
    EXPECT_TRUE(gConsultas().gUsarMascarasConsultas);
    EXPECT_EQ(ModGlobal::gTimeOut, 45); // no statistics database here
    // Lists read uncommitted (the embedded engine keeps the value only).
    EXPECT_EQ(gDB().gCnn.IsolationLevel(), db::adXactReadUncommitted);
    EXPECT_EQ(ModGlobal::gConexionReporte.left(4), QStringLiteral("DSN="));

    // The grid control runs start-up again: no reconnection, no second entry row.
    QString vacio, conexion;
    // The session is open, so the empty text is not taken as a request to sign in again. If it
    // were, the hook from SetUp would report an unexpected form.
    ModGlobal::VerificaConexion(false, vacio, conexion, 3);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")), 1);
    // The executable's name is process-wide and decides how the task is found, so it goes back to
    // what it was for the tests that follow.
    db::session::setNombreEjecutable(ejecutable);
}

TEST_F(BaseDemo, ThreeWrongPasswordsEndTheProgramWithThreeAuditRows) {
    // Counts the requests to end the program. inicia only says that start-up ended early; this
    // shows that it asked for the exit once.
    ScopedExitHook salida;
    int mostrado = 0;
    respuestasAcceso({{QStringLiteral("cajero"), QStringLiteral("x1")},
                      {QStringLiteral("cajero"), QStringLiteral("CAJERO")},
                      {QStringLiteral("cajero"), QStringLiteral("x3")}},
                     &mostrado);
    // The wrong password in the text is not one of the three tries: it brings the first notice and
    // opens the form. Three refusals there and the closing message make five boxes, but three
    // audit rows.
    EXPECT_FALSE(inicia(parametros(QStringLiteral("cajero"), QStringLiteral("mala"))));
    EXPECT_EQ(mostrado, 3);
    EXPECT_EQ(salida.calls(), 1);
    // The count includes the try with CAJERO, the right word in the wrong case, so letter case
    // matters in a password.
    EXPECT_EQ(cuenta(kFallidos + QStringLiteral(" AND Usuario = 'cajero'")), 3);
    // Entry rows are written for a completed sign-in only, so refused tries must leave this table
    // empty.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")), 0);
    EXPECT_FALSE(gDB().gEsAdmin);
    const auto textos = dialogos->texts();
    ASSERT_EQ(textos.size(), 5u);
    EXPECT_TRUE(
        textos[0].startsWith(QStringLiteral("El usuario o clave en la base de datos es incorrecto!")));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(textos[size_t(i)], QStringLiteral("Usuario o Clave incorrecta"));
    EXPECT_TRUE(textos[4].startsWith(QStringLiteral("Demasiados intentos para iniciar sesion!")));
    EXPECT_EQ(dialogos->calls()[4].icon(), platform::mb::Critical);
}

// The clerk's road through the real form: a refused password, Enter through the boxes to
// Conectar, and the form again, on Contraseña, emptied, the user kept, where it was. What is typed
// next is the password: never the user's name, nor the audit row's user.
TEST_F(BaseDemo, ARefusedPasswordIsAskedAgainOnItsOwnBoxWhereTheFormWas) {
    ScopedExitHook salida;
    // What the clerk would see each time the form opens: whether the focus is on the password, the
    // text of both boxes and the form's place. It is taken before anything is typed, so it shows
    // how start-up left the form.
    struct Vista {
        bool enClave;
        QString usuario, clave;
        QPoint lugar;
    };
    std::vector<Vista> vistas;
    const QStringList tecleadas{QStringLiteral("x1"), QStringLiteral("x2"), QStringLiteral("x3")};
    ModGlobal::mostrarAcceso() = [&](frmAcceso& form) {
        form.show();
        // Focus and key events need an active window; this makes the form active without waiting
        // for a window manager.
        QApplication::setActiveWindow(&form);
        vistas.push_back({form.focusWidget() == form.TxtUserPassword, form.TxtUserId->text(),
                          form.TxtUserPassword->text(), form.pos()});
        // Guards the index below: a fourth showing would read past the three passwords prepared.
        ASSERT_LE(vistas.size(), size_t(tecleadas.size()));
        // The keys go to whichever box has the focus, not to the password box by name. If the form
        // opened on the user's name, x1 would land there and the audit row would carry the wrong
        // user.
        QTest::keyClicks(form.focusWidget(), tecleadas[qsizetype(vistas.size() - 1)]);
        // Enter moves on from box to box until Conectar closes the form. Eight presses are the
        // limit, so a form that stays open ends in the failure below and not in an endless loop.
        for (int i = 0; i < 8 && form.isVisible(); ++i)
            QTest::keyClick(form.focusWidget(), Qt::Key_Return);
        ASSERT_FALSE(form.isVisible()) << "Enter did not reach Conectar";
    };
    EXPECT_FALSE(inicia(parametros(QStringLiteral("cajero"), QStringLiteral("mala"))));
    EXPECT_EQ(salida.calls(), 1);
    ASSERT_EQ(vistas.size(), 3u);
    for (size_t i = 0; i < vistas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(vistas[i].enClave);
        EXPECT_EQ(vistas[i].usuario, QStringLiteral("cajero"));
        EXPECT_TRUE(vistas[i].clave.isEmpty()) << vistas[i].clave.toStdString();
        // Each place is compared with that of the first showing, so the form may open anywhere but
        // must not move between tries.
        EXPECT_EQ(vistas[i].lugar, vistas[0].lugar);
    }
    EXPECT_EQ(cuenta(kFallidos + QStringLiteral(" AND Usuario = 'cajero'")), 3);
    // The two counts complete each other: three rows for cajero and none for any other name, such
    // as one with typed keys added to it.
    EXPECT_EQ(cuenta(kFallidos + QStringLiteral(" AND Usuario <> 'cajero'")), 0);
}

TEST_F(BaseDemo, CancelEndsAtOnceWithoutAuditRow) {
    ScopedExitHook salida;
    // The empty user makes the driver press Cancelar on the first showing. A second showing would
    // find the queue empty and fail.
    respuestasAcceso({{QString(), QString()}});
    EXPECT_FALSE(inicia(parametros(QStringLiteral("cajero"), QStringLiteral("mala"))));
    EXPECT_EQ(salida.calls(), 1);
    // Neither the wrong password in the connection text nor the cancelled form counts as a failed
    // sign-in.
    EXPECT_EQ(cuenta(kFallidos), 0);
    EXPECT_EQ(dialogos->calls().size(), 1u); // only the first notice
}

TEST_F(BaseDemo, RightPasswordOnASecondTryPasses) {
    respuestasAcceso({{QStringLiteral("cajero"), QStringLiteral("no")},
                      {QStringLiteral("cajero"), QStringLiteral("cajero")}});
    ASSERT_TRUE(inicia(parametros(QStringLiteral("cajero"), QStringLiteral("mala"))));
    // One row, for the wrong try in the form; the password in the connection text failed too but
    // leaves none. The earlier failure does not stop the entry row either.
    EXPECT_EQ(cuenta(kFallidos), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE Usuario = 'CAJERO'")), 1);
    EXPECT_FALSE(gDB().gEsAdmin);
}

TEST_F(BaseDemo, ATypedNameWithAnApostropheStillWritesItsAuditRow) {
    respuestasAcceso({{QStringLiteral("O'Brien"), QStringLiteral("x")},
                      {QStringLiteral("cajero"), QStringLiteral("cajero")}});
    ASSERT_TRUE(inicia(parametros(QStringLiteral("cajero"), QStringLiteral("mala"))));
    // Two apostrophes inside an SQL literal stand for one, so this finds the name as it was typed.
    // A row stored with the apostrophe doubled or dropped would not match.
    EXPECT_EQ(cuenta(kFallidos + QStringLiteral(" AND Usuario = 'O''Brien'")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE Usuario = 'CAJERO'")), 1);
}

TEST_F(BaseDemo, DatabaseNameSignsNobodyIn) {
    // The path, tried as a user name, outgrows the column whatever the data folder's length.
    const QString larga =
        QFileInfo(ruta).path() + QStringLiteral("/una carpeta cuyo nombre supera el ancho del usuario");
    ASSERT_TRUE(QDir().mkpath(larga));
    const QString lejos = larga + u'/' + QFileInfo(ruta).fileName();
    ASSERT_TRUE(QFile::rename(ruta, lejos));
    // The fixture's path follows the moved file: cuenta reads it and TearDown removes it through
    // this member.
    ruta = lejos;
    // Neither as the password nor as the user name.
    ScopedExitHook salida;
    // Three tries in turn: the path as user and password, then admin with the path, then admin
    // with the path in capitals, so that a comparison without regard to case would show too.
    respuestasAcceso(
        {{ruta, ruta}, {QStringLiteral("admin"), ruta}, {QStringLiteral("admin"), ruta.toUpper()}});
    EXPECT_FALSE(inicia(parametros(QStringLiteral("admin"), ruta)));
    EXPECT_EQ(salida.calls(), 1);
    // Every failed try leaves its row, also the one whose user name (the path) outgrows the column.
    ASSERT_GT(ruta.size(), 50);
    EXPECT_EQ(cuenta(kFallidos), 3);
    EXPECT_EQ(cuenta(kFallidos + QStringLiteral(" AND Usuario = 'admin'")), 2);
    // The column keeps 50 characters, so the row of the first try is found by the first 50 of the
    // path. With the two for admin that makes the three rows counted above.
    EXPECT_EQ(cuenta(kFallidos + QStringLiteral(" AND Usuario = ") + db::sqlLiteral(ruta.left(50))), 1);
    EXPECT_FALSE(gDB().gEsAdmin);
    const auto textos = dialogos->texts();
    ASSERT_EQ(textos.size(), 5u);
    EXPECT_EQ(textos[1], QStringLiteral("Usuario o Clave incorrecta"));
}

TEST_F(BaseDemo, UserCheckAndCentralAdministrator) {
    ASSERT_TRUE(inicia(parametros(QStringLiteral("admin"), QStringLiteral("admin"))));
    // Signing in set this flag, so it is cleared by hand; from here on only a check made below can
    // raise it.
    gDB().gEsAdmin = false;
    EXPECT_FALSE(ModGlobal::UsuarioValido(QStringLiteral("admin"), QStringLiteral("ADMIN")));
    EXPECT_FALSE(gDB().gEsAdmin); // a wrong password never makes an administrator
    EXPECT_FALSE(ModGlobal::UsuarioValido(QStringLiteral("nadie"), QStringLiteral("admin")));
    // The quotes and the OR are part of a name that nobody has. Joined into the query as they
    // stand, they would make its condition true for every row.
    EXPECT_FALSE(ModGlobal::UsuarioValido(QStringLiteral("admin' OR '1'='1"), QStringLiteral("admin")));
    // Blanks around the name are dropped before the user is looked up, and the right password then
    // raises the administrator flag again.
    EXPECT_TRUE(ModGlobal::UsuarioValido(QStringLiteral(" admin "), QStringLiteral("admin")));
    EXPECT_TRUE(gDB().gEsAdmin);

    // Asks by name alone, without a password: admin is a central administrator, while a clerk and
    // a name that is not in the table both give false.
    EXPECT_TRUE(ModGlobal::EsAdminCentral(QStringLiteral("admin")));
    EXPECT_FALSE(ModGlobal::EsAdminCentral(QStringLiteral("cajero")));
    EXPECT_FALSE(ModGlobal::EsAdminCentral(QStringLiteral("nadie")));

    // The change has to work in both directions: the new password opens the account and the old
    // one stops doing so at once.
    EXPECT_TRUE(ModGlobal::EstableceClaveUsuario(QStringLiteral("cajero"), QStringLiteral("Nueva-1")));
    EXPECT_TRUE(ModGlobal::UsuarioValido(QStringLiteral("cajero"), QStringLiteral("Nueva-1")));
    EXPECT_FALSE(ModGlobal::UsuarioValido(QStringLiteral("cajero"), QStringLiteral("cajero")));
    QString error;
    // The third argument is optional, as the call above shows by leaving it out. When given, it
    // receives the reason, with the user's name in it.
    EXPECT_FALSE(ModGlobal::EstableceClaveUsuario(QStringLiteral("nadie"), QStringLiteral("x"), &error));
    EXPECT_EQ(error, QStringLiteral("El usuario nadie no existe."));
}

TEST_F(BaseDemo, NoServerAsksThroughTheLoginForm) {
    respuestasAcceso({{QStringLiteral("admin"), QStringLiteral("admin")}});
    // The earlier hook is copied into previo before the new one takes its place, so the two form a
    // chain. The outer one fills in platform and database first, because previo ends by pressing
    // Conectar.
    ModGlobal::mostrarAcceso() = [previo = ModGlobal::mostrarAcceso(), this](frmAcceso& form) {
        EXPECT_EQ(form.CboPlataformaDB->count(), 3);
        form.CboPlataformaDB->setCurrentIndex(frmAcceso::kPlataformaSqlite);
        form.TxtDbName->setText(ruta);
        previo(form);
    };
    ASSERT_TRUE(inicia(QStringLiteral("@Caja=2;")));
    EXPECT_EQ(gDB().gServidor, QStringLiteral("SQLITE"));
    EXPECT_EQ(ModGlobal::gUsuarioSistema, QStringLiteral("admin"));
    // The till comes from the connection text although server and user came from the form: what
    // the text did say is kept.
    EXPECT_EQ(ModGlobal::gCaja, QStringLiteral("2"));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")), 1);
}

// A connection list saved in UTF-8 with its BOM lists its names as written, and the one picked
// opens the file of that name.
TEST_F(BaseDemo, AListInUtf8WithItsBomOpensTheNameItHolds) {
    // The database has an accented name, so reading the list in the wrong encoding would ask for a
    // file that does not exist.
    const QString compania = platform::paths::dataFile(QString::fromUtf8("compañía.db"));
    QFile::remove(compania);
    ASSERT_TRUE(QFile::copy(ruta, compania));
    QFile(compania).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        QFile f(platform::paths::dataFile(QStringLiteral("BASES.TXT")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The password travels ciphered inside the entry, as the list holds it. It is the one part
        // added as Latin-1 bytes; the names are in UTF-8, as the BOM announces.
        const QByteArray cifrada = gFunciones().Cifra(QStringLiteral("x")).toLatin1();
        f.write("\xEF\xBB\xBF" + QString::fromUtf8("COMPAÑÍA / SQLITE,compañía.db,compañía.db,").toUtf8() + cifrada +
                ",SQLITE\r\n");
    }
    respuestasAcceso({{QStringLiteral("admin"), QStringLiteral("admin")}});
    ModGlobal::mostrarAcceso() = [previo = ModGlobal::mostrarAcceso()](frmAcceso& form) {
        // Checked before item(0) is used, which would be null in an empty list. Exactly one also
        // shows that the BOM did not turn into an entry of its own.
        ASSERT_EQ(form.lstBases->count(), 1);
        EXPECT_EQ(form.lstBases->item(0)->text(), QString::fromUtf8("COMPAÑÍA / SQLITE"));
        // The clerk picks it.
        emit form.lstBases->itemClicked(form.lstBases->item(0));
        // The box takes the bare file name from the entry, without a folder; the check after the
        // start shows that it is found in the data folder.
        EXPECT_EQ(form.TxtDbName->text(), QString::fromUtf8("compañía.db"));
        previo(form);
    };
    ASSERT_TRUE(inicia(QStringLiteral("@Caja=2;")));
    ASSERT_TRUE(gDB().gCnn.sqliteHandle());
    // Asks the engine itself which file it has open. Both paths are made canonical first, so a
    // link or another spelling of the folder cannot make the same file look different.
    EXPECT_EQ(QFileInfo(QString::fromUtf8(sqlite3_db_filename(gDB().gCnn.sqliteHandle(), "main"))).canonicalFilePath(),
              QFileInfo(compania).canonicalFilePath());
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")), 1);
    // Closed before the copy is removed. TearDown deletes only ruta, so this second database has
    // to be cleaned up here.
    startuptest::cierra(gDB());
    QFile::remove(compania);
}

// An empty mask file (a full disk's leftover) holds no mask: the start makes it again as when there
// is none.
TEST_F(BaseDemo, AnEmptyMaskFileIsMadeAgainAtTheStart) {
    const QString mascaras = lookup::rutaMascaras();
    {
        // Opening with Truncate and writing nothing leaves a file of zero bytes, which exists but
        // holds no mask.
        QFile f(mascaras);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    ASSERT_TRUE(inicia(parametros(QStringLiteral("admin"), QStringLiteral("admin"))));
    // Looks for one known mask rather than at the size, so a file that was made again but without
    // its contents fails too.
    EXPECT_TRUE(lookup::buscaMascara(mascaras, QStringLiteral("VT_PROVEEDORES")).has_value());
}

TEST_F(BaseDemo, AnErrorIsShownBeforeTheProgramEnds) {
    // A mask file that cannot be made: the data folder lies under a plain file. (A link under its
    // name is left as it is, and named when a lookup reads it.)
    QTemporaryDir raiz;
    // A plain file where a folder is needed stops the data folder from being created whatever the
    // rights of the user running the tests; withdrawing permissions would not stop root.
    const QString archivo = raiz.filePath(QStringLiteral("archivo"));
    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString mascaras = archivo + QStringLiteral("/datos/consultas.bxw");
    const QByteArray antes = qgetenv("PAGOS_HOME");
    // ruta was worked out in SetUp as a path of its own, so the database is still found; what
    // moves is the data folder, where start-up wants to put the mask file.
    qputenv("PAGOS_HOME", QFile::encodeName(archivo + QStringLiteral("/datos")));
    // Puts the variable back from its destructor, so that a failing ASSERT, which leaves the test
    // early, cannot leave later tests with a data folder that does not exist.
    struct Vuelve {
        QByteArray valor;
        ~Vuelve() { qputenv("PAGOS_HOME", valor); }
    } vuelve{antes};
    ScopedExitHook salida;
    EXPECT_FALSE(inicia(parametros(QStringLiteral("admin"), QStringLiteral("admin"))));
    EXPECT_EQ(salida.calls(), 1);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->texts()[0].startsWith(QStringLiteral("No se pudo iniciar el programa:")));
    EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Critical);
    // The failure comes while the banner may be open; it must not stay on the screen behind the
    // error box.
    EXPECT_TRUE(!gDisplay().banner() || !gDisplay().banner()->isVisible());
    EXPECT_FALSE(QFileInfo::exists(mascaras));
}

// A connection list that is a link leading nowhere, at a SQLite sign-in: one Spanish box that
// says it is such a link, nothing of SQL Server, and the link and its missing target as they were.
TEST_F(BaseDemo, ADanglingConnectionListIsToldOnceAsALinkThatLeadsNowhere) {
    const QString lista = platform::paths::dataFile(QStringLiteral("BASES.TXT"));
    const QString falta = platform::paths::dataFile(QStringLiteral("otra/BASES.TXT"));
    // The target's folder otra is not made either, so writing through the link would need a step
    // that the last checks would notice.
    ASSERT_TRUE(QFile::link(falta, lista));
    respuestasAcceso({{QStringLiteral("admin"), QStringLiteral("admin")}});
    // The text has an empty password, and the single box counted below is the one about the link:
    // unlike a wrong password, an empty one brings no notice of its own.
    ASSERT_TRUE(inicia(parametros(QStringLiteral("admin"), QString())));
    EXPECT_EQ(ModGlobal::gUsuarioSistema, QStringLiteral("admin"));
    // Joins all the texts so that a failed count shows what was said, not only how many boxes
    // there were.
    QString todas;
    for (const QString& t : dialogos->texts())
        todas += t + QStringLiteral(" | ");
    ASSERT_EQ(dialogos->calls().size(), 1u) << todas.toStdString();
    const QString dicho = dialogos->texts()[0];
    EXPECT_TRUE(dicho.contains(QStringLiteral("es un enlace simbólico a un archivo que no existe"))) << dicho.toStdString();
    EXPECT_TRUE(dicho.contains(lista)) << dicho.toStdString();
    EXPECT_FALSE(dicho.contains(QStringLiteral("SQL"))) << dicho.toStdString();
    // The link must still be a link to the same place: replacing it with a new list, or creating
    // the target through it, would both be changes to the user's files.
    EXPECT_EQ(QFileInfo(lista).symLinkTarget(), falta);
    EXPECT_FALSE(QFileInfo::exists(falta));
    QFile::remove(lista);
}

TEST_F(BaseDemo, MissingDatabaseEndsTheProgram) {
    ScopedExitHook salida;
    // Removed after SetUp has copied it, so the path in the text is well formed and only the file
    // is missing.
    QFile::remove(ruta);
    EXPECT_FALSE(inicia(parametros(QStringLiteral("admin"), QStringLiteral("admin"))));
    EXPECT_EQ(salida.calls(), 1);
    // The exit code is 1, so whoever launched the program can tell this end from a normal one.
    EXPECT_EQ(salida.lastCode(), 1);
    // One notice naming the file, no "try again?" question.
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->texts()[0].contains(QFileInfo(ruta).path()));
    dialogos->clear();
}

// The password check started ahead answers only for its own user, password and stored hash;
// anything else is checked itself. Work done while it is awaited is undone when it fails.
TEST_F(BaseDemo, AnAnticipatedPasswordCheckAnswersOnlyForItsOwnUserPasswordAndHash) {
    QString guardada;
    {
        // The stored hash is read through the SQLite library directly, without the program's
        // session, so that nothing is signed in or checked before the early check starts.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(ruta.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_TRUE(db::tsql::registerOn(db, {}));
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT Password FROM TA_USUARIOS WHERE NOMBRE = 'admin'", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            guardada = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    // With an empty hash the comparisons below would prove nothing, so the test stops here.
    ASSERT_FALSE(guardada.isEmpty());
    // Hides the fixture's function of the same name: the user is always admin here and only the
    // password varies.
    const auto parametros = [&](const char* clave) {
        return QStringLiteral("@Server=SQLITE;@DbName=") + ruta + QStringLiteral(";@Usuario=admin;@Password=") +
               QString::fromLatin1(clave) + QLatin1Char(';');
    };
    int hechos = 0, deshechos = 0;
    // Hands over a piece of work and the way to undo it. The two counters show which of them ran.
    const auto mientras = [&] { app::MientrasSeVerifica([&] { ++hechos; }, [&] { ++deshechos; }); };

    app::OlvidaVerificacionAnticipada();
    app::AnticipaVerificacionClave(parametros("admin"));
    // Order matters: the check is started, the work is handed over, and VerificaClaveUsuario then
    // gives the verdict. With the right password the work stands: done 1, undone 0.
    mientras();
    EXPECT_TRUE(app::VerificaClaveUsuario(QStringLiteral("admin"), QStringLiteral("admin"), guardada));
    EXPECT_EQ(hechos, 1);
    EXPECT_EQ(deshechos, 0);
    // The early answer was yes for admin with admin. Another password, and on the next line
    // another stored hash, must not receive that yes.
    EXPECT_FALSE(app::VerificaClaveUsuario(QStringLiteral("admin"), QStringLiteral("otra"), guardada));
    EXPECT_FALSE(app::VerificaClaveUsuario(QStringLiteral("admin"), QStringLiteral("admin"),
                                           ext::claves::hashPassword(QStringLiteral("otra"))));

    app::OlvidaVerificacionAnticipada();
    // The same round with a wrong password: the work is done a second time and then undone, so the
    // counters end at 2 and 1.
    app::AnticipaVerificacionClave(parametros("mala"));
    mientras();
    EXPECT_FALSE(app::VerificaClaveUsuario(QStringLiteral("admin"), QStringLiteral("mala"), guardada));
    EXPECT_EQ(hechos, 2);
    EXPECT_EQ(deshechos, 1);
    // The early no for mala does not stick to the user: the right password is checked on its own
    // and passes.
    EXPECT_TRUE(app::VerificaClaveUsuario(QStringLiteral("admin"), QStringLiteral("admin"), guardada));
    // The early check is kept program-wide, so it is dropped before another test could meet it.
    app::OlvidaVerificacionAnticipada();
}

TEST_F(BaseDemo, TheProgramsConnectionKeepsItsLocksAfterTheEarlyPasswordLook) {
    // The early check's look at the file opens and closes while the sign-in goes on: whenever it
    // closes, the program's connection keeps its locks on the file.
    app::OlvidaVerificacionAnticipada();
    // Starts the early look, which opens the same file while the lines below prepare and open it
    // too. The overlap is the point of the test.
    app::AnticipaVerificacionClave(QStringLiteral("@Server=SQLITE;@DbName=") + ruta +
                                   QStringLiteral(";@Usuario=admin;@Password=admin;"));
    QString mensaje;
    ASSERT_TRUE(app::PreparaBaseLocal(ruta, &mensaje)) << mensaje.toStdString();
    {
        db::Connection cnn;
        cnn.Open(db::sqliteConnectionText(ruta));
        db::Recordset rs;
        // Reads a table so that the connection has really worked with the file; merely opening a
        // SQLite database need not touch it.
        rs.Open(QStringLiteral("SELECT COUNT(*) FROM TA_USUARIOS"), cnn);
        rs.Close();
        // Waits until the early look has closed the file. On POSIX systems, closing any descriptor
        // of a file drops the locks the process holds on it, so only after that close can the
        // check below show whether they survived.
        app::EsperaLecturaAnticipada();
        // Asked while cnn is still open, as its locks end with it. The path is made canonical so
        // that it names the file itself and not a link to it.
        const auto revision = db::detail::RevisaArchivosPropios(QFileInfo(ruta).canonicalFilePath());
        EXPECT_EQ(revision.estado, db::detail::EstadoArchivos::Propios) << revision.detalle.toStdString();
        cnn.Close();
    }
    app::OlvidaVerificacionAnticipada();
}

} // namespace
