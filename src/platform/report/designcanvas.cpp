/*
 * Draws a TemplateEditor's report page at a zoom given in pixels per millimetre. Around the paper
 * it draws rulers, a gutter holding band names, the items (painted by ReportRenderer), and handles
 * on the selection. toPageMm and toWidget convert between widget pixels and page millimetres using
 * the ruler, gutter and desk offsets. A left press picks a drag mode and saves the starting
 * rectangles; moves then hand new rectangles or band heights to the editor, and each drag is
 * bracketed by beginGesture and endGesture. The canvas repaints and resizes whenever the editor
 * reports a change or a new selection.
 */
#include "designcanvas.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

#include "preparedreport.h"
#include "reportrenderer.h"
#include "reporttext.h"

namespace {

constexpr double HandleSize = 7; // pixels
constexpr double EdgeGrip = 4;   // pixels either side of a band's bottom edge
constexpr double DragStart = 3;  // pixels before a press becomes a move

const QColor DeskColour(0x8a, 0x96, 0xa6);
const QColor RulerColour(0xf3, 0xf5, 0xf8);
const QColor SelectionColour(0x1f, 0x6f, 0xd6);
const QColor BandEdgeColour(0x7d, 0x9c, 0xc4);

} // namespace

DesignCanvas::DesignCanvas(TemplateEditor *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("designCanvas"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // A template change can alter the page size or band heights, so the minimum size, which the
    // scroll area sizes the canvas from, is worked out again before repainting.
    connect(m_editor, &TemplateEditor::changed, this, [this]() {
        setMinimumSize(sizeHint());
        update();
    });
    setMinimumSize(sizeHint());
    connect(m_editor, &TemplateEditor::selectionChanged, this, [this]() { update(); });
}

void DesignCanvas::setPixelsPerMm(double pixelsPerMm)
{
    // Zoom is held to between 0.5 and 40 pixels per millimetre; for example, 50 becomes 40.
    m_pixelsPerMm = std::clamp(pixelsPerMm, 0.5, 40.0);
    // The scroll area gives the canvas at least this size and the rest of its view.
    setMinimumSize(sizeHint());
    update();
}

void DesignCanvas::setShowBackground(bool show)
{
    m_showBackground = show;
    update();
}

QPointF DesignCanvas::toPageMm(const QPointF &widgetPos) const
{
    // With 4 pixels per mm, the widget point (Ruler+Gutter+40, Ruler+Desk+20) maps to (10, 5) mm
    // on the page.
    return (widgetPos - QPointF(Ruler + Gutter, Ruler + Desk)) / m_pixelsPerMm;
}

QPointF DesignCanvas::toWidget(const QPointF &pageMm) const
{
    return pageMm * m_pixelsPerMm + QPointF(Ruler + Gutter, Ruler + Desk);
}

QRectF DesignCanvas::toWidget(const QRectF &pageMm) const
{
    // Only the corner is offset; the size is just scaled.
    return QRectF(toWidget(pageMm.topLeft()), pageMm.size() * m_pixelsPerMm);
}

QSize DesignCanvas::sizeHint() const
{
    const QSizeF page = m_editor->layout().page.pageSizeMm();
    double height = page.height();
    // Bands taller than the paper stay reachable.
    if (!m_editor->layout().bands.isEmpty())
        height =
            std::max(height, m_editor->bandRect(int(m_editor->layout().bands.size()) - 1).bottom());
    // Width adds the ruler, the gutter and one desk strip; height adds the ruler plus a desk strip
    // above and below the paper.
    return QSize(int(std::ceil(page.width() * m_pixelsPerMm)) + Ruler + Gutter + Desk,
                 int(std::ceil(height * m_pixelsPerMm)) + Ruler + 2 * Desk);
}

double DesignCanvas::snapped(double mm) const
{
    // Without a snap step, values round to hundredths of a millimetre; otherwise to the nearest
    // multiple: with a 2.5 mm step, 3.8 mm becomes round(1.52)·2.5 = 5.0.
    if (m_snapMm <= 0)
        return std::round(mm * 100) / 100;
    return std::round(mm / m_snapMm) * m_snapMm;
}

const QImage &DesignCanvas::imageOf(const QByteArray &data)
{
    // The cache is keyed on the buffer's data pointer and size; the stored copy shares the buffer,
    // so it is decoded again only when a different buffer is passed in.
    if (data.constData() != m_imageKey.constData() || data.size() != m_imageKey.size()) {
        m_imageKey = data;
        m_image = QImage::fromData(data);
    }
    return m_image;
}

void DesignCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), DeskColour);
    const PageSetup &page = m_editor->layout().page;
    const QRectF paper = toWidget(QRectF(QPointF(0, 0), page.pageSizeMm()));
    // A translucent shadow offset by 4 pixels is painted first, so the paper covers all of it
    // except the lower-right edges.
    painter.fillRect(paper.translated(4, 4), QColor(0, 0, 0, 70));
    painter.fillRect(paper, Qt::white);
    if (m_showBackground && !page.backgroundImage.isEmpty()) {
        // The background uses the same pointer-and-size cache as imageOf, in its own members.
        if (page.backgroundImage.constData() != m_backgroundKey.constData() ||
            page.backgroundImage.size() != m_backgroundKey.size()) {
            m_backgroundKey = page.backgroundImage;
            m_background = QImage::fromData(page.backgroundImage);
        }
        painter.save();
        // Opacity is kept at 0.05 or more, so the background never vanishes entirely.
        painter.setOpacity(std::clamp(page.backgroundOpacity, 0.05, 1.0));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(paper, m_background);
        painter.restore();
    }
    // The margins, as a thin dashed frame.
    painter.setPen(QPen(QColor(0xc0, 0xc8, 0xd4), 1, Qt::DashLine));
    painter.drawRect(toWidget(page.printableRectMm()));
    // Painting order matters: bands, then items, then selection, then the paper frame; the rulers
    // go last so they lie on top of everything else.
    paintBands(painter);
    paintItems(painter);
    paintSelection(painter);
    painter.setPen(QColor(0x5c, 0x66, 0x73));
    painter.drawRect(paper.adjusted(-0.5, -0.5, 0.5, 0.5));
    paintRulers(painter);
}

