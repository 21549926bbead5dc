// What the order takes that another station may take too: the credits it applies, the own cheques
// it issues and the cheques it pays out of the portfolio. Read again under the save's lock, after
// every question of the save and before anything is written: what the screen showed may have been
// taken meanwhile.
#include "payment/saving/grabacion_pago.h"
#include "payment/saving/numeracion_comun.h"

#include "payment/accounts/chequeras.h"
#include "payment/accounts/cuentas_medios.h"
#include "payment/accounts/tipos_credito.h"
#include "payment/modelo/formulario_pago.h"

#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"

#include <algorithm>
#include <optional>
#include <vector>

using platform::Currency;

namespace pago {

namespace {

// One credit of the supplier and what the order applies of it, all its lines together.
struct CreditoTomado {
    QString tc, suc, nro, let;
    Currency importe;
};

QString nombreBanco(const QString& banco) {
    return gFunciones()
        .CampoATexto(gDB().DatosTabla(QStringLiteral("V_TA_BANCOS"), banco, QStringLiteral("DESCRIPCION"),
                                      QStringLiteral("IDBANCO"), 8, QString(), true, false))
        .trimmed();
}

} // namespace

void GrabacionPago::verificaExistencias() {
    GrillaPago& g = m_f.MSFlexGrid2();
    const QString cuenta = campo("CABCUENTA").trimmed();
    std::vector<CreditoTomado> creditos;
    for (int i = 1; i < g.Rows(); ++i) {
        auto celda = [&](int c) { return g.TextMatrix(i, c).trimmed(); };
        const QString codigo = celda(0);
        if (codigo.isEmpty()) continue;
        if (ast::EsTipoCredito(codigo)) {
            const Currency importe = aImporte(celda(7));
            if (importe <= Currency()) continue;
            CreditoTomado c{codigo.left(4), celda(5).mid(0, 4), celda(5).mid(4, 8), celda(4), importe};
            auto mismo = std::find_if(creditos.begin(), creditos.end(), [&](const CreditoTomado& o) {
                return o.tc.compare(c.tc, Qt::CaseInsensitive) == 0 && o.suc == c.suc && o.nro == c.nro &&
                       o.let.compare(c.let, Qt::CaseInsensitive) == 0;
            });
            if (mismo == creditos.end())
                creditos.push_back(c);
            else
                mismo->importe += importe;
            continue;
        }
        bool cheque = false, propio = false;
        paso([&] {
            QString descripcion, cuentaBanco;
            cheque = ModMediosDePago::EsCuentaCheque(codigo, descripcion, QString());
            propio = cheque && ast::EsCuentaBancoCheque(codigo, cuentaBanco, QString(), descripcion);
        });
        // A cheque of series "*" goes without a number: nothing to take twice. One without a bank
        // is refused by the entry with its own message.
        const QString banco = celda(2);
        if (!cheque || celda(5).isEmpty() || banco.isEmpty()) continue;
        if (propio) {
            const std::optional<QString> numero = ast::LeeNumeroCheque(celda(5));
            if (!numero) continue;
            const QString id = celda(4) + QLatin1Char('-') + *numero;
            bool emitido = false;
            QString orden, nombre;
            paso([&] {
                emitido = ast::ExisteChequeEmitido(ast::ObtieneCuentaBancoCheque(banco, true, false), id, &orden);
                if (emitido) nombre = nombreBanco(banco);
            });
            if (emitido)
                falla(QStringLiteral("El cheque ") + id +
                          (nombre.isEmpty() ? QString() : QStringLiteral(" del ") + nombre) +
                          QStringLiteral(" ya fue emitido en la orden ") + orden + QLatin1Char('.'),
                      platform::mb::Critical, QStringLiteral("Atencion"));
            continue;
        }
        const QString id = celda(4) + QLatin1Char('-') + celda(5);
        bool enCartera = true;
        paso([&] {
            db::Recordset rs;
            enCartera = ast::BuscaChequeEnCartera(banco, id, rs, Currency());
            if (rs.State() != db::adStateClosed) rs.Close();
        });
        if (!enCartera)
            falla(QStringLiteral("El cheque ") + id + QStringLiteral(" ya no está en cartera."),
                  platform::mb::Critical, QStringLiteral("Atencion"));
    }
    // A credit's balance under its own letter: under another letter the same number is another
    // voucher.
    for (const CreditoTomado& c : creditos) {
        Currency saldo;
        paso([&] {
            db::Recordset rs;
            rs.Open(QStringLiteral("Select Saldo from CO_Cptes_Creditos_Pendientes where Cuenta = ? AND TC = ? "
                                   "AND SUCURSAL = ? AND NUMERO = ? AND LETRA = ?"),
                    {cuenta, ast::detalle::codigo4(c.tc), c.suc, c.nro, c.let}, gDB().gCnn);
            if (!rs.Eof()) saldo = platform::CCur(rs.Fields(QStringLiteral("Saldo")).Value());
            rs.Close();
        });
        if (saldo < c.importe)
            falla(QStringLiteral("El credito ") + c.tc + QLatin1Char(' ') + c.suc + QLatin1Char('-') + c.nro +
                      QLatin1Char(' ') + c.let + QStringLiteral(" tiene saldo ") +
                      ModGlobal::FmtMoneda(saldo, -1, true) + QStringLiteral(": fue aplicado por otra orden."),
                  platform::mb::Critical, QStringLiteral("Atencion"));
    }
}

} // namespace pago
