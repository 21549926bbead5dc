#pragma once
// SIGTERM, SIGINT and SIGHUP for the program and its tools: the handler only keeps the first
// signal's number (and, when asked, wakes a pipe the caller watches), so the program ends at a
// safe point with its files closed. A second signal ends the process at once, as it would have
// without the handler. SIGXFSZ is ignored: past a file-size limit a write fails as on a full disk.

namespace platform {

// `conTuberia`: a pipe whose read end (`TuberiaSenalesFin`) becomes readable at the first signal.
// `reinicia`: interrupted calls are restarted (SA_RESTART); without it a blocking open or read
// gives way to the signal.
bool InstalaSenalesFin(bool conTuberia, bool reinicia);
// The first signal's number, 0 while none came.
int SenalFin();
// Read end of the pipe, -1 without one.
int TuberiaSenalesFin();
// The handlers and the pipe gone, the signal forgotten (tests).
void OlvidaSenalesFin();

} // namespace platform
