/*
 * Shows a modal window where an amount is shared among cost centres, and keeps one such window
 * hidden for reuse. Rules and figures live in the model `m`: a handler copies the boxes into it
 * with leeCajas, calls one of its methods and repaints with sincroniza. That order matters,
 * because sincroniza overwrites the boxes with the model's texts. Grid cells are typed in
 * txtEdit2, driven by GridCellEditor, and validaEditor puts the text to the model. The last part
 * lends the kept window through VentanaCCosto and resets it with reinicia before it is used again.
 */
#include "payment/accounts/ui/frm_confirma_ccosto.h"

#include "ext/ext_funciones.h"
#include "formkit/ajuste_cifra.h"
#include "formkit/dll_texto.h"
#include "formkit/form_theme.h"
#include "lookup/lib_clscons3.h"
#include "platform/dialogs.h"
#include "platform/foco.h"
#include "platform/teclas.h"
#include "widgets/flexgrid.h"
#include "widgets/grid_cell_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using ccosto::ColCCosto;
using ccosto::ColDescripcion;
using ccosto::ColImporte;
using ccosto::ColLinea;
using ccosto::ColPorcentaje;

namespace {

// A twip is 1/1440 inch, so at 96 pixels per inch a pixel is 15 twips. Positions in twips are
// divided by it, and widths handed to the grid are multiplied by it.
constexpr int kTwips = 15;

// Integer division drops the remainder of each value separately: a top of 682 gives pixel 45, a
// height of 375 gives 25.
QRect twips(int left, int top, int width, int height) {
    return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}

// Labels paint their background with Window and text boxes with Base, so setting both serves
// either kind. The change starts from the widget's own palette, which keeps a text colour given by
// `letra`.
void fondo(QWidget* w, const QColor& color) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

void letra(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

const QColor kGris(192, 192, 192);
const QColor kAmarillo(255, 255, 192);
const QColor kCian(0, 255, 255);

// Twips of a text of n "X" in the form's font.
int anchoX(const QWidget* w, int n) {
    return QFontMetrics(w->font()).horizontalAdvance(QString(n, u'X')) * kTwips;
}

} // namespace

FrmConfirmaCCosto::FrmConfirmaCCosto(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmConfirmaCCosto"));
    setWindowTitle(QStringLiteral("Confirmación de Centros de Costo"));
    setFixedSize(7305 / kTwips, 4965 / kTwips);

    auto etiqueta = [this](const char* nombre, const QRect& lugar, const QString& texto = {}) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(nombre));
        l->setGeometry(lugar);
        return l;
    };
    auto caja = [this](const char* nombre, const QRect& lugar, bool derecha) {
        auto* c = new QLineEdit(this);
        c->setObjectName(QString::fromLatin1(nombre));
        c->setGeometry(lugar);
        if (derecha) c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        c->installEventFilter(this);
        return c;
    };
    auto boton = [this](const char* nombre, const QString& texto, const QRect& lugar) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setGeometry(lugar);
        // Push buttons in a dialog are auto-default, and Enter would then press one; here Enter
        // walks from box to box.
        b->setAutoDefault(false);
        return b;
    };

    QFont negrita = font();
    negrita.setBold(true);
    LblTitulo = etiqueta("LblTitulo", twips(15, 0, 7290, 375));
    LblTitulo->setFont(negrita);
    LblTitulo->setAlignment(Qt::AlignCenter);
    fondo(LblTitulo, kGris);
    lblCuenta = etiqueta("lblCuenta", twips(15, 375, 5685, 300));
    lblCuenta->setFont(negrita);
    lblCuenta->setFrameShape(QFrame::Box);
    fondo(lblCuenta, kAmarillo);
    lblImporte = etiqueta("lblImporte", twips(5715, 375, 1545, 285));
    lblImporte->setFont(negrita);
    lblImporte->setFrameShape(QFrame::Box);
    lblImporte->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fondo(lblImporte, kAmarillo);
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setLineWidth(2);
    Line1->setGeometry(twips(15, 682, 7275, 30));
    cboTablasDist = new QComboBox(this);
    cboTablasDist->setObjectName(QStringLiteral("cboTablasDist"));
    cboTablasDist->setGeometry(twips(15, 705, 7290, 315));
    txtCCosto = caja("txtCCosto", twips(0, 1080, 4575, 285), false);
    txtPorcentaje = caja("txtPorcentaje", twips(4680, 1080, 1215, 285), true);
    TxtImporte = caja("TxtImporte", twips(6000, 1080, 1215, 285), true);
    FgCCosto = new widgets::FlexGrid(this);
    FgCCosto->setObjectName(QStringLiteral("FgCCosto"));
    FgCCosto->setGeometry(twips(0, 1380, 7380, 2235));
    FgCCosto->setFixedRows(1);
    FgCCosto->setFixedCols(1);
    FgCCosto->installEventFilter(this);
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("list"));
    list->setGeometry(twips(0, 1440, 2655, 1815));
    list->hide();
    list->installEventFilter(this);
    txtEdit2 = new QLineEdit(this);
    txtEdit2->setObjectName(QStringLiteral("txtEdit2"));
    txtEdit2->setFrame(false);
    txtEdit2->setGeometry(twips(6360, 2400, 840, 285));
    txtEdit2->installEventFilter(this);
    Label2 = etiqueta("Label2", twips(3600, 3720, 600, 255), QStringLiteral("Resto:"));
    lblRestoPorc = etiqueta("lblRestoPorc", twips(4200, 3720, 1455, 255), QStringLiteral("..."));
    lblRestoImporte = etiqueta("lblRestoImporte", twips(5760, 3720, 1455, 255), QStringLiteral("..."));
    Label1 = etiqueta("Label1", twips(3600, 4080, 600, 255), QStringLiteral("Saldo:"));
    lblSaldoPorc = etiqueta("lblSaldoPorc", twips(4200, 4080, 1455, 255), QStringLiteral("..."));
    lblSaldoImporte = etiqueta("lblSaldoImporte", twips(5760, 4080, 1455, 255), QStringLiteral("..."));
    for (QLabel* l : {lblRestoPorc, lblRestoImporte, lblSaldoPorc, lblSaldoImporte})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The amounts read whole: a figure too wide for its label draws in a smaller font.
    for (QLabel* l : {lblImporte, lblRestoImporte, lblSaldoImporte})
        formkit::MantieneCifraEntera(l);
    // Created before the three buttons that lie on the same strip: later siblings stack on top, so
    // this band stays behind them.
    lblMensaje = etiqueta("lblMensaje", QRect(0, 4575 / kTwips, width(), 375 / kTwips));
    lblMensaje->setFont(negrita);
    lblMensaje->setAlignment(Qt::AlignCenter);
    fondo(lblMensaje, kGris);
    CmdAceptar = boton("CmdAceptar", QStringLiteral("[F2]  Aceptar"), twips(720, 4650, 1575, 255));
    CmdConsultar = boton("CmdConsultar", QStringLiteral("[F5]  Consultar"), twips(2880, 4650, 1575, 255));
    cmdCancelar = boton("cmdCancelar", QStringLiteral("[ESC] Cancelar"), twips(5010, 4650, 1575, 255));

    m_editor = new widgets::GridCellEditor(FgCCosto, txtEdit2, this);
    m_editor->setCanEdit([](widgets::GridCellEditor::Cell c) {
        return c.col == ColCCosto || c.col == ColPorcentaje || c.col == ColImporte;
    });
    m_editor->setValidator([this](int) { return validaEditor(); });
    m_editor->setNextCell([this](int tecla, widgets::GridCellEditor::Cell desde) {
        // The model is told which cell is being left before it gets the key, and its Row and Col
        // are read back as the next cell. The grid is repainted in between, so it has the model's
        // rows when the editor receives the answer.
        m.Row = desde.row;
        m.Col = desde.col;
        m.EditKeyCode(tecla);
        sincronizaGrilla();
        return std::optional<widgets::GridCellEditor::Cell>({m.Row, m.Col});
    });
    connect(m_editor, &widgets::GridCellEditor::committed, this,
            [this](int fila, int col, const QString& texto) {
                if (fila < m.Rows()) m.setCelda(fila, col, texto);
                // Remembers that the clerk is working in the grid, which CmdConsultar_Click uses
                // to decide where a looked-up code goes.
                m_textoActivo = txtEdit2;
            });
    connect(FgCCosto, &widgets::FlexGrid::KeyPress, this, [this](int& tecla) {
        m_textoActivo = txtEdit2;
        // The line number and description columns are never edited: the key moves on.
        if (!m_editor->isOpen() && (FgCCosto->Col() == ColLinea || FgCCosto->Col() == ColDescripcion) &&
            tecla != 27 && tecla != 9) {
            FgCCosto->setCol(FgCCosto->Col() + 1);
            // Zero swallows the key, so it moves the column without also starting an edit.
            tecla = 0;
        }
    });
    connect(FgCCosto, &widgets::FlexGrid::KeyDown, this, [this](int& tecla, int) {
        m_textoActivo = txtEdit2;
        if (tecla != 46 && tecla != 45 && tecla != 35) return;
        // The boxes are read first, or the sincroniza below would replace half-typed text with the
        // model's older values.
        leeCajas();
        m.Row = FgCCosto->Row();
        m.Col = FgCCosto->Col();
        const bool fin = m.MsflexKey(tecla);
        sincroniza();
        // A true answer from the model ends the work in the grid and passes the focus on.
        if (fin) focusNextChild();
    });
    connect(FgCCosto, &widgets::FlexGrid::Click, this, [this] { m_textoActivo = txtEdit2; });
    connect(FgCCosto, &widgets::FlexGrid::EnterCell, this, [this] {
        m_textoActivo = txtEdit2;
        TextPropiedades(txtEdit2, FgCCosto->Col());
    });
    // `activated` comes from the clerk's choice, even of the entry already shown, so picking the
    // same table again applies it again. The setCurrentIndex call in sincroniza does not raise it.
    connect(cboTablasDist, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (m_sincronizando) return;
        leeCajas();
        m.cboTablasDist_Click(i);
        sincroniza();
    });
    // A single click just fills the box; a double click, like Enter on the list, also has the
    // model take the data.
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        txtCCosto->setText(ccosto::ConfirmaCCosto::CodigoSugerencia(item->text()));
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        txtCCosto->setText(ccosto::ConfirmaCCosto::CodigoSugerencia(item->text()));
        leeCajas();
        m.TomarDatosgrid();
        sincroniza();
    });
    connect(CmdAceptar, &QPushButton::clicked, this, &FrmConfirmaCCosto::CmdAceptar_Click);
    connect(CmdConsultar, &QPushButton::clicked, this, &FrmConfirmaCCosto::CmdConsultar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &FrmConfirmaCCosto::reject);

    gFunciones().PreparaFormulario(this, false);
    ModGlobal::AplicaIconoFormulario(this);
    m.Cargar();
    ModGlobal::AplicaEstiloFormulario(this, true);
    sincroniza();
    // The look is recorded after the styling and the first fill, since this is what reinicia puts
    // back; recorded earlier, it would bring back unstyled colours.
    for (QWidget* w : findChildren<QWidget*>())
        m_inicial.push_back({w, w->palette(), w->autoFillBackground()});
    m_filaInicial = FgCCosto->Row();
    m_colInicial = FgCCosto->Col();
}

