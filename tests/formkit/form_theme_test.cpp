/*
 * Styles small widget trees through ModGlobal::AplicaEstiloFormulario and reads the results back
 * from palettes, fonts, global state and recorded toolbar calls. The fixture swaps the functions
 * of the shared settings source for lambdas over a map, so a test chooses a style by filling the
 * map before it styles the form. gEstiloTema is a global that outlives each call, and several
 * tests depend on the value left in it. One test works with real files instead, to count how often
 * the settings are read.
 */
#include "formkit/form_theme.h"
#include "platform/ui/themed_toolbar.h"

#include "platform/ini.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace {

// Stands in for a themed toolbar and keeps a log of what it is told. Q_INTERFACES lets
// qobject_cast find the interface on a plain QWidget, and Q_OBJECT in a .cpp is why the .moc file
// is included at the end.
class FakeToolbar : public QWidget, public platform::ThemedToolbar {
    Q_OBJECT
    Q_INTERFACES(platform::ThemedToolbar)
public:
    using QWidget::QWidget;
    QString toolbarTypeName() const override { return typeName; }
    void setTheme(int16_t v) override { calls.push_back("Theme " + std::to_string(v)); }
    void ApplyColorStyle(int16_t s) override { calls.push_back("Apply " + std::to_string(s)); }
    QString typeName = QStringLiteral("UtilBrix");
    // One log for both methods, so a single comparison checks the order of the calls as well as
    // their values.
    std::vector<std::string> calls;
};

// Settings served from a map; restores the real sources afterwards.
class ThemeTest : public ::testing::Test {
protected:
    // The copy must be taken before the first replacement, or TearDown would put the test's own
    // lambdas back.
    void SetUp() override {
        saved = ModGlobal::fuenteEstilo();
        // Looks up by key alone and only records the section, so a value in the map serves
        // whatever user and database are asked for. A key not in the map yields the caller's
        // default.
        ModGlobal::fuenteEstilo().leerIni = [this](const QString& sec, const QString& key,
                                                   const QString& def) {
            lecturas.push_back(sec);
            auto it = ini.find(key);
            return it == ini.end() ? def : it->second;
        };
        ModGlobal::fuenteEstilo().usuario = [] { return QStringLiteral("juan"); };
        ModGlobal::fuenteEstilo().baseDeDatos = [] { return QStringLiteral("Empresa1"); };
    }
    // The replaced leerIni holds this, so it must not stay in the shared source once the fixture
    // is destroyed.
    void TearDown() override { ModGlobal::fuenteEstilo() = saved; }

    ModGlobal::FuenteEstilo saved;
    std::map<QString, QString> ini;
    // Gets one entry per read, so its size doubles as a read counter.
    QStringList lecturas;
};

QColor bg(QWidget* w) {
    return w->palette().color(QPalette::Window);
}

// Styles 0 to 4 have their own palettes, while 7 and -1, outside that range, share a fallback one.
TEST_F(ThemeTest, EachPaletteColoursTheFormAndItsBoxes) {
    struct Caso {
        QString estilo;
        QColor fondo, texto, cabecera;
        // The toolbar style is the form style plus one for 0 to 4, so 3 gives 4; the two styles
        // outside the range give 2.
        int16_t barra;
    };
    const std::vector<Caso> casos = {
        {"0", {239, 245, 250}, {34, 48, 62}, {214, 228, 240}, 1},
        {"1", {205, 208, 211}, {0, 0, 0}, {184, 188, 192}, 2},
        {"2", {242, 241, 225}, {58, 56, 46}, {220, 218, 200}, 3},
        {"3", {238, 238, 244}, {48, 48, 62}, {222, 222, 232}, 4},
        {"4", {235, 236, 238}, {42, 44, 46}, {218, 220, 222}, 5},
        {"7", {244, 245, 247}, {38, 42, 46}, {232, 235, 239}, 2},
        {"-1", {244, 245, 247}, {38, 42, 46}, {232, 235, 239}, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.estilo.toStdString());
        ini["Styles"] = c.estilo;
        QWidget form;
        auto* label = new QLabel("Proveedor", &form);
        auto* box = new QLineEdit(&form);
        // A base colour of the box's own, set beforehand, must not keep the theme's text colour
        // from reaching it.
        QPalette pb = box->palette();
        pb.setColor(QPalette::Base, QColor(250, 250, 200));
        box->setPalette(pb);
        auto* grid = new QTableWidget(2, 2, &form);
        auto* bar = new FakeToolbar(&form);
        // The last argument of -1 means that the style comes from the settings; the next test
        // passes 3 there to override them.
        ModGlobal::AplicaEstiloFormulario(&form, true, -1);
        EXPECT_EQ(bg(&form), c.fondo);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), c.texto);
        EXPECT_EQ(box->palette().color(QPalette::Text), c.texto);
        EXPECT_EQ(grid->property("BackColorFixed").value<QColor>(), c.cabecera);
        // The number is stored as read, even when the fallback palette is used: 7 stays 7 and -1
        // stays -1.
        EXPECT_EQ(ModGlobal::gEstiloTema, c.estilo.toInt());
        // The theme goes first and the colour style second, both with the same number: style 0
        // gives "Theme 1", "Apply 1".
        const std::vector<std::string> esperado = {"Theme " + std::to_string(c.barra),
                                                   "Apply " + std::to_string(c.barra)};
        EXPECT_EQ(bar->calls, esperado);
    }
    // The section is the user and database in upper case, joined by an underscore and followed by
    // the key, so "juan" and "Empresa1" give JUAN_EMPRESA1Styles.
    EXPECT_TRUE(lecturas.contains("JUAN_EMPRESA1Styles"));
    EXPECT_TRUE(lecturas.contains("JUAN_EMPRESA1Font"));
}

