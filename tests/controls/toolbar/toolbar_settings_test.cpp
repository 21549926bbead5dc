/*
 * Checks where the toolbar's settings come from and how they are normalised: command line,
 * environment, INI file, stored properties and direct assignment. The fixture fixes the user as
 * ana, the computer as pc1 and the database as conta, and the INI section names used here are
 * built from those three. A test writes or removes the INI file, then calls the resolving function
 * or builds a control, which reads the settings at that moment. The later tests assign properties,
 * load them from a QVariantMap and send them through WriteProperties and back.
 */
#include "scoped_env.h"
#include "toolbar_fixture.h"

#include <QSignalSpy>

using namespace toolbartest;
using namespace ModUtilBrixBar;
using utilbrix::rgbColour;

namespace {
using testsupport::ScopedEnv;

// Environment values set for one test and put back afterwards.
class ToolbarSettings : public ToolbarTest {
protected:
    // An empty command line is put in place so that the test runner's own arguments cannot supply
    // a database name.
    void SetUp() override {
        ToolbarTest::SetUp();
        const QString none;
        setCommandLineForTests(&none);
    }
    // The overrides hold beyond a single test, so the command line and the workstation reader are
    // reset here; otherwise the next test would start with them.
    void TearDown() override {
        setCommandLineForTests(nullptr);
        setWorkstationStyleReaderForTests({});
        ToolbarTest::TearDown();
    }
    ScopedEnv user{"USERNAME", "ana"};
    ScopedEnv computer{"COMPUTERNAME", "pc1"};
    // These two can name the database as well, so they carry no value here and DBNAME supplies
    // "conta".
    ScopedEnv kvr{"KVR_DBNAME", QByteArray()};
    ScopedEnv gdb{"GDBNAME", QByteArray()};
    ScopedEnv db{"DBNAME", "conta"};
};

// The name is matched without regard to case, and blanks around the value are dropped. The first
// occurrence decides: in "@dbnameAux=X;@dbname=Y;" it is followed by other letters, the result is
// empty, and the later entry is not tried. Quotes go only as a pair, so a single one is kept as
// the value.
TEST(ToolbarParameterText, DatabaseNameFromTheCommandLine) {
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"@Server=S1;@DbName=CONTA;@Usuario=ANA;", "CONTA"},
        {"@dbname = CONTA ;", "CONTA"},
        {"@DBNAME=\"CONTA\";", "CONTA"},
        {"@dbnameAux=X;@dbname=Y;", ""},
        {"@Server=S1", ""},
        {"@dbname=\";", "\""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValorParametroEn(QString::fromLatin1(c.line), QStringLiteral("@dbname")),
                  QString::fromLatin1(c.expected))
            << c.line;
}

TEST_F(ToolbarSettings, DatabaseNameFallsBackToTheEnvironment) {
    EXPECT_EQ(BaseActual(), QStringLiteral("conta"));
    {
        // KVR_DBNAME comes before DBNAME, and its value is trimmed. The block ends the override,
        // so the next one starts from "conta" again.
        ScopedEnv kvrSet("KVR_DBNAME", " GESTION ");
        EXPECT_EQ(BaseActual(), QStringLiteral("GESTION"));
    }
    {
        ScopedEnv noDb("DBNAME", QByteArray());
        EXPECT_EQ(BaseActual(), QStringLiteral("DEFAULT"));
    }
    const QString line = QStringLiteral("@Server=S1;@DbName=VENTAS;");
    // A name on the command line wins over DBNAME, which is still set to "conta".
    setCommandLineForTests(&line);
    EXPECT_EQ(BaseActual(), QStringLiteral("VENTAS"));
}

struct StyleCase {
    const char* name;
    QStringList ini;
    int expected;
};

