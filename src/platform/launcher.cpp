#include "platform/launcher.h"
#include "platform/paths.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

namespace platform {

namespace {

// How long the desktop's opener is given to say it failed. One that hands the address to a
// running browser ends at once; one still running past this started the browser in its place.
constexpr int kEsperaAbridorMs = 3000;

// The desktop's opener run for its verdict: started, and its exit status when it ended within the
// wait (an opener still running is left alone and taken as opened). The address goes as one
// argument, never through a shell's reading of it.
LaunchResult abreYEspera(const QString& objetivo) {
    LaunchResult result;
    const QString abridor = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (abridor.isEmpty()) {
        result.started = QDesktopServices::openUrl(QUrl(objetivo));
        return result;
    }
    QTemporaryFile estado(paths::tempFolder() + QStringLiteral("/abrir-XXXXXX"));
    if (!estado.open()) {
        result.started = QDesktopServices::openUrl(QUrl(objetivo));
        return result;
    }
    estado.close();
    QProcess p;
    p.setProgram(QStringLiteral("/bin/sh"));
    p.setArguments({QStringLiteral("-c"), QStringLiteral("\"$0\" \"$1\" </dev/null; s=$?; [ -e \"$2\" ] && echo $s > \"$2\""), abridor,
                    objetivo, estado.fileName()});
    p.setStandardInputFile(QProcess::nullDevice());
    if (!p.startDetached()) return result;
    result.started = true;
    // PAGOS_ESPERA_ABRIDOR_MS lengthens the wait on a slow machine.
    bool ok = false;
    const int espera = qEnvironmentVariableIntValue("PAGOS_ESPERA_ABRIDOR_MS", &ok);
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < (ok && espera > 0 ? espera : kEsperaAbridorMs)) {
        QFile f(estado.fileName());
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray t = f.readAll().trimmed();
            if (!t.isEmpty()) {
                result.exitCode = t.toInt();
                return result;
            }
        }
        QThread::msleep(30);
    }
    // Still running: its status file goes, and the shell writes none later.
    return result;
}

class ProcessLauncher : public Launcher {
public:
    LaunchResult launch(const LaunchRequest& request) override {
        LaunchResult result;
        switch (request.kind) {
        case LaunchRequest::Kind::Url:
            if (request.wait) return abreYEspera(request.target);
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
    // The opener's own failure counts: an address it could not open was not opened.
    r.wait = true;
    const LaunchResult res = Launcher::instance().launch(r);
    return res.started && res.exitCode == 0;
}

bool OpenFile(const QString& path) {
    LaunchRequest r;
    r.kind = LaunchRequest::Kind::File;
    r.target = path;
    return Launcher::instance().launch(r).started;
}

} // namespace platform
