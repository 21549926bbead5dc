/*
 * Carries out one transfer order written as a string of keys and values closed by ";".
 * TransfiereFTP clears the error flag and the stored reason, then runs a Corrida, which reads the
 * keys, connects, and downloads, uploads or deletes one file, or works through a folder or a list
 * of names. Steps that may throw go through paso, which asks the user what to do; Abort unwinds
 * the whole run back to TransfiereFTP. The windows are callbacks set through InstalaVentanas, and
 * the code goes on without those that are not set. The reason of a failed run outlives it, for
 * UltimoMotivo.
 */
#include "sending/ftp/swftpc.h"
#include "platform/pagos_ini.h"
#include "platform/encoding.h"
#include "platform/lectura_texto.h"

#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace SWFTPc {

namespace {

Ventanas& ventanas() {
    static Ventanas v;
    return v;
}

namespace pi = platform::pagosini;
// Shared by the reader and the writer of the setting, so that both use the same section and name.
constexpr pi::Clave kServidorAlternativo = pi::clave("FTP", "ServidorAlternativo");

QString archivoIni() {
    return pi::Ruta();
}

// Handles pending window events between files. Their handlers run in the middle of a transfer run,
// so they may find it half done.
void dejaCorrerEventos() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// Names the server listed and we refused, for whoever looks into it later.
// The log follows the rule of the program's own files: a link or a pipe under its name is told
// once and left as it is.
void anotaRechazo(const QString& nombre) {
    const QString ruta = platform::paths::dataFile(QStringLiteral("ftp.log"));
    QString aviso;
    // A failed append is told only when motivoNoGrabable has a reason to give; otherwise it passes
    // silently. Either way the download goes on.
    if (!platform::files::agregaArchivoPropio(
            ruta,
            (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
             QStringLiteral(" | Nombre rechazado en el listado del servidor: ") + nombre + QStringLiteral("\r\n"))
                .toUtf8(),
            &aviso) &&
        !platform::files::motivoNoGrabable(ruta).isEmpty())
        platform::files::avisaUnaVez(ruta, aviso);
}

// Thrown by paso on Abort. It is not a VbError, so it passes the handlers of the steps and ends in
// TransfiereFTP.
struct Abortar {};

QString& ultimoMotivo() {
    static QString m;
    return m;
}

// One run of one order. It keeps references to the caller's flag and path, so it must not outlive
// the call that made it. The flag is only ever raised here, never lowered, so a later success
// cannot hide an earlier failure.
class Corrida {
public:
    Corrida(bool& huboError, QString& rutaLocal) : m_huboError(huboError), m_rutaLocal(rutaLocal) {}

    void ejecuta(const QString& comando);
    QString motivo() const { return m_ftp.UltimoMotivo(); }
    void cierraNotificacion() {
        if (m_ventana) {
            // Detached first, because m_ftp holds a plain pointer that would dangle once the
            // window is destroyed.
            m_ftp.setVentanaProgreso(nullptr);
            m_ventana->Muestra(true);
            m_ventana.reset();
        }
    }

private:
    // Runs one step; an error asks Abort, Retry or Ignore.
    template <typename F> void paso(F&& f) {
        // Retry runs the whole step again, so a step must bear being run twice. Ignore returns as
        // if it had finished, leaving its results as they were; that is why callers start from ok
        // = false or a null list. Exceptions other than VbError pass through.
        for (;;) {
            try {
                f();
                return;
            } catch (const platform::VbError& e) {
                // The box shows the members as they stand, so the loops set m_archivo or m_linea
                // before running their steps.
                const QString texto =
                    QStringLiteral("Error ") + e.description() + QStringLiteral("\r\nArchivo:") + m_archivo +
                    QStringLiteral("\r\nDest: ") + m_dirDestino + QStringLiteral("\r\nimagen: ") + m_linea +
                    QStringLiteral("\r\nDirWeb ") + m_dirWeb;
                const int r =
                    platform::MsgBox(texto, platform::mb::AbortRetryIgnore, QStringLiteral("Atencion"));
                if (r == platform::mb::Retry) continue;
                if (r == platform::mb::Ignore) return;
                throw Abortar{};
            }
        }
    }
    void conecta();
    void muestra(const QString& titulo, const QString& info, const QString& caption);
    void rotula(const QString& titulo, const QString& info);
    bool sube(const QString& nombre);
    void subeConReintento(const QString& nombre, const QString& titulo, bool avisaReintento);
    void bajaCarpeta();
    void subeCarpeta();
    void subeLista();

