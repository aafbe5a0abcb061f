/*
 * Shows a DataSetModel's rows under grid-defined columns. Each grid column is matched to a model
 * section by field name, without regard to case, and the grid adds its own horizontal bar, a
 * filter row, footer rows and a row-indicator button. Private holds all state: the column list and
 * the two maps sectionOfColumn/columnOfSection, which applyLayout rebuilds whenever the model
 * resets or changes its columns, or a column setting changes, while user resizes and drags in the
 * header write back into the columns. setModel wires the model and data-set signals: a model reset
 * runs aboutToReset, then applyLayout and placeAfterReset, and the data set's reset later restores
 * the sideways scroll. Footer fitting, section widening and placing the grid when shown are queued
 * to the event loop, so a burst of changes does the work once.
 */
#include "datagrid.h"

#include <optional>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QPolygonF>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "dataset.h"
#include "datasetmodel.h"
#include "griddelegate.h"
#include "gridfilterrow.h"
#include "gridfooter.h"
#include "gridfootercache.h"
#include "gridheader.h"
#include "gridindicator.h"
#include "gridvalues.h"
#include "gridview.h"
#include "handlerguard.h"

namespace {

// Height used when neither a pixel height nor a line count is set; see effectiveRowHeight.
constexpr int DefaultRowHeight = 22;

// Draws a small downward triangle on a transparent 9×6 pixmap, the icon size the indicator button
// is given. It is used only while the indicator drop-down sign is on.
QIcon dropDownSign()
{
    QPixmap pixmap(9, 6);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2f, 0x4f, 0x7f));
    // Corners sit on half pixels between 0.5 and 8.5 across and 0.5 and 5.5 down, so the
    // antialiased edges stay inside the 9×6 pixmap.
    painter.drawPolygon(QPolygonF({QPointF(0.5, 0.5), QPointF(8.5, 0.5), QPointF(4.5, 5.5)}));
    return QIcon(pixmap);
}

