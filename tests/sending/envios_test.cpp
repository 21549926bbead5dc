/*
 * Checks the send log, contact lookup, WhatsApp addresses, budget links and the reading of mail
 * accounts, mostly by calling the function and then querying the database or pagos.ini for what it
 * left behind. The Envios tests work on log and contact rows and rely on identity values that
 * start at 1 in a fresh table. The Cuenta tests also need a program folder with its own
 * config/correo.ini, because the first read of the settings copies the shipped defaults into
 * pagos.ini. Later steps in a test then change single keys of that copy and read again. The order
 * of read, change and read again therefore matters throughout.
 */
#include "base_fixture.h"
#include "ext/ext_funciones.h"
#include "platform/ini.h"
#include "platform/pagos_ini.h"
#include "platform/paths.h"
#include "sending/correo_config.h"
#include "sending/envios.h"
#include "sending/frm_enviar_web.h"
#include "sending/ftp/swftpc.h"

#include <QFile>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace EnvioMensajes;

namespace {

class Envios : public sendingtest::ConBase {
protected:
    // Flattens the first row of a query into one string, so a whole row is compared in a single
    // EXPECT. Columns are joined with "|" and an empty last column leaves a trailing bar, as in
    // "...|E|". A query without rows gives "<sin filas>", which cannot be confused with a row of
    // empty columns.
    QString uno(const QString& sql) {
        db::Recordset rs;
        rs.Open(sql, gDB().gCnn);
        if (rs.Eof()) return QStringLiteral("<sin filas>");
        QStringList partes;
        for (int i = 0; i < rs.fieldCount(); ++i)
            partes << rs.Fields(i).toString();
        return partes.join(QLatin1Char('|'));
    }
};

TEST_F(Envios, LogRowsByOutcome) {
    DatosEnvio d;
    d.De = QStringLiteral("tesoreria@e.com");
    d.Para = QStringLiteral("prov@x.com");
    d.Asunto = QStringLiteral("Orden");
    d.Mensaje = QStringLiteral("texto");
    d.Adjunto = QStringLiteral("/tmp/a.pdf");
    d.TC = QStringLiteral("OPG");
    d.IdComprobante = QStringLiteral("0001000000012");
    d.Cuenta = QStringLiteral("2.1.01.101");
    d.CuentaEmail = QStringLiteral("envios@e.com");
    d.Usuario = QStringLiteral("ADMIN");
    // The sign, spaces, dash and slash are there to be stripped: the WhatsApp row below must hold
    // +5491112345678.
    d.ParaWhatsapp = QStringLiteral("+54 9 11-1234/5678");
    d.MensajeWhatsapp = QStringLiteral("hola");
    // The calls below run in a fixed order because the queries find their rows as IdEmail 1 to 5.
    // A call put in between would shift the numbers after it.
    ASSERT_TRUE(RegistrarEnvio(d, false, {}, {}, false));
    ASSERT_TRUE(RegistrarEnvio(d, true, QStringLiteral("No se pudo enviar el correo"), {}, false));
    // Text in the fourth argument becomes the status as it stands, "CODIGO 3", without the "ERROR
    // AL ENVIAR: " prefix that text in the third one gets.
    ASSERT_TRUE(RegistrarEnvio(d, true, {}, QStringLiteral("CODIGO 3"), false));
    // With the last flag set the row describes a WhatsApp message: the sender is Usuario, the
    // recipient is the cleaned number, and the subject and account are fixed texts, although d
    // still carries its mail fields.
    ASSERT_TRUE(RegistrarEnvio(d, false, {}, {}, true));
    // Both texts are 400 characters, longer than what the log keeps. The insert must still
    // succeed, with each cut to 250; for the status that length includes the error prefix.
    d.Asunto = QString(400, QLatin1Char('a'));
    ASSERT_TRUE(RegistrarEnvio(d, true, QString(400, QLatin1Char('e')), {}, false));
    const QString cols = QStringLiteral("SELECT De, Para, Asunto, status, CuentaEmail, Tipo, CodigoActivador "
                                        "FROM v_ma_emailmov WHERE IdEmail = ");
    EXPECT_EQ(uno(cols + QStringLiteral("1")),
              QStringLiteral("tesoreria@e.com|prov@x.com|Orden|OK|envios@e.com|E|"));
    EXPECT_EQ(
        uno(cols + QStringLiteral("2")),
        QStringLiteral(
            "tesoreria@e.com|prov@x.com|Orden|ERROR AL ENVIAR: No se pudo enviar el correo|envios@e.com|E|"));
    // section() counts from 0, so field 3 is the status, the fourth column of cols.
    EXPECT_EQ(uno(cols + QStringLiteral("3")).section(QLatin1Char('|'), 3, 3), QStringLiteral("CODIGO 3"));
    EXPECT_EQ(uno(cols + QStringLiteral("4")),
              QStringLiteral("ADMIN|+5491112345678|Enviado Via Whatsapp|OK|Whatsapp|E|"));
    EXPECT_EQ(uno(QStringLiteral("SELECT LEN(Asunto), LEN(status) FROM v_ma_emailmov WHERE IdEmail = 5")),
              QStringLiteral("250|250"));

    // The identifier is u'1, with its quote doubled for SQL. It and the quoted user name below
    // check that ActualizaContestado escapes both values.
    ejecuta(gDB(), QStringLiteral("UPDATE v_ma_emailmov SET uidl = 'u''1' WHERE IdEmail = 1"));
    ActualizaContestado(QStringLiteral(" O'Brien "), QStringLiteral("u'1"));
    // A blank identifier must update nothing. Rows 2 to 5 were given no uidl here, so matching on
    // a blank one could mark them as answered; the count of 1 further down rules that out.
    ActualizaContestado(QStringLiteral("otro"), QStringLiteral("  "));
    // Marking a message as answered also replaces its status, from OK to HTML, and stores the user
    // name trimmed.
    EXPECT_EQ(uno(QStringLiteral("SELECT status, contestadopor FROM v_ma_emailmov WHERE IdEmail = 1")),
              QStringLiteral("HTML|O'Brien"));
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM v_ma_emailmov WHERE contestadopor IS NOT NULL")),
              QStringLiteral("1"));
}