void DesignCanvas::paintRulers(QPainter &painter)
{
    const QSizeF page = m_editor->layout().page.pageSizeMm();
    painter.fillRect(QRectF(0, 0, width(), Ruler), RulerColour);
    painter.fillRect(QRectF(0, 0, Ruler, height()), RulerColour);
    painter.setPen(QColor(0xa0, 0xaa, 0xb8));
    painter.drawLine(QPointF(0, Ruler - 0.5), QPointF(width(), Ruler - 0.5));
    painter.drawLine(QPointF(Ruler - 0.5, 0), QPointF(Ruler - 0.5, height()));
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    // Tick spacing: every mm at 3 pixels per mm or more, every 5 mm at 1.2 or more, otherwise
    // every 10 mm; labels in cm fall on each 10 mm, but only each 50 mm below 2 pixels per mm.
    const int step = m_pixelsPerMm >= 3 ? 1 : (m_pixelsPerMm >= 1.2 ? 5 : 10);
    painter.setPen(QColor(0x4a, 0x55, 0x66));
    for (int mm = 0; mm <= int(page.width()); mm += step) {
        const double x = toWidget(QPointF(mm, 0)).x();
        // Ticks are 10 pixels long at whole centimetres, 6 at half centimetres and 3 elsewhere.
        const double tick = mm % 10 == 0 ? 10 : (mm % 5 == 0 ? 6 : 3);
        painter.drawLine(QPointF(x, Ruler - tick), QPointF(x, Ruler - 1));
        if (mm % 10 == 0 && (m_pixelsPerMm >= 2 || mm % 50 == 0))
            painter.drawText(QPointF(x + 2, 10), QString::number(mm / 10));
    }
    for (int mm = 0; mm <= int(page.height()); mm += step) {
        const double y = toWidget(QPointF(0, mm)).y();
        const double tick = mm % 10 == 0 ? 10 : (mm % 5 == 0 ? 6 : 3);
        painter.drawLine(QPointF(Ruler - tick, y), QPointF(Ruler - 1, y));
        if (mm % 10 == 0 && (m_pixelsPerMm >= 2 || mm % 50 == 0))
            painter.drawText(QPointF(2, y + 10), QString::number(mm / 10));
    }
    // A negative x hides the cursor marks on both rulers.
    if (m_cursorMm.x() >= 0) {
        const QPointF at = toWidget(m_cursorMm);
        painter.setPen(QPen(SelectionColour, 1));
        painter.drawLine(QPointF(at.x(), 0), QPointF(at.x(), Ruler));
        painter.drawLine(QPointF(0, at.y()), QPointF(Ruler, at.y()));
    }
    // The corner square is painted last, over the ruler lines and the cursor marks, and holds the
    // unit label.
    painter.fillRect(QRectF(0, 0, Ruler, Ruler), RulerColour);
    painter.drawText(QRectF(0, 0, Ruler, Ruler), Qt::AlignCenter, QStringLiteral("cm"));
}