// Every field lookup in the grid goes through here: "Name" and "NAME" are the same column.
bool sameField(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Only these four members are set; every other member of the column keeps its default.
DataGrid::Column DataGrid::Column::of(const QString &field, const QString &title, int width,
                                      bool visible)
{
    Column column;
    column.field = field;
    column.title = title;
    column.width = width;
    column.visible = visible;
    return column;
}

struct DataGrid::Private {
    DataGrid *q = nullptr;
    QFrame *frame = nullptr;
    GridView *view = nullptr;
    GridHeader *header = nullptr;
    GridIndicator *indicator = nullptr;
    GridDelegate *delegate = nullptr;
    GridFooter *footer = nullptr;
    QScrollBar *hScroll = nullptr;
    QPointer<QScrollBar> rowScroll; // the view's vertical bar, watched for showing and hiding
    QWidget *scrollCorner = nullptr;
    QToolButton *indicatorButton = nullptr;
    QMenu *indicatorMenu = nullptr;

    QPointer<DataSetModel> model;
    // Every connection made in setModel, all dropped by disconnectModel before another model is
    // taken and when the grid is destroyed.
    QList<QMetaObject::Connection> connections;

    // Grid order. A column may name a field the data set lacks; it then maps to -1 and never
    // shows.
    QList<Column> columns;
    bool autoColumns = true;         // columns made from the data set's fields
    QVector<int> sectionOfColumn;    // model column of each grid column, -1 when absent
    QHash<int, int> columnOfSection; // the reverse
    // True while applyLayout moves and resizes sections, so sectionResized and sectionMoved ignore
    // the header signals its own changes raise, and fitFooters waits.
    bool applying = false;

    // Empty means ownerClassName() falls back to the window's class name.
    QString ownerClassName;
    bool titleButtons = false;
    bool autoSortMarking = false;
    bool multiSortMarking = false;
    bool sortLocal = false;
    bool multiTitle = false;
    // Field and order pairs the titles show; with sortLocal they are re-read from the data set
    // after it sorts.
    QList<QPair<QString, Qt::SortOrder>> sortMarkers;
    // Markers set while the data set could not sort (closed or without fields); dataSetReset
    // applies them on its next reset.
    bool sortPending = false;

    // rowHeight and rowLines both at zero give the default height; otherwise see
    // effectiveRowHeight for how they add up.
    int rowHeight = 0;
    int rowLines = 0;
    bool readOnly = false;
    bool multiSelect = false;

    GridFilterRow *filterRow = nullptr;

    bool indicatorSign = false;
    bool indicatorTitleButton = false;

    // Zero hides the footer and stops footer fitting.
    int footerRowCount = 0;
    GridFooterCache footerCache;
    // At most one queued fitFooters at a time.
    bool footerFitPending = false;

    // Where the user is sideways: kept while the same list is read again (a requery, a sort,
    // a filter); a list of other fields starts at its leftmost column.
    QStringList listFields; // lower-case fields of the list last shown
    int listScroll = 0;
    // Set by placeAfterReset inside the model reset, applied and cleared by restoreScroll on the
    // data set's reset.
    std::optional<int> scrollAfterReset;

    // The grid's own place, kept while it is out of sight. Grids on one model share the current
    // row and so the current cell: another grid, or the list read again for it, moves its
    // column meanwhile. Shown again, the grid takes back the column its user chose and the
    // sideways position it had; shown for the first time, it starts at its leftmost column.
    QString ownField;  // of the column chosen in this grid; empty: the leftmost
    int ownScroll = 0; // sideways position when the grid was last hidden
    // At most one queued takeOwnPlace at a time.
    bool placeQueued = false;

    // Filled by widenSection and applied together on the next turn of the event loop; each entry
    // keeps the largest width asked for.
    QHash<int, int> widenings; // section -> width a number in it needs

    // model is a QPointer, so a deleted model reads as no data set.
    DataSet *dataSet() const { return model ? model->dataSet() : nullptr; }

    void disconnectModel()
    {
        for (const auto &c : std::as_const(connections))
            QObject::disconnect(c);
        connections.clear();
    }

    // Rebuilds the columns from the data set's fields in field order, and reuses an existing
    // column's whole settings (width, title, footers and the rest) when one names the same field.
    // Example: columns [ID, Name] and fields [id, name, qty] differ, so the new list is ID and
    // Name as before plus a new qty column titled from the model's header. Identical field lists,
    // ignoring case, leave everything alone.
    void makeAutoColumns()
    {
        DataSet *set = dataSet();
        if (!set || set->fieldCount() == 0)
            return;
        QStringList fields = set->fieldNames();
        QStringList current;
        for (const Column &c : std::as_const(columns))
            current << c.field.toLower();
        QStringList wanted;
        for (const QString &f : std::as_const(fields))
            wanted << f.toLower();
        if (current == wanted)
            return;
        QList<Column> made;
        for (int i = 0; i < fields.size(); ++i) {
            Column c;
            c.field = fields.at(i);
            // Field i is taken as model section i here, so the title is that section's header
            // text.
            c.title = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            // Still looks in the old list, since columns is only replaced after the loop.
            const int old = q->columnIndex(c.field);
            if (old >= 0)
                c = columns.at(old);
            made << c;
        }
        columns = made;
    }

    // Puts the grid's columns onto the model's sections: order, widths, visibility.
    void applyLayout()
    {
        // Maps are cleared first, so the early return without a model leaves every column
        // unmapped.
        sectionOfColumn = QVector<int>(columns.size(), -1);
        columnOfSection.clear();
        DataSet *set = dataSet();
        if (!model || !set) {
            footersChanged();
            return;
        }
        if (autoColumns)
            makeAutoColumns();
        // Sized again: makeAutoColumns may have changed the number of columns.
        sectionOfColumn = QVector<int>(columns.size(), -1);
        const int sections = model->columnCount();
        for (int i = 0; i < columns.size(); ++i) {
            const int s = set->fieldIndex(columns.at(i).field);
            // A field listed in two columns maps only its first; later ones stay at -1, as do
            // fields outside the model's sections.
            if (s >= 0 && s < sections && !columnOfSection.contains(s)) {
                sectionOfColumn[i] = s;
                columnOfSection.insert(s, i);
            }
        }
        // The section changes below are bracketed by applying and by the view's
        // holdGeometries/releaseGeometries.
        applying = true;
        view->holdGeometries();
        // Sections no grid column maps to are hidden first, so only mapped ones can show.
        for (int s = 0; s < sections; ++s) {
            if (!columnOfSection.contains(s))
                header->setSectionHidden(s, true);
        }
        // target walks the visual positions: the k-th mapped column is moved to visual index k, so
        // the header order follows the column list. Example: columns [B, A] with A at section 0
        // and B at section 1; B's section is moved from visual 1 to 0, which puts A's section at
        // visual 1, already where it belongs.
        int target = 0;
        for (int i = 0; i < columns.size(); ++i) {
            const int s = sectionOfColumn.at(i);
            if (s < 0)
                continue;
            const int from = header->visualIndex(s);
            if (from != target)
                header->moveSection(from, target);
            ++target;
            header->setSectionHidden(s, !columns.at(i).visible);
            // The larger of the stored width and the width the column's widest sample text needs,
            // never below 0. Example: width 40 and a sample needing 55 give 55.
            header->resizeSection(
                s, qMax(0, qMax(columns.at(i).width, widthShowing(columns.at(i).widest))));
        }
        view->releaseGeometries();
        applying = false;
        // Titles, filter edits, header and footers follow only once the new mapping is in place.
        nameFieldsForScreenReaders();
        updateFilterEdits();
        header->titlesChanged();
        footersChanged();
    }

    // The section width that shows `text` whole in a cell: the size the style gives a cell
    // of that text in the view's font (its text margins and any padding), the grid line
    // included.
    int widthShowing(const QString &text) const
    {
        // No sample text gives 0, so the column's own width wins in applyLayout.
        if (text.isEmpty())
            return 0;
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.font = view->font();
        option.fontMetrics = view->fontMetrics();
        option.text = text;
        option.features = QStyleOptionViewItem::HasDisplay;
        option.textElideMode = Qt::ElideNone;
        const QSize cell =
            view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view);
        // One more pixel for the grid line when lines are drawn.
        return cell.width() + (view->showGrid() ? 1 : 0);
    }

    // Screen readers read a column's title from the model: the grid's caption, not the field
    // name. Grids on one model that title a field differently leave the first grid's caption.
    void nameFieldsForScreenReaders()
    {
        for (const Column &c : std::as_const(columns)) {
            QString title = c.title;
            // A '|' in a title reaches screen readers as a space.
            title.replace(QLatin1Char('|'), QLatin1Char(' '));
            // Set only while the model's title still equals the field name, i.e. no grid has set
            // it yet; this is why the first grid's caption stays.
            if (!title.isEmpty() && model->columnTitle(c.field) == c.field)
                model->setColumnTitle(c.field, title);
        }
    }

    // Only user resizes change a column's stored width, which applyLayout then keeps. Hidden
    // sections are skipped, because hiding a section in Qt reports a resize to 0 that must not
    // overwrite the width.
    void sectionResized(int section, int size)
    {
        if (applying || header->isSectionHidden(section))
            return;
        const int c = columnOfSection.value(section, -1);
        if (c >= 0)
            columns[c].width = size;
        placeFilterEdits();
        footer->update();
        // A column made narrower than its footer number gets its width back.
        scheduleFooterFit();
    }

    // A column dragged to another place: the grid columns follow the sections' order.
    void sectionMoved()
    {
        if (applying)
            return;
        // places holds the mapped columns' slots in list order; shown holds the same columns
        // sorted by where their sections now stand. The mapped columns are then rewritten into
        // those slots in visual order while unmapped ones keep theirs. Example: [A, X unmapped, B,
        // C] with C dragged before A gives places [0, 2, 3], shown [3, 0, 2], and columns [C, X,
        // A, B].
        QList<int> places;
        QList<int> shown;
        for (int i = 0; i < columns.size(); ++i) {
            if (sectionOfColumn.value(i, -1) >= 0) {
                places << i;
                shown << i;
            }
        }
        std::stable_sort(shown.begin(), shown.end(), [this](int a, int b) {
            return header->visualIndex(sectionOfColumn.at(a)) <
                   header->visualIndex(sectionOfColumn.at(b));
        });
        // Copies are taken first because the loop overwrites slots it still reads from.
        const QList<Column> before = columns;
        const QVector<int> sectionsBefore = sectionOfColumn;
        for (int k = 0; k < places.size(); ++k) {
            columns[places.at(k)] = before.at(shown.at(k));
            sectionOfColumn[places.at(k)] = sectionsBefore.at(shown.at(k));
        }
        // The reverse map is rebuilt from the new order.
        columnOfSection.clear();
        for (int i = 0; i < columns.size(); ++i) {
            if (sectionOfColumn.at(i) >= 0)
                columnOfSection.insert(sectionOfColumn.at(i), i);
        }
        placeFilterEdits();
        footersChanged();
    }

    // Runs on the data set's reset, after the model reset has laid out and placed the current
    // cell, so restoreScroll applies the position placeAfterReset chose.
    void dataSetReset()
    {
        DataSet *set = dataSet();
        if (!set)
            return;
        restoreScroll();
        // With local sorting, pending markers are applied once the data set is open with fields,
        // queued; with nothing pending the markers are re-read so the titles show the data set's
        // own sort.
        if (sortLocal) {
            if (sortPending && set->isOpen() && set->fieldCount() > 0) {
                sortPending = false;
                // Not inside the reset that is being delivered to the views.
                QMetaObject::invokeMethod(
                    q, [this] { guarded([this] { q->setSortMarkers(sortMarkers); }); },
                    Qt::QueuedConnection);
            } else if (!sortPending) {
                sortMarkers = set->sortFields();
            }
        }
        filterRow->dataSetReset(*set);
        header->viewport()->update();
        footersChanged();
    }

    void rowsChanged() { footersChanged(); }

    // Lower-cased so list comparisons ignore case, as sameField does.
    static QStringList lowerFields(const DataSet &set)
    {
        QStringList fields;
        for (const QString &f : set.fieldNames())
            fields << f.toLower();
        return fields;
    }

    // A closed data set has no fields: the place from before the close waits for the rows.
    void aboutToReset()
    {
        DataSet *set = dataSet();
        if (!set || set->fieldCount() == 0)
            return;
        // Field list and sideways position before the reset, compared in placeAfterReset.
        listFields = lowerFields(*set);
        listScroll = view->horizontalScrollBar()->value();
    }

    // Inside the model's reset, after the layout: the model keeps the current column of the
    // same list by its field; the current cell of a new list goes to its leftmost column.
    void placeAfterReset()
    {
        DataSet *set = dataSet();
        if (!set || set->fieldCount() == 0)
            return;
        const QStringList fields = lowerFields(*set);
        // Example: fields [id, name] before and after keep the old scroll; any other list scrolls
        // to 0, forgets the grid's own column and moves the current cell to the leftmost visible
        // mapped column on the data set's current row.
        const bool sameList = fields == listFields;
        listFields = fields;
        scrollAfterReset = sameList ? listScroll : 0;
        if (sameList)
            return;
        ownField.clear();
        ownScroll = 0;
        const int row = set->currentRow();
        int first = -1;
        for (int i = 0; i < columns.size() && first < 0; ++i) {
            if (sectionOfColumn.value(i, -1) >= 0 && columns.at(i).visible)
                first = i;
        }
        if (first < 0 || row < 0 || row >= model->rowCount())
            return;
        // ClearAndSelect with Rows selects the whole current row.
        model->selectionModel()->setCurrentIndex(model->index(row, sectionOfColumn.at(first)),
                                                 QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    }

    // After the views have taken the new rows and placed their current cells, which scrolls
    // them to that cell.
    void restoreScroll()
    {
        // Empty outside a model reset, so a data-set reset on its own does not scroll; cleared
        // after use for the same reason.
        if (!scrollAfterReset)
            return;
        view->horizontalScrollBar()->setValue(*scrollAfterReset);
        scrollAfterReset.reset();
    }

    void viewShown()
    {
        // A second show before the queued call runs adds nothing.
        if (placeQueued)
            return;
        placeQueued = true;
        // After the page switch that showed the grid has hidden the one it replaces: moving the
        // shared current cell now leaves that grid's place alone.
        QMetaObject::invokeMethod(
            q,
            [this] {
                placeQueued = false;
                // Checked again: the grid may have been hidden before the queue ran.
                if (view->isVisible())
                    takeOwnPlace();
            },
            Qt::QueuedConnection);
    }

    // Takes the column this grid's user chose (ownField) if it is still mapped and visible, else
    // the leftmost visible mapped column, and puts the current cell there on the data set's
    // current row. NoUpdate leaves the selection alone, and nothing moves when the cell is already
    // right.
    void takeOwnPlace()
    {
        DataSet *set = dataSet();
        if (!model || !set)
            return;
        int column = -1;
        if (!ownField.isEmpty()) {
            column = q->columnIndex(ownField);
            if (column >= 0 &&
                (sectionOfColumn.value(column, -1) < 0 || !columns.at(column).visible))
                column = -1;
        }
        for (int i = 0; i < columns.size() && column < 0; ++i) {
            if (sectionOfColumn.value(i, -1) >= 0 && columns.at(i).visible)
                column = i;
        }
        const int row = set->currentRow();
        if (column >= 0 && row >= 0 && row < model->rowCount()) {
            const QModelIndex wanted = model->index(row, sectionOfColumn.at(column));
            if (view->currentIndex() != wanted)
                model->selectionModel()->setCurrentIndex(wanted, QItemSelectionModel::NoUpdate);
        }
        // The ranges follow the columns as they are now, not as they were when it was hidden.
        view->doItemsLayout();
        // ownScroll comes from the last Hide; it is 0 on the first show.
        view->horizontalScrollBar()->setValue(ownScroll);
    }

    // Only FieldValue footers depend on the current row, so footers are refreshed only if some
    // column has one.
    void currentRowChanged()
    {
        for (const Column &c : std::as_const(columns)) {
            for (const Footer &f : c.footers) {
                if (f.kind == FooterKind::FieldValue) {
                    footersChanged();
                    return;
                }
            }
        }
    }

    // The footer texts are stale: painted afresh, and the columns checked for room.
    void footersChanged()
    {
        // The cache is cleared so the next paint computes the texts again.
        footerCache.invalidate();
        footer->update();
        scheduleFooterFit();
    }

    // Once the events in hand are done, so a burst of row changes computes the footers once.
    // A hidden grid adds nothing up: its footer fits the columns when it paints.
    void scheduleFooterFit()
    {
        // Nothing is queued when a fit is already pending, there are no footer rows, or the footer
        // is hidden.
        if (footerFitPending || footerRowCount <= 0 || !footer->isVisible())
            return;
        footerFitPending = true;
        QMetaObject::invokeMethod(
            q, [this] { fitFooters(); }, Qt::QueuedConnection);
    }

    void fitFooters()
    {
        // Cleared first so a change during the fit can queue another; no fit runs in the middle of
        // applyLayout.
        footerFitPending = false;
        if (footerRowCount > 0 && !applying)
            footer->fitColumns();
    }

    // The row indicator as the grid sets it up; a new one takes the old one's settings.
    void installIndicator()
    {
        // Read from the old indicator before setVerticalHeader replaces it.
        const bool numbered = indicator && indicator->isNumbered();
        auto *made = new GridIndicator(q);
        made->setSectionResizeMode(QHeaderView::Fixed);
        made->setHighlightSections(false);
        if (numbered)
            made->setNumbered(true);
        indicator = made;
        view->setVerticalHeader(made); // deletes the one before
        const int h = q->effectiveRowHeight();
        // effectiveRowHeight never returns under 4, so the minimum section size is 4.
        indicator->setMinimumSectionSize(qMin(h, 4));
        indicator->setDefaultSectionSize(h);
    }

    void updateRowHeight()
    {
        // Shares the steps of installIndicator on the current indicator, then refreshes the
        // footer's size and paint after the height change.
        const int h = q->effectiveRowHeight();
        indicator->setMinimumSectionSize(qMin(h, 4));
        indicator->setDefaultSectionSize(h);
        footer->updateGeometry();
        footer->update();
    }

    void updateFilterEdits()
    {
        // A hidden filter row takes no header height; shown, it is one row tall and gets every
        // column's field, mapped or not.
        if (!filterRow->isVisible()) {
            header->setFilterHeight(0);
            return;
        }
        header->setFilterHeight(q->effectiveRowHeight());
        QStringList fields;
        for (const Column &c : std::as_const(columns))
            fields << c.field;
        filterRow->setFields(fields);
        placeFilterEdits();
    }

    void placeFilterEdits()
    {
        if (!filterRow->isVisible())
            return;
        // Rects are in header coordinates: below the titles, offset by the viewport's x and by
        // each section's scrolled position, so the edits move with the columns. Hidden or unmapped
        // columns get an empty rect.
        const int top = header->titleHeight();
        const int height = header->filterHeight();
        const int left = header->viewport()->x();
        QList<QPair<QString, QRect>> cells;
        for (int i = 0; i < columns.size(); ++i) {
            const int s = sectionOfColumn.value(i, -1);
            QRect cell;
            if (s >= 0 && !header->isSectionHidden(s))
                cell = QRect(left + header->sectionViewportPosition(s), top, header->sectionSize(s),
                             height);
            cells.append({columns.at(i).field, cell});
        }
        filterRow->place(cells);
    }

    void syncScrollBar()
    {
        // The view's own bar is always off; the grid's bar copies its range, steps and value and
        // shows only when the rows are wider than the view.
        QScrollBar *inner = view->horizontalScrollBar();
        hScroll->setRange(inner->minimum(), inner->maximum());
        hScroll->setPageStep(inner->pageStep());
        hScroll->setSingleStep(inner->singleStep());
        hScroll->setValue(inner->value());
        const bool needed = inner->maximum() > inner->minimum();
        hScroll->setVisible(needed);
        // The corner fills the space under the vertical bar, at its width, only while both bars
        // show.
        scrollCorner->setVisible(needed && view->verticalScrollBar()->isVisible());
        scrollCorner->setFixedWidth(view->verticalScrollBar()->sizeHint().width());
    }

    void updateIndicatorButton()
    {
        // Icon only with the drop-down sign on; enabled, with a pointing cursor, only with the
        // title button on.
        indicatorButton->setIcon(indicatorSign ? dropDownSign() : QIcon());
        indicatorButton->setEnabled(indicatorTitleButton);
        indicatorButton->setCursor(indicatorTitleButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
};

DataGrid::DataGrid(QWidget *parent) : QWidget(parent), d(new Private)
{
    d->q = this;

    d->frame = new QFrame(this);
    d->frame->setObjectName(QStringLiteral("gridFrame"));
    d->frame->setFrameShape(QFrame::NoFrame);
    d->frame->setStyleSheet(
        QStringLiteral("QFrame#gridFrame { border: 1px solid #9fb3cc; background: white; }"));

    d->view = new GridView(this);
    d->view->setObjectName(QStringLiteral("gridView"));
    d->header = new GridHeader(this);
    // The filter row lives on the header, so it is made before the header is given to the view.
    d->filterRow = new GridFilterRow(d->header, this);
    d->view->setHorizontalHeader(d->header);
    // Needs the view to exist: it installs the indicator as the view's vertical header.
    d->installIndicator();
    d->delegate = new GridDelegate(this);
    d->view->setItemDelegate(d->delegate);
    d->view->setFrameShape(QFrame::NoFrame);
    d->view->setAlternatingRowColors(true);
    // A light selection under the rows' own text colours, focused or not.
    QPalette colours = d->view->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, QColor(0xcf, 0xe0, 0xf6));
        colours.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    d->view->setPalette(colours);
    d->view->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->view->setSelectionMode(QAbstractItemView::SingleSelection);
    d->view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The grid's own bar, below the footer, stands in for this one, so the footer sits between the
    // rows and the bar.
    d->view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->view->setWordWrap(false);
    d->view->setCornerButtonEnabled(false);
    d->view->setTextElideMode(Qt::ElideRight);
    d->view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);

    d->footer = new GridFooter(this);
    d->footer->setObjectName(QStringLiteral("gridFooter"));
    d->hScroll = new QScrollBar(Qt::Horizontal, this);
    d->hScroll->setObjectName(QStringLiteral("gridScrollBar"));
    d->scrollCorner = new QWidget(this);

    d->indicatorButton = new QToolButton(d->view);
    d->indicatorButton->setObjectName(QStringLiteral("indicatorButton"));
    d->indicatorButton->setAutoRaise(true);
    d->indicatorButton->setFocusPolicy(Qt::NoFocus);
    d->indicatorButton->setIconSize(QSize(9, 6));
    d->indicatorButton->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; border-right: 1px solid #b8c6d8; border-bottom: 1px solid "
        "#b8c6d8; border-radius: 0; padding: 0; background: qlineargradient(x1:0, y1:0, x2:0, "
        "y2:1, stop:0 #f4f7fb, stop:1 #dae3ee); } QToolButton:hover:enabled { background: "
        "#e4edf8; } QToolButton:pressed { background: #cddaea; }"));
    d->indicatorMenu = new QMenu(this);
    d->indicatorMenu->setObjectName(QStringLiteral("indicatorMenu"));
    d->updateIndicatorButton();

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addWidget(d->hScroll);
    bottom->addWidget(d->scrollCorner);
    auto *inner = new QVBoxLayout(d->frame);
    inner->setContentsMargins(1, 1, 1, 1);
    inner->setSpacing(0);
    inner->addWidget(d->view, 1);
    inner->addWidget(d->footer);
    inner->addLayout(bottom);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(d->frame);

    // Sections can be dragged (sectionMoved reorders the columns) but not clicked until
    // setTitleButtons; minimum size 0 lets applyLayout set any width.
    d->header->setSectionsMovable(true);
    d->header->setHighlightSections(false);
    d->header->setSectionsClickable(false);
    d->header->setMinimumSectionSize(0);
    d->header->setDefaultAlignment(Qt::AlignCenter);
    // Sizes the new indicator to the default row height.
    d->updateRowHeight();
    // Hidden until needed: syncScrollBar shows the bar and corner, setFooterRowCount the footer.
    d->hScroll->hide();
    d->scrollCorner->hide();
    d->footer->hide();

    connect(d->header, &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { d->sectionResized(section, size); });
    connect(d->header, &QHeaderView::sectionMoved, this, [this] { d->sectionMoved(); });
    // The click goes to clickTitle with the modifiers the header recorded at the press.
    connect(d->header, &QHeaderView::sectionClicked, this, [this](int section) {
        const int c = d->columnOfSection.value(section, -1);
        if (c >= 0)
            guarded([&] { clickTitle(c, d->header->pressModifiers()); });
    });
    connect(d->header, &GridHeader::resized, this, [this] { d->placeFilterEdits(); });
    connect(d->header, &QHeaderView::geometriesChanged, this, [this] { d->placeFilterEdits(); });
    connect(d->view, &GridView::geometriesUpdated, this, [this] {
        d->syncScrollBar();
        d->placeFilterEdits();
        d->footer->update();
    });
    QScrollBar *innerBar = d->view->horizontalScrollBar();
    connect(innerBar, &QScrollBar::rangeChanged, this, [this] { d->syncScrollBar(); });
    // The two bars follow each other; setting a bar to its current value emits nothing, so the
    // pair does not loop.
    connect(innerBar, &QScrollBar::valueChanged, this, [this](int value) {
        d->hScroll->setValue(value);
        d->placeFilterEdits();
        d->footer->update();
    });
    connect(d->hScroll, &QScrollBar::valueChanged, innerBar, &QScrollBar::setValue);
    connect(d->indicatorButton, &QToolButton::clicked, this, [this] { clickIndicator(); });
    connect(d->filterRow, &GridFilterRow::applyRequested, this,
            [this] { guarded([this] { applyFilter(); }); });
    // The column the user picks becomes the grid's own column, which takeOwnPlace restores when
    // the grid is shown again.
    connect(d->view, &GridView::columnChosen, this, [this](int modelColumn) {
        const int c = d->columnOfSection.value(modelColumn, -1);
        if (c >= 0)
            d->ownField = d->columns.at(c).field;
    });
    // The vertical bar is watched so the scroll corner follows its showing and hiding.
    d->rowScroll = d->view->verticalScrollBar();
    d->rowScroll->installEventFilter(this);
    d->view->installEventFilter(this);
}

