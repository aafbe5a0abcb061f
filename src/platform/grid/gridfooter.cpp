/*
 * Paints the footer rows of a DataGrid under its columns and widens columns whose footer numbers
 * do not fit. paintEvent() lines each footer cell up with its header section, using the offset of
 * the table's viewport and each section's viewport position, so the footer follows sideways
 * scrolling and moved or hidden columns. Cell texts come from DataGrid::footerText(). Sums and
 * averages stay blank while the grid reports totals pending. A number too wide for its cell is
 * drawn in a smaller font, and fitColumns() then runs after the paint to grow the section.
 */
#include "gridfooter.h"

#include <QFont>
#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>
#include <QTableView>

#include "datagrid.h"
#include "gridfootercache.h"
#include "gridnumbers.h"

namespace {

const QColor Line(0xb8, 0xc6, 0xd8);
const QColor Inner(0xd5, 0xde, 0xea);
constexpr int Padding = 4; // each side of a cell's text

} // namespace

GridFooter::GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int GridFooter::cellWidthFor(const QString &text) const
{
    // The text plus padding on both sides, plus one pixel for the separator line drawn at each
    // cell's right edge; a 50-pixel text needs 59.
    return fontMetrics().horizontalAdvance(text) + 2 * Padding + 1;
}

namespace {

// Count is not included, so paintEvent() and fitColumns() still show a count while totals are
// pending.
bool isSum(const DataGrid::Footer &footer)
{
    return footer.kind == DataGrid::FooterKind::Sum || footer.kind == DataGrid::FooterKind::Average;
}

} // namespace

void GridFooter::fitColumns()
{
    QHeaderView *header = m_grid->view()->horizontalHeader();
    const int rows = m_grid->footerRowCount();
    const bool totalsPending = m_grid->totalsPending();
    for (int column = 0; column < m_grid->columnCount(); ++column) {
        const int section = m_grid->sectionOfColumn(column);
        // Columns without a section, or with a hidden section, are not measured.
        if (section < 0 || header->isSectionHidden(section))
            continue;
        const DataGrid::Column shown = m_grid->column(column);
        int needed = 0;
        for (int row = 0; row < rows && row < shown.footers.size(); ++row) {
            // Only footers that show a number are measured, since other texts may be elided; sums
            // and averages are skipped while totals are pending, as paintEvent() leaves them
            // blank.
            if (!GridFooterCache::showsNumber(shown.footers.at(row), shown.field,
                                              m_grid->dataSet()) ||
                (totalsPending && isSum(shown.footers.at(row))))
                continue;
            const QString text = m_grid->footerText(row, column);
            if (!text.isEmpty())
                needed = qMax(needed, cellWidthFor(text));
        }
        // Columns only grow here; a section already wider than its widest footer number keeps its
        // size.
        if (needed > header->sectionSize(section))
            header->resizeSection(section, needed);
    }
}

QSize GridFooter::sizeHint() const
{
    const int rows = m_grid->footerRowCount();
    // The extra pixel is the top border line, which paintEvent() draws at y = 0 before the first
    // row starts at y = 1; two rows of 22 pixels give 45, and no rows give 0.
    return QSize(100, rows > 0 ? rows * m_grid->effectiveRowHeight() + 1 : 0);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    const int rows = m_grid->footerRowCount();
    if (rows <= 0)
        return;
    QPainter painter(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    shade.setColorAt(1, QColor(0xe2, 0xe9, 0xf2));
    painter.fillRect(rect(), shade);
    painter.setPen(QColor(0x9f, 0xb3, 0xcc));
    painter.drawLine(0, 0, width(), 0);

    QTableView *view = m_grid->view();
    QHeaderView *header = view->horizontalHeader();
    // The offset of the table's viewport from this widget's left edge, so that footer cells start
    // where the data cells do.
    const int left =
        view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - mapTo(m_grid, QPoint(0, 0)).x();
    const int rowHeight = m_grid->effectiveRowHeight();

    painter.setPen(Line);
    painter.drawLine(left - 1, 1, left - 1, height());
    // Clipped to the column area so that columns scrolled past the left edge do not draw over the
    // space left of the viewport.
    painter.setClipRect(QRect(left, 0, width() - left, height()));
    const QColor text = palette().color(QPalette::WindowText);
    const QColor number(0x1f, 0x3f, 0x75);
    bool cut = false;
    // isPainting() reads true only for the length of this totalsPending() call.
    m_painting = true;
    const bool totalsPending = m_grid->totalsPending();
    m_painting = false;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        if (header->isSectionHidden(section))
            continue;
        const int x = left + header->sectionViewportPosition(section);
        const int w = header->sectionSize(section);
        // Skips sections scrolled wholly out of sight on either side.
        if (x + w < left || x > width())
            continue;
        painter.setPen(Inner);
        painter.drawLine(x + w - 1, 1, x + w - 1, height());
        const int column = m_grid->columnOfSection(section);
        const QList<DataGrid::Footer> footers = m_grid->footers(column);
        for (int row = 0; row < rows && row < footers.size(); ++row) {
            if (totalsPending && isSum(footers.at(row)))
                continue;
            const QString value = m_grid->footerText(row, column);
            if (value.isEmpty())
                continue;
            const QRect cell(x + Padding, 1 + row * rowHeight, w - 2 * Padding, rowHeight);
            Qt::Alignment align = Qt::AlignVCenter;
            // Numbers are right-aligned in the number ink, fixed texts are centred, and anything
            // else, such as a text field value, is left-aligned.
            switch (footers.at(row).kind) {
            case DataGrid::FooterKind::Sum:
            case DataGrid::FooterKind::Average:
            case DataGrid::FooterKind::Count:
                align |= Qt::AlignRight;
                painter.setPen(number);
                break;
            case DataGrid::FooterKind::Text:
                align |= Qt::AlignHCenter;
                painter.setPen(text);
                break;
            default:
                align |= Qt::AlignLeft;
                painter.setPen(text);
                break;
            }
            const int advance = painter.fontMetrics().horizontalAdvance(value);
            if (advance <= cell.width()) {
                painter.drawText(cell, int(align), value);
            } else if (GridFooterCache::showsNumber(footers.at(row), m_grid->column(column).field,
                                                    m_grid->dataSet())) {
                // A cut number reads as another number. The column widens to it; until then
                // the number shrinks to the cell.
                cut = true;
                painter.save();
                painter.setFont(GridNumbers::fitted(painter.font(), value, cell.width()));
                painter.drawText(cell, int(align), value);
                painter.restore();
            } else {
                painter.drawText(
                    cell, int(align),
                    painter.fontMetrics().elidedText(value, Qt::ElideRight, cell.width()));
            }
        }
    }
    painter.setPen(Inner);
    for (int row = 1; row < rows; ++row)
        painter.drawLine(left, row * rowHeight, width(), row * rowHeight);
    // Queued so that the resize, which repaints the footer, runs after this paint has finished
    // rather than inside it; the next paint then finds the number fits.
    if (cut)
        QMetaObject::invokeMethod(
            this, [this] { fitColumns(); }, Qt::QueuedConnection);
}
