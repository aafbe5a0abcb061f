#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include "templateeditor.h"

// The design page of the designer: the paper drawn to scale with rulers, the bands one below
// the other, the items as they print, and, when wanted, the picture of the pre-printed form
// underneath. Items are selected, moved and resized with the mouse or the arrow keys; the
// bottom edge of a band sets its height.
class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignCanvas(TemplateEditor *editor, QWidget *parent = nullptr);

    void setPixelsPerMm(double pixelsPerMm);
    double pixelsPerMm() const { return m_pixelsPerMm; }
    void setShowBackground(bool show);
    bool showBackground() const { return m_showBackground; }
    // Moves and sizes made with the mouse land on this grid; 0 places freely.
    void setSnapMm(double step) { m_snapMm = step; }
    double snapMm() const { return m_snapMm; }

    QPointF toPageMm(const QPointF &widgetPos) const;
    QPointF toWidget(const QPointF &pageMm) const;
    QRectF toWidget(const QRectF &pageMm) const;

    QSize sizeHint() const override;

    static constexpr int Ruler = 22;
    static constexpr int Desk = 18;
    // Room left of the paper for the names of the bands.
    static constexpr int Gutter = 104;

Q_SIGNALS:
    void cursorMoved(const QPointF &pageMm);
    void itemActivated(ItemRef ref);
    void contextMenuWanted(const QPoint &globalPos, const QPointF &pageMm);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    enum class Drag { None, Pending, Move, Resize, BandHeight };

    void paintRulers(QPainter &painter);
    void paintBands(QPainter &painter);
    void paintItems(QPainter &painter);
    void paintSelection(QPainter &painter);
    QList<QRectF> handles(const QRectF &widgetRect) const;
    int handleAt(const QPointF &widgetPos) const;
    int bandEdgeAt(const QPointF &widgetPos) const;
    void updateCursor(const QPointF &widgetPos);
    double snapped(double mm) const;
    const QImage &imageOf(const QByteArray &data);

    TemplateEditor *m_editor;
    double m_pixelsPerMm = 3.78;
    bool m_showBackground = true;
    double m_snapMm = 0.5;

    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    QList<QRectF> m_startRects;
    int m_handle = -1;
    int m_dragBand = -1;
    double m_startBandHeight = 0;
    QPointF m_cursorMm{-1, -1};

    QByteArray m_imageKey;
    QImage m_image;
    QByteArray m_backgroundKey;
    QImage m_background;
};
