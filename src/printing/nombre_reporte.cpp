/*
 * Resolves a report name into the file to print and the files for its four copies. It looks in
 * TA_REPORTES for the workstation's row, then the shared row, then the payment order forms, and
 * falls back to what an empty file name resolves to. Two later stages can replace that answer: the
 * delivery note form of a unit or configured folder, and the electronic form, which comes last and
 * so wins. All queries share one recordset, which must be closed before the next is opened. An
 * early exit still returns whatever had been resolved up to then.
 */
#include "core/config_store.h"
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "ext/ext_sistema.h"
#include "platform/dates.h"
#include "printing/impresoras.h"
#include "printing/reporte_comprobante.h"
#include "printing/trampa.h"

#include <QDateTime>

namespace ModGlobal {
namespace {

QString texto(const db::Recordset& rs, const QString& campo) {
    return gFunciones().CampoATexto(rs[campo].Value());
}

// Accepts "1" or "True" in any case; other text, "-1" and blank included, is false.
bool esVerdadero(const QString& valor) {
    const QString v = valor.trimmed();
    return v == u"1" || v.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

} // namespace

// The return value is the main report and copias is filled in place. Name and id matter together:
// the name gives the type, the id the voucher and its point of sale.
QString NombreReporte(const QString& nombre, const QString& usuario, printing::ListaCopias& copias,
                      const QString& idComprobante) {
    auto& f = gFunciones();
    printing::Trampa trampa(QStringLiteral("NombreReporte$"));
    const RutasReporteRetenidas retenidas;
    QString resultado;
    db::Recordset rs;
    // Checks the state first, so it can be called again on a recordset already closed.
    auto cierra = [&] {
        if (rs.State() != db::adStateClosed) gDB().CierraRecordset(rs);
    };
    try {
        // "FC-A" gives the type "FC"; a name without a dash, such as "LiqOPG", gives an empty
        // type.
        const int guion = int(nombre.indexOf(u'-'));
        const QString tipo = guion >= 0 ? nombre.left(guion) : QString();
        const QString id = idComprobante.trimmed();

        // Electronic voucher and its date.
        // A name without a type and no voucher names no electronic voucher: nothing to read. The
        // order and its certificates ask once (see ConfiguracionRetenida).
        bool electronico = false;
        QVariant fechaCpte;
        if (!tipo.isEmpty() || !id.isEmpty()) {
            // The key joins type and id, as in "electronico|FC|000100001234A", so different
            // vouchers do not share an answer.
            const QVariantList leido =
                Retenido(QStringLiteral("electronico|") + tipo + u'|' + id, [&] {
                    QVariantList r;
                    trampa.paso([&] {
                        gDB().AbrirRecordset(QStringLiteral("select * from V_MV_CPTE_ELECTRONICOS WHERE TC=") +
                                                 db::sqlLiteral(tipo) + QStringLiteral(" AND IDCOMPROBANTE=") +
                                                 db::sqlLiteral(id),
                                             rs);
                    });
                    if (trampa.condicion([&] { return !rs.Eof(); })) {
                        QVariant fecha;
                        trampa.paso([&] { fecha = rs[QStringLiteral("Fecha_CPTE")].Value(); });
                        // Two elements mean found, an empty list means not found. The flag travels
                        // with the date so that a voucher with a null date still counts as found.
                        r = {true, fecha};
                    }
                    // Closed inside the read, because the queries further down open the same
                    // recordset.
                    cierra();
                    return QVariant(r);
                }).toList();
            if (leido.size() == 2) {
                electronico = true;
                fechaCpte = leido[1];
            }
        }

        // Drops the first two letters of these three names: "EEFC-E" is looked up as "FC-E". The
        // type taken above still comes from the full name.
        QString plano = nombre;
        for (const char* ee : {"EEFC-E", "EENC-E", "EEND-E"})
            if (nombre.compare(QLatin1String(ee), Qt::CaseInsensitive) == 0) plano = nombre.mid(2);

        // These statements carry their values in the text, so each text value must pass through
        // sqlLiteral first.
        auto consulta = [&](const QString& sql) { trampa.paso([&] { gDB().AbrirRecordset(sql, rs); }); };
        auto buscaNombre = [&](const QString& n) {
            consulta(QStringLiteral("SELECT * FROM TA_REPORTES  with(nolock)  WHERE NOMBRE = ") +
                     db::sqlLiteral(n.trimmed()));
        };
        const QStringList columnas = {QStringLiteral("Archivo2"), QStringLiteral("Archivo3"),
                                      QStringLiteral("Archivo4")};
        // Result and copies from a row; blank columns get what an empty file resolves to.
        auto llenaDeFila = [&] {
            trampa.paso(
                [&] { resultado = ResuelveRutaReporte(texto(rs, QStringLiteral("Archivo")), plano); });
            trampa.paso(
                [&] { copias[0] = ResuelveRutaReporte(texto(rs, QStringLiteral("Archivo")), plano); });
            for (int i = 0; i < 3; ++i)
                trampa.paso([&] { copias[i + 1] = ResuelveRutaReporte(texto(rs, columnas[i]), plano); });
        };

        // The workstation's own row, or the row a given user key names.
        bool primeraBusqueda = false;
        bool hallado = false;
        // Without a user the key is the workstation, a bar and the name. With one, the name alone
        // is searched; the text of usuario only decides which form is used.
        buscaNombre(usuario.trimmed().isEmpty() ? ClavePuesto() + u'|' + plano : plano);
        if (trampa.condicion([&] { return !rs.Eof(); })) {
            llenaDeFila();
            // Remembered for the electronic stage, where a row found here keeps the configured
            // folder from replacing it when the point of sale has no unit.
            primeraBusqueda = true;
            hallado = true;
        }
        cierra();

        if (!hallado) {
            buscaNombre(plano);
            if (trampa.condicion([&] { return !rs.Eof(); })) {
                hallado = true;
                trampa.paso(
                    [&] { resultado = ResuelveRutaReporte(texto(rs, QStringLiteral("Archivo")), plano); });
                trampa.paso(
                    [&] { copias[0] = ResuelveRutaReporte(texto(rs, QStringLiteral("Archivo")), plano); });
                for (int i = 0; i < 3; ++i)
                    trampa.paso([&] {
                        const QString archivo = texto(rs, columnas[i]);
                        // In the shared row a blank column repeats the copy before it: with only
                        // Archivo and Archivo2 filled, copies two, three and four all use
                        // Archivo2. The loop must run upwards for this.
                        copias[i + 1] = archivo.isEmpty() ? copias[i] : ResuelveRutaReporte(archivo, plano);
                    });
            }
            cierra();
        }

        // The liquidation of payment orders takes the order's form, "OPG-X" before "PG-X".
        if (!hallado && plano.compare(QStringLiteral("LiqOpg"), Qt::CaseInsensitive) == 0) {
            // Both names may exist and only the first row is read, so the CASE puts OPG-X in
            // front.
            consulta(
                QStringLiteral("SELECT * FROM TA_REPORTES  with(nolock)  WHERE NOMBRE = 'OPG-X' OR NOMBRE = "
                               "'PG-X' ORDER BY CASE WHEN NOMBRE = 'OPG-X' THEN 0 ELSE 1 END"));
            if (trampa.condicion([&] { return !rs.Eof(); })) {
                hallado = true;
                llenaDeFila();
            }
            cierra();
        }

        if (!hallado) {
            // No row at all: the result and each copy are resolved from an empty file name, so
            // ResuelveRutaReporte decides what is used.
            trampa.paso([&] { resultado = ResuelveRutaReporte(QString(), plano); });
            for (int i = 0; i < 4; ++i)
                trampa.paso([&] { copias[i] = ResuelveRutaReporte(QString(), plano); });
        }

        // Delivery notes of type R may print from their unit's own folder.
        if (tipo.trimmed().compare(QStringLiteral("RM"), Qt::CaseInsensitive) == 0 &&
            id.endsWith(u'R', Qt::CaseInsensitive)) {
            // Reached when the type is RM and the voucher's letter, the last character of the id,
            // is R.
            QString unidad;
            trampa.paso([&] {
                unidad = gDB()
                             .DatosTabla(QStringLiteral("V_MV_CPTE"), idComprobante,
                                         QStringLiteral("UNEGOCIO"), QStringLiteral("IDCOMPROBANTE"), 8,
                                         QStringLiteral(" TC='RM' AND IDCOMPROBANTE=") +
                                             db::sqlLiteral(idComprobante),
                                         true, false)
                             .toString();
            });
            bool carpetaUnidad = false;
            if (!unidad.trimmed().isEmpty()) {
                // The unit is brought to a four-character code before the search, the form this
                // query compares with CODIGO.
                consulta(QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO WHERE CODIGO=") +
                         db::sqlLiteral(f.FormatoCodigo(unidad.trimmed(), 4)));
                if (trampa.condicion([&] {
                        return !rs.Eof() && !texto(rs, QStringLiteral("ruta_reporte")).trimmed().isEmpty();
                    })) {
                    // Set before the file is looked for: a unit with a folder but no RM-R.rpt in
                    // it keeps the paths found earlier, and the configured folder is not tried.
                    carpetaUnidad = true;
                    trampa.paso([&] {
                        const QString archivo =
                            f.Carpeta(texto(rs, QStringLiteral("ruta_reporte")).trimmed()) +
                            QStringLiteral("RM-R.rpt");
                        if (printing::ExisteReporte(archivo)) copias.fill(archivo);
                    });
                }
                cierra();
            }
            if (!carpetaUnidad) {
                trampa.paso([&] {
                    const QString carpeta = Cfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA")).trimmed();
                    // Leaves only this step; a missing folder or file keeps the earlier paths.
                    if (carpeta.isEmpty()) return;
                    const QString archivo = f.Carpeta(carpeta) + QStringLiteral("RM-R.rpt");
                    if (!printing::ExisteReporte(archivo)) return;
                    resultado = archivo;
                    copias.fill(archivo);
                });
            }
        }

        // Electronic forms; before the QR start date, the form without QR.
        if (electronico) {
            QString inicioQR;
            trampa.paso([&] {
                // A blank setting falls back to the fixed date, so the comparison below has a
                // start date to work with.
                inicioQR = Cfg(QStringLiteral("FechaInicioeFacQR")).trimmed();
                if (inicioQR.isEmpty()) inicioQR = QStringLiteral("01/03/2021");
            });
            auto configurada = [&] {
                // The company's own key goes first: identity "abc" reads
                // "ABC_RUTA_FORMULARIOS_EFACTURA", and a blank value falls back to the key without
                // prefix.
                QString c = Cfg(gSistema().PrimeraIdentidad().trimmed().toUpper() +
                                QStringLiteral("_RUTA_FORMULARIOS_EFACTURA"))
                                .trimmed();
                if (c.isEmpty()) c = Cfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA")).trimmed();
                return c;
            };
            // Staying empty means no electronic form is imposed and the paths found so far remain.
            QString carpeta;
            if (id.isEmpty()) {
                trampa.paso([&] { carpeta = configurada(); });
            } else {
                // The first four characters of the id are the point of sale, "0001" in
                // "000100001234A", and they select the unit.
                consulta(QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO WHERE LTRIM(PDV)=") +
                         db::sqlLiteral(id.left(4).trimmed()));
                if (trampa.condicion([&] { return rs.Eof(); })) {
                    // No unit for this point of sale: the workstation's own row, if there was one,
                    // is respected; otherwise the configured folder applies.
                    if (!primeraBusqueda) trampa.paso([&] { carpeta = configurada(); });
                } else {
                    trampa.paso([&] {
                        const QString ruta = texto(rs, QStringLiteral("ruta_reporte")).trimmed();
                        // The unit's folder needs both the usaefc mark and a path; lacking either,
                        // the configured folder is used. Unlike the branch above, this one does
                        // not look at the workstation's row.
                        carpeta = esVerdadero(texto(rs, QStringLiteral("usaefc"))) && !ruta.isEmpty()
                                      ? ruta
                                      : configurada();
                    });
                }
                cierra();
            }
            if (!carpeta.isEmpty()) {
                // For "FC-A" the file is "eFC-A.RPT" in that folder.
                QString forma = f.Carpeta(carpeta) + QStringLiteral("e") + plano + QStringLiteral(".RPT");
                if (trampa.condicion([&] {
                        // Strictly later: a voucher dated on the start day itself already takes
                        // the form with QR, one from the day before takes "eFC-A_SINQR.RPT".
                        return platform::FechaGuardadaOError(QVariant(inicioQR)) >
                               platform::FechaGuardadaOError(fechaCpte);
                    }))
                    forma = f.Reemplaza(forma, QStringLiteral(".RPT"), QStringLiteral("_SINQR.RPT"));
                trampa.paso([&] {
                    // One file serves the result and every copy, so separate copy reports from
                    // TA_REPORTES no longer apply.
                    resultado = ResuelveRutaReporte(forma, plano);
                    copias.fill(resultado);
                });
            }
        }
    } catch (const printing::SalidaRutina&) {
    }
    // Also reached after an early exit, which may have left the recordset open in the middle of a
    // query.
    cierra();
    return resultado;
}

} // namespace ModGlobal
