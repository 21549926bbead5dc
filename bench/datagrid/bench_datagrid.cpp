// The paged grid on 1,000,000 rows of SQLite, 50 rows a page: its first and last page of
// "SELECT * FROM t WHERE Activo = 1 ORDER BY Nombre" (the page text the grid composes, run
// through the program's connection and every value read as the grid shows it) against the bare
// sqlite3 C API running the same page ("SELECT ID, ..., strftime('%d/%m/%Y', Fecha) ... ORDER BY
// Nombre, ID LIMIT ? OFFSET ?"), prepared once and bound with the same offset, on its own handle and reading every column as the text shown; both sides' cells
// are compared. The old figure, the bare statement prepared on every call, is printed beside it. A and B alternate within each round; the median ratio
// of the rounds is printed with its extremes. Targets: first page within 1.5, last within 1.1.
// Also printed: the record count beside the bare COUNT(*), the whole load of the control, and the
// first page of a join of 10,000 and of 100,000 rows (it pages like any other query).
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/tsql/tsql.h"
#include "platform/currency.h"
#include "platform/numbers.h"
#include "widgets/flexgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

QString g_path;
const QString kConsulta = QStringLiteral("SELECT * FROM t WHERE Activo = 1 ORDER BY Nombre");
constexpr long kPorPagina = 50;

QString textoConexion() {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =%1;").arg(g_path);
}

void prepararArchivo() {
    db::Connection cnn;
    cnn.setCreateIfMissing(true);
    cnn.Open(textoConexion());
    cnn.Execute(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, Codigo varchar(10) COLLATE TSQL, "
                               "Nombre varchar(40) COLLATE TSQL, "
                               "Fecha datetime, Importe decimal(18,2), Activo bit)"));
    cnn.Execute(QStringLiteral("CREATE TABLE g (ID INTEGER PRIMARY KEY, Grupo varchar(20) COLLATE TSQL)"));
    const char* carga =
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000) "
        "INSERT INTO t SELECT x, printf('C%07d', x), printf('Nombre %07d', (x * 7919) % 1000003), "
        "date('2020-01-01', '+' || (x % 1500) || ' days'), (x % 100000) / 100.0, "
        "CASE WHEN x % 6 = 0 THEN 0 ELSE 1 END FROM c";
    sqlite3_exec(cnn.sqliteHandle(), carga, nullptr, nullptr, nullptr);
    sqlite3_exec(cnn.sqliteHandle(), "CREATE INDEX t_nombre ON t (Nombre)", nullptr, nullptr, nullptr);
    sqlite3_exec(cnn.sqliteHandle(),
                 "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) "
                 "INSERT INTO g SELECT x, printf('G%03d', x % 100) FROM c",
                 nullptr, nullptr, nullptr);
    cnn.Close();
}

// What a cell holds, the same from either side (for the comparison, outside the timing).
QString canonica(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("NULL");
    if (v.metaType() == QMetaType::fromType<platform::Currency>()) return v.value<platform::Currency>().toSqlString();
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        return d.time() == QTime(0, 0) ? d.date().toString(Qt::ISODate) : d.toString(Qt::ISODate);
    }
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::Double) return platform::Currency::fromDouble(v.toDouble()).toSqlString();
    return v.toString();
}

// A: the page as the grid reads it (its text, its connection, each value as shown).
long paginaGrilla(BxDbGridCFiltros& grilla, int pagina, std::vector<QString>* celdas = nullptr) {
    datagrid::ConsultaGrilla& q = grilla.consulta();
    const QString texto = q.ArmarConsultaPagina(datagrid::Dialecto::Sqlite, pagina,
                                                [&](const QString& o) { return grilla.AdaptarOrdenPaginacion(o); });
    db::Recordset rs;
    gDB().AbrirRecordset(texto, rs);
    long n = 0;
    const int campos = rs.fieldCount();
    for (; !rs.Eof(); rs.MoveNext())
        for (int i = 0; i < campos; ++i) {
            const QVariant v = rs.Fields(i).Value();
            n += (!v.isValid() || v.isNull()) ? 0 : platform::CStr(v).size();
            if (celdas) celdas->push_back(canonica(v));
        }
    gDB().CierraRecordset(rs);
    return n;
}