void DesignCanvas::paintBands(QPainter &painter)
{
    const ReportTemplate &layout = m_editor->layout();
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const double paperLeft = toWidget(QPointF(0, 0)).x();
    for (int b = 0; b < layout.bands.size(); ++b) {
        const ReportBand &band = layout.bands.at(b);
        const QRectF rect = toWidget(m_editor->bandRect(b));
        // A band shows as selected only while no item is selected.
        const bool selected = b == m_editor->selectedBand() && m_editor->selection().isEmpty();
        if (selected)
            painter.fillRect(rect, QColor(0x1f, 0x6f, 0xd6, 28));
        painter.setPen(QPen(BandEdgeColour, 1, Qt::DashLine));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        // The band's name in the gutter beside the paper, over the band's height.
        const QRectF tab(Ruler + 4, rect.top(), paperLeft - Ruler - 10,
                         std::max(rect.height(), double(metrics.height() + 4)));
        painter.fillRect(tab.adjusted(0, 1, 0, -1),
                         selected ? QColor(0x3d, 0x6f, 0xb6) : QColor(0xdf, 0xe7, 0xf1));
        painter.setPen(selected ? Qt::white : QColor(0x33, 0x55, 0x80));
        QString tag = ReportBand::typeCaption(band.type);
        const QRectF text = tab.adjusted(4, 2, -4, -2);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignTop,
                         metrics.elidedText(tag, Qt::ElideRight, int(text.width())));
        // The data set name goes on a second line, but only when the band is tall enough for two
        // lines.
        if (!band.dataSet.isEmpty() && rect.height() >= 2 * metrics.height() + 4)
            painter.drawText(text.adjusted(0, metrics.height(), 0, 0), Qt::AlignLeft | Qt::AlignTop,
                             metrics.elidedText(band.dataSet, Qt::ElideRight, int(text.width())));
    }
}

void DesignCanvas::paintItems(QPainter &painter)
{
    const ReportTemplate &layout = m_editor->layout();
    painter.save();
    // After the translation to the paper origin and this scale, one painter unit is one ReportText
    // unit; item rectangles in mm are multiplied by UnitsPerMm to match.
    painter.translate(toWidget(QPointF(0, 0)));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double scale = m_pixelsPerMm / ReportText::UnitsPerMm;
    painter.scale(scale, scale);
    for (int b = 0; b < layout.bands.size(); ++b) {
        const QList<ReportItem> &items = layout.bands.at(b).items;
        for (int i = 0; i < items.size(); ++i) {
            const ReportItem &item = items.at(i);
            // Each item is shown as a PreparedItem built from its template, but with the editor's
            // rectangle and the design text; the fitted point size replaces the item's own, as
            // fitLines decides it.
            PreparedItem shown = PreparedItem::fromTemplate(item);
            shown.rectMm = m_editor->itemRect({b, i});
            if (shown.kind == PreparedItem::Kind::Text) {
                shown.text = ReportText::normalizeBreaks(item.designText());
                const ReportText::Fitted fitted = ReportText::fitLines(
                    shown.text, shown.font, ReportText::contentRect(shown.rectMm).size(),
                    shown.wordWrap, shown.fit, shown.stretch);
                shown.lines = fitted.lines;
                shown.font.sizePt = fitted.sizePt;
                // Field items are drawn in blue to set them apart from fixed text.
                if (item.kind == ReportItem::Kind::Field)
                    shown.textColor = QColor(0x1a, 0x4f, 0x9c);
            } else if (shown.kind == PreparedItem::Kind::Image) {
                shown.image = imageOf(item.imageData);
            }
            // The bounds of an item that draws none of its own, so it can be found.
            if ((shown.kind == PreparedItem::Kind::Text &&
                 item.borders != ReportItem::AllBorders) ||
                (shown.kind == PreparedItem::Kind::Image && shown.image.isNull())) {
                painter.save();
                QPen pen(QColor(0x9a, 0xa8, 0xbb), 0, Qt::DotLine);
                pen.setCosmetic(true);
                painter.setPen(pen);
                const QRectF r = shown.rectMm;
                painter.drawRect(QRectF(
                    r.x() * ReportText::UnitsPerMm, r.y() * ReportText::UnitsPerMm,
                    r.width() * ReportText::UnitsPerMm, r.height() * ReportText::UnitsPerMm));
                painter.restore();
            }
            ReportRenderer::paintItem(&painter, shown);
        }
    }
    painter.restore();
}

