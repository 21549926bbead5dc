#pragma once
// The light colour palettes of the forms, the user's font on small texts, tinted command buttons,
// the toolbars' colour style, and the window icon.
//
// Qt classes that play the old controls (the theme walks a form by these):
//   Form          top-level QWidget / QDialog / QMainWindow
//   CommandButton QPushButton
//   Label         QLabel
//   TextBox       QLineEdit, QTextEdit, QPlainTextEdit
//   CheckBox      QCheckBox
//   OptionButton  QRadioButton
//   ComboBox      QComboBox
//   ListBox       QListView (QListWidget)
//   ListView      QTreeView (QTreeWidget) that is not a grid
//   MSFlexGrid    QTableView (QTableWidget)
//   SSTab         QTabWidget
//   Frame         QGroupBox
// A button's Cancel role is the dynamic property "Cancel" (Qt has none); Default is QPushButton::isDefault.
// Theming runs at every form's opening, so it asks the font database once for the configured font
// and keeps the settings file's font, size and style while that file and the one the program
// would write stay unchanged (one stat each).
#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QWidget;
class QPushButton;

namespace ModGlobal {

// Style of the last themed form; the data grid reads it.
extern int16_t gEstiloTema;

// Where the theme reads its settings; start-up points it at the real sources.
struct FuenteEstilo {
    // INI reader over "vk712ds.ini": section, key, default -> text.
    std::function<QString(const QString&, const QString&, const QString&)> leerIni;
    // Workstation user text (upper-cased by the theme).
    std::function<QString()> usuario;
    // Database name of the main database object (upper-cased by the theme).
    std::function<QString()> baseDeDatos;
    // Bar style handed to the toolbars by AplicaIconoFormulario.
    std::function<int()> flatToolbars;
    // The name of the file leerIni reads, and for a name the path it reads followed by the paths
    // that would be read instead were they to appear. When both are given, the theme keeps the
    // paths and the values read, and reads them again only when the name, the user, the database
    // or one of those files' stamps (modification time, size) changes: every window is styled,
    // and finding the file lists folders.
    std::function<QString()> archivoIni;
    std::function<QStringList(const QString&)> rutaIni;
};
FuenteEstilo& fuenteEstilo();

struct Paleta {
    QColor fondoForm, fondoCabecera, fondoEntrada, texto, textoMarco, caraBoton, textoBoton, lineasGrilla,
        lineasCabecera;
};
Paleta PaletaDeEstilo(int16_t estilo, bool formMdi = false);

// styled: buttons and boxes get the flat look; estilo < 0 takes the configured style.
void AplicaEstiloFormulario(QWidget* form, bool styled = true, int16_t estilo = -1);
// The settings a styled form takes, as one text: a form styled under another one is out of date.
QString FirmaEstiloFormulario();
void AplicaIconoFormulario(QWidget* form);
void MuestraProgreso(const QString& texto, bool pump);

// While one lives, the styling routines pump no events: a window styled inside its own show event
// must not run a click or a close before its modal loop exists (it would wait hidden for ever).
class SinBombeoDeEventos {
public:
    SinBombeoDeEventos();
    ~SinBombeoDeEventos();
    SinBombeoDeEventos(const SinBombeoDeEventos&) = delete;
    SinBombeoDeEventos& operator=(const SinBombeoDeEventos&) = delete;
    static bool activo();
};
bool EstaEnSSTab(const QWidget* control);
// 0 other, 1 accept, 2 cancel.
int RolBoton(const QPushButton* boton);
QColor MezclaColor(const QColor& a, const QColor& b, float t);
bool EsColorOscuro(const QColor& c);
// Old colour value (red + 256 green + 65536 blue; high bit = system colour) as the program splits it.
bool EsColorOscuro(uint32_t valor);
int16_t EstiloBarra(int estilo);

} // namespace ModGlobal
