#pragma once

#include <QByteArray>
#include <optional>

// What keeps a password read by the process out of places other than its own memory.
namespace platform::secretos {

// No core file of this process: a crash would otherwise write its memory, passwords included, to
// disk. The limit is lowered for good (soft and hard), so nothing the process runs raises it again;
// /proc/<pid>/ stays readable by the user, as a non-dumpable process would not.
void SinVolcadoDeMemoria();

// The variable's value, then wiped from the environment block: its bytes are overwritten where
// they lie (the block the kernel gave the process is what /proc/<pid>/environ and a core show) and
// the variable is removed. Nothing when it is not set.
std::optional<QByteArray> TomaVariable(const char* nombre);

} // namespace platform::secretos
