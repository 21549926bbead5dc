/*
 * Builds the SELECT text for browsing a table or view, with a row limit, a column list and an
 * ordering. A mask found in the mask file decides the table, columns and filter; without one, the
 * columns come from a fixed case or from opening the view and reading its field names. Vista and
 * Orden are both input and output: the caller's variables may come back changed to the names used
 * in the query. Database errors are absorbed here, so a failed step falls back to a wider query.
 */
#include "db/dbdll.h"
#include "lookup/consultas_like.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lookup_services.h"

namespace ModGlobal {

namespace {
bool igual(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

// With no mask file the text in Vista is returned untouched, with neither row limit nor ordering.
QString ArmarConsultaVistaGeneral(QString& Vista, QString& Orden) {
    int n = 1000;
    try {
        n = lookup::limiteFilas();
    } catch (const platform::VbError&) {
    }
    const QString top = QString::number(n);
    const QString ruta = gConsultas().gRutaMascaraConsultas;
    if (!lookup::existeArchivo(ruta)) return Vista;

    std::optional<lookup::MascaraConsulta> mascara;
    try {
        mascara = lookup::buscaMascara(ruta, Vista);
    } catch (const platform::VbError&) {
        mascara.reset(); // an unusable mask: the view's own columns
    }

    if (mascara) {
        Vista = mascara->tabla;
        QString columnas = lookup::listaCampos(mascara->campos);
        if (columnas.trimmed().isEmpty()) columnas = QStringLiteral("*");
        QString filtro = mascara->filtro;
        // These defaults hide inactive records, and apply only when the mask brings no filter of
        // its own.
        if (igual(Vista, QStringLiteral("VT_PROVEEDORES")) || igual(Vista, QStringLiteral("VT_CLIENTES"))) {
            if (filtro.trimmed().isEmpty()) filtro = QStringLiteral("Dada_De_Baja = 0");
        } else if (igual(Vista, QStringLiteral("V_MA_ARTICULOS"))) {
            Vista = QStringLiteral("VT_MA_ARTICULOS");
            if (filtro.trimmed().isEmpty()) filtro = QStringLiteral("SUSPENDIDO = 0");
        }
        const QString where = filtro.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + filtro;
        const QString inicio = QStringLiteral("SELECT TOP ") + top + QLatin1Char(' ') + columnas;
        // Without an order field the query still carries ID as its last column.
        if (Orden.isEmpty())
            return inicio + QStringLiteral(",ID FROM ") + Vista + QStringLiteral(" with(nolock) ") + where;
        // The order field joins the select list unless its name already occurs somewhere in the
        // column text.
        const QString agregado =
            columnas.contains(Orden, Qt::CaseInsensitive) ? QString() : QLatin1Char(',') + Orden;
        return inicio + agregado + QStringLiteral(" FROM ") + Vista + QStringLiteral("  with(nolock) ") +
               where + QStringLiteral(" ORDER BY ") + Orden;
    }

    QString columnas;
    if (igual(Vista, QStringLiteral("V_TA_DEPOSITO"))) {
        // The closing comma matches what the field loop leaves, since the last character is cut
        // off further down.
        columnas = QStringLiteral("Descripcion,IdDeposito,UnidadNegocio,");
        Orden = QStringLiteral("IDDEPOSITO");
    } else {
        try {
            DB_Dll& base = gDB();
            const QString sonda = Vista.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)
                                      ? Vista
                                      : QStringLiteral("select top 1 * from ") + Vista;
            db::Recordset rs;
            base.AbrirRecordset(sonda, rs, nullptr, db::adOpenForwardOnly, db::adLockReadOnly);
            if (rs.State() == db::adStateOpen) {
                const bool mutuales = igual(Vista, QStringLiteral("v_mv_mutuales"));
                for (int i = 0; i < rs.fieldCount(); ++i) {
                    const QString nombre = rs.Fields(i).Name();
                    const QString mayus = nombre.toUpper();
                    // Key and timestamp fields are left out, except for v_mv_mutuales, where they
                    // are kept and also become the ordering.
                    if (mayus == QLatin1String("ID") || mayus == QLatin1String("FECHAHORA_MODIFICACION") ||
                        mayus == QLatin1String("FECHAHORA_GRABACION")) {
                        if (!mutuales) continue;
                        Orden = nombre;
                    } else if (mayus == QLatin1String("DESCRIPCION") || mayus == QLatin1String("NOMBRE") ||
                               mayus == QLatin1String("DETALLE")) {
                        Orden = nombre;
                    } else if (columnas.trimmed().isEmpty()) {
                        // The first kept field is the provisional order; a later description, name
                        // or detail field replaces it.
                        Orden = nombre;
                    }
                    // Each name goes in front, which reverses the view's order: ID, Codigo,
                    // Descripcion gives "Descripcion,Codigo," with Orden = Descripcion.
                    columnas = nombre + QLatin1Char(',') + columnas;
                }
                base.CierraRecordset(rs);
            }
        } catch (const platform::VbError&) {
        }
    }
    if (columnas.trimmed().isEmpty())
        columnas = QStringLiteral(" * ");
    else
        columnas.chop(1);
    const QString inicio = QStringLiteral("SELECT TOP ") + top + QLatin1Char(' ') + columnas;
    if (Orden.isEmpty()) return inicio + QStringLiteral(",ID FROM ") + Vista + QLatin1Char(' ');
    return inicio + QLatin1Char(',') + Orden + QStringLiteral(" FROM ") + Vista +
           QStringLiteral("  ORDER BY ") + Orden;
}

} // namespace ModGlobal