    bool& m_huboError;
    QString& m_rutaLocal;
    cFTP m_ftp;
    // Owned here; m_ftp only borrows it to show progress.
    std::unique_ptr<VentanaNotificacion> m_ventana;
    bool m_conectado = false;
    QString m_download, m_server, m_usuario, m_password, m_puerto, m_archivo, m_dirWeb, m_dirDestino, m_linea;
};

void Corrida::ejecuta(const QString& comando) {
    QString proxy, proxyPass;
    const std::pair<const char*, QString*> claves[] = {
        {"DOWNLOAD", &m_download}, {"SERVER", &m_server},         {"USUARIO", &m_usuario},
        {"PASSWORD", &m_password}, {"PUERTO", &m_puerto},         {"ARCHIVO", &m_archivo},
        {"DIRWEB", &m_dirWeb},     {"DIRDESTINO", &m_dirDestino}, {"PROXY", &proxy},
        {"PROXYPASS", &proxyPass}};
    // A key that cannot be read asks like any other step, and Ignore leaves its value empty.
    for (const auto& [clave, valor] : claves)
        paso([&] { *valor = LeeClave(comando, QString::fromLatin1(clave)); });

    // 21 is the standard FTP control port.
    if (m_puerto.trimmed().isEmpty()) m_puerto = QStringLiteral("21");
    m_ftp.OcultarMsg = true;
    m_ftp.pProxyName = proxy;
    m_ftp.pProxyPass = proxyPass;
    // In passive mode the client opens the data connections too, which usually passes a firewall
    // on its side. These settings come before conecta() so that the first connection already has
    // them.
    m_ftp.SetModePassive();
    m_ftp.SetTransferBinary();
    m_ftp.ArchivoCA = ArchivoCA();

    conecta();
    if (!m_conectado) {
        m_huboError = true;
        return;
    }
    auto es = [](const QString& a, const char* b) {
        return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };
    if (es(m_archivo, "TODOS")) {
        if (es(m_download, "SI"))
            bajaCarpeta();
        else
            subeCarpeta();
    } else if (es(m_archivo, "ComandosI.txt")) {
        subeLista();
    } else if (es(m_download, "SI")) {
        muestra(QStringLiteral("Descargando Información"), QStringLiteral("Descargando ") + m_archivo,
                QStringLiteral("||FTP Descargando||"));
        paso([&] {
            QString local = m_dirDestino + m_archivo, remoto = m_archivo;
            if (!m_ftp.FTPDownloadFile(local, remoto)) m_huboError = true;
        });
    } else if (es(m_download, "NO")) {
        muestra(QStringLiteral("Subiendo Información"), QStringLiteral("Subiendo ") + m_archivo,
                QStringLiteral("||FTP Subiendo||"));
        paso([&] {
            if (!sube(m_archivo)) m_huboError = true;
        });
    } else if (es(m_download, "BORRAR")) {
        paso([&] {
            if (!m_ftp.DeleteFTPFile(m_archivo)) m_huboError = true;
        });
    }
}

// Also called again by subeConReintento after a failed upload, so it has to work on members
// already changed by an earlier call.
void Corrida::conecta() {
    m_conectado = false;
    bool ok = false;
    paso([&] { ok = m_ftp.OpenConnection(m_server, m_usuario, m_password, m_puerto); });
    if (!ok) {
        const QString alternativo = ServidorAlternativo();
        if (!alternativo.isEmpty() && alternativo.compare(m_server, Qt::CaseInsensitive) != 0) {
            // The alternative replaces m_server for the rest of the run: a later reconnection
            // starts with it, and the comparison above then keeps it from being tried twice.
            m_server = alternativo;
            paso([&] { ok = m_ftp.OpenConnection(m_server, m_usuario, m_password, m_puerto); });
        }
    }
    m_conectado = ok;
    if (!m_conectado) return;
    // An empty folder becomes "/", "fotos" becomes "/fotos", and "/fotos" stays, so a second pass
    // on reconnecting changes nothing.
    if (m_dirWeb.trimmed().isEmpty())
        m_dirWeb = QStringLiteral("/");
    else if (!m_dirWeb.startsWith(QLatin1Char('/')))
        m_dirWeb = QLatin1Char('/') + m_dirWeb;
    // The tree is created before it is entered, since the folder may not exist yet.
    paso([&] { m_ftp.FtpCreaArbolDirectorios(m_dirWeb); });
    paso([&] { m_ftp.SetFTPDirectory(m_dirWeb); });
    paso([&] {
        // m_dirDestino is the local folder. It is created when missing, for uploads as well as
        // downloads.
        if (m_dirDestino.isEmpty() || QFileInfo(m_dirDestino).isDir()) return;
        if (!QDir().mkpath(m_dirDestino))
            throw platform::VbError(75, QStringLiteral("No se puede crear la carpeta ") + m_dirDestino);
    });
}

void Corrida::rotula(const QString& titulo, const QString& info) {
    // Changes only a window already on screen; muestra is the one that creates it.
    if (!m_ventana) return;
    m_ventana->Caption(QStringLiteral("||FTP Subiendo||"));
    m_ventana->Titulo(titulo);
    m_ventana->Info(info);
}

void Corrida::muestra(const QString& titulo, const QString& info, const QString& caption) {
    paso([&] {
        // Made once and reused for the following files. The factory may be unset or give null, and
        // then the transfer runs with no window.
        if (!m_ventana && ventanas().notificacion) {
            m_ventana = ventanas().notificacion();
            m_ftp.setVentanaProgreso(m_ventana.get());
        }
        if (!m_ventana) return;
        m_ventana->Caption(caption);
        m_ventana->Titulo(titulo);
        m_ventana->Info(info);
        m_ventana->Muestra(false);
    });
}

bool Corrida::sube(const QString& nombre) {
    // The two parts are joined as they come, so DIRDESTINO must end in a separator: "/tmp/out/"
    // and "a.txt" give "/tmp/out/a.txt".
    QString local = m_dirDestino + nombre, remoto = nombre;
    return m_ftp.FTPUploadFile(local, remoto);
}

// The upload of one file of a folder or a list: one retry after a new connection.
void Corrida::subeConReintento(const QString& nombre, const QString& titulo, bool avisaReintento) {
    bool ok = false;
    paso([&] { ok = sube(nombre); });
    if (!ok) {
        paso([&] { rotula(titulo, QStringLiteral("** FALLO  ") + nombre); });
        // Reconnecting also sets the remote folder again. If it fails, there is no second attempt
        // and ok stays false.
        conecta();
        if (m_conectado) {
            if (avisaReintento) paso([&] { rotula(titulo, QStringLiteral("** REINTENTANDO  ") + nombre); });
            paso([&] { ok = sube(nombre); });
            if (ok && avisaReintento) paso([&] { rotula(titulo, QStringLiteral("** OK  ") + nombre); });
        }
        paso([&] {
            if (m_ventana) m_ventana->Muestra(false);
        });
    }
    // A file that gets through on the retry does not count as an error. After a lost one, the
    // caller's loop still goes on to the next.
    if (!ok) m_huboError = true;
}

void Corrida::bajaCarpeta() {
    // Cleared so that a null listing can be read below: with a message it is a failure, without
    // one there was simply nothing to list.
    m_ftp.LimpiaError();
    cDirList* lista = nullptr;
    paso([&] { lista = m_ftp.GetDirectoryListing(QStringLiteral("*.*")); });
    if (!lista) {
        if (!m_ftp.GetLastErrorMessage().isEmpty()) m_huboError = true;
        return;
    }
    // Copied because the list belongs to m_ftp, which is used again for each download in the loop.
    const std::vector<cDirItem> entradas(lista->begin(), lista->end());
    for (const cDirItem& item : entradas) {
        if (item.Directory) continue;
        m_archivo = item.Filename.trimmed();
        // The server's name is about to be joined to a local path, and one holding a separator
        // could land outside m_dirDestino. A refused name is logged and skipped without raising
        // the error flag.
        if (!NombreRemotoAdmisible(m_archivo)) {
            anotaRechazo(item.Filename);
            continue;
        }
        paso([&] {
            QString local = m_dirDestino + m_archivo, remoto = m_archivo;
            if (!m_ftp.FTPDownloadFile(local, remoto)) m_huboError = true;
        });
    }
}

void Corrida::subeCarpeta() {
    // The names are taken once, in order, before the first upload; files that appear later are not
    // sent, nor are subfolders.
    const QStringList nombres =
        QDir(m_dirDestino).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& nombre : nombres) {
        m_archivo = nombre;
        muestra(QStringLiteral("Subiendo Información"), QStringLiteral("Subiendo ") + nombre,
                QStringLiteral("||FTP Subiendo||"));
        dejaCorrerEventos();
        subeConReintento(nombre, QStringLiteral("Subiendo "), false);
        dejaCorrerEventos();
    }
}

