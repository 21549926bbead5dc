#pragma once
// The one test of a box's focus-out for every form and control of the program.
class QFocusEvent;

namespace platform {

// Another window of the program coming up (a notice, a question, a list's popup) takes the focus
// from a box without any leaving of it: only a focus-out this gives true for is the clerk's
// leaving, by Tab, a click or the program moving the focus.
bool DejaLaCaja(const QFocusEvent* event);

} // namespace platform
