#include "platform/safe_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

} // namespace
