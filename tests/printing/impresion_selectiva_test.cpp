// Side roads of voucher printing: order notes printed again by article group, the e-mail
// recipients of a voucher and the ticket-printer settings file.
#include "ext/ext_sistema.h"
#include "print_fixture.h"
#include "printing/config_comandera.h"
#include "printing/correos_comprobante.h"
#include "printing/imprimir_comprobante.h"

#include "platform/safe_files.h"

#include <QFile>
#include <QRegularExpression>
#include <string>
#include <sys/stat.h>

namespace printtest {
namespace {

// The same identifier keys the header row, the article lines and the print call, so changing it in
// one place would leave the note without its articles. Its last character is the letter X, which
// pairs with the NP-X form and settings used below.
const QString kNota = QStringLiteral("000100000077X");

// Each test starts from one seeded order note, adds rules with regla, prints through imprime and
// reads the outcome back with impresiones, which turns the recorder's list into short strings such
// as "A1@COCINA".
class SelectivaTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        definicion(QStringLiteral("NP-X"));
        // An order note of unit 3 with four articles: groups 1, 2, 2 and 5.
        exec(QStringLiteral(
                 "INSERT INTO V_MV_CPTE (TC, IdComprobante, IdComplemento, Cuenta, unegocio) VALUES "
                 "('NP', %1, 0, '1.1.04.101', '   3')")
                 .arg(q(kNota)));
        // Two articles share group 2 so that a rule naming one group can be seen to select more
        // than one article.
        const char* articulos[][2] = {{"A1", "1"}, {"A2", "2"}, {"A3", "2"}, {"A5", "5"}};
        for (const auto& a : articulos) {
            // The group is stored as FormatoCodigo returns it for four places, while the rules
            // further down name it bare, as "1" or " 2 ". The expected prints therefore also prove
            // that both spellings meet.
            exec(QStringLiteral(
                     "INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDRUBRO) VALUES (%1, %1, %2)")
                     .arg(q(QString::fromUtf8(a[0])),
                          q(gFunciones().FormatoCodigo(QString::fromUtf8(a[1]), 4))));
            exec(QStringLiteral("INSERT INTO V_MV_CpteInsumos (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, "
                                "DESCRIPCION, CANTIDAD) VALUES ('NP', %1, 0, %2, %2, 1)")
                     .arg(q(kNota), q(QString::fromUtf8(a[0]))));
        }
    }
    // A rule is one settings row whose key starts with NPS_IMPRESION_. Here valor is the printer
    // as "name|port" and aux is "groups|unit": "5|3" means the articles of group 5, for notes of
    // unit 3. Either side of aux may stay empty.
    void regla(const QString& clave, const QString& valor, const QString& aux) {
        exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, VALORAUX, PoliticaNegocio) "
                            "VALUES (%1, 'DATOS', %2, %3, 0)")
                 .arg(q(QStringLiteral("NPS_IMPRESION_") + clave), q(valor), q(aux)));
    }
    // Adds a settings row for NP-X on each call, so a test that prints a second time clears
    // TA_CONFIG_IMP_CPTE first; otherwise two rows would compete for the same type and letter.
    void imprime(const QString& copias = QStringLiteral("1"),
                 const QString& destino = QStringLiteral("Impresora")) {
        config(QStringLiteral("NP"), QStringLiteral("X"), QStringLiteral("P1|"), copias, destino);
        QStringList orden{QString()};
        QString seleccion;
        // The destination and the entry flag are results as well as arguments, so they need
        // variables of their own. They are dropped here because these tests judge a print by what
        // the recorder holds.
        int16_t d = -1;
        bool esAsiento = false;
        ModGlobal::ImprimirComprobante(QStringLiteral("NP"), kNota, QStringLiteral("0"), QStringLiteral("NP"),
                                       orden, seleccion, {QString()}, d, false, QString(), QString(),
                                       esAsiento, false);
    }
    // Articles named by each print's selection ("" for the note itself), and its printer.
    QStringList impresiones() const {
        // The capture stops at the closing quote, so a selection that names several articles gives
        // one match for each and not one long match.
        static const QRegularExpression articulo(QStringLiteral("\\{AUX_MV_CPTE\\.IDARTICULO\\}='([^']*)'"));
        QStringList r;
        for (const auto& i : grabador->impresiones) {
            QStringList a;
            for (auto m = articulo.globalMatch(i.llamada.seleccion); m.hasNext();)
                a << m.next().captured(1);
            // A print without articles leaves the part before "@" empty, which gives "@P1" for the
            // note itself. Destination 1 shows the printer's name; other destinations read
            // "ventana", so this helper cannot tell a window from a file.
            r << a.join(u',') + u'@' + (i.destino == 1 ? i.nombreImpresora : QStringLiteral("ventana"));
        }
        return r;
    }
};

