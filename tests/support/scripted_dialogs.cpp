/*
 * Answers the program's dialog calls from queues that a test fills beforehand, so no window opens.
 * A call is recorded before its queue is looked at, so even an unexpected one shows up in calls().
 * The two scoped classes swap in the fake service or exit handler when built and put the previous
 * one back when destroyed, so nested ones must end in reverse order.
 */
#include "scripted_dialogs.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace testsupport {

using platform::mb::buttonsOf;

std::vector<QString> ScriptedDialogs::texts() const {
    std::vector<QString> out;
    for (const auto& c : m_calls)
        out.push_back(c.text);
    return out;
}

// Unused answers go too, but m_lastFile keeps the last request.
void ScriptedDialogs::clear() {
    m_calls.clear();
    m_codes.clear();
    m_inputs.clear();
    m_files.clear();
    m_dates.clear();
}

int ScriptedDialogs::msgBox(const QString& text, int style, const QString& title) {
    m_calls.push_back({RecordedDialog::Kind::MsgBox, title, text, style, platform::DialogService::parentWindow()});
    // A queued code is taken even by a plain OK box, so one meant for a later question is used up
    // by an OK box shown before it.
    if (!m_codes.empty()) {
        int c = m_codes.front();
        m_codes.pop_front();
        return c;
    }
    if (buttonsOf(style) == platform::mb::OkOnly) return platform::mb::Ok;
    // ADD_FAILURE does not leave the function, so the code under test still needs an answer.
    ADD_FAILURE() << "Unexpected question: [" << title.toStdString() << "] " << text.toStdString();
    return platform::mb::Cancel;
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& prompt, const QString& title,
                                                 const QString&) {
    m_calls.push_back({RecordedDialog::Kind::InputBox, title, prompt, 0, platform::DialogService::parentWindow()});
    if (m_inputs.empty()) {
        ADD_FAILURE() << "Unexpected input box: [" << title.toStdString() << "] " << prompt.toStdString();
        return std::nullopt;
    }
    auto v = m_inputs.front();
    m_inputs.pop_front();
    return v;
}

void ScriptedDialogs::timedNotice(const QString& text, const QString& title, int) {
    m_calls.push_back({RecordedDialog::Kind::TimedNotice, title, text, 0, platform::DialogService::parentWindow()});
}

QString ScriptedDialogs::fileDialog(const platform::FileDialogRequest& r) {
    m_calls.push_back({RecordedDialog::Kind::FileDialog, r.title, r.filter, 0, platform::DialogService::parentWindow()});
    m_lastFile = r;
    if (m_files.empty()) {
        ADD_FAILURE() << "Unexpected file dialog: " << r.title.toStdString();
        return {};
    }
    auto v = m_files.front();
    m_files.pop_front();
    return v;
}

QStringList ScriptedDialogs::fileDialogMultiple(const platform::FileDialogRequest& r) {
    // Shares fileDialog's queue and record: "a\nb" gives two paths, an empty answer an empty list.
    return fileDialog(r).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::optional<QDate> ScriptedDialogs::dateDialog(const platform::DateDialogRequest& r) {
    m_calls.push_back({RecordedDialog::Kind::DateDialog, r.title, r.initial.toString(Qt::ISODate), 0, platform::DialogService::parentWindow()});
    if (m_dates.empty()) {
        ADD_FAILURE() << "Unexpected date dialog: " << r.title.toStdString();
        return std::nullopt;
    }
    auto v = m_dates.front();
    m_dates.pop_front();
    return v;
}

ScopedDialogs::ScopedDialogs() : m_fake(std::make_shared<ScriptedDialogs>()) {
    m_previous = platform::DialogService::install(m_fake);
}

ScopedDialogs::~ScopedDialogs() {
    platform::DialogService::install(m_previous);
}

ScopedExitHook::ScopedExitHook() {
    // The handler captures this, so it must not stay installed after the object is gone. Counting
    // before the throw lets calls() and lastCode() be read afterwards.
    m_previous = platform::ExitHook::setHandler([this](int code) {
        ++m_calls;
        m_code = code;
        throw platform::ProgramExitRequested{code};
    });
}

ScopedExitHook::~ScopedExitHook() {
    platform::ExitHook::setHandler(m_previous);
}

} // namespace testsupport
