/*
 * Works out the amount of a payment in foreign currency from a quantity and a quotation, both
 * typed in boxes or on the keypad. Focus decides which box the keypad serves: eventFilter calls
 * teclado, which sets m_cajaTeclado, and from then on box and keypad copy their text to each
 * other. ObtieneTxtImporte refreshes the amount after keypad input, when an editable box loses the
 * focus and on Aceptar. The caller sets the texts, runs mostrarModal and reads the texts back,
 * whichever way the dialog was left.
 */
#include "payment/accounts/ui/frm_cotiz.h"

#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "formkit/dll_texto.h"
#include "formkit/form_theme.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "widgets/numeric_keypad.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An old colour value: red + 256 green + 65536 blue.
QColor colorViejo(long valor) {
    // Each mask keeps one byte, so 65535 gives red 255, green 255, blue 0, and bits above the
    // third byte are dropped.
    return QColor(int(valor & 0xFF), int((valor >> 8) & 0xFF), int((valor >> 16) & 0xFF));
}

void colores(QLineEdit* caja, const QColor& fondo, const QColor& letra) {
    QPalette p = caja->palette();
    // The Disabled group is left out, so a disabled box keeps the style's own colours.
    for (auto grupo : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(grupo, QPalette::Base, fondo);
        p.setColor(grupo, QPalette::Text, letra);
    }
    caja->setPalette(p);
}

int codigoTecla(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Down:
        return 40;
    default:
        return 0;
    }
}

} // namespace

FrmCotiz::FrmCotiz(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmCotiz"));
    setWindowTitle(QStringLiteral("Cotizacion moneda"));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    CmbMoneda = new QComboBox(Frame1);
    CmbMoneda->setObjectName(QStringLiteral("CmbMoneda"));
    TxtCotiz = new QLineEdit(Frame1);
    TxtCotiz->setObjectName(QStringLiteral("TxtCotiz"));
    TxtCantidad = new QLineEdit(Frame1);
    TxtCantidad->setObjectName(QStringLiteral("TxtCantidad"));
    TxtImporte = new QLineEdit(Frame1);
    TxtImporte->setObjectName(QStringLiteral("TxtImporte"));
    // This colour is set once: the focus handling in eventFilter recolours just the two editable
    // boxes.
    colores(TxtImporte, QColor(0xC0, 0xFF, 0xFF), Qt::black);
    for (QLineEdit* caja : {TxtCotiz, TxtCantidad, TxtImporte})
        caja->setAlignment(Qt::AlignRight);

    auto* grilla = new QGridLayout(Frame1);
    const struct {
        const char* texto;
        QWidget* control;
    } filas[] = {{"Moneda:", CmbMoneda},
                 {"Cotización:", TxtCotiz},
                 {"Cantidad", TxtCantidad},
                 {"Importe", TxtImporte}};
    int fila = 0;
    for (const auto& f : filas) {
        auto* etiqueta = new QLabel(QString::fromUtf8(f.texto), Frame1);
        etiqueta->setBuddy(f.control);
        grilla->addWidget(etiqueta, fila, 0);
        grilla->addWidget(f.control, fila++, 1);
    }

    CmdOK = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    CmdCancelar->setProperty("Cancel", true);
    // Push buttons in a QDialog are auto-default, so Enter in a box would press one of them; here
    // Enter has to move to the next control instead.
    for (QPushButton* b : {CmdOK, CmdCancelar})
        b->setAutoDefault(false);

    UCTecladoNum1 = new widgets::NumericKeypad(this);
    UCTecladoNum1->setObjectName(QStringLiteral("UCTecladoNum1"));
    UCTecladoNum1->setMinimumSize(200, 200);

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmdOK);
    botones->addWidget(CmdCancelar);
    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(Frame1);
    izquierda->addStretch();
    izquierda->addLayout(botones);
    auto* principal = new QHBoxLayout(this);
    principal->addLayout(izquierda, 1);
    principal->addWidget(UCTecladoNum1, 1);
    principal->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(CmbMoneda, TxtCotiz);
    setTabOrder(TxtCotiz, TxtCantidad);
    setTabOrder(TxtCantidad, TxtImporte);
    setTabOrder(TxtImporte, CmdOK);
    setTabOrder(CmdOK, CmdCancelar);

    for (QWidget* w : {static_cast<QWidget*>(TxtCotiz), static_cast<QWidget*>(TxtCantidad),
                       static_cast<QWidget*>(TxtImporte), static_cast<QWidget*>(CmbMoneda)})
        w->installEventFilter(this);
    // Half of a two-way link with the handler below. It settles because QLineEdit emits
    // textChanged only when its text really changes. TxtImporte stays out: each recalculation
    // would otherwise put the amount on the keypad while a quantity is being typed.
    for (QLineEdit* caja : {TxtCotiz, TxtCantidad})
        connect(caja, &QLineEdit::textChanged, UCTecladoNum1, &widgets::NumericKeypad::setText);
    connect(UCTecladoNum1, &widgets::NumericKeypad::TextChanged, this, [this](const QString& texto) {
        // Until a box has had the focus there is nowhere to write. The recalculation comes after
        // the write, so it uses the new text, and it also replaces anything keyed while TxtImporte
        // is the box served.
        if (m_cajaTeclado) m_cajaTeclado->setText(texto);
        ObtieneTxtImporte();
    });
    connect(UCTecladoNum1, &widgets::NumericKeypad::Enter, this, [this] {
        siguienteControl(m_cajaTeclado);
        ObtieneTxtImporte();
    });
    // List positions start at 0 and the argument at 1: the first currency gives 1, and a list with
    // no choice (-1) gives 0.
    connect(CmbMoneda, &QComboBox::currentIndexChanged, this,
            [this](int indice) { CargarCotizacionMoneda(indice + 1); });
    connect(CmdOK, &QPushButton::clicked, this, &FrmCotiz::CmdOK_Click);
    // Cancelar, Esc and the window's frame all hand the boxes back as they stand (see reject).
    connect(CmdCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Loading: a failing step leaves the dialog as far as it got.
    try {
        gFunciones().PreparaFormulario(this, false);
        // Handles its own VbError, so a failed reading of the currencies still lets the style
        // below be applied.
        CargarMonedas();
        ModGlobal::AplicaEstiloFormulario(this);
    } catch (const platform::VbError&) {
    }
}

