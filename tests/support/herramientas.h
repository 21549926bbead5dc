#pragma once
// Outside programs some tests need (socat, zbarimg, pdftotext...). scripts/deps.sh installs them;
// a missing one skips the test on a workstation, and fails it under CI=true, so a machine without
// them never reports the suite as passed.
#include <QString>

class QProcess;

namespace testsupport {

// True when the environment says the suite runs in CI (CI=true, 1 or yes, any case).
bool enCI();
// The program's path on the PATH (or in sbin). Missing: records a skip (a failure under CI) and gives "";
// the caller returns at once.
QString herramienta(const QString& nombre);
// A peer started through `p` is killed when the test process dies: a test that crashes would
// otherwise leave a server holding ctest's output pipe, and the run waits for the time-out.
// Call before start(), from the thread that keeps the peer.
void terminaConLaPrueba(QProcess& p);

} // namespace testsupport
