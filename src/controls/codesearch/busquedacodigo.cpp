/*
 * Runs a drop-down search: text typed in a box becomes a query on the chosen catalogue, and the
 * code of the picked row is handed back through a signal. BusquedaDisponible comes first, since it
 * opens the connection, fills m_cat and decides between list and calendar. From then on a change
 * of the box's text goes through cambioTexto to Busqueda, which fills the list or moves the
 * calendar. Keys and clicks arrive in eventFilter and end in ObtieneCodigo, escape or AltaDirecta.
 * Buscar, the box and the calendar feed one another, so flags such as m_clickEnLista and
 * m_cargandoCalendario stop a change made by the code from starting the work again.
 */
#include "controls/codesearch/busquedacodigo.h"
#include "platform/ui/en_pantalla.h"

#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/archivo_danado.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/teclas.h"
#include "widgets/vb.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QToolButton>

namespace {

// Each list row carries its code and description as data, so a pick never has to cut them out of
// the displayed line.
constexpr int kRolCodigo = Qt::UserRole;
constexpr int kRolDescripcion = Qt::UserRole + 1;

bool igual(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A field's value as text; Null or a field that cannot be read gives "".
QString FieldVal(const db::Recordset& rs, const QString& nombre) {
    try {
        const db::Field f = rs.Fields(nombre);
        return f.isNull() ? QString() : platform::CStr(f.Value());
    } catch (const platform::VbError&) {
        return {};
    }
}

// Same by column position: the search reads its description and code as columns 0 and 1, whatever
// their names are.
QString FieldVal(const db::Recordset& rs, int indice) {
    try {
        const db::Field f = rs.Fields(indice);
        return f.isNull() ? QString() : platform::CStr(f.Value());
    } catch (const platform::VbError&) {
        return {};
    }
}

// The database name of a connection text: what follows "=" in its "database" entry.
QString nombreBase(const QString& texto) {
    const qsizetype desde = texto.indexOf(QLatin1String("database"), 0, Qt::CaseInsensitive);
    if (desde < 0)
        throw platform::VbError(platform::err::InvalidProcedureCall,
                                QStringLiteral("El texto de conexión no indica la base de datos."),
                                QStringLiteral("BusquedaCodigo"));
    // With "Server=x;Database=Ventas;Uid=y" the rest is "Database=Ventas;Uid=y", cut to
    // "Database=Ventas;" and then to "Ventas". A text without ";" after the entry is taken to its
    // end.
    QString parte = texto.mid(desde);
    const qsizetype fin = parte.indexOf(QLatin1Char(';'));
    if (fin >= 0) parte = parte.left(fin + 1);
    parte.remove(QLatin1Char(';'));
    return parte.mid(parte.indexOf(QLatin1Char('=')) + 1).trimmed();
}

enum class Dibujo { Ok, Mas, Cruz };

// Draws on a square of twice the wanted side, and the label scales it down. For a side of 12 the
// canvas is 24, strokes run from 4.8 to 19.2 and the pen is 4 wide; the coordinates all derive
// from the side, so any size keeps the proportions.
QPixmap imagen(Dibujo d, int lado) {
    QPixmap p(lado * 2, lado * 2);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor color = d == Dibujo::Ok    ? QColor(0, 140, 0)
                         : d == Dibujo::Mas ? QColor(0, 90, 200)
                                            : QColor(200, 0, 0);
    g.setPen(QPen(color, lado / 3.0, Qt::SolidLine, Qt::RoundCap));
    const qreal a = lado * 0.4, b = lado * 1.6, m = lado;
    if (d == Dibujo::Ok) {
        g.drawLine(QPointF(a, m), QPointF(lado * 0.85, b - lado * 0.1));
        g.drawLine(QPointF(lado * 0.85, b - lado * 0.1), QPointF(b, a));
    } else if (d == Dibujo::Mas) {
        g.drawLine(QPointF(m, a), QPointF(m, b));
        g.drawLine(QPointF(a, m), QPointF(b, m));
    } else {
        g.drawLine(QPointF(a, a), QPointF(b, b));
        g.drawLine(QPointF(a, b), QPointF(b, a));
    }
    return p;
}

// Sets both roles because buttons paint their text with ButtonText and labels with WindowText.
void colorTexto(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

} // namespace

BusquedaCodigo::BusquedaCodigo(QWidget* parent) : QWidget(parent) {
    construye();
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* ahora) {
        // A dialog of our own (another window) does not count as leaving the control.
        if (!antes || !ahora || ahora->window() != window()) return;
        // The control is not its own ancestor, so focus landing on the control itself needs the
        // separate test.
        if (isAncestorOf(antes) && !isAncestorOf(ahora) && ahora != this) emit PerdioFoco();
    });
}

BusquedaCodigo::~BusquedaCodigo() = default;

