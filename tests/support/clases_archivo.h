// The kinds of file a program's own file may meet under its name, each made by one step and named
// by the words the refusal uses: a pipe, a link to a device, a folder, a link cycle, a broken link
// and a link to a plain file (`destino`).
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace testsupport {

struct ClaseArchivo {
    const char* nombre;
    std::function<void(const QString&)> prepara;
    const char* dice;
};

inline void enlaceSimbolico(const QString& a, const QString& r) {
    ASSERT_EQ(::symlink(QFile::encodeName(a).constData(), QFile::encodeName(r).constData()), 0);
}

inline std::vector<ClaseArchivo> clasesDeArchivo(const QString& destino) {
    return {
        {"tuberia", [](const QString& r) { ASSERT_EQ(::mkfifo(QFile::encodeName(r).constData(), 0600), 0); },
         "es una tubería"},
        {"dispositivo", [](const QString& r) { enlaceSimbolico(QStringLiteral("/dev/zero"), r); },
         "es un enlace simbólico a /dev/zero"},
        {"carpeta", [](const QString& r) { ASSERT_TRUE(QDir().mkdir(r)); }, "es una carpeta"},
        {"ciclo", [](const QString& r) { enlaceSimbolico(r, r); }, "un ciclo de enlaces"},
        {"enlace roto", [](const QString& r) { enlaceSimbolico(r + QStringLiteral(".falta"), r); },
         "es un enlace simbólico a un archivo que no existe"},
        {"enlace a un archivo", [destino](const QString& r) { enlaceSimbolico(destino, r); },
         "es un enlace simbólico a "},
    };
}

} // namespace testsupport
