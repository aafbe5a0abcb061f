/*
 * Keeps one ReportTemplate under edit together with a selection of item references and a current
 * band index, and changes the template only through methods that first call remember() for an undo
 * snapshot and then touched() to mark it modified and emit changed(). Item rectangles are stored
 * relative to their band, and bandRect stacks the bands down from the page's printable top, so
 * page positions come from adding a band's top-left. A drag is bracketed by beginGesture and
 * endGesture: every change inside it shares one undo snapshot, and at its end settleSelection
 * moves items whose centre left their band into the band now under them. Selection changes emit
 * selectionChanged, and copy and paste use a clipboard held in the editor itself.
 */
#include "templateeditor.h"

#include <algorithm>

namespace {

// Snapshots kept for undo; past this count the oldest is dropped.
constexpr int UndoDepth = 100;
// Smallest width and height of any item but a line, and also the smallest band height.
constexpr double MinimumSizeMm = 1;

// Thin lines are hard to hit; they are found within this distance.
constexpr double HitToleranceMm = 1.0;

// Stem of generated item names; "Item" is returned for a kind value outside the listed cases.
QString stemFor(ReportItem::Kind kind)
{
    switch (kind) {
    case ReportItem::Kind::Text:
        return QStringLiteral("Text");
    case ReportItem::Kind::Field:
        return QStringLiteral("Field");
    case ReportItem::Kind::Line:
        return QStringLiteral("Line");
    case ReportItem::Kind::Frame:
        return QStringLiteral("Frame");
    case ReportItem::Kind::Image:
        return QStringLiteral("Image");
    }
    return QStringLiteral("Item");
}

// A 30 x 0.2 text becomes 30 x 1, while a 40 x 0 line keeps its zero height; negative sizes are
// raised to the minimum.
QRectF normalizedSize(QRectF rect, ReportItem::Kind kind)
{
    // Lines may have no width or no height; everything else keeps a size it can be grabbed by.
    if (kind != ReportItem::Kind::Line) {
        rect.setWidth(std::max(MinimumSizeMm, rect.width()));
        rect.setHeight(std::max(MinimumSizeMm, rect.height()));
    } else {
        rect.setWidth(std::max(0.0, rect.width()));
        rect.setHeight(std::max(0.0, rect.height()));
    }
    return rect;
}

} // namespace

TemplateEditor::TemplateEditor(QObject *parent) : QObject(parent) {}

// The replacement itself cannot be undone: history, selection and the modified flag all start
// fresh.
void TemplateEditor::setTemplate(const ReportTemplate &layout)
{
    m_layout = layout;
    m_selection.clear();
    m_band = -1;
    m_undo.clear();
    m_redo.clear();
    m_modified = false;
    Q_EMIT changed();
    Q_EMIT selectionChanged();
}

void TemplateEditor::setModified(bool modified)
{
    m_modified = modified;
    Q_EMIT changed();
}

// With a printable top of 10 and bands 20 and 30 high, band 2 starts at 10 + 20 + 30 = 60. An
// out-of-range band gives an empty rectangle.
QRectF TemplateEditor::bandRect(int band) const
{
    if (band < 0 || band >= m_layout.bands.size())
        return {};
    const QRectF printable = m_layout.page.printableRectMm();
    double top = printable.top();
    for (int i = 0; i < band; ++i)
        top += m_layout.bands.at(i).heightMm;
    return QRectF(printable.left(), top, printable.width(), m_layout.bands.at(band).heightMm);
}

QRectF TemplateEditor::itemRect(ItemRef ref) const
{
    const ReportItem *i = item(ref);
    if (!i)
        return {};
    return i->rectMm.translated(bandRect(ref.band).topLeft());
}

// Bands and items are searched from the last, so the item drawn on top is found first. A line's
// rectangle is normalized and widened by the tolerance, so a flat line has a 2 mm tall area to
// hit.
ItemRef TemplateEditor::itemAt(const QPointF &pageMm) const
{
    for (int b = int(m_layout.bands.size()) - 1; b >= 0; --b) {
        const QList<ReportItem> &items = m_layout.bands.at(b).items;
        for (int i = int(items.size()) - 1; i >= 0; --i) {
            QRectF rect = itemRect({b, i});
            if (items.at(i).kind == ReportItem::Kind::Line)
                rect = rect.normalized().adjusted(-HitToleranceMm, -HitToleranceMm, HitToleranceMm,
                                                  HitToleranceMm);
            if (rect.contains(pageMm))
                return {b, i};
        }
    }
    return {};
}

