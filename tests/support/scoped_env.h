#pragma once
// Sets or clears environment variables for one test and restores them afterwards.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <utility>
#include <vector>

namespace testsupport {

class ScopedEnv {
public:
    ScopedEnv() = default;
    // One variable at once; a null value clears it.
    ScopedEnv(const char* name, const QByteArray& value) { set(name, value); }
    ScopedEnv(const char* name, const QString& value)
        : ScopedEnv(name, value.isNull() ? QByteArray() : value.toUtf8()) {}
    ScopedEnv(const char* name, const char* value) : ScopedEnv(name, QByteArray(value)) {}
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    // A null value clears the variable.
    ScopedEnv& set(const char* name, const QByteArray& value) {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
        return *this;
    }
    ~ScopedEnv() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
        }
    }

private:
    std::vector<std::pair<QByteArray, QByteArray>> m_saved;
};

} // namespace testsupport
