// The grid's own export of its query to a workbook, written with libxlsxwriter and opened with
// the desktop's program for it.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/excel/celdas_excel.h"
#include "controls/datagrid/excel/modexportarexcel.h"
#include "platform/dialogs.h"

#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "platform/dates.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/paths.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <xlsxwriter.h>

namespace celdas = ModExportarExcel::celdas;

namespace {

bool tipoNumerico(int t) {
    return (t >= 2 && t <= 6) || t == 14 || (t >= 16 && t <= 21) || t == 131;
}
bool tipoFecha(int t) {
    return t == 7 || t == 64 || (t >= 133 && t <= 135) || t == 137;
}
bool tipoTexto(int t) {
    return t == 8 || t == 129 || t == 130 || (t >= 200 && t <= 203);
}

enum class Clase { General, Numero, Texto, Fecha, FechaHora, Hora };

// Formats by kind and shading, made once per workbook.
class Formatos {
public:
    explicit Formatos(lxw_workbook* libro) : m_libro(libro) {}
    lxw_format* de(Clase clase, bool sombra) {
        const int clave = int(clase) * 2 + (sombra ? 1 : 0);
        auto it = m_f.find(clave);
        if (it != m_f.end()) return it->second;
        lxw_format* f = workbook_add_format(m_libro);
        format_set_font_size(f, 11);
        if (sombra) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, 0xC0C0C0);
        }
        switch (clase) {
        case Clase::Numero:
            format_set_num_format(f, "#,##0.00");
            break;
        case Clase::Texto:
            format_set_num_format(f, "@");
            break;
        case Clase::Fecha:
            format_set_num_format(f, "dd/mm/yyyy");
            break;
        case Clase::FechaHora:
            format_set_num_format(f, "dd/mm/yyyy hh:mm:ss");
            break;
        case Clase::Hora:
            format_set_num_format(f, "hh:mm:ss");
            break;
        case Clase::General:
            break;
        }
        m_f[clave] = f;
        return f;
    }

private:
    lxw_workbook* m_libro;
    std::map<int, lxw_format*> m_f;
};

Clase claseDe(celdas::Formato f) {
    switch (f) {
    case celdas::Formato::Importe:
        return Clase::Numero;
    case celdas::Formato::Texto:
        return Clase::Texto;
    case celdas::Formato::FechaHora:
        return Clase::FechaHora;
    case celdas::Formato::Fecha:
        return Clase::Fecha;
    case celdas::Formato::Hora:
        return Clase::Hora;
    case celdas::Formato::General:
        break;
    }
    return Clase::General;
}

lxw_datetime comoLxw(const QDateTime& t, bool soloHora) {
    lxw_datetime d{};
    if (!soloHora) {
        d.year = t.date().year();
        d.month = t.date().month();
        d.day = t.date().day();
    }
    d.hour = t.time().hour();
    d.min = t.time().minute();
    d.sec = t.time().second() + t.time().msec() / 1000.0;
    return d;
}

} // namespace

void BxDbGridCFiltros::dibujaBarraProgreso(QLabel* picture, double porcentaje, const QString& texto) {
    const QString s =
        texto + u' ' + (porcentaje >= 0.5 ? QString::number(qRound(porcentaje)) : QString()) + u'%';
    m_textoProgreso = s;
    if (!picture) return;
    const QSize tam = picture->size().isEmpty() ? QSize(300, 20) : picture->size();
    QPixmap p(tam);
    p.fill(picture->palette().color(QPalette::Base));
    QPainter pintor(&p);
    const int ancho = int(tam.width() * std::clamp(porcentaje, 0.0, 100.0) / 100.0);
    const QRect barra(0, 0, ancho, tam.height());
    pintor.fillRect(barra, QColor(255, 0, 0));
    // The text stays legible: dark over the background, light over the bar.
    pintor.setPen(Qt::black);
    pintor.drawText(p.rect(), Qt::AlignCenter, s);
    pintor.setClipRect(barra);
    pintor.setPen(Qt::white);
    pintor.drawText(p.rect(), Qt::AlignCenter, s);
    pintor.end();
    picture->setPixmap(p);
    picture->repaint();
}