// Creates the child widgets in fixed positions given in twips. The final resize comes after all of
// them exist, because resizeEvent leads to aplicaLayout, which uses the box, list, icons and
// calendar.
void BusquedaCodigo::construye() {
    setObjectName(QStringLiteral("BusquedaCodigo"));
    setAutoFillBackground(true);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, Qt::white);
    setPalette(fondo);
    auto px = [this](int twips) { return widgets::twipsToPixels(twips, this); };

    TxtBusqueda = new QLineEdit(this);
    TxtBusqueda->setObjectName(QStringLiteral("TxtBusqueda"));
    TxtBusqueda->setFont(QFont(QStringLiteral("Arial Rounded MT Bold"), 8));
    TxtBusqueda->setFrame(false);
    TxtBusqueda->setMaxLength(50);
    QPalette caja = TxtBusqueda->palette();
    caja.setColor(QPalette::Base, Qt::white);
    caja.setColor(QPalette::Text, Qt::black);
    TxtBusqueda->setPalette(caja);
    TxtBusqueda->setGeometry(0, 0, px(3045), px(285));
    TxtBusqueda->installEventFilter(this);
    // textChanged also fires for setText, so code that writes to the box starts a search too
    // unless it blocks the signals, as escape does.
    connect(TxtBusqueda, &QLineEdit::textChanged, this, &BusquedaCodigo::cambioTexto);

    LstBusqueda = new QListWidget(this);
    LstBusqueda->setObjectName(QStringLiteral("LstBusqueda"));
    LstBusqueda->setGeometry(px(30), px(280), px(3885), px(1590));
    LstBusqueda->installEventFilter(this);
    connect(LstBusqueda, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The mark tells Busqueda that the coming text change is a pick: it then keeps the list,
        // and with it the current row whose code ObtieneCodigo reads.
        m_clickEnLista = true;
        const QString d = item->data(kRolDescripcion).toString();
        // Same text: no change runs, so nothing would clear the mark.
        if (TxtBusqueda->text() == d)
            m_clickEnLista = false;
        else
            TxtBusqueda->setText(d);
    });
    connect(LstBusqueda, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { ObtieneCodigo(false); });

    // The icons are plain labels that have no click signal; the event filter installed here is
    // what makes them act as buttons.
    auto img = [this, px](const char* nombre, Dibujo d, int x, int y, int lado) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nombre));
        l->setScaledContents(true);
        l->setPixmap(imagen(d, px(lado)));
        l->setGeometry(px(x), px(y), px(lado), px(lado));
        l->installEventFilter(this);
        return l;
    };
    IMGOK = img("IMGOK", Dibujo::Ok, 3160, 10, 200);
    imgMas = img("imgMas", Dibujo::Mas, 3435, 0, 195);
    ImgX = img("ImgX", Dibujo::Cruz, 3660, 10, 195);
    // Hidden until BusquedaDisponible finds that entries may be added to the chosen catalogue.
    imgMas->hide();

    construyeCalendario();
    resize(px(3930), px(3780));
}

// Lays out the month and year boxes, the weekday headings and 42 day buttons once; ArmarAlmanaque
// later only changes their captions and state.
void BusquedaCodigo::construyeCalendario() {
    auto px = [this](int twips) { return widgets::twipsToPixels(twips, this); };
    Calendar = new QFrame(this);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    Calendar->setFrameShape(QFrame::NoFrame);
    Calendar->setAutoFillBackground(true);
    Calendar->setGeometry(0, px(240), px(2775), px(3255));

    CmbMes = new QComboBox(Calendar);
    CmbMes->setObjectName(QStringLiteral("CmbMes"));
    CmbMes->setGeometry(px(120), px(240), px(1335), px(315));
    CmbAnio = new QComboBox(Calendar);
    CmbAnio->setObjectName(QStringLiteral("CmbAño"));
    CmbAnio->setGeometry(px(1680), px(240), px(975), px(315));
    // activated fires for a choice by the user and not for setCurrentText, so CargarCalendario can
    // set both boxes without drawing the grid again.
    connect(CmbMes, &QComboBox::activated, this, [this](int) { cambioMesAnio(); });
    connect(CmbAnio, &QComboBox::activated, this, [this](int) { cambioMesAnio(); });

    const char* const dias[] = {"D", "L", "Ma", "Mi", "J", "V", "S"};
    for (int c = 0; c < 7; ++c) {
        auto* l = new QLabel(QString::fromLatin1(dias[c]), Calendar);
        l->setObjectName(QStringLiteral("LblDesc_%1").arg(c));
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(px(120 + 360 * c), px(720), px(360), px(240));
        LblDesc[size_t(c)] = l;
    }
    // Six weeks of seven cells hold any month: 31 days that start in the last column end at cell
    // 36.
    for (int i = 0; i < 42; ++i) {
        auto* b = new QToolButton(Calendar);
        b->setObjectName(QStringLiteral("OptDia_%1").arg(i));
        b->setCheckable(true);
        b->setFont(QFont(QStringLiteral("Arial"), 8));
        // Cell 9 is column 2 of row 1, at x = 120 + 720 = 840 and y = 960 + 360 = 1320 twips.
        b->setGeometry(px(120 + 360 * (i % 7)), px(960 + 360 * (i / 7)), px(360), px(360));
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [this, i] { clickDia(i); });
        OptDia[size_t(i)] = b;
    }
    Calendar->hide();
}

// Asks for the calendar's own hidden flag, not isVisible(), which would be false for as long as
// the whole control is hidden, even after the calendar has been chosen.
bool BusquedaCodigo::calendarioVisible() const {
    return !Calendar->isHidden();
}

// --- catalogue, connection and search ---------------------------------------------------------