// The expected ids follow the order of the two inserts. The first address is tried with its outer
// spaces removed, the second one serves when the first finds no contact, and 0 means that neither
// matched.
TEST_F(Envios, ContactIdByEitherAddress) {
    ejecuta(gDB(), QStringLiteral(
                       "INSERT INTO MA_CONTACTOS (Nombre_y_Apellido, email) VALUES ('Ana', 'ana@x.com')"));
    ejecuta(gDB(),
            QStringLiteral(
                "INSERT INTO MA_CONTACTOS (Nombre_y_Apellido, email) VALUES ('Bob', 'o''brien@x.com')"));
    EXPECT_EQ(ObtenerIdContacto(QStringLiteral(" ana@x.com "), {}), 1);
    EXPECT_EQ(ObtenerIdContacto(QStringLiteral("nadie@x.com"), QStringLiteral("o'brien@x.com")), 2);
    EXPECT_EQ(ObtenerIdContacto(QStringLiteral("nadie@x.com"), {}), 0);
}

// Separators, including a tab, are dropped before the prefix is decided: "351\t555" becomes 351555
// and then +549351555, the same result as for "549351555", which already starts with 549 and gains
// just the plus. Input without digits leaves the bare prefix +549.
TEST(WhatsApp, NumbersAndAddresses) {
    // The prefix is not doubled on a number that has it; one written with only "54" still gets it.
    const std::pair<const char*, const char*> casos[] = {{"11 1234-5678", "+5491112345678"},
                                                         {"+54 9 11 1234 5678", "+5491112345678"},
                                                         {"54 11 4567-8901", "+549541145678901"},
                                                         {"549351555", "+549351555"},
                                                         {"--//", "+549"},
                                                         {"351\t555", "+549351555"}};
    for (const auto& [entrada, salida] : casos)
        EXPECT_EQ(NumeroWhatsApp(QString::fromUtf8(entrada)), QString::fromLatin1(salida)) << entrada;
    // The text holds characters with a meaning of their own in an address (&, #, ?), letters
    // outside ASCII and a CRLF, so a missing escape would cut or change it.
    const QString texto = QStringLiteral("Pago & cobro #1? ñandú\r\nSegunda línea");
    const QString url =
        UrlWhatsApp(QStringLiteral("web.whatsapp.com"), QStringLiteral("+5491112345678"), texto);
    // The plus must travel as %2B, since a bare + in a query string is commonly read as a space.
    EXPECT_TRUE(url.startsWith(QStringLiteral("https://web.whatsapp.com/send?phone=%2B5491112345678&text=")));
    EXPECT_EQ(QUrlQuery(QUrl(url).query()).queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded),
              QStringLiteral("+5491112345678"));
    // A number box cannot add a key of its own to the address.
    EXPECT_FALSE(UrlWhatsApp(QStringLiteral("h"), NumeroWhatsApp(QStringLiteral("1&text=x")), texto)
                     .contains(QStringLiteral("&text=x")));
    // The CRLF is sent as one line feed, so there is a single %0A; the decoded text below confirms
    // that no carriage return is left.
    EXPECT_EQ(url.count(QStringLiteral("%0A")), 1);
    const QUrlQuery q(QUrl(url).query());
    EXPECT_EQ(q.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
              QStringLiteral("Pago & cobro #1? ñandú\nSegunda línea"));
}

