#pragma once
// Every message box, question, input box, timed notice and file dialog goes through here,
// so tests can script the answers.
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

namespace platform {

// Button sets, icons and answers keep the old runtime's codes.
namespace mb {
constexpr int OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
constexpr int DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512;
constexpr int Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
inline int buttonsOf(int style) {
    return style & 0x0F;
}
inline int iconOf(int style) {
    return style & 0xF0;
}
// The answer Esc (or the window's cross) gives to a box of these buttons: its cancel, Abort, No,
// or Ok for a box of one button.
inline int respuestaEsc(int style) {
    switch (buttonsOf(style)) {
    case OkCancel:
    case YesNoCancel:
    case RetryCancel:
        return Cancel;
    case AbortRetryIgnore:
        return Abort;
    case YesNo:
        return No;
    default:
        return Ok;
    }
}
} // namespace mb

struct FileDialogRequest {
    QString title;
    QString filter; // Qt filter text, e.g. "Bases (*.db *.sqlite);;Todos (*)"
    QString initialDir;
    QString initialName;
    bool save = false;
    // A save dialog asks before replacing an existing file; false: the caller asks itself.
    bool confirmOverwrite = true;
};

struct DateDialogRequest {
    QString title;
    QDate initial; // the date shown first; invalid: today
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // MsgBox: style is buttons + icon + default button; returns mb::Ok..mb::No.
    virtual int msgBox(const QString& text, int style = mb::OkOnly, const QString& title = {}) = 0;
    // InputBox: nullopt when cancelled (the old runtime returned "").
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title = {},
                                            const QString& defaultText = {}) = 0;
    // A notice that closes by itself after the given milliseconds.
    virtual void timedNotice(const QString& text, const QString& title, int milliseconds) = 0;
    // Empty when cancelled.
    virtual QString fileDialog(const FileDialogRequest& request) = 0;
    // Several files to open at once; empty when cancelled. A service without it offers one.
    virtual QStringList fileDialogMultiple(const FileDialogRequest& request);
    // A calendar: the chosen date, nullopt when cancelled. A service without one chooses nothing.
    virtual std::optional<QDate> dateDialog(const DateDialogRequest& request);

    static DialogService& instance();
    // Installs another service (tests); returns the previous one.
    static std::shared_ptr<DialogService> install(std::shared_ptr<DialogService> service);
    // Parent used by the real dialogs.
    static void setParentWindow(QWidget* parent);
    static QWidget* parentWindow();
};

// While it lives, dialogs open over the given window (a message belongs to the window that raised
// it); the owner before comes back afterwards.
class DialogosSobre {
public:
    explicit DialogosSobre(QWidget* ventana);
    ~DialogosSobre();
    DialogosSobre(const DialogosSobre&) = delete;
    DialogosSobre& operator=(const DialogosSobre&) = delete;

private:
    QWidget* m_anterior;
};

// A signal (SIGTERM, SIGINT, SIGHUP) asked the program to end: from then on no dialog waits for
// the clerk. A box's text goes to the error log (BXERR.LOG in the data folder) and the error
// output, and the box gets the answer Esc gives; input boxes and file and date dialogs are
// cancelled. What is under way finishes or rolls back, and the program ends.
void PideCierre();
bool CierrePedido();
// Tests: dialogs are shown again.
void OlvidaCierre();
// One line in the error log and the error output, as the boxes of a closing program leave them.
void RegistraEnLog(const QString& rutina, const QString& texto);
// Appends one line (Windows-1252, CR LF) to an error log; a null line only makes the file. The one
// road to every error log: a log that is no plain file of its own (a link, a pipe, a device, a
// folder) is left as it is and named once.
bool AgregaAlLog(const QString& ruta, const QString& linea);

// A refusal that every later step of the same action would meet again (the engine's, for a file
// whose name no longer leads to the one opened): a box whose text holds it is shown once per
// action of the clerk (a key pressed or a click outside a box); the later ones get the answer Esc
// gives, unseen. Any thread may name one.
void UnaVezPorAccion(const QString& texto);

// A service that gives a box its answer without anybody seeing it (no screen, a closing program)
// says so while it answers.
void RespuestaSinVer();
// Whether the last box MsgBox showed was answered by a person: false when it was answered unseen
// or a signal asked for the end meanwhile (its answer was forced). A notice whose acceptance uses
// something up asks this first.
bool UltimaRespuestaDeUnaPersona();
// Shorthands used throughout the program.
int MsgBox(const QString& text, int style = mb::OkOnly, const QString& title = {});
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});

} // namespace platform
