/*
 * Turns database values into spreadsheet cells. columnaDe derives a column's class and format from
 * its type code, clasifica fills a Celda from a value under that column, and escribeCelda writes
 * it with a format from TablaFormatos. A value that does not fit its column's class ends in
 * celdaTexto, which may still recognise a date. Dates and times become Excel serial numbers, and
 * figures with too many digits for Excel become text. The cell's largo estimates the characters
 * shown, 0 for a null.
 */
#include "controls/datagrid/excel/celdas_excel.h"

#include "db/engine/types.h"
#include "ext/ext_funciones.h"
#include "platform/currency.h"
#include "platform/dates.h"
#include "platform/regional.h"

#include <QRegularExpression>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ModExportarExcel::celdas {

namespace {

bool esNumerico(int t) {
    return (t >= 2 && t <= 6) || t == 14 || (t >= 16 && t <= 21) || t == 131;
}
bool esFecha(int t) {
    return t == 7 || t == 64 || (t >= 133 && t <= 135) || t == 137;
}

bool tieneDigito(const QString& s) {
    for (QChar c : s)
        if (c >= u'0' && c <= u'9') return true;
    return false;
}

// "10:30", "10:30:00", "10:30:00.000" of a time column.
bool leeHoraTexto(const QString& s, QTime& hora) {
    const QString t = s.trimmed();
    // The whole text must match a pattern, so one with seconds fails the shortest; when none fits,
    // hora is left invalid.
    for (const char* f : {"h:mm:ss.zzz", "h:mm:ss", "h:mm"}) {
        hora = QTime::fromString(t, QLatin1String(f));
        if (hora.isValid()) return true;
    }
    return false;
}

// The order of the cases decides: FhUltimoCosto drops its time, then a time column or the zero
// date 1899-12-30 shows only the time, and a moment at midnight shows only the date. The lengths
// are those of the patterns in textoFormato.
void celdaFecha(const QDate& fecha, const QTime& hora, const Columna& c, Celda& celda) {
    celda.tipo = Celda::Tipo::Numero;
    celda.fecha = true;
    static const QDate kCero(1899, 12, 30);
    if (c.fhUltimoCosto) {
        celda.numero = serialExcel(fecha, QTime(0, 0));
        celda.formato = Formato::Fecha;
        celda.largo = 10;
    } else if (c.esHora || fecha == kCero) {
        // An invalid date adds no days, so only the fraction of a day remains: 10:30 gives 37800 /
        // 86400 = 0.4375.
        celda.numero = serialExcel(QDate(), hora);
        celda.formato = Formato::Hora;
        celda.largo = 8;
    } else if (hora.isValid() && hora != QTime(0, 0)) {
        celda.numero = serialExcel(fecha, hora);
        celda.formato = Formato::FechaHora;
        celda.largo = 19;
    } else {
        celda.numero = serialExcel(fecha, QTime(0, 0));
        celda.formato = Formato::Fecha;
        celda.largo = 10;
    }
}

// A text with a digit is tried as a figure before it is tried as a date, so only one that reads as
// zero reaches the date test. A nonzero figure is kept as it stands, spaces included; plain text
// is trimmed.
void celdaTexto(const QString& s, const Columna& c, Celda& celda) {
    if (tieneDigito(s)) {
        if (!gFunciones().TextoANumero(s).isZero()) {
            // A code such as 00123 keeps its zeros.
            celda.tipo = Celda::Tipo::Cadena;
            celda.formato = Formato::Texto;
            celda.texto = s;
            celda.largo = int(s.size());
            return;
        }
        // A stored date: day first, or as a database writes it, with or without its time.
        if (const std::optional<QDateTime> momento = platform::MomentoGuardado(s)) {
            // With esHora on, celdaFecha would drop the date; the copy turns it off and leaves the
            // caller's column untouched.
            Columna comoFecha = c;
            comoFecha.esHora = false;
            celdaFecha(momento->date(), momento->time(), comoFecha, celda);
            return;
        }
    }
    celda.tipo = Celda::Tipo::Cadena;
    celda.formato = Formato::General;
    celda.texto = s.trimmed();
    celda.largo = int(celda.texto.size());
}

// The figure as the database gave it, when it was no double: "-1234.5" ("" otherwise).
QString cifraExacta(const QVariant& v) {
    // Only plain decimals pass, with a point and no grouping or exponent. A double leaves t empty
    // and so fails here too.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    QString t;
    if (v.metaType() == QMetaType::fromType<platform::Currency>())
        t = v.value<platform::Currency>().toSqlString();
    else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
        t = v.toString().trimmed();
    else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Long ||
             v.typeId() == QMetaType::Short)
        t = QString::number(v.toLongLong());
    else if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::UInt)
        t = QString::number(v.toULongLong());
    if (!decimal.match(t).hasMatch()) return {};
    if (t.startsWith(u'+')) t.remove(0, 1);
    // Zeros are cut only after a point: 12.500 becomes 12.5 and 12.000 becomes 12, while 1200
    // stays whole.
    if (t.contains(u'.')) {
        while (t.endsWith(u'0')) t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    return t;
}

