/*
 * Shows the send dialog for mail and WhatsApp and runs its complete sending sequences. The widgets
 * live in FrmEnviar, while values and sending logic live in estado; aEstado copies the boxes into
 * it and deEstado copies them back, so a handler usually copies in, calls estado and copies out.
 * Cargar must run after construction and before the form is used. Toolbar, function keys and
 * buttons lead to the same handlers, chosen by the current mode. VerificaeMail and
 * EnviarMail_Especial create their own form and fill estado before showing it or sending.
 */
#include "sending/ui/frm_enviar.h"
#include "platform/encoding.h"
#include "platform/foco.h"

#include "controls/toolbar/utilbrix.h"
#include "core/ajustes_inicio.h"
#include "core/config_store.h"
#include "core/modglobal_convert.h"
#include "core/modglobal_errors.h"
#include "core/modglobal_files.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "db/script_runner.h"
#include "db/session.h"
#include "ext/ext_funciones.h"
#include "ext/ext_ini.h"
#include "ext/ext_sistema.h"
#include "formkit/dll_texto.h"
#include "formkit/form_theme.h"
#include "platform/dialogs.h"
#include "platform/safe_files.h"
#include "sending/emailaux.h"
#include "sending/envios.h"
#include "sending/exporta_comprobante.h"
#include "sending/rt_imgthumbs.h"
#include "sending/ui/frm_img_new.h"
#include "widgets/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QThread>
#include <QVBoxLayout>
#include <optional>

namespace {

// A length of 0 leaves Qt's own limit in place. The parent widget owns the box.
QLineEdit* caja(QWidget* padre, const char* nombre, int largo = 0) {
    auto* t = new QLineEdit(padre);
    t->setObjectName(QString::fromLatin1(nombre));
    if (largo) t->setMaxLength(largo);
    return t;
}

QPushButton* boton(QWidget* padre, const char* nombre, const QString& texto, bool visible = true) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    // Inside a QDialog push buttons are auto-default, so Enter in a text box would otherwise press
    // one of them.
    b->setAutoDefault(false);
    b->setVisible(visible);
    return b;
}

// Name of the dynamic property holding a box's grey text. That text is the box's real content and
// not Qt's own placeholder, so text() returns it; a reader that wants the value must go through
// valor().
const char* const kMarcador = "marcador";

QString marcador(const QLineEdit* c) {
    return c->property(kMarcador).toString();
}
bool muestraMarcador(const QLineEdit* c) {
    // Case is ignored, so "ingrese el nombre" typed by hand also counts as an empty box. A box
    // without the property has an empty place-holder and matches only when it is empty itself.
    return c->text().compare(marcador(c), Qt::CaseInsensitive) == 0;
}
void colorTexto(QLineEdit* c, bool gris) {
    QPalette p = c->palette();
    p.setColor(QPalette::Text, gris ? QApplication::palette().color(QPalette::Disabled, QPalette::Text)
                                    : QApplication::palette().color(QPalette::Active, QPalette::Text));
    c->setPalette(p);
}
// The place-holder in grey.
void ponMarcador(QLineEdit* c) {
    c->setText(marcador(c));
    colorTexto(c, true);
}
// A real value in the window-text colour.
void ponTexto(QLineEdit* c, const QString& texto) {
    c->setText(texto);
    colorTexto(c, false);
}
// The box's value: "" while it shows its place-holder.
QString valor(const QLineEdit* c) {
    return muestraMarcador(c) ? QString() : c->text();
}

} // namespace