TEST_F(SelectivaTest, RulesPrintTheMatchingArticlesAfterEachCopy) {
    impresoras = {{QStringLiteral("P1"), QString()}, {QStringLiteral("COCINA"), QStringLiteral("COM1")}};
    imprime();
    EXPECT_EQ(impresiones(), QStringList{QStringLiteral("@P1")}); // no rule: the note alone

    // Each case is one rule plus the unit of the note. "|3" has no groups and takes the four
    // articles of a unit 3 note, yet nothing when the note belongs to unit 4. Spaces around the
    // groups do not matter, and " , |" leaves neither group nor unit to choose by.
    const struct {
        const char* aux;
        const char* valor;
        const char* unidad;
        QStringList esperado;
    } casos[] = {
        {"1,2|", "COCINA|COM1", "   3", {"@P1", "A1,A2,A3@COCINA"}},
        {" 2 , 1 |", "COCINA|", "   3", {"@P1", "A1,A2,A3@COCINA"}},
        {"|3", "COCINA|COM1", "   3", {"@P1", "A1,A2,A3,A5@COCINA"}},
        {"|3", "COCINA|COM1", "   4", {"@P1"}},
        {"1", "COCINA|COM1", "   3", {"@P1"}},    // no "|": ignored
        {"7|", "COCINA|COM1", "   3", {"@P1"}},   // no article of the group
        {" , |", "COCINA|COM1", "   3", {"@P1"}}, // nothing to select by
    };
    for (const auto& c : casos) {
        // The rule and the settings row of the round before must go first, or the prints of two
        // rules would mix. The pattern covers whatever suffix regla was given.
        exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE LIKE 'NPS_IMPRESION_%'"));
        exec(QStringLiteral("DELETE FROM TA_CONFIG_IMP_CPTE"));
        // The unit is rewritten in each round because the same rule, "|3", has to match one note
        // and miss the next.
        exec(QStringLiteral("UPDATE V_MV_CPTE SET unegocio = %1 WHERE TC = 'NP'")
                 .arg(q(QString::fromUtf8(c.unidad))));
        regla(QStringLiteral("A"), QString::fromUtf8(c.valor), QString::fromUtf8(c.aux));
        // The recorder keeps adding to its list, so the plain print above and earlier rounds would
        // otherwise count in this comparison.
        grabador->impresiones.clear();
        imprime();
        EXPECT_EQ(impresiones(), c.esperado) << c.aux << " " << c.unidad;
    }
    // The selective print keeps the note's selection, file and copy label.
    const auto& i = grabador->impresiones;
    // ASSERT stops the test here, since back() on an empty list is undefined.
    ASSERT_FALSE(i.empty());
    EXPECT_EQ(i.back().llamada.formulas[3], QStringLiteral("Encabezado = 'ORIGINAL'"));
    // No question came up in any round: a rule that matches nothing, or whose aux has no bar, is
    // passed over in silence.
    EXPECT_TRUE(dialogos->calls().empty());

    // A rule's printer without "|" cannot be split: the print routine's trap asks, and Ignore
    // leaves the selective print out.
    exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE LIKE 'NPS_IMPRESION_%'"));
    exec(QStringLiteral("DELETE FROM TA_CONFIG_IMP_CPTE"));
    // Here the bar is absent from the printer and not from aux. That difference decides the
    // outcome: an aux without a bar is ignored quietly, a printer without one raises an error.
    regla(QStringLiteral("A"), QStringLiteral("COCINA"), QStringLiteral("1,2|"));
    grabador->impresiones.clear();
    // Answers are queued before the call because the question comes up while imprime is still
    // running.
    dialogos->answer(platform::mb::Ignore);
    imprime();
    EXPECT_EQ(impresiones(), QStringList{QStringLiteral("@P1")});
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("Llamada a procedimiento o argumento no válido")));
}

