/*
 * Builds two things for the means-of-payment form: the accounts its box takes, read from
 * ma_cuentas, and the layout of the means grid. One SQL condition selects the accounts, and a
 * single pass over the rows fills three texts that run in parallel. Captions and sample lengths
 * sit in a fixed table; the grid set-up turns a sample into a width through the measuring function
 * the caller passes. That set-up is queued as small steps and then run under one error treatment.
 */
#include "payment/accounts/medios_de_pago.h"

#include "payment/modelo/controles_pago.h"

#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <vector>

namespace ast {

// The outer parentheses make the test on CodigoOpcional apply to both halves of the OR; without
// them AND would bind to the card half alone. ISNULL turns a null code into '', so null and blank
// codes are both left out. A 'TJ' account with CODIGO 211 passes, one with 111 does not.
QString CondicionCuentasMedios() {
    return QStringLiteral("(MedioDePago IN ('EF','CH','DB','DC','RI','RB','RG','RO' ) or (MedioDePago ='TJ' AND "
                          "LEFT(CODIGO,1) = '2')) AND LTRIM(RTRIM(ISNULL(CodigoOpcional, ''))) <> '' ");
}

QString ListaMediosDePago(QString& ayuda, QString& codigos) {
    ayuda.clear();
    codigos.clear();
    db::Recordset rs;
    // The same accounts as the F5 list: a refusal never names a code the box would not take.
    gDB().AbrirRecordset(QStringLiteral("Select Codigo,CodigoOpcional,Descripcion from ma_cuentas where ") +
                             CondicionCuentasMedios() + QStringLiteral(" order by CodigoOpcional"),
                         rs);
    QString lista;
    // A closed recordset gives an empty list, and the two output texts stay as cleared above.
    if (rs.State() == db::adStateClosed) return lista;
    ExtFunciones& f = gFunciones();
    while (!rs.Eof()) {
        const QString opcional = f.CampoATexto(rs[QStringLiteral("CodigoOpcional")].Value());
        if (!opcional.trimmed().isEmpty()) {
            ayuda += opcional + QStringLiteral(": ") +
                     f.CampoATexto(rs[QStringLiteral("Descripcion")].Value()) + QStringLiteral("\r\n");
            lista += QStringLiteral(" , ") + opcional;
            codigos += QStringLiteral(" , ") + f.CampoATexto(rs[QStringLiteral("Codigo")].Value());
        }
        rs.MoveNext();
    }
    gDB().CierraRecordset(rs);
    return lista;
}

} // namespace ast

namespace ModMediosDePago {

namespace {

// Both widths count letters X, not pixels. A 0 means an empty sample, which the set-up turns into
// width 0.
struct ColumnaMP {
    const char* titulo;
    int angosta;
    int ancha;
};

// Columns 9 to 11 and 13 to 17 are hidden (no sample).
const ColumnaMP kColumnas[18] = {
    {"Cpte", 6, 6},
    {"Descripción", 23, 23},
    {"Cod.Bco.", 4, 6},
    {"Banco", 4, 16},
    {"Serie", 4, 4},
    {"Numero", 5, 8},
    {"Vencimiento", 7, 10},
    {"Importe", 14, 14},
    {"Clearing", 3, 6},
    {"SocioNro", 0, 0},
    {"CuponNro", 0, 0},
    {"Cuotas", 0, 0},
    {"Autorizacion/Bco.Destino", 21, 21},
    {"Observaciones", 0, 0},
    {"AuxCuentaOrigen", 0, 0},
    {"AuxMedioDePago", 0, 0},
    {"Moneda", 0, 0},
    {"Cotizacion", 0, 0},
};

} // namespace

QString TituloColumnaMP(int columna) {
    return columna >= 0 && columna < 18 ? QString::fromUtf8(kColumnas[columna].titulo) : QString();
}

// The Banco column gives 16 letters when wide and 4 when narrow; an index outside 0 to 17 gives an
// empty text.
QString MuestraColumnaMP(int columna, bool ancha) {
    if (columna < 0 || columna >= 18) return {};
    return QString(ancha ? kColumnas[columna].ancha : kColumnas[columna].angosta, QLatin1Char('X'));
}

void InicializaGridsMP(GrillaPago& grilla, const std::function<int(const QString&)>& anchoTexto) {
    // Progress number for the error text: 0 until the grid has its size, then 1, then one more per
    // caption written. If the earlier steps went well, a failure in the third caption (column 4)
    // reports 3.
    int paso = 0;
    bool ancha = true;
    std::vector<platform::StepRunner::Step> pasos;
    pasos.push_back([&] { ancha = grilla.Width() > 8000; });
    pasos.push_back([&] { grilla.Clear(); });
    pasos.push_back([&] {
        grilla.setRows(2);
        grilla.setCols(18);
        paso = 1;
    });
    // The steps are queued here and run at the end, so they copy `c`; a reference to it would
    // dangle once the loop is over.
    for (int c : {0, 1, 4, 5, 6, 7, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}) {
        // Width and title are steps of their own: an ignored width still gets its title.
        pasos.push_back([&, c] {
            const QString muestra = MuestraColumnaMP(c, ancha);
            grilla.setColWidth(c, muestra.isEmpty() ? 0 : anchoTexto(muestra));
        });
        pasos.push_back([&, c] {
            grilla.setTextArray(c, TituloColumnaMP(c));
            ++paso;
        });
    }
    platform::StepRunner runner([&](const platform::VbError& e) {
        return gDB().TratamientoErrores(
            e, std::nullopt, QStringLiteral("InicializaGridsMP NroErr% = ") + QString::number(paso));
    });
    runner.run(pasos);
}

} // namespace ModMediosDePago
