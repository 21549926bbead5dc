// The Excel export of 100,000 rows x 10 columns (read, classified and written) against
// libxlsxwriter alone writing the same cells with the same formats, options and widths, captured
// once beforehand. A and B alternate; prints the median ratio with its extremes (bound 1.3).
#include "controls/datagrid/excel/celdas_excel.h"
#include "controls/datagrid/excel/modexportarexcel.h"
#include "controls/datagrid/excel/ui/cartel_exportacion.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/regional.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <xlsxwriter.h>

using namespace ModExportarExcel;

namespace {

constexpr int kFilas = 100000;

void llenaBase(const QString& ruta) {
    db::Connection cnn;
    cnn.setCreateIfMissing(true);
    cnn.Open(db::demo::sqliteConnectionText(ruta));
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

// libxlsxwriter alone writing the captured cells with the export's formats and options.
void base(const Captura& k, const QString& archivo) {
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
    for (lxw_row_t r = 1; i < k.celdas.size(); ++r) {
        const int s = (r + 1) % 2;
        for (int c = 0; c < n; ++c, ++i) {
            const Captura::Celda& x = k.celdas[i];
            lxw_format* fmt = f[x.formato][s];
            if (x.tipo == celdas::Celda::Tipo::Numero)
                worksheet_write_number(ws, r, lxw_col_t(c), x.numero, fmt);
            else if (x.tipo == celdas::Celda::Tipo::Cadena && !x.texto.isEmpty())
                worksheet_write_string(ws, r, lxw_col_t(c), x.texto.constData(), fmt);
            else
                worksheet_write_blank(ws, r, lxw_col_t(c), fmt);
        }
    }
    for (int c = 0; c < n; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), k.anchos[size_t(c)], nullptr);
    workbook_close(wb);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir carpeta;
    qputenv("TEMP", carpeta.path().toUtf8());
    QApplication app(argc, argv);
    platform::RegionalSettings::resetToDefault();
    platform::Launcher::install(std::make_shared<platform::RecordingLauncher>());
    RegistraCartelExportacion();

    const QString ruta = carpeta.filePath(QStringLiteral("bench.db"));
    std::printf("Generando %d filas...\n", kFilas);
    llenaBase(ruta);
    DB_Dll& d = gDB();
    d.gServidor = QStringLiteral("SQLITE");
    d.gDBName = ruta;
    d.OpenServerADODB(false, db::adUseClient, db::demo::sqliteConnectionText(ruta), false, false);
    d.gEsAdmin = true;

    const Captura k = captura();
    // A and B alternated; the median ratio of the rounds, with their extremes.
    constexpr int kVueltas = 7;
    std::vector<double> razones, tiemposExport, tiemposBase;
    for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
        auto mideA = [&] {
            QElapsedTimer t;
            QString sql = QStringLiteral("SELECT * FROM datos");
            t.start();
            ExportarExcelPorRS(sql, 0, {}, {}, carpeta.filePath(QStringLiteral("export.xlsx")), nullptr, 0, {});
            return t.nsecsElapsed() / 1e9;
        };
        auto mideB = [&] {
            QElapsedTimer t;
            t.start();
            base(k, carpeta.filePath(QStringLiteral("base.xlsx")));
            return t.nsecsElapsed() / 1e9;
        };
        // The order swaps every round, so neither side always runs on a warmer cache.
        double a, b;
        if (vuelta % 2 == 0) {
            a = mideA();
            b = mideB();
        } else {
            b = mideB();
            a = mideA();
        }
        tiemposExport.push_back(a);
        tiemposBase.push_back(b);
        razones.push_back(a / b);
    }
    auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("%d x %d, %d vueltas alternadas\n", kFilas, k.columnas, kVueltas);
    std::printf("ExportarExcelPorRS (lectura, clasificacion y libro): mediana %.3f s\n", mediana(tiemposExport));
    std::printf("libxlsxwriter solo (celdas capturadas una vez):     mediana %.3f s\n", mediana(tiemposBase));
    const double razon = mediana(razones);
    std::printf("razon: %.3f (%.3f-%.3f), objetivo <= 1.30%s\n", razon,
                *std::min_element(razones.begin(), razones.end()),
                *std::max_element(razones.begin(), razones.end()),
                razon <= 1.30 ? "" : "  ** OVER THE BOUND **");
    return 0;
}
