/*
 * Shows the result of a SQL query as a list from which the user picks one row or ticks several.
 * Form_Load runs the query in sql, Encolumnar turns its fields into columns with a search box
 * above each, Leer adds the rows, and saved or fitted widths size the window. Typing in a box
 * selects the first matching row, while F5 adds a condition to sql and loads again. Accepting
 * fills ValorDevuelto, Valores and Cantidades, which the caller reads after the modal call. Column
 * widths are kept per table in a file that the destructor rewrites.
 */
#include "lookup/ui/lib_frmcons3.h"

#include "core/login_context.h"
#include "core/modglobal_errors.h"
#include "core/suite_programs.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "ext/ext_funciones.h"
#include "formkit/form_theme.h"
#include "lookup/lookup_services.h"
#include "lookup/ui/lookup_ui.h"
#include "platform/currency.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/lectura_texto.h"
#include "platform/paths.h"
#include "platform/regional.h"
#include "platform/safe_files.h"
#include "widgets/listview.h"
#include "widgets/vb.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>

#include <cmath>

namespace {

constexpr int kAnchoBoton = 1695;
// Heading of the quantity column. IndiceColumna looks for exactly this text, apart from case and
// outer blanks, so a query that works with quantities has to name its column this way.
const QString kCantidad = QStringLiteral("**Cantidad**");

bool contiene(const QString& texto, const QString& buscado) {
    return texto.contains(buscado, Qt::CaseInsensitive);
}
bool igual(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Builds the error handler a StepRunner uses. The routine name is captured by value because the
// handler is called after this function has returned.
platform::StepRunner::Treatment tratamiento(const QString& rutina) {
    return [rutina](const platform::VbError& e) {
        return ModGlobal::TrataErrorGeneral(e, std::nullopt, rutina);
    };
}

// Steps that fail silently and let the next one run.
void silencioso(const std::function<void()>& paso) {
    // Only VbError is swallowed; another kind of exception still leaves the function.
    try {
        paso();
    } catch (const platform::VbError&) {
    }
}

// The leading number of a cell: sign, digits and decimals (a point or the workstation's
// separator); 0 when the text does not begin with one.
double valorCelda(const QString& texto) {
    const QChar sep = platform::RegionalSettings::current().decimalSeparator;
    // Only the leading number is captured, so trailing text does no harm: "12,5 kg" gives 12.5.
    // With a point or comma as the workstation's separator, either mark is read as the decimal
    // one.
    static const QRegularExpression numero(QStringLiteral(R"(^\s*([+-]?\d+(?:[.,]\d*)?))"));
    const QRegularExpressionMatch m = numero.match(texto);
    if (!m.hasMatch()) return 0;
    QString t = m.captured(1);
    if (sep != u'.' && sep != u',') return t.toDouble();
    t.replace(u',', u'.');
    return t.toDouble();
}

// A cell as the clerk reads it: an amount with its thousands and two decimals whatever text the
// engine gives for it ("18500,5" is 18.500,50), yes/no as "Sí"/"No", the rest as the field gives it.
QString textoCelda(const db::Field& campo) {
    const QVariant v = campo.Value();
    const ExtFunciones& f = gFunciones();
    if (v.isNull() || !v.isValid()) return f.CampoATexto(v);
    if (campo.Type() == db::adtype::Boolean || v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("Sí") : QStringLiteral("No");
    // A field counts as an amount by its type or by a name that begins with IMPORTE, so a computed
    // column that arrives as a real or as text still gets the amount format.
    const bool importe = campo.Type() == db::adtype::Currency ||
                         campo.Name().startsWith(QStringLiteral("IMPORTE"), Qt::CaseInsensitive);
    if (importe) {
        // Each variant type has its own conversion. Reals of this magnitude or more skip it, and
        // text is tried first in the invariant form and then in the workstation's. When nothing
        // yields an amount, c stays empty and the cell falls through to the plain text below.
        std::optional<platform::Currency> c;
        if (v.metaType() == QMetaType::fromType<platform::Currency>())
            c = v.value<platform::Currency>();
        else if ((v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) &&
                 std::fabs(v.toDouble()) < 922337203685477.0)
            c = platform::Currency::fromStoredReal(v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            c = platform::Currency::fromInt(v.toLongLong());
        else if (!(c = platform::Currency::parseInvariant(v.toString().trimmed())))
            c = platform::Currency::parse(v.toString().trimmed());
        if (c) return c->toString(2, true);
    }
    return f.CampoATexto(v);
}

// A heading as the others read: a column name the view spells all in lower case starts with a
// capital ("vencimiento" is "Vencimiento").
QString tituloColumna(const QString& nombre) {
    // One capital anywhere leaves the name untouched, as does a first character that is not a
    // letter. Only the case changes, so IndiceColumna, which ignores case, still finds the column
    // by its field name.
    if (nombre.isEmpty() || nombre != nombre.toLower() || !nombre.front().isLetter()) return nombre;
    return nombre.front().toUpper() + nombre.mid(1);
}

// "########0.00" / "########0.0" with the workstation's decimal separator.
QString formatoCantidad(double valor, int decimales) {
    // With a comma as separator, 2.5 and two decimals give "2,50", a form valorCelda can read back
    // when the quantity is changed again.
    QString t = QString::number(valor, 'f', decimales);
    t.replace(u'.', platform::RegionalSettings::current().decimalSeparator);
    return t;
}

// One record of the width file: two quoted texts separated by a comma.
bool leerRegistro(const QString& linea, QString& tabla, QString& anchos) {
    // A record looks like "VT_CLIENTES","1200|900|". On a line with any other shape the function
    // returns false and leaves both output arguments as they were.
    static const QRegularExpression registro(QStringLiteral(R"re(^\s*"([^"]*)"\s*,\s*"([^"]*)"\s*$)re"));
    const QRegularExpressionMatch m = registro.match(linea);
    if (!m.hasMatch()) return false;
    tabla = m.captured(1);
    anchos = m.captured(2);
    return true;
}

// Writes the form leerRegistro parses. The widths must already carry a bar after each number, the
// last included, because LeerAnchosColumnas stops where it finds no further bar.
QString escribirRegistro(const QString& tabla, const QString& anchos) {
    return QLatin1Char('"') + tabla + QStringLiteral("\",\"") + anchos + QLatin1Char('"');
}

// The values of ValoresDefault, whole: separated by commas, semicolons or bars, quotes and
// blanks around each removed.
QStringList valoresMarcados(const QString& texto) {
    QStringList salida;
    static const QRegularExpression separador(QStringLiteral("[,;|]"));
    for (QString v : texto.split(separador)) {
        v = v.trimmed();
        if (v.size() >= 2 && v.startsWith(u'\'') && v.endsWith(u'\'')) v = v.mid(1, v.size() - 2).trimmed();
        // Empty pieces are dropped, so "'A', ;B" gives A and B, and a row whose value is blank is
        // never ticked by a stray separator.
        if (!v.isEmpty()) salida << v;
    }
    return salida;
}

} // namespace

Lib_FrmCons3::Lib_FrmCons3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Lib_FrmCons3"));
    setWindowTitle(QStringLiteral("Consulta..."));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);

    QFont calibri(QStringLiteral("Calibri"));
    calibri.setPointSizeF(8.25);
    auto boton = [&](QWidget* padre, const QString& nombre, const QString& texto) {
        auto* b = new QPushButton(texto, padre);
        b->setObjectName(nombre);
        // Qt would otherwise make a dialog's button the default one while it has the focus. With
        // this off, Enter on a button still goes to CmdAceptar, the only one set as default.
        b->setAutoDefault(false);
        return b;
    };

    CmdNuevo = boton(this, QStringLiteral("CmdNuevo"), QStringLiteral("N&uevo"));
    CmdNuevo->setFont(calibri);
    CmdNuevo->setGeometry(0, 0, px(1095), px(375));
    Label1 = new QLabel(QStringLiteral("CONSULTA"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(calibri);
    Label1->setAutoFillBackground(true);
    QPalette banda = Label1->palette();
    banda.setColor(QPalette::Window, QColor(255, 192, 128));
    Label1->setPalette(banda);
    Label1->setGeometry(px(1080), 0, px(6135), px(375));
    CmdTodos = boton(this, QStringLiteral("CmdTodos"), QStringLiteral("&Marcar"));
    CmdTodos->setFont(calibri);
    CmdTodos->setGeometry(px(1680), 0, px(1455), px(375));

    // Holds the search boxes and the list together, so moving this one panel scrolls both and
    // keeps each box above its column. It must exist before cajaBusqueda runs, which creates the
    // boxes inside it.
    picFields = new QWidget(this);
    picFields->setObjectName(QStringLiteral("picFields"));
    picFields->setGeometry(0, px(360), px(7200), px(4215));
    cajaBusqueda(0);
    ListView1 = new widgets::ListView(picFields);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(0, px(360), px(7335), px(3495));
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->header()->setStretchLastSection(false); // widths are the columns' own, saved as they are

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setGeometry(0, px(4200), px(7215), HScroll1->sizeHint().height());
    HScroll1->setSingleStep(480);
    HScroll1->setPageStep(480);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::NoFrame);
    Frame1->setGeometry(px(15), px(4560), px(7080), px(375));
    CmdAceptar = boton(Frame1, QStringLiteral("CmdAceptar"), QStringLiteral("&Aceptar"));
    CmdAceptar->setDefault(true);
    CmdAceptar->setGeometry(px(323), 0, px(kAnchoBoton), px(375));
    cmdCancelar = boton(Frame1, QStringLiteral("cmdCancelar"), QStringLiteral("&Cancelar"));
    cmdCancelar->setProperty("Cancel", true);
    cmdCancelar->setGeometry(px(2760), 0, px(kAnchoBoton), px(375));
    CmdNueva = boton(Frame1, QStringLiteral("CmdNueva"), QStringLiteral("&Nueva Busqueda"));
    CmdNueva->setGeometry(px(5160), 0, px(kAnchoBoton), px(375));

    resize(px(7245), px(5115));

    connect(CmdAceptar, &QPushButton::clicked, this, &Lib_FrmCons3::CmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &Lib_FrmCons3::cmdCancelar_Click);
    connect(CmdNueva, &QPushButton::clicked, this, &Lib_FrmCons3::CmdNueva_Click);
    connect(CmdNuevo, &QPushButton::clicked, this, &Lib_FrmCons3::CmdNuevo_Click);
    connect(CmdTodos, &QPushButton::clicked, this, &Lib_FrmCons3::CmdTodos_Click);
    connect(ListView1, &widgets::ListView::ColumnClick, this, &Lib_FrmCons3::ListView1_ColumnClick);
    connect(ListView1, &widgets::ListView::DblClick, this, &Lib_FrmCons3::CmdAceptar_Click);
    // The scroll bar counts in twips while the panel moves in pixels, hence the conversion.
    // Distribuir keeps the panel's current x, so a resize does not undo the scroll.
    connect(HScroll1, &QScrollBar::valueChanged, this,
            [this](int valor) { picFields->move(-px(valor), picFields->y()); });

    // These controls send their key events through eventFilter, which is how F12 works from any of
    // them. The search boxes are not listed because cajaBusqueda registers each one when it
    // creates it.
    for (QWidget* w : {static_cast<QWidget*>(CmdNuevo), static_cast<QWidget*>(CmdTodos),
                       static_cast<QWidget*>(ListView1), static_cast<QWidget*>(CmdAceptar),
                       static_cast<QWidget*>(cmdCancelar), static_cast<QWidget*>(CmdNueva)})
        vigilar(w);
}

// The child widgets are deleted later, by the base class destructor, so the list can still be
// asked for its column widths here. A failed save ends in a message, since an exception must not
// leave a destructor.
Lib_FrmCons3::~Lib_FrmCons3() {
    UsarUDBC = false;
    try {
        GrabarAnchosColumnas();
        ListView1->ClearItems();
    } catch (const platform::VbError& e) {
        platform::MsgBox(e.description(), platform::mb::Critical, QStringLiteral("Aviso al Operador"));
    }
}

int Lib_FrmCons3::px(int tw) const {
    return widgets::twipsToPixels(tw, this);
}
int Lib_FrmCons3::twips(int p) const {
    return widgets::pixelsToTwips(p, this);
}

void Lib_FrmCons3::vigilar(QWidget* control) {
    control->installEventFilter(this);
}

// Returns the search box for a zero-based column, creating those missing up to that index. Boxes
// are never removed: a query with fewer columns just hides the surplus, so the pointers and the
// index captured by each connection stay valid between loads.
QComboBox* Lib_FrmCons3::cajaBusqueda(int indice) {
    while (static_cast<int>(CmbSearch.size()) <= indice) {
        const int i = static_cast<int>(CmbSearch.size());
        auto* caja = new QComboBox(picFields);
        // All boxes share this object name, which is how eventFilter recognises them; the Index
        // property tells them apart.
        caja->setObjectName(QStringLiteral("CmbSearch"));
        caja->setProperty("Index", i);
        caja->setEditable(true);
        // Without this, pressing Enter in the box would add the typed text to its drop-down list.
        caja->setInsertPolicy(QComboBox::NoInsert);
        caja->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
        caja->setGeometry(0, 0, px(1815), px(315));
        if (i > 0) setTabOrder(CmbSearch.back(), caja);
        connect(caja, &QComboBox::editTextChanged, this, [this, i] { tipeo(i); });
        // Choosing an entry equal to the current text changes nothing, so editTextChanged stays
        // silent; this second signal makes the search run in that case too.
        connect(caja, &QComboBox::textActivated, this, [this, i] { tipeo(i); });
        vigilar(caja);
        // The editor inside an editable combo is a widget of its own that receives the typing, so
        // it needs the filter as well as the combo.
        vigilar(caja->lineEdit());
        CmbSearch.push_back(caja);
    }
    return CmbSearch[static_cast<size_t>(indice)];
}

// --- What the request uses -------------------------------------------------------------------

void Lib_FrmCons3::cargar() {
    // The flag is set before loading, so the load runs once through here even if it stops half
    // way. Later reloads call Form_Load directly.
    if (m_cargada) return;
    m_cargada = true;
    Form_Load();
}

// Loads first so that there are rows to untick. mostrarModal then finds the load already done and
// shows the list without ticking the rows of ValoresDefault again.
void Lib_FrmCons3::desmarcarFilas() {
    cargar();
    for (int i = 1; i <= ListView1->ListItemsCount(); ++i)
        ListView1->ListItems(i)->setChecked(false);
}

void Lib_FrmCons3::mostrarModal() {
    cargar();
    enfocaAlAbrir();
    exec();
}

void Lib_FrmCons3::enfocaAlAbrir() {
    // The keys go to the list, never to a button: typing there writes into the current search box
    // (a blank too), the arrows move the selection and Enter chooses. A row is selected from the
    // start, so the first arrow moves from it and Enter has a row to choose.
    silencioso([&] {
        // With no rows there is nothing to move through, so the focus goes to the last used search
        // box, where F5 can start another query.
        if (ListView1->ListItemsCount() == 0) {
            cajaBusqueda(m_busquedaActual)->setFocus(Qt::OtherFocusReason);
            return;
        }
        widgets::ListItem* fila = ListView1->SelectedItem();
        if (!fila) {
            fila = ListView1->ListItems(1);
            ListView1->setSelectedItem(fila);
        }
        ListView1->EnsureVisible(fila);
        ListView1->setFocus(Qt::OtherFocusReason);
    });
}

void Lib_FrmCons3::setTitulo(const QString& titulo) {
    Label1->setText(titulo);
}

void Lib_FrmCons3::ocultarNuevaBusqueda() {
    CmdNueva->setVisible(false);
    Distribuir();
}

// Sets the list up with one column and no query, for rows that come through agregarFila. Boxes
// left from an earlier layout are hidden and only the first is shown, 50 twips narrower than its
// column, the same gap CalcularAncho leaves.
void Lib_FrmCons3::prepararColumnaUnica(const QString& titulo, bool casillas) {
    ListView1->ClearItems();
    ListView1->ClearColumnHeaders();
    ListView1->setCheckBoxes(casillas);
    ListView1->AddColumnHeader(titulo, 5000);
    m_campoUnico = titulo;
    for (QComboBox* c : CmbSearch)
        c->setVisible(false);
    QComboBox* caja = cajaBusqueda(0);
    caja->setProperty("campo", titulo);
    caja->setVisible(true);
    caja->setGeometry(0, 0, px(5000 - 50), px(315));
}

// Needs the column to be in place already. Form_Load empties the list before it looks at sql, so
// rows added before the first load are lost when that load runs.
void Lib_FrmCons3::agregarFila(const QString& texto, bool marcada) {
    widgets::ListItem* fila = ListView1->AddItem(QString(), texto);
    fila->setChecked(marcada);
}

void Lib_FrmCons3::setAnchoTwips(int tw) {
    resize(px(tw), height());
}

int Lib_FrmCons3::anchoPantallaTwips() const {
    const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without any screen a fixed width is returned, so CalcularAncho still has a limit to compare
    // with.
    return pantalla ? widgets::pixelsToTwips(pantalla->geometry().width(), this) : 19200;
}

int Lib_FrmCons3::anchoTwips() const {
    return twips(width());
}

// --- The load ---------------------------------------------------------------------------------

void Lib_FrmCons3::Form_Load() {
    platform::StepRunner pasos(tratamiento(QStringLiteral("FORM_LOAD")));
    bool fin = false;
    DB_Dll& base = gDB();
    // m_articulos only asks whether "articulos" appears somewhere in the query text. It switches
    // on the stock colours in Leer and the F12 report in eventFilter.
    const bool completa = pasos.run({
        [&] { m_articulos = contiene(sql, QStringLiteral("articulos")); },
        [&] {
            // Emptied on each load, because eleccion appends to these lists and does not clear
            // them.
            Valores = QVariantList{};
            Cantidades = QVariantList{};
        },
        [&] {
            ListView1->ClearItems();
            QFont letra = ListView1->font();
            letra.setBold(true);
            letra.setPointSize(10);
            ListView1->setFont(letra);
        },
        [&] {
            if (sql.trimmed().isEmpty()) {
                gFunciones().PreparaFormulario(this, false);
                // Tells this intended exit apart from a failed run: both leave completa false, but
                // only a failure gets the fallback style at the end.
                fin = true;
                throw platform::VbError(0, {}); // leaves quietly: nothing more to build
            }
        },
        [&] { sql += QLatin1Char(' '); },
        [&] {
            // Takes the word after the first "from" as the table. In "select * from VT_CLIENTES
            // where", "from" is at 9, the search for a blank starts at 14 and finds 25, and the
            // trimmed middle is VT_CLIENTES. The blank added to sql in the previous step ends the
            // name when the table is the last word.
            const qsizetype p = sql.indexOf(QStringLiteral("from"), 0, Qt::CaseInsensitive);
            if (p < 0) {
                m_tabla.clear();
                return;
            }
            const qsizetype q = sql.indexOf(QLatin1Char(' '), p + 5);
            m_tabla = q < 0 ? sql.mid(p + 4).trimmed() : sql.mid(p + 4, q - (p + 4)).trimmed();
        },
        [&] {
            // Only the first load sets this, so CmdNueva_Click can return to the query as it was
            // before any F5 search narrowed it.
            if (m_primeraConsulta.isEmpty()) m_primeraConsulta = sql;
            m_cabeza = sql;
        },
        [&] {
            base.AbrirRecordset(QString(sql), m_rs, nullptr, db::adOpenForwardOnly, db::adLockReadOnly, -1,
                                true);
        },
        [&] { ListView1->setCheckBoxes(CheckBoxes); },
        [&] { Encolumnar(); },
        [&] { Leer(1, 0); },
        [&] { ListView1->setSorted(OrdenarPorLwv); },
        [&] {
            if (FiltroInicial.trimmed().isEmpty()) return;
            cajaBusqueda(0)->setEditText(FiltroInicial);
            tipeo(0); // also when the box already held the text
        },
        [&] {
            // The rows are already copied into the list, so the recordset can be released before
            // the widths are worked out.
            base.CierraRecordset(m_rs);
            m_rs = db::Recordset();
        },
        // Widths the clerk saved for this table win over the fitted ones.
        [&] { AnchosAlContenido(); },
        [&] { LeerAnchosColumnas(); },
        [&] { CalcularAncho(); },
        [&] { gFunciones().PreparaFormulario(this, false); },
    });
    if (!completa && !fin) ModGlobal::AplicaEstiloFormulario(this, true, -1);
}

// Rebuilds the columns and their search boxes from the open recordset. Errors are shown here and
// go no further, so the caller sees this step as finished either way.
void Lib_FrmCons3::Encolumnar() {
    ListView1->ClearColumnHeaders();
    try {
        if (m_rs.State() != db::adStateOpen)
            throw platform::VbError(
                3704, QStringLiteral("La operación no está permitida si el objeto está cerrado."));
        const bool articulos = contiene(sql, QStringLiteral("V_MA_ARTICULOS")) ||
                               contiene(sql, QStringLiteral("STK_MA_ARTICULOS"));
        static const QRegularExpression precio(QStringLiteral("^PRECIO([1-8])$"),
                                               QRegularExpression::CaseInsensitiveOption);
        // A reload may bring fewer fields than the last query, so all boxes are hidden first and
        // the loop shows those in use.
        for (QComboBox* c : CmbSearch)
            c->setVisible(false);
        for (int b = 0; b < m_rs.fieldCount(); ++b) {
            const db::Field campo = m_rs.Fields(b);
            long w = campo.DefinedSize();
            // Amounts and numerics take a fixed 12 characters in place of the size the field
            // reports.
            if (campo.Type() == db::adtype::Currency || campo.Type() == db::adtype::Numeric) w = 12;
            QComboBox* caja = cajaBusqueda(b);
            // The real field name is stored on the box because the heading may differ from it;
            // busquedaF5 builds its condition with this name.
            caja->setProperty("campo", campo.Name());
            caja->setVisible(true);
            if (w >= 60) w = 60;
            QString titulo = tituloColumna(campo.Name());
            if (articulos) {
                const QRegularExpressionMatch m = precio.match(campo.Name());
                // In article queries a column such as PRECIO3 takes its heading from the setting
                // NOM_PCLASE3. IndiceColumna then finds it only by that heading.
                if (m.hasMatch()) titulo = lookup::Cfg(QStringLiteral("NOM_PCLASE") + m.captured(1));
            } else if (igual(ValoresDefault, QStringLiteral("@10"))) {
                // Added after the limit of 60, so a 20-character field gets 30 and a long one can
                // reach 70.
                w += 10;
            }
            // The width is that of a run of X's in the dialog's font. A negative size counts as
            // zero, since a string cannot have a negative length.
            const int ancho =
                widgets::textWidthTwips(font(), QString(static_cast<int>(std::max(0L, w)), u'X'), this);
            ListView1->AddColumnHeader(titulo, ancho);
        }
    } catch (const platform::VbError& e) {
        platform::MsgBox(e.description());
    }
}

// Chooses the row's colour by comparing stock with the reorder point, and returns an empty string
// when the query lacks either field. With a point of 10, a stock of 15 gives StkNivel2 and 4 gives
// StkNivel3, while exactly 10 falls to StkNivel4. With a point of 0, a stock of 5 gives StkNivel1
// and 0 gives StkNivel4.
QString Lib_FrmCons3::colorStock() {
    if (!m_rs.hasField(QStringLiteral("PUNTOPEDIDO")) || !m_rs.hasField(QStringLiteral("Stock"))) return {};
    const ExtFunciones& f = gFunciones();
    // An empty value is no stock and no reorder point, not an error.
    const auto punto = f.LeeNumero(f.CampoATexto(m_rs.Fields(QStringLiteral("PUNTOPEDIDO")).Value()));
    const auto stock = f.LeeNumero(f.CampoATexto(m_rs.Fields(QStringLiteral("Stock")).Value()));
    if (!punto || !stock)
        throw platform::VbError(platform::err::TypeMismatch, QStringLiteral("No coinciden los tipos"));
    const platform::Currency cero;
    QVariant color;
    if (*punto == cero && *stock > cero)
        color = StkNivel1;
    else if (*punto > cero && *stock > *punto)
        color = StkNivel2;
    else if (*punto > cero && *stock < *punto)
        color = StkNivel3;
    else
        color = StkNivel4;
    return color.toString();
}

// Copies each record into a list row. Every record runs as a group of steps, with MoveNext last;
// when a group reports that it did not go through, reading stops and the rows added so far stay.
void Lib_FrmCons3::Leer(long, int) {
    if (m_rs.State() != db::adStateOpen)
        throw platform::VbError(3704,
                                QStringLiteral("La operación no está permitida si el objeto está cerrado."));
    if (m_rs.Bof() && m_rs.Eof()) return;
    const ExtFunciones& f = gFunciones();
    const QStringList marcados = valoresMarcados(ValoresDefault);
    platform::StepRunner pasos(tratamiento(QStringLiteral("Leer")));
    while (!m_rs.Eof()) {
        // Both are declared outside the steps because one step sets them and later ones use them;
        // the steps that need fila check it for null.
        QString color;
        widgets::ListItem* fila = nullptr;
        const bool sigue = pasos.run({
            [&] {
                if (m_articulos) color = colorStock();
            },
            [&] { fila = ListView1->AddItem(QString(), textoCelda(m_rs.Fields(0)).trimmed()); },
            [&] {
                if (!CheckBoxes || !fila || !m_rs.hasField(CampoDevuelto)) return;
                const QVariant v = m_rs.Fields(CampoDevuelto).Value();
                // A null value cannot match a default, so its row stays unticked.
                if (v.isNull() || !v.isValid()) return;
                const QString valor = f.CampoATexto(v).trimmed();
                for (const QString& m : marcados)
                    if (igual(m, valor)) fila->setChecked(true);
            },
            [&] {
                if (!fila) return;
                // Field 0 is the row's own text, so field i goes to subitem i, the same numbering
                // Busqueda uses.
                for (int i = 1; i < m_rs.fieldCount(); ++i)
                    fila->setSubItems(i, f.FormatoCodigo(textoCelda(m_rs.Fields(i)), 0));
                if (igual(MuestraStock, QStringLiteral("SI")) && m_articulos && !color.trimmed().isEmpty()) {
                    fila->setBold(true);
                    // The colour travels as text. If it is not a number the row is still bold but
                    // keeps its normal colour.
                    bool esNumero = false;
                    const double valor = color.trimmed().toDouble(&esNumero);
                    if (esNumero) fila->setForeColor(widgets::vbColor(static_cast<long>(valor)));
                }
            },
            [&] { m_rs.MoveNext(); },
        });
        if (!sigue) return;
    }
}

QString Lib_FrmCons3::archivoAnchos() {
    return platform::paths::findCaseInsensitive(
        platform::paths::dataFile(QStringLiteral("CONSULTASLEN.BXW")));
}

// Applies the widths saved for m_tabla, if any. It runs after AnchosAlContenido so that the saved
// values prevail, and before CalcularAncho, which sizes the window and places the boxes from the
// result.
void Lib_FrmCons3::LeerAnchosColumnas() {
    QString archivo = archivoAnchos();
    if (!QFileInfo::exists(archivo)) {
        // A file shipped with the program is read until the first one is saved.
        archivo = platform::paths::findCaseInsensitive(
            platform::paths::joinPath(platform::paths::programFolder(), QStringLiteral("CONSULTASLEN.BXW")));
        if (!QFileInfo::exists(archivo)) return;
    }
    // The new name is stored in m_tabla itself, so it is also the one GrabarAnchosColumnas writes
    // and CmdNuevo_Click compares.
    if (igual(m_tabla, QStringLiteral("Stk_ma_articulos"))) m_tabla = QStringLiteral("VT_MA_ARTICULOS");
    // A file that cannot be read as text is named once; the columns keep their widths.
    const platform::texto::Archivo leido = platform::texto::Lee(archivo, {}, platform::kLimiteArchivoTexto);
    if (!leido.ok) {
        platform::files::avisaUnaVez(archivo, leido.aviso);
        return;
    }
    const QStringList& lineas = leido.lineas;
    for (const QString& linea : lineas) {
        QString tabla, anchos;
        // The loop does not stop at the first match, so if a table appears twice the later record
        // prevails.
        if (!leerRegistro(linea, tabla, anchos) || !igual(tabla, m_tabla)) continue;
        for (int c = 1; c <= ListView1->ColumnHeadersCount(); ++c) {
            // Widths are cut off the front one by one: "1200|900|" gives 1200 to the first column
            // and 900 to the second, and a third finds no bar and keeps its width.
            const qsizetype barra = anchos.indexOf(u'|');
            if (barra < 0) break; // fewer widths than columns: the rest stay
            const int ancho = static_cast<int>(valorCelda(anchos.left(barra)));
            ListView1->setColumnHeaderWidth(c - 1, ancho);
            QComboBox* caja = cajaBusqueda(c - 1);
            caja->resize(px(ancho), caja->height());
            caja->move(ListView1->header()->sectionPosition(c - 1), caja->y());
            anchos = anchos.mid(barra + 1);
        }
    }
}

void Lib_FrmCons3::AnchosAlContenido() {
    // A column reads whole: as wide as its heading and its widest value, up to 60 characters. A
    // computed column (the cheques' due date and key) reports no size that would give it room.
    const int tope = widgets::textWidthTwips(ListView1->font(), QString(60, u'X'), this);
    for (int c = 0; c < ListView1->ColumnHeadersCount(); ++c) {
        const int actual = ListView1->ColumnHeaderWidth(c);
        if (actual <= 0) continue; // a hidden column stays hidden
        // Columns only grow here. With a current width of 900, a needed 1500 widens the column and
        // a needed 700 leaves it at 900.
        const int necesario = std::min(tope, widgets::pixelsToTwips(ListView1->ColumnContentsWidth(c), this));
        if (necesario > actual) ListView1->setColumnHeaderWidth(c, necesario);
    }
}

// Places each box over its column and fits the dialog to the sum of the widths. Columns of 3000
// and 2000 give a total of 5000, a list of 5360 and a dialog of 5640 twips. On a screen of 19200,
// a total of 20000 would not fit, so the dialog takes 18720 and the scroll bar serves for the
// rest.
void Lib_FrmCons3::CalcularAncho() {
    int total = 0;
    for (int c = 1; c <= ListView1->ColumnHeadersCount(); ++c) {
        const int ancho = ListView1->ColumnHeaderWidth(c - 1);
        QComboBox* caja = cajaBusqueda(c - 1);
        // The box is 50 twips narrower than its column. For a column of zero width the lower limit
        // keeps the box at zero instead of a negative size.
        caja->setGeometry(ListView1->header()->sectionPosition(c - 1) + ListView1->x(), 0,
                          px(std::max(0, ancho - 50)), caja->height());
        total += ancho;
    }
    m_anchoListaTw = total + 360;
    ListView1->resize(px(m_anchoListaTw), ListView1->height());
    picFields->resize(px(total + 360), picFields->height());
    HScroll1->resize(px(total), HScroll1->height());
    const int panel = total + 360;
    HScroll1->setMaximum(panel > 32700 ? 32700 : static_cast<int>(std::lround((panel + 480) * 0.6)));
    const int pantalla = anchoPantallaTwips();
    const int ancho = m_anchoListaTw + 360 >= pantalla ? pantalla - 480 : m_anchoListaTw + 280;
    resize(px(ancho), height());
    // Called explicitly because resize sends no immediate resize event while the dialog is hidden,
    // nor when the size does not change.
    Distribuir();
}

void Lib_FrmCons3::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    Distribuir();
}

// Lays out the panel, list, scroll bar and buttons from the current window size, working in twips.
// For a height of 5115 the panel gets 4260, the list 3285, and the button frame starts at 4220. It
// depends only on the window size, the present offsets and whether CmdNueva is hidden, so it can
// be called repeatedly.
void Lib_FrmCons3::Distribuir() {
    silencioso([&] {
        const int W = twips(width()), H = twips(height());
        const int marco = 375;
        const int alturaPanel = H - marco - 480;
        picFields->setGeometry(picFields->x(), picFields->y(), px(W - 120), px(alturaPanel));
        ListView1->setGeometry(ListView1->x(), ListView1->y(), px(W - 120 - 20),
                               px(alturaPanel - marco - 600));
        Frame1->setGeometry(0, px(H - marco - 520), px(W), px(marco));
        const int alturaBarra = twips(HScroll1->height());
        HScroll1->setGeometry(HScroll1->x(), px(alturaPanel - alturaBarra - 120), px(W - 120),
                              HScroll1->height());
        // Widths start from the design every time, so resizing never shrinks the buttons for good.
        int aceptar = kAnchoBoton, cancelar = kAnchoBoton;
        int izqAceptar = 100, izqCancelar = (W - cancelar) / 2, izqNueva = W - (cancelar + 150);
        // isHidden is true only after an explicit hide. A test on isVisible would also fail for
        // each button while the dialog itself is not yet shown.
        if (CmdNueva->isHidden()) {
            // Two full buttons plus margins need 3790 twips; below that both are halved to 847.
            // With more room they keep their size and Cancel moves to the right, into the place of
            // the hidden button.
            if (aceptar + cancelar + 400 > W) {
                aceptar = aceptar / 2;
                cancelar = aceptar;
                izqCancelar = W - (cancelar + 150);
                izqNueva = izqCancelar;
            } else {
                izqCancelar = izqNueva;
            }
        }
        CmdAceptar->setGeometry(px(izqAceptar), 0, px(aceptar), px(marco));
        cmdCancelar->setGeometry(px(izqCancelar), 0, px(cancelar), px(marco));
        CmdNueva->setGeometry(px(izqNueva), 0, px(kAnchoBoton), px(marco));
        Label1->resize(px(twips(ListView1->width()) - twips(CmdNuevo->width())), Label1->height());
    });
}

// --- Search boxes -----------------------------------------------------------------------------

bool Lib_FrmCons3::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const int codigo = widgets::keyCode(tecla);
        // Key preview: F12 reports a missing article whatever control has the focus.
        if (codigo == 123 && m_articulos) {
            reportarFaltante();
            return true;
        }
        QObject* caja = objeto;
        // The event may come from the combo or from the editor inside it, so both are resolved to
        // the combo, which carries the name and the Index.
        if (auto* edit = qobject_cast<QLineEdit*>(objeto); edit && qobject_cast<QComboBox*>(edit->parent()))
            caja = edit->parent();
        if (auto* combo = qobject_cast<QComboBox*>(caja);
            combo && combo->objectName() == QLatin1String("CmbSearch")) {
            int c = codigo;
            CmbSearch_KeyDown(combo->property("Index").toInt(), c);
            return c == 0;
        }
        if (objeto == ListView1) {
            int c = codigo;
            ListView1_KeyDown(c, widgets::shiftState(tecla->modifiers()));
            return c == 0;
        }
    } else if (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut) {
        QObject* caja = objeto;
        if (auto* edit = qobject_cast<QLineEdit*>(objeto); edit && qobject_cast<QComboBox*>(edit->parent()))
            caja = edit->parent();
        if (auto* combo = qobject_cast<QComboBox*>(caja);
            combo && combo->objectName() == QLatin1String("CmbSearch")) {
            const bool entra = evento->type() == QEvent::FocusIn;
            // Remembered after the focus leaves, so that keys typed on the list go to the box used
            // last.
            if (entra) m_busquedaActual = combo->property("Index").toInt();
            QPalette p = combo->palette();
            p.setColor(QPalette::Base, entra ? QColor(0, 255, 255) : QColor(Qt::white));
            combo->setPalette(p);
            combo->lineEdit()->setPalette(p);
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void Lib_FrmCons3::CmbSearch_KeyDown(int indice, int& KeyCode) {
    switch (KeyCode) {
    case 40:
    case 38:
    case 34:
    case 33: {
        // A copy is passed, so KeyCode keeps its value and the key is not reported as used, even
        // though the focus moves to the list.
        int codigo = KeyCode;
        ListView1_KeyDown(codigo, 0);
        ListView1->setFocus();
        return;
    }
    case 116:
        KeyCode = 0;
        busquedaF5(indice);
        return;
    default:
        return;
    }
}

// Narrows the current query with the text of one box and loads again. Each search builds on the
// previous one, because sql keeps the new condition until CmdNueva_Click restores the first query.
void Lib_FrmCons3::busquedaF5(int indice) {
    QComboBox* caja = cajaBusqueda(indice);
    const QString columna = caja->property("campo").toString();
    QString cabeza = m_cabeza, cola;
    silencioso([&] {
        // The condition has to go before any "order by" or "group by", so the query is cut there.
        // "group by" is looked for second because it comes earlier in the statement, and its tail
        // already contains the "order by".
        const qsizetype orden = sql.indexOf(QStringLiteral("order by"), 0, Qt::CaseInsensitive);
        if (orden >= 0) {
            cola = sql.mid(orden);
            cabeza = sql.left(orden);
        }
        const qsizetype grupo = sql.indexOf(QStringLiteral("group by"), 0, Qt::CaseInsensitive);
        if (grupo >= 0) {
            cola = sql.mid(grupo);
            cabeza = sql.left(grupo);
        }
    });
    QString prefijo;
    // When the query qualifies its columns with an article table, the searched column gets the
    // same prefix, since a bare name could be ambiguous in a join.
    if (contiene(cabeza, QStringLiteral("stk_ma_articulos."))) prefijo = QStringLiteral("stk_ma_articulos.");
    if (contiene(cabeza, QStringLiteral("v_ma_articulos."))) prefijo = QStringLiteral("v_ma_articulos.");
    const QString union_ =
        contiene(sql, QStringLiteral("where")) ? QStringLiteral(" and ") : QStringLiteral(" where ");
    // The typed text goes in as one literal, apostrophes doubled.
    if (CfgUsaConsultaLIKE) {
        QString patron = caja->currentText();
        // Blanks become wildcards too: "pan int" searches for '%pan%int%', both words in that
        // order anywhere in the field.
        patron.replace(u' ', u'%');
        sql = cabeza + union_ + prefijo + columna + QStringLiteral(" like ") +
              db::sqlLiteral(QStringLiteral("%") + patron + QStringLiteral("%")) + QLatin1Char(' ') + cola;
    } else {
        QString texto = caja->currentText();
        // Here the text must match from the start of the field, and the user may type an asterisk
        // as a wildcard: "pan*int" becomes 'pan%int%'.
        texto.replace(u'*', u'%');
        caja->setEditText(texto);
        sql = cabeza + union_ + prefijo + columna + QStringLiteral(" like ") +
              db::sqlLiteral(texto + QStringLiteral("%")) + QLatin1Char(' ') + cola;
    }
    caja->setEditText(QString());
    m_cabeza = sql;
    Form_Load();
}

// Moves the selection to the first row that matches the box. When nothing matches, the selection
// stays where it was.
void Lib_FrmCons3::tipeo(int indice) {
    silencioso([&] {
        const int fila = Busqueda(indice, cajaBusqueda(indice)->currentText().trimmed());
        if (fila == 0) return;
        widgets::ListItem* item = ListView1->ListItems(fila);
        ListView1->setSelectedItem(item);
        ListView1->EnsureVisible(item);
    });
}

// Returns the one-based number of the first row whose cell begins with the text, ignoring case, or
// 0 when there is none. The column is zero-based, with 0 for the row's own text. An empty text
// matches the first row, so clearing a box selects the top of the list.
int Lib_FrmCons3::Busqueda(int columna, const QString& texto) const {
    const QString buscado = texto.trimmed();
    for (int i = 1; i <= ListView1->ListItemsCount(); ++i) {
        const widgets::ListItem* fila = ListView1->ListItems(i);
        const QString valor = columna <= 0 ? fila->Text() : fila->SubItems(columna);
        if (valor.trimmed().startsWith(buscado, Qt::CaseInsensitive)) return i;
    }
    return 0;
}

// --- Buttons ----------------------------------------------------------------------------------

void Lib_FrmCons3::CmdNueva_Click() {
    // Discards the conditions added by F5 searches. The three steps are separate so that a failure
    // in one does not prevent the next.
    silencioso([&] { sql = m_primeraConsulta; });
    silencioso([&] { Form_Load(); });
    silencioso([&] { cajaBusqueda(0)->setFocus(); });
}

// Resets Valores and CmpsDevueltos to no value at all, so the caller can tell a cancelled form
// from an accepted one with nothing chosen, where Valores is an empty list.
void Lib_FrmCons3::cmdCancelar_Click() {
    ValorDevuelto = QString();
    CmpsDevueltos.reset();
    Valores.reset();
    done(QDialog::Rejected);
}

// Qt calls this for the Escape key, so Escape clears the results just as the button does.
void Lib_FrmCons3::reject() {
    cmdCancelar_Click();
}

void Lib_FrmCons3::CmdTodos_Click() {
    for (int i = 1; i <= ListView1->ListItemsCount(); ++i) {
        widgets::ListItem* fila = ListView1->ListItems(i);
        // Inverts each row's tick instead of ticking them all, so a second click restores the
        // earlier state.
        fila->setChecked(!fila->Checked());
    }
}

void Lib_FrmCons3::CmdNuevo_Click() {
    const lookup::ui::ProgramasMantenimiento& p = lookup::ui::programasMantenimiento();
    const QString tabla = m_tabla.trimmed();
    // By default the general tables program is called with the table's name. The known tables
    // below have their own program. Customers and suppliers share one, told apart by the parameter
    // "1" or "0", and the others get an empty parameter.
    QString programa = p.tablas, parametro = m_tabla;
    if (igual(tabla, QStringLiteral("VT_CLIENTES"))) {
        programa = p.clientesProveedores;
        parametro = QStringLiteral("1");
    } else if (igual(tabla, QStringLiteral("VT_PROVEEDORES"))) {
        programa = p.clientesProveedores;
        parametro = QStringLiteral("0");
    } else if (igual(tabla, QStringLiteral("V_TA_Tecnicos"))) {
        programa = p.tecnicos;
        parametro.clear();
    } else if (igual(tabla, QStringLiteral("V_TA_VENDEDORES"))) {
        programa = p.vendedores;
        parametro.clear();
    } else if (igual(tabla, QStringLiteral("V_MA_ARTICULOS")) ||
               igual(tabla, QStringLiteral("VT_MA_ARTICULOS"))) {
        programa = p.articulos;
        parametro.clear();
    }
    silencioso([&] {
        QString comando = QStringLiteral("SHELL:") + programa;
        long proceso = 0;
        ModGlobal::MenuExes(comando, parametro, proceso);
    });
}

void Lib_FrmCons3::reportarFaltante() {
    widgets::ListItem* fila = ListView1->SelectedItem();
    if (!fila) return; // nothing selected: nothing to report
    // If the query has no such column, IndiceColumna gives 0 and celda an empty text, so the
    // question appears with that part blank.
    const QString codigo = celda(fila, IndiceColumna(QStringLiteral("idarticulo"))).trimmed();
    const QString descripcion = celda(fila, IndiceColumna(QStringLiteral("Descripcion"))).trimmed();
    const int r = platform::MsgBox(QStringLiteral("Desea informar el articulo ") + codigo + QLatin1Char(' ') +
                                       descripcion + QStringLiteral("\r\ncomo un faltante de stock?"),
                                   platform::mb::YesNo | platform::mb::Question, QStringLiteral("Atención!"));
    if (r != platform::mb::Yes) return;
    QString usuario = ModGlobal::gUsuarioSistema;
    if (usuario.isEmpty()) usuario = gDB().gUsuario;
    // This layout is the one CONVERT style 120 expects in SQL Server, so the stored moment does
    // not depend on the server's language or date order.
    const QString momento = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString sentencia =
        QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values(") +
        QStringLiteral("CONVERT(DATETIME, ") + db::sqlLiteral(momento) + QStringLiteral(", 120),") +
        db::sqlLiteral(gFunciones().FormatoCodigo(codigo, 25)) + QLatin1Char(',') +
        db::sqlLiteral(descripcion) + QLatin1Char(',') + db::sqlLiteral(usuario) + QLatin1Char(')');
    silencioso([&] { gDB().EjecutaConsultaSQL(sentencia); });
}

// --- Columns, keys, the choice ----------------------------------------------------------------

int Lib_FrmCons3::IndiceColumna(const QString& nombre) const {
    const QString buscado = nombre.trimmed();
    for (int c = 1; c <= ListView1->ColumnHeadersCount(); ++c)
        if (igual(ListView1->ColumnHeaderText(c - 1).trimmed(), buscado)) return c;
    return 0;
}

QString Lib_FrmCons3::celda(widgets::ListItem* fila, int columna) const {
    if (!fila || columna <= 0) return {};
    return columna == 1 ? fila->Text() : fila->SubItems(columna - 1);
}

// Unlike celda, this makes no checks: the row must not be null and the column must be 1 or more.
// cantidad verifies both before it calls.
void Lib_FrmCons3::setCelda(widgets::ListItem* fila, int columna, const QString& texto) {
    if (columna == 1)
        fila->setText(texto);
    else
        fila->setSubItems(columna - 1, texto);
}

void Lib_FrmCons3::ListView1_ColumnClick(int columna) {
    silencioso([&] {
        ListView1->setSortKey(columna);
        // The direction flips on every click, also when the click is on a different column from
        // the last one.
        ListView1->setSortOrder(ListView1->SortOrder() == 0 ? 1 : 0);
        ListView1->setSorted(true);
    });
    const QString titulo = ListView1->ColumnHeaderText(columna);
    if (contiene(titulo, QStringLiteral("fecha")) || contiene(titulo, QStringLiteral("VENCIMIENTO")))
        OrdenarPorFecha(titulo);
}

// Orders by a date column in the database rather than in the list, by loading again with an "order
// by" added. A query that already contains "order" is reloaded as it stands.
void Lib_FrmCons3::OrdenarPorFecha(const QString& titulo) {
    const QString copia = sql;
    silencioso([&] {
        if (!contiene(sql, QStringLiteral("order"))) {
            // The list's own sorting must be off, and stay off through Form_Load, which applies
            // OrdenarPorLwv after reading; otherwise the list would rearrange the order the
            // database gave.
            ListView1->setSorted(false);
            ListView1->setSortKey(0);
            OrdenarPorLwv = false;
            sql += QStringLiteral(" order by ") + titulo;
            if (igual(titulo, QStringLiteral("fechahorafinromaneo"))) sql += QStringLiteral(" desc ");
        }
    });
    silencioso([&] { Form_Load(); });
    // The added "order by" is dropped from sql after the load. If it stayed, the check above would
    // find it and a click on another date column could no longer change the order.
    sql = copia;
}

// Handles keys pressed on the list: it chooses the row, changes quantities, or passes typed
// characters to the search box last used. KeyCode is set to 0 for keys consumed here; a code that
// no branch takes goes on to the list unchanged.
void Lib_FrmCons3::ListView1_KeyDown(int& KeyCode, int Shift) {
    const int codigo = KeyCode;
    platform::StepRunner pasos(tratamiento(QStringLiteral("ListView1_KeyDown")));
    // Changing the box's text fires tipeo, so each key typed on the list also moves the selection.
    // The focus goes to the box, which receives the following keys itself. Deleting from an empty
    // box changes nothing.
    auto escribe = [&](const QString& caracteres, bool borra) {
        KeyCode = 0;
        QComboBox* caja = cajaBusqueda(m_busquedaActual);
        QString texto = caja->currentText();
        if (borra)
            texto.chop(1);
        else
            texto += caracteres;
        caja->setEditText(texto);
        caja->setFocus();
    };
    if (codigo == 32 && CheckBoxes) return; // the list ticks the row itself
    if (codigo == 13) {
        KeyCode = 0; // the default button must not run the choice a second time
        CmdAceptar_Click();
        return;
    }
    // The quantity keys count only when UsaCantidades is set: 45 with Shift asks for the amount,
    // 45 alone adds one and 46 takes one away. Otherwise these codes match no later branch and
    // reach the list.
    if (codigo == 45 && Shift == 1 && UsaCantidades) {
        KeyCode = 0;
        pasos.run({[&] { cantidad(0); }});
        return;
    }
    if (codigo == 45 && Shift == 0 && UsaCantidades) {
        KeyCode = 0;
        pasos.run({[&] { cantidad(1); }});
        return;
    }
    if (codigo == 46 && Shift == 0 && UsaCantidades) {
        KeyCode = 0;
        pasos.run({[&] { cantidad(-1); }});
        return;
    }
    // Codes 96 to 105 are turned into the digits 0 to 9, so 99 writes "3".
    if (codigo >= 96 && codigo <= 105) return escribe(QString(QChar(u'0' + (codigo - 96))), false);
    if (codigo >= 106 && codigo <= 111) {
        // The position in this string is the code minus 106: 107 gives "+" and 111 gives "/". The
        // blank only holds the place of 108, which writes nothing, and 110 takes the workstation's
        // decimal separator in place of the point.
        static const QString operadores = QStringLiteral("*+ -./");
        QString c(operadores.at(codigo - 106));
        if (codigo == 110) c = QString(platform::RegionalSettings::current().decimalSeparator);
        if (codigo == 108) return;
        return escribe(c, false);
    }
    // Here the code is used as the character itself, so letters arrive as capitals (65 is "A").
    // Busqueda ignores case, so this does not affect the match.
    if ((codigo >= 47 && codigo <= 93)) return escribe(QString(QChar(codigo)), false);
    if (codigo == 8) return escribe({}, true);
    if (codigo == 32) return escribe(QStringLiteral(" "), false);
}

// Changes the quantity of the selected row: modo 0 asks for it, 1 and -1 step it. The tick follows
// the quantity, since eleccion returns only ticked rows when there are check boxes. Errors are
// thrown for the StepRunner in ListView1_KeyDown to handle.
void Lib_FrmCons3::cantidad(int modo) {
    const int columna = IndiceColumna(kCantidad);
    widgets::ListItem* fila = ListView1->SelectedItem();
    if (columna == 0) throw platform::VbError(5, QStringLiteral("La lista no tiene la columna ") + kCantidad);
    if (!fila) throw platform::VbError(91, QStringLiteral("No hay una fila seleccionada"));
    if (modo == 0) {
        const std::optional<QString> respuesta = platform::DialogService::instance().inputBox(
            QStringLiteral("Ingrese la Cantidad del Articulo..."), QStringLiteral("Carga de Datos"),
            celda(fila, columna));
        if (!respuesta) return; // Cancel leaves the row as it was
        bool ok = false;
        const auto numero = gFunciones().LeeNumero(*respuesta);
        // An answer that is not a number counts as 0, which writes a zero quantity and unticks the
        // row.
        const double valor = numero ? numero->toDouble() : 0;
        ok = valor > 0;
        setCelda(fila, columna, formatoCantidad(valor, 2));
        fila->setChecked(ok);
        return;
    }
    const double valor = valorCelda(celda(fila, columna)) + modo;
    if (modo > 0) {
        setCelda(fila, columna, formatoCantidad(valor, 1));
        // Taking one from "2,5" leaves "1,5" and then "0,5", with the tick unchanged; the next
        // step falls below zero, so the row is unticked and shows "0,00".
        fila->setChecked(true);
    } else if (valor <= 0) {
        fila->setChecked(false);
        setCelda(fila, columna, formatoCantidad(0, 2));
    } else {
        setCelda(fila, columna, formatoCantidad(valor, 1));
    }
}

void Lib_FrmCons3::CmdAceptar_Click() {
    // The button, Enter on the list and a double click all arrive here. The flag makes a second
    // call return at once while a choice is still being processed.
    if (m_enEleccion) return;
    m_enEleccion = true;
    eleccion();
    m_enEleccion = false;
}

// Collects the result and closes the form with Accepted, unless a step failed, in which case it
// stays open. With check boxes, each ticked row adds its CampoDevuelto cell to Valores. Without
// them, the selected row supplies CmpsDevueltos and ValorDevuelto. Having nothing ticked or
// selected still counts as accepted.
void Lib_FrmCons3::eleccion() {
    if (!Valores) Valores = QVariantList{};
    if (!Cantidades) Cantidades = QVariantList{};
    const int columnaCantidad = UsaCantidades ? IndiceColumna(kCantidad) : 0;
    // Adds to both lists together, so an entry in Cantidades belongs to the entry of Valores at
    // the same position. Without a quantity column, Cantidades gets nothing.
    auto agrega = [&](widgets::ListItem* fila, int columna) {
        Valores->append(celda(fila, columna)); // no such column: an empty value
        if (columnaCantidad > 0) Cantidades->append(valorCelda(celda(fila, columnaCantidad)));
    };
    platform::StepRunner pasos(tratamiento(QStringLiteral("CmdAceptar_Click")));
    bool oculta = true;
    if (CheckBoxes) {
        oculta = pasos.run({
            [&] {
                // With no field named, the first column is returned; the name is kept in
                // CampoDevuelto.
                if (CampoDevuelto.isEmpty()) CampoDevuelto = ListView1->ColumnHeaderText(0);
            },
            [&] {
                const int columna = IndiceColumna(CampoDevuelto);
                for (int i = 1; i <= ListView1->ListItemsCount(); ++i) {
                    widgets::ListItem* fila = ListView1->ListItems(i);
                    if (fila->Checked()) agrega(fila, columna);
                }
            },
        });
    } else {
        widgets::ListItem* fila = ListView1->SelectedItem();
        if (fila) {
            QString ultimo;
            bool agregado = false;
            oculta = pasos.run({
                [&] {
                    if (!CmpsDevueltos) return;
                    for (const QString& nombre : *CmpsDevueltos) {
                        // One value per requested field, in the order of CmpsDevueltos, all from
                        // the same row.
                        agrega(fila, IndiceColumna(nombre));
                        ultimo = Valores->back().toString();
                        agregado = true;
                    }
                },
                [&] {
                    if (!CampoDevuelto.trimmed().isEmpty()) {
                        ValorDevuelto = celda(fila, IndiceColumna(CampoDevuelto));
                        // With CmpsDevueltos set, agrega has already stored the quantity in the
                        // step before, so it is added here only in the other case.
                        if (!CmpsDevueltos && columnaCantidad > 0)
                            Cantidades->append(valorCelda(celda(fila, columnaCantidad)));
                    } else {
                        // With no CampoDevuelto, the single result is the last of the requested
                        // fields, or empty if none was requested.
                        ValorDevuelto = agregado ? ultimo : QString();
                    }
                },
            });
        }
    }
    if (oculta) done(QDialog::Accepted);
}

// Rewrites the width file with this table's record replaced and the other tables' records kept.
// Failures are thrown as VbError and shown by the destructor, which calls it.
void Lib_FrmCons3::GrabarAnchosColumnas() {
    if (!GrabarCfg) return;
    // The file that is there, in whatever letter case, is the one rewritten.
    const QString existente = archivoAnchos();
    const QString archivo = platform::files::existeNombre(existente)
                                ? existente
                                : platform::paths::dataFile(QStringLiteral("CONSULTASLEN.BXW"));
    const QString auxiliar = platform::paths::dataFile(QStringLiteral("CONSULTASLEN.AUX"));
    QStringList registros;
    platform::texto::Forma forma;
    if (platform::files::existeNombre(existente)) {
        // What cannot be read (no plain file, UTF-16, a NUL) is not replaced by one table's widths.
        const platform::texto::Archivo a = platform::texto::Lee(existente, {}, platform::kLimiteArchivoTexto);
        if (!a.ok) throw platform::VbError(75, a.aviso);
        forma = a.forma;
        for (const QString& linea : a.lineas) {
            QString tabla, anchos;
            // This table's old record is left out because the new one is added at the end, so the
            // table does not appear twice. Lines that are not records are not carried over.
            if (leerRegistro(linea, tabla, anchos) && !igual(tabla, m_tabla)) registros << linea;
        }
    }
    QString anchos;
    // A hidden column is saved as 0 and stays hidden next time, because LeerAnchosColumnas applies
    // the saved widths after the fitting.
    for (int c = 0; c < ListView1->ColumnHeadersCount(); ++c)
        anchos += QString::number(ListView1->ColumnHeaderWidth(c)) + QLatin1Char('|');
    registros << escribirRegistro(m_tabla, anchos);
    // In the form the file was read in (its BOM, its line end); every line ends.
    forma.finalConFin = true;
    const QByteArray texto = platform::texto::Compone(registros, forma);
    // Written whole and renamed into place: a failure keeps the old widths, and a link or special
    // file under the name stays as it is.
    QString aviso;
    if (!platform::files::grabaArchivoPropio(archivo, texto, &aviso)) throw platform::VbError(75, aviso);
    if (platform::files::motivoNoGrabable(auxiliar).isEmpty()) QFile::remove(auxiliar);
}

void Lib_FrmCons3::closeEvent(QCloseEvent* evento) {
    // Closing the window ends through done() and not through reject(), so cmdCancelar_Click does
    // not run and the result fields keep what they hold.
    QDialog::done(QDialog::Rejected);
    evento->accept();
}
