// The connection layer against the bare sqlite3 C API doing the same work on the same file, in
// one process: each round runs the layer (A) and the bare API (B) one after the other, the order
// alternating, and times each in CPU time of this thread. Prints, per case, the median ratio A/B
// with its min and max over the rounds, and the target.
//
// Cases: 1,000 INSERTs as one text batch in a transaction (the bare side runs the same text with
// sqlite3_exec); 1,000 rows written with bound values (the layer's updatable recordset against one
// prepared statement bound and stepped into a table created by plain SQL, and for reference into
// one created through the layer, whose check trigger the bare inserts fire too); 100,000 rows read with dates
// and amounts (the layer's Field reads build int, QString, Currency and QDateTime; the bare side steps the
// same SELECT into qint64, QString, double and the date's QString); CONVERT(NVARCHAR, date, 103) over 100,000
// rows against SQLite's own strftime('%d/%m/%Y') making the same texts; SUM of 100,000 decimals
// against SQLite's own SUM; ORDER BY a name over 100,000 names (the layer's Spanish collation
// against SQLite's own NOCASE), with plain names, where both orders agree and the outputs are
// compared, and with one name in ten holding ñ or an accent, where they differ by design. Each
// case's outputs are compared once before the timing.
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"
#include "db/engine/recordset.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

QString g_path;
constexpr int kRows = 100000;

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

db::Connection openLayer() {
    db::Connection cnn;
    cnn.setCreateIfMissing(true);
    cnn.Open(db::sqliteConnectionText(g_path));
    return cnn;
}

// Opened as the layer opens its own connection (one thread per connection: no mutex around each
// call; foreign keys on), so both sides pay for the same work only.
sqlite3* openBare() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(g_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
    return db;
}

void bareExec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "bare: %s\n", err ? err : "?");
        std::exit(1);
    }
}

QString insertBatch(const QString& table, bool tsql) {
    QString sql = tsql ? QStringLiteral("BEGIN TRANSACTION\r\n") : QStringLiteral("BEGIN;\r\n");
    for (int i = 0; i < 1000; ++i)
        sql += QStringLiteral("INSERT INTO %1 (id, nombre, importe) VALUES (%2, 'Proveedor %2', %3.25)%4\r\n")
                   .arg(table)
                   .arg(i)
                   .arg(i * 3)
                   .arg(tsql ? QString() : QStringLiteral(";"));
    sql += tsql ? QStringLiteral("COMMIT TRANSACTION") : QStringLiteral("COMMIT;");
    return sql;
}

// Voucher dates over two years and amounts with cents.
void prepareFile(db::Connection& cnn, sqlite3* bare) {
    // Ins through the layer, with the write checks every such table carries; the tables the bare
    // side writes or both read, with plain SQL
    cnn.Execute(QStringLiteral("CREATE TABLE Ins (id int, nombre varchar(40), importe decimal(18,2))"));
    // for reference, the same table created through the layer for bare writes: it carries the
    // layer's write checks (a trigger per row), which the bare inserts into it fire
    cnn.Execute(QStringLiteral("CREATE TABLE InsChk (id int, nombre varchar(40), importe decimal(18,2))"));
    bareExec(bare, "CREATE TABLE InsBare (id int, nombre varchar(40), importe decimal(18,2));"
                   "CREATE TABLE Big (id int PRIMARY KEY, nombre varchar(40), importe decimal(18,2), alta datetime)");
    QString sql = QStringLiteral("BEGIN;");
    const QDate first(2024, 1, 1);
    for (int i = 0; i < kRows; ++i)
        sql += QStringLiteral("INSERT INTO Big VALUES (%1, 'Cuenta numero %1', %2.%3, '%4');")
                   .arg(i)
                   .arg(i % 9973)
                   .arg(i % 100, 2, 10, QLatin1Char('0'))
                   .arg(first.addDays(i % 730).toString(QStringLiteral("yyyy-MM-dd")));
    sql += QStringLiteral("COMMIT;");
    bareExec(bare, sql.toUtf8().constData());
    // names as a supplier list holds them: surname, given name, mixed case
    static const char* const surnames[] = {"Gomez", "Perez", "Rodriguez", "Fernandez", "Lopez", "Diaz",
                                           "Martinez", "Sanchez", "Romero", "Sosa", "Alvarez", "Torres",
                                           "Ruiz", "Ramirez", "Flores", "Benitez", "Acosta", "Medina"};
    static const char* const spanish[] = {"Nuñez", "Muñoz", "Ibáñez", "Peña", "Álvarez", "Gómez", "Ñandú"};
    static const char* const given[] = {"juan", "MARIA", "Jose", "ana", "Carlos", "LUCIA", "Pedro", "sofia"};
    for (const char* table : {"Nombres", "NombresEs"}) {
        const bool withSpanish = QByteArray(table) == "NombresEs";
        QString names = QStringLiteral("CREATE TABLE %1 (id int, nombre varchar(60)); BEGIN;").arg(QLatin1String(table));
        unsigned seed = 12345;
        for (int i = 0; i < kRows; ++i) {
            seed = seed * 1103515245u + 12345u;
            const unsigned r = seed >> 8;
            const QString surname = withSpanish && r % 10 == 0 ? QString::fromUtf8(spanish[(r / 10) % 7])
                                                               : QLatin1String(surnames[r % 18]);
            names += QStringLiteral("INSERT INTO %1 VALUES (%2, '%3 %4 %5');")
                         .arg(QLatin1String(table))
                         .arg(i)
                         .arg(surname, QLatin1String(given[(r / 18) % 8]))
                         .arg(r % 100000);
        }
        names += QStringLiteral("COMMIT;");
        bareExec(bare, names.toUtf8().constData());
    }
}

