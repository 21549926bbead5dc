#pragma once
// Folders of the test process's own: every folder where the program, Qt, fontconfig or a program a
// test starts could write or find a setting, whatever the caller's environment names. Tests run
// in parallel, and the caller's data folder holds a user's settings and the key of their stored
// passwords.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <utility>

namespace testsupport {

// Makes the folders inside `raiz` (removed with it when the process ends) and points the
// environment there; false, with the reason printed, when there is no temporary folder.
inline bool carpetasPropias(const QTemporaryDir& raiz) {
    if (!raiz.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(raiz.errorString()));
        return false;
    }
    const QDir r(raiz.path());
    const std::pair<const char*, const char*> carpetas[] = {{"PAGOS_HOME", "datos"},
                                                            {"TEMP", "temp"},
                                                            {"TMP", "temp"},
                                                            {"TMPDIR", "temp"},
                                                            {"XDG_RUNTIME_DIR", "run"},
                                                            {"XDG_DATA_HOME", "xdg/data"},
                                                            {"XDG_CONFIG_HOME", "xdg/config"},
                                                            {"XDG_CACHE_HOME", "xdg/cache"},
                                                            {"XDG_STATE_HOME", "xdg/state"},
                                                            {"HOME", "home"}};
    for (const auto& [variable, nombre] : carpetas) {
        const QString carpeta = r.filePath(QString::fromLatin1(nombre));
        // Only the user may enter them (Qt refuses a runtime folder others can read).
        if (!QDir().mkpath(carpeta) ||
            !QFile::setPermissions(carpeta, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner)) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(carpeta));
            return false;
        }
        qputenv(variable, QFile::encodeName(carpeta));
    }
    return true;
}

} // namespace testsupport
