/*
 * Exports the documents of one voucher as files and returns their paths joined by ";".
 * ExportaComprobante makes a folder named by date and time, reads the attachment format, and picks
 * the documents by the voucher's kind. For each one, Exportador::documento sets the output name on
 * the shared report object, prints, converts to PDF unless the format is HTML, and checks that a
 * file really exists. Print data and printing go through the hooks set with InstalaServicios,
 * which must be in place before an export to take effect. The report object and the hooks are
 * shared by the whole process, so one export must finish before the next begins.
 */
#include "sending/exporta_comprobante.h"

#include "core/config_store.h"
#include "core/modglobal_errors.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "printing/engine/ext_reportes.h"
#include "sending/emailaux.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace ExportaEnvio {

namespace {

using printing::engine::ExtReportes;
using printing::engine::gReportes;

// The one set of hooks, built on first use. It is read again at each call, so a set installed
// later counts from the next print on.
Servicios& servicios() {
    static Servicios s;
    return s;
}

// Blanks are trimmed from `a` only, so `b` must be written without them; case is ignored.
bool es(const QString& a, const char* b) {
    return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// An empty list gives false, and the comparison follows the rules of es().
bool esUno(const QString& a, std::initializer_list<const char*> lista) {
    for (const char* b : lista)
        if (es(a, b)) return true;
    return false;
}

// ExportaComprobante fills the folder, account, identifier, format and destination before the
// first documento() call. The two lists are mutable because documento() is const yet adds to them;
// they gather over all the documents of one export and feed the closing notice.
struct Exportador {
    QString carpeta, cuenta, id, formato;
    int16_t destino = ExtReportes::kArchivo;
    mutable QStringList enPdf; // files written as PDF in place of a format the program cannot write
    mutable QStringList faltan; // documents the print wrote no file for: not attached

    // Exports one document and returns its path.
    QString documento(const QString& tipo, const QString& tcImpresion, const QString& reporte,
                      const QString& formula, const QStringList& formulas, const QString& texto11) const {
        const bool html = es(formato, "HTML") || es(formato, "HTM");
        // Account "1001" and kind "FCC" give "<folder>1001_FCC1."; with format PDF the print goes
        // to "1001_FCC1.RPT" and the conversion to "1001_FCC1.PDF".
        const QString base = carpeta + cuenta + QLatin1Char('_') + tipo.trimmed() + QStringLiteral("1.");
        // Our engine writes PDF and HTML; the report file is a PDF of ours, converted by name.
        const QString exportado = base + (html ? formato : QStringLiteral("RPT"));
        // Only HTML, HTM and PDF keep the configured text, in its own case, as the extension.
        // "XLS" ends as a ".PDF" file, and line by line that is what enPdf reports.
        const QString final =
            html ? exportado : base + (es(formato, "PDF") ? formato : QStringLiteral("PDF"));
        // Name and type must be set before the print: the request carries no path, so the output
        // file is known only through the report object.
        gReportes().AsignarPropiedad(QStringLiteral("PrintFileName"), exportado);
        gReportes().AsignarPropiedad(QStringLiteral("PrintFileType"),
                                     html ? eMailAux::kFormatoHtml : eMailAux::kFormatoRpt);
        PedidoImpresion p;
        p.tc = tcImpresion;
        p.idComprobante = id;
        p.reporte = reporte;
        p.formulaSeleccion = formula;
        p.formulas = formulas;
        p.destino = destino;
        p.texto11 = texto11;
        if (servicios().ImprimirComprobante) {
            servicios().ImprimirComprobante(p);
        } else {
            // With no print hook the engine itself is turned to file output, replacing the
            // destination ExportaComprobante chose. Only the report and its selection formula
            // reach it; the formula list and texto11 travel in the request alone.
            gReportes().AsignarDestino(gReportes().DestinoArchivo());
            gReportes().Imprimir(reporte, {}, formula);
        }
        // A print that went elsewhere wrote nothing to convert: told below as not generated.
        if (!html && QFileInfo(exportado).isFile())
            eMailAux::ExportarArchivo(exportado, final, eMailAux::kFormatoPdf);
        // Only a file that was written is attached and named (the print may have gone to a ticket
        // printer, or failed).
        const QFileInfo escrito(final);
        // An empty file counts as not written. The path goes to `faltan` and the caller gets an
        // empty string, which it must keep out of the attachment list.
        if (!escrito.isFile() || escrito.size() == 0) {
            faltan << final;
            return {};
        }
        // Recorded only after the file check, so a document is told either as replaced by PDF or
        // as missing, not as both.
        if (!html && !es(formato, "PDF")) enPdf << final;
        return final;
    }
};

} // namespace

// The old set is moved out before the new one goes in, so a caller can keep the result and install
// it again to undo its change.
Servicios InstalaServicios(Servicios s) {
    Servicios anterior = std::move(servicios());
    servicios() = std::move(s);
    return anterior;
}

QString CarpetaEnvios() {
    return gFunciones().Carpeta(ModGlobal::CarpetaTemporalGeneral()) + QStringLiteral("E-MAILS/ENVIOS/");
}

QString ExportaComprobante(QString& Cuenta, QString& TC, const QString& IdComprobante, bool PorPantalla,
                           NoGenerados* noGenerados) {
    // `Cuenta` is the caller's own variable, so the filled value is seen there too. It goes into
    // the file names, the selection formula and the certificate query.
    if (Cuenta.trimmed().isEmpty()) Cuenta = IdComprobante;
    const QString tcEntrada = TC;
    // The kind comes back also when a step fails and the caller leaves.
    struct Restaura {
        QString& tc;
        QString valor;
        ~Restaura() { tc = valor; }
    } restaura{TC, tcEntrada};
    // The clock is read once, so the day and time folders belong to the same instant even around
    // midnight. Two exports within one second share a folder, as mkpath accepts one that exists.
    const QDateTime ahora = QDateTime::currentDateTime();
    Exportador ex;
    ex.carpeta = CarpetaEnvios() + ahora.toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char('/') +
                 ahora.toString(QStringLiteral("HH.mm.ss")) + QLatin1Char('/');
    // Plain folders: read-only ones would refuse the files.
    if (!QDir().mkpath(ex.carpeta))
        throw platform::VbError(75, QStringLiteral("No se puede crear la carpeta ") + ex.carpeta,
                                QStringLiteral("VerificaeMail"));
    ex.cuenta = Cuenta;
    ex.id = IdComprobante;
    ex.formato = ModGlobal::Cfg(QStringLiteral("eMail_formatoadjunto")).trimmed();
    if (ex.formato.isEmpty()) ex.formato = QStringLiteral("PDF");
    // The engine is set to screen or no screen, while each print request carries the file
    // destination of its own.
    gReportes().AsignarDestino(PorPantalla ? gReportes().DestinoPantalla() : gReportes().DestinoSinPantalla());
    ex.destino = gReportes().DestinoArchivo();

    QString formula;
    if (esUno(TC, {"FCC", "NCC", "LNCC", "NDC", "LNDC", "RMC", "FPC", "NCCP"})) {
        QString c = Cuenta.trimmed();
        // A quote inside the account is doubled so that it does not end the formula's text: A'1
        // becomes 'A''1'. For kinds outside the list above the formula stays empty.
        c.replace(QLatin1Char('\''), QStringLiteral("''"));
        formula = QStringLiteral("{C_MV_CPTE.CUENTA}= '") + c + QLatin1Char('\'');
    }
    // Fixed positions: "000100001234A" splits into branch "0001", number "00001234" and letter
    // "A". A shorter identifier gives empty parts rather than an error.
    const QString suc = IdComprobante.mid(0, 4), num = IdComprobante.mid(4, 8),
                  letra = IdComprobante.mid(12, 1);
    // Both figures are read from the settings at each call, and only receipts and payment orders
    // need them.
    auto copiasEItems = [](int32_t& copias, int32_t& items) {
        copias = static_cast<int32_t>(
            gFunciones().TextoAEntero(ModGlobal::Cfg(QStringLiteral("CobranzasCopiasPorPagina"))));
        items =
            static_cast<int32_t>(gFunciones().TextoAEntero(ModGlobal::Cfg(QStringLiteral("CobranzasItems"))));
    };

    QString lista;
    bool sinComprobante = false;
    // This kind exports nothing on purpose: the list stays empty, and sinComprobante stays false
    // so the caller is not told of a failure.
    if (es(TC, "@CJA")) {
        lista.clear();
    } else if (esUno(TC, {"CB", "CBCT", "CBFP"})) {
        int32_t copias = 0, items = 0;
        copiasEItems(copias, items);
        QStringList formulas;
        // The print data are built before the print that uses them. Receipts pass a blank account
        // here, while payment orders below pass `Cuenta`.
        if (servicios().GeneraAuxiliarRecibo)
            formulas = servicios().GeneraAuxiliarRecibo(TC, suc, num, letra, QString(), copias, items);
        lista = ex.documento(TC, TC, TC, formula, formulas, QString());
        sinComprobante = lista.isEmpty();
    } else if (esUno(TC, {"PG", "PGFP", "OPG", "IBR", "IVA", "GAN"})) {
        int32_t copias = 0, items = 0;
        copiasEItems(copias, items);
        QStringList formulas;
        if (servicios().GeneraAuxiliarRecibo)
            formulas = servicios().GeneraAuxiliarRecibo(TC, suc, num, letra, Cuenta, copias, items);
        const QString voucher = ex.documento(TC, TC, QStringLiteral("LiqOPG"), formula, formulas, QString());
        sinComprobante = voucher.isEmpty();
        QStringList partes{voucher};
        // Amount column, certificate kind and report name. A certificate is exported only when an
        // entry of this voucher and account has an amount above zero in its column.
        const std::tuple<const char*, const char*, const char*> certificados[] = {
            {"LIVA_Ret_IBtos", "IBR", "RETIBR"},
            {"LIVA_Ret_Ganancias", "GAN", "RETIGAN"},
            {"LIVA_Ret_Perc", "IVA", "RETIVA"}};
        for (const auto& [columna, tipo, reporte] : certificados) {
            db::Recordset rs;
            gDB().AbrirRecordset(
                QStringLiteral("select * from MV_ASIENTOS where tc = ") + db::sqlLiteral(tcEntrada) +
                    QStringLiteral(" and SUCURSAL+NUMERO+LETRA = ") + db::sqlLiteral(IdComprobante) +
                    QStringLiteral(" and cuenta = ") + db::sqlLiteral(Cuenta) + QStringLiteral(" and ") +
                    QString::fromLatin1(columna) + QStringLiteral(" > 0 "),
                rs);
            // The state is tested first, so Eof is asked only of an open recordset. One that did
            // not open counts as no certificate.
            const bool hay = rs.State() != db::adStateClosed && !rs.Eof();
            gDB().CierraRecordset(rs);
            if (!hay) continue;
            // This writes into the caller's variable; `restaura` puts the entry kind back on
            // return. The query above uses tcEntrada because after one certificate `TC` no longer
            // names the voucher.
            TC = QString::fromLatin1(tipo);
            // The file is named by the certificate's kind, but the print request keeps the
            // voucher's own kind.
            partes << ex.documento(TC, tcEntrada, QString::fromLatin1(reporte), QString(), {}, QString());
        }
        // Documents not written came back empty; removing them avoids stray ";" in the list. The
        // certificates can therefore still go when the voucher itself failed, which sinComprobante
        // tells.
        partes.removeAll(QString());
        lista = partes.join(QLatin1Char(';'));
    } else {
        if (servicios().GeneraAuxiliarComprobantes)
            servicios().GeneraAuxiliarComprobantes(TC, suc, num, letra);
        lista = ex.documento(TC, TC, TC, formula, {}, QStringLiteral("Todos"));
        sinComprobante = lista.isEmpty();
    }
    if (noGenerados) {
        noGenerados->comprobante = sinComprobante;
        noGenerados->archivos = ex.faltan;
    }
    // RTF, XLS and the like are not written here: the clerk learns what went instead, and what
    // could not be written at all.
    QStringList aviso;
    if (!ex.enPdf.isEmpty())
        aviso << QStringLiteral("El formato de adjunto %1 no está disponible. Se adjuntó en PDF:\r\n")
                         .arg(ex.formato.toUpper()) +
                     ex.enPdf.join(QStringLiteral("\r\n"));
    // A caller that passed `noGenerados` tells the missing files itself. The notice about PDF
    // replacements is shown in both cases.
    if (!ex.faltan.isEmpty() && !noGenerados)
        aviso << QStringLiteral("No se pudo generar el archivo y no se adjunta:\r\n") +
                     ex.faltan.join(QStringLiteral("\r\n"));
    if (!aviso.isEmpty())
        platform::DialogService::instance().timedNotice(aviso.join(QStringLiteral("\r\n\r\n")),
                                                        QStringLiteral("Aviso al operador"), 5000);
    return lista;
}

} // namespace ExportaEnvio