// Stored styles count from 0 and resolved ones from 1, so "Styles=3" gives 4. Where a case has two
// usable sections, they hold different values, and the result shows which was read: user before
// computer and user, that before user and database, and the database section last. The place in
// the file does not matter, as "user section first" lists its winner second. A 7 from the first
// styles section becomes 8, which is outside 1 to 5 and turns into 2.
TEST_F(ToolbarSettings, StyleIsResolvedInTheOrderOfSections) {
    const StyleCase cases[] = {
        {"user section", {"[ANAStyles]", "Styles=3"}, 4},
        {"user section first", {"[PC1|ANA_CONTAStyles]", "Styles=0", "[ANAStyles]", "Styles=2"}, 3},
        {"computer and user", {"[PC1|ANAStyles]", "Styles=1", "[ANA_CONTAStyles]", "Styles=4"}, 2},
        {"user and database", {"[ANA_CONTAStyles]", "Styles=4", "[CONTA_CONTAStyles]", "Styles=0"}, 5},
        {"computer, user and database",
         {"[PC1|ANA_CONTAStyles]", "Styles=0", "[CONTA_CONTAStyles]", "Styles=3"},
         1},
        {"database section", {"[CONTA_CONTAStyles]", "Styles=2"}, 3},
        {"out of range passed over", {"[ANAStyles]", "Styles=150", "[CONTA_CONTAStyles]", "Styles=1"}, 2},
        {"first styles section", {"[General]", "X=1", "[OldStyles]", "Styles=7"}, 2},
        {"text counts as zero", {"[ANAStyles]", "Styles=abc"}, 1},
        {"workstation default", {"[General]", "X=1"}, 1},
        {"user name is upper-cased", {"[anastyles]", "Styles=4"}, 5},
        // Beyond the integer range the section search stops; the workstation step reads it as 0.
        {"beyond the integer range", {"[ANAStyles]", "Styles=99999", "[CONTA_CONTAStyles]", "Styles=2"}, 1},
    };
    for (const auto& c : cases) {
        writeIni(c.ini);
        EXPECT_EQ(ResolverEstilo(QString(), QString()), c.expected) << c.name;
    }
}

TEST_F(ToolbarSettings, StyleFallbacksWithoutTheWorkstationStep) {
    // No INI file: the workstation step answers its default "0", style 1, as once the file exists.
    removeIni();
    EXPECT_EQ(ResolverEstilo(QString(), QString()), 1);
    writeIni({"[General]", "X=1"});
    EXPECT_EQ(ResolverEstilo(QString(), QString()), 1);
    // Without the workstation step, "4" gives style 5.
    setWorkstationStyleReaderForTests([] { return QString(); });
    removeIni();
    EXPECT_EQ(ResolverEstilo(QString(), QString()), 5);
    writeIni({"[UtilBrixBar_CONTA]", "Estilo=1"});
    EXPECT_EQ(ResolverEstilo(QString(), QString()), 2);
    // Context names choose other sections.
    writeIni({"[BETOStyles]", "Styles=2", "[ANAStyles]", "Styles=0"});
    // The context name replaces the Windows user and is trimmed, so the BETO section gives 2 + 1 =
    // 3 although ANA has one too.
    EXPECT_EQ(ResolverEstilo(QStringLiteral(" beto "), QString()), 3);
    // With no matching section in the file, the workstation's "3" is used and gives 4.
    setWorkstationStyleReaderForTests([] { return QStringLiteral("3"); });
    writeIni({"[General]", "X=1"});
    EXPECT_EQ(ResolverEstilo(QString(), QString()), 4);
}

TEST_F(ToolbarSettings, ThemeAndContextReResolveButEstiloIsTaken) {
    writeIni({"[ANAStyles]", "Styles=3", "[BETOStyles]", "Styles=0"});
    QSignalSpy notices(bar, &UtilBrix::propertyChanged);
    // The number given to setTheme is not used as the style: the style is resolved again from the
    // INI file, where ANA has 3, giving 4.
    bar->setTheme(3);
    EXPECT_EQ(bar->Estilo(), 4);
    EXPECT_EQ(bar->NormalBackColor(), rgbColour(135, 133, 150));
    bar->setEstilo(3);
    EXPECT_EQ(bar->Estilo(), 3);
    // A style outside 1 to 5 becomes 2, as when painting.
    bar->setEstilo(6);
    EXPECT_EQ(bar->Estilo(), 2);
    bar->setContextUserName(QStringLiteral(" beto "));
    EXPECT_EQ(bar->ContextUserName(), QStringLiteral("beto"));
    EXPECT_EQ(bar->Estilo(), 1);
    // One notice for each of the four assignments, including the one whose value was replaced.
    ASSERT_EQ(notices.count(), 4);
    EXPECT_EQ(notices.at(0).at(0).toString(), QStringLiteral("Theme"));
    // The theme code reaches the bar through the shared interface only.
    auto* themed = qobject_cast<platform::ThemedToolbar*>(static_cast<QObject*>(bar));
    ASSERT_NE(themed, nullptr);
    EXPECT_EQ(themed->toolbarTypeName(), QStringLiteral("UtilBrix"));
    themed->ApplyColorStyle(5);
    EXPECT_EQ(bar->Estilo(), 5);
}

TEST_F(ToolbarSettings, CaptionFontFromTheUserAndDatabaseSection) {
    writeIni({"[ANA_CONTAFont]", "Font=Tahoma"});
    EXPECT_EQ(FuenteTitulos(), QStringLiteral("Tahoma"));
    bar->ActualizarBotones();
    EXPECT_EQ(bar->captionFontFamily(), QStringLiteral("Tahoma"));
    // An empty entry counts the same as a missing file: both give Segoe UI.
    writeIni({"[ANA_CONTAFont]", "Font="});
    EXPECT_EQ(FuenteTitulos(), QStringLiteral("Segoe UI"));
    removeIni();
    EXPECT_EQ(FuenteTitulos(), QStringLiteral("Segoe UI"));
}