TEST_F(Envios, BudgetLinkMixesTheAccount) {
    int i = 0;
    const double sorteo[] = {0.0, 0.99, 0.5, 0.12, 0.3, 0.7};
    auto azar = [&] { return sorteo[i++ % 6]; };
    EXPECT_EQ(MezclarIdLink(QStringLiteral("ABC"), azar), QStringLiteral("A19"
                                                                         "5B2"
                                                                         "37C"));
    // This call uses the default generator, so just the length can be checked: 4 characters times
    // 3.
    EXPECT_EQ(MezclarIdLink(QStringLiteral("ABCD")).size(), 12);
    // Restarting the draws makes the link below carry the same A195B237C, however many draws the
    // earlier call used.
    i = 0;
    EXPECT_EQ(ArmarLinkPresupuesto(QStringLiteral("web.x"), QStringLiteral("ABC"), QStringLiteral(" 42 "),
                                   false, azar),
              QStringLiteral("https://web.x/ac/budget_file?id=A195B237C&ib=106&idc=42"));
}

// Gives each test a temporary program folder with its own copy of correo.ini, so that a test may
// edit the shipped defaults without touching the source tree.
class Cuenta : public sendingtest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        // A pagos.ini left by an earlier test would already hold mail sections, and the defaults
        // would not be seen being copied.
        QFile::remove(platform::paths::dataFile(QStringLiteral("pagos.ini")));
        ASSERT_TRUE(programa.isValid());
        QDir().mkpath(programa.filePath(QStringLiteral("config")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PAGOS_CONFIG_DIR "/correo.ini"),
                                programa.filePath(QStringLiteral("config/correo.ini"))));
        platform::paths::setProgramFolderForTests(programa.path());
    }
    void TearDown() override {
        // The temporary folder is deleted with the fixture object, after TearDown, so the program
        // folder must stop pointing to it first.
        platform::paths::setProgramFolderForTests({});
        ConBase::TearDown();
    }
    QTemporaryDir programa;
};

TEST_F(Cuenta, ShippedDefaultsHoldNoPasswordAndAFilledOneIsCopiedEnciphered) {
    const QString ini = platform::paths::dataFile(QStringLiteral("pagos.ini"));
    // The fallback "x" tells a missing key from an empty one: without the Password key the read
    // would give "x" and the check below would fail.
    const QString enviado =
        platform::IniFile(ModCorreo::ArchivoPorDefecto())
            .read(QStringLiteral("CorreoPredeterminado"), QStringLiteral("Password"), QStringLiteral("x"));
    EXPECT_TRUE(enviado.isEmpty()); // nothing secret in what ships
    ModCorreo::CuentaPredeterminada p = ModCorreo::LeeCuentaPredeterminada();
    EXPECT_TRUE(p.password.isEmpty());
    EXPECT_EQ(p.puerto, 465);
    // Reading the account has copied the section into pagos.ini, and the blank password comes
    // along as a key that an installer can find and fill in.
    EXPECT_TRUE(platform::IniFile(ini)
                    .keys(QStringLiteral("CorreoPredeterminado"))
                    .contains(QStringLiteral("Password")));
    const ModCorreo::AjustesCorreo a = ModCorreo::LeeAjustes();
    EXPECT_EQ(a.puertosSsl, QStringList{QStringLiteral("465")});
    EXPECT_FALSE(a.permitirSinCifrado);
    EXPECT_EQ(a.servidorWhatsApp, QStringLiteral("web.whatsapp.com"));
    EXPECT_EQ(a.esperaServidorSeg, 60);

    // An installation that fills the password in: copied enciphered, read back as typed.
    QFile::remove(ini);
    // pagos.ini was removed just above because it already held the blank password. With it gone,
    // the next read takes the filled default and copies that. The slash and semicolon check that
    // the value survives the trip through an INI file.
    platform::PutIni(ModCorreo::ArchivoPorDefecto(), QStringLiteral("CorreoPredeterminado"),
                     QStringLiteral("Password"), QStringLiteral("Clave/De;Prueba"));
    p = ModCorreo::LeeCuentaPredeterminada();
    EXPECT_EQ(p.password, QStringLiteral("Clave/De;Prueba"));
    // The raw bytes are read because LeeCuentaPredeterminada returns the password already
    // deciphered and would not show how it is stored.
    QFile copia(ini);
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    const QByteArray texto = copia.readAll();
    EXPECT_FALSE(texto.contains("Clave/De;Prueba"));
    EXPECT_TRUE(texto.contains("Password=PGC"));
}

