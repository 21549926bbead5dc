#pragma once
// Sums of a few amount columns over a grid's lines (from line 1), kept line by line: a tick that
// adds a line reads that line, not the thousands before it. Each cell reads as the totals read
// it (TextoAImporte under the current regional settings).
#include "payment/modelo/controles_pago.h"

#include "platform/currency.h"

#include <QChar>
#include <array>
#include <vector>

class SumasGrilla {
public:
    static constexpr int kMaxColumnas = 3;
    explicit SumasGrilla(std::vector<int> columnas);

    // Brings the sums to `g` as it stands (reading only the lines changed since the last call on
    // the same grid); false when a line's cell could not be read, and the sums say nothing.
    bool alDia(const GrillaPago& g);
    // The column's sum, when no sum taken line after line in any order can pass an amount's limit
    // (the sum of the absolute values fits): then it is what adding the lines one by one gives.
    std::optional<platform::Currency> suma(int cual) const;
    // The sum of the column's absolute values, and one line's value.
    __int128 absolutos(int cual) const { return m_absolutos[size_t(cual)]; }
    // The column's sum held wide (valid after alDia returned true), whatever its size.
    __int128 sumaAncha(int cual) const { return m_sumas[size_t(cual)]; }
    platform::Currency valor(int fila, int cual) const;

private:
    struct Linea {
        std::array<int64_t, kMaxColumnas> v{};
        bool sucia = true;
        bool contada = false; // its values are in the sums
        bool error = false;
    };
    void rehace(const GrillaPago& g);
    void ensucia(int fila);
    void quita(Linea& l);
    void lee(const GrillaPago& g, int fila);

    std::vector<int> m_columnas;
    const GrillaPago* m_grilla = nullptr;
    std::optional<quint64> m_marca;
    QChar m_decimal, m_miles;
    int m_digitos = -1;
    std::vector<Linea> m_lineas;
    std::vector<int> m_sucias;
    std::vector<GrillaPago::CambioLinea> m_cambios;
    std::array<__int128, kMaxColumnas> m_sumas{}, m_absolutos{};
    int m_errores = 0;
};