// Brings a hidden window back to its state after construction. It refuses while the window is
// visible or a cell is open, and gives up if a recorded control is gone. In that last case the
// reset stops halfway, so after a false the caller must discard the window, as VentanaGuardada
// does.
bool FrmConfirmaCCosto::reinicia() {
    if (isVisible() || m_editor->isOpen()) return false;
    // Done before the palettes are restored, because losing the focus paints a box white through
    // eventFilter.
    if (QWidget* f = focusWidget()) f->clearFocus();
    m = ccosto::ConfirmaCCosto();
    m.Cargar();
    // Focus and totals recolour the boxes and labels as the clerk works.
    for (const Inicial& i : m_inicial) {
        if (!i.control) return false;
        if (i.control->autoFillBackground() != i.relleno) i.control->setAutoFillBackground(i.relleno);
        if (!(i.control->palette() == i.paleta)) i.control->setPalette(i.paleta);
    }
    list->hide();
    list->clear();
    // sincroniza refills this box when its count differs from the model's; emptying it here makes
    // the new model's tables load even if there are as many as before.
    cboTablasDist->clear();
    // An invalid QVariant removes the property, and 32767 is the default length of a QLineEdit.
    // Together they undo what TextPropiedades set for the last column edited.
    txtEdit2->setProperty("DataField", QVariant());
    txtEdit2->setProperty("Tag", QVariant());
    txtEdit2->setMaxLength(32767);
    txtEdit2->clear();
    m_textoActivo = nullptr;
    m_aceptado = false;
    setResult(0);
    // The rows must match the new model before the first row and column are selected again below.
    sincroniza();
    FgCCosto->setTopRow(0);
    FgCCosto->setRow(m_filaInicial);
    FgCCosto->setCol(m_colInicial);
    return true;
}

