// UtilBrix: properties, defaults of a new control, and the stored settings of a placed one.
#include "controls/toolbar/modutilbrixbar.h"
#include "controls/toolbar/utilbrix.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <cmath>

using namespace utilbrix;

namespace {

// Trims the text and ends it with one separator, accepting either slash as already present: "
// C:/img " becomes "C:/img/", while "C:\img\" stays as it is. Blank text yields an empty string
// rather than "/", so an unset folder never turns into the root.
QString withTrailingSeparator(const QString& text) {
    const QString t = platform::Trim(text);
    if (t.isEmpty()) return {};
    if (t.endsWith(QLatin1Char('/')) || t.endsWith(QLatin1Char('\\'))) return t;
    return t + QLatin1Char('/');
}

// Pairs the prefix used in stored setting names with the key of the item in the bar.
// ReadProperties and WriteProperties both walk this table, so a button missing here keeps neither
// flag. Changing a first element orphans values already saved under it, except for a change of
// case, which the reader ignores.
constexpr std::pair<const char*, const char*> kStoredNames[] = {
    {"Nuevo", "NUEVO"},         {"Borrar", "BORRAR"},
    {"Reporte", "REPORTE"},     {"consultar", "CONSULTAR"},
    {"Planilla", "PLANILLA"},   {"Cancelar", "CANCELAR"},
    {"Grabar", "GRABAR"},       {"Cerrar", "CERRAR"},
    {"Cliente", "CLIENTE"},     {"Pedido", "PEDIDO"},
    {"Remito", "REMITO"},       {"Cajero", "CAJERO"},
    {"Caja", "CAJA"},           {"UnidadNegocio", "UNIDADNEGOCIO"},
    {"Importar", "IMPORTAR"},   {"ProcesarIA", "PROCESARIA"},
    {"Pantalla", "PANTALLA"},   {"Impresora", "IMPRESORA"},
    {"Compartir", "COMPARTIR"}, {"Ajustes", "AJUSTES"},
    {"Cambiar", "CAMBIAR"},     {"Change", "CHANGE"},
    {"Caus", "CAUS"},
};

} // namespace

// ---- Per-button flags ----

bool UtilBrix::buttonFlag(const char* key, bool visibleFlag) {
    // The item list has to be filled before the lookup, because a flag may be asked for before
    // anything else has loaded the defaults.
    EnsureDefaultItems();
    const QString k = QString::fromLatin1(key);
    return visibleFlag ? ItemVisible(k) : ItemEnabled(k);
}

// Writes one of the two flags of an item, chosen by visibleFlag, then announces the change under
// the property name the caller passes, since several properties share this one path.
void UtilBrix::setButtonFlag(const char* key, bool visibleFlag, bool value, const char* name) {
    EnsureDefaultItems();
    const QString k = QString::fromLatin1(key);
    if (visibleFlag)
        SetItemVisible(k, value);
    else
        SetItemEnabled(k, value);
    notify(name);
}

// ---- Style ----

int UtilBrix::ResolveColorStyle() const {
    // Style 2 is preset so that a lookup that throws still gives a usable value. The same fallback
    // covers results outside 1 to 5: both 0 and 7 come back as 2.
    int n = 2;
    try {
        n = ModUtilBrixBar::ResolverEstilo(m_contextUserName, m_contextDbName);
    } catch (...) {
    }
    return (n <= 0 || n > 5) ? 2 : n;
}

void UtilBrix::resolveAndApplyStyle() {
    ApplyColorStyle(static_cast<int16_t>(ClampStyle(ResolveColorStyle())));
}

// The argument is ignored: the style is worked out again from the context user and database.
// setEstilo is the setter that takes the caller's number.
void UtilBrix::setTheme(int16_t) {
    resolveAndApplyStyle();
    notify("Theme");
}

void UtilBrix::setThemeProperty(int v) {
    setTheme(static_cast<int16_t>(v));
}

// Applies the given style directly, without consulting the context. It lasts until the next call
// to resolveAndApplyStyle, which setTheme and both context setters make.
void UtilBrix::setEstilo(int v) {
    ApplyColorStyle(static_cast<int16_t>(ClampStyle(v)));
    notify("Estilo");
}

// ---- Simple properties ----

void UtilBrix::setImpresoraCheckable(bool v) {
    m_impresoraCheckable = v;
    // A button that can no longer be checked must not stay checked, so the mark is dropped along
    // with the ability.
    if (!v) m_impresoraChecked = false;
    ArrangeItems();
    notify("ImpresoraCheckable");
}

