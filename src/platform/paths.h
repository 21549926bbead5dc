#pragma once
// Where things are: the program folder (read only), the data folder ($PAGOS_HOME, else the XDG
// data folder), the temporary folder (TEMP, else TMP, else our own), file names found regardless
// of case, and Windows paths from the data turned into paths of this machine.
#include <QString>

namespace platform::paths {

QString programFolder();               // the folder of the executable (App.Path)
QString dataFolder();                  // created when missing; a relative PAGOS_HOME made absolute
// Why no data folder can be named (PAGOS_HOME, XDG_DATA_HOME and HOME all unset), in Spanish with
// the remedy; empty when one can.
QString missingDataFolder();
QString dataFile(const QString& name); // dataFolder() + "/" + name
// Makes the folder of the file `path` when missing, unless it lies under a data folder this process
// saw that is gone now (moved or removed while the program runs): nothing is made again under its
// old path, where it would take the moved folder's place (and moving it back would nest it inside).
// False then, with the error output saying what was not written: `que` (the line itself, for a log)
// or else the file's name.
bool ensureFolderOf(const QString& path, const QString& que = {});
QString tempFolder();                  // created when missing; no trailing separator
// The existing entry whose name matches ignoring case, else the path as given. Each component is matched.
QString findCaseInsensitive(const QString& path);
// "C:\\Sistemas\\Rpt\\A.rpt" -> "/.../Sistemas/Rpt/A.rpt": "\\" becomes "/", a drive letter maps
// to the data folder's "drives/<letter>" unless PAGOS_DRIVE_<LETTER> names a folder.
QString fromWindowsPath(const QString& path);
QString joinPath(const QString& folder, const QString& name);
bool fileExists(const QString& path); // regardless of case

// Tests point the program folder elsewhere.
void setProgramFolderForTests(const QString& folder);

} // namespace platform::paths