struct Case {
    const char* name;
    double target;
    std::function<void()> layer, bare, reset;
    // Both sides' output, compared once before the timing (empty: compared elsewhere).
    std::function<bool()> same;
};

// The rows of a table, in order, as one text.
QByteArray tableText(sqlite3* db, const char* table) {
    QByteArray out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, QByteArray("SELECT * FROM ").append(table).append(" ORDER BY 1").constData(), -1, &st,
                       nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            out.append(QByteArray::number(sqlite3_column_type(st, c)))
                .append(':')
                .append(reinterpret_cast<const char*>(sqlite3_column_text(st, c)))
                .append('|');
        out.append('\n');
    }
    sqlite3_finalize(st);
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rounds = 7;
    QByteArray only; // --only <part of a case name>: that case alone (for a profiler)
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--rounds") rounds = std::max(5, QByteArray(argv[i + 1]).toInt());
        if (QByteArray(argv[i]) == "--only") only = argv[i + 1];
    }
    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("bench.db"));
    db::Connection cnn = openLayer();
    sqlite3* bare = openBare();
    prepareFile(cnn, bare);

    long long sink = 0;
    bool collect = false; // the warm-up run keeps each side's output
    const QString layerBatch = insertBatch(QStringLiteral("Ins"), true);
    const QByteArray bareBatch = insertBatch(QStringLiteral("InsBare"), false).toUtf8();

    std::vector<Case> cases;
    cases.push_back({"insert 1000, text", 1.1,
                     [&] {
                         long affected = 0;
                         cnn.Execute(layerBatch, &affected);
                         sink += affected;
                     },
                     [&] { bareExec(bare, bareBatch.constData()); },
                     [&] {
                         cnn.Execute(QStringLiteral("DELETE FROM Ins"));
                         bareExec(bare, "DELETE FROM InsBare");
                     },
                     [&] { return tableText(bare, "Ins") == tableText(bare, "InsBare"); }});
    // One prepared INSERT bound and stepped per row, in one transaction.
    auto bareBound = [](sqlite3* db, const char* insert) {
        bareExec(db, "BEGIN");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, insert, -1, &st, nullptr);
        for (int i = 0; i < 1000; ++i) {
            const QByteArray nombre = QStringLiteral("Proveedor %1").arg(i).toUtf8();
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_text(st, 2, nombre.constData(), int(nombre.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 3, i * 3 + 0.25);
            if (sqlite3_step(st) != SQLITE_DONE) {
                std::fprintf(stderr, "bare: %s\n", sqlite3_errmsg(db));
                std::exit(1);
            }
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        bareExec(db, "COMMIT");
    };
    auto layerBound = [&cnn] {
        cnn.BeginTrans();
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT id, nombre, importe FROM Ins WHERE 1 = 0"), cnn, db::adOpenKeyset,
                db::adLockOptimistic);
        for (int i = 0; i < 1000; ++i) {
            rs.AddNew();
            rs.Fields(0) = i;
            rs.Fields(1) = QStringLiteral("Proveedor %1").arg(i);
            rs.Fields(2) = QVariant::fromValue(platform::Currency::fromRaw(i * 30000 + 2500));
            rs.Update();
        }
        cnn.CommitTrans();
    };
    // Against a table as the library creates it (plain CREATE TABLE through sqlite3, no trigger):
    // the bound line. The line after it writes bare into a table created through the layer, so
    // each bare insert fires the layer's check trigger too: what the checks cost (no target).
    cases.push_back({"insert 1000, bound", 1.1, layerBound,
                     [&] { bareBound(bare, "INSERT INTO InsBare (id, nombre, importe) VALUES (?, ?, ?)"); },
                     [&] {
                         cnn.Execute(QStringLiteral("DELETE FROM Ins"));
                         bareExec(bare, "DELETE FROM InsBare");
                     },
                     [&] { return tableText(bare, "Ins") == tableText(bare, "InsBare"); }});
    cases.push_back(
        {"  (bare into the layer's table)", 0, layerBound,
         [&] { bareBound(cnn.sqliteHandle(), "INSERT INTO InsChk (id, nombre, importe) VALUES (?, ?, ?)"); },
         [&] {
             cnn.Execute(QStringLiteral("DELETE FROM Ins"));
             cnn.Execute(QStringLiteral("DELETE FROM InsChk"));
         },
         [&] { return tableText(bare, "Ins") == tableText(bare, "InsChk"); }});
    // Each side reads in its own types: the layer int, QString, Currency and QDateTime (what the
    // program's Field reads give); the bare side qint64, QString, double and the date's QString.
    std::vector<QString> readA, readB;
    cases.push_back({"read 100000 rows", 1.5,
                     [&] {
                         db::Recordset rs = cnn.Execute(QStringLiteral("SELECT id, nombre, importe, alta FROM Big"));
                         const db::Field id = rs.Fields(0), nombre = rs.Fields(1), importe = rs.Fields(2),
                                         alta = rs.Fields(3);
                         for (; !rs.Eof(); rs.MoveNext()) {
                             const int i = id.toInt();
                             const QString n = nombre.toString();
                             const platform::Currency c = importe.toCurrency();
                             const QDateTime d = alta.toDateTime();
                             sink += i + n.size() + c.raw() + d.isValid();
                             if (collect)
                                 readA.push_back(QString::number(i) + u'|' + n + u'|' + QString::number(c.raw()) +
                                                 u'|' + d.toString(Qt::ISODate));
                         }
                     },
                     [&] {
                         sqlite3_stmt* st = nullptr;
                         sqlite3_prepare_v2(bare, "SELECT id, nombre, importe, alta FROM Big", -1, &st, nullptr);
                         while (sqlite3_step(st) == SQLITE_ROW) {
                             const qint64 id = sqlite3_column_int64(st, 0);
                             const QString nombre =
                                 QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                                   sqlite3_column_bytes(st, 1));
                             const double importe = sqlite3_column_double(st, 2);
                             const QString alta =
                                 QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)),
                                                   sqlite3_column_bytes(st, 3));
                             sink += id + nombre.size() + qint64(importe) + alta.size();
                             if (collect)
                                 readB.push_back(QString::number(id) + u'|' + nombre + u'|' +
                                                 QString::number(std::llround(importe * 10000)) + u'|' + alta +
                                                 QStringLiteral("T00:00:00"));
                         }
                         sqlite3_finalize(st);
                     },
                     nullptr, [&] { return readA == readB && !readA.empty(); }});
    std::vector<QString> convA, convB;
    // The bare side formats the dates with SQLite's own strftime, as a C programmer would.
    cases.push_back({"CONVERT(NVARCHAR, date, 103)", 1.5,
                     [&] {
                         db::Recordset rs = cnn.Execute(QStringLiteral("SELECT CONVERT(NVARCHAR, alta, 103) FROM Big"));
                         const db::Field f = rs.Fields(0);
                         for (; !rs.Eof(); rs.MoveNext()) {
                             const QString t = f.toString();
                             sink += t.size();
                             if (collect) convA.push_back(t);
                         }
                     },
                     [&] {
                         sqlite3_stmt* st = nullptr;
                         sqlite3_prepare_v2(bare, "SELECT strftime('%d/%m/%Y', alta) FROM Big", -1, &st, nullptr);
                         while (sqlite3_step(st) == SQLITE_ROW) {
                             const QString t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                                                 sqlite3_column_bytes(st, 0));
                             sink += t.size();
                             if (collect) convB.push_back(t);
                         }
                         sqlite3_finalize(st);
                     },
                     nullptr, [&] { return convA == convB && !convA.empty(); }});
    platform::Currency sumA;
    double sumB = 0;
    cases.push_back({"SUM of 100000 decimals", 1.3,
                     [&] {
                         sumA = cnn.Execute(QStringLiteral("SELECT SUM(importe) FROM Big")).Fields(0).toCurrency();
                         sink += sumA.raw();
                     },
                     [&] {
                         sqlite3_stmt* st = nullptr;
                         sqlite3_prepare_v2(bare, "SELECT SUM(importe) FROM Big", -1, &st, nullptr);
                         if (sqlite3_step(st) == SQLITE_ROW) sumB = sqlite3_column_double(st, 0);
                         sink += qint64(sumB);
                         sqlite3_finalize(st);
                     },
                     nullptr, [&] { return sumA.raw() == std::llround(sumB * 10000); }});

    // ORDER BY a name: the layer's collation against SQLite's NOCASE; each side reads every name
    for (const char* table : {"Nombres", "NombresEs"}) {
        const bool plain = QByteArray(table) == "Nombres";
        auto namesA = std::make_shared<std::vector<QString>>(), namesB = std::make_shared<std::vector<QString>>();
        cases.push_back({plain ? "ORDER BY 100000 names" : "  (one in ten with ñ/accents)", plain ? 1.5 : 0,
                         [&, table, namesA] {
                             db::Recordset rs = cnn.Execute(
                                 QStringLiteral("SELECT nombre FROM %1 ORDER BY nombre").arg(QLatin1String(table)));
                             const db::Field f = rs.Fields(0);
                             for (; !rs.Eof(); rs.MoveNext()) {
                                 const QString t = f.toString();
                                 sink += t.size();
                                 if (collect) namesA->push_back(t);
                             }
                         },
                         [&, table, namesB] {
                             sqlite3_stmt* st = nullptr;
                             sqlite3_prepare_v2(
                                 bare, QByteArray("SELECT nombre FROM ").append(table).append(" ORDER BY nombre COLLATE NOCASE").constData(),
                                 -1, &st, nullptr);
                             while (sqlite3_step(st) == SQLITE_ROW) {
                                 const QString t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                                                     sqlite3_column_bytes(st, 0));
                                 sink += t.size();
                                 if (collect) namesB->push_back(t);
                             }
                             sqlite3_finalize(st);
                         },
                         nullptr,
                         plain ? std::function<bool()>([namesA, namesB] {
                             // equal names in another case may come in either order
                             if (namesA->size() != namesB->size() || namesA->empty()) return false;
                             for (size_t i = 0; i < namesA->size(); ++i)
                                 if ((*namesA)[i].compare((*namesB)[i], Qt::CaseInsensitive) != 0) return false;
                             return true;
                         })
                               : std::function<bool()>()});
    }

    std::printf("%-30s %10s %10s %8s %8s %8s %7s\n", "case (CPU ms, medians)", "layer", "bare", "ratio", "min",
                "max", "target");
    for (const auto& c : cases) {
        if (!only.isEmpty() && !QByteArray(c.name).contains(only)) continue;
        std::vector<double> ratios, layerMs, bareMs;
        // warm both (caches, prepared shapes, pages), their outputs compared
        if (c.same) collect = true;
        c.layer();
        c.bare();
        collect = false;
        const bool same = !c.same || c.same();
        if (c.reset) c.reset();
        for (int r = 0; r < rounds; ++r) {
            double a = 0, b = 0;
            for (int k = 0; k < 2; ++k) {
                const bool layerTurn = (r + k) % 2 == 0;
                const double t0 = cpuMs();
                (layerTurn ? c.layer : c.bare)();
                (layerTurn ? a : b) = cpuMs() - t0;
            }
            if (c.reset) c.reset();
            layerMs.push_back(a);
            bareMs.push_back(b);
            ratios.push_back(b > 0 ? a / b : 0);
        }
        const double m = median(ratios);
        std::printf("%-30s %10.2f %10.2f %8.2f %8.2f %8.2f", c.name, median(layerMs), median(bareMs), m,
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
        if (c.target > 0)
            std::printf(" %7.2f %s", c.target, m <= c.target ? "ok" : "OVER  ** OVER THE BOUND **");
        else
            std::printf("       -");
        std::printf("%s\n", !c.same ? "" : same ? "  outputs equal" : "  OUTPUTS DIFFER");
    }
    std::printf("(%d rounds, layer and bare alternated; checksum %lld)\n", rounds, sink);
    sqlite3_close(bare);
    return 0;
}