bool BusquedaCodigo::BusquedaDisponible(const QString& nombre) {
    // The tag tells eventFilter and aplicaLayout whether the box holds a date. It is set before
    // any return, so it always names the latest catalogue asked for.
    TxtBusqueda->setProperty("Tag", nombre);
    // The switches are read before the first answer, so they hold from the first search on.
    // A connection that failed to open is tried again here, once per preparation.
    const bool intentar = !m_conexionAbierta;
    if (intentar && !m_connString.trimmed().isEmpty()) AbrirConexion();
    // With searching switched off for everything, the call ends before m_cat is touched.
    if (DeshabilitarBCTodos) return false;
    Calendar->hide();
    m_cat.Tabla = nombre.trimmed();
    bool respuesta = true;
    bool fecha = false;
    // The answer is true when either pass accepts the name: a refusal here can still be overturned
    // by the second pass.
    if (!m_cat.primeraPasada(nombre, Cuenta, &fecha)) respuesta = false;
    if (igual(nombre, QStringLiteral("V_MA_ARTICULOS")) && DeshabilitarBCArticulos) return false;
    if (fecha) CargarCalendario();
    // Drops a filter left by an earlier catalogue. It has to happen ahead of the second pass and
    // of leerVendedor, which come after it.
    m_cat.FiltroAdicional.clear();
    bool pideVendedor = false;
    if (m_cat.segundaPasada(nombre, &pideVendedor)) {
        respuesta = true;
        if (pideVendedor) leerVendedor();
    }
    if (!m_conexionAbierta && !intentar) AbrirConexion();
    // Needs both the catalogue set by the passes and the open connection, hence its place near the
    // end.
    imgMas->setVisible(AltaDisponible());
    // The calendar limits the box to 10 characters; a list catalogue coming after a date gets the
    // longer limit back.
    if (!calendarioVisible()) TxtBusqueda->setMaxLength(50);
    // Text preset in Buscar starts the first search through textChanged. If the box already holds
    // that same text, no signal fires and no search runs.
    if (!m_cat.Tabla.isEmpty() && !Buscar.isEmpty()) TxtBusqueda->setText(Buscar.trimmed());
    return respuesta;
}

// Looks up the salesperson tied to the current user and hands it to the catalogue. Returns false,
// with nothing applied, when there is no user, connection, row or value, or when the query fails;
// no message is shown.
bool BusquedaCodigo::leerVendedor() {
    const QString usuario = gFunciones().CampoATexto(Usuario).trimmed();
    if (usuario.isEmpty() || !m_conexionAbierta) return false;
    try {
        db::Recordset rs = m_cnn.Execute(codesearch::consultaVendedor(usuario));
        if (rs.State() != db::adStateOpen || rs.Eof() || !rs.hasField(QStringLiteral("IdVendedor")))
            return false;
        const QString vendedor = FieldVal(rs, QStringLiteral("IdVendedor"));
        if (vendedor.isEmpty()) return false;
        m_cat.aplicaVendedor(vendedor);
        return true;
    } catch (const platform::VbError&) {
        return false;
    }
}

// Takes one of three roads: with the calendar open it moves the calendar, after a list click it
// only clears the mark, and otherwise it queries the catalogue and refills the list.
void BusquedaCodigo::Busqueda() {
    if (calendarioVisible()) {
        if (!TxtBusqueda->text().trimmed().isEmpty()) {
            TextoIngresado = TxtBusqueda->text();
            Buscar = TextoIngresado;
        } else {
            TextoIngresado = Buscar;
        }
        // CargarCalendario writes to the box, which leads back here; without this guard the two
        // would call each other again.
        if (!m_cargandoCalendario) CargarCalendario();
        TxtBusqueda->setFocus();
        return;
    }
    if (m_clickEnLista) {
        m_clickEnLista = false;
        return;
    }
    LstBusqueda->clear();
    TextoIngresado = TxtBusqueda->text();
    m_ultimaConsulta.clear();
    // Dates have no rows to look for, so the list stays empty and no query is built.
    if (igual(m_cat.Tabla, QStringLiteral("FECHA"))) return;
    if (!Buscar.isEmpty() && !m_cat.Tabla.isEmpty()) {
        const QString sql = codesearch::consultaBusqueda(m_cat, Buscar, idLista);
        if (m_conexionAbierta && !sql.isEmpty()) {
            m_ultimaConsulta = sql;
            try {
                db::Recordset rs = m_cnn.Execute(sql);
                if (rs.State() == db::adStateOpen) {
                    // A result with a single column gives ultima = 0, so that column serves as
                    // both description and code; with two or more, the code is column 1.
                    const int ultima = std::max(0, rs.fieldCount() - 1);
                    while (!rs.Eof()) {
                        LstBusqueda->show();
                        const QString d = FieldVal(rs, 0);
                        const QString c = FieldVal(rs, std::min(1, ultima));
                        auto* item = new QListWidgetItem(d + QString(50, QLatin1Char(' ')) + c, LstBusqueda);
                        item->setData(kRolCodigo, c);
                        item->setData(kRolDescripcion, d.trimmed());
                        rs.MoveNext();
                    }
                    rs.Close();
                }
            } catch (const platform::VbError&) {
                // A failure halfway through the rows drops those already added, so the list never
                // shows part of a result.
                LstBusqueda->clear();
            }
        }
    }
    // The text has been used up: a later BusquedaDisponible starts a search only if Buscar is
    // filled again. What was typed remains in TextoIngresado and CodigoNoConfirmado.
    Buscar.clear();
}

