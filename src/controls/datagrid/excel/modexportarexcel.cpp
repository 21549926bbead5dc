/*
 * Runs a query and streams its rows into an xlsx workbook through libxlsxwriter, one sheet row per
 * record, with optional totals below. ExportarExcelPorRS drives it: count, open the recordset,
 * create the workbook, write title and header, then classify and write cells while progress is
 * refreshed. CrearLibroExcel and FormatearTituloExcel work on the shared mLibro, so it must exist
 * before they are called, and mFila carries the header position from the second to the row loop.
 * Guardia clears that shared state on each way out. The finished file is either renamed onto the
 * requested path or opened from the temporary folder.
 */
#include "controls/datagrid/excel/modexportarexcel.h"

#include "controls/datagrid/excel/celdas_excel.h"
#include "core/modglobal_convert.h"
#include "core/modglobal_files.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/statements.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <xlsxwriter.h>

namespace ModExportarExcel {

QString mTitulo;
QString mSubtitulo;
double mFila = 1;

namespace {

using celdas::Celda;
using celdas::Formato;
using celdas::kFormatos;

// The workbook of the export in progress.
struct Libro {
    // Owned until workbook_close or cierraSinGuardar frees it. It must be null afterwards, because
    // Guardia frees whatever is still set here.
    lxw_workbook* libro = nullptr;
    // The first sheet, owned by the workbook. The export writes its rows here and leaves the other
    // sheets empty.
    lxw_worksheet* hoja = nullptr;
    std::unique_ptr<celdas::TablaFormatos> formatos;
    QByteArray ruta; // the file libxlsxwriter writes
    QByteArray carpetaTemporal;
    int columnas = 0;
    std::vector<double> anchos; // from the defined sizes
    std::vector<int> largos;    // longest shown text per column
};

// Owned by the running export: created in ExportarExcelPorRS and deleted by Guardia. The helpers
// return early while it is null.
Libro* mLibro = nullptr;
// Set and cleared by Guardia. It matters even on a single thread, because processEvents during an
// export can deliver a request for a second one.
bool mEnCurso = false;
int mIntervalo = 100;
std::function<std::unique_ptr<Progreso>()> mFabrica;

// Without a banner the export still lets the events run.
class SinProgreso : public Progreso {
public:
    void inicio(const QString&) override {}
    bool mostrar(const QString&, const QString&, const QString&) override { return false; }
    void cerrar() override {}
};

QString sinComillas(const QString& ruta) {
    QString r = ruta;
    r.remove(u'"');
    return r;
}

// "Exportacion_yyyyMMdd_hhmmss.xlsx" in the temporary folder, created exclusively.
QString archivoTemporal() {
    LimpiarLibrosViejos();
    const QString carpeta = platform::paths::tempFolder();
    const QString base =
        QStringLiteral("Exportacion_") + platform::Now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    // On a name clash the suffix grows: base.xlsx, then base_1.xlsx, base_2.xlsx and so on.
    for (int i = 0; i < 1000; ++i) {
        const QString nombre =
            base + (i == 0 ? QString() : QLatin1Char('_') + QString::number(i)) + QStringLiteral(".xlsx");
        const QString ruta = platform::paths::joinPath(carpeta, nombre);
        QFile f(ruta);
        // NewOnly makes the open fail when the file exists, so success both tests and claims the
        // name. The empty file stays behind for libxlsxwriter to overwrite.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return ruta;
    }
    return platform::paths::joinPath(carpeta, base + QStringLiteral(".xlsx"));
}

// A file beside the destination, renamed into place once complete.
QString archivoParcial(const QString& destino) {
    QTemporaryFile t(destino + QStringLiteral(".XXXXXX"));
    // Without this the file would be deleted when t goes out of scope, and the reserved name with
    // it.
    t.setAutoRemove(false);
    if (t.open()) return t.fileName();
    return destino + QStringLiteral(".parcial");
}

} // namespace

QString LibroTemporal() {
    return archivoTemporal();
}

bool AbrirLibro(const QString& ruta) {
    if (platform::OpenFile(ruta)) return true;
    platform::MsgBox(QStringLiteral("No se encontro un programa para abrir el libro de Excel.\r\n"
                                    "El archivo quedo guardado en:\r\n") +
                         QDir::toNativeSeparators(ruta),
                     platform::mb::Information, QStringLiteral("Exportar a Excel"));
    return false;
}

void LimpiarLibrosViejos() {
    const QDateTime limite = QDateTime::currentDateTime().addDays(-1);
    const QDir carpeta(platform::paths::tempFolder());
    for (const QFileInfo& f : carpeta.entryInfoList({QStringLiteral("Exportacion_*.xlsx")}, QDir::Files))
        if (f.lastModified() < limite) QFile::remove(f.absoluteFilePath());
}

namespace {

void avisaError(const QString& ruta, const QString& detalle) {
    platform::MsgBox(QStringLiteral("No se pudo generar el archivo Excel:\r\n") + ruta +
                         QStringLiteral("\r\n") + detalle,
                     platform::mb::Exclamation, QStringLiteral("Atencion"));
}

// The total is only for the progress text. Counting a streamed SQLite result reads it whole into
// memory; one COUNT over the same query, run before the query is opened (a later statement on the
// connection would read the open one whole too), costs a fraction of that. -1 when the text cannot
// be wrapped (a procedure, a batch) or on another engine: the recordset counts then.
long cuentaSqlite(const QString& sql) {
    if (gDB().gCnn.engine() != db::Connection::Engine::Sqlite) return -1;
    db::Recordset cuenta;
    // The line break before the closing parenthesis keeps a trailing "--" comment in the query
    // from swallowing it.
    if (!gDB().gCnn.tryExecute(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral("\n) AS Cuenta"),
                               &cuenta)) {
        // Only the wrapper failed: the query's own errors are told when it opens.
        gDB().gCnn.errors().Clear();
        return -1;
    }
    if (cuenta.State() != db::adStateOpen || cuenta.Eof()) return -1;
    return long(cuenta.Fields(0).toLongLong());
}

void cierraSinGuardar(Libro& l) {
    // A second call does nothing, so the failure path of the export and Guardia can both come
    // through here.
    if (!l.libro) return;
    // Dropped without writing anything.
    lxw_workbook_free(l.libro);
    l.libro = nullptr;
}

// Scope guard for one export. Each return after its construction releases the busy flag and the
// workbook; after a normal close the pointer is already null and only the Libro object is deleted.
struct Guardia {
    Guardia() { mEnCurso = true; }
    ~Guardia() {
        mEnCurso = false;
        if (mLibro) {
            cierraSinGuardar(*mLibro);
            delete mLibro;
            mLibro = nullptr;
        }
    }
};

} // namespace

void setFabricaProgreso(std::function<std::unique_ptr<Progreso>()> fabrica) {
    mFabrica = std::move(fabrica);
}

void setIntervaloRefresco(int milisegundos) {
    // Negative values become 0, and with 0 the elapsed test in the row loop is true for each
    // record.
    mIntervalo = std::max(0, milisegundos);
}

QString LetraColumnaExcel(int32_t Indice) {
    if (Indice < 0 || Indice > 16383) return {};
    QString letras;
    // Letters work as a base 26 without a zero digit, hence the n - 1 in both steps. Index 27
    // gives n = 28: remainder 1 is "B", then n = 1 gives "A", so the result is "AB".
    int32_t n = Indice + 1;
    while (n > 0) {
        const int32_t resto = (n - 1) % 26;
        letras.prepend(QChar(u'A' + resto));
        n = (n - 1) / 26;
    }
    return letras;
}

bool CrearLibroExcel(int16_t& Hojas) {
    // The default is written back to the caller's variable, not just used here.
    if (Hojas == 0) Hojas = 2;
    if (!mLibro) return false;
    Libro& l = *mLibro;
    lxw_workbook_options opciones{};
    // In this mode libxlsxwriter keeps only the current row in memory and flushes it when a later
    // one starts. Cells must therefore be written in row order: titles, header, data, totals, with
    // no return to an earlier row.
    opciones.constant_memory = LXW_TRUE;
    opciones.tmpdir = l.carpetaTemporal.data();
    l.libro = workbook_new_opt(l.ruta.constData(), &opciones);
    if (!l.libro) return false;
    for (int i = 1; i <= Hojas; ++i) {
        const QByteArray nombre = "Hoja" + QByteArray::number(i);
        lxw_worksheet* h = workbook_add_worksheet(l.libro, nombre.constData());
        // The workbook stays in l.libro on this failure; the caller drops it.
        if (!h) return false;
        if (i == 1) l.hoja = h;
    }
    l.formatos = std::make_unique<celdas::TablaFormatos>(l.libro);
    return true;
}

void FormatearTituloExcel(int16_t Columnas, const QStringList& Titulos, const std::vector<int32_t>& Anchos) {
    if (!mLibro || !mLibro->hoja) return;
    Libro& l = *mLibro;
    // Columnas counts one more than the exported fields, so captions and widths are read from
    // index 1 and land in sheet column c - 1.
    const int n = Columnas - 1;
    l.columnas = n;
    lxw_row_t r = 0;
    if (!mTitulo.isEmpty()) {
        worksheet_write_string(l.hoja, r, 1, mTitulo.toUtf8().constData(), l.formatos->titulo());
        const QString fecha = ModGlobal::ObtieneFechaServidor().toString(QStringLiteral("dd/MM"));
        // The date never lands on the title's own cell.
        worksheet_write_string(l.hoja, r, lxw_col_t(std::max(n, 3) - 1), fecha.toUtf8().constData(),
                               l.formatos->titulo());
        ++r;
    }
    if (!mSubtitulo.isEmpty()) {
        worksheet_write_string(l.hoja, r, 0, mSubtitulo.toUtf8().constData(), l.formatos->titulo());
        ++r;
    }
    l.anchos.assign(size_t(n), 0);
    l.largos.assign(size_t(n), 0);
    for (int c = 1; c <= n; ++c) {
        const QString titulo = Titulos.value(c);
        worksheet_write_string(l.hoja, r, lxw_col_t(c - 1), titulo.toUtf8().constData(),
                               l.formatos->cabecera());
        l.anchos[size_t(c - 1)] = celdas::anchoPorTamano(c < int(Anchos.size()) ? Anchos[size_t(c)] : 0);
        // The caption is the starting length, so a fitted column is never narrower than its header
        // text.
        l.largos[size_t(c - 1)] = int(titulo.size());
    }
    // One-based row of the header, which is also the zero-based row of the first record. With
    // title and subtitle the header has r = 2, so mFila is 3 and data starts on sheet row 4.
    mFila = double(r + 1);
}

ResultadoExportacion ExportarExcelPorRS(QString& Sql, int16_t Mostrar, const QString& Titulo,
                                        const QString& Subtitulo, const QString& Archivo,
                                        PicProgreso* PicProgreso, int16_t, const QString& CamposSuma) {
    // Must come before Guardia is built: its destructor would otherwise clear the flag and free
    // the workbook of the export already running.
    if (mEnCurso) {
        platform::MsgBox(QStringLiteral("Hay una exportacion a Excel en curso."), platform::mb::Exclamation,
                         QStringLiteral("Atencion"));
        return ResultadoExportacion::Fallida;
    }
    Guardia guardia;

    const QString archivo = sinComillas(Archivo);
    if (ModGlobal::ExisteArchivo(archivo)) QFile::remove(platform::paths::findCaseInsensitive(archivo));
    mTitulo = Titulo;
    mSubtitulo = Subtitulo;

    const long contados = cuentaSqlite(Sql);
    db::Recordset rs;
    gDB().AbrirRecordset(Sql, rs, nullptr, db::adOpenForwardOnly, db::adLockReadOnly, -1, true);
    if (rs.State() != db::adStateOpen) return ResultadoExportacion::Fallida;
    if (rs.Eof()) return ResultadoExportacion::SinFilas;
    mFila = 1;

    // Exported fields; a field named exactly "ID" stays out.
    QStringList titulos{QString()};
    // The leading 0 matches the empty first caption in titulos: FormatearTituloExcel reads both
    // lists from index 1.
    std::vector<int32_t> anchos{0};
    std::vector<db::Field> campos;
    std::vector<celdas::Columna> columnas;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        db::Field f = rs.Fields(i);
        const QString nombre = f.Name();
        if (nombre == QLatin1String("ID")) continue;
        titulos << nombre;
        anchos.push_back(int32_t(std::clamp<long>(f.DefinedSize(), 0, INT32_MAX)));
        columnas.push_back(celdas::columnaDe(nombre, f.Type()));
        campos.push_back(f);
    }
    const int n = int(campos.size());