void Corrida::subeLista() {
    // The list is looked for in RutaLocal, while the files it names are taken from m_dirDestino.
    QString carpeta = m_rutaLocal;
    if (!carpeta.endsWith(QLatin1Char('/')) && !carpeta.endsWith(QLatin1Char('\\')))
        carpeta += QLatin1Char('/');
    const QString ruta = platform::paths::findCaseInsensitive(carpeta + m_archivo);
    QStringList lineas;
    bool leida = false;
    paso([&] {
        if (const QString rechazo = platform::files::rechazoBaseEnUso(ruta); !rechazo.isEmpty())
            throw platform::VbError(platform::err::FileNotFound, rechazo);
        if (!QFileInfo::exists(ruta))
            throw platform::VbError(platform::err::FileNotFound,
                                    QStringLiteral("No se encontró el archivo ") + ruta);
        // A list of names: a device or a pipe in its place is refused, not read without end; any
        // line end ends a name; a UTF-16 list is named, not read as garbage.
        platform::texto::Opciones op;
        op.codigo = platform::texto::Codigo::Utf8OCp1252;
        platform::texto::Archivo a = platform::texto::Lee(ruta, op, platform::kLimiteArchivoTexto);
        if (!a.ok) throw platform::VbError(platform::err::FileNotFound, a.aviso);
        lineas = std::move(a.lineas);
        // Set last, so that after Ignore an unread list counts as an error while an empty one does
        // not.
        leida = true;
    });
    if (!leida) {
        m_huboError = true;
        return;
    }
    const int total = static_cast<int>(lineas.size());
    for (int n = 1; n <= total; ++n) {
        m_linea = lineas[n - 1];
        // Empty lines are skipped but still counted: for "a", "" and "b" the titles read 1 de 3
        // and then 3 de 3.
        if (m_linea.isEmpty()) continue;
        const QString titulo = QStringLiteral("Subiendo %1 de %2").arg(n).arg(total);
        muestra(titulo, QStringLiteral("Subiendo ") + m_linea, QStringLiteral("||FTP Subiendo||"));
        dejaCorrerEventos();
        subeConReintento(m_linea, titulo, true);
        dejaCorrerEventos();
    }
}

} // namespace

