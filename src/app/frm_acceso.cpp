/*
 * Shows the sign-in dialog, hands the chosen server, database, user and password back to the
 * session, registers connections and writes a desktop shortcut. PideConexionAcceso drives it: it
 * fills the boxes, shows the form, reads Aceptar, and repeats while a chosen local file is
 * refused. On the way out Conectar puts the user and password in the session globals before
 * RegistrarBases runs, because a registration refills the boxes from the saved list. The form is
 * one shared object that is deleted when the request ends, so its contents must be copied out
 * before that.
 */
#include "app/frm_acceso.h"

#include "app/base_local.h"
#include "app/lbm_common.h"
#include "app/startup.h"
#include "core/login_context.h"
#include "core/modglobal_files.h"
#include "formkit/dll_display.h"
#include "formkit/form_theme.h"

#include "db/session.h"
#include "ext/ext_funciones.h"
#include "ext/ext_ini.h"

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QShowEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/engine/connection.h"
#include "db/engine/connection_text.h"

namespace {

// Folder set through setCarpetaEscritorio, shared by all instances of the form. While it is empty
// CrearAccesoDirecto asks Qt for the desktop folder.
QString& carpetaEscritorio() {
    static QString carpeta;
    return carpeta;
}

QLabel* cabecera(const QString& texto, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    l->setStyleSheet(
        QStringLiteral("color: white; font-weight: bold; background: rgb(35, 95, 185); padding: 2px;"));
    return l;
}

QLineEdit* caja(const QString& nombre, const QString& ayuda, const QString& pista, QWidget* padre) {
    auto* t = new QLineEdit(padre);
    t->setObjectName(nombre);
    t->setToolTip(ayuda);
    // The hint is shown, never taken as the box's text.
    t->setPlaceholderText(pista);
    t->setFrame(false);
    t->setStyleSheet(QStringLiteral("color: black; background: white;"));
    return t;
}

} // namespace