TEST_F(ToolbarSettings, NewControlDefaults) {
    UtilBrix fresh;
    EXPECT_EQ(fresh.ItemHeight(), 520);
    EXPECT_EQ(fresh.TopOffset(), 10);
    EXPECT_EQ(fresh.ItemGap(), 0);
    EXPECT_EQ(fresh.HorizontalStartPad(), 120);
    EXPECT_EQ(fresh.HorizontalGap(), 120);
    EXPECT_EQ(fresh.IconPx(), 42);
    EXPECT_TRUE(fresh.ShowCaptions());
    EXPECT_FALSE(fresh.Horizontal());
    EXPECT_TRUE(fresh.AutoOrientacion());
    EXPECT_TRUE(fresh.ImpresoraCheckable());
    EXPECT_FALSE(fresh.ImpresoraChecked());
    EXPECT_FALSE(fresh.CompartirCheckable());
    // The 19 standard buttons are there from the start, without any call to load them.
    EXPECT_EQ(fresh.itemCount(), 19);
    EXPECT_EQ(fresh.Estilo(), 1); // no INI: the workstation step's default "0"
}

TEST_F(ToolbarSettings, PropertyAssignmentsNormalise) {
    QSignalSpy notices(bar, &UtilBrix::propertyChanged);
    // Limits applied on assignment: the height is raised to at least 480, the group gap to at
    // least 0 and the item gap to at least -300. TopOffset may go negative.
    bar->setItemHeight(300);
    EXPECT_EQ(bar->ItemHeight(), 480);
    bar->setGroupGap(-10);
    EXPECT_EQ(bar->GroupGap(), 0);
    bar->setItemGap(-400);
    EXPECT_EQ(bar->ItemGap(), -300);
    bar->setTopOffset(-50);
    EXPECT_EQ(bar->TopOffset(), -50);
    bar->setGroupBreakTag(QStringLiteral("  cerrar "));
    EXPECT_EQ(bar->GroupBreakAfterTag(), QStringLiteral("CERRAR"));
    // Assigning Horizontal turns the automatic orientation off even if the value itself does not
    // change, since false is also the default.
    bar->setHorizontal(false);
    EXPECT_FALSE(bar->AutoOrientacion());
    const int before = notices.count();
    // Zero and negative sizes are ignored altogether, so not even a notice is sent.
    bar->setIconSize(0);
    bar->setIconSize(-15);
    EXPECT_EQ(notices.count(), before);
    // IconSize is in twips, 15 to a pixel. 5 twips is less than one pixel, so IconPx goes to 42
    // while IconSize still reports 5.
    bar->setIconSize(5);
    EXPECT_EQ(bar->IconSize(), 5);
    EXPECT_EQ(bar->IconPx(), 42);
    // 0 pixels is replaced by 42, and IconSize follows with 42 * 15 = 630.
    bar->setIconPx(0);
    EXPECT_EQ(bar->IconPx(), 42);
    EXPECT_EQ(bar->IconSize(), 630);
    bar->setImageFolder(QStringLiteral("  /tmp/iconos  "));
    EXPECT_EQ(bar->ImageFolder(), QStringLiteral("/tmp/iconos/"));
}

TEST_F(ToolbarSettings, PerButtonPropertiesActByKey) {
    bar->setConsultaEnabled(false);
    EXPECT_FALSE(bar->consultarEnabled());
    EXPECT_FALSE(bar->CajaVisible());
    QSignalSpy notices(bar, &UtilBrix::propertyChanged);
    // The assignment leaves the button hidden but still sends its notice, so a notice does not
    // prove that the value changed.
    bar->setCajaVisible(true);
    EXPECT_FALSE(bar->CajaVisible());
    EXPECT_EQ(notices.count(), 1);
    bar->ClearItems();
    // Reading a button's property on an empty bar loads the standard set again, so this line has
    // an effect and the count after it is 19.
    EXPECT_TRUE(bar->NuevoEnabled()); // the standard buttons come back
    EXPECT_EQ(bar->itemCount(), 19);
    // The same through the property system, as hosts bound late do.
    EXPECT_TRUE(bar->setProperty("PlanillaVisible", true));
    EXPECT_TRUE(bar->ItemVisible(QStringLiteral("PLANILLA")));
}

