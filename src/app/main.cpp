#include "core/login_context.h"
#include "app/startup.h"
#include "app/user_check.h"
#include "app/ventana_principal.h"
#include "core/version.h"

#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/session.h"
#include "lookup/ui/lookup_ui.h"
#include "payment/accounts/ui/frm_cotiz.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/ui/widget_dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

int uso() {
    std::fputs("Uso: pagos [\"@Server=...;@DbName=...;@Usuario=...;@Password=...;\"]\n"
               "      pagos --crear-demo <archivo>\n"
               "      pagos --clave <usuario> \"@Server=...;@DbName=...;\"   (la clave nueva se lee de la "
               "entrada)\n",
               stderr);
    return 2;
}

// A relative file name lies in the data folder, as the embedded engine reads it.
QString enDatos(const QString& nombre) {
    return QFileInfo(nombre).isRelative() && !nombre.contains(QLatin1Char('/'))
               ? platform::paths::dataFile(nombre)
               : nombre;
}

int creaDemo(const QString& archivo) {
    QString error;
    if (!db::demo::createDemoDatabase(enDatos(archivo), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("Base de demostracion creada: %s\n", qPrintable(enDatos(archivo)));
    return 0;
}

// The new password from standard input, without echo on a terminal.
QString leeClave() {
    const bool terminal = isatty(STDIN_FILENO);
    termios antes{};
    if (terminal) {
        std::fputs("Clave nueva: ", stderr);
        tcgetattr(STDIN_FILENO, &antes);
        termios sinEco = antes;
        sinEco.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &sinEco);
    }
    QTextStream entrada(stdin);
    const QString clave = entrada.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &antes);
        std::fputs("\n", stderr);
    }
    return clave;
}

int cambiaClave(const QString& usuario, const QString& parametros) {
    const ModGlobal::ParametrosSesion p = ModGlobal::LeeParametrosSesion(parametros);
    DB_Dll& db = gDB();
    db.gServidor = ModGlobal::ObtieneIP(p.server);
    db.gDBName = db.gUsuario = db.gUserPassWord = p.dbName;
    db.OpenServerADODB(false, 3, QString(), false, false);
    if (!db.gOpenFlag || p.server.trimmed().isEmpty()) {
        std::fputs("No se pudo conectar a la base de datos.\n", stderr);
        return 1;
    }
    const QString clave = leeClave();
    if (clave.isEmpty()) {
        std::fputs("La clave no puede quedar vacia.\n", stderr);
        return 1;
    }
    QString error;
    if (!ModGlobal::EstableceClaveUsuario(usuario, clave, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("Clave de %s actualizada.\n", qPrintable(usuario.trimmed()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The commands of the console need no screen.
    const QString primero = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (primero == QLatin1String("--crear-demo") || primero == QLatin1String("--clave")) {
        QCoreApplication consola(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Orden de Pago"));
        db::session::setNombreEjecutable(
            QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        const QStringList args = QCoreApplication::arguments().mid(1);
        if (primero == QLatin1String("--crear-demo")) return args.size() == 2 ? creaDemo(args[1]) : uso();
        if (args.size() < 3) return uso();
        return cambiaClave(args[1], args.mid(2).join(QLatin1Char(' ')));
    }

    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orden de Pago"));
    QApplication::setApplicationVersion(app::versionText());
    platform::DialogService::install(platform::makeWidgetDialogService());
    db::session::setNombreEjecutable(QFileInfo(QApplication::applicationFilePath()).completeBaseName());

    QStringList args = QApplication::arguments().mid(1);
    bool soloInicio = false;
    if (args.value(0) == QLatin1String("--solo-inicio")) {
        soloInicio = true;
        args.removeFirst();
    }

    ModGlobal::CargaAjustesInicio();
    ModGlobal::ConectaServiciosInicio();
    lookup::ui::registrarVentanas();
    ModMediosDePago::ui::registrarVentanas();
    ModGlobal::EstableceLineaComando(args.join(QLatin1Char(' ')));

    QString parametros, conexion;
    ModGlobal::VerificaConexion(false, parametros, conexion, 3);
    // Here the payment-order form opens.
    if (soloInicio) return 0;
    app::VentanaPrincipal ventana;
    platform::DialogService::setParentWindow(&ventana);
    ventana.show();
    const int codigo = QApplication::exec();
    platform::DialogService::setParentWindow(nullptr);
    return codigo;
}