// Builds the widgets, connects them and gives estado its way back to the window; the data comes
// later, in Cargar. Each widget has a parent inside the dialog, so Qt deletes them with it. The
// mail frames and the WhatsApp frame share the same area, and only one group is meant to show at a
// time.
FrmEnviar::FrmEnviar(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmEnviar"));
    setWindowTitle(QStringLiteral("Formulario Envio de eMail"));
    // A fixed window; frames where the form's design puts them (twips), their contents laid out.
    setFixedSize(tw(12045), tw(10185));

    UtilBrix1 = new UtilBrix(this);
    UtilBrix1->setObjectName(QStringLiteral("UtilBrix1"));
    UtilBrix1->setGeometry(0, 0, tw(12135), tw(975));

    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setToolTip(QStringLiteral("Método de envío"));
    // Between the toolbar and the frames below it, so none of them covers its captions.
    Frame1->setGeometry(tw(120), tw(975), tw(11655), tw(345));
    ChkAutomatico = new QCheckBox(QStringLiteral("ENVIO AUTOMATICO"), Frame1);
    ChkAutomatico->setObjectName(QStringLiteral("ChkAutomatico"));
    ChkAutomatico->setToolTip(QStringLiteral("No pide confirmacion"));
    QFont negrita = ChkAutomatico->font();
    negrita.setBold(true);
    ChkAutomatico->setFont(negrita);
    optMetodoEnvio[0] = new QRadioButton(QStringLiteral("Email"), Frame1);
    optMetodoEnvio[1] = new QRadioButton(QStringLiteral("Whatsapp"), Frame1);
    // The two radio buttons are never shown, but they still hold the mode: keyPressEvent reads the
    // first one to choose between mail and WhatsApp.
    for (QRadioButton* o : optMetodoEnvio) {
        o->setObjectName(QStringLiteral("optMetodoEnvio"));
        o->hide();
    }
    optMetodoEnvio[0]->setChecked(true);
    lblinfo2 = new QLabel(QStringLiteral("USA OUTLOOK "), Frame1);
    lblinfo2->setObjectName(QStringLiteral("lblinfo2"));
    lblinfo2->setStyleSheet(QStringLiteral("color: white; font-weight: bold; background: rgb(90,165,110);"));
    lblinfo2->hide();
    Image2 = new QLabel(Frame1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setToolTip(QStringLiteral("Email"));
    Image2->hide();
    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setToolTip(QStringLiteral("Whatsapp"));
    Image1->hide();
    LblMailWSapp = new QLabel(QStringLiteral("..."), Frame1);
    LblMailWSapp->setObjectName(QStringLiteral("LblMailWSapp"));
    QFont grande = LblMailWSapp->font();
    grande.setBold(true);
    grande.setPointSize(12);
    LblMailWSapp->setFont(grande);
    auto* l1 = new QHBoxLayout(Frame1);
    l1->setContentsMargins(0, 0, 0, 0);
    l1->addWidget(ChkAutomatico);
    l1->addWidget(optMetodoEnvio[0]);
    l1->addWidget(optMetodoEnvio[1]);
    l1->addWidget(lblinfo2);
    l1->addStretch();
    l1->addWidget(Image2);
    l1->addWidget(Image1);
    l1->addWidget(LblMailWSapp);

    auto* frame5 = new QGroupBox(QStringLiteral("Datos de email"), this);
    frame5->setObjectName(QStringLiteral("Frame5"));
    frame5->setGeometry(tw(120), tw(1320), tw(11775), tw(1215));
    // The order of these insertions fixes the indexes: 0 De, 1 Para, 2 Asunto, 3 an empty place
    // and 4 RutaImagen. The code below uses the first three by number, while the rest of the form
    // finds boxes by their DataField through campo().
    txtfields.push_back(caja(frame5, "De", 150));
    txtfields.push_back(caja(frame5, "Para", 150));
    txtfields[0]->setProperty("DataField", QStringLiteral("De"));
    txtfields[1]->setProperty("DataField", QStringLiteral("Para"));
    txtfields[0]->setStyleSheet(QStringLiteral("background: rgb(224,224,224);"));
    TxtNombre = caja(frame5, "TxtNombre");
    TxtCargo = caja(frame5, "TxtCargo");
    TxtTelefono = caja(frame5, "TxtTelefono");
    TxtNombre->setToolTip(QStringLiteral("Nombre del contacto"));
    TxtCargo->setToolTip(QStringLiteral("Cargo"));
    TxtTelefono->setToolTip(QStringLiteral("Telefono"));
    // Place-holders are the boxes' own grey text, as the suite's forms show them.
    TxtNombre->setProperty(kMarcador, QStringLiteral("Ingrese el Nombre"));
    TxtCargo->setProperty(kMarcador, QStringLiteral("Ingrese el Cargo"));
    TxtTelefono->setProperty(kMarcador, QStringLiteral("Ingrese el Celular"));
    for (QLineEdit* c : {TxtNombre, TxtCargo, TxtTelefono})
        c->installEventFilter(this);
    txtfields[1]->installEventFilter(this);
    // These three stay hidden and the toolbar and the keys do their work. The enabled state of
    // cmdSend still matters: cmdSend_Click reads it to know whether a send is already running.
    cmdSend = boton(frame5, "cmdSend", QStringLiteral("[F2] Enviar Email"), false);
    CmdConsultar = boton(frame5, "CmdConsultar", QStringLiteral("[F5] Consultar"), false);
    cmdExit = boton(frame5, "cmdExit", QStringLiteral("[ESC] Salir"), false);
    auto* g5 = new QGridLayout(frame5);
    g5->setContentsMargins(tw(120), tw(60), tw(120), tw(60));
    g5->setVerticalSpacing(2);
    g5->addWidget(new QLabel(QStringLiteral("De"), frame5), 0, 0);
    g5->addWidget(txtfields[0], 0, 1, 1, 3);
    g5->addWidget(new QLabel(QStringLiteral("Para"), frame5), 1, 0);
    g5->addWidget(txtfields[1], 1, 1, 1, 3);
    auto* lblTo3 = new QLabel(QStringLiteral("Contacto"), frame5);
    lblTo3->setObjectName(QStringLiteral("lblTo"));
    g5->addWidget(lblTo3, 2, 0);
    g5->addWidget(TxtNombre, 2, 1);
    g5->addWidget(TxtCargo, 2, 2);
    g5->addWidget(TxtTelefono, 2, 3);

    auto* frame3 = new QGroupBox(QStringLiteral("Mensaje"), this);
    frame3->setObjectName(QStringLiteral("Frame3"));
    frame3->setStyleSheet(QStringLiteral("QGroupBox#Frame3 { font-weight: bold; }"));
    frame3->setGeometry(tw(120), tw(2520), tw(11775), tw(6735));
    txtfields.push_back(caja(frame3, "Asunto", 250));
    txtfields[2]->setProperty("DataField", QStringLiteral("Asunto"));
    txtAttach = caja(frame3, "Adjunto");
    // Green while it holds a file: an empty box must not look like an attached voucher.
    connect(txtAttach, &QLineEdit::textChanged, txtAttach, [this](const QString& t) {
        txtAttach->setStyleSheet(t.trimmed().isEmpty() ? QString()
                                                       : QStringLiteral("background: rgb(192,255,192);"));
    });
    cmdBrowse = boton(frame3, "cmdBrowse", QStringLiteral("Agregar"));
    cmdBrowse->setToolTip(QStringLiteral("Buscar"));
    CmdAbrir = boton(frame3, "CmdAbrir", QStringLiteral("Abrir"));
    txtMensaje = new QPlainTextEdit(frame3);
    txtMensaje->setObjectName(QStringLiteral("Mensaje"));
    txtMensaje->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    txtMensaje->setFont(arial);
    txtMensaje->setFixedHeight(tw(5460));
    WebBrowser1 = new QTextBrowser(frame3);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->hide();
    txtRutaImagen = caja(frame3, "RutaImagen");
    txtRutaImagen->hide();
    txtRutaImagen->setProperty("DataField", QStringLiteral("RutaImagen"));
    // Index 3 is the message, a multi-line box outside the array of one-line boxes.
    txtfields.push_back(nullptr);
    txtfields.push_back(txtRutaImagen);
    auto* g3 = new QGridLayout(frame3);
    g3->setContentsMargins(tw(120), tw(60), tw(120), tw(120));
    g3->setVerticalSpacing(2);
    g3->addWidget(new QLabel(QStringLiteral("Asunto"), frame3), 0, 0);
    g3->addWidget(campo("Asunto"), 0, 1, 1, 3);
    g3->addWidget(new QLabel(QStringLiteral("Adjunto"), frame3), 1, 0);
    g3->addWidget(txtAttach, 1, 1);
    g3->addWidget(cmdBrowse, 1, 2);
    g3->addWidget(CmdAbrir, 1, 3);
    g3->addWidget(WebBrowser1, 2, 0, 1, 4);
    g3->addWidget(txtMensaje, 3, 0, 1, 4, Qt::AlignTop);
    g3->setRowStretch(2, 1);

    auto* frame4 = new QGroupBox(QStringLiteral("Estado"), this);
    frame4->setObjectName(QStringLiteral("Frame4"));
    frame4->setStyleSheet(QStringLiteral("QGroupBox#Frame4 { font-weight: bold; }"));
    frame4->setGeometry(tw(120), tw(9000), tw(11775), tw(1095));
    // Frame3 reaches down to 2520 + 6735 = 9255 twips while this frame starts at 9000. Its filled
    // background hides the strip of 255 twips that they share.
    frame4->setAutoFillBackground(true);
    lblProgress = new QLabel(QStringLiteral("%"), frame4);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setAlignment(Qt::AlignCenter);
    lblProgress->setFrameShape(QFrame::Box);
    lstStatus = new QListWidget(frame4);
    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    lstStatus->setStyleSheet(QStringLiteral("color: white; background: rgb(128,128,128);"));
    auto* l4 = new QHBoxLayout(frame4);
    l4->setContentsMargins(tw(120), tw(30), tw(120), tw(60));
    l4->addWidget(lblProgress, 1);
    l4->addWidget(lstStatus, 4);

    auto* fw = new QGroupBox(QStringLiteral("Datos de Whatsapp"), this);
    fw->setObjectName(QStringLiteral("frameWhatsapp"));
    // From 1320 down to 1320 + 8775 = 10095 twips, which is the area of the three mail frames
    // together (Frame4 ends at 9000 + 1095). A change of mode therefore hides one group and shows
    // the other without moving anything.
    fw->setGeometry(tw(120), tw(1320), tw(11775), tw(8775));
    txtParaWhatsapp = caja(fw, "txtParaWhatsapp", 150);
    txtMensajeWhatsapp = new QPlainTextEdit(fw);
    txtMensajeWhatsapp->setObjectName(QStringLiteral("txtMensajeWhatsapp"));
    cmdPegar = boton(fw, "cmdPegar", QStringLiteral("Pegar imagen"));
    CmdBuscar = boton(fw, "CmdBuscar", QStringLiteral("Buscar"));
    cmdAbrirImg = boton(fw, "cmdAbrirImg", QStringLiteral("Abrir"));
    CmdCopiar = boton(fw, "CmdCopiar", QStringLiteral("Copiar mensaje"));
    cmdEnviarWhatsapp = boton(fw, "cmdEnviarWhatsapp", QStringLiteral("[F2] Enviar Mensaje"), false);
    cmdConsultarContacto = boton(fw, "cmdConsultarContacto", QStringLiteral("[F5] Consultar"), false);
    cmdSalir = boton(fw, "cmdSalir", QStringLiteral("[ESC] Salir"), false);
    lblAviso = new QLabel(QStringLiteral("COPIADO"), fw);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setStyleSheet(QStringLiteral("color: rgb(0,128,0); font-weight: bold;"));
    lblAviso->hide();
    PicLogo = new QLabel(fw);
    PicLogo->setObjectName(QStringLiteral("PicLogo"));
    PicLogo->setFixedSize(160, 120);
    PicLogo->setAlignment(Qt::AlignCenter);
    auto* gw = new QGridLayout(fw);
    gw->addWidget(new QLabel(QStringLiteral("Número"), fw), 0, 0);
    gw->addWidget(txtParaWhatsapp, 0, 1, 1, 4);
    gw->addWidget(txtMensajeWhatsapp, 1, 0, 1, 5);
    gw->addWidget(PicLogo, 2, 0);
    gw->addWidget(cmdPegar, 2, 1);
    gw->addWidget(CmdBuscar, 2, 2);
    gw->addWidget(cmdAbrirImg, 2, 3);
    gw->addWidget(CmdCopiar, 2, 4);
    gw->addWidget(
        new QLabel(QStringLiteral("Al pegar o buscar una imagen, se adjuntara automáticamente al mensaje."),
                   fw),
        3, 0, 1, 4);
    gw->addWidget(lblAviso, 3, 4);
    connect(cmdPegar, &QPushButton::clicked, this, &FrmEnviar::cmdPegar_Click);
    connect(CmdBuscar, &QPushButton::clicked, this, &FrmEnviar::CmdBuscar_Click);
    connect(cmdAbrirImg, &QPushButton::clicked, this, &FrmEnviar::cmdAbrirImg_Click);
    connect(CmdCopiar, &QPushButton::clicked, this, &FrmEnviar::CmdCopiar_Click);
    connect(cmdEnviarWhatsapp, &QPushButton::clicked, this, &FrmEnviar::cmdEnviarWhatsapp_Click);
    connect(cmdConsultarContacto, &QPushButton::clicked, this, &FrmEnviar::cmdConsultarContacto_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &FrmEnviar::cmdSalir_Click);
    fw->hide();
    frameWhatsapp = fw;
    Frame5 = frame5;
    Frame3 = frame3;
    Frame4 = frame4;

    // Waiting notice of the uploads.
    frmEspera = new QFrame(this);
    frmEspera->setObjectName(QStringLiteral("frmEspera"));
    frmEspera->setGeometry(tw(120), tw(1920), tw(11775), tw(1500));
    frmEspera->setStyleSheet(QStringLiteral("QFrame#frmEspera { background: rgb(255,249,196); }"));
    auto* le = new QVBoxLayout(frmEspera);
    for (const QString& t :
         {QStringLiteral("SUBIENDO ARCHIVO"), QStringLiteral("Aguarde por favor"),
          QStringLiteral("Al enviar mensaje, el sistema pedirá que tenga abierto WhatsApp Web")}) {
        auto* l = new QLabel(t, frmEspera);
        l->setAlignment(Qt::AlignCenter);
        le->addWidget(l);
    }
    frmEspera->hide();

    connect(cmdSend, &QPushButton::clicked, this, &FrmEnviar::cmdSend_Click);
    connect(cmdExit, &QPushButton::clicked, this, &FrmEnviar::cmdExit_Click);
    connect(cmdBrowse, &QPushButton::clicked, this, &FrmEnviar::cmdBrowse_Click);
    connect(CmdConsultar, &QPushButton::clicked, this, &FrmEnviar::CmdConsultar_Click);
    connect(CmdAbrir, &QPushButton::clicked, this,
            [this] { FrmEnviarWeb::AbrirAdjunto(txtAttach->text(), true); });
    connect(UtilBrix1, &UtilBrix::click, this, &FrmEnviar::UtilBrix1_click);

    // estado reaches the window only through these functions, so its logic needs no widgets. They
    // capture this form and must not be called once it is gone.
    FrmEnviarWeb::Ventana& v = estado.ventana;
    v.cerrar = [this] { close(); };
    v.ocultar = [this] { hide(); };
    v.enfocaDe = [this] { campo("De")->setFocus(); };
    v.enfocaAsunto = [this] { campo("Asunto")->setFocus(); };
    // Button and toolbar item change together: the toolbar shows the state, and the button's flag
    // is the one tested before a send.
    v.habilitaEnviar = [this](bool si) {
        cmdSend->setEnabled(si);
        UtilBrix1->SetItemEnabled(QStringLiteral("ENVIAR"), si);
    };
    // Override cursors pile up, one per call. Turning the wait off empties the whole pile, so a
    // single call with false undoes several with true, including cursors set elsewhere.
    v.ocupado = [](bool si) {
        if (si)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
    };
    // isHidden tells whether the box itself was hidden. isVisible would also be false while the
    // window is not on screen, as in a send that never shows the form.
    v.mensajeVisible = [this] { return !txtMensaje->isHidden(); };
    estado.ObtenerIdContacto = [this](const QString& email) {
        return EnvioMensajes::ObtenerIdContacto(estado.Para, email);
    };
    for (QLineEdit* c : {TxtNombre, TxtCargo, TxtTelefono})
        ponMarcador(c);
}

int FrmEnviar::tw(int twips) const {
    return widgets::twipsToPixels(twips, this);
}

// Fills the form from estado and the configuration. What a caller wants taken into account here,
// such as archAdjunto, ArchivoWeb or pSilencioso, has to be in estado already. The boxes are
// refreshed after each stage, so they show first the caller's values, then the account and
// message, and last the contact found for the address.
void FrmEnviar::Cargar() {
    if (estado.pSilencioso) setWindowState(Qt::WindowMinimized);
    lblinfo2->setVisible(ModGlobal::Cfg(QStringLiteral("eMail_Outlook"))
                             .trimmed()
                             .compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0);
    // A report file handed as attachment goes out as a PDF named by the time of day.
    if (estado.archAdjunto.contains(QLatin1String(".RPT"), Qt::CaseInsensitive)) {
        QString extension = QStringLiteral("PDF");
        const QString pdf = stuff3::ArchivoTemporal(QString(), extension);
        eMailAux::ExportarReporte(estado.archAdjunto, pdf, eMailAux::kFormatoPdf);
        // Both fields receive the PDF because deEstado shows Adjunto and falls back to archAdjunto
        // only when it is empty; otherwise the report's own path could come back.
        estado.archAdjunto = pdf;
        estado.Adjunto = pdf;
    }
    frameWhatsapp->move(tw(120), tw(1320));
    frmEspera->move(tw(120), tw(1920));
    estado.HabilitaLinkPresupuesto = ModGlobal::Cfg(QStringLiteral("GeneralinkPrespuesto"));
    deEstado();
    estado.CargaCuentaCorreo();
    estado.CargaMensaje();
    // The page is shown only when there is one and the mail is to be seen before it goes. The
    // message box then shrinks from 5460 to 1260 twips to leave the space to the page.
    const bool pagina = !estado.ArchivoWeb.trimmed().isEmpty() && estado.MostrarAntes;
    WebBrowser1->setVisible(pagina);
    if (pagina) WebBrowser1->setSource(QUrl::fromLocalFile(estado.ArchivoWeb));
    txtMensaje->setVisible(true);
    if (db::session::nombreEjecutable().compare(QLatin1String("TimerTareas"), Qt::CaseInsensitive) != 0) {
        txtMensaje->setFixedHeight(tw(pagina ? 1260 : 5460));
    } else if (auto* g = qobject_cast<QGridLayout*>(Frame3->layout())) {
        // The task timer shows the page over the message field, as tall as it.
        g->removeWidget(WebBrowser1);
        g->addWidget(WebBrowser1, 3, 0, 1, 4, Qt::AlignTop);
        WebBrowser1->setFixedHeight(tw(5460));
        WebBrowser1->raise();
    }
    deEstado();
    estado.VerificarContacto();
    deEstado();
    muestraContacto();

    // No WhatsApp in the customer-relations program.
    const bool sinWhatsapp =
        db::session::nombreEjecutable().compare(ProgramaRelacionClientes, Qt::CaseInsensitive) == 0;
    if (sinWhatsapp) {
        optMetodoEnvio[1]->setChecked(false);
        optMetodoEnvio[1]->setEnabled(false);
        // This flag is the switch for the whole WhatsApp mode: Image1_Click and UtilBrix1_click
        // both test it before changing over.
        Image1->setEnabled(false);
    }

    // Emptied first so that a second call does not add the buttons twice. The keys given here are
    // the ones UtilBrix1_click compares after changing them to upper case, and "ENVIAR" is also
    // the one habilitaEnviar switches.
    UtilBrix1->ClearItems();
    UtilBrix1->LoadIconsFromFolder(gFunciones().CarpetaPrograma() + QStringLiteral("img_menu/"));
    UtilBrix1->AddItem(QStringLiteral("ENVIAR"), QStringLiteral("Enviar"), QStringLiteral("Enviar"));
    UtilBrix1->AddItem(QStringLiteral("CONSULTAR_50"), QStringLiteral("Consultar"),
                       QStringLiteral("Consultar"));
    UtilBrix1->AddItem(QStringLiteral("SALIR_50"), QStringLiteral("Cerrar"), QStringLiteral("Cerrar"));
    UtilBrix1->AddItem(QStringLiteral("Email"), QStringLiteral("Email"), QStringLiteral("Email"), true);
    UtilBrix1->AddItem(QStringLiteral("Whatsapp"), QStringLiteral("Whatsapp"), QStringLiteral("Whatsapp"),
                       true);
    UtilBrix1->SetItemChecked(QStringLiteral("Email"), true);
    // The button would reach the switched-off method all the same.
    if (sinWhatsapp) UtilBrix1->SetItemEnabled(QStringLiteral("Whatsapp"), false);
    UtilBrix1->setTopOffset(90);
    // The workstation's toolbar style, one above the INI's ("1" when there is none).
    const QString seccion = gSistema().NombreUsuario().toUpper() + QLatin1Char('_') +
                            gDB().gDBName.toUpper() + QStringLiteral("Styles");
    // With no entry in the INI the text "1" gives style 2. A text that is not a number converts to
    // 0 and gives style 1.
    UtilBrix1->setEstilo(gIni()
                             .LeerClave(ModGlobal::ajustesInicio().archivoIni, seccion,
                                        QStringLiteral("Styles"), QStringLiteral("1"))
                             .trimmed()
                             .toInt() +
                         1);
    ModGlobal::AplicaEstiloFormulario(this, true, -1);
}

// A box of the array by its column, wherever it sits in the array.
QLineEdit* FrmEnviar::campo(const char* dataField) const {
    return gTexto().Campo(QString::fromLatin1(dataField), txtfields);
}

// The window's texts into the state and back.
void FrmEnviar::aEstado() {
    estado.De = campo("De")->text();
    estado.Para = campo("Para")->text();
    estado.Asunto = campo("Asunto")->text();
    estado.Mensaje = txtMensaje->toPlainText();
    estado.Adjunto = txtAttach->text();
    estado.ChkAutomatico = ChkAutomatico->isChecked();
    // The contact boxes go through valor(), so "Ingrese el Nombre" never reaches estado as if it
    // were somebody's name.
    estado.TxtNombre = valor(TxtNombre);
    estado.TxtCargo = valor(TxtCargo);
    estado.TxtTelefono = valor(TxtTelefono);
    estado.RutaImagen = campo("RutaImagen")->text();
}

void FrmEnviar::deEstado() {
    campo("De")->setText(estado.De);
    campo("Para")->setText(estado.Para);
    campo("Asunto")->setText(estado.Asunto);
    txtMensaje->setPlainText(estado.Mensaje);
    // The attachment worked out last wins; the one handed over by the caller appears only while
    // there is none.
    txtAttach->setText(estado.Adjunto.isEmpty() ? estado.archAdjunto : estado.Adjunto);
    const std::pair<QLineEdit*, QString> contacto[] = {
        {TxtNombre, estado.TxtNombre}, {TxtCargo, estado.TxtCargo}, {TxtTelefono, estado.TxtTelefono}};
    // A known value is written in the normal colour. An empty one brings the grey text back,
    // except in the box with the focus, which is left blank so that typing does not start in the
    // middle of a place-holder.
    for (const auto& [c, t] : contacto) {
        if (!t.isEmpty())
            ponTexto(c, t);
        else if (!c->hasFocus())
            ponMarcador(c);
        else
            ponTexto(c, QString());
    }
    campo("RutaImagen")->setText(estado.RutaImagen);
}

// Looks up the address in "Para" and refreshes the contact line and the link. Two paths lead here:
// the call queued when the box is left, and cmdSend_Click. Whichever comes first clears the flag,
// and the other then returns at once, so each departure is checked a single time.
void FrmEnviar::verificaContacto(bool alNombre) {
    if (!m_contactoPendiente) return;
    // Cleared before the work and not after it, because the database reads let queued events run
    // and the queued call could otherwise enter a second time.
    m_contactoPendiente = false;
    // The typed address has to be in estado before the lookup. The deEstado below then writes the
    // results back without losing the other boxes' text.
    aEstado();
    estado.VerificarContacto();
    estado.ObtenerLink({}, {}, {}, true, {}, {});
    deEstado();
    if (alNombre) muestraContacto();
}

void FrmEnviar::muestraContacto() {
    if (estado.ContactoHallado) return;
    // Nothing known of the address: the name is typed first.
    ponTexto(TxtNombre, QString());
    TxtNombre->setFocus();
}

// Watches "Para" and the three contact boxes. Only the Up key, when it moves to the previous box,
// is consumed with true; everything else goes on to the box as usual after the work done here.
bool FrmEnviar::eventFilter(QObject* objeto, QEvent* e) {
    auto* c = qobject_cast<QLineEdit*>(objeto);
    if (!c) return QDialog::eventFilter(objeto, e);
    if (c == campo("Para")) {
        // Leaving "Para" (not a switch of window): the contact line and the budget link follow it.
        if (e->type() == QEvent::FocusOut) {
            const auto* foco = static_cast<QFocusEvent*>(e);
            if (platform::DejaLaCaja(foco)) {
                // Checked once the event that moved the focus is over: the check reads the
                // database, which lets queued events run, and a click's release must not run
                // before its press (the click on Enviar would be lost). Tab or Enter lead to a new
                // contact's name; a click goes where it was aimed.
                m_contactoPendiente = true;
                const bool alNombre = foco->reason() != Qt::MouseFocusReason;
                QMetaObject::invokeMethod(
                    this, [this, alNombre] { verificaContacto(alNombre); }, Qt::QueuedConnection);
            }
        }
        return QDialog::eventFilter(objeto, e);
    }
    switch (e->type()) {
    case QEvent::FocusIn:
        // Entering a box removes the grey text, so the user does not have to delete it. A real
        // value is left untouched.
        if (muestraMarcador(c)) ponTexto(c, QString());
        break;
    case QEvent::FocusOut:
        // Blanks are a value: only an empty box gets its place-holder back.
        if (c->text().isEmpty()) ponMarcador(c);
        break;
    case QEvent::KeyPress:
        // Up goes back from the phone to the position and from there to the name. In the name box
        // there is nothing before it, so the key follows its normal course.
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Up) {
            if (c == TxtCargo) {
                TxtNombre->setFocus();
                return true;
            }
            if (c == TxtTelefono) {
                TxtCargo->setFocus();
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(objeto, e);
}

void FrmEnviar::cmdSend_Click() {
    // While a send is under way (the external program's wait lets events run) F2 sends nothing.
    if (!cmdSend->isEnabled()) return;
    // "Para" just left: its contact check first, as if it had run on leaving.
    verificaContacto(false);
    // Taken after the contact check, which may itself have changed the boxes. estado sends what it
    // holds, not what the window shows.
    aEstado();
    // The panel speaks of this send only: an earlier failure does not stay under a send that went.
    lstStatus->clear();
    estado.cmdSend_Click();
    lblProgress->setText(estado.lblProgress);
    // Emptied again so that the results start from an empty list even if other events wrote to it
    // while the send was running.
    lstStatus->clear();
    lstStatus->addItems(estado.lstStatus);
}

void FrmEnviar::cmdExit_Click() {
    estado.cmdExit_Click();
}

void FrmEnviar::cmdBrowse_Click() {
    platform::FileDialogRequest pedido;
    pedido.title = QStringLiteral("Select File Attachment(s)");
    pedido.filter =
        QStringLiteral("All Files (*.*);;HTML Files (*.htm *.html *.shtml);;Images (*.bmp *.jpg *.gif)");
    // Cancelling is a choice, not an error: the list stays as it was.
    const QStringList rutas = platform::DialogService::instance().fileDialogMultiple(pedido);
    for (const QString& r : rutas) {
        // The database in use (or a side file of it) is refused as it is chosen, before anything reads it.
        if (const QString rechazo = platform::files::rechazoBaseEnUso(r); !rechazo.isEmpty()) {
            platform::MsgBox(rechazo, platform::mb::Exclamation, QStringLiteral("Adjuntar"));
            continue;
        }
        // Files pile up separated by ";": choosing b.pdf with a.pdf already there leaves
        // "a.pdf;b.pdf". The change of text also recolours the box.
        txtAttach->setText(txtAttach->text().isEmpty() ? r : txtAttach->text() + QLatin1Char(';') + r);
    }
}

bool FrmEnviar::EnWhatsapp() const {
    // Asks for the frame's own hidden flag and not whether it is on screen, so the answer also
    // holds while the whole window is hidden or not yet shown.
    return !frameWhatsapp->isHidden();
}

// Changes the mode: 1 is WhatsApp and any other number is mail. The radio button and the visible
// frames are changed together, because keyPressEvent decides by the first and the toolbar by the
// second.
void FrmEnviar::optMetodoEnvio_Click(int indice) {
    optMetodoEnvio[indice == 1 ? 1 : 0]->setChecked(true);
    if (indice != 1) {
        setWindowTitle(QStringLiteral("Formulario Envio de eMail"));
        setFixedHeight(tw(10635));
        frameWhatsapp->hide();
        Frame5->show();
        Frame3->show();
        Frame4->show();
        return;
    }
    // EntraWhatsapp works from estado, so what was typed in the mail boxes has to be copied before
    // the change.
    aEstado();
    frameWhatsapp->show();
    Frame5->hide();
    Frame3->hide();
    Frame4->hide();
    setFixedHeight(tw(10635));
    setWindowTitle(QStringLiteral("Formulario Envio de Whatsapp"));
    frmEspera->show();
    frmEspera->raise();
    // The work that follows blocks the event loop. Without this call the waiting notice would be
    // shown and hidden again without ever being painted.
    QCoreApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    estado.EntraWhatsapp();
    QApplication::restoreOverrideCursor();
    frmEspera->hide();
    txtMensajeWhatsapp->setPlainText(estado.MensajeWhatsapp);
    txtParaWhatsapp->setText(estado.ParaWhatsapp);
}

void FrmEnviar::Image1_Click() {
    if (!Image1->isEnabled()) return;
    optMetodoEnvio_Click(1);
}

void FrmEnviar::Image2_Click() {
    optMetodoEnvio_Click(0);
}

void FrmEnviar::cmdEnviarWhatsapp_Click() {
    // aEstado does not read the number and text of this panel, so they are copied here; otherwise
    // estado would send the values of an earlier step.
    estado.ParaWhatsapp = txtParaWhatsapp->text();
    estado.MensajeWhatsapp = txtMensajeWhatsapp->toPlainText();
    estado.cmdEnviarWhatsapp_Click();
}

void FrmEnviar::cmdConsultarContacto_Click() {
    aEstado();
    estado.ParaWhatsapp = txtParaWhatsapp->text();
    estado.cmdConsultarContacto_Click();
    // The query may have picked another number, so the box is written again from estado.
    txtParaWhatsapp->setText(estado.ParaWhatsapp);
}

void FrmEnviar::CmdConsultar_Click() {
    aEstado();
    estado.CmdConsultar_Click();
    deEstado();
}

void FrmEnviar::cmdSalir_Click() {
    estado.cmdSalir_Click();
}

void FrmEnviar::CmdCopiar_Click() {
    QClipboard* portapapeles = QApplication::clipboard();
    if (!portapapeles) return;
    portapapeles->clear();
    portapapeles->setText(txtMensajeWhatsapp->toPlainText());
    lblAviso->show();
    // The sleep below blocks painting, so the notice must be drawn before it starts.
    // PausaCopiadoMs sets how long it stays, 1000 being one second, and a negative value counts as
    // no pause.
    QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(std::max(0, PausaCopiadoMs)));
    QCoreApplication::processEvents();
    lblAviso->hide();
}

// Sends a toolbar click to the handler of the current mode. The key is compared in upper case, so
// the item "Email" arrives as "EMAIL". The mode is read once at the start, before a handler can
// change it or close the window.
void FrmEnviar::UtilBrix1_click(const QString& clave) {
    const QString k = clave.toUpper();
    const bool w = EnWhatsapp();
    if (k == QLatin1String("ENVIAR")) {
        if (w)
            cmdEnviarWhatsapp_Click();
        else
            cmdSend_Click();
    } else if (k == QLatin1String("CONSULTAR_50")) {
        if (w)
            cmdConsultarContacto_Click();
        else
            CmdConsultar_Click();
    } else if (k == QLatin1String("SALIR_50")) {
        if (w)
            cmdSalir_Click();
        else
            cmdExit_Click();
    }
    if (k == QLatin1String("EMAIL")) {
        // The two mode items are separate toggles of the toolbar; unchecking the other one here
        // makes them behave as a pair.
        UtilBrix1->SetItemChecked(QStringLiteral("Whatsapp"), false);
        Image2_Click();
    } else if (k == QLatin1String("WHATSAPP") && Image1->isEnabled()) {
        UtilBrix1->SetItemChecked(QStringLiteral("Email"), false);
        Image1_Click();
    }
}

void FrmEnviar::keyPressEvent(QKeyEvent* e) {
    // Uses the hidden radio button, which optMetodoEnvio_Click keeps in step with the visible
    // frames.
    const bool email = optMetodoEnvio[0]->isChecked();
    switch (e->key()) {
    case Qt::Key_F2:
        if (email)
            cmdSend_Click();
        else
            cmdEnviarWhatsapp_Click();
        return;
    case Qt::Key_F5:
        if (email)
            CmdConsultar_Click();
        else
            cmdConsultarContacto_Click();
        return;
    case Qt::Key_Escape:
        // Escape is handled here and not passed to QDialog, whose own reject would leave without
        // going through cmdExit_Click.
        if (email) cmdExit_Click();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

FrmEnviar::~FrmEnviar() {
    // Covers a form destroyed while still on screen: by the time the base class hides it, this
    // class's hideEvent no longer runs. Without this the dialog service would keep pointing at a
    // deleted window.
    if (m_padreTomado && platform::DialogService::parentWindow() == this)
        platform::DialogService::setParentWindow(m_padreDialogos);
}

void FrmEnviar::showEvent(QShowEvent* e) {
    // Show events can come several times without a hide in between, for instance when a minimized
    // window is restored. The former parent is stored only the first time, or the form would end
    // up remembering itself.
    if (!m_padreTomado) {
        m_padreDialogos = platform::DialogService::parentWindow();
        m_padreTomado = true;
    }
    platform::DialogService::setParentWindow(this);
    QDialog::showEvent(e);
}

void FrmEnviar::hideEvent(QHideEvent* e) {
    // The former parent is put back only if this form is still the current one; a window that took
    // over later keeps its place. Clearing the flag lets the next show store a fresh parent.
    if (m_padreTomado && platform::DialogService::parentWindow() == this)
        platform::DialogService::setParentWindow(m_padreDialogos);
    m_padreTomado = false;
    QDialog::hideEvent(e);
}

// Deletes a page only when it lies directly in the general temporary folder. A document the caller
// passed from elsewhere, or one in a sub-folder of the temporary folder, stays on disk.
void FrmEnviar::Rtf_Html_EliminarTemp(const QString& archivo) {
    if (archivo.trimmed().isEmpty()) return;
    const QFileInfo f(archivo);
    if (f.isFile() && QDir(f.absolutePath()) == QDir(ModGlobal::CarpetaTemporalGeneral()))
        QFile::remove(f.absoluteFilePath());
}

void FrmEnviar::closeEvent(QCloseEvent* e) {
    estado.pSalir = true;
    // When the form was left by way of WhatsApp the page is kept; in the other cases it goes if it
    // is a temporary one.
    if (!estado.SalidaWhatsapp) Rtf_Html_EliminarTemp(estado.ArchivoWeb);
    estado.EnvioManual = false;
    QDialog::closeEvent(e);
}

// Optional hooks shared by all forms, each tested before its call. Without them no address is
// looked up for the voucher, the form runs its own modal loop and the picture opens in the
// built-in viewer.
std::function<QString(const QString&, const QString&)> FrmEnviar::ObtieneEmailsComprobante;
std::function<void(FrmEnviar&)> FrmEnviar::MuestraModal;
std::function<void(const QString&)> FrmEnviar::MuestraImagen;
QString FrmEnviar::ProgramaRelacionClientes = QStringLiteral("QuorinCRM");
int FrmEnviar::PausaCopiadoMs = 1000;

namespace {
// Draws the picture reduced to the label and never enlarged. In the 160 by 120 logo, 800 by 400
// becomes 160 by 80. A null image changes nothing, so the previous picture stays.
void pinta(QLabel* caja, const QImage& imagen) {
    if (imagen.isNull()) return;
    const QSizeF ajustado = Rt_ImgThumbs::AjustaEnCaja(QSizeF(imagen.size()), QSizeF(caja->size()));
    caja->setPixmap(
        QPixmap::fromImage(imagen.scaled(ajustado.toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
} // namespace

void FrmEnviar::cmdPegar_Click() {
    const QImage imagen = QApplication::clipboard()->image();
    // The typed text goes into estado first because the attached image may add to the message. The
    // box is rewritten at the end, and without this copy what the user had typed would be lost.
    estado.MensajeWhatsapp = txtMensajeWhatsapp->toPlainText();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = estado.AgregaImagen(imagen);
    QApplication::restoreOverrideCursor();
    if (ok) pinta(PicLogo, imagen);
    txtMensajeWhatsapp->setPlainText(estado.MensajeWhatsapp);
}

void FrmEnviar::CmdBuscar_Click() {
    platform::FileDialogRequest pedido;
    pedido.title = QStringLiteral("Buscar Archivos");
    pedido.filter = QStringLiteral("Archivos de Imagenes (*.bmp *.wmf *.jpg *.gif *.ico *.png)");
    const QString ruta = platform::DialogService::instance().fileDialog(pedido).trimmed();
    // An empty path means that the dialog was cancelled; message and picture stay as they were.
    if (ruta.isEmpty()) return;
    estado.MensajeWhatsapp = txtMensajeWhatsapp->toPlainText();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (estado.AgregaImagenArchivo(ruta)) AsignarFoto(ruta);
    QApplication::restoreOverrideCursor();
    txtMensajeWhatsapp->setPlainText(estado.MensajeWhatsapp);
}

void FrmEnviar::AsignarFoto(const QString& imagen) {
    // A file that cannot be opened is treated like one that is not an image: only the tooltip
    // changes, and the label keeps what it showed.
    const QImage foto = ModGlobal::PuedeAbrirArchivo(imagen) ? QImage(imagen) : QImage();
    if (foto.isNull()) {
        PicLogo->setToolTip(QStringLiteral("No existe el archivo..."));
    } else {
        PicLogo->setToolTip(imagen);
        pinta(PicLogo, foto);
    }
    PicLogo->update();
}

void FrmEnviar::cmdAbrirImg_Click() {
    if (estado.RutaImagen.isEmpty()) return;
    if (MuestraImagen) {
        MuestraImagen(estado.RutaImagen);
        return;
    }
    FrmImgNew visor(this);
    visor.pImagen = estado.RutaImagen;
    visor.Cargar();
    visor.exec();
}

// Runs the mail of one voucher from export to send on a form of its own. A forced run skips the
// rules; otherwise a row of v_ma_email must name the voucher type, and without one nothing is
// sent. The form then either sends by itself or is shown. PorPantalla and ForzarEnvio are also
// results: a forced run turns the first off, and the form's automatic box can turn the second on.
void FrmEnviar::VerificaeMail(QString& Cuenta, QString& TC, const QVariant& IdComprobante, bool& PorPantalla,
                              bool& ForzarEnvio, const QString& eMailFijo) {
    const QString id = IdComprobante.toString();
    // Turns a value into a quoted SQL literal, so its own quotes cannot end the text inside the
    // statement.
    auto lit = [](const QString& t) { return gDB().SQLValue(t, QStringLiteral("'")).toString(); };
    auto texto = [](const QVariant& v) { return gFunciones().CampoATexto(v); };
    // One step; an error asks Abort, Retry or Ignore. False: leave.
    auto paso = [](const std::function<void()>& f) {
        for (;;) {
            try {
                f();
                return true;
            } catch (const platform::VbError& e) {
                const int r = ModGlobal::TrataErrorGeneral(e, std::nullopt, QStringLiteral("VerificaeMail"));
                // 4 runs the same step again. 5 goes on as if it had worked, so true does not
                // prove that the step finished; the code after it has to check its own results.
                // Any other answer leaves. Errors of other types are not caught here.
                if (r == 4) continue;
                return r == 5;
            }
        }
    };

    FrmEnviar f;
    if (!paso([&] { f.Cargar(); })) return;
    if (f.ChkAutomatico->isChecked()) ForzarEnvio = true;

    bool enviarYa = false;
    QString lista;
    // The export, asked for: what it could not write is told before the form opens.
    ExportaEnvio::NoGenerados faltan;
    bool exportado = false, exportaPedido = false;
    auto exporta = [&] {
        exportaPedido = true;
        return paso([&] {
            lista = ExportaEnvio::ExportaComprobante(Cuenta, TC, id, PorPantalla, &faltan);
            // Reached only if the export did not raise an error. After an ignored one it stays
            // false, and that is how the warning and SinAdjunto notice the failure.
            exportado = true;
        });
    };
    // Warns once, about the most serious thing: first a voucher that could not be written,
    // otherwise the list of other missing files. It says nothing when no export was asked for or
    // the form is silent.
    auto avisaFaltantes = [&] {
        if (!exportaPedido || f.estado.pSilencioso) return;
        const QString titulo = QStringLiteral("Aviso al operador");
        if (!PorPantalla && (!exportado || faltan.comprobante))
            platform::MsgBox(QStringLiteral("No se pudo generar el archivo del comprobante: se envia sin adjunto."),
                             platform::mb::Exclamation, titulo);
        else if (!faltan.archivos.isEmpty())
            platform::MsgBox(QStringLiteral("No se pudo generar el archivo y no se adjunta:\r\n") +
                                 faltan.archivos.join(QStringLiteral("\r\n")),
                             platform::mb::Exclamation, titulo);
    };
    struct Regla {
        QString de, para, asunto, mensaje;
    } regla;
    if (ForzarEnvio) {
        // Forcing skips the rule but does not by itself send at once: that depends on
        // gEstadoEnvioAutomatico being 1, and otherwise the form is shown. PorPantalla goes off
        // before the export, which receives it.
        enviarYa = FrmEnviarWeb::gEstadoEnvioAutomatico == 1;
        PorPantalla = false;
        if (!TC.isEmpty() && !exporta()) return;
    } else {
        bool hay = false;
        if (!paso([&] {
                db::Recordset rs;
                // The wildcards are inside the quoted text: type "FC" gives '%FC%', which finds a
                // rule whose codes are "PR;FC". Only rules not marked as withdrawn (baja = 0)
                // count.
                gDB().AbrirRecordset(QStringLiteral("select * from v_ma_email where codigoactivador like ") +
                                         lit(QLatin1Char('%') + TC + QLatin1Char('%')) +
                                         QStringLiteral(" and baja = 0"),
                                     rs);
                hay = rs.State() != db::adStateClosed && !rs.Eof();
                if (hay) {
                    const QVariant sin = rs.Fields(QStringLiteral("SinConfirmacion")).Value();
                    // A null leaves enviarYa false, so a rule sends without asking only when it
                    // says so explicitly.
                    if (!sin.isNull()) enviarYa = sin.toInt() != 0;
                    regla = {texto(rs.Fields(QStringLiteral("De")).Value()),
                             texto(rs.Fields(QStringLiteral("Para")).Value()),
                             texto(rs.Fields(QStringLiteral("Asunto")).Value()),
                             texto(rs.Fields(QStringLiteral("mensaje")).Value())};
                }
                gDB().CierraRecordset(rs);
            }))
            return;
        if (!hay) return;
        if (!exporta()) return;
        // When the voucher was asked for on screen the export was the whole task: missing files
        // are reported and no mail is prepared.
        if (PorPantalla) {
            avisaFaltantes();
            return;
        }
    }
    avisaFaltantes();

    FrmEnviarWeb& e = f.estado;
    // Takes over what Cargar left in the boxes, so that the assignments below replace only the
    // fields of this voucher.
    f.aEstado();
    e.ArchivoWeb = ModGlobal::GeneraArchivoPie();
    e.MostrarAntes = !enviarYa;
    e.TC = TC;
    e.IdComprobante = id;
    e.Cuenta = Cuenta;
    e.Adjunto = lista;
    e.archAdjunto = lista;
    // True only when an export was asked for and its voucher is missing. A run with an empty type
    // asks for no export and leaves it false.
    e.SinAdjunto = exportaPedido && (!exportado || faltan.comprobante);
    if (!Cuenta.trimmed().isEmpty()) {
        // The account's WhatsApp number: the client's fax.
        if (!paso([&] {
                e.ParaWhatsapp =
                    texto(gDB().DatosTabla(QStringLiteral("vt_clientes"), Cuenta, QStringLiteral("fax"),
                                           QStringLiteral("Codigo"), 8, {}, true, false));
            }))
            return;
        f.LblMailWSapp->setText(e.ParaWhatsapp);
        f.txtParaWhatsapp->setText(e.ParaWhatsapp);
    }
    const QString descripcion =
        gDB()
            .DatosTabla(QStringLiteral("ma_cuentas"), Cuenta, QStringLiteral("descripcion"),
                        QStringLiteral("codigo"), 8, {}, true, false)
            .toString();
    // A fixed address wins. The hook is asked only when there is none, and without a hook the
    // result is empty.
    const QString correos =
        eMailFijo.isEmpty() && ObtieneEmailsComprobante ? ObtieneEmailsComprobante(TC, Cuenta) : eMailFijo;
    if (ForzarEnvio) {
        // A forced run fills only what is still blank, so values loaded by Cargar are kept. The
        // subject becomes, for type "FC" and number 000100000012A, "FC 000100000012A" followed by
        // the account's description.
        if (e.De.trimmed().isEmpty()) e.De = ModGlobal::Cfg(QStringLiteral("email_de")).trimmed();
        if (e.Para.trimmed().isEmpty() && !Cuenta.trimmed().isEmpty()) e.Para = correos;
        if (e.Asunto.trimmed().isEmpty())
            e.Asunto = TC + QLatin1Char(' ') + id + QLatin1Char(' ') + descripcion;
    } else {
        // Here the rule decides and replaces the loaded values. The account's own addresses still
        // come first, and the rule's recipient is used only when there are none. With subject
        // "Factura" the result is "Factura(FC 000100000012A)" and the description.
        e.De = regla.de;
        e.Para = correos;
        if (e.Para.trimmed().isEmpty()) e.Para = regla.para;
        e.Asunto = regla.asunto + QLatin1Char('(') + TC + QLatin1Char(' ') + id + QLatin1Char(')') +
                   QLatin1Char(' ') + descripcion;
        e.Mensaje = regla.mensaje;
    }
    if (e.TC.trimmed().compare(QLatin1String("PR"), Qt::CaseInsensitive) == 0 &&
        e.HabilitaLinkPresupuesto.trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0)
        e.ObtenerLink(id.mid(0, 4), id.mid(4, 8), id.mid(12, 1), true, {}, lista);
    f.WebBrowser1->hide();
    f.txtMensaje->setFixedHeight(f.tw(5460));
    e.CargaMensaje();
    e.MostrarAntes = false;
    // Must come before the send: cmdSend_Click begins by copying the boxes into estado, and boxes
    // not yet refreshed would overwrite everything prepared above.
    f.deEstado();
    if (enviarYa) {
        f.cmdSend_Click();
        return;
    }
    // The form starts as not left, and closeEvent sets the flag again. MostrarAntes was off for a
    // direct send and returns to true because this form will be seen.
    e.pSalir = false;
    e.MostrarAntes = true;
    if (MuestraModal)
        MuestraModal(f);
    else
        f.exec();
}

// Opens the form, not modal, with the given page as both body and attachment. The form deletes
// itself when it is closed, so the returned pointer must not be used after that. With no file
// there is nothing to show and the result is null.
FrmEnviar* FrmEnviar::EnviarMail_Especial(const QString& cuenta, const QString& archivo) {
    auto* f = new FrmEnviar;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Cargar();
    FrmEnviarWeb& e = f->estado;
    f->aEstado();
    e.MostrarAntes = true;
    e.ArchivoWeb = archivo;
    QString destinatario;
    try {
        // The accounts' additional data may not be in this database yet.
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT mail FROM MA_CUENTASADIC WHERE CODIGO = ") +
                    gDB().SQLValue(cuenta.trimmed(), QStringLiteral("'")).toString(),
                gDB().gCnn);
        // No row, or a query that fails, leaves the recipient empty; the form still opens and the
        // address can be typed.
        if (!rs.Eof()) destinatario = gFunciones().CampoATexto(rs.Fields(0).Value());
    } catch (...) {
    }
    if (!e.CuentaCorreo.usuario.isEmpty()) e.De = e.CuentaCorreo.usuario;
    if (archivo.isEmpty()) {
        f->deEstado();
        delete f;
        return nullptr;
    }
    QString texto;
    // A database file the program has open must not be opened and closed here, since closing it
    // would drop the locks of its connections. In that case, or when the reader gives nothing
    // back, the message stays empty.
    if (!platform::files::esBaseAbierta(archivo)) {
        if (const std::optional<QByteArray> html =
                platform::files::leeArchivoLimitado(archivo, platform::kLimiteArchivoTexto))
            texto = QString::fromUtf8(*html).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    }
    eMailAux::GeneraEstilosCss(FrmEnviarWeb::GetWindowsTempFolder());
    e.Adjunto = archivo + QLatin1Char(';');
    e.Mensaje = texto;
    e.Para = destinatario;
    // The boxes are filled before the form appears, since a later send reads its values from them.
    f->deEstado();
    f->show();
    return f;
}
