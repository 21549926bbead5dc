// Asks the IIBB rate on line for one supplier, as the payment order does, with the status window:
// a check of the "URLRentas", "UserRentas" and "PasswordRentas" settings of a database.
//     rentas-consulta <base SQLite> <cuenta del proveedor> [dd/mm/aaaa]
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "payment/withholdings/modiibbretperconline.h"
#include "payment/withholdings/ui/frm_status_peticion_rentas.h"
#include "platform/dates.h"
#include "platform/regional.h"
#include "platform/ui/widget_dialogs.h"

#include <QApplication>
#include <cstdio>
#include <sys/stat.h>

int main(int argc, char** argv) {
    // What the program writes (databases with password hashes, the connection list, logs) is the
    // user's alone.
    ::umask(077);
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "uso: rentas-consulta <base SQLite> <cuenta del proveedor> [dd/mm/aaaa]\n");
        return 2;
    }
    platform::RegionalSettings::resetToDefault();
    platform::DialogService::install(platform::makeWidgetDialogService());
    DB_Dll& base = gDB();
    base.gServidor = QStringLiteral("SQLITE");
    base.gDBName = args[0];
    base.OpenServerADODB(false, db::adUseClient, db::demo::sqliteConnectionText(args[0]), false, false);
    if (!base.gOpenFlag) {
        std::fprintf(stderr, "No se pudo abrir la base %s\n", qPrintable(args[0]));
        return 1;
    }
    base.gEsAdmin = true;
    ModIIBBRetPercOnLine::RegistraFrmStatusPeticionRentas();
    const QDate fecha =
        args.size() > 2 ? QDate::fromString(args[2], QStringLiteral("dd/MM/yyyy")) : platform::Now().date();
    QString alicuota;
    ModIIBBRetPercOnLine::PideAlicuotaIIBB(alicuota, QStringLiteral("IIBB"), fecha, args[1]);
    std::printf("%s\n", alicuota.isEmpty() ? "sin alicuota" : qPrintable(alicuota));
    return alicuota.isEmpty() ? 1 : 0;
}
