// In-cell editing of the documents and means-of-payment grids: the editor boxes laid over the
// current cell, which cells open, where Enter, Up and Down go, lines added and removed, the input
// rules of the boxes and the code search of the means grid's box.
#include "payment/form/edicion_grillas.h"
#include "payment/form/servicios_pago.h"
#include "payment/form/ui/frm_mvpagos.h"
#include "payment/validation/validacion_pago.h"

#include "controls/codesearch/busquedacodigo.h"
#include "controls/codesearch/catalogo.h"
#include "controls/codesearch/rt_busquedacodigo.h"
#include "controls/toolbar/utilbrix.h"
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "formkit/dll_texto.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/foco.h"
#include "platform/teclas.h"
#include "widgets/flexgrid.h"
#include "widgets/grid_cell_editor.h"
#include "widgets/vb.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QScopedValueRollback>
#include <QTimer>

namespace {

namespace mb = platform::mb;
using widgets::GridCellEditor;

constexpr int kInsert = 45, kDelete = 46;

void fondo(QLineEdit* box, const QColor& color) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, color);
    box->setPalette(p);
}

// The engine passes over an invalid argument (error 5) without asking; anything else goes to the
// error question with the routine's name.
platform::StepRunner corredor(const QString& rutina, bool pasaError5) {
    return platform::StepRunner([rutina, pasaError5](const platform::VbError& e) {
        if (pasaError5 && e.number() == platform::err::InvalidProcedureCall) return mb::Ignore;
        return gFunciones().TratarError(e, std::nullopt, rutina);
    });
}

std::optional<GridCellEditor::Cell> aCelda(const std::optional<edicion::Celda>& c) {
    if (!c) return std::nullopt;
    return GridCellEditor::Cell{c->fila, c->col};
}

