#pragma once
// A damaged database file met while the program runs. The clerk is told once, in Spanish with what
// to do; the order under way then reads nothing more from the file and cannot be saved, and what
// follows from the missing reads (a recordset left closed, a lookup that found nothing) asks
// nothing more: no English text of the engine or the data layer reaches the clerk.
#include <QString>

namespace platform::danos {

// The engine met the damage in `archivo`; `mensaje` is what the clerk reads. Any thread.
void Marca(const QString& archivo, const QString& mensaje);
// True from a damage until the order under way is left (Olvida).
bool Danado();
// The same, for one file: the engine then runs nothing on it (but a rollback).
bool DanadoArchivo(const QString& archivo);
// The Spanish message of the last damage.
QString Mensaje();
// Tells the clerk (an OK box, critical icon) once for the order under way: later calls, until
// Olvida, show nothing, so each later action is refused without another box.
void Avisa();
// For an error question: true when the file is damaged, the clerk then told (Avisa) and the
// question not asked; its answer is Abort.
bool Calla();
// A new order: the file is read again (a damage met again is told again).
void Olvida();

} // namespace platform::danos
