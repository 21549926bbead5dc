#pragma once
// The mail component of the sending form, ours on libcurl: connect and log in, build one message
// (text and HTML bodies, attachments) and send it. Ports listed as SSL speak TLS at once; the
// others must offer STARTTLS unless plain connections are allowed; certificates are verified.
#include "sending/correo_config.h"

#include <QString>
#include <QStringList>

typedef void CURL;

class PyEmail {
public:
    explicit PyEmail(const ModCorreo::AjustesCorreo& ajustes = ModCorreo::LeeAjustes());
    ~PyEmail();
    PyEmail(const PyEmail&) = delete;
    PyEmail& operator=(const PyEmail&) = delete;

    // Greeting, TLS and login; False when any fails (UltimoError says why). Port 0: the default.
    bool Conectar(const QString& servidor, const QString& usuario, const QString& password, int puerto);
    bool Crear();
    void Remitente(const QString& v) { m_remitente = v; }
    void ResponderA(const QString& v) { m_responderA = v; }
    // False for an empty address or one that cannot be one.
    bool AgregarDestinatario(const QString& direccion);
    // Whether the text can be a mail address (no blanks, one "@", something on each side).
    static bool DireccionValida(const QString& direccion);
    void Motivo(const QString& v) { m_motivo = v; }
    void MensajeTexto(const QString& v) { m_texto = v; }
    void MensajeHTML(const QString& v) { m_html = v; }
    // False when the file cannot be read, or is a database file the program has open (UltimoError
    // says so).
    bool Adjuntar(const QString& ruta);
    // True when the server took the message for at least one recipient; Rechazados() names those
    // it refused.
    bool Enviar();

    // The text for the user of the last failure ("" after a success).
    QString UltimoError() const { return m_error; }
    // The last failure was a refused login.
    bool LoginRechazado() const { return m_loginRechazado; }
    // The last failure was the server's certificate.
    bool ErrorCertificado() const { return m_errorCertificado; }
    // Recipients the server refused in the last send.
    QStringList Rechazados() const { return m_rechazados; }
    // The message as it goes out (tests look at it).
    QByteArray ArmaMensaje() const;

    // The message of a refused login.
    static QString MensajeAutenticacion();

    // Internal: a reply line of the server or a command we sent.
    void anota(bool entrada, const QByteArray& linea);

private:
    void preparaHandle();
    void registraError(int codigo);

    ModCorreo::AjustesCorreo m_ajustes;
    CURL* m_curl = nullptr;
    QString m_url, m_servidor, m_usuario, m_password;
    bool m_conectado = false;
    QString m_remitente, m_responderA, m_motivo, m_texto, m_html;
    QStringList m_destinatarios, m_adjuntos, m_rechazados;
    QString m_rcptEnCurso;
    QString m_rechazoMensaje; // the server's refusal of the message itself (MAIL FROM, DATA, its text)
    bool m_mensajeEnCurso = false;
    QString m_error;
    bool m_loginRechazado = false;
    bool m_errorCertificado = false;
    char m_detalle[256] = {}; // libcurl's own words on the last failure, for the error log
};