// No budget server configured (as shipped): no "https:///..." link; the clerk is told once why.
// What the program writes into pagos.ini itself (the shipped mail sections, the document server,
// the second FTP server) is never named as unknown at the next start.
TEST_F(Cuenta, TheKeysTheProgramWritesItselfAreKnown) {
    // These two reads put the shipped mail sections into pagos.ini; the two writes below add the
    // other keys the program creates.
    ModCorreo::LeeAjustes();
    ModCorreo::LeeCuentaPredeterminada();
    ServidorDocumentos docs;
    docs.servidor = QStringLiteral("docs.example");
    ASSERT_TRUE(ServidorDocumentos::Graba(docs));
    ASSERT_TRUE(SWFTPc::GrabaServidorAlternativo(QStringLiteral("ftp2.example")));
    const QString ini = platform::paths::dataFile(QStringLiteral("pagos.ini"));
    // The count ties this test to the shipped Correo section. A key added there changes it, and
    // must also be known to ClavesDesconocidas for the next check to hold.
    EXPECT_EQ(platform::IniFile(ini).keys(QStringLiteral("Correo")).size(), 10);
    EXPECT_EQ(platform::pagosini::ClavesDesconocidas(ini), QStringList());
}

TEST_F(Cuenta, ABudgetLinkNeedsItsServer) {
    EXPECT_TRUE(ArmarLinkPresupuesto(QStringLiteral(" "), QStringLiteral("ABC"), QStringLiteral("1"), false)
                    .isEmpty());
    FrmEnviarWeb f;
    // Stands in for the contact lookup; its 7 must come back as idc=7 in the finished link.
    f.ObtenerIdContacto = [](const QString&) { return 7L; };
    f.Cuenta = QStringLiteral("C1");
    f.TC = QStringLiteral("PR");
    f.HabilitaLinkPresupuesto = QStringLiteral("SI");
    f.Mensaje = QStringLiteral("Adjuntamos el presupuesto.");
    // Called twice with no server set: the message must stay as it was, and the single dialog
    // shows that the second call on the same form does not repeat the notice.
    f.ObtenerLink({}, {}, {}, true, {}, {});
    f.ObtenerLink({}, {}, {}, true, {}, {});
    EXPECT_EQ(f.Mensaje, QStringLiteral("Adjuntamos el presupuesto."));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("ServidorPresupuestos")));

    // Ensures that the Correo section is in pagos.ini before one of its keys is changed.
    ModCorreo::LeeAjustes();
    platform::PutIni(platform::paths::dataFile(QStringLiteral("pagos.ini")), QStringLiteral("Correo"),
                     QStringLiteral("ServidorPresupuestos"), QStringLiteral("web.empresa.com.ar"));
    // The same form now builds the link, so the setting is read again after the earlier calls
    // without a server.
    f.ObtenerLink({}, {}, {}, true, {}, {});
    EXPECT_TRUE(f.Mensaje.contains(QStringLiteral("<a href='https://web.empresa.com.ar/ac/budget_file?id=")));
    // The closing quote in the expected text shows that idc ends the address and that its value is
    // exactly 7.
    EXPECT_TRUE(f.Mensaje.contains(QStringLiteral("&idc=7'")));
}