// Only y is tested, and the range is half-open, so a point on a boundary belongs to the lower
// band.
int TemplateEditor::bandAt(const QPointF &pageMm) const
{
    for (int b = 0; b < m_layout.bands.size(); ++b) {
        const QRectF rect = bandRect(b);
        if (pageMm.y() >= rect.top() && pageMm.y() < rect.bottom())
            return b;
    }
    return -1;
}

const ReportItem *TemplateEditor::item(ItemRef ref) const
{
    if (ref.band < 0 || ref.band >= m_layout.bands.size())
        return nullptr;
    const QList<ReportItem> &items = m_layout.bands.at(ref.band).items;
    if (ref.item < 0 || ref.item >= items.size())
        return nullptr;
    return &items.at(ref.item);
}

// Bounds are checked through item() before the non-const indexing.
ReportItem *TemplateEditor::mutableItem(ItemRef ref)
{
    if (!item(ref))
        return nullptr;
    return &m_layout.bands[ref.band].items[ref.item];
}

const ReportBand *TemplateEditor::band(int band) const
{
    if (band < 0 || band >= m_layout.bands.size())
        return nullptr;
    return &m_layout.bands.at(band);
}

// The most recently added reference is the current item.
ItemRef TemplateEditor::currentItem() const
{
    return m_selection.isEmpty() ? ItemRef() : m_selection.last();
}

// With extend the reference is toggled in or out; an invalid reference then changes nothing, while
// without extend it clears the selection. The current band follows the reference even when it is
// toggled out.
void TemplateEditor::select(ItemRef ref, bool extend)
{
    if (!item(ref)) {
        if (!extend)
            clearSelection();
        return;
    }
    if (extend) {
        if (m_selection.contains(ref))
            m_selection.removeAll(ref);
        else
            m_selection << ref;
    } else {
        m_selection = {ref};
    }
    m_band = ref.band;
    Q_EMIT selectionChanged();
}

void TemplateEditor::selectBand(int band)
{
    m_selection.clear();
    m_band = this->band(band) ? band : -1;
    Q_EMIT selectionChanged();
}

void TemplateEditor::clearSelection()
{
    m_selection.clear();
    m_band = -1;
    Q_EMIT selectionChanged();
}

// Inside a gesture only the first change stores a snapshot, so a whole drag undoes in one step.
// Every new change empties the redo list.
void TemplateEditor::remember()
{
    if (m_inGesture) {
        if (m_gestureRemembered)
            return;
        m_gestureRemembered = true;
    }
    m_undo << Snapshot{m_layout, m_selection, m_band};
    if (m_undo.size() > UndoDepth)
        m_undo.removeFirst();
    m_redo.clear();
}

void TemplateEditor::touched()
{
    m_modified = true;
    Q_EMIT changed();
}

void TemplateEditor::beginGesture()
{
    m_inGesture = true;
    m_gestureRemembered = false;
}

// Items are moved between bands only if something changed during the gesture.
void TemplateEditor::endGesture()
{
    if (m_inGesture && m_gestureRemembered)
        settleSelection();
    m_inGesture = false;
    m_gestureRemembered = false;
}

// Rectangles pair with the selection by index; a list of another length is ignored.
void TemplateEditor::setSelectionRects(const QList<QRectF> &rects)
{
    if (rects.size() != m_selection.size() || m_selection.isEmpty())
        return;
    remember();
    for (int i = 0; i < m_selection.size(); ++i) {
        if (ReportItem *it = mutableItem(m_selection.at(i)))
            it->rectMm = normalizedSize(rects.at(i), it->kind);
    }
    touched();
}

// The new rectangles go through setSelectionRects so that one snapshot covers the whole selection.
void TemplateEditor::moveSelection(const QPointF &deltaMm)
{
    QList<QRectF> rects;
    for (const ItemRef &ref : std::as_const(m_selection))
        rects << item(ref)->rectMm.translated(deltaMm);
    setSelectionRects(rects);
}

// Sizes shrunk below the minimum are raised again by normalizedSize.
void TemplateEditor::resizeSelection(const QSizeF &deltaMm)
{
    QList<QRectF> rects;
    for (const ItemRef &ref : std::as_const(m_selection)) {
        QRectF rect = item(ref)->rectMm;
        rect.setSize(rect.size() + deltaMm);
        rects << rect;
    }
    setSelectionRects(rects);
}

void TemplateEditor::setItemRect(ItemRef ref, const QRectF &bandRectMm)
{
    ReportItem *it = mutableItem(ref);
    if (!it)
        return;
    remember();
    it->rectMm = normalizedSize(bandRectMm, it->kind);
    touched();
}

