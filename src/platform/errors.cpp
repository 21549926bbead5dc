/*
 * Carries numbered errors, runs steps under a treatment that can repeat or skip them, and ends the
 * program through registered cleanups. A failing step reaches the treatment as a VbError; any
 * other exception passes straight out of the runner. Cleanups, handler and call count form one
 * state shared by the whole process.
 */
#include "platform/errors.h"
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <cstdlib>
#include <mutex>

namespace platform {

VbError::VbError(long number, QString description, QString source)
    : m_number(number), m_description(std::move(description)), m_source(std::move(source)) {
    m_what = QStringLiteral("%1 - %2").arg(m_number).arg(m_description).toStdString();
}

bool StepRunner::run(const std::vector<Step>& steps) {
    m_lastError.reset();
    for (size_t i = 0; i < steps.size();) {
        try {
            steps[i]();
            ++i;
        } catch (const VbError& e) {
            int answer = m_treat ? m_treat(e) : mb::Abort;
            // The index has not moved, so the same step runs again.
            if (answer == mb::Retry) continue;
            if (answer == mb::Ignore && !m_inTransaction) {
                ++i;
                continue;
            }
            m_lastError = e;
            if (m_inTransaction && m_rollback) m_rollback();
            // Cleared on leaving, so a later run can skip ignored errors unless a transaction is
            // declared open again.
            m_inTransaction = false;
            return false;
        }
    }
    return true;
}

namespace {
struct ExitState {
    std::vector<std::pair<QString, std::function<void()>>> cleanups;
    ExitHook::Handler handler;
    int calls = 0;
};
ExitState& exitState() {
    static ExitState s;
    return s;
}
} // namespace

void ExitHook::exitProgram(int code) {
    auto& s = exitState();
    ++s.calls;
    // The loop walks a copy, so a cleanup that adds or removes entries does not disturb it.
    auto cleanups = s.cleanups;
    for (auto it = cleanups.rbegin(); it != cleanups.rend(); ++it) {
        try {
            it->second();
        } catch (...) {
            // Ending must go on whatever a cleanup does.
        }
    }
    if (s.handler) {
        s.handler(code);
        return;
    }
    QCoreApplication::exit(code);
    std::exit(code);
}

ExitHook::Handler ExitHook::setHandler(Handler handler) {
    auto previous = exitState().handler;
    exitState().handler = std::move(handler);
    return previous;
}

void ExitHook::addCleanup(const QString& name, std::function<void()> cleanup) {
    // A name registered again replaces its old entry and goes last, so it runs first at the end.
    removeCleanup(name);
    exitState().cleanups.emplace_back(name, std::move(cleanup));
}

void ExitHook::removeCleanup(const QString& name) {
    auto& c = exitState().cleanups;
    std::erase_if(c, [&](const auto& p) { return p.first == name; });
}

int ExitHook::callCount() {
    return exitState().calls;
}
void ExitHook::resetCallCount() {
    exitState().calls = 0;
}

} // namespace platform