TEST_F(ThemeTest, ExplicitStyleWinsAndUnreadableStyleKeepsThePreviousOne) {
    ini["Styles"] = "0";
    QWidget form;
    ModGlobal::AplicaEstiloFormulario(&form, true, 3);
    EXPECT_EQ(ModGlobal::gEstiloTema, 3);
    EXPECT_EQ(bg(&form), QColor(238, 238, 244));
    ini["Styles"] = "99999"; // does not fit 16 bits: the read fails
    ModGlobal::AplicaEstiloFormulario(&form, true, -1);
    EXPECT_EQ(ModGlobal::gEstiloTema, 3);
    ini["Styles"] = "2.5abc"; // leading number, half to even
    ModGlobal::AplicaEstiloFormulario(&form, true, -1);
    // Rounding half up would give 3, which is also what a failed read would leave here; only 2
    // shows that the text was read and rounded to even.
    EXPECT_EQ(ModGlobal::gEstiloTema, 2);
}

// The caption decides the tint: the & of the shortcut is ignored, and a caption with both an
// accepting and a leaving word counts as accepting. The Cancel property outranks the caption, so a
// button labelled "Aceptar" can still get the cancelling colour.
TEST_F(ThemeTest, ButtonsAreTintedByTheirRole) {
    ini["Styles"] = "4";
    QWidget form;
    auto* aceptar = new QPushButton("&Aceptar", &form);
    auto* cancelar = new QPushButton("Cancelar", &form);
    auto* otro = new QPushButton("Registrar", &form);
    auto* cancelProp = new QPushButton("Aceptar", &form);
    cancelProp->setProperty("Cancel", true);
    auto* ambos = new QPushButton("Guardar y Salir", &form);
    ModGlobal::AplicaEstiloFormulario(&form, true, -1);
    auto cara = [](QPushButton* b) { return b->palette().color(QPalette::Button); };
    EXPECT_EQ(cara(aceptar), QColor(123, 187, 138));
    EXPECT_EQ(cara(cancelar), QColor(206, 131, 132));
    EXPECT_EQ(cara(otro), QColor(218, 221, 224));
    EXPECT_EQ(cara(cancelProp), QColor(206, 131, 132));
    EXPECT_EQ(cara(ambos), QColor(123, 187, 138));
    EXPECT_EQ(aceptar->palette().color(QPalette::ButtonText), QColor(Qt::black));
    EXPECT_EQ(ModGlobal::RolBoton(new QPushButton("Crear Acceso Directo", &form)), 0);
}

