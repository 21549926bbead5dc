#pragma once
// A small interactive FTP client: connect, browse, download, upload, rename, delete, folders.
#include "sending/ftp/cftp.h"

#include <QDialog>
#include <QElapsedTimer>
#include <memory>

class QLineEdit;
class QRadioButton;
class QPushButton;
class QTreeWidget;
class QProgressBar;

class frmMainFTP : public QDialog {
    Q_OBJECT
public:
    explicit frmMainFTP(QWidget* parent = nullptr);
    ~frmMainFTP() override;

    // "servidor:puerto" split; 21 when no port is given.
    static std::pair<QString, int> ServidorYPuerto(const QString& texto);
    // " A " and eight " - " for a plain archived file.
    static QString TextoAtributos(const cDirItem& item);
    // Where the last server, user and (enciphered) password are kept.
    static QString ArchivoSettings();

    cFTP* mFTP() { return m_ftp.get(); }

    QLineEdit *txtServer, *txtUser, *txtPassword, *TxtProxy, *TxtProxyPass, *TxtDir;
    QRadioButton *optBin, *optAscii, *optActive, *optPassive;
    QPushButton *cmdConnect, *cmdDisconnect, *cmdDownload, *cmdDelete, *cmdRefresh, *cmdUpload, *cmdRename,
        *cmdCreateDir;
    QTreeWidget* lv;
    QProgressBar* pb;

public slots:
    void cmdConnect_Click();
    void cmdDisconnect_Click();
    void cmdRefresh_Click() { RefrescaLista(); }
    void cmdDownload_Click();
    void cmdUpload_Click();
    void cmdRename_Click();
    void cmdCreateDir_Click();
    void cmdDelete_Click();
    void lv_DblClick();
    void TxtDir_KeyPress(int tecla);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void RefrescaLista();
    void mFTP_FileTransferProgress(int64_t actual, int64_t total);
    const cDirItem* itemSeleccionado(QString* texto);
    std::unique_ptr<cFTP> m_ftp;
    QElapsedTimer m_relojBarra; // since the bar last followed the transfer
    int64_t m_totalBarra = -1; // the size the bar shows; -1 before a transfer's first step
    int64_t m_ultimoPaso = -1; // the transfer's last step short of its end
    int64_t m_pasoMostrado = 0; // the step when the bar last followed the transfer
};