// Builds the widgets, then the layouts, then the connections, and fills the list last: llenarlist
// selects the first row, and the slots that copy it into the boxes need every box to exist. It can
// also show a message box, so constructing the form may wait for the operator.
frmAcceso::frmAcceso(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Acceso"));
    setModal(true);
    // Integer division gives 579 by 313 pixels.
    resize(8685 / 15, 4695 / 15);

    auto* titulo = new QLabel(QStringLiteral("Control de Acceso"), this);
    titulo->setStyleSheet(
        QStringLiteral("color: white; font-weight: bold; background: black; padding: 2px;"));
    Label7 = new QLabel(QStringLiteral("QUORIN BRIX"), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    QFont grande(QStringLiteral("Tahoma"), 24);
    grande.setBold(true);
    Label7->setFont(grande);
    // The address comes from the settings and is used both as link target and as visible text, so
    // it is escaped before it enters the HTML. The label does not open links itself; it emits
    // linkActivated, which AbreArchivo handles.
    const QString web = ModGlobal::ajustesInicio().direccionWeb;
    Label8 = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(web.toHtmlEscaped()), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(Label8, &QLabel::linkActivated, this,
            [](const QString& enlace) { ModGlobal::AbreArchivo(enlace, true); });

    TxtUserId = caja(QStringLiteral("TxtUserId"), QStringLiteral("Ingrese el nombre de usuario"),
                     QStringLiteral("Ingrese el usuario"), this);
    TxtUserPassword =
        caja(QStringLiteral("TxtUserPassword"), QStringLiteral("Ingrese la contraseña"), QString(), this);
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    TxtDbName = caja(QStringLiteral("TxtDbName"), QStringLiteral("ingrese el nombre de la base de datos"),
                     QStringLiteral("ingrese el nombre de la base de datos"), this);
    TxtServidor =
        caja(QStringLiteral("TxtServidor"), QStringLiteral("ingrese el nombre del servidor e instancia"),
             QStringLiteral("ingrese el nombre del servidor e instancia"), this);
    CboPlataformaDB = new QComboBox(this);
    CboPlataformaDB->setObjectName(QStringLiteral("CboPlataformaDB"));
    // The position is the platform's code: 0 SQL Server, 1 Oracle, and the third entry has to
    // match kPlataformaSqlite. PlataformaPara and the remembered setting use the same numbers, so
    // entries cannot be reordered alone.
    CboPlataformaDB->addItems(
        {QStringLiteral("SQL Server"), QStringLiteral("ORACLE"), QStringLiteral("SQLite (archivo local)")});
    TxtPuerto = new QLineEdit(QStringLiteral("1433"), this);
    TxtPuerto->setObjectName(QStringLiteral("TxtPuerto"));
    TxtPuerto->setToolTip(QStringLiteral("Ingrese el Puerto "));
    CmdArchivo = new QPushButton(QStringLiteral("..."), this);
    CmdArchivo->setObjectName(QStringLiteral("CmdArchivo"));
    CmdArchivo->setToolTip(QStringLiteral("Elegir el archivo de la base de datos"));
    // Hidden by hand because plataformaCambiada is connected further down and does not hear of the
    // initial selection of entry 0.
    CmdArchivo->setVisible(false);

    lstBases = new QListWidget(this);
    lstBases->setObjectName(QStringLiteral("lstBases"));
    lstBases->setFont(QFont(QStringLiteral("Segoe UI"), 9));
    CmdRegistrar = new QPushButton(QStringLiteral("Registrar"), this);
    CmdRegistrar->setObjectName(QStringLiteral("CmdRegistrar"));
    CmdLineaComando = new QPushButton(QStringLiteral("Crear Acceso Directo"), this);
    CmdLineaComando->setObjectName(QStringLiteral("CmdLineaComando"));
    bcAceptar = new QPushButton(QStringLiteral("Conectar"), this);
    bcAceptar->setObjectName(QStringLiteral("bcAceptar"));
    bcCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    bcCancelar->setObjectName(QStringLiteral("bcCancelar"));
    bcCancelar->setProperty("Cancel", true);
    // No button answers Enter for the form: Enter moves between the boxes, and a button takes it
    // only while it has the focus (the file picker not even then).
    for (QPushButton* b : {CmdArchivo, CmdRegistrar, CmdLineaComando, bcAceptar, bcCancelar}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        if (b != CmdArchivo) b->installEventFilter(this);
    }

    auto* izquierda = new QGridLayout;
    izquierda->addWidget(cabecera(QStringLiteral("AUTENTICACION"), this), 0, 0, 1, 3);
    // The two arrays run in parallel: entry i goes to grid row i + 1, below the heading in row 0.
    // A new pair needs the loop's limit raised too, and the labels are UTF-8 because of the ñ.
    const char* etiquetas[] = {"Usuario", "Contraseña", "Base de datos", "Servidor", "Plataforma"};
    QWidget* cajas[] = {TxtUserId, TxtUserPassword, TxtDbName, TxtServidor, CboPlataformaDB};
    for (int i = 0; i < 5; ++i) {
        izquierda->addWidget(new QLabel(QString::fromUtf8(etiquetas[i]), this), i + 1, 0);
        izquierda->addWidget(cajas[i], i + 1, 1);
    }
    // Rows 3 and 4 are "Base de datos" and "Servidor" (array entries 2 and 3), so the file button
    // sits beside the database and the port beside the server. Inserting a row above them shifts
    // both numbers.
    izquierda->addWidget(CmdArchivo, 3, 2);
    izquierda->addWidget(TxtPuerto, 4, 2);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(cabecera(QStringLiteral("Conexiones registradas"), this));
    derecha->addWidget(lstBases);
    auto* grupos = new QHBoxLayout;
    grupos->addLayout(izquierda, 3);
    grupos->addLayout(derecha, 2);
    auto* linea = new QFrame(this);
    linea->setFrameShape(QFrame::HLine);
    auto* botones = new QHBoxLayout;
    botones->addWidget(CmdRegistrar);
    botones->addWidget(CmdLineaComando);
    botones->addStretch();
    botones->addWidget(bcAceptar);
    botones->addWidget(bcCancelar);
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(titulo);
    todo->addWidget(Label7);
    todo->addWidget(Label8);
    todo->addLayout(grupos);
    todo->addWidget(linea);
    todo->addLayout(botones);

    connect(bcAceptar, &QPushButton::clicked, this, &frmAcceso::Conectar);
    connect(bcCancelar, &QPushButton::clicked, this, &frmAcceso::Cancelar);
    connect(CmdRegistrar, &QPushButton::clicked, this, &frmAcceso::Registrar);
    connect(CmdLineaComando, &QPushButton::clicked, this, &frmAcceso::CrearAccesoDirecto);
    connect(CmdArchivo, &QPushButton::clicked, this, &frmAcceso::elegirArchivo);
    connect(CboPlataformaDB, &QComboBox::currentIndexChanged, this, &frmAcceso::plataformaCambiada);
    // Clicking the row that is already current does not change the row, so this connection is what
    // reloads its data over anything typed since. The next one covers moving with the keyboard.
    connect(lstBases, &QListWidget::itemClicked, this, [this] { AsignarDatosBase(); });
    // Clearing the list reports row -1, which must not be taken as a selection.
    connect(lstBases, &QListWidget::currentRowChanged, this, [this](int fila) {
        if (fila >= 0) AsignarDatosBase();
    });
    connect(lstBases, &QListWidget::itemDoubleClicked, this, [this] {
        AsignarDatosBase();
        Conectar();
    });
    // Enter moves on, and on the server box reaches Conectar without pressing it.
    connect(TxtUserId, &QLineEdit::returnPressed, TxtUserPassword, [this] { TxtUserPassword->setFocus(); });
    connect(TxtUserPassword, &QLineEdit::returnPressed, TxtDbName, [this] { TxtDbName->setFocus(); });
    connect(TxtDbName, &QLineEdit::returnPressed, TxtServidor, [this] { TxtServidor->setFocus(); });
    connect(TxtServidor, &QLineEdit::returnPressed, bcAceptar, [this] { bcAceptar->setFocus(); });

    // Centres the form on the usable area of its screen. The position set here is the one
    // showEvent records the first time and restores afterwards.
    if (const QScreen* pantalla = screen()) move(pantalla->availableGeometry().center() - rect().center());
    llenarlist();
    ModGlobal::AplicaEstiloFormulario(this, true);
}

// Makes Return and the keypad's Enter press the focused button, which it would not do with its
// default behaviour turned off. Returning true consumes the key, so the dialog does not handle it
// a second time.
bool frmAcceso::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        auto* boton = qobject_cast<QPushButton*>(objeto);
        if (boton && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            boton->click();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// Runs at each showing, not once: PideConexionAcceso shows the same form again after a refused
// file. The first call records the position, later ones put it back, and the focus is chosen anew
// from what the boxes hold by then.
void frmAcceso::showEvent(QShowEvent* evento) {
    // The form has no title bar to be dragged by: it opens where it was first placed. A window
    // manager may report it at the corner meanwhile, which Qt would then keep.
    if (!m_lugar)
        m_lugar = pos();
    else if (pos() != *m_lugar)
        move(*m_lugar);
    QDialog::showEvent(evento);
    // With the user already given the form asks for what is missing: the password typed at once
    // goes to its box instead of being added to the user's name.
    if (!TxtUserId->text().trimmed().isEmpty() && TxtUserPassword->text().isEmpty())
        TxtUserPassword->setFocus(Qt::OtherFocusReason);
    else
        TxtUserId->setFocus(Qt::OtherFocusReason);
}

void frmAcceso::setCarpetaEscritorio(const QString& carpeta) {
    carpetaEscritorio() = carpeta;
}

// For a local file the answer is the fixed word whatever the server box holds, since that box
// stays editable. Callers that need the server should ask here instead of reading TxtServidor.
QString frmAcceso::ServidorElegido() const {
    return CboPlataformaDB->currentIndex() == kPlataformaSqlite ? QStringLiteral("SQLITE")
                                                                : TxtServidor->text();
}

// Runs on changes made by code as well as by the operator. For a local file it overwrites the
// server box, so code that sets both must choose the platform first and write the server text
// afterwards.
void frmAcceso::plataformaCambiada(int indice) {
    const bool archivo = indice == kPlataformaSqlite;
    CmdArchivo->setVisible(archivo);
    TxtPuerto->setEnabled(!archivo);
    if (archivo) TxtServidor->setText(QStringLiteral("SQLITE"));
}

void frmAcceso::elegirArchivo() {
    platform::FileDialogRequest pedido;
    pedido.title = QStringLiteral("Base de datos local");
    pedido.filter = QStringLiteral("Bases SQLite (*.db *.sqlite *.sqlite3);;Todos los archivos (*)");
    pedido.initialDir = platform::paths::dataFolder();
    const QString archivo = platform::DialogService::instance().fileDialog(pedido);
    // An empty answer means no file was chosen; the boxes keep what they had.
    if (archivo.isEmpty()) return;
    TxtDbName->setText(archivo);
    TxtServidor->setText(QStringLiteral("SQLITE"));
}

// Reloads the registered connections and copies the first one into the boxes, which also empties
// the user and password. Anything typed that is still needed has to be saved before calling it.
void frmAcceso::llenarlist() {
    lstBases->clear();
    const QString ruta = LBM_Common::RutaRegistroBases();
    QString motivo;
    for (const auto& c : LBM_Common::LeeConexiones(ruta, &motivo))
        if (!c.clave.trimmed().isEmpty()) lstBases->addItem(c.clave);
    // The form still opens: the connection is typed by hand.
    if (!motivo.isEmpty())
        platform::MsgBox(QStringLiteral("No se pudo leer la lista de conexiones registradas. ") + motivo,
                         platform::mb::Information, QStringLiteral("AVISO AL OPERADOR"));
    if (lstBases->count() > 0) {
        // Selecting a row signals only when the current row changes. The explicit call after it
        // fills the boxes even if row 0 was current already.
        lstBases->setCurrentRow(0);
        AsignarDatosBase();
    }
}

// Looks the connection up by key and leaves its data in the m_...Buscado members. Blanks around
// the key are ignored, upper and lower case are not, and the first match wins. Without a match it
// returns false and leaves those members as they were, so a caller that tests them must clear them
// first. The file is read again on every call.
bool frmAcceso::DatosBase(const QString& nombre) {
    for (const auto& c : LBM_Common::LeeConexiones(LBM_Common::RutaRegistroBases())) {
        if (c.clave.trimmed() != nombre.trimmed()) continue;
        m_servidorBuscado = c.servidor;
        m_baseBuscada = c.base;
        m_usuarioBuscado = c.usuario;
        try {
            m_passwordBuscado = gFunciones().Descifra(c.password);
        } catch (const platform::VbError& e) {
            // A key file others may read: the saved password is not used.
            m_passwordBuscado.clear();
            platform::MsgBox(e.description(), platform::mb::Critical, QStringLiteral("Atencion!"));
        }
        return true;
    }
    return false;
}

// Copies the selected connection into the boxes. The user and password are left empty to be typed,
// even when the list has them saved.
void frmAcceso::AsignarDatosBase() {
    const QListWidgetItem* item = lstBases->currentItem();
    if (!item) return;
    DatosBase(item->text().trimmed());
    QString servidor = m_servidorBuscado;
    // A saved server may carry its port after the first colon: "srv1:1450" leaves "1450" in
    // m_puerto and "SRV1" as the server. Without a colon the text is used as saved, its case
    // included.
    const int dosPuntos = servidor.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0) {
        m_puerto = servidor.mid(dosPuntos + 1);
        servidor = servidor.left(dosPuntos).trimmed().toUpper();
    }
    const bool archivo = servidor.compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) == 0;
    // Must come before the server text is set: changing the platform to the local file writes
    // "SQLITE" in that box through plataformaCambiada.
    CboPlataformaDB->setCurrentIndex(archivo ? kPlataformaSqlite : 0);
    TxtServidor->setText(servidor);
    TxtUserId->clear();
    TxtUserPassword->clear();
    TxtDbName->setText(m_baseBuscada);
    TxtPuerto->setText(m_puerto);
}