// More than 15 significant digits in a whole number (its trailing zeros are no such digits).
bool pasaDe15(int64_t v) {
    constexpr uint64_t kLimite = 1000000000000000ULL; // 10^15, the first figure of 16 digits
    // Negating as unsigned also covers the lowest int64_t, whose absolute value does not fit the
    // signed type.
    uint64_t a = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
    if (a < kLimite) return false;
    // The early return keeps 0 out, on which this loop would not end. 1200000000000000000 comes
    // down to 12 and passes as short; 1234567890123456 does not.
    while (a % 10 == 0)
        a /= 10;
    return a >= kLimite;
}

int digitos(uint64_t v) {
    // Starting at 1 gives zero its one digit.
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

} // namespace

const char* textoFormato(Formato f) {
    switch (f) {
    case Formato::Importe:
        return "#,##0.00";
    case Formato::Texto:
        return "@";
    case Formato::FechaHora:
        return "dd/mm/yyyy hh:mm:ss";
    case Formato::Fecha:
        return "dd/mm/yyyy";
    case Formato::Hora:
        return "hh:mm:ss";
    case Formato::General:
        break;
    }
    // No pattern for General: callers then leave the number format unset.
    return nullptr;
}

// Formats are made once for the workbook and shared by its cells. The second index is the shading,
// 1 for grey. The workbook owns them, so these pointers last no longer than it does.
TablaFormatos::TablaFormatos(lxw_workbook* libro) {
    for (int f = 0; f < kFormatos; ++f)
        for (int s = 0; s < 2; ++s) {
            lxw_format* x = workbook_add_format(libro);
            format_set_font_size(x, 11);
            if (s == 1) {
                format_set_pattern(x, LXW_PATTERN_SOLID);
                format_set_bg_color(x, 0xC0C0C0); // palette index 15
            }
            if (const char* numero = textoFormato(Formato(f))) format_set_num_format(x, numero);
            m_f[f][s] = x;
        }
    for (int f = 0; f < kFormatos; ++f) {
        lxw_format* t = workbook_add_format(libro);
        if (const char* numero = textoFormato(Formato(f))) format_set_num_format(t, numero);
        format_set_bold(t);
        m_total[f] = t;
    }
    m_cabecera = workbook_add_format(libro);
    format_set_font_size(m_cabecera, 11);
    format_set_border(m_cabecera, LXW_BORDER_THIN);
    format_set_pattern(m_cabecera, LXW_PATTERN_SOLID);
    format_set_bg_color(m_cabecera, 0x0000FF); // palette index 5
    format_set_font_color(m_cabecera, 0xFFFFFF);
    format_set_bold(m_cabecera);
    m_titulo = workbook_add_format(libro);
    format_set_font_color(m_titulo, 0xFF0000);
    format_set_font_size(m_titulo, 16);
    format_set_bold(m_titulo);
}

void escribeCelda(lxw_worksheet* hoja, uint32_t fila, uint16_t col, const Celda& c, const TablaFormatos& formatos,
                  bool sombra) {
    constexpr int kMaxTexto = 32767; // Excel's limit for one cell
    lxw_format* f = formatos.de(c.formato, sombra);
    switch (c.tipo) {
    case Celda::Tipo::Vacia:
        // A blank is written with its format so that an empty cell still shows the shading.
        worksheet_write_blank(hoja, fila, col, f);
        break;
    case Celda::Tipo::Numero:
        worksheet_write_number(hoja, fila, col, c.numero, f);
        break;
    case Celda::Tipo::Cadena:
        if (c.texto.isEmpty()) {
            worksheet_write_blank(hoja, fila, col, f);
        } else {
            // The cut is made in UTF-16 units before the conversion, so it cannot split a UTF-8
            // sequence. The named array keeps the bytes alive during the call.
            const QByteArray utf8 = c.texto.size() > kMaxTexto ? c.texto.left(kMaxTexto).toUtf8() : c.texto.toUtf8();
            worksheet_write_string(hoja, fila, col, utf8.constData(), f);
        }
        break;
    }
}

