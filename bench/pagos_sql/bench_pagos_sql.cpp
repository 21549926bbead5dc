// pagos-sql printing a table of 16 columns (texts, dates, amounts, whole and real numbers, a bit)
// against the sqlite3 shell printing the same rows tab-separated with their header, both as
// processes on the same file, alternated. Each round times both (wall and CPU) and takes their
// peak memory; the two outputs are compared byte for byte. Printed for 100,000 rows (bound:
// wall within 2x of the shell) and 200,000 (pagos-sql's memory stays flat in the rows).
//   bench_pagos_sql [rounds] [path of pagos-sql]
#include "../alternado.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Corrida {
    double ms = 0, cpuMs = 0;
    long kib = 0;
    bool ok = false;
};

// Runs `args` with its output to `salida`; wall and CPU time and peak memory of the process.
Corrida corre(const std::vector<std::string>& args, const QString& salida) {
    Corrida c;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(salida.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage uso{};
    wait4(pid, &status, 0, &uso);
    c.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    c.cpuMs = (uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1e3 + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e3;
    c.kib = uso.ru_maxrss;
    c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return c;
}

// The table: every value prints alike in both (reals are exact binary fractions, never whole;
// no time of day is midnight, which the program writes as the date alone).
bool creaBase(const QString& ruta, int filas) {
    sqlite3* db = nullptr;
    if (sqlite3_open(ruta.toUtf8().constData(), &db) != SQLITE_OK) return false;
    const QByteArray sql =
        QStringLiteral(
            "CREATE TABLE t (id INTEGER PRIMARY KEY, c1 varchar(20), c2 varchar(40), d1 datetime, m1 decimal(18,2), "
            "m2 decimal(18,4), i1 int, i2 int, c3 varchar(10), c4 varchar(30), d2 datetime, f1 float, b1 bit, "
            "c5 varchar(50), m3 money, i3 bigint);"
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
            "INSERT INTO t SELECT x, printf('C%07d', x), printf('Proveedor numero %d de la lista', x), "
            "date('2020-01-01', '+' || (x % 1500) || ' days'), (x % 100000) / 100.0, (x % 7777 + 1) / 10000.0, "
            "x % 1000, x * 3, printf('S%03d', x % 100), printf('Detalle %d', x % 977), "
            "datetime('2021-01-01 10:30:00', '+' || (x % 600) || ' minutes'), (x % 1000) / 8.0 + 0.0625, x % 2, "
            "printf('Observaciones del comprobante %d', x), (x % 5000) * 1.25, x * 100000 FROM c;")
            .arg(filas)
            .toUtf8();
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

QByteArray lee(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rondas = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
    const QString pagosSql =
        argc > 2 ? QString::fromLocal8Bit(argv[2])
                 : QCoreApplication::applicationDirPath() + QStringLiteral("/../../tools/pagos-sql/pagos-sql");
    const QString shell = QStringLiteral("/usr/bin/sqlite3");
    if (!QFileInfo(pagosSql).isExecutable() || !QFileInfo(shell).isExecutable()) {
        std::fprintf(stderr, "needs %s and %s\n", qPrintable(pagosSql), qPrintable(shell));
        return 1;
    }
    QTemporaryDir dir;
    qputenv("PAGOS_HOME", dir.path().toUtf8());
    const QString guion = dir.filePath(QStringLiteral("q.sql"));
    {
        QFile f(guion);
        f.open(QIODevice::WriteOnly);
        f.write("SELECT * FROM t\n");
    }
    for (int filas : {100000, 200000}) {
        const QString base = dir.filePath(QStringLiteral("t%1.db").arg(filas));
        if (!creaBase(base, filas)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(base));
            return 1;
        }
        const QString salidaA = dir.filePath(QStringLiteral("a.txt")), salidaB = dir.filePath(QStringLiteral("b.txt"));
        const std::vector<std::string> a{pagosSql.toStdString(), "--db", base.toStdString(), guion.toStdString()};
        const std::vector<std::string> b{shell.toStdString(), "-header", "-separator", "\t", base.toStdString(),
                                         "SELECT * FROM t"};
        std::vector<double> ta, tb, r, ca, cb, rc;
        long kibA = 0, kibB = 0;
        bool iguales = true, ok = true;
        for (int i = 0; i <= rondas; ++i) {
            Corrida x, y;
            if (i % 2 == 0) {
                x = corre(a, salidaA);
                y = corre(b, salidaB);
            } else {
                y = corre(b, salidaB);
                x = corre(a, salidaA);
            }
            ok = ok && x.ok && y.ok;
            if (i == 0) iguales = lee(salidaA) == lee(salidaB);
            if (i == 0) continue; // warm-up
            ta.push_back(x.ms);
            tb.push_back(y.ms);
            r.push_back(x.ms / y.ms);
            ca.push_back(x.cpuMs);
            cb.push_back(y.cpuMs);
            rc.push_back(x.cpuMs / y.cpuMs);
            kibA = std::max(kibA, x.kib);
            kibB = std::max(kibB, y.kib);
        }
        std::printf("%d rows x 16 columns printed, outputs %s%s\n", filas,
                    iguales ? "equal byte for byte" : "DIFFERENT ** NOT THE SAME WORK **",
                    ok ? "" : "; A RUN FAILED");
        bench::imprime("  wall", "pagos-sql", "sqlite3 shell", bench::resume(ta, tb, r), rondas,
                       filas == 100000 ? 2.0 : 0);
        bench::imprime("  CPU ", "pagos-sql", "sqlite3 shell", bench::resume(ca, cb, rc), rondas, 0);
        std::printf("  peak memory: pagos-sql %.1f MiB, sqlite3 shell %.1f MiB\n", kibA / 1024.0, kibB / 1024.0);
        std::fflush(stdout);
    }
    return 0;
}
