/*
 * Applies the entry rules of bound text boxes, driven by dynamic properties on the boxes rather
 * than by a box class. A key press in an installed box reaches eventFilter: Enter, Up and Down run
 * the form's check and then move the focus, while characters go through FiltraTecla to ClsDatosOk,
 * which chooses a rule from the mask, the limit and the digit count. The key code travels by
 * reference, and a rule sets it to 0 to cancel the key. The remaining methods fill, clear, limit,
 * number and find boxes, mostly over arrays in which a null entry is a gap.
 */
#include "formkit/dll_texto.h"

#include "core/decimales.h"
#include "core/modglobal_format.h"
#include "platform/currency.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/importe_tecleado.h"
#include "platform/regional.h"
#include "platform/teclas.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTime>
#include <QWidget>
#include <algorithm>

namespace {

QString tagDe(const QLineEdit* b) {
    return b->property("Tag").toString();
}
bool esTag(const QLineEdit* b, const char* t) {
    return tagDe(b).compare(QLatin1String(t), Qt::CaseInsensitive) == 0;
}
QString dataField(const QLineEdit* b) {
    return b->property("DataField").toString().trimmed();
}

// A line edit as the shared array rules see it.
class CajaLinea : public CajaEnlazada {
public:
    explicit CajaLinea(QLineEdit* box) : m_box(box) {}
    int Index() const override {
        const QVariant i = m_box->property("Index");
        // A box without the property answers -1, which sets it apart from place 0 of an array.
        return i.isValid() ? i.toInt() : -1;
    }
    QString DataField() const override { return dataField(m_box); }
    void setTag(const QString& tag) override { m_box->setProperty("Tag", tag); }
    void setMaxLength(int n) override { Dll_Texto::SetMaxLength(m_box, n); }
    void setText(const QString& texto) override { m_box->setText(texto); }

private:
    QLineEdit* m_box;
};

// The text brought to exactly n characters, left-aligned.
QString ajusta(const QString& s, int n) {
    return s.leftJustified(n, u' ', true);
}

bool esDigito(QChar c) {
    return c >= u'0' && c <= u'9';
}

// p moves on after a typed character: one place while below MaxLength, else where the box left it.
int avanza(const QLineEdit* box, int p) {
    // p counts places from 1. With a limit of 7, place 3 leads to 4, while at 7 the box's own
    // caret position is used.
    return p < Dll_Texto::MaxLength(box) ? p + 1 : box->cursorPosition();
}
int retrocede(const QLineEdit* box, int p) {
    return p > 1 ? p - 1 : box->cursorPosition();
}

QString formatoFecha(const QVariant& v) {
    const std::optional<QDate> d = platform::FechaGuardada(v);
    // A value that is not read as a date is shown as it came, trimmed, rather than lost.
    return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : v.toString().trimmed();
}

QString formatoImporte(const QVariant& v) {
    const QString t = v.toString().trimmed();
    // Numbers come from the engine in invariant form; text fields in the regional one.
    if (v.typeId() != QMetaType::QString)
        if (std::optional<platform::Currency> c = platform::Currency::parseInvariant(t))
            return ModGlobal::FmtMoneda(*c, 2, true);
    // A text that raises VbError is shown unformatted, so one odd value does not stop the filling
    // of the form.
    try {
        return ModGlobal::FmtMoneda(t, 2, true);
    } catch (const platform::VbError&) {
        return t;
    }
}

} // namespace

Dll_Texto& gTexto() {
    // Owned by the application object, which must therefore exist before the first call.
    static Dll_Texto* instancia = new Dll_Texto(qApp);
    return *instancia;
}

int Dll_Texto::MaxLength(const QLineEdit* box) {
    const QVariant v = box->property("MaxLength");
    if (v.isValid()) return v.toInt();
    // A box never given the property falls back on Qt's own limit; 32767 is QLineEdit's default
    // and reads as no limit.
    return box->maxLength() >= 32767 ? 0 : box->maxLength();
}

void Dll_Texto::SetMaxLength(QLineEdit* box, int n) {
    // Both limits are written together. Calling QLineEdit::setMaxLength directly on such a box
    // would leave the property behind, and MaxLength reads the property first.
    box->setProperty("MaxLength", n);
    box->setMaxLength(n > 0 ? n : 32767);
}

