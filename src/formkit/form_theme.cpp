/*
 * Gives a form its colours, fonts, toolbar style and window icon from one numbered theme.
 * AplicaEstiloFormulario reads the settings through the functions held in fuenteEstilo(), which
 * leaves the theme number in gEstiloTema, then turns that number into a Paleta and paints the form
 * and its controls by kind. The values read are kept between calls and checked against file stamps
 * when the source names its files. Styling may run pending events unless a SinBombeoDeEventos is
 * alive, so callers must expect slots to run inside it.
 */
#include "formkit/form_theme.h"

#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/ui/themed_toolbar.h"
#include "platform/safe_files.h"
#include "platform/workstation.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <cmath>
#include <optional>
#include <vector>

namespace ModGlobal {

// Rewritten by entradasEstilo, so asking for the signature can change it as well as styling a
// form. It is not limited to 0..4: PaletaDeEstilo and EstiloBarra both have an answer for other
// values.
int16_t gEstiloTema = 0;

FuenteEstilo& fuenteEstilo() {
    // Built at the first call and returned by reference, so start-up can replace single functions
    // in place. The last two start empty, and while either is empty entradasEstilo reads the
    // settings again at every call.
    static FuenteEstilo f{
        [](const QString& section, const QString& key, const QString& def) {
            const QString file =
                platform::paths::findCaseInsensitive(platform::paths::dataFile("vk712ds.ini"));
            return platform::IniFile(file).read(section, key, def);
        },
        [] { return platform::workstation::userName(); },
        [] { return QString(); },
        [] { return 0; },
        {},
        {},
    };
    return f;
}

namespace {

enum class Tipo { Otro, Boton, Etiqueta, Texto, Check, Opcion, Combo, Lista, ListView, Grilla, Tab, Marco };

// qobject_cast also accepts subclasses, so a QTableWidget comes out as Grilla. Widgets that match
// nothing, such as spin boxes and toolbars, become Otro, which reglaFuente and reglaColor both
// leave alone.
Tipo tipoDe(const QWidget* w) {
    if (qobject_cast<const QPushButton*>(w)) return Tipo::Boton;
    if (qobject_cast<const QLabel*>(w)) return Tipo::Etiqueta;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w))
        return Tipo::Texto;
    if (qobject_cast<const QCheckBox*>(w)) return Tipo::Check;
    if (qobject_cast<const QRadioButton*>(w)) return Tipo::Opcion;
    if (qobject_cast<const QComboBox*>(w)) return Tipo::Combo;
    if (qobject_cast<const QTableView*>(w)) return Tipo::Grilla;
    if (qobject_cast<const QTreeView*>(w)) return Tipo::ListView;
    if (qobject_cast<const QListView*>(w)) return Tipo::Lista;
    if (qobject_cast<const QTabWidget*>(w)) return Tipo::Tab;
    if (qobject_cast<const QGroupBox*>(w)) return Tipo::Marco;
    return Tipo::Otro;
}

QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

// The platform's button face: what a frame inside a tab control shows.
QColor caraSistema() {
    return QApplication::palette().color(QPalette::Window);
}

// Parts of compound widgets (a combo's line edit, a table's header) are not controls of the form.
bool esControlDelForm(const QWidget* w, const QWidget* form) {
    // findChildren also descends into dialogs parented to the form; this keeps their controls out.
    // It also means that form must itself be a window, or no control would pass.
    if (w->window() != form) return false;
    // The whole chain of parents is checked, so a widget placed inside a table cell is left out
    // too. A page of a QTabWidget does not descend from its QTabBar, so the controls on it still
    // count.
    for (const QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTabBar*>(p) ||
            qobject_cast<const platform::ThemedToolbar*>(p))
            return false;
    }
    return !qobject_cast<const QHeaderView*>(w);
}

// The Disabled group is not written, so greyed controls keep their own look. With rellenar false
// the background filling stays as it was; it is not switched off.
void pintar(QWidget* w, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles,
            bool rellenar = false) {
    QPalette pal = w->palette();
    for (const auto& [role, color] : roles) {
        pal.setColor(QPalette::Active, role, color);
        pal.setColor(QPalette::Inactive, role, color);
    }
    w->setPalette(pal);
    if (rellenar) w->setAutoFillBackground(true);
}

