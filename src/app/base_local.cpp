#include "app/base_local.h"

#include "app/clave_anticipada.h"

#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "db/schema/schema.h"

#include "platform/errors.h"

namespace app {

bool PreparaBaseLocal(const QString& nombre, QString* mensaje) {
    // The early password check's look at the file is over before any of the program's connections
    // opens. SQLite's close decides whether to keep its descriptor open and then closes it; a lock
    // another thread takes in between is dropped by that close (POSIX locks belong to the process).
    EsperaLecturaAnticipada();
    const RevisionBaseLocal r = RevisaBaseLocal(nombre);
    if (r.estado == EstadoBaseLocal::Valida) return true;
    if (r.estado != EstadoBaseLocal::Antigua) {
        if (mensaje) *mensaje = r.mensaje;
        return false;
    }
    db::Connection cnn;
    QString error;
    bool ok = false;
    try {
        cnn.Open(db::sqliteConnectionText(r.ruta));
        ok = db::schema::apply(cnn, &error);
    } catch (const platform::VbError& e) {
        error = e.description();
    }
    try {
        if (cnn.State() != db::adStateClosed) cnn.Close();
    } catch (const platform::VbError&) {
    }
    if (!ok && mensaje)
        *mensaje = QStringLiteral("No se pudo actualizar la base de datos %1: %2").arg(r.ruta, error);
    return ok;
}

} // namespace app