// Accepts the form. The typed user and password go to the globals first because RegistrarBases can
// reach llenarlist, which empties both boxes; PideConexionAcceso therefore reads them from the
// globals too.
void frmAcceso::Conectar() {
    ModGlobal::gUsuarioSistema = TxtUserId->text();
    ModGlobal::gPasswordSistema = TxtUserPassword->text();
    db::session::gUsuarioSistema = ModGlobal::gUsuarioSistema;
    db::session::gPasswordSistema = ModGlobal::gPasswordSistema;
    // The answer callers look at is this flag, not the dialog's result code, so it also holds when
    // mostrarAcceso has been replaced by something other than exec.
    Aceptar = true;
    RegistrarBases();
    hide();
    if (isModal()) done(QDialog::Accepted);
}

void frmAcceso::Cancelar() {
    Aceptar = false;
    hide();
    if (isModal()) done(QDialog::Rejected);
}

namespace {
// A local file that may be opened: one of ours, current or older.
bool baseLocalUtil(const QString& nombre, QString* mensaje = nullptr) {
    // An older file counts as usable because nothing is written here; PreparaBaseLocal brings it
    // up to date before the session connects. The message is filled in only on a refusal, and may
    // be null.
    const app::RevisionBaseLocal r = app::RevisaBaseLocal(nombre);
    if (r.estado == app::EstadoBaseLocal::Valida || r.estado == app::EstadoBaseLocal::Antigua) return true;
    if (mensaje) *mensaje = r.mensaje;
    return false;
}
} // namespace

