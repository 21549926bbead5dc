/*
 * Drives one FTP session from a window: the constructor builds the controls and loads the saved
 * login, cmdConnect_Click opens the session, and the buttons then act on the row selected in lv.
 * After a change on the server or of its folder, RefrescaLista asks the server again, so the list
 * shows the server's answer and not a local guess. Rows are tied back to their cDirItem by name,
 * through itemSeleccionado. During a transfer cFTP calls mFTP_FileTransferProgress, which moves
 * the bar; the download and upload handlers reset the bar's state before they start one.
 */
#include "sending/ui/frm_main_ftp.h"

#include "ext/ext_funciones.h"
#include "formkit/form_theme.h"
#include "platform/dialogs.h"
#include "platform/ini.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "sending/ftp/modftp.h"
#include "sending/ftp/swftpc.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kSeccion = QStringLiteral("Settings");

// Enter in TxtDir reaches the window's handler.
class FiltroEnter : public QObject {
public:
    // The window is also the filter's parent, so Qt deletes the filter with it and m_f stays valid
    // for the filter's whole life.
    FiltroEnter(frmMainFTP* f) : QObject(f), m_f(f) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                m_f->TxtDir_KeyPress(13);
                // Swallowing the key keeps it from going on to QDialog, which treats Enter as a
                // press of the default button.
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    frmMainFTP* m_f;
};

QLineEdit* caja(QWidget* padre, const char* nombre, bool oculta = false) {
    auto* t = new QLineEdit(padre);
    t->setObjectName(QString::fromLatin1(nombre));
    if (oculta) t->setEchoMode(QLineEdit::Password);
    return t;
}

QPushButton* boton(QWidget* padre, const char* nombre, const QString& texto) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in a text
    // box would then click one of them.
    b->setAutoDefault(false);
    return b;
}

// The bar paints itself at once on every step it shows; following the transfer's events (one per
// 255 bytes) step by step cost a 64 MiB download two seconds of painting against its tenth of a
// second on the wire.
constexpr qint64 kMsEntrePasosBarra = 50;

// Milliseconds to the seconds shown in the completion messages, with two decimals: 1530 ms counts
// as 1.53.
QString segundos(qint64 ms) {
    return platform::Format(static_cast<double>(ms) / 1000.0, QStringLiteral("###,##0.00"));
}

} // namespace

