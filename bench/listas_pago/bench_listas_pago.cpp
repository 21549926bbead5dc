// Loading the pending-vouchers and credits lists of the payment window for a supplier with
// 5,000 open vouchers and 1,000 credits (each with its entry line), against running the same two
// statements bare through sqlite3 (prepared once and kept, every column read in its own type),
// alternated in one process; before the
// timing, each row the lists show (voucher and balance) is compared with the rows the bare
// statements return. Bound: the lists at most twice the bare statements. The statements through our recordset
// alone show how the time divides between the database layer and the list widgets.
#include "../alternado.h"
#include "payment/form/listas_pago.h"
#include "payment/form/ui/frm_mvpagos.h"

#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/tsql/tsql.h"
#include "ext/ext_funciones.h"
#include "widgets/listview.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sqlite3.h>
#include <tuple>

namespace {

constexpr int kVouchers = 5000;
constexpr int kCredits = 1000;
const char* kCuenta = "2.1.01.199";

QString g_ruta;

bool exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", err ? err : "?");
        sqlite3_free(err);
        return false;
    }
    return true;
}

sqlite3* abreBare() {
    sqlite3* db = nullptr;
    sqlite3_open(g_ruta.toUtf8().constData(), &db);
    db::tsql::registerOn(db, {});
    return db;
}

