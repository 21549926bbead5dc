#pragma once
// The demo database created at `path` and opened on the program-wide database object as an
// administrator, for the print-data benchmarks. Ends the program when it cannot be created.
#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"

#include <cstdio>
#include <cstdlib>

inline void abreDemoBench(const QString& path) {
    QString error;
    if (!db::demo::createDemoDatabase(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    DB_Dll& d = gDB();
    d.gServidor = QStringLiteral("SQLITE");
    d.gDBName = path;
    d.gConnString = db::sqliteConnectionText(path);
    d.gCnn.Open(d.gConnString);
    d.gOpenFlag = true;
    d.gEsAdmin = true;
    ModGlobal::gTablaConfiguracion = QStringLiteral("ta_configuracion");
    ModGlobal::gPuestoTrabajo = QStringLiteral("BENCH|PC");
}