// ButtonGap wins over ItemGap, and SeparacionBotones is another name for the same value. A stored
// ItemGap of 30 is read as 0 while 45 is kept; names match in any case, and -500 is raised to
// -300.
TEST_F(ToolbarSettings, StoredPropertiesLoadAsThePartSays) {
    const struct {
        QVariantMap stored;
        double gap;
    } gaps[] = {
        {{{"ButtonGap", 50}, {"ItemGap", 10}}, 50},
        {{{"SeparacionBotones", 70}}, 70},
        {{{"ItemGap", 30}}, 0},
        {{{"ItemGap", 45}}, 45},
        {{}, 0},
        {{{"itemgap", -500}}, -300},
    };
    for (const auto& c : gaps)
        EXPECT_EQ(UtilBrix(c.stored).ItemGap(), c.gap);

    EXPECT_EQ(UtilBrix(QVariantMap{{"TopBotones", 25}}).TopOffset(), 25);
    // If both names are stored TopOffset wins, whereas for the captions ConTitulo wins over
    // ShowCaptions.
    EXPECT_EQ(UtilBrix(QVariantMap{{"TopBotones", 25}, {"TopOffset", 40}}).TopOffset(), 40);
    EXPECT_FALSE(UtilBrix(QVariantMap{{"ShowCaptions", true}, {"ConTitulo", false}}).ShowCaptions());
    // Loading keeps 300, while setItemHeight would raise it to 480.
    EXPECT_EQ(UtilBrix(QVariantMap{{"ItemHeight", 300}}).ItemHeight(), 300);
    UtilBrix icon(QVariantMap{{"IconSize", 630}});
    EXPECT_EQ(icon.IconPx(), 42);
    EXPECT_EQ(icon.IconSize(), 630);
    EXPECT_EQ(UtilBrix(QVariantMap{{"TamanoIcono", 0}}).IconPx(), 42);
    // Stored Estilo, Theme and ImageFolder have no effect: style and folder are worked out afresh
    // on the machine that loads the control.
    UtilBrix styled(QVariantMap{{"Estilo", 5}, {"Theme", 5}, {"ImageFolder", "/x/"}});
    EXPECT_EQ(styled.Estilo(), 1); // resolved from the workstation, which has no INI here: "0"
    EXPECT_TRUE(styled.ImageFolder().endsWith(QStringLiteral("img_menu/")));
    EXPECT_NE(styled.ImageFolder(), QStringLiteral("/x/"));
}

TEST_F(ToolbarSettings, IconFolderFromTheWorkstationIni) {
    // The folder is PathSistema with img_menu/ added.
    writeIni({"[QuorinGestion]", "PathSistema=/opt/sistema"});
    EXPECT_EQ(UtilBrix(QVariantMap{}).ImageFolder(), QStringLiteral("/opt/sistema/img_menu/"));
}

TEST_F(ToolbarSettings, SavedAndLoadedAgain) {
    // Saving an emptied bar does not bring the standard buttons back. Each button is written as
    // disabled and hidden, so the loaded control has all 19 but shows none.
    bar->ClearItems();
    QVariantMap saved = bar->WriteProperties();
    EXPECT_EQ(saved.value(QStringLiteral("NuevoEnabled")), QVariant(false));
    // Values equal to their default are left out, which is why neither ItemHeight nor, further
    // down, Enabled appears.
    EXPECT_FALSE(saved.contains(QStringLiteral("ItemHeight")));
    UtilBrix emptied(saved);
    EXPECT_EQ(emptied.itemCount(), 19);
    for (int i = 0; i < emptied.itemCount(); ++i) {
        EXPECT_FALSE(emptied.item(i).visible) << i;
        EXPECT_FALSE(emptied.item(i).enabled) << i;
    }

    bar->LoadDefaultItems();
    bar->setTopOffset(90);
    bar->setGroupGap(300);
    bar->setGroupBreakAfterTag(QStringLiteral("CERRAR"));
    // PLANILLA is hidden and GRABAR enabled by default, so both values differ from the defaults
    // and have to survive the round trip.
    bar->setPlanillaVisible(true);
    bar->setGrabarEnabled(false);
    bar->setCompartirCheckable(true);
    bar->setCompartirChecked(true);
    saved = bar->WriteProperties();
    EXPECT_FALSE(saved.contains(QStringLiteral("Enabled")));
    UtilBrix again(saved);
    EXPECT_EQ(again.TopOffset(), 90);
    EXPECT_EQ(again.GroupGap(), 300);
    EXPECT_EQ(again.GroupBreakAfterTag(), QStringLiteral("CERRAR"));
    EXPECT_TRUE(again.PlanillaVisible());
    EXPECT_FALSE(again.GrabarEnabled());
    EXPECT_TRUE(again.CompartirChecked());
}

} // namespace
