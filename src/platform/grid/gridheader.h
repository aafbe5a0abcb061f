#pragma once

#include <QHeaderView>

class DataGrid;

// The title row of a DataGrid: the grid's own titles (several grids on one model may title a
// field differently), several sort marks with their order, and a strip under the titles that
// holds the filter edits.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(DataGrid *grid);

    void setFilterHeight(int pixels); // 0: no filter strip
    int filterHeight() const { return m_filterHeight; }
    int titleHeight() const;
    void titlesChanged(); // titles may need another height
    QSize sizeHint() const override;

    Qt::KeyboardModifiers pressModifiers() const { return m_pressModifiers; }

Q_SIGNALS:
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString titleText(int logicalIndex) const;

    DataGrid *m_grid;
    int m_filterHeight = 0;
    int m_hover = -1;
    Qt::KeyboardModifiers m_pressModifiers;
};
