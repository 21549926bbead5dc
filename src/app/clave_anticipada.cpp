#include "app/clave_anticipada.h"

#include "app/base_local.h"
#include "app/startup.h"
#include "db/tsql/tsql.h"
#include "ext/clave_usuario.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <thread>
#include <utility>

namespace app {

namespace {

struct Respuesta {
    QString guardada; // the hash that was checked
    bool valida = false;
};

struct Anticipada {
    QString usuario, password;
    std::shared_future<std::optional<Respuesta>> respuesta;
};

std::optional<Anticipada>& anticipada() {
    static std::optional<Anticipada> a;
    return a;
}

// Ready once the thread's connection is closed: every end waits for it before the program's own
// connections close, so the last of them may fold and remove the side files. Kept after the
// sign-in forgets the check.
std::shared_future<void>& lecturaEnCurso() {
    static std::shared_future<void> f;
    return f;
}

std::atomic<long long>& esperaNs() {
    static std::atomic<long long> n{0};
    return n;
}

struct Mientras {
    std::function<void()> hacer, deshacer;
};
Mientras& mientras() {
    static Mientras m;
    return m;
}

// The user's stored hash read on a connection of the thread's own that writes nothing and creates
// no side file; nothing when it cannot be read (the sign-in then checks as always). A hash read from a file
// changing meanwhile is harmless: the answer is taken only for the hash the sign-in reads itself.
// The one read needs the text columns' collation only: the functions and catalogue views a
// connection of the program registers would cost the look at the schema again.
std::optional<QString> leeGuardada(sqlite3* db, const QString& usuario) {
    std::optional<QString> guardada;
    if (db && db::tsql::registerCollations(db)) {
        sqlite3_stmt* st = nullptr;
        const QByteArray nombre = usuario.trimmed().toUtf8();
        if (sqlite3_prepare_v2(db,
                               "SELECT Password FROM TA_USUARIOS WHERE NOMBRE = ?1 AND (SISTEMA = 'vk712ds' OR "
                               "SISTEMA = 'QUORIN')",
                               -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, nombre.constData(), int(nombre.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
            guardada = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    return guardada;
}

std::optional<QString> leeGuardada(const QString& ruta, const QString& usuario) {
    sqlite3* db = AbreParaMirar(ruta);
    std::optional<QString> guardada = leeGuardada(db, usuario);
    sqlite3_close_v2(db);
    return guardada;
}

} // namespace

void AnticipaVerificacionClave(const QString& parametros) {
    if (anticipada()) return;
    const ModGlobal::ParametrosSesion p = ModGlobal::LeeParametrosSesion(parametros);
    if (!p.password || p.password->isEmpty() || p.usuarioLogeado.trimmed().isEmpty() ||
        !EsServidorLocal(ModGlobal::ObtieneIP(p.server)))
        return;
    auto promesa = std::make_shared<std::promise<std::optional<Respuesta>>>();
    auto cerrada = std::make_shared<std::promise<void>>();
    anticipada() = Anticipada{p.usuarioLogeado, *p.password, promesa->get_future().share()};
    lecturaEnCurso() = cerrada->get_future().share();
    // Detached: a start-up that ends early waits only for its connection, not for the check.
    // Only a file checked to be one of ours, at this program's version, is read ahead; the check
    // runs on the thread too, and the hash is read on its connection (the schema read once).
    std::thread([promesa, cerrada, nombre = NombreBaseLocal(p.dbName), usuario = p.usuarioLogeado,
                 password = *p.password] {
        std::optional<QString> guardada;
        try {
            bool leida = false;
            const RevisionBaseLocal revision = RevisaBaseLocal(nombre, [&](sqlite3* db) {
                leida = true;
                guardada = leeGuardada(db, usuario);
            });
            // The last look's answer, kept: the hash is read on a connection of its own.
            if (revision.estado == EstadoBaseLocal::Valida && !leida)
                guardada = leeGuardada(revision.ruta, usuario);
        } catch (...) {
            guardada.reset();
        }
        cerrada->set_value();
        std::optional<Respuesta> r;
        try {
            if (guardada) r = Respuesta{*guardada, ext::claves::verifyPassword(password, *guardada)};
        } catch (...) {
            r.reset();
        }
        promesa->set_value(std::move(r));
    }).detach();
}

bool VerificaClaveUsuario(const QString& usuario, const QString& password, const QString& guardada) {
    const std::optional<Anticipada>& a = anticipada();
    if (!a || a->usuario != usuario || a->password != password) return ext::claves::verifyPassword(password, guardada);
    const Mientras tarea = std::exchange(mientras(), {});
    if (tarea.hacer) tarea.hacer();
    const auto antes = std::chrono::steady_clock::now();
    const std::optional<Respuesta>& r = a->respuesta.get();
    esperaNs() +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - antes)
            .count();
    const bool valida = r && r->guardada == guardada ? r->valida : ext::claves::verifyPassword(password, guardada);
    if (!valida && tarea.deshacer) tarea.deshacer();
    return valida;
}

void MientrasSeVerifica(std::function<void()> hacer, std::function<void()> deshacer) {
    mientras() = {std::move(hacer), std::move(deshacer)};
}

void EsperaLecturaAnticipada() {
    if (lecturaEnCurso().valid()) lecturaEnCurso().wait();
}

long long EsperaDeLaClaveNs() {
    return esperaNs();
}

void OlvidaVerificacionAnticipada() {
    anticipada().reset();
    mientras() = {};
}

} // namespace app