frmMainFTP::frmMainFTP(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ftp(std::make_unique<cFTP>()) {
    setObjectName(QStringLiteral("frmMainFTP"));
    // Sizes are given in twips at 15 to the pixel, so the window opens at 595 by 479.
    resize(8925 / 15, 7185 / 15);

    auto* conexion = new QGroupBox(QStringLiteral("Propiedades de Conexion"), this);
    txtServer = caja(conexion, "txtServer");
    txtUser = caja(conexion, "txtUser");
    txtPassword = caja(conexion, "txtPassword", true);
    TxtProxy = caja(conexion, "TxtProxy", true);
    TxtProxyPass = caja(conexion, "TxtProxyPass", true);
    auto* tipo = new QGroupBox(QStringLiteral("Modo de Transferecia de archivos"), conexion);
    optBin = new QRadioButton(QStringLiteral("Transferencia de archivos binarios"), tipo);
    optAscii = new QRadioButton(QStringLiteral("Transferencia de archivos ASCII"), tipo);
    optBin->setObjectName(QStringLiteral("optBin"));
    optAscii->setObjectName(QStringLiteral("optAscii"));
    optBin->setChecked(true);
    auto* lt = new QVBoxLayout(tipo);
    lt->addWidget(optBin);
    lt->addWidget(optAscii);
    auto* modo = new QGroupBox(QStringLiteral("Modo de conexion"), conexion);
    optActive = new QRadioButton(QStringLiteral("Conexion Activa"), modo);
    optPassive = new QRadioButton(QStringLiteral("Conexion Pasiva"), modo);
    optActive->setObjectName(QStringLiteral("optActive"));
    optPassive->setObjectName(QStringLiteral("optPassive"));
    optActive->setChecked(true);
    auto* lm = new QVBoxLayout(modo);
    lm->addWidget(optActive);
    lm->addWidget(optPassive);
    cmdConnect = boton(conexion, "cmdConnect", QStringLiteral("&Conectar"));
    cmdDisconnect = boton(conexion, "cmdDisconnect", QStringLiteral("&Desconectar"));
    auto* gc = new QGridLayout(conexion);
    gc->addWidget(new QLabel(QStringLiteral("Server:"), conexion), 0, 0);
    gc->addWidget(txtServer, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("Usuario:"), conexion), 1, 0);
    gc->addWidget(txtUser, 1, 1);
    gc->addWidget(new QLabel(QStringLiteral("Password:"), conexion), 2, 0);
    gc->addWidget(txtPassword, 2, 1);
    gc->addWidget(new QLabel(QStringLiteral("Proxy:"), conexion), 0, 2);
    gc->addWidget(TxtProxy, 0, 3);
    gc->addWidget(new QLabel(QStringLiteral("Password:"), conexion), 1, 2);
    gc->addWidget(TxtProxyPass, 1, 3);
    gc->addWidget(tipo, 3, 0, 1, 2);
    gc->addWidget(modo, 3, 2, 1, 2);
    gc->addWidget(cmdConnect, 4, 2);
    gc->addWidget(cmdDisconnect, 4, 3);

    TxtDir = caja(this, "TxtDir");
    TxtDir->installEventFilter(new FiltroEnter(this));
    lv = new QTreeWidget(this);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Last Accessed"),
                         QStringLiteral("Attributes")});
    lv->setRootIsDecorated(false);
    cmdDownload = boton(this, "cmdDownload", QStringLiteral("Bajar Archivo del Servidor"));
    cmdDelete = boton(this, "cmdDelete", QStringLiteral("Eliminar Item"));
    cmdRefresh = boton(this, "cmdRefresh", QStringLiteral("Refrescar Lista"));
    cmdUpload = boton(this, "cmdUpload", QStringLiteral("Subir Archivo al Server"));
    cmdRename = boton(this, "cmdRename", QStringLiteral("Renombrar Archivo"));
    cmdCreateDir = boton(this, "cmdCreateDir", QStringLiteral("Crear un Directorio"));
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->hide();

    auto* botones = new QGridLayout;
    botones->addWidget(cmdDownload, 0, 0);
    botones->addWidget(cmdDelete, 0, 1);
    botones->addWidget(cmdRefresh, 0, 2);
    botones->addWidget(cmdUpload, 1, 0);
    botones->addWidget(cmdRename, 1, 1);
    botones->addWidget(cmdCreateDir, 1, 2);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(conexion);
    raiz->addWidget(TxtDir);
    raiz->addWidget(lv, 1);
    raiz->addLayout(botones);
    raiz->addWidget(pb);

    connect(cmdConnect, &QPushButton::clicked, this, &frmMainFTP::cmdConnect_Click);
    connect(cmdDisconnect, &QPushButton::clicked, this, &frmMainFTP::cmdDisconnect_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmMainFTP::cmdRefresh_Click);
    connect(cmdDownload, &QPushButton::clicked, this, &frmMainFTP::cmdDownload_Click);
    connect(cmdUpload, &QPushButton::clicked, this, &frmMainFTP::cmdUpload_Click);
    connect(cmdRename, &QPushButton::clicked, this, &frmMainFTP::cmdRename_Click);
    connect(cmdCreateDir, &QPushButton::clicked, this, &frmMainFTP::cmdCreateDir_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmMainFTP::cmdDelete_Click);
    connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] { lv_DblClick(); });
    // These four use clicked, which follows the user's click and not setChecked, so ticking a
    // button from code leaves the session's mode as it was.
    connect(optActive, &QRadioButton::clicked, this, [this] { m_ftp->SetModeActive(); });
    connect(optPassive, &QRadioButton::clicked, this, [this] { m_ftp->SetModePassive(); });
    connect(optAscii, &QRadioButton::clicked, this, [this] { m_ftp->SetTransferASCII(); });
    connect(optBin, &QRadioButton::clicked, this, [this] { m_ftp->SetTransferBinary(); });

    // Load: the saved settings, passive and binary.
    platform::IniFile ini(ArchivoSettings());
    txtServer->setText(ini.read(kSeccion, QStringLiteral("Server")));
    txtUser->setText(ini.read(kSeccion, QStringLiteral("User")));
    // The file holds the password enciphered by cmdConnect_Click; Descifra here must stay the
    // counterpart of the Cifra used there, or saved logins stop working.
    txtPassword->setText(gFunciones().Descifra(ini.read(kSeccion, QStringLiteral("Password"))));
    m_ftp->SetModePassive();
    m_ftp->SetTransferBinary();
    // The callback holds a bare this, which works because the form owns m_ftp and the session does
    // not outlive it.
    m_ftp->FileTransferProgress = [this](int64_t a, int64_t t) { mFTP_FileTransferProgress(a, t); };
    setWindowTitle(QStringLiteral("No Conectado."));
    ModGlobal::AplicaEstiloFormulario(this, true, -1);
}