void UtilBrix::setImpresoraChecked(bool v) {
    // Ignored without notification while the button is not checkable, so
    // setImpresoraCheckable(true) has to come first.
    if (!m_impresoraCheckable) return;
    m_impresoraChecked = v;
    ArrangeItems();
    notify("ImpresoraChecked");
}

void UtilBrix::setCompartirCheckable(bool v) {
    m_compartirCheckable = v;
    if (!v) m_compartirChecked = false;
    ArrangeItems();
    notify("CompartirCheckable");
}

void UtilBrix::setCompartirChecked(bool v) {
    // Same order as for Impresora: make it checkable first, or the call has no effect.
    if (!m_compartirCheckable) return;
    m_compartirChecked = v;
    ArrangeItems();
    notify("CompartirChecked");
}

void UtilBrix::setGroupGap(double v) {
    m_layout.groupGap = v < 0 ? 0 : v;
    ArrangeItems();
    notify("GroupGap");
}

void UtilBrix::setGroupBreakAfterTag(const QString& v) {
    // Trimmed and upper-cased to match the form of the item keys, so " grabar " is held as
    // "GRABAR". setGroupBreakTag writes the same field and differs only in the name it notifies.
    m_layout.groupBreakAfterTag = platform::Trim(v).toUpper();
    ArrangeItems();
    notify("GroupBreakAfterTag");
}

void UtilBrix::setGroupBreakTag(const QString& v) {
    m_layout.groupBreakAfterTag = platform::Trim(v).toUpper();
    ArrangeItems();
    notify("GroupBreakTag");
}

void UtilBrix::setSoloTitulo(bool v) {
    m_layout.soloTitulo = v;
    ArrangeItems();
    notify("SoloTitulo");
}

void UtilBrix::setShowCaptions(bool v) {
    m_layout.showCaptions = v;
    ArrangeItems();
    notify("ShowCaptions");
}

// Another name for the field behind setShowCaptions and setConTitulo. Each of the three notifies
// only its own name, so a listener on one does not hear of a change made through another.
void UtilBrix::setMostrarTitulo(bool v) {
    m_layout.showCaptions = v;
    ArrangeItems();
    notify("MostrarTitulo");
}

void UtilBrix::setConTitulo(bool v) {
    m_layout.showCaptions = v;
    ArrangeItems();
    notify("ConTitulo");
}

void UtilBrix::setHorizontal(bool v) {
    m_layout.horizontal = v;
    // Choosing a direction explicitly switches automatic orientation off. To have it on, call
    // setAutoOrientacion(true) after this, not before.
    m_layout.autoOrientacion = false;
    ArrangeItems();
    notify("Horizontal");
}

void UtilBrix::setModoHorizontal(bool v) {
    m_layout.horizontal = v;
    m_layout.autoOrientacion = false;
    ArrangeItems();
    notify("ModoHorizontal");
}

void UtilBrix::setAutoOrientacion(bool v) {
    m_layout.autoOrientacion = v;
    ArrangeItems();
    notify("AutoOrientacion");
}

void UtilBrix::setCtlEnabled(bool v) {
    m_ctlEnabled = v;
    // Forgets the hovered item before the redraw, so a disabled bar does not keep an item marked
    // as hovered.
    if (!v) m_hoverIndex = -1;
    ArrangeItems();
    notify("Enabled");
}

void UtilBrix::setItemHeight(double v) {
    m_layout.itemHeight = v < 480 ? 480 : v;
    ArrangeItems();
    notify("ItemHeight");
}

void UtilBrix::setItemGap(double v) {
    // Negative gaps are accepted down to -300; -450 is held as -300. setButtonGap shares this
    // field and the same floor.
    m_layout.itemGap = v < -300 ? -300 : v;
    ArrangeItems();
    notify("ItemGap");
}

void UtilBrix::setButtonGap(double v) {
    m_layout.itemGap = v < -300 ? -300 : v;
    ArrangeItems();
    notify("ButtonGap");
}

void UtilBrix::setSeparacionBotones(double v) {
    // Goes through setButtonGap for the limit and the layout, so listeners hear ButtonGap first
    // and SeparacionBotones second.
    setButtonGap(v);
    notify("SeparacionBotones");
}

