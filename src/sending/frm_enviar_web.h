#pragma once
// The part of the sending form that publishes documents on the suite's document server and puts
// their links into messages, with the small file utilities of its mail roads. No widgets: the
// form embeds one and keeps its texts ("Para", "Mensaje") in step with it.
#include "sending/correo_config.h"
#include "sending/envios.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QImage;
class QProcess;
class PyEmail;

// The document server account ("pagos.ini" [ServidorDocumentos]).
struct ServidorDocumentos {
    QString servidor;
    QString puerto = QStringLiteral("21");
    QString usuario = QStringLiteral("ftpquorin");
    QString password;         // kept enciphered in the file
    QString direccionPublica; // "" reads as "https://" + servidor

    static ServidorDocumentos Lee();
    // Refuses, with a message, values that hold ";" (the command text cannot carry them).
    static bool Graba(const ServidorDocumentos& s);
    QString DireccionPublica() const;
};

class FrmEnviarWeb {
public:
    // Form state.
    QString TC, Cuenta, IdComprobante;
    bool pSilencioso = false;
    QString LinkWeb;
    // The uploads since the WhatsApp layout was entered that did not reach the server: the
    // document's file name and why, so the send asks before going without their links.
    struct DocumentoNoSubido {
        QString documento, motivo;
        bool subido = false; // it reached the server; only its public link did not answer
    };
    QList<DocumentoNoSubido> NoSubidos;
    // The last upload stopped before the transfer for want of settings (the clerk was told).
    bool SubidaSinConfigurar = false;
    // The voucher's own document could not be generated: the form holds no attachment of it.
    bool SinAdjunto = false;
    QString HabilitaLinkPresupuesto; // "GeneralinkPrespuesto"
    QString Para, Mensaje;           // the fields "Para" and "Mensaje"

    // The e-mail road (the form's fields and status area, kept in step by the window).
    QString De, Asunto, Adjunto, archAdjunto, ArchivoWeb, IdEvento;
    bool MostrarAntes = false, EnvioManual = false, pSalir = false, ChkAutomatico = false;
    QString lblProgress;
    QStringList lstStatus;
    ModCorreo::CuentaCorreo CuentaCorreo;
    // 1 after a send with "ENVIO AUTOMATICO" ticked, 0 without, 2 after the exit command.
    static int16_t gEstadoEnvioAutomatico;
    // Addresses chosen in the address lookup: the recipients while "Para" still shows the choice.
    static QStringList DireccionesElegidas;
    // "Para" still shows the lookup's choice (its one address, or "Seleccion Multiple"): a
    // typed address replaces the choice.
    bool UsaElegidas() const;
    // The recipients as sent and logged: the chosen addresses joined by ";", else "Para" trimmed.
    QString ParaEnvio() const;

    // What the window does for the e-mail road; each may be left empty.
    struct Ventana {
        std::function<void()> cerrar, ocultar, enfocaDe, enfocaAsunto;
        std::function<void(bool)> habilitaEnviar, ocupado;
        std::function<bool()> mensajeVisible; // the message box (not the HTML preview) is shown
    } ventana;
    // Pieces of other roads, reached through hooks until they are built.
    std::function<void()> GrabarContacto;
    std::function<bool()> EnviarDesdeOutLook; // true when the mail went
    std::function<std::unique_ptr<PyEmail>()> getPyMail;

    void CargaCuentaCorreo();
    // An empty message gets the user's template for this program, an empty one the signature.
    void CargaMensaje();
    void cmdSend_Click();
    void cmdExit_Click();
    void EnviarPyMail();
    void MensajeEnviado();
    // `motivo`, when given, follows the general text (what the server or the connection said).
    void MensajeNoEnviado(const QString& motivo = {});
    void ErrorEnvio(const QString& textoError);
    EnvioMensajes::DatosEnvio DatosEnvio() const;
    // The message as an HTML page, accented vowels written plain.
    static QString HtmlCorreo(const QString& texto);

    // The external sending program's road (eMail_Outlook "SI"): the HTML body goes in a UTF-8
    // file, the program gets the options as arguments and is waited for with the window live;
    // a time-out ends its process group and raises the time-out error.
    // True when the program sent the mail.
    bool EnviarPorProgramaExterno();
    // The program: <program folder>/<ProgramaExterno>, else found on the PATH; "" when none.
    static QString ProgramaExterno(const ModCorreo::AjustesCorreo& a);
    static QString QuoteArg(const QString& texto);
    static QString HtmlOutlook(const QString& mensaje, const QString& adjuntos);
    static QString InlineCss(const QString& cuerpo, const QString& adjuntos);
    static QString InlineTableStyles(const QString& cuerpo);