// B: the bare C API on its own handle, the page's statement prepared once ("... LIMIT ? OFFSET ?")
// and bound for each call, every column read as the text shown.
class PaginaDesnuda {
public:
    PaginaDesnuda(sqlite3* db, const QByteArray& sql) {
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_st, nullptr) != SQLITE_OK)
            std::printf("desnuda: %s\n", sqlite3_errmsg(db));
    }
    ~PaginaDesnuda() { sqlite3_finalize(m_st); }
    long operator()(long pagina, std::vector<QString>* celdas = nullptr) {
        sqlite3_bind_int64(m_st, 1, kPorPagina);
        sqlite3_bind_int64(m_st, 2, (pagina - 1) * kPorPagina);
        long n = 0;
        const int campos = sqlite3_column_count(m_st);
        while (sqlite3_step(m_st) == SQLITE_ROW)
            for (int i = 0; i < campos; ++i) {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
                const QString texto = p ? QString::fromUtf8(p, sqlite3_column_bytes(m_st, i)) : QString();
                n += texto.size();
                if (celdas)
                    celdas->push_back(!p ? QStringLiteral("NULL")
                                         : sqlite3_column_type(m_st, i) == SQLITE_FLOAT
                                             ? platform::Currency::fromDouble(sqlite3_column_double(m_st, i)).toSqlString()
                                             : texto);
            }
        sqlite3_reset(m_st);
        return n;
    }

private:
    sqlite3_stmt* m_st = nullptr;
};

// The old bare side: the page's text prepared again on every call.
long paginaDesnudaPorTexto(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    long n = 0;
    const int campos = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < campos; ++i) {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            n += p ? QString::fromUtf8(p, sqlite3_column_bytes(st, i)).size() : 0;
        }
    sqlite3_finalize(st);
    return n;
}

struct Resultado {
    std::vector<double> a, b, razon;
};

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Rounds of A then B (the order swapped every other round), each timed over `veces` calls.
Resultado alternar(int rondas, int veces, const std::function<void()>& a, const std::function<void()>& b) {
    Resultado r;
    a();
    b();
    for (int ronda = 0; ronda < rondas; ++ronda) {
        auto mide = [&](const std::function<void()>& f) {
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < veces; ++i)
                f();
            return t.nsecsElapsed() / 1e6 / veces;
        };
        double ta, tb;
        if (ronda % 2 == 0) {
            ta = mide(a);
            tb = mide(b);
        } else {
            tb = mide(b);
            ta = mide(a);
        }
        r.a.push_back(ta);
        r.b.push_back(tb);
        r.razon.push_back(ta / tb);
    }
    return r;
}

void informa(const char* caso, const Resultado& r, double objetivo) {
    std::printf("%-22s grilla %9.3f ms  desnuda %9.3f ms  cociente %.2f (%.2f-%.2f)", caso, mediana(r.a),
                mediana(r.b), mediana(r.razon), *std::min_element(r.razon.begin(), r.razon.end()),
                *std::max_element(r.razon.begin(), r.razon.end()));
    if (objetivo > 0)
        std::printf("  objetivo <= %.2f%s", objetivo, mediana(r.razon) <= objetivo ? "" : "  ** OVER THE BOUND **");
    std::printf("\n");
}

