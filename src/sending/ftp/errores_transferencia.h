#pragma once
// What the clerk reads when a transfer (FTP or SMTP, both on libcurl) fails: the program's own
// Spanish, naming what failed (server, certificate, login, time-out). The library's text goes to
// the error log only.
#include <QString>

namespace ErroresTransferencia {

// The text for a libcurl result code; `servidor` is the host (and port) being spoken to.
QString Texto(int codigoCurl, const QString& servidor);
// The failure was about the server's certificate (or the file of trusted ones).
bool EsDeCertificado(int codigoCurl);
// One line in the error log (BXERR.LOG): the routine, the code, the library's text and the
// detail it gave (never a password: libcurl does not put it there).
void Anota(const QString& rutina, int codigoCurl, const QString& detalle);

} // namespace ErroresTransferencia
