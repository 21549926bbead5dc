// The parameter prompt's choices made without a window.
#include "controls/datagrid/filters/parametros_vista.h"

#include <gtest/gtest.h>

using namespace datagrid::filtros;

TEST(ParametrosVista, CriterioConElQueAbre) {
    const Criterio fechaMes{"FECHA", "RELATIVO", "MES_ACTUAL", "Y"};
    const Criterio cuentaVacia{"CUENTA", "=", " ", "Y"};
    const Criterio tcFc{"TC", "=", "FC", ""};
    const Criterio otraRelativa{"FECHA_ALTA", " relativo ", "", "Y"};
    const struct {
        std::vector<Criterio> criterios;
        int esperado;
    } casos[] = {
        {{fechaMes, cuentaVacia, tcFc}, 1}, // the first still waiting for a value
        {{fechaMes, tcFc, cuentaVacia}, 2},
        {{fechaMes, tcFc}, 1},         // all answered: the first that is not relative
        {{fechaMes, otraRelativa}, 0}, // all relative (a blank one too): the first
        {{}, -1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(PrimerParametro(c.criterios), c.esperado) << c.criterios.size();
}

TEST(ParametrosVista, Titulo) {
    EXPECT_EQ(TituloParametros(QStringLiteral(" Por proveedor ")),
              QStringLiteral("Parametros de consulta - Por proveedor"));
    EXPECT_EQ(TituloParametros(QStringLiteral("  ")), QStringLiteral("Parametros de consulta"));
}

TEST(ParametrosVista, LugarDelEditor) {
    // Taller cell: centred, the odd pixel dropped.
    EXPECT_EQ(LugarEditorValor(QRect(100, 40, 80, 27), 20), QRect(100, 43, 80, 20));
    // Lower cell: the editor's top on the cell's top.
    EXPECT_EQ(LugarEditorValor(QRect(100, 40, 80, 15), 20), QRect(100, 40, 80, 20));
    // A column of no width: no place.
    EXPECT_TRUE(LugarEditorValor(QRect(100, 40, 0, 15), 20).isNull());
}