// Keys of the editor boxes to the form's handlers. Installed after the editors' own filters, so it
// sees the keys first; on the means grid too, whose key may open its box.
class FiltroEditores : public QObject {
public:
    explicit FiltroEditores(FrmMvPagos& f) : QObject(&f), m_f(f) { setObjectName(QStringLiteral("FiltroEditores")); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_f.grid2()) {
            // A key typed on the grid that opens the box is typed in it: its release searches there.
            if (event->type() == QEvent::KeyPress) m_sueltas.presiona(static_cast<QKeyEvent*>(event));
            if (event->type() == QEvent::KeyRelease) m_sueltas.suelta(static_cast<QKeyEvent*>(event));
            return false;
        }
        const bool uno = watched == m_f.TxtEditBox();
        if (!uno && watched != m_f.txtEdit2Box()) return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            uno ? m_f.TxtEdit_GotFocus() : m_f.txtEdit2_GotFocus();
            break;
        case QEvent::FocusOut: {
            uno ? m_f.TxtEdit_LostFocus() : m_f.txtEdit2_LostFocus();
            if (!uno) m_sueltas.olvida();
            if (platform::DejaLaCaja(static_cast<QFocusEvent*>(event))) m_f.editorDejado(uno);
            break;
        }
        case QEvent::KeyPress:
            if (!uno) m_sueltas.presiona(static_cast<QKeyEvent*>(event));
            return tecla(uno, static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease:
            if (!uno) {
                auto* ke = static_cast<QKeyEvent*>(event);
                // As in the header's boxes: Ctrl, Alt and the function keys never search, and the
                // press decides (Ctrl+A selects, whichever key is let go first).
                if (m_sueltas.suelta(ke))
                    m_f.txtEdit2_KeyUp(widgets::keyCode(ke), widgets::shiftState(ke->modifiers()));
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool tecla(bool uno, QKeyEvent* ke) {
        // A code pasted longer than the box is refused, as typed, never cut into another.
        if (!uno && ke->matches(QKeySequence::Paste)) {
            m_f.pega(m_f.txtEdit2Box(), QClipboard::Clipboard);
            return true;
        }
        const int codigo = widgets::keyCode(ke);
        const int shift = widgets::shiftState(ke->modifiers());
        uno ? m_f.TxtEdit_KeyDown(codigo, shift) : m_f.txtEdit2_KeyDown(codigo, shift);
        // Enter, Up and Down belong to the engine, never to the box.
        if (Dll_Texto::ClsValidar(codigo)) return true;
        // The box's input rule, as in the header's boxes: the date mask writes the key itself.
        return Dll_Texto::FiltraTecla(uno ? m_f.TxtEditBox() : m_f.txtEdit2Box(), ke,
                                      [this, uno](int& ascii) {
                                          uno ? m_f.TxtEdit_KeyPress(ascii) : m_f.txtEdit2_KeyPress(ascii);
                                      });
    }

    FrmMvPagos& m_f;
    platform::SueltaQueBusca m_sueltas;
};

} // namespace

void FrmMvPagos::instalaEdicion() {
    // The boxes lie in their grid's container, laid over the grid when they open.
    m_txtEdit->setParent(m_grid1->parentWidget());
    m_txtEdit2->setParent(m_grid2->parentWidget());
    m_editor1 = new GridCellEditor(m_grid1, m_txtEdit, this);
    m_editor2 = new GridCellEditor(m_grid2, m_txtEdit2, this);
    m_editor1->setCanEdit([this](GridCellEditor::Cell) { return puedeEditar(m_grid1); });
    m_editor2->setCanEdit([this](GridCellEditor::Cell) { return puedeEditar(m_grid2); });
    m_editor1->setValidator([this](int) { return validaEditor(*m_txtEditCaja, m_grid1); });
    m_editor2->setValidator([this](int tecla) {
        // Left by any road but its own keys: what the clerk typed in its code search or calendar
        // is the box's value.
        if (tecla == 0) tomaBusqueda(m_busqueda2, m_txtEdit2);
        return validaEditor(*m_txtEdit2Caja, m_grid2);
    });
    m_editor1->setNextCell([this](int tecla, GridCellEditor::Cell desde) {
        return aCelda(edicion::ProximaCeldaDocumentos(*m_grid1Caja, tecla, {desde.row, desde.col}));
    });
    m_editor2->setNextCell([this](int tecla, GridCellEditor::Cell desde) {
        return aCelda(edicion::ProximaCeldaMedios(*m_grid2Caja, tecla, {desde.row, desde.col}));
    });
    // Any other change the clerk makes to a date of the header (cut, undo, a drop) is typing too.
    for (QLineEdit* c : m_txtfields)
        connect(c, &QLineEdit::textEdited, this, [this, c] {
            if (campoJuzgado(c)) campoTecleado(c, m_campoPrevio);
        });
    // A box that moved with its cell takes what was typed in its code search, which stood under
    // its old place; the next key opens the search under it again.
    connect(m_editor2, &GridCellEditor::moved, this, [this] { tomaBusqueda(m_busqueda2, m_txtEdit2, true); });
    m_filtroEditores = new FiltroEditores(*this);
    m_txtEdit->installEventFilter(m_filtroEditores);
    m_txtEdit2->installEventFilter(m_filtroEditores);
    m_grid2->installEventFilter(m_filtroEditores);
    // Pasting goes through the keys, where a code too long for the box is refused.
    m_txtEdit2->setContextMenuPolicy(Qt::NoContextMenu);

    connect(m_grid1, &widgets::FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(m_grid1, &widgets::FlexGrid::EnterCell, this, [this] { MSFlexGrid1_Click(); });
    connect(m_grid1, &widgets::FlexGrid::KeyDown, this, [this](int& k, int s) { MSFlexGrid1_KeyDown(k, s); });
    connect(m_grid1, &widgets::FlexGrid::GotFocus, this, [this] { MSFlexGrid1_GotFocus(); });
    connect(m_grid2, &widgets::FlexGrid::Click, this, [this] { MSFlexGrid2_Click(); });
    connect(m_grid2, &widgets::FlexGrid::EnterCell, this, [this] { MSFlexGrid2_Click(); });
    connect(m_grid2, &widgets::FlexGrid::KeyDown, this, [this](int& k, int s) { MSFlexGrid2_KeyDown(k, s); });
    connect(m_grid2, &widgets::FlexGrid::GotFocus, this, [this] { MSFlexGrid2_GotFocus(); });
    // A key typed on the means grid that opened the box passes the box's input rule too: the date
    // mask shows at once.
    connect(m_editor2, &GridCellEditor::openedByKey, this, [this](int ascii) {
        if (ascii > 32 && m_txtEdit2Caja->MaxLength() == 0 && m_txtEdit2Caja->Tag().trimmed().isEmpty()) {
            // The key that opened a number cell replaces its text only when the cell's rule takes it;
            // a refused key leaves the cell's text as it was.
            const GridCellEditor::Cell c = m_editor2->openedCell();
            const QString antes = m_grid2->TextMatrix(c.row, c.col);
            m_txtEdit2->clear();
            txtEdit2_KeyPress(ascii);
            if (ascii)
                m_txtEdit2->insert(QString(QChar(ascii)));
            else
                m_txtEdit2->setText(antes);
            return;
        }
        txtEdit2_KeyPress(ascii);
    });
    // A date opened on its text (a double-click, Space, Enter) is typed over from its first digit,
    // as the header's dates are: never the keys laid over the end of the old date.
    connect(m_editor2, &GridCellEditor::opened, this, [this](int ascii) {
        if (ascii <= 32 && m_txtEdit2Caja->Tag().trimmed().compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0)
            m_txtEdit2->selectAll();
    });
    connect(m_editor1, &GridCellEditor::openedByKey, this, [this](int ascii) {
        // Space opens the cell's own text to edit.
        if (ascii <= 32 || m_grid1->Col() != 5) return;
        const GridCellEditor::Cell c = m_editor1->openedCell();
        const QString antes = m_grid1->TextMatrix(c.row, c.col);
        m_txtEdit->clear();
        TxtEdit_KeyPress(ascii);
        if (ascii)
            m_txtEdit->insert(QString(QChar(ascii)));
        else
            m_txtEdit->setText(antes);
    });
    // The means grid's write-back by a key or by the grid taking the focus back recomputes the
    // totals; the save recomputes them itself.
    connect(m_editor2, &GridCellEditor::wroteBack, this, [this](GridCellEditor::WriteBack causa) {
        if (causa != GridCellEditor::WriteBack::Key && causa != GridCellEditor::WriteBack::GotFocus) return;
        if (m_estado.mGrabando) return;
        platform::Currency medios;
        ObtieneTotales(medios);
    });
    connect(m_busqueda2, &BusquedaCodigo::CodigoSeleccionado, this,
            [this] { BusquedaCodigo2_CodigoSeleccionado(); });
    // After the editor's own handling of the key: a character that a credit's line or a
    // foreign-currency amount passed on to the next line is not lost, it is typed there ("CAJA" on
    // a credit gives CAJA below it).
    connect(m_grid2, &widgets::FlexGrid::KeyPress, this, [this](int& ascii) {
        for (int guarda = 0; std::exchange(m_teclaSigue, false) && ascii > 32 && guarda <= m_grid2->Rows(); ++guarda)
            if (m_editor2->edit(ascii)) {
                emit m_editor2->openedByKey(ascii);
                break;
            }
    });
}

GridCellEditor* FrmMvPagos::editorDe(const widgets::FlexGrid* grid) const {
    if (grid == m_grid1) return m_editor1;
    if (grid == m_grid2) return m_editor2;
    return nullptr;
}

bool FrmMvPagos::puedeEditar(widgets::FlexGrid* grid) {
    if (grid == m_grid2) m_teclaSigue = false;
    // Lines belong to a supplier: none is typed until one is confirmed.
    if (m_estado.mCuentaCargada.trimmed().isEmpty()) return false;
    bool abre = false;
    corredor(QStringLiteral("MSFLEXGRIDEDT"), true).run({[&] {
        const int fila = grid->Row(), col = grid->Col();
        if (grid == m_grid1) {
            TextPropiedades(*m_txtEditCaja, *m_grid1Caja, col);
            abre = edicion::AperturaDocumentos(col) == edicion::Apertura::Abre;
            return;
        }
        TextPropiedades(*m_txtEdit2Caja, *m_grid2Caja, col);
        switch (edicion::AperturaMedios(*m_grid2Caja, fila, col)) {
        case edicion::Apertura::Abre:
            abre = true;
            break;
        case edicion::Apertura::NoAbre:
            break;
        case edicion::Apertura::SiguienteLinea: {
            // Nothing is typed on a credit's line nor over a foreign-currency amount (it comes from
            // its quotation): what was typed there was meant for a line of its own.
            m_teclaSigue = true;
            const edicion::Celda c = edicion::SiguienteLinea(*m_grid2Caja, fila);
            m_grid2->setRow(c.fila);
            m_grid2->setCol(c.col);
            m_editor2->showCurrentCell();
            break;
        }
        }
    }});
    return abre;
}

bool FrmMvPagos::validaEditor(CajaWidget& caja, widgets::FlexGrid* grid) {
    GrillaPago& g = grid == m_grid1 ? static_cast<GrillaPago&>(*m_grid1Caja) : *m_grid2Caja;
    TextPropiedades(caja, g, grid->Col());
    m_estado.mErrorValidacion = false;
    const bool ok = servicios().CampoValida(*this, caja);
    return ok && !m_estado.mErrorValidacion;
}

bool FrmMvPagos::cierraEditores() {
    return compuerta(nullptr);
}

int FrmMvPagos::FilaEnEdicion(GrillaPago& grilla) {
    GridCellEditor* ed = &grilla == m_grid1Caja.get() ? m_editor1 : &grilla == m_grid2Caja.get() ? m_editor2 : nullptr;
    return ed && ed->isOpen() ? ed->openedCell().row : -1;
}

void FrmMvPagos::tomaBusqueda(BusquedaCodigo* busqueda, QLineEdit* box, bool enfoca) {
    if (!busqueda || busqueda->isHidden()) return;
    const QString texto = busqueda->calendarioVisible() ? codesearch::fechaEnMascara(busqueda->TxtBusqueda->text())
                                                        : busqueda->TextoIngresado.trimmed();
    const int maximo = Dll_Texto::MaxLength(box);
    // A code longer than the box was never the box's: its own text stays to be judged.
    const bool cabe = maximo <= 0 || texto.size() <= maximo;
    if (enfoca) {
        // The search hidden with the focus would hand it on to the next control, which would be
        // a leaving of the box.
        if (cabe) box->setText(texto);
        box->setFocus(Qt::OtherFocusReason);
        busqueda->hide();
        return;
    }
    busqueda->hide();
    if (cabe) box->setText(texto);
}

QLineEdit* FrmMvPagos::campoFecha(const QObject* w) const {
    for (QLineEdit* c : m_txtfields)
        if (c == w)
            return c->property("Tag").toString().trimmed().compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0
                       ? c
                       : nullptr;
    return nullptr;
}

QLineEdit* FrmMvPagos::campoJuzgado(const QObject* w) const {
    for (QLineEdit* c : m_txtfields)
        if (c == w) {
            const QString tag = c->property("Tag").toString().trimmed();
            return tag.compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0 ||
                           tag.compare(QLatin1String("V_TA_RETENCIONES"), Qt::CaseInsensitive) == 0
                       ? c
                       : nullptr;
        }
    return nullptr;
}

QLineEdit* FrmMvPagos::campoPegable(const QObject* w) const {
    for (QLineEdit* c : m_txtfields)
        if (c == w) {
            if (campoJuzgado(c)) return c;
            const QString campo = c->property("DataField").toString().trimmed();
            const bool codigo = !c->property("Tag").toString().trimmed().isEmpty() ||
                                campo.compare(QLatin1String("SUCURSAL"), Qt::CaseInsensitive) == 0 ||
                                campo.compare(QLatin1String("NUMERO"), Qt::CaseInsensitive) == 0 ||
                                campo.compare(QLatin1String("LETRA"), Qt::CaseInsensitive) == 0;
            return codigo && Dll_Texto::MaxLength(c) > 0 ? c : nullptr;
        }
    return nullptr;
}

void FrmMvPagos::menuCampo(QLineEdit* campo, const QPoint& donde) {
    QMenu* menu = campo->createStandardContextMenu();
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QLineEdit> caja = campo;
    for (QAction* a : menu->actions()) {
        const bool pegar = QObject::disconnect(a, &QAction::triggered, campo, &QLineEdit::paste) ||
                           QObject::disconnect(a, SIGNAL(triggered(bool)), campo, SLOT(paste()));
        if (pegar) connect(a, &QAction::triggered, this, [this, caja] {
                if (caja) pega(caja, QClipboard::Clipboard);
            });
    }
    menu->popup(donde);
}

void FrmMvPagos::campoTecleado(QLineEdit* campo, const QString& antes) {
    if (m_campoTecleado == campo) return;
    m_campoAntes = antes;
    m_campoTecleado = campo;
    m_campoRechazado = false;
}

bool FrmMvPagos::tomaBusquedaCampo(QLineEdit* campo, bool oculta) {
    if (m_busqueda1->isHidden()) return true;
    if (m_busqueda1->calendarioVisible()) {
        campo->setText(codesearch::fechaEnMascara(m_busqueda1->TxtBusqueda->text()));
    } else if (!campoFecha(campo)) {
        // A code typed in the search is the box's, as the means box takes its own.
        const QString texto = m_busqueda1->TextoIngresado.trimmed();
        if (!codigoCabeEnCampo(campo, texto)) return false;
        if (!texto.isEmpty()) campo->setText(texto);
    }
    if (oculta) m_busqueda1->hide();
    return true;
}

bool FrmMvPagos::codigoCabeEnCampo(QLineEdit* campo, const QString& codigo) {
    const int maximo = Dll_Texto::MaxLength(campo);
    if (maximo <= 0 || codigo.trimmed().size() <= maximo) return true;
    // Never cut into another code, nor left as the key typed before the search opened: the box
    // gets back the code it held before the clerk started typing.
    if (m_campoTecleado == campo) {
        campo->setText(m_campoAntes);
        // A value refused before stays to be judged.
        if (!m_campoRechazado) m_campoTecleado = nullptr;
    } else if (m_antesBusqueda.campo == campo) {
        campo->setText(m_antesBusqueda.texto);
    }
    // The box first: the search hidden with the focus would hand it on, a leaving unjudged.
    {
        const QScopedValueRollback<bool> devuelve(m_devuelveFoco, true);
        campo->setFocus(Qt::OtherFocusReason);
    }
    m_busqueda1->hide();
    platform::MsgBox(MensajeCodigoLargo(maximo, QString()), mb::Exclamation, QStringLiteral("Aviso al Operador"));
    if (campo) campo->setFocus(Qt::OtherFocusReason);
    return false;
}

QLineEdit* FrmMvPagos::duenaBusquedaCabecera() const {
    if (!m_busqueda1 || m_busqueda1->isHidden() || m_busqueda1->calendarioVisible()) return nullptr;
    const int i = m_estado.IndiceCampoActual;
    if (i < 0 || size_t(i) >= m_txtfields.size()) return nullptr;
    QLineEdit* box = m_txtfields[size_t(i)];
    return campoFecha(box) ? nullptr : box;
}

QLineEdit* FrmMvPagos::dejaBusquedaCabecera(bool* rechazado) {
    if (rechazado) *rechazado = false;
    if (!m_busqueda1 || m_busqueda1->isHidden()) return nullptr;
    const int i = m_estado.IndiceCampoActual;
    if (i < 0 || size_t(i) >= m_txtfields.size()) {
        m_busqueda1->hide();
        return nullptr;
    }
    QLineEdit* box = m_txtfields[size_t(i)];
    // A date or code typed in the search is the box's value; every code box refuses one longer
    // than itself, the supplier's too.
    if (!m_busqueda1->Cerrado) {
        const bool cabe = m_campoTecleado == box ? tomaBusquedaCampo(box, false)
                          : box == duenaBusquedaCabecera() ? codigoCabeEnCampo(box, m_busqueda1->TextoIngresado)
                                                           : true;
        if (!cabe) {
            if (rechazado) *rechazado = true;
            return nullptr;
        }
    }
    // The box first: the search hidden with the focus would hand it on, a leaving unjudged.
    box->setFocus(Qt::OtherFocusReason);
    m_busqueda1->hide();
    return box;
}

bool FrmMvPagos::juzgaCampo() {
    QPointer<QLineEdit> campo = m_campoTecleado;
    if (!campo) return true;
    if (!tomaBusquedaCampo(campo)) return false;
    if (validaCampo(campo)) return true;
    // Refused with its message: the clerk stays on the box. A press elsewhere may have given its
    // control the focus already; that one was never left by the clerk.
    if (campo) {
        const QScopedValueRollback<bool> devuelve(m_devuelveFoco, true);
        campo->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

bool FrmMvPagos::compuerta(QWidget* destino) {
    if (m_cerrando || m_juzgando) return true;
    if (destino && destino->window() != this) return true;
    const QScopedValueRollback<bool> juzgando(m_juzgando, true);
    auto dentro = [destino](const QWidget* w) { return destino && w && (w == destino || w->isAncestorOf(destino)); };
    const struct {
        GridCellEditor* ed;
        QLineEdit* box;
        widgets::FlexGrid* grid;
        BusquedaCodigo* busqueda;
    } editores[] = {{m_editor1, m_txtEdit, m_grid1, nullptr}, {m_editor2, m_txtEdit2, m_grid2, m_busqueda2}};
    for (const auto& e : editores) {
        if (!e.ed || !e.ed->isOpen() || dentro(e.box) || dentro(e.grid) || dentro(e.busqueda)) continue;
        // One wrong means line never holds the clerk (nor costs the order): refused, its box stays
        // open on its cell, and the save refuses the order until the line is mended or deleted.
        if (destino && e.ed == m_editor2) {
            e.ed->leaveOutside(GridCellEditor::WriteBack::GotFocus);
            continue;
        }
        if (!e.ed->leave(GridCellEditor::WriteBack::GotFocus)) {
            if (e.ed == m_editor2) vuelveAlEditorMedios();
            return false;
        }
    }
    if (m_campoTecleado && !dentro(m_campoTecleado) && !dentro(m_busqueda1) && !juzgaCampo()) return false;
    // The supplier's code search left with a code longer than its box: refused, the clerk stays.
    if (QLineEdit* duena = duenaBusquedaCabecera(); duena && duena != m_campoTecleado && !dentro(duena) &&
                                                    !dentro(m_busqueda1) && !m_busqueda1->Cerrado &&
                                                    !codigoCabeEnCampo(duena, m_busqueda1->TextoIngresado))
        return false;
    TotalPago cual{};
    QWidget* foco = QApplication::focusWidget();
    if (foco && esCajaTotal(foco, cual) && !dentro(foco)) {
        bool cancelar = false;
        TxtTot_Validate(cual, cancelar);
        if (cancelar) {
            foco->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

bool FrmMvPagos::filtraCompuerta(QObject* watched, QEvent* event) {
    const QEvent::Type tipo = event->type();
    if (tipo != QEvent::MouseButtonPress && tipo != QEvent::MouseButtonDblClick &&
        tipo != QEvent::MouseButtonRelease && tipo != QEvent::KeyPress && tipo != QEvent::Shortcut &&
        tipo != QEvent::Wheel && tipo != QEvent::ContextMenu && tipo != QEvent::Drop)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this || !isVisible()) return false;
    QLineEdit* juzgado = campoJuzgado(w);
    // A paste or a drop into a code box never cuts it into another code.
    QLineEdit* pegable = campoPegable(w);
    // Whatever the clerk does next may change the box: its text now is the one to give back.
    if (juzgado && m_campoTecleado != juzgado) m_campoPrevio = juzgado->text();
    if (tipo == QEvent::KeyPress && m_busqueda1 && m_busqueda1->isHidden())
        for (QLineEdit* c : m_txtfields)
            if (c == w) m_antesBusqueda = {c, c->text()};
    if (tipo == QEvent::ContextMenu) {
        if (!pegable) return false;
        menuCampo(pegable, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (tipo == QEvent::Drop) {
        QLineEdit* box = pegable ? pegable : w == m_txtEdit2 ? m_txtEdit2 : nullptr;
        return box && suelta(box, static_cast<QDropEvent*>(event));
    }
    if (tipo == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
        (pegable || w == m_txtEdit2) && QGuiApplication::clipboard()->supportsSelection() && !m_soltarRechazado) {
        // The middle button pastes the selection where the press put the caret: the same check
        // as Ctrl+V.
        auto* box = static_cast<QLineEdit*>(w);
        box->deselect();
        pega(box, QClipboard::Selection);
        return true;
    }
    if (tipo == QEvent::MouseButtonRelease) {
        // The release of a refused press makes no click.
        if (!m_soltarRechazado) return false;
        const bool tragar = m_soltarRechazado == w || m_soltarRechazado->isAncestorOf(w) || w->isAncestorOf(m_soltarRechazado);
        m_soltarRechazado = nullptr;
        return tragar;
    }
    if (tipo == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Keys typed into a date or withholding-code box of the header, or into its calendar or
        // code search, are judged when it is left.
        QLineEdit* campo = juzgado;
        if (!campo && m_busqueda1 && !m_busqueda1->isHidden() && m_busqueda1->isAncestorOf(w) &&
            m_estado.IndiceCampoActual >= 0 && size_t(m_estado.IndiceCampoActual) < m_txtfields.size())
            campo = campoJuzgado(m_txtfields[size_t(m_estado.IndiceCampoActual)]);
        const bool escribe = ke->key() == Qt::Key_Delete || platform::CaracterTecleado(ke) != 0;
        if (campo && escribe) campoTecleado(campo, campo->text());
        // Only the key as it reaches the focused control: one climbing to its parents is the same key.
        if (w != QApplication::focusWidget()) return false;
        if (pegable && ke->matches(QKeySequence::Paste)) {
            pega(pegable, QClipboard::Clipboard);
            return true;
        }
        // Tab and Shift+Tab in the header's code search or calendar leave its box, never walk the
        // search's own controls: the box takes what was typed or picked there and the key goes on
        // as pressed in the box, which judges it and moves the focus by the form's order.
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) && !juzgado && m_busqueda1 &&
            !m_busqueda1->isHidden() && m_busqueda1->isAncestorOf(w)) {
            if (QLineEdit* box = dejaBusquedaCabecera()) {
                QKeyEvent otra(QEvent::KeyPress, ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat());
                QApplication::sendEvent(box, &otra);
            }
            return true;
        }
        // The same in the means box's calendar or code search: the box takes what was typed or
        // picked there, and the key goes on from the box, which is judged as it is left.
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) && m_busqueda2 && !m_busqueda2->isHidden() &&
            m_busqueda2->isAncestorOf(w) && m_editor2->isOpen()) {
            tomaBusqueda(m_busqueda2, m_txtEdit2, true);
            QKeyEvent otra(QEvent::KeyPress, ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat());
            QApplication::sendEvent(m_txtEdit2, &otra);
            return true;
        }
        // Tab and Shift+Tab leave the box as a click away does: typed, pasted, dropped or refused,
        // it passes its rule first, and refused it keeps the clerk.
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) && juzgado && juzgado == m_campoTecleado)
            return !juzgaCampo();
        // Esc throws the text away; a function key is a command, which judges for itself.
        if (ke->key() == Qt::Key_Escape || (ke->key() >= Qt::Key_F1 && ke->key() <= Qt::Key_F12)) return false;
    } else if (tipo == QEvent::MouseButtonPress) {
        m_soltarRechazado = nullptr;
        // A day picked in the header's calendar is typing in its date.
        if (m_busqueda1 && m_busqueda1->Calendar && m_busqueda1->Calendar->isAncestorOf(w) && !m_campoTecleado &&
            m_estado.IndiceCampoActual >= 0 && size_t(m_estado.IndiceCampoActual) < m_txtfields.size()) {
            QLineEdit* c = m_txtfields[size_t(m_estado.IndiceCampoActual)];
            campoTecleado(c, c->text());
        }
    }
    // An event climbing to the parents is judged once; a new one may come at the same address.
    if (event == m_ultimoJuzgado && tipo == m_tipoJuzgado && m_receptorJuzgado && w->isAncestorOf(m_receptorJuzgado))
        return false;
    const QPointer<QWidget> receptor = w;
    m_ultimoJuzgado = event;
    m_tipoJuzgado = tipo;
    m_receptorJuzgado = w;
    // NUEVO, CANCELAR and CERRAR throw the box's text away and the lookup writes into it: the
    // command decides (UtilBrix1_click).
    if (m_barra && (w == m_barra || m_barra->isAncestorOf(w)) && (tipo == QEvent::Shortcut || tipo == QEvent::Wheel))
        return false;
    // The press is judged where it lands on the screen: the toolbar's buttons may reach it through
    // the container under them, which receives it.
    if (m_barra && (tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonDblClick)) {
        const QPoint donde = m_barra->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        for (int i = 0; i < m_barra->itemCount() && m_barra->rect().contains(donde); ++i) {
            const utilbrix::ItemPlacement& lugar = m_barra->placement(i);
            if (!m_barra->toPixels(lugar.face.united(lugar.caption).united(lugar.bar)).contains(donde))
                continue;
            const QString clave = m_barra->item(i).tag.toUpper();
            if (clave == QLatin1String("NUEVO") || clave == QLatin1String("CANCELAR") ||
                clave == QLatin1String("CERRAR") || clave == QLatin1String("CONSULTAR"))
                return false;
        }
    }
    const bool pasa = compuerta(w);
    // A rule's own boxes and keys meanwhile leave this event the one climbing to the parents.
    m_ultimoJuzgado = event;
    m_tipoJuzgado = tipo;
    m_receptorJuzgado = receptor;
    if (pasa) return false;
    if (tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonDblClick) m_soltarRechazado = w;
    return true;
}

void FrmMvPagos::editorDejado(bool documentos) {
    // Judged once the focus has landed: the grid taking it runs the gate itself, the code search
    // belongs to the box, and a window of its own is no leaving.
    QTimer::singleShot(0, this, [this, documentos] {
        GridCellEditor* ed = documentos ? m_editor1 : m_editor2;
        QLineEdit* box = documentos ? m_txtEdit : m_txtEdit2;
        widgets::FlexGrid* grid = documentos ? m_grid1 : m_grid2;
        if (!ed || !ed->isOpen() || m_cerrando) return;
        QWidget* foco = QApplication::focusWidget();
        if (!foco || foco == box || foco->window() != this) return;
        if (foco == grid || grid->isAncestorOf(foco)) return;
        // The toolbar's commands judge the box themselves (CANCELAR and CERRAR throw it away).
        if (foco == m_barra) return;
        for (QWidget* busqueda : {static_cast<QWidget*>(m_busqueda1), static_cast<QWidget*>(m_busqueda2)})
            if (foco == busqueda || busqueda->isAncestorOf(foco)) return;
        if (documentos)
            ed->leave(GridCellEditor::WriteBack::GotFocus);
        else
            ed->leaveOutside(GridCellEditor::WriteBack::GotFocus);
    });
}

void FrmMvPagos::MsflexGridEdt(widgets::FlexGrid* grid, QLineEdit* box, int KeyAscii) {
    GridCellEditor* ed = editorDe(grid);
    if (!ed || box != (grid == m_grid1 ? m_txtEdit : m_txtEdit2)) return;
    corredor(QStringLiteral("MSFLEXGRIDEDT"), true).run({[&] { ed->edit(KeyAscii); }});
}

void FrmMvPagos::EditKeyCode(widgets::FlexGrid* grid, QLineEdit* box, int KeyCode) {
    GridCellEditor* ed = editorDe(grid);
    if (!ed || box != (grid == m_grid1 ? m_txtEdit : m_txtEdit2)) return;
    corredor(QStringLiteral("EditKeyCode"), true).run({[&] { ed->acceptKey(KeyCode); }});
}

void FrmMvPagos::MsflexKey(widgets::FlexGrid* grid, int KeyCode) {
    if (KeyCode != kDelete && KeyCode != kInsert) return;
    corredor(QStringLiteral("MSFlexGrid1_KeyDown"), false).run({[&] {
        const int fila = grid->Row();
        if (fila < grid->FixedRows()) return;
        if (KeyCode == kInsert) {
            grid->AddItem(QString(), fila + 1);
        } else if (grid == m_grid1) {
            CpteVaciaLinea(fila);
        } else if (grid == m_grid2) {
            // A box left open on the line goes with it, its text unwritten.
            if (m_editor2->isOpen() && m_editor2->openedCell().row == fila) m_txtEdit2->hide();
            CpteMPVaciaLinea(fila);
        }
    }});
}

// ---- Documents grid ----

// The box is bound to the grid's current cell; the grid is the current box only when the clerk is
// in it (the focus decides, never a cell the program moved to).
void FrmMvPagos::MSFlexGrid1_Click() {
    TextPropiedades(*m_txtEditCaja, *m_grid1Caja, m_grid1->Col());
}

void FrmMvPagos::MSFlexGrid1_KeyDown(int KeyCode, int /*Shift*/) {
    MSFlexGrid1_Click();
    MsflexKey(m_grid1, KeyCode);
}

// The open box was written back by the editor when the grid took the focus.
void FrmMvPagos::MSFlexGrid1_GotFocus() {
    MSFlexGrid1_Click();
}

void FrmMvPagos::TxtEdit_GotFocus() {
    MSFlexGrid1_Click();
    fondo(m_txtEdit, QColor(0, 255, 255));
}

void FrmMvPagos::TxtEdit_KeyDown(int KeyCode, int Shift) {
    // Shift with these keys is the window's own.
    if (!Dll_Texto::ClsValidar(KeyCode) || Shift != 0) return;
    if (!validaEditor(*m_txtEditCaja, m_grid1)) return;
    EditKeyCode(m_grid1, m_txtEdit, KeyCode);
}

void FrmMvPagos::TxtEdit_KeyPress(int& KeyAscii) {
    // Only the amount paid is typed; the lookup fills the other columns.
    if (m_grid1->Col() != 5) return;
    Dll_Texto::TeclaImporte(m_txtEdit, KeyAscii);
}

void FrmMvPagos::TxtEdit_LostFocus() {
    fondo(m_txtEdit, Qt::white);
}

// ---- Means-of-payment grid ----

void FrmMvPagos::MSFlexGrid2_Click() {
    TextPropiedades(*m_txtEdit2Caja, *m_grid2Caja, m_grid2->Col());
}

void FrmMvPagos::MSFlexGrid2_KeyDown(int KeyCode, int /*Shift*/) {
    MsflexKey(m_grid2, KeyCode);
    MSFlexGrid2_Click();
    m_txtEdit2->setText(m_txtEdit2->text().trimmed());
}

// The open box was written back (and the totals recomputed) when the grid took the focus.
void FrmMvPagos::MSFlexGrid2_GotFocus() {
    MSFlexGrid2_Click();
}

void FrmMvPagos::txtEdit2_GotFocus() {
    MSFlexGrid2_Click();
    fondo(m_txtEdit2, QColor(0, 255, 255));
    if (m_barra && m_barra->ConsultaEnabled()) {
        const QString t = m_txtEdit2->text();
        int fin = int(t.size());
        while (fin > 0 && t.at(fin - 1) == QLatin1Char(' '))
            --fin;
        m_txtEdit2->setCursorPosition(fin);
    }
}

void FrmMvPagos::txtEdit2_KeyDown(int KeyCode, int Shift) {
    // A key in a box left open is the clerk coming back to it.
    m_editor2->unpark();
    m_busqueda2->CodigoAnt = m_txtEdit2->text();
    if (!Dll_Texto::ClsValidar(KeyCode) || Shift != 0) return;
    if (!validaEditor(*m_txtEdit2Caja, m_grid2)) {
        m_editor2->markRefused();
        return;
    }
    EditKeyCode(m_grid2, m_txtEdit2, KeyCode);
    // The search served the box just accepted; left open it would hold back the function keys.
    if (m_txtEdit2->isHidden()) m_busqueda2->hide();
}

void FrmMvPagos::txtEdit2_KeyPress(int& KeyAscii) {
    MSFlexGrid2_Click();
    // The amount takes the remainder the Diferencia offers key by key, with its decimals, as the
    // cell's check takes it pasted.
    std::optional<platform::Currency> resto;
    if (m_grid2->Col() == 7) resto = validacion::RestoAPagar(*this);
    // The number is digits, as many as its column keeps beside the line's series: a key refused
    // is told by the cell's own rule.
    const bool numero = m_txtEdit2Caja->DataField().trimmed().compare(QLatin1String("MP_Comprobante"),
                                                                      Qt::CaseInsensitive) == 0;
    const int largo =
        numero ? validacion::LargoNumeroComprobante(m_grid2->TextMatrix(m_grid2->Row(), 4)) : 0;
    Dll_Texto::SetDigitos(m_txtEdit2, largo);
    const int tecleada = KeyAscii;
    gTexto().ClsDatosOk(m_txtEdit2, KeyAscii, resto);
    if (numero && tecleada >= 32 && KeyAscii == 0) {
        const bool digito = tecleada >= '0' && tecleada <= '9';
        platform::DialogService::instance().timedNotice(
            digito ? validacion::MensajeNumeroLargo(largo) : validacion::MensajeNumeroNoNumerico(),
            QStringLiteral("Aviso al Operador"), 2000);
        return;
    }
    // A code longer than the box is refused, never cut into another: the box starts again.
    const int maximo = m_txtEdit2Caja->MaxLength();
    const bool mascara =
        m_txtEdit2Caja->Tag().trimmed().compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0;
    if (KeyAscii >= 32 && maximo > 0 && !mascara && m_txtEdit2->text().size() >= maximo && !m_txtEdit2->hasSelectedText()) {
        KeyAscii = 0;
        platform::MsgBox(MensajeCodigoLargo(maximo, QString()), mb::Exclamation,
                         QStringLiteral("Aviso al Operador"));
        m_txtEdit2->clear();
        m_txtEdit2->setFocus();
    }
}

void FrmMvPagos::pega(QLineEdit* box, QClipboard::Mode modo) {
    pegaTexto(box, QGuiApplication::clipboard()->text(modo));
}

QString FrmMvPagos::rechazoPegado(QLineEdit* box, QString& pegado) const {
    const bool fecha = campoFecha(box) != nullptr;
    if (!fecha) pegado = pegado.trimmed();
    QString queda = box->text();
    int caret = box->cursorPosition();
    if (box->hasSelectedText()) {
        caret = box->selectionStart();
        queda.remove(caret, box->selectedText().size());
    }
    queda.insert(caret, pegado);
    const int maximo = Dll_Texto::MaxLength(box);
    if (maximo > 0 && queda.size() > maximo) {
        if (fecha) return MensajeFechaLarga(maximo);
        // Blanks of the box that make it too long are no code to name.
        return MensajeCodigoLargo(maximo, queda.trimmed().size() > maximo ? queda : QString());
    }
    // Two cells of a sheet are no code, nor a figure.
    if (!fecha && (pegado.contains(u'\n') || pegado.contains(u'\r'))) {
        if (box == m_txtEdit2 && maximo <= 0)
            return MensajeNumeroVariasLineas(
                pegado, m_txtEdit2Caja->DataField().trimmed().compare(QLatin1String("MP_Importe"), Qt::CaseInsensitive) == 0);
        return MensajeCodigoVariasLineas(pegado);
    }
    return {};
}

bool FrmMvPagos::pegaTexto(QLineEdit* box, QString pegado) {
    const QString rechazo = rechazoPegado(box, pegado);
    if (!rechazo.isEmpty()) {
        platform::MsgBox(rechazo, mb::Exclamation, QStringLiteral("Aviso al Operador"));
        box->setFocus();
        return false;
    }
    if (pegado.isEmpty() && !box->hasSelectedText()) return false;
    if (campoJuzgado(box)) campoTecleado(box, box->text());
    box->insert(pegado);
    return true;
}

bool FrmMvPagos::suelta(QLineEdit* box, QDropEvent* event) {
    const QMimeData* datos = event->mimeData();
    if (!datos || !datos->hasText() || box->isReadOnly()) return false;
    // Text moved inside the box keeps its length: the box's own drop.
    if (event->source() == box && event->dropAction() == Qt::MoveAction) return false;
    box->deselect();
    box->setCursorPosition(box->cursorPositionAt(event->position().toPoint()));
    QString texto = datos->text();
    const QString rechazo = rechazoPegado(box, texto);
    if (rechazo.isEmpty()) {
        if (!texto.isEmpty()) {
            if (campoJuzgado(box)) campoTecleado(box, box->text());
            box->insert(texto);
        }
        event->acceptProposedAction();
        return true;
    }
    // Refused, the text stays where it was dragged from; told once the drag is over, which holds
    // the mouse until then.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    QPointer<QLineEdit> caja = box;
    QTimer::singleShot(0, this, [caja, rechazo] {
        platform::MsgBox(rechazo, mb::Exclamation, QStringLiteral("Aviso al Operador"));
        if (caja) caja->setFocus();
    });
    return true;
}

void FrmMvPagos::txtEdit2_KeyUp(int KeyCode, int /*Shift*/) {
    try {
        m_busqueda2->setGConnString(gDB().gConnString);
        m_busqueda2->Buscar = m_txtEdit2->text();
        int16_t codigo = int16_t(KeyCode);
        QString modo = QStringLiteral("0");
        Rt_BusquedaCodigo::UbicarBusquedaCodigo(*m_busqueda2, m_txtEdit2, codigo, modo);
    } catch (const platform::VbError&) {
        // The code search is a help: a failing one leaves the box as typed.
    }
}

void FrmMvPagos::txtEdit2_LostFocus() {
    fondo(m_txtEdit2, Qt::white);
}

void FrmMvPagos::BusquedaCodigo2_CodigoSeleccionado() {
    // Esc or the close image takes back what was typed for this cell: nothing was chosen, so
    // nothing is checked or written; the cell keeps its value and the grid the cursor, and the
    // next key typed there opens the box afresh.
    if (m_busqueda2->Cerrado) {
        // The box goes first: the grid taking the focus from an open box would take its text.
        m_txtEdit2->hide();
        m_grid2->setFocus(Qt::OtherFocusReason);
        m_busqueda2->hide();
        return;
    }
    if (!CodigoCabe(*m_txtEdit2Caja, m_busqueda2->codigo)) {
        m_busqueda2->hide();
        m_txtEdit2->setFocus();
        // Nothing of the refused code stays behind (its first key had opened the box): the box
        // shows its cell again, selected, so the next key types a code afresh.
        const GridCellEditor::Cell c = m_editor2->openedCell();
        m_txtEdit2->setText(m_editor2->isOpen() ? m_grid2->TextMatrix(c.row, c.col) : QString());
        m_txtEdit2->selectAll();
        return;
    }
    m_txtEdit2->setText(m_busqueda2->codigo.trimmed());
    m_txtEdit2->setFocus();
    txtEdit2_KeyDown(13, 0);
    m_busqueda2->hide();
}
