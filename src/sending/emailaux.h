#pragma once
// Report files turned into attachments and the small HTML pieces of the mails.
#include <QString>

namespace eMailAux {

// Export format codes of the attachment setting ("eMail_formatoadjunto"; empty means PDF).
constexpr int kFormatoHtml = 22, kFormatoRtf = 15, kFormatoXls = 25, kFormatoPdf = 31, kFormatoRpt = 7;
// The code of a format word ("HTML", "HTM", "RTF", "XLS", "PDF", "RPT", any case); PDF otherwise.
int CodigoFormato(const QString& palabra);

// A report file exported before turned into the target in the given format. Only PDF (31) and
// the report file itself (7) can be produced; other codes fail. A missing report file says so;
// failures ask Abort, Retry or Ignore.
void ExportarArchivo(const QString& reporte, const QString& destino, int codigo);
// The same with failures passed over silently.
void ExportarReporte(const QString& reporte, const QString& destino, int codigo);

// Writes "Style_CtrlDIFF.css" into the folder, one row colour per classification, made new (this
// user's own sheet there is replaced); when the name holds anything else (a link, a folder, another
// user's file), "Style_CtrlDIFF_1.css" and on. Returns the path written ("" when nothing could be).
QString GeneraEstilosCss(const QString& carpeta);

// "<HTML><BODY>" + text with a "<BR>" at every line end (CR LF, LF or CR) + "</BODY></HTML>";
// the argument gets the replaced text. Nothing is escaped: messages carry links as markup.
QString TextoAHtml(QString& texto);

// A stored colour number (red in the low byte) as "#RRGGBB"; a text that is not a number raises
// a type-mismatch error.
QString ColorAHtml(const QString& color);

} // namespace eMailAux