    const bool guardar = Mostrar == 0 && !archivo.isEmpty();
    // When saving, the work file lies beside the destination, so the later rename stays within one
    // folder. Until then the requested path is not written to.
    const QString escritura = guardar ? archivoParcial(archivo) : archivoTemporal();
    // Messages name the path the user asked for, not the partial file.
    const QString aviso = guardar ? archivo : escritura;

    mLibro = new Libro;
    Libro& l = *mLibro;
    l.ruta = QFile::encodeName(escritura);
    l.carpetaTemporal = QFile::encodeName(platform::paths::tempFolder());
    int16_t hojas = 0;
    if (!CrearLibroExcel(hojas)) {
        if (l.libro) cierraSinGuardar(l);
        QFile::remove(escritura);
        avisaError(aviso, QStringLiteral("No se pudo crear el libro."));
        return ResultadoExportacion::Fallida;
    }
    FormatearTituloExcel(int16_t(n + 1), titulos, anchos);

    std::unique_ptr<Progreso> cartel;
    // With a caller's picture box no banner is built, cartel stays null, and refresca then has no
    // way to report a cancel.
    if (!PicProgreso) {
        QCoreApplication::processEvents();
        cartel = mFabrica ? mFabrica() : nullptr;
        if (!cartel) cartel = std::make_unique<SinProgreso>();
        cartel->inicio(QStringLiteral("Exportando a Excel"));
        QCoreApplication::processEvents();
    }