void UtilBrix::setTopOffset(double v) {
    m_layout.topOffset = v;
    ArrangeItems();
    notify("TopOffset");
}

void UtilBrix::setTopBotones(double v) {
    setTopOffset(v);
    notify("TopBotones");
}

void UtilBrix::setHorizontalStartPad(double v) {
    m_layout.horizontalStartPad = v < -300 ? -300 : v;
    ArrangeItems();
    notify("HorizontalStartPad");
}

void UtilBrix::setHorizontalGap(double v) {
    m_layout.horizontalGap = v < -300 ? -300 : v;
    ArrangeItems();
    notify("HorizontalGap");
}

void UtilBrix::setIconSize(double v) {
    // Zero and negative sizes are ignored, leaving both the twips and the pixel value as they
    // were.
    if (v <= 0) return;
    m_iconSize = v;
    // The size arrives in twips and is rounded to whole pixels: at 15 twips per pixel, 500 gives
    // 33.3 and so 33. A result of 0 falls back to 42.
    const int px = static_cast<int>(std::nearbyint(v / twipsPerPixel()));
    m_iconPx = px <= 0 ? 42 : px;
    ArrangeItems();
    notify("IconSize");
}

void UtilBrix::setIconPx(int v) {
    // Unlike setIconSize, a value of zero or less is not ignored but becomes 42. The twips are
    // then derived from the pixels, so 42 at 15 twips per pixel gives 630.
    m_iconPx = v <= 0 ? 42 : v;
    m_iconSize = m_iconPx * twipsPerPixel();
    ArrangeItems();
    notify("IconPx");
}

void UtilBrix::setTamanoIcono(int v) {
    setIconPx(v);
    notify("TamanoIcono");
}

void UtilBrix::setImageFolder(const QString& v) {
    m_imageFolder = withTrailingSeparator(v);
    RefreshIcons();
    notify("ImageFolder");
}

void UtilBrix::setDebugMode(bool v) {
    m_debugMode = v;
    notify("DebugMode");
}

void UtilBrix::setContextUserName(const QString& v) {
    m_contextUserName = platform::Trim(v);
    // The style depends on the user and the database together, so changing either one resolves it
    // again and replaces a style set through setEstilo.
    resolveAndApplyStyle();
    notify("ContextUserName");
}

void UtilBrix::setContextDbName(const QString& v) {
    m_contextDbName = platform::Trim(v);
    resolveAndApplyStyle();
    notify("ContextDbName");
}

void UtilBrix::setEstiloVSCode(bool v) {
    m_estiloVSCode = v;
    // Receives the current caption and icon settings, so these should be set before the style is
    // switched on.
    if (v) AplicarEstiloVSCode(m_layout.showCaptions, static_cast<int16_t>(m_iconPx));
    ArrangeItems();
    notify("EstiloVSCode");
}

void UtilBrix::setNormalBackColor(uint v) {
    m_normalBackColor = v;
    ArrangeItems();
    notify("NormalBackColor");
}

void UtilBrix::setActiveBackColor(uint v) {
    m_activeBackColor = v;
    ArrangeItems();
    notify("ActiveBackColor");
}

void UtilBrix::setActiveBarColor(uint v) {
    m_activeBarColor = v;
    ArrangeItems();
    notify("ActiveBarColor");
}

// ---- A new control ----

void UtilBrix::InitProperties() {
    EnsureItemCapacity(18);
    m_layout = LayoutSettings{};
    m_iconPx = 42;
    m_iconSize = 42 * twipsPerPixel();
    m_activeIndex = m_hoverIndex = -1;
    resolveAndApplyStyle();
    m_imageFolder.clear();
    m_debugMode = false;
    m_estiloVSCode = false;
    m_ctlEnabled = true;
    m_impresoraCheckable = true;
    m_impresoraChecked = false;
    m_compartirCheckable = false;
    m_compartirChecked = false;
    LoadDefaultItems();
}

// ---- A stored control ----