frmMainFTP::~frmMainFTP() = default;

QString frmMainFTP::ArchivoSettings() {
    return platform::paths::dataFile(QStringLiteral("VOZIREzozara.ini"));
}

// Splits at the colon only when what follows is a whole number from 1 to 65535: "servidor:2121"
// gives "servidor" and 2121. In the other cases the trimmed text comes back whole with port 21, so
// "servidor:0" keeps its colon and number in the name.
std::pair<QString, int> frmMainFTP::ServidorYPuerto(const QString& texto) {
    const QString t = texto.trimmed();
    const int dos = static_cast<int>(t.lastIndexOf(QLatin1Char(':')));
    // A colon in first place has no server before it, and more than one colon is not taken as a
    // port separator, so a numeric IPv6 address is left in one piece.
    if (dos > 0 && t.count(QLatin1Char(':')) == 1) {
        bool ok = false;
        const int puerto = t.mid(dos + 1).toInt(&ok);
        if (ok && puerto > 0 && puerto < 65536) return {t.left(dos), puerto};
    }
    return {t, 21};
}

// Builds nine pieces of three characters in a fixed order, A C D H N O R S T, so the flags line up
// by position from row to row. A hidden, read-only file has letters in the fourth and seventh
// places and dashes in the rest.
QString frmMainFTP::TextoAtributos(const cDirItem& i) {
    auto pieza = [](bool f, char c) {
        return f ? QStringLiteral(" %1 ").arg(QLatin1Char(c)) : QStringLiteral(" - ");
    };
    return pieza(i.Archive, 'A') + pieza(i.Compressed, 'C') + pieza(i.Directory, 'D') + pieza(i.Hidden, 'H') +
           pieza(i.Normal, 'N') + pieza(i.Offline, 'O') + pieza(i.ReadOnly, 'R') + pieza(i.System, 'S') +
           pieza(i.Temporary, 'T');
}

// Takes both the folder in TxtDir and the rows from the server, so a folder typed but not accepted
// is replaced here by the real one. The old rows go before the result is checked: after a failure
// the list stays empty, without even the ".." row.
void frmMainFTP::RefrescaLista() {
    TxtDir->setText(m_ftp->GetFTPDirectory().trimmed());
    const bool listada = m_ftp->GetDirectoryListing(QStringLiteral("*.*")) != nullptr;
    lv->clear();
    // A listing that failed (the server gone, the folder refused) says so instead of an empty list.
    if (!listada) {
        if (!m_ftp->ErrorMostrado())
            platform::MsgBox(m_ftp->GetLastErrorMessage(), platform::mb::Critical,
                             QStringLiteral("Aviso al Operador"));
        return;
    }
    const QIcon carpeta = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon archivo = style()->standardIcon(QStyle::SP_FileIcon);
    // This row is added by hand and does not come from the listing, which is why the handlers
    // compare the text with ".." before they act on a file or folder.
    auto* padre = new QTreeWidgetItem(lv, {QStringLiteral("..")});
    padre->setIcon(0, carpeta);
    for (const cDirItem& i : m_ftp->Directory()) {
        auto* fila = new QTreeWidgetItem(lv, {i.Filename});
        if (i.Directory) {
            fila->setIcon(0, carpeta);
            fila->setText(1, QStringLiteral("< DIRECTORIO >"));
        } else {
            fila->setIcon(0, archivo);
            fila->setText(1, QString::number(i.FileSize));
            fila->setText(2, platform::Format(modFTP::FechaDeValor(i.LastWriteTime),
                                              QStringLiteral("dd/mm/yyyy hh:nn:ss")));
            fila->setText(3, TextoAtributos(i));
        }
    }
}

// Nothing is saved, listed or retitled until the connection opens, so a mistyped server or
// password does not replace the last login that worked.
void frmMainFTP::cmdConnect_Click() {
    const auto [servidor, puerto] = ServidorYPuerto(txtServer->text());
    m_ftp->ArchivoCA = SWFTPc::ArchivoCA();
    if (!m_ftp->OpenConnection(servidor, txtUser->text(), txtPassword->text(), puerto)) {
        platform::MsgBox(QStringLiteral("No se pudo conectar"), platform::mb::Critical,
                         QStringLiteral("Aviso al Operador"));
        return;
    }
    // Each session starts at the root, whatever folder the server would have put the user in, and
    // it must be set before the first listing.
    m_ftp->SetFTPDirectory(QStringLiteral("/"));
    setWindowTitle(QStringLiteral("Conectado a ") + servidor + QStringLiteral(" como ") + txtUser->text() +
                   QStringLiteral(" a la hora: ") +
                   platform::Format(QDateTime::currentDateTime(), QStringLiteral("dd/mm/yyyy hh:nn:ss")));
    RefrescaLista();
    platform::IniFile ini(ArchivoSettings());
    // The text goes in as typed, port included, because the constructor puts it back in the box
    // and ServidorYPuerto splits it again at the next connection. The window title uses the split
    // name instead.
    ini.write(kSeccion, QStringLiteral("Server"), txtServer->text());
    ini.write(kSeccion, QStringLiteral("User"), txtUser->text());
    // An empty password is stored as empty text and is not enciphered.
    ini.write(kSeccion, QStringLiteral("Password"),
              txtPassword->text().isEmpty() ? QString() : gFunciones().Cifra(txtPassword->text()));
}

