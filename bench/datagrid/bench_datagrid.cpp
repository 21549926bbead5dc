// The paged grid on 1,000,000 rows of SQLite, 50 rows a page: its first, middle and last page of
// "SELECT * FROM t WHERE Activo = 1 ORDER BY Nombre" (the page text the grid composes, run
// through the program's connection and every value read as the grid shows it) against the bare
// sqlite3 C API running the same page ("SELECT ID, ..., strftime('%d/%m/%Y', Fecha) ... ORDER BY
// Nombre, ID LIMIT ? OFFSET ?", and past the middle of the list the same read from its end,
// "ORDER BY Nombre DESC, ID DESC", the rows turned), prepared once and bound, on its own handle
// opened as ours (no mutex) and reading every column as the text shown; both sides' cells are
// compared. The old figure, the bare statement prepared on every call, is printed beside it. A
// and B alternate within each round; the median ratio of the rounds is printed with its extremes.
// Bounds: first page within 1.5, last within 1.1; the last and the middle page under 500 ms; the
// whole control's first page (query, grid, paint) within 1.5 of a bare QTableView over a plain
// model showing the same rows from the bare statement.
// The table has the index the query needs, (Activo, Nombre), beside one on Nombre alone.
// Also printed: the record count beside the bare COUNT(*), a sort on an unindexed column (first
// and last page, no bound) and the first page of a join of 10,000 and of 100,000 rows.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"
#include "db/engine/recordset.h"
#include "db/tsql/tsql.h"
#include "platform/currency.h"
#include "platform/numbers.h"
#include "widgets/flexgrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

QString g_path;
const QString kConsulta = QStringLiteral("SELECT * FROM t WHERE Activo = 1 ORDER BY Nombre");
constexpr long kPorPagina = 50;

