#pragma once
// Whether the program's windows have a display to appear on, asked before any application object
// exists (Qt aborts with its own English text when the display it tries does not answer).

namespace platform {

// The display of the platform Qt would try first answers; true for platforms with no display to
// wait for (offscreen, minimal, vnc, linuxfb, eglfs).
bool HayPantalla();
// A display someone looks at: HayPantalla, but false for the platforms that draw nowhere
// (offscreen, minimal), where a window waiting for an answer would wait for ever.
bool PantallaQueSeVe();
// Before the application object of a program started from a terminal: Qt's start-up notices stay
// out of it. Without XDG_RUNTIME_DIR a private folder of this user is named (Qt would warn on every
// start), and the notices of the platforms that draw nowhere that a window cannot be raised or
// sized are dropped; every other message of Qt passes as before.
void PreparaArranqueQt();

} // namespace platform