// The limit includes 12 itself: the 12-point label shrinks to 10, and the 16-point title keeps
// both family and size. Marlett is a symbol font whose letters would turn into plain text in
// another family, so that button is left alone despite its 8 points.
TEST_F(ThemeTest, FontsUpTo12PointsTakeTheConfiguredFont) {
    // The name is not an installed family, which forces the fallback.
    ini["Font"] = " NoSuchFontFamilyXYZ ";
    ini["FontSize"] = "10";
    QWidget form;
    auto* pequeno = new QLabel("a", &form);
    pequeno->setFont(QFont("Serif", 12));
    auto* titulo = new QLabel("b", &form);
    titulo->setFont(QFont("Serif", 16));
    auto* simbolo = new QPushButton("c", &form);
    simbolo->setFont(QFont("Marlett", 8));
    ModGlobal::AplicaEstiloFormulario(&form, true, -1);
    EXPECT_EQ(pequeno->font().pointSizeF(), 10);
    const QString sistema = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    EXPECT_EQ(pequeno->font().family(), sistema); // falls back to the system sans font
    EXPECT_EQ(titulo->font().pointSizeF(), 16);
    EXPECT_EQ(titulo->font().family(), QFont("Serif").family());
    EXPECT_EQ(simbolo->font().pointSizeF(), 8);

    // With no font configured the default is Segoe UI, which a Linux desktop lacks.
    ini.erase("Font");
    // A new window, because the first label already carries the family set by the earlier call.
    // FontSize is still in the map; only the family goes back to its default.
    QWidget otro;
    auto* etiqueta = new QLabel("d", &otro);
    ModGlobal::AplicaEstiloFormulario(&otro, true, -1);
    const bool haySegoe = QFontDatabase::families().contains(QStringLiteral("Segoe UI"), Qt::CaseInsensitive);
    EXPECT_EQ(etiqueta->font().family(), haySegoe ? QStringLiteral("Segoe UI") : sistema);
}

// White labels need care on a pale form such as (239, 245, 250), where their text would hardly
// show. The transparent one gets a black background, the one that paints its own dark background
// keeps it, and LblTotal keeps its colours because of its name.
TEST_F(ThemeTest, LabelsFramesAndTabs) {
    ini["Styles"] = "0";
    QWidget form;
    auto* lay = new QVBoxLayout(&form);
    auto* blancaTransp = new QLabel("x", &form);
    auto* blancaOpacaOscura = new QLabel("y", &form);
    auto* total = new QLabel("z", &form);
    total->setObjectName("LblTotal");
    // The three start with identical colours, so only the fill flag and the object name can
    // explain different results.
    for (QLabel* l : {blancaTransp, blancaOpacaOscura, total}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        p.setColor(QPalette::Window, QColor(10, 10, 80));
        l->setPalette(p);
        lay->addWidget(l);
    }
    blancaOpacaOscura->setAutoFillBackground(true);
    auto* tabs = new QTabWidget(&form);
    // Created without a parent because addTab takes ownership of the page.
    auto* pagina = new QWidget;
    tabs->addTab(pagina, "Uno");
    auto* marcoEnTab = new QGroupBox("Datos", pagina);
    auto* checkEnMarco = new QCheckBox("x", marcoEnTab);
    auto* marcoFuera = new QGroupBox("Otros", &form);
    lay->addWidget(tabs);
    lay->addWidget(marcoFuera);
    ModGlobal::AplicaEstiloFormulario(&form, true, -1);

    EXPECT_EQ(blancaTransp->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(blancaTransp->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(blancaTransp->autoFillBackground());
    EXPECT_EQ(blancaOpacaOscura->palette().color(QPalette::Window), QColor(10, 10, 80));
    EXPECT_EQ(blancaOpacaOscura->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(total->palette().color(QPalette::Window), QColor(10, 10, 80));
    // The search has to climb several parents: from the check box to the group box, the page and
    // Qt's inner stack before it meets the tab widget.
    EXPECT_TRUE(ModGlobal::EstaEnSSTab(checkEnMarco));
    EXPECT_FALSE(ModGlobal::EstaEnSSTab(marcoFuera));
    EXPECT_EQ(bg(marcoFuera), QColor(239, 245, 250));
    // A frame's caption has its own colour, not the (34, 48, 62) that style 0 gives to ordinary
    // text.
    EXPECT_EQ(marcoFuera->palette().color(QPalette::WindowText), QColor(78, 94, 110));
    EXPECT_NE(bg(marcoEnTab), QColor(239, 245, 250));
}

TEST(ThemeColours, MixingDarknessAndBarStyles) {
    // The factor is the weight of the second colour and the result is rounded to nearest. Red is
    // 218 * 0.45 + 46 * 0.55 = 123.4, so 123; blue is 224 * 0.45 + 67 * 0.55 = 137.65, so 138.
    EXPECT_EQ(ModGlobal::MezclaColor({218, 221, 224}, {46, 160, 67}, 0.55f), QColor(123, 187, 138));
    EXPECT_TRUE(ModGlobal::EsColorOscuro(0x8000000Fu)); // the system face splits into 15, 1, 1
    EXPECT_FALSE(ModGlobal::EsColorOscuro(16777215u));
    EXPECT_EQ(ModGlobal::EstiloBarra(0), 1);
    EXPECT_EQ(ModGlobal::EstiloBarra(4), 5);
    EXPECT_EQ(ModGlobal::EstiloBarra(5), 2);
    EXPECT_EQ(ModGlobal::EstiloBarra(-3), 2);
}

// The object name frmMDI selects a shorter path: style 1 would paint another form (205, 208, 211),
// but this one turns dark and its labels are not touched.
TEST_F(ThemeTest, MdiFormGetsOnlyItsDarkBackgroundAndTheToolbars) {
    ini["Styles"] = "1";
    QWidget form;
    form.setObjectName("frmMDI");
    auto* label = new QLabel("x", &form);
    const QColor antes = label->palette().color(QPalette::WindowText);
    auto* bar = new FakeToolbar(&form);
    // Toolbars are recognised by type name whatever its case; one with an unknown name gets no
    // call although it implements the interface.
    bar->typeName = "utilbrixbar";
    auto* ajena = new FakeToolbar(&form);
    ajena->typeName = "OtraBarra";
    ModGlobal::AplicaEstiloFormulario(&form, true, -1);
    EXPECT_EQ(bg(&form), QColor(38, 40, 42));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), antes);
    EXPECT_EQ(bar->calls.size(), 2u);
    EXPECT_TRUE(ajena->calls.empty());
}

// Declares StyleBar as a real property, which FakeToolbar does not. The -1 marks a bar that has
// not been touched.
class BarWithStyle : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int StyleBar MEMBER styleBar)
public:
    using QWidget::QWidget;
    int styleBar = -1;
};

