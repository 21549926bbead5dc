/*
 * Draws and runs a command toolbar as one widget whose buttons are slots in parallel vectors.
 * m_items holds what the host sets and m_facePicture the built-in picture; PaintItem works out
 * colours into m_looks, and ArrangeItems fills m_placements through arrangeItems. Painting and hit
 * testing work from these results, so a change that moves buttons has to end in ArrangeItems and a
 * change to one button's look in RefreshItem. Clicks and function keys both end in the click
 * signal, which carries the upper-case tag.
 */
#include "utilbrix.h"

#include "controls/toolbar/modutilbrixbar.h"
#include "platform/foco.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <memory>

// Q_INIT_RESOURCE must be used outside any namespace, hence this global function. It registers the
// icons even when they are linked in from a static library.
static void initUtilBrixResources() {
    Q_INIT_RESOURCE(utilbrix_icons);
}

using namespace utilbrix;

namespace {

QColor qcolour(Colour c) {
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

// Pictures are numbered 0 to 18. The highest number in BaseIconIndex and the numbered resource
// files have to agree with this.
constexpr int kBaseIcons = 19;

// Each picture is loaded on first use and shared by all bars; number 7 is base07.svg. One that
// fails to load stays in the table as invalid and gives null each time, so the caller must expect
// null.
QSvgRenderer* baseRenderer(int n) {
    static std::unique_ptr<QSvgRenderer> renderers[kBaseIcons];
    if (n < 0 || n >= kBaseIcons) return nullptr;
    if (!renderers[n])
        renderers[n] = std::make_unique<QSvgRenderer>(
            QStringLiteral(":/utilbrix/icons/base%1.svg").arg(n, 2, 10, QLatin1Char('0')));
    return renderers[n]->isValid() ? renderers[n].get() : nullptr;
}

// Folder text with a trailing separator; "" stays "".
QString withTrailingSeparator(const QString& text) {
    const QString t = platform::Trim(text);
    if (t.isEmpty()) return {};
    // Both kinds of separator are accepted, so a path written with backslashes does not get a
    // second one.
    if (t.endsWith(QLatin1Char('/')) || t.endsWith(QLatin1Char('\\'))) return t;
    return t + QLatin1Char('/');
}

bool folderExists(const QString& path) {
    const QString p = withTrailingSeparator(path);
    if (p.isEmpty()) return false;
    // The separator was added first so that chopped(1) removes a separator and not the last letter
    // of the name.
    return QFileInfo(platform::paths::findCaseInsensitive(p.chopped(1))).isDir();
}

// A file of that name regardless of case; hidden files are not found, as before.
QString existingFile(const QString& path) {
    if (platform::Trim(path).isEmpty()) return {};
    const QString found = platform::paths::findCaseInsensitive(path);
    const QFileInfo fi(found);
    return (fi.isFile() && !fi.isHidden()) ? found : QString();
}

// The folder must already end in a separator, because the name is simply appended: key NUEVO gives
// NUEVO.png.
QString FindIconFile(const QString& folder, const QString& key) {
    if (folder.isEmpty() || key.isEmpty()) return {};
    return existingFile(folder + key + QStringLiteral(".png"));
}

// The suffix is put in lower case after an underscore, as in NUEVO_over.png and NUEVO_dis.png.
QString FindIconVariantFile(const QString& folder, const QString& key, const QString& suffix) {
    if (folder.isEmpty() || key.isEmpty() || suffix.isEmpty()) return {};
    return existingFile(folder + key + QLatin1Char('_') + suffix.toLower() + QStringLiteral(".png"));
}

struct DefaultItem {
    const char* key;
    const char* caption;
    const char* toolTip;
};

// The order matters: entry n is loaded into slot n, and CreateItemControls gives a new slot n
// picture n, the number BaseIconIndex has for the same key. A new entry in the middle would shift
// the pictures of those after it.
constexpr DefaultItem kDefaultItems[] = {
    {"NUEVO", "Nuevo", "Crear nuevo"},
    {"BORRAR", "Borrar", "Borrar actual"},
    {"REPORTE", "Reporte", "Abrir reportes / impresiones"},
    {"CONSULTAR", "Consultar", "Consultar"},
    {"PLANILLA", "Planilla", "Abrir planilla"},
    {"CANCELAR", "Cancelar", "Cancelar edicion en curso"},
    {"GRABAR", "Grabar", "Grabar cambios"},
    {"CERRAR", "Cerrar", "Cerrar formulario"},
    {"CLIENTE", "Cliente", "Seleccionar cliente"},
    {"PEDIDO", "Pedido", "Facturar desde pedido"},
    {"REMITO", "Remito", "Facturar desde remito"},
    {"CAJERO", "Caja", "Opciones de caja"},
    {"UNIDADNEGOCIO", "Unidad de Negocio", "Unidad de negocio"},
    {"IMPORTAR", "Importar", "Importar datos"},
    {"PROCESARIA", "Procesar con I.A.", "Procesar con inteligencia artificial"},
    {"PANTALLA", "Pantalla", "Enviar a pantalla"},
    {"IMPRESORA", "Impresora", "Imprimir"},
    {"COMPARTIR", "Compartir", "Compartir"},
    {"AJUSTES", "Ajustes", "Ajustes"},
};

bool isImpresora(const QString& key) {
    return platform::Trim(key).toUpper() == QLatin1String("IMPRESORA");
}
bool isCompartir(const QString& key) {
    return platform::Trim(key).toUpper() == QLatin1String("COMPARTIR");
}

} // namespace

UtilBrix::UtilBrix(QWidget* parent) : QWidget(parent) {
    initialize();
    InitProperties();
}

UtilBrix::UtilBrix(const QVariantMap& stored, QWidget* parent) : QWidget(parent) {
    // The slots must exist before stored properties are read into the bar.
    initialize();
    ReadProperties(stored);
}

// The key filter is installed on the application, so it is taken off there. qApp is null when the
// application object has gone first.
UtilBrix::~UtilBrix() {
    if (qApp) qApp->removeEventFilter(this);
}

void UtilBrix::initialize() {
    initUtilBrixResources();
    // Without tracking, Qt reports mouse moves only while a button is held, and hovering would not
    // work.
    setMouseTracking(true);
    // The bar takes the focus by click and not by Tab. It needs it so that focusOutEvent can end
    // the active button later.
    setFocusPolicy(Qt::ClickFocus);
    // The slots come first, since ArrangeItems reads placement 0 without a check, and the font
    // comes before the layout that measures with it.
    EnsureItemCapacity(18);
    CreateItemControls(m_capacity);
    ApplyCaptionFont();
    ArrangeItems();
}

// ---- Item table ----

void UtilBrix::BeginUpdate() {
    // Calls may nest. While the depth is above zero, ArrangeItems only notes that a layout is due.
    ++m_updateDepth;
}

void UtilBrix::EndUpdate() {
    // An EndUpdate without its BeginUpdate is ignored, so the depth cannot fall below zero.
    if (m_updateDepth > 0) --m_updateDepth;
    if (m_updateDepth == 0 && m_layoutPending) {
        m_layoutPending = false;
        ArrangeItems();
    }
}

// Makes index n usable; n is a slot number, not a count. Growth doubles the bound and adds one:
// asking for 19 with bound 18 gives 37, then 75. Resizing can move the items, so references into
// m_items taken before this call are no longer valid.
void UtilBrix::EnsureItemCapacity(int n) {
    if (n < 0) return;
    int oldBound = m_capacity;
    int bound;
    if (m_capacity <= 0) {
        bound = std::max(n, 18);
        oldBound = -1;
    } else {
        if (n <= m_capacity) return;
        bound = m_capacity;
        while (bound < n)
            bound = 2 * bound + 1;
    }
    m_items.resize(static_cast<size_t>(bound) + 1);
    m_capacity = bound;
    CreateItemControls(bound);
    // Clears just the added slots; on the first call oldBound is -1 and this covers them all.
    for (int i = oldBound + 1; i <= bound; ++i)
        ClearItemSlot(i);
}

void UtilBrix::ClearItemSlot(int i) {
    if (i >= 0 && i < static_cast<int>(m_items.size())) m_items[static_cast<size_t>(i)] = ToolbarItem{};
}

// Brings placements, looks and pictures to n + 1 entries and does not shrink them. Pictures of
// existing slots are kept; a new slot from 19 on gets -1, for which baseRenderer returns null.
void UtilBrix::CreateItemControls(int n) {
    if (n < 0) n = 18;
    if (n < m_loadedUpper) return;
    const auto size = static_cast<size_t>(n) + 1;
    const auto old = m_facePicture.size();
    m_placements.resize(size);
    m_looks.resize(size);
    m_facePicture.resize(size);
    for (size_t i = old; i < size; ++i)
        m_facePicture[i] = i < kBaseIcons ? static_cast<int>(i) : -1;
    // The caption size of the first label; the other captions follow it.
    if (m_captionFontSize <= 0) m_captionFontSize = 8.0;
    m_loadedUpper = n;
}

// Ignores case and blanks around the tag asked for. Returns -1 for an empty or unknown tag, which
// the index methods accept as "no item", so callers can pass the result straight on.
int UtilBrix::FindItem(const QString& BTag) const {
    const QString key = platform::Trim(BTag).toUpper();
    if (key.isEmpty()) return -1;
    for (int i = 0; i < m_count; ++i)
        if (m_items[static_cast<size_t>(i)].tag.toUpper() == key) return i;
    return -1;
}

bool UtilBrix::IsItemAvailable(const QString& BTag) const {
    const int i = FindItem(BTag);
    return i >= 0 && m_items[static_cast<size_t>(i)].visible && m_items[static_cast<size_t>(i)].enabled;
}

// IMPRESORA and COMPARTIR keep their check state in members of the bar and not in their slot, so
// clearing or reloading the items does not reset it. The three check methods must make the same
// distinction.
bool UtilBrix::ItemIsCheckable(int i) const {
    if (i < 0 || i >= m_count) return false;
    const auto& it = m_items[static_cast<size_t>(i)];
    if (isImpresora(it.tag)) return m_impresoraCheckable;
    if (isCompartir(it.tag)) return m_compartirCheckable;
    return it.checkable;
}

bool UtilBrix::ItemIsChecked(int i) const {
    if (i < 0 || i >= m_count) return false;
    const auto& it = m_items[static_cast<size_t>(i)];
    if (isImpresora(it.tag)) return m_impresoraChecked;
    if (isCompartir(it.tag)) return m_compartirChecked;
    return it.checked;
}

// Does not ask whether the item is checkable; the callers do so first.
void UtilBrix::SetItemCheckedState(int i, bool bChecked) {
    if (i < 0 || i >= m_count) return;
    auto& it = m_items[static_cast<size_t>(i)];
    if (isImpresora(it.tag))
        m_impresoraChecked = bChecked;
    else if (isCompartir(it.tag))
        m_compartirChecked = bChecked;
    else
        it.checked = bChecked;
}

void UtilBrix::ClearItems() {
    for (int i = 0; i <= m_capacity; ++i)
        ClearItemSlot(i);
    // The count and both indexes are reset before the layout, which would otherwise work on
    // emptied slots.
    m_count = 0;
    m_activeIndex = -1;
    m_hoverIndex = -1;
    ArrangeItems();
}

// An existing tag is updated in place and keeps its position, enabled state, badge and attention
// mark; a new one goes to the end and is enabled. Either way the item becomes visible. Only a
// blank tag is refused.
bool UtilBrix::AddItem(const QString& BTag, const QString& BCaption, const QString& BToolTip,
                       bool bCheckable) {
    const QString key = platform::Trim(BTag);
    if (key.isEmpty()) return false;
    int i = FindItem(key);
    const bool isNew = i < 0;
    if (isNew) {
        // The new item will have index m_count, so that index must exist. This has to precede the
        // reference below, which a resize would leave dangling.
        EnsureItemCapacity(m_count);
        i = m_count++;
    }
    auto& it = m_items[static_cast<size_t>(i)];
    it.tag = key;
    // Changes the picture only for a key that has one.
    ApplyBaseIcon(i, it.tag);
    it.caption = BCaption;
    it.toolTip = platform::Trim(BToolTip).isEmpty() ? BCaption : BToolTip;
    it.visible = true;
    if (isNew) it.enabled = true;
    const QString folder = ResolveIconFolder();
    if (!folder.isEmpty()) {
        const QString k = it.tag.toUpper();
        it.iconFile = FindIconFile(folder, k);
        it.iconOverFile = FindIconVariantFile(folder, k, QStringLiteral("over"));
        it.iconDisFile = FindIconVariantFile(folder, k, QStringLiteral("dis"));
        LoadItemIcon(i);
    } else {
        it.iconFile.clear();
        it.iconOverFile.clear();
        it.iconDisFile.clear();
        it.hasIconFile = false;
        RestoreBaseIcon(i);
    }
    ArrangeItems();
    // Comes after the tag is stored, since it looks the item up again. Adding an existing item
    // with bCheckable false also removes its tick.
    SetItemCheckable(it.tag, bCheckable);
    return true;
}

// Appends without looking for a duplicate, searching for icon files or laying out;
// LoadDefaultItems clears the table before and lays out after.
void UtilBrix::AddDefaultItem(const QString& BTag, const QString& BCaption, const QString& BToolTip) {
    EnsureItemCapacity(m_count);
    const int i = m_count++;
    auto& it = m_items[static_cast<size_t>(i)];
    it.tag = BTag;
    it.caption = BCaption;
    it.toolTip = BToolTip;
    // Seven commands start visible. The others, such as PLANILLA, are in the table but hidden
    // until SetItemVisible shows them.
    it.visible =
        QStringList{"NUEVO", "BORRAR", "REPORTE", "CONSULTAR", "CANCELAR", "GRABAR", "CERRAR"}.contains(
            platform::Trim(BTag).toUpper());
    it.enabled = true;
    it.badge = 0;
}

void UtilBrix::LoadDefaultItems() {
    ClearItems();
    for (const auto& d : kDefaultItems)
        AddDefaultItem(QString::fromLatin1(d.key), QString::fromLatin1(d.caption),
                       QString::fromLatin1(d.toolTip));
    m_activeIndex = -1;
    ArrangeItems();
}

void UtilBrix::LoadDefaultItemsReportes() {
    static constexpr struct {
        DefaultItem item;
        int picture;
    } reports[] = {
        {{"PANTALLA", "Pantalla", "Enviar a pantalla"}, 15}, {{"IMPRESORA", "Impresora", "Imprimir"}, 16},
        {{"CONSULTAR", "Consultar", "Consultar"}, 3},        {{"COMPARTIR", "Compartir", "Compartir"}, 17},
        {{"CERRAR", "Cerrar", "Cerrar formulario"}, 7},
    };
    // Goes through the whole capacity so that items left from a longer list are emptied as well.
    for (int i = 0; i <= m_capacity; ++i) {
        ClearItemSlot(i);
        if (i < 5) {
            auto& it = m_items[static_cast<size_t>(i)];
            it.tag = QString::fromLatin1(reports[i].item.key);
            it.caption = QString::fromLatin1(reports[i].item.caption);
            it.toolTip = QString::fromLatin1(reports[i].item.toolTip);
            it.visible = true;
            it.enabled = true;
            // The picture is given outright because here the slot number differs from it: CERRAR
            // stands in slot 4 but has picture 7.
            m_facePicture[static_cast<size_t>(i)] = reports[i].picture;
        }
    }
    m_count = 5;
    m_activeIndex = -1;
    m_hoverIndex = -1;
    ArrangeItems();
}

void UtilBrix::LoadVSCodeSample() {
    ClearItems();
    AddItem(QStringLiteral("FILES"), QStringLiteral("Files"), QStringLiteral("Explorador"));
    AddItem(QStringLiteral("SEARCH"), QStringLiteral("Search"), QStringLiteral("Busqueda"));
    AddItem(QStringLiteral("GIT"), QStringLiteral("Source"), QStringLiteral("Control de codigo"));
    AddItem(QStringLiteral("RUN"), QStringLiteral("Run"), QStringLiteral("Run y debug"));
    AddItem(QStringLiteral("EXT"), QStringLiteral("Ext"), QStringLiteral("Extensiones"));
    AddItem(QStringLiteral("AI"), QStringLiteral("AI"), QStringLiteral("Asistente"));
}

void UtilBrix::EnsureDefaultItems() {
    // A bar that already has items is left alone.
    if (m_count <= 0) LoadDefaultItems();
}

bool UtilBrix::SetItemIcon(const QString&, const QString&) {
    return false;
}

void UtilBrix::SetItemBadge(const QString& BTag, int32_t nCount) {
    const int i = FindItem(BTag);
    if (i < 0) return;
    // The full number is kept; PaintItem shortens what is shown above 99 to "99+".
    m_items[static_cast<size_t>(i)].badge = nCount < 0 ? 0 : nCount;
    RefreshItem(i);
}

void UtilBrix::SetItemAttention(const QString& BTag, bool bAttention, int32_t nColor) {
    const int i = FindItem(BTag);
    if (i < 0) return;
    auto& it = m_items[static_cast<size_t>(i)];
    it.attention = bAttention;
    // With -1 the item keeps the attention colour it had.
    if (nColor != -1) it.attentionColor = static_cast<Colour>(nColor);
    RefreshItem(i);
}

bool UtilBrix::ItemAttention(const QString& BTag) const {
    const int i = FindItem(BTag);
    return i >= 0 && m_items[static_cast<size_t>(i)].attention;
}

void UtilBrix::SetItemVisible(const QString& BTag, bool bVisible) {
    const int i = FindItem(BTag);
    if (i < 0) return;
    auto& it = m_items[static_cast<size_t>(i)];
    if (it.visible == bVisible) return;
    it.visible = bVisible;
    // A hidden button must not stay the active one, or it would come back highlighted.
    if (!bVisible && m_activeIndex == i) m_activeIndex = -1;
    // The remaining buttons close up, so a refresh of this one would not do.
    ArrangeItems();
}

bool UtilBrix::ItemVisible(const QString& BTag) const {
    const int i = FindItem(BTag);
    return i >= 0 && m_items[static_cast<size_t>(i)].visible;
}

void UtilBrix::SetItemEnabled(const QString& BTag, bool bEnabled) {
    const int i = FindItem(BTag);
    if (i < 0) return;
    auto& it = m_items[static_cast<size_t>(i)];
    if (it.enabled == bEnabled) return;
    it.enabled = bEnabled;
    // A disabled button can be neither active nor hovered, so both marks are dropped before it is
    // redrawn.
    if (!bEnabled) {
        if (m_activeIndex == i) m_activeIndex = -1;
        if (m_hoverIndex == i) m_hoverIndex = -1;
    }
    RefreshItem(i);
}

bool UtilBrix::ItemEnabled(const QString& BTag) const {
    const int i = FindItem(BTag);
    return i >= 0 && m_items[static_cast<size_t>(i)].enabled;
}

// Moves the active mark only and raises no click. A hidden or disabled item is refused and the
// previous mark stays.
void UtilBrix::SetActive(const QString& BTag) {
    const int i = FindItem(BTag);
    if (i < 0 || !IsItemAvailable(BTag)) return;
    m_activeIndex = i;
    ArrangeItems();
}

// Taking away the check box also removes the tick, so an item made checkable again starts
// unticked.
void UtilBrix::SetItemCheckable(const QString& BTag, bool bCheckable) {
    const int i = FindItem(BTag);
    if (i < 0) return;
    if (isImpresora(BTag)) {
        m_impresoraCheckable = bCheckable;
        if (!bCheckable) m_impresoraChecked = false;
    } else if (isCompartir(BTag)) {
        m_compartirCheckable = bCheckable;
        if (!bCheckable) m_compartirChecked = false;
    } else {
        auto& it = m_items[static_cast<size_t>(i)];
        it.checkable = bCheckable;
        if (!bCheckable) it.checked = false;
    }
    RefreshItem(i);
}

bool UtilBrix::ItemCheckable(const QString& BTag) const {
    return ItemIsCheckable(FindItem(BTag));
}

void UtilBrix::SetItemChecked(const QString& BTag, bool bChecked) {
    const int i = FindItem(BTag);
    // Also covers an unknown tag, since index -1 is not checkable. CheckClick is not raised from
    // here.
    if (!ItemIsCheckable(i)) return;
    SetItemCheckedState(i, bChecked);
    RefreshItem(i);
}

bool UtilBrix::ItemChecked(const QString& BTag) const {
    return ItemIsChecked(FindItem(BTag));
}

void UtilBrix::RefreshItem(int i) {
    if (i < 0 || i >= m_count || !m_items[static_cast<size_t>(i)].visible) return;
    // The look comes first: PaintItem decides whether the caption uses the larger font, and
    // PlaceItemParts fits the text with that font.
    PaintItem(i);
    PlaceItemParts(i);
    update();
}

void UtilBrix::SetHoverItem(int i) {
    // Anything out of range, or a disabled bar, counts as hovering over nothing.
    if (!m_ctlEnabled || i < -1 || i >= m_count) i = -1;
    if (i == m_hoverIndex) return;
    const int old = m_hoverIndex;
    // The new index must be stored before the refreshes, because PaintItem compares each slot with
    // it. Either index may be -1, which RefreshItem ignores.
    m_hoverIndex = i;
    RefreshItem(old);
    RefreshItem(i);
}

void UtilBrix::raiseClick(const QString& key) {
    // Whatever the host's handler throws stays here, as the bar always did.
    try {
        emit click(key);
    } catch (...) {
    }
}

// Carries out a click on slot i. A checkable item first flips its tick and raises CheckClick with
// its caption; then the active mark moves and click is raised with the tag, so a checkable item
// raises both signals.
void UtilBrix::ItemPressed(int i) {
    if (!m_ctlEnabled || i < 0 || i >= m_count) return;
    auto& it = m_items[static_cast<size_t>(i)];
    if (!it.visible || !it.enabled) return;
    // Copied now because a CheckClick handler may change the item table, after which the reference
    // could no longer be used.
    const QString key = it.tag.toUpper();
    if (ItemIsCheckable(i)) {
        const bool state = !ItemIsChecked(i);
        // Stored before the signal, so a handler that asks ItemChecked gets the new state.
        SetItemCheckedState(i, state);
        try {
            emit CheckClick(it.caption, state);
        } catch (...) {
        }
    }
    const int previous = m_activeIndex;
    // Moved before the refreshes so that the previous button is recoloured as inactive.
    m_activeIndex = i;
    if (i != previous) RefreshItem(previous);
    RefreshItem(i);
    // Comes last: the bar is already in its new state when the host's handler runs.
    raiseClick(key);
}

// Turns a key code into a command and raises click for it without moving the active mark or any
// tick. The codes are the ones eventFilter assigns to Escape and the function keys; others are
// ignored.
void UtilBrix::KeyAnalisis(int16_t KeyCode) {
    QString command;
    switch (KeyCode) {
    case 27:
        command = QStringLiteral("CANCELAR");
        break;
    case 113:
        command = QStringLiteral("GRABAR");
        break;
    case 114:
        command = QStringLiteral("NUEVO");
        break;
    case 115:
        command = QStringLiteral("REPORTE");
        break;
    case 116:
        command = QStringLiteral("CONSULTAR");
        break;
    case 117:
        command = QStringLiteral("PLANILLA");
        break;
    case 121:
        command = QStringLiteral("BORRAR");
        break;
    default:
        return;
    }
    // A key works only while its button is visible and enabled. Escape has a second choice: when
    // CANCELAR is not available but CERRAR is, it closes instead.
    if (!IsItemAvailable(command)) {
        if (command == QLatin1String("CANCELAR") && IsItemAvailable(QStringLiteral("CERRAR")))
            command = QStringLiteral("CERRAR");
        else
            return;
    }
    raiseClick(command.toUpper());
}

// Watches the keys of host and everything inside it. The filter is on the application, so it sees
// a key before the focused widget does. A null host just ends the watching.
void UtilBrix::installKeyFilter(QWidget* host) {
    if (m_keyHost) qApp->removeEventFilter(this);
    m_keyHost = host;
    if (host) qApp->installEventFilter(this);
}

bool UtilBrix::eventFilter(QObject* watched, QEvent* event) {
    // Key presses also pass through objects that are not widgets, such as the native window, so
    // the type is checked before the cast.
    if (event->type() != QEvent::KeyPress || !m_keyHost || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w != m_keyHost && !m_keyHost->isAncestorOf(w)) return false;
    // A key the focus widget ignores travels up to its parents: preview it once.
    const bool propagated = event == m_lastKeyEvent && m_lastKeyReceiver && m_lastKeyReceiver != watched &&
                            w->isAncestorOf(static_cast<QWidget*>(m_lastKeyReceiver.data()));
    // Only the address of the event is kept, for comparison. A later event may get the same
    // address, which is why propagated also requires the new receiver to be an ancestor of the
    // last one.
    m_lastKeyEvent = event;
    m_lastKeyReceiver = watched;
    if (propagated) return false;
    static const std::pair<int, int16_t> keys[] = {
        {Qt::Key_Escape, 27}, {Qt::Key_F2, 113}, {Qt::Key_F3, 114},  {Qt::Key_F4, 115},
        {Qt::Key_F5, 116},    {Qt::Key_F6, 117}, {Qt::Key_F10, 121},
    };
    const int key = static_cast<QKeyEvent*>(event)->key();
    // The host's handler runs inside KeyAnalisis and may delete the receiver or this bar; the
    // guarded pointers become null then.
    const QPointer<QObject> receiver = watched;
    const QPointer<UtilBrix> self = this;
    for (const auto& [qtKey, code] : keys)
        if (qtKey == key) KeyAnalisis(code);
    // Once the bar is gone no member may be touched, so this check must stand before the
    // assignments below.
    if (!self) return false;
    // The command may have sent keys of its own meanwhile (a lookup's choice confirmed with a
    // Tab): this event is still the one climbing to the parents.
    m_lastKeyEvent = event;
    m_lastKeyReceiver = receiver;
    // The key is not swallowed: the focused widget still receives it after the command has run.
    return false;
}

// ---- Layout ----

double UtilBrix::twipsPerPixel() const {
    // An inch has 1440 twips, so 96 dpi gives 15 per pixel, the same value used when no resolution
    // is known.
    const int dpi = logicalDpiX();
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

QRect UtilBrix::toPixels(const QRectF& t) const {
    // Position and size are rounded separately, so equal faces have equal pixel sizes wherever
    // they stand: 540 twips at 15 per pixel are 36 pixels.
    const double tpp = twipsPerPixel();
    return QRect(static_cast<int>(std::lround(t.left() / tpp)), static_cast<int>(std::lround(t.top() / tpp)),
                 static_cast<int>(std::lround(t.width() / tpp)),
                 static_cast<int>(std::lround(t.height() / tpp)));
}

// Width in pixels that a horizontal bar needs to show all its visible buttons; 0 when the bar is
// vertical or shows none. It computes a trial layout and leaves the current one as it is.
int UtilBrix::anchoNecesario() const {
    const double tpp = twipsPerPixel();
    // Laid out on a bar wide enough for all: where the last button ends does not hang on the width.
    const double alto = height() * tpp;
    const BarLayout L = arrangeItems(m_items, m_count, m_loadedUpper, m_layout, std::max(1e6, alto + 1), alto,
                                     m_faceWidth, m_faceHeight, measure());
    if (!L.horizontal) return 0;
    double derecha = 0;
    for (const ItemPlacement& p : L.items) {
        if (!p.shown) continue;
        derecha = std::max({derecha, p.face.right(), p.captionShown ? p.caption.right() : 0.0,
                            p.badgeShown ? p.badge.right() : 0.0});
    }
    if (derecha <= 0) return 0;
    // The start padding is repeated on the right, and rounding up avoids cutting the last button:
    // an end at 3000 with padding 120 and 15 twips per pixel gives 208.
    return static_cast<int>(std::ceil((derecha + m_layout.horizontalStartPad) / tpp));
}

// Captions without a picture are 2 points larger, for instance 10 instead of 8. The flag is set by
// PaintItem, which therefore has to run before anything is measured.
QFont UtilBrix::captionFont(int slot) const {
    QFont f(m_captionFamily);
    const bool big =
        slot >= 0 && slot < static_cast<int>(m_looks.size()) && m_looks[static_cast<size_t>(slot)].captionBig;
    f.setPointSizeF(m_captionFontSize + (big ? 2.0 : 0.0));
    f.setBold(false);
    f.setItalic(false);
    return f;
}

TextMeasure UtilBrix::measure() const {
    const double tpp = twipsPerPixel();
    TextMeasure m;
    // Both callbacks capture this, so the returned TextMeasure must not outlive the bar.
    m.width = [this, tpp](int slot, const QString& text) {
        return QFontMetricsF(captionFont(slot)).horizontalAdvance(text) * tpp;
    };
    m.lineHeight = [this, tpp](int slot) {
        return QFontMetricsF(captionFont(slot)).boundingRect(QStringLiteral("Ag")).height() * tpp;
    };
    return m;
}

// Recomputes looks and places of all visible buttons from the current size and settings, then asks
// for a repaint. Inside BeginUpdate it is put off until the matching EndUpdate.
void UtilBrix::ArrangeItems() {
    if (m_updateDepth >= 1) {
        m_layoutPending = true;
        return;
    }
    // The looks go first because they choose the caption font that the layout measures with.
    for (int i = 0; i < m_count; ++i)
        if (m_items[static_cast<size_t>(i)].visible) PaintItem(i);
    const double tpp = twipsPerPixel();
    BarLayout L = arrangeItems(m_items, m_count, m_loadedUpper, m_layout, width() * tpp, height() * tpp,
                               m_faceWidth, m_faceHeight, measure());
    // Brings the result to exactly the loaded slots, so that it stays parallel to m_looks and
    // m_facePicture and entry 0 exists below.
    L.items.resize(static_cast<size_t>(m_loadedUpper) + 1);
    m_placements = std::move(L.items);
    m_barHorizontal = L.horizontal;
    m_fill = L.fill;
    // Kept as the height to fall back on when itemHeight is not positive. Chips are left out, as
    // their height would spoil the faces after a return to icon mode.
    if (!m_layout.soloTitulo && m_placements[0].shown) m_faceHeight = m_placements[0].face.height();
    update();
}

void UtilBrix::PlaceItemParts(int i) {
    if (i < 0 || i >= m_count || i >= static_cast<int>(m_placements.size())) return;
    auto& p = m_placements[static_cast<size_t>(i)];
    // A slot that was not laid out has no face to derive its parts from.
    if (!p.shown) return;
    placeItemParts(p, i, m_items[static_cast<size_t>(i)], m_layout, measure());
}

// ---- Colours ----

Colour UtilBrix::StyleNormalColor() const {
    return paletteOf(m_style).normal;
}
Colour UtilBrix::StyleActiveColor() const {
    return paletteOf(m_style).active;
}

// Enabled captions are drawn in white or nearly so. In title-only mode a light background would
// make them unreadable, so the dark colour of the style replaces it.
Colour UtilBrix::EffectiveBackColor() const {
    return (IsLightColor(m_normalBackColor) && m_layout.soloTitulo) ? StyleNormalColor() : m_normalBackColor;
}

// In icon mode the active colour equals the background, so there the mark shows through the "over"
// icon or the shading of style 5 and not through this colour.
Colour UtilBrix::ActiveItemBackColor() const {
    if (m_layout.soloTitulo)
        return (IsLightColor(m_normalBackColor) || IsLightColor(m_activeBackColor)) ? StyleActiveColor()
                                                                                    : m_activeBackColor;
    return m_normalBackColor;
}

Colour UtilBrix::LightenedBackColor() const {
    return AdjustColor(EffectiveBackColor(), 28);
}

// Only a file or a picture belonging to the tag counts. A picture that RestoreBaseIcon took from
// the slot number does not, and such an item gets the larger caption.
bool UtilBrix::ItemHasIcon(int i) const {
    if (i < 0 || i >= m_count) return false;
    const auto& it = m_items[static_cast<size_t>(i)];
    return it.hasIconFile || BaseIconIndex(it.tag) >= 0;
}

// Despite its name it draws nothing: it stores the colours, caption size and badge text that
// paintButton uses later. It has to run again after any change of state, style or background.
void UtilBrix::PaintItem(int i) {
    if (i < 0 || i >= m_count || i >= static_cast<int>(m_looks.size())) return;
    const auto& it = m_items[static_cast<size_t>(i)];
    ItemLook& lk = m_looks[static_cast<size_t>(i)];
    bool active = i == m_activeIndex;
    bool hover = i == m_hoverIndex;
    const bool enabled = it.enabled && m_ctlEnabled;
    const bool hasIcon = !m_layout.soloTitulo && ItemHasIcon(i);
    const Colour normal = EffectiveBackColor();
    const Colour act = ActiveItemBackColor();
    // A checkable item shows its state in the check box, so the active and hover colours are not
    // used for it.
    if (ItemIsCheckable(i)) active = hover = false;
    Colour back = (active || hover) ? act : normal;
    // Style 5 marks the active button by darkening the background by 20, from 122 to 102 with its
    // own palette, and shows no hover colour.
    if (m_style == 5) {
        if (active)
            back = AdjustColor(normal, -20);
        else if (hover)
            back = normal;
    }
    // Placed after the other cases so that being disabled wins over them.
    if (!enabled) back = AdjustColor(normal, -6);
    lk.back = back;
    if (enabled)
        lk.captionFore = active ? rgbColour(250, 250, 250) : rgbColour(255, 255, 255);
    else
        lk.captionFore = m_layout.soloTitulo ? rgbColour(155, 155, 155) : rgbColour(138, 138, 138);
    lk.captionBig = !hasIcon;
    lk.badgeText =
        it.badge > 99 ? QStringLiteral("99+") : (it.badge >= 1 ? QString::number(it.badge) : QString());
    lk.badgeTransparent = false;
    // Without attention the badge is blue; with attention it takes the item's attention colour.
    // With attention and no count there is no badge to fill, and drawAttentionDot draws a dot
    // instead.
    if (!it.attention) {
        lk.badgeBack = rgbColour(0, 120, 215);
    } else if (it.badge > 0) {
        lk.badgeBack = it.attentionColor;
    } else {
        lk.badgeTransparent = true;
    }
    lk.badgeFore = enabled ? rgbColour(255, 255, 255) : rgbColour(120, 120, 120);
    // A framed face reads as a pressed button: a face without picture is drawn as the others.
    lk.border = false;
}

// Replaces the three bar colours with those of the style, so colours set before are lost.
void UtilBrix::ApplyColorStyle(int16_t nStyle) {
    const int style = ClampStyle(nStyle);
    m_style = style;
    const Palette pal = paletteOf(style);
    m_normalBackColor = pal.normal;
    m_activeBackColor = pal.active;
    m_activeBarColor = pal.bar;
    // Needed although no button moves, since it recomputes the stored colours of the visible ones.
    ArrangeItems();
}

void UtilBrix::AplicarEstiloVSCode(bool MostrarTitulos, int16_t) {
    m_estiloVSCode = true;
    // arrangeItems looks at this only while automatic orientation is off.
    m_layout.horizontal = false;
    m_layout.showCaptions = MostrarTitulos;
    m_iconPx = 42;
    m_iconSize = 42 * twipsPerPixel();
    m_layout.itemHeight = m_layout.showCaptions ? 520 : 600;
    m_layout.itemGap = 0;
    // m_style stays as it was, so replacement colours for title-only mode still come from the
    // style chosen earlier.
    const Palette pal = activityBarPalette();
    m_normalBackColor = pal.normal;
    m_activeBackColor = pal.active;
    m_activeBarColor = pal.bar;
    ArrangeItems();
}

// ---- Icons ----

void UtilBrix::ApplyBaseIcon(int i, const QString& key) {
    if (i < 0 || i > m_capacity || i >= static_cast<int>(m_facePicture.size())) return;
    const int n = BaseIconIndex(key);
    // An unknown key leaves the current picture in place.
    if (n >= 0) m_facePicture[static_cast<size_t>(i)] = n;
}

// Picks the picture of the tag or, for a tag without one, the picture with the number of the slot:
// an unknown tag in slot 3 shows picture 3.
void UtilBrix::RestoreBaseIcon(int i) {
    if (i < 0 || i > m_capacity || i >= static_cast<int>(m_facePicture.size())) return;
    int n = BaseIconIndex(m_items[static_cast<size_t>(i)].tag);
    if (n < 0) n = i;
    // Beyond the built-in pictures the face keeps what it shows.
    if (n < kBaseIcons) m_facePicture[static_cast<size_t>(i)] = n;
}

// The result ends in a separator whichever way it was found, because the file lookups append the
// name directly.
QString UtilBrix::ResolveIconFolder() const {
    const QString preferred = withTrailingSeparator(m_imageFolder);
    // The folder chosen by the host wins, but only if it exists; otherwise the search goes on as
    // if none had been set.
    if (!preferred.isEmpty() && folderExists(preferred)) return preferred;
    const QStringList subfolders{QStringLiteral("img_menu/"), QStringLiteral("imagenes/img_menu/"),
                                 QStringLiteral("images/img_menu/")};
    // The program folder first, then the data folder where the user may keep his own icons.
    for (const QString& base : {withTrailingSeparator(platform::paths::programFolder()),
                                withTrailingSeparator(platform::paths::dataFolder())}) {
        if (base.isEmpty()) continue;
        for (const QString& sub : subfolders)
            if (folderExists(base + sub))
                return platform::paths::findCaseInsensitive(base + sub.chopped(1)) + '/';
        if (folderExists(base)) return base;
    }
    // The last resort need not exist. The lookups then find no files and the items show built-in
    // pictures.
    return withTrailingSeparator(platform::paths::dataFolder()) + QStringLiteral("img_menu/");
}

// Decides whether the item uses its file; the image itself is read when the button is painted.
// When the file is missing the built-in picture returns, which also changes where placeItemParts
// puts the caption.
void UtilBrix::LoadItemIcon(int i) {
    if (i < 0 || i >= m_count) return;
    auto& it = m_items[static_cast<size_t>(i)];
    it.drawnIconFile.clear();
    it.drawnIconColor = -1;
    const QString path = platform::Trim(it.iconFile);
    if (path.isEmpty() || existingFile(path).isEmpty()) {
        it.hasIconFile = false;
        RestoreBaseIcon(i);
        return;
    }
    it.hasIconFile = true;
}

// Chooses by state: the "dis" file when the item or the bar is disabled, the "over" file when an
// enabled item is hovered or active, otherwise the plain one. A missing variant falls through to
// the plain file.
QString UtilBrix::StateIconFile(int i) const {
    if (i < 0 || i >= m_count) return {};
    const auto& it = m_items[static_cast<size_t>(i)];
    const bool live = it.enabled && m_ctlEnabled;
    if (!it.iconDisFile.isEmpty() && !live) return it.iconDisFile;
    if (!it.iconOverFile.isEmpty() && live && (i == m_hoverIndex || i == m_activeIndex))
        return it.iconOverFile;
    return it.iconFile;
}

void UtilBrix::RefreshIcons() {
    const QString folder = ResolveIconFolder();
    for (int i = 0; i < m_count; ++i) {
        auto& it = m_items[static_cast<size_t>(i)];
        const QString k = it.tag.toUpper();
        it.iconFile = folder.isEmpty() ? QString() : FindIconFile(folder, k);
        it.iconOverFile =
            folder.isEmpty() ? QString() : FindIconVariantFile(folder, k, QStringLiteral("over"));
        it.iconDisFile = folder.isEmpty() ? QString() : FindIconVariantFile(folder, k, QStringLiteral("dis"));
        LoadItemIcon(i);
    }
    // Gaining or losing a file moves the caption between the strip below and the face, so a full
    // layout is needed.
    ArrangeItems();
}

// A folder that does not exist is stored all the same, and ResolveIconFolder passes over it until
// it appears.
void UtilBrix::LoadIconsFromFolder(const QString& zFolder) {
    m_imageFolder = withTrailingSeparator(zFolder);
    RefreshIcons();
}

void UtilBrix::ApplyCaptionFont() {
    // The font name is read from outside on each call. A failure there must not stop the
    // constructor, so a fixed family takes over. Callers have to lay out again afterwards.
    try {
        m_captionFamily = ModUtilBrixBar::FuenteTitulos();
    } catch (...) {
        m_captionFamily = QStringLiteral("Segoe UI");
    }
}

void UtilBrix::ActualizarBotones() {
    // The font goes first because RefreshIcons already lays out with it.
    ApplyCaptionFont();
    RefreshIcons();
    ArrangeItems();
}

// ---- Painting ----

void UtilBrix::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), qcolour(EffectiveBackColor()));
    // Drawn before the buttons so that the strip lies behind them.
    if (!m_layout.soloTitulo && !m_fill.isEmpty())
        p.fillRect(toPixels(m_fill), qcolour(LightenedBackColor()));
    const int n = std::min<int>(m_count, static_cast<int>(m_placements.size()));
    for (int i = 0; i < n; ++i)
        if (m_placements[static_cast<size_t>(i)].shown && m_items[static_cast<size_t>(i)].visible)
            paintButton(p, i);
}