void UtilBrix::ReadProperties(const QVariantMap& stored) {
    QVariantMap bag;
    // Keys are lower-cased here and again in read, which makes lookup independent of case:
    // "ITEMGAP" and "ItemGap" are one setting. If two keys differ only in case, the later one in
    // map order wins.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        bag.insert(it.key().toLower(), it.value());
    auto read = [&bag](const char* key, const QVariant& def) {
        const auto it = bag.constFind(QString::fromLatin1(key).toLower());
        return it == bag.cend() ? def : it.value();
    };
    auto readBool = [&](const char* key, bool def) { return read(key, def).toBool(); };
    auto readNum = [&](const char* key, double def) { return read(key, def).toDouble(); };

    // Opens the update that EndUpdate closes near the end; a return added between the two would
    // leave it open.
    BeginUpdate();
    m_ctlEnabled = readBool("Enabled", true);
    // Three names feed one field, each serving as the default of the next: ConTitulo wins over
    // MostrarTitulo, which wins over ShowCaptions. With only ShowCaptions stored as false, the
    // result is false.
    bool captions = readBool("ShowCaptions", true);
    m_layout.soloTitulo = readBool("SoloTitulo", false);
    captions = readBool("MostrarTitulo", captions);
    m_layout.showCaptions = readBool("ConTitulo", captions);
    // ModoHorizontal wins when both names are present; Horizontal is only its default.
    m_layout.horizontal = readBool("ModoHorizontal", readBool("Horizontal", false));
    m_layout.autoOrientacion = readBool("AutoOrientacion", true);
    // A control saved at its 520 leaves the key out, so it comes back at 520.
    m_layout.itemHeight = readNum("ItemHeight", 520);

    const double itemGap = readNum("ItemGap", 30);
    // 32767 marks an absent key. The order is ButtonGap, then SeparacionBotones, then ItemGap,
    // whose own default of 30 counts as not set and gives 0. So ItemGap 45 alone yields 45, and no
    // key at all yields 0.
    double gap = readNum("ButtonGap", 32767);
    if (gap == 32767) {
        gap = readNum("SeparacionBotones", 32767);
        if (gap == 32767) gap = itemGap == 30 ? 0 : itemGap;
    }
    m_layout.itemGap = gap < -300 ? -300 : gap;
    m_layout.topOffset = readNum("TopOffset", readNum("TopBotones", 10));
    m_layout.horizontalStartPad = std::max(-300.0, readNum("HorizontalStartPad", 120));
    m_layout.horizontalGap = std::max(-300.0, readNum("HorizontalGap", 120));
    m_layout.groupGap = readNum("GroupGap", 0);
    m_layout.groupBreakAfterTag =
        platform::Trim(read("GroupBreakAfterTag", read("GroupBreakTag", QString())).toString()).toUpper();

    const double tpp = twipsPerPixel();
    m_iconSize = readNum("IconSize", 480);
    const int fromSize = static_cast<int>(std::nearbyint(m_iconSize / tpp));
    // Pixels come from TamanoIcono, then IconPx, then the stored twips: with no key at all and 15
    // twips per pixel, 480 gives 32.
    int px = read("TamanoIcono", read("IconPx", fromSize)).toInt();
    if (px < 1) px = 42;
    m_iconPx = px;
    // The twips are recomputed from the final pixels, so the two agree even when the stored pair
    // did not or the screen scale has changed.
    m_iconSize = m_iconPx * tpp;

    resolveAndApplyStyle();

    // The icon folder comes from the workstation, never from the stored form.
    QString base;
    // A failed read leaves base empty, and the check below then falls back to the program folder,
    // so a missing ini does not stop the control from loading.
    try {
        base = ModUtilBrixBar::LeerIni(QString::fromLatin1(ModUtilBrixBar::kIniFile),
                                       QStringLiteral("QuorinGestion"), QStringLiteral("PathSistema"),
                                       platform::paths::programFolder());
    } catch (...) {
    }
    if (platform::Trim(base).isEmpty()) base = platform::paths::programFolder();
    // Only a path containing a backslash is converted; one already written with forward slashes
    // passes through untouched.
    if (base.contains(QLatin1Char('\\'))) base = platform::paths::fromWindowsPath(base);
    m_imageFolder = ModUtilBrixBar::ConSeparadorFinal(base) + QStringLiteral("img_menu/");

    m_contextUserName = read("ContextUserName", QString()).toString();
    m_contextDbName = read("ContextDbName", QString()).toString();
    m_debugMode = readBool("DebugMode", false);
    m_estiloVSCode = readBool("EstiloVSCode", false);
    m_impresoraCheckable = readBool("ImpresoraCheckable", true);
    m_impresoraChecked = readBool("ImpresoraChecked", false);
    m_compartirCheckable = readBool("CompartirCheckable", false);
    m_compartirChecked = readBool("CompartirChecked", false);
    // Needs the captions and icon pixels read above, so it cannot move ahead of them.
    if (m_estiloVSCode) AplicarEstiloVSCode(m_layout.showCaptions, static_cast<int16_t>(m_iconPx));

    // Items must exist before the loop, because their current flags serve as the defaults for keys
    // that were not stored.
    EnsureDefaultItems();
    for (const auto& [name, key] : kStoredNames) {
        const QString k = QString::fromLatin1(key);
        const QByteArray n(name);
        // For the pair Nuevo and NUEVO, the setting "NuevoEnabled" is applied to the item "NUEVO".
        SetItemEnabled(k, read((n + "Enabled").constData(), ItemEnabled(k)).toBool());
        SetItemVisible(k, read((n + "Visible").constData(), ItemVisible(k)).toBool());
    }
    ArrangeItems();
    EndUpdate();
    // Icons are loaded once the folder, icon size and item flags are all settled.
    RefreshIcons();
}