// Registers the connection being accepted only while there is no connection list yet. Once the
// list exists, new entries are added with the Registrar button alone.
void frmAcceso::RegistrarBases() {
    // Any name there (a link leading nowhere too) is the list: the reader has named what is wrong.
    if (platform::files::existeNombre(LBM_Common::RutaRegistroBases())) return;
    // A wrong local file is named by the caller that reads the form back; nothing is saved.
    if (app::EsServidorLocal(ServidorElegido()) && !baseLocalUtil(app::NombreBaseLocal(TxtDbName->text())))
        return;
    Registrar();
}

namespace {
// What a failed registration tells: the user name and password are blamed only when the server
// answered and refused the login.
QString avisoSinConexion(const QString& servidor, const QString& base, const db::Errors& errores) {
    // A local file has no login or network to blame, so the server's error records are not
    // consulted.
    if (app::EsServidorLocal(servidor))
        return QStringLiteral("NO SE PUDO ABRIR LA BASE DE DATOS LOCAL ") + app::RutaBaseLocal(base);
    const QString inicio = QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ") + servidor;
    if (errores.isEmpty()) return inicio;
    // The first record decides. SQLSTATEs beginning with 28, such as 28000, and SQL Server's 18456
    // mean the login was refused; 4060 means the login worked but the database could not be
    // opened. Anything else is told as a server that does not answer.
    const db::ProviderError& e = errores.Item(0);
    if (e.sqlState.startsWith(QLatin1String("28")) || e.nativeError == 18456)
        return inicio + QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO");
    if (e.nativeError == 4060)
        return inicio + QStringLiteral(": NO EXISTE LA BASE DE DATOS ") + base +
               QStringLiteral(" O EL USUARIO NO TIENE ACCESO A ELLA");
    return inicio + QStringLiteral(": EL SERVIDOR NO RESPONDE. VERIFIQUE SU NOMBRE, INSTANCIA O PUERTO Y "
                                   "QUE ESTE EN MARCHA");
}
} // namespace