void FrmConfirmaCCosto::setTitulo(const QString& titulo) {
    // Kept in the model too, or the next sincroniza would put the old title back.
    m.LblTitulo = titulo;
    LblTitulo->setText(titulo);
}

void FrmConfirmaCCosto::mostrarModal() {
    // Raised before showing, so the window counts as cancelled at the start. Nothing in this form
    // lowers the flag; that is left to the model.
    m.gCancelar = true;
    sincroniza();
    if (m_mostrada) {
        // Shown before, its frame is known and the window would land a title bar lower than a
        // new one: placed where a new one goes.
        adjustPosition(nullptr);
        // The difference between the two corners is the frame's left border and title height. With
        // 8 and 31 pixels, a window at (300, 200) moves to (292, 169).
        move(pos() - (geometry().topLeft() - frameGeometry().topLeft()));
    }
    m_mostrada = true;
    // Its messages belong to it: over the main window's, they would bring that one in front.
    const platform::DialogosSobre sobre(this);
    exec();
}

// Escape, the title bar's close button and cmdCancelar all end here. The model is told first, so
// it already stands as cancelled when mostrarModal returns to its caller.
void FrmConfirmaCCosto::reject() {
    // Closing the window is cancelling it.
    m.cmdCancelar_Click();
    QDialog::reject();
}

