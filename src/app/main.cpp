#include "app/argumentos.h"
#include "app/base_local.h"
#include "app/clave_anticipada.h"
#include "app/primer_pintado.h"
#include "app/senales.h"
#include "app/consola.h"
#include "app/frm_acceso.h"
#include "app/startup.h"
#include "app/user_check.h"
#include "core/login_context.h"
#include "core/version.h"

#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/session.h"
#include "lookup/ui/lookup_ui.h"
#include "payment/accounts/ui/frm_cotiz.h"
#include "payment/accounts/ui/frm_confirma_ccosto.h"
#include "payment/form/ui/frm_mvpagos.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/pantalla.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "platform/salida_estandar.h"
#include "platform/secretos_proceso.h"
#include "platform/ui/widget_dialogs.h"
#include "printing/comandera/registro_comandera.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextStream>
#include <csignal>
#include <exception>
#include <cstdio>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <pthread.h>
#include <functional>
#include <iterator>
#include <termios.h>
#include <unistd.h>
#include <sys/stat.h>

namespace {

int uso() {
    std::fputs(qPrintable(app::TextoUso()), stderr);
    return 2;
}

// Every way out of a command closes the connections first.
struct CierraAlSalir {
    ~CierraAlSalir() { app::CierraConexiones(); }
};

// Why the demo cannot be created under `ruta`, said as the program says it of a database file;
// empty when it can. Whatever is under that name stays as it is.
QString rechazoDemo(const QString& ruta) {
    namespace files = platform::files;
    const QString nativa = QDir::toNativeSeparators(ruta);
    if (files::existeNombre(ruta)) {
        if (const QString motivo = files::motivoNoComun(ruta); !motivo.isEmpty())
            return QStringLiteral("El nombre %1 ya está en uso y no se reemplaza: %2.").arg(nativa, motivo);
        const app::RevisionBaseLocal r = app::RevisaBaseLocal(ruta);
        if (r.estado == app::EstadoBaseLocal::Valida || r.estado == app::EstadoBaseLocal::Antigua)
            return QStringLiteral("El archivo %1 ya es una base de datos de este programa; no se reemplaza.").arg(nativa);
        return r.mensaje + QStringLiteral(" No se reemplaza.");
    }
    // The folder the file and its side files go to, or the nearest one there when it is to be made.
    QString carpeta = QFileInfo(ruta).absolutePath();
    while (!files::existeNombre(carpeta) && QFileInfo(carpeta).absolutePath() != carpeta)
        carpeta = QFileInfo(carpeta).absolutePath();
    if (!QFileInfo(carpeta).isDir()) {
        // A file, a pipe, a link that leads nowhere where the folder should be.
        const QString motivo = files::motivoNoComun(carpeta);
        return QStringLiteral("No se puede crear la base de datos %1: %2 no es una carpeta%3.")
            .arg(nativa, QDir::toNativeSeparators(carpeta), motivo.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(motivo));
    }
    if (!QFileInfo(carpeta).isWritable())
        return QStringLiteral("No se puede crear la base de datos %1: la carpeta %2 es de solo lectura para este "
                              "usuario, y el programa necesita grabar en ella (allí van la base y sus archivos "
                              "auxiliares). Pida al administrador permiso de escritura o indique otra carpeta.")
            .arg(nativa, QDir::toNativeSeparators(carpeta));
    return {};
}

// A demo database this program made, whole and of this or an earlier version: its missing side
// files may be written (a creation that stopped half-way is finished so).
bool esDemoPropia(const QString& ruta) {
    if (!platform::files::existeNombre(ruta) || !platform::files::motivoNoComun(ruta).isEmpty()) return false;
    const app::RevisionBaseLocal r = app::RevisaBaseLocal(ruta);
    return (r.estado == app::EstadoBaseLocal::Valida || r.estado == app::EstadoBaseLocal::Antigua) &&
           db::demo::esBaseDeDemostracion(ruta);
}

int creaDemo(const QString& archivo) {
    QString error;
    const QString ruta = app::RutaBaseLocal(archivo);
    // The work files of a creation that was killed go, whatever is under the name now.
    db::demo::quitaTrabajosMuertos(ruta);
    const bool completar = esDemoPropia(ruta);
    if (const QString rechazo = completar ? QString() : rechazoDemo(ruta); !rechazo.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(rechazo));
        return 1;
    }
    // The demo's ticket printers, for this workstation, beside its other side files.
    const QString datos = platform::paths::dataFolder();
    db::demo::ArchivosDemo archivos;
    const QList<db::demo::ArchivoDemo> otros{
        {platform::paths::joinPath(datos, QStringLiteral("Comanderas.cfg")), ModImprimeEnComandera::ComanderasDemo()}};
    if (completar)
        std::printf("La base de demostración %s ya existe y no se toca; se escriben los archivos que le faltan.\n",
                    qPrintable(QDir::toNativeSeparators(ruta)));
    const bool creada = completar ? db::demo::completaArchivosDemo(ruta, &error, &archivos, otros)
                                  : db::demo::createDemoDatabase(ruta, &error, &archivos, otros);
    if (!completar && (creada || QFileInfo::exists(ruta)))
        std::printf("Base de demostración creada: %s\n", qPrintable(QDir::toNativeSeparators(ruta)));
    // Said once: what it wrote in the data folder, and what was there and stays as it was.
    const auto lista = [&datos](const QStringList& rutas) {
        QStringList nombres;
        for (const QString& r : rutas)
            nombres << QDir::toNativeSeparators(QDir(datos).relativeFilePath(r));
        return nombres.join(QStringLiteral(", "));
    };
    if (!archivos.creados.isEmpty() || !archivos.conservados.isEmpty() || !archivos.rehusados.isEmpty())
        std::printf("Carpeta de datos: %s\n", qPrintable(QDir::toNativeSeparators(datos)));
    if (!archivos.creados.isEmpty())
        std::printf("  Archivos de demostración creados: %s\n", qPrintable(lista(archivos.creados)));
    if (!archivos.conservados.isEmpty())
        std::printf("  Ya existían y se conservan como estaban: %s\n", qPrintable(lista(archivos.conservados)));
    if (!archivos.rehusados.isEmpty())
        std::printf("  No se escriben, y lo que hay se deja como está: %s\n",
                    qPrintable(archivos.rehusados.join(QStringLiteral("; "))));
    if (!creada) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        // Whole database, side files missing: the next run writes them.
        if (QFileInfo::exists(ruta) && db::demo::esBaseDeDemostracion(ruta))
            std::fprintf(stderr, "Corregido eso, ejecute de nuevo pagos --crear-demo %s: escribe los archivos "
                                 "que falten.\n",
                         qPrintable(QDir::toNativeSeparators(archivo)));
        return 1;
    }
    return 0;
}

