#pragma once
// The mail settings of the workstation ("pagos.ini" [Correo] and [CorreoPredeterminado], first
// filled from the shipped "config/correo.ini") and the mail account of the sending form.
#include <QString>
#include <QStringList>
#include <utility>

namespace ModCorreo {

struct AjustesCorreo {
    QString servidorGmail = QStringLiteral("smtp.gmail.com");
    QString servidorHotmail = QStringLiteral("smtp-mail.outlook.com");
    QStringList puertosSsl{QStringLiteral("465")};
    bool permitirSinCifrado = false;
    QString archivoCA;
    QString programaExterno = QStringLiteral("enviar_pdf_outlook");
    int esperaProgramaMs = 60000;
    int esperaServidorSeg = 60; // a mail server silent this long is given up
    QString servidorWhatsApp = QStringLiteral("web.whatsapp.com");
    QString servidorPresupuestos;
};

// The built-in account of the suite, used when the user has none.
struct CuentaPredeterminada {
    QString direccion, servidor, password, direccionAlternativa;
    int puerto = 465;
};

// The shipped defaults: <program folder>/config/correo.ini.
QString ArchivoPorDefecto();
// Both read from pagos.ini; a first read copies the shipped values there (password enciphered).
AjustesCorreo LeeAjustes();
CuentaPredeterminada LeeCuentaPredeterminada();

// The account of the sending form.
struct CuentaCorreo {
    QString servidor; // preset: "Gmail", "Hotmail", "OTRO" or the default server's host
    QString usuario;  // the SMTP login and sender mailbox
    QString password;
    QString servidorOtro; // host of the "OTRO" preset
    QString remitente;    // put into an empty "De"
};
// The user's row of ta_usuarios, then the DATOS keys, then the built-in account.
CuentaCorreo CargaCuentaCorreo(const QString& usuarioSistema);
// Host and port to connect to, from the preset and the port text of "email_puerto".
std::pair<QString, int> ServidorYPuerto(const CuentaCorreo& cuenta, const QString& puertoClave);

} // namespace ModCorreo