// Leading number of a text, like the old Val: blanks skipped, optional sign, digits, one point.
std::optional<int16_t> estiloDeTexto(const QString& t) {
    QString s = t.trimmed();
    int i = 0;
    QString num;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) num += s[i++];
    bool punto = false;
    for (; i < s.size(); ++i) {
        if (s[i].isDigit())
            num += s[i];
        else if (s[i] == u'.' && !punto) {
            punto = true;
            num += s[i];
        } else
            break;
    }
    bool ok = false;
    double v = num.toDouble(&ok);
    // No digits, as in an empty text or a lone sign, counts as 0 and not as a failure. Otherwise
    // "3abc" gives 3, "2.5" gives 2 and "3.5" gives 4.
    if (!ok) v = 0;
    v = std::nearbyint(v); // the default rounding mode is half to even
    // Out of range, as with "40000", gives no value, and entradasEstilo then leaves the theme as
    // it was. The test comes before the cast because converting a double that does not fit is
    // undefined.
    if (v < -32768 || v > 32767) return std::nullopt;
    return static_cast<int16_t>(v);
}

// Returns the database's own spelling of the family, whatever case the settings use, or the
// system's general font when the family is not installed.
QString familiaDisponible(const QString& nombre) {
    for (const QString& f : QFontDatabase::families())
        if (f.compare(nombre, Qt::CaseInsensitive) == 0) return f;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

bool esEjecutableConfig() {
    return QFileInfo(QCoreApplication::applicationFilePath())
               .baseName()
               .compare(u"v_ta_config", Qt::CaseInsensitive) == 0;
}

// `familia` keeps what the font database answered for `fuente` over one form's controls: listing
// its families was most of the styling of a small window.
void reglaFuente(QWidget* w, Tipo tipo, const QString& fuente, double tamano, std::optional<QString>& familia) {
    if (tipo == Tipo::Otro || fuente.isEmpty()) return;
    QFont f = w->font();
    // Marlett draws symbols in place of letters; in another family those buttons and labels would
    // show plain characters.
    if (f.family().compare(u"Marlett", Qt::CaseInsensitive) == 0) return;
    // A font sized in pixels reports -1 here, so it passes as small. It then gets the configured
    // point size, or keeps its pixel size when tamano is 0.
    if (f.pointSizeF() > 12) return;
    if (!familia) familia = familiaDisponible(fuente);
    f.setFamily(*familia);
    if (tamano > 0) f.setPointSizeF(tamano);
    w->setFont(f);
}

// White text marks a label designed for a dark background. Other labels take the theme's text
// colour and turn transparent; white ones are kept readable, either by choosing black or white
// against their own fill or by getting a black fill.
void reglaEtiqueta(QLabel* l, const Paleta& p) {
    const QString n = l->objectName();
    for (const char* fijo : {"LblDescAux", "LblTotal", "LblVuelto"})
        if (n.compare(QLatin1String(fijo), Qt::CaseInsensitive) == 0) return;
    const QColor blanco(Qt::white);
    if (l->palette().color(QPalette::WindowText) != blanco) {
        pintar(l, {{QPalette::WindowText, p.texto}});
        l->setAutoFillBackground(false);
    } else if (l->autoFillBackground()) {
        const QColor fondo = l->palette().color(QPalette::Window);
        // The system face counts as dark, as the old split of its value did.
        const bool oscuro = fondo == caraSistema() || EsColorOscuro(fondo);
        pintar(l, {{QPalette::WindowText, oscuro ? blanco : QColor(Qt::black)}});
    } else {
        // Styling the form again finds this label filled with black, which counts as dark, so its
        // text stays white.
        pintar(l, {{QPalette::Window, Qt::black}, {QPalette::WindowText, blanco}}, true);
    }
}

void reglaColor(QWidget* w, Tipo tipo, const Paleta& p, bool styled) {
    switch (tipo) {
    case Tipo::Etiqueta:
        reglaEtiqueta(static_cast<QLabel*>(w), p);
        break;
    case Tipo::Marco:
        // Inside a tab control the background is the system face, the same colour the Tab case
        // gives the control itself; the form's colour would show as a patch there.
        pintar(w,
               {{QPalette::Window, EstaEnSSTab(w) ? caraSistema() : p.fondoForm},
                {QPalette::WindowText, p.textoMarco}},
               true);
        break;
    case Tipo::Texto:
        // A box whose base is already white keeps both its base and its text colour.
        if (w->palette().color(QPalette::Base) != QColor(Qt::white))
            pintar(w, {{QPalette::Base, p.fondoEntrada}, {QPalette::Text, p.texto}});
        if (styled) {
            // QLineEdit does not derive from QFrame, so it needs its own call; the two multi-line
            // editors do and take the second branch.
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setFrame(true);
            else if (auto* f = qobject_cast<QFrame*>(w))
                f->setFrameStyle(QFrame::Box | QFrame::Plain);
        }
        break;
    case Tipo::Combo:
        pintar(
            w,
            {{QPalette::Base, p.fondoEntrada}, {QPalette::Text, p.texto}, {QPalette::ButtonText, p.texto}});
        break;
    case Tipo::Lista:
    case Tipo::ListView:
        pintar(w, {{QPalette::Base, p.fondoEntrada}, {QPalette::Text, p.texto}});
        break;
    case Tipo::Check:
    case Tipo::Opcion:
        pintar(w,
               {{QPalette::Window, EstaEnSSTab(w) ? caraSistema() : p.fondoForm},
                {QPalette::WindowText, p.texto}},
               true);
        break;
    case Tipo::Boton: {
        auto* b = static_cast<QPushButton*>(w);
        if (styled) {
            QColor cara = p.caraBoton;
            switch (RolBoton(b)) {
            case 1:
                // With style 4 the face (218, 221, 224) becomes (123, 187, 138) for an accept
                // button. Its brightness is about 162, above the limit of 140, so the text is
                // black.
                cara = MezclaColor(p.caraBoton, rgb(46, 160, 67), 0.55f);
                break;
            case 2:
                cara = MezclaColor(p.caraBoton, rgb(196, 57, 57), 0.55f);
                break;
            default:
                break;
            }
            pintar(b,
                   {{QPalette::Button, cara},
                    {QPalette::ButtonText, EsColorOscuro(cara) ? Qt::white : Qt::black}},
                   true);
        } else {
            pintar(b, {{QPalette::ButtonText, p.textoBoton}});
        }
        break;
    }
    case Tipo::Tab:
        pintar(w, {{QPalette::Window, caraSistema()}, {QPalette::WindowText, p.texto}});
        break;
    case Tipo::Grilla: {
        auto* t = static_cast<QTableView*>(w);
        pintar(t, {{QPalette::Base, p.fondoEntrada}, {QPalette::Text, p.texto}});
        // The headers are painted from here because esControlDelForm rejects them, as children of
        // the table, when the form's controls are walked.
        for (QHeaderView* h : {t->horizontalHeader(), t->verticalHeader()})
            pintar(h, {{QPalette::Button, p.fondoCabecera},
                       {QPalette::Window, p.fondoCabecera},
                       {QPalette::ButtonText, p.texto},
                       {QPalette::Mid, p.lineasCabecera}});
        // The data grid reads the fixed-cell colours from these.
        t->setProperty("BackColorFixed", p.fondoCabecera);
        t->setProperty("ForeColorFixed", p.texto);
        t->setProperty("GridColor", p.lineasGrilla);
        t->setProperty("GridColorFixed", p.lineasCabecera);
        // This replaces whatever style sheet the table had set on itself.
        t->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(p.lineasGrilla.name()));
        break;
    }
    case Tipo::Otro:
        break;
    }
}