// Opens the connection in steps, each with its errors passed to TratamientoErrores, whose answer
// goes back to the step runner. The order matters: the default database and the settings need the
// connection opened by the second step.
void BusquedaCodigo::AbrirConexion() {
    if (m_connString.trimmed().isEmpty()) {
        m_conexionAbierta = false;
        return;
    }
    QString base;
    bool abierta = false;
    platform::StepRunner pasos([this](const platform::VbError& e) { return TratamientoErrores(e); });
    pasos.run({
        [&] { base = nombreBase(m_connString); },
        [&] {
            // An already open connection is closed first, so a new connection text can take
            // effect.
            if (m_cnn.State() != db::adStateClosed) m_cnn.Close();
            m_cnn.Open(m_connString);
            // Reached only when Open did not throw, which is how the later steps and the final
            // test know that it worked.
            abierta = true;
        },
        [&] {
            m_cnn.setDefaultDatabase(base);
            m_cnn.setCommandTimeout(60);
        },
        [&] {
            // Without a connection the switches keep their former values.
            if (!abierta) return;
            // Only "SI", in upper or lower case, disables; a missing setting, which sp_Cfg returns
            // as a blank, leaves searching enabled.
            DeshabilitarBCArticulos =
                igual(sp_Cfg(QStringLiteral("DeshabilitaBusquedaCodigoArt")), QStringLiteral("SI"));
            DeshabilitarBCTodos =
                igual(sp_Cfg(QStringLiteral("DeshabilitaBusquedaCodigo")), QStringLiteral("SI"));
        },
    });
    // Only an open connection counts: a failed open is tried again later.
    m_conexionAbierta = abierta && m_cnn.State() == db::adStateOpen;
}

// Reads one setting and its auxiliary value, asking again for as long as the operator answers
// Retry. A setting with no row gives a single blank, while a null value or a failure not retried
// gives an empty text, so callers can tell the first case apart.
QString BusquedaCodigo::sp_Cfg(const QString& Campo, QString* ValorAux) {
    if (ValorAux) ValorAux->clear();
    for (;;) {
        try {
            QString resultado, aux;
            db::Recordset rs =
                m_cnn.Execute(QStringLiteral("EXEC sp1_getCfg @Campo = ") + db::sqlLiteral(Campo.left(50)));
            if (rs.State() != db::adStateOpen || rs.Eof()) {
                resultado = QStringLiteral(" ");
            } else {
                resultado = FieldVal(rs, QStringLiteral("Valor"));
                aux = FieldVal(rs, QStringLiteral("ValorAux"));
            }
            static const QStringList mensajes = {
                QStringLiteral("Mensaje_Respuesta"), QStringLiteral("Mensaje_Recibido"),
                QStringLiteral("Mensaje_Bienvenida"), QStringLiteral("Mensaje_FueraHorario"),
                QStringLiteral("Mensaje_ContactosIgnorados")};
            // These five messages may have their text in ValorAux: when Valor is empty the
            // auxiliary text is returned in its place. Other settings return Valor as it is.
            if (mensajes.contains(Campo, Qt::CaseInsensitive) && resultado.isEmpty() && !aux.isEmpty())
                resultado = aux;
            // Written only after a successful read; after a failure the caller's text stays
            // cleared from the start.
            if (ValorAux) *ValorAux = aux;
            return resultado;
        } catch (const platform::VbError& e) {
            if (TratamientoErrores(e, -1, QStringLiteral("sp_Cfg")) != platform::mb::Retry) return {};
        }
    }
}

// Shows an error and returns the button pressed. Error number 0 means nothing happened and gives
// 0. A negative botones selects Abort, Retry and Ignore, and rutina, when given, is added to the
// title after the error's source.
int BusquedaCodigo::TratamientoErrores(const platform::VbError& error, int botones, const QString& rutina) {
    if (error.number() == 0) return 0;
    // While messages are silenced the answer is Abort, never Retry, so the loop in sp_Cfg ends
    // instead of repeating unseen.
    if (platform::danos::Calla()) return platform::mb::Abort;
    // Descriptions of connection failures may quote the connection text.
    const QString texto = QStringLiteral("Ha ocurrido el Siguiente Error (") +
                          QString::number(error.number()) + QStringLiteral(") ") +
                          gFunciones().OcultaClaves(error.description()).trimmed();
    QString titulo = error.source();
    if (!rutina.isEmpty()) titulo += QStringLiteral(" - ") + rutina;
    titulo += QStringLiteral(" Aviso al operador!!! ");
    const int estilo = botones >= 0 ? botones : platform::mb::AbortRetryIgnore | platform::mb::Critical;
    return platform::MsgBox(texto, estilo, titulo);
}

// --- hand-back and keys -----------------------------------------------------------------------