// Error 53 comes out as "SQL-DMO error:", two blanks from the text, one more from the sign's
// place, then "53". A negative number has its minus in that place. The two parts are separated by
// a lone carriage return.
QString frmAcceso::MensajeErrorRegistro(const platform::VbError& e) {
    // The number as the old runtime's Str wrote it: a leading blank unless negative.
    const QString numero = (e.number() < 0 ? QString() : QStringLiteral(" ")) + QString::number(e.number());
    return QStringLiteral("SQL Server start failed.  ") + QLatin1Char('\r') + QStringLiteral("SQL-DMO error:  ") +
           numero + QLatin1Char(' ') + e.description();
}

// Tries the connection on an object of its own, so the session's connection is not touched. False
// covers every failure alike: missing database, refused login or no answer; Registrar then finds
// out which through its fallback. All values enter the text in a single arg call, so a "%1" inside
// one of them is not replaced in turn.
bool frmAcceso::ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname, const QString& Usuario,
                                  const QString& Password, const QString& Proveedor) {
    // The probe must not turn a file that is not ours into a database.
    if (app::EsServidorLocal(Servidor) && !baseLocalUtil(Dbname)) return false;
    db::Connection prueba;
    try {
        prueba.setConnectionTimeout(3);
        // Each value quoted: a ';' typed in a box never adds an item to the text.
        prueba.Open(QStringLiteral("PROVIDER=%1;Server=%2;Database =%3;UId=%4;Pwd=%5;")
                        .arg(db::odbcValue(Proveedor), db::odbcValue(Servidor), db::odbcValue(Dbname),
                             db::odbcValue(Usuario), db::odbcValue(Password)));
    } catch (const platform::VbError&) {
        return false;
    }
    // The successful Open is already the answer, so an error while closing does not change it.
    try {
        prueba.Close();
    } catch (const platform::VbError&) {
    }
    return true;
}

