/*
 * Turns the start-up text into the payment form's mode and supplier account, and computes the
 * window layout as plain numbers. No function touches a control or keeps state between calls: the
 * caller passes measures in and applies the returned values. In CalculaDisposicion each value
 * builds on earlier ones, from the tab's size to the lists and grids and then to the totals beside
 * them, so the order of its statements matters.
 */
#include "payment/form/modos_pago.h"

#include "ext/ext_funciones.h"

#include <algorithm>

ModoPago ModoDesdeParametro(const QString& parametro) {
    ModoPago m;
    const auto tiene = [&](const char* palabra) {
        return parametro.contains(QLatin1String(palabra), Qt::CaseInsensitive);
    };
    // Settlement changes only its flag, the caption and the order combo; the type stays "PG" and
    // mOrdenDePago stays false. A text with none of the three words keeps all the defaults.
    if (tiene("OPGLiquidacion")) {
        m.mLiquidacion = true;
        m.caption = QStringLiteral("Liquidacion de Ordenes de Pago");
        m.cmbOrdenVisible = true;
    } else if (tiene("OPGConMedios")) {
        m.mTC = QStringLiteral("OPG");
        m.mOrdenDePago = true;
        m.caption = QStringLiteral("Carga de Ordenes de Pago");
        m.lblTitulo4 = QStringLiteral("O.de Pago:");
    } else if (tiene("OPGSinMedios")) {
        m.mTC = QStringLiteral("OPG");
        m.mOrdenDePago = true;
        m.mSinMedios = true;
        m.caption = QStringLiteral("Carga de Ordenes de Pago");
        m.lblTitulo4 = QStringLiteral("O.de Pago:");
    }
    // Tested outside the chain above, so it combines with every mode: "OPGSinMedios@PGFP" sets
    // both mSinMedios and proforma.
    m.proforma = tiene("@PGFP");
    return m;
}

QString CuentaInicialDeLinea(const QString& linea) {
    static const QString marca = QStringLiteral("@CLIENTE");
    const int p = linea.indexOf(marca, 0, Qt::CaseInsensitive);
    if (p < 0) return {};
    const int desde = p + marca.size();
    // The search starts at the mark, so a ";" before it does not end the account. In
    // "X;@CLIENTE=123;Y" the mark is at 2, the value starts at 10 and ends at 14, and "=123"
    // becomes "123".
    const int fin = linea.indexOf(QLatin1Char(';'), p);
    // Without ";" the account runs to the end of the text.
    QString valor = fin < 0 ? linea.mid(desde) : linea.mid(desde, fin - desde);
    return gFunciones().QuitaCaracteres(valor, QStringLiteral("="), QStringLiteral("|")).trimmed();
}

bool ProformaVisible(bool verProforma, bool ordenDePago, const QString& parametro) {
    return verProforma &&
           (!ordenDePago || parametro.contains(QLatin1String("OPGConMedios"), Qt::CaseInsensitive));
}

Disposicion CalculaDisposicion(const MedidasFormulario& m, double chkManualDesdeAbajo) {
    Disposicion d;
    // A negative size is refused by the control: it keeps the size it had.
    const auto tamano = [&d](double valor, double actual) {
        if (valor >= 0) return valor;
        ++d.omitidas;
        return actual;
    };
    d.tabWidth = tamano(m.formWidth, m.tabWidth);
    // Never lower than what shows three lines of each grid (and the totals under the means): a
    // grid kept at its old height ran past the window with no scroll bar.
    d.tabMinimo = std::max({m.grid2Minimo + m.totalesHeight + 1200, m.grid1Minimo + m.label1Height + 600,
                            m.saldosHeight + m.label4Height + 700});
    // With a form height of 9000 and bars adding up to 2800, the rule gives 9000 - 2800 - 1000 =
    // 5200; if tabMinimo is 5600, the tab takes 5600 and uses part of the 1000 twips left below.
    d.tabHeight = std::max(
        m.formHeight - m.statusHeight - m.encHeight - m.toolbarHeight - m.mensajeHeight - 1000, d.tabMinimo);
    // The list and the grid share the tab's width: at 12000 the list is 5700 wide, and the grid
    // runs from 6000 to 11700.
    d.lvwPendientesWidth = tamano(d.tabWidth / 2 - 300, m.lvwPendientesWidth);
    d.lvwPendientesHeight =
        tamano(d.tabHeight - (m.saldosHeight + m.label4Height + 700), m.lvwPendientesHeight);
    d.label4Width = d.lvwPendientesWidth;
    d.frmSaldosWidth = d.lvwPendientesWidth;
    d.frmSaldosTop = d.lvwPendientesHeight + 600;
    d.grid1Left = d.lvwPendientesWidth + 300;
    d.grid1Width = tamano(d.tabWidth / 2 - 300, m.grid1Width);
    d.grid1Height = tamano(d.tabHeight - m.label1Height - 600, m.grid1Height);
    d.label1Left = d.grid1Left;
    d.label1Width = d.grid1Width;
    d.frmMediosWidth = d.tabWidth;
    d.frmMediosHeight = tamano(d.tabHeight - m.statusHeight - 300, m.frmMediosHeight);
    d.label2Width = d.tabWidth;
    d.grid2Width = d.tabWidth;
    // Subtracts the same 1200 that tabMinimo adds, so the grid never falls below grid2Minimo. The
    // two figures must change together; the same holds for the 600 of grid 1 and the 700 of the
    // pending list.
    d.grid2Height = tamano(d.tabHeight - (m.totalesHeight + 1200), m.grid2Height);
    d.label3Top = d.grid2Height + m.label3Height;
    d.lvwCreditosTop = d.label3Top + m.label3Height;
    d.lvwCreditosHeight = m.totalesHeight;
    d.lvwCreditosWidth = d.frmMediosWidth / 2;
    d.label3Width = d.lvwCreditosWidth;
    d.totalesLeft = d.lvwCreditosWidth;
    d.totalesTop = d.lvwCreditosTop;
    d.detalleLeft[0] = d.totalesLeft + m.totalesWidth + 100;
    d.detalleTop[0] = d.totalesTop + 150;
    // Eight rows, 240 twips apart: the first is 150 below the top of the totals, the last 1830.
    for (size_t i = 1; i < 8; ++i) {
        d.detalleLeft[i] = d.detalleLeft[0];
        d.detalleTop[i] = d.detalleTop[i - 1] + 240;
    }
    d.totRetTop[0] = d.detalleTop[0];
    d.totRetLeft[0] = d.detalleLeft[0] + m.detalle0Width + 20;
    // Each amount takes its top from the previous label plus the same 240, which puts it level
    // with its own label. The label tops must therefore be filled first.
    for (size_t i = 1; i < 8; ++i) {
        d.totRetTop[i] = d.detalleTop[i - 1] + 240;
        d.totRetLeft[i] = d.detalleLeft[0] + m.detalle0Width + 20;
    }
    d.mensajeTop = d.tabHeight + m.tabTop + 20;
    d.mensajeWidth = d.tabWidth;
    // The manual-withholdings box stays on the means tab, above its bottom edge.
    d.chkManualTop = d.tabHeight - chkManualDesdeAbajo;
    d.toolbarWidth = d.tabWidth;
    return d;
}