// Vouchers and credits of one supplier, each with the supplier's entry line.
bool generaDatos() {
    sqlite3* db = abreBare();
    bool ok = exec(db, "BEGIN");
    sqlite3_stmt* cpte = nullptr;
    sqlite3_stmt* asiento = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, Cuenta, Nombre, Importe, "
        "IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, Moneda, Estado) VALUES ('2026-11-01', "
        "'2026-12-01', ?1, ?2, ?3, 'Proveedor de prueba', ?4, ?4, ?5, ?6, 'A', '   1', ?7, '0')",
        -1, &cpte, nullptr);
    sqlite3_prepare_v2(
        db,
        "INSERT INTO MV_ASIENTOS (Fecha, UNegocio, TC, Sucursal, Numero, Letra, Cuenta, Secuencia, "
        "[DEBE-HABER], Importe) VALUES ('2026-11-01', '   1', ?1, ?2, ?3, 'A', ?4, 1, ?5, ?6)",
        -1, &asiento, nullptr);
    auto agrega = [&](const char* tc, int n, const char* lado, const char* moneda) {
        const QByteArray suc = "0001";
        const QByteArray nro = QByteArray::number(n).rightJustified(8, '0');
        const QByteArray id = suc + nro + "A";
        const double importe = 100 + n % 997;
        sqlite3_bind_text(cpte, 1, tc, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(cpte, 2, id.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(cpte, 3, kCuenta, -1, SQLITE_STATIC);
        sqlite3_bind_double(cpte, 4, importe);
        sqlite3_bind_text(cpte, 5, suc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(cpte, 6, nro.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(cpte, 7, moneda, -1, SQLITE_STATIC);
        ok = sqlite3_step(cpte) == SQLITE_DONE && ok;
        sqlite3_reset(cpte);
        sqlite3_bind_text(asiento, 1, tc, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(asiento, 2, suc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(asiento, 3, nro.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(asiento, 4, kCuenta, -1, SQLITE_STATIC);
        sqlite3_bind_text(asiento, 5, lado, -1, SQLITE_STATIC);
        sqlite3_bind_double(asiento, 6, importe);
        ok = sqlite3_step(asiento) == SQLITE_DONE && ok;
        sqlite3_reset(asiento);
    };
    for (int i = 1; i <= kVouchers; ++i)
        agrega("FCC", i, "H", i % 10 == 0 ? "   2" : "   1");
    for (int i = 1; i <= kCredits; ++i)
        agrega("NCC", i, "D", "   1");
    sqlite3_finalize(cpte);
    sqlite3_finalize(asiento);
    ok = exec(db, "COMMIT") && ok;
    sqlite3_close(db);
    return ok;
}

bool abreBase() {
    DB_Dll& base = gDB();
    base.gServidor = QStringLiteral("SQLITE");
    base.gDBName = g_ruta;
    base.OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(g_ruta), false, false);
    if (!base.gOpenFlag) return false;
    base.gEsAdmin = true;
    ModGlobal::gTablaConfiguracion = QStringLiteral("ta_configuracion");
    ModGlobal::InstalaLectorConfiguracion();
    ModGlobal::gUsuarioSistema = QStringLiteral("admin");
    ModGlobal::gUNegocio = QStringLiteral("   1");
    return true;
}

long g_filas = 0;

// The same two statements the lists run, bare: prepared once and kept (as our connection keeps
// its own), reset and stepped, every column read in its own type.
struct Bare {
    sqlite3_stmt* st[2] = {nullptr, nullptr};
    Bare(sqlite3* db, const QByteArray& pend, const QByteArray& cred) {
        sqlite3_prepare_v2(db, pend.constData(), -1, &st[0], nullptr);
        sqlite3_prepare_v2(db, cred.constData(), -1, &st[1], nullptr);
    }
    ~Bare() {
        for (sqlite3_stmt* s : st)
            sqlite3_finalize(s);
    }
    void corre() {
        g_filas = 0;
        for (sqlite3_stmt* s : st) {
            const int columnas = sqlite3_column_count(s);
            while (sqlite3_step(s) == SQLITE_ROW) {
                for (int c = 0; c < columnas; ++c)
                    switch (sqlite3_column_type(s, c)) {
                    case SQLITE_INTEGER:
                        benchmark::DoNotOptimize(sqlite3_column_int64(s, c));
                        break;
                    case SQLITE_FLOAT:
                        benchmark::DoNotOptimize(sqlite3_column_double(s, c));
                        break;
                    case SQLITE_NULL:
                        break;
                    default:
                        benchmark::DoNotOptimize(sqlite3_column_text(s, c));
                        benchmark::DoNotOptimize(sqlite3_column_bytes(s, c));
                    }
                ++g_filas;
            }
            sqlite3_reset(s);
        }
    }
};

// The two statements through the database layer, every column read.
void sentenciasRecordset() {
    for (const QString& sql : {listaspago::SentenciaPendientes(QString::fromLatin1(kCuenta), false),
                               listaspago::SentenciaCreditos(QString::fromLatin1(kCuenta), false)}) {
        db::Recordset rs;
        gDB().AbrirRecordset(sql, rs, nullptr, db::adOpenForwardOnly, db::adLockReadOnly, -1, true);
        while (!rs.Eof()) {
            for (int c = 0; c < rs.fieldCount(); ++c)
                benchmark::DoNotOptimize(rs.Fields(c).Value());
            rs.MoveNext();
        }
        rs.Close();
    }
}

// A row as both sides can give it: type, branch, number, letter and the balance in cents.
using Fila = std::tuple<QString, QString, QString, QString, long long>;

long long centavos(double importe) {
    return std::llround(importe * 100);
}

// The rows of one bare statement: the balance is `saldo` less `pago` (a column number, or -1). A
// voucher listed twice adds to its balance, as in the list; a zero balance is not listed.
std::multiset<Fila> filasBare(sqlite3* db, const QByteArray& sql, int saldo, int pago) {
    std::map<std::tuple<QString, QString, QString, QString>, long long> porClave;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    auto texto = [&](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))).trimmed();
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        const long long s = centavos(sqlite3_column_double(st, saldo)) -
                            (pago >= 0 ? centavos(sqlite3_column_double(st, pago)) : 0);
        porClave[{texto(0), texto(1), texto(2), texto(3)}] += s;
    }
    sqlite3_finalize(st);
    std::multiset<Fila> r;
    for (const auto& [k, s] : porClave)
        if (s != 0) r.insert(std::tuple_cat(k, std::make_tuple(s)));
    return r;
}

// The rows a list shows, its balance read back from the column `saldo`.
std::multiset<Fila> filasLista(widgets::ListView* lista, int saldo) {
    std::multiset<Fila> r;
    for (int i = 1; i <= lista->ListItemsCount(); ++i) {
        const widgets::ListItem* it = lista->ListItems(i);
        r.insert({it->Text().trimmed(), it->SubItems(1).trimmed(), it->SubItems(2).trimmed(),
                  it->SubItems(3).trimmed(),
                  gFunciones().TextoAImporte(it->SubItems(saldo)).rounded(2).raw() / 100});
    }
    return r;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir carpeta;
    qputenv("PAGOS_HOME", carpeta.path().toLocal8Bit());
    g_ruta = carpeta.filePath(QStringLiteral("bench.db"));
    QString error;
    if (!db::demo::createDemoDatabase(g_ruta, &error) || !generaDatos() || !abreBase()) {
        std::fprintf(stderr, "no database: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    const QByteArray pend =
        db::tsql::translateStatement(listaspago::SentenciaPendientes(QString::fromLatin1(kCuenta), false))
            .toUtf8();
    const QByteArray cred =
        db::tsql::translateStatement(listaspago::SentenciaCreditos(QString::fromLatin1(kCuenta), false))
            .toUtf8();
    sqlite3* bare = abreBare();
    struct Cierra {
        sqlite3* db;
        ~Cierra() { sqlite3_close(db); }
    } cierra{bare};
    const int rondas = argc > 1 ? std::atoi(argv[1]) : 7;
    std::printf("payment lists, %d vouchers and %d credits of one supplier\n", kVouchers, kCredits);

    FrmMvPagos f;
    f.setTextoCampo(QStringLiteral("CABCUENTA"), QString::fromLatin1(kCuenta));
    // Both sides give the same rows: every voucher with its balance.
    f.CargaLvwPendientes();
    f.CargaLvwCreditos();
    const bool pendientesIguales = filasLista(f.lvwPendientes(), 5) == filasBare(bare, pend, 4, 5);
    const bool creditosIguales = filasLista(f.lvwCreditos(), 4) == filasBare(bare, cred, 4, -1);
    std::printf("  rows: pending %s, credits %s\n", pendientesIguales ? "equal" : "DIFFERENT",
                creditosIguales ? "equal" : "DIFFERENT");
    if (!pendientesIguales || !creditosIguales) {
        std::printf("  ** THE SIDES DID NOT READ THE SAME ROWS **\n");
        return 1;
    }
    Bare sentenciasBare(bare, pend, cred);
    const auto listas = bench::alterna(
        rondas,
        [&] {
            f.CargaLvwPendientes();
            f.CargaLvwCreditos();
        },
        [&] { sentenciasBare.corre(); });
    if (g_filas != kVouchers + kCredits || f.lvwPendientes()->ListItemsCount() != kVouchers ||
        f.lvwCreditos()->ListItemsCount() != kCredits) {
        std::fprintf(stderr, "the lists or the statements did not load every row\n");
        return 1;
    }
    bench::imprime("  lists loaded", "lists", "bare statements", listas, rondas, 2.0);
    const auto rs = bench::alterna(rondas, sentenciasRecordset, [&] { sentenciasBare.corre(); });
    bench::imprime("  of which the recordset", "recordset", "bare statements", rs, rondas, 2.0);
    return 0;
}