    // The WhatsApp layout: its boxes, entering it (uploads the attachments and composes the
    // text), sending (opens WhatsApp Web and logs the row) and leaving it.
    QString ParaWhatsapp, MensajeWhatsapp;
    bool SalidaWhatsapp = false;
    // The number and text of the last WhatsApp send: the same again is asked for first.
    QString WhatsappEnviadoA, WhatsappEnviado;
    void EntraWhatsapp();
    void cmdEnviarWhatsapp_Click();
    void cmdSalir_Click();
    // The text without the lines of documents that did not upload (their heading goes with them
    // when no link is left under it).
    static QString SinLinksFallidos(const QString& texto);
    // One file POSTed as multipart/form-data (field "archivo") to url?ruta_destino=<destino>;
    // True only for status 200. Certificates verified, 60 s at most.
    bool SubirArchivoHTTPS(const QString& url, const QString& rutaArchivo, const QString& rutaDestino) const;
    // Letters (accented ones too), digits and "-_.!" stay, a blank is "+", the rest "%XX" of its
    // Windows-1252 code ("?" when it has none).
    static QString URLEncode(const QString& texto);
    // "%XX" decoded (Windows-1252), "+" a blank when forced, "/" a "\"; `valor` keeps that text
    // and the result has its blanks as "_". A "%" not followed by hexadecimal digits raises error 13.
    static QString GetStringFile(QString& valor, bool forzar);
    static QString NombreArchivoDeURL(QString& url);
    // The contact line beside the recipient (empty: the box shows its place-holder).
    QString TxtNombre, TxtCargo, TxtTelefono;
    // The last contact check found the address (an empty box then shows its place-holder; when
    // not found the name box is left empty for typing).
    bool ContactoHallado = false;
    // Fills the contact line from vt_e_mail for "Para"; in the e-mail test mode loads the test
    // message. Errors are passed over.
    void VerificarContacto();
    // Saves the recipient as a contact (new ones, or any one when the account's name is given)
    // and links it to the account. Errors ask Abort, Retry or Ignore.
    void GrabarContactoCon(QString email, const QString& cuenta, const QString& nombreCuenta);
    // The lookups: the addresses of vt_e_mail (several may be ticked; they become the chosen
    // addresses) and the phones of the account's contacts. A cancelled lookup empties the box it fills.
    // `Consulta` shows a lookup and gives the chosen values (nullopt when cancelled); the default
    // goes through the program's lookup library.
    std::function<std::optional<QStringList>(const QString& sql, const QString& campo, bool varios)> Consulta;
    void CmdConsultar_Click();
    void cmdConsultarContacto_Click();
    // Pictures of WhatsApp messages (in the data folder's "IMAGENES"): the id of a new picture
    // (year, month, day, hour, minute and second of the server's clock as plain numbers, a pasted
    // one without the day; "_2", "_3"... when taken), the reduced copy uploaded with its link
    // appended to the text. False with a message when it did not work.
    QString RutaImagen;
    static QString IdImagen(const QDateTime& momento, bool pegada);
    bool GeneraThumb(QString& tmp, const QString& id);
    bool AgregaImagen(const QImage& imagen, bool pegada = true);
    bool AgregaImagenArchivo(const QString& ruta);
    // Opens a file with its associated program.
    static void AbrirAdjunto(const QString& ruta, bool mostrarVentana);

    // Filled by the sending form: the contact of an address, and the budget page's address (the
    // default builds it on "ServidorPresupuestos"; "" when no host is configured).
    std::function<long(const QString& email)> ObtenerIdContacto;
    std::function<QString(const QString& cuenta, const QString& contacto, bool flag)> ArmarLinkPresupuesto;

    // Uploads the document and leaves its public address, or "** Error al subir el archivo " and
    // the remote name, in LinkWeb. Always returns "".
    QString uploadAdjuntoWeb(const QString& origen, QString& nombre, QString& extension, bool mantenerNombre,
                             bool contrato, bool presupuesto);
    // The name on the server (pure: tests give the moment and the random part).
    static QString NombreRemoto(const QString& origen, const QString& nombre, QString& extension,
                                bool mantenerNombre, const QDateTime& momento, const QString& aleatorio);

    // A HEAD request answers 2xx (certificates verified, 30 s at most).
    static bool ExisteArchivoHTTPS(const QString& direccion);
    // One line (CR LF closed) written or appended; errors are passed over.
    static void crearArchivo(const QString& ruta, const QString& texto, bool sobrescribir);
    // Refreshes the budget link in Mensaje (the form's use: change-link flag set). With no budget
    // server configured no link is built and the clerk is told why, once per form.
    bool AvisoSinServidorPresupuestos = false;
    void ObtenerLink(const QString& sucursal, const QString& numero, const QString& letra, bool cambiaLink,
                     const QString& archivoDocumento, const QString& archivoAdjunto);

    static QString GetWindowsTempFolder();
    static QString TempFilePath(const QString& prefijo, const QString& extension);
    // A new file with a byte-order mark and the text (this user's own file at the name is replaced;
    // a name taken by anything else moves on to "<name>_1"): the path written.
    static QString SaveUtf8(const QString& ruta, const QString& texto);
    // One dated line appended to a log the program made (createNew): never through a link.
    static void AppendLogFile(const QString& ruta, const QString& texto);
    // The lines a child process wrote so far, each followed by CR LF.
    static void ReadProcessOutput(QProcess& proceso, QString& salida, QString& errores);
};
