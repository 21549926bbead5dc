#pragma once
// The part of the sending form that publishes documents on the suite's document server and puts
// their links into messages, with the small file utilities of its mail roads. No widgets: the
// form embeds one and keeps its texts ("Para", "Mensaje") in step with it.
#include <QDateTime>
#include <QString>
#include <functional>

class QProcess;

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
    QString HabilitaLinkPresupuesto; // "GeneralinkPrespuesto"
    QString Para, Mensaje;           // the fields "Para" and "Mensaje"

    // Filled by the sending form: the contact of an address, and the budget page's address.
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
    // Refreshes the budget link in Mensaje (the form's use: change-link flag set).
    void ObtenerLink(const QString& sucursal, const QString& numero, const QString& letra, bool cambiaLink,
                     const QString& archivoDocumento, const QString& archivoAdjunto);

    static QString GetWindowsTempFolder();
    static QString TempFilePath(const QString& prefijo, const QString& extension);
    static void SaveUtf8(const QString& ruta, const QString& texto);
    static void AppendLogFile(const QString& ruta, const QString& texto);
    // The lines a child process wrote so far, each followed by CR LF.
    static void LeeSalidaProceso(QProcess& proceso, QString& salida, QString& errores);
};