long memoriaResidenteKb() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    long paginas = 0, residentes = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &paginas, &residentes) != 2) residentes = 0;
        std::fclose(f);
    }
    return residentes * 4;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("PAGOS_HOME", dir.path().toUtf8());
    // PAGOS_BENCH_BASE names a file kept between runs (made on the first).
    g_path = qEnvironmentVariable("PAGOS_BENCH_BASE", dir.filePath(QStringLiteral("grilla.db")));
    if (!QFile::exists(g_path)) {
        std::printf("Generando 1.000.000 de filas...\n");
        prepararArchivo();
    }
    gDB().gServidor = QStringLiteral("SQLITE");
    gDB().gDBName = g_path;
    gDB().gEsAdmin = true;
    gDB().OpenServerADODB(false, db::adUseClient, textoConexion(), false, false);

    BxDbGridCFiltros grilla;
    grilla.resize(1200, 600);
    grilla.InitProperties();
    grilla.setPageSize(kPorPagina);
    grilla.setSql(kConsulta);
    // The host's query set up directly: the General view would take its own page size.
    grilla.InicializarConsulta();
    const int ultima = grilla.UltimaPagina();
    std::printf("registros %ld, paginas %d de %ld filas\n", grilla.TotalRegistros(), ultima, grilla.PageSize());
    if (grilla.PageSize() != kPorPagina) return 1;

    sqlite3* desnuda = nullptr;
    // Opened as our connection opens its own: no mutex of the library's serialized mode.
    sqlite3_open_v2(g_path.toUtf8().constData(), &desnuda, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // The text columns are declared with the TSQL collation: without it the file cannot be read.
    db::tsql::registerOn(desnuda, {});
    auto desnudaPagina = [&](long pagina) {
        return (kConsulta + QStringLiteral(" LIMIT %1 OFFSET %2").arg(kPorPagina).arg((pagina - 1) * kPorPagina))
            .toUtf8();
    };
    const QByteArray primera = desnudaPagina(1), ultimaSql = desnudaPagina(ultima);
    // The same page as the grid shows it: its columns, dates as dd/mm/yyyy, its order.
    PaginaDesnuda pagina(desnuda, "SELECT ID, Codigo, Nombre, strftime('%d/%m/%Y', Fecha) AS Fecha, Importe, Activo "
                                  "FROM t WHERE Activo = 1 ORDER BY Nombre, ID LIMIT ? OFFSET ?");
    const QString textoGrilla = grilla.consulta().ArmarConsultaPagina(datagrid::Dialecto::Sqlite, ultima);
    std::printf("pagina de la grilla: %s\n", textoGrilla.toUtf8().constData());
    std::printf("traducida: %s\n", db::tsql::translateStatement(textoGrilla).toUtf8().constData());
    for (const QByteArray& plan : {QByteArray("EXPLAIN QUERY PLAN ") + ultimaSql,
                                   QByteArray("EXPLAIN QUERY PLAN ") +
                                       db::tsql::translateStatement(textoGrilla).toUtf8()}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(desnuda, plan.constData(), -1, &st, nullptr) != SQLITE_OK)
            std::printf("plan: %s\n", sqlite3_errmsg(desnuda));
        while (st && sqlite3_step(st) == SQLITE_ROW)
            std::printf("plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
    }
    // Both sides read the same page: every cell compared.
    for (long p : {1L, long(ultima)}) {
        std::vector<QString> a, b;
        paginaGrilla(grilla, int(p), &a);
        pagina(p, &b);
        if (b.empty()) {
            std::printf("la consulta desnuda no devuelve filas: %s\n", sqlite3_errmsg(desnuda));
            return 1;
        }
        std::printf("pagina %ld: %zu celdas, %s\n", p, a.size(),
                    a == b ? "iguales en ambos lados" : "DISTINTAS ** LOS LADOS NO LEEN LO MISMO **");
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i]) {
                std::printf("  celda %zu: grilla \"%s\", desnuda \"%s\"\n", i, qPrintable(a[i]), qPrintable(b[i]));
                break;
            }
    }

    // "perfil": the first page, grid and bare, over and over, for a profiler.
    if (argc > 1 && qstrcmp(argv[1], "perfil") == 0) {
        for (int i = 0; i < qEnvironmentVariableIntValue("PAGOS_BENCH_VECES") + 1; ++i) {
            paginaGrilla(grilla, 1);
            pagina(1);
        }
        return 0;
    }
    constexpr int kRondas = 9;
    // A first page takes a tenth of a millisecond: many calls a round keep the clock's noise out.
    informa("primera pagina", alternar(kRondas, 400, [&] { paginaGrilla(grilla, 1); }, [&] { pagina(1); }), 1.5);
    informa("  (cifra anterior: la desnuda prepara cada vez)",
            alternar(kRondas, 400, [&] { paginaGrilla(grilla, 1); }, [&] { paginaDesnudaPorTexto(desnuda, primera); }),
            0);
    informa("ultima pagina", alternar(kRondas, 2, [&] { paginaGrilla(grilla, ultima); }, [&] { pagina(ultima); }),
            1.1);
    const QString cuenta = datagrid::ConsultaGrilla::TextoCuenta(grilla.consulta().TextoConteo());
    informa("conteo",
            alternar(kRondas, 2,
                     [&] {
                         db::Recordset rs;
                         gDB().gCnn.tryExecute(cuenta, &rs);
                     },
                     [&] { paginaDesnudaPorTexto(desnuda, "SELECT COUNT(*) FROM t WHERE Activo = 1"); }),
            0);
    {
        QElapsedTimer t;
        t.start();
        grilla.consulta().PaginaActual = 1;
        grilla.CargarGrid();
        std::printf("control entero, primera pagina (consulta, grilla, pintado): %.3f ms\n", t.nsecsElapsed() / 1e6);
    }

    // A join pages like any other query: its first page costs the same at 10,000 and 100,000 rows.
    for (int filas : {10000, 100000}) {
        BxDbGridCFiltros j;
        j.InitProperties();
        j.setPageSize(kPorPagina);
        j.setSql(QStringLiteral("SELECT t.ID, t.Nombre, g.Grupo FROM t INNER JOIN g ON g.ID = t.ID WHERE t.ID <= %1")
                     .arg(filas));
        const long antes = memoriaResidenteKb();
        QElapsedTimer t;
        t.start();
        j.InicializarConsulta();
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("join de %6d filas: registros %ld, filas en la grilla %d, primera carga %.1f ms, "
                    "memoria +%ld KB\n",
                    filas, j.TotalRegistros(), j.MSFlexGrid1->Rows() - 1, ms, memoriaResidenteKb() - antes);
    }
    sqlite3_close(desnuda);
    return 0;
}
