#pragma once
// Deadlines of the tests' waits for a window, a window manager or a child process. They only
// catch a hang; the instrumented build (PAGOS_SANITIZE) runs the program several times slower
// and stretches each of them by the same factor, so that a slow start is not told as a hang.
namespace testsupport {

// `ms` as given in the plain build; times the instrumented build's factor there.
int plazo(int ms);

} // namespace testsupport
