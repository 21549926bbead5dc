/*
 * Reads the printer settings of a voucher type and letter from TA_CONFIG_IMP_CPTE. The
 * workstation's row is looked for first and the row with a null user second; the columns of the
 * row found go to the caller's variables. Each read is a separate step of the trap, so an error
 * concerns that step alone.
 */
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "ext/ext_sistema.h"
#include "platform/numbers.h"
#include "printing/impresoras.h"
#include "printing/trampa.h"

#include <QGuiApplication>

namespace ModGlobal {
namespace {

// The number at the start of a text as a 16-bit integer (half to even); beyond the range is error 6.
int16_t numeroInicial(const QVariant& campo) {
    // A text starting with 3.5 gives 4 and one starting with 2.5 gives 2.
    return platform::CInt(QVariant(platform::Val(gFunciones().CampoATexto(campo))));
}

// Override cursors are stacked, so they are popped until none is left. The cast fails when the
// application has no GUI, and then there is no cursor to restore.
void restauraPuntero() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
}

} // namespace

QString ClavePuesto() {
    return gSistema().PrimeraIdentidad() + u'|' + gSistema().SegundaIdentidad();
}

// Without a row, only the printer and the copies are reset; lineas and destino keep what the
// caller put in them, so they must be initialised before the call.
void ObtieneImpresoraComprobante(const QString& tc, const QString& letra, QString& impresora, int16_t& copias,
                                 int16_t& lineas, QString& destino, const QString& usuario) {
    printing::Trampa trampa(QStringLiteral("ObtieneImpresoraComprobante"), restauraPuntero);
    db::Recordset rs;
    try {
        QString clave = usuario;
        if (clave.trimmed().isEmpty()) clave = ClavePuesto();
        const QString base = QStringLiteral("SELECT * FROM TA_CONFIG_IMP_CPTE  with(nolock)  WHERE TC = ") +
                             db::sqlLiteral(tc) + QStringLiteral(" AND LETRA = ") + db::sqlLiteral(letra);
        trampa.paso([&] {
            gDB().AbrirRecordset(base + QStringLiteral(" AND USUARIO = ") + db::sqlLiteral(clave), rs);
        });
        // The general row is read only when the workstation has none. The two are not merged: a
        // blank column in the workstation's row stays blank.
        if (trampa.condicion([&] { return rs.Eof(); }))
            trampa.paso([&] { gDB().AbrirRecordset(base + QStringLiteral(" AND USUARIO IS NULL"), rs); });
        if (trampa.condicion([&] { return !rs.Eof(); })) {
            trampa.paso([&] {
                impresora = gFunciones().CampoATexto(rs[QStringLiteral("impresora")].Value()).trimmed();
            });
            trampa.paso([&] { copias = numeroInicial(rs[QStringLiteral("CantCopias")].Value()); });
            trampa.paso([&] { lineas = numeroInicial(rs[QStringLiteral("CantLineas")].Value()); });
            trampa.paso([&] {
                destino = gFunciones().CampoATexto(rs[QStringLiteral("DestinoDefault")].Value()).trimmed();
            });
        } else {
            impresora.clear();
            copias = 0;
        }
    } catch (const printing::SalidaRutina&) {
    }
    // Placed after the catch so that the recordset is also closed when the user leaves the routine
    // from the trap.
    if (rs.State() != db::adStateClosed) gDB().CierraRecordset(rs);
}

} // namespace ModGlobal
