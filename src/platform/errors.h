#pragma once
// The old error model: a number, a description and a source, handed to a central treatment
// that answers Abort, Retry or Ignore.
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class VbError : public std::exception {
public:
    VbError(long number, QString description, QString source = {});
    long number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    long m_number;
    QString m_description;
    QString m_source;
    std::string m_what;
};

// Runtime error numbers the program tests.
namespace err {
constexpr long Overflow = 6, TypeMismatch = 13, InvalidProcedureCall = 5, SubscriptOutOfRange = 9,
               FileNotFound = 53, DivisionByZero = 11, ObjectRequired = 424, UserDefined = 513;
}

// What the treatment answered, with the old codes.
enum class ErrorAnswer { Abort = 3, Retry = 4, Ignore = 5, Other = 0 };

// Runs steps in order; on an error asks `treat`, then repeats the step (Retry), goes on with the
// next one (Ignore) or leaves (anything else). Inside an open save transaction Ignore leaves too,
// after `rollback`, so no partial voucher is ever committed.
class StepRunner {
public:
    using Step = std::function<void()>;
    using Treatment = std::function<int(const VbError&)>; // returns mb::Retry / mb::Ignore / other
    explicit StepRunner(Treatment treat) : m_treat(std::move(treat)) {}
    void setTransactionOpen(bool open, std::function<void()> rollback = {}) {
        m_inTransaction = open;
        m_rollback = std::move(rollback);
    }
    // True when every step ran (or was ignored); false when the runner left.
    bool run(const std::vector<Step>& steps);
    // The error that made it leave, if any.
    const VbError* lastError() const { return m_lastError ? &*m_lastError : nullptr; }

private:
    Treatment m_treat;
    bool m_inTransaction = false;
    std::function<void()> m_rollback;
    // Made only when a step fails: a runner is built for every step of a save or a printout.
    std::optional<VbError> m_lastError;
};

// Thrown by the test exit handler so the road that ended the program goes no further.
// Not a std::exception on purpose: generic handlers must let it pass.
struct ProgramExitRequested {
    int code = 0;
};

// Ending the program goes through here (closes the database, flushes logs). Tests replace it.
class ExitHook {
public:
    using Handler = std::function<void(int code)>;
    // Runs the cleanups in reverse order, then the handler (default: QCoreApplication::exit + std::exit).
    static void exitProgram(int code = 0);
    static Handler setHandler(Handler handler);
    static void addCleanup(const QString& name, std::function<void()> cleanup);
    static void removeCleanup(const QString& name);
    static int callCount();
    static void resetCallCount();
};

} // namespace platform