// Paints from back to front: face, picture, check box, attention dot, caption, badge. A later part
// covers an earlier one, so the order matters.
void UtilBrix::paintButton(QPainter& p, int i) {
    auto& it = m_items[static_cast<size_t>(i)];
    const ItemPlacement& pl = m_placements[static_cast<size_t>(i)];
    const ItemLook& lk = m_looks[static_cast<size_t>(i)];
    const QFont font = captionFont(i);
    // A title chip is complete with its background and text; pictures, check boxes, dots and
    // badges belong to icon mode.
    if (m_layout.soloTitulo) {
        if (!pl.captionShown) return;
        const QRect chip = toPixels(pl.caption);
        p.fillRect(chip, qcolour(lk.back));
        p.setFont(font);
        p.setPen(qcolour(lk.captionFore));
        p.drawText(chip, Qt::AlignCenter | Qt::TextSingleLine, pl.captionText);
        return;
    }
    const QRect face = toPixels(pl.face);
    p.fillRect(face, qcolour(lk.back));
    if (pl.iconShown) {
        const QString file = StateIconFile(i).isEmpty() ? it.iconFile : StateIconFile(i);
        // The file is read again at each paint, so a replaced image shows at the next repaint. One
        // that cannot be read leaves the face without a picture.
        QImageReader reader(file);
        reader.setAutoTransform(true);
        const QImage img = reader.read();
        if (!img.isNull()) {
            const QRect box = toPixels(pl.icon);
            const QRect r = iconDrawRect(box.width(), box.height(), m_iconPx, img.width(), img.height());
            if (!r.isEmpty()) {
                p.save();
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.setRenderHint(QPainter::Antialiasing);
                // iconDrawRect may return more than the box when the box is smaller than m_iconPx,
                // for example 42 pixels in a face 36 wide. The clip keeps the image off the
                // neighbouring buttons.
                p.setClipRect(box);
                p.drawImage(r.translated(box.topLeft()), img);
                p.restore();
                it.drawnIconFile = file;
                it.drawnIconColor = static_cast<int32_t>(
                    (it.enabled && m_ctlEnabled) ? rgbColour(255, 255, 255) : rgbColour(105, 105, 105));
            }
        }
    } else if (QSvgRenderer* svg = baseRenderer(m_facePicture[static_cast<size_t>(i)])) {
        // The built-in picture stands above the caption that covers the face.
        const qreal textH = QFontMetricsF(font).height();
        // The picture takes the height the text leaves, up to m_iconPx and not below 8: a face of
        // 35 pixels with text of 16 leaves 17.
        const qreal side = std::max<qreal>(8.0, std::min<qreal>(m_iconPx, face.height() - textH - 2));
        svg->render(&p, QRectF(face.left() + (face.width() - side) / 2.0, face.top() + 1, side, side));
    }
    if (lk.border) {
        p.setPen(qcolour(AdjustColor(lk.back, -40)));
        p.drawRect(face.adjusted(0, 0, -1, -1));
    }
    drawCheckGlyph(p, i, pl.face, lk.back);
    drawAttentionDot(p, i, pl.face, lk.back);
    if (pl.captionShown) {
        p.setFont(font);
        p.setPen(qcolour(lk.captionFore));
        // With an icon file the caption lies outside the face and needs its own background;
        // otherwise it is written along the bottom of the face.
        if (it.hasIconFile) {
            const QRect cap = toPixels(pl.caption);
            p.fillRect(cap, qcolour(lk.back));
            p.drawText(cap, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, pl.captionText);
        } else {
            p.drawText(face, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, pl.captionText);
        }
    }
    if (pl.badgeShown && !lk.badgeText.isEmpty()) {
        const QRect badge = toPixels(pl.badge);
        if (!lk.badgeTransparent) p.fillRect(badge, qcolour(lk.badgeBack));
        QFont bf(QStringLiteral("MS Sans Serif"));
        bf.setPointSizeF(8.25);
        p.setFont(bf);
        p.setPen(qcolour(lk.badgeFore));
        p.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, lk.badgeText);
    }
}