// An item equal to the current one is no change and stores no snapshot.
void TemplateEditor::updateItem(ItemRef ref, const ReportItem &changedItem)
{
    ReportItem *it = mutableItem(ref);
    if (!it || *it == changedItem)
        return;
    remember();
    *it = changedItem;
    it->rectMm = normalizedSize(it->rectMm, it->kind);
    touched();
}

// An empty name, or one used by any item in any band regardless of case, is replaced by a unique
// name built from the kind's stem. The item is appended, so it lies on top, and becomes the only
// selection.
ItemRef TemplateEditor::addItem(int band, const ReportItem &newItem)
{
    if (!this->band(band))
        return {};
    remember();
    ReportItem added = newItem;
    bool nameTaken = added.name.isEmpty();
    for (const ReportBand &b : std::as_const(m_layout.bands)) {
        for (const ReportItem &other : b.items)
            nameTaken = nameTaken || other.name.compare(added.name, Qt::CaseInsensitive) == 0;
    }
    if (nameTaken)
        added.name = m_layout.uniqueItemName(stemFor(added.kind));
    m_layout.bands[band].items << added;
    const ItemRef ref{band, int(m_layout.bands.at(band).items.size()) - 1};
    touched();
    select(ref);
    return ref;
}

// Default sizes are in millimetres; a field takes the data set of the band it is placed in.
ItemRef TemplateEditor::addItem(int band, ReportItem::Kind kind, const QPointF &bandPosMm)
{
    ReportItem newItem;
    newItem.kind = kind;
    switch (kind) {
    case ReportItem::Kind::Text:
        newItem.text = QStringLiteral("文本");
        newItem.rectMm = QRectF(bandPosMm, QSizeF(30, 6));
        break;
    case ReportItem::Kind::Field:
        newItem.rectMm = QRectF(bandPosMm, QSizeF(40, 6));
        if (const ReportBand *b = this->band(band))
            newItem.dataSet = b->dataSet;
        break;
    case ReportItem::Kind::Line:
        newItem.rectMm = QRectF(bandPosMm, QSizeF(40, 0));
        break;
    case ReportItem::Kind::Frame:
        newItem.rectMm = QRectF(bandPosMm, QSizeF(40, 20));
        break;
    case ReportItem::Kind::Image:
        newItem.rectMm = QRectF(bandPosMm, QSizeF(30, 30));
        break;
    }
    return addItem(band, newItem);
}

// References are sorted by band, then item, descending. The current band is kept so that it stays
// selected after the items go.
void TemplateEditor::deleteSelection()
{
    if (m_selection.isEmpty())
        return;
    remember();
    QList<ItemRef> doomed = m_selection;
    // Later items first, so that the indexes of the others stay right.
    std::sort(doomed.begin(), doomed.end(), [](const ItemRef &a, const ItemRef &b) {
        return a.band != b.band ? a.band > b.band : a.item > b.item;
    });
    for (const ItemRef &ref : std::as_const(doomed))
        m_layout.bands[ref.band].items.removeAt(ref.item);
    const int band = m_band;
    touched();
    selectBand(band);
}

// The band of the first selected item is remembered for pasting when no band is current.
void TemplateEditor::copySelection()
{
    m_clipboard.clear();
    for (const ItemRef &ref : std::as_const(m_selection))
        m_clipboard << *item(ref);
    m_clipboardBand = m_selection.isEmpty() ? -1 : m_selection.first().band;
}

// Copies go to the current band, or else to the band they were copied from, each moved 2 mm right
// and down and given a fresh name.
void TemplateEditor::paste()
{
    int target = m_band >= 0 ? m_band : m_clipboardBand;
    if (!band(target) || m_clipboard.isEmpty())
        return;
    remember();
    QList<ItemRef> pasted;
    for (ReportItem copy : std::as_const(m_clipboard)) {
        copy.rectMm.translate(2, 2);
        copy.name = m_layout.uniqueItemName(stemFor(copy.kind));
        m_layout.bands[target].items << copy;
        pasted << ItemRef{target, int(m_layout.bands.at(target).items.size()) - 1};
    }
    // The next paste lands a little further on.
    for (ReportItem &copy : m_clipboard)
        copy.rectMm.translate(2, 2);
    touched();
    m_selection = pasted;
    m_band = target;
    Q_EMIT selectionChanged();
}

