/*
 * Asks for the details of a credit card payment: card number, coupon, instalments, authorisation
 * and remarks. The caller fills the string members before showing the dialog; the first show
 * copies them into the boxes, and later changes to them are not picked up by showing it again.
 * Aceptar copies the boxes back, trimmed, while every cancel empties the strings. Key presses in
 * the card-number box pass through eventFilter first, because that box also takes the text of a
 * card's magnetic stripe, which teclaNumeroTarjeta splits into number and remarks.
 */
#include "payment/accounts/ui/frm_datos_tarjeta.h"

#include "payment/accounts/tarjeta.h"

#include "ext/ext_funciones.h"
#include "formkit/form_theme.h"
#include "platform/dialogs.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kLargoObservaciones = 254;

// The boxes share one object name and are told apart by their properties; the DataField values are
// the names that caja() is asked for.
QLineEdit* cajaLigada(QWidget* padre, const char* campo, int indice, int largo) {
    auto* c = new QLineEdit(padre);
    c->setObjectName(QStringLiteral("txtfields"));
    c->setProperty("DataField", QString::fromLatin1(campo));
    c->setProperty("Index", indice);
    Dll_Texto::SetMaxLength(c, largo);
    return c;
}

} // namespace

FrmDatosTarjeta::FrmDatosTarjeta(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmDatosTarjeta"));
    setWindowTitle(QStringLiteral("Datos Tarjeta de Crédito"));

    lblTarjeta = new QLabel(this);
    lblTarjeta->setObjectName(QStringLiteral("lblTarjeta"));
    lblTarjeta->setAlignment(Qt::AlignCenter);
    QFont negrita = lblTarjeta->font();
    negrita.setBold(true);
    negrita.setItalic(true);
    lblTarjeta->setFont(negrita);
    // A QLabel does not paint its own background by default; without this the Window colour set
    // below would not show.
    lblTarjeta->setAutoFillBackground(true);
    QPalette p = lblTarjeta->palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xE0, 0xFF));
    lblTarjeta->setPalette(p);
    lblTarjeta->setMinimumHeight(28);

    // Slot 1 is null so that each box sits at the position given by its Index property, with
    // CUPONNRO at 2. Loops over the list have to test for null.
    txtfields = {cajaLigada(this, "SOCIO", 0, 200), nullptr, cajaLigada(this, "CUPONNRO", 2, 20),
                 cajaLigada(this, "CUOTAS", 3, 0), cajaLigada(this, "AUTORIZACION", 4, 20)};
    txtObservaciones = new QPlainTextEdit(this);
    txtObservaciones->setObjectName(QStringLiteral("txtObservaciones"));
    txtObservaciones->setProperty("DataField", QStringLiteral("OBSERVACIONES"));
    txtObservaciones->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Otherwise Tab would insert a tab character in the remarks instead of moving to Aceptar.
    txtObservaciones->setTabChangesFocus(true);
    txtObservaciones->setFixedHeight(70);
    // QPlainTextEdit has no length limit of its own, so the text is cut after each change: 300
    // pasted characters become 254. setPlainText emits textChanged again, but the second run finds
    // 254 and stops. It also sends the cursor to the start, hence the move to the end.
    connect(txtObservaciones, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = txtObservaciones->toPlainText();
        if (t.size() > kLargoObservaciones) {
            txtObservaciones->setPlainText(t.left(kLargoObservaciones));
            txtObservaciones->moveCursor(QTextCursor::End);
        }
    });

    auto* grilla = new QGridLayout;
    const struct {
        const char* etiqueta;
        QWidget* control;
    } filas[] = {{"Tarjeta Nº", txtfields[0]},
                 {"Cupón Nº", txtfields[2]},
                 {"Cuotas", txtfields[3]},
                 {"Autorización", txtfields[4]},
                 {"Observaciones", txtObservaciones}};
    int fila = 0;
    for (const auto& f : filas) {
        auto* etiqueta = new QLabel(QString::fromUtf8(f.etiqueta), this);
        etiqueta->setBuddy(f.control);
        grilla->addWidget(etiqueta, fila, 0, Qt::AlignTop);
        grilla->addWidget(f.control, fila++, 1);
    }

    cmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar->setProperty("Cancel", true);
    // Keeps Enter in a box from pressing a button, as QDialog would have it do with auto-default
    // buttons.
    for (QPushButton* b : {cmdAceptar, cmdCancelar})
        b->setAutoDefault(false);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);

    auto* principal = new QVBoxLayout(this);
    principal->addWidget(lblTarjeta);
    principal->addLayout(grilla);
    principal->addLayout(botones);
    principal->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(380);

    // The card-number box: the stripe and the typed number in order, card box, coupon...
    setTabOrder(txtfields[0], txtfields[2]);
    setTabOrder(txtfields[2], txtfields[3]);
    setTabOrder(txtfields[3], txtfields[4]);
    setTabOrder(txtfields[4], txtObservaciones);
    setTabOrder(txtObservaciones, cmdAceptar);
    setTabOrder(cmdAceptar, cmdCancelar);

    // Characters pass the box masks; Enter, Up and Down run the field check and move on. The
    // card-number box reads its text first (its own filter, installed last, runs first).
    gTexto().Instalar(txtfields, [this](QLineEdit* c) { return CampoValida(c); });
    for (QLineEdit* c : txtfields)
        if (c) c->installEventFilter(this);
    // The remarks need the filter just for the colours on losing the focus. They are not in
    // txtfields, so Enter still starts a new line there.
    txtObservaciones->installEventFilter(this);

    connect(cmdAceptar, &QPushButton::clicked, this, &FrmDatosTarjeta::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &FrmDatosTarjeta::reject);
}