void frmMainFTP::cmdDisconnect_Click() {
    m_ftp->CloseConnection();
    lv->clear();
    setWindowTitle(QStringLiteral("No Conectado"));
}

// Closing the window ends the session even when the user did not press cmdDisconnect first.
void frmMainFTP::closeEvent(QCloseEvent* e) {
    m_ftp->CloseConnection();
    QDialog::closeEvent(e);
}

// Gives the listing entry for the selected row and puts the row's name in texto. With no selection
// it returns null and leaves texto untouched, so callers pass an empty string and can tell "no
// row" from "a row without an entry". The entry belongs to the session's directory, not to the
// caller.
const cDirItem* frmMainFTP::itemSeleccionado(QString* texto) {
    QTreeWidgetItem* fila = lv->currentItem();
    // The current row and the selected one can differ in Qt: a row may keep the focus after it is
    // deselected, and it must not be acted on then.
    if (!fila || !fila->isSelected()) return nullptr;
    *texto = fila->text(0);
    return m_ftp->Directory().Item(*texto);
}

// Goes up for "..", into a folder, or downloads a file. With no row selected it only lists the
// current folder again.
void frmMainFTP::lv_DblClick() {
    QString texto;
    const cDirItem* item = itemSeleccionado(&texto);
    if (texto == QLatin1String("..")) {
        m_ftp->SetFTPDirectory(QStringLiteral(".."));
    } else if (item && item->Directory) {
        m_ftp->SetFTPDirectory(texto);
    } else if (item) {
        cmdDownload_Click();
        return; // the download lists again
    }
    RefrescaLista();
}

// Downloads the selected file; folders and ".." are ignored. The user chooses the local path with
// the remote name as the suggestion, and an empty path skips the transfer, though the bar is still
// hidden and the list refreshed.
void frmMainFTP::cmdDownload_Click() {
    QString remoto;
    const cDirItem* item = itemSeleccionado(&remoto);
    if (!item || remoto == QLatin1String("..") || item->Directory) return;
    platform::FileDialogRequest pedido;
    pedido.save = true;
    pedido.initialName = remoto;
    QString local = platform::DialogService::instance().fileDialog(pedido).trimmed();
    pb->show();
    // With -1 as the total, the first progress event cannot match the previous transfer, even for
    // a file of the same size, so the bar takes its new range at once.
    m_totalBarra = m_ultimoPaso = -1;
    QElapsedTimer reloj;
    // Started after the file dialog closes, so the time reported is the transfer's and not the
    // user's.
    reloj.start();
    if (!local.isEmpty()) {
        if (m_ftp->FTPDownloadFile(local, remoto))
            platform::MsgBox(QStringLiteral("Bajada completada en ") + segundos(reloj.elapsed()) +
                             QStringLiteral(" Segundos."));
        else
            platform::MsgBox(m_ftp->GetLastErrorMessage());
    }
    pb->hide();
    RefrescaLista();
}

void frmMainFTP::cmdUpload_Click() {
    platform::FileDialogRequest pedido;
    const QString local = platform::DialogService::instance().fileDialog(pedido);
    // The remote file takes the local file's name without its path and lands in the session's
    // current folder. A cancelled dialog gives an empty path, hence an empty name, and no transfer
    // starts.
    QString remoto = QFileInfo(local).fileName().trimmed();
    pb->show();
    m_totalBarra = m_ultimoPaso = -1;
    QElapsedTimer reloj;
    reloj.start();
    if (!remoto.isEmpty()) {
        QString origen = local;
        if (m_ftp->FTPUploadFile(origen, remoto))
            platform::MsgBox(QStringLiteral("Subida de archivos completa en ") + segundos(reloj.elapsed()) +
                             QStringLiteral(" segundos."));
        else
            platform::MsgBox(m_ftp->GetLastErrorMessage());
    }
    pb->hide();
    RefrescaLista();
}

