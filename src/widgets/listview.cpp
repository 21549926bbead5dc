#include "widgets/listview.h"

#include "platform/errors.h"
#include "platform/text.h"
#include "widgets/vb.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>
#include <array>
#include <optional>

namespace widgets {

namespace {

struct TickGuard {
    int& depth;
    explicit TickGuard(int& d) : depth(d) { ++depth; }
    ~TickGuard() { --depth; }
};
// Folded characters in order; the same for any two keys equal without regard to case.
size_t hashFolded(const QString& text, size_t seed) {
    size_t h = seed ^ 0x9e3779b97f4a7c15ULL;
    for (const QChar c : text) {
        char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z') u = char16_t(u + ('a' - 'A'));
        h = (h ^ u) * 0x100000001b3ULL;
    }
    return h;
}
// Advances of digits and the signs written with numbers, for a font that adds them up without
// kerning between any two of them (as fonts do): a text made of them is measured by adding its
// advances, not shaped, for the thousands of numbers of a list.
struct Avances {
    bool suman = false;
    std::array<qreal, 128> de{};
};
constexpr QStringView kSumables = u"0123456789 ,.-/";

const Avances& avancesDe(const QFont& font) {
    static QHash<QString, Avances> porFuente;
    const QString clave = font.key();
    if (auto it = porFuente.constFind(clave); it != porFuente.cend()) return *it;
    Avances a;
    const QFontMetricsF m(font);
    for (const QChar c : kSumables)
        a.de[c.unicode()] = m.horizontalAdvance(QString(c));
    a.suman = true;
    for (const QChar x : kSumables)
        for (const QChar y : kSumables)
            if (m.horizontalAdvance(QString(x) + y) != a.de[x.unicode()] + a.de[y.unicode()]) a.suman = false;
    return *porFuente.insert(clave, a);
}

// The width QFontMetrics gives the text, when it is made of those signs alone.
std::optional<int> anchoSumado(const Avances& a, const QString& texto) {
    if (!a.suman) return std::nullopt;
    qreal total = 0;
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u >= a.de.size() || !kSumables.contains(c)) return std::nullopt;
        total += a.de[u];
    }
    return qRound(total);
}
} // namespace

size_t qHash(const FoldedKey& key, size_t seed) noexcept {
    // Keys are ASCII (types, branches, numbers): folded as they are read, no copy made.
    for (const QChar c : key.text)
        if (c.unicode() >= 0x80) return hashFolded(key.text.toCaseFolded(), seed);
    return hashFolded(key.text, seed);
}