int Dll_Texto::Digitos(const QLineEdit* box) {
    return std::max(0, box->property("Digitos").toInt());
}

void Dll_Texto::SetDigitos(QLineEdit* box, int maximo) {
    box->setProperty("Digitos", std::max(0, maximo));
}

void Dll_Texto::TeclaDigitos(const QLineEdit* box, int& KeyAscii, int maximo) {
    // Codes below 32, such as Backspace and Enter, are not characters to judge and pass untouched.
    if (KeyAscii < 32) return;
    if (!esDigito(QChar(KeyAscii))) {
        KeyAscii = 0;
        return;
    }
    // Counts the length the key would produce. With a maximum of 8 and eight digits in the box, a
    // key makes 9 and is refused; with three of them selected it makes 6 and passes.
    qsizetype largo = box->text().size() + 1;
    if (box->hasSelectedText()) largo -= box->selectedText().size();
    if (largo > maximo) KeyAscii = 0;
}

QString Dll_Texto::SimboloDec() {
    return QString(platform::RegionalSettings::current().decimalSeparator);
}

void Dll_Texto::TeclaImporte(const QLineEdit* box, int& KeyAscii, int decimales,
                             std::optional<platform::Currency> exacto) {
    if (KeyAscii < 32) return;
    const QChar c(KeyAscii);
    // Anything but digits, signs and separators is no part of an amount.
    if (!esDigito(c) && c != u'-' && c != u'+' && c != u'.' && c != u',') {
        KeyAscii = 0;
        return;
    }
    // The key goes where the caret stands, or in place of the selection.
    QString queda = box->text();
    // The resulting text is built on a copy, and the box is left alone. In "1234" with "23"
    // selected, key 5 gives caret 1, the remainder "14" and then "154", which is the text tested.
    int caret = box->cursorPosition();
    if (box->hasSelectedText()) {
        caret = box->selectionStart();
        queda.remove(caret, box->selectedText().size());
    }
    queda.insert(caret, c);
    // A negative count asks for the configured decimals. The exact amount is a second way in: a
    // key refused by the decimal count may still pass if it leads towards that amount.
    const int d = decimales < 0 ? ModGlobal::DecimalesConfigurados() : decimales;
    if (platform::PuedeSerImporte(queda, d) || (exacto && platform::PuedeSerElImporte(queda, *exacto)))
        return;
    // Refused as typed, never taken as something else: the box keeps its text and says why.
    KeyAscii = 0;
    // A text that passes with four decimals but not with d fails by its number of decimals, so the
    // notice names the limit; otherwise it says a number is required.
    const QString texto = platform::PuedeSerImporte(queda, 4)
                              ? QStringLiteral("Campo Importe: Se admiten hasta %1 decimales").arg(d)
                              : QStringLiteral("Campo Importe: Se requiere un valor numerico");
    platform::DialogService::instance().timedNotice(texto, QStringLiteral("Aviso al Operador"), 2000);
}

void Dll_Texto::ClsAsignarDatos(const TextArray& texto, const FilaRecordset& LRCS) {
    // Without a current row or a reader the boxes keep what they show; they are not emptied.
    if (LRCS.bof || LRCS.sinFila || !LRCS.campo) return;
    for (QLineEdit* box : texto) {
        if (!box) continue;
        const QString campo = dataField(box);
        if (campo.isEmpty()) continue;
        // A missing column leaves the box as it was, whereas a NULL empties it, or shows a
        // formatted zero in the three amount columns.
        const std::optional<QVariant> valor = LRCS.campo(campo);
        if (!valor) continue; // the recordset has no such column
        const QString t = valor->isNull() ? QString() : valor->toString().trimmed();
        if (campo.compare(u"PeriodoDesde", Qt::CaseInsensitive) == 0 ||
            campo.compare(u"PeriodoHasta", Qt::CaseInsensitive) == 0)
            box->setText(t.isEmpty() ? t : formatoFecha(*valor));
        else if (campo.compare(u"Importe1", Qt::CaseInsensitive) == 0 ||
                 campo.compare(u"Importe2", Qt::CaseInsensitive) == 0 ||
                 campo.compare(u"Importe3", Qt::CaseInsensitive) == 0)
            box->setText(formatoImporte(t.isEmpty() ? QVariant(0) : *valor));
        else
            box->setText(t);
    }
}

