/*
 * Draws the row indicator of a DataGrid as a vertical header with sections that cannot be clicked.
 * Each section is a plain style section, optionally numbered. The section whose index equals the
 * data set's current row gets a mark chosen by the set's state.
 */
#include "gridindicator.h"

#include <QPainter>
#include <QStyleOptionHeader>

#include "datagrid.h"
#include "dataset.h"

GridIndicator::GridIndicator(DataGrid *grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
{
    setObjectName(QStringLiteral("gridIndicator"));
    setSectionsClickable(false);
}

void GridIndicator::setNumbered(bool on)
{
    m_numbered = on;
    updateGeometry();
    // Numbering changes the width given by sizeHint(), so the view is told to lay itself out
    // again.
    Q_EMIT geometriesChanged();
    viewport()->update();
}

QSize GridIndicator::sizeHint() const
{
    int width = 16;
    if (m_numbered) {
        const int rows = model() ? model()->rowCount() : 0;
        // Sixteen pixels hold the mark; numbers add the width of the row count, but never less
        // than the width of 99: with 1500 rows that is the width of "1500" plus 4.
        width += fontMetrics().horizontalAdvance(QString::number(qMax(rows, 99))) + 4;
    }
    return QSize(width, QHeaderView::sizeHint().height());
}

void GridIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.position = QStyleOptionHeader::Middle;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    painter->restore();

    painter->save();
    if (m_numbered) {
        painter->setPen(palette().color(QPalette::WindowText));
        // Numbers are right-aligned and leave the left 12 pixels free for the mark.
        painter->drawText(rect.adjusted(12, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(logicalIndex + 1));
    }
    DataSet *set = m_grid->dataSet();
    if (set && set->currentRow() == logicalIndex) {
        const QColor ink(0x1f, 0x3f, 0x75);
        const qreal cy = rect.center().y() + 0.5;
        painter->setRenderHint(QPainter::Antialiasing);
        // Section index and the data set's current row are taken as the same numbering; Insert
        // draws an asterisk, and any state other than Edit or Insert draws a filled triangle.
        switch (set->state()) {
        case DataSet::State::Edit: // a pencil stroke: the row holds unsaved changes
            painter->setPen(QPen(ink, 1.6));
            painter->drawLine(QPointF(3, cy + 4), QPointF(9, cy - 4));
            painter->drawLine(QPointF(2.5, cy + 4.5), QPointF(5, cy + 4.5));
            break;
        case DataSet::State::Insert:
            painter->setPen(ink);
            painter->drawText(QRectF(1, rect.top(), 11, rect.height()), Qt::AlignCenter,
                              QStringLiteral("*"));
            break;
        default:
            painter->setPen(Qt::NoPen);
            painter->setBrush(ink);
            painter->drawPolygon(
                QPolygonF({QPointF(4, cy - 4.5), QPointF(4, cy + 4.5), QPointF(9, cy)}));
            break;
        }
    }
    painter->restore();
}