// Despite its name, formatoNulo also formats the numbers of a numeric column, and clasifica reads
// Importe there as the sign to group thousands and show two decimals. A code that is neither
// numeric nor a date makes a text column.
Columna columnaDe(const QString& nombre, int t) {
    Columna c;
    c.fhUltimoCosto = nombre == QLatin1String("FhUltimoCosto");
    if (esNumerico(t)) {
        c.clase = Clase::Numero;
        c.formatoNulo = (t == 6 || t == 14 || t == 131) ? Formato::Importe : Formato::General;
    } else if (esFecha(t)) {
        c.clase = Clase::Fecha;
        c.esHora = t == db::adtype::DBTime;
        c.formatoNulo = c.esHora ? Formato::Hora : Formato::Fecha;
    } else {
        c.clase = Clase::Texto;
        c.formatoNulo = Formato::Texto;
    }
    return c;
}

// Zeros at both ends do not count once the point is gone: 0.00120 and -1200 both give 2.
int digitosSignificativos(const QString& cifra) {
    QString d = cifra;
    d.remove(u'-').remove(u'+').remove(u'.');
    while (d.startsWith(u'0')) d.remove(0, 1);
    while (d.endsWith(u'0')) d.chop(1);
    return int(d.size());
}

QString cifraRegional(const QString& cifra, bool miles, int decimales) {
    const auto& rs = platform::RegionalSettings::current();
    const bool negativo = cifra.startsWith(u'-');
    QString entera = cifra.section(u'.', 0, 0);
    if (negativo) entera.remove(0, 1);
    QString fraccion = cifra.section(u'.', 1);
    while (fraccion.size() < decimales) fraccion += u'0';
    // Going from right to left keeps the positions still to come valid: 1234567 is split at 4,
    // then at 1. The fraction is padded to decimales but not cut, so no digit is lost.
    if (miles)
        for (qsizetype i = entera.size() - 3; i > 0; i -= 3)
            entera.insert(i, rs.thousandsSeparator);
    return (negativo ? QStringLiteral("-") : QString()) + entera +
           (fraccion.isEmpty() ? QString() : QString(rs.decimalSeparator) + fraccion);
}