// A console command's database work runs to its end: SIGTERM, SIGINT or SIGHUP meanwhile waits,
// and ends the command once its connections are closed, the file then whole and alone. Outside
// that work (at the password prompt) a signal ends it at once, nothing being open.
class SenalesEnEspera {
public:
    SenalesEnEspera() {
        sigemptyset(&m_senales);
        for (int senal : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&m_senales, senal);
        pthread_sigmask(SIG_BLOCK, &m_senales, &m_antes);
    }
    ~SenalesEnEspera() {
        // What the command said goes out before a signal that waited ends it.
        std::fflush(nullptr);
        pthread_sigmask(SIG_SETMASK, &m_antes, nullptr);
    }
    SenalesEnEspera(const SenalesEnEspera&) = delete;
    SenalesEnEspera& operator=(const SenalesEnEspera&) = delete;
    // While it lives, signals act at once.
    class Libres {
    public:
        explicit Libres(const SenalesEnEspera& e) : m_e(e) { pthread_sigmask(SIG_UNBLOCK, &m_e.m_senales, nullptr); }
        ~Libres() { pthread_sigmask(SIG_BLOCK, &m_e.m_senales, nullptr); }

    private:
        const SenalesEnEspera& m_e;
    };

private:
    sigset_t m_senales{}, m_antes{};
};

// The terminal without echo while it lives, from before the first prompt is written to after the
// last answer is read: an answer typed (or sent) the instant a prompt shows is never echoed. A
// signal meanwhile gives the terminal back as it was before it ends the command.
class SinEco {
public:
    SinEco() {
        if (tcgetattr(STDIN_FILENO, &s_antes) != 0) return;
        m_activo = true;
        struct sigaction accion {};
        accion.sa_handler = &SinEco::alSenal;
        sigemptyset(&accion.sa_mask);
        for (size_t i = 0; i < std::size(kSenales); ++i)
            sigaction(kSenales[i], &accion, &m_previas[i]);
        termios sinEco = s_antes;
        sinEco.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &sinEco);
    }
    ~SinEco() {
        if (!m_activo) return;
        tcsetattr(STDIN_FILENO, TCSANOW, &s_antes);
        for (size_t i = 0; i < std::size(kSenales); ++i)
            sigaction(kSenales[i], &m_previas[i], nullptr);
    }
    SinEco(const SinEco&) = delete;
    SinEco& operator=(const SinEco&) = delete;