DataGrid::~DataGrid()
{
    d->disconnectModel();
    // The view's parts send events and signals while the view is taken down, when it is no
    // longer a view: nothing of theirs may reach the grid by then.
    if (d->rowScroll)
        d->rowScroll->removeEventFilter(this);
    d->view->removeEventFilter(this);
    for (QObject *part : {static_cast<QObject *>(d->view), static_cast<QObject *>(d->header),
                          static_cast<QObject *>(d->view->horizontalScrollBar()),
                          static_cast<QObject *>(d->hScroll)})
        disconnect(part, nullptr, this, nullptr);
    // The rest of the parts call back into the grid while they go; let them go while it is
    // whole.
    delete d->frame;
    // d is nulled so eventFilter, which checks it, ignores events that arrive while QWidget takes
    // down the remaining children.
    delete d;
    d = nullptr;
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Checking d keeps events during destruction out.
    if (d && watched == d->rowScroll &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        d->syncScrollBar();
    // Events from the window system, such as minimising, are not spontaneous-free and are skipped;
    // only Show and Hide sent by the application, as on a page switch, save or restore the grid's
    // place.
    if (d && watched == d->view && !event->spontaneous()) {
        if (event->type() == QEvent::Hide)
            d->ownScroll = d->view->horizontalScrollBar()->value();
        else if (event->type() == QEvent::Show)
            d->viewShown();
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::setModel(DataSetModel *model)
{
    // The same model again changes nothing, so its connections are not doubled.
    if (d->model == model)
        return;
    d->disconnectModel();
    d->model = model;
    // The view's earlier selection model is deleted later when the view made it and setModel
    // replaced it.
    QItemSelectionModel *own = d->view->selectionModel();
    d->view->setModel(model);
    if (own && own->parent() == d->view && own != d->view->selectionModel())
        own->deleteLater();
    if (!model) {
        // A header keeps room for every row it once showed, a million rows' worth on a long
        // list: a grid set aside takes a new one.
        d->installIndicator();
        d->footerCache.setModel(nullptr);
        d->applyLayout();
        return;
    }
    // The view's setModel made a selection model of its own; it is swapped for the model's, so
    // every grid on one model shares the current row and selection, and the view's own one is
    // deleted later.
    QItemSelectionModel *made = d->view->selectionModel();
    d->view->setSelectionModel(model->selectionModel());
    if (made && made != model->selectionModel() && made->parent() == d->view)
        made->deleteLater();

    d->footerCache.setModel(model);
    // Reset tracking starts again with the new data set's fields, so the first reset compares
    // against them.
    d->scrollAfterReset.reset();
    d->listFields.clear();
    if (DataSet *set = model->dataSet(); set && set->fieldCount() > 0)
        d->listFields = Private::lowerFields(*set);

    auto &c = d->connections;
    auto structure = [this] {
        d->applyLayout();
    };
    // Order within a reset: the old place is recorded before it, the layout and new place are set
    // after it.
    c << connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                 [this] { d->aboutToReset(); });
    c << connect(model, &QAbstractItemModel::modelReset, this, [this] {
        d->applyLayout();
        d->placeAfterReset();
    });
    c << connect(model, &QAbstractItemModel::layoutChanged, this, structure);
    c << connect(model, &QAbstractItemModel::columnsInserted, this, structure);
    c << connect(model, &QAbstractItemModel::columnsRemoved, this, structure);
    c << connect(model, &QAbstractItemModel::dataChanged, this, [this] { d->rowsChanged(); });
    c << connect(model, &QAbstractItemModel::rowsInserted, this, [this] { d->rowsChanged(); });
    c << connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { d->rowsChanged(); });
    if (DataSet *set = model->dataSet()) {
        // An open edit is handed in before the rows it belongs to are replaced.
        c << connect(set, &DataSet::aboutToReplaceRows, this, [this] { d->view->handInEdit(); });
        c << connect(set, &DataSet::reset, this, [this] { d->dataSetReset(); });
        c << connect(set, &DataSet::rowChanged, this, [this] { d->rowsChanged(); });
        c << connect(set, &DataSet::rowInserted, this, [this] { d->rowsChanged(); });
        c << connect(set, &DataSet::rowRemoved, this, [this] { d->rowsChanged(); });
        c << connect(set, &DataSet::allRowsRead, this, [this] { d->footersChanged(); });
        c << connect(set, &DataSet::totalsRead, this, [this] { d->footersChanged(); });
        c << connect(set, &DataSet::currentRowChanged, this, [this] {
            d->currentRowChanged();
            d->indicator->viewport()->update();
        });
        c << connect(set, &DataSet::stateChanged, this,
                     [this] { d->indicator->viewport()->update(); });
        // Titles show the data set's sort unless markers set earlier still wait.
        if (d->sortLocal && !d->sortPending)
            d->sortMarkers = set->sortFields();
    }
    d->applyLayout();
}

DataSetModel *DataGrid::model() const
{
    return d->model;
}

DataSet *DataGrid::dataSet() const
{
    return d->dataSet();
}

QTableView *DataGrid::view() const
{
    return d->view;
}

void DataGrid::setColumns(const QList<Column> &columns)
{
    d->columns = columns;
    // An empty list turns automatic columns back on, made from the data set's fields.
    d->autoColumns = columns.isEmpty();
    d->applyLayout();
}

QList<DataGrid::Column> DataGrid::columns() const
{
    return d->columns;
}

int DataGrid::columnCount() const
{
    return d->columns.size();
}

DataGrid::Column DataGrid::column(int index) const
{
    // An index out of range gives a default Column.
    return d->columns.value(index);
}

int DataGrid::columnIndex(const QString &field) const
{
    // The first column with that field, ignoring case; -1 when none.
    for (int i = 0; i < d->columns.size(); ++i) {
        if (sameField(d->columns.at(i).field, field))
            return i;
    }
    return -1;
}

void DataGrid::setColumnWidth(int index, int width)
{
    // An index out of range is ignored; a valid one relays out every column.
    if (index < 0 || index >= d->columns.size())
        return;
    d->columns[index].width = width;
    d->applyLayout();
}

void DataGrid::setColumnVisible(int index, bool visible)
{
    if (index < 0 || index >= d->columns.size())
        return;
    d->columns[index].visible = visible;
    d->applyLayout();
}

void DataGrid::setColumnTitle(int index, const QString &title)
{
    if (index < 0 || index >= d->columns.size())
        return;
    d->columns[index].title = title;
    // A title change needs only the header to redraw, not a layout.
    d->header->titlesChanged();
}

void DataGrid::setOwnerClassName(const QString &name)
{
    d->ownerClassName = name;
}

QString DataGrid::ownerClassName() const
{
    if (!d->ownerClassName.isEmpty())
        return d->ownerClassName;
    // Without a set name, the class name of the window holding the grid.
    return QString::fromLatin1(window()->metaObject()->className());
}

void DataGrid::setTitleButtons(bool on)
{
    d->titleButtons = on;
    d->header->setSectionsClickable(on);
}

bool DataGrid::titleButtons() const
{
    return d->titleButtons;
}

void DataGrid::setAutoSortMarking(bool on)
{
    d->autoSortMarking = on;
}

bool DataGrid::autoSortMarking() const
{
    return d->autoSortMarking;
}

void DataGrid::setMultiSortMarking(bool on)
{
    d->multiSortMarking = on;
}

bool DataGrid::multiSortMarking() const
{
    return d->multiSortMarking;
}

void DataGrid::setSortLocal(bool on)
{
    d->sortLocal = on;
    // Markers are taken from the data set when it is open and nothing waits to be applied.
    if (on && !d->sortPending && dataSet() && dataSet()->isOpen())
        d->sortMarkers = dataSet()->sortFields();
    d->header->viewport()->update();
}

bool DataGrid::sortLocal() const
{
    return d->sortLocal;
}

void DataGrid::setMultiTitle(bool on)
{
    d->multiTitle = on;
    d->header->titlesChanged();
}

bool DataGrid::multiTitle() const
{
    return d->multiTitle;
}

QList<QPair<QString, Qt::SortOrder>> DataGrid::sortMarkers() const
{
    return d->sortMarkers;
}

// With local sorting and an open data set with fields, markers naming unknown fields are dropped,
// the data set sorts, and the markers become what it reports; a closed data set keeps them pending
// for dataSetReset. Without local sorting the markers are only stored and shown.
void DataGrid::setSortMarkers(const QList<QPair<QString, Qt::SortOrder>> &markers)
{
    d->sortMarkers = markers;
    DataSet *set = dataSet();
    if (d->sortLocal) {
        if (set && set->isOpen() && set->fieldCount() > 0) {
            d->sortPending = false;
            QList<QPair<QString, Qt::SortOrder>> known;
            for (const auto &m : markers) {
                if (set->fieldIndex(m.first) >= 0)
                    known << m;
            }
            set->sortBy(known);
            d->sortMarkers = set->sortFields();
        } else {
            d->sortPending = true;
        }
    }
    d->header->viewport()->update();
    Q_EMIT sortMarkingChanged();
}

// Example with automatic marking: markers [(Name, asc)] and a click on Name give [(Name, desc)]; a
// click on Qty gives [(Qty, asc)]; a Ctrl+click on Qty with multi-sort marking gives [(Name, asc),
// (Qty, asc)].
void DataGrid::clickTitle(int index, Qt::KeyboardModifiers modifiers)
{
    if (index < 0 || index >= d->columns.size() || !d->titleButtons)
        return;
    // A title takes no focus: an edit still open would be dropped by the sort's new rows.
    d->view->handInEdit();
    const QString field = d->columns.at(index).field;
    Q_EMIT titleClicked(field);
    if (!d->autoSortMarking)
        return;
    QList<QPair<QString, Qt::SortOrder>> markers = d->sortMarkers;
    int at = -1;
    // With a field listed twice, the last match is the one flipped.
    for (int i = 0; i < markers.size(); ++i) {
        if (sameField(markers.at(i).first, field))
            at = i;
    }
    auto flipped = [](Qt::SortOrder o) {
        return o == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    };
    if (d->multiSortMarking && (modifiers & Qt::ControlModifier)) {
        if (at >= 0)
            markers[at].second = flipped(markers.at(at).second);
        else
            markers.append({field, Qt::AscendingOrder});
    } else if (markers.size() == 1 && at == 0) {
        markers[0].second = flipped(markers.at(0).second);
    } else {
        markers = {{field, Qt::AscendingOrder}};
    }
    setSortMarkers(markers);
}

void DataGrid::setRowHeight(int pixels)
{
    d->rowHeight = qMax(0, pixels);
    d->updateRowHeight();
    d->updateFilterEdits();
}

int DataGrid::rowHeight() const
{
    return d->rowHeight;
}

void DataGrid::setRowLines(int lines)
{
    d->rowLines = qMax(0, lines);
    d->updateRowHeight();
    d->updateFilterEdits();
}

int DataGrid::rowLines() const
{
    return d->rowLines;
}

// Example: rowHeight 0, rowLines 2 and a 15-pixel font line give 0 + 30 + 4 = 34; rowHeight 30
// with no lines gives 30. The result is never under 4.
int DataGrid::effectiveRowHeight() const
{
    if (d->rowHeight <= 0 && d->rowLines <= 0)
        return DefaultRowHeight;
    const int line = d->view->fontMetrics().height();
    const int padding = d->rowLines > 0 ? 4 : 0;
    return qMax(4, d->rowHeight + d->rowLines * line + padding);
}

void DataGrid::setRowNumbers(bool on)
{
    d->indicator->setNumbered(on);
    d->view->updateGeometry();
}

bool DataGrid::rowNumbers() const
{
    return d->indicator->isNumbered();
}

void DataGrid::setReadOnly(bool on)
{
    d->readOnly = on;
    // Turning read-only off restores the triggers set in the constructor.
    d->view->setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                                : QAbstractItemView::DoubleClicked |
                                      QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed);
}

