// Asks the IIBB rate on line for one supplier, as the payment order does, with the status window:
// a check of the "URLRentas", "UserRentas" and "PasswordRentas" settings of a database.
//     rentas-consulta <base SQLite> <cuenta del proveedor> [dd/mm/aaaa]
// Without a display, or with one nobody sees (QT_QPA_PLATFORM=offscreen), it answers the same: the
// status window is drawn off screen and its messages go to the error output. The file is checked as the program checks it (an empty, foreign, newer or
// damaged file is refused untouched) and closed whole at every end, with no side file left.
// SIGTERM, SIGINT or SIGHUP let the query running end, then close the database (status 128 +
// signal); a box open then is answered as Esc answers it, and none opens after. A second signal
// ends the command at once.
#include "app/base_local.h"
#include "app/consola.h"
#include "app/senales.h"
#include "core/config_store.h"
#include "ext/ext_funciones.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "payment/withholdings/modiibbretperconline.h"
#include "payment/withholdings/ui/frm_status_peticion_rentas.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/pantalla.h"
#include "platform/paths.h"
#include "platform/regional.h"
#include "platform/salida_estandar.h"
#include "platform/secretos_proceso.h"
#include "platform/senales_fin.h"
#include "platform/ui/widget_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <exception>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// Every way out closes the connections first: the file then holds everything, alone.
struct CierraAlSalir {
    ~CierraAlSalir() { app::CierraConexiones(); }
};

int terminadoPorSenal() {
    std::fprintf(stderr, "rentas-consulta: terminado por la señal %d.\n", platform::SenalFin());
    return 128 + platform::SenalFin();
}

// As the program reads a database name: a bare name lies in the data folder, one with a folder
// part (./x.db, ../x.db, sub/x.db) or an absolute one is taken from the current folder.
QString archivoBase(const QString& nombre) {
    const QString n = QDir::fromNativeSeparators(nombre.trimmed());
    if (QFileInfo(n).isAbsolute() || n.contains(QLatin1Char('/')))
        return QDir::cleanPath(QFileInfo(n).absoluteFilePath());
    return platform::paths::dataFile(n);
}

// Messages on the error output; every question takes its cautious answer (no, cancel, abort).
class DialogosConsola final : public platform::DialogService {
public:
    int msgBox(const QString& text, int style, const QString& title) override {
        std::fprintf(stderr, "%s%s\n", title.isEmpty() ? "" : qPrintable(title + QStringLiteral(": ")),
                     qPrintable(text));
        switch (platform::mb::buttonsOf(style)) {
        case platform::mb::OkOnly:
            return platform::mb::Ok;
        case platform::mb::AbortRetryIgnore:
            return platform::mb::Abort;
        case platform::mb::YesNo:
            return platform::mb::No;
        default:
            return platform::mb::Cancel;
        }
    }
    std::optional<QString> inputBox(const QString& prompt, const QString&, const QString&) override {
        std::fprintf(stderr, "%s\n", qPrintable(prompt));
        return std::nullopt;
    }
    void timedNotice(const QString& text, const QString&, int) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    QString fileDialog(const platform::FileDialogRequest&) override { return {}; }
};

constexpr char kUso[] = "uso: rentas-consulta <base SQLite> <cuenta del proveedor> [dd/mm/aaaa]\n";