// Saves the connection in the boxes to the list, after checking that it is new and can be opened.
// It stops without saving when the local file is refused, the key is already registered or neither
// attempt connects. It ends by refilling the list, which replaces the contents of the boxes.
void frmAcceso::Registrar() {
    if (app::EsServidorLocal(ServidorElegido())) {
        // A file is registered under the name the engine opens, and only when it is one of ours.
        const QString nombre = app::NombreBaseLocal(TxtDbName->text());
        QString mensaje;
        if (!baseLocalUtil(nombre, &mensaje)) {
            platform::MsgBox(mensaje, platform::mb::Information, QStringLiteral("AVISO AL OPERADOR"));
            return;
        }
        TxtDbName->setText(nombre);
    }
    const QString servidorElegido = ServidorElegido();
    const QString clave = LBM_Common::ClaveConexion(servidorElegido, TxtDbName->text());
    // DatosBase changes nothing when the key is absent, so without this the server of the last
    // selected row would make a new connection look registered.
    m_servidorBuscado.clear();
    DatosBase(clave);
    if (!m_servidorBuscado.trimmed().isEmpty()) {
        platform::MsgBox(QStringLiteral("La conexion que intenta registrar ya existe "),
                         platform::mb::Information, QStringLiteral("Atencion"));
        return;
    }
    // A port that reads as 0 becomes 1433. The value is kept in m_puerto, from where the refill at
    // the end puts it back in the box unless the saved server carries a port of its own.
    const qint64 puerto = gFunciones().TextoAEntero(TxtPuerto->text());
    m_puerto = QString::number(puerto == 0 ? 1433 : puerto);
    for (QLineEdit* t : {TxtServidor, TxtUserId, TxtUserPassword, TxtDbName})
        t->setText(t->text().trimmed());
    const QString servidor = ServidorElegido().trimmed();
    const QString base = TxtDbName->text();

    DB_Dll& db = gDB();
    // Becomes true only when the fallback opens the session's connection and it was closed before.
    // It marks a connection that belongs to this registration and has to be closed at the end.
    bool abrioRegistro = false;
    // A local file's name keeps its case.
    const bool archivo = servidor.compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) == 0;
    if (!ExisteBaseDeDatos(servidor, archivo ? base : base.toUpper(), base, base,
                           QStringLiteral("SQLOLEDB"))) {
        // Fallback with the typed login; on failure the session keeps pointing where it did.
        const QString servidorAntes = db.gServidor, usuarioAntes = db.gUsuario, claveAntes = db.gUserPassWord,
                      baseAntes = db.gDBName;
        // Noted before the Close below, because both the restoring branch and the final cleanup
        // depend on how the session stood on entry.
        const bool abiertaAntes = db.gOpenFlag;
        try {
            if (db.gOpenFlag) db.gCnn.Close();
        } catch (const platform::VbError&) {
        }
        db.gServidor = servidor;
        db.gUsuario = TxtUserId->text();
        db.gUserPassWord = TxtUserPassword->text();
        db.gDBName = base;
        // The outcome is read from gOpenFlag. If opening asks for connection data while this form
        // is showing, PideConexionAcceso answers false at once instead of opening the form inside
        // itself.
        db.OpenServerADODB(false, 3, QString(), true, true);
        if (!db.gOpenFlag) {
            // The text is made before the old connection is reopened, since that works on the same
            // object and its errors would no longer be those of this attempt.
            const QString aviso = avisoSinConexion(servidor, base, db.gCnn.errors());
            db.gServidor = servidorAntes;
            db.gUsuario = usuarioAntes;
            db.gUserPassWord = claveAntes;
            db.gDBName = baseAntes;
            if (abiertaAntes) db.OpenServerADODB(false, 3, QString(), true, false);
            platform::MsgBox(aviso, platform::mb::Information, QStringLiteral("AVISO AL OPERADOR"));
            return;
        }
        // If the session was open before, the connection just made stays open and the session goes
        // on with the new server and database.
        abrioRegistro = !abiertaAntes;
    }
    try {
        // A failed save is told but does not end the registration: the companion program, the
        // closing and the refill still follow.
        LBM_Common::GrabaConexion(clave, base, base, base, servidor);
    } catch (const platform::VbError& e) {
        // A local file's registration has nothing of SQL Server to tell.
        platform::MsgBox(archivo ? e.description() : MensajeErrorRegistro(e), platform::mb::OkOnly,
                         QCoreApplication::applicationName());
    }
    // Companion program of the installation, when there is one.
    const QString programa = ModGlobal::ajustesInicio().programaRegistro.trimmed();
    if (!programa.isEmpty()) {
        // The configured name is matched without regard to case, so a setting written in other
        // letters than the file still finds it. A program that is not there is passed over
        // silently.
        const QString ruta = platform::paths::findCaseInsensitive(
            platform::paths::joinPath(platform::paths::programFolder(), programa));
        if (QFileInfo(ruta).isFile()) {
            platform::LaunchRequest pedido;
            pedido.target = ruta;
            pedido.arguments = {QStringLiteral("Server=") + servidor + QStringLiteral(";DB=") + db.gDBName +
                                QStringLiteral(";")};
            // A companion that does not start is told, as any failed step of the registration.
            if (!platform::Launcher::instance().launch(pedido).started)
                platform::MsgBox(MensajeErrorRegistro(platform::VbError(
                                     platform::err::FileNotFound,
                                     QStringLiteral("No se pudo iniciar el programa ") + ruta)),
                                 platform::mb::OkOnly, QCoreApplication::applicationName());
        }
    }
    if (abrioRegistro) {
        try {
            db.gCnn.Close();
        } catch (const platform::VbError&) {
        }
    }
    llenarlist();
}