// The callers use the result without testing it, so the name must be one of the DataField values
// given in the constructor.
QLineEdit* FrmDatosTarjeta::caja(const QString& campo) {
    return gTexto().Campo(campo, txtfields, false);
}

void FrmDatosTarjeta::cargar() {
    gFunciones().PreparaFormulario(this, false);
    ModGlobal::AplicaIconoFormulario(this);
    lblTarjeta->setText(pCodigoCta + QStringLiteral(" - ") + pDescripcionCta);
    AsignarDatos();
    ModGlobal::AplicaEstiloFormulario(this);
    // Set last, so a load that throws is tried again at the next show.
    m_cargado = true;
}

void FrmDatosTarjeta::AsignarDatos() {
    caja(QStringLiteral("SOCIO"))->setText(SocioNro.trimmed());
    // The box needs far more room than a card number, since the whole stripe arrives in it as text
    // before it is split.
    Dll_Texto::SetMaxLength(caja(QStringLiteral("SOCIO")), 200);
    caja(QStringLiteral("CUPONNRO"))->setText(CuponNro.trimmed());
    caja(QStringLiteral("CUOTAS"))->setText(Cuotas.trimmed());
    caja(QStringLiteral("AUTORIZACION"))->setText(Autorizacion.trimmed());
    // Goes through the textChanged handler too, so stored remarks longer than the limit are
    // already cut on loading.
    txtObservaciones->setPlainText(Observaciones.trimmed());
}

// The reverse of AsignarDatos. Trimming makes a box holding only blanks count as empty in the
// check that cmdAceptar_Click runs on these strings.
void FrmDatosTarjeta::TomarDatos() {
    SocioNro = caja(QStringLiteral("SOCIO"))->text().trimmed();
    CuponNro = caja(QStringLiteral("CUPONNRO"))->text().trimmed();
    Cuotas = caja(QStringLiteral("CUOTAS"))->text().trimmed();
    Autorizacion = caja(QStringLiteral("AUTORIZACION"))->text().trimmed();
    Observaciones = txtObservaciones->toPlainText().trimmed();
}

void FrmDatosTarjeta::InicializaDatos() {
    SocioNro.clear();
    CuponNro.clear();
    Cuotas.clear();
    Autorizacion.clear();
    Observaciones.clear();
}

