// The start-up benchmark's fair yardstick: the same sign-in the program does before its first
// paint, with the libraries alone. The user's stored hash read from the demo file through the
// sqlite3 C API (read-only, one bound statement, the file's collation stood in by a case-blind one) and checked by libsodium on a thread of its own
// while the window is built, then an empty Qt main window shown and ended at its first paint.
// Arguments: the file, the user, the password. Ends with 1 when the password is refused.
#include "app/primer_pintado.h"

#include <QApplication>
#include <QMainWindow>
#include <cstring>
#include <future>
#include <sodium.h>
#include <sqlite3.h>
#include <string>

namespace {

// The file's text columns carry the program's collation; for this lookup an ASCII case-blind
// comparison answers alike.
int compara(void*, int na, const void* a, int nb, const void* b) {
    const int n = na < nb ? na : nb;
    const int r = sqlite3_strnicmp(static_cast<const char*>(a), static_cast<const char*>(b), n);
    return r ? r : na - nb;
}

bool firma(const std::string& ruta, const std::string& usuario, const std::string& clave) {
    if (sodium_init() < 0) return false;
    sqlite3* db = nullptr;
    std::string guardada;
    if (sqlite3_open_v2(ruta.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_create_collation(db, "TSQL", SQLITE_UTF8, nullptr, compara);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT Password FROM TA_USUARIOS WHERE NOMBRE = ?1 AND (SISTEMA = 'vk712ds' OR "
                               "SISTEMA = 'QUORIN')",
                               -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, usuario.c_str(), int(usuario.size()), SQLITE_STATIC) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
            guardada = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return !guardada.empty() && guardada.size() < crypto_pwhash_STRBYTES &&
           crypto_pwhash_str_verify(guardada.c_str(), clave.c_str(), clave.size()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    auto firmado = std::async(std::launch::async, firma, std::string(argv[1]), std::string(argv[2]),
                              std::string(argv[3]));
    QApplication app(argc, argv);
    QMainWindow ventana;
    app::FinAlPrimerPintado fin(&ventana);
    ventana.resize(1024, 768);
    if (!firmado.get()) return 1;
    ventana.show();
    return QApplication::exec();
}
