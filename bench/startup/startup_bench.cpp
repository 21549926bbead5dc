// Start-up, each side a process started from here, alternated: the time from starting `pagos`
// on the demo (signed in by its parameter text, offscreen, its Argon2id password check counted)
// to the first paint of the payment window, against an empty Qt main window to its first paint;
// for reference, against an empty window that first signs the same user in with the libraries
// alone (the hash read through the sqlite3 C API, checked by libsodium on a thread while the
// window is built: what the check costs bare); and `pagos --help` to its end against a bare
// `true`. Bounds: the first paint less the time it waited for the password check (Argon2id,
// m=64 MiB, alone about three times the empty window; the wait printed in the line) at most 5
// times the empty window; `--help` under 150 ms.
#include "../alternado.h"
#include "db/demo/demo.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

long long ahora() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Runs the program to its end; its standard output when `salida` is asked, else it is dropped.
bool corre(const std::vector<std::string>& args, std::string* salida = nullptr) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int tubo[2];
    if (pipe(tubo) != 0) return false;
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acciones, tubo[0]);
    posix_spawn_file_actions_addopen(&acciones, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    close(tubo[1]);
    std::string leido;
    char buf[4096];
    ssize_t n;
    while ((n = read(tubo[0], buf, sizeof buf)) > 0)
        leido.append(buf, size_t(n));
    close(tubo[0]);
    int estado = 0;
    if (rc == 0) waitpid(pid, &estado, 0);
    if (salida) *salida = leido;
    return rc == 0 && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

bool g_bien = true;

// Milliseconds from the start of the process to its first paint, as it reports it; in `espera`
// the milliseconds it says it waited for the password check (the program reports it).
double hastaPintar(const std::vector<std::string>& args, double* espera = nullptr) {
    const long long t0 = ahora();
    std::string salida;
    g_bien = corre(args, &salida) && g_bien;
    const size_t p = salida.find("pintado ");
    if (p == std::string::npos) {
        g_bien = false;
        return 0;
    }
    if (espera) {
        const size_t e = salida.find("espera ");
        *espera = e == std::string::npos ? 0 : double(std::atoll(salida.c_str() + e + 7)) / 1e6;
    }
    return double(std::atoll(salida.c_str() + p + 8) - t0) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("demo.db"));
    // The demo and both programs write in the benchmark's own folders.
    setenv("PAGOS_HOME", carpeta.path().toLocal8Bit().constData(), 1);
    setenv("TEMP", carpeta.path().toLocal8Bit().constData(), 1);
    setenv("TMP", carpeta.path().toLocal8Bit().constData(), 1);
    {
        QCoreApplication app(argc, argv);
        QString error;
        if (!db::demo::createDemoDatabase(ruta, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", carpeta.path().toLocal8Bit().constData(), 1);
    const int rondas = argc > 1 ? std::atoi(argv[1]) : 7;

    const std::vector<std::string> pagos = {
        PAGOS_EXE, "--hasta-pintar",
        ("@Server=SQLITE;@DbName=" + ruta + ";@Usuario=admin;@Password=admin;").toStdString()};
    const std::vector<std::string> conClave = {VENTANA_CON_CLAVE_EXE, ruta.toStdString(), "admin", "admin"};
    const std::vector<std::string> vacia = {VENTANA_VACIA_EXE};
    const std::vector<const std::vector<std::string>*> lados = {&pagos, &conClave, &vacia};
    std::vector<double> tp, tc, tv, rc, rv, ts, rs, te;
    std::printf("start-up, offscreen, each side a new process\n");
    for (int i = 0; i <= std::max(rondas, 5); ++i) {
        double pinta[3] = {0, 0, 0}, espera = 0;
        // the three in turn, each round starting with another
        for (int k = 0; k < 3; ++k) {
            const int lado = (i + k) % 3;
            pinta[lado] = hastaPintar(*lados[size_t(lado)], lado == 0 ? &espera : nullptr);
        }
        if (i == 0) continue;
        te.push_back(espera);
        ts.push_back(pinta[0] - espera);
        rs.push_back((pinta[0] - espera) / pinta[2]);
        tp.push_back(pinta[0]);
        tc.push_back(pinta[1]);
        tv.push_back(pinta[2]);
        rc.push_back(pinta[0] / pinta[1]);
        rv.push_back(pinta[0] / pinta[2]);
    }
    char linea[256];
    std::snprintf(linea, sizeof linea,
                  "  first paint of the payment window less its wait for the Argon2id password check "
                  "(outside the bound: waited %.1f ms, median)",
                  bench::mediana(te));
    bench::imprime(linea, "pagos", "empty Qt window", bench::resume(ts, tv, rs), rondas, 5.0);
    bench::imprime("  the whole first paint, the check counted (no bound)", "pagos", "empty Qt window",
                   bench::resume(tp, tv, rv), rondas, 0);
    bench::imprime("  (reference: an empty window that signs the user in first, Argon2id by libsodium)",
                   "pagos", "empty Qt window signing the user in", bench::resume(tp, tc, rc), rondas, 0);
    std::printf("    the bare sign-in alone: %.1f ms of the signing-in window's %.1f ms\n",
                bench::mediana(tc) - bench::mediana(tv), bench::mediana(tc));
    if (!g_bien) std::printf("  some start did not reach its first paint\n");

    const auto ayuda = bench::alterna(
        rondas, [] { g_bien = corre({PAGOS_EXE, "--help"}) && g_bien; }, [] { corre({"/bin/true"}); });
    bench::imprime("  pagos --help", "pagos --help", "true", ayuda, rondas, 0);
    std::printf("    --help %.1f ms (bound 150 ms)%s\n", ayuda.medianaA,
                ayuda.medianaA <= 150 ? "" : "  ** OVER THE BOUND **");
    const auto version = bench::alterna(
        rondas, [] { g_bien = corre({PAGOS_EXE, "--version"}) && g_bien; }, [] { corre({"/bin/true"}); });
    bench::imprime("  pagos --version", "pagos --version", "true", version, rondas, 0);
    return g_bien ? 0 : 1;
}