// Shows the nesting of the prints: the copies are the outer loop and the rules the inner one, in
// the order of their keys 1 and 2.
TEST_F(SelectivaTest, TwoCopiesTwoRulesAndTheWindow) {
    impresoras = {{QStringLiteral("P1"), QString()},
                  {QStringLiteral("COCINA"), QStringLiteral("COM1")},
                  {QStringLiteral("BARRA"), QStringLiteral("COM2")}};
    regla(QStringLiteral("1"), QStringLiteral("COCINA|COM1"), QStringLiteral("1|"));
    // Groups and unit together: article A5 qualifies by its group 5, and the rule applies because
    // SetUp made the note one of unit 3.
    regla(QStringLiteral("2"), QStringLiteral("BARRA|COM2"), QStringLiteral("5|3"));
    imprime(QStringLiteral("2"));
    EXPECT_EQ(impresiones(),
              (QStringList{QStringLiteral("@P1"), QStringLiteral("A1@COCINA"), QStringLiteral("A5@BARRA"),
                           QStringLiteral("@P1"), QStringLiteral("A1@COCINA"), QStringLiteral("A5@BARRA")}));
    // Index 4 is the A1 print of the second copy: 0 to 2 belong to the first copy, 3 is the note
    // again and 4 its first rule. The label follows the copy, not the count of prints.
    EXPECT_EQ(grabador->impresiones[4].llamada.formulas[3], QStringLiteral("Encabezado = 'DUPLICADO'"));

    exec(QStringLiteral("DELETE FROM TA_CONFIG_IMP_CPTE"));
    grabador->impresiones.clear();
    // The rules are still in place, but the window as destination holds for their prints too, so
    // COCINA and BARRA are not used.
    imprime(QStringLiteral("1"), QStringLiteral("Pantalla"));
    EXPECT_EQ(impresiones(), (QStringList{QStringLiteral("@ventana"), QStringLiteral("A1@ventana"),
                                          QStringLiteral("A5@ventana")}));
}

// The note reaches P1 before the rule is looked at, so Cancel cannot take that print back. It ends
// the routine early, which shows in the empty list of final calls.
TEST_F(SelectivaTest, MissingRulePrinterCancelledEndsWithoutTheFinalCall) {
    impresoras = {{QStringLiteral("P1"), QString()}};
    regla(QStringLiteral("1"), QStringLiteral("COCINA|COM1"), QStringLiteral("1|"));
    dialogos->answer(platform::mb::Cancel);
    imprime();
    EXPECT_EQ(impresiones(), QStringList{QStringLiteral("@P1")});
    EXPECT_TRUE(grabador->fines.empty());
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("COCINA")));
}

// E-mail recipients.
class CorreosTest : public PrintTest {
protected:
    // The three flags tell which kinds of voucher a contact receives. The first arg call fills %1
    // and %2 together; each later one takes the lowest marker left, so pgcb, ot and oc must stay
    // in the order of their columns.
    void contacto(const QString& cuenta, const QString& email, int pgcb, int ot, int oc) {
        exec(
            QStringLiteral("INSERT INTO MA_CONTACTOS (Nombre_y_Apellido, CuentaRel, EMail, MAILPGCB, MAILOT, "
                           "MAILOC) VALUES ('x', %1, %2, %3, %4, %5)")
                .arg(q(cuenta), q(email))
                .arg(pgcb)
                .arg(ot)
                .arg(oc));
    }
};

TEST_F(CorreosTest, ContactsByTheTypesOwnFlagElseTheAccountsAddress) {
    const QString cuenta = QStringLiteral("9.9.01.001");
    // The closing ";" is there on purpose: the address must come back without it when the
    // account's own mail is used.
    exec(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, mail) VALUES (%1, 'propia@example.com;')")
             .arg(q(cuenta)));
    contacto(cuenta, QStringLiteral("a@example.com"), 1, 0, 0);
    contacto(cuenta, QStringLiteral("b@example.com"), 1, 0, 0);
    contacto(cuenta, QStringLiteral("ot@example.com"), 0, 1, 0);
    // A contact with each flag set but no address must not count. If it did, the lists would gain
    // an empty entry and the OC query would not fall back to the account's own address.
    contacto(cuenta, QString(), 1, 1, 1);
    // Belongs to another account, so its address appearing in a result would mean the account
    // filter is not applied.
    contacto(QStringLiteral("9.9.01.002"), QStringLiteral("otra@example.com"), 1, 1, 1);
    EXPECT_EQ(ModGlobal::ObtieneEmailsComprobante(QStringLiteral("PG"), cuenta),
              QStringLiteral("a@example.com;b@example.com"));
    // Invoices use the same flag as payments, and the type is accepted in lower case.
    EXPECT_EQ(ModGlobal::ObtieneEmailsComprobante(QStringLiteral("fc"), cuenta),
              QStringLiteral("a@example.com;b@example.com"));
    EXPECT_EQ(ModGlobal::ObtieneEmailsComprobante(QStringLiteral("OT"), cuenta),
              QStringLiteral("ot@example.com"));
    // No contact for purchase orders: the account's own address without its last ";".
    EXPECT_EQ(ModGlobal::ObtieneEmailsComprobante(QStringLiteral("OC"), cuenta),
              QStringLiteral("propia@example.com"));
    // An account with neither contacts nor an address of its own gives an empty text.
    EXPECT_EQ(ModGlobal::ObtieneEmailsComprobante(QStringLiteral("PG"), QStringLiteral("9.9.01.003")),
              QString());
    // An apostrophe in the account cannot change the statement.
    EXPECT_EQ(ModGlobal::ObtieneEmailsComprobante(QStringLiteral("PG"), QStringLiteral("x' OR '1'='1")),
              QString());
}

