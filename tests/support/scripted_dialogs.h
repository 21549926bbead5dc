#pragma once
// Scripted stand-in of the dialog service: records every call and answers from a queue.
// A question (anything but a plain OK box or a timed notice) with no answer queued fails the test.
#include "platform/dialogs.h"

#include <deque>
#include <memory>
#include <vector>

namespace testsupport {

struct RecordedDialog {
    enum class Kind { MsgBox, InputBox, TimedNotice, FileDialog, DateDialog } kind;
    QString title;
    QString text;
    int style = 0; // buttons + icon, as passed
    QWidget* parent = nullptr; // the window the dialog would open over
    int buttons() const { return platform::mb::buttonsOf(style); }
    int icon() const { return platform::mb::iconOf(style); }
};

class ScriptedDialogs : public platform::DialogService {
public:
    // Queue answers: a msgBox answer code, an input text (nullopt = cancel) or a file name.
    void answer(int code) { m_codes.push_back(code); }
    void answerInput(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }
    void answerFile(QString path) { m_files.push_back(std::move(path)); }
    // A multi-file choice's answer; an empty list cancels it.
    void answerFiles(const QStringList& paths) { m_files.push_back(paths.join(QLatin1Char('\n'))); }
    // A date dialog's answer: the date chosen, nullopt = cancel.
    void answerDate(std::optional<QDate> date) { m_dates.push_back(date); }

    const std::vector<RecordedDialog>& calls() const { return m_calls; }
    // The last file dialog asked for, whole (folder and name proposed).
    const platform::FileDialogRequest& lastFileRequest() const { return m_lastFile; }
    std::vector<QString> texts() const;
    void clear();
    bool allAnswersUsed() const {
        return m_codes.empty() && m_inputs.empty() && m_files.empty() && m_dates.empty();
    }

    int msgBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    void timedNotice(const QString& text, const QString& title, int milliseconds) override;
    QString fileDialog(const platform::FileDialogRequest& request) override;
    QStringList fileDialogMultiple(const platform::FileDialogRequest& request) override;
    std::optional<QDate> dateDialog(const platform::DateDialogRequest& request) override;

private:
    std::vector<RecordedDialog> m_calls;
    platform::FileDialogRequest m_lastFile;
    std::deque<int> m_codes;
    std::deque<std::optional<QString>> m_inputs;
    std::deque<QString> m_files;
    std::deque<std::optional<QDate>> m_dates;
};

// Installs a fresh scripted service for one test and restores the previous one after it.
class ScopedDialogs {
public:
    ScopedDialogs();
    ~ScopedDialogs();
    ScriptedDialogs* operator->() { return m_fake.get(); }
    ScriptedDialogs& operator*() { return *m_fake; }

private:
    std::shared_ptr<ScriptedDialogs> m_fake;
    std::shared_ptr<platform::DialogService> m_previous;
};

// Replaces the exit hook for one test: records the code and throws ProgramExitRequested.
class ScopedExitHook {
public:
    ScopedExitHook();
    ~ScopedExitHook();
    int calls() const { return m_calls; }
    int lastCode() const { return m_code; }

private:
    int m_calls = 0;
    int m_code = -1;
    std::function<void(int)> m_previous;
};

} // namespace testsupport