QString textoConexion() {
    return db::sqliteConnectionText(g_path);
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

// The index the grid's query needs, as a real table listed by that filter and order has it: with
// (Activo, Nombre) a page deep in the list skips its rows in the index alone, without reading
// each row for its Activo. Made on a file kept from an older run too.
void asegurarIndice() {
    db::Connection cnn;
    cnn.Open(textoConexion());
    sqlite3_exec(cnn.sqliteHandle(), "CREATE INDEX IF NOT EXISTS t_activo_nombre ON t (Activo, Nombre)",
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

// A: the page as the grid reads it (its text, LIMIT and OFFSET bound, its connection, each value as shown).
long paginaGrilla(BxDbGridCFiltros& grilla, int pagina, std::vector<QString>* celdas = nullptr) {
    datagrid::ConsultaGrilla& q = grilla.consulta();
    const QString texto = q.ArmarConsultaPagina(datagrid::Dialecto::Sqlite, pagina,
                                                [&](const QString& o) { return grilla.AdaptarOrdenPaginacion(o); });
    db::Recordset rs;
    // As the grid reads it: the page's LIMIT and OFFSET bound to the list's one text, or a deep
    // page sorted where no index helps by its row ids.
    grilla.AbrirPagina(texto, rs);
    long n = 0;
    const int campos = rs.fieldCount();
    for (; !rs.Eof(); rs.MoveNext())
        for (int i = 0; i < campos; ++i) {
            const QVariant v = rs.Fields(i).Value();
            n += (!v.isValid() || v.isNull()) ? 0 : platform::CStr(v).size();
            if (celdas) celdas->push_back(canonica(v));
        }
    gDB().CierraRecordset(rs);
    // Read from the end of the list: the rows come last first.
    if (celdas && q.PaginaAlReves && campos > 0) {
        std::vector<QString> vueltas;
        const size_t filas = celdas->size() / size_t(campos);
        for (size_t f = filas; f-- > 0;)
            vueltas.insert(vueltas.end(), celdas->begin() + long(f * size_t(campos)),
                           celdas->begin() + long((f + 1) * size_t(campos)));
        *celdas = std::move(vueltas);
    }
    return n;
}

// A bare cell's text in the comparison's form (an amount as the grid's currency writes it).
QString celdaDesnuda(const QString& c) {
    bool esNumero = false;
    const double v = c.toDouble(&esNumero);
    return c.isNull() ? QStringLiteral("NULL")
           : esNumero && c.contains(u'.') ? platform::Currency::fromDouble(v).toSqlString()
                                          : c;
}

// B: the bare C API on its own handle, the page's statement prepared once ("... LIMIT ? OFFSET ?")
// and bound for each call, every column read as the text shown.
class PaginaDesnuda {
public:
    // `sql` and `inverso` differ in their ORDER BY only: the second reads the list from its end.
    PaginaDesnuda(sqlite3* db, const QByteArray& sql, const QByteArray& inverso, long total)
        : m_total(total) {
        for (auto [texto, st] : {std::pair{&sql, &m_st}, std::pair{&inverso, &m_inverso}})
            if (sqlite3_prepare_v2(db, texto->constData(), int(texto->size()), st, nullptr) != SQLITE_OK)
                std::printf("desnuda: %s\n", sqlite3_errmsg(db));
    }
    ~PaginaDesnuda() {
        sqlite3_finalize(m_st);
        sqlite3_finalize(m_inverso);
    }
    // The rows of page `pagina`, every cell as the text shown (into `filas` when given).
    long operator()(long pagina, std::vector<QStringList>* filas = nullptr) {
        const long desde = (pagina - 1) * kPorPagina;
        const long hasta = std::min(desde + kPorPagina, m_total);
        // Past the middle, the page counted from the end and read in the turned order.
        const bool alReves = desde > 0 && desde < m_total && m_total - hasta < desde;
        sqlite3_stmt* st = alReves ? m_inverso : m_st;
        sqlite3_bind_int64(st, 1, alReves ? hasta - desde : kPorPagina);
        sqlite3_bind_int64(st, 2, alReves ? m_total - hasta : desde);
        long n = 0;
        const int campos = sqlite3_column_count(st);
        std::vector<QStringList> leidas;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList fila;
            for (int i = 0; i < campos; ++i) {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                QString texto = p ? QString::fromUtf8(p, sqlite3_column_bytes(st, i)) : QString();
                n += texto.size();
                fila << std::move(texto);
            }
            leidas.push_back(std::move(fila));
        }
        sqlite3_reset(st);
        if (alReves) std::reverse(leidas.begin(), leidas.end());
        if (filas) *filas = std::move(leidas);
        return n;
    }
    // The same page with every cell in the comparison's form.
    void celdas(long pagina, std::vector<QString>& r) {
        std::vector<QStringList> filas;
        (*this)(pagina, &filas);
        for (const QStringList& f : filas)
            for (const QString& c : f)
                r.push_back(celdaDesnuda(c));
    }

private:
    sqlite3_stmt* m_st = nullptr;
    sqlite3_stmt* m_inverso = nullptr;
    long m_total = 0;
};

// The plainest model a table view shows: the page's texts, row by row.
class ModeloPagina : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_filas.size()); }
    int columnCount(const QModelIndex& p = {}) const override {
        return p.isValid() || m_filas.empty() ? 0 : int(m_filas.front().size());
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole || !i.isValid()) return {};
        return m_filas[size_t(i.row())][i.column()];
    }
    void pon(std::vector<QStringList> filas) {
        beginResetModel();
        m_filas = std::move(filas);
        endResetModel();
    }

private:
    std::vector<QStringList> m_filas;
};