void BusquedaCodigo::ObtieneCodigo(bool DesdeTxt) {
    // The code comes from the box when DesdeTxt is set, else from the calendar's date or the
    // current list row. It is stored before the signal goes out, so a directly connected slot
    // already finds it in codigo.
    if (DesdeTxt) {
        codigo = TxtBusqueda->text().trimmed();
    } else if (calendarioVisible()) {
        // The calendar shows the month without its zero; the host's date box holds it masked.
        codigo = codesearch::fechaEnMascara(TxtBusqueda->text());
        Calendar->hide();
    } else {
        // The code the line was made from, whole: cutting it to the line's last 15 characters
        // would hand back another code for the longer ones (articles, maintenance entries).
        const QListWidgetItem* item = LstBusqueda->currentItem();
        // With no current row the code is empty, and the signal is still sent.
        codigo = item ? item->data(kRolCodigo).toString().trimmed() : QString();
    }
    emit CodigoSeleccionado();
}

void BusquedaCodigo::cambioTexto(const QString& texto) {
    Buscar = texto;
    // Kept apart because Busqueda empties Buscar once it has queried.
    CodigoNoConfirmado = Buscar;
    Busqueda();
}

// Offers to add a new entry only when the plus icon is shown, the list is empty and the text is
// longer than four characters. So "Juan" is handed back as a code at once, while "Perez" without
// matches brings up the question.
void BusquedaCodigo::teclaEnter() {
    if (imgMas->isHidden() || LstBusqueda->count() > 0 || TxtBusqueda->text().trimmed().size() <= 4) {
        ObtieneCodigo(true);
        return;
    }
    const QString texto = codesearch::nombreTablaPregunta(m_cat.Tabla) + QStringLiteral("\r\n") +
                          QStringLiteral("Desea dar de alta un registro nuevo?");
    if (platform::MsgBox(texto, platform::mb::YesNo, QStringLiteral("Aviso al operador")) ==
        platform::mb::Yes)
        AltaDirecta();
    else
        ObtieneCodigo(true);
}

void BusquedaCodigo::escape() {
    // The field gets back the code it had before the search began.
    {
        // With signals blocked, putting the old code back does not start a search for it.
        const QSignalBlocker silencio(TxtBusqueda);
        TxtBusqueda->setText(CodigoAnt);
    }
    LstBusqueda->clear();
    Buscar.clear();
    codigo = TxtBusqueda->text().trimmed();
    // Cerrado is true only while the signal is being sent, so a slot can tell a cancelled search
    // from a chosen code. It must be connected directly, since a queued one would run after the
    // reset.
    Cerrado = true;
    emit CodigoSeleccionado();
    Cerrado = false;
}

// Handles keys and clicks for all the child widgets. Returning true consumes the event; returning
// false lets the child handle it as usual.
bool BusquedaCodigo::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type tipo = event->type();
    if (watched == TxtBusqueda) {
        if (tipo == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                teclaEnter();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                escape();
                return true;
            }
            if (k->key() == Qt::Key_Down) {
                if (!calendarioVisible()) {
                    // Focus moves to the list with its first row current, so Enter there takes the
                    // first match.
                    LstBusqueda->setFocus();
                    if (LstBusqueda->count() > 0) LstBusqueda->setCurrentRow(0);
                }
                return true;
            }
            const bool seleccion = TxtBusqueda->hasSelectedText();
            const int tecla = platform::TeclaAscii(k, seleccion);
            // Characters typed in a date box go through the mask instead of the line edit. A key
            // with no character, tecla 0, stays with the line edit.
            if (tecla != 0 && igual(TxtBusqueda->property("Tag").toString(), QStringLiteral("FECHA"))) {
                int caret = TxtBusqueda->cursorPosition();
                int selInicio = seleccion ? TxtBusqueda->selectionStart() : 0;
                int selLargo = seleccion ? int(TxtBusqueda->selectedText().size()) : 0;
                // A day picked shows its month without the zero: the mask works on the date whole.
                const QString antes = TxtBusqueda->text();
                const QString enMascara = codesearch::fechaEnMascara(antes);
                if (enMascara != antes) {
                    const int crece = int(enMascara.size() - antes.size());
                    // Moves a position along with the text. If "05/3/2026" becomes "05/03/2026",
                    // crece is 1: a caret at the end goes from 9 to 10, one at 3 goes to 4, and
                    // one at 0 stays.
                    auto corre = [&](int pos) {
                        if (pos >= antes.size()) return int(enMascara.size());
                        return pos > 0 ? std::min(pos + crece, int(enMascara.size())) : 0;
                    };
                    // The end of the selection is worked out before selInicio is changed, because
                    // it is the sum of the old start and length.
                    const int selFin = corre(selInicio + selLargo);
                    caret = corre(caret);
                    selInicio = corre(selInicio);
                    selLargo = seleccion ? selFin - selInicio : 0;
                    TxtBusqueda->setText(enMascara);
                }
                const platform::TeclaEnMarco m =
                    platform::PasoMarco(platform::Marco::Fecha, TxtBusqueda->text(), caret, selInicio, selLargo, tecla, 10);
                // A key that the mask refuses leaves the box alone but is still consumed below, so
                // the line edit cannot insert it.
                if (!m.sinCambio) {
                    TxtBusqueda->setText(m.texto);
                    // Set after setText, since the text change runs CargarCalendario, which places
                    // the caret itself.
                    TxtBusqueda->setCursorPosition(m.caret);
                }
                return true;
            }
        } else if (tipo == QEvent::MouseButtonRelease) {
            // A click only places the caret.
            TxtBusqueda->deselect();
        } else if (tipo == QEvent::FocusIn) {
            // On entry the caret goes to SelStartInicial while the calendar is shown and the text
            // reaches that far, and otherwise to the end.
            const int largo = int(TxtBusqueda->text().size());
            TxtBusqueda->setCursorPosition(calendarioVisible() && SelStartInicial <= largo ? SelStartInicial
                                                                                           : largo);
        }
        return false;
    }
    if (watched == LstBusqueda) {
        if (tipo == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                ObtieneCodigo(false);
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                escape();
                return true;
            }
        } else if (tipo == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
            // Backspace pressed in the list shortens the search without leaving it: "Ana" becomes
            // "An" and the list is filled again.
            const QString t = TxtBusqueda->text().trimmed();
            if (!t.isEmpty()) TxtBusqueda->setText(t.left(t.size() - 1));
        }
        return false;
    }
    if (tipo == QEvent::MouseButtonRelease) {
        if (watched == ImgX) {
            escape();
            return true;
        }
        if (watched == IMGOK) {
            // The tick takes the current row if there is one; without it, it acts as Enter in the
            // box, including the offer to add an entry.
            const QListWidgetItem* item = LstBusqueda->currentItem();
            if (item && !item->text().trimmed().isEmpty())
                ObtieneCodigo(false);
            else
                teclaEnter();
            return true;
        }
        if (watched == imgMas) {
            AltaDirecta();
            return true;
        }
    }
    // Finds which day button sent the event, since the handlers work with its index. Events not
    // consumed here leave the loop and go on to QWidget.
    for (int i = 0; i < 42; ++i) {
        if (watched != OptDia[size_t(i)]) continue;
        if (tipo == QEvent::MouseButtonDblClick) {
            dobleClickDia(i);
            return true;
        }
        if (tipo == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Hands back the date in the box, not the day of the button that has the focus.
                ObtieneCodigo(false);
                return true;
            }
            if (key == Qt::Key_Escape) {
                escape();
                return true;
            }
        }
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void BusquedaCodigo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    aplicaLayout();
    // Grown while open (the calendar shown), it stays whole in sight.
    if (isVisible()) platform::DentroDePantallaSobre(this, m_campo);
}

