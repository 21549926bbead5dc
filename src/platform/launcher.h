#pragma once
// Starting other programs, and opening a URL or a file with its associated program.
// Injectable so tests record what would start.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

struct LaunchRequest {
    enum class Kind { Program, Url, File } kind = Kind::Program;
    QString target;          // program path, URL or file
    QStringList arguments;   // for programs
    QStringList environment; // extra "NAME=value" entries (how secrets are handed over)
    QString workingFolder;
    bool wait = false; // wait for the program to end
};

struct LaunchResult {
    bool started = false;
    int exitCode = 0; // when waited for
    QString output;   // stdout, when waited for
};

class Launcher {
public:
    virtual ~Launcher() = default;
    virtual LaunchResult launch(const LaunchRequest& request) = 0;

    static Launcher& instance();
    static std::shared_ptr<Launcher> install(std::shared_ptr<Launcher> launcher);
};

// Records requests instead of starting anything (tests).
class RecordingLauncher : public Launcher {
public:
    LaunchResult launch(const LaunchRequest& request) override {
        requests.push_back(request);
        return result;
    }
    std::vector<LaunchRequest> requests;
    LaunchResult result{true, 0, {}};
};

LaunchResult StartProgram(const QString& program, const QStringList& arguments = {}, bool wait = false);
bool OpenUrl(const QString& url);
bool OpenFile(const QString& path);

} // namespace platform
