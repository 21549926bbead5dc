#include "platform/ui/widget_dialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace platform {
namespace {

// The window manager cuts a title wider than the box ("Aviso al ...erador"): the box is made
// wide enough for its title, the frame's buttons and icon beside it.
void anchoParaTitulo(QMessageBox& box) {
    auto* grilla = qobject_cast<QGridLayout*>(box.layout());
    if (!grilla) return;
    QFont negrita = box.font();
    negrita.setBold(true);
    int ancho = QFontMetrics(negrita).horizontalAdvance(box.windowTitle()) + 140;
    if (const QScreen* pantalla = box.screen()) ancho = std::min(ancho, pantalla->availableGeometry().width() * 9 / 10);
    grilla->addItem(new QSpacerItem(ancho, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grilla->rowCount(), 0, 1,
                    grilla->columnCount());
}

// Names a listed file's type and icon by its name alone. The stock provider reads the first bytes
// of every file it lists (the database, its -wal and -shm when the folder holds them), and closing
// that descriptor drops every lock the process holds on the file.
class TiposPorNombre : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override {
        return QFileIconProvider::icon(info.isDir() ? QAbstractFileIconProvider::Folder
                                                    : QAbstractFileIconProvider::File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("Carpeta");
        const QMimeType tipo = m_tipos.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return tipo.isDefault() ? QStringLiteral("Archivo") : tipo.comment();
    }

private:
    QMimeDatabase m_tipos;
};

// Every file choice of the program: Qt's own dialog (a desktop's native one reads the files it
// lists as well), naming types by the file name only.
QStringList eligeArchivos(const FileDialogRequest& r, QFileDialog::FileMode modo) {
    QString start = r.initialDir;
    if (!r.initialName.isEmpty()) start = start.isEmpty() ? r.initialName : start + u'/' + r.initialName;
    TiposPorNombre tipos;
    QFileDialog dialogo(DialogService::parentWindow(), r.title, start, r.filter);
    QFileDialog::Options opciones = QFileDialog::DontUseNativeDialog | QFileDialog::DontUseCustomDirectoryIcons;
    if (!r.confirmOverwrite) opciones |= QFileDialog::DontConfirmOverwrite;
    dialogo.setOptions(opciones);
    dialogo.setIconProvider(&tipos);
    dialogo.setFileMode(modo);
    dialogo.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (r.save) {
        // The dialog greys its button out for a name past what the file system takes: say why.
        auto* nombre = dialogo.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* grilla = qobject_cast<QGridLayout*>(dialogo.layout());
        if (nombre && grilla) {
            auto* aviso = new QLabel(&dialogo);
            aviso->setObjectName(QStringLiteral("avisoNombreLargo"));
            aviso->setWordWrap(true);
            aviso->setStyleSheet(QStringLiteral("color: #b00000;"));
            aviso->hide();
            grilla->addWidget(aviso, grilla->rowCount(), 0, 1, grilla->columnCount());
            QObject::connect(nombre, &QLineEdit::textChanged, aviso, [aviso](const QString& texto) {
                const qsizetype bytes = QFileInfo(texto).fileName().toUtf8().size();
                aviso->setVisible(bytes > 255);
                if (bytes > 255)
                    aviso->setText(QStringLiteral("El nombre del archivo es demasiado largo: tiene %1 bytes y se "
                                                  "admiten hasta 255. Acórtelo para poder guardar.")
                                       .arg(bytes));
            });
        }
    }
    if (dialogo.exec() != QDialog::Accepted) return {};
    QStringList elegidos = dialogo.selectedFiles();
    // A name to save under is handed on as the clerk typed it: the dialog reads quotes as a list of
    // names (co"mi.pdf becomes mi.pdf), and the caller must judge, and refuse, the name typed.
    if (r.save) {
        if (const auto* nombre = dialogo.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            const QString tipeado = nombre->text();
            if (!tipeado.isEmpty() &&
                (elegidos.isEmpty() || QFileInfo(elegidos.front()).fileName() != QFileInfo(tipeado).fileName()))
                elegidos = {QDir(dialogo.directory()).absoluteFilePath(tipeado)};
        }
    }
    return elegidos;
}

class WidgetDialogService : public DialogService {
public:
    int msgBox(const QString& text, int style, const QString& title) override {
        QMessageBox box(DialogService::parentWindow());
        box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
        box.setText(text);
        switch (mb::iconOf(style)) {
        case mb::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case mb::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case mb::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case mb::Information:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        struct B {
            const char* caption;
            int code;
            QMessageBox::ButtonRole role;
        };
        std::vector<B> buttons;
        switch (mb::buttonsOf(style)) {
        case mb::OkCancel:
            buttons = {{"Aceptar", mb::Ok, QMessageBox::AcceptRole},
                       {"Cancelar", mb::Cancel, QMessageBox::RejectRole}};
            break;
        case mb::AbortRetryIgnore:
            buttons = {{"Anular", mb::Abort, QMessageBox::RejectRole},
                       {"Reintentar", mb::Retry, QMessageBox::AcceptRole},
                       {"Omitir", mb::Ignore, QMessageBox::ActionRole}};
            break;
        case mb::YesNoCancel:
            buttons = {{"Sí", mb::Yes, QMessageBox::YesRole},
                       {"No", mb::No, QMessageBox::NoRole},
                       {"Cancelar", mb::Cancel, QMessageBox::RejectRole}};
            break;
        case mb::YesNo:
            buttons = {{"Sí", mb::Yes, QMessageBox::YesRole}, {"No", mb::No, QMessageBox::NoRole}};
            break;
        case mb::RetryCancel:
            buttons = {{"Reintentar", mb::Retry, QMessageBox::AcceptRole},
                       {"Cancelar", mb::Cancel, QMessageBox::RejectRole}};
            break;
        default:
            buttons = {{"Aceptar", mb::Ok, QMessageBox::AcceptRole}};
            break;
        }
        std::vector<QPushButton*> made;
        for (const auto& b : buttons)
            made.push_back(box.addButton(QString::fromUtf8(b.caption), b.role));
        int def = (style & 0xF00) == mb::DefaultButton2 ? 1 : (style & 0xF00) == mb::DefaultButton3 ? 2 : 0;
        if (def < static_cast<int>(made.size())) box.setDefaultButton(made[def]);
        anchoParaTitulo(box);
        box.exec();
        for (size_t i = 0; i < made.size(); ++i)
            if (box.clickedButton() == made[i]) return buttons[i].code;
        // Closed with Esc or the window's cross: the cancel-like answer.
        return mb::respuestaEsc(style);
    }

    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override {
        bool ok = false;
        QString v = QInputDialog::getText(DialogService::parentWindow(), title, prompt, QLineEdit::Normal,
                                          defaultText, &ok);
        if (!ok) return std::nullopt;
        return v;
    }

    void timedNotice(const QString& text, const QString& title, int milliseconds) override {
        // The notice never takes the keyboard: keys typed while it shows go where they would have
        // gone, and nothing waits for it. It is a window of its own, kept above the others: the
        // form that raised it often closes right after (a send that went), and the notice must
        // still be read over whatever window the clerk is left looking at.
        auto* box = new QMessageBox;
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // A notice left on screen does not keep the program running once its windows are closed.
        box->setAttribute(Qt::WA_QuitOnClose, false);
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        box->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        box->setWindowModality(Qt::NonModal);
        box->setWindowTitle(title);
        box->setText(text);
        box->setStandardButtons(QMessageBox::Ok);
        for (QAbstractButton* b : box->buttons())
            b->setFocusPolicy(Qt::NoFocus);
        anchoParaTitulo(*box);
        QTimer::singleShot(milliseconds, box, &QWidget::close);
        // Centred over the window it speaks of (the one that raised it, else the active one).
        QWidget* sobre = DialogService::parentWindow();
        if (!sobre) sobre = QApplication::activeWindow();
        if (sobre) sobre = sobre->window();
        box->adjustSize();
        const QRect marco = sobre && sobre->isVisible() ? sobre->frameGeometry()
                            : box->screen()                ? box->screen()->availableGeometry()
                                                           : QRect();
        if (marco.isValid()) box->move(marco.center() - QPoint(box->width() / 2, box->height() / 2));
        box->show();
    }

    QString fileDialog(const FileDialogRequest& r) override {
        const QStringList elegidos =
            eligeArchivos(r, r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        return elegidos.isEmpty() ? QString() : elegidos.front();
    }

    QStringList fileDialogMultiple(const FileDialogRequest& r) override {
        return eligeArchivos(r, QFileDialog::ExistingFiles);
    }

    std::optional<QDate> dateDialog(const DateDialogRequest& r) override {
        QDialog dialogo(DialogService::parentWindow());
        dialogo.setWindowTitle(r.title.isEmpty() ? QStringLiteral("Fecha") : r.title);
        auto* capas = new QVBoxLayout(&dialogo);
        auto* calendario = new QCalendarWidget(&dialogo);
        calendario->setGridVisible(true);
        calendario->setSelectedDate(r.initial.isValid() ? r.initial : QDate::currentDate());
        capas->addWidget(calendario);
        auto* botones = new QDialogButtonBox(&dialogo);
        botones->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
        botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
        capas->addWidget(botones);
        QObject::connect(botones, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
        QObject::connect(botones, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
        // A double click or Enter on a day chooses it.
        QObject::connect(calendario, &QCalendarWidget::activated, &dialogo, &QDialog::accept);
        if (dialogo.exec() != QDialog::Accepted) return std::nullopt;
        return calendario->selectedDate();
    }
};

} // namespace

std::shared_ptr<DialogService> makeWidgetDialogService() {
    return std::make_shared<WidgetDialogService>();
}

} // namespace platform