    // RecordCount is the fallback for a count of -1; a count of 0 or more is used as it is.
    const long total = contados >= 0 ? contados : rs.RecordCount();
    long fila = long(mFila); // the header row; data from the next one
    long leidos = 0;
    // Refreshes at most every interval and at the end, never per cell.
    auto refresca = [&]() {
        bool cancelado = false;
        if (cartel) {
            cancelado =
                cartel->mostrar(QStringLiteral("Exportando a Excel"), QStringLiteral("Espere Por Favor"),
                                QString::number(fila) + QStringLiteral(" de ") + QString::number(total));
        } else {
            // In the loop this runs before the record is written, so leidos + 1 is the current
            // one: after 49 of 200 it shows 50, or 25 %. The min keeps the final call at 200
            // rather than 201.
            const long posicion = std::min(leidos + 1, total);
            const double porcentaje = total > 0 ? double(posicion) * 100.0 / double(total) : 0;
            ModGlobal::DibujaBarraProgreso(PicProgreso->imagen, porcentaje, 255,
                                           Titulo + QStringLiteral(" Leidos: ") + QString::number(posicion) +
                                               QStringLiteral(" DE ") + QString::number(total) +
                                               QStringLiteral(" Avance: "));
            if (PicProgreso->alDibujar) PicProgreso->alDibujar(PicProgreso->imagen);
        }
        QCoreApplication::processEvents();
        return cancelado;
    };

