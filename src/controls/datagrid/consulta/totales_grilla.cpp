/*
 * Totals cell texts by group and column. One accumulator per group and column takes in the cells
 * and gives the text of the wanted function at the end. CalcularSubtotales weaves a subtotal row
 * in after each group and returns the whole page, while CalcularTotalesPorFuncion returns only the
 * total rows. Both compare neighbouring rows, so the data must come ordered by the group column to
 * give one total per value. Sums past the limit are gathered in desbordes, from which
 * MensajeTotalesDesbordados makes its message.
 */
#include "controls/datagrid/consulta/totales_grilla.h"

#include "core/modglobal_format.h"
#include "ext/ext_funciones.h"
#include "platform/currency.h"
#include "platform/dates.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace datagrid {

// A function other than the three periods, or a text that gives no date, returns the text itself,
// so such rows are grouped by their own value.
QString ClaveGrupoPeriodo(const QString& texto, const QString& funcion) {
    const QString f = funcion.trimmed().toUpper();
    if (f.isEmpty()) return texto;
    if (f != u"SEMANA" && f != u"MES" && f != u"ANIO") return texto;
    const std::optional<QDate> fecha = platform::FechaGuardada(QVariant(texto));
    if (!fecha) return texto;
    const QDate d = *fecha;
    const QString anio = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    const QString mes = QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
    // Weeks are blocks of seven days from the first of the month, not calendar weeks: day 15 gives
    // 1 + 14 / 7 = 3, and days 29 to 31 fall in S5.
    if (f == u"SEMANA")
        return anio + u'-' + mes + QStringLiteral("-S") + QString::number(1 + (d.day() - 1) / 7);
    if (f == u"MES") return anio + u'-' + mes;
    return anio;
}

namespace {

// One total's accumulator: the sum and count of non-empty cells, rows counted, extremes. The sum
// is held wide: past an amount's limit it is no figure, and says so (`desborda`).
struct Acumulador {
    __int128 suma = 0;
    long filas = 0;
    long valores = 0;
    std::optional<platform::Currency> maximo, minimo;
    void agrega(const QString& texto) {
        ++filas;
        const QString t = texto.trimmed();
        if (t.isEmpty()) return;
        const platform::Currency v = gFunciones().TextoANumero(t);
        suma += v.raw();
        ++valores;
        if (!maximo || *maximo < v) maximo = v;
        if (!minimo || v < *minimo) minimo = v;
    }
    // Only the sum needs the test: an average of 64-bit amounts lies between the smallest and the
    // largest of them.
    bool desborda(int funcion) const {
        return funcion == 1 && (suma > std::numeric_limits<int64_t>::max() || suma < std::numeric_limits<int64_t>::min());
    }
    QString texto(int funcion, int decimales = -1, bool miles = true) const {
        switch (funcion) {
        case 1:
            if (desborda(funcion)) return {};
            return ModGlobal::FmtMoneda(platform::Currency::fromRaw(int64_t(suma)), decimales, miles);
        case 2:
            return QString::number(filas);
        case 3: {
            // A computed average, not a sum shown under another name; empty with no values.
            if (!valores) return {};
            // Half to even, as an amount is rounded; an average of amounts is an amount.
            __int128 q = suma / valores, r = suma % valores;
            // In raw units, 5 over 2 gives q 2 and a tie, and stays 2 because it is even; 7 over 2
            // goes from 3 to 4. The step takes its sign from the sum, since q may be 0 for a
            // negative one.
            const __int128 dos = (r < 0 ? -r : r) * 2;
            if (dos > valores || (dos == valores && (q & 1))) q += suma < 0 ? -1 : 1;
            return ModGlobal::FmtMoneda(platform::Currency::fromRaw(int64_t(q)), decimales, miles);
        }
        case 4:
            return maximo ? ModGlobal::FmtMoneda(*maximo, decimales, miles) : QString();
        case 5:
            return minimo ? ModGlobal::FmtMoneda(*minimo, decimales, miles) : QString();
        default:
            return {};
        }
    }
};

} // namespace