ListItem::ListItem(const QString& key) : m_key(key) {
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

ListItem::ListItem(const QString& key, const QTreeWidgetItem& model, const QString& text,
                   const QStringList& subItems)
    : QTreeWidgetItem(model), m_key(key) {
    qsizetype largo = text.size();
    for (const QString& t : subItems)
        largo += t.size();
    m_texts.reserve(largo);
    m_texts.append(text);
    m_ends.append(int(m_texts.size()));
    for (const QString& t : subItems) {
        m_texts.append(t);
        m_ends.append(int(m_texts.size()));
    }
}

QStringView ListItem::textView(int column) const {
    if (column < 0 || column >= m_ends.size()) return {};
    const int desde = column == 0 ? 0 : m_ends[column - 1];
    return QStringView(m_texts).mid(desde, m_ends[column] - desde);
}

void ListItem::setTextAt(int column, const QString& text) {
    while (m_ends.size() <= column)
        m_ends.append(int(m_texts.size()));
    const int desde = column == 0 ? 0 : m_ends[column - 1];
    const int largo = m_ends[column] - desde;
    m_texts.replace(desde, largo, text);
    const int cambio = int(text.size()) - largo;
    for (qsizetype i = column; i < m_ends.size(); ++i)
        m_ends[i] += cambio;
}

void ListItem::setText(const QString& text) {
    QTreeWidgetItem::setText(0, text);
    if (auto* view = qobject_cast<ListView*>(treeWidget())) view->reposition(this, 0);
}

void ListItem::setSubItems(int index, const QString& text) {
    QTreeWidgetItem::setText(index, text);
    applyLook(index);
    if (auto* view = qobject_cast<ListView*>(treeWidget())) view->reposition(this, index);
}

// Colour and tooltip are read from the item for every column (data), so only the font is set
// on a column that gets its text.
void ListItem::applyLook(int column) {
    if (m_bold) applyBold(column);
}

void ListItem::applyBold(int column) {
    if (m_bold) {
        QFont f = font(column);
        f.setBold(true);
        setFont(column, f);
    } else if (QTreeWidgetItem::data(column, Qt::FontRole).isValid()) {
        setData(column, Qt::FontRole, QVariant()); // a font not bold is the list's own
    }
}

QVariant ListItem::lookOf(int role) const {
    if (role == Qt::ForegroundRole) return m_foreColor.isValid() ? QVariant(QBrush(m_foreColor)) : QVariant();
    return m_toolTip.isEmpty() ? QVariant() : QVariant(m_toolTip);
}

// The whole row changes at once: nothing is stored per column, and a column given its own
// colour or tooltip by other means takes the item's again.
void ListItem::changeLook(int role) {
    for (int c = 0; c < columnCount(); ++c)
        if (QTreeWidgetItem::data(c, role).isValid()) QTreeWidgetItem::setData(c, role, QVariant());
    emitDataChanged();
}

void ListItem::setChecked(bool checked) {
    auto* view = qobject_cast<ListView*>(treeWidget());
    if (view) ++view->m_programTick;
    setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    if (view) --view->m_programTick;
}

void ListItem::setForeColor(const QColor& color) {
    m_foreColor = color;
    changeLook(Qt::ForegroundRole);
}

void ListItem::setToolTipText(const QString& text) {
    m_toolTip = text;
    changeLook(Qt::ToolTipRole);
}

void ListItem::setBold(bool bold) {
    m_bold = bold;
    for (int c = 0; c < std::max(1, columnCount()); ++c)
        applyBold(c);
}

int ListItem::Index() const {
    if (m_loadView) return m_loadView->topLevelItemCount() + m_loadAt + 1;
    QTreeWidget* view = treeWidget();
    if (!view) return 0;
    // The model remembers where an item was last found: no scan of thousands of items per ask.
    if (auto* lista = qobject_cast<ListView*>(view))
        return lista->indexFromItem(const_cast<ListItem*>(this)).row() + 1;
    return view->indexOfTopLevelItem(const_cast<ListItem*>(this)) + 1;
}

void ListItem::EnsureVisible() {
    if (m_loadView) m_loadView->addHeld();
    if (QTreeWidget* view = treeWidget()) view->scrollToItem(this);
}

QVariant ListItem::data(int column, int role) const {
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column < 0 || column >= m_ends.size()) return {};
        return textView(column).toString();
    case Qt::ForegroundRole:
    case Qt::ToolTipRole: {
        QVariant propio = QTreeWidgetItem::data(column, role);
        if (propio.isValid() || column < 0 || column >= std::max(1, columnCount())) return propio;
        return lookOf(role);
    }
    default:
        return QTreeWidgetItem::data(column, role);
    }
}

void ListItem::setData(int column, int role, const QVariant& value) {
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (column < 0) return;
        m_sortColumn = -1;
        // The base item lays a new column out (and signals it); it keeps no text.
        if (column >= columnCount()) QTreeWidgetItem::setData(column, Qt::DisplayRole, QVariant());
        const QString text = value.toString();
        if (textView(column) == text) {
            if (column >= m_ends.size()) setTextAt(column, text); // a new column, empty
            return;
        }
        setTextAt(column, text);
        emitDataChanged();
        return;
    }
    // Only a tick can raise ItemCheck: every other change reads nothing.
    if (role != Qt::CheckStateRole || column != 0) {
        QTreeWidgetItem::setData(column, role, value);
        return;
    }
    const bool before = checkState(0) == Qt::Checked;
    QTreeWidgetItem::setData(column, role, value);
    auto* view = qobject_cast<ListView*>(treeWidget());
    if (view && !view->programTick() && before != Checked()) emit view->ItemCheck(this);
}