void BusquedaCodigo::aplicaLayout() {
    // The resize below raises resizeEvent, which calls this method again; the flag ends that inner
    // call at once.
    if (m_enLayout) return;
    m_enLayout = true;
    auto px = [this](int twips) { return widgets::twipsToPixels(twips, this); };
    // In date mode the control takes the calendar's width and the height of box and calendar
    // together. Otherwise it keeps its size and shows the list.
    if (igual(TxtBusqueda->property("Tag").toString(), QStringLiteral("Fecha"))) {
        resize(Calendar->width(), TxtBusqueda->height() + Calendar->height());
        LstBusqueda->hide();
    } else {
        Calendar->hide();
        LstBusqueda->show();
    }
    const int w = width();
    // The box gets what the three icons and 100 twips of gaps leave: of 3930 twips, 200 + 195 +
    // 195 + 100 = 690 go, and 3240 remain. Room for the plus icon is kept even while it is hidden.
    TxtBusqueda->resize(std::max(0, w - (ImgX->width() + imgMas->width() + IMGOK->width() + px(100))),
                        TxtBusqueda->height());
    // Each icon is placed from the one before it, so these moves must follow the box's resize and
    // keep their order.
    IMGOK->move(TxtBusqueda->x() + TxtBusqueda->width() + px(10), IMGOK->y());
    imgMas->move(IMGOK->x() + IMGOK->width() + px(10), imgMas->y());
    ImgX->move(imgMas->x() + imgMas->width() + px(10), ImgX->y());
    LstBusqueda->setGeometry(px(20), TxtBusqueda->y() + TxtBusqueda->height() + px(20),
                             std::max(0, w - px(40)), height());
    m_enLayout = false;
}

// --- quick add --------------------------------------------------------------------------------

bool BusquedaCodigo::AltaDisponible() {
    // Width of the codes that AltaDirecta will generate: 4 unless the catalogue's permission gives
    // another. It is set even when the answer turns out to be false.
    m_anchoCodigo = 4;
    const auto permiso = codesearch::permisoAlta(m_cat.Tabla);
    if (!permiso) return false;
    m_anchoCodigo = permiso->anchoCodigo;
    // Only a named user who holds the task may add entries.
    const QString usuario = gFunciones().CampoATexto(Usuario).trimmed();
    if (usuario.isEmpty() || !m_conexionAbierta) return false;
    try {
        db::Recordset rs = m_cnn.Execute(codesearch::consultaTarea(permiso->tarea, usuario));
        // One row is enough: it means the user holds the task. A failed query counts as no
        // permission.
        return rs.State() == db::adStateOpen && !rs.Eof();
    } catch (const platform::VbError&) {
        return false;
    }
}

