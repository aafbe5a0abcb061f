/*
 * Draws one page of a prepared report as white paper with a drop shadow on a grey desk, scaled by
 * pixels per millimetre. Every setter stores its value and repaints. The setters that change the
 * page or the scale also recompute the size hint and resize the widget. Painting hands the page to
 * ReportRenderer with the origin moved to the paper's corner.
 */
#include "pageview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

#include "reportrenderer.h"

PageView::PageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageView"));
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
}

void PageView::setReport(const PreparedReport *report)
{
    m_report = report;
    updateGeometry();
    adjustSize();
    update();
}

void PageView::setPage(int page)
{
    m_page = page;
    // A highlight index belongs to one page, so it is cleared when the page changes.
    m_highlighted = -1;
    updateGeometry();
    adjustSize();
    update();
}

void PageView::setPixelsPerMm(double pixelsPerMm)
{
    // The scale is kept between 0.2 and 40 pixels per millimetre, so a request for 100 becomes 40.
    m_pixelsPerMm = std::clamp(pixelsPerMm, 0.2, 40.0);
    updateGeometry();
    adjustSize();
    update();
}

void PageView::setHighlighted(int item)
{
    m_highlighted = item;
    update();
}

void PageView::setPageCountKnown(bool known)
{
    m_pageCountKnown = known;
    update();
}

const PreparedPage *PageView::currentPage() const
{
    // The index is checked on every call because the report may still be growing. An index past
    // the last prepared page draws only the desk.
    if (!m_report || m_page < 0 || m_page >= m_report->pageCount())
        return nullptr;
    return &m_report->pages.at(m_page);
}

QSize PageView::sizeHint() const
{
    const PreparedPage *page = currentPage();
    const QSizeF size = page ? page->sizeMm : QSizeF(210, 297);
    // Without a page, a 210 × 297 mm sheet is assumed. At 3 px/mm, a 210 mm width gives 630 + 2 ×
    // 24 = 678 pixels.
    return QSize(int(std::ceil(size.width() * m_pixelsPerMm)) + 2 * Desk,
                 int(std::ceil(size.height() * m_pixelsPerMm)) + 2 * Desk);
}

void PageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0x8a, 0x96, 0xa6));
    const PreparedPage *page = currentPage();
    if (!page)
        return;
    const QSizeF paperSize(page->sizeMm.width() * m_pixelsPerMm,
                           page->sizeMm.height() * m_pixelsPerMm);
    // The paper is centred across the width but never placed closer than Desk to the left edge, so
    // paper wider than the view stays anchored at x = Desk.
    const QPointF origin(std::max(double(Desk), (width() - paperSize.width()) / 2), Desk);
    const QRectF paper(origin, paperSize);
    painter.fillRect(paper.translated(4, 4), QColor(0, 0, 0, 70));
    painter.fillRect(paper, Qt::white);
    painter.setPen(QColor(0x5c, 0x66, 0x73));
    painter.drawRect(paper.adjusted(-0.5, -0.5, 0.5, 0.5));
    // Clipping keeps items that overflow the paper off the desk. The translation lets the renderer
    // draw in page coordinates starting at (0, 0).
    painter.setClipRect(paper);
    painter.translate(origin);
    ReportRenderer::Options options;
    if (m_highlighted >= 0)
        options.highlighted << m_highlighted;
    options.unknownPageCount = m_pageCountKnown ? QStringLiteral("?") : QStringLiteral("…");
    ReportRenderer::paintPage(&painter, *page, m_pixelsPerMm, options);
}

void PageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        Q_EMIT zoomStep(event->angleDelta().y() > 0 ? 1 : -1);
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}