void frmAcceso::CrearAccesoDirecto() {
    try {
        // An empty override means the user's real desktop. The folder is not created here: if it
        // is missing, the operator is told how to make it.
        QString carpeta = carpetaEscritorio();
        if (carpeta.isEmpty()) carpeta = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        QString titulo = QCoreApplication::applicationName().trimmed();
        const QString ejecutable = QCoreApplication::applicationFilePath();
        // Without an application name the executable's own gives the title: "/opt/pagos" yields
        // "pagos" and the file "pagos.desktop".
        if (titulo.isEmpty()) titulo = QFileInfo(ejecutable).completeBaseName();
        const QString ruta = platform::paths::joinPath(carpeta, titulo + QStringLiteral(".desktop"));
        if (!QFileInfo(carpeta).isDir()) {
            platform::MsgBox(QStringLiteral("No se creó el acceso directo: no existe la carpeta del escritorio %1. "
                                            "Créela (mkdir -p \"%1\") y vuelva a intentarlo.")
                                 .arg(QDir::toNativeSeparators(carpeta)),
                             platform::mb::Exclamation, QStringLiteral("Acceso Directo"));
            return;
        }
        auto yaExiste = [] {
            platform::MsgBox(QStringLiteral("El acceso directo ya existe."), platform::mb::Information,
                             QStringLiteral("Acceso Directo"));
        };
        // A link counts as the name taken, even one that leads nowhere: nothing is written through it.
        if (platform::files::existeNombre(ruta)) {
            yaExiste();
            return;
        }
        // The password is left blank whatever the box holds, so it does not end up in the
        // shortcut's file. The user name is written as typed.
        const QString parametros =
            QStringLiteral(" ; @server=") + TxtServidor->text() + QStringLiteral("; @dbname=") +
            TxtDbName->text() + QStringLiteral("; @usuario=") + TxtUserId->text() +
            QStringLiteral("; @Password=; @ParametroAdicional=; pagos@ ; @UsuarioLogeado = ; "
                           "@Caja=;");
        auto entreComillas = [](QString s) {
            // Backslashes go first: doubling them later would also double the ones added before
            // quotes, backticks and dollars. For example a"b becomes a\"b; in the other order it
            // would become a\\"b, where the quote closes the text.
            s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                .replace(QLatin1Char('"'), QStringLiteral("\\\""));
            s.replace(QLatin1Char('`'), QStringLiteral("\\`"))
                .replace(QLatin1Char('$'), QStringLiteral("\\$"));
            return QLatin1Char('"') + s + QLatin1Char('"');
        };
        // The shortcut opens the data folder this start uses, whatever the desktop's environment says.
        QString exec = QStringLiteral("env ") +
                       entreComillas(QStringLiteral("PAGOS_HOME=") + platform::paths::dataFolder()) +
                       QLatin1Char(' ') + entreComillas(ejecutable) + QLatin1Char(' ') + entreComillas(parametros);
        // In an Exec line a percent sign introduces a field code, so "50%" has to be written
        // "50%%". Done once over the complete line, it covers the folder, the program and the
        // parameters together.
        exec.replace(QLatin1Char('%'), QStringLiteral("%%"));
        const QString texto = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + titulo +
                              QStringLiteral("\nExec=") + exec + QStringLiteral("\nIcon=") + ejecutable +
                              QStringLiteral("\nTerminal=false\n");
        // Made new, never through a link, and made executable on what was opened: a name planted
        // after the look above is not replaced either.
        const QByteArray nombre = QFile::encodeName(ruta);
        // Created readable and writable by the owner alone. The execute permission is added
        // afterwards with fchmod, which the process's umask does not reduce.
        const int fd = ::open(nombre.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Copied at once, before another call can change errno.
            const int error = errno;
            if (error == EEXIST || error == ELOOP) {
                yaExiste();
                return;
            }
            // Caught at the end of this same method, which shows the description in a box; callers
            // do not see it.
            throw platform::VbError(75, platform::files::textoErrorArchivo(error));
        }
        int error = 0;
        // The descriptor is closed exactly once on either path: here by hand when the permissions
        // cannot be set, otherwise by escribeYCierra, which takes it over. The error number is
        // kept before that close can alter it.
        if (::fchmod(fd, 0700) != 0) {
            error = errno;
            ::close(fd);
        } else {
            error = platform::files::escribeYCierra(fd, texto.toUtf8());
        }
        if (error != 0) {
            // Not half a shortcut left behind, which would then be taken as existing.
            ::unlink(nombre.constData());
            throw platform::VbError(75, platform::files::textoErrorEscritura(error));
        }
        platform::MsgBox(QStringLiteral("Acceso directo creado correctamente en el escritorio."),
                         platform::mb::Information, QStringLiteral("Acceso Directo"));
    } catch (const platform::VbError& e) {
        platform::MsgBox(QStringLiteral("Se ha producido un error: ") + e.description(),
                         platform::mb::Critical, QStringLiteral("Error"));
    }
}

