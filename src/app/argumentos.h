#pragma once
// The program's own arguments, as every local user sees them in /proc/<pid>/cmdline.

namespace app {

// Removes the value of every "@Password=" key from the arguments in place, up to its ";" (or
// the end of the text), so the password read at start-up does not stay visible for the whole
// session. The bytes freed at the end of each argument become NULs.
void BorraClaveDeArgumentos(int argc, char** argv);

} // namespace app
