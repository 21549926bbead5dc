#include "platform/dialogs.h"

#include "platform/encoding.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::shared_ptr<DialogService>& slot() {
    static std::shared_ptr<DialogService> service;
    return service;
}

// Raw pointer: the window that owns dialogs outlives them; it is cleared when it closes.
QWidget*& parentSlot() {
    static QWidget* parent = nullptr;
    return parent;
}

// Until the program installs the windowed service: say it on stderr and give the default answer.
class ConsoleDialogService : public DialogService {
public:
    int msgBox(const QString& text, int style, const QString& title) override {
        RespuestaSinVer();
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
        switch (mb::buttonsOf(style)) {
        case mb::OkCancel:
            return mb::Ok;
        case mb::AbortRetryIgnore:
            return mb::Abort;
        case mb::YesNoCancel:
        case mb::YesNo:
            return mb::No;
        case mb::RetryCancel:
            return mb::Cancel;
        default:
            return mb::Ok;
        }
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    void timedNotice(const QString& text, const QString& title, int) override {
        msgBox(text, mb::OkOnly, title);
    }
    QString fileDialog(const FileDialogRequest&) override { return {}; }
};

std::atomic<bool> gCierre{false};

// Refusals told once per action: the texts named, those shown in the action under way, and the
// boxes on screen (whose keys and clicks are no new action).
std::mutex gMutexAccion;
QStringList gUnaVez, gDichos;
int gCajas = 0;

class FinDeAccion final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (gCajas == 0 && (t == QEvent::KeyPress || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick)) {
            std::lock_guard<std::mutex> l(gMutexAccion);
            gDichos.clear();
        }
        return false;
    }
};

// True when `text` holds a refusal already shown in this action; else that refusal counts as
// shown from now on.
bool yaDichoEnLaAccion(const QString& text) {
    std::lock_guard<std::mutex> l(gMutexAccion);
    if (gUnaVez.isEmpty()) return false;
    for (const QString& r : std::as_const(gUnaVez)) {
        if (!text.contains(r)) continue;
        if (gDichos.contains(r)) return true;
        gDichos << r;
        // The action ends at the clerk's next key or click: watched from the first refusal on.
        static QPointer<QCoreApplication> vigilada;
        QCoreApplication* app = QCoreApplication::instance();
        if (app && vigilada != app && app->thread() == QThread::currentThread()) {
            vigilada = app;
            app->installEventFilter(new FinDeAccion(app));
        }
    }
    return false;
}

// The program is ending on a signal: nobody is there to answer.
class CierreDialogService : public DialogService {
public:
    int msgBox(const QString& text, int style, const QString& title) override {
        RespuestaSinVer();
        RegistraEnLog(QStringLiteral("Cierre"), (title.isEmpty() ? QString() : title + QStringLiteral(": ")) +
                                                    QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        return mb::respuestaEsc(style);
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    void timedNotice(const QString&, const QString&, int) override {}
    QString fileDialog(const FileDialogRequest&) override { return {}; }
    QStringList fileDialogMultiple(const FileDialogRequest&) override { return {}; }
};

} // namespace

void PideCierre() {
    gCierre = true;
}

bool CierrePedido() {
    return gCierre;
}

void OlvidaCierre() {
    gCierre = false;
}

void RegistraEnLog(const QString& rutina, const QString& texto) {
    // A NUL (a setting's damaged key) is shown: on the error output it would end the line there.
    QString linea = (QDateTime::currentDateTime().toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) +
                     QStringLiteral(" Rutina: ") + rutina + QStringLiteral(" Mensaje ") + texto);
    linea.replace(QChar(u'\0'), QStringLiteral("<NUL>"));
    std::fprintf(stderr, "%s\n", linea.toLocal8Bit().constData());
    AgregaAlLog(paths::dataFile(QStringLiteral("BXERR.LOG")), linea);
}

bool AgregaAlLog(const QString& ruta, const QString& linea) {
    // The data folder moved away: the line is said on the error output instead.
    if (!paths::ensureFolderOf(ruta, linea)) return false;
    QString aviso;
    if (files::agregaArchivoPropio(ruta, linea.isNull() ? QByteArray() : toCp1252(linea + QStringLiteral("\r\n")),
                                   &aviso))
        return true;
    // A link or special file under the name is told; a folder or disk that refuses a line is not,
    // as before (the line still went to the error output).
    if (!files::motivoNoGrabable(ruta).isEmpty()) files::avisaUnaVez(ruta, aviso);
    return false;
}

DialogService& DialogService::instance() {
    if (gCierre) {
        static CierreDialogService cierre;
        return cierre;
    }
    auto& s = slot();
    if (!s) s = std::make_shared<ConsoleDialogService>();
    return *s;
}

std::shared_ptr<DialogService> DialogService::install(std::shared_ptr<DialogService> service) {
    auto previous = slot();
    slot() = std::move(service);
    return previous;
}

std::optional<QDate> DialogService::dateDialog(const DateDialogRequest&) {
    return std::nullopt;
}

QStringList DialogService::fileDialogMultiple(const FileDialogRequest& request) {
    const QString uno = fileDialog(request);
    return uno.isEmpty() ? QStringList() : QStringList{uno};
}

void DialogService::setParentWindow(QWidget* parent) {
    parentSlot() = parent;
}
QWidget* DialogService::parentWindow() {
    return parentSlot();
}

DialogosSobre::DialogosSobre(QWidget* ventana) : m_anterior(parentSlot()) {
    parentSlot() = ventana;
}
DialogosSobre::~DialogosSobre() {
    parentSlot() = m_anterior;
}

void UnaVezPorAccion(const QString& texto) {
    std::lock_guard<std::mutex> l(gMutexAccion);
    if (!gUnaVez.contains(texto)) gUnaVez << texto;
}

namespace {
std::atomic<bool> gSinVer{false}, gRespuestaPersona{false};
} // namespace

void RespuestaSinVer() {
    gSinVer = true;
}

bool UltimaRespuestaDeUnaPersona() {
    return gRespuestaPersona;
}

int MsgBox(const QString& text, int style, const QString& title) {
    gRespuestaPersona = false;
    if (yaDichoEnLaAccion(text)) return mb::respuestaEsc(style);
    ++gCajas;
    struct Cierra {
        ~Cierra() { --gCajas; }
    } cierra;
    gSinVer = false;
    const int respuesta = DialogService::instance().msgBox(text, style, title);
    gRespuestaPersona = !gSinVer && !gCierre;
    return respuesta;
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    return DialogService::instance().inputBox(prompt, title, defaultText).value_or(QString());
}

} // namespace platform
