#pragma once
// The send form: e-mail layout with addressing, contact line, subject, attachments, message and
// status; the command toolbar and F2/F5/Esc. What it does lives in FrmEnviarWeb.
#include "sending/frm_enviar_web.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTextBrowser;
class UtilBrix;

class FrmEnviar : public QDialog {
    Q_OBJECT
public:
    explicit FrmEnviar(QWidget* parent = nullptr);
    ~FrmEnviar() override;

    // The entry other forms hand a saved voucher to: exports its documents, fills a new form and
    // shows it modally or sends at once (see FrmEnviarWeb::gEstadoEnvioAutomatico and the rules
    // of v_ma_email).
    static void VerificaeMail(QString& Cuenta, QString& TC, const QVariant& IdComprobante, bool& PorPantalla,
                              bool& ForzarEnvio, const QString& eMailFijo);
    // Hooks: the account's addresses for a voucher kind (the voucher-printing services give them),
    // and how the form is shown modally (tests answer it).
    static std::function<QString(const QString& tc, const QString& cuenta)> ObtieneEmailsComprobante;
    static std::function<void(FrmEnviar&)> MuestraModal;
    // The special send: a new form, not modal, with the HTML file as message and attachment, the
    // account's address as recipient and the user's mailbox as sender. Nothing is shown (null)
    // when the file is empty.
    static FrmEnviar* EnviarMail_Especial(const QString& cuenta, const QString& archivo);
    // Removes the page the form showed when it is one of the temporary folder's own files; a
    // file elsewhere is the caller's and stays.
    static void Rtf_Html_EliminarTemp(const QString& archivo);
    // The suite's customer-relations program (its executable name, any case): WhatsApp is off there.
    static QString ProgramaRelacionClientes;
    // How long "COPIADO" stays on after copying the WhatsApp text.
    static int PausaCopiadoMs;

    // The form's state; set it before Cargar().
    FrmEnviarWeb estado;
    // The Load handler: account, "De", toolbar, theme.
    void Cargar();

    UtilBrix* UtilBrix1;
    QWidget* Frame1;
    QCheckBox* ChkAutomatico;
    std::array<QRadioButton*, 2> optMetodoEnvio; // 0 "Email", 1 "Whatsapp" (hidden)
    QLabel *Image1, *Image2;                     // hidden method pictures: WhatsApp, e-mail
    QLabel* LblMailWSapp;
    QLabel* lblinfo2;
    // Bound by DataField: "De", "Para", "Asunto", a gap for the message (txtMensaje), "RutaImagen".
    std::vector<QLineEdit*> txtfields;
    QPlainTextEdit* txtMensaje;        // txtfields(3), "Mensaje"
    QLineEdit *TxtNombre, *TxtCargo, *TxtTelefono, *txtAttach;
    QPushButton *cmdSend, *CmdConsultar, *cmdExit, *cmdBrowse, *CmdAbrir;
    QTextBrowser* WebBrowser1;
    QLabel* lblProgress;
    QListWidget* lstStatus;
    QWidget *frameWhatsapp, *Frame5, *Frame3, *Frame4;
    QLineEdit* txtParaWhatsapp;
    QPlainTextEdit* txtMensajeWhatsapp;
    QPushButton *cmdPegar, *CmdBuscar, *cmdAbrirImg, *CmdCopiar;
    QPushButton *cmdEnviarWhatsapp, *cmdConsultarContacto, *cmdSalir; // hidden, reached by toolbar and keys
    QLabel *PicLogo, *lblAviso;
    QWidget* frmEspera;
    QLineEdit* txtRutaImagen; // txtfields(4), "RutaImagen", hidden
    void cmdPegar_Click();
    void CmdBuscar_Click();
    // Shows a picture file in the picture box, its path as the tooltip; a file that cannot be
    // read leaves the tooltip saying so.
    void AsignarFoto(const QString& imagen);
    void cmdAbrirImg_Click();
    void CmdCopiar_Click();
    void cmdEnviarWhatsapp_Click();
    void cmdConsultarContacto_Click();
    void cmdSalir_Click();
    void CmdConsultar_Click();
    void Image1_Click();
    void Image2_Click();
    // The picture viewer, shown modally (tests answer it).
    static std::function<void(const QString& imagen)> MuestraImagen;
    // The method switch: 0 e-mail, 1 WhatsApp.
    void optMetodoEnvio_Click(int indice);
    bool EnWhatsapp() const;

public slots:
    void cmdSend_Click();
    void cmdExit_Click();
    void cmdBrowse_Click();
    void UtilBrix1_click(const QString& clave);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // While the form shows, messages open over it and not over the window behind.
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    // The contact boxes' place-holders and Up key, and leaving "Para".
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    QLineEdit* campo(const char* dataField) const;
    void aEstado();
    void deEstado();
    // The contact line after a contact check: found or not.
    void muestraContacto();
    // The contact check of "Para" left, when one is pending; to the name box when asked.
    void verificaContacto(bool alNombre);
    int tw(int twips) const;
    // The dialogs' window before this form showed, given back when it hides.
    QPointer<QWidget> m_padreDialogos;
    bool m_padreTomado = false;
    bool m_contactoPendiente = false;
};