namespace ModGlobal {

namespace {
// The pointer turns null by itself when the form is deleted, whether by DescargaFrmAcceso or by
// its parent window, so gFrmAcceso can tell that it has to build another.
QPointer<frmAcceso>& formAcceso() {
    static QPointer<frmAcceso> form;
    return form;
}
} // namespace

frmAcceso& gFrmAcceso() {
    if (!formAcceso()) formAcceso() = new frmAcceso(platform::DialogService::parentWindow());
    return *formAcceso();
}

// References obtained from gFrmAcceso are dangling after this. With no form it does nothing, and
// the next gFrmAcceso starts with a fresh one.
void DescargaFrmAcceso() {
    delete formAcceso().data();
}

// How the form is shown, returned by reference so that it can be replaced. A replacement has to
// return once the form is answered, because MuestraAcceso's caller reads Aceptar straight
// afterwards.
std::function<void(frmAcceso&)>& mostrarAcceso() {
    static std::function<void(frmAcceso&)> mostrar = [](frmAcceso& form) { form.exec(); };
    return mostrar;
}

namespace {
bool& accesoEnPantalla() {
    static bool enPantalla = false;
    return enPantalla;
}

QString seccionUltimaConexion() {
    return IdentidadPuesto(true) + QStringLiteral("BaseDeDatos");
}
} // namespace

// Shows the form with the banner hidden and marks it as being on screen. The previous mark is put
// back, on an exception too, so a nested showing does not clear the outer one's; the banner
// returns through the destructor of `aparte`.
void MuestraAcceso(frmAcceso& form) {
    CartelAparte aparte;
    const bool antes = accesoEnPantalla();
    accesoEnPantalla() = true;
    try {
        mostrarAcceso()(form);
    } catch (...) {
        accesoEnPantalla() = antes;
        throw;
    }
    accesoEnPantalla() = antes;
}

// Chooses the platform entry for a server: a local one gives the file entry, a "#" in the name
// gives Oracle. For any other name the last platform used counts only if it was Oracle, so "SRV1"
// after a local file gives 0. With no server the remembered value is taken as it is, or 0 when out
// of range.
int PlataformaPara(const QString& servidor) {
    if (app::EsServidorLocal(servidor)) return frmAcceso::kPlataformaSqlite;
    if (servidor.contains(QLatin1Char('#'))) return 1;
    const int ultima =
        int(gFunciones().TextoAEntero(gIni().LeerClave(ajustesInicio().archivoIni, seccionUltimaConexion(),
                                                       QStringLiteral("Plataforma"), QStringLiteral("0"))));
    if (!servidor.trimmed().isEmpty()) return ultima == 1 ? 1 : 0;
    return ultima >= 0 && ultima <= frmAcceso::kPlataformaSqlite ? ultima : 0;
}

void RecuerdaPlataforma(int indice) {
    gIni().GrabarClave(ajustesInicio().archivoIni, seccionUltimaConexion(), QStringLiteral("Plataforma"),
                       QString::number(indice));
}

// Hides the banner only if it is visible, and remembers it only then, so the destructor does not
// bring up one that was already hidden.
CartelAparte::CartelAparte() {
    Lbf_CtrlDisplay* cartel = gDisplay().banner();
    if (cartel && cartel->isVisible()) {
        m_banner = cartel;
        cartel->hide();
    }
}

CartelAparte::~CartelAparte() {
    // Shown again only when nobody closed it meanwhile.
    if (m_banner && gDisplay().banner() == m_banner) m_banner->show();
}

// Asks for the connection on the form and writes the answer into `pedido`. When the operator
// refuses, it returns false and `pedido` stays unchanged.
bool PideConexionAcceso(db::PedidoConexion& pedido) {
    // A registration from the form on screen may ask again: that form is the answer already.
    if (accesoEnPantalla()) return false;
    frmAcceso& form = gFrmAcceso();
    QString servidor = pedido.servidor, base = pedido.baseDatos;
    QString usuario = pedido.usuario, clave = pedido.password;
    bool acepto = false;
    for (;;) {
        // Set before the server text, which the change of platform may overwrite. With an empty
        // server and a local file used last, the box ends up empty, yet ServidorElegido still
        // answers "SQLITE".
        form.CboPlataformaDB->setCurrentIndex(PlataformaPara(servidor));
        form.TxtDbName->setText(base);
        form.TxtServidor->setText(servidor);
        form.TxtUserId->setText(usuario);
        form.TxtUserPassword->setText(clave);
        // The form survives from one turn to the next. Without this, closing it with Escape after
        // a refused file would still count as the earlier acceptance.
        form.Aceptar = false;
        MuestraAcceso(form);
        acepto = form.Aceptar;
        if (!acepto) break;
        if (form.CboPlataformaDB->currentIndex() != frmAcceso::kPlataformaSqlite) break;
        // A local file is looked at before the connection writes to it; a wrong one is named and
        // the form comes back with what was typed.
        const QString nombre = app::NombreBaseLocal(form.TxtDbName->text());
        QString mensaje;
        // Success also means that an older file has been brought up to date. The box then gets the
        // name that was checked, which is the one copied to `pedido` below.
        if (app::PreparaBaseLocal(nombre, &mensaje)) {
            form.TxtDbName->setText(nombre);
            break;
        }
        platform::MsgBox(mensaje, platform::mb::Critical, QStringLiteral("Atencion!"));
        servidor = form.ServidorElegido();
        base = form.TxtDbName->text();
        // Taken from the globals and not from the boxes, which a registration during Conectar may
        // have emptied.
        usuario = gUsuarioSistema;
        clave = gPasswordSistema;
    }
    if (acepto) {
        RecuerdaPlataforma(form.CboPlataformaDB->currentIndex());
        pedido.servidor = form.ServidorElegido();
        pedido.baseDatos = form.TxtDbName->text();
        pedido.usuario = gUsuarioSistema;
        pedido.password = gPasswordSistema;
        // Only Oracle is passed on as a platform of its own. A local file gives 0 like SQL Server
        // and is recognised by its server, "SQLITE", while the setting saved above keeps the full
        // index.
        pedido.plataforma = form.CboPlataformaDB->currentIndex() == 1 ? 1 : 0;
    }
    // Everything needed has been copied out by now; `form` must not be used after this.
    DescargaFrmAcceso();
    return acepto;
}

} // namespace ModGlobal
