/*
 * Paints prepared pages and their items onto any QPainter, in ReportText units scaled to the
 * device, so preview, printer, PDF and image output share one drawing path. paintPages orders
 * pages for copies and collation, gives each page its own paper layout and reports every painted
 * page through a callback. writePdf paints into memory at high resolution, repairs the PDF's text
 * and only then writes the file. pageImage paints one page onto a white image at a given dpi.
 */
#include "reportrenderer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include "pdftextrepair.h"
#include "reportpreparer.h"
#include "reporttext.h"

#include <cmath>

namespace {

constexpr double U = ReportText::UnitsPerMm;

// Converts a rectangle from millimetres into the painter units that every item is drawn in.
QRectF units(const QRectF &mm)
{
    return QRectF(mm.x() * U, mm.y() * U, mm.width() * U, mm.height() * U);
}

QPen penOf(const PreparedItem &item)
{
    QPen pen(item.lineColor);
    // A pen is never thinner than 0.05 mm. Flat caps keep a line's ends exactly at its endpoints.
    pen.setWidthF(std::max(0.05, item.lineWidthMm) * U);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// The page size is named in portrait and turned by orientation, so a 297×210 page becomes A4-sized
// paper in landscape.
QPageLayout layoutFor(const QSizeF &sizeMm)
{
    // Named by its portrait size, so that printers that know the paper find it.
    const bool landscape = sizeMm.width() > sizeMm.height();
    const QSizeF portrait = landscape ? sizeMm.transposed() : sizeMm;
    return QPageLayout(
        QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

void paintText(QPainter *painter, const PreparedItem &item, const QString &unknownPageCount)
{
    const QRectF area = ReportText::contentRect(item.rectMm);
    const double lineHeight = ReportText::lineHeightMm(item.font);
    const double textHeight = lineHeight * item.lines.size();
    double top = area.top();
    // With no vertical flag the text block starts at the top. For example, a 20 mm area holding
    // two 5 mm lines starts 5 mm down when centred and 10 mm down when bottom-aligned. A block
    // taller than its area starts above the area's top.
    if (item.alignment & Qt::AlignVCenter)
        top += (area.height() - textHeight) / 2;
    else if (item.alignment & Qt::AlignBottom)
        top += area.height() - textHeight;
    const double baseline = ReportText::baselineMm(item.font);
    painter->setFont(ReportText::qfont(item.font));
    painter->setPen(item.textColor);
    for (int i = 0; i < item.lines.size(); ++i) {
        QString line = item.lines.at(i);
        // The page-count token still left in a line is replaced by the placeholder text, "?" by
        // default.
        line.replace(QChar(ReportPreparer::PagesToken), unknownPageCount);
        double x = area.left();
        // Left-aligned lines start at the area's left edge, while centred and right-aligned lines
        // are measured first. Each baseline lies one line height below the one before.
        if (item.alignment & (Qt::AlignHCenter | Qt::AlignRight)) {
            const double width = ReportText::textWidthMm(line, item.font);
            x = (item.alignment & Qt::AlignRight) ? area.right() - width
                                                  : area.left() + (area.width() - width) / 2;
        }
        painter->drawText(QPointF(x * U, (top + i * lineHeight + baseline) * U), line);
    }
}

void paintBorders(QPainter *painter, const PreparedItem &item)
{
    if (item.borders == ReportItem::NoBorder)
        return;
    const QRectF r = units(item.rectMm);
    // Square ends close the corners where a cell's borders meet.
    QPen pen = penOf(item);
    // Square caps reach half a pen width past each end, so that meeting borders close their
    // corners.
    pen.setCapStyle(Qt::SquareCap);
    painter->setPen(pen);
    if (item.borders & ReportItem::LeftBorder)
        painter->drawLine(r.topLeft(), r.bottomLeft());
    if (item.borders & ReportItem::TopBorder)
        painter->drawLine(r.topLeft(), r.topRight());
    if (item.borders & ReportItem::RightBorder)
        painter->drawLine(r.topRight(), r.bottomRight());
    if (item.borders & ReportItem::BottomBorder)
        painter->drawLine(r.bottomLeft(), r.bottomRight());
}

} // namespace

void ReportRenderer::paintItem(QPainter *painter, const PreparedItem &item, bool highlighted,
                               const QString &unknownPageCount)
{
    // save and restore keep one item's pen, clip and hints from reaching the next item.
    const QRectF r = units(item.rectMm);
    painter->save();
    // Line items are never filled, and a fill that is invalid or fully transparent is skipped.
    if (item.fillColor.isValid() && item.fillColor.alpha() > 0 &&
        item.kind != PreparedItem::Kind::Line)
        painter->fillRect(r, item.fillColor);
    // The translucent highlight goes over the fill but under the text, so found text stays
    // readable.
    if (highlighted)
        painter->fillRect(r, QColor(255, 220, 0, 110));
    switch (item.kind) {
    case PreparedItem::Kind::Text:
        if (item.clip)
            painter->setClipRect(r, Qt::IntersectClip);
        paintText(painter, item, unknownPageCount);
        // Clipping is switched off again before the borders are drawn, so that the half of each
        // border line that lies outside the rectangle is not cut.
        painter->setClipping(false);
        paintBorders(painter, item);
        break;
    case PreparedItem::Kind::Line:
        painter->setPen(penOf(item));
        // A line runs diagonally across its rectangle, so a rectangle with no height gives a
        // horizontal line.
        painter->drawLine(r.topLeft(), r.bottomRight());
        break;
    case PreparedItem::Kind::Frame:
        painter->setPen(penOf(item));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        break;
    case PreparedItem::Kind::Image:
        if (!item.image.isNull()) {
            QRectF target = r;
            if (item.keepAspect) {
                // For example, a 200×100 picture in a 50×50 rectangle becomes 50×25 and is
                // centred, 12.5 units down. Without keepAspect it is stretched to fill the
                // rectangle.
                const QSizeF size = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                target = QRectF(r.topLeft(), size);
                target.moveCenter(r.center());
            }
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(target, item.image);
        }
        break;
    }
    painter->restore();
}

void ReportRenderer::paintPage(QPainter *painter, const PreparedPage &page, double pixelsPerMm,
                               const Options &options)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // Scaling by pixelsPerMm / U lets items painted in units land at pixelsPerMm device pixels per
    // millimetre.
    painter->scale(pixelsPerMm / U, pixelsPerMm / U);
    for (int i = 0; i < page.items.size(); ++i)
        paintItem(painter, page.items.at(i), options.highlighted.contains(i),
                  options.unknownPageCount);
    painter->restore();
}

void ReportRenderer::paintPage(QPainter *painter, const PreparedPage &page, double pixelsPerMm)
{
    paintPage(painter, page, pixelsPerMm, Options());
}

QImage ReportRenderer::pageImage(const PreparedPage &page, double dotsPerInch)
{
    // At 300 dpi a 210 mm wide page gives 11.81 px/mm, so ceil(2480.3) = 2481 pixels. The image
    // stores 11811 dots per metre, so its physical size stays right.
    const double pixelsPerMm = dotsPerInch / 25.4;
    QImage image(QSize(int(std::ceil(page.sizeMm.width() * pixelsPerMm)),
                       int(std::ceil(page.sizeMm.height() * pixelsPerMm))),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(pixelsPerMm * 1000)));
    image.setDotsPerMeterY(int(std::lround(pixelsPerMm * 1000)));
    // paintPage does not paint the paper, so the white background is filled first.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(&painter, page, pixelsPerMm);
    return image;
}

bool ReportRenderer::paintPages(QPagedPaintDevice *device, const PreparedReport &report,
                                const QList<int> &pages, int copies, bool collate,
                                const std::function<void(int)> &painted)
{
    QList<int> chosen = pages;
    // An empty list means every page, and out-of-range indexes are dropped. If nothing is left,
    // the call returns false before the device is opened.
    if (chosen.isEmpty()) {
        for (int i = 0; i < report.pageCount(); ++i)
            chosen << i;
    }
    chosen.removeIf([&report](int page) { return page < 0 || page >= report.pageCount(); });
    if (chosen.isEmpty())
        return false;
    QList<int> order;
    copies = std::max(1, copies);
    // Collated copies repeat the whole list, for example 0,1,0,1. Uncollated copies repeat each
    // page, for example 0,0,1,1.
    if (collate) {
        for (int c = 0; c < copies; ++c)
            order << chosen;
    } else {
        for (int page : std::as_const(chosen)) {
            for (int c = 0; c < copies; ++c)
                order << page;
        }
    }
    // The first page's layout has to be set before begin(), because begin() starts the first page
    // with the device's current layout.
    device->setPageLayout(layoutFor(report.pages.at(order.first()).sizeMm));
    QPainter painter;
    if (!painter.begin(device))
        return false;
    for (int i = 0; i < order.size(); ++i) {
        const PreparedPage &page = report.pages.at(order.at(i));
        if (i > 0) {
            // The layout is changed only when the paper differs, and it has to be changed before
            // newPage() so that the new page gets that layout.
            const QPageLayout layout = layoutFor(page.sizeMm);
            if (!device->pageLayout().isEquivalentTo(layout))
                device->setPageLayout(layout);
            device->newPage();
        }
        // Full-page coordinates: the device's own origin is the paper's corner.
        const double pixelsPerMm = device->logicalDpiX() / 25.4;
        paintPage(&painter, page, pixelsPerMm);
        if (painted)
            painted(order.at(i));
    }
    // The result of end() is returned, so a device that fails while the job is finishing also
    // makes the call return false.
    return painter.end();
}

bool ReportRenderer::writePdf(const PreparedReport &report, const QString &fileName, QString *error)
{
    // The PDF is built in memory first, so its text can be repaired before anything reaches the
    // file.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block and is gone before the buffer's bytes are read.
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Kestrow"));
        // The title is the file name without its last suffix, for example "report.v2" for
        // "report.v2.pdf".
        writer.setTitle(QFileInfo(fileName).completeBaseName());
        if (!paintPages(&writer, report, {})) {
            if (error)
                *error = QStringLiteral("无法写入文件：%1").arg(fileName);
            return false;
        }
    }
    const QByteArray pdf = PdfTextRepair::repaired(buffer.data());
    // Written over in place: a new file gets the mode the user's umask gives, a replaced one
    // keeps its own.
    QFile file(fileName);
    // A short write or a failed flush counts as a failure, with the same message as a failed
    // paint.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(pdf) != pdf.size() ||
        !file.flush()) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(fileName);
        return false;
    }
    return true;
}