void FrmCotiz::CargarMonedas() {
    CmbMoneda->clear();
    try {
        db::Recordset rs;
        gDB().AbrirRecordset(QStringLiteral("SELECT * FROM TA_MONEDAS  with(nolock)  ORDER BY CODIGO"), rs);
        // Just the description goes into the list, so setListIndex and ListIndex work with
        // positions in CODIGO order, not with the codes themselves.
        for (; !rs.Eof(); rs.MoveNext())
            CmbMoneda->addItem(gFunciones().CampoATexto(rs[QStringLiteral("Descripcion")].Value()).trimmed());
        gDB().CierraRecordset(rs);
        CmbMoneda->setCurrentIndex(0);
        // Called directly because adding the first item to an empty combo already makes it
        // current, and choosing index 0 again emits no signal.
        CargarCotizacionMoneda(CmbMoneda->currentIndex() + 1);
    } catch (const platform::VbError&) {
    }
}

void FrmCotiz::ObtieneTxtImporte() {
    // Replaces whatever the box held, including an amount given through setImporte.
    TxtImporte->setText(ModMediosDePago::ImporteCotizado(TxtCantidad->text(), TxtCotiz->text()));
}

void FrmCotiz::CargarCotizacionMoneda(int /*moneda*/) {}

void FrmCotiz::CmdOK_Click() {
    if (!cantidadSeGuarda()) return;
    // Done before the quotation is checked, so the amount shown matches the two boxes even when a
    // message below keeps the dialog open.
    ObtieneTxtImporte();
    const QString cotizacion = TxtCotiz->text().trimmed();
    if (!platform::IsNumeric(cotizacion)) {
        platform::MsgBox(QStringLiteral("El campo cotización debe ser numérico"), platform::mb::Critical,
                         QStringLiteral("Aviso al operador"));
        return;
    }
    // Comes after the IsNumeric test, so only text that passed as a number is converted. A
    // quotation of 0 is numeric and would turn any quantity into a zero amount.
    if (gFunciones().TextoANumero(cotizacion).isZero()) {
        platform::MsgBox(QStringLiteral("La cotización no puede ser un Cero (0)"), platform::mb::Critical,
                         QStringLiteral("Aviso al operador"));
        return;
    }
    // What the line's entry could not store would be saved as another quotation than the one shown.
    if (const QString rechazo = ModMediosDePago::RechazoCotizacion(cotizacion); !rechazo.isEmpty()) {
        platform::MsgBox(rechazo, platform::mb::Critical, QStringLiteral("Aviso al operador"));
        return;
    }
    accept();
}

bool FrmCotiz::cantidadSeGuarda() {
    const QString rechazo = ModMediosDePago::RechazoCantidad(TxtCantidad->text());
    if (rechazo.isEmpty()) return true;
    platform::MsgBox(rechazo, platform::mb::Critical, QStringLiteral("Aviso al operador"));
    TxtCantidad->setFocus();
    return false;
}

