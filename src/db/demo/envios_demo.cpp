/*
 * Fills the tables behind sending payment orders by mail and WhatsApp. Each function queues its
 * SQL in order and hands the list over as one transaction, so a failure undoes that function's
 * rows but not the other's. The updates change rows made earlier: the admin user and the
 * supplier's contacts.
 */
#include "db/demo/envios_demo.h"

#include "db/demo/demo.h"

#include <QStringList>
#include <utility>

namespace db::demo {

// Nothing here tests for rows already present, so it is meant to run once per database.
bool fillSendingDemo(db::Connection& connection, QString* error) {
    QStringList s;
    s << QStringLiteral(
        "INSERT INTO v_ma_email (codigoactivador, baja, SinConfirmacion, De, Para, Asunto, mensaje) "
        "VALUES ('OPG', 0, 0, 'tesoreria@demo.com.ar', 'proveedores@demo.com.ar', 'Orden de pago ', "
        "'Adjuntamos la orden de pago y sus certificados de retención.')");
    // An UPDATE that matches no row is no error in SQL: without the user 'admin' these settings
    // would be silently lost.
    s << QStringLiteral(
        "UPDATE TA_USUARIOS SET eMail_Server = 'OTRO', email_usuario = 'tesoreria@demo.com.ar', "
        "email_Password = '', email_ServerOtro = '127.0.0.1', email_de = 'tesoreria@demo.com.ar' "
        "WHERE NOMBRE = 'admin'");
    s << QStringLiteral(
        "INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR) VALUES ('email_puerto', 'DATOS', '8025')");
    s << QStringLiteral(
        "INSERT INTO v_ma_emailmov (De, Para, Asunto, mensaje, Adjunto, CodigoActivador, FechaHora, "
        "Usuario, TC, IdComprobante, status, Cuenta, CuentaEmail, Tipo) VALUES ('tesoreria@demo.com.ar', "
        "'proveedores@demo.com.ar', 'Orden de pago (OPG 000100000001X)', 'Adjuntamos la orden.', '', '', "
        "'2024-03-05T09:07:03', 'admin', 'OPG', '000100000001X', 'OK', '', 'tesoreria@demo.com.ar', 'E')");
    // WhatsApp sends share the mail log: Para holds a phone number, De the user name and
    // CuentaEmail the word 'Whatsapp'.
    s << QStringLiteral(
        "INSERT INTO v_ma_emailmov (De, Para, Asunto, mensaje, Adjunto, CodigoActivador, FechaHora, "
        "Usuario, TC, IdComprobante, status, Cuenta, CuentaEmail, Tipo) VALUES ('admin', '5491155556666', "
        "'Enviado Via Whatsapp', 'Orden de pago', '', '', '2024-03-06T10:00:00', 'admin', 'OPG', "
        "'000100000002X', 'OK', '', 'Whatsapp', 'E')");
    return runDemoStatements(connection, s, QStringLiteral("los datos de envío de demostración"), error);
}

bool fillSendingContactsDemo(db::Connection& connection, QString* error) {
    QStringList s;
    const std::pair<const char*, const char*> moviles[] = {{"Ana Ruiz", "+54 9 381 555-1234"},
                                                           {"Luis Gomez", "381 15 444-3322"}};
    // The values go between the quotes unescaped, so entries here must be plain ASCII without
    // apostrophes.
    for (const auto& [nombre, celular] : moviles)
        s << QStringLiteral("UPDATE MA_CONTACTOS SET CELULAR = '%1', Cargo = 'Tesoreria' WHERE CuentaRel = "
                            "'2.1.01.102' AND Nombre_y_Apellido = '%2'")
                 .arg(QLatin1String(celular), QLatin1String(nombre));
    // Links each contact of the supplier to its account, passing over those already linked.
    s << QStringLiteral(
        "INSERT INTO MA_CONTACTOS_CUENTAS (IDCONTACTO, CUENTA) SELECT c.idContacto, c.CuentaRel FROM "
        "MA_CONTACTOS c WHERE c.CuentaRel = '2.1.01.102' AND NOT EXISTS (SELECT 1 FROM MA_CONTACTOS_CUENTAS "
        "x WHERE x.IDCONTACTO = c.idContacto AND x.CUENTA = c.CuentaRel)");
    s << QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, RAZON_SOCIAL) SELECT 'C0001', 'SUPERMERCADO LA "
                        "ESQUINA' WHERE NOT "
                        "EXISTS (SELECT 1 FROM MA_CUENTASADIC WHERE CODIGO = 'C0001')");
    // Runs after the conditional insert, so the row exists whether it was just added or was there
    // before.
    s << QStringLiteral("UPDATE MA_CUENTASADIC SET fax = '381 15 600-7788' WHERE CODIGO = 'C0001'");
    return runDemoStatements(connection, s, QStringLiteral("los contactos de envío de demostración"), error);
}

} // namespace db::demo