Subtotales CalcularSubtotales(const std::vector<QStringList>& datos, int g, const std::vector<int>& columnas,
                              const QString& funcion, int decimales, bool miles,
                              const std::vector<int>& funciones) {
    Subtotales r;
    const int n = int(datos.size());
    if (g < 0 || columnas.empty() || n < 1) return r;
    // A missing code, or one outside 1 to 5, counts as a sum.
    auto funcionDe = [&](size_t k) {
        const int f = k < funciones.size() ? funciones[k] : 1;
        return f < 1 || f > 5 ? 1 : f;
    };
    struct Grupo {
        QString clave;
        int desde;
        std::vector<Acumulador> acc;
    };
    std::vector<Grupo> grupos;
    for (int i = 0; i < n; ++i) {
        const QString clave = ClaveGrupoPeriodo(datos[size_t(i)].value(g), funcion);
        // Only the last group is compared, without regard to case: Ana, ANA, Luis, Ana gives three
        // groups, the first titled with the spelling met first.
        if (grupos.empty() || grupos.back().clave.compare(clave, Qt::CaseInsensitive) != 0)
            grupos.push_back({clave, i, std::vector<Acumulador>(columnas.size())});
        for (size_t k = 0; k < columnas.size(); ++k)
            grupos.back().acc[k].agrega(datos[size_t(i)].value(columnas[k]));
    }
    const int ancho = datos.front().size();
    size_t siguiente = 1;
    auto escribeSubtotal = [&](const Grupo& gr) {
        QStringList fila;
        for (int c = 0; c < ancho; ++c)
            fila << QString();
        // The label goes in before the figures, so a subtotal asked for the group column itself
        // takes its place.
        fila[g] = QStringLiteral("Total ") + gr.clave;
        for (size_t k = 0; k < columnas.size(); ++k) {
            if (columnas[k] < ancho) fila[columnas[k]] = gr.acc[k].texto(funcionDe(k), decimales, miles);
            if (gr.acc[k].desborda(funcionDe(k))) r.desbordes.push_back({gr.clave, columnas[k]});
        }
        r.filas.push_back(fila);
        // The size after the push is the row's number counted from 1: groups of 3 and 4 records
        // put their subtotals at rows 4 and 9.
        const int p = int(r.filas.size());
        r.filasSubtotal.push_back(p);
        r.FilasSubtotal += u'|' + QString::number(p) + u'|';
    };
    for (int i = 0; i < n; ++i) {
        // A group is closed when the first row of the next one arrives; the last has no successor
        // and is closed after the loop.
        if (siguiente < grupos.size() && grupos[siguiente].desde == i) {
            escribeSubtotal(grupos[siguiente - 1]);
            ++siguiente;
        }
        r.filas.push_back(datos[size_t(i)]);
    }
    escribeSubtotal(grupos.back());
    r.aplicado = true;
    r.registros = n;
    r.grupos = int(grupos.size());
    return r;
}

QString TotalColumna(const std::vector<QString>& celdas, int funcion, int decimales, bool miles, bool* desborda) {
    Acumulador a;
    for (const QString& c : celdas)
        a.agrega(c);
    // The code is settled first so that the flag and the text answer for the same function.
    const int f = funcion < 1 || funcion > 5 ? 1 : funcion;
    if (desborda) *desborda = a.desborda(f);
    return a.texto(f, decimales, miles);
}

QString MensajeTotalesDesbordados(const std::vector<TotalDesbordado>& desbordes, const QStringList& encabezados) {
    QStringList lineas;
    for (const TotalDesbordado& d : desbordes) {
        const QString columna = encabezados.value(d.columna).trimmed();
        const QString l = QStringLiteral("- la suma de ") + columna +
                          (d.grupo.trimmed().isEmpty() ? QStringLiteral(" en el total general")
                                                       : QStringLiteral(" en el grupo ") + d.grupo.trimmed());
        // Columns may share a heading, and the same line is told once.
        if (!lineas.contains(l)) lineas << l;
    }
    return QStringLiteral("Estos totales superan el mayor importe posible (922.337.203.685.477,58) y quedan en "
                          "blanco:\n") +
           lineas.join(u'\n');
}