// Adds the text of the box as a new entry: checks for a duplicate, works out the next code, writes
// in a transaction and hands the new code back as if it had been typed. An error at any step ends
// in the same notice, with nothing handed back.
void BusquedaCodigo::AltaDirecta() {
    const QString descripcion = TxtBusqueda->text().trimmed();
    if (descripcion.isEmpty() || m_cat.Tabla.trimmed().isEmpty()) return;
    const QString aviso =
        QStringLiteral("ERROR EN EL ALTA DIRECTA, UTILICE LA OPCION DEL MENÚ CORRESPONDIENTE.");
    // Declared outside the try so the notice at the end can include it; it is still empty if the
    // failure came earlier.
    QString insert;
    try {
        if (!m_conexionAbierta) AbrirConexion();
        if (!m_conexionAbierta)
            throw platform::VbError(db::adoerr::ConnectionClosed,
                                    QStringLiteral("No hay conexión con la base de datos."));
        // Checked before any statement is built from m_cat.
        if (!m_cat.origenSeguro())
            throw platform::VbError(platform::err::InvalidProcedureCall,
                                    QStringLiteral("La tabla no admite el alta directa."));
        {
            // The inner block ends this recordset's life before the next query runs on the same
            // connection.
            db::Recordset rs = m_cnn.Execute(codesearch::consultaDuplicado(m_cat, descripcion));
            if (rs.State() == db::adStateOpen && !rs.Eof()) {
                platform::MsgBox(QStringLiteral("El detalle ingresado ya existe, seleccionelo de la lista"));
                return;
            }
        }
        QStringList codigos;
        {
            db::Recordset rs = m_cnn.Execute(codesearch::consultaCodigos(m_cat));
            for (; rs.State() == db::adStateOpen && !rs.Eof(); rs.MoveNext())
                codigos << FieldVal(rs, 0);
        }
        // The next code is derived from all the existing ones, so the full column is read first.
        const QString nuevo = codesearch::siguienteCodigo(codigos, m_anchoCodigo);
        insert = codesearch::insertAlta(m_cat, nuevo, codesearch::descripcionAlmacenada(TxtBusqueda->text()),
                                        Cuenta, QDate::currentDate());

        // The reason and its accounting rows are written together or not at all.
        QString plantilla;
        // The template is read before the transaction begins, which then holds nothing but writes.
        // The values are gathered in the order of columnasPlantilla; with no template row, only
        // the entry itself is inserted.
        if (codesearch::esMotivo(m_cat.Tabla)) {
            db::Recordset rs = m_cnn.Execute(codesearch::consultaPlantilla(m_cat.Tabla));
            if (rs.State() == db::adStateOpen && !rs.Eof()) {
                QStringList valores;
                for (const QString& c : codesearch::columnasPlantilla(m_cat.Tabla))
                    valores << FieldVal(rs, c);
                for (const QString& s : codesearch::insertsPlantilla(m_cat.Tabla, nuevo, valores))
                    plantilla += QStringLiteral("\r\n") + s;
            }
        }
        m_cnn.BeginTrans();
        try {
            long filas = 0;
            m_cnn.Execute(insert, &filas);
            // An insert that reports no row is treated as a failure although nothing was thrown:
            // it is rolled back and shown.
            if (filas < 1) {
                m_cnn.RollbackTrans();
                platform::MsgBox(aviso + QStringLiteral("\r\n") + m_cat.Tabla + QStringLiteral("\r\n") +
                                 insert);
                return;
            }
            if (!plantilla.isEmpty()) m_cnn.Execute(plantilla);
            m_cnn.CommitTrans();
        } catch (const platform::VbError&) {
            // Rolls back only if the connection and a transaction are still open. An error in the
            // rollback itself is swallowed, so the rethrow below passes on the first error.
            if (m_cnn.State() == db::adStateOpen && m_cnn.transactionDepth() > 0) {
                try {
                    m_cnn.RollbackTrans();
                } catch (const platform::VbError&) {
                }
            }
            throw;
        }
        // The code replaces the description in the box because ObtieneCodigo(true) reads it from
        // there.
        TxtBusqueda->setText(nuevo);
        ObtieneCodigo(true);
    } catch (const platform::VbError&) {
        platform::MsgBox(aviso + QStringLiteral("\r\n") + m_cat.Tabla + insert);
    }
}

// --- calendar ---------------------------------------------------------------------------------