// The texts the grid shows for a page of the bare statement: the amount with its two decimals and
// the decimal comma of the regional settings, the bit as its word.
void comoLaGrilla(std::vector<QStringList>& filas) {
    for (QStringList& f : filas) {
        if (f.size() < 6) continue;
        f[4] = QString::number(f[4].toDouble(), 'f', 2).replace(u'.', u',');
        f[5] = f[5] == u"1" ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    }
}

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
        std::printf("  objetivo <= %.2f%s", objetivo,
                    mediana(r.razon) <= objetivo ? "" : "  ** OVER THE BOUND **");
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
    asegurarIndice();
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

    // "perfil-control": the whole control's first page over and over, for a profiler.
    if (argc > 1 && qstrcmp(argv[1], "perfil-control") == 0) {
        QWidget host;
        host.resize(1200, 600);
        grilla.setParent(&host);
        host.show();
        QApplication::processEvents();
        double tc = 0, tp = 0, tg = 0;
        const int veces = qEnvironmentVariableIntValue("PAGOS_BENCH_VECES") + 1;
        for (int i = 0; i < veces; ++i) {
            QElapsedTimer t;
            t.start();
            grilla.consulta().PaginaActual = 1;
            grilla.CargarGrid();
            tc += t.nsecsElapsed() / 1e6;
            t.restart();
            grilla.MSFlexGrid1->repaint();
            tg += t.nsecsElapsed() / 1e6;
            if (qEnvironmentVariableIsSet("PAGOS_BENCH_PARTES")) {
                static double tv = 0, th = 0, tvh = 0;
                QElapsedTimer u;
                u.start();
                grilla.MSFlexGrid1->viewport()->repaint();
                tv += u.nsecsElapsed() / 1e6;
                u.restart();
                grilla.MSFlexGrid1->horizontalHeader()->viewport()->repaint();
                th += u.nsecsElapsed() / 1e6;
                u.restart();
                grilla.MSFlexGrid1->verticalHeader()->viewport()->repaint();
                tvh += u.nsecsElapsed() / 1e6;
                if (i == veces - 1)
                    std::printf("celdas %.3f, encabezado %.3f, filas %.3f ms; %d x %d, %dx%d px\n",
                                tv / veces, th / veces, tvh / veces, grilla.MSFlexGrid1->Rows(),
                                grilla.MSFlexGrid1->Cols(), grilla.MSFlexGrid1->width(),
                                grilla.MSFlexGrid1->height());
            }
            t.restart();
            grilla.repaint();
            tp += t.nsecsElapsed() / 1e6;
        }
        std::printf("carga %.3f ms, pintado de la grilla %.3f ms, pintado del control %.3f ms\n", tc / veces,
                    tg / veces, tp / veces);
        grilla.setParent(nullptr);
        return 0;
    }
    sqlite3* desnuda = nullptr;
    // Opened as our connection opens its own: no mutex of the library's serialized mode.
    sqlite3_open_v2(g_path.toUtf8().constData(), &desnuda, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    // The text columns are declared with the TSQL collation: without it the file cannot be read.
    db::tsql::registerOn(desnuda, {});
    auto desnudaPagina = [&](long pagina) {
        return (kConsulta + QStringLiteral(" LIMIT %1 OFFSET %2").arg(kPorPagina).arg((pagina - 1) * kPorPagina))
            .toUtf8();
    };
    const QByteArray primera = desnudaPagina(1), ultimaSql = desnudaPagina(ultima);
    // The same page as the grid shows it: its columns, dates as dd/mm/yyyy, its order.
    const QByteArray columnas =
        "SELECT ID, Codigo, Nombre, strftime('%d/%m/%Y', Fecha) AS Fecha, Importe, Activo "
        "FROM t WHERE Activo = 1 ";
    PaginaDesnuda pagina(desnuda, columnas + "ORDER BY Nombre, ID LIMIT ? OFFSET ?",
                         columnas + "ORDER BY Nombre DESC, ID DESC LIMIT ? OFFSET ?",
                         grilla.TotalRegistros());
    const int medio = (ultima + 1) / 2;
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
    for (long p : {1L, long(medio), long(medio) + 1, long(ultima) - 1, long(ultima)}) {
        std::vector<QString> a, b;
        paginaGrilla(grilla, int(p), &a);
        pagina.celdas(p, b);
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
    // "perfil-ultima": the last page alone, grid then bare, over and over.
    if (argc > 1 && qstrcmp(argv[1], "perfil-ultima") == 0) {
        for (int i = 0; i < qEnvironmentVariableIntValue("PAGOS_BENCH_VECES") + 1; ++i) {
            paginaGrilla(grilla, ultima);
            pagina(ultima);
        }
        return 0;
    }
    // "perfil-importe": the middle page sorted on Importe, grid then bare, over and over; each
    // side's statements printed once. Its bare side runs the page's text translated without the
    // connection's schema (how the sorted lines measured before): what tells the two apart.
    if (argc > 1 && qstrcmp(argv[1], "perfil-importe") == 0) {
        grilla.consulta().OrderBy = QStringLiteral(" ORDER BY Importe");
        const QByteArray mismo =
            db::tsql::translateStatement(grilla.consulta().ArmarConsultaPagina(datagrid::Dialecto::Sqlite, medio))
                .toUtf8();
        auto traza = [](unsigned, void* lado, void* st, void*) {
            char* t = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(st));
            std::printf("%s: %s\n", static_cast<const char*>(lado), t);
            sqlite3_free(t);
            return 0;
        };
        sqlite3_trace_v2(gDB().gCnn.sqliteHandle(), SQLITE_TRACE_STMT, traza, const_cast<char*>("grilla"));
        sqlite3_trace_v2(desnuda, SQLITE_TRACE_STMT, traza, const_cast<char*>("desnuda"));
        for (int i = 0; i < qEnvironmentVariableIntValue("PAGOS_BENCH_VECES") + 1; ++i) {
            QElapsedTimer t;
            t.start();
            paginaGrilla(grilla, medio);
            const double a = t.nsecsElapsed() / 1e6;
            t.restart();
            paginaDesnudaPorTexto(desnuda, mismo);
            std::printf("grilla %.1f ms, desnuda %.1f ms\n", a, t.nsecsElapsed() / 1e6);
            if (i == 0) {
                sqlite3_trace_v2(gDB().gCnn.sqliteHandle(), 0, nullptr, nullptr);
                sqlite3_trace_v2(desnuda, 0, nullptr, nullptr);
            }
        }
        return 0;
    }
    constexpr int kRondas = 9;
    // "perfil-busqueda" goes straight to the search's lines.
    const bool perfilBusqueda = argc > 1 && qstrcmp(argv[1], "perfil-busqueda") == 0;
    // "perfil-lados" goes straight to the whole control's line.
    const bool perfilLados = argc > 1 && qstrcmp(argv[1], "perfil-lados") == 0;
    // "orden" goes straight to the pages sorted on Importe, and ends after them.
    const bool soloOrden = argc > 1 && qstrcmp(argv[1], "orden") == 0;
    if (!perfilLados && !perfilBusqueda && !soloOrden) {
        // A first page takes a tenth of a millisecond: many calls a round keep the clock's noise out.
        informa("primera pagina",
                alternar(
                    kRondas, 400, [&] { paginaGrilla(grilla, 1); }, [&] { pagina(1); }),
                1.5);
        informa("  (cifra anterior: la desnuda prepara cada vez)",
                alternar(
                    kRondas, 400, [&] { paginaGrilla(grilla, 1); },
                    [&] { paginaDesnudaPorTexto(desnuda, primera); }),
                0);
        const Resultado ultimaR = alternar(
            kRondas, 400, [&] { paginaGrilla(grilla, ultima); }, [&] { pagina(ultima); });
        informa("ultima pagina", ultimaR, 1.1);
        std::printf("  ultima pagina %.1f ms, objetivo < 500 ms%s\n", mediana(ultimaR.a),
                    mediana(ultimaR.a) < 500 ? "" : "  ** OVER THE BOUND **");
        const Resultado medioR = alternar(
            5, 1, [&] { paginaGrilla(grilla, medio); }, [&] { pagina(medio); });
        informa("pagina del medio", medioR, 0);
        std::printf("  pagina %d de %d: %.1f ms, objetivo < 500 ms%s\n", medio, ultima, mediana(medioR.a),
                    mediana(medioR.a) < 500 ? "" : "  ** OVER THE BOUND **");
        const QString cuenta = datagrid::ConsultaGrilla::TextoCuenta(grilla.consulta().TextoConteo());
        informa("conteo",
                alternar(
                    kRondas, 2,
                    [&] {
                        db::Recordset rs;
                        gDB().gCnn.tryExecute(cuenta, &rs);
                    },
                    [&] { paginaDesnudaPorTexto(desnuda, "SELECT COUNT(*) FROM t WHERE Activo = 1"); }),
                0);
    }
    if (!perfilBusqueda && !soloOrden) {
        // The whole control against a bare view: the same rows from the bare statement, shown by
        // a QTableView over a plain model and painted.
        QWidget host;
        host.resize(2400, 600);
        grilla.setParent(&host);
        grilla.setGeometry(0, 0, 1200, 600);
        QTableView vista(&host);
        ModeloPagina modelo;
        vista.setModel(&modelo);
        host.show();
        QApplication::processEvents();
        // The bare view lays out its cells as the control's grid does (its size, column widths,
        // row height and headers), so both paint as many cells: with Qt's default sizes a bare
        // view shows a quarter fewer rows.
        {
            grilla.consulta().PaginaActual = 1;
            grilla.CargarGrid();
            std::vector<QStringList> filas;
            pagina(1, &filas);
            comoLaGrilla(filas);
            modelo.pon(std::move(filas));
            widgets::FlexGrid* g = grilla.MSFlexGrid1;
            vista.setGeometry(QRect(QPoint(1200, 0), g->size()));
            for (QHeaderView* h : {vista.horizontalHeader(), vista.verticalHeader()})
                h->setMinimumSectionSize(0);
            vista.verticalHeader()->setDefaultSectionSize(g->verticalHeader()->defaultSectionSize());
            vista.horizontalHeader()->setVisible(g->horizontalHeader()->isVisible());
            vista.horizontalHeader()->setFixedHeight(g->horizontalHeader()->height());
            vista.verticalHeader()->setVisible(g->verticalHeader()->isVisible());
            vista.verticalHeader()->setFixedWidth(g->verticalHeader()->width());
            for (int k = 0; k < modelo.columnCount(); ++k)
                vista.setColumnWidth(k, g->columnWidth(k));
            QApplication::processEvents();
            auto visibles = [](QTableView& v) {
                int filas = 0, cols = 0;
                for (int r = 0; r < v.model()->rowCount() && v.rowViewportPosition(r) < v.viewport()->height(); ++r)
                    ++filas;
                for (int k = 0; k < v.model()->columnCount() && v.columnViewportPosition(k) < v.viewport()->width();
                     ++k)
                    cols += v.columnWidth(k) > 0;
                return QStringLiteral("%1 x %2").arg(filas).arg(cols);
            };
            std::printf("celdas a la vista: grilla %s, desnuda %s\n", qPrintable(visibles(*g)),
                        qPrintable(visibles(vista)));
            // What each side shows, cell by cell: the grid's texts as painted against the bare model's.
            auto textos = [](QAbstractItemModel* m) {
                QStringList t;
                for (int r = 0; r < m->rowCount(); ++r)
                    for (int k = 0; k < m->columnCount(); ++k)
                        t << m->index(r, k).data(Qt::DisplayRole).toString();
                return t;
            };
            const QStringList enGrilla = textos(g->model()), enDesnuda = textos(&modelo);
            qsizetype distintas = 0, primera = -1;
            for (qsizetype i = 0; i < std::min(enGrilla.size(), enDesnuda.size()); ++i)
                if (enGrilla[i].trimmed() != enDesnuda[i]) {
                    if (primera < 0 || (distintas < 3 && std::getenv("PAGOS_BENCH_TEXTOS")))
                        std::printf("  celda %lld: grilla \"%s\", desnuda \"%s\"\n", (long long)i,
                                    qPrintable(enGrilla[i]), qPrintable(enDesnuda[i]));
                    if (primera < 0) primera = i;
                    ++distintas;
                }
            std::printf("textos mostrados: grilla %lld, desnuda %lld, distintos %lld%s\n",
                        (long long)enGrilla.size(), (long long)enDesnuda.size(), (long long)distintas,
                        primera < 0
                            ? ""
                            : qPrintable(QStringLiteral(" (el primero: grilla \"%1\", desnuda \"%2\")")
                                             .arg(enGrilla[primera], enDesnuda[primera])));
        }
        auto controlEntero = [&] {
            grilla.consulta().PaginaActual = 1;
            grilla.CargarGrid();
            grilla.repaint();
        };
        auto vistaDesnuda = [&] {
            std::vector<QStringList> filas;
            pagina(1, &filas);
            comoLaGrilla(filas);
            modelo.pon(std::move(filas));
            vista.repaint();
        };
        // "perfil-lados": both sides of this line over and over, one after the other, for a profiler.
        if (perfilLados) {
            for (int i = 0; i < qEnvironmentVariableIntValue("PAGOS_BENCH_VECES") + 1; ++i) {
                controlEntero();
                vistaDesnuda();
            }
            grilla.setParent(nullptr);
            return 0;
        }
        const Resultado control = alternar(kRondas, 20, controlEntero, vistaDesnuda);
        informa("control entero, primera pagina (consulta, grilla, pintado) / QTableView", control, 1.5);
        grilla.setParent(nullptr);
    }
    if (!perfilBusqueda) {
        // A sort on a column without index: the page as the grid reads it, and the bare side running
        // the statements our connection ran for it, as SQLite received them (traced), at its best:
        // the plain page prepared and bound; a deep page's sorted row ids stepped past the rows
        // before it, then its rows by the ids it found.
        datagrid::ConsultaGrilla& q = grilla.consulta();
        const QString antes = q.OrderBy;
        q.OrderBy = QStringLiteral(" ORDER BY Importe");
        for (int p : {1, medio, ultima}) {
            std::vector<QByteArray> nuestras;
            // Each statement with the values it was bound to written in (the connection binds the
            // literals of a text it learnt the shape of).
            auto traza = [](unsigned, void* destino, void* st, void*) {
                char* t = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(st));
                if (t && qstrnicmp(t, "SELECT", 6) == 0) static_cast<std::vector<QByteArray>*>(destino)->emplace_back(t);
                sqlite3_free(t);
                return 0;
            };
            sqlite3* nuestro = gDB().gCnn.sqliteHandle();
            std::vector<QString> celdasA;
            sqlite3_trace_v2(nuestro, SQLITE_TRACE_STMT, traza, &nuestras);
            paginaGrilla(grilla, p, &celdasA);
            sqlite3_trace_v2(nuestro, 0, nullptr, nullptr);
            q.ArmarConsultaPagina(datagrid::Dialecto::Sqlite, p);
            const auto porIds = q.PaginaPorIds;
            const bool alReves = q.PaginaAlReves;
            if (nuestras.size() != (porIds ? 2u : 1u)) {
                std::printf("orden Importe p%d: %zu sentencias trazadas, se esperaban %d\n", p, nuestras.size(),
                            porIds ? 2 : 1);
                return 1;
            }
            for (const QByteArray& t : nuestras)
                std::printf("orden Importe p%d: %s\n", p,
                            t.size() > 400 ? (t.left(300) + " ... " + t.right(80)).constData() : t.constData());
            auto desnudaOrden = [&, p](std::vector<QString>* celdas) {
                auto lee = [&](const QByteArray& texto) {
                    sqlite3_stmt* st = nullptr;
                    if (sqlite3_prepare_v2(desnuda, texto.constData(), int(texto.size()), &st, nullptr) != SQLITE_OK)
                        std::printf("orden Importe p%d: %s\n", p, sqlite3_errmsg(desnuda));
                    std::vector<QStringList> filas;
                    const int campos = sqlite3_column_count(st);
                    while (sqlite3_step(st) == SQLITE_ROW) {
                        QStringList fila;
                        for (int i = 0; i < campos; ++i) {
                            const char* c = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                            fila << (c ? QString::fromUtf8(c, sqlite3_column_bytes(st, i)) : QString());
                        }
                        filas.push_back(std::move(fila));
                    }
                    sqlite3_finalize(st);
                    if (alReves) std::reverse(filas.begin(), filas.end());
                    if (celdas)
                        for (const QStringList& f : filas)
                            for (const QString& c : f)
                                celdas->push_back(celdaDesnuda(c));
                };
                if (!porIds) return lee(nuestras[0]);
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(desnuda, nuestras[0].constData(), int(nuestras[0].size()), &st, nullptr);
                QByteArray ids;
                for (qint64 n = 0; n < porIds->Saltar + porIds->Tomar && sqlite3_step(st) == SQLITE_ROW; ++n)
                    if (n >= porIds->Saltar) ids += (ids.isEmpty() ? "" : ",") + QByteArray::number(sqlite3_column_int64(st, 0));
                sqlite3_finalize(st);
                // The rows' statement as ours ran it, with the ids this side found.
                const QByteArray& filas = nuestras[1];
                const qsizetype a = filas.indexOf("rowid IN (") + 10, b = filas.indexOf(')', a);
                lee(filas.left(a) + ids + filas.mid(b));
            };
            std::vector<QString> celdasB;
            desnudaOrden(&celdasB);
            std::printf("orden Importe p%d: %zu celdas, %s\n", p, celdasA.size(),
                        celdasA == celdasB && !celdasA.empty() ? "iguales en ambos lados"
                                                               : "DISTINTAS ** LOS LADOS NO LEEN LO MISMO **");
            const Resultado r = alternar(
                5, 1, [&] { paginaGrilla(grilla, p); }, [&] { desnudaOrden(nullptr); });
            const QString caso = QStringLiteral("orden Importe p%1").arg(p);
            informa(caso.toUtf8().constData(), r, 0);
            std::printf("  orden sin indice (Importe), pagina %d de %d: %.1f ms, objetivo < 1000 ms%s\n", p, ultima,
                        mediana(r.a), mediana(r.a) < 1000 ? "" : "  ** OVER THE BOUND **");
        }
        q.OrderBy = antes;
        if (soloOrden) return 0;
    }

    {
        // The grid's search (the text its search box writes for one column: on the server
        // CONVERT(NVARCHAR, col) LIKE '%text%', here the text column itself first), its count and first page, at 10,000, 100,000 and 1,000,000 rows, against
        // the bare C API running the same search with SQLite's own LIKE, count and first page.
        sqlite3* propia = nullptr;
        sqlite3_open_v2(g_path.toUtf8().constData(), &propia, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        // The collation the columns declare and nothing else: SQLite's own LIKE.
        db::tsql::registerCollations(propia);
        const QString buscado = QStringLiteral("0123");
        for (int filas : {10000, 100000, 1000000}) {
            const QString filtro = filas < 1000000 ? QStringLiteral(" AND ID <= %1").arg(filas) : QString();
            BxDbGridCFiltros b;
            b.InitProperties();
            b.setPageSize(kPorPagina);
            b.setSql(QStringLiteral("SELECT * FROM t WHERE Activo = 1%1 ORDER BY Nombre").arg(filtro));
            b.InicializarConsulta();
            datagrid::ConsultaGrilla& q = b.consulta();
            // The condition the search box writes for the column (the grid read its source's columns).
            q.FiltroBusqueda = q.CondicionBusqueda(datagrid::Dialecto::Sqlite, q.EquiCampo(QStringLiteral("[Nombre]"), false),
                                                   QStringLiteral("'%") + buscado + QStringLiteral("%'"));
            const QString cuenta = gDB().SS_TSinonimos(datagrid::ConsultaGrilla::TextoCuenta(q.TextoConteo()));
            auto nuestra = [&] {
                db::Recordset rc;
                gDB().gCnn.tryExecute(cuenta, &rc);
                q.TotalRegistros = long(rc.Fields(0).toLongLong());
                paginaGrilla(b, 1);
            };
            const QByteArray condicion = "WHERE Activo = 1" + filtro.toUtf8() + " AND Nombre LIKE '%" +
                                         buscado.toUtf8() + "%' ";
            const QByteArray cuentaDesnuda = "SELECT COUNT(*) FROM t " + condicion;
            PaginaDesnuda primeraDesnuda(propia, columnas.left(columnas.indexOf("WHERE")) + condicion +
                                                     "ORDER BY Nombre, ID LIMIT ? OFFSET ?",
                                         columnas.left(columnas.indexOf("WHERE")) + condicion +
                                             "ORDER BY Nombre DESC, ID DESC LIMIT ? OFFSET ?",
                                         0);
            long total = 0;
            auto desnudaBusqueda = [&] {
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(propia, cuentaDesnuda.constData(), int(cuentaDesnuda.size()), &st, nullptr);
                if (sqlite3_step(st) == SQLITE_ROW) total = long(sqlite3_column_int64(st, 0));
                sqlite3_finalize(st);
                primeraDesnuda(1);
            };
            if (filas == 1000000)
                for (const QByteArray& texto :
                     {db::tsql::translateStatement(cuenta).toUtf8(),
                      db::tsql::translateStatement(q.ArmarConsultaPagina(datagrid::Dialecto::Sqlite, 1)).toUtf8(),
                      cuentaDesnuda}) {
                    std::printf("busqueda: %s\n", texto.constData());
                    sqlite3_stmt* st = nullptr;
                    sqlite3_prepare_v2(desnuda, ("EXPLAIN QUERY PLAN " + texto).constData(), -1, &st, nullptr);
                    while (st && sqlite3_step(st) == SQLITE_ROW)
                        std::printf("  plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
                    sqlite3_finalize(st);
                }
            nuestra();
            desnudaBusqueda();
            std::printf("busqueda '%%%s%%' en %d filas: grilla %ld registros, desnuda %ld\n", qPrintable(buscado), filas,
                        q.TotalRegistros, total);
            const Resultado r = alternar(filas >= 1000000 ? 5 : kRondas, filas >= 1000000 ? 1 : 4, nuestra,
                                         desnudaBusqueda);
            informa(QStringLiteral("busqueda %1 filas").arg(filas).toUtf8().constData(), r, 1.5);
        }
        sqlite3_close(propia);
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