// Sorting is by text in the order of text, the engine's, as StrComp compares.
bool ListItem::operator<(const QTreeWidgetItem& other) const {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (const auto* o = dynamic_cast<const ListItem*>(&other)) return sortKey(column).compare(o->sortKey(column)) < 0;
    return platform::StrComp(text(column), other.text(column), platform::CompareMode::Text) < 0;
}

// Made once per sort of thousands of items, not at each of their comparisons.
const platform::ClaveOrden& ListItem::sortKey(int column) const {
    if (m_sortColumn != column || !m_sortKey) {
        m_sortKey = platform::ClaveTexto(textView(column).toString());
        m_sortColumn = column;
    }
    return *m_sortKey;
}

// ---------------------------------------------------------------------------------------------
ListView::ListView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setSortingEnabled(false);
    setColumnCount(0);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(0);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) { emit ColumnClick(section); });
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { emit ItemClick(static_cast<ListItem*>(item)); });
    connect(this, &QTreeWidget::clicked, this, [this] { emit Click(); });
    connect(this, &QTreeWidget::doubleClicked, this, [this] { emit DblClick(); });
}

ListView::~ListView() {
    for (ListItem* item : m_held)
        delete item;
}

void ListView::BeginLoad() {
    ++m_loads;
}

void ListView::EndLoad() {
    if (m_loads > 0 && --m_loads == 0) addHeld();
}

void ListView::addHeld() const {
    if (m_held.empty()) return;
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(m_held.size()));
    for (ListItem* item : m_held) {
        item->m_loadView = nullptr;
        items.append(item);
    }
    m_held.clear();
    auto* self = const_cast<ListView*>(this);
    TickGuard guard(self->m_programTick);
    self->addTopLevelItems(items);
}

void ListView::ClearColumnHeaders() {
    setColumnCount(0);
    setHeaderLabels({});
}

int ListView::AddColumnHeader(const QString& caption, int widthTwips, int alignment) {
    const int index = columnCount();
    setColumnCount(index + 1);
    QTreeWidgetItem* head = headerItem();
    head->setText(index, caption);
    const Qt::Alignment align = alignment == lvwColumnRight    ? Qt::AlignRight
                                : alignment == lvwColumnCenter ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
    head->setTextAlignment(index, align | Qt::AlignVCenter);
    setColumnHeaderWidth(index, widthTwips < 0 ? 1440 : widthTwips);
    return index;
}

QString ListView::ColumnHeaderText(int index) const {
    return headerItem()->text(index);
}

int ListView::ColumnHeaderWidth(int index) const {
    return isColumnHidden(index) ? 0 : pixelsToTwips(columnWidth(index), this);
}

void ListView::setColumnHeaderWidth(int index, int twips) {
    const int px = twipsToPixels(twips, this);
    // Hidden, not just narrow: no resize or fit may bring it back.
    setColumnHidden(index, px == 0);
    if (px > 0) setColumnWidth(index, px);
}

int ListView::ColumnContentsWidth(int column) const {
    addHeld();
    // Every row of a column differs only by its text and font: the delegate measures the widest one.
    const QFontMetrics vista(font());
    const Avances& avances = avancesDe(font());
    QHash<QString, int> medidos; // lists repeat their dates, types and units
    QTreeWidgetItem* ancho = nullptr;
    int mayor = -1;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (item->isHidden()) continue;
        const QString texto = item->text(column);
        const QVariant fuente = item->data(column, Qt::FontRole);
        int w;
        if (fuente.isValid()) {
            w = QFontMetrics(fuente.value<QFont>()).horizontalAdvance(texto);
        } else if (const std::optional<int> sumado = anchoSumado(avances, texto)) {
            w = *sumado;
        } else {
            auto it = medidos.constFind(texto);
            if (it == medidos.cend()) it = medidos.insert(texto, vista.horizontalAdvance(texto));
            w = *it;
        }
        if (w > mayor) {
            mayor = w;
            ancho = item;
        }
    }
    const int contenido = ancho ? sizeHintForIndex(indexFromItem(ancho, column)).width() : 0;
    return std::max(contenido, header()->isHidden() ? 0 : header()->sectionSizeHint(column));
}

ListItem* ListView::findKey(const QString& key) const {
    if (key.isEmpty()) return nullptr;
    return m_byKey.value(keyOf(key), nullptr);
}