    std::vector<char> sumar(size_t(n), 0);
    std::vector<double> sumas(size_t(n), 0);
    // Exact sums in ten-thousandths: a column with a figure written as text is totalled by them
    // (SUM would leave the text out).
    std::vector<__int128> exactas(size_t(n), 0);
    // One figure that cannot be added exactly clears exactaValida for the whole column, which then
    // gets the SUM formula. conTexto marks columns holding a figure that SUM would skip.
    std::vector<char> exactaValida(size_t(n), 1), conTexto(size_t(n), 0);
    auto sumaExacta = [&](int c, const Celda& x) {
        // Brings the value to four decimals: an integer 7 with scale 0 becomes 70000, while an
        // amount with scale 4 is added unchanged.
        if (x.escala >= 0) {
            __int128 v = x.entero;
            for (int e = x.escala; e < 4; ++e)
                v *= 10;
            exactas[size_t(c)] += v;
            return;
        }
        const QString cifra = x.cifra;
        const QString fraccion = cifra.section(u'.', 1);
        // More than four decimals would not fit the unit. The 30-character limit keeps figure plus
        // four padded decimals within 34 digits, well inside __int128, with room left for adding
        // up.
        if (cifra.isEmpty() || fraccion.size() > 4 || cifra.size() > 30) {
            exactaValida[size_t(c)] = 0;
            return;
        }
        // The sign is taken from the text, since the integer part of "-0.5" alone would lose it.
        // "-1234.5" joins "1234" and "5000" into 12345000 and is then subtracted.
        const bool negativo = cifra.startsWith(u'-');
        __int128 v = 0;
        for (QChar ch : QString(cifra.section(u'.', 0, 0).remove(u'-') + fraccion.leftJustified(4, u'0')))
            v = v * 10 + (ch.unicode() - u'0');
        exactas[size_t(c)] += negativo ? -v : v;
    };
    QStringList nombresSuma;
    if (!CamposSuma.isEmpty()) {
        for (const QString& s : CamposSuma.split(u','))
            nombresSuma << s.trimmed();
        for (int c = 0; c < n; ++c)
            if (nombresSuma.contains(titulos[c + 1])) sumar[size_t(c)] = 1;
    }