// A template has at most one band of each type: asking again selects the existing band and stores
// no snapshot. A master band starts 30 mm high, any other 10 mm.
int TemplateEditor::addBand(ReportBand::Type type)
{
    for (int i = 0; i < m_layout.bands.size(); ++i) {
        if (m_layout.bands.at(i).type == type) {
            selectBand(i);
            return i;
        }
    }
    remember();
    ReportBand band;
    band.type = type;
    band.name = ReportBand::typeCaption(type);
    band.heightMm = type == ReportBand::Type::MasterData ? 30 : 10;
    if (type == ReportBand::Type::DetailData) {
        // Details need a master to hang from.
        if (!m_layout.band(ReportBand::Type::MasterData)) {
            ReportBand master;
            master.type = ReportBand::Type::MasterData;
            master.name = ReportBand::typeCaption(master.type);
            m_layout.bands.insert(m_layout.insertionIndex(master.type), master);
        }
        band.masterFields = QStringList();
    }
    // The index is found after a master may have been inserted, so it accounts for it.
    const int index = m_layout.insertionIndex(type);
    m_layout.bands.insert(index, band);
    touched();
    selectBand(index);
    return index;
}

void TemplateEditor::removeBand(int band)
{
    if (!this->band(band))
        return;
    remember();
    m_layout.bands.removeAt(band);
    touched();
    clearSelection();
}

// Items and type always come from the existing band, so properties cannot change them; the height
// is raised to the minimum before the no-change test.
void TemplateEditor::updateBand(int band, const ReportBand &properties)
{
    if (!this->band(band))
        return;
    ReportBand changedBand = properties;
    changedBand.items = m_layout.bands.at(band).items;
    changedBand.type = m_layout.bands.at(band).type;
    changedBand.heightMm = std::max(MinimumSizeMm, changedBand.heightMm);
    if (changedBand == m_layout.bands.at(band))
        return;
    remember();
    m_layout.bands[band] = changedBand;
    touched();
}

// Goes through updateBand, so the minimum height and the no-change test apply.
void TemplateEditor::setBandHeight(int band, double heightMm)
{
    if (!this->band(band))
        return;
    ReportBand changedBand = m_layout.bands.at(band);
    changedBand.heightMm = heightMm;
    updateBand(band, changedBand);
}

void TemplateEditor::setPageSetup(const PageSetup &page)
{
    if (page == m_layout.page)
        return;
    remember();
    m_layout.page = page;
    touched();
}

void TemplateEditor::setTitle(const QString &title)
{
    if (title == m_layout.title)
        return;
    remember();
    m_layout.title = title;
    touched();
}

void TemplateEditor::undo()
{
    restore(m_undo, m_redo);
}

void TemplateEditor::redo()
{
    restore(m_redo, m_undo);
}

// The present state is pushed onto the other list, so undo and redo reverse each other. The
// template is marked modified even when this returns to the saved state.
void TemplateEditor::restore(QList<Snapshot> &from, QList<Snapshot> &to)
{
    if (from.isEmpty())
        return;
    to << Snapshot{m_layout, m_selection, m_band};
    const Snapshot state = from.takeLast();
    m_layout = state.layout;
    m_selection = state.selection;
    m_band = state.band;
    touched();
    Q_EMIT selectionChanged();
}

// References are handled in descending order, so taking one item out shifts only references
// already settled behind it in the same band. The translation keeps the page position: with band
// tops at 10 and 40, an item at y 32 in band 0 sits at page 42 and lands at y 2 in band 1. Items
// whose centre is outside every band stay where they are.
void TemplateEditor::settleSelection()
{
    bool moved = false;
    QList<ItemRef> settled;
    // Moving items out of a band shifts the indexes of the items after them.
    QList<ItemRef> order = m_selection;
    std::sort(order.begin(), order.end(), [](const ItemRef &a, const ItemRef &b) {
        return a.band != b.band ? a.band > b.band : a.item > b.item;
    });
    QList<QPair<int, ReportItem>> arriving;
    for (const ItemRef &ref : std::as_const(order)) {
        const QRectF rect = itemRect(ref);
        const int target = bandAt(rect.center());
        if (target < 0 || target == ref.band) {
            settled << ref;
            continue;
        }
        ReportItem it = m_layout.bands[ref.band].items.takeAt(ref.item);
        it.rectMm.translate(bandRect(ref.band).topLeft() - bandRect(target).topLeft());
        arriving << qMakePair(target, it);
        // Items already settled behind it in the same band move up by one.
        for (ItemRef &other : settled) {
            if (other.band == ref.band && other.item > ref.item)
                --other.item;
        }
        moved = true;
    }
    if (!moved)
        return;
    // Arriving items are appended only after all removals, so the indexes recorded for them are
    // final.
    for (const auto &entry : std::as_const(arriving)) {
        m_layout.bands[entry.first].items << entry.second;
        settled << ItemRef{entry.first, int(m_layout.bands.at(entry.first).items.size()) - 1};
    }
    m_selection = settled;
    m_band = settled.isEmpty() ? -1 : settled.last().band;
    touched();
    Q_EMIT selectionChanged();
}
