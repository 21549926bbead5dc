// The list of orders saved without their cost centres, under each kind of thing that may sit
// under its name: reading, adding and taking out never wait, say once in Spanish what is there,
// and leave it as it was.
#include "payment/saving/grabacion.h"

#include "platform/paths.h"
#include "platform/safe_files.h"
#include "scripted_dialogs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty array, the same for two unreadable files, so the
// test writes the outside file first and takes its real digest before the cases run.
QByteArray sha(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST(SinCentrosCosto, TheListUnderAnyKindOfNameNeverStallsAndIsToldOnce) {
    const QString lista = platform::paths::dataFile(QStringLiteral("CentrosCostoPendientes.txt"));
    // A save of another test in this process may have left its list there: the cases start from none.
    QFile::remove(lista);
    // The target of the last link. Its line carries the very order the test later takes out, PG
    // 0002-00000007 A, so a removal that followed the link would rewrite this file and change its
    // hash.
    const QString afuera = platform::paths::dataFile(QStringLiteral("afuera.txt"));
    {
        QFile f(afuera);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("otra.db\tPG 0002-00000007 A\n");
    }
    const auto enlace = [&](const QString& a) {
        ASSERT_EQ(::symlink(QFile::encodeName(a).constData(), QFile::encodeName(lista).constData()), 0);
    };
    const struct {
        const char* caso;
        std::function<void()> prepara;
        const char* dice;
    } casos[] = {
        {"tuberia", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(lista).constData(), 0600), 0); }, "es una tubería"},
        {"dispositivo", [&] { enlace(QStringLiteral("/dev/zero")); }, "/dev/zero"},
        {"carpeta", [&] { ASSERT_TRUE(QDir().mkdir(lista)); }, "es una carpeta"},
        {"ciclo", [&] { enlace(lista); }, "un ciclo de enlaces"},
        {"enlace roto", [&] { enlace(lista + QStringLiteral(".falta")); }, "a un archivo que no existe"},
        {"enlace a un archivo", [&] { enlace(afuera); }, "es un enlace simbólico a "},
    };
    const QByteArray hashAfuera = sha(afuera);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The cases share one path, so notices remembered from the previous case are forgotten
        // first; otherwise a path already told would stay silent and the count of one box would
        // fail.
        platform::files::olvidaAvisos();
        c.prepara();
        // lstat describes the name itself and not what it points to: with stat, the loop and the
        // broken link would give an error, and the link to a file would give the target's inode.
        struct stat antes {};
        ::lstat(QFile::encodeName(lista).constData(), &antes);
        const QString destino = QFileInfo(lista).symLinkTarget();
        auto dialogos = std::make_shared<testsupport::ScriptedDialogs>();
        const auto previo = platform::DialogService::install(dialogos);
        pago::AnotaSinCentrosCosto(QStringLiteral("PG 0001-00000125 A"));
        const QStringList leidas = pago::LeeSinCentrosCosto();
        pago::QuitaSinCentrosCosto({QStringLiteral("PG 0002-00000007 A")});
        platform::DialogService::install(previo);
        EXPECT_TRUE(leidas.isEmpty());
        ASSERT_EQ(dialogos->calls().size(), 1u);
        const QString dicho = dialogos->calls()[0].text;
        EXPECT_TRUE(dicho.contains(lista)) << dicho.toStdString();
        EXPECT_TRUE(dicho.contains(QString::fromUtf8(c.dice))) << dicho.toStdString();
        EXPECT_TRUE(dicho.contains(QStringLiteral("Se deja como está"))) << dicho.toStdString();
        struct stat despues {};
        ::lstat(QFile::encodeName(lista).constData(), &despues);
        // The mode holds the kind of file as well as its permissions, so an equal mode and inode
        // show that the pipe, folder or link was neither replaced nor recreated under the same
        // name.
        EXPECT_EQ(despues.st_mode, antes.st_mode);
        EXPECT_EQ(despues.st_ino, antes.st_ino);
        EXPECT_EQ(QFileInfo(lista).symLinkTarget(), destino);
        EXPECT_EQ(sha(afuera), hashAfuera);
        EXPECT_FALSE(QFileInfo::exists(lista + QStringLiteral(".falta")));
        // isDir follows links, hence the second test: a link is removed as a name, and what it
        // points to stays. A real folder needs the directory call, since QFile::remove does not
        // take one.
        if (QFileInfo(lista).isDir() && !QFileInfo(lista).isSymLink())
            QDir(lista).removeRecursively();
        else
            QFile::remove(lista);
    }
    platform::files::olvidaAvisos();
    QFile::remove(afuera);
}

} // namespace