// Inserts nothing and so depends on the demo rows the fixture's database brings; editing those
// rows changes these results.
TEST_F(CorreosTest, DemoSuppliers) {
    EXPECT_EQ(ModGlobal::ObtieneEmailsComprobante(QStringLiteral("PG"), QStringLiteral("2.1.01.102")),
              QStringLiteral("pagos@ohiggins.example;tesoreria@ohiggins.example"));
    EXPECT_EQ(ModGlobal::ObtieneEmailsComprobante(QStringLiteral("PG"), QStringLiteral("2.1.01.101")),
              QStringLiteral("pagos@ferreterianorte.example"));
}

// Ticket-printer settings.
class ComanderaTest : public PrintTest {
protected:
    // Points the data folder into the test's own directory and creates it, so that it differs from
    // the program folder. The global gComandera is emptied because a failed search leaves its old
    // content in place.
    void SetUp() override {
        PrintTest::SetUp();
        entorno.set("PAGOS_HOME", dir.filePath(QStringLiteral("datos")).toUtf8());
        QDir().mkpath(dir.filePath(QStringLiteral("datos")));
        ModGlobal::gComandera = {};
    }
    // Makes a field of exactly ancho bytes by cutting or filling: "COM3" in 5 becomes "COM3 ".
    // Latin-1 gives one byte per character, and cutting first keeps the fill count from going
    // below zero.
    static QByteArray campo(const QString& texto, int ancho, char relleno = ' ') {
        QByteArray b = texto.toLatin1().left(ancho);
        return b + QByteArray(ancho - b.size(), relleno);
    }
    // Records have no separators, so the order and width of the fields are the whole format. The
    // fill character applies just to the workstation and printer names; the others are filled with
    // spaces.
    static QByteArray registro(const QString& puesto, const QString& impresora, char relleno = ' ') {
        QByteArray r = campo(puesto, 254, relleno) + campo(impresora, 150, relleno) +
                       campo(QStringLiteral("COM3"), 5) + campo({}, 2) + "S" +
                       campo(QStringLiteral("Cocina Central"), 150) + "n" +
                       campo(QStringLiteral("Linea dos"), 150) + "S" + "S" + "s" +
                       campo(QStringLiteral("Gracias"), 150) + campo({}, 1) + campo({}, 20) + campo({}, 20) +
                       "S" + campo({}, 2);
        // The widths above add up to 910 bytes. If one of them changed alone, each following
        // record in a file would be read from the wrong offset. EXPECT is used because ASSERT
        // needs a function that returns void.
        EXPECT_EQ(r.size(), ModGlobal::kLargoRegistroComandera);
        return r;
    }
    // Replaces the content of an existing file. The file closes when f goes out of scope, so the
    // bytes are written before a test reads them.
    void archivo(const QString& carpeta, const QString& nombre, const QByteArray& datos) {
        QDir().mkpath(carpeta);
        QFile f(carpeta + u'/' + nombre);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
    }
    // The flag has to start as false, because a search without a match does not touch it. An empty
    // name asks for the first record of this workstation that names a printer.
    bool lee(const QString& impresora) {
        bool encontrado = false;
        ModGlobal::LeeConfigComandera(encontrado, impresora);
        return encontrado;
    }
    QString puesto() const { return gSistema().PrimeraIdentidad() + u'|' + gSistema().SegundaIdentidad(); }
};

TEST_F(ComanderaTest, NoFileFindsNothingAndMakesNone) {
    EXPECT_FALSE(lee(QString()));
    EXPECT_FALSE(QFile::exists(programa() + QStringLiteral("/Comanderas.cfg")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("datos/Comanderas.cfg"))));
}