private:
    static constexpr int kSenales[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    static void alSenal(int senal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &s_antes);
        ::signal(senal, SIG_DFL);
        ::raise(senal);
    }
    static inline termios s_antes{};
    bool m_activo = false;
    struct sigaction m_previas[std::size(kSenales)] {};
};

// One line from standard input; on a terminal after its prompt, the Enter it does not echo said.
QString leeLinea(const char* pregunta, bool terminal, QTextStream& entrada) {
    if (terminal) std::fputs(pregunta, stderr);
    const QString linea = entrada.readLine();
    if (terminal) std::fputs("\n", stderr);
    return linea;
}

// The new password: typed twice on a terminal, where a typing error goes unseen; read once from
// a pipe or a file, as scripts give it. Nothing when the two differ.
std::optional<QString> leeClave() {
    const bool terminal = isatty(STDIN_FILENO);
    QTextStream entrada(stdin);
    std::optional<SinEco> sinEco;
    if (terminal) sinEco.emplace();
    const QString clave = leeLinea("Clave nueva: ", terminal, entrada);
    if (terminal && leeLinea("Repita la clave nueva: ", terminal, entrada) != clave) return std::nullopt;
    return clave;
}

int cambiaClave(const QString& usuario, const QString& parametros, const SenalesEnEspera& senales) {
    CierraAlSalir cierre;
    const ModGlobal::ParametrosSesion p = ModGlobal::LeeParametrosSesion(parametros);
    if (p.server.trimmed().isEmpty()) return uso();
    DB_Dll& db = gDB();
    db.gServidor = ModGlobal::ObtieneIP(p.server);
    const bool local = app::EsServidorLocal(db.gServidor);
    const QString base = local ? app::NombreBaseLocal(p.dbName) : p.dbName;
    if (local) {
        QString mensaje;
        if (!app::PreparaBaseLocal(base, &mensaje)) {
            std::fprintf(stderr, "%s\n", qPrintable(mensaje));
            return 1;
        }
    }
    // Asked before the file is opened: an interrupt at the prompt leaves no connection behind.
    std::optional<QString> leida;
    {
        const SenalesEnEspera::Libres libres(senales);
        leida = leeClave();
    }
    if (!leida) {
        std::fputs("Las dos claves no coinciden; la clave no se cambió.\n", stderr);
        return 1;
    }
    const QString clave = *leida;
    const QString motivo = ModGlobal::ValidaClaveNueva(clave);
    if (!motivo.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(motivo));
        return 1;
    }
    db.gDBName = db.gUsuario = db.gUserPassWord = base;
    db.OpenServerADODB(false, 3, QString(), false, false);
    if (!db.gOpenFlag) {
        std::fputs("No se pudo conectar a la base de datos.\n", stderr);
        return 1;
    }
    QString error;
    if (!ModGlobal::EstableceClaveUsuario(usuario, clave, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("Clave de %s actualizada.\n", qPrintable(usuario.trimmed()));
    // An output that takes nothing must not hide that the password did change: said first on the
    // error output, then the failure.
    if (platform::salida::Error())
        std::fprintf(stderr, "Clave de %s actualizada.\n", qPrintable(usuario.trimmed()));
    return 0;
}

// Under a platform that draws nowhere (offscreen, minimal) a box would wait for ever: each is
// printed on the error output and gets the answer Esc gives; while the program starts, an error
// (critical icon) is also left in the error log and ends the program with status 1.
class DialogosSinPantalla final : public platform::DialogService {
public:
    void terminaInicio() { m_inicio = false; }
    int msgBox(const QString& text, int style, const QString& title) override {
        platform::RespuestaSinVer();
        const QString linea = (title.isEmpty() ? QString() : title + QStringLiteral(": ")) +
                              QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        std::fprintf(stderr, "%s\n", qPrintable(linea));
        if (m_inicio && platform::mb::iconOf(style) == platform::mb::Critical) {
            platform::AgregaAlLog(platform::paths::dataFile(QStringLiteral("BXERR.LOG")),
                                  QDateTime::currentDateTime().toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) +
                                      QStringLiteral(" Rutina: Inicio Mensaje ") + linea);
            platform::ExitHook::exitProgram(1);
        }
        return platform::mb::respuestaEsc(style);
    }
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString&) override {
        std::fprintf(stderr, "%s: %s (sin pantalla para responder)\n", qPrintable(title), qPrintable(prompt));
        return std::nullopt;
    }
    void timedNotice(const QString& text, const QString& title, int) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    QString fileDialog(const platform::FileDialogRequest&) override { return {}; }
    QStringList fileDialogMultiple(const platform::FileDialogRequest&) override { return {}; }
    std::optional<QDate> dateDialog(const platform::DateDialogRequest&) override { return std::nullopt; }

