// The grid's own export of its query to a workbook, written with libxlsxwriter and opened with
// the desktop's program for it.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/excel/celdas_excel.h"
#include "controls/datagrid/excel/modexportarexcel.h"
#include "platform/dialogs.h"

#include "db/dbdll.h"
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
#include <algorithm>
#include <xlsxwriter.h>

namespace celdas = ModExportarExcel::celdas;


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
    // The rows wait in the program's temporary folder, beside the workbook.
    QByteArray carpeta = QFile::encodeName(platform::paths::tempFolder());
    opciones.tmpdir = carpeta.data();
    AppExcel = workbook_new_opt(m_libroEnCurso.toUtf8().constData(), &opciones);
    if (!AppExcel) return false;
    m_hojaExcel = workbook_add_worksheet(AppExcel, "Hoja1");
    for (int i = 2; i <= hojas; ++i)
        workbook_add_worksheet(AppExcel, QStringLiteral("Hoja%1").arg(i).toUtf8().constData());
    return true;
}

void BxDbGridCFiltros::FormatearTituloExcel(int columnas, const QStringList& nombres,
                                            const celdas::TablaFormatos& formatos) {
    lxw_format* cabecera = formatos.cabecera();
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
        db::Field campo;
        QString nombre;
        long ancho;
        int largo;
        celdas::Columna celda;
    };
    std::vector<Columna> columnas;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const db::Field f = rs.Fields(i);
        if (f.Name().compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) continue;
        celdas::Columna c = celdas::columnaDe(f.Name(), f.Type());
        c.fhUltimoCosto = f.Name().compare(QStringLiteral("FhUltimoCosto"), Qt::CaseInsensitive) == 0;
        columnas.push_back({f, f.Name(), std::max(f.DefinedSize(), 500L), int(f.Name().size()), c});
    }

    QStringList nombres{QString()};
    for (const Columna& c : columnas) {
        nombres << c.nombre;
    }
    FilaExcel = 1;
    int16_t hojas = 0;
    if (!CrearLibroExcel(hojas)) return;
    lxw_workbook* libro = AppExcel;
    lxw_worksheet* hoja = m_hojaExcel;
    const QString ruta = m_libroEnCurso;
    const celdas::TablaFormatos formatos(libro);
    FormatearTituloExcel(int(columnas.size()) + 1, nombres, formatos);

    CmdCancel->show();
    Pbar->hide();
    if (progreso) progreso->show();
    const long registros = rs.RecordCount();
    const long total = std::max(registros, 1L);
    bool huboFecha = false;
    bool cancelado = false;
    // Each value is written as the shared export writes it: one classification of amounts, dates
    // and texts for both workbooks.
    celdas::Celda celda;
    // Data rows follow the header (sheet rows from 1, the writer's from 0).
    lxw_row_t fila = lxw_row_t(FilaExcel);
    QElapsedTimer reloj;
    bool primera = true;
    auto textoProgreso = [&](long posicion) {
        return titulo + QStringLiteral(" Leidos: ") + QString::number(posicion) + QStringLiteral(" DE ") +
               QString::number(registros) + QStringLiteral(" Avance: ");
    };
    rs.MoveFirst();
    while (!rs.Eof() && !cancelado) {
        // Events and the bar at most every tenth of a second: a click on Cancel is seen then, and
        // the flag it sets is read before every value.
        const bool refresca = primera || reloj.elapsed() >= 100;
        const bool mira = bool(ProgresoExportacion);
        QString base;
        double pct = 0;
        if (refresca || mira) {
            const long posicion = rs.AbsolutePosition();
            base = textoProgreso(posicion);
            pct = posicion * 100.0 / total;
        }
        if (refresca) QCoreApplication::processEvents();
        // Sheet rows counted from 1: odd ones are shaded, the first data row (2) is not.
        const bool sombra = (fila + 1) % 2 == 1;
        for (size_t k = 0; k < columnas.size(); ++k) {
            if (mira) ProgresoExportacion();
            if (m_cancelarCarga) {
                dibujaBarraProgreso(progreso, rs.AbsolutePosition() * 100.0 / total,
                                    titulo + QStringLiteral(" *** CANCELADO *** "));
                cancelado = true;
                break;
            }
            if (k == 0 && refresca) {
                dibujaBarraProgreso(progreso, pct, base);
                reloj.start();
                primera = false;
            } else if (mira) {
                m_textoProgreso =
                    base + u' ' + (pct >= 0.5 ? QString::number(qRound(pct)) : QString()) + u'%';
            }
            Columna& c = columnas[k];
            const lxw_col_t col = lxw_col_t(k);
            celdas::clasifica(c.campo.Value(), c.celda, celda);
            celdas::escribeCelda(hoja, fila, col, celda, formatos, sombra);
            huboFecha = huboFecha || celda.fecha;
            c.largo = std::max(c.largo, celda.largo);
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
