/*
 * Holds the state of a print run and sends each rendered report where that state says. Callers
 * first set the data source, destination, formulas, printer and output file; Imprimir then renders
 * through Renderizar and hands the result to the printer handler, the file writers or the preview
 * handler. The two handlers are shared by the whole process, not kept per instance. Most settings
 * stay in force from one print to the next, as FinImpresion clears just the option and the
 * document name.
 */
#include "printing/engine/ext_reportes.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "printing/engine/report_locator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUuid>

namespace printing::engine {
namespace {

const QString kSource = QStringLiteral("ExtReportes");

// A static inside a function is built on first use, so code that runs during static initialization
// can set it. It starts empty, and Imprimir refuses to show a window until one is set.
ExtReportes::PreviewHandler& previewHandler() {
    static ExtReportes::PreviewHandler handler;
    return handler;
}

// The default printer handler. The name is looked up exactly as received, so both
// ImprimirEnImpresora overloads trim it before the call.
void printOnPrinter(const RenderedReport& report, const QString& name) {
    QPrinterInfo info =
        name.trimmed().isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    // Null covers a name that is not installed as well as a blank name on a workstation without a
    // default printer.
    if (info.isNull())
        throw platform::VbError(
            20540, QStringLiteral("La impresora \"%1\" no está instalada").arg(name.trimmed()), kSource);
    QPrinter printer(info, QPrinter::HighResolution);
    report.print(printer);
}

// Starts with printOnPrinter, and setPrinterHandler puts it back for an empty handler, so the
// printing methods call it without a check.
ExtReportes::PrinterHandler& printerHandler() {
    static ExtReportes::PrinterHandler handler = printOnPrinter;
    return handler;
}

} // namespace

ExtReportes& gReportes() {
    static ExtReportes instance;
    return instance;
}

void ExtReportes::CarpetaSistema(const QString& carpeta) {
    m_carpetaSistema = carpeta;
}

// Returns the handler that was in place, so a caller can put it back later. An empty handler
// leaves none set, and the next print to the window throws.
ExtReportes::PreviewHandler ExtReportes::setPreviewHandler(PreviewHandler handler) {
    return std::exchange(previewHandler(), std::move(handler));
}

ExtReportes::PrinterHandler ExtReportes::setPrinterHandler(PrinterHandler handler) {
    return std::exchange(printerHandler(), handler ? std::move(handler) : PrinterHandler(printOnPrinter));
}

// Names are compared trimmed and in upper case, so " PrintFileName " and "PRINTFILENAME" are one
// property. A file type that is not a number becomes 0, which selects PDF like every code other
// than 22.
void ExtReportes::AsignarPropiedad(const QString& nombre, const QVariant& valor) {
    const QString key = nombre.trimmed().toUpper();
    m_propiedades[key] = valor;
    if (key == u"PRINTFILENAME")
        m_archivoSalida = valor.toString().trimmed();
    else if (key == u"PRINTFILETYPE")
        m_tipoSalida = valor.toString().trimmed().toInt();
}

// An invalid QVariant means that the property was never assigned.
QVariant ExtReportes::Propiedad(const QString& nombre) const {
    const auto it = m_propiedades.find(nombre.trimmed().toUpper());
    return it == m_propiedades.end() ? QVariant() : it->second;
}

void ExtReportes::AsignarFormulas(const QStringList& formulas, int16_t) {
    m_formulas = formulas;
}

// The printer, destination, formulas and output file are kept, so a run that needs other values
// must set them again. The code passed in is neither read nor changed.
void ExtReportes::FinImpresion(int16_t&) {
    m_opcion = false;
    m_documento.clear();
}

// The source is judged by its first five bytes, not by its extension. HTML is refused even for a
// good PDF, since the only conversion done here is a copy.
void ExtReportes::ConvertirArchivo(const QString& origen, const QString& destino, int tipo) {
    QFile in(origen);
    if (!in.open(QIODevice::ReadOnly))
        throw platform::VbError(20516, QStringLiteral("No se encontró el Reporte: %1").arg(origen), kSource);
    const bool pdf = in.read(5) == "%PDF-";
    in.close();
    if (!pdf || tipo == kTipoHtml)
        throw platform::VbError(
            20517, QStringLiteral("No se puede convertir %1 al formato %2").arg(origen).arg(tipo), kSource);
    // With source and destination the same there is nothing to copy, and the file is left
    // untouched.
    if (QFileInfo(origen).absoluteFilePath() == QFileInfo(destino).absoluteFilePath()) return;
    // The copy is written whole and renamed into place: a failure keeps the old file.
    QFile entrada(origen);
    // Opened afresh so that the copy starts at the first byte, not after the five already read.
    if (!entrada.open(QIODevice::ReadOnly) || !platform::files::writeAtomic(destino, entrada.readAll()))
        throw platform::VbError(20518, QStringLiteral("No se puede escribir el archivo %1").arg(destino),
                                kSource);
}

// The folders are listed in order of precedence: the data folder's reports, the system folder, its
// reports subfolder, and the shipped ones. The system folder is left out while unset, because an
// empty path would point at the current directory.
QString ExtReportes::UbicarReporte(const QString& reporte) const {
    QStringList folders;
    // A site's own definition, in the data folder, stands before the program's and the shipped ones.
    folders << platform::paths::joinPath(platform::paths::dataFolder(), QStringLiteral("reports"));
    if (!m_carpetaSistema.isEmpty())
        folders << m_carpetaSistema << QDir(m_carpetaSistema).filePath(QStringLiteral("reports"));
    folders << shippedReportsFolder();
    return locateReportDefinition(reporte, folders);
}

// Needs a data source set with AsignarOrigenDatos. The definition comes from the cache by its
// resolved path, and the selection, sort fields and formulas travel in the request, so the shared
// definition is not altered by a print.
RenderedReport ExtReportes::Renderizar(const QString& reporte, const QStringList& camposOrden,
                                       const QString& formulaSeleccion, const QStringList& formulasLlamada,
                                       const QStringList& subreportes) {
    const QString path = UbicarReporte(reporte);
    if (path.isEmpty())
        throw platform::VbError(20510, QStringLiteral("No se encuentra el reporte %1").arg(reporte.trimmed()),
                                kSource);
    if (!m_origen)
        throw platform::VbError(
            20511, QStringLiteral("El motor de reportes no tiene conexión a la base de datos"), kSource);
    RenderRequest request;
    request.definition = cachedDefinition(path);
    request.selection = formulaSeleccion;
    request.sortFields = camposOrden;
    request.document = m_documento;
    addFormulaTexts(request.formulas, m_formulas);
    // Added after the persistent list so that a formula given in the call wins over one of the
    // same name there.
    addFormulaTexts(request.formulas, formulasLlamada);
    // Imprimir passes both subreport names even when they are empty, so blanks are dropped. Upper
    // case matches the keys under which a definition stores its subreports.
    for (const QString& s : subreportes)
        if (!s.trimmed().isEmpty()) request.subreports.insert(s.trimmed().toUpper());
    return renderReport(request, *m_origen);
}

// The device name, when not blank, takes precedence over the printer name. With both blank the
// handler gets an empty name, which means the default printer.
void ExtReportes::ImprimirEnImpresora(const RenderedReport& report) {
    const QString name = !m_dispositivo.trimmed().isEmpty() ? m_dispositivo : m_impresora;
    printerHandler()(report, name.trimmed());
}

void ExtReportes::ImprimirEnImpresora(const RenderedReport& report, const QString& impresora) {
    printerHandler()(report, impresora.trimmed());
}

// The report is rendered before the destination is looked at, so a missing report or a failing
// query throws in the same way for each of them. The connection text and the medium are unnamed
// because nothing reads them.
void ExtReportes::Imprimir(const QString& reporte, const QStringList& camposOrden,
                           const QString& formulaSeleccion, const QString&, const Optional& formula1,
                           const Optional& formula2, const Optional& formula3, const Optional& formula4,
                           const Optional& formula5, const QString& subreporte1, const QString&,
                           const QString& subreporte2) {
    QStringList llamada;
    // Formulas not given are skipped and the rest keep their order, so with a repeated name the
    // later argument wins.
    for (const Optional* f : {&formula1, &formula2, &formula3, &formula4, &formula5})
        if (f->has_value()) llamada << **f;
    const RenderedReport report =
        Renderizar(reporte, camposOrden, formulaSeleccion, llamada, {subreporte1, subreporte2});

    switch (m_destino) {
    case kImpresora:
        ImprimirEnImpresora(report);
        break;
    case kArchivo:
    case kEMail: {
        QString target = m_archivoSalida;
        if (target.isEmpty()) {
            if (m_destino == kArchivo)
                throw platform::VbError(20512, QStringLiteral("No se indicó el archivo de exportación"),
                                        kSource);
            // A mail needs a file to attach: our own temporary one.
            target = QDir::temp().filePath(report.title() + u'_' +
                                           QUuid::createUuid().toString(QUuid::Id128).left(8) +
                                           QStringLiteral(".pdf"));
        }
        if (m_tipoSalida == kTipoHtml)
            report.writeHtml(target);
        else
            report.writePdf(target);
        // Set after the write, so an export that throws leaves the name of the previous file.
        m_ultimoArchivo = target;
        break;
    }
    case kSinPantalla:
        break;
    default: // the window, also for codes we do not know
        if (!previewHandler())
            throw platform::VbError(20513, QStringLiteral("No hay ventana de vista previa disponible"),
                                    kSource);
        // The instance goes along with the report so that the window can print or export through
        // it.
        previewHandler()(report, *this);
        break;
    }
}

} // namespace printing::engine