private:
    bool m_inicio = true;
};

} // namespace

int main(int argc, char** argv) {
    // A closed output is held on the null device (no file opened later takes its number) and told
    // at the end of a console command, which then ends with 1.
    platform::salida::SostieneCerrados();
    // What the program writes (databases with password hashes, the connection list, logs) is the
    // user's alone.
    ::umask(077);
    // Past a file-size limit (ulimit -f) a write fails and is told as on a full disk, in the
    // console commands too (the window's handlers ignore it again: platform::InstalaSenalesFin).
    ::signal(SIGXFSZ, SIG_IGN);
    // The program holds passwords in memory: a crash writes no core file with them.
    platform::secretos::SinVolcadoDeMemoria();
    // The parameter text may come in the environment, which only this user can read; it is taken
    // out of the environment block at once, before any thread or child process can copy it.
    const std::optional<QByteArray> parametrosEntorno = platform::secretos::TomaVariable("PAGOS_PARAMS");
    // The commands of the console need no screen.
    const QString primero = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (primero == QLatin1String("--help") || primero == QLatin1String("-h")) {
        std::fputs(qPrintable(app::TextoUso()), stdout);
        return platform::salida::Termina(0);
    }
    if (primero == QLatin1String("--version")) {
        std::printf("pagos %s\n", qPrintable(app::versionText()));
        return platform::salida::Termina(0);
    }
    // Without HOME the data folder would be made at the root ("//.local/share/pagos").
    if (const QString falta = platform::paths::missingDataFolder(); !falta.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(falta));
        return 1;
    }
    if (primero == QLatin1String("--crear-demo") || primero == QLatin1String("--clave")) {
        // Before any thread exists: a thread that did not block them would take the signal.
        std::optional<SenalesEnEspera> senales;
        if (primero == QLatin1String("--clave")) senales.emplace();
        QCoreApplication consola(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Orden de Pago"));
        db::session::setNombreEjecutable(
            QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        const QStringList args = QCoreApplication::arguments().mid(1);
        // What the library throws is told in Spanish and ends the command with 1, never an abort.
        return platform::salida::Ejecuta(
            QStringLiteral("pagos ") + primero, "no se pudo completar",
            [&] {
                if (primero == QLatin1String("--crear-demo"))
                    return args.size() == 2 ? platform::salida::Termina(creaDemo(args[1])) : uso();
                if (args.size() < 3) return uso();
                return platform::salida::Termina(cambiaClave(args[1], args.mid(2).join(QLatin1Char(' ')), *senales));
            },
            [] { app::CierraConexiones(); });
    }

    app::InstalaSenales();
    if (!app::HayPantalla()) {
        std::fputs(
            "pagos necesita una pantalla para sus ventanas; sin ella, abra una con un visor VNC: "
            "Xvnc :5 -localhost -rfbauth ~/.vnc/passwd & y DISPLAY=:5 pagos (vea README.md)\n",
            stderr);
        return 2;
    }
    platform::PreparaArranqueQt();
    QApplication qapp(argc, argv);
    // Every end, also one through the exit hook or a signal, leaves the database file complete.
    app::InstalaCierreAlSalir();
    CierraAlSalir cierre;
    // A signal before the main window exists ends the start-up through the exit hook; then the
    // window ends as CERRAR does, once what it is doing is done.
    QPointer<FrmMvPagos> principal;
    app::AtiendeSenales(&qapp, [&principal] {
        platform::PideCierre();
        if (principal)
            principal->CierraPorSenal();
        else
            platform::ExitHook::exitProgram(0);
    });
    app::InstalaTraducciones(qapp);
    QApplication::setApplicationName(QStringLiteral("Orden de Pago"));
    QApplication::setApplicationVersion(app::versionText());
    const std::shared_ptr<platform::DialogService> ventanas = platform::makeWidgetDialogService();
    // Nobody sees a box offscreen: until the window shows, start-up errors are printed and end it.
    const auto sinPantalla = platform::PantallaQueSeVe() ? nullptr : std::make_shared<DialogosSinPantalla>();
    platform::DialogService::install(sinPantalla ? std::shared_ptr<platform::DialogService>(sinPantalla) : ventanas);
    // Nobody can type in a sign-in form offscreen: a start that would show it says where the text
    // goes and ends, instead of waiting for ever.
    if (sinPantalla)
        ModGlobal::mostrarAcceso() = [](frmAcceso&) {
            std::fputs("Sin pantalla nadie puede responder el formulario de acceso: dé el texto de parámetros "
                       "entero, con la clave, en PAGOS_PARAMS (por ejemplo PAGOS_PARAMS='@Server=SQLITE;"
                       "@DbName=demo.db;@Usuario=admin;@Password=...;').\n",
                       stderr);
            platform::ExitHook::exitProgram(1);
        };
    db::session::setNombreEjecutable(QFileInfo(QApplication::applicationFilePath()).completeBaseName());
    if (const QString motivo = app::MotivoCarpetaDatos(); !motivo.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(motivo));
        if (!sinPantalla) platform::MsgBox(motivo, platform::mb::Critical, QStringLiteral("Atencion!"));
        return 1;
    }

    QStringList args = QApplication::arguments().mid(1);
    // Read: the password leaves the arguments every local user can list.
    app::BorraClaveDeArgumentos(argc, argv);
    bool soloInicio = false, hastaPintar = false;
    if (args.value(0) == QLatin1String("--solo-inicio")) {
        soloInicio = true;
        args.removeFirst();
    } else if (args.value(0) == QLatin1String("--hasta-pintar")) {
        // The start-up benchmark: ends at the first paint of the payment window.
        hastaPintar = true;
        args.removeFirst();
    }
    // The parameter text may come in the environment, which only this user can read.
    if (args.isEmpty() && parametrosEntorno) args << QString::fromLocal8Bit(*parametrosEntorno);

    // The slow password check runs meanwhile: the sign-in takes its answer.
    app::AnticipaVerificacionClave(args.join(QLatin1Char(' ')));
    ModGlobal::CargaAjustesInicio();
    ModGlobal::ConectaServiciosInicio();
    lookup::ui::registrarVentanas();
    ModMediosDePago::ui::registrarVentanas();
    ccosto::ui::registrarVentanas();
    ModGlobal::EstableceLineaComando(args.join(QLatin1Char(' ')));

    QString parametros, conexion;
    // The main window needs no signed-in user to be built: it is built while the password check
    // runs, and dropped if the password is wrong.
    std::unique_ptr<FrmMvPagos> adelantada;
    if (!soloInicio)
        app::MientrasSeVerifica(
            [&adelantada] {
                adelantada = std::make_unique<FrmMvPagos>();
                adelantada->ensurePolished();
            },
            [&adelantada] { adelantada.reset(); });
    ModGlobal::VerificaConexion(false, parametros, conexion, 3);
    app::OlvidaVerificacionAnticipada();
    if (soloInicio) return 0;
    int codigo = 0;
    {
        // The payment-order form is the main window; closing it ends the program.
        const std::unique_ptr<FrmMvPagos> propia = adelantada ? std::move(adelantada) : std::make_unique<FrmMvPagos>();
        FrmMvPagos& ventana = *propia;
        platform::DialogService::setParentWindow(&ventana);
        ventana.setLineaComando(args.join(QLatin1Char(' ')));
        ventana.Form_Load();
        std::unique_ptr<QObject> alPintar;
        if (hastaPintar) {
            alPintar = std::make_unique<app::FinAlPrimerPintado>(&ventana);
            // What the first paint waited for the password check, which the benchmark names apart.
            std::printf("espera %lld\n", app::EsperaDeLaClaveNs());
        }
        if (sinPantalla) sinPantalla->terminaInicio();
        ventana.show();
        ventana.Form_Resize();
        // Loaded and shown: from now on a signal closes it as CERRAR does. One that came while it
        // loaded ended the program through the exit hook, nothing of the clerk's yet to save.
        principal = &ventana;
        codigo = QApplication::exec();
        platform::DialogService::setParentWindow(nullptr);
    }
    return codigo;
}