// Collects the settings to store, leaving out values equal to their default. An omitted key is
// rebuilt from the default in ReadProperties, so a default changed on one side must be changed on
// the other too.
QVariantMap UtilBrix::WriteProperties() const {
    QVariantMap bag;
    auto put = [&bag](const char* key, const QVariant& value, const QVariant& def) {
        if (value != def) bag.insert(QString::fromLatin1(key), value);
    };
    put("Enabled", m_ctlEnabled, true);
    put("ShowCaptions", m_layout.showCaptions, true);
    put("SoloTitulo", m_layout.soloTitulo, false);
    // Alternative names are written from the same field, so it does not matter which of them the
    // reader prefers.
    put("MostrarTitulo", m_layout.showCaptions, true);
    put("ConTitulo", m_layout.showCaptions, true);
    put("Horizontal", m_layout.horizontal, false);
    put("ModoHorizontal", m_layout.horizontal, false);
    put("AutoOrientacion", m_layout.autoOrientacion, true);
    put("ItemHeight", m_layout.itemHeight, 520.0);
    // Zero is left out under all three names, and the reader turns the absence of all three back
    // into 0.
    put("ItemGap", m_layout.itemGap, 0.0);
    put("ButtonGap", m_layout.itemGap, 0.0);
    put("SeparacionBotones", m_layout.itemGap, 0.0);
    put("TopOffset", m_layout.topOffset, 10.0);
    put("TopBotones", m_layout.topOffset, 10.0);
    put("HorizontalStartPad", m_layout.horizontalStartPad, 120.0);
    put("HorizontalGap", m_layout.horizontalGap, 120.0);
    put("GroupGap", m_layout.groupGap, 0.0);
    put("GroupBreakAfterTag", m_layout.groupBreakAfterTag, QString());
    put("GroupBreakTag", m_layout.groupBreakAfterTag, QString());
    put("IconSize", m_iconSize, 480.0);
    // The 32 here is not the 42 of a new control: it matches what the reader derives from the
    // default 480 twips at 15 per pixel. A new control's 42 is therefore stored.
    put("IconPx", m_iconPx, 32);
    put("TamanoIcono", m_iconPx, 32);
    put("Estilo", m_style, 2);
    put("Theme", m_style, 2);
    put("NormalBackColor", m_normalBackColor, rgbColour(52, 52, 52));
    put("ActiveBackColor", m_activeBackColor, rgbColour(64, 64, 64));
    put("ActiveBarColor", m_activeBarColor, rgbColour(255, 255, 255));
    put("ImageFolder", m_imageFolder, QString());
    put("ContextUserName", m_contextUserName, QString());
    put("ContextDbName", m_contextDbName, QString());
    put("DebugMode", m_debugMode, false);
    put("EstiloVSCode", m_estiloVSCode, false);
    put("ImpresoraCheckable", m_impresoraCheckable, true);
    put("ImpresoraChecked", m_impresoraChecked, false);
    put("CompartirCheckable", m_compartirCheckable, false);
    put("CompartirChecked", m_compartirChecked, false);
    for (const auto& [name, key] : kStoredNames) {
        const QString k = QString::fromLatin1(key);
        // Button flags are stored without comparing them to a default, so a placed control keeps
        // its flags even if the default items change later.
        bag.insert(QString::fromLatin1(name) + QStringLiteral("Enabled"), ItemEnabled(k));
        bag.insert(QString::fromLatin1(name) + QStringLiteral("Visible"), ItemVisible(k));
    }
    return bag;
}