// What tells that the settings file changed: the configuration program writes it from another
// process. One stat each.
std::vector<platform::files::Sello> sellosDe(const QStringList& rutas) {
    // The stamps keep the order of the paths, so two lists compare equal only when every file
    // matches its own earlier stamp.
    std::vector<platform::files::Sello> s;
    for (const QString& r : rutas)
        s.push_back(platform::files::selloDe(r));
    return s;
}

// The values last read, with the files that tell when to read them again.
struct ValoresIni {
    // archivo and prefijo are the key the values were read under. The paths are kept as well, so
    // checking for changes needs no new search for the files.
    QString archivo, prefijo;
    QStringList rutas;
    std::vector<platform::files::Sello> sellos;
    QString fuente, tamano, estilos;
    bool leidos = false;
};

bool esFormMdi(const QWidget* form) {
    return form->objectName().compare(u"FRMMDI", Qt::CaseInsensitive) == 0;
}

} // namespace

// The colours are listed in the order Paleta declares its fields, so reordering those fields would
// shift them all. Numbers outside 0..4 get the default palette, and formMdi matters only in style
// 1, where it darkens the form's background.
Paleta PaletaDeEstilo(int16_t estilo, bool formMdi) {
    Paleta p;
    switch (estilo) {
    case 0:
        p = {rgb(239, 245, 250), rgb(214, 228, 240), rgb(255, 255, 255), rgb(34, 48, 62),   rgb(78, 94, 110),
             rgb(216, 229, 242), rgb(28, 44, 60),    rgb(210, 222, 234), rgb(184, 202, 218)};
        break;
    case 1:
        p = {rgb(205, 208, 211), rgb(184, 188, 192), rgb(242, 243, 244), rgb(0, 0, 0),      rgb(20, 20, 20),
             rgb(218, 220, 222), rgb(0, 0, 0),       rgb(198, 202, 206), rgb(170, 176, 182)};
        if (formMdi) p.fondoForm = rgb(38, 40, 42);
        break;
    case 2:
        p = {rgb(242, 241, 225), rgb(220, 218, 200), rgb(255, 255, 244), rgb(58, 56, 46),   rgb(95, 92, 76),
             rgb(224, 221, 205), rgb(54, 52, 42),    rgb(212, 208, 188), rgb(188, 184, 164)};
        break;
    case 3:
        p = {rgb(238, 238, 244), rgb(222, 222, 232), rgb(255, 255, 255), rgb(48, 48, 62),   rgb(86, 86, 104),
             rgb(220, 220, 232), rgb(42, 42, 56),    rgb(210, 210, 222), rgb(188, 188, 206)};
        break;
    case 4:
        p = {rgb(235, 236, 238), rgb(218, 220, 222), rgb(255, 255, 255), rgb(42, 44, 46),   rgb(88, 90, 92),
             rgb(218, 221, 224), rgb(36, 38, 40),    rgb(210, 212, 214), rgb(188, 192, 196)};
        break;
    default:
        p = {rgb(244, 245, 247), rgb(232, 235, 239), rgb(255, 255, 255), rgb(38, 42, 46),   rgb(86, 90, 96),
             rgb(224, 229, 234), rgb(34, 38, 42),    rgb(214, 219, 224), rgb(190, 198, 206)};
        break;
    }
    return p;
}