Ventanas InstalaVentanas(Ventanas v) {
    // The previous set goes back to the caller, who can install it again afterwards.
    Ventanas anterior = std::move(ventanas());
    ventanas() = std::move(v);
    return anterior;
}

// Returns the first whole match. In "SERVER=ftp.x;PUERTO=21;" the key PUERTO is found at 13, its
// name ends at 19 and the next ";" is at 22, which gives "21". A key that is absent gives an empty
// text.
QString LeeClave(const QString& comando, const QString& clave) {
    if (comando.size() > 32767)
        throw platform::VbError(platform::err::Overflow, QStringLiteral("Desbordamiento"));
    int desde = 0;
    while (desde <= comando.size()) {
        const int p = comando.indexOf(clave, desde, Qt::CaseInsensitive);
        if (p < 0) return {};
        // A whole key: at the start or after ";" (blanks between allowed), not followed by a letter.
        int antes = p - 1;
        while (antes >= 0 && comando[antes] == QLatin1Char(' '))
            --antes;
        const int inicio = p + static_cast<int>(clave.size());
        const bool alComienzo = antes < 0 || comando[antes] == QLatin1Char(';');
        // Keeps PROXY from matching the start of PROXYPASS.
        const bool entero = inicio >= comando.size() || !comando[inicio].isLetterOrNumber();
        if (alComienzo && entero) {
            const int fin = comando.indexOf(QLatin1Char(';'), inicio);
            // Every value needs its closing ";", the last one included; without it the call
            // throws.
            if (fin < 0)
                throw platform::VbError(platform::err::InvalidProcedureCall,
                                        QStringLiteral("Argumento o llamada a procedimiento no válida"));
            // The character after the key is skipped whatever it is. For "PUERTO;" the length
            // would come to -1, which mid() takes as everything up to the end, so it is held at 0.
            return comando.mid(inicio + 1, std::max(0, fin - inicio - 1));
        }
        // This match lay inside a value or a longer word, as PUERTO does in "ARCHIVO=PUERTO.txt;",
        // so the search goes on one character further.
        desde = p + 1;
    }
    return {};
}