TEST_F(ThemeTest, IconRoutineSetsTheBarStyleOnlyWhereItExists) {
    // Replaced on top of the fixture's functions; TearDown undoes it too, as it restores the whole
    // object.
    ModGlobal::fuenteEstilo().flatToolbars = [] { return 1; };
    QWidget form;
    auto* conEstilo = new BarWithStyle(&form);
    conEstilo->setObjectName("TBarRep1");
    auto* toolbar = new FakeToolbar(&form);
    toolbar->setObjectName("UtilBrix1");
    ModGlobal::AplicaIconoFormulario(&form);
    EXPECT_EQ(conEstilo->styleBar, 1);
    // QObject::setProperty on an undeclared name would create the property, so the routine has to
    // check that it exists first.
    EXPECT_FALSE(toolbar->property("StyleBar").isValid()); // no dynamic property slipped in
    // As the MDI form, here in another case, the window has its bar styles left alone.
    form.setObjectName("FRMMDI");
    conEstilo->styleBar = -1;
    ModGlobal::AplicaIconoFormulario(&form);
    EXPECT_EQ(conEstilo->styleBar, -1);
}

// With the file's name and path given, the settings are read once and again only when the file
// changes (its size, or its time alone), when it goes, or when the user, database or file does.
TEST_F(ThemeTest, SettingsFileIsReadAgainOnlyWhenItChanges) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ruta = dir.filePath("estilo.ini"), otra = dir.filePath("otro.ini");
    // Writes only Styles and FontSize, and only for JUAN_EMPRESA1. The file is closed when the
    // lambda returns, so the next read sees the whole text.
    auto escribe = [](const QString& r, const QByteArray& tamano) {
        QFile f(r);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[JUAN_EMPRESA1FontSize]\r\nFontSize=" + tamano + "\r\n[JUAN_EMPRESA1Styles]\r\nStyles=1\r\n");
    };
    escribe(ruta, "10");
    escribe(otra, "8");
    // Named by their whole paths: a run of the test finds nothing kept by another.
    QString archivo = ruta;
    int busquedas = 0;
    auto& src = ModGlobal::fuenteEstilo();
    src.archivoIni = [&] { return archivo; };
    // Read from the named file; a file beside it would stand before it.
    src.rutaIni = [&](const QString& a) {
        ++busquedas;
        const QString antes = a + QStringLiteral(".antes");
        // While the .antes file is missing it is still listed, so that its later appearance can be
        // noticed as a change.
        return QFile::exists(antes) ? QStringList{antes} : QStringList{a, antes};
    };
    src.leerIni = [&](const QString& sec, const QString& key, const QString& def) {
        lecturas.push_back(sec);
        const QString antes = archivo + QStringLiteral(".antes");
        return platform::GetIni(QFile::exists(antes) ? antes : archivo, sec, key, def);
    };
    // Captured by reference, as is archivo: assigning to either one changes what the next styling
    // call sees.
    QString usuario = QStringLiteral("juan");
    src.usuario = [&] { return usuario; };
    // A window styled: its label's size, the style, the reads and path look-ups so far.
    auto ventana = [&] {
        QWidget form;
        auto* l = new QLabel("a", &form);
        // Set to a value that no step expects, so the style returned must have been written by
        // this call, even when the settings were kept.
        ModGlobal::gEstiloTema = 3;
        ModGlobal::AplicaEstiloFormulario(&form, true, -1);
        return std::tuple{l->font().pointSizeF(), int(ModGlobal::gEstiloTema), int(lecturas.size()), busquedas};
    };
    // One load costs three reads and one look-up, so each reload below raises the counters by 3
    // and 1.
    EXPECT_EQ(ventana(), std::tuple(10.0, 1, 3, 1));
    EXPECT_EQ(ventana(), std::tuple(10.0, 1, 3, 1)); // kept: no read, no look-up

    escribe(ruta, "11.5"); // another size
    EXPECT_EQ(ventana(), std::tuple(11.5, 1, 6, 2));
    // "12.0" is as long as "11.5". The time is moved 60 seconds ahead because two quick writes
    // could carry the same stamp.
    escribe(ruta, "12.0"); // the same size: the time alone tells
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(ventana(), std::tuple(12.0, 1, 9, 3));
    EXPECT_EQ(ventana(), std::tuple(12.0, 1, 9, 3));

    usuario = QStringLiteral("pedro"); // no sections of his: the defaults
    EXPECT_EQ(ventana(), std::tuple(9.0, 4, 12, 4));
    // Going back to an earlier user reads again: only the latest settings are kept, not one set
    // per user.
    usuario = QStringLiteral("juan");
    EXPECT_EQ(ventana(), std::tuple(12.0, 1, 15, 5));
    archivo = otra;
    EXPECT_EQ(ventana(), std::tuple(8.0, 1, 18, 6));
    archivo = ruta;
    EXPECT_EQ(ventana(), std::tuple(12.0, 1, 21, 7));
    escribe(ruta + QStringLiteral(".antes"), "7"); // a file that stands before it appears
    EXPECT_EQ(ventana(), std::tuple(7.0, 1, 24, 8));
    EXPECT_EQ(ventana(), std::tuple(7.0, 1, 24, 8));
    ASSERT_TRUE(QFile::remove(ruta + QStringLiteral(".antes")));
    EXPECT_EQ(ventana(), std::tuple(12.0, 1, 27, 9));
    ASSERT_TRUE(QFile::remove(ruta)); // gone: the defaults
    EXPECT_EQ(ventana(), std::tuple(9.0, 4, 30, 10));
    // The absence of the file is remembered as well, so a missing file does not cause reads at
    // each window.
    EXPECT_EQ(ventana(), std::tuple(9.0, 4, 30, 10));
}

// MuestraProgreso is given no window, so it must find the splash and its label by object name. The
// text is trimmed before use, and blank text becomes "...".
TEST(ThemeProgress, SplashShowsTheProgressText) {
    QWidget splash;
    splash.setObjectName("frmSplash");
    auto* version = new QLabel("v", &splash);
    version->setObjectName("lblVersion");
    version->hide();
    ModGlobal::MuestraProgreso("  Conectando  ", false);
    EXPECT_EQ(splash.windowTitle(), "QUORIN GESTION - Conectando");
    EXPECT_EQ(version->text(), "Conectando");
    // The splash is never shown, so isVisible would be false; isVisibleTo tells whether the label
    // would appear along with it.
    EXPECT_TRUE(version->isVisibleTo(&splash));
    ModGlobal::MuestraProgreso("   ", false);
    EXPECT_EQ(version->text(), "...");
}

} // namespace

#include "form_theme_test.moc"