void FrmCotiz::reject() {
    // Cancelar, Esc and the frame hand the quotation and the quantity back too: what the line's
    // entry could not store is refused as Aceptar refuses it, and the dialog stays to mend it.
    if (!cantidadSeGuarda()) return;
    const QString cotizacion = TxtCotiz->text().trimmed();
    // Text that is not a number leaves this way without a message, though Aceptar refuses it;
    // whoever reads Cotizacion() after the dialog closes has to expect that.
    if (platform::IsNumeric(cotizacion)) {
        if (const QString rechazo = ModMediosDePago::RechazoCotizacion(cotizacion); !rechazo.isEmpty()) {
            platform::MsgBox(rechazo, platform::mb::Critical, QStringLiteral("Aviso al operador"));
            TxtCotiz->setFocus();
            return;
        }
    }
    // Only this call closes the dialog. QDialog sends Esc and the frame's close button through
    // reject(), so the early returns above keep the window open for them too.
    QDialog::reject();
}

void FrmCotiz::siguienteControl(QWidget* desde) {
    // 13 is what codigoTecla gives for Enter, so the keypad's Enter moves on by the same route as
    // the keyboard's.
    int tecla = 13;
    gTexto().ClsKeyDown(tecla, desde);
}

void FrmCotiz::teclado(QLineEdit* caja, bool conColores) {
    // Set before the keypad receives the text: a TextChanged emitted by setText would otherwise
    // write this box's text into the box served before.
    m_cajaTeclado = caja;
    if (conColores) colores(caja, colorViejo(ModGlobal::gCFondo), colorViejo(ModGlobal::gCLetra));
    UCTecladoNum1->setText(caja->text());
}

bool FrmCotiz::eventFilter(QObject* watched, QEvent* event) {
    const bool editable = watched == TxtCotiz || watched == TxtCantidad;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (editable)
            teclado(static_cast<QLineEdit*>(watched), true);
        else if (watched == TxtImporte)
            teclado(TxtImporte, false);
        break;
    case QEvent::FocusOut:
        if (editable) {
            colores(static_cast<QLineEdit*>(watched), Qt::white, Qt::black);
            ObtieneTxtImporte();
        }
        break;
    case QEvent::KeyPress: {
        auto* tecla = static_cast<QKeyEvent*>(event);
        int codigo = codigoTecla(tecla);
        if (watched == CmbMoneda) {
            // Apart from Tab and Backtab, every key press on the list is swallowed, so arrows and
            // letters cannot change the currency; Enter, Up and Down are offered to ClsKeyDown.
            if (tecla->key() == Qt::Key_Tab || tecla->key() == Qt::Key_Backtab) return false;
            if (Dll_Texto::ClsValidar(codigo)) gTexto().ClsKeyDown(codigo, CmbMoneda);
            return true;
        }
        if (!editable || !Dll_Texto::ClsValidar(codigo)) break;
        // The amount is brought up to date before ClsKeyDown moves on from the quantity.
        if (watched == TxtCantidad) ObtieneTxtImporte();
        gTexto().ClsKeyDown(codigo, static_cast<QWidget*>(watched));
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmCotiz::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Gaining the focus also links the keypad to the quantity, through eventFilter and teclado.
    TxtCantidad->setFocus();
}

QString FrmCotiz::Cantidad() const {
    return TxtCantidad->text();
}
void FrmCotiz::setCantidad(const QString& texto) {
    TxtCantidad->setText(texto);
}
QString FrmCotiz::Importe() const {
    return TxtImporte->text();
}
void FrmCotiz::setImporte(const QString& texto) {
    TxtImporte->setText(texto);
}
QString FrmCotiz::Cotizacion() const {
    return TxtCotiz->text();
}
void FrmCotiz::setCotizacion(const QString& texto) {
    TxtCotiz->setText(texto);
}
int FrmCotiz::ListCount() const {
    return CmbMoneda->count();
}
int FrmCotiz::ListIndex() const {
    return CmbMoneda->currentIndex();
}
void FrmCotiz::setListIndex(int indice) {
    // -1 is allowed and means no choice. With three currencies -1 to 2 pass and 3 throws, where
    // QComboBox alone would raise no error.
    if (indice < -1 || indice >= CmbMoneda->count())
        throw platform::VbError(380, QStringLiteral("El valor de la propiedad no es válido"),
                                QStringLiteral("CmbMoneda"));
    CmbMoneda->setCurrentIndex(indice);
}
void FrmCotiz::setMonedaHabilitada(bool habilitada) {
    CmbMoneda->setEnabled(habilitada);
}
void FrmCotiz::mostrarModal() {
    // Blocks until the dialog closes. The result of exec() is dropped, so the caller cannot tell
    // Aceptar from Cancelar here.
    exec();
}

namespace ModMediosDePago::ui {

void registrarVentanas() {
    // The parent is looked up at each call, not at registration. The unique_ptr owns the window
    // although it also has a Qt parent, so it must be released before that parent is destroyed.
    setFabricaVentanaCotiz(
        [] { return std::unique_ptr<VentanaCotiz>(new FrmCotiz(platform::DialogService::parentWindow())); });
}

} // namespace ModMediosDePago::ui
