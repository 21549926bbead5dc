/*
 * Keeps running totals of up to three amount columns by remembering, for each grid line, the
 * values it last added. A call to alDia replays the grid's changes since the stored mark, flags
 * the lines they touch and reads just those again; when the replay cannot be relied on, rehace
 * starts from nothing and every line is read. Since suma and valor answer from this stored state,
 * alDia has to run first.
 */
#include "payment/modelo/sumas_grilla.h"

#include "ext/ext_funciones.h"
#include "platform/errors.h"
#include "platform/regional.h"

#include <algorithm>
#include <limits>

using platform::Currency;

namespace {

// Widened before the sign changes: the lowest int64_t has no positive counterpart in 64 bits.
__int128 absoluto(int64_t v) {
    return v < 0 ? -__int128(v) : __int128(v);
}

} // namespace

SumasGrilla::SumasGrilla(std::vector<int> columnas) : m_columnas(std::move(columnas)) {
    if (m_columnas.size() > size_t(kMaxColumnas)) m_columnas.resize(size_t(kMaxColumnas));
}

std::optional<Currency> SumasGrilla::suma(int cual) const {
    // No partial sum can exceed the total of absolute values, so the narrowing below loses
    // nothing. Amounts of max, 1 and -1 add up to max, yet give no value here because adding 1 to
    // max first would overflow.
    if (m_errores > 0 || m_absolutos[size_t(cual)] > __int128(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
    return Currency::fromRaw(int64_t(m_sumas[size_t(cual)]));
}

Currency SumasGrilla::valor(int fila, int cual) const {
    if (fila < 1 || size_t(fila) >= m_lineas.size()) return {};
    return Currency::fromRaw(m_lineas[size_t(fila)].v[size_t(cual)]);
}

void SumasGrilla::rehace(const GrillaPago& g) {
    m_grilla = &g;
    m_marca = g.Marca();
    // Entry 0 stands for the heading line: it exists even for an empty grid and is never read.
    m_lineas.assign(size_t(std::max(g.Rows(), 1)), Linea{});
    m_lineas[0].sucia = false;
    m_sucias.clear();
    for (int f = 1; f < int(m_lineas.size()); ++f)
        m_sucias.push_back(f);
    m_sumas = {};
    m_absolutos = {};
    m_errores = 0;
}

void SumasGrilla::ensucia(int fila) {
    Linea& l = m_lineas[size_t(fila)];
    // The flag keeps a line from entering m_sucias twice.
    if (l.sucia) return;
    l.sucia = true;
    m_sucias.push_back(fila);
}

// Takes back exactly what lee added; a line not yet read changes no total.
void SumasGrilla::quita(Linea& l) {
    if (l.error) --m_errores;
    if (l.contada)
        for (size_t c = 0; c < m_columnas.size(); ++c) {
            m_sumas[c] -= l.v[c];
            m_absolutos[c] -= absoluto(l.v[c]);
        }
    l.v = {};
    l.contada = l.error = false;
}

void SumasGrilla::lee(const GrillaPago& g, int fila) {
    Linea& l = m_lineas[size_t(fila)];
    quita(l);
    l.sucia = false;
    // Filled apart from the totals, so a failure in a later column leaves no half-counted line.
    std::array<int64_t, kMaxColumnas> v{};
    try {
        for (size_t c = 0; c < m_columnas.size(); ++c)
            v[c] = gFunciones().TextoAImporte(g.TextMatrix(fila, m_columnas[c])).raw();
    } catch (const platform::VbError&) {
        // The caller reads the grid its own way and meets the error there.
        l.error = true;
        ++m_errores;
        return;
    }
    l.v = v;
    l.contada = true;
    for (size_t c = 0; c < m_columnas.size(); ++c) {
        m_sumas[c] += v[c];
        m_absolutos[c] += absoluto(v[c]);
    }
}

bool SumasGrilla::alDia(const GrillaPago& g) {
    const auto& rs = platform::RegionalSettings::current();
    // The same cell text can read as another amount under other separators, so a change there
    // invalidates every line.
    bool desdeCero = m_grilla != &g || !m_marca || m_decimal != rs.decimalSeparator ||
                     m_miles != rs.thousandsSeparator || m_digitos != rs.currencyDigits;
    m_decimal = rs.decimalSeparator;
    m_miles = rs.thousandsSeparator;
    m_digitos = rs.currencyDigits;
    if (!desdeCero) {
        m_cambios.clear();
        const std::optional<quint64> hasta = g.CambiosDesde(*m_marca, m_cambios);
        desdeCero = !hasta;
        bool mueve = false; // lines moved: the list of changed lines is made again
        for (const GrillaPago::CambioLinea& c : m_cambios) {
            if (desdeCero) break;
            const int n = int(m_lineas.size());
            switch (c.tipo) {
            case GrillaPago::CambioLinea::Celda:
                if (c.fila >= 1 && c.fila < n &&
                    std::find(m_columnas.begin(), m_columnas.end(), c.columna) != m_columnas.end())
                    ensucia(c.fila);
                break;
            case GrillaPago::CambioLinea::Inserta:
                if (c.fila < 1 || c.fila > n) {
                    desdeCero = true;
                    break;
                }
                m_lineas.insert(m_lineas.begin() + c.fila, Linea{});
                // With n = 5, an insert at 5 only appends, while one at 3 shifts later lines and
                // makes the numbers in m_sucias stale.
                if (c.fila == n)
                    m_sucias.push_back(c.fila);
                else
                    mueve = true;
                break;
            case GrillaPago::CambioLinea::Quita:
                if (c.fila < 1 || c.fila >= n) {
                    desdeCero = true;
                    break;
                }
                // Must precede the erase, or the line's values would stay in the totals.
                quita(m_lineas[size_t(c.fila)]);
                m_lineas.erase(m_lineas.begin() + c.fila);
                mueve = true;
                break;
            }
        }
        if (!desdeCero) {
            m_marca = hasta;
            if (mueve) {
                m_sucias.clear();
                // The flags moved with their lines, so the current numbers come from them.
                for (int f = 1; f < int(m_lineas.size()); ++f)
                    if (m_lineas[size_t(f)].sucia) m_sucias.push_back(f);
            }
            desdeCero = int(m_lineas.size()) != std::max(g.Rows(), 1);
        }
    }
    if (desdeCero) rehace(g);
    for (int f : m_sucias)
        if (f < int(m_lineas.size()) && m_lineas[size_t(f)].sucia) lee(g, f);
    m_sucias.clear();
    // An unreadable line stays counted from call to call until it is read again, removed or
    // rebuilt.
    return m_errores == 0;
}