// The cell may be reused from one value to the next, so its marks are reset first. entero is not
// reset and holds a figure of this value only when escala is not -1.
void clasifica(const QVariant& v, const Columna& c, Celda& celda) {
    celda.fecha = false;
    celda.cifra.clear();
    celda.cifraComoTexto = false;
    celda.escala = -1;
    if (v.isNull()) {
        celda.tipo = Celda::Tipo::Vacia;
        celda.formato = c.formatoNulo;
        celda.largo = 0;
        return;
    }
    switch (c.clase) {
    case Clase::Numero: {
        double d = 0;
        bool ok = true;
        const int tipo = v.typeId();
        if (v.metaType() == QMetaType::fromType<platform::Currency>()) {
            const platform::Currency& m = *static_cast<const platform::Currency*>(v.constData());
            // The raw integer counts ten-thousandths, hence scale 4: 12345 stands for 1.2345.
            celda.entero = m.raw();
            celda.escala = 4;
            d = m.toDouble();
        } else if (tipo == QMetaType::LongLong || tipo == QMetaType::Int || tipo == QMetaType::Long ||
                   tipo == QMetaType::Short) {
            celda.entero = v.toLongLong();
            celda.escala = 0;
            d = double(celda.entero);
        } else if (tipo == QMetaType::QString) {
            // QString reads this in the C locale, so 12,5 fails and goes on as text.
            d = v.toString().trimmed().toDouble(&ok);
        } else {
            d = v.toDouble(&ok);
        }
        // Leaves the switch for celdaTexto at the end; the integer branches cannot get here with a
        // failed reading.
        if (!ok || !std::isfinite(d)) break;
        celda.numero = d;
        if (celda.escala >= 0) {
            // Told from the integer: only a figure Excel would change builds its text.
            if (pasaDe15(celda.entero)) {
                celda.cifra = cifraExacta(v);
                celda.cifraComoTexto = true;
            }
        } else if (tipo != QMetaType::Double && tipo != QMetaType::Float) {
            celda.cifra = cifraExacta(v);
            celda.cifraComoTexto = !celda.cifra.isEmpty() && digitosSignificativos(celda.cifra) > 15;
        }
        if (celda.cifraComoTexto) {
            // Excel keeps 15 significant digits: past them the figure goes whole, as text.
            celda.tipo = Celda::Tipo::Cadena;
            celda.formato = Formato::Texto;
            celda.texto = cifraRegional(celda.cifra, c.formatoNulo == Formato::Importe,
                                        c.formatoNulo == Formato::Importe ? 2 : 0);
            celda.largo = int(celda.texto.size());
            return;
        }
        celda.tipo = Celda::Tipo::Numero;
        celda.formato = c.formatoNulo;
        celda.largo = c.formatoNulo == Formato::Importe ? largoImporte(d) : largoGeneral(d);
        return;
    }
    case Clase::Fecha:
        switch (v.typeId()) {
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid()) break;
            celdaFecha(dt.date(), dt.time(), c, celda);
            return;
        }
        case QMetaType::QDate:
            celdaFecha(v.toDate(), QTime(0, 0), c, celda);
            return;
        case QMetaType::QTime:
            // The zero date makes celdaFecha choose the time format even when the column is not
            // marked as a time.
            celdaFecha(QDate(1899, 12, 30), v.toTime(), c, celda);
            return;
        default:
            // Other texts in a date column go on to celdaTexto, which finds full dates.
            if (c.esHora) {
                QTime hora;
                if (leeHoraTexto(v.toString(), hora)) {
                    celdaFecha(QDate(1899, 12, 30), hora, c, celda);
                    return;
                }
            }
            break;
        }
        break;
    case Clase::Texto:
        break;
    }
    // Reached by text columns, invalid dates and values that gave no finite number.
    celdaTexto(v.toString(), c, celda);
}

double serialExcel(const QDate& fecha, const QTime& hora) {
    static const QDate kCero(1899, 12, 30);
    static const QDate kBisiestoFalso(1900, 3, 1);
    static const QDate kInicio(1900, 1, 1);
    double dias = 0;
    if (fecha.isValid()) {
        dias = double(kCero.daysTo(fecha));
        // Excel counts a 29 February 1900 that never was.
        if (fecha >= kInicio && fecha < kBisiestoFalso) dias -= 1;
    }
    const double segundos = hora.isValid() ? hora.msecsSinceStartOfDay() / 1000.0 : 0;
    return dias + segundos / 86400.0;
}

double anchoPorTamano(long definedSize) {
    // The size is raised to at least 500, about 5.6 wide, and the result stops at 255, Excel's
    // widest column; 1800 gives 20.
    const double ancho = double(std::max<long>(definedSize, 500)) / 90.0;
    return std::min(ancho, 255.0);
}

int largoGeneral(double v) {
    // Whole numbers below 1e11 show all their digits: -1234 gives 4 plus the sign. The rest are
    // measured by printing with ten significant digits.
    if (v == std::floor(v) && std::fabs(v) < 1e11) return digitos(uint64_t(std::fabs(v))) + (v < 0 ? 1 : 0);
    char buf[40];
    const int n = std::snprintf(buf, sizeof buf, "%.10G", v);
    return std::max(n, 1);
}

int largoImporte(double v) {
    // Rounding comes before counting because it can add a digit: 999.999 becomes 1,000.00, that is
    // 4 digits, 1 separator and 3 for the decimals, 8 in all. It also lets -0.001 count without a
    // sign.
    const double r = std::round(std::fabs(v) * 100.0) / 100.0;
    // The bound keeps the cast within uint64_t; larger amounts are taken as 20 digits.
    const int d = r < 1.8e19 ? digitos(uint64_t(r)) : 20;
    return d + (d - 1) / 3 + 3 + (v < 0 && r != 0 ? 1 : 0);
}

} // namespace ModExportarExcel::celdas