bool BxDbGridCFiltros::CrearLibroExcel(int16_t& hojas) {
    if (hojas == 0) hojas = 2;
    m_libroEnCurso = ModExportarExcel::LibroTemporal();
    lxw_workbook_options opciones{};
    opciones.constant_memory = LXW_TRUE;
    AppExcel = workbook_new_opt(m_libroEnCurso.toUtf8().constData(), &opciones);
    if (!AppExcel) return false;
    m_hojaExcel = workbook_add_worksheet(AppExcel, "Hoja1");
    for (int i = 2; i <= hojas; ++i)
        workbook_add_worksheet(AppExcel, QStringLiteral("Hoja%1").arg(i).toUtf8().constData());
    return true;
}

void BxDbGridCFiltros::FormatearTituloExcel(int columnas, const QStringList& nombres,
                                            const std::vector<long>&) {
    lxw_format* cabecera = workbook_add_format(AppExcel);
    format_set_font_size(cabecera, 11);
    format_set_border(cabecera, LXW_BORDER_THIN);
    format_set_pattern(cabecera, LXW_PATTERN_SOLID);
    format_set_bg_color(cabecera, 0x0000FF);
    format_set_font_color(cabecera, 0xFFFFFF);
    format_set_bold(cabecera);
    const lxw_row_t fila = lxw_row_t(FilaExcel) - 1;
    for (int k = 1; k < columnas && k < nombres.size(); ++k)
        worksheet_write_string(m_hojaExcel, fila, lxw_col_t(k - 1), nombres[k].toUtf8().constData(), cabecera);
    // The widths (defined size / 90) go on at the end: a date column refits them all.
}