    bool cancelado = false;
    bool ajustar = false;
    QElapsedTimer reloj;
    bool primera = true;
    Celda celda;
    while (!rs.Eof()) {
        // The timer has not been started on the first pass, so primera forces that refresh instead
        // of reading it.
        if (primera || reloj.elapsed() >= mIntervalo) {
            primera = false;
            if (refresca()) {
                cancelado = true;
                break;
            }
            // Started after the refresh, so the time spent drawing and running events does not
            // count towards the next interval.
            reloj.start();
        }
        const lxw_row_t r = lxw_row_t(fila); // zero-based: the sheet row fila + 1
        // Shades the odd sheet rows, whatever row the data starts on.
        const bool sombra = (fila + 1) % 2 == 1;
        for (int c = 0; c < n; ++c) {
            celdas::clasifica(campos[size_t(c)].Value(), columnas[size_t(c)], celda);
            celdas::escribeCelda(l.hoja, r, lxw_col_t(c), celda, *l.formatos, sombra);
            if (celda.largo > l.largos[size_t(c)]) l.largos[size_t(c)] = celda.largo;
            // A single date or time cell switches the whole sheet from defined-size widths to
            // fitted ones.
            if (celda.fecha) ajustar = true;
            if (sumar[size_t(c)] && (celda.tipo == Celda::Tipo::Numero || celda.cifraComoTexto)) {
                if (celda.tipo == Celda::Tipo::Numero) sumas[size_t(c)] += celda.numero;
                if (celda.cifraComoTexto) conTexto[size_t(c)] = 1;
                sumaExacta(c, celda);
            }
        }
        ++fila;
        ++leidos;
        rs.MoveNext();
    }
    // A cancelled export gets no totals, but it goes on to the widths and the close, so the rows
    // already written are kept and delivered.
    if (!cancelado) {
        refresca();
        // Totals under the data, the range from the first data row to the last one.
        const long primeraFila = long(mFila) + 1;
        // Names are matched exactly, case included, and two fields with the same name each get a
        // total. All totals share one row, so the order of the names does not disturb the row
        // order.
        for (const QString& nombre : nombresSuma) {
            for (int c = 0; c < n; ++c) {
                if (titulos[c + 1] != nombre) continue;
                const QString letras = LetraColumnaExcel(c);
                // Here fila is one past the last record counting from zero, hence its one-based
                // row. With data from row 4 and 10 records it is 13: the range is A4:A13 and the
                // total goes to sheet row 14.
                const QString formula = QStringLiteral("=SUM(") + letras + QString::number(primeraFila) +
                                        QLatin1Char(':') + letras + QString::number(fila) + QLatin1Char(')');
                const Formato f = columnas[size_t(c)].clase == celdas::Clase::Numero
                                      ? columnas[size_t(c)].formatoNulo
                                      : Formato::General;
                if (exactaValida[size_t(c)]) {
                    __int128 v = exactas[size_t(c)];
                    const bool negativo = v < 0;
                    if (negativo) v = -v;
                    QString digitos;
                    do {
                        digitos.prepend(QChar(u'0' + int(v % 10)));
                        v /= 10;
                    } while (v > 0);
                    // At least five digits leave one before the point. A sum of 500 becomes
                    // "00500", then "0.0500" and finally "0.05"; zero ends as "0" once the bare
                    // point is removed.
                    digitos = digitos.rightJustified(5, u'0');
                    QString cifra = digitos.left(digitos.size() - 4) + u'.' + digitos.right(4);
                    while (cifra.endsWith(u'0')) cifra.chop(1);
                    if (cifra.endsWith(u'.')) cifra.chop(1);
                    if (negativo) cifra.prepend(u'-');
                    if (conTexto[size_t(c)] || celdas::digitosSignificativos(cifra) > 15) {
                        // The exact total, as text: Excel would change it.
                        const bool importe = f == Formato::Importe;
                        worksheet_write_string(
                            l.hoja, lxw_row_t(fila), lxw_col_t(c),
                            celdas::cifraRegional(cifra, importe, importe ? 2 : 0).toUtf8().constData(),
                            l.formatos->total(Formato::Texto));
                        continue;
                    }
                }
                // The double sum is stored as the formula's result, for programs that show the
                // file without recalculating.
                worksheet_write_formula_num(l.hoja, lxw_row_t(fila), lxw_col_t(c),
                                            formula.toUtf8().constData(), l.formatos->total(f),
                                            sumas[size_t(c)]);
            }
        }
    }
    if (cartel) cartel->cerrar();

