#include "platform/safe_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

QByteArray lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no>");
}

void escribe(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

int modo(const QString& ruta) {
    struct stat st {};
    return ::lstat(QFile::encodeName(ruta).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

TEST(SafeFiles, CreateNewNeverOpensATakenNameOrALink) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("Script101010.TXT");
    QFile a;
    EXPECT_EQ(platform::files::createNew(ruta, a), ruta);
    EXPECT_EQ(modo(ruta), 0600);
    a.write("uno");
    a.close();

    QFile b;
    EXPECT_EQ(platform::files::createNew(ruta, b), dir.filePath("Script101010_1.TXT"));
    b.close();
    EXPECT_EQ(lee(ruta), QByteArray("uno"));

    // A link (even a dangling one) is a taken name, also when own files may be replaced.
    const QString enlace = dir.filePath("PiePag.htm");
    ASSERT_TRUE(QFile::link(dir.filePath("destino"), enlace));
    QFile c;
    EXPECT_EQ(platform::files::createNew(enlace, c, true), dir.filePath("PiePag_1.htm"));
    c.close();
    EXPECT_FALSE(QFile::exists(dir.filePath("destino")));

    // An own plain file is replaced when asked.
    QFile d;
    EXPECT_EQ(platform::files::createNew(ruta, d, true), ruta);
    d.close();
    EXPECT_EQ(lee(ruta), QByteArray());
}

TEST(SafeFiles, WriteAtomicReplacesWholeKeepsTheModeAndLeavesNoWorkFile) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("CONSULTASLEN.BXW");
    escribe(ruta, "viejo");
    ::chmod(QFile::encodeName(ruta).constData(), 0640);
    EXPECT_TRUE(platform::files::writeAtomic(ruta, "nuevo"));
    EXPECT_EQ(lee(ruta), QByteArray("nuevo"));
    EXPECT_EQ(modo(ruta), 0640);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A link at the name is replaced by the file; what it pointed to is untouched.
    const QString victima = dir.filePath("victima");
    escribe(victima, "no tocar");
    const QString exportado = dir.filePath("informe.pdf");
    ASSERT_TRUE(QFile::link(victima, exportado));
    EXPECT_TRUE(platform::files::writeAtomic(exportado, "%PDF-"));
    EXPECT_FALSE(QFileInfo(exportado).isSymLink());
    EXPECT_EQ(lee(victima), QByteArray("no tocar"));

    // A folder that cannot hold the file: false, nothing left behind.
    escribe(dir.filePath("archivo"), "x");
    EXPECT_FALSE(platform::files::writeAtomic(dir.filePath("archivo/sub/x.pdf"), "y"));
    EXPECT_EQ(lee(dir.filePath("archivo")), QByteArray("x"));
}

// Each kind of thing that may sit under a program file's name: no read or write waits on it, each
// says in Spanish what it is, naming it, and the name, its link's target and a plain target's
// bytes stay as they were.
TEST(SafeFiles, TheProgramsOwnFilesAreReadAndWrittenOnlyAsPlainFiles) {
    namespace files = platform::files;
    QTemporaryDir dir;
    const QString destino = dir.filePath("destino.txt");
    escribe(destino, "del sitio\r\n");
    struct Caso {
        const char* nombre;
        std::function<void(const QString&)> prepara;
        const char* leyendo;   // what a read says; empty: it reads
        const char* grabando;  // what a write says
    };
    const auto enlace = [](const QString& a, const QString& r) {
        ASSERT_EQ(::symlink(QFile::encodeName(a).constData(), QFile::encodeName(r).constData()), 0);
    };
    const Caso casos[] = {
        {"tuberia", [](const QString& r) { ASSERT_EQ(::mkfifo(QFile::encodeName(r).constData(), 0600), 0); },
         "no es un archivo común: es una tubería", "no es un archivo común: es una tubería"},
        {"dispositivo", [&](const QString& r) { enlace(QStringLiteral("/dev/zero"), r); },
         "no es un archivo común: es un dispositivo", "es un enlace simbólico a /dev/zero"},
        {"carpeta", [](const QString& r) { ASSERT_TRUE(QDir().mkdir(r)); }, "no es un archivo común: es una carpeta",
         "no es un archivo común: es una carpeta"},
        {"ciclo", [&](const QString& r) { enlace(r, r); }, "un ciclo de enlaces", "un ciclo de enlaces"},
        {"enlace roto", [&](const QString& r) { enlace(r + QStringLiteral(".falta"), r); },
         "es un enlace simbólico a un archivo que no existe", "es un enlace simbólico a un archivo que no existe"},
        {"enlace a un archivo", [&](const QString& r) { enlace(destino, r); }, "",
         "es un enlace simbólico a "},
    };
    const auto huella = [](const QString& r) {
        struct stat st {};
        ::lstat(QFile::encodeName(r).constData(), &st);
        return std::make_tuple(int(st.st_mode), QFile::symLinkTarget(r),
                               QFileInfo(r).isFile() ? lee(r) : QByteArray());
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = dir.filePath(QStringLiteral("BXERR.LOG"));
        c.prepara(ruta);
        const auto antes = huella(ruta);
        const QByteArray destinoAntes = lee(destino);
        QString aviso;
        const auto leido = files::leeArchivoPropio(ruta, 1024, &aviso);
        if (*c.leyendo) {
            EXPECT_FALSE(leido);
            EXPECT_TRUE(aviso.contains(QString::fromUtf8(c.leyendo))) << aviso.toStdString();
            EXPECT_TRUE(aviso.contains(ruta)) << aviso.toStdString();
            EXPECT_TRUE(aviso.contains(QStringLiteral("Se deja como está"))) << aviso.toStdString();
        } else {
            EXPECT_EQ(leido.value_or("<nada>"), destinoAntes);
        }
        for (const char* como : {"agrega", "graba", "abre"}) {
            SCOPED_TRACE(como);
            aviso.clear();
            bool hecho = false;
            if (std::string(como) == "agrega") {
                hecho = files::agregaArchivoPropio(ruta, "linea\r\n", &aviso);
            } else if (std::string(como) == "graba") {
                hecho = files::grabaArchivoPropio(ruta, "nuevo\r\n", &aviso);
            } else {
                const int fd = files::abreArchivoPropio(ruta, O_RDWR | O_CREAT, 1024, &aviso);
                hecho = fd >= 0;
                if (fd >= 0) ::close(fd);
            }
            EXPECT_FALSE(hecho);
            EXPECT_TRUE(aviso.startsWith(QStringLiteral("No se graba el archivo ") + ruta)) << aviso.toStdString();
            EXPECT_TRUE(aviso.contains(QString::fromUtf8(c.grabando))) << aviso.toStdString();
            EXPECT_EQ(huella(ruta), antes);
            EXPECT_EQ(lee(destino), destinoAntes);
        }
        EXPECT_FALSE(QFileInfo::exists(ruta + QStringLiteral(".falta")));
        if (QFileInfo(ruta).isDir() && !QFileInfo(ruta).isSymLink())
            QDir(ruta).removeRecursively();
        else
            QFile::remove(ruta);
    }
    // A plain file: appended to, and rewritten only when its content changes.
    const QString log = dir.filePath(QStringLiteral("BXERR.LOG"));
    EXPECT_TRUE(files::agregaArchivoPropio(log, "uno\r\n"));
    EXPECT_TRUE(files::agregaArchivoPropio(log, "dos\r\n"));
    EXPECT_EQ(lee(log), QByteArray("uno\r\ndos\r\n"));
    struct stat a {}, b {};
    ::stat(QFile::encodeName(log).constData(), &a);
    EXPECT_TRUE(files::grabaArchivoPropio(log, "uno\r\ndos\r\n"));
    ::stat(QFile::encodeName(log).constData(), &b);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_TRUE(files::grabaArchivoPropio(log, "tres\r\n"));
    EXPECT_EQ(lee(log), QByteArray("tres\r\n"));
}

// Runs `f` on a thread of its own that the permission bits bind: without the capabilities that let
// the administrator write any file (capabilities belong to the thread that sets them).
void sinPrivilegios(const std::function<void()>& f) {
    std::thread t([&] {
        __user_cap_header_struct cabecera{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct datos[2]{};
        ASSERT_EQ(::syscall(SYS_capget, &cabecera, datos), 0);
        for (const int c : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            datos[c / 32].effective &= ~(1u << (c % 32));
        ASSERT_EQ(::syscall(SYS_capset, &cabecera, datos), 0);
        f();
    });
    t.join();
}

// A read-only file of the program keeps data of its own (the other orders of a list): the refusal
// asks for permission to write it, never to remove it; a read-only folder is named for the same;
// a link under the name is still to be removed.
TEST(SafeFiles, AReadOnlyFileOfTheProgramIsGivenPermissionNeverRemoved) {
    namespace files = platform::files;
    QTemporaryDir dir;
    const QString lista = dir.filePath(QStringLiteral("CentrosCostoPendientes.txt"));
    escribe(lista, "otra orden\n");
    ASSERT_EQ(::chmod(QFile::encodeName(lista).constData(), 0444), 0);
    const QString cerrada = dir.filePath(QStringLiteral("cerrada"));
    ASSERT_TRUE(QDir().mkdir(cerrada));
    ASSERT_EQ(::chmod(QFile::encodeName(cerrada).constData(), 0555), 0);
    const QString nueva = cerrada + QStringLiteral("/BXERR.LOG");
    const QString enlace = dir.filePath(QStringLiteral("Comanderas.cfg"));
    ASSERT_TRUE(QFile::link(lista, enlace));
    QString agregando, abriendo, enCarpeta, grabandoEnCarpeta, enEnlace;
    sinPrivilegios([&] {
        EXPECT_FALSE(files::agregaArchivoPropio(lista, "linea\n", &agregando));
        EXPECT_EQ(files::abreArchivoPropio(lista, O_RDWR | O_CREAT, 1024, &abriendo), -1);
        EXPECT_FALSE(files::agregaArchivoPropio(nueva, "linea\n", &enCarpeta));
        EXPECT_FALSE(files::grabaArchivoPropio(nueva, "linea\n", &grabandoEnCarpeta));
        EXPECT_FALSE(files::agregaArchivoPropio(enlace, "linea\n", &enEnlace));
    });
    for (const QString& aviso : {agregando, abriendo}) {
        EXPECT_TRUE(aviso.startsWith(QStringLiteral("No se graba el archivo ") + lista + QStringLiteral(": no hay permiso")))
            << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QStringLiteral("Dé permiso de escritura sobre ese archivo"))) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QStringLiteral("sin quitarlo"))) << aviso.toStdString();
        EXPECT_FALSE(aviso.contains(QStringLiteral("quite"))) << aviso.toStdString();
    }
    for (const QString& aviso : {enCarpeta, grabandoEnCarpeta}) {
        EXPECT_TRUE(aviso.contains(QStringLiteral("Dé permiso de escritura sobre la carpeta ") + cerrada))
            << aviso.toStdString();
        EXPECT_FALSE(aviso.contains(QStringLiteral("quite"))) << aviso.toStdString();
    }
    EXPECT_TRUE(enEnlace.contains(QStringLiteral("quite ese nombre"))) << enEnlace.toStdString();
    EXPECT_EQ(lee(lista), QByteArray("otra orden\n"));
    EXPECT_FALSE(QFileInfo::exists(nueva));
    ::chmod(QFile::encodeName(cerrada).constData(), 0755);
}

} // namespace
