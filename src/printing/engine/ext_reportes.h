#pragma once
// The report-printing class: one program-wide instance that shows, prints and exports our reports.
#include "printing/engine/formula_text.h"
#include "printing/engine/report_data_source.h"
#include "printing/engine/report_renderer.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace printing::engine {

class ExtReportes {
public:
    // Destination codes (the classic engine's: window 0, printer 1, file 2, e-mail 3).
    static constexpr int16_t kPantalla = 0;
    static constexpr int16_t kImpresora = 1;
    static constexpr int16_t kArchivo = 2;
    static constexpr int16_t kEMail = 3;
    static constexpr int16_t kSinPantalla = 4; // renders (so errors surface) and shows nothing
    // Export type codes: 22 writes HTML; every other code writes PDF.
    static constexpr int kTipoHtml = 22;

    using Optional = std::optional<QString>;
    // Shows a rendered report in a modal window; set by the program (or a test) at start-up.
    using PreviewHandler = std::function<void(const RenderedReport&, ExtReportes&)>;
    // Sends a rendered report to the named printer ("" = default); replaceable by tests.
    using PrinterHandler = std::function<void(const RenderedReport&, const QString& printerName)>;

    int16_t DestinoActual() const { return m_destino; }
    void AsignarDestino(int16_t codigo) { m_destino = codigo; }
    void CarpetaSistema(const QString& carpeta);
    QString CarpetaSistema() const { return m_carpetaSistema; }
    void ActivarOpcion(bool activa) { m_opcion = activa; }
    bool OpcionActiva() const { return m_opcion; }

    // One print, view or export per call. Throws platform::VbError (missing report, bad formula,
    // data access, output). The connection text is not used: the engine reads through the
    // program's open connection (AsignarOrigenDatos), and the text holds a password.
    void Imprimir(const QString& reporte, const QStringList& camposOrden, const QString& formulaSeleccion,
                  const QString& conexion = {}, const Optional& formula1 = {}, const Optional& formula2 = {},
                  const Optional& formula3 = {}, const Optional& formula4 = {}, const Optional& formula5 = {},
                  const QString& subreporte1 = {}, const QString& medio = {},
                  const QString& subreporte2 = {});
    // Last call of a print run: clears the run's option. The code says what was printed (30, 10).
    void FinImpresion(int16_t& codigo);

    // "PrintFileName" and "PrintFileType"; other names are kept and ignored.
    void AsignarPropiedad(const QString& nombre, const QVariant& valor);
    QVariant Propiedad(const QString& nombre) const;
    // The persistent formula list (texts Name = 'value'); it replaces the previous one.
    void AsignarFormulas(const QStringList& formulas, int16_t opcion = 0);
    QStringList Formulas() const { return m_formulas; }

    int16_t DestinoImpresora() const { return kImpresora; }
    int16_t DestinoPantalla() const { return kPantalla; }
    int16_t DestinoArchivo() const { return kArchivo; }
    int16_t DestinoEMail() const { return kEMail; }
    int16_t DestinoSinPantalla() const { return kSinPantalla; }

    void NombreImpresora(const QString& nombre) { m_impresora = nombre; }
    QString NombreImpresora() const { return m_impresora; }
    void DispositivoImpresora(const QString& nombre) { m_dispositivo = nombre; }
    QString DispositivoImpresora() const { return m_dispositivo; }
    void PuertoImpresora(const QString& puerto) { m_puerto = puerto; }
    QString PuertoImpresora() const { return m_puerto; }

    // Our additions: where the data comes from, how a window and a printer are reached.
    void AsignarOrigenDatos(std::shared_ptr<ReportDataSource> origen) { m_origen = std::move(origen); }
    static PreviewHandler setPreviewHandler(PreviewHandler handler);
    static PrinterHandler setPrinterHandler(PrinterHandler handler);
    // Sends a rendered report to the printer now set, or to the one named.
    void ImprimirEnImpresora(const RenderedReport& report);
    void ImprimirEnImpresora(const RenderedReport& report, const QString& impresora);
    // What the next prints show, as a person names it (window title, export name); FinImpresion
    // forgets it.
    void AsignarDocumento(const QString& documento) { m_documento = documento; }
    QString Documento() const { return m_documento; }
    // The file that the last export or e-mail print wrote.
    QString UltimoArchivo() const { return m_ultimoArchivo; }

    // Renders without any output (the preview, tests and the benchmark use it).
    RenderedReport Renderizar(const QString& reporte, const QStringList& camposOrden,
                              const QString& formulaSeleccion, const QStringList& formulasLlamada,
                              const QStringList& subreportes);
    // A file that an export wrote (the "report file" of code 7 is already a PDF of ours) turned
    // into another export file: PDF codes copy it. Throws platform::VbError.
    static void ConvertirArchivo(const QString& origen, const QString& destino, int tipo);

    // The definition a report name or ".rpt" path resolves to; empty when there is none.
    QString UbicarReporte(const QString& reporte) const;

private:
    int16_t m_destino = kPantalla;
    QString m_carpetaSistema;
    bool m_opcion = false;
    QStringList m_formulas;
    QString m_impresora, m_dispositivo, m_puerto;
    QString m_archivoSalida;
    int m_tipoSalida = 31;
    std::map<QString, QVariant> m_propiedades;
    std::shared_ptr<ReportDataSource> m_origen;
    QString m_ultimoArchivo;
    QString m_documento;
};

// The program-wide instance, created on first use.
ExtReportes& gReportes();

} // namespace printing::engine
