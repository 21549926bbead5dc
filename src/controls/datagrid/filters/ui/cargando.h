#pragma once
// While the dialog fills its own controls, their change signals are not a user's edit.
#include "controls/datagrid/filters/ui/frm_filtro.h"

struct Cargando {
    explicit Cargando(frmFiltro* f) : m_f(f) { ++m_f->m_cargando; }
    ~Cargando() { --m_f->m_cargando; }
    Cargando(const Cargando&) = delete;
    Cargando& operator=(const Cargando&) = delete;

private:
    frmFiltro* m_f;
};
