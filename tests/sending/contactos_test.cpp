/*
 * Checks how the sending form finds, fills in and saves contacts. The first group runs on a fresh
 * database: the address in Para decides which contact is read into the form's boxes or written
 * with its account link. The second group needs no database, since it replaces the form's query
 * with a function that returns prepared choices. Within a test the steps build on each other,
 * because they share one form and the rows or chosen addresses left by the step before.
 */
#include "base_fixture.h"
#include "core/login_context.h"
#include "sending/frm_enviar_web.h"

#include <gtest/gtest.h>

namespace {

// Starts each test with one known contact, which has no Cargo and two different phone numbers, so
// the tests can see how a NULL and a choice of phones are handled.
class Contactos : public sendingtest::ConBase {
protected:
    void SetUp() override {
        // Must come first: it opens the database that the insert below writes to.
        ConBase::SetUp();
        // The address of the accounts' contacts.
        ejecuta(gDB(), QStringLiteral(
                           "INSERT INTO MA_CONTACTOS (Nombre_y_Apellido, Cargo, CELULAR, Telefono, EMail) "
                           "VALUES ('Ana Pérez', NULL, '11 5555', '4444', 'ana@x.com')"));
    }
    // Returns the first row as text joined by bars, with a NULL as an empty part. The marker for
    // no rows keeps a missing row apart from a row of empty values.
    QString uno(const QString& sql) {
        db::Recordset rs;
        rs.Open(sql, gDB().gCnn);
        if (rs.Eof()) return QStringLiteral("<sin filas>");
        QStringList p;
        for (int i = 0; i < rs.fieldCount(); ++i)
            p << rs.Fields(i).toString();
        return p.join(QLatin1Char('|'));
    }
    FrmEnviarWeb f;
};

TEST_F(Contactos, KnownAndUnknownAddresses) {
    // The blanks around the address must not prevent the match.
    f.Para = QStringLiteral(" ana@x.com ");
    f.VerificarContacto();
    EXPECT_EQ(f.TxtNombre, QStringLiteral("Ana Pérez"));
    EXPECT_EQ(f.TxtCargo, QString());
    // The contact has both numbers; CELULAR is the one shown, not Telefono.
    EXPECT_EQ(f.TxtTelefono, QStringLiteral("11 5555"));
    f.Para = QStringLiteral("nadie@x.com");
    f.VerificarContacto();
    // An unknown address must clear the name left by the previous lookup.
    EXPECT_TRUE(f.TxtNombre.isEmpty());

    ModGlobal::gParametroAdicional = QStringLiteral("email_prueba");
    f.VerificarContacto();
    // The parameter is global, so it is cleared at once to keep it from reaching later calls.
    ModGlobal::gParametroAdicional.clear();
    EXPECT_EQ(f.Asunto, QStringLiteral("MENSAJE DE PRUEBA QUORIN BRIX"));
}

TEST_F(Contactos, SavingNewContactsAndLinks) {
    f.Para = QStringLiteral("o'brien@x.com");
    f.TxtNombre = QStringLiteral("Bob O'Brien");
    // The seeded contact has id 1, so this one becomes 2, and the account given is linked to it as
    // "2|C00012". The apostrophes in name and address must survive the insert.
    f.GrabarContactoCon({}, QStringLiteral("C00012"), {});
    EXPECT_EQ(uno(QStringLiteral(
                  "SELECT Nombre_y_Apellido, Cargo, CELULAR, EMail FROM MA_CONTACTOS WHERE idContacto = 2")),
              QStringLiteral("Bob O'Brien|||o'brien@x.com"));
    EXPECT_EQ(uno(QStringLiteral("SELECT IDCONTACTO, CUENTA FROM MA_CONTACTOS_CUENTAS")),
              QStringLiteral("2|C00012"));
    // Known now: saved again only when the account's name is given.
    f.TxtNombre = QStringLiteral("Otro");
    // Without the account's name the existing row stays as it was, even though the name box now
    // says "Otro".
    f.GrabarContactoCon({}, {}, {});
    EXPECT_EQ(uno(QStringLiteral("SELECT Nombre_y_Apellido FROM MA_CONTACTOS WHERE idContacto = 2")),
              QStringLiteral("Bob O'Brien"));
    f.TxtNombre.clear();
    // The given name replaces the stored one, and repeating the same account must not add a second
    // link.
    f.GrabarContactoCon({}, QStringLiteral("C00012"), QStringLiteral("Proveedor Uno"));
    EXPECT_EQ(uno(QStringLiteral("SELECT Nombre_y_Apellido FROM MA_CONTACTOS WHERE idContacto = 2")),
              QStringLiteral("Proveedor Uno"));
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM MA_CONTACTOS_CUENTAS")), QStringLiteral("1"));

    // This is the text the form shows when several addresses were chosen. It is no address, so
    // saving must add no contact and the count stays at two.
    f.Para = QStringLiteral("Seleccion Multiple");
    f.GrabarContactoCon({}, {}, {});
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM MA_CONTACTOS")), QStringLiteral("2"));
}

} // namespace

namespace {

TEST(Consultas, ChosenAddressesAndContactPhones) {
    FrmEnviarWeb f;
    QString pedido;
    std::optional<QStringList> respuesta;
    // Captures by reference, so each later assignment to respuesta changes what the next query
    // returns. An empty optional plays the cancelled window.
    f.Consulta = [&](const QString& sql, const QString&, bool) {
        pedido = sql;
        return respuesta;
    };
    FrmEnviarWeb::DireccionesElegidas = {QStringLiteral("previa@x.com")};
    f.Para = QStringLiteral("tipeada@x.com");
    f.CmdConsultar_Click(); // cancelled: the box is emptied, the earlier choice kept
    EXPECT_EQ(f.Para, QString());
    EXPECT_EQ(FrmEnviarWeb::DireccionesElegidas, QStringList{QStringLiteral("previa@x.com")});
    respuesta = QStringList{QStringLiteral("a@x.com")};
    f.CmdConsultar_Click();
    EXPECT_EQ(f.Para, QStringLiteral("a@x.com"));
    respuesta = QStringList{QStringLiteral("a@x.com"), QStringLiteral("b@x.com")};
    f.CmdConsultar_Click();
    EXPECT_EQ(f.Para, QStringLiteral("Seleccion Multiple"));
    EXPECT_EQ(FrmEnviarWeb::DireccionesElegidas.size(), 2);
    // The list is static and would otherwise carry over to other forms and tests.
    FrmEnviarWeb::DireccionesElegidas.clear();

    f.Cuenta = QStringLiteral("O'B");
    f.ParaWhatsapp = QStringLiteral("11 1111");
    respuesta = std::nullopt;
    f.cmdConsultarContacto_Click();
    EXPECT_EQ(f.ParaWhatsapp, QString());
    EXPECT_TRUE(pedido.contains(QStringLiteral("where cuenta='O''B' order by")));
    // The first entry is blank, so the phone must be taken from the next one.
    respuesta = QStringList{QStringLiteral(" "), QStringLiteral("4444")};
    f.cmdConsultarContacto_Click();
    EXPECT_EQ(f.ParaWhatsapp, QStringLiteral("4444"));
}

} // namespace