void Dll_Texto::ClsTabindex(const TextArray& texto, std::optional<int> Desde, std::optional<int> Hasta,
                            std::optional<int> PrimerTab) {
    if (texto.empty()) return;
    // The range is clamped to the array. With five entries, a gap at 2, Desde 1, Hasta 9 and
    // PrimerTab 10, entries 1, 3 and 4 receive 10, 11 and 12.
    const int desde = std::max(0, Desde.value_or(0));
    const int hasta =
        std::min(static_cast<int>(texto.size()) - 1, Hasta.value_or(static_cast<int>(texto.size()) - 1));
    int tab = PrimerTab.value_or(0);
    QLineEdit* anterior = nullptr;
    for (int i = desde; i <= hasta; ++i) {
        QLineEdit* box = texto[i];
        if (!box) continue; // a gap uses up no number
        box->setProperty("TabIndex", tab++);
        // Qt can chain only widgets of the same window, so a pair split between windows gets its
        // numbers but no link.
        if (anterior && anterior->window() == box->window()) QWidget::setTabOrder(anterior, box);
        anterior = box;
    }
}

void Dll_Texto::ClsLimitaTextos(const TextArray& texto, const std::vector<ColumnaDeclarada>& columnas) {
    std::vector<CajaLinea> cajasLinea;
    // The second vector points into this one. Reserving the full size keeps it from reallocating,
    // which would leave those pointers dangling.
    cajasLinea.reserve(texto.size());
    std::vector<CajaEnlazada*> cajas;
    for (QLineEdit* box : texto) {
        if (!box) {
            // Gaps are passed on as null, so a position in the list still equals the index in the
            // array.
            cajas.push_back(nullptr);
            continue;
        }
        cajasLinea.emplace_back(box);
        cajas.push_back(&cajasLinea.back());
    }
    cajas::LimitaTextos(cajas, columnas);
}

// Works in two ways. With SoloObjeto, only children of exactly that name, letter case included,
// are cleared, and these may be boxes, labels, radio buttons or check boxes. Without it, a fixed
// set of names is matched regardless of case, and radio buttons and check boxes are left as they
// are.
void Dll_Texto::ClsInicializa(QWidget* Formular, int Desde, const QString& NombreLabel,
                              const QString& SoloObjeto) {
    if (!Formular) return;
    for (QWidget* w : Formular->findChildren<QWidget*>()) {
        const QString n = w->objectName();
        auto es = [&n](const QString& x) { return n.compare(x, Qt::CaseInsensitive) == 0; };
        if (!SoloObjeto.isEmpty()) {
            if (n != SoloObjeto) continue;
            if (auto* t = qobject_cast<QLineEdit*>(w)) {
                CajaLinea caja(t);
                cajas::Limpia(caja, Desde);
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                l->clear();
            } else if (auto* o = qobject_cast<QRadioButton*>(w)) {
                o->setChecked(false);
            } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
                c->setCheckState(Qt::Unchecked);
            }
            continue;
        }
        if (auto* t = qobject_cast<QLineEdit*>(w)) {
            // Boxes of this name are cleared by the shared array rule, which receives Desde; the
            // names in the next branch are emptied whatever their index.
            if (es(QStringLiteral("txtfields"))) {
                CajaLinea caja(t);
                cajas::Limpia(caja, Desde);
            } else if (es(QStringLiteral("BrwTxt")) || es(QStringLiteral("BrwtxtAux")) ||
                       es(QStringLiteral("TxtTotal")) || es(QStringLiteral("TxtFieldsAux"))) {
                t->clear();
            }
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (es(QStringLiteral("lblDesc")) || es(QStringLiteral("lblDetalle")) ||
                es(QStringLiteral("lblDescripcion")) || n.compare(NombreLabel, Qt::CaseInsensitive) == 0)
                l->clear();
        }
    }
}

bool Dll_Texto::ClsValidar(int KeyCode) {
    // The same codes eventFilter produces: 13 Enter, 38 Up, 40 Down.
    return KeyCode == 13 || KeyCode == 38 || KeyCode == 40;
}