int consulta(int argc, char** argv) {
    // A closed output is held on the null device (no file opened later takes its number) and told
    // at the end, which then is 1.
    platform::salida::SostieneCerrados();
    // Asked for, the usage is the answer: on the standard output, status 0.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUso, stdout);
        return platform::salida::Termina(0);
    }
    // An option it does not know is no database's name: the usage, status 2.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fputs(kUso, stderr);
            return 2;
        }
    // Without HOME the data folder would be made at the root of the file system: refused as the
    // program refuses it, before anything is looked at.
    if (const QString falta = platform::paths::missingDataFolder(); !falta.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(falta));
        return 1;
    }
    // What the program writes (databases with password hashes, the connection list, logs) is the
    // user's alone.
    ::umask(077);
    // The agency's password is read from the database: a crash writes no core file with it.
    platform::secretos::SinVolcadoDeMemoria();
    app::InstalaSenales();
    // A console command: with no display Qt would abort before a word of ours, and on one that
    // draws nowhere a box would wait for an answer nobody can give.
    const bool pantalla = platform::PantallaQueSeVe();
    if (!pantalla) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::PreparaArranqueQt();
    QApplication app(argc, argv);
    // A signal: what is asked now gets the answer Esc gives, and so does anything asked later
    // (the dialog service then writes it to the error output), so the query ends and the file closes.
    app::AtiendeSenales(&app, [&app] {
        platform::PideCierre();
        const auto responde = [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        };
        auto* respuestas = new QTimer(&app);
        QObject::connect(respuestas, &QTimer::timeout, &app, responde);
        respuestas->start(20);
        responde();
    });
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() > 3 || args.size() < 2) {
        std::fputs(kUso, stderr);
        return 2;
    }
    // A date it cannot read is refused before anything is opened, never taken as no date: read as
    // a date typed in the window is (day, month and year of 100 to 9999).
    const QDate fecha = args.size() > 2 ? platform::FechaTecleada(args[2]).value_or(QDate()) : platform::Now().date();
    if (!fecha.isValid()) {
        std::fprintf(stderr, "La fecha \"%s\" no es válida: escríbala como dd/mm/aaaa (por ejemplo 15/03/2026).\n",
                     qPrintable(args[2]));
        return 2;
    }
    // Opening a missing file would create an empty database in its place: it is looked for first.
    const QString archivo = args[0].trimmed().isEmpty() ? QString() : archivoBase(args[0]);
    if (archivo.isEmpty() || (!QFileInfo::exists(archivo) && !QFileInfo(archivo).isSymLink())) {
        std::fprintf(stderr, "No existe la base %s (se buscó en %s).\n", qPrintable(args[0]),
                     qPrintable(archivo.isEmpty() ? QDir::currentPath() : archivo));
        std::fprintf(stderr, "Un nombre solo se busca en la carpeta de datos (%s); con una carpeta "
                             "(./x.db) o una ruta completa, desde la carpeta actual.\n",
                     qPrintable(platform::paths::dataFolder()));
        return 1;
    }
    std::fprintf(stderr, "Base: %s\n", qPrintable(archivo));
    if (platform::SenalFin()) return terminadoPorSenal();
    // Not one of the program's databases (empty, another program's, a newer one, damaged): refused
    // before anything opens it for writing, with the program's own words.
    QString motivo;
    if (!app::PreparaBaseLocal(archivo, &motivo)) {
        std::fprintf(stderr, "%s\n", qPrintable(motivo));
        return 1;
    }
    platform::RegionalSettings::resetToDefault();
    platform::DialogService::install(pantalla ? platform::makeWidgetDialogService()
                                              : std::make_shared<DialogosConsola>());
    const CierraAlSalir cierre;
    DB_Dll& base = gDB();
    base.gServidor = QStringLiteral("SQLITE");
    base.gDBName = archivo;
    base.OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(archivo), false, false);
    if (!base.gOpenFlag) {
        std::fprintf(stderr, "No se pudo abrir la base %s\n", qPrintable(archivo));
        return 1;
    }
    base.gEsAdmin = true;
    ModIIBBRetPercOnLine::RegistraFrmStatusPeticionRentas();
    std::optional<platform::Currency> alicuota;
    motivo.clear();
    const QString cuenta = args[1].trimmed();
    // Why there is no rate is said: the service switched off, a supplier that is not there or has
    // no CUIT to ask for (nothing is sent then), or what the agency answered.
    if (!ModIIBBRetPercOnLine::ConsultaEnLinea()) {
        const QString valor = ModGlobal::Cfg(QStringLiteral("UsaIIBBRetPercOnLine")).trimmed();
        motivo = QStringLiteral("la consulta en línea está apagada: UsaIIBBRetPercOnLine vale %1 en "
                                "TA_CONFIGURACION (debe ser SI)")
                     .arg(valor.isEmpty() ? QStringLiteral("vacío o no está") : QLatin1Char('"') + valor + QLatin1Char('"'));
    } else if (!base.ExisteEnTabla(QStringLiteral("vt_proveedores"), cuenta, QStringLiteral("CODIGO"), nullptr, 8,
                                   QString(), true)) {
        motivo = QStringLiteral("la cuenta %1 no es de un proveedor (no figura en vt_proveedores)").arg(cuenta);
    } else if (gFunciones()
                   .CampoATexto(base.DatosTabla(QStringLiteral("vt_proveedores"), cuenta,
                                                QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("CODIGO"), 8,
                                                QString(), true, true))
                   .trimmed()
                   .isEmpty()) {
        motivo = QStringLiteral("el proveedor %1 no tiene CUIT (NUMERO_DOCUMENTO vacío)").arg(cuenta);
    } else {
        ModIIBBRetPercOnLine::PideAlicuotaIIBB(alicuota, QStringLiteral("IIBB"), fecha, cuenta, &motivo);
    }
    if (!alicuota && !platform::SenalFin()) std::fprintf(stderr, "Sin alícuota: %s.\n", qPrintable(motivo));
    // The rate with "." and at least two decimals ("3.00", "2.125").
    QString texto = alicuota ? alicuota->toSqlString() : QStringLiteral("sin alicuota");
    if (alicuota && !texto.contains(u'.'))
        texto += QStringLiteral(".00");
    else if (alicuota && texto.size() - texto.indexOf(u'.') == 2)
        texto += u'0';
    std::printf("%s\n", qPrintable(texto));
    if (platform::SenalFin()) {
        std::fflush(stdout);
        return terminadoPorSenal();
    }
    return platform::salida::Termina(alicuota ? 0 : 1);
}

} // namespace

int main(int argc, char** argv) {
    // What the library throws past the query (a date or value its routines cannot take) is told in
    // Spanish, never left to end the process with an abort.
    return platform::salida::Ejecuta(QStringLiteral("rentas-consulta"), "no se pudo completar la consulta",
                                     [&] { return consulta(argc, argv); }, [] { app::CierraConexiones(); });
}