bool FrmDatosTarjeta::CampoValida(QWidget* /*caja*/) {
    return true;
}

void FrmDatosTarjeta::teclaNumeroTarjeta(int codigo) {
    QLineEdit* numero = caja(QStringLiteral("SOCIO"));
    const QString texto = numero->text().trimmed();
    // Tested before the cut to 10 characters below, which would destroy a stripe. Text that looks
    // like a stripe but cannot be read stays as it is, with the focus still in the box.
    if (ModMediosDePago::EsBandaTarjeta(texto)) {
        if (const auto banda = ModMediosDePago::LeeBandaTarjeta(texto)) {
            numero->setText(banda->numero);
            // Replaces any remarks already typed. The focus then goes straight to the coupon,
            // since the number needs no more input.
            txtObservaciones->setPlainText(banda->observaciones);
            caja(QStringLiteral("CUPONNRO"))->setFocus();
        }
        return;
    }
    // A number typed by hand keeps its first 10 characters.
    if (texto.size() > 10) numero->setText(ModMediosDePago::NumeroTarjetaTecleado(texto));
    CampoValida(numero);
    gTexto().ClsKeyDown(codigo, numero);
}

bool FrmDatosTarjeta::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Leaving a box gives it back its white background and black text.
        if (auto* w = qobject_cast<QWidget*>(watched)) {
            QPalette p = w->palette();
            for (auto grupo : {QPalette::Active, QPalette::Inactive}) {
                p.setColor(grupo, QPalette::Base, Qt::white);
                p.setColor(grupo, QPalette::Text, Qt::black);
            }
            w->setPalette(p);
        }
    } else if (event->type() == QEvent::KeyPress && watched == caja(QStringLiteral("SOCIO"))) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        // Enter, Up and Down get the codes 13, 38 and 40 that ClsKeyDown works with; any other key
        // stays at 0.
        int codigo = 0;
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) codigo = 13;
        if (tecla->key() == Qt::Key_Up) codigo = 38;
        if (tecla->key() == Qt::Key_Down) codigo = 40;
        if (Dll_Texto::ClsValidar(codigo)) {
            teclaNumeroTarjeta(codigo);
            // Stops the key here. The filter installed by Instalar would otherwise handle the same
            // press again and move on a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmDatosTarjeta::showEvent(QShowEvent* event) {
    // Show events can come more than once, for instance when the window is restored; loading again
    // would overwrite what the user has typed.
    if (!m_cargado) cargar();
    QDialog::showEvent(event);
}

void FrmDatosTarjeta::cmdAceptar_Click() {
    // Must come first, because the check below reads the strings and not the boxes. If the user
    // stays to complete the data, the strings are simply taken again at the next Aceptar.
    TomarDatos();
    CampoValida(caja(QStringLiteral("SOCIO")));
    if (CuponNro.isEmpty() || SocioNro.isEmpty() || Cuotas.isEmpty() || Autorizacion.isEmpty()) {
        const int r = platform::MsgBox(
            QStringLiteral(
                "Los Campos Nº de Socio, Nº de Cupón, Cantidad de Cuotas y Autorización son "
                "Obligatorios, deberá completarlos antes de iniciar la grabación en caso contrario "
                "se abortará la misma. ¿Desea completarlos ahora?"),
            platform::mb::YesNo + platform::mb::Question, QStringLiteral("Confirmación"));
        // Any answer but Yes goes on to accept(), so the caller can receive empty mandatory values
        // from an accepted dialog. Remarks are not among the mandatory ones.
        if (r == platform::mb::Yes) return;
    }
    accept();
}

void FrmDatosTarjeta::reject() {
    // The frame and Esc cancel like the button: nothing half-typed is handed back.
    InicializaDatos();
    // Called after the strings are emptied, as it ends the dialog and the caller may then read
    // them. Values given before showing are gone as well: a cancel returns blanks, not the earlier
    // data.
    QDialog::reject();
}