ListItem* ListView::AddItem(const QString& key, const QString& text, int index) {
    return AddItem(key, text, {}, index);
}

ListItem* ListView::AddItem(const QString& key, const QString& text, const QStringList& subItems, int index) {
    if (index > ListItemsCount() + 1 || index == 0) {
        if (!key.isEmpty() && m_byKey.contains(keyOf(key))) throwKeyNotUnique(this);
        throwNotFound(this);
    }
    // The key's place is found once: taken when new, refused when it was there.
    ListItem** slot = nullptr;
    if (!key.isEmpty()) {
        const qsizetype antes = m_byKey.size();
        slot = &m_byKey[keyOf(key)];
        if (m_byKey.size() == antes) throwKeyNotUnique(this);
    }
    // Filled before it joins the list, all its texts at once: one insertion, no change signalled.
    const QTreeWidgetItem& model = blankModel(int(subItems.size()) + 1);
    auto* item = new ListItem(key, model, text, subItems);
    if (m_loads > 0 && index < 0 && !m_sorted) {
        item->m_loadView = this;
        item->m_loadAt = int(m_held.size());
        m_held.push_back(item);
        if (slot) *slot = item;
        return item;
    }
    addHeld();
    TickGuard guard(m_programTick);
    int at = index < 0 ? topLevelItemCount() : index - 1;
    if (m_sorted && index < 0) at = sortedPosition(item->text(m_sortKey), nullptr);
    insertTopLevelItem(at, item);
    if (slot) *slot = item;
    return item;
}

