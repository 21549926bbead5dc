#pragma once
// Deadlines of the tests' waits for a window, a window manager or a child process. They only
// catch a hang; the instrumented build (PAGOS_SANITIZE) runs the program several times slower
// and stretches each of them by the same factor, so that a slow start is not told as a hang.
namespace testsupport {

// `ms` as given in the plain build; times the instrumented build's factor there.
int plazo(int ms);

// True in the instrumented build. Its allocator holds about 250 MiB from a program's start,
// whatever the program then does: a program's peak memory tells nothing of the program there.
bool instrumentado();

} // namespace testsupport