QList<QRectF> DesignCanvas::handles(const QRectF &r) const
{
    const double h = HandleSize;
    QList<QRectF> result;
    // Clockwise from top-left. The index is shared: handleAt returns it, the resize switch in
    // mouseMoveEvent applies it, and updateCursor's shape table is ordered the same way.
    const QList<QPointF> points = {r.topLeft(),     QPointF(r.center().x(), r.top()),
                                   r.topRight(),    QPointF(r.right(), r.center().y()),
                                   r.bottomRight(), QPointF(r.center().x(), r.bottom()),
                                   r.bottomLeft(),  QPointF(r.left(), r.center().y())};
    for (const QPointF &p : points)
        result << QRectF(p.x() - h / 2, p.y() - h / 2, h, h);
    return result;
}

void DesignCanvas::paintSelection(QPainter &painter)
{
    const QList<ItemRef> selection = m_editor->selection();
    painter.save();
    for (const ItemRef &ref : selection) {
        const QRectF r = toWidget(m_editor->itemRect(ref));
        painter.setPen(QPen(SelectionColour, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        if (ref == m_editor->currentItem()) {
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(SelectionColour);
            for (const QRectF &handle : handles(r))
                painter.drawRect(handle);
        }
    }
    painter.restore();
}

int DesignCanvas::handleAt(const QPointF &widgetPos) const
{
    const ItemRef current = m_editor->currentItem();
    if (!current.isValid())
        return -1;
    const QList<QRectF> all = handles(toWidget(m_editor->itemRect(current)));
    for (int i = 0; i < all.size(); ++i) {
        // The hit area grows by 2 pixels on each side, to 11 by 11 pixels.
        if (all.at(i).adjusted(-2, -2, 2, 2).contains(widgetPos))
            return i;
    }
    return -1;
}

int DesignCanvas::bandEdgeAt(const QPointF &widgetPos) const
{
    const int count = int(m_editor->layout().bands.size());
    for (int b = 0; b < count; ++b) {
        const QRectF rect = toWidget(m_editor->bandRect(b));
        // A hit is within EdgeGrip pixels of a band's bottom edge, inside its width; the first
        // band found wins.
        if (widgetPos.x() >= rect.left() && widgetPos.x() <= rect.right() &&
            std::abs(widgetPos.y() - rect.bottom()) <= EdgeGrip)
            return b;
    }
    return -1;
}

void DesignCanvas::updateCursor(const QPointF &widgetPos)
{
    // Handles take priority over items, and items over band edges.
    const int handle = handleAt(widgetPos);
    if (handle >= 0) {
        static const Qt::CursorShape shapes[] = {
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        setCursor(shapes[handle]);
    } else if (m_editor->itemAt(toPageMm(widgetPos)).isValid()) {
        setCursor(Qt::SizeAllCursor);
    } else if (bandEdgeAt(widgetPos) >= 0) {
        setCursor(Qt::SplitVCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        // A right click selects what is under it before its menu opens.
        const ItemRef hit = m_editor->itemAt(toPageMm(event->position()));
        // Right-clicking an item that is already selected keeps a multiple selection as it is;
        // right-clicking empty space selects the band under the point.
        if (hit.isValid() && !m_editor->selection().contains(hit))
            m_editor->select(hit);
        else if (!hit.isValid())
            m_editor->selectBand(m_editor->bandAt(toPageMm(event->position())));
        return;
    }
    m_pressPos = event->position();
    m_handle = handleAt(event->position());
    if (m_handle >= 0) {
        m_drag = Drag::Resize;
        // A resize starts from the current item's rectangle only.
        m_startRects = {m_editor->item(m_editor->currentItem())->rectMm};
        m_editor->beginGesture();
        return;
    }
    const QPointF mm = toPageMm(event->position());
    const ItemRef hit = m_editor->itemAt(mm);
    const bool extend = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (hit.isValid()) {
        // An item already in the selection is not reselected, so dragging it moves every selected
        // item together.
        if (extend)
            m_editor->select(hit, true);
        else if (!m_editor->selection().contains(hit))
            m_editor->select(hit);
        m_startRects.clear();
        for (const ItemRef &ref : m_editor->selection())
            m_startRects << m_editor->item(ref)->rectMm;
        // The drag stays pending until the mouse has moved DragStart pixels, so a plain click
        // never starts a gesture.
        m_drag = m_startRects.isEmpty() ? Drag::None : Drag::Pending;
        return;
    }
    m_dragBand = bandEdgeAt(event->position());
    if (m_dragBand >= 0) {
        m_drag = Drag::BandHeight;
        m_startBandHeight = m_editor->band(m_dragBand)->heightMm;
        m_editor->selectBand(m_dragBand);
        m_editor->beginGesture();
        return;
    }
    m_drag = Drag::None;
    // A press on empty space ends any drag mode and selects the band under the point.
    m_editor->selectBand(m_editor->bandAt(mm));
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    m_cursorMm = toPageMm(event->position());
    Q_EMIT cursorMoved(m_cursorMm);
    // The offset is always measured from the press and applied to the starting rectangles, not
    // added step by step, so snapping cannot drift.
    const QPointF delta = (event->position() - m_pressPos) / m_pixelsPerMm;
    switch (m_drag) {
    case Drag::None:
        updateCursor(event->position());
        // While hovering, only the two ruler strips are repainted, to move the cursor marks.
        update(QRect(0, 0, width(), Ruler));
        update(QRect(0, 0, Ruler, height()));
        return;
    case Drag::Pending:
        if ((event->position() - m_pressPos).manhattanLength() < DragStart)
            return;
        m_drag = Drag::Move;
        m_editor->beginGesture();
        // Falling through lets the move that starts the drag already shift the items.
        [[fallthrough]];
    case Drag::Move: {
        const QPointF step(snapped(delta.x()), snapped(delta.y()));
        QList<QRectF> rects;
        for (const QRectF &start : std::as_const(m_startRects))
            rects << start.translated(step);
        m_editor->setSelectionRects(rects);
        break;
    }
    case Drag::Resize: {
        QRectF r = m_startRects.first();
        const double dx = snapped(delta.x());
        const double dy = snapped(delta.y());
        switch (m_handle) {
        case 0:
            r.setTopLeft(r.topLeft() + QPointF(dx, dy));
            break;
        case 1:
            r.setTop(r.top() + dy);
            break;
        case 2:
            r.setTopRight(r.topRight() + QPointF(dx, dy));
            break;
        case 3:
            r.setRight(r.right() + dx);
            break;
        case 4:
            r.setBottomRight(r.bottomRight() + QPointF(dx, dy));
            break;
        case 5:
            r.setBottom(r.bottom() + dy);
            break;
        case 6:
            r.setBottomLeft(r.bottomLeft() + QPointF(dx, dy));
            break;
        case 7:
            r.setLeft(r.left() + dx);
            break;
        }
        m_editor->setSelectionRects({r});
        break;
    }
    case Drag::BandHeight:
        // The height is snapped and kept to at least 1 mm.
        m_editor->setBandHeight(m_dragBand, std::max(1.0, snapped(m_startBandHeight + delta.y())));
        break;
    }
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only the drag modes that called beginGesture end one here; Pending and None never began one.
    if (m_drag == Drag::Move || m_drag == Drag::Resize || m_drag == Drag::BandHeight)
        m_editor->endGesture();
    m_drag = Drag::None;
    updateCursor(event->position());
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    const ItemRef hit = m_editor->itemAt(toPageMm(event->position()));
    if (hit.isValid()) {
        m_editor->select(hit);
        Q_EMIT itemActivated(hit);
    }
}

void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        m_editor->deleteSelection();
        return;
    }
    QPointF direction;
    switch (event->key()) {
    case Qt::Key_Left:
        direction = QPointF(-1, 0);
        break;
    case Qt::Key_Right:
        direction = QPointF(1, 0);
        break;
    case Qt::Key_Up:
        direction = QPointF(0, -1);
        break;
    case Qt::Key_Down:
        direction = QPointF(0, 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_editor->selection().isEmpty())
        return;
    // Arrows move by a millimetre, with Ctrl by a tenth; with Shift they change the size.
    const double step = (event->modifiers() & Qt::ControlModifier) ? 0.1 : 1.0;
    direction *= step;
    if (event->modifiers() & Qt::ShiftModifier)
        m_editor->resizeSelection(QSizeF(direction.x(), direction.y()));
    else
        m_editor->moveSelection(direction);
}

void DesignCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    // The point is passed both as a global position for the menu and as page millimetres for the
    // receiver.
    Q_EMIT contextMenuWanted(event->globalPos(), toPageMm(event->pos()));
}
