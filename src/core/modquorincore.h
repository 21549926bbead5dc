#pragma once
// Opening modules of the suite's web platform: a one-time ticket is asked for the session's
// credentials, and the module page is opened with it in an app-mode browser window.
#include <QString>
#include <QStringList>
#include <functional>

namespace ModQuorinCore {

// Settings of the launcher; start-up may change them.
struct Ajustes {
    QString hostCentral;       // host name of the central server ("" = none known)
    QString telefonoSoporte;   // quoted in the messages
    bool permitirHttp = false; // plain HTTP only for a local test server
    // Hosts the credentials may be sent to; empty = the central host alone (none when that is
    // blank too: every host is refused).
    QStringList hostsPermitidos;
    // App-mode browser program; empty = Chromium when installed, else the system's browser.
    QString comandoNavegador;
    bool buscarChromium = true;
    int tiempoConexionMs = 10000; // name resolution + connection
    int tiempoEnvioMs = 10000;
    int tiempoRecepcionMs = 30000;
};
Ajustes& ajustes();

// What the ticket request sends of the session.
struct Credenciales {
    QString servidor, baseDatos, usuarioSql, passwordSql, usuarioSistema, passwordSistema;
};
// Where the session's credentials come from (the database object's and the login's).
std::function<Credenciales()>& fuenteCredenciales();
// Runs one statement on the main database; throws platform::VbError on failure.
std::function<void(const QString& sql)>& ejecutorSql();

// The hosts the credentials may go to (hostsPermitidos, else the central host).
QStringList HostsAutorizados();

bool PedirIdBase(QString& idBase);
bool EsServidorCentral(const QString& url);
bool AbrirModuloQuorinCore(const QString& baseUrl, const QString& modulo, const QString& servidorSql,
                           const QString& baseDatos, const QString& usuarioSql, const QString& passwordSql,
                           const QString& usuarioSistema, const QString& passwordSistema,
                           const QString& nombreSesion, const QString& idBase, bool& faltaIdBase,
                           QString& mensaje);
// Above 32 when the browser started.
int AbrirEnModoApp(const QString& url);
QString SolicitarTicket(const QString& baseUrl, const QString& modulo, const QString& servidorSql,
                        const QString& baseDatos, const QString& usuarioSql, const QString& passwordSql,
                        const QString& usuarioSistema, const QString& passwordSistema,
                        const QString& nombreSesion, const QString& idBase, bool& faltaIdBase,
                        QString& mensaje);
QString MensajeErrorTicket(int status, const QString& urlLlamada, const QString& baseUrl,
                           const QString& modulo, const QString& servidorSql, const QString& baseDatos,
                           const QString& usuarioSistema, const QString& respuesta);
QString UrlEncode(const QString& s);
QString ExtraerUrlApp(const QString& comando);
QString BaseUrl(const QString& url);
QString RutaModulo(const QString& url);

} // namespace ModQuorinCore

namespace ModOfertasVencidas {
// True when the command was a direct web-module link and has been dealt with here.
bool AbrirQuorinCoreDirecto(const QString& comando, bool mostrarErrores);
} // namespace ModOfertasVencidas