void TransfiereFTP(const QString& Comando, bool& HuboError, QString& RutaLocal) {
    // The default folder is written back to the caller's variable.
    if (RutaLocal.trimmed().isEmpty()) RutaLocal = gFunciones().Carpeta(platform::paths::dataFolder());
    // The flag says whether anything asked for failed, in every mode: a list with one file through
    // and others lost is no success, nor is a transfer that went through a failure.
    HuboError = false;
    ultimoMotivo().clear();
    // A blank command is a request for the interactive window, not a transfer, and leaves the flag
    // false.
    if (Comando.trimmed().isEmpty()) {
        if (ventanas().abreInteractiva) ventanas().abreInteractiva();
        return;
    }
    Corrida corrida(HuboError, RutaLocal);
    bool abortada = false;
    try {
        corrida.ejecuta(Comando);
    } catch (const Abortar&) {
        abortada = true;
        HuboError = true;
    }
    if (HuboError) {
        // Taken while corrida still exists, since the reason lives in its cFTP. The fallback text
        // makes sure a failed run always has one.
        ultimoMotivo() = corrida.motivo().trimmed();
        if (ultimoMotivo().isEmpty()) ultimoMotivo() = QStringLiteral("la transferencia no se completó");
    }
    // Also after Abort: a top-most notice left on screen would show a transfer that is not running.
    corrida.cierraNotificacion();
    // After Abort the interactive window stays open; after any other ending, errors included, it
    // is closed.
    if (!abortada && ventanas().cierraInteractiva) ventanas().cierraInteractiva();
}

QString UltimoMotivo() {
    return ultimoMotivo();
}

bool NombreRemotoAdmisible(const QString& nombre) {
    // Only the exact names "." and ".." are refused; "a..b" passes.
    if (nombre.isEmpty() || nombre == QLatin1String(".") || nombre == QLatin1String("..")) return false;
    // Both separators are refused on every platform, and so is a null character, which would cut
    // the name short in system calls.
    return !nombre.contains(QLatin1Char('/')) && !nombre.contains(QLatin1Char('\\')) &&
           !nombre.contains(QChar(0));
}

QString ServidorAlternativo() {
    // Empty means no alternative, and conecta() then makes no second attempt.
    return pi::Lee(kServidorAlternativo).trimmed();
}

QString ArchivoCA() {
    return pi::Lee(pi::clave("FTP", "ArchivoCA")).trimmed();
}

bool ValorAdmisibleEnComando(const QString& valor, bool silencioso) {
    // LeeClave ends a value at the first ";", so "ab;c" would be read back as "ab" and the rest
    // taken for another key.
    if (!valor.contains(QLatin1Char(';'))) return true;
    if (!silencioso)
        platform::MsgBox(QStringLiteral("El valor no puede contener el carácter \";\"."),
                         platform::mb::Exclamation, QStringLiteral("Aviso"));
    return false;
}

bool GrabaServidorAlternativo(const QString& servidor) {
    // Checked before writing, with the message shown, so a refused value leaves the stored one as
    // it was.
    if (!ValorAdmisibleEnComando(servidor, false)) return false;
    return platform::IniFile(archivoIni())
        .write(pi::Seccion(kServidorAlternativo), pi::Nombre(kServidorAlternativo), servidor);
}

} // namespace SWFTPc
