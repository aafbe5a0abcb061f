/*
 * Draws a DataGrid's column titles from the grid's own column definitions, with the grid's sort
 * markers painted in place of the style's sort indicator. A strip below the titles is reserved as
 * a bottom viewport margin for the filter row. Section sizes are measured from the same title text
 * that is painted, with '|' turned into line breaks when multi-titles are on, so tall titles raise
 * titleHeight() and sizeHint(). Before the model has any sections, paintEvent() draws the designed
 * columns directly. The hovered section and the modifiers of the last press are tracked for
 * painting and for the grid to read.
 */
#include "gridheader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

#include "datagrid.h"

namespace {

constexpr int MarkerSpace = 16; // room at the right of a title for the sort mark
constexpr int MinimumTitleHeight = 24;

} // namespace

GridHeader::GridHeader(DataGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setObjectName(QStringLiteral("gridHeader"));
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

void GridHeader::setFilterHeight(int pixels)
{
    if (m_filterHeight == pixels)
        return;
    m_filterHeight = pixels;
    // The margin keeps sections above the strip; geometriesChanged lets the owning view lay itself
    // out again for the new height.
    setViewportMargins(0, 0, 0, pixels);
    updateGeometry();
    Q_EMIT geometriesChanged();
}

void GridHeader::titlesChanged()
{
    updateGeometry();
    Q_EMIT geometriesChanged();
    viewport()->update();
}

QString GridHeader::titleText(int logicalIndex) const
{
    const int column = m_grid->columnOfSection(logicalIndex);
    // A section without a grid column falls back to the model's header text, and to an empty title
    // when there is no model.
    QString title =
        column >= 0 ? m_grid->column(column).title
        : model()   ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                    : QString();
    if (m_grid->multiTitle())
        title.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return title;
}

int GridHeader::titleHeight() const
{
    int height = MinimumTitleHeight;
    // The tallest title among shown sections, never below 24 pixels; hidden sections do not raise
    // it.
    for (int i = 0; i < count(); ++i) {
        if (!isSectionHidden(i))
            height = qMax(height, sectionSizeFromContents(i).height());
    }
    return height;
}

QSize GridHeader::sizeHint() const
{
    return QSize(QHeaderView::sizeHint().width(), titleHeight() + m_filterHeight);
}

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.section = logicalIndex;
    opt.text = titleText(logicalIndex);
    QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this);
    // The text is also measured with its line breaks, and the section is made at least six pixels
    // taller than that text.
    const QSize text = fontMetrics().size(0, opt.text);
    size.setHeight(qMax(size.height(), text.height() + 6));
    // Room for the sort mark is kept on every section, marked or not, so widths do not change when
    // the sorting changes.
    size.rwidth() += MarkerSpace;
    return size;
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    opt.text = titleText(logicalIndex);
    opt.textAlignment = Qt::AlignCenter;
    // The style's own sort indicator and pressed look are turned off; the sort order is shown only
    // by the marks drawn below.
    opt.sortIndicator = QStyleOptionHeader::None;
    opt.state &= ~(QStyle::State_Sunken | QStyle::State_On);
    if (m_hover == logicalIndex && sectionsClickable())
        opt.state |= QStyle::State_MouseOver;

    const int column = m_grid->columnOfSection(logicalIndex);
    const DataGrid::Column col = m_grid->column(column);
    if (col.titleColour.isValid()) {
        opt.palette.setColor(QPalette::ButtonText, col.titleColour);
        opt.palette.setColor(QPalette::WindowText, col.titleColour);
    }

    int markerIndex = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    const auto markers = m_grid->sortMarkers();
    if (column >= 0) {
        for (int i = 0; i < markers.size(); ++i) {
            // Field names are matched without regard to case; the first matching marker gives the
            // order and its place in the list.
            if (markers.at(i).first.compare(col.field, Qt::CaseInsensitive) == 0) {
                markerIndex = i;
                order = markers.at(i).second;
                break;
            }
        }
    }

    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    QStyleOptionHeader label = opt;
    if (markerIndex >= 0)
        label.rect.adjust(0, 0, -MarkerSpace + 4, 0);
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    painter->restore();

    if (markerIndex < 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x3d, 0x6f, 0xb6));
    // With more than one marker, each mark carries its 1-based position in the sort list, and the
    // triangle moves 4 pixels further left to leave room for it.
    const bool numbered = markers.size() > 1;
    const qreal cx = rect.right() - (numbered ? 11.5 : 7.5);
    const qreal cy = rect.center().y() + 0.5;
    QPolygonF triangle;
    if (order == Qt::AscendingOrder)
        triangle << QPointF(cx - 4, cy + 2.5) << QPointF(cx + 4, cy + 2.5) << QPointF(cx, cy - 2.5);
    else
        triangle << QPointF(cx - 4, cy - 2.5) << QPointF(cx + 4, cy - 2.5) << QPointF(cx, cy + 2.5);
    painter->drawPolygon(triangle);
    if (numbered) {
        QFont small = font();
        // The number uses seventy percent of the header font, and never less than 5 points.
        small.setPointSizeF(qMax(5.0, small.pointSizeF() * 0.7));
        painter->setFont(small);
        painter->setPen(QColor(0x3d, 0x6f, 0xb6));
        painter->drawText(QRectF(cx + 4, rect.top(), 8, rect.height() - 2),
                          Qt::AlignLeft | Qt::AlignBottom, QString::number(markerIndex + 1));
    }
    painter->restore();
}

void GridHeader::paintEvent(QPaintEvent *event)
{
    if (count() > 0) {
        QHeaderView::paintEvent(event);
        return;
    }
    // No rows read yet, so no sections: the designed columns still show their titles, at their
    // designed widths, as an empty list of them.
    QPainter painter(viewport());
    int x = 0;
    // Stops once the columns pass the viewport's right edge; hidden and zero-width columns take no
    // room.
    for (int i = 0; i < m_grid->columnCount() && x < viewport()->width(); ++i) {
        const DataGrid::Column column = m_grid->column(i);
        if (!column.visible || column.width <= 0)
            continue;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(x, 0, column.width, titleHeight());
        opt.section = i;
        opt.position = QStyleOptionHeader::Middle;
        opt.text = column.title;
        if (m_grid->multiTitle())
            opt.text.replace(QLatin1Char('|'), QLatin1Char('\n'));
        opt.textAlignment = Qt::AlignCenter;
        if (column.titleColour.isValid()) {
            opt.palette.setColor(QPalette::ButtonText, column.titleColour);
            opt.palette.setColor(QPalette::WindowText, column.titleColour);
        }
        style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
        x += column.width;
    }
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    // Stored before the base class handles the press, so the modifiers are already in place for
    // anything that handling sets off.
    m_pressModifiers = event->modifiers();
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent *event)
{
    const int hover = logicalIndexAt(event->position().toPoint());
    // Repaints only when the hovered section changes; paintSection() shows that section as
    // mouse-over when sections are clickable.
    if (hover != m_hover) {
        m_hover = hover;
        viewport()->update();
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::leaveEvent(QEvent *event)
{
    m_hover = -1;
    viewport()->update();
    QHeaderView::leaveEvent(event);
}

void GridHeader::resizeEvent(QResizeEvent *event)
{
    QHeaderView::resizeEvent(event);
    Q_EMIT resized();
}