// Draws the check box in the upper right corner of the face. Sizes are in twips from the face's
// corner, and pt turns them into pixels without rounding.
void UtilBrix::drawCheckGlyph(QPainter& p, int i, const QRectF& target, Colour back) {
    if (i < 0 || i >= m_count || !ItemIsCheckable(i)) return;
    const bool checked = ItemIsChecked(i);
    const double tpp = twipsPerPixel();
    const double L = target.left(), T = target.top();
    // The box is 230 wide and ends 14 before the right edge: a face of 540 puts it at 296. On a
    // face that is too narrow it starts at the left edge.
    const double bx = std::max(0.0, target.width() - 230 - 14), by = 14;
    auto pt = [&](double x, double y) { return QPointF((L + x) / tpp, (T + y) / tpp); };
    p.save();
    // Wipes the area a little beyond the box, so the picture beneath does not show through.
    p.fillRect(QRectF(pt(bx - 4, 10), pt(bx + 234, 248)), qcolour(back));
    p.setPen(qcolour(rgbColour(238, 238, 238)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(pt(bx, by), pt(bx + 230, by + 230)));
    auto tick = [&](double dx, double dy, Colour c) {
        p.setPen(QPen(qcolour(c), 1));
        p.drawLine(pt(bx + 45 + dx, by + 127 + dy), pt(bx + 85 + dx, by + 167 + dy));
        p.drawLine(pt(bx + 85 + dx, by + 167 + dy), pt(bx + 179 + dx, by + 61 + dy));
    };
    if (checked) {
        tick(0, 0, AdjustColor(back, -55));
        // Multiplying by tpp makes the shift one pixel at any resolution. The dark tick lies
        // between two white ones, up-left and down-right of it.
        tick(-1 * tpp, -1 * tpp, rgbColour(255, 255, 255));
        tick(1 * tpp, 1 * tpp, rgbColour(255, 255, 255));
    }
    // Unticked is the empty box: a faint tick there made on and off look alike.
    p.restore();
}

void UtilBrix::drawAttentionDot(QPainter& p, int i, const QRectF& target, Colour back) {
    if (i < 0 || i >= m_count) return;
    const auto& it = m_items[static_cast<size_t>(i)];
    // With a count the badge itself takes the attention colour, so no dot is drawn.
    if (!it.attention || it.badge >= 1) return;
    const double tpp = twipsPerPixel();
    // The centre lies 98 twips from the top and right edges, at 442 on a face of 540. The minimum
    // of 70 is the radius, which keeps the dot from passing the left edge of a narrow face.
    const double x = std::max(70.0, target.width() - 98), y = 98;
    auto circle = [&](double cx, double cy, Colour c) {
        p.setPen(qcolour(c));
        p.setBrush(qcolour(c));
        p.drawEllipse(QPointF((target.left() + cx) / tpp, (target.top() + cy) / tpp), 70 / tpp, 70 / tpp);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A darker circle shifted by 10 twips goes first and is left visible as a shadow.
    circle(x + 10, y + 10, AdjustColor(back, -45));
    circle(x, y, it.attentionColor);
    p.restore();
}

// ---- Mouse and focus ----

int UtilBrix::hitTest(const QPointF& px) const {
    // Tests the same rounded rectangles that are painted, so the sensitive area matches what is
    // seen. Disabled buttons are found too, because their tool tips should appear; callers that
    // act on the result check the state themselves.
    const int n = std::min<int>(m_count, static_cast<int>(m_placements.size()));
    for (int i = 0; i < n; ++i) {
        const auto& pl = m_placements[static_cast<size_t>(i)];
        if (!pl.shown) continue;
        if ((pl.faceShown && toPixels(pl.face).contains(px.toPoint())) ||
            (pl.captionShown && toPixels(pl.caption).contains(px.toPoint())) ||
            (pl.badgeShown && toPixels(pl.badge).contains(px.toPoint())) ||
            (pl.iconShown && toPixels(pl.icon).contains(px.toPoint())))
            return i;
    }
    return -1;
}

void UtilBrix::mouseMoveEvent(QMouseEvent* event) {
    const int i = hitTest(event->position());
    if (i >= 0 && m_items[static_cast<size_t>(i)].visible && m_items[static_cast<size_t>(i)].enabled)
        SetHoverItem(i);
    else
        SetHoverItem(-1);
}

void UtilBrix::mousePressEvent(QMouseEvent* event) {
    // Only remembered here; the command runs on release. Another mouse button stores -1, so its
    // release starts nothing.
    m_pressedIndex = event->button() == Qt::LeftButton ? hitTest(event->position()) : -1;
    QWidget::mousePressEvent(event);
}

void UtilBrix::mouseReleaseEvent(QMouseEvent* event) {
    const int i = hitTest(event->position());
    const int pressed = m_pressedIndex;
    // Cleared before ItemPressed, whose handlers may open dialogs and let further mouse events in.
    m_pressedIndex = -1;
    // Press and release must hit the same button, so dragging away before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && i >= 0 && i == pressed) ItemPressed(i);
}

void UtilBrix::leaveEvent(QEvent*) {
    SetHoverItem(-1);
}

void UtilBrix::resizeEvent(QResizeEvent*) {
    // The size decides the automatic orientation, the wrapping of chips and the gaps in a column.
    ArrangeItems();
}

void UtilBrix::focusOutEvent(QFocusEvent* event) {
    // Only a move of the focus inside the form ends the active button, not a switch of windows.
    if (!platform::DejaLaCaja(event)) return;
    // Set directly, without SetHoverItem, because the layout below recomputes every visible look
    // anyway.
    m_hoverIndex = -1;
    m_activeIndex = -1;
    ArrangeItems();
}

bool UtilBrix::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = hitTest(help->pos());
        if (i >= 0 && !m_items[static_cast<size_t>(i)].toolTip.isEmpty())
            QToolTip::showText(help->globalPos(), m_items[static_cast<size_t>(i)].toolTip, this);
        else
            QToolTip::hideText();
        // Tool tips are settled per button here, so QWidget's own handling, which knows one text
        // for the whole bar, is not called.
        return true;
    }
    return QWidget::event(event);
}