TEST_F(ComanderaTest, RecordsOfThisWorkstation) {
    const QByteArray otro = registro(QStringLiteral("OTRA|PC"), QStringLiteral("COCINA"));
    const QByteArray vacio = registro(puesto(), QString());
    // Lower-case workstation and zero bytes as fill: the record must still be recognised as this
    // workstation's, and its names must come out without the fill.
    const QByteArray cocina = registro(puesto().toLower(), QStringLiteral("COCINA"), '\0');
    const QByteArray barra = registro(puesto(), QStringLiteral("BARRA"));
    // The order matters. A search without a name has to pass another workstation's record and the
    // nameless one before it stops at COCINA, with BARRA left unread behind it. The upper-case
    // file name must be found too.
    archivo(programa(), QStringLiteral("COMANDERAS.CFG"), otro + vacio + cocina + barra);

    EXPECT_TRUE(lee(QString()));
    EXPECT_EQ(ModGlobal::gComandera.impresora, QStringLiteral("COCINA")); // the empty name is never taken
    EXPECT_EQ(ModGlobal::gComandera.puerto, QStringLiteral("COM3"));
    EXPECT_EQ(ModGlobal::gComandera.linea1, QStringLiteral("Cocina Central"));
    EXPECT_EQ(ModGlobal::gComandera.imprimeLinea2, QStringLiteral("n"));
    EXPECT_EQ(ModGlobal::gComandera.linea2, QStringLiteral("Linea dos"));
    EXPECT_EQ(ModGlobal::gComandera.pie, QStringLiteral("Gracias"));
    EXPECT_EQ(ModGlobal::gComandera.imprimeImportes, QStringLiteral("S"));
    EXPECT_TRUE(lee(QStringLiteral("barra")));
    EXPECT_EQ(ModGlobal::gComandera.impresora, QStringLiteral("BARRA"));
    // Not found: the flag stays as the caller set it and the last record read stays.
    EXPECT_FALSE(lee(QStringLiteral("PARRILLA")));
    EXPECT_EQ(ModGlobal::gComandera.impresora, QStringLiteral("BARRA"));

    // The data folder's file comes first; a short last piece is never read.
    archivo(dir.filePath(QStringLiteral("datos")), QStringLiteral("comanderas.cfg"),
            otro + registro(puesto(), QStringLiteral("BARRA2")) +
                registro(puesto(), QStringLiteral("COCINA2")).left(80));
    EXPECT_EQ(QFileInfo(ModGlobal::ArchivoConfigComandera()).fileName(), QStringLiteral("comanderas.cfg"));
    // Just 80 of the 910 bytes of COCINA2 were written, so it is not a record, while the complete
    // BARRA2 before it remains readable.
    EXPECT_FALSE(lee(QStringLiteral("COCINA2")));
    EXPECT_TRUE(lee(QString()));
    EXPECT_EQ(ModGlobal::gComandera.impresora, QStringLiteral("BARRA2"));
}

// The data folder's settings file as a pipe or an endless device: the print's look at it never
// waits or fills the memory, names it once, and the program folder's file is not taken instead.
TEST_F(ComanderaTest, AFileThatIsNoPlainFileIsNamedOnceAndNeverWaitedOn) {
    // A good record waits in the program folder, so a wrong turn to that file would show at once
    // as a successful search.
    archivo(programa(), QStringLiteral("Comanderas.cfg"), registro(puesto(), QStringLiteral("COCINA")));
    const QString ruta = dir.filePath(QStringLiteral("datos/Comanderas.cfg"));
    for (const char* caso : {"tuberia", "dispositivo"}) {
        SCOPED_TRACE(caso);
        // Both rounds use the same path and each expects its own notice, so the notices already
        // given are forgotten first.
        platform::files::olvidaAvisos();
        // Compared as std::string because == on two char pointers compares addresses. Opening a
        // pipe for reading normally blocks until somebody writes to it, and /dev/zero has no end,
        // so a plain read would hang or grow without limit.
        if (std::string(caso) == "tuberia")
            ASSERT_EQ(::mkfifo(QFile::encodeName(ruta).constData(), 0600), 0);
        else
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), ruta));
        dialogos->clear();
        EXPECT_FALSE(lee(QString()));
        EXPECT_FALSE(lee(QStringLiteral("COCINA")));
        // Two searches, one message: the second search fails silently.
        ASSERT_EQ(dialogos->calls().size(), 1u);
        EXPECT_TRUE(dialogos->calls()[0].text.contains(ruta)) << dialogos->calls()[0].text.toStdString();
        EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("no es un archivo común")));
        // Removes the pipe, or the link and not its target, so that the path is free for the next
        // round.
        QFile::remove(ruta);
    }
    platform::files::olvidaAvisos();
}

} // namespace
} // namespace printtest
