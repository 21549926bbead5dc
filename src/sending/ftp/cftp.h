#pragma once
// The FTP client: one libcurl handle per instance keeps the control connection; remote folders
// are tracked here and always named from the root, so every command is independent of where
// the server thinks we are. Failures return False (or a marker) and leave a text in
// GetLastErrorMessage; nothing is raised for them.
#include "sending/ftp/cdirlist.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

typedef void CURL;
typedef void CURLM;

// What a block transfer writes into the notification window (with OcultarMsg True).
class VentanaProgresoFtp {
public:
    virtual ~VentanaProgresoFtp() = default;
    virtual void Barra(int64_t maximo, int64_t valor) = 0;
    virtual void Progreso(const QString& texto) = 0; // LblProgreso
};

// The hidden window that receives server replies (with OcultarMsg False).
class VentanaMensajesFtp {
public:
    virtual ~VentanaMensajesFtp() = default;
    virtual void Mensaje(const QString& texto) = 0; // lblArchivo
};

class cFTP {
public:
    cFTP();
    ~cFTP();
    cFTP(const cFTP&) = delete;
    cFTP& operator=(const cFTP&) = delete;

    // Kept for the callers; the connection does not use them.
    QVariant pProxyName;
    QVariant pProxyPass;
    bool OcultarMsg = false;
    // The login and the files go over TLS whenever the server offers it (AUTH TLS), else in
    // plain FTP; its certificate is checked against the system's authorities and, when given,
    // this file's (a server with an authority of its own).
    QString ArchivoCA;

    // FileTransferProgress(bytes so far, file size): at every 255-byte boundary and at the end.
    std::function<void(int64_t lCurrentBytes, int64_t lTotalBytes)> FileTransferProgress;
    // Where block transfers show their progress when OcultarMsg is True (not owned).
    void setVentanaProgreso(VentanaProgresoFtp* v) { m_ventana = v; }
    // The window of server replies, created on first use (the program installs it).
    static void setFabricaMensajes(std::function<VentanaMensajesFtp*()> fabrica);

    cDirList& Directory();
    QString GetLastErrorMessage() const { return m_ultimoError; }
    // The last error's text was already shown in the server's messages window.
    bool ErrorMostrado() const { return m_errorMostrado; }
    void LimpiaError() { m_ultimoError.clear(); }
    // The last failure in the clerk's words, without step or code ("" when none).
    QString UltimoMotivo() const { return m_ultimoMotivo; }
    void CloseConnection();
    bool SimpleFTPPutFile(const QString& sLocal, const QString& sRemote);
    bool RenameFTPFile(const QString& sExisting, const QString& sNewName);
    bool CreateFTPDirectory(const QString& sDirectory);
    bool RemoveFTPDirectory(const QString& sDirectory);
    bool DeleteFTPFile(const QString& sRemote);
    // The port as text or number; a value that is not a number raises a type-mismatch error.
    bool OpenConnection(const QString& sServer, const QString& sUser, const QString& sPassword,
                        const QVariant& sPort);
    bool FTPUploadFile(QString& sLocal, QString& sRemote);
    static QString MuestraMB(int64_t x, int64_t size);
    bool FTPDownloadFile(QString& sLocal, QString& sRemote);
    bool SimpleFTPGetFile(const QString& sLocal, const QString& sRemote);
    QString GetFTPDirectory();
    bool SetFTPDirectory(const QString& sDir);
    void FtpCreaArbolDirectorios(const QString& sDir);
    // The size; -1 when there is no such file, -2 on another failure.
    int64_t GetFTPFileSize(const QString& sFile);
    // The new list, or nullptr (an empty folder or a failure; Directory() then reads empty).
    cDirList* GetDirectoryListing(const QString& sFilter);
    void SetTransferASCII() { m_binario = false; }
    void SetTransferBinary() { m_binario = true; }
    // Active data connections only in plain FTP; over TLS they are passive (see preparaHandle).
    void SetModeActive() { m_pasivo = false; }
    void SetModePassive() { m_pasivo = true; }

    bool Conectado() const { return m_conectado; }
    // A remote path resolved against the current folder, from the root ("/a/b").
    QString RutaRemota(const QString& ruta) const;

    // One libcurl request and its callbacks (internal).
    struct Operacion;
    // A reply line of the server (internal: the libcurl debug callback hands it over).
    void anotaRespuesta(const QString& texto);

private:
    // Changes the folder; `anota` false: a refusal is an answer (the folder is not there), not an
    // error to log, as when the tree is probed level by level.
    bool cambiaCarpeta(const QString& carpeta, bool anota);
    bool ejecuta(Operacion& op);
    int realiza();
    bool puedeOperar(const QString& paso);
    void preparaHandle();
    QString url(const QString& rutaAbsoluta, bool carpeta) const;
    bool comandos(const QStringList& lista, const QString& paso);
    void RegistraError(long numero, const QString& mensaje, const QString& paso, bool deServidor);
    void errorDeCurl(int codigo, const QString& paso);
    bool transfiereBloques(bool subida, const QString& local, const QString& remoto, bool conEventos);
    void avisaProgreso(int64_t hecho, int64_t total, int64_t& ultimoAvisado, bool final);
    void dejaCorrerEventos(bool forzar);

    CURL* m_curl = nullptr;
    CURLM* m_multi = nullptr; // holds the control connection between operations
    bool m_conectado = false;
    bool m_ocupado = false;
    bool m_binario = false;
    bool m_pasivo = false;
    bool m_controlTls = false; // the server took AUTH TLS on this connection
    QString m_servidor, m_usuario, m_clave;
    int m_puerto = 21;
    QString m_carpeta = QStringLiteral("/");
    QString m_ultimoError;
    QString m_ultimoMotivo;
    bool m_errorMostrado = false;
    QString m_ultimaRespuesta; // the server's last reply of the current operation
    long m_ultimoCodigo = 0;
    QString m_pwd;
    QString m_respuestaEnCurso;
    std::unique_ptr<cDirList> m_lista;
    VentanaProgresoFtp* m_ventana = nullptr;
    qint64 m_ultimosEventos = 0;
    char m_detalle[256] = {}; // libcurl's own words on the last failure, for the error log
};