void FrmConfirmaCCosto::CmdAceptar_Click() {
    // A cell still open counts: its text is validated and then committed before the model judges
    // the whole. If it is refused, the window and the editor stay open.
    if (m_editor->isOpen() && !validaEditor()) return;
    if (m_editor->isOpen()) m_editor->commit();
    leeCajas();
    const bool ok = m.CmdAceptar_Click();
    sincroniza();
    if (ok) {
        // Hiding takes the focus from the cell editor; the flag stops its focus-out handling from
        // validating again.
        m_aceptado = true;
        hide();
        done(QDialog::Accepted);
    }
}

// One editor serves several columns, and this tells it which. DataField is what validaEditor hands
// to CampoValida, and Tag decides whether CmdConsultar_Click may look up a cost centre. The line
// number and description columns change nothing, so the settings of the previous column stay.
void FrmConfirmaCCosto::TextPropiedades(QLineEdit* texto, int Columna) {
    if (!texto || texto->objectName().compare(QStringLiteral("TxtEdit2"), Qt::CaseInsensitive) != 0) return;
    switch (Columna) {
    case ColCCosto:
        texto->setProperty("DataField", QStringLiteral("CCosto"));
        texto->setMaxLength(4);
        texto->setProperty("Tag", QStringLiteral("CCOSTO"));
        break;
    case ColPorcentaje:
    case ColImporte:
        texto->setProperty("DataField", Columna == ColPorcentaje ? QStringLiteral("Porcentaje")
                                                                 : QStringLiteral("Importe"));
        texto->setMaxLength(32767);
        texto->setProperty("Tag", QString());
        break;
    default:
        break;
    }
}

void FrmConfirmaCCosto::CmdConsultar_Click() {
    // From the grid, a cell being edited or not, the lookup serves the current line's cost
    // centre (the clerk on its line number or percentage wants the centre looked up too); an
    // open box on another column keeps its own text.
    if (!m_textoActivo || m_textoActivo == txtEdit2) {
        if (!m_editor->isOpen()) {
            // Before any click the grid stands on its heading: the first line is the one looked up.
            if (FgCCosto->Row() < 1 && FgCCosto->Rows() > 1) FgCCosto->setRow(1);
            if (FgCCosto->Row() < 1 || FgCCosto->Row() >= FgCCosto->Rows()) return;
            FgCCosto->setCol(ColCCosto);
            TextPropiedades(txtEdit2, ColCCosto);
        }
        m_textoActivo = txtEdit2;
    }
    // An open percentage or amount cell has an empty Tag and stops here, with its text untouched.
    if (m_textoActivo->property("Tag").toString() != QStringLiteral("CCOSTO")) return;
    Lib_ClsCons3& c = gConsultas();
    c.CampoDevuelto = QStringLiteral("Codigo");
    c.ConsultaSearch(QStringLiteral("SELECT Codigo, DESCRIPCION FROM Ta_Ccosto ORDER BY Codigo"), nullptr, {},
                     {}, {}, {}, true);
    const QString codigo = c.ValorDevuelto.toString().trimmed();
    // With no code chosen, the cell keeps what it had.
    if (codigo.isEmpty()) return;
    if (m_textoActivo == txtEdit2) {
        if (!m_editor->isOpen()) m_editor->open(32);
        txtEdit2->setText(codigo);
        // The code is put in the editor and followed by a key, as if typed, rather than written
        // straight to the cell, so the editor's own checks and movement apply to it.
        m_editor->handleKey(13);
    } else {
        m_textoActivo->setText(codigo);
    }
}