void BxDbGridCFiltros::ExportarExcelPorRS(QString& sql, bool mostrar, const QString& titulo, const QString&,
                                          const QString&, QLabel* progreso, int16_t, const QString&) {
    db::Recordset rs;
    gDB().AbrirRecordset(sql, rs);
    if (rs.State() != db::adStateOpen || rs.Eof()) return;

    struct Columna {
        int campo;
        QString nombre;
        int tipo;
        long ancho;
        int largo;
        celdas::Columna celda;
    };
    std::vector<Columna> columnas;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const db::Field f = rs.Fields(i);
        if (f.Name().compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) continue;
        columnas.push_back({i, f.Name(), f.Type(), std::max(f.DefinedSize(), 500L), int(f.Name().size()),
                            celdas::columnaDe(f.Name(), f.Type())});
    }

    QStringList nombres{QString()};
    std::vector<long> anchos{0};
    for (const Columna& c : columnas) {
        nombres << c.nombre;
        anchos.push_back(c.ancho);
    }
    FilaExcel = 1;
    int16_t hojas = 0;
    if (!CrearLibroExcel(hojas)) return;
    lxw_workbook* libro = AppExcel;
    lxw_worksheet* hoja = m_hojaExcel;
    const QString ruta = m_libroEnCurso;
    Formatos formatos(libro);
    FormatearTituloExcel(int(columnas.size()) + 1, nombres, anchos);

    CmdCancel->show();
    Pbar->hide();
    if (progreso) progreso->show();
    ExtFunciones& fx = gFunciones();
    static const QRegularExpression reFecha(
        QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4}( \\d{1,2}:\\d{2}(:\\d{2})?)?$"));
    const long total = std::max(rs.RecordCount(), 1L);
    bool huboFecha = false;
    bool cancelado = false;
    celdas::Celda celda;
    // Data rows follow the header (sheet rows from 1, the writer's from 0).
    lxw_row_t fila = lxw_row_t(FilaExcel);
    QElapsedTimer reloj;
    reloj.start();
    rs.MoveFirst();
    while (!rs.Eof() && !cancelado) {
        QCoreApplication::processEvents();
        const long posicion = rs.AbsolutePosition();
        const QString base = titulo + QStringLiteral(" Leidos: ") + QString::number(posicion) +
                             QStringLiteral(" DE ") + QString::number(rs.RecordCount()) +
                             QStringLiteral(" Avance: ");
        const double pct = posicion * 100.0 / total;
        // Sheet rows counted from 1: odd ones are shaded, the first data row (2) is not.
        const bool sombra = (fila + 1) % 2 == 1;
        for (size_t k = 0; k < columnas.size(); ++k) {
            QCoreApplication::processEvents();
            if (ProgresoExportacion) ProgresoExportacion();
            if (m_cancelarCarga) {
                dibujaBarraProgreso(progreso, pct, titulo + QStringLiteral(" *** CANCELADO *** "));
                cancelado = true;
                break;
            }
            if (reloj.elapsed() > 100 || k == 0) {
                dibujaBarraProgreso(progreso, pct, base);
                reloj.restart();
            } else {
                m_textoProgreso =
                    base + u' ' + (pct >= 0.5 ? QString::number(qRound(pct)) : QString()) + u'%';
            }
            Columna& c = columnas[k];
            const db::Field f = rs.Fields(c.campo);
            const lxw_col_t col = lxw_col_t(k);
            QString mostrado;
            if (f.isNull()) {
                const Clase clase = tipoNumerico(c.tipo) && (c.tipo == 6 || c.tipo == 14 || c.tipo == 131)
                                        ? Clase::Numero
                                    : tipoTexto(c.tipo) ? Clase::Texto
                                                        : Clase::General;
                worksheet_write_blank(hoja, fila, col, formatos.de(clase, sombra));
            } else if (tipoNumerico(c.tipo)) {
                // The shared export's cell: the amount as read, never through a double it does not
                // fit; a figure past Excel's 15 digits goes whole, as text.
                celdas::clasifica(f.Value(), c.celda, celda);
                lxw_format* formato = formatos.de(claseDe(celda.formato), sombra);
                if (celda.tipo == celdas::Celda::Tipo::Numero)
                    worksheet_write_number(hoja, fila, col, celda.numero, formato);
                else if (celda.tipo == celdas::Celda::Tipo::Cadena && !celda.texto.isEmpty())
                    worksheet_write_string(hoja, fila, col, celda.texto.toUtf8().constData(), formato);
                else
                    worksheet_write_blank(hoja, fila, col, formato);
                huboFecha = huboFecha || celda.fecha;
                c.largo = std::max(c.largo, celda.largo);
            } else if (tipoFecha(c.tipo) ||
                       (tipoTexto(c.tipo) && reFecha.match(f.toString().trimmed()).hasMatch() &&
                        platform::IsDate(f.toString().trimmed()))) {
                const QDateTime t =
                    tipoFecha(c.tipo) ? f.toDateTime() : platform::CDate(f.toString().trimmed());
                const bool soloHora = c.tipo == 134 || t.date() == QDate(1899, 12, 30);
                Clase clase = Clase::Fecha;
                if (c.nombre.compare(QStringLiteral("FhUltimoCosto"), Qt::CaseInsensitive) == 0)
                    clase = Clase::Fecha;
                else if (soloHora)
                    clase = Clase::Hora;
                else if (t.time().msecsSinceStartOfDay() != 0)
                    clase = Clase::FechaHora; // a date-time keeps its date
                lxw_datetime d =
                    comoLxw(clase == Clase::Fecha ? QDateTime(t.date(), QTime(0, 0)) : t, soloHora);
                worksheet_write_datetime(hoja, fila, col, &d, formatos.de(clase, sombra));
                mostrado = clase == Clase::Hora    ? t.time().toString(QStringLiteral("hh:mm:ss"))
                           : clase == Clase::Fecha ? t.date().toString(QStringLiteral("dd/MM/yyyy"))
                                                   : t.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
                huboFecha = true;
            } else {
                const QString texto = f.toString();
                const bool conDigitos = std::any_of(texto.cbegin(), texto.cend(),
                                                    [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
                if (tipoTexto(c.tipo) && conDigitos && !fx.TextoANumero(texto).isZero()) {
                    worksheet_write_string(hoja, fila, col, texto.toUtf8().constData(),
                                           formatos.de(Clase::Texto, sombra));
                    mostrado = texto;
                } else {
                    mostrado = texto.trimmed();
                    worksheet_write_string(hoja, fila, col, mostrado.toUtf8().constData(),
                                           formatos.de(Clase::General, sombra));
                }
            }
            c.largo = std::max(c.largo, int(mostrado.size()));
        }
        if (cancelado) break;
        ++fila;
        rs.MoveNext();
    }
    // Widths: defined size / 90 (255 at most); after a date or time cell, the longest text + 2.
    for (size_t k = 0; k < columnas.size(); ++k) {
        const double ancho = huboFecha ? columnas[k].largo + 2 : std::min(columnas[k].ancho / 90.0, 255.0);
        worksheet_set_column(hoja, lxw_col_t(k), lxw_col_t(k), std::min(ancho, 255.0), nullptr);
    }
    const lxw_error e = workbook_close(libro);
    AppExcel = nullptr;
    m_hojaExcel = nullptr;
    gDB().CierraRecordset(rs);
    if (!cancelado && progreso) progreso->hide();
    CmdCancel->hide();
    if (e != LXW_NO_ERROR) return;
    m_ultimoLibro = ruta;
    if (mostrar) ModExportarExcel::AbrirLibro(ruta);
}
