// The Excel export of 100,000 rows x 10 columns (read, classified and written) against the
// libraries alone doing the same: the rows read through the sqlite3 C API (the statement prepared
// once and kept, each column in its own type, a date text turned into Excel's serial) and written
// by libxlsxwriter with the same options, formats and widths (each cell's format and the widths
// as the export chose them, captured once beforehand). A and B alternate; prints the median ratio
// with its extremes (bound 1.3). Both workbooks' sheets and styles are compared afterwards. The
// grid's own toolbar export, which writes its cells with the same classification, is measured and
// compared against the same bare side.
//   bench_excel_export [rounds] [folder for the files, /dev/shm by default]
#include "../alternado.h"
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/excel/celdas_excel.h"
#include "controls/datagrid/excel/modexportarexcel.h"
#include "controls/datagrid/excel/ui/cartel_exportacion.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/regional.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>
#include <sqlite3.h>
#include <xlsxwriter.h>

using namespace ModExportarExcel;

namespace {

constexpr int kFilas = 100000;

void llenaBase(const QString& ruta) {
    db::Connection cnn;
    cnn.setCreateIfMissing(true);
    cnn.Open(db::sqliteConnectionText(ruta));
    cnn.Execute(
        QStringLiteral("CREATE TABLE datos (CODIGO varchar(10), NOMBRE varchar(60), NOTA varchar(30), "
                       "CANTIDAD int, NUMERO int, IMPORTE decimal(18,2), SALDO decimal(18,2), "
                       "IVA decimal(18,2), ALTA datetime, VENCE datetime)"));
    cnn.Execute(QStringLiteral("BEGIN TRANSACTION"));
    for (int i = 0; i < kFilas; ++i) {
        cnn.Execute(
            QStringLiteral("INSERT INTO datos VALUES ('%1', 'Proveedor numero %2', 'nota %3', %4, %5, %6.25, "
                           "%7.50, %8.10, '2024-%9-%10 10:%11:00', '2024-%9-%10')")
                .arg(i, 8, 10, QLatin1Char('0'))
                .arg(i)
                .arg(i % 97)
                .arg(i % 1000)
                .arg(i * 7)
                .arg(i * 3)
                .arg(i % 5000)
                .arg(i % 300)
                .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                .arg(i % 60, 2, 10, QLatin1Char('0')));
    }
    cnn.Execute(QStringLiteral("COMMIT"));
    cnn.Close();
}

// What the export writes, captured once outside the timing: the header, every cell with its
// format and shading, and the column widths.
struct Captura {
    std::vector<QByteArray> cabecera;
    struct Celda {
        celdas::Celda::Tipo tipo;
        uint8_t formato;
        double numero;
        QByteArray texto;
    };
    std::vector<Celda> celdas; // row after row
    std::vector<double> anchos;
    int columnas = 0;
};

Captura captura() {
    Captura k;
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT * FROM datos"), rs);
    const int n = rs.fieldCount();
    k.columnas = n;
    std::vector<db::Field> campos;
    std::vector<celdas::Columna> cols;
    std::vector<int> largos(size_t(n), 0);
    for (int c = 0; c < n; ++c) {
        campos.push_back(rs.Fields(c));
        cols.push_back(celdas::columnaDe(campos.back().Name(), campos.back().Type()));
        k.cabecera.push_back(campos.back().Name().toUtf8());
        largos[size_t(c)] = int(campos.back().Name().size());
    }
    celdas::Celda celda;
    bool fecha = false;
    for (; !rs.Eof(); rs.MoveNext())
        for (int c = 0; c < n; ++c) {
            celdas::clasifica(campos[size_t(c)].Value(), cols[size_t(c)], celda);
            k.celdas.push_back({celda.tipo, uint8_t(celda.formato), celda.numero, celda.texto.toUtf8()});
            largos[size_t(c)] = std::max(largos[size_t(c)], celda.largo);
            fecha = fecha || celda.fecha;
        }
    for (int c = 0; c < n; ++c)
        k.anchos.push_back(fecha ? std::min(255.0, largos[size_t(c)] + 2.0) : celdas::anchoPorTamano(0));
    return k;
}

// Excel's serial of a text 'yyyy-mm-dd[ hh:mm:ss]' (days from 1899-12-30; no date here is before
// March 1900).
double serialDe(const unsigned char* t, int n) {
    auto num = [&](int i, int k) {
        int v = 0;
        for (int j = i; j < i + k; ++j)
            v = v * 10 + (t[j] - '0');
        return v;
    };
    int y = num(0, 4);
    const int m = num(5, 2), d = num(8, 2);
    // Days from the civil date (proleptic Gregorian).
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long dias = long(era) * 146097 + doe - 719468 + 25569; // 1970-01-01 is 25569
    const double seg = n >= 19 ? num(11, 2) * 3600 + num(14, 2) * 60 + num(17, 2) : 0;
    return double(dias) + seg / 86400.0;
}

// The libraries alone: the rows read through the sqlite3 C API and written by libxlsxwriter with
// the export's formats and options (each cell's format and the widths taken from the capture).
void base(const Captura& k, sqlite3_stmt* st, const QString& archivo) {
    lxw_workbook_options o{};
    o.constant_memory = LXW_TRUE;
    QByteArray tmp = QFile::encodeName(platform::paths::tempFolder());
    o.tmpdir = tmp.data();
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(archivo).constData(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Hoja1");
    workbook_add_worksheet(wb, "Hoja2");
    lxw_format* f[celdas::kFormatos][2];
    for (int i = 0; i < celdas::kFormatos; ++i)
        for (int s = 0; s < 2; ++s) {
            f[i][s] = workbook_add_format(wb);
            if (const char* n = celdas::textoFormato(celdas::Formato(i))) format_set_num_format(f[i][s], n);
            if (s) {
                format_set_pattern(f[i][s], LXW_PATTERN_SOLID);
                format_set_bg_color(f[i][s], 0xC0C0C0);
            }
        }
    lxw_format* cab = workbook_add_format(wb);
    format_set_border(cab, LXW_BORDER_THIN);
    format_set_pattern(cab, LXW_PATTERN_SOLID);
    format_set_bg_color(cab, 0x0000FF);
    format_set_font_color(cab, 0xFFFFFF);
    format_set_bold(cab);
    const int n = k.columnas;
    for (int c = 0; c < n; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), k.cabecera[size_t(c)].constData(), cab);
    size_t i = 0;
    for (lxw_row_t r = 1; sqlite3_step(st) == SQLITE_ROW; ++r) {
        const int s = (r + 1) % 2;
        for (int c = 0; c < n; ++c, ++i) {
            const Captura::Celda& x = k.celdas[i];
            lxw_format* fmt = f[x.formato][s];
            const int tipo = sqlite3_column_type(st, c);
            if (tipo == SQLITE_NULL || x.tipo == celdas::Celda::Tipo::Vacia) {
                worksheet_write_blank(ws, r, lxw_col_t(c), fmt);
            } else if (x.tipo == celdas::Celda::Tipo::Numero) {
                const double v = tipo == SQLITE_TEXT
                                     ? serialDe(sqlite3_column_text(st, c), sqlite3_column_bytes(st, c))
                                     : sqlite3_column_double(st, c);
                worksheet_write_number(ws, r, lxw_col_t(c), v, fmt);
            } else {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                if (*t)
                    worksheet_write_string(ws, r, lxw_col_t(c), t, fmt);
                else
                    worksheet_write_blank(ws, r, lxw_col_t(c), fmt);
            }
        }
    }
    sqlite3_reset(st);
    for (int c = 0; c < n; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), k.anchos[size_t(c)], nullptr);
    workbook_close(wb);
}