// Toolbars number their styles from 1: theme 4 gives 5. Anything outside 0..4 gives 2, the same as
// theme 1.
int16_t EstiloBarra(int estilo) {
    return (estilo >= 0 && estilo <= 4) ? static_cast<int16_t>(estilo + 1) : 2;
}

// Moves each channel from a towards b: t = 0 gives a and t = 1 gives b. From 218 to 46 at 0.55 is
// 218 - 94.6 = 123.4, stored as 123. Keep t within 0..1, since a channel outside 0..255 makes the
// QColor invalid.
QColor MezclaColor(const QColor& a, const QColor& b, float t) {
    const double f = t;
    auto canal = [f](int x, int y) { return static_cast<int>(std::nearbyint(x + f * (y - x))); };
    return QColor(canal(a.red(), b.red()), canal(a.green(), b.green()), canal(a.blue(), b.blue()));
}

// Weighted brightness, green counting most. The limit lies above the middle of the scale, so a
// grey of 130 still counts as dark and gets white text.
bool EsColorOscuro(const QColor& c) {
    const float l = static_cast<float>(0.587 * c.green() + 0.299 * c.red() + 0.114 * c.blue());
    return l < 140;
}

bool EsColorOscuro(uint32_t valor) {
    // The old value is a signed 32-bit number; its channels come from truncated divisions.
    const int64_t v = static_cast<int32_t>(valor);
    const int r = static_cast<int>(static_cast<uint64_t>(v) & 0xFF);
    // Division rounds towards zero where a shift would round down, and negative values show the
    // difference: 0x8000000F splits into (15, 1, 1), while shifts would give (15, 0, 0).
    const int g = static_cast<int>(static_cast<uint64_t>(v / 256) & 0xFF);
    const int b = static_cast<int>(static_cast<uint64_t>(v / 65536) & 0xFF);
    return EsColorOscuro(QColor(r, g, b));
}

// The search starts at the parent, so a tab control is not inside itself. It gives up after 15
// ancestors or at the first window, which keeps a dialog opened from a tab page from counting as
// part of it.
bool EstaEnSSTab(const QWidget* control) {
    const QWidget* c = control ? control->parentWidget() : nullptr;
    for (int paso = 0; paso < 15 && c; ++paso, c = c->parentWidget()) {
        if (c->isWindow()) return false;
        if (qobject_cast<const QTabWidget*>(c)) return true;
    }
    return false;
}

