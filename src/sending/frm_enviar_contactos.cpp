// The contacts of the sending form.
#include "core/login_context.h"
#include "core/modglobal_errors.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "sending/frm_enviar_web.h"

namespace {

// Runs one statement; an error asks Abort, Retry or Ignore. False: leave.
bool ejecuta(const QString& sql) {
    // Errors are cleared before each try, so one left by an earlier statement is not taken for
    // this one's. Answer 4 runs the statement again; 5 returns true, so the caller goes on as if
    // it had worked; any other answer returns false.
    for (;;) {
        gDB().gCnn.errors().Clear();
        gDB().EjecutaConsultaSQL(sql);
        if (gDB().gCnn.errors().isEmpty()) return true;
        const platform::VbError e(gDB().gCnn.errors().Item(0).nativeError,
                                  gDB().gCnn.errors().Item(0).description, QStringLiteral("GrabarContacto"));
        const int r = ModGlobal::TrataErrorGeneral(e, std::nullopt, QStringLiteral("GrabarContacto"));
        if (r == 4) continue;
        return r == 5;
    }
}

// A recordset that did not open counts as no row.
bool hayFila(const QString& sql) {
    db::Recordset rs;
    gDB().AbrirRecordset(sql, rs);
    const bool hay = rs.State() != db::adStateClosed && !rs.Eof();
    gDB().CierraRecordset(rs);
    return hay;
}

// The contacts carry their address once the accounts' contacts are in the database; until then
// there is nothing to look up or save.
bool contactosConCorreo() {
    // The condition 1 = 0 brings no rows: the query only proves that the view and its email column
    // can be read. The answer is not kept, so the test runs at each call.
    if (!gDB().gOpenFlag) return false;
    try {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT email FROM vt_e_mail WHERE 1 = 0"), gDB().gCnn);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// Fills the name, position and telephone boxes from the contact with the address in `Para`. A
// blank address, contacts without e-mail or no match clears the three boxes, so data of a former
// contact do not remain beside a new address.
void FrmEnviarWeb::VerificarContacto() {
    bool hallado = false;
    if (!Para.isEmpty() && contactosConCorreo()) {
        try {
            db::Recordset rs;
            gDB().AbrirRecordset(
                QStringLiteral("select Contacto as Nombre_y_Apellido, Cargo, Telefono, email  from "
                               "vt_e_mail where email = ") +
                    db::sqlLiteral(Para.trimmed()),
                rs);
            if (rs.State() != db::adStateClosed && !rs.Eof()) {
                hallado = true;
                TxtNombre = gFunciones().CampoATexto(rs.Fields(QStringLiteral("Nombre_y_Apellido")).Value());
                TxtCargo = gFunciones().CampoATexto(rs.Fields(QStringLiteral("Cargo")).Value());
                TxtTelefono = gFunciones().CampoATexto(rs.Fields(QStringLiteral("Telefono")).Value());
            }
            gDB().CierraRecordset(rs);
        } catch (...) {
        }
    }
    ContactoHallado = hallado;
    if (!hallado) {
        TxtNombre.clear();
        TxtCargo.clear();
        TxtTelefono.clear();
    }
    // In this start mode the subject and message are replaced whether or not a contact was found.
    if (ModGlobal::gParametroAdicional.trimmed().compare(QLatin1String("Email_Prueba"),
                                                         Qt::CaseInsensitive) == 0) {
        Asunto = QStringLiteral("MENSAJE DE PRUEBA QUORIN BRIX");
        Mensaje = QStringLiteral(
            "Este es un mensaje de prueba para ajustar el envio de e-mail, si lo recibe le agradecira "
            "responder. \r\nMuchas gracias\r\n\r\nMesa de ayuda\r\nProgracion Quorin Brix");
    }
}

// Adds the contact for an address or updates the one found, then links it to the account if one is
// given. `email` is taken by value because a blank one is replaced below by the `Para` text.
void FrmEnviarWeb::GrabarContactoCon(QString email, const QString& cuenta, const QString& nombreCuenta) {
    const QString para = Para.trimmed();
    // The marker text stands for several addresses, so there is no single contact to save.
    if (para.compare(QLatin1String("Seleccion Multiple"), Qt::CaseInsensitive) == 0 || !contactosConCorreo())
        return;
    const bool existe =
        hayFila(QStringLiteral("select Contacto as Nombre_y_Apellido, Cargo, Telefono, email  from "
                               "vt_e_mail where email = ") +
                db::sqlLiteral(para) + QStringLiteral(" or email = ") + db::sqlLiteral(email.trimmed()));
    // Looked up before any change, because the UPDATE needs the id of the contact as it stands
    // now.
    const long id = existe ? EnvioMensajes::ObtenerIdContacto(para, email) : 0;
    // A known contact is changed only when an account name comes with the call; without one,
    // neither its data nor its links are touched.
    if (existe && nombreCuenta.isEmpty()) return;
    QString nombre = TxtNombre;
    if (email.isEmpty()) email = para;
    // The typed name wins; the account's name only fills a blank one.
    if (nombre.isEmpty() && !nombreCuenta.isEmpty()) nombre = nombreCuenta;
    const QString valores[] = {db::sqlLiteral(nombre), db::sqlLiteral(TxtCargo), db::sqlLiteral(TxtTelefono),
                               db::sqlLiteral(email)};
    const QString sql =
        existe ? QStringLiteral(
                     "UPDATE MA_CONTACTOS SET Nombre_y_Apellido = %1, Cargo = %2, CELULAR = %3, email = %4 "
                     "where idcontacto = %5")
                     .arg(valores[0], valores[1], valores[2], valores[3])
                     .arg(id)
               : QStringLiteral("INSERT INTO MA_CONTACTOS (Nombre_y_Apellido, Cargo, CELULAR, email) VALUES "
                                "(%1, %2, %3, %4)")
                     .arg(valores[0], valores[1], valores[2], valores[3]);
    // False means the clerk chose to leave, so no link is tried. After Ignore the method goes on,
    // and the id check below stops it if the contact was not saved.
    if (!ejecuta(sql)) return;
    if (cuenta.trimmed().isEmpty()) return;
    // The INSERT returns no id, so the contact is searched again by its address.
    const long nuevo = EnvioMensajes::ObtenerIdContacto(para, email);
    // An account link only for a contact that has an id.
    if (nuevo <= 0) return;
    const QString condicion = QStringLiteral(" WHERE IDCONTACTO = %1 AND CUENTA = %2")
                                  .arg(nuevo)
                                  .arg(db::sqlLiteral(cuenta.trimmed()));
    // An existing pair is left alone, so saving the same contact twice does not add a second link.
    if (hayFila(QStringLiteral("SELECT * FROM MA_CONTACTOS_CUENTAS") + condicion)) return;
    ejecuta(QStringLiteral("INSERT INTO MA_CONTACTOS_CUENTAS (IDCONTACTO, CUENTA) VALUES (%1, %2)")
                .arg(nuevo)
                .arg(db::sqlLiteral(cuenta.trimmed())));
}
