#pragma once
// The signed-in session of the program-wide objects, undone between tests: the next start-up of
// the test is a first one, as when the program starts.
#include "app/startup.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/session.h"

namespace testsupport {

// Closes a database object's connection and forgets where and as whom it was opened (schema_db.h's
// cierraBase leaves the names).
inline void cierraYOlvida(DB_Dll& base) {
    try {
        if (base.gCnn.State() != db::adStateClosed) base.gCnn.Close();
    } catch (...) {
    }
    base.gOpenFlag = false;
    base.gEsAdmin = false;
    base.gServidor.clear();
    base.gDBName.clear();
    base.gUsuario.clear();
    base.gUserPassWord.clear();
    base.gConnString.clear();
}

// Both connections closed, the user and password forgotten in the two places they are kept,
// and the sign-in register started again.
inline void reiniciaSesion() {
    cierraYOlvida(gDB());
    cierraYOlvida(ModGlobal::gDBEstadisticas());
    ModGlobal::gUsuarioSistema.clear();
    ModGlobal::gPasswordSistema.clear();
    db::session::gUsuarioSistema.clear();
    db::session::gPasswordSistema.clear();
    ModGlobal::ReiniciaRegistroIngreso();
}

} // namespace testsupport