// Renames files only. A blank new name ends it without touching the server, and the list is read
// again only when the rename succeeded, so a failure leaves the rows as they were.
void frmMainFTP::cmdRename_Click() {
    QString texto;
    const cDirItem* item = itemSeleccionado(&texto);
    if (!item || texto == QLatin1String("..") || item->Directory) return;
    const QString nuevo =
        platform::InputBox(QStringLiteral("Por favor ingrese un nuevo nombre para este archivo:")).trimmed();
    if (nuevo.isEmpty()) return;
    if (m_ftp->RenameFTPFile(texto, nuevo)) {
        platform::MsgBox(QStringLiteral("Se ha renombrado al archivo correctamente"));
        RefrescaLista();
    } else {
        platform::MsgBox(m_ftp->GetLastErrorMessage());
    }
}

// The folder is made by the session under the trimmed name; a blank name ends it, and a failure
// shows the session's message and leaves the list alone.
void frmMainFTP::cmdCreateDir_Click() {
    const QString nombre =
        platform::InputBox(QStringLiteral("Por Favor ingrese el nombre para el directorio:")).trimmed();
    if (nombre.isEmpty()) return;
    if (m_ftp->CreateFTPDirectory(nombre)) {
        platform::MsgBox(QStringLiteral("El Directorio ") + nombre +
                             QStringLiteral(" fue creado correctamente"),
                         platform::mb::Information);
        RefrescaLista();
    } else {
        platform::MsgBox(m_ftp->GetLastErrorMessage());
    }
}

void frmMainFTP::cmdDelete_Click() {
    QString texto;
    const cDirItem* item = itemSeleccionado(&texto);
    if (texto.isEmpty() || texto == QLatin1String("..")) return;
    if (platform::MsgBox(QStringLiteral("Esta usted seguro que desea eliminar") + texto + QLatin1Char('?'),
                         platform::mb::YesNo | platform::mb::Question,
                         QStringLiteral("Delete?")) != platform::mb::Yes)
        return;
    // FTP removes folders and files with different commands, so the entry's type picks the call
    // and, later, the wording of the message.
    const bool carpeta = item && item->Directory;
    const bool ok = carpeta ? m_ftp->RemoveFTPDirectory(texto) : m_ftp->DeleteFTPFile(texto);
    if (!ok) {
        platform::MsgBox(m_ftp->GetLastErrorMessage());
        return;
    }
    platform::MsgBox(
        carpeta ? QStringLiteral("El directorio ") + texto + QStringLiteral(" fue eliminado correctamente")
                : QStringLiteral("El Archivo ") + texto + QStringLiteral(" fue eliminado correctamente."),
        platform::mb::Information);
    RefrescaLista();
}

// Called by the event filter with 13 for either Enter key. When the server refuses the folder, the
// list is not refreshed and the typed text stays in the box to be corrected.
void frmMainFTP::TxtDir_KeyPress(int tecla) {
    if (tecla != 13) return;
    if (m_ftp->SetFTPDirectory(TxtDir->text())) RefrescaLista();
}

// Called by the session for each block moved. For a 64 MiB file total / 1000 is 67108 bytes, so
// about 264 blocks of 255 bytes pass before the clock is read, and the bar moves only if 50 ms
// have passed too. Under 1000 bytes the division gives 0 and the clock alone decides.
void frmMainFTP::mFTP_FileTransferProgress(int64_t actual, int64_t total) {
    if (actual < total) m_ultimoPaso = actual;
    // The end always shows: the bar is left at the last step before it, as every step showed it.
    // The clock is read only once the transfer moved a thousandth since the bar last followed it.
    if (actual < total && total == m_totalBarra &&
        (actual - m_pasoMostrado < total / 1000 || m_relojBarra.elapsed() < kMsEntrePasosBarra))
        return;
    // A total different from the bar's skips the wait above, so m_relojBarra is started here
    // before its elapsed time is first read.
    m_totalBarra = total;
    m_pasoMostrado = actual;
    m_relojBarra.start();
    // The bar counts in ints, so larger totals are shown in kilobytes: 3 GiB becomes a range of
    // 3145728. Range and value must use the same divisor.
    const int64_t div = total > INT32_MAX ? 1024 : 1;
    pb->setRange(0, static_cast<int>(total / div));
    // Still -1 when the transfer ended in its first step; the value is then left alone.
    if (m_ultimoPaso >= 0) pb->setValue(static_cast<int>(m_ultimoPaso / div));
}