TEST_F(Cuenta, ServerAndPortByPreset) {
    // Copies the built-in account first, so that it keeps its shipped port 465 while the server
    // and address are replaced below. The last case in the table depends on that port.
    ModCorreo::LeeCuentaPredeterminada();
    platform::PutIni(platform::paths::dataFile(QStringLiteral("pagos.ini")),
                     QStringLiteral("CorreoPredeterminado"), QStringLiteral("Servidor"),
                     QStringLiteral("smtp.suite.local"));
    platform::PutIni(platform::paths::dataFile(QStringLiteral("pagos.ini")),
                     QStringLiteral("CorreoPredeterminado"), QStringLiteral("Direccion"),
                     QStringLiteral("avisos@suite.local"));
    struct Caso {
        const char *preset, *usuario, *puerto, *host;
        int esperado;
    };
    // Preset names match in either case. An empty or blank port falls back to the preset's own,
    // 465 or 25, while a typed 587 wins. OTRO takes the trimmed servidorOtro; its port is 0 when
    // empty, and "2525x" is read up to the first non-digit as 2525. The last user is the built-in
    // account's address, so that account's server and port 465 replace both the preset and the
    // typed 25.
    const Caso casos[] = {{"Gmail", "u@g", "", "smtp.gmail.com", 465},
                          {"gmail", "u@g", "587", "smtp.gmail.com", 587},
                          {"Hotmail", "u@h", " ", "smtp-mail.outlook.com", 25},
                          {"OTRO", "u@o", "", "mail.propio", 0},
                          {"OTRO", "u@o", "2525x", "mail.propio", 2525},
                          {"x", "avisos@suite.local", "25", "smtp.suite.local", 465}};
    for (const Caso& c : casos) {
        ModCorreo::CuentaCorreo cuenta;
        cuenta.servidor = QString::fromLatin1(c.preset);
        cuenta.usuario = QString::fromLatin1(c.usuario);
        cuenta.servidorOtro = QStringLiteral(" mail.propio ");
        const auto [host, puerto] = ModCorreo::ServidorYPuerto(cuenta, QString::fromLatin1(c.puerto));
        EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.preset << c.puerto;
        EXPECT_EQ(puerto, c.esperado) << c.preset << c.puerto;
    }
}

TEST_F(Cuenta, AccountFromTheUserRowThenKeysThenTheBuiltIn) {
    // The password column holds enciphered text, so it is stored through Cifra and must come back
    // as "secreta". The row sets no email_ServerOtro, which leaves that field to the configuration
    // key inserted next.
    ejecuta(gDB(), QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, eMail_Server, email_usuario, "
                                  "email_Password, email_de) "
                                  "VALUES ('ANA', 'PAGOS', 'OTRO', 'ana@e.com', %1, 'ventas@e.com')")
                       .arg(lit(gFunciones().Cifra(QStringLiteral("secreta")))));
    ejecuta(gDB(), QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', "
                                  "'eMail_OtroServer', 'mail.e.com')"));
    ModCorreo::CuentaCorreo c = ModCorreo::CargaCuentaCorreo(QStringLiteral("ANA"));
    EXPECT_EQ(c.servidor, QStringLiteral("OTRO"));
    EXPECT_EQ(c.usuario, QStringLiteral("ana@e.com"));
    EXPECT_EQ(c.password, QStringLiteral("secreta"));
    EXPECT_EQ(c.servidorOtro, QStringLiteral("mail.e.com"));
    EXPECT_EQ(c.remitente, QStringLiteral("ventas@e.com"));

    // A user without a row falls through to the built-in account.
    c = ModCorreo::CargaCuentaCorreo(QStringLiteral("NADIE"));
    EXPECT_TRUE(c.usuario.isEmpty()); // the shipped built-in account names no mailbox
    // Compared with the value in the defaults file instead of a literal, so the check follows
    // whatever correo.ini holds.
    EXPECT_EQ(c.password, platform::IniFile(ModCorreo::ArchivoPorDefecto())
                              .read(QStringLiteral("CorreoPredeterminado"), QStringLiteral("Password")));
}

} // namespace