// The order decides ties: the Cancel property beats being the default button, which beats the
// caption, and accepting words are tried before cancelling ones. "Guardar y salir" therefore gives
// 1.
int RolBoton(const QPushButton* boton) {
    if (boton->property("Cancel").toBool()) return 2;
    if (boton->isDefault()) return 1;
    const QString t = boton->text().toUpper();
    for (const char* w : {"ACEPTAR", "CARGAR", "GUARDAR", "GRABAR", "CONFIRMAR", "CONECTAR"})
        if (t.contains(QLatin1String(w), Qt::CaseInsensitive)) return 1;
    for (const char* w : {"CANCELAR", "BORRAR", "ELIMINAR", "SALIR", "CERRAR"})
        if (t.contains(QLatin1String(w), Qt::CaseInsensitive)) return 2;
    return 0;
}

namespace {
// A count and not a flag, so guards can nest: when an inner one ends, the outer one still holds
// events back. Each thread has its own count.
thread_local int gSinBombeo = 0;
} // namespace

SinBombeoDeEventos::SinBombeoDeEventos() {
    ++gSinBombeo;
}
SinBombeoDeEventos::~SinBombeoDeEventos() {
    --gSinBombeo;
}
bool SinBombeoDeEventos::activo() {
    return gSinBombeo > 0;
}

void MuestraProgreso(const QString& texto, bool pump) {
    QString t = texto.trimmed();
    if (t.isEmpty()) t = QStringLiteral("...");
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QString n = w->objectName().toLower();
        if (n == u"frmsplash") {
            w->setWindowTitle(QStringLiteral("QUORIN GESTION - ") + t);
            if (auto* l = w->findChild<QLabel*>(QStringLiteral("lblVersion"))) {
                l->setText(t);
                l->setVisible(true);
                // repaint() draws at once, so the text appears even when no events are pumped
                // afterwards.
                l->repaint();
            }
            w->repaint();
        } else if (n == u"frmmdi") {
            if (auto* l = w->findChild<QLabel*>(QStringLiteral("LblDescBotonera"))) {
                l->setText(t);
                l->repaint();
            }
        }
    }
    if (pump && !SinBombeoDeEventos::activo()) QCoreApplication::processEvents();
}

namespace {

// What a styled form takes from the settings: the font, its size and the theme (kept in
// gEstiloTema, as styling a form always did).
void entradasEstilo(int16_t estilo, QString& fuente, QString& tamanoTexto) {
    FuenteEstilo& src = fuenteEstilo();
    // User "ana" on database "ventas" gives "ANA_VENTAS", and the font is then looked up in
    // section "ANA_VENTASFont". A function that is not set counts as empty text, but the
    // underscore stays.
    const QString prefijo = (src.usuario ? src.usuario() : QString()).toUpper() + u'_' +
                            (src.baseDeDatos ? src.baseDeDatos() : QString()).toUpper();
    if (src.leerIni) {
        auto lee = [&](ValoresIni& v) {
            v.fuente =
                src.leerIni(prefijo + QStringLiteral("Font"), QStringLiteral("Font"), QStringLiteral("Segoe UI"))
                    .trimmed();
            v.tamano =
                src.leerIni(prefijo + QStringLiteral("FontSize"), QStringLiteral("FontSize"), QStringLiteral("9"))
                    .trimmed();
            v.estilos = src.leerIni(prefijo + QStringLiteral("Styles"), QStringLiteral("Styles"), QStringLiteral("4"));
        };
        static ValoresIni retenidos;
        ValoresIni leidos;
        ValoresIni* v = &leidos;
        if (src.archivoIni && src.rutaIni) {
            v = &retenidos;
            const QString archivo = src.archivoIni();
            // The plain comparisons come first, so the files are stamped here only when the name
            // and the prefix still match.
            if (!v->leidos || v->archivo != archivo || v->prefijo != prefijo || sellosDe(v->rutas) != v->sellos) {
                // The stamps are taken before reading: a write meanwhile is read by the next window.
                v->leidos = false;
                v->archivo = archivo;
                v->rutas = src.rutaIni(archivo);
                v->sellos = sellosDe(v->rutas);
                v->prefijo = prefijo;
                lee(*v);
                v->leidos = true;
            }
        } else {
            lee(leidos);
        }
        fuente = v->fuente;
        tamanoTexto = v->tamano;
        // Set again even when the kept values are used, so a style passed explicitly for one form
        // does not carry over to the next one.
        if (auto e = estiloDeTexto(v->estilos)) gEstiloTema = *e;
    }
    // Comes after the settings so that an explicit style wins.
    if (estilo >= 0) gEstiloTema = estilo;
}

} // namespace

