/*
 * Exercises how this machine and its user are named, and how programs, addresses and files are
 * launched. The naming checks set variables through ScopedEnv and compare the parts with the
 * joined identity. The launch checks use a recording fake that ScopedLauncher installs and takes
 * out again, then real shell processes. The launcher is shared by the whole process, so the fake
 * must be gone before the real launches.
 */
#include "platform/launcher.h"
#include "platform/workstation.h"
#include "scoped_env.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace platform;
using testsupport::ScopedEnv;

TEST(Workstation, NamesFromTheEnvironmentOrTheHost) {
    ScopedEnv env;
    env.set("COMPUTERNAME", "caja-01").set("USERNAME", "Juan");
    EXPECT_EQ(workstation::computerName(), "caja-01");
    EXPECT_EQ(workstation::userName(), "Juan");
    EXPECT_EQ(workstation::identity(), "CAJA-01|JUAN");

    // USER counts before LOGNAME, which is reached only once USER is empty too.
    env.set("COMPUTERNAME", QByteArray())
        .set("USERNAME", QByteArray())
        .set("USER", "ana")
        .set("LOGNAME", "otro");
    EXPECT_EQ(workstation::computerName(), QSysInfo::machineHostName().section('.', 0, 0).remove('|'));
    EXPECT_EQ(workstation::userName(), "ana");
    env.set("USER", QByteArray());
    EXPECT_EQ(workstation::userName(), "otro");

    // The bar separates the two halves, so a name cannot hold one; the whole is cut to 50.
    env.set("COMPUTERNAME", "a|b").set("USERNAME", QByteArray(60, 'x'));
    EXPECT_EQ(workstation::computerName(), "ab");
    // The cut counts the separator: "AB|" takes three places, so 47 of the 60 letters are left.
    EXPECT_EQ(workstation::identity(), "AB|" + QString(47, 'X'));
}

namespace {
class ScopedLauncher {
public:
    ScopedLauncher() : fake(std::make_shared<RecordingLauncher>()) { m_previous = Launcher::install(fake); }
    // Launcher::install hands back the launcher it displaces; putting that one back keeps the fake
    // from answering later tests.
    ~ScopedLauncher() { Launcher::install(m_previous); }
    std::shared_ptr<RecordingLauncher> fake;

private:
    std::shared_ptr<Launcher> m_previous;
};
} // namespace

TEST(Launcher, ShorthandsGoThroughTheInstalledLauncher) {
    ScopedLauncher scoped;
    EXPECT_TRUE(StartProgram("/opt/x", {"-a", "b c"}, true).started);
    EXPECT_TRUE(OpenUrl("http://127.0.0.1:5055/"));
    scoped.fake->result.started = false;
    // A launch that fails is still recorded, which is why three requests are expected below.
    EXPECT_FALSE(OpenFile("/tmp/a.pdf"));
    ASSERT_EQ(scoped.fake->requests.size(), 3u);
    EXPECT_EQ(scoped.fake->requests[0].kind, LaunchRequest::Kind::Program);
    EXPECT_EQ(scoped.fake->requests[0].arguments, QStringList({"-a", "b c"}));
    EXPECT_TRUE(scoped.fake->requests[0].wait);
    EXPECT_EQ(scoped.fake->requests[1].kind, LaunchRequest::Kind::Url);
    EXPECT_EQ(scoped.fake->requests[2].kind, LaunchRequest::Kind::File);
    EXPECT_EQ(scoped.fake->requests[2].target, "/tmp/a.pdf");
}

TEST(Launcher, RealProcessWaitedAndDetached) {
    QTemporaryDir dir;
    LaunchRequest r;
    r.target = "/bin/sh";
    r.arguments = {"-c", "echo \"$CLAVE|$(pwd)\"; exit 3"};
    r.environment = {"CLAVE=secreta"};
    r.workingFolder = dir.path();
    r.wait = true;
    const LaunchResult waited = Launcher::instance().launch(r);
    EXPECT_TRUE(waited.started);
    EXPECT_EQ(waited.exitCode, 3);
    EXPECT_EQ(waited.output, "secreta|" + dir.path() + "\n");

    r.arguments = {"-c", "touch hecho"};
    r.wait = false;
    EXPECT_TRUE(Launcher::instance().launch(r).started);
    // The detached launch returns without waiting for the shell, so the file is polled up to 100
    // times, 20 ms apart: about two seconds. The relative name in touch also shows that the
    // working folder is applied.
    for (int i = 0; i < 100 && !QFile::exists(dir.filePath("hecho")); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(dir.filePath("hecho")));

    r.target = dir.filePath("no-existe");
    r.wait = true;
    EXPECT_FALSE(Launcher::instance().launch(r).started);
}