const QTreeWidgetItem& ListView::blankModel(int columns) {
    if (!m_model || m_modelColumns != columns || m_modelChecks != m_checkBoxes) {
        m_model = std::make_unique<QTreeWidgetItem>();
        m_model->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                          (m_checkBoxes ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
        // Its columns laid out, no text in them: an item's texts are its own.
        m_model->setData(columns - 1, Qt::DisplayRole, QVariant());
        if (m_checkBoxes) m_model->setCheckState(0, Qt::Unchecked);
        m_modelColumns = columns;
        m_modelChecks = m_checkBoxes;
    }
    return *m_model;
}

// First place after every item that does not sort after the text, so equal texts keep their order.
int ListView::sortedPosition(const QString& text, const QTreeWidgetItem* skip) const {
    // Positions counted as if `skip` were not in the list.
    const int skipAt = skip ? indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(skip)) : -1;
    auto at = [&](int i) { return topLevelItem(skipAt >= 0 && i >= skipAt ? i + 1 : i); };
    int low = 0, high = topLevelItemCount() - (skipAt >= 0 ? 1 : 0);
    while (low < high) {
        const int mid = (low + high) / 2;
        const int cmp = platform::StrComp(at(mid)->text(m_sortKey), text, platform::CompareMode::Text);
        if (m_sortOrder == 0 ? cmp <= 0 : cmp >= 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// While sorted, an item whose sort text changes moves to its place at once.
void ListView::reposition(ListItem* item, int column) {
    if (!m_sorted || column != m_sortKey) return;
    const int from = indexOfTopLevelItem(item);
    const int to = sortedPosition(item->text(m_sortKey), item);
    if (from < 0 || from == to) return;
    const bool wasCurrent = currentItem() == item;
    const bool wasSelected = item->isSelected();
    TickGuard guard(m_programTick);
    takeTopLevelItem(from);
    insertTopLevelItem(to, item);
    if (wasCurrent) setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    item->setSelected(wasSelected);
}

ListItem* ListView::ListItems(const QString& key) const {
    ListItem* item = findKey(key);
    if (!item) throwNotFound(this);
    return item;
}

ListItem* ListView::ListItems(int index) const {
    if (index < 1 || index > ListItemsCount()) throwNotFound(this);
    if (index > topLevelItemCount()) return m_held[size_t(index - 1 - topLevelItemCount())];
    return static_cast<ListItem*>(topLevelItem(index - 1));
}

void ListView::RemoveItem(const QString& key) {
    RemoveItem(ListItems(key)->Index());
}

void ListView::RemoveItem(int index) {
    addHeld();
    ListItem* item = ListItems(index);
    if (!item->Key().isEmpty()) m_byKey.remove(keyOf(item->Key()));
    delete takeTopLevelItem(index - 1);
}

void ListView::ClearItems() {
    // A reload is about as long as the list it replaces: its keys find their room at once.
    const qsizetype antes = m_byKey.size();
    m_byKey.clear();
    m_byKey.reserve(antes);
    for (ListItem* item : m_held)
        delete item;
    m_held.clear();
    TickGuard guard(m_programTick);
    clear();
}

ListItem* ListView::SelectedItem() const {
    addHeld();
    auto* current = static_cast<ListItem*>(currentItem());
    if (current && current->isSelected()) return current;
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? nullptr : static_cast<ListItem*>(chosen.first());
}

void ListView::setSelectedItem(ListItem* item) {
    addHeld();
    if (!item) {
        clearSelection();
        return;
    }
    setCurrentItem(item);
    item->setSelected(true);
}

void ListView::setMultiSelect(bool multi) {
    setSelectionMode(multi ? ExtendedSelection : SingleSelection);
}

void ListView::setCheckBoxes(bool on) {
    addHeld();
    m_checkBoxes = on;
    TickGuard guard(m_programTick);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (on) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            if (item->data(0, Qt::CheckStateRole).isNull()) item->setCheckState(0, Qt::Unchecked);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            item->setData(0, Qt::CheckStateRole, QVariant());
        }
    }
}

void ListView::sortNow() {
    addHeld();
    if (!m_sorted) return;
    const Qt::SortOrder order = m_sortOrder == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    // Rows that came in order (a load by number) stay as a stable sort would leave them: no sort,
    // no layout change. The items compare by the header's column.
    header()->setSortIndicator(m_sortKey, order);
    if (!inOrder()) sortItems(m_sortKey, order);
}

bool ListView::inOrder() const {
    const int n = topLevelItemCount();
    for (int i = 1; i < n; ++i) {
        const int cmp = static_cast<const ListItem*>(topLevelItem(i))
                            ->sortKey(m_sortKey)
                            .compare(static_cast<const ListItem*>(topLevelItem(i - 1))->sortKey(m_sortKey));
        if (m_sortOrder == 0 ? cmp < 0 : cmp > 0) return false;
    }
    return true;
}

void ListView::setSortKey(int column) {
    m_sortKey = column;
    sortNow();
}

void ListView::setSorted(bool sorted) {
    m_sorted = sorted;
    sortNow();
}

void ListView::setSortOrder(int order) {
    m_sortOrder = order;
    sortNow();
}

ListItem* ListView::FindItem(const QString& text, int where, int start, int match) const {
    addHeld();
    auto matches = [&](const QString& value) {
        return match == lvwPartial ? value.startsWith(text, Qt::CaseInsensitive)
                                   : value.compare(text, Qt::CaseInsensitive) == 0;
    };
    for (int i = std::max(1, start); i <= topLevelItemCount(); ++i) {
        auto* item = static_cast<ListItem*>(topLevelItem(i - 1));
        if (where == lvwTag) {
            if (matches(item->Tag())) return item;
        } else if (where == lvwSubItem) {
            for (int c = 1; c < columnCount(); ++c)
                if (matches(item->text(c))) return item;
        } else if (matches(item->Text())) {
            return item;
        }
    }
    return nullptr;
}

void ListView::EnsureVisible(ListItem* item) {
    addHeld();
    if (item) scrollToItem(item);
}

void ListView::keyPressEvent(QKeyEvent* event) {
    int code = keyCode(event);
    if (code != 0) emit KeyDown(code, shiftState(event->modifiers()));
    int ascii = keyAscii(event);
    if (ascii != 0) emit KeyPress(ascii);
    if (code == 0 && keyCode(event) != 0) return;
    if (ascii == 0 && keyAscii(event) != 0) return;
    QTreeWidget::keyPressEvent(event);
}

void ListView::keyReleaseEvent(QKeyEvent* event) {
    int code = keyCode(event);
    if (code != 0) emit KeyUp(code, shiftState(event->modifiers()));
    QTreeWidget::keyReleaseEvent(event);
}

} // namespace widgets