// One part of a workbook, as unzip gives it.
QByteArray parte(const QString& libro, const char* nombre) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), libro, QString::fromLatin1(nombre)});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The database, both workbooks and libxlsxwriter's temporary files in memory when there is
    // /dev/shm (a second argument names another folder): the disk, shared with the whole machine,
    // stays out of both sides' times.
    const QString raiz = argc > 2 ? QString::fromLocal8Bit(argv[2])
                         : QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                             : QDir::tempPath();
    QTemporaryDir carpeta(raiz + QStringLiteral("/bench_excel_export-XXXXXX"));
    qputenv("TEMP", carpeta.path().toUtf8());
    QApplication app(argc, argv);
    platform::RegionalSettings::resetToDefault();
    platform::Launcher::install(std::make_shared<platform::RecordingLauncher>());
    RegistraCartelExportacion();

    const QString ruta = carpeta.filePath(QStringLiteral("bench.db"));
    std::printf("Generating %d rows...\n", kFilas);
    llenaBase(ruta);
    DB_Dll& d = gDB();
    d.gServidor = QStringLiteral("SQLITE");
    d.gDBName = ruta;
    d.OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
    d.gEsAdmin = true;

    const Captura k = captura();
    sqlite3* bare = nullptr;
    sqlite3_open_v2(ruta.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(bare, "SELECT * FROM datos", -1, &st, nullptr);
    const int rondas = argc > 1 ? std::atoi(argv[1]) : 7;
    const auto z = bench::alterna(
        rondas,
        [&] {
            QString sql = QStringLiteral("SELECT * FROM datos");
            ExportarExcelPorRS(sql, 0, {}, {}, carpeta.filePath(QStringLiteral("export.xlsx")), nullptr, 0, {});
        },
        [&] { base(k, st, carpeta.filePath(QStringLiteral("base.xlsx"))); });
    // The grid's toolbar export writes "Exportacion_*.xlsx" in the temporary folder: the last one
    // is kept aside, untimed, before each side.
    QWidget anfitrion;
    auto* grilla = new BxDbGridCFiltros(&anfitrion);
    const QString barra = carpeta.filePath(QStringLiteral("barra.xlsx"));
    auto apartaBarra = [&] {
        const QString ultimo = grilla->UltimoLibroExcel();
        if (ultimo.isEmpty() || !QFile::exists(ultimo)) return;
        QFile::remove(barra);
        QFile::rename(ultimo, barra);
    };
    const auto zb = bench::alterna(
        rondas,
        [&] {
            QString sql = QStringLiteral("SELECT * FROM datos");
            grilla->ExportarExcelPorRS(sql, false, {}, {}, {}, nullptr, 0, {});
        },
        [&] { base(k, st, carpeta.filePath(QStringLiteral("base.xlsx"))); }, apartaBarra);
    apartaBarra();
    sqlite3_finalize(st);
    sqlite3_close(bare);
    // What both sides wrote: the sheet (every cell, its format, the widths) and the styles.
    auto iguales = [&](const QString& libro) {
        bool si = true;
        for (const char* p : {"xl/worksheets/sheet1.xml", "xl/styles.xml"}) {
            const QByteArray a = parte(libro, p);
            si = si && !a.isEmpty() && a == parte(carpeta.filePath(QStringLiteral("base.xlsx")), p);
        }
        return si;
    };
    const bool exportIgual = iguales(carpeta.filePath(QStringLiteral("export.xlsx")));
    const bool barraIgual = iguales(barra);
    std::printf("Excel export of %d rows x %d columns, files in %s\n", kFilas, k.columnas, qPrintable(raiz));
    std::printf("  sheet and styles of both workbooks: %s\n",
                exportIgual ? "equal" : "DIFFERENT ** THE SIDES DID NOT DO THE SAME WORK **");
    bench::imprime("  export", "ExportarExcelPorRS", "sqlite3 read + libxlsxwriter", z, rondas, 1.3);
    std::printf("  sheet and styles of the toolbar's workbook and the bare one: %s\n",
                barraIgual ? "equal" : "DIFFERENT ** THE SIDES DID NOT DO THE SAME WORK **");
    bench::imprime("  toolbar", "BxDbGridCFiltros::ExportarExcelPorRS", "sqlite3 read + libxlsxwriter", zb, rondas,
                   1.3);
    return exportIgual && barraIgual ? 0 : 1;
}
