#include "platform/launcher.h"
#include "platform/paths.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace platform {

namespace {

class ProcessLauncher : public Launcher {
public:
    LaunchResult launch(const LaunchRequest& request) override {
        LaunchResult result;
        switch (request.kind) {
        case LaunchRequest::Kind::Url:
            result.started = QDesktopServices::openUrl(QUrl(request.target));
            return result;
        case LaunchRequest::Kind::File:
            result.started =
                QDesktopServices::openUrl(QUrl::fromLocalFile(paths::findCaseInsensitive(request.target)));
            return result;
        case LaunchRequest::Kind::Program:
            break;
        }
        QString program = request.target;
        if (program.contains(u'/')) program = paths::findCaseInsensitive(program);
        QProcess process;
        process.setProgram(program);
        process.setArguments(request.arguments);
        if (!request.workingFolder.isEmpty()) process.setWorkingDirectory(request.workingFolder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : request.environment) {
            const qsizetype eq = entry.indexOf(u'=');
            if (eq > 0) env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        process.setProcessEnvironment(env);
        if (!request.wait) {
            process.setStandardInputFile(QProcess::nullDevice());
            result.started = process.startDetached();
            return result;
        }
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start();
        if (!process.waitForStarted(-1)) return result;
        result.started = true;
        process.closeWriteChannel();
        process.waitForFinished(-1);
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
        return result;
    }
};

std::shared_ptr<Launcher>& current() {
    static std::shared_ptr<Launcher> launcher = std::make_shared<ProcessLauncher>();
    return launcher;
}

} // namespace

Launcher& Launcher::instance() {
    return *current();
}

std::shared_ptr<Launcher> Launcher::install(std::shared_ptr<Launcher> launcher) {
    auto previous = current();
    current() = launcher ? std::move(launcher) : std::make_shared<ProcessLauncher>();
    return previous;
}

LaunchResult StartProgram(const QString& program, const QStringList& arguments, bool wait) {
    LaunchRequest r;
    r.kind = LaunchRequest::Kind::Program;
    r.target = program;
    r.arguments = arguments;
    r.wait = wait;
    return Launcher::instance().launch(r);
}

bool OpenUrl(const QString& url) {
    LaunchRequest r;
    r.kind = LaunchRequest::Kind::Url;
    r.target = url;
    return Launcher::instance().launch(r).started;
}

bool OpenFile(const QString& path) {
    LaunchRequest r;
    r.kind = LaunchRequest::Kind::File;
    r.target = path;
    return Launcher::instance().launch(r).started;
}

} // namespace platform
