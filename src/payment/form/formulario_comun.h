#pragma once
// The form logic both payment forms share, the window (FrmMvPagos) and the one without a window
// (FormularioMemoria): the pending-voucher and credit lists and their events, the lines they
// write in the grids, cheques from portfolio, the liquidation's order list and the lookups. The
// libraries below the form see it only through FormularioPago.
#include "payment/form/servicios_pago.h"
#include "payment/modelo/formulario_pago.h"

#include <QHash>

class FormularioPagoComun : public FormularioPago {
public:
    // The program-wide services (gServiciosPago) unless the form holds its own.
    ServiciosPago& serviciosPago() override;

    // frm_mvpagos_listas.cpp, frm_mvpagos_creditos.cpp, frm_mvpagos_cheques.cpp
    void CargaLvwPendientes() override;
    void CargaLvwCreditos() override;
    void AgregaGridMP(bool rapido, int fila) override;
    QString AgregaCheque(const QString& banco, const QString& cheque, platform::Currency importe) override;
    bool CH_YaCargado(const QString& banco, const QString& cheque) override;
    bool CpteDuplicado(const QString& clave, int fila) override;
    bool PagoCpteMPDuplicado(const QString& cuenta, const QString& banco, const QString& serie,
                             const QString& numero, int& fila) override;
    void LvwPendientes_ItemCheck(int indice) override;
    void LvwPendientes_Click() override;
    void LvwPendientes_ColumnClick(int columna) override;
    void LvwCreditos_ItemCheck(int indice) override;
    void LvwCreditos_Click() override;
    void LvwCreditos_ColumnClick(int columna) override;
    bool AgregaGridCpte(const QString& tco, const QString& suc, const QString& nro, const QString& letra,
                        bool rapido, db::Recordset* lrTmp = nullptr, bool* interrumpido = nullptr) override;
    bool CpteDuplicado(const QString& tco, const QString& suc, const QString& nro, const QString& letra,
                       int& enFila) override;
    void CpteVaciaLinea(int enFila) override;
    void AgregaGridMP(const QString& tco, const QString& suc, const QString& nro, const QString& letra,
                      bool rapido, db::Recordset* lrTmp = nullptr) override;
    bool CpteMPVaciaLinea(int enFila) override;
    using FormularioPago::CpteMPDuplicado;
    bool CpteMPDuplicado(const QString& tco, const QString& banco, const QString& cheque, int& enFila,
                         const QString& importe) override;
    bool CH_YaCargado(int& linea, const QString& numeroCpte) override;

    // asignar_datos_opg.cpp, cmb_orden.cpp, cmd_consultar.cpp
    void AsiganarDatosOPG() override;
    void CmbOrden_Click() override;
    void CmbOrden_LostFocus() override;
    void CmbOrden_KeyPress(int& KeyAscii) override;
    void CmdConsultar() override;
    // Validates the field only.
    void CampoTeclaAbajo(int indice, int KeyCode, int Shift) override;
    // Validates and writes the cell; Down moves one line.
    void EditorTeclaAbajo(CajaTexto& editor, int KeyCode, int Shift) override;

private:
    // The documents grid's lines by their key (type, branch, number, letter in upper case): the
    // first line of each. True while `revision` is the grid's for those four columns.
    struct ClavesCpte {
        QHash<QString, int> filas;
        quint64 revision = 0;
        bool vigente = false;
    } m_clavesCpte;
    const ClavesCpte* clavesCpte(GrillaPago& g);
    // A line just written at the end of the grid joins the index without reading the others.
    void anotaClaveCpte(GrillaPago& g, int fila, bool alDia);
};