bool DataGrid::isReadOnly() const
{
    return d->readOnly;
}

void DataGrid::setMultiSelect(bool on)
{
    d->multiSelect = on;
    d->view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
}

bool DataGrid::multiSelect() const
{
    return d->multiSelect;
}

int DataGrid::currentColumn() const
{
    const QModelIndex current = d->view->currentIndex();
    if (!current.isValid())
        return -1;
    // The view's column is a model section; a section no grid column maps to gives -1.
    return d->columnOfSection.value(current.column(), -1);
}

void DataGrid::setCurrentColumn(int index)
{
    const int s = sectionOfColumn(index);
    DataSet *set = dataSet();
    if (s < 0 || !d->model || !set)
        return;
    // Recorded as the grid's own column even when the row check below stops the move.
    d->ownField = d->columns.at(index).field;
    // No current row in the data set counts as row 0; an empty model returns without moving.
    const int row = qMax(0, set->currentRow());
    if (row >= d->model->rowCount())
        return;
    d->view->setCurrentIndex(d->model->index(row, s));
}

QString DataGrid::currentField() const
{
    const int c = currentColumn();
    return c >= 0 ? d->columns.at(c).field : QString();
}

QRect DataGrid::currentCellRect() const
{
    // An invalid current index gives an empty rect; a valid one is returned in screen coordinates.
    const QRect cell = d->view->visualRect(d->view->currentIndex());
    if (!cell.isValid())
        return {};
    return QRect(d->view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

void DataGrid::setFilterRowVisible(bool on)
{
    d->filterRow->setVisible(on);
    d->updateFilterEdits();
    d->view->updateGeometry();
}

bool DataGrid::filterRowVisible() const
{
    return d->filterRow->isVisible();
}

void DataGrid::setFilterLocal(bool on)
{
    d->filterRow->setLocal(on);
}

bool DataGrid::filterLocal() const
{
    return d->filterRow->isLocal();
}

QLineEdit *DataGrid::filterEdit(const QString &field) const
{
    return d->filterRow->edit(field);
}

void DataGrid::setFilterText(const QString &field, const QString &text)
{
    d->filterRow->setText(field, text);
}

QString DataGrid::filterText(const QString &field) const
{
    return d->filterRow->text(field);
}

void DataGrid::applyFilter()
{
    // Filtering changes the rows, so footers are computed again before filterApplied is sent.
    d->filterRow->apply(dataSet());
    d->footersChanged();
    Q_EMIT filterApplied();
}

void DataGrid::setIndicatorDropDownSign(bool on)
{
    d->indicatorSign = on;
    d->updateIndicatorButton();
}

bool DataGrid::indicatorDropDownSign() const
{
    return d->indicatorSign;
}

void DataGrid::setIndicatorTitleButton(bool on)
{
    d->indicatorTitleButton = on;
    d->updateIndicatorButton();
}

bool DataGrid::indicatorTitleButton() const
{
    return d->indicatorTitleButton;
}

QToolButton *DataGrid::indicatorButton() const
{
    return d->indicatorButton;
}

QMenu *DataGrid::indicatorMenu() const
{
    return d->indicatorMenu;
}

void DataGrid::clickIndicator()
{
    if (!d->indicatorTitleButton)
        return;
    // Listeners refill the menu on each click; nothing pops up when they add nothing, and it opens
    // under the button.
    d->indicatorMenu->clear();
    Q_EMIT indicatorMenuAboutToShow(d->indicatorMenu);
    if (d->indicatorMenu->isEmpty())
        return;
    d->indicatorMenu->popup(
        d->indicatorButton->mapToGlobal(QPoint(0, d->indicatorButton->height())));
}

void DataGrid::setEditButton(const QString &field, bool on)
{
    // Every column of that field is changed, then the cells repaint.
    for (Column &c : d->columns) {
        if (sameField(c.field, field))
            c.editButton = on;
    }
    d->view->viewport()->update();
}

bool DataGrid::hasEditButton(const QString &field) const
{
    const int c = columnIndex(field);
    return c >= 0 && d->columns.at(c).editButton;
}

void DataGrid::clickEditButton()
{
    const int c = currentColumn();
    // Only when the current cell's column has an edit button.
    if (c < 0 || !d->columns.at(c).editButton)
        return;
    Q_EMIT editButtonClicked(d->columns.at(c).field);
}

void DataGrid::setDropDownSize(const QString &field, int rows, int width)
{
    for (Column &c : d->columns) {
        if (sameField(c.field, field)) {
            c.dropDownRows = rows;
            c.dropDownWidth = width;
        }
    }
}

void DataGrid::setSumListActive(bool on)
{
    // Sums switched on or off change the footer texts, so they are computed again.
    d->footerCache.setSumsActive(on);
    d->footersChanged();
}

bool DataGrid::sumListActive() const
{
    return d->footerCache.sumsActive();
}

void DataGrid::setFooterRowCount(int rows)
{
    // Negatives count as 0, which hides the footer.
    d->footerRowCount = qMax(0, rows);
    d->footer->setVisible(d->footerRowCount > 0);
    d->footer->updateGeometry();
    d->footersChanged();
}

int DataGrid::footerRowCount() const
{
    return d->footerRowCount;
}

QList<DataGrid::Footer> DataGrid::footers(int index) const
{
    return d->columns.value(index).footers;
}

void DataGrid::setFooters(int index, const QList<Footer> &footers)
{
    if (index < 0 || index >= d->columns.size())
        return;
    d->columns[index].footers = footers;
    d->footersChanged();
}

bool DataGrid::totalsPending() const
{
    const DataSet *set = dataSet();
    if (!set || !set->isOpen() || !sumListActive())
        return false;
    // Sums wait for the rows still to come, which come after the first screen is painted.
    if (set->rowsPending())
        return true;
    // Only the fields the footers add up: each costs work on every row. The data set reads
    // them from the event loop and tells when they are in (totalsRead).
    QStringList summed;
    for (const Column &c : std::as_const(d->columns)) {
        for (const Footer &f : c.footers) {
            if (f.kind == FooterKind::Sum || f.kind == FooterKind::Average)
                summed << (f.field.isEmpty() ? c.field : f.field);
        }
    }
    if (summed.isEmpty())
        return false;
    set->requestTotals(summed); // no SQL; nothing when they are in

    // Pending until the data set reports its totals ready.
    return !set->totalsReady();
}

QString DataGrid::footerText(int footerRow, int index) const
{
    // A column or footer row out of range gives an empty text; the cache computes and keeps the
    // rest.
    if (index < 0 || index >= d->columns.size())
        return {};
    const Column &c = d->columns.at(index);
    if (footerRow < 0 || footerRow >= c.footers.size())
        return {};
    return d->footerCache.text(footerRow, index, c.footers.at(footerRow), c.field);
}

QString DataGrid::footerText(int footerRow, const QString &field) const
{
    return footerText(footerRow, columnIndex(field));
}

int DataGrid::columnOfSection(int modelColumn) const
{
    return d->columnOfSection.value(modelColumn, -1);
}

int DataGrid::sectionOfColumn(int index) const
{
    return d->sectionOfColumn.value(index, -1);
}

bool DataGrid::isCheckColumn(int index) const
{
    DataSet *set = dataSet();
    const int s = sectionOfColumn(index);
    // The section is used as the data set's field index; a Bool field draws as a check column.
    return set && s >= 0 && s < set->fieldCount() && set->fieldKind(s) == FieldKind::Bool;
}

void DataGrid::fitWidestValues()
{
    if (!d->view)
        return;
    for (int i = 0; i < d->columns.size(); ++i) {
        const int section = d->sectionOfColumn.value(i, -1);
        // Only mapped columns with a sample text are widened.
        if (section >= 0 && !d->columns.at(i).widest.isEmpty())
            widenSection(section, d->widthShowing(d->columns.at(i).widest));
    }
}

// Collects the widths and queues one job on the first call; later calls before it runs only raise
// the stored width. Example: widenSection(3, 80) then widenSection(3, 60) give one resize to 80,
// and only if the section is narrower. Sections only grow, and hidden ones are skipped.
void DataGrid::widenSection(int modelColumn, int width)
{
    const bool queued = !d->widenings.isEmpty();
    d->widenings[modelColumn] = qMax(width, d->widenings.value(modelColumn));
    if (queued)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The hash is emptied before the loop, so a widening asked for during it queues a new
            // job.
            const QHash<int, int> wanted = std::exchange(d->widenings, {});
            for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
                if (!d->header->isSectionHidden(it.key()) &&
                    d->header->sectionSize(it.key()) < it.value())
                    d->header->resizeSection(it.key(), it.value());
            }
        },
        Qt::QueuedConnection);
}