    // Widths are set last because the longest texts are known only after the rows. A longest text
    // of 19 characters gives a width of 21.
    for (int c = 0; c < n; ++c) {
        // After a date cell Excel fitted every column to its text.
        const double ancho = ajustar ? std::min(255.0, double(l.largos[size_t(c)] + 2)) : l.anchos[size_t(c)];
        worksheet_set_column(l.hoja, lxw_col_t(c), lxw_col_t(c), ancho, nullptr);
    }

    const lxw_error error = workbook_close(l.libro);
    // workbook_close has freed the workbook, even when it reports an error; leaving the pointer
    // set would make Guardia free it again.
    l.libro = nullptr;
    if (error != LXW_NO_ERROR) {
        QFile::remove(escritura);
        avisaError(aviso, QString::fromUtf8(lxw_strerror(error)));
        return ResultadoExportacion::Fallida;
    }
    if (guardar) {
        // QTemporaryFile creates its file for the owner alone, so read access for group and others
        // is added before it takes its final name.
        QFile::setPermissions(escritura,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        if (std::rename(QFile::encodeName(escritura).constData(), QFile::encodeName(archivo).constData()) !=
            0) {
            QFile::remove(escritura);
            avisaError(aviso, QString::fromLocal8Bit(std::strerror(errno)));
            return ResultadoExportacion::Fallida;
        }
    } else {
        AbrirLibro(escritura);
    }
    return cancelado ? ResultadoExportacion::Cancelada : ResultadoExportacion::Completa;
}

} // namespace ModExportarExcel
