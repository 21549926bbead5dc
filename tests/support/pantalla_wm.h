#pragma once
// A window test on a real X screen with a window manager: Xvfb and openbox started by the test,
// which runs itself again there in a child process (on the xcb platform) and records its verdict.
namespace testsupport {

// In the child: true (the X server of that size is ours, run the test's body). In the parent:
// starts Xvfb at ancho x alto and openbox, runs the current test in a child process there, records
// a failure when the child fails, and gives false (the caller returns). Missing tools skip (fail
// under CI=true).
bool enPantallaX(int ancho, int alto);

} // namespace testsupport