void BusquedaCodigo::CargarCalendario() {
    // Stays set while the box is being written, so that Busqueda does not call back into this
    // method.
    m_cargandoCalendario = true;
    Calendar->show();
    Calendar->raise();
    LstBusqueda->hide();
    TxtBusqueda->setMaxLength(10);
    TxtBusqueda->setText(Buscar);
    const int largo = int(TxtBusqueda->text().size());
    // The caret goes to SelStartInicial, or to the end of a shorter text: with 4 characters and a
    // start of 6 it lands at 4.
    const int caret = largo < SelStartInicial ? largo : SelStartInicial;
    TxtBusqueda->setCursorPosition(caret);
    // Fewer than two months means the boxes have not been filled yet. This runs on first use only
    // and starts the grid at today; later calls keep the month on display until a whole date
    // arrives.
    if (CmbMes->count() < 2) {
        const QDate hoy = QDate::currentDate();
        CargarMesAnio();
        ArmarAlmanaque(hoy.month(), hoy.year());
        Seleccionar(IndCaption(QString::number(hoy.day())));
        CmbMes->setCurrentText(codesearch::NombreMes(hoy.month()));
        CmbAnio->setCurrentText(QString::number(hoy.year()));
    }
    // Day first only, as every typed date of the program: 05/13/2026 is no date, never 13 May.
    const std::optional<QDate> fecha =
        Buscar.trimmed().size() == 10 ? platform::FechaTecleada(Buscar) : std::optional<QDate>();
    // A date still being typed has fewer than 10 characters and leaves the grid as it is.
    if (fecha) {
        const QDate d = *fecha;
        // The grid is drawn before Seleccionar, because IndCaption looks the day up among the
        // captions of the new month.
        ArmarAlmanaque(d.month(), d.year());
        TxtBusqueda->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
        // The caret stays where the clerk is typing: the next digit goes after the last one.
        TxtBusqueda->setCursorPosition(std::min(caret, int(TxtBusqueda->text().size())));
        Seleccionar(IndCaption(QString::number(d.day())));
        CmbMes->setCurrentText(codesearch::NombreMes(d.month()));
        CmbAnio->setCurrentText(QString::number(d.year()));
    }
    TxtBusqueda->setFocus();
    m_cargandoCalendario = false;
    aplicaLayout();
}

void BusquedaCodigo::CargarMesAnio() {
    CmbMes->clear();
    for (int m = 1; m <= 12; ++m)
        CmbMes->addItem(codesearch::NombreMes(m));
    CmbAnio->clear();
    // The year box offers 1930 to 2049, 120 entries.
    for (int a = 1930; a <= 2049; ++a)
        CmbAnio->addItem(QString::number(a));
    const QDate hoy = QDate::currentDate();
    CmbMes->setCurrentText(codesearch::NombreMes(hoy.month()));
    CmbAnio->setCurrentText(QString::number(hoy.year()));
}

// Fills the 42 cells for one month. Those before the first day and after the last get "." and are
// disabled; the rest are numbered from 1, red at weekends and blue otherwise. No day is left
// checked, so a caller that wants one marked calls Seleccionar afterwards.
void BusquedaCodigo::ArmarAlmanaque(int mes, int anio) {
    const int desplazamiento = codesearch::desplazamientoMes(mes, anio);
    const int dias = codesearch::CantidadDeDiasDelmes(mes, anio);
    int dia = 1;
    m_clickDiaActivo = false;
    for (int i = 0; i < 42; ++i) {
        QToolButton* b = OptDia[size_t(i)];
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        // With an offset of 1 and 30 days, cells 1 to 30 are days, and cell 0 and cells 31 to 41
        // are blank.
        if (i < desplazamiento || i > desplazamiento + dias - 1) {
            b->setText(QStringLiteral("."));
            b->setEnabled(false);
            colorTexto(b, QColor(0, 0, 0));
        } else {
            b->setText(QString::number(dia));
            b->setEnabled(true);
            colorTexto(b, codesearch::esFinDeSemana(dia, mes, anio) ? QColor(255, 0, 0) : QColor(0, 0, 255));
            ++dia;
        }
        b->setChecked(false);
    }
    m_clickDiaActivo = true;
}

// Takes a cell index, not a day number: with an offset of 3, day 15 is in cell 17. Callers get the
// index from IndCaption. That cell is checked and the others are unchecked.
void BusquedaCodigo::Seleccionar(int dia) {
    for (QToolButton* b : OptDia)
        if (b->text() == QLatin1String(".")) colorTexto(b, QColor(0, 0, 0));
    m_clickDiaActivo = false;
    for (int i = 0; i < 42; ++i)
        OptDia[size_t(i)]->setChecked(i == dia);
    m_clickDiaActivo = true;
}

// Finds the cell that shows a caption. The result is 0 when none does, the same as for the first
// cell, so the day passed should belong to the month on display.
int BusquedaCodigo::IndCaption(const QString& caption) const {
    for (int i = 0; i < 42; ++i)
        if (igual(OptDia[size_t(i)]->text(), caption)) return i;
    return 0;
}

// Takes the day from the button and the month and year from the two boxes, so these must agree
// with the grid drawn.
QString BusquedaCodigo::textoDia(int indice) const {
    return codesearch::textoFecha(OptDia[size_t(indice)]->text().trimmed().toInt(),
                                  codesearch::Nromes(CmbMes->currentText()), CmbAnio->currentText());
}

void BusquedaCodigo::clickDia(int indice) {
    if (!m_clickDiaActivo) return;
    TxtBusqueda->setText(textoDia(indice));
    // A click toggles a checkable button, so clicking the chosen day again would uncheck it; this
    // marks it once more and clears the others.
    Seleccionar(IndCaption(OptDia[size_t(indice)]->text()));
}

// Writes the day into the box and hands it back, which also hides the calendar.
void BusquedaCodigo::dobleClickDia(int indice) {
    TxtBusqueda->setText(textoDia(indice));
    ObtieneCodigo(false);
}

// Redraws the grid only: the date in the box stays until a day is clicked.
void BusquedaCodigo::cambioMesAnio() {
    ArmarAlmanaque(codesearch::Nromes(CmbMes->currentText()), CmbAnio->currentText().trimmed().toInt());
}
