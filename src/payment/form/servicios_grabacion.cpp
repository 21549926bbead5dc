// Saving and numbering: a save is refused until the save routine is in.
#include "payment/form/servicios_pago.h"

#include "payment/form/modos_pago.h"

#include "core/suite_programs.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"

namespace {

QString literal(const QString& valor) {
    return gDB().SQLValue(valor, QStringLiteral("'")).toString();
}

} // namespace

void ServiciosPago::ActualizarDatos(FormularioPago& f) {
    platform::MsgBox(QStringLiteral("La grabación de pagos todavía no está disponible."),
                     platform::mb::Exclamation, QStringLiteral("Aviso al Operador"));
    f.estado().mErrorValidacion = true;
}

void ServiciosPago::AsignarNumeroComprobante(FormularioPago& f) {
    f.estado().mTC = FNTC(f);
}

QString ServiciosPago::FNTC(const FormularioPago& f) {
    const EstadoPago& e = f.estado();
    return TipoComprobante(e.mProforma, e.mOrdenDePago, e.mSinMedios);
}

void ServiciosPago::Obtener_Nro_Comprobante(const QString& tc, QString& sucursal, QString& numero,
                                            QString& letra, bool, bool, const QString&, const QString&,
                                            bool) {
    if (tc.trimmed().isEmpty()) return;
    // The next number after the highest of the type, branch and letter already stored.
    const QString suc = sucursal.trimmed().isEmpty() ? QStringLiteral("0001") : sucursal.trimmed();
    const QString let = letra.trimmed().isEmpty() ? QStringLiteral("X") : letra.trimmed();
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT MAX(Numero) AS ULTIMO FROM V_MV_CPTE WHERE TC = ") +
                             literal(tc.trimmed()) + QStringLiteral(" AND sucursal = ") + literal(suc) +
                             QStringLiteral(" AND Letra = ") + literal(let),
                         rs);
    qint64 ultimo = numero.trimmed().toLongLong();
    if (rs.State() != db::adStateClosed && !rs.Eof())
        ultimo =
            std::max(ultimo, gFunciones().CampoATexto(rs[QStringLiteral("ULTIMO")].Value()).toLongLong());
    gDB().CierraRecordset(rs);
    sucursal = suc;
    numero = QString::number(ultimo + 1).rightJustified(8, QLatin1Char('0'));
    letra = let;
}