// Built from the configured style, as in "Segoe UI|9|4|0"; a style passed explicitly to
// AplicaEstiloFormulario does not show in it. The call also sets gEstiloTema to the configured
// style.
QString FirmaEstiloFormulario() {
    QString fuente, tamano;
    entradasEstilo(-1, fuente, tamano);
    return fuente + u'|' + tamano + u'|' + QString::number(gEstiloTema) + u'|' +
           QString::number(esEjecutableConfig());
}

void AplicaEstiloFormulario(QWidget* form, bool styled, int16_t estilo) {
    if (!form) return;
    QString fuente, tamanoTexto;
    entradasEstilo(estilo, fuente, tamanoTexto);
    const int16_t barra = EstiloBarra(gEstiloTema);
    const bool mdi = esFormMdi(form);
    const Paleta p = PaletaDeEstilo(gEstiloTema, mdi);

    // Events are run before the control pointers are collected below. Run later, a slot could
    // delete a widget that is still in the list.
    MuestraProgreso(QStringLiteral("Aplicando estilo liviano..."), true);
    pintar(form, {{QPalette::Window, p.fondoForm}}, true);

    const QList<QWidget*> controles = form->findChildren<QWidget*>();
    // The main window gets just its background and toolbars; its other controls keep their fonts
    // and colours.
    if (!mdi) {
        bool okTamano = false;
        const double tamano = tamanoTexto.toDouble(&okTamano);
        const bool fuentes = !esEjecutableConfig();
        std::optional<QString> familia;
        for (QWidget* w : controles) {
            if (!esControlDelForm(w, form)) continue;
            const Tipo tipo = tipoDe(w);
            if (fuentes) reglaFuente(w, tipo, fuente, okTamano ? tamano : 0, familia);
            reglaColor(w, tipo, p, styled);
        }
    }
    // A separate pass, because tipoDe has no kind for toolbars and the main window's need the
    // style too.
    for (QWidget* w : controles) {
        auto* barraCtl = qobject_cast<platform::ThemedToolbar*>(w);
        if (!barraCtl) continue;
        const QString tn = barraCtl->toolbarTypeName();
        if (tn.compare(u"UtilBrixBar", Qt::CaseInsensitive) != 0 &&
            tn.compare(u"UtilBrix", Qt::CaseInsensitive) != 0)
            continue;
        barraCtl->setTheme(barra);
        barraCtl->ApplyColorStyle(barra);
    }
}

void AplicaIconoFormulario(QWidget* form) {
    if (!form) return;
    // Decoded once: every window takes it (a dialog of each save among them). Never destroyed, as
    // it may outlive the application object.
    static const QIcon* icono = new QIcon(QStringLiteral(":/ICONBRIXWARE"));
    // An icon built from a path can be non-null with no image behind it, so the sizes are checked
    // as well.
    static const bool conIcono = !icono->isNull() && !icono->availableSizes().isEmpty();
    if (conIcono) form->setWindowIcon(*icono);
    // windowIcon() falls back to the application's icon, so the file, looked up in the current
    // directory, is used only when that is missing too.
    if (form->windowIcon().isNull() && QFile::exists(QStringLiteral("brixware.ico")))
        form->setWindowIcon(QIcon(QStringLiteral("brixware.ico")));
    if (esFormMdi(form)) return;
    const int flat = fuenteEstilo().flatToolbars ? fuenteEstilo().flatToolbars() : 0;
    for (const char* nombre : {"UtilBrix1", "TBarRep1", "Util0011"}) {
        QWidget* c = form->findChild<QWidget*>(QLatin1String(nombre));
        // Only a control that declares the property takes it; the others keep theirs.
        if (c && c->metaObject()->indexOfProperty("StyleBar") >= 0) c->setProperty("StyleBar", flat);
    }
    // Kept last: the events run here may close or delete the form, which is not touched
    // afterwards.
    if (!SinBombeoDeEventos::activo()) QCoreApplication::processEvents();
}

} // namespace ModGlobal