QString NombreFuncionTotal(int indice) {
    switch (indice) {
    case 2:
        return QStringLiteral("COUNT");
    case 3:
        return QStringLiteral("AVG");
    case 4:
        return QStringLiteral("MAX");
    case 5:
        return QStringLiteral("MIN");
    default:
        return QStringLiteral("SUMA");
    }
}

// Inverse of NombreFuncionTotal; an unknown or blank name falls to the sum.
int IndiceFuncionTotal(const QString& nombre) {
    const QString n = nombre.trimmed().toUpper();
    if (n == u"COUNT") return 2;
    if (n == u"AVG") return 3;
    if (n == u"MAX") return 4;
    if (n == u"MIN") return 5;
    return 1;
}

FilasTotales CalcularTotalesPorFuncion(const std::vector<QStringList>& datos, int g,
                                       const QString& campoGrupo, const std::vector<TotalPorFuncion>& totales,
                                       int columnas) {
    FilasTotales r;
    if (datos.empty() || g < 0) return r;
    struct Grupo {
        QString texto;
        std::vector<Acumulador> acc;
    };
    std::vector<Grupo> grupos;
    // The grand total is fed from the cells in the same pass, not from the group figures, which
    // could not be combined for an average.
    std::vector<Acumulador> general(totales.size());
    for (size_t i = 0; i < datos.size(); ++i) {
        const QString v = datos[i].value(g);
        if (grupos.empty() || grupos.back().texto.compare(v, Qt::CaseInsensitive) != 0)
            grupos.push_back({v, std::vector<Acumulador>(totales.size())});
        for (size_t w = 0; w < totales.size(); ++w) {
            // A total without a column keeps its accumulator unused, so that index w means the
            // same total in every list.
            if (totales[w].columna < 0) continue;
            const QString celda = datos[i].value(totales[w].columna);
            grupos.back().acc[w].agrega(celda);
            general[w].agrega(celda);
        }
    }
    auto fila = [&](const QString& etiqueta, const QString& grupo, const std::vector<Acumulador>& acc) {
        QStringList f;
        for (int c = 0; c < columnas; ++c)
            f << QString();
        if (g < columnas) f[g] = etiqueta;
        for (size_t w = 0; w < totales.size(); ++w)
            if (totales[w].columna >= 0 && totales[w].columna < columnas) {
                // The code is used as given: unlike in CalcularSubtotales, one outside 1 to 5
                // leaves the cell empty.
                f[totales[w].columna] = acc[w].texto(totales[w].funcion);
                if (acc[w].desborda(totales[w].funcion)) r.desbordes.push_back({grupo, totales[w].columna});
            }
        return f;
    };
    for (const Grupo& gr : grupos)
        r.filas.push_back(
            fila(QStringLiteral("TOTAL ") + campoGrupo + QStringLiteral(": ") + gr.texto, gr.texto, gr.acc));
    r.filas.push_back(fila(QStringLiteral("TOTAL GENERAL"), QString(), general));
    return r;
}

// The old mark goes first, so a row's texts have at most one entry and color can stop at the first
// match.
void MarcasFilas::marcar(const QStringList& textos, long color) {
    quitar(textos);
    m_marcas.emplace_back(textos, color);
}

long MarcasFilas::color(const QStringList& textos) const {
    for (const auto& [t, c] : m_marcas)
        if (t == textos) return c;
    return -1;
}

void MarcasFilas::quitar(const QStringList& textos) {
    m_marcas.erase(
        std::remove_if(m_marcas.begin(), m_marcas.end(), [&](const auto& m) { return m.first == textos; }),
        m_marcas.end());
}

} // namespace datagrid
