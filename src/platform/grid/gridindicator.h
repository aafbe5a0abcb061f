#pragma once

#include <QHeaderView>

class DataGrid;

// The indicator column at the left of a DataGrid: a mark on the current row that also tells
// whether the row is being edited or inserted, and row numbers when asked for.
class GridIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit GridIndicator(DataGrid *grid);

    void setNumbered(bool on);
    bool isNumbered() const { return m_numbered; }
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    DataGrid *m_grid;
    bool m_numbered = false;
};