// The cell comes from the editor and not from the grid's current position, which a mouse click may
// already have moved. Row and Col must be set before CampoValida is called. On refusal nothing is
// repainted and the typed text stays, so the caller decides whether to restore the old value.
bool FrmConfirmaCCosto::validaEditor() {
    const auto celda = m_editor->openedCell();
    m.Row = celda.row;
    m.Col = celda.col;
    TextPropiedades(txtEdit2, celda.col);
    leeCajas();
    QString texto = txtEdit2->text();
    m.CampoValida(texto, txtEdit2->property("DataField").toString());
    if (m.ErrorCampo) return false;
    txtEdit2->setText(texto);
    // Marks this text as checked, so the focus-out that follows does not run the rules a second
    // time. The next key press clears it.
    m_aceptado = true;
    sincronizaGrilla();
    sincroniza();
    return true;
}

void FrmConfirmaCCosto::leeCajas() {
    m.txtCCosto = txtCCosto->text();
    m.txtPorcentaje = txtPorcentaje->text();
    m.TxtImporte = TxtImporte->text();
}

// The list opens even when there are no suggestions. It is hidden again when txtCCosto loses the
// focus to something else, or by a sincroniza once the model's listVisible is false.
void FrmConfirmaCCosto::buscaSugerencias() {
    list->clear();
    list->show();
    list->raise();
    list->addItems(m.BuscaSugerencias(txtCCosto->text()));
}

