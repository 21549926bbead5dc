// The closed bank-reconciliation check of a statement list: no entry line may fall inside the
// period of a closed reconciliation of its account.
#include "payment/saving/grabacion.h"
#include "payment/saving/numeracion_comun.h"

#include "payment/accounts/centros_costo.h"

#include "core/modglobal_errors.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/dates.h"
#include "platform/dialogs.h"

#include <QHash>

namespace ModConciliaciones {

namespace {

QString texto(const db::Recordset& rs, const char* columna) {
    return gFunciones().CampoATexto(rs.Fields(QString::fromLatin1(columna)).Value()).trimmed();
}

// The literal a date value of the statement stands for: the same date in the one date form.
QString literalFecha(const QString& valor) {
    if (const std::optional<QDate> fecha = platform::FechaGuardada(QVariant(valor)))
        return db::sqlDateLiteral(QDateTime(*fecha, QTime(0, 0)));
    return ast::detalle::lit(valor);
}

// The refusal of one statement, empty when it passes. `vistas` keeps the answer of each account
// and date already looked at in this list.
QString revisa(const QString& sentencia, QHash<QString, QString>& vistas) {
    if (!sentencia.contains(QLatin1String("INSERT INTO MV_ASIENTOS"), Qt::CaseInsensitive)) return {};
    // Read with the statement reader: quoted commas and doubled apostrophes shift nothing, and
    // every column, the last one included, is found.
    const auto s = ccosto::LeeSentenciaInsert(sentencia);
    if (!s || !s->columnas.join(u',').contains(QLatin1String("CUENTA"), Qt::CaseInsensitive)) return {};
    if (!s->literal(QStringLiteral("CUENTA"))) return {};
    const QString cuenta = s->valor(QStringLiteral("CUENTA"));
    const QString fecha = literalFecha(s->valor(QStringLiteral("Fecha")));
    const QString clave = cuenta + QChar(0) + fecha;
    if (const auto vista = vistas.constFind(clave); vista != vistas.constEnd()) return *vista;
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM VT_CUENTAS_CONC  with(nolock)  WHERE CUENTA=") +
                ast::detalle::lit(cuenta) + QStringLiteral(" AND FECHAD<=") + fecha +
                QStringLiteral(" AND FECHAH>=") + fecha,
            gDB().gCnn);
    QString mensaje;
    if (!rs.Eof()) {
        auto dia = [&](const char* c) {
            const QVariant v = rs.Fields(QString::fromLatin1(c)).Value();
            const std::optional<QDate> fecha = platform::FechaGuardada(v);
            return fecha ? fecha->toString(QStringLiteral("dd/MM/yyyy")) : gFunciones().CampoATexto(v);
        };
        mensaje =
            QStringLiteral("La cuenta ") + cuenta.trimmed() +
            QStringLiteral(" se encuentra en la Conciliación Nro ") + texto(rs, "IDCONCILIACION") +
            QStringLiteral(" (") + dia("FECHAD") + QStringLiteral(" - ") + dia("FECHAH") +
            QStringLiteral(") la misma se encuentra finalizada, por lo que su acción será cancelada.  Para "
                           "completarla deberá solicitar la apertura momentanea de dicha conciliación");
    }
    rs.Close();
    vistas.insert(clave, mensaje);
    return mensaje;
}

} // namespace

bool ValidaCuentasConc(const QStringList& sentencias, QString* mensaje) {
    QHash<QString, QString> vistas;
    for (const QString& s : sentencias) {
        for (;;) {
            try {
                const QString refusal = revisa(s, vistas);
                if (refusal.isEmpty()) break;
                if (mensaje)
                    *mensaje = refusal;
                else
                    platform::MsgBox(refusal, platform::mb::Information, QStringLiteral("Aviso al Usuario"));
                return false;
            } catch (const platform::VbError& e) {
                const int r =
                    ModGlobal::TrataErrorGeneral(e, std::nullopt, QStringLiteral("ValidaCuentasConc"));
                if (r == platform::mb::Retry) continue;
                if (r == platform::mb::Ignore) break;
                // A check that could not finish does not let the list run.
                return false;
            }
        }
    }
    return true;
}

bool ValidaCuentasConc(const QStringList& sentencias) {
    return ValidaCuentasConc(sentencias, nullptr);
}

} // namespace ModConciliaciones
