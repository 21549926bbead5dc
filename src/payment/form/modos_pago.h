#pragma once
// The rules of the payment form that need no window: the mode of the run (its voucher type is
// `pago::FNTC`), the supplier preset of the command line and the twips arithmetic of the layout.
#include <QString>
#include <array>
#include <optional>

struct ModoPago {
    QString mTC = QStringLiteral("PG");
    bool mOrdenDePago = false;
    bool mSinMedios = false;
    bool mLiquidacion = false;
    QString caption = QStringLiteral("Pago a Proveedores");
    bool cmbOrdenVisible = false;
    // Caption of lblTitulo(4); empty keeps the designed one.
    QString lblTitulo4;
    // "@PGFP" asks for proforma payments.
    bool proforma = false;
};

// The mode from the additional parameter (case-insensitive, first match wins).
ModoPago ModoDesdeParametro(const QString& parametroAdicional);

// The supplier account after "@CLIENTE" in the command line, up to the next ";" or to the end
// of the text, "=" and "|" removed, trimmed; empty when there is none.
QString CuentaInicialDeLinea(const QString& lineaComando);

// Whether the proforma box is offered: the user may see proformas and the run is not an order
// mode, or it is the order mode with means.
bool ProformaVisible(bool verProforma, bool ordenDePago, const QString& parametroAdicional);

// The window layout on every resize, in twips. A window too low for the rules gives the tab control
// the room below it (the rules leave 1000 twips there) up to `tabMinimo`; the window's minimum size
// keeps that much.
struct MedidasFormulario {
    double formWidth = 0, formHeight = 0;
    double statusHeight = 0, encHeight = 0, toolbarHeight = 0, mensajeHeight = 0;
    double tabTop = 0;
    double saldosHeight = 0, label4Height = 0, label1Height = 0, label3Height = 0;
    double totalesHeight = 0, totalesWidth = 0;
    double detalle0Width = 0;
    // What each grid needs to show its title row, three lines and its horizontal scroll bar.
    double grid1Minimo = 0, grid2Minimo = 0;
    // Current sizes, kept when a rule gives a negative size, which the control refuses.
    double tabWidth = 0, tabHeight = 0;
    double lvwPendientesWidth = 0, lvwPendientesHeight = 0, grid1Width = 0, grid1Height = 0;
    double frmMediosWidth = 0, frmMediosHeight = 0, grid2Width = 0, grid2Height = 0;
    double lvwCreditosWidth = 0, lvwCreditosHeight = 0, mensajeWidth = 0;
};
struct Disposicion {
    double tabWidth = 0, tabHeight = 0;
    double lvwPendientesWidth = 0, lvwPendientesHeight = 0;
    double label4Width = 0, frmSaldosWidth = 0, frmSaldosTop = 0;
    double grid1Left = 0, grid1Width = 0, grid1Height = 0;
    double label1Left = 0, label1Width = 0;
    double frmMediosWidth = 0, frmMediosHeight = 0;
    double label2Width = 0, grid2Width = 0, grid2Height = 0;
    double label3Top = 0, lvwCreditosTop = 0, lvwCreditosHeight = 0, lvwCreditosWidth = 0;
    double label3Width = 0, totalesLeft = 0, totalesTop = 0;
    std::array<double, 8> detalleLeft{}, detalleTop{}, totRetLeft{}, totRetTop{};
    double mensajeTop = 0, mensajeWidth = 0;
    double chkManualTop = 0;
    double toolbarWidth = 0;
    // The lowest tab control that shows both grids' three lines with the totals under the means.
    double tabMinimo = 0;
    // Sizes that came out negative, left as they were.
    int omitidas = 0;
};
// `chkManualDesdeAbajo`: the check box stays this many twips above the means tab's bottom.
Disposicion CalculaDisposicion(const MedidasFormulario& m, double chkManualDesdeAbajo = 735);