// Returning true consumes the event and false lets the control treat it as usual. The colour
// changes therefore return false, while keys that are fully handled here return true.
bool FrmConfirmaCCosto::eventFilter(QObject* watched, QEvent* event) {
    const auto tipo = event->type();
    // The form previews its function keys: the grid would take them for itself.
    if (watched == FgCCosto && tipo == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_F2 || tecla == Qt::Key_F5) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
        return false;
    }
    if (watched == txtEdit2) {
        if (tipo == QEvent::FocusIn) {
            m_textoActivo = txtEdit2;
            TextPropiedades(txtEdit2, FgCCosto->Col());
            fondo(txtEdit2, kCian);
        } else if (tipo == QEvent::FocusOut) {
            fondo(txtEdit2, Qt::white);
            if (!platform::DejaLaCaja(static_cast<QFocusEvent*>(event))) return false;
            // Leaving by mouse or Tab runs the rules, unless they refused this very text already:
            // a refused value never reaches its cell, and its refusal is told once.
            if (m_editor->isOpen() && !m_aceptado && QApplication::focusWidget() != cmdCancelar) {
                // Moving to cmdCancelar skips this check, so a bad value cannot hold back a
                // cancel. After a refusal the box takes the model's value again: with 30 stored
                // and 500 refused, it shows 30.
                if (m_editor->refusedAsIs() || !validaEditor()) {
                    const auto c = m_editor->openedCell();
                    txtEdit2->setText(m.celda(c.row, c.col));
                }
            }
            m_aceptado = false;
        } else if (tipo == QEvent::KeyPress) {
            m_aceptado = false;
            auto* k = static_cast<QKeyEvent*>(event);
            const int c = platform::CaracterTecleado(k);
            const QString dec = Dll_Texto::SimboloDec();
            if (FgCCosto->Col() > 0 && (c == ',' || c == '.')) {
                // Comma and point both insert the configured decimal symbol, and a second one is
                // dropped. With "," as the symbol, typing 12.5 gives 12,5 and one more point does
                // nothing.
                if (!txtEdit2->text().trimmed().contains(dec)) txtEdit2->insert(dec);
                return true;
            }
        }
        return false;
    }
    if (watched == txtPorcentaje || watched == TxtImporte || watched == txtCCosto) {
        auto* caja = static_cast<QLineEdit*>(watched);
        if (tipo == QEvent::FocusIn) fondo(caja, kCian);
        if (tipo == QEvent::FocusOut) {
            fondo(caja, Qt::white);
            if (caja == txtCCosto && !m.EnLista) list->hide(), list->clear();
        }
        if (tipo == QEvent::KeyRelease && caja == txtCCosto) {
            const auto* k = static_cast<QKeyEvent*>(event);
            const int tecla = k->key();
            // `suelta` stands first in the test so that it is told of each release, including keys
            // that do not search. Enter and Down already acted when pressed.
            if (m_buscaAlSoltar.suelta(k) && tecla != Qt::Key_Return && tecla != Qt::Key_Enter &&
                tecla != Qt::Key_Down)
                buscaSugerencias();
        }
        if (tipo == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(event)->key();
            if (caja == txtCCosto) m_buscaAlSoltar.presiona(static_cast<QKeyEvent*>(event));
            const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
            if (caja == txtCCosto && tecla == Qt::Key_Down) {
                // Must be set before the focus moves: setFocus triggers this box's focus-out,
                // which would otherwise hide and empty the list.
                m.EnLista = true;
                list->setFocus();
                return true;
            }
            if (!enter) return false;
            leeCajas();
            if (caja == txtCCosto) {
                txtPorcentaje->setFocus();
                txtPorcentaje->selectAll();
            } else if (caja == txtPorcentaje) {
                // When the model refuses the percentage, the focus stays in the box and nothing is
                // repainted, so the clerk can correct the typed text.
                if (m.EnterPorcentaje()) {
                    sincroniza();
                    TxtImporte->setFocus();
                    TxtImporte->selectAll();
                }
            } else {
                m.EnterImporte();
                sincroniza();
            }
            return true;
        }
        return false;
    }
    if (watched == list && tipo == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        // With no current item there is nothing to take, and Enter goes on to the base class.
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && list->currentItem()) {
            txtCCosto->setText(ccosto::ConfirmaCCosto::CodigoSugerencia(list->currentItem()->text()));
            leeCajas();
            m.TomarDatosgrid();
            sincroniza();
            txtPorcentaje->setFocus();
            txtPorcentaje->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Function keys a box does not use climb to the dialog and arrive here; those pressed on the grid
// are sent by eventFilter. Escape is left to QDialog, which calls reject.
void FrmConfirmaCCosto::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F2) {
        CmdAceptar_Click();
        return;
    }
    if (event->key() == Qt::Key_F5) {
        CmdConsultar_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmConfirmaCCosto::sincronizaGrilla() {
    m_sincronizando = true;
    FgCCosto->setCols(5);
    // An empty model still leaves one row, because the heading row is fixed.
    FgCCosto->setRows(std::max(m.Rows(), 1));
    for (int f = 0; f < m.Rows(); ++f)
        for (int c = 0; c < 5; ++c) {
            FgCCosto->setTextMatrix(f, c, m.celda(f, c));
            if (f > 0 && c > 0)
                FgCCosto->setCellBackColor(f, c,
                                           m.grilla[size_t(f)].verde ? QColor(Qt::green) : QColor(Qt::white));
        }
    // The amount and percentage columns take their widest figure whole; the description the rest.
    const auto cifras = [&](int col) {
        const QFontMetrics fm(FgCCosto->font());
        int ancho = anchoX(this, 10);
        for (int f = 0; f < FgCCosto->Rows(); ++f)
            ancho = std::max(ancho, (fm.horizontalAdvance(FgCCosto->TextMatrix(f, col)) + 12) * kTwips);
        return ancho;
    };
    const int importe = cifras(ColImporte), porcentaje = cifras(ColPorcentaje);
    FgCCosto->setColWidth(ColLinea, anchoX(this, 6));
    FgCCosto->setColWidth(ColCCosto, anchoX(this, 8));
    FgCCosto->setColWidth(ColImporte, importe);
    FgCCosto->setColWidth(ColPorcentaje, porcentaje);
    // What the other columns leave goes to the description, down to 0 at worst. With an X of 8
    // pixels and short figures, 7380 twips less 720, 960, 1200, 1200 and the spare 400 leave 2900.
    FgCCosto->setColWidth(ColDescripcion, std::max(0, FgCCosto->width() * kTwips - anchoX(this, 6) -
                                                          anchoX(this, 8) - importe - porcentaje - 400));
    m_sincronizando = false;
}

void FrmConfirmaCCosto::sincroniza() {
    m_sincronizando = true;
    sincronizaGrilla();
    // sincronizaGrilla lowers the flag as it ends, so it is raised again for the rest of the fill.
    m_sincronizando = true;
    LblTitulo->setText(m.LblTitulo);
    lblCuenta->setText(m.lblCuenta);
    lblImporte->setText(m.lblImporte);
    txtCCosto->setText(m.txtCCosto);
    txtPorcentaje->setText(m.txtPorcentaje);
    TxtImporte->setText(m.TxtImporte);
    if (cboTablasDist->count() != m.cboTablasDist.size()) {
        cboTablasDist->clear();
        cboTablasDist->addItems(m.cboTablasDist);
    }
    // Comes after the items are loaded, since an index beyond them selects nothing.
    cboTablasDist->setCurrentIndex(m.cboIndex);
    lblRestoPorc->setText(m.lblRestoPorc);
    lblRestoImporte->setText(m.lblRestoImporte);
    lblSaldoPorc->setText(m.lblSaldoPorc);
    lblSaldoImporte->setText(m.lblSaldoImporte);
    // Until the model has refreshed its totals, the labels keep the colour of the form's style.
    if (m.labelsRefrescados) {
        const QColor color = m.labelsVerdes ? QColor(Qt::green) : QColor(Qt::red);
        for (QLabel* l : {lblRestoPorc, lblRestoImporte, lblSaldoPorc, lblSaldoImporte})
            letra(l, color);
    }
    if (!m.listVisible) list->hide();
    m_sincronizando = false;
}

namespace ccosto::ui {

namespace {

// Building and styling the window is most of its cost, and every save that asks for a
// confirmation would build it again: one is kept hidden and given back as new.
struct Guardada {
    // The pointer turns null by itself when the window is destroyed, so a later request builds a
    // new one.
    QPointer<FrmConfirmaCCosto> ventana;
    QString estilo;
    bool enUso = false;
};

Guardada& guardada() {
    static Guardada g;
    return g;
}

class VentanaGuardada : public VentanaCCosto {
public:
    // Three cases: the kept window is in use, so a private one is built; it fits and resets, so it
    // is lent; or it is absent, styled differently or fails to reset, so it is replaced. The
    // private case returns without touching `enUso`, which belongs to the borrower.
    VentanaGuardada() {
        Guardada& g = guardada();
        const QString estilo = ModGlobal::FirmaEstiloFormulario();
        if (g.enUso) {
            // Asked again while one shows: this one is not kept.
            m_propia = std::make_unique<FrmConfirmaCCosto>();
            m_v = m_propia.get();
            return;
        }
        // The reset is tried last, on a window that exists and has the current style. On first use
        // the pointer is null, and deleting null does nothing.
        if (!g.ventana || g.estilo != estilo || !g.ventana->reinicia()) {
            delete g.ventana.data();
            g.ventana = new FrmConfirmaCCosto();
            g.estilo = estilo;
            // The kept window goes when the event loop ends, before the application does.
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, g.ventana.data(), &QObject::deleteLater);
        }
        m_v = g.ventana;
        g.enUso = true;
    }
    ~VentanaGuardada() override {
        // A private window did not take the flag and must not lower it, or the kept one could be
        // lent twice while it still shows.
        if (!m_propia) guardada().enUso = false;
    }
    ConfirmaCCosto& modelo() override { return m_v->modelo(); }
    void setTitulo(const QString& titulo) override { m_v->setTitulo(titulo); }
    void mostrarModal() override { m_v->mostrarModal(); }
    FrmConfirmaCCosto* ventana() const { return m_v; }

private:
    std::unique_ptr<FrmConfirmaCCosto> m_propia;
    QPointer<FrmConfirmaCCosto> m_v;
};

} // namespace

// The result holds the kept window until it is destroyed; another request before then builds a
// separate window.
std::unique_ptr<VentanaCCosto> ventanaGuardada() {
    return std::make_unique<VentanaGuardada>();
}

// The interface may stand for the lending wrapper or for the form itself, so both are tried;
// anything else gives null.
FrmConfirmaCCosto* ventanaDe(VentanaCCosto& ventana) {
    if (auto* g = dynamic_cast<VentanaGuardada*>(&ventana)) return g->ventana();
    return dynamic_cast<FrmConfirmaCCosto*>(&ventana);
}

// Must run before a window is requested through the factory.
void registrarVentanas() {
    setFabricaVentanaCCosto([] { return ventanaGuardada(); });
}

} // namespace ccosto::ui