void Dll_Texto::ClsKeyDown(int& KeyCode, QWidget* desde) {
    QWidget* w = desde ? desde : QApplication::focusWidget();
    if (!w) return;
    // At once, not queued: keys the clerk typed after this one may already wait in the queue,
    // and they belong to the control the focus moves to.
    if (KeyCode == 13 || KeyCode == 40) {
        // A Tab press is sent so that the control moves the focus by its own tab order. sendEvent
        // does not take ownership, so the event can live on the stack.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &tab);
    } else if (KeyCode == 38) {
        QKeyEvent atras(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
        QCoreApplication::sendEvent(w, &atras);
    }
}

void Dll_Texto::ClsDatosOk(QLineEdit* Textos, int& KeyAscii, std::optional<platform::Currency> exacto) {
    // Keeps the key as typed, because a rule below may set KeyAscii to 0 while Enter and Backspace
    // must still be recognised.
    const int k = KeyAscii;
    // A masked box writes the key into its frame itself; over a selection the key replaces it.
    auto enMarco = [Textos](platform::Marco marco, int tecla) {
        const bool seleccion = Textos->hasSelectedText();
        const platform::TeclaEnMarco r = platform::PasoMarco(
            marco, Textos->text(), Textos->cursorPosition(), seleccion ? Textos->selectionStart() : 0,
            seleccion ? int(Textos->selectedText().size()) : 0, tecla, MaxLength(Textos));
        if (r.sinCambio) return;
        // setText sends the caret to the end, so the position worked out by the frame has to be
        // restored after it.
        Textos->setText(r.texto);
        Textos->setCursorPosition(r.caret);
    };

    if (esTag(Textos, "FECHA")) {
        enMarco(platform::Marco::Fecha, k);
        // The frame has already placed the character, so the key is cancelled whatever it was.
        KeyAscii = 0;
        return;
    }

    // The plate mask is kept out even without a limit, since the number rules would refuse its
    // letters.
    if (MaxLength(Textos) == 0 && !esTag(Textos, "FMTPATENTE")) {
        // A box without a limit holds a number: read as an amount is read, unless it holds digits
        // (a number that long is no amount).
        if (esTag(Textos, "FMTHORA")) {
            // Enter is set to 0 here in a box without a limit, which is why the hour frame further
            // down is given 13 from k.
            if (!(k >= '0' && k <= '9') && k != '-' && k != 8) KeyAscii = 0;
        } else if (const int digitos = Digitos(Textos); digitos > 0) {
            TeclaDigitos(Textos, KeyAscii, digitos);
        } else {
            TeclaImporte(Textos, KeyAscii, -1, exacto);
        }
    }

    if (esTag(Textos, "FMTHORA")) {
        enMarco(platform::Marco::Hora, k == 13 ? 13 : KeyAscii);
        // The hyphen is let through to the frame and cancelled only afterwards; digits and
        // Backspace keep their code for the caller.
        if (!(KeyAscii >= '0' && KeyAscii <= '9') && KeyAscii != 8) KeyAscii = 0;
    } else if (esTag(Textos, "FMTPATENTE")) {
        // The text is handled as seven places: three letters, a blank and three digits, as in "ABC
        // 123". Padding to seven makes the fixed indexes below valid even for an empty box.
        QString s = ajusta(Textos->text(), 7);
        int p = Textos->hasSelectedText() ? Textos->selectionStart() : Textos->cursorPosition();
        // p is the place to write, counted from 1, and also the caret left behind. With a limit of
        // 7, typing "a" in an empty box writes place 1 and leaves the caret at 2; after the third
        // letter p is 4.
        if (p == 0) p = 1;
        p = std::min(p, 7);
        s[3] = u' ';
        if (k == 8) {
            // Place 4 is the fixed blank, so it is stepped over: Backspace goes back to 3, and
            // typing goes on to 5.
            if (p == 4) p = 3;
            s[p - 1] = u' ';
            Textos->setText(s);
            p = retrocede(Textos, p);
        } else if (k != 13) {
            if (p == 4) p = 5;
            s[p - 1] = QChar(KeyAscii);
            p = avanza(Textos, p);
        }
        // Checked after writing, over the whole text: a character of the wrong kind becomes a
        // blank, and this also cleans text that was there before.
        for (int i = 4; i < 7; ++i)
            if (!esDigito(s[i])) s[i] = u' ';
        for (int i = 0; i < 3; ++i) {
            // Only plain a to z are raised and kept; an accented letter turns into a blank.
            const QChar c = s[i];
            if (c >= u'a' && c <= u'z')
                s[i] = c.toUpper();
            else if (!(c >= u'A' && c <= u'Z'))
                s[i] = u' ';
        }
        // Enter accepts the text only if the third letter is there: "AB" is emptied, "ABC" stays.
        if (k == 13 && !(s[2] >= u'A' && s[2] <= u'Z')) s.clear();
        Textos->setText(s);
        // The text may just have been emptied, so the caret is held within its length.
        Textos->setCursorPosition(std::min<int>(p, s.size()));
    }
    // Enter never goes back to the caller as a character; moving the focus is the work of
    // ClsKeyDown.
    if (k == 13) KeyAscii = 0;
}

int Dll_Texto::ClsID(const QString& NombreField, const TextArray& texto, bool MostrarError) {
    // The first match wins, and the result is the position in the array, gaps counted.
    for (int i = 0; i < static_cast<int>(texto.size()); ++i) {
        if (!texto[i]) continue;
        if (texto[i]->property("DataField").toString().compare(NombreField, Qt::CaseInsensitive) == 0)
            return i;
    }
    if (MostrarError)
        platform::MsgBox(QStringLiteral("ERROR NO CODIFICADO, Campo Buscado: ") + NombreField,
                         platform::mb::Critical, QStringLiteral("AVISO AL PROGRAMADOR"));
    return NoEncontrado;
}

QLineEdit* Dll_Texto::Campo(const QString& NombreField, const TextArray& texto, bool MostrarError) {
    const int i = ClsID(NombreField, texto, MostrarError);
    return i == NoEncontrado ? nullptr : texto[i];
}

void Dll_Texto::ClsEnfoque(QLineEdit* Textos, std::optional<QVariant> x) {
    // The argument acts as a switch: without it nothing is selected, and its value is not read.
    if (!x) return;
    const QString t = Textos->text().trimmed();
    if (t.isEmpty()) return;
    Textos->setSelection(0, t.size());
}

void Dll_Texto::Instalar(QLineEdit* box, std::function<bool(QLineEdit*)> validar) {
    if (!box) return;
    box->installEventFilter(this);
    m_validadores.emplace_back(box, std::move(validar));
    // Drops the entry when the box dies, so a later box at the same address cannot inherit its
    // check. Only the address is compared, as the box is already being destroyed.
    connect(box, &QObject::destroyed, this,
            [this, box] { std::erase_if(m_validadores, [box](const auto& e) { return e.first == box; }); });
}

void Dll_Texto::Instalar(const TextArray& texto, std::function<bool(QLineEdit*)> validar) {
    for (QLineEdit* b : texto)
        Instalar(b, validar);
}

bool Dll_Texto::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    if (enter || ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) {
        int code = enter ? 13 : (ke->key() == Qt::Key_Up ? 38 : 40);
        // Enter passes through the mask first, so the form's check sees the text as the mask
        // leaves it.
        if (enter) {
            int ascii = 13;
            ClsDatosOk(box, ascii);
        }
        // The check is copied out of the list before it runs, so it may install or destroy boxes
        // without pulling itself away. If a box was installed twice, the later check is the one
        // used.
        std::function<bool(QLineEdit*)> validar;
        for (const auto& [b, v] : m_validadores)
            if (b == box) validar = v;
        // A box without a check moves on freely. When the check refuses, the focus stays, and the
        // key is still consumed.
        if (ClsValidar(code) && (!validar || validar(box))) ClsKeyDown(code, box);
        return true;
    }
    return FiltraTecla(box, ke, [this, box](int& ascii) { ClsDatosOk(box, ascii); });
}

bool Dll_Texto::FiltraTecla(QLineEdit* box, const QKeyEvent* ke, const std::function<void(int&)>& filtro) {
    int ascii = platform::CaracterTecleado(ke, box->hasSelectedText());
    if (ascii == 0) return false; // navigation and editing keys stay with the box
    const int antes = ascii;
    // The filter works on the code in place, and comparing it with the earlier value tells whether
    // the box can handle the key itself. An unchanged code returns false, and QLineEdit then types
    // it with its usual editing.
    filtro(ascii);
    // The masks write the character themselves; the box must not add it again.
    if (esTag(box, "FECHA") || esTag(box, "FMTHORA") || esTag(box, "FMTPATENTE") || ascii == 0) return true;
    if (ascii != antes) {
        // insert replaces any selection, as typing would.
        box->insert(QString(QChar(ascii)));
        return true;
    }
    return false;
}
